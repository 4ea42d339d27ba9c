// The density-based cue clusterer: weights, seeds and pooling, repel and attract groups, new
// caller ids, cache coverage, merging, the synthetic gallery (against sow-grow, the distributed
// clusterer and across memory limits) and the stream form.

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "recog_fakes.h"
#include "recog_gallery.h"
#include "vcr_Clusterer.h"
#include "vcr_Init.h"
#include "vfr_SowGrow.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class CueClustererTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vcr_init();
		}

		/** nA cues with the given caller ids (cluster, repel, attract per cue; missing ones 0) */
		evc_CueInfoArr infos( int32 nA, std::vector< std::vector< int64 > > idsA = {} )
		{
			cuesE.clear();
			for( int32 iL = 0; iL < nA; iL++ ) cuesE.emplace_back( iL );
			evc_CueInfoArr aL;
			aL.size( nA );
			for( int32 iL = 0; iL < nA; iL++ )
			{
				aL[ iL ].cuePtrE = &cuesE[ size_t( iL ) ];
				if( size_t( iL ) < idsA.size() )
				{
					const std::vector< int64 >& vL = idsA[ size_t( iL ) ];
					aL[ iL ].inClusterIdE = vL.size() > 0 ? vL[ 0 ] : 0;
					aL[ iL ].inRepelIdE = vL.size() > 1 ? vL[ 1 ] : 0;
					aL[ iL ].inAttractIdE = vL.size() > 2 ? vL[ 2 ] : 0;
				}
			}
			return aL;
		}

		std::vector< rft_IdxCue > cuesE;
	};

	void clique( rft_MatrixRelator& rA, int32 firstA, int32 lastA, float simA )
	{
		for( int32 iL = firstA; iL <= lastA; iL++ )
			for( int32 jL = iL + 1; jL <= lastA; jL++ ) rA.set( iL, jL, simA );
	}
}

TEST_F( CueClustererTest, WeightsOfSimilarities )
{
	vcr_Clusterer cL;
	EXPECT_NEAR( cL.weight( 0.99f, 0.7f ), 0.0029f, 1e-6 );
	EXPECT_NEAR( cL.weight( 0.9f, 0.7f ), 0.2f, 1e-6 );
	EXPECT_EQ( cL.weight( 0.7f, 0.7f ), 0.0f );
	EXPECT_EQ( cL.weight( 1.5f, 0.7f ), 1.0f );
}

TEST_F( CueClustererTest, SeedsPoolsAndConfidences )
{
	vcr_Clusterer cL;
	rft_MatrixRelator rL( 4, 0.1f );
	evc_CueInfoArr aL = infos( 4 );
	EXPECT_EQ( cL.createClusters( rL, -1.0f, aL ), 0 );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		EXPECT_EQ( aL[ iL ].outClusterIdE, 0 );
		EXPECT_EQ( aL[ iL ].outConfidenceE, 0.0f );
	}
	// two near-identical cues
	rL.set( 1, 3, 0.95f );
	aL = infos( 4 );
	EXPECT_EQ( cL.createClusters( rL, -1.0f, aL ), 1 );
	EXPECT_EQ( aL[ 1 ].outClusterIdE, 1 );
	EXPECT_EQ( aL[ 3 ].outClusterIdE, 1 );
	EXPECT_EQ( aL[ 0 ].outClusterIdE, 0 );
	EXPECT_FLOAT_EQ( std::max( aL[ 1 ].outConfidenceE, aL[ 3 ].outConfidenceE ), 1.0f );
	EXPECT_FLOAT_EQ( std::min( aL[ 1 ].outConfidenceE, aL[ 3 ].outConfidenceE ), 0.95f );
	// links only barely above the threshold: no density to seed
	rft_MatrixRelator weakL( 4, 0.1f );
	weakL.set( 0, 1, 0.70005f );
	aL = infos( 4 );
	EXPECT_EQ( cL.createClusters( weakL, -1.0f, aL ), 0 );
	// new ids after 1, 2, 3
	rft_MatrixRelator twoL( 7, 0.1f );
	clique( twoL, 3, 4, 0.9f );
	clique( twoL, 5, 6, 0.85f );
	aL = infos( 7, { { 1 }, { 2 }, { 3 } } );
	EXPECT_EQ( cL.createClusters( twoL, -1.0f, aL ), 2 );
	std::set< int64 > newL = { aL[ 3 ].outClusterIdE, aL[ 5 ].outClusterIdE };
	EXPECT_EQ( newL, ( std::set< int64 >{ 4, 5 } ) );
	EXPECT_EQ( aL[ 4 ].outClusterIdE, aL[ 3 ].outClusterIdE );
	EXPECT_EQ( aL[ 0 ].outClusterIdE, 1 );
	EXPECT_FLOAT_EQ( aL[ 0 ].outConfidenceE, 1.0f );
}

