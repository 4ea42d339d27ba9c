/*
 * Converts bitmaps to and from BMP, binary PGM and PPM, and uncompressed TIFF. The BMP and netpbm
 * readers parse and check a header, compare the size it names with what the stream still holds,
 * then create the bitmap and fill it line by line. The TIFF reader instead loads the data before
 * and after the directory into two buffers and lets the directory entries, taken in order, create
 * the bitmap and fetch its pixels. The BMP and TIFF codecs keep header and palette values in
 * fields between their methods, so one object can serve only one call at a time.
 */
#include "egr_Codecs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include "egr_Init.h"
#include "ert_Functions.h"
#include "esm_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The enumerator value is the index, so the names must keep the order of egr_PixelType. The
	// range test comes first because other values would read past the array.
	const char* pixelTypeText( egr_PixelType typeA )
	{
		static const char* const namesL[ 6 ] =
		{
			"egr_BIT_MASK", "egr_BYTE_GRAY", "egr_SHORT_555_RGB", "egr_SHORT_565_RGB", "egr_LONG_RGB", "egr_LONG_ARGB"
		};
		return egr_isPixelType( typeA ) ? namesL[ typeA ] : "unknown";
	}

	// A stream that takes fewer bytes than offered counts as failed. A size of 0 does not touch
	// the stream, so lines of width 0 pass.
	void putBytes( esm_OutStream& outA, const void* bufA, int64 sizeA, const char* signatureA )
	{
		if( sizeA > 0 && outA._write( bufA, sizeA ) < sizeA ) throw esm_Error( "%s: could not write image data", signatureA );
	}

	/** reads exactly sizeA bytes; a stream that ends earlier is a parse error */
	void getBytes( esm_InStream& inA, void* bufA, int64 sizeA, const char* signatureA )
	{
		if( sizeA > 0 && inA._read( bufA, sizeA ) < sizeA ) inA.error( "%s: the stream ends inside the image data", signatureA );
	}

	/** checks that sizeA more bytes can come from the stream, when it can tell */
	void needBytes( esm_InStream& inA, int64 sizeA, const char* signatureA )
	{
		// A negative remaining() means the stream cannot tell its length. The check then passes
		// and getBytes finds the shortage when the bytes run out.
		int64 leftL = inA.remaining();
		if( leftL >= 0 && sizeA > leftL ) inA.error( "%s: the stream ends inside the image data", signatureA );
	}

	[[noreturn]] void assertion( const char* functionA, const char* fileA, int32 lineA, const char* messageA )
	{
		throw ert_Error( "Function: %s\nFile    : %s\nLine    : %d\nMessage : %s\n", functionA, fileA, lineA, messageA );
	}

	// The value is 131068, which keeps a PPM line of 3 * 131068 = 393204 bytes well within int32.
	const int32 MAX_NETPBM_SIZE = 0x7FFF * 4; // sides above this are refused
}

// ---------------------------------------------------------------------------
// BMP

egr_Bmp::egr_Bmp()
	: typeE( 0x4D42 ), fileSizeE( 0 ), reserved1E( 0 ), reserved2E( 0 ), offsetE( 0 ), infoSizeE( 40 ), widthE( 0 ),
	  heightE( 0 ), planesE( 1 ), bitCountE( 0 ), compressionE( 0 ), imageSizeE( 0 ), xPelsPerMeterE( 0 ),
	  yPelsPerMeterE( 0 ), colorsUsedE( 0 ), colorsImportantE( 0 )
{
}

egr_Bmp::~egr_Bmp()
{
}

const ebs_ClassId& egr_Bmp::classId() const
{
	return egr_classIdArrG[ egr_Bmp_ID & 0xFFF ];
}

// The fields go out one by one in file order, so padding between members never reaches the file.
// They form the 14 byte file header and the 40 byte info header; readHeaders must keep the same
// order.
void egr_Bmp::writeHeaders( esm_OutStream& outA )
{
	outA.write( typeE ).write( fileSizeE ).write( reserved1E ).write( reserved2E ).write( offsetE );
	outA.write( infoSizeE ).write( widthE ).write( heightE ).write( planesE ).write( bitCountE );
	outA.write( compressionE ).write( imageSizeE ).write( xPelsPerMeterE ).write( yPelsPerMeterE );
	outA.write( colorsUsedE ).write( colorsImportantE );
}

// Only fills the fields; the checks are left to read() and read24Bit. It leaves the stream 54
// bytes into the file, where read24Bit starts counting.
void egr_Bmp::readHeaders( esm_InStream& inA )
{
	inA.read( typeE ).read( fileSizeE ).read( reserved1E ).read( reserved2E ).read( offsetE );
	inA.read( infoSizeE ).read( widthE ).read( heightE ).read( planesE ).read( bitCountE );
	inA.read( compressionE ).read( imageSizeE ).read( xPelsPerMeterE ).read( yPelsPerMeterE );
	inA.read( colorsUsedE ).read( colorsImportantE );
}

// Writes a grey palette and one byte per pixel. Colour bitmaps are accepted too and turned to grey
// on the way; only bit masks and invalid types are refused, before any output.
esm_OutStream& egr_Bmp::write8Bit( esm_OutStream& outA, const egr_Bitmap& bitmapA )
{
	const char* sigL = "esm_OutStream& egr_Bmp::write8Bit( esm_OutStream& outA, const egr_Bitmap& bitmapA )";
	egr_PixelType typeL = bitmapA.pixelType();
	if( typeL == egr_BIT_MASK || !egr_isPixelType( typeL ) )
		throw ert_NotImplementedError( "%s: pixel type '%s' is not yet implemented", sigL, pixelTypeText( typeL ) );
	int32 wL = bitmapA.width(), hL = bitmapA.height();
	// BMP lines are filled up to a multiple of 4 bytes. Width 5 gives 4 - 1 = 3 pad bytes; width 8
	// gives 4 - 0 = 4, which the outer % 4 turns into 0.
	int32 padL = ( 4 - wL % 4 ) % 4;
	widthE = wL;
	heightE = hL;
	bitCountE = 8;
	// 54 header bytes plus 256 palette entries of 4 bytes give 1078. The same number enters the
	// file size below, so both must change with the palette.
	offsetE = 1078;
	fileSizeE = uint32( ( int64( wL ) + padL ) * hL + 1078 );
	writeHeaders( outA );
	uint8 paletteL[ 1024 ];
	for( int32 iL = 0; iL < 256; iL++ )
	{
		paletteL[ 4 * iL ] = paletteL[ 4 * iL + 1 ] = paletteL[ 4 * iL + 2 ] = uint8( iL );
		paletteL[ 4 * iL + 3 ] = 0;
	}
	putBytes( outA, paletteL, 1024, sigL );
	ert_TmplArr< uint8 > lineL;
	lineL.size( wL + padL );
	// Clears the pad bytes once for all lines: the pixel loop writes only the first wL bytes, so
	// the rest stays zero.
	for( int32 iL = 0; iL < lineL.size(); iL++ ) lineL[ iL ] = 0;
	// A positive height in a BMP header means that the bottom line comes first.
	for( int32 yL = hL - 1; yL >= 0; yL-- )
	{
		for( int32 xL = 0; xL < wL; xL++ )
		{
			uint32 pL = bitmapA.pixel( xL, yL );
			if( typeL == egr_BYTE_GRAY )
			{
				lineL[ xL ] = uint8( pL );
				continue;
			}
			uint8 rL, gL, bL, aL;
			egr_decompose( typeL, pL, rL, gL, bL, aL );
			// Luminance in 16 bit fixed point. The weights add up to 65536 and 32768 rounds, so
			// white gives ( 255 * 65536 + 32768 ) >> 16 = 255 and the result always fits a byte.
			lineL[ xL ] = uint8( ( 19596u * rL + 38469u * gL + 7471u * bL + 32768u ) >> 16 );
		}
		putBytes( outA, lineL.data(), lineL.size(), sigL );
	}
	return outA;
}

