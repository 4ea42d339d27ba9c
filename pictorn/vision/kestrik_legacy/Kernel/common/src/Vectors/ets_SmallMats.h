/*
 * Small fixed-size matrices and affine maps, mostly in float with two plain double matrices, that
 * turn one vector into another. The float classes derive from ets_VectorMap2D or ets_VectorMap3D,
 * so code holding the base type can call map and arrive at operator* of the concrete class. An
 * affine map pairs a matrix with an offset and leaves the linear part to the matrix. Assignment
 * has two layers: typed overloads for known classes, and a virtual one taking ebs_Object for
 * callers that know just the base type.
 */
#ifndef ETS_SMALLMATS_H
#define ETS_SMALLMATS_H

#include "ebs_EnumNames.h"
#include "ebs_String.h"
#include "ert_TmplArr.h"
#include "ets_Shapes.h"
#include "ets_VectorMap.h"

class ets_Float2DMat : public ets_VectorMap2D
{
public:
	/* The default is the zero matrix, not the identity, so it maps any finite vector to zero until
	   elements are set. */
	ets_Float2DMat() : a11( 0 ), a12( 0 ), a21( 0 ), a22( 0 ) {}
	ets_Float2DMat( float a11A, float a12A, float a21A, float a22A ) : a11( a11A ), a12( a12A ), a21( a21A ), a22( a22A ) {}
	/* ert_RefCounter is a virtual base, so the most derived class has to initialise it.
	   Default-constructing it keeps the source's counter out of the copy. */
	ets_Float2DMat( const ets_Float2DMat& mA ) : ert_RefCounter(), ets_VectorMap2D(), a11( mA.a11 ), a12( mA.a12 ), a21( mA.a21 ), a22( mA.a22 ) {}
	ets_Float2DMat& operator=( const ets_Float2DMat& mA ) { a11 = mA.a11; a12 = mA.a12; a21 = mA.a21; a22 = mA.a22; return *this; }
	using ets_VectorMap2D::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/* The cast selects the ebs_Object overload. Without it mapA would match this very function
	   best and the call would recurse without end. */
	ets_VectorMap2D& operator=( const ets_VectorMap2D& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	/* Elements are named row then column: ( 1, 2, 3, 4 ) times ( 5, 6 ) gives ( 5 + 12, 15 + 24 )
	   = ( 17, 39 ). This override also ends a call chain: the inherited operator* calls map, and
	   map below calls operator*, so removing it would make the two loop. */
	ets_Float2DVec operator*( const ets_Float2DVec& vA ) const override { return ets_Float2DVec( a11 * vA.x + a12 * vA.y, a21 * vA.x + a22 * vA.y ); }
	/* The product is complete in a temporary before outVecA is written, so both arguments may be
	   the same object. */
	const ets_VectorMap2D& map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const override { outVecA = operator*( inVecA ); return *this; }

	ets_Float2DMat& operator*=( float sA ) { a11 *= sA; a12 *= sA; a21 *= sA; a22 *= sA; return *this; }
	/* Exact comparison without tolerance: a difference in the last bit makes matrices unequal, and
	   one holding NaN is not even equal to itself. */
	bool operator==( const ets_Float2DMat& mA ) const { return a11 == mA.a11 && a12 == mA.a12 && a21 == mA.a21 && a22 == mA.a22; }
	using ebs_Object::operator==;
	/* For ( 1, 2, 3, 4 ) this is 4 - 6 = -2. The result is zero when one row is a multiple of the
	   other, in which case no inverse exists. */
	float det() const { return a11 * a22 - a12 * a21; }
	ets_Float2DMat& invert();
	ets_Float2DMat& rotation( float angleA );

	float a11, a12, a21, a22;
};

ets_Float2DMat operator*( const ets_Float2DMat& aA, const ets_Float2DMat& bA );

class ets_Float3DMat : public ets_VectorMap3D
{
public:
	ets_Float3DMat() : a11( 0 ), a12( 0 ), a13( 0 ), a21( 0 ), a22( 0 ), a23( 0 ), a31( 0 ), a32( 0 ), a33( 0 ) {}
	ets_Float3DMat( float a11A, float a12A, float a13A, float a21A, float a22A, float a23A, float a31A, float a32A, float a33A )
		: a11( a11A ), a12( a12A ), a13( a13A ), a21( a21A ), a22( a22A ), a23( a23A ), a31( a31A ), a32( a32A ), a33( a33A ) {}
	/* None of the nine elements is initialised here, so operator= has to write each of them and
	   must not depend on their old values. */
	ets_Float3DMat( const ets_Float3DMat& mA ) : ert_RefCounter(), ets_VectorMap3D() { operator=( mA ); }
	ets_Float3DMat& operator=( const ets_Float3DMat& mA );
	using ets_VectorMap3D::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float3DVec operator*( const ets_Float3DVec& vA ) const override
	{
		return ets_Float3DVec( a11 * vA.x + a12 * vA.y + a13 * vA.z, a21 * vA.x + a22 * vA.y + a23 * vA.z, a31 * vA.x + a32 * vA.y + a33 * vA.z );
	}
	const ets_VectorMap3D& map( const ets_Float3DVec& inVecA, ets_Float3DVec& outVecA ) const override { outVecA = operator*( inVecA ); return *this; }

