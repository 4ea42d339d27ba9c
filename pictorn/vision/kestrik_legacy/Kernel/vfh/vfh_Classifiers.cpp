#include "vfh_Classifiers.h"

#include <cmath>

#include "egp_Alignment.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "erf_Feature.h"
#include "erf_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "vfh_BitCues.h"

namespace
{
	void labelled( esm_OutStream& outA, const char* labelA, const ebs_Object& objectA )
	{
		if( outA.isText() ) outA.write( labelA );
		objectA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	void expectLabel( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}

	const erf_Feature& featureIn( const ebs_ObjectRef& refA, const char* sigA )
	{
		const erf_Feature* fL = dynamic_cast< const erf_Feature* >( refA.ptr() );
		if( fL == nullptr ) throw ert_Error( "%s:\nregion feature missing", sigA );
		return *fL;
	}

	const char* const cascadeSigG = "float vfh_ClassifierCascade::map( const ets_FloatVec& vecA ) const";
}

// ---------------------------------------------------------------- cascade

const ebs_ClassId& vfh_ClassifierCascade::classId() const { return vfh_cid( vfh_ClassifierCascade_ID ); }

vfh_ClassifierCascade& vfh_ClassifierCascade::operator=( const vfh_ClassifierCascade& mapA )
{
	if( &mapA == this ) return *this;
	clArrE = mapA.clArrE;
	utArrE = mapA.utArrE;
	ltArrE = mapA.ltArrE;
	return *this;
}

ebs_Object& vfh_ClassifierCascade::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_ClassifierCascade::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_ClassifierCascade& >( objectA ) );
}

esm_OutStream& vfh_ClassifierCascade::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	labelled( outA, "cl arr = ", clArrE );
	labelled( outA, "ut arr = ", utArrE );
	labelled( outA, "lt arr = ", ltArrE );
	return outA;
}

esm_InStream& vfh_ClassifierCascade::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_ClassifierCascade mapL;
	expectLabel( inA, "cl arr =" );
	mapL.clArrE.read( inA );
	expectLabel( inA, "ut arr =" );
	mapL.utArrE.read( inA );
	expectLabel( inA, "lt arr =" );
	mapL.ltArrE.read( inA );
	mapL.check( "esm_InStream& vfh_ClassifierCascade::read( esm_InStream& inA )" );
	operator=( mapL );
	return inA;
}

void vfh_ClassifierCascade::check( const char* sigA ) const
{
	const int32 nL = clArrE.size();
	if( utArrE.size() < nL || ltArrE.size() < nL )
		throw ert_Error( "%s:\n%i stages need as many thresholds (%i upper, %i lower)", sigA, nL, utArrE.size(), ltArrE.size() );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ebs_Object* oL = clArrE[ iL ].ptr();
		// the C++ type decides: the cascade itself is registered with the base ebs_Object
		if( oL == nullptr || !( oL->isKindOf( ebs_classId( ets_FloatVec_ID ) ) || dynamic_cast< const ets_ScalarMap* >( oL ) != nullptr ) )
			throw ert_Error( "%s:\nstage %i is neither ets_FloatVec nor ets_ScalarMap", sigA, iL );
	}
}

float vfh_ClassifierCascade::map( const ets_FloatVec& vecA ) const
{
	const int32 nL = clArrE.size();
	if( nL == 0 ) return 0.0f;
	check( cascadeSigG );
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ebs_Object& stageL = *clArrE[ iL ].ptr();
		float sL;
		if( stageL.isKindOf( ebs_classId( ets_FloatVec_ID ) ) )
		{
			const ets_FloatVec& wL = static_cast< const ets_FloatVec& >( stageL );
			// a linear stage longer than the input would read past it
			if( wL.size() > vecA.size() ) throw ert_Error( "%s:\nstage %i has %i weights for %i values", cascadeSigG, iL, wL.size(), vecA.size() );
			sL = 0.0f;
			for( int32 jL = 0; jL < wL.size(); jL++ ) sL += wL[ jL ] * vecA[ jL ];
		}
		else
		{
			sL = dynamic_cast< const ets_ScalarMap& >( stageL ).map( vecA );
		}
		const float ltL = ltArrE[ iL ], utL = utArrE[ iL ];
		if( sL < ltL ) return -0.5f + ( sL - ltL ) * 0.25f;
		if( sL > utL ) return 0.5f + ( sL - utL ) * 0.25f;
		sumL += ( sL - ltL ) / ( utL - ltL );
	}
	return sumL / float( nL ) - 0.5f;
}

