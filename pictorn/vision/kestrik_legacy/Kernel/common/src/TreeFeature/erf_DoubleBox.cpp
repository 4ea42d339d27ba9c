/*
 * Compares the mean brightness of two boxes per pair, read from an integral image, and sums the
 * weighted votes. evaluate scores a window inside a larger image and caches the scaled offsets and
 * normalisers under image width, scale and mirror code, while evaluatePatch works them out afresh
 * for an image used from its own origin. erf_DbfCentipede passes threshold arrays and can stop
 * early; erf_DbfSet passes null and gets the plain sum. Members that change the boxes set
 * keyWidthE to 0 to force a rebuild. Evaluation is const yet writes the cache, so two threads must
 * not evaluate one object at the same time.
 */
#include "erf_DoubleBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eim_NumImages.h"
#include "erf_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// a corner coordinate at a scale: nearest integer, ties to even, kept in 16 bits
	int32 scaledCorner( int32 cA, float scaleA )
	{
		// the float to integer conversion saturates (NaN gives 0) before the 16-bit cut
		const float vL = std::nearbyint( scaleA * float( cA ) );
		int32 iL = 0;
		// Converting an out-of-range float to an integer is undefined, hence the tests first. The
		// bound is 2^31 because a float cannot hold INT32_MAX exactly.
		if( vL >= 2147483648.0f ) iL = INT32_MAX;
		else if( vL < -2147483648.0f ) iL = INT32_MIN;
		else if( !std::isnan( vL ) ) iL = int32( vL );
		// Keeps the low 16 bits with their sign: corner 20 at scale 2000 is 40000 and comes out as
		// -25536, which is why evaluate also checks the smallest corners.
		return int16( iL );
	}

	// Fixed-point reciprocal of the box area, with 24 fraction bits. An empty box gets 0, which
	// avoids the division and makes its mean 0.
	uint32 normaliser( int32 x0A, int32 y0A, int32 x1A, int32 y1A )
	{
		// With a negative scale both differences are negative, so the product is still the
		// positive area.
		uint32 areaL = uint32( ( x1A - x0A ) * ( y1A - y0A ) );
		return areaL == 0 ? 0u : 0xFFFFFFu / areaL;
	}

	// mean brightness of a box through its four offsets from the window origin
	inline uint32 boxMean( const uint32* originA, const int32* offA, uint32 normA )
	{
		// An integral entry includes its own pixel, so the sum covers columns x0 + 1 to x1 and
		// rows y0 + 1 to y1. Entries may have wrapped at 32 bits; the unsigned differences cancel
		// that as long as the box sum itself fits.
		uint32 sumL = originA[ offA[ 3 ] ] - originA[ offA[ 2 ] ] - originA[ offA[ 1 ] ] + originA[ offA[ 0 ] ];
		// A 10 x 10 box has the normaliser 167772; with a sum of 20000 the product is 3355440000,
		// and the shift gives 199, so an exact mean of 200 can come out one lower. For byte pixels
		// the product stays below 2^32, since the normaliser times the area is at most 0xFFFFFF.
		return ( normA * sumL ) >> 24;
	}

	// adds vote i and applies the early decisions; true when decided (resultA set)
	inline bool vote( float& sumA, uint32 meanAA, uint32 meanBA, int32 iA, const float* ffcA, const float* uthA, const float* lthA, float& resultA )
	{
		// Only the order of the two means counts, not their distance; equal means leave the sum
		// unchanged.
		if( meanAA > meanBA ) sumA += ffcA[ iA ];
		else if( meanAA < meanBA ) sumA -= ffcA[ iA ];
		if( uthA == nullptr ) return false;
		if( sumA > uthA[ iA ] )
		{
			// The margin over the threshold is moved past 0.5, so an early accept is always above
			// 0.5 or equal to it after rounding: sum 1.2 against 1.0 gives 0.7.
			resultA = sumA - uthA[ iA ] + 0.5f;
			return true;
		}
		if( sumA < lthA[ iA ] )
		{
			// Mirror image of the accept: sum -1.3 against -1.0 gives -0.8.
			resultA = sumA - lthA[ iA ] - 0.5f;
			return true;
		}
		return false;
	}

	// Reached when the pairs run out without a decision. With thresholds the sum is halved;
	// without them it is returned as it stands. A feature without pairs gives 0 in both cases.
	inline float undecided( float sumA, const float* uthA ) { return uthA != nullptr ? sumA * 0.5f : sumA; }
}

