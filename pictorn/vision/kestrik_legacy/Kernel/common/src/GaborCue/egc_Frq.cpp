/*
 * Filters square images with a bank of kernels in the frequency domain. The bank's init() samples
 * each kernel on a small square section of the spectrum and provides one FFT object per power of
 * two. createFrqImage() then transforms an image once and moves the zero frequency to the centre,
 * and kernelResponse() multiplies one section by its kernel and transforms it back at the
 * section's own size. The forward transform leaves the zero frequency at index 0 while the reverse
 * one expects it at n/2, so the quadrant swap between them is essential. Const methods rewrite
 * cached tables and scratch buffers, so concurrent calls need separate objects.
 */
#include "egc_Frq.h"

#include <cmath>
#include <cstddef>
#if defined( __SSE2__ )
#include <emmintrin.h>
#endif
#include "eim_ByteImage.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const double piG = 3.14159265358979323846;
	const char* const imageTrafoSigG =
		"void egc_FFT2D::imageTrafo( const eim_Image& inImageA, eim_Image& outImageA, bool reverseA ) const";

	inline ebs_Complex add( const ebs_Complex& aA, const ebs_Complex& bA ) { return ebs_Complex( aA.re + bA.re, aA.im + bA.im ); }
	inline ebs_Complex sub( const ebs_Complex& aA, const ebs_Complex& bA ) { return ebs_Complex( aA.re - bA.re, aA.im - bA.im ); }
}

// ---------------------------------------------------------------- FFT

void egc_FFT2D::width( int32 widthA ) const
{
	// Finds the exponent of the first power of two, from 2 up, that reaches the width. Width 12
	// stops at 16, differs from it and throws; widths 1 to 7 pass without this check.
	int32 bL = 1;
	while( bL < 31 && ( int64( 1 ) << bL ) < widthA ) bL++;
	if( ( int64( 1 ) << bL ) != widthA && widthA >= 8 ) throw ert_RangeError( "width : width is not a power of 2 : %d", widthA );
	if( widthA < 1 ) throw ert_RangeError( "width : widthA < 1" );
	if( widthA == widthE ) return;
	widthE = widthA;
	// Small widths are remembered but get no tables or buffers; imageTrafo() refuses them before
	// it would use any.
	if( widthA <= 7 ) return;
	int32 halfL = widthA / 2;
	twiddleArrE.size( halfL );
	float angleL = float( piG / halfL );
	for( int32 iL = 0; iL < halfL; iL++ )
	{
		double aL = double( angleL * float( iL ) );
		twiddleArrE[ iL ] = ebs_Complex( float( std::cos( aL ) ), float( std::sin( aL ) ) );
	}
	// Holds the factors of every stage after the radix-4 one back to back, so the vector loop can
	// read neighbours directly. The stage lengths 4, 8, ... n/2 add up to n - 4: for n = 16, the
	// four factors 0, 2, 4, 6 come first, then the eight factors 0 to 7.
	stageTwiddleArrE.size( widthA - 4 );
	for( int32 hL = 4, kL = 0; hL < widthA; hL *= 2 )
		for( int32 jL = 0; jL < hL; jL++ ) stageTwiddleArrE[ kL++ ] = twiddleArrE[ jL * ( widthA / ( 2 * hL ) ) ];
	indexArrE.size( widthA );
	for( int32 iL = 0; iL < widthA; iL++ )
	{
		// Reverses the bL bits of the index, the input order that in-place butterflies need. With
		// n = 8, index 1 (001) goes to 4 (100) and 3 (011) goes to 6 (110).
		int32 rL = 0;
		for( int32 jL = 0; jL < bL; jL++ )
			if( iL & ( 1 << jL ) ) rL |= 1 << ( bL - 1 - jL );
		indexArrE[ iL ] = rL;
	}
	// One full image each: passArrE takes the result of the first 1D pass, workArrE the converted
	// input and, for outputs that are not complex, the result.
	passArrE.size( widthA * widthA );
	workArrE.size( widthA * widthA );
}

