// Symmetric eigen decomposition and the thin SVD built on it, checked against numpy's
// eigh/svd and Eigen's solvers; the estimation library's factory.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "est_Eigen.h"
#include "est_Init.h"
#include "vision_init_all.h"
#include "python_oracle.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks est_symmetricEigen and est_svdDecompose in two ways: by mathematical properties and
	// reference solvers within tolerances, and by hashes that pin the exact floats. Matrices are
	// built in double precision from fixed seeds, narrowed by toMat for the library and widened by
	// toDense for the checks. Eigenvectors come back as rows, while the SVD's vectors are columns,
	// so the products in the checks are transposed accordingly. References are fed float-rounded
	// values too, so that differences measure the algorithm and not the narrowing of the input.
	class EstimationTest : public InitAllTest
	{
	};

	typedef Eigen::MatrixXd Dense;

	// The constructor takes width before height, so a 6 x 3 matrix becomes ets_FloatMat( 3, 6 );
	// elements are then addressed by row and column as in Eigen. Each value is rounded to float.
	ets_FloatMat toMat( const Dense& aA )
	{
		ets_FloatMat mL( int32( aA.cols() ), int32( aA.rows() ) );
		for( int32 rL = 0; rL < aA.rows(); rL++ )
			for( int32 cL = 0; cL < aA.cols(); cL++ ) mL[ rL ][ cL ] = float( aA( rL, cL ) );
		return mL;
	}

	// Float to double is exact, so toDense( toMat( a ) ) is precisely the matrix the library works
	// on.
	Dense toDense( const ets_FloatMat& mA )
	{
		Dense dL( mA.height(), mA.width() );
		for( int32 rL = 0; rL < mA.height(); rL++ )
			for( int32 cL = 0; cL < mA.width(); cL++ ) dL( rL, cL ) = mA[ rL ][ cL ];
		return dL;
	}

	// a symmetric matrix with the given spectrum in a seeded random orthonormal basis
	Dense withSpectrum( const std::vector< double >& valuesA, unsigned seedA )
	{
		std::mt19937 genL( seedA );
		std::normal_distribution< double > distL;
		int nL = int( valuesA.size() );
		Dense gL( nL, nL );
		for( int iL = 0; iL < nL * nL; iL++ ) gL.data()[ iL ] = distL( genL );
		// The Q factor of a random square matrix is orthonormal, so Q D Q^T is symmetric with
		// exactly the diagonal of D as eigenvalues, up to rounding. The order of the draws above
		// shapes Q and with it the recorded hashes.
		Eigen::HouseholderQR< Dense > qrL( gL );
		Dense qL = qrL.householderQ();
		Dense dL = Dense::Zero( nL, nL );
		for( int iL = 0; iL < nL; iL++ ) dL( iL, iL ) = valuesA[ iL ];
		return qL * dL * qL.transpose();
	}

	// B^T B is symmetric and has no negative eigenvalues apart from rounding. B has two rows more
	// than columns, which makes a rank-deficient result very unlikely.
	Dense randomPsd( int nA, unsigned seedA )
	{
		std::mt19937 genL( seedA );
		std::uniform_real_distribution< double > distL( -1.0, 1.0 );
		Dense bL( nA + 2, nA );
		for( int iL = 0; iL < bL.size(); iL++ ) bL.data()[ iL ] = distL( genL );
		return bL.transpose() * bL;
	}

	// Row i of vectorsE belongs to valuesE[ i ], with the values in descending order.
	struct Eigen_
	{
		ebs_FloatArr valuesE;
		ets_FloatMat vectorsE;
	};

	// Skipping 0 values with a count of -1 asks for the whole spectrum;
	// SelectionSkipsAndCountsValues uses the same two arguments to pick a part.
	Eigen_ decompose( const Dense& aA )
	{
		Eigen_ rL;
		ets_FloatMat sL = toMat( aA );
		est_symmetricEigen( sL, rL.valuesE, rL.vectorsE, 0, -1, 0 );
		return rL;
	}

	// the rows of vA are orthonormal and A v = lambda v for every pair
	void expectEigenpairs( const Dense& aA, const Eigen_& eA, double tolA )
	{
		int nL = int( aA.rows() );
		// A failed ASSERT leaves only this helper, not the calling test, but it prevents the reads
		// below from running past the results.
		ASSERT_EQ( eA.valuesE.size(), nL );
		ASSERT_EQ( eA.vectorsE.height(), nL );
		Dense vL = toDense( eA.vectorsE );
		// The floor of 1 keeps the tolerance above zero for the zero matrix, where a strict
		// comparison of 0 with 0 would fail.
		double scaleL = std::max( 1.0, aA.norm() );
		EXPECT_LT( ( vL * vL.transpose() - Dense::Identity( nL, nL ) ).cwiseAbs().maxCoeff(), tolA );
		for( int iL = 0; iL < nL; iL++ )
		{
			Eigen::VectorXd xL = vL.row( iL ).transpose();
			EXPECT_LT( ( aA * xL - double( eA.valuesE[ iL ] ) * xL ).norm(), tolA * scaleL ) << "pair " << iL;
			// The small slack lets nearly equal values swap places through rounding.
			if( iL > 0 ) { EXPECT_GE( eA.valuesE[ iL - 1 ], eA.valuesE[ iL ] - 1e-6 * scaleL ); }
		}
	}

	/** numpy's spectra of the blocks, one vector per block */
	std::vector< std::vector< double > > numpySpectra( const char* modeA, const std::vector< Dense >& blocksA )
	{
		TempDir dirL;
		std::ostringstream outL;
		// Nine significant digits are enough to restore each float exactly, so numpy decomposes
		// the same numbers as the library.
		outL.precision( 9 );
		for( const Dense& bL : blocksA )
		{
			outL << bL.rows() << " " << bL.cols() << "\n";
			for( int rL = 0; rL < bL.rows(); rL++ )
				for( int cL = 0; cL < bL.cols(); cL++ ) outL << float( bL( rL, cL ) ) << " ";
			outL << "\n";
		}
		std::string fileL = dirL.write( "blocks.txt", outL.str() );
		// The script gets the mode and the file; callers rely on one row per block in the same
		// order, with the largest value first.
		return pythonRows( "eigen_svd.py", std::string( modeA ) + " " + fileL );
	}
}

