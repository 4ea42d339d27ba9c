#ifndef VFH_BITCUES_H
#define VFH_BITCUES_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "evc_Cue.h"
#include "evc_Relator.h"
#include "vfh_Init.h"

class vfr_SivCue;

/** class record of the face template library's class with that number */
const ebs_ClassId& vfh_cid( uint32 idA );

/** (b - d) / b, d the differing bits of the first ceil(b/32) words; 0 for b < 1 */
float vfh_bitSim( const uint32* arr1A, const uint32* arr2A, int32 bitsA );

/** One bit vector: bit i is bit i mod 32 of word i / 32. */
class vfh_BitCue : public evc_Cue
{
public:
	vfh_BitCue() {}
	vfh_BitCue( const vfh_BitCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vfh_BitCue& operator=( const vfh_BitCue& cueA );
	/** a vfh_BitCue, or an ebs_FloatArr whose positive elements become the set bits */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	using evc_Cue::sim;
	/** the bit similarity over the smaller of the two sizes */
	float sim( const evc_Cue& cueA ) const override;

	void assign( const ebs_FloatArr& arrA );
	const uint32* words() const { return reinterpret_cast< const uint32* >( bitArrE.data() ); }

	int32 sizeE = 0;
	ebs_IntArr bitArrE;
};

/** A binarised face image: pixel x of a row is bit x mod 32 of word x / 32 of that row. */
class vfh_BitImgCue : public evc_Cue
{
public:
	vfh_BitImgCue() {}
	vfh_BitImgCue( const vfh_BitImgCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vfh_BitImgCue& operator=( const vfh_BitImgCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** a pixel is set when it is brighter than the mean of its (2r+1)^2 window (zero outside) */
	void create( const eim_ByteImage& imageA, int32 radiusA );

	/** words per row, bits per row, rows */
	int32 rowWords() const { return imageE.width(); }
	int32 bitWidth() const { return 32 * imageE.width(); }
	int32 rows() const { return imageE.height(); }
	bool bit( int32 xA, int32 yA ) const;

	void getPatch32( int32 xA, int32 yA, uint32* arrA ) const;
	uint32 err32( int32 xA, int32 yA, const uint32* patchA ) const;
	void getPatch16( int32 xA, int32 yA, uint32* arrA ) const;
	uint32 err16( int32 xA, int32 yA, const uint32* patchA ) const;
	/** least err32 in the window (first minimum in row-major order); 0xFFFFFFFF for an empty window */
	uint32 bestMatch32( int32 x0A, int32 y0A, int32 rangeXA, int32 rangeYA, const uint32* patchA, int32& xA, int32& yA ) const;
	uint32 bestMatch16( int32 x0A, int32 y0A, int32 rangeXA, int32 rangeYA, const uint32* patchA, int32& xA, int32& yA ) const;

	int32 widthE = 0;
	eim_IntImage imageE;
	ebs_ObjectRef refGraphE;

private:
	/** the 32 (at most) bits of row yA from bit xA on */
	uint32 rowBits( int32 xA, int32 yA ) const;
	void checkPatch( const char* sigA, int32 xA, int32 yA, int32 sideA ) const;
	uint32 bestMatch( int32 x0A, int32 y0A, int32 rangeXA, int32 rangeYA, const uint32* patchA, int32& xA, int32& yA, int32 sideA ) const;
};

/** Weighted bit vectors with a logistic output; exported as a checked word template. */
class vfh_BitVecArrCue : public evc_Cue
{
public:
	vfh_BitVecArrCue() {}
	vfh_BitVecArrCue( const vfh_BitVecArrCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vfh_BitVecArrCue& operator=( const vfh_BitVecArrCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Cue::sim;
	float sim( const evc_Cue& cueA ) const override;
	int32 exportSize() const override { return exportArrSize(); }
	int32 exportArrSize() const { return sizeE + dataE.size() + 9; }
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	/** the bit cues of a SIV cue (all of one size) with its weights and logistic parameters */
	void assign( const vfr_SivCue& cueA );

	int32 sizeE = 0;
	int32 subSizeE = 0;
	int32 blockSizeE = 0;
	float fermiCenterE = 0.0f;
	float fermiFactorE = 0.0f;
	ebs_FloatArr wgtArrE;
	ebs_IntArr dataE;
};

/** Compares exported vfh_BitVecArrCue templates as word arrays. */
class vfh_BitVecArrCueRelator : public evc_Relator
{
public:
	vfh_BitVecArrCueRelator() {}
	vfh_BitVecArrCueRelator( const vfh_BitVecArrCueRelator& ) : ert_RefCounter(), evc_Relator() {}
	virtual vfh_BitVecArrCueRelator& operator=( const vfh_BitVecArrCueRelator& ) { return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const uint32* arr1A, int32 size1A, const uint32* arr2A, int32 size2A ) const override;
};

#endif
