/*
 * Implements the image types that the networks compute on: float images, int8 images with one
 * shared power-of-two exponent, arrays of both, and the small size and region records. An int8
 * pixel stands for its stored value times 2^expE, so code that moves pixels must move the exponent
 * as well. Assigning a float image to an int8 image quantises it, with vin_quantExp choosing the
 * exponent; toVec goes back to floats. Window copies check their bounds, while the inner-loop
 * operations dotAt, maxAt and dot leave that to the caller. Array assignment and stream code is
 * shared through templates, and counts and sizes read from a stream are checked before memory is
 * sized.
 */
#include "vin_Images.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ebs_Collections.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vin_Init.h"

// The low 12 bits are the row in the class table, so they must be below 36; the library digits
// above them are ignored.
const ebs_ClassId& vin_classId( uint32 idA ) { return vin_classIdArrG[ idA & 0xFFF ]; }

namespace
{
	// The arguments after the signature are offset x and y, area width and height, then image
	// width and height.
	const char* const vin_FITS_MSG = "%s:\noffset (%i,%i) and area (%i,%i) does not fit into image (%i,%i)";

	/** the largest count of elements the stream can still hold, each at least minBytesA long */
	void checkCount( esm_InStream& inA, int64 countA, int64 minBytesA, const char* signatureA )
	{
		// A negative remaining() skips the length test. The count is limited to 31 bits first, so
		// the product stays within 64 bits. With 16 bytes per element, a count of 1000 needs at
		// least 16000 bytes left.
		if( countA < 0 || countA > 0x7FFFFFFF || ( inA.remaining() >= 0 && countA * minBytesA > inA.remaining() ) )
			inA.error( "%s: invalid element count %lli", signatureA, static_cast< long long >( countA ) );
	}

	/** round to nearest, ties to even, saturated to int8 */
	int8 saturate8( double vA )
	{
		// NaN fails both comparisons and would reach the integer cast, so callers have to replace
		// it beforehand.
		if( vA < -128.0 ) return -128;
		if( vA > 127.0 ) return 127;
		return int8( std::nearbyint( vA ) );
	}

	/** 2^expA as a float, computed in double */
	float pow2( int32 expA ) { return float( std::ldexp( 1.0, expA ) ); }

	/** the images of an array in text (each a complete object and a line feed) or binary (int64 count) */
	/** a collection's objects assigned one by one through the image class's object assignment; an empty entry clears the image */
	template< class Arr > Arr& assignCollection( Arr& arrA, const ebs_Object& objectA, const char* signatureA )
	{
		// The cast goes to the collection base, so different collection classes are accepted,
		// among them the list that readImages builds.
		const ebs_ObjectCollection* cL = dynamic_cast< const ebs_ObjectCollection* >( &objectA );
		if( cL == nullptr ) ebs_throwCannotConvert( signatureA, objectA, arrA.classId() );
		arrA.size( cL->size() );
		for( int32 iL = 0; iL < cL->size(); iL++ )
		{
			const ebs_ObjectPtr pL = cL->objectPtr( iL );
			if( pL.isNull() ) arrA[ iL ].clear();
			else arrA[ iL ] = *pL;
		}
		return arrA;
	}

	// The text form carries no count, its closing brace ends the array; the binary form starts
	// with the count.
	template< class Arr > void writeImages( esm_OutStream& outA, const Arr& arrA )
	{
		if( outA.isText() )
		{
			outA.write( "{\n" );
			outA.incIndent();
			for( int32 iL = 0; iL < arrA.size(); iL++ )
			{
				arrA[ iL ].write( outA );
				outA.write( "\n" );
			}
			outA.decIndent();
			outA.write( "}\n" );
			return;
		}
		outA.write( int64( arrA.size() ) );
		for( int32 iL = 0; iL < arrA.size(); iL++ ) arrA[ iL ].write( outA );
	}

