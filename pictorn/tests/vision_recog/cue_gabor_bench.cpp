// One Gabor kernel of a cue model evaluated at 100 points of a 160 x 160 texture by the library's
// fixed-point evaluator, against OpenCV building the same kernel (cv::getGaborKernel, real and
// imaginary part) and taking its dot product with the image at the same points (in
// cue_gabor_bench_cv.cpp, apart from the library's headers).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "cue_gabor_bench.h"
#include "eim_ByteImage.h"
#include "gabor_bench_texture.h"
#include "vfv_Gabor.h"

static void BM_CueModelGaborAt100Points( benchmark::State& stateA )
{
	eim_ByteImage imageL( gabor_bench::SIDE, gabor_bench::SIDE, true );
	const std::vector< unsigned char > pL = gabor_bench::texture();
	std::copy( pL.begin(), pL.end(), imageL.data() );
	vfv_Gabor gaborL;
	gaborL.init();
	const ets_Float2DVec waveL( float( cue_gabor_bench::K * std::cos( cue_gabor_bench::THETA ) ), float( cue_gabor_bench::K * std::sin( cue_gabor_bench::THETA ) ) );
	const float lnPrecL = float( std::log( cue_gabor_bench::PRECISION ) );
	for( auto _ : stateA )
	{
		float sumL = 0.0f;
		for( int iL = 0; iL < cue_gabor_bench::POINTS; iL++ )
		{
			const vfv_Complex zL = gaborL.response( imageL, ets_Float2DVec( float( cue_gabor_bench::x( iL ) ), float( cue_gabor_bench::y( iL ) ) ), waveL,
			                                        float( cue_gabor_bench::SIGMA ), lnPrecL );
			sumL += std::hypot( zL.re, zL.im );
		}
		benchmark::DoNotOptimize( sumL );
	}
}
BENCHMARK( BM_CueModelGaborAt100Points )->Unit( benchmark::kMicrosecond );
