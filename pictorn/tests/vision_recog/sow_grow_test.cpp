// Sow-grow clustering: seeds and growth, fusion, pruning, splitting, blocks of the pairs cap,
// image stamps, assignment, seed subsets, a synthetic gallery and the stream forms.

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "recog_fakes.h"
#include "recog_gallery.h"
#include "vfr_Init.h"
#include "vfr_SowGrow.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Only the init call is shared; clusterers, relators and id arrays are built inside the tests,
	// so no labels pass from one test to another.
	class SowGrowTest : public testing::Test
	{
	protected:
		void SetUp() override { rft_init(); }
	};

	// Cue p carries index p and the p-th stamp of the list. Cues beyond the end of the list get
	// stamp 0.
	ebs_ObjectArr cues( int32 nA, std::initializer_list< uint32 > stampsA = {} )
	{
		ebs_ObjectArr aL;
		std::vector< uint32 > sL( stampsA );
		for( int32 iL = 0; iL < nA; iL++ ) aL.append() = rft_IdxCue( iL, -1.0f, size_t( iL ) < sL.size() ? sL[ size_t( iL ) ] : 0u );
		return aL;
	}

	// The value -1 marks a cue without a cluster. Clusterers read and write this array in place,
	// so tests fill it anew before an independent run.
	ebs_IntArr ids( int32 nA, int32 valueA = -1 )
	{
		ebs_IntArr aL;
		aL.size( nA );
		for( int32 iL = 0; iL < nA; iL++ ) aL[ iL ] = valueA;
		return aL;
	}

	/** the cues firstA ... lastA all linked with simA */
	void clique( rft_MatrixRelator& rA, int32 firstA, int32 lastA, float simA )
	{
		for( int32 iL = firstA; iL <= lastA; iL++ )
			for( int32 jL = iL + 1; jL <= lastA; jL++ ) rA.set( iL, jL, simA );
	}

	// Counts the cues per id. Cues without a cluster are counted too, under the key -1.
	std::map< int32, int32 > sizes( const ebs_IntArr& idsA )
	{
		std::map< int32, int32 > mL;
		for( int32 iL = 0; iL < idsA.size(); iL++ ) mL[ idsA[ iL ] ]++;
		return mL;
	}
}

TEST_F( SowGrowTest, TwoLinkedCuesMakeOneCluster )
{
	vfr_SowGrowClusterer cL;
	rft_MatrixRelator rL( 4, 0.0f );
	rL.set( 1, 2, 0.8f );
	ebs_IntArr iL = ids( 4 );
	// The return value is the number of new clusters, not of labelled cues. Cues 0 and 3 have no
	// link and keep -1.
	EXPECT_EQ( cL.createClusters( cues( 4 ), rL, iL ), 1 );
	EXPECT_EQ( iL[ 0 ], -1 );
	EXPECT_EQ( iL[ 1 ], 0 );
	EXPECT_EQ( iL[ 2 ], 0 );
	EXPECT_EQ( iL[ 3 ], -1 );
	// the next run numbers on from the largest id
	rL.set( 0, 3, 0.75f );
	// Existing labels are respected: cues 1 and 2 keep id 0, and the new pair gets 1. Without
	// this, repeated runs on one id array would mix up clusters.
	EXPECT_EQ( cL.createClusters( cues( 4 ), rL, iL ), 1 );
	EXPECT_EQ( iL[ 0 ], 1 );
	EXPECT_EQ( iL[ 3 ], 1 );
	// nothing left to cluster; an empty collection
	EXPECT_EQ( cL.createClusters( cues( 4 ), rL, iL ), 0 );
	ebs_IntArr noneL;
	EXPECT_EQ( cL.createClusters( ebs_ObjectArr(), rL, noneL ), 0 );
	EXPECT_EQ( cL.assignClusters( ebs_ObjectArr(), rL, noneL, -1 ), 0 );
	// a threshold above the link
	ebs_IntArr highL = ids( 4 );
	// A threshold passed in takes the place of the clusterer's own, and the link of 0.8 falls
	// below 0.85.
	EXPECT_EQ( cL.createClusters( cues( 4 ), rL, highL, 0.85f ), 0 );
	EXPECT_EQ( highL[ 1 ], -1 );
	// The id array must have one entry per cue; three entries for four cues are an error and are
	// not filled up.
	EXPECT_NE( errorOf( [ & ] { ebs_IntArr shortL = ids( 3 ); cL.createClusters( cues( 4 ), rL, shortL ); } ), "" );
}

