#ifndef EGC_NETCUE_H
#define EGC_NETCUE_H

// Net graphs: graph nodes scored by neural nets on magnitude jets, the net integrator and the
// training parameters of net graphs.

#include "ebs_Collections.h"
#include "ege_RBFMap.h"
#include "egc_GaborParam.h"
#include "enn_Mlp.h"
#include "evc_CueArr.h"
#include "evc_CueImage.h"

/** One node of a net graph: the net scores the magnitudes of a jet of its Gabor bank. */
class egc_AbsNetCue : public evc_Cue
{
public:
	using evc_Cue::sim;
	egc_AbsNetCue() {}
	egc_AbsNetCue( const egc_AbsNetCue& cueA ) : ert_RefCounter(), evc_Cue() { operator=( cueA ); }
	virtual egc_AbsNetCue& operator=( const egc_AbsNetCue& cueA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the net's activity on the magnitudes of an egc_AbsCue or egc_APhCue */
	float sim( const evc_Cue& cueA ) const override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;

	egc_GaborParam gaborParamE;
	ebs_ObjectRef netRefE;
	/** the magnitudes handed to the net by the last sim */
	mutable ebs_FloatArr inputE;
};

/** One net per node, lent one at a time as an egc_AbsNetCue. */
class egc_AbsNetCueArr : public evc_CueCollection
{
public:
	egc_AbsNetCueArr() {}
	egc_AbsNetCueArr( const egc_AbsNetCueArr& arrA ) : ert_RefCounter(), evc_CueCollection() { operator=( arrA ); }
	virtual egc_AbsNetCueArr& operator=( const egc_AbsNetCueArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	int32 size() const override { return netArrE.size(); }
	/** the view scoring with net indexA (shared, not copied); valid until the next call */
	const evc_Cue& cue( int32 indexA ) const override;

	void init( int32 countA, const egc_GaborParam& gaborParamA );
	const egc_GaborParam& gaborParam() const { return viewE.gaborParamE; }

	ebs_ObjectArr netArrE;
	mutable egc_AbsNetCue viewE;
};

/** A cue graph whose collection is an egc_AbsNetCueArr. */
class egc_AbsNetGraph : public evc_CueGraph
{
public:
	egc_AbsNetGraph() {}
	egc_AbsNetGraph( const egc_AbsNetGraph& graphA ) : ert_RefCounter(), evc_CueGraph() { evc_CueGraph::operator=( graphA ); }
	using evc_CueGraph::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** magnitude cue images of the graph's Gabor bank */
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	virtual const egc_GaborParam& gaborParam() const;
};

/** The description of the training data of a net graph. */
class egc_TrainDataParam : public ebs_Object
{
public:
	egc_TrainDataParam() {}
	egc_TrainDataParam( const egc_TrainDataParam& pA ) : ert_RefCounter(), ebs_Object() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	egc_TrainDataParam& operator=( const egc_TrainDataParam& pA );

	int32 imageWidth = 128;
	int32 imageHeight = 128;
	ets_AltType gtAltType = ets_RIGID_MIRROR;
	ets_AltType pgAltType = ets_RIGID_MIRROR;
	ege_RBFType pgRbfType = ege_RBF_LINEAR;
	float scaleFactor = 1.0f;
	egc_GaborParam gaborParam;
};

/** Everything the training of a net graph needs. */
class egc_NetGraphTrainParam : public evc_GraphTrainParam
{
public:
	egc_NetGraphTrainParam() {}
	egc_NetGraphTrainParam( const egc_NetGraphTrainParam& pA ) : ert_RefCounter(), evc_GraphTrainParam() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual egc_NetGraphTrainParam& operator=( const egc_NetGraphTrainParam& pA );

	egc_TrainDataParam trainDataParam;
	enn_ActivityScheme activityScheme;
	enn_TrainParam trainParam;
	enn_MlpLearnParam learnParam;
	enn_MlpNet rawNodeNet;
};

/** Turns the node similarities of a graph comparison into one score with a net. */
class egc_NetIntegrator : public evc_Integrator
{
public:
	egc_NetIntegrator() {}
	egc_NetIntegrator( const egc_NetIntegrator& iA ) : ert_RefCounter(), evc_Integrator() { operator=( iA ); }
	/** an integrator (net copied) or any net (taken as the integrator's net) */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { netRefE.release(); }
	egc_NetIntegrator& operator=( const egc_NetIntegrator& iA );
	/** the net's first output for the similarity vector */
	float integrate( const ebs_FloatArr& simArrA ) const override;

	ebs_ObjectRef netRefE;
};

#endif
