// Integral images against OpenCV's, a full scan of a cascade over a VGA image (windows per
// second) beside OpenCV's cascade classifier with a stock face cascade on the same image (a
// speed comparison only), and overlap removal of 2,000 hits; the merging of overlapping
// detections into boxes and the removal of overlaps beside OpenCV's groupRectangles on one
// cloud of hits around 12 faces (the set-up checks that both sides find the same boxes within
// a stated tolerance and aborts otherwise; the ratios are printed after the runs).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_ratios.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"
#include "erf_Scan.h"
#include "opencv_cascade.h"
#include "opencv_reference.h"
#include "vde_DetInfo.h"
#include "vde_Detector.h"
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

	// Both sides sum the same 4000 x 3000 noise image into a table of 32-bit sums on the
	// calling thread: ours 4000 x 3000 sums into a reused image, OpenCV's integral its
	// 4001 x 3001 (a row and a column of zeros first) into a reused buffer.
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

	// ------------------------------------------------------------ hits around faces

	const int32 patchG = 24;
	// the merge's settings: overlap of the smaller window, at least two hits per group, the
	// outlier limits of the averaging
	const float overlapThrG = 0.3f, logScaleDevG = 0.3f, centerDevG = 0.5f;
	const int32 facesG = 12, hitsPerFaceG = 60, strayG = 150;
	// OpenCV's grouping: more than one similar box per group, similarity 0.2
	const int groupThresholdG = 1;
	const double epsG = 0.2;

	/** a 640 x 480 scan's hits: hitsPerFace hits around each of 12 faces (one per cell of a
	 *  4 x 3 grid, windows of 36 to 60 pixels; positions within 6 %, scales within 3 % of the
	 *  face), and stray single hits that touch no face and no other hit */
	struct Cloud
	{
		ets_Float3DVecArr pos;
		ebs_FloatArr act;
		vde_DetInfoArr infos;
		std::vector< opencv_reference::Box > boxes;
		std::vector< ets_FloatRect > faces;
	};

	const Cloud& cloud()
	{
		static Cloud cL;
		if( cL.pos.size() > 0 ) return cL;
		vision_test::initAll();
		std::mt19937 rngL( 11 );
		auto uniL = [ & ]( float aA, float bA ) { return std::uniform_real_distribution< float >( aA, bA )( rngL ); };
		auto addL = [ & ]( float xA, float yA, float sA, float actA )
		{
			cL.pos.append( ets_Float3DVec( xA, yA, sA ) );
			cL.act.append( actA );
			cL.infos.append( vde_DetInfo( ets_Float3DVec( xA, yA, sA ), actA ) );
			const int sizeL = int( std::lround( float( patchG ) * sA ) );
			cL.boxes.push_back( { int( std::lround( xA ) ), int( std::lround( yA ) ), sizeL, sizeL } );
		};
		for( int32 fL = 0; fL < facesG; fL++ )
		{
			const float sL = uniL( 1.5f, 2.5f ), wL = float( patchG ) * sL;
			const float xL = float( fL % 4 ) * 160.0f + uniL( 10.0f, 150.0f - wL ), yL = float( fL / 4 ) * 160.0f + uniL( 10.0f, 150.0f - wL );
			cL.faces.push_back( ets_FloatRect( xL, yL, xL + wL, yL + wL ) );
			for( int32 hL = 0; hL < hitsPerFaceG; hL++ )
				addL( xL + uniL( -0.06f, 0.06f ) * wL, yL + uniL( -0.06f, 0.06f ) * wL, sL * uniL( 0.97f, 1.03f ), uniL( 0.5f, 1.0f ) );
		}
		std::vector< ets_FloatRect > takenL = cL.faces;
		for( auto& rL : takenL ) rL = ets_FloatRect( rL.vecMin.x - 12, rL.vecMin.y - 12, rL.vecMax.x + 12, rL.vecMax.y + 12 );
		for( int32 nL = 0; nL < strayG; )
		{
			const float xL = uniL( 0.0f, 640.0f - patchG ), yL = uniL( 0.0f, 480.0f - patchG );
			const ets_FloatRect rL( xL - 1, yL - 1, xL + patchG + 1, yL + patchG + 1 );
			bool freeL = true;
			for( const ets_FloatRect& tL : takenL )
				freeL = freeL && ( rL.vecMax.x < tL.vecMin.x || tL.vecMax.x < rL.vecMin.x || rL.vecMax.y < tL.vecMin.y || tL.vecMax.y < rL.vecMin.y );
			if( !freeL ) continue;
			takenL.push_back( rL );
			addL( xL, yL, 1.0f, uniL( 0.0f, 0.5f ) );
			nL++;
		}
		return cL;
	}

	/** the merged boxes of our grouping: the confidence-weighted average of each group of at
	 *  least two overlapping hits */
	int32 mergeBoxes( const vde_DetInfoArr& rawA, vde_DetInfoArr& outA )
	{
		outA.size( 0 );
		vde_mergeGroups( rawA, overlapThrG, patchG, patchG, 2, [ & ]( const ebs_IntArr& indexA, int32 offsetA, int32 sizeA )
		{
			outA.append( vde_weightedAverage( rawA, indexA, offsetA, sizeA, patchG, patchG, 180.0f, logScaleDevG, centerDevG, "merge" ) );
		} );
		return outA.size();
	}

	/** aborts unless each of the boxes (x, y, size) lies within 10 % of its size of one box of
	 *  OpenCV's grouping, one each, and both find as many */
	void agree( const char* whatA, const std::vector< ets_Float3DVec >& oursA, const std::vector< opencv_reference::Box >& peerA )
	{
		static std::set< std::string > checkedL;
		if( !checkedL.insert( whatA ).second ) return;
		int32 matchedL = 0;
		float worstL = 0.0f;
		std::vector< bool > usedL( peerA.size(), false );
		for( const ets_Float3DVec& oL : oursA )
		{
			const float sizeL = float( patchG ) * oL.z;
			for( size_t iL = 0; iL < peerA.size(); iL++ )
			{
				const opencv_reference::Box& bL = peerA[ iL ];
				const float dL = std::max( { std::fabs( oL.x - float( bL.x ) ), std::fabs( oL.y - float( bL.y ) ), std::fabs( sizeL - float( bL.w ) ) } ) / sizeL;
				if( usedL[ iL ] || dL > 0.1f ) continue;
				usedL[ iL ] = true;
				matchedL++;
				worstL = std::max( worstL, dL );
				break;
			}
		}
		std::printf( "%s: %zu boxes, OpenCV %zu, %i within 10 %% of the size (largest offset %.1f %%)\n", whatA, oursA.size(), peerA.size(), matchedL,
		             double( 100.0f * worstL ) );
		if( oursA.size() != size_t( facesG ) || peerA.size() != size_t( facesG ) || matchedL != facesG )
		{
			std::fprintf( stderr, "%s: ours and OpenCV's grouping disagree (%i faces)\n", whatA, facesG );
			std::exit( 1 );
		}
	}

	void BM_MergeOverlapGroups( benchmark::State& stateA )
	{
		const Cloud& cL = cloud();
		vde_DetInfoArr outL;
		mergeBoxes( cL.infos, outL );
		std::vector< ets_Float3DVec > boxesL;
		for( int32 iL = 0; iL < outL.size(); iL++ ) boxesL.push_back( outL[ iL ].uls );
		agree( "merged groups", boxesL, opencv_reference::groupRectangles( cL.boxes, groupThresholdG, epsG ) );
		for( auto _ : stateA ) benchmark::DoNotOptimize( mergeBoxes( cL.infos, outL ) );
		stateA.SetItemsProcessed( stateA.iterations() * cL.pos.size() );
	}
	BENCHMARK( BM_MergeOverlapGroups )->Unit( benchmark::kMicrosecond );

	// the suppression keeps the strongest hit of each face and every stray hit: the faces'
	// boxes are those beyond the stray hits' scale
	void BM_RemoveOverlapsFaces( benchmark::State& stateA )
	{
		const Cloud& cL = cloud();
		ets_Float3DVecArr pL = cL.pos;
		ebs_FloatArr qL = cL.act;
		removeOverlaps( overlapThrG, patchG, patchG, pL, qL );
		std::vector< ets_Float3DVec > boxesL;
		for( int32 iL = 0; iL < pL.size(); iL++ )
			if( pL[ iL ].z > 1.0f ) boxesL.push_back( pL[ iL ] );
		if( pL.size() != int32( boxesL.size() ) + strayG )
		{
			std::fprintf( stderr, "overlap removal: %i hits kept, %zu faces and %i stray hits expected\n", pL.size(), boxesL.size(), strayG );
			std::exit( 1 );
		}
		agree( "overlap removal", boxesL, opencv_reference::groupRectangles( cL.boxes, groupThresholdG, epsG ) );
		for( auto _ : stateA )
		{
			stateA.PauseTiming();
			pL = cL.pos;
			qL = cL.act;
			stateA.ResumeTiming();
			benchmark::DoNotOptimize( removeOverlaps( overlapThrG, patchG, patchG, pL, qL ) );
		}
		stateA.SetItemsProcessed( stateA.iterations() * cL.pos.size() );
	}
	BENCHMARK( BM_RemoveOverlapsFaces )->Unit( benchmark::kMicrosecond );

	void BM_OpenCvGroupRectangles( benchmark::State& stateA )
	{
		const Cloud& cL = cloud();
		for( auto _ : stateA ) benchmark::DoNotOptimize( opencv_reference::groupRectangles( cL.boxes, groupThresholdG, epsG ) );
		stateA.SetItemsProcessed( stateA.iterations() * cL.pos.size() );
	}
	BENCHMARK( BM_OpenCvGroupRectangles )->Unit( benchmark::kMicrosecond );
}

int main( int argc, char** argv )
{
	// OpenCV on the calling thread, as the vision library's routines run
	opencv_reference::singleThreaded();
	const std::map< std::string, double > tL = vision_test::runTimed( &argc, argv );
	const auto peerL = tL.find( "BM_OpenCvGroupRectangles" );
	for( const char* oursL : { "BM_MergeOverlapGroups", "BM_RemoveOverlapsFaces" } )
	{
		const auto oL = tL.find( oursL );
		if( oL != tL.end() && peerL != tL.end() ) std::printf( "%s / OpenCV groupRectangles = %.2f\n", oursL, oL->second / peerL->second );
	}
	return 0;
}
