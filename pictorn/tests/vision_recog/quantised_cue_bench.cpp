// Cost per stored template of the parity test, a one-bit repair and a checked
// import, against a plain word sum of the same words.

#include <benchmark/benchmark.h>

#include <vector>

#include "vqc_Cue.h"
#include "vqc_Init.h"

namespace
{
	std::vector< uint32 > exchangeTemplate( int32 quantaA )
	{
		vqc_init();
		vqc_AdvancedCue cueL;
		cueL.alloc( quantaA );
		for( int32 kL = 0; kL < quantaA; kL++ ) cueL.quantum( kL, uint32( ( 5 * kL + 1 ) % 16 ) );
		cueL.setupChecks();
		std::vector< uint32 > wL( size_t( cueL.exportSize() ) );
		cueL.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	void BM_WordSum( benchmark::State& stateA )
	{
		std::vector< uint32 > wL = exchangeTemplate( int32( stateA.range( 0 ) ) );
		for( auto _ : stateA )
		{
			uint32 sL = 0;
			for( uint32 vL : wL ) sL += vL;
			benchmark::DoNotOptimize( sL );
		}
	}

	void BM_ParityTest( benchmark::State& stateA )
	{
		std::vector< uint32 > wL = exchangeTemplate( int32( stateA.range( 0 ) ) );
		for( auto _ : stateA ) benchmark::DoNotOptimize( vqc_hammingTest( wL.data(), int32( wL.size() ), 4, 5 ) );
	}

	void BM_FlipAndRepair( benchmark::State& stateA )
	{
		std::vector< uint32 > wL = exchangeTemplate( int32( stateA.range( 0 ) ) );
		for( auto _ : stateA )
		{
			wL[ wL.size() - 1 ] ^= 1u << 17;
			benchmark::DoNotOptimize( vqc_hammingRepair( wL.data(), int32( wL.size() ), 4, 5 ) );
		}
	}

	void BM_CheckedImport( benchmark::State& stateA )
	{
		std::vector< uint32 > wL = exchangeTemplate( int32( stateA.range( 0 ) ) );
		vqc_AdvancedCue cueL;
		for( auto _ : stateA ) benchmark::DoNotOptimize( cueL.importArr( wL.data(), int32( wL.size() ) ) );
	}
}

BENCHMARK( BM_WordSum )->Arg( 128 )->Arg( 2048 );
BENCHMARK( BM_ParityTest )->Arg( 128 )->Arg( 2048 );
BENCHMARK( BM_FlipAndRepair )->Arg( 128 )->Arg( 2048 );
BENCHMARK( BM_CheckedImport )->Arg( 128 )->Arg( 2048 );
BENCHMARK_MAIN();