// The decomposition's every bit on fixed matrices (values and vectors hashed), as recorded
// from the start-vector deflation one vector at a time: a faster form must give the same floats.
TEST_F( EstimationTest, FixedMatricesKeepEveryBitOfTheirDecomposition )
{
	struct Case
	{
		int n;
		unsigned seed;
		uint64_t hash;
	} casesL[] = { { 5, 1, 3038624407980945602ull }, { 17, 2, 2143399260612672791ull }, { 40, 3, 12763202752919858304ull }, { 103, 4, 6024349741600138704ull },
	               { -9, 5, 14661667546167133459ull }, { -21, 6, 7583389002925537590ull } };
	for( const Case& cL : casesL )
	{
		// a negative n: a matrix of that size with repeated values (9) or close ones (21)
		std::vector< double > spectrumL;
		// Integer division forms the groups: size 9 gives 3, 3, 3, 2, 2, 2, 1, 1, 1. Size 21 gives
		// three groups of seven near 1.0, 1.1 and 1.2 whose odd indices are shifted slightly, as
		// in 1.00003 for index 3. A positive n leaves the list empty.
		for( int iL = 0; iL < -cL.n; iL++ ) spectrumL.push_back( cL.n == -9 ? double( 3 - iL / 3 ) : 1.0 + 1e-5 * iL * ( iL % 2 ) + 0.1 * ( iL / 7 ) );
		const Eigen_ eL = decompose( cL.n > 0 ? randomPsd( cL.n, cL.seed ) : withSpectrum( spectrumL, cL.seed ) );
		// Start value, multiplier and the order of the added floats are all part of the recorded
		// hashes; the unsigned product wraps at 64 bits by definition.
		uint64_t hL = 1469598103934665603ull;
		auto addL = [ & ]( float vA )
		{
			uint32_t bL;
			// Copies the bit pattern instead of converting the number, so even a flipped sign of a
			// vector or a zero of the other sign changes the hash.
			std::memcpy( &bL, &vA, 4 );
			hL = ( hL ^ bL ) * 1099511628211ull;
		};
		for( int32 iL = 0; iL < eL.valuesE.size(); iL++ ) addL( eL.valuesE[ iL ] );
		for( int32 rL = 0; rL < eL.vectorsE.height(); rL++ )
			for( int32 kL = 0; kL < eL.vectorsE.width(); kL++ ) addL( eL.vectorsE[ rL ][ kL ] );
		EXPECT_EQ( hL, cL.hash ) << "n = " << cL.n;
	}
}

