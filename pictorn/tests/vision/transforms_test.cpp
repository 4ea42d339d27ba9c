/*
 * Checks the 2D and 3D matrices and transforms, and the shapes that derive a transform from a pair
 * of rectangles or triangles. Inputs are small enough to work out by hand: exact results are
 * compared with ==, results that pass through angles with a tolerance. Stream checks write a
 * value, read it back in text and binary form and compare. Error checks run a lambda through
 * errorOf and compare the message text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "esm_MemStream.h"
#include "ets_SmallMats.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::toText;
using vision_test::fromData;

namespace
{
	class Transforms : public vision_test::InitAllTest {};

	void expectNear( const ets_Float2DVec& aA, float xA, float yA )
	{
		EXPECT_NEAR( aA.x, xA, 1e-5 );
		EXPECT_NEAR( aA.y, yA, 1e-5 );
	}
}

TEST_F( Transforms, TwoByTwo )
{
	// The determinant is 1 * 4 - 2 * 3 = -2, and the inverse ( 4, -2, -3, 1 ) / -2 has only values
	// that a float holds exactly, so == is enough.
	ets_Float2DMat mL( 1, 2, 3, 4 );
	EXPECT_EQ( mL.det(), -2.0f );
	mL.invert();
	EXPECT_TRUE( mL == ets_Float2DMat( -2, 1, 1.5f, -0.5f ) );
	// The second row is twice the first, so the determinant is 0. Inverting such a matrix gives
	// all zeros, not an error.
	ets_Float2DMat sL( 1, 2, 2, 4 );
	sL.invert();
	EXPECT_TRUE( sL == ets_Float2DMat( 0, 0, 0, 0 ) );

	ets_Float2DAlt rL;
	// A quarter turn about ( 1, 1 ): the offset ( 1, 0 ) of the point ( 2, 1 ) becomes ( 0, 1 ),
	// which gives ( 1, 2 ).
	rL.rotation( float( M_PI / 2 ), ets_Float2DVec( 1, 1 ) );
	expectNear( rL * ets_Float2DVec( 2, 1 ), 1, 2 );
	rL.invert();
	expectNear( rL * ets_Float2DVec( 1, 2 ), 2, 1 );
	// A default transform is all zero and sends each point to the origin; it becomes the identity
	// only through toIdentity().
	ets_Float2DAlt zL;
	expectNear( zL * ets_Float2DVec( 7, 8 ), 0, 0 );
	zL.toIdentity();
	expectNear( zL * ets_Float2DVec( 7, 8 ), 7, 8 );
	ets_Float2DAlt scL;
	// The centre ( 1, 1 ) stays fixed: 1 + 2 * ( 2 - 1 ) = 3.
	scL.scale( 2, ets_Float2DVec( 1, 1 ) );
	expectNear( scL.map( ets_Float2DVec( 2, 2 ) ), 3, 3 );

	ets_Float2DAlt aL( ets_Float2DVec( 5, 6 ), ets_Float2DMat( 1, 2, 3, 4 ) );
	ets_Float3DAlt a3L( aL );
	EXPECT_TRUE( a3L.mat == ets_Float3DMat( 1, 2, 0, 3, 4, 0, 0, 0, 1 ) );
	EXPECT_TRUE( a3L.vec == ets_Float3DVec( 5, 6, 0 ) );
	EXPECT_TRUE( a3L.toFloat2DAlt() == aL );
	EXPECT_EQ( toText( aL ), "ets_Float2DAlt mat = ets_Float2DMat ( ( 1, 2 ), ( 3, 4 ) )\nvec = ( 5, 6 )\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_TRUE( fromData< ets_Float2DAlt >( toText( aL, typeL ), typeL ) == aL );
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( aL ) = ets_FloatRect(); } ),
	           "ert_Error ebs_Object& ets_Float2DAlt::operator=( const ebs_Object& objectA ): cannot convert class 'ets_FloatRect&' into 'ets_Float2DAlt&'" );
}

TEST_F( Transforms, ThreeByThree )
{
	ets_Float3DMat dL( 2, 0, 0, 0, 2, 0, 0, 0, 2 );
	dL.normalize();
	EXPECT_TRUE( dL == ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 ) );
	// One zero row makes normalize() leave the whole matrix as it was, the other rows included.
	ets_Float3DMat zeroRowL( 1, 2, 3, 0, 0, 0, 4, 5, 6 );
	ets_Float3DMat keepL = zeroRowL;
	zeroRowL.normalize();
	EXPECT_TRUE( zeroRowL == keepL );

	ets_Float3DMat rotL, zL;
	rotL.rotation( ets_Float3DVec( 0, 0, float( M_PI / 2 ) ) );
	zL.zRotation( float( M_PI / 2 ) );
	// The offset of an element from a11 in rotL picks the same element in zL, which relies on both
	// matrices storing their elements in the same order.
	for( float* pL : { &rotL.a11, &rotL.a12, &rotL.a21, &rotL.a33 } )
		EXPECT_NEAR( *pL, *( &zL.a11 + ( pL - &rotL.a11 ) ), 1e-6 );
	ets_Float3DMat idL;
	idL.rotation( ets_Float3DVec( 0, 0, 0 ) );
	EXPECT_TRUE( idL == ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 ) );

	ets_Float3DMat tL, sL;
	tL.tiltRotation( 0.3f, 0.2f );
	sL.zRotation( 0.5f );
	// The factor order matters: with the tilt on the left, the three angles can be read back
	// separately.
	ets_Float3DMat mL = tL * sL;
	EXPECT_NEAR( mL.tilt(), 0.2f, 1e-4 );
	EXPECT_NEAR( mL.tiltDirection(), 0.3f, 1e-4 );
	EXPECT_NEAR( mL.spin(), 0.5f, 1e-4 );
	EXPECT_EQ( sL.tilt(), 0.0f );
	EXPECT_EQ( sL.tiltDirection(), 0.0f );
	EXPECT_NEAR( sL.spin(), 0.5f, 1e-4 );

	ets_Float3DMat aL( 4, 7, 2, 3, 6, 1, 2, 5, 3 );
	ets_Float3DMat pL = aL * aL.inverse();
	EXPECT_NEAR( pL.a11, 1.0f, 1e-5 );
	EXPECT_NEAR( pL.a12, 0.0f, 1e-5 );
	EXPECT_NEAR( pL.a33, 1.0f, 1e-5 );
	EXPECT_TRUE( ets_Float3DMat( 1, 2, 3, 2, 4, 6, 0, 0, 1 ).inverse() == ets_Float3DMat() );

	// The text may give a centre and a scale instead of a matrix and vector. Points then map to
	// centre + 2 * ( point - centre ), so y is 2 + 2 * ( 1 - 2 ) = 0.
	ets_Float3DAlt cL = fromData< ets_Float3DAlt >( "ets_Float3DAlt center = ( 1, 2, 3 ) scale = 2" );
	ets_Float3DVec vL = cL * ets_Float3DVec( 1, 1, 1 );
	EXPECT_TRUE( vL == ets_Float3DVec( 1, 0, -1 ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_TRUE( fromData< ets_Float3DAlt >( toText( cL, typeL ), typeL ) == cL );
	EXPECT_NE( errorOf( [] { fromData< ets_Float3DAlt >( "ets_Float3DAlt vec = ( 1, 2, 3 )" ); } ).find( "expected 'mat ='" ), std::string::npos );

	ets_Float3DMatArr arrL;
	arrL.size( 2 );
	arrL[ 1 ] = aL;
	ets_Float3DMatArr backL = fromData< ets_Float3DMatArr >( toText( arrL ) );
	ASSERT_EQ( backL.size(), 2 );
	EXPECT_TRUE( backL[ 1 ] == aL );
	EXPECT_EQ( fromData< ets_Float3DMatArr >( toText( arrL, esm_IO_BINARY ), esm_IO_BINARY ).size(), 2 );

	ets_Double3DMat d3L;
	// Fractions such as 1 / 3 use the full precision of a double, so a detour through float would
	// show up in the exact comparison below.
	for( int iL = 0; iL < 9; iL++ ) d3L.aE[ iL ] = 1.0 / ( iL + 3 );
	esm_OutMemStream outL( esm_IO_BINARY );
	d3L.write( outL );
	EXPECT_EQ( outL.tellp(), 72 );
	esm_InMemStream inL( outL.data(), 72, esm_IO_BINARY );
	ets_Double3DMat r3L;
	r3L.read( inL );
	for( int iL = 0; iL < 9; iL++ ) EXPECT_EQ( r3L.aE[ iL ], d3L.aE[ iL ] );
	EXPECT_TRUE( r3L == d3L );
	esm_OutMemStream textL( esm_IO_ASCII );
	ets_Double2DMat( 1, 2, 3, 4 ).write( textL );
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( textL.data() ), size_t( textL.tellp() ) ), "( ( 1, 2 ), ( 3, 4 ) )" );
}

TEST_F( Transforms, ShapesAndKinds )
{
	ets_FloatRect aL( 0, 0, 2, 2 ), bL( 10, 10, 14, 14 );
	ets_Float2DAlt sL = aL.alt( bL, ets_TRANS_SCALE );
	EXPECT_TRUE( sL.mat == ets_Float2DMat( 2, 0, 0, 2 ) );
	expectNear( sL.vec, 10, 10 );
	// ets_TRANS only moves the centre, from ( 1, 1 ) to ( 12, 12 ), and ignores the different
	// sizes.
	ets_Float2DAlt tL = aL.alt( bL, ets_TRANS );
	EXPECT_TRUE( tL.mat == ets_Float2DMat( 1, 0, 0, 1 ) );
	expectNear( tL.vec, 11, 11 );
	EXPECT_EQ( errorOf( [ & ] { aL.alt( bL, ets_TRANS_SCALE_XYZ ); } ),
	           "ert_Error ets_Float2DAlt ets_FloatRect::alt( const ets_FloatRect& rectA, ets_AltType altTypeA ) const: altType 'ets_TRANS_SCALE_XYZ' is not handled" );
	ets_FloatRect mappedL = aL;
	mappedL.map( sL );
	EXPECT_TRUE( mappedL == bL );

	EXPECT_EQ( ets_altType( "ets_RIGID" ), ets_RIGID );
	EXPECT_EQ( errorOf( [] { ets_altType( "RIGID" ); } ), "ert_Error ets_AltType ets_altType( ebs_String stringA ): invalid string 'RIGID'" );
	for( int32 badL : { 0, 10 } )
		EXPECT_NE( errorOf( [ & ] { ets_string( ets_AltType( badL ) ); } ).find( "invalid type number" ), std::string::npos );
	esm_InMemStream kindL( " ets_LINEAR x", 13, esm_IO_ASCII );
	ets_AltType kL = ets_IDENTITY;
	kindL >> kL;
	EXPECT_EQ( kL, ets_LINEAR );

	// p1 of fromL stays at its default, the origin, which must land on ( 1, 1 ).
	ets_Triangle3D fromL, toL;
	fromL.p2 = ets_Float3DVec( 1, 0, 0 );
	fromL.p3 = ets_Float3DVec( 0, 1, 0 );
	toL.p1 = ets_Float3DVec( 1, 1, 0 );
	toL.p2 = ets_Float3DVec( 3, 1, 0 );
	toL.p3 = ets_Float3DVec( 1, 3, 0 );
	ets_Float2DAlt triL = fromL.alt( toL );
	EXPECT_TRUE( triL.mat == ets_Float2DMat( 2, 0, 0, 2 ) );
	expectNear( triL.vec, 1, 1 );
	// The three corners lie on one line, so no unique map exists. The result has a zero matrix and
	// sends each point to the first target corner.
	ets_Triangle3D flatL;
	flatL.p2 = ets_Float3DVec( 1, 1, 0 );
	flatL.p3 = ets_Float3DVec( 2, 2, 0 );
	ets_Float2DAlt degL = flatL.alt( toL );
	EXPECT_TRUE( degL.mat == ets_Float2DMat( 0, 0, 0, 0 ) );
	expectNear( degL * ets_Float2DVec( 5, 5 ), 1, 1 );

	ets_FloatPolygon polyL;
	polyL.append( ets_Float2DVec( 0, 0 ) );
	polyL.append( ets_Float2DVec( 1, 0 ) );
	polyL.map( sL );
	expectNear( polyL[ 1 ], 12, 10 );
}
