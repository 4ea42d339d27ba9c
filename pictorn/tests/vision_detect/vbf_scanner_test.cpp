// The bit-image scanner: box-contrast bits against OpenCV's box filter, the scale series and
// its octaves, the moving window, overlap thinning and the refusals.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vbf_Init.h"
#include "vbf_Scanner.h"
#include "vbf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VbfScannerTest : public testing::Test
	{
	protected:
		void SetUp() override { vbf_init(); }
	};

	vbf_Scanner scannerOf( int32 pwA, int32 phA, int32 bwA, int32 bhA )
	{
		vbf_Scanner sL;
		sL.patchWidthE = pwA;
		sL.patchHeightE = phA;
		sL.borderWidthE = bwA;
		sL.borderHeightE = bhA;
		sL.maxScaleE = -1.0f;
		return sL;
	}

	/** every bit of the scanner's bit image against the oracle bits of the scaled image */
	void expectBits( const vbf_Scanner& sA, const vbf_fixtures::Bits& oA, int32 bwA, int32 bhA )
	{
		ASSERT_EQ( sA.bitWidth(), oA.w + 2 * bwA );
		ASSERT_EQ( sA.bitHeight(), oA.h + 2 * bhA );
		int32 wrongL = 0, setL = 0;
		for( int32 yL = 0; yL < sA.bitHeight(); yL++ )
			for( int32 xL = 0; xL < sA.bitWidth(); xL++ )
			{
				const bool bL = sA.bit( xL, yL );
				setL += bL ? 1 : 0;
				if( bL != oA.at( xL - bwA, yL - bhA ) ) wrongL++;
			}
		EXPECT_EQ( wrongL, 0 );
		EXPECT_GT( setL, 0 );
	}
}

TEST_F( VbfScannerTest, BitImagesAreBoxContrastsOfTheScaledImage )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 45, 37, 8, 6 );
	const struct Radii
	{
		int32 outer, inner;
	} radiiL[] = { { 1, 0 }, { 2, 1 }, { 3, 0 }, { 4, 2 } };
	for( const Radii& rL : radiiL )
	{
		SCOPED_TRACE( std::to_string( rL.outer ) + "/" + std::to_string( rL.inner ) );
		vbf_Scanner sL = scannerOf( 24, 24, 3, 5 );
		sL.assignImage( imgL, vbf_BitParam( rL.outer, rL.inner ) );
		// at scale 1 the last column and row only serve the interpolation
		expectBits( sL, vbf_fixtures::oracleBits( vbf_fixtures::sampled( imgL, 44, 36, 1 ), 44, 36, rL.outer, rL.inner ), 3, 5 );
		EXPECT_EQ( sL.octaves(), 0 );
	}
	// scale 2 samples every second pixel and still needs no reduction
	vbf_Scanner s2L = scannerOf( 8, 8, 2, 1 );
	s2L.minScaleE = 2.0f;
	s2L.assignImage( imgL, vbf_BitParam( 1, 0 ) );
	EXPECT_EQ( s2L.octaves(), 0 );
	expectBits( s2L, vbf_fixtures::oracleBits( vbf_fixtures::sampled( imgL, 22, 18, 2 ), 22, 18, 1, 0 ), 2, 1 );
	// above 2 the image is halved once and resampled at 1.25
	ASSERT_TRUE( s2L.goToScale( 2.5f ) );
	EXPECT_EQ( s2L.octaves(), 1 );
	EXPECT_EQ( s2L.workImage().width(), 22 );
	EXPECT_EQ( s2L.bitWidth(), int32( 22 * 65536u / uint32( 1.25f * 65536.0f ) ) + 4 );
}

TEST_F( VbfScannerTest, UniformAreasGiveZeroBitsAwayFromTheEdge )
{
	eim_ByteImage imgL( 30, 20, true );
	for( int32 iL = 0; iL < 600; iL++ ) imgL.data()[ iL ] = 100;
	vbf_Scanner sL = scannerOf( 8, 8, 0, 0 );
	sL.assignImage( imgL, vbf_BitParam( 2, 0 ) );
	for( int32 yL = 0; yL < sL.bitHeight(); yL++ )
		for( int32 xL = 0; xL < sL.bitWidth(); xL++ )
		{
			const bool nearEdgeL = xL < 2 || yL < 2 || xL >= sL.bitWidth() - 2 || yL >= sL.bitHeight() - 2;
			EXPECT_EQ( sL.bit( xL, yL ), nearEdgeL ) << xL << ", " << yL;
		}
}

