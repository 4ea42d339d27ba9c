/*
 * Implements the RGB image and the chrominance (UV) image on shared pixel templates, together with
 * the bilinear warp of chrominance planes. The templates at the top handle mirroring, filling,
 * comparing, pasting and streaming for both pixel types, while the class methods check types and
 * sizes before calling them. Conversions into RGB pick their route by the type() number of the
 * source and only then cast. Rescaling works in stages through a reusable buffer image, whereas
 * warping walks over the destination and looks up source positions. Methods that resize the
 * destination first make sure that the source pixels do not live in it.
 */
#include "eim_ColorImages.h"

#include <cmath>
#include <utility>
#include "egr_Bitmap.h"
#include "egr_Init.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_Resample.h"
#include "eim_SegmLCByteImage.h"
#include "eim_MultiImages.h"
#include "ebs_Scalars.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// An empty plane gives hiA = -1, and clampi( 3, 0, -1 ) returns -1, which is no valid index.
	// Callers therefore rule out empty planes before they clamp.
	inline int32 clampi( int32 vA, int32 loA, int32 hiA ) { return vA < loA ? loA : ( vA > hiA ? hiA : vA ); }

	// Stops at half the width so that no pair is swapped back. With width 5, columns 0 and 4 and
	// columns 1 and 3 change places, and column 2 stays.
	template< class P > void mirrorRows( eim_TmplImage< P >& imageA )
	{
		for( int32 yL = 0; yL < imageA.heightE; yL++ )
			for( int32 xL = 0; xL < imageA.widthE / 2; xL++ )
				std::swap( imageA.pixel( xL, yL ), imageA.pixel( imageA.widthE - 1 - xL, yL ) );
	}

	// Pairs row yL with row heightE - 1 - yL; with an odd height the middle row stays where it is.
	template< class P > void mirrorColumns( eim_TmplImage< P >& imageA )
	{
		for( int32 yL = 0; yL < imageA.heightE / 2; yL++ )
			for( int32 xL = 0; xL < imageA.widthE; xL++ )
				std::swap( imageA.pixel( xL, yL ), imageA.pixel( xL, imageA.heightE - 1 - yL ) );
	}

	template< class P > void fillPixels( eim_TmplImage< P >& imageA, const P& valueA )
	{
		for( int32 iL = 0; iL < imageA.size(); iL++ ) imageA[ iL ] = valueA;
	}

	// Two empty images with the same width and height compare equal, as the loop then has nothing
	// to test. The pixel type only needs operator==.
	template< class P > bool samePixels( const eim_TmplImage< P >& aA, const eim_TmplImage< P >& bA )
	{
		if( aA.widthE != bA.widthE || aA.heightE != bA.heightE ) return false;
		for( int32 iL = 0; iL < aA.size(); iL++ )
			if( !( aA[ iL ] == bA[ iL ] ) ) return false;
		return true;
	}

	/** whether the placed section misses the destination entirely (the case that is reported) */
	bool sectionOutside( int32 xA, int32 yA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
	{
		// Position of the last covered column and row. With xA = -3 and a section 3 wide the last
		// column is -1, so the section lies wholly to the left. One that starts exactly at widthA
		// is not counted as outside; pastePlane then gets an empty column range.
		int32 lastXL = xA + sectionA.width() - 1, lastYL = yA + sectionA.height() - 1;
		return ( xA < 0 && lastXL < 0 ) || ( xA > widthA && lastXL > widthA ) || ( yA < 0 && lastYL < 0 ) || ( yA > heightA && lastYL > heightA );
	}

	/** pastes the placed section, clipped to the destination; outside the source the edge pixels repeat */
	template< class P > void pastePlane( eim_TmplImage< P >& dstA, int32 xA, int32 yA, const eim_TmplImage< P >& srcA, const ets_IntRect& sectionA )
	{
		// Clips in destination coordinates. With xA = -2, a section 5 wide and a destination 10
		// wide, columns 0 to 2 are written from source columns vecMin.x + 2 to vecMin.x + 4. The
		// source must not be empty and must be a different image, since pixels are written while
		// others are still to be read.
		int32 x0L = std::max( xA, 0 ), y0L = std::max( yA, 0 );
		int32 x1L = std::min( xA + sectionA.width(), dstA.widthE ), y1L = std::min( yA + sectionA.height(), dstA.heightE );
		for( int32 dyL = y0L; dyL < y1L; dyL++ )
		{
			int32 syL = clampi( sectionA.vecMin.y + dyL - yA, 0, srcA.heightE - 1 );
			for( int32 dxL = x0L; dxL < x1L; dxL++ )
				dstA.pixel( dxL, dyL ) = srcA.pixel( clampi( sectionA.vecMin.x + dxL - xA, 0, srcA.widthE - 1 ), syL );
		}
	}

	// Writes class id, version, size and pixels in that order. The matching read() methods call
	// ebs_Object::read first and then readPlane, which starts at the version.
	template< class P > void writePlane( esm_OutStream& outA, const eim_TmplImage< P >& imageA, const ebs_ClassId& cidA )
	{
		cidA.write( outA );
		ebs_Version( 100 ).write( outA );
		if( outA.isText() )
		{
			// readPlane expects these labels in this order, so a change of wording here must be
			// made there too.
			outA.write( "\nwidth = " ).write( imageA.widthE ).write( "\nheight = " ).write( imageA.heightE ).write( "\n" );
			for( int32 yL = 0; yL < imageA.heightE; yL++ )
			{
				for( int32 xL = 0; xL < imageA.widthE; xL++ )
				{
					if( xL > 0 ) outA.write( ", " );
					ebs_writeValue( outA, imageA.pixel( xL, yL ) );
				}
				outA.write( "\n" );
			}
			return;
		}
		// The binary form is width, height and then the pixel memory as it stands, which makes the
		// size and member order of P part of the stream format.
		outA.write( imageA.widthE ).write( imageA.heightE );
		// Computed in 64 bits, because the pixel count times the pixel size can exceed int32. An
		// empty image writes its header only.
		int64 nL = int64( imageA.size() ) * int64( sizeof( P ) );
		if( nL > 0 && outA._write( imageA.pixels(), nL ) < nL ) throw ert_Error( "%s: could not write the pixels", cidA.nameE );
	}

	// imageA and asImageA are the same object seen through its two bases: the first gives access
	// to the pixels, the second provides the virtual size() and classId().
	template< class P > void readPlane( esm_InStream& inA, eim_TmplImage< P >& imageA, eim_Image& asImageA, const char* signatureA )
	{
		ebs_Version versionL;
		versionL.read( inA );
		ebs_Version( 100 ).checkNewer( versionL, asImageA.classId() );
		int32 wL = 0, hL = 0;
		if( inA.isText() ) inA.expect( "width =" );
		inA.read( wL );
		if( inA.isText() ) inA.expect( "height =" );
		inA.read( hL );
		int64 nL = int64( wL ) * hL;
		// sizes from the stream are checked against what the stream still holds
		int64 minBytesL = inA.isText() ? 2 : int64( sizeof( P ) );
		// Negative sizes are tested one by one because two of them would give a positive product.
		// The limit on nL is tested before the multiplication, so that cannot overflow. A binary
		// chrominance plane of 100 x 50 needs 5000 * 2 = 10000 bytes; text needs at least 2 per
		// pixel. A negative remaining() skips the comparison.
		if( wL < 0 || hL < 0 || nL > 0x7FFFFFFF || ( inA.remaining() >= 0 && nL * minBytesL > inA.remaining() ) )
			inA.error( "%s: invalid image size %i x %i", signatureA, wL, hL );
		eim_emptyWithoutPixels( wL, hL );
		asImageA.size( wL, hL );
		if( inA.isText() )
		{
			for( int32 yL = 0; yL < hL; yL++ )
				for( int32 xL = 0; xL < wL; xL++ )
				{
					if( xL > 0 ) inA.expect( "," );
					ebs_readValue( inA, imageA.pixel( xL, yL ) );
				}
			return;
		}
		int64 bytesL = nL * int64( sizeof( P ) );
		// The image already has its new size at this point, so a short read leaves it only partly
		// filled from the stream.
		if( bytesL > 0 && inA._read( imageA.pixels(), bytesL ) < bytesL ) inA.error( "%s: the stream ends inside the pixels", signatureA );
	}
}

