/*
 * Implements small matrix algebra, the affine transforms built from a matrix and an offset, and
 * the functions that fit or apply such transforms to shapes. A transform stands for mat * x + vec
 * with column vectors, and inversion, rotation and scaling about a point all follow from that
 * form. Elements travel to and from streams in row-major order, as nested brackets in text and as
 * a bare sequence in binary, through one pair of templates shared by the float and double
 * matrices. Assignment from a general ebs_Object checks the class id before casting, and the 2D
 * and 3D transforms accept each other there. The 3x3 rotation builders have counterparts that
 * recover tilt, tilt direction and spin from a matrix.
 */
#include "ets_SmallMats.h"

#include <cmath>
#include "ebs_ArrayForms.h"
#include "egc_Functions.h"
#include "ets_AltForm.h"
#include "ets_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Only the low 12 bits of an id select the table entry, so 0x1234 would look up entry 0x234.
	// The higher bits play no part in the lookup.
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }

	/** "( ( a, b ), ( c, d ) )" with nA x nA elements */
	template< class T > void ets_writeRowsText( esm_OutStream& outA, const T* aA, int32 nA )
	{
		outA.write( "( " );
		for( int32 rL = 0; rL < nA; rL++ )
		{
			outA.write( rL == 0 ? "( " : ", ( " );
			for( int32 cL = 0; cL < nA; cL++ )
			{
				if( cL > 0 ) outA.write( ", " );
				// Row-major index: for a 3x3 matrix, row 1 and column 2 give 1 * 3 + 2 = 5, which
				// is a23 in the callers' arrays.
				outA.write( aA[ rL * nA + cL ] );
			}
			outA.write( " )" );
		}
		outA.write( " )" );
	}

	// Mirror of the writer above, expecting the same brackets and commas in the same order. A
	// change to one layout has to be made in both.
	template< class T > void ets_readRowsText( esm_InStream& inA, T* aA, int32 nA )
	{
		inA.expect( "(" );
		for( int32 rL = 0; rL < nA; rL++ )
		{
			if( rL > 0 ) inA.expect( "," );
			inA.expect( "(" );
			for( int32 cL = 0; cL < nA; cL++ )
			{
				if( cL > 0 ) inA.expect( "," );
				inA.read( aA[ rL * nA + cL ] );
			}
			inA.expect( ")" );
		}
		inA.expect( ")" );
	}

	// The binary form carries neither the size nor the element type, so a reader must use the same
	// nA and T as the writer did.
	template< class T > void ets_writeElems( esm_OutStream& outA, const T* aA, int32 nA )
	{
		if( outA.isText() ) ets_writeRowsText( outA, aA, nA );
		else for( int32 iL = 0; iL < nA * nA; iL++ ) outA.write( aA[ iL ] );
	}

	template< class T > void ets_readElems( esm_InStream& inA, T* aA, int32 nA )
	{
		if( inA.isText() ) ets_readRowsText( inA, aA, nA );
		else for( int32 iL = 0; iL < nA * nA; iL++ ) inA.read( aA[ iL ] );
	}

	// Name table behind namesS further down, which ets_altType() uses to turn text into a
	// transform kind.
	const char* const ALT_NAMES[ 9 ] =
	{
		"ets_IDENTITY", "ets_TRANS", "ets_TRANS_SCALE", "ets_RIGID", "ets_LINEAR", "ets_TRANS_SCALE_XYZ", "ets_RIGID_MIRROR", "ets_RIGID_L2", "ets_RIGID_MIRROR_L2"
	};
}

// ---------------------------------------------------------------- 2x2

const ebs_ClassId& ets_Float2DMat::classId() const { return ets_cid( ets_Float2DMat_ID ); }

// The class check has to come first, because static_cast does not verify the real type of the
// object. The other assignments from ebs_Object in this file follow the same pattern.
ebs_Object& ets_Float2DMat::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_Float2DMat_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Float2DMat::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ets_Float2DMat& >( objectA ) );
}

esm_OutStream& ets_Float2DMat::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	float aL[ 4 ] = { a11, a12, a21, a22 };
	ets_writeElems( outA, aL, 2 );
	return outA;
}

