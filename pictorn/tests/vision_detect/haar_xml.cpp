/*
 * Reads an OpenCV Haar cascade through cv::FileStorage into plain structs, and separately runs
 * OpenCV's own detector from the same kind of file. The two entry points share no data: read()
 * parses the XML itself and rejects what the structs can't hold, while detect() leaves loading to
 * cv::CascadeClassifier. Problems are reported as std::runtime_error. detect() keeps its
 * classifier and path in function statics, so calls with the same path load the file once.
 */
#include "haar_xml.h"

#include <stdexcept>

#include <opencv2/core.hpp>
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
			// A feature without a "tilted" entry counts as upright.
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
		for( cv::FileNodeIterator stL = rootL[ "stages" ].begin(); stL != rootL[ "stages" ].end(); ++stL )
		{
			Stage sL;
			sL.threshold = double( ( *stL )[ "stageThreshold" ] );
			for( cv::FileNodeIterator kL = ( *stL )[ "weakClassifiers" ].begin(); kL != ( *stL )[ "weakClassifiers" ].end(); ++kL )
			{
				std::vector< double > nodeL, leafL;
				( *kL )[ "internalNodes" ] >> nodeL;
				( *kL )[ "leafValues" ] >> leafL;
				// One node takes four numbers and has two leaves, so a deeper tree, with more of
				// both, stops here.
				if( nodeL.size() != 4 || leafL.size() != 2 ) throw std::runtime_error( "only stumps are handled" );
				// Features must be read before stages: this check needs the full list, and later
				// users index it with the stored value.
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
		if( loadedL != pathA )
		{
			if( !cascadeL.load( pathA ) ) throw std::runtime_error( "cannot load " + pathA );
			loadedL = pathA;
		}
		// The matrix only wraps the caller's bytes, so greyA must hold widthA x heightA of them
		// without row padding.
		cv::Mat mL( heightA, widthA, CV_8UC1, const_cast< uint8_t* >( greyA.data() ) );
		std::vector< cv::Rect > facesL;
		cascadeL.detectMultiScale( mL, facesL, scaleStepA, minNeighboursA, 0, cv::Size( minSizeA, minSizeA ) );
		std::vector< Box > outL;
		for( const cv::Rect& rL : facesL ) outL.push_back( { rL.x, rL.y, rL.width, rL.height } );
		return outL;
	}
}
