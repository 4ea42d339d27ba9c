#ifndef VCF_SEQUENCE_H
#define VCF_SEQUENCE_H

#include "ebs_Collections.h"
#include "vcf_Feature.h"

/** Several features chained into one longer cascade. */
class vcf_Sequence : public vcf_Feature
{
public:
	vcf_Sequence() : activeSizeE( -1 ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 transRange() const override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	int32 atoms() const override;
	int32 stages() const override;
	int32 activeStages() const override;
	const vcf_Specs& specs() const override;
	void specs( const vcf_Specs& specsA ) override;
	void activeStages( int32 stagesA ) override;
	void resetActiveStages() override;
	void checkIntegrity() const override;
	float activity( const vcf_Patch& patchA ) const override;
	int32 evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const override;
	int32 evaluate( const vcf_Patch& patchA, float invSdA ) const override;
	int32 evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const override;
	using vcf_Feature::evaluate;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	int32 size() const { return arrE.size(); }
	const vcf_Feature& feature( int32 indexA ) const;
	vcf_Feature& feature( int32 indexA );
	/** the number of leading features in use */
	int32 activeCount() const;
	void append( const vcf_Feature& featureA );

	ebs_ObjectArr arrE;
	/** how many leading features are in use; -1: all */
	int32 activeSizeE;

private:
	void checkFeatures( const char* signatureA ) const;
	template< class F > int32 chain( vcf_Opinion& opinionA, const F& evalA ) const;
};

#endif
