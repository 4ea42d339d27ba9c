/*
 * Implements arrays of 2D and 3D vectors, rectangles, polygons and a triangle, with their
 * conversions, stream forms and planar geometry. Assignment from a generic ebs_Object tests the
 * run-time class with isKindOf() before casting, and a class that fits no branch ends in
 * ebs_throwCannotConvert(). Streaming handles the object header first and then the body, with
 * labels and separators only in text mode, so a reader must follow the order of its writer. The
 * integer vector arrays also accept an older form without the object header. Conversions between
 * array types build a temporary first and replace the contents at the end.
 */
#include "ets_Shapes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "ebs_Arrays.h"
#include "ets_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Only the low 12 bits of an id select the table entry, so the index lies in 0 to 4095; an id
	// of 0x5003 would select entry 3.
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }
	const float MAX_FLOAT = 3.4028234663852886e38f;
}

// ---------------------------------------------------------------- vector arrays

template< class Vec > esm_OutStream& ets_TmplVecArr< Vec >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		// Two elements give "size = 2 ( first, second )", followed by whatever textTail() returns
		// for the class.
		outA.write( "size = " ).write( ArrT::sizeE ).write( " ( " );
		// The ArrT:: prefix is required: names from a base class that depends on a template
		// parameter are not found by unqualified lookup.
		for( int32 iL = 0; iL < ArrT::sizeE; iL++ )
		{
			if( iL > 0 ) outA.write( ", " );
			ArrT::dataE[ iL ].write( outA );
		}
		outA.write( " )" ).write( textTail() );
	}
	else
	{
		// Binary data has no brackets or separators, so the leading count is all that tells a
		// reader where the array ends.
		outA.write( ArrT::sizeE );
		for( int32 iL = 0; iL < ArrT::sizeE; iL++ ) ArrT::dataE[ iL ].write( outA );
	}
	return outA;
}

// Reads the part after the header, starting at the count; the calling read() must already have
// consumed the object header and, in text, the "size" label. The caller also passes the bracket
// and separator, because the float and integer arrays expect them with different spacing.
template< class Vec > void ets_TmplVecArr< Vec >::readBody( esm_InStream& inA, const char* openA, const char* sepA )
{
	// The name comes from the virtual classId(), so one template body reports the concrete array
	// class. snprintf cuts off an overlong name and still terminates the string.
	char sigL[ 96 ];
	snprintf( sigL, sizeof( sigL ), "esm_InStream& %s::read( esm_InStream& inA )", classId().nameE );
	int32 nL = ebs_readCount( inA, inA.isText() ? 1 : int32( sizeof( int32 ) ), sigL );
	// Sized before the loop because elements are read in place. If an element read throws, the
	// array stays at the new size with only the earlier elements read.
	ArrT::size( nL );
	if( inA.isText() ) inA.expect( openA );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( iL > 0 && inA.isText() ) inA.expect( sepA );
		ArrT::dataE[ iL ].read( inA );
	}
	if( inA.isText() ) inA.expect( ")" );
}

// The member definitions live in this source file, so other translation units can link only
// against the instantiations listed here. A further element type needs its own line.
template class ets_TmplVecArr< ets_Float2DVec >;
template class ets_TmplVecArr< ets_Float3DVec >;
template class ets_TmplVecArr< ets_Int2DVec >;
template class ets_TmplVecArr< ets_Int3DVec >;

const ebs_ClassId& ets_Float2DVecArr::classId() const { return ets_cid( ets_Float2DVecArr_ID ); }
const ebs_ClassId& ets_Float3DVecArr::classId() const { return ets_cid( ets_Float3DVecArr_ID ); }
const ebs_ClassId& ets_Int2DVecArr::classId() const { return ets_cid( ets_Int2DVecArr_ID ); }
const ebs_ClassId& ets_Int3DVecArr::classId() const { return ets_cid( ets_Int3DVecArr_ID ); }
const ebs_ClassId& ets_IntPolygon::classId() const { return ets_cid( ets_IntPolygon_ID ); }
const ebs_ClassId& ets_FloatPolygon::classId() const { return ets_cid( ets_FloatPolygon_ID ); }

