/*
 * Scans an image over a rising series of scales, each turned into a box-contrast bit image that a
 * patch window is moved across. Loading an image optionally smooths it, then halves it by whole
 * octaves; the rest of the scale is reached by interpolation while the bits are computed row by
 * row. Halving overwrites the held image, so scales can only grow until an image is assigned
 * again. Every change of scale rebuilds the bits, widens the region to the full bit image and
 * returns to the first position. Indices found on the way can be turned into image positions or
 * thinned by overlap.
 */
#include "vbf_Scanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "ebs_CellLists.h"
#include "ebs_FirstMax.h"
#include "ebs_Sort.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Init.h"
#include "vcf_StreamFields.h"

namespace
{
	/** filters n values a[0], a[s], a[2s], ... into out (same stride) */
	void filterLine( const uint8* aA, int32 nA, int32 strideA, uint8* outA )
	{
		// The filter reaches two values to each side, so a shorter line is copied unchanged.
		if( nA < 5 )
		{
			for( int32 iL = 0; iL < nA; iL++ ) outA[ iL * strideA ] = aA[ iL * strideA ];
			return;
		}
		// Results are collected before any is written, so every sum sees unfiltered neighbours
		// even if input and output are the same line.
		std::vector< uint8 > tL( size_t( nA ), 0 );
		auto aL = [ & ]( int32 iA ) { return int32( aA[ iA * strideA ] ); };
		for( int32 iL = 2; iL <= nA - 3; iL++ )
		{
			// The weights are -1, 2, 6, 2, -1 with sum 8, so a flat line of 100 gives 800 >> 3 =
			// 100.
			const int32 vL = 2 * ( aL( iL - 1 ) + 3 * aL( iL ) + aL( iL + 1 ) ) - ( aL( iL - 2 ) + aL( iL + 2 ) );
			// The negative weights can drive the sum below 0, and a bright centre can reach 2550
			// >> 3 = 318, hence both limits.
			tL[ size_t( iL ) ] = uint8( std::min( std::max( vL, 0 ) >> 3, 255 ) );
		}
		// The two values at each end lack a full neighbourhood and take the nearest filtered one.
		tL[ 0 ] = tL[ 1 ] = tL[ 2 ];
		tL[ size_t( nA - 2 ) ] = tL[ size_t( nA - 1 ) ] = tL[ size_t( nA - 3 ) ];
		for( int32 iL = 0; iL < nA; iL++ ) outA[ iL * strideA ] = tL[ size_t( iL ) ];
	}
}

// Filters the rows into a buffer, then its columns into the output. The input is read completely
// before outA is resized, so both may be the same image.
void vbf_preFilter( const eim_ByteImage& inA, eim_ByteImage& outA )
{
	const int32 wL = inA.width(), hL = inA.height();
	eim_ByteImage rowsL( wL, hL, true );
	for( int32 yL = 0; yL < hL; yL++ ) filterLine( inA.data() + yL * wL, wL, 1, rowsL.data() + yL * wL );
	outA.size( wL, hL );
	for( int32 xL = 0; xL < wL; xL++ ) filterLine( rowsL.data() + xL, hL, wL, outA.data() + xL );
}

