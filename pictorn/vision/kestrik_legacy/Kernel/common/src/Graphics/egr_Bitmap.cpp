/*
 * Holds a pixel array in one of six layouts, from 1 to 32 bits per pixel, and converts, copies,
 * scales, streams and draws on it. Pixels are reached through pixelsE, which points either into
 * the buffer of dataE or at memory attached by the caller. create and attach both go through
 * lineBytes for the checks and the row length, then through setLayout for the fields that the rest
 * relies on. Copies and conversions turn pixel numbers from one layout into another in the helpers
 * at the top, while the drawing methods clip to a rectangle and write a ready-made pixel value.
 * egr_BitmapObj wraps the bitmap as an ebs_Object and puts the base-class data before the pixels
 * in object streams.
 */
#include "egr_Bitmap.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <utility>
#include "egr_Codecs.h"
#include "egr_Init.h"
#include "ebs_Scalars.h"
#include "ert_Functions.h"
#include "esm_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Indexed by the enum value, so the order must follow egr_PixelType. The same strings are
	// written to and parsed from the text stream form, so a changed name makes existing text
	// streams unreadable.
	const char* const pixelTypeNamesG[ 6 ] =
	{
		"egr_BIT_MASK", "egr_BYTE_GRAY", "egr_SHORT_555_RGB", "egr_SHORT_565_RGB", "egr_LONG_RGB", "egr_LONG_ARGB"
	};

	// Accepts values outside the enum, so error messages can use it for a type that has just been
	// found invalid.
	const char* typeName( egr_PixelType typeA )
	{
		return egr_isPixelType( typeA ) ? pixelTypeNamesG[ typeA ] : "unknown";
	}

	inline int32 mini( int32 aA, int32 bA ) { return aA < bA ? aA : bA; }
	inline int32 maxi( int32 aA, int32 bA ) { return aA > bA ? aA : bA; }

	// the conversions shared by import and copyNearest
	inline uint32 greyTo565( uint32 gA ) { return ( ( gA & 0xF8 ) << 8 ) + ( ( gA & 0xFC ) << 3 ) + ( gA >> 3 ); }
	// Keeps the top 5, 6 and 5 bits of red, green and blue, and the masks drop a top alpha byte.
	// 0xFF8040 gives 0xF800 + 0x0400 + 0x0008 = 0xFC08.
	inline uint32 rgbTo565( uint32 pA ) { return ( ( pA >> 8 ) & 0xF800 ) + ( ( pA & 0xFC00 ) >> 5 ) + ( ( pA & 0xFF ) >> 3 ); }
	inline uint32 rgbTo555( uint32 pA ) { return ( ( pA & 0xF80000 ) >> 9 ) | ( ( pA & 0xF800 ) >> 6 ) | ( ( pA & 0xFF ) >> 3 ); }
	// The low three bits of each channel stay zero, so white 0x7FFF becomes 0xF8F8F8 and not
	// 0xFFFFFF.
	inline uint32 s555ToRgb( uint32 pA ) { return ( ( pA & 0x7C00 ) << 9 ) + ( ( pA & 0x3E0 ) << 6 ) + ( ( pA & 0x1F ) << 3 ); }
	// Green has six bits here, so white 0xFFFF becomes 0xF8FCF8.
	inline uint32 s565ToRgb( uint32 pA ) { return ( ( pA & 0xF800 ) << 8 ) + ( ( pA & 0x7E0 ) << 5 ) + ( ( pA & 0x1F ) << 3 ); }

	// Being noreturn, it can end a switch branch or a function that otherwise has to return a
	// pixel.
	[[noreturn]] void cannotConvert( egr_PixelType fromA, egr_PixelType toA )
	{
		throw ert_Error( "Cannot convert from %s to %s", typeName( fromA ), typeName( toA ) );
	}

	/** the pixel conversion of the nearest-neighbour copy */
	uint32 convertNearest( egr_PixelType fromA, egr_PixelType toA, uint32 pA )
	{
		// The grey and mask sources have a case for each target type. The other sources refuse
		// some targets by throwing, so a copy can fail at its first pixel after the target region
		// has been accepted.
		switch( fromA )
		{
			case egr_BIT_MASK:
			{
				// A clear bit is 0 in each target layout, which for egr_LONG_ARGB means black with
				// alpha 0.
				if( pA == 0 ) return 0;
				switch( toA )
				{
					case egr_BIT_MASK: return 1;
					case egr_BYTE_GRAY: return 0xFF;
					case egr_SHORT_555_RGB: return 0x7FFF;
					case egr_SHORT_565_RGB: return 0xFFFF;
					case egr_LONG_RGB: return 0xFFFFFF;
					// The mask becomes alpha and the colour stays black. The opposite direction
					// tests the top alpha bit, so a mask survives the way to egr_LONG_ARGB and
					// back.
					case egr_LONG_ARGB: return 0xFF000000;
				}
				break;
			}
			case egr_BYTE_GRAY:
				switch( toA )
				{
					// Threshold at half range: 127 gives 0, 128 gives 1. This differs from
					// importPixel, where each non-zero grey sets the bit.
					case egr_BIT_MASK: return ( pA & 0x80 ) != 0 ? 1 : 0;
					case egr_BYTE_GRAY: return pA;
					case egr_SHORT_555_RGB: return ( ( pA & 0xF8 ) << 7 ) | ( ( pA & 0xF8 ) << 2 ) | ( pA >> 3 );
					case egr_SHORT_565_RGB: return greyTo565( pA );
					// The multiplication repeats the byte in the three colour channels: 0x80
					// becomes 0x808080.
					case egr_LONG_RGB: return pA * 0x010101;
					case egr_LONG_ARGB: return 0xFF000000 | ( pA * 0x010101 );
				}
				break;
			case egr_SHORT_555_RGB:
				switch( toA )
				{
					case egr_SHORT_555_RGB: return pA;
					// Red and green move up one bit to make room for the sixth green bit, which
					// stays 0: full green 0x03E0 becomes 0x07C0. The mask drops what was bit 15.
					case egr_SHORT_565_RGB: return ( pA & 0x1F ) | ( ( pA << 1 ) & 0xFFC0 );
					case egr_LONG_RGB: return s555ToRgb( pA );
					case egr_LONG_ARGB: return 0xFF000000 | s555ToRgb( pA );
					default: cannotConvert( fromA, toA );
				}
				break;
			case egr_SHORT_565_RGB:
				switch( toA )
				{
					case egr_SHORT_555_RGB: return ( pA & 0x1F ) | ( ( pA >> 1 ) & 0x7FE0 ) | ( pA & 0x8000 );
					case egr_SHORT_565_RGB: return pA;
					case egr_LONG_RGB: return s565ToRgb( pA );
					case egr_LONG_ARGB: return 0xFF000000 | s565ToRgb( pA );
					default: cannotConvert( fromA, toA );
				}
				break;
			case egr_LONG_RGB:
				switch( toA )
				{
					case egr_SHORT_555_RGB: return rgbTo555( pA );
					case egr_SHORT_565_RGB: return rgbTo565( pA );
					case egr_LONG_RGB: return pA;
					case egr_LONG_ARGB: return pA | 0xFF000000;
					default: cannotConvert( fromA, toA );
				}
				break;
			case egr_LONG_ARGB:
				switch( toA )
				{
					// Alpha of 128 or more counts as set, and the colour has no influence.
					case egr_BIT_MASK: return ( pA & 0x80000000 ) != 0 ? 1 : 0;
					// Alpha is dropped, not blended: a transparent pixel keeps its colour.
					case egr_SHORT_555_RGB: return rgbTo555( pA );
					case egr_SHORT_565_RGB: return rgbTo565( pA );
					case egr_LONG_RGB: return pA & 0xFFFFFF;
					case egr_LONG_ARGB: return pA | 0xFF000000;
					default: cannotConvert( fromA, toA );
				}
				break;
		}
		// Reached for a type number outside the enum, on either side.
		cannotConvert( fromA, toA );
	}

	/** whether import knows the pair */
	bool importable( egr_PixelType fromA, egr_PixelType toA, bool alphaA )
	{
		// Must stay in step with importPixel, which doesn't check the pair itself and ends its
		// branches with a catch-all return. A pair accepted here without a conversion there would
		// pass through as a wrong pixel value.
		switch( toA )
		{
			case egr_BIT_MASK:
				// An egr_LONG_ARGB source can become a mask only through its alpha, so the caller
				// has to ask for that with alphaA.
				return fromA == egr_BYTE_GRAY || fromA == egr_LONG_RGB || ( fromA == egr_LONG_ARGB && alphaA );
			case egr_SHORT_555_RGB:
				// Source and target are the same type, which is of use when just the row alignment
				// changes.
				return fromA == egr_SHORT_555_RGB;
			case egr_SHORT_565_RGB:
				return fromA == egr_BIT_MASK || fromA == egr_BYTE_GRAY || fromA == egr_SHORT_565_RGB ||
				       fromA == egr_LONG_RGB || fromA == egr_LONG_ARGB;
			case egr_LONG_RGB:
				return egr_isPixelType( fromA );
			// Grey and egr_LONG_ARGB can't be produced by conversion. For them import succeeds
			// only as a plain copy with equal type and alignment.
			default:
				return false;
		}
	}

	// Expects a pair that importable has accepted. With alphaA an egr_LONG_ARGB source gives its
	// alpha instead of its colour.
	uint32 importPixel( egr_PixelType fromA, egr_PixelType toA, uint32 pA, bool alphaA )
	{
		switch( toA )
		{
			case egr_BIT_MASK:
				if( fromA == egr_BYTE_GRAY ) return pA != 0 ? 1 : 0;
				// The top byte has to be masked off, because an egr_LONG_RGB bitmap made from
				// egr_LONG_ARGB without alphaA still carries alpha there. Otherwise an opaque
				// black pixel would count as set.
				if( fromA == egr_LONG_RGB ) return ( pA & 0xFFFFFF ) != 0 ? 1 : 0;
				// What remains is egr_LONG_ARGB with alphaA. An alpha of 1 is enough to set the
				// bit, while convertNearest needs 128.
				return ( pA >> 24 ) != 0 ? 1 : 0;
			case egr_SHORT_555_RGB:
				return pA;
			case egr_SHORT_565_RGB:
				switch( fromA )
				{
					case egr_BIT_MASK: return pA != 0 ? 0xFFFF : 0;
					case egr_BYTE_GRAY: return greyTo565( pA );
					case egr_SHORT_565_RGB: return pA;
					// With alphaA the alpha is turned into a grey level: alpha 0x80 gives 0x8000 +
					// 0x0400 + 0x0010 = 0x8410.
					case egr_LONG_ARGB: return alphaA ? greyTo565( pA >> 24 ) : rgbTo565( pA );
					default: return rgbTo565( pA );
				}
			default: // egr_LONG_RGB
				switch( fromA )
				{
					case egr_BIT_MASK: return pA != 0 ? 0xFFFFFF : 0;
					case egr_BYTE_GRAY: return ( pA << 16 ) + ( pA << 8 ) + pA;
					case egr_SHORT_555_RGB: return s555ToRgb( pA );
					case egr_SHORT_565_RGB: return s565ToRgb( pA );
					// Without alphaA the pixel is taken whole, so the alpha byte stays in the
					// unused top byte of egr_LONG_RGB.
					case egr_LONG_ARGB: return alphaA ? ( pA >> 24 ) * 0x010101 : pA;
					default: return pA;
				}
		}
	}
}