// Keeps x and y and drops z, so ( 1, 2, 3 ) becomes ( 1, 2 ). The array keeps its old contents
// until all elements are converted.
void ets_Float2DVecArr::assign( const ets_Float3DVecArr& arrA )
{
	ert_TmplArr< ets_Float2DVec > tmpL;
	tmpL.size( arrA.size() );
	for( int32 iL = 0; iL < arrA.size(); iL++ ) tmpL[ iL ] = ets_Float2DVec( arrA[ iL ].x, arrA[ iL ].y );
	ert_TmplArr< ets_Float2DVec >::operator=( tmpL );
}

// Integers beyond 2^24 in magnitude may be rounded on the way to float: 16777217 becomes 16777216.
void ets_Float2DVecArr::assign( const ets_Int2DVecArr& arrA )
{
	ert_TmplArr< ets_Float2DVec > tmpL;
	tmpL.size( arrA.size() );
	for( int32 iL = 0; iL < arrA.size(); iL++ ) tmpL[ iL ] = arrA[ iL ];
	ert_TmplArr< ets_Float2DVec >::operator=( tmpL );
}

ebs_Object& ets_Float2DVecArr::operator=( const ebs_Object& objectA )
{
	// Matching classes are copied directly; the other two accepted array classes go through the
	// converting assign() overloads.
	if( objectA.isKindOf( ets_cid( ets_Float2DVecArr_ID ) ) ) ets_TmplVecArr< ets_Float2DVec >::operator=( static_cast< const ets_Float2DVecArr& >( objectA ) );
	else if( objectA.isKindOf( ets_cid( ets_Int2DVecArr_ID ) ) ) assign( static_cast< const ets_Int2DVecArr& >( objectA ) );
	else if( objectA.isKindOf( ets_cid( ets_Float3DVecArr_ID ) ) ) assign( static_cast< const ets_Float3DVecArr& >( objectA ) );
	else ebs_throwCannotConvert( "ebs_Object& ets_Float2DVecArr::operator=( const ebs_Object& objectA )", objectA, ets_cid( ets_Float2DVecArr_ID ) );
	return *this;
}

// Compares sizes first and then stops at the first differing element. Two empty arrays are equal.
bool ets_Float2DVecArr::isEqual( const ets_Float2DVecArr& arrA ) const
{
	if( arrA.size() != size() ) return false;
	for( int32 iL = 0; iL < size(); iL++ )
		if( !( dataE[ iL ] == arrA.dataE[ iL ] ) ) return false;
	return true;
}

bool ets_Float2DVecArr::operator==( const ebs_Object& objectA ) const
{
	// The class test has to come first, as && then skips the cast for other classes. Unlike
	// assignment, comparison converts nothing: an object of another class gives false, not an
	// error.
	return objectA.isKindOf( ets_cid( ets_Float2DVecArr_ID ) ) && isEqual( static_cast< const ets_Float2DVecArr& >( objectA ) );
}

esm_InStream& ets_Float2DVecArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "size = " );
	readBody( inA, "(", "," );
	return inA;
}

