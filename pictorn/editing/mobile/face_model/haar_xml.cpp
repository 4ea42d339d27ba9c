/*
 * Loads a stump-only Haar cascade from XML into plain structs and asks OpenCV itself how such a
 * cascade behaves. The Cascade filled by read is what normalisedResponse works on, while detect
 * goes straight from the XML path to OpenCV's classifier. For a single feature, normalisedResponse
 * calls rightLeaf again and again with a moving threshold; rightLeaf writes a one-stump cascade as
 * XML text, runs it on the image and reports the leaf taken. Failures found here are thrown as
 * std::runtime_error. Both detect and normalisedResponse leave OpenCV's thread count at one.
 */
#include "haar_xml.h"

#include <cstdio>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>
#include <opencv2/objdetect.hpp>

namespace haar_xml
{
	Cascade read( const std::string& pathA )
	{
		cv::FileStorage fsL( pathA, cv::FileStorage::READ );
		if( !fsL.isOpened() ) throw std::runtime_error( "cannot open " + pathA );
		cv::FileNode rootL = fsL[ "cascade" ];
		if( std::string( rootL[ "featureType" ] ) != "HAAR" ) throw std::runtime_error( "not a Haar cascade" );
		Cascade cL;
		cL.width = int( rootL[ "width" ] );
		cL.height = int( rootL[ "height" ] );
		for( cv::FileNodeIterator itL = rootL[ "features" ].begin(); itL != rootL[ "features" ].end(); ++itL )
		{
			// Rect has no field for the 45 degree rotation, so a tilted feature is refused rather
			// than read as upright. A missing tag counts as upright.
			if( !( *itL )[ "tilted" ].empty() && int( ( *itL )[ "tilted" ] ) != 0 ) throw std::runtime_error( "tilted features are not handled" );
			std::vector< Rect > rectsL;
			for( cv::FileNodeIterator rL = ( *itL )[ "rects" ].begin(); rL != ( *itL )[ "rects" ].end(); ++rL )
			{
				std::vector< double > vL;
				( *rL ) >> vL;
				if( vL.size() != 5 ) throw std::runtime_error( "a rect needs five numbers" );
				rectsL.push_back( { int( vL[ 0 ] ), int( vL[ 1 ] ), int( vL[ 2 ] ), int( vL[ 3 ] ), vL[ 4 ] } );
			}
			if( rectsL.empty() ) throw std::runtime_error( "feature without rects" );
			cL.features.push_back( rectsL );
		}
		// Stages come after the features because the index check below needs the complete feature
		// list.
		for( cv::FileNodeIterator stL = rootL[ "stages" ].begin(); stL != rootL[ "stages" ].end(); ++stL )
		{
			Stage sL;
			sL.threshold = double( ( *stL )[ "stageThreshold" ] );
			for( cv::FileNodeIterator kL = ( *stL )[ "weakClassifiers" ].begin(); kL != ( *stL )[ "weakClassifiers" ].end(); ++kL )
			{
				std::vector< double > nodeL, leafL;
				( *kL )[ "internalNodes" ] >> nodeL;
				( *kL )[ "leafValues" ] >> leafL;
				// The four node numbers are left child, right child, feature index and threshold.
				// Nodes "0 -1 12 0.004" with leaves "0.3 -0.7" become the stump { 12, 0.004, 0.3,
				// -0.7 }; a deeper tree has more numbers and is refused.
				if( nodeL.size() != 4 || leafL.size() != 2 ) throw std::runtime_error( "only stumps are handled" );
				// The sign is tested before the cast, since converting a negative double to size_t
				// is undefined. Later code can index features with the stored value.
				if( nodeL[ 2 ] < 0 || size_t( nodeL[ 2 ] ) >= cL.features.size() ) throw std::runtime_error( "feature index out of range" );
				sL.stumps.push_back( { size_t( nodeL[ 2 ] ), nodeL[ 3 ], leafL[ 0 ], leafL[ 1 ] } );
			}
			cL.stages.push_back( sL );
		}
		return cL;
	}

	std::vector< Box > detect( const std::string& pathA, const std::vector< uint8_t >& greyA, int widthA, int heightA, double scaleStepA,
	                           int minNeighboursA, int minSizeA )
	{
		cv::setNumThreads( 1 );
		// loaded once per file (the tests and the benchmark run on one thread)
		static std::string loadedL;
		static cv::CascadeClassifier cascadeL;
		// Only the last path is kept, so alternating between two files parses the XML on every
		// call, and a file rewritten under the same name is not read again.
		if( loadedL != pathA )
		{
			if( !cascadeL.load( pathA ) ) throw std::runtime_error( "cannot load " + pathA );
			loadedL = pathA;
		}
		// The Mat only wraps the caller's pixels, hence the const_cast; greyA must hold widthA x
		// heightA bytes with no padding between rows.
		cv::Mat mL( heightA, widthA, CV_8UC1, const_cast< uint8_t* >( greyA.data() ) );
		std::vector< cv::Rect > facesL;
		cascadeL.detectMultiScale( mL, facesL, scaleStepA, minNeighboursA, 0, cv::Size( minSizeA, minSizeA ) );
		std::vector< Box > outL;
		for( const cv::Rect& rL : facesL ) outL.push_back( { rL.x, rL.y, rL.width, rL.height } );
		return outL;
	}