// Sets a bit where the mean of the inner box exceeds the mean of the outer box around the same
// pixel. Pixels outside the image count as 0 while the box areas stay full. Word row k holds image
// rows 32k .. 32k + 31, one word per column, and border bits stay 0. Needs outer radius > inner
// radius >= 0.
void vbf_boxContrastBits( int32 widthA, int32 heightA, int32 outerA, int32 innerA, int32 borderWidthA, int32 borderHeightA,
                          int32 bitWidthA, int32 bitHeightA, const std::function< void( int32, uint8* ) >& rowA,
                          std::vector< uint32 >& bitsA )
{
	const int32 roL = outerA, riL = innerA;
	const int32 wordRowsL = ( bitHeightA + 31 ) >> 5;
	bitsA.assign( size_t( wordRowsL ) * size_t( bitWidthA ), 0u );

	// prefix-sum ring: row i holds the sums of image rows < i - ro and of columns < k - ro
	const int32 ringRowsL = 2 * roL + 2;
	// Each ring row has ro + 1 zero cells on the left and ro repeated cells on the right, so a box
	// reaching over the edge needs no test. For x = 0 and r = ro the left index is exactly 0, and
	// for the last column the right index is the last cell.
	const int32 lenL = widthA + 2 * roL + 1;
	// The outer box needs two rows 2 * ro + 1 apart, so 2 * ro + 2 rows are just enough for both
	// to be present at once.
	std::vector< int32 > ringL( size_t( ringRowsL ) * size_t( lenL ), 0 );
	std::vector< uint8 > pixL( size_t( std::max( widthA, 1 ) ), 0 );
	auto ringRow = [ & ]( int32 iA ) { return ringL.data() + size_t( iA % ringRowsL ) * size_t( lenL ); };
	const int64 innerAreaL = int64( 2 * riL + 1 ) * ( 2 * riL + 1 ), outerAreaL = int64( 2 * roL + 1 ) * ( 2 * roL + 1 );
	auto boxSum = [ & ]( int32 topA, int32 bottomA, int32 xA, int32 rA ) -> int64
	{
		// rows topA < r <= bottomA of the ring, columns x - r .. x + r
		const int32* tL = ringRow( topA );
		const int32* bL = ringRow( bottomA );
		const int32 leftL = xA - rA - 1 + roL + 1, rightL = xA + rA + roL + 1;
		return int64( bL[ rightL ] ) - bL[ leftL ] - tL[ rightL ] + tL[ leftL ];
	};
	auto emit = [ & ]( int32 outRowA )
	{
		// ring row outRowA holds the sums above image row outRowA - ro
		const int32 byL = borderHeightA + outRowA;
		uint32* wordsL = bitsA.data() + size_t( byL >> 5 ) * size_t( bitWidthA ) + borderWidthA;
		const uint32 maskL = 1u << ( byL & 31 );
		for( int32 xL = 0; xL < widthA; xL++ )
		{
			const int64 outerL = boxSum( outRowA, outRowA + 2 * roL + 1, xL, roL );
			const int64 innerL = boxSum( outRowA + roL - riL, outRowA + roL + riL + 1, xL, riL );
			// Compares the two means without division. With radii 0 and 1, a pixel of 20 in a box
			// sum of 90 gives 9 * 20 > 1 * 90 and sets the bit. Equal means leave it 0, so flat
			// areas stay empty. The products can exceed 32 bits.
			if( outerAreaL * innerL > innerAreaL * outerL ) wordsL[ xL ] |= maskL;
		}
	};

	// Ring rows 0 .. ro stay zero at first and stand for the rows above the image.
	int32 ringNextL = roL + 1;
	for( int32 yL = 0; yL < heightA; yL++ )
	{
		rowA( yL, pixL.data() );
		int32* rL = ringRow( ringNextL );
		const int32* aboveL = ringRow( ringNextL - 1 );
		for( int32 kL = 0; kL <= roL; kL++ ) rL[ kL ] = 0;
		int32 runL = 0;
		for( int32 xL = 0; xL < widthA; xL++ )
		{
			runL += int32( pixL[ size_t( xL ) ] );
			rL[ roL + 1 + xL ] = runL + aboveL[ roL + 1 + xL ];
		}
		// Repeating the full row sum makes the columns right of the image add nothing.
		for( int32 kL = 0; kL < roL; kL++ ) rL[ roL + 1 + widthA + kL ] = rL[ roL + widthA ];
		// Output trails input by ro rows, as a box needs the rows below its centre: with ro = 4,
		// output row 0 is written once input row 4 is in.
		if( ringNextL - ( 2 * roL + 1 ) >= 0 ) emit( ringNextL - ( 2 * roL + 1 ) );
		ringNextL++;
	}
	// Feeds ro empty rows below the image to bring out the last ro output rows. Copying the
	// previous sums makes such a row add nothing.
	for( int32 kL = 0; kL < roL; kL++ )
	{
		std::copy( ringRow( ringNextL - 1 ), ringRow( ringNextL - 1 ) + lenL, ringRow( ringNextL ) );
		if( ringNextL - ( 2 * roL + 1 ) >= 0 ) emit( ringNextL - ( 2 * roL + 1 ) );
		ringNextL++;
	}
}

