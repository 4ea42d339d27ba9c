// Hits, the hit logger and way points: attaching hits to their nearest heavier neighbour,
// clustering with pruning, weighted cluster means, new collections after clustering, way point
// resets and the stream forms.

#include <string>

#include "vlf_Hits.h"
#include "vlf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VlfHitsTest : public testing::Test
	{
	protected:
		void SetUp() override { vlf_init(); }
	};

	// Hits lie on the x axis, so the squared distance between two of them is the square of their
	// difference in x.
	vlf_Hit at( float xA, float weightA ) { return vlf_Hit( ets_Float2DVec( xA, 0.0f ), weightA ); }

	template< class T > T roundTrip( const T& objA, esm_IOType typeA ) { return fromData< T >( toText( objA, typeA ), typeA ); }
}

TEST_F( VlfHitsTest, HitsAttachToTheNearestHeavierHitWithinReach )
{
	for( bool prunedL : { false, true } )
	{
		vlf_HitLogger lL;
		// With a reach of 1.5 the hit at 2 gets to the one at 1 but not to the heaviest at 0, so a
		// chain of parents forms before clustering.
		lL.collectDistanceE = 1.5f;
		if( prunedL ) lL.pruneDistanceE = 1.5f;
		// added lightest first: each new heavier hit becomes the parent of the lighter ones within reach
		lL.add( at( 2, 1 ) );
		lL.add( at( 1, 2 ) );
		lL.add( at( 0, 3 ) );
		EXPECT_EQ( lL.hit( 0 ).parentIdxE, 1 );
		EXPECT_EQ( lL.hit( 1 ).parentIdxE, 2 );
		EXPECT_EQ( lL.hit( 2 ).parentIdxE, 2 );
		ASSERT_EQ( lL.cluster(), 1 );
		// Clustering hangs the members directly under the root and stores their squared distance
		// to it, ( 2 - 0 )^2 = 4 for hit 0. The root itself holds the squared collect distance,
		// 1.5^2 = 2.25. With pruning, 4 exceeds 2.25, so hit 0 gets cluster id -1 and drops out of
		// the member list.
		EXPECT_EQ( lL.hit( 2 ).parentDevE, 2.25f );
		EXPECT_EQ( lL.hit( 1 ).parentDevE, 1.0f );
		EXPECT_EQ( lL.hit( 0 ).parentDevE, 4.0f );
		EXPECT_EQ( lL.hit( 0 ).parentIdxE, 2 );
		EXPECT_EQ( lL.hit( 0 ).clusterIdE, prunedL ? -1 : 0 );
		EXPECT_EQ( lL.clusterMembers( 0 ).size(), prunedL ? 2 : 3 );
		EXPECT_EQ( lL.clusterMembers( 0 )[ 0 ], 2 );
		// the mean around the root: 0 + (2 (1 - 0) [+ 1 (2 - 0)]) / W
		const vlf_Hit mL = lL.avgHit( 0 );
		// W is 3 + 2 = 5 with hit 0 pruned and 3 + 2 + 1 = 6 otherwise, which gives 2 / 5 and ( 2
		// + 2 ) / 6.
		EXPECT_EQ( mL.weightE, prunedL ? 5.0f : 6.0f );
		EXPECT_FLOAT_EQ( mL.vecE[ 0 ], prunedL ? 2.0f / 5.0f : 4.0f / 6.0f );
	}
}

TEST_F( VlfHitsTest, EqualWeightsCollectDistanceZeroAndNewCollections )
{
	vlf_HitLogger lL;
	lL.collectDistanceE = 2.0f;
	lL.add( at( 0, 1 ) );
	lL.add( at( 1, 1 ) );
	// as heavy as the first: inserted before it and its parent, never the other way round
	EXPECT_EQ( lL.order()[ 0 ], 1 );
	EXPECT_EQ( lL.hit( 0 ).parentIdxE, 1 );
	EXPECT_EQ( lL.hit( 1 ).parentIdxE, 1 );
	EXPECT_EQ( lL.cluster(), 1 );
	// a hit after clustering starts a new collection
	lL.add( at( 5, 1 ) );
	EXPECT_EQ( lL.hits(), 1 );
	EXPECT_EQ( lL.cluster(), 1 );
	const vlf_Hit sL = lL.avgHit( 0 );
	EXPECT_EQ( sL.vecE[ 0 ], 5.0f );
	EXPECT_EQ( sL.weightE, 1.0f );
	EXPECT_EQ( errorOf( [ & ] { lL.avgHit( 1 ); } ), "ert_Error vlf_Hit vlf_HitLogger::avgHit( int32 clusterIndexA ) const:\nindex out of range" );
	vlf_HitLogger aloneL;
	// The collect distance keeps its default, which joins none of these hits although they are 0.1
	// apart. The first has weight 0 and is still accepted.
	for( int32 iL = 0; iL < 4; iL++ ) aloneL.add( at( float( iL ) * 0.1f, float( iL ) ) );
	EXPECT_EQ( aloneL.cluster(), 4 );
	// too light hits are ignored; a distance function replaces the squared distance
	vlf_HitLogger lightL;
	lightL.minWeightE = 0.5f;
	lightL.collectDistanceE = 1.0f;
	// With a constant 0 the hits at 100 and -100 count as neighbours and form one cluster. The hit
	// of weight 0.25 lies below the minimum and is not stored.
	lightL.distanceFnE = []( const vlf_Hit&, const vlf_Hit& ) { return 0.0f; };
	lightL.add( at( 0, 0.25f ) );
	lightL.add( at( 100, 2 ) );
	lightL.add( at( -100, 1 ) );
	EXPECT_EQ( lightL.hits(), 2 );
	EXPECT_EQ( lightL.cluster(), 1 );
}

