/*
 * Computes Gabor responses at single image positions by correlating small integer masks with
 * sections of a pyramid level, so the cost depends on the positions asked for rather than on the
 * image size. egc_SpcKernel::create picks the pyramid level for a wave vector and prepares the
 * mask and the phase corrections; egc_SpcTrafo applies a bank of such kernels, and
 * egc_APhSpcCueImg owns the pyramid and hands out the jets. init must run before a cue is
 * requested. The const evaluation methods write to shared buffers, and the jet they return by
 * reference is overwritten by the next call on the same object.
 */
#include "egc_Spc.h"

#include <cmath>
#include "ege_Cluster2D.h"
#include "egc_CompactCueArr.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	/** |2k|^2 limit of the level choice: 1.0001 (pi/2)^2 */
	const double levelLimitG = 2.4676478403823667;

	inline ebs_Complex cmul( const ebs_Complex& aA, const ebs_Complex& bA )
	{
		return ebs_Complex( aA.re * bA.re - aA.im * bA.im, aA.re * bA.im + aA.im * bA.re );
	}

	// Brings a coordinate into 0 ... sizeA - 1 as if the image repeated: wrap( -3, 100 ) gives 97.
	// sizeA must be positive or the loops do not end, and the cost grows with the distance from
	// the range.
	inline int32 wrap( int32 vA, int32 sizeA )
	{
		while( vA < 0 ) vA += sizeA;
		while( vA >= sizeA ) vA -= sizeA;
		return vA;
	}

	/** 2^L factors e^(i sign k (i - c)), c = (2^L - 1) / 2; the first from double, the others by multiplication */
	void correction( ebs_ComplexArr& arrA, int32 countA, float kA, float signA )
	{
		arrA.size( countA );
		// cL is the centre of a block of countA pixels, so the phases lie symmetrically around 0:
		// for countA = 4 they are -1.5 k, -0.5 k, 0.5 k and 1.5 k. For countA = 1 the single
		// factor is 1.
		double cL = ( countA - 1 ) / 2.0;
		double a0L = signA * kA * ( 0.0 - cL );
		arrA[ 0 ] = ebs_Complex( float( std::cos( a0L ) ), float( std::sin( a0L ) ) );
		ebs_Complex stepL( float( std::cos( double( kA ) ) ), signA * float( std::sin( double( kA ) ) ) );
		for( int32 iL = 1; iL < countA; iL++ ) arrA[ iL ] = cmul( arrA[ iL - 1 ], stepL );
	}
}

// ---------------------------------------------------------------- kernel

const ebs_ClassId& egc_SpcKernel::classId() const { return egc_cid( egc_SpcKernel_ID ); }

egc_SpcKernel& egc_SpcKernel::operator=( const egc_SpcKernel& kernelA )
{
	if( &kernelA == this ) return *this;
	kE = kernelA.kE;
	sigmaE = kernelA.sigmaE;
	precisionE = kernelA.precisionE;
	imageWidthE = kernelA.imageWidthE;
	levelE = kernelA.levelE;
	maxLevelE = kernelA.maxLevelE;
	scaleE = kernelA.scaleE;
	realMaskE = kernelA.realMaskE;
	imagMaskE = kernelA.imagMaskE;
	xCorrE = kernelA.xCorrE;
	yCorrE = kernelA.yCorrE;
	return *this;
}

ebs_Object& egc_SpcKernel::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_SpcKernel_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_SpcKernel::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_SpcKernel& >( objectA ) );
}

bool egc_SpcKernel::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( egc_cid( egc_SpcKernel_ID ) ) ) return false;
	const egc_SpcKernel& oL = static_cast< const egc_SpcKernel& >( objectA );
	// The masks and correction factors are left out, as create derives them from the parameters
	// compared here.
	return oL.kE == kE && oL.sigmaE == sigmaE && oL.precisionE == precisionE && oL.scaleE == scaleE && oL.imageWidthE == imageWidthE &&
	       oL.levelE == levelE && oL.maxLevelE == maxLevelE;
}