// Takes a plain number so that a value from a stream can be tested before it is cast to the enum.
// It relies on the enumerators being contiguous, with egr_BIT_MASK first and egr_LONG_ARGB last.
bool egr_isPixelType( int32 valueA )
{
	return valueA >= egr_BIT_MASK && valueA <= egr_LONG_ARGB;
}

constexpr ebs_EnumNames< egr_PixelType > ebs_EnumText< egr_PixelType >::namesS( pixelTypeNamesG, 0,
	"egr_PixelType egr_pixelType( const ebs_String& stringA ): invalid string '%s'",
	"ebs_String egr_string( egr_PixelType pixelTypeA ): invalid type number '%i'" );

ebs_String egr_string( egr_PixelType pixelTypeA ) { return ebs_enumName( pixelTypeA ); }

egr_PixelType egr_pixelType( const ebs_String& stringA ) { return ebs_EnumText< egr_PixelType >::namesS.value( stringA.cStr() ); }

// egr_LONG_RGB takes 32 bits like egr_LONG_ARGB, its top byte being unused by the colour. pixel,
// the drawing code and the stream code choose their access by this width, not by the type.
int32 egr_bitsPerPixel( egr_PixelType pixelTypeA )
{
	switch( pixelTypeA )
	{
		case egr_BIT_MASK: return 1;
		case egr_BYTE_GRAY: return 8;
		case egr_SHORT_555_RGB:
		case egr_SHORT_565_RGB: return 16;
		case egr_LONG_RGB:
		case egr_LONG_ARGB: return 32;
	}
	throw ert_NotImplementedError( "int32 egr_bitsPerPixel( egr_PixelType pixelTypeA ): not implemented for pixel type '%s'",
	                               typeName( pixelTypeA ) );
}

// Types without alpha report 255, that is opaque. The 5 and 6 bit channels are shifted up and not
// stretched, so their largest values are 248 and 252 and not 255.
void egr_decompose( egr_PixelType pixelTypeA, uint32 pixelA, uint8& redA, uint8& greenA, uint8& blueA, uint8& alphaA )
{
	switch( pixelTypeA )
	{
		case egr_BIT_MASK:
			alphaA = 255;
			redA = greenA = blueA = pixelA != 0 ? 255 : 0;
			return;
		case egr_BYTE_GRAY:
			alphaA = 255;
			redA = greenA = blueA = uint8( pixelA );
			return;
		case egr_SHORT_555_RGB:
			alphaA = 255;
			redA = uint8( ( pixelA & 0x7C00 ) >> 7 );
			greenA = uint8( ( pixelA & 0x3E0 ) >> 2 );
			blueA = uint8( ( pixelA & 0x1F ) << 3 );
			return;
		case egr_SHORT_565_RGB:
			alphaA = 255;
			redA = uint8( ( pixelA >> 8 ) & 0xF8 );
			greenA = uint8( ( pixelA >> 3 ) & 0xFC );
			blueA = uint8( ( pixelA & 0x1F ) << 3 );
			return;
		case egr_LONG_RGB:
			alphaA = 255;
			redA = uint8( pixelA >> 16 );
			greenA = uint8( pixelA >> 8 );
			blueA = uint8( pixelA );
			return;
		case egr_LONG_ARGB:
			alphaA = uint8( pixelA >> 24 );
			redA = uint8( pixelA >> 16 );
			greenA = uint8( pixelA >> 8 );
			blueA = uint8( pixelA );
			return;
	}
	throw ert_Error( "egr_decompose( egr_PixelType pixelTypeA, uint32 pixelA, uint8& redA, uint8& greenA, uint8& blueA, uint8& alphaA ): unknown pixel type" );
}

uint32 egr_compose( egr_PixelType pixelTypeA, uint8 redA, uint8 greenA, uint8 blueA, uint8 alphaA )
{
	// Widened to unsigned 32 bits before shifting: a uint8 would be promoted to signed int, where
	// an alpha of 128 or more shifted by 24 doesn't fit.
	uint32 rL = redA, gL = greenA, bL = blueA, aL = alphaA;
	switch( pixelTypeA )
	{
		// The limit is 128 x 128 x 128 and the test is strict: grey 128 gives 0, grey 129
		// (2146689) gives 1. Since the channels are multiplied, one channel at 0 makes the pixel 0
		// however bright the others are.
		case egr_BIT_MASK: return rL * gL * bL > 2097152u ? 1 : 0;
		// Plain mean without weights: pure red 255 gives 85.
		case egr_BYTE_GRAY: return ( rL + gL + bL ) / 3;
		case egr_SHORT_555_RGB: return ( ( rL << 7 ) & 0x7C00 ) | ( ( gL << 2 ) & 0x3E0 ) | ( bL >> 3 );
		case egr_SHORT_565_RGB: return ( ( rL << 8 ) & 0xF800 ) | ( ( gL << 3 ) & 0x7E0 ) | ( bL >> 3 );
		case egr_LONG_RGB: return ( rL << 16 ) | ( gL << 8 ) | bL;
		case egr_LONG_ARGB: return ( aL << 24 ) | ( rL << 16 ) | ( gL << 8 ) | bL;
	}
	// An unknown type gives 0 here, while egr_decompose throws.
	return 0;
}

