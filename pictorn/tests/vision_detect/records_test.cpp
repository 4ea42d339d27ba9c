// Detection records: overlap rule, ordering, grouping, suppression, boxes of graphs,
// stream forms and the library factory.

#include <cfloat>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "esm_MemStream.h"
#include "vde_DetInfo.h"
#include "vde_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class RecordsTest : public testing::Test
	{
	protected:
		// Googletest runs this before each test of the fixture, so vde_init has to accept being
		// called again within one process.
		void SetUp() override { vde_init(); }
	};

	// The third component of the position is the window scale: det( 0, 0, 0.5f, 0 ) with a 24 x 24
	// patch covers 12 x 12. The two angles before the roll are passed as 0; tests that need them
	// set the members afterwards.
	vde_DetInfo det( float xA, float yA, float sA, float actA, int32 gdxA = 0, float rollA = 0.0f, int32 hitA = 1 )
	{
		return vde_DetInfo( ets_Float3DVec( xA, yA, sA ), actA, 0.0f, 0.0f, rollA, gdxA, hitA );
	}

	// Elements keep the order of the braces, so the indices the tests expect can be read off the
	// call.
	vde_DetInfoArr list( std::initializer_list< vde_DetInfo > infosA )
	{
		vde_DetInfoArr arrL;
		for( const vde_DetInfo& dL : infosA ) arrL.append( dL );
		return arrL;
	}

	// A std::vector can be compared in one EXPECT_EQ, which checks length and content together.
	std::vector< int32 > values( const ebs_IntArr& arrA ) { return std::vector< int32 >( arrA.data(), arrA.data() + arrA.size() ); }
}

TEST_F( RecordsTest, WindowsOverlapWhenTheIntersectionExceedsTheThresholdOfTheSmallerWindow )
{
	// The second case pins the strict comparison: the intersection is 12 * 24 = 288 and the limit
	// 0.5 * 576 = 288, so there is no overlap. At 0.4 the limit is 230.4 and the same pair
	// overlaps.
	struct Case
	{
		vde_DetInfo b;
		float thr;
		bool overlap;
	} casesL[] = {
		{ det( 12, 0, 1, 0 ), 0.4f, true },   // half of a 24 x 24 window
		{ det( 12, 0, 1, 0 ), 0.5f, false },  // exactly half is not more than half
		{ det( 0, 0, 0.5f, 0 ), 0.99f, true }, // a window inside a larger one overlaps fully
		{ det( 24, 0, 1, 0 ), 0.0f, false },  // touching edges share no area
	};
	ets_FloatRect aL = det( 0, 0, 1, 0 ).window( 24, 24 );
	for( const Case& cL : casesL )
		EXPECT_EQ( vde_overlap( aL, cL.b.window( 24, 24 ), cL.thr ), cL.overlap ) << cL.b.uls.x << " " << cL.b.uls.z << " thr " << cL.thr;
}

TEST_F( RecordsTest, ConfidenceOrderFollowsTheHeapSortIncludingTies )
{
	vde_DetInfoArr arrL = list( { det( 0, 0, 1, 0.2f ), det( 0, 0, 1, 0.9f ), det( 0, 0, 1, -0.5f ) } );
	// Argument 1 sorts descending and 0 ascending. Another value such as 7 leaves the indices in
	// element order.
	EXPECT_EQ( values( arrL.sortedIndexArr( 1 ) ), ( std::vector< int32 >{ 1, 0, 2 } ) );
	EXPECT_EQ( values( arrL.sortedIndexArr( 0 ) ), ( std::vector< int32 >{ 2, 0, 1 } ) );
	EXPECT_EQ( values( arrL.sortedIndexArr( 7 ) ), ( std::vector< int32 >{ 0, 1, 2 } ) );
	// equal maxima come out in the order the heap leaves them, not in element order
	vde_DetInfoArr tiesL = list( { det( 0, 0, 1, 5 ), det( 0, 0, 1, 5 ), det( 0, 0, 1, 3 ) } );
	// Pinning the tie order matters because code that takes the first index as the best detection
	// picks element 1 here, not element 0.
	EXPECT_EQ( values( tiesL.sortedIndexArr( 1 ) ), ( std::vector< int32 >{ 1, 0, 2 } ) );
	EXPECT_EQ( vde_DetInfoArr().sortedIndexArr( 1 ).size(), 0 );
	EXPECT_EQ( values( list( { det( 0, 0, 1, 1 ) } ).sortedIndexArr( 1 ) ), ( std::vector< int32 >{ 0 } ) );
}