	template< class Arr > void readImages( esm_InStream& inA, Arr& arrA, const char* signatureA )
	{
		if( inA.isText() )
		{
			// The number of images is not known in advance in text, so they are collected in a
			// list first and converted to the array afterwards.
			ebs_ObjectList listL;
			inA.expect( "{" );
			while( !inA.tryRead( "}" ) )
			{
				if( inA.eof() ) inA.error( "'}' expected" );
				listL.append().read( inA );
			}
			// The cast selects the general assignment, which leads to assignCollection because a
			// list is not an image array.
			arrA = static_cast< const ebs_Object& >( listL );
			return;
		}
		int64 nL = 0;
		inA.read( nL );
		// each image is at least its class header, version and two sides
		checkCount( inA, nL, 16, signatureA );
		arrA.size( int32( nL ) );
		for( int32 iL = 0; iL < arrA.size(); iL++ ) arrA[ iL ].read( inA );
	}
}

// ---------------------------------------------------------------- vin_ImageSize

const ebs_ClassId& vin_ImageSize::classId() const { return vin_classId( vin_ImageSize_ID ); }

ebs_Object& vin_ImageSize::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vin_ImageSize::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vin_ImageSize& >( objectA ) );
}

vin_ImageSize& vin_ImageSize::operator=( const vin_ImageSize& sA )
{
	w = sA.w;
	h = sA.h;
	return *this;
}

bool vin_ImageSize::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

// The sums are formed in 64 bits so that a large offset cannot wrap round. In a width of 8, offset
// 3 with width 5 fits and offset 4 with width 5 does not; an empty area may start right at the
// border.
bool vin_ImageSize::fits( const vin_Offset& offsetA, const vin_ImageSize& sizeA ) const
{
	return offsetA.x >= 0 && offsetA.y >= 0 && int64( offsetA.x ) + sizeA.w <= w && int64( offsetA.y ) + sizeA.h <= h;
}

// The const_cast serves the field helper, which gets the members in the same form for writing as
// for reading.
esm_OutStream& vin_ImageSize::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vin_ImageSize& sL = const_cast< vin_ImageSize& >( *this );
	vcf_braces::write( outA, { vcf_braces::value( "w", sL.w ), vcf_braces::value( "h", sL.h ) } );
	return outA;
}

esm_InStream& vin_ImageSize::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, { vcf_braces::value( "w", w ), vcf_braces::value( "h", h ) } );
	return inA;
}

// ---------------------------------------------------------------- vin_Region

const ebs_ClassId& vin_Region::classId() const { return vin_classId( vin_Region_ID ); }

ebs_Object& vin_Region::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vin_Region::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vin_Region& >( objectA ) );
}

vin_Region& vin_Region::operator=( const vin_Region& rA )
{
	offsetE = rA.offsetE;
	sizeE = rA.sizeE;
	return *this;
}

bool vin_Region::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

esm_OutStream& vin_Region::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vin_Region& rL = const_cast< vin_Region& >( *this );
	vcf_braces::write( outA, { vcf_braces::member( "offset", rL.offsetE ), vcf_braces::member( "size", rL.sizeE ) }, 9 );
	return outA;
}

esm_InStream& vin_Region::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, { vcf_braces::member( "offset", offsetE ), vcf_braces::member( "size", sizeE ) } );
	return inA;
}

// ---------------------------------------------------------------- vin_Image

const ebs_ClassId& vin_Image::classId() const { return vin_classId( vin_Image_ID ); }

// Any kind of eim_FloatImage is accepted, not just vin_Image. The self test comes before the
// resize, and the copy is skipped for an empty image, whose data pointer may be null.
ebs_Object& vin_Image::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( eim_FloatImage().classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vin_Image::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const eim_FloatImage& fL = static_cast< const eim_FloatImage& >( objectA );
	if( &fL == this ) return *this;
	eim_FloatImage::size( fL.width(), fL.height() );
	if( sizeE > 0 ) std::memcpy( dataE, fL.data(), size_t( sizeE ) * sizeof( float ) );
	return *this;
}

vin_Image& vin_Image::operator=( const vin_Image& imageA )
{
	operator=( static_cast< const ebs_Object& >( imageA ) );
	return *this;
}

// Compares value by value, so 0 equals -0, and an image holding a NaN is not equal even to itself.
bool vin_Image::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const vin_Image& iL = static_cast< const vin_Image& >( objectA );
	if( iL.widthE != widthE || iL.heightE != heightE ) return false;
	for( int32 kL = 0; kL < sizeE; kL++ )
		if( !( dataE[ kL ] == iL.dataE[ kL ] ) ) return false;
	return true;
}

void vin_Image::clear() { eim_FloatImage::clear(); }