// ---------------------------------------------------------------------------
// RGB image

eim_RGBByteImage::eim_RGBByteImage( const eim_RGBByteImage& imageA ) : ert_RefCounter(), eim_TmplImage< ebs_RGBByte >(), eim_Image()
{
	// The bases are default-constructed and the pixels assigned afterwards, so the new object
	// starts with its own reference counter state instead of a copied one. The cast selects the
	// eim_Image overload.
	operator=( static_cast< const eim_Image& >( imageA ) );
}

eim_RGBByteImage::eim_RGBByteImage( const eim_Image& imageA )
{
	operator=( imageA );
}

eim_RGBByteImage::eim_RGBByteImage( const ebs_Object& objectA )
{
	operator=( objectA );
}

eim_RGBByteImage::~eim_RGBByteImage()
{
}

const ebs_ClassId& eim_RGBByteImage::classId() const
{
	return eim_cid( eim_RGBByteImage_ID );
}

void eim_RGBByteImage::size( int32 widthA, int32 heightA )
{
	sizePixels( widthA, heightA, "void eim_RGBByteImage::size( int32 widthA, int32 heightA )" );
}

void eim_RGBByteImage::clear()
{
	ert_TmplArr< ebs_RGBByte >::clear();
	// The array's clear() is called by its qualified name, and the dimensions are reset here so
	// that they agree with the emptied array.
	widthE = heightE = 0;
}

void eim_RGBByteImage::fill( const ebs_RGBByte& valueA )
{
	fillPixels( *this, valueA );
}

