/*
 * Keeps a colour image as a luminance plane and a chrominance plane that may be coarser by a power
 * of two, and converts, copies, halves, rescales and streams the pair. Luminance column x belongs
 * to chrominance column ( uvOffsetXE + x ) >> log2SizeRatioE, and rows follow the same rule; the
 * methods that cut, resize or change the ratio are built around it. Since size derives the
 * chrominance dimensions from the stored ratio and offsets, these have to be set before it is
 * called. Pixelwise work such as placing sections and rescaling first brings the chrominance to
 * ratio 0, where both planes share coordinates. Rescaling also uses this image and bufferImagePtrE
 * as two alternating work areas, so the old content of both is lost.
 */
#include "eim_SegmLCByteImage.h"

#include <algorithm>
#include "eim_Init.h"
#include "eim_Resample.h"
#include "eim_MultiImages.h"
#include "ebs_Scalars.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Used when chrominance blocks are cut out of a larger plane: an index beyond the border
	// repeats the border block.
	inline int32 clampi( int32 vA, int32 loA, int32 hiA ) { return vA < loA ? loA : ( vA > hiA ? hiA : vA ); }

	/** the channels of a plane's pixel */
	template< class P > struct Channels;
	// Gives the filter templates one way to reach the components of a pixel, so the same code runs
	// on both plane types. set cuts the value to a byte without clamping, so callers must deliver
	// 0 to 255; the averages computed here stay in that range.
	template<> struct Channels< uint8 >
	{
		static const int32 COUNT = 1;
		static int32 get( const uint8& pA, int32 ) { return pA; }
		static void set( uint8& pA, int32, int32 vA ) { pA = uint8( vA ); }
	};
	template<> struct Channels< ebs_UVByte >
	{
		static const int32 COUNT = 2;
		static int32 get( const ebs_UVByte& pA, int32 kA ) { return kA == 0 ? pA.u : pA.v; }
		static void set( ebs_UVByte& pA, int32 kA, int32 vA ) { if( kA == 0 ) pA.u = uint8( vA ); else pA.v = uint8( vA ); }
	};

	template< class P > void sizePlane( eim_TmplImage< P >& planeA, int32 wA, int32 hA )
	{
		// The filters know the plane only as eim_TmplImage, so the resize goes through the
		// eim_Image interface.
		dynamic_cast< eim_Image& >( planeA ).size( wA, hA );
	}

	/** box average of 2 x 2 pixels; odd last columns and rows average what they have */
	template< class P > void halveFast( const eim_TmplImage< P >& sA, eim_TmplImage< P >& dA )
	{
		// The destination is resized and written while the source is still being read, so the two
		// must not share pixels. The callers test this beforehand.
		int32 wL = sA.widthE, hL = sA.heightE;
		// Rounded up so that an odd last column or row keeps an output pixel: a 5 x 4 plane
		// becomes 3 x 2.
		sizePlane( dA, ( wL + 1 ) / 2, ( hL + 1 ) / 2 );
		for( int32 yL = 0; yL < dA.heightE; yL++ )
			for( int32 xL = 0; xL < dA.widthE; xL++ )
			{
				int32 x0L = 2 * xL, y0L = 2 * yL;
				bool xPairL = x0L + 1 < wL, yPairL = y0L + 1 < hL;
				for( int32 kL = 0; kL < Channels< P >::COUNT; kL++ )
				{
					auto s = [ & ]( int32 xA, int32 yA ) { return Channels< P >::get( sA.pixel( xA, yA ), kL ); };
					int32 vL;
					// The shifts round down: 10, 11, 11, 11 add up to 43 and give 10.
					if( xPairL && yPairL ) vL = ( s( x0L, y0L ) + s( x0L + 1, y0L ) + s( x0L, y0L + 1 ) + s( x0L + 1, y0L + 1 ) ) >> 2;
					else if( yPairL ) vL = ( s( x0L, y0L ) + s( x0L, y0L + 1 ) ) >> 1;
					else if( xPairL ) vL = ( s( x0L, y0L ) + s( x0L + 1, y0L ) ) >> 1;
					else vL = s( x0L, y0L );
					Channels< P >::set( dA.pixel( xL, yL ), kL, vL );
				}
			}
	}

	/** the 1-2-1 halving of one line of nA values read by getA */
	template< class G, class S > void halveLine121( int32 nA, G getA, S setA )
	{
		// A line of 5 values gives 3 outputs: the first two use taps 0, 1, 2 and 2, 3, 4, the last
		// copies value 4. A line of 4 gives 2 outputs, the second of which lacks its right tap. An
		// empty line calls neither functor.
		int32 outL = ( nA + 1 ) / 2;
		int32 fullL = ( nA - 1 ) / 2; // outputs with all three taps inside the line
		for( int32 iL = 0; iL < fullL; iL++ ) setA( iL, ( getA( 2 * iL ) + 2 * getA( 2 * iL + 1 ) + getA( 2 * iL + 2 ) ) >> 2 );
		if( outL > fullL )
		{
			// For odd lengths the last output sits on the last value, which has no right
			// neighbour, and takes it unchanged.
			if( nA % 2 != 0 ) setA( outL - 1, getA( nA - 1 ) );
			else
			{
				// For even lengths the missing third tap is shared out between the two present
				// ones, giving weights of about 1.5 and 2.5 out of 4. With 100 and 60 the sum is
				// 100 + 50 + 120 + 30 = 300, and the output is 75.
				int32 aL = getA( nA - 2 ), bL = getA( nA - 1 );
				setA( outL - 1, ( aL + ( aL >> 1 ) + 2 * bL + ( bL >> 1 ) ) >> 2 );
			}
		}
	}

	template< class P, class I > void halveSmooth( const eim_TmplImage< P >& sA, eim_TmplImage< P >& dA )
	{
		// Both dimensions are read before anything is resized, because resizing dA also changes sA
		// when they are the same image.
		int32 wL = sA.widthE, hL = sA.heightE;
		I tmpL; // through a temporary plane: source and destination may be the same
		sizePlane( tmpL, ( wL + 1 ) / 2, hL );
		for( int32 kL = 0; kL < Channels< P >::COUNT; kL++ )
			for( int32 yL = 0; yL < hL; yL++ )
				halveLine121( wL, [ & ]( int32 iA ) { return Channels< P >::get( sA.pixel( iA, yL ), kL ); },
				              [ & ]( int32 iA, int32 vA ) { Channels< P >::set( tmpL.pixel( iA, yL ), kL, vA ); } );
		// The source has been read completely by now, so resizing the destination can no longer
		// destroy input.
		sizePlane( dA, tmpL.widthE, ( hL + 1 ) / 2 );
		for( int32 kL = 0; kL < Channels< P >::COUNT; kL++ )
			for( int32 xL = 0; xL < tmpL.widthE; xL++ )
				halveLine121( hL, [ & ]( int32 iA ) { return Channels< P >::get( tmpL.pixel( xL, iA ), kL ); },
				              [ & ]( int32 iA, int32 vA ) { Channels< P >::set( dA.pixel( xL, iA ), kL, vA ); } );
	}

	bool sharesStorage( const void* aA, const void* bA, const void* aDataA, const void* bDataA )
	{
		// Compares the image objects and the start of their pixel data. Two different images
		// without data both report null and do not count as shared.
		return aA == bA || ( aDataA != nullptr && aDataA == bDataA );
	}
}

