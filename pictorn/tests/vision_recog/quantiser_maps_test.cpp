// The small vector maps that prepare feature vectors for quantisation: sub
// vectors, pair averages (plain and on the circle), unit length, scale, offset,
// sub-space removal and the band spectrum of a square image.

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vqc_Init.h"
#include "vqc_VecMaps.h"
#include "ets_Matrices.h"
#include "ebs_Arrays.h"
#include "band_oracle.h"
#include "recog_values.h"
#include "vision_test_util.h"
#include "compact_rows.h"

using namespace vision_test;
using recog_values::vec;

namespace
{
	// Checks each vector map against results that can be worked out by hand, and the band spectrum
	// against a separate oracle. A test sets the public fields of a map, runs map() on a short
	// vector and compares the output after turning it into a std::vector. Bad settings or inputs
	// go through errorOf, whose empty string means that no error was raised. The stream tests
	// write a map as text and as binary, read it back and compare its fields or its results. They
	// also cut and patch the text to imitate older data, so they depend on the labels and version
	// numbers in the written form.
	class QuantiserMapsTest : public ::testing::Test
	{
	protected:
		// Runs once before the first test of the suite, not before each one, so all tests share
		// whatever it sets up.
		static void SetUpTestSuite() { vqc_init(); }
	};

	// A std::vector lets EXPECT_EQ compare length and elements in one step. The comparison is
	// exact, so expected values must be the very floats the map produces.
	std::vector< float > values( const ets_FloatVec& vA )
	{
		std::vector< float > outL;
		for( int32 iL = 0; iL < vA.size(); iL++ ) outL.push_back( vA[ iL ] );
		return outL;
	}

	/** 0, 10, 20, ... : a pair average (a, b) is 5 (a + b) */
	ets_FloatVec tens( int32 nA )
	{
		ets_FloatVec vL( nA );
		for( int32 iL = 0; iL < nA; iL++ ) vL[ iL ] = 10.0f * float( iL );
		return vL;
	}
}

TEST_F( QuantiserMapsTest, SubVectorCutsToWhatIsThere )
{
	struct Case { int32 offs, size; std::vector< float > expect; };
	// Size -1 means up to the end, and a size that is too large is cut: offset 3 with size 9 on
	// five elements leaves {30, 40}. An offset at or past the end gives an empty vector, not an
	// error.
	const Case casesL[] = {
		{ 0, -1, { 0, 10, 20, 30, 40 } },
		{ 2, -1, { 20, 30, 40 } },
		{ 1, 2, { 10, 20 } },
		{ 3, 9, { 30, 40 } },
		{ 5, -1, {} },
		{ 9, 2, {} },
	};
	for( const Case& cL : casesL )
	{
		vqc_SubVecMap mapL;
		mapL.offsE = cL.offs;
		mapL.sizeE = cL.size;
		// The output starts with one stale element, so a map that appends, or returns early
		// without resizing for the empty cases, fails here.
		ets_FloatVec outL = vec( { 99.0f } );
		mapL.map( tens( 5 ), outL );
		EXPECT_EQ( values( outL ), cL.expect ) << cL.offs << "/" << cL.size;
	}
	vqc_SubVecMap badL;
	badL.offsE = -1;
	EXPECT_NE( errorOf( [ & ] { badL.map( tens( 5 ) ); } ), "" ) << "a negative offset reads before the input";
}