// Earlier content is lost: every pixel gets the value, even if the size stays the same.
void vin_Image::size( int32 wA, int32 hA, float valueA )
{
	eim_FloatImage::size( wA, hA );
	fill( valueA );
}

// imageA must be another image than this one, because it is resized before the rows are copied.
void vin_Image::getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Image& imageA ) const
{
	if( !imageSize().fits( offsetA, sizeA ) )
		throw ert_Error( vin_FITS_MSG, "void vin_Image::getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Image& imageA ) const",
		                 offsetA.x, offsetA.y, sizeA.w, sizeA.h, widthE, heightE );
	// Calls the base class's size directly, which avoids filling pixels that the copy overwrites
	// anyway.
	imageA.eim_FloatImage::size( sizeA.w, sizeA.h );
	for( int32 rL = 0; rL < sizeA.h; rL++ )
		if( sizeA.w > 0 ) std::memcpy( imageA.dataE + int64( rL ) * sizeA.w, dataE + int64( offsetA.y + rL ) * widthE + offsetA.x, size_t( sizeA.w ) * sizeof( float ) );
}

namespace
{
	/** the area a strided bundled window reads; false when it cannot be formed */
	bool stridedArea( const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 bundleA, vin_ImageSize& areaA )
	{
		// The x step counts whole bundles, the y step rows. Three positions with step 2 and bundle
		// 4 span 4 * (2 * 2 + 1) = 20 columns; three rows with step 2 span 5. A zero side spans
		// nothing, and a negative step that gives a negative extent is refused.
		if( sizeA.w < 0 || sizeA.h < 0 || bundleA < 0 ) return false;
		const int64 wL = sizeA.w == 0 ? 0 : int64( bundleA ) * ( int64( sizeA.w - 1 ) * stepA.x + 1 );
		const int64 hL = sizeA.h == 0 ? 0 : int64( stepA.y ) * ( sizeA.h - 1 ) + 1;
		if( wL < 0 || hL < 0 || wL > 0x7FFFFFFF || hL > 0x7FFFFFFF ) return false;
		areaA = vin_ImageSize( int32( wL ), int32( hL ) );
		return true;
	}

	// A bundle is a group of bundleA adjacent columns belonging to one position; it is copied
	// whole and the step jumps between bundles. With bundle 4 and step 2, target columns 4..7 come
	// from source columns 8..11 behind the offset. The target must not be the source, as it is
	// resized first.
	template< class Img > void stridedCopy( const Img& srcA, const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 bundleA,
	                                        Img& dstA, const char* signatureA )
	{
		vin_ImageSize areaL;
		if( !stridedArea( stepA, sizeA, bundleA, areaL ) || !srcA.imageSize().fits( offsetA, areaL ) )
			throw ert_Error( vin_FITS_MSG, signatureA, offsetA.x, offsetA.y, areaL.w, areaL.h, srcA.widthE, srcA.heightE );
		dstA.size( bundleA * sizeA.w, sizeA.h );
		for( int32 rL = 0; rL < sizeA.h; rL++ )
			for( int32 cL = 0; cL < sizeA.w; cL++ )
				for( int32 bL = 0; bL < bundleA; bL++ )
					dstA.at( bundleA * cL + bL, rL ) = srcA.at( offsetA.x + bundleA * stepA.x * cL + bL, offsetA.y + stepA.y * rL );
	}
}

void vin_Image::getSubImage( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 xBundleA, vin_Image& imageA ) const
{
	stridedCopy( *this, offsetA, stepA, sizeA, xBundleA, imageA,
	             "void vin_Image::getSubImage( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 xBundleA, vin_Image& imageA ) const" );
}

// The kernel must lie fully inside the image at this offset; it is not tested here.
float vin_Image::dotAt( const vin_Offset& offsetA, const vin_Image& kernelA ) const
{
	double sL = 0.0;
	for( int32 rL = 0; rL < kernelA.heightE; rL++ )
	{
		const float* kL = kernelA.dataE + int64( rL ) * kernelA.widthE;
		const float* fL = dataE + int64( offsetA.y + rL ) * widthE + offsetA.x;
		float rowL = 0.0f;
		for( int32 cL = 0; cL < kernelA.widthE; cL++ ) rowL += kL[ cL ] * fL[ cL ];
		// Each row is summed in float and the rows in double, which limits rounding loss over many
		// rows. Another summing order can change the last bits of the result.
		sL += rowL;
	}
	return float( sL );
}

