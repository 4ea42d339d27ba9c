#ifndef VLF_SEQUENCE_H
#define VLF_SEQUENCE_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** Several features evaluated in order as one longer cascade. */
class vlf_Sequence : public vlf_Feature
{
public:
	vlf_Sequence() = default;
	vlf_Sequence( const vlf_Sequence& sA ) : ert_RefCounter(), vlf_Feature() { operator=( static_cast< const ebs_Object& >( sA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 transRange() const override;
	int32 atoms() const override;
	int32 stages() const override;
	int32 activeStages() const override;
	const vlf_Specs& specs() const override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	void specs( const vlf_Specs& specsA ) override;
	/** the first stagesA stages over the features in order; refuses stagesA <= 0 */
	void activeStages( int32 stagesA ) override;
	void resetActiveStages() override;
	void checkIntegrity() const override;
	float activity( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	int32 evaluate( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, float invSigmaA ) const override;
	int32 evaluate( const vlf_Patch& patchA, float invSigmaA, vlf_Opinion& opinionA ) const override;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	int32 size() const { return arrE.size(); }
	const vlf_Feature& feature( int32 indexA ) const;
	vlf_Feature& feature( int32 indexA );
	void append( const vlf_Feature& featureA );

	ebs_ObjectArr arrE;
	/** how many leading features take part in evaluation; -1 counts all for activeStages() */
	int32 activeSizeE = 0;

private:
	/** the features evaluation and activity use */
	int32 evaluatedCount() const;
	mutable vlf_Opinion workE;
};

/** A feature whose work is done by one root feature (typically a branch). */
class vlf_Tree : public vlf_Feature
{
public:
	vlf_Tree() = default;
	vlf_Tree( const vlf_Tree& tA ) : ert_RefCounter(), vlf_Feature() { operator=( static_cast< const ebs_Object& >( tA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 activeStages() const override { return -1; }
	using vlf_Feature::activeStages;
	const vlf_Specs& specs() const override { return specsE; }
	void specs( const vlf_Specs& specsA ) override { specsE = specsA; }
	/** the root's; 0 without a root */
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	float activity( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	int32 evaluate( const vlf_Patch& patchA ) const override;
	using vlf_Feature::evaluate;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	/** the root feature; null when there is none */
	const vlf_Feature* root() const;

	ebs_ObjectRef rootE;
	vlf_Specs specsE;

private:
	mutable vlf_Opinion workE;
};

/** refuses a member that is missing or not a vlf_Feature (signatureA names the reader) */
void vlf_checkFeature( const ebs_Object* objectA, const char* signatureA );

#endif
