// FFT, frequency kernels and the homogeneous Gabor transforms and cue images.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "egc_Frq.h"
#include "egc_CompactCueArr.h"
#include "egc_HomTrf.h"
#include "egc_PyrTrf.h"
#include "egc_Spc.h"
#include "egc_Init.h"
#include "gabor_sheet.h"
#include "opencv_reference.h"
#include "python_oracle.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks the FFT, the frequency and spatial Gabor kernels, and the homogeneous, spatial and
	// pyramid transforms with their cue images. Seeded noise and textures go through a transform
	// that has first been given its parameter set, the transform fills a cue image, and the jets
	// queried from it are compared with numpy, OpenCV, a direct convolution or another transform.
	// A cue image lends its jet, so values needed after the next query are copied first.
	// fftModel() repeats the FFT's arithmetic for an exact comparison, and tiles() and
	// writeResponseSheet() draw the responses for viewing by eye.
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
		// The low byte of each random number fills the image row by row, so a given size and seed
		// repeat the same image.
		for( int32 pL = 0; pL < nA * nA; pL++ ) iL.pixels()[ pL ] = uint8( rand() & 0xFF );
		return iL;
	}

	/** a smooth seeded texture: a few random gratings plus noise */
	eim_ByteImage textureImage( int32 nA, unsigned seedA )
	{
		eim_ByteImage iL;
		iL.size( nA, nA );
		srand( seedA );
		// Each grating holds its x frequency, its y frequency and its phase, in that order.
		double fL[ 6 ][ 3 ];
		for( auto& gL : fL )
		{
			// The frequencies stay within 0.6 rad per pixel on each axis, so even the finest
			// grating has a wavelength of about 7 pixels and the texture stays smooth.
			gL[ 0 ] = ( rand() % 1000 ) / 1000.0 * 1.2 - 0.6;
			gL[ 1 ] = ( rand() % 1000 ) / 1000.0 * 1.2 - 0.6;
			gL[ 2 ] = ( rand() % 1000 ) / 1000.0 * 6.28;
		}
		for( int32 yL = 0; yL < nA; yL++ )
			for( int32 xL = 0; xL < nA; xL++ )
			{
				double vL = 128.0;
				for( auto& gL : fL ) vL += 18.0 * std::cos( gL[ 0 ] * xL + gL[ 1 ] * yL + gL[ 2 ] );
				// The noise runs from -10 to 10. With six gratings of amplitude 18 the value stays
				// within 128 +- 118, from 10 to 246, so the clamp below does not flatten the
				// texture.
				vL += rand() % 21 - 10;
				iL.pixel( xL, yL ) = uint8( std::max( 0.0, std::min( 255.0, vL ) ) );
			}
		return iL;
	}

	std::string saveBytes( const TempDir& dirA, const eim_ByteImage& imageA )
	{
		// The file is bare pixel bytes without a header, so its reader has to be told the width.
		// The name is fixed, so a directory holds one such image at a time.
		return dirA.write( "image.raw", std::string( reinterpret_cast< const char* >( imageA.pixels() ), size_t( imageA.size() ) ) );
	}

	// The signed difference of two 16-bit angles, taken the short way round: 10 against 65530
	// gives 16, not -65520.
	int32 phaseDiff( uint16 aA, uint16 bA ) { return int16( uint16( aA - bA ) ); }
}

TEST_F( GaborTransformTest, SafeLogarithmOfPowersOfTwoOnly )
{
	EXPECT_EQ( ebs_safeLog2( 1 ), 0 );
	EXPECT_EQ( ebs_safeLog2( 64 ), 6 );
	// 2^30 is the largest power of two a signed 32-bit width can hold.
	EXPECT_EQ( ebs_safeLog2( 1 << 30 ), 30 );
	for( int32 wL : { 0, -4 } )
		EXPECT_EQ( errorOf( [ & ] { ebs_safeLog2( wL ); } ),
		           "ert_RangeError int32 ebs_safeLog2( int32 widthA ): widthA = " + std::to_string( wL ) + " <= 0" );
	// 96 = 64 + 32 is even but has two bits set, so a test for evenness alone would let it
	// through.
	for( int32 wL : { 3, 5, 96 } )
		EXPECT_EQ( errorOf( [ & ] { ebs_safeLog2( wL ); } ),
		           "ert_RangeError int32 ebs_safeLog2( int32 widthA ): widthA = " + std::to_string( wL ) + " is not power of 2" );
}

TEST_F( GaborTransformTest, OneDimensionalTransformsOfImpulseAndConstant )
{
	egc_FFT2D fL;
	// The width has to be set before trafo1d() is called, since the call itself passes only
	// pointers.
	fL.width( 16 );
	std::vector< ebs_Complex > inL( 16 ), outL( 16 );
	// A single 1 at index 0 contains every frequency equally, so all 16 outputs must be 1.
	inL[ 0 ] = ebs_Complex( 1.0f, 0.0f );
	fL.trafo1d( inL.data(), outL.data(), 1, 1.0f );
	for( const ebs_Complex& cL : outL )
	{
		EXPECT_FLOAT_EQ( cL.re, 1.0f );
		EXPECT_FLOAT_EQ( cL.im, 0.0f );
	}
	for( ebs_Complex& cL : inL ) cL = ebs_Complex( 1.0f, 0.0f );
	fL.trafo1d( inL.data(), outL.data(), 1, 1.0f );
	// A constant signal puts its whole sum, 16 * 1, into bin 0 and leaves nothing for the other
	// bins.
	EXPECT_FLOAT_EQ( outL[ 0 ].re, 16.0f );
	for( int32 iL = 1; iL < 16; iL++ ) EXPECT_NEAR( outL[ size_t( iL ) ].abs(), 0.0f, 1e-5 ) << iL;

	// the reverse reads its input rotated by n/2: a value at the centre is the base band (all ones)
	for( ebs_Complex& cL : inL ) cL = ebs_Complex();
	// Index 8 is n/2, the place of frequency zero in the centred order the reverse transform
	// reads.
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
	// Scaling by 1/16 divides the spectrum's energy by 256, while an unscaled transform multiplies
	// the energy by 16. What remains is 1/16 of the input energy, hence the factor 16 in the
	// check.
	fL.trafo1d( inL.data(), outL.data(), 1, 1.0f / 16.0f );
	for( const ebs_Complex& cL : outL ) spectrumL += double( cL.re ) * cL.re + double( cL.im ) * cL.im;
	EXPECT_NEAR( spectrumL * 16.0, energyL, energyL * 1e-5 );
}

namespace
{
	/** the forward transform as a model: bit-reversed order, a radix-4 first stage, then radix-2
	 *  butterflies stage by stage in float, each butterfly on its own, with the transform's
	 *  twiddles cos / sin( pi k / (n / 2) ) */
	std::vector< ebs_Complex > fftModel( const std::vector< ebs_Complex >& inA, float scaleA, bool reverseA )
	{
		const int32 nL = int32( inA.size() ), halfL = nL / 2;
		int32 bitsL = 0;
		while( ( 1 << bitsL ) < nL ) bitsL++;
		std::vector< ebs_Complex > xL( inA.size() );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// The index bits are mirrored: with n = 8, input 1 (001) goes to slot 4 (100) and
			// input 3 (011) to slot 6 (110).
			int32 rL = 0;
			for( int32 jL = 0; jL < bitsL; jL++ )
				if( iL & ( 1 << jL ) ) rL |= 1 << ( bitsL - 1 - jL );
			// The scale is applied to the input before the first butterfly. Scaling the result
			// instead would round differently and spoil an exact comparison.
			xL[ size_t( rL ) ] = scaleA == 1.0f ? inA[ size_t( iL ) ] : ebs_Complex( inA[ size_t( iL ) ].re * scaleA, inA[ size_t( iL ) ].im * scaleA );
		}
		// After the reordering, four neighbouring slots hold the inputs at offsets 0, n/2, n/4 and
		// 3n/4 from a common start, so one pass does the work of the first two radix-2 stages.
		for( int32 gL = 0; gL < nL; gL += 4 )
		{
			const ebs_Complex aL = xL[ size_t( gL ) ], bL = xL[ size_t( gL + 1 ) ], cL = xL[ size_t( gL + 2 ) ], dL = xL[ size_t( gL + 3 ) ];
			const ebs_Complex abP( aL.re + bL.re, aL.im + bL.im ), abM( aL.re - bL.re, aL.im - bL.im );
			const ebs_Complex cdP( cL.re + dL.re, cL.im + dL.im ), cdM( cL.re - dL.re, cL.im - dL.im );
			// This is the difference c - d multiplied by i: (re, im) becomes (-im, re).
			const ebs_Complex icdL( -cdM.im, cdM.re );
			// The forward transform turns by -i and the reverse by +i, which exchanges the second
			// and fourth outputs of the group.
			const float signL = reverseA ? 1.0f : -1.0f;
			xL[ size_t( gL ) ] = ebs_Complex( abP.re + cdP.re, abP.im + cdP.im );
			xL[ size_t( gL + 2 ) ] = ebs_Complex( abP.re - cdP.re, abP.im - cdP.im );
			xL[ size_t( gL + 1 ) ] = signL > 0 ? ebs_Complex( abM.re + icdL.re, abM.im + icdL.im ) : ebs_Complex( abM.re - icdL.re, abM.im - icdL.im );
			xL[ size_t( gL + 3 ) ] = signL > 0 ? ebs_Complex( abM.re - icdL.re, abM.im - icdL.im ) : ebs_Complex( abM.re + icdL.re, abM.im + icdL.im );
		}
		// The step angle is rounded to float on purpose; a double here would give twiddles that
		// differ in their last bits.
		const float angleL = float( 3.14159265358979323846 / halfL );
		// The radix-4 pass has finished blocks of 4, so the butterflies start with half-length 4
		// and double it until one block spans the whole width.
		for( int32 hL = 4; hL < nL; hL *= 2 )
			for( int32 pL = 0; pL < nL; pL += 2 * hL )
				for( int32 jL = 0; jL < hL; jL++ )
				{
					// For n = 16, h = 4 and j = 1 the index is 1 * 16 / 8 = 2, and 2 * pi / 8 =
					// pi/4 is an eighth of a turn, as a block of 8 needs. The product is formed in
					// float and only then widened.
					const double aL = double( angleL * float( jL * ( nL / ( 2 * hL ) ) ) );
					const float cL = float( std::cos( aL ) ), sL = reverseA ? float( std::sin( aL ) ) : -float( std::sin( aL ) );
					ebs_Complex& uL = xL[ size_t( pL + jL ) ];
					ebs_Complex& vL = xL[ size_t( pL + jL + hL ) ];
					// The complex product of twiddle and lower element. Its roundings matter for
					// the exact comparison; fusing a multiplication with the addition could change
					// the last bits.
					const ebs_Complex tL( vL.re * cL - vL.im * sL, vL.re * sL + vL.im * cL );
					// The lower output is written first because both outputs need the old upper
					// value; the other order would subtract from an already updated uL.
					vL = ebs_Complex( uL.re - tL.re, uL.im - tL.im );
					uL = ebs_Complex( uL.re + tL.re, uL.im + tL.im );
				}
		return xL;
	}
}