// Here the x step counts single columns, not bundles. An empty window returns the lowest float,
// and a NaN is passed over because it never compares greater.
float vin_Image::maxAt( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA ) const
{
	float mL = -3.4028235e38f;
	for( int32 rL = 0; rL < sizeA.h; rL++ )
		for( int32 cL = 0; cL < sizeA.w; cL++ )
		{
			const float vL = at( offsetA.x + cL * stepA.x, offsetA.y + rL * stepA.y );
			if( vL > mL ) mL = vL;
		}
	return mL;
}

// Runs over this image's values, so the other image must hold at least as many; the shapes are not
// compared.
float vin_Image::dot( const vin_Image& imageA ) const
{
	float sL = 0.0f;
	for( int32 iL = 0; iL < sizeE; iL++ ) sL += dataE[ iL ] * imageA.dataE[ iL ];
	return sL;
}

// Just the number of values must agree: a 2x6 and a 3x4 image are added value by value in storage
// order.
vin_Image& vin_Image::operator+=( const vin_Image& imageA )
{
	if( imageA.sizeE != sizeE ) throw ert_Error( "%s:\nimages differ in size (%i vs. %i)", "vin_Image& vin_Image::operator+=( const vin_Image& imageA )", sizeE, imageA.sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] += imageA.dataE[ iL ];
	return *this;
}

vin_Image& vin_Image::operator-=( const vin_Image& imageA )
{
	if( imageA.sizeE != sizeE ) throw ert_Error( "%s:\nimages differ in size (%i vs. %i)", "vin_Image& vin_Image::operator-=( const vin_Image& imageA )", sizeE, imageA.sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] -= imageA.dataE[ iL ];
	return *this;
}

bool vin_Image::hasNaN() const
{
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( std::isnan( dataE[ iL ] ) ) return true;
	return false;
}

void vin_Image::toVec( ets_FloatVec& vecA ) const
{
	vecA.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) vecA[ iL ] = dataE[ iL ];
}

// Makes the image work on the vector's own memory, so the vector has to outlive that use and keep
// its storage, and writing to the image would change it despite the const.
vin_Image& vin_Image::refFromVec( int32 wA, int32 hA, const ets_FloatVec& vecA )
{
	if( wA < 0 || hA < 0 || int64( wA ) * hA != vecA.size() )
		throw ert_Error( "%s:\n vector size (%i) differs from required size (%ix%i)", "vin_Image& vin_Image::refFromVec( int32 wA, int32 hA, const ets_FloatVec& vecA )",
		                 vecA.size(), wA, hA );
	setExternal( const_cast< float* >( vecA.data() ), vecA.size() );
	// setExternal gets only a value count, so the two sides are set afterwards; the check above
	// ensures that they match it.
	widthE = wA;
	heightE = hA;
	return *this;
}

// ---------------------------------------------------------------- vin_Int8Image

const ebs_ClassId& vin_Int8Image::classId() const { return vin_classId( vin_Int8Image_ID ); }

