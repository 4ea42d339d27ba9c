// The small vector maps that prepare feature vectors for quantisation: sub
// vectors, pair averages (plain and on the circle), unit length, scale, offset.

#include <cmath>
#include <string>
#include <vector>

#include "vqc_Init.h"
#include "vqc_VecMaps.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class QuantiserMapsTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { vqc_init(); }
	};

	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL( int32( valuesA.size() ) );
		int32 iL = 0;
		for( float fL : valuesA ) vL[ iL++ ] = fL;
		return vL;
	}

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
	std::vector< float > outL = values( phaseL.map( vec( { 3.0f, -3.0f, 1.0f, 2.0f } ) ) );
	ASSERT_EQ( outL.size(), 2u );
	EXPECT_FLOAT_EQ( outL[ 0 ], -3.1415927f );
	EXPECT_FLOAT_EQ( outL[ 1 ], 1.5f );
}

TEST_F( QuantiserMapsTest, LengthScaleAndOffset )
{
	vqc_L2NormVecMap normL;
	EXPECT_EQ( values( normL.map( vec( { 3, 0, -4 } ) ) ), ( std::vector< float >{ 0.6f, 0.0f, -0.8f } ) );
	EXPECT_EQ( values( normL.map( vec( { 0, 0 } ) ) ), ( std::vector< float >{ 0, 0 } ) );

	vqc_ScaleVecMap scaleL;
	scaleL.factorE = -2.0f;
	EXPECT_EQ( values( scaleL.map( vec( { 1, 2.5f } ) ) ), ( std::vector< float >{ -2, -5 } ) );

	vqc_AddVecMap addL;
	EXPECT_EQ( values( addL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 1, 2 } ) );
	addL.vecE = vec( { 10, 20 } );
	EXPECT_EQ( values( addL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 11, 22 } ) );
	EXPECT_EQ( values( addL.map( ets_FloatVec() ) ), ( std::vector< float >{ 10, 20 } ) );
	EXPECT_NE( errorOf( [ & ] { addL.map( vec( { 1, 2, 3 } ) ); } ), "" );

	vqc_IdentityVecMap idL;
	EXPECT_EQ( values( idL.map( vec( { 7, 8 } ) ) ), ( std::vector< float >{ 7, 8 } ) );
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
	std::string oldL = textL.substr( 0, verL ) + "1.00" + textL.substr( verL + 4, textL.find( "phs avg" ) - verL - 4 );
	EXPECT_FALSE( fromData< vqc_PairAvgVecMap >( oldL ).phsAvgE );
	EXPECT_EQ( fromData< vqc_PairAvgVecMap >( oldL ).offsE, 6 );
}

TEST_F( QuantiserMapsTest, ChainAndParallelArrays )
{
	vqc_VecMapArrChnVecMap chainL;
	vqc_VecMapPrlArrVecMap parallelL;
	EXPECT_EQ( values( chainL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 1, 2 } ) ) << "an empty chain is the identity";
	EXPECT_EQ( values( parallelL.map( vec( { 1, 2 } ) ) ), std::vector< float >{} );

	vqc_SubVecMap subL;
	subL.offsE = 1;
	vqc_ScaleVecMap scaleL;
	scaleL.factorE = 10.0f;
	for( ebs_ObjectArr* arrL : { &chainL.vecMapArrE, &parallelL.vecMapArrE } )
	{
		arrL->append() = static_cast< const ebs_Object& >( subL );
		arrL->append() = static_cast< const ebs_Object& >( scaleL );
	}
	EXPECT_EQ( values( chainL.map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 20, 30 } ) );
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
	std::string listL = textL.substr( 0, verL + 4 ) + "\n" + subTextL + "\n" + subTextL + "\nend_of_list\n";
	EXPECT_EQ( values( fromData< vqc_VecMapPrlArrVecMap >( listL ).map( vec( { 1, 2, 3 } ) ) ), ( std::vector< float >{ 2, 3, 2, 3 } ) );

	vqc_VecMapArrChnVecMap foreignL;
	foreignL.vecMapArrE.append() = static_cast< const ebs_Object& >( ebs_IntArr() );
	EXPECT_NE( errorOf( [ & ] { foreignL.map( vec( { 1 } ) ); } ), "" ) << "an element that is no vector map";
}
