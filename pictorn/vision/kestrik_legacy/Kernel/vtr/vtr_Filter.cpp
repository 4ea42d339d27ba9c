#include "vtr_Filter.h"

#include <cmath>
#include <string>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_SmallMats.h"
#include "vtr_Init.h"
#include "vde_Pose.h"
#include "vtr_ScalarFilter.h"

namespace
{
	const char* const vtr_PLANAR_PROCESS_SIG =
		"float vtr_RigidPlanarFilter::process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	const char* const vtr_PLANAR_PREDICT_SIG = "float vtr_RigidPlanarFilter::predict( double timeA, egp_SpatialGraph& outGraphA ) const";
	const char* const vtr_RIGID_PROCESS_SIG =
		"float vtr_RigidFilter::process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	const char* const vtr_RIGID_PREDICT_SIG = "float vtr_RigidFilter::predict( double timeA, egp_SpatialGraph& outGraphA ) const";

	/** the scalar filter a reference holds, null when it holds none */
	vtr_ScalarFilter* vtr_scalarFilter( const ebs_ObjectRef& refA, const char* signatureA )
	{
		ebs_Object* oL = refA.ptr();
		if( oL == nullptr ) return nullptr;
		if( !oL->isKindOf( ebs_classId( vtr_ScalarFilter_ID ) ) ) throw ert_Error( "%s:\n'%s' is no vtr_ScalarFilter", signatureA, oL->classId().nameE );
		return static_cast< vtr_ScalarFilter* >( oL );
	}

	void vtr_writeRef( esm_OutStream& outA, const char* labelA, const ebs_ObjectRef& refA )
	{
		if( outA.isText() ) outA.write( labelA );
		refA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	void vtr_readRef( esm_InStream& inA, const char* labelA, ebs_ObjectRef& refA )
	{
		if( inA.isText() ) inA.expect( labelA );
		refA.read( inA );
	}

	/** the reference fields in stream order, each after its padded label, then the smoothness */
	template< size_t N > void vtr_writeFields( esm_OutStream& outA, const std::array< const ebs_ObjectRef*, N >& refsA, const std::array< const char*, N >& labelsA, float smoothnessA )
	{
		for( size_t iL = 0; iL < N; iL++ ) vtr_writeRef( outA, labelsA[ iL ], *refsA[ iL ] );
		if( outA.isText() ) outA.write( "smoothness = " );
		outA.write( smoothnessA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< size_t N > void vtr_readFields( esm_InStream& inA, const std::array< ebs_ObjectRef*, N >& refsA, const std::array< const char*, N >& labelsA, float& smoothnessA )
	{
		for( size_t iL = 0; iL < N; iL++ )
		{
			std::string labelL( labelsA[ iL ] );
			labelL.erase( labelL.find_last_not_of( ' ' ) + 1 );
			vtr_readRef( inA, labelL.c_str(), *refsA[ iL ] );
		}
		if( inA.isText() ) inA.expect( "smoothness =" );
		inA.read( smoothnessA );
	}

	template< size_t N > void vtr_copyFields( const std::array< ebs_ObjectRef*, N >& dstA, const std::array< const ebs_ObjectRef*, N >& srcA )
	{
		for( size_t iL = 0; iL < N; iL++ ) *dstA[ iL ] = *srcA[ iL ];
	}

	const std::array< const char*, 5 > vtr_PLANAR_LABELS = { "ref graph =    ", "x filter =     ", "y filter =     ", "scale filter = ", "roll filter =  " };
	const std::array< const char*, 7 > vtr_RIGID_LABELS = { "ref graph =    ", "x filter =     ", "y filter =     ", "scale filter = ", "roll filter =  ",
	                                            "pan filter =   ", "tilt filter =  " };

	/** the reference graph centred on the origin in outGraphA */
	void vtr_centredReference( const ebs_ObjectRef& refA, egp_SpatialGraph& outGraphA, const char* signatureA )
	{
		const ebs_Object* oL = refA.ptr();
		if( oL == nullptr || !oL->isKindOf( ebs_classId( egp_SpatialGraph_ID ) ) ) throw ert_Error( "%s:\nreference graph missing", signatureA );
		outGraphA = static_cast< const egp_SpatialGraph& >( *oL );
		const ets_Float3DVec cL = outGraphA.center( 0xFFFFFFFFu );
		outGraphA.translate( ets_Float3DVec( -cL.x, -cL.y, -cL.z ) );
	}

	/** the measured motion values through their filters (reset first when pending) into motionA */
	template< int N > void vtr_filterMotion( const ebs_ObjectRef* const ( &refsA )[ N ], const float ( &valuesA )[ N ], bool& resetPendingA, float smoothnessA,
	                                         float confidenceA, double timeStampA, float ( &motionA )[ N ], const char* signatureA )
	{
		vtr_ScalarFilter* filtersL[ N ];
		for( int32 iL = 0; iL < N; iL++ ) filtersL[ iL ] = vtr_scalarFilter( *refsA[ iL ], signatureA );
		if( resetPendingA )
		{
			resetPendingA = false;
			for( vtr_ScalarFilter* fL : filtersL )
				if( fL != nullptr ) fL->reset();
		}
		const float weightL = confidenceA > 0.0f ? smoothnessA / confidenceA : smoothnessA;
		for( int32 iL = 0; iL < N; iL++ ) motionA[ iL ] = filtersL[ iL ] != nullptr ? filtersL[ iL ]->process( timeStampA, valuesA[ iL ], weightL ) : valuesA[ iL ];
	}

	/** the current motion values replaced by their filters' predictions */
	template< int N > void vtr_predictMotion( const ebs_ObjectRef* const ( &refsA )[ N ], double timeA, float ( &motionA )[ N ], const char* signatureA )
	{
		for( int32 iL = 0; iL < N; iL++ )
		{
			const vtr_ScalarFilter* fL = vtr_scalarFilter( *refsA[ iL ], signatureA );
			if( fL != nullptr ) motionA[ iL ] = fL->predict( timeA );
		}
	}
}

ebs_Object& vtr_Filter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_Filter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

const ebs_ClassId& vtr_Filter::classId() const
{
	return vtr_classIdArrG[ vtr_Filter_ID & 0xFFF ];
}

vtr_RigidPlanarFilter& vtr_RigidPlanarFilter::operator=( const vtr_RigidPlanarFilter& filterA )
{
	if( this == &filterA ) return *this;
	vtr_copyFields( fields(), filterA.fields() );
	smoothnessE = filterA.smoothnessE;
	return *this;
}

ebs_Object& vtr_RigidPlanarFilter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vtr_RigidPlanarFilter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_RigidPlanarFilter& >( objectA ) );
}

const ebs_ClassId& vtr_RigidPlanarFilter::classId() const
{
	return vtr_classIdArrG[ vtr_RigidPlanarFilter_ID & 0xFFF ];
}

esm_OutStream& vtr_RigidPlanarFilter::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vtr_writeFields( outA, fields(), vtr_PLANAR_LABELS, smoothnessE );
	return outA;
}

