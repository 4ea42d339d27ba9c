/*
 * Declares the geometric value types that are stored and streamed together: vector arrays, integer
 * and float rectangles, polygons and a triangle. The streamable arrays join the element storage of
 * ert_TmplArr with the ebs_Object interface through one template, and the polygons are such arrays
 * with geometry added. Rectangles keep two public corners, stored as given, and most of their
 * small queries are computed straight from them. Conversions between integer and float shapes run
 * through assignment operators or assign(), so several constructors simply delegate to those. The
 * fitting functions named alt() return an ets_Float2DAlt that carries one shape onto another.
 */
#ifndef ETS_SHAPES_H
#define ETS_SHAPES_H

#include "ebs_Object.h"
#include "ert_TmplArr.h"
#include "ets_Vectors.h"

/** Streamable array of small vectors: "size = n ( v, v )". */
template< class Vec > class ets_TmplVecArr : public ert_TmplArr< Vec >, public ebs_Object
{
	typedef ert_TmplArr< Vec > ArrT;

public:
	ets_TmplVecArr() {}
	// ert_RefCounter is a virtual base, so the most derived class has to initialise it; that is
	// why the copy constructors further down name it again. It is default-constructed here instead
	// of being copied from arrA, since a count belongs to one object and not to its contents.
	ets_TmplVecArr( const ets_TmplVecArr& arrA ) : ert_RefCounter(), ArrT( arrA ), ebs_Object() {}
	ets_TmplVecArr& operator=( const ets_TmplVecArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
	using ArrT::size;
	using ArrT::operator[];
	using ArrT::data;

	esm_OutStream& write( esm_OutStream& outA ) const override;
	void clear() override { ArrT::clear(); }
	// Adds one element, doubling the storage when it is full, so capacity grows 1, 2, 4, 8 and a
	// long run of appends reallocates rarely. With 4 elements in 4 slots, size( 8, true ) is
	// called, sizeE becomes 5 and the new element lands in slot 4.
	void append( const Vec& vecA )
	{
		// vecA may refer to an element of this same array, and growing the storage could leave
		// that reference dangling, so the value is copied first.
		Vec copyL = vecA;
		int32 nL = ArrT::sizeE;
		if( nL == ArrT::allocatedSizeE ) ArrT::size( nL == 0 ? 1 : 2 * nL, true );
		// The count is set from nL, which was read before the growth, so it ends up as nL + 1
		// whatever size() stored in sizeE.
		ArrT::sizeE = nL + 1;
		ArrT::dataE[ nL ] = copyL;
	}

protected:
	/** reads "(" elements separated by "," ")" (or the binary elements) after the count */
	void readBody( esm_InStream& inA, const char* openA, const char* sepA );
	/** the trailing text after " )" */
	virtual const char* textTail() const { return ""; }
};

class ets_Float3DVecArr;
class ets_Int2DVecArr;
class ets_Float2DAlt;
class ets_VectorMap2D;

// Array of 2D float points that can also be filled from 3D float or 2D integer arrays. The 3D
// constructor is explicit, so that conversion does not happen silently in a call; both 3D entry
// points share assign().
class ets_Float2DVecArr : public ets_TmplVecArr< ets_Float2DVec >
{
public:
	ets_Float2DVecArr() {}
	ets_Float2DVecArr( const ets_Float2DVecArr& arrA ) : ert_RefCounter(), ets_TmplVecArr< ets_Float2DVec >( arrA ) {}
	explicit ets_Float2DVecArr( const ets_Float3DVecArr& arrA ) { assign( arrA ); }
	ets_Float2DVecArr& operator=( const ets_Float2DVecArr& arrA ) { ets_TmplVecArr< ets_Float2DVec >::operator=( arrA ); return *this; }
	ets_Float2DVecArr& operator=( const ets_Float3DVecArr& arrA ) { assign( arrA ); return *this; }
	ets_Float2DVecArr& operator=( const ets_Int2DVecArr& arrA ) { assign( arrA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool isEqual( const ets_Float2DVecArr& arrA ) const;
	void assign( const ets_Float3DVecArr& arrA );
	void assign( const ets_Int2DVecArr& arrA );
};

class ets_Float3DVecArr : public ets_TmplVecArr< ets_Float3DVec >
{
public:
	ets_Float3DVecArr() {}
	ets_Float3DVecArr( const ets_Float3DVecArr& arrA ) : ert_RefCounter(), ets_TmplVecArr< ets_Float3DVec >( arrA ) {}
	ets_Float3DVecArr& operator=( const ets_Float3DVecArr& arrA ) { ets_TmplVecArr< ets_Float3DVec >::operator=( arrA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;

protected:
	// Replaces the empty default tail with a line break, so the text form of a 3D array differs
	// from that of the other arrays here.
	const char* textTail() const override { return "\n"; }
};

class ets_Int2DVecArr : public ets_TmplVecArr< ets_Int2DVec >
{
public:
	ets_Int2DVecArr() {}
	ets_Int2DVecArr( const ets_Int2DVecArr& arrA ) : ert_RefCounter(), ets_TmplVecArr< ets_Int2DVec >( arrA ) {}
	ets_Int2DVecArr& operator=( const ets_Int2DVecArr& arrA ) { ets_TmplVecArr< ets_Int2DVec >::operator=( arrA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

class ets_Int3DVecArr : public ets_TmplVecArr< ets_Int3DVec >
{
public:
	ets_Int3DVecArr() {}
	ets_Int3DVecArr( const ets_Int3DVecArr& arrA ) : ert_RefCounter(), ets_TmplVecArr< ets_Int3DVec >( arrA ) {}
	ets_Int3DVecArr& operator=( const ets_Int3DVecArr& arrA ) { ets_TmplVecArr< ets_Int3DVec >::operator=( arrA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

// This array and the next are plain containers: they derive from ert_TmplArr alone and so have
// none of the class id or stream functions that ets_TmplVecArr adds.
class ets_Double2DVecArr : public ert_TmplArr< ets_Double2DVec > {};
class ets_LineArr : public ert_TmplArr< ets_Line > {};

class ets_FloatRect;

/** Half-open integer rectangle [x1, x2) x [y1, y2). */
class ets_IntRect : public ebs_Object
{
public:
	ets_IntRect() {}
	ets_IntRect( const ets_IntRect& rectA ) : ert_RefCounter(), ebs_Object(), vecMin( rectA.vecMin ), vecMax( rectA.vecMax ) {}
	ets_IntRect( int32 x1A, int32 y1A, int32 x2A, int32 y2A ) : vecMin( x1A, y1A ), vecMax( x2A, y2A ) {}
	ets_IntRect( const ets_Int2DVec& vecMinA, const ets_Int2DVec& vecMaxA ) : vecMin( vecMinA ), vecMax( vecMaxA ) {}
	// Delegates to the assignment below, so construction and assignment from a float rectangle
	// cannot convert differently.
	explicit ets_IntRect( const ets_FloatRect& rectA ) { operator=( rectA ); }
	ets_IntRect& operator=( const ets_IntRect& rectA ) { vecMin = rectA.vecMin; vecMax = rectA.vecMax; return *this; }
	ets_IntRect& operator=( const ets_FloatRect& rectA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void set( int32 x1A, int32 y1A, int32 x2A, int32 y2A ) { vecMin = ets_Int2DVec( x1A, y1A ); vecMax = ets_Int2DVec( x2A, y2A ); }
	ets_IntRect& import( const ets_FloatRect& rectA, ebs_FloatConvType convTypeA );
	// Zero width or zero height is enough: [3, 3) x [0, 4) is empty. The test is for equality only
	// and relies on the corners being in order.
	bool isEmpty() const { return vecMin.x == vecMax.x || vecMin.y == vecMax.y; }
	// The upper bounds are excluded, so rectangles that share an edge never both contain a point.
	// For (0, 0, 4, 3) the point (3, 2) is inside and (4, 2) is not.
	bool inside( int32 xA, int32 yA ) const { return vecMin.x <= xA && xA < vecMax.x && vecMin.y <= yA && yA < vecMax.y; }
	ets_IntRect intersection( const ets_IntRect& rectA ) const;
	// (wrapping in 32 bits, as the stored corners do on the handset)
	int32 width() const { return int32( uint32( vecMax.x ) - uint32( vecMin.x ) ); }
	// Unsigned subtraction wraps by definition, whereas overflow in int32 would be undefined.
	// Corners at -2000000000 and 2000000000 give 4000000000, which reads back as -294967296, so a
	// very large extent can come out negative.
	int32 height() const { return int32( uint32( vecMax.y ) - uint32( vecMin.y ) ); }

	// The lower corner is inclusive and vecMax is exclusive. Neither the constructors nor set()
	// sort the values, so keeping vecMin at or below vecMax is up to the caller.
	ets_Int2DVec vecMin;
	ets_Int2DVec vecMax;
};

class ets_IntRectArr : public ert_TmplArr< ets_IntRect > {};

// Float counterpart of ets_IntRect, with the same two-corner layout and the same lack of sorting.
// It adds measures such as center() and area() that the fitting code builds on.
class ets_FloatRect : public ebs_Object
{
public:
	ets_FloatRect() {}
	ets_FloatRect( const ets_FloatRect& rectA ) : ert_RefCounter(), ebs_Object(), vecMin( rectA.vecMin ), vecMax( rectA.vecMax ) {}
	ets_FloatRect( float x1A, float y1A, float x2A, float y2A ) : vecMin( x1A, y1A ), vecMax( x2A, y2A ) {}
	ets_FloatRect( const ets_Float2DVec& vecMinA, const ets_Float2DVec& vecMaxA ) : vecMin( vecMinA ), vecMax( vecMaxA ) {}
	explicit ets_FloatRect( const ets_IntRect& rectA ) : vecMin( rectA.vecMin ), vecMax( rectA.vecMax ) {}
	ets_FloatRect( const ets_Float2DVec& centerA, float widthA, float heightA ) { setCenter( centerA, widthA, heightA ); }
	explicit ets_FloatRect( const ebs_Object& objectA ) { operator=( objectA ); }
	ets_FloatRect& operator=( const ets_FloatRect& rectA ) { vecMin = rectA.vecMin; vecMax = rectA.vecMax; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void set( float x1A, float y1A, float x2A, float y2A ) { vecMin = ets_Float2DVec( x1A, y1A ); vecMax = ets_Float2DVec( x2A, y2A ); }
	void set( const ets_Float2DVec& vecMinA, const ets_Float2DVec& vecMaxA ) { vecMin = vecMinA; vecMax = vecMaxA; }
	void setCenter( const ets_Float2DVec& centerA, float widthA, float heightA );
	ets_Float2DVec center() const { return ets_Float2DVec( ( vecMin.x + vecMax.x ) * 0.5f, ( vecMin.y + vecMax.y ) * 0.5f ); }
	bool isEmpty() const { return vecMin.x == vecMax.x || vecMin.y == vecMax.y; }
	bool isEqual( const ets_FloatRect& rectA ) const { return vecMin == rectA.vecMin && vecMax == rectA.vecMax; }
	// Declaring this overload hides the inherited operator==, so the using-declaration after it is
	// needed to keep comparison with a general ebs_Object available.
	bool operator==( const ets_FloatRect& rectA ) const { return isEqual( rectA ); }
	using ebs_Object::operator==;
	ets_FloatRect intersection( const ets_FloatRect& rectA ) const;
	ets_FloatRect& expand( float dA );
	ets_FloatRect scaled( float fA ) const;
	float diagonal() const;
	// The result is signed: (0, 0)-(4, 3) gives 12, and exchanging only the two x values gives
	// -12.
	float area() const { return ( vecMax.x - vecMin.x ) * ( vecMax.y - vecMin.y ); }
	void rescale( const ets_FloatRect& rectA, const ets_IntRect& sectionA, int32 widthA, int32 heightA );
	/** the transform mapping this rectangle onto rectA */
	ets_Float2DAlt alt( const ets_FloatRect& rectA, ets_AltType altTypeA ) const;
	/** both corners through the map (not reordered) */
	ets_FloatRect& map( const ets_VectorMap2D& mapA );

	ets_Float2DVec vecMin;
	ets_Float2DVec vecMax;
};

// Holds a rectangle as a member instead of deriving from ets_FloatRect, so it has a class id and
// stream functions of its own. Copying transfers only the rectangle.
class ets_FloatRectObj : public ebs_Object
{
public:
	ets_FloatRectObj() {}
	ets_FloatRectObj( const ets_FloatRectObj& objA ) : ert_RefCounter(), ebs_Object(), rect( objA.rect ) {}
	ets_FloatRectObj& operator=( const ets_FloatRectObj& objA ) { rect = objA.rect; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	ets_FloatRect rect;
};

class ets_FloatPolygon;

class ets_IntPolygon : public ets_Int2DVecArr
{
public:
	ets_IntPolygon() {}
	ets_IntPolygon( const ets_IntPolygon& polyA ) : ert_RefCounter(), ets_Int2DVecArr( polyA ) {}
	explicit ets_IntPolygon( const ets_FloatPolygon& polyA ) { operator=( polyA ); }
	explicit ets_IntPolygon( const ets_IntRect& rectA );
	explicit ets_IntPolygon( const ets_FloatRect& rectA );
	// Any operator= declared here hides those of the base class. The using-declaration below
	// brings them back, so assignment from a general ebs_Object still compiles for a polygon.
	ets_IntPolygon& operator=( const ets_IntPolygon& polyA ) { ets_Int2DVecArr::operator=( polyA ); return *this; }
	ets_IntPolygon& operator=( const ets_FloatPolygon& polyA );
	using ets_Int2DVecArr::operator=;
	const ebs_ClassId& classId() const override;
};

class ets_FloatPolygon : public ets_Float2DVecArr
{
public:
	ets_FloatPolygon() {}
	ets_FloatPolygon( const ets_FloatPolygon& polyA ) : ert_RefCounter(), ets_Float2DVecArr( polyA ) {}
	// As in ets_IntPolygon, the base assignments are brought back below, which lets a polygon take
	// its vertices from 3D or integer arrays. Those overloads return the base array type, not
	// ets_FloatPolygon.
	ets_FloatPolygon& operator=( const ets_FloatPolygon& polyA ) { ets_Float2DVecArr::operator=( polyA ); return *this; }
	using ets_Float2DVecArr::operator=;
	const ebs_ClassId& classId() const override;

	ets_FloatRect boundingBox() const;
	float area() const;
	bool inside( float xA, float yA ) const;
	void rescale( const ets_FloatPolygon& polygonA, const ets_FloatRect& sectionA, int32 widthA, int32 heightA );
	ets_FloatPolygon& map( const ets_VectorMap2D& mapA );
};

// Three corners kept in 3D, although alt() uses only their x and y. The assignment from another
// triangle is virtual, so derived classes can replace it.
class ets_Triangle3D : public ebs_Object
{
public:
	ets_Triangle3D() {}
	// A virtual call made during construction resolves to this class, so the copy uses
	// ets_Triangle3D's own assignment even when a derived object is being built.
	ets_Triangle3D( const ets_Triangle3D& triA ) : ert_RefCounter(), ebs_Object() { operator=( triA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual ets_Triangle3D& operator=( const ets_Triangle3D& triA );

	/** the corners from a point array by index (indices outside the array are refused) */
	void set( const ets_Int3DVec& indicesA, const ets_Float3DVecArr& pointsA );
	void set( const ets_Int3DVec& indicesA, const ets_Float2DVecArr& pointsA );
	ets_FloatRect boundingBox() const;
	bool inside( const ets_Float2DVec& vecA ) const;
	/** the 2D transform mapping this triangle's corners onto those of triangleA */
	ets_Float2DAlt alt( const ets_Triangle3D& triangleA ) const;

	// Corner order carries meaning: alt() takes p1 as the origin and p2 - p1 and p3 - p1 as the
	// edges, so p1 is matched with p1, p2 with p2 and p3 with p3.
	ets_Float3DVec p1;
	ets_Float3DVec p2;
	ets_Float3DVec p3;
};

#endif
