// Forward passes of one conv-pool, biased tanh, full and tanh network on a 64 x 64 window:
// the float network against its int8 conversion (work images from one pool).

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "vin_Init.h"
#include "vin_fixtures.h"

namespace
{
	/** 4 channels of 5 x 5 kernels pooled 2 x 2 over 30 x 30 cells: a 64 x 64 front window */
	const vin_NetStack& network()
	{
		static const vin_NetStack netL = []
		{
			vin_init();
			std::mt19937 rngL( 21 );
			std::ostringstream oL;
			vin_NetStack sL;
			const vin_BundledConvPoolFwdLayer cL = vin_fixtures::convPool( 1, 4, vin_ImageSize( 5, 5 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 2, 2 ), vin_ImageSize( 30, 30 ), rngL, oL );
			sL.layerArrE.append() = cL;
			sL.layerArrE.append() = vin_fixtures::biasedTanh( cL.rAreaE, rngL, oL );
			sL.layerArrE.append() = vin_fixtures::full( cL.rAreaE, vin_ImageSize( 1, 1 ), rngL, oL );
			sL.layerArrE.append() = vin_fixtures::area< vin_TanhLayer >( vin_ImageSize( 1, 1 ), "tanh", oL );
			return sL;
		}();
		return netL;
	}

	const vin_Image& front()
	{
		static const vin_Image imageL = []
		{
			std::mt19937 rngL( 22 );
			return vin_fixtures::randomImage( 64, 64, rngL );
		}();
		return imageL;
	}

	void BM_FloatNetwork( benchmark::State& stateA )
	{
		const vin_NetStack& netL = network();
		vin_Image rL( netL.rArea(), 0.0f );
		for( auto _ : stateA )
		{
			netL.fwdMap( front(), rL );
			benchmark::DoNotOptimize( rL.data()[ 0 ] );
		}
	}
	BENCHMARK( BM_FloatNetwork );

	void BM_Int8Network( benchmark::State& stateA )
	{
		const ebs_ObjectRef refL = network().convertToInt8();
		const vin_Int8Net& netL = static_cast< const vin_Int8Net& >( *refL.ptr() );
		vin_Int8Image fL, rL;
		fL = front();
		rL.size( 1, 1, 0, 0 );
		ebs_ObjectStack stackL;
		for( auto _ : stateA )
		{
			netL.fwdMap( fL, rL, stackL );
			benchmark::DoNotOptimize( rL.at( 0, 0 ) );
		}
	}
	BENCHMARK( BM_Int8Network );
}

BENCHMARK_MAIN();
