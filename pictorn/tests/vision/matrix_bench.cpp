#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include "bench_ratios.h"
#include "ets_Matrices.h"
#include "vision_init_all.h"

// Plain-loop dense products and the Gauss-Jordan solver beside Eigen's product and its LU
// solvers on the same matrices (one thread each). The set-up of each pair checks that both
// give the same values within a stated tolerance and aborts otherwise; the ratios
// ( ours / Eigen ) are printed after the runs.
//
// solve: Gauss-Jordan elimination with full pivoting on a copy of the matrix kept in one
// block, the unused columns first; each step picks the pivot from the rows' largest unused
// magnitudes (kept while the rows were cleared) and clears the pivot's column in every other
// row over the unused columns only, eight at a time with AVX2, together with the row's new
// largest magnitude (that clearing is three quarters of the samples at n = 64 and 84 % at
// n = 256, the rest the search over the kept maxima and the chosen row). eigenSolve is Eigen's partial-pivot LU (a search down one column per
// step and n^3 / 3 multiply-adds: less work); eigenFullPivSolve is Eigen's full-pivot LU,
// which searches the whole remaining matrix for each pivot as ours does, on the same system
// with the solution read back.
namespace
{
	ets_FloatMat filled( int32 nA, float seedA )
	{
		ets_FloatMat mL( nA, nA );
		for( int32 rL = 0; rL < nA; rL++ )
			for( int32 cL = 0; cL < nA; cL++ ) mL[ rL ][ cL ] = std::sin( seedA + float( rL * nA + cL ) ) + ( rL == cL ? float( nA ) : 0.0f );
		return mL;
	}

	Eigen::MatrixXf toEigen( const ets_FloatMat& mA )
	{
		const int32 rowsL = mA.size(), colsL = rowsL > 0 ? mA[ 0 ].size() : 0;
		Eigen::MatrixXf eL( rowsL, colsL );
		for( int32 rL = 0; rL < rowsL; rL++ )
			for( int32 cL = 0; cL < colsL; cL++ ) eL( rL, cL ) = mA[ rL ][ cL ];
		return eL;
	}

	/** aborts unless every value lies within relA of the largest value of Eigen's result */
	void agree( const char* whatA, int32 nA, const Eigen::MatrixXf& oursA, const Eigen::MatrixXf& peerA, float relA )
	{
		static std::set< std::string > checkedL;
		if( !checkedL.insert( std::string( whatA ) + std::to_string( nA ) ).second ) return;
		const float scaleL = peerA.cwiseAbs().maxCoeff();
		const float worstL = oursA.rows() == peerA.rows() && oursA.cols() == peerA.cols() ? ( oursA - peerA ).cwiseAbs().maxCoeff() : INFINITY;
		std::printf( "%s %i: largest difference %.3g of the largest value (tolerance %.0e)\n", whatA, nA, double( worstL / scaleL ), double( relA ) );
		if( !( worstL <= relA * scaleL ) )
		{
			std::fprintf( stderr, "%s %i: ours and Eigen disagree\n", whatA, nA );
			std::exit( 1 );
		}
	}

