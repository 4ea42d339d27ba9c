#ifndef VLF_PATCHTRAFO_H
#define VLF_PATCHTRAFO_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "eim_Operations.h"
#include "ets_SmallMats.h"
#include "vde_ImageTrafo.h"
#include "vde_Pose.h"

/** Cuts a normalised patch around a landmark graph: the reference graph, scaled to its
 *  reference distance (and turned to a pose), sits in the middle of the output and the
 *  input is resampled so that the input graph lands on it. */
class vlf_PatchImageTrafo : public vde_ImageTrafo
{
public:
	vlf_PatchImageTrafo() = default;
	vlf_PatchImageTrafo( const egp_SpatialGraph& refGraphA, bool fullWarpA, int32 widthA, int32 heightA, const vde_RefDistance& refDistanceA,
	                     const ets_Float2DVec& offsetA );
	vlf_PatchImageTrafo( const vlf_PatchImageTrafo& tA ) : ert_RefCounter(), vde_ImageTrafo() { operator=( tA ); }
	vlf_PatchImageTrafo& operator=( const vlf_PatchImageTrafo& tA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool canProcess( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const override;
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const override;
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const override;
	/** the output graph is filled when outGraphPtrA is not null */
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph* outGraphPtrA ) const;
	/** swaps the ids of the node pairs of the node id map and mirrors the pan of the principal matrix */
	void flipGraph( egp_SpatialGraph& graphA ) const;

	ebs_ObjectRef refGraphE;
	ets_Float3DVec poseVecE = ets_Float3DVec( 0, 0, 0 );
	ebs_ObjectRef nodeIdMapE;
	bool enforcePositivePanE = false;
	bool depthFitE = true;
	bool fullWarpE = false;
	int32 widthE = -1;
	int32 heightE = -1;
	vde_RefDistance refDistanceE;
	ets_Float2DVec offsetE = ets_Float2DVec( 0, 0 );
	bool histEqualizationE = false;

	// working state
	mutable ebs_ByteArr warpBufferE;
	mutable ebs_ObjectRef intermediateE;
	eim_HistEqualization histEqE;
};

#endif
