/*
 * Searches an image for an object in several poses and roll angles. The detector expands its
 * feature into channels, with mirrored copies where a pose feature asks for them; a pose feature
 * derives a table of turned pyramid features covering the requested roll range; a pyramid feature
 * scores scanner windows and reports hits. Pose scans then thin overlapping hits and may refine
 * their roll. Working sets, roll table and channels are derived data built on demand from the
 * stored fields, so code that changes those fields must reset initializedE or clear featureArrE,
 * or the old data stays in use.
 */
#include "vpf_PyramidDetector.h"

#include <algorithm>
#include <cmath>

#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Detector.h"
#include "vcf_StreamFields.h"
#include "vpf_Init.h"

namespace
{
	/** turns a feature by quarter turns: right for positive counts, left for negative ones */
	void turn( vpf_Feature& fA, int32 quarterTurnsA )
	{
		// At most one of the two loops runs, since a positive count makes the second bound
		// negative and a negative count the first. Zero leaves the feature untouched, which the
		// roll table relies on for its shared entries.
		for( int32 tL = 0; tL < quarterTurnsA; tL++ ) fA.rotateRight90();
		for( int32 tL = 0; tL < -quarterTurnsA; tL++ ) fA.rotateLeft90();
	}

	/** the quarter turns of a roll term: truncated as the device's conversion does it (saturated,
	 *  NaN as none); four quarter turns give the feature back, so only the rest of four is turned */
	int32 quarterTurns( float vA )
	{
		// NaN has to be caught first: it would pass through the rounding and the remainder
		// unchanged, and converting it to int32 is undefined.
		if( std::isnan( vA ) ) return 0;
		// The clamp works in double because float cannot hold 2147483647 and would round it up to
		// 2147483648.
		const double tL = std::trunc( std::clamp( double( vA ), -2147483648.0, 2147483647.0 ) );
		// fmod keeps the sign of its first argument, so 5.0 gives 1, -5.0 gives -1 and an input of
		// 1.9, cut to 1.0 above, gives 1. The result lies between -3 and 3, so turn() makes three
		// turns at most.
		return int32( std::fmod( tL, 4.0 ) );
	}

	// Takes off a single full turn when an angle lies beyond half a turn: 202.5 becomes -157.5,
	// while 180 and -180 stay as they are. The input has to lie within -540 and 540 for the result
	// to end up between -180 and 180.
	float wrapRoll( float rA )
	{
		if( rA > 180.0f ) return rA - 360.0f;
		if( rA < -180.0f ) return rA + 360.0f;
		return rA;
	}

	const char* mismatchG = "%s:\n mismatch in main feature size with pose and/or graph \n";
}

// ---------------------------------------------------------------- vpf_PyramidSatFeature

const ebs_ClassId& vpf_PyramidSatFeature::classId() const { return vpf_classId( vpf_PyramidSatFeature_ID ); }

ebs_Object& vpf_PyramidSatFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpf_PyramidSatFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_PyramidSatFeature& >( objectA ) );
	return *this;
}

// Copies the stored fields and the graph ids but not the working sets, so turns that rotate() made
// in the source's sets are not carried over. Clearing initializedE makes the next use build new
// sets from the copied references. The graph ids must travel along, as they may have been assigned
// by setGraphIds() and the roll table is made of copies.
void vpf_PyramidSatFeature::assign( const vpf_PyramidSatFeature& fA )
{
	if( &fA == this ) return;
	preScanStrideE = fA.preScanStrideE;
	preScanActivityE = fA.preScanActivityE;
	preFeatureRefE = fA.preFeatureRefE;
	mainFeatureRefE = fA.mainFeatureRefE;
	mainPoseListE = fA.mainPoseListE;
	mainGraphListE = fA.mainGraphListE;
	mainWeightArrE = fA.mainWeightArrE;
	rollAngleE = fA.rollAngleE;
	graphIdsE = fA.graphIdsE;
	initializedE = false;
}

// Roll angle and graph ids are not written. The roll angle is set by rotate() and the ids by
// setGraphIds() or, failing that, by init().
esm_OutStream& vpf_PyramidSatFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 102, true );
	vcf_stream::field( outA, "pre scan stride =   ", preScanStrideE );
	vcf_stream::field( outA, "pre scan activity = ", preScanActivityE );
	vcf_stream::object( outA, "pre feature ref =   ", preFeatureRefE );
	vcf_stream::object( outA, "main feature ref =  ", mainFeatureRefE );
	vcf_stream::object( outA, "main pose list =    ", mainPoseListE );
	vcf_stream::object( outA, "main graph list =   ", mainGraphListE );
	vcf_stream::object( outA, "main weight arr =   ", mainWeightArrE );
	return outA;
}

