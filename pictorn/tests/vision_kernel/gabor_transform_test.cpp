// FFT, frequency kernels and the homogeneous Gabor transforms and cue images.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "egc_Frq.h"
#include "egc_HomTrf.h"
#include "egc_Init.h"
#include "python_oracle.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class GaborTransformTest : public InitAllTest
	{
	};

	const double piG = 3.14159265358979323846;

	/** seeded noise image */
	eim_ByteImage noiseImage( int32 nA, unsigned seedA )
	{
		eim_ByteImage iL;
		iL.size( nA, nA );
		srand( seedA );
		for( int32 pL = 0; pL < nA * nA; pL++ ) iL.pixels()[ pL ] = uint8( rand() & 0xFF );
		return iL;
	}

	/** a smooth seeded texture: a few random gratings plus noise */
	eim_ByteImage textureImage( int32 nA, unsigned seedA )
	{
		eim_ByteImage iL;
		iL.size( nA, nA );
		srand( seedA );
		double fL[ 6 ][ 3 ];
		for( auto& gL : fL )
		{
			gL[ 0 ] = ( rand() % 1000 ) / 1000.0 * 1.2 - 0.6;
			gL[ 1 ] = ( rand() % 1000 ) / 1000.0 * 1.2 - 0.6;
			gL[ 2 ] = ( rand() % 1000 ) / 1000.0 * 6.28;
		}
		for( int32 yL = 0; yL < nA; yL++ )
			for( int32 xL = 0; xL < nA; xL++ )
			{
				double vL = 128.0;
				for( auto& gL : fL ) vL += 18.0 * std::cos( gL[ 0 ] * xL + gL[ 1 ] * yL + gL[ 2 ] );
				vL += rand() % 21 - 10;
				iL.pixel( xL, yL ) = uint8( std::max( 0.0, std::min( 255.0, vL ) ) );
			}
		return iL;
	}

	std::string saveBytes( const TempDir& dirA, const eim_ByteImage& imageA )
	{
		return dirA.write( "image.raw", std::string( reinterpret_cast< const char* >( imageA.pixels() ), size_t( imageA.size() ) ) );
	}

	int32 phaseDiff( uint16 aA, uint16 bA ) { return int16( uint16( aA - bA ) ); }
}

TEST_F( GaborTransformTest, SafeLogarithmOfPowersOfTwoOnly )
{
	EXPECT_EQ( ebs_safeLog2( 1 ), 0 );
	EXPECT_EQ( ebs_safeLog2( 64 ), 6 );
	EXPECT_EQ( ebs_safeLog2( 1 << 30 ), 30 );
	for( int32 wL : { 0, -4 } )
		EXPECT_EQ( errorOf( [ & ] { ebs_safeLog2( wL ); } ),
		           "ert_RangeError int32 ebs_safeLog2( int32 widthA ): widthA = " + std::to_string( wL ) + " <= 0" );
	for( int32 wL : { 3, 5, 96 } )
		EXPECT_EQ( errorOf( [ & ] { ebs_safeLog2( wL ); } ),
		           "ert_RangeError int32 ebs_safeLog2( int32 widthA ): widthA = " + std::to_string( wL ) + " is not power of 2" );
}

