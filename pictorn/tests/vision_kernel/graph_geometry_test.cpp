// Geometry of spatial graphs: moving, turning and scaling node groups with the principal
// matrix bookkeeping, centre, convex hull (against OpenCV), point clusters and painting.

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "egp_SpatialGraph.h"
#include "ets_Shapes.h"
#include "opencv_reference.h"
#include "test_graphics.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class GraphGeometryTest : public InitAllTest
	{
	};

	egp_SpatialGraph graph( std::initializer_list< ets_Float3DVec > posA, std::initializer_list< uint32 > bitsA = {} )
	{
		egp_SpatialGraph gL;
		auto bL = bitsA.begin();
		for( const ets_Float3DVec& pL : posA )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.posE = pL;
			if( bL != bitsA.end() ) nL.groupBFE = *bL++;
		}
		gL.principalMatE = ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 );
		return gL;
	}

	void expectPos( const egp_SpatialGraph& gA, int32 iA, float xA, float yA, float zA )
	{
		EXPECT_NEAR( gA.node( iA ).posE.x, xA, 1e-5 ) << "node " << iA;
		EXPECT_NEAR( gA.node( iA ).posE.y, yA, 1e-5 ) << "node " << iA;
		EXPECT_NEAR( gA.node( iA ).posE.z, zA, 1e-5 ) << "node " << iA;
	}

	std::vector< std::pair< float, float > > points( const ets_FloatPolygon& polyA )
	{
		std::vector< std::pair< float, float > > vL;
		for( int32 iL = 0; iL < polyA.size(); iL++ ) vL.emplace_back( polyA[ iL ].x, polyA[ iL ].y );
		return vL;
	}
}

TEST_F( GraphGeometryTest, MovingGroups )
{
	egp_SpatialGraph gL = graph( { { 1, 2, 3 }, { 4, 5, 6 } }, { 0x80000001u, 0x80000002u } );
	gL.translate( ets_Float3DVec( 10, 10, 10 ), 0x4u );
	expectPos( gL, 0, 1, 2, 3 );
	gL.translate( ets_Float3DVec( 1, 1, 1 ), 0x1u );
	expectPos( gL, 0, 2, 3, 4 );
	expectPos( gL, 1, 4, 5, 6 );
	gL.translate( ets_Float3DVec( 1, 0, 0 ), 0x80000000u );
	expectPos( gL, 1, 5, 5, 6 );
	gL.translateXY( ets_Float2DVec( 0, 2 ), 0x2u );
	expectPos( gL, 1, 5, 7, 6 );
}

TEST_F( GraphGeometryTest, TurningAndScalingKeepTheMatrixInStep )
{
	egp_SpatialGraph gL = graph( { { 1, 0, 5 }, { 0, 2, 1 } } );
	gL.rotateZ( M_PI / 2, ets_Float3DVec(), gL, 0xFFFFFFFFu );
	expectPos( gL, 0, 0, 1, 5 );
	expectPos( gL, 1, -2, 0, 1 );
	EXPECT_NEAR( gL.principalMatE.a21, 1.0f, 1e-6 );
	EXPECT_NEAR( gL.principalMatE.a12, -1.0f, 1e-6 );

	// a group missing a node leaves the matrix alone; rotateZ leaves other nodes untouched
	egp_SpatialGraph hL = graph( { { 1, 0, 0 }, { 3, 0, 0 } }, { 0x80000001u, 0x80000002u } );
	egp_SpatialGraph srcL = graph( { { 1, 0, 0 }, { 7, 7, 7 } } );
	hL.rotateZ( M_PI, ets_Float3DVec(), srcL, 0x1u );
	expectPos( hL, 0, -1, 0, 0 );
	expectPos( hL, 1, 3, 0, 0 );
	EXPECT_FLOAT_EQ( hL.principalMatE.a11, 1.0f );

	// rotate and scale take the source position for nodes outside the group
	egp_SpatialGraph rL = graph( { { 2, 0, 0 }, { 0, 0, 0 } }, { 0x80000001u, 0x80000002u } );
	rL.scale( 3.0f, ets_Float3DVec( 1, 0, 0 ), srcL, 0x1u );
	expectPos( rL, 0, 1, 0, 0 );
	expectPos( rL, 1, 7, 7, 7 );
	EXPECT_FLOAT_EQ( rL.principalMatE.a11, 1.0f );
	rL.scale( 2.0f, ets_Float3DVec( 1, 0, 0 ), rL, 0xFFFFFFFFu );
	EXPECT_FLOAT_EQ( rL.principalMatE.a22, 2.0f );
	expectPos( rL, 1, 13, 14, 14 );
	rL.rotate( ets_Float3DMat( 0, -1, 0, 1, 0, 0, 0, 0, 1 ), ets_Float3DVec( 1, 0, 0 ), rL, 0xFFFFFFFFu );
	expectPos( rL, 1, 1 - 14, 12, 14 );
	EXPECT_FLOAT_EQ( rL.principalMatE.a12, -2.0f );

	egp_SpatialGraph smallL = graph( { { 1, 0, 0 } } );
	EXPECT_NE( errorOf( [ & ] { rL.rotateZ( 1.0, ets_Float3DVec(), smallL, 0xFFFFFFFFu ); } ).find( "source graph has 1 nodes, 2 needed" ), std::string::npos );
}

