#include "vde_ImageTrafo.h"

#include <cmath>
#include <vector>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"

static_assert( sizeof( ebs_RGBByte ) == 3, "RGB pixels are three interleaved bytes" );

namespace
{
	const char* const vde_DOWNSCALE_SIG =
		"void vde_DownscaleImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const";

	const ebs_ClassId& byteImageId() { return eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ]; }
	const ebs_ClassId& rgbImageId() { return eim_classIdArrG[ eim_RGBByteImage_ID & 0xFFF ]; }

	/** box average of channel count C over the pixels of R (inner type uint8), outW x outH blocks of f x f;
	 *  returns the number of output values written */
	template< int C >
	int64 shrink( const uint8* inA, int32 inStrideA, uint8* outA, int32 outWA, int32 outHA, int32 fA )
	{
		int64 writtenL = 0;
		if( fA == 1 )
		{
			for( int32 yL = 0; yL < outHA; yL++ )
			{
				const uint8* rowL = inA + int64( yL ) * inStrideA;
				for( int32 xL = 0; xL < outWA * C; xL++ ) outA[ writtenL++ ] = rowL[ xL ];
			}
			return writtenL;
		}
		if( fA == 2 )
		{
			for( int32 yL = 0; yL < outHA; yL++ )
			{
				const uint8* r0L = inA + int64( 2 * yL ) * inStrideA;
				const uint8* r1L = r0L + inStrideA;
				for( int32 xL = 0; xL < outWA; xL++ )
					for( int32 cL = 0; cL < C; cL++ )
					{
						int32 aL = r0L[ 2 * xL * C + cL ], bL = r0L[ ( 2 * xL + 1 ) * C + cL ];
						int32 dL = r1L[ 2 * xL * C + cL ], eL = r1L[ ( 2 * xL + 1 ) * C + cL ];
						outA[ writtenL++ ] = uint8( ( aL + bL + dL + eL + 2 ) >> 2 );
					}
			}
			return writtenL;
		}
		const float scaleL = float( 1.0 / ( double( fA ) * double( fA ) ) );
		std::vector< int32 > accL( size_t( outWA ) * C );
		for( int32 yL = 0; yL < outHA; yL++ )
		{
			std::fill( accL.begin(), accL.end(), 0 );
			for( int32 kL = 0; kL < fA; kL++ )
			{
				const uint8* rowL = inA + ( int64( yL ) * fA + kL ) * inStrideA;
				for( int32 xL = 0; xL < outWA * fA; xL++ )
					for( int32 cL = 0; cL < C; cL++ ) accL[ size_t( xL / fA ) * C + cL ] += rowL[ xL * C + cL ];
			}
			for( int32 iL = 0; iL < outWA * C; iL++ )
				outA[ writtenL++ ] = uint8( std::nearbyint( float( accL[ size_t( iL ) ] ) * scaleL ) );
		}
		return writtenL;
	}
}

// ---------------------------------------------------------------- vde_ImageTrafo

const ebs_ClassId& vde_ImageTrafo::classId() const { return vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ]; }

bool vde_ImageTrafo::canProcess( const ebs_ClassId&, const ebs_ClassId& ) const { return false; }

void vde_ImageTrafo::process( const eim_Image&, const egp_SpatialGraph&, eim_Image& ) const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s",
	                 "void vde_ImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const",
	                 classId().nameE );
}

void vde_ImageTrafo::process( const eim_Image&, const egp_SpatialGraph&, eim_Image&, egp_SpatialGraph& ) const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s",
	                 "void vde_ImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const",
	                 classId().nameE );
}

// ---------------------------------------------------------------- vde_DownscaleImageTrafo

ebs_Object& vde_DownscaleImageTrafo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DownscaleImageTrafo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_DownscaleImageTrafo& >( objectA ) );
}

const ebs_ClassId& vde_DownscaleImageTrafo::classId() const { return vde_classIdArrG[ vde_DownscaleImageTrafo_ID & 0xFFF ]; }

esm_OutStream& vde_DownscaleImageTrafo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n\tregion = " );
		regionE.write( outA );
		outA.write( "\n\tfactor = " );
		outA.write( factorE );
		outA.write( "\n}\n" );
		return outA;
	}
	regionE.write( outA );
	outA.write( factorE );
	return outA;
}

