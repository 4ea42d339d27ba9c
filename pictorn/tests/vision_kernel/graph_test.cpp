// Raw and spatial graphs: structure, lookups, comparison, sub-graphs, depth import and
// the graph stream forms.

#include <string>

#include "ege_Cluster2D.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "esm_MemStream.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Small graphs are built in memory or parsed from text, and their nodes, edges and error
	// messages are compared with values written out by hand. Many of them come from chain(), where
	// id and position follow from the node index, so expected numbers can be worked out from the
	// index alone. Stream tests write with toText() and read back with fromData(). headerG serves
	// both as the expected start of written text and as the start of hand-made input, so a change
	// to it affects both directions. Tests share no graph.
	class GraphTest : public InitAllTest
	{
	};

	// Reads into an object the caller already holds, so one node can be read several times and a
	// value left over from the previous read would show up.
	template< class T > void readInto( T& objA, const std::string& dataA, esm_IOType typeA = esm_IO_ASCII )
	{
		// The length comes from size(), so zero bytes inside binary data do not cut the input
		// short.
		esm_InMemStream inL( dataA.data(), int64( dataA.size() ), typeA );
		objA.read( inL );
	}

	/** a graph of n nodes with ids 10, 11, ... and the edges given */
	egp_SpatialGraph chain( int32 nA, std::initializer_list< std::pair< int, int > > edgesA )
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < nA; iL++ )
		{
			// The cast relies on a spatial graph creating egp_SpatialNode objects, which
			// NodesAndStructure checks on an inserted node.
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = 10 + iL;
			// Node 3 gets id 13 and position ( 3, 6, 0.5 ). These values are exact in float, so
			// tests can compare positions for equality.
			nL.posE = ets_Float3DVec( float( iL ), float( 2 * iL ), 0.5f );
		}
		// Edges name node indices, not ids, so the nodes have to exist first.
		for( auto eL : edgesA ) gL.addEdge( eL.first, eL.second );
		return gL;
	}

	// The version number occupies characters 17 to 20, and SpatialTextForm replaces it there by
	// position. Text inserted before it would break that test.
	const char* const headerG = "egp_SpatialGraph 1.01\nraw tag = \"r\" spatial tag = \"s\"\n"
	                            "principal mat = ets_Float3DMat ( ( 1, 0, 0 ), ( 0, 1, 0 ), ( 0, 0, 1 ) )\n";
}

TEST_F( GraphTest, NodesAndStructure )
{
	egp_RawNode nodeL;
	EXPECT_EQ( nodeL.idE, 0 );
	EXPECT_EQ( nodeL.groupBFE.bitsE, 0x80000000u );
	// A read replaces the groups instead of adding to them, and the top bit is set whatever the
	// text says: 1 gives 0x80000001, and "no groups" afterwards gives 0x80000000 again. Decimal
	// and hexadecimal numbers are both accepted.
	readInto( nodeL, "egp_RawNode id = 4\ngroup bit field = 1\n" );
	EXPECT_EQ( nodeL.groupBFE.bitsE, 0x80000001u );
	readInto( nodeL, "id = 5 group bit field = no groups" ); // the class header is optional
	EXPECT_EQ( nodeL.idE, 5 );
	EXPECT_EQ( nodeL.groupBFE.bitsE, 0x80000000u );
	readInto( nodeL, "id = 6 group bit field = 0x12" );
	EXPECT_EQ( nodeL.groupBFE.bitsE, 0x80000012u );

	egp_SpatialGraph gL = chain( 2, { { 0, 1 } } );
	EXPECT_EQ( gL.addEdge( 1, 0 ), 0 ); // the same edge in the other direction
	EXPECT_EQ( gL.edgeCount(), 1 );
	// Inserting at the front moves the old nodes up by one, so edge 0-1 has to become 1-2 to go on
	// joining the same two nodes.
	gL.insertNode( 0 );
	EXPECT_EQ( gL.edge( 0 ).index1E, 1 );
	EXPECT_EQ( gL.edge( 0 ).index2E, 2 );
	EXPECT_EQ( gL.node( 0 ).classId().idE, egp_SpatialNode_ID ); // the graph's own node class
	EXPECT_EQ( gL.nodePtrArr().size(), 3 );
	// The array points at the graph's own nodes, not at copies, hence the comparison of addresses.
	EXPECT_EQ( gL.nodePtrArr()[ 2 ].ptr(), &gL.node( 2 ) );
	// Removing the nodes must take the edges with them, since their indices would refer to
	// nothing.
	gL.setNodeCount( 0 );
	EXPECT_EQ( gL.edgeCount(), 0 );
	EXPECT_EQ( gL.nodePtrArr().size(), 0 );
	EXPECT_EQ( errorOf( [ & ] { egp_NodePtr().create( ebs_classId( egp_RawGraph_ID ) ); } ),
	           "ert_Error egp_NodePtr::create( const ebs_ClassId& classIdA ): request to create a class 'egp_RawGraph' that is not derived from egp_RawNode" );
}