TEST_F( SowGrowTest, LargeClustersAreSplitRoundRobin )
{
	vfr_SowGrowClusterer cL;
	rft_MatrixRelator rL( 25, 0.0f );
	clique( rL, 0, 24, 0.8f );
	ebs_IntArr iL = ids( 25 );
	// The -1 leaves the threshold to the clusterer, and 10 is the largest cluster size allowed.
	// For 25 cues that takes three clusters, since two could hold only 20.
	EXPECT_EQ( cL.createClusters( cues( 25 ), rL, iL, -1, 10 ), 3 );
	const std::map< int32, int32 > sL = sizes( iL );
	EXPECT_EQ( sL.at( 0 ), 9 );
	EXPECT_EQ( sL.at( 1 ), 8 );
	EXPECT_EQ( sL.at( 2 ), 8 );
	// Dealing in turn keeps the sizes within one of each other: cue 3 goes to cluster 0 again, cue
	// 4 to cluster 1, and the 25th cue makes cluster 0 the one with nine.
	for( int32 kL = 0; kL < 25; kL++ ) EXPECT_EQ( iL[ kL ], kL % 3 ) << kL;
}

TEST_F( SowGrowTest, DenselyLinkedClustersFuse )
{
	rft_MatrixRelator rL( 10, 0.0f );
	clique( rL, 0, 5, 0.9f );
	clique( rL, 6, 9, 0.9f );
	rL.set( 0, 6, 0.75f );
	rL.set( 1, 7, 0.75f );
	rL.set( 2, 8, 0.75f );
	vfr_SowGrowClusterer cL;
	ebs_IntArr iL = ids( 10 );
	// The three cross links are not enough to join the groups under the default settings. The
	// sizes are looked up through a member cue, so the check does not depend on which group is
	// numbered first.
	EXPECT_EQ( cL.createClusters( cues( 10 ), rL, iL ), 2 );
	EXPECT_EQ( sizes( iL ).at( iL[ 0 ] ), 6 );
	EXPECT_EQ( sizes( iL ).at( iL[ 9 ] ), 4 );
	// 3 links > 4 x 0.5: the smaller joins the larger
	cL.paramE.fuseThrE = 0.5f;
	iL = ids( 10 );
	EXPECT_EQ( cL.createClusters( cues( 10 ), rL, iL ), 1 );
	EXPECT_EQ( sizes( iL ).at( 0 ), 10 );
	// The bound is the size of the smaller cluster times the threshold, 4 * 0.8 = 3.2, and the
	// number of links has to exceed it.
	cL.paramE.fuseThrE = 0.8f; // 3 links are not above 3.2
	iL = ids( 10 );
	EXPECT_EQ( cL.createClusters( cues( 10 ), rL, iL ), 2 );
}

TEST_F( SowGrowTest, PairsCapCutsBlocksLastFirst )
{
	vfr_SowGrowClusterer cL;
	cL.paramE.createClustersPairsCapE = 16;
	rft_MatrixRelator rL( 10, 0.0f );
	clique( rL, 0, 9, 0.8f );
	ebs_IntArr iL = ids( 10 );
	// The relator counts its comparisons here, which is how the test sees that pairs across blocks
	// are never evaluated.
	rL.callsE = 0;
	EXPECT_EQ( cL.createClusters( cues( 10 ), rL, iL ), 3 );
	// blocks 0-2, 3-5, 6-9: 3 + 3 + 6 pairs
	EXPECT_EQ( rL.callsE, 12 );
	// Cues in different blocks are not compared, so the one clique falls into three clusters. The
	// blocks run from the end, which gives cues 6 to 9 the first id.
	for( int32 kL = 0; kL < 10; kL++ ) EXPECT_EQ( iL[ kL ], kL < 3 ? 2 : kL < 6 ? 1 : 0 ) << kL;
	cL.paramE.createClustersPairsCapE = -1;
	iL = ids( 10 );
	rL.callsE = 0;
	EXPECT_EQ( cL.createClusters( cues( 10 ), rL, iL ), 1 );
	// Without a cap all cues form one block and each unordered pair is compared once: 10 * 9 / 2 =
	// 45.
	EXPECT_EQ( rL.callsE, 45 );
}