esm_InStream& vpf_PyramidSatFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_PyramidSatFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 102, true );
	vcf_stream::field( inA, "pre scan stride =", preScanStrideE );
	vcf_stream::field( inA, "pre scan activity =", preScanActivityE );
	if( inA.isText() )
	{
		vpf_readFeatureRef( inA, "pre feature ref =", preFeatureRefE, sigL, false, true );
		vpf_readFeatureRef( inA, "main feature ref =", mainFeatureRefE, sigL, false, true );
	}
	else
	{
		vcf_stream::object( inA, "pre feature ref =", preFeatureRefE );
		vcf_stream::object( inA, "main feature ref =", mainFeatureRefE );
	}
	vcf_stream::object( inA, "main pose list =", mainPoseListE );
	vcf_stream::object( inA, "main graph list =", mainGraphListE );
	// Streams older than version 102 carry no weights. Clearing the array drops weights left from
	// an earlier use of this object, and init() then gives each main entry a weight of 1.0.
	mainWeightArrE.clear();
	if( versionL >= 102 ) vcf_stream::object( inA, "main weight arr =", mainWeightArrE );
	vpf_checkFeatures( preFeatureRefE, sigL );
	vpf_checkFeatures( mainFeatureRefE, sigL );
	// mirrorX() casts these entries to egp_SpatialGraph without a test of its own, so other kinds
	// have to be refused here.
	for( int32 iL = 0; iL < mainGraphListE.size(); iL++ )
		if( !mainGraphListE.object( iL ).isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
			throw ert_Error( "%s:\nreading feature object (%s)", sigL, mainGraphListE.object( iL ).classId().nameE );
	// A stride above 1 relies on the pre feature for the coarse pass, so this combination is
	// rejected at load time rather than during a scan.
	if( preScanStrideE > 1 && preFeatureRefE.isEmpty() ) throw ert_Error( "%s:\npreScanStrideE > 1 but no pre feature attached", sigL );
	// Without this reset init() would return at once for an object that was in use before, and the
	// sets of the previous content would be scanned.
	initializedE = false;
	// an empty feature (the default object) stays readable; its first use refuses it
	if( !mainFeatureRefE.isEmpty() ) init();
	return inA;
}

// Takes the size from the first main entry; init() makes sure that the other entries and the pre
// feature agree with it.
int32 vpf_PyramidSatFeature::patchWidth() const
{
	const ebs_Object* fL = vpf_firstOf( mainFeatureRefE );
	if( !vpf_isFeature( fL ) ) throw ert_Error( "%s:\nmain feature missing", "int32 vpf_PyramidSatFeature::patchWidth() const" );
	return static_cast< const vpf_Feature* >( fL )->patchWidth();
}

int32 vpf_PyramidSatFeature::patchHeight() const
{
	const ebs_Object* fL = vpf_firstOf( mainFeatureRefE );
	if( !vpf_isFeature( fL ) ) throw ert_Error( "%s:\nmain feature missing", "int32 vpf_PyramidSatFeature::patchHeight() const" );
	return static_cast< const vpf_Feature* >( fL )->patchHeight();
}

float vpf_PyramidSatFeature::activity( const uint8*, int32, float, float ) const
{
	// A single patch cannot be scored through this interface. Scores come from scan(), which takes
	// its windows from a scanner.
	throw ert_Error( "%s:\nfunction is not implemented", "float vpf_PyramidSatFeature::activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const" );
}