// Accepts RGB (6), segmented luminance/chrominance (9) and grey (1) sources. An unknown type
// throws before anything is resized, so the image then keeps its content.
eim_Image& eim_RGBByteImage::operator=( const eim_Image& imageA )
{
	// Assignment to itself must stop here, before size() touches the pixels that would be read.
	if( &imageA == this ) return *this;
	switch( imageA.type() )
	{
		case 6:
		{
			const eim_RGBByteImage& sL = dynamic_cast< const eim_RGBByteImage& >( imageA );
			size( sL.widthE, sL.heightE );
			for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = sL.dataE[ iL ];
			return *this;
		}
		case 9:
		{
			// every luminance pixel with the pair of its chrominance cell
			const eim_SegmLCByteImage& sL = dynamic_cast< const eim_SegmLCByteImage& >( imageA );
			const eim_ByteImage& yL = sL.yImage();
			const eim_UVByteImage& uvL = sL.uvImage();
			size( yL.width(), yL.height() );
			// With an empty chrominance plane the clamping below would produce index -1. The test
			// comes after size(), so the image has already taken on the luminance dimensions when
			// this throws.
			if( sizeE > 0 && uvL.size() == 0 ) throw ert_Error( "eim_Image& eim_RGBByteImage::operator=( const eim_Image& imageA ): chrominance plane is empty" );
			int32 rL = sL.log2SizeRatioE;
			for( int32 yyL = 0; yyL < heightE; yyL++ )
			{
				// The shift maps a luminance row to its chrominance row. With rL = 1 and offset 0,
				// rows 0 and 1 use cell 0 and rows 2 and 3 use cell 1; with offset 1, row 1
				// already uses cell 1. Clamping repeats the border cells where the chrominance
				// plane does not reach.
				int32 cyL = clampi( ( yyL + sL.uvOffsetYE ) >> rL, 0, uvL.height() - 1 );
				for( int32 xL = 0; xL < widthE; xL++ )
				{
					const ebs_UVByte& cL = uvL.pixel( clampi( ( xL + sL.uvOffsetXE ) >> rL, 0, uvL.width() - 1 ), cyL );
					pixel( xL, yyL ) = eim_yuvToRgb( yL.pixel( xL, yyL ), cL.u, cL.v );
				}
			}
			return *this;
		}
		case 1:
		{
			const eim_ByteImage& sL = dynamic_cast< const eim_ByteImage& >( imageA );
			size( sL.width(), sL.height() );
			for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ].r = dataE[ iL ].g = dataE[ iL ].b = sL.data()[ iL ];
			return *this;
		}
		default:
			throw ert_Error( "eim_Image& eim_RGBByteImage::operator=( const eim_Image& imageA ): attempt to copy an unhandled type" );
	}
}

// Tries three kinds of source in turn: an image, an eim_PreImage that fills this object itself,
// and a bitmap object. Anything else throws with both class names.
ebs_Object& eim_RGBByteImage::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( eim_cid( eim_Image_ID ) ) ) return operator=( dynamic_cast< const eim_Image& >( objectA ) );
	if( objectA.isKindOf( eim_cid( eim_PreImage_ID ) ) )
	{
		dynamic_cast< const eim_PreImage& >( objectA ).getRGBByteImage( *this );
		return *this;
	}
	// The static_cast selects the egr_Bitmap overload; an egr_BitmapObj is an ebs_Object as well,
	// so the overload must be named through the type.
	if( objectA.isKindOf( ebs_classId( egr_BitmapObj_ID ) ) )
		return operator=( static_cast< const egr_Bitmap& >( dynamic_cast< const egr_BitmapObj& >( objectA ) ) );
	throw ert_Error( "%s:\ncannot convert %s into %s", "ebs_Object& eim_RGBByteImage::operator=( const ebs_Object& objectA )",
	                 objectA.classId().nameE, classId().nameE );
}

eim_RGBByteImage& eim_RGBByteImage::operator=( const egr_Bitmap& bitmapA )
{
	egr_PixelType typeL = bitmapA.pixelType();
	// Tested before size(), so a refused bitmap leaves the image unchanged.
	if( !egr_isPixelType( typeL ) )
		throw ert_NotImplementedError( "eim_RGBByteImage& eim_RGBByteImage::operator=( const egr_Bitmap& bitmapA ): assignment of bitmap of pixel type '%i' is not implemented",
		                               int32( typeL ) );
	size( bitmapA.width(), bitmapA.height() );
	for( int32 yL = 0; yL < heightE; yL++ )
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			uint32 pL = bitmapA.pixel( xL, yL );
			ebs_RGBByte& cL = pixel( xL, yL );
			switch( typeL )
			{
				case egr_BIT_MASK: cL.r = cL.g = cL.b = pL != 0 ? 255 : 0; break;
				case egr_BYTE_GRAY: cL.r = cL.g = cL.b = uint8( pL ); break;
				// Each 5-bit channel moves to the top of its byte and the low three bits stay 0,
				// so full red 0x7C00 becomes 248, not 255. For blue, the cast to uint8 drops the
				// red and green bits that the shift pushes beyond bit 7.
				case egr_SHORT_555_RGB: cL.r = uint8( ( pL & 0x7C00 ) >> 7 ); cL.g = uint8( ( pL & 0x3E0 ) >> 2 ); cL.b = uint8( pL << 3 ); break;
				// Green has six bits here, so its maximum 0x7E0 becomes 252, while red and blue
				// reach 248.
				case egr_SHORT_565_RGB: cL.r = uint8( ( pL & 0xF800 ) >> 8 ); cL.g = uint8( ( pL & 0x7E0 ) >> 3 ); cL.b = uint8( pL << 3 ); break;
				// The remaining types are read as red in bits 16 to 23, green in 8 to 15 and blue
				// in 0 to 7; bits above 23 are ignored.
				default: cL.r = uint8( pL >> 16 ); cL.g = uint8( pL >> 8 ); cL.b = uint8( pL ); break;
			}
		}
	return *this;
}

