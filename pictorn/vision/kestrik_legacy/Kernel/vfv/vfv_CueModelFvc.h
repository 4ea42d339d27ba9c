#ifndef VFV_CUE_MODEL_FVC_H
#define VFV_CUE_MODEL_FVC_H

#include "ebs_ObjectRef.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_Operations.h"
#include "ets_FloatVec.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfv_CueModel.h"
#include "vfv_Gabor.h"

/** A feature vector creator that samples the face at the cues of a cue model. */
class vfv_CueModelFvc : public vfr_FeatureVectorCreator
{
public:
	vfv_CueModelFvc() {}
	vfv_CueModelFvc( const vfv_CueModelFvc& ) : ert_RefCounter(), vfr_FeatureVectorCreator() {}
	using vfr_FeatureVectorCreator::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	/** the cue model reference's object (null when empty) */
	virtual const ebs_Object* cueModel() const = 0;
	virtual void setCueModel( const ebs_Object& objectA ) = 0;
};

/** What the pose-normalising creators share: the reference graph scaled to the eye distance
 *  and centred, the fitted pose, the radial-basis correction and the working image. */
class vfv_PoseFvcParts : public vfv_CueModelFvc
{
public:
	using vfv_CueModelFvc::operator=;
	const ebs_Object* cueModel() const override { return cueModelE.ptr(); }
	void setCueModel( const ebs_Object& objectA ) override { cueModelE = objectA; }

	ebs_ObjectRef refGraphE;
	float eyeDistanceE = 50.0f;
	ebs_ObjectRef cueModelE;
	bool histEqualizationE = true;
	ebs_ObjectRef vectorMapE;

protected:
	/** the byte image and the cue model of a call, checked (errors led by sigA) */
	const eim_ByteImage& checkInput( const eim_Image& imageA, const char* sigA ) const;
	/** normRefE: the reference centred on its node mean and scaled to the eye distance */
	void normalizeReference( const char* sigA ) const;
	/** the local image orientation of a cue: the pose times its surface rotation, the sampling
	 *  plane turned back to a tilt of maxAngleA degrees at most (off at 180 or more) */
	static ets_Float3DMat limitedOrientation( const ets_Float3DMat& poseA, const vfv_CueInfo& infoA, float maxAngleA );
	/** the image point of a model point: rbf( x, y of poseA * pointA ) */
	static ets_Float2DVec imagePoint( const ets_Float3DAlt& poseA, const ege_RBFMap2D& rbfA, const ets_Float3DVec& pointA );
	/** the share of a cue against its mirror twin: exp( -n1.z e ) / ( exp( -n1.z e ) + exp( -n2.z e ) ) */
	static void twinWeights( const ets_Float3DMat& poseA, const vfv_CueInfo& c1A, const vfv_CueInfo& c2A, float expA, float& w1A, float& w2A );
	void copyParts( const vfv_PoseFvcParts& partsA );

	mutable egp_SpatialGraph normRefE;
	mutable ets_Float3DAlt poseE;
	mutable ege_RBFMap2D rbfE;
	mutable eim_ByteImage workImageE;
	mutable eim_HistEqualization equalizerE;
};

/** The pose-normalised warp of the Gabor and patch creators: the symmetric model of the cue
 *  model, the face turned to its pose without roll and cut to the model's box plus border. */
class vfv_WarpFvcParts : public vfv_PoseFvcParts
{
public:
	using vfv_PoseFvcParts::operator=;

	float borderE = 0.0f;
	float maxDepthAngleE = 200.0f;
	float weightExpE = 1.0f;

protected:
	void warp( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA, const char* sigA ) const;
	void copyWarpParts( const vfv_WarpFvcParts& partsA );
	void writeWarpParts( esm_OutStream& outA, const char* angleLabelA ) const;
	void readWarpParts( esm_InStream& inA, const char* angleLabelA );

	mutable vfv_SymCueModel symModelE;
	mutable ebs_ByteArr warpBufferE;
};

/** Gabor jets at the cues of a symmetric model on the pose-normalised face, each cue's jet and
 *  its twin's weighted by how much each faces the camera. */
class vfv_AdvancedFvc : public vfv_WarpFvcParts
{
public:
	vfv_AdvancedFvc() {}
	vfv_AdvancedFvc( const vfv_AdvancedFvc& creatorA ) : ert_RefCounter(), vfv_WarpFvcParts() { operator=( creatorA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfv_AdvancedFvc& operator=( const vfv_AdvancedFvc& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

	/** the unit-length jet of one cue at its place in the working image */
	void getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const ets_Float3DAlt& poseA, const ege_RBFMap2D& rbfA,
	             const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const;

private:
	mutable vfv_Gabor gaborE;
	mutable ets_FloatVec jet1E, jet2E;
};

/** Grey patches instead of jets, otherwise like vfv_AdvancedFvc. */
class vfv_PatchFvc : public vfv_WarpFvcParts
{
public:
	vfv_PatchFvc() {}
	vfv_PatchFvc( const vfv_PatchFvc& creatorA ) : ert_RefCounter(), vfv_WarpFvcParts() { operator=( creatorA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfv_PatchFvc& operator=( const vfv_PatchFvc& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;
	/** twice the cue model's cue size */
	int32 cueSize( int32 indexA ) const;

	/** the patch vector of one cue: s x s grey values (s = round( 2 radius )), mean removed, unit length */
	void getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const ets_Float3DAlt& poseA, const ege_RBFMap2D& rbfA,
	              ets_FloatVec& vecA ) const;

private:
	mutable eim_ByteImage patchE;
	mutable ets_FloatVec data1E, data2E;
};

/** Gabor jets on a crop of the input reduced by an integer factor, each weighted by how much its
 *  surface faces the camera. */
class vfv_CompactFvc : public vfv_PoseFvcParts
{
public:
	vfv_CompactFvc();
	vfv_CompactFvc( const vfv_CompactFvc& creatorA ) : ert_RefCounter(), vfv_PoseFvcParts() { operator=( creatorA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfv_CompactFvc& operator=( const vfv_CompactFvc& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;
	/** the cue model's cue size, twice when symmetric */
	int32 cueSize( int32 indexA ) const;

	/** the integer reduction factor for a model-to-image scale */
	static int32 reduction( float scaleA, float marginA );

	float scaleMarginE = 0.0f;
	bool symmetricE = false;
	float maxDepthAngleE = 0.0f;
	float weightInfluenceE = 1.0f;

	/** the reduction factor of the last call */
	int32 lastReduction() const { return lastReductionE; }

private:
	mutable vfv_Gabor gaborE;
	mutable vfv_SymCueModel symModelE;
	mutable egp_SpatialGraph workGraphE;
	mutable ebs_IntArr columnSumsE;
	mutable ebs_FloatArr jetE;
	mutable int32 lastReductionE = 0;
};

#endif
