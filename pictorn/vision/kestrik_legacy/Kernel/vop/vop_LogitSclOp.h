#ifndef VOP_LOGITSCLOP_H
#define VOP_LOGITSCLOP_H

#include "ets_VectorMap.h"

/** The logistic function of offset + factor x, scaled into [min out, max out]. */
class vop_LogitSclOp : public ets_ScalarOperator
{
public:
	vop_LogitSclOp() = default;
	vop_LogitSclOp( float factorA, float offsetA, float minOutA, float maxOutA ) : factorE( factorA ), offsetE( offsetA ), minOutE( minOutA ), maxOutE( maxOutA ) {}
	vop_LogitSclOp( const vop_LogitSclOp& oA ) : ert_RefCounter(), ets_ScalarOperator() { operator=( oA ); }
	vop_LogitSclOp& operator=( const vop_LogitSclOp& oA );
	using ets_ScalarOperator::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** in text each field is optional */
	esm_InStream& read( esm_InStream& inA ) override;
	float map( float valA ) const override;

	float factorE = 1.0f;
	float offsetE = 0.0f;
	float minOutE = 0.0f;
	float maxOutE = 1.0f;
};

#endif
