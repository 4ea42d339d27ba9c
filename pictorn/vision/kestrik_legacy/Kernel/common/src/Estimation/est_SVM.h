/*
 * Declares kernels that compare two vectors, the support vector machine that sums them up, and the
 * records for its training. A kernel is reached through the ets_ScalarRelation interface, so
 * est_SVM holds it in an object reference and needs no knowledge of its concrete type. The copy
 * constructors default-construct the bases and leave the data to the typed operator=, which is
 * thus the one place to extend when a field is added.
 */
#ifndef EST_SVM_H
#define EST_SVM_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "ets_Matrices.h"
#include "ets_VectorMap.h"

/** The dot product a.b as a kernel. */
class est_IdentityKernel : public ets_ScalarRelation
{
public:
	using ets_ScalarRelation::relation;
	est_IdentityKernel() {}
	est_IdentityKernel( const est_IdentityKernel& kA ) : ert_RefCounter(), ets_ScalarRelation() { operator=( kA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/* Takes any relation by static type but accepts only one whose actual class passes the check
	   in the ebs_Object overload. */
	ets_ScalarRelation& operator=( const ets_ScalarRelation& relA ) override;
	/** true for any scalar relation */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/* The other two kernels do not override this and keep the inherited answer. */
	bool isLinear() const override { return true; }
	/* Overriding relation would hide base overloads of the same name that are not overridden here;
	   the using declaration above keeps them callable. */
	float relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const override;
	float relation( const ets_FloatVec& aA ) const override;
	/* Nothing to copy. The copy constructor and calls with a matching static type land here and
	   skip the class check, which the type already guarantees. */
	est_IdentityKernel& operator=( const est_IdentityKernel& ) { return *this; }
};

/** 1 / ( 1 + exp( -( a.b - threshold ) * factor ) ) */
class est_FermiKernel : public ets_ScalarRelation
{
public:
	using ets_ScalarRelation::relation;
	est_FermiKernel() {}
	est_FermiKernel( const est_FermiKernel& kA ) : ert_RefCounter(), ets_ScalarRelation() { operator=( kA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ets_ScalarRelation& operator=( const ets_ScalarRelation& relA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const override;
	/** 1 */
	float relation( const ets_FloatVec& aA ) const override;
	est_FermiKernel& operator=( const est_FermiKernel& kA );

	/* The dot product at which the kernel gives exactly 0.5, for any finite factor. */
	float threshold = 0.0f;
	/* Steepness of the transition around threshold. A negative value makes the kernel fall with a
	   growing dot product, and 0 makes it 0.5 for every finite one. */
	float factor = 1.0f;
};

/** exp( -|a - b|^2 / sigma^2 ) from a table every 1/8 of |a - b|^2 / sigma^2, linear between,
 *  0 from 79/8 on */
class est_GaussianKernel : public ets_ScalarRelation
{
public:
	using ets_ScalarRelation::relation;
	est_GaussianKernel() {}
	est_GaussianKernel( const est_GaussianKernel& kA ) : ert_RefCounter(), ets_ScalarRelation() { operator=( kA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ets_ScalarRelation& operator=( const ets_ScalarRelation& relA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const override;
	/** 1 */
	float relation( const ets_FloatVec& aA ) const override;
	est_GaussianKernel& operator=( const est_GaussianKernel& kA );

	/** sets sigma (> 0) and 1 / sigma^2 */
	void setSigma( float sigmaA );
	float sigma() const { return sigmaE; }
	float invSigmaSq() const { return invSigmaSqE; }
	/** the table: exp( -j / 8 ) to six digits, j = 0 .. 79 */
	static const float* table();

private:
	/* sigmaE and invSigmaSqE belong together: the second is always 1 / sigma^2 of the first.
	   Change them only through setSigma; the defaults fit as 1 / ( 1 * 1 ) = 1. */
	float sigmaE = 1.0f;
	float invSigmaSqE = 1.0f;
};

/** A support vector machine's decision value as a scalar map. */
class est_SVM : public ets_ScalarMap
{
public:
	est_SVM() {}
	est_SVM( const est_SVM& sA ) : ert_RefCounter(), ets_ScalarMap() { operator=( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ets_ScalarMap& operator=( const ets_ScalarMap& mapA ) override;
	/** true for any SVM */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	/** sum of cff[ i ] * kernel( vecA, sv[ i ] ) - thr; the dot product without a kernel */
	float map( const ets_FloatVec& vecA ) const override;
	est_SVM& operator=( const est_SVM& sA );

	/* Runs parallel to cffArr: coefficient i weights vector i. cffArr may be longer but not
	   shorter, which both map() and read check. */
	ets_FloatVecArr vecArr;
	ebs_FloatArr cffArr;
	/* Subtracted once from the finished sum, so raising it lowers every decision value by the same
	   amount. */
	float thr = 0.0f;
	/* May stay empty, in which case map() uses the dot product. Otherwise it must hold a class
	   derived from ets_ScalarRelation. */
	ebs_ObjectRef kernelRef;
};

/** Parameters of an SVM training. */
class est_SVMTrainParam : public ebs_Object
{
public:
	est_SVMTrainParam() {}
	est_SVMTrainParam( const est_SVMTrainParam& pA ) : ert_RefCounter(), ebs_Object() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	est_SVMTrainParam& operator=( const est_SVMTrainParam& pA );

	/* Starts at the largest finite float, which a stream or an assignment can replace with a
	   smaller value. */
	float smb = 3.4028235e38f;
	float tol = 0.001f;
	float eps = 1e-6f;
	bool cacheMatrix = false;
	int32 maxIterations = -1;
};

/** State of an SVM training. */
class est_SVMTrainData : public ebs_Object
{
public:
	est_SVMTrainData() {}
	est_SVMTrainData( const est_SVMTrainData& dA ) : ert_RefCounter(), ebs_Object() { operator=( dA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	est_SVMTrainData& operator=( const est_SVMTrainData& dA );

	ebs_ObjectRef kernelRef;
	/* Held by value, so each training state carries its own settings; clear() does not touch them. */
	est_SVMTrainParam trainParam;
	ets_FloatVecArr vecArr;
	ebs_IntArr clsArr;
	ebs_FloatArr alpArr;
	ebs_FloatArr errArr;
	/* Both indices are 0 in a new or cleared object although the arrays are empty, so 0 does not
	   by itself mean that an element exists. */
	int32 maxErrInd = 0;
	int32 minErrInd = 0;
	float rndSeed = 0.0f;
	/* Streamed and copied like the other fields, whatever trainParam.cacheMatrix says. */
	ets_FloatVecArr kernelMatrix;
	float thr = 0.0f;
};

#endif
