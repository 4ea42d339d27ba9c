// The toolkit's face tracker per frame over the moving astronaut (carrier filled with a
// 640 x 480 RGB frame, carrier into the tracker module, faces read until one is not approved),
// beside OpenCV's cascade detector and OpenCV's MIL tracker on the same frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tracking_cv.h"
#include "tracking_scene.h"
#include "vcf_Init.h"
#include "vde_Tracker.h"
#include "esm_MemStream.h"
#include "vtk/vtk_DCR.h"
#include "vtk/vtk_GeneralModule.h"
#include "vtk/vtk_Init.h"

using namespace tracking_scene;

namespace
{
	constexpr int kFrames = 16;

	/** the sequence as 640 x 480 grey frames: the 512 x 512 photo placed in the frame, moving */
	const std::vector< std::vector< uint8_t > >& greyFrames()
	{
		static std::vector< std::vector< uint8_t > > framesL = [] {
			std::vector< std::vector< uint8_t > > fL;
			for( int kL = 0; kL < kFrames && !scene().grey.empty(); kL++ )
			{
				const eim_ByteImage movedL = moved( 1.5 * kL, 0.75 * kL );
				std::vector< uint8_t > frameL( 640 * 480, 128 );
				for( int yL = 0; yL < 480; yL++ )
					for( int xL = 0; xL < 512; xL++ ) frameL[ size_t( yL ) * 640 + size_t( xL + 64 ) ] = movedL.pixel( xL, yL + 16 );
				fL.push_back( std::move( frameL ) );
			}
			return fL;
		}();
		return framesL;
	}

	const std::vector< std::vector< uint8_t > >& rgbFrames()
	{
		static std::vector< std::vector< uint8_t > > framesL = [] {
			std::vector< std::vector< uint8_t > > fL;
			for( const std::vector< uint8_t >& gL : greyFrames() )
			{
				std::vector< uint8_t > rgbL;
				rgbL.reserve( gL.size() * 3 );
				for( uint8_t vL : gL ) rgbL.insert( rgbL.end(), { vL, vL, vL } );
				fL.push_back( std::move( rgbL ) );
			}
			return fL;
		}();
		return framesL;
	}

	void BM_ToolkitFaceTrackerPerFrame( benchmark::State& stateA )
	{
		vtk_init();
		vcf_init();
		if( scene().grey.empty() )
		{
			stateA.SkipWithError( "sample photos missing" );
			return;
		}
		vde_TrackerModule trackerModuleL;
		trackerModuleL.trackerE = standInTracker();
		trackerModuleL.passColorImageE = true;
		esm_OutMemStream outL( esm_IO_BINARY );
		ebs_ObjectRef( trackerModuleL ).write( outL );
		const std::string blobL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
		vtk_GeneralModule moduleL;
		vtk_DCR dcrL;
		int64_t facesL = 0;
		size_t kL = 0;
		try
		{
			moduleL.read( blobL.data(), uint32( blobL.size() ) );
			for( auto _ : stateA )
			{
				dcrL.putImage( rgbFrames()[ kL ].data(), 640, 480, vtk_RGB_BYTE );
				dcrL >> moduleL;
				for( vtk_DCR faceL = moduleL.out(); faceL.approved(); faceL = moduleL.out() ) facesL++;
				kL = ( kL + 1 ) % size_t( kFrames );
			}
		}
		catch( const vtk_Error& errorA )
		{
			stateA.SkipWithError( errorA.what() );
			return;
		}
		stateA.counters[ "faces/frame" ] = double( facesL ) / double( stateA.iterations() );
	}
	BENCHMARK( BM_ToolkitFaceTrackerPerFrame )->Unit( benchmark::kMillisecond );

	void BM_OpenCvCascadeDetectPerFrame( benchmark::State& stateA )
	{
		tracking_cv::CascadeRun runL( haar_convert::frontalFacePath(), greyFrames(), 640, 480 );
		if( !runL.ok() )
		{
			stateA.SkipWithError( "cascade or sample photos missing" );
			return;
		}
		for( auto _ : stateA ) benchmark::DoNotOptimize( runL.next() );
	}
	BENCHMARK( BM_OpenCvCascadeDetectPerFrame )->Unit( benchmark::kMillisecond );

	/** the cascade on the tracker's schedule: frames 1/30 s apart, a detection when the last one is
	 *  more than 0.2 s old or found no face, over the tracker's eye distances 25 to 200 pixels
	 *  (faces 75 to 600 pixels wide: the eyes lie 8 pixels apart in the 24-pixel face window);
	 *  faces/frame counts the faces held after each frame */
	void BM_OpenCvCascadeOnTheTrackersSchedule( benchmark::State& stateA )
	{
		tracking_cv::CascadeRun runL( haar_convert::frontalFacePath(), greyFrames(), 640, 480 );
		if( !runL.ok() )
		{
			stateA.SkipWithError( "cascade or sample photos missing" );
			return;
		}
		// the schedule and sizes of the tracker the toolkit side runs
		const vtr_MultiTracker trackerL = standInTracker();
		const double intervalL = double( trackerL.detectionIntervalE.minE );
		const int minFaceL = int( std::lround( 3.0f * trackerL.scaleRangeE.minE ) ), maxFaceL = int( std::lround( 3.0f * trackerL.scaleRangeE.maxE ) );
		int64_t frameL = 0, lastL = 0, detectionsL = 0, facesL = 0;
		size_t heldL = 0;
		for( auto _ : stateA )
		{
			const double tL = double( frameL ) / 30.0;
			if( frameL == 0 || heldL == 0 || tL - double( lastL ) / 30.0 > intervalL )
			{
				heldL = runL.next( minFaceL, maxFaceL );
				lastL = frameL;
				detectionsL++;
			}
			else runL.skip();
			facesL += int64_t( heldL );
			frameL++;
		}
		stateA.counters[ "faces/frame" ] = double( facesL ) / double( stateA.iterations() );
		stateA.counters[ "detections/frame" ] = double( detectionsL ) / double( stateA.iterations() );
	}
	BENCHMARK( BM_OpenCvCascadeOnTheTrackersSchedule )->Unit( benchmark::kMillisecond );

	void BM_OpenCvMilTrackerUpdatePerFrame( benchmark::State& stateA )
	{
		if( greyFrames().empty() )
		{
			stateA.SkipWithError( "sample photos missing" );
			return;
		}
		const haar_xml::Box& fL = scene().face;
		tracking_cv::MilRun runL( greyFrames(), 640, 480, fL.x + 64, fL.y - 16, fL.w, fL.h );
		for( auto _ : stateA ) benchmark::DoNotOptimize( runL.next() );
	}
	BENCHMARK( BM_OpenCvMilTrackerUpdatePerFrame )->Unit( benchmark::kMillisecond );
}

BENCHMARK_MAIN();
