// OpenCV's polygon fill of screen triangles, compiled apart from the vision library (whose
// integer type names OpenCV also declares).
#include <opencv2/imgproc.hpp>

#include <vector>

/** fills the 256 x 256 coverage with the triangles (x, y of three corners each, 8 fraction bits) */
void vtp_benchFillTriangles( const std::vector< int >& pointsA, unsigned char* coverA )
{
	cv::Mat coverL( 256, 256, CV_8UC1, coverA );
	coverL.setTo( 0 );
	for( size_t iL = 0; iL + 6 <= pointsA.size(); iL += 6 )
	{
		const std::vector< std::vector< cv::Point > > polyL = { { cv::Point( pointsA[ iL ], pointsA[ iL + 1 ] ), cv::Point( pointsA[ iL + 2 ], pointsA[ iL + 3 ] ),
		                                                          cv::Point( pointsA[ iL + 4 ], pointsA[ iL + 5 ] ) } };
		cv::fillPoly( coverL, polyL, cv::Scalar( 255 ), cv::LINE_8, 8 );
	}
}
