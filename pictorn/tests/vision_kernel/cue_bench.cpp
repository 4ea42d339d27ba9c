// The fermi table against the exact logistic, template similarities of compact cues, and jet
// similarities and displacements against the same dot products written with Eigen.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <Eigen/Core>

#include "egc_Fermi.h"
#include "evc_Cue.h"
#include "evc_FloatCue.h"
#include "egc_Jets.h"
#include "vision_init_all.h"

namespace
{
	// The fixed seed 7 gives both fermi benchmarks the same million values in [ -12, 12 ), so
	// their times can be compared directly.
	std::vector< float > inputs()
	{
		std::mt19937 genL( 7 );
		std::uniform_real_distribution< float > distL( -12.0f, 12.0f );
		std::vector< float > vL( 1000000 );
		for( float& xL : vL ) xL = distL( genL );
		return vL;
	}

	void BM_FermiTable( benchmark::State& stateA )
	{
		std::vector< float > xL = inputs();
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			// Summing makes each result count. With the sum handed to DoNotOptimize, the compiler
			// can't drop the loop.
			for( float vL : xL ) sL += fermi( vL );
			benchmark::DoNotOptimize( sL );
		}
		// Items are single evaluations, iterations times 1000000, so the reported rate is
		// evaluations per second and matches the count in BM_LogisticExp.
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * int64_t( xL.size() ) );
	}
	BENCHMARK( BM_FermiTable );

	void BM_LogisticExp( benchmark::State& stateA )
	{
		std::vector< float > xL = inputs();
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			for( float vL : xL ) sL += 1.0f / ( 1.0f + std::exp( -vL ) );
			benchmark::DoNotOptimize( sL );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * int64_t( xL.size() ) );
	}
	BENCHMARK( BM_LogisticExp );

	// Builds a float cue from seeded normal values, compacts it to bitsA and returns the exported
	// block. Different seeds give unrelated templates of the same layout.
	std::vector< uint32 > compactTemplate( int32 sizeA, int32 bitsA, unsigned seedA )
	{
		vision_test::initAll();
		std::mt19937 genL( seedA );
		std::normal_distribution< float > distL( 0.0f, 1.0f );
		evc_FloatCue fL;
		fL.vecE.size( sizeA );
		for( int32 iL = 0; iL < sizeA; iL++ ) fL.vecE[ iL ] = distL( genL );
		evc_CompactCue cL;
		cL.create( fL, bitsA );
		// exportSize counts 32-bit words, not bytes: it sizes the vector and is passed on as the
		// array length.
		std::vector< uint32 > wL( size_t( cL.exportSize() ) );
		cL.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	// a template of 100 nodes of 40 values each, as a face graph's jets give
	void BM_TemplateSim( benchmark::State& stateA )
	{
		int32 bitsL = int32( stateA.range( 0 ) );
		std::vector< uint32 > aL = compactTemplate( 4000, bitsL, 1 );
		std::vector< uint32 > bL = compactTemplate( 4000, bitsL, 2 );
		// Creation and export happen before the loop, so the time covers only the comparison of
		// two finished word blocks.
		for( auto _ : stateA ) benchmark::DoNotOptimize( evc_sim( aL.data(), bL.data() ) );
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) );
	}
	// The argument is the bits per value handed to create, which gives one run each for 4, 8 and
	// 16.
	BENCHMARK( BM_TemplateSim )->Arg( 4 )->Arg( 8 )->Arg( 16 );
}

namespace
{
	// Gives a normalized jet with reproducible content. Its size 40 equals the 5 * 8 passed to
	// init, and BM_JetDispEigen reads one kArrE entry per jet value, so size and parameters have
	// to change together.
	egc_APhCue jet( unsigned seedA )
	{
		vision_test::initAll();
		egc_APhCue jL;
		jL.gaborParamE.init( 5, 8, 3.14159265358979 / 2.0, 0.70710678118654752, 2.0 * 3.14159265358979, 1.0 );
		jL.size( 40 );
		std::mt19937 genL( seedA );
		std::uniform_real_distribution< float > distL( 0.1f, 1.0f );
		for( int32 iL = 0; iL < 40; iL++ )
		{
			// Magnitudes start at 0.1, so the norm that normalize divides by can't be zero.
			jL[ iL ].abs = distL( genL );
			// The cast keeps the low 16 bits of the draw, so phases cover the full range 0 to
			// 65535.
			jL[ iL ].phase.valueE = uint16( genL() );
		}
		jL.normalize();
		return jL;
	}

