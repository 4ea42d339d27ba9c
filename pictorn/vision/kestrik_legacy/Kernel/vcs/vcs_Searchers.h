#ifndef VCS_SEARCHERS_H
#define VCS_SEARCHERS_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "evc_CueInfo.h"

/** the best-first result lists of the searchers: (index, similarity) enters a list of lengthA
 *  when it beats the last entry, after every entry not smaller than it */
void vcs_insert( ebs_IntArr& idxArrA, ebs_FloatArr& simArrA, int32 lengthA, int32 idxA, float simA );

/** Compares the probe with every gallery cue. */
class vcs_Exhaustive : public evc_Searcher
{
public:
	vcs_Exhaustive() {}
	vcs_Exhaustive( const vcs_Exhaustive& ) : ert_RefCounter(), evc_Searcher() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcs_Exhaustive& operator=( const vcs_Exhaustive& ) { return *this; }
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** keeps a copy of the relator and pointers to the gallery's cues (the gallery must outlive the searches) */
	void assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA ) override;
	int32 search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const override;

private:
	ebs_ObjectRef relatorE;
	ert_TmplArr< const evc_Cue* > galleryE;
};

/** A search over a one-level clustering of the gallery: representatives first, then the members
 *  of the most similar clusters. Building, saving and loading the clustering are not available
 *  here, so the engine keeps its parameters and its search. */
class vcs_RandomFlatCluster : public evc_Searcher
{
public:
	vcs_RandomFlatCluster() {}
	vcs_RandomFlatCluster( const vcs_RandomFlatCluster& searcherA ) : ert_RefCounter(), evc_Searcher() { operator=( searcherA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcs_RandomFlatCluster& operator=( const vcs_RandomFlatCluster& searcherA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA ) override;
	/** the clustering step (as status) */
	int32 status( float* valuePtrA ) const override;
	int32 clusterStep();
	void saveClusterData( esm_OutStream& outA ) const;
	void loadClusterData( esm_InStream& inA );
	int32 search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const override;
	/** the number of clusters whose members a search visits */
	int32 probedClusters() const;

	uint32 randomSeedE = 0;
	int32 clustersE = 0;
	float searchDensityE = 0.0f;

	ebs_ObjectRef relatorE;
	ert_TmplArr< const evc_Cue* > galleryE;
	ebs_IntArr clusterStartsE;
	ebs_IntArr membersE;
	bool readyE = true;
	int32 builtClustersE = 0;
};

#endif
