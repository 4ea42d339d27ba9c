// Integral images and double-box features: sums against OpenCV's integral, the scaled and
// mirrored box layout, the decisions of a centipede, the layout cache and the stream forms.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_DoubleBox.h"
#include "erf_Feature.h"
#include "erf_Init.h"
#include "vision_init_all.h"
#include "opencv_reference.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class FeatureTest : public InitAllTest
	{
	};

	// Sets the pixels explicitly, so a test never depends on what size() leaves in new memory.
	// With a size of 0 x 0 the loops do not run and the empty image is returned.
	eim_ByteImage byteImage( int32 wA, int32 hA, uint8 valueA = 0 )
	{
		eim_ByteImage iL;
		iL.size( wA, hA );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.pixel( xL, yL ) = valueA;
		return iL;
	}

	// Fills columns x0A to x1A - 1 and rows y0A to y1A - 1. Nothing is clipped here, so the caller
	// must keep the rectangle inside the image.
	void fillRect( eim_ByteImage& imageA, int32 x0A, int32 y0A, int32 x1A, int32 y1A, uint8 valueA )
	{
		for( int32 yL = y0A; yL < y1A; yL++ )
			for( int32 xL = x0A; xL < x1A; xL++ ) imageA.pixel( xL, yL ) = valueA;
	}

	// Reads the signed element as unsigned. A sum between 2^31 and 2^32 is stored as a negative
	// number, and the cast gives its true value back.
	uint32 at( const eim_IntImage& iA, int32 xA, int32 yA ) { return uint32( iA.pixel( xA, yA ) ); }

	// one pair: box A, box B in integral coordinates
	struct Pair
	{
		// Corner order is x0, y0, x1, y1. An integral element includes its own row and column, so
		// a box sums pixels x0 + 1 to x1 and y0 + 1 to y1: { 0, 0, 2, 5 } covers 2 x 5 pixels,
		// starting at pixel (1, 1).
		int32 a[ 4 ];
		int32 b[ 4 ];
	};

	// Builds a feature in which each pair votes with weight 1. The two threshold lists are walked
	// in step with the pairs and without a bounds check, so both need at least as many values as
	// there are pairs.
	erf_DbfCentipede centipede( int32 wA, int32 hA, std::initializer_list< Pair > pairsA, std::initializer_list< float > uthA, std::initializer_list< float > lthA )
	{
		erf_DbfCentipede fL;
		fL.patchWidthE = wA;
		fL.patchHeightE = hA;
		auto uL = uthA.begin();
		auto lL = lthA.begin();
		for( const Pair& pL : pairsA ) fL.appendPair( pL.a, pL.b, 1.0f, *uL++, *lL++ );
		return fL;
	}
}

TEST_F( FeatureTest, IntegralImageSmallCases )
{
	// The same target is reused by all the calls below, so integral() also has to resize an image
	// that already holds another result.
	eim_IntImage iL;
	eim_ByteImage oneL = byteImage( 1, 1, 77 );
	integral( oneL, iL );
	ASSERT_EQ( iL.width(), 1 );
	EXPECT_EQ( at( iL, 0, 0 ), 77u );

	integral( byteImage( 3, 2, 1 ), iL );
	EXPECT_EQ( at( iL, 2, 1 ), 6u );
	EXPECT_EQ( at( iL, 0, 1 ), 2u );

	const uint32 aL = 3, bL = 5, cL = 7, dL = 11;
	eim_ByteImage sqL = byteImage( 2, 2 );
	sqL.pixel( 0, 0 ) = uint8( aL );
	sqL.pixel( 1, 0 ) = uint8( bL );
	sqL.pixel( 0, 1 ) = uint8( cL );
	sqL.pixel( 1, 1 ) = uint8( dL );
	// A border of 1 repeats the edge pixels outwards, which makes the first extended row 3 3 5 5
	// with running sums 3, 6, 11, 16. Each source pixel then occurs four times, so the last
	// element is 4 * 26 = 104.
	integral( sqL, iL, 1, 1 );
	ASSERT_EQ( iL.width(), 4 );
	ASSERT_EQ( iL.height(), 4 );
	EXPECT_EQ( at( iL, 0, 0 ), aL );
	EXPECT_EQ( at( iL, 1, 0 ), 2 * aL );
	EXPECT_EQ( at( iL, 2, 0 ), 2 * aL + bL );
	EXPECT_EQ( at( iL, 3, 0 ), 2 * aL + 2 * bL );
	EXPECT_EQ( at( iL, 3, 3 ), 4 * ( aL + bL + cL + dL ) );

	// an empty source with a border gives a zero-filled image of the border's size
	integral( byteImage( 0, 0 ), iL, 2, 1 );
	ASSERT_EQ( iL.width(), 4 );
	ASSERT_EQ( iL.height(), 2 );
	for( int32 kL = 0; kL < 8; kL++ ) EXPECT_EQ( iL.data()[ kL ], 0 );
}