// every width from 8 to 512, scaled and unscaled, float for float
TEST_F( GaborTransformTest, OneDimensionalTransformsMatchTheButterflyModelExactly )
{
	std::mt19937 rngL( 5 );
	std::uniform_real_distribution< float > dL( -100.0f, 100.0f );
	for( int32 nL = 8; nL <= 512; nL *= 2 )
	{
		egc_FFT2D fL;
		fL.width( nL );
		std::vector< ebs_Complex > inL( static_cast< size_t >( nL ) ), outL( static_cast< size_t >( nL ) );
		for( ebs_Complex& cL : inL ) cL = ebs_Complex( dL( rngL ), dL( rngL ) );
		// The second scale, 1 / n^2, is the one a forward image transform applies over all its
		// pixels.
		for( float scaleL : { 1.0f, 1.0f / float( nL * nL ) } )
		{
			fL.trafo1d( inL.data(), outL.data(), 1, scaleL );
			// The model gets the same input and scale, and equality is demanded without a
			// tolerance, so any reordering of the arithmetic in the transform would show up here.
			const std::vector< ebs_Complex > modelL = fftModel( inL, scaleL, false );
			for( int32 kL = 0; kL < nL; kL++ )
				ASSERT_TRUE( outL[ size_t( kL ) ] == modelL[ size_t( kL ) ] ) << "n " << nL << " scale " << scaleL << " at " << kL;
		}
	}
}

TEST_F( GaborTransformTest, FftWidthsAndImageShapesAreChecked )
{
	egc_FFT2D fL;
	EXPECT_EQ( errorOf( [ & ] { fL.width( 12 ); } ), "ert_RangeError width : width is not a power of 2 : 12" );
	EXPECT_EQ( errorOf( [ & ] { fL.width( 0 ); } ), "ert_RangeError width : widthA < 1" );
	// width() takes 6 here; the refusal of widths under 8 comes later, when an image of that size
	// is transformed.
	fL.width( 6 );
	EXPECT_EQ( fL.width(), 6 );
	eim_ByteImage smallL;
	smallL.size( 6, 6 );
	eim_ComplexImage outL;
	EXPECT_EQ( errorOf( [ & ] { fL.trafo( smallL, outL ); } ), "ert_NotImplementedError transformXXX : image width < 8: not implemented" );
	eim_ByteImage wideL;
	// Both sides are powers of two, so it is the unequal width and height that gets refused.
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
		// The reference is computed from the same raw bytes; the width is passed along because the
		// file does not contain it.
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
		// OpenCV's dft (complex output, unscaled) agrees as well
		std::vector< float > cvInL( imgL.pixels(), imgL.pixels() + nL * nL ), cvOutL;
		// The output holds real and imaginary parts alternately, entry p at 2p and 2p + 1. It is
		// unscaled, so the check divides by n^2 to reach the forward transform's scale.
		opencv_reference::dft( cvInL, nL, cvOutL );
		double cvWorstL = 0.0;
		for( int32 pL = 0; pL < nL * nL; pL++ )
		{
			const ebs_Complex& cL = specL.data()[ pL ];
			cvWorstL = std::max( cvWorstL, double( std::hypot( cL.re - cvOutL[ size_t( 2 * pL ) ] / float( nL * nL ), cL.im - cvOutL[ size_t( 2 * pL + 1 ) ] / float( nL * nL ) ) ) );
		}
		EXPECT_LT( cvWorstL, 2e-4 ) << nL;

		// centre the spectrum, transform back: the image again
		eim_ComplexImage centredL;
		// The forward spectrum has frequency zero at (0, 0), but the reverse expects it at (n/2,
		// n/2). With n = 8, entry (5, 0) therefore moves to (1, 4).
		centredL.size( nL, nL );
		for( int32 yL = 0; yL < nL; yL++ )
			for( int32 xL = 0; xL < nL; xL++ )
				centredL.pixel( ( xL + nL / 2 ) % nL, ( yL + nL / 2 ) % nL ) = specL.pixel( xL, yL );
		eim_FloatImage backL;
		fL.revTrafo( centredL, backL );
		for( int32 pL = 0; pL < nL * nL; pL++ ) ASSERT_NEAR( backL.data()[ pL ], imgL.pixels()[ pL ], 2e-3 ) << nL << " " << pL;
		// a byte output is the rounded magnitude
		eim_ByteImage byteL;
		// The float result can lie a little below the whole number, so exact equality of the bytes
		// depends on rounding: cutting off 99.999 would give 99.
		fL.revTrafo( centredL, byteL );
		for( int32 pL = 0; pL < nL * nL; pL++ ) ASSERT_EQ( byteL.pixels()[ pL ], imgL.pixels()[ pL ] ) << nL << " " << pL;
	}
}