	void multiply( benchmark::State& stateA )
	{
		vision_test::initAll();
		int32 nL = int32( stateA.range( 0 ) );
		ets_FloatMat aL = filled( nL, 0.5f ), bL = filled( nL, 1.5f );
		{
			Eigen::MatrixXf eL = toEigen( aL ) * toEigen( bL );
			agree( "product", nL, toEigen( aL * bL ), eL, 1e-5f );
		}
		for( auto _ : stateA ) benchmark::DoNotOptimize( aL * bL );
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * nL * nL * nL );
	}

	void eigenMultiply( benchmark::State& stateA )
	{
		int32 nL = int32( stateA.range( 0 ) );
		Eigen::MatrixXf aL = toEigen( filled( nL, 0.5f ) ), bL = toEigen( filled( nL, 1.5f ) ), cL( nL, nL );
		for( auto _ : stateA )
		{
			cL.noalias() = aL * bL;
			benchmark::DoNotOptimize( cL.data() );
		}
		stateA.SetItemsProcessed( int64_t( stateA.iterations() ) * nL * nL * nL );
	}

	void solve( benchmark::State& stateA )
	{
		vision_test::initAll();
		int32 nL = int32( stateA.range( 0 ) );
		ets_FloatMat aL = filled( nL, 0.5f );
		ets_FloatVec bL( nL );
		bL.fill( 1.0f );
		bool okL = false;
		{
			ets_FloatVec xL = aL.solve( bL, &okL );
			Eigen::VectorXf eL = toEigen( aL ).partialPivLu().solve( Eigen::VectorXf::Ones( nL ) );
			if( !okL ) std::exit( 1 );
			Eigen::VectorXf oL( nL );
			for( int32 iL = 0; iL < nL; iL++ ) oL( iL ) = xL[ iL ];
			agree( "solve", nL, oL, eL, 1e-5f );
		}
		for( auto _ : stateA ) benchmark::DoNotOptimize( aL.solve( bL, &okL ) );
	}

	void eigenSolve( benchmark::State& stateA )
	{
		int32 nL = int32( stateA.range( 0 ) );
		Eigen::MatrixXf aL = toEigen( filled( nL, 0.5f ) );
		Eigen::VectorXf bL = Eigen::VectorXf::Ones( nL );
		for( auto _ : stateA )
		{
			Eigen::VectorXf xL = aL.partialPivLu().solve( bL );
			benchmark::DoNotOptimize( xL.data() );
		}
	}

	void eigenFullPivSolve( benchmark::State& stateA )
	{
		int32 nL = int32( stateA.range( 0 ) );
		ets_FloatMat mL = filled( nL, 0.5f );
		Eigen::MatrixXf aL = toEigen( mL );
		Eigen::VectorXf bL = Eigen::VectorXf::Ones( nL );
		{
			ets_FloatVec onesL( nL );
			onesL.fill( 1.0f );
			ets_FloatVec xL = mL.solve( onesL, nullptr );
			Eigen::VectorXf oL( nL );
			for( int32 iL = 0; iL < nL; iL++ ) oL( iL ) = xL[ iL ];
			agree( "full-pivot solve", nL, oL, aL.fullPivLu().solve( bL ), 1e-5f );
		}
		for( auto _ : stateA )
		{
			Eigen::VectorXf xL = aL.fullPivLu().solve( bL );
			benchmark::DoNotOptimize( xL.data() );
		}
	}
}

BENCHMARK( multiply )->Arg( 64 )->Arg( 256 );
BENCHMARK( eigenMultiply )->Arg( 64 )->Arg( 256 );
BENCHMARK( solve )->Arg( 64 )->Arg( 256 );
BENCHMARK( eigenSolve )->Arg( 64 )->Arg( 256 );
BENCHMARK( eigenFullPivSolve )->Arg( 64 )->Arg( 256 );

int main( int argc, char** argv )
{
	const std::map< std::string, double > tL = vision_test::runTimed( &argc, argv );
	for( const char* sizeL : { "/64", "/256" } )
		for( const char* nameL : { "multiply", "solve" } )
		{
			const std::string oursL = std::string( nameL ) + sizeL;
			const std::string peerL = std::string( nameL ) == "multiply" ? std::string( "eigenMultiply" ) + sizeL : std::string( "eigenSolve" ) + sizeL;
			auto oL = tL.find( oursL ), pL = tL.find( peerL );
			if( oL != tL.end() && pL != tL.end() ) std::printf( "%s: ours / Eigen = %.2f\n", oursL.c_str(), oL->second / pL->second );
			auto fL = tL.find( std::string( "eigenFullPivSolve" ) + sizeL );
			if( std::string( nameL ) == "solve" && oL != tL.end() && fL != tL.end() )
				std::printf( "%s: ours / Eigen's full-pivot LU = %.2f\n", oursL.c_str(), oL->second / fL->second );
		}
	return 0;
}
