// The topology fit per face at 20 and 68 nodes: the rigid fit (one n x n inverse, then
// iterations over a few sums whatever the node count; with 0 and 10 iterations), the full shape fit (one 3n x 3n solve)
// and the complete fit, beside OpenCV's dense solve of the same 3n x 3n system; ratios within
// one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "vtp_Init.h"
#include "vtp_TopologyFit.h"

bool vtp_benchCvSolve( const float* hA, const float* bA, int nA, float* xA );

namespace
{
	/** n nodes on the front half of an ellipsoid, random positive definite pair precisions, and
	 *  one noisy observation of a turned, scaled copy per node */
	struct Face
	{
		explicit Face( int32 nA )
		{
			std::mt19937 rngL( static_cast< uint32 >( nA ) );
			std::uniform_real_distribution< float > uL( -1.0f, 1.0f );
			for( int32 iL = 0; iL < nA; iL++ )
			{
				const float aL = 0.4f + 2.3f * float( iL ) / float( nA ), bL = 2.399963f * float( iL );
				topologyE.idArrE.append( iL );
				for( float vL : { 60.0f * std::sin( aL ) * std::cos( bL ), 80.0f * std::cos( aL ), -40.0f * std::sin( aL ) * std::fabs( std::sin( bL ) ) } )
					topologyE.posVecE.append( vL );
			}
			for( int32 pL = 0; pL < nA * ( nA - 1 ) / 2; pL++ )
			{
				float mL[ 3 ][ 3 ];
				for( auto& rowL : mL )
					for( float& vL : rowL ) vL = uL( rngL ) * 0.3f;
				for( int32 rL = 0; rL < 3; rL++ )
					for( int32 cL = rL; cL < 3; cL++ )
					{
						float sL = rL == cL ? 0.05f : 0.0f;
						for( int32 kL = 0; kL < 3; kL++ ) sL += mL[ rL ][ kL ] * mL[ cL ][ kL ];
						topologyE.precVecE.append( sL );
					}
			}
			ets_Float3DMat rotL;
			rotL.rotation( ets_Float3DVec( 0.1f, 0.3f, -0.05f ) );
			detectionE.init( topologyE.idArrE );
			for( int32 iL = 0; iL < nA; iL++ )
			{
				const ets_Float3DVec pL = rotL * ets_Float3DVec( topologyE.posVecE[ 3 * iL ], topologyE.posVecE[ 3 * iL + 1 ], topologyE.posVecE[ 3 * iL + 2 ] );
				detectionE.add( iL, 1.3f * pL.x + 200.0f + uL( rngL ), 1.3f * pL.y + 150.0f + uL( rngL ), 1.0f, 0.0f, 1.0f );
			}
			fitE.topologyE = topologyE;
		}

		vtp_Topology topologyE;
		vtp_Detection detectionE;
		vtp_TopologyFit fitE;
	};

	/** nodes, iterations: the difference between 0 and 10 iterations is the iterations' share */
	void BM_RigidFit( benchmark::State& stateA )
	{
		vtp_init();
		const Face fL( int32( stateA.range( 0 ) ) );
		const int32 iterationsL = int32( stateA.range( 1 ) );
		ets_Float3DMat rigidL;
		for( auto _ : stateA )
		{
			fL.fitE.fit( fL.topologyE, fL.detectionE, iterationsL, rigidL );
			benchmark::DoNotOptimize( rigidL.a11 );
		}
	}
	BENCHMARK( BM_RigidFit )->Args( { 20, 0 } )->Args( { 20, 10 } )->Args( { 68, 0 } )->Args( { 68, 10 } );

	void BM_FullShapeFit( benchmark::State& stateA )
	{
		vtp_init();
		const Face fL( int32( stateA.range( 0 ) ) );
		ets_FloatVec pL;
		for( auto _ : stateA ) benchmark::DoNotOptimize( fL.fitE.fit( fL.topologyE, fL.detectionE, pL ) );
	}
	BENCHMARK( BM_FullShapeFit )->Arg( 20 )->Arg( 68 );

	void BM_CompleteFit( benchmark::State& stateA )
	{
		vtp_init();
		Face fL( int32( stateA.range( 0 ) ) );
		ets_Float3DMat rigidL;
		egp_SpatialGraph graphL;
		for( auto _ : stateA ) benchmark::DoNotOptimize( fL.fitE.fit( fL.detectionE, rigidL, graphL ) );
	}
	BENCHMARK( BM_CompleteFit )->Arg( 20 )->Arg( 68 );

	/** the peer: the same 3n x 3n normal equations solved by OpenCV (the system built once) */
	void BM_CvSolveShapeSystem( benchmark::State& stateA )
	{
		vtp_init();
		const Face fL( int32( stateA.range( 0 ) ) );
		ets_FloatMat hL;
		fL.topologyE.precisionMat( hL );
		fL.detectionE.addPrecisionMat( hL );
		hL[ 2 ][ 2 ] += 1.0f;
		ets_FloatVec bL;
		fL.topologyE.precisionVec( bL );
		fL.detectionE.addPrecisionVec( bL );
		const int32 nL = hL.height();
		std::vector< float > rowsL( size_t( nL ) * size_t( nL ) ), xL( static_cast< size_t >( nL ) );
		for( int32 rL = 0; rL < nL; rL++ )
			for( int32 cL = 0; cL < nL; cL++ ) rowsL[ size_t( rL ) * size_t( nL ) + size_t( cL ) ] = hL[ rL ][ cL ];
		for( auto _ : stateA )
		{
			benchmark::DoNotOptimize( vtp_benchCvSolve( rowsL.data(), bL.data(), nL, xL.data() ) );
			benchmark::DoNotOptimize( xL.data() );
		}
	}
	BENCHMARK( BM_CvSolveShapeSystem )->Arg( 20 )->Arg( 68 );
}

BENCHMARK_MAIN();
