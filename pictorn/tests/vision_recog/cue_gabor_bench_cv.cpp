// The OpenCV side of the cue-model Gabor benchmark: the same kernel built with
// cv::getGaborKernel and its dot product with the image at the same 100 points.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "cue_gabor_bench.h"
#include "gabor_bench_texture.h"

// Times building the real and imaginary Gabor kernels plus their dot products with the image
// patches. The image is converted to float once, outside the timed loop, while both kernels are
// rebuilt in every iteration. The summed magnitudes go to DoNotOptimize, which keeps the work from
// being removed.
static void BM_OpenCvGaborKernelDotAt100Points( benchmark::State& stateA )
{
	cv::setNumThreads( 1 );
	const std::vector< unsigned char > pL = gabor_bench::texture();
	cv::Mat imageL( gabor_bench::SIDE, gabor_bench::SIDE, CV_32F );
	for( int yL = 0; yL < gabor_bench::SIDE; yL++ )
		for( int xL = 0; xL < gabor_bench::SIDE; xL++ ) imageL.at< float >( yL, xL ) = pL[ size_t( yL * gabor_bench::SIDE + xL ) ];
	// The radius is sqrt( 2 ln 100 ) * 2 pi / 0.7 = 27.2, so halfL is 28 and the patch 57 pixels
	// wide.
	const int halfL = int( std::ceil( cue_gabor_bench::radius() ) );
	const int sizeL = 2 * halfL + 1;
	const double sigmaL = cue_gabor_bench::SIGMA / cue_gabor_bench::K, lambdaL = 2 * M_PI / cue_gabor_bench::K;
	for( auto _ : stateA )
	{
		const cv::Mat reL = cv::getGaborKernel( cv::Size( sizeL, sizeL ), sigmaL, cue_gabor_bench::THETA, lambdaL, 1.0, 0.0, CV_32F );
		// The phase pi / 2 turns the cosine into a negated sine; hypot ignores the sign.
		const cv::Mat imL = cv::getGaborKernel( cv::Size( sizeL, sizeL ), sigmaL, cue_gabor_bench::THETA, lambdaL, 1.0, M_PI / 2, CV_32F );
		double sumL = 0.0;
		for( int iL = 0; iL < cue_gabor_bench::POINTS; iL++ )
		{
			const cv::Mat patchL = imageL( cv::Rect( cue_gabor_bench::x( iL ) - halfL, cue_gabor_bench::y( iL ) - halfL, sizeL, sizeL ) );
			sumL += std::hypot( patchL.dot( reL ), patchL.dot( imL ) );
		}
		benchmark::DoNotOptimize( sumL );
	}
}
BENCHMARK( BM_OpenCvGaborKernelDotAt100Points )->Unit( benchmark::kMicrosecond );