TEST_F( GaborTransformTest, KernelSectionsSitAroundTheWaveVector )
{
	egc_FrqKernel kL;
	// On a 128-pixel image one bin is 2 pi / 128, so k.x = pi/2 lies 32 bins right of the centre
	// column 64. A section of 16 around (96, 64) spans 88 to 104 and 56 to 72, its upper bounds
	// exclusive.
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
	// Column 0 of the kernel is spectrum column 88, 24 bins from the centre or 1.18 rad per pixel,
	// well off the kernel's own 1.57.
	EXPECT_LT( kL.kernelE.pixel( 0, 8 ), kL.kernelE.pixel( 8, 8 ) );

	// near the Nyquist frequency the section is shifted inwards, the offset follows it
	egc_FrqKernel nyL;
	// At width 64 the wave vector lies at column 32 + 30.4 and, with y negated, at row 32 + 28.8.
	// A section centred there would pass the border at 64 on both axes.
	nyL.create( ets_Float2DVec( float( 0.95 * piG ), float( -0.9 * piG ) ), float( 2 * piG ), 2.0f, 64 );
	EXPECT_EQ( nyL.sectionE.vecMax.x, 64 );
	EXPECT_EQ( nyL.sectionE.vecMax.y, 64 );
	int32 sL = nyL.kernelE.width();
	EXPECT_EQ( nyL.sectionE.vecMax.x - nyL.sectionE.vecMin.x, sL );
	// The section was pushed back towards the centre, so the frequency at its middle is lower than
	// the wave vector on both axes. The transform has to work with this offset and not with k
	// itself.
	EXPECT_LT( nyL.kOffsetE.x, 0.95 * piG );
	EXPECT_GT( nyL.kOffsetE.y, -0.9 * piG );
	// the offset is the frequency at the section centre
	double dwL = 2 * piG / 64;
	EXPECT_NEAR( nyL.kOffsetE.x, ( nyL.sectionE.vecMin.x + sL / 2 - 32 ) * dwL, 1e-5 );
	// Rows count downwards, so the y frequency is the negated distance from the centre row.
	EXPECT_NEAR( nyL.kOffsetE.y, -( nyL.sectionE.vecMin.y + sL / 2 - 32 ) * dwL, 1e-5 );

	struct Bad
	{
		ets_Float2DVec kE;
		float sigmaE;
		int32 widthE;
		const char* tailE;
	};
	// Each case spoils one argument and leaves the others valid: a zero wave vector, a zero sigma,
	// and a zero image width.
	for( const Bad& bL : { Bad{ ets_Float2DVec( 0, 0 ), 1.0f, 64, "k^2 = 0 (approx)" }, Bad{ ets_Float2DVec( 1, 0 ), 0.0f, 64, "sigma^2 = 0 (approx)" },
	                       Bad{ ets_Float2DVec( 1, 0 ), 1.0f, 0, "0" } } )
		EXPECT_EQ( errorOf( [ & ] { egc_FrqKernel().create( bL.kE, bL.sigmaE, 1.0f, bL.widthE ); } ),
		           std::string( "ert_RangeError void egc_FrqKernel::create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA ): " ) + bL.tailE );

	// the typed copy keeps the target's wave vector; the stream form round-trips
	egc_FrqKernel copyL;
	// The target gets a wave vector of its own before the assignment, so that its survival can be
	// seen although the section is taken over.
	copyL.kE = ets_Float2DVec( 3.0f, 4.0f );
	copyL = kL;
	EXPECT_EQ( copyL.kE, ets_Float2DVec( 3.0f, 4.0f ) );
	EXPECT_EQ( copyL.sectionE.vecMin.x, 88 );
	// Unlike the assignment, the stream carries the wave vector too, so the kernel read back has
	// the original k.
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
	// The parameter set must be in place before transform(), which sizes the jets of the cue image
	// by it.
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
	// The first four positions are multiples of 16 and so lie on raw samples; the others fall
	// between samples or at the border, where interpolation costs accuracy.
	const Where posL[] = { { 0, 0, 0.9999, 400 }, { 16, 32, 0.9999, 400 }, { 32, 16, 0.9999, 400 }, { 48, 48, 0.9999, 400 },
	                       { 10, 12, 0.995, 4096 }, { 31, 40, 0.995, 4096 }, { 0, 63, 0.995, 4096 }, { 50, 5, 0.995, 4096 } };
	const int32 countL = int32( sizeof( posL ) / sizeof( posL[ 0 ] ) );
	std::string argsL;
	for( auto& p : posL ) argsL += " " + std::to_string( p.xE ) + " " + std::to_string( p.yE );
	std::vector< std::vector< std::vector< double > > > refL;
	for( int32 kL = 0; kL < pL.size(); kL++ )
	{
		char bufL[ 128 ];
		// Nine significant digits are enough to bring a float back unchanged, so the reference
		// uses the very same wave vector and sigma.
		snprintf( bufL, sizeof( bufL ), "conv %s %d %.9g %.9g %.9g", fileL.c_str(), nL, double( pL.sigmaArrE[ kL ] ), double( pL.kArrE[ kL ].x ), double( pL.kArrE[ kL ].y ) );
		// One run per kernel returns a row for each position, so refL is indexed by kernel first,
		// then position, then real or imaginary part.
		refL.push_back( pythonRows( "gabor_fft.py", bufL + argsL ) );
		ASSERT_EQ( refL.back().size(), size_t( countL ) );
	}
	for( int32 iL = 0; iL < countL; iL++ )
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cue( float( posL[ iL ].xE ), float( posL[ iL ].yE ) ) );
		double normL = 0.0;
		// The jets are normalised over all 12 kernels, so the reference responses have to be
		// divided by the same kind of length before magnitudes can be compared.
		for( int32 kL = 0; kL < pL.size(); kL++ ) normL += std::pow( std::hypot( refL[ size_t( kL ) ][ size_t( iL ) ][ 0 ], refL[ size_t( kL ) ][ size_t( iL ) ][ 1 ] ), 2 );
		normL = std::sqrt( normL );
		double simL = 0.0;
		for( int32 kL = 0; kL < pL.size(); kL++ )
		{
			const std::vector< double >& rL = refL[ size_t( kL ) ][ size_t( iL ) ];
			double aL = std::hypot( rL[ 0 ], rL[ 1 ] ) / normL;
			// This is the dot product of two unit vectors, which reaches 1 only if the magnitudes
			// agree in every kernel.
			simL += aL * jL[ kL ].abs;
			// phases of the responses that carry weight
			if( aL > 0.1 )
			{
				// atan2 gives negative angles for half the circle; masking maps them to 16 bits,
				// e.g. -pi/2 to -16384 and then 49152.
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
	// A step of 97 shares no factor with the width 64, so the sampled pixels move through all
	// columns instead of staying in a few.
	for( int32 pxL = 0; pxL < 64 * 64; pxL += 97 )
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cueArr().cue( pxL ) );
		EXPECT_NEAR( jL.absNorm2(), 1.0, 1e-5 ) << pxL;
	}
	// an all-zero jet stays zero (no division by its length)
	egc_APhHomCueImg zeroCiL;
	zeroCiL.init( 16, 16, pL );
	eim_AbsPhaseImage zeroRawL;
	// The raw image is as large as the cue image, so no upsampling takes place and only a zero
	// offset is allowed.
	zeroRawL.size( 16, 16 );
	zeroRawL.fill( ebs_AbsPhase() );
	// Every kernel's plane has to be filled before the planes are rearranged into jets and
	// normalised by the call that follows.
	for( int32 kL = 0; kL < 40; kL++ ) tL.upsampleAlign( kL, zeroRawL, ets_Float2DVec(), zeroCiL );
	tL.transposeNormalize( zeroCiL );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_EQ( static_cast< const egc_APhCue& >( zeroCiL.cue( 3.0f, 5.0f ) )[ kL ].abs, 0.0f );

	// (-1, -1) wraps to the last pixel, (x + 0.5, y) rounds to even and advances the phases
	const egc_APhCue& lastL = static_cast< const egc_APhCue& >( ciL.cueArr().cue( 63 * 64 + 63 ) );
	// Another query on the array may point the same jet object elsewhere, so the values are copied
	// before the next position is read.
	std::vector< ebs_AbsPhase > lastValuesL( lastL.values(), lastL.values() + 40 );
	const egc_APhCue& wrapL = static_cast< const egc_APhCue& >( ciL.cue( -1.0f, -1.0f ) );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_TRUE( wrapL[ kL ] == lastValuesL[ size_t( kL ) ] ) << kL;
	const egc_APhCue& baseL = static_cast< const egc_APhCue& >( ciL.cue( 10.0f, 7.0f ) );
	std::vector< ebs_AbsPhase > baseValuesL( baseL.values(), baseL.values() + 40 );
	// 10.5 rounds to the even 10, so the same pixel is read and half a pixel remains to be
	// expressed through the phases.
	const egc_APhCue& halfL = static_cast< const egc_APhCue& >( ciL.cue( 10.5f, 7.0f ) );
	for( int32 kL = 0; kL < 40; kL++ )
	{
		EXPECT_EQ( halfL[ kL ].abs, baseValuesL[ size_t( kL ) ].abs );
		// With k.x = pi/2, half a pixel advances the phase by 0.5 * (pi/2) / (2 pi) = 1/8 of a
		// turn, 8192 units. A kernel with k.x = 0 does not change.
		int32 stepL = int32( std::lrint( 0.5 * pL.kArrE[ kL ].x * 65536 / ( 2 * piG ) ) );
		EXPECT_EQ( phaseDiff( halfL[ kL ].phase.valueE, baseValuesL[ size_t( kL ) ].phase.valueE ), int16( stepL ) ) << kL;
	}

	// the magnitude image holds the magnitudes of the same jets, renormalised
	egc_AbsHomTrf absL;
	absL.gaborParam( pL );
	egc_AbsHomCueImg absCiL;
	absL.transform( imgL, absCiL );
	// 10.2 rounds to column 10, the pixel whose values baseValuesL holds. The fraction does not
	// matter here, as there are no phases to advance.
	const egc_AbsCue& aL = static_cast< const egc_AbsCue& >( absCiL.cue( 10.2f, 7.0f ) );
	double simL = 0.0;
	// Both jets have unit length, so their dot product is a similarity. It is not exactly 1,
	// because magnitudes interpolated without phases can differ slightly.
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
	// The position is checked before it is used, since replacing at npos would throw and hide the
	// real cause.
	ASSERT_NE( atL, std::string::npos );
	// The header now asks for 2 x 3 = 6 jets while the data still holds 4. Both texts have 11
	// characters, so nothing else in the stream moves.
	badL.replace( atL, 11, "height =  3" );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhHomCueImg >( badL ); } ).find( "4 jets for 2 x 3 pixels" ), std::string::npos );
}