// The elements go into a local array first, so if the stream throws halfway through them the
// matrix elements keep their old values.
esm_InStream& ets_Float2DMat::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	float aL[ 4 ];
	ets_readElems( inA, aL, 2 );
	a11 = aL[ 0 ]; a12 = aL[ 1 ]; a21 = aL[ 2 ]; a22 = aL[ 3 ];
	return inA;
}

// Inverts in place as the adjugate divided by the determinant. For diag( 2, 4 ) the determinant is
// 8, giving 4 / 8 = 0.5 and 2 / 8 = 0.25. A determinant of exactly zero yields the zero matrix and
// no error, so a caller that cares must test for it.
ets_Float2DMat& ets_Float2DMat::invert()
{
	float dL = det();
	if( dL == 0.0f )
	{
		a11 = a12 = a21 = a22 = 0.0f;
		return *this;
	}
	float invL = 1.0f / dL;
	// All four results are computed before any member is overwritten, since each one needs old
	// values.
	float b11L = a22 * invL, b12L = -a12 * invL, b21L = -a21 * invL, b22L = a11 * invL;
	a11 = b11L; a12 = b12L; a21 = b21L; a22 = b22L;
	return *this;
}

// Overwrites the matrix with a rotation by angleA radians that turns the x axis towards the y
// axis: a quarter turn takes (1, 0) to (0, 1).
ets_Float2DMat& ets_Float2DMat::rotation( float angleA )
{
	float cL = float( std::cos( double( angleA ) ) );
	float sL = float( std::sin( double( angleA ) ) );
	a11 = cL; a12 = -sL; a21 = sL; a22 = cL;
	return *this;
}

// Applied to a column vector, the product performs bA first and aA second.
ets_Float2DMat operator*( const ets_Float2DMat& aA, const ets_Float2DMat& bA )
{
	return ets_Float2DMat( aA.a11 * bA.a11 + aA.a12 * bA.a21, aA.a11 * bA.a12 + aA.a12 * bA.a22,
	                       aA.a21 * bA.a11 + aA.a22 * bA.a21, aA.a21 * bA.a12 + aA.a22 * bA.a22 );
}

// ---------------------------------------------------------------- 3x3

const ebs_ClassId& ets_Float3DMat::classId() const { return ets_cid( ets_Float3DMat_ID ); }

ets_Float3DMat& ets_Float3DMat::operator=( const ets_Float3DMat& mA )
{
	a11 = mA.a11; a12 = mA.a12; a13 = mA.a13;
	a21 = mA.a21; a22 = mA.a22; a23 = mA.a23;
	a31 = mA.a31; a32 = mA.a32; a33 = mA.a33;
	return *this;
}

ebs_Object& ets_Float3DMat::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_Float3DMat_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Float3DMat::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ets_Float3DMat& >( objectA ) );
}

esm_OutStream& ets_Float3DMat::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	float aL[ 9 ] = { a11, a12, a13, a21, a22, a23, a31, a32, a33 };
	ets_writeElems( outA, aL, 3 );
	return outA;
}

esm_InStream& ets_Float3DMat::read( esm_InStream& inA )
{
	// The base part is always read in binary, but in text only when detect() reports a nonzero id.
	// Bare rows without a class id in front are therefore accepted too.
	if( !inA.isText() || ebs_ClassId::detect( inA ).idE != 0 ) ebs_Object::read( inA );
	float aL[ 9 ];
	ets_readElems( inA, aL, 3 );
	*this = ets_Float3DMat( aL[ 0 ], aL[ 1 ], aL[ 2 ], aL[ 3 ], aL[ 4 ], aL[ 5 ], aL[ 6 ], aL[ 7 ], aL[ 8 ] );
	return inA;
}

// Builds a new matrix and leaves both operands alone, so a matrix can be multiplied by itself, as
// rotation() does.
ets_Float3DMat ets_Float3DMat::operator*( const ets_Float3DMat& mA ) const
{
	return ets_Float3DMat( a11 * mA.a11 + a12 * mA.a21 + a13 * mA.a31, a11 * mA.a12 + a12 * mA.a22 + a13 * mA.a32, a11 * mA.a13 + a12 * mA.a23 + a13 * mA.a33,
	                       a21 * mA.a11 + a22 * mA.a21 + a23 * mA.a31, a21 * mA.a12 + a22 * mA.a22 + a23 * mA.a32, a21 * mA.a13 + a22 * mA.a23 + a23 * mA.a33,
	                       a31 * mA.a11 + a32 * mA.a21 + a33 * mA.a31, a31 * mA.a12 + a32 * mA.a22 + a33 * mA.a32, a31 * mA.a13 + a32 * mA.a23 + a33 * mA.a33 );
}

