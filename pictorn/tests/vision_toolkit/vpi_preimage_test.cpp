// Compressed pre-images: grey and colour sources, the reduced chrominance image, the contrast
// factor, the creator's refusals, the checksummed binary form and the library's self test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "eim_NumImages.h"
#include "eim_SegmLCByteImage.h"
#include "esm_MemStream.h"
#include "image_doubles.h"
#include "vision_test_util.h"
#include "vpi_Init.h"
#include "vpi_PreImages.h"

using vision_test::errorOf;
using vision_test::TestPreImage;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	// gtest builds a fresh fixture for each test, so vpi_init() runs again before every test in
	// the process and has to tolerate repeated calls.
	class PreImageTest : public testing::Test
	{
	protected:
		void SetUp() override { vpi_init(); }
	};

	/** a smooth colour picture with some texture */
	eim_RGBByteImage colourPicture( int32 wA, int32 hA, uint32 seedA )
	{
		// The raw engine output is reduced with % instead of a distribution, so a given seed
		// yields the same texture with every standard library.
		std::mt19937 randomL( seedA );
		eim_RGBByteImage imgL;
		imgL.size( wA, hA );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				ebs_RGBByte& pL = imgL.data()[ yL * wA + xL ];
				// The ranges stay inside a byte, so the casts need no clamp: red runs from 48 to
				// 212, green from 40 to 160 and blue from 40 to 189.
				pL.r = uint8( 128 + 80 * std::sin( xL * 0.09 ) + double( randomL() % 5 ) );
				pL.g = uint8( 100 + 60 * std::cos( yL * 0.05 ) );
				pL.b = uint8( 40 + ( xL + yL ) % 150 );
			}
		return imgL;
	}

	// Without noise, and with values between 38 and 218, the picture is fully determined by its
	// size and never leaves the byte range.
	eim_ByteImage greyPicture( int32 wA, int32 hA )
	{
		eim_ByteImage imgL( wA, hA, true );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) imgL.pixel( xL, yL ) = uint8( 128 + 90 * std::sin( xL * 0.2 ) * std::cos( yL * 0.13 ) );
		return imgL;
	}

	// Root of the mean squared difference over all three channels. Both images must have the same
	// size, because aA's size drives the loop, and it must not be 0, because the sum is divided by
	// it. A difference of 10 in one channel of every pixel gives sqrt( 100 / 3 ), about 5.8.
	double rmsRGB( const eim_RGBByteImage& aA, const eim_RGBByteImage& bA )
	{
		double sumL = 0.0;
		for( int32 iL = 0; iL < aA.size(); iL++ )
		{
			const ebs_RGBByte& pL = aA.data()[ iL ];
			const ebs_RGBByte& qL = bA.data()[ iL ];
			sumL += std::pow( pL.r - qL.r, 2 ) + std::pow( pL.g - qL.g, 2 ) + std::pow( pL.b - qL.b, 2 );
		}
		return std::sqrt( sumL / ( 3.0 * aA.size() ) );
	}

	// Stands for an image type the creator does not take. Only the type matters to its caller, so
	// no pixel is set here.
	eim_FloatImage floatImage()
	{
		eim_FloatImage imgL;
		imgL.size( 4, 4 );
		return imgL;
	}

	vpi_JpvPreImage coded( const vpi_JpvPreImageCreator& creatorA, const eim_Image& imageA )
	{
		vpi_JpvPreImage pL;
		creatorA.createPreImage( imageA, pL );
		return pL;
	}
}

