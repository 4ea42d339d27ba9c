#ifndef ENN_MLP_H
#define ENN_MLP_H

#include "enn_Net.h"
#include "ert_TmplList.h"

/** Learning rates of the perceptrons. */
class enn_MlpLearnParam : public enn_LearnParam
{
public:
	enn_MlpLearnParam() {}
	enn_MlpLearnParam( const enn_MlpLearnParam& pA ) : ert_RefCounter(), enn_LearnParam() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	enn_MlpLearnParam& operator=( const enn_MlpLearnParam& pA );

	float learnFactor = 0.01f;
	float decayFactor = 0.0f;
	float momentumFactor = 0.0f;
};

/** One perceptron node: f( weights . input - threshold ); usable as a one-node net. */
class enn_MlpNode : public enn_Node
{
public:
	using enn_Node::activity;
	using enn_Net::batchLearn;
	using enn_Net::learn;

	enn_MlpNode() {}
	enn_MlpNode( const enn_MlpNode& nA ) : ert_RefCounter(), enn_Node() { operator=( nA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** copies weights and threshold (not the momentum memory) */
	enn_MlpNode& operator=( const enn_MlpNode& nA );

	int32 inNodes() const override { return weightArr.size(); }
	int32 outNodes() const override { return 1; }
	/** the input must be an ebs_FloatArr */
	float activity( const ebs_Object& inObjA ) const override;
	float activity( const ebs_FloatArr& inArrA ) const override;
	float learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA ) override;
	float batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
	                  const enn_LearnParam& learnParamA ) override;

	/** resizes the weights to nA zeros when the count differs */
	void inNodes( int32 nA );
	/** random weights in [-1, 1), threshold 0; returns the generator state for the next node */
	int32 randomize( int32 seedA );
	/** one back-propagation step with the error of the node; adds w * delta to bpArrA */
	void adapt( const ebs_FloatArr& inArrA, float errorA, const enn_MlpLearnParam& paramA, ebs_FloatArr& bpArrA );
	void adapt( const ebs_FloatArr& inArrA, float errorA, const enn_MlpLearnParam& paramA );

	ebs_FloatArr weightArr;
	float threshold = 0.0f;
	ebs_FloatArr prevChangeArr;
	float prevThresholdChange = 0.0f;
	mutable float activityE = 0.0f;

private:
	void adaptWith( const ebs_FloatArr& inArrA, float errorA, const enn_MlpLearnParam& paramA, ebs_FloatArr* bpArrA );
};

/** A layer of perceptron nodes; "prenatal" (no nodes) until built or first recalled. */
class enn_MlpLayer : public enn_Layer
{
public:
	enn_MlpLayer() {}
	enn_MlpLayer( const enn_MlpLayer& lA ) : ert_RefCounter(), enn_Layer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { nodeArr.clear(); }
	enn_MlpLayer& operator=( const enn_MlpLayer& lA );

	int32 inNodes() const override { return inNodesE; }
	int32 outNodes() const override { return outNodesE; }
	const ebs_FloatArr& recall( const ebs_FloatArr& inArrA ) const override;

	void inNodes( int32 inNodesA );
	void outNodes( int32 outNodesA );
	bool isPrenatal() const { return nodeArr.size() == 0; }
	void build();
	int32 randomize( int32 seedA );
	/** back-propagates bpArrA (one error per node); returns the errors for the previous layer */
	const ebs_FloatArr& adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, const enn_MlpLearnParam& paramA );

	int32 inNodesE = 0;
	int32 outNodesE = 0;
	mutable ert_TmplArr< enn_MlpNode > nodeArr;
	mutable ebs_FloatArr outputArr;
	ebs_FloatArr bpArr;
};

class enn_FastMlpNet;

/** A multi-layer perceptron: a list of layers. */
class enn_MlpNet : public enn_Net, public ert_TmplList< enn_MlpLayer >
{
	typedef ert_TmplList< enn_MlpLayer > ListT;

public:
	using enn_Net::activity;
	using enn_Net::batchLearn;

	enn_MlpNet() {}
	enn_MlpNet( const enn_MlpNet& nA ) : ert_RefCounter(), enn_Net(), ListT() { operator=( static_cast< const ebs_Object& >( nA ) ); }
	enn_MlpNet& operator=( const enn_MlpNet& nA ) { operator=( static_cast< const ebs_Object& >( nA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** removes all layers, in nodes 0 */
	void clear() override;

	int32 inNodes() const override { return inNodesE; }
	int32 outNodes() const override;
	const ebs_FloatArr& recall( const ebs_Object& inObjA ) const override;
	const ebs_FloatArr& learn( const ebs_Object& inObjA, const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA ) override;
	float learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA ) override;
	float batchLearn( const ebs_Object& inObjA, const ebs_FloatArrArr& refArrArrA, const ebs_FloatArr& weightArrA,
	                  const enn_LearnParam& learnParamA ) override;
	float batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
	                  const enn_LearnParam& learnParamA ) override;

	void inNodes( int32 nA );
	int32 layers() const { return ListT::size(); }
	enn_MlpLayer& layer( int32 indexA ) const;
	/** a new prenatal layer at the end fed by the previous last layer */
	enn_MlpLayer& appendLayer();
	enn_MlpLayer& appendLayer( int32 outNodesA );
	void adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, const enn_LearnParam& learnParamA );
	void adapt( const ebs_FloatArr& inArrA, float bpValueA, const enn_LearnParam& learnParamA );

	/** everything after the object header */
	void readBody( esm_InStream& inA );
	/** two layers from a fast net */
	void assignFast( const enn_FastMlpNet& netA );

	int32 inNodesE = 0;
};

/** A two-layer perceptron in one contiguous weight array; recall only. */
class enn_FastMlpNet : public enn_Net
{
public:
	using enn_Net::activity;
	using enn_Net::batchLearn;

	enn_FastMlpNet() {}
	enn_FastMlpNet( const enn_FastMlpNet& nA ) : ert_RefCounter(), enn_Net() { operator=( static_cast< const ebs_Object& >( nA ) ); }
	enn_FastMlpNet& operator=( const enn_FastMlpNet& nA ) { operator=( static_cast< const ebs_Object& >( nA ) ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 inNodes() const override { return inNodesE; }
	int32 outNodes() const override { return outNodesE; }
	const ebs_FloatArr& recall( const ebs_Object& inObjA ) const override;
	const ebs_FloatArr& learn( const ebs_Object& inObjA, const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA ) override;
	float learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA ) override;

	/** the weights of a two-layer net */
	void assignMlp( const enn_MlpNet& netA );

	int32 inNodesE = 0;
	int32 hiddenNodesE = 0;
	int32 outNodesE = 0;
	/** per hidden node its in weights and threshold, then per output node its hidden weights and threshold */
	ebs_FloatArr weightArr;
	mutable ebs_FloatArr hiddenArr;
	mutable ebs_FloatArr outputArr;

private:
	void sizeBuffers();
	void checkWeights( const char* signatureA ) const;
};

#endif
