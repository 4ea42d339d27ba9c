/*
 * Fills a frame of three bytes per pixel from the byte index alone, so the benchmarks on both
 * sides convert identical data.
 */
#ifndef VISION_TOOLKIT_BENCH_FRAME_H
#define VISION_TOOLKIT_BENCH_FRAME_H

#include <cstddef>
#include <cstdint>
#include <vector>

/** a textured RGB frame of the benchmarks */
inline std::vector< uint8_t > benchFrame( int widthA, int heightA )
{
	std::vector< uint8_t > rgbL( size_t( widthA ) * size_t( heightA ) * 3 );
	for( size_t iL = 0; iL < rgbL.size(); iL++ ) rgbL[ iL ] = uint8_t( ( iL * 131 ) ^ ( iL >> 7 ) );
	return rgbL;
}

#endif
