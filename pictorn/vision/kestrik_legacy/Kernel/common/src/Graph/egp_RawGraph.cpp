/*
 * Implements the nodes, edges and topology of a graph, along with its lookups, comparison, copying
 * and streaming. Two lists own the structure, while two pointer arrays are caches built on demand,
 * where size 0 means not built. Code that changes a list must therefore reset the matching array.
 * Edges are defined by node indices; their node pointers are derived data that linkEdges restores
 * after nodes or indices have been replaced. Nodes are created through the virtual nodeClassId, so
 * the same routines build the node types of derived graphs.
 */
#include "egp_Graph.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "egp_Init.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// Keeps the low twelve bits as the table position, so 0x7008 gives record 8. There is no range
// check: the id must be one of this library's, at most 0x7019.
const ebs_ClassId& egp_cid( uint32 idA )
{
	return egp_classIdArrG[ idA & 0xFFF ];
}

ebs_String& operator<<( ebs_String& stringA, egp_EqualType equalTypeA )
{
	if( equalTypeA != egp_EQUAL_TOPOLOGY )
		throw ert_Error( "ebs_String& operator<<( ebs_String& stringA, egp_EqualType equalTypeA ): undefined equality type" );
	stringA += "EqualTopology";
	return stringA;
}

// ---------------------------------------------------------------- nodes

const ebs_ClassId& egp_RawNode::classId() const { return egp_cid( egp_RawNode_ID ); }

ebs_Object& egp_RawNode::operator=( const ebs_Object& objectA )
{
	// Tests against the raw node class rather than classId(), so a node of any derived class is
	// accepted and gives its id and groups.
	if( !objectA.isKindOf( egp_cid( egp_RawNode_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egp_RawNode::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egp_RawNode& >( objectA ) );
}

bool egp_RawNode::operator==( const ebs_Object& objectA ) const
{
	// The fixed raw node class lets nodes of different derived classes compare equal here if id
	// and groups match; derived nodes add their own fields in their overrides.
	if( !objectA.isKindOf( egp_cid( egp_RawNode_ID ) ) ) return false;
	const egp_RawNode& nL = static_cast< const egp_RawNode& >( objectA );
	return nL.idE == idE && nL.groupBFE.bitsE == groupBFE.bitsE;
}

esm_OutStream& egp_RawNode::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "id = " );
		outA.write( idE );
		outA.write( "\ngroup bit field = " );
		groupBFE.write( outA );
		outA.write( "\n" );
	}
	else
	{
		outA.write( idE );
		outA.write( groupBFE.bitsE );
	}
	return outA;
}

esm_InStream& egp_RawNode::read( esm_InStream& inA )
{
	// the class header is optional
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	// Without a header of a node class, the fields are read directly from the current position.
	if( cidL.idE != 0 && cidL.isDerivedFrom( egp_RawNode_ID ) ) ebs_Object::read( inA );
	if( inA.isText() )
	{
		inA.expect( "id =" );
		inA.read( idE );
		inA.expect( "group bit field =" );
		// The words stand in place of a bit field when no group is set.
		if( inA.tryRead( "no groups" ) ) groupBFE = 0;
		else groupBFE.read( inA );
	}
	else
	{
		inA.read( idE );
		groupBFE.read( inA );
	}
	// Restores the rule that bit 31 is set whatever the stream held: 0x5 becomes 0x80000005, and
	// "no groups" becomes 0x80000000.
	groupBFE |= 0x80000000u;
	return inA;
}

