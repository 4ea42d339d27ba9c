#ifndef RECOG_VALUES_H
#define RECOG_VALUES_H

#include <initializer_list>

#include "ebs_Arrays.h"
#include "ets_FloatVec.h"

/** float vectors and arrays written out as lists in the template tests */
namespace recog_values
{
	inline ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL( int32( valuesA.size() ) );
		int32 iL = 0;
		for( float fL : valuesA ) vL[ iL++ ] = fL;
		return vL;
	}

	inline ebs_FloatArr floats( std::initializer_list< float > valuesA )
	{
		ebs_FloatArr aL;
		aL.size( int32( valuesA.size() ) );
		int32 iL = 0;
		for( float fL : valuesA ) aL[ iL++ ] = fL;
		return aL;
	}
}

#endif
