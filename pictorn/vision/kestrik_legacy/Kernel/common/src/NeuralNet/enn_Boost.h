#ifndef ENN_BOOST_H
#define ENN_BOOST_H

#include "ebs_Collections.h"
#include "enn_Net.h"

/** Training settings of the boosted classifier. */
class enn_AdaBoostParam : public ebs_Object
{
public:
	enn_AdaBoostParam() {}
	enn_AdaBoostParam( const enn_AdaBoostParam& pA ) : ert_RefCounter(), ebs_Object() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/** true for any enn_AdaBoostParam */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** copies the numbers and deep-copies both references */
	enn_AdaBoostParam& operator=( const enn_AdaBoostParam& pA );

	int32 maxClassifiers = 0;
	float minWeight = 0.0f;
	ebs_ObjectRef seedNetwork;
	ebs_ObjectRef seedLearnParam;
};

/** Weak nets combined by AdaBoost: the activity is the weighted vote of the nets above 0.5. */
class enn_BoostedClassifier : public enn_Net
{
public:
	using enn_Net::batchLearn;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 inNodes() const override;
	int32 outNodes() const override { return 1; }
	float activity( const ebs_Object& inObjA ) const override;
	/** class-balanced start weights, then the weighted form */
	float batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const enn_LearnParam& learnParamA ) override;
	/** AdaBoost; learnParamA is an enn_AdaBoostParam passed as its own object */
	float batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
	                  const enn_LearnParam& learnParamA ) override;
	/** the same training with the parameters as they are */
	float train( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
	             const enn_AdaBoostParam& paramA );
	float train( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const enn_AdaBoostParam& paramA );

	/** 0.5 / positives for targets above 0.5 and 0.5 / negatives otherwise (1 / n when a class is empty) */
	static ebs_FloatArr balancedWeights( const ebs_FloatArr& refActivityArrA );

	ebs_ObjectArr classifierArr;
	ebs_FloatArr weightArr;
	ebs_FloatArr sampleWeightArr;
};

#endif
