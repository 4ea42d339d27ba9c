#ifndef ENN_NET_H
#define ENN_NET_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ebs_String.h"

class enn_LearnParam;

/** A trainable map of a float vector onto one or more activities in [0, 1]. */
class enn_Net : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	/** the object header and the net's version */
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	virtual int32 inNodes() const = 0;
	virtual int32 outNodes() const = 0;
	virtual const ebs_FloatArr& recall( const ebs_Object& inObjA ) const;
	/** the first value of recall */
	virtual float activity( const ebs_Object& inObjA ) const;
	virtual const ebs_FloatArr& learn( const ebs_Object& inObjA, const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA );
	virtual float learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA );
	/** the weighted forms with every sample weight 1/n */
	virtual float batchLearn( const ebs_Object& inObjA, const ebs_FloatArrArr& refArrArrA, const enn_LearnParam& learnParamA );
	virtual float batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const enn_LearnParam& learnParamA );
	virtual float batchLearn( const ebs_Object& inObjA, const ebs_FloatArrArr& refArrArrA, const ebs_FloatArr& weightArrA, const enn_LearnParam& learnParamA );
	virtual float batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA, const enn_LearnParam& learnParamA );

protected:
	/** the version part after the object header */
	void readNetPart( esm_InStream& inA );
};

/** A net of one node. */
class enn_Node : public enn_Net
{
public:
	using enn_Net::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	/** the node's output for an input vector */
	virtual float activity( const ebs_FloatArr& inArrA ) const = 0;
};

/** A layer of nodes. */
class enn_Layer : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	virtual int32 inNodes() const = 0;
	virtual int32 outNodes() const = 0;
	virtual const ebs_FloatArr& recall( const ebs_FloatArr& inArrA ) const = 0;
};

/** Base of the learning parameters of one net kind. */
class enn_LearnParam : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

/** Settings of a training loop. */
class enn_TrainParam : public ebs_Object
{
public:
	enn_TrainParam() {}
	enn_TrainParam( const enn_TrainParam& pA ) : ert_RefCounter(), ebs_Object() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	enn_TrainParam& operator=( const enn_TrainParam& pA );

	int32 noImproveEpochs = 50;
	int32 maxEpochs = 100;
	float minError = 0.0f;
	float testFraction = 0.25f;
	bool shuffle = true;
};

/** Layout of positive and negative training patterns of node nets. */
class enn_ActivityScheme : public ebs_Object
{
public:
	enn_ActivityScheme() {}
	enn_ActivityScheme( const enn_ActivityScheme& sA ) : ert_RefCounter(), ebs_Object() { operator=( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	enn_ActivityScheme& operator=( const enn_ActivityScheme& sA );

	float posDistance = 0.0f;
	float negDistance = 0.0f;
	int32 patternType = 0;
	int32 positions = 0;
	float borderDistance = 0.0f;
};

/** element indexA of an array of sample vectors (ebs_FloatArrArr, ebs_ObjectArr, ebs_ObjectList,
 *  ets_FloatVecArr); an index outside the array raises ert_RangeError */
const ebs_Object& enn_getElement( const ebs_Object& arrA, int32 indexA );

/** sum of the weights of the samples that the net puts on the other side of the threshold */
float enn_weightedError( const enn_Net& netA, const ebs_Object& inArrA, const ebs_FloatArr& refArrA,
                         const ebs_FloatArr& weightArrA, float thresholdA );

/** activator names of old data: "enn_S_ACTIVATOR" -> 1, "enn_Z_ACTIVATOR" -> 2 */
int32 enn_activatorType( ebs_String stringA );

/** the class record of an enn class id */
const ebs_ClassId& enn_cid( uint32 idA );

#endif
