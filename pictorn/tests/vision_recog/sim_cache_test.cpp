// Similarity caches: the budgeted in-memory cache, partial caches cut by the square-root rule,
// merging, completeness and symmetry, damaged rows from outside, the bounded neighbour lists
// and the stream forms.

#include <string>
#include <vector>

#include "recog_fakes.h"
#include "vcr_Caches.h"
#include "vcr_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Each test calls table() to build its data. baseE points into relE and cuesE, so these are
	// declared first and destroyed last, and a later change to relE shows up in the next build.
	class SimCacheTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vcr_init();
		}

		/** a table of nA cues; pair (i, j) above 0.5 when (i + j) % 3 == 0 */
		void table( int32 nA )
		{
			relE = rft_MatrixRelator( nA, 0.0f );
			// Linked pairs get 0.6 plus a thousandth of the larger index, the rest 0.2, so the
			// threshold 0.5 used in the tests separates them clearly. Pair (1, 2) has 0.602, pair
			// (1, 3) has 0.2.
			for( int32 iL = 0; iL < nA; iL++ )
				for( int32 jL = iL + 1; jL < nA; jL++ ) relE.set( iL, jL, ( iL + jL ) % 3 == 0 ? 0.6f + 0.001f * float( jL ) : 0.2f );
			cuesE.clear();
			for( int32 iL = 0; iL < nA; iL++ ) cuesE.emplace_back( iL );
			evc_CueInfoArr inL;
			inL.size( nA );
			// Addresses are taken only now that cuesE has its final size; emplace_back may move
			// the elements and would leave earlier pointers dangling.
			for( int32 iL = 0; iL < nA; iL++ ) inL[ iL ].cuePtrE = &cuesE[ size_t( iL ) ];
			baseE.relatorE = &relE;
			baseE.create( inL, vcr_INCLUDE_ALL );
		}

		rft_MatrixRelator relE;
		std::vector< rft_IdxCue > cuesE;
		vcr_CueInfoBase baseE;
	};
}

TEST_F( SimCacheTest, InMemoryCacheListsEveryPairInBothRows )
{
	table( 12 );
	vcr_SimCache cL;
	cL.build( 0.5f, baseE );
	EXPECT_EQ( cL.cachedRowsE, 12 );
	int64 entriesL = 0;
	for( int32 iL = 0; iL < 12; iL++ )
	{
		// The expected row lists partners on both sides of iL in ascending order, for example 1,
		// 4, 7 and 10 for row 5.
		std::vector< int32 > expectL;
		for( int32 jL = 0; jL < 12; jL++ )
			if( jL != iL && ( iL + jL ) % 3 == 0 ) expectL.push_back( jL );
		EXPECT_EQ( cL.indexRowsE[ size_t( iL ) ], expectL ) << iL;
		for( size_t kL = 0; kL < expectL.size(); kL++ )
			EXPECT_FLOAT_EQ( cL.simRowsE[ size_t( iL ) ][ kL ], relE.simE[ size_t( iL * 12 + expectL[ kL ] ) ] );
		// A linked pair is counted twice, once in the row of either cue.
		entriesL += int64( expectL.size() );
	}
	// the budget counts exactly 8 bytes per entry
	EXPECT_EQ( cL.usedBytesE, 8 * entriesL );
	vcr_SimCache pooledL;
	// Building through a pool with four threads must give the same rows as the plain build,
	// whatever order the work is done in.
	pooledL.build( 0.5f, baseE, vcr_ThreadPool(), 4 );
	EXPECT_EQ( pooledL.indexRowsE, cL.indexRowsE );

	// budget 0: rows without pairs do not stop the build, the first row with one does
	relE.set( 0, 3, 0.1f );
	relE.set( 0, 6, 0.1f );
	relE.set( 0, 9, 0.1f );
	vcr_SimCache tinyL;
	tinyL.maxCacheBytesE = 0;
	tinyL.build( 0.5f, baseE );
	// Row 0 has lost its partners and costs nothing. Row 1 is stored before the budget is found
	// exceeded, so two rows and the full 32 bytes of row 1 remain.
	EXPECT_EQ( tinyL.cachedRowsE, 2 );
	EXPECT_EQ( tinyL.usedBytesE, 8 * 4 ); // row 1: 2, 5, 8 and 11
}