TEST_F( FeatureTest, IntegralImageMatchesOpenCv )
{
	// The fixed seed gives the same pixels on every run, so a mismatch can be reproduced.
	std::mt19937 rngL( 7 );
	struct Case
	{
		// The border is added on both sides. In the case 5 x 9 with bx = 7 it is wider than the
		// image itself, and the result is 5 + 2 * 7 = 19 columns wide. The cases also include a
		// single row and a single column.
		int32 w, h, bx, by;
	} casesL[] = { { 37, 23, 0, 0 }, { 64, 1, 0, 0 }, { 1, 50, 0, 0 }, { 31, 17, 3, 2 }, { 5, 9, 7, 0 }, { 203, 7, 5, 3 } };
	for( const Case& cL : casesL )
	{
		eim_ByteImage srcL = byteImage( cL.w, cL.h );
		std::vector< uint8_t > pixL;
		// The chained assignment stores one random byte in the image and hands the same byte to
		// the reference, row by row.
		for( int32 yL = 0; yL < cL.h; yL++ )
			for( int32 xL = 0; xL < cL.w; xL++ ) pixL.push_back( srcL.pixel( xL, yL ) = uint8( rngL() ) );
		std::vector< int32_t > refL = opencv_reference::integral( pixL, cL.w, cL.h, cL.bx, cL.by );
		eim_IntImage iL;
		integral( srcL, iL, uint32( cL.bx ), uint32( cL.by ) );
		ASSERT_EQ( iL.width(), cL.w + 2 * cL.bx );
		ASSERT_EQ( iL.height(), cL.h + 2 * cL.by );
		for( int32 yL = 0; yL < iL.height(); yL++ )
			for( int32 xL = 0; xL < iL.width(); xL++ )
				ASSERT_EQ( iL.pixel( xL, yL ), refL[ size_t( yL ) * iL.width() + xL ] ) << cL.w << "x" << cL.h << " at " << xL << "," << yL;
	}
}

// A 12 MP photo has sums beyond 2^31; the sums wrap and box sums stay exact.
TEST_F( FeatureTest, LargeImageBoxSumsStayExact )
{
	const int32 wL = 4000, hL = 3000;
	eim_ByteImage srcL = byteImage( wL, hL, 250 );
	fillRect( srcL, wL - 10, hL - 20, wL, hL, 40 ); // dark corner at the bottom right
	eim_IntImage iL;
	integral( srcL, iL );
	// 3,000,000,000 - 200 * 210 = 2,999,958,000, which is above 2^31 but below 2^32: negative as a
	// signed element, exact when read through at(). The 64-bit arithmetic keeps the expected value
	// itself from overflowing.
	const uint64 fullL = uint64( wL ) * hL * 250 - uint64( 10 * 20 ) * ( 250 - 40 );
	EXPECT_EQ( at( iL, wL - 1, hL - 1 ), uint32( fullL & 0xFFFFFFFFu ) );

	// box A over the bright pixels left of the corner, box B over the dark corner
	erf_DbfSet setL;
	setL.patchWidthE = 30;
	setL.patchHeightE = 30;
	// With the window at (3970, 2970), box A covers columns 3971 to 3989 and box B columns 3990 to
	// 3999, both on rows 2980 to 2999. B is therefore exactly the dark corner and A is uniformly
	// 250. Mirrored, A becomes { 10, 9, 29, 29 } and takes in the dark columns, while B lies
	// wholly on bright pixels.
	int32 aL[ 4 ] = { 0, 9, 19, 29 }, bL[ 4 ] = { 19, 9, 29, 29 };
	setL.appendPair( aL, bL, 1.0f );
	EXPECT_FLOAT_EQ( setL.activity( iL, wL - 30, hL - 30, 1.0f ), 1.0f );
	// mirrored in x the boxes change sides
	EXPECT_FLOAT_EQ( setL.activity( iL, wL - 30, hL - 30, 1.0f, 1 ), -1.0f );
}