esm_InStream& vde_DownscaleImageTrafo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		regionE.read( inA );
		inA.read( factorE );
		return inA;
	}
	inA.expect( "{" );
	while( !inA.tryRead( "}" ) )
	{
		bool anyL = false;
		if( inA.tryRead( "region" ) ) { inA.expect( "=" ); regionE.read( inA ); anyL = true; }
		if( inA.tryRead( "factor" ) ) { inA.expect( "=" ); inA.read( factorE ); anyL = true; }
		if( !anyL ) inA.error( "'}' expected" );
	}
	return inA;
}

bool vde_DownscaleImageTrafo::canProcess( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const
{
	if( inClassIdA.isDerivedFrom( byteImageId() ) && outClassIdA.isDerivedFrom( byteImageId() ) ) return true;
	return inClassIdA.isDerivedFrom( rgbImageId() ) && outClassIdA.isDerivedFrom( rgbImageId() );
}

void vde_DownscaleImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const
{
	egp_SpatialGraph scratchL;
	process( inImageA, inGraphA, outImageA, scratchL );
}

void vde_DownscaleImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const
{
	const int32 fL = factorE;
	if( fL <= 0 ) throw ert_Error( "%s:\nfactorE (%i) must be larger 0", vde_DOWNSCALE_SIG, fL );
	ets_IntRect rL( 0, 0, inImageA.width(), inImageA.height() );
	// sides in 64 bits: a stored region may span more than the int32 range
	const int64 regionWL = int64( regionE.vecMax.x ) - regionE.vecMin.x;
	const int64 regionHL = int64( regionE.vecMax.y ) - regionE.vecMin.y;
	if( regionWL * regionHL > 0 )
	{
		rL = regionE.intersection( rL );
		// a region beside the image (or turned inside out) leaves nothing to read
		if( rL.width() <= 0 || rL.height() <= 0 ) rL = ets_IntRect( 0, 0, 0, 0 );
	}
	const int32 outWL = rL.width() / fL;
	const int32 outHL = rL.height() / fL;
	const bool greyL = inImageA.isKindOf( byteImageId() ) && outImageA.isKindOf( byteImageId() );
	const bool rgbL = !greyL && inImageA.isKindOf( rgbImageId() ) && outImageA.isKindOf( rgbImageId() );
	if( !greyL && !rgbL )
		throw ert_Error( "%s:\ncannot handle image formats (%s) --> (%s)", vde_DOWNSCALE_SIG, inImageA.classId().nameE, outImageA.classId().nameE );
	int64 writtenL = 0;
	int64 expectedL = 0;
	if( greyL )
	{
		const eim_ByteImage& inL = static_cast< const eim_ByteImage& >( inImageA );
		eim_ByteImage& outL = static_cast< eim_ByteImage& >( outImageA );
		outL.size( outWL, outHL );
		const uint8* srcL = outWL > 0 && outHL > 0 ? &inL.pixel( rL.vecMin.x, rL.vecMin.y ) : nullptr;
		if( srcL != nullptr ) writtenL = shrink< 1 >( srcL, inL.width(), outL.pixels(), outWL, outHL, fL );
		expectedL = int64( outL.width() ) * outL.height();
	}
	else
	{
		const eim_RGBByteImage& inL = static_cast< const eim_RGBByteImage& >( inImageA );
		eim_RGBByteImage& outL = static_cast< eim_RGBByteImage& >( outImageA );
		outL.size( outWL, outHL );
		const uint8* srcL = outWL > 0 && outHL > 0 ? &inL.pixel( rL.vecMin.x, rL.vecMin.y ).r : nullptr;
		if( srcL != nullptr ) writtenL = shrink< 3 >( srcL, inL.width() * 3, &outL.pixels()->r, outWL, outHL, fL ) / 3;
		expectedL = int64( outL.width() ) * outL.height();
	}
	if( writtenL != expectedL ) throw ert_Error( "%s:\ndestination size mismatch", vde_DOWNSCALE_SIG );
	outGraphA = inGraphA;
	const float scaleL = float( 1.0 / double( fL ) );
	for( int32 iL = 0; iL < outGraphA.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = outGraphA.node( iL ).posE;
		pL.x -= float( rL.vecMin.x );
		pL.y -= float( rL.vecMin.y );
		pL *= scaleL;
	}
}
