#ifndef VCR_JOBS_H
#define VCR_JOBS_H

#include "ebs_Collections.h"
#include "ebs_Framework.h"
#include "ebs_ObjectRef.h"
#include "ebs_String.h"
#include "vcr_Caches.h"
#include "vcr_CueInfoBase.h"

/** What a clustering job leaves behind: the similarity rows of its part, named by the job's id
 *  and clustering function so that results of different jobs cannot be mixed. */
class vcr_DistributedClustererJobResult : public ebs_JobResult
{
public:
	vcr_DistributedClustererJobResult();
	vcr_DistributedClustererJobResult( const vcr_DistributedClustererJobResult& resultA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_DistributedClustererJobResult& operator=( const vcr_DistributedClustererJobResult& resultA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int64 jobId() const override { return jobIdE; }
	/** empties the cache, the id and the function name */
	void reset() override;
	void clear() override { reset(); }
	/** merges a copy of this result's rows into resultA (this result is unchanged) */
	void mergeTo( ebs_JobResult& resultA ) const override;
	/** merges this result's rows into resultA, then empties this result */
	void mergeToAndReset( ebs_JobResult& resultA ) override;

	vcr_ClustererCache& cache() { return static_cast< vcr_ClustererCache& >( *cacheE.ptr() ); }
	const vcr_ClustererCache& cache() const { return static_cast< const vcr_ClustererCache& >( *cacheE.ptr() ); }

	int64 jobIdE = 0;
	ebs_String functionNameE;

private:
	/** the target of a merge with the same id and function name (an empty one adopts them) */
	vcr_DistributedClustererJobResult& target( ebs_JobResult& resultA ) const;

	ebs_ObjectRef cacheE;
};

/** The computation of the raw similarity rows of one cue table for one threshold and clustering
 *  function; it can be split into parts, streamed, and run anywhere. */
class vcr_DistributedClustererJob : public ebs_Job
{
public:
	vcr_DistributedClustererJob();
	/** a job on the creator's table and pool (neither is owned) */
	vcr_DistributedClustererJob( float thrA, const vcr_CueInfoBase& tableA, const ebs_String& functionNameA, const vcr_ThreadPool* poolA, int32 threadsA );
	vcr_DistributedClustererJob( const vcr_DistributedClustererJob& jobA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_DistributedClustererJob& operator=( const vcr_DistributedClustererJob& jobA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int64 jobId() const override { return jobIdE; }
	/** table size squared over the job parts; -1 without a table */
	double effort() const override;
	ebs_ClassId resultClassId() const override;
	int64 partCountHint() const override { return -1; }
	int64 partSizeHint() const override { return -1; }
	/** jobA becomes part partA of partsA of this job, with its own copy of the table */
	void createPartialJob( int64 partA, int64 partsA, ebs_Job& jobA ) const override;
	void run( int64 partA, int64 partsA, ebs_JobResult& resultA ) const override;
	using ebs_Job::run;
	/** hands the plugin to the table's relator when that relator asks for one */
	void setPlugin( ebs_Object* pluginA );

	/** the table the job owns (one read or copied) */
	vcr_CueInfoBase& cueInfoBase();
	const vcr_CueInfoBase* table() const { return tableE; }

	int64 jobIdE = 0;
	ebs_String functionNameE;
	float thrE = 0.0f;
	int32 threadsE = 0;
	int64 jobPartE = 0;
	int64 jobPartsE = 1;
	ebs_ObjectRef ownedTableE;
	ebs_ObjectArr cuesE;
	ebs_ObjectRef relatorE;
	ebs_ObjectRef ownPoolE;

private:
	void adoptOwnObjects( vcr_CueInfoBase& tableA );

	const vcr_ThreadPool* poolE = nullptr;
	const vcr_CueInfoBase* tableE = nullptr;
};

#endif