// Runs the butterflies in place on data that is already in bit-reversed order; the callers do that
// reordering while copying. No scaling happens here.
void egc_FFT2D::stages( ebs_Complex* outA, bool reverseA ) const
{
	int32 nL = widthE;
	// first stage: radix 4 on groups of four
	for( int32 gL = 0; gL < nL; gL += 4 )
	{
		// All four values are copied before the group is overwritten. This step merges the first
		// two radix-2 stages, whose only factors are 1 and plus or minus i, so it needs no
		// multiplication; the direction only decides the sign of i (c - d).
		ebs_Complex aL = outA[ gL ], bL = outA[ gL + 1 ], cL = outA[ gL + 2 ], dL = outA[ gL + 3 ];
		ebs_Complex abP = add( aL, bL ), abM = sub( aL, bL ), cdP = add( cL, dL ), cdM = sub( cL, dL );
		// i (c - d)
		ebs_Complex icdL( -cdM.im, cdM.re );
		outA[ gL ] = add( abP, cdP );
		outA[ gL + 2 ] = sub( abP, cdP );
		if( reverseA )
		{
			outA[ gL + 1 ] = add( abM, icdL );
			outA[ gL + 3 ] = sub( abM, icdL );
		}
		else
		{
			outA[ gL + 1 ] = sub( abM, icdL );
			outA[ gL + 3 ] = add( abM, icdL );
		}
	}
#if defined( __SSE2__ )
	// Two butterflies at a time, each with the scalar form's operations: t = x w as
	// ( re c + -( im s ), im c + re s ), then a - t and a + t.
	static_assert( sizeof( ebs_Complex ) == 8 && offsetof( ebs_Complex, re ) == 0 && offsetof( ebs_Complex, im ) == 4, "complex is two packed floats" );
	// The vector path relies on the packed table built by width(); with any other table size the
	// scalar loops below do the work.
	if( stageTwiddleArrE.size() == nL - 4 )
	{
		float* dataL = reinterpret_cast< float* >( outA );
		const float* twL = reinterpret_cast< const float* >( stageTwiddleArrE.data() );
		const __m128 signReL = _mm_castsi128_ps( _mm_set_epi32( 0, int32( 0x80000000u ), 0, int32( 0x80000000u ) ) );
		// The table stores cos + i sin. The forward direction needs the conjugate, so flipping the
		// sign bit of the sines serves both directions with one table.
		const __m128 signSL = reverseA ? _mm_setzero_ps() : _mm_castsi128_ps( _mm_set1_epi32( int32( 0x80000000u ) ) );
		// twL must advance before hL doubles: it skips the hL complex factors, or 2 * hL floats,
		// of the stage just done. As hL is at least 4 and even, the pairs fill each block without
		// a remainder.
		for( int32 hL = 4; hL < nL; twL += 2 * hL, hL *= 2 )
			for( int32 pL = 0; pL < nL; pL += 2 * hL )
				for( int32 jL = 0; jL < hL; jL += 2 )
				{
					const __m128 wL = _mm_loadu_ps( twL + 2 * jL );
					const __m128 cL = _mm_shuffle_ps( wL, wL, _MM_SHUFFLE( 2, 2, 0, 0 ) );
					const __m128 sL = _mm_xor_ps( _mm_shuffle_ps( wL, wL, _MM_SHUFFLE( 3, 3, 1, 1 ) ), signSL );
					float* aP = dataL + 2 * ( pL + jL );
					float* xP = aP + 2 * hL;
					const __m128 xL = _mm_loadu_ps( xP ), aL = _mm_loadu_ps( aP );
					const __m128 swappedL = _mm_shuffle_ps( xL, xL, _MM_SHUFFLE( 2, 3, 0, 1 ) );
					const __m128 tL = _mm_add_ps( _mm_mul_ps( xL, cL ), _mm_xor_ps( _mm_mul_ps( swappedL, sL ), signReL ) );
					_mm_storeu_ps( xP, _mm_sub_ps( aL, tL ) );
					_mm_storeu_ps( aP, _mm_add_ps( aL, tL ) );
				}
		return;
	}
#endif
	for( int32 hL = 4; hL < nL; hL *= 2 )
	{
		// All stages share the one table of n/2 factors by striding through it: for n = 16 the
		// step is 2 at hL = 4 and 1 at hL = 8.
		int32 stepL = nL / ( 2 * hL );
		for( int32 jL = 0; jL < hL; jL++ )
		{
			const ebs_Complex& wL = twiddleArrE[ jL * stepL ];
			float cL = wL.re, sL = reverseA ? wL.im : -wL.im;
			for( int32 pL = 0; pL < nL; pL += 2 * hL )
			{
				ebs_Complex& xL = outA[ pL + jL + hL ];
				ebs_Complex tL( xL.re * cL - xL.im * sL, xL.re * sL + xL.im * cL );
				xL = sub( outA[ pL + jL ], tL );
				outA[ pL + jL ] = add( outA[ pL + jL ], tL );
			}
		}
	}
}

