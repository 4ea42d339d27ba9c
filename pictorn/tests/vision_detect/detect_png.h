#ifndef VISION_DETECT_PNG_H
#define VISION_DETECT_PNG_H

// Inspection pictures of the detector tests: a grey image with coloured boxes and points,
// written as a PNG file into the build folder (tests that use it link libpng).

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eim_ByteImage.h"

namespace detect_png
{
	struct Mark
	{
		float x0, y0, x1, y1; // a box, or a point when x1 < x0
		uint8 r, g, b;
	};

	inline bool writeMarked( const std::string& fileA, const eim_ByteImage& imageA, const std::vector< Mark >& marksA )
	{
		const int32 wL = imageA.width(), hL = imageA.height();
		std::vector< uint8 > rgbL( size_t( wL ) * size_t( hL ) * 3 );
		for( int32 iL = 0; iL < wL * hL; iL++ ) rgbL[ size_t( iL ) * 3 ] = rgbL[ size_t( iL ) * 3 + 1 ] = rgbL[ size_t( iL ) * 3 + 2 ] = imageA.data()[ iL ];
		auto putL = [ & ]( int32 xA, int32 yA, const Mark& mA )
		{
			if( xA < 0 || yA < 0 || xA >= wL || yA >= hL ) return;
			uint8* pL = &rgbL[ ( size_t( yA ) * size_t( wL ) + size_t( xA ) ) * 3 ];
			pL[ 0 ] = mA.r;
			pL[ 1 ] = mA.g;
			pL[ 2 ] = mA.b;
		};
		for( const Mark& mL : marksA )
		{
			if( mL.x1 < mL.x0 )
			{
				for( int32 dL = -2; dL <= 2; dL++ )
				{
					putL( int32( mL.x0 ) + dL, int32( mL.y0 ), mL );
					putL( int32( mL.x0 ), int32( mL.y0 ) + dL, mL );
				}
				continue;
			}
			for( int32 xL = int32( mL.x0 ); xL <= int32( mL.x1 ); xL++ )
			{
				putL( xL, int32( mL.y0 ), mL );
				putL( xL, int32( mL.y1 ), mL );
			}
			for( int32 yL = int32( mL.y0 ); yL <= int32( mL.y1 ); yL++ )
			{
				putL( int32( mL.x0 ), yL, mL );
				putL( int32( mL.x1 ), yL, mL );
			}
		}
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( wL );
		imgL.height = png_uint_32( hL );
		imgL.format = PNG_FORMAT_RGB;
		return png_image_write_to_file( &imgL, fileA.c_str(), 0, rgbL.data(), wL * 3, nullptr ) != 0;
	}
}

#endif
