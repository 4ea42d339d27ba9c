/*
 * Checks ebs_Phase, an angle held in 16 bits where 65536 steps make a full turn, so that overflow
 * is the natural wrap. Angles are computed from coordinates, turned into sine and cosine through
 * tables, and written to and read from streams, each compared with the double-precision result or
 * with exact values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include "ebs_Init.h"
#include "ebs_Phase.h"
#include "esm_MemStream.h"
#include "vision_test_util.h"

namespace
{
	class Phase : public testing::Test
	{
	protected:
		void SetUp() override { ebs_init(); }
	};
}

TEST_F( Phase, AngleOfComplexNumbers )
{
	struct Case { float x, y; int value; };
	// A quarter turn is 16384 steps. The slope 1/2 is 26.565 degrees or 4836 steps, so ( 2, -1 )
	// lies that far below the full turn. The origin has no direction and is expected to give 0.
	const Case casesL[] = {
		{ 1, 0, 0 }, { 0, 1, 16384 }, { -1, 0, 32768 }, { 0, -1, 49152 }, { 1, 1, 8192 }, { -1, -1, 40960 },
		{ 0, 0, 0 }, { -0.0f, 1, 16384 }, { 2, -1, 65536 - 4836 }, { -1, 2, 16384 + 4836 }, { 1, -2, 49152 + 4836 },
	};
	for( const Case& cL : casesL )
	{
		ebs_Phase pL;
		pL.set( cL.x, cL.y );
		EXPECT_EQ( int( pL.value() ), cL.value ) << cL.x << "," << cL.y;
		if( cL.x != 0 || cL.y != 0 )
		{
			double expectL = std::atan2( double( cL.y ), double( cL.x ) );
			// Read as int16, 49152 becomes -16384, that is -pi/2, as atan2 gives it.
			double gotL = int16( pL.value() ) * M_PI / 32768.0;
			// At ( -1, 0 ) the phase gives -pi and atan2 +pi; remainder() folds the difference of
			// a full turn to 0.
			EXPECT_NEAR( std::remainder( gotL - expectL, 2 * M_PI ), 0.0, 1e-4 );
		}
	}
}

TEST_F( Phase, TablesAndFirstOrderSineCosine )
{
	EXPECT_EQ( ebs_atanTable()[ 16384 ], 8192 );
	EXPECT_EQ( ebs_atanTable()[ 0 ], 0 );
	// The factor is 2 pi / 512: each entry covers 128 steps and holds the value at the middle of
	// its bin.
	EXPECT_EQ( ebs_sinTable()[ 0 ], float( std::sin( 0.5 * 0.01227184630308513 ) ) );
	EXPECT_EQ( ebs_cosTable()[ 511 ], float( std::cos( 511.5 * 0.01227184630308513 ) ) );
	EXPECT_NEAR( ebs_Phase( 0 ).sin(), 0.0f, 1e-6 );
	EXPECT_NEAR( ebs_Phase( 0 ).cos(), 1.0f, 1e-4 ); // first order around the bin centre at 64
	// The odd stride lands at changing offsets within the bins.
	for( int vL = 0; vL < 65536; vL += 997 )
	{
		ebs_Phase pL( static_cast< uint16 >( vL ) );
		double aL = vL * 2 * M_PI / 65536.0;
		// At most 64 steps from the centre, or 0.00614 rad, the neglected second-order term is
		// about 1.9e-5.
		EXPECT_NEAR( pL.sin(), std::sin( aL ), 2e-5 ) << vL;
		EXPECT_NEAR( pL.cos(), std::cos( aL ), 2e-5 ) << vL;
	}
	ebs_Phase pL( 16384 + 5 );
	// 16389 falls in bin 128, 59 steps before its centre. The comparison is exact, so the mix of
	// float and double matters.
	float expectL = float( double( ebs_sinTable()[ 128 ] ) + double( ebs_cosTable()[ 128 ] * float( 5 - 64 ) ) * 9.587379924285257e-05 );
	EXPECT_EQ( pL.sin(), expectL );
}

TEST_F( Phase, StreamForms )
{
	esm_OutMemStream outL( esm_IO_ASCII );
	ebs_Phase( 32768 ).write( outL );
	ebs_Phase( 16384 ).write( outL );
	ebs_Phase( 1 ).write( outL );
	std::string textL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	// The upper half turn is written as negative, hence -1PI for 32768.
	EXPECT_EQ( textL, "-1PI 0.5PI 3.05176e-05PI " );
	esm_InMemStream inL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	ebs_Phase pL;
	pL.read( inL );
	EXPECT_EQ( pL.value(), 32768 );
	pL.read( inL );
	EXPECT_EQ( pL.value(), 16384 );
	pL.read( inL );
	EXPECT_EQ( pL.value(), 1 );
	esm_InMemStream oneL( "1PI", 3, esm_IO_ASCII );
	pL.read( oneL );
	EXPECT_EQ( pL.value(), 32768 );
	// text phases wrap modulo two pi, large and negative ones too; no number is refused
	struct Case
	{
		const char* text;
		// For example 3PI is 98304 steps, less 65536 leaves 32768; -0.5PI is -16384 and wraps to
		// 49152.
		int32 value;
	} casesL[] = { { "3PI", 32768 }, { "-0.5PI", 49152 }, { "4.5PI", 16384 }, { "1e15PI", 0 }, { "-3.05176e-05PI", 65535 } };
	for( const Case& cL : casesL )
	{
		esm_InMemStream inCaseL( cL.text, int64( std::strlen( cL.text ) ), esm_IO_ASCII );
		pL.read( inCaseL );
		EXPECT_EQ( cL.value, pL.value() ) << cL.text;
	}
	for( const char* badL : { "1e39PI", "-1e39PI" } )  // beyond float: infinite
	{
		esm_InMemStream inBadL( badL, int64( std::strlen( badL ) ), esm_IO_ASCII );
		EXPECT_NE( std::string::npos, vision_test::errorOf( [ & ] { pL.read( inBadL ); } ).find( "invalid phase" ) ) << badL;
	}

	esm_OutMemStream binL( esm_IO_BINARY );
	ebs_Phase( 0xFFFE ).write( binL );
	EXPECT_EQ( binL.tellp(), 2 );
	// The low byte comes first.
	EXPECT_EQ( binL.data()[ 0 ], 0xFE );
	esm_InMemStream binInL( binL.data(), 2, esm_IO_BINARY );
	pL.read( binInL );
	EXPECT_EQ( pL.value(), 0xFFFE );
}