// Grey bitmaps go to write8Bit; the 16 and 32 bit types leave as 24 bits per pixel, without alpha.
esm_OutStream& egr_Bmp::write( esm_OutStream& outA, const egr_Bitmap& bitmapA )
{
	const char* sigL = "esm_OutStream& egr_Bmp::write( esm_OutStream& outA, const egr_Bitmap& bitmapA )";
	egr_PixelType typeL = bitmapA.pixelType();
	if( typeL == egr_BYTE_GRAY ) return write8Bit( outA, bitmapA );
	if( typeL == egr_BIT_MASK || !egr_isPixelType( typeL ) )
		throw ert_NotImplementedError( "%s: pixel type '%s' is not yet implemented", sigL, pixelTypeText( typeL ) );
	int32 wL = bitmapA.width(), hL = bitmapA.height();
	// The padding counts bytes, not pixels: width 5 makes 15 bytes, 15 % 4 = 3, so one pad byte
	// follows.
	int32 padL = ( 4 - ( 3 * wL ) % 4 ) % 4;
	widthE = wL;
	heightE = hL;
	bitCountE = 24;
	offsetE = 54;
	fileSizeE = uint32( ( 3 * int64( wL ) + padL ) * hL + 54 );
	writeHeaders( outA );
	ert_TmplArr< uint8 > lineL;
	lineL.size( 3 * wL + padL );
	for( int32 iL = 0; iL < lineL.size(); iL++ ) lineL[ iL ] = 0;
	for( int32 yL = hL - 1; yL >= 0; yL-- )
	{
		for( int32 xL = 0; xL < wL; xL++ )
		{
			uint32 pL = bitmapA.pixel( xL, yL );
			uint8 rL, gL, bL, aL;
			// 32 bit pixels are split as egr_LONG_RGB whether or not they carry alpha, since the
			// three bytes per pixel have no place for it.
			egr_decompose( bitmapA.bitsPerPixel() == 32 ? egr_LONG_RGB : typeL, pL, rL, gL, bL, aL );
			// BMP stores the parts as blue, green, red.
			lineL[ 3 * xL ] = bL;
			lineL[ 3 * xL + 1 ] = gL;
			lineL[ 3 * xL + 2 ] = rL;
		}
		putBytes( outA, lineL.data(), lineL.size(), sigL );
	}
	return outA;
}

// The checks must precede read24Bit, which relies on them: only with an info header of 40 bytes do
// the palette or pixels follow at byte 54, and only uncompressed lines have a length that can be
// computed from the width.
void egr_Bmp::read( esm_InStream& inA, egr_Bitmap& bitmapA )
{
	const char* sigL = "void egr_Bmp::read( esm_InStream& inA, egr_Bitmap& bitmapA )";
	readHeaders( inA );
	// header faults are errors: the caller must not take an unchanged bitmap for the file's image
	if( typeE != 0x4D42 ) throw esm_Error( "%s: wrong magic number, file is not bmp type", sigL );
	if( infoSizeE != 40 ) throw esm_Error( "%s: wrong size of info header (%d != %d)", sigL, int32( infoSizeE ), 40 );
	if( planesE != 1 ) throw esm_Error( "%s: more than one color plane (%d)", sigL, int32( planesE ) );
	if( compressionE != 0 ) throw esm_Error( "%s: compressed bitmaps are not supported", sigL );
	read24Bit( inA, bitmapA );
}

