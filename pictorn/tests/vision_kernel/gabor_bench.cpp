// Gabor transforms and template comparisons against the routes a user would take with OpenCV.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "eim_ByteImage.h"
#include "egc_CompactCueArr.h"
#include "egc_Frq.h"
#include "egc_HomTrf.h"
#include "egc_Relators.h"
#include "egc_Spc.h"
#include "ege_Cluster2D.h"
#include "opencv_reference.h"
#include "vision_init_all.h"

namespace
{
	// Times the library's Fourier transform, Gabor transform, jet extraction and template
	// similarity, with OpenCV runs beside the two transforms. Inputs come from fixed seeds, so
	// paired benchmarks work on equal pixels and the same bank. Each benchmark prepares its data
	// before the state loop, and the loop then repeats one call whose result goes to
	// DoNotOptimize, so the compiler cannot drop the work. The BENCHMARK macros register the
	// functions during static initialisation, and main runs them afterwards.
	const double piG = 3.14159265358979323846;

	egc_GaborParam bank()
	{
		egc_GaborParam pL;
		pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
		return pL;
	}

	eim_ByteImage noise( int32 nA )
	{
		std::mt19937 genL( 3 );
		eim_ByteImage iL;
		iL.size( nA, nA );
		for( int32 pL = 0; pL < nA * nA; pL++ ) iL.pixels()[ pL ] = uint8( genL() & 0xFF );
		return iL;
	}

	/** 68 node positions spread over a 128 x 128 image */
	ege_Cluster2D nodes()
	{
		ege_Cluster2D cL;
		// 37 and 53 share no factor with 88, so neither coordinate repeats within 68 nodes. Node 3
		// is at x = 20 + 111 % 88 = 43, y = 20 + 159 % 88 = 91. Coordinates stay within 20 ...
		// 107, which leaves 20 pixels to each border.
		for( int32 iL = 0; iL < 68; iL++ ) cL.append( ets_Float2DVec( float( 20 + ( iL * 37 ) % 88 ), float( 20 + ( iL * 53 ) % 88 ) ) );
		return cL;
	}

	void BM_Fft2D( benchmark::State& stateA )
	{
		vision_test::initAll();
		int32 nL = int32( stateA.range( 0 ) );
		eim_ByteImage imgL = noise( nL );
		egc_FFT2D fftL;
		eim_ComplexImage outL;
		for( auto _ : stateA )
		{
			fftL.trafo( imgL, outL );
			benchmark::DoNotOptimize( outL.data() );
		}
	}
	BENCHMARK( BM_Fft2D )->Arg( 64 )->Arg( 128 )->Arg( 256 );

	void BM_OpenCvDft( benchmark::State& stateA )
	{
		int32 nL = int32( stateA.range( 0 ) );
		eim_ByteImage imgL = noise( nL );
		// The bytes become floats before the loop, so this conversion is not part of the measured
		// time.
		std::vector< float > inL( imgL.pixels(), imgL.pixels() + nL * nL ), outL;
		for( auto _ : stateA )
		{
			opencv_reference::dft( inL, nL, outL );
			benchmark::DoNotOptimize( outL.data() );
		}
	}
	BENCHMARK( BM_OpenCvDft )->Arg( 64 )->Arg( 128 )->Arg( 256 );

	void BM_HomogeneousCueImage128( benchmark::State& stateA )
	{
		vision_test::initAll();
		eim_ByteImage imgL = noise( 128 );
		egc_APhHomTrf tL;
		tL.gaborParam( bank() );
		egc_APhHomCueImg ciL;
		for( auto _ : stateA )
		{
			tL.transform( imgL, ciL );
			benchmark::DoNotOptimize( ciL.cueArr().valueArr().data() );
		}
	}
	BENCHMARK( BM_HomogeneousCueImage128 )->Unit( benchmark::kMillisecond );

