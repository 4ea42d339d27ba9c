#ifndef EVC_FLOATCUE_H
#define EVC_FLOATCUE_H

#include "ebs_Arrays.h"
#include "ets_FloatVec.h"
#include "evc_Cue.h"
#include "evc_Relator.h"

/** mapping of a raw correlation onto a similarity */
enum evc_SimMapType : int32
{
	evc_SM_RAW_SIM = 0,
	evc_SM_STD_FERMI_SIM = 1,
	evc_SM_SOFT_FERMI_SIM = 2
};

const char* evc_name( evc_SimMapType typeA );
evc_SimMapType evc_simMapType( const char* nameA );

/** A feature vector of floats with a format id and the parameters of its fermi mapping. */
class evc_FloatCue : public evc_Cue
{
public:
	evc_FloatCue() {}
	evc_FloatCue( const evc_FloatCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual evc_FloatCue& operator=( const evc_FloatCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { vecE.size( 0 ); }

	using evc_Cue::sim;
	int32 formatId() const override { return formatIdE; }
	float sim( const evc_Cue& cueA ) const override;
	void vec( const evc_Cue& cueA, ets_FloatVec& vecA ) const override;

	int32 formatIdE = 0;
	float fermiCenterE = 0.0f;
	float fermiFactorE = 20.0f;
	ets_FloatVec vecE;
};

/** A feature vector quantised to 2 to 16 bits per value, packed into a little-endian bit stream. */
class evc_CompactCue : public evc_Cue
{
public:
	evc_CompactCue() {}
	evc_CompactCue( const evc_CompactCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual evc_CompactCue& operator=( const evc_CompactCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { dataE.size( 0 ); }

	/** quantises a float cue to bitsA bits per value */
	void create( const evc_FloatCue& cueA, int32 bitsA );
	/** value iA, sign-extended */
	int32 value( int32 iA ) const;

	using evc_Cue::sim;
	int32 formatId() const override { return formatIdE; }
	int32 exportSize() const override;
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;
	float sim( const evc_Cue& cueA ) const override;
	/** correlation before mapping, about -1 ... 1 */
	float rawSim( const evc_Cue& cueA ) const;

	/** integer correlation of two packed value streams, each value scaled to 16 bits */
	static int32 rawCorrl( const uint16* data1A, uint32 size1A, uint32 bits1A,
	                       const uint16* data2A, uint32 size2A, uint32 bits2A );
	/** similarity of two exported compact templates with the given mapping, clamped to [0, 1] */
	static float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, evc_SimMapType mapA );
	/** maps a raw correlation with the mean fermi center and factor, clamped to [0, 1] */
	static float mapSim( float rawA, float centerA, float factorA, evc_SimMapType mapA );

	int32 formatIdE = 0;
	float fermiCenterE = 0.0f;
	float fermiFactorE = 20.0f;
	int32 sizeE = 0;
	int32 bitsE = 16;
	float invNormE = 1.0f;
	ebs_ShortArr dataE;
};

/** Compares compact cues (and their templates) with a selectable mapping. */
class evc_CompactCueRelator : public evc_Relator
{
public:
	evc_CompactCueRelator() {}
	evc_CompactCueRelator( const evc_CompactCueRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual evc_CompactCueRelator& operator=( const evc_CompactCueRelator& relA ) { simMapE = relA.simMapE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;

	evc_SimMapType simMapE = evc_SM_STD_FERMI_SIM;
};

#endif