// Reads 1, 4 and 8 bit palette images as well as 24 bit ones. It needs the fields set by
// readHeaders and the stream placed right behind the headers. The bitmap stays untouched until
// palette, offset and size have been checked.
void egr_Bmp::read24Bit( esm_InStream& inA, egr_Bitmap& bitmapA )
{
	const char* sigL = "esm_InStream& egr_Bmp::read24Bit( esm_InStream& inA, egr_Bitmap& bitmapA )";
	int32 bitsL = bitCountE;
	if( bitsL != 1 && bitsL != 4 && bitsL != 8 && bitsL != 24 )
		throw esm_Error( "%s: wrong color depth (%d)", sigL, bitsL );
	// bottom-up files only; top-down ones (negative height) are not supported
	if( widthE <= 0 || heightE <= 0 || widthE > 0x1000000 || heightE > 0x1000000 )
		throw esm_Error( "%s: unsupported image size %d x %d", sigL, widthE, heightE );

	paletteE.size( 0 );
	bool greyL = false;
	int64 usedL = 54; // bytes of the file taken so far
	if( bitsL < 24 )
	{
		// the header's colour count (0: every index of the depth); indices
		// past the colours given read as black
		int32 fullL = 1 << bitsL;
		if( colorsUsedE > uint32( fullL ) )
			throw esm_Error( "%s: %u palette colours for %d bits per pixel", sigL, colorsUsedE, bitsL );
		// An 8 bit file with a count of 0 has 256 colours, one with a count of 16 has 16. The
		// limit tested above also keeps the cast in range.
		int32 nL = colorsUsedE ? int32( colorsUsedE ) : fullL;
		ert_TmplArr< uint8 > rawL;
		rawL.size( 4 * nL );
		getBytes( inA, rawL.data(), 4 * nL, sigL );
		usedL += 4 * nL;
		// Sized for every index the depth can express, not for the colours given, so a pixel value
		// can never reach past the end.
		paletteE.size( fullL );
		for( int32 iL = 0; iL < fullL; iL++ ) paletteE[ iL ] = 0;
		// Only a full palette of 256 entries with equal red, green and blue yields a grey bitmap.
		// Black and white files of 1 bit therefore become egr_LONG_RGB.
		greyL = nL == 256;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			uint32 bL = rawL[ 4 * iL ], gL = rawL[ 4 * iL + 1 ], rL = rawL[ 4 * iL + 2 ];
			paletteE[ iL ] = ( rL << 16 ) | ( gL << 8 ) | bL;
			if( rL != gL || gL != bL ) greyL = false;
		}
	}
	// the pixels start at the file header's offset (0: right after the
	// palette); a gap before them is skipped
	if( offsetE != 0 && int64( offsetE ) < usedL )
		throw esm_Error( "%s: pixel data offset %u lies inside the headers", sigL, offsetE );
	// With 24 bits and an offset of 70, usedL is 54 and 16 bytes are skipped. They are read and
	// dropped in pieces, so the stream need not be able to seek.
	if( offsetE != 0 && int64( offsetE ) > usedL )
	{
		int64 gapL = int64( offsetE ) - usedL;
		needBytes( inA, gapL, sigL );
		uint8 skipL[ 256 ];
		while( gapL > 0 )
		{
			int64 nL = gapL < int64( sizeof( skipL ) ) ? gapL : int64( sizeof( skipL ) );
			getBytes( inA, skipL, nL, sigL );
			gapL -= nL;
		}
	}
	// Bytes that hold pixels, rounded up to whole bytes: width 10 takes 2 bytes at 1 bit, 5 at 4
	// bits and 30 at 24 bits. The padding is added on top.
	int64 lineBytesL = bitsL == 1 ? ( int64( widthE ) + 7 ) / 8 : bitsL == 4 ? ( int64( widthE ) + 1 ) / 2
	                 : bitsL == 8 ? int64( widthE ) : 3 * int64( widthE );
	int64 padL = ( 4 - lineBytesL % 4 ) % 4;
	// Done before create(), so that a short file with a huge size in its header is refused before
	// memory is taken for it, provided the stream knows its length.
	needBytes( inA, ( lineBytesL + padL ) * heightE, sigL );

	bitmapA.create( greyL ? egr_BYTE_GRAY : egr_LONG_RGB, widthE, heightE, 2 );
	ert_TmplArr< uint8 > lineL;
	lineL.size( int32( lineBytesL + padL ) );
	// The file starts with the bottom line, so yL counts down while the stream moves forward.
	for( int32 yL = heightE - 1; yL >= 0; yL-- )
	{
		getBytes( inA, lineL.data(), lineL.size(), sigL );
		const uint8* pL = lineL.data();
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			uint32 vL;
			switch( bitsL )
			{
				// The leftmost pixel is in the highest bit: xL = 10 reads byte 1 and shifts by 7 -
				// 2 = 5.
				case 1: vL = paletteE[ ( pL[ xL >> 3 ] >> ( 7 - ( xL & 7 ) ) ) & 1 ]; break;
				// The left pixel of a pair is in the high half of the byte: xL = 2 shifts byte 1
				// by 4, xL = 3 shifts it by 0.
				case 4: vL = paletteE[ ( pL[ xL >> 1 ] >> ( ( xL & 1 ) != 0 ? 0 : 4 ) ) & 0xF ]; break;
				case 8: vL = paletteE[ pL[ xL ] ]; break;
				default: vL = ( uint32( pL[ 3 * xL + 2 ] ) << 16 ) | ( uint32( pL[ 3 * xL + 1 ] ) << 8 ) | pL[ 3 * xL ]; break;
			}
			// The pixel went through the palette even for grey, so a grey palette in any order
			// gives the right shades. The three parts are equal there and the lowest byte is
			// enough.
			bitmapA.pixel( xL, yL, greyL ? ( vL & 0xFF ) : vL );
		}
	}
}

// ---------------------------------------------------------------------------
// PGM and PPM

namespace
{
	// Tells the netpbm formats apart by their first two bytes and leaves the stream where it was,
	// so read() can test first and parse afterwards. A small p is accepted as well.
	bool hasSignature( esm_InStream& inA, char digitA )
	{
		uint8 bL[ 2 ] = { 0, 0 };
		int64 nL = 0;
		try
		{
			nL = inA._peek( bL, 2 );
		}
		catch( const ert_NotImplementedError& )
		{
			// streams without multi-byte peek: look at the first byte only when it cannot match
			if( inA.eof() ) return false;
			// The byte is taken only to peek at the one behind it and must go back on both
			// outcomes, or the header would start one byte late.
			uint8 b0L = inA.get();
			bool matchL = ( b0L == 'P' || b0L == 'p' ) && !inA.eof() && inA.peek() == uint8( digitA );
			inA.putBack( b0L );
			return matchL;
		}
		return nL == 2 && ( bL[ 0 ] == 'P' || bL[ 0 ] == 'p' ) && bL[ 1 ] == uint8( digitA );
	}

	/** a header number; false when the header is corrupt */
	bool readNumber( esm_InStream& inA, int32& valueA )
	{
		// Held in 64 bits: the value is at most INT32_MAX before each further digit, so the
		// multiplication by 10 cannot overflow before the test catches it.
		int64 valueL = 0;
		int32 digitsL = 0;
		while( !inA.eof() )
		{
			uint8 cL = inA.get();
			if( cL == '#' )
			{
				inA.putBack( cL );
				inA.skipWhiteAndComments();
				continue;
			}
			if( cL <= 32 )
			{
				// The separator goes back because the one after the maximum value is counted by
				// readNetpbmHeader; the byte behind it is already a sample.
				inA.putBack( cL );
				break;
			}
			if( cL < '0' || cL > '9' ) return false;
			if( ++digitsL > 1023 ) return false;
			valueL = valueL * 10 + ( cL - '0' );
			if( valueL > INT32_MAX ) return false; // a side this long cannot be stored
		}
		// A stream that ends before the first digit gives 0 and true; readNetpbmHeader then fails
		// on its own test for the end.
		valueA = int32( valueL );
		return true;
	}

	/** signature, width, height and maximum value of a binary netpbm file */
	bool readNetpbmHeader( esm_InStream& inA, int32& widthA, int32& heightA, int32& maxA, const char* sigA )
	{
		// Drops the two signature bytes unseen, so the caller must have checked them with isPgm or
		// isPpm.
		inA.get();
		inA.get();
		int32 maxL = 0;
		inA.skipWhiteAndComments();
		if( !readNumber( inA, widthA ) ) return false;
		inA.skipWhiteAndComments();
		if( !readNumber( inA, heightA ) ) return false;
		inA.skipWhiteAndComments();
		if( !readNumber( inA, maxL ) ) return false;
		if( inA.eof() ) return false;
		// Exactly one separator follows the maximum value. Skipping all white space here would
		// swallow samples whose value happens to be that of a blank or line feed. A carriage
		// return takes the next byte with it, as in a CR LF line end.
		uint8 sepL = inA.get();
		if( sepL == '\r' && !inA.eof() ) inA.get();
		// one byte per sample: files of two bytes per sample are refused by name
		if( maxL > 255 && maxL <= 65535 )
			throw ert_NotImplementedError( "%s: 16-bit samples (maximum value %d) are not supported", sigA, maxL );
		// Refusing 0 also protects scaleSamples, which divides by this value.
		if( maxL < 1 || maxL > 255 ) return false;
		maxA = maxL;
		return widthA >= 0 && heightA >= 0 && widthA <= MAX_NETPBM_SIZE && heightA <= MAX_NETPBM_SIZE;
	}