	ets_Float3DMat operator+( const ets_Float3DMat& mA ) const { ets_Float3DMat rL( *this ); rL += mA; return rL; }
	ets_Float3DMat operator*( const ets_Float3DMat& mA ) const;
	ets_Float3DMat& operator+=( const ets_Float3DMat& mA );
	ets_Float3DMat& operator*=( float sA );
	bool operator==( const ets_Float3DMat& mA ) const;
	using ebs_Object::operator==;
	float det() const;
	ets_Float3DMat inverse() const;
	/* inverse() builds the whole result as a separate matrix first, so no element is overwritten
	   while the calculation still needs it. */
	ets_Float3DMat& invert() { return operator=( inverse() ); }
	ets_Float3DMat& normalize();
	ets_Float3DMat& zRotation( float angleA );
	ets_Float3DMat& tiltRotation( float directionA, float angleA );
	ets_Float3DMat& rotation( const ets_Float3DVec& rotVecA );
	ets_Float3DMat& normalizeColumns();
	float tilt() const;
	float tiltDirection() const;
	float spin() const;
	ets_Float3DMat& toIdentity();

	float a11, a12, a13, a21, a22, a23, a31, a32, a33;
};

/* Array of matrices that can also be handled as an ebs_Object. The using declarations name ArrT as
   the source of size and operator[], which settles the lookup between the two bases. */
class ets_Float3DMatArr : public ert_TmplArr< ets_Float3DMat >, public ebs_Object
{
	typedef ert_TmplArr< ets_Float3DMat > ArrT;

public:
	ets_Float3DMatArr() {}
	ets_Float3DMatArr( const ets_Float3DMatArr& arrA ) : ert_RefCounter(), ArrT( arrA ), ebs_Object() {}
	ets_Float3DMatArr& operator=( const ets_Float3DMatArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
	using ArrT::size;
	using ArrT::operator[];
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/* The ArrT:: qualifier matters: a bare clear() would call this override again. */
	void clear() override { ArrT::clear(); }
};

/* ets_Float2DAlt refers to this class by reference before its definition, for which a declaration
   is enough. */
class ets_Float3DAlt;

/** v -> mat * v + vec in the plane */
class ets_Float2DAlt : public ets_VectorMap2D
{
public:
	/* mat starts as zeros, so until it is set this sends finite input to vec instead of leaving it
	   unchanged. */
	ets_Float2DAlt() {}
	ets_Float2DAlt( const ets_Float2DAlt& altA ) : ert_RefCounter(), ets_VectorMap2D(), mat( altA.mat ), vec( altA.vec ) {}
	ets_Float2DAlt( const ets_Float2DVec& vecA, const ets_Float2DMat& matA ) : mat( matA ), vec( vecA ) {}
	/* mat and vec are default-constructed and then filled by the ets_Float3DAlt overload of
	   operator=, a closer match than the ebs_Object one. explicit keeps a 3D map from turning into
	   a 2D one unnoticed. */
	explicit ets_Float2DAlt( const ets_Float3DAlt& altA ) { operator=( altA ); }
	using ets_VectorMap2D::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_VectorMap2D& operator=( const ets_VectorMap2D& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	/* The offset is added after the matrix and is not transformed by it: mat ( 1, 2, 3, 4 ) and
	   vec ( 10, 20 ) take ( 5, 6 ) to ( 17 + 10, 39 + 20 ) = ( 27, 59 ). */
	ets_Float2DVec operator*( const ets_Float2DVec& vA ) const override { return mat * vA + vec; }
	const ets_VectorMap2D& map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const override { outVecA = operator*( inVecA ); return *this; }

	ets_Float2DAlt& operator=( const ets_Float2DAlt& altA ) { if( &altA != this ) { mat = altA.mat; vec = altA.vec; } return *this; }
	ets_Float2DAlt& operator=( const ets_Float3DAlt& altA );
	ets_Float2DAlt& set( const ets_Float2DVec& vecA, const ets_Float2DMat& matA ) { vec = vecA; mat = matA; return *this; }
	ets_Float2DAlt& invert();
	ets_Float2DAlt& toIdentity();
	ets_Float2DAlt& rotation( float angleA, const ets_Float2DVec& centerA );
	ets_Float2DAlt& scale( float scaleA, const ets_Float2DVec& centerA );

	ets_Float2DMat mat;
	ets_Float2DVec vec;
};

/* Spatial counterpart of ets_Float2DAlt: v -> mat * v + vec with a 3x3 matrix. */
class ets_Float3DAlt : public ets_VectorMap3D
{
public:
	ets_Float3DAlt() {}
	ets_Float3DAlt( const ets_Float3DAlt& altA ) : ert_RefCounter(), ets_VectorMap3D(), mat( altA.mat ), vec( altA.vec ) {}
	ets_Float3DAlt( const ets_Float3DVec& vecA, const ets_Float3DMat& matA ) : mat( matA ), vec( vecA ) {}
	explicit ets_Float3DAlt( const ets_Float2DAlt& altA ) { operator=( altA ); }
	/* Chosen when the argument's static type is just ebs_Object; an ets_Float2DAlt known as such
	   takes the constructor above. */
	explicit ets_Float3DAlt( const ebs_Object& objectA ) { operator=( objectA ); }
	using ets_VectorMap3D::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float3DVec operator*( const ets_Float3DVec& vA ) const override { return mat * vA + vec; }
	const ets_VectorMap3D& map( const ets_Float3DVec& inVecA, ets_Float3DVec& outVecA ) const override { outVecA = operator*( inVecA ); return *this; }

