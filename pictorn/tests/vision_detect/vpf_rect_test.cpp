// Pixel-feature base, rectangle features in float and packed form, and the roll estimator:
// sums against OpenCV's integral, stages, quantisation, turns and mirrors on turned
// patches, compact against float on random windows.

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "cv_reference.h"
#include "vcf_fixtures.h"
#include "vpf_Init.h"
#include "vpf_RectFeature.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Every test on this fixture gets vpf_init() first, as gtest runs SetUp before each test body;
	// the tests create and read library classes without any set-up of their own.
	class VpfRectTest : public testing::Test
	{
	protected:
		void SetUp() override { vpf_init(); }
	};

	/** a patch and its summed-area table */
	struct Patch
	{
		// pix holds w * h pixels row by row. table has one more row and column than the patch, so
		// its line length is w + 1: a 12 x 9 patch has 108 pixels and 13 x 10 = 130 table entries.
		int32 w = 0, h = 0;
		std::vector< uint8 > pix;
		std::vector< uint32 > table;
		uint8 at( int32 xA, int32 yA ) const { return pix[ size_t( yA * w + xA ) ]; }
		// Set w, h and all pixels before calling this, since the table is computed once here and
		// does not follow later changes to pix.
		void build()
		{
			table.resize( size_t( ( w + 1 ) * ( h + 1 ) ) );
			vpf_patchTable( pix.data(), w, w, h, table.data() );
		}
	};

	Patch randomPatch( std::mt19937& rngA, int32 wA, int32 hA )
	{
		Patch pL;
		pL.w = wA;
		pL.h = hA;
		for( int32 iL = 0; iL < wA * hA; iL++ ) pL.pix.push_back( uint8( rngA() % 256u ) );
		pL.build();
		return pL;
	}

	/** the patch turned or mirrored: the pixel at ( x, y ) of the result */
	Patch moved( const Patch& pA, const std::string& howA )
	{
		// A quarter turn swaps width and height, a mirror keeps them. A 12 x 9 patch turned either
		// way becomes 9 x 12.
		Patch qL;
		const bool turnL = howA == "right" || howA == "left";
		qL.w = turnL ? pA.h : pA.w;
		qL.h = turnL ? pA.w : pA.h;
		for( int32 yL = 0; yL < qL.h; yL++ )
			for( int32 xL = 0; xL < qL.w; xL++ )
			{
				uint8 vL;
				// "right" is clockwise: for a 12 x 9 source, result pixel ( 0, 0 ) comes from ( 0,
				// 8 ), the bottom-left corner. "left" takes it from ( 11, 0 ), the top-right
				// corner. Any name other than the three tested here falls through to the mirror in
				// y.
				if( howA == "right" ) vL = pA.at( yL, pA.h - 1 - xL );
				else if( howA == "left" ) vL = pA.at( pA.w - 1 - yL, xL );
				else if( howA == "mirror x" ) vL = pA.at( pA.w - 1 - xL, yL );
				else vL = pA.at( xL, pA.h - 1 - yL );
				qL.pix.push_back( vL );
			}
		qL.build();
		return qL;
	}

	// Appends the four corner offsets in the order top left, top right, bottom left, bottom right,
	// then the weight. The offsets count entries of a table with line length patchWidthE + 1, so
	// patchWidthE must be set before the first call. On an 8 x 8 patch the rectangle ( 0, 0, 4, 4
	// ) gives 0, 4, 36 and 40. The caller appends the rectangle count to cntArrE itself.
	void addRect( vpf_RectFeature& fA, int32 xA, int32 yA, int32 wA, int32 hA, float weightA )
	{
		const int32 lL = fA.patchWidthE + 1;
		fA.idxArrE.append( int16( yA * lL + xA ) );
		fA.idxArrE.append( int16( yA * lL + xA + wA ) );
		fA.idxArrE.append( int16( ( yA + hA ) * lL + xA ) );
		fA.idxArrE.append( int16( ( yA + hA ) * lL + xA + wA ) );
		fA.wgtArrE.append( weightA );
	}

	/** filters of 1..3 random rectangles with random weights, thresholds and tables */
	vpf_RectFeature randomFeature( std::mt19937& rngA, int32 pwA, int32 phA, int32 filtersA, int32 tblA, float weightScaleA )
	{
		std::uniform_real_distribution< float > uL( -1.0f, 1.0f );
		vpf_RectFeature fL;
		fL.patchWidthE = pwA;
		fL.patchHeightE = phA;
		fL.tblSizeE = tblA;
		for( int32 kL = 0; kL < filtersA; kL++ )
		{
			const int32 nL = 1 + int32( rngA() % 3u );
			fL.cntArrE.append( int16( nL ) );
			for( int32 rL = 0; rL < nL; rL++ )
			{
				// The size is drawn first so that the position can be limited to 0 .. patch size -
				// rectangle size, which keeps each rectangle inside the patch. Dividing the weight
				// by the area makes the response depend on the mean pixel value instead of the
				// rectangle's size.
				const int32 wL = 1 + int32( rngA() % uint32( pwA ) ), hL = 1 + int32( rngA() % uint32( phA ) );
				addRect( fL, int32( rngA() % uint32( pwA - wL + 1 ) ), int32( rngA() % uint32( phA - hL + 1 ) ), wL, hL, weightScaleA * uL( rngA ) / float( wL * hL ) );
			}
			// The threshold is subtracted from the response to give the table index, so a negative
			// one moves a zero response towards the middle of the table. For 8 entries it lies
			// between -6.4 and -1.6, and a zero response lands near index 2 to 6.
			fL.thrArrE.append( uL( rngA ) * float( tblA ) * 0.3f - float( tblA ) * 0.5f );
			for( int32 iL = 0; iL < tblA; iL++ ) fL.actArrE.append( uL( rngA ) );
		}
		return fL;
	}

	/** a feature whose filters always answer their single activation */
	vpf_RectFeature constantFilters( const std::vector< float >& actsA, const std::vector< float >& rejA )
	{
		vpf_RectFeature fL;
		fL.patchWidthE = 4;
		fL.patchHeightE = 4;
		// With a single table entry the clamped index is 0 whatever the rectangle and threshold
		// give, so the tests control the score through actsA alone.
		fL.tblSizeE = 1;
		for( float aL : actsA )
		{
			fL.cntArrE.append( 1 );
			addRect( fL, 0, 0, 1, 1, 1.0f );
			fL.thrArrE.append( 0.0f );
			fL.actArrE.append( aL );
		}
		// rejA is either empty, meaning no stages, or holds one entry per filter. An entry of
		// -1e30 marks a filter that does not end a stage; any other value is the reject threshold
		// checked after that filter.
		for( float rL : rejA ) fL.rejArrE.append( rL );
		return fL;
	}
}

