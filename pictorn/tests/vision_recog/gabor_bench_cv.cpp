// The OpenCV side of the Gabor benchmark: the same 24 kernels over the working image, once
// convolved over the whole image and once applied only at the four nodes (the kernel's dot
// product with the image section under it: filter2D's value there), which is the work the
// creator does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "gabor_bench_texture.h"

namespace
{
	const int NODES[ 4 ][ 2 ] = { { 44, 50 }, { 84, 50 }, { 64, 80 }, { 64, 100 } };

	/** the 128 x 128 float working image */
	cv::Mat workImage()
	{
		const std::vector< unsigned char > imageL = gabor_bench::texture();
		cv::Mat workL( 128, 128, CV_32F );
		for( int yL = 0; yL < 128; yL++ )
			for( int xL = 0; xL < 128; xL++ ) workL.at< float >( yL, xL ) = imageL[ size_t( ( yL + 16 ) * gabor_bench::SIDE + xL + 16 ) ];
		return workL;
	}

	/** the same bank: |k| = pi/2 x 0.707^l, width sigma / |k| = 2 pi / |k| (the wavelength); real and imaginary kernels */
	std::vector< std::pair< cv::Mat, cv::Mat > > gaborBank()
	{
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
		return bankL;
	}

	/** the kernel's value at (xA, yA): its dot product with the image section centred there (inside the image) */
	double atNode( const cv::Mat& workA, const cv::Mat& kernelA, int xA, int yA )
	{
		const int rL = kernelA.cols / 2;
		return workA( cv::Rect( xA - rL, yA - rL, kernelA.cols, kernelA.rows ) ).dot( kernelA );
	}
}

static void BM_OpenCvGaborJetsAtTheNodes( benchmark::State& stateA )
{
	cv::setNumThreads( 1 );
	const cv::Mat workL = workImage();
	const std::vector< std::pair< cv::Mat, cv::Mat > > bankL = gaborBank();
	// the nodes lie a kernel's half width inside the image: the values are filter2D's there
	cv::Mat fullL;
	cv::filter2D( workL, fullL, CV_32F, bankL.back().first );
	const double directL = atNode( workL, bankL.back().first, NODES[ 3 ][ 0 ], NODES[ 3 ][ 1 ] ), filteredL = fullL.at< float >( NODES[ 3 ][ 1 ], NODES[ 3 ][ 0 ] );
	if( std::fabs( directL - filteredL ) > 1e-3 * ( 1.0 + std::fabs( filteredL ) ) )
	{
		stateA.SkipWithError( "the kernel at a node differs from filter2D there" );
		return;
	}
	std::vector< float > jetsL( 4 * 24 );
	for( auto _ : stateA )
	{
		for( size_t kL = 0; kL < bankL.size(); kL++ )
			for( int nL = 0; nL < 4; nL++ )
				jetsL[ size_t( nL ) * 24 + kL ] = float( std::hypot( atNode( workL, bankL[ kL ].first, NODES[ nL ][ 0 ], NODES[ nL ][ 1 ] ),
				                                                      atNode( workL, bankL[ kL ].second, NODES[ nL ][ 0 ], NODES[ nL ][ 1 ] ) ) );
		benchmark::DoNotOptimize( jetsL.data() );
	}
}
BENCHMARK( BM_OpenCvGaborJetsAtTheNodes )->Unit( benchmark::kMicrosecond );

static void BM_OpenCvGaborConvolutionPerFace( benchmark::State& stateA )
{
	cv::setNumThreads( 1 );
	const cv::Mat workL = workImage();
	const std::vector< std::pair< cv::Mat, cv::Mat > > bankL = gaborBank();
	const auto& nodesL = NODES;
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
