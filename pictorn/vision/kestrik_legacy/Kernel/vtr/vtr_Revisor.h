#ifndef VTR_REVISOR_H
#define VTR_REVISOR_H

#include "ebs_Object.h"

class eim_Image;
class egp_SpatialGraph;

/** Refines a tracked face graph for a new frame: a result above 0 counts as a successful revision. */
class vtr_Revisor : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual float process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const = 0;
	virtual void useSharedData( const ebs_Object& ) {}
	virtual void releaseSharedData( const ebs_Object& ) {}
};

#endif
