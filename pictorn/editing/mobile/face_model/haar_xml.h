#ifndef VISION_DETECT_HAAR_XML_H
#define VISION_DETECT_HAAR_XML_H

// OpenCV's side of the real-face stand-in, kept apart from the vision headers (the two
// declare int64 differently): the cascade read from its XML file, and OpenCV's detector.

#include <cstdint>
#include <string>
#include <vector>

namespace haar_xml
{
	struct Rect
	{
		int x, y, w, h;
		double weight;
	};
	struct Stump
	{
		size_t feature;
		double threshold, left, right;
	};
	struct Stage
	{
		double threshold;
		std::vector< Stump > stumps;
	};
	struct Cascade
	{
		int width = 0, height = 0;
		std::vector< std::vector< Rect > > features;
		std::vector< Stage > stages;
	};
	struct Box
	{
		int x, y, w, h;
	};

	/** the stump cascade of the XML file; throws std::runtime_error for anything else */
	Cascade read( const std::string& pathA );
	/** cv::CascadeClassifier::detectMultiScale on one thread (the classifier is kept between calls) */
	std::vector< Box > detect( const std::string& pathA, const std::vector< uint8_t >& greyA, int widthA, int heightA, double scaleStepA,
	                           int minNeighboursA, int minSizeA );
	/** OpenCV's normalised response of feature featureA of the cascade on one window of the
	 *  cascade's size (grey, row after row): the threshold at which a one-stump cascade in
	 *  OpenCV's own classifier switches leaves, found by bisection to within toleranceA */
	double normalisedResponse( const Cascade& cascadeA, size_t featureA, const std::vector< uint8_t >& windowA, double toleranceA );
}

#endif
