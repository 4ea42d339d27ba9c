/*
 * Tests the reading and writing of BMP, PGM, PPM and TIFF images from both sides: bytes written by
 * the codecs are checked at fixed offsets, and files built independently of the codecs are read
 * back as pixels. The builders assemble headers byte by byte, the in-memory stream helpers carry
 * them to and from a bitmap, and errorOf turns a thrown error into text that can be compared.
 * Later tests run ImageMagick and netpbm commands in a temporary directory and take their decoding
 * as the reference, so those programs must be installed. One test feeds randomly damaged files to
 * the readers and accepts either a usable bitmap or a library error.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "egr_Codecs.h"
#include "egr_Init.h"
#include "esm_MemStream.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	class CodecsTest : public ::testing::Test
	{
	protected:
		// gtest calls this once, before the first test of the suite, so the library is initialised
		// before a codec or bitmap is used and not again for each test.
		static void SetUpTestSuite() { egr_init(); }
	};

	// little helpers that build files byte by byte, independent of the codecs
	struct Bytes
	{
		// The finished bytes; callers take this string directly, and its length at any moment is
		// the offset at which the next value lands.
		std::string s;
		// Affects u16 and u32 only, and has to be set before the first number is appended, because
		// bytes already in the string are not reordered.
		bool bigEndian = false;
		// Keeps only the low 8 bits, which is why u16 can hand over vA without masking it.
		Bytes& u8( int vA ) { s.push_back( char( vA ) ); return *this; }
		Bytes& u16( uint32 vA ) { return bigEndian ? u8( vA >> 8 ).u8( vA ) : u8( vA ).u8( vA >> 8 ); }
		// Built from two u16 calls, so the halves and the bytes inside them follow the same order:
		// 0x01020304 becomes 04 03 02 01 in little-endian and 01 02 03 04 in big-endian.
		Bytes& u32( uint32 vA ) { return bigEndian ? u16( vA >> 16 ).u16( vA ) : u16( vA ).u16( vA >> 16 ); }
		Bytes& text( const std::string& tA ) { s += tA; return *this; }
		Bytes& fill( size_t nA, int vA ) { s.append( nA, char( vA ) ); return *this; }
	};

	// Starts at the highest byte and shifts down to the lowest, so 36 04 00 00 gives 0x436 = 1078.
	// The cast to uint8 stops bytes of 0x80 and above from being sign-extended. The caller must
	// make sure that four bytes exist at atA, which is why tests assert the file size first.
	uint32 le32( const std::string& sA, size_t atA )
	{
		uint32 vL = 0;
		for( int iL = 3; iL >= 0; iL-- ) vL = ( vL << 8 ) | uint8( sA[ atA + size_t( iL ) ] );
		return vL;
	}
	uint32 le16( const std::string& sA, size_t atA ) { return uint8( sA[ atA ] ) | ( uint32( uint8( sA[ atA + 1 ] ) ) << 8 ); }

	std::string written( const egr_Bitmap& bA, esm_IOType ioTypeA )
	{
		// The I/O type given to the stream is the only thing here that selects the format; the
		// bitmap's write call is the same for all of them. The write position afterwards is the
		// length of the file.
		esm_OutMemStream outL( ioTypeA );
		bA.write( outL );
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}

	egr_Bitmap readAs( const std::string& dataA, esm_IOType ioTypeA )
	{
		// Errors of the reader pass through to the caller, so a test that expects one wraps this
		// call in errorOf. The bitmap starts out default-constructed; tests that check that a
		// failed read leaves the target alone use their own stream and bitmap instead.
		esm_InMemStream inL( dataA.data(), int64( dataA.size() ), ioTypeA );
		egr_Bitmap bL;
		bL.read( inL );
		return bL;
	}

	// Makes a repeatable image whose neighbouring pixels differ in both directions, so swapped
	// lines, shifted columns or exchanged channels show up in a comparison. Grey pixel (1, 2) is
	// 37 + 182 + 5 = 224; colour pixel (0, 0) is 5 * 0x10307 = 0x050F23, with three different
	// channels.
	egr_Bitmap pattern( egr_PixelType typeA, int32 wA, int32 hA )
	{
		egr_Bitmap bL;
		bL.create( typeA, wA, hA, 2 );
		// Clears whole lines, including bytes beyond the width that the pixel loop below never
		// sets, so the buffer has no undefined content.
		memset( bL.data(), 0, size_t( bL.bytesPerLine() * hA ) );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				uint32 vL = uint32( 37 * xL + 91 * yL + 5 );
				bL.pixel( xL, yL, typeA == egr_BYTE_GRAY ? ( vL & 0xFF ) : ( ( vL * 0x10307u ) & 0xFFFFFF ) );
			}
		return bL;
	}

	// Goes line by line from y = 0 and through the pixel accessor, so two bitmaps compare equal
	// whatever padding their lines carry.
	std::vector< uint32 > pixelsOf( const egr_Bitmap& bA )
	{
		std::vector< uint32 > vL;
		for( int32 yL = 0; yL < bA.height(); yL++ )
			for( int32 xL = 0; xL < bA.width(); xL++ ) vL.push_back( bA.pixel( xL, yL ) );
		return vL;
	}

	/** a BMP with the given depth, palette and raw (already padded) lines, bottom line first */
	std::string bmpFile( int bitsA, int32 wA, int32 hA, const std::vector< uint32 >& paletteA, const std::string& linesA,
	                     int planesA = 1, int compressionA = 0, int infoSizeA = 40, const char* magicA = "BM" )
	{
		Bytes bL;
		// The pixels follow 14 bytes of file header, 40 bytes of info header and 4 bytes per
		// palette entry: 54 without a palette, 54 + 4 * 256 = 1078 with a full 8-bit one.
		uint32 offL = 54 + 4 * uint32( paletteA.size() );
		bL.text( magicA ).u32( offL + uint32( linesA.size() ) ).u16( 0 ).u16( 0 ).u32( offL );
		// infoSizeA changes only the size field. The header written is 40 bytes long in any case,
		// so a value such as 108 tests the check of the field and not another layout.
		bL.u32( uint32( infoSizeA ) ).u32( uint32( wA ) ).u32( uint32( hA ) ).u16( uint32( planesA ) ).u16( uint32( bitsA ) );
		// After the compression come image size, two resolutions, colour count and important
		// colours, all 0. A colour count of 0 stands for the full palette of the depth; it sits at
		// offset 46, where a later test patches it.
		bL.u32( uint32( compressionA ) ).u32( 0 ).u32( 0 ).u32( 0 ).u32( 0 ).u32( 0 );
		// Palette entries are given as 0xRRGGBB but stored as blue, green, red and a zero byte.
		for( uint32 pL : paletteA ) bL.u8( pL & 0xFF ).u8( ( pL >> 8 ) & 0xFF ).u8( ( pL >> 16 ) & 0xFF ).u8( 0 );
		return bL.s + linesA;
	}

	// One directory entry as it will be stored: value is either the value itself or, when the data
	// needs more than 4 bytes, the file offset of the data. The types used here are 3 for SHORT
	// and 4 for LONG.
	struct TiffEntry { uint16 tag, type; uint32 count, value; };

	/** a TIFF with a pre-directory data block, the directory, and post-directory data */
	std::string tiffFile( bool bigEndianA, const std::string& preA, std::vector< TiffEntry > entriesA, const std::string& postA,
	                      uint32 nextIfdA = 0 )
	{
		Bytes bL;
		bL.bigEndian = bigEndianA;
		// The directory starts right behind preA, which itself starts at offset 8. Offsets into
		// preA are therefore 8 plus the position in it, and callers compute them that way.
		bL.text( bigEndianA ? "MM" : "II" ).u16( 42 ).u32( 8 + uint32( preA.size() ) );
		bL.text( preA );
		bL.u16( uint32( entriesA.size() ) );
		for( const TiffEntry& eL : entriesA )
		{
			bL.u16( eL.tag ).u16( eL.type ).u32( eL.count );
			// A single SHORT occupies the first two bytes of the 4-byte value field. This matters
			// in big-endian files: 300 must be stored as 01 2C 00 00, while writing it as a 32-bit
			// number would give 00 00 01 2C and read as 0.
			if( eL.type == 3 && eL.count == 1 ) bL.u16( eL.value ).u16( 0 );
			else bL.u32( eL.value );
		}
		// Closes the directory, so postA begins at 8 + preA.size() + 2 + 12 * entries + 4. Callers
		// that point strip offsets at postA have to recompute this when they add or remove an
		// entry.
		bL.u32( nextIfdA );
		return bL.s + postA;
	}
}

