#ifndef EST_KALMAN_H
#define EST_KALMAN_H

#include "ebs_Object.h"
#include "ert_TmplArr.h"
#include "ets_FloatVec.h"
#include "ets_Matrices.h"

/** Discrete Kalman filter of a linear model whose transition F and process noise Q are
 *  polynomials in the time step; scalar measurements are collected, then applied together.
 *  The dimensions and the model come from the stream form only. */
class est_Kalman : public ebs_Object
{
public:
	typedef ert_TmplArr< ert_TmplArr< ets_FloatVec > > CoeffArr;

	est_Kalman() {}
	est_Kalman( const est_Kalman& kA ) : ert_RefCounter(), ebs_Object() { est_Kalman::operator=( kA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the field copy (all but lastMexCount and explicitTrans) */
	virtual est_Kalman& operator=( const est_Kalman& kA );

	/** predicts state and covariance one step of length dtA ahead */
	virtual void timeUpdate( float dtA ) = 0;
	/** applies the collected measurements; true on success */
	virtual bool mexsUpdate() = 0;
	virtual void initFilter() = 0;
	/** collects one scalar measurement absA = cA . x + noise */
	virtual void setAbsMex( float absA, ets_FloatVec cA ) = 0;
	/** collects absA.size() measurements, measurement k with row k of cA (at most m) */
	virtual void setAbsMex( const ets_FloatVec& absA, const ets_FloatMat& cA );
	virtual void setR( int32 rowA, int32 colA, float valueA ) = 0;

	/** views R as its leading sizeA x sizeA block (sizeA <= m) */
	void resizeMexNoiseCov( int32 sizeA );
	/** the leading block of R in use */
	ets_FloatMat mexNoiseView() const;

	int32 systemClass = 0;
	int32 stateDim = 0;
	int32 mexDim = 0;
	int32 controlDim = 0;
	float dTE = 0.0f;
	ets_FloatMat controlInput;
	ets_FloatMat mexNoiseCov;
	ets_FloatMat initStateCov;
	CoeffArr transCoeff;
	int32 transCoeffOrder = 0;
	CoeffArr procNoiseCovCoeff;
	int32 procNoiseCoeffOrder = 0;
	int32 statePredCoeffOrder = 0;
	int32 mexCount = 0;
	int32 lastMexCount = 0;
	ets_FloatVec state;
	ets_FloatVec control;
	ets_FloatVec mexValues;
	ets_FloatVec innovation;
	ets_FloatMat stateCov;
	ets_FloatMat gain;
	ets_FloatMat trans;
	ets_FloatMat procNoiseCov;
	ets_FloatMat mexMat;
	ets_FloatVec predictedMex;
	int32 lastOp = 0;
	bool transDirty = true;
	bool mexCovDirty = true;
	bool initCovDirty = true;
	ets_FloatMat explicitTrans;
	/** size of the block of R in use */
	int32 mexCovSize = 0;

protected:
	/** F and Q for the step dtA, unless they are still valid */
	void computeTransition( float dtA );
	/** prediction of the covariance-form filters */
	void predict( float dtA );
	/** the transition that predicts the covariance: F for model class 0, else the explicit one */
	const ets_FloatMat& covTransition() const;
	/** own version line of a subclass */
	void writeClassVersion( esm_OutStream& outA ) const;
	void readClassVersion( esm_InStream& inA );
	void assignChecked( const ebs_Object& objectA, const char* signatureA, const char* colonA );
	/** true when the measurement may be collected (size n, fewer than m so far) */
	bool acceptMex( const ets_FloatVec& cA, const char* wrongSizeA );
};

/** All collected measurements in one matrix update. */
class est_KalmanReg : public est_Kalman
{
public:
	using est_Kalman::setAbsMex;
	est_KalmanReg() {}
	est_KalmanReg( const est_KalmanReg& kA ) : ert_RefCounter(), est_Kalman( kA ) {}
	est_KalmanReg& operator=( const est_KalmanReg& kA ) { est_Kalman::operator=( static_cast< const est_Kalman& >( kA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	est_Kalman& operator=( const est_Kalman& kA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void timeUpdate( float dtA ) override;
	bool mexsUpdate() override;
	void initFilter() override {}
	void setAbsMex( float absA, ets_FloatVec cA ) override;
	void setR( int32 rowA, int32 colA, float valueA ) override;
};

/** The measurements one scalar at a time, with the Joseph-form covariance update. */
class est_KalmanSeq : public est_Kalman
{
public:
	using est_Kalman::setAbsMex;
	est_KalmanSeq() {}
	est_KalmanSeq( const est_KalmanSeq& kA ) : ert_RefCounter(), est_Kalman( kA ) {}
	est_KalmanSeq& operator=( const est_KalmanSeq& kA ) { est_Kalman::operator=( static_cast< const est_Kalman& >( kA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	est_Kalman& operator=( const est_Kalman& kA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void timeUpdate( float dtA ) override;
	bool mexsUpdate() override;
	void initFilter() override {}
	void setAbsMex( float absA, ets_FloatVec cA ) override;
	/** diagonal elements only */
	void setR( int32 rowA, int32 colA, float valueA ) override;
};

/** Square-root information form: R with P^-1 = R^T R and R x = z, updated by Householder
 *  triangularisation of stacked data equations. */
class est_KalmanSRIF : public est_Kalman
{
public:
	using est_Kalman::setAbsMex;
	est_KalmanSRIF() {}
	est_KalmanSRIF( const est_KalmanSRIF& kA ) : ert_RefCounter(), est_Kalman() { operator=( kA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	est_Kalman& operator=( const est_Kalman& kA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void timeUpdate( float dtA ) override;
	bool mexsUpdate() override;
	void initFilter() override;
	void setAbsMex( float absA, ets_FloatVec cA ) override;
	void setR( int32 rowA, int32 colA, float valueA ) override;
	est_KalmanSRIF& operator=( const est_KalmanSRIF& kA );

	void convertInitStateNoiseCov();
	void convertMexNoiseCov();
	void invertTrans();
	void computeInfoVec();

	ets_FloatMat infoMat;
	ets_FloatMat procNoiseInfoMat;
	ets_FloatMat mexDataEq;
	ets_FloatMat timeDataEq;
	ets_FloatVec whitenedMexValues;
	ets_FloatMat whitenedMexMat;
	ets_FloatVec infoVec;
	ets_FloatVec procNoiseInfoVec;
	ets_FloatMat mexWhitening;
	ets_FloatMat invTrans;
};

#endif
