// Perceptron recall (list of layers, fast two-layer net, the same forward pass with Eigen),
// a Kalman predict-and-correct step against OpenCV's filter, and the tabled Gaussian kernel
// against std::exp.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "egc_Fermi.h"
#include "enn_Mlp.h"
#include "esm_MemStream.h"
#include "est_Kalman.h"
#include "est_SVM.h"
#include "opencv_kalman.h"
#include "vision_init_all.h"

namespace
{
	// The net, the input array and the Eigen matrices all take their sizes from these two.
	const int32 IN = 40, HIDDEN = 80;

	// All three recall benchmarks start from this net of 40 inputs, 80 hidden nodes and one
	// output, built with the same randomize() arguments.
	enn_MlpNet net()
	{
		vision_test::initAll();
		enn_MlpNet nL;
		nL.inNodes( IN );
		nL.appendLayer( HIDDEN ).randomize( 4660 );
		nL.appendLayer( 1 ).randomize( 99 );
		return nL;
	}

	ebs_FloatArr input()
	{
		ebs_FloatArr xL;
		for( int32 iL = 0; iL < IN; iL++ ) xL.append( std::sin( 0.3f * float( iL ) ) );
		return xL;
	}

	void BM_MlpNetRecall( benchmark::State& stateA )
	{
		const enn_MlpNet nL = net();
		const ebs_FloatArr xL = input();
		for( auto _ : stateA ) benchmark::DoNotOptimize( nL.recall( xL )[ 0 ] );
	}
	BENCHMARK( BM_MlpNetRecall );

	void BM_FastMlpNetRecall( benchmark::State& stateA )
	{
		enn_FastMlpNet fL;
		// The conversion from the layered net happens once, outside the timed loop.
		fL = net();
		const ebs_FloatArr xL = input();
		for( auto _ : stateA ) benchmark::DoNotOptimize( fL.recall( xL )[ 0 ] );
	}
	BENCHMARK( BM_FastMlpNetRecall );

	void BM_EigenForwardPass( benchmark::State& stateA )
	{
		const enn_MlpNet nL = net();
		Eigen::MatrixXf w1( HIDDEN, IN ), w2( 1, HIDDEN );
		Eigen::VectorXf t1( HIDDEN ), t2( 1 );
		for( int32 jL = 0; jL < HIDDEN; jL++ )
		{
			// Rows are receiving nodes and columns are their inputs, so w1 * xL gives one weighted
			// sum per hidden node.
			for( int32 iL = 0; iL < IN; iL++ ) w1( jL, iL ) = nL.layer( 0 ).nodeArr[ jL ].weightArr[ iL ];
			t1( jL ) = nL.layer( 0 ).nodeArr[ jL ].threshold;
			w2( 0, jL ) = nL.layer( 1 ).nodeArr[ 0 ].weightArr[ jL ];
		}
		t2( 0 ) = nL.layer( 1 ).nodeArr[ 0 ].threshold;
		const ebs_FloatArr xaL = input();
		// The map is a view of xaL's storage, not a copy, so xaL must stay alive and unchanged
		// while xL is used.
		const Eigen::Map< const Eigen::VectorXf > xL( xaL.data(), IN );
		Eigen::VectorXf hL( HIDDEN );
		for( auto _ : stateA )
		{
			// Thresholds are subtracted from the weighted sums, not added as a bias, and fermi()
			// is then applied to each element.
			hL = w1 * xL - t1;
			for( int32 jL = 0; jL < HIDDEN; jL++ ) hL( jL ) = fermi( hL( jL ) );
			benchmark::DoNotOptimize( fermi( ( w2 * hL )( 0 ) - t2( 0 ) ) );
		}
	}
	BENCHMARK( BM_EigenForwardPass );

	// a 6-state constant-acceleration model in one axis pair (x, y, vx, vy, ax, ay), x and y measured
	const int32 N = 6, M = 2;
	// The step is already folded into the values of transition(), so a new step size must be set
	// here, not just in the call of timeUpdate().
	const float DT = 0.1f;

	// An offset of 2 reaches the same axis's next derivative and 4 the one after. Row 0 is 1, 0,
	// 0.1, 0, 0.005, 0, that is x + 0.1 vx + 0.005 ax.
	float transition( int32 iA, int32 jA )
	{
		if( iA == jA ) return 1.0f;
		if( jA == iA + 2 ) return DT;
		if( jA == iA + 4 ) return 0.5f * DT * DT;
		return 0.0f;
	}

	// Integer division gives both axes of a pair the same value: 0.01 for positions, 0.02 for
	// velocities, 0.03 for accelerations. Off the diagonal it is zero.
	float noise( int32 iA, int32 jA ) { return iA == jA ? 0.01f * float( 1 + iA / 2 ) : 0.0f; }

