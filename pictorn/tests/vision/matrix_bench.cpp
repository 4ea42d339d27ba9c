#include <benchmark/benchmark.h>

#include <cmath>
#include "ets_Matrices.h"
#include "vision_init_all.h"

// Plain-loop dense products and the Gauss-Jordan solver; compare against an
// optimised BLAS on the same machine to know the gap.
namespace
{
	ets_FloatMat filled( int32 nA, float seedA )
	{
		ets_FloatMat mL( nA, nA );
		for( int32 rL = 0; rL < nA; rL++ )
			for( int32 cL = 0; cL < nA; cL++ ) mL[ rL ][ cL ] = std::sin( seedA + float( rL * nA + cL ) ) + ( rL == cL ? float( nA ) : 0.0f );
		return mL;
	}

	void multiply( benchmark::State& stateA )
	{
		vision_test::initAll();
		int32 nL = int32( stateA.range( 0 ) );
		ets_FloatMat aL = filled( nL, 0.5f ), bL = filled( nL, 1.5f );
		for( auto _ : stateA ) benchmark::DoNotOptimize( aL * bL );
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * nL * nL * nL );
	}

	void solve( benchmark::State& stateA )
	{
		vision_test::initAll();
		int32 nL = int32( stateA.range( 0 ) );
		ets_FloatMat aL = filled( nL, 0.5f );
		ets_FloatVec bL( nL );
		bL.fill( 1.0f );
		bool okL = false;
		for( auto _ : stateA ) benchmark::DoNotOptimize( aL.solve( bL, &okL ) );
	}
}

BENCHMARK( multiply )->Arg( 64 )->Arg( 256 );
BENCHMARK( solve )->Arg( 64 )->Arg( 256 );

BENCHMARK_MAIN();
