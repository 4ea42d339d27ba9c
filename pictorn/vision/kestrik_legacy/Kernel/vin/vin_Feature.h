#ifndef VIN_FEATURE_H
#define VIN_FEATURE_H

#include <string>

#include "ebs_ObjectRef.h"
#include "vin_Net.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** A local feature whose decision is a network's single output on the patch: Net is vin_Net or
 *  vin_Int8Net, Img the network's image class. */
template< class Net, class Img > class vin_NetFeature : public vlf_Feature
{
public:
	using vlf_Feature::evaluate;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** releases the network */
	void clear() override { netE.release(); }
	int32 stages() const override { return 1; }
	int32 activeStages() const override { return 1; }
	/** the one stage always stays active: a detector keeping one stage or all of them changes
	 *  nothing; any other count is refused as by every feature */
	void activeStages( int32 stagesA ) override
	{
		if( stagesA != 1 ) vlf_Feature::activeStages( stagesA );
	}
	void resetActiveStages() override {}
	const vlf_Specs& specs() const override { return specsE; }
	void specs( const vlf_Specs& specsA ) override { specsE = specsA; }
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	void checkIntegrity() const override;
	/** the network output on the patch times the factor; 0 without a network */
	float activity( const vlf_Patch& patchA ) const override;
	/** one cascade stage: the output adds to the opinion's activity, which must exceed the rejection threshold */
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	float groundVarianceE = 0.0f;
	float minVarianceE = 0.0f;
	vlf_Specs specsE;
	float factorE = 1.0f;
	float rejThrE = 0.0f;
	bool normalizeVarianceE = false;
	ebs_ObjectRef netE;
	bool classicConfidenceE = true;

protected:
	void assignFeature( const vin_NetFeature& fA );
	/** the front image of the patch */
	virtual void patchImage( const vlf_Patch& patchA, Img& imageA ) const = 0;
	/** what reading does to the network it read */
	virtual void networkRead( const char* signatureA ) { (void)signatureA; }
	/** the network, checked to be of the family (signature of the asking operation) */
	const Net& net( const std::string& signatureA ) const;
	/** the network output on the patch, which must have the feature's size */
	float output( const vlf_Patch& patchA, const std::string& signatureA ) const;
	std::string signature( const char* beforeA, const char* afterA ) const { return std::string( beforeA ) + classId().nameE + afterA; }
};

/** A float network as a local feature. */
class vin_Feature : public vin_NetFeature< vin_Net, vin_Image >
{
public:
	vin_Feature() = default;
	vin_Feature( const vin_Feature& fA ) : ert_RefCounter(), vin_NetFeature() { operator=( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	virtual vin_Feature& operator=( const vin_Feature& fA );

protected:
	void patchImage( const vlf_Patch& patchA, vin_Image& imageA ) const override;
};

/** An int8 network as a local feature; a float network read into it is converted. */
class vin_Int8Feature : public vin_NetFeature< vin_Int8Net, vin_Int8Image >
{
public:
	vin_Int8Feature() = default;
	vin_Int8Feature( const vin_Int8Feature& fA ) : ert_RefCounter(), vin_NetFeature() { operator=( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	virtual vin_Int8Feature& operator=( const vin_Int8Feature& fA );

protected:
	void patchImage( const vlf_Patch& patchA, vin_Int8Image& imageA ) const override;
	void networkRead( const char* signatureA ) override;
};

extern template class vin_NetFeature< vin_Net, vin_Image >;
extern template class vin_NetFeature< vin_Int8Net, vin_Int8Image >;

#endif