// --- BMP -------------------------------------------------------------------

TEST_F( CodecsTest, BmpGreyIsEightBitWithGreyPalette )
{
	egr_Bitmap bL = pattern( egr_BYTE_GRAY, 5, 3 );
	std::string fL = written( bL, esm_IO_BMP );
	// Lines are padded to multiples of 4 bytes, so 5 grey pixels take 8 bytes. The asserted size
	// also protects the fixed offsets used below from reaching past the end.
	ASSERT_EQ( fL.size(), size_t( 8 * 3 + 1078 ) );
	EXPECT_EQ( fL.substr( 0, 2 ), "BM" );
	EXPECT_EQ( le32( fL, 2 ), 8u * 3 + 1078 );
	EXPECT_EQ( le32( fL, 10 ), 1078u );
	EXPECT_EQ( le32( fL, 14 ), 40u );
	EXPECT_EQ( le32( fL, 18 ), 5u );
	EXPECT_EQ( le32( fL, 22 ), 3u );
	EXPECT_EQ( le16( fL, 28 ), 8u );
	// Palette entry i must be the grey level i, otherwise other programs would show different
	// shades; entry 200 is C8 C8 C8 00.
	EXPECT_EQ( le32( fL, 54 + 4 * 200 ), 0x00C8C8C8u );
	// bottom line first, 3 zero bytes of padding
	for( int32 xL = 0; xL < 5; xL++ ) EXPECT_EQ( uint8( fL[ 1078 + size_t( xL ) ] ), bL.pixel( xL, 2 ) );
	EXPECT_EQ( fL.substr( 1078 + 5, 3 ), std::string( 3, '\0' ) );
	egr_Bitmap rL = readAs( fL, esm_IO_BMP );
	EXPECT_EQ( rL.pixelType(), egr_BYTE_GRAY );
	EXPECT_EQ( pixelsOf( rL ), pixelsOf( bL ) );
}

TEST_F( CodecsTest, BmpColourIsTwentyFourBit )
{
	egr_Bitmap bL = pattern( egr_LONG_RGB, 5, 2 );
	std::string fL = written( bL, esm_IO_BMP );
	// Five pixels of 3 bytes are 15 bytes, padded to 16 per line, and there is no palette.
	ASSERT_EQ( fL.size(), size_t( 16 * 2 + 54 ) );
	EXPECT_EQ( le16( fL, 28 ), 24u );
	EXPECT_EQ( le32( fL, 10 ), 54u );
	// The bottom line, y = 1, comes first in the file, so pixel (1, 1) starts 3 bytes into the
	// data. Blue is stored first, at 54 + 3, and red last, at 54 + 5.
	uint32 pL = bL.pixel( 1, 1 );
	EXPECT_EQ( uint8( fL[ 54 + 3 ] ), pL & 0xFF );
	EXPECT_EQ( uint8( fL[ 54 + 5 ] ), ( pL >> 16 ) & 0xFF );
	EXPECT_EQ( fL[ 54 + 15 ], '\0' );
	egr_Bitmap rL = readAs( fL, esm_IO_BMP );
	EXPECT_EQ( rL.pixelType(), egr_LONG_RGB );
	EXPECT_EQ( pixelsOf( rL ), pixelsOf( bL ) );

	// 16-bit pixels go through their channels, alpha is dropped
	egr_Bitmap s565L;
	s565L.create( egr_SHORT_565_RGB, 1, 1, 2 );
	// 0xF822 splits into red 31, green 1 and blue 2. Shifting them up to 8 bits gives 0xF8, 0x04
	// and 0x10, with the low bits left at zero and not filled from the high ones, hence 0xF80410.
	s565L.pixel( 0, 0, 0xF822 );
	EXPECT_EQ( readAs( written( s565L, esm_IO_BMP ), esm_IO_BMP ).pixel( 0, 0 ), 0xF80410u );
	egr_Bitmap argbL;
	argbL.create( egr_LONG_ARGB, 1, 1, 2 );
	argbL.pixel( 0, 0, 0x80123456 );
	EXPECT_EQ( readAs( written( argbL, esm_IO_BMP ), esm_IO_BMP ).pixel( 0, 0 ), 0x123456u );

	egr_Bitmap maskL;
	maskL.create( egr_BIT_MASK, 8, 1, 2 );
	EXPECT_THAT( errorOf( [ & ] { written( maskL, esm_IO_BMP ); } ), HasSubstr( "ert_NotImplementedError" ) );
	// Calls the 8-bit writer directly, to compare its complete error text and not only the error
	// class.
	egr_Bmp bmpL;
	esm_OutMemStream outL( esm_IO_BMP );
	EXPECT_EQ( errorOf( [ & ] { bmpL.write8Bit( outL, maskL ); } ),
	           "ert_NotImplementedError esm_OutStream& egr_Bmp::write8Bit( esm_OutStream& outA, const egr_Bitmap& bitmapA ): pixel type 'egr_BIT_MASK' is not yet implemented" );
}

TEST_F( CodecsTest, BmpWrite8BitMakesGreyOfColours )
{
	egr_Bitmap rgbL;
	rgbL.create( egr_LONG_RGB, 2, 1, 2 );
	rgbL.pixel( 0, 0, 0xFF0000 );
	rgbL.pixel( 1, 0, 0x00FF00 );
	egr_Bmp bmpL;
	esm_OutMemStream outL( esm_IO_BMP );
	bmpL.write8Bit( outL, rgbL );
	std::string fL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	// Pure red gives (19596 * 255 + 32768) >> 16 = 76 and pure green 150. The weights are
	// fractions of 65536, and 32768 is the half that turns the shift into rounding. With one line
	// of two pixels, the results are the first two data bytes.
	EXPECT_EQ( uint8( fL[ 1078 ] ), ( 19596u * 255 + 32768 ) >> 16 );
	EXPECT_EQ( uint8( fL[ 1079 ] ), ( 38469u * 255 + 32768 ) >> 16 );
}

TEST_F( CodecsTest, BmpReadsPaletteDepths )
{
	// Two 8-bit palettes that tell index and colour apart. Entry i of the first is the grey 255 -
	// i, so a reader that returned raw indices would fail; entry i of the second has red i, green
	// 1 and blue 2, so it cannot become a grey bitmap.
	std::vector< uint32 > greyReversedL, colourL;
	for( int iL = 0; iL < 256; iL++ ) greyReversedL.push_back( uint32( 255 - iL ) * 0x010101 );
	for( int iL = 0; iL < 256; iL++ ) colourL.push_back( uint32( iL ) << 16 | 0x0102 );
	struct Case { const char* name; int bits; int32 width; std::vector< uint32 > palette; std::string lines; egr_PixelType type; std::vector< uint32 > pixels; };
	const Case casesL[] =
	{
		// 1 bit, 9 pixels: two bytes per line plus 2 bytes padding
		{ "1 bit", 1, 9, { 0x000000, 0xFFFFFF }, std::string( "\xA5\x80\0\0\x00\x00\0\0", 8 ), egr_LONG_RGB,
		  { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF } },
		{ "4 bit", 4, 3, { 0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x112233 }, std::string( "\x01\xF0\0\0\x23\x00\0\0", 8 ),
		  egr_LONG_RGB, { 0x30, 0x40, 0x10, 0x10, 0x20, 0x112233 } },
		{ "8 bit grey reversed", 8, 3, greyReversedL, std::string( "\x00\x01\xFF\0\x10\x20\x30\0", 8 ), egr_BYTE_GRAY,
		  { 0xEF, 0xDF, 0xCF, 0xFF, 0xFE, 0x00 } },
		{ "8 bit colour", 8, 2, colourL, std::string( "\x05\x06\0\0\x07\x08\0\0", 8 ), egr_LONG_RGB,
		  { 0x070102, 0x080102, 0x050102, 0x060102 } },
		{ "24 bit", 24, 1, {}, std::string( "\x01\x02\x03\0\x04\x05\x06\0", 8 ), egr_LONG_RGB, { 0x060504, 0x030201 } },
	};
	for( const Case& cL : casesL )
	{
		// The height is fixed at 2, so each case also proves the line order and the skipping of
		// the padding.
		egr_Bitmap bL = readAs( bmpFile( cL.bits, cL.width, 2, cL.palette, cL.lines ), esm_IO_BMP );
		EXPECT_EQ( bL.pixelType(), cL.type ) << cL.name;
		EXPECT_EQ( bL.width(), cL.width ) << cL.name;
		EXPECT_EQ( pixelsOf( bL ), cL.pixels ) << cL.name;
	}
}