// ---------------------------------------------------------------- object frame

const ebs_ClassId& vbf_Scanner::classId() const { return vbf_classId( vbf_Scanner_ID ); }

ebs_Object& vbf_Scanner::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_Scanner::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_Scanner& >( objectA ) );
	return *this;
}

// Compares the class only, not the parameters.
bool vbf_Scanner::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

// Takes over parameters only; the current scale, image and bits are not copied, so the target
// needs assignImage() before scanning.
void vbf_Scanner::assign( const vbf_Scanner& sA )
{
	if( &sA == this ) return;
	patchWidthE = sA.patchWidthE;
	patchHeightE = sA.patchHeightE;
	minScaleE = sA.minScaleE;
	maxScaleE = sA.maxScaleE;
	scaleStepE = sA.scaleStepE;
	borderWidthE = sA.borderWidthE;
	borderHeightE = sA.borderHeightE;
	preFilterE = sA.preFilterE;
	minWidthE = sA.minWidthE;
	minHeightE = sA.minHeightE;
	bitParamE = sA.bitParamE;
}

esm_OutStream& vbf_Scanner::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 103, true );
	writeFields( outA );
	return outA;
}

void vbf_Scanner::writeFields( esm_OutStream& outA ) const
{
	vcf_stream::field( outA, "patch width =   ", patchWidthE );
	vcf_stream::field( outA, "patch height =  ", patchHeightE );
	vcf_stream::field( outA, "min scale =     ", minScaleE );
	vcf_stream::field( outA, "max scale =     ", maxScaleE );
	vcf_stream::field( outA, "scale step =    ", scaleStepE );
	vcf_stream::field( outA, "border width =  ", borderWidthE );
	vcf_stream::field( outA, "border height = ", borderHeightE );
	vcf_stream::field( outA, "pre filter =    ", preFilterE );
	vcf_stream::field( outA, "min width =     ", minWidthE );
	vcf_stream::field( outA, "min height =    ", minHeightE );
}

esm_InStream& vbf_Scanner::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readFields( inA, ebs_version( inA, classId(), 103, true ) );
	return inA;
}

// Fields newer than the record's version keep the values they had: a version 101 record sets the
// borders but not the pre filter or the minimum sizes. The order must match writeFields().
void vbf_Scanner::readFields( esm_InStream& inA, int32 versionL )
{
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "min scale =", minScaleE );
	vcf_stream::field( inA, "max scale =", maxScaleE );
	vcf_stream::field( inA, "scale step =", scaleStepE );
	if( versionL >= 101 )
	{
		vcf_stream::field( inA, "border width =", borderWidthE );
		vcf_stream::field( inA, "border height =", borderHeightE );
	}
	if( versionL >= 102 ) vcf_stream::field( inA, "pre filter =", preFilterE );
	if( versionL >= 103 )
	{
		vcf_stream::field( inA, "min width =", minWidthE );
		vcf_stream::field( inA, "min height =", minHeightE );
	}
}

// ---------------------------------------------------------------- image and scales

void vbf_Scanner::assignImage( const eim_ByteImage& imageA, const vbf_BitParam& bitParamA )
{
	const char* sigL = "void vbf_Scanner::assignImage( const eim_ByteImage& imageA, const vbf_BitParam& bitParamA )";
	// a step of 1 or less would never leave the scale loop
	if( !( scaleStepE > 1.0f ) ) throw ert_Error( "%s:\nscale step %f must be greater than 1", sigL, double( scaleStepE ) );
	// Written as a negated comparison so that NaN is refused as well.
	if( !( minScaleE >= 1.0f ) || !std::isfinite( minScaleE ) ) throw ert_Error( "%s:\nmin scale %f must be at least 1", sigL, double( minScaleE ) );
	// A window word holds 32 rows, which limits the patch height.
	if( patchWidthE < 1 || patchHeightE < 1 || patchHeightE > 32 )
		throw ert_Error( "%s:\ninvalid patch size %i x %i", sigL, patchWidthE, patchHeightE );
	if( borderWidthE < 0 || borderHeightE < 0 || borderWidthE > 1024 ) throw ert_Error( "%s:\ninvalid border %i x %i", sigL, borderWidthE, borderHeightE );
	if( preFilterE ) vbf_preFilter( imageA, imageE );
	else imageE = imageA;
	// The halving loop below compares the scale with the octave count, so both must be set before
	// it runs. It leaves a rest factor of at most 2: scale 5 takes two halvings and leaves 1.25.
	scaleE = minScaleE;
	bitParamE = bitParamA;
	effMaxScaleE = largestScale( imageA.width(), imageA.height() );
	octavesE = 0;
	while( scaleE > std::ldexp( 1.0f, octavesE + 1 ) ) halve();
	createBitImage();
	resetPosition();
}