esm_OutStream& egc_SpcKernel::write( esm_OutStream& ) const
{
	throw ert_NotImplementedError( "esm_OutStream& egc_SpcKernel::write( esm_OutStream& ) const: function is not available" );
}

esm_InStream& egc_SpcKernel::read( esm_InStream& )
{
	throw ert_NotImplementedError( "esm_InStream& egc_SpcKernel::read( esm_InStream& ): function is not available" );
}

void egc_SpcKernel::clear()
{
	realMaskE.clear();
	imagMaskE.clear();
	xCorrE.clear();
	yCorrE.clear();
	sigmaE = precisionE = scaleE = 0.0f;
	imageWidthE = levelE = maxLevelE = 0;
}

void egc_SpcKernel::create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA, int32 maxLevelA )
{
	// The masks depend on nothing but these arguments, so an unchanged kernel is kept. The size
	// test forces a build for a kernel that has no mask yet.
	if( imageWidthA == imageWidthE && kA == kE && sigmaA == sigmaE && precisionA == precisionE && maxLevelA == maxLevelE && realMaskE.size() > 0 ) return;
	kE = kA;
	sigmaE = sigmaA;
	precisionE = precisionA;
	imageWidthE = imageWidthA;
	maxLevelE = maxLevelA;
	int32 levelL = 0;
	double kvxL = kA.x, kvyL = kA.y, kkxL = 2.0 * kA.x, kkyL = 2.0 * kA.y;
	// Goes one level up as long as the doubled wave vector stays within the limit, since a pixel
	// of the next level spans two of this one. For |k| = 0.2 the squares tested are 0.16, 0.64 and
	// 2.56; the third exceeds 2.4676, so the result is level 2 with |kv| = 0.8. The bound of 30
	// keeps the later shifts by the level within int32.
	while( levelL < maxLevelA && levelL < 30 && kkxL * kkxL + kkyL * kkyL <= levelLimitG )
	{
		kvxL = kkxL;
		kvyL = kkyL;
		kkxL *= 2.0;
		kkyL *= 2.0;
		levelL++;
	}
	levelE = levelL;
	double s2L = double( sigmaA ) * sigmaA, kv2L = kvxL * kvxL + kvyL * kvyL;
	if( s2L < 1e-20 ) throw ert_RangeError( "void egc_SpcKernel::create( const ets_Float2DVec&, float sigmaA, float, int32, int32 ): sigma^2 = 0 (approx)" );
	// kv2L is the divisor in the mask width below. A zero wave vector passes the loop above up to
	// its level bound and is stopped here.
	if( kv2L < 1e-20 ) throw ert_RangeError( "void egc_SpcKernel::create( const ets_Float2DVec&, float, float, int32, int32 ): k^2 = 0 (approx)" );
	if( imageWidthA < 1 )
		throw ert_RangeError( "void egc_SpcKernel::create( const ets_Float2DVec&, float, float, int32 imageWidthA, int32 ): improper value of imageWidthA: %d", imageWidthA );
	// The mask width grows with sigma and shrinks with the wave vector on the chosen level. With
	// precision 2, sigma 6 and |kv| = 0.8 this is 1.54 * sqrt( 112.5 ), about 16.3, which gives sL
	// = 17. The cap at 65535 keeps the conversion to int32 in range.
	double sdL = double( precisionA ) * 0.77 * std::sqrt( 2.0 * s2L / kv2L );
	int32 sL = ( sdL > 65535.0 ? 65535 : int32( sdL ) ) + 1;
	int32 levelWidthL = imageWidthA >> levelL;
	// The mask has to fit into the level, and the width must be odd so that there is a centre
	// pixel. A level width of 16 gives 15; a width of 17 gives first 16, then 17, which still
	// fits.
	if( sL >= levelWidthL ) sL = levelWidthL - 1;
	if( ( sL & 1 ) == 0 ) sL++;
	ets_Float2DVec kvL( static_cast< float >( kvxL ), static_cast< float >( kvyL ) );
	ebs_FloatArr reL, imL;
	egc_gaborMask( kvL, sigmaA, sL, reL, imL );
	// mL is the integer value of the mask centre, chosen so that the sums in jetAt fit into int32:
	// with sL * sL mask values of at most mL and pixels up to 255, a sum stays within 255 * 2^23 =
	// 2139095040, below 2^31. For sL = 17 mL is 29026; for sL = 15 the quotient is 37282 and the
	// 16-bit limit 32767 applies. Raising mL or widening the pixels breaks this bound.
	int32 mL = 8388608 / ( sL * sL );
	if( mL > 32767 ) mL = 32767;
	int32 hL = sL / 2;
	// the centre (offset (0, 0)) becomes m
	scaleE = reL[ hL * sL + hL ] / float( mL );
	realMaskE.size( sL, sL );
	imagMaskE.size( sL, sL );
	for( int32 iL = 0; iL < sL * sL; iL++ )
	{
		// (a mask of a degenerate kernel beyond 16 bits is held at the limits)
		realMaskE.data()[ iL ] = int16( ebs_saturateTruncated( double( reL[ iL ] ) / scaleE, -32768, 32767 ) );
		imagMaskE.data()[ iL ] = int16( ebs_saturateTruncated( double( imL[ iL ] ) / scaleE, -32768, 32767 ) );
	}
	// the centre is m itself (its quotient can round to just below m)
	realMaskE.data()[ hL * sL + hL ] = int16( mL );
	// The corrections use kA at full resolution, not the doubled vector, as they index original
	// pixels within a block of 2^level. The sign of y is opposite to that of x, matching the phase
	// formula in subPixel.
	correction( xCorrE, 1 << levelL, kA.x, 1.0f );
	correction( yCorrE, 1 << levelL, kA.y, -1.0f );
}