TEST_F( QuantiserMapsTest, PairAverages )
{
	struct Case { int32 offs, n; std::vector< float > expect; };
	// (a, b) as indices: the average of 10 a and 10 b is 5 (a + b)
	const Case casesL[] = {
		{ -1, 8, { 5 * 4, 5 * 6, 5 * 8, 5 * 10 } },   // (0,4) (1,5) (2,6) (3,7)
		{ 2, 8, { 5 * 2, 5 * 4, 5 * 10, 5 * 12 } },   // (0,2) (1,3) (4,6) (5,7)
		{ 6, 8, { 5 * 6, 5 * 8 } },                   // (0,6) (1,7)
		{ -1, 7, { 5 * 3, 5 * 5, 5 * 7 } },           // (0,3) (1,4) (2,5)
	};
	for( const Case& cL : casesL )
	{
		vqc_PairAvgVecMap mapL;
		mapL.offsE = cL.offs;
		EXPECT_EQ( values( mapL.map( tens( cL.n ) ) ), cL.expect ) << cL.offs << "/" << cL.n;
	}
	vqc_PairAvgVecMap zeroL;
	zeroL.offsE = 0;
	EXPECT_NE( errorOf( [ & ] { zeroL.map( tens( 8 ) ); } ).find( ":\noffsE == 0" ), std::string::npos );
	vqc_PairAvgVecMap shortL;
	shortL.offsE = 3;
	EXPECT_NE( errorOf( [ & ] { shortL.map( tens( 8 ) ); } ), "" ) << "the pair (6, 9) lies beyond the input";

	vqc_PairAvgVecMap phaseL;
	phaseL.offsE = 1;
	phaseL.phsAvgE = true;
	// With offset 1 the pairs are (3, -3) and (1, 2). On the circle 3 and -3 are only about 0.28
	// apart across the wrap, so their middle is at pi, reported as -pi; a plain mean would give 0.
	// The second pair does not wrap and gives the ordinary 1.5.
	std::vector< float > outL = values( phaseL.map( vec( { 3.0f, -3.0f, 1.0f, 2.0f } ) ) );
	ASSERT_EQ( outL.size(), 2u );
	EXPECT_FLOAT_EQ( outL[ 0 ], -3.1415927f );
	EXPECT_FLOAT_EQ( outL[ 1 ], 1.5f );
}

TEST_F( QuantiserMapsTest, LengthScaleAndOffset )
{
	vqc_L2NormVecMap normL;
	EXPECT_EQ( values( normL.map( vec( { 3, 0, -4 } ) ) ), ( std::vector< float >{ 0.6f, 0.0f, -0.8f } ) );
	// A zero vector has no direction; it must come back as zeros and not as the result of 0 / 0.
	EXPECT_EQ( values( normL.map( vec( { 0, 0 } ) ) ), ( std::vector< float >{ 0, 0 } ) );

	vqc_ScaleVecMap scaleL;
	scaleL.factorE = -2.0f;
	EXPECT_EQ( values( scaleL.map( vec( { 1, 2.5f } ) ) ), ( std::vector< float >{ -2, -5 } ) );

	vqc_AddVecMap addL;
	// An empty vecE acts as a zero offset. Further down an empty input acts as zeros too and
	// yields vecE itself; only two non-empty vectors of different lengths are an error.
	EXPECT_EQ( values( addL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 1, 2 } ) );
	addL.vecE = vec( { 10, 20 } );
	EXPECT_EQ( values( addL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 11, 22 } ) );
	EXPECT_EQ( values( addL.map( ets_FloatVec() ) ), ( std::vector< float >{ 10, 20 } ) );
	EXPECT_NE( errorOf( [ & ] { addL.map( vec( { 1, 2, 3 } ) ); } ), "" );

	vqc_IdentityVecMap idL;
	EXPECT_EQ( values( idL.map( vec( { 7, 8 } ) ) ), ( std::vector< float >{ 7, 8 } ) );
	// The cast picks the assignment from a general object, where the class can only be checked at
	// run time.
	EXPECT_NE( errorOf( [ & ] { idL = static_cast< const ebs_Object& >( scaleL ); } ).find( "cannot convert class" ), std::string::npos );
}

