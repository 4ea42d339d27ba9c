// OpenCV's dense solve of a topology fit's normal equations, compiled apart from the vision
// library (whose integer type names OpenCV also declares).
#include <opencv2/core.hpp>

/** solves the n x n row-major system H x = b by LU decomposition (false: singular) */
bool vtp_benchCvSolve( const float* hA, const float* bA, int nA, float* xA )
{
	const cv::Mat hL( nA, nA, CV_32F, const_cast< float* >( hA ) );
	const cv::Mat bL( nA, 1, CV_32F, const_cast< float* >( bA ) );
	cv::Mat xL( nA, 1, CV_32F, xA );
	return cv::solve( hL, bL, xL, cv::DECOMP_LU );
}
