#include <benchmark/benchmark.h>

#include <random>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "esm_MemStream.h"

namespace
{
	eim_ByteImage randomImage( int32 wA, int32 hA )
	{
		eim_init();
		std::mt19937 rngL( 5 );
		eim_ByteImage iL( wA, hA, false );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = uint8( rngL() );
		return iL;
	}

	ets_Float2DAlt scaling( float sA )
	{
		return ets_Float2DAlt( ets_Float2DVec( 3.5f, 2.25f ), ets_Float2DMat( sA, 0.1f * sA, -0.1f * sA, sA ) );
	}
}

// the scanning detectors' inner loop: a 24 x 24 window out of a 640 x 480 frame, kept scratch memory
static void BM_WarpByteImageWindow( benchmark::State& stateA )
{
	eim_ByteImage srcL = randomImage( 640, 480 ), dstL;
	ebs_ByteArr bufferL;
	float scaleL = 1.0f / float( stateA.range( 0 ) );
	for( auto _ : stateA )
	{
		eim_warpByteImage( dstL, srcL, scaling( scaleL ), 24, 24, bufferL, 1.0f, true );
		benchmark::DoNotOptimize( dstL.data() );
	}
}
BENCHMARK( BM_WarpByteImageWindow )->Arg( 1 )->Arg( 4 )->Arg( 16 );

static void BM_RescaleByteImage( benchmark::State& stateA )
{
	eim_ByteImage srcL = randomImage( 640, 480 ), dstL;
	for( auto _ : stateA )
	{
		dstL.rescale( srcL, 150, 110 );
		benchmark::DoNotOptimize( dstL.data() );
	}
}
BENCHMARK( BM_RescaleByteImage );

static void BM_PatchStream( benchmark::State& stateA )
{
	eim_ByteImage srcL = randomImage( 320, 240 );
	for( auto _ : stateA )
	{
		esm_OutMemStream outL( esm_IO_BINARY );
		srcL.writeCompressed( outL, eim_4x4_PATCH );
		esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
		eim_ByteImage readL;
		readL.readCompressed( inL );
		benchmark::DoNotOptimize( readL.data() );
	}
}
BENCHMARK( BM_PatchStream );

static void BM_RGBToGrey( benchmark::State& stateA )
{
	eim_ByteImage greyL = randomImage( 640, 480 );
	eim_RGBByteImage rgbL( greyL );
	for( auto _ : stateA )
	{
		eim_ByteImage outL( rgbL );
		benchmark::DoNotOptimize( outL.data() );
	}
}
BENCHMARK( BM_RGBToGrey );

BENCHMARK_MAIN();