TEST_F( GraphTest, Lookups )
{
	egp_SpatialGraph gL = chain( 5, {} );
	gL.node( 1 ).groupBFE = 0x80000004u;
	gL.node( 3 ).groupBFE = 0x80000006u;
	gL.node( 4 ).idE = 11; // a repeated id: lookups return a match
	EXPECT_EQ( gL.nodeIndex( 13 ), 3 );
	// The ids are now 10, 11, 12, 13, 11. Both index 1 and index 4 match, and the lower one is
	// expected.
	EXPECT_EQ( gL.nodeIndex( 11 ), 1 );
	EXPECT_EQ( gL.nodeIndex( 99 ), -1 );
	// Node 3 has group bits 6 = 4 + 2 and node 1 has 4, so a query for 2 finds node 3 alone while
	// a query for 4 finds both.
	ebs_IntArr byGroupL = gL.indexArr( ebs_BitField( 2 ) );
	ASSERT_EQ( byGroupL.size(), 1 );
	EXPECT_EQ( byGroupL[ 0 ], 3 );
	EXPECT_EQ( gL.idArr( ebs_BitField( 4 ) ).size(), 2 );
	// The top bit is set in all five nodes, so it selects the whole graph.
	EXPECT_EQ( gL.indexArr( ebs_BitField( 0x80000000u ) ).size(), 5 );
	ebs_IntArr idsL;
	// The result runs parallel to the ids asked for, with the same length and order, and holds -1
	// for an unknown id: 13, 99, 10, 12 gives 3, -1, 0, 2.
	for( int32 vL : { 13, 99, 10, 12 } ) idsL.append( vL );
	ebs_IntArr indexL = gL.indexArr( idsL );
	ASSERT_EQ( indexL.size(), 4 );
	EXPECT_EQ( indexL[ 0 ], 3 );
	EXPECT_EQ( indexL[ 1 ], -1 );
	EXPECT_EQ( indexL[ 2 ], 0 );
	EXPECT_EQ( indexL[ 3 ], 2 );
}