// The scale at which the image still holds one patch plus one pixel, or the minimum size if
// larger: 640 x 480 with a 24 x 24 patch gives min( 25.6, 19.2 ) = 19.2. A negative maxScaleE sets
// no further limit.
float vbf_Scanner::largestScale( int32 widthA, int32 heightA ) const
{
	float sL = std::min( float( widthA ) / float( std::max( patchWidthE + 1, minWidthE ) ),
	                     float( heightA ) / float( std::max( patchHeightE + 1, minHeightE ) ) );
	if( maxScaleE >= 0.0f ) sL = std::min( sL, maxScaleE );
	return sL;
}

void vbf_halveImage( eim_ByteImage& imageA )
{
	// An odd last row or column is dropped: 101 columns become 50.
	const int32 wL = imageA.width() >> 1, hL = imageA.height() >> 1, srcWL = imageA.width();
	eim_ByteImage outL( wL, hL, true );
	const uint8* sL = imageA.data();
	uint8* dL = outL.data();
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const uint8* pL = sL + 2 * yL * srcWL + 2 * xL;
			dL[ yL * wL + xL ] = uint8( ( pL[ 0 ] + pL[ 1 ] + pL[ srcWL ] + pL[ srcWL + 1 ] + 2 ) >> 2 );
		}
	imageA = outL;
}

void vbf_Scanner::halve()
{
	vbf_halveImage( imageE );
	octavesE++;
}

// Resamples the halved image by the rest factor and computes its bits. It resets the region to the
// full bit image, so a sub-region has to be set again after each change of scale.
void vbf_Scanner::createBitImage()
{
	const char* sigL = "void vbf_Scanner::createBitImage() const";
	if( borderHeightE >= 32 ) throw ert_Error( "%s:\n borderHeightE >= 32", sigL );
	const int32 roL = bitParamE.outerRadiusE, riL = bitParamE.innerRadiusE;
	if( roL <= riL ) throw ert_Error( "%s:\n outer radius <= inner radius", sigL );
	if( riL < 0 || roL > 255 ) throw ert_Error( "%s:\n invalid radii %i, %i", sigL, roL, riL );

	const float relL = scaleE / std::ldexp( 1.0f, octavesE );
	// The step between source pixels in 16.16 fixed point: a factor of 1.25 becomes 81920.
	const uint32 stepL = uint32( relL * 65536.0f );
	const uint64 wL = uint64( imageE.width() ), hL = uint64( imageE.height() );
	if( stepL == 0 ) throw ert_Error( "%s:\n scaled image is too small", sigL );
	int64 swL = int64( ( wL << 16 ) / stepL ), shL = int64( ( hL << 16 ) / stepL );
	if( !( swL > 2 * roL + 1 && shL > 2 * roL + 1 ) ) throw ert_Error( "%s:\n scaled image is too small", sigL );
	// Interpolation also reads the next source pixel. At factor 1 an image of 100 columns would
	// need column 100 for its last output, so the size drops to 99 whenever the division comes out
	// even.
	if( uint64( stepL ) * uint64( swL ) >= ( wL << 16 ) ) swL--;
	if( uint64( stepL ) * uint64( shL ) >= ( hL << 16 ) ) shL--;

	bitWidthE = int32( swL ) + 2 * borderWidthE;
	bitHeightE = int32( shL ) + 2 * borderHeightE;
	regionE.set( 0, 0, bitWidthE, bitHeightE );

	rowE.assign( size_t( wL ), 0 );
	const uint8* imgL = imageE.data();
	// the rows and columns are interpolated between source pixels; the last source row and
	// column are never passed (the scaled size stays below the image size)
	vbf_boxContrastBits( int32( swL ), int32( shL ), roL, riL, borderWidthE, borderHeightE, bitWidthE, bitHeightE,
		[ & ]( int32 yA, uint8* outA )
		{
			const uint32 ysL = uint32( yA ) * stepL;
			const uint8* pL = imgL + size_t( ysL >> 16 ) * size_t( wL );
			const uint8* qL = pL + wL;
			const uint32 fL = ysL & 0xffffu;
			// The blended row keeps 6 fraction bits, so 255 becomes 16320. The column blend adds
			// 16 more, and its shift by 22 removes both; 16320 * 65536 still fits into 32 bits.
			for( uint64 xL = 0; xL < wL; xL++ )
				rowE[ size_t( xL ) ] = uint16( ( ( 65536u - fL ) * pL[ xL ] + fL * qL[ xL ] ) >> 10 );
			uint32 xsL = 0;
			for( int32 xL = 0; xL < int32( swL ); xL++, xsL += stepL )
			{
				const uint32 gL = xsL & 0xffffu;
				outA[ xL ] = uint8( ( ( ( 65536u - gL ) * rowE[ xsL >> 16 ] + gL * rowE[ ( xsL >> 16 ) + 1 ] ) >> 22 ) & 255u );
			}
		}, bitsE );
	windowE.assign( size_t( bitWidthE ) + 1, 0u );
}