TEST_F( VpfRectTest, FactoryBaseAndPatchTables )
{
	// errorOf hands back the error text, which is empty when nothing was raised. The first id is
	// known but its class cannot be created; the second is not registered, and 4309015 is 0x41c017
	// in decimal.
	EXPECT_NE( errorOf( [] { delete vpf_create( 0x41c001 ); } ).find( "ebs_Object* vpf_create( uint32 classIdA ): creation of class 'vpf_Feature' is disabled or not implemented" ), std::string::npos );
	EXPECT_NE( errorOf( [] { delete vpf_create( 0x41c017 ); } ).find( "cannot create class of type number '4309015' class is not registred" ), std::string::npos );
	vpf_RectFeature fL;
	EXPECT_FALSE( fL.hasGraph() );
	EXPECT_FALSE( fL.supportsRoll() );
	EXPECT_NE( errorOf( [ & ] { fL.graph(); } ).find( "const egp_SpatialGraph& vpf_Feature::graph() const:\nfunction is not implemented in vpf_RectFeature" ), std::string::npos );

	// tables against OpenCV's integral, the patch inside a wider image
	std::mt19937 rngL( 3 );
	// The 21 x 14 patch starts at column 5, row 2 of an image 37 wide and 20 high. The input
	// stride differs from the patch width, so stepping by the wrong one would give sums that
	// disagree with the separately cropped copy.
	const int32 strideL = 37, wL = 21, hL = 14;
	std::vector< uint8 > imgL( size_t( strideL * 20 ) );
	for( uint8& vL : imgL ) vL = uint8( rngL() % 256u );
	std::vector< uint32 > tableL( size_t( ( wL + 1 ) * ( hL + 1 ) ) );
	vpf_patchTable( imgL.data() + 2 * strideL + 5, strideL, wL, hL, tableL.data() );
	std::vector< uint8 > cropL;
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ ) cropL.push_back( imgL[ size_t( ( 2 + yL ) * strideL + 5 + xL ) ] );
	std::vector< int > sumL;
	std::vector< double > sqrL;
	cv_reference::integral1( cropL.data(), wL, hL, sumL, sqrL );
	for( size_t iL = 0; iL < tableL.size(); iL++ ) ASSERT_EQ( tableL[ iL ], uint32( sumL[ iL ] ) ) << iL;

	// a constant patch has no deviation
	const std::vector< uint8 > flatL( 64, 77 );
	float avgL, invL;
	// The deviation is 0 here, and the inverse is expected as 0 rather than infinity, so a flat
	// patch gives finite normalised values.
	vpf_patchStatistics( flatL.data(), 8, 8, 8, avgL, invL );
	EXPECT_FLOAT_EQ( avgL, 77.0f );
	EXPECT_EQ( invL, 0.0f );
	vpf_patchStatistics( cropL.data(), wL, wL, hL, avgL, invL );
	double sL = 0, qL = 0;
	for( uint8 vL : cropL )
	{
		sL += vL;
		qL += double( vL ) * vL;
	}
	// The reference deviation is the root of the mean square minus the squared mean, accumulated
	// in double; the tolerances leave room for the float results.
	const double meanL = sL / double( cropL.size() );
	EXPECT_NEAR( avgL, meanL, 1e-3 );
	EXPECT_NEAR( invL, 1.0 / std::sqrt( qL / double( cropL.size() ) - meanL * meanL ), 1e-5 );
}