// Transforms one strided line into a contiguous one, scattering the input to bit-reversed places
// on the way. inA and outA must not overlap, since the copy would overwrite values still to be
// read.
void egc_FFT2D::trafo1d( const ebs_Complex* inA, ebs_Complex* outA, int32 strideA, float scaleA ) const
{
	int32 nL = widthE;
	if( scaleA == 1.0f )
		for( int32 iL = 0; iL < nL; iL++ ) outA[ indexArrE[ iL ] ] = inA[ int64( iL ) * strideA ];
	else
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ebs_Complex& vL = inA[ int64( iL ) * strideA ];
			outA[ indexArrE[ iL ] ] = ebs_Complex( vL.re * scaleA, vL.im * scaleA );
		}
	stages( outA, false );
}

void egc_FFT2D::revTrafo1d( const ebs_Complex* inA, ebs_Complex* outA, int32 strideA ) const
{
	int32 nL = widthE, halfL = nL / 2;
	// Reads the line from its middle, so a spectrum with the zero frequency at n/2 is turned back
	// to index 0 first. For n = 8, output step 0 reads element 4 and step 4 reads element 0.
	for( int32 iL = 0; iL < nL; iL++ ) outA[ indexArrE[ iL ] ] = inA[ int64( ( iL + halfL ) % nL ) * strideA ];
	stages( outA, true );
}

void egc_FFT2D::trafo2d( const ebs_Complex* inA, ebs_Complex* outA, bool reverseA ) const
{
	int32 nL = widthE;
	ebs_Complex* passL = passArrE.data();
	// The whole factor 1 / n^2 is applied in the first forward pass and the reverse direction
	// applies none, so a forward and a reverse transform together keep the image's scale.
	float scaleL = 1.0f / float( nL * nL );
	// Each column is written as a row of the pass buffer. The second loop again reads columns and
	// writes rows, so the two transpositions cancel and the output keeps the input's orientation.
	// outA is first written after inA has been read completely, which lets both be the same
	// buffer.
	for( int32 cL = 0; cL < nL; cL++ )
	{
		if( reverseA ) revTrafo1d( inA + cL, passL + int64( cL ) * nL, nL );
		else trafo1d( inA + cL, passL + int64( cL ) * nL, nL, scaleL );
	}
	for( int32 rL = 0; rL < nL; rL++ )
	{
		if( reverseA ) revTrafo1d( passL + rL, outA + int64( rL ) * nL, nL );
		else trafo1d( passL + rL, outA + int64( rL ) * nL, nL, 1.0f );
	}
}