ebs_Object& ets_Float3DVecArr::operator=( const ebs_Object& objectA )
{
	// There is no conversion from a 2D array here, although ets_Float2DVecArr accepts a 3D one.
	if( !objectA.isKindOf( ets_cid( ets_Float3DVecArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Float3DVecArr::operator=( const ebs_Object& objectA )", objectA, classId() );
	ets_TmplVecArr< ets_Float3DVec >::operator=( static_cast< const ets_Float3DVecArr& >( objectA ) );
	return *this;
}

esm_InStream& ets_Float3DVecArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "size =" );
	readBody( inA, "(", "," );
	return inA;
}

namespace
{
	/** the older headerless form: a leading word in text, an int32 0 in binary */
	bool ets_headerless( esm_InStream& inA, const char* wordA )
	{
		// In text the word is only looked at and stays in the stream, because the caller then
		// expects the full heading that begins with it.
		if( inA.isText() ) return inA.isNext( wordA );
		int32 markL = -1;
		// Peeking leaves the bytes in place, so when they are not the marker the object header can
		// still be read from its start. Fewer than four available bytes also count as the form
		// with a header. Zero has the same bytes in either byte order, so the raw comparison needs
		// no swapping.
		if( inA._peek( &markL, 4 ) == 4 && markL == 0 )
		{
			// Consumes the marker, so that the element count is next in the stream.
			inA.read( markL );
			return true;
		}
		return false;
	}

	/** the header of an integer vector array: the object header and "size = ", or the older headerless form "<wordA> array size = " */
	void ets_readIntArrHeader( ebs_Object& arrA, esm_InStream& inA, const char* wordA, const char* headA )
	{
		if( ets_headerless( inA, wordA ) )
		{
			// The heading already contains "size = ", so both branches leave the stream directly
			// before the count.
			if( inA.isText() ) inA.expect( headA );
		}
		else
		{
			// The qualified call bypasses virtual dispatch. A plain arrA.read( inA ) would enter
			// the array's own read(), which calls this function again, without end.
			arrA.ebs_Object::read( inA );
			if( inA.isText() ) inA.expect( "size = " );
		}
	}
}

ebs_Object& ets_Int2DVecArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_Int2DVecArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Int2DVecArr::operator=( const ebs_Object& objectA )", objectA, ets_cid( ets_Int2DVecArr_ID ) );
	ets_TmplVecArr< ets_Int2DVec >::operator=( static_cast< const ets_Int2DVecArr& >( objectA ) );
	return *this;
}

esm_InStream& ets_Int2DVecArr::read( esm_InStream& inA )
{
	ets_readIntArrHeader( *this, inA, "Int2DVec", "Int2DVec array size = " );
	readBody( inA, "( ", ", " );
	return inA;
}

ebs_Object& ets_Int3DVecArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_Int3DVecArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Int3DVecArr::operator=( const ebs_Object& objectA )", objectA, classId() );
	ets_TmplVecArr< ets_Int3DVec >::operator=( static_cast< const ets_Int3DVecArr& >( objectA ) );
	return *this;
}

esm_InStream& ets_Int3DVecArr::read( esm_InStream& inA )
{
	ets_readIntArrHeader( *this, inA, "Int3DVec", "Int3DVec array size = " );
	readBody( inA, "( ", ", " );
	return inA;
}

// ---------------------------------------------------------------- rectangles

const ebs_ClassId& ets_IntRect::classId() const { return ets_cid( ets_IntRect_ID ); }
const ebs_ClassId& ets_FloatRect::classId() const { return ets_cid( ets_FloatRect_ID ); }
const ebs_ClassId& ets_FloatRectObj::classId() const { return ets_cid( ets_FloatRectObj_ID ); }

// Converts both corners with the assignment of the integer vector, which fixes the rounding;
// import() lets the caller choose the conversion type instead.
ets_IntRect& ets_IntRect::operator=( const ets_FloatRect& rectA )
{
	vecMin = rectA.vecMin;
	vecMax = rectA.vecMax;
	return *this;
}