TEST_F( RecordsTest, OverlapGroupsListEachTopDetectionWithItsMembers )
{
	// Element 2 is the strongest and collects elements 0 and 3: they share 22 * 24 = 528 and 20 *
	// 22 = 440 with it, both above 0.5 * 576 = 288. Element 1 lies apart and forms its own group.
	vde_DetInfoArr arrL = list( { det( 2, 0, 1, 0.3f ), det( 100, 100, 1, 0.5f ), det( 0, 0, 1, 0.8f ), det( 4, 2, 1, 0.1f ) } );
	ebs_IntArr indexL, countL;
	EXPECT_EQ( arrL.overlapGroups( 0.5f, 24, 24, indexL, countL ), 2 );
	EXPECT_EQ( values( countL ), ( std::vector< int32 >{ 3, 1 } ) );
	// The groups lie one after another in indexL, each headed by its top detection, so the second
	// starts at the first count, 3. The order of the two weaker members at 1 and 2 is left open.
	ASSERT_EQ( indexL.size(), 4 );
	EXPECT_EQ( indexL[ 0 ], 2 );
	EXPECT_EQ( indexL[ 3 ], 1 );
	// The output arrays are passed in still filled. Earlier content must not add to the result,
	// which the exact comparisons for the one-element list below confirm.
	EXPECT_EQ( arrL.overlapGroups( 0.5f, 24, 24, indexL, countL ), 2 );

	vde_DetInfoArr oneL = list( { det( 0, 0, 1, 1 ) } );
	EXPECT_EQ( oneL.overlapGroups( 0.5f, 24, 24, indexL, countL ), 1 );
	EXPECT_EQ( values( indexL ), ( std::vector< int32 >{ 0 } ) );
	EXPECT_EQ( values( countL ), ( std::vector< int32 >{ 1 } ) );
	EXPECT_EQ( vde_DetInfoArr().overlapGroups( 0.5f, 24, 24, indexL, countL ), 0 );
}

TEST_F( RecordsTest, SuppressionKeepsTheStrongestAndMergesHitsOfTheSamePoseClass )
{
	// same window, same graph and roll: hits add up
	vde_DetInfoArr sameL = list( { det( 0, 0, 1, 0.4f, 0, 0, 2 ), det( 0, 0, 1, 0.7f, 0, 0, 3 ), det( 200, 0, 1, 0.1f ) } );
	// The 0.7 detection absorbs the 0.4 one, giving 3 + 2 = 5 hits. The one at x = 200 overlaps
	// neither and stays, although it is the weakest.
	EXPECT_EQ( sameL.suppressOverlaps( 0.3f, 24, 24 ), 2 );
	EXPECT_FLOAT_EQ( sameL[ 0 ].act, 0.7f );
	EXPECT_EQ( sameL[ 0 ].hit, 5 );
	EXPECT_FLOAT_EQ( sameL[ 1 ].uls.x, 200.0f );

	// another graph index or roll: removed, but its hits are not merged
	for( vde_DetInfo otherL : { det( 0, 0, 1, 0.4f, 1, 0, 2 ), det( 0, 0, 1, 0.4f, 0, 20, 2 ) } )
	{
		vde_DetInfoArr arrL = list( { otherL, det( 0, 0, 1, 0.7f, 0, 0, 3 ) } );
		EXPECT_EQ( arrL.suppressOverlaps( 0.3f, 24, 24 ), 1 );
		EXPECT_EQ( arrL[ 0 ].hit, 3 );
	}

	// a threshold of 1 or more leaves the list as it is
	vde_DetInfoArr keepL = list( { det( 0, 0, 1, 0.4f ), det( 0, 0, 1, 0.7f ) } );
	EXPECT_EQ( keepL.suppressOverlaps( 1.0f, 24, 24 ), 2 );
	// The weaker detection is still in front, so the list is not even sorted in this case.
	EXPECT_FLOAT_EQ( keepL[ 0 ].act, 0.4f );
}