TEST_F( GraphTest, ComparisonCopyAndSubGraph )
{
	egp_SpatialGraph aL = chain( 4, { { 0, 1 }, { 1, 3 }, { 2, 3 } } );
	egp_SpatialGraph bL( aL );
	EXPECT_TRUE( aL == bL );
	EXPECT_TRUE( aL.equal( aL, egp_EQUAL_TOPOLOGY ) );
	// Only an id changes, which the topology comparison ignores and operator== does not.
	bL.node( 2 ).idE = 77;
	EXPECT_TRUE( aL.equal( bL, egp_EQUAL_TOPOLOGY ) );
	EXPECT_FALSE( aL == bL );
	EXPECT_EQ( errorOf( [ & ] { aL.equal( bL, egp_EqualType( 2 ) ); } ),
	           "ert_Error ebs_String& operator<<( ebs_String& stringA, egp_EqualType equalTypeA ): undefined equality type" );

	// positions compare with the relative float test
	egp_SpatialGraph cL( aL );
	// A relative change of 1e-5 still counts as equal and one of 1e-3 does not, so the tolerance
	// lies between the two.
	cL.node( 3 ).posE.x = 3.0f * ( 1.0f + 1e-5f );
	EXPECT_TRUE( aL == cL );
	cL.node( 3 ).posE.x = 3.0f * ( 1.0f + 1e-3f );
	EXPECT_FALSE( aL == cL );
	egp_RawGraph rawL;
	rawL = aL;
	EXPECT_TRUE( rawL.operator==( aL ) );
	EXPECT_TRUE( aL.operator==( rawL ) ); // the raw comparison for a raw graph
	EXPECT_EQ( errorOf( [ & ] { rawL = ets_FloatRect(); } ),
	           "ert_Error ebs_Object& egp_RawGraph::operator=( const ebs_Object& objectA ) : cannot convert class 'ets_FloatRect&' into 'egp_RawGraph&'" );

	ebs_IntArr refsL;
	// The references are unsorted and name node 3 twice. The sub-graph still has two nodes, in the
	// order of the source graph: 1, then 3.
	for( int32 vL : { 3, 1, 3 } ) refsL.append( vL );
	ebs_IntArr keptL;
	egp_SpatialGraph subL;
	subL.subGraph( aL, refsL, egp_NODE_INDEX, &keptL );
	ASSERT_EQ( subL.nodeCount(), 2 );
	EXPECT_EQ( subL.node( 0 ).idE, 11 );
	EXPECT_EQ( subL.node( 1 ).idE, 13 );
	EXPECT_EQ( subL.node( 1 ).posE, ets_Float3DVec( 3, 6, 0.5f ) );
	// Edge 1-3 has both ends in the selection and is renumbered to 0-1. Edges 0-1 and 2-3 lose one
	// end and are dropped.
	ASSERT_EQ( subL.edgeCount(), 1 );
	EXPECT_EQ( subL.edge( 0 ).index1E, 0 );
	EXPECT_EQ( subL.edge( 0 ).index2E, 1 );
	ASSERT_EQ( keptL.size(), 2 );
	EXPECT_EQ( keptL[ 1 ], 3 );
	ebs_IntArr idRefsL;
	// Ids 12 and 13 are nodes 2 and 3, so edge 2-3 survives. Id 55 does not exist and is skipped
	// without an error.
	for( int32 vL : { 12, 13, 55 } ) idRefsL.append( vL );
	subL.subGraph( aL, idRefsL, egp_NODE_ID, nullptr );
	EXPECT_EQ( subL.nodeCount(), 2 );
	EXPECT_EQ( subL.edgeCount(), 1 );
	{
		PrintCapture captureL;
		// An undefined reference type prints one message instead of throwing, and the node count
		// stays at 2.
		subL.subGraph( aL, idRefsL, egp_NodeRefType( 3 ), nullptr );
		EXPECT_EQ( subL.nodeCount(), 2 );
		ASSERT_EQ( PrintCapture::texts().size(), 1u );
	}
}