TEST_F( FeatureTest, PatchGeometryAndFactory )
{
	// The centre is the corner plus the scale times the patch size halved in integers: 5 / 2 and 4
	// / 2 are both 2, so 10 + 2 * 2 = 14 and 20 + 2 * 2 = 24. patchCorner() below must undo this
	// exactly, including for the odd width.
	ets_Float3DVec cL = patchCentre( ets_Float3DVec( 10, 20, 2 ), 5, 4 );
	EXPECT_FLOAT_EQ( cL.x, 14.0f );
	EXPECT_FLOAT_EQ( cL.y, 24.0f );
	EXPECT_FLOAT_EQ( cL.z, 2.0f );
	ets_Float3DVec bL = patchCorner( cL, 5, 4 );
	EXPECT_FLOAT_EQ( bL.x, 10.0f );
	EXPECT_FLOAT_EQ( bL.y, 20.0f );
	EXPECT_FLOAT_EQ( area( ets_FloatRect( 1, 2, 4, 7 ) ), 15.0f );

	// errorOf() yields the message of the error raised. The delete matters if the factory does
	// return an object: it is then freed and the comparison fails without a leak.
	EXPECT_EQ( errorOf( [] { delete erf_create( 0x1F006 ); } ),
	           "ert_Error ebs_Object* erf_create( uint32 classIdA ): creation of class 'erf_NoClass' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete erf_create( 0x1F001 ); } ),
	           "ert_Error ebs_Object* erf_create( uint32 classIdA ): creation of class 'erf_Feature' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete erf_create( 0x1F00E ); } ),
	           "ert_Error ebs_Object* erf_create( uint32 classIdA ): cannot create class of type number '126990' class is not registred" );

	erf_DbfSet setL;
	EXPECT_EQ( errorOf( [ & ] { setL.refCluster(); } ), "ert_Error const ege_Cluster2D& erf_Feature::refCluster() const:\nFunction is not available in erf_DbfSet" );
}

TEST_F( FeatureTest, MirrorCodesKeepBoxesOrdered )
{
	struct Case
	{
		// Bit 0 maps x to width - 1 - x, bit 1 maps y to height - 1 - y, and bit 2 swaps x and y
		// after the mirroring. Code 5 on ( 1, 2, 3, 4 ) with width 10 first gives ( 6, 2, 8, 4 ),
		// then ( 2, 6, 4, 8 ). Mirroring reverses the two corners, so they are exchanged to keep
		// x0 below x1 and y0 below y1.
		uint32 code;
		int32 want[ 4 ];
	} casesL[] = {
		{ 0, { 1, 2, 3, 4 } }, { 1, { 6, 2, 8, 4 } }, { 2, { 1, 1, 3, 3 } }, { 3, { 6, 1, 8, 3 } }, { 4, { 2, 1, 4, 3 } }, { 5, { 2, 6, 4, 8 } },
	};
	for( const Case& cL : casesL )
	{
		int32 boxL[ 4 ] = { 1, 2, 3, 4 };
		erf_mirrorBox( boxL, cL.code, 10, 6 );
		for( int32 kL = 0; kL < 4; kL++ ) EXPECT_EQ( boxL[ kL ], cL.want[ kL ] ) << "code " << cL.code << " corner " << kL;
	}
}