TEST_F( GaborTransformTest, UpsamplingRestoresTheCarrierAndRefusesOffsetsWithoutShrinking )
{
	egc_GaborParam pL;
	// A single kernel keeps the value array equal to one plane, which lets the test address pixels
	// directly.
	pL.init( 1, 1, 0.5, 1.0, 2 * piG, 1.0 );
	egc_APhHomTrf tL;
	egc_APhHomCueImg ciL;
	ciL.init( 16, 16, pL );
	eim_AbsPhaseImage rawL;
	rawL.size( 16, 16 );
	// Raw and target image have the same width, so nothing is left to upsample and a non-zero
	// frequency offset is refused.
	std::string msgL = errorOf( [ & ] { tL.upsampleAlign( 0, rawL, ets_Float2DVec( 0.1f, 0.0f ), ciL ); } );
	// the message names the source file and the line of the check
	const std::string headL = "ert_Error void egc_APhHomTrf::upsampleAnPhaseCorrection(): (file Kernel/common/src/GaborCue/APhHomTrf, line ";
	// Only the beginning is compared, because the line number that follows in the message changes
	// with every edit of that source.
	EXPECT_EQ( msgL.substr( 0, headL.size() ), headL );
	EXPECT_NE( msgL.find( ") no shrinking but kOffsetA != 0" ), std::string::npos );
	eim_AbsPhaseImage bigL;
	bigL.size( 32, 32 );
	EXPECT_NE( errorOf( [ & ] { tL.upsampleAlign( 0, bigL, ets_Float2DVec(), ciL ); } ).find( "rawImageA larger than cueImgA" ), std::string::npos );
	// The cue image has a single kernel, so 0 is its only valid index.
	EXPECT_NE( errorOf( [ & ] { tL.upsampleAlign( 1, rawL, ets_Float2DVec(), ciL ); } ).find( "kernelA >= cueImageA.cueSize()" ), std::string::npos );

	// 4 x 4 raw samples on a 16 x 16 image (f = 4): at x = 4 i of sampled rows the raw phase plus the ramp
	eim_AbsPhaseImage coarseL;
	// 4 raw samples across 16 pixels give a factor of 4: raw column c lands on image column 4c,
	// and the pixels between are interpolated.
	coarseL.size( 4, 4 );
	srand( 11 );
	for( int32 iL = 0; iL < 16; iL++ ) coarseL.data()[ iL ] = ebs_AbsPhase( 1.0f + float( rand() % 100 ) / 100.0f, ebs_Phase( uint16( rand() ) ) );
	ets_Float2DVec offL( 0.7f, -0.3f );
	tL.upsampleAlign( 0, coarseL, offL, ciL );
	const ebs_AbsPhase* planeL = ciL.cueArr().valueArr().data();
	for( int32 cyL = 0; cyL < 4; cyL++ )
		for( int32 cxL = 0; cxL < 4; cxL++ )
		{
			// Only pixels lying exactly on raw samples are visited here, so magnitude and phase
			// can be compared without any interpolation error.
			int32 xL = cxL * 4, yL = cyL * 4;
			// one kernel: plane row y at index y * 16
			const ebs_AbsPhase& vL = planeL[ yL * 16 + xL ];
			// The column step is rounded once and then multiplied: 0.7 * 4 rad is 29205 units, and
			// raw column 3 gets 3 * 29205 = 87615, which wraps to 22079. Rounding each column's
			// own angle could differ by a unit. The row part counts from the lower edge because y
			// points up.
			uint16 rampL = uint16( uint16( std::lrint( ( 16 - yL ) * offL.y * 65536 / ( 2 * piG ) ) ) +
			                       uint16( cxL * uint16( std::lrint( offL.x * 4 * 65536 / ( 2 * piG ) ) ) ) );
			EXPECT_EQ( vL.abs, coarseL.pixel( cxL, cyL ).abs );
			EXPECT_EQ( vL.phase.valueE, uint16( coarseL.pixel( cxL, cyL ).phase.valueE + rampL ) ) << cxL << " " << cyL;
		}
	// the last columns interpolate towards raw column 0, the last rows towards raw row 0
	const ebs_AbsPhase& endL = planeL[ 0 * 16 + 14 ];
	// Column 14 lies halfway between raw column 3 at x = 12 and the next sample at x = 16, which
	// is raw column 0 again because the image is periodic.
	EXPECT_FLOAT_EQ( endL.abs, coarseL.pixel( 3, 0 ).abs + 0.5f * ( coarseL.pixel( 0, 0 ).abs - coarseL.pixel( 3, 0 ).abs ) );
	const ebs_AbsPhase& bottomL = planeL[ 14 * 16 + 0 ];
	// Row 14 is the same case downwards, halfway between raw row 3 and the wrapped raw row 0.
	EXPECT_FLOAT_EQ( bottomL.abs, 0.5f * coarseL.pixel( 0, 0 ).abs + 0.5f * coarseL.pixel( 0, 3 ).abs );
}

TEST_F( GaborTransformTest, TransformsAreCompatibleUntilUsedOnOtherWidths )
{
	egc_GaborParam pL;
	pL.init( 2, 4, piG / 2, 0.5, 2 * piG, 1.0 );
	egc_APhHomTrf aL, bL;
	aL.gaborParam( pL );
	// The copy takes over the parameter set, and neither transform has seen an image yet, so
	// nothing tells them apart.
	bL = aL;
	EXPECT_TRUE( aL.isCompatible( bL ) );
	egc_APhHomCueImg ciL;
	// After this aL has been used on width 64 and bL on none, which does not count as a conflict.
	aL.transform( textureImage( 64, 1 ), ciL );
	EXPECT_TRUE( aL.isCompatible( bL ) );
	// Both transforms now have a width, 64 against 128. From here on they are neither compatible
	// nor equal, although their parameter sets still match.
	bL.transform( textureImage( 128, 1 ), ciL );
	EXPECT_FALSE( aL.isCompatible( bL ) );
	EXPECT_FALSE( aL == bL );
	// another class or another parameter set
	egc_AbsHomTrf absL;
	absL.gaborParam( pL );
	EXPECT_FALSE( aL.isCompatible( absL ) );
	egc_APhHomTrf otherL;
	egc_GaborParam qL;
	// Only the level factor differs, 0.6 instead of 0.5, and that is enough to make the two
	// transforms incompatible.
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
	// A phase jet with precision 1 selects the homogeneous transform, and the factory has to pass
	// the parameter set on to it.
	ASSERT_TRUE( ptrL->isKindOf( egc_cid( egc_APhHomTrf_ID ) ) );
	EXPECT_TRUE( static_cast< const egc_APhHomTrf& >( *ptrL ).gaborParam() == pL );
	egc_APhHomTrf readL = fromData< egc_APhHomTrf >( toText( aL ) );
	EXPECT_TRUE( readL.gaborParam() == pL );
	// The stream brings back the parameter set only. A built width of 0 says that no image width
	// has been prepared yet, even though aL was used on 64.
	EXPECT_EQ( readL.builtWidth(), 0 );
}

