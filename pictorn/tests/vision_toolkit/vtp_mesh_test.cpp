// The 3D face mesh: triangle relations, the editing operations (facing, areas, index moves),
// the geometric queries, the transforms with the pose that follows them, the warp onto a face
// graph, and the stream form with its checks of damaged meshes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "vision_test_util.h"
#include "vtp_Init.h"
#include "vtp_Mesh.h"

using vision_test::errorOf;

namespace
{
	class MeshTest : public testing::Test
	{
	protected:
		void SetUp() override { vtp_init(); }
	};

	/** a mesh of the given nodes (x, y, z, id) and triangles; mirrors -1 */
	vtp_Mesh mesh( const std::vector< std::vector< float > >& nodesA, const std::vector< ets_Int3DVec >& triagsA )
	{
		vtp_Mesh mL;
		for( const std::vector< float >& nL : nodesA )
		{
			mL.posArrE.append( ets_Float3DVec( nL[ 0 ], nL[ 1 ], nL[ 2 ] ) );
			mL.idArrE.append( int32( nL[ 3 ] ) );
			mL.symMapE.append( -1 );
		}
		for( const ets_Int3DVec& tL : triagsA ) mL.triagArrE.append( tL );
		return mL;
	}

	/** a square of two front-facing triangles (y downwards, the viewer looking along +z) */
	vtp_Mesh square()
	{
		return mesh( { { 0, 0, 0, 10 }, { 10, 0, 0, 11 }, { 10, 10, 0, 12 }, { 0, 10, 0, 13 } }, { ets_Int3DVec( 0, 1, 2 ), ets_Int3DVec( 0, 2, 3 ) } );
	}

	float area( const vtp_Mesh& mA, int32 tA ) { return 0.5f * vtp_triagNormal( mA.triangle( tA ) ).z; }

	bool sameTriag( const ets_Int3DVec& aA, const ets_Int3DVec& bA ) { return aA.x == bA.x && aA.y == bA.y && aA.z == bA.z; }
}