ets_Float3DMat& ets_Float3DMat::operator+=( const ets_Float3DMat& mA )
{
	a11 += mA.a11; a12 += mA.a12; a13 += mA.a13;
	a21 += mA.a21; a22 += mA.a22; a23 += mA.a23;
	a31 += mA.a31; a32 += mA.a32; a33 += mA.a33;
	return *this;
}

ets_Float3DMat& ets_Float3DMat::operator*=( float sA )
{
	a11 *= sA; a12 *= sA; a13 *= sA;
	a21 *= sA; a22 *= sA; a23 *= sA;
	a31 *= sA; a32 *= sA; a33 *= sA;
	return *this;
}

bool ets_Float3DMat::operator==( const ets_Float3DMat& mA ) const
{
	return egc_floatEqual( a11, mA.a11 ) && egc_floatEqual( a12, mA.a12 ) && egc_floatEqual( a13, mA.a13 ) &&
	       egc_floatEqual( a21, mA.a21 ) && egc_floatEqual( a22, mA.a22 ) && egc_floatEqual( a23, mA.a23 ) &&
	       egc_floatEqual( a31, mA.a31 ) && egc_floatEqual( a32, mA.a32 ) && egc_floatEqual( a33, mA.a33 );
}

// Sum of the three forward diagonal products minus the three backward ones; diag( 2, 3, 4 ) gives
// 24.
float ets_Float3DMat::det() const
{
	return a11 * a22 * a33 + a12 * a23 * a31 + a13 * a21 * a32 - a11 * a23 * a32 - a12 * a21 * a33 - a13 * a22 * a31;
}

// Transposed cofactors divided by the determinant. Where the determinant is exactly zero, a
// default-constructed matrix is returned instead, without an error.
ets_Float3DMat ets_Float3DMat::inverse() const
{
	float dL = det();
	if( dL == 0.0f ) return ets_Float3DMat();
	float iL = 1.0f / dL;
	return ets_Float3DMat( ( a22 * a33 - a23 * a32 ) * iL, ( a13 * a32 - a12 * a33 ) * iL, ( a12 * a23 - a13 * a22 ) * iL,
	                       ( a23 * a31 - a21 * a33 ) * iL, ( a11 * a33 - a13 * a31 ) * iL, ( a13 * a21 - a11 * a23 ) * iL,
	                       ( a21 * a32 - a22 * a31 ) * iL, ( a12 * a31 - a11 * a32 ) * iL, ( a11 * a22 - a12 * a21 ) * iL );
}

// Scales the matrix so that its determinant has magnitude 1. A factor s changes a 3x3 determinant
// by s cubed, so s is the inverse cube root: a determinant of 8 gives 0.5, and 8 * 0.125 = 1. The
// logarithm needs the absolute value, so a mirroring matrix keeps its negative sign and ends at
// -1. A singular matrix is left unchanged.
ets_Float3DMat& ets_Float3DMat::normalize()
{
	float dL = det();
	if( dL == 0.0f ) return *this;
	float sL = float( std::exp( std::log( std::fabs( double( dL ) ) ) * -0.333333333333333 ) );
	return operator*=( sL );
}

ets_Float3DMat& ets_Float3DMat::toIdentity()
{
	return operator=( ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 ) );
}

ets_Float3DMat& ets_Float3DMat::zRotation( float angleA )
{
	float cL = float( std::cos( double( angleA ) ) );
	float sL = float( std::sin( double( angleA ) ) );
	return operator=( ets_Float3DMat( cL, -sL, 0, sL, cL, 0, 0, 0, 1 ) );
}

// Tilts the z axis by angleA towards the direction directionA in the xy plane, turning about the
// in-plane axis perpendicular to it. The third column is where the z axis ends up. With direction
// 0 and a quarter turn it becomes (1, 0, 0), while the y axis stays put.
ets_Float3DMat& ets_Float3DMat::tiltRotation( float directionA, float angleA )
{
	float spL = float( std::sin( double( directionA ) ) );
	float cpL = float( std::cos( double( directionA ) ) );
	float sbL = float( std::sin( double( angleA ) ) );
	float cbL = float( std::cos( double( angleA ) ) );
	float offL = spL * cpL * ( cbL - 1.0f );
	return operator=( ets_Float3DMat( spL * spL + cpL * cpL * cbL, offL, cpL * sbL,
	                                  offL, cpL * cpL + spL * spL * cbL, spL * sbL,
	                                  -cpL * sbL, -spL * sbL, cbL ) );
}