egp_NodePtr& egp_NodePtr::create( const ebs_ClassId& classIdA )
{
	// This test is what makes the cast below valid; the creator returns a plain ebs_Object
	// pointer.
	if( !classIdA.isDerivedFrom( egp_RawNode_ID ) )
		throw ert_Error( "egp_NodePtr::create( const ebs_ClassId& classIdA ): request to create a class '%s' that is not derived from egp_RawNode",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	// The counted pointer takes over the new object, and a node held before is let go.
	assign( static_cast< egp_RawNode* >( ert_handOver( classIdA.create() ) ) );
	return *this;
}

// ---------------------------------------------------------------- edges

const ebs_ClassId& egp_Edge::classId() const { return egp_cid( egp_Edge_ID ); }

egp_Edge& egp_Edge::operator=( const egp_Edge& edgeA )
{
	index1E = edgeA.index1E;
	index2E = edgeA.index2E;
	// The source edge may belong to another graph, so its node pointers are not taken. The old
	// ones would no longer fit the new indices either. linkEdges fills them again.
	node1E.release();
	node2E.release();
	return *this;
}

esm_OutStream& egp_Edge::write( esm_OutStream& outA ) const
{
	// Edges carry no class header: the binary form is just the two indices, 8 bytes, which the
	// readers use as the minimum size of an edge.
	if( outA.isText() )
	{
		outA.write( "connection " );
		outA.write( index1E );
		outA.write( ", " );
		outA.write( index2E );
	}
	else
	{
		outA.write( index1E );
		outA.write( index2E );
	}
	return outA;
}

esm_InStream& egp_Edge::read( esm_InStream& inA )
{
	if( inA.isText() )
	{
		inA.expect( "connection" );
		inA.read( index1E );
		inA.expect( "," );
		inA.read( index2E );
	}
	else
	{
		inA.read( index1E );
		inA.read( index2E );
	}
	return inA;
}

// ---------------------------------------------------------------- graph base and pointer

const ebs_ClassId& egp_Graph::classId() const { return egp_cid( egp_Graph_ID ); }

ebs_Object& egp_Graph::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egp_cid( egp_Graph_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egp_Graph::operator=( const ebs_Object& objectA )", objectA, classId() );
	// The cast selects the virtual overload for graphs, so a derived graph's own assignment runs
	// even when called through the base.
	return operator=( static_cast< const egp_Graph& >( objectA ) );
}

void egp_Graph::clear()
{
	throw ert_NotImplementedError( "void egp_Graph::free(): not implemented" );
}

void egp_Graph::paint( const egr_Graphics&, int32, int32 ) const
{
	throw ert_Error( "egp_Graph::paint( const egr_Graphics&, int32, int32 ): '%s' cannot be displayed", classId().nameE );
}

void egp_Graph::paint( const egr_Graphics&, int32, int32, int32, int32 ) const
{
	throw ert_Error( "egp_Graph::paint( const egr_Graphics&, int32, int32, int32, int32 ): '%s' cannot be displayed", classId().nameE );
}

egp_GraphPtr& egp_GraphPtr::operator=( const ebs_ObjectPtr& objectPtrA )
{
	if( objectPtrA.isNull() )
	{
		release();
		return *this;
	}
	if( !objectPtrA->isKindOf( egp_cid( egp_Graph_ID ) ) )
		throw ert_Error( "egp_GraphPtr& egp_GraphPtr::operator=( const ebs_ObjectPtr& objectPtrA ): cannot convert '%s&' into '%s&'",
		                 objectPtrA->classId().nameE, egp_cid( egp_Graph_ID ).nameE );
	// Shares the graph with objectPtrA rather than copying it, so changes through one pointer show
	// through the other.
	assign( static_cast< egp_Graph* >( objectPtrA.ptr() ) );
	return *this;
}

esm_OutStream& egp_GraphPtr::write( esm_OutStream& outA ) const
{
	// Binary needs the flag to tell an empty pointer from a held graph. Text writes nothing for an
	// empty pointer, and the reader decides by whether a graph class header follows.
	if( !outA.isText() ) outA.write( !isNull() );
	if( !isNull() ) ptrE->write( outA );
	return outA;
}

esm_InStream& egp_GraphPtr::read( esm_InStream& inA )
{
	release();
	ebs_ClassId cidL;
	if( inA.isText() )
	{
		cidL = ebs_ClassId::detect( inA );
		// In text, a missing or foreign header is no error: it means the pointer was empty, and it
		// stays released.
		if( cidL.idE == 0 || !cidL.isDerivedFrom( egp_Graph_ID ) ) return inA;
	}
	else
	{
		bool heldL = false;
		inA.read( heldL );
		if( !heldL ) return inA;
		cidL = ebs_ClassId::detect( inA );
		// In binary the flag has promised a graph, so here the same finding is an error.
		if( cidL.idE == 0 || !cidL.isDerivedFrom( egp_Graph_ID ) )
			inA.error( "esm_InStream& egp_GraphPtr::read( esm_InStream& inA ): no graph follows" );
	}
	// The graph is read completely before this pointer takes it; if reading throws, the pointer
	// remains empty.
	ebs_ObjectPtr objL;
	objL.create( cidL );
	objL->read( inA );
	operator=( objL );
	return inA;
}

// ---------------------------------------------------------------- raw graph

egp_RawGraph::~egp_RawGraph()
{
	removeAll();
}

const ebs_ClassId& egp_RawGraph::classId() const { return egp_cid( egp_RawGraph_ID ); }

ebs_ClassId egp_RawGraph::nodeClassId() const { return egp_cid( egp_RawNode_ID ); }

// Lists and arrays go together, because the arrays hold counted pointers too and would otherwise
// keep removed nodes and edges alive. The tag is left alone, so callers that only rebuild the
// structure keep it.
void egp_RawGraph::removeAll()
{
	nodeListE.clear();
	nodePtrArrE.size( 0 );
	edgeListE.clear();
	edgePtrArrE.size( 0 );
}

void egp_RawGraph::clear()
{
	rawTagE.clear();
	removeAll();
}

const egp_NodePtrArr& egp_RawGraph::nodePtrArr() const
{
	// Builds the array on first use after a reset, so even this const call can write to the graph.
	// The array shares the nodes with the list: changing a node's fields needs no reset, while
	// adding, removing or reordering nodes does.
	if( nodePtrArrE.size() == 0 )
	{
		int32 nL = nodeListE.size();
		nodePtrArrE.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) nodePtrArrE[ iL ] = nodeListE[ iL ];
	}
	return nodePtrArrE;
}

