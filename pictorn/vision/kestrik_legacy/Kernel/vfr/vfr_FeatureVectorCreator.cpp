#include "vfr_FeatureVectorCreator.h"

#include <algorithm>
#include <cstring>

#include "egp_Alignment.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "vcv_Init.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"
#include "vfr_Utilities.h"

// ---------------------------------------------------------------- shared steps

void vfr_translate( egp_SpatialGraph& graphA, float dxA, float dyA )
{
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = graphA.node( iL ).posE;
		pL.x += dxA;
		pL.y += dyA;
	}
}

void vfr_mapNodes( egp_SpatialGraph& graphA, const ets_VectorMap2D& mapA )
{
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = graphA.node( iL ).posE;
		ets_Float2DVec qL;
		mapA.map( ets_Float2DVec( pL.x, pL.y ), qL );
		pL.x = qL.x;
		pL.y = qL.y;
	}
}

void vfr_alignReference( const ebs_ObjectRef& refA, float eyeDistanceA, int32 widthA, egp_SpatialGraph& workA, const char* sigA )
{
	if( refA.isEmpty() ) throw ert_Error( "%s:\nreference graph is missing", sigA );
	workA = static_cast< const egp_SpatialGraph& >( *refA.ptr() );
	const float eL = vfr_eyeDistance( workA );
	if( eL == -1.0f ) throw ert_Error( "%s:\nreference graph has no eye nodes", sigA );
	// both eyes on one spot give no scale
	if( !( eL > 0.0f ) ) throw ert_Error( "%s:\nreference graph has both eye nodes at one position", sigA );
	vfr_scaleAboutMean( workA, eyeDistanceA / eL );
	double xL = 0.0, yL = 0.0;
	const int32 nL = workA.nodeCount();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		xL += workA.node( iL ).posE.x;
		yL += workA.node( iL ).posE.y;
	}
	const int32 hL = widthA / 2;
	vfr_translate( workA, float( hL - xL / nL ), float( hL - yL / nL ) );
}

const eim_ByteImage& vfr_byteImage( const eim_Image& imageA, const char* sigA )
{
	if( !imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) throw ert_Error( "%s:\nimageA must be eim_ByteImage", sigA );
	return static_cast< const eim_ByteImage& >( imageA );
}

void vfr_checkVectorMapRef( const ebs_ObjectRef& refA, const char* sigA )
{
	if( !refA.isEmpty() && !refA->isKindOf( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nvector map holds a '%s', not a vector map", sigA, refA->classId().nameE );
}

void vfr_applyVectorMap( const ebs_ObjectRef& refA, ets_FloatVec& vecA, const char* sigA )
{
	if( refA.isEmpty() ) return;
	vfr_checkVectorMapRef( refA, sigA );
	const ets_FloatVec inL( vecA );
	static_cast< const ets_VectorMap& >( *refA.ptr() ).map( inL, vecA );
}

// ---------------------------------------------------------------- vfr_FeatureVectorCreator

const ebs_ClassId& vfr_FeatureVectorCreator::classId() const { return vfr_classIdArrG[ vfr_FeatureVectorCreator_ID & 0xFFF ]; }

// ---------------------------------------------------------------- vfr_FeatureVectorCreatorArr

namespace
{
	const int32 vfr_FVC_ARR_VERSION = 101;
	const char* const vfr_FVC_ARR_SIG = "float vfr_FeatureVectorCreatorArr::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const vfr_FVC_ARR_READ_SIG = "esm_InStream& vfr_FeatureVectorCreatorArr::read( esm_InStream& inA )";
}

vfr_FeatureVectorCreatorArr::vfr_FeatureVectorCreatorArr() : weightByConfidenceE( false ), normalizeVectorE( true ), lastSizeE( 0 ) {}

vfr_FeatureVectorCreatorArr::vfr_FeatureVectorCreatorArr( const vfr_FeatureVectorCreatorArr& creatorA )
	: ert_RefCounter(), vfr_FeatureVectorCreator(), weightByConfidenceE( false ), normalizeVectorE( true ), lastSizeE( 0 )
{
	operator=( creatorA );
}

const ebs_ClassId& vfr_FeatureVectorCreatorArr::classId() const { return vfr_classIdArrG[ vfr_FeatureVectorCreatorArr_ID & 0xFFF ]; }

ebs_Object& vfr_FeatureVectorCreatorArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_FeatureVectorCreatorArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_FeatureVectorCreatorArr& >( objectA ) );
}