// Builds a rotation from a vector whose direction is the axis and whose length is the angle, using
// Rodrigues' formula I + sin(t)/t * S + (1 - cos(t))/t^2 * S^2. For (0, 0, pi/2) the S term puts 1
// into a21 and the squared term lowers a11 from 1 to 0, so x turns into y.
ets_Float3DMat& ets_Float3DMat::rotation( const ets_Float3DVec& rotVecA )
{
	toIdentity();
	float thetaL = float( rotVecA.norm() );
	// Both factors below divide by the angle, so a vanishing vector leaves with the identity
	// already set.
	if( std::fabs( thetaL ) < 1e-20f ) return *this;
	// Cross-product matrix of the rotation vector: sL * v equals rotVecA x v.
	ets_Float3DMat sL( 0, -rotVecA.z, rotVecA.y, rotVecA.z, 0, -rotVecA.x, -rotVecA.y, rotVecA.x, 0 );
	float f1L = float( std::sin( double( thetaL ) ) / double( thetaL ) );
	float theta2L = thetaL * thetaL;
	float f2L = float( ( 1.0 - std::cos( double( thetaL ) ) ) / double( theta2L ) );
	// A copy is scaled because the unscaled sL is still needed for the square.
	ets_Float3DMat s1L = sL;
	s1L *= f1L;
	ets_Float3DMat s2L = sL * sL;
	s2L *= f2L;
	operator+=( s1L );
	operator+=( s2L );
	return *this;
}

// Brings each column to unit length on its own, for example (3, 0, 4) to (0.6, 0, 0.8). Angles
// between the columns are not corrected, so a skewed matrix stays skewed.
ets_Float3DMat& ets_Float3DMat::normalizeColumns()
{
	ets_Float3DVec c1L( a11, a21, a31 ), c2L( a12, a22, a32 ), c3L( a13, a23, a33 );
	c1L.normalize();
	c2L.normalize();
	c3L.normalize();
	return operator=( ets_Float3DMat( c1L.x, c2L.x, c3L.x, c1L.y, c2L.y, c3L.y, c1L.z, c2L.z, c3L.z ) );
}

namespace
{
	// Rounding can push the cosine taken from a unit vector slightly past 1 or -1, where acos
	// would return NaN. Such values are mapped to the end angles 0 and pi.
	float ets_clampedAcos( float cA )
	{
		if( cA > 1.0f ) return 0.0f;
		if( cA < -1.0f ) return float( 3.141592653589793 );
		return float( std::acos( double( cA ) ) );
	}
}

// Angle between the z axis and its image, which is the third column. Normalising makes it
// independent of scale: (0, 3, 3) gives a z of about 0.7071 and so pi/4. A zero column has no
// direction and is reported as pi/2.
float ets_Float3DMat::tilt() const
{
	ets_Float3DVec cL( a13, a23, a33 );
	if( cL.norm2() == 0.0 ) return float( 3.141592653589793 / 2.0 );
	cL.normalize();
	return ets_clampedAcos( cL.z );
}

// Direction in the xy plane towards which the z axis leans. Below a tilt of 0.001 radians the
// in-plane part is too short to give a dependable direction, so 0 is returned.
float ets_Float3DMat::tiltDirection() const
{
	if( double( tilt() ) < 0.001 ) return 0.0f;
	ets_Float2DVec vL( a13, a23 );
	vL.normalize();
	float aL = ets_clampedAcos( vL.x );
	// acos covers only 0 to pi, so the sign of y selects the half plane: a direction of (0, -1)
	// gives -pi/2.
	return vL.y < 0.0f ? -aL : aL;
}

