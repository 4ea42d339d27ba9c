/*
 * Runs OpenCV's cascade detector and its rectangle grouping on plain pointers and boxes,
 * converting at the border in both directions. The constructor records whether the cascade file
 * could be loaded; the other methods do not check this themselves, so ask loaded() before using
 * them.
 */
#include "opencv_cascade.h"

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

namespace opencv_reference
{
	struct HaarCascade::Impl
	{
		cv::CascadeClassifier cascade;
		bool loaded = false;
	};

	HaarCascade::HaarCascade( const std::string& fileA ) : impl_( new Impl )
	{
		impl_->loaded = impl_->cascade.load( fileA );
	}

	// Defined here because unique_ptr needs the complete Impl to delete it.
	HaarCascade::~HaarCascade() = default;

	bool HaarCascade::loaded() const { return impl_->loaded; }

	void HaarCascade::setThreads( int countA ) { cv::setNumThreads( countA ); }

	int HaarCascade::windowWidth() const { return impl_->cascade.getOriginalWindowSize().width; }

	int HaarCascade::windowHeight() const { return impl_->cascade.getOriginalWindowSize().height; }

	int HaarCascade::detect( const uint8_t* pixelsA, int wA, int hA, double scaleFactorA, int minNeighboursA, int minSizeA, int maxSizeA )
	{
		// Wraps the caller's bytes without copying; rows must follow each other without padding.
		cv::Mat imageL( hA, wA, CV_8UC1, const_cast< uint8_t* >( pixelsA ) );
		std::vector< cv::Rect > hitsL;
		impl_->cascade.detectMultiScale( imageL, hitsL, scaleFactorA, minNeighboursA, 0, cv::Size( minSizeA, minSizeA ), cv::Size( maxSizeA, maxSizeA ) );
		return int( hitsL.size() );
	}

	std::vector< Box > groupRectangles( const std::vector< Box >& boxesA, int groupThresholdA, double epsA )
	{
		std::vector< cv::Rect > rectsL;
		rectsL.reserve( boxesA.size() );
		for( const Box& bL : boxesA ) rectsL.emplace_back( bL.x, bL.y, bL.w, bL.h );
		// Replaces the contents of rectsL with the grouped boxes, so the result can be shorter
		// than the input.
		cv::groupRectangles( rectsL, groupThresholdA, epsA );
		std::vector< Box > outL;
		for( const cv::Rect& rL : rectsL ) outL.push_back( { rL.x, rL.y, rL.width, rL.height } );
		return outL;
	}
}