vfr_FeatureVectorCreatorArr& vfr_FeatureVectorCreatorArr::operator=( const vfr_FeatureVectorCreatorArr& creatorA )
{
	if( &creatorA == this ) return *this;
	arrE = creatorA.arrE;
	weightByConfidenceE = creatorA.weightByConfidenceE;
	normalizeVectorE = creatorA.normalizeVectorE;
	vectorMapE = creatorA.vectorMapE;
	return *this;
}

esm_OutStream& vfr_FeatureVectorCreatorArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfr_FVC_ARR_VERSION, true );
	vfr_label( outA, "arr =", 23, true );
	arrE.write( outA );
	vfr_label( outA, "weight by confidence =", 23 );
	outA.write( weightByConfidenceE );
	vfr_label( outA, "normalize vector =", 23 );
	outA.write( normalizeVectorE );
	vfr_label( outA, "vector map =", 23 );
	vectorMapE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_FeatureVectorCreatorArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_FVC_ARR_VERSION, true );
	vfr_expect( inA, "arr =" );
	arrE.read( inA );
	// members are called as creators: anything else is refused here, not when the face comes
	for( int32 iL = 0; iL < arrE.size(); iL++ )
	{
		const ebs_Object* oL = arrE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\narr[ %i ] is '%s', not a feature vector creator", vfr_FVC_ARR_READ_SIG, iL, oL == nullptr ? "empty" : oL->classId().nameE );
	}
	if( versionL >= 101 )
	{
		vfr_expect( inA, "weight by confidence =" );
		inA.read( weightByConfidenceE );
	}
	vfr_expect( inA, "normalize vector =" );
	inA.read( normalizeVectorE );
	vfr_expect( inA, "vector map =" );
	vectorMapE.read( inA );
	vfr_checkVectorMapRef( vectorMapE, vfr_FVC_ARR_READ_SIG );
	return inA;
}

float vfr_FeatureVectorCreatorArr::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	vecA.size( std::max( lastSizeE, vecA.size() ), true );
	vecA.size( 0 );
	double sumL = 0.0;
	int64 countL = 0;
	for( int32 iL = 0; iL < arrE.size(); iL++ )
	{
		const ebs_Object* oL = arrE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\narr[ %i ] is not a feature vector creator", vfr_FVC_ARR_SIG, iL );
		const float cL = static_cast< const vcv_FeatureVectorCreator& >( *oL ).process( imageA, graphA, scratchE );
		const int32 nL = scratchE.size();
		countL += nL;
		sumL += double( cL ) * nL;
		if( weightByConfidenceE ) scratchE *= cL;
		const int32 atL = vecA.size();
		vecA.size( atL + nL, true );
		std::copy( scratchE.data(), scratchE.data() + nL, vecA.data() + atL );
	}
	lastSizeE = vecA.size();
	if( normalizeVectorE ) vecA.normalize();
	vfr_applyVectorMap( vectorMapE, vecA, vfr_FVC_ARR_SIG );
	return countL < 1 ? 0.0f : float( sumL / double( countL ) );
}

// ---------------------------------------------------------------- vfr_DirectFeatureVectorCreator

namespace
{
	const int32 vfr_DIRECT_VERSION = 101;
	const char* const vfr_DIRECT_SIG = "float vfr_DirectFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const vfr_DIRECT_READ_SIG = "esm_InStream& vfr_DirectFeatureVectorCreator::read( esm_InStream& inA )";
}

vfr_DirectFeatureVectorCreator::vfr_DirectFeatureVectorCreator()
	: eyeDistanceE( 100.0f ), imageWidthE( 128 ), normalizeLandmarksE( false ), separateSymmetricHalvesE( false ), normalizeVectorE( true )
{
}

vfr_DirectFeatureVectorCreator::vfr_DirectFeatureVectorCreator( const vfr_DirectFeatureVectorCreator& creatorA ) : ert_RefCounter(), vfr_FeatureVectorCreator()
{
	operator=( creatorA );
}

const ebs_ClassId& vfr_DirectFeatureVectorCreator::classId() const { return vfr_classIdArrG[ vfr_DirectFeatureVectorCreator_ID & 0xFFF ]; }

ebs_Object& vfr_DirectFeatureVectorCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_DirectFeatureVectorCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_DirectFeatureVectorCreator& >( objectA ) );
}

