/*
 * Approximates the logistic function by interpolating linearly between 41 tabulated points, with
 * constants outside the table's range.
 */
#include "egc_Fermi.h"

#include <cmath>
#include "ert_Types.h"

namespace
{
	// 1 / (1 + exp(-x)) at x = -10 + k / 2, k = 0 .. 40
	const float fermiTableG[ 41 ] =
	{
		4.53979e-05f, 7.48462e-05f, 0.000123395f, 0.000203427f, 0.00033535f, 0.000552779f, 0.000911051f,
		0.00150118f, 0.00247262f, 0.00407014f, 0.00669285f, 0.0109869f, 0.0179862f, 0.0293122f,
		0.0474259f, 0.0758582f, 0.119203f, 0.182426f, 0.268941f, 0.377541f, 0.5f,
		0.622459f, 0.731059f, 0.817574f, 0.880797f, 0.924142f, 0.952574f, 0.970688f,
		0.982014f, 0.989013f, 0.993307f, 0.99593f, 0.997527f, 0.998499f, 0.999089f,
		0.999447f, 0.999665f, 0.999797f, 0.999877f, 0.999925f, 0.999955f
	};
}

float fermi( float xA )
{
	// The negated comparison also sends NaN here, before it can reach the integer conversion.
	if( !( xA >= -10.0f ) ) return 0.00001f;
	if( xA >= 10.0f ) return 0.99999f;
	// Subtracting 0.49999 makes the rounding act as a floor: xA = 0.3 gives 0 + 20, and the result
	// is 0.5 + 0.6 * 0.122459 = 0.573475.
	int32 indexL = int32( int16( lrintf( 2.0f * xA - 0.49999f ) ) ) + 20;
	if( indexL < 0 ) indexL = 0;
	if( indexL > 39 ) indexL = 39;
	float x0L = -10.0f + 0.5f * float( indexL );
	float y0L = fermiTableG[ indexL ];
	return y0L + ( xA - x0L ) * 2.0f * ( fermiTableG[ indexL + 1 ] - y0L );
}