TEST_F( CodecsTest, BmpHeaderFaultsAreErrors )
{
	// One complete padded line for a 24-bit image of width 1, so the header cases fail because of
	// the field they change and not for lack of data.
	std::string lineL( 4, '\0' );
	struct Case { std::string file; const char* text; };
	// The size cases cover arithmetic as well as short data: 30000 x 30000 at 24 bits would need
	// 2,700,000,000 bytes, more than a signed 32-bit number holds, while the file has 4. The 2 x 2
	// colour case needs two lines of 8 bytes and gets 12 bytes.
	const Case casesL[] =
	{
		{ bmpFile( 24, 1, 1, {}, lineL, 1, 0, 40, "MB" ), "esm_Error void egr_Bmp::read( esm_InStream& inA, egr_Bitmap& bitmapA ): wrong magic number, file is not bmp type" },
		{ bmpFile( 24, 1, 1, {}, lineL, 1, 0, 108 ), "esm_Error void egr_Bmp::read( esm_InStream& inA, egr_Bitmap& bitmapA ): wrong size of info header (108 != 40)" },
		{ bmpFile( 24, 1, 1, {}, lineL, 2 ), "esm_Error void egr_Bmp::read( esm_InStream& inA, egr_Bitmap& bitmapA ): more than one color plane (2)" },
		{ bmpFile( 24, 1, 1, {}, lineL, 1, 1 ), "esm_Error void egr_Bmp::read( esm_InStream& inA, egr_Bitmap& bitmapA ): compressed bitmaps are not supported" },
		{ bmpFile( 32, 1, 1, {}, lineL ), "esm_Error esm_InStream& egr_Bmp::read24Bit( esm_InStream& inA, egr_Bitmap& bitmapA ): wrong color depth (32)" },
		{ bmpFile( 24, 1, -1, {}, lineL ), "unsupported image size 1 x -1" },
		{ bmpFile( 24, 0, 1, {}, lineL ), "unsupported image size 0 x 1" },
		{ bmpFile( 24, 30000, 30000, {}, lineL ), "the stream ends inside the image data" },
		{ bmpFile( 24, 2, 2, {}, std::string( 12, '\0' ) ), "the stream ends inside the image data" },
		{ bmpFile( 8, 2, 2, {}, std::string( 12, '\0' ) ), "the stream ends inside the image data" },
	};
	for( const Case& cL : casesL )
	{
		esm_InMemStream inL( cL.file.data(), int64( cL.file.size() ), esm_IO_BMP );
		egr_Bitmap bL;
		// The target starts as a valid 3 x 3 bitmap, so the width check after the failure shows
		// whether a refused file has already altered it.
		bL.create( egr_BYTE_GRAY, 3, 3, 2 );
		EXPECT_THAT( errorOf( [ & ] { bL.read( inL ); } ), HasSubstr( cL.text ) );
		EXPECT_EQ( bL.width(), 3 ); // unchanged
	}
}

// --- PGM and PPM -----------------------------------------------------------

TEST_F( CodecsTest, PgmWritesAndReads )
{
	egr_Bitmap bL = pattern( egr_BYTE_GRAY, 3, 2 );
	std::string fL = written( bL, esm_IO_PGM );
	std::string dataL;
	// Unlike BMP, the samples follow each other without line padding: 3 x 2 pixels are exactly 6
	// bytes, top line first.
	for( uint32 pL : pixelsOf( bL ) ) dataL.push_back( char( pL ) );
	EXPECT_EQ( fL, "P5\n#\n3 2\n255\n" + dataL );
	egr_Bitmap rL = readAs( fL, esm_IO_PGM );
	EXPECT_EQ( rL.pixelType(), egr_BYTE_GRAY );
	EXPECT_EQ( rL.alignExp(), 2 );
	EXPECT_EQ( pixelsOf( rL ), pixelsOf( bL ) );

	// The codec is called directly, so that its full message can be compared. This text is a fixed
	// expectation, including the line number inside it, and does not follow changes of the source.
	egr_Pgm pgmL;
	egr_Bitmap rgbL = pattern( egr_LONG_RGB, 1, 1 );
	esm_OutMemStream outL( esm_IO_PGM );
	EXPECT_EQ( errorOf( [ & ] { pgmL.write( outL, rgbL ); } ),
	           "ert_Error Function: esm_OutStream& egr_Pgm::write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const\n"
	           "File    : orvane/vision/kestrik_legacy/Kernel/common/src/Graphics/Pgm\nLine    : 250\n"
	           "Message : ERROR.Attempting to write non-greyscale bitmap\n" );
}

TEST_F( CodecsTest, PgmHeaders )
{
	// Eight samples for a 4 x 2 image, numbered from 1, so pixel (0, 1) is the fifth sample and
	// must be 5. If the header were taken one byte too short or too long, that pixel would hold 4
	// or 6.
	const std::string pixL = "\x01\x02\x03\x04\x05\x06\x07\x08";
	struct Case { std::string file; bool ok; const char* text; };
	// The accepted headers show what may vary: a lower-case magic, tabs, CR LF after the maximum
	// value, and a comment that splits 255 into 2 and 55. The refused ones include a width that
	// does not fit 32 bits and a 4000 x 4000 image, 16,000,000 samples, backed by 8 bytes.
	const Case casesL[] =
	{
		{ "P5\n# made by hand\n4 2\n255\n" + pixL, true, "" },
		{ "p5 4\t2\r\n255\r\n" + pixL, true, "" },
		{ "P5\n4 2\n2#c\n55\n" + pixL, true, "" }, // a comment inside a number: the run goes on
		{ "P5\n4x2\n255\n" + pixL, false, "Corrupt PGM header" },
		{ "P5\n4 2\n65535\n" + pixL + pixL, false, "16-bit samples (maximum value 65535) are not supported" },
		{ "P5\n4 2\n0\n" + pixL, false, "Corrupt PGM header" },
		{ "P5\n99999999999 2\n255\n" + pixL, false, "Corrupt PGM header" },
		{ "P5\n4 2\n255\n" + pixL.substr( 0, 7 ), false, "the stream ends inside the image data" },
		{ "P5\n4000 4000\n255\n" + pixL, false, "the stream ends inside the image data" },
	};
	for( const Case& cL : casesL )
	{
		// The two expectations in the lambda run only when the read succeeds; in refused cases the
		// exception leaves before them, and the text decides.
		std::string errL = errorOf( [ & ] {
			egr_Bitmap bL = readAs( cL.file, esm_IO_PGM );
			EXPECT_EQ( bL.width(), 4 );
			EXPECT_EQ( bL.pixel( 0, 1 ), 5u );
		} );
		if( cL.ok ) EXPECT_EQ( errL, "" ) << cL.file;
		else EXPECT_THAT( errL, HasSubstr( cL.text ) ) << cL.file;
	}
	egr_Pgm pgmL;
	// P2 is the plain-text kind of PGM, which gets its own message. sizeof counts the terminating
	// zero of the literal, so 1 is subtracted to keep it out of the stream.
	const char p2L[] = "P2\n1 1\n255\n1\n";
	esm_InMemStream inL( p2L, sizeof( p2L ) - 1, esm_IO_PGM );
	egr_Bitmap bL;
	EXPECT_EQ( errorOf( [ & ] { pgmL.read( inL, bL ); } ),
	           "ert_NotImplementedError esm_InStream& egr_Pgm::read( esm_InStream& inA, egr_Bitmap& bitmapA ) const ): This is not a binary PGM file" );
	const char badL[] = "P5\n4x2\n255\n";
	esm_InMemStream in2L( badL, sizeof( badL ) - 1, esm_IO_PGM );
	EXPECT_EQ( errorOf( [ & ] { pgmL.read( in2L, bL ); } ),
	           "ert_NotImplementedError esm_InStream& egr_Pgm::read( esm_InStream& inA, egr_Bitmap& bitmapA ) const ): Corrupt PGM header" );
}

