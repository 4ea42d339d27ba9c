#ifndef VCF_CHANNELARR_H
#define VCF_CHANNELARR_H

#include "vcf_ChannelSet.h"
#include "vcf_Feature.h"

/** The trained features of a detector turned into the rolled and mirrored channels that
 *  cover a roll range, and their evaluation on a window. */
class vcf_ChannelArr : public ebs_Object, public vcf_ChannelSet< vcf_Feature, vcf_Specs, vcf_Patch, vcf_Opinion >
{
public:
	vcf_ChannelArr() = default;
	vcf_ChannelArr( const vcf_ChannelArr& arrA ) : ert_RefCounter(), ebs_Object(), vcf_ChannelSet() { operator=( static_cast< const ebs_Object& >( arrA ) ); }
	/** copies the feature list; the prepared channels are not copied */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** prepares the channels covering [rollStartA, rollStartA + rollRangeA] */
	void init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const;
	/** the pre-scan on channel 0 of the window */
	int32 preEvaluate( const vcf_Patch& patchA, float minVarianceA ) const;
	/** the pre-scan of countA windows along the row, stepA pixels apart from patchA's, all
	 *  channels on all windows at once (patchA is left as it was); selectPassed( i ) then
	 *  activates what preEvaluate() would have for window i */
	void preEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, float minVarianceA ) const;
	/** activates the channels that accepted window iA of the last preEvaluateRow(); returns
	 *  their number */
	int32 selectPassed( int32 iA ) const;

private:
	mutable int32 rowCountE = 0;
	mutable std::vector< float > rowInvSdE;
	mutable std::vector< int32 > rowStatusE;
};

#endif
