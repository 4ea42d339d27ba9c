#include "vpt_Words.h"

#include <cmath>

#include "vpi_Coders.h"

void vpt_storeFloat( float valueA, uint8* bufferA, int32 strideA )
{
	const double roundedL = std::nearbyint( double( valueA ) );
	int32 vL = 0;
	if( roundedL >= 2147483647.0 ) vL = 0x7FFFFFFF;
	else if( roundedL <= -2147483648.0 ) vL = int32( 0x80000000u );
	else if( roundedL == roundedL ) vL = int32( roundedL );
	vpi_storeWord( vL, bufferA, strideA );
}

float vpt_loadFloat( const uint8* bufferA, int32 strideA )
{
	return float( vpi_loadWord( bufferA, strideA ) );
}
