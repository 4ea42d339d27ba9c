#ifndef VTP_MODEL_H
#define VTP_MODEL_H

#include "ebs_ObjectRef.h"
#include "eim_Image.h"
#include "ets_FloatVec.h"
#include "vde_Pose.h"
#include "vtp_Mesh.h"

/** the bilinear colour (r, g, b) of a grey or colour byte image at the position (held inside
 *  the image; zero for an image narrower or lower than 2) */
ets_Float3DVec vtp_rgbVec( const eim_Image& imageA, const ets_Float2DVec& posA );
/** the bilinear grey value (the mean of the channels of a colour image) */
float vtp_floatPixel( const eim_Image& imageA, const ets_Float2DVec& posA );

/** A face mesh with its texture: a cut-out, downscaled copy of the photo, every node's position
 *  in it and the pose when it was taken. */
class vtp_Model : public vtp_Mesh
{
public:
	vtp_Model();
	vtp_Model( const vtp_Model& modelA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the mesh part only; the texture stays */
	vtp_Mesh& operator=( const vtp_Mesh& meshA ) override;
	void splitEdge( const ets_Int2DVec& edgeA, const ets_Float3DVec& posA, int32 idA ) override;
	void splitTriag( int32 triagIndexA, const ets_Float3DVec& posA, int32 idA ) override;
	bool extend( const ets_Float2DVec& fromA, const ets_Float2DVec& posA, int32 idA ) override;
	bool removeNode( int32 indexA ) override;
	virtual vtp_Model& operator=( const vtp_Model& modelA );

	/** the model of a mesh in the texture's pixel coordinates, optionally cropped to the mesh */
	void create( const vtp_Mesh& meshA, const eim_Image& textureA, bool cropA, int32 downscaleA );
	/** (lx, ly, lz, ambient) of a Lambertian fit to the mean grey of every front-facing triangle */
	ets_FloatVec light( bool relativeA ) const;
	/** the texture image (null without one) */
	const eim_Image* texture() const;

	ebs_ObjectRef textureE;
	ets_Float3DVecArr refArrE;
	ets_Float3DAlt texturePrincipalAltE;
};

/** The light of a face: a stored mesh laid onto the face graph, textured from the photo. */
class vtp_LightEstimator : public vde_LightEstimator
{
public:
	vtp_LightEstimator() = default;
	vtp_LightEstimator( const vtp_LightEstimator& eA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** (0, 0, 0, 1) when the face's reference distance cannot be measured or is implausible */
	ets_FloatVec estimate( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;
	virtual vtp_LightEstimator& operator=( const vtp_LightEstimator& eA );

	ebs_ObjectRef meshE;
	bool relativeE = false;
	vde_RefDistance refDistanceE;
};

#endif
