// Kernels and the support vector machine of the estimation library: the identity, Fermi and
// tabled Gaussian kernels, decision values against numpy, the stream forms and the training
// records.

#include <cmath>
#include <string>
#include <vector>

#include "est_Init.h"
#include "est_SVM.h"
#include "python_oracle.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class SvmTest : public InitAllTest
	{
	};

	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	// The width goes through setSigma() because the kernel also keeps a derived inverse square,
	// which has to follow it.
	est_GaussianKernel gaussian( float sigmaA )
	{
		est_GaussianKernel kL;
		kL.setSigma( sigmaA );
		return kL;
	}
}

TEST_F( SvmTest, GaussianTableAndItsLimits )
{
	// Without arguments the script prints just the table row; the decision test below passes
	// arguments and gets further rows after it.
	auto rowsL = pythonRows( "svm_kernels.py", "" );
	ASSERT_EQ( rowsL.size(), 1u );
	ASSERT_EQ( rowsL[ 0 ].size(), 80u );
	const float* tL = est_GaussianKernel::table();
	for( int32 jL = 0; jL < 80; jL++ ) EXPECT_EQ( tL[ jL ], float( rowsL[ 0 ][ jL ] ) ) << "entry " << jL;
	// Entry j holds exp( -j / 8 ): exp( -0.125 ) = 0.882497 and exp( -9.875 ) = 5.14449e-05.
	EXPECT_EQ( tL[ 1 ], 0.882497f );
	EXPECT_EQ( tL[ 79 ], 5.14449e-05f );

	const est_GaussianKernel kL = gaussian( 2.0f );
	struct Case
	{
		float dSq;     // |a - b|^2 / sigma^2
		float expected;
	};
	// The kernel multiplies d^2 / sigma^2 by 8 and interpolates linearly between neighbours.
	// 0.0625 gives 0.5, the mean of entries 0 and 1; 78.5 falls between the last two entries. From
	// 79 on there is no upper neighbour and the result is 0.
	const Case casesL[] =
	{
		{ 0.0f, 1.0f },
		{ 1.0f, 0.367879f },
		{ 0.0625f, 0.5f * ( 1.0f + 0.882497f ) },
		{ 78.5f / 8.0f, 0.5f * ( tL[ 78 ] + tL[ 79 ] ) },
		{ 79.0f / 8.0f, 0.0f },
		{ 20.0f, 0.0f },
	};
	for( const Case& cL : casesL )
	{
		// a = ( 0, 0 ), b = ( sigma sqrt( dSq ), 0 )
		const ets_FloatVec aL = vec( { 0, 0 } );
		// The squared distance is 4 * dSq, and dividing by sigma^2 = 4 gives back dSq.
		const ets_FloatVec bL = vec( { 2.0f * std::sqrt( cL.dSq ), 0 } );
		EXPECT_NEAR( kL.relation( aL, bL ), cL.expected, 2e-7 ) << "d/s^2 = " << cL.dSq;
	}
	// With one argument the vector is related to itself, so the distance is 0 and the kernel is 1.
	EXPECT_EQ( kL.relation( vec( { 5, 1 } ) ), 1.0f );
	// a shorter b is not read past
	EXPECT_NE( errorOf( [ & ] { kL.relation( vec( { 1, 2 } ), vec( { 1 } ) ); } ).find( "sizes 2 and 1 differ" ), std::string::npos );
	// sigma must be positive
	for( const char* sigmaL : { "0", "-1" } )
		EXPECT_NE( errorOf( [ & ] { fromData< est_GaussianKernel >( std::string( "est_GaussianKernel 1.00\nsigma = " ) + sigmaL + "\n" ); } ).find( "must be a positive number" ),
		           std::string::npos ) << sigmaL;
	// 1 / 0.5^2 = 4, which shows that reading sigma also updates the derived value.
	const est_GaussianKernel readL = fromData< est_GaussianKernel >( "est_GaussianKernel 1.00\nsigma = 0.5\n" );
	EXPECT_EQ( readL.invSigmaSq(), 4.0f );
}