egr_Bitmap& eim_RGBByteImage::convertTo( egr_Bitmap& bitmapA ) const
{
	egr_PixelType typeL = bitmapA.pixelType();
	// egr_string is called only for a valid type; the message uses "unknown" for the others.
	if( typeL == egr_BIT_MASK || !egr_isPixelType( typeL ) )
		throw ert_NotImplementedError( "egr_Bitmap& eim_RGBByteImage::convertTo( egr_Bitmap& bitmapA ) const: export of image to pixeltype '%s' is not implemented",
		                               egr_isPixelType( typeL ) ? egr_string( typeL ).cStr() : "unknown" );
	// A bitmap that already has the right size and memory is written in place. Otherwise it is
	// created anew with its own pixel type and alignment, so the caller chooses the format through
	// the bitmap passed in.
	if( bitmapA.width() != widthE || bitmapA.height() != heightE || bitmapA.data() == nullptr )
		bitmapA.create( typeL, widthE, heightE, bitmapA.alignExp() );
	for( int32 yL = 0; yL < heightE; yL++ )
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			const ebs_RGBByte& cL = pixel( xL, yL );
			uint32 rL = cL.r, gL = cL.g, bL = cL.b, vL;
			switch( typeL )
			{
				case egr_BYTE_GRAY: vL = eim_rgbToY( int32( rL ), int32( gL ), int32( bL ) ); break;
				// Keeps the top five bits of each channel: red 255 gives 248 << 7 = 0x7C00.
				// Reading that back yields 248, so a round trip through this format loses the low
				// three bits.
				case egr_SHORT_555_RGB: vL = ( ( gL & 248 ) << 2 ) | ( ( rL & 248 ) << 7 ) | ( bL >> 3 ); break;
				// Green keeps six bits here: 252 << 3 = 0x7E0.
				case egr_SHORT_565_RGB: vL = ( ( gL & 252 ) << 3 ) | ( ( rL & 248 ) << 8 ) | ( bL >> 3 ); break;
				default: vL = ( rL << 16 ) | ( gL << 8 ) | bL; break;
			}
			bitmapA.pixel( xL, yL, vL );
		}
	return bitmapA;
}

bool eim_RGBByteImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) ) return false;
	// The reference cast throws std::bad_cast for any other class, so this line relies on the base
	// comparison having turned such images away.
	return samePixels( *this, dynamic_cast< const eim_RGBByteImage& >( imageA ) );
}

namespace
{
	// Shared by += and -=, with the sign as the only difference in the arithmetic. Each channel is
	// read before it is written, so imageA may be the same image.
	eim_Image& rgbArithmetic( eim_RGBByteImage& thisA, const eim_Image& imageA, bool addA )
	{
		const char* sigL = addA ? "eim_Image& eim_RGBByteImage::operator+=( const eim_Image& imageA )"
		                        : "eim_Image& eim_RGBByteImage::operator-=( const eim_Image& imageA )";
		// Size is tested before type, so an image that fails both raises the range error.
		if( imageA.width() != thisA.widthE || imageA.height() != thisA.heightE ) throw ert_RangeError( "%s: sizes do not fit", sigL );
		if( imageA.type() != 6 ) throw ert_Error( "%s: attempt to %s an unhandled type", sigL, addA ? "add" : "subtract" );
		const eim_RGBByteImage& sL = dynamic_cast< const eim_RGBByteImage& >( imageA );
		int32 signL = addA ? 1 : -1;
		for( int32 iL = 0; iL < thisA.size(); iL++ )
		{
			ebs_RGBByte& pL = thisA[ iL ];
			const ebs_RGBByte& qL = sL[ iL ];
			// The sum is formed in int32, so 200 + 100 = 300 or 20 - 50 = -30 reaches eim_saturate
			// intact instead of wrapping around in a byte.
			pL.r = uint8( eim_saturate( pL.r + signL * qL.r ) );
			pL.g = uint8( eim_saturate( pL.g + signL * qL.g ) );
			pL.b = uint8( eim_saturate( pL.b + signL * qL.b ) );
		}
		return thisA;
	}
}

eim_Image& eim_RGBByteImage::operator+=( const eim_Image& imageA ) { return rgbArithmetic( *this, imageA, true ); }
eim_Image& eim_RGBByteImage::operator-=( const eim_Image& imageA ) { return rgbArithmetic( *this, imageA, false ); }

void eim_RGBByteImage::copy( const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// The next step resizes this image, which would destroy the source if both were the same.
	if( &imageA == this ) throw ert_Error( "eim_RGBByteImage::copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image" );
	size( sectionA.width(), sectionA.height() );
	copy( 0, 0, imageA, sectionA );
}