TEST_F( CodecsTest, PpmWritesAndReads )
{
	egr_Bitmap bL = pattern( egr_LONG_RGB, 2, 2 );
	std::string fL = written( bL, esm_IO_PPM );
	// The header takes 13 bytes, and byte 14 is the red sample of the first pixel, which proves
	// the order red, green, blue.
	ASSERT_EQ( fL.substr( 0, 14 ), "P6\n#\n2 2\n255\n" + std::string( 1, char( bL.pixel( 0, 0 ) >> 16 ) ) );
	EXPECT_EQ( fL.size(), size_t( 13 + 12 ) );
	egr_Bitmap rL = readAs( fL, esm_IO_PPM );
	EXPECT_EQ( rL.pixelType(), egr_LONG_RGB );
	EXPECT_EQ( pixelsOf( rL ), pixelsOf( bL ) );
	// The first sample, 0x0A, is also the code of a newline. The reader must stop after the one
	// newline that ends the header, or it would swallow the sample and run out of data.
	EXPECT_EQ( pixelsOf( readAs( "P6 # c\n1 1 255\n\x0A\x0B\x0C", esm_IO_PPM ) ), std::vector< uint32 >{ 0x0A0B0Cu } );
	EXPECT_THAT( errorOf( [] { readAs( "P6\n1 1\n255\n\x0A\x0B", esm_IO_PPM ); } ), HasSubstr( "the stream ends" ) );
	EXPECT_THAT( errorOf( [] { readAs( "P6\n1x1\n255\n\x0A\x0B\x0C", esm_IO_PPM ); } ), HasSubstr( "Corrupt PPM header" ) );

	egr_Ppm ppmL;
	esm_OutMemStream outL( esm_IO_PPM );
	egr_Bitmap greyL = pattern( egr_BYTE_GRAY, 1, 1 );
	EXPECT_THAT( errorOf( [ & ] { ppmL.write( outL, greyL ); } ), HasSubstr( "Line    : 249\nMessage : ERROR.Attempting to write improper bitmap" ) );
	egr_Bitmap a0L;
	// Alignment exponent 0 differs from the 2 that the writer accepts; the pixel type is right, so
	// only the alignment can cause the refusal.
	a0L.create( egr_LONG_RGB, 1, 1, 0 );
	EXPECT_EQ( errorOf( [ & ] { ppmL.write( outL, a0L ); } ),
	           "ert_NotImplementedError esm_OutStream& egr_Ppm::write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const: Handling of alignment exponents != 2 not implemented" );
}

// --- TIFF ------------------------------------------------------------------

TEST_F( CodecsTest, TiffGreyLayout )
{
	egr_Bitmap bL = pattern( egr_BYTE_GRAY, 4, 2 );
	std::string fL = written( bL, esm_IO_TIFF );
	// 8 bytes of header, 2 for the entry count, 9 entries of 12 bytes and 4 for the next directory
	// put the pixels at 122; 8 grey pixels end the file at 130.
	ASSERT_EQ( fL.size(), 130u );
	EXPECT_EQ( fL.substr( 0, 4 ), std::string( "II*\0", 4 ) );
	EXPECT_EQ( le32( fL, 4 ), 8u );
	ASSERT_EQ( le16( fL, 8 ), 9u );
	// Each row is tag, type, count and value. TIFF wants the tags in ascending order, so the
	// position of an entry is checked too. 273 is the strip offset, 122, and 279 the strip's byte
	// count, 8; the last entry holds the total file size.
	const uint32 expectL[ 9 ][ 4 ] =
	{
		{ 256, 4, 1, 4 }, { 257, 4, 1, 2 }, { 258, 3, 1, 8 }, { 259, 3, 1, 1 }, { 262, 3, 1, 1 },
		{ 273, 4, 1, 122 }, { 278, 4, 1, 2 }, { 279, 4, 1, 8 }, { 37502, 4, 1, 130 },
	};
	for( size_t iL = 0; iL < 9; iL++ )
	{
		size_t atL = 10 + 12 * iL;
		// The value is read as 32 bits even for SHORT entries, which also verifies that the unused
		// upper half of the field is zero.
		EXPECT_EQ( std::vector< uint32 >( { le16( fL, atL ), le16( fL, atL + 2 ), le32( fL, atL + 4 ), le32( fL, atL + 8 ) } ),
		           std::vector< uint32 >( expectL[ iL ], expectL[ iL ] + 4 ) );
	}
	// The link to a next directory, at 10 + 9 * 12 = 118, must be 0, because the reader refuses
	// files with a second one.
	EXPECT_EQ( le32( fL, 118 ), 0u );
	// Lines are stored top first and unpadded, so pixel (1, 1) of the 4 pixel wide image is byte 4
	// + 1.
	EXPECT_EQ( uint8( fL[ 122 + 5 ] ), bL.pixel( 1, 1 ) );
	EXPECT_EQ( pixelsOf( readAs( fL, esm_IO_TIFF ) ), pixelsOf( bL ) );
}

TEST_F( CodecsTest, TiffRgbLayout )
{
	egr_Bitmap bL = pattern( egr_LONG_RGB, 3, 2 );
	std::string fL = written( bL, esm_IO_TIFF );
	// Ten entries move the pixels to 8 + 2 + 120 + 4 = 134. They take 3 * 2 * 3 = 18 bytes, and
	// the three bit depths follow at 152, giving 158 in total.
	ASSERT_EQ( fL.size(), size_t( 134 + 18 + 6 ) );
	ASSERT_EQ( le16( fL, 8 ), 10u );
	EXPECT_EQ( le16( fL, 10 + 12 * 2 ), 258u );
	EXPECT_EQ( le32( fL, 10 + 12 * 2 + 4 ), 3u );
	// Three SHORTs need 6 bytes and do not fit the value field, so the entry holds their file
	// offset, where the test below finds 8, 8, 8.
	EXPECT_EQ( le32( fL, 10 + 12 * 2 + 8 ), 152u );
	EXPECT_EQ( le16( fL, 10 + 12 * 6 ), 277u );
	EXPECT_EQ( le32( fL, 10 + 12 * 9 + 8 ), 158u );
	EXPECT_EQ( fL.substr( 152 ), std::string( "\x08\0\x08\0\x08\0", 6 ) );
	EXPECT_EQ( uint8( fL[ 134 ] ), bL.pixel( 0, 0 ) >> 16 );
	EXPECT_EQ( pixelsOf( readAs( fL, esm_IO_TIFF ) ), pixelsOf( bL ) );

	egr_Tiff tiffL;
	// The stream is shared by both refused writes; only the error texts matter here, not what the
	// stream contains.
	esm_OutMemStream outL( esm_IO_TIFF );
	EXPECT_EQ( errorOf( [ & ] { tiffL.write( outL, bL, true ); } ),
	           "ert_NotImplementedError egr_Tiff::write( esm_OutStream&, const egr_Bitmap&, bool ): lzw compression is not implemented" );
	egr_Bitmap s555L;
	s555L.create( egr_SHORT_555_RGB, 1, 1, 2 );
	EXPECT_EQ( errorOf( [ & ] { tiffL.write( outL, s555L, false ); } ),
	           "ert_NotImplementedError egr_Tiff::write: pixel type 'egr_SHORT_555_RGB' not implemented" );
}

