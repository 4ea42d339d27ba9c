#ifndef VISION_KERNEL_OPENCV_KALMAN_H
#define VISION_KERNEL_OPENCV_KALMAN_H

// OpenCV's Kalman filter behind a plain interface (OpenCV's integer typedefs clash with the
// vision library's, so it lives in a file of its own).

#include <memory>

namespace vision_test
{
	class CvKalman
	{
	public:
		/** n states, m measurements; F, Q (n x n), H (m x n), R (m x m), P0 row by row */
		CvKalman( int nA, int mA, const float* fA, const float* qA, const float* hA, const float* rA, const float* p0A );
		~CvKalman();
		/** predict, then correct with m measurement values; the first state value */
		float step( const float* zA );

	private:
		struct Impl;
		std::unique_ptr< Impl > implE;
	};
}

#endif