TEST_F( PreImageTest, GreySourceKeepsNoChrominance )
{
	const eim_ByteImage sourceL = greyPicture( 45, 37 );
	const vpi_JpvPreImage pL = coded( vpi_JpvPreImageCreator(), sourceL );
	EXPECT_EQ( pL.width(), 45 );
	EXPECT_EQ( pL.height(), 37 );
	// An empty chrominance array goes together with hasUVByteImage() being false; the colour
	// getter below must still work in that state.
	EXPECT_EQ( pL.uvDataE.size(), 0 );
	EXPECT_FALSE( pL.hasUVByteImage() );
	eim_ByteImage backL;
	pL.getByteImage( backL );
	// Fatal on mismatch, because the loop below runs over backL's size and indexes the source with
	// it.
	ASSERT_EQ( backL.width(), 45 );
	double errL = 0.0;
	for( int32 iL = 0; iL < backL.size(); iL++ ) errL += std::pow( double( backL.data()[ iL ] ) - sourceL.data()[ iL ], 2 );
	EXPECT_LT( std::sqrt( errL / backL.size() ), 8.0 );
	// the combined getters give the grey image as colour
	eim_RGBByteImage rgbL;
	pL.getRGBByteImage( rgbL );
	ASSERT_EQ( rgbL.width(), 45 );
	// Index 100 is column 10 of row 2, since 2 * 45 + 10 = 100.
	EXPECT_EQ( rgbL.data()[ 100 ].r, backL.data()[ 100 ] );
	EXPECT_EQ( rgbL.data()[ 100 ].g, rgbL.data()[ 100 ].b );
	// the stored binary size is the length of the binary form
	EXPECT_EQ( pL.binarySize(), int32( toText( pL, esm_IO_BINARY ).size() ) );
	// The luminance code is one part of the binary form, so the total must exceed it.
	EXPECT_GT( pL.binarySize(), pL.yDataE.size() );
}

TEST_F( PreImageTest, ColourSourceComesBackAtEveryUVScale )
{
	// Both sides are odd, so halving them exercises the rounding. A scale of 2 must not enlarge
	// the chrominance: it is kept at full size and recorded as 1.
	const eim_RGBByteImage sourceL = colourPicture( 41, 27, 5 );
	struct Case { float scale; int32 uvW, uvH; float stored; };
	// 41 * 0.5 = 20.5 and 27 * 0.5 = 13.5 round to even: 20 x 14
	for( const Case& cL : { Case{ 1.0f, 41, 27, 1.0f }, Case{ 0.5f, 20, 14, 0.5f }, Case{ 2.0f, 41, 27, 1.0f } } )
	{
		vpi_JpvPreImageCreator creatorL;
		creatorL.uvScaleE = cL.scale;
		const vpi_JpvPreImage pL = coded( creatorL, sourceL );
		EXPECT_TRUE( pL.hasUVByteImage() );
		EXPECT_EQ( pL.uvScaleE, cL.stored );
		// Decodes the stored chrominance directly to see its reduced size, which getUVByteImage()
		// hides by scaling back to 41 x 27. The coded stream does not carry the quantiser steps,
		// so the decoder must be given the pre-image's own uvParamE.
		vpi_Jpv jL;
		jL.paramE = pL.uvParamE;
		eim_UVByteImage storedL;
		jL.decodeUV( pL.uvDataE, storedL );
		EXPECT_EQ( storedL.width(), cL.uvW ) << cL.scale;
		EXPECT_EQ( storedL.height(), cL.uvH ) << cL.scale;
		eim_UVByteImage uvL;
		pL.getUVByteImage( uvL );
		EXPECT_EQ( uvL.width(), 41 );
		EXPECT_EQ( uvL.height(), 27 );
		eim_RGBByteImage backL;
		pL.getRGBByteImage( backL );
		ASSERT_EQ( backL.width(), 41 );
		ASSERT_EQ( backL.height(), 27 );
		// Reduced chrominance loses colour detail on top of the quantisation, hence the wider
		// bound below scale 1.
		EXPECT_LT( rmsRGB( sourceL, backL ), cL.scale < 1.0f ? 14.0 : 10.0 ) << cL.scale;
	}
}