TEST_F( CodecsTest, TiffForeignLayouts )
{
	// big-endian, SHORT sizes, data after the directory
	std::string rowL( 300, '\0' );
	// A width above 255 needs both bytes of the SHORT, so a reader that took them in the wrong
	// order would fail. The samples wrap at 256: the last is 299 * 7 = 2093, stored as 45.
	for( int iL = 0; iL < 300; iL++ ) rowL[ size_t( iL ) ] = char( iL * 7 );
	std::string beL = tiffFile( true, "", { { 256, 3, 1, 300 }, { 257, 3, 1, 1 }, { 258, 3, 1, 8 }, { 259, 3, 1, 1 }, { 262, 3, 1, 1 },
	                                         { 273, 4, 1, 8 + 2 + 7 * 12 + 4 }, { 279, 4, 1, 300 } }, rowL );
	egr_Bitmap bL = readAs( beL, esm_IO_TIFF );
	EXPECT_EQ( bL.width(), 300 );
	EXPECT_EQ( bL.height(), 1 );
	EXPECT_EQ( bL.pixel( 299, 0 ), uint32( uint8( 299 * 7 ) ) );

	// little-endian RGB in two strips before the directory, strip offsets in an array
	Bytes preL;
	preL.text( "\x01\x02\x03\x04\x05\x06" ).text( "\x07\x08\x09\x0A\x0B\x0C" ).text( "\x0D\x0E\x0F\x10\x11\x12" );
	// The pixels fill the first 18 bytes, so this offset array lies at file offset 26 and the
	// three bit depths at 34. The strips start at 8 and 20: the first holds two lines of 6 bytes,
	// the second only the remaining one.
	preL.u32( 8 ).u32( 8 + 12 ).u16( 8 ).u16( 8 ).u16( 8 );
	// The byte count entry points at offset 0, which holds no byte counts. The right pixels can
	// therefore only come from the strip offsets, the rows per strip and the image size.
	std::string msL = tiffFile( false, preL.s, { { 256, 4, 1, 2 }, { 257, 4, 1, 3 }, { 258, 3, 3, 8 + 26 }, { 262, 3, 1, 2 },
	                                              { 273, 4, 2, 8 + 18 }, { 277, 3, 1, 3 }, { 278, 4, 1, 2 }, { 279, 4, 2, 0 } }, "" );
	egr_Bitmap mL = readAs( msL, esm_IO_TIFF );
	EXPECT_EQ( pixelsOf( mL ), ( std::vector< uint32 >{ 0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112 } ) );

	// palette image: the colour map follows the strip offsets and the strips are read there
	Bytes palL;
	palL.u8( 0 ).u8( 1 ).u8( 2 ).u8( 0xFF );
	// A TIFF colour map lists all reds, then all greens, then all blues, as 16-bit values.
	// Multiplying by 257 spreads a byte over both halves, 0x12 to 0x1212. Index 1 becomes red 1,
	// green 254, blue 0x12, that is 0x01FE12. With 4 pixel bytes in front, the map starts at
	// offset 12.
	for( int cL = 0; cL < 3; cL++ )
		for( int iL = 0; iL < 256; iL++ ) palL.u16( uint32( ( cL == 0 ? iL : cL == 1 ? 255 - iL : 0x12 ) * 257 ) );
	std::string ptL = tiffFile( false, palL.s, { { 256, 4, 1, 2 }, { 257, 4, 1, 2 }, { 258, 3, 1, 8 }, { 262, 3, 1, 3 },
	                                             { 273, 4, 1, 8 }, { 279, 4, 1, 4 }, { 320, 3, 768, 12 } }, "" );
	egr_Bitmap pL = readAs( ptL, esm_IO_TIFF );
	EXPECT_EQ( pL.pixelType(), egr_LONG_RGB );
	EXPECT_EQ( pixelsOf( pL ), ( std::vector< uint32 >{ 0x00FF12, 0x01FE12, 0x02FD12, 0xFF0012 } ) );
}

TEST_F( CodecsTest, TiffFaultsAreErrors )
{
	std::string pixL( 4, '\x05' );
	// Where the pixels lie behind a directory of exactly six entries: 8 + 2 + 72 + 4 = 86.
	const uint32 dataAtL = 8 + 2 + 6 * 12 + 4;
	// Puts the two size entries in front of the case's own, so each case has to pass exactly four
	// for dataAtL to be right. A fault that needs fewer or more entries must compute its own
	// offset, or it may fail for another reason than intended.
	auto grey = [ & ]( std::vector< TiffEntry > extraA, uint32 nextA = 0 )
	{
		std::vector< TiffEntry > eL = { { 256, 4, 1, 2 }, { 257, 4, 1, 2 } };
		eL.insert( eL.end(), extraA.begin(), extraA.end() );
		return tiffFile( false, "", eL, pixL, nextA );
	};
	struct Case { std::string file; const char* text; };
	// The grey files are 90 bytes long, so a strip of 4 bytes starting at 87 ends one byte too
	// late, and 5000 is far outside. A size of 100000 x 100000 gives 10,000,000,000 pixels, more
	// than 32 bits can count. The directory offset 0x7FFFFFFF is the largest signed 32-bit number,
	// so adding to it before checking would overflow.
	const Case casesL[] =
	{
		{ std::string( "XI*\0\x08\0\0\0", 8 ), "egr_Tiff::readHeader: wrong magic number, file is not in TIFF format" },
		{ std::string( "II\x2B\0\x08\0\0\0", 8 ), "wrong magic number" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 278, 4, 1, 2 }, { 279, 4, 1, 4 } }, 200 ),
		  "ert_Error void egr_Tiff::read( esm_InStream& inA, egr_Bitmap& bitmapA ): stream contains more than one image file directory (200) and is most probably messed up" },
		{ grey( { { 273, 4, 1, dataAtL }, { 278, 4, 1, 2 }, { 279, 4, 1, 4 }, { 300, 4, 1, 0 } } ), "image data without photometric interpretation" },
		{ grey( { { 259, 3, 1, 5 }, { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 279, 4, 1, 4 } } ), "egr_Tiff::parseEntry: image is compressed using compression type 5" },
		{ grey( { { 258, 3, 1, 16 }, { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 279, 4, 1, 4 } } ), "egr_Tiff::parseEntry: image has different color depth, 16 != 8" },
		{ grey( { { 262, 3, 1, 5 }, { 273, 4, 1, dataAtL }, { 278, 4, 1, 2 }, { 279, 4, 1, 4 } } ), "egr_Tiff::parseEntry: TIFF photometric interpretation type (5) not implemented" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 3, 1, dataAtL }, { 278, 4, 1, 2 }, { 279, 4, 1, 4 } } ), "parseEntry: only LONG is supported for strip offset array, type was 3" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 278, 4, 1, 0 }, { 279, 4, 1, 4 } } ), "rows per strip must not be 0" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 4, 1, 5000 }, { 278, 4, 1, 2 }, { 279, 4, 1, 4 } } ), "void egr_Tiff::memSeek( int32 offsetA ): offset points to unresolvable position:" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL + 1 }, { 278, 4, 1, 2 }, { 279, 4, 1, 4 } } ), "end of data region is not resolvable" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 278, 4, 1, 2 }, { 320, 3, 768, 0 } } ), "egr_Tiff::parseEntry: colormap without correct photometric interpretation" },
		{ grey( { { 262, 3, 1, 3 }, { 273, 4, 1, dataAtL }, { 278, 4, 1, 2 }, { 320, 3, 765, 0 } } ), "egr_Tiff::parseEntry: wrong number of palette entries (765)" },
		{ grey( { { 258, 3, 2, 0 }, { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 279, 4, 1, 4 } } ), "egr_Tiff::parseEntry: unhandled number of bits per sample entries (2)" },
		{ tiffFile( false, "", { { 256, 4, 1, 100000 }, { 257, 4, 1, 100000 }, { 262, 3, 1, 1 }, { 273, 4, 1, 8 }, { 279, 4, 1, 4 } }, pixL ),
		  "does not fit the file" },
		{ grey( { { 262, 3, 1, 1 }, { 273, 4, 1, dataAtL }, { 278, 4, 1, 2 }, { 37502, 4, 1, 900000 } } ), "lies outside the file" },
		{ std::string( "II*\0\x04\0\0\0", 8 ), "lies outside the file" },
		{ std::string( "II*\0\xFF\xFF\xFF\x7F", 8 ), "lies outside the file" },
	};
	for( const Case& cL : casesL )
	{
		egr_Bitmap bL;
		bL.create( egr_BYTE_GRAY, 1, 1, 2 );
		EXPECT_THAT( errorOf( [ & ] { readAs( cL.file, esm_IO_TIFF ); } ), HasSubstr( cL.text ) ) << cL.text;
	}
	// 13 is forced into the enumeration by a cast, to reach the branch for a type the function
	// does not handle.
	EXPECT_EQ( errorOf( [] { egr_Tiff::getTypeLength( egr_TiffType( 13 ) ); } ),
	           "ert_Error int32 egr_Tiff::getTypeLength( egr_TiffType typeA ): unhandled data type (13) detected, detected type length may be wrong" );
	// A signed rational is a pair of 4-byte numbers, hence 8.
	EXPECT_EQ( egr_Tiff::getTypeLength( egr_TIFF_SRATIONAL ), 8 );
	EXPECT_EQ( egr_Tiff::getTypeLength( egr_TIFF_SSHORT ), 2 );
}