TEST_F( MeshTest, CommonSurface )
{
	const vtp_Mesh mL;
	struct Case
	{
		ets_Int3DVec a, b;
		bool result;
		const char* error;
	};
	const std::vector< Case > casesL = {
		{ { 0, 1, 2 }, { 2, 1, 3 }, true, "" },
		{ { 0, 1, 2 }, { 0, 1, 3 }, false, "" },
		{ { 0, 1, 2 }, { 0, 1, 2 }, false, "" },
		{ { 0, 1, 2 }, { 3, 0, 2 }, true, "" },
		{ { 0, 1, 2 }, { 2, 0, 3 }, false, "" },
		{ { 0, 1, 2 }, { 3, 2, 0 }, false, "" },
		{ { 0, 1, 2 }, { 3, 4, 5 }, false, "bool vtp_Mesh::commonSurface( const ets_Int3DVec& t1A, const ets_Int3DVec& t2A ):\ntriangles (0,1,2) and (3,4,5) have no common edge" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( testing::Message() << cL.b.x << cL.b.y << cL.b.z );
		if( *cL.error == 0 )
		{
			EXPECT_EQ( mL.commonSurface( cL.a, cL.b ), cL.result );
		}
		else
		{
			EXPECT_NE( errorOf( [ & ] { mL.commonSurface( cL.a, cL.b ); } ).find( cL.error ), std::string::npos );
		}
	}
}

TEST_F( MeshTest, RemoveNodeMovesTheLastNode )
{
	vtp_Mesh mL = mesh( { { 0, 0, 0, 1 }, { 4, 0, 0, 2 }, { 0, 4, 0, 3 } }, { ets_Int3DVec( 0, 1, 2 ) } );
	EXPECT_FALSE( mL.removeNode( 3 ) );
	EXPECT_FALSE( mL.removeNode( -1 ) );
	ASSERT_TRUE( mL.removeNode( 0 ) );
	ASSERT_EQ( mL.nodeCount(), 2 );
	EXPECT_EQ( mL.triagArrE.size(), 0 );
	EXPECT_EQ( mL.idArrE[ 0 ], 3 );
	EXPECT_EQ( mL.posArrE[ 0 ].y, 4.0f );

	// the square loses corner 1: triangle (0, 2, 3) stays, its corner 3 now index 1
	vtp_Mesh sL = square();
	sL.symMapE[ 0 ] = 1;
	sL.symMapE[ 1 ] = 0;
	sL.symMapE[ 2 ] = 3;
	sL.symMapE[ 3 ] = 2;
	ASSERT_TRUE( sL.removeNode( 1 ) );
	ASSERT_EQ( sL.triagArrE.size(), 1 );
	EXPECT_TRUE( sameTriag( sL.triagArrE[ 0 ], ets_Int3DVec( 0, 2, 1 ) ) );
	EXPECT_EQ( sL.idArrE[ 1 ], 13 );
	// the removed node's mirror has none now; the moved node's mirror follows it
	EXPECT_EQ( sL.symMapE[ 0 ], -1 );
	EXPECT_EQ( sL.symMapE[ 2 ], 1 );
	EXPECT_EQ( sL.symMapE[ 1 ], 2 );
	sL.checkConsistency( "test" );

	// the last node: only the arrays shrink and its triangles go
	vtp_Mesh lL = square();
	ASSERT_TRUE( lL.removeNode( 3 ) );
	EXPECT_EQ( lL.nodeCount(), 3 );
	ASSERT_EQ( lL.triagArrE.size(), 1 );
	EXPECT_TRUE( sameTriag( lL.triagArrE[ 0 ], ets_Int3DVec( 0, 1, 2 ) ) );
}

TEST_F( MeshTest, SplitsKeepFacingAndArea )
{
	vtp_Mesh mL = square();
	const float wholeL = area( mL, 0 );
	mL.splitTriag( 0, ets_Float3DVec( 7, 3, 0 ), 99 );
	ASSERT_EQ( mL.triagArrE.size(), 4 );
	EXPECT_EQ( mL.nodeCount(), 5 );
	EXPECT_EQ( mL.idArrE[ 4 ], 99 );
	EXPECT_EQ( mL.symMapE[ 4 ], -1 );
	float sumL = 0.0f;
	for( int32 tL : { 0, 2, 3 } )
	{
		EXPECT_GT( area( mL, tL ), 0.0f );
		sumL += area( mL, tL );
	}
	EXPECT_FLOAT_EQ( sumL, wholeL );

	// the diagonal shared by both triangles: four triangles, all facing the viewer
	vtp_Mesh eL = square();
	eL.splitEdge( ets_Int2DVec( 0, 2 ), ets_Float3DVec( 5, 5, 0 ), 7 );
	ASSERT_EQ( eL.triagArrE.size(), 4 );
	float totalL = 0.0f;
	for( int32 tL = 0; tL < 4; tL++ )
	{
		EXPECT_GT( area( eL, tL ), 0.0f ) << tL;
		totalL += area( eL, tL );
	}
	EXPECT_FLOAT_EQ( totalL, 100.0f );
	// an edge of no triangle: the node alone
	eL.splitEdge( ets_Int2DVec( 1, 3 ), ets_Float3DVec( 1, 1, 1 ), 8 );
	EXPECT_EQ( eL.nodeCount(), 6 );
	EXPECT_EQ( eL.triagArrE.size(), 4 );
	EXPECT_NE( errorOf( [ & ] { eL.splitTriag( 9, ets_Float3DVec(), 1 ); } ).find( "triangle 9 is not in the mesh" ), std::string::npos );
}

TEST_F( MeshTest, Queries )
{
	const vtp_Mesh emptyL;
	const ets_FloatRect rL = emptyL.boundingRect();
	EXPECT_EQ( rL.vecMin.x, FLT_MAX );
	EXPECT_EQ( rL.vecMin.y, FLT_MAX );
	EXPECT_EQ( rL.vecMax.x, -FLT_MAX );
	EXPECT_EQ( rL.vecMax.y, -FLT_MAX );
	EXPECT_EQ( emptyL.center().x, 0.0f );
	EXPECT_EQ( emptyL.center().z, 0.0f );

	vtp_Mesh mL = square();
	mL.posArrE[ 2 ].z = 12.0f;
	EXPECT_FLOAT_EQ( mL.distance( 10, 12 ), std::sqrt( 344.0f ) );
	EXPECT_NE( errorOf( [ & ] { mL.distance( 5, 6 ); } ).find( "float vtp_Mesh::distance( int32 id1A, int32 id2A ) const:\nid1 (5) not in mesh" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { mL.distance( 10, 6 ); } ).find( "id2 (6) not in mesh" ), std::string::npos );
	EXPECT_EQ( mL.center().z, 3.0f );
	EXPECT_EQ( mL.boundingRect().vecMax.x, 10.0f );

	EXPECT_EQ( mL.triagIndex( ets_Float2DVec( 7, 2 ) ), 0 );
	EXPECT_EQ( mL.triagIndex( ets_Float2DVec( 2, 7 ) ), 1 );
	EXPECT_EQ( mL.triagIndex( ets_Float2DVec( 12, 7 ) ), -1 );
	// a triangle facing away is not found
	mL.triagArrE[ 1 ] = ets_Int3DVec( 0, 3, 2 );
	EXPECT_EQ( mL.triagIndex( ets_Float2DVec( 2, 7 ) ), -1 );

	vtp_Mesh sL = square();
	ets_Int3DVec oL( -5, -5, -5 );
	EXPECT_FALSE( sL.symTriag( 0, oL ) );
	EXPECT_EQ( oL.x, -5 );
	sL.symMapE[ 0 ] = 1;
	sL.symMapE[ 1 ] = 0;
	sL.symMapE[ 2 ] = 3;
	sL.symMapE[ 3 ] = 2;
	ASSERT_TRUE( sL.symTriag( 0, oL ) );
	EXPECT_TRUE( sameTriag( oL, ets_Int3DVec( 1, 0, 3 ) ) );
}

TEST_F( MeshTest, ExtendAtTheBorder )
{
	// from outside the mesh: refused
	vtp_Mesh mL = square();
	EXPECT_FALSE( mL.extend( ets_Float2DVec( 20, 5 ), ets_Float2DVec( 30, 5 ), 50 ) );

	// out through the right edge (1, 2) of triangle 0: a new node on the triangle's plane
	vtp_Mesh tL = square();
	tL.posArrE[ 1 ].z = 5.0f; // triangle 0 tilts: z = x / 2 along y = 0
	tL.posArrE[ 2 ].z = 5.0f;
	ASSERT_TRUE( tL.extend( ets_Float2DVec( 8, 4 ), ets_Float2DVec( 16, 4 ), 50 ) );
	ASSERT_EQ( tL.nodeCount(), 5 );
	EXPECT_EQ( tL.posArrE[ 4 ].x, 16.0f );
	EXPECT_FLOAT_EQ( tL.posArrE[ 4 ].z, 8.0f );
	EXPECT_EQ( tL.idArrE[ 4 ], 50 );
	ASSERT_EQ( tL.triagArrE.size(), 3 );
	EXPECT_TRUE( sameTriag( tL.triagArrE[ 2 ], ets_Int3DVec( 4, 2, 1 ) ) );
	EXPECT_GT( area( tL, 2 ), 0.0f );

	// a line that crosses only inner edges of a fan around the centre: refused
	vtp_Mesh dL = mesh( { { 0, 0, 0, 1 }, { 10, 0, 0, 2 }, { 10, 10, 0, 3 }, { 0, 10, 0, 4 }, { 5, 5, 0, 5 } },
	                    { ets_Int3DVec( 0, 1, 4 ), ets_Int3DVec( 1, 2, 4 ), ets_Int3DVec( 2, 3, 4 ), ets_Int3DVec( 3, 0, 4 ) } );
	EXPECT_FALSE( dL.extend( ets_Float2DVec( 5, 2 ), ets_Float2DVec( 13, 2 ), 50 ) );
	EXPECT_EQ( dL.nodeCount(), 5 );
	EXPECT_EQ( dL.triagArrE.size(), 4 );

	// closing the notch between two triangles that share corner 0
	vtp_Mesh notchL = mesh( { { 0, 0, 0, 1 }, { 10, 0, 0, 2 }, { 10, 4, 0, 3 }, { 4, 10, 0, 4 }, { 0, 10, 0, 5 } },
	                        { ets_Int3DVec( 0, 1, 2 ), ets_Int3DVec( 4, 0, 3 ) } );
	ASSERT_TRUE( notchL.extend( ets_Float2DVec( 7, 1 ), ets_Float2DVec( 1, 8 ), 5 ) );
	ASSERT_EQ( notchL.triagArrE.size(), 3 );
	EXPECT_EQ( notchL.nodeCount(), 5 );
	EXPECT_TRUE( sameTriag( notchL.triagArrE[ 2 ], ets_Int3DVec( 0, 2, 3 ) ) );
	EXPECT_GT( area( notchL, 2 ), 0.0f );
}

TEST_F( MeshTest, TransformsCarryThePose )
{
	vtp_Mesh mL = square();
	mL.translate( ets_Float3DVec( 1, 2, 3 ) );
	EXPECT_EQ( mL.posArrE[ 2 ].y, 12.0f );
	EXPECT_EQ( mL.principalAltE.vec.z, 3.0f );
	const ets_Float3DVec cL( 6, 7, 3 );
	mL.scale( 2.0f, &cL );
	EXPECT_EQ( mL.posArrE[ 0 ].x, -4.0f );
	EXPECT_EQ( mL.principalAltE.mat.a22, 2.0f );
	// the pose maps the original origin where the mesh's first node went
	EXPECT_EQ( mL.principalAltE.vec.x, -4.0f );
	EXPECT_EQ( mL.principalAltE.vec.y, -3.0f );
	mL.transform( ets_Float3DMat( 0, -1, 0, 1, 0, 0, 0, 0, 1 ), nullptr );
	EXPECT_EQ( mL.posArrE[ 0 ].x, 3.0f );
	EXPECT_EQ( mL.posArrE[ 0 ].y, -4.0f );
	EXPECT_EQ( mL.principalAltE.mat.a12, -2.0f );

	// laid onto a face graph: the nodes with ids land on the graph's nodes
	vtp_Mesh fL = square();
	fL.posArrE[ 0 ].z = 1.0f;
	egp_SpatialGraph gL;
	gL.setNodeCount( 3 );
	const float tL[ 3 ][ 3 ] = { { 100, 50, 0 }, { 121, 52, 2 }, { 118, 71, 1 } };
	for( int32 iL = 0; iL < 3; iL++ )
	{
		gL.node( iL ).idE = 10 + iL;
		gL.node( iL ).posE = ets_Float3DVec( tL[ iL ][ 0 ], tL[ iL ][ 1 ], tL[ iL ][ 2 ] );
	}
	gL.principalMatE = ets_Float3DMat( 2, 0, 0, 0, 2, 0, 0, 0, 2 );
	const vtp_Mesh beforeL = fL;
	const ege_RBFMap3D mapL = fL.adapt( gL );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		ets_Float3DVec wL;
		mapL.map( beforeL.posArrE[ iL ], wL );
		EXPECT_EQ( fL.posArrE[ iL ].x, wL.x );
		EXPECT_EQ( fL.posArrE[ iL ].z, wL.z );
	}
	for( int32 iL = 0; iL < 3; iL++ )
	{
		EXPECT_NEAR( fL.posArrE[ iL ].x, tL[ iL ][ 0 ], 1.0 );
		EXPECT_NEAR( fL.posArrE[ iL ].y, tL[ iL ][ 1 ], 1.0 );
		EXPECT_NEAR( fL.posArrE[ iL ].z, tL[ iL ][ 2 ], 1.0 );
	}
	EXPECT_EQ( fL.principalAltE.mat.a33, 2.0f );
	EXPECT_NEAR( fL.principalAltE.vec.x, 113.0f, 1e-4 );
	// node 3 (id 13) is not in the graph and moves with the warp, roughly as a rigid copy would
	EXPECT_GT( fL.posArrE[ 3 ].y, 60.0f );

	const egp_SpatialGraph idsL = fL.graph( false );
	EXPECT_EQ( idsL.nodeCount(), 4 );
	vtp_Mesh partL = square();
	partL.idArrE[ 1 ] = -1;
	EXPECT_EQ( partL.graph( false ).nodeCount(), 3 );
	const egp_SpatialGraph allL = partL.graph( true );
	EXPECT_EQ( allL.nodeCount(), 4 );
	EXPECT_EQ( allL.node( 1 ).idE, -1 );
}

