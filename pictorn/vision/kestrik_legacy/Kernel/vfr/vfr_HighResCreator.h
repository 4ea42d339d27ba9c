#ifndef VFR_HIGH_RES_CREATOR_H
#define VFR_HIGH_RES_CREATOR_H

#include "egc_Frq.h"
#include "eim_NumImages.h"
#include "vfr_FeatureVectorCreator.h"

/** The frequency-weighted spectrum magnitudes of a band of spatial frequencies in square patches
 *  around chosen nodes of the aligned face; the score says how well the mean radial profile of
 *  the spectra matches an expected one. */
class vfr_HighResFeatureVectorCreator : public vfr_FeatureVectorCreator
{
public:
	vfr_HighResFeatureVectorCreator();
	vfr_HighResFeatureVectorCreator( const vfr_HighResFeatureVectorCreator& creatorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	VFR_CREATOR_TYPED_ASSIGNMENTS
	vfr_HighResFeatureVectorCreator& operator=( const vfr_HighResFeatureVectorCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const override;

	/** the number of spectrum samples kept per patch */
	int32 bandSize() const;

	ebs_ObjectRef refGraphE;
	float eyeDistanceE;
	int32 patchWidthE;
	/** nodes whose bit field has this bit get a patch; -1: all nodes */
	int32 patchBitE;
	bool warpImageE;
	/** band edges in radians per pixel; the upper one is not included */
	float fMinE;
	float fMaxE;
	bool normalizeVectorE;
	ebs_ObjectRef vectorMapE;
	/** expected radial profile; empty switches the score off */
	ets_FloatVec frqProfileVecE;
	float confFermiFactorE;

private:
	bool patchNode( const egp_SpatialNode& nodeA ) const;

	mutable egp_SpatialGraph workGraphE;
	mutable egp_SpatialGraph inputE;
	mutable ege_RBFMap2D mapE;
	mutable eim_ByteImage workImageE;
	mutable eim_FloatImage patchE;
	mutable eim_FloatImage spectrumE;
	mutable egc_FFT2D fftE;
	mutable ets_FloatVec localE;
	mutable ebs_DoubleArr profileSumE;
	mutable ebs_IntArr profileCountE;
};

#endif
