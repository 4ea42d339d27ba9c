// The patch-cascade, local-feature and summed-area-table detectors running the converted
// frontal-face cascade against OpenCV's cascade classifier with the XML, on a 640 x 480 crop
// of a sample photo and on a 12-megapixel (4000 x 3000) upscale of it, one thread each, same
// grey image, scale step (1.1) and smallest window (24). The precision and summed-area
// detectors report their time as a ratio to OpenCV's detectMultiScale in the same run
// ("x_opencv", below 1 is faster) and the boxes each finds ("boxes", "opencv_boxes").
// Both sides run on the calling thread: OpenCV is set to one thread (haar_xml), and the detectors
// scan on the caller's thread as their own steps do. The precision detector pre-scans a row's
// positions eight at a time on planes of its step, evaluates the windows around a row's accepted
// pre-scan positions together, eight neighbouring windows of a row at a time with AVX2 (AVX-512VL
// where there is) on a plane of the channel-0 sums (one entry per pixel), and resamples and sums
// only the working image's channels its cascade reads; of its samples at 12 MP that cascade is
// over half, the working images, preparing the windows, the integral images and the planes most
// of the rest. The summed-area detector evaluates every
// position at every scale (about 116 million window evaluations at 12 MP) where OpenCV takes
// every second position below scale 2 (about 22 million): the times compare the whole scans,
// not the same windows. Of its samples the staged cascade, eight neighbouring windows at a time
// with AVX2, is about 88 %; the windows' contrast test, the resampling of each level and the sum
// tables a few per cent each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "haar_convert.h"
#include "haar_xml.h"
#include "ert_Error.h"
#include "photo.h"
#include "vcf_Init.h"
#include "vlf_AdvancedDetector.h"
#include "vlf_Init.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"
#include "vcf_fixtures.h"

namespace
{
	/** 640 x 480 grey: the astronaut photo (512 x 512) mirrored into the frame */
	detect_photo::Grey frame()
	{
		const detect_photo::Grey srcL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
		detect_photo::Grey outL;
		outL.cols = 640;
		outL.rows = 480;
		outL.data.assign( 640 * 480, 128 );
		if( srcL.empty() ) return outL;
		for( int yL = 0; yL < 480; yL++ )
			for( int xL = 0; xL < 640; xL++ )
			{
				int sxL = xL < srcL.cols ? xL : 2 * srcL.cols - 1 - xL, syL = yL < srcL.rows ? yL : 2 * srcL.rows - 1 - yL;
				outL.data[ size_t( yL ) * 640 + size_t( xL ) ] = srcL.at( syL, sxL );
			}
		return outL;
	}

	/** the 640 x 480 frame, or the astronaut photo stretched bilinearly to widthA x heightA */
	const detect_photo::Grey& image( int widthA, int heightA )
	{
		static std::map< std::pair< int, int >, detect_photo::Grey > cacheL;
		detect_photo::Grey& outL = cacheL[ { widthA, heightA } ];
		if( !outL.empty() ) return outL;
		if( widthA == 640 && heightA == 480 ) return outL = frame();
		const detect_photo::Grey srcL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
		outL.cols = widthA;
		outL.rows = heightA;
		outL.data.assign( size_t( widthA ) * size_t( heightA ), 128 );
		if( srcL.empty() ) return outL;
		for( int yL = 0; yL < heightA; yL++ )
		{
			const double syL = std::max( 0.0, ( yL + 0.5 ) * srcL.rows / heightA - 0.5 );
			const int y0L = std::min( int( syL ), srcL.rows - 1 ), y1L = std::min( y0L + 1, srcL.rows - 1 );
			for( int xL = 0; xL < widthA; xL++ )
			{
				const double sxL = std::max( 0.0, ( xL + 0.5 ) * srcL.cols / widthA - 0.5 );
				const int x0L = std::min( int( sxL ), srcL.cols - 1 ), x1L = std::min( x0L + 1, srcL.cols - 1 );
				const double fxL = sxL - x0L, fyL = syL - y0L;
				const double vL = ( 1 - fyL ) * ( ( 1 - fxL ) * srcL.at( y0L, x0L ) + fxL * srcL.at( y0L, x1L ) ) +
				                  fyL * ( ( 1 - fxL ) * srcL.at( y1L, x0L ) + fxL * srcL.at( y1L, x1L ) );
				outL.data[ size_t( yL ) * size_t( widthA ) + size_t( xL ) ] = uint8_t( vL + 0.5 );
			}
		}
		return outL;
	}