const egp_EdgePtrArr& egp_RawGraph::edgePtrArr() const
{
	// Works like nodePtrArr, with edges added or removed as the reason for a reset; changed
	// indices show through the shared edges.
	if( edgePtrArrE.size() == 0 )
	{
		int32 nL = edgeListE.size();
		edgePtrArrE.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) edgePtrArrE[ iL ] = edgeListE[ iL ];
	}
	return edgePtrArrE;
}

void egp_RawGraph::setNodeCount( int32 countA )
{
	// Edges go as well, since their indices would refer to the old nodes. Callers must therefore
	// set nodes first and edges afterwards. A count of zero or less leaves the graph without
	// nodes.
	removeAll();
	ebs_ClassId cidL = nodeClassId();
	for( int32 iL = 0; iL < countA; iL++ )
	{
		egp_NodePtr pL;
		pL.create( cidL );
		nodeListE.append( pL );
	}
}

egp_RawNode& egp_RawGraph::insertNode( int32 indexA )
{
	egp_NodePtr pL;
	pL.create( nodeClassId() );
	// Out-of-range positions are clamped: with 3 nodes, 7 becomes 3 and the node is appended. This
	// must precede the edge loop, which compares with the final position.
	if( indexA < 0 ) indexA = 0;
	if( indexA > nodeListE.size() ) indexA = nodeListE.size();
	nodeListE.insert( indexA )->valueE = pL;
	for( int32 iL = 0; iL < edgeListE.size(); iL++ )
	{
		egp_Edge& eL = *edgeListE[ iL ];
		// Keeps each edge on the same nodes as before. Inserting at 1 turns an edge 0, 2 into 0,
		// 3. The node pointers of the edges stay valid, as the nodes themselves have not moved.
		if( eL.index1E >= indexA ) eL.index1E++;
		if( eL.index2E >= indexA ) eL.index2E++;
	}
	nodePtrArrE.size( 0 );
	// The list holds its own counted pointer, so the reference outlives pL.
	return *pL;
}

egp_RawNode& egp_RawGraph::addNode()
{
	nodePtrArrE.size( 0 );
	egp_NodePtr pL;
	pL.create( nodeClassId() );
	nodeListE.append( pL );
	return *pL;
}

void egp_RawGraph::setEdgeCount( int32 countA )
{
	edgeListE.clear();
	edgePtrArrE.size( 0 );
	// Each default egp_EdgePtr brings a fresh edge with indices 0, 0, so the entries are separate
	// objects to be filled in. linkEdges must follow once the indices are set.
	for( int32 iL = 0; iL < countA; iL++ ) edgeListE.append( egp_EdgePtr() );
}