// The static_casts pick the typed overloads; without them the call would come back to this one. A
// vin_Image is quantised on the way.
ebs_Object& vin_Int8Image::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vin_Int8Image& >( objectA ) );
	if( objectA.isKindOf( vin_classId( vin_Image_ID ) ) ) return operator=( static_cast< const vin_Image& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& vin_Int8Image::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

// The exponent travels with the bytes, since they have no scale without it.
vin_Int8Image& vin_Int8Image::operator=( const vin_Int8Image& imageA )
{
	if( &imageA == this ) return *this;
	size( imageA.widthE, imageA.heightE );
	if( sizeE > 0 ) std::memcpy( dataE, imageA.dataE, size_t( sizeE ) );
	expE = imageA.expE;
	return *this;
}

// Finds e so that magnitude / 2^e lies in (63.5, 127], the upper half of the int8 range. Magnitude
// 1 doubles to 128 with e = -7 and is halved to 64 with e = -6; magnitude 300 is halved to 75 with
// e = 2.
int32 vin_quantExp( float magnitudeA )
{
	// a zero, infinite or NaN magnitude gives no scale: exponent 0
	if( !( magnitudeA > 0.0f ) || std::isinf( magnitudeA ) ) return 0;
	float mL = magnitudeA;
	int32 eL = 0;
	while( mL < 127.0f )
	{
		mL *= 2.0f;
		eL--;
	}
	while( mL > 127.0f )
	{
		mL /= 2.0f;
		eL++;
	}
	return eL;
}

// Scales by the largest absolute value, so zero stays exactly zero. An image spanning -0.5 to 1
// gets exponent -6 and is stored as -32 to 64.
vin_Int8Image& vin_Int8Image::operator=( const vin_Image& imageA )
{
	const float mnL = imageA.size() > 0 ? imageA.min() : 0.0f;
	const float mxL = imageA.size() > 0 ? imageA.max() : 0.0f;
	const float mL = -mnL > mxL ? -mnL : mxL;
	// Tested before the resize, so a refused image leaves this one as it was.
	if( std::isinf( mL ) )
		throw ert_Error( "%s:\nimage holds an infinite value", "vin_Int8Image& vin_Int8Image::operator=( const vin_Image& imageA )" );
	const int32 eL = vin_quantExp( mL );
	size( imageA.width(), imageA.height() );
	expE = eL;
	// 2^-e turns a real value into a stored one, the reverse of what toVec does.
	const float fL = float( std::ldexp( 1.0, -eL ) );
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		const float vL = fL * imageA.data()[ iL ];
		// A NaN has no int8 counterpart and becomes 0.
		dataE[ iL ] = std::isnan( vL ) ? int8( 0 ) : saturate8( vL );
	}
	return *this;
}

// Compares the stored form, not the represented numbers: 64 with exponent -6 and 32 with exponent
// -5 both mean 1, yet they count as different.
bool vin_Int8Image::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const vin_Int8Image& iL = static_cast< const vin_Int8Image& >( objectA );
	return iL.widthE == widthE && iL.heightE == heightE && iL.expE == expE && ( sizeE == 0 || std::memcmp( dataE, iL.dataE, size_t( sizeE ) ) == 0 );
}

// Also resets the exponent, so that an emptied image carries no scale from its former content.
void vin_Int8Image::clear()
{
	eim_TmplImage< int8 >::clear();
	widthE = heightE = 0;
	expE = 0;
}

// Sets no exponent; callers give expE together with the new pixels.
void vin_Int8Image::size( int32 wA, int32 hA ) { sizePixels( wA, hA, "void ert_TmplArr<Type>::size( int32 sizeA )" ); }

void vin_Int8Image::size( int32 wA, int32 hA, int8 valueA, int32 expA )
{
	size( wA, hA );
	fill( valueA, expA );
}

// memset suffices because a pixel is one byte; the exponent belongs to the fill value, so 64 with
// exponent -6 fills the image with 1.
void vin_Int8Image::fill( int8 valueA, int32 expA )
{
	if( sizeE > 0 ) std::memset( dataE, uint8( valueA ), size_t( sizeE ) );
	expE = expA;
}

// As in the float form, imageA has to be a different image.
void vin_Int8Image::getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Int8Image& imageA ) const
{
	if( !imageSize().fits( offsetA, sizeA ) )
		throw ert_Error( vin_FITS_MSG, "void vin_Int8Image::getSubImage( const vin_Offset& offsetA, const vin_ImageSize& sizeA, vin_Int8Image& imageA ) const",
		                 offsetA.x, offsetA.y, sizeA.w, sizeA.h, widthE, heightE );
	imageA.size( sizeA.w, sizeA.h );
	for( int32 rL = 0; rL < sizeA.h; rL++ )
		if( sizeA.w > 0 ) std::memcpy( imageA.dataE + int64( rL ) * sizeA.w, dataE + int64( offsetA.y + rL ) * widthE + offsetA.x, size_t( sizeA.w ) );
	imageA.expE = expE;
}

void vin_Int8Image::getSubImage( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 xBundleA, vin_Int8Image& imageA ) const
{
	stridedCopy( *this, offsetA, stepA, sizeA, xBundleA, imageA,
	             "void vin_Int8Image::getSubImage( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA, int32 xBundleA, vin_Int8Image& imageA ) const" );
	// stridedCopy is shared with the float image and knows nothing of exponents, so it is passed
	// on here.
	imageA.expE = expE;
}