// The SVD's every bit on fixed matrices (values and both sides' vectors hashed), as recorded from
// the product of the transpose with the matrix and the other side's vectors formed element by
// element: tall, wide and square shapes, repeated and close singular values.
TEST_F( EstimationTest, FixedMatricesKeepEveryBitOfTheirSvd )
{
	struct Case
	{
		const char* name;
		int rows, cols;
		int kind;
		uint64_t hash;
	} casesL[] = { { "tall 25 x 12", 25, 12, 0, 18437648785116918171ull }, { "wide 5 x 9", 5, 9, 0, 7383875969942207076ull },
	               { "square 17", 17, 17, 0, 2400807977346289818ull }, { "square 40", 40, 40, 0, 12643448738172266087ull },
	               { "repeated and close values 11", 11, 11, 1, 17657467863223468036ull } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		Dense aL( cL.rows, cL.cols );
		// The matrix is symmetric with positive eigenvalues, so these are its singular values as
		// well. The list must have as many entries as the case has rows, here 11.
		if( cL.kind == 1 ) aL = withSpectrum( { 4, 4, 4, 2, 2.000001, 1, 1, 0.5, 0.25, 0.25, 0.1 }, 9 );
		else
		{
			// The seed follows from the shape, 2512 for 25 x 12, so the cases draw different
			// numbers and each is repeatable on its own.
			std::mt19937 genL( unsigned( cL.rows * 100 + cL.cols ) );
			std::uniform_real_distribution< double > distL( -2.0, 2.0 );
			for( int iL = 0; iL < aL.size(); iL++ ) aL.data()[ iL ] = distL( genL );
		}
		ets_FloatMat uL, vL;
		ebs_FloatArr dL;
		est_svdDecompose( toMat( aL ), uL, dL, vL );
		uint64_t hL = 1469598103934665603ull;
		auto addL = [ & ]( float vA )
		{
			uint32_t bL;
			std::memcpy( &bL, &vA, 4 );
			hL = ( hL ^ bL ) * 1099511628211ull;
		};
		// Singular values come first, then U and V row by row; the order must stay as it is for
		// the hashes to hold.
		for( int32 iL = 0; iL < dL.size(); iL++ ) addL( dL[ iL ] );
		for( const ets_FloatMat* mL : { &uL, &vL } )
			for( int32 rL = 0; rL < mL->height(); rL++ )
				for( int32 kL = 0; kL < mL->width(); kL++ ) addL( ( *mL )[ rL ][ kL ] );
		EXPECT_EQ( hL, cL.hash );
	}
}

TEST_F( EstimationTest, FactoryRefusesAbstractAndUnknownClasses )
{
	// 0xC008 is a known class that cannot be created, while 0xC014, 49172 in decimal, has no
	// entry. The two fail with different messages, compared in full including their spelling.
	EXPECT_EQ( errorOf( [] { est_create( 0xC008 ); } ),
	           "ert_Error ebs_Object* est_create( uint32 classIdA ): creation of class 'est_Kalman' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { est_create( 0xC014 ); } ),
	           "ert_Error ebs_Object* est_create( uint32 classIdA ): cannot create class of type number '49172' class is not registred" );
	// Entry 11 carries the id 0xC000 + 11, so inserting a class before it would break this match.
	EXPECT_EQ( est_classIdArrG[ 11 ].idE, 0xC00Bu );
	EXPECT_STREQ( est_classIdArrG[ 11 ].nameE, "est_KalmanSRIF" );
}

TEST_F( EstimationTest, DiagonalMatrixGivesSortedEntriesAndUnitVectors )
{
	const double entriesL[ 5 ] = { 3, 7, 1, 5, 2 };
	Dense aL = Dense::Zero( 5, 5 );
	for( int iL = 0; iL < 5; iL++ ) aL( iL, iL ) = entriesL[ iL ];
	Eigen_ eL = decompose( aL );
	const double sortedL[ 5 ] = { 7, 5, 3, 2, 1 };
	// The position of each sorted value in entriesL: 7 stood at index 1, so its vector must lie
	// along axis 1.
	const int axisL[ 5 ] = { 1, 3, 0, 4, 2 };
	ASSERT_EQ( eL.valuesE.size(), 5 );
	for( int iL = 0; iL < 5; iL++ )
	{
		EXPECT_NEAR( eL.valuesE[ iL ], sortedL[ iL ], 1e-5 );
		// An eigenvector is fixed only up to its sign, hence the absolute value.
		EXPECT_NEAR( std::fabs( eL.vectorsE[ iL ][ axisL[ iL ] ] ), 1.0, 1e-5 ) << iL;
	}
	expectEigenpairs( aL, eL, 1e-4 );
}

