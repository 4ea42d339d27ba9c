// Stored-face coding beside the usual libraries: the Huffman and run-length coders of a 64 KiB
// pre-image body against zlib's compress2 at level 6, the 8x8 block codec on a 256 x 256 face
// crop against libjpeg at the quality giving the same size, and the fixed-point 32 x 32 Fourier
// patch map against FFTW's float 2-D transform of the same patch. Sizes and errors are counters.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include <fftw3.h>

#include <cmath>
#include <random>
#include <vector>

#include "eim_ByteImage.h"
#include "vop_FourierMaps.h"
#include "vop_Init.h"
#include "vpi_Coders.h"
#include "vpi_Init.h"
#include "vpi_Jpv.h"

#ifdef PREIMAGE_BENCH_PHOTOS
#include "photo.h"
#endif

namespace
{
	/** a 256 x 256 face: the astronaut photo's face when the sample photos are there, else shading and noise */
	eim_ByteImage faceCrop()
	{
		eim_ByteImage imageL( 256, 256, true );
#ifdef PREIMAGE_BENCH_PHOTOS
		const detect_photo::Grey greyL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
		// The crop takes columns 96 to 351 and rows 0 to 255, hence at least 352 x 256. A smaller
		// photo falls through to the drawn face.
		if( greyL.cols >= 352 && greyL.rows >= 256 )
		{
			for( int32 yL = 0; yL < 256; yL++ )
				for( int32 xL = 0; xL < 256; xL++ ) imageL.pixel( xL, yL ) = greyL.at( yL, 96 + xL );
			return imageL;
		}
#endif
		// The fixed seed makes repeated calls yield the same picture, so the encoders and decoders
		// below work on equal input.
		std::mt19937 randomL( 5 );
		std::normal_distribution< float > noiseL( 0.0f, 6.0f );
		for( int32 yL = 0; yL < 256; yL++ )
			for( int32 xL = 0; xL < 256; xL++ )
			{
				// The factor 0.8 on y stretches the bright spot vertically into an upright oval
				// around (128, 120).
				const float dL = std::hypot( float( xL - 128 ), float( yL - 120 ) * 0.8f );
				const float vL = 60.0f + 120.0f * std::exp( -dL * dL / 9000.0f ) + 20.0f * std::sin( float( xL ) * 0.07f ) + noiseL( randomL );
				// The value is clamped before the cast because noise can carry it outside 0 to
				// 255, where a byte would wrap.
				imageL.pixel( xL, yL ) = uint8( std::lround( std::fmin( 255.0f, std::fmax( 0.0f, vL ) ) ) );
			}
		return imageL;
	}

	/** the 64 KiB body: the face crop's pixels */
	ebs_ByteArr body()
	{
		const eim_ByteImage faceL = faceCrop();
		ebs_ByteArr arrL;
		// 256 * 256 = 65536 bytes, the 64 KiB of the benchmark names.
		arrL.size( faceL.size() );
		for( int32 iL = 0; iL < faceL.size(); iL++ ) arrL[ iL ] = faceL.data()[ iL ];
		return arrL;
	}

	void BM_HuffmanEncode64K( benchmark::State& stateA )
	{
		const ebs_ByteArr inL = body();
		// The output array lives outside the loop, so later runs can reuse it, and the input is
		// built before timing starts.
		ebs_ByteArr outL;
		for( auto _ : stateA )
		{
			vpi_huffmanEncode( inL, outL );
			benchmark::DoNotOptimize( outL.data() );
		}
		stateA.counters[ "bytes" ] = double( outL.size() );
		// Coded size over plain size: below 1 means the coder saved space.
		stateA.counters[ "ratio" ] = double( outL.size() ) / double( inL.size() );
		stateA.SetBytesProcessed( int64_t( stateA.iterations() ) * inL.size() );
	}
	BENCHMARK( BM_HuffmanEncode64K );

	void BM_HuffmanDecode64K( benchmark::State& stateA )
	{
		const ebs_ByteArr codedL = vpi_huffmanEncode( body() );
		ebs_ByteArr outL;
		for( auto _ : stateA )
		{
			vpi_huffmanDecode( codedL, outL );
			benchmark::DoNotOptimize( outL.data() );
		}
		// The rate counts decoded bytes, as the encoder's counts plain input, so the two figures
		// can be compared directly.
		stateA.SetBytesProcessed( int64_t( stateA.iterations() ) * outL.size() );
	}
	BENCHMARK( BM_HuffmanDecode64K );

