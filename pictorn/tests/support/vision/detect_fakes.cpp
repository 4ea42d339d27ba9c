/*
 * Provides scripted doubles of the detector, tracker, local detector, estimators, feature and
 * switch: they return results set up beforehand, and several record how they were called. eit_init
 * has to run before the runtime can create them by class id, since it registers the id table
 * together with eit_create. Assignment and streaming carry the set-up from one object to another,
 * though not always the same fields. The last function builds a plain topology from a graph.
 */
#include "detect_fakes.h"

#include <algorithm>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "ets_Init.h"
#include "eim_ByteImage.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"
#include "vlf_Init.h"
#include "vcf_StreamFields.h"

// Entry n holds the id 0x6000 + n, so the order matters wherever the low bits of an id serve as
// index. The length 9 is repeated in eit_create and eit_init and has to grow with the table.
ebs_ClassId eit_classIdArrG[ 9 ] =
{
	ebs_ClassId( 0x6000, "eit_NoClass", "eit_NoClass" ),
	ebs_ClassId( 0x6001, "eit_FakeDetector", "vde_Detector" ),
	ebs_ClassId( 0x6002, "eit_FakeTracker", "vde_Tracker" ),
	ebs_ClassId( 0x6003, "eit_FakeLocalDetector", "vde_LocalDetector" ),
	ebs_ClassId( 0x6004, "eit_DoubleOp", "ets_ScalarOperator" ),
	ebs_ClassId( 0x6005, "eit_FakePoseEstimator", "vde_PoseEstimator" ),
	ebs_ClassId( 0x6006, "eit_FakeLightEstimator", "vde_LightEstimator" ),
	ebs_ClassId( 0x6007, "eit_ScriptedFeature", "vlf_Feature" ),
	ebs_ClassId( 0x6008, "eit_FixedSwitch", "vcl_Switch" )
};

namespace
{
	// The table is passed on without a length, so the null row has to stay last. The id 0x6000 has
	// no creator.
	const ebs_ClassCreator eit_creatorsG[] =
	{
		{ 0x6001, &ebs_newObject< eit_FakeDetector > },
		{ 0x6002, &ebs_newObject< eit_FakeTracker > },
		{ 0x6003, &ebs_newObject< eit_FakeLocalDetector > },
		{ 0x6004, &ebs_newObject< eit_DoubleOp > },
		{ 0x6005, &ebs_newObject< eit_FakePoseEstimator > },
		{ 0x6006, &ebs_newObject< eit_FakeLightEstimator > },
		{ 0x6007, &ebs_newObject< eit_ScriptedFeature > },
		{ 0x6008, &ebs_newObject< eit_FixedSwitch > },
		{ 0, nullptr }
	};

	ebs_Object* eit_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* eit_create( uint32 classIdA )", false, eit_classIdArrG, 9, eit_creatorsG );
	}
}

void eit_init()
{
	static bool doneL = false;
	if( doneL ) return;
	// Set before the other libraries are initialised, so a call that came back here from one of
	// them would return at once instead of recursing.
	doneL = true;
	vde_init();
	vlf_init();
	ebs_registerLib( 6, eit_classIdArrG, 9, &eit_create );
}

// Takes over the set-up but none of the records of calls. The target also keeps its own runsE, so
// it goes on in the copied runScriptsE from the run it had reached itself.
ebs_Object& eit_FakeDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& eit_FakeDetector::operator=( const ebs_Object& objectA )", objectA, classId() );
	const eit_FakeDetector& dL = static_cast< const eit_FakeDetector& >( objectA );
	widthE = dL.widthE;
	heightE = dL.heightE;
	refuseRollE = dL.refuseRollE;
	scriptE = dL.scriptE;
	runScriptsE = dL.runScriptsE;
	blindE = dL.blindE;
	return *this;
}

// The labels are written to text streams only; a binary stream holds the bare values, so their
// order here and in read must agree. Neither runScriptsE nor blindE is streamed.
esm_OutStream& eit_FakeDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() ) outA.write( "\npatch = " );
	outA.write( widthE );
	if( outA.isText() ) outA.write( " " );
	outA.write( heightE );
	if( outA.isText() ) outA.write( "\nrefuse roll = " );
	outA.write( refuseRollE );
	if( outA.isText() ) outA.write( "\nscript = " );
	scriptE.write( outA );
	return outA;
}