// Rotation that remains in the plane once the tilt has been undone. Tilting by the opposite angle
// in the same direction is the inverse tilt, so for a pure rotation pL turns only about z. The
// sums are the image of (1, 1), whose angle to (1, 1) is the result; a quarter turn gives (-1, 1).
float ets_Float3DMat::spin() const
{
	ets_Float3DMat rL;
	rL.tiltRotation( tiltDirection(), -tilt() );
	ets_Float3DMat pL = rL * *this;
	ets_Float2DVec sL( pL.a11 + pL.a12, pL.a21 + pL.a22 );
	return ets_Float2DVec( 1.0f, 1.0f ).angle( sL );
}

// ---------------------------------------------------------------- 3x3 array

const ebs_ClassId& ets_Float3DMatArr::classId() const { return ets_cid( ets_Float3DMatArr_ID ); }

ebs_Object& ets_Float3DMatArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_Float3DMatArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_Float3DMatArr::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const ets_Float3DMatArr& >( objectA ) );
}

esm_OutStream& ets_Float3DMatArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeLines( *this, outA );
	return outA;
}

esm_InStream& ets_Float3DMatArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// The label exists only in text and has to be consumed before ebs_readElements() takes over.
	if( inA.isText() ) inA.expect( "size =" );
	ebs_readElements( *this, inA, inA.isText() ? 1 : 42, "esm_InStream& ets_Float3DMatArr::read( esm_InStream& inA )" );
	return inA;
}

// ---------------------------------------------------------------- 2D and 3D affine transforms

const ebs_ClassId& ets_Float2DAlt::classId() const { return ets_cid( ets_Float2DAlt_ID ); }
const ebs_ClassId& ets_Float3DAlt::classId() const { return ets_cid( ets_Float3DAlt_ID ); }

// Keeps the upper left 2x2 block and the x and y offsets; whatever the 3D transform does with z is
// dropped.
ets_Float2DAlt& ets_Float2DAlt::operator=( const ets_Float3DAlt& altA )
{
	mat = ets_Float2DMat( altA.mat.a11, altA.mat.a12, altA.mat.a21, altA.mat.a22 );
	vec = ets_Float2DVec( altA.vec.x, altA.vec.y );
	return *this;
}

ebs_Object& ets_Float2DAlt::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_Float2DAlt_ID ) ) ) return operator=( static_cast< const ets_Float2DAlt& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_Float3DAlt_ID ) ) ) return operator=( static_cast< const ets_Float3DAlt& >( objectA ) );
	// Nothing is returned after this call, so it must leave by throwing.
	ebs_throwCannotConvert( "ebs_Object& ets_Float2DAlt::operator=( const ebs_Object& objectA )", objectA, classId() );
}

bool ets_Float2DAlt::operator==( const ebs_Object& objectA ) const
{
	return ets_altEqual( *this, objectA );
}

// Solving y = M x + v for x gives inverse(M) y - inverse(M) v, so the matrix must be inverted
// before the offset is computed from it. Scale 2 with offset (4, 6) becomes scale 0.5 with offset
// (-2, -3). A singular matrix collapses to zero, as in ets_Float2DMat::invert().
ets_Float2DAlt& ets_Float2DAlt::invert()
{
	mat.invert();
	ets_Float2DVec tL = mat * vec;
	vec = ets_Float2DVec( -tL.x, -tL.y );
	return *this;
}

ets_Float2DAlt& ets_Float2DAlt::toIdentity()
{
	mat = ets_Float2DMat( 1, 0, 0, 1 );
	vec = ets_Float2DVec( 0, 0 );
	return *this;
}

// The offset centerA - mat * centerA makes the centre a fixed point, so mat has to be set first.
ets_Float2DAlt& ets_Float2DAlt::rotation( float angleA, const ets_Float2DVec& centerA )
{
	mat.rotation( angleA );
	vec = centerA - mat * centerA;
	return *this;
}

// Scales about a fixed point. Scale 2 about (3, 1) gives the offset (3, 1) - (6, 2) = (-3, -1),
// and the centre maps to (6, 2) + (-3, -1) = (3, 1) again.
ets_Float2DAlt& ets_Float2DAlt::scale( float scaleA, const ets_Float2DVec& centerA )
{
	mat = ets_Float2DMat( scaleA, 0, 0, scaleA );
	vec = centerA - mat * centerA;
	return *this;
}

esm_OutStream& ets_Float2DAlt::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ets_writeAltBody( *this, outA );
	return outA;
}

esm_InStream& ets_Float2DAlt::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ets_readAltBody( *this, inA );
	return inA;
}