// ---------------------------------------------------------------------------
// plane filters

void eim_SegmLCByteImage::downsampleBy2( const eim_ByteImage& srcA, eim_ByteImage& dstA, const eim_YuvSampleType& typeA )
{
	const char* sigL = "eim_SegmLCByteImage::downsampleBy2( const eim_ByteImage&, eim_ByteImage&, const eim_YuvSampleType& )";
	if( typeA == UVSampleFast )
	{
		// Only the fast filter needs this test, as it writes straight into dstA. The smooth filter
		// accepts the same image as source and destination.
		if( sharesStorage( &srcA, &dstA, srcA.data(), dstA.data() ) ) throw ert_Error( "%s: dst and src image are identical", sigL );
		halveFast( srcA, dstA );
	}
	else if( typeA == UVSampleSmooth ) halveSmooth< uint8, eim_ByteImage >( srcA, dstA );
	else throw ert_Error( "%s: undefined UV sample type", sigL );
}

void eim_SegmLCByteImage::downsampleBy2( const eim_UVByteImage& srcA, eim_UVByteImage& dstA, const eim_YuvSampleType& typeA )
{
	const char* sigL = "eim_SegmLCByteImage::downsampleBy2( const eim_UVByteImage&, eim_UVByteImage&, const eim_YuvSampleType& )";
	if( typeA == UVSampleFast )
	{
		// Same restriction as for byte images: the fast path cannot work in place.
		if( sharesStorage( &srcA, &dstA, srcA.data(), dstA.data() ) ) throw ert_Error( "%s: dst and src image are identical", sigL );
		halveFast( srcA, dstA );
	}
	else if( typeA == UVSampleSmooth ) halveSmooth< ebs_UVByte, eim_UVByteImage >( srcA, dstA );
	else throw ert_Error( "%s: undefined UV sample type", sigL );
}

void eim_SegmLCByteImage::upsampleBy2( const eim_UVByteImage& srcA, eim_UVByteImage& dstA, const eim_YuvSampleType& typeA )
{
	const char* sigL = "eim_SegmLCByteImage::upsampleBy2( const eim_UVByteImage&, eim_UVByteImage&, const eim_YuvSampleType& )";
	// Taken before dstA is resized, since in the smooth case srcA may be the same image.
	int32 wL = srcA.widthE, hL = srcA.heightE;
	if( typeA == UVSampleFast )
	{
		if( sharesStorage( &srcA, &dstA, srcA.data(), dstA.data() ) ) throw ert_Error( "%s: dst and src image are identical", sigL );
		dstA.size( 2 * wL, 2 * hL );
		// Each source pixel becomes a 2 x 2 block.
		for( int32 yL = 0; yL < 2 * hL; yL++ )
			for( int32 xL = 0; xL < 2 * wL; xL++ ) dstA.pixel( xL, yL ) = srcA.pixel( xL / 2, yL / 2 );
		return;
	}
	if( typeA != UVSampleSmooth ) throw ert_Error( "%s: undefined UV sample type", sigL );
	auto mean = []( const ebs_UVByte& aA, const ebs_UVByte& bA ) { return ebs_UVByte{ uint8( ( aA.u + bA.u ) >> 1 ), uint8( ( aA.v + bA.v ) >> 1 ) }; };
	// Holds the result of the vertical pass. The horizontal pass reads only from here, so dstA can
	// be resized even when it is srcA.
	eim_UVByteImage tmpL( wL, 2 * hL, false );
	for( int32 xL = 0; xL < wL; xL++ )
		for( int32 rL = 0; rL < 2 * hL; rL++ )
		{
			// Odd output rows copy source row kL, even ones average rows kL - 1 and kL. Row 0 has
			// no upper neighbour and repeats row 0 of the source: a column of 10, 20 becomes 10,
			// 10, 15, 20.
			int32 kL = rL / 2;
			if( rL < 2 ) tmpL.pixel( xL, rL ) = srcA.pixel( xL, 0 );
			else if( rL % 2 != 0 ) tmpL.pixel( xL, rL ) = srcA.pixel( xL, kL );
			else tmpL.pixel( xL, rL ) = mean( srcA.pixel( xL, kL - 1 ), srcA.pixel( xL, kL ) );
		}
	dstA.size( 2 * wL, 2 * hL );
	for( int32 yL = 0; yL < 2 * hL; yL++ )
		for( int32 cL = 0; cL < 2 * wL; cL++ )
		{
			// The columns follow the same pattern as the rows above.
			int32 jL = cL / 2;
			if( cL < 2 ) dstA.pixel( cL, yL ) = tmpL.pixel( 0, yL );
			else if( cL % 2 != 0 ) dstA.pixel( cL, yL ) = tmpL.pixel( jL, yL );
			else dstA.pixel( cL, yL ) = mean( tmpL.pixel( jL - 1, yL ), tmpL.pixel( jL, yL ) );
		}
}

// ---------------------------------------------------------------------------

eim_SegmLCByteImage::eim_SegmLCByteImage() : log2SizeRatioE( 0 ), uvOffsetXE( 0 ), uvOffsetYE( 0 )
{
}

eim_SegmLCByteImage::eim_SegmLCByteImage( const eim_SegmLCByteImage& imageA )
	: ert_RefCounter(), eim_Image(), log2SizeRatioE( 0 ), uvOffsetXE( 0 ), uvOffsetYE( 0 )
{
	// The cast selects the overload for eim_Image, where the planes, ratio and offsets are copied.
	// That overload writes through yImagePtrE and uvImagePtrE, so both must point to planes by the
	// time this body runs.
	operator=( static_cast< const eim_Image& >( imageA ) );
}

eim_SegmLCByteImage::eim_SegmLCByteImage( const eim_Image& imageA ) : log2SizeRatioE( 0 ), uvOffsetXE( 0 ), uvOffsetYE( 0 )
{
	operator=( imageA );
}