TEST_F( GraphTest, SpatialTextForm )
{
	egp_SpatialGraph gL = chain( 2, { { 0, 1 } } );
	gL.rawTagE = "r";
	gL.spatialTagE = "s";
	gL.node( 1 ).groupBFE = 0x80000003u;
	// Ids are padded to four columns, so 10 gets two extra spaces, while this five-digit id must
	// be written in full.
	gL.node( 1 ).idE = 12345;
	EXPECT_EQ( toText( gL ), std::string( headerG ) + "nodes: \n  id =   10 bf = 0X80000000 pos = ( 0, 0, 0.5 )\n"
	                                                  "  id = 12345 bf = 0X80000003 pos = ( 1, 2, 0.5 )\nend_of_nodes\n"
	                                                  "edges: \n  connection 0, 1\nend_of_edges\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egp_SpatialGraph backL = fromData< egp_SpatialGraph >( toText( gL, typeL ), typeL );
		EXPECT_TRUE( backL == gL );
		// The tag is checked on its own, so the test does not depend on operator== looking at it.
		EXPECT_STREQ( backL.spatialTagE.cStr(), "s" );
	}
	// An empty graph is written without node and edge sections, and the reader has to accept that
	// they are absent.
	egp_SpatialGraph emptyL;
	std::string emptyTextL = toText( emptyL );
	EXPECT_EQ( emptyTextL.find( "nodes:" ), std::string::npos );
	EXPECT_EQ( emptyTextL.find( "edges:" ), std::string::npos );
	EXPECT_EQ( fromData< egp_SpatialGraph >( emptyTextL ).nodeCount(), 0 );

	struct Case { std::string bodyE; int nodesE; int edgesE; };
	// The first case has no edge section. The second lists one edge in both directions, which must
	// count once, and gives an empty bit field as 0x0 and as 0.
	const Case casesL[] = {
		{ "nodes: \n  id = 1 bf = 1 pos = ( 1, 2, 3 )\nend_of_nodes\n", 1, 0 },
		{ "nodes: \n  id = 1 bf = 0x0 pos = ( 1, 2, 3 )\n  id = 2 bf = 0 pos = ( 1, 2, 3 )\nend_of_nodes\n"
		  "edges: \n  connection 0, 1\n  connection 1, 0\nend_of_edges\n", 2, 1 },
	};
	for( const Case& cL : casesL )
	{
		egp_SpatialGraph rL = fromData< egp_SpatialGraph >( headerG + cL.bodyE );
		EXPECT_EQ( rL.nodeCount(), cL.nodesE );
		EXPECT_EQ( rL.edgeCount(), cL.edgesE );
		EXPECT_EQ( rL.node( 0 ).groupBFE.bitsE, cL.nodesE == 1 ? 0x80000001u : 0x80000000u );
	}
	std::string newerL = headerG;
	newerL.replace( 17, 4, "1.02" );
	// Version 1.02 is compared as 102 against 101, so newer data is refused rather than partly
	// read.
	EXPECT_NE( errorOf( [ & ] { fromData< egp_SpatialGraph >( newerL ); } ).find( "version number '102' of stream data is newer than version number '101'" ),
	           std::string::npos );
	// an edge that names a node the graph does not have
	EXPECT_EQ( errorOf( [ & ] { fromData< egp_SpatialGraph >( headerG + std::string( "nodes: \n  id = 1 bf = 0 pos = ( 1, 2, 3 )\nend_of_nodes\n"
	                                                                                   "edges: \n  connection 0, 5\nend_of_edges\n" ) ); } ),
	           "ert_RangeError esm_InStream& egp_SpatialGraph::read( esm_InStream& inA ): edge 0, 5 connects nodes outside [ 0, 0 ]" );
	std::string binL = toText( gL, esm_IO_BINARY );
	// The data ends with this four-byte index, low byte first, so changing one byte turns node 1
	// into node 9, outside the range 0 to 1.
	binL[ binL.size() - 4 ] = 9; // the second index of the last edge
	EXPECT_NE( errorOf( [ & ] { fromData< egp_SpatialGraph >( binL, esm_IO_BINARY ); } ).find( "edge 0 connects nodes 0 and 9; node indices run from 0 to 1" ),
	           std::string::npos );
}

TEST_F( GraphTest, OldSpatialForm )
{
	// In the old form tags are unquoted and run to the end of the line. The tab and blanks before
	// "old spatial" are not part of the tag.
	const std::string preL = "egp_SpatialGraph 1.00\nraw tag = old raw\nspatial tag = \t old spatial\n"
	                         "principal matrix = ( ( 2, 0, 0 ), ( 0, 2, 0 ), ( 0, 0, 1 ) )\nnumber of nodes = 2\n";
	// Node 0 has just two coordinates, so its z must become 0. Node 1 has three.
	const std::string nodesL = "node index 0 : egp_SpatialNode id = 3 group bit field = 0X80000000 position ( 1, 2 )\n"
	                           "node index 1 : egp_SpatialNode id = 4 group bit field = no groups position ( 5, 6, 7 )\n";
	egp_SpatialGraph gL = fromData< egp_SpatialGraph >( preL + nodesL + "number of edges = 1\nedge index 0 : connection 1, 0\n" );
	EXPECT_STREQ( gL.rawTagE.cStr(), "old raw" );
	EXPECT_STREQ( gL.spatialTagE.cStr(), "old spatial" );
	EXPECT_EQ( gL.principalMatE.a11, 2.0f );
	EXPECT_EQ( gL.node( 0 ).posE, ets_Float3DVec( 1, 2, 0 ) );
	EXPECT_EQ( gL.node( 1 ).posE, ets_Float3DVec( 5, 6, 7 ) );
	// The ends of the edge keep the order of the text, 1 then 0, and are not sorted.
	EXPECT_EQ( gL.edge( 0 ).index1E, 1 );
	std::string wrongL = nodesL;
	// Both strings have twelve characters, so only the index changes and the reader finds 3 where
	// it expects 1.
	wrongL.replace( wrongL.find( "node index 1" ), 12, "node index 3" );
	EXPECT_EQ( errorOf( [ & ] { fromData< egp_SpatialGraph >( preL + wrongL ); } ),
	           "ert_Error egp_SpatialGraph::read( esm_InStream& inA ): wrong node index '3' read; '1' expected" );

	// the raw graph's own form
	egp_RawGraph rawL = chain( 3, { { 0, 2 } } );
	rawL.rawTagE = "a tag";
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_TRUE( fromData< egp_RawGraph >( toText( rawL, typeL ), typeL ) == rawL );
	// Sixty characters cover the header line and the node count and reach "node i" of the first
	// node line.
	EXPECT_EQ( toText( rawL ).substr( 0, 60 ), std::string( "egp_RawGraph 1.00 raw tag = a tag\nnumber of nodes = 3\nnode index 0: egp_RawNode id = 10\n" ).substr( 0, 60 ) );
}

