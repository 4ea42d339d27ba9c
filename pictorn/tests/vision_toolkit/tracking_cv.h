#ifndef VISION_TOOLKIT_TRACKING_CV_H
#define VISION_TOOLKIT_TRACKING_CV_H

// OpenCV's side of the tracking tests and benchmarks, kept apart from the vision headers
// (both declare int64).

#include <cstdint>
#include <string>
#include <vector>

namespace tracking_cv
{
	/** grey pixels (row after row) moved by (dx, dy) and turned by rollA degrees about (cx, cy):
	 *  cv::warpAffine, bilinear, the border replicated */
	std::vector< uint8_t > moved( const std::vector< uint8_t >& greyA, int widthA, int heightA, double dxA, double dyA, double rollA, double cxA,
	                              double cyA );

	/** one track or face drawn on a frame: its graph's points (x, y pairs), its box and a label (its id, pose ...) */
	struct DrawnTrack
	{
		std::vector< float > points;
		float x0, y0, x1, y1;
		std::string label;
		bool highlighted; // green, else yellow
	};

	/** one tracked frame for a look */
	struct DrawnFrame
	{
		std::vector< uint8_t > grey; // widthA x heightA pixels of the frame
		std::vector< DrawnTrack > tracks;
	};

	/** the frames' sections [x0A, x0A + wA) x [y0A, y0A + hA) in rows of perRowA, each with its tracks (box, points,
	 *  label above the box) and, when there are several, its number drawn by OpenCV, written as an RGB PNG file (libpng); false on failure */
	bool writeTrackedFrames( const std::string& pathA, const std::vector< DrawnFrame >& framesA, int widthA, int heightA, int x0A, int y0A, int wA,
	                         int hA, int perRowA );

	/** the width and height of a PNG file (libpng); false when it cannot be read */
	bool pngSize( const std::string& pathA, int& widthA, int& heightA );

	/** cv::CascadeClassifier::detectMultiScale over a sequence of grey frames, one frame per call */
	class CascadeRun
	{
	public:
		CascadeRun( const std::string& xmlPathA, const std::vector< std::vector< uint8_t > >& framesA, int widthA, int heightA );
		~CascadeRun();
		bool ok() const;
		/** detects in the next frame; the number of faces */
		size_t next();
		/** detects in the next frame, faces from minSizeA to maxSizeA pixels wide; the number of faces */
		size_t next( int minSizeA, int maxSizeA );
		/** goes on to the next frame without looking at it */
		void skip();

	private:
		struct Impl;
		Impl* implE;
	};

	/** cv::TrackerMIL started on the first frame's box, then updated one frame per call */
	class MilRun
	{
	public:
		MilRun( const std::vector< std::vector< uint8_t > >& framesA, int widthA, int heightA, int xA, int yA, int wA, int hA );
		~MilRun();
		bool next();

	private:
		struct Impl;
		Impl* implE;
	};
}

#endif
