// Vector maps of the similarity library: identity, sub-vectors, translation and the
// hyperspherical coordinates (both directions, against hand-worked values and each other).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "vfs_Init.h"
#include "vfs_VectorMaps.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	class VectorMapTest : public testing::Test
	{
	protected:
		void SetUp() override { vfs_init(); }
	};

	ets_FloatVec vec( const std::vector< float >& valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	// Copying into a std::vector lets one EXPECT_EQ compare length and elements and print both
	// sides on failure.
	std::vector< float > values( const ets_FloatVec& vA ) { return std::vector< float >( vA.data(), vA.data() + vA.size() ); }

	vfs_SubVecMap sub( int32 offsetA, int32 sizeA )
	{
		vfs_SubVecMap mL;
		mL.offsetE = offsetA;
		mL.sizeE = sizeA;
		return mL;
	}
}

TEST_F( VectorMapTest, SubVectorsAndTranslation )
{
	const ets_FloatVec inL = vec( { 10, 11, 12, 13, 14 } );
	// Size -1 means everything from the offset on. Offset 5 equals the input length and gives an
	// empty vector, not an error. A negative offset counts as 0 and leaves the size alone: -2 with
	// size 3 yields the first three elements, not just one.
	struct Case { int32 offset, size; std::vector< float > want; };
	for( const Case& cL : { Case{ 2, -1, { 12, 13, 14 } }, Case{ 0, 2, { 10, 11 } }, Case{ 5, -1, {} }, Case{ 1, 0, {} },
	                        Case{ -2, 3, { 10, 11, 12 } } } )
		EXPECT_EQ( values( sub( cL.offset, cL.size ).map( inL ) ), cL.want ) << cL.offset << "," << cL.size;
	// The range has to fit in the five elements: 4 + 3 = 7 and 0 + 6 = 6 reach too far, and offset
	// 7 lies behind the end even though its size is open.
	for( const auto& badL : { std::pair< int32, int32 >{ 4, 3 }, { 0, 6 }, { 7, -1 } } )
		EXPECT_NE( errorOf( [ & ] { sub( badL.first, badL.second ).map( inL ); } ).find( "ets_VectorMap& vfs_SubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninput vector too small" ), std::string::npos );

	vfs_TransVecMap tL;
	EXPECT_EQ( values( tL.map( inL ) ), values( inL ) ) << "an empty vec leaves the input";
	// The vector is added element by element, 10 + 1 = 11 and 12 + 0.5 = 12.5, so lengths have to
	// agree once it is not empty.
	tL.vecE = vec( { 1, -1, 0.5f, 0, 2 } );
	EXPECT_EQ( values( tL.map( inL ) ), ( std::vector< float >{ 11, 10, 12.5f, 13, 16 } ) );
	EXPECT_NE( errorOf( [ & ] { tL.map( vec( { 1, 2 } ) ); } ), "" ) << "different lengths";
	EXPECT_EQ( values( vfs_IdentityMap().map( inL ) ), values( inL ) );
	// Input and output are the same object here, and the result is shorter than the input. The map
	// must therefore read its elements before the resize or overwriting destroys them.
	ets_FloatVec sameL = inL;
	sub( 1, 2 ).map( sameL, sameL );
	EXPECT_EQ( values( sameL ), ( std::vector< float >{ 11, 12 } ) ) << "in place";
}