TEST_F( EstimationTest, RepeatedAndNearlyRepeatedEigenvalues )
{
	struct Case { std::vector< double > valuesE; unsigned seedE; };
	const Case casesL[] = {
		{ { 1, 1, 2 }, 3 },
		{ { 1, 1 + 1e-6, 2 }, 4 },
		{ { 4, 2, 2, 2, 0.5 }, 5 },
		{ { 3, 3 }, 6 },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.seedE );
		Dense aL = withSpectrum( cL.valuesE, cL.seedE );
		Eigen_ eL = decompose( aL );
		// Vectors of a repeated value may be any orthonormal basis of their space, so they are
		// judged by their properties and not against fixed ones.
		expectEigenpairs( aL, eL, 2e-4 );
		std::vector< double > wantL( cL.valuesE );
		// Sorting through reverse iterators gives descending order, as the library returns it.
		std::sort( wantL.rbegin(), wantL.rend() );
		for( size_t iL = 0; iL < wantL.size(); iL++ ) EXPECT_NEAR( eL.valuesE[ int32( iL ) ], wantL[ iL ], 1e-4 );
	}
}

TEST_F( EstimationTest, ZeroMatrixGivesZeroValuesAndAnOrthonormalBasis )
{
	Dense aL = Dense::Zero( 4, 4 );
	Eigen_ eL = decompose( aL );
	// Exact equality is intended: the zero matrix must not yield tiny rounding residues.
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_EQ( eL.valuesE[ iL ], 0.0f );
	expectEigenpairs( aL, eL, 1e-5 );
}

TEST_F( EstimationTest, SelectionSkipsAndCountsValues )
{
	Dense aL = withSpectrum( { 9, 6, 4, 1 }, 11 );
	ets_FloatMat sL = toMat( aL );
	ebs_FloatArr valuesL;
	ets_FloatMat vectorsL;
	// Skips the largest value and takes two, so 9, 6, 4, 1 yields 6 and 4; row 0 of the vectors
	// then belongs to 6.
	est_symmetricEigen( sL, valuesL, vectorsL, 1, 2, 0 );
	ASSERT_EQ( valuesL.size(), 2 );
	ASSERT_EQ( vectorsL.height(), 2 );
	EXPECT_NEAR( valuesL[ 0 ], 6, 1e-4 );
	EXPECT_NEAR( valuesL[ 1 ], 4, 1e-4 );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		Eigen::VectorXd xL = toDense( vectorsL ).row( iL ).transpose();
		EXPECT_LT( ( aL * xL - double( valuesL[ iL ] ) * xL ).norm(), 1e-3 );
	}
}

TEST_F( EstimationTest, SeededBatchAgreesWithNumpyAndEigen )
{
	std::vector< Dense > blocksL;
	for( int nL = 1; nL <= 40; nL++ ) blocksL.push_back( randomPsd( nL, unsigned( 100 + nL ) ) );
	std::vector< std::vector< double > > refL = numpySpectra( "eig", blocksL );
	ASSERT_EQ( refL.size(), blocksL.size() );
	for( size_t bL = 0; bL < blocksL.size(); bL++ )
	{
		SCOPED_TRACE( "n = " + std::to_string( bL + 1 ) );
		// the input in float precision, as the library sees it
		Dense aL = toDense( toMat( blocksL[ bL ] ) );
		Eigen_ eL = decompose( aL );
		expectEigenpairs( aL, eL, 1e-3 );
		// The largest value scales the tolerances, as the float error of small eigenvalues depends
		// on the size of the whole matrix.
		double topL = refL[ bL ][ 0 ];
		Eigen::SelfAdjointEigenSolver< Dense > solverL( aL );
		int nL = int( aL.rows() );
		for( int iL = 0; iL < nL; iL++ )
		{
			EXPECT_NEAR( eL.valuesE[ iL ], refL[ bL ][ size_t( iL ) ], 2e-5 * topL ) << "value " << iL;
			// vectors of well separated values agree with Eigen's up to sign
			double gapL = 1e30;
			// The gap is the distance to the nearer neighbour. The first and last value have one
			// neighbour only, and for n = 1 the start value remains, so that vector is compared.
			if( iL > 0 ) gapL = std::min( gapL, refL[ bL ][ size_t( iL - 1 ) ] - refL[ bL ][ size_t( iL ) ] );
			if( iL + 1 < nL ) gapL = std::min( gapL, refL[ bL ][ size_t( iL ) ] - refL[ bL ][ size_t( iL + 1 ) ] );
			// Close values make their vectors very sensitive to rounding. With a largest value of
			// 10, a vector is compared only if its neighbours are at least 0.1 away.
			if( gapL < 1e-2 * topL ) continue;
			// Eigen sorts eigenvalues in ascending order, so the column index is mirrored.
			Eigen::VectorXd refVecL = solverL.eigenvectors().col( nL - 1 - iL );
			Eigen::VectorXd gotL = toDense( eL.vectorsE ).row( iL ).transpose();
			EXPECT_NEAR( std::fabs( refVecL.dot( gotL ) ), 1.0, 1e-3 ) << "vector " << iL;
		}
	}
}

