// Searchers: exhaustive search (order, ties, sizes), the clustered search over a given
// clustering, the refused clustering operations and the stream forms.

#include <algorithm>
#include <string>
#include <vector>

#include "recog_fakes.h"
#include "vcs_Init.h"
#include "vcs_Searchers.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// SetUp runs before each test of the fixture, so both init calls are repeated within one
	// process and have to tolerate that.
	class SearcherTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vcs_init();
		}
	};

	// The cue at position p of the returned array carries the index firstA + p. With firstA = 1
	// the cue index is always one above the gallery position, which leaves index 0 free for the
	// probe.
	ebs_ObjectArr gallery( int32 firstA, int32 nA )
	{
		ebs_ObjectArr aL;
		for( int32 iL = 0; iL < nA; iL++ ) aL.append() = rft_IdxCue( firstA + iL );
		return aL;
	}

	// The common tail of the messages expected from the refused operations. They are compared as
	// whole strings, so the line break inside counts.
	const std::string THREADS = "This function uses the Threads library.\nPlease make sure ruz_SDK_DISABLE_THREADS is not defined";
}

TEST_F( SearcherTest, ExhaustiveSearchIsBestFirst )
{
	// probe 0 against gallery cues 1 ... 6 (gallery positions 0 ... 5)
	rft_MatrixRelator rL( 8, 0.0f );
	// Entry p belongs to gallery position p and is stored in column p + 1 of the probe's row.
	// Positions 1 and 3 tie at 0.9 on purpose, to pin down the order of equal hits.
	const float simsL[] = { 0.3f, 0.9f, 0.5f, 0.9f, -0.2f, 0.7f };
	for( int32 iL = 0; iL < 6; iL++ ) rL.set( 0, iL + 1, simsL[ iL ] );
	const ebs_ObjectArr gL = gallery( 1, 6 );
	vcs_Exhaustive sL;
	ebs_IntArr idxL;
	ebs_FloatArr simL;
	EXPECT_EQ( errorOf( [ & ] { sL.search( rft_IdxCue( 0 ), 3, idxL, simL ); } ), "ert_Error int32 vcs_Exhaustive::search( .... ):\nRelator missing. Call function 'assign' first." );
	sL.assign( gL, rL );
	// The result holds gallery positions, not cue indices: 0.9 at 1, 0.9 at 3, 0.7 at 5, then 0.5
	// at 2.
	EXPECT_EQ( sL.search( rft_IdxCue( 0 ), 4, idxL, simL ), 4 );
	// equal similarities: the lower index first
	const int32 expectL[] = { 1, 3, 5, 2 };
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_EQ( idxL[ iL ], expectL[ iL ] ) << iL;
	EXPECT_FLOAT_EQ( simL[ 3 ], 0.5f );
	// A request for nothing still has to clear the output arrays, which hold four hits from the
	// search before.
	EXPECT_EQ( sL.search( rft_IdxCue( 0 ), 0, idxL, simL ), 0 );
	EXPECT_EQ( idxL.size(), 0 );
	// A request beyond the gallery is cut to its six cues. The last hit is position 4 with -0.2,
	// so negative similarities are ranked and not dropped.
	EXPECT_EQ( sL.search( rft_IdxCue( 0 ), 50, idxL, simL ), 6 );
	EXPECT_EQ( idxL[ 5 ], 4 );
	EXPECT_FLOAT_EQ( simL[ 5 ], -0.2f );

	// against a sorted reference on a larger gallery
	rft_MatrixRelator bigL( 301, 0.0f );
	// The values repeat after 101 steps, which puts many ties into the 300 cues. The top value 1.0
	// arises at iL = 30, 131 and 232 (30 * 37 = 1110 = 10 * 101 + 100), so positions 29, 130 and
	// 231 have to come first, in that order.
	for( int32 iL = 1; iL <= 300; iL++ ) bigL.set( 0, iL, float( ( iL * 37 ) % 101 ) / 100.0f );
	const ebs_ObjectArr g2L = gallery( 1, 300 );
	// The same searcher is assigned a second time, so the new gallery and relator have to replace
	// the first pair completely.
	sL.assign( g2L, bigL );
	sL.search( rft_IdxCue( 0 ), 20, idxL, simL );
	std::vector< int32 > refL( 300 );
	for( int32 iL = 0; iL < 300; iL++ ) refL[ size_t( iL ) ] = iL;
	// The reference starts in ascending order and is sorted stably, so equal similarities keep the
	// lower index first; std::sort would not guarantee that. The index aA + 1 reads row 0 of the
	// matrix, the probe's row.
	std::stable_sort( refL.begin(), refL.end(), [ & ]( int32 aA, int32 bA ) { return bigL.simE[ size_t( aA + 1 ) ] > bigL.simE[ size_t( bA + 1 ) ]; } );
	for( int32 iL = 0; iL < 20; iL++ ) EXPECT_EQ( idxL[ iL ], refL[ size_t( iL ) ] ) << iL;
}