// Builds the working sets and weights from the stored references and checks them, once until
// initializedE is cleared again. It is const because it fills only derived members, yet it does
// write to the object, so a first use from two threads at once has to be prevented by the caller.
// The flag is set last, so that a throw leaves the feature marked as not initialised.
void vpf_PyramidSatFeature::init() const
{
	if( initializedE ) return;
	const char* sigL = "void vpf_PyramidSatFeature::init() const";
	preSetE.clear();
	mainSetE.clear();
	if( vpf_isCollection( preFeatureRefE.ptr() ) ) throw ert_Error( "%s:\n there can only be one pre feature in \n", sigL );
	if( !preFeatureRefE.isEmpty() ) preSetE.append() = *preFeatureRefE.ptr();
	const ebs_Object* mL = mainFeatureRefE.ptr();
	if( mL == nullptr ) throw ert_Error( "%s:\n no main feature attached\n", sigL );
	const int32 nL = vpf_isCollection( mL ) ? static_cast< const ebs_ObjectCollection& >( *mL ).size() : 1;
	// Poses and graphs are matched to main entries by index, so the three counts must be equal. A
	// main feature that is no collection counts as one entry and needs exactly one pose and one
	// graph.
	if( mainPoseListE.size() != nL || mainGraphListE.size() != nL ) throw ert_Error( mismatchG, sigL );
	weightsE = mainWeightArrE;
	// Weights are used only when their count fits. With three main entries and two stored weights
	// the two are dropped and all three entries get 1.0; mainWeightArrE itself keeps what was
	// read.
	if( weightsE.size() != nL )
	{
		weightsE.clear();
		for( int32 iL = 0; iL < nL; iL++ ) weightsE.append( 1.0f );
	}
	if( vpf_isCollection( mL ) ) mainSetE.assign( static_cast< const ebs_ObjectCollection& >( *mL ), 1 );
	else mainSetE.append() = *mL;
	// every entry evaluates windows of the scanner's size: the size of the first main entry
	const int32 pwL = patchWidth(), phL = patchHeight();
	// The sets are checked rather than the references, because scan() and rotate() cast the set
	// entries to vpf_Feature without a further test.
	for( const ebs_ObjectArr* setL : { &preSetE, &mainSetE } )
		for( int32 iL = 0; iL < setL->size(); iL++ )
		{
			const ebs_Object* eL = setL->objectPtr( iL ).ptr();
			if( !vpf_isFeature( eL ) ) throw ert_Error( "%s:\nreading feature object (%s)", sigL, eL == nullptr ? "NULL" : eL->classId().nameE );
			const vpf_Feature& fL = static_cast< const vpf_Feature& >( *eL );
			if( fL.patchWidth() != pwL || fL.patchHeight() != phL ) throw ert_Error( "%s:\n feature sizes differ (%i x %i, %i x %i)", sigL, fL.patchWidth(), fL.patchHeight(), pwL, phL );
		}
	// Ids whose count already fits are kept, because setGraphIds() may have set them to places in
	// a shared graph list. Otherwise an entry gets its own index as id.
	if( graphIdsE.size() != nL )
	{
		graphIdsE.clear();
		for( int32 iL = 0; iL < nL; iL++ ) graphIdsE.append( iL );
	}
	initializedE = true;
}

// Turns the features in the working sets and records the roll angle that scan() will report.
// init() must run first, since the sets may not exist yet. The turns accumulate over repeated
// calls, whereas the angle is replaced.
void vpf_PyramidSatFeature::rotate( int32 quarterTurnsA, float rollA )
{
	init();
	for( int32 iL = 0; iL < preSetE.size(); iL++ ) turn( static_cast< vpf_Feature& >( preSetE.object( iL ) ), quarterTurnsA );
	for( int32 iL = 0; iL < mainSetE.size(); iL++ ) turn( static_cast< vpf_Feature& >( mainSetE.object( iL ) ), quarterTurnsA );
	// a quarter turn of a non-square window would not fit the scanner's window any more
	if( ( quarterTurnsA & 1 ) != 0 && patchWidth() != patchHeight() )
		throw ert_Error( "%s:\nonly square features can be turned by a quarter", "void vpf_PyramidSatFeature::rotate( int32 quarterTurnsA, float rollA )" );
	rollAngleE = rollA;
}

void vpf_PyramidSatFeature::setGraphIds( ebs_ObjectList& graphListA ) const
{
	init();
	for( int32 iL = 0; iL < mainSetE.size(); iL++ )
	{
		// The id is the list size before the append, which is the index the graph is about to get.
		// If the list already holds 3 graphs, the first entry gets id 3 and the next one 4.
		graphIdsE[ iL ] = graphListA.size();
		graphListA.append() = mainGraphListE.object( iL );
	}
}