TEST_F( GaborTransformTest, SpatialKernelsChooseLevelAndMaskSize )
{
	// One choice of level and mask size: the wave vector's x component, sigma, precision, image
	// width and highest level allowed, followed by the level and size expected.
	struct Case
	{
		double kxE;
		float sigmaE;
		float precisionE;
		int32 widthE;
		int32 maxLevelE;
		int32 levelE;
		int32 sizeE;
	};
	// Each level up doubles the wave vector in that level's pixels, so pi/8 becomes pi/2 on level
	// 2. pi/32 would need level 4 to get there but stops at the allowed 3, where it is pi/4 and
	// needs the larger mask of 9.
	const Case casesL[] = {
		{ piG / 2, float( 2 * piG ), 1.0f, 128, 3, 0, 5 },  // |2k|^2 = pi^2 is above the limit
		{ piG / 8, float( 2 * piG ), 1.0f, 128, 3, 2, 5 },  // applied at (pi/2, 0) on level 2
		{ piG / 32, float( 2 * piG ), 1.0f, 128, 3, 3, 9 }, // stops at the highest level allowed
		{ piG / 2, float( 2 * piG ), 0.8f, 128, 3, 0, 5 },  // 4 comes out even and is made odd
		{ piG / 2, float( 2 * piG ), 3.0f, 6, 0, 0, 5 },    // a 6-pixel level limits it to 5
	};
	for( const Case& cL : casesL )
	{
		egc_SpcKernel kL;
		kL.create( ets_Float2DVec( float( cL.kxE ), 0.0f ), cL.sigmaE, cL.precisionE, cL.widthE, cL.maxLevelE );
		EXPECT_EQ( kL.levelE, cL.levelE ) << cL.kxE;
		EXPECT_EQ( kL.maskSize(), cL.sizeE ) << cL.kxE << " " << cL.precisionE;
		// The correction table has 2^level entries, as many as there are full-resolution pixels
		// across one pixel of the level: 1 on level 0, 4 on level 2, 8 on level 3.
		EXPECT_EQ( kL.xCorrE.size(), 1 << cL.levelE );
		// the centre's real part is the quantisation maximum: 2^23 / s^2, at most 32767
		int32 hL = kL.maskSize() / 2;
		// For a mask of 5 the quotient 8388608 / 25 = 335544 is far above the 16-bit limit, so
		// 32767 is used; the same holds for a mask of 9.
		EXPECT_EQ( kL.realMaskE.pixel( hL, hL ), std::min( 32767, 8388608 / ( cL.sizeE * cL.sizeE ) ) );
	}
	egc_SpcKernel bigL;
	bigL.create( ets_Float2DVec( float( piG / 2 ), 0.0f ), float( 2 * piG ), 5.0f, 128, 0 );
	int32 sL = bigL.maskSize();
	EXPECT_EQ( sL, 23 );
	// With 23 x 23 entries the limit is 8388608 / 529 = 15857, now below 32767, so this mask
	// exercises the other branch of the minimum.
	EXPECT_EQ( bigL.realMaskE.pixel( sL / 2, sL / 2 ), 8388608 / ( sL * sL ) );
	// the mask is the DC-free sampled kernel, quantised with the scale
	ebs_FloatArr reL, imL;
	// The float kernel is built again from the wave vector and sigma stored in the kernel, which
	// are the values its mask was sampled with.
	egc_gaborMask( bigL.kE, bigL.sigmaE, sL, reL, imL );
	// Truncating to whole numbers loses less than one step, so one unit of the scale is the
	// tolerance. Stepping by 7 visits a sample of the entries.
	for( int32 iL = 0; iL < sL * sL; iL += 7 ) EXPECT_NEAR( bigL.imagMaskE.data()[ iL ] * bigL.scaleE, imL[ iL ], std::fabs( bigL.scaleE ) ) << iL;
	// each entry is the value over the scale truncated toward zero, the centre is m: a table of
	// kernels, one of them with quotients just below whole numbers
	for( float sigmaFactorL : { 1.0f, 0.6f, 0.9f } )
	{
		egc_SpcKernel kL;
		// The factor changes sigma and with it the envelope, so each pass has its own set of
		// quotients to truncate.
		kL.create( ets_Float2DVec( float( piG / 2 ), 0.0f ), float( 2 * piG ) * sigmaFactorL, sigmaFactorL == 0.9f ? 4.0f : 5.0f, 128, 0 );
		const int32 nL = kL.maskSize();
		ebs_FloatArr kReL, kImL;
		egc_gaborMask( kL.kE, kL.sigmaE, nL, kReL, kImL );
		for( int32 iL = 0; iL < nL * nL; iL++ )
		{
			// The centre is expected to be the maximum itself. Dividing it by the scale could come
			// out just below that whole number and truncate to one less.
			const bool centreL = iL == ( nL / 2 ) * nL + nL / 2;
			ASSERT_EQ( kL.realMaskE.data()[ iL ], centreL ? std::min( 32767, 8388608 / ( nL * nL ) ) : int32( std::trunc( double( kReL[ iL ] ) / kL.scaleE ) ) )
				<< "real part " << iL << " of sigma factor " << sigmaFactorL;
			ASSERT_EQ( kL.imagMaskE.data()[ iL ], int32( std::trunc( double( kImL[ iL ] ) / kL.scaleE ) ) ) << "imaginary part " << iL << " of sigma factor " << sigmaFactorL;
		}
	}

	// Each of the three calls spoils one argument, and each message names its own parameter, so
	// the checks can be told apart.
	EXPECT_EQ( errorOf( [ & ] { egc_SpcKernel().create( ets_Float2DVec( 1, 0 ), 0.0f, 1, 64, 3 ); } ),
	           "ert_RangeError void egc_SpcKernel::create( const ets_Float2DVec&, float sigmaA, float, int32, int32 ): sigma^2 = 0 (approx)" );
	EXPECT_EQ( errorOf( [ & ] { egc_SpcKernel().create( ets_Float2DVec( 0, 0 ), 1.0f, 1, 64, 3 ); } ),
	           "ert_RangeError void egc_SpcKernel::create( const ets_Float2DVec&, float, float, int32, int32 ): k^2 = 0 (approx)" );
	EXPECT_EQ( errorOf( [ & ] { egc_SpcKernel().create( ets_Float2DVec( 1, 0 ), 1.0f, 1, 0, 3 ); } ),
	           "ert_RangeError void egc_SpcKernel::create( const ets_Float2DVec&, float, float, int32 imageWidthA, int32 ): improper value of imageWidthA: 0" );
}

TEST_F( GaborTransformTest, SpatialJetsAtPositionsWrapAndCorrectSubPixelPhases )
{
	egc_GaborParam pL;
	pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
	eim_ByteImage imgL = textureImage( 64, 5 );
	egc_APhSpcTrf tL;
	tL.gaborParam( pL );
	egc_APhSpcCueImg ciL;
	tL.transform( imgL, ciL );
	// The spatial cue image computes its jets when queried, from the image pyramid checked below,
	// so transform() has to supply both size and pyramid.
	ASSERT_EQ( ciL.width(), 64 );
	ASSERT_NE( ciL.pyramid(), nullptr );
	EXPECT_EQ( ciL.pyramid()->depth(), 4 );

	std::vector< ebs_AbsPhase > baseL;
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cue( 20.0f, 9.0f ) );
		EXPECT_NEAR( jL.absNorm2(), 1.0, 1e-5 );
		// The jet belongs to the cue image and is overwritten by the next query, so its values are
		// copied first.
		baseL.assign( jL.values(), jL.values() + 40 );
	}
	const egc_APhCue& qL = static_cast< const egc_APhCue& >( ciL.cue( 20.25f, 9.0f ) );
	for( int32 kL = 0; kL < 40; kL++ )
	{
		EXPECT_EQ( qL[ kL ].abs, baseL[ size_t( kL ) ].abs );
		// A quarter pixel with k.x = pi/2 is 1/16 of a turn, 4096 units. The magnitudes stay
		// exactly those of pixel 20, since only the phases are corrected.
		int32 stepL = int32( std::lrint( 0.25 * pL.kArrE[ kL ].x * 65536 / ( 2 * piG ) ) );
		EXPECT_EQ( phaseDiff( qL[ kL ].phase.valueE, baseL[ size_t( kL ) ].phase.valueE ), int16( stepL ) ) << kL;
	}
	// x = -1 reads the last column
	std::vector< ebs_AbsPhase > lastL;
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cue( 63.0f, 5.0f ) );
		// Without this copy the wrapped jet read next would be compared with itself, as both
		// references can name the same object.
		lastL.assign( jL.values(), jL.values() + 40 );
	}
	const egc_APhCue& wrapL = static_cast< const egc_APhCue& >( ciL.cue( -1.0f, 5.0f ) );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_TRUE( wrapL[ kL ] == lastL[ size_t( kL ) ] ) << kL;
	// a range: only its kernels, not normalised; the cache gives the same values
	const egc_APhCue& rangeL = static_cast< const egc_APhCue& >( ciL.cueRange( 20.0f, 9.0f, 8, 16 ) );
	std::vector< ebs_AbsPhase > rangeValuesL( rangeL.values(), rangeL.values() + 40 );
	// Start 8 and count 16 cover kernels 8 to 23, so 7 and 24 are the nearest neighbours outside
	// the range and must be zero.
	EXPECT_EQ( rangeValuesL[ 7 ].abs, 0.0f );
	EXPECT_EQ( rangeValuesL[ 24 ].abs, 0.0f );
	// No component of a unit jet exceeds 1, so a value above 1.5 shows that the range form leaves
	// the responses unnormalised.
	EXPECT_GT( rangeValuesL[ 8 ].abs, 1.5f );
	ciL.spcTrafo().cacheGroups( 2 );
	// The request is made twice, so that a result found in the cache is compared as well as a
	// freshly computed one.
	for( int32 passL = 0; passL < 2; passL++ )
	{
		const egc_APhCue& cachedL = static_cast< const egc_APhCue& >( ciL.cueRange( 20.0f, 9.0f, 8, 16, 1 ) );
		for( int32 kL = 8; kL < 24; kL++ ) EXPECT_TRUE( cachedL[ kL ] == rangeValuesL[ size_t( kL ) ] ) << passL << " " << kL;
	}
	// a black image: all-zero jets stay zero
	eim_ByteImage blackL;
	blackL.size( 64, 64 );
	blackL.fill( 0 );
	egc_APhSpcCueImg blackCiL;
	tL.transform( blackL, blackCiL );
	// Every response to a black image is 0, so the jet's length is 0 too, and normalising must not
	// divide by it.
	EXPECT_EQ( static_cast< const egc_APhCue& >( blackCiL.cue( 3.5f, 7.0f ) ).absNorm2(), 0.0f );

	// sections wrap around the source; a section wider than the source is refused
	egc_SpcTrafo& sL = ciL.spcTrafo();
	// The section starts at column 62, row 63 and is 3 wide and 2 high. Its third column is source
	// column 64, wrapped to 0, and its second row is source row 64, wrapped to 0.
	sL.copyImageSection( imgL, 62, 63, 3, 2 );
	EXPECT_EQ( sL.section().pixel( 2, 0 ), imgL.pixel( 0, 63 ) );
	EXPECT_EQ( sL.section().pixel( 0, 1 ), imgL.pixel( 62, 0 ) );
	EXPECT_EQ( errorOf( [ & ] { sL.copyImageSection( imgL, 0, 0, 65, 3 ); } ), "ert_Error egc_SpcTrafo::copyImageSection(): dstImage must not be larger than srcImage" );
}