TEST_F( SvmTest, FermiAndIdentityKernels )
{
	const est_FermiKernel fL;
	// The dot product is 1 - 1 = 0, equal to the default threshold, and there the curve passes
	// through one half.
	EXPECT_EQ( fL.relation( vec( { 1, -1 } ), vec( { 1, 1 } ) ), 0.5f );
	EXPECT_EQ( fL.relation( vec( { 7, 3 } ) ), 1.0f );
	EXPECT_FALSE( fL.isLinear() );
	est_FermiKernel gL;
	gL.threshold = 1.0f;
	gL.factor = 2.0f;
	// The dot product is 2, so the exponent is -2 * ( 2 - 1 ) = -2 and the value about 0.881.
	EXPECT_FLOAT_EQ( gL.relation( vec( { 2 } ), vec( { 1 } ) ), float( 1.0 / ( 1.0 + std::exp( -2.0 ) ) ) );
	const est_IdentityKernel iL;
	EXPECT_TRUE( iL.isLinear() );
	EXPECT_EQ( iL.relation( vec( { 1, 2 } ), vec( { 3, 4 } ) ), 11.0f );
	EXPECT_EQ( iL.relation( vec( { 1, 2 } ) ), 5.0f );
	// any kernel equals any scalar relation; assignment checks the class
	EXPECT_TRUE( iL == static_cast< const ebs_Object& >( fL ) );
	// The cast selects assignment from a general object, which checks the class at run time. The
	// refused assignment must leave gL as it was, because the stream checks below still expect
	// threshold 1 and factor 2.
	EXPECT_EQ( errorOf( [ & ] { gL = static_cast< const ebs_Object& >( iL ); } ),
	           "ert_Error ebs_Object& est_FermiKernel::operator=( const ebs_Object& objectA ) : cannot convert class 'est_IdentityKernel&' into 'est_FermiKernel&'" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const est_FermiKernel rL = fromData< est_FermiKernel >( toText( gL, typeL ), typeL );
		EXPECT_EQ( rL.threshold, 1.0f );
		EXPECT_EQ( rL.factor, 2.0f );
	}
	EXPECT_EQ( toText( gL ), "est_FermiKernel 1.00\nthreshold = 1\nfactor =    2\n" );
}

TEST_F( SvmTest, DecisionValuesAgreeWithNumpy )
{
	const int32 dimL = 3;
	const std::vector< std::vector< float > > svL = { { 0.5f, -1, 2 }, { 1.5f, 0.25f, -0.5f }, { -1, 1, 0.75f } };
	const std::vector< float > cffL = { 0.8f, -1.25f, 0.6f };
	const std::vector< std::vector< float > > xsL = { { 0, 0, 0 }, { 0.5f, -1, 1.5f }, { 1, 0.5f, -0.25f }, { -2, 3, 1 } };
	const float sigmaL = 1.5f, ftL = 0.25f, ffL = 1.5f, thrL = 0.125f;
	// Running with two and with three vectors shows that the sum follows the stored count and not
	// the dimension, which stays 3.
	for( int32 nsvL : { 2, 3 } )
	{
		std::string argsL;
		// The script reads its arguments by position: the four parameters, dimension and vector
		// count, then the vectors, the coefficients and the inputs. The loops below must append in
		// that order. Six decimals are enough, as the test values are short decimals.
		for( float vL : { sigmaL, ftL, ffL, thrL, float( dimL ), float( nsvL ) } ) argsL += " " + std::to_string( vL );
		est_SVM svmL;
		svmL.vecArr.size( nsvL );
		for( int32 iL = 0; iL < nsvL; iL++ )
			for( float vL : svL[ iL ] )
			{
				svmL.vecArr[ iL ].append( vL );
				argsL += " " + std::to_string( vL );
			}
		for( int32 iL = 0; iL < nsvL; iL++ )
		{
			svmL.cffArr.append( cffL[ iL ] );
			argsL += " " + std::to_string( cffL[ iL ] );
		}
		for( const auto& xL : xsL )
			for( float vL : xL ) argsL += " " + std::to_string( vL );
		svmL.thr = thrL;
		auto rowsL = pythonRows( "svm_kernels.py", argsL );
		ASSERT_EQ( rowsL.size(), 1 + xsL.size() );

		// The three copies share vectors, coefficients and threshold and differ only in the
		// kernel, while svmL itself stays without one.
		est_SVM fermiL( svmL );
		est_FermiKernel fkL;
		fkL.threshold = ftL;
		fkL.factor = ffL;
		fermiL.kernelRef = fkL;
		est_SVM gaussL( svmL );
		gaussL.kernelRef = gaussian( sigmaL );
		est_SVM identL( svmL );
		identL.kernelRef = est_IdentityKernel();
		for( size_t kL = 0; kL < xsL.size(); kL++ )
		{
			ets_FloatVec xL;
			for( float vL : xsL[ kL ] ) xL.append( vL );
			// Row 0 is the Gaussian table, so input k is in row 1 + k, with columns for the plain
			// dot product, Fermi and Gaussian kernels. For the zero input the first column is just
			// -thr = -0.125.
			const std::vector< double >& rL = rowsL[ 1 + kL ];
			EXPECT_NEAR( svmL.map( xL ), rL[ 0 ], 2e-6 ) << nsvL << " vectors, input " << kL;
			// no kernel and the identity kernel give the same value
			EXPECT_NEAR( identL.map( xL ), svmL.map( xL ), 1e-6 );
			EXPECT_NEAR( fermiL.map( xL ), rL[ 1 ], 2e-6 ) << nsvL << " vectors, input " << kL;
			EXPECT_NEAR( gaussL.map( xL ), rL[ 2 ], 2e-6 ) << nsvL << " vectors, input " << kL;
		}
		// the stream forms keep the decision
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			const est_SVM readL = fromData< est_SVM >( toText( gaussL, typeL ), typeL );
			// Exact equality holds for the text form too only because the stored numbers need few
			// digits; a value with more digits than the stream prints could shift the result.
			EXPECT_EQ( readL.map( vec( { 1, 0.5f, -0.25f } ) ), gaussL.map( vec( { 1, 0.5f, -0.25f } ) ) );
		}
	}
	est_SVM emptyL;
	emptyL.thr = 0.75f;
	// An empty sum is 0, so only the subtracted threshold remains, and no kernel is needed.
	EXPECT_EQ( emptyL.map( vec( { 1, 2 } ) ), -0.75f );
	emptyL.clear();
	EXPECT_EQ( emptyL.thr, 0.0f );
}