TEST_F( FeatureTest, ScaledLayoutRoundsTiesToEven )
{
	eim_IntImage iL;
	integral( byteImage( 100, 100, 9 ), iL );
	struct Case
	{
		float scale;
		// At scale 1.5 the corners 1.5 and 4.5 become 2 and 4; at 2.5 the corners 2.5 and 7.5
		// become 2 and 8. Rounding halves up would give 5 for 4.5 and 3 for 2.5.
		int32 corners[ 4 ]; // box (1, 1, 3, 3) scaled
	} casesL[] = { { 2.0f, { 2, 2, 6, 6 } }, { 1.5f, { 2, 2, 4, 4 } }, { 2.5f, { 2, 2, 8, 8 } }, { 0.5f, { 0, 0, 2, 2 } } };
	for( const Case& cL : casesL )
	{
		erf_DbfSet setL;
		setL.patchWidthE = setL.patchHeightE = 4;
		int32 bL[ 4 ] = { 1, 1, 3, 3 }, zL[ 4 ] = { 0, 0, 0, 0 };
		setL.appendPair( bL, zL, 1.0f );
		// This call has to come before the layout is read, because activity() is what builds it
		// for the given scale and image.
		EXPECT_FLOAT_EQ( setL.activity( iL, 10, 10, cL.scale ), 1.0f ); // 9 against the empty box's 0
		const ebs_IntArr& oL = setL.layoutOffsets();
		const int32* kL = cL.corners;
		// Offsets are relative to the window's origin, so the position (10, 10) does not appear in
		// them. In this image of width 100, corner (2, 2) is 202 and corner (4, 4) is 404.
		EXPECT_EQ( oL[ 0 ], 100 * kL[ 1 ] + kL[ 0 ] ) << cL.scale;
		EXPECT_EQ( oL[ 3 ], 100 * kL[ 3 ] + kL[ 2 ] ) << cL.scale;
		uint32 areaL = uint32( ( kL[ 2 ] - kL[ 0 ] ) * ( kL[ 3 ] - kL[ 1 ] ) );
		// The normaliser turns a box sum into a scaled mean, so boxes of different size can be
		// compared. An area of 16 gives 1048575, rounded down; an area of 0 gives 0 and must not
		// be divided by.
		EXPECT_EQ( uint32( setL.layoutNormalisers()[ 0 ] ), 0xFFFFFFu / areaL ) << cL.scale;
		EXPECT_EQ( setL.layoutNormalisers()[ 1 ], 0 ); // zero area
	}
}

TEST_F( FeatureTest, CentipedeDecisions )
{
	// three pairs on a 6 x 6 patch: left half brighter than right half, so every vote is +1
	eim_ByteImage srcL = byteImage( 20, 20, 10 );
	fillRect( srcL, 0, 0, 4, 20, 200 );
	eim_IntImage iL;
	integral( srcL, iL );
	// Box A covers columns 1 and 2 (value 200), box B columns 4 and 5 (value 10).
	Pair pL{ { 0, 0, 2, 5 }, { 3, 0, 5, 5 } };
	struct Case
	{
		const char* name;
		// An initializer_list does not own its values. They live as long as casesL because the
		// table is brace-initialised in place.
		std::initializer_list< float > uth, lth;
		// After each vote the running sum is compared strictly with that pair's thresholds. Above
		// the upper one the result is sum - uth + 0.5, below the lower one sum - lth - 0.5, and in
		// both cases the remaining pairs are skipped. At the second pair, 2 > 1.5 gives 1.0; in
		// the early reject, 1 < 1.5 gives -1.0. Without a decision the result is half the sum,
		// 1.5.
		float want;
	} casesL[] = {
		{ "early accept", { 0.5f, 9, 9 }, { -9, -9, -9 }, 1.0f - 0.5f + 0.5f },
		{ "accept at the second", { 9, 1.5f, 9 }, { -9, -9, -9 }, 2.0f - 1.5f + 0.5f },
		{ "early reject", { 9, 9, 9 }, { 1.5f, -9, -9 }, 1.0f - 1.5f - 0.5f },
		{ "undecided", { 9, 9, 9 }, { -9, -9, -9 }, 3.0f * 0.5f },
		{ "equal to the threshold decides nothing", { 1, 2, 3 }, { 1, 2, 3 }, 1.5f },
	};
	for( const Case& cL : casesL )
	{
		erf_DbfCentipede fL = centipede( 6, 6, { pL, pL, pL }, cL.uth, cL.lth );
		EXPECT_FLOAT_EQ( fL.activity( iL, 0, 0, 1.0f ), cL.want ) << cL.name;
		// the integral of the patch alone gives the same result at scale 1
		eim_ByteImage patchL = byteImage( 6, 6, 10 );
		fillRect( patchL, 0, 0, 4, 6, 200 );
		eim_IntImage piL;
		integral( patchL, piL );
		EXPECT_FLOAT_EQ( fL.activity( piL, 1.0f ), cL.want ) << cL.name;
	}

	// the set sums every vote; equal means give no vote
	erf_DbfSet setL;
	setL.patchWidthE = setL.patchHeightE = 6;
	setL.appendPair( pL.a, pL.b, 0.25f );
	// The same boxes in exchanged order vote -1, so the total is 0.25 - 2 = -1.75. The equal pair
	// has the largest weight, which would make a wrong vote from it plain.
	setL.appendPair( pL.b, pL.a, 2.0f );
	Pair eqL{ { 3, 0, 5, 5 }, { 3, 0, 5, 5 } };
	setL.appendPair( eqL.a, eqL.b, 8.0f );
	EXPECT_FLOAT_EQ( setL.activity( iL, 0, 0, 1.0f ), 0.25f - 2.0f );
}

