/*
 * Keeps a picture as three interleaved bytes per pixel and prepares it for window scans. create()
 * takes a tile of a luminance and chroma image, resamples the part that lies inside the image with
 * upsample() or downsample(), and has fillBorder() fill the margins. integralImages() turns the
 * finished bytes into running sums of the values and of their squares. The resamplers work in
 * fixed point and write straight into the pixels, so size() has to run before them. Assignment and
 * read() are the other ways to fill the picture.
 */
#include "vcf_Image3C.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined( __SSE2__ )
#include <emmintrin.h>
#endif

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "eim_SegmLCByteImage.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Shapes.h"
#include "ets_Vectors.h"
#include "vcf_Init.h"

const ebs_ClassId& vcf_Image3C::classId() const { return vcf_classIdArrG[ vcf_Image3C_ID & 0xFFF ]; }

// Compares the class only: two images of different size or content are equal here.
bool vcf_Image3C::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

void vcf_Image3C::clear()
{
	dataE.size( 0 );
	widthE = heightE = 0;
}

void vcf_Image3C::size( int32 widthA, int32 heightA )
{
	// Widened to 64 bits before multiplying, so that a byte count beyond int32 is seen: 30000 x
	// 30000 pixels need 2700000000 bytes, above 0x7FFFFFFF, and are refused.
	const int64 nL = int64( widthA ) * int64( heightA ) * 3;
	if( widthA < 0 || heightA < 0 || nL > 0x7FFFFFFF )
		throw ert_Error( "%s:\ninvalid image size %i x %i", "void vcf_Image3C::size( int32 widthA, int32 heightA )", widthA, heightA );
	dataE.size( int32( nL ) );
	widthE = widthA;
	heightE = heightA;
}

// Copies an image of the same class whole, or interleaves an RGB or a luminance and chroma image
// into the three bytes per pixel. The two conversions leave colorFormatE as it was; any other
// class throws.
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
		// One index kL addresses both planes below, so they must agree in width and height, not
		// just in pixel count.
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

// Expects the fields and, in text form, the labels in the order write() puts them out; a change to
// one needs the same change in the other.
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
	// The pixel count must match the bytes exactly: 4 x 2 pixels go with 24 bytes, since 24 / 3 =
	// 8. The product is formed in 64 bits so that large sizes cannot wrap into a match.
	if( wL < 0 || hL < 0 || int64( dataE.size() ) % 3 != 0 || int64( wL ) * int64( hL ) != int64( dataE.size() ) / 3 )
		inA.error( "%s: %i x %i pixels do not match %i data bytes", sigL, wL, hL, dataE.size() );
	widthE = wL;
	heightE = hL;
	return inA;
}

