/*
 * Wraps raw byte images as OpenCV matrices, runs OpenCV on them and copies the results into plain
 * vectors. integral3() and integral1() differ only in the channel count they pass on.
 */
#include "cv_reference.h"

#include <opencv2/imgproc.hpp>

namespace cv_reference
{
	namespace
	{
		void integral( const uint8_t* dataA, int widthA, int heightA, int channelsA, std::vector< int >& sumA, std::vector< double >& sqrA )
		{
			// Wraps the caller's pixels without copying; the const_cast is needed by the
			// constructor, and the matrix serves only as input.
			cv::Mat matL( heightA, widthA, CV_8UC( channelsA ), const_cast< uint8_t* >( dataA ) );
			cv::Mat sumL, sqrL;
			cv::integral( matL, sumL, sqrL, CV_32S, CV_64F );
			// The sums have one more row and column than the image: 4 x 3 pixels with 3 channels
			// give 5 x 4 x 3 = 60 entries.
			const size_t nL = size_t( ( widthA + 1 ) * ( heightA + 1 ) * channelsA );
			sumA.assign( sumL.ptr< int >(), sumL.ptr< int >() + nL );
			sqrA.assign( sqrL.ptr< double >(), sqrL.ptr< double >() + nL );
		}
	}

	void integral3( const uint8_t* dataA, int widthA, int heightA, std::vector< int >& sumA, std::vector< double >& sqrA )
	{
		integral( dataA, widthA, heightA, 3, sumA, sqrA );
	}

	void integral1( const uint8_t* dataA, int widthA, int heightA, std::vector< int >& sumA, std::vector< double >& sqrA )
	{
		integral( dataA, widthA, heightA, 1, sumA, sqrA );
	}

	void boxSums( const uint8_t* dataA, int widthA, int heightA, int radiusA, std::vector< int >& sumA )
	{
		cv::Mat matL( heightA, widthA, CV_8UC1, const_cast< uint8_t* >( dataA ) );
		cv::Mat outL;
		const int sideL = 2 * radiusA + 1;
		// The point (-1, -1) centres the box on its pixel, and false keeps the sum undivided.
		cv::boxFilter( matL, outL, CV_32F, cv::Size( sideL, sideL ), cv::Point( -1, -1 ), false, cv::BORDER_CONSTANT );
		sumA.resize( size_t( widthA ) * size_t( heightA ) );
		// The sums come as floats and are not negative, so adding 0.5 before the cut rounds them
		// to the nearest integer.
		for( int yL = 0; yL < heightA; yL++ )
			for( int xL = 0; xL < widthA; xL++ ) sumA[ size_t( yL ) * size_t( widthA ) + size_t( xL ) ] = int( outL.at< float >( yL, xL ) + 0.5f );
	}
}