	/** samples of a file whose maximum value is below 255 scaled to 0..255, rounded; values above it are refused */
	void scaleSamples( esm_InStream& inA, uint8* samplesA, int32 countA, int32 maxA, const char* sigA )
	{
		if( maxA == 255 ) return;
		for( int32 iL = 0; iL < countA; iL++ )
		{
			if( samplesA[ iL ] > maxA ) inA.error( "%s: sample %d above the maximum value %d", sigA, int32( samplesA[ iL ] ), maxA );
			// Adding half the divisor rounds to nearest: with a maximum of 100, sample 50 gives (
			// 12750 + 50 ) / 100 = 128. The test above keeps the result at 255 or less.
			samplesA[ iL ] = uint8( ( samplesA[ iL ] * 255 + maxA / 2 ) / maxA );
		}
	}

	void writeNetpbmHeader( esm_OutStream& outA, const char* magicA, const egr_Bitmap& bitmapA )
	{
		char bufL[ 64 ];
		// The second line is an empty comment. The maximum is fixed at 255 because samples are
		// written as full bytes, and the line feed after it is the single separator before them.
		snprintf( bufL, sizeof( bufL ), "%s\n#\n%d %d\n255\n", magicA, bitmapA.width(), bitmapA.height() );
		putBytes( outA, bufL, int64( strlen( bufL ) ), "esm_OutStream& egr_Pgm::write" );
	}
}

const ebs_ClassId& egr_Pgm::classId() const
{
	return egr_classIdArrG[ egr_Pgm_ID & 0xFFF ];
}

bool egr_Pgm::isPgm( esm_InStream& inA )
{
	return hasSignature( inA, '5' );
}

esm_OutStream& egr_Pgm::write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const
{
	const char* sigL = "esm_OutStream& egr_Pgm::write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const";
	if( bitmapA.pixelType() != egr_BYTE_GRAY )
		assertion( sigL, "orvane/vision/kestrik_legacy/Kernel/common/src/Graphics/Pgm", 250, "ERROR.Attempting to write non-greyscale bitmap" );
	writeNetpbmHeader( outA, "P5", bitmapA );
	// Only width() bytes of each line are written, since the padding of the bitmap's lines has no
	// place in the file.
	for( int32 yL = 0; yL < bitmapA.height(); yL++ ) putBytes( outA, bitmapA.line( yL ), bitmapA.width(), sigL );
	return outA;
}

esm_InStream& egr_Pgm::read( esm_InStream& inA, egr_Bitmap& bitmapA ) const
{
	const char* sigL = "esm_InStream& egr_Pgm::read( esm_InStream& inA, egr_Bitmap& bitmapA ) const )";
	if( !isPgm( inA ) ) throw ert_NotImplementedError( "%s: This is not a binary PGM file", sigL );
	int32 wL = 0, hL = 0, maxL = 255;
	if( !readNetpbmHeader( inA, wL, hL, maxL, sigL ) ) throw ert_NotImplementedError( "%s: Corrupt PGM header", sigL );
	// Checked before create(), so a truncated file leaves the bitmap as it was if the stream knows
	// its length.
	needBytes( inA, int64( wL ) * hL, sigL );
	bitmapA.create( egr_BYTE_GRAY, wL, hL, 2 );
	for( int32 yL = 0; yL < hL; yL++ )
	{
		// Samples land directly in the bitmap's line. Its padding up to a multiple of 4 bytes is
		// not in the file, so each line is read on its own.
		getBytes( inA, bitmapA.line( yL ), wL, sigL );
		scaleSamples( inA, bitmapA.line( yL ), wL, maxL, sigL );
	}
	return inA;
}

const ebs_ClassId& egr_Ppm::classId() const
{
	return egr_classIdArrG[ egr_Ppm_ID & 0xFFF ];
}

bool egr_Ppm::isPpm( esm_InStream& inA )
{
	return hasSignature( inA, '6' );
}

esm_OutStream& egr_Ppm::write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const
{
	const char* sigL = "esm_OutStream& egr_Ppm::write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const";
	if( bitmapA.pixelType() != egr_LONG_RGB )
		assertion( sigL, "orvane/vision/kestrik_legacy/Kernel/common/src/Graphics/Ppm", 249, "ERROR.Attempting to write improper bitmap" );
	if( bitmapA.alignExp() != 2 )
		throw ert_NotImplementedError( "%s: Handling of alignment exponents != 2 not implemented", sigL );
	writeNetpbmHeader( outA, "P6", bitmapA );
	ert_TmplArr< uint8 > lineL;
	lineL.size( 3 * bitmapA.width() );
	for( int32 yL = 0; yL < bitmapA.height(); yL++ )
	{
		for( int32 xL = 0; xL < bitmapA.width(); xL++ )
		{
			uint32 pL = bitmapA.pixel( xL, yL );
			// The file wants red first while the pixel is 0x00RRGGBB, so the bytes are taken from
			// the top down.
			lineL[ 3 * xL ] = uint8( pL >> 16 );
			lineL[ 3 * xL + 1 ] = uint8( pL >> 8 );
			lineL[ 3 * xL + 2 ] = uint8( pL );
		}
		putBytes( outA, lineL.data(), lineL.size(), sigL );
	}
	return outA;
}

esm_InStream& egr_Ppm::read( esm_InStream& inA, egr_Bitmap& bitmapA ) const
{
	const char* sigL = "esm_InStream& egr_Ppm::read( esm_InStream& inA, egr_Bitmap& bitmapA ) const )";
	if( !isPpm( inA ) ) throw ert_NotImplementedError( "%s: This is not a binary PPM file", sigL );
	int32 wL = 0, hL = 0, maxL = 255;
	if( !readNetpbmHeader( inA, wL, hL, maxL, sigL ) ) throw ert_NotImplementedError( "%s: Corrupt PPM header", sigL );
	needBytes( inA, 3 * int64( wL ) * hL, sigL );
	bitmapA.create( egr_LONG_RGB, wL, hL, 2 );
	ert_TmplArr< uint8 > lineL;
	// A side of at most MAX_NETPBM_SIZE, ensured by the header reader, keeps this product within
	// int32.
	lineL.size( 3 * wL );
	for( int32 yL = 0; yL < hL; yL++ )
	{
		getBytes( inA, lineL.data(), lineL.size(), sigL );
		scaleSamples( inA, lineL.data(), lineL.size(), maxL, sigL );
		for( int32 xL = 0; xL < wL; xL++ )
			bitmapA.pixel( xL, yL, ( uint32( lineL[ 3 * xL ] ) << 16 ) | ( uint32( lineL[ 3 * xL + 1 ] ) << 8 ) | lineL[ 3 * xL + 2 ] );
	}
	return inA;
}

