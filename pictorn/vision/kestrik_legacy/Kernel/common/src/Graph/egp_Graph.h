#ifndef EGP_GRAPH_H
#define EGP_GRAPH_H

#include "ebs_Arrays.h"
#include "ebs_BitField.h"
#include "ebs_Object.h"
#include "ebs_String.h"
#include "ert_TmplList.h"
#include "ets_Shapes.h"
#include "ets_Vectors.h"

class egr_Graphics;

/** kinds of graph equality */
enum egp_EqualType : int32
{
	egp_EQUAL_TOPOLOGY = 1
};

/** "EqualTopology" for type 1 */
ebs_String& operator<<( ebs_String& stringA, egp_EqualType equalTypeA );

/** what the references of a sub-graph name */
enum egp_NodeRefType : int32
{
	egp_NODE_INDEX = 1,
	egp_NODE_ID = 2
};

/** A node of a graph: an identifier and the groups it belongs to (bit 31 always set). */
class egp_RawNode : public ebs_Object
{
public:
	egp_RawNode() : idE( 0 ), groupBFE( 0x80000000u ) {}
	egp_RawNode( const egp_RawNode& nodeA ) : ert_RefCounter(), ebs_Object(), idE( nodeA.idE ), groupBFE( nodeA.groupBFE ) {}
	egp_RawNode& operator=( const egp_RawNode& nodeA ) { idE = nodeA.idE; groupBFE = nodeA.groupBFE; return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 idE;
	ebs_BitField groupBFE;
};

/** Counted pointer to a node. */
class egp_NodePtr : public ert_TmplPtr< egp_RawNode >
{
public:
	egp_NodePtr() {}
	egp_NodePtr( egp_RawNode* nodeA ) : ert_TmplPtr< egp_RawNode >( nodeA ) {}
	egp_NodePtr( const egp_NodePtr& ptrA ) : ert_TmplPtr< egp_RawNode >( ptrA ) {}
	egp_NodePtr& operator=( const egp_NodePtr& ptrA ) { assign( ptrA.ptr() ); return *this; }

	/** holds a new node of the class, which must derive from egp_RawNode */
	egp_NodePtr& create( const ebs_ClassId& classIdA );
};

/** A connection of two nodes by their indices; the node pointers are derived from them. */
class egp_Edge : public virtual ert_RefCounter
{
public:
	egp_Edge() : index1E( 0 ), index2E( 0 ) {}
	egp_Edge( int32 index1A, int32 index2A ) : index1E( index1A ), index2E( index2A ) {}
	egp_Edge( const egp_Edge& edgeA ) : ert_RefCounter(), index1E( edgeA.index1E ), index2E( edgeA.index2E ) {}
	/** copies the indices; the node pointers become empty */
	egp_Edge& operator=( const egp_Edge& edgeA );
	bool operator==( const egp_Edge& edgeA ) const { return index1E == edgeA.index1E && index2E == edgeA.index2E; }

	virtual ~egp_Edge() {}
	virtual const ebs_ClassId& classId() const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );

	egp_NodePtr node1E;
	egp_NodePtr node2E;
	int32 index1E;
	int32 index2E;
};

/** Counted pointer to an edge; a default one holds a fresh edge. */
class egp_EdgePtr : public ert_TmplPtr< egp_Edge >
{
public:
	egp_EdgePtr() : ert_TmplPtr< egp_Edge >( ert_handOver( new egp_Edge() ) ) {}
	egp_EdgePtr( egp_Edge* edgeA ) : ert_TmplPtr< egp_Edge >( edgeA ) {}
	egp_EdgePtr( const egp_EdgePtr& ptrA ) : ert_TmplPtr< egp_Edge >( ptrA ) {}
	egp_EdgePtr& operator=( const egp_EdgePtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
};

typedef ert_TmplArr< egp_NodePtr > egp_NodePtrArr;
typedef ert_TmplArr< egp_EdgePtr > egp_EdgePtrArr;

/** The abstract graph. */
class egp_Graph : public ebs_Object
{
public:
	egp_Graph() {}
	egp_Graph( const egp_Graph& graphA ) : ert_RefCounter(), ebs_Object(), attachedObjE( graphA.attachedObjE ) {}
	using ebs_Object::operator==;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	/** throws: a graph of this class cannot be emptied */
	void clear() override;

