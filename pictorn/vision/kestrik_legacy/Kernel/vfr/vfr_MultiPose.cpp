#include "vfr_MultiPose.h"

#include <algorithm>
#include <cmath>

#include "egp_SpatialGraph.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Pose.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"
#include "vpf_Init.h"
#include "vpf_PyramidDetector.h"

namespace
{
	const int32 vfr_MP_VERSION = 103;
	const char* const vfr_MP_EXECUTE_SIG = "const void* vfr_MultiPoseFaceDetector::execute( const ebs_String& commandA, const void* argPtrA )";
	const char* const vfr_MP_IN_SIG = "void vfr_MultiPoseFaceDetector::inProcess() const";
	const int32 vfr_MP_COLUMN = 26;
	// the detector window the module places boxes and overlaps with
	const float vfr_MP_WINDOW = 28.0f;

	float overlapArea( const vde_DetInfo& aA, const vde_DetInfo& bA )
	{
		const float wxL = std::min( aA.uls.x + vfr_MP_WINDOW * aA.uls.z, bA.uls.x + vfr_MP_WINDOW * bA.uls.z ) - std::max( aA.uls.x, bA.uls.x );
		const float wyL = std::min( aA.uls.y + vfr_MP_WINDOW * aA.uls.z, bA.uls.y + vfr_MP_WINDOW * bA.uls.z ) - std::max( aA.uls.y, bA.uls.y );
		return wxL > 0.0f && wyL > 0.0f ? wxL * wyL : 0.0f;
	}
}

vfr_MultiPoseFaceDetector::vfr_MultiPoseFaceDetector()
	: overlapThrE( 0.25f ), frontalFactorE( 2.0f ), scanRegionE( 0, 0, 0, 0 ), frontalTakeOverE( false ), minRefDistanceE( 0.0f ), maxRefDistanceE( -1.0f ),
	  initializedE( false ), channelsE( 1 ), nextE( 0 )
{
	fanE.stepE = 22.5f;
}

vfr_MultiPoseFaceDetector::vfr_MultiPoseFaceDetector( const vfr_MultiPoseFaceDetector& moduleA )
	: ert_RefCounter(), epi_Module(), initializedE( false ), channelsE( 1 ), nextE( 0 )
{
	copy( moduleA );
}

const ebs_ClassId& vfr_MultiPoseFaceDetector::classId() const { return vfr_classIdArrG[ vfr_MultiPoseFaceDetector_ID & 0xFFF ]; }

ebs_Object& vfr_MultiPoseFaceDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_MultiPoseFaceDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_MultiPoseFaceDetector::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_MultiPoseFaceDetector::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_MultiPoseFaceDetector& mL = static_cast< const vfr_MultiPoseFaceDetector& >( moduleA );
	epi_Module::copy( mL );
	detectorRefE = mL.detectorRefE;
	refDistanceScaleE = mL.refDistanceScaleE;
	overlapThrE = mL.overlapThrE;
	frontalFactorE = mL.frontalFactorE;
	fanE = mL.fanE;
	scanRegionE = mL.scanRegionE;
	frontalTakeOverE = mL.frontalTakeOverE;
	minRefDistanceE = mL.minRefDistanceE;
	maxRefDistanceE = mL.maxRefDistanceE;
	reset();
}

void vfr_MultiPoseFaceDetector::freeWorkMemory()
{
	graphListE.clear();
	hitsE.clear();
	channelHitsE.clear();
	orderE.size( 0 );
	nextE = 0;
	if( !detectorRefE.isEmpty() && detectorRefE->isKindOf( vpf_classIdArrG[ vpf_PyramidSatDetector_ID & 0xFFF ] ) ) detectorRefE->freeWorkMemory();
}

