/*
 * These tests drive eim_SegmLCByteImage, which keeps a luminance plane next to a plane of UV pairs
 * that can be coarser by a power of two. Small helpers turn rows of integers into images and back,
 * so expected planes can be written as literals. The tests start with the static plane filters and
 * the size arithmetic, then rely on both when they change the chrominance resolution, convert,
 * copy and stream whole images. The ratio and the offsets determine how large the UV plane
 * becomes, so tests that set them directly do so before calling size().
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "esm_MemStream.h"
#include "vision_test_util.h"

using ::testing::HasSubstr;
using vision_test::errorOf;

namespace
{
	class SegmentedTest : public ::testing::Test
	{
	protected:
		// Runs once before the first test of the suite, so no test body has to initialise the
		// library itself.
		static void SetUpTestSuite() { eim_init(); }
	};

	using Rows = std::vector< std::vector< int > >;

	// The width comes from the first row, so there must be at least one row and no row may be
	// longer than the first. Values are cut to 8 bits.
	eim_ByteImage grey( const Rows& rowsA )
	{
		eim_ByteImage iL( int32( rowsA[ 0 ].size() ), int32( rowsA.size() ), false );
		for( size_t yL = 0; yL < rowsA.size(); yL++ )
			for( size_t xL = 0; xL < rowsA[ yL ].size(); xL++ ) iL.pixel( int32( xL ), int32( yL ) ) = uint8( rowsA[ yL ][ xL ] );
		return iL;
	}

	// The pixels are widened to int so that a failed comparison prints numbers rather than
	// characters.
	Rows greyRows( const eim_ByteImage& iA )
	{
		Rows rL( size_t( iA.height() ), std::vector< int >( size_t( iA.width() ), 0 ) );
		for( int32 yL = 0; yL < iA.height(); yL++ )
			for( int32 xL = 0; xL < iA.width(); xL++ ) rL[ size_t( yL ) ][ size_t( xL ) ] = iA.pixel( xL, yL );
		return rL;
	}

	// Only u is extracted. That is enough for planes built by uPlane, which gives every pair the
	// same v of 128.
	Rows uRows( const eim_UVByteImage& iA )
	{
		Rows rL( size_t( iA.height() ), std::vector< int >( size_t( iA.width() ), 0 ) );
		for( int32 yL = 0; yL < iA.height(); yL++ )
			for( int32 xL = 0; xL < iA.width(); xL++ ) rL[ size_t( yL ) ][ size_t( xL ) ] = iA.pixel( xL, yL ).u;
		return rL;
	}

	eim_UVByteImage uPlane( const Rows& rowsA )
	{
		eim_UVByteImage iL( int32( rowsA[ 0 ].size() ), int32( rowsA.size() ), false );
		for( size_t yL = 0; yL < rowsA.size(); yL++ )
			for( size_t xL = 0; xL < rowsA[ yL ].size(); xL++ ) iL.pixel( int32( xL ), int32( yL ) ) = ebs_UVByte{ uint8( rowsA[ yL ][ xL ] ), 128 };
		return iL;
	}

	// Each channel varies differently with x and y, so swapped axes or channels show up. Up to the
	// width of 9 used here nothing wraps: r reaches 20 * 8 + 3 = 163. From x = 13 on, r would pass
	// 255 and start again.
	eim_RGBByteImage colourRamp( int32 wA, int32 hA )
	{
		eim_RGBByteImage iL;
		iL.size( wA, hA );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				ebs_RGBByte& cL = iL.pixel( xL, yL );
				cL.r = uint8( 20 * xL + 3 );
				cL.g = uint8( 200 - 10 * yL );
				cL.b = uint8( 7 * ( xL + yL ) );
			}
		return iL;
	}
}

TEST_F( SegmentedTest, PlaneFilters )
{
	eim_ByteImage srcL = grey( { { 10, 20, 30, 40 }, { 10, 20, 30, 40 } } ), dL;
	// The fast filter takes the plain mean of each 2 x 2 block: ( 10 + 20 + 10 + 20 ) / 4 = 15 and
	// ( 30 + 40 + 30 + 40 ) / 4 = 35.
	eim_SegmLCByteImage::downsampleBy2( srcL, dL, UVSampleFast );
	EXPECT_EQ( greyRows( dL ), ( Rows{ { 15, 35 } } ) );
	eim_SegmLCByteImage::downsampleBy2( srcL, dL, UVSampleSmooth );
	// The values agree with weights 1 2 1 around the odd columns: ( 10 + 2 * 20 + 30 ) / 4 = 20.
	// At the right border only two columns remain, and ( 30 + 2 * 40 ) / 3 = 36.67 is cut to 36.
	EXPECT_EQ( greyRows( dL ), ( Rows{ { 20, 36 } } ) );
	// odd sizes: the last column and row average what they have
	eim_SegmLCByteImage::downsampleBy2( grey( { { 1, 3, 9 }, { 5, 7, 11 }, { 100, 50, 8 } } ), dL, UVSampleFast );
	// Worked out: ( 1 + 3 + 5 + 7 ) / 4 = 4, ( 9 + 11 ) / 2 = 10, ( 100 + 50 ) / 2 = 75, and the
	// corner 8 stands alone.
	EXPECT_EQ( greyRows( dL ), ( Rows{ { 4, 10 }, { 75, 8 } } ) );
	eim_SegmLCByteImage::downsampleBy2( srcL, srcL, UVSampleSmooth ); // in place
	EXPECT_EQ( greyRows( srcL ), ( Rows{ { 20, 36 } } ) );
	// Unlike the smooth filter just above, the fast one refuses to work in place.
	EXPECT_THAT( errorOf( [ & ] { eim_SegmLCByteImage::downsampleBy2( srcL, srcL, UVSampleFast ); } ), HasSubstr( "dst and src image are identical" ) );
	EXPECT_THAT( errorOf( [ & ] { eim_SegmLCByteImage::downsampleBy2( srcL, dL, eim_YuvSampleType( 3 ) ); } ), HasSubstr( "undefined UV sample type" ) );

	eim_UVByteImage uvL = uPlane( { { 10, 20 } } ), upL;
	eim_SegmLCByteImage::upsampleBy2( uvL, upL, UVSampleSmooth );
	// Smooth doubling puts the source samples on the odd columns and the mean of two neighbours
	// between them, ( 10 + 20 ) / 2 = 15. The first column has no left neighbour and repeats 10.
	EXPECT_EQ( uRows( upL ), ( Rows{ { 10, 10, 15, 20 }, { 10, 10, 15, 20 } } ) );
	eim_SegmLCByteImage::upsampleBy2( uvL, upL, UVSampleFast );
	EXPECT_EQ( uRows( upL ), ( Rows{ { 10, 10, 20, 20 }, { 10, 10, 20, 20 } } ) );
	eim_UVByteImage halfL;
	eim_SegmLCByteImage::downsampleBy2( uPlane( { { 10, 20, 30, 40 }, { 10, 20, 30, 40 } } ), halfL, UVSampleSmooth );
	EXPECT_EQ( uRows( halfL ), ( Rows{ { 20, 36 } } ) );
}

TEST_F( SegmentedTest, PlaneSizesFollowRatioAndOffsets )
{
	// Each plane size is ( size + offset ) / 2^ratio rounded up. With ratio 1, offset 1 and width
	// 6 that is 7 / 2, so 4 columns; with ratio 2, offset 3 and width 5 it is 8 / 4 = 2. The
	// vertical offset stays at its default, so the heights follow from h alone.
	struct Case { int32 ratio, offX, w, h, uvW, uvH; };
	const Case casesL[] = { { 1, 0, 5, 3, 3, 2 }, { 1, 1, 5, 3, 3, 2 }, { 1, 1, 6, 3, 4, 2 }, { 0, 0, 5, 3, 5, 3 }, { 2, 3, 5, 4, 2, 1 } };
	for( const Case& cL : casesL )
	{
		eim_SegmLCByteImage sL;
		// Ratio and offset must be in place before size(), which derives the UV plane from them.
		sL.log2SizeRatioE = cL.ratio;
		sL.uvOffsetXE = cL.offX;
		sL.size( cL.w, cL.h );
		EXPECT_EQ( sL.uvImage().width(), cL.uvW );
		EXPECT_EQ( sL.uvImage().height(), cL.uvH );
		EXPECT_EQ( sL.width(), cL.w );
	}

	eim_SegmLCByteImage sL;
	ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( 640, 480, false ) ) );
	ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( 320, 240, false ) ) );
	sL.imagePtr( yL, uvL );
	// Nobody passes the ratio here; it is found from the planes: 640 / 320 and 480 / 240 are both
	// 2, so the logarithm is 1.
	EXPECT_EQ( sL.log2SizeRatio(), 1 );
	// Comparing addresses shows that the image refers to the plane it was given and does not hold
	// a copy.
	EXPECT_EQ( &sL.yImage(), yL.ptr() );
	// A width of 321 fits no ratio: ratio 0 would need 640 columns and ratio 1 needs 320.
	ebs_ObjectPtr badL( ert_handOver( new eim_UVByteImage( 321, 240, false ) ) );
	EXPECT_EQ( errorOf( [ & ] { sL.imagePtr( yL, badL ); } ),
	           "ert_Error eim_SegmLCByteImage::imagePtr( const ebs_ObjectPtr&, const ebs_ObjectPtr& ): failed to determine a consistent log2SizeRatio" );
	EXPECT_THAT( errorOf( [ & ] { sL.imagePtr( uvL, uvL ); } ), HasSubstr( "yImagePtrA is 0 or invalid" ) );
	EXPECT_THAT( errorOf( [ & ] { sL.imagePtr( yL, ebs_ObjectPtr() ); } ), HasSubstr( "uvImagePtrA is 0 or invalid" ) );
	EXPECT_THAT( errorOf( [ & ] { sL.ownData(); } ), HasSubstr( "use yOwnData() or uvOwnData() instead" ) );

	eim_SegmLCByteImage emptyL;
	// Without pixels there is nothing to resample, but the ratio is kept and used by the later
	// size(): 8 / 2^3 = 1 column.
	emptyL.log2SizeRatio( 3, UVSampleFast );
	EXPECT_EQ( emptyL.log2SizeRatio(), 3 );
	emptyL.size( 8, 8 );
	EXPECT_EQ( emptyL.uvImage().width(), 1 );
}

TEST_F( SegmentedTest, ChangingTheChrominanceResolution )
{
	eim_SegmLCByteImage sL = eim_SegmLCByteImage( colourRamp( 8, 8 ) );
	ASSERT_EQ( sL.uvImage().width(), 8 );
	// Kept as the starting point for the reference below, because the next call replaces the plane
	// inside sL.
	eim_UVByteImage fullL( sL.uvImage() );
	sL.log2SizeRatio( 2, UVSampleSmooth );
	EXPECT_EQ( sL.log2SizeRatio(), 2 );
	eim_UVByteImage oneL, twoL;
	// Going from ratio 0 to 2 must equal two smooth halvings in a row, 8 to 4 to 2 columns, not
	// one filter of width four.
	eim_SegmLCByteImage::downsampleBy2( fullL, oneL, UVSampleSmooth );
	eim_SegmLCByteImage::downsampleBy2( oneL, twoL, UVSampleSmooth );
	EXPECT_TRUE( sL.uvImage() == static_cast< const eim_Image& >( twoL ) );
	sL.log2SizeRatio( 0, UVSampleFast );
	ASSERT_EQ( sL.uvImage().width(), 8 );
	// Going back up with the fast filter only repeats pairs, so each one fills a 4 x 4 block. The
	// detail lost on the way down does not return.
	for( int32 yL = 0; yL < 8; yL++ )
		for( int32 xL = 0; xL < 8; xL++ ) EXPECT_TRUE( sL.uvImage().pixel( xL, yL ) == twoL.pixel( xL / 4, yL / 4 ) );
	EXPECT_THAT( errorOf( [ & ] { sL.log2SizeRatio( -1, UVSampleFast ); } ), HasSubstr( "log2( size ratio ) must be >= 0" ) );

	// with an offset the doubled plane is cut at the luminance origin
	eim_SegmLCByteImage oL;
	oL.log2SizeRatioE = 1;
	oL.uvOffsetXE = 1;
	oL.size( 3, 2 );
	oL.uvImage().pixel( 0, 0 ) = ebs_UVByte{ 1, 2 };
	oL.uvImage().pixel( 1, 0 ) = ebs_UVByte{ 3, 4 };
	// The two pairs double to u = 1 1 3 3. The offset of 1 means the first of these lies left of
	// the luminance, so it is dropped and 1 3 3 remains for the three columns.
	oL.log2SizeRatio( 0, UVSampleFast );
	EXPECT_EQ( oL.uvOffsetXE, 0 );
	ASSERT_EQ( oL.uvImage().width(), 3 );
	EXPECT_EQ( oL.uvImage().pixel( 0, 0 ).u, 1 );
	EXPECT_EQ( oL.uvImage().pixel( 1, 0 ).u, 3 );
	EXPECT_EQ( oL.uvImage().pixel( 2, 0 ).u, 3 );
}

TEST_F( SegmentedTest, ConversionsWithGreyAndColour )
{
	eim_ByteImage gL = grey( { { 0, 77, 255 } } );
	eim_SegmLCByteImage sL( gL );
	// Grey carries no colour, which is the pair 128, 128. That is why the way back yields r and b
	// equal to the luminance of 77.
	EXPECT_TRUE( sL.uvImage().pixel( 1, 0 ) == ( ebs_UVByte{ 128, 128 } ) );
	eim_RGBByteImage backL( sL );
	EXPECT_EQ( backL.pixel( 1, 0 ).r, 77 );
	EXPECT_EQ( backL.pixel( 1, 0 ).b, 77 );

	eim_RGBByteImage cL = colourRamp( 4, 4 );
	eim_SegmLCByteImage yuvL( cL );
	eim_RGBByteImage rL( yuvL );
	for( int32 iL = 0; iL < cL.size(); iL++ )
	{
		const ebs_RGBByte& aL = cL.data()[ iL ];
		// The expectation is the scalar conversion there and back, not the original colour,
		// because rounding to bytes may change a pixel slightly.
		ebs_RGBByte eL = eim_yuvToRgb( eim_rgbToY( aL.r, aL.g, aL.b ), eim_rgbToU( aL.r, aL.g, aL.b ), eim_rgbToV( aL.r, aL.g, aL.b ) );
		EXPECT_TRUE( rL.data()[ iL ] == eL ) << iL;
	}
	eim_ByteImage lumL( yuvL );
	EXPECT_EQ( lumL.pixel( 2, 1 ), eim_rgbToY( cL.pixel( 2, 1 ).r, cL.pixel( 2, 1 ).g, cL.pixel( 2, 1 ).b ) );

	// a subsampled image: every pixel takes the pair of its cell
	yuvL.log2SizeRatio( 1, UVSampleFast );
	eim_RGBByteImage subL( yuvL );
	// At ratio 1 the luminance pixel ( 3, 1 ) belongs to the cell ( 3 >> 1, 1 >> 1 ) = ( 1, 0 ).
	const ebs_UVByte& pairL = yuvL.uvImage().pixel( 1, 0 );
	EXPECT_TRUE( subL.pixel( 3, 1 ) == eim_yuvToRgb( yuvL.yImage().pixel( 3, 1 ), pairL.u, pairL.v ) );
	eim_UVByteImage uvL;
	EXPECT_THAT( errorOf( [ & ] { yuvL = static_cast< const eim_Image& >( uvL ); } ), HasSubstr( "attempt to copy an unhandled type 'eim_UVByteImage'" ) );
}

TEST_F( SegmentedTest, CopiesAndPastes )
{
	eim_SegmLCByteImage srcL = eim_SegmLCByteImage( colourRamp( 8, 6 ) );
	srcL.log2SizeRatio( 1, UVSampleFast );
	eim_SegmLCByteImage partL;
	// The upper corner of the rectangle is exclusive, giving 7 - 3 = 4 columns. Starting at odd x
	// and y cuts through a cell, so both offsets become 1, and the UV plane needs ( 4 + 1 ) / 2
	// rounded up, 3 columns, beginning at source cell ( 1, 0 ).
	partL.copy( srcL, ets_IntRect( 3, 1, 7, 5 ) ); // keeps the subsampling
	EXPECT_EQ( partL.log2SizeRatio(), 1 );
	EXPECT_EQ( partL.uvOffsetXE, 1 );
	EXPECT_EQ( partL.uvOffsetYE, 1 );
	EXPECT_EQ( partL.width(), 4 );
	EXPECT_EQ( partL.uvImage().width(), 3 );
	EXPECT_TRUE( partL.uvImage().pixel( 0, 0 ) == srcL.uvImage().pixel( 1, 0 ) );
	EXPECT_EQ( partL.yImage().pixel( 0, 0 ), srcL.yImage().pixel( 3, 1 ) );

	eim_SegmLCByteImage dstL( grey( { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } } ) );
	eim_ByteImage gL = grey( { { 9, 8 }, { 7, 6 } } );
	dstL.copy( 1, 0, gL, ets_IntRect( 0, 0, 2, 2 ), UVSampleFast );
	EXPECT_EQ( greyRows( dstL.yImage() ), ( Rows{ { 1, 9, 8, 1 }, { 1, 7, 6, 1 } } ) );
	EXPECT_THAT( errorOf( [ & ] { dstL.copy( 9, 0, gL, ets_IntRect( 0, 0, 2, 2 ), UVSampleFast ); } ),
	             HasSubstr( "no section shared by destination and source rectangle" ) );
	dstL.copy( 0, 0, srcL, ets_IntRect( 0, 0, 2, 2 ), UVSampleFast ); // a subsampled source is brought to full resolution
	EXPECT_EQ( dstL.yImage().pixel( 1, 1 ), srcL.yImage().pixel( 1, 1 ) );
	EXPECT_TRUE( dstL.uvImage().pixel( 1, 1 ) == srcL.uvImage().pixel( 0, 0 ) );
	// Pasting needs a destination with full UV resolution; srcL has ratio 1 and is refused.
	EXPECT_THAT( errorOf( [ & ] { srcL.copy( 0, 0, gL, ets_IntRect( 0, 0, 2, 2 ), UVSampleFast ); } ), HasSubstr( "log2SizeRatioE != 0" ) );

	eim_SegmLCByteImage wideL( colourRamp( 9, 4 ) ), smallL;
	// Nine columns shrink to four by the whole factor 2, so only 8 are used, as the returned
	// rectangle tells. The height stays 4, so each target pixel is the rounded mean of two
	// neighbours in one row.
	ets_IntRect rL = smallL.rescale( wideL, 4, 4 );
	EXPECT_EQ( rL.vecMax.x, 8 );
	EXPECT_EQ( smallL.width(), 4 );
	EXPECT_EQ( smallL.yImage().pixel( 0, 0 ), ( wideL.yImage().pixel( 0, 0 ) + wideL.yImage().pixel( 1, 0 ) + 1 ) >> 1 );
	smallL.mirrorX();
	EXPECT_EQ( smallL.yImage().pixel( 3, 0 ), ( wideL.yImage().pixel( 0, 0 ) + wideL.yImage().pixel( 1, 0 ) + 1 ) >> 1 );
}

TEST_F( SegmentedTest, StreamForms )
{
	eim_SegmLCByteImage sL( colourRamp( 4, 2 ) );
	sL.log2SizeRatio( 1, UVSampleFast );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY, esm_IO_PPM } )
	{
		esm_OutMemStream outL( ioL );
		sL.write( outL );
		// P6 is the mark of a binary colour pixmap. This image must not start with it, and must
		// still read back equal under the same stream type.
		if( ioL == esm_IO_PPM ) { EXPECT_NE( std::string( reinterpret_cast< const char* >( outL.data() ), 2 ), "P6" ); }
		esm_InMemStream inL( outL.data(), outL.tellp(), ioL );
		eim_SegmLCByteImage rL;
		rL.read( inL );
		EXPECT_TRUE( rL == static_cast< const eim_Image& >( sL ) ) << ioL;
	}
	esm_OutMemStream bmpL( esm_IO_BMP );
	sL.write( bmpL );
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( bmpL.data() ), 2 ), "BM" );
	esm_InMemStream bmpInL( bmpL.data(), bmpL.tellp(), esm_IO_BMP );
	eim_SegmLCByteImage fromBmpL;
	fromBmpL.read( bmpInL );
	// A bitmap does not keep the subsampling: the image comes back with ratio 0 and a UV plane as
	// wide as the luminance.
	EXPECT_EQ( fromBmpL.log2SizeRatio(), 0 );
	EXPECT_EQ( fromBmpL.width(), 4 );
	EXPECT_EQ( fromBmpL.uvImage().width(), 4 );

	// version 1.00: two planes, the ratio follows from their sizes
	esm_OutMemStream oldL( esm_IO_BINARY );
	eim_cid( eim_SegmLCByteImage_ID ).write( oldL );
	oldL.write( int32( 100 ) );
	eim_ByteImage( 64, 48, false ).write( oldL );
	eim_UVByteImage( 32, 24, false ).write( oldL );
	esm_InMemStream oldInL( oldL.data(), oldL.tellp(), esm_IO_BINARY );
	eim_SegmLCByteImage oL;
	oL.read( oldInL );
	EXPECT_EQ( oL.log2SizeRatio(), 1 );

	// version 1.01 with a damaged ratio or planes is a parse error
	for( int32 ratioL : { 40, 2 } )
	{
		esm_OutMemStream badL( esm_IO_BINARY );
		eim_cid( eim_SegmLCByteImage_ID ).write( badL );
		badL.write( int32( 101 ) );
		eim_ByteImage( 4, 2, false ).write( badL );
		// Each ratio fails against a 4 x 2 luminance with a 2 x 1 UV plane. Ratio 2 would be valid
		// in itself but needs a 1 x 1 plane, and 40 is more than a 32-bit size can be shifted by.
		badL.write( ratioL ).write( int32( 0 ) ).write( int32( 0 ) );
		eim_UVByteImage( 2, 1, false ).write( badL );
		esm_InMemStream badInL( badL.data(), badL.tellp(), esm_IO_BINARY );
		eim_SegmLCByteImage bL;
		EXPECT_THAT( errorOf( [ & ] { bL.read( badInL ); } ), HasSubstr( "esm_InStream parse error" ) ) << ratioL;
	}
}
