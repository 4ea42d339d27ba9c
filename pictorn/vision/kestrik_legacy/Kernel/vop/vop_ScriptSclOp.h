#ifndef VOP_SCRIPTSCLOP_H
#define VOP_SCRIPTSCLOP_H

#include "ebs_String.h"
#include "ets_Vectors.h"
#include "ets_VectorMap.h"

class ets_DoubleVec;

/** A scalar operator given as an expression in x (sums, products, powers, the usual functions),
 *  evaluated from its text in double precision on every call. */
class vop_ScriptSclOp : public ets_ScalarOperator
{
public:
	/** how deeply terms and blocks may nest before the text is refused */
	static const int32 MAX_DEPTH = 1000;

	vop_ScriptSclOp() = default;
	vop_ScriptSclOp( const vop_ScriptSclOp& opA ) : ert_RefCounter(), ets_ScalarOperator() { operator=( opA ); }
	/** from a script operator or a string object holding the expression */
	explicit vop_ScriptSclOp( const ebs_Object& objectA ) { operator=( objectA ); }
	vop_ScriptSclOp& operator=( const vop_ScriptSclOp& opA );
	using ets_ScalarOperator::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** "{" then "string = " and a string, or the raw expression up to "}" */
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { stringE.clear(); }
	float map( float valA ) const override;

	ebs_String stringE;

private:
	static double parseHigh( const char** sA, double xA, int32 depthA );
	static double parseLow( const char** sA, double xA, int32 depthA );
	static double parseBlock( const char** sA, double xA, int32 depthA );
	static ets_DoubleVec parseVec( const char** sA, double xA, int32 depthA );
};

#endif