ebs_Object& ets_IntRect::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_IntRect_ID ) ) ) return operator=( static_cast< const ets_IntRect& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_FloatRect_ID ) ) ) return operator=( static_cast< const ets_FloatRect& >( objectA ) );
	// No return statement follows, so this operator relies on ebs_throwCannotConvert() never
	// returning.
	ebs_throwCannotConvert( "ebs_Object& ets_IntRect::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

ets_IntRect& ets_IntRect::import( const ets_FloatRect& rectA, ebs_FloatConvType convTypeA )
{
	// Both corners are converted before either is stored, so a conversion that throws leaves the
	// rectangle unchanged.
	ets_Int2DVec minL, maxL;
	minL.import( rectA.vecMin, convTypeA );
	maxL.import( rectA.vecMax, convTypeA );
	vecMin = minL;
	vecMax = maxL;
	return *this;
}

namespace
{
	// Takes the larger minimum and the smaller maximum on each axis: the x ranges 0 to 10 and 5 to
	// 20 give 5 to 10.
	template< class Rect > Rect ets_intersect( const Rect& aA, const Rect& bA )
	{
		Rect rL = aA;
		rL.vecMin.x = aA.vecMin.x > bA.vecMin.x ? aA.vecMin.x : bA.vecMin.x;
		rL.vecMin.y = aA.vecMin.y > bA.vecMin.y ? aA.vecMin.y : bA.vecMin.y;
		rL.vecMax.x = aA.vecMax.x < bA.vecMax.x ? aA.vecMax.x : bA.vecMax.x;
		rL.vecMax.y = aA.vecMax.y < bA.vecMax.y ? aA.vecMax.y : bA.vecMax.y;
		// Disjoint inputs leave the maximum below the minimum, so it is raised to give an empty
		// range instead of a reversed one. Ranges 0 to 4 and 6 to 9 first give 6 to 4 and end as 6
		// to 6.
		if( rL.vecMax.x < rL.vecMin.x ) rL.vecMax.x = rL.vecMin.x;
		if( rL.vecMax.y < rL.vecMin.y ) rL.vecMax.y = rL.vecMin.y;
		return rL;
	}

	template< class Rect > void ets_writeRect( const Rect& rA, esm_OutStream& outA )
	{
		if( outA.isText() )
		{
			outA.write( "vecMin = " );
			rA.vecMin.write( outA );
			outA.write( " vecMax = " );
			rA.vecMax.write( outA );
			// The trailing blank separates the rectangle from any text written after it.
			outA.write( " " );
		}
		else
		{
			rA.vecMin.write( outA );
			rA.vecMax.write( outA );
		}
	}

	// Mirrors ets_writeRect(): the minimum corner comes first in both modes, and in binary only
	// this order tells the corners apart.
	template< class Rect > void ets_readRect( Rect& rA, esm_InStream& inA )
	{
		if( inA.isText() ) inA.expect( "vecMin = " );
		rA.vecMin.read( inA );
		if( inA.isText() ) inA.expect( "vecMax = " );
		rA.vecMax.read( inA );
	}
}

ets_IntRect ets_IntRect::intersection( const ets_IntRect& rectA ) const { return ets_intersect( *this, rectA ); }

esm_OutStream& ets_IntRect::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ets_writeRect( *this, outA );
	return outA;
}

esm_InStream& ets_IntRect::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ets_readRect( *this, inA );
	return inA;
}

ebs_Object& ets_FloatRect::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_FloatRect_ID ) ) ) return operator=( static_cast< const ets_FloatRect& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_IntRect_ID ) ) ) return operator=( ets_FloatRect( static_cast< const ets_IntRect& >( objectA ) ) );
	// The object wraps its rectangle in a member, so that member is what gets assigned.
	if( objectA.isKindOf( ets_cid( ets_FloatRectObj_ID ) ) ) return operator=( static_cast< const ets_FloatRectObj& >( objectA ).rect );
	ebs_throwCannotConvert( "ebs_Object& ets_FloatRect::operator=( const ebs_Object& objectA ) ", objectA, ets_cid( ets_FloatRect_ID ) );
}

void ets_FloatRect::setCenter( const ets_Float2DVec& centerA, float widthA, float heightA )
{
	// Computed in double and rounded to float once at the end. Center x 10 with width 5 gives 7.5
	// to 12.5; a negative width would put the minimum above the maximum.
	vecMin.x = float( double( centerA.x ) - double( widthA ) * 0.5 );
	vecMax.x = float( double( centerA.x ) + double( widthA ) * 0.5 );
	vecMin.y = float( double( centerA.y ) - double( heightA ) * 0.5 );
	vecMax.y = float( double( centerA.y ) + double( heightA ) * 0.5 );
}