// ---------------------------------------------------------------------------

egr_Bitmap::egr_Bitmap()
	: pixelsE( nullptr ), widthE( 0 ), heightE( 0 ), pixelTypeE( egr_LONG_RGB ), alignE( 2 ),
	  bytesPerLineE( 0 ), bitsPerPixelE( 32 ), clipXMinE( 0 ), clipYMinE( 0 ), clipXMaxE( 0 ), clipYMaxE( 0 )
{
}

// The default constructor runs first because the assignment calls create, which looks at the
// members before it sets them.
egr_Bitmap::egr_Bitmap( const egr_Bitmap& bitmapA ) : egr_Bitmap()
{
	operator=( bitmapA );
}

// Attached memory is known only through pixelsE, which nothing here frees, so it stays with the
// caller.
egr_Bitmap::~egr_Bitmap()
{
}

// The low 12 bits of the class number are the index into the class table.
const ebs_ClassId& egr_Bitmap::classId() const
{
	return egr_classIdArrG[ egr_Bitmap_ID & 0xFFF ];
}

// The common gate of create, attach and readForm: it throws on a bad type, size or alignment, and
// otherwise returns the padded row length in bytes. signatureA names the caller in the message.
int32 egr_Bitmap::lineBytes( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA, const char* signatureA )
{
	if( !egr_isPixelType( pixelTypeA ) )
		throw ert_Error( "%s: invalid pixel type '%i'", signatureA, int32( pixelTypeA ) );
	if( widthA < 0 || heightA < 0 )
		throw ert_Error( "%s: invalid size %i x %i", signatureA, widthA, heightA );
	if( alignA < 0 || alignA > MAX_ALIGN )
		throw ert_Error( "%s: invalid alignment exponent '%i'", signatureA, alignA );
	// Rows are rounded up to a multiple of 2^alignA bytes, counted in bits so that 1 bit pixels
	// work too. Ten mask pixels with alignA 2: the unit is 32 bits, ( 10 + 31 ) / 32 = 1 unit, so
	// 4 bytes.
	int64 unitL = int64( 8 ) << alignA;
	int64 bitsL = int64( widthA ) * egr_bitsPerPixel( pixelTypeA ) + unitL - 1;
	int64 bytesL = ( bitsL / unitL ) * unitL / 8;
	// Limits the whole array and not just one row to the int32 range, because create multiplies
	// row length and height in int32. Dividing the limit avoids overflow in the test itself, and
	// height 0 must be kept out of the division.
	if( bytesL > INT32_MAX || ( heightA > 0 && bytesL > INT32_MAX / heightA ) )
		throw ert_Error( "%s: bitmap of %i x %i pixels is too large", signatureA, widthA, heightA );
	return int32( bytesL );
}

// Expects values that lineBytes has passed. It also opens the clip rectangle to the full bitmap,
// so a clip set earlier is lost after create, attach, assignment or reading and has to be set
// again.
void egr_Bitmap::setLayout( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA, int32 bytesPerLineA )
{
	pixelTypeE = pixelTypeA;
	widthE = widthA;
	heightE = heightA;
	alignE = alignA;
	bitsPerPixelE = egr_bitsPerPixel( pixelTypeA );
	bytesPerLineE = bytesPerLineA;
	clipXMinE = 0;
	clipYMinE = 0;
	clipXMaxE = widthA;
	clipYMaxE = heightA;
}

void egr_Bitmap::create( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA )
{
	// Done before any member changes: when it throws, the bitmap keeps its pixels and layout.
	int32 bplL = lineBytes( pixelTypeA, widthA, heightA, alignA,
	                        "void egr_Bitmap::create( egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA )" );
	if( !dataE.ownsData() ) dataE.clear(); // never reuse attached memory
	dataE.size( bplL * heightA );
	// Fetched again after each resize, since the buffer may have moved.
	pixelsE = dataE.data();
	setLayout( pixelTypeA, widthA, heightA, alignA, bplL );
}

// Points at the caller's memory without copying it. The memory must hold the padded row length
// times heightA bytes, with rows padded as alignA says, and must outlive its use here. Pixels the
// bitmap owned before are given up.
void egr_Bitmap::attach( void* dataA, egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA )
{
	int32 bplL = lineBytes( pixelTypeA, widthA, heightA, alignA,
	                        "void egr_Bitmap::attach( void* dataA, egr_PixelType pixelTypeA, int32 widthA, int32 heightA, int32 alignA )" );
	dataE.clear();
	pixelsE = static_cast< uint8* >( dataA );
	setLayout( pixelTypeA, widthA, heightA, alignA, bplL );
}

// Size, type and clip rectangle stay as they were, so pixels must not be accessed until create,
// attach or an assignment has supplied memory again.
void egr_Bitmap::freeData()
{
	dataE.clear();
	pixelsE = nullptr;
}

// Makes a deep copy with the same alignment. A target that was attached gets its own buffer, so
// the memory it pointed at isn't written to.
egr_Bitmap& egr_Bitmap::operator=( const egr_Bitmap& bitmapA )
{
	if( &bitmapA == this ) return *this;
	create( bitmapA.pixelTypeE, bitmapA.widthE, bitmapA.heightE, bitmapA.alignE );
	int64 nL = int64( bytesPerLineE ) * heightE;
	// With equal type, size and alignment the row lengths agree, so one block copy covers rows and
	// padding. A source whose data was freed passes on just its layout.
	if( nL > 0 && bitmapA.pixelsE != nullptr ) memcpy( pixelsE, bitmapA.pixelsE, size_t( nL ) );
	return *this;
}

// Compares raw bytes, so row padding and the top byte of egr_LONG_RGB count as well, and the same
// picture with another alignment is unequal. The clip rectangle is ignored.
bool egr_Bitmap::operator==( const egr_Bitmap& bitmapA ) const
{
	if( widthE != bitmapA.widthE || heightE != bitmapA.heightE || pixelTypeE != bitmapA.pixelTypeE || alignE != bitmapA.alignE )
		return false;
	int64 nL = int64( bytesPerLineE ) * heightE;
	if( nL == 0 ) return true;
	// Two bitmaps without data are equal, one with and one without are not.
	if( pixelsE == nullptr || bitmapA.pixelsE == nullptr ) return pixelsE == bitmapA.pixelsE;
	return memcmp( pixelsE, bitmapA.pixelsE, size_t( nL ) ) == 0;
}

// Does no range check: xA and yA must lie inside the bitmap. The clip rectangle plays no part here
// either, as it is a matter for the drawing methods.
uint32 egr_Bitmap::pixel( int32 xA, int32 yA ) const
{
	const uint8* lL = line( yA );
	switch( bitsPerPixelE )
	{
		// The leftmost pixel is the highest bit of a byte: x = 10 is byte 1, mask 0x80 >> 2 =
		// 0x20.
		case 1: return ( lL[ xA >> 3 ] & ( 0x80 >> ( xA & 7 ) ) ) != 0 ? 1 : 0;
		case 8: return lL[ xA ];
		// Copied bytewise because rows may start at any address, with attached memory or alignment
		// exponent 0. The 64 bit offset keeps the multiplication from overflowing.
		case 16: { uint16 vL; memcpy( &vL, lL + 2 * int64( xA ), 2 ); return vL; }
		default: { uint32 vL; memcpy( &vL, lL + 4 * int64( xA ), 4 ); return vL; }
	}
}

// The counterpart of the reading method, with the same preconditions. Values are cut to the pixel
// width, except in a mask, where each non-zero value sets the bit.
void egr_Bitmap::pixel( int32 xA, int32 yA, uint32 valueA )
{
	uint8* lL = line( yA );
	switch( bitsPerPixelE )
	{
		case 1:
			if( valueA != 0 ) lL[ xA >> 3 ] |= uint8( 0x80 >> ( xA & 7 ) );
			else lL[ xA >> 3 ] &= uint8( ~( 0x80 >> ( xA & 7 ) ) );
			return;
		case 8: lL[ xA ] = uint8( valueA ); return;
		case 16: { uint16 vL = uint16( valueA ); memcpy( lL + 2 * int64( xA ), &vL, 2 ); return; }
		default: memcpy( lL + 4 * int64( xA ), &valueA, 4 ); return;
	}
}

