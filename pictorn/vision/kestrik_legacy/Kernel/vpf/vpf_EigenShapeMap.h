#ifndef VPF_EIGENSHAPEMAP_H
#define VPF_EIGENSHAPEMAP_H

#include "ege_RBFMap.h"
#include "egp_Alignment.h"
#include "egp_SpatialGraph.h"
#include "ets_FloatVec.h"
#include "ets_Matrices.h"

/** Constrains a landmark graph to a learned shape space: the graph, aligned onto the
 *  reference graph, is projected onto the leading eigenvectors of the shape model and rebuilt
 *  from the projection. The result has the reference graph's nodes. */
class vpf_EigenShapeMap : public egp_SpatialMap
{
public:
	vpf_EigenShapeMap() = default;
	vpf_EigenShapeMap( const vpf_EigenShapeMap& mA ) : ert_RefCounter(), egp_SpatialMap() { assign( mA ); }
	vpf_EigenShapeMap& operator=( const vpf_EigenShapeMap& mA ) { assign( mA ); return *this; }
	using egp_SpatialMap::operator=;
	using egp_SpatialMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void map( const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const override;
	virtual void assign( const vpf_EigenShapeMap& mA );
	/** refuses a mean shape or eigenvectors that do not have two values per reference node */
	void checkIntegrity( const char* signatureA ) const;

	egp_SpatialGraph refGraphE;
	ets_FloatVec avgE;
	ets_FloatMat eigenMatE;
	int32 subDimE = -1;

private:
	mutable ege_RBFMap2D rbfMapE;
};

#endif