void eim_RGBByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA )
{
	copy( xA, yA, imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
}

void eim_RGBByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// An empty source has no edge pixel to repeat, so it must not reach pastePlane. This return
	// comes before the type test, so an empty image of any type is accepted silently.
	if( imageA.size() == 0 ) return;
	if( sectionOutside( xA, yA, sectionA, widthE, heightE ) )
	{
		// A section that misses the destination is only reported; the caller gets no exception and
		// the pixels stay as they are.
		ert_print( "eim_RGBByteImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle" );
		return;
	}
	if( imageA.type() != 6 ) throw ert_Error( "eim_RGBByteImage::copy( const eim_Image&, const ets_IntRect& ): source image type unknown" );
	if( &imageA == this )
	{
		// Source and destination areas may overlap, so the paste reads from a full copy and never
		// meets pixels it has just written.
		eim_RGBByteImage copyL( *this );
		pastePlane( *this, xA, yA, copyL, sectionA );
		return;
	}
	pastePlane( *this, xA, yA, dynamic_cast< const eim_RGBByteImage& >( imageA ), sectionA );
}

void eim_RGBByteImage::mirrorX() { mirrorRows( *this ); }
void eim_RGBByteImage::mirrorY() { mirrorColumns( *this ); }

namespace
{
	// Averages neighbouring columns with halves rounded up: 10 and 13 give ( 10 + 13 + 1 ) >> 1 =
	// 12. An odd last column is dropped, so width 5 becomes 2.
	void rgbHalveWidth( const eim_RGBByteImage& srcA, eim_RGBByteImage& dstA )
	{
		int32 wL = srcA.widthE / 2, hL = srcA.heightE;
		dstA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ )
			{
				const ebs_RGBByte& aL = srcA.pixel( 2 * xL, yL );
				const ebs_RGBByte& bL = srcA.pixel( 2 * xL + 1, yL );
				ebs_RGBByte& oL = dstA.pixel( xL, yL );
				oL.r = uint8( ( aL.r + bL.r + 1 ) >> 1 );
				oL.g = uint8( ( aL.g + bL.g + 1 ) >> 1 );
				oL.b = uint8( ( aL.b + bL.b + 1 ) >> 1 );
			}
	}

	// Does the same for pairs of rows; an odd last row is left out.
	void rgbHalveHeight( const eim_RGBByteImage& srcA, eim_RGBByteImage& dstA )
	{
		int32 wL = srcA.widthE, hL = srcA.heightE / 2;
		dstA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ )
			{
				const ebs_RGBByte& aL = srcA.pixel( xL, 2 * yL );
				const ebs_RGBByte& bL = srcA.pixel( xL, 2 * yL + 1 );
				ebs_RGBByte& oL = dstA.pixel( xL, yL );
				oL.r = uint8( ( aL.r + bL.r + 1 ) >> 1 );
				oL.g = uint8( ( aL.g + bL.g + 1 ) >> 1 );
				oL.b = uint8( ( aL.b + bL.b + 1 ) >> 1 );
			}
	}

}

// Uses this image and the buffer image as the two working planes, so the present pixels of this
// image are lost. The static_cast requires that bufferImagePtrE holds an RGB image, which
// rescale() ensures, and rescale() afterwards takes the result from the buffer.
int32 eim_RGBByteImage::sampleWidthDown( int32 widthA )
{
	return eim_halveAlternating( *this, static_cast< eim_RGBByteImage& >( *bufferImagePtrE ), widthA, true, rgbHalveWidth );
}

int32 eim_RGBByteImage::sampleHeightDown( int32 heightA )
{
	return eim_halveAlternating( *this, static_cast< eim_RGBByteImage& >( *bufferImagePtrE ), heightA, false, rgbHalveHeight );
}

ets_IntRect eim_RGBByteImage::rescale( const eim_Image& imageA, int32 widthA, int32 heightA )
{
	return rescale( imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ), widthA, heightA );
}