// ---------------------------------------------------------------------------
// TIFF

egr_Tiff::egr_Tiff()
	: swapE( false ), widthE( 0 ), heightE( 0 ), paletteModeE( false ), photometricSeenE( false ), preDirOffsetE( 8 ),
	  postDirOffsetE( 0 ), totalSizeE( 0 ), posE( 0 ), rowsPerStripE( 0 )
{
}

egr_Tiff::~egr_Tiff()
{
}

const ebs_ClassId& egr_Tiff::classId() const
{
	return egr_classIdArrG[ egr_Tiff_ID & 0xFFF ];
}

// Gives the size of a single value, not of a whole entry; a type outside the list throws.
int32 egr_Tiff::getTypeLength( egr_TiffType typeA )
{
	switch( typeA )
	{
		case egr_TIFF_BYTE: case egr_TIFF_ASCII: case egr_TIFF_SBYTE: case egr_TIFF_UNDEFINED: return 1;
		case egr_TIFF_SHORT: case egr_TIFF_SSHORT: return 2;
		case egr_TIFF_LONG: case egr_TIFF_SLONG: case egr_TIFF_FLOAT: return 4;
		case egr_TIFF_RATIONAL: case egr_TIFF_SRATIONAL: case egr_TIFF_DOUBLE: return 8;
	}
	throw ert_Error( "int32 egr_Tiff::getTypeLength( egr_TiffType typeA ): unhandled data type (%d) detected, detected type length may be wrong",
	                 int32( typeA ) );
}

// Writes header, directory and then the pixels as one uncompressed strip, with all offsets
// computed beforehand so that the stream never has to go back. Compression and other pixel types
// are refused before the first byte.
esm_OutStream& egr_Tiff::write( esm_OutStream& outA, const egr_Bitmap& bitmapA, bool lzwA )
{
	const char* sigL = "esm_OutStream& egr_Tiff::write( esm_OutStream&, const egr_Bitmap&, bool )";
	if( lzwA ) throw ert_NotImplementedError( "egr_Tiff::write( esm_OutStream&, const egr_Bitmap&, bool ): lzw compression is not implemented" );
	egr_PixelType typeL = bitmapA.pixelType();
	if( typeL != egr_BYTE_GRAY && typeL != egr_LONG_RGB )
		throw ert_NotImplementedError( "egr_Tiff::write: pixel type '%s' not implemented", pixelTypeText( typeL ) );
	bool rgbL = typeL == egr_LONG_RGB;
	uint32 wL = uint32( bitmapA.width() ), hL = uint32( bitmapA.height() );
	// For RGB the pixels follow 8 header bytes, 2 for the entry count, 10 entries of 12 bytes and
	// 4 for the next directory: 134. A further entry moves this offset.
	uint32 dataOffsetL = rgbL ? 134 : IMAGE_OFFSET;
	uint32 dataSizeL = ( rgbL ? 3 : 1 ) * wL * hL;
	struct EntryL { uint16 tagE, typeE; uint32 countE, valueE; };
	EntryL entriesL[ 10 ];
	int32 nL = 0;
	// Entries must stay in ascending tag order, as TIFF demands and as parseEntry needs when the
	// file is read back.
	entriesL[ nL++ ] = { 256, egr_TIFF_LONG, 1, wL };
	entriesL[ nL++ ] = { 257, egr_TIFF_LONG, 1, hL };
	// Three SHORT values do not fit the 4 byte value field, so RGB stores an offset to them behind
	// the pixels; a single one sits in the field itself.
	entriesL[ nL++ ] = rgbL ? EntryL{ 258, egr_TIFF_SHORT, 3, dataOffsetL + dataSizeL } : EntryL{ 258, egr_TIFF_SHORT, 1, BITS_PER_SAMPLE };
	entriesL[ nL++ ] = { 259, egr_TIFF_SHORT, 1, COMPRESSION };
	entriesL[ nL++ ] = { 262, egr_TIFF_SHORT, 1, rgbL ? 2u : 1u };
	entriesL[ nL++ ] = { 273, egr_TIFF_LONG, 1, dataOffsetL };
	if( rgbL ) entriesL[ nL++ ] = { 277, egr_TIFF_SHORT, 1, 3 };
	entriesL[ nL++ ] = { 278, egr_TIFF_LONG, 1, hL };
	entriesL[ nL++ ] = { 279, egr_TIFF_LONG, 1, dataSizeL };
	// Records where the file's data ends, so read() can stop there if more follows in the stream.
	// An RGB image of 100 x 50 has 15000 pixel bytes, its sample sizes at 15134 and its end at
	// 15140.
	entriesL[ nL++ ] = { 37502, egr_TIFF_LONG, 1, dataOffsetL + dataSizeL + ( rgbL ? 6 : 0 ) };

	putBytes( outA, "II", 2, sigL );
	outA.write( MAGIC ).write( FIRST_IFD_OFFSET ).write( uint16( nL ) );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// SHORT values sit in the first two bytes of the value field (little-endian)
		outA.write( entriesL[ iL ].tagE ).write( entriesL[ iL ].typeE ).write( entriesL[ iL ].countE ).write( entriesL[ iL ].valueE );
	}
	outA.write( NEXT_IFD_OFFSET );
	ert_TmplArr< uint8 > lineL;
	lineL.size( int32( ( rgbL ? 3 : 1 ) * wL ) );
	for( int32 yL = 0; yL < int32( hL ); yL++ )
	{
		if( !rgbL )
		{
			putBytes( outA, bitmapA.line( yL ), wL, sigL );
			continue;
		}
		for( int32 xL = 0; xL < int32( wL ); xL++ )
		{
			uint32 pL = bitmapA.pixel( xL, yL );
			lineL[ 3 * xL ] = uint8( pL >> 16 );
			lineL[ 3 * xL + 1 ] = uint8( pL >> 8 );
			lineL[ 3 * xL + 2 ] = uint8( pL );
		}
		putBytes( outA, lineL.data(), lineL.size(), sigL );
	}
	// The 6 bytes to which entry 258 points; they must follow the last pixel line directly.
	if( rgbL ) outA.write( BITS_PER_SAMPLE ).write( BITS_PER_SAMPLE ).write( BITS_PER_SAMPLE );
	return outA;
}

