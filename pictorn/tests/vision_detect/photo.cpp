/*
 * Holds a photo as a packed row-major grey plane of one byte per pixel, which the other functions
 * draw on, store as PNG, wrap as a colour image or search for a face. Failure comes back as a
 * value, an empty Grey, false or a box of width 0, so callers test the result before using it.
 */
#include "photo.h"

#include <algorithm>
#include <cstdlib>

#include <png.h>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "haar_convert.h"

namespace detect_photo
{
	std::string photoDir()
	{
		if( const char* dL = std::getenv( "PICTORN_PHOTO_CACHE" ) ) return dL;
		if( const char* dL = std::getenv( "XDG_CACHE_HOME" ) ) return std::string( dL ) + "/pictorn-photos";
		if( const char* dL = std::getenv( "HOME" ) ) return std::string( dL ) + "/.cache/pictorn-photos";
		return ".";
	}

	void Grey::frame( int x0A, int y0A, int x1A, int y1A, uint8_t vA )
	{
		// The loops are clipped but the edge test uses the unclipped corners, so a side outside
		// the picture is left out instead of sticking to the border: with x0A = -3, column 0 gets
		// only the top and bottom sides.
		for( int yL = std::max( 0, y0A ); yL <= std::min( rows - 1, y1A ); yL++ )
			for( int xL = std::max( 0, x0A ); xL <= std::min( cols - 1, x1A ); xL++ )
				if( yL == y0A || yL == y1A || xL == x0A || xL == x1A ) data[ size_t( yL ) * size_t( cols ) + size_t( xL ) ] = vA;
	}

	Grey loadGrey( const std::string& pathA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		if( !png_image_begin_read_from_file( &imgL, pathA.c_str() ) ) return Grey();
		// Must stand between the two calls: the first fills in the file's own format, the second
		// converts to the one set here, which makes cols both the row stride and the byte width.
		imgL.format = PNG_FORMAT_GRAY;
		Grey gL;
		gL.cols = int( imgL.width );
		gL.rows = int( imgL.height );
		gL.data.resize( size_t( gL.cols ) * size_t( gL.rows ) );
		if( !png_image_finish_read( &imgL, nullptr, gL.data.data(), gL.cols, nullptr ) ) return Grey();
		return gL;
	}

	bool writeGrey( const std::string& pathA, const Grey& greyA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( greyA.cols );
		imgL.height = png_uint_32( greyA.rows );
		imgL.format = PNG_FORMAT_GRAY;
		return png_image_write_to_file( &imgL, pathA.c_str(), 0, greyA.data.data(), greyA.cols, nullptr ) != 0;
	}

	eim_SegmLCByteImage toImage( const Grey& greyA )
	{
		ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( greyA.cols, greyA.rows, false ) ) );
		ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( greyA.cols, greyA.rows, false ) ) );
		eim_ByteImage& yImgL = static_cast< eim_ByteImage& >( *yL );
		eim_UVByteImage& uvImgL = static_cast< eim_UVByteImage& >( *uvL );
		for( int32 vL = 0; vL < greyA.rows; vL++ )
			for( int32 uL = 0; uL < greyA.cols; uL++ )
			{
				yImgL.pixel( uL, vL ) = greyA.at( vL, uL );
				uvImgL.pixel( uL, vL ).u = uvImgL.pixel( uL, vL ).v = 128;
			}
		eim_SegmLCByteImage imageL;
		imageL.imagePtr( yL, uvL );
		return imageL;
	}

	haar_xml::Box openCvFace( const Grey& greyA )
	{
		haar_xml::Box bestL{ 0, 0, 0, 0 };
		for( const haar_xml::Box& bL : haar_xml::detect( haar_convert::frontalFacePath(), greyA.data, greyA.cols, greyA.rows, 1.1, 3, 24 ) )
			if( bL.w > bestL.w ) bestL = bL;
		return bestL;
	}
}
