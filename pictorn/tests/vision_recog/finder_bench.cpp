// The detector face finder with a slant fan of five steps (-30 ... 30 degrees) on a 640 x 480
// grey frame, around the summed-area-table detector running OpenCV's frontal-face cascade
// converted (the precision detector stand-in needs a colour image, which a module turning the
// image itself cannot hand on), against OpenCV's cascade classifier run on the same five turned
// images (scale step 1.1, smallest window 24, one thread each).

#include <benchmark/benchmark.h>

#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "ert_Error.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"
#include "vfr_FaceFinder.h"
#include "vfr_Init.h"

namespace
{
	/** 640 x 480 grey: the astronaut photo (512 x 512) mirrored into the frame */
	eim_ByteImage frame()
	{
		const detect_photo::Grey srcL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
		eim_ByteImage outL( 640, 480, false );
		for( int32 yL = 0; yL < 480; yL++ )
			for( int32 xL = 0; xL < 640; xL++ )
			{
				const int sxL = xL < srcL.cols ? xL : 2 * srcL.cols - 1 - xL, syL = yL < srcL.rows ? yL : 2 * srcL.rows - 1 - yL;
				outL.data()[ yL * 640 + xL ] = srcL.empty() ? 128 : srcL.at( syL, sxL );
			}
		return outL;
	}

	vfr_SlantFan fan()
	{
		vfr_SlantFan fL;
		fL.stepE = 15;
		fL.setRoll( 30, true, "fan" );
		return fL;
	}

	void BM_VdeFaceFinderFan5_640x480( benchmark::State& stateA )
	{
		vfr_init();
		vpf_init();
		vpf_SatDetector dL;
		dL.featureE = haar_convert::toSatCascade( haar_convert::frontalFacePath() );
		dL.scaleStepE = 1.1f;
		dL.hitLimitE = 3;
		dL.minContrastE = 1.0f;
		egp_SpatialGraph eyesL;
		for( int32 iL = 0; iL < 2; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( eyesL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( iL == 0 ? 8.0f : 16.0f, 9.0f, 0.0f );
		}
		dL.refGraphE = eyesL;
		vfr_VdeFaceFinder mL;
		mL.detectorE = dL;
		mL.fanE = fan();
		epi_CommonDCR cL;
		frame() >> cL;
		cL.approved( true );
		try
		{
			for( auto _ : stateA )
			{
				mL.in( cL );
				int32 facesL = 0;
				while( mL.out().approved() ) facesL++;
				benchmark::DoNotOptimize( facesL );
			}
		}
		catch( const ert_Error& errorA )
		{
			stateA.SkipWithError( errorA.message() );
		}
	}
	BENCHMARK( BM_VdeFaceFinderFan5_640x480 )->Unit( benchmark::kMillisecond );

	void BM_OpenCvCascadeOnFiveTurnedImages_640x480( benchmark::State& stateA )
	{
		const eim_ByteImage imageL = frame();
		const vfr_SlantFan fL = fan();
		std::vector< std::vector< uint8_t > > turnedL;
		std::vector< std::pair< int, int > > sizesL;
		for( int32 iL = 0; iL < fL.stepsE; iL++ )
		{
			vfr_SlantView vL;
			vL.assign( imageL, fL.angle( iL ) );
			turnedL.emplace_back( vL.workE.data(), vL.workE.data() + vL.workE.size() );
			sizesL.emplace_back( vL.workE.width(), vL.workE.height() );
		}
		for( auto _ : stateA )
			for( size_t iL = 0; iL < turnedL.size(); iL++ )
				benchmark::DoNotOptimize(
				    haar_xml::detect( haar_convert::frontalFacePath(), turnedL[ iL ], sizesL[ iL ].first, sizesL[ iL ].second, 1.1, 3, 24 ).size() );
	}
	BENCHMARK( BM_OpenCvCascadeOnFiveTurnedImages_640x480 )->Unit( benchmark::kMillisecond );
}

BENCHMARK_MAIN();
