// The 32 x 32 Fourier patch map: the twiddle table, the fixed-point 32-point transform against a
// double-precision DFT, the frequency band's cells, the features of pure cosine patches, the
// refusals and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_NumImages.h"
#include "vision_test_util.h"
#include "vop_FourierMaps.h"
#include "vop_Init.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	class FourierTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			eim_init();
			vop_init();
		}
	};

	const double kPi = 3.141592653589793;

	/** a 32 x 32 cosine patch of fx cycles across and fy cycles down */
	eim_ByteImage cosine( int32 fxA, int32 fyA )
	{
		eim_ByteImage iL( 32, 32, true );
		for( int32 yL = 0; yL < 32; yL++ )
			for( int32 xL = 0; xL < 32; xL++ )
				iL.pixel( xL, yL ) = uint8( std::lround( 128.0 + 100.0 * std::cos( 2.0 * kPi * ( fxA * xL + fyA * yL ) / 32.0 ) ) );
		return iL;
	}

	vop_Fourier32ImgVecMap band( float fMinA, float fMaxA, bool normalizeA = true )
	{
		vop_Fourier32ImgVecMap mL;
		mL.fMinE = fMinA;
		mL.fMaxE = fMaxA;
		mL.normalizeE = normalizeA;
		return mL;
	}
}

TEST_F( FourierTest, TwiddlesAreTheRoundedSine )
{
	const std::vector< int32 > firstL = { 0, 6393, 12540, 18205, 23170, 27246, 30274, 32138, 32768 };
	for( int32 kL = 0; kL < 24; kL++ )
	{
		EXPECT_EQ( vop_twiddleG[ kL ], int32( std::lround( 32768.0 * std::sin( 2.0 * kPi * kL / 32.0 ) ) ) ) << kL;
		if( kL < 9 ) { EXPECT_EQ( vop_twiddleG[ kL ], firstL[ size_t( kL ) ] ); }
	}
}

TEST_F( FourierTest, TransformMatchesAScaledDftWithTheZeroFrequencyInTheMiddle )
{
	std::mt19937 randomL( 5 );
	for( int32 roundL = 0; roundL < 20; roundL++ )
	{
		vop_Complex16 dataL[ 32 ];
		std::vector< std::complex< double > > inL( 32 );
		const int32 ampL = roundL < 10 ? 32767 : 2000;
		for( int32 iL = 0; iL < 32; iL++ )
		{
			dataL[ iL ].re = int16( int32( randomL() % uint32( 2 * ampL ) ) - ampL );
			dataL[ iL ].im = int16( roundL % 2 == 0 ? 0 : int32( randomL() % uint32( 2 * ampL ) ) - ampL );
			inL[ size_t( iL ) ] = { double( dataL[ iL ].re ), double( dataL[ iL ].im ) };
		}
		vop_fft32( dataL );
		for( int32 kL = 0; kL < 32; kL++ )
		{
			// index k holds frequency k - 16
			std::complex< double > sumL = 0.0;
			for( int32 nL = 0; nL < 32; nL++ ) sumL += inL[ size_t( nL ) ] * std::polar( 1.0, -2.0 * kPi * ( kL - 16 ) * nL / 32.0 );
			sumL /= 32.0;
			EXPECT_NEAR( dataL[ kL ].re, sumL.real(), 3.0 ) << roundL << " k " << kL;
			EXPECT_NEAR( dataL[ kL ].im, sumL.imag(), 3.0 ) << roundL << " k " << kL;
		}
	}
}

TEST_F( FourierTest, BandSelectsTheCellsOfItsRing )
{
	// f min 0, f max pi: every scanned cell below radius 16 (r2 < 4096), 381 of them
	EXPECT_EQ( band( 0.0f, float( kPi ) ).cellIndices().size(), 381u );
	EXPECT_EQ( band( float( kPi / 4 ), float( kPi / 2 ) ).cellIndices().size(), 70u );
	EXPECT_TRUE( band( 1.0f, 1.0f ).cellIndices().empty() );
	EXPECT_TRUE( band( 2.0f, 1.0f ).cellIndices().empty() );
	EXPECT_TRUE( vop_Fourier32ImgVecMap().cellIndices().empty() ) << "the default band is empty";
	// the zero frequency (row 16, column 16) is never among them
	const vop_Fourier32ImgVecMap wideL = band( 0.0f, 100.0f );
	for( int32 idxL : wideL.cellIndices() ) EXPECT_NE( idxL, 16 + 32 * 16 );
	ets_FloatVec vL;
	band( 2.0f, 1.0f ).map( cosine( 3, 0 ), vL );
	EXPECT_EQ( vL.size(), 0 );
}

