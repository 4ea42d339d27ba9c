#include "vde_Detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "egp_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"
#include "vde_Pose.h"

vde_PairGuard::vde_PairGuard( std::vector< const void* >& activeA, const void* objectA, const char* signatureA, const char* classNameA )
	: activeE( activeA )
{
	if( std::find( activeA.begin(), activeA.end(), objectA ) != activeA.end() )
		throw ert_Error( "%s:\nfunction is not implemented in %s", signatureA, classNameA );
	activeA.push_back( objectA );
}

namespace
{
	thread_local std::vector< const void* > vde_processGuardG;
	thread_local std::vector< const void* > vde_rangeGuardG;
	const int32 vde_DETECTOR_MODULE_VERSION = 102;
	const char* const vde_EXECUTE_SIG = "const void* vde_DetectorModule::execute( const ebs_String& commandA, const void* argPtrA )";
}

// ---------------------------------------------------------------- vde_Detector

const ebs_ClassId& vde_Detector::classId() const { return vde_classIdArrG[ vde_Detector_ID & 0xFFF ]; }

const egp_SpatialGraph& vde_Detector::refGraph() const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s", "const egp_SpatialGraph& vde_Detector::refGraph() const", classId().nameE );
}

const egp_SpatialGraph& vde_Detector::refGraph( int32 ) const { return refGraph(); }

void vde_Detector::createHeatMap( const eim_Image&, eim_Image& ) const
{
	throw ert_Error( "%s:\nFunction is not available in %s",
	                 "void vde_Detector::createHeatMap( const eim_Image& inImageA, eim_Image& outImageA ) const", classId().nameE );
}

int32 vde_Detector::process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	if( imageA.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) )
	{
		vde_PairGuard guardL( vde_processGuardG, this, "int32 vde_Detector::process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const",
		                      classId().nameE );
		return process( static_cast< const eim_ByteImage& >( imageA ), regionA, infoArrA );
	}
	throw ert_Error( "%s:\n%s is not handled in %s", "int32 process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const",
	                 imageA.classId().nameE, classId().nameE );
}

int32 vde_Detector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	return process( static_cast< const eim_Image& >( imageA ), regionA, infoArrA );
}

int32 vde_Detector::process( const eim_ByteImage& imageA, vde_DetInfoArr& infoArrA ) const
{
	return process( imageA, ets_IntRect( 0, 0, 0, 0 ), infoArrA );
}

void vde_Detector::setRange( float minDistA, float maxDistA )
{
	vde_PairGuard guardL( vde_rangeGuardG, this, "void vde_Detector::setRange( float minDistA, float maxDistA )", classId().nameE );
	adjustRange( minDistA, maxDistA );
}

int32 vde_Detector::adjustRange( float minDistA, float maxDistA )
{
	setRange( minDistA, maxDistA );
	return 1;
}

int32 vde_Detector::adjustRollRange( float, float ) { return 0; }
int32 vde_Detector::adjustPanRange( float, float ) { return 0; }
int32 vde_Detector::adjustTiltRange( float, float ) { return 0; }
int32 vde_Detector::adjustSensitivity( float ) { return 0; }
int32 vde_Detector::adjustMaxObjects( float ) { return 0; }
int32 vde_Detector::addItem( const ebs_Object& ) { return 0; }
int32 vde_Detector::clearItems() { return 0; }

const ebs_ClassId& vde_Detector::graphClassId() const { return egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ]; }

bool vde_Detector::createGraph( const vde_DetInfo&, egp_SpatialGraph& ) const { return false; }

bool vde_Detector::createGraph( const vde_DetInfo& infoA, const eim_Image&, egp_SpatialGraph& graphA, float* confA ) const
{
	if( !createGraph( infoA, graphA ) ) return false;
	if( confA != nullptr ) *confA = infoA.act;
	return true;
}

void vde_Detector::attachSharedData( ebs_Object* ) {}
void vde_Detector::auxiliaryHook( void* ) {}

// ---------------------------------------------------------------- helpers

