/*
 * Evaluates Gabor kernels on byte images in integer arithmetic and gathers their magnitudes into
 * jets. init has to run first, since response reads its sine and Gaussian tables and throws
 * without them. vfv_sampleJet steps through levels and orientations, tilts each wave vector by the
 * surface matrix and calls response once per kernel. response is const but rewrites the shared
 * weight rows, so concurrent calls on one object would corrupt each other. Streams carry no
 * tables, only the version.
 */
#include "vfv_Gabor.h"

#include <cmath>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vfv_CueModel.h"
#include "vfv_Init.h"

namespace
{
	/** 65536 / ( 2 pi ) as the phase scale is stored */
	const float PHASE_UNITS = 10430.378f;
	const float INV_1024 = 0.0009765625f;

	/** round to nearest, ties to even */
	int32 rnd( double xA ) { return int32( std::nearbyint( xA ) ); }
	int64 rnd64( double xA ) { return int64( std::nearbyint( xA ) ); }

	// Only grows the array, so entries past the current window are left over from earlier calls;
	// loops must stop at nx and ny, not at the array size.
	void fit( ebs_ShortArr& arrA, int32 sizeA )
	{
		if( arrA.size() < sizeA ) arrA.size( sizeA );
	}
}

const ebs_ClassId& vfv_Gabor::classId() const { return vfv_classIdArrG[ vfv_Gabor_ID & 0xFFF ]; }

ebs_Object& vfv_Gabor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_Gabor::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_Gabor& >( objectA ) );
}

esm_OutStream& vfv_Gabor::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& vfv_Gabor::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

void vfv_Gabor::clear()
{
	initializedE = false;
	sineE.size( 0 );
	gaussE.size( 0 );
	colWeightsE.size( 0 );
	rowWeightsE.size( 0 );
}

void vfv_Gabor::init()
{
	if( initializedE ) return;
	sineE.size( 256 );
	// One full turn spans 256 entries: entry 64 holds 1024, the sine of 90 degrees. Cosines come
	// from the same table, read 64 entries ahead.
	for( int32 iL = 0; iL < 256; iL++ ) sineE[ iL ] = int16( rnd( 1024.0 * std::sin( iL * M_PI / 128.0 ) ) );
	gaussE.size( 1024 );
	for( int32 iL = 0; iL < 1024; iL++ )
	{
		// t runs from -4 to just below 4 with t = 0 at entry 512; entry 640 is t = 1 and holds
		// 377, which is 1024 exp( -1 ).
		const double tL = ( iL - 512 ) / 128.0;
		gaussE[ iL ] = int16( rnd( 1024.0 * std::exp( -tL * tL ) ) );
	}
	colWeightsE.size( 256 );
	rowWeightsE.size( 256 );
	initializedE = true;
}