	void BM_RunLengthEncode64K( benchmark::State& stateA )
	{
		const ebs_ByteArr inL = body();
		ebs_ByteArr outL;
		for( auto _ : stateA )
		{
			vpi_rlEncode( inL, outL );
			benchmark::DoNotOptimize( outL.data() );
		}
		stateA.counters[ "bytes" ] = double( outL.size() );
		stateA.counters[ "ratio" ] = double( outL.size() ) / double( inL.size() );
		stateA.SetBytesProcessed( int64_t( stateA.iterations() ) * inL.size() );
	}
	BENCHMARK( BM_RunLengthEncode64K );

	void BM_ZlibCompress64K( benchmark::State& stateA )
	{
		const ebs_ByteArr inL = body();
		// compressBound gives the worst-case size, so compress2 has room even for data that does
		// not shrink.
		std::vector< Bytef > outL( compressBound( uLong( inL.size() ) ) );
		uLongf sizeL = 0;
		for( auto _ : stateA )
		{
			// The size is passed both ways: room available on entry, coded length on return.
			// Without the reset the next run would be offered just the previous coded length as
			// room.
			sizeL = uLongf( outL.size() );
			if( compress2( outL.data(), &sizeL, inL.data(), uLong( inL.size() ), 6 ) != Z_OK ) stateA.SkipWithError( "compress2 failed" );
			benchmark::DoNotOptimize( outL.data() );
		}
		stateA.counters[ "bytes" ] = double( sizeL );
		stateA.counters[ "ratio" ] = double( sizeL ) / double( inL.size() );
		stateA.SetBytesProcessed( int64_t( stateA.iterations() ) * inL.size() );
	}
	BENCHMARK( BM_ZlibCompress64K );

	void BM_ZlibUncompress64K( benchmark::State& stateA )
	{
		const ebs_ByteArr inL = body();
		std::vector< Bytef > codedL( compressBound( uLong( inL.size() ) ) );
		// After the call this holds the real coded length; the vector itself stays at its
		// worst-case size, so its size must not be passed to uncompress.
		uLongf codedSizeL = uLongf( codedL.size() );
		compress2( codedL.data(), &codedSizeL, inL.data(), uLong( inL.size() ), 6 );
		std::vector< Bytef > outL( size_t( inL.size() ) );
		for( auto _ : stateA )
		{
			// Reset on each run for the same reason as in the compressor: uncompress overwrites it
			// with the decoded length.
			uLongf sizeL = uLongf( outL.size() );
			uncompress( outL.data(), &sizeL, codedL.data(), codedSizeL );
			benchmark::DoNotOptimize( outL.data() );
		}
		stateA.SetBytesProcessed( int64_t( stateA.iterations() ) * inL.size() );
	}
	BENCHMARK( BM_ZlibUncompress64K );

	// ---- block codec against libjpeg

	double rms( const eim_ByteImage& aA, const uint8* bA )
	{
		// Root of the mean squared pixel difference, in grey levels: images that differ by 3
		// everywhere give 3. The second buffer must hold at least as many bytes as the image has
		// pixels, and the image must not be empty.
		double sL = 0.0;
		for( int32 iL = 0; iL < aA.size(); iL++ )
		{
			const double dL = double( aA.data()[ iL ] ) - double( bA[ iL ] );
			sL += dL * dL;
		}
		return std::sqrt( sL / double( aA.size() ) );
	}

	std::vector< uint8 > jpegEncode( const eim_ByteImage& imageA, int qualityA )
	{
		jpeg_compress_struct cinfoL;
		jpeg_error_mgr errL;
		// The error manager has to be in place before the create call, which may already report
		// through it. The standard one ends the process on a fatal error, so the calls below
		// return no status to test.
		cinfoL.err = jpeg_std_error( &errL );
		jpeg_create_compress( &cinfoL );
		// A null pointer with size 0 makes libjpeg allocate the buffer and grow it as needed.
		// Address and length are final only after jpeg_finish_compress, so the copy is made after
		// that.
		unsigned char* bufL = nullptr;
		unsigned long sizeL = 0;
		jpeg_mem_dest( &cinfoL, &bufL, &sizeL );
		cinfoL.image_width = JDIMENSION( imageA.width() );
		cinfoL.image_height = JDIMENSION( imageA.height() );
		cinfoL.input_components = 1;
		// jpeg_set_defaults picks its settings from the input colour space, so that must be set
		// first. The quality comes after it, since the defaults would replace the quantisation
		// tables.
		cinfoL.in_color_space = JCS_GRAYSCALE;
		jpeg_set_defaults( &cinfoL );
		jpeg_set_quality( &cinfoL, qualityA, TRUE );
		jpeg_start_compress( &cinfoL, TRUE );
		while( cinfoL.next_scanline < cinfoL.image_height )
		{
			// The interface wants a non-const row although the compressor just reads it. Rows lie
			// directly one after another, width bytes apart.
			JSAMPROW rowL = const_cast< JSAMPROW >( imageA.data() + size_t( cinfoL.next_scanline ) * size_t( imageA.width() ) );
			jpeg_write_scanlines( &cinfoL, &rowL, 1 );
		}
		jpeg_finish_compress( &cinfoL );
		std::vector< uint8 > outL( bufL, bufL + sizeL );
		jpeg_destroy_compress( &cinfoL );
		// Destroying the compressor does not release the memory buffer; it belongs to the caller
		// and comes from malloc.
		std::free( bufL );
		return outL;
	}