TEST_F( SowGrowTest, CuesOfOneImageStayApart )
{
	// cues 0 and 1 come from one image, cue 2 from another, all alike
	rft_MatrixRelator rL( 3, 0.0f );
	clique( rL, 0, 2, 0.9f );
	vfr_SowGrowClusterer plainL;
	vfr_SowGrowStampClusterer stampL;
	ebs_IntArr pL = ids( 3 ), sL = ids( 3 );
	// The plain clusterer ignores the image stamps, which makes it the reference for what the
	// similarities alone would give.
	EXPECT_EQ( plainL.createClusters( cues( 3, { 7, 7, 9 } ), rL, pL ), 1 );
	EXPECT_EQ( pL[ 0 ], pL[ 1 ] );
	EXPECT_EQ( stampL.createClusters( cues( 3, { 7, 7, 9 } ), rL, sL ), 1 );
	// Cue 2 still gets a partner, but only one of the cues 0 and 1 may join it. The test leaves
	// open which one.
	EXPECT_NE( sL[ 0 ], sL[ 1 ] );
	// near-duplicates of one image may share a cluster
	rL.set( 0, 1, 0.99f );
	// The labels are reset because a clusterer keeps those it finds; the earlier separation would
	// otherwise survive.
	sL = ids( 3 );
	stampL.createClusters( cues( 3, { 7, 7, 9 } ), rL, sL );
	EXPECT_EQ( sL[ 0 ], sL[ 1 ] );
	// Equal ids alone would also hold if both cues were left at -1, so this makes sure they really
	// share a cluster.
	EXPECT_GE( sL[ 0 ], 0 );
	// two cues of one image and nothing else never form a cluster
	rft_MatrixRelator twoL( 2, 0.0f );
	twoL.set( 0, 1, 0.9f );
	sL = ids( 2 );
	// The similarity 0.9 would be enough for two images; here the common stamp 5 prevents the
	// seed.
	EXPECT_EQ( stampL.createClusters( cues( 2, { 5, 5 } ), twoL, sL ), 0 );
	// assignment keeps the rule too
	ebs_IntArr aL = ids( 3 );
	aL[ 2 ] = 4;
	aL[ 0 ] = 4;
	// The pair returns from 0.99 to 0.9, below the level of a near-duplicate. Cue 1 now resembles
	// cluster 4 but shares its image with member 0.
	rL.set( 0, 1, 0.9f );
	EXPECT_EQ( stampL.assignClusters( cues( 3, { 7, 7, 9 } ), rL, aL, -1 ), 0 );
	// The refused assignment left the labels as they were, so the plain clusterer starts from the
	// same state and adds cue 1.
	EXPECT_EQ( plainL.assignClusters( cues( 3, { 7, 7, 9 } ), rL, aL, -1 ), 1 );
	EXPECT_EQ( aL[ 1 ], 4 );
}

