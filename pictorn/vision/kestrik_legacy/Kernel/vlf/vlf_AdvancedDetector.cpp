#include "vlf_AdvancedDetector.h"

#include <algorithm>
#include <cmath>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "vcf_RecordFields.h"
#include "vcf_StreamFields.h"
#include "vde_Init.h"
#include "vde_LocalDetector.h"
#include "vlf_Init.h"

using vcf_stream::field;
using vcf_stream::object;

namespace
{
	const int32 vlf_ADVANCED_VERSION = 102;
	const char* const vlf_ADVANCED_PROCESS_SIG =
	    "int32 vlf_AdvancedDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const";
}

vlf_AdvancedDetector::vlf_AdvancedDetector()
	: minDistanceE( 15.0f ), maxDistanceE( 1e20f ), minRollE( -45.0f ), maxRollE( 45.0f ), internalSensitivityE( 0 ), externalSensitivityE( -1 )
{
}

vlf_AdvancedDetector::vlf_AdvancedDetector( const vlf_AdvancedDetector& detA ) : vlf_AdvancedDetector()
{
	copyParameters( detA );
}

void vlf_AdvancedDetector::copyParameters( const vlf_AdvancedDetector& dA )
{
	copyScanParameters( dA );
	minDistanceE = dA.minDistanceE;
	maxDistanceE = dA.maxDistanceE;
	minRollE = dA.minRollE;
	maxRollE = dA.maxRollE;
	internalSensitivityE = dA.internalSensitivityE;
	externalSensitivityE = dA.externalSensitivityE;
	preChannelsE = static_cast< const ebs_Object& >( dA.preChannelsE );
	mainChannelsE = static_cast< const ebs_Object& >( dA.mainChannelsE );
	localDetectorE = dA.localDetectorE;
	exclusionsE = dA.exclusionsE;
}

ebs_Object& vlf_AdvancedDetector::operator=( const ebs_Object& objectA )
{
	const vlf_AdvancedDetector& dL =
	    vcf_records::checked< vlf_AdvancedDetector >( objectA, classId(), "ebs_Object& vlf_AdvancedDetector::operator=( const ebs_Object& objectA ) " );
	if( &dL != this ) copyParameters( dL );
	return *this;
}

bool vlf_AdvancedDetector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ); }
const ebs_ClassId& vlf_AdvancedDetector::classId() const { return vlf_classIdArrG[ vlf_AdvancedDetector_ID & 0xFFF ]; }

// ---------------------------------------------------------------- stream form

esm_OutStream& vlf_AdvancedDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vlf_ADVANCED_VERSION, true );
	object( outA, "patch size =                   ", patchSizeE );
	field( outA, "min distance =                 ", minDistanceE );
	field( outA, "max distance =                 ", maxDistanceE );
	field( outA, "min roll =                     ", minRollE );
	field( outA, "max roll =                     ", maxRollE );
	field( outA, "internal sensitivity =         ", internalSensitivityE );
	field( outA, "external sensitivity =         ", externalSensitivityE );
	writeScanFields( outA );
	object( outA, "pre channels =                 ", preChannelsE );
	object( outA, "main channels =                ", mainChannelsE );
	object( outA, "pan map =                      ", panMapE );
	object( outA, "tilt map =                     ", tiltMapE );
	object( outA, "local detector =               ", localDetectorE );
	return outA;
}

esm_InStream& vlf_AdvancedDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vlf_ADVANCED_VERSION, true );
	object( inA, "patch size =", patchSizeE );
	field( inA, "min distance =", minDistanceE );
	field( inA, "max distance =", maxDistanceE );
	field( inA, "min roll =", minRollE );
	field( inA, "max roll =", maxRollE );
	if( versionL >= 102 )
	{
		field( inA, "internal sensitivity =", internalSensitivityE );
		field( inA, "external sensitivity =", externalSensitivityE );
	}
	else
	{
		internalSensitivityE = 0;
		field( inA, "sensitivity =", externalSensitivityE );
	}
	readScanFields( inA, true, true, true );
	object( inA, "pre channels =", preChannelsE );
	object( inA, "main channels =", mainChannelsE );
	object( inA, "pan map =", panMapE );
	object( inA, "tilt map =", tiltMapE );
	if( versionL >= 101 )
		object( inA, "local detector =", localDetectorE );
	else
		localDetectorE.release();
	initializedE = false;
	return inA;
}