	void BM_OpenCvGaborFilters128( benchmark::State& stateA )
	{
		// the same 40 kernels: sigma (pixels) = sigma / |k|, wavelength 2 pi / |k|, kernel size 4 sigma + 1
		egc_GaborParam pL = bank();
		// Three parallel lists with one entry per kernel. At |k| = pi / 2 the entry is sigma 4
		// pixels and wavelength 4 pixels.
		std::vector< double > sL, tL, lL;
		for( int32 iL = 0; iL < pL.size(); iL++ )
		{
			double kL = pL.kNormArrE[ iL ];
			sL.push_back( pL.sigmaArrE[ iL ] / kL );
			tL.push_back( std::atan2( pL.kArrE[ iL ].y, pL.kArrE[ iL ].x ) );
			lL.push_back( 2 * piG / kL );
		}
		// One size serves the whole bank, so the last kernel has to be the widest; that holds
		// while |k| falls along the bank. The | 1 makes the size odd and gives the kernel a centre
		// pixel: 64 becomes 65, 63 stays 63.
		int32 sizeL = int32( 4 * sL.back() ) | 1;
		opencv_reference::GaborFilters fL( sizeL, sL, tL, lL );
		eim_ByteImage imgL = noise( 128 );
		std::vector< float > planesL;
		for( auto _ : stateA )
		{
			fL.apply( imgL.pixels(), 128, planesL );
			benchmark::DoNotOptimize( planesL.data() );
		}
		stateA.counters[ "kernel size" ] = sizeL;
	}
	BENCHMARK( BM_OpenCvGaborFilters128 )->Unit( benchmark::kMillisecond );

	void BM_SpatialJetsAt68Nodes( benchmark::State& stateA )
	{
		vision_test::initAll();
		eim_ByteImage imgL = noise( 128 );
		egc_APhSpcTrf tL;
		tL.gaborParam( bank() );
		egc_APhSpcCueImg ciL;
		// The transform runs once outside the loop, so the timing covers the extraction of the 68
		// jets alone.
		tL.transform( imgL, ciL );
		ege_Cluster2D cL = nodes();
		egc_APhHomCueArr jetsL;
		for( auto _ : stateA )
		{
			ciL.extractCues( cL, jetsL );
			benchmark::DoNotOptimize( jetsL.valueArr().data() );
		}
	}
	BENCHMARK( BM_SpatialJetsAt68Nodes )->Unit( benchmark::kMicrosecond );

	/** 68-node templates of seeded unit jets */
	egc_APhHomCueArr templateJets( unsigned seedA )
	{
		egc_GaborParam pL = bank();
		std::mt19937 genL( seedA );
		egc_APhHomCueArr aL;
		aL.init( 68, pL );
		egc_APhCue jL;
		jL.gaborParamE = pL;
		jL.size( pL.size() );
		for( int32 cL = 0; cL < 68; cL++ )
		{
			// Magnitudes start at 0.2 or above, so normalize() never meets a jet of length zero.
			for( int32 iL = 0; iL < jL.size(); iL++ ) jL[ iL ] = ebs_AbsPhase( 0.2f + float( genL() % 1000 ) / 1000.0f, ebs_Phase( uint16( genL() ) ) );
			jL.normalize();
			aL.cue( cL, jL );
		}
		return aL;
	}

	void BM_CompactTemplateSimilarity( benchmark::State& stateA )
	{
		vision_test::initAll();
		egc_APhCompactCueArr aL, bL;
		// Quantisation happens in these assignments, ahead of the loop, so the loop measures the
		// comparison of finished templates.
		aL = templateJets( 1 );
		bL = templateJets( 2 );
		egc_APhCompactCueArrRelator rL;
		for( auto _ : stateA ) benchmark::DoNotOptimize( rL.sim( aL, bL ) );
	}
	BENCHMARK( BM_CompactTemplateSimilarity )->Unit( benchmark::kMicrosecond );

	void BM_FloatTemplateSimilarity( benchmark::State& stateA )
	{
		vision_test::initAll();
		egc_APhHomCueArr aL = templateJets( 1 ), bL = templateJets( 2 );
		egc_DispCueArrThrRelator rL;
		for( auto _ : stateA ) benchmark::DoNotOptimize( rL.sim( aL, bL ) );
	}
	BENCHMARK( BM_FloatTemplateSimilarity )->Unit( benchmark::kMicrosecond );
}

// OpenCV on the calling thread, as the vision library's routines run (set before main)
static const bool openCvOnTheCallingThreadG = ( opencv_reference::singleThreaded(), true );
BENCHMARK_MAIN();