TEST_F( SowGrowTest, AssignmentGrowsExistingClustersOnly )
{
	vfr_SowGrowClusterer cL;
	rft_MatrixRelator rL( 6, 0.0f );
	rL.set( 0, 2, 0.8f );
	rL.set( 2, 3, 0.9f ); // 3 joins through 2 once 2 is in
	rL.set( 1, 4, 0.6f ); // below the threshold
	ebs_IntArr iL = ids( 6 );
	// Assignment does not sow. Although cues 2 and 3 are linked with 0.9, nothing happens while no
	// cue has a cluster.
	EXPECT_EQ( cL.assignClusters( cues( 6 ), rL, iL, -1 ), 0 );
	iL[ 0 ] = 5;
	iL[ 1 ] = 8;
	// Cue 2 joins cluster 5 through cue 0 (0.8), and cue 3 follows through cue 2 (0.9), so labels
	// won during a run serve as anchors at once. The result counts the newly labelled cues.
	EXPECT_EQ( cL.assignClusters( cues( 6 ), rL, iL, -1 ), 2 );
	EXPECT_EQ( iL[ 2 ], 5 );
	EXPECT_EQ( iL[ 3 ], 5 );
	EXPECT_EQ( iL[ 4 ], -1 );
	EXPECT_EQ( iL[ 1 ], 8 );
	// a cap that leaves room for one unlabelled cue per block: the same result
	cL.paramE.assignClustersPairsCapE = 3;
	ebs_IntArr bL = ids( 6 );
	bL[ 0 ] = 5;
	bL[ 1 ] = 8;
	// Cue 3 depends on cue 2 having its label first. The blocks run from the end, so cue 3 is
	// handled too early, while cue 2 still finds its direct link to cue 0.
	cL.assignClusters( cues( 6 ), rL, bL, -1 );
	EXPECT_EQ( bL[ 2 ], 5 );
	EXPECT_EQ( bL[ 3 ], -1 ); // 2 was not labelled when 3's block ran
}

TEST_F( SowGrowTest, SubSetSpreadsOverTheCollection )
{
	vfr_SowGrowClusterer cL;
	rft_MatrixRelator rL( 5, 0.1f );
	for( int32 iL = 0; iL < 5; iL++ ) rL.set( iL, iL, 1.0f );
	rL.set( 3, 0, 0.9f );
	rL.set( 3, 1, 0.8f );
	ebs_IntArr oL;
	// A request for more cues than there are returns all of them in their original order.
	EXPECT_EQ( cL.createClusterSubSet( cues( 5 ), rL, 7, oL ), 5 );
	for( int32 iL = 0; iL < 5; iL++ ) EXPECT_EQ( oL[ iL ], iL );
	EXPECT_EQ( cL.createClusterSubSet( cues( 5 ), rL, 1, oL ), 1 );
	// Row 3 gives 0.81 + 0.64 + 0.01 + 1 + 0.01 = 2.47, more than the other rows reach, so the
	// first pick is the cue that represents the collection best.
	EXPECT_EQ( oL[ 0 ], 3 ); // the largest sum of squared similarities
	EXPECT_EQ( cL.createClusterSubSet( cues( 5 ), rL, 0, oL ), 0 );
	EXPECT_EQ( cL.createClusterSubSet( cues( 5 ), rL, 3, oL ), 3 );
	// The set drops repeats, so a size of 3 proves that no cue was picked twice.
	std::set< int32 > uL( oL.data(), oL.data() + 3 );
	EXPECT_EQ( uL.size(), 3u );
}