// ---------------------------------------------------------------- erf_DbfBase

void erf_DbfBase::assignDbf( const erf_DbfBase& featureA )
{
	patchWidthE = featureA.patchWidthE;
	patchHeightE = featureA.patchHeightE;
	rctArrE = featureA.rctArrE;
	ffcArrE = featureA.ffcArrE;
	rawFfcArrE = featureA.rawFfcArrE;
	// the next evaluation rebuilds the cache
	keyScaleE = 1.0f;
	keyMirrorE = 0;
	// Width 0 matches no usable image. The offset arrays are not copied, so the key must not claim
	// that they are valid.
	keyWidthE = 0;
}

void erf_DbfBase::clear()
{
	patchWidthE = patchHeightE = 0;
	rctArrE.size( 0 );
	ffcArrE.size( 0 );
	rawFfcArrE.size( 0 );
	keyWidthE = 0;
}

void erf_DbfBase::appendPair( const int32* boxAA, const int32* boxBA, float ffcA )
{
	for( int32 iL = 0; iL < 4; iL++ ) rctArrE.append( boxAA[ iL ] );
	for( int32 iL = 0; iL < 4; iL++ ) rctArrE.append( boxBA[ iL ] );
	ffcArrE.append( ffcA );
	rawFfcArrE.append( ffcA );
	// Without this, evaluate would loop over the new pair while the cached offsets still end at
	// the previous one.
	keyWidthE = 0;
}

void erf_DbfBase::paint( eim_FloatImage& imageA ) const
{
	// The image is resized and zeroed, so earlier contents are lost; overlapping boxes then add
	// up.
	imageA.size( patchWidthE, patchHeightE );
	imageA.fill( 0.0f );
	for( int32 iL = 0; iL < ffcArrE.size(); iL++ )
		for( int32 bL = 0; bL < 2; bL++ )
		{
			const int32* rL = &rctArrE[ 8 * iL + 4 * bL ];
			float wL = bL == 0 ? ffcArrE[ iL ] : -ffcArrE[ iL ];
			// The far corner is exclusive: box ( 2, 3, 7, 9 ) paints 5 x 6 = 30 pixels, the same
			// count the normaliser uses.
			for( int32 yL = rL[ 1 ]; yL < rL[ 3 ]; yL++ )
				for( int32 xL = rL[ 0 ]; xL < rL[ 2 ]; xL++ ) imageA.pixel( xL, yL ) += wL;
		}
}

void erf_DbfBase::checkLayout( esm_InStream& inA, const char* signatureA, std::initializer_list< const ebs_FloatArr* > thrArrsA ) const
{
	// The lengths are tested ahead of the corner loop, which indexes 8 corner values per pair.
	const int32 nL = ffcArrE.size();
	if( patchWidthE < 0 || patchHeightE < 0 ) inA.error( "%s: illegal patch size %i x %i", signatureA, patchWidthE, patchHeightE );
	if( rctArrE.size() != 8 * nL ) inA.error( "%s: rct arr holds %i values, %i expected", signatureA, rctArrE.size(), 8 * nL );
	if( rawFfcArrE.size() != nL ) inA.error( "%s: raw ffc arr holds %i values, %i expected", signatureA, rawFfcArrE.size(), nL );
	for( const ebs_FloatArr* aL : thrArrsA )
		if( aL->size() != nL ) inA.error( "%s: threshold arr holds %i values, %i expected", signatureA, aL->size(), nL );
	for( int32 bL = 0; bL < 2 * nL; bL++ )
	{
		const int32* rL = &rctArrE[ 4 * bL ];
		// Corners are positions read in the integral image, so the far one must be below the patch
		// size and not just equal to it. Equal corners, an empty box, are accepted.
		if( rL[ 0 ] < 0 || rL[ 0 ] > rL[ 2 ] || rL[ 2 ] >= patchWidthE || rL[ 1 ] < 0 || rL[ 1 ] > rL[ 3 ] || rL[ 3 ] >= patchHeightE )
			inA.error( "%s: box ( %i, %i, %i, %i ) lies outside the patch %i x %i", signatureA, rL[ 0 ], rL[ 1 ], rL[ 2 ], rL[ 3 ], patchWidthE, patchHeightE );
	}
}

