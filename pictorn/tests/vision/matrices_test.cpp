/*
 * Tests the vector and matrix types: arithmetic, solving and inverting, triangular and Householder
 * helpers, quantized vectors, matrices that store a band per row, and affine maps chained
 * together. Small inputs with results that can be worked out by hand are built by vec and mat and
 * compared as plain vectors through elems. Stored forms are written to text or binary and read
 * back, and some texts are altered on purpose to see them refused. The last test runs the solver
 * and the inverse against a simple elimination written here, and compares the floats bit by bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "esm_MemStream.h"
#include "ets_Alts.h"
#include "ets_Init.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::toText;
using vision_test::fromData;

namespace
{
	class Matrices : public vision_test::InitAllTest {};

	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	// Builds a matrix from its rows. The width comes from the first row, so the list must not be
	// empty and the rows should have equal length. Note that size() takes the width before the
	// height.
	ets_FloatMat mat( std::initializer_list< std::initializer_list< float > > rowsA )
	{
		ets_FloatMat mL;
		mL.size( int32( rowsA.begin()->size() ), int32( rowsA.size() ) );
		int32 rL = 0;
		for( const auto& rowL : rowsA ) mL[ rL++ ] = vec( rowL );
		return mL;
	}

	// Copies the elements into a std::vector, whose == compares both length and values, without a
	// tolerance.
	std::vector< float > elems( const ebs_FloatArr& arrA )
	{
		return std::vector< float >( arrA.data(), arrA.data() + arrA.size() );
	}
}

TEST_F( Matrices, VectorArithmetic )
{
	ets_FloatVec aL = vec( { 1, 2, 3 } );
	// An empty vector acts as zero on either side: added, it changes nothing; as the target, it
	// takes the size of the other operand. Two non-empty vectors of different size are an error.
	aL += ets_FloatVec();
	EXPECT_EQ( elems( aL ), ( std::vector< float >{ 1, 2, 3 } ) );
	ets_FloatVec eL;
	eL -= aL;
	EXPECT_EQ( elems( eL ), ( std::vector< float >{ -1, -2, -3 } ) );
	EXPECT_EQ( errorOf( [ & ] { aL += vec( { 1, 2, 3, 4 } ); } ),
	           "ert_Error ets_FloatVec& ets_FloatVec::operator+=( const ets_FloatVec& floatVecA ):\nfloatVecA.sizeE (4) != sizeE (3)" );
	EXPECT_EQ( elems( aL + aL ), ( std::vector< float >{ 2, 4, 6 } ) );
	EXPECT_EQ( elems( 2.0f * aL - aL ), ( std::vector< float >{ 1, 2, 3 } ) );
	EXPECT_EQ( elems( vec( { 3, 4 } ).normalized() ), ( std::vector< float >{ 0.6f, 0.8f } ) );
	// The arguments after the source are a length and an offset. Ten elements are asked for from
	// offset 2, but the length is cut at the end of the source, which leaves { 3, 4 }.
	EXPECT_EQ( elems( ets_FloatVec( vec( { 1, 2, 3, 4 } ), 10, 2 ) ), ( std::vector< float >{ 3, 4 } ) );
	ets_DoubleVec dL;
	// Assignment through ebs_Object converts between float and double vectors, while an integer
	// array is refused below.
	dL = static_cast< const ebs_Object& >( aL );
	EXPECT_EQ( dL[ 2 ], 3.0 );
	ets_FloatVec backL( static_cast< const ebs_Object& >( dL ) );
	EXPECT_EQ( elems( backL ), ( std::vector< float >{ 1, 2, 3 } ) );
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( backL ) = ebs_IntArr(); } ),
	           "ert_Error ets_FloatVec& ets_FloatVec::operator=( const ebs_Object& objectA ): cannot convert class 'ebs_IntArr&' into 'ets_FloatVec&'" );
	EXPECT_EQ( toText( aL ), "ets_FloatVec size = 3 ( 1, 2, 3 )" );
}

TEST_F( Matrices, SolveInverseAndProducts )
{
	ets_FloatMat emptyL;
	EXPECT_EQ( emptyL.width(), 0 );
	EXPECT_EQ( emptyL.height(), 0 );
	// Size and shape errors are thrown, unlike a singular matrix, which is reported through the
	// flag further down.
	EXPECT_EQ( errorOf( [ & ] { emptyL.solve( ets_FloatVec(), nullptr ); } ),
	           "ert_Error ets_FloatVec ets_FloatMat::solve( const ets_FloatVec& vecA, bool* successPtrA ) const: matrix size is zero" );
	EXPECT_EQ( errorOf( [] { mat( { { 1, 2, 3 } } ).solve( vec( { 1 } ), nullptr ); } ),
	           "ert_Error ets_FloatVec ets_FloatMat::solve( const ets_FloatVec& vecA, bool* successPtrA ) const: not a square matrix" );

	bool okL = false;
	// Both diagonal elements are zero, so elimination works only if it picks pivots off the
	// diagonal. The equations read x1 = 2 and x0 = 3, hence { 3, 2 }.
	EXPECT_EQ( elems( mat( { { 0, 1 }, { 1, 0 } } ).solve( vec( { 2, 3 } ), &okL ) ), ( std::vector< float >{ 3, 2 } ) );
	EXPECT_TRUE( okL );
	// The second row is twice the first, so no second pivot remains.
	mat( { { 1, 2 }, { 2, 4 } } ).solve( vec( { 1, 1 } ), &okL );
	EXPECT_FALSE( okL );

	ets_FloatMat aL = mat( { { 4, 7, 2 }, { 3, 6, 1 }, { 2, 5, 3 } } );
	ets_FloatMat invL = aL.inverse( &okL );
	ASSERT_TRUE( okL );
	ets_FloatMat idL = aL * invL;
	for( int32 rL = 0; rL < 3; rL++ )
		for( int32 cL = 0; cL < 3; cL++ ) EXPECT_NEAR( idL[ rL ][ cL ], rL == cL ? 1.0f : 0.0f, 1e-5 );
	ets_FloatMat singL = mat( { { 1, 2 }, { 2, 4 } } );
	// Keeps a copy to show that a failed invert() leaves the matrix as it was.
	ets_FloatMat keepL = singL;
	singL.invert( &okL );
	EXPECT_FALSE( okL );
	EXPECT_TRUE( singL == keepL );

	ets_FloatMat rectL = mat( { { 1, 2, 3 }, { 4, 5, 6 } } );
	EXPECT_EQ( elems( rectL * vec( { 1, 0, -1 } ) ), ( std::vector< float >{ -2, -2 } ) );
	EXPECT_NE( errorOf( [ & ] { rectL * vec( { 1, 2 } ); } ).find( "vector size 2 is smaller than the matrix width 3" ), std::string::npos );
	// The message gives height before width: two rows of three columns are "2 x 3", the reverse of
	// the argument order of size().
	EXPECT_EQ( errorOf( [ & ] { rectL * rectL; } ),
	           "ert_Error ets_FloatMat ets_FloatMat::operator*( const ets_FloatMat& floatMatA ) const: matrix multiplication is not possible due to wrong matrix dimensions: this matrix is 2 x 3, given matrix is 2 x 3" );
	ets_FloatMat tL = rectL.transposed();
	EXPECT_EQ( tL.width(), 2 );
	EXPECT_EQ( tL.height(), 3 );
	EXPECT_EQ( tL[ 2 ][ 1 ], 6.0f );
	// Row 1 times itself: 16 + 25 + 36 = 77.
	EXPECT_EQ( ( rectL * tL )[ 1 ][ 1 ], 77.0f );
	EXPECT_EQ( errorOf( [ & ] { rectL.column( 3 ); } ), "ert_RangeError ets_FloatVec ets_FloatMat::column( int32 indexA ) const: index '3' out of range [0, 3]" );
	EXPECT_EQ( errorOf( [ & ] { rectL.column( 0, vec( { 1 } ) ); } ),
	           "ert_RangeError void ets_FloatMat::column( int32 indexA, const ebs_FloatArr& colA ): colA.size() '1' and height() '2' differ" );
	rectL.column( 1, vec( { 9, 8 } ) );
	EXPECT_EQ( elems( rectL.column( 1 ) ), ( std::vector< float >{ 9, 8 } ) );

	ets_FloatVecArr twoL( 2 ), threeL( 3 );
	EXPECT_FALSE( twoL == threeL );

	ets_DoubleMat dL;
	dL.size( 2, 2 );
	dL[ 0 ][ 0 ] = 2; dL[ 0 ][ 1 ] = 0; dL[ 1 ][ 0 ] = 0; dL[ 1 ][ 1 ] = 4;
	ets_DoubleMat dInvL = dL.inverse( &okL );
	EXPECT_TRUE( okL );
	// The exact comparison holds because 2 and 4 are powers of two, so their reciprocals have no
	// rounding error.
	EXPECT_EQ( dInvL[ 1 ][ 1 ], 0.25 );
	ets_FloatMat fromDoubleL;
	fromDoubleL = static_cast< const ebs_Object& >( dL );
	EXPECT_EQ( fromDoubleL[ 1 ][ 1 ], 4.0f );
}

TEST_F( Matrices, FilterHelpers )
{
	// Symmetric and positive definite, as the decomposition needs. The factor is { 2, 0, 0 }, { 1,
	// 2, 0 }, { 1, 1, 2 }; its last row times itself gives 1 + 1 + 4 = 6, the last diagonal
	// element.
	ets_FloatMat aL = mat( { { 4, 2, 2 }, { 2, 5, 3 }, { 2, 3, 6 } } );
	bool okL = true;
	ets_FloatMat lL = ets_choleskyDecompose( aL, &okL );
	EXPECT_TRUE( okL );
	ets_FloatMat llL = lL * lL.transposed();
	for( int32 rL = 0; rL < 3; rL++ )
		for( int32 cL = 0; cL < 3; cL++ ) EXPECT_NEAR( llL[ rL ][ cL ], aL[ rL ][ cL ], 1e-5 );
	ets_FloatMat liL = ets_lowerTriangularInverse( lL, &okL );
	EXPECT_TRUE( okL );
	ets_FloatMat pL = lL * liL;
	for( int32 rL = 0; rL < 3; rL++ )
		for( int32 cL = 0; cL < 3; cL++ ) EXPECT_NEAR( pL[ rL ][ cL ], rL == cL ? 1.0f : 0.0f, 1e-5 );
	ets_FloatMat uL = lL.transposed();
	okL = true;
	ets_FloatMat uiL = ets_upperTriangularInverse( uL, &okL );
	EXPECT_TRUE( okL );
	ets_FloatMat qL = uL * uiL;
	// This corner is the sum of three products, so it comes out as zero only when the first row of
	// uL and the last column of the inverse fit together.
	EXPECT_NEAR( qL[ 0 ][ 2 ], 0.0f, 1e-5 );
	// Solved from the last row upwards: x2 = 3 / 2 = 1.5, x1 = ( 2 - 1.5 ) / 2 = 0.25, x0 = ( 1 -
	// 0.25 - 1.5 ) / 2 = -0.375. Multiplying back must give the right-hand side again.
	ets_FloatVec xL = ets_backSubstitute( uL, vec( { 1, 2, 3 } ) );
	ets_FloatVec checkL = uL * xL;
	EXPECT_NEAR( checkL[ 0 ], 1.0f, 1e-5 );
	EXPECT_NEAR( checkL[ 2 ], 3.0f, 1e-5 );
	// Set to true beforehand, so that false can come only from the call: -1 has no real square
	// root.
	okL = true;
	ets_choleskyDecompose( mat( { { -1 } } ), &okL );
	EXPECT_FALSE( okL );

	ets_FloatMat hL = mat( { { 3, 1 }, { 4, 2 } } );
	ets_FloatMat vL, wL;
	// Changes hL in place. The reflection keeps the length of the column ( 3, 4 ), so once the
	// lower element is zero the upper one has magnitude 5; its sign is left open by the check.
	ets_householderZeroRowLeftOf( hL, 0, 0, vL, wL );
	EXPECT_NEAR( hL[ 1 ][ 0 ], 0.0f, 1e-6 );
	EXPECT_NEAR( std::fabs( hL[ 0 ][ 0 ] ), 5.0f, 1e-5 );
	EXPECT_EQ( errorOf( [ & ] { ets_householderZeroRowLeftOf( hL, 2, 0, vL, wL ); } ), "ert_RangeError ets_householderZeroRowLeftOf( ) : index out of bounds" );
}

TEST_F( Matrices, CompactVectors )
{
	// The largest magnitude gets the largest code, here 127 for 8 bits, and -0.5 becomes -63.5,
	// stored as -64. That decodes to -64 / 127, about -0.504. code16 returns the code in the upper
	// bits of a 16-bit value, hence the shift by 8.
	ets_CompactVec cL( vec( { 1, -0.5f, 0 } ), 8 );
	EXPECT_EQ( cL.dataArrE.size(), 2 );
	EXPECT_EQ( cL.code16( 0 ) >> 8, 127 );
	EXPECT_EQ( cL.code16( 1 ) >> 8, -64 );
	EXPECT_EQ( cL.code16( 2 ), 0 );
	ets_FloatVec dL;
	dL = static_cast< const ebs_Object& >( cL );
	ASSERT_EQ( dL.size(), 3 );
	EXPECT_FLOAT_EQ( dL[ 0 ], 1.0f );
	EXPECT_NEAR( dL[ 1 ], -0.504f, 1e-3 );
	EXPECT_EQ( dL[ 2 ], 0.0f );

	ets_FloatVec sixteenL;
	for( int iL = 0; iL < 16; iL++ ) sixteenL.append( float( iL % 7 ) - 3.0f );
	ets_CompactVec fourL( sixteenL, 4 );
	// Sixteen codes of 4 bits fill four 16-bit words exactly, and a zero word still follows them.
	// The 24 bits of the vector above take two words, and an empty vector has one.
	EXPECT_EQ( fourL.dataArrE.size(), 5 );
	EXPECT_EQ( fourL.dataArrE[ 4 ], 0 );
	for( int32 badL : { 1, 17 } )
		EXPECT_EQ( errorOf( [ & ] { ets_CompactVec( sixteenL, badL ); } ),
		           "ert_Error void ets_CompactVec::create( const ets_FloatVec& vecA, int32 bitsA )\nbitsA > 16 or bitsA < 2 not supported" );
	ets_CompactVec emptyL( ets_FloatVec(), 8 );
	EXPECT_EQ( emptyL.size(), 0 );
	EXPECT_EQ( emptyL.bwdFactorE, 0.0f );
	ASSERT_EQ( emptyL.dataArrE.size(), 1 );
	EXPECT_EQ( emptyL.dataArrE[ 0 ], 0 );

	// every depth: codes decode close to the input and the dot products follow the formulas
	ets_FloatVec xL;
	// 23 times the depth is a multiple of 16 at depth 16 alone, so the shorter depths do not come
	// out at whole 16-bit words.
	for( int iL = 0; iL < 23; iL++ ) xL.append( std::sin( float( iL ) ) * 3.0f );
	for( int32 bitsL = 2; bitsL <= 16; bitsL++ )
	{
		ets_CompactVec qL( xL, bitsL );
		ets_FloatVec decL;
		qL.decode( decL );
		// An upper bound for the distance between two codes: magnitudes stay within 3 and the
		// largest code is 2^(bits-1) - 1. At 2 bits the step is 3, at 8 bits about 0.024. Rounding
		// to the nearest code errs by half a step, and 0.51 leaves room for float error.
		double stepL = 3.0 / ( ( 1 << ( bitsL - 1 ) ) - 1 );
		for( int iL = 0; iL < 23; iL++ ) ASSERT_NEAR( decL[ iL ], xL[ iL ], stepL * 0.51 + 1e-6 ) << bitsL;
		double exactL = 0.0;
		// The comparison below is exact, so the reference must round in the same places: each
		// product as a float, the sum as a double, and the factor applied once at the end.
		for( int iL = 0; iL < 23; iL++ ) exactL += double( float( qL.code16( iL ) ) * xL[ iL ] );
		EXPECT_EQ( qL.dot( xL.data() ), float( exactL * double( qL.bwdFactorE ) ) );
		ets_CompactVec q8L( xL, 8 );
		double sL = 0.0;
		// Two 16-bit codes multiply to at most 2^30 in magnitude, which fits an int32. The two
		// vectors may have different depths, since each brings its own factor; only their sizes
		// must agree.
		for( int iL = 0; iL < 23; iL++ ) sL += double( int32( qL.code16( iL ) ) * int32( q8L.code16( iL ) ) );
		EXPECT_EQ( qL * q8L, float( sL * double( qL.bwdFactorE ) * double( q8L.bwdFactorE ) ) );
		EXPECT_TRUE( fromData< ets_CompactVec >( toText( qL, esm_IO_BINARY ), esm_IO_BINARY ) == qL );
	}
	EXPECT_EQ( errorOf( [ & ] { cL * fourL; } ), "ert_Error float ets_CompactVec::operator*( const ets_CompactVec& vecA ):\nVectors have different size\n" );
	std::string textL = toText( cL );
	ets_CompactVec fromTextL = fromData< ets_CompactVec >( textL ); // the factor passes through "%g"
	EXPECT_TRUE( fromTextL.dataArrE.isEqual( cL.dataArrE ) );
	EXPECT_NEAR( fromTextL.bwdFactorE, cL.bwdFactorE, 1e-9 );
	// Changes the stated depth but not the data: three codes of 16 bits need 48 bits, while the
	// two stored words hold 32. Accepting this would let later reads run past the array.
	size_t bitsPosL = textL.find( "bits =       8" );
	ASSERT_NE( bitsPosL, std::string::npos );
	textL.replace( bitsPosL, 14, "bits =       16" );
	EXPECT_NE( errorOf( [ & ] { fromData< ets_CompactVec >( textL ); } ).find( "inconsistent data: size 3, bits 16, 2 data words" ), std::string::npos );
}

TEST_F( Matrices, BandMatrices )
{
	ets_SparseMat sL;
	sL.size( 6, 2 );
	// A row is stored from its first to its last non-zero element, together with the column where
	// that span begins. Zeros inside the span stay, so this row becomes { 3, 0, 5 } at offset 2.
	sL.row( 0, vec( { 0, 0, 3, 0, 5, 0 } ) );
	sL.row( 1, vec( { 0, 0, 0, 0, 0, 0 } ) );
	EXPECT_EQ( elems( sL.vecArrE[ 0 ] ), ( std::vector< float >{ 3, 0, 5 } ) );
	EXPECT_EQ( sL.offsArrE[ 0 ], 2 );
	// A row of zeros stores no elements, and its offset equals the width.
	EXPECT_EQ( sL.vecArrE[ 1 ].size(), 0 );
	EXPECT_EQ( sL.offsArrE[ 1 ], 6 );
	// Row 0 gives 3 * 1 + 0 * 1 + 5 * 2 = 13, and the empty row gives 0.
	EXPECT_EQ( elems( sL.map( vec( { 1, 1, 1, 1, 2, 1 } ) ) ), ( std::vector< float >{ 13, 0 } ) );
	EXPECT_EQ( errorOf( [ & ] { sL.map( vec( { 1 } ) ); } ),
	           "ert_Error const ets_VectorMap& ets_SparseMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninVecA has wrong size" );
	EXPECT_EQ( errorOf( [ & ] { sL.row( 2, vec( { 1 } ) ); } ), "ert_Error ets_FloatVec ets_SparseMat::row( int32 indexA, const ets_FloatVec& vecA ):\nindexA is out of range" );
	ets_FloatMat denseL;
	denseL = static_cast< const ebs_Object& >( sL );
	EXPECT_EQ( elems( denseL[ 0 ] ), ( std::vector< float >{ 0, 0, 3, 0, 5, 0 } ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ets_SparseMat backL = fromData< ets_SparseMat >( toText( sL, typeL ), typeL );
		EXPECT_EQ( elems( backL.map( vec( { 1, 1, 1, 1, 2, 1 } ) ) ), ( std::vector< float >{ 13, 0 } ) );
	}
	// a stored span that reaches past the input is refused
	std::string forgedL = toText( sL );
	// Moves row 0 from offset 2 to 5, so its three elements would cover columns 5 to 7 of an input
	// of width 6. The offset 6 of the empty row remains valid because it spans nothing.
	size_t offPosL = forgedL.find( "ebs_IntArr size = 2 ( 2, 6 )" );
	ASSERT_NE( offPosL, std::string::npos );
	forgedL.replace( offPosL, 28, "ebs_IntArr size = 2 ( 5, 6 )" );
	EXPECT_NE( errorOf( [ & ] { fromData< ets_SparseMat >( forgedL ); } ).find( "row 0 spans [5, 8) outside the width 6" ), std::string::npos );

	ets_CompactMat cL;
	// Filled in by hand, so the fields have to agree: one vector and one offset for each of the
	// heightE rows, with every span inside widthE.
	cL.widthE = 6;
	cL.heightE = 1;
	cL.vecArrE.append() = ets_CompactVec( vec( { 3, 0, 5 } ), 16 );
	cL.offsArrE.append( 2 );
	ets_FloatVec outL = cL.map( vec( { 1, 1, 1, 1, 2, 1 } ) );
	EXPECT_NEAR( outL[ 0 ], 13.0f, 1e-3 );
	EXPECT_EQ( errorOf( [ & ] { cL.map( vec( { 1 } ) ); } ),
	           "ert_Error const ets_VectorMap& ets_CompactMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninVecA has wrong size 1 - it should be 6" );
	ets_CompactMat backL = fromData< ets_CompactMat >( toText( cL, esm_IO_BINARY ), esm_IO_BINARY );
	// Exact, because the binary form brings back the same codes and factor, while the check
	// against 13 needs a tolerance for the quantization.
	EXPECT_EQ( backL.map( vec( { 1, 1, 1, 1, 2, 1 } ) )[ 0 ], outL[ 0 ] );
	ets_FloatMat fromCompactL;
	fromCompactL = static_cast< const ebs_Object& >( cL );
	// Column 4 is the offset 2 plus index 2 within the stored span.
	EXPECT_NEAR( fromCompactL[ 0 ][ 4 ], 5.0f, 1e-3 );
}

TEST_F( Matrices, AffineMapsAndChains )
{
	ets_FloatAlt aL;
	aL.mat = mat( { { 1, 2 }, { 3, 4 } } );
	aL.vec = vec( { 10, 20 } );
	// The matrix is applied first and the vector added afterwards: 1 + 2 + 10 = 13 and 3 + 4 + 20
	// = 27.
	EXPECT_EQ( elems( aL.map( vec( { 1, 1 } ) ) ), ( std::vector< float >{ 13, 27 } ) );
	EXPECT_EQ( ets_FloatAlt().map( ets_FloatVec() ).size(), 0 );
	const std::string textL =
		"ets_FloatAlt 1.00\nmat = ets_FloatMat ets_FloatVecArr version = 1.00 \nsize = 2 (\nets_FloatVec size = 2 ( 1, 2 ), \nets_FloatVec size = 2 ( 3, 4 ) )\nvec = ets_FloatVec size = 2 ( 10, 20 )\n";
	EXPECT_EQ( toText( aL ), textL );
	EXPECT_TRUE( fromData< ets_FloatAlt >( textL ) == aL );
	EXPECT_TRUE( fromData< ets_FloatAlt >( toText( aL, esm_IO_BINARY ), esm_IO_BINARY ) == aL );
	std::string newerL = textL;
	// Position 13 is just behind the class name and its space, where the version stands. 1.01
	// counts as 101, above the known 100, and is refused.
	newerL.replace( 13, 4, "1.01" );
	EXPECT_NE( errorOf( [ & ] { fromData< ets_FloatAlt >( newerL ); } ).find( "is newer than version number '100'" ), std::string::npos );

	ets_SparseAlt sL;
	sL = static_cast< const ebs_Object& >( aL );
	EXPECT_EQ( elems( sL.map( vec( { 1, 1 } ) ) ), ( std::vector< float >{ 13, 27 } ) );
	ets_FloatAlt backL;
	backL = static_cast< const ebs_Object& >( sL );
	EXPECT_TRUE( backL == aL );
	ets_CompactAlt cL;
	// The sparse map accepts a dense one above, but the compact map takes no such conversion.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( cL ) = aL; } ),
	           "ert_Error ebs_Object& ets_CompactAlt::operator=( const ebs_Object& objectA ) : cannot convert class 'ets_FloatAlt&' into 'ets_CompactAlt&'" );
	cL.vec = vec( { 1 } );
	cL.clear();
	EXPECT_EQ( cL.vec.size(), 1 ); // a compact map keeps its data on clear()
	backL.clear();
	EXPECT_EQ( backL.vec.size(), 0 );
	EXPECT_EQ( backL.mat.height(), 0 );
	ets_SparseAlt otherL;
	EXPECT_TRUE( static_cast< const ebs_Object& >( sL ) == otherL ); // class test only

	ets_Normalizer nL;
	EXPECT_EQ( elems( nL.map( vec( { 3, 4 } ) ) ), ( std::vector< float >{ 0.6f, 0.8f } ) );
	// A zero vector has no direction; it comes back unchanged instead of being divided by its zero
	// length.
	EXPECT_EQ( elems( nL.map( vec( { 0, 0 } ) ) ), ( std::vector< float >{ 0, 0 } ) );

	ets_VectorMapArr chainL;
	// An empty chain passes its input through.
	EXPECT_EQ( elems( chainL.map( vec( { 5, 6 } ) ) ), ( std::vector< float >{ 5, 6 } ) );
	ebs_ObjectArr mapsL;
	// The maps run in the order they are appended. ( 3, 4 ) is first normalized to ( 0.6, 0.8 )
	// and then mapped to 12.2 and 25. In the opposite order the result would have length 1.
	mapsL.append() = nL;
	mapsL.append() = aL;
	chainL = static_cast< const ebs_Object& >( mapsL );
	ets_FloatVec outL = chainL.map( vec( { 3, 4 } ) );
	EXPECT_FLOAT_EQ( outL[ 0 ], 10.0f + 0.6f + 1.6f );
	EXPECT_FLOAT_EQ( outL[ 1 ], 20.0f + 1.8f + 3.2f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ets_VectorMapArr readL = fromData< ets_VectorMapArr >( toText( chainL, typeL ), typeL );
		// The exact comparison holds for the text form too, because the stored numbers are small
		// integers that lose nothing when printed.
		EXPECT_EQ( elems( readL.map( vec( { 3, 4 } ) ) ), elems( outL ) );
	}
	EXPECT_EQ( errorOf( [] { ets_FloatVecArr().map( ets_FloatVec() ); } ),
	           "ert_Error const ets_VectorMap& ets_FloatVecArr::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\nFunction is not available in ets_FloatVecArr" );
}

namespace
{
	/** Gauss-Jordan elimination with full pivoting, element by element: the pivot is the first
	 *  element in row order of the largest magnitude among the rows and columns not used yet;
	 *  every row operation is done on the whole row and on rhsA's rows (rhsA is n x m) */
	bool plainGaussJordan( std::vector< std::vector< float > > aA, std::vector< std::vector< float > >& rhsA )
	{
		// The matrix is a by-value copy, so a caller can pass the same one again; rhsA is
		// overwritten with the solution and needs as many rows as the matrix.
		const int32 nL = int32( aA.size() );
		// One counter serves rows and columns alike: the swap below puts the pivot of column c
		// into row c, so both are used up together.
		std::vector< int32 > countL( size_t( nL ), 0 );
		for( int32 stepL = 0; stepL < nL; stepL++ )
		{
			double bigL = 0.0;
			int32 irowL = -1, icolL = -1;
			for( int32 jL = 0; jL < nL; jL++ )
			{
				// The strict > in the scan keeps the first of several equal magnitudes, which is
				// the tie rule the solver must share. As bigL starts at 0, a zero is never chosen,
				// nor is a NaN, since comparisons with it are false.
				if( countL[ size_t( jL ) ] == 1 ) continue;
				for( int32 kL = 0; kL < nL; kL++ )
					if( countL[ size_t( kL ) ] == 0 && std::fabs( double( aA[ size_t( jL ) ][ size_t( kL ) ] ) ) > bigL )
					{
						bigL = std::fabs( double( aA[ size_t( jL ) ][ size_t( kL ) ] ) );
						irowL = jL;
						icolL = kL;
					}
			}
			// Nothing but zeros or NaN is left, so the matrix counts as singular. rhsA keeps the
			// steps done so far, and the test compares that partial state as well.
			if( irowL < 0 ) return false;
			countL[ size_t( icolL ) ]++;
			// Swapping whole rows brings the pivot onto the diagonal. Row c then ends up holding
			// unknown c, so the result needs no reordering at the end.
			std::swap( aA[ size_t( irowL ) ], aA[ size_t( icolL ) ] );
			std::swap( rhsA[ size_t( irowL ) ], rhsA[ size_t( icolL ) ] );
			// Multiplying by a rounded reciprocal can differ in the last bit from dividing, so
			// replacing it by a division would break the comparison.
			const float invL = 1.0f / aA[ size_t( icolL ) ][ size_t( icolL ) ];
			for( float& xL : aA[ size_t( icolL ) ] ) xL *= invL;
			for( float& xL : rhsA[ size_t( icolL ) ] ) xL *= invL;
			for( int32 lL = 0; lL < nL; lL++ )
			{
				if( lL == icolL ) continue;
				// Copied first, because the loop below overwrites this very element. The update
				// also runs when the factor is 0, as 0 times infinity gives NaN and changes the
				// result.
				const float dL = aA[ size_t( lL ) ][ size_t( icolL ) ];
				for( int32 kL = 0; kL < nL; kL++ ) aA[ size_t( lL ) ][ size_t( kL ) ] -= dL * aA[ size_t( icolL ) ][ size_t( kL ) ];
				for( size_t kL = 0; kL < rhsA[ size_t( lL ) ].size(); kL++ ) rhsA[ size_t( lL ) ][ kL ] -= dL * rhsA[ size_t( icolL ) ][ kL ];
			}
		}
		return true;
	}

	// Stricter than == for zeros, as it tells 0 from -0, and different for NaN, which equals
	// itself here when the bits match.
	bool sameBits( float aA, float bA ) { return std::memcmp( &aA, &bA, sizeof( float ) ) == 0; }
}

