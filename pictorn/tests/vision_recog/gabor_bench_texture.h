#ifndef GABOR_BENCH_TEXTURE_H
#define GABOR_BENCH_TEXTURE_H

#include <cstdint>
#include <vector>

namespace gabor_bench
{
	constexpr int SIDE = 160;

	/** a SIDE x SIDE grey texture from a fixed linear congruential sequence */
	inline std::vector< unsigned char > texture()
	{
		std::vector< unsigned char > pL( size_t( SIDE * SIDE ) );
		uint32_t sL = 9;
		for( unsigned char& vL : pL )
		{
			sL = sL * 1103515245u + 12345u;
			vL = static_cast< unsigned char >( 30 + ( sL >> 16 ) % 190u );
		}
		return pL;
	}
}

#endif