esm_OutStream& vfr_MultiPoseFaceDetector::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_MP_VERSION );
	vfr_label( outA, "detector ref =", vfr_MP_COLUMN, true );
	detectorRefE.write( outA );
	vfr_label( outA, "ref distance scale =", vfr_MP_COLUMN );
	refDistanceScaleE.write( outA );
	vfr_label( outA, "overlap threshold =", vfr_MP_COLUMN );
	outA.write( overlapThrE );
	vfr_label( outA, "frontal adjust factor =", vfr_MP_COLUMN );
	outA.write( frontalFactorE );
	fanE.write( outA, vfr_MP_COLUMN );
	vfr_label( outA, "scan region =", vfr_MP_COLUMN );
	scanRegionE.write( outA );
	vfr_label( outA, "frontal take over =", vfr_MP_COLUMN );
	outA.write( frontalTakeOverE );
	vfr_label( outA, "min ref distance =", vfr_MP_COLUMN );
	outA.write( minRefDistanceE );
	vfr_label( outA, "max ref distance =", vfr_MP_COLUMN );
	outA.write( maxRefDistanceE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_MultiPoseFaceDetector::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_MP_VERSION );
	vfr_expect( inA, "detector ref =" );
	detectorRefE.read( inA );
	vfr_expect( inA, "ref distance scale =" );
	refDistanceScaleE.read( inA );
	vfr_expect( inA, "overlap threshold =" );
	inA.read( overlapThrE );
	vfr_expect( inA, "frontal adjust factor =" );
	inA.read( frontalFactorE );
	fanE.read( inA );
	if( versionL >= 102 )
	{
		vfr_expect( inA, "scan region =" );
		scanRegionE.read( inA );
		vfr_expect( inA, "frontal take over =" );
		inA.read( frontalTakeOverE );
	}
	if( versionL >= 103 )
	{
		vfr_expect( inA, "min ref distance =" );
		inA.read( minRefDistanceE );
		vfr_expect( inA, "max ref distance =" );
		inA.read( maxRefDistanceE );
	}
	reset();
	init();
	return inA;
}

