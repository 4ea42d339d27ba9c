// Clustering and search speed, each against a plain reference in the same run:
// - vcr_Clusterer on 5,000 synthetic cues (250 identities x 20 variants, 16-dimensional unit
//   vectors) against a single-linkage union-find over the same pairs above the threshold;
// - vcs_Exhaustive on a 10,000-cue gallery against a loop over the similarities with a sort.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "recog_fakes.h"
#include "vcr_Clusterer.h"
#include "vcr_Init.h"
#include "vcs_Init.h"
#include "vcs_Searchers.h"

namespace
{
	/** unit vectors of dimA components near one centre per identity (kA x mA cues) */
	rft_VectorRelator vectors( int32 kA, int32 mA, int32 dimA )
	{
		// The seed is fixed, so equal arguments give equal vectors. Each benchmark and its
		// reference rely on this to work on the same data.
		rft_VectorRelator rL;
		rL.dimE = dimA;
		std::mt19937 genL( 5 );
		std::normal_distribution< double > normL( 0.0, 1.0 );
		for( int32 iL = 0; iL < kA; iL++ )
		{
			std::vector< double > cL( static_cast< size_t >( dimA ) );
			for( double& xL : cL ) xL = normL( genL );
			for( int32 jL = 0; jL < mA; jL++ )
			{
				double lenL = 0.0;
				std::vector< float > pL( static_cast< size_t >( dimA ) );
				for( int32 dL = 0; dL < dimA; dL++ )
				{
					pL[ size_t( dL ) ] = float( cL[ size_t( dL ) ] + 0.3 * normL( genL ) );
					lenL += double( pL[ size_t( dL ) ] ) * pL[ size_t( dL ) ];
				}
				for( float& xL : pL ) xL = float( xL / std::sqrt( lenL ) );
				// Vectors lie one after the other: cue i starts at i * dimA, and cues i with the
				// same i / mA belong to one identity.
				rL.vecE.insert( rL.vecE.end(), pL.begin(), pL.end() );
			}
		}
		return rL;
	}

	const int32 N_CUES = 5000;

	// The list is shared by the benchmarks and only grows, so it may be longer than nA; callers go
	// by their own count. Growing rebuilds it and invalidates pointers to its elements.
	std::vector< rft_IdxCue >& cues( int32 nA )
	{
		static std::vector< rft_IdxCue > cuesL;
		if( int32( cuesL.size() ) < nA )
		{
			cuesL.clear();
			for( int32 iL = 0; iL < nA; iL++ ) cuesL.emplace_back( iL );
		}
		return cuesL;
	}

	void BM_CueClusterer( benchmark::State& stateA )
	{
		rft_init();
		vcr_init();
		// 250 x 20 must equal N_CUES, since the cue numbers index these vectors. The data is made
		// before the loop and is not timed.
		const rft_VectorRelator relL = vectors( 250, 20, 16 );
		std::vector< rft_IdxCue >& cL = cues( N_CUES );
		vcr_Clusterer clL;
		for( auto _ : stateA )
		{
			// Each round starts from a fresh array, so filling it is part of the measured time.
			evc_CueInfoArr aL;
			aL.size( N_CUES );
			for( int32 iL = 0; iL < N_CUES; iL++ ) aL[ iL ].cuePtrE = &cL[ size_t( iL ) ];
			benchmark::DoNotOptimize( clL.createClusters( relL, 0.8f, aL ) );
		}
	}
	BENCHMARK( BM_CueClusterer )->Unit( benchmark::kMillisecond );

	// Halves the path while climbing: each visited entry is pointed at its grandparent. In the
	// chain 3 -> 2 -> 1 -> 0, a search from 3 sets parent[3] to 1, goes on from 1 and returns 0.
	int32 findRoot( std::vector< int32 >& parentA, int32 iA )
	{
		while( parentA[ size_t( iA ) ] != iA ) iA = parentA[ size_t( iA ) ] = parentA[ size_t( parentA[ size_t( iA ) ] ) ];
		return iA;
	}

	void BM_UnionFindReference( benchmark::State& stateA )
	{
		const rft_VectorRelator relL = vectors( 250, 20, 16 );
		for( auto _ : stateA )
		{
			// the same cached pairs, then single linkage
			std::vector< std::vector< std::pair< int32, float > > > rowsL( static_cast< size_t >( N_CUES ) );
			// Each unordered pair is taken once, 5000 * 4999 / 2 = 12,497,500 similarities per
			// round.
			for( int32 iL = 0; iL < N_CUES; iL++ )
				for( int32 jL = iL + 1; jL < N_CUES; jL++ )
				{
					const float sL = relL.sim( iL, jL );
					if( sL > 0.8f ) rowsL[ size_t( iL ) ].emplace_back( jL, sL );
				}
			std::vector< int32 > parentL( static_cast< size_t >( N_CUES ) );
			std::iota( parentL.begin(), parentL.end(), 0 );
			// Shortening paths does not change any root, so the order in which the two searches
			// run does not matter. If both roots are equal, the assignment changes nothing.
			for( int32 iL = 0; iL < N_CUES; iL++ )
				for( const auto& pL : rowsL[ size_t( iL ) ] ) parentL[ size_t( findRoot( parentL, iL ) ) ] = findRoot( parentL, pL.first );
			benchmark::DoNotOptimize( parentL.data() );
		}
	}
	BENCHMARK( BM_UnionFindReference )->Unit( benchmark::kMillisecond );

	const int32 N_GALLERY = 10000;

	void BM_ExhaustiveSearch( benchmark::State& stateA )
	{
		rft_init();
		vcs_init();
		const rft_VectorRelator relL = vectors( 500, 20, 16 );
		std::vector< rft_IdxCue >& cL = cues( N_GALLERY );
		ebs_ObjectArr galleryL;
		for( int32 iL = 0; iL < N_GALLERY; iL++ ) galleryL.append() = cL[ size_t( iL ) ];
		vcs_Exhaustive sL;
		// The gallery is handed over once, before the loop; only the search is timed.
		sL.assign( galleryL, relL );
		ebs_IntArr idxL;
		ebs_FloatArr simL;
		int32 probeL = 0;
		for( auto _ : stateA )
		{
			benchmark::DoNotOptimize( sL.search( cL[ size_t( probeL ) ], 20, idxL, simL ) );
			// 7 and 10000 have no common factor, so the probes pass through the whole gallery
			// before one repeats.
			probeL = ( probeL + 7 ) % N_GALLERY;
		}
	}
	BENCHMARK( BM_ExhaustiveSearch )->Unit( benchmark::kMicrosecond );

	void BM_SortedLoopReference( benchmark::State& stateA )
	{
		const rft_VectorRelator relL = vectors( 500, 20, 16 );
		std::vector< std::pair< float, int32 > > allL( static_cast< size_t >( N_GALLERY ) );
		int32 probeL = 0;
		for( auto _ : stateA )
		{
			// Similarities are negated so that ascending order puts the best first; ties go to the
			// lower index. The list is refilled each round because sorting reorders it.
			for( int32 iL = 0; iL < N_GALLERY; iL++ ) allL[ size_t( iL ) ] = { -relL.sim( probeL, iL ), iL };
			// Only the first 20 places are put in order, matching the 20 hits asked of the
			// searcher.
			std::partial_sort( allL.begin(), allL.begin() + 20, allL.end() );
			benchmark::DoNotOptimize( allL.data() );
			probeL = ( probeL + 7 ) % N_GALLERY;
		}
	}
	BENCHMARK( BM_SortedLoopReference )->Unit( benchmark::kMicrosecond );
}

BENCHMARK_MAIN();