TEST_F( FourierTest, ACosinePatchPeaksAtItsFrequency )
{
	const vop_Fourier32ImgVecMap mL = band( 0.0f, float( kPi ), false );
	const std::vector< int32 >& cellsL = mL.cellIndices();
	struct Case { int32 fx, fy; };
	// vertical frequency 0 is never scanned: every case has a vertical part
	for( const Case& cL : { Case{ -4, 1 }, Case{ 0, 5 }, Case{ 3, 2 }, Case{ 6, -3 } } )
	{
		ets_FloatVec vL;
		mL.map( cosine( cL.fx, cL.fy ), vL );
		ASSERT_EQ( vL.size(), int32( cellsL.size() ) );
		int32 bestL = 0;
		for( int32 kL = 1; kL < vL.size(); kL++ ) if( vL[ kL ] > vL[ bestL ] ) bestL = kL;
		// row b - 16 is the horizontal frequency and column a - 16 the vertical one (or their mirror)
		const int32 aL = cellsL[ size_t( bestL ) ] % 32 - 16, bL = cellsL[ size_t( bestL ) ] / 32 - 16;
		EXPECT_TRUE( ( bL == cL.fx && aL == cL.fy ) || ( bL == -cL.fx && aL == -cL.fy ) ) << cL.fx << "," << cL.fy << " -> " << bL << "," << aL;
		// the peak holds about half the windowed amplitude (100 of 128 around the mean, the
		// other half in the mirror) times 256 / 32 ... weighted by 4 times the radius
		const double radiusL = std::sqrt( double( cL.fx * cL.fx + cL.fy * cL.fy ) );
		EXPECT_GT( vL[ bestL ], 4.0 * radiusL * 100.0 ) << cL.fx << "," << cL.fy;
	}
	// normalized, the features have unit length
	ets_FloatVec nL;
	band( 0.0f, float( kPi ) ).map( cosine( 4, 1 ), nL );
	float sqL = 0.0f;
	for( int32 kL = 0; kL < nL.size(); kL++ ) sqL += nL[ kL ] * nL[ kL ];
	EXPECT_NEAR( sqL, 1.0f, 1e-5f );
	// a flat patch has no energy in the band and stays zero
	eim_ByteImage flatL( 32, 32, true );
	for( int32 iL = 0; iL < 1024; iL++ ) flatL.data()[ iL ] = 77;
	ets_FloatVec zL;
	band( float( kPi / 8 ), float( kPi ) ).map( flatL, zL );
	float maxL = 0.0f;
	for( int32 kL = 0; kL < zL.size(); kL++ ) maxL = std::max( maxL, zL[ kL ] );
	EXPECT_LT( maxL, 1e-6f );
}

TEST_F( FourierTest, RefusalsStreamFormAndRebuiltTables )
{
	const vop_Fourier32ImgVecMap mL = band( 0.0f, 1.0f );
	ets_FloatVec vL;
	eim_ShortImage shortL;
	shortL.size( 32, 32 );
	EXPECT_NE( errorOf( [ & ] { mL.map( shortL, vL ); } ).find( "void vop_Fourier32ImgVecMap::map( const eim_Image& imageA, ets_FloatVec& vecA ) const:\nimageA (eim_ShortImage) must be eim_ByteImage" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { mL.map( eim_ByteImage( 16, 16, true ), vL ); } ).find( "size of imageA must be 32x32" ), std::string::npos );

	const vop_Fourier32ImgVecMap storedL = band( 0.25f, 2.5f, false );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vop_Fourier32ImgVecMap backL = fromData< vop_Fourier32ImgVecMap >( toText( storedL, tL ), tL );
		EXPECT_EQ( backL.fMinE, 0.25f );
		EXPECT_EQ( backL.fMaxE, 2.5f );
		EXPECT_FALSE( backL.normalizeE );
		EXPECT_EQ( toText( backL, tL ), toText( storedL, tL ) );
	}
	EXPECT_NE( toText( storedL ).find( "f min = 0.25\nf max = 2.5\nnormalize = false\n" ), std::string::npos ) << toText( storedL );
	// without the normalize line the map normalizes
	std::string textL = toText( storedL );
	textL.erase( textL.find( "normalize = false\n" ) );
	EXPECT_TRUE( fromData< vop_Fourier32ImgVecMap >( textL ).normalizeE );

	// a changed band by assignment or reading takes effect on the next call
	vop_Fourier32ImgVecMap workL = band( 0.0f, float( kPi ) );
	EXPECT_EQ( workL.cellIndices().size(), 381u );
	workL = band( float( kPi / 4 ), float( kPi / 2 ) );
	EXPECT_EQ( workL.cellIndices().size(), 70u );
	workL = fromData< vop_Fourier32ImgVecMap >( toText( band( 2.0f, 1.0f ) ) );
	EXPECT_TRUE( workL.cellIndices().empty() );

	ebs_Object* oL = vop_create( vop_Fourier32ImgVecMap_ID );
	EXPECT_TRUE( oL->isKindOf( eim_cid( eim_ImageVecMap_ID ) ) );
	delete oL;
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( workL ) = eim_ByteImage(); } ).find( "vop_Fourier32ImgVecMap::operator=" ), std::string::npos );
}

