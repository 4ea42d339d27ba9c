/*
 * Implements conversion, streaming, comparison and geometry for the small integer, float and
 * double vectors, and for a line given by start and direction. Streaming goes through shared
 * templates that choose between a bracketed text form and bare binary values by asking the stream.
 * Reading mirrors writing, so the order of components and labels has to change on both sides
 * together.
 */
#include "ets_Vectors.h"

#include <cmath>
#include "ert_Error.h"
#include "egc_Functions.h"
#include "ets_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }

	// Text looks like "( x, y )"; binary is the two values back to back with no marker. T is the
	// component type, so binary data must be read back with the same type.
	template< class T > void ets_write2( esm_OutStream& outA, T xA, T yA )
	{
		if( outA.isText() ) outA.write( "( " ).write( xA ).write( ", " ).write( yA ).write( " )" );
		else outA.write( xA ).write( yA );
	}

	template< class T > void ets_write3( esm_OutStream& outA, T xA, T yA, T zA )
	{
		if( outA.isText() ) outA.write( "( " ).write( xA ).write( ", " ).write( yA ).write( ", " ).write( zA ).write( " )" );
		else outA.write( xA ).write( yA ).write( zA );
	}

	// Values go straight into the caller's fields, so if a later step throws, xA may already have
	// changed.
	template< class T > void ets_read2( esm_InStream& inA, T& xA, T& yA )
	{
		if( !inA.isText() )
		{
			inA.read( xA ).read( yA );
			return;
		}
		inA.expect( "(" );
		inA.read( xA );
		inA.expect( "," );
		inA.read( yA );
		inA.expect( ")" );
	}

	template< class T > void ets_read3( esm_InStream& inA, T& xA, T& yA, T& zA )
	{
		if( !inA.isText() )
		{
			inA.read( xA ).read( yA ).read( zA );
			return;
		}
		inA.expect( "(" );
		inA.read( xA );
		inA.expect( "," );
		inA.read( yA );
		inA.expect( "," );
		inA.read( zA );
		inA.expect( ")" );
	}
}

// ---------------------------------------------------------------- integer vectors

ets_Int2DVec::ets_Int2DVec( const ets_Float2DVec& vecA ) : x( int32( vecA.x ) ), y( int32( vecA.y ) ) {}
// int32() cuts towards zero, so 1.7 becomes 1 and -1.7 becomes -1; import() offers other rounding.
// The value has to fit int32, since converting NaN or an out-of-range number is undefined.
ets_Int2DVec::ets_Int2DVec( const ets_Double2DVec& vecA ) : x( int32( vecA.x ) ), y( int32( vecA.y ) ) {}
ets_Int2DVec& ets_Int2DVec::operator=( const ets_Float2DVec& vecA ) { x = int32( vecA.x ); y = int32( vecA.y ); return *this; }
ets_Int2DVec& ets_Int2DVec::operator=( const ets_Double2DVec& vecA ) { x = int32( vecA.x ); y = int32( vecA.y ); return *this; }
const ebs_ClassId& ets_Int2DVec::classId() const { return ets_cid( ets_Int2DVec_ID ); }
esm_OutStream& ets_Int2DVec::write( esm_OutStream& outA ) const { ets_write2( outA, x, y ); return outA; }
esm_InStream& ets_Int2DVec::read( esm_InStream& inA ) { ets_read2( inA, x, y ); return inA; }

// Converts with a stated rounding. For -1.2, ebs_FLOOR gives -2 and ebs_CEIL gives -1. Halves go
// upwards under ebs_ROUND: 2.5 becomes 3 and -2.5 becomes -2. An unhandled type throws before x or
// y is written, so the vector keeps its old value.
ets_Int2DVec& ets_Int2DVec::import( const ets_Float2DVec& float2DVecA, ebs_FloatConvType convTypeA )
{
	// double matters for ebs_ROUND: the float just below 0.5 plus 0.5 would round up to 1 in float
	// arithmetic, while in double it stays below 1 and floors to 0.
	double xL = float2DVecA.x;
	double yL = float2DVecA.y;
	if( convTypeA == ebs_FLOOR ) { xL = std::floor( xL ); yL = std::floor( yL ); }
	else if( convTypeA == ebs_CEIL ) { xL = std::ceil( xL ); yL = std::ceil( yL ); }
	else if( convTypeA == ebs_ROUND ) { xL = std::floor( xL + 0.5 ); yL = std::floor( yL + 0.5 ); }
	else throw ert_Error( "ets_Int2DVec& ets_Int2DVec::import( const ets_Float2DVec& float2DVecA, ebs_FloatConvType convTypeA ): unhandled conversion type" );
	x = int32( xL );
	y = int32( yL );
	return *this;
}