ets_FloatRect ets_FloatRect::intersection( const ets_FloatRect& rectA ) const { return ets_intersect( *this, rectA ); }

// Moves all four sides outward by dA, so width and height grow by twice that amount. A negative dA
// shrinks the rectangle.
ets_FloatRect& ets_FloatRect::expand( float dA )
{
	vecMin.x -= dA;
	vecMin.y -= dA;
	vecMax.x += dA;
	vecMax.y += dA;
	// After shrinking too far, the side collapses to zero length at the moved maximum: x from 0 to
	// 4 with dA = -3 gives 3 and 1, and the minimum is then set to 1.
	if( vecMax.x < vecMin.x ) vecMin.x = vecMax.x;
	if( vecMax.y < vecMin.y ) vecMin.y = vecMax.y;
	return *this;
}

// Scales the distance of both corners from the center, which itself stays put: x from 2 to 6 with
// fA = 0.5 becomes 3 to 5. A factor of 0 collapses the rectangle to its center, and a negative one
// swaps minimum and maximum.
ets_FloatRect ets_FloatRect::scaled( float fA ) const
{
	ets_Float2DVec cL = center();
	ets_FloatRect rL( *this );
	rL.vecMin = ets_Float2DVec( cL.x + fA * ( vecMin.x - cL.x ), cL.y + fA * ( vecMin.y - cL.y ) );
	rL.vecMax = ets_Float2DVec( cL.x + fA * ( vecMax.x - cL.x ), cL.y + fA * ( vecMax.y - cL.y ) );
	return rL;
}

float ets_FloatRect::diagonal() const
{
	return float( ( vecMax - vecMin ).norm() );
}

// Maps coordinates from sectionA to an area of widthA by heightA that starts at 0. With a section
// x range of 100 to 300 and widthA = 50, x = 150 becomes 50 * 50 / 200 = 12.5. Coordinates outside
// the section are not clipped.
void ets_FloatRect::rescale( const ets_FloatRect& rectA, const ets_IntRect& sectionA, int32 widthA, int32 heightA )
{
	ets_Float2DVec minL = rectA.vecMin;
	ets_Float2DVec maxL = rectA.vecMax;
	int32 swL = sectionA.vecMax.x - sectionA.vecMin.x;
	int32 shL = sectionA.vecMax.y - sectionA.vecMin.y;
	// The first factor is a double, so neither the product nor the quotient is truncated to an
	// integer. The section must have a non-zero extent on both axes; division by zero would yield
	// infinity or NaN here.
	auto mapXL = [ & ]( float vA ) { return float( double( vA - float( sectionA.vecMin.x ) ) * widthA / swL ); };
	auto mapYL = [ & ]( float vA ) { return float( double( vA - float( sectionA.vecMin.y ) ) * heightA / shL ); };
	vecMin = ets_Float2DVec( mapXL( minL.x ), mapYL( minL.y ) );
	vecMax = ets_Float2DVec( mapXL( maxL.x ), mapYL( maxL.y ) );
}

esm_OutStream& ets_FloatRect::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ets_writeRect( *this, outA );
	return outA;
}

esm_InStream& ets_FloatRect::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ets_readRect( *this, inA );
	return inA;
}

ebs_Object& ets_FloatRectObj::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& ets_FloatRectObj::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	rect = static_cast< const ets_FloatRectObj& >( objectA ).rect;
	return *this;
}

esm_OutStream& ets_FloatRectObj::write( esm_OutStream& outA ) const
{
	// Two headers go out, one for this object and one that rect.write() emits for the inner
	// rectangle; read() consumes them in the same order.
	ebs_Object::write( outA );
	return rect.write( outA );
}