	namespace
	{
		/** 1 when OpenCV's one-stump cascade with threshold thrA takes its right leaf on the window */
		int rightLeaf( const Cascade& cA, size_t featureA, const cv::Mat& imageA, double thrA )
		{
			// Leaves of 0 and 1 both clear the stage threshold of -1, so OpenCV reports the window
			// whichever leaf it takes.
			std::string xmlL = "<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade type_id=\"opencv-cascade-classifier\">"
			                   "<stageType>BOOST</stageType><featureType>HAAR</featureType>";
			xmlL += "<height>" + std::to_string( cA.height ) + "</height><width>" + std::to_string( cA.width ) + "</width>";
			xmlL += "<stageParams><maxWeakCount>1</maxWeakCount></stageParams><featureParams><maxCatCount>0</maxCatCount></featureParams>"
			        "<stageNum>1</stageNum><stages><_><maxWeakCount>1</maxWeakCount><stageThreshold>-1.</stageThreshold><weakClassifiers><_>";
			char numL[ 64 ];
			// Seventeen significant digits bring a double back unchanged from text; std::to_string
			// would keep only six decimals and blur the bisection.
			std::snprintf( numL, sizeof( numL ), "%.17g", thrA );
			// The feature index is 0 because the chosen feature is the only one written out below.
			xmlL += std::string( "<internalNodes>0 -1 0 " ) + numL + "</internalNodes><leafValues>0. 1.</leafValues></_></weakClassifiers></_></stages>";
			xmlL += "<features><_><rects>";
			for( const Rect& rL : cA.features[ featureA ] )
			{
				std::snprintf( numL, sizeof( numL ), "%.17g", rL.weight );
				xmlL += "<_>" + std::to_string( rL.x ) + " " + std::to_string( rL.y ) + " " + std::to_string( rL.w ) + " " + std::to_string( rL.h ) + " " +
				        numL + "</_>";
			}
			xmlL += "</rects></_></features></cascade>\n</opencv_storage>\n";
			cv::FileStorage fsL( xmlL, cv::FileStorage::READ | cv::FileStorage::MEMORY );
			cv::CascadeClassifier ccL;
			if( !ccL.read( fsL.getFirstTopLevelNode() ) ) throw std::runtime_error( "OpenCV refused the one-stump cascade" );
			std::vector< cv::Rect > rectsL;
			std::vector< int > levelsL;
			std::vector< double > weightsL;
			// every window passes the single stage; its sum is the leaf taken
			ccL.detectMultiScale( imageA, rectsL, levelsL, weightsL, 1.1, 0, 0, cv::Size( cA.width, cA.height ), cv::Size( cA.width, cA.height ), true );
			// The image is larger than the window, so OpenCV may report several positions; only
			// the one at the origin covers exactly the caller's pixels.
			for( size_t iL = 0; iL < rectsL.size(); iL++ )
				if( rectsL[ iL ].x == 0 && rectsL[ iL ].y == 0 && rectsL[ iL ].width == cA.width ) return weightsL[ iL ] > 0.5 ? 1 : 0;
			throw std::runtime_error( "OpenCV did not evaluate the window" );
		}
	}

	double normalisedResponse( const Cascade& cascadeA, size_t featureA, const std::vector< uint8_t >& windowA, double toleranceA )
	{
		cv::setNumThreads( 1 );
		cv::ocl::setUseOpenCL( false );
		if( featureA >= cascadeA.features.size() || windowA.size() != size_t( cascadeA.width ) * size_t( cascadeA.height ) )
			throw std::runtime_error( "no such feature or window" );
		// the window in the top left corner of a slightly larger image (OpenCV scans only
		// where a window position is left over)
		cv::Mat imageL( cascadeA.height + 2, cascadeA.width + 2, CV_8UC1, cv::Scalar( 0 ) );
		for( int yL = 0; yL < cascadeA.height; yL++ )
			for( int xL = 0; xL < cascadeA.width; xL++ ) imageL.at< uint8_t >( yL, xL ) = windowA[ size_t( yL ) * size_t( cascadeA.width ) + size_t( xL ) ];
		double loL = -64.0, hiL = 64.0;
		// Bisection needs the switch to lie between the ends: right leaf at the low threshold,
		// left leaf at the high one.
		if( rightLeaf( cascadeA, featureA, imageL, loL ) == 0 || rightLeaf( cascadeA, featureA, imageL, hiL ) == 1 )
			throw std::runtime_error( "response outside [-64, 64]" );
		// The interval starts 128 wide and halves each round, so a tolerance of 0.001 takes 17
		// rounds, each building a new classifier. toleranceA must be above zero.
		while( hiL - loL > toleranceA )
		{
			const double midL = 0.5 * ( loL + hiL );
			( rightLeaf( cascadeA, featureA, imageL, midL ) == 1 ? loL : hiL ) = midL;
		}
		// The midpoint is at most half the tolerance away from the switch.
		return 0.5 * ( loL + hiL );
	}
}
