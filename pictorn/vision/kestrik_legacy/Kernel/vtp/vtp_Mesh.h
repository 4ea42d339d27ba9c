#ifndef VTP_MESH_H
#define VTP_MESH_H

#include "ebs_Arrays.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "ets_Shapes.h"
#include "ets_SmallMats.h"

/** the normal (Pb - Pa) x (Pc - Pb) of a triangle, not normalised; z > 0 faces the viewer */
ets_Float3DVec vtp_triagNormal( const ets_Triangle3D& triagA );

/** A triangle mesh of a face: node positions, the ids of the face-graph nodes they stand for,
 *  their mirror nodes across the face's symmetry plane, the triangles and the mesh's pose. */
class vtp_Mesh : public ebs_Object
{
public:
	vtp_Mesh();
	vtp_Mesh( const vtp_Mesh& meshA );
	explicit vtp_Mesh( const ebs_Object& objectA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties the node and triangle arrays; the pose stays */
	void clear() override;

	virtual vtp_Mesh& operator=( const vtp_Mesh& meshA );
	/** a new node on the edge; every triangle of the edge becomes two */
	virtual void splitEdge( const ets_Int2DVec& edgeA, const ets_Float3DVec& posA, int32 idA );
	/** a new node inside the triangle, which becomes three */
	virtual void splitTriag( int32 triagIndexA, const ets_Float3DVec& posA, int32 idA );
	/** grows the mesh at its border from the triangle at fromA towards posA (false: refused) */
	virtual bool extend( const ets_Float2DVec& fromA, const ets_Float2DVec& posA, int32 idA );
	/** drops the node and its triangles; the last node takes its index (false: no such node) */
	virtual bool removeNode( int32 indexA );

	/** for two triangles with a common edge: true when they run it in opposite directions */
	bool commonSurface( const ets_Int3DVec& t1A, const ets_Int3DVec& t2A ) const;
	float distance( int32 id1A, int32 id2A ) const;
	bool symTriag( int32 triagIndexA, ets_Int3DVec& outA ) const;
	/** the first front-facing triangle whose x-y projection holds the point; -1 for none */
	int32 triagIndex( const ets_Float2DVec& posA ) const;
	ets_FloatRect boundingRect() const;
	ets_Float3DVec center() const;
	void translate( const ets_Float3DVec& vecA );
	void transform( const ets_Float3DAlt& altA );
	void transform( const ets_Float3DMat& matA, const ets_Float3DVec* centerPtrA );
	void scale( float factorA, const ets_Float3DVec* centerPtrA );
	void transform( const ege_RBFMap3D& mapA );
	/** lays the mesh onto the face graph (a warp of the nodes with the graph's ids) */
	ege_RBFMap3D adapt( const egp_SpatialGraph& graphA );
	/** the nodes with ids (or all nodes, with the triangle edges) as a graph */
	egp_SpatialGraph graph( bool allNodesA ) const;

	int32 nodeCount() const { return posArrE.size(); }
	/** the corner positions of a triangle */
	ets_Triangle3D triangle( int32 triagIndexA ) const;
	/** the index of the node with the id (first match); -1 when there is none */
	int32 nodeIndex( int32 idA ) const;
	/** refuses arrays of different lengths and indices outside the node range (sigA leads the error) */
	void checkConsistency( const char* sigA ) const;

	ets_Float3DVecArr posArrE;
	ebs_IntArr idArrE;
	ebs_IntArr symMapE;
	ets_Int3DVecArr triagArrE;
	ets_Float3DAlt principalAltE;

private:
	void appendNode( const ets_Float3DVec& posA, int32 idA );
	bool isBorderEdge( int32 aA, int32 bA ) const;
	/** the last corner of the triangle other than vA whose edge with vA is a border edge; -1 for none */
	int32 borderNeighbour( const ets_Int3DVec& tA, int32 vA ) const;
};

#endif