	void BM_JetSim( benchmark::State& stateA )
	{
		egc_APhCue aL = jet( 1 );
		egc_APhCue bL = jet( 2 );
		for( auto _ : stateA ) benchmark::DoNotOptimize( aL.sim( bL ) );
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) );
	}
	BENCHMARK( BM_JetSim );

	// the magnitudes as strided Eigen vectors (each value is a float and a phase)
	void BM_JetSimEigen( benchmark::State& stateA )
	{
		egc_APhCue aL = jet( 1 );
		egc_APhCue bL = jet( 2 );
		// Eigen counts the stride in floats: an 8-byte ebs_AbsPhase would give 8 / 4 = 2. The map
		// copies nothing and reads the magnitudes in place.
		typedef Eigen::Map< const Eigen::VectorXf, 0, Eigen::InnerStride< sizeof( ebs_AbsPhase ) / sizeof( float ) > > MagsT;
		for( auto _ : stateA )
		{
			MagsT maL( &aL.values()->abs, aL.size() );
			MagsT mbL( &bL.values()->abs, bL.size() );
			benchmark::DoNotOptimize( maL.dot( mbL ) );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) );
	}
	BENCHMARK( BM_JetSimEigen );

	void BM_JetDisp( benchmark::State& stateA )
	{
		egc_APhCue aL = jet( 1 );
		egc_APhCue bL = jet( 2 );
		ets_Float2DVec dL;
		for( auto _ : stateA ) benchmark::DoNotOptimize( aL.disp( bL, dL ) );
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) );
	}
	BENCHMARK( BM_JetDisp );

	// the weighted normal equations of the displacement as Eigen dot products, solved once
	void BM_JetDispEigen( benchmark::State& stateA )
	{
		egc_APhCue aL = jet( 1 );
		egc_APhCue bL = jet( 2 );
		const int32 nL = aL.size();
		Eigen::VectorXf wL( nL ), phiL( nL ), kxL( nL ), kyL( nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// The wave vectors don't depend on the phases, so they are gathered once outside the
			// timed loop.
			kxL[ iL ] = aL.gaborParamE.kArrE[ iL ].x;
			// The y component enters negated, so the second solved component is measured against
			// kArrE's y axis.
			kyL[ iL ] = -aL.gaborParamE.kArrE[ iL ].y;
		}
		for( auto _ : stateA )
		{
			for( int32 iL = 0; iL < nL; iL++ )
			{
				wL[ iL ] = aL[ iL ].abs * bL[ iL ].abs;
				// The difference wraps to the shorter way round the circle: 100 - 65500 = -65400
				// becomes 136 as uint16 and stays 136 as int16. Without the two casts, phases near
				// the wrap would look almost a full turn apart.
				phiL[ iL ] = float( int16( uint16( aL[ iL ].phase.valueE - bL[ iL ].phase.valueE ) ) ) / float( egc_PHASE_PER_RADIAN );
			}
			Eigen::VectorXf wxL = wL.cwiseProduct( kxL );
			Eigen::VectorXf wyL = wL.cwiseProduct( kyL );
			// Sums of the 2 x 2 system that minimizes the weighted squared error between k * d and
			// the phase difference. The matrix is symmetric, so sxyL serves both off-diagonal
			// places.
			float sxxL = wxL.dot( kxL ), sxyL = wxL.dot( kyL ), syyL = wyL.dot( kyL );
			float sfxL = wxL.dot( phiL ), sfyL = wyL.dot( phiL );
			// The determinant is nonzero only if the weighted wave vectors span both directions.
			// The two lines below divide by it, following Cramer's rule.
			float detL = sxxL * syyL - sxyL * sxyL;
			benchmark::DoNotOptimize( ( syyL * sfxL - sxyL * sfyL ) / detL );
			benchmark::DoNotOptimize( ( sxxL * sfyL - sxyL * sfxL ) / detL );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) );
	}
	BENCHMARK( BM_JetDispEigen );
}

BENCHMARK_MAIN();
