/*
 * Implements spatial graphs whose nodes carry objects, including assignment, comparison and
 * streaming. Assignments funnel into one routine that either keeps the existing nodes, when the
 * topology matches, or has the base class rebuild them, and then transfers the node objects. New
 * nodes get their class from nodeClassId, and this is what makes the casts to egp_ObjNode valid.
 * Writing and reading list the same fields in the same order, so a change to one needs the
 * matching change to the other, with a version test for fields that older streams lack.
 */
#include "egp_ObjGraph.h"

#include "ebs_Scalars.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// the object of srcA as a node object: a clone (shallow form) or a new object filled by copy() (deep form)
	void takeObject( ebs_ObjectRef& dstA, const ebs_ObjectRef& srcA, bool deepA )
	{
		if( srcA.isEmpty() )
		{
			dstA.release();
			return;
		}
		if( !deepA )
		{
			dstA = srcA;
			return;
		}
		// The new object has the source's own class, not merely a common base, so its copy()
		// receives an object of exactly that class.
		ebs_ObjectPtr pL;
		pL.create( srcA.ptr()->classId() );
		pL->copy( *srcA.ptr() );
		dstA.hold( pL );
	}

	// a text tag: blanks and tabs after the key skipped, then the rest of the line
	void readTag( esm_InStream& inA, const char* keyA, ebs_String& tagA )
	{
		if( inA.isText() )
		{
			inA.expect( keyA );
			inA.skipBlanks();
		}
		tagA.readLine( inA );
	}

	// "<kind> index" i ":" with i the running number
	void expectIndex( esm_InStream& inA, const char* kindA, int32 iA )
	{
		// The running number guards against lost or reordered entries: if entry 2 is due and the
		// text says 3, reading stops with an error rather than filling the wrong element.
		ebs_String keyL;
		keyL.format( "%s index", kindA );
		inA.expect( keyL.cStr() );
		int32 indexL = 0;
		inA.read( indexL );
		if( indexL != iA ) throw ert_Error( "egp_ObjGraph::read( esm_InStream& inA ): wrong %s index '%i' read; '%i' expected", kindA, indexL, iA );
		inA.expect( ":" );
	}

	void writeTag( esm_OutStream& outA, const char* keyA, const ebs_String& tagA )
	{
		// The key is text only, but the newline is written in both forms, because readTag takes
		// the tag as a line in binary too.
		if( outA.isText() ) outA.write( keyA );
		outA.write( tagA.cStr() ).write( "\n" );
	}
}

// ---------------------------------------------------------------- egp_ObjNode

const ebs_ClassId& egp_ObjNode::classId() const { return egp_cid( egp_ObjNode_ID ); }

ebs_Object& egp_ObjNode::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	// Only an object node has an object to give. From any other source the spatial part decides
	// what it can take, and objRefE keeps its content.
	if( objectA.isKindOf( classId() ) )
	{
		egp_SpatialNode::operator=( static_cast< const egp_SpatialNode& >( objectA ) );
		objRefE = static_cast< const egp_ObjNode& >( objectA ).objRefE;
		return *this;
	}
	return egp_SpatialNode::operator=( objectA );
}

bool egp_ObjNode::operator==( const ebs_Object& objectA ) const
{
	if( objectA.isKindOf( classId() ) )
		return egp_SpatialNode::operator==( objectA ) && objRefE == static_cast< const egp_ObjNode& >( objectA ).objRefE;
	// Here the other object is of the spatial node class or one of its bases, so the comparison
	// falls back to the fields both sides can have and ignores objRefE.
	if( egp_cid( egp_SpatialNode_ID ).isDerivedFrom( objectA.classId() ) ) return egp_SpatialNode::operator==( objectA );
	return false;
}

esm_OutStream& egp_ObjNode::write( esm_OutStream& outA ) const
{
	egp_SpatialNode::write( outA );
	objRefE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& egp_ObjNode::read( esm_InStream& inA )
{
	egp_SpatialNode::read( inA );
	objRefE.read( inA );
	return inA;
}

// ---------------------------------------------------------------- egp_ObjGraph

const ebs_ClassId& egp_ObjGraph::classId() const { return egp_cid( egp_ObjGraph_ID ); }

ebs_ClassId egp_ObjGraph::nodeClassId() const { return egp_cid( egp_ObjNode_ID ); }

ebs_Object& egp_ObjGraph::operator=( const ebs_Object& objectA )
{
	// Tested from the most derived class down. An object graph is also a spatial graph, so with
	// the first two tests swapped it would not be recognised here as an object graph.
	if( objectA.isKindOf( classId() ) ) return assign( static_cast< const egp_ObjGraph& >( objectA ), false );
	if( objectA.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) ) return operator=( static_cast< const egp_SpatialGraph& >( objectA ) );
	return egp_RawGraph::operator=( objectA );
}