// Copies the section into the buffer image, shrinks it by repeated halving where the target is
// smaller, and interpolates the rest of the way. The returned rectangle is the section with its
// right and lower edges moved in by the amounts that the halving steps report.
ets_IntRect eim_RGBByteImage::rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	if( imageA.type() != 6 && imageA.type() != 7 )
		throw ert_Error( "eim_RGBByteImage::rescale( const eim_Image&, const ets_IntRect&, int32, int32 ): only color image types are supported" );
	ets_IntRect resultL( sectionA );
	if( sectionA.isEmpty() )
	{
		size( 0, 0 );
		return resultL;
	}
	// The buffer is kept between calls and replaced only if it is missing or of another type,
	// which makes the unchecked cast below valid.
	if( bufferImagePtrE.isNull() || bufferImagePtrE->type() != 6 ) bufferImagePtrE = ert_handOver( new eim_RGBByteImage() );
	eim_RGBByteImage& workL = static_cast< eim_RGBByteImage& >( *bufferImagePtrE );
	// From here on only the buffer is read. That allows imageA to be this image, although the
	// halving steps and size() overwrite it.
	workL.copy( imageA, sectionA );
	// Halving is only for shrinking; an enlarged or equal dimension goes directly to the
	// interpolation.
	if( widthA > 0 && widthA < sectionA.width() ) resultL.vecMax.x -= sampleWidthDown( widthA );
	if( heightA > 0 && heightA < sectionA.height() ) resultL.vecMax.y -= sampleHeightDown( heightA );
	// If halving has reached the target exactly, a plain copy is enough.
	if( workL.widthE == widthA && workL.heightE == heightA )
	{
		operator=( workL );
		return resultL;
	}
	size( widthA, heightA );
	// A target without pixels ends here, before the grid is computed.
	if( sizeE == 0 ) return resultL;
	int32 swL = workL.widthE, shL = workL.heightE;
	eim_resampleGrid( widthA, heightA, swL, shL, [ & ]( int32 iL, int32 jL, int32 x0L, int32 x1L, float fxL, int32 y0L, int32 y1L, float fyL )
	{
		{
			const ebs_RGBByte &p00 = workL.pixel( x0L, y0L ), &p01 = workL.pixel( x1L, y0L );
			const ebs_RGBByte &p10 = workL.pixel( x0L, y1L ), &p11 = workL.pixel( x1L, y1L );
			auto blend = [ & ]( uint8 aA, uint8 bA, uint8 cA, uint8 dA )
			{
				// Each product is cut to an integer before the sum. With both pixels 101 and fxL =
				// 0.5 this gives 50 + 50 = 100, so a uniform area can come out one lower than its
				// source.
				int32 topL = eim_saturate( int32( float( aA ) * ( 1.0f - fxL ) ) + int32( float( bA ) * fxL ) );
				int32 botL = eim_saturate( int32( float( cA ) * ( 1.0f - fxL ) ) + int32( float( dA ) * fxL ) );
				return uint8( eim_saturate( int32( fyL * float( botL ) + ( 1.0f - fyL ) * float( topL ) ) ) );
			};
			ebs_RGBByte& oL = pixel( iL, jL );
			oL.r = blend( p00.r, p01.r, p10.r, p11.r );
			oL.g = blend( p00.g, p01.g, p10.g, p11.g );
			oL.b = blend( p00.b, p01.b, p10.b, p11.b );
		}
	} );
	return resultL;
}

// Goes over the destination and fetches for each pixel the source position it comes from, so that
// no destination pixel is left out or written twice. Positions beyond the source take the nearest
// edge pixel.
void eim_RGBByteImage::warp( const eim_Image& imageA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA )
{
	if( !imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) && !imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) )
		throw ert_Error( "warp: only eim_RGBByteImage or eim_ByteImage allowed as first argument" );
	eim_RGBByteImage tmpL;
	const eim_RGBByteImage* sPtrL;
	// The source needs its own RGB copy in two cases: if it is this image, since size() below
	// changes it, and if it is grey, since the sampling reads RGB pixels. The assignment to tmpL
	// converts as needed.
	if( &imageA == this || imageA.type() == 1 )
	{
		tmpL = imageA;
		sPtrL = &tmpL;
	}
	else sPtrL = &dynamic_cast< const eim_RGBByteImage& >( imageA );
	const eim_RGBByteImage& sL = *sPtrL;
	size( widthA, heightA );
	if( sL.widthE == 0 || sL.heightE == 0 )
	{
		// There is nothing to sample in an empty source, yet the destination still gets the
		// requested size, filled with a default pixel.
		fill( ebs_RGBByte() );
		return;
	}
	// altA leads from source to destination and the loop needs the opposite direction, hence the
	// inversion. It is done on a copy because altA is const.
	ets_Float2DAlt invL( altA );
	invL.invert();
	const ets_Float2DMat& mL = invL.mat;
	int32 wL = sL.widthE, hL = sL.heightE;
	for( int32 yL = 0; yL < heightA; yL++ )
	{
		// The start position is computed afresh for each row and then advanced by one matrix
		// column per pixel, so rounding errors of the additions do not carry over to the next row.
		float pxL = invL.vec.x + mL.a12 * float( yL ), pyL = invL.vec.y + mL.a22 * float( yL );
		for( int32 xL = 0; xL < widthA; xL++, pxL += mL.a11, pyL += mL.a21 )
		{
			// Acts as a floor under the default rounding mode: 2.3 becomes 1.81001 and rounds to
			// 2, leaving the fraction 0.3. Subtracting exactly 0.5 would turn 3.0 into the tie
			// 2.5, which rounds to the even 2; with 0.49999 it gives 3.
			int32 ixL = int32( lrintf( pxL - 0.49999f ) ), iyL = int32( lrintf( pyL - 0.49999f ) );
			float fxL = pxL - float( ixL ), fyL = pyL - float( iyL );
			int32 c0L, c1L, r0L, r1L;
			// Outside the source both columns are the edge column. The last column belongs to this
			// case too, as it has no right neighbour and ixL + 1 would lie outside the row.
			if( ixL < 0 ) { c0L = c1L = 0; fxL = 0.0f; }
			else if( ixL >= wL - 1 ) { c0L = c1L = wL - 1; fxL = 0.0f; }
			else { c0L = ixL; c1L = ixL + 1; }
			// The same rule for rows keeps r1L within the image.
			if( iyL < 0 ) { r0L = r1L = 0; fyL = 0.0f; }
			else if( iyL >= hL - 1 ) { r0L = r1L = hL - 1; fyL = 0.0f; }
			else { r0L = iyL; r1L = iyL + 1; }
			const ebs_RGBByte &p00 = sL.pixel( c0L, r0L ), &p01 = sL.pixel( c1L, r0L ), &p10 = sL.pixel( c0L, r1L ), &p11 = sL.pixel( c1L, r1L );
			auto blend = [ & ]( uint8 aA, uint8 bA, uint8 cA, uint8 dA )
			{
				// Rounds once, after all four weights are applied. The fractions stay within about
				// 0.00001 of the range 0 to 1, so the rounded result fits a byte without
				// saturation.
				return uint8( lrintf( ( float( dA ) * fxL + float( cA ) * ( 1.0f - fxL ) ) * fyL + ( float( bA ) * fxL + float( aA ) * ( 1.0f - fxL ) ) * ( 1.0f - fyL ) ) );
			};
			ebs_RGBByte& oL = pixel( xL, yL );
			oL.r = blend( p00.r, p01.r, p10.r, p11.r );
			oL.g = blend( p00.g, p01.g, p10.g, p11.g );
			oL.b = blend( p00.b, p01.b, p10.b, p11.b );
		}
	}
}