TEST_F( GaborTransformTest, SpatialCueImagesExtractIntoJetArrays )
{
	egc_GaborParam pL;
	pL.init( 3, 4, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
	egc_APhSpcTrf tL;
	tL.gaborParam( pL );
	egc_APhSpcCueImg ciL;
	tL.transform( textureImage( 64, 8 ), ciL );
	ege_Cluster2D clusterL;
	clusterL.size( 3 );
	// The three positions cover a whole pixel, a half pixel and a point outside the image; (-2,
	// 70) wraps to (62, 6).
	clusterL[ 0 ] = ets_Float2DVec( 10.0f, 12.0f );
	clusterL[ 1 ] = ets_Float2DVec( 33.5f, 40.0f );
	clusterL[ 2 ] = ets_Float2DVec( -2.0f, 70.0f );
	egc_APhHomCueArr homL;
	ciL.extractCues( clusterL, homL );
	egc_AbsHomCueArr absL;
	ciL.extractCues( clusterL, absL );
	egc_APhCompactCueArr compactL;
	ciL.extractCues( clusterL, compactL );
	ASSERT_EQ( homL.size(), 3 );
	for( int32 iL = 0; iL < 3; iL++ )
	{
		const egc_APhCue& jL = static_cast< const egc_APhCue& >( ciL.cue( clusterL[ iL ] ) );
		// One jet from a direct query serves as the reference for all three array types; it is
		// copied because the cue image may reuse the object.
		std::vector< ebs_AbsPhase > vL( jL.values(), jL.values() + 12 );
		const egc_APhCue& hL = static_cast< const egc_APhCue& >( homL.cue( iL ) );
		const egc_AbsCue& aL = static_cast< const egc_AbsCue& >( absL.cue( iL ) );
		for( int32 kL = 0; kL < 12; kL++ )
		{
			EXPECT_TRUE( hL[ kL ] == vL[ size_t( kL ) ] );
			EXPECT_EQ( aL[ kL ], vL[ size_t( kL ) ].abs );
			// The compact form stores magnitude and phase alternately as 16-bit numbers. A
			// magnitude of 1 becomes 16384, so 0.5 is stored as 8192 and a unit jet's values fit.
			EXPECT_EQ( compactL.values()[ 2 * ( iL * 12 + kL ) ], int16( std::lrintf( vL[ size_t( kL ) ].abs * 16384.0f ) ) );
			// The phase keeps its 16 bits and is only read as signed, so 49152 appears as -16384.
			EXPECT_EQ( compactL.values()[ 2 * ( iL * 12 + kL ) + 1 ], int16( vL[ size_t( kL ) ].phase.valueE ) );
		}
	}
	egc_APhReducedCueArr reducedL;
	EXPECT_EQ( errorOf( [ & ] { ciL.extractCues( clusterL, reducedL ); } ),
	           "ert_Error evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: cannot store cues in 'egc_APhReducedCueArr'" );
	egc_APhHomCueImg homImgL;
	EXPECT_EQ( errorOf( [ & ] { tL.transform( textureImage( 64, 8 ), homImgL ); } ),
	           "ert_Error evc_CueImage& egc_APhSpcTrf::transform( const eim_Image&, evc_CueImage& outCueImageA ) const: outCueImageA 'egc_APhHomCueImg' must be 'egc_APhSpcCueImg'" );
	// the stream form holds no image: a read cue image refuses queries until the next transform
	egc_APhSpcCueImg readL = fromData< egc_APhSpcCueImg >( toText( ciL ) );
	// Width 0 marks a cue image without a source; the query that follows is refused instead of
	// reading a pyramid that is not there.
	EXPECT_EQ( readL.width(), 0 );
	EXPECT_NE( errorOf( [ & ] { readL.cue( 1.0f, 1.0f ); } ).find( "holds no image" ), std::string::npos );
	ebs_ObjectPtr ptrL = egc_createTrafo( egc_cid( egc_APhCue_ID ), pL, 3 );
	ASSERT_TRUE( ptrL->isKindOf( egc_cid( egc_APhSpcTrf_ID ) ) );
	EXPECT_TRUE( static_cast< const egc_APhSpcTrf& >( *ptrL ).gaborParam() == pL );
}

TEST_F( GaborTransformTest, TheTransformsAgreeOnGratingsAndTextures )
{
	egc_GaborParam pL;
	// Precision 4 gives the spatial masks enough width to be compared with the frequency-domain
	// result.
	pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 4.0 );
	int32 nL = 128;
	egc_APhHomTrf homL;
	homL.gaborParam( pL );
	egc_APhSpcTrf spcL;
	spcL.gaborParam( pL );
	auto simAbsL = []( const egc_APhCue& aA, const egc_APhCue& bA ) { return aA.simAbs( bA ); };

	// gratings at wave vectors of the bank: both peak at the matching kernel
	for( int32 kL : { 0, 3, 10, 21 } )
	{
		const ets_Float2DVec& kvL = pL.kArrE[ kL ];
		eim_ByteImage gL;
		gL.size( nL, nL );
		// The y term is subtracted because rows run downwards, which makes the grating match the
		// bank's wave vector. Values range from 28 to 228 and fit into a byte without clamping.
		for( int32 yL = 0; yL < nL; yL++ )
			for( int32 xL = 0; xL < nL; xL++ ) gL.pixel( xL, yL ) = uint8( std::lrint( 128 + 100 * std::cos( kvL.x * xL - kvL.y * yL ) ) );
		egc_APhHomCueImg hL;
		homL.transform( gL, hL );
		egc_APhSpcCueImg sL;
		spcL.transform( gL, sL );
		egc_APhCue hjL = static_cast< const egc_APhCue& >( hL.cue( 64.0f, 64.0f ) );
		const egc_APhCue& sjL = static_cast< const egc_APhCue& >( sL.cue( 64.0f, 64.0f ) );
		int32 hBestL = 0, sBestL = 0;
		for( int32 jL = 1; jL < 40; jL++ )
		{
			// Only a strictly larger magnitude replaces the best so far, so of equal responses the
			// lowest index wins.
			if( hjL[ jL ].abs > hjL[ hBestL ].abs ) hBestL = jL;
			if( sjL[ jL ].abs > sjL[ sBestL ].abs ) sBestL = jL;
		}
		// The grating has exactly this kernel's wave vector, so any other winner would mean a
		// wrong direction, level or sign of y.
		EXPECT_EQ( hBestL, kL );
		EXPECT_EQ( sBestL, kL );
		EXPECT_GT( simAbsL( hjL, sjL ), 0.995f ) << kL;
	}
	// a seeded texture: jets at the same positions are alike (worst found 0.997; with precision 1 the
	// spatial masks are 5 pixels wide and the similarity drops to about 0.55)
	eim_ByteImage texL = textureImage( nL, 12 );
	egc_APhHomCueImg hL;
	homL.transform( texL, hL );
	egc_APhSpcCueImg sL;
	spcL.transform( texL, sL );
	double worstL = 1.0;
	for( int32 iL = 0; iL < 16; iL++ )
	{
		// The positions run from (8, 100) to (113, 25), which keeps all of them inside the
		// 128-pixel image.
		float xL = float( 8 + 7 * iL ), yL = float( 100 - 5 * iL );
		egc_APhCue hjL = static_cast< const egc_APhCue& >( hL.cue( xL, yL ) );
		worstL = std::min( worstL, double( simAbsL( hjL, static_cast< const egc_APhCue& >( sL.cue( xL, yL ) ) ) ) );
	}
	EXPECT_GT( worstL, 0.99 );
}