eim_SegmLCByteImage::~eim_SegmLCByteImage()
{
}

const ebs_ClassId& eim_SegmLCByteImage::classId() const
{
	return eim_cid( eim_SegmLCByteImage_ID );
}

bool eim_SegmLCByteImage::ownData() const
{
	// The two planes can differ in ownership, so there is no single answer and the generic query
	// throws.
	throw ert_NotImplementedError( "bool eim_SegmLCByteImage::ownData() const: not implemented, use yOwnData() or uvOwnData() instead" );
}

int32 eim_SegmLCByteImage::allocatedSize() const
{
	throw ert_NotImplementedError( "int32 eim_SegmLCByteImage::allocatedSize() const: not implemented, doesn't make much sense here" );
}

int32 eim_SegmLCByteImage::uvWidthFor( int32 yWidthA ) const
{
	// Counts the chrominance columns touched by yWidthA pixels that start uvOffsetXE pixels into
	// the first block, rounding up. With ratio 2, offset 3 and width 6 this is 9 pixels in blocks
	// of 4: 9 >> 2 is 2, and the remainder of 1 adds a third column.
	int32 nL = uvOffsetXE + yWidthA;
	return ( nL >> log2SizeRatioE ) + ( ( nL & ( ( 1 << log2SizeRatioE ) - 1 ) ) != 0 ? 1 : 0 );
}

int32 eim_SegmLCByteImage::uvHeightFor( int32 yHeightA ) const
{
	int32 nL = uvOffsetYE + yHeightA;
	return ( nL >> log2SizeRatioE ) + ( ( nL & ( ( 1 << log2SizeRatioE ) - 1 ) ) != 0 ? 1 : 0 );
}

void eim_SegmLCByteImage::size( int32 widthA, int32 heightA )
{
	// The ratio and offsets are used as they stand, not reset. A caller that wants planes of equal
	// size must set all three to 0 first.
	yImagePtrE->size( widthA, heightA );
	uvImagePtrE->size( uvWidthFor( widthA ), uvHeightFor( heightA ) );
}

void eim_SegmLCByteImage::shrinkMode( bool shrinkA )
{
	yImagePtrE->shrinkMode( shrinkA );
	uvImagePtrE->shrinkMode( shrinkA );
}

void eim_SegmLCByteImage::clear()
{
	// New plane objects take the place of the old ones, which are not emptied. log2SizeRatioE
	// keeps its value and applies to the next call of size.
	yImagePtrE.assign( ert_handOver( new eim_ByteImage() ) );
	uvImagePtrE.assign( ert_handOver( new eim_UVByteImage() ) );
	uvOffsetXE = uvOffsetYE = 0;
}

eim_Image& eim_SegmLCByteImage::operator=( const eim_Image& imageA )
{
	// Without this exit the planes would be assigned to themselves.
	if( &imageA == this ) return *this;
	if( imageA.isKindOf( classId() ) )
	{
		// The pixels go into the existing plane objects through the pointers; the pointers
		// themselves stay as they are. The layout values must follow, since the chrominance plane
		// can only be interpreted with them.
		const eim_SegmLCByteImage& sL = dynamic_cast< const eim_SegmLCByteImage& >( imageA );
		*yImagePtrE = *sL.yImagePtrE;
		*uvImagePtrE = *sL.uvImagePtrE;
		log2SizeRatioE = sL.log2SizeRatioE;
		uvOffsetXE = sL.uvOffsetXE;
		uvOffsetYE = sL.uvOffsetYE;
		return *this;
	}
	if( imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) )
	{
		// A grey image gets a chrominance plane of the same size filled with 128, the neutral
		// value, so that it has no colour.
		log2SizeRatioE = uvOffsetXE = uvOffsetYE = 0;
		*yImagePtrE = dynamic_cast< const eim_ByteImage& >( imageA );
		uvImagePtrE->size( imageA.width(), imageA.height() );
		uvImagePtrE->fill( ebs_UVByte{ 128, 128 } );
		return *this;
	}
	if( imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) )
	{
		const eim_RGBByteImage& sL = dynamic_cast< const eim_RGBByteImage& >( imageA );
		// Must come before size: only with ratio and offsets at 0 do both planes have the same
		// dimensions, which lets one running index address both in the loop.
		log2SizeRatioE = uvOffsetXE = uvOffsetYE = 0;
		size( sL.widthE, sL.heightE );
		for( int32 iL = 0; iL < sL.size(); iL++ )
		{
			const ebs_RGBByte& cL = sL.data()[ iL ];
			yImagePtrE->data()[ iL ] = eim_rgbToY( cL.r, cL.g, cL.b );
			uvImagePtrE->data()[ iL ] = ebs_UVByte{ eim_rgbToU( cL.r, cL.g, cL.b ), eim_rgbToV( cL.r, cL.g, cL.b ) };
		}
		return *this;
	}
	throw ert_Error( "eim_Image& eim_SegmLCByteImage::operator=( const eim_Image& imageA ): attempt to copy an unhandled type '%s'",
	                 imageA.classId().nameE );
}

ebs_Object& eim_SegmLCByteImage::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( eim_cid( eim_Image_ID ) ) ) return operator=( dynamic_cast< const eim_Image& >( objectA ) );
	if( objectA.isKindOf( eim_cid( eim_PreImage_ID ) ) )
	{
		// The source object does the conversion itself and fills this image.
		dynamic_cast< const eim_PreImage& >( objectA ).getSegmLCByteImage( *this );
		return *this;
	}
	throw ert_Error( "%s:\ncannot convert %s into %s", "ebs_Object& eim_SegmLCByteImage::operator=( const ebs_Object& objectA )",
	                 objectA.classId().nameE, classId().nameE );
}

bool eim_SegmLCByteImage::operator==( const eim_Image& imageA ) const
{
	if( !eim_Image::operator==( imageA ) ) return false;
	// A reference cast throws on a wrong type, so this relies on the base comparison having
	// already returned false for other classes.
	const eim_SegmLCByteImage& oL = dynamic_cast< const eim_SegmLCByteImage& >( imageA );
	// The layout is part of the comparison: images that look alike but store their chrominance at
	// different ratios or offsets are unequal.
	return log2SizeRatioE == oL.log2SizeRatioE && uvOffsetXE == oL.uvOffsetXE && uvOffsetYE == oL.uvOffsetYE &&
	       *yImagePtrE == static_cast< const eim_Image& >( *oL.yImagePtrE ) && *uvImagePtrE == static_cast< const eim_Image& >( *oL.uvImagePtrE );
}

