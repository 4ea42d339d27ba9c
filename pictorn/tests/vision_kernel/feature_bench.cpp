// Integral images against OpenCV's, a full scan of a cascade over a VGA image (windows per
// second) beside OpenCV's cascade classifier with a stock face cascade on the same image (a
// speed comparison only), and overlap removal of 2,000 hits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"
#include "erf_Scan.h"
#include "opencv_cascade.h"
#include "opencv_reference.h"
#include "vision_init_all.h"

namespace
{
	eim_ByteImage noise( int32 wA, int32 hA )
	{
		vision_test::initAll();
		std::mt19937 rngL( 3 );
		eim_ByteImage iL;
		iL.size( wA, hA );
		for( int32 kL = 0; kL < wA * hA; kL++ ) iL.data()[ kL ] = uint8( rngL() );
		return iL;
	}

	void BM_Integral12MP( benchmark::State& stateA )
	{
		eim_ByteImage srcL = noise( 4000, 3000 );
		eim_IntImage dstL;
		for( auto _ : stateA ) integral( srcL, dstL );
		stateA.SetItemsProcessed( stateA.iterations() * 4000 * 3000 );
	}
	BENCHMARK( BM_Integral12MP )->Unit( benchmark::kMillisecond );

	void BM_OpenCvIntegral12MP( benchmark::State& stateA )
	{
		eim_ByteImage srcL = noise( 4000, 3000 );
		std::vector< int32_t > sumsL( size_t( 4001 ) * 3001 );
		for( auto _ : stateA ) opencv_reference::integralInto( srcL.data(), 4000, 3000, sumsL.data() );
		stateA.SetItemsProcessed( stateA.iterations() * 4000 * 3000 );
	}
	BENCHMARK( BM_OpenCvIntegral12MP )->Unit( benchmark::kMillisecond );

	// a bright-square detector: inner square against each of the four border strips
	erf_CascadeFeature squareModel()
	{
		erf_DbfCentipede cL;
		cL.patchWidthE = cL.patchHeightE = 24;
		int32 innerL[ 4 ] = { 5, 5, 18, 18 };
		int32 stripsL[ 4 ][ 4 ] = { { 0, 0, 23, 3 }, { 0, 20, 23, 23 }, { 0, 0, 3, 23 }, { 20, 0, 23, 23 } };
		// every vote must be for the inner square; all four accept
		for( int32 iL = 0; iL < 4; iL++ ) cL.appendPair( innerL, stripsL[ iL ], 1.0f, iL == 3 ? 3.5f : 10.0f, float( iL ) + 0.5f );
		erf_CascadeFeature fL;
		fL.patchWidthE = fL.patchHeightE = 24;
		fL.refClusterE.append( ets_Float2DVec( 6, 12 ) );
		fL.refClusterE.append( ets_Float2DVec( 18, 12 ) );
		fL.refIdArrE.append( 0 );
		fL.refIdArrE.append( 1 );
		fL.scanParamE = erf_ScanParam( 0.1f, 12.0f, 96.0f, 1.25f );
		fL.append( cL, 0.0f );
		return fL;
	}

	// a dark image with three bright squares of 24, 32 and 48 pixels
	eim_ByteImage squaresVga()
	{
		vision_test::initAll();
		eim_ByteImage srcL;
		srcL.size( 640, 480 );
		for( int32 kL = 0; kL < 640 * 480; kL++ ) srcL.data()[ kL ] = 20;
		const int32 squaresL[ 3 ][ 3 ] = { { 100, 80, 24 }, { 300, 200, 32 }, { 500, 350, 48 } };
		for( const auto& qL : squaresL )
			for( int32 yL = qL[ 1 ]; yL < qL[ 1 ] + qL[ 2 ]; yL++ )
				for( int32 xL = qL[ 0 ]; xL < qL[ 0 ] + qL[ 2 ]; xL++ ) srcL.pixel( xL, yL ) = 220;
		return srcL;
	}

