/*
 * Matches an image jet against several example jets per graph node and reports the best
 * similarity, with a displacement where one is estimated. The bunch array keeps each node's values
 * and member count and lends them through one shared view object, which the bunch graph exposes as
 * its cue collection. The relator takes a graph, node positions and an image, fetches the image
 * jet at each position, lets the node's bunch score it and averages the node results. Once graph
 * and image have been assigned, nodeSim can answer repeated positions from a cache. The const
 * methods write mutable views, caches and scratch arrays without a lock, so one object must not be
 * used by two threads at once.
 */
#include "egc_Bunch.h"

#include <cmath>
#include "ebs_Sort.h"
#include "ege_Cluster2D.h"
#include "egc_Spc.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// ---------------------------------------------------------------- bunch

const ebs_ClassId& egc_APhBunchCue::classId() const { return egc_cid( egc_APhBunchCue_ID ); }

egc_APhHomCueArr& egc_APhBunchCue::operator=( const egc_APhHomCueArr& arrA )
{
	copyArr( arrA );
	return *this;
}

// Accepts any object whose class id derives from egc_APhHomCueArr, so a plain jet array can become
// a bunch as well as another bunch.
ebs_Object& egc_APhBunchCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhBunchCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copyArr( static_cast< const egc_APhHomCueArr& >( objectA ) );
	return *this;
}

// Compares exact class ids, so a cue of a class derived from egc_AbsCue or egc_APhCue ends in the
// throw at the bottom. Phases play no part: a magnitude-only jet scores each member through its
// own sim, and a jet with phases goes through simAbs. Starting bestL at 0 means that negative
// similarities and an empty bunch both give 0.
float egc_APhBunchCue::sim( const evc_Cue& cueA ) const
{
	float bestL = 0.0f;
	if( cueA.classId() == egc_cid( egc_AbsCue_ID ) )
	{
		const egc_AbsCue& aL = static_cast< const egc_AbsCue& >( cueA );
		for( int32 iL = 0; iL < size(); iL++ ) bestL = std::max( bestL, aL.sim( member( iL ) ) );
		return bestL;
	}
	if( cueA.classId() == egc_cid( egc_APhCue_ID ) )
	{
		const egc_APhCue& aL = static_cast< const egc_APhCue& >( cueA );
		for( int32 iL = 0; iL < size(); iL++ ) bestL = std::max( bestL, member( iL ).simAbs( aL ) );
		return bestL;
	}
	throw ert_Error( "float egc_APhBunchCue::sim( const evc_Cue& cueA ) const: cannot compute similarity to cueA '%s'", cueA.classId().nameE );
}

float egc_APhBunchCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const
{
	if( cueA.classId() != egc_cid( egc_APhCue_ID ) )
		throw ert_Error( "float egc_APhBunchCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const: cannot compute disparity to cueA '%s'", cueA.classId().nameE );
	const egc_APhCue& jL = static_cast< const egc_APhCue& >( cueA );
	const egc_GaborParam& pL = gaborParam();
	// egc_phaseDisp gets bare pointers and a count of cueSize() values, so the jet and the bank's
	// kernel arrays must both reach that far. A longer jet passes, and its extra values are not
	// included in the count.
	if( jL.size() < cueSize() || pL.size() < cueSize() )
		throw ert_Error( "float egc_APhBunchCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const: a jet of %i values for members of %i", jL.size(), cueSize() );
	vecA = ets_Float2DVec();
	float bestL = 0.0f;
	ets_Float2DVec vL;
	for( int32 iL = 0; iL < size(); iL++ )
	{
		float sL = egc_phaseDisp( member( iL ).values(), jL.values(), pL.kArrE.data(), pL.kNormArrE.data(), cueSize(), vL );
		// The strict comparison makes the first of equally good members supply the displacement.
		// If no member scores above 0, vecA keeps the default vector it was given before the loop.
		if( sL > bestL )
		{
			bestL = sL;
			vecA = vL;
		}
	}
	return bestL;
}

