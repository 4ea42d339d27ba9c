// The vision library's image operations: warps, rescales, the patch stream and grey
// conversion; the warps, rescales and grey conversion on a real photo beside OpenCV's
// warpAffine, resize and cvtColor doing the same work. The set-up of each pair checks that
// both sides give the same pixels within a stated tolerance and aborts otherwise; the ratios
// ( ours / OpenCV ) are printed after the runs.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "bench_ratios.h"
#include "eim_Init.h"
#include "esm_MemStream.h"
#include "opencv_reference.h"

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

namespace
{
	// ------------------------------------------------------------ pairs on a photo

	/** the astronaut photo: its RGB bytes, the same as the library's colour image and its grey plane */
	struct Photo
	{
		int32 w = 0, h = 0;
		std::vector< uint8_t > rgb;
		eim_RGBByteImage colour;
		eim_ByteImage grey;
	};

	const Photo& photo()
	{
		static Photo pL;
		if( pL.w > 0 ) return pL;
		eim_init();
		std::string dirL = ".";
		if( const char* dL = std::getenv( "PICTORN_PHOTO_CACHE" ) ) dirL = dL;
		else if( const char* dL = std::getenv( "XDG_CACHE_HOME" ) ) dirL = std::string( dL ) + "/pictorn-photos";
		else if( const char* dL = std::getenv( "HOME" ) ) dirL = std::string( dL ) + "/.cache/pictorn-photos";
		const std::string pathL = dirL + "/astronaut.png";
		png_image imageL{};
		imageL.version = PNG_IMAGE_VERSION;
		bool readL = png_image_begin_read_from_file( &imageL, pathL.c_str() ) != 0;
		if( readL )
		{
			imageL.format = PNG_FORMAT_RGB;
			pL.rgb.resize( PNG_IMAGE_SIZE( imageL ) );
			readL = png_image_finish_read( &imageL, nullptr, pL.rgb.data(), 0, nullptr ) != 0;
		}
		if( !readL )
		{
			std::fprintf( stderr, "cannot read %s (scripts/setup extracts the sample photos)\n", pathL.c_str() );
			std::exit( 1 );
		}
		pL.w = int32( imageL.width );
		pL.h = int32( imageL.height );
		pL.colour.size( pL.w, pL.h );
		for( int32 iL = 0; iL < pL.w * pL.h; iL++ )
		{
			ebs_RGBByte& cL = pL.colour.data()[ iL ];
			cL.r = pL.rgb[ size_t( iL ) * 3 ];
			cL.g = pL.rgb[ size_t( iL ) * 3 + 1 ];
			cL.b = pL.rgb[ size_t( iL ) * 3 + 2 ];
		}
		pL.grey = pL.colour;
		return pL;
	}

	/** aborts unless the two results agree: mean absolute difference at most meanA levels, no
	 *  pixel further apart than maxA levels */
	void agree( const char* whatA, const uint8* oursA, const uint8_t* peerA, size_t nA, double meanA, int32 maxA )
	{
		static std::set< std::string > checkedL;
		if( !checkedL.insert( whatA ).second ) return;
		double sumL = 0;
		int32 worstL = 0;
		for( size_t iL = 0; iL < nA; iL++ )
		{
			int32 dL = std::abs( int32( oursA[ iL ] ) - int32( peerA[ iL ] ) );
			sumL += dL;
			worstL = std::max( worstL, dL );
		}
		const double meanL = sumL / double( nA );
		std::printf( "%s: mean |difference| %.3f levels, largest %i (tolerance %.2f, %i)\n", whatA, meanL, worstL, meanA, maxA );
		if( meanL > meanA || worstL > maxA )
		{
			std::fprintf( stderr, "%s: ours and OpenCV disagree\n", whatA );
			std::exit( 1 );
		}
	}

	/** a turn by 10 degrees and a scale by 0.9 about the photo's centre, from the photo into the
	 *  destination of the same size */
	ets_Float2DAlt turn( const Photo& pA )
	{
		const float cL = 0.9f * std::cos( 0.17453293f ), sL = 0.9f * std::sin( 0.17453293f );
		const float cxL = 0.5f * float( pA.w - 1 ), cyL = 0.5f * float( pA.h - 1 );
		return ets_Float2DAlt( ets_Float2DVec( cxL - cL * cxL + sL * cyL, cyL - sL * cxL - cL * cyL ), ets_Float2DMat( cL, -sL, sL, cL ) );
	}

