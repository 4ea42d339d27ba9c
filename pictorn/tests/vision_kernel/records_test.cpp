// Records of the estimation library: the linear estimation result, the linear estimator, ICA
// parameters and LDA results in their text and binary forms, copies and refused assignments.

#include <functional>
#include <string>

#include "ebs_Scalars.h"
#include "est_Records.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Records are filled with known values, written as text and binary, read back and compared,
	// then cloned, cleared and assigned from the wrong class. The fill helpers give the fields
	// differing contents, so that a lost or swapped field shows. Equality of the linear estimation
	// result looks at its contents, but that of est_LDA only at the class, so LDA results are
	// compared through the text of their fields.
	class RecordsTest : public InitAllTest
	{
	};

	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	// The arguments are width, then height, while indexing is row first. Values rise by 0.5 along
	// the rows: mat( 3, 2, 7 ) holds 7, 7.5, 8 and then 8.5, 9, 9.5. Halves are exact in binary,
	// so the text form loses nothing.
	ets_FloatMat mat( int32 wA, int32 hA, float firstA )
	{
		ets_FloatMat mL( wA, hA );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) mL[ yL ][ xL ] = firstA + float( yL * wA + xL ) * 0.5f;
		return mL;
	}

	est_FloatLinEstResult filledResult()
	{
		est_FloatLinEstResult rL;
		// The sizes fit together: three inputs and two outputs go with a matrix 3 wide and 2 high.
		rL.inOffsetVec = vec( { 1, 2, 3 } );
		rL.outOffsetVec = vec( { -1, 0.25f } );
		rL.matrix = mat( 3, 2, 7 );
		return rL;
	}

	est_LDA filledLda()
	{
		est_LDA lL;
		lL.sizeArr.append( 4 );
		lL.sizeArr.append( 6 );
		lL.avg = vec( { 0.5f, 1.5f } );
		// The array is given its two entries before they are assigned by index.
		lL.avgArr.size( 2 );
		lL.avgArr[ 0 ] = vec( { 0, 1 } );
		lL.avgArr[ 1 ] = vec( { 1, 2 } );
		lL.sbMat = mat( 2, 2, 1 );
		lL.swMat = mat( 2, 2, -1 );
		lL.eigenVectorMat = mat( 2, 2, 3 );
		lL.eigenValueArr.append( 2.5f );
		lL.eigenValueArr.append( 0.125f );
		return lL;
	}

	// Compares field by field as text, since operator== of est_LDA would accept any two records of
	// the class.
	void expectSameLda( const est_LDA& aA, const est_LDA& bA )
	{
		EXPECT_EQ( toText( aA.sizeArr ), toText( bA.sizeArr ) );
		EXPECT_EQ( toText( aA.avg ), toText( bA.avg ) );
		EXPECT_EQ( toText( aA.avgArr ), toText( bA.avgArr ) );
		EXPECT_EQ( toText( aA.sbMat ), toText( bA.sbMat ) );
		EXPECT_EQ( toText( aA.swMat ), toText( bA.swMat ) );
		EXPECT_EQ( toText( aA.eigenVectorMat ), toText( bA.eigenVectorMat ) );
		EXPECT_EQ( toText( aA.eigenValueArr ), toText( bA.eigenValueArr ) );
	}
}

TEST_F( RecordsTest, DefaultIcaParameters )
{
	est_ICA iL;
	// The whole text is compared, so the defaults, their order and the padding, tabs included, are
	// all fixed here.
	EXPECT_EQ( toText( iL ), "est_ICA 1.00\nnumber of basis retained = -1\nnumber of ICA =            -1\nmethod =                   1\n"
	                         "maximum number of iterations per try = 500\nmaximum number of tries =  5\nepsilon =\t\t\t\t\t0.0001\n" );
	est_ICA setL;
	// Each value differs from its default, so a field that is not written or not read comes back
	// as the default and fails.
	setL.basisRetained = 12;
	setL.icaCount = 8;
	setL.method = 2;
	setL.maxIterationsPerTry = 40;
	setL.maxTries = 3;
	setL.epsilon = 0.5f;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		est_ICA backL = fromData< est_ICA >( toText( setL, tL ), tL );
		EXPECT_EQ( backL.basisRetained, 12 );
		EXPECT_EQ( backL.icaCount, 8 );
		EXPECT_EQ( backL.method, 2 );
		EXPECT_EQ( backL.maxIterationsPerTry, 40 );
		EXPECT_EQ( backL.maxTries, 3 );
		EXPECT_FLOAT_EQ( backL.epsilon, 0.5f );
	}
	// the factory's copy carries the parameters
	ebs_ObjectPtr cL = setL.clone();
	EXPECT_EQ( static_cast< const est_ICA& >( *cL ).maxIterationsPerTry, 40 );
}

