#ifndef VFR_FEATURE_VECTOR_CREATOR_H
#define VFR_FEATURE_VECTOR_CREATOR_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ets_FloatVec.h"
#include "vcv_FeatureVectorCreator.h"

/** The recognition library's feature vector creators. */
class vfr_FeatureVectorCreator : public vcv_FeatureVectorCreator
{
public:
	vfr_FeatureVectorCreator() {}
	vfr_FeatureVectorCreator( const vfr_FeatureVectorCreator& ) : ert_RefCounter(), vcv_FeatureVectorCreator() {}
	using vcv_FeatureVectorCreator::operator=;
	const ebs_ClassId& classId() const override;
	/** the class's own assignment; the base has nothing to copy */
	virtual vfr_FeatureVectorCreator& operator=( const vfr_FeatureVectorCreator& ) { return *this; }
	/** the number of Gabor wave vectors the creator samples; -1 when it samples none */
	virtual int32 kernelCount() const { return -1; }
};

/** the two inherited typed assignments of a concrete creator, both forwarded to its
 *  assignment from any object (which checks the class) */
#define VFR_CREATOR_TYPED_ASSIGNMENTS \
	vcv_FeatureVectorCreator& operator=( const vcv_FeatureVectorCreator& creatorA ) override \
	{ \
		operator=( static_cast< const ebs_Object& >( creatorA ) ); \
		return *this; \
	} \
	vfr_FeatureVectorCreator& operator=( const vfr_FeatureVectorCreator& creatorA ) override \
	{ \
		operator=( static_cast< const ebs_Object& >( creatorA ) ); \
		return *this; \
	}

/** Concatenates the vectors of its member creators, run in array order. */
class vfr_FeatureVectorCreatorArr : public vfr_FeatureVectorCreator
{
public:
	vfr_FeatureVectorCreatorArr();
	vfr_FeatureVectorCreatorArr( const vfr_FeatureVectorCreatorArr& creatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfr_FeatureVectorCreatorArr& operator=( const vfr_FeatureVectorCreatorArr& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** mean of the members' scores weighted by their vector lengths; 0 without members */
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

	ebs_ObjectArr arrE;
	bool weightByConfidenceE;
	bool normalizeVectorE;
	ebs_ObjectRef vectorMapE;

private:
	mutable int32 lastSizeE;
	mutable ets_FloatVec scratchE;
};

/** The aligned face's pixels, mean removed. */
class vfr_DirectFeatureVectorCreator : public vfr_FeatureVectorCreator
{
public:
	vfr_DirectFeatureVectorCreator();
	vfr_DirectFeatureVectorCreator( const vfr_DirectFeatureVectorCreator& creatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfr_DirectFeatureVectorCreator& operator=( const vfr_DirectFeatureVectorCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

	ebs_ObjectRef refGraphE;
	float eyeDistanceE;
	int32 imageWidthE;
	bool normalizeLandmarksE;
	bool separateSymmetricHalvesE;
	bool normalizeVectorE;
	ebs_ObjectRef vectorMapE;

private:
	mutable egp_SpatialGraph workGraphE;
	mutable ege_RBFMap2D mapE;
	mutable eim_ByteImage workImageE;
};

/** workA becomes the reference graph scaled to an eye distance of eyeDistanceA about its node
 *  mean and centred at (widthA / 2, widthA / 2); errors are led by sigA */
void vfr_alignReference( const ebs_ObjectRef& refA, float eyeDistanceA, int32 widthA, egp_SpatialGraph& workA, const char* sigA );
/** the node positions moved by (dxA, dyA) */
void vfr_translate( egp_SpatialGraph& graphA, float dxA, float dyA );
/** the node positions taken through the map */
void vfr_mapNodes( egp_SpatialGraph& graphA, const ets_VectorMap2D& mapA );
/** the byte image behind imageA, else an error led by sigA */
const eim_ByteImage& vfr_byteImage( const eim_Image& imageA, const char* sigA );
/** vecA replaced by its image under the vector map in refA (nothing when empty) */
void vfr_applyVectorMap( const ebs_ObjectRef& refA, ets_FloatVec& vecA, const char* sigA );
/** an error led by sigA unless refA is empty or holds a vector map */
void vfr_checkVectorMapRef( const ebs_ObjectRef& refA, const char* sigA );

#endif
