// Symmetric eigen decomposition and SVD against Eigen's solvers and against LAPACK's way
// through the same steps, graph pairing of large graphs (n log n), and the crop-resize
// converter.
//
// Ours (est_symmetricEigen): the Householder reduction of the float matrix to tridiagonal
// form (sums in double), the values by shifted QR, each vector by inverse iteration on the
// tridiagonal form from up to 100 random start vectors from the library's generator, which
// are projected off every accepted vector, Gram-Schmidt against the accepted vectors, and
// the vectors' way back through the reduction. est_svdDecompose runs it on the product of
// the matrix's transpose with the matrix and forms the other side's vectors from it. At
// n = 128 the inverse iteration's Rayleigh quotient steps are about a quarter of the samples,
// Gram-Schmidt a fifth, the reduction a fifth and the start vectors' solves and projections
// an eighth (scripts/bench-pairs' notes give the shares at each size).
// Eigen's solvers run implicit-shift QR accumulating the rotations (SelfAdjointEigenSolver)
// and divide and conquer or Jacobi rotations on the matrix itself (BDCSVD, JacobiSVD): not
// the same work. The LAPACK rows take the same steps through LAPACKE in float (ssytrd,
// sstebz, sstein's inverse iteration, sormtr), the SVD row on the same product with the
// other side's vectors formed from it; their set-up checks that the values agree with ours.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include <Eigen/Dense>

#if defined( VISION_BENCH_HAVE_LAPACKE )
#include <lapacke.h>
#endif

#include "eim_ByteImage.h"
#include "eim_ImageInfo.h"
#include "egp_Alignment.h"
#include "epi_CommonDCR.h"
#include "epi_Converters.h"
#include "est_Eigen.h"
#include "opencv_reference.h"
#include "vision_init_all.h"

namespace
{
	Eigen::MatrixXd psd( int nA )
	{
		std::mt19937 genL( static_cast< unsigned >( nA ) );
		std::uniform_real_distribution< double > dL( -1.0, 1.0 );
		Eigen::MatrixXd bL( nA + 2, nA );
		for( int iL = 0; iL < bL.size(); iL++ ) bL.data()[ iL ] = dL( genL );
		return bL.transpose() * bL;
	}

	ets_FloatMat toMat( const Eigen::MatrixXd& aA )
	{
		ets_FloatMat mL( int32( aA.cols() ), int32( aA.rows() ) );
		for( int32 rL = 0; rL < aA.rows(); rL++ )
			for( int32 cL = 0; cL < aA.cols(); cL++ ) mL[ rL ][ cL ] = float( aA( rL, cL ) );
		return mL;
	}

	void BM_SymmetricEigen( benchmark::State& stateA )
	{
		vision_test::initAll();
		ets_FloatMat aL = toMat( psd( int( stateA.range( 0 ) ) ) );
		for( auto _ : stateA )
		{
			ets_FloatMat sL( aL ), vL;
			ebs_FloatArr dL;
			est_symmetricEigen( sL, dL, vL, 0, -1, 0 );
			benchmark::DoNotOptimize( dL.data() );
		}
	}

	void BM_EigenSelfAdjointSolver( benchmark::State& stateA )
	{
		Eigen::MatrixXf aL = psd( int( stateA.range( 0 ) ) ).cast< float >();
		for( auto _ : stateA )
		{
			Eigen::SelfAdjointEigenSolver< Eigen::MatrixXf > sL( aL );
			benchmark::DoNotOptimize( sL.eigenvalues().data() );
		}
	}

	void BM_Svd( benchmark::State& stateA )
	{
		vision_test::initAll();
		int nL = int( stateA.range( 0 ) );
		ets_FloatMat aL = toMat( psd( nL ).topRows( nL ) - Eigen::MatrixXd::Identity( nL, nL ) );
		for( auto _ : stateA )
		{
			ets_FloatMat uL, vL;
			ebs_FloatArr dL;
			est_svdDecompose( aL, uL, dL, vL );
			benchmark::DoNotOptimize( dL.data() );
		}
	}

	void BM_EigenJacobiSvd( benchmark::State& stateA )
	{
		int nL = int( stateA.range( 0 ) );
		Eigen::MatrixXf aL = ( psd( nL ) - Eigen::MatrixXd::Identity( nL, nL ) ).cast< float >();
		for( auto _ : stateA )
		{
			Eigen::JacobiSVD< Eigen::MatrixXf > sL( aL, Eigen::ComputeThinU | Eigen::ComputeThinV );
			benchmark::DoNotOptimize( sL.singularValues().data() );
		}
	}