// Assembles the value by file byte order: bytes 01 02 give 0x0102 with swapE and 0x0201 without.
// swapE must have been set by readHeader.
uint16 egr_Tiff::get16( const uint8* pA ) const
{
	return swapE ? uint16( ( pA[ 0 ] << 8 ) | pA[ 1 ] ) : uint16( pA[ 0 ] | ( pA[ 1 ] << 8 ) );
}

uint32 egr_Tiff::get32( const uint8* pA ) const
{
	if( swapE ) return ( uint32( pA[ 0 ] ) << 24 ) | ( uint32( pA[ 1 ] ) << 16 ) | ( uint32( pA[ 2 ] ) << 8 ) | pA[ 3 ];
	return ( uint32( pA[ 3 ] ) << 24 ) | ( uint32( pA[ 2 ] ) << 16 ) | ( uint32( pA[ 1 ] ) << 8 ) | pA[ 0 ];
}

// Takes the 8 byte header, sets swapE for all later reads and returns the offset of the directory.
// The order matters: get16 and get32 already depend on swapE.
void egr_Tiff::readHeader( esm_InStream& inA, uint32& dirOffsetA )
{
	uint8 hL[ 8 ];
	if( inA._read( hL, 8 ) < 8 || ( hL[ 0 ] != 'I' && hL[ 0 ] != 'M' ) )
		throw ert_Error( "egr_Tiff::readHeader: wrong magic number, file is not in TIFF format" );
	// the host is little-endian: big-endian files are swapped
	swapE = hL[ 0 ] == 'M';
	if( get16( hL + 2 ) != MAGIC ) throw ert_Error( "egr_Tiff::readHeader: wrong magic number, file is not in TIFF format" );
	dirOffsetA = get32( hL + 4 );
}

// Sets the position for the following reads, given as an offset from the start of the file. With a
// directory of 10 entries at offset 100, 8 to 99 lie in preDirE and 226 onward in postDirE; 100 to
// 225 is the directory itself and cannot be reached.
void egr_Tiff::memSeek( int32 offsetA )
{
	int64 postEndL = postDirOffsetE + postDirE.size();
	bool okL = offsetA >= postDirOffsetE ? offsetA < postEndL
	                                     : ( offsetA >= preDirOffsetE && offsetA < preDirOffsetE + preDirE.size() );
	if( !okL )
		throw ert_Error( "void egr_Tiff::memSeek( int32 offsetA ): offset points to unresolvable position:\noffset: %d\npre-directory data: %d - %d\npost-directory data: %d - %d",
		                 offsetA, int32( preDirOffsetE ), int32( preDirOffsetE + preDirE.size() ), int32( postDirOffsetE ), int32( postEndL ) );
	posE = offsetA;
}

// Copies from the current position and moves it on, so successive calls read successive values.
// The whole range must lie in the buffer holding its first byte; nothing is joined across the
// directory.
void egr_Tiff::readFromMemory( char* bufferA, int32 numberOfBytesA )
{
	if( numberOfBytesA <= 0 ) return;
	int64 preEndL = preDirOffsetE + preDirE.size(), postEndL = postDirOffsetE + postDirE.size();
	// lastL is the last byte wanted, not the one behind it, hence the comparison with >= further
	// down.
	int64 firstL = posE, lastL = posE + numberOfBytesA - 1;
	const uint8* srcL = nullptr;
	int64 startL = 0, endL = 0;
	if( firstL >= preDirOffsetE && firstL < preEndL ) { srcL = preDirE.data(); startL = preDirOffsetE; endL = preEndL; }
	else if( firstL >= postDirOffsetE && firstL < postEndL ) { srcL = postDirE.data(); startL = postDirOffsetE; endL = postEndL; }
	else
		throw ert_Error( "void egr_Tiff::readFromMemory( char* bufferA, int32 numberOfBytesA ): pointer is not resolvable: \npointer: %d\npre-directory data: %d - %d\npost-directory data: %d - %d",
		                 int32( firstL ), int32( preDirOffsetE ), int32( preEndL ), int32( postDirOffsetE ), int32( postEndL ) );
	if( lastL >= endL )
		throw ert_Error( "void egr_Tiff::readFromMemory( char* bufferA, int32 numberOfBytesA ): end of data region is not resolvable: \npointer: %d\nregion: %d - %d",
		                 int32( lastL ), int32( startL ), int32( endL ) );
	memcpy( bufferA, srcL + ( firstL - startL ), size_t( numberOfBytesA ) );
	posE += numberOfBytesA;
}

uint32 egr_Tiff::read32FromMemory()
{
	uint8 bL[ 4 ];
	readFromMemory( reinterpret_cast< char* >( bL ), 4 );
	return get32( bL );
}

uint16 egr_Tiff::read16FromMemory()
{
	uint8 bL[ 2 ];
	readFromMemory( reinterpret_cast< char* >( bL ), 2 );
	return get16( bL );
}