TEST_F( GraphGeometryTest, MapsTransformsAndRescaling )
{
	const ets_Float3DAlt altL( ets_Float3DVec( 1, 2, 3 ), ets_Float3DMat( 2, 0, 0, 0, 2, 0, 0, 0, 2 ) );
	egp_SpatialGraph srcL = graph( { { 1, 1, 1 }, { 2, 0, 0 } }, { 0x80000001u, 0x80000002u } );
	srcL.principalMatE = ets_Float3DMat( 0, -1, 0, 1, 0, 0, 0, 0, 1 );

	// another layout: assigned first; the whole graph composes the matrix
	egp_SpatialGraph gL = graph( { { 9, 9, 9 } } );
	gL.transform( altL, srcL, 0xFFFFFFFFu );
	ASSERT_EQ( gL.nodeCount(), 2 );
	expectPos( gL, 0, 3, 4, 5 );
	expectPos( gL, 1, 5, 2, 3 );
	EXPECT_FLOAT_EQ( gL.principalMatE.a12, -2.0f );
	// a group missing a node: that node takes the source position and the matrix stays
	gL.principalMatE = ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 );
	gL.transform( altL, srcL, 0x1u );
	expectPos( gL, 1, 2, 0, 0 );
	EXPECT_FLOAT_EQ( gL.principalMatE.a12, 0.0f );

	// map: positions and, for the whole graph, the matrix columns (with the translation)
	egp_SpatialGraph mL = graph( { { 1, 0, 0 } } );
	mL.map( altL, 0xFFFFFFFFu );
	expectPos( mL, 0, 3, 2, 3 );
	EXPECT_FLOAT_EQ( mL.principalMatE.a11, 3.0f );
	EXPECT_FLOAT_EQ( mL.principalMatE.a21, 2.0f );
	egp_SpatialGraph xyL = graph( { { 1, 0, 7 } } );
	xyL.mapXY( ets_Float2DAlt( ets_Float2DVec( 1, 1 ), ets_Float2DMat( 1, 0, 0, 1 ) ), 0xFFFFFFFFu );
	expectPos( xyL, 0, 2, 1, 0 );
	EXPECT_FLOAT_EQ( xyL.principalMatE.a33, 1.0f );
	EXPECT_FLOAT_EQ( xyL.principalMatE.a13, 1.0f );

	// rescale: the rectangle (10, 20)-(30, 60) onto 40 x 20
	egp_SpatialGraph rL;
	rL.rescale( graph( { { 20, 40, 4 } } ), ets_IntRect( 10, 20, 30, 60 ), 40, 20 );
	expectPos( rL, 0, 20, 10, 4 * ( 2.0f + 0.5f ) / 2 );
}

