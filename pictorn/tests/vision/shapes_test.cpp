/*
 * Checks the geometry types: vectors, rectangles, polygons, triangles, lines and arrays of
 * vectors. The tests cover rounding, which borders count as inside, conversion between types and
 * the stored form. For the last, toText writes a value as text or binary and fromData reads it
 * into a new object, which is compared with the first. The literal texts fix the file format,
 * older headers included, so changing a writer or reader means checking both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "ebs_Init.h"
#include "esm_MemStream.h"
#include "ets_Init.h"
#include "ets_Shapes.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::toText;
using vision_test::fromData;

namespace
{
	class Shapes : public vision_test::InitAllTest {};

	// Gives the unit square counterclockwise with y pointing up, or clockwise if reversedA is set.
	// The direction decides the sign of the area and which edges count as inside.
	ets_FloatPolygon square( bool reversedA )
	{
		ets_FloatPolygon pL;
		ets_Float2DVec vL[ 4 ] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
		for( int iL = 0; iL < 4; iL++ ) pL.append( vL[ reversedA ? 3 - iL : iL ] );
		return pL;
	}
}

TEST_F( Shapes, VectorConversionsAndArithmetic )
{
	// Construction from floats cuts towards zero: -1.5 becomes -1 and 2.7 becomes 2.
	ets_Int2DVec tL( ets_Float2DVec( -1.5f, 2.7f ) );
	EXPECT_EQ( tL.x, -1 );
	EXPECT_EQ( tL.y, 2 );
	struct Case { ebs_FloatConvType type; int32 x, y; };
	// ebs_ROUND takes halves upwards, not away from zero: -1.5 gives -1 and 2.5 gives 3.
	for( const Case& cL : { Case{ ebs_ROUND, -1, 3 }, Case{ ebs_FLOOR, -2, 2 }, Case{ ebs_CEIL, -1, 3 } } )
	{
		ets_Int2DVec vL;
		vL.import( ets_Float2DVec( -1.5f, 2.5f ), cL.type );
		EXPECT_EQ( vL.x, cL.x );
		EXPECT_EQ( vL.y, cL.y );
	}
	// The values on either side of the handled types must throw instead of falling back to some
	// default.
	for( int32 badL : { 0, 4 } )
		EXPECT_EQ( errorOf( [ & ] { ets_Int2DVec().import( ets_Float2DVec(), ebs_FloatConvType( badL ) ); } ),
		           "ert_Error ets_Int2DVec& ets_Int2DVec::import( const ets_Float2DVec& float2DVecA, ebs_FloatConvType convTypeA ): unhandled conversion type" );
	ets_Int2DVec sL( 3, 4 );
	EXPECT_EQ( sL.norm2(), 25.0 );
	// 3 * 0.5 = 1.5 is cut to 1, as in the conversion from float.
	sL *= 0.5;
	EXPECT_EQ( sL.x, 1 );
	EXPECT_EQ( sL.y, 2 );

	ets_Float2DVec nL( 3, 4 );
	nL.normalize();
	EXPECT_FLOAT_EQ( nL.x, 0.6f );
	EXPECT_FLOAT_EQ( nL.y, 0.8f );
	ets_Float2DVec zL;
	// A zero vector has no direction and stays zero; dividing by its length would give NAN.
	zL.normalize();
	EXPECT_EQ( zL.x, 0.0f );
	ets_Float3DVec n3L( 0, 0, 2 );
	n3L.normalize();
	EXPECT_EQ( n3L.z, 1.0f );
	EXPECT_TRUE( ets_Float3DVec( 1, 0, 0 ).cross( ets_Float3DVec( 0, 1, 0 ) ) == ets_Float3DVec( 0, 0, 1 ) );

	// Equality has a tolerance: a difference of 0.00005 passes and 0.001 does not.
	EXPECT_TRUE( ets_Float2DVec( 1, 1 ) == ets_Float2DVec( 1.00005f, 1 ) );
	EXPECT_FALSE( ets_Float2DVec( 1, 1 ) == ets_Float2DVec( 1.001f, 1 ) );
	EXPECT_TRUE( ets_Float2DVec( 0, 0 ) == ets_Float2DVec( 0, 0 ) );

	struct AngleCase { float x, y; double angle; };
	// The angle is signed and positive counterclockwise; the opposite direction gives +pi, and a
	// zero vector gives 0.
	for( const AngleCase& cL : { AngleCase{ 0, 1, M_PI / 2 }, AngleCase{ 0, -1, -M_PI / 2 }, AngleCase{ -1, 0, M_PI }, AngleCase{ 0, 0, 0 }, AngleCase{ 1, 1, M_PI / 4 } } )
		EXPECT_NEAR( ets_Float2DVec( 1, 0 ).angle( ets_Float2DVec( cL.x, cL.y ) ), cL.angle, 1e-6 ) << cL.x << "," << cL.y;
}

TEST_F( Shapes, Rectangles )
{
	ets_IntRect aL( 0, 0, 2, 2 );
	// The larger minimum is 5 and the smaller maximum 2. The maximum is raised to 5, so rectangles
	// that do not meet give an empty one and not an inverted one.
	ets_IntRect iL = aL.intersection( ets_IntRect( 5, 5, 8, 8 ) );
	EXPECT_EQ( std::vector< int32 >( { iL.vecMin.x, iL.vecMin.y, iL.vecMax.x, iL.vecMax.y } ), std::vector< int32 >( { 5, 5, 5, 5 } ) );
	EXPECT_TRUE( iL.isEmpty() );
	ets_IntRect jL = ets_IntRect( 0, 0, 4, 4 ).intersection( ets_IntRect( 2, 1, 6, 3 ) );
	EXPECT_EQ( std::vector< int32 >( { jL.vecMin.x, jL.vecMin.y, jL.vecMax.x, jL.vecMax.y } ), std::vector< int32 >( { 2, 1, 4, 3 } ) );
	// The upper border is exclusive: x = 2 is outside while the corner 0, 0 is inside.
	EXPECT_FALSE( aL.inside( 2, 1 ) );
	EXPECT_TRUE( aL.inside( 0, 0 ) );

	ets_FloatRect fL( 0, 0, 10, 10 );
	// Shrinking by 6 would put the minimum at 6 and the maximum at 4; the result collapses to 4
	// instead of crossing over.
	fL.expand( -6 );
	EXPECT_TRUE( fL == ets_FloatRect( 4, 4, 4, 4 ) );
	ets_FloatRect gL( 0, 0, 10, 10 );
	gL.expand( 1 );
	EXPECT_TRUE( gL == ets_FloatRect( -1, -1, 11, 11 ) );
	// Scales about the centre: around 1, the half width grows from 1 to 2, which gives -1 to 3.
	EXPECT_TRUE( ets_FloatRect( 0, 0, 2, 2 ).scaled( 2 ) == ets_FloatRect( -1, -1, 3, 3 ) );
	EXPECT_FLOAT_EQ( ets_FloatRect( 0, 0, 3, 4 ).diagonal(), 5.0f );
	EXPECT_TRUE( ets_FloatRect( ets_Float2DVec( 5, 5 ), 2, 4 ) == ets_FloatRect( 4, 3, 6, 7 ) );
	ets_FloatRect rL;
	// Maps from the second rectangle to an area of 100 by 50: the corner 20 lies ( 20 - 10 ) / 20
	// = one half of the way along, which gives 50 and 25.
	rL.rescale( ets_FloatRect( 10, 10, 20, 20 ), ets_IntRect( 10, 10, 30, 30 ), 100, 50 );
	EXPECT_TRUE( rL == ets_FloatRect( 0, 0, 50, 25 ) );

	EXPECT_EQ( toText( ets_IntRect( 0, 0, 2, 2 ) ), "ets_IntRect vecMin = ( 0, 0 ) vecMax = ( 2, 2 ) " );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ets_FloatRect backL = fromData< ets_FloatRect >( toText( ets_FloatRect( 1.5f, 2, 3, 4 ), typeL ), typeL );
		EXPECT_TRUE( backL == ets_FloatRect( 1.5f, 2, 3, 4 ) );
		ets_FloatRectObj oL;
		oL.rect = ets_FloatRect( 1, 2, 3, 4 );
		EXPECT_TRUE( fromData< ets_FloatRectObj >( toText( oL, typeL ), typeL ).rect == oL.rect );
	}
	ets_FloatRect fromIntL;
	// The cast selects the assignment from a general object, which has to find out the source
	// class at run time.
	fromIntL = static_cast< const ebs_Object& >( ets_IntRect( 1, 2, 3, 4 ) );
	EXPECT_TRUE( fromIntL == ets_FloatRect( 1, 2, 3, 4 ) );
	ets_IntRect truncL;
	// This way cuts towards zero, 1.9 to 1 and -1.9 to -1, whereas import() below rounds as it is
	// told.
	truncL = static_cast< const ebs_Object& >( ets_FloatRect( 1.9f, -1.9f, 3, 4 ) );
	EXPECT_EQ( truncL.vecMin.x, 1 );
	EXPECT_EQ( truncL.vecMin.y, -1 );
	ets_IntRect importedL;
	importedL.import( ets_FloatRect( 1.5f, 1.4f, 2.5f, 2.6f ), ebs_ROUND );
	EXPECT_EQ( std::vector< int32 >( { importedL.vecMin.x, importedL.vecMin.y, importedL.vecMax.x, importedL.vecMax.y } ), std::vector< int32 >( { 2, 1, 3, 3 } ) );
}

TEST_F( Shapes, PolygonsAndTriangles )
{
	ets_FloatPolygon pL = square( false );
	EXPECT_FLOAT_EQ( pL.area(), 1.0f );
	EXPECT_FLOAT_EQ( square( true ).area(), -1.0f );
	EXPECT_TRUE( pL.boundingBox() == ets_FloatRect( 0, 0, 1, 1 ) );
	// Only some borders belong to the polygon: here right and bottom do, left and top do not. With
	// the corners reversed, top counts and bottom does not.
	EXPECT_TRUE( pL.inside( 1, 0.5f ) );
	EXPECT_TRUE( pL.inside( 0.5f, 0 ) );
	EXPECT_FALSE( pL.inside( 0, 0.5f ) );
	EXPECT_FALSE( pL.inside( 0.5f, 1 ) );
	ets_FloatPolygon revL = square( true );
	EXPECT_TRUE( revL.inside( 0.5f, 1 ) );
	EXPECT_FALSE( revL.inside( 0.5f, 0 ) );
	// Without points the box is inverted, with the largest float as minimum and its negative as
	// maximum, so its width means nothing.
	ets_FloatRect emptyBoxL = ets_FloatPolygon().boundingBox();
	EXPECT_EQ( emptyBoxL.vecMin.x, 3.4028234663852886e38f );
	EXPECT_EQ( emptyBoxL.vecMax.y, -3.4028234663852886e38f );

	ets_IntPolygon rectPolyL( ets_IntRect( 1, 2, 3, 4 ) );
	ASSERT_EQ( rectPolyL.size(), 4 );
	EXPECT_EQ( rectPolyL[ 1 ].x, 3 );
	EXPECT_EQ( rectPolyL[ 1 ].y, 2 );
	EXPECT_EQ( rectPolyL[ 3 ].x, 1 );
	EXPECT_EQ( rectPolyL[ 3 ].y, 4 );

	// p1 is left at the origin. The bottom edge is outside for this counterclockwise triangle and
	// inside for the clockwise one below, the reverse of the polygon rule.
	ets_Triangle3D tL;
	tL.p2 = ets_Float3DVec( 1, 0, 0 );
	tL.p3 = ets_Float3DVec( 0, 1, 0 );
	EXPECT_TRUE( tL.inside( ets_Float2DVec( 0.25f, 0.25f ) ) );
	EXPECT_FALSE( tL.inside( ets_Float2DVec( 0.5f, 0 ) ) );
	ets_Triangle3D cwL;
	cwL.p2 = ets_Float3DVec( 0, 1, 0 );
	cwL.p3 = ets_Float3DVec( 1, 0, 0 );
	EXPECT_TRUE( cwL.inside( ets_Float2DVec( 0.25f, 0.25f ) ) );
	EXPECT_TRUE( cwL.inside( ets_Float2DVec( 0.5f, 0 ) ) );
	EXPECT_TRUE( tL.boundingBox() == ets_FloatRect( 0, 0, 1, 1 ) );

	ets_Float3DVecArr ptsL;
	ptsL.append( ets_Float3DVec( 1, 2, 3 ) );
	ptsL.append( ets_Float3DVec( 4, 5, 6 ) );
	ets_Triangle3D sL;
	// Each index picks a point, and one may be used twice: 1, 0, 1 gives the second, first and
	// second point. With two points, index 2 is the first one refused.
	sL.set( ets_Int3DVec( 1, 0, 1 ), ptsL );
	EXPECT_TRUE( sL.p1 == ets_Float3DVec( 4, 5, 6 ) );
	EXPECT_EQ( errorOf( [ & ] { sL.set( ets_Int3DVec( 0, 2, 1 ), ptsL ); } ),
	           "ert_RangeError void ets_Triangle3D::set( const ets_Int3DVec& indicesA, const ets_Float3DVecArr& pointsA ): index 2 is outside [0, 2)" );

	EXPECT_EQ( toText( sL ), "ets_Triangle3D 1.00\n{\n\tp1 = ( 4, 5, 6 )\n\tp2 = ( 1, 2, 3 )\n\tp3 = ( 4, 5, 6 )\n}\n" );
	EXPECT_TRUE( fromData< ets_Triangle3D >( toText( sL ) ) == sL );
	EXPECT_TRUE( fromData< ets_Triangle3D >( toText( sL, esm_IO_BINARY ), esm_IO_BINARY ) == sL );
	ets_Triangle3D partL = sL;
	// Fields may be left out: p1 is not in the text and keeps the value it had before. The length
	// 40 leaves out the closing zero.
	esm_InMemStream inL( "ets_Triangle3D 1.00 { p2 = ( 1, 2, 3 ) }", 40, esm_IO_ASCII );
	partL.read( inL );
	EXPECT_TRUE( partL.p1 == sL.p1 );
	EXPECT_TRUE( partL.p2 == ets_Float3DVec( 1, 2, 3 ) );
	EXPECT_NE( errorOf( [] { fromData< ets_Triangle3D >( "ets_Triangle3D 1.00 { p1 = ( 1, 2, 3 )" ); } ).find( "'}' expected" ), std::string::npos );
}

TEST_F( Shapes, LinesAndArrays )
{
	// The second argument is a direction, not a point. The result is the distance along aL in
	// units of its direction, here 2; parallel lines give the largest float.
	ets_Line aL( ets_Double2DVec( 0, 0 ), ets_Double2DVec( 1, 0 ) );
	EXPECT_EQ( aL.intersect( ets_Line( ets_Double2DVec( 2, -1 ), ets_Double2DVec( 0, 1 ) ) ), 2.0 );
	EXPECT_EQ( aL.intersect( ets_Line( ets_Double2DVec( 0, 5 ), ets_Double2DVec( 2, 0 ) ) ), 3.4028234663852886e38 );

	ets_Int2DVecArr iL;
	iL.append( ets_Int2DVec( 1, 2 ) );
	iL.append( ets_Int2DVec( 3, 4 ) );
	EXPECT_EQ( toText( iL ), "ets_Int2DVecArr size = 2 ( ( 1, 2 ), ( 3, 4 ) )" );
	ets_Int2DVecArr backL = fromData< ets_Int2DVecArr >( toText( iL ) );
	ASSERT_EQ( backL.size(), 2 );
	EXPECT_EQ( backL[ 1 ].y, 4 );
	// The older header must stay readable although it is no longer written.
	ets_Int2DVecArr oldL = fromData< ets_Int2DVecArr >( "Int2DVec array size = 1 ( ( 5, 6 ) )" );
	ASSERT_EQ( oldL.size(), 1 );
	EXPECT_EQ( oldL[ 0 ].x, 5 );
	EXPECT_EQ( toText( ets_Int2DVecArr() ), "ets_Int2DVecArr size = 0 (  )" );
	EXPECT_EQ( fromData< ets_Int2DVecArr >( toText( ets_Int2DVecArr() ) ).size(), 0 );
	// An older binary form without class name: four zero bytes, the size 1, then x = 7 and y = 8.
	// The length 12 is given because the literal would otherwise end at its first zero.
	std::string headerlessL = std::string( 4, '\0' ) + std::string( "\x01\0\0\0\x07\0\0\0\x08\0\0\0", 12 );
	ets_Int2DVecArr oldBinL = fromData< ets_Int2DVecArr >( headerlessL, esm_IO_BINARY );
	ASSERT_EQ( oldBinL.size(), 1 );
	EXPECT_EQ( oldBinL[ 0 ].y, 8 );
	EXPECT_EQ( fromData< ets_Int2DVecArr >( toText( iL, esm_IO_BINARY ), esm_IO_BINARY ).size(), 2 );

	ets_Float3DVecArr f3L;
	f3L.append( ets_Float3DVec( 1, 2, 3 ) );
	EXPECT_EQ( toText( f3L ), "ets_Float3DVecArr size = 1 ( ( 1, 2, 3 ) )\n" );
	ets_Float2DVecArr f2L;
	// Converting to two dimensions drops z; the integer array further down is converted element by
	// element.
	f2L = static_cast< const ebs_Object& >( f3L );
	ASSERT_EQ( f2L.size(), 1 );
	EXPECT_TRUE( f2L[ 0 ] == ets_Float2DVec( 1, 2 ) );
	f2L = static_cast< const ebs_Object& >( iL );
	EXPECT_TRUE( f2L[ 1 ] == ets_Float2DVec( 3, 4 ) );
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( f3L ) = ets_FloatRect(); } ),
	           "ert_Error ebs_Object& ets_Float3DVecArr::operator=( const ebs_Object& objectA ): cannot convert class 'ets_FloatRect&' into 'ets_Float3DVecArr&'" );
	ets_FloatPolygon polyL;
	// The message names ets_Float2DVecArr although the target is a polygon, so the assignment of
	// the vector array does the work here.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( polyL ) = ets_FloatRect(); } ),
	           "ert_Error ebs_Object& ets_Float2DVecArr::operator=( const ebs_Object& objectA ): cannot convert class 'ets_FloatRect&' into 'ets_Float2DVecArr&'" );
	EXPECT_TRUE( fromData< ets_Float2DVecArr >( toText( f2L ) ) == f2L );
	ets_FloatPolygon sqL = square( false );
	EXPECT_EQ( toText( sqL ).substr( 0, 25 ), "ets_FloatPolygon size = 4" );
	EXPECT_TRUE( fromData< ets_FloatPolygon >( toText( sqL ) ) == sqL );
}