void egr_Bitmap::clip( int32 xMinA, int32 yMinA, int32 xMaxA, int32 yMaxA )
{
	// the clip rectangle never reaches outside the bitmap
	clipXMinE = maxi( 0, mini( xMinA, widthE ) );
	clipYMinE = maxi( 0, mini( yMinA, heightE ) );
	// The maximum is exclusive and isn't allowed below the minimum, so a rectangle outside the
	// bitmap or with swapped ends becomes empty. For width 100, x from 150 to 200 gives 100 to
	// 100.
	clipXMaxE = maxi( clipXMinE, mini( xMaxA, widthE ) );
	clipYMaxE = maxi( clipYMinE, mini( yMaxA, heightE ) );
}

// ---------------------------------------------------------------------------
// stream forms

esm_OutStream& egr_Bitmap::writeForm( esm_OutStream& outA, bool textA ) const
{
	if( textA )
	{
		outA.write( "egr_Bitmap version = " );
		ebs_Version( 100 ).write( outA );
		outA.write( "\n" );
		outA.write( "width =              " ).write( widthE ).write( "\n" );
		outA.write( "height =             " ).write( heightE ).write( "\n" );
		outA.write( "pixel type =         " ).write( egr_string( pixelTypeE ).cStr() ).write( "\n" );
		outA.write( "alignment exponent = " ).write( alignE ).write( "\n" );
		outA.write( "array =              " );
		for( int32 yL = 0; yL < heightE; yL++ )
		{
			// Pixels are written as numbers through pixel, so the text form contains no padding,
			// unlike the binary form.
			for( int32 xL = 0; xL < widthE; xL++ ) outA.write( pixel( xL, yL ) ).write( " " );
			outA.write( "\n" );
		}
		return outA;
	}
	ebs_Version( 100 ).write( outA );
	// Order and types must match the binary branch of readForm.
	outA.write( widthE ).write( heightE ).write( int32( pixelTypeE ) ).write( alignE );
	const char* errL = "esm_OutStream& egr_Bitmap::write( esm_OutStream& outA ) const: could not write pixel array";
	if( bitsPerPixelE == 1 || bitsPerPixelE == 8 )
	{
		int64 nL = int64( bytesPerLineE ) * heightE;
		// A count below the one requested means that the stream took only part of the data.
		if( nL > 0 && outA._write( pixelsE, nL ) < nL ) throw esm_Error( "%s", errL );
		return outA;
	}
	if( bitsPerPixelE != 16 && bitsPerPixelE != 32 )
		throw ert_Error( "esm_OutStream& egr_Bitmap::write( esm_OutStream& outA ) const: cannot write pixel array of type '%s'",
		                 typeName( pixelTypeE ) );
	// binary streams are little-endian like memory: each line goes out as it is, padding included
	for( int32 yL = 0; yL < heightE; yL++ )
		if( bytesPerLineE > 0 && outA._write( line( yL ), bytesPerLineE ) < bytesPerLineE ) throw esm_Error( "%s", errL );
	return outA;
}

esm_InStream& egr_Bitmap::readForm( esm_InStream& inA, bool textA )
{
	const char* sigL = "esm_InStream& egr_Bitmap::read( esm_InStream& inA )";
	ebs_Version versionL;
	if( textA ) inA.expect( "egr_Bitmap version =" );
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	int32 wL = 0, hL = 0, typeL = 0, alignL = 0;
	egr_PixelType pixelTypeL;
	if( textA )
	{
		inA.expect( "width =" );
		inA.read( wL );
		inA.expect( "height =" );
		inA.read( hL );
		inA.expect( "pixel type =" );
		inA.skipWhite();
		ebs_String nameL;
		nameL.readToken( inA );
		pixelTypeL = egr_pixelType( nameL );
		inA.expect( "alignment exponent =" );
		inA.read( alignL );
	}
	else
	{
		inA.read( wL ).read( hL ).read( typeL ).read( alignL );
		// Tested as a number before the cast. The message shows the number because an unknown type
		// has no name.
		if( !egr_isPixelType( typeL ) )
		{
			char numL[ 16 ];
			snprintf( numL, sizeof( numL ), "%i", typeL );
			throw ert_Error( "%s: cannot read pixel array of type '%s'", sigL, numL );
		}
		pixelTypeL = egr_PixelType( typeL );
	}
	// sizes from the stream are checked before anything is allocated
	if( wL < 0 || hL < 0 || alignL < 0 || alignL > 8 )
		inA.error( "%s: invalid bitmap layout (width %i, height %i, alignment exponent %i)", sigL, wL, hL, alignL );
	// a bitmap with a side of 0 holds no pixels: no rows or columns to loop over either
	if( wL == 0 || hL == 0 ) wL = hL = 0;
	// Also throws when the pixel array would exceed the int32 range, so the size computed next is
	// sound.
	int32 bplL = lineBytes( pixelTypeL, wL, hL, alignL, sigL );
	// The least the stream must still hold. In text each pixel takes at least two characters, a
	// digit and a separator, so 100 x 100 pixels need 20000. In binary it is the padded array.
	int64 needL = textA ? int64( wL ) * hL * 2 : int64( bplL ) * hL;
	// A negative remaining() skips this test. A stream that is too short then fails while the
	// pixels are read.
	if( inA.remaining() >= 0 && needL > inA.remaining() )
		inA.error( "%s: the stream ends before the %i x %i pixels", sigL, wL, hL );
	create( pixelTypeL, wL, hL, alignL );
	if( textA )
	{
		inA.expect( "array =" );
		for( int32 yL = 0; yL < heightE; yL++ )
			for( int32 xL = 0; xL < widthE; xL++ )
			{
				uint32 vL = 0;
				inA.read( vL );
				pixel( xL, yL, vL );
			}
		return inA;
	}
	int64 nL = int64( bytesPerLineE ) * heightE;
	// One read covers both ways writeForm writes its rows, since padding is in the stream in
	// either case.
	if( nL > 0 && inA._read( pixelsE, nL ) < nL ) inA.error( "%s: the stream ends inside the pixel array", sigL );
	return inA;
}

esm_OutStream& egr_Bitmap::write( esm_OutStream& outA ) const
{
	const char* sigL = "esm_OutStream& egr_Bitmap::write( esm_OutStream& outA ) const";
	// Each format either has a form or codec, or ends in an exception. Text and binary keep type
	// and alignment as they are.
	switch( int32( outA.ioType() ) )
	{
		case esm_IO_ASCII: return writeForm( outA, true );
		case esm_IO_BINARY: return writeForm( outA, false );
		case esm_IO_TIFF: return writeTiff( outA, false );
		case 9: throw esm_Error( "%s:\nCreation of LZW image types is diabled", "egr_Bitmap::write( esm_OutStream& outA ) const" );
		case esm_IO_BMP: { egr_Bmp bmpL; return bmpL.write( outA, *this ); }
		// Ends in the not-implemented error that writeJpg throws.
		case esm_IO_JPG: return writeJpg( outA, 75 );
		case esm_IO_GIF:
			throw ert_NotImplementedError( "esm_OutStream& egr_Bitmap::write(esm_OutStream& outA ) const: GIF format is not supported yet " );
		case esm_IO_PNG:
			throw ert_NotImplementedError( "%s: PNG format is not supported yet", sigL );
		case esm_IO_PGM:
			// The pgm and ppm writers each take one pixel type. Nothing is converted on the way,
			// so the bitmap must already have it.
			if( pixelTypeE != egr_BYTE_GRAY )
				throw ert_Error( "%s: pgm format does not support writing bitmap of pixeltype '%s'", sigL, typeName( pixelTypeE ) );
			return egr_Pgm().write( outA, *this );
		case esm_IO_PPM:
			if( pixelTypeE != egr_LONG_RGB )
				throw ert_Error( "%s: ppm format does not support writing bitmap of pixeltype '%s'", sigL, typeName( pixelTypeE ) );
			return egr_Ppm().write( outA, *this );
		default:
			throw esm_Error( "egr_Bitmap::write( esm_OutStream& outA ) const: unsupported io type" );
	}
}