TEST_F( SearcherTest, ClusteredSearchVisitsTheBestClusters )
{
	vcs_RandomFlatCluster sL;
	ebs_IntArr idxL;
	ebs_FloatArr simL;
	const ebs_ObjectArr gL = gallery( 1, 8 );
	rft_MatrixRelator rL( 10, 0.0f );
	EXPECT_EQ( errorOf( [ & ] { sL.assign( gL, rL ); } ), "ert_Error void vcs_RandomFlatCluster::assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA ):\n" + THREADS );
	EXPECT_EQ( errorOf( [ & ] { sL.clusterStep(); } ), "ert_Error int32 vcs_RandomFlatCluster::clusterStep():\n" + THREADS );
	esm_OutMemStream outL( esm_IO_BINARY );
	EXPECT_EQ( errorOf( [ & ] { sL.saveClusterData( outL ); } ), "ert_Error void vcs_RandomFlatCluster::saveClusterData( esm_OutStream& outA ) const:\n" + THREADS );
	esm_InMemStream inL( "", 0, esm_IO_BINARY );
	EXPECT_EQ( errorOf( [ & ] { sL.loadClusterData( inL ); } ), "ert_Error void vcs_RandomFlatCluster::loadClusterData( esm_InStream& inA ):\n" + THREADS );
	const std::string sigL = "ert_Error int32 vcs_RandomFlatCluster::search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const:\n";
	// Searching is not among the refused operations: the failure reported here is the absent
	// relator, not the thread message.
	EXPECT_EQ( errorOf( [ & ] { sL.search( rft_IdxCue( 0 ), 3, idxL, simL ); } ), sigL + "relator missing ('assign' was not called)" );

	// a clustering set up by hand: clusters { 0, 1, 2 } { 3, 4 } { 5, 6, 7 }, representatives 0, 3, 5
	sL.relatorE = rL;
	sL.galleryE.size( 8 );
	// The gallery array stores addresses of the cues inside gL, so gL has to stay alive and
	// unchanged for the searches below.
	for( int32 iL = 0; iL < 8; iL++ ) sL.galleryE[ iL ] = &static_cast< const evc_Cue& >( gL.object( iL ) );
	// The first three entries are the representatives; the other members follow, grouped by
	// cluster.
	const int32 membersL[] = { 0, 3, 5, 1, 2, 4, 6, 7 };
	// Cluster c owns the member entries from startsL[ c ] up to, but not including, startsL[ c + 1
	// ]. Cluster 0 takes entries 3 and 4 (cues 1 and 2), cluster 1 entry 5 (cue 4), cluster 2
	// entries 6 and 7 (cues 6 and 7).
	const int32 startsL[] = { 3, 5, 6, 8 };
	sL.membersE.size( 8 );
	for( int32 iL = 0; iL < 8; iL++ ) sL.membersE[ iL ] = membersL[ iL ];
	sL.clusterStartsE.size( 4 );
	for( int32 iL = 0; iL < 4; iL++ ) sL.clusterStartsE[ iL ] = startsL[ iL ];
	sL.builtClustersE = 3;
	const float simsL[] = { 0.5f, 0.4f, 0.45f, 0.8f, 0.95f, 0.2f, 0.99f, 0.1f };
	for( int32 iL = 0; iL < 8; iL++ ) rL.set( 0, iL + 1, simsL[ iL ] );
	// The relator is handed over again after its similarities are filled in, so the searches work
	// on the new values.
	sL.relatorE = rL;
	sL.clustersE = 3;
	sL.searchDensityE = 0.0f; // still one cluster: the one of representative 3
	EXPECT_EQ( sL.probedClusters(), 1 );
	EXPECT_EQ( sL.search( rft_IdxCue( 0 ), 4, idxL, simL ), 4 );
	// Representatives are candidates even when their cluster is not visited. That is why 0 (0.5)
	// and 5 (0.2) appear behind 4 (0.95) and 3 (0.8), while 2 (0.45) and 1 (0.4) are passed over
	// despite beating 5.
	const int32 expectL[] = { 4, 3, 0, 5 }; // 6 (0.99) lies in an unvisited cluster
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_EQ( idxL[ iL ], expectL[ iL ] ) << iL;
	sL.searchDensityE = 5.0f; // capped at the built clusters
	EXPECT_EQ( sL.probedClusters(), 3 );
	// With all three clusters visited, the eight gallery cues are all candidates, and cue 6 with
	// 0.99 now leads.
	EXPECT_EQ( sL.search( rft_IdxCue( 0 ), 20, idxL, simL ), 8 );
	EXPECT_EQ( idxL[ 0 ], 6 );
	// The number of clusters to visit is computed from the configured count, 20 * 0.25 = 5, but
	// limited by the count that was really built.
	sL.clustersE = 20;
	sL.searchDensityE = 0.25f;
	sL.builtClustersE = 3;
	EXPECT_EQ( sL.probedClusters(), 3 ); // lrint( 5.0 ) = 5, lowered to 3
	// The index arrays are still valid here, so the flag alone makes the search refuse.
	sL.readyE = false;
	EXPECT_EQ( errorOf( [ & ] { sL.search( rft_IdxCue( 0 ), 3, idxL, simL ); } ), sigL + "Search engine is not ready for search; assignment and/or clustering missing" );
	sL.readyE = true;
	// Valid gallery positions are 0 to 7, so one entry of 8 is enough to reject the whole
	// clustering.
	sL.membersE[ 7 ] = 8; // outside the gallery
	EXPECT_EQ( errorOf( [ & ] { sL.search( rft_IdxCue( 0 ), 3, idxL, simL ); } ), sigL + "Index array mismatch (possibly incorrct cluster data loaded)" );
	// Seven members fit neither the gallery of eight cues nor the last start value 8, and this
	// mismatch is reported with the same message.
	sL.membersE.size( 7, true );
	EXPECT_EQ( errorOf( [ & ] { sL.search( rft_IdxCue( 0 ), 3, idxL, simL ); } ), sigL + "Index array mismatch (possibly incorrct cluster data loaded)" );
}

