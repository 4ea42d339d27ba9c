/*
 * Scores jets with nets and carries the parameter sets for training them. A graph refers to a
 * collection of nets, the collection lends them out one at a time as a cue, and the cue feeds a
 * jet's magnitudes to its net and returns the activity. The integrator does the same with an array
 * of similarities. References are checked on reading because later calls cast them to enn_Net.
 * Each write and its read pass through the same fields in the same order, after the base part and
 * a version number, with labels in text streams only.
 */
#include "egc_NetCue.h"

#include "egc_Init.h"
#include "egc_Jets.h"
#include "enn_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	void requireClass( const ebs_Object& objectA, const ebs_ClassId& cidA )
	{
		// Must run before the caller's static_cast, which checks nothing itself. Objects of
		// derived classes pass.
		if( !objectA.isKindOf( cidA ) )
			throw ert_Error( "ebs_Object& %s::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", cidA.nameE,
			                 objectA.classId().nameE, cidA.nameE );
	}

	void writeKey( esm_OutStream& outA, const char* keyA )
	{
		if( outA.isText() ) outA.write( keyA );
	}

	void endLine( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "\n" );
	}

	void expectKey( esm_InStream& inA, const char* keyA )
	{
		if( inA.isText() ) inA.expect( keyA );
	}

	// an enumeration by its name in text, as int32 in binary
	template< class E > void writeEnum( esm_OutStream& outA, E valueA )
	{
		// Renaming a value therefore affects stored text, and renumbering it affects stored binary
		// data.
		if( outA.isText() ) outA << valueA;
		else outA.write( int32( valueA ) );
	}

	template< class E > void readEnum( esm_InStream& inA, E& valueA )
	{
		if( inA.isText() )
		{
			inA >> valueA;
			return;
		}
		int32 vL = 0;
		inA.read( vL );
		// the name lookup refuses numbers that name no type
		ebs_String nameL;
		nameL << E( vL );
		// Set only after the lookup, so a number refused by an exception leaves valueA unchanged.
		valueA = E( vL );
	}
}

// ---------------------------------------------------------------- egc_AbsNetCue

egc_AbsNetCue& egc_AbsNetCue::operator=( const egc_AbsNetCue& cueA )
{
	if( &cueA == this ) return *this;
	// inputE is not copied, because sim fills it anew before each use.
	gaborParamE = cueA.gaborParamE;
	netRefE = cueA.netRefE;
	return *this;
}

ebs_Object& egc_AbsNetCue::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId() );
	return operator=( static_cast< const egc_AbsNetCue& >( objectA ) );
}

const ebs_ClassId& egc_AbsNetCue::classId() const
{
	return egc_cid( egc_AbsNetCue_ID );
}

float egc_AbsNetCue::sim( const evc_Cue& cueA ) const
{
	// Exact ids decide, so classes derived from the two jets are refused. Both jets are reduced to
	// magnitudes, and phases have no effect on the score.
	const uint32 idL = cueA.classId().idE;
	if( idL == egc_AbsCue_ID )
	{
		const egc_AbsCue& jL = static_cast< const egc_AbsCue& >( cueA );
		// This const method writes to a buffer kept in the cue, so one cue must not run sim in two
		// threads at once.
		inputE.size( jL.size() );
		for( int32 iL = 0; iL < jL.size(); iL++ ) inputE[ iL ] = jL[ iL ];
	}
	else if( idL == egc_APhCue_ID )
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( cueA );
		inputE.size( jL.size() );
		for( int32 iL = 0; iL < jL.size(); iL++ ) inputE[ iL ] = jL[ iL ].abs;
	}
	else
	{
		throw ert_Error( "float egc_AbsCue::sim( const evc_Cue& cueA ) const: cannot compare %s to %s", classId().nameE, cueA.classId().nameE );
	}
	// A cue may be stored and read without a net; it is refused only here, when a score is wanted.
	if( netRefE.isEmpty() ) throw ert_Error( "float egc_AbsNetCue::sim( const evc_Cue& cueA ) const: the cue holds no net" );
	return static_cast< const enn_Net& >( netRefE.object( enn_cid( enn_Net_ID ) ) ).activity( inputE );
}

evc_TrafoPtr egc_AbsNetCue::createTrafo( int32 precisionA ) const
{
	// A temporary magnitude jet with the same parameter set supplies the transform, so the jets it
	// makes are of a class that sim accepts.
	egc_AbsCue jetL;
	jetL.gaborParamE = gaborParamE;
	return jetL.createTrafo( precisionA );
}