void eim_SegmLCByteImage::imagePtr( const ebs_ObjectPtr& yImagePtrA, const ebs_ObjectPtr& uvImagePtrA )
{
	const char* prefixL = "eim_SegmLCByteImage::imagePtr( const ebs_ObjectPtr&, const ebs_ObjectPtr& ): ";
	// A null handle and a plane of the wrong type both end as nullptr and lead to the same error.
	eim_ByteImage* yL = yImagePtrA.isNull() ? nullptr : dynamic_cast< eim_ByteImage* >( yImagePtrA.ptr() );
	if( yL == nullptr ) throw ert_Error( "%syImagePtrA is 0 or invalid", prefixL );
	eim_UVByteImage* uvL = uvImagePtrA.isNull() ? nullptr : dynamic_cast< eim_UVByteImage* >( uvImagePtrA.ptr() );
	if( uvL == nullptr ) throw ert_Error( "%suvImagePtrA is 0 or invalid", prefixL );
	// The width alone selects the ratio, then both dimensions must match exactly. 640 x 480 with
	// 160 x 120 gives 2; with 160 x 240 it throws, as 240 << 2 is not 480. A luminance width of 5
	// with a chrominance width of 3 is refused too, because 3 << 1 is 6. The shifts are done in 64
	// bits as they can go up to 30.
	int32 kL = 0;
	while( kL < 30 && ( int64( uvL->width() ) << kL ) < yL->width() ) kL++;
	if( ( int64( uvL->width() ) << kL ) != yL->width() || ( int64( uvL->height() ) << kL ) != yL->height() )
		throw ert_Error( "%sfailed to determine a consistent log2SizeRatio", prefixL );
	// Nothing is changed until all checks have passed, so a throw leaves the image as it was.
	yImagePtrE.assign( yL );
	uvImagePtrE.assign( uvL );
	log2SizeRatioE = kL;
	uvOffsetXE = uvOffsetYE = 0;
}

void eim_SegmLCByteImage::determineLog2SizeRatio()
{
	// Finds the smallest ratio at which the chrominance plane covers the luminance plane including
	// the offsets. It depends on the plane sizes and offsets only; the stored ratio is
	// overwritten.
	int32 ywL = yImagePtrE->width(), yhL = yImagePtrE->height(), cwL = uvImagePtrE->width(), chL = uvImagePtrE->height();
	if( ( ywL > 0 && cwL < 1 ) || ( yhL > 0 && chL < 1 ) )
		throw ert_Error( "void eim_SegmLCByteImage::determineLog2SizeRatio(): Y image size %dx%d / UV image size %dx%d is inconsistent", ywL, yhL, cwL, chL );
	int32 kxL = 0, kyL = 0;
	while( kxL < 30 && int64( uvOffsetXE ) + ywL > ( int64( cwL ) << kxL ) ) kxL++;
	while( kyL < 30 && int64( uvOffsetYE ) + yhL > ( int64( chL ) << kyL ) ) kyL++;
	// One ratio serves both axes, and a short axis may be covered too early: 4 x 1 luminance with
	// 1 x 1 chrominance needs 2 horizontally but 0 vertically, so the larger one counts.
	log2SizeRatioE = std::max( kxL, kyL );
}

void eim_SegmLCByteImage::log2SizeRatio( int32 ratioA, const eim_YuvSampleType& typeA )
{
	if( ratioA < 0 ) throw ert_Error( "eim_SegmLCByteImage::log2SizeRatio( int32 ): log2( size ratio ) must be >= 0" );
	if( ratioA > 30 ) throw ert_Error( "eim_SegmLCByteImage::log2SizeRatio( int32 ): log2( size ratio ) %i is too large", ratioA );
	if( yImagePtrE->size() == 0 || uvImagePtrE->size() == 0 )
	{
		// Without pixels there is nothing to resample; the ratio is just noted for a later size.
		log2SizeRatioE = ratioA;
		return;
	}
	// The current ratio is taken from the actual plane sizes, so the number of steps below fits
	// the data and not a stored value.
	determineLog2SizeRatio();
	int32 rL = log2SizeRatioE;
	if( ratioA == rL ) return;
	if( typeA != UVSampleFast && typeA != UVSampleSmooth )
		throw ert_Error( "eim_SegmLCByteImage::log2SizeRatio( int32, const eim_YuvSampleType& ): undefined UV sample type" );
	int32 cwL = uvImagePtrE->width(), chL = uvImagePtrE->height();
	int32 ywL = yImagePtrE->width(), yhL = yImagePtrE->height();
	if( ratioA > rL )
	{
		int32 dL = ratioA - rL;
		// Set before the size check below, because uvWidthFor and uvHeightFor use it. The offsets
		// can stay: the first coarse block still begins the same number of pixels before pixel 0.
		log2SizeRatioE = ratioA;
		// first and last step with the given filter, the ones between fast
		for( int32 kL = 0; kL < dL; kL++ )
		{
			// A fresh plane per step, as the fast filter refuses to work in place.
			eim_UVByteImage tmpL;
			downsampleBy2( *uvImagePtrE, tmpL, ( kL == 0 || kL == dL - 1 ) ? typeA : UVSampleFast );
			*uvImagePtrE = tmpL;
		}
		// Repeated halving with rounding up must end at the size computed in one go: width 5 goes
		// 5, 3, 2 for ratio 2, and uvWidthFor( 5 ) is also 2 without an offset.
		if( uvImagePtrE->width() != uvWidthFor( ywL ) || uvImagePtrE->height() != uvHeightFor( yhL ) )
			throw ert_Error( "eim_SegmLCByteImage::log2SizeRatio( int32 ): downsampled uv image size %dx%d is different from %dx%d : something is wrong ",
			                 uvImagePtrE->width(), uvImagePtrE->height(), uvWidthFor( ywL ), uvHeightFor( yhL ) );
		return;
	}
	int32 dL = rL - ratioA;
	log2SizeRatioE = ratioA;
	// True if the chrominance blocks cover the luminance exactly, without an offset or a partly
	// used last block. The enlarged plane is then the final one; otherwise the part belonging to
	// the luminance has to be cut out.
	bool alignedL = uvOffsetXE == 0 && uvOffsetYE == 0 && ywL == ( cwL << rL ) && yhL == ( chL << rL );
	eim_UVByteImage chainL( *uvImagePtrE );
	for( int32 kL = 0; kL < dL; kL++ )
	{
		eim_UVByteImage tmpL;
		// In the aligned case only the first and last step use the given filter. In the other case
		// all steps do.
		upsampleBy2( chainL, tmpL, ( !alignedL || kL == 0 || kL == dL - 1 ) ? typeA : UVSampleFast );
		chainL = tmpL;
	}
	if( chainL.width() != ( cwL << dL ) || chainL.height() != ( chL << dL ) )
		throw ert_Error( "eim_SegmLCByteImage::log2SizeRatio( int32 ): upsampled uv image size %dx%d is different from %dx%d : something is wrong ",
		                 chainL.width(), chainL.height(), cwL << dL, chL << dL );
	if( alignedL )
	{
		*uvImagePtrE = chainL;
		return;
	}
	// The enlarged plane still begins at the old coarse block. The whole fine blocks before pixel
	// 0 are skipped and the rest stays as the offset: going from ratio 2 to 1 with offset 3 skips
	// 3 >> 1 = 1 block and leaves offset 1. The blocks must be computed before the offsets are
	// masked, and the masking must come before size.
	int32 blockXL = uvOffsetXE >> ratioA, blockYL = uvOffsetYE >> ratioA;
	uvOffsetXE &= ( 1 << ratioA ) - 1;
	uvOffsetYE &= ( 1 << ratioA ) - 1;
	uvImagePtrE->size( uvWidthFor( ywL ), uvHeightFor( yhL ) );
	for( int32 yL = 0; yL < uvImagePtrE->height(); yL++ )
		for( int32 xL = 0; xL < uvImagePtrE->width(); xL++ )
			uvImagePtrE->pixel( xL, yL ) = chainL.pixel( clampi( blockXL + xL, 0, chainL.width() - 1 ), clampi( blockYL + yL, 0, chainL.height() - 1 ) );
}