TEST_F( QuantiserMapsTest, StreamForms )
{
	vqc_PairAvgVecMap pairL;
	pairL.offsE = 6;
	pairL.phsAvgE = true;
	vqc_SubVecMap subL;
	subL.offsE = 3;
	subL.sizeE = 4;
	vqc_AddVecMap addL;
	addL.vecE = vec( { 1.5f, -2 } );
	vqc_ScaleVecMap scaleL;
	// 0.125 is a power of two with a short decimal form, so it survives both stream forms exactly
	// and can be compared with EXPECT_EQ.
	scaleL.factorE = 0.125f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_PairAvgVecMap pL = fromData< vqc_PairAvgVecMap >( toText( pairL, typeL ), typeL );
		EXPECT_EQ( pL.offsE, 6 );
		EXPECT_TRUE( pL.phsAvgE );
		vqc_SubVecMap sL = fromData< vqc_SubVecMap >( toText( subL, typeL ), typeL );
		EXPECT_EQ( sL.offsE, 3 );
		EXPECT_EQ( sL.sizeE, 4 );
		EXPECT_EQ( values( fromData< vqc_AddVecMap >( toText( addL, typeL ), typeL ).vecE ), values( addL.vecE ) );
		EXPECT_EQ( fromData< vqc_ScaleVecMap >( toText( scaleL, typeL ), typeL ).factorE, 0.125f );
	}
	// data of the first version carry no phase flag
	std::string textL = toText( pairL );
	size_t verL = textL.find( "1.01" );
	ASSERT_NE( verL, std::string::npos );
	// Swaps the version number and drops everything from the phase label on. verL + 4 skips the
	// four characters of "1.01".
	std::string oldL = textL.substr( 0, verL ) + "1.00" + textL.substr( verL + 4, textL.find( "phs avg" ) - verL - 4 );
	// pairL was written with the flag set, so false here shows that the flag is not taken from the
	// remaining data.
	EXPECT_FALSE( fromData< vqc_PairAvgVecMap >( oldL ).phsAvgE );
	EXPECT_EQ( fromData< vqc_PairAvgVecMap >( oldL ).offsE, 6 );
}

TEST_F( QuantiserMapsTest, ChainAndParallelArrays )
{
	vqc_VecMapArrChnVecMap chainL;
	vqc_VecMapPrlArrVecMap parallelL;
	EXPECT_EQ( values( chainL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 1, 2 } ) ) << "an empty chain is the identity";
	// Without members there is nothing to join, so the result is empty, unlike the chain, which
	// passes its input on.
	EXPECT_EQ( values( parallelL.map( vec( { 1, 2 } ) ) ), std::vector< float >{} );

	vqc_SubVecMap subL;
	subL.offsE = 1;
	vqc_ScaleVecMap scaleL;
	scaleL.factorE = 10.0f;
	// Both containers get the same two maps in the same order, so the differing results below come
	// from how they combine them.
	for( ebs_ObjectArr* arrL : { &chainL.vecMapArrE, &parallelL.vecMapArrE } )
	{
		arrL->append() = static_cast< const ebs_Object& >( subL );
		arrL->append() = static_cast< const ebs_Object& >( scaleL );
	}
	// In the chain each map works on the previous result: {1, 2, 3} is cut to {2, 3} and then
	// scaled to {20, 30}.
	EXPECT_EQ( values( chainL.map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 20, 30 } ) );
	// In parallel each map sees the original input and the outputs are joined in array order: {2,
	// 3} from the cut, then {10, 20, 30} from the scale.
	EXPECT_EQ( values( parallelL.map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 2, 3, 10, 20, 30 } ) );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_VecMapArrChnVecMap backL = fromData< vqc_VecMapArrChnVecMap >( toText( chainL, typeL ), typeL );
		EXPECT_EQ( values( backL.map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 20, 30 } ) );
	}
	// the unlabelled text form: object references up to "end_of_list"
	std::string textL = toText( parallelL );
	std::string subTextL = toText( *static_cast< const ebs_Object* >( parallelL.vecMapArrE[ 0 ].ptr() ) );
	size_t verL = textL.find( "1.00" );
	ASSERT_NE( verL, std::string::npos );
	// Keeps the header up to and including the version, then lists the sub vector map twice. Each
	// copy turns {1, 2, 3} into {2, 3}, hence the repeated result.
	std::string listL = textL.substr( 0, verL + 4 ) + "\n" + subTextL + "\n" + subTextL + "\nend_of_list\n";
	EXPECT_EQ( values( fromData< vqc_VecMapPrlArrVecMap >( listL ).map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 2, 3, 2, 3 } ) );

	vqc_VecMapArrChnVecMap foreignL;
	// The append stands outside errorOf: the array accepts any object, and the wrong class is
	// reported only when the chain is run.
	foreignL.vecMapArrE.append() = static_cast< const ebs_Object& >( ebs_IntArr() );
	EXPECT_NE( errorOf( [ & ] { foreignL.map( vec( { 1 } ) ); } ), "" ) << "an element that is no vector map";
}

