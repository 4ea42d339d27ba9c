// Object graphs: nodes carrying objects, the generic object of new nodes, shallow and deep
// copies, assignment from plain spatial graphs, comparison and the stream forms.

#include <string>

#include "ebs_Arrays.h"
#include "ebs_Scalars.h"
#include "egp_ObjGraph.h"
#include "test_graphics.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class ObjGraphTest : public InitAllTest
	{
	};

	// Each call builds a separate array, so two calls with the same values give equal but distinct
	// objects. The tests use this to tell a copy from a shared object.
	ebs_IntArr ints( std::initializer_list< int32 > valuesA )
	{
		ebs_IntArr aL;
		for( int32 vL : valuesA ) aL.append( vL );
		return aL;
	}

	// The cast yields null when the node's object is not an ebs_IntArr, so tests assert a non-null
	// result before they dereference it.
	const ebs_IntArr* objOf( const egp_ObjGraph& gA, int32 iA ) { return dynamic_cast< const ebs_IntArr* >( gA.node( iA ).objRefE.ptr() ); }

	// three nodes on a line, objects { 1 }, none, { 3, 4 }; tags with blanks; generic and global objects
	egp_ObjGraph filled()
	{
		egp_ObjGraph gL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_ObjNode& nL = static_cast< egp_ObjNode& >( gL.addNode() );
			nL.idE = 10 + iL;
			// The nodes land at ( 0, 0 ), ( 1, 2 ) and ( 2, 4 ), all at depth 0.5. The painting
			// test finds the last pair again at the end of its log.
			nL.posE = ets_Float3DVec( float( iL ), float( 2 * iL ), 0.5f );
		}
		gL.node( 1 ).groupBFE = 0x80000002u;
		gL.node( 0 ).objRefE = ints( { 1 } );
		gL.node( 2 ).objRefE = ints( { 3, 4 } );
		gL.addEdge( 0, 1 );
		gL.addEdge( 1, 2 );
		gL.rawTagE = "raw one";
		gL.spatialTagE = "spatial";
		gL.objTagE = "obj\ttag";
		// This has to follow the addNode() calls. New nodes copy the generic object, so setting it
		// earlier would give node 1 an { 7 } and break the checks that it has no object.
		gL.genericObjRefE = ints( { 7 } );
		gL.globalObjRefE = ebs_FloatObj( 2.5f );
		return gL;
	}
}

TEST_F( ObjGraphTest, NewNodesTakeTheirOwnCopyOfTheGenericObject )
{
	egp_ObjGraph gL;
	gL.addNode();
	EXPECT_TRUE( gL.node( 0 ).objRefE.isEmpty() ) << "no generic object: no node object";
	gL.genericObjRefE = ints( { 5, 6 } );
	gL.addNode();
	// Inserting at 0 shifts the others up: the new node is 0, the first one (added before there
	// was a generic object) is 1, and the one from addNode() is 2. Hence 0 and 2 are checked for
	// copies.
	gL.insertNode( 0 );
	ASSERT_NE( objOf( gL, 0 ), nullptr );
	ASSERT_NE( objOf( gL, 2 ), nullptr );
	EXPECT_TRUE( objOf( gL, 0 )->isEqual( ints( { 5, 6 } ) ) );
	// objOf() returns a const pointer, so the cast is needed to write. Changing node 2 must leave
	// both node 0 and the generic object at 5; a shared array would show 99 there.
	const_cast< ebs_IntArr* >( objOf( gL, 2 ) )->operator[]( 0 ) = 99;
	EXPECT_EQ( ( *objOf( gL, 0 ) )[ 0 ], 5 ) << "each node holds its own copy";
	EXPECT_EQ( static_cast< const ebs_IntArr& >( *gL.genericObjRefE.ptr() )[ 0 ], 5 );
	// Node 0 held a copy just before, and the generic object is still set. Finding both nodes
	// empty shows that setNodeCount() neither keeps old node objects nor hands out the generic
	// one.
	gL.setNodeCount( 2 );
	EXPECT_TRUE( gL.node( 0 ).objRefE.isEmpty() && gL.node( 1 ).objRefE.isEmpty() ) << "counted nodes start empty";

	// clearing keeps the generic and global objects, empties the object tag
	egp_ObjGraph fL = filled();
	fL.clear();
	EXPECT_EQ( fL.nodeCount(), 0 );
	EXPECT_TRUE( fL.objTagE == ebs_String() );
	EXPECT_FALSE( fL.genericObjRefE.isEmpty() );
	EXPECT_FALSE( fL.globalObjRefE.isEmpty() );
}