ebs_ObjectPtr vde_frameImage( const epi_CommonDCR& carrierA, bool colorA )
{
	ebs_ObjectPtr greyL = carrierA.items().objectPtr( int32( epi_MAIN_BYTE_IMAGE ) );
	if( colorA && carrierA.contains( epi_MAIN_UV_IMAGE ) )
	{
		eim_SegmLCByteImage* imageL = ert_handOver( new eim_SegmLCByteImage() );
		ebs_ObjectPtr resultL( imageL );
		imageL->imagePtr( greyL, carrierA.items().objectPtr( int32( epi_MAIN_UV_IMAGE ) ) );
		return resultL;
	}
	return greyL;
}

void vde_shareItems( const epi_CommonDCR& fromA, epi_CommonDCR& toA )
{
	toA.clear();
	const ebs_IntArr& idsL = fromA.items().ids();
	for( int32 iL = 0; iL < idsL.size(); iL++ ) toA.set( uint32( idsL[ iL ] ) ).hold( fromA.items().objectPtr( idsL[ iL ] ) );
}

void vde_putItem( epi_CommonDCR& carrierA, uint32 idA, const ebs_Object& objectA )
{
	carrierA.remove( idA );
	carrierA.set( idA, objectA );
}

ets_IntRect vde_regionArg( const void* argPtrA, const char* sigA )
{
	const int32* iL = static_cast< const int32* >( argPtrA );
	if( iL[ 0 ] > iL[ 2 ] || iL[ 1 ] > iL[ 3 ] )
		throw ert_Error( "%s:\nInvalid scan region: xMin = %i, yMin = %i, xMax = %i, yMax = %i", sigA, iL[ 0 ], iL[ 1 ], iL[ 2 ], iL[ 3 ] );
	return ets_IntRect( iL[ 0 ], iL[ 1 ], iL[ 2 ], iL[ 3 ] );
}

void vde_writeFlags( esm_OutStream& outA, const char* const* labelsA, const bool* const* flagsA, int32 countA, int32 columnA )
{
	for( int32 iL = 0; iL < countA; iL++ )
	{
		if( outA.isText() )
		{
			outA.write( "\n" );
			outA.write( labelsA[ iL ] );
			for( int32 kL = int32( strlen( labelsA[ iL ] ) ); kL < columnA; kL++ ) outA.write( " " );
		}
		outA.write( *flagsA[ iL ] );
	}
	if( outA.isText() ) outA.write( "\n" );
}

void vde_readFlags( esm_InStream& inA, const char* const* labelsA, bool* const* flagsA, int32 countA )
{
	for( int32 iL = 0; iL < countA; iL++ )
	{
		if( inA.isText() ) inA.expect( labelsA[ iL ] );
		inA.read( *flagsA[ iL ] );
	}
}

// ---------------------------------------------------------------- vde_DetectorModule

namespace
{
	const char* const vde_DETECTOR_FLAG_LABELS[] = { "pass color image =", "allow roll change =", "allow pan change =", "allow tilt change =",
	                                                 "allow sensitivity change =", "allow max objects change =" };
}

vde_DetectorModule::vde_DetectorModule()
	: scanRegionE( 0, 0, 0, 0 ), passColorImageE( false ), allowRollChangeE( false ), allowPanChangeE( false ), allowTiltChangeE( false ),
	  allowSensitivityChangeE( false ), allowMaxObjectsChangeE( false ), nextE( 0 )
{
}

vde_DetectorModule::vde_DetectorModule( const vde_DetectorModule& moduleA ) : ert_RefCounter(), epi_Module(), nextE( 0 )
{
	copy( moduleA );
}

const ebs_ClassId& vde_DetectorModule::classId() const { return vde_classIdArrG[ vde_DetectorModule_ID & 0xFFF ]; }

ebs_Object& vde_DetectorModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DetectorModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vde_DetectorModule::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DetectorModule::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vde_DetectorModule& mL = static_cast< const vde_DetectorModule& >( moduleA );
	epi_Module::copy( mL );
	detectorE = mL.detectorE;
	sharedDataE = mL.sharedDataE;
	scanRegionE = mL.scanRegionE;
	passColorImageE = mL.passColorImageE;
	allowRollChangeE = mL.allowRollChangeE;
	allowPanChangeE = mL.allowPanChangeE;
	allowTiltChangeE = mL.allowTiltChangeE;
	allowSensitivityChangeE = mL.allowSensitivityChangeE;
	allowMaxObjectsChangeE = mL.allowMaxObjectsChangeE;
	attachShared();
}