namespace
{
	/** rows of an identity-like basis in R^n: row r is unit vector e_(indexA[ r ]) */
	ets_FloatMat unitRows( int32 nA, std::initializer_list< int32 > indexA )
	{
		// The first argument is the row length and the second the number of rows, while indexing
		// goes row first.
		ets_FloatMat mL( nA, int32( indexA.size() ) );
		mL.fill( 0.0f );
		int32 rL = 0;
		for( int32 iL : indexA ) mL[ rL++ ][ iL ] = 1.0f;
		return mL;
	}

	ets_FloatVec noiseImage( int32 nA, uint32 seedA )
	{
		// The fixed seed repeats the image from run to run. No expected value is written out for
		// it, so a library whose distribution draws other numbers does no harm.
		std::mt19937 genL( seedA );
		std::uniform_real_distribution< float > distL( 0.0f, 255.0f );
		ets_FloatVec vL( nA );
		for( int32 iL = 0; iL < nA; iL++ ) vL[ iL ] = distL( genL );
		return vL;
	}
}

TEST_F( QuantiserMapsTest, SubSpaceRemovalAndPassThrough )
{
	const ets_FloatVec inL = vec( { 1, 2, 3, 4 } );
	vqc_PrjVecMap mapL;
	// With nothing to project on, the input's share is zero and only adjVecE, added at the end,
	// can show in the output.
	EXPECT_EQ( values( mapL.map( inL ) ), ( std::vector< float >{ 0, 0, 0, 0 } ) ) << "into sub space without a sub space";
	mapL.adjVecE = vec( { 0.5f, 0, 0, -1 } );
	EXPECT_EQ( values( mapL.map( inL ) ), ( std::vector< float >{ 0.5f, 0, 0, -1 } ) );

	mapL.subSpaceE = static_cast< const ebs_Object& >( unitRows( 4, { 0, 2 } ) );
	EXPECT_EQ( values( mapL.map( inL ) ), ( std::vector< float >{ 1.5f, 2, 3, 3 } ) ) << "into sub space keeps the input";

	mapL.intoSubSpaceE = false;
	// The offset is cleared so that the residual shows alone: rows 0 and 2 of the unit basis take
	// out elements 0 and 2.
	mapL.adjVecE = ets_FloatVec();
	EXPECT_EQ( values( mapL.map( inL ) ), ( std::vector< float >{ 0, 2, 0, 4 } ) ) << "the residual after the basis rows";

	// the coefficients are taken against the input, not the running result: with the non-orthogonal
	// rows (1, 1, 0, 0) and (1, 0, 0, 0) the input (1, 2, 3, 4) gives 1 - 3 - 1, 2 - 3, 3, 4
	ets_FloatMat skewL( 4, 2 );
	skewL.fill( 0.0f );
	skewL[ 0 ][ 0 ] = 1.0f;
	skewL[ 0 ][ 1 ] = 1.0f;
	skewL[ 1 ][ 0 ] = 1.0f;
	mapL.subSpaceE = static_cast< const ebs_Object& >( skewL );
	// Both coefficients come from the input: 1 + 2 = 3 and 1. Taking the second from the running
	// result would give -2 and a first element of 0 instead of -3.
	EXPECT_EQ( values( mapL.map( inL ) ), ( std::vector< float >{ -3, -1, 3, 4 } ) );

	// the rows of a compact matrix are expanded at their offsets
	mapL.subSpaceE = static_cast< const ebs_Object& >( vision_test::oneValueCompactRow( 4, 3, 1.0f ) );
	const std::vector< float > outL = values( mapL.map( inL ) );
	ASSERT_EQ( outL.size(), 4u );
	// Only the element covered by the compact row gets a tolerance; element 0 lies outside it and
	// must come back exactly.
	EXPECT_NEAR( outL[ 3 ], 0.0f, 0.05f );
	EXPECT_EQ( outL[ 0 ], 1.0f );
}