const ebs_ClassId& ets_Int3DVec::classId() const { return ets_cid( ets_Int3DVec_ID ); }
esm_OutStream& ets_Int3DVec::write( esm_OutStream& outA ) const { ets_write3( outA, x, y, z ); return outA; }
esm_InStream& ets_Int3DVec::read( esm_InStream& inA ) { ets_read3( inA, x, y, z ); return inA; }

// ---------------------------------------------------------------- float vectors

ets_Float2DVec::ets_Float2DVec( const ets_Double2DVec& vecA ) : x( float( vecA.x ) ), y( float( vecA.y ) ) {}
const ebs_ClassId& ets_Float2DVec::classId() const { return ets_cid( ets_Float2DVec_ID ); }
esm_OutStream& ets_Float2DVec::write( esm_OutStream& outA ) const { ets_write2( outA, x, y ); return outA; }
esm_InStream& ets_Float2DVec::read( esm_InStream& inA ) { ets_read2( inA, x, y ); return inA; }
// Equality is whatever egc_floatEqual accepts for both components, unlike ets_Float2DMat, which
// uses plain ==.
bool ets_Float2DVec::operator==( const ets_Float2DVec& vecA ) const { return egc_floatEqual( x, vecA.x ) && egc_floatEqual( y, vecA.y ); }
double ets_Float2DVec::norm() const { return std::sqrt( norm2() ); }

ets_Float2DVec& ets_Float2DVec::normalize()
{
	double lenL = norm();
	// A zero vector has no direction and is returned unchanged, which also avoids dividing by
	// zero; callers cannot assume length 1 afterwards. Otherwise ( 3, 4 ) has length 5 and becomes
	// about ( 0.6, 0.8 ).
	if( lenL == 0.0 ) return *this;
	float fL = float( 1.0 / lenL );
	x *= fL;
	y *= fL;
	return *this;
}

// Signed angle in radians that turns this vector towards vecA, positive from x towards y: from (
// 1, 0 ) to ( 0, 1 ) it is about 1.571, and the other way round about -1.571. The cosine gives the
// size and the cross product the sign.
float ets_Float2DVec::angle( const ets_Float2DVec& vecA ) const
{
	float aaL = x * x + y * y;
	float bbL = vecA.x * vecA.x + vecA.y * vecA.y;
	// The product is formed in double because it can leave float range although its root does not:
	// 1e30 times 1e30 is 1e60, whose root is 1e30 again.
	float pL = float( std::sqrt( double( aaL ) * double( bbL ) ) );
	// With a zero vector the angle is undefined; 0 is returned and the division below is skipped.
	if( pL == 0.0f ) return 0.0f;
	float cL = ( x * vecA.x + y * vecA.y ) / pL;
	float angleL;
	// Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos would
	// return NaN, so those cases get the limit angle directly.
	if( cL > 1.0f ) angleL = 0.0f;
	else if( cL < -1.0f ) angleL = float( 3.141592653589793 );
	else angleL = float( std::acos( double( cL ) ) );
	// acos yields 0 to pi and cannot tell the two turning directions apart. For exactly opposite
	// vectors such as ( 1, 0 ) and ( -1, 0 ) the cross product is 0, so the result stays +pi.
	if( x * vecA.y - y * vecA.x < 0.0f ) angleL = -angleL;
	return angleL;
}

