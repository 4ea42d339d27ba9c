#ifndef VTP_RENDER_IMAGE_TRAFO_H
#define VTP_RENDER_IMAGE_TRAFO_H

#include "ebs_ObjectRef.h"
#include "vde_ImageTrafo.h"
#include "vde_Pose.h"

/** Normalises the pose of a face: a generic mesh fitted to the landmarks, textured from the
 *  photo, turned into the target pose, scaled to the target distance and rendered into an
 *  image of fixed size (from the mirrored texture when the face is lit or turned too far to
 *  one side). */
class vtp_RenderImageTrafo : public vde_ImageTrafo
{
public:
	vtp_RenderImageTrafo() = default;
	vtp_RenderImageTrafo( const vtp_RenderImageTrafo& tA );
	~vtp_RenderImageTrafo() override = default;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	bool canProcess( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const override;
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const override;
	void process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const override;
	virtual vtp_RenderImageTrafo& operator=( const vtp_RenderImageTrafo& tA );

	/** the texture downscale the transform takes for a face graph */
	int32 downscale( const egp_SpatialGraph& graphA ) const;
	/** whether the face of the graph (with the transformed model's light x) is rendered mirrored */
	bool mirrored( const egp_SpatialGraph& graphA, float lightXA ) const;

	ebs_ObjectRef refMeshE;
	ebs_ObjectRef targetMeshE;
	bool warpTargetMeshE = true;
	vde_RefDistance targetDistanceE;
	ets_Float3DVec targetPoseE;
	ets_Float2DVec targetOffsetE;
	int32 widthE = 0;
	int32 heightE = 0;
	ebs_ObjectRef rendererE;
	float mirrorLightLimitE = -1.0f;
	float mirrorPanLimitE = -1.0f;
};

#endif
