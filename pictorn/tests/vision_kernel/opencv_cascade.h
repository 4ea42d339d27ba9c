#ifndef VISION_KERNEL_OPENCV_CASCADE_H
#define VISION_KERNEL_OPENCV_CASCADE_H

// OpenCV's cascade classifier and its box grouping behind plain types, for speed comparisons (OpenCV's integer
// typedefs clash with the vision library's own).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace opencv_reference
{
	/** an axis-aligned box */
	struct Box
	{
		int x, y, w, h;
	};
	/** cv::groupRectangles( boxes, groupThreshold, eps ) on a copy of boxesA: the averaged boxes
	 *  of the groups of more than groupThreshold similar boxes */
	std::vector< Box > groupRectangles( const std::vector< Box >& boxesA, int groupThresholdA, double epsA );
	class HaarCascade
	{
	public:
		/** loads a cascade file of OpenCV's own format */
		explicit HaarCascade( const std::string& fileA );
		~HaarCascade();
		bool loaded() const;
		/** OpenCV's worker threads for everything that follows (0: no workers) */
		static void setThreads( int countA );
		/** the window size the cascade was trained for */
		int windowWidth() const;
		int windowHeight() const;
		/** detections of detectMultiScale on the w x h grey bytes, windows from minSizeA to maxSizeA */
		int detect( const uint8_t* pixelsA, int wA, int hA, double scaleFactorA, int minNeighboursA, int minSizeA, int maxSizeA );

	private:
		struct Impl;
		std::unique_ptr< Impl > impl_;
	};
}

#endif