TEST_F( VlfHitsTest, WayPointsKeepTheirPoseOnReset )
{
	vlf_WayPoint pL;
	pL.activityE = 0.5f;
	pL.stageE = 3;
	pL.statusE = -1;
	pL.confidenceE = 3.25f;
	pL.lScaleE = 0.3f;
	pL.rollE = 12.0f;
	pL.panE = -4.0f;
	// Moves the point and clears the stage and confidence, while the scale and the angles must
	// survive.
	pL.reset( ets_Float2DVec( 7, 8 ) );
	EXPECT_EQ( pL.posE.x, 7.0f );
	EXPECT_EQ( pL.stageE, 0 );
	EXPECT_EQ( pL.confidenceE, 0.0f );
	EXPECT_EQ( pL.lScaleE, 0.3f );
	EXPECT_EQ( pL.rollE, 12.0f );
	EXPECT_EQ( pL.panE, -4.0f );
	// As long as a pushed state is waiting on the stack, reset has to refuse.
	pL.stackE.push();
	EXPECT_NE( errorOf( [ & ] { pL.reset( ets_Float2DVec( 0, 0 ) ); } ).find( "attempting to reset while objects are on stack" ), std::string::npos );
}

TEST_F( VlfHitsTest, StreamForms )
{
	// The fractions in this test are sums of powers of two, so exact comparison is possible after
	// the text form too.
	vlf_Hit hL( ets_Float2DVec( 1.5f, -2 ), 0.75f );
	hL.parentIdxE = 4;
	hL.parentDevE = 2.5f;
	hL.clusterIdE = -1;
	vlf_HitLogger lL;
	lL.collectDistanceE = 3;
	lL.pruneDistanceE = 4;
	lL.minWeightE = 0.125f;
	lL.preAllocE = 5;
	vlf_WayPoint pL;
	pL.posE = ets_Float2DVec( 3, 4 );
	pL.stageE = 2;
	pL.tiltE = 6;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vlf_Hit h2L = roundTrip( hL, tL );
		EXPECT_EQ( h2L.vecE[ 1 ], -2.0f );
		EXPECT_EQ( h2L.parentIdxE, 4 );
		EXPECT_EQ( h2L.clusterIdE, -1 );
		const vlf_HitLogger l2L = roundTrip( lL, tL );
		EXPECT_EQ( l2L.pruneDistanceE, 4.0f );
		EXPECT_EQ( l2L.preAllocE, 5 );
		const vlf_WayPoint p2L = roundTrip( pL, tL );
		EXPECT_EQ( p2L.posE.y, 4.0f );
		EXPECT_EQ( p2L.tiltE, 6.0f );
	}
	const vlf_WayPoint p3L = fromData< vlf_WayPoint >( "vlf_WayPoint 1.00 { stage = 5 roll = 30 }" );
	EXPECT_EQ( p3L.stageE, 5 );
	EXPECT_EQ( p3L.rollE, 30.0f );
	// A negative count is refused on reading. The hit in the next line has a field its reader does
	// not know, so the reader expects the block to end there.
	EXPECT_NE( errorOf( [] { fromData< vlf_HitLogger >( "vlf_HitLogger 1.00 { pre alloc = -3 }" ); } ), "" );
	EXPECT_NE( errorOf( [] { fromData< vlf_Hit >( "vlf_Hit 1.00 { depth = 3 }" ); } ).find( "'}' expected" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( hL ) = pL; } ).find( "cannot convert class 'vlf_WayPoint&' into 'vlf_Hit&'" ), std::string::npos );
}