// Works forward only, so streams that cannot seek are readable: what lies before the directory
// goes into preDirE, what follows into postDirE, and entries reach their data through memSeek.
// Both buffers live only for the duration of this call.
void egr_Tiff::read( esm_InStream& inA, egr_Bitmap& bitmapA )
{
	const char* sigL = "void egr_Tiff::read( esm_InStream& inA, egr_Bitmap& bitmapA )";
	uint32 dirOffsetL = 0;
	readHeader( inA, dirOffsetL );
	int64 leftL = inA.remaining();
	// the directory lies after the header and inside the stream
	if( dirOffsetL < 8 || ( leftL >= 0 && int64( dirOffsetL ) - 8 + 6 > leftL ) )
		inA.error( "%s: directory offset %u lies outside the file", sigL, dirOffsetL );
	preDirOffsetE = 8;
	preDirE.size( int32( dirOffsetL - 8 ) );
	getBytes( inA, preDirE.data(), preDirE.size(), sigL );

	uint8 countBytesL[ 2 ];
	getBytes( inA, countBytesL, 2, sigL );
	int32 countL = get16( countBytesL );
	ert_TmplArr< uint8 > dirL;
	// Each entry takes 12 bytes: tag and type of 2, count and value of 4. The last 4 bytes are the
	// offset of the next directory.
	dirL.size( 12 * countL + 4 );
	getBytes( inA, dirL.data(), dirL.size(), sigL );
	entriesE.size( countL );
	for( int32 iL = 0; iL < countL; iL++ )
	{
		const uint8* eL = dirL.data() + 12 * iL;
		egr_TiffEntry& entryL = entriesE[ iL ];
		entryL.tagE = get16( eL );
		entryL.typeE = get16( eL + 2 );
		entryL.countE = get32( eL + 4 );
		// a single SHORT value is kept in the first two bytes of the value field
		entryL.valueE = ( entryL.typeE == egr_TIFF_SHORT && entryL.countE == 1 ) ? get16( eL + 8 ) : get32( eL + 8 );
	}
	uint32 nextL = get32( dirL.data() + 12 * countL );
	if( nextL != 0 )
		throw ert_Error( "void egr_Tiff::read( esm_InStream& inA, egr_Bitmap& bitmapA ): stream contains more than one image file directory (%d) and is most probably messed up",
		                 int32( nextL ) );

	// File offset of the first byte behind the directory. The stream stands there now, so what is
	// read next belongs to this offset.
	postDirOffsetE = int64( dirOffsetL ) + 2 + 12 * int64( countL ) + 4;
	int64 endL = -1;
	// Tag 37502, as written by write(), tells where the file's data ends; -1 stands for a file
	// without it.
	for( int32 iL = 0; iL < countL; iL++ )
		if( entriesE[ iL ].tagE == 37502 ) endL = entriesE[ iL ].valueE;
	leftL = inA.remaining();
	if( endL >= 0 )
	{
		if( endL < postDirOffsetE || ( leftL >= 0 && endL - postDirOffsetE > leftL ) || endL - postDirOffsetE > INT32_MAX )
			inA.error( "%s: end offset %d lies outside the file", sigL, int32( endL ) );
		postDirE.size( int32( endL - postDirOffsetE ) );
		getBytes( inA, postDirE.data(), postDirE.size(), sigL );
	}
	else if( leftL >= 0 )
	{
		if( leftL > INT32_MAX ) inA.error( "%s: file too large", sigL );
		postDirE.size( int32( leftL ) );
		getBytes( inA, postDirE.data(), postDirE.size(), sigL );
	}
	else
	{
		// a stream that cannot tell its length: everything up to its end
		ert_TmplArr< uint8 > bufL;
		int32 usedL = 0;
		bufL.size( 65536 );
		while( !inA.eof() )
		{
			if( usedL == bufL.size() )
			{
				// Tested before doubling, so the new size still fits int32.
				if( bufL.size() > INT32_MAX / 2 ) inA.error( "%s: file too large", sigL );
				bufL.size( 2 * bufL.size(), true );
			}
			usedL += int32( inA._read( bufL.data() + usedL, bufL.size() - usedL ) );
		}
		postDirE.size( usedL );
		if( usedL > 0 ) memcpy( postDirE.data(), bufL.data(), size_t( usedL ) );
	}
	// Upper bound by which parseEntry judges the image size and the number of strips.
	totalSizeE = postDirOffsetE + postDirE.size();

	// Clears what an earlier read may have left, since parseEntry treats these fields as the
	// result of entries already seen.
	widthE = heightE = 0;
	paletteModeE = false;
	photometricSeenE = false;
	rowsPerStripE = 0;
	stripOffsetsE.size( 0 );
	try
	{
		// All entries are checked before the first is used, so an unsupported layout is refused
		// while the bitmap is still unchanged.
		checkLayout( countL );
		for( int32 iL = 0; iL < countL; iL++ ) parseEntry( entriesE[ iL ], bitmapA );
	}
	catch( ... )
	{
		// An error must not leave the file's bytes held by the object; the caller still gets the
		// original exception.
		preDirE.clear();
		postDirE.clear();
		throw;
	}
	preDirE.clear();
	postDirE.clear();
}

void egr_Tiff::checkLayout( int32 countA ) const
{
	// the entries are interpreted in directory order and the pixels are read with tag 279,
	// so layouts the strip reader cannot follow are refused before any entry is used
	uint32 samplesL = 1, photometricL = 0, planarL = 1;
	// Missing tags keep the values set above. An RGB file without tag 277 thus counts as one
	// sample per pixel and is refused below.
	for( int32 iL = 0; iL < countA; iL++ )
	{
		const egr_TiffEntry& eL = entriesE[ iL ];
		if( eL.tagE >= 322 && eL.tagE <= 325 ) throw ert_Error( "egr_Tiff::parseEntry: tiled images are not supported" );
		if( eL.tagE == 277 ) samplesL = eL.valueE;
		else if( eL.tagE == 262 ) photometricL = eL.valueE;
		else if( eL.tagE == 284 ) planarL = eL.valueE;
		// fill order 2 stores every byte with its bits reversed; read as they
		// stand its pixels would be wrong
		else if( eL.tagE == 266 && eL.valueE != 1 )
			throw ert_Error( "egr_Tiff::parseEntry: fill order %u (bits of each byte reversed) is not supported", eL.valueE );
	}
	// the strips are read as one sample per pixel (grey, palette) or three
	// (RGB): extra samples (alpha) are refused, never read as pixels
	uint32 expectedL = photometricL == 2 ? 3 : 1;
	// Other photometric values pass here and are refused by parseEntry when it meets tag 262.
	if( photometricL >= 1 && photometricL <= 3 && samplesL != expectedL )
		throw ert_Error( "egr_Tiff::parseEntry: %u samples per pixel are not supported for photometric interpretation %u (%u expected)",
		                 samplesL, photometricL, expectedL );
	// with one sample per pixel both configurations store the same bytes
	bool multiSampleL = samplesL > 1 || photometricL == 2;
	if( planarL != 1 && multiSampleL ) throw ert_Error( "egr_Tiff::parseEntry: planar configuration %d is not supported", int32( planarL ) );
}

// Copies the strips into the bitmap from the top. Palette images have one byte per pixel although
// their bitmap is egr_LONG_RGB, hence the separate flag. Size, strip offsets and, if used, the
// palette must be set before.
void egr_Tiff::readStrips( egr_Bitmap& bitmapA, bool paletteA )
{
	int32 wL = bitmapA.width(), hL = bitmapA.height();
	bool rgbL = !paletteA && bitmapA.pixelType() == egr_LONG_RGB;
	// Without tag 278 the first strip holds the whole image.
	int32 rowsL = rowsPerStripE > 0 ? rowsPerStripE : hL;
	ert_TmplArr< uint8 > lineL;
	lineL.size( rgbL ? 3 * wL : wL );
	int32 yL = 0;
	for( int32 sL = 0; sL < stripOffsetsE.size() && yL < hL; sL++ )
	{
		memSeek( stripOffsetsE[ sL ] );
		// The last strip may be shorter: height 10 with 4 rows per strip gives 4, 4 and 2.
		// Comparing the rows left, rather than adding rowsL to yL, avoids overflow when rowsL is
		// 0x7FFFFFFF.
		int32 nL = hL - yL < rowsL ? hL - yL : rowsL;
		for( int32 rL = 0; rL < nL; rL++, yL++ )
		{
			readFromMemory( reinterpret_cast< char* >( lineL.data() ), lineL.size() );
			for( int32 xL = 0; xL < wL; xL++ )
			{
				// A palette always has 256 entries here, one for each value of the byte.
				if( paletteA ) bitmapA.pixel( xL, yL, paletteE[ lineL[ xL ] ] );
				else if( rgbL )
					bitmapA.pixel( xL, yL, ( uint32( lineL[ 3 * xL ] ) << 16 ) | ( uint32( lineL[ 3 * xL + 1 ] ) << 8 ) | lineL[ 3 * xL + 2 ] );
				else bitmapA.pixel( xL, yL, lineL[ xL ] );
			}
		}
	}
}