// Embeds the planar transform so that z passes through unchanged. Converting the result back to 2D
// restores the same elements.
ets_Float3DAlt& ets_Float3DAlt::operator=( const ets_Float2DAlt& altA )
{
	mat = ets_Float3DMat( altA.mat.a11, altA.mat.a12, 0, altA.mat.a21, altA.mat.a22, 0, 0, 0, 1 );
	vec = ets_Float3DVec( altA.vec.x, altA.vec.y, 0 );
	return *this;
}

ebs_Object& ets_Float3DAlt::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_Float3DAlt_ID ) ) ) return operator=( static_cast< const ets_Float3DAlt& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_Float2DAlt_ID ) ) ) return operator=( static_cast< const ets_Float2DAlt& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& ets_Float3DAlt::operator=( const ebs_Object& objectA )", objectA, classId() );
}

bool ets_Float3DAlt::operator==( const ebs_Object& objectA ) const
{
	return ets_altEqual( *this, objectA );
}

ets_Float3DAlt& ets_Float3DAlt::invert()
{
	mat.invert();
	ets_Float3DVec tL = mat * vec;
	vec = ets_Float3DVec( -tL.x, -tL.y, -tL.z );
	return *this;
}

ets_Float3DAlt& ets_Float3DAlt::toIdentity()
{
	mat.toIdentity();
	vec = ets_Float3DVec( 0, 0, 0 );
	return *this;
}

ets_Float3DAlt& ets_Float3DAlt::scale( float scaleA, const ets_Float3DVec& centerA )
{
	mat = ets_Float3DMat( scaleA, 0, 0, 0, scaleA, 0, 0, 0, scaleA );
	vec = centerA - mat * centerA;
	return *this;
}

esm_OutStream& ets_Float3DAlt::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ets_writeAltBody( *this, outA );
	return outA;
}

esm_InStream& ets_Float3DAlt::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// Text input may give a centre and a scale in place of the matrix and offset. They are turned
	// into the ordinary form at once by scale(), so write() later emits the common body and not
	// this short form.
	if( inA.isText() && inA.isNext( "center" ) )
	{
		inA.expect( "center =" );
		ets_Float3DVec cL;
		cL.read( inA );
		inA.expect( "scale =" );
		float sL = 0.0f;
		inA.read( sL );
		scale( sL, cL );
		return inA;
	}
	ets_readAltBody( *this, inA );
	return inA;
}

// ---------------------------------------------------------------- double matrices

const ebs_ClassId& ets_Double2DMat::classId() const { return ets_cid( ets_Double2DMat_ID ); }
const ebs_ClassId& ets_Double3DMat::classId() const { return ets_cid( ets_Double3DMat_ID ); }

// Unlike the float matrices, the double ones write no ebs_Object part before their elements, and
// their read functions accordingly expect none.
esm_OutStream& ets_Double2DMat::write( esm_OutStream& outA ) const
{
	double aL[ 4 ] = { a11, a12, a21, a22 };
	ets_writeElems( outA, aL, 2 );
	return outA;
}

esm_InStream& ets_Double2DMat::read( esm_InStream& inA )
{
	double aL[ 4 ];
	ets_readElems( inA, aL, 2 );
	a11 = aL[ 0 ]; a12 = aL[ 1 ]; a21 = aL[ 2 ]; a22 = aL[ 3 ];
	return inA;
}

esm_OutStream& ets_Double3DMat::write( esm_OutStream& outA ) const
{
	ets_writeElems( outA, aE, 3 );
	return outA;
}

// Elements are read straight into the member array, so an exception partway through leaves the
// earlier ones already replaced.
esm_InStream& ets_Double3DMat::read( esm_InStream& inA )
{
	ets_readElems( inA, aE, 3 );
	return inA;
}

bool ets_Double3DMat::operator==( const ets_Double3DMat& mA ) const
{
	for( int iL = 0; iL < 9; iL++ )
	{
		double maxL = std::fmax( std::fabs( aE[ iL ] ), std::fabs( mA.aE[ iL ] ) );
		// Written as a negated <= so that a NaN difference fails the test and the matrices count
		// as unequal.
		if( !( std::fabs( aE[ iL ] - mA.aE[ iL ] ) <= maxL * 0.0001 ) ) return false;
	}
	return true;
}