void eim_RGBByteImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	if( sizeE == 0 ) return;
	egr_Bitmap bitmapL;
	// Drawing goes through a temporary bitmap; its type and size are set first so that convertTo()
	// can fill it in place.
	bitmapL.create( egr_LONG_RGB, widthE, heightE, 2 );
	convertTo( bitmapL );
	graphicsA.drawBitmap( xA, yA, widthE, heightE, bitmapL, 0, 0, widthE, heightE );
}

void eim_RGBByteImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	if( sizeE == 0 ) return;
	eim_RGBByteImage tmpL;
	// The scaled picture is built in a temporary with its own buffer image, so painting leaves
	// this object unchanged. A target without pixels is caught by the empty test of the inner
	// paint().
	tmpL.rescale( *this, widthA, heightA );
	tmpL.paint( graphicsA, xA, yA );
}

esm_OutStream& eim_RGBByteImage::write( esm_OutStream& outA ) const
{
	int32 ioL = int32( outA.ioType() );
	// The test relies on the picture formats being consecutive from esm_IO_TIFF to esm_IO_PPM. A
	// constant placed between them would be treated as a picture format here and in read().
	if( ioL >= esm_IO_TIFF && ioL <= esm_IO_PPM )
	{
		egr_Bitmap bitmapL;
		bitmapL.create( egr_LONG_RGB, widthE, heightE, 2 );
		convertTo( bitmapL );
		return bitmapL.write( outA );
	}
	writePlane( outA, *this, classId() );
	return outA;
}

esm_InStream& eim_RGBByteImage::read( esm_InStream& inA )
{
	int32 ioL = int32( inA.ioType() );
	// Must cover the same range as in write(), or a stream would be read by the wrong route.
	if( ioL >= esm_IO_TIFF && ioL <= esm_IO_PPM )
	{
		egr_Bitmap bitmapL;
		bitmapL.read( inA );
		// Sizes this image to the bitmap and unpacks its pixels; an unsupported pixel type throws
		// there.
		operator=( bitmapL );
		return inA;
	}
	ebs_Object::read( inA );
	readPlane( inA, *this, *this, "esm_InStream& eim_RGBByteImage::read( esm_InStream& inA )" );
	return inA;
}

// ---------------------------------------------------------------------------
// chrominance image

eim_UVByteImage::eim_UVByteImage( const eim_UVByteImage& imageA ) : ert_RefCounter(), eim_TmplImage< ebs_UVByte >(), eim_Image()
{
	operator=( static_cast< const eim_Image& >( imageA ) );
}

eim_UVByteImage::eim_UVByteImage( const eim_Image& imageA )
{
	operator=( imageA );
}

eim_UVByteImage::eim_UVByteImage( int32 widthA, int32 heightA, bool shrinkA )
{
	size( widthA, heightA );
	// Set after size(), so the first allocation takes place before shrinkA has any effect.
	exactFitE = shrinkA;
}

eim_UVByteImage::~eim_UVByteImage()
{
}

const ebs_ClassId& eim_UVByteImage::classId() const
{
	return eim_cid( eim_UVByteImage_ID );
}

void eim_UVByteImage::size( int32 widthA, int32 heightA )
{
	sizePixels( widthA, heightA, "void eim_UVByteImage::size( int32 widthA, int32 heightA )" );
}

void eim_UVByteImage::clear()
{
	ert_TmplArr< ebs_UVByte >::clear();
	widthE = heightE = 0;
}

void eim_UVByteImage::fill( const ebs_UVByte& valueA )
{
	fillPixels( *this, valueA );
}

eim_Image& eim_UVByteImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	// Only another chrominance image is accepted; unlike the RGB image, no conversion from other
	// image types takes place here.
	if( imageA.type() != 8 )
		throw ert_Error( "eim_Image& eim_UVByteImage::operator=( const eim_Image& imageA ): attempt to copy an unhandled type \"%s\"",
		                 eim_imageTypeName( imageA.type() ).cStr() );
	const eim_UVByteImage& sL = dynamic_cast< const eim_UVByteImage& >( imageA );
	size( sL.widthE, sL.heightE );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = sL.dataE[ iL ];
	return *this;
}