float egc_APhBunchCue::dispRange( const egc_APhCue& cueA, int32 startA, int32 countA, ets_Float2DVec& vecA ) const
{
	vecA = ets_Float2DVec();
	float bestL = 0.0f;
	ets_Float2DVec vL;
	for( int32 iL = 0; iL < size(); iL++ )
	{
		// Same selection as in disp, but each member compares only the countA values from index
		// startA; member and jet must use the same value order.
		float sL = member( iL ).dispRange( cueA, startA, countA, vL );
		if( sL > bestL )
		{
			bestL = sL;
			vecA = vL;
		}
	}
	return bestL;
}

// Shared body of dispTop and dispTopRange, working in two passes. magA gives every member a cheap
// score for ranking, then dispA estimates the displacement for the leading ones only. The winner
// is chosen by the displacement score, so it need not be the member ranked first. simArrA and
// idxArrA are the caller's scratch arrays; they are resized and overwritten on every call.
template< class MagF, class DispF >
float egc_APhBunchCue::top( float fractionA, ets_Float2DVec& vecA, ebs_FloatArr& simArrA, ebs_IntArr& idxArrA, MagF magA, DispF dispA ) const
{
	int32 nL = size();
	vecA = ets_Float2DVec();
	simArrA.size( nL );
	idxArrA.size( nL );
	// a bunch without members has nothing to examine
	if( nL == 0 ) return 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// idxArrA starts as the identity and is reordered together with the scores, so that after
		// the sort idxArrA[ 0 ] is the number of the member with the highest magnitude score.
		idxArrA[ iL ] = iL;
		simArrA[ iL ] = magA( member( iL ) );
	}
	ebs_heapSortDescend( simArrA, idxArrA, 0, nL - 1 );
	// Rounds to the nearest count, with halves going to the even number in the default rounding
	// mode: 10 members at 0.25 give 2.5 and so 2, while 7 at 0.5 give 3.5 and so 4. The clamp on
	// the next line turns 3 members at 0.1 (0.3, rounded to 0) into 1 and keeps fractions above 1
	// from running past the bunch.
	int32 mL = int32( std::lrintf( float( nL ) * fractionA ) );
	mL = std::max( 1, std::min( nL, mL ) );
	float bestL = 0.0f;
	ets_Float2DVec vL;
	for( int32 tL = 0; tL < mL; tL++ )
	{
		float sL = dispA( member( idxArrA[ tL ] ), vL );
		if( sL > bestL )
		{
			bestL = sL;
			vecA = vL;
		}
	}
	return bestL;
}

// Ranks with simAbs over whole jets and then refines with disp, so the lambdas differ from those
// of dispTopRange only in leaving out the index range.
float egc_APhBunchCue::dispTop( const egc_APhCue& cueA, float fractionA, ets_Float2DVec& vecA, ebs_FloatArr& simArrA, ebs_IntArr& idxArrA ) const
{
	return top(
		fractionA, vecA, simArrA, idxArrA, [ & ]( const egc_APhCue& mA ) { return mA.simAbs( cueA ); },
		[ & ]( const egc_APhCue& mA, ets_Float2DVec& vA ) { return mA.disp( cueA, vA ); } );
}

// Both passes use the same index range; ranking by whole jets would let ignored levels decide
// which members are examined.
float egc_APhBunchCue::dispTopRange( const egc_APhCue& cueA, float fractionA, int32 startA, int32 countA, ets_Float2DVec& vecA, ebs_FloatArr& simArrA,
                                     ebs_IntArr& idxArrA ) const
{
	return top(
		fractionA, vecA, simArrA, idxArrA, [ & ]( const egc_APhCue& mA ) { return mA.simAbsRange( cueA, startA, countA ); },
		[ & ]( const egc_APhCue& mA, ets_Float2DVec& vA ) { return mA.dispRange( cueA, startA, countA, vA ); } );
}

// The base class's data come first and this class's version mark follows, with the line break
// written in text form only. read takes them in the same order.
esm_OutStream& egc_APhBunchCue::write( esm_OutStream& outA ) const
{
	egc_APhHomCueArr::write( outA );
	if( outA.isText() ) outA.write( "\n" );
	ebs_writeVersion( outA, classId(), 100 );
	return outA;
}