// Builds tables of ( widthE + 1 ) x ( heightE + 1 ) positions with four entries each. Entry c at (
// x, y ) is the sum of channel c over the pixels left of x and above y, so a window's sum takes
// four corner reads: bottom right - top right - bottom left + top left. Entries of channels not
// asked for, and the fourth entry, are 0.
void vcf_Image3C::integralImages( eim_IntImage& sumA, eim_IntImage& sqrA, int32 channelsA ) const
{
	const int32 channelsL = std::max( 1, std::min( channelsA, 3 ) );
	const int32 rowL = ( widthE + 1 ) * 4;
	sumA.size( rowL, heightE + 1 );
	sqrA.size( rowL, heightE + 1 );
	int32* sL = sumA.pixels();
	int32* qL = sqrA.pixels();
	// The zero row on top is what sUpL and qUpL point to for the first pixel row.
	for( int32 xL = 0; xL < rowL; xL++ ) sL[ xL ] = qL[ xL ] = 0;
	const uint8* pL = dataE.data();
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		int32* sRowL = sL + int64( yL + 1 ) * rowL;
		int32* qRowL = qL + int64( yL + 1 ) * rowL;
		const int32* sUpL = sRowL - rowL;
		const int32* qUpL = qRowL - rowL;
		// Unsigned, because the sums may exceed int32 and unsigned arithmetic wraps in a defined
		// way: 182 x 182 pixels of 255 already give a square sum of 2153888100. Corner differences
		// still come out right as long as the window's own sum fits.
		uint32 rowSumL[ 3 ] = { 0, 0, 0 };
		uint32 rowSqrL[ 3 ] = { 0, 0, 0 };
		// The zero column on the left lets windows starting at column 0 use the same four corner
		// reads as the others.
		for( int32 kL = 0; kL < 4; kL++ ) sRowL[ kL ] = qRowL[ kL ] = 0;
		if( channelsL == 1 )
		{
			// the luminance only: one running sum per row
			uint32 sumL = 0, sqrL = 0;
			for( int32 xL = 0; xL < widthE; xL++, pL += 3 )
			{
				const int32 atL = ( xL + 1 ) * 4;
				const uint32 vL = pL[ 0 ];
				sumL += vL;
				sqrL += vL * vL;
				sRowL[ atL ] = int32( uint32( sUpL[ atL ] ) + sumL );
				qRowL[ atL ] = int32( uint32( qUpL[ atL ] ) + sqrL );
				sRowL[ atL + 1 ] = sRowL[ atL + 2 ] = sRowL[ atL + 3 ] = 0;
				qRowL[ atL + 1 ] = qRowL[ atL + 2 ] = qRowL[ atL + 3 ] = 0;
			}
			continue;
		}
		for( int32 xL = 0; xL < widthE; xL++, pL += 3 )
		{
			const int32 atL = ( xL + 1 ) * 4;
			for( int32 cL = 0; cL < channelsL; cL++ )
			{
				rowSumL[ cL ] += pL[ cL ];
				rowSqrL[ cL ] += uint32( pL[ cL ] ) * pL[ cL ];
				sRowL[ atL + cL ] = int32( uint32( sUpL[ atL + cL ] ) + rowSumL[ cL ] );
				qRowL[ atL + cL ] = int32( uint32( qUpL[ atL + cL ] ) + rowSqrL[ cL ] );
			}
			for( int32 cL = channelsL; cL < 4; cL++ ) sRowL[ atL + cL ] = qRowL[ atL + cL ] = 0;
		}
	}
}

// ---------------------------------------------------------------- working image of a tile

namespace
{
	/** the three channels of a colour image's clip, read at clip coordinates */
	struct ClipReader
	{
		// References only: the two planes must outlive the reader. x0E and y0E are the clip's
		// top-left pixel in the planes, and callers keep their coordinates within the clip, since
		// nothing is checked here.
		const eim_ByteImage& yE;
		const eim_UVByteImage& uvE;
		int32 x0E, y0E;
		uint8 at( int32 xA, int32 yA, int32 cA ) const
		{
			if( cA == 0 ) return yE.pixel( x0E + xA, y0E + yA );
			const ebs_UVByte& pL = uvE.pixel( x0E + xA, y0E + yA );
			return cA == 1 ? pL.u : pL.v;
		}
		/** row yA of the clip, countA pixels of three interleaved channels */
		void row( int32 yA, int32 countA, uint8* outA ) const
		{
			const uint8* lumL = &yE.pixel( x0E, y0E + yA );
			const ebs_UVByte* chromaL = &uvE.pixel( x0E, y0E + yA );
			for( int32 xL = 0; xL < countA; xL++ )
			{
				outA[ 3 * xL ] = lumL[ xL ];
				outA[ 3 * xL + 1 ] = chromaL[ xL ].u;
				outA[ 3 * xL + 2 ] = chromaL[ xL ].v;
			}
		}
	};