	void BM_EigenBdcSvd( benchmark::State& stateA )
	{
		int nL = int( stateA.range( 0 ) );
		Eigen::MatrixXf aL = ( psd( nL ) - Eigen::MatrixXd::Identity( nL, nL ) ).cast< float >();
		for( auto _ : stateA )
		{
			Eigen::BDCSVD< Eigen::MatrixXf > sL( aL, Eigen::ComputeThinU | Eigen::ComputeThinV );
			benchmark::DoNotOptimize( sL.singularValues().data() );
		}
	}

#if defined( VISION_BENCH_HAVE_LAPACKE )
	/** LAPACK's way through the same steps as ours, in float: the Householder reduction to
	 *  tridiagonal form (ssytrd), every eigenvalue of that form by bisection (sstebz; ours
	 *  takes them by shifted QR), each vector by inverse iteration from a random start
	 *  vector with reorthogonalisation against the vectors of close values (sstein), and the
	 *  vectors taken back through the reduction (sormtr); the columns of zA are the vectors */
	struct LapackSymmetricEigen
	{
		explicit LapackSymmetricEigen( int nA )
			: nE( nA ), aE( size_t( nA ) * size_t( nA ) ), dE( size_t( nA ) ), eE( size_t( nA ) ), tauE( size_t( nA ) ), wE( size_t( nA ) ),
			  zE( size_t( nA ) * size_t( nA ) ), blockE( size_t( nA ) ), splitE( size_t( nA ) ), failE( size_t( nA ) )
		{
		}

		/** aA is symmetric, so its row-major elements are its column-major ones */
		bool run( const float* aA )
		{
			std::copy( aA, aA + aE.size(), aE.begin() );
			if( LAPACKE_ssytrd( LAPACK_COL_MAJOR, 'L', nE, aE.data(), nE, dE.data(), eE.data(), tauE.data() ) != 0 ) return false;
			lapack_int mL = 0, splitsL = 0;
			if( LAPACKE_sstebz( 'A', 'B', nE, 0.0f, 0.0f, 0, 0, 0.0f, dE.data(), eE.data(), &mL, &splitsL, wE.data(), blockE.data(), splitE.data() ) != 0 ) return false;
			if( LAPACKE_sstein( LAPACK_COL_MAJOR, nE, dE.data(), eE.data(), mL, wE.data(), blockE.data(), splitE.data(), zE.data(), nE, failE.data() ) != 0 ) return false;
			return LAPACKE_sormtr( LAPACK_COL_MAJOR, 'L', 'L', 'N', nE, mL, aE.data(), nE, tauE.data(), zE.data(), nE ) == 0 && mL == nE;
		}

		lapack_int nE;
		std::vector< float > aE, dE, eE, tauE, wE, zE;
		std::vector< lapack_int > blockE, splitE, failE;
	};

	/** aborts unless the sorted values of both sides lie within relA of the largest */
	void agree( const char* whatA, std::vector< float > oursA, std::vector< float > peerA, float relA )
	{
		static std::set< std::string > checkedL;
		if( !checkedL.insert( std::string( whatA ) + std::to_string( oursA.size() ) ).second ) return;
		std::sort( oursA.begin(), oursA.end() );
		std::sort( peerA.begin(), peerA.end() );
		float worstL = oursA.size() == peerA.size() ? 0.0f : INFINITY, scaleL = 0.0f;
		for( size_t iL = 0; iL < oursA.size() && iL < peerA.size(); iL++ )
		{
			worstL = std::max( worstL, std::fabs( oursA[ iL ] - peerA[ iL ] ) );
			scaleL = std::max( scaleL, std::fabs( peerA[ iL ] ) );
		}
		std::printf( "%s %zu: largest difference %.3g of the largest value (tolerance %.0e)\n", whatA, oursA.size(), double( worstL / scaleL ), double( relA ) );
		if( !( worstL <= relA * scaleL ) )
		{
			std::fprintf( stderr, "%s %zu: ours and LAPACK disagree\n", whatA, oursA.size() );
			std::exit( 1 );
		}
	}
#endif

	void BM_LapackSymmetricEigen( benchmark::State& stateA )
	{
#if defined( VISION_BENCH_HAVE_LAPACKE )
		vision_test::initAll();
		const int nL = int( stateA.range( 0 ) );
		const Eigen::MatrixXf aL = psd( nL ).cast< float >();
		LapackSymmetricEigen lL( nL );
		{
			ets_FloatMat sL = toMat( psd( nL ) ), vL;
			ebs_FloatArr dL;
			est_symmetricEigen( sL, dL, vL, 0, -1, 0 );
			if( !lL.run( aL.data() ) ) std::exit( 1 );
			agree( "symmetric eigen values", std::vector< float >( dL.data(), dL.data() + dL.size() ), lL.wE, 1e-4f );
		}
		for( auto _ : stateA )
		{
			if( !lL.run( aL.data() ) ) stateA.SkipWithError( "LAPACK failed" );
			benchmark::DoNotOptimize( lL.zE.data() );
		}
#else
		stateA.SkipWithError( "LAPACKE is not installed (Debian liblapacke-dev)" );
#endif
	}

