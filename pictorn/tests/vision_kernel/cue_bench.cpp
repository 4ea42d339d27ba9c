// The fermi table against the exact logistic, and template similarities of compact cues.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "egc_Fermi.h"
#include "evc_Cue.h"
#include "evc_FloatCue.h"
#include "vision_init_all.h"

namespace
{
	std::vector< float > inputs()
	{
		std::mt19937 genL( 7 );
		std::uniform_real_distribution< float > distL( -12.0f, 12.0f );
		std::vector< float > vL( 1000000 );
		for( float& xL : vL ) xL = distL( genL );
		return vL;
	}

	void BM_FermiTable( benchmark::State& stateA )
	{
		std::vector< float > xL = inputs();
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			for( float vL : xL ) sL += fermi( vL );
			benchmark::DoNotOptimize( sL );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * int64_t( xL.size() ) );
	}
	BENCHMARK( BM_FermiTable );

	void BM_LogisticExp( benchmark::State& stateA )
	{
		std::vector< float > xL = inputs();
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			for( float vL : xL ) sL += 1.0f / ( 1.0f + std::exp( -vL ) );
			benchmark::DoNotOptimize( sL );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * int64_t( xL.size() ) );
	}
	BENCHMARK( BM_LogisticExp );

	std::vector< uint32 > compactTemplate( int32 sizeA, int32 bitsA, unsigned seedA )
	{
		vision_test::initAll();
		std::mt19937 genL( seedA );
		std::normal_distribution< float > distL( 0.0f, 1.0f );
		evc_FloatCue fL;
		fL.vecE.size( sizeA );
		for( int32 iL = 0; iL < sizeA; iL++ ) fL.vecE[ iL ] = distL( genL );
		evc_CompactCue cL;
		cL.create( fL, bitsA );
		std::vector< uint32 > wL( size_t( cL.exportSize() ) );
		cL.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	// a template of 100 nodes of 40 values each, as a face graph's jets give
	void BM_TemplateSim( benchmark::State& stateA )
	{
		int32 bitsL = int32( stateA.range( 0 ) );
		std::vector< uint32 > aL = compactTemplate( 4000, bitsL, 1 );
		std::vector< uint32 > bL = compactTemplate( 4000, bitsL, 2 );
		for( auto _ : stateA ) benchmark::DoNotOptimize( evc_sim( aL.data(), bL.data() ) );
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) );
	}
	BENCHMARK( BM_TemplateSim )->Arg( 4 )->Arg( 8 )->Arg( 16 );
}

BENCHMARK_MAIN();
