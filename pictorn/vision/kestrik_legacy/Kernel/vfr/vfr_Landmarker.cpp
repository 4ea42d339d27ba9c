#include "vfr_Landmarker.h"

#include <cmath>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "eim_Image.h"
#include "eim_Init.h"
#include "epi_CommonDCR.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Detector.h"
#include "vde_Init.h"
#include "vde_LocalDetector.h"
#include "vde_Pose.h"
#include "vbf_Feature.h"
#include "vbf_Init.h"
#include "vbf_LocalDetector.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"
#include "vpf_LocalDetector.h"

namespace
{
	const int32 vfr_VDE_LM_VERSION = 105;
	const char* const vfr_VDE_LM_SIG = "void vfr_VdeLandmarker::inProcess() const";
	const char* const vfr_VDE_LM_READ_SIG = "esm_InStream& vfr_VdeLandmarker::read( esm_InStream& inA )";
	const int32 vfr_VDE_LM_COLUMN = 18;

	bool isCollection( const ebs_Object& objectA ) { return dynamic_cast< const ebs_ObjectCollection* >( &objectA ) != nullptr; }

	/** the former list of local detectors as one sequence, in list order */
	ebs_ObjectRef sequenceOf( const ebs_ObjectCollection& listA )
	{
		vde_LocalDetectorSequence seqL;
		for( int32 iL = 0; iL < listA.size(); iL++ )
		{
			const ebs_Object& eL = listA.object( iL );
			if( eL.isKindOf( vde_classIdArrG[ vde_LocalDetector_ID & 0xFFF ] ) )
				seqL.sequenceE.append( eL );
			else if( isCollection( eL ) )
			{
				vpf_LocalDetector dL;
				dL.create( static_cast< const ebs_ObjectCollection& >( eL ) );
				seqL.sequenceE.append( dL );
			}
			else
				throw ert_Error( "%s:\nInvalid detector object (%s)", vfr_VDE_LM_READ_SIG, eL.classId().nameE );
		}
		return ebs_ObjectRef( seqL );
	}
}

vfr_VdeLandmarker::vfr_VdeLandmarker() : depthSdkGraphE( false ), confExpE( 1.0f ), allowColorE( false ) {}

vfr_VdeLandmarker::vfr_VdeLandmarker( const vfr_VdeLandmarker& moduleA ) : ert_RefCounter(), epi_Module(), depthSdkGraphE( false ), confExpE( 1.0f ), allowColorE( false )
{
	copy( moduleA );
}

const ebs_ClassId& vfr_VdeLandmarker::classId() const { return vfr_classIdArrG[ vfr_VdeLandmarker_ID & 0xFFF ]; }

ebs_Object& vfr_VdeLandmarker::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_VdeLandmarker::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_VdeLandmarker::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_VdeLandmarker::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_VdeLandmarker& mL = static_cast< const vfr_VdeLandmarker& >( moduleA );
	epi_Module::copy( mL );
	detectorE = mL.detectorE;
	poseEstimatorE = mL.poseEstimatorE;
	sdkGraphE = mL.sdkGraphE;
	depthSdkGraphE = mL.depthSdkGraphE;
	confExpE = mL.confExpE;
	allowColorE = mL.allowColorE;
}

esm_OutStream& vfr_VdeLandmarker::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_VDE_LM_VERSION, true );
	vfr_label( outA, "detector =", vfr_VDE_LM_COLUMN, true );
	detectorE.write( outA );
	vfr_label( outA, "pose estimator =", vfr_VDE_LM_COLUMN );
	poseEstimatorE.write( outA );
	vfr_label( outA, "sdk graph =", vfr_VDE_LM_COLUMN );
	sdkGraphE.write( outA );
	vfr_label( outA, "depth sdk graph =", vfr_VDE_LM_COLUMN );
	outA.write( depthSdkGraphE );
	vfr_label( outA, "conf exp =", vfr_VDE_LM_COLUMN );
	outA.write( confExpE );
	vfr_label( outA, "allow color =", vfr_VDE_LM_COLUMN );
	outA.write( allowColorE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_VdeLandmarker::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_VDE_LM_VERSION, true );
	vfr_expect( inA, "detector =" );
	detectorE.read( inA );
	if( versionL < 102 && !detectorE.isEmpty() && isCollection( *detectorE.ptr() ) )
		detectorE = sequenceOf( static_cast< const ebs_ObjectCollection& >( *detectorE.ptr() ) );
	if( versionL >= 104 )
	{
		vfr_expect( inA, "pose estimator =" );
		poseEstimatorE.read( inA );
	}
	vfr_expect( inA, "sdk graph =" );
	sdkGraphE.read( inA );
	vfr_checkGraphRef( sdkGraphE, "sdk graph", vfr_VDE_LM_READ_SIG );
	if( versionL >= 105 )
	{
		vfr_expect( inA, "depth sdk graph =" );
		inA.read( depthSdkGraphE );
	}
	if( versionL >= 101 )
	{
		vfr_expect( inA, "conf exp =" );
		inA.read( confExpE );
	}
	if( versionL >= 103 )
	{
		vfr_expect( inA, "allow color =" );
		inA.read( allowColorE );
	}
	return inA;
}

