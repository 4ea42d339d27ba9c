/*
 * Drives a CV_32F OpenCV Kalman filter from plain float arrays. The constructor sizes the filter
 * and fills its matrices; each step() then continues from the state the previous one left, so the
 * order of measurements matters.
 */
#include "opencv_kalman.h"

#include <opencv2/video/tracking.hpp>

namespace vision_test
{
	struct CvKalman::Impl
	{
		cv::KalmanFilter filterE;
		cv::Mat zE;
	};

	CvKalman::CvKalman( int nA, int mA, const float* fA, const float* qA, const float* hA, const float* rA, const float* p0A )
	    : implE( new Impl )
	{
		implE->filterE.init( nA, mA, 0, CV_32F );
		// The temporary Mat only wraps the caller's array; copyTo() gives the filter its own
		// values, so the arrays may go away afterwards.
		cv::Mat( nA, nA, CV_32F, const_cast< float* >( fA ) ).copyTo( implE->filterE.transitionMatrix );
		cv::Mat( nA, nA, CV_32F, const_cast< float* >( qA ) ).copyTo( implE->filterE.processNoiseCov );
		cv::Mat( mA, nA, CV_32F, const_cast< float* >( hA ) ).copyTo( implE->filterE.measurementMatrix );
		cv::Mat( mA, mA, CV_32F, const_cast< float* >( rA ) ).copyTo( implE->filterE.measurementNoiseCov );
		cv::Mat( nA, nA, CV_32F, const_cast< float* >( p0A ) ).copyTo( implE->filterE.errorCovPost );
		implE->filterE.statePost = cv::Mat::zeros( nA, 1, CV_32F );
		implE->zE = cv::Mat( mA, 1, CV_32F );
	}

	CvKalman::~CvKalman() {}

	float CvKalman::step( const float* zA )
	{
		for( int iL = 0; iL < implE->zE.rows; iL++ ) implE->zE.at< float >( iL ) = zA[ iL ];
		implE->filterE.predict();
		// correct() returns the updated state, whose element 0 is the result.
		return implE->filterE.correct( implE->zE ).at< float >( 0 );
	}
}