TEST_F( FeatureTest, LayoutCacheFollowsScaleMirrorCodeAndImageWidth )
{
	eim_IntImage iL, wideL;
	integral( byteImage( 40, 40, 5 ), iL );
	integral( byteImage( 41, 40, 5 ), wideL );
	Pair pL{ { 0, 0, 2, 2 }, { 2, 2, 5, 5 } };
	auto layoutOf = []( const erf_DbfCentipede& fA ) {
		std::vector< int32 > vL( fA.layoutOffsets().data(), fA.layoutOffsets().data() + fA.layoutOffsets().size() );
		vL.insert( vL.end(), fA.layoutNormalisers().data(), fA.layoutNormalisers().data() + fA.layoutNormalisers().size() );
		return vL;
	};
	// the layout a feature that never ran builds for one key
	auto freshLayout = [ & ]( const eim_IntImage& imageA, float scaleA, uint32 mirrorA ) {
		erf_DbfCentipede freshL = centipede( 6, 6, { pL }, { 5 }, { -5 } );
		freshL.activity( imageA, 0, 0, scaleA, mirrorA );
		return layoutOf( freshL );
	};
	// These two checks give the rest of the test its force: if the keys led to equal layouts, a
	// stale layout would pass unnoticed.
	ASSERT_NE( freshLayout( iL, 1.0f, 3 ), freshLayout( iL, 1.0f, 0 ) );
	ASSERT_NE( freshLayout( iL, 1.0f, 0 ), freshLayout( wideL, 1.0f, 0 ) );

	erf_DbfCentipede fL = centipede( 6, 6, { pL }, { 5 }, { -5 } );
	fL.activity( iL, 0, 0, 1.0f, 3 );
	EXPECT_EQ( layoutOf( fL ), freshLayout( iL, 1.0f, 3 ) );
	// a scan at one key keeps the layout where it is
	const int32* dataL = fL.layoutOffsets().data();
	for( int32 xL = 0; xL < 20; xL++ ) fL.activity( iL, xL, 3, 1.0f, 3 );
	EXPECT_EQ( fL.layoutOffsets().data(), dataL );
	EXPECT_EQ( layoutOf( fL ), freshLayout( iL, 1.0f, 3 ) );
	struct Step { const eim_IntImage* image; float scale; int32 mirror; }; // mirror -1: the unmirrored form
	// Each step changes one part of the key against the run before it: mirror code, scale, image
	// width, mirror code, image width. A part left out of the cache's comparison therefore leaves
	// a stale layout behind. Code 5 swaps x and y, which the square 6 x 6 patch allows.
	for( const Step& sL : { Step{ &iL, 1.0f, -1 }, Step{ &iL, 2.0f, -1 }, Step{ &wideL, 2.0f, -1 }, Step{ &wideL, 2.0f, 5 }, Step{ &iL, 2.0f, 5 } } )
	{
		if( sL.mirror < 0 ) fL.activity( *sL.image, 0, 0, sL.scale );
		else fL.activity( *sL.image, 0, 0, sL.scale, uint32( sL.mirror ) );
		// The unmirrored form is expected to give the same layout as mirror code 0, hence -1 is
		// raised to 0.
		EXPECT_EQ( layoutOf( fL ), freshLayout( *sL.image, sL.scale, uint32( std::max( sL.mirror, 0 ) ) ) ) << sL.scale << " " << sL.mirror;
	}

	// a feature assigned other boxes lays them out anew, even at the key it last ran with
	erf_DbfCentipede gL = centipede( 6, 6, { Pair{ { 1, 1, 4, 2 }, { 0, 3, 2, 6 } } }, { 5 }, { -5 } );
	gL.activity( iL, 0, 0, 1.0f );
	ASSERT_NE( layoutOf( gL ), freshLayout( iL, 1.0f, 0 ) );
	// gL last ran at this image, scale 1 and code 0, the key used again below, whereas fL last ran
	// at scale 2 with code 5. Neither gL's old layout nor the one fL last used fits the next call.
	gL = fL;
	gL.activity( iL, 0, 0, 1.0f );
	EXPECT_EQ( layoutOf( gL ), freshLayout( iL, 1.0f, 0 ) );
}