TEST_F( PreImageTest, ReferenceContrastScalesTheLuminanceSteps )
{
	// a checkerboard of 60 and 140: standard deviation 40 wherever the ellipse falls
	eim_ByteImage boardL( 64, 48, true );
	for( int32 yL = 0; yL < 48; yL++ )
		for( int32 xL = 0; xL < 64; xL++ ) boardL.pixel( xL, yL ) = ( xL + yL ) % 2 == 0 ? 60 : 140;
	// The factor is the measured deviation over the reference, 40 / 20 = 2. The tolerance leaves
	// room for an ellipse that holds slightly more pixels of one value than of the other.
	EXPECT_NEAR( vpi_contrastFactor( boardL, 100, 20.0f ), 2.0f, 0.01f );
	// A negative reference switches the scaling off and gives exactly 1, whatever the picture
	// holds.
	EXPECT_EQ( vpi_contrastFactor( boardL, 100, -1.0f ), 1.0f );
	EXPECT_EQ( vpi_contrastFactor( boardL, 0, 20.0f ), 0.0f ) << "an empty ellipse counts no pixel";
	EXPECT_EQ( vpi_contrastFactor( eim_ByteImage(), 100, 20.0f ), 0.0f );
	// only the pixels inside the ellipse count: a bright frame outside it changes nothing
	eim_ByteImage framedL = boardL;
	for( int32 xL = 0; xL < 64; xL++ ) framedL.pixel( xL, 0 ) = 255;
	for( int32 yL = 0; yL < 48; yL++ ) framedL.pixel( 0, yL ) = 255;
	// Exact equality of floats is fair here: the same pixels enter the same sums as long as row 0
	// and column 0 lie outside the ellipse.
	EXPECT_EQ( vpi_contrastFactor( framedL, 100, 20.0f ), vpi_contrastFactor( boardL, 100, 20.0f ) );

	vpi_JpvPreImageCreator creatorL;
	creatorL.yRefContrastE = 20.0f;
	const vpi_JpvPreImage pL = coded( creatorL, boardL );
	// Factor and base are doubled, 7 to 14 and 40 to 80, while the floor stays at 10. The DC step,
	// floor plus base, thus goes from 50 to 90. The tolerances are the 0.01 allowed on the factor
	// above, times 7 and times 40, rounded up.
	EXPECT_NEAR( pL.yParamE.factorE, 14.0f, 0.1f );
	EXPECT_NEAR( pL.yParamE.baseE, 80.0f, 0.5f );
	EXPECT_EQ( pL.yParamE.floorE, 10.0f );
	// The contrast is taken from the luminance, so the chrominance steps keep their defaults.
	EXPECT_EQ( pL.uvParamE, vpi_JpvParam() );
	const vpi_JpvPreImage plainL = coded( vpi_JpvPreImageCreator(), boardL );
	EXPECT_EQ( plainL.yParamE, vpi_JpvParam() );
}

TEST_F( PreImageTest, CreatorRefusesWhatItCannotCode )
{
	const eim_SegmLCByteImage colourL( colourPicture( 16, 16, 1 ) );
	eim_SegmLCByteImage offsetL( colourL );
	offsetL.uvOffsetXE = 1;
	const vpi_JpvPreImageCreator creatorL;
	vpi_JpvPreImage pL;
	EXPECT_NE( errorOf( [ & ] { creatorL.createPreImage( offsetL, pL ); } ).find( "Offset between luminance and crominance image." ), std::string::npos );
	// without colour the same image codes as grey
	vpi_JpvPreImageCreator greyL;
	// With colour off the chrominance plane is not coded, so its offset no longer matters. pL is
	// the target of the refused call above and must still be usable.
	greyL.allowColorE = false;
	greyL.createPreImage( offsetL, pL );
	EXPECT_FALSE( pL.hasUVByteImage() );

	eim_SegmLCByteImage smallUVL( colourL );
	smallUVL.uvImage().size( 8, 8 );
	EXPECT_NE( errorOf( [ & ] { creatorL.createPreImage( smallUVL, pL ); } ).find( "Luminance and crominance images differ in size." ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { creatorL.createPreImage( floatImage(), pL ); } ).find( "unsupported imageA (eim_FloatImage)" ), std::string::npos );
	// Here the image is acceptable and the target is not: the creator can only fill its own kind
	// of pre-image.
	TestPreImage otherL; // no planes
	EXPECT_NE( errorOf( [ & ] { creatorL.createPreImage( colourL, otherL ); } ).find( "incorrect preImageA (eim_PreImage)" ), std::string::npos );
	vpi_JpvPreImageCreator zeroL;
	zeroL.uvScaleE = 0.0f;
	EXPECT_NE( errorOf( [ & ] { zeroL.createPreImage( colourL, pL ); } ).find( "uv scale 0 must be positive" ), std::string::npos );
}

TEST_F( PreImageTest, ImageFilesAreCodedLikeImages )
{
	const eim_SegmLCByteImage colourL( colourPicture( 20, 12, 3 ) );
	const std::string pathL = testing::TempDir() + "vpi_preimage_source.bin";
	colourL.writeFile( pathL.c_str(), esm_IO_BINARY );
	vpi_JpvPreImageCreator creatorL;
	const ebs_ObjectRef fromFileL = creatorL.createPreImage( pathL.c_str() );
	// The pre-image is complete by now, so the file can go before the comparisons, and a failing
	// one leaves nothing behind.
	std::remove( pathL.c_str() );
	// The cast is unchecked and relies on this creator returning a vpi_JpvPreImage. aL refers to
	// the object held by fromFileL, which must therefore outlive it.
	const vpi_JpvPreImage& aL = static_cast< const vpi_JpvPreImage& >( *fromFileL.ptr() );
	const vpi_JpvPreImage bL = coded( creatorL, colourL );
	EXPECT_EQ( aL.yDataE, bL.yDataE );
	EXPECT_EQ( aL.uvDataE, bL.uvDataE );
}