vfr_DirectFeatureVectorCreator& vfr_DirectFeatureVectorCreator::operator=( const vfr_DirectFeatureVectorCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	refGraphE = creatorA.refGraphE;
	eyeDistanceE = creatorA.eyeDistanceE;
	imageWidthE = creatorA.imageWidthE;
	normalizeLandmarksE = creatorA.normalizeLandmarksE;
	separateSymmetricHalvesE = creatorA.separateSymmetricHalvesE;
	normalizeVectorE = creatorA.normalizeVectorE;
	vectorMapE = creatorA.vectorMapE;
	return *this;
}

esm_OutStream& vfr_DirectFeatureVectorCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfr_DIRECT_VERSION, true );
	vfr_label( outA, "ref graph =", 28, true );
	refGraphE.write( outA );
	vfr_label( outA, "eye distance =", 28 );
	outA.write( eyeDistanceE );
	vfr_label( outA, "image width =", 28 );
	outA.write( imageWidthE );
	vfr_label( outA, "normalize landmarks =", 28 );
	outA.write( normalizeLandmarksE );
	vfr_label( outA, "separate symmetric halves =", 28 );
	outA.write( separateSymmetricHalvesE );
	vfr_label( outA, "normalize vector =", 28 );
	outA.write( normalizeVectorE );
	vfr_label( outA, "vector map =", 28 );
	vectorMapE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_DirectFeatureVectorCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_DIRECT_VERSION, true );
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_DIRECT_READ_SIG );
	vfr_expect( inA, "eye distance =" );
	inA.read( eyeDistanceE );
	vfr_expect( inA, "image width =" );
	inA.read( imageWidthE );
	vfr_checkWorkWidth( imageWidthE, vfr_DIRECT_READ_SIG );
	vfr_expect( inA, "normalize landmarks =" );
	inA.read( normalizeLandmarksE );
	if( versionL >= 101 )
	{
		vfr_expect( inA, "separate symmetric halves =" );
		inA.read( separateSymmetricHalvesE );
	}
	vfr_expect( inA, "normalize vector =" );
	inA.read( normalizeVectorE );
	vfr_expect( inA, "vector map =" );
	vectorMapE.read( inA );
	vfr_checkVectorMapRef( vectorMapE, vfr_DIRECT_READ_SIG );
	return inA;
}

float vfr_DirectFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	const eim_ByteImage& imageL = vfr_byteImage( imageA, vfr_DIRECT_SIG );
	vfr_checkWorkWidth( imageWidthE, vfr_DIRECT_SIG );
	vfr_alignReference( refGraphE, eyeDistanceE, imageWidthE, workGraphE, vfr_DIRECT_SIG );
	const int32 wL = imageWidthE;
	if( separateSymmetricHalvesE && ( wL & 1 ) != 0 ) throw ert_Error( "%s:\nwidth of working image (imageWidthE) must be even", vfr_DIRECT_SIG );
	if( normalizeLandmarksE )
	{
		egp_rbfMap( workGraphE, graphA, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		workImageE.warpInverse( imageL, mapE, wL, wL );
	}
	else
	{
		workImageE.warp( imageL, egp_alt( graphA, workGraphE, ets_RIGID_MIRROR ), wL, wL );
	}
	vecA.size( wL * wL );
	float* dL = vecA.data();
	if( !separateSymmetricHalvesE )
	{
		for( int32 yL = 0; yL < wL; yL++ )
		{
			const uint8* rowL = workImageE.data() + yL * wL;
			for( int32 xL = 0; xL < wL; xL++ ) *dL++ = float( rowL[ xL ] );
		}
	}
	else
	{
		const int32 hL = wL / 2;
		for( int32 yL = 0; yL < wL; yL++ )
		{
			const uint8* rowL = workImageE.data() + yL * wL;
			for( int32 xL = 0; xL < hL; xL++ ) *dL++ = float( rowL[ xL ] );
		}
		for( int32 yL = 0; yL < wL; yL++ )
		{
			const uint8* rowL = workImageE.data() + yL * wL;
			for( int32 xL = wL - 1; xL >= hL; xL-- ) *dL++ = float( rowL[ xL ] );
		}
	}
	double meanL = 0.0;
	for( int32 iL = 0; iL < vecA.size(); iL++ ) meanL += vecA[ iL ];
	meanL /= vecA.size();
	for( int32 iL = 0; iL < vecA.size(); iL++ ) vecA[ iL ] = float( vecA[ iL ] - meanL );
	if( normalizeVectorE ) vecA.normalize();
	vfr_applyVectorMap( vectorMapE, vecA, vfr_DIRECT_SIG );
	return 1.0f;
}