TEST_F( SowGrowTest, SyntheticGalleryIsRecovered )
{
	// 6 identities x 8 variants: unit vectors near one centre per identity
	const int32 kL = 6, mL = 8, dimL = 32, nL = kL * mL;
	const rft_MatrixRelator rL = rft_galleryRelator( kL, mL, dimL, 17, 0.35 );
	// One run has no cap. The other allows 900 pairs, fewer than the 48 * 47 / 2 = 1128 of the
	// whole gallery, so it has to work in blocks.
	for( int32 capL : { -1, 900 } )
	{
		vfr_SowGrowClusterer cL;
		cL.paramE.createClustersPairsCapE = capL;
		cL.paramE.simThrE = 0.6f;
		ebs_IntArr iL = ids( nL );
		ebs_ObjectArr galleryL = cues( nL );
		cL.createClusters( galleryL, rL, iL );
		// Blocks can leave cues behind whose partners were in another block; the assignment gives
		// them a second chance against the clusters found.
		if( capL != -1 ) cL.assignClusters( galleryL, rL, iL, -1 );
		// every found cluster holds one identity
		std::map< int32, std::set< int32 > > truthL;
		// Cues are ordered by identity, so pL / mL is the true one: cue 17 belongs to identity 2.
		// Cues without a cluster are left out.
		for( int32 pL = 0; pL < nL; pL++ )
			if( iL[ pL ] >= 0 ) truthL[ iL[ pL ] ].insert( pL / mL );
		// With a cap one identity may end up in several clusters, but no cluster may mix
		// identities.
		for( const auto& eL : truthL ) EXPECT_EQ( eL.second.size(), 1u ) << "cluster " << eL.first << " cap " << capL;
		if( capL == -1 )
		{
			// The stricter result holds only without blocks: six clusters, and below, each cue has
			// the id of the first variant of its identity (cue 17 is checked against cue 16). An
			// identity left entirely at -1 would make this count too small.
			EXPECT_EQ( truthL.size(), size_t( kL ) );
			for( int32 pL = 0; pL < nL; pL++ ) EXPECT_EQ( iL[ pL ], iL[ pL - pL % mL ] ) << pL;
		}
	}
}

TEST_F( SowGrowTest, StreamFormsAndDeprecatedRelators )
{
	vfr_SowGrowStampClusterer cL;
	cL.paramE.simThrE = 0.65f;
	cL.paramE.createClustersPairsCapE = -1;
	const std::string tL = toText( cL );
	// The text is matched with its padding and line ends, so this fixes the layout as well as the
	// default value.
	EXPECT_NE( tL.find( "\nfuse thr =                  1\n" ), std::string::npos ) << tL;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfr_SowGrowStampClusterer rL = fromData< vfr_SowGrowStampClusterer >( toText( cL, typeL ), typeL );
		EXPECT_FLOAT_EQ( rL.paramE.simThrE, 0.65f );
		EXPECT_EQ( rL.paramE.createClustersPairsCapE, -1 );
	}
	std::string badL = tL;
	// The first -1 in the text is the pairs cap. While -1 is accepted as no cap, 0 would allow no
	// pair at all and is refused on reading.
	badL.replace( badL.find( "-1" ), 2, "0" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_SowGrowStampClusterer >( badL ); } ).find( "create clusters pairs cap (0) < 1" ), std::string::npos );
	// The conversion checks the exact class: even a closely related clusterer that has a parameter
	// set of the same kind is not taken.
	EXPECT_NE( errorOf( [ & ] { vfr_SowGrowClusterer pL; pL = static_cast< const ebs_Object& >( cL ); } ).find( "cannot convert class 'vfr_SowGrowStampClusterer&' into 'vfr_SowGrowClusterer&'" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { cL.setThreads( 2 ); } ).find( "only supports one thread" ), std::string::npos );

	vfr_AdvancedSowGrowRelator aL;
	const std::string aTextL = toText( aL );
	EXPECT_NE( aTextL.find( "compare to cluster norm =    vfr_SIM_NORM_MAX" ), std::string::npos ) << aTextL;
	// A deprecated relator can still be created and written; only reading it back fails, and the
	// message is compared in full.
	EXPECT_EQ( errorOf( [ & ] { fromData< vfr_AdvancedSowGrowRelator >( aTextL ); } ),
	           "ert_Error esm_InStream& vfr_AdvancedSowGrowRelator::read( esm_InStream& inA ):\nvfr_AdvancedSowGrowRelator is deprecated and can no longer be used.\n\n"
	           "If this error occurs while loading relator module RELstd_101, please switch\nto RELstd_102." );
	vfr_SowGrowClusterRelator oL;
	EXPECT_EQ( errorOf( [ & ] { fromData< vfr_SowGrowClusterRelator >( toText( oL, esm_IO_BINARY ), esm_IO_BINARY ); } ),
	           "ert_Error esm_InStream& vfr_SowGrowClusterRelator::read( esm_InStream& inA ):\nvfr_SowGrowClusterRelator is deprecated and can no longer be used.\n\n"
	           "If this error occurs while loading relator module RELstd_100, please switch\nto RELstd_102." );
	rft_MatrixRelator rL( 4, 0.0f );
	rL.set( 1, 2, 0.8f );
	ebs_IntArr iL = ids( 4 );
	// The deprecation concerns reading alone: an object made directly still clusters.
	EXPECT_EQ( aL.createClusters( cues( 4 ), rL, iL, -1, -1 ), 1 );
}

