// Cost of comparing stored face templates: the exchange relator's array similarity of two
// 128-quantum templates (with and without one weight per word for the second half and an
// early stop) against a plain float dot product of the same 128 values; the bit-vector
// similarity against a bare popcount loop over the XOR of the words; the relator's repair
// of a template with one flipped bit.

#include <benchmark/benchmark.h>

#include <bit>
#include <random>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "vfh_BitCues.h"
#include "vfh_Init.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vqc_Relator.h"

namespace
{
	constexpr int32 quantaG = 128;

	std::vector< uint32 > exchangeTemplate( uint32 seedA )
	{
		vqc_init();
		std::mt19937 genL( seedA );
		vqc_AdvancedCue cueL;
		cueL.alloc( quantaG );
		for( int32 kL = 0; kL < quantaG; kL++ ) cueL.quantum( kL, genL() & 15u );
		cueL.invNorm( 0.01f );
		cueL.setupChecks();
		std::vector< uint32 > wL( size_t( cueL.exportSize() ) );
		cueL.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	vqc_AdvancedRelator relator( float groupFractionA, bool stagesA )
	{
		vqc_init();
		ebs_FloatArr wL;
		wL.size( quantaG );
		for( int32 kL = 0; kL < quantaG; kL++ ) wL[ kL ] = 0.5f + float( kL % 5 ) * 0.25f;
		ebs_ObjectSet setL;
		setL.set( 0, wL );
		setL.set( 1, ebs_IntObj( 4 ) );
		vqc_AdvancedRelator rL;
		rL.unbiasExpE = 1.0f;
		rL.simFactorE = 1.0f;
		rL.logisticMapE = true;
		rL.groupFractionE = groupFractionA;
		if( stagesA )
		{
			rL.trmThrArrE.size( 2 );
			rL.trmThrArrE[ 0 ] = -1e9f;
			rL.trmThrArrE[ 1 ] = -1e9f;
		}
		rL.dataE = static_cast< const ebs_Object& >( setL );
		return vqc_AdvancedRelator( rL );
	}

	void BM_TemplateSim( benchmark::State& stateA, float groupFractionA, bool stagesA )
	{
		const vqc_AdvancedRelator rL = relator( groupFractionA, stagesA );
		const std::vector< uint32 > aL = exchangeTemplate( 1 ), bL = exchangeTemplate( 2 );
		for( auto _ : stateA ) benchmark::DoNotOptimize( rL.sim( aL.data(), int32( aL.size() ), bL.data(), int32( bL.size() ) ) );
	}

	void BM_FloatDot( benchmark::State& stateA )
	{
		std::mt19937 genL( 3 );
		std::vector< float > aL( quantaG ), bL( quantaG ), wL( quantaG );
		for( int32 kL = 0; kL < quantaG; kL++ )
		{
			aL[ size_t( kL ) ] = float( genL() & 15u ) - 7.5f;
			bL[ size_t( kL ) ] = float( genL() & 15u ) - 7.5f;
			wL[ size_t( kL ) ] = 0.5f + float( kL % 5 ) * 0.25f;
		}
		for( auto _ : stateA )
		{
			double sL = 0.0;
			for( int32 kL = 0; kL < quantaG; kL++ ) sL += double( aL[ size_t( kL ) ] * bL[ size_t( kL ) ] * wL[ size_t( kL ) ] );
			benchmark::DoNotOptimize( sL );
		}
	}

	std::vector< uint32 > randomWords( int32 nA, uint32 seedA )
	{
		std::mt19937 genL( seedA );
		std::vector< uint32 > wL( static_cast< size_t >( nA ) );
		for( uint32& vL : wL ) vL = genL();
		return wL;
	}

	void BM_BitSim( benchmark::State& stateA )
	{
		const int32 bitsL = int32( stateA.range( 0 ) );
		const std::vector< uint32 > aL = randomWords( bitsL / 32, 4 ), bL = randomWords( bitsL / 32, 5 );
		for( auto _ : stateA ) benchmark::DoNotOptimize( vfh_bitSim( aL.data(), bL.data(), bitsL ) );
	}

	void BM_PopcountXor( benchmark::State& stateA )
	{
		const int32 bitsL = int32( stateA.range( 0 ) );
		const std::vector< uint32 > aL = randomWords( bitsL / 32, 4 ), bL = randomWords( bitsL / 32, 5 );
		for( auto _ : stateA )
		{
			int32 dL = 0;
			for( size_t iL = 0; iL < aL.size(); iL++ ) dL += std::popcount( aL[ iL ] ^ bL[ iL ] );
			benchmark::DoNotOptimize( dL );
		}
	}

	void BM_Repair( benchmark::State& stateA )
	{
		const vqc_AdvancedRelator rL = relator( 0.0f, false );
		const std::vector< uint32 > goodL = exchangeTemplate( 6 );
		std::vector< uint32 > wL = goodL;
		const int32 bytesL = int32( 4 * wL.size() );
		for( auto _ : stateA )
		{
			wL[ 20 ] ^= 1u << 7;
			benchmark::DoNotOptimize( rL.repair( wL.data(), bytesL ) );
		}
	}

	void BM_ParityTest( benchmark::State& stateA )
	{
		const std::vector< uint32 > wL = exchangeTemplate( 7 );
		for( auto _ : stateA ) benchmark::DoNotOptimize( vqc_hammingTest( wL.data(), int32( wL.size() ), 4, 5 ) );
	}
}

BENCHMARK_CAPTURE( BM_TemplateSim, per_quantum, 0.0f, false );
BENCHMARK_CAPTURE( BM_TemplateSim, half_per_word_staged, 0.5f, true );
BENCHMARK( BM_FloatDot );
BENCHMARK( BM_BitSim )->Arg( 256 )->Arg( 2048 );
BENCHMARK( BM_PopcountXor )->Arg( 256 )->Arg( 2048 );
BENCHMARK( BM_ParityTest );
BENCHMARK( BM_Repair );
BENCHMARK_MAIN();