	double seconds( const std::chrono::steady_clock::time_point& startA )
	{
		return std::chrono::duration< double >( std::chrono::steady_clock::now() - startA ).count();
	}

	/** OpenCV's detectMultiScale on the image: its best time of two runs and its boxes */
	std::pair< double, size_t > openCv( const detect_photo::Grey& greyA )
	{
		static std::map< const detect_photo::Grey*, std::pair< double, size_t > > cacheL;
		auto itL = cacheL.find( &greyA );
		if( itL != cacheL.end() ) return itL->second;
		double bestL = 1e30;
		size_t boxesL = 0;
		for( int iL = 0; iL < 2; iL++ )
		{
			const auto startL = std::chrono::steady_clock::now();
			boxesL = haar_xml::detect( haar_convert::frontalFacePath(), greyA.data, greyA.cols, greyA.rows, 1.1, 3, 24 ).size();
			bestL = std::min( bestL, seconds( startL ) );
		}
		return cacheL[ &greyA ] = { bestL, boxesL };
	}

	/** runs processA once per iteration; the counters: boxes approved (act > 0), OpenCV's boxes
	 *  and the mean time per run over OpenCV's */
	template< class F > void timed( benchmark::State& stateA, const detect_photo::Grey& greyA, const F& processA )
	{
		const std::pair< double, size_t > cvL = openCv( greyA );
		vde_DetInfoArr outL;
		double totalL = 0.0;
		int64_t runsL = 0;
		for( auto _ : stateA )
		{
			const auto startL = std::chrono::steady_clock::now();
			processA( outL );
			totalL += seconds( startL );
			runsL++;
			benchmark::DoNotOptimize( outL.size() );
		}
		int boxesL = 0;
		for( int32 iL = 0; iL < outL.size(); iL++ ) boxesL += outL[ iL ].act > 0 ? 1 : 0;
		stateA.counters[ "boxes" ] = boxesL;
		stateA.counters[ "opencv_boxes" ] = double( cvL.second );
		stateA.counters[ "x_opencv" ] = runsL > 0 ? totalL / double( runsL ) / cvL.first : 0.0;
	}

	void precisionRun( benchmark::State& stateA, int widthA, int heightA )
	{
		vcf_init();
		const detect_photo::Grey& greyL = image( widthA, heightA );
		const eim_SegmLCByteImage imageL = detect_photo::toImage( greyL );
		// the settings of the engine's face model
		const vde_DetectorModule mL = haar_convert::standInModule( haar_convert::convert( haar_convert::frontalFacePath() ) );
		const vcf_PrecisionDetector& dL = static_cast< const vcf_PrecisionDetector& >( mL.detector() );
		timed( stateA, greyL, [ & ]( vde_DetInfoArr& outA ) { dL.process( imageL, ets_IntRect(), outA ); } );
	}

	void BM_PrecisionDetector640x480( benchmark::State& stateA ) { precisionRun( stateA, 640, 480 ); }
	BENCHMARK( BM_PrecisionDetector640x480 )->Unit( benchmark::kMillisecond );
	void BM_PrecisionDetector12MP( benchmark::State& stateA ) { precisionRun( stateA, 4000, 3000 ); }
	BENCHMARK( BM_PrecisionDetector12MP )->Unit( benchmark::kMillisecond )->Iterations( 1 );

	/** the converted cascade as a compact rect cascade in the local-feature detector, with the
	 *  precision detector's settings (scan step 2, three raw hits per face) */
	vlf_AdvancedDetector advancedDetector( int32 sectionHeightA )
	{
		vlf_CompactRectFeature fL = vcf_fixtures::compactOf( haar_convert::convert( haar_convert::frontalFacePath() ) );
		vlf_AdvancedDetector dL;
		dL.patchSizeE = vlf_PatchSize( fL.patchWidth(), fL.patchHeight() );
		dL.minDistanceE = 8;
		dL.maxDistanceE = 1000;
		dL.scaleStepE = 1.1f;
		dL.borderWidthE = dL.borderHeightE = 2;
		dL.overlapThrE = 0.3f;
		dL.minVarianceE = 1;
		dL.outlierRollDevE = 30;
		dL.outlierLogScaleDevE = 0.1f;
		dL.outlierCenterDevE = 0.5f;
		dL.internalSensitivityE = -2;
		dL.externalSensitivityE = 0;
		dL.sectionHeightE = sectionHeightA;
		dL.refGraphE = vcf_fixtures::eyeGraph( float( fL.patchWidth() ), float( fL.patchHeight() ) );
		dL.refId1E = 0;
		dL.refId2E = 1;
		vlf_Specs sL = fL.specs();
		sL.transDevE = 1;
		sL.rollDevE = 20;
		fL.specs( sL );
		dL.mainChannelsE.featureListE.append( fL );
		return dL;
	}