TEST_F( CueClustererTest, RepelGroupsStayApartUnlessAttracted )
{
	vcr_Clusterer cL;
	rft_MatrixRelator rL( 5, 0.1f );
	clique( rL, 0, 4, 0.9f );
	// cues 0 and 1 come from one image (repel 7)
	evc_CueInfoArr aL = infos( 5, { { 0, 7 }, { 0, 7 } } );
	cL.createClusters( rL, -1.0f, aL );
	EXPECT_TRUE( aL[ 0 ].outClusterIdE == 0 || aL[ 0 ].outClusterIdE != aL[ 1 ].outClusterIdE );
	EXPECT_NE( aL[ 2 ].outClusterIdE, 0 );
	// one attract group overrides the repel group
	aL = infos( 5, { { 0, 7, 3 }, { 0, 7, 3 } } );
	EXPECT_EQ( cL.createClusters( rL, -1.0f, aL ), 1 );
	EXPECT_EQ( aL[ 0 ].outClusterIdE, aL[ 1 ].outClusterIdE );
	EXPECT_NE( aL[ 0 ].outClusterIdE, 0 );
	// assignment keeps the rule: cue 1 may not join cue 0's cluster
	rft_MatrixRelator pairL( 3, 0.1f );
	pairL.set( 0, 1, 0.9f );
	pairL.set( 1, 2, 0.8f );
	aL = infos( 3, { { 5, 7 }, { 0, 7 }, { 6 } } );
	EXPECT_EQ( cL.assignClusters( pairL, -1.0f, aL ), 1 );
	EXPECT_EQ( aL[ 1 ].outClusterIdE, 6 );
	EXPECT_FLOAT_EQ( aL[ 1 ].outConfidenceE, 0.8f );
}

TEST_F( CueClustererTest, EqualPoolSimilaritiesFollowTheHeapOrderOfIds )
{
	// cues 0 and 1 are unclustered, equally close (0.9) to cluster 1 (cue 2) and cluster 2 (cue 3)
	// and closer to each other (0.95): the one pooled first pulls the other into its cluster.
	// Ordering the ids 1, 1, -1, -1 (dense) descending by the kernel's heap sort puts cue 1 before
	// cue 0, so both join cue 3's cluster; an order keeping equal ids in table order joins cue 2's
	vcr_Clusterer cL;
	rft_MatrixRelator rL( 4, 0.1f );
	rL.set( 0, 2, 0.9f );
	rL.set( 1, 3, 0.9f );
	rL.set( 0, 1, 0.95f );
	evc_CueInfoArr aL = infos( 4, { { 0 }, { 0 }, { 1 }, { 2 } } );
	EXPECT_EQ( cL.assignClusters( rL, -1.0f, aL ), 2 );
	EXPECT_EQ( aL[ 1 ].outClusterIdE, 2 );
	EXPECT_FLOAT_EQ( aL[ 1 ].outConfidenceE, 0.9f );
	EXPECT_EQ( aL[ 0 ].outClusterIdE, 2 );
	EXPECT_FLOAT_EQ( aL[ 0 ].outConfidenceE, 0.9f * 0.95f );
}

