#ifndef EGC_SPC_H
#define EGC_SPC_H

#include "eim_ByteImage.h"
#include "eim_MultiImages.h"
#include "eim_NumImages.h"
#include "egc_HomTrf.h"

/** One Gabor kernel as a quantised 16-bit mask on the pyramid level where its frequency is near pi/2,
 *  with phase corrections for the position inside a coarse pixel. */
class egc_SpcKernel : public ebs_Object
{
public:
	egc_SpcKernel() {}
	egc_SpcKernel( const egc_SpcKernel& kernelA ) : ert_RefCounter(), ebs_Object() { operator=( kernelA ); }
	virtual egc_SpcKernel& operator=( const egc_SpcKernel& kernelA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	/** the level, mask and corrections (nothing is done when every parameter is the same) */
	void create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA, int32 maxLevelA );
	int32 maskSize() const { return realMaskE.width(); }

	ets_Float2DVec kE;
	float sigmaE = 0.0f;
	float precisionE = 0.0f;
	int32 imageWidthE = 0;
	int32 levelE = 0;
	int32 maxLevelE = 0;
	float scaleE = 0.0f;
	eim_ShortImage realMaskE;
	eim_ShortImage imagMaskE;
	ebs_ComplexArr xCorrE;
	ebs_ComplexArr yCorrE;
};

/** Abs-phase jets at single positions of an image pyramid, kernel by kernel with integer masks. */
class egc_SpcTrafo : public ebs_Object
{
public:
	egc_SpcTrafo() {}
	egc_SpcTrafo( const egc_SpcTrafo& trafoA ) : ert_RefCounter(), ebs_Object() { operator=( trafoA ); }
	virtual egc_SpcTrafo& operator=( const egc_SpcTrafo& trafoA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	void init( const egc_GaborParam& gaborParamA, int32 imageWidthA, int32 maxLevelA );
	const egc_SpcKernel& kernel( int32 indexA ) const { return kernelArrE[ indexA ]; }
	int32 kernels() const { return kernelArrE.size(); }
	/** makes countA cache groups (0 ... countA - 1), all empty */
	void cacheGroups( int32 countA );
	/** every cached position of every group becomes (-1, -1) */
	void resetCache();

	/** kernels beginA ... beginA + countA - 1 at the integer position, the others 0 */
	const egc_APhCue& jetAt( int32 xA, int32 yA, const eim_PyramidalImage& pyramidA, int32 beginA, int32 countA, int32 cacheGroupA ) const;
	/** the full jet at a sub-pixel position, unit length */
	const egc_APhCue& jet( float xA, float yA, const eim_PyramidalImage& pyramidA, int32 cacheGroupA ) const;
	/** a kernel range at a sub-pixel position, not normalised */
	const egc_APhCue& jetRange( float xA, float yA, const eim_PyramidalImage& pyramidA, int32 beginA, int32 countA, int32 cacheGroupA ) const;
	/** the widthA x heightA section at (xA, yA) of a periodic source, widened to 16 bits */
	void copyImageSection( const eim_ByteImage& srcA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const;
	const eim_ShortImage& section() const { return sectionE; }

private:
	/** the phases of kernels beginA ... beginA + countA - 1 advanced for the fraction of the position */
	void subPixel( float xA, float yA, int32 beginA, int32 countA ) const;

	int32 imageWidthE = 0;
	ert_TmplArr< egc_SpcKernel > kernelArrE;
	mutable egc_APhCue jetE;
	mutable eim_ShortImage sectionE;
	mutable ert_TmplArr< ets_Int2DVecArr > posCacheE;
	mutable ert_TmplArr< ebs_ComplexArr > respCacheE;
};

/** Stores an image as a pyramid; the jets are computed on request by the spatial transform. */
class egc_APhSpcTrf : public egc_GaborTrafo
{
public:
	egc_APhSpcTrf() {}
	egc_APhSpcTrf( const egc_APhSpcTrf& trafoA ) : ert_RefCounter(), egc_GaborTrafo() { assignParam( trafoA ); }
	egc_APhSpcTrf& operator=( const egc_APhSpcTrf& trafoA ) { assignParam( trafoA ); return *this; }
	using egc_GaborTrafo::operator=;
	const ebs_ClassId& classId() const override;
	const ebs_ClassId& cueImageClassId() const override;
	void transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const override;
};

/** Jets at requested positions of an image pyramid (four levels). */
class egc_APhSpcCueImg : public evc_CueImage
{
public:
	egc_APhSpcCueImg() {}
	egc_APhSpcCueImg( const egc_APhSpcCueImg& ) : ert_RefCounter(), evc_CueImage() {}
	/** copies nothing (the image stays) */
	virtual egc_APhSpcCueImg& operator=( const egc_APhSpcCueImg& ) { return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	using evc_CueImage::cue;

	/** the image as a pyramid of depth 4 and the spatial transform for it */
	void init( const eim_Image& imageA, const egc_GaborParam& gaborParamA );
	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	const evc_Cue& cue( float xA, float yA ) const override;
	bool acceptsCue( const ebs_ClassId& classIdA ) const override;
	const ebs_ClassId& cueCollectionClassId() const override;
	bool disablesScanCache() const override { return false; }
	evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const override;

	virtual const evc_Cue& cue( float xA, float yA, int32 cacheGroupA ) const;
	virtual const evc_Cue& cue( const ets_Float2DVec& posA ) const { return cue( posA.x, posA.y ); }
	virtual const evc_Cue& cue( const ets_Float2DVec& posA, int32 cacheGroupA ) const { return cue( posA.x, posA.y, cacheGroupA ); }
	virtual const evc_Cue& cueRange( float xA, float yA, int32 beginA, int32 countA ) const { return cueRange( xA, yA, beginA, countA, -1 ); }
	virtual const evc_Cue& cueRange( float xA, float yA, int32 beginA, int32 countA, int32 cacheGroupA ) const;
	virtual const evc_Cue& cueRange( const ets_Float2DVec& posA, int32 beginA, int32 countA ) const { return cueRange( posA.x, posA.y, beginA, countA, -1 ); }
	virtual const evc_Cue& cueRange( const ets_Float2DVec& posA, int32 beginA, int32 countA, int32 cacheGroupA ) const
	{
		return cueRange( posA.x, posA.y, beginA, countA, cacheGroupA );
	}

	egc_SpcTrafo& spcTrafo() { return trafoE; }
	const eim_PyramidalImage* pyramid() const { return imageE.ptr(); }

private:
	const eim_PyramidalImage& checkedPyramid() const;

	int32 widthE = 0;
	int32 heightE = 0;
	ert_TmplPtr< eim_PyramidalImage > imageE;
	egc_SpcTrafo trafoE;
	egc_GaborParam gaborParamE;
};

#endif