// The solver and the inverse choose the same pivots as the element-by-element elimination above
// (ties included: small integer matrices have many equal magnitudes) and do the same float
// operations on every element used later, so their results are equal to the bit, and both
// report a singular matrix at the same step.
TEST_F( Matrices, SolveAndInverseEqualThePlainEliminationToTheBit )
{
	struct Case { const char* nameE; int32 nE; int32 kindE; };
	// The last number selects the contents: 0 plain values, 1 many equal magnitudes, 2 a dependent
	// last row, 3 a row of zeros, 4 one NaN, 5 one infinity.
	const Case casesL[] = {
		{ "1 x 1", 1, 0 }, { "3 x 3", 3, 0 }, { "7 x 7", 7, 0 }, { "8 x 8", 8, 0 }, { "9 x 9", 9, 0 },
		{ "17 x 17", 17, 0 }, { "40 x 40", 40, 0 }, { "65 x 65", 65, 0 },
		{ "ties 5 x 5", 5, 1 }, { "ties 12 x 12", 12, 1 }, { "ties 33 x 33", 33, 1 },
		{ "singular 10 x 10", 10, 2 }, { "zero row 9 x 9", 9, 3 }, { "NaN 11 x 11", 11, 4 }, { "infinity 6 x 6", 6, 5 },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.nameE );
		const int32 nL = cL.nE;
		ets_FloatMat aL;
		aL.size( nL, nL );
		const size_t sizeL = static_cast< size_t >( nL );
		std::vector< std::vector< float > > plainL( sizeL, std::vector< float >( sizeL ) );
		for( int32 rL = 0; rL < nL; rL++ )
			for( int32 kL = 0; kL < nL; kL++ )
			{
				const int32 iL = rL * nL + kL;
				// Kind 1 yields just the integers -2 to 2, so many candidates tie for the pivot.
				// The other kinds start from sine values with 0.5 added on the diagonal.
				float vL = cL.kindE == 1 ? float( ( iL * 7 + rL ) % 5 - 2 ) : std::sin( 0.7f + float( iL ) ) + ( rL == kL ? 0.5f : 0.0f );
				// Twice row 0 minus row 1, which relies on those rows being filled already.
				// Rounding may leave a small remainder instead of an exact zero, so the test asks
				// that both methods agree, not that they report failure.
				if( cL.kindE == 2 && rL == nL - 1 ) vL = plainL[ 0 ][ size_t( kL ) ] * 2.0f - plainL[ 1 ][ size_t( kL ) ];
				if( cL.kindE == 3 && rL == 4 ) vL = 0.0f;
				// Element 23 of the 11 x 11 matrix is row 2, column 1; element 8 of the 6 x 6
				// matrix below is row 1, column 2.
				if( cL.kindE == 4 && iL == 23 ) vL = NAN;
				if( cL.kindE == 5 && iL == 8 ) vL = INFINITY;
				aL[ rL ][ kL ] = vL;
				plainL[ size_t( rL ) ][ size_t( kL ) ] = vL;
			}
		const ets_FloatMat inputL( aL );

		ets_FloatVec bL( nL );
		std::vector< std::vector< float > > plainBL( sizeL, std::vector< float >( 1 ) );
		// The right-hand side repeats -0.75, 0.25, 1.25, all exact in binary, and both methods get
		// the same values.
		for( int32 rL = 0; rL < nL; rL++ ) plainBL[ size_t( rL ) ][ 0 ] = bL[ rL ] = float( rL % 3 ) - 0.75f;
		bool okL = true;
		const ets_FloatVec xL = aL.solve( bL, &okL );
		const bool plainOkL = plainGaussJordan( plainL, plainBL );
		EXPECT_EQ( okL, plainOkL );
		// Compared even when the matrix is singular, so solve() must stop at the same step and
		// hand back the same partial result.
		for( int32 rL = 0; rL < nL; rL++ ) EXPECT_TRUE( sameBits( xL[ rL ], plainBL[ size_t( rL ) ][ 0 ] ) ) << "row " << rL << ": " << xL[ rL ] << " vs " << plainBL[ size_t( rL ) ][ 0 ];

		std::vector< std::vector< float > > plainInvL( sizeL, std::vector< float >( sizeL, 0.0f ) );
		// With the identity as right-hand side, the elimination turns it into the inverse.
		for( int32 rL = 0; rL < nL; rL++ ) plainInvL[ size_t( rL ) ][ size_t( rL ) ] = 1.0f;
		const ets_FloatMat invL = aL.inverse( &okL );
		EXPECT_EQ( okL, plainGaussJordan( plainL, plainInvL ) );
		// Counting the differences gives one failure per matrix instead of up to 65 * 65 = 4225
		// messages.
		int32 differentL = 0;
		for( int32 rL = 0; rL < nL; rL++ )
			for( int32 kL = 0; kL < nL; kL++ ) differentL += sameBits( invL[ rL ][ kL ], plainInvL[ size_t( rL ) ][ size_t( kL ) ] ) ? 0 : 1;
		EXPECT_EQ( differentL, 0 );
		// Neither solve() nor inverse() may alter its own matrix. Comparing bits is needed here,
		// since == would fail on the NaN that was put in.
		for( int32 rL = 0; rL < nL; rL++ )
			for( int32 kL = 0; kL < nL; kL++ ) ASSERT_TRUE( sameBits( aL[ rL ][ kL ], inputL[ rL ][ kL ] ) ) << "the solved matrix changed";
	}
}