TEST_F( SimCacheTest, PartsFollowTheSquareRootRuleAndMergeToTheFullCache )
{
	table( 100 );
	// Row r is compared with its r earlier rows, so the work up to row r grows with the square of
	// r. Cutting at 100 * sqrt( p / 4 ), rounded down, gives 0, 50, 70, 86 and 100, and the parts
	// hold 1225, 1190, 1240 and 1295 pairs.
	const int32 startsL[] = { 0, 50, 70, 86, 100 };
	vcr_ClustererCache mergedL;
	for( int32 pL = 0; pL < 4; pL++ )
	{
		vcr_ClustererCache partL;
		partL.createPartialCache( 0.5f, baseE, pL, 4 );
		EXPECT_EQ( partL.cachedOffsetE, startsL[ pL ] ) << pL;
		EXPECT_EQ( partL.cachedRowsE, startsL[ pL + 1 ] - startsL[ pL ] ) << pL;
		// a part leaves the process and comes back
		const vcr_ClustererCache backL = fromData< vcr_ClustererCache >( toText( partL, esm_IO_BINARY ), esm_IO_BINARY );
		// Merging empties its source, as the zero row count below shows, so it works on a copy of
		// the part that was read back.
		vcr_ClustererCache movedL( backL );
		mergedL.mergeFrom( movedL );
		EXPECT_EQ( movedL.rowsE, 0 );
		// The cache counts as complete only when the last of the four parts has arrived.
		EXPECT_EQ( mergedL.isComplete(), pL == 3 ) << pL;
	}
	EXPECT_TRUE( mergedL.isComplete() );
	// raw rows name only earlier rows
	EXPECT_EQ( mergedL.row( 5 )->size(), 2 ); // 1 and 4
	// Up to here a pair stands only in the row of its later cue. Symmetrizing enters it in the
	// other row too, so row 5 gains 7, 10 and so on, and becomes comparable with the full cache.
	mergedL.symmetrize();
	vcr_SimCache fullL;
	fullL.build( 0.5f, baseE );
	int64 totalL = 0;
	for( int32 rL = 0; rL < 100; rL++ )
	{
		const vcr_IdxSimArr& aL = *mergedL.row( rL );
		// This has to stop the test on failure, because the loop below indexes the reference row
		// by the length of this one.
		ASSERT_EQ( size_t( aL.size() ), fullL.indexRowsE[ size_t( rL ) ].size() ) << rL;
		for( int32 iL = 0; iL < aL.size(); iL++ ) EXPECT_EQ( aL[ iL ].idxE, fullL.indexRowsE[ size_t( rL ) ][ size_t( iL ) ] ) << rL;
		totalL += aL.size();
	}
	EXPECT_EQ( mergedL.cachedValuesE, totalL );
	// Part indices run from 0 to parts - 1, so 4 of 4 is already out of range.
	EXPECT_NE( errorOf( [] { vcr_ClustererCache cL; cL.createPartialCache( 0.5f, vcr_CueInfoBase(), 4, 4 ); } ).find( "partIndexA (4) >= partsA (4)\n" ), std::string::npos );
}

TEST_F( SimCacheTest, MergeAndSymmetryRefuseWhatDoesNotFit )
{
	table( 20 );
	vcr_ClustererCache aL, bL, emptyL;
	aL.createPartialCache( 0.5f, baseE, 0, 2 );
	aL.mergeFrom( emptyL ); // rows 0: nothing happens
	// An empty source must not switch the target into its merging state.
	EXPECT_FALSE( aL.mergingE );
	vcr_ClustererCache targetL;
	// Only part 0 of 2 goes in, that is rows 0 to 13 (20 * sqrt( 0.5 ) = 14.1), so the target
	// stays incomplete and cannot be symmetrized.
	targetL.mergeFrom( aL );
	EXPECT_EQ( errorOf( [ & ] { targetL.symmetrize(); } ), "ert_Error void vcr_ClustererCache::symmetrize():\ncache is incomplete" );
	// This rebuilds the shared base with 21 cues, while the target keeps the row count 20 from its
	// first part.
	table( 21 );
	bL.createPartialCache( 0.5f, baseE, 1, 2 );
	EXPECT_EQ( errorOf( [ & ] { targetL.mergeFrom( bL ); } ),
	           "ert_Error void vcr_ClustererCache::mergeFrom( vcr_ClustererCache& partialCacheA ):\nRows size mismatch (rowsE = 20, partialCacheA.rows() = 21)\n" );

	// a part from outside whose rows lie beyond the table or name rows outside it
	table( 20 );
	vcr_ClustererCache partL;
	partL.createPartialCache( 0.5f, baseE, 1, 2 );
	vcr_ClustererCache shiftedL( partL );
	// The part holds the six rows 14 to 19. Moved to offset 19, its second row would land at 20,
	// behind the last row of the table.
	shiftedL.cachedOffsetE = 19;
	EXPECT_NE( errorOf( [ & ] { vcr_ClustererCache tL; tL.mergeFrom( shiftedL ); } ).find( "Row index (20) out of range [0, 19]" ), std::string::npos );
	std::string textL = toText( partL );
	const size_t posL = textL.find( "( 1, " );
	ASSERT_NE( posL, std::string::npos );
	// The row count is 20, so neighbour 77 must be caught while reading, before anything uses it
	// as an index.
	textL.replace( posL, 5, "( 77, " );
	EXPECT_NE( errorOf( [ & ] { fromData< vcr_ClustererCache >( textL ); } ).find( "names neighbour 77" ), std::string::npos );
	vcr_ClustererCache lyingL( partL );
	// The count claims 50 rows although the part holds six and the table has 20. Writing accepts
	// this; reading refuses it.
	lyingL.cachedRowsE = 50;
	EXPECT_NE( errorOf( [ & ] { fromData< vcr_ClustererCache >( toText( lyingL ) ); } ).find( "inconsistent rows" ), std::string::npos );
	// Rows 0 to 4 exist in the base but lie before the part's own range, which starts at 14. The
	// next call fails on the other side: ten rows from 15 on would run past the 20 cues of the
	// base.
	EXPECT_NE( errorOf( [ & ] { partL.createRawCache( 0.5f, baseE, 0, 5 ); } ).find( "row range outside target data range\n" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { partL.createRawCache( 0.5f, baseE, 15, 10 ); } ).find( "row range outside source data range\n" ), std::string::npos );
}

