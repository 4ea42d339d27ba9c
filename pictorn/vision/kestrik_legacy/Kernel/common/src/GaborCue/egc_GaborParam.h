#ifndef EGC_GABORPARAM_H
#define EGC_GABORPARAM_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ets_Shapes.h"
#include "egc_Init.h"

/** class record of the Gabor-cue library's class with that number */
const ebs_ClassId& egc_cid( uint32 idA );

/** A bank of Gabor kernels: one wave vector, sigma and precision per kernel, highest frequency first. */
class egc_GaborParam : public ebs_Object
{
public:
	egc_GaborParam() {}
	egc_GaborParam( const egc_GaborParam& paramA ) : ert_RefCounter(), ebs_Object() { operator=( paramA ); }
	virtual egc_GaborParam& operator=( const egc_GaborParam& paramA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties the arrays; flags and settings stay */
	void clear() override;
	/** equality without the precisions */
	virtual bool equalIgnoringPrecision( const egc_GaborParam& paramA ) const;

	/** levelsA x directionsA kernels; level l has |k| = maximumA * factorA^l, directions cover [0, pi) */
	void init( int32 levelsA, int32 directionsA, double maximumA, double factorA, double sigmaA, double precisionA );
	/** resizes the bank (new entries undefined) and clears both flags */
	void size( int32 sizeA );
	int32 size() const { return kArrE.size(); }
	/** stores kernel indexA and clears both flags */
	void set( int32 indexA, const ets_Float2DVec& kA, float sigmaA, float precisionA );
	/** first kernel without the skipHighLevelsA highest levels */
	int32 highLevelBeginIndex( int32 skipHighLevelsA ) const;
	/** end of the kernels without the skipLowLevelsA lowest levels */
	int32 lowLevelEndIndex( int32 skipHighLevelsA ) const;
	/** the magnitudes do not increase by more than 0.1 % from one kernel to the next */
	bool sortedTest() const;

	ets_Float2DVecArr kArrE;
	ebs_FloatArr sigmaArrE;
	ebs_FloatArr precisionArrE;
	bool parametricE = false;
	bool sortedE = false;
	int32 levelsE = 0;
	int32 directionsE = 0;
	float maximumE = 0.0f;
	float factorE = 0.0f;
	float sigmaE = 0.0f;
	float precisionE = 0.0f;
	ebs_FloatArr kNormArrE;

private:
	void recomputeNorms();
	bool equalSettings( const egc_GaborParam& paramA, bool precisionA ) const;
};

/** The Gabor kernel of wave vector kA and width sigmaA sampled on an s x s mask (s odd, h = s / 2),
 *  its mean removed: rows y = -h ... h, in each row x = h ... -h (mirrored in x);
 *  value (k^2 / sigma^2) exp( -k^2 (x^2 + y^2) / (2 sigma^2) ) e^(i (x kx + y ky)). */
void egc_gaborMask( const ets_Float2DVec& kA, float sigmaA, int32 sA, ebs_FloatArr& reArrA, ebs_FloatArr& imArrA );

/** the transform class that makes jets of class cueCidA at that precision */
const ebs_ClassId& egc_trafoClassId( const ebs_ClassId& cueCidA, int32 precisionA );

/** gives a new transform its parameter set (and sub-pixel setting); defined with the transforms */
void egc_configureTrafo( ebs_Object& trafoA, const egc_GaborParam& gaborParamA, int32 precisionA );

/** a new transform that makes jets of class cueCidA from the parameter set */
ebs_ObjectPtr egc_createTrafo( const ebs_ClassId& cueCidA, const egc_GaborParam& gaborParamA, int32 precisionA );

#endif