TEST_F( GaborTransformTest, PyramidCueImagesAssembleJetsFromCoarseResponses )
{
	egc_GaborParam pL;
	pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
	int32 nL = 128;
	eim_ByteImage texL = textureImage( nL, 21 );
	egc_APhPyrTrf pyrL;
	pyrL.gaborParam( pL );
	egc_APhPyrCueImg ciL;
	pyrL.transform( texL, ciL );
	// responses of 32, 16 (two levels) and 16 samples: levels 2 and 3
	ASSERT_GE( ciL.levelCounts().size(), 3 );
	int32 totalL = 0;
	// Every kernel belongs to exactly one level, so the counts have to add up to the size of the
	// bank.
	for( int32 lL = 0; lL < ciL.levelCounts().size(); lL++ ) totalL += ciL.levelCounts()[ lL ];
	EXPECT_EQ( totalL, 40 );

	// at multiples of every level's step: the stored coarse samples, phases up to the truncated row step
	for( int32 qL : { 0, 8, 64 } )
	{
		double sL = 0.0;
		for( int32 kL = 0; kL < 40; kL++ )
		{
			// The factor is the distance between stored samples: 4 pixels for a response 32 wide,
			// 8 for one 16 wide. The positions 0, 8 and 64 are multiples of both, so the division
			// is exact.
			int32 fL = nL / ciL.image( kL ).width();
			sL += std::pow( ciL.image( kL ).pixel( qL / fL, qL / fL ).abs, 2 );
		}
		const egc_APhCue& jL = ciL.cue( qL, qL );
		for( int32 kL = 0; kL < 40; kL++ )
		{
			int32 fL = nL / ciL.image( kL ).width();
			const ebs_AbsPhase& vL = ciL.image( kL ).pixel( qL / fL, qL / fL );
			// The stored samples are not normalised; dividing by the length collected over all 40
			// of them gives the jet's magnitude.
			EXPECT_NEAR( jL[ kL ].abs, vL.abs / std::sqrt( sL ), 1e-5 ) << qL << " " << kL;
			// The phase step from row to row is truncated to a whole unit, so up to one unit per
			// row can add up across a sample distance of fL rows.
			EXPECT_LE( std::abs( phaseDiff( jL[ kL ].phase.valueE, vL.phase.valueE ) ), fL ) << qL << " " << kL;
		}
	}
	// the image is periodic
	std::vector< ebs_AbsPhase > originL( ciL.cue( 0, 0 ).values(), ciL.cue( 0, 0 ).values() + 40 );
	const egc_APhCue& farL = static_cast< const egc_APhCue& >( ciL.cue( float( nL ), 0.0f ) );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_TRUE( farL[ kL ] == originL[ size_t( kL ) ] );

	// close to the homogeneous jets (bound found: 0.99 on magnitudes)
	egc_APhHomTrf homL;
	homL.gaborParam( pL );
	egc_APhHomCueImg hL;
	homL.transform( texL, hL );
	for( int32 iL = 0; iL < 12; iL++ )
	{
		// The positions run from (5, 120) to (104, 43) and mostly fall between the stored samples,
		// so the interpolation is tested too.
		float xL = float( 5 + 9 * iL ), yL = float( 120 - 7 * iL );
		egc_APhCue hjL = static_cast< const egc_APhCue& >( hL.cue( xL, yL ) );
		EXPECT_GT( hjL.simAbs( static_cast< const egc_APhCue& >( ciL.cue( xL, yL ) ) ), 0.99f ) << iL;
	}

	// stream form round trip (binary) rebuilds the levels
	egc_APhPyrCueImg readL = fromData< egc_APhPyrCueImg >( toText( ciL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( readL.levelCounts().size(), ciL.levelCounts().size() );
	const egc_APhCue& rjL = readL.cue( 37, 11 );
	// The original image is queried next; the copy keeps this side of the comparison fixed.
	std::vector< ebs_AbsPhase > rvL( rjL.values(), rjL.values() + 40 );
	const egc_APhCue& ojL = ciL.cue( 37, 11 );
	for( int32 kL = 0; kL < 40; kL++ ) EXPECT_TRUE( ojL[ kL ] == rvL[ size_t( kL ) ] ) << kL;
	EXPECT_EQ( errorOf( [ & ] { ciL.extractCues( ege_Cluster2D(), hL.cueArr() ); } ),
	           "ert_NotImplementedError evc_CueCollection& egc_APhHomCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: function is not implemented" );

	// an unsorted bank is refused by both cue images
	egc_GaborParam risingL;
	// A factor of 1.5 makes the second level higher in frequency than the first. Kernels are
	// grouped into levels in order of frequency, so init() refuses such a bank.
	risingL.init( 2, 4, 0.5, 1.5, 2 * piG, 1.0 );
	egc_APhPyrTrf badL;
	badL.gaborParam( risingL );
	EXPECT_EQ( errorOf( [ & ] { badL.transform( texL, ciL ); } ),
	           "ert_Error void egc_APhPyrCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): gabor parameters must be sorted for this cue image" );
	egc_AbsPyrCueImg absCiL;
	// the queries mask positions with width - 1: only square power-of-two images
	EXPECT_EQ( errorOf( [ & ] { absCiL.init( 48, 48, pL ); } ),
	           "ert_Error void egc_AbsPyrCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): 48 x 48 is not a square power of two" );
	// Both sides are powers of two here, so this case shows that the image must be square as well.
	EXPECT_NE( errorOf( [ & ] { absCiL.init( 64, 32, pL ); } ).find( "64 x 32 is not a square power of two" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { absCiL.init( 64, 64, risingL ); } ),
	           "ert_Error void egc_AbsPyrCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): gabor parameters must be sorted for this cue image" );
	// a stream whose responses are not power-of-two fractions of the width is refused
	egc_APhPyrCueImg damagedL = ciL;
	// 128 is not a multiple of 12, so no whole sample distance exists for this response. Writing
	// the damaged image still works; reading it is what fails.
	damagedL.image( 39 ).size( 12, 12 );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhPyrCueImg >( toText( damagedL, esm_IO_BINARY ), esm_IO_BINARY ); } ).find( "response 39 is 12 x 12" ),
	           std::string::npos );

	// phase correction: a zero offset changes nothing, an empty response is refused
	eim_AbsPhaseImage rawL = ciL.image( 0 );
	// With a zero offset there is no phase ramp to add, so the response must come back bit for
	// bit.
	pyrL.phaseCorrection( rawL, ets_Float2DVec(), nL );
	EXPECT_TRUE( rawL == ciL.image( 0 ) );
	// An empty response would make the sample distance a division by zero, so the width is checked
	// even though there is nothing to correct.
	eim_AbsPhaseImage emptyL;
	EXPECT_EQ( errorOf( [ & ] { pyrL.phaseCorrection( emptyL, ets_Float2DVec( 1, 0 ), nL ); } ),
	           "ert_RangeError egc_APhPyrTrf::phaseCorrection( eim_AbsPhaseImage&, const ets_Float2DVec&, int32 ): width of subsampled image is zero" );
}