	/** bilinear up-sampling (or a copy) in 16.16 fixed point */
	void upsample( const ClipReader& srcA, int32 cwA, int32 chA, int32 stepA, vcf_Image3C& outA, int32 leftA, int32 topA, int32 iwA, int32 ihA,
	               int32 channelsA )
	{
		// at step 1 every output pixel is its source pixel (no fraction to weigh in)
		if( stepA == 65536 && iwA <= cwA && ihA <= chA )
		{
			// A plain copy gives the same bytes as the path below, where a zero fraction leaves (
			// p * 65536 + 0x8000 ) >> 16 = p. The size conditions keep these direct reads within
			// the clip.
			for( int32 rL = 0; rL < ihA; rL++ )
			{
				const uint8* lumL = &srcA.yE.pixel( srcA.x0E, srcA.y0E + rL );
				const ebs_UVByte* chromaL = &srcA.uvE.pixel( srcA.x0E, srcA.y0E + rL );
				uint8* dstL = outA.pixel( leftA, topA + rL );
				if( channelsA == 1 )
					for( int32 xL = 0; xL < iwA; xL++, dstL += 3 ) dstL[ 0 ] = lumL[ xL ], dstL[ 1 ] = dstL[ 2 ] = 128;
				else
					for( int32 xL = 0; xL < iwA; xL++, dstL += 3 )
					{
						dstL[ 0 ] = lumL[ xL ];
						dstL[ 1 ] = channelsA > 1 ? chromaL[ xL ].u : 128;
						dstL[ 2 ] = channelsA > 2 ? chromaL[ xL ].v : 128;
					}
			}
			return;
		}
		// One source row after the vertical blend, scaled by 256, with an extra pixel at each end.
		// Source pixel x sits at index x + 1.
		std::vector< int32 > bufL( size_t( cwA + 2 ) * 3 );
		std::vector< uint8 > row0L( size_t( cwA ) * 3 ), row1L( size_t( cwA ) * 3 );
		// The upper source row now held in row0L; neighbouring output rows often fall between the
		// same two source rows, which then need no second load.
		int32 loadedL = -1;
		// Lines up pixel centres instead of pixel edges. At stepA 32768, two output pixels per
		// source pixel, the positions are -0.25, 0.25, 0.75 and so on.
		int32 posYL = ( stepA - 65536 ) >> 1;
		for( int32 rL = 0; rL < ihA; rL++, posYL += stepA )
		{
			int32 y0L = std::max( 0, std::min( posYL >> 16, chA - 1 ) );
			// The last source row has no row below it and is blended with itself.
			int32 y1L = std::min( y0L + 1, chA - 1 );
			int32 fyL = ( ( posYL & 0xffff ) + 0x80 ) >> 8;
			if( loadedL != y0L )
			{
				srcA.row( y0L, cwA, row0L.data() );
				srcA.row( y1L, cwA, row1L.data() );
				loadedL = y0L;
			}
			for( size_t kL = 0; kL < size_t( cwA ) * 3; kL++ ) bufL[ kL + 3 ] = fyL * row1L[ kL ] + ( 256 - fyL ) * row0L[ kL ];
			for( int32 cL = 0; cL < 3; cL++ )
			{
				// Repeats the first and last pixel into the extra places, so that positions beyond
				// the outer pixel centres blend a pixel with itself.
				bufL[ size_t( cL ) ] = bufL[ 3 + size_t( cL ) ];
				bufL[ size_t( cwA + 1 ) * 3 + cL ] = bufL[ size_t( cwA ) * 3 + cL ];
			}
			int32 posXL = ( stepA - 65536 ) >> 1;
			uint8* dstL = outA.pixel( leftA, topA + rL );
			for( int32 cOutL = 0; cOutL < iwA; cOutL++, posXL += stepA )
			{
				// The + 1 skips the extra pixel. At stepA 32768 output pixel 0 has position
				// -16384, so index 0 and fraction 192, and both operands are source pixel 0. Pixel
				// 1 has position 16384, so index 1 and fraction 64: three parts source pixel 0,
				// one part source pixel 1. The limit cwA keeps idxL + 1 inside bufL.
				int32 idxL = std::max( 0, std::min( ( posXL >> 16 ) + 1, cwA ) );
				int32 fxL = ( ( posXL & 0xffff ) + 0x80 ) >> 8;
				for( int32 cL = 0; cL < channelsA; cL++ )
				{
					// Both blends scale by 256, so the result is shifted by 16 after adding one
					// half. The largest sum, 255 * 65536 + 0x8000, fits int32 and yields 255.
					int32 p0L = bufL[ size_t( idxL ) * 3 + cL ], p1L = bufL[ size_t( idxL + 1 ) * 3 + cL ];
					*dstL++ = uint8( ( p0L * ( 256 - fxL ) + p1L * fxL + 0x8000 ) >> 16 );
				}
				for( int32 cL = channelsA; cL < 3; cL++ ) *dstL++ = 128;
			}
		}
	}