void vde_DetectorModule::attachShared()
{
	if( sharedDataE.isEmpty() || detectorE.isEmpty() ) return;
	if( !detectorE->isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ) ) return;
	static_cast< vde_Detector* >( detectorE.ptr() )->attachSharedData( sharedDataE.ptr() );
}

void vde_DetectorModule::loadFileRefs()
{
	if( !detectorE.isEmpty() ) detectorE->loadFileRefs();
}

void vde_DetectorModule::freeWorkMemory()
{
	if( !detectorE.isEmpty() ) detectorE->freeWorkMemory();
}

esm_OutStream& vde_DetectorModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vde_DETECTOR_MODULE_VERSION, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "detector =                  " );
	detectorE.write( outA );
	if( tL ) outA.write( "\nshared data =               " );
	sharedDataE.write( outA );
	if( tL ) outA.write( "\nscan region =               " );
	scanRegionE.write( outA );
	const bool* flagsL[] = { &passColorImageE, &allowRollChangeE, &allowPanChangeE, &allowTiltChangeE, &allowSensitivityChangeE, &allowMaxObjectsChangeE };
	vde_writeFlags( outA, vde_DETECTOR_FLAG_LABELS, flagsL, 6, 28 );
	return outA;
}

esm_InStream& vde_DetectorModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), vde_DETECTOR_MODULE_VERSION, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "detector =" );
	detectorE.read( inA );
	if( tL )
	{
		if( inA.tryRead( "shared data =" ) ) sharedDataE.read( inA );
		if( inA.tryRead( "scan region =" ) ) scanRegionE.read( inA );
	}
	else
	{
		if( versionL >= 102 ) sharedDataE.read( inA );
		scanRegionE.read( inA );
	}
	bool* flagsL[] = { &passColorImageE, &allowRollChangeE, &allowPanChangeE, &allowTiltChangeE, &allowSensitivityChangeE, &allowMaxObjectsChangeE };
	vde_readFlags( inA, vde_DETECTOR_FLAG_LABELS, flagsL, versionL >= 101 ? 6 : 5 );
	attachShared();
	return inA;
}

vde_Detector& vde_DetectorModule::detector() const
{
	if( detectorE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", "void vde_DetectorModule::inProcess() const" );
	if( !detectorE->isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nincorrect detector attached (%s); must be vde_Detector", "void vde_DetectorModule::inProcess() const",
		                 detectorE->classId().nameE );
	return *static_cast< vde_Detector* >( detectorE.ptr() );
}

bool vde_DetectorModule::canExecute( const ebs_String& commandA ) const
{
	if( commandA == "set range" || commandA == "set scale range" || commandA == "set region" ) return true;
	if( commandA == "set roll" || commandA == "set roll range" ) return allowRollChangeE;
	if( commandA == "set pan range" ) return allowPanChangeE;
	if( commandA == "set tilt range" ) return allowTiltChangeE;
	if( commandA == "set sensitivity" ) return allowSensitivityChangeE;
	if( commandA == "set max objects" ) return allowMaxObjectsChangeE;
	return false;
}

void* vde_DetectorModule::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno argument given for command '%s'", vde_EXECUTE_SIG, commandA.cStr() );
	const float* fL = static_cast< const float* >( argPtrA );
	if( commandA == "set range" || commandA == "set scale range" )
		detector().adjustRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) );
	else if( commandA == "set roll" )
	{
		float minL, widthL;
		vde_rollArgs( fL[ 0 ], minL, widthL );
		detector().adjustRollRange( minL, widthL );
	}
	else if( commandA == "set roll range" )
		detector().adjustRollRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) - fL[ 0 ] );
	else if( commandA == "set pan range" )
		detector().adjustPanRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) - fL[ 0 ] );
	else if( commandA == "set tilt range" )
		detector().adjustTiltRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) - fL[ 0 ] );
	else if( commandA == "set sensitivity" )
		detector().adjustSensitivity( fL[ 0 ] );
	else if( commandA == "set max objects" )
		detector().adjustMaxObjects( fL[ 0 ] );
	else if( commandA == "set region" )
		scanRegionE = vde_regionArg( argPtrA, vde_EXECUTE_SIG );
	return nullptr;
}

const epi_Module& vde_DetectorModule::in( const epi_CommonDCR& commonDCRA ) const
{
	orderE.size( 0 );
	nextE = 0;
	return epi_Module::in( commonDCRA );
}