// ---------------------------------------------------------------- kernel bank

const ebs_ClassId& egc_SpcTrafo::classId() const { return egc_cid( egc_SpcTrafo_ID ); }

// Prepares the bank for images of one width. The wave vector, sigma and precision arrays must hold
// an entry per kernel, and maxLevelA must not exceed the highest level of the pyramids passed
// later, because jetAt fetches the level by the kernel's number.
void egc_SpcTrafo::init( const egc_GaborParam& gaborParamA, int32 imageWidthA, int32 maxLevelA )
{
	imageWidthE = imageWidthA;
	kernelArrE.size( gaborParamA.size(), true );
	for( int32 iL = 0; iL < kernelArrE.size(); iL++ )
		kernelArrE[ iL ].create( gaborParamA.kArrE[ iL ], gaborParamA.sigmaArrE[ iL ], gaborParamA.precisionArrE[ iL ], imageWidthA, maxLevelA );
	jetE.gaborParamE = gaborParamA;
	jetE.size( gaborParamA.size() );
	// Cached responses belong to the previous image, and the cache key holds the mask position
	// alone, so without this reset old responses would be returned for a new image.
	resetCache();
}

egc_SpcTrafo& egc_SpcTrafo::operator=( const egc_SpcTrafo& trafoA )
{
	if( &trafoA == this ) return *this;
	imageWidthE = trafoA.imageWidthE;
	kernelArrE.size( trafoA.kernelArrE.size() );
	for( int32 iL = 0; iL < kernelArrE.size(); iL++ ) kernelArrE[ iL ] = trafoA.kernelArrE[ iL ];
	jetE.gaborParamE = trafoA.jetE.gaborParamE;
	jetE.size( kernelArrE.size() );
	// The cache is not taken over. Until cacheGroups is called again, group numbers given to this
	// object run without cache.
	posCacheE.clear();
	respCacheE.clear();
	return *this;
}

ebs_Object& egc_SpcTrafo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_SpcTrafo_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_SpcTrafo::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const egc_SpcTrafo& >( objectA ) );
}

bool egc_SpcTrafo::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( egc_cid( egc_SpcTrafo_ID ) ) && static_cast< const egc_SpcTrafo& >( objectA ).imageWidthE == imageWidthE;
}

