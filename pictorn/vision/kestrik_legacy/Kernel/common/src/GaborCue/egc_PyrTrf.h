/*
 * Declares two Gabor transforms and the cue images they fill, one pair for magnitudes with phases
 * and one for magnitudes alone. A shared template holds the responses, their grouping into levels
 * and the streaming helpers, while the derived images add the data and the interpolation of their
 * kind. A transform calls init() on its image, writes through image() and finishes with
 * initLevels(); only then may cue() be used. Transforms and images work in mutable members even in
 * const methods, so calls on one object must not overlap.
 */
#ifndef EGC_PYRTRF_H
#define EGC_PYRTRF_H

#include "egc_HomTrf.h"

class egc_APhPyrCueImg;
class egc_AbsPyrCueImg;

/** Abs-phase responses kept at the reduced resolution of each kernel; jets are assembled on request. */
class egc_APhPyrTrf : public egc_FrqGaborTrafo
{
public:
	egc_APhPyrTrf() {}
	/* Takes over parameters only; the offset array is work space that transform() fills again. */
	egc_APhPyrTrf( const egc_APhPyrTrf& trafoA ) : ert_RefCounter(), egc_FrqGaborTrafo() { assignParam( trafoA ); }
	egc_APhPyrTrf& operator=( const egc_APhPyrTrf& trafoA ) { assignParam( trafoA ); return *this; }
	using egc_GaborTrafo::operator=;
	const ebs_ClassId& classId() const override;
	const ebs_ClassId& cueImageClassId() const override;
	void transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const override;

	/** restores the carrier kx X + ky (n - Y) at the coarse sample points of a response */
	void phaseCorrection( eim_AbsPhaseImage& imageA, const ets_Float2DVec& kOffsetA, int32 widthA ) const;

private:
	/* Offsets of the kernels for the current image, refilled by each transform() and then copied
	   into the cue image. */
	mutable ets_Float2DVecArr kOffsetArrE;
};

/** Magnitude responses at reduced resolution, optionally read at sub-pixel precision. */
class egc_AbsPyrTrf : public egc_FrqGaborTrafo
{
public:
	egc_AbsPyrTrf() {}
	/* During construction the call resolves to this class's own assignParam(), so subPixelE is
	   copied as well. */
	egc_AbsPyrTrf( const egc_AbsPyrTrf& trafoA ) : ert_RefCounter(), egc_FrqGaborTrafo() { assignParam( trafoA ); }
	egc_AbsPyrTrf& operator=( const egc_AbsPyrTrf& trafoA ) { assignParam( trafoA ); return *this; }
	using egc_GaborTrafo::operator=;
	const ebs_ClassId& classId() const override;
	const ebs_ClassId& cueImageClassId() const override;
	void transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const override;
	void assignParam( const evc_Trafo& trafoA ) override;
	bool isCompatible( const evc_Trafo& trafoA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/* Handed on to each image that transform() fills; it also takes part in isCompatible(). */
	bool subPixelE = false;
};

/** Response images per kernel at resolutions width / 2^l, grouped into levels. */
template< class Image, class Jet > class egc_TmplPyrCueImg : public evc_CueImage
{
public:
	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	/** the level counts from the image sides (after the images are filled) */
	void initLevels();
	int32 images() const { return imageArrE.size(); }
	/* Writable access for filling a response; if its size changes, initLevels() must run again. */
	Image& image( int32 indexA ) { return imageArrE[ indexA ]; }
	const Image& image( int32 indexA ) const { return imageArrE[ indexA ]; }
	const ebs_IntArr& levelCounts() const { return levelCountArrE; }
	const egc_GaborParam& gaborParam() const { return jetE.gaborParamE; }

protected:
	/* Prepares the arrays and drops the level counts. The init() methods of the derived images
	   call it, each with its own extra data. */
	void initSize( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA );
	/** the version, size and parameter set */
	void writeHead( esm_OutStream& outA ) const;
	void readHead( esm_InStream& inA, int32& widthA, int32& heightA, egc_GaborParam& paramA );
	void writeImages( esm_OutStream& outA ) const;
	void readImages( esm_InStream& inA );

	int32 widthE = 0;
	int32 heightE = 0;
	/* One response per kernel, in kernel order, with widths that do not grow along the array. */
	ert_TmplArr< Image > imageArrE;
	/* The one jet that cue() fills and returns by reference; it also holds the parameter set of
	   the image. */
	mutable Jet jetE;
	/* Entry l is the number of kernels at width / 2^l; an empty array means that cue() will throw. */
	ebs_IntArr levelCountArrE;
	/* Width minus one; it replaces the modulo for positions, which works because the width is a
	   power of two. */
	int32 maskE = 0;
};

/** Abs-phase jets assembled from the per-kernel responses at any pixel. */
class egc_APhPyrCueImg : public egc_TmplPyrCueImg< eim_AbsPhaseImage, egc_APhCue >
{
public:
	egc_APhPyrCueImg() {}
	/* Starts from an empty image and leaves the sizing, copying and level counts to the
	   assignment. */
	egc_APhPyrCueImg( const egc_APhPyrCueImg& imageA ) : ert_RefCounter(), egc_TmplPyrCueImg() { operator=( imageA ); }
	virtual egc_APhPyrCueImg& operator=( const egc_APhPyrCueImg& imageA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueImage::cue;

	void init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA, const ets_Float2DVecArr& kOffsetArrA );
	/* Hides the template's version and calls it before adding the phase steps. A call through the
	   template type would leave the steps unset. */
	void initLevels();
	const evc_Cue& cue( float xA, float yA ) const override;
	const egc_APhCue& cue( int32 xA, int32 yA ) const;
	bool acceptsCue( const ebs_ClassId& classIdA ) const override;
	const ebs_ClassId& cueCollectionClassId() const override;
	bool disablesScanCache() const override { return false; }
	evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const override;

private:
	/* Kept for copying and writing; the two step arrays below are derived from it by initLevels(). */
	ets_Float2DVecArr kOffsetArrE;
	ert_TmplArr< uint16 > xStepArrE;
	ert_TmplArr< uint16 > yStepArrE;
};

/** Magnitude jets assembled from the per-kernel responses, optionally at sub-pixel positions. */
class egc_AbsPyrCueImg : public egc_TmplPyrCueImg< eim_FloatImage, egc_AbsCue >
{
public:
	egc_AbsPyrCueImg() {}
	egc_AbsPyrCueImg( const egc_AbsPyrCueImg& imageA ) : ert_RefCounter(), egc_TmplPyrCueImg() { operator=( imageA ); }
	virtual egc_AbsPyrCueImg& operator=( const egc_AbsPyrCueImg& imageA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueImage::cue;

	void init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA );
	const evc_Cue& cue( float xA, float yA ) const override;
	const egc_AbsCue& cue( int32 xA, int32 yA ) const;
	virtual const evc_Cue& cue( const ets_Float2DVec& posA ) const { return cue( posA.x, posA.y ); }
	bool acceptsCue( const ebs_ClassId& classIdA ) const override;
	const ebs_ClassId& cueCollectionClassId() const override;
	/* With sub-pixel reading on, positions that round to the same pixel can still give different
	   jets. */
	bool disablesScanCache() const override { return subPixelE; }
	evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const override;

	/* Not touched by init(), so whoever fills the image has to set it. */
	bool subPixelE = false;
};

#endif
