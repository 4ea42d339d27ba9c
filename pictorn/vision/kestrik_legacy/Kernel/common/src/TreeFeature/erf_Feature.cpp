#include "erf_Feature.h"

#include <algorithm>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& erf_cid( uint32 idA )
{
	return erf_classIdArrG[ idA & 0xFFF ];
}

// ---------------------------------------------------------------- erf_Feature

const ege_Cluster2D& erf_Feature::refCluster() const
{
	throw ert_Error( "const ege_Cluster2D& erf_Feature::refCluster() const:\nFunction is not available in %s", classId().nameE );
}

const ebs_IntArr& erf_Feature::refIdArr() const
{
	throw ert_Error( "const ebs_IntArr& erf_Feature::refIdArr() const:\nFunction is not available in %s", classId().nameE );
}

int32 erf_Feature::patchWidth() const
{
	throw ert_Error( "int32 erf_Feature::patchWidth() const:\nFunction is not available in %s", classId().nameE );
}

int32 erf_Feature::patchHeight() const
{
	throw ert_Error( "int32 erf_Feature::patchHeight() const:\nFunction is not available in %s", classId().nameE );
}

void erf_Feature::paint( eim_FloatImage& ) const
{
	throw ert_Error( "void erf_Feature::paint( eim_FloatImage& ) const:\nFunction is not available in %s", classId().nameE );
}

float erf_Feature::activity( const eim_IntImage&, int32, int32, float, uint32 ) const
{
	throw ert_Error( "float erf_Feature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const:\nFunction is not available in %s\n",
	                 classId().nameE );
}

float erf_Feature::activity( const eim_IntImage&, float ) const
{
	throw ert_Error( "float erf_Feature::activity( const eim_IntImage& patchA, float scaleA ) const:\nFunction is not available in %s\n", classId().nameE );
}

// ---------------------------------------------------------------- erf_ScanFeature

void erf_ScanFeature::paint( eim_FloatImage& ) const
{
	throw ert_Error( "void erf_ScanFeature::paint( eim_FloatImage& imageA ) const:\nFunction is not available in %s", classId().nameE );
}

const erf_ScanParam& erf_ScanFeature::preferredScanParam() const
{
	throw ert_Error( "const erf_ScanParam& erf_ScanFeature::preferredScanParam() const:\nFunction is not available in %s", classId().nameE );
}

// ---------------------------------------------------------------- erf_ScanParam

const ebs_ClassId& erf_ScanParam::classId() const { return erf_cid( erf_ScanParam_ID ); }

erf_ScanParam& erf_ScanParam::operator=( const erf_ScanParam& paramA )
{
	refGridBaseE = paramA.refGridBaseE;
	minRefDistanceE = paramA.minRefDistanceE;
	maxRefDistanceE = paramA.maxRefDistanceE;
	scaleStepFactorE = paramA.scaleStepFactorE;
	return *this;
}

ebs_Object& erf_ScanParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& erf_ScanParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const erf_ScanParam& >( objectA ) );
}

bool erf_ScanParam::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

esm_OutStream& erf_ScanParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() )
	{
		outA.write( "ref grid base =     " ).write( refGridBaseE );
		outA.write( "\nmin ref distance =  " ).write( minRefDistanceE );
		outA.write( "\nmax ref distance =  " ).write( maxRefDistanceE );
		outA.write( "\nscale step factor = " ).write( scaleStepFactorE ).write( "\n" );
		return outA;
	}
	return outA.write( refGridBaseE ).write( minRefDistanceE ).write( maxRefDistanceE ).write( scaleStepFactorE );
}

esm_InStream& erf_ScanParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	if( textL ) inA.expect( "ref grid base =" );
	inA.read( refGridBaseE );
	if( textL ) inA.expect( "min ref distance =" );
	inA.read( minRefDistanceE );
	if( textL ) inA.expect( "max ref distance =" );
	inA.read( maxRefDistanceE );
	if( textL ) inA.expect( "scale step factor =" );
	inA.read( scaleStepFactorE );
	return inA;
}

// ---------------------------------------------------------------- integral images

void integral( const eim_ByteImage& srcA, eim_IntImage& dstA )
{
	integral( srcA, dstA, 0, 0 );
}