esm_InStream& egr_Bitmap::read( esm_InStream& inA )
{
	switch( int32( inA.ioType() ) )
	{
		case esm_IO_ASCII: return readForm( inA, true );
		case esm_IO_BINARY: return readForm( inA, false );
		case esm_IO_TIFF: { egr_Tiff tiffL; tiffL.read( inA, *this ); return inA; }
		case esm_IO_BMP: { egr_Bmp bmpL; bmpL.read( inA, *this ); return inA; }
		case esm_IO_PGM:
			// The stream is tested first, and the decoder runs only if the test succeeds.
			if( !egr_Pgm::isPgm( inA ) )
				throw ert_NotImplementedError( "esm_InStream& egr_Bitmap::read( esm_InStream& inA ): not implemented for io type esm_IO_PGM" );
			return egr_Pgm().read( inA, *this );
		case esm_IO_PPM:
			if( !egr_Ppm::isPpm( inA ) )
				throw ert_NotImplementedError( "esm_InStream& egr_Bitmap::read( esm_InStream& inA ): not implemented for io type esm_IO_PPM" );
			return egr_Ppm().read( inA, *this );
		case esm_IO_GIF:
			throw ert_NotImplementedError( "esm_InStream& egr_Bitmap::read(  esm_InStream& inA ): not implemented for GIF format" );
		case esm_IO_PNG:
			throw ert_NotImplementedError( "esm_InStream& egr_Bitmap::read( esm_InStream& inA ): not implemented for PNG format" );
		default:
			throw ert_NotImplementedError( "esm_InStream& egr_Bitmap::read(  esm_InStream& inA ): not implemented for given io type" );
	}
}

esm_OutStream& egr_Bitmap::writeTiff( esm_OutStream& outA, bool lzwCmprA ) const
{
	if( lzwCmprA )
		throw esm_Error( "esm_OutStream& egr_Bitmap::writeTiff( esm_OutStream& outA, bool lzwCmprA ) const:\nCreation of LZW image types is diabled" );
	egr_Tiff tiffL;
	return tiffL.write( outA, *this, false );
}

esm_OutStream& egr_Bitmap::writeJpg( esm_OutStream&, int32 ) const
{
	throw ert_NotImplementedError( "esm_OutStream& egr_Bitmap::writeJpg( esm_OutStream& outA, int32 qualityA ) const: not implemented for given io type" );
}

// ---------------------------------------------------------------------------
// conversions and scaled copies

void egr_Bitmap::import( const egr_Bitmap& srcA, egr_PixelType pixelTypeA, int32 alignA, bool alphaA )
{
	// Equal layouts are simply copied. This also serves pairs that importable refuses, such as
	// grey to grey, as long as the alignment agrees.
	if( srcA.pixelTypeE == pixelTypeA && srcA.alignE == alignA )
	{
		operator=( srcA );
		return;
	}
	// Refused before create, so an unsupported pair leaves the target as it was.
	if( !importable( srcA.pixelTypeE, pixelTypeA, alphaA ) )
		throw ert_NotImplementedError( "import( const egr_Bitmap&, egr_PixelType, int32, bool ): conversion of bitmap from type '%s' to '%s' not implemented",
		                               typeName( srcA.pixelTypeE ), typeName( pixelTypeA ) );
	// create would replace the pixels before they are read, so the source is copied first. The
	// nested call then sees two different objects.
	if( &srcA == this )
	{
		egr_Bitmap copyL( srcA );
		import( copyL, pixelTypeA, alignA, alphaA );
		return;
	}
	create( pixelTypeA, srcA.widthE, srcA.heightE, alignA );
	for( int32 yL = 0; yL < heightE; yL++ )
		for( int32 xL = 0; xL < widthE; xL++ )
			pixel( xL, yL, importPixel( srcA.pixelTypeE, pixelTypeA, srcA.pixel( xL, yL ), alphaA ) );
}

namespace
{
	/** clips a region to its bitmap; false when nothing remains */
	bool clipRegion( const egr_Bitmap& bmpA, int32 xA, int32 yA, int32& wA, int32& hA )
	{
		// A negative start is refused, not cropped.
		if( xA < 0 || yA < 0 ) return false; // regions start inside their bitmap
		// The reduced sizes go back through the references, and the callers work out their scale
		// from them.
		wA = mini( wA, bmpA.width() - xA );
		hA = mini( hA, bmpA.height() - yA );
		return wA > 0 && hA > 0;
	}

	/** the byte copy of equally sized regions of equal pixel type */
	void copyLines( egr_Bitmap& dstA, int32 xA, int32 yA, const egr_Bitmap& srcA, int32 srcXA, int32 srcYA, int32 wA, int32 hA )
	{
		if( xA < 0 || yA < 0 || srcXA < 0 || srcYA < 0 ) return;
		wA = mini( mini( wA, dstA.width() - xA ), srcA.width() - srcXA );
		hA = mini( mini( hA, dstA.height() - yA ), srcA.height() - srcYA );
		if( wA <= 0 || hA <= 0 ) return;
		// Needs pixels of whole bytes. The callers keep egr_BIT_MASK out, where this would be 0
		// and nothing would be copied.
		int32 bL = dstA.bitsPerPixel() / 8;
		// memcpy requires separate memory, which is why both callers copy the bitmap first when
		// source and target are the same object.
		for( int32 rL = 0; rL < hA; rL++ )
			memcpy( dstA.line( yA + rL ) + int64( xA ) * bL, srcA.line( srcYA + rL ) + int64( srcXA ) * bL, size_t( int64( wA ) * bL ) );
	}
}

void egr_Bitmap::copyNearest( int32 xA, int32 yA, int32 widthA, int32 heightA,
                              const egr_Bitmap& srcA, int32 srcXA, int32 srcYA, int32 srcWidthA, int32 srcHeightA )
{
	if( &srcA == this )
	{
		egr_Bitmap copyL( srcA );
		copyNearest( xA, yA, widthA, heightA, copyL, srcXA, srcYA, srcWidthA, srcHeightA );
		return;
	}
	// Equal size and type need no scaling or conversion. Masks take the slow way because their
	// regions can begin in the middle of a byte.
	if( widthA == srcWidthA && heightA == srcHeightA && pixelTypeE == srcA.pixelTypeE && pixelTypeE != egr_BIT_MASK )
	{
		copyLines( *this, xA, yA, srcA, srcXA, srcYA, widthA, heightA );
		return;
	}
	if( !clipRegion( *this, xA, yA, widthA, heightA ) || !clipRegion( srcA, srcXA, srcYA, srcWidthA, srcHeightA ) ) return;
	// Uses the sizes after clipping: a target region cut at the border receives the whole source
	// region, squeezed. At x = 80 in a bitmap 100 wide, width 40 becomes 20, and 40 source columns
	// give a step of 2.
	double dxL = double( srcWidthA ) / widthA;
	double dyL = double( srcHeightA ) / heightA;
	double posYL = 0.0;
	for( int32 rL = 0; rL < heightA; rL++, posYL += dyL )
	{
		int32 syL = srcYA + int32( posYL );
		for( int32 cL = 0; cL < widthA; cL++ )
		{
			// Close to rounding down, but a product a hair below a whole number still reaches it.
			// From 2 to 4 columns the step is 0.5: products 0, 0.5, 1, 1.5 pick source columns 0,
			// 0, 1, 1.
			int32 sxL = srcXA + int32( lrint( cL * dxL - 0.49999 ) );
			pixel( xA + cL, yA + rL, convertNearest( srcA.pixelTypeE, pixelTypeE, srcA.pixel( sxL, syL ) ) );
		}
	}
}