void eim_SegmLCByteImage::downsampleBy2( const eim_SegmLCByteImage& srcA, const eim_YuvSampleType& typeA )
{
	if( typeA != UVSampleFast && typeA != UVSampleSmooth )
		throw ert_Error( "eim_SegmLCByteImage::downsampleBy2( const eim_SegmLCByteImage&, const eim_YuvSampleType& ): undefined UV sample type" );
	int32 ratioL = srcA.log2SizeRatioE;
	// Results are collected in local planes and assigned at the end, so srcA may be this image.
	eim_ByteImage yL;
	eim_UVByteImage uvL;
	if( srcA.uvOffsetXE == 0 && srcA.uvOffsetYE == 0 )
	{
		// Without offsets both planes can be halved independently and keep their relation, hence
		// the unchanged ratio: 640 x 480 with 320 x 240 becomes 320 x 240 with 160 x 120.
		downsampleBy2( *srcA.yImagePtrE, yL, typeA );
		downsampleBy2( *srcA.uvImagePtrE, uvL, typeA );
		*yImagePtrE = yL;
		*uvImagePtrE = uvL;
		log2SizeRatioE = ratioL;
		uvOffsetXE = uvOffsetYE = 0;
		return;
	}
	// with offsets the chrominance is halved at full resolution, then brought back to the ratio
	eim_SegmLCByteImage fullL( srcA );
	// With an offset, luminance pairs can straddle chrominance blocks: at ratio 1 and offset 1,
	// pixels 0 and 1 lie in blocks 0 and 1. At ratio 0 the pairs of both planes agree again. The
	// change is made on a copy, as srcA is const.
	fullL.log2SizeRatio( 0, UVSampleFast );
	downsampleBy2( *srcA.yImagePtrE, yL, typeA );
	downsampleBy2( *fullL.uvImagePtrE, uvL, typeA );
	*yImagePtrE = yL;
	*uvImagePtrE = uvL;
	// Describes the planes just assigned, which have equal size; the call below then reduces the
	// chrominance from this state.
	log2SizeRatioE = 0;
	uvOffsetXE = uvOffsetYE = 0;
	log2SizeRatio( ratioL, UVSampleFast );
}

// ---------------------------------------------------------------------------
// copies, halving and rescale

