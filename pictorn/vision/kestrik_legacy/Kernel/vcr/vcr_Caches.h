#ifndef VCR_CACHES_H
#define VCR_CACHES_H

#include <vector>

#include "ebs_Collections.h"
#include "vcr_CueInfoBase.h"

/** A neighbour: table position and similarity. */
struct vcr_IdxSim
{
	int32 idxE = 0;
	float simE = 0.0f;
};

/** A row of neighbours; also a bounded list kept in ascending order of similarity. */
class vcr_IdxSimArr : public ebs_Object, public ert_TmplArr< vcr_IdxSim >
{
	typedef ert_TmplArr< vcr_IdxSim > ArrT;

public:
	vcr_IdxSimArr() {}
	vcr_IdxSimArr( const vcr_IdxSimArr& arrA ) : ert_RefCounter(), ebs_Object(), ArrT() { operator=( arrA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_IdxSimArr& operator=( const vcr_IdxSimArr& arrA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::size( 0 ); }
	using ArrT::size;
	using ArrT::operator[];

	int32 indexOf( int32 idxA ) const;
	void append( const vcr_IdxSim& pairA );
	void insertBounded( const vcr_IdxSim& pairA, int32 capacityA );
	void updateBounded( const vcr_IdxSim& pairA, int32 capacityA );
	vcr_IdxSim popLast();
	void reserve( int32 nA );
};

/** The cue clusterer's cache: for the first rows of the table (as many as the memory budget
 *  allows) every neighbour above the threshold. */
class vcr_SimCache : public ebs_Object
{
public:
	vcr_SimCache() {}
	vcr_SimCache( const vcr_SimCache& cacheA ) : ert_RefCounter(), ebs_Object() { operator=( cacheA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_SimCache& operator=( const vcr_SimCache& cacheA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	void build( float thrA, const vcr_CueInfoBase& baseA );
	/** the same on the caller's thread: the pool and the thread count change nothing */
	void build( float thrA, const vcr_CueInfoBase& baseA, const vcr_ThreadPool& poolA, int32 threadsA );
	/** the pair is stored at all under the skip flags */
	bool stored( const vcr_CueInfo& aA, const vcr_CueInfo& bA ) const;

	int64 maxCacheBytesE = -1;
	bool skipBothClusteredE = false;
	bool skipEqualClusterIdE = false;
	bool skipUnequalClusterIdE = false;

	int64 usedBytesE = 0;
	int32 cachedRowsE = 0;
	std::vector< std::vector< int32 > > indexRowsE;
	std::vector< std::vector< float > > simRowsE;
};

/** The distributed clusterer's cache: built in parts anywhere, merged, completed and made
 *  symmetric. */
class vcr_ClustererCache : public ebs_Object
{
public:
	vcr_ClustererCache() {}
	vcr_ClustererCache( const vcr_ClustererCache& cacheA ) : ert_RefCounter(), ebs_Object() { operator=( cacheA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_ClustererCache& operator=( const vcr_ClustererCache& cacheA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	virtual void reset();
	virtual bool isComplete() const;

	void createPartialCache( float thrA, const vcr_CueInfoBase& baseA, int64 partIndexA, int64 partsA );
	void createPartialCache( float thrA, const vcr_CueInfoBase& baseA, int64 partIndexA, int64 partsA, const vcr_ThreadPool& poolA, int32 threadsA );
	void createRawCache( float thrA, const vcr_CueInfoBase& baseA, int32 rowOffsA, int32 rowsA );
	void mergeFrom( vcr_ClustererCache& partialCacheA );
	void symmetrize();
	/** the row of a table position (null when absent) */
	const vcr_IdxSimArr* row( int32 rowA ) const;

	bool skipBothClusteredE = false;
	bool skipEqualClusterIdE = false;
	bool skipUnequalClusterIdE = false;
	int32 rowsE = 0;
	int32 cachedOffsetE = 0;
	int32 cachedRowsE = 0;
	int64 cachedValuesE = 0;
	bool mergingE = false;
	bool symmetricE = false;
	ebs_ObjectArr dataE;

private:
	bool stored( const vcr_CueInfo& aA, const vcr_CueInfo& bA ) const;
};

#endif