	void BM_LapackSvdThroughTheSymmetricEigen( benchmark::State& stateA )
	{
#if defined( VISION_BENCH_HAVE_LAPACKE )
		vision_test::initAll();
		const int nL = int( stateA.range( 0 ) );
		const Eigen::MatrixXf aL = ( psd( nL ) - Eigen::MatrixXd::Identity( nL, nL ) ).cast< float >();
		LapackSymmetricEigen lL( nL );
		Eigen::MatrixXf cL( nL, nL ), uL( nL, nL );
		Eigen::VectorXf sL( nL );
		auto runL = [ & ]()
		{
			cL.noalias() = aL.transpose() * aL;
			if( !lL.run( cL.data() ) ) return false;
			for( int iL = 0; iL < nL; iL++ ) sL( iL ) = std::sqrt( std::max( lL.wE[ size_t( iL ) ], 0.0f ) );
			Eigen::Map< const Eigen::MatrixXf > vL( lL.zE.data(), nL, nL );
			uL.noalias() = aL * vL;
			for( int iL = 0; iL < nL; iL++ ) uL.col( iL ) *= sL( iL ) <= 1e-10f ? 0.0f : 1.0f / sL( iL );
			return true;
		};
		{
			ets_FloatMat oursUL, oursVL;
			ebs_FloatArr dL;
			est_svdDecompose( toMat( psd( nL ) - Eigen::MatrixXd::Identity( nL, nL ) ), oursUL, dL, oursVL );
			if( !runL() ) std::exit( 1 );
			agree( "singular values", std::vector< float >( dL.data(), dL.data() + dL.size() ), std::vector< float >( sL.data(), sL.data() + nL ), 1e-4f );
		}
		for( auto _ : stateA )
		{
			if( !runL() ) stateA.SkipWithError( "LAPACK failed" );
			benchmark::DoNotOptimize( uL.data() );
		}
#else
		stateA.SkipWithError( "LAPACKE is not installed (Debian liblapacke-dev)" );
#endif
	}

	egp_SpatialGraph bigGraph( int32 nA, unsigned seedA )
	{
		vision_test::initAll();
		std::mt19937 genL( seedA );
		std::vector< int32 > idsL( static_cast< size_t >( nA ) );
		for( int32 iL = 0; iL < nA; iL++ ) idsL[ size_t( iL ) ] = iL;
		std::shuffle( idsL.begin(), idsL.end(), genL );
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < nA; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = idsL[ size_t( iL ) ];
			nL.posE = ets_Float3DVec( float( iL % 100 ), float( iL / 100 ), 0.0f );
		}
		return gL;
	}

	// pairing cost per node should stay flat in n (n log n overall)
	void BM_GraphPairing( benchmark::State& stateA )
	{
		int32 nL = int32( stateA.range( 0 ) );
		egp_SpatialGraph aL = bigGraph( nL, 1 ), bL = bigGraph( nL, 2 );
		for( auto _ : stateA )
		{
			ebs_IntArr i1L, i2L;
			egp_matchNodes( aL, bL, i1L, i2L );
			benchmark::DoNotOptimize( i1L.data() );
		}
		stateA.SetComplexityN( nL );
	}

	void BM_CropResize640x480To128( benchmark::State& stateA )
	{
		vision_test::initAll();
		eim_ByteImage imageL;
		imageL.size( 640, 480 );
		for( int32 kL = 0; kL < imageL.size(); kL++ ) imageL.data()[ kL ] = uint8( kL * 7 );
		epi_CrpRszCnv cnvL;
		for( auto _ : stateA )
		{
			epi_CommonDCR cL;
			imageL >> cL;
			eim_ImageInfo infoL;
			infoL.boundingBoxE = ets_FloatRect( 200, 150, 400, 350 );
			cL.set( epi_MAIN_IMAGE_INFO, infoL );
			cnvL.in( cL );
			benchmark::DoNotOptimize( &cL );
		}
	}

	void BM_OpenCvWarpAffine640x480To128( benchmark::State& stateA )
	{
		std::vector< uint8_t > imageL( 640 * 480 );
		for( size_t kL = 0; kL < imageL.size(); kL++ ) imageL[ kL ] = uint8_t( kL * 7 );
		// the crop-resize region of the info box ( 200, 150 )-( 400, 350 ) scaled by 1 / 0.7
		const double sL = 128.0 / ( 200.0 / 0.7 );
		const double mL[ 6 ] = { sL, 0, -( 300 - 100 / 0.7 ) * sL, 0, sL, -( 250 - 100 / 0.7 ) * sL };
		for( auto _ : stateA )
		{
			std::vector< uint8_t > outL = opencv_reference::warpAffineLinear( imageL.data(), 640, 480, mL, 128, 128 );
			benchmark::DoNotOptimize( outL.data() );
		}
	}
}

BENCHMARK( BM_SymmetricEigen )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_EigenSelfAdjointSolver )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_LapackSymmetricEigen )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_Svd )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_EigenJacobiSvd )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_EigenBdcSvd )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_LapackSvdThroughTheSymmetricEigen )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_GraphPairing )->Arg( 1000 )->Arg( 10000 )->Complexity( benchmark::oNLogN );
BENCHMARK( BM_CropResize640x480To128 );
BENCHMARK( BM_OpenCvWarpAffine640x480To128 );
// OpenCV on the calling thread, as the vision library's routines run (set before main)
static const bool openCvOnTheCallingThreadG = ( opencv_reference::singleThreaded(), true );
BENCHMARK_MAIN();