esm_InStream& egc_APhBunchCue::read( esm_InStream& inA )
{
	egc_APhHomCueArr::read( inA );
	ebs_version( inA, classId(), 100 );
	return inA;
}

// ---------------------------------------------------------------- bunch array

const ebs_ClassId& egc_APhBunchCueArr::classId() const { return egc_cid( egc_APhBunchCueArr_ID ); }

// Sets the node count and the bank for the whole array. The view is prepared with the bank and no
// members, so that cue() has only to attach a count and a pointer.
void egc_APhBunchCueArr::init( int32 countA, const egc_GaborParam& gaborParamA )
{
	if( countA < 0 ) throw ert_Error( "void egc_APhBunchCueArr::init( int32 countA, const egc_GaborParam& gaborParamA ): %i nodes", countA );
	bunchArrE.size( countA, true );
	bunchSizeArrE.size( countA, true );
	// Skips copying the bank onto itself when a caller passes this array's own gaborParam().
	if( &gaborParamA != &gaborParamE ) gaborParamE = gaborParamA;
	viewE.init( 0, gaborParamA );
}

// Points the one shared view at the node's values and returns it. Two calls return the same
// object, so a reference obtained for node 0 shows node 1 after cue( 1 ); code that needs two
// bunches together has to copy one.
const evc_Cue& egc_APhBunchCueArr::cue( int32 indexA ) const
{
	if( indexA < 0 || indexA >= size() )
		throw ert_RangeError( "const evc_Cue& egc_APhBunchCueArr::cue( int32 indexA ) const: index %i outside 0 ... %i", indexA, size() - 1 );
	// attach takes a non-const pointer, hence the cast. The caller receives the view as a const
	// reference.
	viewE.attach( bunchSizeArrE[ indexA ], const_cast< ebs_AbsPhase* >( bunchArrE[ indexA ].data() ) );
	return viewE;
}

// Keeps the rule that a node holds members times bank size values: 5 members of a bank of 40 store
// 200 values and the count 5. The test on cueSize() is needed because cue() later describes the
// values by the array's bank and not by the bank of membersA.
void egc_APhBunchCueArr::bunch( int32 indexA, const egc_APhHomCueArr& membersA )
{
	if( indexA < 0 || indexA >= size() )
		throw ert_RangeError( "void egc_APhBunchCueArr::bunch( int32 indexA, const egc_APhHomCueArr& membersA ): index %i outside 0 ... %i", indexA, size() - 1 );
	if( membersA.cueSize() != gaborParamE.size() )
		throw ert_Error( "void egc_APhBunchCueArr::bunch( int32 indexA, const egc_APhHomCueArr& membersA ): members of %i values for a bank of %i", membersA.cueSize(),
		                 gaborParamE.size() );
	// The cast to the base array type selects its assignment, which accepts the plain value array
	// that valueArr() returns.
	static_cast< ert_TmplArr< ebs_AbsPhase >& >( bunchArrE[ indexA ] ) = membersA.valueArr();
	bunchSizeArrE[ indexA ] = membersA.size();
}

// Asks for a transform producing egc_APhCue jets, the type the bunches are matched against, built
// with this array's bank. The dynamic_cast yields a null pointer if the created object is not an
// evc_Trafo.
evc_TrafoPtr egc_APhBunchCueArr::createTrafo( int32 precisionA ) const
{
	ebs_ObjectPtr ptrL = egc_createTrafo( egc_cid( egc_APhCue_ID ), gaborParamE, precisionA );
	return evc_TrafoPtr( dynamic_cast< evc_Trafo* >( ptrL.ptr() ) );
}

// init sets the node count and the bank before the values are copied node by node, and the member
// counts follow last. viewE is not copied from the source, so this array never lends the other's
// values.
egc_APhBunchCueArr& egc_APhBunchCueArr::operator=( const egc_APhBunchCueArr& arrA )
{
	if( &arrA == this ) return *this;
	init( arrA.size(), arrA.gaborParamE );
	for( int32 iL = 0; iL < size(); iL++ ) static_cast< ert_TmplArr< ebs_AbsPhase >& >( bunchArrE[ iL ] ) = arrA.bunchArrE[ iL ];
	bunchSizeArrE = arrA.bunchSizeArrE;
	return *this;
}