TEST_F( VpfRectTest, StagesEndAtRejectThresholds )
{
	// A 4 x 4 patch needs 5 x 5 table entries. All sums are zero, as the constant filters ignore
	// them.
	const uint32 tableL[ 25 ] = {};
	const uint8 pixL[ 16 ] = {};
	struct Case
	{
		const char* name;
		std::vector< float > acts, rej;
		// sat is the expected score on the summed-area table, pixel the one on raw pixels. A
		// rejection gives -1 / stage number on the table but -1 / number of filters evaluated on
		// pixels. A pass gives the mean over the stages of total minus threshold on the table, and
		// ( total - last entry ) / filter count on pixels. In "both stages pass" the totals are 6
		// and 5.5, so the table gives ( 1 + 3.5 ) / 2 = 2.25 and the pixels 3.5 / 4 = 0.875.
		float sat, pixel;
	} casesL[] = {
		{ "no filters", {}, {}, 0.0f, 0.0f },
		{ "no stages: the sum", { 1.0f, 3.0f, -0.5f }, {}, 3.5f, 3.5f },
		// two stages of two filters with thresholds 5 and 2
		{ "total 4 after stage 1", { 1.0f, 3.0f, 9.0f, 9.0f }, { -1e30f, 5.0f, -1e30f, 2.0f }, -1.0f, -1.0f / 2.0f },
		{ "both stages pass", { 3.0f, 3.0f, -1.0f, 0.5f }, { -1e30f, 5.0f, -1e30f, 2.0f }, ( 1.0f + 3.5f ) / 2.0f, ( 5.5f - 2.0f ) / 4.0f },
		{ "second stage fails", { 3.0f, 3.0f, -5.0f, 0.5f }, { -1e30f, 5.0f, -1e30f, 2.0f }, -0.5f, -0.25f },
		// on pixels the last entry is subtracted whatever it is
		{ "filters after the last stage are not evaluated", { 6.0f, -100.0f }, { 5.0f, -1e30f }, 1.0f, ( -94.0f + 1e30f ) / 2.0f },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		const vpf_RectFeature fL = constantFilters( cL.acts, cL.rej );
		EXPECT_FLOAT_EQ( fL.activity( tableL, 5, 1.0f ), cL.sat );
		// on pixels every filter checks its own reject entry
		EXPECT_FLOAT_EQ( fL.activity( pixL, 4, 0.0f, 1.0f ), cL.pixel );
		// The copy read back from binary must find the same stage ends, so the stage layout has to
		// survive storage.
		EXPECT_FLOAT_EQ( fromData< vpf_RectFeature >( toText( fL, esm_IO_BINARY ), esm_IO_BINARY ).activity( tableL, 5, 1.0f ), cL.sat );
	}
	// the all-passing case on pixels: (t - last reject) / filters
	const vpf_RectFeature passL = constantFilters( { 6.0f, 1.0f }, { 5.0f, 2.0f } );
	EXPECT_FLOAT_EQ( passL.activity( pixL, 4, 0.0f, 1.0f ), ( 7.0f - 2.0f ) / 2.0f );
}

