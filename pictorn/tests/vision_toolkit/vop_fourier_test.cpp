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