TEST_F( GraphTest, PositionsFromClustersAndDepthImages )
{
	egp_SpatialGraph gL = chain( 3, {} );
	ege_Cluster2D shortL;
	shortL.append( ets_Float2DVec( 1, 1 ) );
	EXPECT_EQ( errorOf( [ & ] { gL.setPosXY( shortL ); } ),
	           "ert_RangeError void egp_SpatialGraph::setPosXY( const ege_Cluster2D& clusterA ): the cluster has 1 points for 3 nodes" );
	// Two more points give one for each of the three nodes, which setPosXY() requires.
	shortL.append( ets_Float2DVec( 2, 2 ) );
	shortL.append( ets_Float2DVec( 3, 4 ) );
	gL.setPosXY( shortL );
	// Setting x and y also resets z, from the 0.5 of chain() to 0.
	EXPECT_EQ( gL.node( 2 ).posE, ets_Float3DVec( 3, 4, 0 ) );

	// Eight pixels of value 7 form a ring around a 0 at ( 2, 2 ), inside a border of zeros.
	eim_ByteImage imageL( 5, 5, false );
	for( int32 yL = 0; yL < 5; yL++ )
		for( int32 xL = 0; xL < 5; xL++ ) imageL.pixel( xL, yL ) = ( xL >= 1 && xL <= 3 && yL >= 1 && yL <= 3 ) ? 7 : 0;
	imageL.pixel( 2, 2 ) = 0;
	// The z values of 9 are placeholders that import() has to overwrite, even for the node outside
	// the image.
	gL.setNodePos( 0, ets_Float3DVec( 2.7f, 2.2f, 9 ) );
	gL.setNodePos( 1, ets_Float3DVec( 100, 100, 9 ) );
	gL.setNodePos( 2, ets_Float3DVec( 1, 1, 9 ) );
	// Depth is the pixel average times the scale, here 7 * 0.5 = 3.5, and one pixel is enough for
	// an average.
	gL.import( imageL, 0.5f, 1 );
	EXPECT_EQ( gL.node( 0 ).posE.z, 3.5f ); // the centre is 0; the first ring averages 7
	EXPECT_EQ( gL.node( 1 ).posE.z, 0.0f ); // far outside the image
	EXPECT_EQ( gL.node( 2 ).posE.z, 3.5f );
	EXPECT_EQ( gL.node( 0 ).posE.x, 2.7f );
	EXPECT_EQ( errorOf( [ & ] { gL.import( imageL, 1.0f, 0 ); } ),
	           "ert_RangeError egp_SpatialGraph::import( const eim_Image&, float, int32 ): minAveragePixelsA < 1" );
	eim_FloatImage floatL;
	floatL.size( 3, 3 );
	floatL.fill( 2.0f );
	// Node 2 at ( 1, 1 ) is the middle of the 3 x 3 image, whose nine pixels just meet the
	// required minimum of 9.
	gL.import( floatL, 1.0f, 9 );
	EXPECT_EQ( gL.node( 2 ).posE.z, 2.0f );
	eim_ShortImage shortImageL;
	EXPECT_NE( errorOf( [ & ] { gL.import( shortImageL, 1.0f, 1 ); } ).find( "unhandled image type:" ), std::string::npos );
}

