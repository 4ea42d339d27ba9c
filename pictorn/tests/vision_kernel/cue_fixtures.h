#ifndef VISION_KERNEL_CUE_FIXTURES_H
#define VISION_KERNEL_CUE_FIXTURES_H

// Fixtures of the cue tests: float cues from values, seeded vectors, exported templates.

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "evc_FloatCue.h"

namespace vision_test
{
	inline evc_FloatCue floatCue( std::vector< float > valuesA, int32 formatA = 0 )
	{
		evc_FloatCue cL;
		cL.formatIdE = formatA;
		cL.vecE.size( int32( valuesA.size() ) );
		for( size_t iL = 0; iL < valuesA.size(); iL++ ) cL.vecE[ int32( iL ) ] = valuesA[ iL ];
		return cL;
	}

	/** nA normally distributed values */
	inline std::vector< float > seeded( int nA, unsigned seedA )
	{
		std::mt19937 genL( seedA );
		std::normal_distribution< float > distL( 0.0f, 1.0f );
		std::vector< float > vL( static_cast< size_t >( nA ) );
		for( float& xL : vL ) xL = distL( genL );
		return vL;
	}

	inline std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		std::vector< uint32 > wL( size_t( cueA.exportSize() ) );
		EXPECT_EQ( cueA.exportArr( wL.data(), int32( wL.size() ) ), int32( wL.size() ) );
		return wL;
	}

	/** sets checksum word iA so the block sums to 0xFFFFFFFF again */
	inline void reseal( std::vector< uint32 >& wA, size_t iA )
	{
		wA[ iA ] = 0;
		uint32 sL = 0;
		for( uint32 xL : wA ) sL += xL;
		wA[ iA ] = 0xFFFFFFFFu - sL;
	}
}

#endif