TEST_F( RecordsTest, PoseSuppressionRemovesOnlyDetectionsOfTheSamePanAndTilt )
{
	vde_DetInfoArr arrL = list( { det( 0, 0, 1, 0.4f ), det( 0, 0, 1, 0.7f ), det( 0, 0, 1, 0.5f ) } );
	// All three windows coincide, so pan alone decides. The 0.7 detection removes the 0.5 one and
	// takes over its hit (1 + 1 = 2), while the 0.4 one at pan 30 survives behind it.
	arrL[ 0 ].pan = 30.0f;
	EXPECT_EQ( arrL.suppressPoseOverlaps( 0.3f, 24, 24 ), 2 );
	EXPECT_FLOAT_EQ( arrL[ 0 ].act, 0.7f );
	EXPECT_EQ( arrL[ 0 ].hit, 2 );
	EXPECT_FLOAT_EQ( arrL[ 1 ].pan, 30.0f );
}

TEST_F( RecordsTest, RemoveLowHitsKeepsTheOrderOfTheRest )
{
	vde_DetInfoArr arrL = list( { det( 1, 0, 1, 0, 0, 0, 3 ), det( 2, 0, 1, 0, 0, 0, 1 ), det( 3, 0, 1, 0, 0, 0, 2 ) } );
	// The limit is inclusive: hits of 3 and 2 stay, 1 goes.
	EXPECT_EQ( arrL.removeLowHits( 2 ), 2 );
	EXPECT_FLOAT_EQ( arrL[ 0 ].uls.x, 1.0f );
	EXPECT_FLOAT_EQ( arrL[ 1 ].uls.x, 3.0f );
}

TEST_F( RecordsTest, ParallelArraySuppressionMovesEveryArrayAlong )
{
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL, angleL;
	// Entries 0 and 2 form one overlapping pair, 1 and 3 the other. The stronger of each pair is 3
	// (0.9) and 2 (0.6), so these two must remain, in that order.
	const float dataL[][ 3 ] = { { 0, 0, 1 }, { 300, 0, 1 }, { 2, 2, 1 }, { 301, 1, 1 } };
	const float actsL[] = { 0.2f, 0.1f, 0.6f, 0.9f };
	ulsL.size( 4 );
	actL.size( 4 );
	angleL.size( 4 );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		ulsL[ iL ] = ets_Float3DVec( dataL[ iL ][ 0 ], dataL[ iL ][ 1 ], dataL[ iL ][ 2 ] );
		actL[ iL ] = actsL[ iL ];
		// The angle is ten times the original index, so it shows which entry a surviving slot came
		// from: 30 means entry 3.
		angleL[ iL ] = float( 10 * iL );
	}
	EXPECT_EQ( vde_suppressOverlaps( 0.3f, 24, 24, ulsL, actL, angleL ), 2 );
	ASSERT_EQ( ulsL.size(), 2 );
	ASSERT_EQ( angleL.size(), 2 );
	EXPECT_FLOAT_EQ( actL[ 0 ], 0.9f );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].x, 301.0f );
	EXPECT_FLOAT_EQ( angleL[ 0 ], 30.0f );
	EXPECT_FLOAT_EQ( actL[ 1 ], 0.6f );
	EXPECT_FLOAT_EQ( angleL[ 1 ], 20.0f );
}

namespace
{
	struct Entry
	{
		ets_Float3DVec uls;
		float act, extra;
	};

