#ifndef VPF_PIXELFEATURES_H
#define VPF_PIXELFEATURES_H

#include "eim_NumImages.h"
#include "egc_Frq.h"
#include "vpf_Feature.h"

/** the table entry of row rowA for the value vA: rounded to nearest, taken as a signed 16-bit
 *  value and clamped to [0, nA - 1] */
float vpf_lookup( const float* tableA, int32 nA, int32 rowA, float vA );

/** A signed weight per pixel: added when the normalised pixel lies above its threshold,
 *  subtracted otherwise. Rows are patch width bytes apart. */
class vpf_PixelFeature : public vpf_Feature
{
public:
	vpf_PixelFeature() = default;
	vpf_PixelFeature( const vpf_PixelFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_PixelFeature& operator=( const vpf_PixelFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	virtual void assign( const vpf_PixelFeature& fA );

	ebs_FloatArr thrArrE;
	ebs_FloatArr wgtArrE;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
};

/** A histogram of weights per pixel, indexed by the shifted and scaled normalised pixel. */
class vpf_NdpFeature : public vpf_Feature
{
public:
	vpf_NdpFeature() = default;
	vpf_NdpFeature( const vpf_NdpFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_NdpFeature& operator=( const vpf_NdpFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	virtual void assign( const vpf_NdpFeature& fA );

	int32 hSizeE = 0;
	float thrE = 0.0f;
	float facE = 0.0f;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	ebs_FloatArr wgtArrE;
};

/** A normalised dot product with a byte template squashed by post fac * tanh( x / 2 ); rows
 *  of the patch are imageWidthA bytes apart. */
class vpf_LogisticFeature : public vpf_Feature
{
public:
	vpf_LogisticFeature() = default;
	vpf_LogisticFeature( const vpf_LogisticFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_LogisticFeature& operator=( const vpf_LogisticFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	virtual void assign( const vpf_LogisticFeature& fA );

	ebs_ByteArr dataE;
	float ffcE = 0.0f;
	float sumE = 0.0f;
	float thrE = 0.0f;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	float postFacE = 1.0f;
};

/** Table lookups on the Fourier magnitudes of the windowed, standardised patch (the first
 *  half of the rows); the patch must be square, a power of 2 and at least 8 wide. */
class vpf_FourierFeature : public vpf_Feature
{
public:
	vpf_FourierFeature() = default;
	vpf_FourierFeature( const vpf_FourierFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_FourierFeature& operator=( const vpf_FourierFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	virtual void assign( const vpf_FourierFeature& fA );
	/** the magnitudes the lookups use, patch width x ( patch height / 2 ) in row order */
	const float* magnitudes( const uint8* patchA ) const;
	int32 coefficients() const { return patchWidthE * ( patchHeightE / 2 ); }

	ebs_FloatArr facArrE;
	ebs_FloatArr thrArrE;
	ebs_FloatArr actArrE;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	int32 tblSizeE = 0;

private:
	egc_FFT2D fftE;
	mutable eim_FloatImage patchImageE;
	mutable eim_FloatImage magnitudeImageE;
};

/** Table lookups on the normalised cross-correlations of sub-windows of the patch with byte
 *  templates; rows are patch width bytes apart. */
class vpf_GlpFeature : public vpf_Feature
{
public:
	vpf_GlpFeature() = default;
	vpf_GlpFeature( const vpf_GlpFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_GlpFeature& operator=( const vpf_GlpFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	virtual void assign( const vpf_GlpFeature& fA );
	/** the correlation of template iA with its window */
	float ncc( const uint8* patchA, int32 iA ) const;

	ebs_ByteArr ptcArrE;
	ebs_ShortArr idxArrE;
	ebs_FloatArr facArrE;
	ebs_FloatArr thrArrE;
	ebs_FloatArr actArrE;
	int32 widthE = 0;
	int32 heightE = 0;
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	int32 tblSizeE = 0;
};

#endif