vfv_Complex vfv_Gabor::response( const eim_ByteImage& imageA, const ets_Float2DVec& posA, const ets_Float2DVec& waveA,
                                 float sigmaA, float lnPrecA ) const
{
	vfv_Complex zL;
	if( !initializedE ) throw ert_Error( "vfv_Complex vfv_Gabor::response(....) const:\nnot initialized (call init first)" );
	const float k2L = waveA.x * waveA.x + waveA.y * waveA.y;
	const float s2L = sigmaA * sigmaA;
	if( k2L == 0.0f || s2L == 0.0f ) return zL;
	const float aL = k2L / s2L;
	// The envelope exp( -a r^2 / 2 ) equals exp( -lnPrecA ) at r^2 = 2 lnPrecA / a. For k = 0.5,
	// sigma = 2 and precision 100, a is 0.0625 and r about 12.1 pixels. NaN input or a negative
	// lnPrecA ends at the isfinite test with a zero response.
	const float r2L = 2.0f * lnPrecA / aL;
	const float rL = std::sqrt( r2L );
	if( !std::isfinite( rL ) ) return zL;
	// the fixed-point sums hold for positions, radii and wave numbers below a million; beyond
	// that (only a damaged model gets there) the response is that of a support off the image
	const float limitL = 1048576.0f;
	if( !( std::fabs( posA.x ) < limitL && std::fabs( posA.y ) < limitL && rL < limitL &&
	       std::fabs( waveA.x ) < limitL && std::fabs( waveA.y ) < limitL ) ) return zL;

	// the window, clipped to the image
	const double px = posA.x, py = posA.y;
	const double wL = imageA.width(), hL = imageA.height();
	double x0L = std::nearbyint( px - rL ), y0L = std::nearbyint( py - rL );
	double x1L = std::nearbyint( px + rL ), y1L = std::nearbyint( py + rL );
	if( x0L < 0 ) x0L = 0;
	if( y0L < 0 ) y0L = 0;
	if( x1L > wL ) x1L = wL;
	if( y1L > hL ) y1L = hL;
	if( !( x1L > x0L && y1L > y0L ) ) return zL;
	const int32 x0 = int32( x0L ), y0 = int32( y0L );
	const int32 nx = int32( x1L - x0L ), ny = int32( y1L - y0L );
	const float dx0 = float( x0 ) - posA.x + 0.5f;
	const float dy0 = float( y0 ) - posA.y + 0.5f;

	// separable envelope from the Gaussian table (128 index units per unit of t, 8 fraction bits)
	const int32 gL = rnd( double( float( std::sqrt( double( aL ) / 2.0 ) * 32768.0 ) ) );
	fit( colWeightsE, nx );
	fit( rowWeightsE, ny );
	const int16* gaussL = gaussE.data();
	const int64 gxL = rnd64( double( dx0 * float( gL ) ) );
	for( int32 iL = 0; iL < nx; iL++ )
	{
		int64 tL = ( gxL + int64( iL ) * gL + 128 ) >> 8;
		// Keeps the index within 0 to 1023; offsets beyond t = 4 take the outermost entry.
		tL = tL < -512 ? -512 : tL > 511 ? 511 : tL;
		colWeightsE[ iL ] = gaussL[ 512 + tL ];
	}
	const int64 gyL = rnd64( double( dy0 * float( gL ) ) );
	for( int32 jL = 0; jL < ny; jL++ )
	{
		int64 tL = ( gyL + int64( jL ) * gL + 128 ) >> 8;
		tL = tL < -512 ? -512 : tL > 511 ? 511 : tL;
		rowWeightsE[ jL ] = gaussL[ 512 + tL ];
	}

	// phase in 1/65536 turns, advanced per column and row
	const int64 p0L = rnd64( double( ( dy0 * waveA.y + dx0 * waveA.x ) * PHASE_UNITS ) );
	const int64 dpxL = rnd64( double( waveA.x * PHASE_UNITS ) );
	const int64 dpyL = rnd64( double( waveA.y * PHASE_UNITS ) );
	const int16* sineL = sineE.data();

	// circular support in 1/64 pixel
	const int64 bigRL = rnd64( double( r2L * 4096.0f ) );
	const int64 u0L = rnd64( double( dx0 * 64.0f ) );
	const int64 v0L = rnd64( double( dy0 * 64.0f ) );

	int64 sumCL = 0, sumSL = 0, sumCbL = 0, sumSbL = 0, sumBL = 0, countL = 0;
	const int32 strideL = imageA.width();
	const uint8* dataL = imageA.data();
	for( int32 jL = 0; jL < ny; jL++ )
	{
		const int64 vL = v0L + 64 * int64( jL );
		const int64 limitL = bigRL - vL * vL;
		int32 iL = 0;
		int64 uL = u0L;
		// uL rises along the row, so the pixels inside the circle form one run: this loop skips
		// those left of it and the next stops at its right end. Where limitL is zero or negative
		// the row adds nothing.
		while( iL < nx && uL * uL >= limitL )
		{
			iL++;
			uL += 64;
		}
		const uint8* rowL = dataL + int64( y0 + jL ) * strideL + x0;
		const int64 rowWL = rowWeightsE[ jL ];
		for( ; iL < nx && uL * uL < limitL; iL++, uL += 64 )
		{
			const int64 phaseL = p0L + int64( iL ) * dpxL + int64( jL ) * dpyL;
			const int64 idxL = ( phaseL + 128 ) >> 8;
			const int64 cosL = sineL[ ( idxL + 64 ) & 255 ];
			const int64 sinL = sineL[ idxL & 255 ];
			const int64 wtL = rowWL * colWeightsE[ iL ];
			// The product of three Q10 factors is Q30; shifting by 20 after adding half a unit
			// rounds it back to Q10.
			const int64 cL = ( cosL * wtL + ( int64( 1 ) << 19 ) ) >> 20;
			const int64 sL = ( sinL * wtL + ( int64( 1 ) << 19 ) ) >> 20;
			const int64 bL = rowL[ iL ];
			sumCL += cL;
			sumSL += sL;
			sumCbL += cL * bL;
			sumSbL += sL * bL;
			sumBL += bL;
			countL++;
		}
	}
	// Removing the mean after summation, as sum( c b ) - mean sum( c ), avoids a second pass over
	// the pixels. meanL already contains the 1 / 1024 that brings the Q10 sums back to scale.
	const float meanL = countL >= 1 ? float( sumBL ) * INV_1024 / float( countL ) : 0.0f;
	zL.re = aL * ( float( sumCbL ) * INV_1024 - meanL * float( sumCL ) );
	zL.im = -aL * ( float( sumSbL ) * INV_1024 - meanL * float( sumSL ) );
	return zL;
}