TEST_F( FeatureTest, WindowsAndMirrorCodesThatLeaveThePatchAreRefused )
{
	eim_IntImage iL;
	integral( byteImage( 20, 20, 5 ), iL );
	Pair pL{ { 0, 0, 2, 2 }, { 2, 2, 5, 3 } };
	erf_DbfCentipede fL = centipede( 6, 4, { pL }, { 5 }, { -5 } );
	EXPECT_EQ( fL.activity( iL, 14, 16, 1.0f ), 0.0f ); // the farthest corner (19, 19) is the last element
	// The largest corner of the boxes is (5, 3), so x = 15 reaches column 20, one past the end.
	EXPECT_NE( errorOf( [ & ] { fL.activity( iL, 15, 16, 1.0f ); } ).find( "leaves the integral image 20 x 20" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fL.activity( iL, 14, 17, 1.0f ); } ).find( "leaves the integral image 20 x 20" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fL.activity( iL, -1, 0, 1.0f ); } ).find( "leaves the integral image" ), std::string::npos );
	// corners before the window's origin: a negative scale, and one whose corners wrap past 16 bits
	for( float scaleL : { -1.0f, 20000.0f, 1e10f } )
	{
		EXPECT_NE( errorOf( [ & ] { fL.activity( iL, 0, 0, scaleL ); } ).find( "leaves the integral image 20 x 20" ), std::string::npos ) << scaleL;
		EXPECT_NE( errorOf( [ & ] { fL.activity( iL, 0, 0, scaleL, 3 ); } ).find( "leaves the integral image 20 x 20" ), std::string::npos ) << scaleL;
	}
	// a scale that is not a number puts every corner at the origin: empty boxes, no vote
	EXPECT_EQ( fL.activity( iL, 0, 0, std::nanf( "" ) ), 0.0f );
	// Codes from 4 upwards exchange x and y and would turn the 6 x 4 patch into 4 x 6. Code 3
	// mirrors both axes but keeps the shape, so it is accepted below.
	EXPECT_NE( errorOf( [ & ] { fL.activity( iL, 0, 0, 1.0f, 4 ); } ).find( "swaps x and y of the non-square patch 6 x 4" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { fL.activity( iL, 0, 0, 1.0f, 3 ); } ), "" );
}