// Scores the main entries on the windows that vpf_scanWindows() selects. Hits are appended and
// bestA is only ever raised, so several features can be scanned in a row into the same results, as
// the roll table of the pose feature does.
void vpf_PyramidSatFeature::scan( const vpf_SatScanner& sA, float limitA, vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const
{
	init();
	const int32 pL = preScanStrideE;
	// The coarse pass needs both a stride of at least 2 and a pre feature. Otherwise a null
	// pointer is handed on and the roll angle is reported without wrapping.
	const bool wrapL = pL >= 2 && preSetE.size() > 0;
	const float rollL = wrapL ? wrapRoll( rollAngleE ) : rollAngleE;
	auto score = [ & ]()
	{
		for( int32 iL = 0; iL < mainSetE.size(); iL++ )
		{
			const float aL = sA.windowActivity( static_cast< const vpf_Feature& >( mainSetE.object( iL ) ), limitA );
			const ets_Float3DVec& poseL = mainPoseListE[ iL ];
			// Activities from zero upwards become hits, and a window can yield several, one per
			// main entry. The weight goes into the hit alone: the comparison below works on the
			// plain activity, so the best value and the strongest hit can differ when weights are
			// not 1.0.
			if( aL >= 0.0f ) hitsA.append( vde_DetInfo( sA.position(), weightsE[ iL ] * aL, poseL.x, poseL.y, rollL, graphIdsE[ iL ] ) );
			// The strict comparison keeps the earlier candidate when two activities are equal.
			if( aL > bestA.act ) bestA = vde_DetInfo( sA.position(), aL, poseL.x, poseL.y, rollL, graphIdsE[ iL ] );
		}
	};
	vpf_scanWindows( sA, pL, wrapL ? static_cast< const vpf_Feature* >( preSetE.objectPtr( 0 ).ptr() ) : nullptr, preScanActivityE, limitA, score );
}

void vpf_PyramidSatFeature::makeCompact()
{
	vpf_compactRef( preFeatureRefE );
	vpf_compactRef( mainFeatureRefE );
	// The sets still hold the features from before the conversion, so they have to be built again
	// from the compacted references.
	initializedE = false;
	init();
}

// Mirrors the stored features themselves, not just the working sets, and adapts poses and graphs
// to match. The first init() proves that the lists have one entry per main feature, so the loops
// below can index them without checks.
void vpf_PyramidSatFeature::mirrorX()
{
	const char* sigL = "float vpf_PyramidSatFeature::mirrorX() ";
	// the lists must fit the main feature before anything is changed
	initializedE = false;
	init();
	preSetE.clear();
	mainSetE.clear();
	if( !preFeatureRefE.isEmpty() )
	{
		if( !vpf_isFeature( preFeatureRefE.ptr() ) ) throw ert_Error( " %s, non rectangle feature detected ", sigL );
		vpf_Feature& fL = static_cast< vpf_Feature& >( *preFeatureRefE.ptr() );
		fL.mirrorX();
		const float zL = mainPoseListE[ 0 ].z;
		// Mirroring turns a roll of z into -z, and a turn by 2z brings the feature back to z; that
		// is why z itself is never negated here. With z = 90 this makes two quarter turns, with z
		// = -45 one to the left, and with z = 30 none, as 60 / 90 is cut to 0. The pre feature has
		// no pose of its own and uses that of entry 0.
		turn( fL, quarterTurns( ( zL + zL ) / 90.0f ) );
	}
	const float wL = float( patchWidth() );
	ebs_Object* mL = mainFeatureRefE.ptr();
	const bool collL = vpf_isCollection( mL );
	const int32 nL = collL ? static_cast< ebs_ObjectCollection& >( *mL ).size() : 1;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ebs_Object& eL = collL ? static_cast< ebs_ObjectCollection& >( *mL ).object( iL ) : *mL;
		if( !vpf_isFeature( &eL ) ) throw ert_Error( " %s, non rectangle feature detected ", sigL );
		vpf_Feature& fL = static_cast< vpf_Feature& >( eL );
		fL.mirrorX();
		// Of the pose only y changes its sign, since a turn to one side becomes a turn to the
		// other; x stays as it is.
		mainPoseListE[ iL ].y = -mainPoseListE[ iL ].y;
		turn( fL, quarterTurns( 2.0f * mainPoseListE[ iL ].z / 90.0f ) );
		vpf_mirrorGraph( static_cast< egp_SpatialGraph& >( mainGraphListE.object( iL ) ), wL );
	}
	initializedE = false;
	init();
}

// ---------------------------------------------------------------- vpf_PoseFeature

const ebs_ClassId& vpf_PoseFeature::classId() const { return vpf_classId( vpf_PoseFeature_ID ); }

ebs_Object& vpf_PoseFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_PoseFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vpf_PoseFeature& >( objectA ) );
	return *this;
}

// The roll table is not copied, and clearing initializedE has the copy build its own from the
// copied list and roll range.
void vpf_PoseFeature::assign( const vpf_PoseFeature& fA )
{
	if( &fA == this ) return;
	pyramidFeatureListE = fA.pyramidFeatureListE;
	rollEstimatorRefE = fA.rollEstimatorRefE;
	refId1E = fA.refId1E;
	refId2E = fA.refId2E;
	refGraphE = fA.refGraphE;
	hitLimitE = fA.hitLimitE;
	mirrorXFlagE = fA.mirrorXFlagE;
	refDistanceScaleFactorE = fA.refDistanceScaleFactorE;
	rollStartE = fA.rollStartE;
	rollExtentE = fA.rollExtentE;
	initializedE = false;
}

