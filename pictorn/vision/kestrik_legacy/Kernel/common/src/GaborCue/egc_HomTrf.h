#ifndef EGC_HOMTRF_H
#define EGC_HOMTRF_H

#include "evc_Cue.h"
#include "evc_CueImage.h"
#include "egc_Frq.h"
#include "egc_HomCueArr.h"

/** A transform of Gabor jets configured by its parameter set. */
class egc_GaborTrafo : public evc_Trafo
{
public:
	/** takes the parameter set of a transform of the same class; rebuilds on next use */
	virtual void assignParam( const evc_Trafo& trafoA );
	/** sets the parameter set; rebuilds on next use */
	virtual void gaborParam( const egc_GaborParam& gaborParamA ) { gaborParamE = gaborParamA; builtE = false; }
	const egc_GaborParam& gaborParam() const { return gaborParamE; }
	/** objects of this class or derived: assignParam */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/** the same class and compatible */
	bool operator==( const ebs_Object& objectA ) const override;
	/** this class or derived, equal parameter sets, and when both are built, the same width */
	bool isCompatible( const evc_Trafo& trafoA ) const override;
	/** "gabor param = " and the set */
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the image width the transform was built for (0 when not built) */
	virtual int32 builtWidth() const { return 0; }

protected:
	egc_GaborParam gaborParamE;
	mutable bool builtE = false;
};

/** A transform that filters whole images in the frequency domain. */
class egc_FrqGaborTrafo : public egc_GaborTrafo
{
public:
	int32 builtWidth() const override { return builtE ? frqTrafoE.imageWidth() : 0; }

protected:
	/** the kernels for the image's width (built once per width) and the image's spectrum */
	void spectrum( const eim_Image& imageA ) const;

	mutable egc_FrqTrafo frqTrafoE;
	mutable eim_ComplexImage spectrumE;
};

class egc_APhHomCueImg;
class egc_AbsHomCueImg;

/** Abs-phase jets at every pixel of a square power-of-two image, computed in the frequency domain. */
class egc_APhHomTrf : public egc_FrqGaborTrafo
{
public:
	egc_APhHomTrf() {}
	egc_APhHomTrf( const egc_APhHomTrf& trafoA ) : ert_RefCounter(), egc_FrqGaborTrafo() { assignParam( trafoA ); }
	egc_APhHomTrf& operator=( const egc_APhHomTrf& trafoA ) { assignParam( trafoA ); return *this; }
	using egc_GaborTrafo::operator=;
	const ebs_ClassId& classId() const override;
	const ebs_ClassId& cueImageClassId() const override;
	void transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const override;

	/** writes kernel kernelA's plane of the cue image from its reduced response (phase ramp restored) */
	void upsampleAlign( int32 kernelA, const eim_AbsPhaseImage& rawImageA, const ets_Float2DVec& kOffsetA, egc_APhHomCueImg& cueImgA ) const;
	/** kernel-planar rows to jets of unit length */
	void transposeNormalize( egc_APhHomCueImg& cueImgA ) const;

private:
	mutable eim_AbsPhaseImage rawE;
	mutable ebs_AbsPhaseArr rowArrE;
};

/** Magnitude jets at every pixel, computed in the frequency domain. */
class egc_AbsHomTrf : public egc_FrqGaborTrafo
{
public:
	egc_AbsHomTrf() {}
	egc_AbsHomTrf( const egc_AbsHomTrf& trafoA ) : ert_RefCounter(), egc_FrqGaborTrafo() { assignParam( trafoA ); }
	egc_AbsHomTrf& operator=( const egc_AbsHomTrf& trafoA ) { assignParam( trafoA ); return *this; }
	using egc_GaborTrafo::operator=;
	const ebs_ClassId& classId() const override;
	const ebs_ClassId& cueImageClassId() const override;
	void transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const override;

	void upsampleAlign( int32 kernelA, const eim_FloatImage& rawImageA, egc_AbsHomCueImg& cueImgA ) const;
	void transposeNormalize( egc_AbsHomCueImg& cueImgA ) const;

private:
	mutable eim_FloatImage rawE;
	mutable ebs_FloatArr rowArrE;
};

/** A cue image of one jet per pixel in a homogeneous jet array. */
template< class Arr > class egc_TmplHomCueImg : public evc_CueImage
{
public:
	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	int32 cueSize() const { return cueArrE.cueSize(); }
	const Arr& cueArr() const { return cueArrE; }
	Arr& cueArr() { return cueArrE; }

protected:
	void initSize( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA );
	void copySize( const egc_TmplHomCueImg& imageA );
	/** the jet at the rounded, wrapped position */
	const evc_Cue& pixelCue( float xA, float yA ) const;
	/** size keys with their padding, then "cue arr = " */
	void writeImage( esm_OutStream& outA, const char* widthKeyA, const char* heightKeyA ) const;
	/** reads the size and the array; the array must cover the image */
	void readImage( esm_InStream& inA );

	int32 widthE = 0;
	int32 heightE = 0;
	Arr cueArrE;
};

/** One normalised abs-phase jet per pixel; jets at sub-pixel positions are phase-corrected. */
class egc_APhHomCueImg : public egc_TmplHomCueImg< egc_APhHomCueArr >
{
public:
	egc_APhHomCueImg() {}
	egc_APhHomCueImg( const egc_APhHomCueImg& imageA ) : ert_RefCounter(), egc_TmplHomCueImg() { operator=( imageA ); }
	virtual egc_APhHomCueImg& operator=( const egc_APhHomCueImg& imageA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueImage::cue;

	void init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA );
	const evc_Cue& cue( float xA, float yA ) const override;
	bool acceptsCue( const ebs_ClassId& classIdA ) const override;
	const ebs_ClassId& cueCollectionClassId() const override;
	bool disablesScanCache() const override { return false; }
	evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const override;

private:
	void deriveJet();

	ets_Float2DVecArr kArrE;
	mutable egc_APhCue interpJetE;
};

/** One normalised magnitude jet per pixel. */
class egc_AbsHomCueImg : public egc_TmplHomCueImg< egc_AbsHomCueArr >
{
public:
	egc_AbsHomCueImg() {}
	egc_AbsHomCueImg( const egc_AbsHomCueImg& imageA ) : ert_RefCounter(), egc_TmplHomCueImg() { operator=( imageA ); }
	virtual egc_AbsHomCueImg& operator=( const egc_AbsHomCueImg& imageA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueImage::cue;

	void init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ) { initSize( widthA, heightA, gaborParamA ); }
	const evc_Cue& cue( float xA, float yA ) const override { return pixelCue( xA, yA ); }
	virtual const evc_Cue& cue( const ets_Float2DVec& posA ) const { return cue( posA.x, posA.y ); }
	bool acceptsCue( const ebs_ClassId& classIdA ) const override;
	const ebs_ClassId& cueCollectionClassId() const override;
	bool disablesScanCache() const override { return true; }
	evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const override;
};

/** a wrapped, rounded pixel index: lrintf, kept in 16 bits, brought into 0 ... sizeA - 1 */
int32 egc_wrapIndex( float vA, int32 sizeA );

/** the magnitude jets at the cluster's points into an egc_AbsHomCueArr (cue images of magnitudes) */
evc_CueCollection& egc_extractAbsCues( const evc_CueImage& imageA, const egc_GaborParam& gaborParamA,
                                       const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA );

#endif