TEST_F( PreImageTest, StreamFormsRoundTripAndTheBinaryFormIsChecked )
{
	vpi_JpvPreImageCreator creatorL;
	// Values other than the defaults, so that a field lost on the way through a stream shows up.
	creatorL.uvScaleE = 0.5f;
	creatorL.yRefContrastE = 30.0f;
	const vpi_JpvPreImage pL = coded( creatorL, colourPicture( 24, 17, 9 ) );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( pL, tL );
		const vpi_JpvPreImage backL = fromData< vpi_JpvPreImage >( dataL, tL );
		// Writing the restored object again and comparing the data covers every field that is
		// written, without naming each one.
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.uvScaleE, 0.5f );
		EXPECT_EQ( backL.binarySizeE, pL.binarySizeE );
		// Floats must survive the binary form bit for bit; the text form is held only to the
		// tolerance of the next check.
		if( tL == esm_IO_BINARY ) { EXPECT_EQ( backL.yParamE, pL.yParamE ); }
		EXPECT_NEAR( backL.yParamE.factorE, pL.yParamE.factorE, 1e-4f );
		const std::string creatorDataL = toText( creatorL, tL );
		EXPECT_EQ( toText( fromData< vpi_JpvPreImageCreator >( creatorDataL, tL ), tL ), creatorDataL );
	}
	const std::string textL = toText( pL );
	for( const char* labelL : { "\nwidth =       24\n", "\nheight =      17\n", "\nbinary size = ", "\nuv scale =    0.5\n", "\ny param =     " } )
		EXPECT_NE( textL.find( labelL ), std::string::npos ) << labelL;

	// the binary form: header, version, L, L body bytes, the byte sum
	const std::string binL = toText( pL, esm_IO_BINARY );
	uint32 sumL = 0;
	int32 lengthL = 0;
	// find L: the int32 before the body such that L + 4 bytes follow it
	size_t lengthAtL = std::string::npos;
	// Tries each offset as a little-endian length and takes the first where 4 length bytes, the
	// body and 4 checksum bytes end exactly at the stream's end. In a stream of 100 bytes, a
	// length at offset 20 would have to be 72. The loop bound keeps the four reads inside the
	// string.
	for( size_t iL = 0; iL + 8 <= binL.size(); iL++ )
	{
		// Each char passes through uint8 first, since a signed char of 0x80 or more would
		// otherwise spread its sign over the higher bytes.
		const int32 vL = int32( uint32( uint8( binL[ iL ] ) ) | uint32( uint8( binL[ iL + 1 ] ) ) << 8 | uint32( uint8( binL[ iL + 2 ] ) ) << 16 |
		                        uint32( uint8( binL[ iL + 3 ] ) ) << 24 );
		// The sign is tested before the conversion to size_t, which would turn a negative value
		// into a huge one.
		if( vL >= 0 && size_t( vL ) + iL + 8 == binL.size() )
		{
			lengthAtL = iL;
			lengthL = vL;
			break;
		}
	}
	ASSERT_NE( lengthAtL, std::string::npos );
	// Only the body enters the sum, not the header, the version or the length itself. The uint32
	// sum wraps modulo 2^32.
	for( int32 iL = 0; iL < lengthL; iL++ ) sumL += uint8( binL[ lengthAtL + 4 + size_t( iL ) ] );
	const size_t sumAtL = binL.size() - 4;
	EXPECT_EQ( sumL, uint32( uint8( binL[ sumAtL ] ) ) | uint32( uint8( binL[ sumAtL + 1 ] ) ) << 8 | uint32( uint8( binL[ sumAtL + 2 ] ) ) << 16 |
	                     uint32( uint8( binL[ sumAtL + 3 ] ) ) << 24 );

	// one changed body byte breaks the checksum
	std::string flippedL = binL;
	// Flipping bit 4 changes the byte, and so the sum, by exactly 16, which a plain byte sum
	// cannot miss. The length is left intact, so the reader gets as far as the checksum.
	flippedL[ lengthAtL + 4 + size_t( lengthL / 2 ) ] ^= 0x10;
	EXPECT_NE( errorOf( [ & ] { fromData< vpi_JpvPreImage >( flippedL, esm_IO_BINARY ); } ).find( "esm_InStream& vpi_JpvPreImage::read( esm_InStream& inA ):\nchecksum test failed" ), std::string::npos );
	// a stated length past the stream's end fails before the body is read
	for( int32 badL : { -1, lengthL + 1, 0x7FFFFFFF } )
	{
		std::string hostileL = binL;
		// Stored low byte first, like the original length. The conversion to uint32 turns -1 into
		// four 0xFF bytes. A length one too large would reach into the checksum and is refused as
		// well.
		for( int32 kL = 0; kL < 4; kL++ ) hostileL[ lengthAtL + size_t( kL ) ] = char( uint32( badL ) >> ( 8 * kL ) );
		EXPECT_NE( errorOf( [ & ] { fromData< vpi_JpvPreImage >( hostileL, esm_IO_BINARY ); } ).find( "does not fit the stream" ), std::string::npos ) << badL;
	}
	// every cut of the binary form fails with an error
	for( size_t cutL = 0; cutL < binL.size(); cutL += 7 )
		EXPECT_NE( errorOf( [ & ] { fromData< vpi_JpvPreImage >( binL.substr( 0, cutL ), esm_IO_BINARY ); } ), "" ) << cutL;
}

