#ifndef VISION_TOOLKIT_SAMPLE_PHOTO_H
#define VISION_TOOLKIT_SAMPLE_PHOTO_H

// A sample photo read into a vision image through libpng (the tests that use it link it); the
// folder is the one scripts/setup extracts the photos into.

#include <png.h>

#include <cstdlib>
#include <string>

namespace sample_photo
{
	inline std::string dir()
	{
		if( const char* dL = std::getenv( "PICTORN_PHOTO_CACHE" ) ) return dL;
		if( const char* dL = std::getenv( "XDG_CACHE_HOME" ) ) return std::string( dL ) + "/pictorn-photos";
		if( const char* dL = std::getenv( "HOME" ) ) return std::string( dL ) + "/.cache/pictorn-photos";
		return ".";
	}

	/** the photo in the image (PNG_FORMAT_GRAY for an eim_ByteImage, PNG_FORMAT_RGB for an
	 *  eim_RGBByteImage); an empty image when it cannot be read */
	template< class ImageT > ImageT read( const std::string& nameA, uint32_t formatA )
	{
		ImageT iL;
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		if( !png_image_begin_read_from_file( &imgL, ( dir() + "/" + nameA ).c_str() ) ) return iL;
		imgL.format = formatA;
		iL.size( int32( imgL.width ), int32( imgL.height ) );
		if( !png_image_finish_read( &imgL, nullptr, iL.data(), 0, nullptr ) ) iL.size( 0, 0 );
		return iL;
	}
}

#endif