TEST_F( VbfScannerTest, ScalesGrowByTheStepStrictlyBelowTheLargest )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 120, 90, -1, 0 );
	vbf_Scanner sL = scannerOf( 24, 24, 6, 8 );
	sL.scaleStepE = 1.07177f;
	sL.assignImage( imgL, vbf_BitParam() );
	// 90 / 25 limits the scale
	EXPECT_FLOAT_EQ( sL.maxScale(), 3.6f );
	std::vector< float > scalesL{ sL.scale() };
	std::vector< int32 > octavesL{ sL.octaves() };
	while( sL.nextScale() )
	{
		scalesL.push_back( sL.scale() );
		octavesL.push_back( sL.octaves() );
	}
	ASSERT_EQ( scalesL.size(), size_t( std::floor( std::log( 3.6 ) / std::log( 1.07177 ) ) ) + 1 );
	for( size_t iL = 1; iL < scalesL.size(); iL++ )
	{
		EXPECT_FLOAT_EQ( scalesL[ iL ], scalesL[ iL - 1 ] * 1.07177f );
		EXPECT_EQ( octavesL[ iL ], scalesL[ iL ] > 2.0f ? 1 : 0 );
	}
	EXPECT_LT( scalesL.back(), 3.6f );
	EXPECT_GE( scalesL.back() * 1.07177f, 3.6f );

	// going to the current scale does nothing; back is refused; beyond the largest fails
	EXPECT_TRUE( sL.goToScale( sL.scale() ) );
	EXPECT_NE( errorOf( [ & ] { sL.goToScale( 1.5f ); } ).find(  "void goToScale( float scaleA ) const:\nscaleA < scaleE: This function can only handle increasing scales" ), std::string::npos );
	vbf_Scanner tL = scannerOf( 24, 24, 6, 8 );
	tL.assignImage( imgL, vbf_BitParam() );
	EXPECT_FALSE( tL.goToScale( 4.5f ) );
	EXPECT_FLOAT_EQ( tL.scale(), 1.0f );
}

TEST_F( VbfScannerTest, RefusedParameters )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 40, 40, -1, 0 );
	vbf_Scanner sL = scannerOf( 8, 8, 0, 32 );
	EXPECT_NE( errorOf( [ & ] { sL.assignImage( imgL, vbf_BitParam() ); } ).find(  "void vbf_Scanner::createBitImage() const:\n borderHeightE >= 32" ), std::string::npos );
	sL.borderHeightE = 31;
	EXPECT_EQ( errorOf( [ & ] { sL.assignImage( imgL, vbf_BitParam() ); } ), "" );
	EXPECT_NE( errorOf( [ & ] { sL.assignImage( imgL, vbf_BitParam( 2, 2 ) ); } ).find(  "void vbf_Scanner::createBitImage() const:\n outer radius <= inner radius" ), std::string::npos );
	// a step of 1 would never end the scale loop
	sL.scaleStepE = 1.0f;
	EXPECT_NE( errorOf( [ & ] { sL.assignImage( imgL, vbf_BitParam() ); } ).find( "scale step" ), std::string::npos );
	vbf_Scanner smallL = scannerOf( 8, 8, 0, 0 );
	eim_ByteImage tinyL( 4, 4, true );
	EXPECT_NE( errorOf( [ & ] { smallL.assignImage( tinyL, vbf_BitParam( 2, 0 ) ); } ).find( "scaled image is too small" ), std::string::npos );
}

