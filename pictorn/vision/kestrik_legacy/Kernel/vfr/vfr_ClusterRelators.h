#ifndef VFR_CLUSTER_RELATORS_H
#define VFR_CLUSTER_RELATORS_H

#include "ebs_ObjectRef.h"
#include "evc_Relator.h"
#include "vfr_Enums.h"

/** the norm of a list of similarities: MAX (never below 0), AVG or RMS over countA values
 *  (sums in double); other norms give 0 */
class vfr_SimReduction
{
public:
	explicit vfr_SimReduction( vfr_SimNorm normA ) : normE( normA ) {}
	void add( float simA )
	{
		if( simA > maxE ) maxE = simA;
		sumE += simA;
		sum2E += double( simA ) * simA;
	}
	float result( int64 countA ) const;

private:
	vfr_SimNorm normE;
	float maxE = 0.0f;
	double sumE = 0.0;
	double sum2E = 0.0;
};

/** Clusters compared by a norm of their pair similarities, pairs sampled deterministically
 *  when there are too many. */
class vfr_StdClusterRelator : public evc_ClusterRelator
{
public:
	vfr_StdClusterRelator() {}
	vfr_StdClusterRelator( const vfr_StdClusterRelator& relA ) : ert_RefCounter(), evc_ClusterRelator() { operator=( relA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_StdClusterRelator& operator=( const vfr_StdClusterRelator& relA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** compareClusters */
	float sim( const evc_Relator& relatorA, const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const override;
	/** compareToCluster */
	float sim( const evc_Relator& relatorA, const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const override;

	int32 compareClustersPairsCapE = 10000;
	vfr_SimNorm compareClustersNormE = vfr_SIM_NORM_RMS;
	vfr_SimNorm compareToClusterNormE = vfr_SIM_NORM_MAX;
};

/** Another cluster relator's scores, optionally shifted by an offset that falls with the
 *  logarithm of the cluster size. */
class vfr_SimMapClusterRelator : public evc_ClusterRelator
{
public:
	vfr_SimMapClusterRelator() {}
	vfr_SimMapClusterRelator( const vfr_SimMapClusterRelator& relA ) : ert_RefCounter(), evc_ClusterRelator() { operator=( relA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfr_SimMapClusterRelator& operator=( const vfr_SimMapClusterRelator& relA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float sim( const evc_Relator& relatorA, const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const override;
	float sim( const evc_Relator& relatorA, const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const override;

	/** fails with the first rule the fields break */
	void checkConsistency() const;
	/** the score x of nA cues or pairs after the size offset */
	float sizeMap( float xA, double nA ) const;

	ebs_ObjectRef clusterRelatorE;
	bool applyToCompareClustersE = false;
	bool applyToCompareToClusterE = false;
	int32 clusterSizeCapE = 1000;
	float aE = 0.0f;
	float bE = 0.0f;
	float tMinE = 0.0f;
	float tMaxE = 1.0f;

private:
	const evc_ClusterRelator& inner() const;
};

#endif