// Converts the input to complex values, runs trafo2d() and converts the result to the output's
// type. The type codes match the casts below: 1 byte, 2 float, 3 complex, 4 magnitude and phase.
// Byte and float outputs keep only the magnitude.
void egc_FFT2D::imageTrafo( const eim_Image& inImageA, eim_Image& outImageA, bool reverseA ) const
{
	if( inImageA.width() != widthE ) width( inImageA.width() );
	int32 nL = inImageA.width();
	if( nL != inImageA.height() )
		throw ert_RangeError( "%s: ( inImageA.width() = %i ) != ( inImageA.height() = %i )", imageTrafoSigG, nL, inImageA.height() );
	if( nL <= 7 ) throw ert_NotImplementedError( "transformXXX : image width < 8: not implemented" );
	int32 outTypeL = outImageA.type();
	if( outTypeL != 1 && outTypeL != 2 && outTypeL != 3 && outTypeL != 4 ) throw ert_Error( "%s: unhandled image type", imageTrafoSigG );
	int32 inTypeL = inImageA.type();
	if( inTypeL != 1 && inTypeL != 2 && inTypeL != 3 && inTypeL != 4 ) throw ert_Error( "%s: unhandled image type", imageTrafoSigG );
	if( &inImageA == &outImageA && inTypeL == 3 )
	{
		// the transform reads its input while writing the output
		eim_ComplexImage copyL;
		copyL = static_cast< const eim_ComplexImage& >( inImageA );
		imageTrafo( copyL, outImageA, reverseA );
		return;
	}
	int32 countL = nL * nL;
	// the input as complex values
	const ebs_Complex* srcL = nullptr;
	if( inTypeL == 3 ) srcL = static_cast< const eim_ComplexImage& >( inImageA ).data();
	else
	{
		// The input is copied here before outImageA is resized, so a byte, float or
		// magnitude-phase image can also be its own output.
		ebs_Complex* bufL = workArrE.data();
		if( inTypeL == 1 )
		{
			const uint8* pL = static_cast< const eim_ByteImage& >( inImageA ).pixels();
			for( int32 iL = 0; iL < countL; iL++ ) bufL[ iL ] = ebs_Complex( float( pL[ iL ] ), 0.0f );
		}
		else if( inTypeL == 2 )
		{
			const float* pL = static_cast< const eim_FloatImage& >( inImageA ).data();
			for( int32 iL = 0; iL < countL; iL++ ) bufL[ iL ] = ebs_Complex( pL[ iL ], 0.0f );
		}
		else
		{
			const ebs_AbsPhase* pL = static_cast< const eim_AbsPhaseImage& >( inImageA ).data();
			for( int32 iL = 0; iL < countL; iL++ ) bufL[ iL ] = pL[ iL ].complex();
		}
		srcL = bufL;
	}
	outImageA.size( nL, nL );
	if( outTypeL == 3 )
	{
		trafo2d( srcL, static_cast< eim_ComplexImage& >( outImageA ).data(), reverseA );
		return;
	}
	// the first pass reads the whole input into the pass buffer, so the work buffer may hold both
	ebs_Complex* dstL = workArrE.data();
	trafo2d( srcL, dstL, reverseA );
	if( outTypeL == 1 )
	{
		uint8* pL = static_cast< eim_ByteImage& >( outImageA ).pixels();
		// Magnitudes are rounded to the nearest integer and kept modulo 256, so 300.2 is stored as
		// 44.
		for( int32 iL = 0; iL < countL; iL++ ) pL[ iL ] = uint8( uint32( dstL[ iL ].abs() + 0.5f ) & 0xFF );
	}
	else if( outTypeL == 2 )
	{
		float* pL = static_cast< eim_FloatImage& >( outImageA ).data();
		for( int32 iL = 0; iL < countL; iL++ ) pL[ iL ] = dstL[ iL ].abs();
	}
	else
	{
		ebs_AbsPhase* pL = static_cast< eim_AbsPhaseImage& >( outImageA ).data();
		for( int32 iL = 0; iL < countL; iL++ ) pL[ iL ] = ebs_absPhaseOf( dstL[ iL ] );
	}
}

// ---------------------------------------------------------------- kernel

const ebs_ClassId& egc_FrqKernel::classId() const { return egc_cid( egc_FrqKernel_ID ); }

egc_FrqKernel& egc_FrqKernel::operator=( const egc_FrqKernel& kernelA )
{
	if( &kernelA == this ) return *this;
	kernelE = kernelA.kernelE;
	sigmaE = kernelA.sigmaE;
	precisionE = kernelA.precisionE;
	kOffsetE = kernelA.kOffsetE;
	widthExpE = kernelA.widthExpE;
	sectionE = kernelA.sectionE;
	imageWidthE = kernelA.imageWidthE;
	return *this;
}