ebs_Object& eim_UVByteImage::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( eim_cid( eim_Image_ID ) ) ) return operator=( dynamic_cast< const eim_Image& >( objectA ) );
	if( objectA.isKindOf( eim_cid( eim_PreImage_ID ) ) )
	{
		dynamic_cast< const eim_PreImage& >( objectA ).getUVByteImage( *this );
		return *this;
	}
	throw ert_Error( "%s:\ncannot convert %s into %s", "ebs_Object& eim_UVByteImage::operator=( const ebs_Object& objectA )",
	                 objectA.classId().nameE, classId().nameE );
}

bool eim_UVByteImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) ) return false;
	return samePixels( *this, dynamic_cast< const eim_UVByteImage& >( imageA ) );
}

void eim_UVByteImage::copy( const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// Refused before size() could alter the pixels that are to be copied.
	if( &imageA == this )
		throw ert_Error( "%s:\n: destination and source is the same image", "void eim_UVByteImage::copy( const eim_Image& imageA, const ets_IntRect& sectionA )" );
	size( sectionA.width(), sectionA.height() );
	copy( 0, 0, imageA, sectionA );
}

void eim_UVByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA )
{
	copy( xA, yA, imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
}

void eim_UVByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA )
{
	const char* sigL = "void eim_UVByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA )";
	// Class and identity are tested before the empty case, so a foreign image or this image itself
	// throws even if it has no pixels. Pasting an image into itself is refused here, whereas the
	// RGB version works from a copy.
	if( !imageA.isKindOf( eim_cid( eim_UVByteImage_ID ) ) ) throw ert_Error( "%s:\n: source image (%s) not handled", sigL, imageA.classId().nameE );
	if( &imageA == this ) throw ert_Error( "%s:\ndestination and source is the same image", sigL );
	if( imageA.size() == 0 ) return;
	if( sectionOutside( xA, yA, sectionA, widthE, heightE ) )
	{
		ert_print( "%s:\nno section shared by destination and source rectangle", sigL );
		return;
	}
	pastePlane( *this, xA, yA, dynamic_cast< const eim_UVByteImage& >( imageA ), sectionA );
}

void eim_UVByteImage::mirrorX() { mirrorRows( *this ); }
void eim_UVByteImage::mirrorY() { mirrorColumns( *this ); }

esm_OutStream& eim_UVByteImage::write( esm_OutStream& outA ) const
{
	writePlane( outA, *this, classId() );
	return outA;
}

esm_InStream& eim_UVByteImage::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// ebs_Object::read has to run first, as readPlane begins at the version that follows the class
	// id.
	readPlane( inA, *this, *this, "esm_InStream& eim_UVByteImage::read( esm_InStream& inA )" );
	return inA;
}

// ---------------------------------------------------------------------------
// chrominance warp

static_assert( sizeof( ebs_UVByte ) == 2, "chrominance pairs are two packed bytes" );

// Checks the request and then leaves the sampling to the byte-channel warp, treating each
// chrominance pair as two interleaved channels.
void eim_filterWarp( eim_UVByteImage& dstA, const eim_UVByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                     ebs_ByteArr& bufferA, float maxStepA, bool bilinearA )
{
	if( !bilinearA )
		throw ert_Error( "%s:\nPixel replication is not implemented for this image type. Use interpolation.", "void eim_filterWarp( eim_UVByteImage& dstImageA, .... )" );
	// A matrix with determinant 0 has no inverse, and an empty source has nothing to sample. In
	// both cases the destination gets the requested size and zero pairs.
	if( srcA.width() == 0 || srcA.height() == 0 || altA.mat.det() == 0.0f )
	{
		dstA.size( widthA, heightA );
		dstA.fill( ebs_UVByte{ 0, 0 } );
		return;
	}
	// Sizing the destination is passed in as a callback, so that the warp decides when it happens.
	// That matters if dstA and srcA are the same image, because resizing would disturb pixels
	// still to be read; the comparison of addresses tells the warp about it. Bilinear is fixed to
	// true, since false was rejected above.
	eim_fixedPointWarp< 2 >( reinterpret_cast< const uint8* >( srcA.data() ), srcA.width(), srcA.height(), &dstA == &srcA, altA, widthA, heightA,
	                         bufferA, maxStepA, true, [ & ]() { dstA.size( widthA, heightA ); return reinterpret_cast< uint8* >( dstA.data() ); } );
}

void eim_filterWarp( eim_UVByteImage& dstA, const eim_UVByteImage& srcA, const ets_Float2DAlt& altA, int32 widthA, int32 heightA,
                     float maxStepA, bool bilinearA )
{
	// This array lives for one call only; code that warps many planes can pass its own to the
	// other overload.
	ebs_ByteArr bufferL;
	eim_filterWarp( dstA, srcA, altA, widthA, heightA, bufferL, maxStepA, bilinearA );
}