	virtual egp_Graph& operator=( const egp_Graph& graphA ) { attachedObjE = graphA.attachedObjE; return *this; }
	virtual ebs_ClassId nodeClassId() const = 0;
	virtual int32 typeNumber() const { return 102; }
	virtual int32 nodeCount() const = 0;
	virtual int32 edgeCount() const = 0;
	virtual void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const;
	virtual void paint( const egr_Graphics& graphicsA, const ets_Int2DVec& posA ) const { paint( graphicsA, posA.x, posA.y ); }
	virtual void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const;
	virtual void paint( const egr_Graphics& graphicsA, const ets_IntRect& rectA ) const
	{
		paint( graphicsA, rectA.vecMin.x, rectA.vecMin.y, rectA.vecMax.x - rectA.vecMin.x, rectA.vecMax.y - rectA.vecMin.y );
	}

	ebs_ObjectPtr attachedObjE;
};

/** Counted pointer to a graph. */
class egp_GraphPtr : public ert_TmplPtr< egp_Graph >
{
public:
	egp_GraphPtr() {}
	egp_GraphPtr( egp_Graph* graphA ) : ert_TmplPtr< egp_Graph >( graphA ) {}
	egp_GraphPtr( const egp_GraphPtr& ptrA ) : ert_TmplPtr< egp_Graph >( ptrA ) {}
	egp_GraphPtr& operator=( const egp_GraphPtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
	/** an empty pointer or one to a graph */
	egp_GraphPtr& operator=( const ebs_ObjectPtr& objectPtrA );

	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );
};

/** The topology of a graph: ordered nodes with ids and group bit fields, and edges. */
class egp_RawGraph : public egp_Graph
{
public:
	egp_RawGraph() {}
	egp_RawGraph( const egp_RawGraph& graphA ) : ert_RefCounter(), egp_Graph() { operator=( graphA ); }
	~egp_RawGraph() override;
	using egp_Graph::operator=;
	using egp_Graph::paint;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties tag, nodes and edges */
	void clear() override;

	egp_Graph& operator=( const egp_Graph& graphA ) override { operator=( static_cast< const ebs_Object& >( graphA ) ); return *this; }
	ebs_ClassId nodeClassId() const override;
	int32 nodeCount() const override { return nodeListE.size(); }
	int32 edgeCount() const override { return edgeListE.size(); }

	virtual void invalidateNodeArr() { nodePtrArrE.size( 0 ); }
	/** removes all nodes and edges, then appends countA new nodes of the node class */
	virtual void setNodeCount( int32 countA );
	/** a new node at indexA; edge indices from indexA on move up by one */
	virtual egp_RawNode& insertNode( int32 indexA );
	virtual egp_RawNode& addNode();

	virtual egp_RawGraph& operator=( const egp_RawGraph& graphA );

	// structure
	egp_RawNode& node( int32 indexA ) const { return *nodeListE[ indexA ]; }
	egp_Edge& edge( int32 indexA ) const { return *edgeListE[ indexA ]; }
	const egp_NodePtrArr& nodePtrArr() const;
	const egp_EdgePtrArr& edgePtrArr() const;
	void setEdgeCount( int32 countA );
	/** the index of an edge joining the two nodes (either direction), appended when new */
	int32 addEdge( int32 index1A, int32 index2A );
	void linkEdges();

	// lookups
	int32 nodeIndex( int32 nodeIdA ) const;
	ebs_IntArr idArr( ebs_BitField groupBFA ) const;
	ebs_IntArr indexArr( ebs_BitField groupBFA ) const;
	/** per id the index of a node with that id, -1 where there is none */
	ebs_IntArr indexArr( const ebs_IntArr& idArrA ) const;

	// comparison and copying
	bool equal( const egp_Graph& graphA, egp_EqualType equalTypeA ) const;
	egp_RawGraph& subGraph( const egp_RawGraph& graphA, const ebs_IntArr& refArrA, egp_NodeRefType nodeRefA, ebs_IntArr* indexArrA );

	const ebs_String& rawTag() const { return rawTagE; }
	void rawTag( const ebs_String& tagA ) { rawTagE = tagA; }

	mutable egp_NodePtrArr nodePtrArrE;
	mutable egp_EdgePtrArr edgePtrArrE;
	mutable ert_TmplList< egp_NodePtr > nodeListE;
	mutable ert_TmplList< egp_EdgePtr > edgeListE;
	ebs_String rawTagE;

protected:
	/** the raw comparison: tags, counts, ids, bit fields and edges */
	bool rawEqual( const egp_RawGraph& graphA ) const;
	/** every edge index must name a node: a range error otherwise */
	void checkEdges( esm_InStream& inA, const char* signatureA ) const;
	/** the counted nodes and edges (in text with their running indices), then the edges are checked and linked */
	void readNodesAndEdges( esm_InStream& inA, const char* classNameA, int32 nodeTextBytesA, int32 nodeBinaryBytesA );
	void removeAll();
};

/** the registered record of a graph library class */
const ebs_ClassId& egp_cid( uint32 idA );

#endif