TEST_F( SearcherTest, StreamFormsAndFactory )
{
	vcs_RandomFlatCluster sL;
	sL.randomSeedE = 7;
	sL.clustersE = 20;
	sL.searchDensityE = 0.25f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcs_RandomFlatCluster rL = fromData< vcs_RandomFlatCluster >( toText( sL, typeL ), typeL );
		EXPECT_EQ( rL.randomSeedE, 7u );
		EXPECT_EQ( rL.clustersE, 20 );
		EXPECT_FLOAT_EQ( rL.searchDensityE, 0.25f );
	}
	// The exhaustive searcher writes its class name and version and no settings.
	EXPECT_EQ( toText( vcs_Exhaustive() ), "vcs_Exhaustive 1.00\n" );
	delete vcs_create( vcs_Exhaustive_ID );
	EXPECT_EQ( errorOf( [] { delete vcs_create( vcs_NoClass_ID ); } ), "ert_Error ebs_Object* vcs_create( uint32 classIdA ): creation of class 'vcs_NoClass' is disabled or not implemented" );
	// The message prints the id in decimal: 0x426003 is 4349955.
	EXPECT_EQ( errorOf( [] { delete vcs_create( 0x426003 ); } ), "ert_Error ebs_Object* vcs_create( uint32 classIdA ): cannot create class of type number '4349955' class is not registred" );
}