ebs_Object& egc_APhBunchCueArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhBunchCueArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhBunchCueArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_APhBunchCueArr& >( objectA ) );
}

// Bank, member counts, node count, then one value array per node; read depends on exactly this
// order. The node count repeats the length of the size array, which gives read something to check
// against.
esm_OutStream& egc_APhBunchCueArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "gabor param =    " );
	gaborParamE.write( outA );
	if( textL ) outA.write( "\nbunch size arr = " );
	bunchSizeArrE.write( outA );
	if( textL ) outA.write( "\nnumber of cues = " );
	outA.write( size() );
	if( textL ) outA.write( "\n" );
	for( int32 iL = 0; iL < size(); iL++ )
	{
		bunchArrE[ iL ].write( outA );
		if( textL ) outA.write( "\n" );
	}
	return outA;
}

// Everything is collected in locals and in arrL and taken over by the assignment at the end, so
// the bunches already held stay in place until the whole input has been read and checked.
esm_InStream& egc_APhBunchCueArr::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& egc_APhBunchCueArr::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	egc_GaborParam paramL;
	if( textL ) inA.expect( "gabor param =" );
	paramL.read( inA );
	ebs_IntArr sizesL;
	if( textL ) inA.expect( "bunch size arr =" );
	sizesL.read( inA );
	int32 countL = 0;
	if( textL ) inA.expect( "number of cues =" );
	inA.read( countL );
	if( countL != sizesL.size() ) inA.error( "%s: %i bunch sizes for %i nodes", sigL, sizesL.size(), countL );
	egc_APhBunchCueArr arrL;
	arrL.init( countL, paramL );
	for( int32 iL = 0; iL < countL; iL++ )
	{
		// The value array brings its own length, which must agree with the count read earlier: 3
		// members of a bank of 40 require 120 values. The product is formed in int64 so that a
		// large count cannot wrap round and match by chance.
		arrL.bunchArrE[ iL ].read( inA );
		// a bunch lends exactly its members' values
		if( sizesL[ iL ] < 0 || int64( sizesL[ iL ] ) * paramL.size() != int64( arrL.bunchArrE[ iL ].size() ) )
			inA.error( "%s: node %i has %i values for %i members of %i", sigL, iL, arrL.bunchArrE[ iL ].size(), sizesL[ iL ], paramL.size() );
	}
	arrL.bunchSizeArrE = sizesL;
	operator=( arrL );
	return inA;
}

// ---------------------------------------------------------------- bunch graph

const ebs_ClassId& egc_APhBunchGraph::classId() const { return egc_cid( egc_APhBunchGraph_ID ); }

// The cast to evc_CueGraph selects the graph assignment of the base class, which does all the
// copying as this class adds no data of its own.
ebs_Object& egc_APhBunchGraph::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhBunchGraph_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhBunchGraph::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return evc_CueGraph::operator=( static_cast< const evc_CueGraph& >( objectA ) );
}

// The graph stores no bank itself; it returns the one held by its bunch array. The reference
// therefore belongs to the collection, and a graph carrying another kind of collection throws.
const egc_GaborParam& egc_APhBunchGraph::gaborParam() const
{
	const evc_CueCollection& collL = cueCollection();
	if( !collL.isKindOf( egc_cid( egc_APhBunchCueArr_ID ) ) )
		throw ert_Error( "const egc_GaborParam& egc_APhBunchGraph::gaborParam() const: cannot extract gabor parameter form cue data collection '%s'", collL.classId().nameE );
	return static_cast< const egc_APhBunchCueArr& >( collL ).gaborParam();
}

evc_TrafoPtr egc_APhBunchGraph::createTrafo( int32 precisionA ) const
{
	ebs_ObjectPtr ptrL = egc_createTrafo( egc_cid( egc_APhCue_ID ), gaborParam(), precisionA );
	return evc_TrafoPtr( dynamic_cast< evc_Trafo* >( ptrL.ptr() ) );
}

esm_OutStream& egc_APhBunchGraph::write( esm_OutStream& outA ) const
{
	evc_CueGraph::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	return outA;
}