// Works on stored values: the real product sum is the result times 2 to the sum of both exponents.
// As with the float form, the caller ensures that the kernel fits.
int32 vin_Int8Image::dotAt( const vin_Offset& offsetA, const vin_Int8Image& kernelA ) const
{
	int64 sL = 0;
	for( int32 rL = 0; rL < kernelA.heightE; rL++ )
	{
		const int8* kL = kernelA.dataE + int64( rL ) * kernelA.widthE;
		const int8* fL = dataE + int64( offsetA.y + rL ) * widthE + offsetA.x;
		for( int32 cL = 0; cL < kernelA.widthE; cL++ ) sL += int32( kL[ cL ] ) * int32( fL[ cL ] );
	}
	// the 32-bit sum (wrapping for windows beyond 2^17 values)
	return int32( sL );
}

// Stored values can be compared directly because the whole image shares one exponent. An empty
// window gives -128.
int8 vin_Int8Image::maxAt( const vin_Offset& offsetA, const ets_Int2DVec& stepA, const vin_ImageSize& sizeA ) const
{
	int8 mL = -128;
	for( int32 rL = 0; rL < sizeA.h; rL++ )
		for( int32 cL = 0; cL < sizeA.w; cL++ )
		{
			const int8 vL = at( offsetA.x + cL * stepA.x, offsetA.y + rL * stepA.y );
			if( vL > mL ) mL = vL;
		}
	return mL;
}

// Like dotAt, this leaves both exponents to the caller and returns the low 32 bits of the sum. The
// other image needs at least as many values as this one.
int32 vin_Int8Image::dot( const vin_Int8Image& imageA ) const
{
	int64 sL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) sL += int32( dataE[ iL ] ) * int32( imageA.dataE[ iL ] );
	return int32( sL );
}

// Yields real values: a stored 64 with exponent -6 becomes 1.
void vin_Int8Image::toVec( ets_FloatVec& vecA ) const
{
	vecA.size( sizeE );
	const float fL = pow2( expE );
	for( int32 iL = 0; iL < sizeE; iL++ ) vecA[ iL ] = float( dataE[ iL ] ) * fL;
}

// The binary form is width, height, exponent and the raw bytes. The text form names these fields
// and then lists one image row per line.
esm_OutStream& vin_Int8Image::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( widthE ).write( heightE ).write( expE );
		if( sizeE > 0 && outA._write( dataE, sizeE ) < sizeE ) throw ert_Error( "%s: could not write the values", "esm_OutStream& vin_Int8Image::write( esm_OutStream& outA ) const" );
		return outA;
	}
	outA.write( "{\n" );
	outA.incIndent();
	outA.write( "width =  " ).write( widthE ).write( "\nheight = " ).write( heightE ).write( "\nexp =    " ).write( expE ).write( "\n" );
	// The longest entry is "-128" plus a blank, well within the buffer.
	char bufL[ 16 ];
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			std::snprintf( bufL, sizeof( bufL ), "% 4i ", int32( at( xL, yL ) ) );
			outA.write( bufL );
		}
		outA.write( "\n" );
	}
	outA.decIndent();
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vin_Int8Image::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vin_Int8Image::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	int32 wL = widthE, hL = heightE;
	if( !inA.isText() )
	{
		inA.read( wL ).read( hL ).read( expE );
		// Formed in 64 bits and compared with the bytes left, so a corrupt header is refused
		// before any memory is requested.
		const int64 nL = int64( wL ) * hL;
		if( wL < 0 || hL < 0 || nL > 0x7FFFFFFF || ( inA.remaining() >= 0 && nL > inA.remaining() ) )
			inA.error( "%s: invalid image size %i x %i", sigL, wL, hL );
		eim_emptyWithoutPixels( wL, hL );
		size( wL, hL );
		if( sizeE > 0 && inA._read( dataE, sizeE ) < sizeE ) inA.error( "%s: could not read the values", sigL );
		return inA;
	}
	// Runs after each side that is read, with the other side at its current value, so the image
	// has its final size once both are known.
	auto resizeL = [ & ]()
	{
		const int64 nL = int64( wL ) * hL;
		// every value takes at least two characters of the text
		if( wL < 0 || hL < 0 || nL > 0x7FFFFFFF || ( inA.remaining() >= 0 && nL * 2 > inA.remaining() ) )
			inA.error( "%s: invalid image size %i x %i", sigL, wL, hL );
		size( wL, hL );
	};
	bool valuesL = false;
	inA.expect( "{" );
	while( !inA.tryRead( "}" ) )
	{
		if( inA.tryRead( "width" ) ) { inA.expect( "=" ); inA.read( wL ); resizeL(); continue; }
		if( inA.tryRead( "height" ) ) { inA.expect( "=" ); inA.read( hL ); resizeL(); continue; }
		if( inA.tryRead( "exp" ) ) { inA.expect( "=" ); inA.read( expE ); continue; }
		// Whatever is not a field name starts the pixel values. They may come once, and only after
		// the sides have given the image a size.
		if( valuesL || sizeE == 0 ) inA.error( "'}' expected" );
		for( int32 iL = 0; iL < sizeE; iL++ )
		{
			// Parsed as a number in int32 and then narrowed; the text produced by write stays
			// within -128..127.
			int32 vL = 0;
			inA.read( vL );
			dataE[ iL ] = int8( vL );
		}
		valuesL = true;
	}
	return inA;
}

