#ifndef VCR_CLUSTERER_H
#define VCR_CLUSTERER_H

#include <functional>

#include "ebs_Framework.h"
#include "ebs_ObjectRef.h"
#include "evc_CueInfo.h"
#include "vcr_Caches.h"
#include "vcr_CueInfoBase.h"

class vcr_DistributedClustererJobResult;

/** Density-based clustering of cues: the densest remaining cue seeds a cluster and absorbs its
 *  neighbours, the others join in order of their similarity to the clustered cues; repel groups
 *  keep cues apart unless they share an attract group. */
class vcr_Clusterer : public evc_Clusterer
{
public:
	vcr_Clusterer() {}
	vcr_Clusterer( const vcr_Clusterer& clA ) : ert_RefCounter(), evc_Clusterer() { operator=( clA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_Clusterer& operator=( const vcr_Clusterer& clA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { threadPoolE.clear(); }

	bool supportsThreads() const override { return true; }
	int32 threads() const override { return threadsE; }
	int64 memoryLimit() const override { return memoryLimitE; }
	int64 usedMemory() const override { return usedMemoryE; }
	float minEfficiency() const override { return minCacheCoverageE; }
	float efficiency() const override { return efficiencyE; }
	void setThreads( int32 threadsA ) override { threadsE = threadsA; }
	void setMemoryLimit( int64 bytesA ) override { memoryLimitE = bytesA; }
	void setMinEfficiency( float efficiencyA ) override { minCacheCoverageE = efficiencyA; }

	using evc_Clusterer::createClusters;
	using evc_Clusterer::assignClusters;
	int32 createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr& idArrA, ebs_IntArr& subSetA ) const override;
	int32 createClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const override;
	int32 assignClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const override;
	int32 mergeClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const override;

	int32 createClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const;
	int32 assignClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const;
	int32 mergeClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const;

	/** the density weight of a similarity */
	float weight( float simA, float thrA ) const;

	float minSimThrE = 0.7f;
	float maxSimThrE = 0.98f;
	int32 threadsE = 0;
	int64 memoryLimitE = -1;
	float minCacheCoverageE = 0.0f;
	ebs_ObjectRef cacheE;
	ebs_ObjectRef fallbackClustererE;
	vcr_ThreadPool threadPoolE;
	mutable int64 usedMemoryE = 0;
	mutable float efficiencyE = 0.0f;

private:
	friend class vcr_DistributedClusterer;

	/** hands a cluster subset request to the fallback clusterer */
	static int32 forwardSubSet( const ebs_ObjectRef& fallbackA, const char* sigA, const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA,
	                            const ebs_IntArr& idArrA, ebs_IntArr& subSetA );

	/** the threshold of a public call: negative or NaN means min sim thr; clamped to [0, 1] */
	float threshold( float thrA ) const;
	/** false when the cache covers too little of the table */
	bool prepareCache( float thrA, const vcr_CueInfoBase& baseA, vcr_SimCache& cacheA, int32 filterA, const char* sigA ) const;
	int32 pool( float thrA, vcr_CueInfoBase& baseA, const vcr_SimCache& cacheA, std::vector< int32 >& orderA, int32 fromA, int32 mA ) const;
	/** pooling through a short best-first list, for complete caches of tables without repel groups */
	int32 seedsFromList( float thrA, vcr_CueInfoBase& baseA, const vcr_SimCache& cacheA, std::vector< int32 >& orderA ) const;
	int32 boundedPool( float thrA, vcr_CueInfoBase& baseA, const vcr_SimCache& cacheA, const std::vector< int32 >& orderA, int32 fromA, int32 mA ) const;
	/** the pooling step of a table */
	int32 poolFrom( float thrA, vcr_CueInfoBase& baseA, const vcr_SimCache& cacheA, std::vector< int32 >& orderA, int32 fromA, int32 mA ) const;

	/** when set, fills the cache of a table-level operation in place of the memory-bounded build
	 *  (filter 0: none, 1: skip both clustered, 2: skip unequal ids); false fails the operation */
	std::function< bool( float, const vcr_CueInfoBase&, vcr_SimCache&, int32 ) > cacheSourceE;
	/** the complete-cache form: seeds picked from a shrinking candidate list, bounded pooling
	 *  without repel groups */
	bool completeCacheFormE = false;
};

/** The cue clusterer on a complete similarity cache, computed by a clustering job that a
 *  processor may split and run elsewhere; cluster forming then calls no relator. */
class vcr_DistributedClusterer : public evc_Clusterer
{
public:
	vcr_DistributedClusterer() {}
	vcr_DistributedClusterer( const vcr_DistributedClusterer& clA ) : ert_RefCounter(), evc_Clusterer() { operator=( clA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_DistributedClusterer& operator=( const vcr_DistributedClusterer& clA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override {}

	bool supportsThreads() const override { return true; }
	int32 threads() const override { return threadsE; }
	int64 memoryLimit() const override { return -1; }
	int64 usedMemory() const override { return usedMemoryE; }
	float minEfficiency() const override { return 1.0f; }
	float efficiency() const override { return 1.0f; }
	void setThreads( int32 threadsA ) override { threadsE = threadsA; }
	bool supportsProcessor() const override { return true; }
	void setProcessor( ebs_Processor* processorPtrA ) override { processorE = processorPtrA; }

	using evc_Clusterer::createClusters;
	using evc_Clusterer::assignClusters;
	int32 createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr& idArrA, ebs_IntArr& subSetA ) const override;
	int32 createClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const override;
	int32 assignClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const override;
	int32 mergeClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& cueInfoArrA ) const override;

	int32 createClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const;
	int32 assignClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const;
	int32 mergeClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const;

	/** fills cacheA with the complete, symmetric rows of the table; false when the processor
	 *  refused the job */
	bool createCache( float thrA, const vcr_CueInfoBase& cueInfoBaseA, const ebs_String& cacheFunctionA, vcr_ClustererCache& cacheA ) const;

	float minSimThrE = 0.7f;
	float maxSimThrE = 0.98f;
	int32 threadsE = 0;
	ebs_ObjectRef cacheE;
	ebs_ObjectRef fallbackClustererE;
	vcr_ThreadPool threadPoolE;
	mutable int64 usedMemoryE = 0;
	ebs_Processor* processorE = nullptr;

private:
	/** runs the clustering job and leaves its complete, symmetric rows in resultA; false when
	 *  the processor refused the job */
	bool runJob( float thrA, const vcr_CueInfoBase& cueInfoBaseA, const ebs_String& cacheFunctionA, vcr_DistributedClustererJobResult& resultA ) const;
	/** a cue clusterer with these thresholds whose caches come from clustering jobs */
	void worker( vcr_Clusterer& workerA ) const;
	/** runs the operation on a worker and keeps its memory statistics */
	template< class Op > int32 onWorker( Op opA ) const;
};

#endif