TEST_F( ObjGraphTest, CopiesAssignmentsAndComparison )
{
	const egp_ObjGraph srcL = filled();
	for( bool deepL : { false, true } )
	{
		// into an empty graph (nodes recreated) and into one of the same topology (nodes kept)
		egp_ObjGraph sameL = srcL;
		// srcL has no object at node 1, so this extra { 8 } must be removed by the copy. Without
		// it, a copy that skips empty source nodes would go unnoticed.
		sameL.node( 1 ).objRefE = ints( { 8 } );
		for( egp_ObjGraph* dstL : { new egp_ObjGraph(), &sameL } )
		{
			// Both sides are seen as ebs_Object in the assignment, so it has to find the graph's
			// class at run time. Both branches must pass the same checks.
			if( deepL ) dstL->copy( srcL );
			else static_cast< ebs_Object& >( *dstL ) = static_cast< const ebs_Object& >( srcL );
			EXPECT_TRUE( *dstL == srcL ) << deepL;
			EXPECT_TRUE( dstL->node( 1 ).objRefE.isEmpty() ) << "a node without object stays without";
			ASSERT_NE( objOf( *dstL, 2 ), nullptr );
			EXPECT_NE( objOf( *dstL, 2 ), objOf( srcL, 2 ) ) << "node objects are copies";
			EXPECT_TRUE( objOf( *dstL, 2 )->isEqual( ints( { 3, 4 } ) ) );
			EXPECT_TRUE( dstL->objTagE == srcL.objTagE );
			EXPECT_FALSE( dstL->globalObjRefE.isEmpty() );
			// Only the graph made with new is deleted; sameL is a local of the outer loop.
			if( dstL != &sameL ) delete dstL;
		}
	}
	// copy() insists on an object graph as its source, unlike assignment, which accepts a plain
	// spatial graph further down.
	EXPECT_EQ( errorOf( [ & ] { egp_ObjGraph().copy( egp_SpatialGraph() ); } ),
	           "ert_Error ebs_Object& egp_ObjGraph::copy( const ebs_Object& objectA ): cannot convert class 'egp_SpatialGraph&' into 'egp_ObjGraph&'" );
	ebs_ObjectPtr cloneL = srcL.clone();
	EXPECT_TRUE( *cloneL == srcL );

	// a plain spatial graph of the same topology moves the nodes and keeps their objects
	egp_SpatialGraph plainL( srcL );
	plainL.node( 2 ).posE = ets_Float3DVec( 9, 9, 9 );
	egp_ObjGraph gL = srcL;
	static_cast< ebs_Object& >( gL ) = static_cast< const ebs_Object& >( plainL );
	EXPECT_EQ( gL.node( 2 ).posE, ets_Float3DVec( 9, 9, 9 ) );
	ASSERT_NE( objOf( gL, 2 ), nullptr );
	EXPECT_TRUE( objOf( gL, 2 )->isEqual( ints( { 3, 4 } ) ) );
	EXPECT_TRUE( gL.objTagE == srcL.objTagE );
	// another topology recreates the nodes without objects
	plainL.addNode();
	// Node 2 exists on both sides, but the fourth node changes the topology, so its { 3, 4 } is
	// dropped instead of being matched by index.
	gL = plainL;
	EXPECT_EQ( gL.nodeCount(), 4 );
	EXPECT_TRUE( gL.node( 2 ).objRefE.isEmpty() );

	// equality: node objects count against another object graph, not against a plain one
	egp_ObjGraph otherL = srcL;
	otherL.node( 0 ).objRefE = ints( { 2 } );
	EXPECT_FALSE( otherL == srcL );
	otherL.node( 0 ).objRefE.release();
	EXPECT_FALSE( otherL == srcL ) << "one empty and one present";
	const egp_SpatialGraph spatialL( srcL );
	// otherL still lacks the object that srcL has at node 0, yet equals the plain graph made from
	// srcL. The cast selects the comparison that takes an ebs_Object.
	EXPECT_TRUE( otherL.operator==( static_cast< const ebs_Object& >( spatialL ) ) ) << "positions only";
}