esm_OutStream& vpf_PoseFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 102, true );
	vcf_stream::object( outA, "pyramid feature list =      ", pyramidFeatureListE );
	vcf_stream::object( outA, "roll estimator ref =        ", rollEstimatorRefE );
	vcf_stream::field( outA, "ref id 1 =                  ", refId1E );
	vcf_stream::field( outA, "ref id 2 =                  ", refId2E );
	vcf_stream::object( outA, "ref graph =                 ", refGraphE );
	vcf_stream::field( outA, "hit limit =                 ", hitLimitE );
	vcf_stream::field( outA, "mirror X flag =             ", mirrorXFlagE );
	vcf_stream::field( outA, "ref distance scale factor = ", refDistanceScaleFactorE );
	return outA;
}

esm_InStream& vpf_PoseFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_PoseFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 102, true );
	vcf_stream::object( inA, "pyramid feature list =", pyramidFeatureListE );
	vcf_stream::object( inA, "roll estimator ref =", rollEstimatorRefE );
	vcf_stream::field( inA, "ref id 1 =", refId1E );
	vcf_stream::field( inA, "ref id 2 =", refId2E );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	vcf_stream::field( inA, "hit limit =", hitLimitE );
	// Both fields are set before the version test, so that a stream older than 102 gives the
	// defaults and not values left from an earlier read into this object.
	mirrorXFlagE = false;
	refDistanceScaleFactorE = 1.0f;
	if( versionL >= 102 )
	{
		vcf_stream::field( inA, "mirror X flag =", mirrorXFlagE );
		vcf_stream::field( inA, "ref distance scale factor =", refDistanceScaleFactorE );
	}
	for( int32 iL = 0; iL < pyramidFeatureListE.size(); iL++ )
		if( !pyramidFeatureListE.object( iL ).isKindOf( vpf_classId( vpf_PyramidSatFeature_ID ) ) )
			throw ert_Error( "%s\n:only vpf_PyramidSatFeature is supported\n", sigL );
	// scan() casts this reference to vpf_RollEstimator without a test, so the kind has to be
	// settled here. An empty reference is valid and means that hits keep the roll of their table
	// entry.
	if( !rollEstimatorRefE.isEmpty() && !rollEstimatorRefE->isKindOf( vpf_classId( vpf_RollEstimator_ID ) ) )
		throw ert_Error( "%s:\nreading feature object (%s)", sigL, rollEstimatorRefE->classId().nameE );
	// The roll range is not part of the stream, so no table is built here; that waits for the
	// first scan() or another call of init().
	initializedE = false;
	return inA;
}

// The kinds are checked before the sizes because patchWidth() already casts entry 0 to a feature.
// The size loop starts at 1, since entry 0 supplies the reference.
void vpf_PoseFeature::checkList( const char* sigA ) const
{
	if( pyramidFeatureListE.size() == 0 ) throw ert_Error( "%s\n:empty pyramidFeatureList\n", sigA );
	for( int32 iL = 0; iL < pyramidFeatureListE.size(); iL++ )
		if( !pyramidFeatureListE.object( iL ).isKindOf( vpf_classId( vpf_PyramidSatFeature_ID ) ) )
			throw ert_Error( "%s\n:only vpf_PyramidSatFeature is supported\n", sigA );
	// all poses evaluate windows of the scanner's size
	const int32 pwL = patchWidth(), phL = patchHeight();
	for( int32 iL = 1; iL < pyramidFeatureListE.size(); iL++ )
	{
		const vpf_Feature& fL = static_cast< const vpf_Feature& >( pyramidFeatureListE.object( iL ) );
		if( fL.patchWidth() != pwL || fL.patchHeight() != phL ) throw ert_Error( "%s\n:pose sizes differ\n", sigA );
	}
}

int32 vpf_PoseFeature::patchWidth() const
{
	if( pyramidFeatureListE.size() == 0 ) throw ert_Error( "%s\n:empty pyramidFeatureList\n", "int32 vpf_PoseFeature::patchWidth() const" );
	return static_cast< const vpf_Feature& >( pyramidFeatureListE.object( 0 ) ).patchWidth();
}

int32 vpf_PoseFeature::patchHeight() const
{
	if( pyramidFeatureListE.size() == 0 ) throw ert_Error( "%s\n:empty pyramidFeatureList\n", "int32 vpf_PoseFeature::patchHeight() const" );
	return static_cast< const vpf_Feature& >( pyramidFeatureListE.object( 0 ) ).patchHeight();
}

float vpf_PoseFeature::activity( const uint8*, int32, float, float ) const
{
	throw ert_Error( "%s:\nfunction is not implemented", "float vpf_PoseFeature::activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const" );
}