// ---------------------------------------------------------------- jets

ets_Float3DMat vfv_surfaceRotation( const ets_Float3DVec& surfaceA, bool clampA )
{
	ets_Float3DMat rL;
	rL.toIdentity();
	ets_Float3DVec uL = surfaceA;
	uL.normalize();
	// A vector along ( 0, 0, -1 ) needs no turn and would leave a zero axis below; a NaN z also
	// ends here.
	if( !( uL.z > -1.0f ) ) return rL;
	float cL = -uL.z;
	// Only the lower bound can act, when rounding pushes uL.z just above 1 and acos would return
	// NaN; a cosine above 1 has already returned.
	if( clampA ) cL = cL < -1.0f ? -1.0f : cL > 1.0f ? 1.0f : cL;
	const float angleL = float( std::acos( double( cL ) ) );
	// Cross product of ( 0, 0, -1 ) and uL. For uL = ( 0.6, 0, -0.8 ) the axis is ( 0, -1, 0 ) and
	// the angle 0.6435.
	ets_Float3DVec axisL( uL.y, -uL.x, 0.0f );
	axisL.normalize();
	axisL *= angleL;
	rL.rotation( axisL );
	return rL;
}

float vfv_precision( const vfv_CueInfo& infoA, const char* sigA )
{
	const float pL = infoA.precisionE == 0.0f ? 100.0f : infoA.precisionE;
	// Written negated so that NaN is rejected too. At least 1 keeps the logarithm, and with it the
	// squared radius in response, from going negative.
	if( !( pL >= 1.0f ) ) throw ert_Error( "%s:\nprecision < 1", sigA );
	return pL;
}

void vfv_sampleJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const ets_Float2DVec& posA,
                    const ets_Float3DMat& matA, const vfv_Gabor& gaborA, float lnPrecA, float* jetA )
{
	const int32 nL = infoA.spinE < 0 ? -infoA.spinE : infoA.spinE;
	const float dirL = infoA.spinE >= 1 ? 1.0f : -1.0f;
	const int32 sizeL = infoA.levelsE * nL;
	for( int32 iL = 0; iL < sizeL; iL++ ) jetA[ iL ] = 0.0f;
	// Leaves before M_PI / nL is formed, which a spin of 0 would make a division by zero.
	if( sizeL <= 0 ) return;

	// wave vectors from the surface plane into the image: the inverse transpose of the 2 x 2 block
	const float detL = matA.a11 * matA.a22 - matA.a12 * matA.a21;
	const float b11 = matA.a22 / detL, b12 = -matA.a21 / detL;
	const float b21 = -matA.a12 / detL, b22 = matA.a11 / detL;

	// The sign of the spin sets the turning direction and axpE halves the step each time it grows
	// by one: spin 8 steps by 22.5 degrees with axpE 0 and by 11.25 with axpE 1.
	const float stepL = float( std::pow( 0.5, double( infoA.axpE ) ) );
	const float dThetaL = float( M_PI / nL * dirL * stepL );
	float kL = infoA.kE;
	for( int32 lL = 0; lL < infoA.levelsE; lL++ )
	{
		float thetaL = float( infoA.angE * M_PI / 180.0 );
		for( int32 oL = 0; oL < nL; oL++ )
		{
			const float sxL = kL * std::sin( thetaL ), syL = kL * std::cos( thetaL );
			ets_Float2DVec wL( b11 * sxL + b12 * syL, b21 * sxL + b22 * syL );
			// Each component stays just under pi, the highest frequency a pixel grid can carry;
			// clipping one component also changes the wave's direction.
			if( wL.x > 3.141f ) wL.x = 3.141f;
			if( wL.x < -3.141f ) wL.x = -3.141f;
			if( wL.y > 3.141f ) wL.y = 3.141f;
			if( wL.y < -3.141f ) wL.y = -3.141f;
			const vfv_Complex zL = gaborA.response( imageA, posA, wL, infoA.sigmaE, lnPrecA );
			jetA[ lL * nL + oL ] = float( std::sqrt( double( zL.re ) * zL.re + double( zL.im ) * zL.im ) );
			thetaL += dThetaL;
		}
		kL *= infoA.factorE;
	}
}