TEST_F( SowGrowTest, OldClusterRelatorSowsAndGrowsOverTheFullMatrix )
{
	vfr_SowGrowClusterRelator oL;
	// Growing uses a lower threshold than sowing, which lets clusters reach cues that could not
	// start one.
	oL.growSimThrE = 0.5f;
	// 0-1 seeds the cluster at the sow threshold, 2 joins through 1 at the grow threshold only
	rft_MatrixRelator chainL( 4, 0.0f );
	chainL.set( 0, 1, 0.8f );
	chainL.set( 1, 2, 0.6f );
	struct Case
	{
		float thr;
		std::vector< int32 > ids;
	};
	// With -1 the relator uses its own two thresholds, so cue 2 joins with 0.6. A threshold of 0.7
	// replaces the grow threshold as well: the seed with 0.8 remains, but cue 2 stays out.
	for( const Case& cL : { Case{ -1.0f, { 0, 0, 0, -1 } }, Case{ 0.7f, { 0, 0, -1, -1 } } } )
	{
		ebs_IntArr iL = ids( 4 );
		EXPECT_EQ( oL.createClusters( cues( 4 ), chainL, iL, cL.thr, -1 ), 1 ) << cL.thr;
		EXPECT_EQ( std::vector< int32 >( iL.data(), iL.data() + 4 ), cL.ids ) << cL.thr;
	}

	// new ids follow the largest one held; a large cluster is dealt out round robin
	rft_MatrixRelator cliqueL( 26, 0.0f );
	clique( cliqueL, 1, 25, 0.8f );
	ebs_IntArr iL = ids( 26 );
	iL[ 0 ] = 4;
	// The largest id present is 4, so the new ones are 5, 6 and 7. Cue 0 has no links and takes no
	// part, hence the turn starts at cue 1: cues 1, 2, 3 get 5, 6, 7 and cue 4 gets 5 again.
	EXPECT_EQ( oL.createClusters( cues( 26 ), cliqueL, iL, -1, 10 ), 3 );
	for( int32 kL = 1; kL < 26; kL++ ) EXPECT_EQ( iL[ kL ], 5 + ( kL - 1 ) % 3 ) << kL;
	// Another run finds no cue without a label and therefore creates nothing.
	EXPECT_EQ( oL.createClusters( cues( 26 ), cliqueL, iL, -1, 10 ), 0 );

	// assignment: the strongest link to a clustered cue first, a link at the threshold still counts
	rft_MatrixRelator rL( 6, 0.0f );
	rL.set( 0, 2, 0.8f );
	rL.set( 2, 3, 0.9f );
	rL.set( 1, 4, 0.6f );
	for( const Case& cL : { Case{ -1.0f, { 5, 8, 5, 5, -1, -1 } }, Case{ 0.6f, { 5, 8, 5, 5, 8, -1 } } } )
	{
		ebs_IntArr aL = ids( 6 );
		aL[ 0 ] = 5;
		aL[ 1 ] = 8;
		oL.growSimThrE = 0.7f;
		// At the grow threshold 0.7 cues 2 and 3 join cluster 5 and cue 4 stays out. Passing 0.6
		// admits its link of exactly 0.6 to cue 1, so it joins cluster 8 as the third. Cue 5 has
		// no link and stays at -1 both times.
		EXPECT_EQ( oL.assignClusters( cues( 6 ), rL, aL, cL.thr ), cL.thr < 0.0f ? 2 : 3 );
		EXPECT_EQ( std::vector< int32 >( aL.data(), aL.data() + 6 ), cL.ids ) << cL.thr;
	}
}