bool vbf_Scanner::nextScale()
{
	const float sL = scaleE * scaleStepE;
	// The limit itself is not scanned here, whereas goToScale() accepts it. The state is untouched
	// when this returns false.
	if( sL >= effMaxScaleE ) return false;
	scaleE = sL;
	while( scaleE > std::ldexp( 1.0f, octavesE + 1 ) ) halve();
	createBitImage();
	resetPosition();
	return true;
}

bool vbf_Scanner::goToScale( float scaleA )
{
	// The position is not reset when the scale is already the wanted one.
	if( scaleA == scaleE ) return true;
	if( scaleA < scaleE ) throw ert_Error( "%s:\nscaleA < scaleE: This function can only handle increasing scales", "void goToScale( float scaleA ) const" );
	if( scaleA > effMaxScaleE ) return false;
	scaleE = scaleA;
	while( scaleE > std::ldexp( 1.0f, octavesE + 1 ) ) halve();
	createBitImage();
	resetPosition();
	return true;
}

// Different radii rebuild the bits and thereby widen the region to the full image; with equal
// radii the region stays and only the position restarts.
void vbf_Scanner::setBitParam( const vbf_BitParam& bitParamA )
{
	if( bitParamA.outerRadiusE != bitParamE.outerRadiusE || bitParamA.innerRadiusE != bitParamE.innerRadiusE )
	{
		bitParamE = bitParamA;
		createBitImage();
	}
	resetPosition();
}

// ---------------------------------------------------------------- moving

void vbf_Scanner::loadWindow()
{
	const int32 kL = yE >> 5, shiftL = yE & 31;
	const int32 wordRowsL = ( bitHeightE + 31 ) >> 5;
	const uint32* r0L = kL < wordRowsL ? bitsE.data() + size_t( kL ) * size_t( bitWidthE ) : nullptr;
	const uint32* r1L = kL + 1 < wordRowsL ? bitsE.data() + size_t( kL + 1 ) * size_t( bitWidthE ) : nullptr;
	// Word 0 of the window belongs to the left edge of the region, not to column 0 of the bit
	// image.
	const int32 x1L = regionE.vecMin.x, nL = regionE.width();
	windowE.assign( size_t( std::max( nL, 0 ) ) + 1, 0u );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		uint32 wL = r0L != nullptr ? r0L[ x1L + iL ] >> shiftL : 0u;
		// Rows that cross a word boundary take their upper bits from the next word row; a shift of
		// 0 must skip this, as a shift by 32 is undefined.
		if( shiftL != 0 && r1L != nullptr ) wL |= r1L[ x1L + iL ] << ( 32 - shiftL );
		windowE[ size_t( iL ) ] = wL;
	}
}

