#include "tracking_cv.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking_cv
{
	std::vector< uint8_t > moved( const std::vector< uint8_t >& greyA, int widthA, int heightA, double dxA, double dyA, double rollA, double cxA,
	                              double cyA )
	{
		cv::Mat srcL( heightA, widthA, CV_8UC1, const_cast< uint8_t* >( greyA.data() ) );
		cv::Mat mL = cv::getRotationMatrix2D( cv::Point2f( float( cxA ), float( cyA ) ), -rollA, 1.0 );
		mL.at< double >( 0, 2 ) += dxA;
		mL.at< double >( 1, 2 ) += dyA;
		cv::Mat dstL;
		cv::warpAffine( srcL, dstL, mL, srcL.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE );
		return std::vector< uint8_t >( dstL.data, dstL.data + size_t( widthA ) * size_t( heightA ) );
	}

	namespace
	{
		std::vector< cv::Mat > mats( const std::vector< std::vector< uint8_t > >& framesA, int widthA, int heightA )
		{
			std::vector< cv::Mat > mL;
			for( const auto& fL : framesA ) mL.push_back( cv::Mat( heightA, widthA, CV_8UC1, const_cast< uint8_t* >( fL.data() ) ).clone() );
			return mL;
		}
	}

	struct CascadeRun::Impl
	{
		cv::CascadeClassifier cascade;
		std::vector< cv::Mat > frames;
		size_t next = 0;
		std::vector< cv::Rect > faces;
	};

	CascadeRun::CascadeRun( const std::string& xmlPathA, const std::vector< std::vector< uint8_t > >& framesA, int widthA, int heightA )
		: implE( new Impl )
	{
		implE->cascade.load( xmlPathA );
		implE->frames = mats( framesA, widthA, heightA );
	}

	CascadeRun::~CascadeRun() { delete implE; }

	bool CascadeRun::ok() const { return !implE->cascade.empty() && !implE->frames.empty(); }

	size_t CascadeRun::next()
	{
		implE->cascade.detectMultiScale( implE->frames[ implE->next ], implE->faces, 1.1, 3, 0, cv::Size( 24, 24 ) );
		implE->next = ( implE->next + 1 ) % implE->frames.size();
		return implE->faces.size();
	}

	struct MilRun::Impl
	{
		cv::Ptr< cv::TrackerMIL > tracker;
		std::vector< cv::Mat > frames;
		size_t next = 1;
		cv::Rect box;
	};

	MilRun::MilRun( const std::vector< std::vector< uint8_t > >& framesA, int widthA, int heightA, int xA, int yA, int wA, int hA ) : implE( new Impl )
	{
		for( const cv::Mat& gL : mats( framesA, widthA, heightA ) )
		{
			cv::Mat cL;
			cv::cvtColor( gL, cL, cv::COLOR_GRAY2BGR );
			implE->frames.push_back( cL );
		}
		implE->tracker = cv::TrackerMIL::create();
		implE->tracker->init( implE->frames[ 0 ], cv::Rect( xA, yA, wA, hA ) );
	}

	MilRun::~MilRun() { delete implE; }

	bool MilRun::next()
	{
		const bool okL = implE->tracker->update( implE->frames[ implE->next ], implE->box );
		implE->next = ( implE->next + 1 ) % implE->frames.size();
		if( implE->next == 0 ) implE->next = 1;
		return okL;
	}
}