TEST_F( GaborTransformTest, OneDimensionalTransformsOfImpulseAndConstant )
{
	egc_FFT2D fL;
	fL.width( 16 );
	std::vector< ebs_Complex > inL( 16 ), outL( 16 );
	inL[ 0 ] = ebs_Complex( 1.0f, 0.0f );
	fL.trafo1d( inL.data(), outL.data(), 1, 1.0f );
	for( const ebs_Complex& cL : outL )
	{
		EXPECT_FLOAT_EQ( cL.re, 1.0f );
		EXPECT_FLOAT_EQ( cL.im, 0.0f );
	}
	for( ebs_Complex& cL : inL ) cL = ebs_Complex( 1.0f, 0.0f );
	fL.trafo1d( inL.data(), outL.data(), 1, 1.0f );
	EXPECT_FLOAT_EQ( outL[ 0 ].re, 16.0f );
	for( int32 iL = 1; iL < 16; iL++ ) EXPECT_NEAR( outL[ size_t( iL ) ].abs(), 0.0f, 1e-5 ) << iL;

	// the reverse reads its input rotated by n/2: a value at the centre is the base band (all ones)
	for( ebs_Complex& cL : inL ) cL = ebs_Complex();
	inL[ 8 ] = ebs_Complex( 1.0f, 0.0f );
	fL.revTrafo1d( inL.data(), outL.data(), 1 );
	for( const ebs_Complex& cL : outL ) EXPECT_NEAR( cL.re, 1.0f, 1e-6 );
	// a seeded signal: Parseval with the forward scale 1/n
	srand( 5 );
	double energyL = 0.0, spectrumL = 0.0;
	for( ebs_Complex& cL : inL )
	{
		cL = ebs_Complex( float( rand() % 200 - 100 ), float( rand() % 200 - 100 ) );
		energyL += double( cL.re ) * cL.re + double( cL.im ) * cL.im;
	}
	fL.trafo1d( inL.data(), outL.data(), 1, 1.0f / 16.0f );
	for( const ebs_Complex& cL : outL ) spectrumL += double( cL.re ) * cL.re + double( cL.im ) * cL.im;
	EXPECT_NEAR( spectrumL * 16.0, energyL, energyL * 1e-5 );
}

TEST_F( GaborTransformTest, FftWidthsAndImageShapesAreChecked )
{
	egc_FFT2D fL;
	EXPECT_EQ( errorOf( [ & ] { fL.width( 12 ); } ), "ert_RangeError width : width is not a power of 2 : 12" );
	EXPECT_EQ( errorOf( [ & ] { fL.width( 0 ); } ), "ert_RangeError width : widthA < 1" );
	fL.width( 6 );
	EXPECT_EQ( fL.width(), 6 );
	eim_ByteImage smallL;
	smallL.size( 6, 6 );
	eim_ComplexImage outL;
	EXPECT_EQ( errorOf( [ & ] { fL.trafo( smallL, outL ); } ), "ert_NotImplementedError transformXXX : image width < 8: not implemented" );
	eim_ByteImage wideL;
	wideL.size( 64, 32 );
	EXPECT_EQ( errorOf( [ & ] { fL.trafo( wideL, outL ); } ),
	           "ert_RangeError void egc_FFT2D::imageTrafo( const eim_Image& inImageA, eim_Image& outImageA, bool reverseA ) const: ( inImageA.width() = 64 ) != ( inImageA.height() = 32 )" );
	eim_IntImage intL;
	intL.size( 8, 8 );
	EXPECT_EQ( errorOf( [ & ] { fL.trafo( intL, outL ); } ),
	           "ert_Error void egc_FFT2D::imageTrafo( const eim_Image& inImageA, eim_Image& outImageA, bool reverseA ) const: unhandled image type" );
}