void vde_DetectorModule::inProcess() const
{
	vde_Detector& detL = detector();
	vde_shareItems( commonDCRE, savedE );
	savedE.resetDetection();
	ebs_ObjectPtr imageL = vde_frameImage( savedE, passColorImageE );
	if( imageL.isNull() || !imageL->isKindOf( eim_classIdArrG[ eim_Image_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nimage is missing", "void vde_DetectorModule::inProcess() const" );
	detL.process( static_cast< const eim_Image& >( *imageL ), scanRegionE, detectionsE );
	orderE = detectionsE.sortedIndexArr( 1 );
	if( detectionsE.size() > 0 && detectionsE[ orderE[ 0 ] ].act < 0.0f ) orderE.size( 1 );
	nextE = 0;
}

void vde_DetectorModule::outProcess() const
{
	if( nextE >= orderE.size() )
	{
		commonDCRE.approved( false );
		return;
	}
	const vde_Detector& detL = detector();
	const vde_DetInfo& dL = detectionsE[ orderE[ nextE ] ];
	ets_FloatRect boxL( dL.uls.x, dL.uls.y, dL.uls.x + float( detL.patchWidth() ) * dL.uls.z, dL.uls.y + float( detL.patchHeight() ) * dL.uls.z );
	ebs_ObjectPtr imageL = vde_frameImage( savedE, passColorImageE );
	ebs_ObjectPtr graphPtrL;
	graphPtrL.create( detL.graphClassId() );
	if( !graphPtrL->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\ndetector could not create graph", "void vde_DetectorModule::outProcess() const" );
	egp_SpatialGraph& graphL = static_cast< egp_SpatialGraph& >( *graphPtrL );
	float confL = 0.0f;
	if( !detL.createGraph( dL, static_cast< const eim_Image& >( *imageL ), graphL, &confL ) )
		throw ert_Error( "%s:\ndetector could not create graph", "void vde_DetectorModule::outProcess() const" );
	vde_shareItems( savedE, commonDCRE );
	commonDCRE.confidence( float( ( double( confL ) + 1.0 ) * 0.5 ) );
	vde_putItem( commonDCRE, epi_TOOLKIT_BOUNDING_BOX, boxL );
	commonDCRE.approved( dL.act > 0.0f );
	ebs_FloatArr poseL;
	poseL.size( 3 );
	poseL[ 0 ] = dL.tilt;
	poseL[ 1 ] = dL.pan;
	poseL[ 2 ] = dL.roll;
	vde_putItem( commonDCRE, epi_POSE_INFO, poseL );
	vde_putItem( commonDCRE, epi_MAIN_SPATIAL_GRAPH, graphL );
	vde_putItem( commonDCRE, epi_TOOLKIT_GRAPH, graphL );
	nextE++;
}

// ---------------------------------------------------------------- merging hits

namespace
{
	float vde_wrap180( float aA )
	{
		while( aA > 180.0f ) aA -= 360.0f;
		while( aA < -180.0f ) aA += 360.0f;
		return aA;
	}
}

vde_DetInfo vde_weightedAverage( const vde_DetInfoArr& rawA, const ebs_IntArr& indexArrA, int32 offsetA, int32 sizeA, int32 patchWidthA,
                                 int32 patchHeightA, float rollDevA, float logScaleDevA, float centerDevA, const char* sigA )
{
	if( offsetA < 0 || sizeA < 1 || int64( offsetA ) + sizeA > indexArrA.size() ) throw ert_Error( "%s:\noffset + size out of range", sigA );
	const float pwL = float( patchWidthA ), phL = float( patchHeightA );
	int32 refL = indexArrA[ offsetA ];
	int32 maxChannelL = 0;
	for( int32 iL = offsetA; iL < offsetA + sizeA; iL++ )
	{
		const vde_DetInfo& dL = rawA[ indexArrA[ iL ] ];
		if( dL.act > rawA[ refL ].act ) refL = indexArrA[ iL ];
		maxChannelL = std::max( maxChannelL, dL.gdx );
	}
	const vde_DetInfo& r0L = rawA[ refL ];
	const float c0xL = r0L.uls.x + pwL * r0L.uls.z * 0.5f, c0yL = r0L.uls.y + phL * r0L.uls.z * 0.5f;
	const float l0L = std::log( r0L.uls.z );
	std::vector< int32 > histL( size_t( maxChannelL ) + 1, 0 );
	double swL = 0, swdL = 0, swtL = 0, swpL = 0, swcxL = 0, swcyL = 0, swlL = 0, confL = 0;
	int32 hitsL = 0;
	for( int32 iL = offsetA; iL < offsetA + sizeA; iL++ )
	{
		const vde_DetInfo& dL = rawA[ indexArrA[ iL ] ];
		const float dRollL = vde_wrap180( dL.roll - r0L.roll );
		const float lL = std::log( dL.uls.z );
		const float cxL = dL.uls.x + pwL * dL.uls.z * 0.5f, cyL = dL.uls.y + phL * dL.uls.z * 0.5f;
		const float distL = std::sqrt( ( cxL - c0xL ) * ( cxL - c0xL ) + ( cyL - c0yL ) * ( cyL - c0yL ) );
		if( std::fabs( dRollL ) > rollDevA || std::fabs( lL - l0L ) > logScaleDevA || distL > pwL * centerDevA * dL.uls.z ) continue;
		const double wL = dL.act;
		swL += wL;
		swdL += wL * dRollL;
		swtL += wL * dL.tilt;
		swpL += wL * dL.pan;
		swcxL += wL * cxL;
		swcyL += wL * cyL;
		swlL += wL * lL;
		confL += dL.act;
		hitsL += dL.hit;
		if( dL.gdx >= 0 ) histL[ size_t( dL.gdx ) ]++;
	}
	const double kL = swL > 0.0 ? 1.0 / swL : 0.0;
	vde_DetInfo outL;
	outL.roll = vde_wrap180( float( r0L.roll + kL * swdL ) );
	outL.tilt = float( kL * swtL );
	outL.pan = float( kL * swpL );
	const float sL = float( std::exp( kL * swlL ) );
	outL.uls = ets_Float3DVec( float( kL * swcxL ) - sL * pwL * 0.5f, float( kL * swcyL ) - sL * phL * 0.5f, sL );
	outL.act = float( confL );
	outL.hit = hitsL;
	outL.gdx = int32( std::max_element( histL.begin(), histL.end() ) - histL.begin() );
	return outL;
}

void vde_mergeGroups( const vde_DetInfoArr& rawA, float overlapThrA, int32 patchWidthA, int32 patchHeightA, int32 minGroupSizeA,
                      const std::function< void( const ebs_IntArr&, int32, int32 ) >& mergeA )
{
	if( rawA.size() == 0 ) return;
	ebs_IntArr indexL, countL;
	const int32 groupsL = rawA.overlapGroups( overlapThrA, patchWidthA, patchHeightA, indexL, countL );
	int32 offsetL = 0;
	for( int32 gL = 0; gL < groupsL; gL++ )
	{
		if( countL[ gL ] >= minGroupSizeA ) mergeA( indexL, offsetL, countL[ gL ] );
		offsetL += countL[ gL ];
	}
}

int32 vde_roundedSensitivity( float sensitivityA )
{
	// NaN and huge values must not reach the integer
	const float clampedL = std::isnan( sensitivityA ) ? 0.0f : std::max( -1e6f, std::min( 1e6f, sensitivityA ) );
	return int32( std::lround( clampedL ) );
}

float vde_squashConfidence( float confA )
{
	const double xL = 0.0001 * double( confA );
	return float( xL > 0.0 ? ( 1.0 - std::exp( -xL ) ) / ( 1.0 + std::exp( -xL ) ) : ( std::exp( xL ) - 1.0 ) / ( std::exp( xL ) + 1.0 ) );
}

void vde_placeGraph( const egp_SpatialGraph& refA, const vde_DetInfo& infoA, int32 patchWidthA, int32 patchHeightA, egp_SpatialGraph& graphA )
{
	graphA = refA;
	const ets_Float3DMat matL = vde_poseMat( ets_Float3DVec( infoA.tilt, infoA.pan, infoA.roll ), 0 );
	const ets_Float3DVec centreL( float( patchWidthA ) * 0.5f, float( patchHeightA ) * 0.5f, 0.0f );
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = graphA.node( iL ).posE;
		pL = matL * ( pL - centreL ) + centreL;
		pL *= infoA.uls.z;
		pL += ets_Float3DVec( infoA.uls.x, infoA.uls.y, 0.0f );
	}
	graphA.principalMatE = matL;
}