int32 egp_RawGraph::addEdge( int32 index1A, int32 index2A )
{
	for( int32 iL = 0; iL < edgeListE.size(); iL++ )
	{
		const egp_Edge& eL = *edgeListE[ iL ];
		// Direction does not matter here: with an edge 2, 5 present, a request for 5, 2 returns
		// its index and adds nothing. The search is linear, so building a graph of n edges this
		// way takes on the order of n * n steps.
		if( ( eL.index1E == index1A && eL.index2E == index2A ) || ( eL.index1E == index2A && eL.index2E == index1A ) ) return iL;
	}
	egp_EdgePtr pL( ert_handOver( new egp_Edge( index1A, index2A ) ) );
	// An index without a node is still stored in the edge, but the matching pointer stays empty.
	if( index1A >= 0 && index1A < nodeCount() ) pL->node1E = nodeListE[ index1A ];
	if( index2A >= 0 && index2A < nodeCount() ) pL->node2E = nodeListE[ index2A ];
	edgeListE.append( pL );
	edgePtrArrE.size( 0 );
	return edgeListE.size() - 1;
}

void egp_RawGraph::linkEdges()
{
	// Goes through the cached array to avoid repeated list access, so the cache must be current:
	// code that changed nodeListE directly has to call invalidateNodeArr first.
	const egp_NodePtrArr& nodesL = nodePtrArr();
	for( int32 iL = 0; iL < edgeListE.size(); iL++ )
	{
		egp_Edge& eL = *edgeListE[ iL ];
		// A bad index empties the pointer instead of throwing; reading therefore runs checkEdges
		// beforehand.
		if( eL.index1E >= 0 && eL.index1E < nodesL.size() ) eL.node1E = nodesL[ eL.index1E ];
		else eL.node1E.release();
		if( eL.index2E >= 0 && eL.index2E < nodesL.size() ) eL.node2E = nodesL[ eL.index2E ];
		else eL.node2E.release();
	}
}

void egp_RawGraph::checkEdges( esm_InStream& inA, const char* signatureA ) const
{
	int32 nL = nodeCount();
	for( int32 iL = 0; iL < edgeListE.size(); iL++ )
	{
		const egp_Edge& eL = *edgeListE[ iL ];
		if( eL.index1E < 0 || eL.index1E >= nL || eL.index2E < 0 || eL.index2E >= nL )
		{
			// The file name joins the message only if the stream has one.
			if( inA.fileName() != nullptr )
				throw ert_RangeError( "%s: file '%s': edge %i connects nodes %i and %i; node indices run from 0 to %i", signatureA, inA.fileName(), iL,
				                      eL.index1E, eL.index2E, nL - 1 );
			throw ert_RangeError( "%s: edge %i connects nodes %i and %i; node indices run from 0 to %i", signatureA, iL, eL.index1E, eL.index2E, nL - 1 );
		}
	}
}

int32 egp_RawGraph::nodeIndex( int32 nodeIdA ) const
{
	// Ids need not be unique; the first node with the id wins.
	for( int32 iL = 0; iL < nodeListE.size(); iL++ )
		if( nodeListE[ iL ]->idE == nodeIdA ) return iL;
	return -1;
}

ebs_IntArr egp_RawGraph::idArr( ebs_BitField groupBFA ) const
{
	// Results follow node order, and an id shared by several matching nodes appears once per node.
	ebs_IntArr arrL;
	for( int32 iL = 0; iL < nodeListE.size(); iL++ )
		if( nodeListE[ iL ]->groupBFE.intersects( groupBFA ) ) arrL.append( nodeListE[ iL ]->idE );
	return arrL;
}

ebs_IntArr egp_RawGraph::indexArr( ebs_BitField groupBFA ) const
{
	ebs_IntArr arrL;
	for( int32 iL = 0; iL < nodeListE.size(); iL++ )
		if( nodeListE[ iL ]->groupBFE.intersects( groupBFA ) ) arrL.append( iL );
	return arrL;
}

