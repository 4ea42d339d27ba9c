#ifndef EVC_CUEIMAGE_H
#define EVC_CUEIMAGE_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "ege_Cluster2D.h"
#include "ets_Shapes.h"
#include "evc_CueArr.h"
#include "evc_Relator.h"

/** An image from which a cue can be taken at any position. */
class evc_CueImage : public evc_Cue
{
public:
	using evc_Cue::sim;
	using evc_Cue::disp;
	const ebs_ClassId& classId() const override;

	/** typed-copy hook of the derived images */
	virtual void cueImageHook() {}
	virtual int32 width() const = 0;
	virtual int32 height() const = 0;
	/** the cue at (xA, yA); valid until the next call on this image */
	virtual const evc_Cue& cue( float xA, float yA ) const = 0;
	virtual bool acceptsCue( const ebs_ClassId& classIdA ) const;
	/** the class of collection that holds cues taken from this image */
	virtual const ebs_ClassId& cueCollectionClassId() const;
	/** true when the scanning relator must not cache similarities of this image */
	virtual bool disablesScanCache() const { return false; }
	/** the cues at the cluster's points into an evc_CueArr */
	virtual evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const;
	virtual float sim( float xA, float yA, const evc_Cue& cueA ) const;
	virtual float sim( const evc_Cue& cueA, float xA, float yA ) const;
	virtual float disp( float xA, float yA, const evc_Cue& cueA, ets_Float2DVec& vecA ) const;
	virtual float disp( const evc_Cue& cueA, float xA, float yA, ets_Float2DVec& vecA ) const;
	virtual ebs_FloatArr& simArr( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA, ebs_FloatArr& simArrA ) const;
	virtual ebs_FloatArr& simArr( const evc_CueCollection& cueCollectionA, const ege_Cluster2D& clusterA, ebs_FloatArr& simArrA ) const;
	virtual ets_Float2DVecArr& dispArr( const ege_Cluster2D& clusterA, const evc_CueCollection& cueCollectionA,
	                                    ebs_FloatArr& simArrA, ets_Float2DVecArr& vecArrA ) const;
	virtual ets_Float2DVecArr& dispArr( const evc_CueCollection& cueCollectionA, const ege_Cluster2D& clusterA,
	                                    ebs_FloatArr& simArrA, ets_Float2DVecArr& vecArrA ) const;
};

/** Counted pointer to a cue image, with creation by class id. */
class evc_CueImagePtr : public ert_TmplPtr< evc_CueImage >
{
public:
	evc_CueImagePtr() {}
	evc_CueImagePtr( evc_CueImage* imageA ) : ert_TmplPtr< evc_CueImage >( imageA ) {}
	evc_CueImagePtr( const evc_CueImagePtr& ptrA ) : ert_TmplPtr< evc_CueImage >( ptrA ) {}
	evc_CueImagePtr& operator=( const evc_CueImagePtr& ptrA ) { assign( ptrA.ptr() ); return *this; }

	/** holds a new cue image of that class (hand-over rule) */
	evc_CueImagePtr& create( const ebs_ClassId& classIdA );
};

/** Turns per-node similarities into one score. */
class evc_Integrator : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	virtual float integrate( const ebs_FloatArr& simArrA ) const = 0;
};

/** Common base of graph-training parameter sets. */
class evc_GraphTrainParam : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
};