TEST_F( VpfRectTest, QuantisationRoundsToEvenAndClamps )
{
	// one rectangle over a patch of 10s: sum 160 x weight 1/160 x invDev 1 = 1
	std::vector< uint8 > pixL( 16, 10 );
	vpf_RectFeature fL;
	fL.patchWidthE = 4;
	fL.patchHeightE = 4;
	fL.tblSizeE = 3;
	fL.cntArrE.append( 1 );
	addRect( fL, 0, 0, 4, 4, 1.0f / 160.0f );
	fL.thrArrE.append( 0.0f );
	for( float aL : { 10.0f, 20.0f, 30.0f } ) fL.actArrE.append( aL );
	std::vector< uint32 > tableL( 25 );
	vpf_patchTable( pixL.data(), 4, 4, 4, tableL.data() );
	// on pixels the rounded index is a 16-bit value before clamping: -1e9 wraps to 13824
	const struct Case
	{
		// The index is the response 1 minus thr, rounded, then clamped to 0 .. 2. For thr 0.5 the
		// value 0.5 rounds to 0 and answers 10; for thr -0.5 the value 1.5 rounds to 2 and answers
		// 30. For thr 1e9 the table form clamps to 0, while the pixel form clamps the wrapped
		// 13824 to 2.
		float thr, expected, pixel;
	} casesL[] = { { 6.0f, 10.0f, 10.0f }, { 0.0f, 20.0f, 20.0f }, { -98.0f, 30.0f, 30.0f }, { 0.5f, 10.0f, 10.0f }, { -0.5f, 30.0f, 30.0f },
	               { 1e9f, 10.0f, 30.0f } };
	for( const Case& cL : casesL )
	{
		fL.thrArrE[ 0 ] = cL.thr;
		EXPECT_FLOAT_EQ( fL.activity( tableL.data(), 5, 1.0f ), cL.expected ) << cL.thr;
		EXPECT_FLOAT_EQ( fL.activity( pixL.data(), 4, 0.0f, 1.0f ), cL.pixel ) << cL.thr;
	}
}

