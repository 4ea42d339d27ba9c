// The patch-cascade, local-feature and summed-area-table detectors running the converted
// frontal-face cascade against OpenCV's cascade classifier with the XML, on a 640 x 480 crop
// of a sample photo, one thread each, same scale step (1.1) and smallest window (24).

#include <benchmark/benchmark.h>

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

	void BM_PrecisionDetector640x480( benchmark::State& stateA )
	{
		vcf_init();
		const eim_SegmLCByteImage imageL = detect_photo::toImage( frame() );
		vcf_PrecisionDetector dL = vcf_fixtures::faceDetector( haar_convert::convert( haar_convert::frontalFacePath() ), 1 );
		dL.internalSensitivityE = -2;
		vde_DetInfoArr outL;
		for( auto _ : stateA )
		{
			dL.process( imageL, ets_IntRect(), outL );
			benchmark::DoNotOptimize( outL.size() );
		}
	}
	BENCHMARK( BM_PrecisionDetector640x480 )->Unit( benchmark::kMillisecond );

	/** the converted cascade as a compact rect cascade in the local-feature detector, with the
	 *  precision detector's settings (scan step 2, three raw hits per face) */
	vlf_AdvancedDetector advancedDetector( int32 sectionHeightA )
	{
		vlf_AdvancedDetector dL;
		dL.patchSizeE = vlf_PatchSize( 24, 24 );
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
		dL.refGraphE = vcf_fixtures::eyeGraph();
		dL.refId1E = 0;
		dL.refId2E = 1;
		vlf_CompactRectFeature fL = vcf_fixtures::compactOf( haar_convert::convert( haar_convert::frontalFacePath() ) );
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

	/** the cascade as rectangle sums in the summed-area-table detector (scale step 1.1, three raw hits) */
	void satRun( benchmark::State& stateA, bool compactA )
	{
		vpf_init();
		const detect_photo::Grey greyL = frame();
		eim_ByteImage imageL( 640, 480, false );
		for( int32 iL = 0; iL < 640 * 480; iL++ ) imageL.pixels()[ iL ] = greyL.data[ size_t( iL ) ];
		vpf_SatDetector dL;
		// the detector packs the rectangle features of its summed-area-table features
		vpf_SatFeature fL;
		fL.mainFeatureRefE = haar_convert::toSatCascade( haar_convert::frontalFacePath() );
		dL.featureE = fL;
		dL.scaleStepE = 1.1f;
		dL.hitLimitE = 3;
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
		for( auto _ : stateA )
		{
			dL.process( imageL, outL );
			benchmark::DoNotOptimize( outL.size() );
		}
	}

	void BM_SatDetector640x480( benchmark::State& stateA ) { satRun( stateA, false ); }
	BENCHMARK( BM_SatDetector640x480 )->Unit( benchmark::kMillisecond );

	void BM_SatDetectorCompact640x480( benchmark::State& stateA ) { satRun( stateA, true ); }
	BENCHMARK( BM_SatDetectorCompact640x480 )->Unit( benchmark::kMillisecond );

	void BM_OpenCvCascade640x480( benchmark::State& stateA )
	{
		const detect_photo::Grey greyL = frame();
		for( auto _ : stateA )
		{
			benchmark::DoNotOptimize( haar_xml::detect( haar_convert::frontalFacePath(), greyL.data, 640, 480, 1.1, 3, 24 ).size() );
		}
	}
	BENCHMARK( BM_OpenCvCascade640x480 )->Unit( benchmark::kMillisecond );
}

BENCHMARK_MAIN();