void integral( const eim_ByteImage& srcA, eim_IntImage& dstA, uint32 borderXA, uint32 borderYA )
{
	const int32 wL = srcA.width(), hL = srcA.height();
	const int64 dwL = int64( wL ) + 2 * int64( borderXA ), dhL = int64( hL ) + 2 * int64( borderYA );
	if( dwL > 0x7FFFFFFF || dhL > 0x7FFFFFFF )
		throw ert_Error( "void integral( const eim_ByteImage& srcA, eim_IntImage& dstA, uint32 borderXA, uint32 borderYA ): border too large" );
	dstA.size( int32( dwL ), int32( dhL ) );
	if( dwL == 0 || dhL == 0 ) return;
	uint32* dL = reinterpret_cast< uint32* >( dstA.data() );
	if( wL == 0 || hL == 0 )
	{
		std::fill( dL, dL + dwL * dhL, 0u );
		return;
	}
	const uint8* sL = srcA.data();
	const int64 bxL = borderXA, byL = borderYA;
	for( int64 yL = 0; yL < dhL; yL++ )
	{
		// the source row, replicated at the top and bottom
		int64 syL = std::clamp< int64 >( yL - byL, 0, hL - 1 );
		const uint8* rowL = sL + syL * wL;
		uint32* outL = dL + yL * dwL;
		const uint32* aboveL = yL > 0 ? outL - dwL : nullptr;
		uint32 runL = 0;
		int64 xL = 0;
		// left border, the row itself, right border
		auto segmentL = [ & ]( int64 endA, auto valueA )
		{
			if( aboveL != nullptr )
				for( ; xL < endA; xL++ )
				{
					runL += valueA( xL );
					outL[ xL ] = aboveL[ xL ] + runL;
				}
			else
				for( ; xL < endA; xL++ )
				{
					runL += valueA( xL );
					outL[ xL ] = runL;
				}
		};
		segmentL( bxL, [ & ]( int64 ) { return uint32( rowL[ 0 ] ); } );
		segmentL( bxL + wL, [ & ]( int64 xA ) { return uint32( rowL[ xA - bxL ] ); } );
		segmentL( dwL, [ & ]( int64 ) { return uint32( rowL[ wL - 1 ] ); } );
	}
}

// ---------------------------------------------------------------- small geometry

float area( const ets_FloatRect& rectA )
{
	return rectA.area();
}

ets_Float3DVec patchCentre( const ets_Float3DVec& cornerA, int32 wA, int32 hA )
{
	return ets_Float3DVec( cornerA.x + cornerA.z * float( wA / 2 ), cornerA.y + cornerA.z * float( hA / 2 ), cornerA.z );
}

ets_Float3DVec patchCorner( const ets_Float3DVec& centreA, int32 wA, int32 hA )
{
	return ets_Float3DVec( centreA.x - centreA.z * float( wA / 2 ), centreA.y - centreA.z * float( hA / 2 ), centreA.z );
}

void erf_mirrorBox( int32* boxA, uint32 mirrorA, int32 wA, int32 hA )
{
	if( mirrorA & 1u )
	{
		int32 x0L = wA - 1 - boxA[ 2 ], x1L = wA - 1 - boxA[ 0 ];
		boxA[ 0 ] = x0L;
		boxA[ 2 ] = x1L;
	}
	if( mirrorA & 2u )
	{
		int32 y0L = hA - 1 - boxA[ 3 ], y1L = hA - 1 - boxA[ 1 ];
		boxA[ 1 ] = y0L;
		boxA[ 3 ] = y1L;
	}
	if( mirrorA & 4u )
	{
		std::swap( boxA[ 0 ], boxA[ 1 ] );
		std::swap( boxA[ 2 ], boxA[ 3 ] );
	}
}

void erf_checkFeatureArr( esm_InStream& inA, const char* signatureA, const ebs_ObjectArr& arrA )
{
	for( int32 iL = 0; iL < arrA.size(); iL++ )
		if( arrA[ iL ].isEmpty() || !arrA[ iL ].ptr()->isKindOf( erf_cid( erf_Feature_ID ) ) )
			inA.error( "%s: element %i of feature arr is not a feature", signatureA, iL );
}

// ---------------------------------------------------------------- erf_ScanReference

void erf_ScanReference::assignReference( const erf_ScanReference& refA )
{
	refClusterE = refA.refClusterE;
	refIdArrE = refA.refIdArrE;
	patchWidthE = refA.patchWidthE;
	patchHeightE = refA.patchHeightE;
	scanParamE = refA.scanParamE;
}

bool erf_ScanReference::sameReference( const erf_ScanReference& refA ) const
{
	const erf_ScanParam& pL = scanParamE;
	const erf_ScanParam& qL = refA.scanParamE;
	return refClusterE == refA.refClusterE && refIdArrE == refA.refIdArrE && patchWidthE == refA.patchWidthE && patchHeightE == refA.patchHeightE &&
	       pL.refGridBaseE == qL.refGridBaseE && pL.minRefDistanceE == qL.minRefDistanceE && pL.maxRefDistanceE == qL.maxRefDistanceE &&
	       pL.scaleStepFactorE == qL.scaleStepFactorE;
}

void erf_ScanReference::clearReference()
{
	refClusterE.size( 0 );
	refIdArrE.size( 0 );
	patchWidthE = patchHeightE = 0;
}