	ets_Float3DAlt& operator=( const ets_Float3DAlt& altA ) { if( &altA != this ) { mat = altA.mat; vec = altA.vec; } return *this; }
	ets_Float3DAlt& operator=( const ets_Float2DAlt& altA );
	ets_Float3DAlt& set( const ets_Float3DVec& vecA, const ets_Float3DMat& matA ) { vec = vecA; mat = matA; return *this; }
	ets_Float3DAlt& invert();
	ets_Float3DAlt& toIdentity();
	ets_Float3DAlt& scale( float scaleA, const ets_Float3DVec& centerA );
	ets_Float2DAlt toFloat2DAlt() const { return ets_Float2DAlt( *this ); }

	ets_Float3DMat mat;
	ets_Float3DVec vec;
};

/* Unlike the float matrices this has no base class, so it cannot be passed as an ets_VectorMap2D
   and carries no reference counter. */
class ets_Double2DMat
{
public:
	ets_Double2DMat() : a11( 0 ), a12( 0 ), a21( 0 ), a22( 0 ) {}
	ets_Double2DMat( double a11A, double a12A, double a21A, double a22A ) : a11( a11A ), a12( a12A ), a21( a21A ), a22( a22A ) {}
	virtual ~ets_Double2DMat() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );
	ets_Double2DVec operator*( const ets_Double2DVec& vA ) const { return ets_Double2DVec( a11 * vA.x + a12 * vA.y, a21 * vA.x + a22 * vA.y ); }

	double a11, a12, a21, a22;
};

/* Reference-counted, but not an ebs_Object. Elements lie in one flat array, with row r and column
   c, counted from 1, at index 3 * ( r - 1 ) + c - 1; a23 is aE[ 5 ]. */
class ets_Double3DMat : public ert_RefCounter
{
public:
	ets_Double3DMat() : aE{} {}
	ets_Double3DMat( const ets_Double3DMat& mA ) : ert_RefCounter() { operator=( mA ); }
	/* Copies the elements alone. A compiler-generated assignment would also assign the
	   ert_RefCounter base, whose state belongs to each object. */
	ets_Double3DMat& operator=( const ets_Double3DMat& mA ) { for( int iL = 0; iL < 9; iL++ ) aE[ iL ] = mA.aE[ iL ]; return *this; }
	virtual ~ets_Double3DMat() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );
	bool operator==( const ets_Double3DMat& mA ) const;

	/** a11 ... a33 in row order */
	double aE[ 9 ];
};

/* This specialisation has to be visible before code uses ebs_EnumText< ets_AltType >, or the
   primary template would be instantiated instead. */
template<> struct ebs_EnumText< ets_AltType > { static const ebs_EnumNames< ets_AltType > namesS; };
ets_AltType ets_altType( ebs_String stringA );
ebs_String ets_string( ets_AltType altTypeA );

#endif