	/** the sum of countA bytes */
	inline int64 byteSum( const uint8* bytesA, int32 countA )
	{
		int32 iL = 0;
		int64 sumL = 0;
#if defined( __SSE2__ )
		// _mm_sad_epu8 against zero adds the bytes of each 8-byte half into a 64-bit lane. The two
		// lanes are joined after the loop, and iL goes on into the scalar loop for the remaining
		// bytes.
		__m128i accL = _mm_setzero_si128();
		for( ; iL + 16 <= countA; iL += 16 )
			accL = _mm_add_epi64( accL, _mm_sad_epu8( _mm_loadu_si128( reinterpret_cast< const __m128i* >( bytesA + iL ) ), _mm_setzero_si128() ) );
		sumL = _mm_cvtsi128_si64( accL ) + _mm_cvtsi128_si64( _mm_unpackhi_epi64( accL, accL ) );
#endif
		for( ; iL < countA; iL++ ) sumL += bytesA[ iL ];
		return sumL;
	}

	/** area average in fixed point; a pixel cut by a block boundary counts for both blocks; the
	 *  channels from channelsA on are set to 128 */
	void downsample( const ClipReader& srcA, int32 cwA, int32 chA, int32 stepA, int32 normA, vcf_Image3C& outA, int32 leftA, int32 topA, int32 iwA,
	                 int32 ihA, int32 channelsA )
	{
		// the block ends and the weights of the cut pixels, the same for every row (columns) and
		// every column (rows)
		std::vector< int32 > colEndL( static_cast< size_t >( iwA ) ), rowEndL( static_cast< size_t >( ihA ) );
		std::vector< int64 > colCutL( static_cast< size_t >( iwA ) ), rowCutL( static_cast< size_t >( ihA ) );
		for( int32 colL = 0; colL < iwA; colL++ )
		{
			const int64 posL = int64( colL + 1 ) * stepA;
			// The pixel the block's right boundary falls in. The limit matters when the last
			// boundary meets the clip's edge: with 5 columns and a step of 2.5, block 1 ends at
			// 5.0, pixel 4 is taken as its end, and the cut of -256 counts that pixel whole.
			colEndL[ size_t( colL ) ] = int32( std::min< int64 >( posL >> 16, cwA - 1 ) );
			// Minus the share of the end pixel that belongs to this block, in 1/256. With a step
			// of 2.5 block 0 ends at 2.5: end pixel 2, cut ( 131072 - 163840 + 128 ) >> 8 = -128,
			// one half.
			colCutL[ size_t( colL ) ] = ( ( int64( colEndL[ size_t( colL ) ] ) * 65536 - posL ) + 0x80 ) >> 8;
		}
		for( int32 rowL = 0; rowL < ihA; rowL++ )
		{
			const int64 posL = int64( rowL + 1 ) * stepA;
			rowEndL[ size_t( rowL ) ] = int32( std::min< int64 >( posL >> 16, chA - 1 ) );
			rowCutL[ size_t( rowL ) ] = ( ( int64( rowEndL[ size_t( rowL ) ] ) * 65536 - posL ) + 0x80 ) >> 8;
		}
		// a source row binned per output column (one run of columns per channel); the rows are
		// asked for in order, the cut row of an output row again as the first of the next. A
		// block's whole pixels are summed sixteen at a time.
		const size_t iwL = size_t( iwA ), nL = iwL * size_t( channelsA );
		std::vector< int64 > binnedL( nL, 0 );
		std::vector< uint8 > pixelsL( static_cast< size_t >( cwA ) );
		int32 binnedRowL = -1;
		// Keeps a single row: the returned pointer shows other data once a different row is asked
		// for.
		auto binnedRow = [ & ]( int32 yA ) -> const int64*
		{
			if( yA == binnedRowL ) return binnedL.data();
			binnedRowL = yA;
			const uint8* lumL = &srcA.yE.pixel( srcA.x0E, srcA.y0E + yA );
			const ebs_UVByte* chromaL = &srcA.uvE.pixel( srcA.x0E, srcA.y0E + yA );
			for( int32 cL = 0; cL < channelsA; cL++ )
			{
				const uint8* pL = lumL;
				if( cL > 0 )
				{
					// Chroma bytes alternate between u and v; they are copied into a run of their
					// own because byteSum() needs adjacent bytes.
					for( int32 iL = 0; iL < cwA; iL++ ) pixelsL[ size_t( iL ) ] = cL == 1 ? chromaL[ iL ].u : chromaL[ iL ].v;
					pL = pixelsL.data();
				}
				int64* outL = binnedL.data() + size_t( cL ) * iwL;
				int32 startL = 0;
				int64 carryL = 0;
				for( int32 colL = 0; colL < iwA; colL++ )
				{
					const int32 eL = colEndL[ size_t( colL ) ];
					const int64 wL = colCutL[ size_t( colL ) ];
					const int64 pEL = pL[ eL ];
					// Sums are scaled by 256. As wL is zero or negative, subtracting wL * pEL adds
					// this block's share of the end pixel. The next block counts that pixel whole,
					// and the negative carry takes the share off again, so the two shares add up
					// to one pixel.
					outL[ colL ] = 256 * byteSum( pL + startL, eL - startL ) + carryL - wL * pEL;
					carryL = wL * pEL;
					startL = eL;
				}
			}
			return binnedL.data();
		};
		// down the columns, all columns and channels of an output row together
		std::vector< int64 > carryL( nL, 0 ), accL( nL );
		int32 startL = 0;
		for( int32 rowOutL = 0; rowOutL < ihA; rowOutL++ )
		{
			const int32 eL = rowEndL[ size_t( rowOutL ) ];
			const int64 wL = rowCutL[ size_t( rowOutL ) ];
			int64* __restrict accPtrL = accL.data();
			int64* __restrict carryPtrL = carryL.data();
			// The carry is the negative share of the first source row that the output row above
			// has already used; it is zero for the first output row.
			std::copy( carryL.begin(), carryL.end(), accL.begin() );
			for( int32 jL = startL; jL < eL; jL++ )
			{
				const int64* __restrict binL = binnedRow( jL );
				for( size_t kL = 0; kL < nL; kL++ ) accPtrL[ kL ] += binL[ kL ];
			}
			// Fetched after the loop, since it overwrites the kept row. The next output row begins
			// with this same row and finds it still there.
			const int64* __restrict cutRowL = binnedRow( eL );
			uint8* __restrict dstL = outA.pixel( leftA, topA + rowOutL );
			for( int32 cL = 0; cL < channelsA; cL++ )
				for( size_t colL = 0, kL = size_t( cL ) * iwL; colL < iwL; colL++, kL++ )
				{
					const int64 partL = ( cutRowL[ kL ] * wL + 0x80 ) >> 8;
					// normA is 65536 over the block's area and the sums carry a factor of 256,
					// hence the shift by 24 after adding one half. For 2 x 2 pixels of 100, normA
					// is 16384 and the sum 102400; their product shifted by 24 is 100.
					const int64 vL = ( int64( normA ) * ( accPtrL[ kL ] - partL ) + 0x800000 ) >> 24;
					carryPtrL[ kL ] = partL;
					// stepA and normA are rounded separately, so the average can land slightly
					// outside a byte's range.
					dstL[ colL * 3 + size_t( cL ) ] = uint8( vL > 254 ? 255 : ( vL < 0 ? 0 : vL ) );
				}
			// the channels not resampled: a luminance scan leaves two of each pixel's three bytes
			if( channelsA == 1 )
				for( size_t colL = 0; colL < iwL; colL++ ) dstL[ colL * 3 + 1 ] = dstL[ colL * 3 + 2 ] = 128;
			else
				for( size_t colL = 0; colL < iwL; colL++ )
					for( int32 cL = channelsA; cL < 3; cL++ ) dstL[ colL * 3 + size_t( cL ) ] = 128;
			startL = eL;
		}
	}

