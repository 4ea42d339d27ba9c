#ifndef VCV_CUE_CREATOR_H
#define VCV_CUE_CREATOR_H

#include "ebs_ObjectRef.h"
#include "evc_Cue.h"

class eim_Image;
class egp_SpatialGraph;

/** The recognition layer's maker of templates: one face (image, landmark graph, score) in, one
 *  cue of its cue class out. */
class vcv_CueCreator : public ebs_Object
{
public:
	vcv_CueCreator() {}
	vcv_CueCreator( const vcv_CueCreator& ) : ert_RefCounter(), ebs_Object() {}
	/** accepts any cue creator */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	/** a new object of the cue class, filled by process */
	virtual ebs_ObjectRef createCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA ) const;
	virtual uint32 cueClassId() const = 0;
	virtual uint32 imageClassId() const = 0;
	/** the template id of the cues it makes */
	virtual int32 cueFormatId() const = 0;
	virtual float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const = 0;
};

#endif