ebs_IntArr egp_RawGraph::indexArr( const ebs_IntArr& idArrA ) const
{
	const egp_NodePtrArr& nodesL = nodePtrArr();
	// Pairs of id and index, sorted, replace a scan of the nodes per id by a binary search. For
	// node ids 7, 3, 7 the order is (3, 1), (7, 0), (7, 2).
	std::vector< std::pair< int32, int32 > > sortedL( size_t( nodesL.size() ) );
	for( int32 iL = 0; iL < nodesL.size(); iL++ ) sortedL[ size_t( iL ) ] = std::make_pair( nodesL[ iL ]->idE, iL );
	std::sort( sortedL.begin(), sortedL.end() );
	ebs_IntArr arrL;
	arrL.size( idArrA.size() );
	for( int32 iL = 0; iL < idArrA.size(); iL++ )
	{
		// The smallest int32 as second member places the search before every pair with that id, so
		// duplicates yield the lowest index. In the example above, 7 gives 0, while 5 lands on (7,
		// 0), whose id differs, and gives -1.
		auto itL = std::lower_bound( sortedL.begin(), sortedL.end(), std::make_pair( idArrA[ iL ], int32( -0x7FFFFFFF - 1 ) ) );
		arrL[ iL ] = ( itL != sortedL.end() && itL->first == idArrA[ iL ] ) ? itL->second : -1;
	}
	return arrL;
}

bool egp_RawGraph::equal( const egp_Graph& graphA, egp_EqualType equalTypeA ) const
{
	if( equalTypeA != egp_EQUAL_TOPOLOGY )
	{
		ebs_String nameL;
		nameL << equalTypeA;
		throw ert_Error( "bool egp_RawGraph::equal( const egp_Graph& graphA, egp_EqualType equalTypeA ) const: equality type '%s' not supported", nameL.cStr() );
	}
	if( graphA.nodeCount() != nodeCount() || graphA.edgeCount() != edgeCount() ) return false;
	// Edges can be read only from a raw graph. For another kind, equality is certain only when
	// there are none, the counts having matched already.
	if( !graphA.isKindOf( egp_cid( egp_RawGraph_ID ) ) ) return edgeCount() == 0;
	const egp_RawGraph& gL = static_cast< const egp_RawGraph& >( graphA );
	// Compares edges by position and direction: 1, 2 differs from 2, 1, and the same edges in
	// another order count as a different topology. Ids, groups and tags play no part.
	for( int32 iL = 0; iL < edgeCount(); iL++ )
		if( !( edge( iL ) == gL.edge( iL ) ) ) return false;
	return true;
}

bool egp_RawGraph::rawEqual( const egp_RawGraph& graphA ) const
{
	// The counts are settled before the loops, which index both graphs with the same numbers. The
	// attached object is not compared.
	if( !( rawTagE == graphA.rawTagE ) || nodeCount() != graphA.nodeCount() || edgeCount() != graphA.edgeCount() ) return false;
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		const egp_RawNode& aL = node( iL );
		const egp_RawNode& bL = graphA.node( iL );
		if( aL.idE != bL.idE || aL.groupBFE.bitsE != bL.groupBFE.bitsE ) return false;
	}
	for( int32 iL = 0; iL < edgeCount(); iL++ )
		if( !( edge( iL ) == graphA.edge( iL ) ) ) return false;
	return true;
}

bool egp_RawGraph::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( egp_cid( egp_RawGraph_ID ) ) ) return false;
	return rawEqual( static_cast< const egp_RawGraph& >( objectA ) );
}

ebs_Object& egp_RawGraph::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egp_cid( egp_RawGraph_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egp_RawGraph::operator=( const ebs_Object& objectA ) ", objectA, egp_cid( egp_RawGraph_ID ) );
	return operator=( static_cast< const egp_RawGraph& >( objectA ) );
}