TEST_F( FeatureTest, StreamFormsRoundTripAndAreChecked )
{
	Pair pL{ { 0, 1, 2, 3 }, { 2, 0, 5, 3 } };
	erf_DbfCentipede fL = centipede( 6, 4, { pL, pL }, { 0.5f, 1.5f }, { -0.5f, -1.5f } );
	// Differs from the 1.0 given by centipede(), so a reader that filled in that weight instead of
	// restoring it would fail the comparison.
	fL.rawFfcArrE[ 1 ] = 0.75f;
	std::string textL = toText( fL );
	EXPECT_NE( textL.find( "erf_DbfCentipede version = 1.00\npatch width =  6\npatch height = 4\nrct arr = " ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\nlth arr = " ), std::string::npos );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		erf_DbfCentipede gL = fromData< erf_DbfCentipede >( toText( fL, tL ), tL );
		EXPECT_TRUE( gL == fL );
		erf_DbfSet sL;
		sL.patchWidthE = 6;
		sL.patchHeightE = 4;
		sL.appendPair( pL.a, pL.b, 3.0f );
		EXPECT_TRUE( fromData< erf_DbfSet >( toText( sL, tL ), tL ) == sL );
	}

	struct Case
	{
		const char* name;
		// Each function breaks one rule of an otherwise valid feature. A pair takes 8 values in
		// rctArrE, box A then box B, so two pairs need 16; index 3 is y1 of the first box A and
		// index 6 is x1 of the first box B. Corners index integral elements, so x1 may be at most
		// 5 and y1 at most 3 in the 6 x 4 patch.
		void ( *spoil )( erf_DbfCentipede& );
		const char* message;
	} casesL[] = {
		{ "rct arr short", []( erf_DbfCentipede& f ) { f.rctArrE.size( 15 ); }, "rct arr holds 15 values, 16 expected" },
		{ "raw ffc long", []( erf_DbfCentipede& f ) { f.rawFfcArrE.append( 1.0f ); }, "raw ffc arr holds 3 values, 2 expected" },
		{ "uth short", []( erf_DbfCentipede& f ) { f.uthArrE.size( 1 ); }, "threshold arr holds 1 values, 2 expected" },
		{ "lth long", []( erf_DbfCentipede& f ) { f.lthArrE.append( 0.0f ); }, "threshold arr holds 3 values, 2 expected" },
		{ "x1 at the patch width", []( erf_DbfCentipede& f ) { f.rctArrE[ 6 ] = 6; }, "box ( 2, 0, 6, 3 ) lies outside the patch 6 x 4" },
		{ "y1 at the patch height", []( erf_DbfCentipede& f ) { f.rctArrE[ 3 ] = 4; }, "box ( 0, 1, 2, 4 ) lies outside the patch 6 x 4" },
		{ "negative x0", []( erf_DbfCentipede& f ) { f.rctArrE[ 0 ] = -1; }, "box ( -1, 1, 2, 3 ) lies outside" },
		{ "reversed y", []( erf_DbfCentipede& f ) { f.rctArrE[ 1 ] = 3; f.rctArrE[ 3 ] = 1; }, "box ( 0, 3, 2, 1 ) lies outside" },
	};
	for( const Case& cL : casesL )
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			// A fresh copy for each run keeps one case's damage out of the next.
			erf_DbfCentipede badL = fL;
			cL.spoil( badL );
			// Writing happens outside errorOf(), so the damaged feature must still be written
			// without an error; the refusal is expected from reading it back.
			std::string dataL = toText( badL, tL );
			EXPECT_NE( errorOf( [ & ] { fromData< erf_DbfCentipede >( dataL, tL ); } ).find( cL.message ), std::string::npos ) << cL.name;
		}
}

TEST_F( FeatureTest, PaintAddsTheWeightsOfBothBoxes )
{
	erf_DbfSet setL;
	setL.patchWidthE = 4;
	setL.patchHeightE = 3;
	int32 aL[ 4 ] = { 0, 0, 2, 2 }, bL[ 4 ] = { 1, 1, 4, 3 };
	setL.appendPair( aL, bL, 0.5f );
	eim_FloatImage pL;
	setL.paint( pL );
	ASSERT_EQ( pL.width(), 4 );
	ASSERT_EQ( pL.height(), 3 );
	// Painting covers x0 to x1 - 1 and y0 to y1 - 1, adding the weight for box A and subtracting
	// it for box B. Pixel (1, 1) lies in both boxes and ends at 0.5 - 0.5 = 0.
	const float wantL[ 3 ][ 4 ] = { { 0.5f, 0.5f, 0, 0 }, { 0.5f, 0, -0.5f, -0.5f }, { 0, -0.5f, -0.5f, -0.5f } };
	for( int32 yL = 0; yL < 3; yL++ )
		for( int32 xL = 0; xL < 4; xL++ ) EXPECT_FLOAT_EQ( pL.pixel( xL, yL ), wantL[ yL ][ xL ] ) << xL << "," << yL;
}