TEST_F( SvmTest, DamagedSvmDataIsRefused )
{
	est_SVM svmL;
	svmL.vecArr.size( 2 );
	svmL.vecArr[ 0 ] = vec( { 1, 2 } );
	svmL.vecArr[ 1 ] = vec( { 3, 4 } );
	svmL.cffArr.append( 1.0f );
	svmL.kernelRef = est_IdentityKernel();
	// The count is checked both when evaluating and when reading, so a machine assembled in memory
	// is covered as well.
	EXPECT_NE( errorOf( [ & ] { svmL.map( vec( { 1, 1 } ) ); } ).find( "1 coefficients for 2 support vectors" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fromData< est_SVM >( toText( svmL ) ); } ).find( "1 coefficients for 2 support vectors" ), std::string::npos );
	// The counts must match again, or the error about them would hide the one about the kernel.
	svmL.cffArr.append( 2.0f );
	// The reference accepts any object, so a training parameter record can be stored and written;
	// reading is what rejects it.
	svmL.kernelRef = est_SVMTrainParam();
	EXPECT_NE( errorOf( [ & ] { fromData< est_SVM >( toText( svmL ) ); } ).find( "which is no kernel" ), std::string::npos );
	// dot-product kernels do not read past a shorter second vector
	EXPECT_NE( errorOf( [] { est_FermiKernel().relation( vec( { 1, 2 } ), vec( { 1 } ) ); } ).find( "is shorter than vector a" ), std::string::npos );
	EXPECT_NE( errorOf( [] { est_IdentityKernel().relation( vec( { 1, 2 } ), vec( { 1 } ) ); } ), "" );
}

TEST_F( SvmTest, TrainingRecordsRoundTripAndClear )
{
	est_SVMTrainParam pL;
	// Fixes the defaults and the layout at once. The first value is the largest float, printed
	// with six digits.
	EXPECT_EQ( toText( pL ), "est_SVMTrainParam 1.00\nsmb = 3.40282e+38\ntol = 0.001\neps = 1e-06\ncache matrix = false\nmax iterations = -1\n" );
	// The values below differ from the defaults, so a field lost in the stream would show up in
	// the text comparison.
	pL.tol = 0.5f;
	pL.cacheMatrix = true;
	pL.maxIterations = 40;
	est_SVMTrainData dL;
	dL.kernelRef = gaussian( 3.0f );
	dL.trainParam = pL;
	dL.vecArr.size( 1 );
	dL.vecArr[ 0 ] = vec( { 1, 2 } );
	dL.clsArr.append( 1 );
	dL.alpArr.append( 0.25f );
	dL.errArr.append( -0.5f );
	dL.maxErrInd = 3;
	dL.minErrInd = 1;
	dL.rndSeed = 7.0f;
	dL.kernelMatrix.size( 1 );
	dL.kernelMatrix[ 0 ] = vec( { 1 } );
	dL.thr = 0.125f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const est_SVMTrainData rL = fromData< est_SVMTrainData >( toText( dL, typeL ), typeL );
		// Both sides are compared as text, even after a binary round trip, which covers all fields
		// that the text form writes.
		EXPECT_EQ( toText( rL ), toText( dL ) );
		EXPECT_EQ( rL.trainParam.maxIterations, 40 );
	}
	est_SVMTrainData copyL( dL );
	// clear() drops the kernel, the data and the threshold but keeps the training parameters, so
	// the same settings can be used for new data.
	copyL.clear();
	EXPECT_TRUE( copyL.kernelRef.isEmpty() );
	EXPECT_EQ( copyL.trainParam.maxIterations, 40 );
	// Sizes can't be negative, so a sum of 0 means that each array is empty.
	EXPECT_EQ( copyL.vecArr.size() + copyL.clsArr.size() + copyL.kernelMatrix.size(), 0 );
	EXPECT_EQ( copyL.thr, 0.0f );
	EXPECT_EQ( errorOf( [ & ] { dL = static_cast< const ebs_Object& >( pL ); } ),
	           "ert_Error ebs_Object& est_SVMTrainData::operator=( const ebs_Object& objectA ) : cannot convert class 'est_SVMTrainParam&' into 'est_SVMTrainData&'" );
}