TEST_F( VbfScannerTest, TheWindowHoldsThirtyTwoRowsUnderEveryPosition )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 60, 70, 3, 30 );
	vbf_Scanner sL = scannerOf( 10, 12, 4, 9 );
	sL.assignImage( imgL, vbf_BitParam( 2, 0 ) );
	auto check = [ & ]( const char* whatA )
	{
		for( int32 cL = 0; cL < sL.patchWidthE; cL++ )
		{
			uint32 expL = 0;
			for( int32 bL = 0; bL < 32; bL++ )
				if( sL.y() + bL < sL.bitHeight() && sL.bit( sL.x() + cL, sL.y() + bL ) ) expL |= 1u << bL;
			ASSERT_EQ( sL.window()[ cL ], expL ) << whatA << " at " << sL.x() << ", " << sL.y() << " column " << cL;
		}
	};
	// a sub-region walked with stride 3: every position keeps patch width + 1 columns and patch height + 1 rows
	sL.setRegion( ets_IntRect( 5, 20, 40, 75 ) );
	int32 countL = 0;
	do
	{
		check( "region" );
		EXPECT_LT( sL.x(), 40 - 10 );
		EXPECT_LT( sL.y(), 75 - 12 );
		countL++;
	} while( sL.next( 3 ) );
	EXPECT_EQ( countL, 9 * 15 );
	EXPECT_NE( errorOf( [ & ] { sL.goTo( 0, 0 ); } ).find( "This function may not be used when a (sub-) scan region was specified" ), std::string::npos );
	sL.setRegion( ets_IntRect( -5, -5, 1000, 1000 ) );
	EXPECT_EQ( sL.region().width(), sL.bitWidth() );
	const int32 wbL = sL.bitWidth(), hbL = sL.bitHeight();
	ASSERT_TRUE( sL.goTo( wbL - 10, 33 ) );
	check( "goTo" );
	ASSERT_TRUE( sL.goTo( 2, 34 ) );
	check( "next row" );
	EXPECT_FALSE( sL.goTo( wbL - 9, 34 ) );
	EXPECT_FALSE( sL.goTo( 0, hbL - 12 ) );
	ASSERT_TRUE( sL.goToIndex( 40 * wbL + 7 ) );
	EXPECT_EQ( sL.x(), 7 );
	EXPECT_EQ( sL.y(), 40 );
	EXPECT_EQ( sL.positionIndex(), 40 * wbL + 7 );
	check( "index" );
	// positions and windows in image coordinates at the current scale
	const ets_Float3DVec ulsL = sL.ulsOfIndex( sL.positionIndex() );
	EXPECT_FLOAT_EQ( ulsL.x, 3.0f );
	EXPECT_FLOAT_EQ( ulsL.y, 31.0f );
	EXPECT_EQ( sL.indexOfPosition( ets_Float2DVec( ulsL.x, ulsL.y ) ), sL.positionIndex() );
	// a local region around an index: the positions within half the size before it
	sL.setLocalRegion( 40 * wbL + 7, 3, 3 );
	EXPECT_EQ( sL.region().vecMin.x, 6 );
	EXPECT_EQ( sL.region().vecMin.y, 39 );
	EXPECT_EQ( sL.region().vecMax.x, 7 + 3 + 10 - 1 );
	countL = 0;
	do countL++;
	while( sL.next( 1 ) );
	EXPECT_EQ( countL, 9 );
}

TEST_F( VbfScannerTest, OverlapThinningKeepsTheStrongerOfTwoWindows )
{
	vbf_Scanner sL = scannerOf( 10, 10, 0, 0 );
	sL.assignImage( vbf_fixtures::planted( 80, 60, -1, 0 ), vbf_BitParam() );
	const int32 wbL = sL.bitWidth();
	struct Case
	{
		float thr;
		int32 dx, dy;
		bool bothKept;
	} casesL[] = {
		{ 0.25f, 5, 5, true },        // overlap 25 = (int)(0.25 * 100)
		{ 0.24609375f, 5, 5, false }, // one pixel above 24
		{ 0.24609375f, 6, 4, true },  // overlap 24
		{ 0.25f, 0, 7, false }, // (10 - 7) * 10 = 30
		{ 0.5f, 12, 0, true },
		{ 1.0f, 0, 0, true },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::to_string( cL.thr ) + " " + std::to_string( cL.dx ) + "," + std::to_string( cL.dy ) );
		ebs_IntArr idxL;
		ebs_FloatArr actL;
		idxL.append( 20 * wbL + 20 );
		actL.append( 0.5f );
		idxL.append( ( 20 + cL.dy ) * wbL + 20 + cL.dx );
		actL.append( 0.9f );
		const int32 nL = sL.removeOverlaps( cL.thr, idxL, actL );
		ASSERT_EQ( nL, cL.bothKept ? 2 : 1 );
		ASSERT_EQ( idxL.size(), nL );
		if( cL.thr < 1.0f )
		{
			// the stronger one comes first
			EXPECT_FLOAT_EQ( actL[ 0 ], 0.9f );
			EXPECT_EQ( idxL[ 0 ], ( 20 + cL.dy ) * wbL + 20 + cL.dx );
		}
	}
}

