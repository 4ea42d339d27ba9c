// Symmetric eigen decomposition and SVD against Eigen's solvers, graph pairing of large
// graphs (n log n), and the crop-resize converter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include <Eigen/Dense>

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
BENCHMARK( BM_Svd )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_EigenJacobiSvd )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_EigenBdcSvd )->Arg( 10 )->Arg( 40 )->Arg( 128 );
BENCHMARK( BM_GraphPairing )->Arg( 1000 )->Arg( 10000 )->Complexity( benchmark::oNLogN );
BENCHMARK( BM_CropResize640x480To128 );
BENCHMARK( BM_OpenCvWarpAffine640x480To128 );
// OpenCV on the calling thread, as the vision library's routines run (set before main)
static const bool openCvOnTheCallingThreadG = ( opencv_reference::singleThreaded(), true );
BENCHMARK_MAIN();
