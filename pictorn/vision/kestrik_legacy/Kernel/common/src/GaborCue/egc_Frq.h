#ifndef EGC_FRQ_H
#define EGC_FRQ_H

#include "ebs_Arrays.h"
#include "ebs_Scalars.h"
#include "eim_NumImages.h"
#include "ets_Shapes.h"
#include "egc_GaborParam.h"

/** Radix-2 FFTs of square complex images (n >= 8) in both directions. The tables are
 *  built once per width and kept. */
class egc_FFT2D
{
public:
	/** sets n; widths 1 ... 7 are kept without tables (the transforms refuse them) */
	void width( int32 widthA ) const;
	int32 width() const { return widthE; }

	/** 2-D transform of a square byte, float, complex or abs-phase image into outImageA */
	void imageTrafo( const eim_Image& inImageA, eim_Image& outImageA, bool reverseA ) const;
	/** forward: F(u, v) / n^2, zero frequency at (0, 0) */
	void trafo( const eim_Image& inImageA, eim_Image& outImageA ) const { imageTrafo( inImageA, outImageA, false ); }
	/** reverse: an input centred at (n/2, n/2) comes back as the base-band image; no scaling */
	void revTrafo( const eim_Image& inImageA, eim_Image& outImageA ) const { imageTrafo( inImageA, outImageA, true ); }

	/** X_k = scaleA * sum x_m e^(-2 pi i k m / n); inA read with strideA, outA contiguous */
	void trafo1d( const ebs_Complex* inA, ebs_Complex* outA, int32 strideA, float scaleA ) const;
	/** x_k = sum in_((m + n/2) mod n) e^(+2 pi i k m / n) */
	void revTrafo1d( const ebs_Complex* inA, ebs_Complex* outA, int32 strideA ) const;

private:
	void stages( ebs_Complex* outA, bool reverseA ) const;
	void trafo2d( const ebs_Complex* inA, ebs_Complex* outA, bool reverseA ) const;

	mutable int32 widthE = 0;
	mutable ert_TmplArr< ebs_Complex > twiddleArrE;
	/** the twiddles of the stages of half size 4, 8, ... one after the other, each in order */
	mutable ert_TmplArr< ebs_Complex > stageTwiddleArrE;
	mutable ert_TmplArr< int32 > indexArrE;
	mutable ert_TmplArr< ebs_Complex > passArrE;
	mutable ert_TmplArr< ebs_Complex > workArrE;
};

/** One Gabor kernel's frequency response over its square section of the spectrum. */
class egc_FrqKernel : public ebs_Object
{
public:
	egc_FrqKernel() {}
	egc_FrqKernel( const egc_FrqKernel& kernelA ) : ert_RefCounter(), ebs_Object() { operator=( kernelA ); }
	/** copies everything but the wave vector */
	virtual egc_FrqKernel& operator=( const egc_FrqKernel& kernelA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	/** the section around k of a spectrum of width imageWidthA and the response over it */
	void create( const ets_Float2DVec& kA, float sigmaA, float precisionA, int32 imageWidthA );

	ets_Float2DVec kE;
	float sigmaE = 0.0f;
	float precisionE = 0.0f;
	int32 imageWidthE = 0;
	eim_FloatImage kernelE;
	ets_Float2DVec kOffsetE;
	int32 widthExpE = 0;
	ets_IntRect sectionE;
};

/** The kernels of one parameter set for one image width, with one FFT per power-of-two size. */
class egc_FrqTrafo : public ebs_Object
{
public:
	egc_FrqTrafo() {}
	egc_FrqTrafo( const egc_FrqTrafo& trafoA ) : ert_RefCounter(), ebs_Object() { operator=( trafoA ); }
	/** copies the image width and the kernels */
	virtual egc_FrqTrafo& operator=( const egc_FrqTrafo& trafoA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	void init( const egc_GaborParam& gaborParamA, int32 imageWidthA );
	int32 imageWidth() const { return imageWidthE; }
	int32 kernels() const { return kernelArrE.size(); }
	const egc_FrqKernel& kernel( int32 indexA ) const { return kernelArrE[ indexA ]; }
	/** the forward transform of an image of the initialised width */
	void createFrqImage( const eim_Image& inImageA, eim_ComplexImage& frqImageA ) const;
	/** kernel kernelA's demodulated response, 2^width exp square */
	void kernelResponse( int32 kernelA, const eim_ComplexImage& frqImageA, eim_Image& outImageA ) const;

private:
	int32 imageWidthE = 0;
	ert_TmplArr< egc_FrqKernel > kernelArrE;
	mutable ert_TmplArr< egc_FFT2D > fftArrE;
	mutable eim_ComplexImage sectionImageE;
};

#endif
