#ifndef VFH_CONVERTERS_H
#define VFH_CONVERTERS_H

#include <vector>

#include "ebs_ObjectRef.h"
#include "egc_Frq.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "epi_Module.h"
#include "ets_FloatVec.h"

/** Binarises the normalised face image into a bit image cue on the carrier. */
class vfh_BitImgConverter : public epi_Module
{
public:
	vfh_BitImgConverter() {}
	vfh_BitImgConverter( const vfh_BitImgConverter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	vfh_BitImgConverter& operator=( const vfh_BitImgConverter& moduleA )
	{
		copy( moduleA );
		return *this;
	}
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef refGraphE;
	float eyeDistanceE = 0.0f;
	bool warpImageE = false;
	bool warpGraphE = true;
	int32 ulcIdE = 0;
	int32 llcIdE = 0;
	int32 filterRadiusE = 0;
	bool storeGraphE = true;
	float minEyeDistanceE = -1.0f;
	float minConfidenceE = -1.0f;

	/** the normalised face image of the last frame */
	mutable eim_ByteImage normImageE;
	mutable ege_RBFMap2D mapE;
	/** the reference graph in normalised-image coordinates of the last frame */
	mutable egp_SpatialGraph workGraphE;
};

/** Concatenates unit-length grey-level patch vectors at the reference landmarks into a float cue. */
class vfh_AdvancedConverter : public epi_Module
{
public:
	vfh_AdvancedConverter() {}
	vfh_AdvancedConverter( const vfh_AdvancedConverter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	vfh_AdvancedConverter& operator=( const vfh_AdvancedConverter& moduleA )
	{
		copy( moduleA );
		return *this;
	}
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef refGraphE;
	float eyeDistanceE = 0.0f;
	int32 patchWidthE = 0;
	int32 patchBitE = -1;
	bool warpImageE = false;
	ebs_ObjectRef localVecMapE;
	ebs_ObjectRef globalVecMapE;

	mutable eim_ByteImage normImageE;
	mutable ege_RBFMap2D mapE;
	mutable egp_SpatialGraph workGraphE;
	mutable ets_FloatVec featureVecE;
};

/** Fourier band vectors of grey-level patches at the landmarks as a SIV cue (or its bit-vector
 *  template): one weighted sub-cue per landmark. */
class vfh_Converter : public epi_Module
{
public:
	vfh_Converter() {}
	vfh_Converter( const vfh_Converter& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	vfh_Converter& operator=( const vfh_Converter& moduleA )
	{
		copy( moduleA );
		return *this;
	}
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	void copy( const epi_Module& moduleA ) override;

	/** the lower band limit of landmark indexA in radians per pixel (0 when unset) */
	float fMin( int32 indexA ) const;
	/** the upper band limit (2 pi when unset) */
	float fMax( int32 indexA ) const;
	/** the equal error rate, which sets the landmark's weight (0 when unset) */
	float eer( int32 indexA ) const;
	/** the threshold handed to the cue (0 when unset) */
	float thr( int32 indexA ) const;

	ebs_ObjectRef lmRefE;
	ebs_ObjectRef refGraphE;
	float eyeDistanceE = 0.0f;
	int32 patchWidthE = 0;
	int32 patchBitE = 0;
	bool warpImageE = true;
	/** each an ebs_FloatObj (all landmarks) or an ebs_FloatArr (one per landmark) */
	ebs_ObjectRef fMinE;
	ebs_ObjectRef fMaxE;
	ebs_ObjectRef uniMapE;
	/** a collection of vector maps, element i for landmark i */
	ebs_ObjectRef vectorMapArrE;
	ebs_ObjectRef eerE;
	ebs_ObjectRef thrE;
	/** kept in the stream for old data; a set one is refused */
	ebs_ObjectRef regionAnalyzerE;
	int32 subDimE = -1;
	int32 cueVectorsE = -1;
	bool zeroAvgE = false;
	bool normalizeE = true;
	/** 32: float sub-cues, 1: bit cues, else compact vectors of this many bits */
	int32 cueBitsE = 0;
	int32 cueFormatIdE = 0;
	float fermiCenterE = 0.5f;
	float fermiFactorE = 4.0f;
	float minEyeDistanceE = -1.0f;
	float minConfidenceE = -1.0f;
	bool createBitVecArrCueE = false;

	mutable eim_ByteImage normImageE;
	mutable ege_RBFMap2D mapE;
	mutable egp_SpatialGraph workGraphE;
	mutable eim_FloatImage patchE;
	mutable eim_FloatImage spectrumE;
	mutable egc_FFT2D fftE;
	/** the kept landmarks' vectors of the last frame, in kept order */
	mutable std::vector< ets_FloatVec > vecArrE;
	/** the landmark index of each kept vector */
	mutable std::vector< int32 > keptE;

private:
	float parameter( const ebs_ObjectRef& refA, int32 indexA, float defaultA, const char* sigA, const char* nameA ) const;
	/** the band vector of the patch about (xA, yA) into vecA */
	void bandVector( int32 xA, int32 yA, int32 indexA, ets_FloatVec& vecA ) const;
};

#endif
