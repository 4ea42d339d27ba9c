// Int8 networks: the tanh, clip, rectify and norm layers, requantisation of the integer
// convolution, conv-pool and full layers, the 16-bit lane form of the dot product, networks
// converted from float ones (close to the float output, no allocation per call) and the
// stream forms.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>

#include "alloc_counter.h"
#include "vin_Init.h"
#include "vin_Int8Layers.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;


namespace
{
	class VinInt8Test : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	vin_Int8Image row( std::initializer_list< int > valuesA, int32 expA )
	{
		vin_Int8Image iL;
		iL.size( int32( valuesA.size() ), 1, 0, expA );
		int32 kL = 0;
		for( int vL : valuesA ) iL.at( kL++, 0 ) = int8( vL );
		return iL;
	}

	vin_Int8Image run( const vin_Int8Net& netA, const vin_Int8Image& frontA )
	{
		ebs_ObjectStack stackL;
		vin_Int8Image rL;
		rL.size( netA.rArea().w, netA.rArea().h, 0, 0 );
		netA.fwdMap( frontA, rL, stackL );
		EXPECT_EQ( stackL.size(), 0 );
		return rL;
	}

	template< class Layer > Layer areaOf( int32 wA )
	{
		Layer lL;
		lL.rAreaE = vin_ImageSize( wA, 1 );
		return lL;
	}

	template< class T > T roundTrip( const T& objA, esm_IOType typeA ) { return fromData< T >( toText( objA, typeA ), typeA ); }
}

TEST_F( VinInt8Test, AreaLayers )
{
	struct Case
	{
		const char* layer;
		int32 frontExp;
		std::initializer_list< int > front, rear;
		int32 rearExp;
	};
	const Case casesL[] = {
		{ "tanh", 0, { 0, 127, -127, 1 }, { 0, 127, -128, 97 }, -7 },
		{ "tanh", -7, { 64, -64, 0, 127 }, { 59, -59, 0, 97 }, -7 },
		{ "clip", -7, { 100, -128, 127, 0 }, { 100, -128, 127, 0 }, -7 },
		{ "clip", -6, { 100, -100, 64, 3 }, { 64, -64, 64, 3 }, -6 },
		{ "clip", 2, { 100, -100, 64, 3 }, { 0, 0, 0, 0 }, 2 },
		{ "rlin", -3, { 100, -100, 0, -1 }, { 100, 0, 0, 0 }, -3 },
	};
	for( const Case& cL : casesL )
	{
		vin_Int8Image rL;
		const vin_Int8Image fL = row( cL.front, cL.frontExp );
		if( std::string( cL.layer ) == "tanh" ) rL = run( areaOf< vin_TanhInt8Layer >( 4 ), fL );
		else if( std::string( cL.layer ) == "clip" ) rL = run( areaOf< vin_ClinActInt8Layer >( 4 ), fL );
		else rL = run( areaOf< vin_RlinActInt8Layer >( 4 ), fL );
		EXPECT_EQ( rL.expE, cL.rearExp ) << cL.layer << " at " << cL.frontExp;
		int32 kL = 0;
		for( int vL : cL.rear ) EXPECT_EQ( int( rL.at( kL++, 0 ) ), vL ) << cL.layer << " at " << cL.frontExp << " value " << kL - 1;
	}
	// biased: 2^-6 * 32 + 2^-7 * 64 = 1
	vin_BiasedTanhInt8Layer bL = areaOf< vin_BiasedTanhInt8Layer >( 1 );
	bL.biasE = row( { 32 }, -6 );
	EXPECT_EQ( int( run( bL, row( { 64 }, -7 ) ).at( 0, 0 ) ), int( std::nearbyint( 128.0 * std::tanh( 1.0 ) ) ) );
}

TEST_F( VinInt8Test, RequantisationRoundsHalfUp )
{
	struct Case
	{
		int32 acc, shift, want;
	};
	const Case casesL[] = { { 3, 1, 2 }, { -3, 1, -1 }, { 5, 0, 5 }, { 300, 0, 127 }, { -300, 0, -128 }, { 383, 2, 96 },
	                        { 2147483647, 31, 1 }, { -2147483647 - 1, 31, -1 }, { 1 << 20, 40, 0 }, { 3, -2, 12 }, { 3, -40, 127 } };
	for( const Case& cL : casesL ) EXPECT_EQ( int( vin_requantize( cL.acc, cL.shift ) ), cL.want ) << cL.acc << " >> " << cL.shift;
	// exponents read from a stream give any shift: it is held where the result no longer changes
	EXPECT_EQ( 5, vin_requantShift( 10, 2, 3 ) );
	EXPECT_EQ( 64, vin_requantShift( 2147483642, -8388614, 0 ) );
	EXPECT_EQ( -64, vin_requantShift( -2147483647 - 1, 5, 5 ) );
	for( int32 accL : { 1, -1, 1000, -100000 } )
	{
		EXPECT_EQ( vin_requantize( accL, 62 ), vin_requantize( accL, 64 ) ) << accL;
		EXPECT_EQ( vin_requantize( accL, -17 ), vin_requantize( accL, -64 ) ) << accL;
	}
}