void vfr_VdeLandmarker::inProcess() const
{
	epi_CommonDCR& cL = commonDCRE;
	const ebs_ObjectPtr imageL = vde_frameImage( cL, allowColorE );
	if( imageL.isNull() || !imageL->isKindOf( eim_cid( eim_Image_ID ) ) ) throw ert_Error( "%s:\nimage is missing", vfr_VDE_LM_SIG );
	if( detectorE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vfr_VDE_LM_SIG );
	if( !detectorE->isKindOf( vde_classIdArrG[ vde_LocalDetector_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nIncorrect detector attached '%s'", vfr_VDE_LM_SIG, detectorE->classId().nameE );
	const eim_Image& imgL = static_cast< const eim_Image& >( *imageL );
	egp_SpatialGraph& gL = cL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	const float rawL = static_cast< const vde_LocalDetector& >( *detectorE.ptr() ).process( imgL, gL, gL );

	if( !poseEstimatorE.isEmpty() )
	{
		if( !poseEstimatorE->isKindOf( vde_classIdArrG[ vde_PoseEstimator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nIncorrect pose estimator attached '%s'", vfr_VDE_LM_SIG, poseEstimatorE->classId().nameE );
		ets_Float3DMat matL;
		static_cast< const vde_PoseEstimator& >( *poseEstimatorE.ptr() ).process( imgL, gL, matL );
		gL.principalMatE = matL;
		vde_putItem( cL, epi_POSE_INFO, vde_floatVec( vde_poseVec( matL, 1 ) ) );
	}

	if( !sdkGraphE.isEmpty() )
	{
		egp_SpatialGraph tL( static_cast< const egp_SpatialGraph& >( *sdkGraphE.ptr() ) );
		if( depthSdkGraphE && tL.nodeCount() > 0 )
		{
			ets_Float3DVec cL3;
			for( int32 iL = 0; iL < tL.nodeCount(); iL++ ) cL3 = cL3 + tL.node( iL ).posE;
			const float nL = float( tL.nodeCount() );
			cL3 = ets_Float3DVec( cL3.x / nL, cL3.y / nL, cL3.z / nL );
			for( int32 iL = 0; iL < tL.nodeCount(); iL++ )
			{
				ets_Float3DVec& pL = tL.node( iL ).posE;
				pL = cL3 + gL.principalMatE * ( pL - cL3 );
			}
		}
		egp_rbfMap( tL, gL, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		vfr_mapNodes( tL, mapE );
		tL.principalMatE = gL.principalMatE;
		vde_putItem( cL, epi_TOOLKIT_GRAPH, tL );
	}

	// a negative confidence to a broken power would give NaN: that confidence counts as 0
	const double expL = double( confExpE );
	const double baseL = rawL < 0.0f && expL != std::floor( expL ) ? 0.0 : double( rawL );
	const float confL = float( std::pow( baseL, expL ) );
	cL.confidence( confL );
	if( !cL.contains( epi_ATTRIBUTES ) || !cL.get( epi_ATTRIBUTES ).isKindOf( ebs_classIdArrG[ ebs_ObjectSSet_ID & 0xFFF ] ) )
		vde_putItem( cL, epi_ATTRIBUTES, ebs_ObjectSSet() );
	ebs_ObjectSSet& attrL = static_cast< ebs_ObjectSSet& >( cL.get( epi_ATTRIBUTES ) );
	attrL.set( ebs_String( "lm-conf" ), ebs_FloatObj( confL ) );
	cL.approved( true );
}

namespace
{
	const int32 vfr_VBF_LM_VERSION = 100;
	const char* const vfr_VBF_LM_SIG = "void vfr_VbfLandmarker::inProcess() const";
	const char* const vfr_VBF_LM_COPY_SIG = "ebs_Object& vfr_VbfLandmarker::operator=( const ebs_Object& objectA ) ";
	const char* const vfr_VBF_LM_READ_SIG = "esm_InStream& vfr_VbfLandmarker::read( esm_InStream& inA )";
	const int32 vfr_VBF_LM_COLUMN = 14;

	const vbf_LocalDetector& vbfDetector( const ebs_Object& objectA )
	{
		if( !objectA.isKindOf( vbf_classId( vbf_LocalDetector_ID ) ) )
			throw ert_Error( "%s:\nIncorrect detector attached '%s'", vfr_VBF_LM_SIG, objectA.classId().nameE );
		return static_cast< const vbf_LocalDetector& >( objectA );
	}
}

vfr_VbfLandmarker::vfr_VbfLandmarker( const vfr_VbfLandmarker& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }

const ebs_ClassId& vfr_VbfLandmarker::classId() const { return vfr_classIdArrG[ vfr_VbfLandmarker_ID & 0xFFF ]; }

ebs_Object& vfr_VbfLandmarker::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfr_VBF_LM_COPY_SIG, objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_VbfLandmarker::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfr_VBF_LM_COPY_SIG, moduleA, classId() );
	const vfr_VbfLandmarker& mL = static_cast< const vfr_VbfLandmarker& >( moduleA );
	epi_Module::copy( mL );
	detectorE = mL.detectorE;
	sdkGraphE = mL.sdkGraphE;
}

esm_OutStream& vfr_VbfLandmarker::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_VBF_LM_VERSION, true );
	vfr_label( outA, "detector =", vfr_VBF_LM_COLUMN, true );
	detectorE.write( outA );
	vfr_label( outA, "sdk graph =", vfr_VBF_LM_COLUMN );
	sdkGraphE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_VbfLandmarker::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), vfr_VBF_LM_VERSION, true );
	vfr_expect( inA, "detector =" );
	detectorE.read( inA );
	vfr_expect( inA, "sdk graph =" );
	sdkGraphE.read( inA );
	vfr_checkGraphRef( sdkGraphE, "sdk graph", vfr_VBF_LM_READ_SIG );
	return inA;
}

void vfr_VbfLandmarker::inProcess() const
{
	epi_CommonDCR& cL = commonDCRE;
	if( detectorE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vfr_VBF_LM_SIG );
	const eim_ByteImage* imgP = dynamic_cast< const eim_ByteImage* >( &cL.image( epi_MAIN_BYTE_IMAGE ) );
	if( imgP == nullptr ) throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE is no grey byte image", vfr_VBF_LM_SIG );
	const eim_ByteImage& imgL = *imgP;
	egp_SpatialGraph& gL = cL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );

	float confL = 0.0f;
	if( isCollection( *detectorE.ptr() ) )
	{
		// each detector starts from the graph the previous one left; an empty list finds nothing
		const ebs_ObjectCollection& listL = static_cast< const ebs_ObjectCollection& >( *detectorE.ptr() );
		for( int32 iL = 0; iL < listL.size(); iL++ ) vbfDetector( listL.object( iL ) );
		double sumL = 0.0;
		for( int32 iL = 0; iL < listL.size(); iL++ ) sumL += vbfDetector( listL.object( iL ) ).process( imgL, gL, gL );
		if( listL.size() > 0 ) confL = float( sumL / listL.size() );
	}
	else
		confL = vbfDetector( *detectorE.ptr() ).process( imgL, gL, gL );

	if( !sdkGraphE.isEmpty() )
	{
		egp_SpatialGraph tL( static_cast< const egp_SpatialGraph& >( *sdkGraphE.ptr() ) );
		egp_rbfMap( tL, gL, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		vfr_mapNodes( tL, mapE );
		vde_putItem( cL, epi_TOOLKIT_GRAPH, tL );
	}
	cL.confidence( confL );
	cL.approved( true );
}
