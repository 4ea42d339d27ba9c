#include "opencv_reference.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace opencv_reference
{
	std::vector< int32_t > integral( const std::vector< uint8_t >& pixelsA, int wA, int hA, int bxA, int byA )
	{
		cv::Mat srcL( hA, wA, CV_8U, const_cast< uint8_t* >( pixelsA.data() ) );
		cv::Mat extL, sumL;
		cv::copyMakeBorder( srcL, extL, byA, byA, bxA, bxA, cv::BORDER_REPLICATE );
		cv::integral( extL, sumL, CV_32S );
		std::vector< int32_t > outL;
		for( int yL = 1; yL < sumL.rows; yL++ )
			for( int xL = 1; xL < sumL.cols; xL++ ) outL.push_back( sumL.at< int32_t >( yL, xL ) );
		return outL;
	}

	void integralInto( const uint8_t* pixelsA, int wA, int hA, int32_t* sumsA )
	{
		cv::Mat srcL( hA, wA, CV_8U, const_cast< uint8_t* >( pixelsA ) );
		cv::Mat sumL( hA + 1, wA + 1, CV_32S, sumsA );
		cv::integral( srcL, sumL, CV_32S );
	}

	std::vector< std::pair< float, float > > convexHull( const std::vector< std::pair< float, float > >& pointsA )
	{
		std::vector< cv::Point2f > inL, hullL;
		for( auto pL : pointsA ) inL.emplace_back( pL.first, pL.second );
		cv::convexHull( inL, hullL );
		std::vector< std::pair< float, float > > outL;
		for( auto pL : hullL ) outL.emplace_back( pL.x, pL.y );
		return outL;
	}

	std::vector< uint8_t > warpAffineLinear( const uint8_t* pixelsA, int wA, int hA, const double mA[ 6 ], int outWA, int outHA )
	{
		cv::Mat srcL( hA, wA, CV_8UC1, const_cast< uint8_t* >( pixelsA ) );
		cv::Mat mL( 2, 3, CV_64F );
		for( int iL = 0; iL < 6; iL++ ) mL.at< double >( iL / 3, iL % 3 ) = mA[ iL ];
		cv::Mat dstL;
		cv::warpAffine( srcL, dstL, mL, cv::Size( outWA, outHA ), cv::INTER_LINEAR, cv::BORDER_REPLICATE );
		return std::vector< uint8_t >( dstL.data, dstL.data + size_t( outWA ) * size_t( outHA ) );
	}

	std::vector< double > gaborKernel( int sizeA, double sigmaA, double thetaA, double lambdaA, double gammaA, double psiA )
	{
		cv::Mat kL = cv::getGaborKernel( cv::Size( sizeA, sizeA ), sigmaA, thetaA, lambdaA, gammaA, psiA, CV_64F );
		std::vector< double > outL;
		for( int yL = 0; yL < kL.rows; yL++ )
			for( int xL = 0; xL < kL.cols; xL++ ) outL.push_back( kL.at< double >( yL, xL ) );
		return outL;
	}
}