TEST_F( CodecsTest, CodecClassRecords )
{
	EXPECT_EQ( egr_Bmp().classId().id(), egr_Bmp_ID );
	EXPECT_EQ( egr_Tiff().classId().id(), egr_Tiff_ID );
	EXPECT_EQ( egr_Pgm().classId().id(), egr_Pgm_ID );
	EXPECT_EQ( egr_Ppm().classId().id(), egr_Ppm_ID );
	EXPECT_STREQ( egr_Ppm().classId().name(), "egr_Ppm" );
}

// Damaged files: every reader either succeeds or throws the library's error, never crashes.
TEST_F( CodecsTest, DamagedFilesNeverCrashTheReaders )
{
	// Small valid files, so that a random change often hits a header field. Each is paired with
	// its own I/O type, because the type, and not the content, chooses the reader.
	std::vector< std::pair< std::string, esm_IOType > > seedsL =
	{
		{ written( pattern( egr_BYTE_GRAY, 5, 3 ), esm_IO_BMP ), esm_IO_BMP },
		{ written( pattern( egr_LONG_RGB, 3, 3 ), esm_IO_BMP ), esm_IO_BMP },
		{ written( pattern( egr_BYTE_GRAY, 4, 3 ), esm_IO_PGM ), esm_IO_PGM },
		{ written( pattern( egr_LONG_RGB, 3, 2 ), esm_IO_PPM ), esm_IO_PPM },
		{ written( pattern( egr_BYTE_GRAY, 4, 2 ), esm_IO_TIFF ), esm_IO_TIFF },
		{ written( pattern( egr_LONG_RGB, 2, 3 ), esm_IO_TIFF ), esm_IO_TIFF },
		{ written( pattern( egr_LONG_RGB, 3, 2 ), esm_IO_BINARY ), esm_IO_BINARY },
	};
	// The fixed seed makes each run damage the files in the same way, so a failure can be
	// repeated. Adding a draw or a seed file shifts all the damage that comes after it.
	std::mt19937 rngL( 1234 );
	int okL = 0, failedL = 0;
	for( const auto& seedL : seedsL )
		for( int iL = 0; iL < 1500; iL++ )
		{
			std::string fL = seedL.first;
			int modeL = int( rngL() % 3 );
			// Mode 0 cuts the file to a random length between 0 and one byte less than before; the
			// bit flips below are then applied as well.
			if( modeL == 0 ) fL.resize( rngL() % fL.size() );
			int flipsL = 1 + int( rngL() % 4 );
			// The check for an empty string is needed after a cut to length 0, since the modulo
			// below would divide by zero.
			for( int kL = 0; kL < flipsL && !fL.empty(); kL++ )
			{
				// Mode 2 stays within the first 140 bytes, where the headers are, and flips single
				// bits; this gives nearly valid fields that get further into a reader than noise
				// does. Mode 1 replaces whole bytes anywhere in the file.
				size_t atL = rngL() % std::min< size_t >( fL.size(), modeL == 2 ? 140 : fL.size() );
				fL[ atL ] = char( modeL == 1 ? rngL() : ( uint8( fL[ atL ] ) ^ ( 1u << ( rngL() % 8 ) ) ) );
			}
			try
			{
				// Only ert_Error is caught below; an exception of another kind leaves the loop and
				// fails the test.
				egr_Bitmap bL = readAs( fL, seedL.second );
				okL++;
				// whatever was read is a consistent bitmap
				ASSERT_GE( bL.width(), 0 );
				// Touches the last pixel, so that dimensions larger than the buffer lead to an
				// access outside it.
				if( bL.width() > 0 && bL.height() > 0 ) bL.pixel( bL.width() - 1, bL.height() - 1 );
			}
			catch( const ert_Error& )
			{
				failedL++;
			}
		}
	// Both outcomes must occur. If all files were refused or all accepted, the loop would prove
	// little.
	EXPECT_GT( okL, 0 );
	EXPECT_GT( failedL, 0 );
}

namespace
{
	const char* const imageMagickG = "/usr/bin/convert-im6.q16";

	/** a 40 x 24 colour gradient written by ImageMagick with the given options */
	std::string magickTiff( const vision_test::TempDir& dirA, const std::string& nameA, const std::string& optionsA )
	{
		std::string fileL = dirA.file( nameA );
		// optionsA stays unquoted so that the shell splits it into several arguments. The formula
		// adds at most 39 / 80 = 0.4875 to at most 0.5, so the samples stay below 1 and the
		// gradient is not clipped.
		std::string cmdL = std::string( imageMagickG ) + " -size 40x24 gradient:red-blue -fx 'u*0.5+i/80' -depth 8 -type TrueColor -compress none " +
		                   optionsA + " '" + fileL + "' 2>/dev/null";
		// An empty result stands for a failed command; callers assert on it, because the tool's
		// own messages are discarded.
		if( std::system( cmdL.c_str() ) != 0 ) return std::string();
		return dirA.read( nameA );
	}

	/** the pixels of a binary PPM as 0xRRGGBB */
	std::vector< uint32 > ppmPixels( const std::string& dataA, int32& widthA, int32& heightA )
	{
		std::vector< uint32 > pL;
		int maxL = 0, consumedL = 0;
		// The result is 3 and not 4 because %n stores the number of characters read without
		// counting as a conversion. Other maximum values give an empty list, as the samples would
		// need scaling.
		if( sscanf( dataA.c_str(), "P6 %d %d %d%n", &widthA, &heightA, &maxL, &consumedL ) != 3 || maxL != 255 ) return pL;
		// Exactly one whitespace character separates the maximum value from the samples.
		size_t atL = size_t( consumedL ) + 1;
		for( int32 iL = 0; iL < widthA * heightA && atL + 2 < dataA.size() + 1; iL++, atL += 3 )
			pL.push_back( ( uint32( uint8( dataA[ atL ] ) ) << 16 ) | ( uint32( uint8( dataA[ atL + 1 ] ) ) << 8 ) | uint8( dataA[ atL + 2 ] ) );
		return pL;
	}
}

