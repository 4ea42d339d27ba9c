/*
 * Provides the runtime's small services: warnings formatted and passed to one installable hook,
 * the wall clock, dot products and an initialisation flag. The hook and the flag are static state
 * shared by all callers.
 */
#include "ert_Functions.h"

#include <cstdio>
#include <sys/time.h>

namespace
{
	ert_PrintHook printHookG = nullptr;
	bool ertInitG = false;

	// integer sums wrap in 32 bits: accumulate unsigned and reinterpret
	template< class T > int32 ert_intDot( const T* aA, const T* bA, int32 nA )
	{
		uint32 sumL = 0;
		int32 iL = 0;
		// Full blocks of eight run here and the rest below: nA = 19 takes 16 here and 3 there. An
		// nA of 0 or less gives 0.
		for( ; iL + 8 <= nA; iL += 8 )
		{
			// A product of two int16 values is at most 2^30 and fits int32; only the sum can wrap.
			// Four products of 2^30 add up to 0.
			sumL += uint32( int32( aA[ iL ] ) * int32( bA[ iL ] ) );
			sumL += uint32( int32( aA[ iL + 1 ] ) * int32( bA[ iL + 1 ] ) );
			sumL += uint32( int32( aA[ iL + 2 ] ) * int32( bA[ iL + 2 ] ) );
			sumL += uint32( int32( aA[ iL + 3 ] ) * int32( bA[ iL + 3 ] ) );
			sumL += uint32( int32( aA[ iL + 4 ] ) * int32( bA[ iL + 4 ] ) );
			sumL += uint32( int32( aA[ iL + 5 ] ) * int32( bA[ iL + 5 ] ) );
			sumL += uint32( int32( aA[ iL + 6 ] ) * int32( bA[ iL + 6 ] ) );
			sumL += uint32( int32( aA[ iL + 7 ] ) * int32( bA[ iL + 7 ] ) );
		}
		for( ; iL < nA; iL++ ) sumL += uint32( int32( aA[ iL ] ) * int32( bA[ iL ] ) );
		return int32( sumL );
	}

	template< class T > T ert_realDot( const T* aA, const T* bA, int32 nA )
	{
		T sumL = 0;
		int32 iL = 0;
		for( ; iL + 8 <= nA; iL += 8 )
		{
			// Adding one product at a time keeps strict index order; regrouping could change the
			// rounding.
			sumL += aA[ iL ] * bA[ iL ];
			sumL += aA[ iL + 1 ] * bA[ iL + 1 ];
			sumL += aA[ iL + 2 ] * bA[ iL + 2 ];
			sumL += aA[ iL + 3 ] * bA[ iL + 3 ];
			sumL += aA[ iL + 4 ] * bA[ iL + 4 ];
			sumL += aA[ iL + 5 ] * bA[ iL + 5 ];
			sumL += aA[ iL + 6 ] * bA[ iL + 6 ];
			sumL += aA[ iL + 7 ] * bA[ iL + 7 ];
		}
		for( ; iL < nA; iL++ ) sumL += aA[ iL ] * bA[ iL ];
		return sumL;
	}
}

void ert_setPrintHook( ert_PrintHook hookA )
{
	printHookG = hookA;
}

ert_PrintHook ert_printHook()
{
	return printHookG;
}

void ert_vprint( const char* formatA, va_list argsA )
{
	char bufL[ 1023 ];
	vsnprintf( bufL, sizeof( bufL ), formatA, argsA );
	bufL[ sizeof( bufL ) - 1 ] = 0;
	// The text lives in a local buffer, so a hook that keeps it must copy it.
	if( printHookG != nullptr ) printHookG( bufL );
}

void ert_print( const char* formatA, ... )
{
	va_list argsL;
	va_start( argsL, formatA );
	ert_vprint( formatA, argsL );
	va_end( argsL );
}

int32 ert_currentTime( int64* secondsA, int32* microSecondsA )
{
	// Zeroed first, so a failed clock call stores 0. Either output pointer may be null.
	struct timeval tvL = {};
	int resultL = gettimeofday( &tvL, nullptr );
	if( secondsA != nullptr ) *secondsA = int64( tvL.tv_sec );
	if( microSecondsA != nullptr ) *microSecondsA = int32( tvL.tv_usec );
	return resultL;
}

int32 ebs_dotProduct( const int8* aA, const int8* bA, int32 nA ) { return ert_intDot( aA, bA, nA ); }
int32 ebs_dotProduct( const int16* aA, const int16* bA, int32 nA ) { return ert_intDot( aA, bA, nA ); }
float ebs_dotProduct( const float* aA, const float* bA, int32 nA ) { return ert_realDot( aA, bA, nA ); }
double ebs_dotProduct( const double* aA, const double* bA, int32 nA ) { return ert_realDot( aA, bA, nA ); }

void ert_init()
{
	// Repeated calls do nothing.
	if( ertInitG ) return;
	ertInitG = true;
}

bool ert_isInitialized()
{
	return ertInitG;
}
