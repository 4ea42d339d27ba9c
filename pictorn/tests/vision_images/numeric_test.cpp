/*
 * Checks the numeric image classes on tiny hand-built images whose expected pixels can be worked
 * out on paper. Helpers turn vectors into images, flatten pixels to doubles, and pass images
 * through memory streams in text or binary form. Failures are compared as message text through
 * errorOf, and printed warnings are collected by a PrintCapture that lives for one block. Many
 * cases fix differences between the image kinds, so behaviour seen in one class must not be
 * assumed for another.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "esm_MemStream.h"
#include "test_graphics.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	// GoogleTest calls SetUpTestSuite once before the first test of the suite, so the library is
	// initialised once and its state is shared by the tests.
	class NumericTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { eim_init(); }
	};

	template< class I, class T > I imageOf( std::vector< T > valuesA, int32 widthA = -1 )
	{
		I iL;
		int32 wL = widthA < 0 ? int32( valuesA.size() ) : widthA;
		iL.size( wL, int32( valuesA.size() ) / wL );
		for( size_t kL = 0; kL < valuesA.size(); kL++ ) iL.data()[ kL ] = valuesA[ kL ];
		return iL;
	}

	// Doubles hold int32, int16 and float values exactly, so the tests can compare whole rows with
	// EXPECT_EQ.
	template< class I > std::vector< double > valuesOf( const I& iA )
	{
		std::vector< double > vL;
		for( int32 kL = 0; kL < iA.size(); kL++ ) vL.push_back( double( iA.data()[ kL ] ) );
		return vL;
	}

	// Also serves the binary form: the length comes from tellp(), since a binary stream can
	// contain zero bytes that would end a C string early.
	template< class I > std::string textOf( const I& iA, esm_IOType ioA = esm_IO_ASCII )
	{
		esm_OutMemStream outL( ioA );
		iA.write( outL );
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}

	// ioA must be the form the bytes were written in. The input stream is built over the bytes of
	// sA, which the caller keeps alive for the whole call.
	template< class I > I readBack( const std::string& sA, esm_IOType ioA )
	{
		esm_InMemStream inL( sA.data(), int64( sA.size() ), ioA );
		I iL;
		iL.read( inL );
		return iL;
	}
}

TEST_F( NumericTest, ConversionsBetweenKinds )
{
	// Float to int cuts towards zero (-2.7 gives -2), saturates at the upper limit (3e9 gives
	// 2147483647) and turns NaN into 0.
	eim_FloatImage fL = imageOf< eim_FloatImage >( std::vector< float >{ 2.7f, -2.7f, 3.0e9f, std::numeric_limits< float >::quiet_NaN() } );
	eim_IntImage iL;
	iL = fL;
	EXPECT_EQ( valuesOf( iL ), ( std::vector< double >{ 2, -2, 2147483647, 0 } ) );
	eim_ShortImage sL;
	// Int to short wraps instead of saturating: 70000 - 65536 = 4464.
	sL = imageOf< eim_IntImage >( std::vector< int32 >{ 70000 } );
	EXPECT_EQ( sL.data()[ 0 ], 4464 );

	// A complex pixel becomes its magnitude, sqrt(9 + 16) = 5, for float and short targets alike.
	eim_ComplexImage cL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 3, 4 ) } );
	eim_FloatImage magL;
	magL = cL;
	EXPECT_EQ( magL.data()[ 0 ], 5.0f );
	eim_AbsPhaseImage apL;
	// The sign is dropped, not turned into a phase of half a turn: -2.5 becomes magnitude 2.5 with
	// phase 0.
	apL = imageOf< eim_FloatImage >( std::vector< float >{ -2.5f } );
	EXPECT_EQ( apL.data()[ 0 ].abs, 2.5f );
	EXPECT_EQ( apL.data()[ 0 ].phase.valueE, 0 );
	eim_ShortImage fromCL;
	fromCL = cL;
	EXPECT_EQ( fromCL.data()[ 0 ], 5 );

	eim_ByteImage bL;
	// Float to byte cuts the fraction but does not saturate: 256 ends as 0, as does -1. In the
	// addition below, the addend -3.5 counts as 0, so 255 stays 255, and 1.9 adds 1.
	bL = imageOf< eim_FloatImage >( std::vector< float >{ 255.9f, 256.0f, -1.0f } );
	EXPECT_EQ( std::vector< int >( bL.data(), bL.data() + 3 ), std::vector< int >( { 255, 0, 0 } ) );
	bL += imageOf< eim_FloatImage >( std::vector< float >{ -3.5f, 1.9f, 2.0f } );
	EXPECT_EQ( std::vector< int >( bL.data(), bL.data() + 3 ), std::vector< int >( { 255, 1, 2 } ) );

	eim_FloatImage f2L;
	// Conversions are not symmetric: float refuses a short source, and int refuses the complex
	// source that short accepted above.
	EXPECT_EQ( errorOf( [ & ] { f2L = sL; } ), "ert_Error eim_FloatImage::operator=( const eim_Image& ): attempt to copy an unknown type" );
	EXPECT_EQ( errorOf( [ & ] { iL = cL; } ), "ert_Error eim_Image& eim_IntImage::operator=( const eim_Image& imageA ): attempt to copy an unknown type" );
}

TEST_F( NumericTest, ArithmeticAndItsAsymmetries )
{
	eim_ShortImage sL = imageOf< eim_ShortImage >( std::vector< int16 >{ 32767 } );
	eim_ByteImage oneL( 1, 1, false );
	oneL.fill( 1 );
	sL += oneL;
	EXPECT_EQ( sL.data()[ 0 ], -32768 );

	// Integer sums wrap: 2147483647 + 1 gives -2147483648. Multiplying by a float image then cuts
	// towards zero, so 7 * 1.5 = 10.5 is stored as 10.
	eim_IntImage iL = imageOf< eim_IntImage >( std::vector< int32 >{ 2147483647, 10 } );
	iL += imageOf< eim_IntImage >( std::vector< int32 >{ 1, -3 } );
	EXPECT_EQ( valuesOf( iL ), ( std::vector< double >{ -2147483648.0, 7 } ) );
	iL *= imageOf< eim_FloatImage >( std::vector< float >{ 0.5f, 1.5f } );
	EXPECT_EQ( valuesOf( iL ), ( std::vector< double >{ -1073741824.0, 10 } ) );

	eim_ComplexImage cL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 1, 2 ) } );
	eim_FloatImage fL = imageOf< eim_FloatImage >( std::vector< float >{ 0.5f } );
	// A complex image refuses to add a float image but does subtract one, which changes the real
	// part only: 1 - 0.5 = 0.5.
	EXPECT_EQ( errorOf( [ & ] { cL += fL; } ), "ert_Error eim_Image& eim_ComplexImage::operator+=( const eim_Image& imageA ): attempt to add an unknown type" );
	cL -= fL;
	EXPECT_EQ( cL.data()[ 0 ].re, 0.5f );
	EXPECT_EQ( cL.data()[ 0 ].im, 2.0f );
	// (0.5 + 2i) * i = -2 + 0.5i, so both parts must be computed from the old pixel before either
	// is overwritten.
	cL *= imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 0, 1 ) } );
	EXPECT_EQ( cL.data()[ 0 ].re, -2.0f );
	EXPECT_EQ( cL.data()[ 0 ].im, 0.5f );
	cL += ebs_Complex( 1, 1 );
	EXPECT_EQ( cL.data()[ 0 ].re, -1.0f );

	eim_FloatImage wideL;
	wideL.size( 2, 1 );
	// The refused multiplication must leave the target untouched; the scalar product below still
	// starts from 0.5 and gives 2.
	EXPECT_EQ( errorOf( [ & ] { fL *= wideL; } ), "ert_RangeError eim_Image& eim_FloatImage::operator*=( const eim_Image& imageA ): sizes do not fit" );
	fL *= 4.0f;
	EXPECT_EQ( fL.data()[ 0 ], 2.0f );

	// Magnitudes multiply and phases add modulo 65536: 65000 + 1000 - 65536 = 464.
	eim_AbsPhaseImage aL = imageOf< eim_AbsPhaseImage >( std::vector< ebs_AbsPhase >{ ebs_AbsPhase( 2.0f, ebs_Phase( 65000 ) ) } );
	aL *= imageOf< eim_AbsPhaseImage >( std::vector< ebs_AbsPhase >{ ebs_AbsPhase( 3.0f, ebs_Phase( 1000 ) ) } );
	EXPECT_EQ( aL.data()[ 0 ].abs, 6.0f );
	EXPECT_EQ( aL.data()[ 0 ].phase.valueE, 464 ); // wraps
	EXPECT_THAT( errorOf( [ & ] { aL += fL; } ), HasSubstr( "not implemented for 'eim_AbsPhaseImage'" ) );
}

TEST_F( NumericTest, SectionCopies )
{
	eim_FloatImage dL;
	dL.size( 4, 1 );
	// The section's right edge is exclusive, so it covers source columns -1 to 2. Columns outside
	// the two-pixel source repeat the nearest edge pixel, giving 10, 10, 20, 20.
	dL.copy( 0, 0, imageOf< eim_ByteImage >( std::vector< uint8 >{ 10, 20 } ), ets_IntRect( -1, 0, 3, 1 ) );
	EXPECT_EQ( valuesOf( dL ), ( std::vector< double >{ 10, 10, 20, 20 } ) );
	eim_IntImage iL;
	iL.size( 4, 1 );
	iL.copy( 0, 0, imageOf< eim_FloatImage >( std::vector< float >{ 300.5f, 20 } ), ets_IntRect( -1, 0, 3, 1 ) );
	EXPECT_EQ( valuesOf( iL ), ( std::vector< double >{ 300, 300, 20, 20 } ) );

	EXPECT_EQ( errorOf( [ & ] { dL.copy( 0, 0, iL, ets_IntRect( 0, 0, 1, 1 ) ); } ),
	           "ert_Error eim_FloatImage::copy( const eim_Image&, const ets_IntRect& ): source image type unknown" );
	std::vector< double > beforeL = valuesOf( dL );
	eim_ByteImage byteL = imageOf< eim_ByteImage >( std::vector< uint8 >{ 1, 2 } );
	dL.copy( 4, 0, byteL, ets_IntRect( 0, 0, 2, 1 ) ); // at the width: nothing
	EXPECT_EQ( valuesOf( dL ), beforeL );
	// Copying an image onto itself is refused before the overlap is examined: this position would
	// share no section either, yet the message names the identical image.
	EXPECT_EQ( errorOf( [ & ] { dL.copy( -5, 0, dL, ets_IntRect( 0, 0, 2, 1 ) ); } ),
	           "ert_Error eim_FloatImage::copy( int32 xA, int32, const eim_Image&, const ets_IntRect& ): destination and source is the same image" );
	eim_FloatImage srcL = imageOf< eim_FloatImage >( std::vector< float >{ 1, 2 } );
	EXPECT_EQ( errorOf( [ & ] { dL.copy( -5, 0, srcL, ets_IntRect( 0, 0, 2, 1 ) ); } ),
	           "ert_Error eim_FloatImage::copy( int32, int32, const eim_Image& ): no section shared by destination and source rectangle" );
	eim_ShortImage sL;
	sL.size( 2, 1 );
	sL.fill( 7 );
	{
		// Where the float image throws, the short image only prints the message and returns, so
		// the test reads the captured text and checks that the old pixels remain.
		vision_test::PrintCapture captureL;
		eim_ShortImage otherL = imageOf< eim_ShortImage >( std::vector< int16 >{ 1, 2 } );
		sL.copy( -5, 0, otherL, ets_IntRect( 0, 0, 2, 1 ) );
		ASSERT_EQ( captureL.texts().size(), 1u );
		EXPECT_THAT( captureL.texts()[ 0 ], HasSubstr( "no section shared by destination and source rectangle" ) );
	}
	EXPECT_EQ( sL.data()[ 0 ], 7 );
	eim_ComplexImage cL;
	// Without a target position the destination takes the section's size, here 2 x 2, and the
	// single source pixel is repeated into all of it.
	cL.copy( imageOf< eim_FloatImage >( std::vector< float >{ 1.5f } ), ets_IntRect( 0, 0, 2, 2 ) );
	ASSERT_EQ( cL.size(), 4 );
	EXPECT_EQ( cL.data()[ 3 ].re, 1.5f );
	eim_FloatImage mL = imageOf< eim_FloatImage >( std::vector< float >{ 1, 2, 3 } );
	mL.mirrorX();
	EXPECT_EQ( valuesOf( mL ), ( std::vector< double >{ 3, 2, 1 } ) );
}

TEST_F( NumericTest, Equality )
{
	// Complex equality has a tolerance: a real part off by 0.00005 still matches, one off by
	// 0.0002 does not.
	eim_ComplexImage aL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 1.0f, 2.0f ) } );
	eim_ComplexImage bL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 1.00005f, 2.0f ) } );
	eim_ComplexImage cL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 1.0002f, 2.0f ) } );
	EXPECT_TRUE( aL == static_cast< const eim_Image& >( bL ) );
	EXPECT_FALSE( aL == static_cast< const eim_Image& >( cL ) );
	// Phases are compared with a tolerance too: one step apart is equal, even across the signed
	// 16-bit limit, while eleven steps are not.
	eim_AbsPhaseImage pL = imageOf< eim_AbsPhaseImage >( std::vector< ebs_AbsPhase >{ ebs_AbsPhase( 1.0f, ebs_Phase( 32767 ) ) } );
	eim_AbsPhaseImage qL = imageOf< eim_AbsPhaseImage >( std::vector< ebs_AbsPhase >{ ebs_AbsPhase( 1.0f, ebs_Phase( 32768 ) ) } );
	eim_AbsPhaseImage rL = imageOf< eim_AbsPhaseImage >( std::vector< ebs_AbsPhase >{ ebs_AbsPhase( 1.0f, ebs_Phase( 32778 ) ) } );
	EXPECT_TRUE( pL == static_cast< const eim_Image& >( qL ) );
	EXPECT_FALSE( pL == static_cast< const eim_Image& >( rL ) );
	// Comparing an image with itself still looks at the pixels, so a NaN makes it unequal to
	// itself.
	eim_FloatImage nanL = imageOf< eim_FloatImage >( std::vector< float >{ std::numeric_limits< float >::quiet_NaN() } );
	EXPECT_FALSE( nanL == static_cast< const eim_Image& >( nanL ) );
	// Two empty images of different classes are not equal.
	EXPECT_FALSE( eim_FloatImage() == static_cast< const ebs_Object& >( eim_IntImage() ) );
}

TEST_F( NumericTest, StreamForms )
{
	eim_FloatImage fL = imageOf< eim_FloatImage >( std::vector< float >{ 1, 2.5f, -3, 0 }, 2 );
	// Float rows are separated by commas with one line per row, while the short image below writes
	// blanks, including one after the last value.
	EXPECT_THAT( textOf( fL ), HasSubstr( "1.00 width = 2\nheight = 2\n1, 2.5\n-3, 0\n" ) );
	EXPECT_TRUE( readBack< eim_FloatImage >( textOf( fL ), esm_IO_ASCII ) == static_cast< const eim_Image& >( fL ) );
	EXPECT_THAT( textOf( imageOf< eim_ShortImage >( std::vector< int16 >{ -4, 5 } ) ), HasSubstr( "width = 2\nheight = 1\n-4 5 \n" ) );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		eim_IntImage iL = imageOf< eim_IntImage >( std::vector< int32 >{ -70000, 3, 9, 8 }, 2 );
		EXPECT_TRUE( readBack< eim_IntImage >( textOf( iL, ioL ), ioL ) == static_cast< const eim_Image& >( iL ) ) << ioL;
		eim_ShortImage sL = imageOf< eim_ShortImage >( std::vector< int16 >{ -7, 300 } );
		EXPECT_TRUE( readBack< eim_ShortImage >( textOf( sL, ioL ), ioL ) == static_cast< const eim_Image& >( sL ) ) << ioL;
		eim_ComplexImage cL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 1.5f, -2 ), ebs_Complex( 0, 3 ) } );
		EXPECT_TRUE( readBack< eim_ComplexImage >( textOf( cL, ioL ), ioL ) == static_cast< const eim_Image& >( cL ) ) << ioL;
		eim_AbsPhaseImage aL = imageOf< eim_AbsPhaseImage >( std::vector< ebs_AbsPhase >{ ebs_AbsPhase( 2.0f, ebs_Phase( 1234 ) ) } );
		EXPECT_TRUE( readBack< eim_AbsPhaseImage >( textOf( aL, ioL ), ioL ) == static_cast< const eim_Image& >( aL ) ) << ioL;
		EXPECT_TRUE( readBack< eim_FloatImage >( textOf( fL, ioL ), ioL ) == static_cast< const eim_Image& >( fL ) ) << ioL;
	}
	// damaged sizes and short pixel blocks are errors, never allocations or undefined pixels
	std::string binL = textOf( fL, esm_IO_BINARY );
	// One missing byte is enough to reject the size, because 2 x 2 floats need 16 bytes and only
	// 15 follow.
	EXPECT_THAT( errorOf( [ & ] { readBack< eim_FloatImage >( binL.substr( 0, binL.size() - 1 ), esm_IO_BINARY ); } ), HasSubstr( "invalid image size 2 x 2" ) );
	std::string hugeL = binL;
	int32 bigL = 100000;
	// The stream ends with width, height and four floats, 4 + 4 + 16 = 24 bytes, so this offset
	// overwrites the width.
	hugeL.replace( hugeL.size() - 24, 4, reinterpret_cast< const char* >( &bigL ), 4 );
	EXPECT_THAT( errorOf( [ & ] { readBack< eim_FloatImage >( hugeL, esm_IO_BINARY ); } ), HasSubstr( "invalid image size 100000 x 2" ) );
}

// Patches the height in the stream of an empty image and expects the reader to drop it. The ASSERT
// macros need a void function and leave only this helper when they fail, not the calling test.
template< class I > void expectEmptyAfterZeroSide( esm_IOType ioA, const I& emptyA = I() )
{
	// an empty image whose stored height is patched to 1.5e9: with no columns it has no rows either
	std::string sL = textOf( emptyA, ioA );
	if( ioA == esm_IO_ASCII )
	{
		size_t atL = sL.rfind( "height = 0" );
		ASSERT_NE( atL, std::string::npos ) << sL;
		sL.replace( atL, 10, "height = 1500000000" );
	}
	else
	{
		int32 hL = 1500000000;
		// Relies on the binary form of an empty image ending in a zero width and a zero height;
		// the last four bytes are the height.
		ASSERT_EQ( sL.substr( sL.size() - 8 ), std::string( 8, '\0' ) );
		sL.replace( sL.size() - 4, 4, reinterpret_cast< const char* >( &hL ), 4 );
	}
	I iL;
	EXPECT_EQ( errorOf( [ & ] { iL = readBack< I >( sL, ioA ); } ), "" );
	EXPECT_EQ( iL.width(), 0 );
	EXPECT_EQ( iL.height(), 0 );
	// Writing the result again must give the unpatched stream, which shows that the large height
	// survives nowhere in the image.
	EXPECT_EQ( textOf( iL, ioA ), textOf( emptyA, ioA ) );
}

TEST_F( NumericTest, ASideOfZeroReadsAsAnEmptyImage )
{
	// a short image of 0 x 1577058531 that a fuzzer wrote back in text form for minutes
	std::string foundL = vision_test::bytes( { 0, 0, 0x16, 0x40, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0xe3, 0, 0xff, 0x5d, 0xff, 0xff, 0x17, 0x65 } );
	eim_ShortImage sL;
	EXPECT_EQ( errorOf( [ & ] { sL = readBack< eim_ShortImage >( foundL, esm_IO_BINARY ); } ), "" );
	EXPECT_EQ( sL.width(), 0 );
	EXPECT_EQ( sL.height(), 0 );
	EXPECT_THAT( textOf( sL ), HasSubstr( "width = 0\nheight = 0\n" ) );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		SCOPED_TRACE( ioL );
		expectEmptyAfterZeroSide< eim_FloatImage >( ioL );
		expectEmptyAfterZeroSide< eim_ShortImage >( ioL );
		eim_ByteImage rawL;
		// The setting belongs to the object, so this image is passed as emptyA; the default
		// argument would build one without it.
		rawL.compressionType( eim_UNCOMPRESSED );
		expectEmptyAfterZeroSide< eim_ByteImage >( ioL, rawL );
		expectEmptyAfterZeroSide< eim_RGBByteImage >( ioL );
	}
}

TEST_F( NumericTest, ExtremesAndRelativeSections )
{
	eim_FloatImage fL = imageOf< eim_FloatImage >( std::vector< float >{ 3, -1, 7, 2 } );
	EXPECT_EQ( fL.min(), -1.0f );
	EXPECT_EQ( fL.max(), 7.0f );
	{
		vision_test::PrintCapture captureL;
		eim_FloatImage eL;
		EXPECT_EQ( eL.max(), 0.0f );
		EXPECT_EQ( captureL.texts(), std::vector< std::string >{ "max: image is empty" } );
	}
	// The fractions scale the outer rectangle's sides: 0.25 * 100 = 25 and 0.75 * 100 = 75. The
	// next case adds the origin as well: 10 + 0.5 * 10 = 15.
	ets_IntRect rL = eim_relativeSection( ets_IntRect( 0, 0, 100, 50 ), ets_FloatRect( 0.25f, 0, 0.75f, 1 ) );
	EXPECT_EQ( std::vector< int >( { rL.vecMin.x, rL.vecMin.y, rL.vecMax.x, rL.vecMax.y } ), std::vector< int >( { 25, 0, 75, 50 } ) );
	ets_FloatRect frL = eim_relativeSection( ets_FloatRect( 10, 0, 20, 4 ), ets_FloatRect( 0.5f, 0.25f, 1, 0.5f ) );
	EXPECT_EQ( std::vector< float >( { frL.vecMin.x, frL.vecMin.y, frL.vecMax.x, frL.vecMax.y } ), std::vector< float >( { 15, 1, 20, 2 } ) );
}

namespace
{
}

TEST_F( NumericTest, RescaleRotateWarpPaint )
{
	std::vector< float > rowL;
	for( int32 iL = 0; iL < 11; iL++ ) rowL.push_back( float( iL ) );
	eim_FloatImage srcL = imageOf< eim_FloatImage >( rowL ), dL;
	// The returned rectangle is the source part really used. For 11 columns onto 2, the cell width
	// 11 / 2 = 5 drops to 4, so 8 columns are read and the last three are ignored.
	ets_IntRect r9L = dL.rescale( srcL, ets_IntRect( 0, 0, 9, 1 ), 2, 1 );
	EXPECT_EQ( r9L.vecMax.x, 8 );
	ets_IntRect r11L = dL.rescale( srcL, 2, 1 );
	EXPECT_EQ( r11L.vecMax.x, 8 );
	EXPECT_EQ( valuesOf( dL ), ( std::vector< double >{ 1.5, 5.5 } ) ); // ((0 + 1) / 2 + (2 + 3) / 2) / 2, ...
	// Both integer kinds average pairs, but int cuts 1.5 and 3.5 to 1 and 3, while short rounds
	// them up to 2 and 4.
	eim_IntImage iL = imageOf< eim_IntImage >( std::vector< int32 >{ 1, 2, 3, 4 } ), i2L;
	i2L.rescale( iL, 2, 1 );
	EXPECT_EQ( valuesOf( i2L ), ( std::vector< double >{ 1, 3 } ) );
	eim_ShortImage sL = imageOf< eim_ShortImage >( std::vector< int16 >{ 1, 2, 3, 4 } ), s2L;
	s2L.rescale( sL, 2, 1 );
	EXPECT_EQ( valuesOf( s2L ), ( std::vector< double >{ 2, 4 } ) );
	// A section without columns gives an image of the requested size filled with zeros.
	dL.rescale( srcL, ets_IntRect( 3, 0, 3, 1 ), 2, 2 );
	EXPECT_EQ( valuesOf( dL ), ( std::vector< double >( 4, 0.0 ) ) );
	// Enlarging interpolates linearly with the end pixels aligned: the step is (3 - 1) / (5 - 1) =
	// 0.5 source pixels.
	dL.rescale( imageOf< eim_FloatImage >( std::vector< float >{ 0, 10, 20 } ), 5, 1 );
	EXPECT_EQ( valuesOf( dL ), ( std::vector< double >{ 0, 5, 10, 15, 20 } ) );

	eim_FloatImage squareL = imageOf< eim_FloatImage >( std::vector< float >{ 1, 2, 3, 4, 5, 6 }, 3 ), rotL;
	rotL.rotate( squareL, 0.0f, 1, 1 );
	EXPECT_TRUE( rotL == static_cast< const eim_Image& >( squareL ) );
	rotL.rotate( squareL, 0.0f, 99, -5 ); // the centre is clamped
	EXPECT_TRUE( rotL == static_cast< const eim_Image& >( squareL ) );
	eim_IntImage irL;
	// Unlike the float image, the int image does not clamp a centre outside the source but throws,
	// and it accepts only an int source.
	EXPECT_EQ( errorOf( [ & ] { irL.rotate( iL, 0.5f, 5, 0 ); } ), "ert_NotImplementedError rotate: rotation center not within image : not implemented " );
	EXPECT_EQ( errorOf( [ & ] { irL.rotate( squareL, 0.5f, 0, 0 ); } ), "ert_Error rotate: only eim_IntImage allowed as first argument" );
	irL.rotate( iL, 0.0f, 0, 0 );
	EXPECT_TRUE( irL == static_cast< const eim_Image& >( iL ) );

	eim_FloatImage wL;
	ets_Float2DAlt idL( ets_Float2DVec( 0, 0 ), ets_Float2DMat( 1, 0, 0, 1 ) );
	wL.warp( squareL, idL, 3, 2 );
	EXPECT_TRUE( wL == static_cast< const eim_Image& >( squareL ) );
	// A zero matrix sends every target pixel to source pixel (0, 0), which holds 1. The vector is
	// not an offset added afterwards, as pixel (1, 1) holds 5.
	wL.warp( squareL, ets_Float2DAlt( ets_Float2DVec( 1, 1 ), ets_Float2DMat( 0, 0, 0, 0 ) ), 2, 2 );
	EXPECT_EQ( valuesOf( wL ), ( std::vector< double >( 4, 1.0 ) ) );
	wL.warp( eim_FloatImage(), idL, 2, 1 );
	EXPECT_EQ( valuesOf( wL ), ( std::vector< double >( 2, 0.0 ) ) );

	vision_test::RecordingGraphics gL;
	eim_FloatImage constL = imageOf< eim_FloatImage >( std::vector< float >{ 4, 4 } );
	// Painting stretches the range from minimum to maximum onto 0 to 255. A constant image has no
	// range and is painted as 0.
	constL.paint( gL, 0, 0 );
	EXPECT_EQ( gL.pixels(), ( std::vector< int >{ 0, 0 } ) );
	gL.calls.clear();
	imageOf< eim_FloatImage >( std::vector< float >{ -1, 1 } ).paint( gL, 0, 0 );
	EXPECT_EQ( gL.pixels(), ( std::vector< int >{ 0, 255 } ) );
	{
		vision_test::PrintCapture captureL;
		gL.calls.clear();
		eim_FloatImage().paint( gL, 0, 0 );
		// The order of the messages shows that paint asks for the minimum first; nothing is drawn
		// afterwards.
		EXPECT_EQ( captureL.texts(), ( std::vector< std::string >{ "min: image is empty", "max: image is empty" } ) );
		EXPECT_TRUE( gL.pixels().empty() );
	}
	EXPECT_THAT( errorOf( [ & ] { constL.paint( gL, 0, 0, 4, 4 ); } ), HasSubstr( "not implemented" ) );
	gL.calls.clear();
	// Short pixels are painted without stretching: -5 becomes 0, but 300 wraps to 300 - 256 = 44.
	imageOf< eim_ShortImage >( std::vector< int16 >{ -5, 300 } ).paint( gL, 0, 0 );
	EXPECT_EQ( gL.pixels(), ( std::vector< int >{ 0, 44 } ) );
}

TEST_F( NumericTest, ScaledImports )
{
	eim_ComplexImage cL = imageOf< eim_ComplexImage >( std::vector< ebs_Complex >{ ebs_Complex( 3, 4 ), ebs_Complex( -1, 600 ) } );
	eim_ByteImage bL;
	// Kind 3 takes the magnitude, and the range 0 to 255 maps onto bytes unchanged. Kind 1 below
	// takes the real part, where the range -1 to 254 adds one: 3 becomes 4 and -1 becomes 0.
	bL.import( cL, 3, 0.0f, 255.0f );
	EXPECT_EQ( std::vector< int >( bL.data(), bL.data() + 2 ), std::vector< int >( { 5, 88 } ) ); // 600.0008 wraps to 88
	bL.import( cL, 1, -1.0f, 254.0f );
	EXPECT_EQ( std::vector< int >( bL.data(), bL.data() + 2 ), std::vector< int >( { 4, 0 } ) );
	EXPECT_THAT( errorOf( [ & ] { bL.import( cL, 4, 0.0f, 1.0f ); } ), HasSubstr( "wrong conversion type" ) );
	EXPECT_THAT( errorOf( [ & ] { bL.import( bL, 1, 0.0f, 1.0f ); } ), HasSubstr( "only complex valued images allowed" ) );

	eim_ShortImage sL;
	sL.import( cL, ebs_CMPL_IMAG, -32767.0f, 32767.0f );
	EXPECT_EQ( valuesOf( sL ), ( std::vector< double >{ 4, 600 } ) );
	// Real parts 3 and -1 scale to 65534 and -65534, which lie outside int16 and wrap to -2 and 2.
	sL.import( cL, ebs_CMPL_REAL, 0.0f, 2.0f ); // t( v ) = 32767 ( v - 1 )
	EXPECT_EQ( valuesOf( sL ), ( std::vector< double >{ 65534 - 65536, -65534 + 65536 } ) );
	eim_RGBByteImage rgbL;
	rgbL.size( 1, 1 );
	rgbL.pixel( 0, 0 ) = ebs_RGBByte{ 255, 0, 7 };
	// Selector 1 yields the third component, 7, not the second, which is 0.
	sL.import( rgbL, 1, -32767.0f, 32767.0f );
	EXPECT_EQ( sL.data()[ 0 ], 7 );
	sL = rgbL; // the luminance
	// With the usual luminance weights, 0.299 * 255 + 0.114 * 7 = 77.04, stored as 77.
	EXPECT_EQ( sL.data()[ 0 ], 77 );
	eim_ShortImage s2L = imageOf< eim_ShortImage >( std::vector< int16 >{ 100 } );
	eim_ByteImage halfL;
	// The range 0 to 510 is twice as wide as a byte's, so values are halved.
	halfL.import( s2L, 0.0f, 510.0f );
	EXPECT_EQ( halfL.data()[ 0 ], 50 );
}
