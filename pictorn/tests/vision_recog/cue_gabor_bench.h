#ifndef CUE_GABOR_BENCH_H
#define CUE_GABOR_BENCH_H

#include <cmath>

/** the kernel and the points of the cue-model Gabor benchmark (both sides) */
namespace cue_gabor_bench
{
	/** wave number, direction, width in wavelengths (sigma / |k| pixels) and envelope precision */
	constexpr double K = 0.7;
	constexpr double THETA = M_PI / 6;
	constexpr double SIGMA = 2 * M_PI;
	constexpr double PRECISION = 100.0;
	constexpr int POINTS = 100;

	/** a 10 x 10 grid, 10 pixels apart, inside the texture with the kernel's support */
	inline int x( int iA ) { return 35 + 10 * ( iA % 10 ); }
	inline int y( int iA ) { return 35 + 10 * ( iA / 10 ); }

	/** the support radius: the envelope exp( -k^2 r^2 / ( 2 sigma^2 ) ) falls to 1 / precision */
	inline double radius() { return std::sqrt( 2.0 * std::log( PRECISION ) ) * SIGMA / K; }
}

#endif
