#ifndef VCL_CLASSIFIERS_H
#define VCL_CLASSIFIERS_H

// The interfaces of the attribute classifiers that the detector libraries implement: a
// binary classifier scoring a face, and a switch selecting one of several classifiers.

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "eim_Image.h"

/** Scores one attribute of a face (larger: more present). */
class vcl_BinClassifier : public ebs_Object
{
public:
	/** accepts any binary classifier; the concrete classes copy their own fields */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	/** the attribute the classifier answers (possibly empty) */
	virtual const char* classTag() const = 0;
	virtual float process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const = 0;
};

/** Scores a face against several classes. */
class vcl_MultiClassifier : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual int32 classes() const = 0;
	virtual const char* tag( int32 indexA ) const = 0;
	/** one value per class into valuesA; the confidence of the decision; the chosen class and
	 *  a value (for example an age) are written where the pointers are not null */
	virtual float process( eim_Image& imageA, const egp_SpatialGraph& graphA, ebs_FloatArr& valuesA, int32* classIndexA, float* valueA ) const = 0;
};

/** Selects one of several alternatives for a face. */
class vcl_Switch : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	/** the base has no selection of its own and fails */
	virtual int32 process( const egp_SpatialGraph& graphA ) const;
	virtual int32 process( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const;
};

/** A yes/no answer: a switch's result compared with the rounded decision, or a binary
 *  classifier's score compared with the decision (score >= decision gives 1). */
class vcl_BinSwitch : public vcl_Switch
{
public:
	vcl_BinSwitch() = default;
	vcl_BinSwitch( const vcl_BinSwitch& switchA ) : ert_RefCounter(), vcl_Switch() { operator=( switchA ); }
	vcl_BinSwitch& operator=( const vcl_BinSwitch& switchA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 process( const egp_SpatialGraph& graphA ) const override;
	int32 process( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;

	ebs_ObjectRef processorE;
	float decisionE = 0.0f;
};

#endif
