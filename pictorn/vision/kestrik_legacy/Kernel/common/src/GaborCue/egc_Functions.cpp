/*
 * Compares two floats relative to the larger magnitude, so zero equals only zero.
 */
#include "egc_Functions.h"

#include <cmath>

bool egc_floatEqual( float aA, float bA )
{
	double aL = aA;
	double bL = bA;
	double maxL = std::fabs( aL ) > std::fabs( bL ) ? std::fabs( aL ) : std::fabs( bL );
	return std::fabs( aL - bL ) <= maxL * double( 1e-4f );
}
