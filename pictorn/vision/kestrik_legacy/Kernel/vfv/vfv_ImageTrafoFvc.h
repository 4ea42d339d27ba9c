#ifndef VFV_IMAGE_TRAFO_FVC_H
#define VFV_IMAGE_TRAFO_FVC_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ets_FloatVec.h"
#include "vde_Pose.h"
#include "vfv_CueModelFvc.h"

/** The configuration of the image-transform creators: which fields a class has, their stream
 *  forms (braced or plain labels, binary in table order) and the sampling they share. */
class vfv_TrafoFvcParts : public vfv_CueModelFvc
{
public:
	using vfv_CueModelFvc::operator=;

	enum Field : uint32
	{
		IMAGE_TRAFO = 1u << 0,
		FVC = 1u << 1,
		REF_GRAPH = 1u << 2,
		REF_DISTANCE = 1u << 3,
		ORIGIN_ID = 1u << 4,
		CUE_MODEL = 1u << 5,
		SYMMETRIZE = 1u << 6,
		LOCAL_IMG_VEC_MAP = 1u << 7,
		LOCAL_VECTOR_MAP = 1u << 8,
		CONF_MAP = 1u << 9,
		GLOBAL_VECTOR_MAP = 1u << 10
	};

	const ebs_Object* cueModel() const override { return cueModelE.ptr(); }
	void setCueModel( const ebs_Object& objectA ) override { cueModelE = objectA; }

	ebs_ObjectRef imageTrafoE;
	ebs_ObjectRef fvcE;
	ebs_ObjectRef refGraphE;
	vde_RefDistance refDistanceE;
	int32 originIdE = -1;
	ebs_ObjectRef cueModelE;
	bool symmetrizeModelE = false;
	ebs_ObjectRef localImgVecMapE;
	ebs_ObjectRef localVectorMapE;
	ebs_ObjectRef confMapE;
	ebs_ObjectRef globalVectorMapE;

protected:
	/** the fields of the class, in stream order */
	virtual uint32 fields() const = 0;
	virtual int32 version() const { return 100; }
	/** braced text form (else plain labels with an optional brace) */
	virtual bool braced() const { return true; }
	void copyTrafoParts( const vfv_TrafoFvcParts& partsA );
	void writeFields( esm_OutStream& outA ) const;
	/** reads into this object's fields (the caller reads into a copy) */
	void readFields( esm_InStream& inA );

	/** the sampling of the fixed and mapped creators; mappedA places the cues through the
	 *  reference graph, gaborA samples jets (else patches) */
	float sample( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA, bool mappedA, bool gaborA, const char* sigA ) const;
	/** the unit-length jet at the cue's x, y (errors led by sigA) */
	static void trafoJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA, const char* sigA );
	/** the patch vector at the cue's x, y (errors led by sigA); checkMapA: the cue's map must be a vector map */
	void trafoPatch( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA, bool checkMapA, const char* sigA ) const;

	mutable vfv_Gabor gaborE;
	mutable eim_ByteImage workImageE;
	mutable egp_SpatialGraph workGraphE;
	mutable egp_SpatialGraph refE;
	mutable eim_ByteImage patchE;
	mutable ebs_ByteArr warpBufferE;
	mutable ets_FloatVec accE;
	mutable ets_FloatVec blockE;
};

#define VFV_TRAFO_FVC_CLASS( NameA ) \
	NameA() {} \
	NameA( const NameA& creatorA ) : ert_RefCounter(), vfv_TrafoFvcParts() { operator=( creatorA ); } \
	ebs_Object& operator=( const ebs_Object& objectA ) override; \
	VFR_CREATOR_TYPED_ASSIGNMENTS \
	NameA& operator=( const NameA& creatorA ) { if( &creatorA != this ) copyTrafoParts( creatorA ); return *this; } \
	const ebs_ClassId& classId() const override; \
	esm_OutStream& write( esm_OutStream& outA ) const override; \
	esm_InStream& read( esm_InStream& inA ) override; \
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

/** Gabor jets at cue positions given in pixels of the transformed image. */
class vfv_ImageTrafoFixedGaborFvc : public vfv_TrafoFvcParts
{
public:
	VFV_TRAFO_FVC_CLASS( vfv_ImageTrafoFixedGaborFvc )
	void getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const;

protected:
	uint32 fields() const override { return IMAGE_TRAFO | CUE_MODEL | SYMMETRIZE | LOCAL_VECTOR_MAP | CONF_MAP | GLOBAL_VECTOR_MAP; }
};

/** Grey patches at cue positions given in pixels of the transformed image. */
class vfv_ImageTrafoFixedPatchFvc : public vfv_TrafoFvcParts
{
public:
	VFV_TRAFO_FVC_CLASS( vfv_ImageTrafoFixedPatchFvc )
	void getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const;

protected:
	uint32 fields() const override
	{
		return IMAGE_TRAFO | CUE_MODEL | SYMMETRIZE | LOCAL_IMG_VEC_MAP | LOCAL_VECTOR_MAP | CONF_MAP | GLOBAL_VECTOR_MAP;
	}
	int32 version() const override { return 101; }
	bool braced() const override { return false; }
};

/** Gabor jets at cue positions of the reference frame, carried into the transformed image by a
 *  radial-basis warp from the reference graph to the transformed landmarks. */
class vfv_ImageTrafoMappedGaborFvc : public vfv_TrafoFvcParts
{
public:
	VFV_TRAFO_FVC_CLASS( vfv_ImageTrafoMappedGaborFvc )
	void getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const;

protected:
	uint32 fields() const override
	{
		return IMAGE_TRAFO | REF_GRAPH | REF_DISTANCE | ORIGIN_ID | CUE_MODEL | SYMMETRIZE | LOCAL_VECTOR_MAP | CONF_MAP | GLOBAL_VECTOR_MAP;
	}
};

/** Grey patches at cue positions of the reference frame, carried like the mapped jets. */
class vfv_ImageTrafoMappedPatchFvc : public vfv_TrafoFvcParts
{
public:
	VFV_TRAFO_FVC_CLASS( vfv_ImageTrafoMappedPatchFvc )
	void getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const;

protected:
	uint32 fields() const override
	{
		return IMAGE_TRAFO | REF_GRAPH | REF_DISTANCE | ORIGIN_ID | CUE_MODEL | SYMMETRIZE | LOCAL_IMG_VEC_MAP | LOCAL_VECTOR_MAP | CONF_MAP |
		       GLOBAL_VECTOR_MAP;
	}
};

/** An optional image transform in front of another feature vector creator. */
class vfv_ImageTrafoCueModelFvc : public vfv_TrafoFvcParts
{
public:
	VFV_TRAFO_FVC_CLASS( vfv_ImageTrafoCueModelFvc )
	/** the inner creator, which must be a cue-model creator */
	const vfv_CueModelFvc& cueModelFvc() const;
	vfv_CueModelFvc& cueModelFvc();
	const ebs_Object* cueModel() const override { return cueModelFvc().cueModel(); }
	void setCueModel( const ebs_Object& objectA ) override { cueModelFvc().setCueModel( objectA ); }

protected:
	uint32 fields() const override { return IMAGE_TRAFO | FVC; }
};

#endif