	/** OpenCV's inverse map ( destination to source ) of altA */
	void inverseMap( const ets_Float2DAlt& altA, double mA[ 6 ] )
	{
		ets_Float2DAlt invL( altA );
		invL.invert();
		mA[ 0 ] = invL.mat.a11;
		mA[ 1 ] = invL.mat.a12;
		mA[ 2 ] = invL.vec.x;
		mA[ 3 ] = invL.mat.a21;
		mA[ 4 ] = invL.mat.a22;
		mA[ 5 ] = invL.vec.y;
	}

	// the warps: the scanning code's fixed-point warp (no source reduction) and the image's
	// float warp, both bilinear with clamped borders; OpenCV rounds sample positions to 1/32
	// pixel, up to 4 levels at a black-white edge
	void BM_FixedPointWarpPhoto( benchmark::State& stateA )
	{
		const Photo& pL = photo();
		const ets_Float2DAlt altL = turn( pL );
		eim_ByteImage dstL;
		ebs_ByteArr bufferL;
		double mL[ 6 ];
		inverseMap( altL, mL );
		std::vector< uint8_t > peerL( size_t( pL.w * pL.h ) );
		eim_warpByteImage( dstL, pL.grey, altL, pL.w, pL.h, bufferL, 0.0f, true );
		opencv_reference::warpAffineInverseInto( pL.grey.data(), pL.w, pL.h, mL, peerL.data(), pL.w, pL.h );
		agree( "fixed-point warp", dstL.data(), peerL.data(), peerL.size(), 0.1, 6 );
		for( auto _ : stateA )
		{
			eim_warpByteImage( dstL, pL.grey, altL, pL.w, pL.h, bufferL, 0.0f, true );
			benchmark::DoNotOptimize( dstL.data() );
		}
	}
	BENCHMARK( BM_FixedPointWarpPhoto );

	void BM_FloatWarpPhoto( benchmark::State& stateA )
	{
		const Photo& pL = photo();
		const ets_Float2DAlt altL = turn( pL );
		eim_ByteImage dstL;
		double mL[ 6 ];
		inverseMap( altL, mL );
		std::vector< uint8_t > peerL( size_t( pL.w * pL.h ) );
		dstL.warp( pL.grey, altL, pL.w, pL.h );
		opencv_reference::warpAffineInverseInto( pL.grey.data(), pL.w, pL.h, mL, peerL.data(), pL.w, pL.h );
		agree( "float warp", dstL.data(), peerL.data(), peerL.size(), 0.1, 6 );
		for( auto _ : stateA )
		{
			dstL.warp( pL.grey, altL, pL.w, pL.h );
			benchmark::DoNotOptimize( dstL.data() );
		}
	}
	BENCHMARK( BM_FloatWarpPhoto );

	void BM_OpenCvWarpAffinePhoto( benchmark::State& stateA )
	{
		const Photo& pL = photo();
		double mL[ 6 ];
		inverseMap( turn( pL ), mL );
		std::vector< uint8_t > peerL( size_t( pL.w * pL.h ) );
		for( auto _ : stateA )
		{
			opencv_reference::warpAffineInverseInto( pL.grey.data(), pL.w, pL.h, mL, peerL.data(), pL.w, pL.h );
			benchmark::DoNotOptimize( peerL.data() );
		}
	}
	BENCHMARK( BM_OpenCvWarpAffinePhoto );

	// the rescales: down by area averaging (ours halves, then samples bilinearly) and up bilinearly
	struct Rescale
	{
		int32 fromW, fromH, toW, toH;
		double meanTol;
		int32 maxTol;
	};
	// ours samples source pixels at their corners (up: first and last pixels on the source's
	// first and last), OpenCV at their centres: the grids lie up to half a source pixel apart,
	// which moves a sharp edge by that much
	const Rescale rescalesG[] = { { 512, 512, 150, 110, 5.0, 96 }, { 128, 128, 512, 512, 5.0, 96 } };

	/** the photo's grey plane at the rescale's source size (itself, or OpenCV's area average) */
	const eim_ByteImage& rescaleSource( const Rescale& rA )
	{
		static std::map< int32, eim_ByteImage > sourcesL;
		const Photo& pL = photo();
		eim_ByteImage& sL = sourcesL[ rA.fromW ];
		if( sL.width() == 0 )
		{
			sL.size( rA.fromW, rA.fromH );
			opencv_reference::resizeInto( pL.grey.data(), pL.w, pL.h, sL.data(), rA.fromW, rA.fromH, true );
		}
		return sL;
	}