TEST_F( ObjGraphTest, StreamFormsAndOlderVersions )
{
	const egp_ObjGraph gL = filled();
	const std::string textL = toText( gL );
	// rfind() with position 0 can match only at the very start, so this checks a prefix.
	EXPECT_EQ( textL.rfind( "egp_ObjGraph 1.02 raw tag = raw one\nspatial tag = spatial\nobj tag = obj\ttag\nprincipal matrix = ", 0 ), 0u ) << textL;
	EXPECT_NE( textL.find( "number of nodes = 3\n\nnode index 0: egp_ObjNode " ), std::string::npos );
	EXPECT_NE( textL.find( "edge index 1: connection 1, 2\n" ), std::string::npos );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egp_ObjGraph backL = fromData< egp_ObjGraph >( toText( gL, tL ), tL );
		EXPECT_TRUE( backL == gL ) << tL;
		// Writing the graph again and comparing the output also covers written values that the
		// equality operator might not look at.
		EXPECT_EQ( toText( backL, tL ), toText( gL, tL ) );
		EXPECT_TRUE( backL.genericObjRefE == gL.genericObjRefE );
		EXPECT_TRUE( backL.globalObjRefE == gL.globalObjRefE );
	}

	// older data: 1.00 has neither reference, 1.01 only the generic one; absent ones stay as they were
	const size_t genericL = textL.find( "generic object ref =" ), globalL = textL.find( "global object ref =" );
	// Both positions serve as cut points below. With npos, substr() would keep the whole text and
	// the case would no longer be older data.
	ASSERT_NE( genericL, std::string::npos );
	ASSERT_NE( globalL, std::string::npos );
	// end is where the current text is cut to imitate the older version; genericRead tells whether
	// the generic object is still in the part that remains.
	struct Case { std::string version; size_t end; bool genericRead; };
	for( const Case& cL : { Case{ "1.00", genericL, false }, Case{ "1.01", globalL, true } } )
	{
		std::string oldL = textL.substr( 0, cL.end );
		// The first "1.02" is the version in the header, as the prefix check above established.
		oldL.replace( oldL.find( "1.02" ), 4, cL.version );
		egp_ObjGraph readL;
		// The presets differ from the { 7 } and 2.5 in the data, so a reference that was read can
		// be told from one left alone.
		readL.genericObjRefE = ints( { 42 } );
		readL.globalObjRefE = ints( { 43 } );
		esm_InMemStream inL( oldL.data(), int64( oldL.size() ), esm_IO_ASCII );
		readL.read( inL );
		// For 1.00 the preset { 42 } survives, so the left side is true and genericRead is false.
		// For 1.01 the { 7 } from the data replaces it and both sides flip.
		EXPECT_EQ( static_cast< const ebs_IntArr* >( readL.genericObjRefE.ptr() ) != nullptr && readL.genericObjRefE == ebs_ObjectRef( ints( { 42 } ) ), !cL.genericRead ) << cL.version;
		EXPECT_TRUE( readL.globalObjRefE == ebs_ObjectRef( ints( { 43 } ) ) ) << cL.version;
		EXPECT_EQ( readL.nodeCount(), 3 );
	}

	// damaged data
	std::string badL = textL;
	// Each case starts from a fresh copy of the good text and changes one spot, so the error can
	// come only from that change.
	badL.replace( badL.find( "node index 1:" ), 13, "node index 4:" );
	EXPECT_EQ( errorOf( [ & ] { fromData< egp_ObjGraph >( badL ); } ), "ert_Error egp_ObjGraph::read( esm_InStream& inA ): wrong node index '4' read; '1' expected" );
	badL = textL;
	badL.replace( badL.find( "edge index 1:" ), 13, "edge index 0:" );
	EXPECT_EQ( errorOf( [ & ] { fromData< egp_ObjGraph >( badL ); } ), "ert_Error egp_ObjGraph::read( esm_InStream& inA ): wrong edge index '0' read; '1' expected" );
	badL = textL;
	// Three nodes allow the indices 0 to 2, so 7 is out of range while the edge's own index stays
	// correct.
	badL.replace( badL.find( "connection 1, 2" ), 15, "connection 1, 7" );
	EXPECT_EQ( errorOf( [ & ] { fromData< egp_ObjGraph >( badL ); } ),
	           "ert_RangeError egp_ObjGraph::read( esm_InStream& inA ): edge 1, 7 connects nodes outside [ 0, 2 ]" );
	badL = textL;
	// One step above the 1.02 that is written now: newer data must be refused, not read in part.
	badL.replace( badL.find( "1.02" ), 4, "1.03" );
	EXPECT_NE( errorOf( [ & ] { fromData< egp_ObjGraph >( badL ); } ).find( "higher version number '1.03'" ), std::string::npos );
}

TEST_F( ObjGraphTest, PaintingAndFileReferences )
{
	ShapeLogGraphics sL;
	filled().paint( sL, 0, 0 );
	EXPECT_EQ( sL.log().front(), "color 0 64 192" );
	EXPECT_EQ( sL.log().back(), "dot 2 4 1" );
	// The overload with four integers throws, while the one with two, used above, paints.
	EXPECT_EQ( errorOf( [ & ] { filled().paint( sL, 0, 0, 10, 10 ); } ),
	           "ert_NotImplementedError egp_ObjGraph::paint( const egr_Graphics&, int32, int32, int32, int32 ): not implemented" );

	egp_ObjGraph gL = filled();
	gL.node( 0 ).objRefE.hold( ebs_ObjectPtr( ert_handOver( new LoadCounting< ebs_IntArr >() ) ) );
	gL.node( 2 ).objRefE.hold( ebs_ObjectPtr( ert_handOver( new LoadCounting< ebs_IntArr >() ) ) );
	gL.loadFileRefs();
	// loadsS is static and adds up over both instances, so the check needs it to be zero before
	// loadFileRefs().
	EXPECT_EQ( LoadCounting< ebs_IntArr >::loadsS, 2 ) << "every node object, the node without one skipped";
}