egp_ObjGraph& egp_ObjGraph::operator=( const egp_SpatialGraph& graphA )
{
	if( &graphA == this ) return *this;
	// The static type may hide an object graph; it is sent to assign so that its node objects and
	// object tag are taken as well.
	if( graphA.isKindOf( classId() ) ) return assign( static_cast< const egp_ObjGraph& >( graphA ), false );
	if( equal( graphA, egp_EQUAL_TOPOLOGY ) )
	{
		// the nodes stay with their objects
		takeLayout( graphA );
		return *this;
	}
	egp_SpatialGraph::operator=( graphA );
	return *this;
}

void egp_ObjGraph::takeLayout( const egp_SpatialGraph& graphA )
{
	// Requires equal node counts, which both callers establish with equal() beforehand; the loop
	// indexes graphA by this graph's count. Edges need no copying, since equal topology already
	// means identical index pairs.
	rawTagE = graphA.rawTagE;
	principalMatE = graphA.principalMatE;
	spatialTagE = graphA.spatialTagE;
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		node( iL ).idE = graphA.node( iL ).idE;
		node( iL ).groupBFE = graphA.node( iL ).groupBFE;
		node( iL ).posE = graphA.node( iL ).posE;
	}
}

void egp_ObjGraph::copy( const ebs_Object& objectA )
{
	// Unlike operator=, the deep form accepts no spatial or raw graph, as these have no node
	// objects to copy.
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& egp_ObjGraph::copy( const ebs_Object& objectA ): cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	assign( static_cast< const egp_ObjGraph& >( objectA ), true );
}

egp_ObjGraph& egp_ObjGraph::assign( const egp_ObjGraph& graphA, bool deepA )
{
	if( &graphA == this ) return *this;
	// Taken here because neither branch below knows the object tag: both treat the source as a
	// spatial graph.
	objTagE = graphA.objTagE;
	if( equal( graphA, egp_EQUAL_TOPOLOGY ) )
	{
		takeLayout( graphA );
	}
	else
	{
		// recreates the nodes (with empty objects)
		egp_SpatialGraph::operator=( static_cast< const egp_SpatialGraph& >( graphA ) );
	}
	// After either branch both graphs have the same number of nodes, so the indices match. The
	// flag deepA affects node objects only; the generic and global objects are assigned the same
	// way in both forms.
	for( int32 iL = 0; iL < nodeCount(); iL++ ) takeObject( node( iL ).objRefE, graphA.node( iL ).objRefE, deepA );
	genericObjRefE = graphA.genericObjRefE;
	globalObjRefE = graphA.globalObjRefE;
	return *this;
}

bool egp_ObjGraph::operator==( const ebs_Object& objectA ) const
{
	if( objectA.isKindOf( classId() ) )
	{
		// The base comparison comes first, and it must settle the node count before the loop
		// indexes gL. The generic and global objects take no part in equality.
		const egp_ObjGraph& gL = static_cast< const egp_ObjGraph& >( objectA );
		if( !egp_SpatialGraph::operator==( objectA ) || !( objTagE == gL.objTagE ) ) return false;
		for( int32 iL = 0; iL < nodeCount(); iL++ )
			if( !( node( iL ) == gL.node( iL ) ) ) return false;
		return true;
	}
	if( egp_cid( egp_SpatialGraph_ID ).isDerivedFrom( objectA.classId() ) ) return egp_SpatialGraph::operator==( objectA );
	return false;
}

void egp_ObjGraph::loadFileRefs()
{
	// Visits the node objects only and skips empty references; the generic and global objects are
	// not loaded here.
	for( int32 iL = 0; iL < nodeCount(); iL++ )
		if( !node( iL ).objRefE.isEmpty() ) node( iL ).objRefE.ptr()->loadFileRefs();
}

void egp_ObjGraph::clear()
{
	egp_SpatialGraph::clear();
	objTagE.clear();
}

void egp_ObjGraph::paint( const egr_Graphics&, int32, int32, int32, int32 ) const
{
	throw ert_NotImplementedError( "egp_ObjGraph::paint( const egr_Graphics&, int32, int32, int32, int32 ): not implemented" );
}