void vbf_Scanner::resetPosition()
{
	xE = regionE.vecMin.x;
	yE = regionE.vecMin.y;
	loadWindow();
}

// The stride applies to both directions: with region width 100, patch 24 and stride 2, x runs 0, 2
// .. 74. After false, yE already lies past the last row, so resetPosition() or another placement
// must come before further use.
bool vbf_Scanner::next( int32 strideA )
{
	if( xE + strideA < regionE.vecMax.x - patchWidthE )
	{
		xE += strideA;
		return true;
	}
	yE += strideA;
	if( yE >= regionE.vecMax.y - patchHeightE ) return false;
	xE = regionE.vecMin.x;
	loadWindow();
	return true;
}

bool vbf_Scanner::goTo( int32 xA, int32 yA )
{
	if( regionE.vecMin.x != 0 || regionE.vecMin.y != 0 || regionE.vecMax.x != bitWidthE || regionE.vecMax.y != bitHeightE )
		throw ert_Error( "%s:\nThis function may not be used when a (sub-) scan region was specified", "void vbf_Scanner::goTo( int32 xA, int32 yA ) const" );
	if( xA < 0 || yA < 0 || xA > bitWidthE - patchWidthE ) return false;
	if( yA != yE )
	{
		if( yA >= bitHeightE - patchHeightE ) return false;
		yE = yA;
		loadWindow();
	}
	xE = xA;
	return true;
}

// Indices count along the full bit width, not positions per row: at width 200, index 405 is x = 5,
// y = 2. This is why goTo() refuses to work with a sub-region.
bool vbf_Scanner::goToIndex( int32 indexA )
{
	if( indexA < 0 || bitWidthE <= 0 ) return false;
	return goTo( indexA % bitWidthE, indexA / bitWidthE );
}

void vbf_Scanner::setRegion( const ets_IntRect& rectA )
{
	regionE.set( std::max( rectA.vecMin.x, 0 ), std::max( rectA.vecMin.y, 0 ), std::min( rectA.vecMax.x, bitWidthE ), std::min( rectA.vecMax.y, bitHeightE ) );
	resetPosition();
}

void vbf_Scanner::setLocalRegion( int32 indexA, int32 widthA, int32 heightA )
{
	// The index refers to the full bit width whatever region is set at the time; the test avoids a
	// division by zero while there is no bit image.
	const int32 xL = bitWidthE > 0 ? indexA % bitWidthE : 0, yL = bitWidthE > 0 ? indexA / bitWidthE : 0;
	regionE.set( std::max( xL - ( widthA >> 1 ), 0 ), std::max( yL - ( heightA >> 1 ), 0 ),
	             std::min( xL + widthA + patchWidthE - 1, bitWidthE ), std::min( yL + heightA + patchHeightE - 1, bitHeightE ) );
	resetPosition();
}

// ---------------------------------------------------------------- positions

void vbf_Scanner::position( int32 indexA, int32& xA, int32& yA ) const
{
	const int32 wL = std::max( regionE.width(), 1 );
	xA = regionE.vecMin.x + indexA % wL;
	yA = regionE.vecMin.y + indexA / wL;
}

ets_Float3DVec vbf_Scanner::ulsOfIndex( int32 indexA ) const
{
	int32 xL, yL;
	position( indexA, xL, yL );
	// Removes the border before scaling: bit column 12 with border 2 at scale 1.5 lies at image
	// column 15.
	return ets_Float3DVec( float( xL - borderWidthE ) * scaleE, float( yL - borderHeightE ) * scaleE, scaleE );
}

int32 vbf_Scanner::indexOfPosition( const ets_Float2DVec& posA ) const
{
	// Rounds to the nearest bit position: x = 16 at scale 1.5 is 10.67 and becomes 11 plus the
	// border. The result is not checked against the region.
	const int32 xbL = borderWidthE + int32( lrintf( posA.x / scaleE ) );
	const int32 ybL = borderHeightE + int32( lrintf( posA.y / scaleE ) );
	return ( xbL - regionE.vecMin.x ) + regionE.width() * ( ybL - regionE.vecMin.y );
}

