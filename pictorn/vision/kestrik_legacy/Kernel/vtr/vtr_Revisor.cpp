/*
 * Measures a tracked face anew by narrowing a detector to the place, size and pose of its last
 * graph and building a graph from the strongest detection. A detector must be set before process,
 * which changes that detector's ranges on each successful set-up and leaves them so. The settings
 * are streamed, the detector pointer is not.
 */
#include "vtr_Revisor.h"

#include <cmath>
#include <cstring>

#include "egp_SpatialGraph.h"
#include "eim_Image.h"
#include "ert_Error.h"
#include "vde_Detector.h"
#include "vtr_Fields.h"
#include "vtr_Init.h"

const ebs_ClassId& vtr_Revisor::classId() const { return vtr_classIdArrG[ vtr_Revisor_ID & 0xFFF ]; }

ebs_Object& vtr_Revisor::operator=( const ebs_Object& objectA )
{
	// Tests against the base entry, since the virtual classId() would refuse a revisor of another
	// derived class.
	if( !objectA.isKindOf( vtr_classIdArrG[ vtr_Revisor_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vtr_Revisor::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vtr_Revisor::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vtr_classIdArrG[ vtr_Revisor_ID & 0xFFF ] ); }

// ---------------------------------------------------------------- vtr_ScanRevisor

const ebs_ClassId& vtr_ScanRevisor::classId() const { return vtr_classIdArrG[ vtr_ScanRevisor_ID & 0xFFF ]; }

// The detector pointer is not copied; a copy-constructed revisor needs setDetector before process.
vtr_ScanRevisor& vtr_ScanRevisor::operator=( const vtr_ScanRevisor& revisorA )
{
	if( &revisorA == this ) return *this;
	boxParamE = revisorA.boxParamE;
	refDistanceE = revisorA.refDistanceE;
	sizeRatioE = revisorA.sizeRatioE;
	rollRangeE = revisorA.rollRangeE;
	panRangeE = revisorA.panRangeE;
	sensitivityE = revisorA.sensitivityE;
	return *this;
}

ebs_Object& vtr_ScanRevisor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_ScanRevisor::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_ScanRevisor& >( objectA ) );
}

esm_OutStream& vtr_ScanRevisor::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vtr_fields::object( outA, "region =", 15, boxParamE );
	vtr_fields::object( outA, "ref distance =", 15, refDistanceE );
	vtr_fields::value( outA, "size ratio =", 15, sizeRatioE );
	vtr_fields::value( outA, "roll range =", 15, rollRangeE );
	vtr_fields::value( outA, "pan range =", 15, panRangeE );
	vtr_fields::value( outA, "sensitivity =", 15, sensitivityE );
	return outA;
}

esm_InStream& vtr_ScanRevisor::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vtr_fields::object( inA, "region =", boxParamE );
	// Older streams hold no reference distance, so fixed arguments stand in for it.
	if( versionL >= 101 ) vtr_fields::object( inA, "ref distance =", refDistanceE );
	else refDistanceE.set( 0, 1, 0.0f );
	vtr_fields::value( inA, "size ratio =", sizeRatioE );
	vtr_fields::value( inA, "roll range =", rollRangeE );
	vtr_fields::value( inA, "pan range =", panRangeE );
	vtr_fields::value( inA, "sensitivity =", sensitivityE );
	return inA;
}

float vtr_ScanRevisor::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	const char* sigL = "float vtr_ScanRevisor::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	// The pointer is borrowed: this class does not delete the detector, which must outlive its use
	// here.
	if( detectorPtrE == nullptr ) throw ert_Error( "%s:\nno detector specified", sigL );
	// a ratio of 0 would give the scale range [inf, 0]: the expected size needs a ratio above 0
	if( !( sizeRatioE > 0.0f ) ) throw ert_Error( "%s:\nsize ratio (%g) must be greater than 0", sigL, double( sizeRatioE ) );
	const float dL = refDistanceE.distance( inGraphA );
	// The scale range below is built on this distance; the negated test refuses NaN as well.
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nreference distance of the graph (%g) is not positive", sigL, double( dL ) );

	const ets_IntRect windowL( boxParamE.box( inGraphA ) );
	// The root spreads the ratio evenly to both sides of the expected size: distance 40 and ratio
	// 4 give the range 20 to 80.
	const float rootL = std::sqrt( sizeRatioE );
	detectorPtrE->setScaleRange( dL / rootL, dL * rootL );
	const ets_Float3DVec poseL = vde_poseVec( inGraphA.principalMatE, 1 );
	// Given as start and width, centred on the graph's own angle: roll 10 with width 30 starts at
	// -5 and reaches 25.
	detectorPtrE->setRollRange( poseL.z - rollRangeE * 0.5f, rollRangeE );
	detectorPtrE->adjustPanRange( poseL.y - panRangeE * 0.5f, panRangeE );

	detectionsE.clear();
	// The one tolerated error is recognised by its message text, so the wording in the detector
	// and the string below must agree; other errors are passed on.
	try
	{
		detectorPtrE->process( imageA, windowL, detectionsE );
	}
	catch( const ert_Error& errorA )
	{
		// a track turned past every channel of the detector (a lost track drifting in roll)
		// is not seen at its pose: no detection, so the track is dropped instead of failing
		// the frame of every other track
		if( std::strstr( errorA.message(), "\nno active channels" ) == nullptr ) throw;
		// Drops whatever the broken-off scan had stored, so that the next test returns 0.
		detectionsE.clear();
	}
	if( detectionsE.size() == 0 ) return 0.0f;
	// Looks at the first entry alone: activations -0.2 and 0.7 give -1. On both early returns
	// outGraphA is left untouched.
	if( detectionsE[ 0 ].act < 0.0f ) return -1.0f;
	int32 bestL = 0;
	// The strict comparison keeps the earlier of two equally strong detections.
	for( int32 iL = 1; iL < detectionsE.size(); iL++ )
		if( detectionsE[ iL ].act > detectionsE[ bestL ].act ) bestL = iL;
	float confL = detectionsE[ bestL ].act;
	// confL is passed by pointer, so the value returned is the one createGraph leaves there.
	detectorPtrE->createGraph( detectionsE[ bestL ], imageA, outGraphA, &confL );
	return confL;
}