// planar, tiled and bit-reversed files used to read as wrong or untouched pixels without an error
TEST_F( CodecsTest, TiffLayoutsOfImageMagick )
{
	vision_test::TempDir dirL;
	std::string plainL = magickTiff( dirL, "plain.tif", "" );
	ASSERT_FALSE( plainL.empty() ) << "ImageMagick could not write the test image";
	// The reference comes from the same TIFF file, converted to PPM, so both decoders start from
	// identical bytes.
	ASSERT_EQ( std::system( ( std::string( imageMagickG ) + " '" + dirL.file( "plain.tif" ) + "' ppm:'" + dirL.file( "plain.ppm" ) + "'" ).c_str() ), 0 );
	int32 wL = 0, hL = 0;
	std::vector< uint32 > refL = ppmPixels( dirL.read( "plain.ppm" ), wL, hL );
	ASSERT_EQ( refL.size(), 40u * 24u );
	egr_Bitmap plainBitmapL = readAs( plainL, esm_IO_TIFF );
	EXPECT_EQ( plainBitmapL.width(), 40 );
	EXPECT_EQ( plainBitmapL.height(), 24 );
	EXPECT_EQ( pixelsOf( plainBitmapL ), refL );

	struct Case { const char* nameE; const char* optionsE; const char* errorE; };
	const Case casesL[] = {
		{ "planar.tif", "-interlace Plane", "ert_Error egr_Tiff::parseEntry: planar configuration 2 is not supported" },
		{ "tiled.tif", "-define tiff:tile-geometry=16x16", "ert_Error egr_Tiff::parseEntry: tiled images are not supported" },
		{ "lsb-first.tif", "-define tiff:fill-order=lsb",
		  "ert_Error egr_Tiff::parseEntry: fill order 2 (bits of each byte reversed) is not supported" },
	};
	for( const Case& cL : casesL )
	{
		std::string dataL = magickTiff( dirL, cL.nameE, cL.optionsE );
		ASSERT_FALSE( dataL.empty() ) << cL.nameE;
		egr_Bitmap bL;
		// A grey 3 x 2 bitmap differs from the 40 x 24 colour image in size and type, so a partly
		// performed read would be noticed.
		bL.create( egr_BYTE_GRAY, 3, 2, 2 );
		esm_InMemStream inL( dataL.data(), int64( dataL.size() ), esm_IO_TIFF );
		egr_Tiff tiffL;
		EXPECT_EQ( errorOf( [ & ] { tiffL.read( inL, bL ); } ), cL.errorE ) << cL.nameE;
		EXPECT_EQ( bL.width(), 3 ) << cL.nameE; // left as it was
		EXPECT_EQ( bL.pixelType(), egr_BYTE_GRAY ) << cL.nameE;
	}

	// one sample per pixel: the planar configuration stores the same bytes, so it is read
	const std::string pixL = "\x01\x02\x03\x04";
	// The pixels follow nine entries: 8 + 2 + 108 + 4 = 122.
	const uint32 dataAtL = 8 + 2 + 9 * 12 + 4;
	std::string greyL = tiffFile( false, "", { { 256, 4, 1, 2 }, { 257, 4, 1, 2 }, { 258, 3, 1, 8 }, { 259, 3, 1, 1 }, { 262, 3, 1, 1 },
	                                           { 273, 4, 1, dataAtL }, { 277, 3, 1, 1 }, { 279, 4, 1, 4 }, { 284, 3, 1, 2 } }, pixL );
	egr_Bitmap greyBitmapL = readAs( greyL, esm_IO_TIFF );
	EXPECT_EQ( pixelsOf( greyBitmapL ), std::vector< uint32 >( { 1, 2, 3, 4 } ) );
}

namespace
{
	/** the raw 8-bit RGB samples of a file as ImageMagick decodes it, as 0xRRGGBB; empty when it cannot */
	std::vector< uint32 > magickPixels( const vision_test::TempDir& dirA, const std::string& fileA )
	{
		// The file has no header, just 3 bytes per pixel, so the caller can check the number of
		// pixels but not the width. It is overwritten by the next call with the same directory.
		std::string rawL = dirA.file( "ref.rgb" );
		std::string cmdL = std::string( imageMagickG ) + " '" + fileA + "' -depth 8 rgb:'" + rawL + "' 2>/dev/null";
		std::vector< uint32 > pL;
		if( std::system( cmdL.c_str() ) != 0 ) return pL;
		std::string dL = dirA.read( "ref.rgb" );
		for( size_t iL = 0; iL + 2 < dL.size(); iL += 3 )
			pL.push_back( ( uint32( uint8( dL[ iL ] ) ) << 16 ) | ( uint32( uint8( dL[ iL + 1 ] ) ) << 8 ) | uint8( dL[ iL + 2 ] ) );
		return pL;
	}

	/** the bitmap's pixels as 0xRRGGBB (grey values repeated) */
	std::vector< uint32 > rgbOf( const egr_Bitmap& bA )
	{
		std::vector< uint32 > vL = pixelsOf( bA );
		// The reference has three samples for grey pixels too, so a grey value is repeated: 0x5A *
		// 0x010101 = 0x5A5A5A.
		if( bA.pixelType() == egr_BYTE_GRAY )
			for( uint32& pL : vL ) pL = pL * 0x010101u;
		return vL;
	}

	/** samples that differ by more than toleranceA */
	int32 differences( const std::vector< uint32 >& aA, const std::vector< uint32 >& bA, int32 toleranceA )
	{
		// Lists of different length give -1, which fails a comparison with 0 just as a positive
		// count does.
		if( aA.size() != bA.size() ) return -1;
		int32 nL = 0;
		// Counts channels and not pixels: with tolerance 1, 0x102030 against 0x112032 gives 1,
		// since red is off by 1 and blue by 2.
		for( size_t iL = 0; iL < aA.size(); iL++ )
			for( int32 sL = 0; sL < 24; sL += 8 )
				nL += std::abs( int32( ( aA[ iL ] >> sL ) & 0xFF ) - int32( ( bA[ iL ] >> sL ) & 0xFF ) ) > toleranceA;
		return nL;
	}

	struct MadeFile
	{
		const char* nameE;
		std::string commandE;  // writes the file given as its last word; "" when made by hand
		esm_IOType ioTypeE;
		const char* errorE;    // nullptr: read exactly; else the refusal's text
		int32 toleranceE = 0;  // palette TIFFs: the colour map's 16-bit entries are cut to 8 bits
		// the reference: ImageMagick's decode of the file, or of what this
		// command makes of it (netpbm's pamdepth 255: samples of maximum
		// values below 255 scaled with rounding, where ImageMagick truncates)
		std::string referenceE = "";
	};

	/** every file is made here, read, and compared pixel by pixel with ImageMagick's decode, or refused with the text */
	void checkMadeFiles( const std::vector< MadeFile >& filesA, const std::function< void( const std::string& ) >& handA )
	{
		// The helper returns void because the ASSERT macros need that. A failed ASSERT leaves the
		// whole helper, so the remaining files are not tried; a failed EXPECT goes on with the
		// next file.
		vision_test::TempDir dirL;
		// The source image is 37 pixels wide, so a 24-bit BMP line has 111 bytes and needs one
		// byte of padding.
		std::string srcL = dirL.file( "src.ppm" );
		ASSERT_EQ( std::system( ( std::string( imageMagickG ) + " -size 37x11 gradient:red-blue -fx 'u*0.6+i/90+j/40' -depth 8 '" + srcL +
		                          "' 2>/dev/null" ).c_str() ), 0 );
		for( const MadeFile& fL : filesA )
		{
			SCOPED_TRACE( fL.nameE );
			std::string fileL = dirL.file( fL.nameE );
			if( fL.commandE.empty() ) handA( fileL );
			else
			{
				std::string cmdL = fL.commandE;
				// Each pass searches again from the start, so the quoted path put in must not
				// contain SRC itself, or the loop would not end.
				for( size_t atL; ( atL = cmdL.find( "SRC" ) ) != std::string::npos; ) cmdL.replace( atL, 3, "'" + srcL + "'" );
				// a last word ending in ':' is ImageMagick's format prefix of the file
				std::string outL = ( cmdL.back() == ':' ? "" : " " ) + ( "'" + fileL + "'" );
				// The two forms are BMP3:'file', joined without a space, and a command ending in >
				// followed by a space and the file.
				ASSERT_EQ( std::system( ( cmdL + outL + " 2>/dev/null" ).c_str() ), 0 ) << cmdL;
			}
			std::string dataL = dirL.read( fL.nameE );
			ASSERT_FALSE( dataL.empty() );
			egr_Bitmap bL;
			// An empty text means that nothing was thrown. If a file that should be refused is
			// read, the text is empty and the check for the refusal fails.
			std::string errL = errorOf( [ & ] { bL = readAs( dataL, fL.ioTypeE ); } );
			if( fL.errorE )
			{
				EXPECT_THAT( errL, HasSubstr( fL.errorE ) );
				continue;
			}
			ASSERT_EQ( errL, "" );
			std::string refFileL = fileL;
			// Used where ImageMagick's own decoding would not be an exact reference: the given
			// command turns the file into ref.ppm first, and that is decoded instead.
			if( !fL.referenceE.empty() )
			{
				refFileL = dirL.file( "ref.ppm" );
				ASSERT_EQ( std::system( ( fL.referenceE + " '" + fileL + "' > '" + refFileL + "'" ).c_str() ), 0 );
			}
			std::vector< uint32 > refL = magickPixels( dirL, refFileL );
			// Has to be an ASSERT: the search below indexes refL with positions of gotL, so equal
			// lengths are required.
			ASSERT_EQ( refL.size(), size_t( bL.width() ) * size_t( bL.height() ) );
			std::vector< uint32 > gotL = rgbOf( bL );
			// Looks for the first deviating pixel just for the message. It ends at gotL.size()
			// when all agree, which is why the message tests the index before using it.
			size_t firstL = 0;
			while( firstL < gotL.size() && differences( { gotL[ firstL ] }, { refL[ firstL ] }, fL.toleranceE ) == 0 ) firstL++;
			EXPECT_EQ( differences( gotL, refL, fL.toleranceE ), 0 )
				<< "first at pixel " << firstL << ": " << std::hex << ( firstL < gotL.size() ? gotL[ firstL ] : 0 ) << " instead of "
				<< ( firstL < refL.size() ? refL[ firstL ] : 0 );
		}
	}
}