esm_OutStream& egc_AbsNetCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	// The padding after the labels lines up the values in text; read expects the labels without
	// it.
	writeKey( outA, "gabor param = " );
	gaborParamE.write( outA );
	endLine( outA );
	writeKey( outA, "net ref =     " );
	netRefE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& egc_AbsNetCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	expectKey( inA, "gabor param =" );
	gaborParamE.read( inA );
	expectKey( inA, "net ref =" );
	netRefE.read( inA );
	// An empty reference passes, but an object of another class must not reach the cast in sim.
	if( !netRefE.isEmpty() && !netRefE.ptr()->isKindOf( enn_cid( enn_Net_ID ) ) )
		inA.error( "esm_InStream& egc_AbsNetCue::read( esm_InStream& inA ): net ref holds '%s', which is no net", netRefE.ptr()->classId().nameE );
	return inA;
}

// ---------------------------------------------------------------- egc_AbsNetCueArr

egc_AbsNetCueArr& egc_AbsNetCueArr::operator=( const egc_AbsNetCueArr& arrA )
{
	if( &arrA == this ) return *this;
	// Carries over the count and the parameter set. The net that viewE currently shows is not
	// copied, since cue() sets it on each call.
	init( arrA.size(), arrA.gaborParam() );
	netArrE = arrA.netArrE;
	return *this;
}

ebs_Object& egc_AbsNetCueArr::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId() );
	return operator=( static_cast< const egc_AbsNetCueArr& >( objectA ) );
}

const ebs_ClassId& egc_AbsNetCueArr::classId() const
{
	return egc_cid( egc_AbsNetCueArr_ID );
}

void egc_AbsNetCueArr::init( int32 countA, const egc_GaborParam& gaborParamA )
{
	// The parameter set is kept in viewE, so each cue that cue() returns already carries it.
	netArrE.size( countA );
	viewE.gaborParamE = gaborParamA;
}

const evc_Cue& egc_AbsNetCueArr::cue( int32 indexA ) const
{
	// With 3 nets the indices 0 to 2 pass; an empty collection refuses every index.
	if( indexA < 0 || indexA >= netArrE.size() )
		throw ert_RangeError( "const evc_Cue& egc_AbsNetCueArr::cue( int32 indexA ) const: index %i outside the %i nets", indexA, netArrE.size() );
	// One view serves all nets. The reference from cue( 0 ) shows net 1 after a call of cue( 1 ),
	// so a caller must finish with one cue before asking for the next, and threads must not share
	// the collection for this.
	viewE.netRefE.hold( netArrE.objectPtr( indexA ) );
	return viewE;
}

evc_TrafoPtr egc_AbsNetCueArr::createTrafo( int32 precisionA ) const
{
	// Only the parameter set is used, so this works for a collection without nets too.
	return viewE.createTrafo( precisionA );
}

esm_OutStream& egc_AbsNetCueArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	writeKey( outA, "gabor param = " );
	viewE.gaborParamE.write( outA );
	endLine( outA );
	writeKey( outA, "net arr = " );
	netArrE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& egc_AbsNetCueArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	// The parameter set comes before the nets in the stream, but init also needs their count, so
	// it waits here.
	egc_GaborParam paramL;
	expectKey( inA, "gabor param =" );
	paramL.read( inA );
	expectKey( inA, "net arr =" );
	netArrE.read( inA );
	// Empty elements are accepted, as in egc_AbsNetCue::read.
	for( int32 iL = 0; iL < netArrE.size(); iL++ )
		if( !netArrE[ iL ].isEmpty() && !netArrE[ iL ].ptr()->isKindOf( enn_cid( enn_Net_ID ) ) )
			inA.error( "esm_InStream& egc_AbsNetCueArr::read( esm_InStream& inA ): element %i holds '%s', which is no net", iL,
			           netArrE[ iL ].ptr()->classId().nameE );
	// The count is the one just read, so sizing the array again has to leave its elements in
	// place.
	init( netArrE.size(), paramL );
	return inA;
}

// ---------------------------------------------------------------- egc_AbsNetGraph

ebs_Object& egc_AbsNetGraph::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId() );
	// Only the base part is assigned; write likewise adds just a version number to it.
	evc_CueGraph::operator=( static_cast< const evc_CueGraph& >( objectA ) );
	return *this;
}

const ebs_ClassId& egc_AbsNetGraph::classId() const
{
	return egc_cid( egc_AbsNetGraph_ID );
}