TEST_F( VpfRectTest, TurnedFeaturesScoreTurnedPatchesAlike )
{
	std::mt19937 rngL( 21 );
	const Patch pL = randomPatch( rngL, 12, 9 );
	for( const char* howL : { "right", "left", "mirror x", "mirror y" } )
	{
		SCOPED_TRACE( howL );
		for( int32 tL = 0; tL < 20; tL++ )
		{
			vpf_RectFeature fL = randomFeature( rngL, 12, 9, 4, 8, 1.0f );
			// The feature has no reject entries, so the score is the plain sum of activations and
			// a change in any filter's index can show. The average is passed as 0 because the
			// table form below takes no average and must give the same score.
			const float expL = fL.activity( pL.pix.data(), pL.w, 0.0f, 0.02f );
			vpf_RectFeature gL = fL;
			if( std::string( howL ) == "right" ) gL.rotateRight90();
			else if( std::string( howL ) == "left" ) gL.rotateLeft90();
			else if( std::string( howL ) == "mirror x" ) gL.mirrorX();
			else gL.mirrorY();
			const Patch qL = moved( pL, howL );
			ASSERT_EQ( gL.patchWidth(), qL.w );
			ASSERT_FLOAT_EQ( gL.activity( qL.pix.data(), qL.w, 0.0f, 0.02f ), expL );
			// the summed-area form on a table of another stride: the same
			std::vector< uint32 > wideL( size_t( ( qL.w + 6 ) * ( qL.h + 1 ) ) );
			// Each table row is copied into a row five entries longer. The stored offsets assume a
			// line length of patch width + 1, so activity has to adapt them to the stride it is
			// given.
			for( int32 yL = 0; yL <= qL.h; yL++ )
				for( int32 xL = 0; xL <= qL.w; xL++ ) wideL[ size_t( yL * ( qL.w + 6 ) + xL ) ] = qL.table[ size_t( yL * ( qL.w + 1 ) + xL ) ];
			ASSERT_FLOAT_EQ( gL.activity( wideL.data(), qL.w + 6, 0.02f ), expL );
		}
	}
	// four right turns, two mirrors and a turn back restore the offsets
	vpf_RectFeature fL = randomFeature( rngL, 12, 9, 5, 4, 1.0f );
	// Comparing the written text covers all stored arrays and the patch size at once, not just a
	// score that might agree by chance.
	const std::string origL = toText( fL );
	vpf_RectFeature gL = fL;
	for( int32 iL = 0; iL < 4; iL++ ) gL.rotateRight90();
	EXPECT_EQ( toText( gL ), origL );
	gL.mirrorX();
	gL.mirrorX();
	gL.rotateRight90();
	gL.rotateLeft90();
	EXPECT_EQ( toText( gL ), origL );
	gL.mirrorY();
	// Guards the comparisons above: a mirror that did nothing would pass every restore check but
	// fails here.
	EXPECT_NE( toText( gL ), origL );
}

TEST_F( VpfRectTest, ReadingChecksTheArrays )
{
	std::mt19937 rngL( 5 );
	vpf_RectFeature fL = randomFeature( rngL, 8, 8, 3, 4, 1.0f );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< vpf_RectFeature >( toText( fL, tL ), tL ), tL ), toText( fL, tL ) );
	struct Case
	{
		const char* name;
		// Each entry breaks one rule of a valid feature with 3 filters, 4 table entries each and
		// an 8 x 8 patch. The table has 81 entries, so offset 81 is the first one outside. The
		// reject array may be empty or hold one entry per filter, so a single entry is refused.
		std::function< void( vpf_RectFeature& ) > damage;
	} casesL[] = {
		{ "offset outside the table", []( vpf_RectFeature& gA ) { gA.idxArrE[ 3 ] = 81; } },
		{ "negative offset", []( vpf_RectFeature& gA ) { gA.idxArrE[ 0 ] = -1; } },
		{ "one weight short", []( vpf_RectFeature& gA ) { gA.wgtArrE.size( gA.wgtArrE.size() - 1, true ); } },
		{ "table short", []( vpf_RectFeature& gA ) { gA.actArrE.size( gA.actArrE.size() - 1, true ); } },
		{ "reject entries of another count", []( vpf_RectFeature& gA ) { gA.rejArrE.append( 1.0f ); } },
		{ "more rectangles counted", []( vpf_RectFeature& gA ) { gA.cntArrE[ 0 ] = int16( gA.cntArrE[ 0 ] + 1 ); } },
		{ "threshold missing", []( vpf_RectFeature& gA ) { gA.thrArrE.size( 2, true ); } },
	};
	for( const Case& cL : casesL )
	{
		// Damage is done to a copy, so every case starts from the valid feature and fails for its
		// own reason only.
		vpf_RectFeature gL = fL;
		cL.damage( gL );
		EXPECT_NE( errorOf( [ & ] { fromData< vpf_RectFeature >( toText( gL ) ); } ), "" ) << cL.name;
	}
	// version 1.00 has no rates
	std::string textL = toText( fL );
	// The current text is turned into the older form by changing the version and cutting
	// everything from the first rate on. Reading must then leave the rate at 1.
	textL.replace( textL.find( "1.01" ), 4, "1.00" );
	textL.erase( textL.find( "prp trn fpr" ) );
	EXPECT_FLOAT_EQ( fromData< vpf_RectFeature >( textL ).prpTstFprE, 1.0f );
	// The cast selects the assignment from the base class, which checks the actual class at run
	// time.
	EXPECT_NE( errorOf( [ & ] { vpf_RectFeature hL; hL = static_cast< const ebs_Object& >( vpf_RollEstimator() ); } ).find( "ebs_Object& vpf_RectFeature::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_RollEstimator&' into 'vpf_RectFeature&'" ), std::string::npos );
}