esm_InStream& ets_FloatRectObj::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	return rect.read( inA );
}

// ---------------------------------------------------------------- polygons

ets_IntPolygon& ets_IntPolygon::operator=( const ets_FloatPolygon& polyA )
{
	ert_TmplArr< ets_Int2DVec > tmpL;
	tmpL.size( polyA.size() );
	for( int32 iL = 0; iL < polyA.size(); iL++ ) tmpL[ iL ] = polyA[ iL ];
	// Naming the storage base replaces just the elements and avoids the polygon's own assignment
	// overloads.
	ert_TmplArr< ets_Int2DVec >::operator=( tmpL );
	return *this;
}

// Walks around the rectangle so that neighbouring vertices share a side: corners ( 0, 0 ) and ( 4,
// 3 ) give ( 0, 0 ), ( 4, 0 ), ( 4, 3 ), ( 0, 3 ). The first vertex is not repeated at the end.
ets_IntPolygon::ets_IntPolygon( const ets_IntRect& rectA )
{
	size( 4 );
	dataE[ 0 ] = ets_Int2DVec( rectA.vecMin.x, rectA.vecMin.y );
	dataE[ 1 ] = ets_Int2DVec( rectA.vecMax.x, rectA.vecMin.y );
	dataE[ 2 ] = ets_Int2DVec( rectA.vecMax.x, rectA.vecMax.y );
	dataE[ 3 ] = ets_Int2DVec( rectA.vecMin.x, rectA.vecMax.y );
}

// Rounds the rectangle to integers first and then takes its corners, so that opposite sides stay
// parallel.
ets_IntPolygon::ets_IntPolygon( const ets_FloatRect& rectA ) : ets_IntPolygon( ets_IntRect( rectA ) )
{
}

ets_FloatRect ets_FloatPolygon::boundingBox() const
{
	// Starts with reversed extremes so that the first vertex replaces all bounds. An empty polygon
	// returns them unchanged, with the minimum above the maximum, so callers must check for that
	// case.
	ets_Float2DVec minL( MAX_FLOAT, MAX_FLOAT );
	ets_Float2DVec maxL( -MAX_FLOAT, -MAX_FLOAT );
	for( int32 iL = 0; iL < size(); iL++ )
	{
		const ets_Float2DVec& vL = dataE[ iL ];
		// Four separate tests and no else: the first vertex has to set the minimum and the maximum
		// alike.
		if( vL.x < minL.x ) minL.x = vL.x;
		if( vL.y < minL.y ) minL.y = vL.y;
		if( vL.x > maxL.x ) maxL.x = vL.x;
		if( vL.y > maxL.y ) maxL.y = vL.y;
	}
	return ets_FloatRect( minL, maxL );
}

// Sums the cross products of neighbouring vertices and halves the total. The sign follows the
// direction of travel: ( 0, 0 ), ( 4, 0 ), ( 0, 3 ) sums to 12 and gives 6, and the reverse order
// gives -6. Fewer than three vertices enclose nothing and give 0.
float ets_FloatPolygon::area() const
{
	int32 nL = size();
	if( nL < 3 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float2DVec& aL = dataE[ iL ];
		// The modulo pairs the last vertex with the first, which closes the outline without a
		// repeated vertex.
		const ets_Float2DVec& bL = dataE[ ( iL + 1 ) % nL ];
		sumL += aL.x * bL.y - aL.y * bL.x;
	}
	return 0.5f * sumL;
}

