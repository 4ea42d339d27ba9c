#ifndef VISION_DETECT_PHOTO_H
#define VISION_DETECT_PHOTO_H

// Sample photos of the real-face stand-in: where they are, their grey plane read from PNG,
// framed copies written back, and the colour image the patch-cascade detector scans.

#include <cstdint>
#include <string>
#include <vector>

#include "eim_SegmLCByteImage.h"
#include "haar_xml.h"

namespace detect_photo
{
	/** the folder scripts/setup extracts the sample photos into */
	std::string photoDir();

	struct Grey
	{
		int cols = 0, rows = 0;
		std::vector< uint8_t > data;
		bool empty() const { return data.empty(); }
		uint8_t at( int yA, int xA ) const { return data[ size_t( yA ) * size_t( cols ) + size_t( xA ) ]; }
		/** a one-pixel frame of value vA around [x0A, x1A] x [y0A, y1A], clipped to the picture */
		void frame( int x0A, int y0A, int x1A, int y1A, uint8_t vA );
	};

	/** the grey plane of a PNG photo; empty when it cannot be read */
	Grey loadGrey( const std::string& pathA );
	bool writeGrey( const std::string& pathA, const Grey& greyA );
	/** the grey plane with neutral chroma of the same size */
	eim_SegmLCByteImage toImage( const Grey& greyA );
	/** OpenCV's face on a photo of one face: the largest box its detector finds with the cascade
	 *  the stand-in is converted from (scale step 1.1, three neighbours, from 24 pixels); the
	 *  cascade may add smaller false ones, as on the astronaut's suit. Width 0 when none. */
	haar_xml::Box openCvFace( const Grey& greyA );
}

#endif