TEST_F( VpfRectTest, RollEstimatorPicksTheTurnThatAnswers )
{
	// one feature trained upright: a bright top-left quadrant of an 8 x 8 patch answers 1
	vpf_RectFeature fL;
	fL.patchWidthE = 8;
	fL.patchHeightE = 8;
	fL.tblSizeE = 2;
	fL.cntArrE.append( 1 );
	addRect( fL, 0, 0, 4, 4, 1.0f / 16.0f );
	// The bright quadrant has mean 250, and 250 - 100 clamps to index 1 with activation 1. A dark
	// one gives 20 - 100 = -80, index 0 and activation 0. So just one of the four turns answers.
	fL.thrArrE.append( 100.0f );
	fL.actArrE.append( 0.0f );
	fL.actArrE.append( 1.0f );
	vpf_RollEstimator eL;
	eL.featureArrE.append() = fL;
	const struct Case
	{
		int32 qx, qy;
		float angle;
	} casesL[] = { { 0, 0, 0.0f }, { 1, 0, 90.0f }, { 1, 1, -180.0f }, { 0, 1, -90.0f } };
	for( const Case& cL : casesL )
	{
		Patch pL;
		pL.w = pL.h = 8;
		// qx and qy choose the bright quadrant: 1, 0 is the top right, where a clockwise quarter
		// turn brings the trained top-left quadrant, hence 90 degrees.
		for( int32 yL = 0; yL < 8; yL++ )
			for( int32 xL = 0; xL < 8; xL++ ) pL.pix.push_back( ( xL / 4 == cL.qx && yL / 4 == cL.qy ) ? 250 : 20 );
		pL.build();
		float bestL = 0.0f;
		EXPECT_FLOAT_EQ( eL.estimate( pL.table.data(), 9, 1.0f, 0.0f, 400.0f, &bestL ), cL.angle ) << cL.qx << cL.qy;
		EXPECT_FLOAT_EQ( bestL, 1.0f );
	}

	// three features: the twelve candidate angles, each tried alone around itself
	vpf_RollEstimator threeL;
	// Each feature is tried in four quarter turns, so three features give 12 candidates spaced 30
	// degrees apart.
	for( int32 iL = 0; iL < 3; iL++ ) threeL.featureArrE.append() = fL;
	Patch pL;
	pL.w = pL.h = 8;
	pL.pix.assign( 64, 90 );
	pL.build();
	for( float aL : { 0.0f, 30.0f, 60.0f, 90.0f, 120.0f, 150.0f, -180.0f, -150.0f, -120.0f, -90.0f, -60.0f, -30.0f } )
	{
		// Starting at 5 shows that estimate overwrites the value. The flat patch gives 90 - 100 =
		// -10, index 0 and activation 0 for every candidate, so the range of 1 degree around aL
		// alone decides the angle.
		float bestL = 5.0f;
		EXPECT_FLOAT_EQ( threeL.estimate( pL.table.data(), 9, 1.0f, aL, 1.0f, &bestL ), aL == -180.0f ? -180.0f : aL );
		EXPECT_FLOAT_EQ( bestL, 0.0f ) << aL;
	}
	// +-30 lie exactly half the range away: only 0 is tried; none at all gives 0 and the lowest float
	float bestL = 5.0f;
	EXPECT_FLOAT_EQ( threeL.estimate( pL.table.data(), 9, 1.0f, 0.0f, 60.0f, &bestL ), 0.0f );
	// The nearest candidates, 0 and 30, are 15 degrees away while the range reaches only 0.5 to
	// each side, so nothing is tried.
	EXPECT_FLOAT_EQ( threeL.estimate( pL.table.data(), 9, 1.0f, 15.0f, 1.0f, &bestL ), 0.0f );
	EXPECT_EQ( bestL, -3.4028235e38f );
	EXPECT_FLOAT_EQ( vpf_RollEstimator().estimate( pL.table.data(), 9, 1.0f, 0.0f, 360.0f, &bestL ), 0.0f );
	EXPECT_EQ( bestL, -FLT_MAX );
	EXPECT_EQ( toText( fromData< vpf_RollEstimator >( toText( threeL, esm_IO_BINARY ), esm_IO_BINARY ), esm_IO_BINARY ), toText( threeL, esm_IO_BINARY ) );
}