// ---------------------------------------------------------------- settings

int32 vlf_AdvancedDetector::adjustRange( float minDistA, float maxDistA )
{
	if( std::fabs( minDistA - minDistanceE ) > 0.1f || std::fabs( maxDistA - maxDistanceE ) > 0.1f ) initializedE = false;
	minDistanceE = minDistA;
	maxDistanceE = maxDistA;
	return 1;
}

int32 vlf_AdvancedDetector::adjustRollRange( float startA, float rangeA )
{
	if( std::fabs( minRollE - startA ) > 0.1f || std::fabs( maxRollE - minRollE - rangeA ) > 0.1f )
	{
		minRollE = startA;
		maxRollE = startA + rangeA;
		initializedE = false;
	}
	return 1;
}

int32 vlf_AdvancedDetector::adjustSensitivity( float sensitivityA )
{
	const int32 valueL = vde_roundedSensitivity( sensitivityA );
	if( valueL != externalSensitivityE )
	{
		externalSensitivityE = valueL;
		initializedE = false;
	}
	return 1;
}

int32 vlf_AdvancedDetector::addItem( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_classIdArrG[ ets_IntRect_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nexcluded rectangle expected instead of %s", "int32 vlf_AdvancedDetector::addItem( const ebs_Object& objectA )", objectA.classId().nameE );
	exclusionsE.append( objectA );
	return 1;
}

int32 vlf_AdvancedDetector::clearItems()
{
	exclusionsE.clear();
	return 1;
}

bool vlf_AdvancedDetector::createGraph( const vde_DetInfo& infoA, const eim_Image& imageA, egp_SpatialGraph& graphA, float* confA ) const
{
	createGraph( infoA, graphA );
	float confL = infoA.act;
	if( !localDetectorE.isEmpty() && localDetectorE->isKindOf( vde_classIdArrG[ vde_LocalDetector_ID & 0xFFF ] ) )
	{
		const egp_SpatialGraph startL = graphA;
		confL = static_cast< const vde_LocalDetector& >( *localDetectorE.ptr() ).process( imageA, startL, graphA );
	}
	if( confA != nullptr ) *confA = confL;
	return true;
}

// ---------------------------------------------------------------- preparation

void vlf_AdvancedDetector::init() const
{
	if( initializedE ) return;
	const char* const sigL = "void vlf_AdvancedDetector::init() const";
	// a coinciding pair of reference nodes would give infinite scales
	const float dL = refDistance();
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nCould not determine reference distance in reference graph", sigL );
	checkScanParameters( sigL );
	minScaleE = std::max( std::min( minDistanceE / dL, maxDistanceE / dL ), 0.2f );
	maxScaleE = std::max( maxDistanceE / dL, 0.2f );
	rollStartE = minRollE;
	rollRangeE = std::max( maxRollE - minRollE, 0.0f );
	const int64 sensL = int64( internalSensitivityE ) + externalSensitivityE;
	minGroupSizeE = int32( std::min< int64 >( std::max< int64 >( 1 - sensL, 1 ), 1 << 20 ) );
	preChannelsE.init( rollStartE, rollRangeE, patchWidth(), patchHeight() );
	mainChannelsE.init( rollStartE, rollRangeE, patchWidth(), patchHeight() );
	const int32 dropL = int32( std::max< int64 >( 0, std::min< int64 >( sensL, 1 << 20 ) ) );
	for( vlf_Feature* fL : mainChannelsE.channelsE )
	{
		// at least one stage stays: no stage at all would accept every window
		fL->activeStages( std::max( std::min( 1, fL->stages() ), fL->stages() - dropL ) );
	}
	if( ( preChannelsE.featureListE.size() > 0 && ( preChannelsE.patchWidth() != patchWidth() || preChannelsE.patchHeight() != patchHeight() ) ) ||
	    ( mainChannelsE.featureListE.size() > 0 && ( mainChannelsE.patchWidth() != patchWidth() || mainChannelsE.patchHeight() != patchHeight() ) ) )
		throw ert_Error( "%s:\npatch size mismatch", sigL );
	initializedE = true;
}

// ---------------------------------------------------------------- scan

int32 vlf_AdvancedDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	init();
	infoArrA.size( 0 );
	if( mainChannelsE.size() == 0 ) throw ert_Error( "%s:\nno active channels", vlf_ADVANCED_PROCESS_SIG );
	const int32 stepL = ( preChannelsE.size() > 0 ? preChannelsE.channel( 0 ) : mainChannelsE.channel( 0 ) ).transRange();
	if( stepL < 1 ) throw ert_Error( "%s:\nscan step (%i) of the first channel must be at least 1", vlf_ADVANCED_PROCESS_SIG, stepL );
	halfE = stepL / 2;
	ScanSetup setupL;
	setupL.processSig = vlf_ADVANCED_PROCESS_SIG;
	setupL.workImageSig = "void vlf_AdvancedDetector::createWorkImage() const";
	setupL.sectionSig = "void vlf_AdvancedDetector::createSectionIntImages() const";
	setupL.averageSig = "vdt_DetInfo vlf_AdvancedDetector::weightedAverage( .... ) const";
	setupL.minScale = minScaleE;
	setupL.maxScale = maxScaleE;
	setupL.minGroupSize = minGroupSizeE;
	setupL.step = stepL;
	setupL.dense = preChannelsE.size() > 0;
	return scan( imageA, regionA, infoArrA, setupL );
}

