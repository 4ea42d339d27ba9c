// Toolkit costs beside reference implementations: storing a colour frame in a carrier against
// OpenCV's RGB to YUV conversion (toolkit_bench_cv.cpp), and the expression operator (parsed on every call) against
// the same expression compiled in C++.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vop_Init.h"
#include "vop_ScriptSclOp.h"
#include "vtk/vtk_DCR.h"
#include "vtk/vtk_Init.h"

#include "toolkit_bench_frame.h"

namespace
{
	void BM_CarrierPutImageRgb640x480( benchmark::State& stateA )
	{
		vtk_init();
		const std::vector< uint8_t > rgbL = benchFrame( 640, 480 );
		vtk_DCR dcrL;
		for( auto _ : stateA )
		{
			dcrL.putImage( rgbL.data(), 640, 480, vtk_RGB_BYTE );
			benchmark::ClobberMemory();
		}
	}
	BENCHMARK( BM_CarrierPutImageRgb640x480 );

	const char* const kExpression = "max(0, min(1, 0.5*x*x - 0.2*x + exp(0-x)))";

	void BM_ScriptOperatorMap( benchmark::State& stateA )
	{
		vop_init();
		vop_ScriptSclOp opL;
		opL.stringE = kExpression;
		float xL = 0.0f, sumL = 0.0f;
		for( auto _ : stateA )
		{
			sumL += opL.map( xL );
			xL += 0.001f;
		}
		benchmark::DoNotOptimize( sumL );
	}
	BENCHMARK( BM_ScriptOperatorMap );

	float compiled( float xA )
	{
		const double xL = double( xA );
		return float( std::max( 0.0, std::min( 1.0, 0.5 * ( xL * xL ) - 0.2 * xL + std::exp( 0.0 - xL ) ) ) );
	}

	void BM_CompiledExpression( benchmark::State& stateA )
	{
		float xL = 0.0f, sumL = 0.0f;
		for( auto _ : stateA )
		{
			benchmark::DoNotOptimize( xL );
			sumL += compiled( xL );
			xL += 0.001f;
		}
		benchmark::DoNotOptimize( sumL );
	}
	BENCHMARK( BM_CompiledExpression );
}
BENCHMARK_MAIN();