ebs_Object& egc_FrqKernel::operator=( const ebs_Object& objectA )
{
	// The class must be checked first because the static_cast below does no check of its own.
	if( !objectA.isKindOf( egc_cid( egc_FrqKernel_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_FrqKernel::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_FrqKernel& >( objectA ) );
}

bool egc_FrqKernel::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( egc_cid( egc_FrqKernel_ID ) ); }

void egc_FrqKernel::clear()
{
	kernelE.clear();
	sigmaE = precisionE = 0.0f;
	widthExpE = 0;
	imageWidthE = 0;
}

// Chooses a square section of the centred spectrum around kA, shifts it inside the image and
// samples the kernel there. kA and sigmaA must not be close to zero, as both end up in a divisor.
void egc_FrqKernel::create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA )
{
	const char* sigL = "void egc_FrqKernel::create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA )";
	kE = kA;
	sigmaE = sigmaA;
	precisionE = precisionA;
	imageWidthE = imageWidthA;
	double k2L = double( kA.x ) * kA.x + double( kA.y ) * kA.y;
	if( k2L < 1e-20 ) throw ert_RangeError( "%s: k^2 = 0 (approx)", sigL );
	double s2L = double( sigmaA ) * sigmaA;
	if( s2L < 1e-20 ) throw ert_RangeError( "%s: sigma^2 = 0 (approx)", sigL );
	if( imageWidthA <= 0 ) throw ert_RangeError( "%s: %d", sigL, imageWidthA );
	int32 wL = imageWidthA;
	double dwL = 2.0 * piG / wL;
	// Distance in frequency bins at which the Gaussian has dropped to 1/e; precisionA sets how
	// many such distances the section width must cover. With W = 128, k = (pi/2, 0) and sigma = 2
	// pi this is about 7.2, so precision 2 asks for 14 + 1 = 15 bins.
	double spreadL = std::sqrt( 2.0 * k2L / ( s2L * dwL * dwL ) );
	double mdL = double( precisionA ) * spreadL;
	// The clamp keeps the conversion and the following + 1 within int32 for very large products.
	int32 mL = ( mdL >= 2147483646.0 ? 2147483646 : int32( mdL ) ) + 1;
	// The section never asks for less than an eighth of the image width. In the example 15 is
	// raised to 16, giving size 16 and exponent 4.
	if( mL < ( wL >> 3 ) ) mL = wL >> 3;
	int32 sizeL = 1, expL = 0;
	while( sizeL < mL && sizeL < wL )
	{
		sizeL <<= 1;
		expL++;
	}
	// Only reached when the image width is not a power of two: for W = 100 and mL = 70 the loop
	// stops at 128, which is cut back to 100.
	if( sizeL > wL )
	{
		sizeL = wL;
		expL = ebs_safeLog2( wL );
	}
	widthExpE = expL;
	// Truncates the centre to whole bins so that the section lies on the spectrum's grid. The lost
	// fraction does not shift the kernel, which is sampled below against the exact kA.
	int32 kxiL = int32( kA.x / dwL ), kyiL = int32( kA.y / dwL );
	int32 halfL = sizeL / 2, cL = wL / 2;
	int32 leftL = cL + kxiL - halfL, rightL = cL + kxiL + halfL;
	// Rows run downwards while y frequencies run upwards, hence the minus sign here and the
	// opposite signs in the offset corrections for y.
	int32 topL = cL - kyiL - halfL, bottomL = cL - kyiL + halfL;
	double offXL = kxiL * dwL, offYL = kyiL * dwL;
	if( leftL < 0 )
	{
		rightL -= leftL;
		offXL -= leftL * dwL;
		leftL = 0;
	}
	else if( rightL > wL )
	{
		// A section that sticks out is moved, not cropped, and its centre frequency moves with it.
		// With W = 128, size 16 and kxiL = 60 the columns 116 to 132 become 112 to 128 and the
		// offset drops from 60 to 56 bins. The offset must be corrected before rightL is
		// overwritten.
		offXL -= ( rightL - wL ) * dwL;
		leftL += wL - rightL;
		rightL = wL;
	}
	if( topL < 0 )
	{
		bottomL -= topL;
		offYL += topL * dwL;
		topL = 0;
	}
	else if( bottomL > wL )
	{
		offYL += ( bottomL - wL ) * dwL;
		topL += wL - bottomL;
		bottomL = wL;
	}
	sectionE = ets_IntRect( leftL, topL, rightL, bottomL );
	kOffsetE = ets_Float2DVec( float( offXL ), float( offYL ) );
	kernelE.size( sizeL, sizeL );
	float* pL = kernelE.data();
	double aL = s2L / ( 2.0 * k2L );
	double ox = kOffsetE.x, oy = kOffsetE.y;
	for( int32 rL = 0; rL < sizeL; rL++ )
		for( int32 jL = 0; jL < sizeL; jL++ )
		{
			double wxL = ox + ( jL - halfL ) * dwL, wyL = oy + ( halfL - rL ) * dwL;
			double dxL = wxL - kA.x, dyL = wyL - kA.y;
			// The second term removes the response to constant brightness: at frequency zero both
			// exponents equal -aL * k2L and the difference is 0.
			double vL = 2.0 * piG * ( std::exp( -aL * ( dxL * dxL + dyL * dyL ) ) - std::exp( -aL * ( wxL * wxL + wyL * wyL + k2L ) ) );
			pL[ rL * sizeL + jL ] = float( vL );
		}
}

