#ifndef VFR_SOW_GROW_H
#define VFR_SOW_GROW_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "evc_CueInfo.h"
#include "evc_Relator.h"
#include "vfr_Enums.h"

/** The parameters of sow-grow clustering. */
struct vfr_SowGrowParam
{
	float simThrE = 0.7f;
	float maxSimThrE = 0.98f;
	float fuseThrE = 1.0f;
	int32 createClustersPairsCapE = 25000000;
	int32 assignClustersPairsCapE = 25000000;

	void write( esm_OutStream& outA, size_t widthA ) const;
	/** the five fields; caps below 1 other than -1 are refused (errors led by sigA) */
	void read( esm_InStream& inA, const char* sigA );
};

/** Sow-grow clustering: a neighbour graph of the pairs above the threshold, seeds sown at the
 *  strongest neighbourhoods, clusters grown along the strongest links, optionally fused, single
 *  cues dropped and large clusters split. With stamps, cues of one image stay apart unless they
 *  are near-duplicates. */
class vfr_SowGrow
{
public:
	vfr_SowGrow( const vfr_SowGrowParam& paramA, bool stampsA ) : paramE( paramA ), stampsE( stampsA ) {}

	int32 createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, int32 maxClusterSizeA,
	                      const char* sigA ) const;
	int32 assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, const char* sigA ) const;
	/** sizeA positions spread over the collection */
	static int32 subSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, int32 sizeA, ebs_IntArr& idxArrA );

	/** the sow score of a link */
	static float score( float simA, float thrA, float maxThrA );

private:
	struct Run;
	/** one run of the core over the given cue positions; returns the number of clusters */
	int32 run( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA, float thrA, int32 maxClusterSizeA,
	           std::vector< int32 >& idsA ) const;
	void assignRun( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA, float thrA,
	                std::vector< int32 >& idsA ) const;

	vfr_SowGrowParam paramE;
	bool stampsE;
};

/** Sow-grow clustering of cue collections. */
class vfr_SowGrowClusterer : public evc_Clusterer
{
public:
	vfr_SowGrowClusterer() {}
	vfr_SowGrowClusterer( const vfr_SowGrowClusterer& clA ) : ert_RefCounter(), evc_Clusterer() { operator=( clA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_SowGrowClusterer& operator=( const vfr_SowGrowClusterer& clA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Clusterer::createClusters;
	using evc_Clusterer::assignClusters;
	int32 createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA = -1,
	                      int32 maxClusterSizeA = -1 ) const override;
	int32 assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const override;
	/** as many positions as subSetA holds on entry */
	int32 createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr& idArrA, ebs_IntArr& subSetA ) const override;
	int32 createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, int32 sizeA, ebs_IntArr& idxArrA ) const;

	vfr_SowGrowParam paramE;

protected:
	virtual bool stamps() const { return false; }
	virtual const char* name() const { return "vfr_SowGrowClusterer"; }
};

/** Sow-grow clustering that keeps cues of one image apart. */
class vfr_SowGrowStampClusterer : public vfr_SowGrowClusterer
{
public:
	vfr_SowGrowStampClusterer() {}
	vfr_SowGrowStampClusterer( const vfr_SowGrowStampClusterer& clA ) : ert_RefCounter(), vfr_SowGrowClusterer( clA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

protected:
	bool stamps() const override { return true; }
	const char* name() const override { return "vfr_SowGrowStampClusterer"; }
};

/** The former relator form of sow-grow clustering with its cluster comparisons; it is written
 *  but can no longer be read. */
class vfr_AdvancedSowGrowRelator : public evc_Relator
{
public:
	vfr_AdvancedSowGrowRelator() {}
	vfr_AdvancedSowGrowRelator( const vfr_AdvancedSowGrowRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_AdvancedSowGrowRelator& operator=( const vfr_AdvancedSowGrowRelator& relA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, int32 maxClusterSizeA ) const;
	int32 assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const;
	/** the cues' own similarities over the pairs (sampled above the cap), reduced by the norm */
	float compareClusters( const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const;
	float compareToCluster( const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const;

	vfr_SowGrowParam paramE;
	int32 compareClustersPairsCapE = 10000;
	vfr_SimNorm compareClustersNormE = vfr_SIM_NORM_RMS;
	vfr_SimNorm compareToClusterNormE = vfr_SIM_NORM_MAX;
};

/** The oldest relator form of sow-grow clustering; written but no longer read. */
class vfr_SowGrowClusterRelator : public evc_Relator
{
public:
	vfr_SowGrowClusterRelator() {}
	vfr_SowGrowClusterRelator( const vfr_SowGrowClusterRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_SowGrowClusterRelator& operator=( const vfr_SowGrowClusterRelator& relA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** dense sow-grow over the unclustered cues: sow at the largest score sums, grow along the
	 *  strongest member-candidate links, drop single cues, split, renumber */
	virtual int32 createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA,
	                              int32 maxClusterSizeA ) const;
	/** unclustered cues take the id of their most similar clustered cue, strongest link first */
	virtual int32 assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const;

	float minSowSimThrE = 0.7f;
	float maxSowSimThrE = 0.98f;
	float growSimThrE = 0.7f;
};

#endif
