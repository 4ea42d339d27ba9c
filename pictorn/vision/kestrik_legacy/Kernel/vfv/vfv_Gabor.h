#ifndef VFV_GABOR_H
#define VFV_GABOR_H

#include "ebs_Arrays.h"
#include "eim_ByteImage.h"
#include "ets_SmallMats.h"
#include "ets_Vectors.h"

class vfv_CueInfo;

/** A complex kernel response. */
struct vfv_Complex
{
	float re = 0.0f;
	float im = 0.0f;
};

/** Fixed-point evaluation of single Gabor kernels on byte images: a Q10 sine table, a Q10
 *  Gaussian table and per-call rows of envelope weights. One object serves one caller at a
 *  time (the rows are rewritten by every evaluation). */
class vfv_Gabor : public ebs_Object
{
public:
	vfv_Gabor() {}
	vfv_Gabor( const vfv_Gabor& ) : ert_RefCounter(), ebs_Object() {}
	virtual vfv_Gabor& operator=( const vfv_Gabor& ) { return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	/** builds the tables (once) */
	void init();
	bool initialized() const { return initializedE; }

	/** the kernel (k^2 / sigma^2) exp( -|k|^2 |d|^2 / ( 2 sigma^2 ) ) exp( -i k.d ) against the
	 *  grey values around posA (pixel centres at +0.5) with their local mean removed, out to the
	 *  radius where the envelope falls to exp( -lnPrecA ) */
	vfv_Complex response( const eim_ByteImage& imageA, const ets_Float2DVec& posA, const ets_Float2DVec& waveA,
	                      float sigmaA, float lnPrecA ) const;

	const ebs_ShortArr& sineTable() const { return sineE; }
	const ebs_ShortArr& gaussTable() const { return gaussE; }

private:
	bool initializedE = false;
	ebs_ShortArr sineE;
	ebs_ShortArr gaussE;
	mutable ebs_ShortArr colWeightsE;
	mutable ebs_ShortArr rowWeightsE;
};

/** the rotation that turns the camera direction ( 0, 0, -1 ) onto the normalised surface
 *  vector (identity for a surface facing straight away); clampA limits the cosine to [-1, 1]
 *  first */
ets_Float3DMat vfv_surfaceRotation( const ets_Float3DVec& surfaceA, bool clampA );

/** the magnitudes of the cue's kernels at posA, wave vectors carried from the surface plane
 *  into the image by the inverse transpose of matA's upper-left block; jetA receives the
 *  cue size values, level-major (lnPrecA: ln of the precision) */
void vfv_sampleJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const ets_Float2DVec& posA,
                    const ets_Float3DMat& matA, const vfv_Gabor& gaborA, float lnPrecA, float* jetA );

/** the precision of the cue (0 meaning 100), checked to be at least 1 (error led by sigA) */
float vfv_precision( const vfv_CueInfo& infoA, const char* sigA );

#endif