	void advancedRun( benchmark::State& stateA, int32 sectionHeightA )
	{
		vlf_init();
		const detect_photo::Grey greyL = frame();
		eim_ByteImage imageL( 640, 480, false );
		for( int32 iL = 0; iL < 640 * 480; iL++ ) imageL.pixels()[ iL ] = greyL.data[ size_t( iL ) ];
		const vlf_AdvancedDetector dL = advancedDetector( sectionHeightA );
		vde_DetInfoArr outL;
		for( auto _ : stateA )
		{
			dL.process( imageL, ets_IntRect(), outL );
			benchmark::DoNotOptimize( outL.size() );
		}
	}

	void BM_AdvancedDetector640x480( benchmark::State& stateA ) { advancedRun( stateA, 0 ); }
	BENCHMARK( BM_AdvancedDetector640x480 )->Unit( benchmark::kMillisecond );

	/** integral images kept for one grid row's band only (the patch height) */
	void BM_AdvancedDetectorSection640x480( benchmark::State& stateA ) { advancedRun( stateA, 24 ); }
	BENCHMARK( BM_AdvancedDetectorSection640x480 )->Unit( benchmark::kMillisecond );

	/** the cascade as rectangle sums in the summed-area-table detector (scale step 1.1, twenty raw hits) */
	void satRun( benchmark::State& stateA, bool compactA, int widthA = 640, int heightA = 480 )
	{
		vpf_init();
		const detect_photo::Grey& greyL = image( widthA, heightA );
		eim_ByteImage imageL( widthA, heightA, false );
		std::copy( greyL.data.begin(), greyL.data.end(), imageL.pixels() );
		vpf_SatDetector dL;
		// the detector packs the rectangle features of its summed-area-table features
		vpf_SatFeature fL;
		fL.mainFeatureRefE = haar_convert::toSatCascade( haar_convert::frontalFacePath() );
		dL.featureE = fL;
		dL.scaleStepE = 1.1f;
		dL.hitLimitE = 20;
		dL.minContrastE = 1.0f;
		dL.compactFeaturesE = compactA;
		vde_DetInfoArr outL;
		// a cascade the packed form cannot hold is reported instead of timed
		try
		{
			dL.process( imageL, outL );
		}
		catch( const ert_Error& errorA )
		{
			stateA.SkipWithError( errorA.message() );
			return;
		}
		timed( stateA, greyL, [ & ]( vde_DetInfoArr& outA ) { dL.process( imageL, outA ); } );
	}

	void BM_SatDetector640x480( benchmark::State& stateA ) { satRun( stateA, false ); }
	BENCHMARK( BM_SatDetector640x480 )->Unit( benchmark::kMillisecond );
	void BM_SatDetector12MP( benchmark::State& stateA ) { satRun( stateA, false, 4000, 3000 ); }
	BENCHMARK( BM_SatDetector12MP )->Unit( benchmark::kMillisecond )->Iterations( 1 );

	void BM_SatDetectorCompact640x480( benchmark::State& stateA ) { satRun( stateA, true ); }
	BENCHMARK( BM_SatDetectorCompact640x480 )->Unit( benchmark::kMillisecond );

	void openCvRun( benchmark::State& stateA, int widthA, int heightA )
	{
		const detect_photo::Grey& greyL = image( widthA, heightA );
		for( auto _ : stateA )
		{
			benchmark::DoNotOptimize( haar_xml::detect( haar_convert::frontalFacePath(), greyL.data, widthA, heightA, 1.1, 3, 24 ).size() );
		}
	}
	void BM_OpenCvCascade640x480( benchmark::State& stateA ) { openCvRun( stateA, 640, 480 ); }
	BENCHMARK( BM_OpenCvCascade640x480 )->Unit( benchmark::kMillisecond );
	void BM_OpenCvCascade12MP( benchmark::State& stateA ) { openCvRun( stateA, 4000, 3000 ); }
	BENCHMARK( BM_OpenCvCascade12MP )->Unit( benchmark::kMillisecond )->Iterations( 1 );
}

BENCHMARK_MAIN();
