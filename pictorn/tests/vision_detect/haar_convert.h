#ifndef VISION_DETECT_HAAR_CONVERT_H
#define VISION_DETECT_HAAR_CONVERT_H

// Turns an OpenCV Haar cascade (stumps on equal-cell rectangle grids) into the rectangle
// atoms of a patch cascade: one atom per stump, the stump's threshold folded into the arg
// offset so that bins 0-7 give one leaf and bins 8-15 the other, leaves as int8 with a
// per-atom shift, and the stage thresholds summed (the cascade's activity accumulates).

#include <string>

#include "vcf_Feature.h"

namespace haar_convert
{
	struct Stats
	{
		int stages = 0;
		int stumps = 0;
		int negated = 0;
		/** largest |leaf - int8 leaf x 2^shift / 65536| relative to the larger leaf of its stump */
		double maxLeafError = 0.0;
	};

	/** the cascade of the XML file; throws std::runtime_error for a stump it cannot map */
	vcf_RectFeature convert( const std::string& xmlPathA, Stats* statsA = nullptr );

	/** OpenCV's own frontal-face cascade as installed by Debian's opencv-data */
	std::string frontalFacePath();
}

#endif