egp_RawGraph& egp_RawGraph::operator=( const egp_RawGraph& graphA )
{
	if( &graphA == this ) return *this;
	// Comes before the shortcut below, because rawEqual says nothing about the attached object.
	egp_Graph::operator=( static_cast< const egp_Graph& >( graphA ) );
	// When the raw content already matches, the existing nodes stay, and with them pointers held
	// elsewhere and any fields that derived nodes add.
	if( rawEqual( graphA ) ) return *this;
	rawTagE = graphA.rawTagE;
	// Removes the old edges too, so the edges of graphA must be appended after this call.
	setNodeCount( graphA.nodeCount() );
	// Makes new edges rather than copying the pointers; shared edges would let insertNode on one
	// graph shift the indices of the other.
	for( int32 iL = 0; iL < graphA.edgeCount(); iL++ )
		edgeListE.append( egp_EdgePtr( ert_handOver( new egp_Edge( graphA.edge( iL ).index1E, graphA.edge( iL ).index2E ) ) ) );
	edgePtrArrE.size( 0 );
	linkEdges();
	// Copies only id and groups. The new nodes have this graph's node class, and further fields
	// are left to the assignments of derived classes.
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		node( iL ).idE = graphA.node( iL ).idE;
		node( iL ).groupBFE = graphA.node( iL ).groupBFE;
	}
	return *this;
}

egp_RawGraph& egp_RawGraph::subGraph( const egp_RawGraph& graphA, const ebs_IntArr& refArrA, egp_NodeRefType nodeRefA, ebs_IntArr* indexArrA )
{
	if( nodeRefA != egp_NODE_INDEX && nodeRefA != egp_NODE_ID )
	{
		ert_print( "egp_RawGraph::subGraph( const egp_RawGraph& graphA, const ebs_IntArr& refArrA, egp_NodeRefType nodeRefA ): nodeRefA must be egp_NODE_INDEX or egp_NODE_ID" );
		return *this;
	}
	// the source may be this graph
	egp_RawGraph srcL;
	const egp_RawGraph* srcPtrL = &graphA;
	// Without the copy, setNodeCount below would destroy the nodes and edges still to be read. A
	// plain raw graph suffices, as just ids, groups and edges are used.
	if( &graphA == this )
	{
		srcL = graphA;
		srcPtrL = &srcL;
	}
	const egp_RawGraph& gL = *srcPtrL;
	// Sorted and without duplicates, as the binary searches below need. The new nodes thus follow
	// the source order, not the order of the request: indices 4, 1, 4 select nodes 1 and 4.
	std::vector< int32 > refsL( refArrA.data(), refArrA.data() + refArrA.size() );
	std::sort( refsL.begin(), refsL.end() );
	refsL.erase( std::unique( refsL.begin(), refsL.end() ), refsL.end() );
	if( nodeRefA == egp_NODE_ID )
	{
		// Turns ids into indices, ascending because the nodes are walked in order. An id held by
		// several nodes selects them all, and an id without a node is ignored.
		std::vector< int32 > indicesL;
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
			if( std::binary_search( refsL.begin(), refsL.end(), gL.node( iL ).idE ) ) indicesL.push_back( iL );
		refsL = indicesL;
	}
	// Runs before this graph is touched, so a bad index throws and leaves it as it was.
	for( int32 rL : refsL )
		if( rL < 0 || rL >= gL.nodeCount() )
			throw ert_RangeError( "egp_RawGraph& egp_RawGraph::subGraph( const egp_RawGraph& graphA, const ebs_IntArr& refArrA, egp_NodeRefType nodeRefA, ebs_IntArr* indexArrA ): node index %i is out of range [ 0, %i ]",
			                      rL, gL.nodeCount() - 1 );
	int32 kL = int32( refsL.size() );
	setNodeCount( kL );
	for( int32 iL = 0; iL < kL; iL++ )
	{
		node( iL ).idE = gL.node( refsL[ size_t( iL ) ] ).idE;
		node( iL ).groupBFE = gL.node( refsL[ size_t( iL ) ] ).groupBFE;
	}
	// Tells the caller which source node each new node came from: entry i is the source index of
	// new node i.
	if( indexArrA != nullptr )
	{
		indexArrA->size( kL );
		for( int32 iL = 0; iL < kL; iL++ ) ( *indexArrA )[ iL ] = refsL[ size_t( iL ) ];
	}
	for( int32 iL = 0; iL < gL.edgeCount(); iL++ )
	{
		const egp_Edge& eL = gL.edge( iL );
		// The position of an old index in refsL is its new index. With nodes 1, 4, 6 selected,
		// edge 4, 6 becomes 1, 2, while edge 4, 5 is dropped because 5 is not selected.
		auto p1L = std::lower_bound( refsL.begin(), refsL.end(), eL.index1E );
		auto p2L = std::lower_bound( refsL.begin(), refsL.end(), eL.index2E );
		if( p1L == refsL.end() || *p1L != eL.index1E || p2L == refsL.end() || *p2L != eL.index2E ) continue;
		edgeListE.append( egp_EdgePtr( ert_handOver( new egp_Edge( int32( p1L - refsL.begin() ), int32( p2L - refsL.begin() ) ) ) ) );
	}
	edgePtrArrE.size( 0 );
	linkEdges();
	return *this;
}

