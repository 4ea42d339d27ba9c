// The OpenCV side of the Gabor benchmark: the same 24 kernels convolved over the working image.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "gabor_bench_texture.h"

static void BM_OpenCvGaborConvolutionPerFace( benchmark::State& stateA )
{
	cv::setNumThreads( 1 );
	const std::vector< unsigned char > imageL = gabor_bench::texture();
	cv::Mat workL( 128, 128, CV_32F );
	for( int yL = 0; yL < 128; yL++ )
		for( int xL = 0; xL < 128; xL++ ) workL.at< float >( yL, xL ) = imageL[ size_t( ( yL + 16 ) * gabor_bench::SIDE + xL + 16 ) ];
	// the same bank: |k| = pi/2 x 0.707^l, width sigma / |k| = 2 pi / |k| (the wavelength)
	std::vector< std::pair< cv::Mat, cv::Mat > > bankL;
	for( int lL = 0; lL < 3; lL++ )
		for( int dL = 0; dL < 8; dL++ )
		{
			const double kL = M_PI / 2 * std::pow( 1 / std::sqrt( 2.0 ), lL ), lambdaL = 2 * M_PI / kL, sigmaL = 2 * M_PI / kL;
			const int sizeL = 2 * int( std::ceil( 2.5 * sigmaL ) ) + 1;
			const double thetaL = dL * M_PI / 8;
			bankL.emplace_back( cv::getGaborKernel( cv::Size( sizeL, sizeL ), sigmaL, thetaL, lambdaL, 1.0, 0.0, CV_32F ),
			                    cv::getGaborKernel( cv::Size( sizeL, sizeL ), sigmaL, thetaL, lambdaL, 1.0, M_PI / 2, CV_32F ) );
		}
	const int nodesL[ 4 ][ 2 ] = { { 44, 50 }, { 84, 50 }, { 64, 80 }, { 64, 100 } };
	cv::Mat reL, imL;
	std::vector< float > jetsL( 4 * 24 );
	for( auto _ : stateA )
	{
		for( size_t kL = 0; kL < bankL.size(); kL++ )
		{
			cv::filter2D( workL, reL, CV_32F, bankL[ kL ].first );
			cv::filter2D( workL, imL, CV_32F, bankL[ kL ].second );
			for( int nL = 0; nL < 4; nL++ )
				jetsL[ size_t( nL ) * 24 + kL ] = std::hypot( reL.at< float >( nodesL[ nL ][ 1 ], nodesL[ nL ][ 0 ] ), imL.at< float >( nodesL[ nL ][ 1 ], nodesL[ nL ][ 0 ] ) );
		}
		benchmark::DoNotOptimize( jetsL.data() );
	}
}
BENCHMARK( BM_OpenCvGaborConvolutionPerFace )->Unit( benchmark::kMicrosecond );
