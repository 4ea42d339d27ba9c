#ifndef VQC_RELATOR_H
#define VQC_RELATOR_H

#include <string>
#include <vector>

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "evc_Relator.h"
#include "vqc_Cue.h"

/** What the two quantised relators share: the weighted correlation of centred quanta with an
 *  early stop, its normalisation and the diagnosis of exported templates. */
class vqc_RelatorBase : public evc_Relator
{
public:
	using evc_Relator::sim;
	using evc_Relator::imageStamp;

	int32 query4() const override { return 1; }
	int32 query3() const override { return cueFormatIdE; }
	bool isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const override;
	/** the same for a template of arrSizeA words: nothing outside them is read */
	bool isConsistent( const uint32* arrA, int32 arrSizeA, ebs_String* reportPtrA ) const;

	/** the raw similarity of two data areas of W words each (W the relator's word count) */
	float rawSim( const uint32* data1A, const uint32* data2A ) const;
	/** words of a template's data area the relator reads */
	int32 words() const { return wordsE; }
	bool initialized() const { return initE; }
	/** the prepared weights: per quantum for the first leadingWords() words, then one per word */
	const std::vector< float >& weights() const { return weightsE; }
	int32 leadingWords() const { return fE; }

	/** must hold an ebs_ObjectSet: 0 weights (ebs_FloatArr), 1 quantum exponent (ebs_IntObj), 2 delta (ebs_FloatObj) */
	ebs_ObjectRef dataE;
	ebs_FloatArr trmThrArrE;
	float unbiasExpE = 0.0f;
	float groupFractionE = 0.0f;
	bool applyInternalDeltaE = false;
	float simFactorE = 0.0f;
	float simDeltaE = 0.0f;
	bool logisticMapE = false;
	int32 cueFormatIdE = -1;

protected:
	void copyCommon( const vqc_RelatorBase& relA );
	void init( const char* sigA, bool advancedA );
	/** v = sim delta + raw (n1 n2) sim factor */
	float normSim( double rawA, float norm1A, float norm2A ) const;
	/** class id of the templates compared */
	virtual uint32 cueClassId() const = 0;
	/** the array comparison; with diagnoseA a failed check first looks for faults of each template */
	virtual float arrSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA ) const = 0;
	/** the relator's own test of the template header (the quantum exponent) */
	virtual void headerTest( int64 word5A, std::string& reportA, int32& errorsA ) const { ( void )word5A; ( void )reportA; ( void )errorsA; }
	/** throws messageA (after the diagnosis of the templates when diagnoseA) */
	[[noreturn]] void refuse( const char* sigA, const char* messageA, const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA,
	                          bool diagnoseA ) const;
	/** the checks both array forms share; sizeWordA is the header word with the number of quanta */
	void checkPair( const char* sigA, const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA, int32 sizeWordA ) const;

	bool initE = false;
	std::vector< float > weightsE;
	int32 bE = 4;
	int32 kE = 8;
	int32 wordsE = 0;
	int32 fE = 0;
	float deltaE = 0.0f;
};

/** Compares vqc_Cue templates (objects or exported arrays). */
class vqc_Relator : public vqc_RelatorBase
{
public:
	vqc_Relator() { init(); }
	vqc_Relator( const vqc_Relator& relA ) : ert_RefCounter(), vqc_RelatorBase() { operator=( relA ); }
	virtual vqc_Relator& operator=( const vqc_Relator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	bool acceptsCue2( const ebs_ClassId& classIdA ) const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;
	uint32 imageStamp( const evc_Cue& cueA ) const override;
	uint32 imageStamp( const uint32* arr1A, int32 arr1SizeA ) const override;
	/** 0 when the template passes the checksum test, otherwise 10; nothing is changed */
	int32 repair( void* templatePtrA, int32 sizeInBytesA ) const;
	int32 repair( void* templatePtrA ) const;

	/** the raw similarity of two cues' data words */
	float rawSim( const vqc_Cue& cue1A, const vqc_Cue& cue2A ) const;
	using vqc_RelatorBase::rawSim;
	int32 quantumExp() const { return bE; }

	float imageStampFactorE = 1.0f;
	float imageStampThrE = 0.98f;

protected:
	void init();
	uint32 cueClassId() const override { return vqc_Cue_ID; }
	float arrSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA ) const override;
	void headerTest( int64 word5A, std::string& reportA, int32& errorsA ) const override;
	/** raw similarity of dA data words each, any quantum exponent */
	double rawWords( const uint32* data1A, const uint32* data2A ) const;
};

/** Compares vqc_AdvancedCue templates (objects or exported arrays); checks and repairs templates. */
class vqc_AdvancedRelator : public vqc_RelatorBase
{
public:
	vqc_AdvancedRelator() { init(); }
	vqc_AdvancedRelator( const vqc_AdvancedRelator& relA ) : ert_RefCounter(), vqc_RelatorBase() { operator=( relA ); }
	virtual vqc_AdvancedRelator& operator=( const vqc_AdvancedRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;
	uint32 imageStamp( const evc_Cue& ) const override { return 0; }
	uint32 imageStamp( const uint32*, int32 ) const override { return 0; }
	/** 4: size not a multiple of 4, 5: fewer than 11 words, 6: more than 100000, 7: not an
	 *  advanced template; otherwise the Hamming repair's code (0 intact, 1 mended, 2, 3) */
	int32 repair( void* templatePtrA, int32 sizeInBytesA ) const;
	int32 repair( void* templatePtrA ) const;

	/** the raw similarity of two templates' data words (word 11 on) */
	float rawSim( const vqc_AdvancedCue& cue1A, const vqc_AdvancedCue& cue2A ) const;
	using vqc_RelatorBase::rawSim;

protected:
	void init();
	uint32 cueClassId() const override { return vqc_AdvancedCue_ID; }
	float arrSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA ) const override;
};

#endif