esm_InStream& vtr_RigidPlanarFilter::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vtr_readFields( inA, fields(), vtr_PLANAR_LABELS, smoothnessE );
	resetPendingE = true;
	return inA;
}

void vtr_RigidPlanarFilter::smoothness( float smoothnessA )
{
	smoothnessE = smoothnessA;
	reset();
}

void vtr_RigidPlanarFilter::rebuild( egp_SpatialGraph& outGraphA ) const
{
	const float sL = std::exp( motionE[ 2 ] );
	const float cL = sL * std::cos( motionE[ 3 ] ), snL = sL * std::sin( motionE[ 3 ] );
	const ets_Float3DAlt motionL( ets_Float3DVec( motionE[ 0 ], motionE[ 1 ], 0.0f ), ets_Float3DMat( cL, -snL, 0.0f, snL, cL, 0.0f, 0.0f, 0.0f, sL ) );
	outGraphA.map( motionL, 0xFFFFFFFFu );
}

float vtr_RigidPlanarFilter::process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	egp_SpatialGraph refL;
	vtr_centredReference( refGraphE, refL, vtr_PLANAR_PROCESS_SIG );
	const ets_Float2DAlt altL = egp_alt( refL, inGraphA, ets_RIGID );
	const float valuesL[ 4 ] = { altL.vec.x, altL.vec.y, float( std::log( std::pow( double( altL.mat.det() ), 0.5 ) ) ), std::atan2( altL.mat.a21, altL.mat.a11 ) };
	const ebs_ObjectRef* const refsL[ 4 ] = { &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE };
	vtr_filterMotion( refsL, valuesL, resetPendingE, smoothnessE, confidenceA, timeStampA, motionE, vtr_PLANAR_PROCESS_SIG );
	outGraphA = refL;
	rebuild( outGraphA );
	lastConfE = confidenceA;
	lastTimeE = timeStampA;
	return confidenceA;
}