	/** the margins around the inner picture, fading towards grey 128 */
	void fillBorder( vcf_Image3C& imgA, int32 leftA, int32 topA, int32 iwA, int32 ihA, float softeningA )
	{
		const int32 wL = imgA.widthE, hL = imgA.heightE;
		// Without softening, or with an inner picture too small to fade from, the margins become
		// plain grey. An inner size of 0 makes the whole image grey.
		if( softeningA == 0.0f || iwA < 2 || ihA < 2 )
		{
			// the rows above and below the inner picture whole, the rows beside it left and right of it
			for( int32 yL = 0; yL < hL; yL++ )
			{
				const bool besideL = iwA > 0 && ihA > 0 && yL >= topA && yL < topA + ihA;
				const int32 leftEndL = besideL ? std::max( 0, std::min( leftA, wL ) ) : wL;
				const int32 rightStartL = besideL ? std::max( leftEndL, std::min( leftA + iwA, wL ) ) : wL;
				if( leftEndL > 0 ) std::fill( imgA.pixel( 0, yL ), imgA.pixel( 0, yL ) + size_t( leftEndL ) * 3, uint8( 128 ) );
				if( rightStartL < wL ) std::fill( imgA.pixel( rightStartL, yL ), imgA.pixel( 0, yL ) + size_t( wL ) * 3, uint8( 128 ) );
			}
			return;
		}
		// The fade p * softeningA + 128 * ( 1 - softeningA ) in 16.16 fixed point. At 0.5 a pixel
		// of 200 becomes 164 one step out and 146 at the next. two() applies the same to the mean
		// of two pixels, hence twice bL and a shift of 17: 200 and 100 give 139.
		const int64 aL = std::llround( std::floor( double( softeningA ) * 65536.0 ) );
		const int64 bL = std::llround( std::floor( ( 1.0 - double( softeningA ) ) * 128.0 * 65536.0 ) );
		auto one = [ & ]( int32 pA ) { return uint8( std::max< int64 >( 0, std::min< int64 >( 255, ( aL * pA + bL ) >> 16 ) ) ); };
		auto two = [ & ]( int32 pA, int32 qA ) { return uint8( std::max< int64 >( 0, std::min< int64 >( 255, ( aL * ( pA + qA ) + 2 * bL ) >> 17 ) ) ); };
		auto rowFrom = [ & ]( int32 yA, int32 fromA )
		{
			for( int32 xL = leftA; xL < leftA + iwA; xL++ )
				for( int32 cL = 0; cL < 3; cL++ )
				{
					// The end columns have a neighbour on one side only within the inner picture's
					// width; the columns beyond are not filled yet, so the pixel straight across
					// is used alone.
					if( xL == leftA || xL == leftA + iwA - 1 ) imgA.pixel( xL, yA )[ cL ] = one( imgA.pixel( xL, fromA )[ cL ] );
					else imgA.pixel( xL, yA )[ cL ] = two( imgA.pixel( xL - 1, fromA )[ cL ], imgA.pixel( xL + 1, fromA )[ cL ] );
				}
		};
		auto colFrom = [ & ]( int32 xA, int32 fromA )
		{
			for( int32 yL = 0; yL < hL; yL++ )
				for( int32 cL = 0; cL < 3; cL++ )
				{
					if( yL == 0 || yL == hL - 1 ) imgA.pixel( xA, yL )[ cL ] = one( imgA.pixel( fromA, yL )[ cL ] );
					else imgA.pixel( xA, yL )[ cL ] = two( imgA.pixel( fromA, yL - 1 )[ cL ], imgA.pixel( fromA, yL + 1 )[ cL ] );
				}
		};
		// Each margin row is made from the one next to it on the inner side, so the order runs
		// outwards and the fade adds up. The columns follow the rows because they span the full
		// height and fill the corners from the margin rows just written.
		for( int32 yL = topA - 1; yL >= 0; yL-- ) rowFrom( yL, yL + 1 );
		for( int32 yL = topA + ihA; yL < hL; yL++ ) rowFrom( yL, yL - 1 );
		for( int32 xL = leftA - 1; xL >= 0; xL-- ) colFrom( xL, xL + 1 );
		for( int32 xL = leftA + iwA; xL < wL; xL++ ) colFrom( xL, xL - 1 );
	}
}