TEST_F( CueClustererTest, CoverageMergingAndTheFallback )
{
	vcr_Clusterer cL;
	rft_MatrixRelator rL( 9, 0.1f );
	clique( rL, 0, 8, 0.9f );
	cL.setMemoryLimit( 8 * 8 + 8 * 7 + 8 * 6 - 1 ); // about a third of the rows
	cL.setMinEfficiency( 0.5f );
	evc_CueInfoArr aL = infos( 9, { { 4 } } );
	EXPECT_EQ( cL.createClusters( rL, -1.0f, aL ), -1 );
	EXPECT_EQ( aL[ 0 ].outClusterIdE, 4 );
	EXPECT_FLOAT_EQ( aL[ 0 ].outConfidenceE, 1.0f );
	EXPECT_EQ( aL[ 1 ].outClusterIdE, 0 );
	EXPECT_LT( cL.efficiency(), 0.5f );
	EXPECT_EQ( cL.usedMemory(), 8 * ( 7 + 7 + 7 ) ); // the eight unclustered cues, three rows
	// the same limit without a coverage demand: the uncached pairs are computed
	cL.setMinEfficiency( 0.0f );
	aL = infos( 9 );
	EXPECT_EQ( cL.createClusters( rL, -1.0f, aL ), 1 );
	for( int32 iL = 1; iL < 9; iL++ ) EXPECT_EQ( aL[ iL ].outClusterIdE, aL[ 0 ].outClusterIdE );

	// two clusters whose densest members are alike merge into the smaller id
	rft_MatrixRelator mL( 6, 0.1f );
	clique( mL, 0, 2, 0.9f );
	clique( mL, 3, 5, 0.9f );
	// cues 1 and 4 are the densest of their clusters and alike
	mL.set( 1, 0, 0.95f );
	mL.set( 1, 2, 0.95f );
	mL.set( 4, 3, 0.95f );
	mL.set( 4, 5, 0.95f );
	mL.set( 1, 4, 0.8f );
	vcr_Clusterer freeL;
	aL = infos( 6, { { 9 }, { 9 }, { 9 }, { 4 }, { 4 }, { 4 } } );
	EXPECT_EQ( freeL.mergeClusters( mL, -1.0f, aL ), 1 );
	for( int32 iL = 0; iL < 6; iL++ ) EXPECT_EQ( aL[ iL ].outClusterIdE, 4 ) << iL;
	mL.set( 1, 4, 0.1f );
	aL = infos( 6, { { 9 }, { 9 }, { 9 }, { 4 }, { 4 }, { 4 } } );
	EXPECT_EQ( freeL.mergeClusters( mL, -1.0f, aL ), 0 );
	EXPECT_EQ( aL[ 0 ].outClusterIdE, 9 );

	ebs_IntArr subL;
	subL.size( 2 );
	ebs_ObjectArr cuesL;
	for( int32 iL = 0; iL < 6; iL++ ) cuesL.append() = rft_IdxCue( iL );
	const std::string sigL = "ert_Error int32 vcr_Clusterer::createClusterSubSet( .... ) const:\n";
	EXPECT_EQ( errorOf( [ & ] { freeL.createClusterSubSet( cuesL, mL, ebs_IntArr(), subL ); } ),
	           sigL + "No fallback clusterer was defined. Function is not available with this clusterer module." );
	freeL.fallbackClustererE = vcr_ThreadPool();
	EXPECT_EQ( errorOf( [ & ] { freeL.createClusterSubSet( cuesL, mL, ebs_IntArr(), subL ); } ), sigL + "Invalid fallback clusterer (vcr_ThreadPool)" );
	freeL.fallbackClustererE = vfr_SowGrowClusterer();
	EXPECT_EQ( freeL.createClusterSubSet( cuesL, mL, ebs_IntArr(), subL ), 2 );
	freeL.cacheE = vcr_ThreadPool();
	aL = infos( 6 );
	EXPECT_NE( errorOf( [ & ] { freeL.createClusters( mL, -1.0f, aL ); } ).find( "invalid cache object (vcr_ThreadPool)" ), std::string::npos );
}

