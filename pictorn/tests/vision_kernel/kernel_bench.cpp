// Stream costs of graphs and module lists against raw stream copies of the same bytes,
// and id lookups of graphs against a hash map.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "egp_SpatialGraph.h"
#include "epi_ModuleList.h"
#include "esm_MemStream.h"
#include "test_library.h"
#include "vision_init_all.h"

namespace
{
	// Builds a chain of nodesA nodes, node i joined to node i + 1. The library is initialised here
	// because the benchmarks that use the graph do no set-up of their own. With nodesA 0 neither
	// loop runs and the graph stays empty.
	egp_SpatialGraph faceSizedGraph( int32 nodesA )
	{
		vision_test::initAll();
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < nodesA; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			// Ids run 1, 4, 7, ..., so an id never equals its node's index and a lookup has to
			// search. lookupIds() repeats this formula, so the two must change together.
			nL.idE = 3 * iL + 1;
			nL.posE = ets_Float3DVec( 0.1f * float( iL ), -0.2f * float( iL ), 1.5f );
		}
		for( int32 iL = 0; iL + 1 < nodesA; iL++ ) gL.addEdge( iL, iL + 1 );
		return gL;
	}

	epi_ModuleList tenModules()
	{
		eap_init();
		epi_ModuleList lL;
		for( int32 iL = 0; iL < 10; iL++ ) lL.append( eap_ConfModule( 0.1f * float( iL ) ) );
		lL.sharedItems().add( "a", eap_Value( 1 ) );
		return lL;
	}

	// The length is passed explicitly because binary data may hold zero bytes, which would cut
	// short a string built from the pointer alone. The copy also outlives the local stream.
	std::string bytesOf( const ebs_Object& objA, esm_IOType typeA )
	{
		esm_OutMemStream outL( typeA );
		objA.write( outL );
		return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	}

	// Each iteration starts with a new stream, so its construction and the growth of its buffer
	// are part of the measured time.
	template< class T > void writeObject( benchmark::State& stateA, const T& objA, esm_IOType typeA )
	{
		int64 bytesL = 0;
		for( auto _ : stateA )
		{
			esm_OutMemStream outL( typeA );
			objA.write( outL );
			benchmark::DoNotOptimize( outL.data() );
			bytesL += outL.tellp();
		}
		stateA.SetBytesProcessed( bytesL );
	}

	// The object is serialised once, before timing starts. Each iteration reads into a newly
	// constructed T, so no state from an earlier read is reused, but construction and destruction
	// are timed too.
	template< class T > void readObject( benchmark::State& stateA, const T& objA, esm_IOType typeA )
	{
		std::string dataL = bytesOf( objA, typeA );
		for( auto _ : stateA )
		{
			esm_InMemStream inL( dataL.data(), int64( dataL.size() ), typeA );
			T backL;
			backL.read( inL );
			benchmark::DoNotOptimize( backL );
		}
		stateA.SetBytesProcessed( int64( stateA.iterations() ) * int64( dataL.size() ) );
	}

	/** the same bytes written and read back byte-wise through the memory streams */
	void rawStream( benchmark::State& stateA, const std::string& dataA, esm_IOType typeA )
	{
		std::string backL( dataA.size(), '\0' );
		for( auto _ : stateA )
		{
			esm_OutMemStream outL( typeA );
			// The cast keeps bytes in 0..255 where char is signed: 0xFF goes in as 255, not -1.
			for( char cL : dataA ) outL._put( uint8( cL ) );
			esm_InMemStream inL( outL.data(), outL.tellp(), typeA );
			for( size_t iL = 0; iL < backL.size(); iL++ ) backL[ iL ] = char( inL._get() );
			benchmark::DoNotOptimize( backL.data() );
		}
		// Doubled because every byte is written once and read once: 1000 bytes count as 2000 per
		// iteration, while writeObject() and readObject() count one direction.
		stateA.SetBytesProcessed( int64( stateA.iterations() ) * int64( dataA.size() ) * 2 );
	}

	// In these six wrappers the graph, list or byte string is built as an argument, thus before
	// the timing loop is entered.
	void graphWrite( benchmark::State& sA, esm_IOType tA ) { writeObject( sA, faceSizedGraph( 68 ), tA ); }
	void graphRead( benchmark::State& sA, esm_IOType tA ) { readObject( sA, faceSizedGraph( 68 ), tA ); }
	void graphRaw( benchmark::State& sA, esm_IOType tA ) { rawStream( sA, bytesOf( faceSizedGraph( 68 ), tA ), tA ); }
	void listWrite( benchmark::State& sA, esm_IOType tA ) { writeObject( sA, tenModules(), tA ); }
	void listRead( benchmark::State& sA, esm_IOType tA ) { readObject( sA, tenModules(), tA ); }
	void listRaw( benchmark::State& sA, esm_IOType tA ) { rawStream( sA, bytesOf( tenModules(), tA ), tA ); }

	// Must share no factor with the prime 7919, or lookupIds() would repeat some ids and miss
	// others. Above about 271000 the product there would overflow int32.
	const int32 IDS = 10000;

	/** every id of faceSizedGraph( IDS ) once, in a scattered order */
	std::vector< int32 > lookupIds()
	{
		std::vector< int32 > idsL;
		// Index 1 gives 3 * 7919 + 1 = 23758; index 2 wraps to 15838 % 10000 = 5838 and gives
		// 17515.
		for( int32 iL = 0; iL < IDS; iL++ ) idsL.push_back( 3 * ( ( iL * 7919 ) % IDS ) + 1 );
		return idsL;
	}

	void indexArrLookup( benchmark::State& stateA )
	{
		egp_SpatialGraph gL = faceSizedGraph( IDS );
		ebs_IntArr idsL;
		for( int32 vL : lookupIds() ) idsL.append( vL );
		for( auto _ : stateA )
		{
			ebs_IntArr rL = gL.indexArr( idsL );
			benchmark::DoNotOptimize( rL.data() );
		}
		stateA.SetItemsProcessed( int64( stateA.iterations() ) * IDS );
	}

	void hashMapLookup( benchmark::State& stateA )
	{
		egp_SpatialGraph gL = faceSizedGraph( IDS );
		const std::vector< int32 > idsL = lookupIds();
		for( auto _ : stateA )
		{
			// built per call, as indexArr sorts per call
			std::unordered_map< int32, int32 > mapL;
			// Reserving for all ids avoids rehashing while the map is filled.
			mapL.reserve( size_t( IDS ) );
			const egp_NodePtrArr& nodesL = gL.nodePtrArr();
			for( int32 iL = 0; iL < nodesL.size(); iL++ ) mapL.emplace( nodesL[ iL ]->idE, iL );
			std::vector< int32 > rL( idsL.size() );
			for( size_t iL = 0; iL < idsL.size(); iL++ )
			{
				auto itL = mapL.find( idsL[ iL ] );
				// An absent id would give -1. Here every id is found, since graph and queries use
				// the same id formula.
				rL[ iL ] = itL == mapL.end() ? -1 : itL->second;
			}
			benchmark::DoNotOptimize( rL.data() );
		}
		stateA.SetItemsProcessed( int64( stateA.iterations() ) * IDS );
	}
}

// The second argument becomes a suffix of the benchmark's name, as in graphWrite/text.
BENCHMARK_CAPTURE( graphWrite, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( graphRead, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( graphRaw, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( graphWrite, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( graphRead, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( graphRaw, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( listWrite, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( listRead, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( listRaw, text, esm_IO_ASCII );
BENCHMARK_CAPTURE( listWrite, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( listRead, binary, esm_IO_BINARY );
BENCHMARK_CAPTURE( listRaw, binary, esm_IO_BINARY );
BENCHMARK( indexArrLookup );
BENCHMARK( hashMapLookup );

BENCHMARK_MAIN();
