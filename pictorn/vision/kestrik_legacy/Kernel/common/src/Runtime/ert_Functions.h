#ifndef ERT_FUNCTIONS_H
#define ERT_FUNCTIONS_H

#include <cstdarg>
#include "ert_Types.h"

/** receives every warning text of the library */
typedef void ( *ert_PrintHook )( const char* textA );

/** installs the warning receiver (null drops the texts, the default) */
void ert_setPrintHook( ert_PrintHook hookA );
ert_PrintHook ert_printHook();

/** formats a warning (at most 1022 characters) and hands it to the print hook */
[[gnu::format( printf, 1, 2 )]] void ert_print( const char* formatA, ... );
void ert_vprint( const char* formatA, va_list argsA );

/** wall clock: seconds and microseconds since the epoch; returns the clock call's result */
int32 ert_currentTime( int64* secondsA, int32* microSecondsA );

/** clamps to 0..255 */
inline int32 ebs_saturateByte( int32 valueA )
{
	return valueA < 0 ? 0 : ( valueA > 255 ? 255 : valueA );
}

/** truncated toward zero into lowA..highA, values beyond held at the nearer limit, no number (NaN) 0
 *  (a plain conversion of a value outside the target type is undefined) */
inline int32 ebs_saturateTruncated( double valueA, int32 lowA, int32 highA )
{
	if( !( valueA == valueA ) ) return 0;
	if( valueA <= double( lowA ) ) return lowA;
	if( valueA >= double( highA ) ) return highA;
	return int32( valueA );
}

/** in-order sums of products, eight elements per step */
int32 ebs_dotProduct( const int8* aA, const int8* bA, int32 nA );
int32 ebs_dotProduct( const int16* aA, const int16* bA, int32 nA );
float ebs_dotProduct( const float* aA, const float* bA, int32 nA );
double ebs_dotProduct( const double* aA, const double* bA, int32 nA );

/** one-time initialiser of the runtime */
void ert_init();
bool ert_isInitialized();

#endif