// ---------------------------------------------------------------- transform kinds

constexpr ebs_EnumNames< ets_AltType > ebs_EnumText< ets_AltType >::namesS( ALT_NAMES, 1,
	"ets_AltType ets_altType( ebs_String stringA ): invalid string '%s'",
	"ebs_String ets_string( ets_AltType altTypeA ): invalid type number '%i'" );

ets_AltType ets_altType( ebs_String stringA ) { return ebs_EnumText< ets_AltType >::namesS.value( stringA.cStr() ); }

ebs_String ets_string( ets_AltType altTypeA ) { return ebs_enumName( altTypeA ); }

// ---------------------------------------------------------------- shapes and transforms

ets_Float2DAlt ets_FloatRect::alt( const ets_FloatRect& rectA, ets_AltType altTypeA ) const
{
	ets_Float2DAlt aL;
	switch( altTypeA )
	{
		case ets_IDENTITY:
			aL.toIdentity();
			return aL;
		case ets_TRANS:
			aL.mat = ets_Float2DMat( 1, 0, 0, 1 );
			aL.vec = rectA.center() - center();
			return aL;
		// These four kinds share one result: a uniform scale from the ratio of the diagonals, plus
		// an offset that matches the centres. Mapping (0, 0)-(3, 4) onto (10, 10)-(16, 18) has
		// diagonals 5 and 10, so the scale is 2 and the offset is (13, 14) - (3, 4) = (10, 10).
		// With different aspect ratios the centres still coincide, but the corners do not.
		case ets_TRANS_SCALE:
		case ets_RIGID:
		case ets_LINEAR:
		case ets_RIGID_MIRROR:
		{
			float dL = diagonal();
			// Keeps the division defined for a rectangle shrunk to a point; the resulting scale
			// can then be enormous.
			if( std::fabs( dL ) < 1e-20f ) dL = 1e-20f;
			float sL = rectA.diagonal() / dL;
			ets_Float2DVec cL = center();
			aL.mat = ets_Float2DMat( sL, 0, 0, sL );
			aL.vec = rectA.center() - ets_Float2DVec( sL * cL.x, sL * cL.y );
			return aL;
		}
		default:
			throw ert_Error( "ets_Float2DAlt ets_FloatRect::alt( const ets_FloatRect& rectA, ets_AltType altTypeA ) const: altType '%s' is not handled",
			                 ets_string( altTypeA ).cStr() );
	}
}

ets_FloatRect& ets_FloatRect::map( const ets_VectorMap2D& mapA )
{
	vecMin = mapA * vecMin;
	vecMax = mapA * vecMax;
	return *this;
}

// Replaces the vertices in place, keeping their number and order.
ets_FloatPolygon& ets_FloatPolygon::map( const ets_VectorMap2D& mapA )
{
	for( int32 iL = 0; iL < size(); iL++ ) dataE[ iL ] = mapA * dataE[ iL ];
	return *this;
}

// Writes the two edges from p1 as the columns of aL and those of the target as bL; bL * inverse(
// aL ) then carries edge onto edge. For (0, 0), (1, 0), (0, 1) onto (5, 5), (7, 5), (5, 8), aL is
// the identity, the matrix is diag( 2, 3 ) and the offset is (5, 5). Only x and y take part.
ets_Float2DAlt ets_Triangle3D::alt( const ets_Triangle3D& triangleA ) const
{
	ets_Float2DMat aL( p2.x - p1.x, p3.x - p1.x, p2.y - p1.y, p3.y - p1.y );
	ets_Float2DMat bL( triangleA.p2.x - triangleA.p1.x, triangleA.p3.x - triangleA.p1.x,
	                   triangleA.p2.y - triangleA.p1.y, triangleA.p3.y - triangleA.p1.y );
	// If the corners lie on one line and the determinant is exactly zero, the inverse is the zero
	// matrix, and the final transform sends every point to triangleA.p1.
	aL.invert();
	ets_Float2DAlt rL;
	rL.mat = bL * aL;
	// The matrix only aligns the edges; this offset then places p1 on its counterpart, and the
	// other two corners follow.
	rL.vec = ets_Float2DVec( triangleA.p1.x, triangleA.p1.y ) - rL.mat * ets_Float2DVec( p1.x, p1.y );
	return rL;
}