// BMP files of ImageMagick: palettes shorter than the depth's (the header's
// colour count) and pixels after a gap (the file header's offset) used to be
// refused or read from the gap.
TEST_F( CodecsTest, BmpVariantsReadAsImageMagickDecodesThem )
{
	// BMP3: selects the 40-byte info header that the reader accepts, whereas the plain BMP: prefix
	// gives the larger one used for the refused case.
	const std::string magickL = std::string( imageMagickG ) + " SRC";
	checkMadeFiles(
		{
			{ "24.bmp", magickL + " -type TrueColor BMP3:", esm_IO_BMP, nullptr },
			{ "200colours.bmp", magickL + " -colors 200 -type Palette -compress none BMP3:", esm_IO_BMP, nullptr },
			{ "10colours.bmp", magickL + " -colors 10 -type Palette -depth 4 -compress none BMP3:", esm_IO_BMP, nullptr },
			{ "gap.bmp", "", esm_IO_BMP, nullptr },
			{ "v5header.bmp", magickL + " -type TrueColor BMP:", esm_IO_BMP, "wrong size of info header" },
		},
		[]( const std::string& fileA )
		{
			// a 24-bit file with 10 bytes between the headers and the pixels, which hold 0xEE
			std::string lineL;
			// The bytes are blue 10 * x, green 200 - x and red 7 * x; 5 pixels make 15 bytes, and
			// one zero completes the line.
			for( int32 xL = 0; xL < 5; xL++ ) lineL += std::string( { char( 10 * xL ), char( 200 - xL ), char( 7 * xL ) } );
			lineL += std::string( 1, '\0' );
			std::string fL = bmpFile( 24, 5, 2, {}, lineL + lineL );
			// The inserted bytes are not zero, so a reader that ignored the offset field would
			// show 0xEE samples at once.
			fL.insert( 54, std::string( 10, char( 0xEE ) ) );
			// The two header fields must follow the insertion: the offset goes from 54 to 64 and
			// the size from 86 to 96, written back in little-endian order at 10 and 2.
			uint32 offL = 64, sizeL = uint32( fL.size() );
			for( int iL = 0; iL < 4; iL++ ) fL[ size_t( 10 + iL ) ] = char( offL >> ( 8 * iL ) );
			for( int iL = 0; iL < 4; iL++ ) fL[ size_t( 2 + iL ) ] = char( sizeL >> ( 8 * iL ) );
			std::ofstream( fileA, std::ios::binary ) << fL;
		} );
	// colour counts beyond the depth's and offsets inside the headers are refused
	std::string fL = bmpFile( 4, 1, 1, std::vector< uint32 >( 16, 0 ), std::string( 4, '\0' ) );
	// Offset 46 is the low byte of the colour count, which bmpFile left at 0. A depth of 4 bits
	// allows 16 colours, so 17 is the smallest value to refuse.
	fL[ 46 ] = char( 17 );
	EXPECT_THAT( errorOf( [ & ] { readAs( fL, esm_IO_BMP ); } ), HasSubstr( "17 palette colours for 4 bits per pixel" ) );
	fL = bmpFile( 24, 1, 1, {}, std::string( 4, '\0' ) );
	// Replaces the low byte of the pixel offset, 54, by 40, which would place the pixels inside
	// the info header.
	fL[ 10 ] = char( 40 );
	EXPECT_THAT( errorOf( [ & ] { readAs( fL, esm_IO_BMP ); } ), HasSubstr( "pixel data offset 40 lies inside the headers" ) );
}

// TIFF files of ImageMagick: extra samples (alpha) used to be read as pixels;
// they are refused by name. Palette files keep the colour map's 16-bit
// entries cut to their high byte, at most one level from ImageMagick's
// rounding.
TEST_F( CodecsTest, TiffVariantsReadAsImageMagickDecodesThemOrAreRefused )
{
	// Compression is switched off for all files, as the reader refuses it. The palette case alone
	// gets a tolerance of 1: a colour map entry of 0x12FF is cut to 18, but rounds to 19.
	const std::string magickL = std::string( imageMagickG ) + " SRC -compress none -depth 8";
	checkMadeFiles(
		{
			{ "rgb.tif", magickL + " -type TrueColor", esm_IO_TIFF, nullptr },
			{ "grey.tif", magickL + " -type Grayscale", esm_IO_TIFF, nullptr },
			{ "palette.tif", magickL + " -colors 50 -type Palette", esm_IO_TIFF, nullptr, 1 },
			{ "rgba.tif", magickL + " -alpha set -channel A -fx 0.5 +channel -type TrueColorAlpha", esm_IO_TIFF,
			  "4 samples per pixel are not supported for photometric interpretation 2 (3 expected)" },
			{ "greyalpha.tif", magickL + " -alpha set -channel A -fx 0.5 +channel -type GrayscaleAlpha", esm_IO_TIFF,
			  "2 samples per pixel are not supported for photometric interpretation 1 (1 expected)" },
		},
		[]( const std::string& ) {} );
}

// PGM and PPM files of netpbm: maximum values below 255 used to be read
// unscaled (a white of maximum value 100 read as 100); they are scaled to
// 0..255 with rounding, as netpbm's pamdepth does. Files of two bytes per
// sample are refused by name.
TEST_F( CodecsTest, NetpbmVariantsReadAsImageMagickDecodesThemOrAreRefused )
{
	// The commands end in > so that the helper's file name becomes the target of the redirection.
	// The scaled files take pamdepth 255 as reference because of its rounding: a sample of 3 with
	// maximum 31 is 24.68, which gives 25 and would be 24 if truncated. A maximum of 1000 already
	// needs two bytes per sample and is refused like 65535.
	checkMadeFiles(
		{
			{ "255.ppm", "cat SRC >", esm_IO_PPM, nullptr },
			{ "100.ppm", "pamdepth 100 SRC >", esm_IO_PPM, nullptr, 0, "pamdepth 255" },
			{ "1.ppm", "pamdepth 1 SRC >", esm_IO_PPM, nullptr, 0, "pamdepth 255" },
			{ "255.pgm", "ppmtopgm SRC >", esm_IO_PGM, nullptr },
			{ "31.pgm", "ppmtopgm SRC | pamdepth 31 >", esm_IO_PGM, nullptr, 0, "pamdepth 255" },
			{ "16bit.ppm", "pamdepth 65535 SRC >", esm_IO_PPM, "16-bit samples (maximum value 65535) are not supported" },
			{ "16bit.pgm", "ppmtopgm SRC | pamdepth 1000 >", esm_IO_PGM, "16-bit samples (maximum value 1000) are not supported" },
		},
		[]( const std::string& ) {} );
	// a sample above the maximum value is a format error
	EXPECT_THAT( errorOf( [] { readAs( std::string( "P5\n2 1\n100\n\x64\x65", 13 ), esm_IO_PGM ); } ),
	             HasSubstr( "sample 101 above the maximum value 100" ) );
}
