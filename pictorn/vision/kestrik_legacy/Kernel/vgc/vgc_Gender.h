#ifndef VGC_GENDER_H
#define VGC_GENDER_H

// Two-class face classifiers behind a landmark stage: a weighted vote of gender features on the
// face normalised by its graph, and a wrapper of one binary attribute classifier. Both write the
// two class probabilities (keys 1 and 2 of the carrier's class information).

#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ege_Cluster2D.h"
#include "egc_GaborParam.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_Module.h"
#include "ets_Shapes.h"

/** (1 - e^-x) / (1 + e^-x) of x = 0.01 p: a patch score squashed into (-1, 1) */
float vgc_squash( float scoreA );

/** The common form of the gender features: evaluate( luminance image, face graph ) gives a
 *  value in which larger values mean class 2. */
class vgc_GenderFeature : public ebs_Object
{
public:
	virtual float evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const = 0;
};

/** A patch scorer's value of the face's window at a summed-area scanner (the patch scaled to
 *  the face by the ref graph). */
class vgc_RectGenderFeature : public vgc_GenderFeature
{
public:
	vgc_RectGenderFeature() = default;
	vgc_RectGenderFeature( const vgc_RectGenderFeature& fA ) : ert_RefCounter(), vgc_GenderFeature() { operator=( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vgc_RectGenderFeature& operator=( const vgc_RectGenderFeature& fA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const override;

	ebs_ObjectArr featureArrE;
	int32 patchWidthE = 28;
	int32 patchHeightE = 28;
	float scaleStepE = 1.18921006f;
	int32 borderWidthE = 2;
	int32 borderHeightE = 2;
	egp_SpatialGraph refGraphE;
	bool useSubimageE = false;

private:
	mutable eim_ByteImage subE;
};

/** A patch scorer's value of a mosaic of Gabor amplitudes on a grid of the normalised face. */
class vgc_GaborGenderFeature : public vgc_GenderFeature
{
public:
	vgc_GaborGenderFeature() = default;
	vgc_GaborGenderFeature( const vgc_GaborGenderFeature& fA ) : ert_RefCounter(), vgc_GenderFeature() { operator=( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vgc_GaborGenderFeature& operator=( const vgc_GaborGenderFeature& fA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const override;
	/** the patch of the last evaluation (patch width x patch height bytes) */
	const std::vector< uint8 >& patch() const { return patchE; }

	ebs_ObjectArr featureArrE;
	int32 patchWidthE = 32;
	int32 patchHeightE = 32;
	egp_SpatialGraph refGraphE;
	int32 levelsE = 8;
	int32 orientationsE = 8;

private:
	void prepare() const;
	mutable bool preparedE = false;
	mutable egc_GaborParam paramE;
	mutable std::vector< uint8 > patchE;
	mutable eim_ByteImage workE;
};

/** A weighted sum of Gabor amplitudes and of products of two of them at points of the
 *  normalised face. */
class vgc_LogLossGaborFeature : public vgc_GenderFeature
{
public:
	vgc_LogLossGaborFeature() = default;
	vgc_LogLossGaborFeature( const vgc_LogLossGaborFeature& fA ) : ert_RefCounter(), vgc_GenderFeature() { operator=( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vgc_LogLossGaborFeature& operator=( const vgc_LogLossGaborFeature& fA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const override;
	/** the amplitudes of the last evaluation, location after location */
	const std::vector< float >& amplitudes() const { return ampE; }

	int32 featureDimensionE = 0;
	ets_Int2DVecArr featureIndicesE;
	ebs_FloatArr featureWeightsE;
	ege_Cluster2D gaborLocationsE;
	egp_SpatialGraph refGraphE;
	int32 levelsE = 8;
	int32 orientationsE = 8;
	float maximumE = 1.4f;
	float factorE = 0.8333f;
	float sigmaE = 4.63f;
	float precisionE = 6.0f;
	int32 workSizeE = 128;
	float scoreAdjustFactorE = 0.1f;

private:
	void prepare() const;
	mutable bool preparedE = false;
	mutable egc_GaborParam paramE;
	mutable std::vector< float > ampE;
	mutable eim_ByteImage workE;
};

/** The weighted vote of gender features. */
class vgc_Classifier : public epi_Module
{
public:
	vgc_Classifier() = default;
	vgc_Classifier( const vgc_Classifier& mA ) : ert_RefCounter(), epi_Module() { operator=( mA ); }
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vgc_Classifier& operator=( const vgc_Classifier& mA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void reset() override { preparedE = false; }

	ebs_ObjectArr genderFeatureArrE;
	ebs_FloatArr weightArrE;

private:
	void prepare();
	float weightSumE = 1.0f;
	bool preparedE = false;
};

/** One binary attribute classifier in the two-class form. */
class vgc_VclClassifier : public epi_Module
{
public:
	vgc_VclClassifier() = default;
	vgc_VclClassifier( const vgc_VclClassifier& mA ) : ert_RefCounter(), epi_Module() { operator=( mA ); }
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	vgc_VclClassifier& operator=( const vgc_VclClassifier& mA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void loadFileRefs() override;
	void freeWorkMemory() override;

	ebs_ObjectRef binClassifierE;
	int32 classTypeE = 0;
	bool passColorImageE = false;
};

#endif