TEST_F( GaborTransformTest, ForwardTransformMatchesNumpyAndReverseRestoresTheImage )
{
	TempDir dirL;
	for( int32 nL : { 8, 32, 128 } )
	{
		eim_ByteImage imgL = noiseImage( nL, unsigned( nL ) );
		auto rowsL = pythonRows( "gabor_fft.py", "fft " + saveBytes( dirL, imgL ) + " " + std::to_string( nL ) );
		ASSERT_EQ( rowsL.size(), size_t( nL * nL ) ) << nL;
		egc_FFT2D fL;
		eim_ComplexImage specL;
		fL.trafo( imgL, specL );
		double worstL = 0.0;
		for( int32 pL = 0; pL < nL * nL; pL++ )
		{
			const ebs_Complex& cL = specL.data()[ pL ];
			worstL = std::max( worstL, std::hypot( cL.re - rowsL[ size_t( pL ) ][ 0 ], cL.im - rowsL[ size_t( pL ) ][ 1 ] ) );
		}
		// the mean is about 128; float accumulation over n^2 values
		EXPECT_LT( worstL, 2e-4 ) << nL;

		// centre the spectrum, transform back: the image again
		eim_ComplexImage centredL;
		centredL.size( nL, nL );
		for( int32 yL = 0; yL < nL; yL++ )
			for( int32 xL = 0; xL < nL; xL++ )
				centredL.pixel( ( xL + nL / 2 ) % nL, ( yL + nL / 2 ) % nL ) = specL.pixel( xL, yL );
		eim_FloatImage backL;
		fL.revTrafo( centredL, backL );
		for( int32 pL = 0; pL < nL * nL; pL++ ) ASSERT_NEAR( backL.data()[ pL ], imgL.pixels()[ pL ], 2e-3 ) << nL << " " << pL;
		// a byte output is the rounded magnitude
		eim_ByteImage byteL;
		fL.revTrafo( centredL, byteL );
		for( int32 pL = 0; pL < nL * nL; pL++ ) ASSERT_EQ( byteL.pixels()[ pL ], imgL.pixels()[ pL ] ) << nL << " " << pL;
	}
}