	/** the suppression as a plain greedy walk: each pass scans for the first activity above the best so far
	 *  (from -FLT_MAX; none: the front one), swaps it to the front and walks the rest from the back, replacing
	 *  each entry whose window overlaps its window too much by the current last one */
	void suppressedByWalk( float thrA, int32 wA, int32 hA, std::vector< Entry >& entriesA )
	{
		// A NaN threshold fails this comparison and goes on into the walk.
		if( thrA >= 1.0f ) return;
		auto winL = [ & ]( const Entry& eA )
		{ return ets_FloatRect( eA.uls.x, eA.uls.y, eA.uls.x + float( wA ) * eA.uls.z, eA.uls.y + float( hA ) * eA.uls.z ); };
		int32 countL = int32( entriesA.size() );
		for( int32 kL = 0; countL - kL > 1; kL++ )
		{
			float bestActL = -FLT_MAX;
			int32 bestL = kL;
			// The strict comparison makes the earliest of equal activities win. NaN, -infinity and
			// -FLT_MAX are never greater than the start value, so if nothing else is left, bestL
			// stays at kL and the swap changes nothing.
			for( int32 iL = kL; iL < countL; iL++ )
				if( entriesA[ size_t( iL ) ].act > bestActL )
				{
					bestActL = entriesA[ size_t( iL ) ].act;
					bestL = iL;
				}
			std::swap( entriesA[ size_t( kL ) ], entriesA[ size_t( bestL ) ] );
			const ets_FloatRect topL = winL( entriesA[ size_t( kL ) ] );
			// Going backwards makes the replacement below sound: the last entry lies behind jL and
			// was already tested in this pass, or is the removed entry itself. Walking forwards
			// would move untested entries into slots already passed.
			for( int32 jL = countL - 1; jL > kL; jL-- )
			{
				if( !vde_overlap( winL( entriesA[ size_t( jL ) ] ), topL, thrA ) ) continue;
				countL--;
				entriesA[ size_t( jL ) ] = entriesA[ size_t( countL ) ];
			}
		}
		// Slots from countL on hold stale copies left by the replacements and are cut off here.
		entriesA.resize( size_t( countL ) );
	}

	// Comparing with == would reject a NaN that was moved correctly and accept +0 in place of -0.
	// Comparing the bytes gets both right.
	bool sameBits( float aA, float bA ) { return std::memcmp( &aA, &bA, sizeof( float ) ) == 0; }
}