// Counts the edges that a horizontal ray from the point towards larger x crosses; an odd count
// means inside. For the square from ( 0, 0 ) to ( 4, 4 ) and the point ( 2, 1 ), the right side at
// x = 4 counts and the left side at x = 0 does not, which makes one crossing.
bool ets_FloatPolygon::inside( float xA, float yA ) const
{
	int32 nL = size();
	if( nL < 3 ) return false;
	int32 countL = 0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float2DVec& aL = dataE[ iL ];
		const ets_Float2DVec& bL = dataE[ ( iL + 1 ) % nL ];
		float dyL = aL.y - bL.y;
		// A practically horizontal edge has no single crossing with the ray, and dyL is the
		// divisor in the next step.
		if( std::fabs( dyL ) < 1e-20f ) continue;
		// Fraction of the way from aL to bL at which the edge reaches height yA. For ( 4, 0 ) to (
		// 4, 4 ) and yA = 1 it is ( 0 - 1 ) / -4 = 0.25; values outside the edge are rejected
		// below.
		float tL = ( aL.y - yA ) / dyL;
		if( tL < 0.0f || tL >= 1.0f ) continue;
		if( aL.x + ( bL.x - aL.x ) * tL >= xA ) countL++;
	}
	return ( countL & 1 ) != 0;
}

void ets_FloatPolygon::rescale( const ets_FloatPolygon& polygonA, const ets_FloatRect& sectionA, int32 widthA, int32 heightA )
{
	// Working from a copy allows polygonA to be this polygon.
	ets_FloatPolygon srcL( polygonA );
	// Both extents of the section must be non-zero. A section from x = 10 to 30 with widthA = 100
	// gives a scale of 5, which takes a vertex at x = 14 to 20.
	float sxL = float( widthA ) / ( sectionA.vecMax.x - sectionA.vecMin.x );
	float syL = float( heightA ) / ( sectionA.vecMax.y - sectionA.vecMin.y );
	size( srcL.size() );
	for( int32 iL = 0; iL < srcL.size(); iL++ )
		dataE[ iL ] = ets_Float2DVec( ( srcL[ iL ].x - sectionA.vecMin.x ) * sxL, ( srcL[ iL ].y - sectionA.vecMin.y ) * syL );
}

// ---------------------------------------------------------------- triangle

const ebs_ClassId& ets_Triangle3D::classId() const { return ets_cid( ets_Triangle3D_ID ); }

ets_Triangle3D& ets_Triangle3D::operator=( const ets_Triangle3D& triA )
{
	if( &triA == this ) return *this;
	p1 = triA.p1;
	p2 = triA.p2;
	p3 = triA.p3;
	return *this;
}

ebs_Object& ets_Triangle3D::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Triangle3D::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ets_Triangle3D& >( objectA ) );
}

bool ets_Triangle3D::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ets_cid( ets_Triangle3D_ID ) ) ) return false;
	const ets_Triangle3D& tL = static_cast< const ets_Triangle3D& >( objectA );
	// Corners are compared by position, so the same triangle listed from a different starting
	// corner is generally not equal.
	return p1 == tL.p1 && p2 == tL.p2 && p3 == tL.p3;
}

namespace
{
	// Accepts indices from 0 to sizeA - 1, so with an empty point array every index is rejected.
	// signatureA names the calling method in the error text.
	void ets_checkIndices( const ets_Int3DVec& indicesA, int32 sizeA, const char* signatureA )
	{
		for( int32 iL : { indicesA.x, indicesA.y, indicesA.z } )
			if( iL < 0 || iL >= sizeA ) throw ert_RangeError( "%s: index %i is outside [0, %i)", signatureA, iL, sizeA );
	}
}

void ets_Triangle3D::set( const ets_Int3DVec& indicesA, const ets_Float3DVecArr& pointsA )
{
	// Checked before the first corner is assigned, so a bad index leaves the triangle as it was.
	ets_checkIndices( indicesA, pointsA.size(), "void ets_Triangle3D::set( const ets_Int3DVec& indicesA, const ets_Float3DVecArr& pointsA )" );
	p1 = pointsA[ indicesA.x ];
	p2 = pointsA[ indicesA.y ];
	p3 = pointsA[ indicesA.z ];
}