esm_InStream& egc_APhBunchGraph::read( esm_InStream& inA )
{
	evc_CueGraph::read( inA );
	ebs_version( inA, classId(), 100 );
	return inA;
}

// ---------------------------------------------------------------- displacement graph-image relator

const ebs_ClassId& egc_DispGraphImageRelator::classId() const { return egc_cid( egc_DispGraphImageRelator_ID ); }

bool egc_DispGraphImageRelator::acceptsCue1( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( egc_APhBunchGraph_ID ); }

// Copies the four settings only. The assigned graph and image stay those of this object, and its
// cache is emptied because results obtained under the old settings no longer apply.
egc_DispGraphImageRelator& egc_DispGraphImageRelator::operator=( const egc_DispGraphImageRelator& relA )
{
	if( &relA == this ) return *this;
	fastDispFractionE = relA.fastDispFractionE;
	ignoreHighLevelsE = relA.ignoreHighLevelsE;
	ignoreLowLevelsE = relA.ignoreLowLevelsE;
	cachedPositionsE = relA.cachedPositionsE;
	rebuildCache();
	return *this;
}

ebs_Object& egc_DispGraphImageRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_DispGraphImageRelator_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_DispGraphImageRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_DispGraphImageRelator& >( objectA ) );
}

bool egc_DispGraphImageRelator::operator==( const ebs_Object& objectA ) const
{
	if( !ebs_Object::operator==( objectA ) ) return false;
	// The cast relies on the base comparison having returned false for an object of another class.
	// Only the settings count for equality; assigned graph, image and cached results do not.
	const egc_DispGraphImageRelator& oL = static_cast< const egc_DispGraphImageRelator& >( objectA );
	return oL.fastDispFractionE == fastDispFractionE && oL.ignoreHighLevelsE == ignoreHighLevelsE && oL.ignoreLowLevelsE == ignoreLowLevelsE &&
	       oL.cachedPositionsE == cachedPositionsE;
}

esm_OutStream& egc_DispGraphImageRelator::write( esm_OutStream& outA ) const
{
	evc_GraphImageRelator::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "fast disp fraction = " );
	outA.write( fastDispFractionE );
	if( textL ) outA.write( "\nignore high levels = " );
	outA.write( ignoreHighLevelsE );
	if( textL ) outA.write( "\nignore low levels =  " );
	outA.write( ignoreLowLevelsE );
	if( textL ) outA.write( "\ncached positions =   " );
	outA.write( cachedPositionsE );
	if( textL ) outA.write( "\n" );
	return outA;
}

// Values go into locals and reach the members after the check. The cache must then be rebuilt,
// since both its length and the meaning of its entries depend on them. The limit of 65536 entries
// applies to each node.
esm_InStream& egc_DispGraphImageRelator::read( esm_InStream& inA )
{
	evc_GraphImageRelator::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	float fractionL = 0.0f;
	int32 highL = 0, lowL = 0, cachedL = 0;
	if( textL ) inA.expect( "fast disp fraction =" );
	inA.read( fractionL );
	if( textL ) inA.expect( "ignore high levels =" );
	inA.read( highL );
	if( textL ) inA.expect( "ignore low levels =" );
	inA.read( lowL );
	if( textL ) inA.expect( "cached positions =" );
	inA.read( cachedL );
	// level counts and the cache size come from the data
	if( highL < 0 || lowL < 0 || cachedL < 0 || cachedL > 65536 )
		inA.error( "esm_InStream& egc_DispGraphImageRelator::read( esm_InStream& inA ): ignore levels %i and %i, cached positions %i", highL, lowL, cachedL );
	fastDispFractionE = fractionL;
	ignoreHighLevelsE = highL;
	ignoreLowLevelsE = lowL;
	cachedPositionsE = cachedL;
	rebuildCache();
	return inA;
}

