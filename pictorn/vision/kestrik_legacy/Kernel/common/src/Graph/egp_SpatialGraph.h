#ifndef EGP_SPATIALGRAPH_H
#define EGP_SPATIALGRAPH_H

#include "egp_Graph.h"
#include "ets_SmallMats.h"

class eim_Image;
class ege_Cluster2D;
class ege_Cluster3D;
class ets_FloatPolygon;

/** A node with a position: x and y in image pixels, z a depth or height. */
class egp_SpatialNode : public egp_RawNode
{
public:
	egp_SpatialNode() {}
	egp_SpatialNode( const egp_SpatialNode& nodeA ) : ert_RefCounter(), egp_RawNode( nodeA ), posE( nodeA.posE ) {}
	egp_SpatialNode& operator=( const egp_SpatialNode& nodeA ) { egp_RawNode::operator=( nodeA ); posE = nodeA.posE; return *this; }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	ets_Float3DVec posE;
};

/** The landmark graph: a raw graph with node positions, a second tag and the principal
 *  matrix of the transforms applied to it. */
class egp_SpatialGraph : public egp_RawGraph
{
public:
	egp_SpatialGraph();
	egp_SpatialGraph( const egp_SpatialGraph& graphA );
	explicit egp_SpatialGraph( const ebs_Object& objectA );
	using egp_RawGraph::operator=;
	using egp_RawGraph::paint;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties tags, nodes and edges; the principal matrix stays */
	void clear() override;
	ebs_ClassId nodeClassId() const override;
	egp_RawGraph& operator=( const egp_RawGraph& graphA ) override { operator=( static_cast< const ebs_Object& >( graphA ) ); return *this; }

	virtual void paint( const egr_Graphics& graphicsA ) const { paint( graphicsA, 0, 0 ); }
	/** edges, then nodes as dots coloured by their group bits, at the graph's own coordinates shifted by ( xA, yA ) */
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	/** the same scaled so that the bounding box fills the widthA x heightA area at ( xA, yA ) */
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	/** the x, y of the three principal matrix columns, 32 times, as lines from the graph's centre */
	void paintPrincipalAxes( int32 xA, int32 yA, const egr_Graphics& graphicsA ) const;
	/** sets every node's z from the non-zero pixels around its x and y */
	virtual void import( const eim_Image& imageA, float scaleA, int32 minAveragePixelsA );

	egp_SpatialGraph& operator=( const egp_SpatialGraph& graphA );

	egp_SpatialNode& node( int32 indexA ) const { return static_cast< egp_SpatialNode& >( egp_RawGraph::node( indexA ) ); }
	void setNodePos( int32 indexA, const ets_Float3DVec& posA ) { node( indexA ).posE = posA; }
	/** node i gets ( x, y, 0 ) of point i; the cluster must have a point for every node */
	void setPosXY( const ege_Cluster2D& clusterA );
	egp_SpatialGraph& subGraph( const egp_SpatialGraph& graphA, const ebs_IntArr& refArrA, egp_NodeRefType nodeRefA, ebs_IntArr* indexArrA );
	/** the bounding rectangle of the x and y of the nodes in the groups */
	ets_FloatRect boundingBox( ebs_BitField groupBFA ) const;

	// geometry of the node groups (a node is in a group when its bit field shares a bit with the
	// mask); when every node moves, the principal matrix follows the transform
	void translate( const ets_Float3DVec& vecA, ebs_BitField groupBFA );
	void translate( const ets_Float3DVec& vecA ) { translate( vecA, 0xFFFFFFFFu ); }
	void translateXY( const ets_Float2DVec& vecA, ebs_BitField groupBFA );
	/** each group node through the map; when every node moves, the principal matrix's columns too */
	void map( const ets_VectorMap3D& mapA, ebs_BitField groupBFA );
	/** x and y of each group node through the 2D map, z set to 0 */
	void mapXY( const ets_VectorMap2D& mapA, ebs_BitField groupBFA );
	/** this graph becomes srcA (assigned only when the layouts differ) with its group nodes transformed */
	void transform( const ets_Float3DAlt& altA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA );
	/** the part of the image inside rectA mapped onto a widthA x heightA frame (all nodes) */
	void rescale( const egp_SpatialGraph& srcA, const ets_IntRect& rectA, int32 widthA, int32 heightA );
	/** group node i: centre + matA x (source position - centre); other nodes the source position */
	void rotate( const ets_Float3DMat& matA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA );
	void scale( float factorA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA );
	void scale( float factorA, const ets_Float3DVec& centerA, ebs_BitField groupBFA ) { scale( factorA, centerA, *this, groupBFA ); }
	/** rotation about the z axis through the centre (in double precision); other nodes are not touched */
	void rotateZ( double angleA, const ets_Float3DVec& centerA, const egp_SpatialGraph& srcA, ebs_BitField groupBFA );
	/** mean position of the group nodes, ( 0, 0, 0 ) for an empty group */
	ets_Float3DVec center( ebs_BitField groupBFA ) const;
	/** convex hull of the x and y of all nodes by gift wrapping */
	ets_FloatPolygon convexHull() const;
	/** the in-plane rotation (radians) of the principal matrix with unit columns */
	float roll() const;
	ege_Cluster2D cluster2D( ebs_BitField groupBFA ) const;
	ege_Cluster2D cluster2D( const ebs_IntArr& indexArrA ) const;
	ege_Cluster3D cluster3D( const ebs_IntArr& indexArrA ) const;
	/** this graph becomes graphA with its x, y warped the way the group nodes of refGraphA
	 *  move into warpedRefGraphA: a fitted similarity (two nodes) or linear map (three or
	 *  more) plus an inverse-square-distance blend of the remaining displacements */
	egp_SpatialGraph& warpSimilarXY( const egp_SpatialGraph& graphA, const egp_SpatialGraph& refGraphA,
	                                 const egp_SpatialGraph& warpedRefGraphA, ebs_BitField groupBFA );

	ets_Float3DMat principalMatE;
	ebs_String spatialTagE;

private:
	void readOld( esm_InStream& inA );
	void readText( esm_InStream& inA );
	void readBinary( esm_InStream& inA );
};

#endif