// Fills this image with tileA of srcA at scaleA and returns where its first pixel lies, with the
// scale as third value. originA is the position of the source's first pixel in the tile's
// coordinates, and a source pixel covers 2^halvingsA of their units.
ets_Float3DVec vcf_Image3C::create( const eim_Image& srcA, int32 halvingsA, const ets_Int2DVec& originA, const ets_IntRect& tileA, float scaleA,
                                    int32 colorFormatA, float softeningA, int32 channelsA )
{
	const char* sigL = "void vcf_Image3C::create( .... )";
	if( !srcA.isKindOf( eim_classIdArrG[ eim_SegmLCByteImage_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nunhandled image format", sigL );
	if( colorFormatA != 1 ) throw ert_Error( "%s:\nunhandled color format", sigL );
	const eim_SegmLCByteImage& srcL = static_cast< const eim_SegmLCByteImage& >( srcA );
	const eim_ByteImage& yL = srcL.yImage();
	const eim_UVByteImage& uvL = srcL.uvImage();
	// the chroma is read at luminance positions
	if( srcL.log2SizeRatio() != 0 || uvL.width() != yL.width() || uvL.height() != yL.height() )
		throw ert_Error( "%s:\neim_SegmLCByteImage::log2SizeRatio != 0", sigL );
	// Written as a negated comparison so that a NaN scale is refused too.
	if( !( scaleA > 0.0f ) || halvingsA < 0 || halvingsA > 30 ) throw ert_Error( "%s:\ninvalid scale %g or halving count %i", sigL, double( scaleA ), halvingsA );

	const int32 lL = halvingsA;
	// The shift rounds down for negative distances as well: -5 >> 1 is -3. A tile may thus begin
	// left of or above the source.
	const int32 x1L = ( tileA.vecMin.x - originA.x ) >> lL, x2L = ( tileA.vecMax.x - originA.x ) >> lL;
	const int32 y1L = ( tileA.vecMin.y - originA.y ) >> lL, y2L = ( tileA.vecMax.y - originA.y ) >> lL;
	// The scale counted in source pixels: scaleA 3 with one halving gives 1.5 source pixels per
	// output pixel.
	const double fL = double( scaleA ) * std::ldexp( 1.0, -lL );
	ets_IntRect clipL = ets_IntRect( x1L, y1L, x2L, y2L ).intersection( ets_IntRect( 0, 0, yL.width(), yL.height() ) );
	const int32 cwL = std::max( 0, clipL.width() ), chL = std::max( 0, clipL.height() );

	const int32 stepL = int32( std::lround( fL * 65536.0 ) );
	const int32 normL = int32( std::lround( 65536.0 / ( fL * fL ) ) );
	const double invL = 1.0 / fL;
	// The parts of the tile outside the source become margins in output pixels: 10 missing source
	// columns at fL 2 give 5.
	const int32 leftL = int32( std::lround( ( clipL.vecMin.x - x1L ) * invL ) );
	const int32 rightL = int32( std::lround( ( x2L - clipL.vecMax.x ) * invL ) );
	const int32 topL = int32( std::lround( ( clipL.vecMin.y - y1L ) * invL ) );
	const int32 bottomL = int32( std::lround( ( y2L - clipL.vecMax.y ) * invL ) );
	// Rounded down, so that output pixels do not reach past the clip: 101 columns at fL 2 give 50.
	const int32 iwL = int32( std::floor( cwL * invL ) ), ihL = int32( std::floor( chL * invL ) );
	if( stepL <= 0 ) throw ert_Error( "%s:\ninvalid scale %g", sigL, double( scaleA ) );
	size( iwL + leftL + rightL, ihL + topL + bottomL );
	colorFormatE = 3;

	if( cwL > 0 && chL > 0 && iwL > 0 && ihL > 0 )
	{
		ClipReader readerL{ yL, uvL, clipL.vecMin.x, clipL.vecMin.y };
		const int32 channelsL = std::max( 1, std::min( channelsA, 3 ) );
		// Above 1 an output pixel covers more than one source pixel and needs an average; up to 1
		// blending the neighbours is enough.
		if( fL <= 1.0 ) upsample( readerL, cwL, chL, stepL, *this, leftL, topL, iwL, ihL, channelsL );
		else downsample( readerL, cwL, chL, stepL, normL, *this, leftL, topL, iwL, ihL, channelsL );
	}
	// When nothing was resampled, sizes of 0 are passed so that the whole image counts as margin.
	fillBorder( *this, leftL, topL, cwL > 0 && chL > 0 ? iwL : 0, cwL > 0 && chL > 0 ? ihL : 0, softeningA );

	// With a left margin the inner picture starts at originA, so the first pixel lies leftL output
	// pixels before it: 5 at scale 2 gives -10. Otherwise it is the tile's edge rounded down to a
	// source pixel: distance 7 with one halving gives 6. The factor is multiplied in 64 bits
	// because x1L may be negative.
	const float oxL = float( originA.x ) + ( leftL >= 1 ? -float( leftL ) * scaleA : float( int64( x1L ) * ( int64( 1 ) << lL ) ) );
	const float oyL = float( originA.y ) + ( topL >= 1 ? -float( topL ) * scaleA : float( int64( y1L ) * ( int64( 1 ) << lL ) ) );
	return ets_Float3DVec( oxL, oyL, scaleA );
}