TEST_F( VbfScannerTest, OverlapThinningHoldsThresholdsAndPatchesOfAnySize )
{
	// without an image every index is a row of its own: two windows dy rows apart
	struct Case
	{
		float thr;
		int32 patch, dy;
		bool bothKept;
	} casesL[] = {
		{ -4.39805e12f, 24, 100, false },  // a negative limit below any int: every overlap, even none, is above it
		{ -0.5f, 24, 100, false },         // -288: the same
		{ -0.001f, 24, 100, true },        // -0.576 counts as 0: no overlap is above it
		{ 0.5f, 100000, 60000, true },     // overlap 40000 * 100000 below the limit of 5e9
		{ 0.5f, 100000, 40000, false },    // overlap 6e9 above it
		{ 0.999f, 2147483647, 0, false },  // a limit near 2^62, the full patch above it
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::to_string( cL.thr ) + " " + std::to_string( cL.patch ) + " " + std::to_string( cL.dy ) );
		const vbf_Scanner sL = scannerOf( cL.patch, cL.patch, 0, 0 );
		ebs_IntArr idxL;
		ebs_FloatArr actL;
		idxL.append( 0 );
		actL.append( 0.5f );
		idxL.append( cL.dy );
		actL.append( 0.9f );
		const int32 nL = sL.removeOverlaps( cL.thr, idxL, actL );
		ASSERT_EQ( nL, cL.bothKept ? 2 : 1 );
		EXPECT_EQ( idxL[ 0 ], cL.dy );
		EXPECT_FLOAT_EQ( actL[ 0 ], 0.9f );
	}
}

namespace
{
	/** the thinning as a plain greedy walk: each pass scans for the first strongest window (a NaN in front stays),
	 *  swaps it to the front and walks the rest from the back, replacing each window that overlaps it too much by
	 *  the current last one */
	int32 thinnedByWalk( const vbf_Scanner& sA, float thrA, std::vector< int32 >& idxA, std::vector< float >& actA )
	{
		int32 nL = int32( idxA.size() );
		if( !( thrA < 1.0f ) ) return nL;
		const float productL = thrA * float( sA.patchWidthE ) * float( sA.patchHeightE );
		const int64 limitL = !( productL > -1.0f ) ? -1 : ( productL >= 0x1p62f ? int64( 1 ) << 62 : int64( productL ) );
		const int32 wL = std::max( sA.region().width(), 1 );
		auto posL = [ & ]( int32 iA, int32& xA, int32& yA )
		{
			xA = sA.region().vecMin.x + iA % wL;
			yA = sA.region().vecMin.y + iA / wL;
		};
		for( int32 iL = 0; nL - iL >= 2; iL++ )
		{
			int32 bestL = iL;
			for( int32 jL = iL + 1; jL < nL; jL++ )
				if( actA[ jL ] > actA[ bestL ] ) bestL = jL;
			std::swap( idxA[ iL ], idxA[ bestL ] );
			std::swap( actA[ iL ], actA[ bestL ] );
			int32 xiL, yiL;
			posL( idxA[ iL ], xiL, yiL );
			for( int32 jL = nL - 1; jL > iL; jL-- )
			{
				int32 xjL, yjL;
				posL( idxA[ jL ], xjL, yjL );
				const int64 overlapL = std::max( sA.patchHeightE - std::abs( int64( yjL ) - yiL ), int64( 0 ) ) *
				                       std::max( sA.patchWidthE - std::abs( int64( xjL ) - xiL ), int64( 0 ) );
				if( overlapL > limitL )
				{
					idxA[ jL ] = idxA[ nL - 1 ];
					actA[ jL ] = actA[ nL - 1 ];
					nL--;
				}
			}
		}
		idxA.resize( size_t( nL ) );
		actA.resize( size_t( nL ) );
		return nL;
	}

	bool sameBits( float aA, float bA ) { return std::memcmp( &aA, &bA, sizeof( float ) ) == 0; }
}