TEST_F( PreImageTest, GettersRefuseInconsistentStoredData )
{
	vpi_JpvPreImageCreator creatorL;
	creatorL.uvScaleE = 0.5f;
	const vpi_JpvPreImage pL = coded( creatorL, colourPicture( 24, 16, 2 ) );
	eim_UVByteImage uvL;
	struct Case { const char* what; std::function< void( vpi_JpvPreImage& ) > damage; const char* message; };
	// The sound pre-image is 24 x 16 at scale 0.5, so its stored chrominance is 12 x 8; a scale of
	// 0.25 would call for 6 x 4. NaN fails every ordered comparison, so the range check has to
	// catch it explicitly, and its printed form is left out of the expected text. The huge size
	// means 10^10 pixels, more than an int32 holds.
	const std::vector< Case > casesL =
	{
		{ "scale 0", []( vpi_JpvPreImage& pA ) { pA.uvScaleE = 0.0f; }, "uv scale 0 out of range" },
		{ "scale NaN", []( vpi_JpvPreImage& pA ) { pA.uvScaleE = std::nanf( "" ); }, "out of range" },
		{ "scale 3", []( vpi_JpvPreImage& pA ) { pA.uvScaleE = 3.0f; }, "does not fit 24 x 16 at scale 3" },
		{ "huge size", []( vpi_JpvPreImage& pA ) { pA.widthE = 100000; pA.heightE = 100000; }, "differs from the stated size" },
		{ "other scale", []( vpi_JpvPreImage& pA ) { pA.uvScaleE = 0.25f; }, "does not fit 24 x 16 at scale 0.25" },
	};
	for( const Case& cL : casesL )
	{
		// A new copy per case keeps one damage from hiding the next.
		vpi_JpvPreImage damagedL = pL;
		cL.damage( damagedL );
		EXPECT_NE( errorOf( [ & ] { damagedL.getUVByteImage( uvL ); } ).find( cL.message ), std::string::npos ) << cL.what;
	}
	// damaged coded planes decode or fail with an error
	std::mt19937 randomL( 11 );
	// Even rounds flip one bit of the luminance code, odd rounds one bit of the chrominance code.
	// The colour source makes both arrays non-empty, which the modulo below needs.
	for( int32 roundL = 0; roundL < 300; roundL++ )
	{
		vpi_JpvPreImage damagedL = pL;
		ebs_ByteArr& dataL = roundL % 2 == 0 ? damagedL.yDataE : damagedL.uvDataE;
		dataL[ int32( randomL() % uint32( dataL.size() ) ) ] ^= uint8( 1u << ( randomL() % 8 ) );
		eim_RGBByteImage rgbL;
		// Both a decoded picture and an ert_Error are accepted. Any other exception leaves the
		// test body and fails it.
		try
		{
			damagedL.getRGBByteImage( rgbL );
		}
		catch( const ert_Error& )
		{
		}
	}
}