esm_OutStream& egp_RawGraph::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		// The text form writes the version as 1.00, the binary form as the integer 100.
		outA.write( "1.00 raw tag = " );
		rawTagE.writeText( outA );
		outA.write( "\nnumber of nodes = " );
		outA.write( nodeCount() );
		outA.write( "\n" );
		for( int32 iL = 0; iL < nodeCount(); iL++ )
		{
			outA.write( "node index " );
			outA.write( iL );
			outA.write( ": " );
			node( iL ).write( outA );
			outA.write( "\n" );
		}
		outA.write( "number of edges = " );
		outA.write( edgeCount() );
		outA.write( "\n" );
		for( int32 iL = 0; iL < edgeCount(); iL++ )
		{
			outA.write( "edge index " );
			outA.write( iL );
			outA.write( ": " );
			edge( iL ).write( outA );
			outA.write( "\n" );
		}
	}
	else
	{
		outA.write( int32( 100 ) );
		rawTagE.writeText( outA );
		// Ends the tag, which read takes as a line in the binary form as well.
		outA.write( uint8( '\n' ) );
		outA.write( nodeCount() );
		for( int32 iL = 0; iL < nodeCount(); iL++ ) node( iL ).write( outA );
		outA.write( edgeCount() );
		for( int32 iL = 0; iL < edgeCount(); iL++ ) edge( iL ).write( outA );
	}
	return outA;
}

esm_InStream& egp_RawGraph::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() )
	{
		inA.expect( "raw tag =" );
		inA.skipBlanks();
		rawTagE.readLine( inA );
	}
	else
	{
		rawTagE.readLine( inA );
	}
	// a node takes at least its id and bit field (binary: with its class header)
	readNodesAndEdges( inA, "egp_RawGraph", 20, 14 );
	return inA;
}

void egp_RawGraph::readNodesAndEdges( esm_InStream& inA, const char* classNameA, int32 nodeTextBytesA, int32 nodeBinaryBytesA )
{
	// The class name serves only the error messages; snprintf cuts a long one to fit the buffer.
	char sigL[ 96 ];
	snprintf( sigL, sizeof( sigL ), "%s::read( esm_InStream& inA )", classNameA );
	if( inA.isText() ) inA.expect( "number of nodes =" );
	int32 nL = ebs_readCount( inA, inA.isText() ? nodeTextBytesA : nodeBinaryBytesA, sigL );
	// Nodes are made before they are read, with the class chosen by nodeClassId, so the virtual
	// read below takes in the fields of derived nodes too.
	setNodeCount( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( inA.isText() )
		{
			inA.expect( "node index" );
			int32 indexL = 0;
			inA.read( indexL );
			// Entries must come numbered from 0 without gaps; a mismatch shows lost or reordered
			// text before it reaches the wrong node.
			if( indexL != iL ) throw ert_Error( "%s: wrong node index '%i' read; '%i' expected", sigL, indexL, iL );
			inA.expect( ":" );
		}
		node( iL ).read( inA );
	}
	if( inA.isText() ) inA.expect( "number of edges =" );
	int32 mL = ebs_readCount( inA, inA.isText() ? 14 : 8, sigL );
	setEdgeCount( mL );
	for( int32 iL = 0; iL < mL; iL++ )
	{
		if( inA.isText() )
		{
			inA.expect( "edge index" );
			int32 indexL = 0;
			inA.read( indexL );
			if( indexL != iL ) throw ert_Error( "%s: wrong edge index '%i' read; '%i' expected", sigL, indexL, iL );
			inA.expect( ":" );
		}
		edge( iL ).read( inA );
	}
	// The order matters: linkEdges would quietly leave pointers empty for bad indices, so the
	// range check has to throw first. Both need the complete node list.
	checkEdges( inA, sigL );
	linkEdges();
}