TEST_F( VpfRectTest, CompactFormAgreesWithTheFloatCascade )
{
	std::mt19937 rngL( 17 );
	int32 windowsL = 0, sameStatusL = 0;
	// A rectangle's weight is at most the scale divided by its area. With 40, small rectangles can
	// exceed 31, the limit above which the compact form rescales its weights; with 8 none does.
	for( float weightScaleL : { 8.0f, 40.0f } )
		for( int32 mL = 0; mL < 6; mL++ )
		{
			vpf_RectFeature fL = randomFeature( rngL, 10, 10, 6, 16, weightScaleL );
			// The six filters form three stages of two, with thresholds -0.8, -1.5 and -2.
			for( float rL : { -1e30f, -0.8f, -1e30f, -1.5f, -1e30f, -2.0f } ) fL.rejArrE.append( rL );
			const vpf_CompactRectFeature cL( fL );
			EXPECT_EQ( cL.patchWidth(), 10 );
			const vpf_CompactRectFeature backL = fromData< vpf_CompactRectFeature >( toText( cL, esm_IO_BINARY ), esm_IO_BINARY );
			for( int32 tL = 0; tL < 200; tL++ )
			{
				const Patch pL = randomPatch( rngL, 10, 10 );
				float avgL, invL;
				vpf_patchStatistics( pL.pix.data(), 10, 10, 10, avgL, invL );
				const float fAL = fL.activity( pL.table.data(), 11, invL );
				// The compact feature read back from binary is scored, not the one just built, so
				// the comparison also covers its storage.
				const float cAL = backL.activity( pL.table.data(), 11, invL );
				windowsL++;
				// rejected in the same stage, or passing with nearly the same score
				if( fAL < 0.0f ? cAL == fAL : ( cAL >= 0.0f && std::fabs( cAL - fAL ) < 0.05f ) ) sameStatusL++;
			}
		}
	// fixed-point weights move a filter's index only where its value lies near a rounding boundary
	EXPECT_GT( sameStatusL, windowsL * 85 / 100 );
}