// ---------------------------------------------------------------- region feature on a vector

const ebs_ClassId& vfh_RFScalarMap::classId() const { return vfh_cid( vfh_RFScalarMap_ID ); }

vfh_RFScalarMap& vfh_RFScalarMap::operator=( const vfh_RFScalarMap& mapA )
{
	if( &mapA == this ) return *this;
	featureE = mapA.featureE;
	return *this;
}

ebs_Object& vfh_RFScalarMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_RFScalarMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfh_RFScalarMap& >( objectA ) );
}

esm_OutStream& vfh_RFScalarMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "feature = " );
	featureE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfh_RFScalarMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectRef featureL;
	expectLabel( inA, "feature =" );
	featureL.read( inA );
	featureE = featureL;
	return inA;
}

float vfh_RFScalarMap::map( const ets_FloatVec& vecA ) const
{
	const char* sigL = "float vfh_RFScalarMap::map( const ets_FloatVec& vecA ) const";
	const erf_Feature& fL = featureIn( featureE, sigL );
	const int32 wL = fL.patchWidth(), hL = fL.patchHeight();
	if( wL <= 0 || hL <= 0 || int64( wL ) * hL != vecA.size() ) throw ert_Error( "%s:\nvector size differs from feature size", sigL );
	imageE.size( wL, hL );
	for( int32 iL = 0; iL < vecA.size(); iL++ )
	{
		float pL = vecA[ iL ] * 255.0f;
		pL = pL < 0.0f ? 0.0f : ( pL > 255.0f ? 255.0f : pL );
		imageE.data()[ iL ] = uint8( std::nearbyint( pL ) );
	}
	integral( imageE, integralE );
	return fL.activity( integralE, 0, 0, 1.0f );
}

// ---------------------------------------------------------------- region classifier

const ebs_ClassId& vfh_RegionClassifier::classId() const { return vfh_cid( vfh_RegionClassifier_ID ); }

ebs_Object& vfh_RegionClassifier::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_RegionClassifier::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfh_RegionClassifier::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfh_RegionClassifier::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfh_RegionClassifier& mL = static_cast< const vfh_RegionClassifier& >( moduleA );
	epi_Module::copy( mL );
	refGraphE = mL.refGraphE;
	refRegionE = mL.refRegionE;
	featureE = mL.featureE;
}

esm_OutStream& vfh_RegionClassifier::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "ref graph =  " );
	refGraphE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	labelled( outA, "ref region = ", refRegionE );
	if( outA.isText() ) outA.write( "feature =    " );
	featureE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfh_RegionClassifier::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectRef graphL, featureL;
	ets_IntRect regionL;
	expectLabel( inA, "ref graph =" );
	graphL.read( inA );
	expectLabel( inA, "ref region =" );
	regionL.read( inA );
	expectLabel( inA, "feature =" );
	featureL.read( inA );
	refGraphE = graphL;
	refRegionE = regionL;
	featureE = featureL;
	return inA;
}

void vfh_RegionClassifier::inProcess() const
{
	const char* sigL = "void vfh_RegionClassifier::inProcess() const";
	const ebs_Object* graphObjL = refGraphE.ptr();
	if( graphObjL == nullptr || !graphObjL->isKindOf( egp_SpatialGraph().classId() ) ) throw ert_Error( "%s:\nreference graph missing", sigL );
	const erf_Feature& fL = featureIn( featureE, sigL );
	epi_CommonDCR& cL = commonDCRE;
	if( !cL.contains( epi_MAIN_BYTE_IMAGE ) || !cL.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:\nimage or landmark graph missing", sigL );
	// the region's size comes from the data: it must be a positive image size
	const int32 wL = refRegionE.vecMax.x - refRegionE.vecMin.x, hL = refRegionE.vecMax.y - refRegionE.vecMin.y;
	if( wL <= 0 || hL <= 0 ) throw ert_Error( "%s:\nref region %i x %i is empty", sigL, wL, hL );
	workGraphE = static_cast< const egp_SpatialGraph& >( *graphObjL );
	workGraphE.translate( ets_Float3DVec( -float( refRegionE.vecMin.x ), -float( refRegionE.vecMin.y ), 0.0f ) );
	const ets_Float2DAlt altL = egp_alt( cL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ), workGraphE, ets_RIGID_MIRROR );
	regionE.warp( cL.image( epi_MAIN_BYTE_IMAGE ), altL, wL, hL );
	integral( regionE, integralE );
	cL.confidence( ( fL.activity( integralE, 0, 0, 1.0f ) + 1.0f ) * 0.5f );
}