namespace
{
	/** a side x side cosine image as a float vector, row after row */
	ets_FloatVec cosineVec( int32 sideA, int32 fxA, int32 fyA )
	{
		ets_FloatVec vL;
		for( int32 yL = 0; yL < sideA; yL++ )
			for( int32 xL = 0; xL < sideA; xL++ ) vL.append( float( 100.0 * std::cos( 2.0 * kPi * ( fxA * xL + fyA * yL ) / sideA ) ) );
		return vL;
	}
}

TEST_F( FourierTest, SquareVectorMapGivesItsRingAndRefusesOtherSizes )
{
	vop_Fd2AbsVecMap mL;
	ets_FloatVec outL;
	// 64 inputs: an 8 x 8 image; the band [0, pi) covers the 19 cells of rows 0 to 3 below radius 4
	mL.map( cosineVec( 8, 1, 2 ), outL );
	EXPECT_EQ( outL.size(), 19 );
	float sqL = 0.0f;
	for( int32 kL = 0; kL < outL.size(); kL++ ) sqL += outL[ kL ] * outL[ kL ];
	EXPECT_NEAR( sqL, 1.0f, 1e-5f );
	// a 16 x 16 cosine peaks at its frequency, with the zero frequency at (8, 8)
	for( const auto& fL : { std::pair< int32, int32 >{ 3, 2 }, { -5, 1 }, { 0, 4 } } )
	{
		mL.map( cosineVec( 16, fL.first, fL.second ), outL );
		std::vector< std::pair< int32, int32 > > cellsL;
		for( int32 yL = 0; yL < 8; yL++ )
			for( int32 xL = 0; xL < 16; xL++ )
				if( std::hypot( xL - 8, yL - 8 ) < 8.0 ) cellsL.emplace_back( xL - 8, yL - 8 );
		ASSERT_EQ( outL.size(), int32( cellsL.size() ) );
		int32 bestL = 0;
		for( int32 kL = 1; kL < outL.size(); kL++ ) if( outL[ kL ] > outL[ bestL ] ) bestL = kL;
		const auto cellL = cellsL[ size_t( bestL ) ];
		EXPECT_TRUE( ( cellL.first == fL.first && cellL.second == fL.second ) || ( cellL.first == -fL.first && cellL.second == -fL.second ) )
			<< fL.first << "," << fL.second << " -> " << cellL.first << "," << cellL.second;
	}
	// sides the transform cannot take, and sizes that do not fill an image
	EXPECT_NE( errorOf( [ & ] { mL.map( cosineVec( 6, 1, 1 ), outL ); } ), "" ) << "side 6 is narrower than 8";
	EXPECT_NE( errorOf( [ & ] { mL.map( cosineVec( 12, 1, 1 ), outL ); } ).find( "not a power of 2" ), std::string::npos );
	ets_FloatVec oddL = cosineVec( 8, 1, 1 );
	oddL.append( 1.0f );
	EXPECT_NE( errorOf( [ & ] { mL.map( oddL, outL ); } ).find( "input size 65 is not 8 x 8" ), std::string::npos );
	vop_Fd2AbsVecMap wideL;
	wideL.widthE = 10;
	EXPECT_NE( errorOf( [ & ] { wideL.map( cosineVec( 8, 1, 1 ), outL ); } ).find( "input size 64 is not 10 x 6" ), std::string::npos );
	wideL.widthE = 16;
	EXPECT_NE( errorOf( [ & ] { wideL.map( cosineVec( 8, 1, 1 ), outL ); } ), "" ) << "16 x 4 is no square";
	wideL.widthE = 0;
	EXPECT_NE( errorOf( [ & ] { wideL.map( cosineVec( 8, 1, 1 ), outL ); } ).find( "width 0 out of range" ), std::string::npos );
	wideL.widthE = 8;
	wideL.fMinE = 2.0f;
	wideL.fMaxE = 1.0f;
	wideL.map( cosineVec( 8, 1, 1 ), outL );
	EXPECT_EQ( outL.size(), 0 );

	// stream forms: the width line only when set
	EXPECT_EQ( toText( vop_Fd2AbsVecMap() ).find( "width" ), std::string::npos );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vop_Fd2AbsVecMap backL = fromData< vop_Fd2AbsVecMap >( toText( wideL, tL ), tL );
		EXPECT_EQ( backL.widthE, 8 );
		EXPECT_EQ( backL.fMinE, 2.0f );
		EXPECT_EQ( toText( backL, tL ), toText( wideL, tL ) );
		EXPECT_EQ( fromData< vop_Fd2AbsVecMap >( toText( vop_Fd2AbsVecMap(), tL ), tL ).widthE, -1 );
	}
	ebs_Object* oL = vop_create( vop_Fd2AbsVecMap_ID );
	EXPECT_EQ( std::string( oL->classId().nameE ), "vop_Fd2AbsVecMap" );
	delete oL;
}