esm_OutStream& egc_SpcTrafo::write( esm_OutStream& ) const
{
	throw ert_NotImplementedError( "esm_OutStream& egc_SpcTrafo::write( esm_OutStream& ) const: function is not available" );
}

esm_InStream& egc_SpcTrafo::read( esm_InStream& )
{
	throw ert_NotImplementedError( "esm_InStream& egc_SpcTrafo::read( esm_InStream& ): function is not available" );
}

void egc_SpcTrafo::clear()
{
	kernelArrE.clear();
	imageWidthE = 0;
	posCacheE.clear();
	respCacheE.clear();
}

// Makes countA cache groups, a negative count meaning none. They start empty, and jetAt sizes a
// group at its first use, when the number of kernels is known.
void egc_SpcTrafo::cacheGroups( int32 countA )
{
	posCacheE.size( countA < 0 ? 0 : countA );
	respCacheE.size( countA < 0 ? 0 : countA );
	for( int32 gL = 0; gL < posCacheE.size(); gL++ )
	{
		posCacheE[ gL ].size( 0 );
		respCacheE[ gL ].size( 0 );
	}
}

void egc_SpcTrafo::resetCache()
{
	// Mask corners come out of wrap and are not negative, so (-1, -1) matches no request. The
	// stored responses can stay, since they are read only after a position match.
	for( int32 gL = 0; gL < posCacheE.size(); gL++ )
		for( int32 iL = 0; iL < posCacheE[ gL ].size(); iL++ ) posCacheE[ gL ][ iL ] = ets_Int2DVec( -1, -1 );
}

// Fills sectionE with a section whose upper left corner is (xA, yA), continuing at the opposite
// border: 5 columns from x = 126 in an image 128 wide are 126, 127, 0, 1, 2. The section must not
// exceed the image in either direction.
void egc_SpcTrafo::copyImageSection( const eim_ByteImage& srcA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	int32 wL = srcA.width(), hL = srcA.height();
	if( widthA > wL || heightA > hL ) throw ert_Error( "egc_SpcTrafo::copyImageSection(): dstImage must not be larger than srcImage" );
	sectionE.size( widthA, heightA );
	for( int32 yL = 0; yL < heightA; yL++ )
	{
		int32 syL = wrap( yA + yL, hL );
		for( int32 xL = 0; xL < widthA; xL++ ) sectionE.pixel( xL, yL ) = int16( srcA.pixel( wrap( xA + xL, wL ), syL ) );
	}
}