void eim_SegmLCByteImage::copy( const eim_Image& imageA, const ets_IntRect& sectionA )
{
	// The layout of this image is reset and its planes are resized before the source is read, so
	// copying from itself cannot work.
	if( &imageA == this ) throw ert_Error( "eim_SegmLCByteImage::copy( const eim_Image&, const ets_IntRect& ): destination and source is the same image" );
	ets_IntRect clipL = sectionA.intersection( ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
	// A section outside the image leads to an empty result, not to an error.
	int32 wL = std::max( clipL.width(), 0 ), hL = std::max( clipL.height(), 0 );
	log2SizeRatioE = uvOffsetXE = uvOffsetYE = 0;
	const eim_SegmLCByteImage* sL = dynamic_cast< const eim_SegmLCByteImage* >( &imageA );
	if( sL != nullptr && sL->log2SizeRatioE > 0 )
	{
		int32 rL = sL->log2SizeRatioE;
		if( sL->uvImagePtrE->width() != sL->uvWidthFor( sL->width() ) || sL->uvImagePtrE->height() != sL->uvHeightFor( sL->height() ) )
			throw ert_Error( "eim_SegmLCByteImage::copy( const eim_Image&, const ets_IntRect& ): size of uvImage is not consistent with size of yImage: %dx%d versus %dx%d",
			                 sL->uvImagePtrE->width(), sL->uvImagePtrE->height(), sL->width(), sL->height() );
		log2SizeRatioE = rL;
		// The chrominance blocks are copied as they are, so the start of the section inside its
		// first block becomes the new offset. At ratio 1, a section from x = 5 gets offset 1 and
		// begins at source block 2; four pixels then need ( 1 + 4 ) / 2 rounded up, which is 3
		// blocks. No resampling takes place and no chrominance detail is lost.
		uvOffsetXE = ( sL->uvOffsetXE + clipL.vecMin.x ) & ( ( 1 << rL ) - 1 );
		uvOffsetYE = ( sL->uvOffsetYE + clipL.vecMin.y ) & ( ( 1 << rL ) - 1 );
		size( wL, hL );
		yImagePtrE->copy( 0, 0, *sL->yImagePtrE, clipL );
		int32 bxL = ( sL->uvOffsetXE + clipL.vecMin.x ) >> rL, byL = ( sL->uvOffsetYE + clipL.vecMin.y ) >> rL;
		const eim_UVByteImage& suvL = *sL->uvImagePtrE;
		for( int32 yL = 0; yL < uvImagePtrE->height(); yL++ )
			for( int32 xL = 0; xL < uvImagePtrE->width(); xL++ )
				uvImagePtrE->pixel( xL, yL ) = suvL.pixel( clampi( bxL + xL, 0, suvL.width() - 1 ), clampi( byL + yL, 0, suvL.height() - 1 ) );
		return;
	}
	size( wL, hL );
	// The placing copy throws if the rectangles share no area, so an empty section must not reach
	// it.
	if( wL > 0 && hL > 0 ) copy( 0, 0, imageA, clipL, UVSampleFast );
}

void eim_SegmLCByteImage::copy( int32 xA, int32 yA, const eim_Image& imageA, const ets_IntRect& sectionA, const eim_YuvSampleType& typeA )
{
	const char* sigL = "copy( int32, int32, const eim_Image&, const ets_IntRect&, const eim_YuvSampleType& ): ";
	// An empty source is ignored silently, before the destination is checked.
	if( imageA.size() == 0 ) return;
	if( &imageA == this ) throw ert_Error( "eim_SegmLCByteImage::%s destination and source is the same image", sigL );
	// Pixels are written at the same coordinates in both planes, which works only at full
	// chrominance resolution. The caller has to bring it to that state.
	if( log2SizeRatioE != 0 ) throw ert_Error( "eim_SegmLCByteImage::%s log2SizeRatioE != 0, do 'log2SizeRatio( 0 )' first!", sigL );
	if( uvImagePtrE->width() != width() || uvImagePtrE->height() != height() )
		throw ert_Error( "eim_SegmLCByteImage::%s uvImage has different size than yImage: %dx%d versus %dx%d", sigL,
		                 uvImagePtrE->width(), uvImagePtrE->height(), width(), height() );
	ets_IntRect srcClipL = sectionA.intersection( ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
	// The target rectangle is clipped to this image, moved into source coordinates by adding dxL,
	// dyL, and clipped there again. For a section from 0 to 10 placed at x = -2 in an image 6
	// wide, 0 to 6 remains; with dxL = 2 this reads source columns 2 to 8.
	ets_IntRect placedL( xA, yA, xA + sectionA.width(), yA + sectionA.height() );
	placedL = placedL.intersection( ets_IntRect( 0, 0, width(), height() ) );
	int32 dxL = sectionA.vecMin.x - xA, dyL = sectionA.vecMin.y - yA;
	ets_IntRect inSrcL( placedL.vecMin.x + dxL, placedL.vecMin.y + dyL, placedL.vecMax.x + dxL, placedL.vecMax.y + dyL );
	ets_IntRect areaL = inSrcL.intersection( srcClipL );
	if( areaL.width() <= 0 || areaL.height() <= 0 )
		throw ert_Error( "eim_SegmLCByteImage::%s no section shared by destination and source rectangle", sigL );
	// Back from source to target coordinates; 2 - 2 = 0 in the example above.
	int32 x0L = areaL.vecMin.x - dxL, y0L = areaL.vecMin.y - dyL;
	if( imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) )
	{
		const eim_ByteImage& sL = dynamic_cast< const eim_ByteImage& >( imageA );
		for( int32 yL = 0; yL < areaL.height(); yL++ )
			for( int32 xL = 0; xL < areaL.width(); xL++ )
			{
				yImagePtrE->pixel( x0L + xL, y0L + yL ) = sL.pixel( areaL.vecMin.x + xL, areaL.vecMin.y + yL );
				uvImagePtrE->pixel( x0L + xL, y0L + yL ) = ebs_UVByte{ 128, 128 };
			}
		return;
	}
	if( imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) )
	{
		const eim_RGBByteImage& sL = dynamic_cast< const eim_RGBByteImage& >( imageA );
		for( int32 yL = 0; yL < areaL.height(); yL++ )
			for( int32 xL = 0; xL < areaL.width(); xL++ )
			{
				const ebs_RGBByte& cL = sL.pixel( areaL.vecMin.x + xL, areaL.vecMin.y + yL );
				yImagePtrE->pixel( x0L + xL, y0L + yL ) = eim_rgbToY( cL.r, cL.g, cL.b );
				uvImagePtrE->pixel( x0L + xL, y0L + yL ) = ebs_UVByte{ eim_rgbToU( cL.r, cL.g, cL.b ), eim_rgbToV( cL.r, cL.g, cL.b ) };
			}
		return;
	}
	if( imageA.isKindOf( classId() ) )
	{
		const eim_SegmLCByteImage& sL = dynamic_cast< const eim_SegmLCByteImage& >( imageA );
		if( sL.log2SizeRatioE > 0 )
		{
			// Coarse chrominance is handled by cutting out the section, enlarging it to ratio 0
			// with the requested filter, and calling this method again. The second call finds
			// ratio 0 and goes on to the direct copy, so the filter passed there has no effect.
			eim_SegmLCByteImage tmpL;
			tmpL.copy( sL, areaL );
			tmpL.log2SizeRatio( 0, typeA );
			copy( x0L, y0L, tmpL, ets_IntRect( 0, 0, tmpL.width(), tmpL.height() ), UVSampleFast );
			return;
		}
		if( sL.uvImagePtrE->width() != sL.width() || sL.uvImagePtrE->height() != sL.height() )
			throw ert_Error( "eim_SegmLCByteImage::%s uvImage has different size than yImage: %dx%d versus %dx%d", sigL,
			                 sL.uvImagePtrE->width(), sL.uvImagePtrE->height(), sL.width(), sL.height() );
		for( int32 yL = 0; yL < areaL.height(); yL++ )
			for( int32 xL = 0; xL < areaL.width(); xL++ )
			{
				yImagePtrE->pixel( x0L + xL, y0L + yL ) = sL.yImagePtrE->pixel( areaL.vecMin.x + xL, areaL.vecMin.y + yL );
				uvImagePtrE->pixel( x0L + xL, y0L + yL ) = sL.uvImagePtrE->pixel( areaL.vecMin.x + xL, areaL.vecMin.y + yL );
			}
		return;
	}
	throw ert_Error( "eim_SegmLCByteImage::%s instance of imageA '%s' is not handled", sigL, imageA.classId().nameE );
}

namespace
{
	void checkFullResolution( const eim_SegmLCByteImage& imageA, const char* signatureA )
	{
		// The halving steps read both planes at the same coordinates, which needs equal plane
		// sizes and no offset.
		if( imageA.log2SizeRatioE != 0 || imageA.uvOffsetXE != 0 || imageA.uvOffsetYE != 0 )
			throw ert_Error( "%s: uvOffsets and logSizeRatio must be zero\n", signatureA );
	}

	// Rounds up at one half: 10 and 11 give 11, whereas halveFast gives 10 for a pair. The sum is
	// formed in int32, so 255 and 255 stay 255.
	inline uint8 avg2( int32 aA, int32 bA ) { return uint8( ( aA + bA + 1 ) >> 1 ); }
}

