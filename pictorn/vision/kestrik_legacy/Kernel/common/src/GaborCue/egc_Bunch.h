#ifndef EGC_BUNCH_H
#define EGC_BUNCH_H

#include "evc_CueImage.h"
#include "egc_HomCueArr.h"

/** One graph node's bunch of example jets; its similarity to a jet is the best member's. */
class egc_APhBunchCue : public egc_APhHomCueArr
{
public:
	egc_APhBunchCue() {}
	egc_APhBunchCue( const egc_APhBunchCue& cueA ) : ert_RefCounter(), egc_APhHomCueArr() { operator=( cueA ); }
	virtual egc_APhBunchCue& operator=( const egc_APhBunchCue& cueA ) { copyArr( cueA ); return *this; }
	egc_APhHomCueArr& operator=( const egc_APhHomCueArr& arrA ) override;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using egc_APhHomCueArr::sim;
	using egc_APhHomCueArr::disp;
	using egc_APhHomCueArr::cue;

	/** best magnitude similarity over the members (0 at the least) */
	float sim( const evc_Cue& cueA ) const override;
	/** best displacement-compensated similarity over the members, its displacement into vecA */
	float disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const override;
	float dispRange( const egc_APhCue& cueA, int32 startA, int32 countA, ets_Float2DVec& vecA ) const;
	/** displacement only for the fraction of members most similar by magnitude (at least one) */
	float dispTop( const egc_APhCue& cueA, float fractionA, ets_Float2DVec& vecA, ebs_FloatArr& simArrA, ebs_IntArr& idxArrA ) const;
	float dispTopRange( const egc_APhCue& cueA, float fractionA, int32 startA, int32 countA, ets_Float2DVec& vecA, ebs_FloatArr& simArrA,
	                    ebs_IntArr& idxArrA ) const;

private:
	template< class MagF, class DispF > float top( float fractionA, ets_Float2DVec& vecA, ebs_FloatArr& simArrA, ebs_IntArr& idxArrA, MagF magA, DispF dispA ) const;
	const egc_APhCue& member( int32 indexA ) const { return static_cast< const egc_APhCue& >( egc_APhHomCueArr::cue( indexA ) ); }
};

/** The bunches of every node of a graph; one bunch is lent at a time. */
class egc_APhBunchCueArr : public evc_CueCollection
{
public:
	egc_APhBunchCueArr() {}
	egc_APhBunchCueArr( const egc_APhBunchCueArr& arrA ) : ert_RefCounter(), evc_CueCollection() { operator=( arrA ); }
	virtual egc_APhBunchCueArr& operator=( const egc_APhBunchCueArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueCollection::sim;
	using evc_CueCollection::cue;

	void init( int32 countA, const egc_GaborParam& gaborParamA );
	int32 size() const override { return bunchSizeArrE.size(); }
	/** the bunch of node indexA, valid until the next call */
	const evc_Cue& cue( int32 indexA ) const override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;
	/** the members of node indexA (jets of the array's bank) */
	void bunch( int32 indexA, const egc_APhHomCueArr& membersA );
	const egc_GaborParam& gaborParam() const { return gaborParamE; }

	ert_TmplArr< ebs_AbsPhaseArr > bunchArrE;
	ebs_IntArr bunchSizeArrE;

private:
	egc_GaborParam gaborParamE;
	mutable egc_APhBunchCue viewE;
};

/** A cue graph whose nodes carry bunches. */
class egc_APhBunchGraph : public evc_CueGraph
{
public:
	egc_APhBunchGraph() {}
	egc_APhBunchGraph( const egc_APhBunchGraph& graphA ) : ert_RefCounter(), evc_CueGraph() { evc_CueGraph::operator=( graphA ); }
	egc_APhBunchGraph& operator=( const egc_APhBunchGraph& graphA ) { evc_CueGraph::operator=( graphA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;

	const egc_GaborParam& gaborParam() const;
};

/** Matches bunch graphs against Gabor cue images with displacement estimation and a per-node cache. */
class egc_DispGraphImageRelator : public evc_GraphImageRelator
{
public:
	egc_DispGraphImageRelator() {}
	egc_DispGraphImageRelator( const egc_DispGraphImageRelator& relA ) : ert_RefCounter(), evc_GraphImageRelator() { operator=( relA ); }
	virtual egc_DispGraphImageRelator& operator=( const egc_DispGraphImageRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_GraphImageRelator::sim;
	using evc_GraphImageRelator::nodeSim;

	bool acceptsCue1( const ebs_ClassId& classIdA ) const override;
	float sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA ) const override;
	float sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA, ets_Float2DVecArr& dispArrA,
	           ebs_FloatArr& simArrA ) const override;
	void assign( const evc_CueGraphPtr& cueGraphPtrA ) const override;
	void assign( const evc_CueImagePtr& cueImagePtrA ) const override;
	float nodeSim( int32 nodeA, const ets_Float2DVec& posA ) const override;
	float nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const override;

	/** the cached positions of node nodeA (those filled) */
	int32 cachedCount( int32 nodeA ) const { return cacheLastArrE[ nodeA ] + 1; }
	const ets_Float2DVec& cachedPosition( int32 nodeA, int32 entryA ) const { return cachePosArrE[ nodeA ][ entryA ]; }

	float fastDispFractionE = 1.0f;
	int32 ignoreHighLevelsE = 0;
	int32 ignoreLowLevelsE = 0;
	int32 cachedPositionsE = 1;
	mutable ets_Float2DVecArr dispArrE;
	mutable ebs_FloatArr simArrE2;

private:
	/** the node's bunch against the image jet at posA */
	float compare( const egc_APhBunchCue& bunchA, const evc_CueImage& imageA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const;
	void rebuildCache() const;

	mutable ebs_FloatArr memberSimArrE;
	mutable ebs_IntArr memberOrderArrE;
	mutable ert_TmplArr< ets_Float2DVecArr > cachePosArrE;
	mutable ert_TmplArr< ets_Float2DVecArr > cacheDispArrE;
	mutable ebs_FloatArrArr cacheSimArrE;
	mutable ebs_IntArr cacheLastArrE;
};

#endif
