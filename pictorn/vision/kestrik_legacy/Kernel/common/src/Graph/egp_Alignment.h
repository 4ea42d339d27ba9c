#ifndef EGP_ALIGNMENT_H
#define EGP_ALIGNMENT_H

#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "ets_Shapes.h"

/** Pairs two graphs by node id: entry k of indexArr1A (in graph1A) and of indexArr2A (in
 *  graph2A) name the nodes with the k-th matched id. Only ids of 0 or more take part. */
void egp_matchNodes( const egp_RawGraph& graph1A, const egp_RawGraph& graph2A, ebs_IntArr& indexArr1A, ebs_IntArr& indexArr2A );

/** the 2D transform of the kind that carries the x, y of the matched source nodes onto the destination's */
ets_Float2DAlt egp_alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ets_AltType altTypeA );
ets_Float3DAlt egp_alt3D( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ets_AltType altTypeA );
/** the weak-perspective pose carrying the 3D matched source nodes onto the destination's x, y */
ets_Float3DAlt egp_rigidAlt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA );
void egp_rbfMap( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ege_RBFMap2D& mapA, ets_AltType altTypeA, ege_RBFType rbfTypeA );
ege_RBFMap2D egp_rbfMap2D( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ets_AltType altTypeA, ege_RBFType rbfTypeA );
void egp_rbfMap3D( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA, ege_RBFMap3D& mapA, ets_AltType altTypeA, ege_RBFType rbfTypeA );
/** agreement of the matched nodes' x, y in [0, 1]: 1 for identical positions */
float egp_sim( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A );
/** least-squares 3x3 matrix from the centred source positions to the centred destination
 *  positions; completeFlatA fills the third row of a flat result so that it is a scaled rotation */
ets_Float3DMat egp_transformMat( const ets_Float3DVecArr& srcPosArrA, const ets_Float3DVecArr& dstPosArrA, bool completeFlatA );

/** Similarity of two graphs. */
class egp_GraphMetric : public ebs_Object
{
public:
	egp_GraphMetric() {}
	egp_GraphMetric( const egp_GraphMetric& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual egp_GraphMetric& operator=( const egp_GraphMetric& ) { return *this; }
	virtual float value( const egp_Graph& graph1A, const egp_Graph& graph2A ) const { return sim( graph1A, graph2A ); }
	virtual float sim( const egp_Graph& graph1A, const egp_Graph& graph2A ) const = 0;
};

/** The spatial similarity of two spatial graphs. */
class egp_StdGraphMetric : public egp_GraphMetric
{
public:
	egp_StdGraphMetric() {}
	egp_StdGraphMetric( const egp_StdGraphMetric& ) : ert_RefCounter(), egp_GraphMetric() {}
	using egp_GraphMetric::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float sim( const egp_Graph& graph1A, const egp_Graph& graph2A ) const override;
	virtual egp_StdGraphMetric& operator=( const egp_StdGraphMetric& ) { return *this; }
};

/** A rigid transform between two spatial graphs. */
class egp_RigidFit : public ebs_Object
{
public:
	egp_RigidFit() {}
	egp_RigidFit( const egp_RigidFit& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual egp_RigidFit& operator=( const egp_RigidFit& ) { return *this; }
	virtual ets_Float3DAlt alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA ) const = 0;
};

/** The rigid fit over matched node ids, in the plane, in space or from space onto the image. */
class egp_StdRigidFit : public egp_RigidFit
{
public:
	egp_StdRigidFit() : limitSrcToXYE( false ), limitDstToXYE( false ) {}
	egp_StdRigidFit( const egp_StdRigidFit& fitA )
		: ert_RefCounter(), egp_RigidFit(), limitSrcToXYE( fitA.limitSrcToXYE ), limitDstToXYE( fitA.limitDstToXYE ) {}
	using egp_RigidFit::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_Float3DAlt alt( const egp_SpatialGraph& srcA, const egp_SpatialGraph& dstA ) const override;
	virtual egp_StdRigidFit& operator=( const egp_StdRigidFit& fitA );

	bool limitSrcToXYE;
	bool limitDstToXYE;
};

/** A map of spatial graphs; implemented by model-specific subclasses. */
class egp_SpatialMap : public ebs_Object
{
public:
	egp_SpatialMap() {}
	egp_SpatialMap( const egp_SpatialMap& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual egp_SpatialMap& operator=( const egp_SpatialMap& ) { return *this; }
	virtual void map( const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const;
	virtual void map( const egp_Graph& inGraphA, egp_SpatialGraph& outGraphA ) const;
};

/** Merges two spatial graphs into one; implemented by subclasses. */
class egp_GraphMerger : public ebs_Object
{
public:
	egp_GraphMerger() {}
	egp_GraphMerger( const egp_GraphMerger& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual egp_GraphMerger& operator=( const egp_GraphMerger& ) { return *this; }
	virtual void merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A, egp_SpatialGraph& outGraphA ) const = 0;
	virtual egp_SpatialGraph merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A ) const;
};

#endif
