#ifndef VISION_TEST_COMPACT_ROWS_H
#define VISION_TEST_COMPACT_ROWS_H

#include "ets_Matrices.h"

namespace vision_test
{
	/** a compact matrix of one row of width widthA: the single value valueA (8 bits) at column offsetA */
	inline ets_CompactMat oneValueCompactRow( int32 widthA, int32 offsetA, float valueA )
	{
		ets_FloatVec bandL( 1 );
		bandL[ 0 ] = valueA;
		ets_CompactMat matL;
		matL.widthE = widthA;
		matL.heightE = 1;
		matL.vecArrE.append() = static_cast< const ebs_Object& >( ets_CompactVec( bandL, 8 ) );
		matL.offsArrE.size( 1 );
		matL.offsArrE[ 0 ] = offsetA;
		return matL;
	}
}

#endif