// Empties the cache and fits it to the graph, and does nothing until caching is on and both graph
// and image are present. The entry arrays take their length from cachedPositionsE here, so that
// setting has to be in place before graph and image are assigned.
void egc_DispGraphImageRelator::rebuildCache() const
{
	if( cachedPositionsE <= 0 || graphE.isNull() || imageE.isNull() ) return;
	int32 nL = graphE->nodeCount();
	cachePosArrE.size( nL );
	cacheDispArrE.size( nL );
	cacheSimArrE.size( nL );
	cacheLastArrE.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		cachePosArrE[ iL ].size( cachedPositionsE );
		cacheDispArrE[ iL ].size( cachedPositionsE );
		cacheSimArrE[ iL ].size( cachedPositionsE );
		// -1 marks a node with no filled entry; the lookup loop in nodeSim then runs zero times.
		cacheLastArrE[ iL ] = -1;
	}
}

// Keeps the graph and drops all cached results, which belong to the former one. On a relator that
// has no image yet rebuildCache returns at once, and the cache is built when the image is
// assigned, so the two assign calls may come in either order.
void egc_DispGraphImageRelator::assign( const evc_CueGraphPtr& cueGraphPtrA ) const
{
	if( cueGraphPtrA.isNull() || !cueGraphPtrA->isKindOf( egc_cid( egc_APhBunchGraph_ID ) ) )
		throw ert_Error( "void egc_DispGraphImageRelator::assign( const evc_CueGraphPtr& cueGraphPtrA ) const: cannot assign graph '%s' to '%s' for",
		                 cueGraphPtrA.isNull() ? "" : cueGraphPtrA->classId().nameE, "egc_DispGraphImageRelator" );
	graphE = cueGraphPtrA;
	rebuildCache();
}

void egc_DispGraphImageRelator::assign( const evc_CueImagePtr& cueImagePtrA ) const
{
	imageE = cueImagePtrA;
	rebuildCache();
}

// Turns the ignored levels into an index range, fetches the image jet and picks one of four bunch
// comparisons: whole jet or range, all members or the most similar fraction.
float egc_DispGraphImageRelator::compare( const egc_APhBunchCue& bunchA, const evc_CueImage& imageA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const
{
	bool rangeL = ignoreHighLevelsE >= 1 || ignoreLowLevelsE >= 1;
	int32 bL = 0, eL = 0;
	if( rangeL )
	{
		bL = bunchA.gaborParam().highLevelBeginIndex( ignoreHighLevelsE );
		eL = bunchA.gaborParam().lowLevelEndIndex( ignoreLowLevelsE );
		// When the ignored levels overlap, the range becomes empty with a count of 0 instead of
		// negative.
		if( eL < bL ) eL = bL;
	}
	const evc_Cue* jetL = nullptr;
	// This image type can deliver just the needed part of a jet. The same bL is used on the result
	// afterwards, so the values must sit at their usual indexes in the jet. Other images deliver
	// the whole jet, and the range is applied in the comparison.
	if( rangeL && imageA.isKindOf( egc_cid( egc_APhSpcCueImg_ID ) ) )
		jetL = &static_cast< const egc_APhSpcCueImg& >( imageA ).cueRange( posA, bL, eL - bL );
	else
		jetL = &imageA.cue( posA.x, posA.y );
	if( !jetL->isKindOf( egc_cid( egc_APhCue_ID ) ) )
		throw ert_Error( "float egc_DispGraphImageRelator::sim(): the cue image gives '%s' jets", jetL->classId().nameE );
	const egc_APhCue& jL = static_cast< const egc_APhCue& >( *jetL );
	// Exactly 1 skips the ranking pass. Any other value goes through it, for example 0.2 with 50
	// members ranks all 50 and estimates 10 displacements.
	bool allL = fastDispFractionE == 1.0f;
	if( !rangeL )
		return allL ? bunchA.disp( jL, dispA ) : bunchA.dispTop( jL, fastDispFractionE, dispA, memberSimArrE, memberOrderArrE );
	return allL ? bunchA.dispRange( jL, bL, eL - bL, dispA ) : bunchA.dispTopRange( jL, fastDispFractionE, bL, eL - bL, dispA, memberSimArrE, memberOrderArrE );
}

float egc_DispGraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA ) const
{
	// The per-node results remain in dispArrE and simArrE2 after the call. simArrE2 must stay
	// separate from memberSimArrE, which compare resizes and overwrites while the nodes are being
	// processed.
	return sim( graphA, posArrA, imageA, dispArrE, simArrE2 );
}