// Fields that are not in the stream keep the values the object had, so a detector that already
// holds runScriptsE still plays those rather than the script read here.
esm_InStream& eit_FakeDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "patch =" );
	inA.read( widthE );
	inA.read( heightE );
	if( inA.isText() ) inA.expect( "refuse roll =" );
	inA.read( refuseRollE );
	if( inA.isText() ) inA.expect( "script =" );
	scriptE.read( inA );
	return inA;
}

int32 eit_FakeDetector::process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	// One entry goes into each of the three lists per run, so the same index in all of them
	// describes the same run.
	regionsE.push_back( regionA );
	imageClassesE.push_back( imageA.classId().nameE );
	blindRunsE.push_back( blindNowE );
	// With runScriptsE each run plays its own script and the last one repeats: given two, the runs
	// 0, 1, 2 and 3 play the scripts 0, 1, 1 and 1. Otherwise every run plays scriptE.
	if( runScriptsE.empty() ) infoArrA = scriptE;
	else infoArrA = runScriptsE[ size_t( std::min( runsE, int32( runScriptsE.size() ) - 1 ) ) ];
	runsE++;
	return infoArrA.size();
}

int32 eit_FakeDetector::addItem( const ebs_Object& objectA )
{
	// A detector without blindE answers 0 and ignores the object, whatever its class; the class is
	// checked only when the rectangle is really taken.
	if( !blindE ) return 0;
	if( !objectA.isKindOf( ets_classIdArrG[ ets_IntRect_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nexcluded rectangle expected instead of %s", "int32 eit_FakeDetector::addItem( const ebs_Object& objectA )", objectA.classId().nameE );
	blindNowE.push_back( static_cast< const ets_IntRect& >( objectA ) );
	return 1;
}

int32 eit_FakeDetector::clearItems()
{
	if( !blindE ) return 0;
	// Empties only the list for the coming runs; the copies in blindRunsE keep what earlier runs
	// were given.
	blindNowE.clear();
	return 1;
}

std::vector< float > eit_FakeDetector::last( const std::string& whatA ) const
{
	// Searched from the back, so the latest call of that name wins. An empty result means no such
	// call, or one logged without arguments.
	for( auto iL = callsE.rbegin(); iL != callsE.rend(); ++iL )
		if( iL->what == whatA ) return iL->args;
	return {};
}

bool eit_FakeDetector::createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const
{
	graphA.clear();
	const float sL = infoA.uls.z;
	// Three corners of a triangle in patch coordinates, scaled by uls.z and moved to uls.x, uls.y.
	// A patch of 32 x 40 with uls at (10, 20) and scale 2 gives (10, 20), (74, 20) and (42, 100).
	const float ptsL[ 3 ][ 2 ] = { { 0.0f, 0.0f }, { float( widthE ), 0.0f }, { float( widthE ) * 0.5f, float( heightE ) } };
	for( int32 iL = 0; iL < 3; iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( graphA.addNode() );
		nL.idE = iL;
		nL.posE = ets_Float3DVec( infoA.uls.x + ptsL[ iL ][ 0 ] * sL, infoA.uls.y + ptsL[ iL ][ 1 ] * sL, 0.0f );
	}
	return true;
}

// ---------------------------------------------------------------- eit_FakeTracker

ebs_Object& eit_FakeTracker::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& eit_FakeTracker::operator=( const ebs_Object& objectA )", objectA, classId() );
	scriptE = static_cast< const eit_FakeTracker& >( objectA ).scriptE;
	return *this;
}

esm_OutStream& eit_FakeTracker::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() ) outA.write( "\nscript = " );
	scriptE.write( outA );
	return outA;
}

esm_InStream& eit_FakeTracker::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "script =" );
	scriptE.read( inA );
	return inA;
}

// Every frame gets the same scripted tracks; the image is ignored and only the time stamp is kept.
int32 eit_FakeTracker::process( const eim_Image&, double timeStampA, vde_TrackInfoArr& infoArrA ) const
{
	timesE.push_back( timeStampA );
	infoArrA = scriptE;
	return infoArrA.size();
}