TEST_F( GaborTransformTest, KernelSectionsSitAroundTheWaveVector )
{
	egc_FrqKernel kL;
	kL.create( ets_Float2DVec( float( piG / 2 ), 0.0f ), float( 2 * piG ), 1.0f, 128 );
	EXPECT_EQ( kL.widthExpE, 4 );
	EXPECT_EQ( kL.kernelE.width(), 16 );
	EXPECT_EQ( kL.sectionE.vecMin.x, 88 );
	EXPECT_EQ( kL.sectionE.vecMin.y, 56 );
	EXPECT_EQ( kL.sectionE.vecMax.x, 104 );
	EXPECT_EQ( kL.sectionE.vecMax.y, 72 );
	EXPECT_NEAR( kL.kOffsetE.x, piG / 2, 1e-6 );
	EXPECT_EQ( kL.kOffsetE.y, 0.0f );
	// the response peaks at the centre with 2 pi (1 - e^(-sigma^2 / 2)) and has no DC part
	EXPECT_NEAR( kL.kernelE.pixel( 8, 8 ), 2 * piG * ( 1 - std::exp( -2 * piG * piG ) ), 1e-5 );
	EXPECT_LT( kL.kernelE.pixel( 0, 8 ), kL.kernelE.pixel( 8, 8 ) );

	// near the Nyquist frequency the section is shifted inwards, the offset follows it
	egc_FrqKernel nyL;
	nyL.create( ets_Float2DVec( float( 0.95 * piG ), float( -0.9 * piG ) ), float( 2 * piG ), 2.0f, 64 );
	EXPECT_EQ( nyL.sectionE.vecMax.x, 64 );
	EXPECT_EQ( nyL.sectionE.vecMax.y, 64 );
	int32 sL = nyL.kernelE.width();
	EXPECT_EQ( nyL.sectionE.vecMax.x - nyL.sectionE.vecMin.x, sL );
	EXPECT_LT( nyL.kOffsetE.x, 0.95 * piG );
	EXPECT_GT( nyL.kOffsetE.y, -0.9 * piG );
	// the offset is the frequency at the section centre
	double dwL = 2 * piG / 64;
	EXPECT_NEAR( nyL.kOffsetE.x, ( nyL.sectionE.vecMin.x + sL / 2 - 32 ) * dwL, 1e-5 );
	EXPECT_NEAR( nyL.kOffsetE.y, -( nyL.sectionE.vecMin.y + sL / 2 - 32 ) * dwL, 1e-5 );

	struct Bad
	{
		ets_Float2DVec kE;
		float sigmaE;
		int32 widthE;
		const char* tailE;
	};
	for( const Bad& bL : { Bad{ ets_Float2DVec( 0, 0 ), 1.0f, 64, "k^2 = 0 (approx)" }, Bad{ ets_Float2DVec( 1, 0 ), 0.0f, 64, "sigma^2 = 0 (approx)" },
	                       Bad{ ets_Float2DVec( 1, 0 ), 1.0f, 0, "0" } } )
		EXPECT_EQ( errorOf( [ & ] { egc_FrqKernel().create( bL.kE, bL.sigmaE, 1.0f, bL.widthE ); } ),
		           std::string( "ert_RangeError void egc_FrqKernel::create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA ): " ) + bL.tailE );

	// the typed copy keeps the target's wave vector; the stream form round-trips
	egc_FrqKernel copyL;
	copyL.kE = ets_Float2DVec( 3.0f, 4.0f );
	copyL = kL;
	EXPECT_EQ( copyL.kE, ets_Float2DVec( 3.0f, 4.0f ) );
	EXPECT_EQ( copyL.sectionE.vecMin.x, 88 );
	egc_FrqKernel readL = fromData< egc_FrqKernel >( toText( kL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( readL.kE, kL.kE );
	EXPECT_EQ( readL.widthExpE, 4 );
	EXPECT_EQ( readL.sectionE.vecMax.y, 72 );
	EXPECT_TRUE( readL.kernelE == kL.kernelE );
}

TEST_F( GaborTransformTest, HomogeneousJetsAgreeWithADirectConvolution )
{
	// a precision wide enough that the spectrum sections hold the whole kernel
	egc_GaborParam pL;
	pL.init( 3, 4, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 5.0 );
	int32 nL = 64;
	eim_ByteImage imgL = textureImage( nL, 7 );
	egc_APhHomTrf tL;
	tL.gaborParam( pL );
	egc_APhHomCueImg ciL;
	tL.transform( imgL, ciL );
	ASSERT_EQ( ciL.width(), nL );

	TempDir dirL;
	std::string fileL = saveBytes( dirL, imgL );
	// on the coarse sampling grid of every kernel (multiples of 4) and between its samples, where the
	// upsampling interpolates the demodulated responses linearly
	struct Where
	{
		int32 xE;
		int32 yE;
		double minSimE;
		int32 maxPhaseE;
	};
	const Where posL[] = { { 0, 0, 0.9999, 400 }, { 16, 32, 0.9999, 400 }, { 32, 16, 0.9999, 400 }, { 48, 48, 0.9999, 400 },
	                       { 10, 12, 0.995, 4096 }, { 31, 40, 0.995, 4096 }, { 0, 63, 0.995, 4096 }, { 50, 5, 0.995, 4096 } };
	const int32 countL = int32( sizeof( posL ) / sizeof( posL[ 0 ] ) );
	std::string argsL;
	for( auto& p : posL ) argsL += " " + std::to_string( p.xE ) + " " + std::to_string( p.yE );
	std::vector< std::vector< std::vector< double > > > refL;
	for( int32 kL = 0; kL < pL.size(); kL++ )
	{
		char bufL[ 128 ];
		snprintf( bufL, sizeof( bufL ), "conv %s %d %.9g %.9g %.9g", fileL.c_str(), nL, double( pL.sigmaArrE[ kL ] ), double( pL.kArrE[ kL ].x ), double( pL.kArrE[ kL ].y ) );
		refL.push_back( pythonRows( "gabor_fft.py", bufL + argsL ) );
		ASSERT_EQ( refL.back().size(), size_t( countL ) );
	}
	for( int32 iL = 0; iL < countL; iL++ )
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cue( float( posL[ iL ].xE ), float( posL[ iL ].yE ) ) );
		double normL = 0.0;
		for( int32 kL = 0; kL < pL.size(); kL++ ) normL += std::pow( std::hypot( refL[ size_t( kL ) ][ size_t( iL ) ][ 0 ], refL[ size_t( kL ) ][ size_t( iL ) ][ 1 ] ), 2 );
		normL = std::sqrt( normL );
		double simL = 0.0;
		for( int32 kL = 0; kL < pL.size(); kL++ )
		{
			const std::vector< double >& rL = refL[ size_t( kL ) ][ size_t( iL ) ];
			double aL = std::hypot( rL[ 0 ], rL[ 1 ] ) / normL;
			simL += aL * jL[ kL ].abs;
			// phases of the responses that carry weight
			if( aL > 0.1 )
			{
				uint16 refPhL = uint16( int64( std::lrint( std::atan2( rL[ 1 ], rL[ 0 ] ) * 65536 / ( 2 * piG ) ) ) & 0xFFFF );
				EXPECT_LT( std::abs( phaseDiff( jL[ kL ].phase.valueE, refPhL ) ), posL[ iL ].maxPhaseE ) << iL << " " << kL;
			}
		}
		EXPECT_GT( simL, posL[ iL ].minSimE ) << iL;
	}
}

