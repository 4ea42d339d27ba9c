#ifndef EGC_JETS_H
#define EGC_JETS_H

#include "ebs_Arrays.h"
#include "evc_Cue.h"
#include "egc_GaborParam.h"

class egc_AbsCue;

/** radians to phase units, 65536 / (2 pi) */
constexpr double egc_PHASE_PER_RADIAN = 10430.378350470453;

/** phaseDiffA less the predicted difference (radians), wrapped to 16 bits */
int16 egc_phaseDiff( int16 phaseDiffA, float predictedA );

/** phase-based displacement of jet bA against jet aA over sizeA kernels, solved from low to high
 *  frequencies; the phase-corrected similarity (0 and (0, 0) for fewer than 2 kernels) */
float egc_phaseDisp( const ebs_AbsPhase* aA, const ebs_AbsPhase* bA, const ets_Float2DVec* kArrA, const float* kMagArrA,
                     int32 sizeA, ets_Float2DVec& vecA );
/** the same over kernels startA ... startA + countA - 1, the similarity normalised over the range */
float egc_phaseDispRange( const ebs_AbsPhase* aA, const ebs_AbsPhase* bA, const ets_Float2DVec* kArrA, const float* kMagArrA,
                          int32 startA, int32 countA, ets_Float2DVec& vecA );

/** A Gabor jet of magnitudes and phases, one value per kernel of its parameter set. */
class egc_APhCue : public evc_Cue
{
public:
	egc_APhCue() {}
	egc_APhCue( const egc_APhCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual egc_APhCue& operator=( const egc_APhCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Cue::sim;

	float sim( const evc_Cue& cueA ) const override;
	float disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	/** dot product of the magnitudes */
	float simAbs( const egc_APhCue& cueA ) const;
	/** normalised dot product of the magnitudes of kernels startA ... startA + countA - 1 */
	float simAbsRange( const egc_APhCue& cueA, int32 startA, int32 countA ) const;
	float dispRange( const egc_APhCue& cueA, int32 startA, int32 countA, ets_Float2DVec& vecA ) const;
	float absNorm2() const;
	/** magnitudes to unit length (unchanged when all 0) */
	void normalize();
	void size( int32 sizeA );
	int32 size() const { return sizeE; }
	ebs_AbsPhase& operator[]( int32 iA ) { return valuesE[ iA ]; }
	const ebs_AbsPhase& operator[]( int32 iA ) const { return valuesE[ iA ]; }
	const ebs_AbsPhase* values() const { return valuesE; }
	/** lets the jet show sizeA values that another object owns */
	void view( ebs_AbsPhase* valuesA, int32 sizeA ) { valuesE = valuesA; sizeE = sizeA; }

	egc_GaborParam gaborParamE;

private:
	/** cueA as a jet of at least this jet's size */
	const egc_APhCue& comparable( const evc_Cue& cueA, const char* signatureA ) const;
	/** the wave vectors cover this jet's values */
	void checkKernels( const char* signatureA ) const;

	ebs_AbsPhaseArr valueArrE;
	ebs_AbsPhase* valuesE = nullptr;
	int32 sizeE = 0;
};

/** A Gabor jet of magnitudes only. */
class egc_AbsCue : public evc_Cue
{
public:
	egc_AbsCue() {}
	egc_AbsCue( const egc_AbsCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual egc_AbsCue& operator=( const egc_AbsCue& cueA );
	/** the parameter set and magnitudes of an abs-phase jet */
	egc_AbsCue& operator=( const egc_APhCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Cue::sim;

	float sim( const evc_Cue& cueA ) const override;
	/** dot product with the magnitudes of a jet of the same size */
	float sim( const egc_APhCue& cueA ) const;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	void normalize();
	void size( int32 sizeA );
	int32 size() const { return sizeE; }
	float& operator[]( int32 iA ) { return valuesE[ iA ]; }
	const float& operator[]( int32 iA ) const { return valuesE[ iA ]; }
	const float* values() const { return valuesE; }
	void view( float* valuesA, int32 sizeA ) { valuesE = valuesA; sizeE = sizeA; }

	egc_GaborParam gaborParamE;

private:
	ebs_FloatArr valueArrE;
	float* valuesE = nullptr;
	int32 sizeE = 0;
};

#endif