	est_KalmanReg filter()
	{
		vision_test::initAll();
		est_KalmanReg kL;
		// Both covariances start as identity, matching pL and rL in BM_OpenCvKalmanStep().
		kL.initStateCov.toIdentity( N );
		kL.mexNoiseCov.toIdentity( M );
		kL.transCoeff.size( N );
		kL.procNoiseCovCoeff.size( N );
		for( int32 iL = 0; iL < N; iL++ )
		{
			kL.transCoeff[ iL ].size( N );
			kL.procNoiseCovCoeff[ iL ].size( N );
			for( int32 jL = 0; jL < N; jL++ )
			{
				// Each matrix entry is itself a list of coefficients, and exactly one is appended
				// to each.
				kL.transCoeff[ iL ][ jL ].append( transition( iL, jL ) );
				kL.procNoiseCovCoeff[ iL ][ jL ].append( noise( iL, jL ) );
			}
		}
		kL.transCoeffOrder = 1;
		kL.procNoiseCoeffOrder = 1;
		// through the stream form, which sets the dimensions
		esm_OutMemStream outL( esm_IO_BINARY );
		kL.write( outL );
		est_KalmanReg readL;
		esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
		readL.read( inL );
		return readL;
	}

	void BM_KalmanStep( benchmark::State& stateA )
	{
		est_KalmanReg kL = filter();
		ets_FloatVec hxL( N ), hyL( N );
		hxL.fill( 0.0f );
		hyL.fill( 0.0f );
		// The unit vectors select what a measurement observes: hxL picks x (state 0), hyL picks y
		// (state 1).
		hxL[ 0 ] = 1.0f;
		hyL[ 1 ] = 1.0f;
		float tL = 0.0f;
		for( auto _ : stateA )
		{
			tL += DT;
			// Predict first, then hand over both measurements, then correct once with
			// mexsUpdate(). The filter state carries over from one iteration to the next.
			kL.timeUpdate( DT );
			kL.setAbsMex( std::sin( tL ), hxL );
			kL.setAbsMex( std::cos( tL ), hyL );
			kL.mexsUpdate();
			benchmark::DoNotOptimize( kL.state[ 0 ] );
		}
	}
	BENCHMARK( BM_KalmanStep );

	void BM_OpenCvKalmanStep( benchmark::State& stateA )
	{
		std::vector< float > fL( N * N ), qL( N * N ), hL( M * N, 0.0f ), rL( M * M, 0.0f ), pL( N * N, 0.0f );
		for( int32 iL = 0; iL < N; iL++ )
			for( int32 jL = 0; jL < N; jL++ )
			{
				fL[ iL * N + jL ] = transition( iL, jL );
				qL[ iL * N + jL ] = noise( iL, jL );
			}
		// The matrices are flat and row by row: index 0 is row 0, column 0 (x), and N + 1 = 7 is
		// row 1, column 1 (y).
		hL[ 0 ] = hL[ N + 1 ] = 1.0f;
		// Indices 0 and 3 are the diagonal of a 2 x 2 matrix, so this line holds for M = 2 only.
		rL[ 0 ] = rL[ 3 ] = 1.0f;
		for( int32 iL = 0; iL < N; iL++ ) pL[ iL * N + iL ] = 1.0f;
		vision_test::CvKalman kL( N, M, fL.data(), qL.data(), hL.data(), rL.data(), pL.data() );
		float tL = 0.0f;
		for( auto _ : stateA )
		{
			tL += DT;
			const float zL[ 2 ] = { std::sin( tL ), std::cos( tL ) };
			benchmark::DoNotOptimize( kL.step( zL ) );
		}
	}
	BENCHMARK( BM_OpenCvKalmanStep );

	// The constant seed gives both Gaussian benchmarks the same million values. They reach up to
	// 3.5, where exp( -d * d ) has dropped to about 5e-6.
	std::vector< float > distances()
	{
		std::mt19937 genL( 3 );
		std::uniform_real_distribution< float > distL( 0.0f, 3.5f );
		std::vector< float > vL( 1000000 );
		for( float& xL : vL ) xL = distL( genL );
		return vL;
	}

	void BM_GaussianKernelTable( benchmark::State& stateA )
	{
		vision_test::initAll();
		const std::vector< float > dL = distances();
		est_GaussianKernel kL;
		ets_FloatVec aL( 1 ), bL( 1 );
		// With one vector fixed at 0, the value put into bL is itself the distance between the
		// two.
		aL[ 0 ] = 0.0f;
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			for( float vL : dL )
			{
				bL[ 0 ] = vL;
				// Summing makes every result count, so one DoNotOptimize() after the inner loop is
				// enough.
				sL += kL.relation( aL, bL );
			}
			benchmark::DoNotOptimize( sL );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * int64_t( dL.size() ) );
	}
	BENCHMARK( BM_GaussianKernelTable );

	void BM_GaussianStdExp( benchmark::State& stateA )
	{
		const std::vector< float > dL = distances();
		for( auto _ : stateA )
		{
			float sL = 0.0f;
			// The minus binds to the first factor, which still gives the negated square: 2 yields
			// exp( -4 ), about 0.018.
			for( float vL : dL ) sL += std::exp( -vL * vL );
			benchmark::DoNotOptimize( sL );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * int64_t( dL.size() ) );
	}
	BENCHMARK( BM_GaussianStdExp );
}

BENCHMARK_MAIN();