TEST_F( GaborTransformTest, HomogeneousCueImagesHoldUnitJetsAndWrap )
{
	egc_GaborParam pL;
	pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
	eim_ByteImage imgL = textureImage( 64, 3 );
	egc_APhHomTrf tL;
	tL.gaborParam( pL );
	egc_APhHomCueImg ciL;
	tL.transform( imgL, ciL );
	for( int32 pxL = 0; pxL < 64 * 64; pxL += 97 )
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cueArr().cue( pxL ) );
		EXPECT_NEAR( jL.absNorm2(), 1.0, 1e-5 ) << pxL;
	}
	// an all-zero jet stays zero (no division by its length)
	egc_APhHomCueImg zeroCiL;
	zeroCiL.init( 16, 16, pL );
	eim_AbsPhaseImage zeroRawL;
	zeroRawL.size( 16, 16 );
	zeroRawL.fill( ebs_AbsPhase() );
	for( int32 kL = 0; kL < 40; kL++ ) tL.upsampleAlign( kL, zeroRawL, ets_Float2DVec(), zeroCiL );
	tL.transposeNormalize( zeroCiL );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_EQ( static_cast< const egc_APhCue& >( zeroCiL.cue( 3.0f, 5.0f ) )[ kL ].abs, 0.0f );

	// (-1, -1) wraps to the last pixel, (x + 0.5, y) rounds to even and advances the phases
	const egc_APhCue& lastL = static_cast< const egc_APhCue& >( ciL.cueArr().cue( 63 * 64 + 63 ) );
	std::vector< ebs_AbsPhase > lastValuesL( lastL.values(), lastL.values() + 40 );
	const egc_APhCue& wrapL = static_cast< const egc_APhCue& >( ciL.cue( -1.0f, -1.0f ) );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_TRUE( wrapL[ kL ] == lastValuesL[ size_t( kL ) ] ) << kL;
	const egc_APhCue& baseL = static_cast< const egc_APhCue& >( ciL.cue( 10.0f, 7.0f ) );
	std::vector< ebs_AbsPhase > baseValuesL( baseL.values(), baseL.values() + 40 );
	const egc_APhCue& halfL = static_cast< const egc_APhCue& >( ciL.cue( 10.5f, 7.0f ) );
	for( int32 kL = 0; kL < 40; kL++ )
	{
		EXPECT_EQ( halfL[ kL ].abs, baseValuesL[ size_t( kL ) ].abs );
		int32 stepL = int32( std::lrint( 0.5 * pL.kArrE[ kL ].x * 65536 / ( 2 * piG ) ) );
		EXPECT_EQ( phaseDiff( halfL[ kL ].phase.valueE, baseValuesL[ size_t( kL ) ].phase.valueE ), int16( stepL ) ) << kL;
	}

	// the magnitude image holds the magnitudes of the same jets, renormalised
	egc_AbsHomTrf absL;
	absL.gaborParam( pL );
	egc_AbsHomCueImg absCiL;
	absL.transform( imgL, absCiL );
	const egc_AbsCue& aL = static_cast< const egc_AbsCue& >( absCiL.cue( 10.2f, 7.0f ) );
	double simL = 0.0;
	for( int32 kL = 0; kL < 40; kL++ ) simL += aL[ kL ] * baseValuesL[ size_t( kL ) ].abs;
	EXPECT_GT( simL, 0.999 );

	// stream form round trip, and a stream whose size does not fit the jets is refused
	std::string textL = toText( ciL, esm_IO_BINARY );
	egc_APhHomCueImg readL = fromData< egc_APhHomCueImg >( textL, esm_IO_BINARY );
	EXPECT_EQ( readL.width(), 64 );
	EXPECT_TRUE( readL.cueArr() == ciL.cueArr() );
	egc_APhHomCueImg smallL;
	smallL.init( 2, 2, pL );
	std::string badL = toText( smallL );
	size_t atL = badL.find( "height =  2" );
	ASSERT_NE( atL, std::string::npos );
	badL.replace( atL, 11, "height =  3" );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhHomCueImg >( badL ); } ).find( "4 jets for 2 x 3 pixels" ), std::string::npos );
}

