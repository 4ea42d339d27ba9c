#ifndef VISION_KERNEL_GABOR_SHEET_H
#define VISION_KERNEL_GABOR_SHEET_H

// Grey inspection sheets of the Gabor tests (PNG through libpng's simplified interface).

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vision_test
{
	/** a grey w x h image as a PNG file */
	inline bool writeGreyPng( const std::string& fileA, const std::vector< uint8_t >& pixelsA, int wA, int hA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( wA );
		imgL.height = png_uint_32( hA );
		imgL.format = PNG_FORMAT_GRAY;
		return png_image_write_to_file( &imgL, fileA.c_str(), 0, pixelsA.data(), wA, nullptr ) != 0;
	}

	/** a PNG photo as grey pixels; false when it cannot be read */
	inline bool readGreyPng( const std::string& fileA, std::vector< uint8_t >& pixelsA, int& wA, int& hA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		if( !png_image_begin_read_from_file( &imgL, fileA.c_str() ) ) return false;
		imgL.format = PNG_FORMAT_GRAY;
		pixelsA.resize( PNG_IMAGE_SIZE( imgL ) );
		wA = int( imgL.width );
		hA = int( imgL.height );
		return png_image_finish_read( &imgL, nullptr, pixelsA.data(), 0, nullptr ) != 0;
	}

	/** the folder of the sample photos (set up by scripts/setup) */
	inline std::string photoDir()
	{
		if( const char* dL = std::getenv( "PICTORN_PHOTO_CACHE" ) ) return dL;
		if( const char* cL = std::getenv( "XDG_CACHE_HOME" ) ) return std::string( cL ) + "/pictorn-photos";
		if( const char* hL = std::getenv( "HOME" ) ) return std::string( hL ) + "/.cache/pictorn-photos";
		return std::string();
	}
}

#endif