// read() takes the fields in this same order. Binary streams carry no labels, so there the order
// alone identifies a field, and any change has to be made in both methods.
esm_OutStream& egc_FrqKernel::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "kernel =      " );
	kernelE.write( outA );
	if( textL ) outA.write( "\nk =           " );
	kE.write( outA );
	if( textL ) outA.write( "\nsigma =       " );
	outA.write( sigmaE );
	if( textL ) outA.write( "\nprecision =   " );
	outA.write( precisionE );
	if( textL ) outA.write( "\nk offset =    " );
	kOffsetE.write( outA );
	if( textL ) outA.write( "\nwidth exp =   " );
	outA.write( widthExpE );
	if( textL ) outA.write( "\nsection =     " );
	sectionE.write( outA );
	if( textL ) outA.write( "\nimage width = " );
	outA.write( imageWidthE );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& egc_FrqKernel::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	if( textL ) inA.expect( "kernel =" );
	kernelE.read( inA );
	if( textL ) inA.expect( "k =" );
	kE.read( inA );
	if( textL ) inA.expect( "sigma =" );
	inA.read( sigmaE );
	if( textL ) inA.expect( "precision =" );
	inA.read( precisionE );
	if( textL ) inA.expect( "k offset =" );
	kOffsetE.read( inA );
	if( textL ) inA.expect( "width exp =" );
	inA.read( widthExpE );
	if( textL ) inA.expect( "section =" );
	sectionE.read( inA );
	if( textL ) inA.expect( "image width =" );
	inA.read( imageWidthE );
	return inA;
}

// ---------------------------------------------------------------- kernel bank

const ebs_ClassId& egc_FrqTrafo::classId() const { return egc_cid( egc_FrqTrafo_ID ); }

egc_FrqTrafo& egc_FrqTrafo::operator=( const egc_FrqTrafo& trafoA )
{
	if( &trafoA == this ) return *this;
	imageWidthE = trafoA.imageWidthE;
	kernelArrE.size( trafoA.kernelArrE.size() );
	for( int32 iL = 0; iL < kernelArrE.size(); iL++ ) kernelArrE[ iL ] = trafoA.kernelArrE[ iL ];
	return *this;
}

ebs_Object& egc_FrqTrafo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_FrqTrafo_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_FrqTrafo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_FrqTrafo& >( objectA ) );
}

bool egc_FrqTrafo::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( egc_cid( egc_FrqTrafo_ID ) ); }

void egc_FrqTrafo::clear()
{
	kernelArrE.clear();
	fftArrE.clear();
	sectionImageE.clear();
}

esm_OutStream& egc_FrqTrafo::write( esm_OutStream& ) const
{
	throw ert_NotImplementedError( "esm_OutStream& egc_FrqTrafo::write( esm_OutStream& outA ) const: function is not available" );
}

esm_InStream& egc_FrqTrafo::read( esm_InStream& )
{
	throw ert_NotImplementedError( "esm_InStream& egc_FrqTrafo::read( esm_InStream& inA ): function is not available" );
}