TEST_F( GaborTransformTest, UpsamplingRestoresTheCarrierAndRefusesOffsetsWithoutShrinking )
{
	egc_GaborParam pL;
	pL.init( 1, 1, 0.5, 1.0, 2 * piG, 1.0 );
	egc_APhHomTrf tL;
	egc_APhHomCueImg ciL;
	ciL.init( 16, 16, pL );
	eim_AbsPhaseImage rawL;
	rawL.size( 16, 16 );
	std::string msgL = errorOf( [ & ] { tL.upsampleAlign( 0, rawL, ets_Float2DVec( 0.1f, 0.0f ), ciL ); } );
	// the message names the source file and the line of the check
	const std::string headL = "ert_Error void egc_APhHomTrf::upsampleAnPhaseCorrection(): (file Kernel/common/src/GaborCue/APhHomTrf, line ";
	EXPECT_EQ( msgL.substr( 0, headL.size() ), headL );
	EXPECT_NE( msgL.find( ") no shrinking but kOffsetA != 0" ), std::string::npos );
	eim_AbsPhaseImage bigL;
	bigL.size( 32, 32 );
	EXPECT_NE( errorOf( [ & ] { tL.upsampleAlign( 0, bigL, ets_Float2DVec(), ciL ); } ).find( "rawImageA larger than cueImgA" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { tL.upsampleAlign( 1, rawL, ets_Float2DVec(), ciL ); } ).find( "kernelA >= cueImageA.cueSize()" ), std::string::npos );

	// 4 x 4 raw samples on a 16 x 16 image (f = 4): at x = 4 i of sampled rows the raw phase plus the ramp
	eim_AbsPhaseImage coarseL;
	coarseL.size( 4, 4 );
	srand( 11 );
	for( int32 iL = 0; iL < 16; iL++ ) coarseL.data()[ iL ] = ebs_AbsPhase( 1.0f + float( rand() % 100 ) / 100.0f, ebs_Phase( uint16( rand() ) ) );
	ets_Float2DVec offL( 0.7f, -0.3f );
	tL.upsampleAlign( 0, coarseL, offL, ciL );
	const ebs_AbsPhase* planeL = ciL.cueArr().valueArr().data();
	for( int32 cyL = 0; cyL < 4; cyL++ )
		for( int32 cxL = 0; cxL < 4; cxL++ )
		{
			int32 xL = cxL * 4, yL = cyL * 4;
			// one kernel: plane row y at index y * 16
			const ebs_AbsPhase& vL = planeL[ yL * 16 + xL ];
			uint16 rampL = uint16( uint16( std::lrint( ( 16 - yL ) * offL.y * 65536 / ( 2 * piG ) ) ) +
			                       uint16( cxL * uint16( std::lrint( offL.x * 4 * 65536 / ( 2 * piG ) ) ) ) );
			EXPECT_EQ( vL.abs, coarseL.pixel( cxL, cyL ).abs );
			EXPECT_EQ( vL.phase.valueE, uint16( coarseL.pixel( cxL, cyL ).phase.valueE + rampL ) ) << cxL << " " << cyL;
		}
	// the last columns interpolate towards raw column 0, the last rows towards raw row 0
	const ebs_AbsPhase& endL = planeL[ 0 * 16 + 14 ];
	EXPECT_FLOAT_EQ( endL.abs, coarseL.pixel( 3, 0 ).abs + 0.5f * ( coarseL.pixel( 0, 0 ).abs - coarseL.pixel( 3, 0 ).abs ) );
	const ebs_AbsPhase& bottomL = planeL[ 14 * 16 + 0 ];
	EXPECT_FLOAT_EQ( bottomL.abs, 0.5f * coarseL.pixel( 0, 0 ).abs + 0.5f * coarseL.pixel( 0, 3 ).abs );
}