TEST_F( VbfScannerTest, OverlapThinningMatchesTheGreedyWalkWindowForWindow )
{
	// windows on a small grid, many of them on the same place and of the same strength, strengths that are NaN,
	// infinite, -0 and +0, thresholds from negative and NaN to just below 1, patches from 1 to far beyond the image
	const float nanL = std::numeric_limits< float >::quiet_NaN(), infL = std::numeric_limits< float >::infinity();
	const float actsL[] = { 0.5f, 0.5f, 0.25f, 0.75f, 0.0f, -0.0f, 1.0f, -1.0f, nanL, infL, -infL, FLT_MAX, -FLT_MAX };
	const float thrsL[] = { 0.25f, 0.0f, -0.0f, 0.5f, 0.9f, 0.99f, 0.999999f, 1e-7f, -0.001f, -0.3f, nanL, 0.24609375f };
	const int32 sizesL[] = { 0, 1, 2, 3, 7, 40, 150, 600, 2000 };
	const eim_ByteImage imageL = vbf_fixtures::planted( 80, 60, -1, 0 );
	int32 removedL = 0, keptL = 0;
	for( uint32 seedL = 0; seedL < 240; seedL++ )
	{
		std::mt19937 rngL( seedL );
		auto pickL = [ & ]( int32 nA ) { return int32( rngL() % uint32( nA ) ); };
		const bool flatL = seedL % 5 == 4; // no image: every index is a row of its own
		vbf_Scanner sL = scannerOf( 6, 6, 0, 0 );
		if( !flatL ) sL.assignImage( imageL, vbf_BitParam() );
		const int32 patchesL[] = { 1, 2, 3, 5, 8, 11, 24, 100, 100000, 2147483647 };
		sL.patchWidthE = patchesL[ pickL( flatL ? 10 : 7 ) ];
		sL.patchHeightE = patchesL[ pickL( flatL ? 10 : 7 ) ];
		if( !flatL && seedL % 3 == 1 ) sL.setRegion( ets_IntRect( 3 + pickL( 10 ), 2 + pickL( 10 ), 30 + pickL( 50 ), 20 + pickL( 40 ) ) );
		const int32 nL = seedL < 9 ? sizesL[ seedL ] : sizesL[ pickL( 9 ) ];
		const float thrL = thrsL[ pickL( 12 ) ];
		// a few places or many: positions repeat, indexes sometimes fall outside the region
		const int32 spanL = flatL ? 1 + pickL( 3000 ) : std::max( sL.region().width(), 1 ) * std::max( sL.region().height(), 1 );
		const int32 placesL = 1 + pickL( std::max( spanL, 1 ) );
		std::vector< int32 > idxL;
		std::vector< float > actL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			idxL.push_back( seedL % 7 == 3 && pickL( 20 ) == 0 ? pickL( 4 * spanL + 1 ) - 2 * spanL : pickL( placesL ) );
			actL.push_back( seedL % 4 == 0 ? float( pickL( 4 ) ) * 0.25f : actsL[ pickL( 13 ) ] );
		}
		SCOPED_TRACE( "seed " + std::to_string( seedL ) + ", " + std::to_string( nL ) + " windows, threshold " + std::to_string( thrL ) + ", patch " +
		              std::to_string( sL.patchWidthE ) + " x " + std::to_string( sL.patchHeightE ) );
		ebs_IntArr idxArrL;
		ebs_FloatArr actArrL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			idxArrL.append( idxL[ size_t( iL ) ] );
			actArrL.append( actL[ size_t( iL ) ] );
		}
		const int32 expectedL = thinnedByWalk( sL, thrL, idxL, actL );
		ASSERT_EQ( sL.removeOverlaps( thrL, idxArrL, actArrL ), expectedL );
		ASSERT_EQ( idxArrL.size(), expectedL );
		ASSERT_EQ( actArrL.size(), expectedL );
		for( int32 iL = 0; iL < expectedL; iL++ )
		{
			ASSERT_EQ( idxArrL[ iL ], idxL[ size_t( iL ) ] ) << "at " << iL;
			ASSERT_TRUE( sameBits( actArrL[ iL ], actL[ size_t( iL ) ] ) ) << "at " << iL << ": " << actArrL[ iL ] << " against " << actL[ size_t( iL ) ];
		}
		removedL += nL - expectedL;
		keptL += expectedL;
	}
	// the cases thin out some windows and keep others
	EXPECT_GT( removedL, 10000 );
	EXPECT_GT( keptL, 5000 );
}

TEST_F( VbfScannerTest, StreamFormsAndOlderVersions )
{
	vbf_Scanner sL = scannerOf( 20, 22, 3, 4 );
	sL.minScaleE = 1.5f;
	sL.preFilterE = true;
	sL.minWidthE = 30;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vbf_Scanner backL = fromData< vbf_Scanner >( toText( sL, tL ), tL );
		EXPECT_EQ( toText( backL, tL ), toText( sL, tL ) );
	}
	// version 1.00 ends after the scale step: the rest keep their defaults
	std::string textL = toText( sL );
	textL.replace( textL.find( "1.03" ), 4, "1.00" );
	textL.erase( textL.find( "border width" ) );
	const vbf_Scanner oldL = fromData< vbf_Scanner >( textL );
	EXPECT_EQ( oldL.patchHeightE, 22 );
	EXPECT_FLOAT_EQ( oldL.minScaleE, 1.5f );
	EXPECT_EQ( oldL.borderWidthE, 0 );
	EXPECT_FALSE( oldL.preFilterE );
	EXPECT_EQ( oldL.minWidthE, -1 );
	EXPECT_NE( errorOf( [ & ] { vbf_Scanner qL; qL = static_cast< const ebs_Object& >( vbf_BitParam() ); } ).find( "ebs_Object& vbf_Scanner::operator=( const ebs_Object& objectA ) : cannot convert class 'vbf_BitParam&' into 'vbf_Scanner&'" ), std::string::npos );
}
