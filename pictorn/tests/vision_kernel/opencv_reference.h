#ifndef VISION_KERNEL_OPENCV_REFERENCE_H
#define VISION_KERNEL_OPENCV_REFERENCE_H

// OpenCV results for the tests, behind plain types (OpenCV's integer typedefs clash with the
// vision library's own).

#include <cstdint>
#include <utility>
#include <vector>

namespace opencv_reference
{
	/** OpenCV on the calling thread only, for pairs against the vision library's single-threaded
	 *  routines */
	void singleThreaded();
	/** integral image of the w x h bytes extended by replicated borders, without OpenCV's
	 *  leading zero row and column: (w + 2 bx) x (h + 2 by) values, row by row */
	std::vector< int32_t > integral( const std::vector< uint8_t >& pixelsA, int wA, int hA, int bxA, int byA );
	/** OpenCV's own integral image (with its leading zero row and column) into sumsA, which holds
	 *  (w + 1) x (h + 1) values */
	void integralInto( const uint8_t* pixelsA, int wA, int hA, int32_t* sumsA );
	/** the points of the convex hull */
	std::vector< std::pair< float, float > > convexHull( const std::vector< std::pair< float, float > >& pointsA );
	/** the w x h bytes through the forward affine map ( m0 m1 m2 ; m3 m4 m5 ) into an outW x outH
	 *  image, bilinear samples, replicated borders */
	std::vector< uint8_t > warpAffineLinear( const uint8_t* pixelsA, int wA, int hA, const double mA[ 6 ], int outWA, int outHA );
	/** cv::warpAffine of the w x h bytes into the outW x outH bytes at outA (no allocation once
	 *  warm): the destination pixel (x, y) samples the source at ( m0 x + m1 y + m2, m3 x + m4 y + m5 ),
	 *  bilinear, replicated borders */
	void warpAffineInverseInto( const uint8_t* pixelsA, int wA, int hA, const double mA[ 6 ], uint8_t* outA, int outWA, int outHA );
	/** cv::resize of the w x h bytes into the outW x outH bytes at outA: area averaging when
	 *  areaA, else bilinear */
	void resizeInto( const uint8_t* pixelsA, int wA, int hA, uint8_t* outA, int outWA, int outHA, bool areaA );
	/** cv::cvtColor from w x h interleaved RGB bytes to grey bytes at outA */
	void rgbToGreyInto( const uint8_t* rgbA, int wA, int hA, uint8_t* outA );
	/** OpenCV's Gabor kernel of that size, row by row (y from top to bottom), as doubles */
	std::vector< double > gaborKernel( int sizeA, double sigmaA, double thetaA, double lambdaA, double gammaA, double psiA );
	/** cv::dft of n x n real values with complex output, (re, im) pairs row by row */
	void dft( const std::vector< float >& inA, int nA, std::vector< float >& outA );
	/** a bank of OpenCV Gabor kernels (size, sigma, theta, lambda) applied with cv::filter2D to an
	 *  n x n byte image, each response (real part) into one float plane */
	class GaborFilters
	{
	public:
		GaborFilters( int sizeA, const std::vector< double >& sigmaArrA, const std::vector< double >& thetaArrA, const std::vector< double >& lambdaArrA );
		~GaborFilters();
		void apply( const uint8_t* pixelsA, int nA, std::vector< float >& planesA ) const;

	private:
		struct Kernels;
		Kernels* kernelsE;
	};
}

#endif