TEST_F( GaborTransformTest, TransformsAreCompatibleUntilUsedOnOtherWidths )
{
	egc_GaborParam pL;
	pL.init( 2, 4, piG / 2, 0.5, 2 * piG, 1.0 );
	egc_APhHomTrf aL, bL;
	aL.gaborParam( pL );
	bL = aL;
	EXPECT_TRUE( aL.isCompatible( bL ) );
	egc_APhHomCueImg ciL;
	aL.transform( textureImage( 64, 1 ), ciL );
	EXPECT_TRUE( aL.isCompatible( bL ) );
	bL.transform( textureImage( 128, 1 ), ciL );
	EXPECT_FALSE( aL.isCompatible( bL ) );
	EXPECT_FALSE( aL == bL );
	// another class or another parameter set
	egc_AbsHomTrf absL;
	absL.gaborParam( pL );
	EXPECT_FALSE( aL.isCompatible( absL ) );
	egc_APhHomTrf otherL;
	egc_GaborParam qL;
	qL.init( 2, 4, piG / 2, 0.6, 2 * piG, 1.0 );
	otherL.gaborParam( qL );
	EXPECT_FALSE( otherL.isCompatible( aL ) );

	egc_AbsHomCueImg wrongL;
	EXPECT_EQ( errorOf( [ & ] { aL.transform( textureImage( 32, 1 ), wrongL ); } ),
	           "ert_Error evc_CueImage& egc_APhHomTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const: outCueImageA 'egc_AbsHomCueImg' must be 'egc_APhHomCueImg'" );
	EXPECT_EQ( errorOf( [ & ] { ciL.extractCues( ege_Cluster2D(), ciL.cueArr() ); } ),
	           "ert_NotImplementedError evc_CueCollection& egc_APhHomCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: function is not implemented" );

	// created through the factory with the parameter set; read back from its stream form
	ebs_ObjectPtr ptrL = egc_createTrafo( egc_cid( egc_APhCue_ID ), pL, 1 );
	ASSERT_TRUE( ptrL->isKindOf( egc_cid( egc_APhHomTrf_ID ) ) );
	EXPECT_TRUE( static_cast< const egc_APhHomTrf& >( *ptrL ).gaborParam() == pL );
	egc_APhHomTrf readL = fromData< egc_APhHomTrf >( toText( aL ) );
	EXPECT_TRUE( readL.gaborParam() == pL );
	EXPECT_EQ( readL.builtWidth(), 0 );
}
