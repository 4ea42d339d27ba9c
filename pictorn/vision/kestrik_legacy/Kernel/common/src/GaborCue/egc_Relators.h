#ifndef EGC_RELATORS_H
#define EGC_RELATORS_H

#include "evc_Relator.h"
#include "egc_CompactCueArr.h"
#include "egc_HomCueArr.h"

/** Mean displacement-compensated similarity of the jets of two arrays, node by node; node values
 *  below the threshold count as 0. */
class egc_DispCueArrThrRelator : public evc_DispSimRelator
{
public:
	egc_DispCueArrThrRelator() {}
	egc_DispCueArrThrRelator( const egc_DispCueArrThrRelator& relA ) : ert_RefCounter(), evc_DispSimRelator() { operator=( relA ); }
	virtual egc_DispCueArrThrRelator& operator=( const egc_DispCueArrThrRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_DispSimRelator::sim;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	bool acceptsCue2( const ebs_ClassId& classIdA ) const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	float thresholdE = 0.0f;
};

/** The same with a weight per node (nodes past the weights count with weight 1). */
class egc_DispCueArrThrWgtRelator : public evc_DispSimRelator
{
public:
	egc_DispCueArrThrWgtRelator() {}
	egc_DispCueArrThrWgtRelator( const egc_DispCueArrThrWgtRelator& relA ) : ert_RefCounter(), evc_DispSimRelator() { operator=( relA ); }
	virtual egc_DispCueArrThrWgtRelator& operator=( const egc_DispCueArrThrWgtRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_DispSimRelator::sim;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	bool acceptsCue2( const ebs_ClassId& classIdA ) const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	float thresholdE = 0.0f;
	ebs_FloatArr nodeWeightArrE;
};

/** Compares quantised templates (compact or reduced arrays, or collections and exported arrays of
 *  them) in integer arithmetic; the mean node similarity, nodes below the threshold counting 0. */
class egc_APhCompactCueArrRelator : public evc_Relator
{
public:
	egc_APhCompactCueArrRelator() {}
	egc_APhCompactCueArrRelator( const egc_APhCompactCueArrRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual egc_APhCompactCueArrRelator& operator=( const egc_APhCompactCueArrRelator& relA );
	/** takes the threshold; the kernel cache is rebuilt on the next comparison */
	virtual egc_APhCompactCueArrRelator& operator=( const egc_DispCueArrThrRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	bool acceptsCue2( const ebs_ClassId& classIdA ) const override;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	float sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const override;

	/** (sum m_a m_b + 32) >> 6 over countA values (Q22 for unit jets) */
	static int32 dotQ14( const int16* aA, const int16* bA, int32 countA );
	/** displacement-compensated node similarity in Q22, 32-bit integer arithmetic */
	static int32 dispSimQ14( const int16* aA, const int16* bA, int32 levelsA, int32 directionsA, const int16* kTableA );

	float thresholdE = 0.0f;
	bool useDispSimE = true;

private:
	/** the mean node similarity of two compact arrays */
	float compactSim( const egc_APhCompactCueArr& aA, const egc_APhCompactCueArr& bA ) const;
	/** the best similarity of arr1A against the templates nested in the exported cue array arr2A */
	float nestedSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool firstNestedA ) const;

	mutable egc_GaborParam gaborParamE;
	mutable ebs_ShortArr kTableE;
	mutable egc_APhCompactCueArr work1E;
	mutable egc_APhCompactCueArr work2E;
};

#endif