float vtr_RigidPlanarFilter::predict( double timeA, egp_SpatialGraph& outGraphA ) const
{
	vtr_centredReference( refGraphE, outGraphA, vtr_PLANAR_PREDICT_SIG );
	if( resetPendingE ) return 0.0f;
	const ebs_ObjectRef* const refsL[ 4 ] = { &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE };
	vtr_predictMotion( refsL, timeA, motionE, vtr_PLANAR_PREDICT_SIG );
	rebuild( outGraphA );
	return lastConfE;
}

// ---------------------------------------------------------------- 3D motion

vtr_RigidFilter& vtr_RigidFilter::operator=( const vtr_RigidFilter& filterA )
{
	if( this == &filterA ) return *this;
	vtr_copyFields( fields(), filterA.fields() );
	smoothnessE = filterA.smoothnessE;
	return *this;
}

ebs_Object& vtr_RigidFilter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_RigidFilter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_RigidFilter& >( objectA ) );
}

const ebs_ClassId& vtr_RigidFilter::classId() const
{
	return vtr_classIdArrG[ vtr_RigidFilter_ID & 0xFFF ];
}

esm_OutStream& vtr_RigidFilter::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vtr_writeFields( outA, fields(), vtr_RIGID_LABELS, smoothnessE );
	return outA;
}

esm_InStream& vtr_RigidFilter::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// binary data of version 1.00 carries a second version record
	if( versionL < 101 && !inA.isText() ) ebs_version( inA, classId(), 101, true );
	vtr_readFields( inA, fields(), vtr_RIGID_LABELS, smoothnessE );
	resetPendingE = true;
	return inA;
}

void vtr_RigidFilter::smoothness( float smoothnessA )
{
	smoothnessE = smoothnessA;
	reset();
}

void vtr_RigidFilter::rebuild( egp_SpatialGraph& outGraphA ) const
{
	ets_Float3DMat matL = vde_poseMat( ets_Float3DVec( motionE[ 3 ], motionE[ 4 ], motionE[ 5 ] ), 1 );
	matL *= std::exp( motionE[ 2 ] );
	outGraphA.map( ets_Float3DAlt( ets_Float3DVec( motionE[ 0 ], motionE[ 1 ], 0.0f ), matL ), 0xFFFFFFFFu );
}

float vtr_RigidFilter::process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	egp_SpatialGraph refL;
	vtr_centredReference( refGraphE, refL, vtr_RIGID_PROCESS_SIG );
	const ets_Float3DAlt altL = egp_alt3D( refL, inGraphA, ets_RIGID );
	const ets_Float3DVec poseL = vde_poseVec( altL.mat, 1 );
	// the cube root as the system takes it: the exponent 0.333
	const float valuesL[ 6 ] = { altL.vec.x, altL.vec.y, float( std::log( std::pow( double( altL.mat.det() ), 0.333 ) ) ), poseL.x, poseL.y, poseL.z };
	// filter order x, y, scale, tilt, pan, roll
	const ebs_ObjectRef* const refsL[ 6 ] = { &xFilterE, &yFilterE, &scaleFilterE, &tiltFilterE, &panFilterE, &rollFilterE };
	vtr_filterMotion( refsL, valuesL, resetPendingE, smoothnessE, confidenceA, timeStampA, motionE, vtr_RIGID_PROCESS_SIG );
	outGraphA = refL;
	rebuild( outGraphA );
	lastConfE = confidenceA;
	lastTimeE = timeStampA;
	return confidenceA;
}

float vtr_RigidFilter::predict( double timeA, egp_SpatialGraph& outGraphA ) const
{
	vtr_centredReference( refGraphE, outGraphA, vtr_RIGID_PREDICT_SIG );
	if( resetPendingE ) return 0.0f;
	const ebs_ObjectRef* const refsL[ 6 ] = { &xFilterE, &yFilterE, &scaleFilterE, &tiltFilterE, &panFilterE, &rollFilterE };
	vtr_predictMotion( refsL, timeA, motionE, vtr_RIGID_PREDICT_SIG );
	rebuild( outGraphA );
	return lastConfE;
}