TEST_F( RecordsTest, ParallelArraySuppressionMatchesTheGreedyWalkEntryForEntry )
{
	// windows of mixed scales on a small grid, many on the same place and of the same strength; activities that are
	// NaN, infinite, -FLT_MAX, -0 and +0; corners that are NaN, infinite or huge; negative and zero scales and patches;
	// thresholds from negative and NaN to just below 1
	const float nanL = std::numeric_limits< float >::quiet_NaN(), infL = std::numeric_limits< float >::infinity();
	const float actsL[] = { 0.5f, 0.5f, 0.25f, 0.75f, 0.0f, -0.0f, 1.0f, -1.0f, nanL, infL, -infL, FLT_MAX, -FLT_MAX };
	const float thrsL[] = { 0.25f, 0.0f, -0.0f, 0.3f, 0.5f, 0.9f, 0.99f, 0.999999f, 1e-7f, -0.001f, -0.3f, nanL };
	const float scalesL[] = { 1.0f, 1.0717734f, 1.1486983f, 1.5f, 2.0f, 4.2868f, 0.5f };
	const float oddsL[] = { nanL, infL, -infL, 0.0f, -1.0f, 3e38f, -3e38f, 1e30f, 1e-30f };
	const int32 sizesL[] = { 0, 1, 2, 3, 7, 40, 150, 600, 2000 };
	const struct Patch
	{
		int32 w, h;
	} patchesL[] = { { 2, 8 }, { 24, 24 }, { 20, 22 }, { 1, 1 }, { 0, 5 }, { -3, 4 }, { 100000, 3 } };
	int32 removedL = 0, keptL = 0;
	// Each case seeds its own generator, so it does not depend on the cases before it, and the
	// seed in the trace identifies a failing one.
	for( uint32 seedL = 0; seedL < 240; seedL++ )
	{
		std::mt19937 rngL( seedL );
		// Yields 0 to nA - 1, so nA must be positive. The literal counts passed below match the
		// table lengths (9 sizes, 12 thresholds, 7 patches and scales, 13 activities) and must
		// follow when a table changes.
		auto pickL = [ & ]( int32 nA ) { return int32( rngL() % uint32( nA ) ); };
		// The first nine seeds run through each size once, so 0, 1 and 2000 entries are covered
		// whatever the generator yields.
		const int32 nL = seedL < 9 ? sizesL[ seedL ] : sizesL[ pickL( 9 ) ];
		const float thrL = thrsL[ pickL( 12 ) ];
		// Two of three seeds draw from the first three patches, which have ordinary sizes. The
		// remaining seeds may also get the empty, negative or very wide ones.
		const Patch pL = patchesL[ seedL % 3 == 0 ? pickL( 7 ) : pickL( 3 ) ];
		const int32 gridL = 1 + pickL( 200 );
		const int32 scaleCountL = 1 + pickL( 7 );
		const bool oddL = seedL % 4 == 1;
		std::vector< Entry > entriesL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// Every fifth seed uses just the activities 0, 0.25, 0.5 and 0.75, which forces many
			// ties. The last member is the original index, exact as a float at these sizes, and
			// identifies the entry after it has moved.
			Entry eL{ ets_Float3DVec( float( pickL( gridL ) ), float( pickL( gridL ) ), scalesL[ pickL( scaleCountL ) ] ),
			          seedL % 5 == 0 ? float( pickL( 4 ) ) * 0.25f : actsL[ pickL( 13 ) ], float( iL ) };
			if( seedL % 7 == 2 ) eL.uls = ets_Float3DVec( eL.uls.x * 0.37f, eL.uls.y * 1.3f, eL.uls.z ); // off the pixel grid
			// About one entry in thirty gets an odd value, in x, y or z with roughly equal chance.
			if( oddL && pickL( 30 ) == 0 ) ( pickL( 3 ) == 0 ? eL.uls.x : pickL( 2 ) == 0 ? eL.uls.y : eL.uls.z ) = oddsL[ pickL( 9 ) ];
			entriesL.push_back( eL );
		}
		SCOPED_TRACE( "seed " + std::to_string( seedL ) + ", " + std::to_string( nL ) + " entries, threshold " + std::to_string( thrL ) + ", patch " +
		              std::to_string( pL.w ) + " x " + std::to_string( pL.h ) );
		ets_Float3DVecArr ulsL;
		ebs_FloatArr actL, extraL;
		ulsL.size( nL );
		actL.size( nL );
		extraL.size( nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// The arrays must be filled before suppressedByWalk runs, because it reorders and
			// shortens entriesL in place.
			ulsL[ iL ] = entriesL[ size_t( iL ) ].uls;
			actL[ iL ] = entriesL[ size_t( iL ) ].act;
			extraL[ iL ] = entriesL[ size_t( iL ) ].extra;
		}
		suppressedByWalk( thrL, pL.w, pL.h, entriesL );
		const int32 expectedL = int32( entriesL.size() );
		const bool carryL = seedL % 2 == 0; // the form with a third array moved along, or the plain form
		const int32 countL = carryL ? vde_suppressOverlaps( thrL, pL.w, pL.h, ulsL, actL, extraL ) : vde_suppressOverlaps( thrL, pL.w, pL.h, ulsL, actL );
		// The counts are asserted before the loop below, which would otherwise index past the end
		// of a shorter array.
		ASSERT_EQ( countL, expectedL );
		ASSERT_EQ( ulsL.size(), expectedL );
		ASSERT_EQ( actL.size(), expectedL );
		if( carryL )
		{
			ASSERT_EQ( extraL.size(), expectedL );
		}
		for( int32 iL = 0; iL < expectedL; iL++ )
		{
			const Entry& eL = entriesL[ size_t( iL ) ];
			ASSERT_TRUE( sameBits( ulsL[ iL ].x, eL.uls.x ) && sameBits( ulsL[ iL ].y, eL.uls.y ) && sameBits( ulsL[ iL ].z, eL.uls.z ) ) << "at " << iL;
			ASSERT_TRUE( sameBits( actL[ iL ], eL.act ) ) << "at " << iL << ": " << actL[ iL ] << " against " << eL.act;
			if( carryL )
			{
				ASSERT_TRUE( sameBits( extraL[ iL ], eL.extra ) ) << "at " << iL;
			}
		}
		removedL += nL - expectedL;
		keptL += expectedL;
	}
	// the cases suppress some entries and keep others
	EXPECT_GT( removedL, 10000 );
	EXPECT_GT( keptL, 5000 );
}