TEST_F( PreImageTest, SelfTestPassesForASoundCreator )
{
	vpi_PreImageTest testL;
	EXPECT_NE( errorOf( [ & ] { testL.run(); } ).find( "void vpi_PreImageTest::run() const:\nmissing or incorrect pre image creator" ), std::string::npos );
	// A creator object is present this time but of the wrong class, and it must be refused with
	// the same message as a missing one.
	testL.preImageCreatorE = vpi_JpvParam();
	EXPECT_NE( errorOf( [ & ] { testL.run(); } ).find( "missing or incorrect pre image creator" ), std::string::npos );
	testL.preImageCreatorE = vpi_JpvPreImageCreator();
	EXPECT_EQ( errorOf( [ & ] { testL.run(); } ), "" );
	vpi_JpvPreImageCreator coarseL;
	// Shows that the self test can fail. With a floor of 4000 the DC step is 4040, so a flat block
	// of 200 with its DC of 4608 is stored as 1 and comes back as about 191.
	coarseL.yParamE.floorE = 4000.0f;
	coarseL.uvParamE.floorE = 4000.0f;
	testL.preImageCreatorE = coarseL;
	EXPECT_NE( errorOf( [ & ] { testL.run(); } ).find( "images deviate significantly" ), std::string::npos );
	// the test's stream form keeps its creator
	vpi_PreImageTest storedL;
	storedL.preImageCreatorE = vpi_JpvPreImageCreator();
	const vpi_PreImageTest backL = fromData< vpi_PreImageTest >( toText( storedL ) );
	// Fatal when empty, because the next line dereferences the reference.
	ASSERT_FALSE( backL.preImageCreatorE.isEmpty() );
	EXPECT_EQ( std::string( backL.preImageCreatorE->classId().nameE ), "vpi_JpvPreImageCreator" );
}

TEST_F( PreImageTest, FactoryAndAssignment )
{
	// The order must follow the class ids, which the loop counts up from vpi_JpvPreImage_ID.
	const std::vector< std::string > namesL = { "vpi_JpvPreImage", "vpi_JpvPreImageCreator", "vpi_PreImageTest" };
	for( uint32 iL = 0; iL < 3; iL++ )
	{
		// vpi_create() hands over a raw pointer that the caller must delete.
		ebs_Object* oL = vpi_create( vpi_JpvPreImage_ID + iL );
		EXPECT_EQ( std::string( oL->classId().nameE ), namesL[ iL ] );
		delete oL;
	}
	for( uint32 idL : { vpi_NoClass_ID, vpi_SclPreImage_ID, vpi_SclPreImageCreator_ID } )
		EXPECT_NE( errorOf( [ & ] { delete vpi_create( idL ); } ).find( "is disabled or not implemented" ), std::string::npos ) << idL;
	// 0x42D008 is 4378632 in decimal, the form used in the message. The text is matched letter for
	// letter and must stay as the library prints it.
	EXPECT_NE( errorOf( [] { delete vpi_create( 0x42D008 ); } ).find( "cannot create class of type number '4378632' class is not registred" ), std::string::npos );

	vpi_JpvPreImage aL = coded( vpi_JpvPreImageCreator(), greyPicture( 9, 9 ) );
	vpi_JpvPreImage bL;
	// The casts select the assignment through ebs_Object, which checks the class at run time;
	// without them the compiler would pick the typed assignment of the class itself.
	static_cast< ebs_Object& >( bL ) = static_cast< const ebs_Object& >( aL );
	EXPECT_EQ( bL.yDataE, aL.yDataE );
	EXPECT_EQ( bL.binarySizeE, aL.binarySizeE );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( bL ) = vpi_JpvParam(); } ).find( "ebs_Object& vpi_JpvPreImage::operator=( const ebs_Object& objectA ) : cannot convert class 'vpi_JpvParam&' into 'vpi_JpvPreImage&'" ), std::string::npos );
	vpi_JpvPreImageCreator cL;
	cL.yRefContrastE = 5.0f;
	vpi_JpvPreImageCreator dL;
	static_cast< ebs_Object& >( dL ) = static_cast< const ebs_Object& >( cL );
	EXPECT_EQ( dL.yRefContrastE, 5.0f );
	// A pre-image is no creator, even though both belong to the same codec, so the assignment must
	// be refused.
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( dL ) = bL; } ).find( "vpi_JpvPreImageCreator::operator=" ), std::string::npos );
}