TEST_F( VectorMapTest, PolarCoordinatesBothWays )
{
	// A default map converts to polar form; the second one is switched to the way back. The output
	// has as many elements as the input, angles first and the length last.
	vfs_PolarMap toL, fromL;
	fromL.toPolarE = false;
	// (3, 4) -> (asin(0.6), 5) and back
	const ets_FloatVec pL = toL.map( vec( { 3, 4 } ) );
	ASSERT_EQ( pL.size(), 2 );
	EXPECT_NEAR( pL[ 0 ], std::asin( 0.6 ), 1e-6 );
	EXPECT_NEAR( pL[ 1 ], 5.0f, 1e-6f );
	const ets_FloatVec backL = fromL.map( pL );
	EXPECT_NEAR( backL[ 0 ], 3.0f, 1e-5f );
	EXPECT_NEAR( backL[ 1 ], 4.0f, 1e-5f );
	// At the origin the length is 0 and a quotient would be 0 / 0; angle and length are both
	// expected as exact zeros.
	EXPECT_EQ( values( toL.map( vec( { 0, 0 } ) ) ), ( std::vector< float >{ 0, 0 } ) );
	EXPECT_EQ( fromL.map( ets_FloatVec() ).size(), 0 );
	// a zero coordinate before others: its angle is 0 and the later angles are those of the rest
	const std::vector< std::vector< float > > withZerosL = { { 0, 0.6f, 0.8f }, { 0, 0, 3, 4 }, { 1, 0, 2, 2 }, { 0, -3, 0, 4 }, { 2, 0, 0, -1 } };
	for( const std::vector< float >& xL : withZerosL )
	{
		// Each angle is the arc sine of a coordinate over the length of the part that starts
		// there. Leading zeros leave that length intact, while zeros at the end can make it 0, so
		// each element is checked to be finite before the way back.
		const ets_FloatVec polarL = toL.map( vec( xL ) );
		for( int32 iL = 0; iL < polarL.size(); iL++ ) EXPECT_TRUE( std::isfinite( polarL[ iL ] ) ) << "element " << iL;
		const ets_FloatVec againL = fromL.map( polarL );
		ASSERT_EQ( againL.size(), int32( xL.size() ) );
		for( int32 iL = 0; iL < againL.size(); iL++ ) EXPECT_NEAR( againL[ iL ], xL[ size_t( iL ) ], 1e-5f ) << "element " << iL << " of " << ::testing::PrintToString( xL );
	}
	// The first angle is asin(0 / 1) = 0, and the second is asin(0.6 / 1), just as if the leading
	// zero were absent.
	EXPECT_NEAR( toL.map( vec( { 0, 0.6f, 0.8f } ) )[ 1 ], std::asin( 0.6 ), 1e-6 );
	// negative last coordinate: the second-to-last angle is reflected so that the way back works
	std::mt19937 randomL( 9 );
	std::uniform_real_distribution< float > uL( -5.0f, 5.0f );
	for( int32 roundL = 0; roundL < 200; roundL++ )
	{
		// Dimensions run from 2 to 6, each used in 40 of the 200 rounds.
		const int32 nL = 2 + roundL % 5;
		ets_FloatVec xL;
		for( int32 iL = 0; iL < nL; iL++ ) xL.append( uL( randomL ) );
		// The conversion overwrites this copy, and xL stays untouched for the comparisons.
		ets_FloatVec polarL = xL;
		toL.map( polarL, polarL ); // in place
		double sqL = 0.0;
		for( float fL : values( xL ) ) sqL += double( fL ) * fL;
		EXPECT_NEAR( polarL[ nL - 1 ], std::sqrt( sqL ), 1e-4 );
		const ets_FloatVec againL = fromL.map( polarL );
		// The tolerance is wider than above because near 90 degrees a tiny rounding error in the
		// sine becomes a much larger one in the angle.
		for( int32 iL = 0; iL < nL; iL++ ) EXPECT_NEAR( againL[ iL ], xL[ iL ], 2e-3f ) << roundL << " element " << iL;
	}
}

TEST_F( VectorMapTest, StreamFormsFactoryAndAssignment )
{
	vfs_SubVecMap sL = sub( 3, 7 );
	vfs_TransVecMap tL;
	tL.vecE = vec( { 1.5f, -2 } );
	vfs_PolarMap pL;
	// The opposite of the default is stored, so a flag that is not written or not read shows up.
	pL.toPolarE = false;
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_EQ( fromData< vfs_SubVecMap >( toText( sL, ioL ), ioL ).sizeE, 7 );
		EXPECT_EQ( values( fromData< vfs_TransVecMap >( toText( tL, ioL ), ioL ).vecE ), values( tL.vecE ) );
		EXPECT_FALSE( fromData< vfs_PolarMap >( toText( pL, ioL ), ioL ).toPolarE );
		// The identity map offers no setting to compare, so its whole written form is compared
		// instead.
		EXPECT_EQ( toText( fromData< vfs_IdentityMap >( toText( vfs_IdentityMap(), ioL ), ioL ), ioL ), toText( vfs_IdentityMap(), ioL ) );
	}
	// The exact spacing is part of the expected text form, so a change in the padding fails here.
	EXPECT_NE( toText( sL ).find( "offset = 3\nsize =   7\n" ), std::string::npos ) << toText( sL );
	EXPECT_NE( toText( pL ).find( "to polar = false" ), std::string::npos );
	const std::vector< std::pair< uint32, std::string > > idsL = { { vfs_PolarMap_ID, "vfs_PolarMap" }, { vfs_IdentityMap_ID, "vfs_IdentityMap" },
	                                                               { vfs_SubVecMap_ID, "vfs_SubVecMap" }, { vfs_TransVecMap_ID, "vfs_TransVecMap" } };
	for( const auto& iL : idsL )
	{
		// Each id must yield its own class; the new object belongs to the caller.
		ebs_Object* oL = vfs_create( iL.first );
		EXPECT_EQ( std::string( oL->classId().nameE ), iL.second );
		delete oL;
	}
	vfs_SubVecMap copyL;
	// The cast selects the assignment from a general object, which copies from its own class and
	// refuses others with a message naming both classes.
	static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( sL );
	EXPECT_EQ( copyL.offsetE, 3 );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( copyL ) = pL; } ).find( "ebs_Object& vfs_SubVecMap::operator=( const ebs_Object& objectA ) : cannot convert class 'vfs_PolarMap&' into 'vfs_SubVecMap&'" ), std::string::npos );
}
