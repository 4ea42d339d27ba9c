#ifndef VQC_CUE_H
#define VQC_CUE_H

#include "ebs_Arrays.h"
#include "evc_Cue.h"
#include "vqc_Init.h"

/** class record of the quantised-cue library's class with that number */
const ebs_ClassId& vqc_cid( uint32 idA );

/** sets word idxA so that the sizeA words sum to 0xFFFFFFFF (modulo 2^32) */
void vqc_checksumSetup( uint32* dataA, int32 sizeA, int32 idxA );
/** extended Hamming parity word over all words but posIdxA and negIdxA */
uint32 vqc_hammingParity( const uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA );
/** writes the parity word to posIdxA and its negation to negIdxA */
void vqc_hammingSetup( uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA );
/** 0: intact, 1: one flipped bit (correctable), 2: uncorrectable, 3: index out of range */
int32 vqc_hammingTest( const uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA );
/** as the test; for code 1 the flipped bit and the parity words are restored in place */
int32 vqc_hammingRepair( uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA );

/** Working form of a quantised cue: sizeE quanta of bitsE bits, packSizeE to a word. */
class vqc_Cue : public evc_Cue
{
public:
	vqc_Cue() {}
	vqc_Cue( const vqc_Cue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual vqc_Cue& operator=( const vqc_Cue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 formatId() const override { return formatIdE; }
	float score() const override { return -1.0f; }
	using evc_Cue::score;
	int32 exportSize() const override { return dataE.size() + 11; }
	int32 exportArrSize() const { return exportSize(); }
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;

	int32 size() const { return sizeE; }
	int32 bits() const { return bitsE; }
	int32 packSize() const { return packSizeE; }
	/** quantum kA (level 0 ... 2^bits - 1) */
	uint32 quantum( int32 kA ) const;

	int32 sizeE = 0;
	int32 bitsE = 0;
	int32 packSizeE = 0;
	ebs_IntArr dataE;
	int32 formatIdE = 0;
	float invNormE = 1.0f;
	uint32 imageStampE = 0;
};

/** Exchange form of a 4-bit quantised cue: a self-describing word array with checksum and parity. */
class vqc_AdvancedCue : public evc_Cue
{
public:
	/** words of the header before the quanta */
	static constexpr int32 headerWords = 11;

	vqc_AdvancedCue() {}
	vqc_AdvancedCue( const vqc_AdvancedCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	explicit vqc_AdvancedCue( const vqc_Cue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( static_cast< const ebs_Object& >( cueA ) ); }
	virtual vqc_AdvancedCue& operator=( const vqc_AdvancedCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { dataE.size( 0 ); }

	int32 formatId() const override;
	float score() const override;
	void score( float scoreA ) override;
	int32 exportSize() const override { return dataE.size(); }
	int32 exportArrSize() const { return exportSize(); }
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;

	/** an empty template of cueSizeA quanta (a multiple of 8); checks are not set up */
	void alloc( int32 cueSizeA );
	/** sets the checksum and the parity words, then checks the template */
	void setupChecks();
	/** throws the first inconsistency found */
	void checkConsistency() const;
	/** the Hamming repair over the words (codes of vqc_hammingRepair) */
	int32 repair();

	/** number of quanta (word 7); 0 when empty */
	int32 cueSize() const;
	/** quantum kA (0 ... 15) */
	uint32 quantum( int32 kA ) const;
	void quantum( int32 kA, uint32 levelA );
	float invNorm() const;
	void invNorm( float invNormA );
	void formatId( int32 formatIdA );

	int32 words() const { return dataE.size(); }
	const uint32* wordData() const { return reinterpret_cast< const uint32* >( dataE.data() ); }
	uint32* wordData() { return reinterpret_cast< uint32* >( dataE.data() ); }

	ebs_IntArr dataE;
};

#endif