TEST_F( VpfRectTest, CompactStagesScalesAndTransforms )
{
	// constant filters: the folded running score decides each stage
	const uint32 tableL[ 121 ] = {};
	struct Case
	{
		const char* name;
		std::vector< float > acts, rej;
		// Totals run on across stages. In "third stage fails" they are 3, 3 and -2 against 2, 1
		// and 1, giving -1 / 3. In "exactly 0 passes" every total is 2 and equals its threshold,
		// so each margin is 0 and the score is 0, not a rejection.
		float expected;
	} casesL[] = {
		{ "first stage fails", { 1.0f, 0.5f, 2.0f }, { 2.0f, 1.0f, 1.0f }, -1.0f },
		{ "third stage fails", { 3.0f, 0.0f, -5.0f }, { 2.0f, 1.0f, 1.0f }, -1.0f / 3.0f },
		{ "exactly 0 passes", { 2.0f, 0.0f, 0.0f }, { 2.0f, 2.0f, 2.0f }, 0.0f },
		{ "one stage of all filters", { 1.0f, 2.0f, 3.0f }, { -1e30f, -1e30f, 5.0f }, 1.0f },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		vpf_RectFeature fL = constantFilters( cL.acts, cL.rej );
		const vpf_CompactRectFeature compL( fL );
		EXPECT_NEAR( compL.activity( tableL, 11, 1.0f ), cL.expected, 1e-3f );
		EXPECT_FLOAT_EQ( fL.activity( tableL, 11, 1.0f ), cL.expected );
	}
	// weights up to 31 are stored as 1024 w with the scale word 16384
	vpf_RectFeature fL = constantFilters( { 1.0f }, { 0.0f } );
	fL.wgtArrE[ 0 ] = -31.0f;
	vpf_CompactRectFeature cL( fL );
	EXPECT_EQ( cL.dataE[ 0 ], 16384 );
	// Four words come before the first rectangle, and its x, y, width and height take the next
	// four, so its weight is word 8: 1024 x -31 = -31744.
	EXPECT_EQ( cL.dataE[ 2 + 1 + 1 + 4 ], -31744 );
	// larger weights scale down to 31 and the scale word up
	fL.wgtArrE[ 0 ] = 50.0f;
	cL = static_cast< const ebs_Object& >( fL );
	// 16384 x 50 / 31 = 26425.8, rounded to 26426. The stored weight becomes 1024 x 31 = 31744, so
	// the product of both still stands for 50.
	EXPECT_EQ( cL.dataE[ 0 ], 26426 );
	EXPECT_EQ( cL.dataE[ 2 + 1 + 1 + 4 ], 31744 );
	// a scale word beyond 16 bits is refused
	fL.wgtArrE[ 0 ] = 62.0f;
	EXPECT_NE( errorOf( [ & ] { cL = static_cast< const ebs_Object& >( fL ); } ).find( ":weight (62.000000) out of range" ), std::string::npos );

	// turns and mirrors move the rectangles only; a turn and its inverse restore them
	std::mt19937 rngL( 2 );
	vpf_RectFeature rL = randomFeature( rngL, 10, 7, 4, 4, 1.0f );
	for( float vL : { -1e30f, 1.0f, -1e30f, -2.0f } ) rL.rejArrE.append( vL );
	vpf_CompactRectFeature tL( rL );
	const std::string origL = toText( tL );
	const Patch pL = randomPatch( rngL, 10, 7 );
	float avgL, invL;
	vpf_patchStatistics( pL.pix.data(), 10, 10, 7, avgL, invL );
	const float expL = tL.activity( pL.table.data(), 11, invL );
	tL.rotateRight90();
	EXPECT_EQ( tL.patchWidth(), 7 );
	const Patch qL = moved( pL, "right" );
	// Turning only reorders the pixels, so the inverse deviation of the upright patch still
	// applies. The stride is now 7 + 1 = 8.
	EXPECT_FLOAT_EQ( tL.activity( qL.table.data(), 8, invL ), expL );
	tL.rotateLeft90();
	EXPECT_EQ( toText( tL ), origL );
	tL.mirrorY();
	// The temporary patch lives until the end of the full expression, so its table stays valid
	// during the call.
	EXPECT_FLOAT_EQ( tL.activity( moved( pL, "mirror y" ).table.data(), 11, invL ), expL );
	EXPECT_NE( errorOf( [] { vpf_CompactRectFeature().rotateRight90(); } ).find( "void vpf_CompactRectFeature::rotateRight90():\nFeature is empty" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { tL.activity( pL.pix.data(), 10, avgL, invL ); } ).find( "int32 imageWidthA, float avgA, float invDevA ) const:\nfunction is not available" ), std::string::npos );
	// packed data whose counts do not add up, or a rectangle outside the patch, is refused at reading
	vpf_CompactRectFeature badL = tL;
	// One word is dropped from the end, so the counts inside ask for more data than there is.
	badL.dataE.size( badL.dataE.size() - 1, true );
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_CompactRectFeature >( toText( badL ) ); } ).find( "does not hold a cascade" ), std::string::npos );
	badL = tL;
	badL.dataE[ 4 ] = 9; // x of the first rectangle
	// The patch is 10 wide again after the turn back and the mirror, and 9 + 5 = 14 reaches past
	// its right edge.
	badL.dataE[ 6 ] = 5; // its width
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_CompactRectFeature >( toText( badL ) ); } ).find( "does not hold a cascade" ), std::string::npos );
	EXPECT_EQ( toText( fromData< vpf_CompactRectFeature >( toText( tL ) ) ), toText( tL ) );
}