TEST_F( VinInt8Test, NormLayer )
{
	vin_BundledNormInt8Layer nL;
	nL.rAreaE = vin_ImageSize( 4, 1 );
	nL.fBundleE = 2;
	nL.xBundlesE = 2;
	nL.groundE = 0.01f;
	const vin_Int8Image rL = run( nL, row( { 60, 80, 0, 0 }, -7 ) );
	EXPECT_EQ( rL.expE, -7 );
	EXPECT_EQ( int( rL.at( 0, 0 ) ), 76 );
	EXPECT_EQ( int( rL.at( 1, 0 ) ), 102 );
	EXPECT_EQ( int( rL.at( 2, 0 ) ), 0 );
	EXPECT_EQ( int( rL.at( 3, 0 ) ), 0 );
	// no ground: a zero bundle stays zero
	nL.groundE = 0.0f;
	EXPECT_EQ( int( run( nL, row( { 0, 0, 0, 0 }, -7 ) ).at( 0, 0 ) ), 0 );
}

TEST_F( VinInt8Test, LaneSumsDifferOnlyForTwoFullNegativePairs )
{
	std::mt19937 rngL( 12 );
	std::uniform_int_distribution< int > dL( -128, 127 );
	int8 aL[ 32 ], bL[ 32 ];
	for( int32 tL = 0; tL < 2000; tL++ )
	{
		int32 exactL = 0;
		for( int32 kL = 0; kL < 32; kL++ )
		{
			aL[ kL ] = int8( dL( rngL ) );
			bL[ kL ] = int8( dL( rngL ) );
			exactL += int32( aL[ kL ] ) * bL[ kL ];
		}
		// a lane pair is never both -128 * -128 here unless drawn: then the exact sum differs by 65536
		bool wrapL = false;
		for( int32 blkL = 0; blkL < 32; blkL += 16 )
			for( int32 lL = 0; lL < 8; lL++ )
				wrapL = wrapL || ( aL[ blkL + lL ] == -128 && bL[ blkL + lL ] == -128 && aL[ blkL + lL + 8 ] == -128 && bL[ blkL + lL + 8 ] == -128 );
		if( !wrapL )
		{
			ASSERT_EQ( vin_blockDot( aL, bL, 32 ), exactL );
		}
	}
	for( int8& vL : aL ) vL = 1;
	for( int8& vL : bL ) vL = 1;
	aL[ 3 ] = bL[ 3 ] = aL[ 11 ] = bL[ 11 ] = -128;
	EXPECT_EQ( vin_blockDot( aL, bL, 32 ), 30 - 32768 );
}

TEST_F( VinInt8Test, BlockModeChangesTheConvolutionOnlyForWrappingLanes )
{
	vin_BundledConvInt8Layer cL;
	cL.fBundleE = 1;
	cL.rBundleE = 1;
	cL.kernelSizeE = vin_ImageSize( 16, 1 );
	cL.fAreaE = vin_ImageSize( 16, 1 );
	cL.rSizeE = vin_ImageSize( 1, 1 );
	cL.rAreaE = vin_ImageSize( 1, 1 );
	cL.rExpE = 8;
	cL.weightImageArrE.size( 1 );
	cL.weightImageArrE[ 0 ].size( 16, 1, 1, 0 );
	cL.weightImageArrE[ 0 ].at( 2, 0 ) = cL.weightImageArrE[ 0 ].at( 10, 0 ) = -128;
	vin_Int8Image fL;
	fL.size( 16, 1, 2, 0 );
	fL.at( 2, 0 ) = fL.at( 10, 0 ) = -128;
	cL.blockModeE = 0;
	const int exactL = run( cL, fL ).at( 0, 0 ); // (32768 + 28 + 128) >> 8
	vin_BundledConvInt8Layer blockL = roundTrip( cL, esm_IO_BINARY );
	EXPECT_EQ( blockL.blockModeE, 3 );
	EXPECT_EQ( exactL, 127 );
	EXPECT_EQ( int( run( blockL, fL ).at( 0, 0 ) ), ( -32768 + 28 + 128 ) >> 8 );
	fL.at( 10, 0 ) = -127;
	EXPECT_EQ( run( blockL, fL ).at( 0, 0 ), run( cL, fL ).at( 0, 0 ) );
}