TEST_F( GraphGeometryTest, CentreAndClusters )
{
	egp_SpatialGraph gL = graph( { { 0, 0, 0 }, { 2, 4, 6 }, { 10, 10, 10 } }, { 0x80000001u, 0x80000001u, 0x80000002u } );
	ets_Float3DVec cL = gL.center( 0x1u );
	EXPECT_FLOAT_EQ( cL.x, 1.0f );
	EXPECT_FLOAT_EQ( cL.z, 3.0f );
	cL = gL.center( 0x4u );
	EXPECT_FLOAT_EQ( cL.x + cL.y + cL.z, 0.0f );
	EXPECT_EQ( gL.cluster2D( ebs_BitField( 0x2u ) ).size(), 1 );
	ebs_IntArr idxL;
	idxL.append( 2 );
	idxL.append( 0 );
	ege_Cluster2D c2L = gL.cluster2D( idxL );
	ASSERT_EQ( c2L.size(), 2 );
	EXPECT_FLOAT_EQ( c2L[ 0 ].x, 10.0f );
	EXPECT_FLOAT_EQ( gL.cluster3D( idxL )[ 0 ].z, 10.0f );
	idxL.append( 3 );
	EXPECT_NE( errorOf( [ & ] { gL.cluster3D( idxL ); } ).find( "node index 3 out of range 0..2" ), std::string::npos );
	EXPECT_TRUE( egp_SpatialGraph().boundingBox( 0xFFFFFFFFu ).isEqual( ets_FloatRect() ) );
}

TEST_F( GraphGeometryTest, ConvexHull )
{
	// a square listed counter-clockwise from its lowest corner, plus its centre
	ets_FloatPolygon hL = graph( { { 0, 0, 0 }, { 4, 0, 0 }, { 4, 4, 0 }, { 0, 4, 0 }, { 2, 2, 0 } } ).convexHull();
	std::vector< std::pair< float, float > > wantL = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } };
	EXPECT_EQ( points( hL ), wantL );

	// collinear nodes: the hull runs out to the far end and back, so it spans both ends
	using Points = std::vector< std::pair< float, float > >;
	EXPECT_EQ( points( graph( { { 0, 0, 0 }, { 1, 1, 0 }, { 3, 3, 0 } } ).convexHull() ), ( Points{ { 0, 0 }, { 3, 3 }, { 1, 1 } } ) );
	EXPECT_EQ( points( graph( { { 2, 5, 0 }, { 8, 5, 0 } } ).convexHull() ), ( Points{ { 2, 5 }, { 8, 5 } } ) );
	EXPECT_EQ( points( graph( { { 1, 1, 0 }, { 1, 1, 0 } } ).convexHull() ), ( Points{ { 1, 1 } } ) );
	EXPECT_EQ( points( graph( { { 5, 6, 0 } } ).convexHull() ), ( std::vector< std::pair< float, float > >{ { 5, 6 } } ) );
	EXPECT_EQ( egp_SpatialGraph().convexHull().size(), 0 );

	// random point sets against OpenCV, compared as sets (real coordinates: no three hull points
	// on one line, where the walk keeps the middle one and OpenCV drops it)
	std::mt19937 rngL( 11 );
	std::uniform_real_distribution< float > dL( 0, 200 );
	for( int32 runL = 0; runL < 20; runL++ )
	{
		egp_SpatialGraph gL;
		std::vector< std::pair< float, float > > inL;
		for( int32 iL = 0; iL < 30; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.posE = ets_Float3DVec( float( dL( rngL ) ), float( dL( rngL ) ), 0 );
			inL.emplace_back( nL.posE.x, nL.posE.y );
		}
		std::vector< std::pair< float, float > > oursL = points( gL.convexHull() ), refL = opencv_reference::convexHull( inL );
		std::set< std::pair< float, float > > a( oursL.begin(), oursL.end() ), b( refL.begin(), refL.end() );
		EXPECT_EQ( a, b ) << "run " << runL;
		EXPECT_EQ( oursL.size(), a.size() ) << "a hull point repeated";
	}
}