TEST_F( RecordsTest, LinearEstimationResultRoundTripAndCopies )
{
	est_FloatLinEstResult rL = filledResult();
	const std::string textL = toText( rL );
	// rfind with position 0 can match only at the very start, which makes this a test for the
	// prefix.
	EXPECT_EQ( textL.rfind( "est_FloatLinEstResult est_FloatLinEstResult version = 1.00 \nin offset vector =  ", 0 ), 0u ) << textL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		est_FloatLinEstResult backL = fromData< est_FloatLinEstResult >( toText( rL, tL ), tL );
		EXPECT_TRUE( backL == rL ) << tL;
		est_FloatLinEstResult otherL = backL;
		// One changed element, 0.25 to 9, must break equality; this shows that the comparison
		// above looks at the contents.
		otherL.outOffsetVec[ 1 ] = 9;
		EXPECT_FALSE( otherL == rL );
	}
	// a copy through the factory works (the assignment accepts its own class) and holds the fields
	ebs_ObjectPtr cL = rL.clone();
	EXPECT_TRUE( *cL == rL );
	EXPECT_EQ( errorOf( [ & ] { rL = est_ICA(); } ),
	           "ert_Error ebs_Object& est_FloatLinEstResult::operator=( const ebs_Object& objectA ): cannot assign class 'est_ICA'" );
	rL.clear();
	EXPECT_EQ( rL.matrix.height(), 0 );
	// Sizes are not negative, so a sum of 0 means that both vectors are empty.
	EXPECT_EQ( rL.inOffsetVec.size() + rL.outOffsetVec.size(), 0 );

	// newer data is refused
	std::string newerL = textL;
	// The first "1.00" in the text is the version, as the prefix check above establishes, so the
	// data values stay untouched.
	newerL.replace( newerL.find( "1.00" ), 4, "1.01" );
	EXPECT_NE( errorOf( [ & ] { fromData< est_FloatLinEstResult >( newerL ); } ).find( "higher version number '1.01'" ), std::string::npos );
}

TEST_F( RecordsTest, LdaRoundTripClearAndEstimator )
{
	est_LDA lL = filledLda();
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		est_LDA backL = fromData< est_LDA >( toText( lL, tL ), tL );
		expectSameLda( backL, lL );
		// Writing the re-read record again must give the same bytes, in the binary form too.
		EXPECT_EQ( toText( backL, tL ), toText( lL, tL ) );
	}
	// the eigenvalues are written before the eigenvectors
	const std::string textL = toText( lL );
	EXPECT_LT( textL.find( "eigen value arr = " ), textL.find( "eigen vector mat = " ) );
	EXPECT_TRUE( lL == est_LDA() ) << "only the class is compared";
	est_LDA copyL;
	// The cast selects the assignment from the base class, which has to recognise its own class
	// and copy all the fields.
	copyL = static_cast< const ebs_Object& >( lL );
	expectSameLda( copyL, lL );
	// cleared, it writes what a new record writes: seven empty values
	lL.clear();
	// Equality would hold for any contents here, so the texts are compared instead.
	EXPECT_EQ( toText( lL ), toText( est_LDA() ) );
	expectSameLda( fromData< est_LDA >( toText( lL ) ), est_LDA() );

	est_LinearEstimator eL;
	// The estimator writes only its name and version, so there are no fields to check after
	// reading.
	EXPECT_EQ( toText( eL ), "est_LinearEstimator est_LinearEstimator version = 1.00 \n" );
	EXPECT_EQ( toText( fromData< est_LinearEstimator >( toText( eL, esm_IO_BINARY ), esm_IO_BINARY ), esm_IO_BINARY ), toText( eL, esm_IO_BINARY ) );

	struct Case { std::function< void() > assign; std::string text; };
	const Case casesL[] = {
		{ [] { est_LinearEstimator().operator=( est_ICA() ); },
		  "ert_Error ebs_Object& est_LinearEstimator::operator=( const ebs_Object& objectA ): cannot convert class 'est_ICA&' into 'est_LinearEstimator&'" },
		{ [] { est_ICA().operator=( static_cast< const ebs_Object& >( est_LDA() ) ); },
		  "ert_Error ebs_Object& est_ICA::operator=( const ebs_Object& objectA ) : cannot convert class 'est_LDA&' into 'est_ICA&'" },
		{ [] { est_LDA().operator=( static_cast< const ebs_Object& >( est_ICA() ) ); },
		  "ert_Error ebs_Object& est_LDA::operator=( const ebs_Object& objectA ) : cannot convert class 'est_ICA&' into 'est_LDA&'" },
	};
	// The messages are compared in full, so even the space before the colon, which the ICA and LDA
	// texts have and the estimator's lacks, must match.
	for( const Case& cL : casesL ) EXPECT_EQ( errorOf( cL.assign ), cL.text );
}
