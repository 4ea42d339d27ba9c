#ifndef EGC_HOMCUEARR_H
#define EGC_HOMCUEARR_H

#include "evc_CueArr.h"
#include "egc_Jets.h"

/** The jets of one parameter set, one per node, in one block of values; a single jet object is
 *  lent out, re-pointed at the node asked for (valid until the next cue( int32 ) call). */
template< class Jet, class Value, class Arr > class egc_TmplHomCueArr : public evc_CueCollection
{
public:
	using evc_CueCollection::sim;
	using evc_CueCollection::cue;

	/** countA jets of the parameter set (values not cleared) */
	void init( int32 countA, const egc_GaborParam& gaborParamA );
	int32 size() const override { return countE; }
	/** the lent jet, now showing cue indexA */
	const evc_Cue& cue( int32 indexA ) const override;
	/** copies the values of jetA into cue indexA */
	void cue( int32 indexA, const Jet& jetA );
	int32 cueSize() const { return cueSizeE; }
	const egc_GaborParam& gaborParam() const { return viewE.gaborParamE; }
	const Arr& valueArr() const { return valueArrE; }
	/** the values, cue after cue */
	Value* valueData() { return valueArrE.data(); }
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	bool operator==( const ebs_Object& objectA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

protected:
	void copyArr( const egc_TmplHomCueArr& arrA );
	[[noreturn]] void outside( int32 indexA, const char* signatureA ) const;

	Arr valueArrE;
	mutable Jet viewE;
	int32 countE = 0;
	int32 cueSizeE = 0;
};

/** Abs-phase jets of one parameter set. */
class egc_APhHomCueArr : public egc_TmplHomCueArr< egc_APhCue, ebs_AbsPhase, ebs_AbsPhaseArr >
{
public:
	egc_APhHomCueArr() {}
	egc_APhHomCueArr( const egc_APhHomCueArr& arrA ) : ert_RefCounter(), egc_TmplHomCueArr() { operator=( arrA ); }
	virtual egc_APhHomCueArr& operator=( const egc_APhHomCueArr& arrA ) { copyArr( arrA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	void clear() override;

	/** lends countA cues of external values (not owned) */
	void attach( int32 countA, ebs_AbsPhase* dataA );
};

/** Magnitude jets of one parameter set. */
class egc_AbsHomCueArr : public egc_TmplHomCueArr< egc_AbsCue, float, ebs_FloatArr >
{
public:
	egc_AbsHomCueArr() {}
	egc_AbsHomCueArr( const egc_AbsHomCueArr& arrA ) : ert_RefCounter(), egc_TmplHomCueArr() { operator=( arrA ); }
	virtual egc_AbsHomCueArr& operator=( const egc_AbsHomCueArr& arrA ) { copyArr( arrA ); return *this; }
	/** the magnitudes of abs-phase jets */
	egc_AbsHomCueArr& operator=( const egc_APhHomCueArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
};

#endif