void eim_SegmLCByteImage::sampleWidthDownBy2( const eim_SegmLCByteImage& srcA, eim_SegmLCByteImage& dstA )
{
	const char* sigL = "eim_SegmLCByteImage::sampleWidthDownBy2( const eim_SegmLCByteImage&, eim_SegmLCByteImage& )";
	checkFullResolution( srcA, sigL );
	checkFullResolution( dstA, sigL );
	// Rounds down, so an odd last column is dropped: 7 columns become 3, made from columns 0 to 5.
	// This differs from downsampleBy2, which keeps it.
	int32 wL = srcA.width() / 2, hL = srcA.height();
	dstA.size( wL, hL );
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			dstA.yImagePtrE->pixel( xL, yL ) = avg2( srcA.yImagePtrE->pixel( 2 * xL, yL ), srcA.yImagePtrE->pixel( 2 * xL + 1, yL ) );
			const ebs_UVByte &aL = srcA.uvImagePtrE->pixel( 2 * xL, yL ), &bL = srcA.uvImagePtrE->pixel( 2 * xL + 1, yL );
			dstA.uvImagePtrE->pixel( xL, yL ) = ebs_UVByte{ avg2( aL.u, bL.u ), avg2( aL.v, bL.v ) };
		}
}

void eim_SegmLCByteImage::sampleHeightDownBy2( const eim_SegmLCByteImage& srcA, eim_SegmLCByteImage& dstA )
{
	const char* sigL = "eim_SegmLCByteImage::sampleHeightDownBy2( const eim_SegmLCByteImage&, eim_SegmLCByteImage& )";
	checkFullResolution( srcA, sigL );
	checkFullResolution( dstA, sigL );
	// An odd last row is dropped in the same way as the column above.
	int32 wL = srcA.width(), hL = srcA.height() / 2;
	dstA.size( wL, hL );
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			dstA.yImagePtrE->pixel( xL, yL ) = avg2( srcA.yImagePtrE->pixel( xL, 2 * yL ), srcA.yImagePtrE->pixel( xL, 2 * yL + 1 ) );
			const ebs_UVByte &aL = srcA.uvImagePtrE->pixel( xL, 2 * yL ), &bL = srcA.uvImagePtrE->pixel( xL, 2 * yL + 1 );
			dstA.uvImagePtrE->pixel( xL, yL ) = ebs_UVByte{ avg2( aL.u, bL.u ), avg2( aL.v, bL.v ) };
		}
}

int32 eim_SegmLCByteImage::sampleWidthDown( int32 widthA )
{
	checkFullResolution( *this, "eim_SegmLCByteImage::sampleWidthDown( int32 )" );
	// The input is the buffer image, not this one, which only serves as the second work area and
	// is overwritten; the result ends in the buffer. The mask equals the number of source columns
	// lost, as a column dropped in step k stands for 2^k of them. From 15 to target 3 the widths
	// are 15, 7, 3 with bits 0 and 1 set: 3 columns lost, and 3 * 4 = 12 were used.
	return eim_halveAlternating( *this, dynamic_cast< eim_SegmLCByteImage& >( *bufferImagePtrE ), widthA, true, sampleWidthDownBy2 );
}

int32 eim_SegmLCByteImage::sampleHeightDown( int32 heightA )
{
	checkFullResolution( *this, "eim_SegmLCByteImage::sampleHeightDown( int32 )" );
	// As for the width: works on the buffer image and returns the number of source rows lost.
	return eim_halveAlternating( *this, dynamic_cast< eim_SegmLCByteImage& >( *bufferImagePtrE ), heightA, false, sampleHeightDownBy2 );
}

ets_IntRect eim_SegmLCByteImage::rescale( const eim_Image& imageA, int32 widthA, int32 heightA )
{
	return rescale( imageA, ets_IntRect( 0, 0, imageA.width(), imageA.height() ), widthA, heightA );
}

ets_IntRect eim_SegmLCByteImage::rescale( const eim_Image& imageA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	if( imageA.type() != 9 )
		throw ert_Error( "eim_SegmLCByteImage::rescale( const eim_Image&, const ets_IntRect&, int32, int32 ): only color image types are supported" );
	// Becomes the part of the section that the result really represents; the halving below can
	// shorten it at the right and bottom.
	ets_IntRect resultL( sectionA );
	// the rescale works at full chrominance resolution
	log2SizeRatioE = uvOffsetXE = uvOffsetYE = 0;
	if( sectionA.isEmpty() )
	{
		size( 0, 0 );
		return resultL;
	}
	// The buffer is created on first need and kept for later calls.
	if( bufferImagePtrE.isNull() || bufferImagePtrE->type() != 9 ) bufferImagePtrE = ert_handOver( new eim_SegmLCByteImage() );
	eim_SegmLCByteImage& workL = dynamic_cast< eim_SegmLCByteImage& >( *bufferImagePtrE );
	workL.copy( imageA, sectionA );
	// The halving steps demand ratio 0 and zero offsets; the copy may have taken over others from
	// the source.
	workL.log2SizeRatio( 0, UVSampleFast );
	// Halving goes on while at least twice the target remains. What is left is less than twice the
	// target, so the two-point blend below does not skip source pixels. Must run before this image
	// gets its final size, as it is used as a work area here.
	if( widthA > 0 && widthA < sectionA.width() ) resultL.vecMax.x -= sampleWidthDown( widthA );
	if( heightA > 0 && heightA < sectionA.height() ) resultL.vecMax.y -= sampleHeightDown( heightA );
	// The halving alone, or an unscaled request, already met the target size, so no blend is
	// needed.
	if( workL.width() == widthA && workL.height() == heightA )
	{
		operator=( workL );
		return resultL;
	}
	size( widthA, heightA );
	if( size() == 0 ) return resultL;
	int32 swL = workL.width(), shL = workL.height();
	eim_resampleGrid( widthA, heightA, swL, shL, [ & ]( int32 iL, int32 jL, int32 x0L, int32 x1L, float fxL, int32 y0L, int32 y1L, float fyL )
	{
		{
			auto blend = [ & ]( float p00, float p01, float p10, float p11 )
			{
				// The first digit of a corner is the row, the second the column: the columns are
				// blended by fxL, then the rows by fyL. The conversion cuts off the fraction, so
				// 10 and 21 with weight 0.5 give 15.
				return uint8( eim_saturate( int32( ( p11 * fxL + p10 * ( 1.0f - fxL ) ) * fyL + ( p01 * fxL + p00 * ( 1.0f - fxL ) ) * ( 1.0f - fyL ) ) ) );
			};
			const eim_ByteImage& yL = *workL.yImagePtrE;
			const eim_UVByteImage& cL = *workL.uvImagePtrE;
			yImagePtrE->pixel( iL, jL ) = blend( yL.pixel( x0L, y0L ), yL.pixel( x1L, y0L ), yL.pixel( x0L, y1L ), yL.pixel( x1L, y1L ) );
			const ebs_UVByte &c00 = cL.pixel( x0L, y0L ), &c01 = cL.pixel( x1L, y0L ), &c10 = cL.pixel( x0L, y1L ), &c11 = cL.pixel( x1L, y1L );
			uvImagePtrE->pixel( iL, jL ) = ebs_UVByte{ blend( c00.u, c01.u, c10.u, c11.u ), blend( c00.v, c01.v, c10.v, c11.v ) };
		}
	} );
	return resultL;
}