	// the window sizes of the square model's scan: scales 1, 1.25, ... below 96 / 12
	struct Ladder
	{
		int64 windows = 0;
		int32 largestPatch = 0;
	};
	Ladder squareLadder()
	{
		Ladder lL;
		for( float sL = 1.0f; sL < 96.0f / 12.0f; sL *= 1.25f )
		{
			int32 pL = int32( std::lround( 24.0f * sL ) );
			if( pL > 640 || pL > 480 ) break;
			int32 stepL = std::max( 1, int32( std::lround( sL * 0.1f * 12.0f ) ) );
			lL.windows += int64( ( 640 - pL + stepL - 1 ) / stepL ) * ( ( 480 - pL + stepL - 1 ) / stepL );
			lL.largestPatch = pL;
		}
		return lL;
	}

	void BM_ScanVga( benchmark::State& stateA )
	{
		eim_ByteImage srcL = squaresVga();
		eim_IntImage iL;
		erf_CascadeFeature fL = squareModel();
		ets_Float3DVecArr posL;
		ebs_FloatArr actL;
		// windows of one scan: the same ladder and grid as the scan walks
		int64 windowsL = squareLadder().windows;
		// the integral image is made per call, as OpenCV makes its own
		for( auto _ : stateA )
		{
			integral( srcL, iL );
			benchmark::DoNotOptimize( scan( iL, fL, fL.scanParamE, posL, actL, 0.25f, false ) );
		}
		stateA.SetItemsProcessed( stateA.iterations() * windowsL );
	}
	BENCHMARK( BM_ScanVga )->Unit( benchmark::kMillisecond );

	// OpenCV's detectMultiScale with the stock frontal-face cascade over the same image, the same
	// scale factor and window range; windows counted the way OpenCV walks them (the image shrunk
	// by each factor, steps of 2 pixels below factor 2 and of 1 above), on the calling thread only
	void BM_OpenCvCascadeVga( benchmark::State& stateA )
	{
		static opencv_reference::HaarCascade cascadeS( "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml" );
		if( !cascadeS.loaded() )
		{
			stateA.SkipWithError( "no stock cascade (opencv-data)" );
			return;
		}
		// one thread, as the library's scan runs
		opencv_reference::HaarCascade::setThreads( 0 );
		eim_ByteImage srcL = squaresVga();
		const int32 maxL = squareLadder().largestPatch, wwL = cascadeS.windowWidth(), whL = cascadeS.windowHeight();
		int64 windowsL = 0;
		for( double fL = 1.0; fL * wwL <= maxL && fL * whL <= maxL; fL *= 1.25 )
		{
			int32 wL = int32( std::lround( 640 / fL ) ), hL = int32( std::lround( 480 / fL ) ), stepL = fL > 2.0 ? 1 : 2;
			if( wL < wwL || hL < whL ) break;
			windowsL += int64( ( wL - wwL + stepL ) / stepL ) * ( ( hL - whL + stepL ) / stepL );
		}
		for( auto _ : stateA ) benchmark::DoNotOptimize( cascadeS.detect( srcL.data(), 640, 480, 1.25, 3, 24, maxL ) );
		stateA.SetItemsProcessed( stateA.iterations() * windowsL );
	}
	BENCHMARK( BM_OpenCvCascadeVga )->Unit( benchmark::kMillisecond );

	void BM_RemoveOverlaps2000( benchmark::State& stateA )
	{
		vision_test::initAll();
		std::mt19937 rngL( 5 );
		std::uniform_real_distribution< float > xL( 0, 600 ), yL( 0, 440 ), sL( 1, 3 ), aL( 0, 1 );
		ets_Float3DVecArr posL;
		ebs_FloatArr actL;
		for( int32 iL = 0; iL < 2000; iL++ )
		{
			posL.append( ets_Float3DVec( xL( rngL ), yL( rngL ), sL( rngL ) ) );
			actL.append( aL( rngL ) );
		}
		for( auto _ : stateA )
		{
			stateA.PauseTiming();
			ets_Float3DVecArr pL = posL;
			ebs_FloatArr qL = actL;
			stateA.ResumeTiming();
			benchmark::DoNotOptimize( removeOverlaps( 0.25f, 24, 24, pL, qL ) );
		}
	}
	BENCHMARK( BM_RemoveOverlaps2000 )->Unit( benchmark::kMillisecond );
}

BENCHMARK_MAIN();
