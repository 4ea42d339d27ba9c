#ifndef VQC_QUANTIZER_H
#define VQC_QUANTIZER_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "ets_FloatVec.h"
#include "vqc_Cue.h"

/** Turns a feature vector (through an optional vector map) into the levels of a vqc_Cue: quantum
 *  k is the number of its 2^b - 1 ascending thresholds at or below element idx[ k ]. */
class vqc_Quantizer : public ebs_Object
{
public:
	vqc_Quantizer() {}
	vqc_Quantizer( const vqc_Quantizer& qtzA ) : ert_RefCounter(), ebs_Object() { operator=( qtzA ); }
	virtual vqc_Quantizer& operator=( const vqc_Quantizer& qtzA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** sets the cue's bits, pack size, size and data; its format id, inv norm and image stamp stay */
	virtual void map( const ets_FloatVec& fVecA, vqc_Cue& cueA ) const;

	/** the level of xA against the 2^b - 1 thresholds at thrA */
	static uint32 level( float xA, const float* thrA, int32 bitsA );

	/** an ets_VectorMap or nothing */
	ebs_ObjectRef vecMapE;
	int32 qtmExpE = 0;
	ebs_IntArr idxArrE;
	ebs_FloatArr thrArrE;

private:
	mutable ets_FloatVec workVecE;
};

#endif
