#ifndef VCV_FEATURE_VECTOR_CREATOR_H
#define VCV_FEATURE_VECTOR_CREATOR_H

#include "ebs_Object.h"

class eim_Image;
class egp_SpatialGraph;
class ets_FloatVec;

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
	const ebs_ClassId& classId() const override;
	/** the class's own assignment; the base has nothing to copy */
	virtual vcv_FeatureVectorCreator& operator=( const vcv_FeatureVectorCreator& ) { return *this; }
	/** fills vecA from the face and returns its score */
	virtual float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const = 0;
};

#endif