TEST_F( MeshTest, StreamFormsAndDamagedMeshes )
{
	vtp_Mesh mL = square();
	mL.symMapE[ 0 ] = 1;
	mL.symMapE[ 1 ] = 0;
	mL.translate( ets_Float3DVec( 0, 0, 4 ) );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vtp_Mesh rL = vision_test::fromData< vtp_Mesh >( vision_test::toText( mL, tL ), tL );
		ASSERT_EQ( rL.nodeCount(), 4 );
		EXPECT_EQ( rL.symMapE[ 1 ], 0 );
		EXPECT_EQ( rL.triagArrE.size(), 2 );
		EXPECT_EQ( rL.principalAltE.vec.z, 4.0f );
	}
	const std::string textL = vision_test::toText( mL );
	EXPECT_NE( textL.find( "pos arr =       " ), std::string::npos );
	EXPECT_NE( textL.find( "principal alt = " ), std::string::npos );

	// fields in another order, one missing: the same as the ordered form for those present
	const auto field = [ & ]( const char* labelA ) {
		const size_t aL = textL.find( labelA );
		return textL.substr( aL, textL.find( '\n', aL ) - aL + 1 );
	};
	const std::string headL = textL.substr( 0, textL.find( "{" ) + 1 );
	const vtp_Mesh oL = vision_test::fromData< vtp_Mesh >( headL + "\n" + field( "triag arr" ) + field( "sym map" ) + field( "id arr" ) + field( "pos arr" ) + "}\n" );
	EXPECT_EQ( oL.nodeCount(), 4 );
	EXPECT_EQ( oL.symMapE[ 0 ], 1 );
	EXPECT_EQ( oL.principalAltE.vec.z, 0.0f );
	EXPECT_NE( errorOf( [ & ] { vision_test::fromData< vtp_Mesh >( headL + " colour = 1 }" ); } ).find( "'}' expected" ), std::string::npos );

	// stored meshes whose arrays disagree or whose indices leave the node range are refused
	struct Case
	{
		const char* name;
		void ( *damage )( vtp_Mesh& );
		const char* error;
	};
	const std::vector< Case > casesL = {
		{ "short id array", []( vtp_Mesh& mA ) { mA.idArrE.size( 3 ); }, "4 positions, 3 ids and 4 mirror indices do not match" },
		{ "long mirror array", []( vtp_Mesh& mA ) { mA.symMapE.append( -1 ); }, "4 positions, 4 ids and 5 mirror indices do not match" },
		{ "mirror beyond the nodes", []( vtp_Mesh& mA ) { mA.symMapE[ 2 ] = 4; }, "mirror index 4 of node 2 is out of range" },
		{ "mirror below -1", []( vtp_Mesh& mA ) { mA.symMapE[ 2 ] = -2; }, "mirror index -2 of node 2 is out of range" },
		{ "corner beyond the nodes", []( vtp_Mesh& mA ) { mA.triagArrE[ 1 ].z = 4; }, "corner 4 of triangle 1 is out of range" },
		{ "negative corner", []( vtp_Mesh& mA ) { mA.triagArrE[ 0 ].x = -1; }, "corner -1 of triangle 0 is out of range" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		vtp_Mesh dL = mL;
		cL.damage( dL );
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			const std::string sL = vision_test::toText( dL, tL );
			EXPECT_NE( errorOf( [ & ] { vision_test::fromData< vtp_Mesh >( sL, tL ); } ).find( cL.error ), std::string::npos );
		}
	}
}

TEST_F( MeshTest, LibraryFactory )
{
	EXPECT_NE( errorOf( [] { vtp_create( 0x42F000 ); } ).find( "ebs_Object* vtp_create( uint32 classIdA ): creation of class 'vtp_NoClass' is disabled or not implemented" ), std::string::npos );
	EXPECT_NE( errorOf( [] { vtp_create( 0x42F009 ); } ).find( "cannot create class of type number" ), std::string::npos );
	ebs_Object* oL = vtp_create( 0x42F004 );
	ASSERT_NE( oL, nullptr );
	EXPECT_STREQ( oL->classId().nameE, "vtp_Mesh" );
	EXPECT_TRUE( vtp_Mesh() == *oL );
	delete oL;
	EXPECT_NE( errorOf( [] { vtp_Mesh mL; mL = static_cast< const ebs_Object& >( egp_SpatialGraph() ); } ).find( "cannot convert class 'egp_SpatialGraph&' into 'vtp_Mesh&'" ), std::string::npos );
}
