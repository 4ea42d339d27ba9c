#include "vde_LocalDetector.h"

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ets_Init.h"
#include "eim_Image.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_VectorMap.h"
#include "vde_DetInfo.h"
#include "vde_Detector.h"
#include "vde_Init.h"
#include "vde_Pose.h"

namespace
{
	const int32 vde_LANDMARKER_VERSION = 101;
	const char* const vde_LANDMARKER_SIG = "void vfr_VdeLandmarker::inProcess() const";
}

vde_LandmarkerModule::vde_LandmarkerModule( const vde_LandmarkerModule& moduleA ) : ert_RefCounter(), epi_Module(), allowColorE( false )
{
	copy( moduleA );
}

const ebs_ClassId& vde_LandmarkerModule::classId() const { return vde_classIdArrG[ vde_LandmarkerModule_ID & 0xFFF ]; }

ebs_Object& vde_LandmarkerModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_LandmarkerModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vde_LandmarkerModule::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_LandmarkerModule::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vde_LandmarkerModule& mL = static_cast< const vde_LandmarkerModule& >( moduleA );
	epi_Module::copy( mL );
	allowColorE = mL.allowColorE;
	localDetectorE = mL.localDetectorE;
	poseEstimatorE = mL.poseEstimatorE;
	lightEstimatorE = mL.lightEstimatorE;
	confMapE = mL.confMapE;
	sdkGraphE = mL.sdkGraphE;
	boxParamE = mL.boxParamE;
}

esm_OutStream& vde_LandmarkerModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vde_LANDMARKER_VERSION, true );
	if( !outA.isText() )
	{
		outA.write( allowColorE );
		localDetectorE.write( outA );
		poseEstimatorE.write( outA );
		lightEstimatorE.write( outA );
		confMapE.write( outA );
		sdkGraphE.write( outA );
		boxParamE.write( outA );
		return outA;
	}
	outA.write( "{\n\tallow color = " );
	outA.write( allowColorE );
	const char* labelsL[] = { "\n\tlocal detector = ", "\n\tpose estimator = ", "\n\tlight estimator = ", "\n\tconf map = ", "\n\tsdk graph = ",
	                          "\n\tbox param = " };
	const ebs_ObjectRef* refsL[] = { &localDetectorE, &poseEstimatorE, &lightEstimatorE, &confMapE, &sdkGraphE, &boxParamE };
	for( int32 iL = 0; iL < 6; iL++ )
	{
		outA.write( labelsL[ iL ] );
		refsL[ iL ]->write( outA );
	}
	outA.write( "\n}\n" );
	return outA;
}

esm_InStream& vde_LandmarkerModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), vde_LANDMARKER_VERSION, true );
	if( !inA.isText() )
	{
		inA.read( allowColorE );
		localDetectorE.read( inA );
		poseEstimatorE.read( inA );
		if( versionL >= 101 ) lightEstimatorE.read( inA );
		confMapE.read( inA );
		sdkGraphE.read( inA );
		boxParamE.read( inA );
		return inA;
	}
	const char* keysL[] = { "local detector", "pose estimator", "light estimator", "conf map", "sdk graph", "box param" };
	ebs_ObjectRef* refsL[] = { &localDetectorE, &poseEstimatorE, &lightEstimatorE, &confMapE, &sdkGraphE, &boxParamE };
	inA.expect( "{" );
	while( !inA.tryRead( "}" ) )
	{
		bool anyL = false;
		if( inA.tryRead( "allow color" ) )
		{
			inA.expect( "=" );
			inA.read( allowColorE );
			anyL = true;
		}
		for( int32 iL = 0; iL < 6; iL++ )
		{
			if( !inA.tryRead( keysL[ iL ] ) ) continue;
			inA.expect( "=" );
			refsL[ iL ]->read( inA );
			anyL = true;
		}
		if( !anyL ) inA.error( "'}' expected" );
	}
	return inA;
}

