#ifndef EVC_CUEINFO_H
#define EVC_CUEINFO_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_Framework.h"
#include "eim_MultiImages.h"
#include "evc_Relator.h"

class egp_SpatialGraph;

/** What clustering knows of one cue: cluster ids count from 1, 0 is none. */
class evc_CueInfo : public ebs_Object
{
public:
	evc_CueInfo() {}
	evc_CueInfo( const evc_CueInfo& infoA ) : ert_RefCounter(), ebs_Object() { operator=( infoA ); }
	virtual evc_CueInfo& operator=( const evc_CueInfo& infoA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const evc_Cue* cuePtrE = nullptr;
	int64 inClusterIdE = 0;
	int64 inRepelIdE = 0;
	int64 inAttractIdE = 0;
	int64 outClusterIdE = 0;
	float outConfidenceE = 0.0f;
};

/** The records clustering works on, one per cue. */
class evc_CueInfoArr : public ebs_Object, public ert_TmplArr< evc_CueInfo >
{
	typedef ert_TmplArr< evc_CueInfo > ArrT;

public:
	evc_CueInfoArr() {}
	evc_CueInfoArr( const evc_CueInfoArr& arrA ) : ert_RefCounter(), ebs_Object(), ArrT() { operator=( arrA ); }
	/** one entry per cue, in cluster ids from the simple form (counted from 0, -1 none) */
	evc_CueInfoArr( const ebs_ObjectCollection& cueArrA, const ebs_IntArr& idArrA );
	virtual evc_CueInfoArr& operator=( const evc_CueInfoArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }
	using ArrT::size;
	using ArrT::operator[];

	void convertCuePtrFrom( const ebs_ObjectCollection& cueArrA );
	void convertInClusterIdFrom( const ebs_IntArr& idArrA );
	/** out cluster ids in the simple form; idArrA gets this array's size */
	void convertOutClusterIdTo( ebs_IntArr& idArrA ) const;
	/** entries without an in cluster that got an out cluster */
	int32 newlyAssignedCount() const;
};

/** Groups cues of the same person or object (concrete clusterers elsewhere). */
class evc_Clusterer : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual void typedCopy() {}
	virtual bool supportsThreads() const { return false; }
	virtual int32 threads() const { return 1; }
	virtual int64 memoryLimit() const { return -1; }
	virtual int64 usedMemory() const { return -1; }
	virtual float minEfficiency() const { return 0.0f; }
	virtual float efficiency() const { return -1.0f; }
	virtual void clustererHook() {}
	virtual void setThreads( int32 threadsA );
	virtual void setMemoryLimit( int64 bytesA );
	virtual void setMinEfficiency( float efficiencyA );
	virtual bool supportsProcessor() const { return false; }
	virtual void setProcessor( ebs_Processor* processorPtrA );
	/** clusters the cues; idArrA holds the cluster of each cue (-1 none) before and after */
	virtual int32 createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA,
	                              float thrA = -1, int32 maxClusterSizeA = -1 ) const;
	virtual int32 assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const;
	virtual int32 createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr& idArrA,
	                                   ebs_IntArr& subSetA ) const = 0;
	virtual int32 createClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const;
	virtual int32 assignClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const;
	virtual int32 mergeClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const;
};

/** Searches a gallery of cues for the best matches of a probe (concrete searchers elsewhere). */
class evc_Searcher : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual void typedCopy() {}
	virtual void assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA );
	virtual int32 status( float* valuePtrA ) const;
	virtual void searcherHook1() {}
	virtual void searcherHook2() {}
	virtual int32 search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const;
};

/** A pre-image that also gives the face graph it was made with. */
class evc_PreCue : public eim_PreImage
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using eim_PreImage::operator=;

	virtual void getGraph( egp_SpatialGraph& graphA ) const;
};

/** Makes pre-cues from an image and its face graph. */
class evc_PreCueCreator : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual void creatorHook() {}
	/** a new pre-cue of preCueClassId() filled from the image and graph */
	virtual ebs_ObjectRef createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA ) const;
	virtual const ebs_ClassId& preCueClassId() const = 0;
	virtual void createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const = 0;
	virtual ebs_ObjectRef createPreCue2( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA ) const
	{
		return createPreCue( imageA, graphA, idA );
	}
};

#endif
