#ifndef VOP_SCALAROPS_H
#define VOP_SCALAROPS_H

// The operator library's scalar maps (vector to float), scalar operators (float to float)
// and flag operators (float to yes/no).

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "ets_VectorMap.h"

#define VOP_SCALAR_COMMON( NameA, BaseA, ResultA, ArgA ) \
	NameA() = default; \
	NameA( const NameA& oA ) : ert_RefCounter(), BaseA() { operator=( oA ); } \
	NameA& operator=( const NameA& oA ); \
	using BaseA::operator=; \
	ebs_Object& operator=( const ebs_Object& objectA ) override; \
	const ebs_ClassId& classId() const override; \
	esm_OutStream& write( esm_OutStream& outA ) const override; \
	esm_InStream& read( esm_InStream& inA ) override; \
	ResultA map( ArgA ) const override;

/** the piecewise-linear curve through (keys[i], values[i]), flat beyond the end keys */
class vop_LinInterpSclOp : public ets_ScalarOperator
{
public:
	VOP_SCALAR_COMMON( vop_LinInterpSclOp, ets_ScalarOperator, float, float valA )
	/** equal sizes and keys that do not decrease */
	void checkConsistency() const;
	ebs_FloatArr keysE;
	ebs_FloatArr valuesE;
};

/** vec · x + offs */
class vop_LinSclMap : public ets_ScalarMap
{
public:
	VOP_SCALAR_COMMON( vop_LinSclMap, ets_ScalarMap, float, const ets_FloatVec& vecA )
	ets_FloatVec vecE;
	float offsE = 0.0f;
};

/** a scalar map followed by a scalar operator (when set) */
class vop_SclMapSclOpChnSclMap : public ets_ScalarMap
{
public:
	VOP_SCALAR_COMMON( vop_SclMapSclOpChnSclMap, ets_ScalarMap, float, const ets_FloatVec& vecA )
	ebs_ObjectRef sclMapE;
	ebs_ObjectRef sclOpE;
};

/** above when x > thr, else the opposite */
class vop_ThrFlagOp : public ets_FlagOperator
{
public:
	VOP_SCALAR_COMMON( vop_ThrFlagOp, ets_FlagOperator, bool, float valA )
	float thrE = 0.0f;
	bool aboveE = true;
};

/** inside when min <= x < max, else the opposite */
class vop_RangeFlagOp : public ets_FlagOperator
{
public:
	VOP_SCALAR_COMMON( vop_RangeFlagOp, ets_FlagOperator, bool, float valA )
	float minE = 0.0f;
	float maxE = 0.0f;
	bool insideE = true;
};

#endif
