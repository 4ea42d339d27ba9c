#include "vcf_Image3C.h"

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "eim_SegmLCByteImage.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"

const ebs_ClassId& vcf_Image3C::classId() const { return vcf_classIdArrG[ vcf_Image3C_ID & 0xFFF ]; }

bool vcf_Image3C::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

void vcf_Image3C::clear()
{
	dataE.size( 0 );
	widthE = heightE = 0;
}

void vcf_Image3C::size( int32 widthA, int32 heightA )
{
	const int64 nL = int64( widthA ) * int64( heightA ) * 3;
	if( widthA < 0 || heightA < 0 || nL > 0x7FFFFFFF )
		throw ert_Error( "%s:\ninvalid image size %i x %i", "void vcf_Image3C::size( int32 widthA, int32 heightA )", widthA, heightA );
	dataE.size( int32( nL ) );
	widthE = widthA;
	heightE = heightA;
}

ebs_Object& vcf_Image3C::operator=( const ebs_Object& objectA )
{
	const char* sigL = "ebs_Object& vcf_Image3C::operator=( const ebs_Object& objectA )";
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( classId() ) )
	{
		const vcf_Image3C& iL = static_cast< const vcf_Image3C& >( objectA );
		widthE = iL.widthE;
		heightE = iL.heightE;
		dataE = iL.dataE;
		colorFormatE = iL.colorFormatE;
		return *this;
	}
	if( objectA.isKindOf( eim_classIdArrG[ eim_RGBByteImage_ID & 0xFFF ] ) )
	{
		const eim_RGBByteImage& iL = static_cast< const eim_RGBByteImage& >( objectA );
		size( iL.width(), iL.height() );
		for( int32 kL = 0; kL < iL.size(); kL++ )
		{
			dataE[ 3 * kL ] = iL.pixels()[ kL ].r;
			dataE[ 3 * kL + 1 ] = iL.pixels()[ kL ].g;
			dataE[ 3 * kL + 2 ] = iL.pixels()[ kL ].b;
		}
		return *this;
	}
	if( objectA.isKindOf( eim_classIdArrG[ eim_SegmLCByteImage_ID & 0xFFF ] ) )
	{
		const eim_SegmLCByteImage& iL = static_cast< const eim_SegmLCByteImage& >( objectA );
		if( iL.log2SizeRatio() != 0 ) throw ert_Error( "%s:\neim_SegmLCByteImage::log2SizeRatio != 0", sigL );
		const eim_ByteImage& yL = iL.yImage();
		const eim_UVByteImage& uvL = iL.uvImage();
		if( uvL.width() != yL.width() || uvL.height() != yL.height() )
			throw ert_Error( "%s:\nchroma plane %i x %i does not match the luminance plane %i x %i", sigL, uvL.width(), uvL.height(), yL.width(), yL.height() );
		size( yL.width(), yL.height() );
		for( int32 kL = 0; kL < yL.size(); kL++ )
		{
			dataE[ 3 * kL ] = yL.pixels()[ kL ];
			dataE[ 3 * kL + 1 ] = uvL.pixels()[ kL ].u;
			dataE[ 3 * kL + 2 ] = uvL.pixels()[ kL ].v;
		}
		return *this;
	}
	throw ert_Error( "%s:\ncannot convert class '%s&' into '%s&'", sigL, objectA.classId().nameE, classId().nameE );
}

esm_OutStream& vcf_Image3C::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "width =        " );
	outA.write( widthE );
	if( tL ) outA.write( "\nheight =       " );
	outA.write( heightE );
	if( tL ) outA.write( "\ndata =         " );
	dataE.write( outA );
	if( tL ) outA.write( "\ncolor format = " );
	outA.write( colorFormatE );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vcf_Image3C::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vcf_Image3C::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	int32 wL = 0, hL = 0;
	if( tL ) inA.expect( "width =" );
	inA.read( wL );
	if( tL ) inA.expect( "height =" );
	inA.read( hL );
	if( tL ) inA.expect( "data =" );
	dataE.read( inA );
	if( tL ) inA.expect( "color format =" );
	inA.read( colorFormatE );
	if( wL < 0 || hL < 0 || int64( wL ) * int64( hL ) * 3 != int64( dataE.size() ) )
		inA.error( "%s: %i x %i pixels do not match %i data bytes", sigL, wL, hL, dataE.size() );
	widthE = wL;
	heightE = hL;
	return inA;
}

void vcf_Image3C::integralImages( eim_IntImage& sumA, eim_IntImage& sqrA ) const
{
	const int32 rowL = ( widthE + 1 ) * 4;
	sumA.size( rowL, heightE + 1 );
	sqrA.size( rowL, heightE + 1 );
	int32* sL = sumA.pixels();
	int32* qL = sqrA.pixels();
	for( int32 xL = 0; xL < rowL; xL++ ) sL[ xL ] = qL[ xL ] = 0;
	const uint8* pL = dataE.data();
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		int32* sRowL = sL + int64( yL + 1 ) * rowL;
		int32* qRowL = qL + int64( yL + 1 ) * rowL;
		const int32* sUpL = sRowL - rowL;
		const int32* qUpL = qRowL - rowL;
		uint32 rowSumL[ 3 ] = { 0, 0, 0 };
		uint32 rowSqrL[ 3 ] = { 0, 0, 0 };
		for( int32 kL = 0; kL < 4; kL++ ) sRowL[ kL ] = qRowL[ kL ] = 0;
		for( int32 xL = 0; xL < widthE; xL++, pL += 3 )
		{
			const int32 atL = ( xL + 1 ) * 4;
			for( int32 cL = 0; cL < 3; cL++ )
			{
				rowSumL[ cL ] += pL[ cL ];
				rowSqrL[ cL ] += uint32( pL[ cL ] ) * pL[ cL ];
				sRowL[ atL + cL ] = int32( uint32( sUpL[ atL + cL ] ) + rowSumL[ cL ] );
				qRowL[ atL + cL ] = int32( uint32( qUpL[ atL + cL ] ) + rowSqrL[ cL ] );
			}
			sRowL[ atL + 3 ] = qRowL[ atL + 3 ] = 0;
		}
	}
}
