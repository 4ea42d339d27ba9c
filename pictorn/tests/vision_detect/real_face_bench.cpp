// The patch-cascade detector running the converted frontal-face cascade against OpenCV's
// cascade classifier with the XML, on a 640 x 480 crop of a sample photo, one thread each,
// same scale step (1.1) and smallest window (24).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "vcf_Init.h"
#include "vcf_fixtures.h"

namespace
{
	/** 640 x 480 grey: the astronaut photo (512 x 512) mirrored into the frame */
	std::vector< uint8_t > frame()
	{
		std::string dirL = std::getenv( "HOME" ) ? std::string( std::getenv( "HOME" ) ) + "/.cache/pictorn-photos" : ".";
		if( const char* dL = std::getenv( "PICTORN_PHOTO_CACHE" ) ) dirL = dL;
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		std::vector< uint8_t > srcL;
		if( png_image_begin_read_from_file( &imgL, ( dirL + "/astronaut.png" ).c_str() ) )
		{
			imgL.format = PNG_FORMAT_GRAY;
			srcL.resize( size_t( imgL.width ) * imgL.height );
			if( !png_image_finish_read( &imgL, nullptr, srcL.data(), int32( imgL.width ), nullptr ) ) srcL.clear();
		}
		std::vector< uint8_t > outL( 640 * 480, 128 );
		if( srcL.empty() ) return outL;
		const int wL = int( imgL.width ), hL = int( imgL.height );
		for( int yL = 0; yL < 480; yL++ )
			for( int xL = 0; xL < 640; xL++ )
			{
				int sxL = xL < wL ? xL : 2 * wL - 1 - xL, syL = yL < hL ? yL : 2 * hL - 1 - yL;
				outL[ size_t( yL ) * 640 + size_t( xL ) ] = srcL[ size_t( syL ) * size_t( wL ) + size_t( sxL ) ];
			}
		return outL;
	}

	void BM_PrecisionDetector640x480( benchmark::State& stateA )
	{
		vcf_init();
		const std::vector< uint8_t > greyL = frame();
		ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( 640, 480, false ) ) );
		ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( 640, 480, false ) ) );
		for( int32 vL = 0; vL < 480; vL++ )
			for( int32 uL = 0; uL < 640; uL++ )
			{
				static_cast< eim_ByteImage& >( *yL ).pixel( uL, vL ) = greyL[ size_t( vL ) * 640 + size_t( uL ) ];
				static_cast< eim_UVByteImage& >( *uvL ).pixel( uL, vL ).u = static_cast< eim_UVByteImage& >( *uvL ).pixel( uL, vL ).v = 128;
			}
		eim_SegmLCByteImage imageL;
		imageL.imagePtr( yL, uvL );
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

	void BM_OpenCvCascade640x480( benchmark::State& stateA )
	{
		const std::vector< uint8_t > greyL = frame();
		for( auto _ : stateA )
		{
			benchmark::DoNotOptimize( haar_xml::detect( haar_convert::frontalFacePath(), greyL, 640, 480, 1.1, 3, 24 ).size() );
		}
	}
	BENCHMARK( BM_OpenCvCascade640x480 )->Unit( benchmark::kMillisecond );
}

BENCHMARK_MAIN();