// Computes the responses of kernels beginA ... beginA + countA - 1 at a whole pixel position into
// jetE, with amplitudes not normalised. The position may lie outside the image and is then
// wrapped.
const egc_APhCue& egc_SpcTrafo::jetAt( int32 xA, int32 yA, const eim_PyramidalImage& pyramidA, int32 beginA, int32 countA, int32 cacheGroupA ) const
{
	int32 nL = kernelArrE.size();
	// Comparing with nL - countA avoids the sum beginA + countA, which could overflow for large
	// arguments.
	if( beginA < 0 || countA < 0 || beginA > nL - countA )
		throw ert_RangeError( "const egc_APhCue& egc_SpcTrafo::jetAt( int32 xA, int32 yA, const eim_PyramidalImage& pyramidA, int32 beginA, int32 countA, int32 cacheGroupA ) const: kernels %i ... %i of %i",
		                      beginA, beginA + countA - 1, nL );
	int32 pwL = pyramidA.width(), phL = pyramidA.height();
	if( pwL <= 0 || phL <= 0 ) throw ert_Error( "const egc_APhCue& egc_SpcTrafo::jetAt(): the pyramid is empty" );
	int32 xwL = wrap( xA, pwL ), ywL = wrap( yA, phL );
	// jetE is reused between calls, so the entries outside the range are zeroed to remove results
	// of an earlier position.
	for( int32 iL = 0; iL < nL; iL++ )
		if( iL < beginA || iL >= beginA + countA ) jetE[ iL ] = ebs_AbsPhase();
	// a group outside those made is a call without cache
	bool cachedL = cacheGroupA >= 0 && cacheGroupA < posCacheE.size();
	if( cachedL && posCacheE[ cacheGroupA ].size() != nL )
	{
		posCacheE[ cacheGroupA ].size( nL );
		respCacheE[ cacheGroupA ].size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) posCacheE[ cacheGroupA ][ iL ] = ets_Int2DVec( -1, -1 );
	}
	// Describes the section now held in sectionE, so that successive kernels of equal size, level
	// and corner share one copy. The size -1 matches no mask and makes the first uncached kernel
	// load its section.
	int32 lastSizeL = -1, lastLevelL = -1, lastXL = 0, lastYL = 0;
	for( int32 iL = beginA; iL < beginA + countA; iL++ )
	{
		const egc_SpcKernel& kL = kernelArrE[ iL ];
		int32 lL = kL.levelE, sL = kL.maskSize();
		int32 lwL = pwL >> lL, lhL = phL >> lL;
		// The corner places the mask centre on the level pixel containing the position. For x =
		// 101, level 2 and sL = 17 the level pixel is 101 >> 2 = 25 and the corner is 17.
		int32 bxL = wrap( ( xwL >> lL ) - sL / 2, lwL ), byL = wrap( ( ywL >> lL ) - sL / 2, lhL );
		ebs_Complex respL;
		// The cache holds the response before the position correction. On level 2, the 4 x 4 image
		// positions of one block therefore share an entry and differ just in the factors applied
		// below.
		if( cachedL && posCacheE[ cacheGroupA ][ iL ].x == bxL && posCacheE[ cacheGroupA ][ iL ].y == byL )
			respL = respCacheE[ cacheGroupA ][ iL ];
		else
		{
			if( sL != lastSizeL || lL != lastLevelL || bxL != lastXL || byL != lastYL )
			{
				const eim_Image& levelL = pyramidA.image( lL );
				if( !levelL.isKindOf( eim_cid( eim_ByteImage_ID ) ) )
					throw ert_Error( "const egc_APhCue& egc_SpcTrafo::jetAt(): pyramid of '%s' instead of byte images", levelL.classId().nameE );
				copyImageSection( static_cast< const eim_ByteImage& >( levelL ), bxL, byL, sL, sL );
				lastSizeL = sL;
				lastLevelL = lL;
				lastXL = bxL;
				lastYL = byL;
			}
			const int16* pL = sectionE.data();
			const int16* reL = kL.realMaskE.data();
			const int16* imL = kL.imagMaskE.data();
			int32 sumReL = 0, sumImL = 0;
			for( int32 jL = 0; jL < sL * sL; jL++ )
			{
				sumReL += int32( pL[ jL ] ) * reL[ jL ];
				sumImL += int32( pL[ jL ] ) * imL[ jL ];
			}
			// scaleE undoes the integer scaling of the mask, which brings kernels with different
			// mL to a common measure.
			respL = ebs_Complex( float( sumReL ) * kL.scaleE, float( sumImL ) * kL.scaleE );
			if( cachedL )
			{
				posCacheE[ cacheGroupA ][ iL ] = ets_Int2DVec( bxL, byL );
				respCacheE[ cacheGroupA ][ iL ] = respL;
			}
		}
		// The low bits are the part of the position lost by the shift to the level, and they index
		// the 2^level correction factors. For x = 101 on level 2 the index is 1, a phase shift of
		// -0.5 kx.
		int32 maskL = ( 1 << lL ) - 1;
		ebs_Complex rL = cmul( cmul( respL, kL.xCorrE[ xwL & maskL ] ), kL.yCorrE[ ywL & maskL ] );
		jetE[ iL ] = ebs_AbsPhase( rL.abs(), ebs_phaseOf( rL ) );
	}
	return jetE;
}