void egr_Bitmap::copyInterpolated( int32 xA, int32 yA, int32 widthA, int32 heightA,
                                   const egr_Bitmap& srcA, int32 srcXA, int32 srcYA, int32 srcWidthA, int32 srcHeightA )
{
	if( &srcA == this )
	{
		egr_Bitmap copyL( srcA );
		copyInterpolated( xA, yA, widthA, heightA, copyL, srcXA, srcYA, srcWidthA, srcHeightA );
		return;
	}
	if( widthA == srcWidthA && heightA == srcHeightA && pixelTypeE == srcA.pixelTypeE && pixelTypeE != egr_BIT_MASK &&
	    xA == 0 && yA == 0 )
	{
		copyLines( *this, 0, 0, srcA, srcXA, srcYA, widthA, heightA );
		return;
	}
	if( !clipRegion( *this, xA, yA, widthA, heightA ) || !clipRegion( srcA, srcXA, srcYA, srcWidthA, srcHeightA ) ) return;

	egr_Bitmap convertedL;
	const egr_Bitmap* sL = &srcA;
	if( srcA.pixelTypeE != pixelTypeE )
	{
		// The whole source is converted, not just the region, so the region's coordinates stay
		// valid. alphaA is set for the one pair that importable accepts only with it. An
		// unsupported pair throws from import.
		convertedL.import( srcA, pixelTypeE, alignE, srcA.pixelTypeE == egr_LONG_ARGB && pixelTypeE == egr_BIT_MASK );
		sL = &convertedL;
	}
	const egr_Bitmap& s = *sL;
	int32 lastXL = srcXA + srcWidthA - 1;
	int32 lastYL = srcYA + srcHeightA - 1;
	// The right and lower neighbours stop at the edge of the source region, so blending doesn't
	// pull in pixels from beside it.
	auto nextX = [ & ]( int32 iA ) { return mini( iA + 1, lastXL ); };
	auto nextY = [ & ]( int32 iA ) { return mini( iA + 1, lastYL ); };

	if( pixelTypeE == egr_BYTE_GRAY )
	{
		// corner pixels meet: one-pixel targets sample the first source pixel
		float stepXL = widthA > 1 ? float( srcWidthA - 1 ) / float( widthA - 1 ) : 0.0f;
		// With n source rows and m target rows the step is ( n - 1 ) / ( m - 1 ): 3 rows to 5
		// gives 0.5 and positions 0, 0.5, 1, 1.5, 2. The test for 1 avoids a division by zero.
		float stepYL = heightA > 1 ? float( srcHeightA - 1 ) / float( heightA - 1 ) : 0.0f;
		float yPosL = 0.0f;
		for( int32 rL = 0; rL < heightA; rL++, yPosL += stepYL )
		{
			int32 iyL = mini( srcYA + int16( yPosL ), lastYL );
			float fyL = yPosL - float( int16( yPosL ) );
			// The target's last row and column are handled apart, because the summed float steps
			// can end slightly beside the last source pixel.
			bool lastLineL = rL == heightA - 1;
			float xPosL = 0.0f;
			for( int32 cL = 0; cL < widthA; cL++, xPosL += stepXL )
			{
				int32 ixL = mini( srcXA + int16( xPosL ), lastXL );
				float fxL = xPosL - float( int16( xPosL ) );
				bool lastColL = cL == widthA - 1;
				uint32 vL;
				if( !lastLineL && !lastColL )
				{
					// Blends along x in the lower and upper row, then along y. With upper pixels
					// 100 and 200, lower 0 and 100, fxL 0.5 and fyL 0.25, upL is 150 and lowL 50,
					// so the result is 12.5 + 112.5 = 125.
					float lowL = float( s.pixel( nextX( ixL ), nextY( iyL ) ) ) * fxL + float( s.pixel( ixL, nextY( iyL ) ) ) * ( 1.0f - fxL );
					float upL = float( s.pixel( nextX( ixL ), iyL ) ) * fxL + float( s.pixel( ixL, iyL ) ) * ( 1.0f - fxL );
					vL = uint32( lowL * fyL + upL * ( 1.0f - fyL ) );
				}
				else if( !lastLineL )
				{
					vL = uint32( float( s.pixel( lastXL, nextY( iyL ) ) ) * fyL + float( s.pixel( lastXL, iyL ) ) * ( 1.0f - fyL ) );
				}
				else if( !lastColL )
				{
					vL = uint32( float( s.pixel( nextX( ixL ), lastYL ) ) * fxL + float( s.pixel( ixL, lastYL ) ) * ( 1.0f - fxL ) );
				}
				else
				{
					vL = s.pixel( mini( srcXA + int32( lrint( xPosL ) ), lastXL ), lastYL );
				}
				pixel( xA + cL, yA + rL, vL );
			}
		}
		return;
	}
	if( pixelTypeE == egr_SHORT_555_RGB ) return; // no interpolation for this layout

	// Divides by the target size and not by one less, so a one-pixel target needs no special case.
	// From 5 to 4 columns the step is 1 and the positions are 0, 1, 2, 3.
	float stepXL = float( srcWidthA - 1 ) / float( widthA );
	float stepYL = float( srcHeightA - 1 ) / float( heightA );
	float yPosL = 0.0f;
	for( int32 rL = 0; rL < heightA; rL++, yPosL += stepYL )
	{
		int32 iyL = int32( yPosL );
		float fyL = yPosL - float( iyL );
		iyL = mini( srcYA + iyL, lastYL );
		float xPosL = 0.0f;
		for( int32 cL = 0; cL < widthA; cL++, xPosL += stepXL )
		{
			int32 ixL = int32( lrint( xPosL - 0.49999f ) );
			// The fraction has to be taken before the region's start is added and the column is
			// limited to the region.
			float fxL = xPosL - float( ixL );
			ixL = mini( srcXA + ixL, lastXL );
			if( pixelTypeE == egr_BIT_MASK )
			{
				// A single bit can't be blended, so the mask takes the nearest pixel found above.
				pixel( xA + cL, yA + rL, s.pixel( ixL, iyL ) );
				continue;
			}
			uint32 p00 = s.pixel( ixL, iyL ), p01 = s.pixel( nextX( ixL ), iyL );
			uint32 p10 = s.pixel( ixL, nextY( iyL ) ), p11 = s.pixel( nextX( ixL ), nextY( iyL ) );
			uint32 outL = 0;
			if( pixelTypeE == egr_SHORT_565_RGB )
			{
				const int32 shiftL[ 3 ] = { 11, 5, 0 };
				const uint32 maskL[ 3 ] = { 0x1F, 0x3F, 0x1F };
				for( int32 kL = 0; kL < 3; kL++ )
				{
					// Each colour field is taken out and blended on its own, otherwise fractions
					// of one field would spill into the next.
					auto ch = [ & ]( uint32 pA ) { return float( ( pA >> shiftL[ kL ] ) & maskL[ kL ] ); };
					float h0L = float( lrint( ch( p00 ) * ( 1.0f - fxL ) + ch( p01 ) * fxL ) );
					float h1L = float( lrint( ch( p10 ) * ( 1.0f - fxL ) + ch( p11 ) * fxL ) );
					uint32 vL = uint32( lrint( h0L * ( 1.0f - fyL ) + h1L * fyL ) ) & maskL[ kL ];
					outL |= vL << shiftL[ kL ];
				}
			}
			else
			{
				// egr_LONG_RGB leaves its top byte 0. For egr_LONG_ARGB alpha is blended as a
				// fourth channel, independent of the colours.
				int32 channelsL = pixelTypeE == egr_LONG_ARGB ? 4 : 3;
				for( int32 kL = 0; kL < channelsL; kL++ )
				{
					int32 shL = 8 * kL;
					auto ch = [ & ]( uint32 pA ) { return float( ( pA >> shL ) & 0xFF ); };
					// Cut to whole numbers after each of the two passes, where the 565 branch
					// rounds. Values 10 and 13 with fxL 0.25 give 10.75, so 10 here and 11 there.
					float h0L = float( uint32( ch( p00 ) * ( 1.0f - fxL ) + ch( p01 ) * fxL ) );
					float h1L = float( uint32( ch( p10 ) * ( 1.0f - fxL ) + ch( p11 ) * fxL ) );
					uint32 vL = uint32( h0L * ( 1.0f - fyL ) + h1L * fyL ) & 0xFF;
					outL |= vL << shL;
				}
			}
			pixel( xA + cL, yA + rL, outL );
		}
	}
}

// ---------------------------------------------------------------------------
// drawing