// Builds the table of turned pyramid features for the current roll range. The n list entries share
// a quarter circle in steps of 90 / n degrees, and quarter turns extend them to the full circle,
// so only a quarter of the orientations has to be stored.
void vpf_PoseFeature::init() const
{
	if( initializedE ) return;
	checkList( "void vpf_PoseFeature::init() const" );
	const int32 nL = pyramidFeatureListE.size();
	const float stepL = 90.0f / float( nL );
	// Half a step is added on both sides, so that the nearest orientation is included even if the
	// range falls between two steps. With four entries, start 0 and extent 0 the limits are -11.25
	// and 11.25, and the entry at angle 0 remains.
	const float loL = rollStartE - stepL / 2.0f, hiL = rollStartE + rollExtentE + stepL / 2.0f;
	rollTableE.clear();
	// The index runs over one full circle from -180 degrees up to but not including 180, so no
	// orientation appears twice.
	for( int32 jL = -2 * nL; jL < 2 * nL; jL++ )
	{
		const float aL = float( jL ) * stepL;
		if( !( loL < aL && aL < hiL ) ) continue;
		// Adding 2 * nL makes the dividend non-negative, so that quotient and remainder count
		// upwards for negative angles too. With two entries and jL = -1, an angle of -45 degrees,
		// the sum is 3: qL = 1, eL = 1 and rL = -1, which is entry 1, standing for 45 degrees,
		// turned left once.
		const int32 qL = ( jL + 2 * nL ) / nL, eL = ( jL + 2 * nL ) % nL, rL = qL - 2;
		ebs_ObjectRef& entryL = rollTableE.append();
		// the untouched orientation shares the list entry, the turned ones are copies
		if( rL == 0 ) entryL.hold( pyramidFeatureListE.objectPtr( eL ) );
		else entryL = pyramidFeatureListE.object( eL );
		static_cast< vpf_PyramidSatFeature& >( *entryL.ptr() ).rotate( rL, aL );
	}
	initializedE = true;
}

// The table is dropped only if the range really changes, so repeated scans with the same values do
// not pay for building it again. The comparison is exact.
void vpf_PoseFeature::setRoll( float startA, float extentA ) const
{
	if( startA == rollStartE && extentA == rollExtentE ) return;
	rollStartE = startA;
	rollExtentE = extentA;
	initializedE = false;
}

int32 vpf_PoseFeature::compactFeatures() const
{
	checkList( "int32 vpf_PoseFeature::compactFeatures() const" );
	// The turned table entries are copies made before this conversion, so the table has to be
	// rebuilt afterwards from the compacted list.
	for( int32 iL = 0; iL < pyramidFeatureListE.size(); iL++ ) static_cast< vpf_PyramidSatFeature& >( pyramidFeatureListE.object( iL ) ).makeCompact();
	initializedE = false;
	return pyramidFeatureListE.size();
}

void vpf_PoseFeature::setGraphId( ebs_ObjectList& graphListA ) const
{
	checkList( "void vpf_PoseFeature::setGraphId( ebs_ObjectList &graphListA ) const" );
	for( int32 iL = 0; iL < pyramidFeatureListE.size(); iL++ )
		static_cast< const vpf_PyramidSatFeature& >( pyramidFeatureListE.object( iL ) ).setGraphIds( graphListA );
	// the turned copies of the roll table take the new ids
	initializedE = false;
}