// ---------------------------------------------------------------- vin_ImageArr

const ebs_ClassId& vin_ImageArr::classId() const { return vin_classId( vin_ImageArr_ID ); }

// An array of the same class is copied directly; other objects must be collections and are
// converted entry by entry.
ebs_Object& vin_ImageArr::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vin_ImageArr& >( objectA ) );
	return assignCollection( *this, objectA, "ebs_Object& vin_ImageArr::operator=( const ebs_Object& objectA ) " );
}

vin_ImageArr& vin_ImageArr::operator=( const vin_ImageArr& arrA )
{
	if( &arrA != this ) ArrT::operator=( arrA );
	return *this;
}

bool vin_ImageArr::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

esm_OutStream& vin_ImageArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeImages( outA, *this );
	return outA;
}

esm_InStream& vin_ImageArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readImages( inA, *this, "esm_InStream& vin_ImageArr::read( esm_InStream& inA )" );
	return inA;
}

// The smallest of the images' own minima, or 0 for an array without images. The start value is the
// largest float, so an ordinary value replaces it.
float vin_ImageArr::min() const
{
	if( sizeE == 0 ) return 0.0f;
	float mL = 3.4028235e38f;
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		const float vL = dataE[ iL ].min();
		if( vL < mL ) mL = vL;
	}
	return mL;
}

// Mirrors min(): 0 without images, otherwise the search starts from the lowest float.
float vin_ImageArr::max() const
{
	if( sizeE == 0 ) return 0.0f;
	float mL = -3.4028235e38f;
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		const float vL = dataE[ iL ].max();
		if( vL > mL ) mL = vL;
	}
	return mL;
}

bool vin_ImageArr::hasNaN() const
{
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( dataE[ iL ].hasNaN() ) return true;
	return false;
}

// Each image is quantised on its own and gets its own exponent, so stored values of different
// images cannot be compared without their scales.
void vin_ImageArr::toInt8( vin_Int8ImageArr& arrA ) const
{
	arrA.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) arrA[ iL ] = dataE[ iL ];
}

// ---------------------------------------------------------------- vin_Int8ImageArr

const ebs_ClassId& vin_Int8ImageArr::classId() const { return vin_classId( vin_Int8ImageArr_ID ); }

// Follows the float array's assignment, but here float images inside a collection are quantised
// one at a time.
ebs_Object& vin_Int8ImageArr::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vin_Int8ImageArr& >( objectA ) );
	return assignCollection( *this, objectA, "ebs_Object& vin_Int8ImageArr::operator=( const ebs_Object& objectA ) " );
}

vin_Int8ImageArr& vin_Int8ImageArr::operator=( const vin_Int8ImageArr& arrA )
{
	if( &arrA != this ) ArrT::operator=( arrA );
	return *this;
}

bool vin_Int8ImageArr::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

esm_OutStream& vin_Int8ImageArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeImages( outA, *this );
	return outA;
}

// In text, entries may also be float images, since the list is converted on assignment; in binary
// each entry is read directly as an int8 image.
esm_InStream& vin_Int8ImageArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readImages( inA, *this, "esm_InStream& vin_Int8ImageArr::read( esm_InStream& inA )" );
	return inA;
}