	std::vector< uint8 > jpegDecode( const std::vector< uint8 >& dataA )
	{
		jpeg_decompress_struct dinfoL;
		jpeg_error_mgr errL;
		dinfoL.err = jpeg_std_error( &errL );
		jpeg_create_decompress( &dinfoL );
		// The source is read in place, so dataA must stay alive until decoding is finished.
		jpeg_mem_src( &dinfoL, dataA.data(), static_cast< unsigned long >( dataA.size() ) );
		jpeg_read_header( &dinfoL, TRUE );
		jpeg_start_decompress( &dinfoL );
		// The output dimensions are set by jpeg_start_decompress, so the array cannot be sized
		// earlier.
		std::vector< uint8 > outL( size_t( dinfoL.output_width ) * dinfoL.output_height * size_t( dinfoL.output_components ) );
		while( dinfoL.output_scanline < dinfoL.output_height )
		{
			JSAMPROW rowL = outL.data() + size_t( dinfoL.output_scanline ) * dinfoL.output_width * size_t( dinfoL.output_components );
			// The call advances output_scanline, which both moves the row pointer and ends the
			// loop.
			jpeg_read_scanlines( &dinfoL, &rowL, 1 );
		}
		jpeg_finish_decompress( &dinfoL );
		jpeg_destroy_decompress( &dinfoL );
		return outL;
	}

	/** the libjpeg quality whose file comes closest to sizeA bytes */
	int matchingQuality( const eim_ByteImage& imageA, size_t sizeA )
	{
		int bestL = 50;
		// The largest possible start value makes the first quality tried the first candidate.
		size_t bestDiffL = SIZE_MAX;
		for( int qL = 5; qL <= 100; qL++ )
		{
			const size_t nL = jpegEncode( imageA, qL ).size();
			// This encodes the picture 96 times, so callers run the search before their timed
			// loop.
			const size_t diffL = nL > sizeA ? nL - sizeA : sizeA - nL;
			// The strict comparison keeps the lower quality on a tie: for a target of 9000 bytes,
			// 8900 at one quality stays ahead of 9100 at a higher one.
			if( diffL < bestDiffL )
			{
				bestDiffL = diffL;
				bestL = qL;
			}
		}
		return bestL;
	}

	// Both sides code the same 256 x 256 grey face crop to about the same size (libjpeg at the
	// quality whose file comes closest to the block codec's): ours transforms and quantises
	// each 8 x 8 block, writes its record and Huffman codes the whole plane into a reused
	// array; libjpeg-turbo sets up its compressor, codes the rows into a memory buffer it
	// allocates and is destroyed, on each run. The decode pair reads those same streams back
	// into a picture of the same size.
	void BM_BlockCodecFace256( benchmark::State& stateA )
	{
		vpi_init();
		const eim_ByteImage faceL = faceCrop();
		vpi_Jpv codecL;
		ebs_ByteArr outL;
		for( auto _ : stateA )
		{
			codecL.encode( faceL, outL );
			benchmark::DoNotOptimize( outL.data() );
		}
		// The error is measured on the last stream once timing is over, so the decode does not
		// count towards the encoder's time.
		eim_ByteImage backL;
		codecL.decode( outL, backL );
		stateA.counters[ "bytes" ] = double( outL.size() );
		stateA.counters[ "rms" ] = rms( faceL, backL.data() );
	}
	BENCHMARK( BM_BlockCodecFace256 );

	void BM_BlockCodecDecodeFace256( benchmark::State& stateA )
	{
		vpi_init();
		const eim_ByteImage faceL = faceCrop();
		vpi_Jpv codecL;
		ebs_ByteArr codedL;
		codecL.encode( faceL, codedL );
		eim_ByteImage backL;
		for( auto _ : stateA )
		{
			codecL.decode( codedL, backL );
			benchmark::DoNotOptimize( backL.data() );
		}
	}
	BENCHMARK( BM_BlockCodecDecodeFace256 );

