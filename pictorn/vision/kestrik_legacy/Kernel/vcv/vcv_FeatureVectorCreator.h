#ifndef VCV_FEATURE_VECTOR_CREATOR_H
#define VCV_FEATURE_VECTOR_CREATOR_H

#include "ebs_Collections.h"
#include "ebs_Object.h"
#include "ebs_ObjectRef.h"
#include "ets_FloatVec.h"

class eim_Image;
class egp_SpatialGraph;

/** Turns a face, given as an image and a landmark graph located on it, into a vector of floats
 *  and a score. Creators keep scratch objects that process() overwrites, so one object must not
 *  run on two threads at once. */
class vcv_FeatureVectorCreator : public ebs_Object
{
public:
	vcv_FeatureVectorCreator() {}
	vcv_FeatureVectorCreator( const vcv_FeatureVectorCreator& ) : ert_RefCounter(), ebs_Object() {}

	/** accepts any object of the receiver's class or one derived from it */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/** every feature vector creator counts as equal to every other one, whatever its class */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	/** the class's own assignment; the base has nothing to copy */
	virtual vcv_FeatureVectorCreator& operator=( const vcv_FeatureVectorCreator& ) { return *this; }
	/** fills vecA from the face and returns its score */
	virtual float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const = 0;
};

/** Runs several creators on the same face, concatenates their vectors in array order and may
 *  map the concatenation; the score is the mean of the creators' scores. */
class vcv_FvcCatArr : public vcv_FeatureVectorCreator
{
public:
	vcv_FvcCatArr() = default;
	vcv_FvcCatArr( const vcv_FvcCatArr& creatorA );

	/** accepts a vcv_FvcCatArr only */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vcv_FvcCatArr& operator=( const vcv_FvcCatArr& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;
	/** refuses members that are no feature vector creators and a map that is no vector map */
	void checkConsistency() const;

	/** the feature vector creators */
	ebs_ObjectArr arrE;
	/** optional ets_VectorMap applied to the concatenation */
	ebs_ObjectRef vecMapE;

private:
	mutable ets_FloatVec partE;
	mutable ets_FloatVec catE;
};

#endif
