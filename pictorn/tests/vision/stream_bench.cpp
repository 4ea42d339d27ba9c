/*
 * Measures writing and reading many small objects through the memory streams, in binary and text
 * form, next to plain file calls moving the same bytes. Speeds are reported per byte, so the two
 * forms can be compared despite their different sizes.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>
#include "esm_MemStream.h"
#include "test_library.h"

namespace
{
	const int OBJECTS = 100000;

	// Prepares the input before timing starts. The result is a copy, since the stream and its
	// memory end with the function.
	std::string serialised( esm_IOType typeA )
	{
		eap_init();
		esm_OutMemStream outL( typeA );
		for( int iL = 0; iL < OBJECTS; iL++ ) eap_Value( iL ).write( outL );
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}

	void writeObjects( benchmark::State& stateA, esm_IOType typeA )
	{
		eap_init();
		int64 bytesL = 0;
		for( auto _ : stateA )
		{
			esm_OutMemStream outL( typeA );
			for( int iL = 0; iL < OBJECTS; iL++ ) eap_Value( iL ).write( outL );
			// Keeps the compiler from dropping output that nobody reads.
			benchmark::DoNotOptimize( outL.data() );
			bytesL += outL.tellp();
		}
		stateA.SetBytesProcessed( bytesL );
	}

	void readObjects( benchmark::State& stateA, esm_IOType typeA )
	{
		std::string dataL = serialised( typeA );
		for( auto _ : stateA )
		{
			// A new stream in each round starts again at the first byte.
			esm_InMemStream inL( dataL.data(), int64( dataL.size() ), typeA );
			eap_Value vL;
			for( int iL = 0; iL < OBJECTS; iL++ ) vL.read( inL );
			benchmark::DoNotOptimize( vL.valueE );
		}
		stateA.SetBytesProcessed( int64( stateA.iterations() ) * int64( dataL.size() ) );
	}

	/** the same bytes through plain stdio, as the reference */
	void plainFile( benchmark::State& stateA, esm_IOType typeA )
	{
		std::string dataL = serialised( typeA );
		std::vector< char > backL( dataL.size() );
		for( auto _ : stateA )
		{
			FILE* fL = tmpfile();
			fwrite( dataL.data(), 1, dataL.size(), fL );
			// C requires a reposition or flush between writing and reading on the same FILE.
			rewind( fL );
			size_t nL = fread( backL.data(), 1, backL.size(), fL );
			benchmark::DoNotOptimize( nL );
			fclose( fL );
		}
		// Counted twice, since the bytes are written once and read once per round.
		stateA.SetBytesProcessed( int64( stateA.iterations() ) * int64( dataL.size() ) * 2 );
	}
}

BENCHMARK_CAPTURE( writeObjects, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( writeObjects, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( readObjects, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( readObjects, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( plainFile, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( plainFile, text, esm_IO_ASCII );

BENCHMARK_MAIN();