void erf_DbfBase::writeFields( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( "patch width =  " ).write( patchWidthE );
		outA.write( "\npatch height = " ).write( patchHeightE );
		outA.write( "\nrct arr = " );
		rctArrE.write( outA );
		outA.write( "\nffc arr = " );
		ffcArrE.write( outA );
		outA.write( "\nraw ffc arr = " );
		rawFfcArrE.write( outA );
		outA.write( "\n" );
		return;
	}
	// The binary form has no labels, so this order is the only thing that ties it to readFields.
	outA.write( patchWidthE ).write( patchHeightE );
	rctArrE.write( outA );
	ffcArrE.write( outA );
	rawFfcArrE.write( outA );
}

void erf_DbfBase::readFields( esm_InStream& inA )
{
	bool textL = inA.isText();
	if( textL ) inA.expect( "patch width =" );
	inA.read( patchWidthE );
	if( textL ) inA.expect( "patch height =" );
	inA.read( patchHeightE );
	if( textL ) inA.expect( "rct arr =" );
	rctArrE.read( inA );
	if( textL ) inA.expect( "ffc arr =" );
	ffcArrE.read( inA );
	if( textL ) inA.expect( "raw ffc arr =" );
	rawFfcArrE.read( inA );
	keyScaleE = 0.0f;
	keyMirrorE = 0;
	// The boxes have just been replaced, so offsets from the previous ones must not be reused.
	keyWidthE = 0;
}

void erf_DbfBase::buildLayout( int32 widthA, float scaleA, uint32 mirrorA ) const
{
	const int32 boxesL = 2 * ffcArrE.size();
	// Checked before anything in the cache changes, so after the exception the old layout and its
	// key still belong together.
	if( ( mirrorA & 4u ) != 0 && patchWidthE != patchHeightE )
		throw ert_Error( "float %s::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const:\nmirror code %u swaps x and y of the non-square patch %i x %i",
		                 classId().nameE, mirrorA, patchWidthE, patchHeightE );
	offsetArrE.size( 4 * boxesL );
	normArrE.size( boxesL );
	// Starting at 0 makes the range include the window origin even if all corners lie to one side
	// of it.
	extentXE = extentYE = 0;
	leastXE = leastYE = 0;
	for( int32 bL = 0; bL < boxesL; bL++ )
	{
		int32 rL[ 4 ] = { rctArrE[ 4 * bL ], rctArrE[ 4 * bL + 1 ], rctArrE[ 4 * bL + 2 ], rctArrE[ 4 * bL + 3 ] };
		// Mirroring works in unscaled patch coordinates, so it has to come before scaling and
		// rounding.
		erf_mirrorBox( rL, mirrorA, patchWidthE, patchHeightE );
		for( int32& cL : rL ) cL = scaledCorner( cL, scaleA );
		int32* oL = &offsetArrE[ 4 * bL ];
		// In an image 100 wide, the scaled box ( 2, 3, 7, 9 ) gives offsets 302, 307, 902 and 907
		// and the normaliser 559240. These depend on the row length, hence the width in the key.
		oL[ 0 ] = widthA * rL[ 1 ] + rL[ 0 ];
		oL[ 1 ] = widthA * rL[ 1 ] + rL[ 2 ];
		oL[ 2 ] = widthA * rL[ 3 ] + rL[ 0 ];
		oL[ 3 ] = widthA * rL[ 3 ] + rL[ 2 ];
		normArrE[ bL ] = int32( normaliser( rL[ 0 ], rL[ 1 ], rL[ 2 ], rL[ 3 ] ) );
		// a negative scale swaps the corners
		extentXE = std::max( { extentXE, rL[ 0 ], rL[ 2 ] } );
		extentYE = std::max( { extentYE, rL[ 1 ], rL[ 3 ] } );
		leastXE = std::min( { leastXE, rL[ 0 ], rL[ 2 ] } );
		leastYE = std::min( { leastYE, rL[ 1 ], rL[ 3 ] } );
	}
	// The key is written after the arrays are filled, so it describes a finished layout.
	keyScaleE = scaleA;
	keyMirrorE = mirrorA;
	keyWidthE = widthA;
}