const egc_GaborParam& egc_AbsNetGraph::gaborParam() const
{
	const ebs_Object* collL = cueCollectionRefE.ptr();
	// The graph takes the parameter set from its collection, so a graph without one, or with a
	// collection of another class, throws here and in createTrafo. The null test has to come
	// before isKindOf.
	if( collL == nullptr || !collL->isKindOf( egc_cid( egc_AbsNetCueArr_ID ) ) )
		throw ert_Error( "const egc_GaborParam& egc_AbsNetGraph::gaborParam() const: cannot extract gabor parameter form cue data collection '%s'",
		                 collL == nullptr ? "NULL" : collL->classId().nameE );
	return static_cast< const egc_AbsNetCueArr* >( collL )->gaborParam();
}

evc_TrafoPtr egc_AbsNetGraph::createTrafo( int32 precisionA ) const
{
	egc_AbsCue jetL;
	jetL.gaborParamE = gaborParam();
	return jetL.createTrafo( precisionA );
}

esm_OutStream& egc_AbsNetGraph::write( esm_OutStream& outA ) const
{
	evc_CueGraph::write( outA );
	// The version follows the complete base form, so read must finish the base part before it asks
	// for the version.
	ebs_writeVersion( outA, classId(), 100 );
	return outA;
}

esm_InStream& egc_AbsNetGraph::read( esm_InStream& inA )
{
	evc_CueGraph::read( inA );
	ebs_version( inA, classId(), 100 );
	return inA;
}

// ---------------------------------------------------------------- egc_TrainDataParam

ebs_Object& egc_TrainDataParam::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId() );
	return operator=( static_cast< const egc_TrainDataParam& >( objectA ) );
}

egc_TrainDataParam& egc_TrainDataParam::operator=( const egc_TrainDataParam& pA )
{
	// Fields are copied one by one, so a new field must also be added here and in operator==,
	// write and read.
	if( &pA == this ) return *this;
	imageWidth = pA.imageWidth;
	imageHeight = pA.imageHeight;
	gtAltType = pA.gtAltType;
	pgAltType = pA.pgAltType;
	pgRbfType = pA.pgRbfType;
	scaleFactor = pA.scaleFactor;
	gaborParam = pA.gaborParam;
	return *this;
}

bool egc_TrainDataParam::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const egc_TrainDataParam& pL = static_cast< const egc_TrainDataParam& >( objectA );
	// The scale factor must match exactly, without tolerance. The cast selects the comparison that
	// takes an ebs_Object.
	return imageWidth == pL.imageWidth && imageHeight == pL.imageHeight && gtAltType == pL.gtAltType && pgAltType == pL.pgAltType &&
	       pgRbfType == pL.pgRbfType && scaleFactor == pL.scaleFactor && gaborParam == static_cast< const ebs_Object& >( pL.gaborParam );
}

const ebs_ClassId& egc_TrainDataParam::classId() const
{
	return egc_cid( egc_TrainDataParam_ID );
}

esm_OutStream& egc_TrainDataParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	writeKey( outA, "image width =  " );
	outA.write( imageWidth );
	endLine( outA );
	writeKey( outA, "image height = " );
	outA.write( imageHeight );
	endLine( outA );
	writeKey( outA, "gt alt type =  " );
	writeEnum( outA, gtAltType );
	endLine( outA );
	writeKey( outA, "pg alt type =  " );
	writeEnum( outA, pgAltType );
	endLine( outA );
	writeKey( outA, "pg rbf type =  " );
	writeEnum( outA, pgRbfType );
	endLine( outA );
	writeKey( outA, "scale factor = " );
	outA.write( scaleFactor );
	endLine( outA );
	writeKey( outA, "gabor param =  " );
	gaborParam.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& egc_TrainDataParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	expectKey( inA, "image width =" );
	// Values go straight into the members, so a read that breaks off halfway leaves earlier fields
	// new and later ones old.
	inA.read( imageWidth );
	expectKey( inA, "image height =" );
	inA.read( imageHeight );
	expectKey( inA, "gt alt type =" );
	readEnum( inA, gtAltType );
	expectKey( inA, "pg alt type =" );
	readEnum( inA, pgAltType );
	expectKey( inA, "pg rbf type =" );
	readEnum( inA, pgRbfType );
	expectKey( inA, "scale factor =" );
	inA.read( scaleFactor );
	expectKey( inA, "gabor param =" );
	gaborParam.read( inA );
	return inA;
}

// ---------------------------------------------------------------- egc_NetGraphTrainParam

ebs_Object& egc_NetGraphTrainParam::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId() );
	return operator=( static_cast< const egc_NetGraphTrainParam& >( objectA ) );
}

egc_NetGraphTrainParam& egc_NetGraphTrainParam::operator=( const egc_NetGraphTrainParam& pA )
{
	if( &pA == this ) return *this;
	trainDataParam = pA.trainDataParam;
	activityScheme = pA.activityScheme;
	trainParam = pA.trainParam;
	learnParam = pA.learnParam;
	rawNodeNet = pA.rawNodeNet;
	return *this;
}