// Accounts for the fraction of the position by turning the phases; the amplitudes remain those of
// the rounded position. The rounding must be the same as in the jetAt call before it, or the
// fraction would refer to another pixel.
void egc_SpcTrafo::subPixel( float xA, float yA, int32 beginA, int32 countA ) const
{
	float dxL = xA - float( int16( std::lrintf( xA ) ) ), dyL = yA - float( int16( std::lrintf( yA ) ) );
	if( dxL == 0.0f && dyL == 0.0f ) return;
	for( int32 iL = beginA; iL < beginA + countA; iL++ )
	{
		const ets_Float2DVec& kL = kernelArrE[ iL ].kE;
		// The 16-bit phase wraps around, so a negative step can be added in its unsigned form:
		// -100 becomes 65436, and 50 + 65436 is stored as 65486, the same as -50.
		uint16 dpL = uint16( int64( std::lrint( double( dxL * kL.x - dyL * kL.y ) * egc_PHASE_PER_RADIAN ) ) & 0xFFFF );
		jetE[ iL ].phase.valueE = uint16( jetE[ iL ].phase.valueE + dpL );
	}
}

const egc_APhCue& egc_SpcTrafo::jet( float xA, float yA, const eim_PyramidalImage& pyramidA, int32 cacheGroupA ) const
{
	int32 nL = kernelArrE.size();
	jetAt( int16( std::lrintf( xA ) ), int16( std::lrintf( yA ) ), pyramidA, 0, nL, cacheGroupA );
	subPixel( xA, yA, 0, nL );
	double sL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ ) sL += double( jetE[ iL ].abs ) * jetE[ iL ].abs;
	// Scales the jet to Euclidean length 1, so amplitudes 3 and 4 become 0.6 and 0.8. If the sum
	// is zero, as on a black image, the factor 1 avoids the division and leaves the zeros.
	double fL = sL > 0.0 ? 1.0 / std::sqrt( sL ) : 1.0;
	for( int32 iL = 0; iL < nL; iL++ ) jetE[ iL ].abs = float( jetE[ iL ].abs * fL );
	return jetE;
}

// The amplitudes stay unnormalised here, since the length needs the whole jet. They differ from
// those of jet by a factor that depends on the position, so the two must not be mixed.
const egc_APhCue& egc_SpcTrafo::jetRange( float xA, float yA, const eim_PyramidalImage& pyramidA, int32 beginA, int32 countA, int32 cacheGroupA ) const
{
	jetAt( int16( std::lrintf( xA ) ), int16( std::lrintf( yA ) ), pyramidA, beginA, countA, cacheGroupA );
	subPixel( xA, yA, beginA, countA );
	return jetE;
}

// ---------------------------------------------------------------- spatial transform and cue image

const ebs_ClassId& egc_APhSpcTrf::classId() const { return egc_cid( egc_APhSpcTrf_ID ); }
const ebs_ClassId& egc_APhSpcTrf::cueImageClassId() const { return egc_cid( egc_APhSpcCueImg_ID ); }

void egc_APhSpcTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const
{
	// The check makes the downcast below valid; classes derived from the cue image pass as well.
	if( !outCueImageA.isKindOf( egc_cid( egc_APhSpcCueImg_ID ) ) )
		throw ert_Error( "evc_CueImage& egc_APhSpcTrf::transform( const eim_Image&, evc_CueImage& outCueImageA ) const: outCueImageA '%s' must be '%s'",
		                 outCueImageA.classId().nameE, "egc_APhSpcCueImg" );
	static_cast< egc_APhSpcCueImg& >( outCueImageA ).init( imageA, gaborParamE );
}

const ebs_ClassId& egc_APhSpcCueImg::classId() const { return egc_cid( egc_APhSpcCueImg_ID ); }

ebs_Object& egc_APhSpcCueImg::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhSpcCueImg_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhSpcCueImg::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_APhSpcCueImg& >( objectA ) );
}