TEST_F( VinInt8Test, ConvertedNetworksFollowTheFloatOnes )
{
	std::mt19937 rngL( 13 );
	std::ostringstream oL;
	vin_NetStack netL = smallNet( rngL, oL );
	ebs_ObjectRef refL = netL.convertToInt8();
	ASSERT_TRUE( refL->isKindOf( vin_classId( vin_Int8NetStack_ID ) ) );
	const vin_Int8NetStack& int8L = static_cast< const vin_Int8NetStack& >( *refL.ptr() );
	ASSERT_EQ( int8L.layers(), 4 );
	EXPECT_TRUE( int8L.fArea().equals( netL.fArea() ) );
	double worstL = 0.0;
	for( int32 tL = 0; tL < 40; tL++ )
	{
		const vin_Image fL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
		vin_Int8Image qL;
		qL = fL;
		vin_Image rL( netL.rArea(), 0.0f );
		netL.fwdMap( fL, rL );
		ebs_ObjectStack stackL;
		vin_Int8Image r8L;
		r8L.size( 2, 1, 0, 0 );
		int8L.fwdMap( qL, r8L, stackL );
		EXPECT_EQ( r8L.expE, -7 );
		ets_FloatVec vL;
		r8L.toVec( vL );
		for( int32 kL = 0; kL < 2; kL++ ) worstL = std::max( worstL, double( std::fabs( vL[ kL ] - rL.data()[ kL ] ) ) );
		EXPECT_EQ( int8L.fwdValue( qL ), float( r8L.at( 0, 0 ) ) / 128.0f );
	}
	EXPECT_LT( worstL, 0.06 );
	// the converted network streams in both forms and runs the same after reading
	const vin_Image fL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
	vin_Int8Image qL;
	qL = fL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vin_Int8NetStack backL = roundTrip( int8L, tL );
		EXPECT_EQ( backL.fwdValue( qL ), int8L.fwdValue( qL ) );
	}
	EXPECT_NE( toText( int8L.layer( 0 ) ).find( "\tr exp =            -6\n\tf bundle =" ), std::string::npos ) << toText( int8L.layer( 0 ) );
}

TEST_F( VinInt8Test, RunsWithoutAllocatingFromThePool )
{
	std::mt19937 rngL( 14 );
	std::ostringstream oL;
	vin_NetStack netL = smallNet( rngL, oL );
	netL.layerArrE.append() = maxPool( 1, vin_ImageSize( 2, 1 ), ets_Int2DVec( 1, 1 ), vin_ImageSize( 1, 1 ), oL );
	ebs_ObjectRef refL = netL.convertToInt8();
	const vin_Int8Net& int8L = static_cast< const vin_Int8Net& >( *refL.ptr() );
	vin_Int8Image qL;
	qL = randomImage( netL.fArea().w, netL.fArea().h, rngL );
	ebs_ObjectStack stackL;
	vin_Int8Image rL;
	rL.size( 1, 1, 0, 0 );
	int8L.fwdMap( qL, rL, stackL );
	const int8 firstL = rL.at( 0, 0 );
	allocationsG = 0;
	countingG = true;
	for( int32 kL = 0; kL < 5; kL++ ) int8L.fwdMap( qL, rL, stackL );
	countingG = false;
	EXPECT_EQ( allocationsG.load(), 0 );
	EXPECT_EQ( rL.at( 0, 0 ), firstL );
	EXPECT_EQ( stackL.size(), 0 );
}

TEST_F( VinInt8Test, ErrorsReturnTheBorrowedObjects )
{
	vin_BundledConvInt8Layer cL;
	cL.fBundleE = 1;
	cL.rBundleE = 1;
	cL.kernelSizeE = vin_ImageSize( 2, 1 );
	cL.fAreaE = vin_ImageSize( 3, 1 );
	cL.rSizeE = vin_ImageSize( 2, 1 );
	cL.rAreaE = vin_ImageSize( 2, 1 );
	cL.weightImageArrE.size( 1 );
	cL.weightImageArrE[ 0 ].size( 2, 1, 1, 0 );
	ebs_ObjectStack stackL;
	vin_Int8Image fL, rL;
	fL.size( 2, 1, 0, 0 );
	rL.size( 2, 1, 0, 0 );
	EXPECT_NE( errorOf( [ & ] { cL.fwdMap( fL, rL, stackL ); } ).find( "does not fit" ), std::string::npos );
	EXPECT_EQ( stackL.size(), 0 );
	cL.weightImageArrE.clear();
	fL.size( 3, 1, 0, 0 );
	EXPECT_NE( errorOf( [ & ] { cL.fwdMap( fL, rL, stackL ); } ).find( "0 weight images where 1 are needed" ), std::string::npos );
	vin_Int8NetStack emptyL;
	EXPECT_EQ( errorText( [ & ] { emptyL.rArea(); } ), "const vin_ImageSize& vin_Int8NetStack::rArea() const:\nnetwork is empty" );
	EXPECT_NE( errorOf( [] { fromData< vin_Int8NetStack >( "vin_Int8NetStack 1.00 { layers = 3 }" ); } ).find( "'}' expected" ), std::string::npos );
}