void eim_SegmLCByteImage::mirrorX()
{
	yImagePtrE->mirrorX();
	uvImagePtrE->mirrorX();
}

void eim_SegmLCByteImage::mirrorY()
{
	yImagePtrE->mirrorY();
	uvImagePtrE->mirrorY();
}

void eim_SegmLCByteImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	// Each call converts the whole image into a temporary RGB image, which costs time when
	// painting repeatedly.
	eim_RGBByteImage( *this ).paint( graphicsA, xA, yA );
}

void eim_SegmLCByteImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	eim_RGBByteImage( *this ).paint( graphicsA, xA, yA, widthA, heightA );
}

// ---------------------------------------------------------------------------
// stream forms

namespace
{
	/** on PGM and PPM streams the planes go in their binary object form, both ways
	 *  (a byte image would otherwise be read back as a picture file) */
	template< class S > class BinaryPlanes
	{
	public:
		explicit BinaryPlanes( S& streamA ) : streamE( streamA ), oldE( streamA.ioType() )
		{
			// Switching in the constructor and back in the destructor restores the stream type on
			// each way out, including exceptions.
			if( oldE == esm_IO_PGM || oldE == esm_IO_PPM ) streamE.setIOType( esm_IO_BINARY );
		}
		~BinaryPlanes()
		{
			if( streamE.ioType() != oldE ) streamE.setIOType( oldE );
		}

	private:
		// Held by reference, so the stream must outlive this object.
		S& streamE;
		esm_IOType oldE;
	};
}

esm_OutStream& eim_SegmLCByteImage::write( esm_OutStream& outA ) const
{
	int32 ioL = int32( outA.ioType() );
	// Picture formats get an ordinary RGB image, so ratio and offsets are not stored. The range
	// test depends on the order of the esm_IOType values.
	if( ioL >= esm_IO_TIFF && ioL <= esm_IO_PNG ) return eim_RGBByteImage( *this ).write( outA );
	BinaryPlanes< esm_OutStream > binaryL( outA );
	ebs_Object::write( outA );
	// Tells read that ratio and offsets are present. The order of the values and the text labels
	// below must stay in step with read.
	ebs_Version( 101 ).write( outA );
	if( outA.isText() )
	{
		outA.write( "\nluminance image (y):\n" );
		yImagePtrE->write( outA );
		outA.write( "log2SizeRatio = " ).write( log2SizeRatioE ).write( "\n" );
		outA.write( "uvOffsetX = " ).write( uvOffsetXE ).write( "\n" );
		outA.write( "uvOffsetY = " ).write( uvOffsetYE ).write( "\n" );
		outA.write( "chrominance image (uv):\n" );
		uvImagePtrE->write( outA );
		return outA;
	}
	yImagePtrE->write( outA );
	outA.write( log2SizeRatioE ).write( uvOffsetXE ).write( uvOffsetYE );
	uvImagePtrE->write( outA );
	return outA;
}

void eim_SegmLCByteImage::checkPlanes( esm_InStream& inA ) const
{
	const char* sigL = "esm_InStream& eim_SegmLCByteImage::read( esm_InStream& inA )";
	// The ratio is tested first: the shifts by it further along are evaluated only if it lies
	// within 0 to 30. An offset must lie inside one block, so ratio 2 allows 0 to 3.
	if( log2SizeRatioE < 0 || log2SizeRatioE > 30 || uvOffsetXE < 0 || uvOffsetYE < 0 ||
	    uvOffsetXE >= ( 1 << log2SizeRatioE ) || uvOffsetYE >= ( 1 << log2SizeRatioE ) )
		inA.error( "%s: invalid log2SizeRatio %i or uv offsets %i, %i", sigL, log2SizeRatioE, uvOffsetXE, uvOffsetYE );
	// Needs both planes, the ratio and the offsets, so it can run only after everything has been
	// read.
	if( uvImagePtrE->width() != uvWidthFor( width() ) || uvImagePtrE->height() != uvHeightFor( height() ) )
		inA.error( "%s: uv image size %ix%i does not fit y image size %ix%i", sigL, uvImagePtrE->width(), uvImagePtrE->height(), width(), height() );
}

esm_InStream& eim_SegmLCByteImage::read( esm_InStream& inA )
{
	int32 ioL = int32( inA.ioType() );
	if( ioL >= esm_IO_TIFF && ioL <= esm_IO_PNG )
	{
		eim_RGBByteImage rgbL;
		rgbL.read( inA );
		// The assignment from RGB sets ratio and offsets to 0 and gives both planes the picture
		// size.
		operator=( rgbL );
		return inA;
	}
	BinaryPlanes< esm_InStream > binaryL( inA );
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 101 ).checkNewer( versionL, classId() );
	if( inA.isText() ) inA.expect( "luminance image (y):" );
	yImagePtrE->read( inA );
	// Streams below this version hold the two planes only; their ratio is derived from the plane
	// sizes further down.
	if( versionL.valueE >= 101 )
	{
		if( inA.isText() ) inA.expect( "log2SizeRatio =" );
		inA.read( log2SizeRatioE );
		if( inA.isText() ) inA.expect( "uvOffsetX =" );
		inA.read( uvOffsetXE );
		if( inA.isText() ) inA.expect( "uvOffsetY =" );
		inA.read( uvOffsetYE );
		if( inA.isText() ) inA.expect( "chrominance image (uv):" );
		uvImagePtrE->read( inA );
		checkPlanes( inA );
		return inA;
	}
	if( inA.isText() ) inA.expect( "chrominance image (uv):" );
	uvImagePtrE->read( inA );
	// The offsets must be 0 before the call below, as it includes them in the size it tries to
	// cover.
	log2SizeRatioE = uvOffsetXE = uvOffsetYE = 0;
	determineLog2SizeRatio(); // the chrominance plane then covers the luminance
	return inA;
}