bool eit_FakeTracker::setSmoothness( float valueA )
{
	// Written as a negation so that NaN is refused too, since every comparison with it is false.
	// The throw comes before log, so a refused value is not logged.
	if( !( valueA >= 0.0f && valueA <= 1.0f ) )
		throw ert_Error( "%s:\nsmoothness out of range (allowed range is 0.0 ... 1.0)", "bool eit_FakeTracker::setSmoothness( float smoothnessA )" );
	return log( "smoothness", { valueA } );
}

bool eit_FakeTracker::setQuality( float valueA )
{
	if( !( valueA >= 0.0f && valueA <= 1.0f ) )
		throw ert_Error( "%s:\nquality out of range (allowed range is 0.0 ... 1.0)", "bool eit_FakeTracker::setQuality( float qualityA )" );
	return log( "quality", { valueA } );
}

// ---------------------------------------------------------------- local detection fakes

ebs_Object& eit_FakeLocalDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& eit_FakeLocalDetector::operator=( const ebs_Object& objectA )", objectA, classId() );
	const eit_FakeLocalDetector& dL = static_cast< const eit_FakeLocalDetector& >( objectA );
	confE = dL.confE;
	shiftE = dL.shiftE;
	centerE = dL.centerE;
	extraIdE = dL.extraIdE;
	return *this;
}

esm_OutStream& eit_FakeLocalDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() ) outA.write( "\nconf = " );
	outA.write( confE );
	if( outA.isText() ) outA.write( "\nshift = " );
	shiftE.write( outA );
	if( outA.isText() ) outA.write( "\ncenter = " );
	centerE.write( outA );
	if( outA.isText() ) outA.write( "\nextra id = " );
	outA.write( extraIdE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& eit_FakeLocalDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "conf =" );
	inA.read( confE );
	if( inA.isText() ) inA.expect( "shift =" );
	shiftE.read( inA );
	if( inA.isText() ) inA.expect( "center =" );
	centerE.read( inA );
	if( inA.isText() ) inA.expect( "extra id =" );
	inA.read( extraIdE );
	return inA;
}

float eit_FakeLocalDetector::process( const eim_ByteImage&, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	callsE++;
	// Both arguments may be the same graph, which is then shifted in place; otherwise the input
	// stays untouched.
	if( &outGraphA != &inGraphA ) outGraphA = inGraphA;
	for( int32 iL = 0; iL < outGraphA.nodeCount(); iL++ ) outGraphA.node( iL ).posE += shiftE;
	// A negative extraIdE means that no node is added.
	if( extraIdE >= 0 )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( outGraphA.addNode() );
		nL.idE = extraIdE;
		// This node joins after the loop above, so the shift is added here: with a shift of (1, 2,
		// 0) it lands at (101, 102, 0).
		nL.posE = ets_Float3DVec( 100, 100, 0 ) + shiftE;
	}
	return confE;
}

ebs_Object& eit_FakePoseEstimator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& eit_FakePoseEstimator::operator=( const ebs_Object& objectA )", objectA, classId() );
	anglesE = static_cast< const eit_FakePoseEstimator& >( objectA ).anglesE;
	return *this;
}

// Returns facts about its arguments instead of an estimate, which shows a test what was passed in:
// a graph of 3 nodes on an image 640 wide gives 3 and 640.
ets_FloatVec eit_FakeLightEstimator::estimate( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const
{
	ets_FloatVec vL( 2 );
	vL[ 0 ] = float( graphA.nodeCount() );
	vL[ 1 ] = float( imageA.width() );
	return vL;
}

// Unlike the detector's records, movesE is carried over, so the target shows the rolls and
// mirrorings of its source. The count evaluationsE stays its own.
ebs_Object& eit_ScriptedFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& eit_ScriptedFeature::operator=( const ebs_Object& objectA )", objectA, classId() );
	const eit_ScriptedFeature& fL = static_cast< const eit_ScriptedFeature& >( objectA );
	stagesE = fL.stagesE;
	activeE = fL.activeE;
	statusE = fL.statusE;
	actE = fL.actE;
	passedE = fL.passedE;
	widthE = fL.widthE;
	heightE = fL.heightE;
	specsE = fL.specsE;
	movesE = fL.movesE;
	return *this;
}