TEST_F( GraphGeometryTest, PaintingDrawsEdgesThenNodesInGroupColours )
{
	// a 100 x 60 box of four nodes, one per colour rule, and two edges
	egp_SpatialGraph gL = graph( { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 60, 0 }, { 0.5f, 60, 0 } },
	                             { 0x80000003u, 0x80000002u, 0xC0000000u, 0x80000000u } );
	gL.addEdge( 0, 1 );
	gL.addEdge( 1, 2 );
	ShapeLogGraphics sL;
	// dot size trunc( sqrt( 6000 / 4 ) / 4 ) = 9, drawn as 2; rounding is floor( v + 0.5 )
	gL.paint( sL, 10, 20 );
	EXPECT_EQ( sL.log(), ( std::vector< std::string >{
		"color 0 64 192", "line 10 20 110 20", "line 110 20 110 80",
		"color 255 0 0", "dot 10 20 2", "color 255 255 0", "dot 110 20 2",
		"color 255 0 255", "dot 110 80 2", "color 0 255 0", "dot 11 80 2" } ) );

	// scaled onto 199 x 119 at ( 5, 5 ): ( 199 - 1 ) / ( 100 - 1 ) = 2 and ( 119 - 1 ) / ( 60 - 1 ) = 2
	sL.clearLog();
	gL.paint( sL, 5, 5, 199, 119 );
	EXPECT_EQ( sL.log()[ 1 ], "line 5 5 205 5" );
	EXPECT_EQ( sL.log()[ 2 ], "line 205 5 205 125" );
	EXPECT_EQ( sL.log().back(), "dot 6 125 2" );

	// the dot size of the scaled form follows the target width only
	struct Case { int32 width; std::string lastDot; };
	for( const Case& cL : { Case{ 64, "dot 0 60 1" }, Case{ 65, "dot 0 60 2" } } )
	{
		sL.clearLog();
		gL.paint( sL, 0, 0, cL.width, 60 );
		EXPECT_EQ( sL.log().back(), cL.lastDot ) << cL.width;
	}

	// small graphs: one node gives the smallest dot; no nodes draw nothing
	sL.clearLog();
	graph( { { 3, 4, 0 } } ).paint( sL, 0, 0 );
	EXPECT_EQ( sL.log(), ( std::vector< std::string >{ "color 0 255 0", "dot 3 4 1" } ) );
	sL.clearLog();
	egp_SpatialGraph().paint( sL, 0, 0 );
	EXPECT_TRUE( sL.log().empty() );
}

TEST_F( GraphGeometryTest, ScaledPaintingOfAFlatGraphOnlyWarns )
{
	for( float yL : { 0.0f, 1.0f } )
	{
		PrintCapture pL;
		ShapeLogGraphics sL;
		graph( { { 0, 7, 0 }, { 50, 7 + yL, 0 }, { 90, 7, 0 } } ).paint( sL, 0, 0, 100, 100 );
		EXPECT_TRUE( sL.log().empty() );
		ASSERT_EQ( pL.texts().size(), 1u );
		EXPECT_EQ( pL.texts()[ 0 ], "egp_SpatialGraph::paint( const egr_Graphics&, int32, int32, int32, bool ): width (90) or height ("
		           + std::to_string( int( yL ) ) + ") of bounding box illegal, unable to expand" );
	}
}

TEST_F( GraphGeometryTest, PrincipalAxesFromTheCentre )
{
	egp_SpatialGraph gL = graph( { { 0, 0, 0 }, { 20, 10, 0 } } );
	gL.principalMatE = ets_Float3DMat( 0.5f, -1, 0.25f, 0.25f, 0.5f, 0, 0, 0, 1 );
	ShapeLogGraphics sL;
	gL.paintPrincipalAxes( 100, 200, sL );
	EXPECT_EQ( sL.log(), ( std::vector< std::string >{
		"color 255 0 0", "line 110 205 126 213", "color 0 255 0", "line 110 205 78 221", "color 0 255 255", "line 110 205 118 205" } ) );
}

TEST_F( GraphGeometryTest, GraphicsCloneOfAnotherClassIsRefused )
{
	EXPECT_EQ( errorOf( [] { ForeignCloneGraphics().cloneGraphics(); } ),
	           "ert_Error egr_GraphicsPtr& egr_GraphicsPtr::operator=( const ebs_ObjectPtr& objectPtrA ): cannot convert class 'ebs_Object*' to 'egr_Graphics*'" );
}
