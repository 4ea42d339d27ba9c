/*
 * Uses OpenCV and libpng to make moved test frames, draw tracking results into a PNG sheet and run
 * OpenCV's own cascade detector and MIL tracker for comparison. Both runs copy their frames when
 * they are built and then step through them in a cycle, one frame for each call of next. Grey
 * frames come in as tightly packed rows of widthA bytes, heightA rows high.
 */
#include "tracking_cv.h"

#include <png.h>

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>

namespace tracking_cv
{
	// OpenCV turns counter-clockwise for positive angles, so the negated roll turns the picture
	// clockwise. The shift is added after the rotation: with cxA = 50 and dxA = 3 the centre lands
	// at x = 53. Uncovered borders repeat the edge pixels, which avoids a false dark edge.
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

	bool writeTrackedFrames( const std::string& pathA, const std::vector< DrawnFrame >& framesA, int widthA, int heightA, int x0A, int y0A, int wA,
	                         int hA, int perRowA )
	{
		// The cut-out must lie inside the frame, because OpenCV throws on a rectangle that reaches
		// outside the image.
		if( framesA.empty() || perRowA <= 0 || wA <= 0 || hA <= 0 || x0A < 0 || y0A < 0 || x0A + wA > widthA || y0A + hA > heightA ) return false;
		const int gapL = 4;
		// The row count rounds up: 5 frames at 2 per row give (5 + 1) / 2 = 3 rows.
		const int colsL = std::min( perRowA, int( framesA.size() ) ), rowsL = ( int( framesA.size() ) + perRowA - 1 ) / perRowA;
		// Gaps lie between the cells and not at the outer edge, so two cells of 100 pixels make 2
		// * 104 - 4 = 204. Unfilled cells stay white.
		cv::Mat sheetL( rowsL * ( hA + gapL ) - gapL, colsL * ( wA + gapL ) - gapL, CV_8UC3, cv::Scalar( 255, 255, 255 ) );
		for( size_t kL = 0; kL < framesA.size(); kL++ )
		{
			const DrawnFrame& fL = framesA[ kL ];
			if( fL.grey.size() != size_t( widthA ) * size_t( heightA ) ) return false;
			cv::Mat greyL( heightA, widthA, CV_8UC1, const_cast< uint8_t* >( fL.grey.data() ) );
			cv::Mat rgbL;
			cv::cvtColor( greyL, rgbL, cv::COLOR_GRAY2RGB );
			// Tracks are drawn on the whole frame in frame coordinates, and the cut comes
			// afterwards, so marks that cross its edge are clipped correctly.
			for( const DrawnTrack& tL : fL.tracks )
			{
				const cv::Scalar colourL = tL.highlighted ? cv::Scalar( 0, 255, 0 ) : cv::Scalar( 255, 255, 0 );
				cv::rectangle( rgbL, cv::Point( int( std::lround( tL.x0 ) ), int( std::lround( tL.y0 ) ) ),
				               cv::Point( int( std::lround( tL.x1 ) ), int( std::lround( tL.y1 ) ) ), colourL, 1 );
				// Points are stored as x, y pairs, and an odd last value is skipped.
				for( size_t iL = 0; iL + 1 < tL.points.size(); iL += 2 )
					cv::circle( rgbL, cv::Point( int( std::lround( tL.points[ iL ] ) ), int( std::lround( tL.points[ iL + 1 ] ) ) ), 2, cv::Scalar( 255, 0, 0 ), -1 );
				cv::putText( rgbL, tL.label, cv::Point( int( std::lround( tL.x0 ) ), int( std::lround( tL.y0 ) ) - 4 ),
				             cv::FONT_HERSHEY_SIMPLEX, 0.45, colourL, 1 );
			}
			// This is a view into the frame's pixels, so the frame number below is placed relative
			// to the cut-out.
			cv::Mat sectionL = rgbL( cv::Rect( x0A, y0A, wA, hA ) );
			if( framesA.size() > 1 ) cv::putText( sectionL, std::to_string( kL ), cv::Point( 4, hA - 6 ), cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar( 255, 255, 255 ), 1 );
			// Source and target have equal size and type, so copyTo writes into the sheet's own
			// pixels. At 2 per row, frame 3 goes to column 1, row 1.
			sectionL.copyTo( sheetL( cv::Rect( int( kL ) % perRowA * ( wA + gapL ), int( kL ) / perRowA * ( hA + gapL ), wA, hA ) ) );
		}
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( sheetL.cols );
		imgL.height = png_uint_32( sheetL.rows );
		// Matches the channel order chosen by COLOR_GRAY2RGB above, so the drawing colours are
		// red, green, blue.
		imgL.format = PNG_FORMAT_RGB;
		return png_image_write_to_file( &imgL, pathA.c_str(), 0, sheetL.data, png_int_32( sheetL.step ), nullptr ) != 0;
	}

	bool pngSize( const std::string& pathA, int& widthA, int& heightA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		// Reads the header without decoding pixels. On failure the two outputs keep their values.
		if( png_image_begin_read_from_file( &imgL, pathA.c_str() ) == 0 ) return false;
		widthA = int( imgL.width );
		heightA = int( imgL.height );
		// The read is never finished, so libpng's state has to be released here.
		png_image_free( &imgL );
		return true;
	}

	namespace
	{
		// The clone gives each matrix its own pixels, so the caller's frames may go away while a
		// run continues.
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
		// The result of load is not looked at here; ok() reports a cascade that failed to load.
		implE->cascade.load( xmlPathA );
		implE->frames = mats( framesA, widthA, heightA );
	}

	CascadeRun::~CascadeRun() { delete implE; }

	// Check this before calling next, which indexes the frames and divides by their number.
	bool CascadeRun::ok() const { return !implE->cascade.empty() && !implE->frames.empty(); }

	// Detects on the current frame, steps on and returns the number of faces. Three frames are
	// visited as 0, 1, 2, 0.
	size_t CascadeRun::next()
	{
		implE->cascade.detectMultiScale( implE->frames[ implE->next ], implE->faces, 1.1, 3, 0, cv::Size( 24, 24 ) );
		implE->next = ( implE->next + 1 ) % implE->frames.size();
		return implE->faces.size();
	}

	// The limits are edge lengths of a square search window in pixels.
	size_t CascadeRun::next( int minSizeA, int maxSizeA )
	{
		implE->cascade.detectMultiScale( implE->frames[ implE->next ], implE->faces, 1.1, 3, 0, cv::Size( minSizeA, minSizeA ), cv::Size( maxSizeA, maxSizeA ) );
		skip();
		return implE->faces.size();
	}

	// Passes over a frame without detecting, and the faces of the last detection stay.
	void CascadeRun::skip() { implE->next = ( implE->next + 1 ) % implE->frames.size(); }

	struct MilRun::Impl
	{
		cv::Ptr< cv::TrackerMIL > tracker;
		std::vector< cv::Mat > frames;
		// Starts at 1 because frame 0 is used to initialise the tracker.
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

	// Returns whether the tracker located its target and leaves the new box in implE. Frame 0 is
	// left out when the cycle wraps, so three frames are visited as 1, 2, 1, 2.
	bool MilRun::next()
	{
		const bool okL = implE->tracker->update( implE->frames[ implE->next ], implE->box );
		implE->next = ( implE->next + 1 ) % implE->frames.size();
		if( implE->next == 0 ) implE->next = 1;
		return okL;
	}
}