// Returns the mean over the positions given, so node results of 0.8, 0.6 and 0.7 yield 0.7. Fewer
// positions than nodes are allowed and use the first nodes only; no positions give 0 and empty
// result arrays.
float egc_DispGraphImageRelator::sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA, ets_Float2DVecArr& dispArrA,
                                      ebs_FloatArr& simArrA ) const
{
	const char* sigL = "float egc_DispGraphImageRelator::sim( graphA, posArrA, imageA, dispArrA, simArrA ) const";
	int32 nL = posArrA.size();
	dispArrA.size( nL );
	simArrA.size( nL );
	if( nL < 1 ) return 0.0f;
	const evc_CueCollection& collL = graphA.cueCollection();
	// one position per node: more positions than nodes would read past the bunches and the cache
	if( nL > collL.size() ) throw ert_Error( "%s: %i positions for a graph of %i nodes", sigL, nL, collL.size() );
	// The cache belongs to the assigned pair, so only these very objects may go through nodeSim.
	// An equal copy of the graph or image takes the direct path, which neither reads nor fills the
	// cache.
	bool assignedL = graphE.ptr() == &graphA && imageE.ptr() == &imageA;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( assignedL ) simArrA[ iL ] = nodeSim( iL, posArrA[ iL ], dispArrA[ iL ] );
		else
		{
			const evc_Cue& nodeL = collL.cue( iL );
			if( !nodeL.isKindOf( egc_cid( egc_APhBunchCue_ID ) ) ) throw ert_Error( "%s: node %i holds '%s', not a bunch", sigL, iL, nodeL.classId().nameE );
			simArrA[ iL ] = compare( static_cast< const egc_APhBunchCue& >( nodeL ), imageA, posArrA[ iL ], dispArrA[ iL ] );
		}
		sumL += simArrA[ iL ];
	}
	return sumL / float( nL );
}

float egc_DispGraphImageRelator::nodeSim( int32 nodeA, const ets_Float2DVec& posA ) const
{
	ets_Float2DVec dL;
	return nodeSim( nodeA, posA, dL );
}

// Looks for the position among the node's filled entries and, failing that, computes and stores
// the result. A hit needs exactly equal coordinates.
float egc_DispGraphImageRelator::nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const
{
	const evc_CueCollection& collL = graph().cueCollection();
	if( nodeA < 0 || nodeA >= collL.size() )
		throw ert_RangeError( "float egc_DispGraphImageRelator::nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const: node %i of %i", nodeA,
		                      collL.size() );
	bool cacheL = cachedPositionsE > 0 && nodeA < cacheLastArrE.size();
	if( cacheL )
		for( int32 jL = 0; jL <= cacheLastArrE[ nodeA ]; jL++ )
			if( cachePosArrE[ nodeA ][ jL ] == posA )
			{
				dispA = cacheDispArrE[ nodeA ][ jL ];
				return cacheSimArrE[ nodeA ][ jL ];
			}
	const evc_Cue& nodeL = collL.cue( nodeA );
	if( !nodeL.isKindOf( egc_cid( egc_APhBunchCue_ID ) ) )
		throw ert_Error( "float egc_DispGraphImageRelator::nodeSim(): node %i holds '%s', not a bunch", nodeA, nodeL.classId().nameE );
	ets_Float2DVec dL;
	// The result goes into dL first, so posA still holds the searched position when it is stored
	// below, even if a caller passes one vector for both arguments.
	float sL = compare( static_cast< const egc_APhBunchCue& >( nodeL ), image(), posA, dL );
	if( cacheL )
	{
		// Entries fill from the front, and once full only the last one is replaced. With 3 entries
		// the index runs 0, 1, 2, 2, 2, so the first two positions stay until the cache is
		// rebuilt.
		int32 jL = std::min( cacheLastArrE[ nodeA ] + 1, cachedPositionsE - 1 );
		cachePosArrE[ nodeA ][ jL ] = posA;
		cacheDispArrE[ nodeA ][ jL ] = dL;
		cacheSimArrE[ nodeA ][ jL ] = sL;
		cacheLastArrE[ nodeA ] = jL;
	}
	dispA = dL;
	return sL;
}