TEST_F( GaborTransformTest, MagnitudePyramidsReadSubPixelPositions )
{
	// precision 20: every response at full resolution (level 0)
	egc_GaborParam pL;
	pL.init( 1, 4, piG / 2, 0.5, 2 * piG, 20.0 );
	eim_ByteImage texL = textureImage( 64, 4 );
	ebs_ObjectPtr ptrL = egc_createTrafo( egc_cid( egc_AbsCue_ID ), pL, 2 );
	ASSERT_TRUE( ptrL->isKindOf( egc_cid( egc_AbsPyrTrf_ID ) ) );
	const egc_AbsPyrTrf& tL = static_cast< const egc_AbsPyrTrf& >( *ptrL );
	// Precision 2 for magnitude jets selects the same pyramid class as precision 0, so the choice
	// of interpolated reading has to show in this flag.
	EXPECT_TRUE( tL.subPixelE );
	egc_AbsPyrCueImg ciL;
	tL.transform( texL, ciL );
	ASSERT_EQ( ciL.levelCounts().size(), 1 );
	EXPECT_TRUE( ciL.disablesScanCache() );
	const egc_AbsCue& jL = static_cast< const egc_AbsCue& >( ciL.cue( 10.5f, 7.0f ) );
	std::vector< double > expL;
	double sL = 0.0;
	for( int32 kL = 0; kL < 4; kL++ )
	{
		// At x = 10.5 the two neighbouring columns count half each, and y is a whole number, so no
		// second row enters.
		expL.push_back( 0.5 * ( ciL.image( kL ).pixel( 10, 7 ) + ciL.image( kL ).pixel( 11, 7 ) ) );
		// The length is taken over the interpolated values; normalising the pixels first and
		// interpolating afterwards would give a different jet.
		sL += expL.back() * expL.back();
	}
	for( int32 kL = 0; kL < 4; kL++ ) EXPECT_NEAR( jL[ kL ], expL[ size_t( kL ) ] / std::sqrt( sL ), 1e-5 ) << kL;
	// without sub-pixel precision the position is rounded (10.5 to 10)
	egc_AbsPyrTrf plainL;
	plainL.gaborParam( pL );
	// The parameter sets are equal, so it is the sub-pixel flag that separates the two transforms.
	EXPECT_FALSE( plainL.isCompatible( tL ) );
	egc_AbsPyrCueImg plainCiL;
	plainL.transform( texL, plainCiL );
	const egc_AbsCue& rL = static_cast< const egc_AbsCue& >( plainCiL.cue( 10.5f, 7.0f ) );
	// The whole-number query below may reuse the jet object, so the rounded result is copied
	// before it.
	std::vector< float > roundedL( rL.values(), rL.values() + 4 );
	const egc_AbsCue& iL = plainCiL.cue( 10, 7 );
	for( int32 kL = 0; kL < 4; kL++ ) EXPECT_EQ( iL[ kL ], roundedL[ size_t( kL ) ] );
	// extraction into magnitude arrays; the transform's stream form carries the flag
	ege_Cluster2D clusterL;
	clusterL.size( 2 );
	clusterL[ 0 ] = ets_Float2DVec( 10.5f, 7.0f );
	clusterL[ 1 ] = ets_Float2DVec( 3.0f, 60.0f );
	egc_AbsHomCueArr arrL;
	ciL.extractCues( clusterL, arrL );
	EXPECT_NEAR( static_cast< const egc_AbsCue& >( arrL.cue( 0 ) )[ 2 ], expL[ 2 ] / std::sqrt( sL ), 1e-5 );
	egc_APhHomCueArr wrongL;
	// The pyramid holds magnitudes only, so an array that also needs phases is refused instead of
	// being filled halfway.
	EXPECT_EQ( errorOf( [ & ] { ciL.extractCues( clusterL, wrongL ); } ),
	           "ert_Error evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: cannot store cues in 'egc_APhHomCueArr'" );
	egc_AbsPyrTrf readL = fromData< egc_AbsPyrTrf >( toText( tL ) );
	EXPECT_TRUE( readL.subPixelE );
	EXPECT_TRUE( readL.isCompatible( tL ) );
	egc_AbsPyrCueImg readCiL = fromData< egc_AbsPyrCueImg >( toText( ciL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_TRUE( readCiL.subPixelE );
	// The flag has to survive the stream: without it the read image would round 10.5 to 10 and
	// give the values of a single column.
	EXPECT_EQ( static_cast< const egc_AbsCue& >( readCiL.cue( 10.5f, 7.0f ) )[ 1 ], float( expL[ 1 ] / std::sqrt( sL ) ) );
}

namespace
{
	/** the magnitude of each of the 40 responses as 8 x 5 tiles, each tile scaled to its own maximum */
	template< class JetAt > void tiles( int32 nA, JetAt jetA, std::vector< uint8_t >& sheetA, int32 sheetWA, int32 x0A, std::vector< double >& meansA )
	{
		// The magnitudes are stored one plane per kernel, because a tile's scale is known only
		// after its whole plane has been seen.
		std::vector< float > magL( size_t( 40 ) * nA * nA );
		for( int32 yL = 0; yL < nA; yL++ )
			for( int32 xL = 0; xL < nA; xL++ )
			{
				// The jet is read completely before the next call of jetA, which may overwrite it.
				const egc_APhCue& jL = jetA( xL, yL );
				for( int32 kL = 0; kL < 40; kL++ ) magL[ ( size_t( kL ) * nA + yL ) * nA + xL ] = jL[ kL ].abs;
			}
		meansA.assign( 40, 0.0 );
		for( int32 kL = 0; kL < 40; kL++ )
		{
			// Starting just above zero keeps the division below defined for a kernel that does not
			// respond anywhere.
			float maxL = 1e-12f;
			for( int32 pL = 0; pL < nA * nA; pL++ )
			{
				maxL = std::max( maxL, magL[ size_t( kL ) * nA * nA + pL ] );
				// The mean uses the magnitudes before the tile is scaled, so the means of
				// different kernels stay comparable.
				meansA[ size_t( kL ) ] += magL[ size_t( kL ) * nA * nA + pL ] / double( nA * nA );
			}
			// Directions run across and levels run down: kernel 11 is placed in column 3 of row 1.
			int32 txL = x0A + ( kL % 8 ) * nA, tyL = ( kL / 8 ) * nA;
			for( int32 yL = 0; yL < nA; yL++ )
				for( int32 xL = 0; xL < nA; xL++ )
					sheetA[ size_t( tyL + yL ) * sheetWA + txL + xL ] = uint8_t( 255.0f * magL[ ( size_t( kL ) * nA + yL ) * nA + xL ] / maxL );
		}
	}

	/** the responses of the three transforms side by side; the mean magnitude per kernel of each */
	std::vector< std::vector< double > > writeResponseSheet( const eim_ByteImage& imgA, const std::string& fileA )
	{
		egc_GaborParam pL;
		pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
		// Three blocks of 8 tiles and two gaps: an image 128 pixels wide gives a sheet of 3 * 1024
		// + 16 = 3088 by 640 pixels.
		int32 nL = imgA.width(), gapL = 8, sheetWL = 3 * 8 * nL + 2 * gapL;
		// The sheet starts as medium grey, which remains visible in the gaps because the tiles do
		// not cover them.
		std::vector< uint8_t > sheetL( size_t( sheetWL ) * 5 * nL, 128 );
		std::vector< std::vector< double > > meansL( 3 );
		egc_APhHomTrf homL;
		homL.gaborParam( pL );
		egc_APhHomCueImg hL;
		homL.transform( imgA, hL );
		tiles( nL, [ & ]( int32 xA, int32 yA ) -> const egc_APhCue& { return static_cast< const egc_APhCue& >( hL.cue( float( xA ), float( yA ) ) ); },
		       sheetL, sheetWL, 0, meansL[ 0 ] );
		egc_APhPyrTrf pyrL;
		pyrL.gaborParam( pL );
		egc_APhPyrCueImg yL;
		pyrL.transform( imgA, yL );
		// The second block begins after 8 tiles and one gap, at column 1032 for a 128-pixel image;
		// the third begins at twice that.
		tiles( nL, [ & ]( int32 xA, int32 yA ) -> const egc_APhCue& { return yL.cue( xA, yA ); }, sheetL, sheetWL, 8 * nL + gapL, meansL[ 1 ] );
		egc_APhSpcTrf spcL;
		spcL.gaborParam( pL );
		egc_APhSpcCueImg sL;
		spcL.transform( imgA, sL );
		tiles( nL, [ & ]( int32 xA, int32 yA ) -> const egc_APhCue& { return static_cast< const egc_APhCue& >( sL.cue( float( xA ), float( yA ) ) ); },
		       sheetL, sheetWL, 2 * ( 8 * nL + gapL ), meansL[ 2 ] );
		// A failed write is recorded, but the function goes on, so the caller can still check the
		// means.
		EXPECT_TRUE( writeGreyPng( fileA, sheetL, sheetWL, 5 * nL ) ) << fileA;
		return meansL;
	}
}

TEST_F( GaborTransformTest, InspectionSheetsOfTheResponses )
{
	// a grating at kernel 11: every transform responds most there
	egc_GaborParam pL;
	pL.init( 5, 8, piG / 2, 1 / std::sqrt( 2.0 ), 2 * piG, 1.0 );
	// Kernel 11 = 1 * 8 + 3 is direction 3 of the second level.
	const ets_Float2DVec& kL = pL.kArrE[ 11 ];
	eim_ByteImage gL;
	gL.size( 128, 128 );
	for( int32 yL = 0; yL < 128; yL++ )
		for( int32 xL = 0; xL < 128; xL++ ) gL.pixel( xL, yL ) = uint8( std::lrint( 128 + 100 * std::cos( kL.x * xL - kL.y * yL ) ) );
	auto meansL = writeResponseSheet( gL, "vision-gabor-grating.png" );
	// The distance from the start of the vector to its largest mean is the index of the kernel
	// that responds most over the whole image.
	for( const std::vector< double >& mL : meansL ) EXPECT_EQ( std::max_element( mL.begin(), mL.end() ) - mL.begin(), 11 );

	// the coffee photo, reduced by 3 and cut to 128 x 128
	std::vector< uint8_t > photoL;
	int wL = 0, hL = 0;
	// Without the photo only the rest of this test is skipped; the grating has already been
	// checked at this point.
	if( !readGreyPng( photoDir() + "/coffee.png", photoL, wL, hL ) ) GTEST_SKIP() << "no sample photos";
	eim_ByteImage cL;
	cL.size( 128, 128 );
	for( int32 yL = 0; yL < 128; yL++ )
		for( int32 xL = 0; xL < 128; xL++ )
		{
			int sumL = 0;
			// Each output pixel is the mean of a 3 x 3 block. The cut starts at photo column 3 *
			// 36 = 108, so the photo has to be at least 492 pixels wide and 384 high for these
			// reads.
			for( int dyL = 0; dyL < 3; dyL++ )
				for( int dxL = 0; dxL < 3; dxL++ ) sumL += photoL[ size_t( 3 * yL + dyL ) * wL + 3 * ( xL + 36 ) + dxL ];
			// Nine bytes sum to at most 2295, and 2295 / 9 = 255 still fits into a byte.
			cL.pixel( xL, yL ) = uint8( sumL / 9 );
		}
	auto photoMeansL = writeResponseSheet( cL, "vision-gabor-coffee.png" );
	// the mean magnitude per kernel follows the same course in the three transforms
	for( int32 tL = 1; tL < 3; tL++ )
	{
		double dotL = 0, aL = 0, bL = 0;
		for( int32 iL = 0; iL < 40; iL++ )
		{
			// Dot product and squared lengths give the cosine between two lists of 40 means. It
			// compares the course over the kernels and ignores a common factor between the
			// transforms.
			dotL += photoMeansL[ 0 ][ size_t( iL ) ] * photoMeansL[ size_t( tL ) ][ size_t( iL ) ];
			aL += std::pow( photoMeansL[ 0 ][ size_t( iL ) ], 2 );
			bL += std::pow( photoMeansL[ size_t( tL ) ][ size_t( iL ) ], 2 );
		}
		EXPECT_GT( dotL / std::sqrt( aL * bL ), 0.9 ) << tL;
	}
}
