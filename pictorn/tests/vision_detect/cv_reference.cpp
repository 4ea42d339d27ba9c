#include "cv_reference.h"

#include <opencv2/imgproc.hpp>

namespace cv_reference
{
	void integral3( const uint8_t* dataA, int widthA, int heightA, std::vector< int >& sumA, std::vector< double >& sqrA )
	{
		cv::Mat matL( heightA, widthA, CV_8UC3, const_cast< uint8_t* >( dataA ) );
		cv::Mat sumL, sqrL;
		cv::integral( matL, sumL, sqrL, CV_32S, CV_64F );
		sumA.assign( sumL.ptr< int >(), sumL.ptr< int >() + size_t( ( widthA + 1 ) * ( heightA + 1 ) * 3 ) );
		sqrA.assign( sqrL.ptr< double >(), sqrL.ptr< double >() + size_t( ( widthA + 1 ) * ( heightA + 1 ) * 3 ) );
	}
}
