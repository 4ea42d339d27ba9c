#ifndef VLF_HITS_H
#define VLF_HITS_H

#include <functional>
#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_Object.h"
#include "ets_FloatVec.h"
#include "ets_Vectors.h"

/** A weighted vector; clustering attaches it to a parent hit. */
class vlf_Hit : public ebs_Object
{
public:
	vlf_Hit() = default;
	vlf_Hit( const ets_FloatVec& vecA, float weightA ) : vecE( vecA ), weightE( weightA ) {}
	vlf_Hit( const ets_Float2DVec& posA, float weightA );
	vlf_Hit( const vlf_Hit& hA ) : ert_RefCounter(), ebs_Object() { operator=( hA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vlf_Hit& operator=( const vlf_Hit& hA );

	ets_FloatVec vecE;
	float weightE = 0.0f;
	int32 parentIdxE = 0;
	float parentDevE = 0.0f;
	int32 clusterIdE = 0;
};

/** Collects hits, each attached to its nearest heavier neighbour within the collect distance,
 *  and clusters them around the roots. */
class vlf_HitLogger : public ebs_Object
{
public:
	typedef std::function< float( const vlf_Hit&, const vlf_Hit& ) > DistanceFn;

	vlf_HitLogger() = default;
	vlf_HitLogger( const vlf_HitLogger& lA ) : ert_RefCounter(), ebs_Object() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vlf_HitLogger& operator=( const vlf_HitLogger& lA );

	void add( const vlf_Hit& hitA );
	/** the number of clusters */
	int32 cluster();
	void reset();
	/** the weighted mean of a cluster's members around its root, weighing their sum */
	vlf_Hit avgHit( int32 clusterIndexA ) const;
	/** the logger's distance function, or the squared distance over the elements both vectors have */
	float distance( const vlf_Hit& aA, const vlf_Hit& bA ) const;

	int32 hits() const { return int32( hitsE.size() ); }
	const vlf_Hit& hit( int32 iA ) const { return hitsE[ size_t( iA ) ]; }
	int32 clusters() const { return int32( clustersE.size() ); }
	const ebs_IntArr& clusterMembers( int32 iA ) const { return clustersE[ size_t( iA ) ]; }
	const ebs_IntArr& order() const { return orderE; }

	float collectDistanceE = 0.0f;
	float pruneDistanceE = -1.0f;
	float minWeightE = -3.4028235e38f;
	int32 preAllocE = 16;
	DistanceFn distanceFnE;

private:
	void clearWork();

	bool allocatedE = false;
	std::vector< vlf_Hit > hitsE;
	ebs_IntArr orderE;
	ebs_IntArr clusterSizesE;
	std::vector< ebs_IntArr > clustersE;
};

/** The position and running verdict a tracer moves and fills. */
class vlf_WayPoint : public ebs_Object
{
public:
	vlf_WayPoint() = default;
	vlf_WayPoint( const vlf_WayPoint& pA ) : ert_RefCounter(), ebs_Object() { operator=( pA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vlf_WayPoint& operator=( const vlf_WayPoint& pA );

	/** a fresh verdict at posA (scale and pose kept); refused while objects are on the stack */
	void reset( const ets_Float2DVec& posA );

	ets_Float2DVec posE;
	float activityE = 0.0f;
	int32 stageE = 0;
	int32 statusE = 0;
	float confidenceE = 0.0f;
	float lScaleE = 0.0f;
	float rollE = 0.0f, tiltE = 0.0f, panE = 0.0f;
	/** intermediate objects of the tracers */
	ebs_ObjectStack stackE;
};

#endif