	void BM_RescalePhoto( benchmark::State& stateA )
	{
		const Rescale& rL = rescalesG[ stateA.range( 0 ) ];
		const eim_ByteImage& srcL = rescaleSource( rL );
		eim_ByteImage dstL;
		std::vector< uint8_t > peerL( size_t( rL.toW * rL.toH ) );
		dstL.rescale( srcL, rL.toW, rL.toH );
		opencv_reference::resizeInto( srcL.data(), rL.fromW, rL.fromH, peerL.data(), rL.toW, rL.toH, rL.toW < rL.fromW );
		agree( rL.toW < rL.fromW ? "rescale down" : "rescale up", dstL.data(), peerL.data(), peerL.size(), rL.meanTol, rL.maxTol );
		for( auto _ : stateA )
		{
			dstL.rescale( srcL, rL.toW, rL.toH );
			benchmark::DoNotOptimize( dstL.data() );
		}
	}
	BENCHMARK( BM_RescalePhoto )->Arg( 0 )->Arg( 1 );

	void BM_OpenCvResizePhoto( benchmark::State& stateA )
	{
		const Rescale& rL = rescalesG[ stateA.range( 0 ) ];
		const eim_ByteImage& srcL = rescaleSource( rL );
		std::vector< uint8_t > peerL( size_t( rL.toW * rL.toH ) );
		for( auto _ : stateA )
		{
			opencv_reference::resizeInto( srcL.data(), rL.fromW, rL.fromH, peerL.data(), rL.toW, rL.toH, rL.toW < rL.fromW );
			benchmark::DoNotOptimize( peerL.data() );
		}
	}
	BENCHMARK( BM_OpenCvResizePhoto )->Arg( 0 )->Arg( 1 );

	// grey conversion into a kept image
	void BM_GreyPhoto( benchmark::State& stateA )
	{
		const Photo& pL = photo();
		eim_ByteImage outL;
		std::vector< uint8_t > peerL( size_t( pL.w * pL.h ) );
		outL = pL.colour;
		opencv_reference::rgbToGreyInto( pL.rgb.data(), pL.w, pL.h, peerL.data() );
		agree( "grey", outL.data(), peerL.data(), peerL.size(), 0.5, 1 );
		for( auto _ : stateA )
		{
			outL = pL.colour;
			benchmark::DoNotOptimize( outL.data() );
		}
	}
	BENCHMARK( BM_GreyPhoto );

	void BM_OpenCvCvtColorPhoto( benchmark::State& stateA )
	{
		const Photo& pL = photo();
		std::vector< uint8_t > peerL( size_t( pL.w * pL.h ) );
		for( auto _ : stateA )
		{
			opencv_reference::rgbToGreyInto( pL.rgb.data(), pL.w, pL.h, peerL.data() );
			benchmark::DoNotOptimize( peerL.data() );
		}
	}
	BENCHMARK( BM_OpenCvCvtColorPhoto );
}

int main( int argc, char** argv )
{
	// OpenCV on the calling thread, as the vision library's routines run
	opencv_reference::singleThreaded();
	const std::map< std::string, double > tL = vision_test::runTimed( &argc, argv );
	const char* pairsL[][ 3 ] = { { "fixed-point warp", "BM_FixedPointWarpPhoto", "BM_OpenCvWarpAffinePhoto" },
	                              { "float warp", "BM_FloatWarpPhoto", "BM_OpenCvWarpAffinePhoto" },
	                              { "rescale 512 x 512 to 150 x 110", "BM_RescalePhoto/0", "BM_OpenCvResizePhoto/0" },
	                              { "rescale 128 x 128 to 512 x 512", "BM_RescalePhoto/1", "BM_OpenCvResizePhoto/1" },
	                              { "grey conversion", "BM_GreyPhoto", "BM_OpenCvCvtColorPhoto" } };
	for( const auto& pL : pairsL )
	{
		auto oL = tL.find( pL[ 1 ] ), cL = tL.find( pL[ 2 ] );
		if( oL == tL.end() || cL == tL.end() ) continue;
		std::printf( "%s: ours / OpenCV = %.2f\n", pL[ 0 ], oL->second / cL->second );
	}
	return 0;
}