TEST_F( GraphTest, LibraryFactory )
{
	// The delete frees the object if the call returns one instead of throwing.
	EXPECT_EQ( errorOf( [] { delete egp_create( 0x7005 ); } ),
	           "ert_Error ebs_Object* egp_create( uint32 classIdA ): creation of class 'egp_JetGraph' is disabled or not implemented" );
	EXPECT_NE( errorOf( [] { delete egp_create( 0x701A ); } ).find( "class is not registred" ), std::string::npos );
	egp_GraphPtr ptrL;
	// The new graph passes through a general object pointer, so its class is checked at run time:
	// a graph is accepted, the rectangle below is refused.
	ptrL = ebs_ObjectPtr( ert_handOver( egp_create( 0x700E ) ) );
	EXPECT_EQ( ptrL->nodeClassId().idE, egp_SpatialNode_ID );
	EXPECT_NE( errorOf( [ & ] { ptrL = ebs_ObjectPtr( ert_handOver( new ets_FloatRect() ) ); } ).find( "cannot convert 'ets_FloatRect&' into 'egp_Graph&'" ),
	           std::string::npos );
}

namespace
{
	/** the node ids of the built-in facial graph */
	std::vector< int32 > faceIds()
	{
		std::vector< int32 > idsL;
		// Both ends of a range belong to it, so ( 0, 6 ) adds seven ids.
		auto rangeL = [ & ]( int32 fromA, int32 toA ) { for( int32 iL = fromA; iL <= toA; iL++ ) idsL.push_back( iL ); };
		// These ranges add 7 + 5 + 3 + 4 + 1 + 8 = 28 ids, which puts 210 at index 19, as the test
		// below expects.
		rangeL( 0, 6 ); rangeL( 9, 13 ); rangeL( 43, 45 ); rangeL( 200, 203 ); rangeL( 210, 210 ); rangeL( 220, 227 );
		for( int32 iL : { 230, 231, 234, 235 } ) idsL.push_back( iL );
		// These add 8 + 8 + 5 + 15 = 36 ids. With the 28 and the four single ones above, that
		// makes 68.
		rangeL( 240, 247 ); rangeL( 300, 307 ); rangeL( 312, 316 ); rangeL( 8001, 8005 ); rangeL( 8011, 8015 ); rangeL( 8021, 8025 );
		return idsL;
	}
}

// A graph file of the built-in facial graph's shape. PLACEHOLDER positions: the real
// coordinates are not available, so every node gets a synthetic position in the same range.
TEST_F( GraphTest, FacialGraphFileShape )
{
	std::vector< int32 > idsL = faceIds();
	ASSERT_EQ( idsL.size(), 68u );
	// The reader has to skip the leading # lines before it looks for the class header.
	std::string textL = "# facial graph\n# synthetic positions\n# (placeholder)\negp_SpatialGraph 1.01\nraw tag = \"\" spatial tag = \"\"\n"
	                    "principal mat = ets_Float3DMat ( ( 1, 0, 0 ), ( 0, 1, 0 ), ( 0, 0, 1 ) )\nnodes: \n";
	for( size_t iL = 0; iL < idsL.size(); iL++ )
	{
		char lineL[ 128 ];
		snprintf( lineL, sizeof( lineL ), "  id = %4i bf = 0X80000000 pos = ( %g, %g, %g )\n", idsL[ iL ], -2.6 + 0.08 * double( iL ),
		          2.9 - 0.07 * double( iL ), 0.01 * double( iL ) );
		textL += lineL;
	}
	textL += "end_of_nodes\n";
	egp_SpatialGraph gL = fromData< egp_SpatialGraph >( textL );
	ASSERT_EQ( gL.nodeCount(), 68 );
	EXPECT_EQ( gL.edgeCount(), 0 );
	EXPECT_EQ( gL.nodeIndex( 8025 ), 67 );
	EXPECT_EQ( gL.node( 19 ).idE, 210 );
	// Node 10 follows from the formulas above: -2.6 + 0.8 = -1.8, 2.9 - 0.7 = 2.2 and 0.01 * 10 =
	// 0.1.
	EXPECT_EQ( gL.node( 10 ).posE, ets_Float3DVec( float( -2.6 + 0.8 ), float( 2.9 - 0.7 ), 0.1f ) );
	// Comparing text with text shows that another write and read changes nothing in the printed
	// form.
	EXPECT_EQ( toText( fromData< egp_SpatialGraph >( toText( gL ) ) ), toText( gL ) );
}
