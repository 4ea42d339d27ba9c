#ifndef VCF_FEATURE_H
#define VCF_FEATURE_H

#include <algorithm>
#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "vcf_Records.h"

/** One trained, pose-specific patch classifier: a cascade of stages over a window. */
class vcf_Feature : public ebs_Object
{
public:
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	/** the scan step: twice the specs' trans dev, truncated */
	virtual int32 transRange() const;
	virtual int32 patchWidth() const;
	virtual int32 patchHeight() const;
	virtual int32 atoms() const;
	virtual int32 stages() const;
	virtual int32 activeStages() const;
	virtual float fpr( int32 stagesA ) const;
	virtual const vcf_Specs& specs() const;
	virtual void specs( const vcf_Specs& specsA );
	virtual void activeStages( int32 stagesA );
	virtual void resetActiveStages();
	virtual void checkIntegrity() const;
	/** the summed activity of all atoms of the active stages */
	virtual float activity( const vcf_Patch& patchA ) const;
	/** the cascade; updates the opinion and returns its status (-1 rejected, 0 passed, 1 accepted early) */
	virtual int32 evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const;
	virtual int32 evaluate( const vcf_Patch& patchA ) const;
	/** the pre-scan forms with the window's inverse standard deviation given */
	virtual int32 evaluate( const vcf_Patch& patchA, float invSdA ) const;
	virtual int32 evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const;
	virtual void roll( float angleA );
	virtual void mirror( float angleA );
};

/** One rectangle atom: a fixed pattern of equal cells whose weighted sum is binned. */
struct vcf_RectData
{
	uint8 x = 0, y = 0, w = 0, h = 0;
	/** shape << 2 | color */
	uint8 shapeColor = 0;
	uint8 actShift = 0;
	uint16 argWeight = 0;
	int8 actArr[ 16 ] = {};
	int32 argOffset = 0;

	int32 shape() const { return shapeColor >> 2; }
	int32 color() const { return shapeColor & 3; }
	/** the pattern's extent in pixels */
	int32 extentWidth() const;
	int32 extentHeight() const;
	bool inside( int32 patchWidthA, int32 patchHeightA ) const;
	void checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const;
	/** Σ weight x cell sum on the atom's channel, from the window's integral image */
	int32 patternSum( const vcf_Patch& patchA ) const;
	/** the activity of the atom for the window's contrast factor k */
	float activity( const vcf_Patch& patchA, int32 kA ) const;

	void rotateRight( int32 patchHeightA );
	void rotateLeft( int32 patchWidthA );
	void mirrorX( int32 patchWidthA );
	void mirrorY( int32 patchHeightA );
	/** the same atom with the opposite response */
	void negate();

	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** A cascade of rectangle atoms. */
class vcf_RectFeature : public vcf_Feature
{
public:
	vcf_RectFeature();
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	int32 atoms() const override { return int32( atomsE.size() ); }
	int32 stages() const override { return stageSizeArrE.size(); }
	int32 activeStages() const override { return activeStagesE; }
	const vcf_Specs& specs() const override { return specsE; }
	void specs( const vcf_Specs& specsA ) override { specsE = static_cast< const ebs_Object& >( specsA ); }
	void activeStages( int32 stagesA ) override { activeStagesE = std::max( 0, std::min( stagesA, stages() ) ); }
	void resetActiveStages() override { activeStagesE = stages(); }
	void checkIntegrity() const override;
	float activity( const vcf_Patch& patchA ) const override;
	int32 evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const override;
	int32 evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const override;
	using vcf_Feature::evaluate;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	/** the window's variance on channel 0 */
	float variance( const vcf_Patch& patchA ) const;

	int32 patchWidthE;
	int32 patchHeightE;
	float invAreaE;
	float minVarianceE;
	ebs_ShortArr stageSizeArrE;
	ebs_FloatArr rejThrArrE;
	ebs_FloatArr fprArrE;
	vcf_Specs specsE;
	int32 activeStagesE;
	std::vector< vcf_RectData > atomsE;

private:
	int32 cascade( const vcf_Patch& patchA, int32 kA, vcf_Opinion& opinionA ) const;
};

#endif
