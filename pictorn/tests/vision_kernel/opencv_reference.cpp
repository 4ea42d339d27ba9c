/*
 * Offers OpenCV image operations on plain buffers and vectors, as reference results and for
 * timing. Inputs are wrapped in cv::Mat headers without copying where the layout allows it.
 * Functions ending in Into write straight to the caller's buffer, which must already have the full
 * output size; the others return or fill vectors. GaborFilters builds its kernels once and reuses
 * them in each apply().
 */
#include "opencv_reference.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace opencv_reference
{
	// This setting is global to OpenCV in the process; 0 makes it run without worker threads.
	void singleThreaded() { cv::setNumThreads( 0 ); }

	std::vector< int32_t > integral( const std::vector< uint8_t >& pixelsA, int wA, int hA, int bxA, int byA )
	{
		cv::Mat srcL( hA, wA, CV_8U, const_cast< uint8_t* >( pixelsA.data() ) );
		cv::Mat extL, sumL;
		cv::copyMakeBorder( srcL, extL, byA, byA, bxA, bxA, cv::BORDER_REPLICATE );
		cv::integral( extL, sumL, CV_32S );
		std::vector< int32_t > outL;
		// OpenCV puts a row and a column of zeros in front of the sums, which are skipped here. A
		// 2 x 2 image with borders of 1 becomes 4 x 4, its sums 5 x 5, and 16 values are returned.
		for( int yL = 1; yL < sumL.rows; yL++ )
			for( int xL = 1; xL < sumL.cols; xL++ ) outL.push_back( sumL.at< int32_t >( yL, xL ) );
		return outL;
	}

	void integralInto( const uint8_t* pixelsA, int wA, int hA, int32_t* sumsA )
	{
		cv::Mat srcL( hA, wA, CV_8U, const_cast< uint8_t* >( pixelsA ) );
		// sumsA needs ( wA + 1 ) * ( hA + 1 ) elements, as the zero row and column are kept here.
		// Size and type match what integral() produces, so it does not allocate a buffer of its
		// own.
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
		// mA is row by row: element 4 goes to row 1, column 1.
		for( int iL = 0; iL < 6; iL++ ) mL.at< double >( iL / 3, iL % 3 ) = mA[ iL ];
		cv::Mat dstL;
		// Without WARP_INVERSE_MAP, mA maps source to output positions and OpenCV inverts it
		// first.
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

	void dft( const std::vector< float >& inA, int nA, std::vector< float >& outA )
	{
		cv::Mat inL( nA, nA, CV_32F, const_cast< float* >( inA.data() ) );
		cv::Mat outL;
		cv::dft( inL, outL, cv::DFT_COMPLEX_OUTPUT );
		// Each of the nA * nA results is a real and an imaginary float side by side, hence the
		// factor 2.
		outA.assign( reinterpret_cast< const float* >( outL.data ), reinterpret_cast< const float* >( outL.data ) + 2 * nA * nA );
	}

	struct GaborFilters::Kernels
	{
		std::vector< cv::Mat > matsE;
	};

	GaborFilters::GaborFilters( int sizeA, const std::vector< double >& sigmaArrA, const std::vector< double >& thetaArrA, const std::vector< double >& lambdaArrA )
		: kernelsE( new Kernels )
	{
		// The three arrays are read in parallel, one kernel per index, so thetaArrA and lambdaArrA
		// need at least as many entries as sigmaArrA.
		for( size_t iL = 0; iL < sigmaArrA.size(); iL++ )
			kernelsE->matsE.push_back( cv::getGaborKernel( cv::Size( sizeA, sizeA ), sigmaArrA[ iL ], thetaArrA[ iL ], lambdaArrA[ iL ], 1.0, 0.0, CV_32F ) );
	}

	GaborFilters::~GaborFilters() { delete kernelsE; }

	void GaborFilters::apply( const uint8_t* pixelsA, int nA, std::vector< float >& planesA ) const
	{
		cv::Mat inL( nA, nA, CV_8U, const_cast< uint8_t* >( pixelsA ) );
		// Sized before the loop, because the Mats below point into this storage and a later
		// reallocation would leave them dangling.
		planesA.resize( size_t( nA ) * nA * kernelsE->matsE.size() );
		for( size_t kL = 0; kL < kernelsE->matsE.size(); kL++ )
		{
			// Planes lie one after another: with nA = 4, plane 2 starts at element 32.
			cv::Mat outL( nA, nA, CV_32F, planesA.data() + kL * size_t( nA ) * nA );
			cv::filter2D( inL, outL, CV_32F, kernelsE->matsE[ kL ] );
		}
	}

	void warpAffineInverseInto( const uint8_t* pixelsA, int wA, int hA, const double mA[ 6 ], uint8_t* outA, int outWA, int outHA )
	{
		cv::Mat srcL( hA, wA, CV_8U, const_cast< uint8_t* >( pixelsA ) );
		cv::Mat dstL( outHA, outWA, CV_8U, outA );
		cv::Mat mL( 2, 3, CV_64F, const_cast< double* >( mA ) );
		// Here mA maps output positions to source positions, the reverse of warpAffineLinear(), so
		// no inversion takes place.
		cv::warpAffine( srcL, dstL, mL, dstL.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE );
	}

	void resizeInto( const uint8_t* pixelsA, int wA, int hA, uint8_t* outA, int outWA, int outHA, bool areaA )
	{
		cv::Mat srcL( hA, wA, CV_8U, const_cast< uint8_t* >( pixelsA ) );
		cv::Mat dstL( outHA, outWA, CV_8U, outA );
		// The scale factors are 0 because the target size already determines them.
		cv::resize( srcL, dstL, dstL.size(), 0, 0, areaA ? cv::INTER_AREA : cv::INTER_LINEAR );
	}

	void rgbToGreyInto( const uint8_t* rgbA, int wA, int hA, uint8_t* outA )
	{
		cv::Mat srcL( hA, wA, CV_8UC3, const_cast< uint8_t* >( rgbA ) );
		cv::Mat dstL( hA, wA, CV_8U, outA );
		cv::cvtColor( srcL, dstL, cv::COLOR_RGB2GRAY );
	}
}
