#ifndef EGP_OBJGRAPH_H
#define EGP_OBJGRAPH_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"

/** A spatial node carrying an object of its own (or none). */
class egp_ObjNode : public egp_SpatialNode
{
public:
	egp_ObjNode() {}
	egp_ObjNode( const egp_ObjNode& nodeA ) : ert_RefCounter(), egp_SpatialNode( nodeA ), objRefE( nodeA.objRefE ) {}

	/** from an object node the spatial fields and a copy of its object; from a spatial node its fields; from a raw node id and groups */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties the object */
	void clear() override { objRefE.release(); }

	ebs_ObjectRef objRefE;
};

/** A spatial graph whose nodes carry objects, with a third tag, a prototype object for new
 *  nodes (the generic object) and an object of the whole graph (the global object). */
class egp_ObjGraph : public egp_SpatialGraph
{
public:
	egp_ObjGraph() {}
	egp_ObjGraph( const egp_ObjGraph& graphA ) : ert_RefCounter(), egp_SpatialGraph() { assign( graphA, false ); }
	using egp_SpatialGraph::operator=;
	using egp_SpatialGraph::paint;

	/** from an object graph the shallow assignment; from a spatial graph its positions (objects stay when the topology is the same) */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the deep assignment: every node object a new object filled by its copy() */
	void copy( const ebs_Object& objectA ) override;
	/** loads the file-referenced parts of every node's object */
	void loadFileRefs() override;
	/** the spatial graph's clearing, then the object tag; generic and global objects stay */
	void clear() override;
	ebs_ClassId nodeClassId() const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override { egp_SpatialGraph::paint( graphicsA, xA, yA ); }
	/** refused: not implemented */
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	/** new nodes (set count, insert, add) are object nodes; inserted and added ones hold a copy of the generic object */
	egp_RawNode& insertNode( int32 indexA ) override;
	egp_RawNode& addNode() override;

	egp_ObjGraph& operator=( const egp_ObjGraph& graphA ) { return assign( graphA, false ); }
	egp_ObjGraph& operator=( const egp_SpatialGraph& graphA );

	egp_ObjNode& node( int32 indexA ) const { return static_cast< egp_ObjNode& >( egp_RawGraph::node( indexA ) ); }

	ebs_String objTagE;
	ebs_ObjectRef genericObjRefE;
	ebs_ObjectRef globalObjRefE;

private:
	egp_ObjGraph& assign( const egp_ObjGraph& graphA, bool deepA );
	/** tags, matrix and every node's id, groups and position of a graph of the same topology */
	void takeLayout( const egp_SpatialGraph& graphA );
};

#endif