// Neither passedE nor movesE is written, so an object that is read keeps those it had.
esm_OutStream& eit_ScriptedFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vcf_stream::field( outA, "stages = ", stagesE );
	vcf_stream::field( outA, "active = ", activeE );
	vcf_stream::field( outA, "status = ", statusE );
	vcf_stream::field( outA, "act = ", actE );
	vcf_stream::field( outA, "width = ", widthE );
	vcf_stream::field( outA, "height = ", heightE );
	vcf_stream::object( outA, "specs = ", specsE );
	return outA;
}

esm_InStream& eit_ScriptedFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	vcf_stream::field( inA, "stages =", stagesE );
	vcf_stream::field( inA, "active =", activeE );
	vcf_stream::field( inA, "status =", statusE );
	vcf_stream::field( inA, "act =", actE );
	vcf_stream::field( inA, "width =", widthE );
	vcf_stream::field( inA, "height =", heightE );
	vcf_stream::object( inA, "specs =", specsE );
	return inA;
}

int32 eit_ScriptedFeature::evaluate( const vlf_Patch&, vlf_Opinion& opinionA ) const
{
	opinionA.stagesE += uint32( activeE );
	// The stage counts and the confidence add up over several features that share one opinion,
	// while activity and status hold the last one's. Status -1 counts only the stages passed: with
	// activeE 5 and passedE 2, stagesE grows by 5 and stageE by 2.
	opinionA.stageE += uint32( statusE == -1 ? passedE : activeE );
	opinionA.activityE = actE;
	opinionA.confidenceE += actE;
	opinionA.statusE = statusE;
	evaluationsE++;
	return statusE;
}

void eit_ScriptedFeature::roll( float angleA )
{
	movesE.push_back( angleA );
	specsE.roll( angleA );
}

void eit_ScriptedFeature::mirror( float angleA )
{
	// The offset tells mirrorings from rolls in the one list that keeps their order: a roll by 0.5
	// is noted as 0.5, a mirroring at 0.5 as 1000.5.
	movesE.push_back( 1000.0f + angleA );
	specsE.mirror( angleA );
}

ebs_Object& eit_FixedSwitch::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& eit_FixedSwitch::operator=( const ebs_Object& objectA )", objectA, classId() );
	indexE = static_cast< const eit_FixedSwitch& >( objectA ).indexE;
	return *this;
}

esm_OutStream& eit_FixedSwitch::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	vcf_stream::field( outA, "index = ", indexE );
	return outA;
}

esm_InStream& eit_FixedSwitch::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	vcf_stream::field( inA, "index =", indexE );
	return inA;
}

// Lays the graph out in flat arrays, in node order: one id and three coordinates per node, then
// the precision values.
vtp_Topology eit_topology( const egp_SpatialGraph& graphA, float precisionA )
{
	vtp_Topology tL;
	const int32 nL = graphA.nodeCount();
	tL.idArrE.size( nL );
	tL.posVecE.size( 3 * nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		tL.idArrE[ iL ] = graphA.node( iL ).idE;
		tL.posVecE[ 3 * iL ] = graphA.node( iL ).posE.x;
		tL.posVecE[ 3 * iL + 1 ] = graphA.node( iL ).posE.y;
		tL.posVecE[ 3 * iL + 2 ] = graphA.node( iL ).posE.z;
	}
	// Makes six values for every pair of nodes: 3 nodes form 3 pairs and need 3 * 3 * 2 = 18
	// values. One node or none needs no values.
	tL.precVecE.size( 3 * nL * std::max( nL - 1, 0 ) );
	// Positions 0, 3 and 5 of each six are the diagonal of a symmetric 3 x 3 matrix packed as its
	// upper triangle, row by row. With precisionA there and 0 elsewhere, each pair is weighted
	// alike in x, y and z.
	for( int32 kL = 0; kL < tL.precVecE.size(); kL++ ) tL.precVecE[ kL ] = kL % 6 == 0 || kL % 6 == 3 || kL % 6 == 5 ? precisionA : 0.0f;
	return tL;
}
