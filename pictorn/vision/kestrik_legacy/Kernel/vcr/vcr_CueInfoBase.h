#ifndef VCR_CUE_INFO_BASE_H
#define VCR_CUE_INFO_BASE_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "evc_CueInfo.h"
#include "evc_Relator.h"

/** the hash step of the clustering tables: 1013904223 + v + 1664525 h (32 bits) */
inline uint32 vcr_hashCombine( uint32 hA, uint32 vA ) { return 1013904223u + vA + 1664525u * hA; }
/** the bytes of a text folded in by the same step */
uint32 vcr_hashString( const char* textA, uint32 hA );

/** A placeholder for a worker thread: no thread is ever started. */
class vcr_Thread : public ebs_Object
{
public:
	vcr_Thread() {}
	vcr_Thread( const vcr_Thread& threadA ) : ert_RefCounter(), ebs_Object(), idE( threadA.idE ), poolSizeE( threadA.poolSizeE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_Thread& operator=( const vcr_Thread& threadA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 idE = 0;
	int32 poolSizeE = 0;
};

/** The worker pool of the clusterers; always empty here, so every pooled operation runs on the
 *  caller's thread with the single-threaded result. */
class vcr_ThreadPool : public ebs_Object
{
public:
	vcr_ThreadPool() {}
	vcr_ThreadPool( const vcr_ThreadPool& ) : ert_RefCounter(), ebs_Object() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_ThreadPool& operator=( const vcr_ThreadPool& ) { return *this; }
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { threadsE.clear(); }

	ert_TmplArr< vcr_Thread > threadsE;
};

/** cues the working table takes */
enum vcr_IdInclusionMode : int32
{
	vcr_INCLUDE_ALL = 0,
	vcr_INCLUDE_UNCLUSTERED = 1,
	vcr_INCLUDE_CLUSTERED = 2
};

/** One cue of the clusterers' working table. */
class vcr_CueInfo : public ebs_Object
{
public:
	vcr_CueInfo() {}
	vcr_CueInfo( const vcr_CueInfo& infoA ) : ert_RefCounter(), ebs_Object() { operator=( infoA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_CueInfo& operator=( const vcr_CueInfo& infoA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** a record in a cluster already */
	bool pooled() const { return poolToClusterSimE < -0.5f; }
	uint32 keyHash() const;
	uint32 tmplHash() const;
	uint32 hash() const { return vcr_hashCombine( keyHash(), tmplHash() ); }

	int32 idE = -1;
	float densityE = 0.0f;
	float poolToClusterSimE = 0.0f;
	float bestSimE = 0.0f;
	int32 bestIdxE = -1;
	int32 repelIdE = -1;
	int32 attractIdE = -1;
	int32 sourceIndexE = -1;
	float confidenceE = 0.0f;
	const evc_Cue* cueE = nullptr;
};

/** The clusterers' working table: the selected cues grouped by repel group, caller ids turned
 *  into dense indices. */
class vcr_CueInfoBase : public ebs_Object, public ert_TmplArr< vcr_CueInfo >
{
	typedef ert_TmplArr< vcr_CueInfo > ArrT;

public:
	vcr_CueInfoBase() {}
	vcr_CueInfoBase( const vcr_CueInfoBase& baseA ) : ert_RefCounter(), ebs_Object(), ArrT() { operator=( baseA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vcr_CueInfoBase& operator=( const vcr_CueInfoBase& baseA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::size( 0 ); }
	using ArrT::size;
	using ArrT::operator[];

	void create( const evc_CueInfoArr& cueInfoArrA, vcr_IdInclusionMode modeA );
	void checkConsistency() const;
	void idMap( ebs_Int64Arr& idMapA ) const;
	void testIdMap( const ebs_Int64Arr& idMapA ) const;
	int32 maxId() const;
	int32 clusterCount() const;
	int64 freeIdStart( int32 mA ) const;
	bool repelGroup( int32 posA, int32& startA, int32& sizeA ) const;
	bool hasRepelGroups() const;
	bool isRepelled( int32 clusterIdA, int32 posA ) const;
	float infoSim( const vcr_CueInfo& aA, const vcr_CueInfo& bA ) const;
	uint32 baseHash() const;

	ebs_ObjectISet srcIdFrqE;
	const evc_Relator* relatorE = nullptr;
};

#endif