TEST_F( QuantiserMapsTest, SubSpaceErrors )
{
	vqc_PrjVecMap mapL;
	mapL.intoSubSpaceE = false;
	// Assigning an unsuitable object succeeds; the error comes when map() first needs the basis.
	mapL.subSpaceE = static_cast< const ebs_Object& >( ebs_IntArr() );
	EXPECT_NE( errorOf( [ & ] { mapL.map( vec( { 1, 2 } ) ); } ).find( "invalid sub-space object 'ebs_IntArr'" ), std::string::npos );
	mapL.subSpaceE = static_cast< const ebs_Object& >( unitRows( 3, { 0 } ) );
	EXPECT_NE( errorOf( [ & ] { mapL.map( vec( { 1, 2 } ) ); } ).find( "sub-space vector 0 has 3 elements" ), std::string::npos )
		<< "a basis of another length would be read past the input";
	// This basis fits the input of two elements, so the error can only come from the offset of
	// three.
	mapL.subSpaceE = static_cast< const ebs_Object& >( unitRows( 2, { 1 } ) );
	mapL.adjVecE = vec( { 1, 2, 3 } );
	EXPECT_NE( errorOf( [ & ] { mapL.map( vec( { 1, 2 } ) ); } ), "" ) << "an offset of another length";
}

TEST_F( QuantiserMapsTest, SubSpaceStreams )
{
	vqc_PrjVecMap mapL;
	mapL.subSpaceE = static_cast< const ebs_Object& >( unitRows( 3, { 1 } ) );
	mapL.intoSubSpaceE = false;
	mapL.adjVecE = vec( { 0.25f, 0, 0 } );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_PrjVecMap backL = fromData< vqc_PrjVecMap >( toText( mapL, typeL ), typeL );
		EXPECT_FALSE( backL.intoSubSpaceE );
		// Removing row e_1 from {1, 2, 3} leaves {1, 0, 3}, and the offset then adds 0.25 to the
		// first element.
		EXPECT_EQ( values( backL.map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 1.25f, 0, 3 } ) );
	}
	// data of the first version carry the sub space dimension, which must be -1
	std::string textL = toText( mapL );
	const size_t verL = textL.find( "1.01" );
	ASSERT_NE( verL, std::string::npos );
	textL.replace( verL, 4, "1.00" );
	// The dimension is appended after all other fields, the place where the reader expects it in
	// version 1.00.
	EXPECT_EQ( values( fromData< vqc_PrjVecMap >( textL + "sub space dim = -1\n" ).map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 1.25f, 0, 3 } ) );
	EXPECT_NE( errorOf( [ & ] { fromData< vqc_PrjVecMap >( textL + "sub space dim = 3\n" ); } )
	               .find( "esm_InStream& vqc_PrjVecMap::read( esm_InStream& inA ):subSpaceDim != -1 no longer supported" ),
	           std::string::npos );
}