bool egr_Bitmap::drawable( const char* signatureA ) const
{
	// A mask bitmap gets a printed message instead of an exception, and the drawing call returns
	// without touching a pixel.
	if( bitsPerPixelE == 8 || bitsPerPixelE == 16 || bitsPerPixelE == 32 ) return true;
	ert_print( "%s: drawing on %i bit bitmaps not supported", signatureA, bitsPerPixelE );
	return false;
}

// The basic row fill of the shapes. Both ends are inclusive while clipXMaxE is exclusive, hence
// the - 1. When x1A is below x0A nothing is drawn, which callers use for empty rows. The bit depth
// isn't tested here, so callers check drawable first.
void egr_Bitmap::span( int32 yA, int32 x0A, int32 x1A, uint32 fillA )
{
	if( yA < clipYMinE || yA >= clipYMaxE ) return;
	x0A = maxi( x0A, clipXMinE );
	x1A = mini( x1A, clipXMaxE - 1 );
	for( int32 xL = x0A; xL <= x1A; xL++ ) pixel( xL, yA, fillA );
}

void egr_Bitmap::drawPixel( int32 xA, int32 yA, uint32 fillA )
{
	if( !drawable( "void egr_Bitmap::drawPixel( int32 xA, int32 yA )" ) ) return;
	if( xA >= clipXMinE && xA < clipXMaxE && yA >= clipYMinE && yA < clipYMaxE ) pixel( xA, yA, fillA );
}

void egr_Bitmap::fillRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )
{
	if( !drawable( "void egr_Bitmap::fillRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )" ) ) return;
	// Rows are limited before the loop so that a tall rectangle far outside costs no time. Columns
	// are limited in span, where a width of 0 or less gives an empty row.
	int32 y0L = maxi( yMinA, clipYMinE ), y1L = mini( yMinA + heightA, clipYMaxE );
	for( int32 yL = y0L; yL < y1L; yL++ ) span( yL, xMinA, xMinA + widthA - 1, fillA );
}

void egr_Bitmap::drawRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )
{
	if( !drawable( "void egr_Bitmap::drawRect( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )" ) ) return;
	int32 xMaxL = xMinA + widthA - 1, yMaxL = yMinA + heightA - 1;
	// a rectangle that misses the clip rectangle draws nothing
	if( widthA <= 0 || heightA <= 0 || xMaxL < clipXMinE || xMinA >= clipXMaxE || yMaxL < clipYMinE || yMinA >= clipYMaxE ) return;
	int32 x0L = mini( maxi( xMinA, clipXMinE ), clipXMaxE - 1 );
	int32 x1L = maxi( mini( xMaxL, clipXMaxE - 1 ), clipXMinE );
	int32 y0L = mini( maxi( yMinA, clipYMinE ), clipYMaxE - 1 );
	int32 y1L = maxi( mini( yMaxL, clipYMaxE - 1 ), clipYMinE );
	// An edge is drawn only if clipping hasn't moved it: with x from -5 to 20 and clipping at 0,
	// x0L is 0 and the left side is left out. Stepping y0L and y1L inwards keeps the sides from
	// repeating the corners, and a rectangle one row high is drawn once.
	if( y0L == yMinA ) span( y0L++, x0L, x1L, fillA );
	if( y1L == yMaxL && y1L >= y0L ) span( y1L--, x0L, x1L, fillA );
	if( x0L == xMinA ) for( int32 yL = y0L; yL <= y1L; yL++ ) pixel( x0L, yL, fillA );
	if( x1L == xMaxL ) for( int32 yL = y0L; yL <= y1L; yL++ ) pixel( x1L, yL, fillA );
}

void egr_Bitmap::drawLine( int32 x1A, int32 y1A, int32 x2A, int32 y2A, uint32 fillA )
{
	if( !drawable( "void egr_Bitmap::drawLine( int32 x1A, int32 y1A, int32 x2A, int32 y2A, uint32 fillA )" ) ) return;
	if( clipXMaxE <= clipXMinE || clipYMaxE <= clipYMinE ) return;
	if( y1A == y2A )
	{
		span( y1A, mini( x1A, x2A ), maxi( x1A, x2A ), fillA );
		return;
	}
	if( x1A == x2A )
	{
		if( x1A < clipXMinE || x1A >= clipXMaxE ) return;
		// A vertical line is cut to the clip rows in advance. Returning here also keeps a zero dxL
		// out of the divisions below.
		int32 y0L = maxi( mini( y1A, y2A ), clipYMinE ), yEndL = mini( maxi( y1A, y2A ), clipYMaxE - 1 );
		for( int32 yL = y0L; yL <= yEndL; yL++ ) pixel( x1A, yL, fillA );
		return;
	}
	int32 xsL = x1A, ysL = y1A, xeL = x2A, yeL = y2A;
	// Starts at the end with the smaller x + y, so a line gives the same pixels whichever end is
	// named first.
	if( x2A + y2A < x1A + y1A )
	{
		xsL = x2A; ysL = y2A; xeL = x1A; yeL = y1A;
	}
	int32 dxL = xeL - xsL, dyL = yeL - ysL;
	// Walks along the longer axis, so the other coordinate changes by at most 1 per step and the
	// line has no gaps.
	bool byRowsL = std::abs( dxL ) < std::abs( dyL );
	// ends with equal x + y lie on an anti-diagonal: walk it from its lower row or column
	if( ( byRowsL && dyL < 0 ) || ( !byRowsL && dxL < 0 ) )
	{
		// From ( 5, 0 ) to ( 0, 5 ) both sums are 5 and dxL is -5: after the swap the walk runs
		// from ( 0, 5 ) with dxL 5 and dyL -5. The loops below count upwards and need a positive
		// length.
		std::swap( xsL, xeL );
		std::swap( ysL, yeL );
		dxL = -dxL;
		dyL = -dyL;
	}
	if( byRowsL )
	{
		// row by row
		float stepL = float( dxL ) / float( dyL );
		int32 rowL = maxi( ysL, clipYMinE );
		// Jumps straight to the first visible row. From ( 0, -10 ) to ( 5, 10 ) the step is 0.25,
		// so row 0 starts at x = 2.5.
		float xL = float( xsL ) + stepL * float( rowL - ysL );
		int32 endL = mini( yeL, clipYMaxE - 1 );
		for( ; rowL <= endL; rowL++, xL += stepL )
		{
			int32 pxL = int32( lrint( xL ) );
			// Just the walked axis was clipped in advance, so the other one is tested at each
			// pixel.
			if( pxL >= clipXMinE && pxL < clipXMaxE ) pixel( pxL, rowL, fillA );
		}
	}
	else
	{
		// column by column
		float stepL = float( dyL ) / float( dxL );
		// The same walk with x and y exchanged. Lines at exactly 45 degrees come here too.
		int32 colL = maxi( xsL, clipXMinE );
		float yL = float( ysL ) + stepL * float( colL - xsL );
		int32 endL = mini( xeL, clipXMaxE - 1 );
		for( ; colL <= endL; colL++, yL += stepL )
		{
			int32 pyL = int32( lrint( yL ) );
			if( pyL >= clipYMinE && pyL < clipYMaxE ) pixel( colL, pyL, fillA );
		}
	}
}

namespace
{
	// aE and bE are half the width and half the height of the oval's box.
	struct OvalShape
	{
		float aE, bE;
		// Distance in pixels from the side of the box to the outline, taken at the lower edge of
		// row iA. Box 8 x 8, row 0: tL = ( 1 - 4 ) / 4 = -0.75, rL = 0.4375, and ( 1 - 0.661 ) x 4
		// = 1.35 rounds to 1.
		int32 offset( float iA ) const
		{
			float tL = ( iA + 1.0f - bE ) / bE;
			float rL = 1.0f - tL * tL;
			// Keeps the square root from seeing a negative value, which would give NaN.
			if( rL < 0.0f ) rL = 0.0f;
			return int32( lrintf( ( 1.0f - std::sqrt( rL ) ) * aE ) );
		}
	};