void vde_LandmarkerModule::inProcess() const
{
	epi_CommonDCR& cL = commonDCRE;
	ebs_ObjectPtr imageL = vde_frameImage( cL, allowColorE );
	if( localDetectorE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vde_LANDMARKER_SIG );
	if( !localDetectorE->isKindOf( vde_classIdArrG[ vde_LocalDetector_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nIncorrect detector attached '%s'", vde_LANDMARKER_SIG, localDetectorE->classId().nameE );
	if( imageL.isNull() || !imageL->isKindOf( eim_classIdArrG[ eim_Image_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nimage is missing", vde_LANDMARKER_SIG );
	const eim_Image& imgL = static_cast< const eim_Image& >( *imageL );
	egp_SpatialGraph& gL = cL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	float confL = static_cast< const vde_LocalDetector& >( *localDetectorE.ptr() ).process( imgL, gL, gL );

	if( !poseEstimatorE.isEmpty() )
	{
		if( !poseEstimatorE->isKindOf( vde_classIdArrG[ vde_PoseEstimator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nIncorrect pose estimator attached '%s'", vde_LANDMARKER_SIG, poseEstimatorE->classId().nameE );
		ets_Float3DMat matL;
		static_cast< const vde_PoseEstimator& >( *poseEstimatorE.ptr() ).process( imgL, gL, matL );
		gL.principalMatE = matL;
	}
	if( !lightEstimatorE.isEmpty() )
	{
		if( !lightEstimatorE->isKindOf( vde_classIdArrG[ vde_LightEstimator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nIncorrect light estimator attached '%s'", vde_LANDMARKER_SIG, lightEstimatorE->classId().nameE );
		cL.set( epi_LIGHT_INFO, static_cast< const vde_LightEstimator& >( *lightEstimatorE.ptr() ).estimate( imgL, gL ) );
	}
	cL.set( epi_POSE_INFO, vde_floatVec( vde_poseVec( gL.principalMatE, 1 ) ) );

	if( !sdkGraphE.isEmpty() )
	{
		if( !sdkGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nIncorrect sdk graph attached '%s'", vde_LANDMARKER_SIG, sdkGraphE->classId().nameE );
		cL.set( epi_TOOLKIT_GRAPH, *sdkGraphE.ptr() );
		egp_SpatialGraph& sL = cL.spatialGraph( epi_TOOLKIT_GRAPH );
		egp_rbfMap3D( sL, gL, warpMapE, ets_RIGID, ege_RBF_LINEAR );
		for( int32 iL = 0; iL < sL.nodeCount(); iL++ )
		{
			ets_Float3DVec pL;
			warpMapE.map( sL.node( iL ).posE, pL );
			sL.node( iL ).posE = pL;
		}
		sL.principalMatE = gL.principalMatE;
	}
	else
	{
		cL.set( epi_TOOLKIT_GRAPH, gL );
	}

	if( !boxParamE.isEmpty() )
	{
		if( !boxParamE->isKindOf( vde_classIdArrG[ vde_BoxParam_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nIncorrect box param attached '%s'", vde_LANDMARKER_SIG, boxParamE->classId().nameE );
		cL.set( epi_TOOLKIT_BOUNDING_BOX, static_cast< const vde_BoxParam& >( *boxParamE.ptr() ).box( cL.spatialGraph( epi_TOOLKIT_GRAPH ) ) );
	}
	if( !confMapE.isEmpty() )
	{
		if( !confMapE->isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nIncorrect conf map attached '%s'", vde_LANDMARKER_SIG, confMapE->classId().nameE );
		confL = static_cast< const ets_ScalarOperator& >( *confMapE.ptr() ).map( confL );
	}
	cL.confidence( confL );

	if( !cL.contains( epi_ATTRIBUTES ) || !cL.get( epi_ATTRIBUTES ).isKindOf( ebs_classIdArrG[ ebs_ObjectSSet_ID & 0xFFF ] ) )
		cL.set( epi_ATTRIBUTES, ebs_ObjectSSet() );
	ebs_ObjectSSet& attrL = static_cast< ebs_ObjectSSet& >( cL.get( epi_ATTRIBUTES ) );
	attrL.set( ebs_String( "lm-conf" ), ebs_FloatObj( cL.confidence() ) );
	cL.set( epi_LM_ID, ebs_IntObj( moduleIdE ) );
	cL.approved( true );
}