ets_Float3DVec::ets_Float3DVec( const ets_Double3DVec& vecA ) : x( float( vecA.x ) ), y( float( vecA.y ) ), z( float( vecA.z ) ) {}
ets_Float3DVec& ets_Float3DVec::operator=( const ets_Double3DVec& vecA ) { x = float( vecA.x ); y = float( vecA.y ); z = float( vecA.z ); return *this; }
const ebs_ClassId& ets_Float3DVec::classId() const { return ets_cid( ets_Float3DVec_ID ); }
esm_OutStream& ets_Float3DVec::write( esm_OutStream& outA ) const { ets_write3( outA, x, y, z ); return outA; }
esm_InStream& ets_Float3DVec::read( esm_InStream& inA ) { ets_read3( inA, x, y, z ); return inA; }
bool ets_Float3DVec::operator==( const ets_Float3DVec& vecA ) const
{
	return egc_floatEqual( x, vecA.x ) && egc_floatEqual( y, vecA.y ) && egc_floatEqual( z, vecA.z );
}
double ets_Float3DVec::norm() const { return std::sqrt( norm2() ); }

ets_Float3DVec& ets_Float3DVec::normalize()
{
	// The length is narrowed before the test, so one too small for float becomes 0 and the vector
	// is left as it is.
	float lenL = float( norm() );
	if( lenL == 0.0f ) return *this;
	float fL = 1.0f / lenL;
	x *= fL;
	y *= fL;
	z *= fL;
	return *this;
}

// ---------------------------------------------------------------- double vectors

const ebs_ClassId& ets_Double2DVec::classId() const { return ets_cid( ets_Double2DVec_ID ); }
esm_OutStream& ets_Double2DVec::write( esm_OutStream& outA ) const { ets_write2( outA, x, y ); return outA; }
esm_InStream& ets_Double2DVec::read( esm_InStream& inA ) { ets_read2( inA, x, y ); return inA; }
double ets_Double2DVec::norm() const { return std::sqrt( norm2() ); }

ets_Double2DVec& ets_Double2DVec::normalize()
{
	double lenL = norm();
	// Same zero rule as in the float versions, but length and factor stay in double throughout.
	if( lenL == 0.0 ) return *this;
	double fL = 1.0 / lenL;
	x *= fL;
	y *= fL;
	return *this;
}

const ebs_ClassId& ets_Double3DVec::classId() const { return ets_cid( ets_Double3DVec_ID ); }
esm_OutStream& ets_Double3DVec::write( esm_OutStream& outA ) const { ets_write3( outA, x, y, z ); return outA; }
esm_InStream& ets_Double3DVec::read( esm_InStream& inA ) { ets_read3( inA, x, y, z ); return inA; }

// ---------------------------------------------------------------- line

const ebs_ClassId& ets_Line::classId() const { return ets_cid( ets_Line_ID ); }

// Text output puts "start = " and "direction = " on separate lines, each followed by the vector's
// own text form; binary output is the two vectors without labels.
esm_OutStream& ets_Line::write( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( "start = " );
		start.write( outA );
		outA.write( "\ndirection = " );
		direction.write( outA );
		outA.write( "\n" );
	}
	else
	{
		start.write( outA );
		direction.write( outA );
	}
	return outA;
}

// Start comes before direction in both forms, as write() lays them out. The labels are expected in
// text alone, since binary data has none.
esm_InStream& ets_Line::read( esm_InStream& inA )
{
	if( inA.isText() ) inA.expect( "start = " );
	start.read( inA );
	if( inA.isText() ) inA.expect( "direction = " );
	direction.read( inA );
	return inA;
}

// Returns the factor t for which start + t * direction lies on lineA, not a point. t counts in
// lengths of direction, and a negative t lies behind start.
double ets_Line::intersect( const ets_Line& lineA ) const
{
	// nL is perpendicular to lineA's direction, so multiplying by it removes the unknown position
	// along lineA. From start ( 0, 0 ) along ( 2, 0 ) to a line through ( 3, -1 ) along ( 0, 1 ):
	// nL is ( -1, 0 ), denL is -2, numL is -3 and t is 1.5.
	ets_Double2DVec nL( -lineA.direction.y, lineA.direction.x );
	double denL = direction * nL;
	double numL = ( lineA.start - start ) * nL;
	// Parallel lines, coincident ones included, make denL zero or nearly so. Instead of dividing,
	// the function returns this huge positive value, which callers have to recognise as no single
	// intersection.
	if( std::fabs( denL ) < 2.938736052218037e-39 ) return 3.4028234663852886e38;
	return numL / denL;
}