TEST_F( CueClustererTest, SyntheticGalleryAgreesWithSowGrowAndAcrossLimits )
{
	const int32 kL = 6, mL = 8, dimL = 32, nL = kL * mL;
	const rft_MatrixRelator rL = rft_galleryRelator( kL, mL, dimL, 29, 0.35 );
	// confusion of true identity and found cluster
	auto confusionL = [ & ]( const std::vector< int64 >& idsA )
	{
		std::map< int64, std::set< int32 > > mL2;
		for( int32 pL = 0; pL < nL; pL++ ) mL2[ idsA[ size_t( pL ) ] ].insert( pL / mL );
		return mL2;
	};
	std::vector< std::vector< int64 > > resultsL;
	for( int64 limitL : { int64( -1 ), int64( 2000 ), int64( 0 ) } )
	{
		vcr_Clusterer cL;
		cL.minSimThrE = 0.6f;
		cL.setMemoryLimit( limitL );
		cL.setThreads( limitL == 0 ? 4 : 0 );
		evc_CueInfoArr aL = infos( nL );
		EXPECT_EQ( cL.createClusters( rL, -1.0f, aL ), kL ) << limitL;
		std::vector< int64 > idsL;
		for( int32 pL = 0; pL < nL; pL++ ) idsL.push_back( aL[ pL ].outClusterIdE );
		for( const auto& eL : confusionL( idsL ) ) EXPECT_EQ( eL.second.size(), 1u ) << "cluster " << eL.first << " limit " << limitL;
		resultsL.push_back( idsL );
	}
	EXPECT_EQ( resultsL[ 0 ], resultsL[ 1 ] );
	EXPECT_EQ( resultsL[ 0 ], resultsL[ 2 ] );
	// the distributed clusterer on its complete cache finds the same clusters
	vcr_DistributedClusterer dL;
	dL.minSimThrE = 0.6f;
	evc_CueInfoArr dAL = infos( nL );
	EXPECT_EQ( dL.createClusters( rL, -1.0f, dAL ), kL );
	for( int32 pL = 0; pL < nL; pL++ ) EXPECT_EQ( dAL[ pL ].outClusterIdE, resultsL[ 0 ][ size_t( pL ) ] ) << pL;
	// sow-grow finds the same partition
	vfr_SowGrowClusterer sL;
	sL.paramE.simThrE = 0.6f;
	ebs_IntArr sidL;
	sidL.size( nL );
	for( int32 pL = 0; pL < nL; pL++ ) sidL[ pL ] = -1;
	ebs_ObjectArr cuesL;
	for( int32 pL = 0; pL < nL; pL++ ) cuesL.append() = rft_IdxCue( pL );
	sL.createClusters( cuesL, rL, sidL );
	for( int32 pL = 0; pL < nL; pL++ )
		for( int32 qL = pL + 1; qL < nL; qL++ ) EXPECT_EQ( sidL[ pL ] == sidL[ qL ], resultsL[ 0 ][ size_t( pL ) ] == resultsL[ 0 ][ size_t( qL ) ] ) << pL << " " << qL;
}

TEST_F( CueClustererTest, StreamForm )
{
	vcr_Clusterer cL;
	cL.minSimThrE = 0.65f;
	cL.setMemoryLimit( 1 << 20 );
	vcr_SimCache cacheL;
	cacheL.skipEqualClusterIdE = true;
	cL.cacheE = cacheL;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vcr_Clusterer rL = fromData< vcr_Clusterer >( toText( cL, typeL ), typeL );
		EXPECT_FLOAT_EQ( rL.minSimThrE, 0.65f );
		EXPECT_EQ( rL.memoryLimit(), 1 << 20 );
		EXPECT_EQ( toText( rL, typeL ), toText( cL, typeL ) );
	}
	const vcr_Clusterer oL = fromData< vcr_Clusterer >( "vcr_Clusterer 1.00\n{\n\tthreads = 4\n}\n" );
	EXPECT_EQ( oL.threads(), 4 );
	EXPECT_FLOAT_EQ( oL.maxSimThrE, 0.98f );
	EXPECT_TRUE( oL.supportsThreads() );
}