int32 vbf_Scanner::removeOverlaps( float overlapThrA, ebs_IntArr& idxArrA, ebs_FloatArr& actArrA ) const
{
	// Greedy thinning: pass k brings the first strongest of the remaining windows to place k (a NaN at place k
	// stays there, other NaNs are never chosen), then walks the windows after it from the back and puts the
	// current last window in the place of each that overlaps it too much. The windows a pass removes are the
	// ones it finds near the chosen one, and the moves of the walk are made from the back in the same order;
	// the choice comes from a tournament tree over the places, so a pass costs its neighbourhood, not the rest.
	int32 nL = idxArrA.size();
	if( !( overlapThrA < 1.0f ) ) return nL;
	// the threshold and the patch size come from the model: the limit is held where no overlap reaches it (an overlap is at
	// least 0 and below 2^62), and the overlaps are counted in 64 bits
	const float productL = overlapThrA * float( patchWidthE ) * float( patchHeightE );
	// The largest overlap area still tolerated: 0.3 of a 24 x 24 patch is 172.8 and becomes 172.
	// NaN and products of -1 or less give -1.
	const int64 limitL = !( productL > -1.0f ) ? -1 : ( productL >= 0x1p62f ? int64( 1 ) << 62 : int64( productL ) );
	const int64 pwL = patchWidthE, phL = patchHeightE;
	auto overlapL = [ & ]( int32 xiA, int32 yiA, int32 xjA, int32 yjA )
	{ return std::max( phL - std::abs( int64( yjA ) - yiA ), int64( 0 ) ) * std::max( pwL - std::abs( int64( xjA ) - xiA ), int64( 0 ) ); };
	auto firstBestL = [ & ]( int32 fromA )
	{
		int32 bestL = fromA;
		for( int32 jL = fromA + 1; jL < nL; jL++ )
			if( actArrA[ jL ] > actArrA[ bestL ] ) bestL = jL;
		return bestL;
	};
	if( nL < 2 ) return nL;
	if( limitL < 0 )
	{
		// every overlap, even none, is above the limit: the first pass keeps only the first strongest
		const int32 bestL = firstBestL( 0 );
		std::swap( idxArrA[ 0 ], idxArrA[ bestL ] );
		std::swap( actArrA[ 0 ], actArrA[ bestL ] );
		idxArrA.size( 1, true );
		actArrA.size( 1, true );
		return 1;
	}

	// a window overlaps too much only when both offsets are within these reaches: (pw - |dx|) * ph >= overlap > limit
	const int64 reachXL = pwL > 0 && phL > 0 ? pwL - 1 - limitL / phL : -1;
	const int64 reachYL = pwL > 0 && phL > 0 ? phL - 1 - limitL / pwL : -1;
	// If no overlap can exceed the limit, the passes below still run but merely bring the
	// strongest windows to the front.
	const bool removingL = reachXL >= 0 && reachYL >= 0;

	// windows by their first place: position, cell, place now, still after the current pass; the window at a place
	struct Window
	{
		int32 x, y;
		int64 cx, cy;
		int32 place;
		bool open;
	};
	const int32 n0L = nL;
	const size_t sizeL = size_t( n0L );
	std::vector< Window > windowsL( sizeL );
	std::vector< int32 > windowAtL( sizeL );
	Window* winL = windowsL.data();
	int32* atL = windowAtL.data();
	// These pointers stay valid because the arrays are not resized until the loop is over.
	int32* idxL = idxArrA.data();
	float* actL = actArrA.data();
	ebs_FirstMax bestL;
	bestL.reset( n0L );
	ebs_CellLists cellsL;
	if( removingL ) cellsL.reserve( sizeL );
	// Rounds towards minus infinity, as a search to the left of the origin gives negative values:
	// -1 with cell size 9 is cell -1, while plain division would give 0.
	auto cellL = []( int64 vA, int64 sizeA ) { return vA >= 0 ? vA / sizeA : -( ( -vA + sizeA - 1 ) / sizeA ); };
	// cells of about half the reach: the cells a pass visits hold little beyond the reach
	const int64 cellWidthL = reachXL / 2 + 1, cellHeightL = reachYL / 2 + 1;
	const int32 regionWidthL = std::max( regionE.width(), 1 ); // the positions as position() gives them
	for( int32 iL = 0; iL < n0L; iL++ )
	{
		Window& wL = winL[ iL ];
		wL.x = regionE.vecMin.x + idxL[ iL ] % regionWidthL;
		wL.y = regionE.vecMin.y + idxL[ iL ] / regionWidthL;
		wL.place = iL;
		wL.open = true;
		atL[ iL ] = iL;
		if( !std::isnan( actL[ iL ] ) ) bestL.put( iL, actL[ iL ] );
		if( removingL )
		{
			wL.cx = cellL( wL.x, cellWidthL );
			wL.cy = cellL( wL.y, cellHeightL );
			// Each window is listed in the one cell of its corner; the search widens by the reach
			// instead.
			cellsL.add( iL, wL.cx, wL.cy, wL.cx, wL.cy );
		}
	}
	bestL.build();
	if( removingL ) cellsL.build();
	// Keeps the tree in step with the activity at a place; a NaN is cleared so that it can never
	// be chosen.
	auto placeActL = [ & ]( int32 placeA )
	{
		if( std::isnan( actL[ placeA ] ) ) bestL.clear( placeA );
		else bestL.set( placeA, actL[ placeA ] );
	};

	std::vector< int32 > removedArrL( sizeL );
	int32* removedL = removedArrL.data();
	for( int32 kL = 0; nL - kL >= 2; kL++ )
	{
		const int32 topL = std::isnan( actL[ kL ] ) ? kL : bestL.first( kL, nL );
		if( topL != kL )
		{
			// Activity, index and window number move together, and place is the inverse of atL, so
			// both entries have to be renewed after the swap.
			std::swap( idxL[ kL ], idxL[ topL ] );
			std::swap( actL[ kL ], actL[ topL ] );
			std::swap( atL[ kL ], atL[ topL ] );
			winL[ atL[ kL ] ].place = kL;
			winL[ atL[ topL ] ].place = topL;
			// Only the far place is renewed in the tree, since later choices start behind kL.
			placeActL( topL );
		}
		Window& topWinL = winL[ atL[ kL ] ];
		// A chosen window is closed so that no later pass can remove it.
		topWinL.open = false;
		if( !removingL ) continue;

		const int32 xiL = topWinL.x, yiL = topWinL.y;
		int32 removedCountL = 0;
		cellsL.visit( cellL( xiL - reachXL, cellWidthL ), cellL( yiL - reachYL, cellHeightL ), cellL( xiL + reachXL, cellWidthL ), cellL( yiL + reachYL, cellHeightL ),
		              [ & ]( int32 wA ) { return winL[ wA ].open; },
		              [ & ]( int32 wA )
		              {
			              // Places are only collected during the visit, because moving windows now
			              // would change the places still to be read.
			              if( overlapL( xiL, yiL, winL[ wA ].x, winL[ wA ].y ) > limitL ) removedL[ removedCountL++ ] = winL[ wA ].place;
		              } );
		// From the back, the last window is either the one being removed or one that stays. With
		// six windows and places 5 and 2 to remove, 5 simply drops off and 2 receives the window
		// from place 4.
		ebs_sortIntsDescend( removedL, removedCountL );
		// a place at or behind the count after the pass is read by no later choice
		const int32 keptL = nL - removedCountL;
		for( int32 rL = 0; rL < removedCountL; rL++ )
		{
			const int32 jL = removedL[ rL ];
			const int32 lastL = nL - 1;
			// Must precede the overwrite of atL, which is the only way from the place to the
			// removed window.
			winL[ atL[ jL ] ].open = false;
			idxL[ jL ] = idxL[ lastL ];
			actL[ jL ] = actL[ lastL ];
			atL[ jL ] = atL[ lastL ];
			winL[ atL[ jL ] ].place = jL;
			if( jL < keptL ) placeActL( jL );
			nL--;
		}
	}
	// Places from nL on hold leftovers of moved windows and are cut off here.
	idxArrA.size( nL, true );
	actArrA.size( nL, true );
	return nL;
}