float erf_DbfBase::evaluate( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA, const float* uthA, const float* lthA ) const
{
	const int32 wL = imageA.width();
	// The scale is compared exactly; scanning many positions at one scale and mirror code builds
	// the layout once.
	if( keyWidthE != wL || keyScaleE != scaleA || keyMirrorE != mirrorA ) buildLayout( wL, scaleA, mirrorA );
	// a negative scale, or one whose corners overflow 16 bits, puts corners before the window's origin
	if( xA < 0 || yA < 0 || int64( xA ) + leastXE < 0 || int64( yA ) + leastYE < 0 || int64( xA ) + extentXE >= wL || int64( yA ) + extentYE >= imageA.height() )
		throw ert_Error( "float %s::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const:\nwindow at ( %i, %i ) of scale %g leaves the integral image %i x %i",
		                 classId().nameE, xA, yA, double( scaleA ), wL, imageA.height() );
	// The sums are stored as signed integers but read unsigned, so that wrapped values subtract
	// correctly. The row offset is computed in 64 bits to avoid overflow in tall images.
	const uint32* originL = reinterpret_cast< const uint32* >( imageA.data() ) + int64( yA ) * wL + xA;
	const int32* offL = offsetArrE.data();
	const uint32* normL = reinterpret_cast< const uint32* >( normArrE.data() );
	const float* ffcL = ffcArrE.data();
	const int32 nL = ffcArrE.size();
	float sumL = 0.0f, resultL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		uint32 meanAL = boxMean( originL, offL + 8 * iL, normL[ 2 * iL ] );
		uint32 meanBL = boxMean( originL, offL + 8 * iL + 4, normL[ 2 * iL + 1 ] );
		// Later pairs are not read at all once a decision falls, so the order of the pairs affects
		// both result and cost.
		if( vote( sumL, meanAL, meanBL, iL, ffcL, uthA, lthA, resultL ) ) return resultL;
	}
	return undecided( sumL, uthA );
}

float erf_DbfBase::evaluatePatch( const eim_IntImage& patchA, float scaleA, const float* uthA, const float* lthA ) const
{
	// A larger patch is accepted; its top left part is used, with the row length taken from the
	// image.
	if( patchA.width() < patchWidthE || patchA.height() < patchHeightE )
		throw ert_Error( "float %s::activity( const eim_IntImage& patchA, float scaleA ) const:\nintegral patch %i x %i is smaller than the feature's patch %i x %i",
		                 classId().nameE, patchA.width(), patchA.height(), patchWidthE, patchHeightE );
	const uint32* originL = reinterpret_cast< const uint32* >( patchA.data() );
	const int32 rowL = patchA.width();
	const int32 nL = ffcArrE.size();
	float sumL = 0.0f, resultL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		uint32 meanL[ 2 ];
		for( int32 bL = 0; bL < 2; bL++ )
		{
			const int32* rL = &rctArrE[ 8 * iL + 4 * bL ];
			// Corners are used unscaled here, as the image is the patch itself; scaleA enters
			// through the normaliser below and nowhere else.
			int32 offL[ 4 ] = { rowL * rL[ 1 ] + rL[ 0 ], rowL * rL[ 1 ] + rL[ 2 ], rowL * rL[ 3 ] + rL[ 0 ], rowL * rL[ 3 ] + rL[ 2 ] };
			uint32 normL = normaliser( scaledCorner( rL[ 0 ], scaleA ), scaledCorner( rL[ 1 ], scaleA ), scaledCorner( rL[ 2 ], scaleA ), scaledCorner( rL[ 3 ], scaleA ) );
			meanL[ bL ] = boxMean( originL, offL, normL );
		}
		if( vote( sumL, meanL[ 0 ], meanL[ 1 ], iL, ffcArrE.data(), uthA, lthA, resultL ) ) return resultL;
	}
	return undecided( sumL, uthA );
}

// ---------------------------------------------------------------- erf_DbfCentipede

const ebs_ClassId& erf_DbfCentipede::classId() const { return erf_cid( erf_DbfCentipede_ID ); }

ebs_Object& erf_DbfCentipede::operator=( const ebs_Object& objectA )
{
	// The cast below is valid only after this test, which also admits derived classes.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& erf_DbfCentipede::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const erf_DbfCentipede& >( objectA ) );
}

erf_DbfCentipede& erf_DbfCentipede::assign( const erf_DbfCentipede& featureA )
{
	if( this == &featureA ) return *this;
	assignDbf( featureA );
	uthArrE = featureA.uthArrE;
	lthArrE = featureA.lthArrE;
	return *this;
}

