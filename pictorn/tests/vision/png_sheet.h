#ifndef VISION_TEST_PNG_SHEET_H
#define VISION_TEST_PNG_SHEET_H

// Inspection sheets: a 32-bit RGB bitmap or an RGB image written as a PNG file (tests that use it link libpng).

#include <png.h>

#include <string>
#include <vector>

#include "egr_Bitmap.h"
#include "eim_ColorImages.h"

namespace vision_test
{
	/** an RGB image as a PNG file */
	inline bool writePng( const std::string& fileA, const eim_RGBByteImage& imageA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( imageA.width() );
		imgL.height = png_uint_32( imageA.height() );
		imgL.format = PNG_FORMAT_RGB;
		return png_image_write_to_file( &imgL, fileA.c_str(), 0, imageA.data(), imageA.width() * 3, nullptr ) != 0;
	}

	inline bool writePngSheet( const egr_Bitmap& bitmapA, const std::string& fileA )
	{
		std::vector< uint8 > rgbL;
		rgbL.reserve( size_t( bitmapA.width() ) * size_t( bitmapA.height() ) * 3 );
		for( int32 yL = 0; yL < bitmapA.height(); yL++ )
			for( int32 xL = 0; xL < bitmapA.width(); xL++ )
			{
				uint8 rL, gL, bL, aL;
				egr_decompose( bitmapA.pixelType(), bitmapA.pixel( xL, yL ), rL, gL, bL, aL );
				rgbL.push_back( rL );
				rgbL.push_back( gL );
				rgbL.push_back( bL );
			}
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( bitmapA.width() );
		imgL.height = png_uint_32( bitmapA.height() );
		imgL.format = PNG_FORMAT_RGB;
		return png_image_write_to_file( &imgL, fileA.c_str(), 0, rgbL.data(), bitmapA.width() * 3, nullptr ) != 0;
	}
}

#endif