// Scans with the table entries one after the other into a common hit list. hitsA is emptied first,
// but bestA is left as passed in, so the caller must initialise it and can carry it across several
// calls.
void vpf_PoseFeature::scan( const vpf_SatScanner& sA, float rollStartA, float rollExtentA, float overlapThrA, float limitA,
                            vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const
{
	setRoll( rollStartA, rollExtentA );
	init();
	hitsA.clear();
	for( int32 iL = 0; iL < rollTableE.size(); iL++ )
		static_cast< const vpf_PyramidSatFeature& >( rollTableE.object( iL ) ).scan( sA, limitA, hitsA, bestA );
	if( hitsA.size() == 0 ) return;
	// Thinning comes before the roll refinement, so the estimator runs only for the hits that
	// remain.
	hitsA.suppressOverlaps( overlapThrA, sA.patchWidthE, sA.patchHeightE );
	if( rollEstimatorRefE.isEmpty() ) return;
	const vpf_RollEstimator& eL = static_cast< const vpf_RollEstimator& >( *rollEstimatorRefE.ptr() );
	// This is the step between neighbouring table entries, 22.5 degrees for four poses, and is
	// passed to angDeg() together with the roll found by the scan.
	const float rangeL = 90.0f / float( pyramidFeatureListE.size() );
	for( int32 iL = 0; iL < hitsA.size(); iL++ )
	{
		vde_DetInfo& hL = hitsA[ iL ];
		const float sL = hL.uls.z;
		hL.roll = sA.angDeg( eL, vpf_windowCoord( hL.uls.x, sL, sA.borderWidthE ), vpf_windowCoord( hL.uls.y, sL, sA.borderHeightE ), hL.roll, rangeL );
	}
}

// Mirrors the listed features, then the reference graph with its ids, and builds the roll table
// anew.
void vpf_PoseFeature::mirrorX()
{
	checkList( "void vpf_PoseFeature::mirrorX()" );
	for( int32 iL = 0; iL < pyramidFeatureListE.size(); iL++ ) static_cast< vpf_Feature& >( pyramidFeatureListE.object( iL ) ).mirrorX();
	// With 45 as the second id, the first id is exchanged between 0 and 1, as 1 - 0 = 1 and 1 - 1
	// = 0. Other id pairs stay as they are.
	if( refId2E == 45 && ( refId1E == 0 || refId1E == 1 ) ) refId1E = 1 - refId1E;
	vpf_mirrorGraph( refGraphE, float( patchWidth() ) );
	// The feature now is the mirrored one and must not ask for a further mirrored channel when it
	// takes part in setupFeature().
	mirrorXFlagE = false;
	initializedE = false;
	init();
}

// ---------------------------------------------------------------- vpf_PyramidSatDetector

const ebs_ClassId& vpf_PyramidSatDetector::classId() const { return vpf_classId( vpf_PyramidSatDetector_ID ); }

ebs_Object& vpf_PyramidSatDetector::operator=( const ebs_Object& objectA )
{
	const bool pyramidL = objectA.isKindOf( classId() );
	// Two kinds of source are accepted. The result of the first test is kept because only a plain
	// vpf_SatDetector needs its patch size taken over separately.
	if( !pyramidL && !objectA.isKindOf( vpf_classId( vpf_SatDetector_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vpf_PyramidSatDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const vpf_SatDetector& dL = static_cast< const vpf_SatDetector& >( objectA );
	assign( dL );
	if( !pyramidL )
	{
		// a summed-area-table detector hands over the patch size it works with
		patchWidthE = dL.patchWidth();
		patchHeightE = dL.patchHeight();
	}
	// The channels were derived from the previous feature; once the array is empty, setupFeature()
	// builds them from the new one.
	featureArrE.clear();
	return *this;
}

esm_InStream& vpf_PyramidSatDetector::read( esm_InStream& inA )
{
	readFields( inA, "esm_InStream& vpf_PyramidSatDetector::read( esm_InStream& inA )" );
	featureArrE.clear();
	// The channels must be gone before init(), because setupFeature() does nothing while some
	// exist. A detector without a feature can be read and is left uninitialised.
	if( !featureE.isEmpty() ) init();
	return inA;
}

// Turns the stored feature into the list of channels: its entries in their order, followed by a
// mirrored copy for each pose feature that asks for one. Channel numbers of the originals are
// therefore unaffected by mirroring.
void vpf_PyramidSatDetector::setupFeature() const
{
	const char* sigL = "void vpf_PyramidSatDetector::setupFeature() const";
	if( featureArrE.size() > 0 || featureE.isEmpty() ) return;
	const ebs_Object& fL = *featureE.ptr();
	const auto mirrored = [ & ]( const ebs_Object& oA )
	{
		// The copy is taken before anything is appended, which matters because oA can refer to an
		// entry of featureArrE, the very array that grows below. Mirroring also changes the object
		// in place and would otherwise alter the original channel.
		vpf_PoseFeature copyL( oA );
		if( compactFeaturesE && minContrastE >= 1.0f ) copyL.compactFeatures();
		copyL.mirrorX();
		featureArrE.append() = copyL;
	};
	const auto asksMirror = []( const ebs_Object& oA )
	{
		return oA.isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) && static_cast< const vpf_PoseFeature& >( oA ).mirrorXFlagE;
	};
	if( vpf_isCollection( &fL ) )
	{
		featureArrE.assign( static_cast< const ebs_ObjectCollection& >( fL ), 1 );
		// The count is fixed before the loop because mirrored() appends to the same array; the
		// loop thus visits just the original channels.
		const int32 nL = featureArrE.size();
		for( int32 kL = 0; kL < nL; kL++ )
			if( asksMirror( featureArrE.object( kL ) ) ) mirrored( featureArrE.object( kL ) );
	}
	else
	{
		featureArrE.append() = fL;
		if( asksMirror( fL ) ) mirrored( fL );
	}
	// The scanner delivers windows of one size, so a channel of another size cannot be evaluated
	// and is refused, mirrored ones included.
	for( int32 kL = 0; kL < featureArrE.size(); kL++ )
	{
		const vpf_Feature& cL = static_cast< const vpf_Feature& >( featureArrE.object( kL ) );
		if( cL.patchWidth() != scannerE.patchWidthE || cL.patchHeight() != scannerE.patchHeightE ) throw ert_Error( "%s:\npatch width inconsistent", sigL );
	}
	if( compactFeaturesE )
	{
		if( minContrastE < 1.0f )
			throw ert_Error( "%s:\nUse of compact features but minContrastE < 1.0When using compact features keep the contrast limit at or above 1.0 to avoid overflow", sigL );
		vpf_compactChannels( featureArrE );
	}
}

int32 vpf_PyramidSatDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	// Passes -1 where pyramidProcess() passes a channel number. The range test there refuses
	// negative numbers, so its callers cannot select this mode by accident.
	return scanChannels( imageA, regionA, infoArrA, -1, "int32 vpf_PyramidSatDetector::process( const eim_ByteImage& imageA, vde_DetInfoArr& infoArrA ) const" );
}

int32 vpf_PyramidSatDetector::pyramidProcess( int32 channelA, const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	const char* sigL = "int32 vpf_PyramidSatDetector::pyramidProcess( const eim_ByteImage& imageA, vde_DetInfoArr& infoArrA ) const";
	init();
	// init() comes before these tests because the channels may not have been built yet. A bad
	// channel throws here, in contrast to setChannelParameter() and setGraphId(), which return
	// quietly.
	if( featureArrE.size() == 0 ) throw ert_Error( "%s:\nfeature missing", sigL );
	if( channelA < 0 || channelA >= featureArrE.size() ) throw ert_Error( "%s:\nchannel %i is out of range", sigL, channelA );
	if( !featureArrE.object( channelA ).isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) ) throw ert_Error( "%s only support vpf_PoseFeature\n", sigL );
	return scanChannels( imageA, regionA, infoArrA, channelA, sigL );
}

// Translates a range of reference distances in the image into a range of scales, by dividing by
// the same distance measured in the channel's reference graph. With dL = 20, a scale factor of 1,
// minDistA = 40 and maxDistA = 200 the scales run from 2 to 10. Returns dL, or 0 with nothing set
// if the channel does not exist or holds no pose feature.
float vpf_PyramidSatDetector::setChannelParameter( int32 channelA, float minDistA, float maxDistA )
{
	const char* sigL = "void vpf_PyramidSatDetector::setChannelParameter( int32 channelA, float minDistA, float maxDistA )";
	init();
	if( channelA < 0 || channelA >= featureArrE.size() || !featureArrE.object( channelA ).isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) ) return 0.0f;
	const vpf_PoseFeature& pL = static_cast< const vpf_PoseFeature& >( featureArrE.object( channelA ) );
	const float dL = vbf_refDistance( pL.refGraphE, pL.refId1E, pL.refId2E );
	// The negated comparison also catches NaN, and it stands before the divisions by dL.
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nCould not determine reference distance in reference graph", sigL );
	float minL = pL.refDistanceScaleFactorE * minDistA / dL;
	// A maximum of zero or less means no limit given. It is marked by -1.0, a value a real
	// quotient cannot take as it is positive, and later replaced by maxDefScaleE.
	float maxL = maxDistA > 0.0f ? maxDistA / dL : -1.0f;
	if( maxL > 0.0f && minL >= maxL ) minL = maxL;
	// Scales below 1 are not used: with dL = 20 a minimum distance of 10 gives 0.5 and is raised
	// to 1.0.
	minL = std::max( minL, 1.0f );
	if( maxL == -1.0f ) maxL = maxDefScaleE;
	minScaleE = minL;
	maxScaleE = maxL;
	hitLimitE = pL.hitLimitE;
	// Comes last so that the scanner is set up with the new scales and hit limit.
	initScanner( sigL );
	return dL;
}

void vpf_PyramidSatDetector::setGraphId( int32 channelA, ebs_ObjectList& graphListA ) const
{
	init();
	if( channelA < 0 || channelA >= featureArrE.size() || !featureArrE.object( channelA ).isKindOf( vpf_classId( vpf_PoseFeature_ID ) ) ) return;
	// The ids go to the pyramid features in the pose list, and the pose feature then drops its
	// roll table, so the next scan reports the new ids for turned orientations as well.
	static_cast< const vpf_PoseFeature& >( featureArrE.object( channelA ) ).setGraphId( graphListA );
}