TEST_F( SimCacheTest, BoundedListsAndStreamForms )
{
	vcr_IdxSimArr lL;
	// The list is kept ascending, so the entry to give up is the first one. After four inserts it
	// holds 0, 1, 3, 5; then 6 pushes out 0 and 4 pushes out 1.
	for( int32 iL = 0; iL < 6; iL++ ) lL.insertBounded( vcr_IdxSim{ iL, float( ( iL * 5 ) % 7 ) }, 4 );
	// the four largest of 0, 5, 3, 1, 6, 4 in ascending order
	const float expectL[] = { 3, 4, 5, 6 };
	ASSERT_EQ( lL.size(), 4 );
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_FLOAT_EQ( lL[ iL ].simE, expectL[ iL ] ) << iL;
	// Updating works by index: the old entry of index 2 is replaced, not doubled, and moves to the
	// place its new similarity requires.
	lL.updateBounded( vcr_IdxSim{ 2, 10 }, 4 ); // idx 2 (sim 3) raised to the top
	EXPECT_EQ( lL[ 3 ].idxE, 2 );
	EXPECT_EQ( lL.indexOf( 2 ), 3 );
	// An index that is not in the list yields the list size, so the result must be checked before
	// it is used as a position.
	EXPECT_EQ( lL.indexOf( 99 ), 4 );
	lL.updateBounded( vcr_IdxSim{ 9, 1 }, 4 ); // not above the smallest
	EXPECT_EQ( lL.indexOf( 9 ), 4 );
	EXPECT_EQ( lL.popLast().idxE, 2 );
	EXPECT_EQ( lL.size(), 3 );

	vcr_IdxSimArr bigL;
	for( int32 iL = 0; iL < 9; iL++ ) bigL.append( vcr_IdxSim{ iL, 0.5f } );
	// The similarities 0.5, 0.25 and 1 are not sorted; reading keeps the order of the text.
	const vcr_IdxSimArr threeL = fromData< vcr_IdxSimArr >( "vcr_IdxSimArr 1.00\n{\nsize = 3 ( 1, 0.5) ( 2, 0.25) ( 7, 1) \n}\n" );
	EXPECT_EQ( threeL.size(), 3 );
	EXPECT_EQ( threeL[ 2 ].idxE, 7 );
	// Assigning a shorter list to one with nine entries must also take over the smaller size.
	bigL = threeL;
	EXPECT_EQ( bigL.size(), 3 );
	EXPECT_EQ( toText( fromData< vcr_IdxSimArr >( toText( threeL, esm_IO_BINARY ), esm_IO_BINARY ) ), toText( threeL ) );

	vcr_SimCache cL;
	cL.maxCacheBytesE = 4096;
	cL.skipEqualClusterIdE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcr_SimCache rL = fromData< vcr_SimCache >( toText( cL, typeL ), typeL );
		EXPECT_EQ( rL.maxCacheBytesE, 4096 );
		EXPECT_TRUE( rL.skipEqualClusterIdE );
		EXPECT_FALSE( rL.skipBothClusteredE );
	}
	// the skip filters
	table( 9 );
	// Cues 0 to 2 get cluster 0, cues 3 to 5 cluster 1, and cues 6 to 8 stay at -1, without a
	// cluster.
	for( int32 iL = 0; iL < 9; iL++ ) baseE[ iL ].idE = iL < 3 ? 0 : iL < 6 ? 1 : -1;
	cL.maxCacheBytesE = -1;
	// Equal ids are skipped even when both are -1: the linked pair (7, 8) has to be absent, just
	// like (1, 2) and (4, 5), while (1, 5) may stay.
	cL.build( 0.5f, baseE );
	for( int32 iL = 0; iL < 9; iL++ )
		for( int32 jL : cL.indexRowsE[ size_t( iL ) ] ) EXPECT_NE( baseE[ iL ].idE, baseE[ jL ].idE ) << iL << " " << jL;
	cL.skipEqualClusterIdE = false;
	cL.skipBothClusteredE = true;
	// The second filter drops pairs in which both cues have a cluster, so (1, 5) must go although
	// the clusters differ. Building again on the same object has to replace the rows of the run
	// before.
	cL.build( 0.5f, baseE );
	for( int32 iL = 0; iL < 9; iL++ )
		for( int32 jL : cL.indexRowsE[ size_t( iL ) ] ) EXPECT_TRUE( baseE[ iL ].idE == -1 || baseE[ jL ].idE == -1 ) << iL << " " << jL;
}
