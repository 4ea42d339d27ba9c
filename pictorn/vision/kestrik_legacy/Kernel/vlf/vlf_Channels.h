#ifndef VLF_CHANNELS_H
#define VLF_CHANNELS_H

#include "vcf_ChannelSet.h"
#include "vcf_Records.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** Maps output pan or tilt angles through anchors (s -> d), the stream forms and the
 *  interpolation of the patch-cascade twin. */
class vlf_AngleMap : public vcf_AngleMap
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
};

/** The channels of one stage of a local-feature detector: the trained features and their
 *  rolled and mirrored copies that cover a roll range. */
class vlf_ChannelArr : public ebs_Object, public vcf_ChannelSet< vlf_Feature, vlf_Specs, vlf_Patch, vlf_Opinion >
{
public:
	vlf_ChannelArr() = default;
	vlf_ChannelArr( const vlf_ChannelArr& arrA ) : ert_RefCounter(), ebs_Object(), vcf_ChannelSet() { operator=( static_cast< const ebs_Object& >( arrA ) ); }
	/** copies the feature list; the prepared channels are not copied */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const;
	/** the pre-scan over the whole window */
	int32 preEvaluate( const vlf_Patch& patchA, float minVarianceA ) const;
};

#endif
