#ifndef VLF_TRACER_H
#define VLF_TRACER_H

#include "ebs_Object.h"
#include "vlf_Hits.h"
#include "vlf_Records.h"

class eim_ByteImage;
class egp_SpatialGraph;

/** Judges one position of a grey image and moves it: the way point's verdict and pose are updated. */
class vlf_Tracer : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual void getRefGraph( egp_SpatialGraph& graphA ) const;
	virtual void getSpecs( vlf_Specs& specsA ) const;
	virtual vlf_PatchSize sampleSize() const;
	virtual void specs( const vlf_Specs& specsA );
	virtual void refGraph( const egp_SpatialGraph& graphA );
	/** 0 accepted, -1 rejected */
	virtual int32 evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const = 0;
	virtual void initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA );
	virtual void useSharedData( const ebs_Object& dataA );
	virtual void releaseSharedData( const ebs_Object& dataA );
};

#endif