	void BM_LibjpegSameSizeFace256( benchmark::State& stateA )
	{
		vpi_init();
		const eim_ByteImage faceL = faceCrop();
		vpi_Jpv codecL;
		ebs_ByteArr codedL;
		codecL.encode( faceL, codedL );
		// The block codec runs once to fix the target size; neither that nor the search is timed.
		const int qualityL = matchingQuality( faceL, size_t( codedL.size() ) );
		std::vector< uint8 > outL;
		for( auto _ : stateA )
		{
			outL = jpegEncode( faceL, qualityL );
			benchmark::DoNotOptimize( outL.data() );
		}
		stateA.counters[ "quality" ] = qualityL;
		stateA.counters[ "bytes" ] = double( outL.size() );
		// The decoded vector is a temporary that lives until the whole statement ends, so its
		// pointer stays valid during rms.
		stateA.counters[ "rms" ] = rms( faceL, jpegDecode( outL ).data() );
	}
	BENCHMARK( BM_LibjpegSameSizeFace256 );

	void BM_LibjpegDecodeSameSizeFace256( benchmark::State& stateA )
	{
		vpi_init();
		const eim_ByteImage faceL = faceCrop();
		vpi_Jpv codecL;
		ebs_ByteArr codedL;
		codecL.encode( faceL, codedL );
		const std::vector< uint8 > jpegL = jpegEncode( faceL, matchingQuality( faceL, size_t( codedL.size() ) ) );
		for( auto _ : stateA )
		{
			// The picture is allocated anew on each run, whereas the block codec's decode writes
			// into an image kept across runs.
			std::vector< uint8 > backL = jpegDecode( jpegL );
			benchmark::DoNotOptimize( backL.data() );
		}
	}
	BENCHMARK( BM_LibjpegDecodeSameSizeFace256 );

	// ---- 32 x 32 Fourier patch

	eim_ByteImage patch32()
	{
		const eim_ByteImage faceL = faceCrop();
		eim_ByteImage pL( 32, 32, true );
		// The patch covers columns 112 to 143 and rows 100 to 131 of the crop, near the middle of
		// the face.
		for( int32 yL = 0; yL < 32; yL++ )
			for( int32 xL = 0; xL < 32; xL++ ) pL.pixel( xL, yL ) = faceL.pixel( 112 + xL, 100 + yL );
		return pL;
	}

	void BM_FixedPointFourier32( benchmark::State& stateA )
	{
		vop_init();
		const eim_ByteImage patchL = patch32();
		vop_Fourier32ImgVecMap mapL;
		mapL.fMaxE = 3.14159265f;
		// The result vector is kept across runs; its length is reported as a counter after the
		// loop.
		ets_FloatVec vecL;
		for( auto _ : stateA )
		{
			mapL.map( patchL, vecL );
			benchmark::DoNotOptimize( vecL.data() );
		}
		stateA.counters[ "values" ] = double( vecL.size() );
	}
	BENCHMARK( BM_FixedPointFourier32 );

	void BM_FftwFloat32x32( benchmark::State& stateA )
	{
		const eim_ByteImage patchL = patch32();
		// The FFTW allocators return memory aligned for its vector code, and it must go back
		// through fftwf_free.
		float* inL = fftwf_alloc_real( 32 * 32 );
		// The transform of real input is symmetric, so FFTW stores 32 / 2 + 1 = 17 of the 32
		// columns.
		fftwf_complex* outL = fftwf_alloc_complex( 32 * 17 );
		// FFTW_MEASURE overwrites both arrays while it tries out plans, so the input must be
		// filled after planning, as the loop does.
		const fftwf_plan planL = fftwf_plan_dft_r2c_2d( 32, 32, inL, outL, FFTW_MEASURE );
		for( auto _ : stateA )
		{
			// The conversion from bytes is timed on purpose of comparison: the fixed-point map
			// also starts from the byte patch.
			for( int32 iL = 0; iL < 32 * 32; iL++ ) inL[ iL ] = float( patchL.data()[ iL ] );
			fftwf_execute( planL );
			benchmark::DoNotOptimize( outL );
		}
		// The plan refers to both arrays, so it is destroyed before they are freed.
		fftwf_destroy_plan( planL );
		fftwf_free( outL );
		fftwf_free( inL );
	}
	BENCHMARK( BM_FftwFloat32x32 );
}

BENCHMARK_MAIN();