void egc_APhSpcCueImg::init( const eim_Image& imageA, const egc_GaborParam& gaborParamA )
{
	if( imageE.isNull() ) imageE = ert_handOver( new eim_PyramidalImage() );
	imageE->depth( 4 );
	*imageE = imageA;
	widthE = imageE->width();
	heightE = imageE->height();
	gaborParamE = gaborParamA;
	// Levels count from 0, so depth 4 allows levels up to 3. Passing depth() itself could make a
	// kernel choose a level the pyramid does not have.
	trafoE.init( gaborParamA, widthE, imageE->depth() - 1 );
}

void egc_APhSpcCueImg::clear()
{
	imageE.release();
	widthE = heightE = 0;
}

const eim_PyramidalImage& egc_APhSpcCueImg::checkedPyramid() const
{
	// after clear, after read and before the first transform there is no image
	if( imageE.isNull() || widthE <= 0 ) throw ert_Error( "const evc_Cue& egc_APhSpcCueImg::cue() const: the cue image holds no image" );
	return *imageE;
}

// Group -1 bypasses the cache, so this form leaves cached entries untouched.
const evc_Cue& egc_APhSpcCueImg::cue( float xA, float yA ) const { return trafoE.jet( xA, yA, checkedPyramid(), -1 ); }

const evc_Cue& egc_APhSpcCueImg::cue( float xA, float yA, int32 cacheGroupA ) const { return trafoE.jet( xA, yA, checkedPyramid(), cacheGroupA ); }

const evc_Cue& egc_APhSpcCueImg::cueRange( float xA, float yA, int32 beginA, int32 countA, int32 cacheGroupA ) const
{
	return trafoE.jetRange( xA, yA, checkedPyramid(), beginA, countA, cacheGroupA );
}

bool egc_APhSpcCueImg::acceptsCue( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( egc_APhCue_ID ); }
const ebs_ClassId& egc_APhSpcCueImg::cueCollectionClassId() const { return egc_cid( egc_APhHomCueArr_ID ); }

// Computes one jet per cluster node and stores it under the node's index. The class of the target
// decides the form of storage; other classes are rejected before anything is written.
evc_CueCollection& egc_APhSpcCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const
{
	int32 nL = clusterA.size();
	if( outCueCollectionA.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) )
	{
		egc_APhHomCueArr& arrL = static_cast< egc_APhHomCueArr& >( outCueCollectionA );
		arrL.init( nL, gaborParamE );
		// cue returns the same jet object each time, so a jet must be stored before the next one
		// is computed.
		for( int32 iL = 0; iL < nL; iL++ ) arrL.cue( iL, static_cast< const egc_APhCue& >( cue( clusterA[ iL ] ) ) );
	}
	else if( outCueCollectionA.isKindOf( egc_cid( egc_APhCompactCueArr_ID ) ) )
	{
		egc_APhCompactCueArr& arrL = static_cast< egc_APhCompactCueArr& >( outCueCollectionA );
		arrL.init( nL, gaborParamE );
		for( int32 iL = 0; iL < nL; iL++ ) arrL.cue( iL, cue( clusterA[ iL ] ) );
	}
	else if( outCueCollectionA.isKindOf( egc_cid( egc_AbsHomCueArr_ID ) ) )
	{
		egc_AbsHomCueArr& arrL = static_cast< egc_AbsHomCueArr& >( outCueCollectionA );
		arrL.init( nL, gaborParamE );
		egc_AbsCue absL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// The assignment converts the jet to the cue type this array takes; absL is reused for
			// the nodes.
			absL = static_cast< const egc_APhCue& >( cue( clusterA[ iL ] ) );
			arrL.cue( iL, absL );
		}
	}
	else
		throw ert_Error( "evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: cannot store cues in '%s'",
		                 outCueCollectionA.classId().nameE );
	return outCueCollectionA;
}

// Writes the object header and version without image, parameters or kernels.
esm_OutStream& egc_APhSpcCueImg::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	return outA;
}

esm_InStream& egc_APhSpcCueImg::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	// The stream carries no image, so an image held before is dropped. Asking for a cue then
	// throws until init has run again.
	clear();
	return inA;
}