bool egc_NetGraphTrainParam::operator==( const ebs_Object& objectA ) const
{
	// The cast below relies on the base comparison to refuse objects of another class.
	if( !ebs_Object::operator==( objectA ) ) return false;
	const egc_NetGraphTrainParam& pL = static_cast< const egc_NetGraphTrainParam& >( objectA );
	// Entry iL of one array is compared with entry iL of the other through the virtual operator==.
	// Both must list the members in the same order, and the bound 5 must grow with them.
	const ebs_Object* oursL[] = { &trainDataParam, &activityScheme, &trainParam, &learnParam, &rawNodeNet };
	const ebs_Object* theirsL[] = { &pL.trainDataParam, &pL.activityScheme, &pL.trainParam, &pL.learnParam, &pL.rawNodeNet };
	for( int32 iL = 0; iL < 5; iL++ )
		if( !( *oursL[ iL ] == *theirsL[ iL ] ) ) return false;
	return true;
}

const ebs_ClassId& egc_NetGraphTrainParam::classId() const
{
	return egc_cid( egc_NetGraphTrainParam_ID );
}

esm_OutStream& egc_NetGraphTrainParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	// The two arrays run in parallel, label iL belonging to member iL. A new member needs an entry
	// in both, here and in read, and a higher loop bound.
	const char* const keysL[] = { "train data param = ", "activity scheme =  ", "train param =      ", "learn param =      ", "raw node net =     " };
	const ebs_Object* membersL[] = { &trainDataParam, &activityScheme, &trainParam, &learnParam, &rawNodeNet };
	for( int32 iL = 0; iL < 5; iL++ )
	{
		writeKey( outA, keysL[ iL ] );
		membersL[ iL ]->write( outA );
		endLine( outA );
	}
	return outA;
}

esm_InStream& egc_NetGraphTrainParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	const char* const keysL[] = { "train data param =", "activity scheme =", "train param =", "learn param =", "raw node net =" };
	// The order must be that of write: a binary stream has no labels that would reveal a swapped
	// pair.
	ebs_Object* membersL[] = { &trainDataParam, &activityScheme, &trainParam, &learnParam, &rawNodeNet };
	for( int32 iL = 0; iL < 5; iL++ )
	{
		expectKey( inA, keysL[ iL ] );
		membersL[ iL ]->read( inA );
	}
	return inA;
}

// ---------------------------------------------------------------- egc_NetIntegrator

ebs_Object& egc_NetIntegrator::operator=( const ebs_Object& objectA )
{
	// Takes either another integrator or a bare net, which then becomes the net that integrate
	// uses.
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const egc_NetIntegrator& >( objectA ) );
	if( objectA.isKindOf( enn_cid( enn_Net_ID ) ) )
	{
		netRefE = objectA;
		return *this;
	}
	// Reached only when the same class test has failed above, so this call throws and the return
	// after it is not reached.
	requireClass( objectA, classId() );
	return *this;
}

egc_NetIntegrator& egc_NetIntegrator::operator=( const egc_NetIntegrator& iA )
{
	if( &iA == this ) return *this;
	netRefE = iA.netRefE;
	return *this;
}

const ebs_ClassId& egc_NetIntegrator::classId() const
{
	return egc_cid( egc_NetIntegrator_ID );
}

float egc_NetIntegrator::integrate( const ebs_FloatArr& simArrA ) const
{
	// An integrator without a net can be written and read, but not used.
	if( netRefE.isEmpty() ) throw ert_Error( "float egc_NetIntegrator::integrate( const ebs_FloatArr& simArrA ) const: the integrator holds no net" );
	// The similarities enter the net in the order of simArrA, and its activity is the combined
	// score.
	return static_cast< const enn_Net& >( netRefE.object( enn_cid( enn_Net_ID ) ) ).activity( simArrA );
}

esm_OutStream& egc_NetIntegrator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	writeKey( outA, "net ref = " );
	netRefE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& egc_NetIntegrator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	expectKey( inA, "net ref =" );
	netRefE.read( inA );
	// Keeps objects of other classes from the cast in integrate; an empty reference passes.
	if( !netRefE.isEmpty() && !netRefE.ptr()->isKindOf( enn_cid( enn_Net_ID ) ) )
		inA.error( "esm_InStream& egc_NetIntegrator::read( esm_InStream& inA ): net ref holds '%s', which is no net", netRefE.ptr()->classId().nameE );
	return inA;
}