void vlf_AdvancedDetector::startScale() const
{
	scaledExclusionsE.clear();
	const float sL = scaleE;
	for( int32 iL = 0; iL < exclusionsE.size(); iL++ )
	{
		const ets_IntRect& rL = static_cast< const ets_IntRect& >( exclusionsE.object( iL ) );
		if( int64( rL.width() ) * rL.height() <= 0 ) continue;
		const float x0L = float( rL.vecMin.x - regionE.vecMin.x ), y0L = float( rL.vecMin.y - regionE.vecMin.y );
		const float x1L = float( rL.vecMax.x - regionE.vecMin.x ), y1L = float( rL.vecMax.y - regionE.vecMin.y );
		scaledExclusionsE.push_back( ets_IntRect( int32( std::lround( x0L / sL + borderWidthE - patchWidth() ) ), int32( std::lround( y0L / sL + borderHeightE - patchHeight() ) ),
		                                          int32( std::lround( x1L / sL + borderWidthE ) ), int32( std::lround( y1L / sL + borderHeightE ) ) ) );
	}
}

void vlf_AdvancedDetector::visit( int32 xA, int32 yA ) const
{
	auto reportL = [ & ]( int32 xA2, int32 yA2 )
	{
		return [ this, xA2, yA2 ]( const vlf_Opinion& oA, const vlf_Feature& fA, int32 iA ) { record( oA, fA, iA, xA2, yA2 ); };
	};
	if( preChannelsE.size() == 0 )
	{
		mainChannelsE.evaluate( place( xA, yA ), true, reportL( xA, yA ) );
		return;
	}
	for( const ets_IntRect& rL : scaledExclusionsE )
		if( rL.vecMin.x <= xA && xA < rL.vecMax.x && rL.vecMin.y <= yA && yA < rL.vecMax.y ) return;
	if( preChannelsE.preEvaluate( place( xA, yA ), minVarianceE ) == 0 ) return;
	mainChannelsE.activateMatching( preChannelsE );
	for( int32 vL = yA - halfE; vL <= yA + halfE; vL++ )
		for( int32 uL = xA - halfE; uL <= xA + halfE; uL++ ) mainChannelsE.evaluate( place( uL, vL ), false, reportL( uL, vL ) );
}
