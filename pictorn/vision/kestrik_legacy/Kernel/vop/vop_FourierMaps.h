#ifndef VOP_FOURIER_MAPS_H
#define VOP_FOURIER_MAPS_H

#include <vector>

#include "egc_Frq.h"
#include "eim_Image.h"
#include "eim_NumImages.h"
#include "ets_VectorMap.h"

/** one element of the fixed-point spectrum: two signed 16-bit parts */
struct vop_Complex16
{
	int16 re = 0;
	int16 im = 0;
};

/** round( 32768 sin( 2 pi k / 32 ) ) for k = 0 .. 23 */
extern const int32 vop_twiddleG[ 24 ];

/** the 32-point forward transform in place, in 16-bit fixed point, scaled by 1/32 with the zero
 *  frequency at index 16 */
void vop_fft32( vop_Complex16* dataA );

/** Fourier magnitudes of a 32 x 32 grey patch in a ring of spatial frequencies, weighted by the
 *  frequency radius, computed without floating point in the transform. Not to be shared
 *  between threads (its tables and buffer are built and used inside map). */
class vop_Fourier32ImgVecMap : public eim_ImageVecMap
{
public:
	vop_Fourier32ImgVecMap() = default;
	vop_Fourier32ImgVecMap( const vop_Fourier32ImgVecMap& mapA ) : ert_RefCounter(), eim_ImageVecMap() { operator=( mapA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_ImageVecMap& operator=( const eim_ImageVecMap& mapA ) override { return static_cast< eim_ImageVecMap& >( operator=( static_cast< const ebs_Object& >( mapA ) ) ); }
	virtual vop_Fourier32ImgVecMap& operator=( const vop_Fourier32ImgVecMap& mapA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** in text the normalize line is optional */
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_ImageVecMap::map;
	void map( const eim_Image& imageA, ets_FloatVec& vecA ) const override;

	/** the spectrum element index of every selected cell, in feature order */
	const std::vector< int32 >& cellIndices() const { build(); return cellIndexE; }

	float fMinE = 0.0f;
	float fMaxE = 0.0f;
	bool normalizeE = true;

private:
	void build() const;

	mutable bool builtE = false;
	mutable int32 windowE[ 1024 ] = {};
	mutable std::vector< int32 > cellIndexE;
	mutable std::vector< int32 > cellRadiusE;
	mutable int32 firstRowE = 32;
	mutable int32 lastRowE = 0;
	mutable vop_Complex16 bufferE[ 1024 ];
};

/** Fourier magnitudes of a square image held in a float vector, in a ring of spatial
 *  frequencies, weighted by the frequency radius and scaled to unit length. Not to be shared
 *  between threads. */
class vop_Fd2AbsVecMap : public ets_VectorMap
{
public:
	vop_Fd2AbsVecMap() = default;
	vop_Fd2AbsVecMap( const vop_Fd2AbsVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	virtual vop_Fd2AbsVecMap& operator=( const vop_Fd2AbsVecMap& mapA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** in text the width line is optional */
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	/** side of the image, -1: the square root of the input size */
	int32 widthE = -1;
	float fMinE = 0.0f;
	float fMaxE = 3.1415927f;

private:
	mutable egc_FFT2D fftE;
	mutable eim_FloatImage imageE;
	mutable eim_FloatImage spectrumE;
	mutable ets_FloatVec resultE;
};

#endif