TEST_F( EstimationTest, SvdReconstructsAndMatchesNumpy )
{
	std::mt19937 genL( 77 );
	std::uniform_real_distribution< double > distL( -2.0, 2.0 );
	std::vector< Dense > blocksL;
	const int shapesL[][ 2 ] = { { 3, 3 }, { 6, 3 }, { 10, 4 }, { 2, 3 }, { 40, 40 }, { 25, 12 }, { 1, 1 } };
	for( auto& sL : shapesL )
	{
		Dense aL( sL[ 0 ], sL[ 1 ] );
		for( int iL = 0; iL < aL.size(); iL++ ) aL.data()[ iL ] = distL( genL );
		// Rounded to float at once, so the library, numpy and Eigen all get identical input.
		blocksL.push_back( toDense( toMat( aL ) ) );
	}
	std::vector< std::vector< double > > refL = numpySpectra( "svd", blocksL );
	ASSERT_EQ( refL.size(), blocksL.size() );
	for( size_t bL = 0; bL < blocksL.size(); bL++ )
	{
		const Dense& aL = blocksL[ bL ];
		SCOPED_TRACE( std::to_string( aL.rows() ) + " x " + std::to_string( aL.cols() ) );
		ets_FloatMat uL, vL;
		ebs_FloatArr dL;
		est_svdDecompose( toMat( aL ), uL, dL, vL );
		int mL = int( aL.rows() ), nL = int( aL.cols() );
		// The sizes follow the column count even for wide input: 2 x 3 gives U 2 x 3, V 3 x 3 and
		// three singular values.
		ASSERT_EQ( uL.height(), mL );
		ASSERT_EQ( uL.width(), nL );
		ASSERT_EQ( vL.height(), nL );
		ASSERT_EQ( dL.size(), nL );
		Dense sL = Dense::Zero( nL, nL );
		for( int iL = 0; iL < nL; iL++ ) sL( iL, iL ) = dL[ iL ];
		double topL = refL[ bL ][ 0 ];
		EXPECT_LT( ( toDense( uL ) * sL * toDense( vL ).transpose() - aL ).cwiseAbs().maxCoeff(), 1e-3 * topL );
		// Only V is tested for orthonormal columns, because U has a zero column when the matrix is
		// wide.
		EXPECT_LT( ( toDense( vL ).transpose() * toDense( vL ) - Dense::Identity( nL, nL ) ).cwiseAbs().maxCoeff(), 1e-3 );
		Eigen::JacobiSVD< Dense > jacobiL( aL );
		// The references hold min( m, n ) values, so the surplus value of a wide matrix is left to
		// the next test.
		for( int iL = 0; iL < std::min( mL, nL ); iL++ )
		{
			EXPECT_NEAR( dL[ iL ], refL[ bL ][ size_t( iL ) ], 1e-3 * topL ) << iL;
			EXPECT_NEAR( dL[ iL ], jacobiL.singularValues()( iL ), 1e-3 * topL ) << iL;
		}
	}
}

TEST_F( EstimationTest, WideMatrixHasZeroSingularValueAndZeroColumn )
{
	Dense aL( 2, 3 );
	// Eigen's comma form fills row by row: ( 1, 2, 3 ) and ( -1, 0.5, 2 ).
	aL << 1, 2, 3, -1, 0.5, 2;
	ets_FloatMat uL, vL;
	ebs_FloatArr dL;
	est_svdDecompose( toMat( aL ), uL, dL, vL );
	ASSERT_EQ( dL.size(), 3 );
	// Two rows allow a rank of at most 2, so the third value has to be exactly 0, with a zero
	// column in U instead of an arbitrary direction.
	EXPECT_EQ( dL[ 2 ], 0.0f );
	EXPECT_EQ( uL[ 0 ][ 2 ], 0.0f );
	EXPECT_EQ( uL[ 1 ][ 2 ], 0.0f );
	Eigen::JacobiSVD< Dense > jacobiL( aL );
	EXPECT_NEAR( dL[ 0 ], jacobiL.singularValues()( 0 ), 1e-4 );
	EXPECT_NEAR( dL[ 1 ], jacobiL.singularValues()( 1 ), 1e-4 );
}