TEST_F( QuantiserMapsTest, BandSpectrumAgainstOracle )
{
	struct Case { int32 n, width; float fMin, fMax; };
	const Case casesL[] = { { 1024, -1, 0.0f, 3.1415927f }, { 1024, 32, 0.5f, 2.0f }, { 256, -1, 0.2f, 3.1415927f } };
	for( const Case& cL : casesL )
	{
		vqc_Fd2AbsVecMap mapL;
		mapL.widthE = cL.width;
		mapL.fMinE = cL.fMin;
		mapL.fMaxE = cL.fMax;
		// Length plus width makes a different seed for each case: 1023, 1056 and 255.
		const ets_FloatVec inL = noiseImage( cL.n, uint32( cL.n + cL.width ) );
		const std::vector< float > outL = values( mapL.map( inL ) );
		// Rounding guards against a root that comes out just below the whole number, which a plain
		// cast would turn into a side one too small.
		const int32 sideL = int32( std::lround( std::sqrt( double( cL.n ) ) ) );
		const std::vector< float > expectL = fd2Oracle( inL, sideL, sideL, cL.fMin, cL.fMax );
		// An empty answer means the oracle could not run; stopping here keeps that apart from a
		// wrong spectrum.
		ASSERT_FALSE( expectL.empty() ) << "python3 with numpy is needed";
		ASSERT_EQ( outL.size(), expectL.size() ) << cL.n << " " << cL.fMin;
		for( size_t iL = 0; iL < outL.size(); iL++ ) EXPECT_NEAR( outL[ iL ], expectL[ iL ], 2e-4f ) << iL;
	}
	// the whole band of a 32 x 32 image: the cells of rows 0 ... 15 closer than 16 to the centre
	int32 countL = 0;
	// The spectrum of a real image is point symmetric, so half the rows hold all magnitudes. The
	// limit is strict: row 0 is at least 16 from the centre and adds nothing, while row 1 adds the
	// 11 cells with x from 11 to 21.
	for( int32 yL = 0; yL < 16; yL++ )
		for( int32 xL = 0; xL < 32; xL++ ) countL += ( xL - 16 ) * ( xL - 16 ) + ( yL - 16 ) * ( yL - 16 ) < 256 ? 1 : 0;
	vqc_Fd2AbsVecMap fullL;
	EXPECT_EQ( fullL.map( noiseImage( 1024, 5 ) ).size(), countL );
}

TEST_F( QuantiserMapsTest, BandSpectrumShapeAndStreams )
{
	vqc_Fd2AbsVecMap mapL;
	mapL.widthE = 16;
	// 128 elements at width 16 make only 8 rows.
	EXPECT_NE( errorOf( [ & ] { mapL.map( noiseImage( 16 * 8, 1 ) ); } ), "" ) << "not square";
	mapL.widthE = -1;
	// 1000 lies between 31 * 31 = 961 and 32 * 32 = 1024, so no side can be derived from it.
	EXPECT_NE( errorOf( [ & ] { mapL.map( noiseImage( 1000, 1 ) ); } ), "" ) << "not a perfect square";
	EXPECT_NE( errorOf( [ & ] { mapL.map( noiseImage( 16, 1 ) ); } ), "" ) << "narrower than 8";
	EXPECT_NE( errorOf( [ & ] { mapL = static_cast< const ebs_Object& >( vqc_ScaleVecMap() ); } ).find( "vqc_Fd2AbsVecMap::operator=" ),
	           std::string::npos );

	mapL.fMinE = 0.75f;
	mapL.fMaxE = 2.5f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mapL, typeL );
		vqc_Fd2AbsVecMap backL = fromData< vqc_Fd2AbsVecMap >( dataL, typeL );
		// Since the text form leaves out a width of -1, the reader must arrive at -1 without
		// finding the field.
		EXPECT_EQ( backL.widthE, -1 );
		EXPECT_EQ( backL.fMinE, 0.75f );
		EXPECT_EQ( backL.fMaxE, 2.5f );
		if( typeL == esm_IO_ASCII )
		{
			EXPECT_EQ( dataL.find( "width" ), std::string::npos ) << "width -1 is not written in text";
			EXPECT_NE( dataL.find( "vqc_Fd2AbsVecMap" ), std::string::npos );
		}
	}
	const std::string textL = toText( mapL );
	esm_InMemStream inL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	ebs_ObjectRef refL;
	// The reference starts empty, so the class of the new object can come only from the name in
	// the text.
	refL.read( inL );
	ASSERT_NE( refL.ptr(), nullptr );
	EXPECT_EQ( refL.ptr()->classId().idE, vqc_Fd2AbsVecMap_ID ) << "created by class id";
}