bool erf_DbfCentipede::operator==( const ebs_Object& objectA ) const
{
	// Unlike assignment, equality wants exactly the same class. The layout cache is left out, as
	// it follows from the other fields.
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_DbfCentipede& fL = static_cast< const erf_DbfCentipede& >( objectA );
	return patchWidthE == fL.patchWidthE && patchHeightE == fL.patchHeightE && rctArrE == fL.rctArrE && ffcArrE == fL.ffcArrE && rawFfcArrE == fL.rawFfcArrE &&
	       uthArrE == fL.uthArrE && lthArrE == fL.lthArrE;
}

void erf_DbfCentipede::clear()
{
	erf_DbfBase::clear();
	uthArrE.size( 0 );
	lthArrE.size( 0 );
}

// Hides the base version so that each pair brings both thresholds; vote indexes them with the pair
// number.
void erf_DbfCentipede::appendPair( const int32* boxAA, const int32* boxBA, float ffcA, float uthA, float lthA )
{
	erf_DbfBase::appendPair( boxAA, boxBA, ffcA );
	uthArrE.append( uthA );
	lthArrE.append( lthA );
}

esm_OutStream& erf_DbfCentipede::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	writeFields( outA );
	if( outA.isText() ) outA.write( "uth arr = " );
	uthArrE.write( outA );
	if( outA.isText() ) outA.write( "\nlth arr = " );
	lthArrE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& erf_DbfCentipede::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	readFields( inA );
	if( inA.isText() ) inA.expect( "uth arr =" );
	uthArrE.read( inA );
	if( inA.isText() ) inA.expect( "lth arr =" );
	lthArrE.read( inA );
	// Runs last because it also compares the lengths of the two threshold arrays with the number
	// of pairs.
	checkLayout( inA, "esm_InStream& erf_DbfCentipede::read( esm_InStream& inA )", { &uthArrE, &lthArrE } );
	return inA;
}

float erf_DbfCentipede::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const
{
	return evaluate( imageA, xA, yA, scaleA, mirrorA, uthArrE.data(), lthArrE.data() );
}

float erf_DbfCentipede::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const
{
	// Mirror code 0 uses the same cache entry as the mirrored overload called with 0, so mixing
	// the two causes no rebuild.
	return evaluate( imageA, xA, yA, scaleA, 0, uthArrE.data(), lthArrE.data() );
}

float erf_DbfCentipede::activity( const eim_IntImage& patchA, float scaleA ) const
{
	return evaluatePatch( patchA, scaleA, uthArrE.data(), lthArrE.data() );
}

// ---------------------------------------------------------------- erf_DbfSet

const ebs_ClassId& erf_DbfSet::classId() const { return erf_cid( erf_DbfSet_ID ); }

ebs_Object& erf_DbfSet::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& erf_DbfSet::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const erf_DbfSet& >( objectA ) );
}

erf_DbfSet& erf_DbfSet::assign( const erf_DbfSet& featureA )
{
	// There are no thresholds to copy, so the shared part is the whole state.
	if( this != &featureA ) assignDbf( featureA );
	return *this;
}

bool erf_DbfSet::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_DbfSet& fL = static_cast< const erf_DbfSet& >( objectA );
	return patchWidthE == fL.patchWidthE && patchHeightE == fL.patchHeightE && rctArrE == fL.rctArrE && ffcArrE == fL.ffcArrE && rawFfcArrE == fL.rawFfcArrE;
}

esm_OutStream& erf_DbfSet::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	writeFields( outA );
	return outA;
}

esm_InStream& erf_DbfSet::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	readFields( inA );
	// The empty list means no further arrays have to match the number of pairs.
	checkLayout( inA, "esm_InStream& erf_DbfSet::read( esm_InStream& inA )", {} );
	return inA;
}

float erf_DbfSet::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const
{
	// Null thresholds make vote return false for each pair, so all pairs contribute.
	return evaluate( imageA, xA, yA, scaleA, mirrorA, nullptr, nullptr );
}

float erf_DbfSet::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const
{
	return evaluate( imageA, xA, yA, scaleA, 0, nullptr, nullptr );
}

float erf_DbfSet::activity( const eim_IntImage& patchA, float scaleA ) const
{
	return evaluatePatch( patchA, scaleA, nullptr, nullptr );
}
