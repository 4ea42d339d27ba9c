#include "vtr_Filter.h"

#include <cmath>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_SmallMats.h"
#include "vtr_Init.h"
#include "vtr_ScalarFilter.h"

namespace
{
	const char* const vtr_PLANAR_PROCESS_SIG =
		"float vtr_RigidPlanarFilter::process( float confidenceA, double timeStampA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	const char* const vtr_PLANAR_PREDICT_SIG = "float vtr_RigidPlanarFilter::predict( double timeA, egp_SpatialGraph& outGraphA ) const";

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
	refGraphE = filterA.refGraphE;
	xFilterE = filterA.xFilterE;
	yFilterE = filterA.yFilterE;
	scaleFilterE = filterA.scaleFilterE;
	rollFilterE = filterA.rollFilterE;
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
	vtr_writeRef( outA, "ref graph =    ", refGraphE );
	vtr_writeRef( outA, "x filter =     ", xFilterE );
	vtr_writeRef( outA, "y filter =     ", yFilterE );
	vtr_writeRef( outA, "scale filter = ", scaleFilterE );
	vtr_writeRef( outA, "roll filter =  ", rollFilterE );
	if( outA.isText() ) outA.write( "smoothness = " );
	outA.write( smoothnessE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vtr_RigidPlanarFilter::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vtr_readRef( inA, "ref graph =", refGraphE );
	vtr_readRef( inA, "x filter =", xFilterE );
	vtr_readRef( inA, "y filter =", yFilterE );
	vtr_readRef( inA, "scale filter =", scaleFilterE );
	vtr_readRef( inA, "roll filter =", rollFilterE );
	if( inA.isText() ) inA.expect( "smoothness =" );
	inA.read( smoothnessE );
	resetPendingE = true;
	return inA;
}

void vtr_RigidPlanarFilter::smoothness( float smoothnessA )
{
	smoothnessE = smoothnessA;
	reset();
}

void vtr_RigidPlanarFilter::centredReference( egp_SpatialGraph& outGraphA, const char* signatureA ) const
{
	const ebs_Object* oL = refGraphE.ptr();
	if( oL == nullptr || !oL->isKindOf( ebs_classId( egp_SpatialGraph_ID ) ) ) throw ert_Error( "%s:\nreference graph missing", signatureA );
	outGraphA = static_cast< const egp_SpatialGraph& >( *oL );
	const ets_Float3DVec cL = outGraphA.center( 0xFFFFFFFFu );
	outGraphA.translate( ets_Float3DVec( -cL.x, -cL.y, -cL.z ) );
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
	centredReference( refL, vtr_PLANAR_PROCESS_SIG );
	vtr_ScalarFilter* filtersL[ 4 ] = { vtr_scalarFilter( xFilterE, vtr_PLANAR_PROCESS_SIG ), vtr_scalarFilter( yFilterE, vtr_PLANAR_PROCESS_SIG ),
	                                    vtr_scalarFilter( scaleFilterE, vtr_PLANAR_PROCESS_SIG ), vtr_scalarFilter( rollFilterE, vtr_PLANAR_PROCESS_SIG ) };
	const ets_Float2DAlt altL = egp_alt( refL, inGraphA, ets_RIGID );
	float valuesL[ 4 ] = { altL.vec.x, altL.vec.y, float( std::log( std::pow( double( altL.mat.det() ), 0.5 ) ) ), std::atan2( altL.mat.a21, altL.mat.a11 ) };
	if( resetPendingE )
	{
		resetPendingE = false;
		for( vtr_ScalarFilter* fL : filtersL )
			if( fL != nullptr ) fL->reset();
	}
	const float weightL = confidenceA > 0.0f ? smoothnessE / confidenceA : smoothnessE;
	for( int32 iL = 0; iL < 4; iL++ )
	{
		if( filtersL[ iL ] != nullptr ) valuesL[ iL ] = filtersL[ iL ]->process( timeStampA, valuesL[ iL ], weightL );
		motionE[ iL ] = valuesL[ iL ];
	}
	outGraphA = refL;
	rebuild( outGraphA );
	lastConfE = confidenceA;
	lastTimeE = timeStampA;
	return confidenceA;
}

float vtr_RigidPlanarFilter::predict( double timeA, egp_SpatialGraph& outGraphA ) const
{
	centredReference( outGraphA, vtr_PLANAR_PREDICT_SIG );
	if( resetPendingE ) return 0.0f;
	const ebs_ObjectRef* refsL[ 4 ] = { &xFilterE, &yFilterE, &scaleFilterE, &rollFilterE };
	for( int32 iL = 0; iL < 4; iL++ )
	{
		const vtr_ScalarFilter* fL = vtr_scalarFilter( *refsL[ iL ], vtr_PLANAR_PREDICT_SIG );
		if( fL != nullptr ) motionE[ iL ] = fL->predict( timeA );
	}
	rebuild( outGraphA );
	return lastConfE;
}
