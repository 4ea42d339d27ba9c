/*
 * Checks the images made of several images, pyramids and stereo pairs, and the pre-images that
 * supply pixels to the ordinary image classes. Pyramid tests set the depth first, then size or
 * assign the base and look at the smaller levels derived from it. Stereo tests follow both sides
 * through creation, painting and a write and read round trip. Pre-image tests fill the grey plane
 * and then the colour plane of a test double, and check what each target class receives at each
 * stage.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "eim_Init.h"
#include "eim_MultiImages.h"
#include "esm_MemStream.h"
#include "test_graphics.h"
#include "image_doubles.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;
using vision_test::TestPreImage;
using vision_test::TestPreImageCreator;

namespace
{
	class MultiTest : public ::testing::Test
	{
	protected:
		// The suite initialises the library itself and does not depend on another suite having run
		// first.
		static void SetUpTestSuite() { eim_init(); }
	};

}

TEST_F( MultiTest, PyramidLevels )
{
	eim_PyramidalImage pL;
	EXPECT_EQ( pL.depth(), 1 );
	EXPECT_TRUE( pL.shrinkMode() );
	pL.size( 641, 3 ); // depth 1 takes any size
	pL.create();
	EXPECT_EQ( pL.width(), 641 );
	// Setting a depth explicitly also switches off the shrink mode that a new pyramid starts with.
	pL.depth( 3 );
	EXPECT_FALSE( pL.shrinkMode() );
	pL.size( 640, 480 );
	EXPECT_EQ( std::vector< int >( { pL.image( 1 ).width(), pL.image( 1 ).height(), pL.image( 2 ).width(), pL.image( 2 ).height() } ),
	           std::vector< int >( { 320, 240, 160, 120 } ) );
	// Depth 3 halves the base twice, so both sides must be divisible by 4. 642 / 4 leaves a
	// remainder; at depth 2 one halving is enough and gives 321.
	EXPECT_EQ( errorOf( [ & ] { pL.size( 642, 480 ); } ),
	           "ert_RangeError void eim_PyramidalImage::size( int32 widthA, int32 heightA ): cannot allocate pyramid of depth 3 from width = 642 and height = 480" );
	pL.depth( 2 );
	pL.size( 642, 480 );
	EXPECT_EQ( pL.image( 1 ).width(), 321 );
	// Valid indices run from 0, the base, to depth - 1.
	EXPECT_EQ( errorOf( [ & ] { pL.image( 2 ); } ),
	           "ert_RangeError const eim_Image& eim_PyramidalImage::image( int32 indexA ) const: indexA = 2 is out of range [ 0, 1 ]" );
	EXPECT_THAT( errorOf( [ & ] { pL.image( -1 ); } ), HasSubstr( "indexA = -1 is out of range [ 0, 1 ]" ) );
	EXPECT_THAT( errorOf( [ & ] { pL.depth( 0 ); } ), HasSubstr( "depthA = 0 must be higher than 0" ) );
	pL.depth( 4 );
	EXPECT_EQ( pL.image( 3 ).width(), 0 ); // created on demand, empty
	// The code is 256 for the pyramid plus 1 for byte images; containerType() gives the 256 alone.
	EXPECT_EQ( pL.type(), 257 );
	EXPECT_EQ( pL.containerType(), 256 );
}

TEST_F( MultiTest, PyramidBuildsLevels )
{
	eim_ByteImage gL( 4, 2, false );
	// Two rows of four pixels, so level 1 gets one pixel from each of two 2 x 2 blocks. The second
	// block sums to 3, which rounding turns into 1 and truncation would turn into 0.
	const uint8 pixL[] = { 0, 0, 1, 1, 0, 1, 1, 0 };
	for( int32 iL = 0; iL < 8; iL++ ) gL.data()[ iL ] = pixL[ iL ];
	eim_PyramidalImage pL;
	pL.depth( 2 );
	pL = gL;
	const eim_ByteImage& l1L = dynamic_cast< const eim_ByteImage& >( pL.image( 1 ) );
	EXPECT_EQ( l1L.pixel( 0, 0 ), 0 ); // 0, 0, 0, 1
	EXPECT_EQ( l1L.pixel( 1, 0 ), 1 ); // (3 + 2) >> 2

	eim_RGBByteImage cL;
	cL.size( 2, 2 );
	// Each channel is averaged on its own with rounding: red is (10 + 11 + 12 + 13 + 2) >> 2 = 12,
	// where truncation would give 11.
	cL.pixel( 0, 0 ) = ebs_RGBByte{ 10, 20, 30 };
	cL.pixel( 1, 0 ) = ebs_RGBByte{ 11, 21, 31 };
	cL.pixel( 0, 1 ) = ebs_RGBByte{ 12, 22, 32 };
	cL.pixel( 1, 1 ) = ebs_RGBByte{ 13, 23, 33 };
	pL = cL;
	// Assigning a colour image changes the class of the base, yet type() still reports 257, so
	// baseClassIdE is what tells a colour pyramid from a grey one.
	EXPECT_EQ( pL.baseClassIdE.idE, eim_RGBByteImage_ID );
	EXPECT_EQ( pL.type(), 257 );
	const ebs_RGBByte& oL = dynamic_cast< const eim_RGBByteImage& >( pL.image( 1 ) ).pixel( 0, 0 );
	EXPECT_EQ( std::vector< int >( { oL.r, oL.g, oL.b } ), std::vector< int >( { 12, 22, 32 } ) );

	eim_PyramidalImage copyL;
	copyL = pL; // takes the depth and rebuilds from the base
	EXPECT_EQ( copyL.depth(), 2 );
	EXPECT_EQ( dynamic_cast< const eim_RGBByteImage& >( copyL.image( 1 ) ).pixel( 0, 0 ).b, 32 );
	// Comparing two pyramids throws, while comparing a pyramid with a plain image just gives
	// false.
	EXPECT_THAT( errorOf( [ & ] { (void)( pL == static_cast< const eim_Image& >( copyL ) ); } ), HasSubstr( "not impleneted" ) );
	EXPECT_FALSE( pL == static_cast< const eim_Image& >( cL ) );

	eim_PyramidalImage gP;
	gP.depth( 2 );
	gP = gL;
	eim_ByteImage onesL( 4, 2, false );
	onesL.fill( 4 );
	// A plain image can be added to a pyramid, and the sum must reach the upper level too. The
	// first block becomes 4, 4, 4, 5, and (17 + 2) >> 2 = 4; a level left as it was would still
	// hold 0.
	gP += onesL;
	EXPECT_EQ( dynamic_cast< const eim_ByteImage& >( gP.image( 1 ) ).pixel( 0, 0 ), 4 );
	// A new pyramid has no pixels, so its size cannot match.
	eim_PyramidalImage otherL;
	EXPECT_THAT( errorOf( [ & ] { gP -= otherL; } ), HasSubstr( "images differ in size" ) );

	esm_OutMemStream outL( esm_IO_BINARY );
	EXPECT_THAT( errorOf( [ & ] { gP.write( outL ); } ), HasSubstr( "write( esm_OutStream& outA ) not yet implemented" ) );
	gP.clear();
	EXPECT_EQ( gP.depth(), 1 );
}

TEST_F( MultiTest, StereoImages )
{
	// The constructor takes the code with or without the stereo part: 518 is 512 + 6, and
	// imageTypeE keeps the 6.
	eim_StereoImage rgbL( 518 ), rgb2L( 6 );
	EXPECT_EQ( rgbL.imageTypeE, 6 );
	EXPECT_EQ( rgbL.type(), 518 );
	EXPECT_EQ( rgb2L.type(), 518 );
	eim_ImagePtr pL;
	pL.create( eim_ImageType( 521 ) );
	EXPECT_EQ( pL->type(), 521 );

	eim_StereoImage sL;
	sL.size( 100, 20 );
	// Different fills let the later checks notice swapped sides.
	dynamic_cast< eim_ByteImage& >( sL.leftImage() ).fill( 1 );
	dynamic_cast< eim_ByteImage& >( sL.rightImage() ).fill( 2 );
	vision_test::RecordingGraphics gL;
	sL.paint( gL, 10, 0 );
	ASSERT_EQ( gL.calls.size(), 2u );
	// The right image starts after the left one and a gap of 4: 10 + 100 + 4 = 114.
	EXPECT_EQ( gL.calls[ 1 ].x, 114 );
	gL.calls.clear();
	sL.paint( gL, 0, 0, 300, 100 );
	ASSERT_EQ( gL.calls.size(), 2u );
	// The gap is taken off before the width is shared: (300 - 4) / 2 = 148, and the right half
	// starts at 148 + 4 = 152. Both halves take the full height of 100, so the 100 x 20
	// proportions are not kept.
	EXPECT_EQ( ( std::vector< int >{ gL.calls[ 0 ].x, gL.calls[ 0 ].w, gL.calls[ 0 ].h } ), ( std::vector< int >{ 0, 148, 100 } ) );
	EXPECT_EQ( ( std::vector< int >{ gL.calls[ 1 ].x, gL.calls[ 1 ].w, gL.calls[ 1 ].h } ), ( std::vector< int >{ 152, 148, 100 } ) );

	eim_StereoImage uvL( 520 );
	// Constructing with 520 (512 + 8) succeeds; the error appears when a side is asked for, as
	// type 8 cannot be created by code.
	EXPECT_THAT( errorOf( [ & ] { uvL.leftImage(); } ), HasSubstr( "unhandled type 'UVByteImage'" ) );
	eim_ByteImage byteL( 2, 2, false );
	EXPECT_EQ( errorOf( [ & ] { sL = static_cast< const eim_Image& >( byteL ); } ),
	           "ert_Error operator=( const eim_Image& ) cannot copy image of type 'ByteImage'into StereoImage" );

	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( ioL );
		// This also shows that the refused assignment above left sL intact, since its size and
		// pixels are read back below.
		sL.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
		eim_StereoImage rL;
		rL.read( inL );
		EXPECT_EQ( rL.width(), 100 ) << ioL;
		EXPECT_EQ( dynamic_cast< const eim_ByteImage& >( rL.rightImage() ).pixel( 5, 5 ), 2 ) << ioL;
	}
	eim_StereoImage badL;
	// The sides can be sized separately and written while they differ; the mismatch is detected by
	// read().
	badL.leftImage().size( 64, 48 );
	badL.rightImage().size( 32, 24 );
	esm_OutMemStream outL( esm_IO_BINARY );
	badL.write( outL );
	esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
	eim_StereoImage rL;
	EXPECT_EQ( errorOf( [ & ] { rL.read( inL ); } ),
	           "ert_Error esm_InStream& eim_StereoImage::read( esm_InStream& inA ): left and right image have different settings " );
}

TEST_F( MultiTest, PreImagesFeedTheImageClasses )
{
	TestPreImage preL;
	eim_RGBByteImage rgbL;
	eim_SegmLCByteImage segmL;
	// Without grey pixels even the colour conversions fail, because they build on the grey plane.
	EXPECT_EQ( errorOf( [ & ] { preL.getRGBByteImage( rgbL ); } ),
	           "ert_Error virtual void eim_PreImage::getRGBByteImage( eim_RGBByteImage& imageA ) const:\npre image has no byte image" );
	EXPECT_THAT( errorOf( [ & ] { preL.getSegmLCByteImage( segmL ); } ), HasSubstr( "pre image has no byte image" ) );

	preL.greyE.size( 2, 2 );
	preL.greyE.fill( 90 );
	eim_ByteImage gL;
	// The cast selects assignment from ebs_Object, which accepts a pre-image as a source of
	// pixels.
	gL = static_cast< const ebs_Object& >( preL );
	EXPECT_EQ( gL.pixel( 1, 1 ), 90 );
	rgbL = static_cast< const ebs_Object& >( preL );
	EXPECT_EQ( rgbL.pixel( 1, 1 ).g, 90 );
	segmL = static_cast< const ebs_Object& >( preL );
	// With no colour plane, the chroma is filled with the neutral value 128, which stands for
	// grey.
	EXPECT_TRUE( segmL.uvImage().pixel( 0, 0 ) == ( ebs_UVByte{ 128, 128 } ) );

	preL.uvE.size( 2, 2 );
	preL.uvE.fill( ebs_UVByte{ 100, 160 } );
	eim_SegmLCByteImage colourL;
	// getImage() picks the conversion by the class of the target, here the segmented image and
	// below the RGB one.
	preL.getImage( colourL );
	EXPECT_EQ( colourL.uvImage().pixel( 1, 0 ).v, 160 );
	eim_RGBByteImage fromColourL;
	preL.getImage( fromColourL );
	EXPECT_TRUE( fromColourL.pixel( 0, 0 ) == eim_yuvToRgb( 90, 100, 160 ) );
	eim_UVByteImage uvL;
	uvL = static_cast< const ebs_Object& >( preL );
	EXPECT_EQ( uvL.pixel( 1, 1 ).u, 100 );
	eim_StereoImage otherL;
	EXPECT_EQ( errorOf( [ & ] { preL.getImage( otherL ); } ),
	           "ert_Error void eim_PreImage::getImage( eim_Image& imageA ) const:\ncannot convert to image eim_StereoImage" );

	TestPreImage secondL;
	// One side holds pixels and the other none, so equality of these pre-images does not depend on
	// their content.
	EXPECT_TRUE( preL == static_cast< const ebs_Object& >( secondL ) );
	EXPECT_FALSE( preL == static_cast< const ebs_Object& >( gL ) );
	TestPreImageCreator c1L, c2L;
	EXPECT_TRUE( c1L == static_cast< const ebs_Object& >( c2L ) );
	EXPECT_THAT( errorOf( [ & ] { static_cast< eim_PreImage& >( secondL ) = static_cast< const ebs_Object& >( gL ); } ),
	             HasSubstr( "cannot convert class 'eim_ByteImage&' into 'eim_PreImage&'" ) );
}

TEST_F( MultiTest, PyramidsAreCreatedByTypeCode )
{
	eim_ImagePtr pL;
	pL.create( eim_ImageType( 256 ) );
	// The bare pyramid code 256 names no pixel type, and the result is a pyramid of byte images,
	// 256 + 1.
	EXPECT_EQ( pL->type(), 257 );
	EXPECT_EQ( pL->containerType(), 256 );
}