egp_RawNode& egp_ObjGraph::insertNode( int32 indexA )
{
	// The base creates the node through the virtual nodeClassId, so the cast holds as long as a
	// derived class names a node class derived from egp_ObjNode.
	egp_ObjNode& nL = static_cast< egp_ObjNode& >( egp_RawGraph::insertNode( indexA ) );
	nL.objRefE = genericObjRefE;
	return nL;
}

egp_RawNode& egp_ObjGraph::addNode()
{
	egp_ObjNode& nL = static_cast< egp_ObjNode& >( egp_RawGraph::addNode() );
	nL.objRefE = genericObjRefE;
	return nL;
}

esm_OutStream& egp_ObjGraph::write( esm_OutStream& outA ) const
{
	// Writes the whole record itself instead of calling the base graph's write, so all three tags
	// stand together ahead of the matrix and the nodes.
	ebs_Object::write( outA );
	ebs_Version( 102 ).write( outA );
	const bool textL = outA.isText();
	writeTag( outA, "raw tag = ", rawTagE );
	writeTag( outA, "spatial tag = ", spatialTagE );
	writeTag( outA, "obj tag = ", objTagE );
	if( textL ) outA.write( "principal matrix = " );
	principalMatE.write( outA );
	if( textL ) outA.write( "\nnumber of nodes = " );
	outA.write( nodeCount() );
	if( textL ) outA.write( "\n" );
	for( int32 iL = 0; iL < nodeCount(); iL++ )
	{
		if( textL ) outA.write( "\nnode index " ).write( iL ).write( ": " );
		node( iL ).write( outA );
		if( textL ) outA.write( "\n" );
	}
	if( textL ) outA.write( "number of edges = " );
	outA.write( edgeCount() );
	if( textL ) outA.write( "\n" );
	for( int32 iL = 0; iL < edgeCount(); iL++ )
	{
		if( textL ) outA.write( "edge index " ).write( iL ).write( ": " );
		edge( iL ).write( outA );
		if( textL ) outA.write( "\n" );
	}
	if( textL ) outA.write( "generic object ref = " );
	genericObjRefE.write( outA );
	if( textL ) outA.write( "\nglobal object ref = " );
	globalObjRefE.write( outA );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& egp_ObjGraph::read( esm_InStream& inA )
{
	const char* sigL = "egp_ObjGraph::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 102 ).checkNewer( versionL, classId() );
	const bool textL = inA.isText();
	readTag( inA, "raw tag =", rawTagE );
	readTag( inA, "spatial tag =", spatialTagE );
	readTag( inA, "obj tag =", objTagE );
	if( textL ) inA.expect( "principal matrix =" );
	principalMatE.read( inA );
	if( textL ) inA.expect( "number of nodes =" );
	// a node takes at least its id, groups and position
	const int32 nL = ebs_readCount( inA, textL ? 20 : 21, sigL );
	// Creates the object nodes first, so that each one then reads its own fields and object in
	// place. It also drops the old edges.
	setNodeCount( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( textL ) expectIndex( inA, "node", iL );
		node( iL ).read( inA );
	}
	if( textL ) inA.expect( "number of edges =" );
	// The minimum of 8 bytes per edge is the binary size of its two int32 indices.
	const int32 mL = ebs_readCount( inA, 8, sigL );
	setEdgeCount( mL );
	for( int32 iL = 0; iL < mL; iL++ )
	{
		if( textL ) expectIndex( inA, "edge", iL );
		egp_Edge& eL = edge( iL );
		eL.read( inA );
		// Checked before linkEdges, which would accept a bad index and just leave the node pointer
		// empty. With 3 nodes, an edge 1, 3 is refused because the last index is 2.
		if( eL.index1E < 0 || eL.index1E >= nL || eL.index2E < 0 || eL.index2E >= nL )
			throw ert_RangeError( "%s: edge %i, %i connects nodes outside [ 0, %i ]", sigL, eL.index1E, eL.index2E, nL - 1 );
	}
	linkEdges();
	// The two trailing objects depend on the version: a stream of version 100 ends after the
	// edges, 101 adds the generic object, and 102 adds the global one.
	if( versionL.valueE >= 101 )
	{
		if( textL ) inA.expect( "generic object ref =" );
		genericObjRefE.read( inA );
	}
	if( versionL.valueE >= 102 )
	{
		if( textL ) inA.expect( "global object ref =" );
		globalObjRefE.read( inA );
	}
	return inA;
}