TEST_F( RecordsTest, BoxOfAGraphFollowsItsSpreadScaleOffsetsAndPose )
{
	vde_BoxParam paramL;
	egp_SpatialGraph graphL;
	// A graph without nodes gives the zero box.
	EXPECT_TRUE( paramL.box( graphL ) == ets_FloatRect( 0, 0, 0, 0 ) );

	graphL.addNode();
	graphL.addNode();
	graphL.setNodePos( 0, ets_Float3DVec( 5, 7, 0 ) );
	graphL.setNodePos( 1, ets_Float3DVec( 5, 7, 0 ) );
	// Coinciding nodes have no spread, so the box shrinks to their common point.
	EXPECT_TRUE( paramL.box( graphL ) == ets_FloatRect( 5, 7, 5, 7 ) );

	// centre (1, 0), spread 1; s = 2, w = 4, h = 1; offset moves by s * 0.5 in x, the
	// pose offset turned by the graph's matrix (a quarter turn) by s * 1 in y
	graphL.setNodePos( 0, ets_Float3DVec( 0, 0, 0 ) );
	graphL.setNodePos( 1, ets_Float3DVec( 2, 0, 0 ) );
	graphL.principalMatE = ets_Float3DMat( 0, -1, 0, 1, 0, 0, 0, 0, 1 );
	paramL.scale = 2.0f;
	paramL.aspectRatio = 2.0f;
	paramL.offset = ets_Float2DVec( 0.5f, 0.0f );
	paramL.poseOffset = ets_Float3DVec( 1, 0, 0 );
	// In x the centre moves to 1 + 2 * 0.5 = 2, and half the width of 4 on either side gives 0 to
	// 4. In y it moves to 0 + 2 * 1 = 2, and half the height of 1 gives 1.5 to 2.5.
	ets_FloatRect boxL = paramL.box( graphL );
	EXPECT_FLOAT_EQ( boxL.vecMin.x, 0.0f );
	EXPECT_FLOAT_EQ( boxL.vecMax.x, 4.0f );
	EXPECT_FLOAT_EQ( boxL.vecMin.y, 1.5f );
	EXPECT_FLOAT_EQ( boxL.vecMax.y, 2.5f );
}