void ets_Triangle3D::set( const ets_Int3DVec& indicesA, const ets_Float2DVecArr& pointsA )
{
	ets_checkIndices( indicesA, pointsA.size(), "void ets_Triangle3D::set( const ets_Int3DVec& indicesA, const ets_Float2DVecArr& pointsA )" );
	// 2D points are widened to 3D here; boundingBox() and inside() read only x and y, so they work
	// the same for both kinds of source.
	p1 = ets_Float3DVec( pointsA[ indicesA.x ] );
	p2 = ets_Float3DVec( pointsA[ indicesA.y ] );
	p3 = ets_Float3DVec( pointsA[ indicesA.z ] );
}

ets_FloatRect ets_Triangle3D::boundingBox() const
{
	// The box covers the x-y projection and ignores z. std::fmin and std::fmax return the other
	// operand when one is NaN, so a NaN coordinate drops out as long as another corner has a
	// number.
	float x1L = std::fmin( std::fmin( p1.x, p2.x ), p3.x );
	float y1L = std::fmin( std::fmin( p1.y, p2.y ), p3.y );
	float x2L = std::fmax( std::fmax( p1.x, p2.x ), p3.x );
	float y2L = std::fmax( std::fmax( p1.y, p2.y ), p3.y );
	return ets_FloatRect( x1L, y1L, x2L, y2L );
}

// Tests on which side of the three directed edges the point lies, in the x-y plane. It is inside
// when all three answers agree, so either corner order works.
bool ets_Triangle3D::inside( const ets_Float2DVec& vecA ) const
{
	auto leftL = [ & ]( const ets_Float3DVec& aA, const ets_Float3DVec& bA )
	{
		// Compares the two halves of a cross product. The test is strict, so a point exactly on an
		// edge counts as not left: ( 2, 0 ) is outside ( 0, 0 ), ( 4, 0 ), ( 0, 4 ) but inside the
		// same triangle listed in reverse.
		return ( bA.x - aA.x ) * ( vecA.y - aA.y ) > ( bA.y - aA.y ) * ( vecA.x - aA.x );
	};
	bool s1L = leftL( p1, p2 );
	bool s2L = leftL( p2, p3 );
	if( s1L != s2L ) return false;
	return leftL( p3, p1 ) == s1L;
}

esm_OutStream& ets_Triangle3D::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The version sits between the object header and the corners, and read() checks it at that
	// same place.
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n" );
		// Raised after the opening brace and lowered again before the closing one; the two calls
		// must stay paired, or the indent would carry over into later output.
		outA.incIndent();
		outA.write( "p1 = " );
		p1.write( outA );
		outA.write( "\np2 = " );
		p2.write( outA );
		outA.write( "\np3 = " );
		p3.write( outA );
		outA.write( "\n" );
		outA.decIndent();
		outA.write( "}\n" );
	}
	else
	{
		p1.write( outA );
		p2.write( outA );
		p3.write( outA );
	}
	return outA;
}

esm_InStream& ets_Triangle3D::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		// Binary data carries no labels, so the corners must be read in exactly the order in which
		// they were written.
		p1.read( inA );
		p2.read( inA );
		p3.read( inA );
		return inA;
	}
	inA.expect( "{" );
	// Text corners may come in any order. A repeated label overwrites the earlier value, and a
	// corner that is not mentioned keeps the value it had before the call.
	while( !inA.tryRead( "}" ) )
	{
		bool anyL = false;
		// Independent tests let one pass take p1, p2 and p3 in a row; another order just needs
		// more passes.
		if( inA.tryRead( "p1" ) ) { inA.expect( "=" ); p1.read( inA ); anyL = true; }
		if( inA.tryRead( "p2" ) ) { inA.expect( "=" ); p2.read( inA ); anyL = true; }
		if( inA.tryRead( "p3" ) ) { inA.expect( "=" ); p3.read( inA ); anyL = true; }
		// A pass that matched no label has consumed nothing, so the loop could not advance. Ending
		// it here depends on error() not returning normally.
		if( !anyL ) inA.error( "'}' expected" );
	}
	return inA;
}
