#ifndef VCF_CHANNELARR_H
#define VCF_CHANNELARR_H

#include <vector>

#include "ebs_Collections.h"
#include "vcf_Feature.h"

/** The trained features of a detector turned into the rolled and mirrored channels that
 *  cover a roll range, and their evaluation on a window. */
class vcf_ChannelArr : public ebs_Object
{
public:
	vcf_ChannelArr() : activeCountE( 0 ), invAreaE( 0.0f ) {}
	vcf_ChannelArr( const vcf_ChannelArr& arrA ) : ert_RefCounter(), ebs_Object(), activeCountE( 0 ), invAreaE( 0.0f ) { operator=( static_cast< const ebs_Object& >( arrA ) ); }
	/** copies the feature list; the prepared channels are not copied */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the patch size of the first listed feature (0 when none) */
	int32 patchWidth() const;
	int32 patchHeight() const;
	/** prepares the channels covering [rollStartA, rollStartA + rollRangeA] */
	void init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const;
	int32 size() const { return int32( channelsE.size() ); }
	const vcf_Feature& channel( int32 indexA ) const { return *channelsE[ size_t( indexA ) ]; }
	/** every channel's active stages := its stages - nA */
	void clipStages( int32 nA ) const;
	/** the pre-scan: evaluates every channel if the window's variance exceeds minVarianceA;
	 *  returns the number of accepting channels */
	int32 preEvaluate( const vcf_Patch& patchA, float minVarianceA ) const;
	/** activates the channels whose pose matches one of the accepting channels of preA */
	void activateMatching( const vcf_ChannelArr& preA ) const;
	int32 activeCount() const { return activeCountE; }
	int32 activeIndex( int32 iA ) const { return activeIndicesE[ size_t( iA ) ]; }

	ebs_ObjectList featureListE;

	// prepared state
	mutable ebs_ObjectList copiesE;
	mutable std::vector< vcf_Feature* > channelsE;
	mutable std::vector< int32 > activeIndicesE;
	mutable int32 activeCountE;
	mutable float invAreaE;
	mutable vcf_Opinion opinionE;
};

#endif