TEST_F( RecordsTest, StreamFormsRoundTripInTextAndBinary )
{
	// 1.2f has no short exact decimal form. As the loop compares floats exactly, the text form
	// must write enough digits to restore the same value.
	vde_DetInfoArr arrL = list( { det( 1.5f, 2, 1.2f, 0.25f, 3, 15, 4 ), det( -4, 8, 2, -1, 0, 0, 1 ) } );
	arrL[ 1 ].tilt = 5.0f;
	arrL[ 1 ].pan = -7.5f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vde_DetInfoArr backL = fromData< vde_DetInfoArr >( toText( arrL, typeL ), typeL );
		ASSERT_EQ( backL.size(), 2 );
		for( int32 iL = 0; iL < 2; iL++ )
		{
			EXPECT_TRUE( backL[ iL ].uls == arrL[ iL ].uls );
			EXPECT_EQ( backL[ iL ].tilt, arrL[ iL ].tilt );
			EXPECT_EQ( backL[ iL ].pan, arrL[ iL ].pan );
			EXPECT_EQ( backL[ iL ].roll, arrL[ iL ].roll );
			EXPECT_EQ( backL[ iL ].act, arrL[ iL ].act );
			EXPECT_EQ( backL[ iL ].gdx, arrL[ iL ].gdx );
			EXPECT_EQ( backL[ iL ].hit, arrL[ iL ].hit );
		}
	}
	std::string textL = toText( arrL[ 0 ] );
	// The spacing, line breaks and version header are part of the expected text, so a change of
	// layout fails here even if reading it back still works.
	EXPECT_NE( textL.find( "vde_DetInfo 1.00\nuls =  " ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\ntilt = " ), std::string::npos );
	EXPECT_NE( textL.find( "\nhit =  4" ), std::string::npos );

	vde_BoxParam boxL;
	boxL.aspectRatio = 0.8f;
	boxL.poseOffset = ets_Float3DVec( 0, 0.1f, 0.2f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vde_BoxParam backL = fromData< vde_BoxParam >( toText( boxL, typeL ), typeL );
		EXPECT_EQ( backL.aspectRatio, 0.8f );
		EXPECT_TRUE( backL.poseOffset == boxL.poseOffset );
	}
}

TEST_F( RecordsTest, OlderAndShorterBoxFormsKeepTheDefaultPoseOffset )
{
	// text: braces, no pose offset
	vde_BoxParam textL = fromData< vde_BoxParam >( "vde_BoxParam 1.01\n{\naspect ratio = 2\nscale = 3\noffset = ( 0.5, 0.25 )\n}\n" );
	EXPECT_EQ( textL.aspectRatio, 2.0f );
	EXPECT_EQ( textL.scale, 3.0f );
	EXPECT_EQ( textL.offset.y, 0.25f );
	EXPECT_TRUE( textL.poseOffset == ets_Float3DVec( 0, 0, 0 ) );

	// binary of version 1.00 ends after the offset
	vde_BoxParam boxL;
	// A value other than the default, so that the zero expected below cannot come from the written
	// object.
	boxL.poseOffset = ets_Float3DVec( 9, 9, 9 );
	std::string binL = toText( boxL, esm_IO_BINARY );
	// class record (6 bytes), int32 version, aspect ratio, scale, offset, pose offset
	ASSERT_EQ( binL.size(), size_t( 38 ) );
	// The last 12 bytes are the three floats of the pose offset.
	std::string oldL = binL.substr( 0, binL.size() - 12 );
	size_t versionAtL = 6;
	int32 hundredL = 100;
	// Version 1.00 is stored as the integer 100, directly after the 6-byte class record.
	oldL.replace( versionAtL, 4, reinterpret_cast< const char* >( &hundredL ), 4 );
	vde_BoxParam backL = fromData< vde_BoxParam >( oldL, esm_IO_BINARY );
	EXPECT_TRUE( backL.poseOffset == ets_Float3DVec( 0, 0, 0 ) );
	EXPECT_EQ( backL.aspectRatio, 1.0f );

	// Version 1.01 reads as 101, above the 100 this class knows, and is refused rather than read
	// in part.
	EXPECT_NE( errorOf( [] { fromData< vde_DetInfo >( "vde_DetInfo 1.01\nuls = ( 0, 0, 1 )\n" ); } ).find( "is newer than version number '100'" ),
	           std::string::npos );
}

TEST_F( RecordsTest, ImpossibleElementCountsAreRefusedBeforeAllocating )
{
	// Neither text has any elements after the size, so the message has to come from the count
	// itself, be it negative or far too large.
	for( const char* textL : { "vde_DetInfoArr 1.00\nsize = -1\n", "vde_DetInfoArr 1.00\nsize = 100000000\n" } )
		EXPECT_NE( errorOf( [ & ] { fromData< vde_DetInfoArr >( textL ); } ).find( "element count" ), std::string::npos ) << textL;
}

TEST_F( RecordsTest, FactoryCreatesTheRecordClassesAndRefusesTheOthers )
{
	for( uint32 idL : { vde_DetInfo_ID, vde_DetInfoArr_ID, vde_BoxParam_ID, vde_DetectorModule_ID, vde_LinearPoseEstimator_ID,
	                      vde_StdGraphMerger_ID } )
	{
		// The pointer object takes over the created instance and frees it at the end of each pass.
		ebs_ObjectPtr pL( ert_handOver( vde_create( idL ) ) );
		EXPECT_EQ( pL->classId().idE, idL );
	}
	// The delete frees the object should the creation unexpectedly succeed. This id has a known
	// class name, which the message shows; the unknown id below appears as a decimal number,
	// 0x41F017 being 4321303.
	EXPECT_NE( errorOf( [] { delete vde_create( vde_TrackInfo_ID ); } )
	               .find( "ebs_Object* vde_create( uint32 classIdA ): creation of class 'vde_TrackInfo' is disabled or not implemented" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [] { delete vde_create( 0x41F017 ); } )
	               .find( "ebs_Object* vde_create( uint32 classIdA ): cannot create class of type number '4321303' class is not registred" ),
	           std::string::npos );
	vde_DetInfo infoL;
	// The cast to the base class selects the assignment from ebs_Object, where the actual class is
	// checked at run time and a mismatch is reported with both class names.
	EXPECT_NE( errorOf( [ & ] { infoL = static_cast< const ebs_Object& >( vde_BoxParam() ); } )
	               .find( "ebs_Object& vde_DetInfo::operator=( const ebs_Object& objectA ) : cannot convert class 'vde_BoxParam&' into 'vde_DetInfo&'" ),
	           std::string::npos );
}