// Applies one entry, and some depend on earlier ones: 262 creates the bitmap from the sides of 256
// and 257, and 279 reads pixels with the strips of 273 and 278. TIFF's ascending tag order
// provides this.
void egr_Tiff::parseEntry( const egr_TiffEntry& entryA, egr_Bitmap& bitmapA )
{
	switch( entryA.tagE )
	{
		case 256:
		case 257:
		{
			int32& sideL = entryA.tagE == 256 ? widthE : heightE;
			if( entryA.valueE > 0x7FFFFFFF ) throw ert_Error( "egr_Tiff::parseEntry: image size %u out of range", entryA.valueE );
			sideL = int32( entryA.valueE );
			return;
		}
		case 258:
			// With a count of 1 the depth stands in the entry; with 3 the entry holds the offset
			// of three SHORT values.
			if( entryA.countE == 1 )
			{
				if( entryA.valueE != 8 )
					throw ert_Error( "egr_Tiff::parseEntry: image has different color depth, %d != %d", int32( entryA.valueE ), 8 );
				return;
			}
			if( entryA.countE == 3 )
			{
				memSeek( int32( entryA.valueE ) );
				for( int32 iL = 0; iL < 3; iL++ )
				{
					uint16 vL = read16FromMemory();
					if( vL != 8 )
						throw ert_Error( "egr_Tiff::parseEntry: different color depth in components of 24-bit bitmap, component: %d has color depth: %d instead of %d",
						                 iL, int32( vL ), 8 );
				}
				return;
			}
			throw ert_Error( "egr_Tiff::parseEntry: unhandled number of bits per sample entries (%d)", int32( entryA.countE ) );
		case 259:
			if( entryA.valueE != 1 )
				throw ert_Error( "egr_Tiff::parseEntry: image is compressed using compression type %d", int32( entryA.valueE ) );
			return;
		case 262:
		{
			// 1 is grey with 0 as black, 2 is RGB and 3 is a palette index.
			int32 v = int32( entryA.valueE );
			if( v < 1 || v > 3 )
				throw ert_Error( "egr_Tiff::parseEntry: TIFF photometric interpretation type (%d) not implemented", v );
			// uncompressed samples must fit into the file
			int64 bytesL = int64( widthE ) * heightE * ( v == 2 ? 3 : 1 );
			// Keeps a false size from taking memory the file cannot justify: an RGB image of 100 x
			// 50 needs a file of at least 15000 bytes. A side of 0, or one not yet read, is
			// refused too.
			if( widthE <= 0 || heightE <= 0 || bytesL > totalSizeE )
				throw ert_Error( "egr_Tiff::parseEntry: image size %d x %d does not fit the file", widthE, heightE );
			bitmapA.create( v == 1 ? egr_BYTE_GRAY : egr_LONG_RGB, widthE, heightE, 2 );
			paletteModeE = v == 3;
			photometricSeenE = true;
			return;
		}
		case 273:
			if( entryA.typeE != egr_TIFF_LONG )
				throw ert_Error( "parseEntry: only LONG is supported for strip offset array, type was %d", int32( entryA.typeE ) );
			// Bounds the array before it is allocated; each strip needs an offset of its own in
			// the file.
			if( entryA.countE > uint32( totalSizeE ) )
				throw ert_Error( "egr_Tiff::parseEntry: %u strips do not fit the file", entryA.countE );
			stripOffsetsE.size( int32( entryA.countE ) );
			// A single offset is the value itself; several are stored elsewhere and the value
			// points to them.
			if( entryA.countE == 1 ) stripOffsetsE[ 0 ] = int32( entryA.valueE );
			else if( entryA.countE > 1 )
			{
				memSeek( int32( entryA.valueE ) );
				for( int32 iL = 0; iL < stripOffsetsE.size(); iL++ ) stripOffsetsE[ iL ] = int32( read32FromMemory() );
			}
			return;
		case 278:
			if( entryA.valueE == 0 ) throw ert_Error( "egr_Tiff::parseEntry: rows per strip must not be 0" );
			// TIFF writers may use 0xFFFFFFFF to put all rows into one strip. Capping keeps it
			// positive in int32, and readStrips limits it to the height.
			rowsPerStripE = entryA.valueE > 0x7FFFFFFF ? 0x7FFFFFFF : int32( entryA.valueE );
			return;
		case 279:
			// without the photometric interpretation the bitmap has no size of the file's image yet
			if( !photometricSeenE ) throw ert_Error( "egr_Tiff::parseEntry: image data without photometric interpretation" );
			if( bitmapA.pixelType() != egr_BYTE_GRAY && bitmapA.pixelType() != egr_LONG_RGB )
				throw ert_Error( "egr_Tiff::parseEntry: used pixel type '%s' is not supported", pixelTypeText( bitmapA.pixelType() ) );
			// The byte counts of this tag are not used; it only marks the point where the strips
			// are known. Palette images wait for tag 320, because their colours are still missing
			// here.
			if( !paletteModeE ) readStrips( bitmapA, false );
			return;
		case 320:
		{
			if( !paletteModeE ) throw ert_Error( "egr_Tiff::parseEntry: colormap without correct photometric interpretation" );
			if( entryA.countE != 768 ) throw ert_Error( "egr_Tiff::parseEntry: wrong number of palette entries (%d)", int32( entryA.countE ) );
			memSeek( int32( entryA.valueE ) );
			uint16 mapL[ 768 ];
			// All red values come first, then all green, then all blue, 256 of each, so the parts
			// of colour 5 are at 5, 261 and 517.
			for( int32 iL = 0; iL < 768; iL++ ) mapL[ iL ] = read16FromMemory();
			paletteE.size( 256 );
			for( int32 iL = 0; iL < 256; iL++ )
				paletteE[ iL ] = ( uint32( mapL[ iL ] >> 8 ) << 16 ) | ( uint32( mapL[ 256 + iL ] >> 8 ) << 8 ) | uint32( mapL[ 512 + iL ] >> 8 );
			// The palette is complete only now, so this is where the pixels of such images are
			// read.
			readStrips( bitmapA, true );
			return;
		}
		default:
			// Unknown tags are ignored. Tags 266, 277 and 284 also end here, having been judged by
			// checkLayout, as does 37502, which read() has already used.
			return;
	}
}
