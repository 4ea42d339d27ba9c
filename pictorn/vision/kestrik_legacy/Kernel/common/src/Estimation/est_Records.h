/*
 * Holds records with public fields that share the ebs_Object interface for class id, assignment
 * and streaming, so they can be handled through a base reference. Where a copy constructor is
 * written out, it default-constructs the bases and then calls the typed operator=, which makes
 * that operator the one place that lists the fields to copy.
 */
#ifndef EST_RECORDS_H
#define EST_RECORDS_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ets_FloatVec.h"
#include "ets_Matrices.h"

/** An affine map v -> matrix * ( v - inOffsetVec ) + outOffsetVec, as a record. */
class est_FloatLinEstResult : public ebs_Object
{
public:
	est_FloatLinEstResult() {}
	/* The counter base is constructed afresh and not copied from rA; only the map's data passes to
	   the new object. */
	est_FloatLinEstResult( const est_FloatLinEstResult& rA ) : ert_RefCounter(), ebs_Object() { operator=( rA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	est_FloatLinEstResult& operator=( const est_FloatLinEstResult& rA );

	ets_FloatVec inOffsetVec;
	ets_FloatVec outOffsetVec;
	/* In one dimension, with matrix 2, inOffsetVec 1 and outOffsetVec 3, the input 4 gives 2 * ( 4
	   - 1 ) + 3 = 9. */
	ets_FloatMat matrix;
};

/** The linear estimator: only its class and version. */
class est_LinearEstimator : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

/** Parameters of an independent component analysis. */
class est_ICA : public ebs_Object
{
public:
	est_ICA() {}
	est_ICA( const est_ICA& iA ) : ert_RefCounter(), ebs_Object() { operator=( iA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	est_ICA& operator=( const est_ICA& iA );

	/* These defaults hold until read or an assignment replaces them. Both handle the fields one by
	   one, as does write, so a new parameter has to be added in all three. */
	int32 basisRetained = -1;
	int32 icaCount = -1;
	int32 method = 1;
	int32 maxIterationsPerTry = 500;
	int32 maxTries = 5;
	float epsilon = 0.0001f;
};

/** Result of a linear discriminant analysis. */
class est_LDA : public ebs_Object
{
public:
	est_LDA() {}
	est_LDA( const est_LDA& lA ) : ert_RefCounter(), ebs_Object() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	est_LDA& operator=( const est_LDA& lA );

	ebs_IntArr sizeArr;
	ets_FloatVec avg;
	ets_FloatVecArr avgArr;
	ets_FloatMat sbMat;
	ets_FloatMat swMat;
	ets_FloatMat eigenVectorMat;
	ebs_FloatArr eigenValueArr;
};

#endif