	/** walks the rows of the oval that fills a box (not empty) from its top and bottom rows
	 *  towards the middle: rowA( yA, innerA, outerA ) for each row, innerA and outerA being
	 *  how far in from the box's left and right edges the row's outline starts and ends
	 *  (the filled oval covers the row between the two innerA) */
	template< class Row > void walkOvalRows( int32 yMinA, int32 widthA, int32 heightA, Row rowA )
	{
		OvalShape shL{ float( widthA ) / 2.0f, float( heightA ) / 2.0f };
		int32 yMaxL = yMinA + heightA - 1;
		// Starting at half the width makes the outline of the top and bottom rows reach the
		// middle, so the curve is closed there.
		int32 prevL = int32( lrintf( shL.aE ) );
		int32 iL = 0;
		for( ; float( iL ) < shL.bE; iL++ )
		{
			int32 oL = shL.offset( float( iL ) );
			// The outline of a row begins one pixel inside where the next row's ends, so
			// neighbouring rows join without a gap. On steep parts prevL is the smaller and leaves
			// one pixel. In the 8 x 8 box, row 0 has innerL 2 and prevL 4, row 1 has 1 and 1.
			int32 innerL = mini( oL + 1, prevL );
			rowA( yMinA + iL, innerL, prevL );
			// An odd height has one middle row, which is its own mirror image and must not be
			// passed twice.
			if( yMaxL - iL != yMinA + iL ) rowA( yMaxL - iL, innerL, prevL );
			prevL = oL;
		}
		if( float( iL ) == shL.bE ) rowA( yMinA + iL, prevL, shL.offset( float( iL ) ) );
	}
}

void egr_Bitmap::fillOval( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )
{
	if( !drawable( "void egr_Bitmap::fillOval( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )" ) ) return;
	// walkOvalRows divides by half the height, so empty boxes have to be turned away first.
	if( widthA <= 0 || heightA <= 0 ) return;
	int32 xMaxL = xMinA + widthA - 1;
	walkOvalRows( yMinA, widthA, heightA, [ & ]( int32 yA, int32 innerA, int32 )
	{
		span( yA, xMinA + innerA, xMaxL - innerA, fillA );
	} );
}

void egr_Bitmap::drawOval( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )
{
	if( !drawable( "void egr_Bitmap::drawOval( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, uint32 fillA )" ) ) return;
	if( widthA <= 0 || heightA <= 0 ) return;
	int32 xMaxL = xMinA + widthA - 1;
	walkOvalRows( yMinA, widthA, heightA, [ & ]( int32 yA, int32 innerA, int32 outerA )
	{
		// Left part and its mirror image. In narrow ovals the two may overlap, which changes
		// nothing because both store the same value.
		span( yA, xMinA + innerA, xMinA + outerA, fillA );
		span( yA, xMaxL - outerA, xMaxL - innerA, fillA );
	} );
}

void egr_Bitmap::move( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, int32 deltaXA, int32 deltaYA )
{
	if( bitsPerPixelE % 8 != 0 )
	{
		ert_print( "void egr_Bitmap::move( int32 xMinA, int32 yMinA, int32 widthA, int32 heightA, int32 deltaXA, int32 deltaYA ): moving on %i bit bitmaps not supported",
		           bitsPerPixelE );
		return;
	}
	// Cuts the region so that source and destination both lie in the clip rectangle. With clip 0
	// to 100, deltaXA 10 and the full width, columns 0 to 90 remain and land on 10 to 100.
	int32 leftL = maxi( xMinA, maxi( clipXMinE, clipXMinE - deltaXA ) );
	int32 rightL = mini( xMinA + widthA, mini( clipXMaxE, clipXMaxE - deltaXA ) );
	int32 topL = maxi( yMinA, maxi( clipYMinE, clipYMinE - deltaYA ) );
	int32 bottomL = mini( yMinA + heightA, mini( clipYMaxE, clipYMaxE - deltaYA ) );
	if( rightL <= leftL || bottomL <= topL ) return;
	int32 bL = bitsPerPixelE / 8;
	size_t nL = size_t( rightL - leftL ) * size_t( bL );
	auto moveLine = [ & ]( int32 yA )
	{
		// memmove, because source and destination overlap within the row when the shift is mostly
		// sideways.
		memmove( line( yA + deltaYA ) + int64( leftL + deltaXA ) * bL, line( yA ) + int64( leftL ) * bL, nL );
	};
	// Moving down starts with the bottom row, moving up with the top one. In the other order rows
	// would be overwritten before they are read. Pixels that the moved region leaves uncovered
	// keep their old values.
	if( deltaYA > 0 ) for( int32 yL = bottomL - 1; yL >= topL; yL-- ) moveLine( yL );
	else for( int32 yL = topL; yL < bottomL; yL++ ) moveLine( yL );
}

// ---------------------------------------------------------------------------

egr_BitmapObj::~egr_BitmapObj()
{
}

const ebs_ClassId& egr_BitmapObj::classId() const
{
	return egr_classIdArrG[ egr_BitmapObj_ID & 0xFFF ];
}

ebs_Object& egr_BitmapObj::operator=( const ebs_Object& objectA )
{
	// The class is tested before the static_cast, so another kind of object gives an exception and
	// leaves this bitmap as it was.
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& egr_BitmapObj::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const egr_BitmapObj& >( objectA ) );
}

egr_BitmapObj& egr_BitmapObj::operator=( const egr_BitmapObj& objA )
{
	// Copies just the bitmap part, with the deep copy and the reset clip rectangle that go with
	// it.
	egr_Bitmap::operator=( objA );
	return *this;
}

bool egr_BitmapObj::operator==( const ebs_Object& objectA ) const
{
	// An object of another class is simply unequal, whereas assigning from one throws.
	if( !objectA.isKindOf( classId() ) ) return false;
	return egr_Bitmap::operator==( static_cast< const egr_BitmapObj& >( objectA ) );
}

esm_OutStream& egr_BitmapObj::write( esm_OutStream& outA ) const
{
	// In the object formats the base-class data comes before the bitmap form, and read must keep
	// that order. esm_IO_BINARY_V4 uses the same bitmap form as esm_IO_BINARY. Image formats hold
	// no object data and go straight to the base class.
	switch( outA.ioType() )
	{
		case esm_IO_ASCII:
			ebs_Object::write( outA );
			return writeForm( outA, true );
		case esm_IO_BINARY:
		case esm_IO_BINARY_V4:
			ebs_Object::write( outA );
			return writeForm( outA, false );
		default:
			return egr_Bitmap::write( outA );
	}
}

esm_InStream& egr_BitmapObj::read( esm_InStream& inA )
{
	// The cases must mirror those of write, or the base-class data would be taken for the start of
	// the bitmap.
	switch( inA.ioType() )
	{
		case esm_IO_ASCII:
			ebs_Object::read( inA );
			return readForm( inA, true );
		case esm_IO_BINARY:
		case esm_IO_BINARY_V4:
			ebs_Object::read( inA );
			return readForm( inA, false );
		default:
			return egr_Bitmap::read( inA );
	}
}

void egr_BitmapObj::clear()
{
	// Drops the pixels but keeps width, height and type, so a cleared object still reports its
	// former size.
	freeData();
}

const ebs_ClassId& egr_Graphics::classId() const
{
	return egr_classIdArrG[ egr_Graphics_ID & 0xFFF ];
}

egr_GraphicsPtr egr_Graphics::cloneGraphics() const
{
	egr_GraphicsPtr gL;
	gL = clone();
	return gL;
}

egr_GraphicsPtr& egr_GraphicsPtr::operator=( const ebs_ObjectPtr& objectPtrA )
{
	// A null pointer is a valid source and must be handled before the class is looked up through
	// it.
	if( objectPtrA.isNull() )
	{
		release();
		return *this;
	}
	egr_Graphics* gL = nullptr;
	// Both the class number and the C++ type have to fit. If either test fails gL stays null and
	// the error names the class of the object.
	if( objectPtrA->classId().isDerivedFrom( egr_Graphics_ID ) ) gL = dynamic_cast< egr_Graphics* >( objectPtrA.ptr() );
	if( gL == nullptr )
		throw ert_Error( "egr_GraphicsPtr& egr_GraphicsPtr::operator=( const ebs_ObjectPtr& objectPtrA ): cannot convert class '%s*' to '%s*'",
		                 objectPtrA->classId().nameE, "egr_Graphics" );
	// Reached only with a matching object, so a failed conversion leaves the pointer with what it
	// held before.
	assign( gL );
	return *this;
}
