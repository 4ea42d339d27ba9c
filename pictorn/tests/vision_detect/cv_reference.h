#ifndef VISION_DETECT_CV_REFERENCE_H
#define VISION_DETECT_CV_REFERENCE_H

// OpenCV's results for comparison, behind plain types (OpenCV's integer typedefs clash
// with the vision library's).

#include <cstdint>
#include <vector>

namespace cv_reference
{
	/** cv::integral of a width x height image of three interleaved byte channels:
	 *  (width + 1) x (height + 1) x 3 sums and square sums, row by row */
	void integral3( const uint8_t* dataA, int widthA, int heightA, std::vector< int >& sumA, std::vector< double >& sqrA );
	/** the same of a grey image: (width + 1) x (height + 1) entries each */
	void integral1( const uint8_t* dataA, int widthA, int heightA, std::vector< int >& sumA, std::vector< double >& sqrA );
	/** cv::boxFilter sums (not normalised) over the (2 radius + 1)^2 box around every pixel of a
	 *  grey image, the outside counted as 0: width x height entries, row by row */
	void boxSums( const uint8_t* dataA, int widthA, int heightA, int radiusA, std::vector< int >& sumA );
}

#endif