void egc_FrqTrafo::init( const egc_GaborParam& gaborParamA, int32 imageWidthA )
{
	// Slot e serves transforms of width 2^e, so an image width of 128 needs slots 0 to 7. Each
	// slot keeps the tables of its last width, and they survive a new init() if the number of
	// slots stays the same.
	int32 fftsL = ebs_safeLog2( imageWidthA ) + 1;
	imageWidthE = imageWidthA;
	kernelArrE.size( gaborParamA.size() );
	for( int32 iL = 0; iL < kernelArrE.size(); iL++ )
		kernelArrE[ iL ].create( gaborParamA.kArrE[ iL ], gaborParamA.sigmaArrE[ iL ], gaborParamA.precisionArrE[ iL ], imageWidthA );
	if( fftArrE.size() != fftsL )
	{
		fftArrE.clear();
		fftArrE.size( fftsL );
	}
}

// Produces the centred spectrum that kernelResponse() needs; one call serves all kernels of the
// bank.
void egc_FrqTrafo::createFrqImage( const eim_Image& inImageA, eim_ComplexImage& frqImageA ) const
{
	if( inImageA.width() != imageWidthE )
		throw ert_Error( "void egc_FrqTrafo::createFrqImage( const eim_Image& inImageA, eim_ComplexImage& frqImageA ) const: inImageA.width() %i differs from initilaized width %i",
		                 inImageA.width(), imageWidthE );
	fftArrE[ ebs_safeLog2( inImageA.width() ) ].trafo( inImageA, frqImageA );
	// the kernel sections expect the zero frequency at ( W/2, W/2 ): swap the quadrants
	int32 wL = imageWidthE, hL = wL / 2;
	ebs_Complex* pL = frqImageA.data();
	// Visiting only the upper half swaps each pair once; a full loop would undo the swap. With W =
	// 8, column 6 of row 1 trades places with column 2 of row 5.
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			ebs_Complex& aL = pL[ int64( yL ) * wL + xL ];
			ebs_Complex& bL = pL[ int64( yL + hL ) * wL + ( xL + hL ) % wL ];
			ebs_Complex tL = aL;
			aL = bL;
			bL = tL;
		}
}

// Computes one kernel's response at reduced resolution: the output has the section's width, so a
// section of 16 in an image of 128 yields one value per 8 pixels in each direction.
void egc_FrqTrafo::kernelResponse( int32 kernelA, const eim_ComplexImage& frqImageA, eim_Image& outImageA ) const
{
	if( kernelA < 0 || kernelA >= kernelArrE.size() )
		throw ert_RangeError( "void egc_FrqTrafo::kernelResponse( int32 kernelA, const eim_ComplexImage& frqImageA, eim_Image& outImageA ) const: kernel %i outside 0 ... %i",
		                      kernelA, kernelArrE.size() - 1 );
	const egc_FrqKernel& kL = kernelArrE[ kernelA ];
	if( frqImageA.width() != imageWidthE || frqImageA.height() != imageWidthE )
		throw ert_Error( "void egc_FrqTrafo::kernelResponse( int32 kernelA, const eim_ComplexImage& frqImageA, eim_Image& outImageA ) const: spectrum %i x %i, initialised width %i",
		                 frqImageA.width(), frqImageA.height(), imageWidthE );
	const ets_IntRect& rL = kL.sectionE;
	int32 sL = rL.vecMax.x - rL.vecMin.x;
	// This scratch image is shared by all kernels and overwritten on each call.
	sectionImageE.size( sL, sL );
	ebs_Complex* dL = sectionImageE.data();
	const ebs_Complex* srcL = frqImageA.data();
	const float* kerL = kL.kernelE.data();
	for( int32 yL = 0; yL < sL; yL++ )
		for( int32 xL = 0; xL < sL; xL++ )
		{
			// Section coordinates index the centred spectrum directly, and the kernel has the same
			// side length because create() sizes both together.
			const ebs_Complex& vL = srcL[ int64( rL.vecMin.y + yL ) * imageWidthE + rL.vecMin.x + xL ];
			float fL = kerL[ yL * sL + xL ];
			dL[ yL * sL + xL ] = ebs_Complex( vL.re * fL, vL.im * fL );
		}
	// The reverse transform treats the section's centre as frequency zero, although it lies at
	// kOffsetE. Magnitudes are not affected, but phases are relative to a wave of frequency
	// kOffsetE.
	fftArrE[ kL.widthExpE ].revTrafo( sectionImageE, outImageA );
}