vpf_PyramidSatDetector& vfr_MultiPoseFaceDetector::detector() const
{
	if( detectorRefE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vfr_MP_IN_SIG );
	if( !detectorRefE->isKindOf( vpf_classIdArrG[ vpf_PyramidSatDetector_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nincorrect detector attached (%s); must be vpf_PyramidSatDetector", vfr_MP_IN_SIG, detectorRefE->classId().nameE );
	return *static_cast< vpf_PyramidSatDetector* >( detectorRefE.ptr() );
}

void vfr_MultiPoseFaceDetector::init() const
{
	if( initializedE ) return;
	if( detectorRefE.isEmpty() || !detectorRefE->isKindOf( vpf_classIdArrG[ vpf_PyramidSatDetector_ID & 0xFFF ] ) ) return;
	initializedE = true;
	channelsE = 1;
	const vpf_PyramidSatDetector& dL = detector();
	if( dL.featureE.isEmpty() ) throw ert_Error( "%s, detector has no feature. \n", "void vfr_MultiPoseFaceDetector::init()" );
	channelsE = dL.channels();
	graphListE.clear();
	for( int32 iL = 0; iL < channelsE; iL++ ) dL.setGraphId( iL, graphListE );
}

bool vfr_MultiPoseFaceDetector::canExecute( const ebs_String& commandA ) const
{
	return commandA == "set range" || commandA == "set roll" || commandA == "set roll step range" || commandA == "set region";
}

void* vfr_MultiPoseFaceDetector::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno argument given for command '%s'", vfr_MP_EXECUTE_SIG, commandA.cStr() );
	const float* fL = static_cast< const float* >( argPtrA );
	if( commandA == "set range" )
	{
		minRefDistanceE = fL[ 0 ];
		maxRefDistanceE = fL[ 1 ];
		reset();
	}
	else if( commandA == "set roll" )
		fanE.setRoll( fL[ 0 ], true, vfr_MP_EXECUTE_SIG );
	else if( commandA == "set roll step range" )
		fanE.setRollStepRange( fL[ 0 ], fL[ 1 ], vfr_MP_EXECUTE_SIG );
	else
		scanRegionE = vde_regionArg( argPtrA, vfr_MP_EXECUTE_SIG );
	return nullptr;
}

void vfr_MultiPoseFaceDetector::mergeHits( vde_DetInfoArr& hitsA, float frontalFactorA, float overlapThrA, bool takeOverA )
{
	for( int32 iL = 0; iL < hitsA.size(); iL++ )
		if( hitsA[ iL ].tilt == 0.0f && hitsA[ iL ].pan == 0.0f ) hitsA[ iL ].act *= frontalFactorA;
	if( hitsA.size() == 0 ) return;
	const ebs_IntArr orderL = hitsA.sortedIndexArr( 1 );
	vde_DetInfoArr keptL;
	keptL.append( hitsA[ orderL[ 0 ] ] );
	for( int32 iL = 1; iL < orderL.size(); iL++ )
	{
		const vde_DetInfo& hL = hitsA[ orderL[ iL ] ];
		const float areaL = vfr_MP_WINDOW * hL.uls.z * vfr_MP_WINDOW * hL.uls.z;
		int32 matchL = -1;
		for( int32 kL = 0; kL < keptL.size() && matchL < 0; kL++ )
		{
			const float kAreaL = vfr_MP_WINDOW * keptL[ kL ].uls.z * vfr_MP_WINDOW * keptL[ kL ].uls.z;
			if( overlapArea( hL, keptL[ kL ] ) > overlapThrA * std::min( areaL, kAreaL ) ) matchL = kL;
		}
		if( matchL < 0 ) keptL.append( hL );
		else if( takeOverA && hL.pan == 0.0f && hL.act > 0.0f && keptL[ matchL ].pan != 0.0f ) keptL[ matchL ] = hL;
	}
	hitsA = keptL;
}

void vfr_MultiPoseFaceDetector::inProcess() const
{
	vpf_PyramidSatDetector& dL = detector();
	init();
	vde_shareItems( commonDCRE, savedE );
	orderE.size( 0 );
	nextE = 0;
	hitsE.clear();
	const ebs_Object& imageObjL = savedE.get( epi_MAIN_BYTE_IMAGE );
	if( !imageObjL.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nimage is missing", vfr_MP_IN_SIG );
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( imageObjL );
	if( fanE.stepsE < 1 ) dL.adjustRollRange( 0.0f, 0.0f );
	else if( dL.adjustRollRange( fanE.startE, float( fanE.stepsE - 1 ) * fanE.stepE ) == 0 )
		throw ert_Error( "%s: external roll handling is not implemented\n", vfr_MP_IN_SIG );
	const bool scaledL = refDistanceScaleE.size() == channelsE;
	for( int32 iL = 0; iL < channelsE; iL++ )
	{
		const float minL = scaledL ? minRefDistanceE * refDistanceScaleE[ iL ] : minRefDistanceE;
		dL.setChannelParameter( iL, minL, maxRefDistanceE );
		channelHitsE.clear();
		dL.pyramidProcess( iL, imageL, scanRegionE, channelHitsE );
		for( int32 kL = 0; kL < channelHitsE.size(); kL++ ) hitsE.append( channelHitsE[ kL ] );
	}
	mergeHits( hitsE, frontalFactorE, overlapThrE, frontalTakeOverE );
	orderE.size( hitsE.size() );
	for( int32 iL = 0; iL < orderE.size(); iL++ ) orderE[ iL ] = iL;
	if( orderE.size() > 0 && hitsE[ 0 ].act < 0.0f ) orderE.size( 1 );
	nextE = 0;
}

void vfr_MultiPoseFaceDetector::outProcess() const
{
	if( nextE >= orderE.size() )
	{
		commonDCRE.approved( false );
		return;
	}
	const vde_DetInfo& dL = hitsE[ orderE[ nextE++ ] ];
	if( dL.gdx < 0 || dL.gdx >= graphListE.size() )
		throw ert_Error( "%s:\ngraph index %i of a hit out of range (%i graphs)", "void vfr_MultiPoseFaceDetector::outProcess() const", dL.gdx, graphListE.size() );
	egp_SpatialGraph graphL;
	vfr_placeRefGraph( static_cast< const egp_SpatialGraph& >( graphListE.object( dL.gdx ) ), dL.uls, 14.0f, 14.0f, dL.roll, graphL );
	const float sL = dL.uls.z;
	graphL.principalMatE = vde_poseMat( ets_Float3DVec( dL.tilt, dL.pan, dL.roll ), 0 );
	const ets_FloatRect boxL( dL.uls.x, dL.uls.y, dL.uls.x + vfr_MP_WINDOW * sL, dL.uls.y + vfr_MP_WINDOW * sL );
	vfr_emitFace( commonDCRE, savedE, graphL, boxL, dL.act );
	vfr_putPose( commonDCRE, dL );
}