/** A model for graph matching: node positions with one cue per node. */
class evc_CueGraph : public evc_Cue
{
public:
	evc_CueGraph() {}
	evc_CueGraph( const evc_CueGraph& graphA ) : ert_RefCounter(), evc_Cue() { operator=( graphA ); }
	virtual evc_CueGraph& operator=( const evc_CueGraph& graphA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	evc_TrafoPtr createTrafo( int32 precisionA ) const override;

	/** the node positions and cues; errors when missing or of another kind */
	const ege_Cluster2D& cluster() const;
	const evc_CueCollection& cueCollection() const;
	/** the integrator, null when none */
	const evc_Integrator* integrator() const;
	int32 nodeCount() const { return cluster().size(); }

	ebs_String spatialTagE;
	ebs_ObjectRef clusterRefE;
	ebs_ObjectRef cueCollectionRefE;
	ebs_ObjectRef integratorRefE;
	ebs_IntArr idArrE;
	ebs_IntArr groupBFArrE;
	ebs_IntArr connectionArrE;
	int32 cueImageWidthE = 0;
	int32 cueImageHeightE = 0;
};

typedef ert_TmplPtr< evc_CueGraph > evc_CueGraphPtr;

/** Compares a cue graph placed at given positions with a cue image. */
class evc_GraphImageRelator : public evc_Relator
{
public:
	evc_GraphImageRelator() {}
	evc_GraphImageRelator( const evc_GraphImageRelator& ) : ert_RefCounter(), evc_Relator() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;

	virtual evc_GraphImageRelator& operator=( const evc_GraphImageRelator& ) { return *this; }
	/** node similarities combined by the graph's integrator, else their mean */
	virtual float sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA ) const;
	/** per-node displacements and similarities; their mean */
	virtual float sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA,
	                   ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const;
	virtual void assign( const evc_CueGraphPtr& cueGraphPtrA ) const;
	virtual void assign( const evc_CueImagePtr& cueImagePtrA ) const;
	/** the comparisons on the assigned graph and image */
	virtual float sim( const ege_Cluster2D& posArrA ) const;
	virtual float sim( const ege_Cluster2D& posArrA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const;
	/** at the assigned graph's own positions */
	virtual float sim() const;
	virtual float nodeSim( int32 nodeA, const ets_Float2DVec& posA ) const;
	virtual float nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const;

	/** the assigned pair; errors when not assigned */
	const evc_CueGraph& graph() const;
	const evc_CueImage& image() const;

	mutable evc_CueGraphPtr graphE;
	mutable evc_CueImagePtr imageE;
	mutable ebs_FloatArr simArrE;
};

/** A graph-image relator that searches a small square around every node for the best position. */
class evc_ScanDispGraphImageRelator : public evc_GraphImageRelator
{
public:
	evc_ScanDispGraphImageRelator() {}
	evc_ScanDispGraphImageRelator( const evc_ScanDispGraphImageRelator& relA ) : ert_RefCounter(), evc_GraphImageRelator() { operator=( relA ); }
	virtual evc_ScanDispGraphImageRelator& operator=( const evc_ScanDispGraphImageRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_GraphImageRelator::sim;
	using evc_GraphImageRelator::assign;

	float sim( const evc_CueGraph& graphA, const ege_Cluster2D& posArrA, const evc_CueImage& imageA,
	           ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const override;
	void assign( const evc_CueGraphPtr& cueGraphPtrA ) const override;
	void assign( const evc_CueImagePtr& cueImagePtrA ) const override;
	float sim( const ege_Cluster2D& posArrA, ets_Float2DVecArr& dispArrA, ebs_FloatArr& simArrA ) const override;
	float nodeSim( int32 nodeA, const ets_Float2DVec& posA, ets_Float2DVec& dispA ) const override;

	/** the best similarity in the square around posA, its displacement into dispA */
	float nodeSearch( const evc_Cue& cueA, const ets_Float2DVec& posA, const evc_CueImage& imageA, ets_Float2DVec& dispA ) const;
	/** whether the per-node cache is in use */
	bool cacheOn() const { return cacheOnE; }

	float scanWidthE = 0.0f;
	float scanStepE = 0.0f;
	bool useCacheE = false;

	mutable ege_Cluster2D cacheOriginsE;
	mutable ebs_FloatArr cacheSimsE;
	mutable ege_Cluster2D cacheDispsE;
	mutable ebs_FloatArr cacheGridsE;
	mutable bool cacheOnE = false;

private:
	void setUpCache() const;
	void checkScan( const char* signatureA ) const;
};

#endif
