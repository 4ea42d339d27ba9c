#include "vcr_Jobs.h"

#include <cmath>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_Fields.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "vcr_Init.h"
#include "vcv_Templates.h"

using namespace esm_fields;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vcr_classIdArrG[ idA & 0xFFF ]; }

	const char* const RUN_SIG = "void vcr_DistributedClustererJob::run( int64 partA, int64 partsA, ebs_JobResult& resultA ) const";
	const char* const MERGE_SIG = "void vcr_DistributedClustererJobResult::mergeTo( ebs_JobResult& resultA ) const";
	const char* const READ_SIG = "esm_InStream& vcr_DistributedClustererJob::read( esm_InStream& inA )";

	/** an object reference to the cue; a cue standing for an outside template is written as the
	 *  template cue made from it, which another process can read */
	void writeCue( esm_OutStream& outA, const evc_Cue* cueA )
	{
		if( cueA == nullptr ) ebs_ObjectRef().write( outA );
		else if( cueA->isKindOf( ebs_classId( evc_ExtCue_ID ) ) )
		{
			vcv_SdkCue sL;
			sL = static_cast< const ebs_Object& >( *cueA );
			ebs_ObjectRef( sL ).write( outA );
		}
		else ebs_ObjectRef( *cueA ).write( outA );
	}

	/** the same for the relator: a relator of outside templates is written as the template relator */
	void writeRelator( esm_OutStream& outA, const evc_Relator* relatorA )
	{
		if( relatorA == nullptr ) ebs_ObjectRef().write( outA );
		else if( relatorA->isKindOf( ebs_classId( evc_ExtRelator_ID ) ) )
		{
			vcv_SdkCueRelator rL;
			rL = static_cast< const ebs_Object& >( *relatorA );
			ebs_ObjectRef( rL ).write( outA );
		}
		else ebs_ObjectRef( *relatorA ).write( outA );
	}
}

// ---------------------------------------------------------------- result

vcr_DistributedClustererJobResult::vcr_DistributedClustererJobResult()
{
	cacheE.hold( ebs_ObjectPtr( ert_handOver( new vcr_ClustererCache() ) ) );
}

vcr_DistributedClustererJobResult::vcr_DistributedClustererJobResult( const vcr_DistributedClustererJobResult& resultA ) : ert_RefCounter(), ebs_JobResult()
{
	cacheE.hold( ebs_ObjectPtr( ert_handOver( new vcr_ClustererCache() ) ) );
	operator=( resultA );
}

const ebs_ClassId& vcr_DistributedClustererJobResult::classId() const { return cid( vcr_DistributedClustererJobResult_ID ); }

ebs_Object& vcr_DistributedClustererJobResult::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcr_DistributedClustererJobResult::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_DistributedClustererJobResult& >( objectA ) );
}

vcr_DistributedClustererJobResult& vcr_DistributedClustererJobResult::operator=( const vcr_DistributedClustererJobResult& resultA )
{
	if( &resultA == this ) return *this;
	jobIdE = resultA.jobIdE;
	functionNameE = resultA.functionNameE;
	cache() = resultA.cache();
	return *this;
}

esm_OutStream& vcr_DistributedClustererJobResult::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( jobIdE );
		functionNameE.write( outA );
		cache().write( outA );
		return outA;
	}
	const size_t wL = 15;
	outA.write( "{\n" );
	line( outA, "job id", wL ), outA.write( jobIdE ), outA.write( "\n" );
	line( outA, "function name", wL ), functionNameE.write( outA ), outA.write( "\n" );
	line( outA, "cache", wL ), cache().write( outA ), outA.write( "\n" );
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_DistributedClustererJobResult::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	int64 idL = jobIdE;
	ebs_String nameL = functionNameE;
	vcr_ClustererCache cacheL( cache() );
	if( !inA.isText() )
	{
		inA.read( idL );
		nameL.read( inA );
		cacheL.read( inA );
	}
	else
		readBlock( inA, { "job id", "function name", "cache" }, [ & ]( size_t iA )
		{
			switch( iA )
			{
				case 0: inA.read( idL ); break;
				case 1: nameL.read( inA ); break;
				default: cacheL.read( inA ); break;
			}
		} );
	jobIdE = idL;
	functionNameE = nameL;
	cache() = cacheL;
	return inA;
}

void vcr_DistributedClustererJobResult::reset()
{
	cache().reset();
	jobIdE = 0;
	functionNameE = ebs_String();
}

vcr_DistributedClustererJobResult& vcr_DistributedClustererJobResult::target( ebs_JobResult& resultA ) const
{
	if( !resultA.isKindOf( classId() ) ) throw ert_Error( "%s:\nresultA (%s) must be %s.\n", MERGE_SIG, resultA.classId().nameE, classId().nameE );
	vcr_DistributedClustererJobResult& rL = static_cast< vcr_DistributedClustererJobResult& >( resultA );
	if( rL.jobIdE == 0 )
	{
		rL.jobIdE = jobIdE;
		rL.functionNameE = functionNameE;
	}
	else
	{
		if( rL.jobIdE != jobIdE ) throw ert_Error( "%s:\njob ids differ (%lli vs. %lli)\n", MERGE_SIG, ( long long ) jobIdE, ( long long ) rL.jobIdE );
		if( !( rL.functionNameE == functionNameE ) )
			throw ert_Error( "%s:\nfunction names differ (%s vs. %s)\n", MERGE_SIG, functionNameE.cStr(), rL.functionNameE.cStr() );
	}
	return rL;
}

void vcr_DistributedClustererJobResult::mergeTo( ebs_JobResult& resultA ) const
{
	vcr_DistributedClustererJobResult& rL = target( resultA );
	vcr_ClustererCache copyL( cache() );
	rL.cache().mergeFrom( copyL );
}

void vcr_DistributedClustererJobResult::mergeToAndReset( ebs_JobResult& resultA )
{
	vcr_DistributedClustererJobResult& rL = target( resultA );
	rL.cache().mergeFrom( cache() );
	reset();
}

// ---------------------------------------------------------------- job

vcr_DistributedClustererJob::vcr_DistributedClustererJob()
{
	ownPoolE.hold( ebs_ObjectPtr( ert_handOver( new vcr_ThreadPool() ) ) );
}

vcr_DistributedClustererJob::vcr_DistributedClustererJob( float thrA, const vcr_CueInfoBase& tableA, const ebs_String& functionNameA, const vcr_ThreadPool* poolA,
                                                          int32 threadsA )
    : vcr_DistributedClustererJob()
{
	jobIdE = int64( vcr_hashString( functionNameA.cStr(), vcr_hashCombine( tableA.baseHash(), uint32( std::lrint( double( thrA ) * 65536.0 ) ) ) ) );
	functionNameE = functionNameA;
	thrE = thrA;
	threadsE = threadsA;
	tableE = &tableA;
	poolE = poolA;
}

vcr_DistributedClustererJob::vcr_DistributedClustererJob( const vcr_DistributedClustererJob& jobA ) : ert_RefCounter(), ebs_Job()
{
	ownPoolE.hold( ebs_ObjectPtr( ert_handOver( new vcr_ThreadPool() ) ) );
	operator=( jobA );
}

const ebs_ClassId& vcr_DistributedClustererJob::classId() const { return cid( vcr_DistributedClustererJob_ID ); }

ebs_Object& vcr_DistributedClustererJob::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcr_DistributedClustererJob::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_DistributedClustererJob& >( objectA ) );
}

vcr_DistributedClustererJob& vcr_DistributedClustererJob::operator=( const vcr_DistributedClustererJob& jobA )
{
	if( &jobA == this ) return *this;
	jobIdE = jobA.jobIdE;
	functionNameE = jobA.functionNameE;
	cuesE = jobA.cuesE;
	relatorE = jobA.relatorE;
	thrE = jobA.thrE;
	threadsE = jobA.threadsE;
	jobPartE = jobA.jobPartE;
	jobPartsE = jobA.jobPartsE;
	poolE = nullptr;
	ownedTableE.hold( ebs_ObjectPtr( ert_handOver( jobA.tableE != nullptr ? new vcr_CueInfoBase( *jobA.tableE ) : new vcr_CueInfoBase() ) ) );
	vcr_CueInfoBase& tL = static_cast< vcr_CueInfoBase& >( *ownedTableE.ptr() );
	tL.relatorE = jobA.tableE != nullptr ? jobA.tableE->relatorE : nullptr;
	adoptOwnObjects( tL );
	tableE = &tL;
	return *this;
}

void vcr_DistributedClustererJob::adoptOwnObjects( vcr_CueInfoBase& tableA )
{
	// a job that holds its cues and relator (one read back) points its table at its own copies;
	// one made by a clusterer keeps pointing at the clusterer's
	if( cuesE.size() == tableA.size() && cuesE.size() > 0 )
		for( int32 iL = 0; iL < tableA.size(); iL++ ) tableA[ iL ].cueE = static_cast< const evc_Cue* >( &cuesE.object( iL ) );
	if( !relatorE.isEmpty() ) tableA.relatorE = static_cast< const evc_Relator* >( relatorE.ptr() );
}

vcr_CueInfoBase& vcr_DistributedClustererJob::cueInfoBase()
{
	if( ownedTableE.isEmpty() ) throw ert_Error( "vcr_CueInfoBase& vcr_DistributedClustererJob::cueInfoBase(): cueInfoBaseRefE not defined\n" );
	return static_cast< vcr_CueInfoBase& >( *ownedTableE.ptr() );
}

double vcr_DistributedClustererJob::effort() const
{
	if( tableE == nullptr ) return -1.0;
	return double( tableE->size() ) * double( tableE->size() ) / double( jobPartsE );
}

ebs_ClassId vcr_DistributedClustererJob::resultClassId() const { return cid( vcr_DistributedClustererJobResult_ID ); }

esm_OutStream& vcr_DistributedClustererJob::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	const vcr_CueInfoBase emptyL;
	const vcr_CueInfoBase& tL = tableE != nullptr ? *tableE : emptyL;
	const size_t wL = 15;
	if( outA.isText() ) outA.write( "{\n" ), line( outA, "job id", wL );
	outA.write( jobIdE );
	if( outA.isText() ) outA.write( "\n" ), line( outA, "function name", wL );
	functionNameE.write( outA );
	if( outA.isText() ) outA.write( "\n" ), line( outA, "cue info base", wL );
	tL.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	// the cues follow the table, one reference per record
	for( int32 iL = 0; iL < tL.size(); iL++ )
	{
		writeCue( outA, tL[ iL ].cueE );
		if( outA.isText() ) outA.write( "\n" );
	}
	if( outA.isText() ) line( outA, "relator", wL );
	writeRelator( outA, tL.relatorE );
	if( outA.isText() ) outA.write( "\n" ), line( outA, "thr", wL );
	outA.write( thrE );
	if( outA.isText() ) outA.write( "\n" ), line( outA, "threads", wL );
	outA.write( threadsE );
	if( outA.isText() ) outA.write( "\n" ), line( outA, "job part", wL );
	outA.write( jobPartE );
	if( outA.isText() ) outA.write( "\n" ), line( outA, "job parts", wL );
	outA.write( jobPartsE );
	if( outA.isText() ) outA.write( "\n}\n" );
	return outA;
}

esm_InStream& vcr_DistributedClustererJob::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcr_DistributedClustererJob jL;
	ebs_ObjectPtr tablePtrL( ert_handOver( new vcr_CueInfoBase() ) );
	vcr_CueInfoBase& tL = static_cast< vcr_CueInfoBase& >( *tablePtrL );
	bool tableReadL = false;
	auto readTableL = [ & ]()
	{
		tL.read( inA );
		jL.cuesE.size( tL.size() );
		for( int32 iL = 0; iL < tL.size(); iL++ )
		{
			ebs_ObjectRef refL;
			refL.read( inA );
			if( refL.isEmpty() || !refL->isKindOf( ebs_classId( evc_Cue_ID ) ) )
				throw ert_Error( "%s:\nrecord %i holds no cue (%s)", READ_SIG, iL, refL.isEmpty() ? "NULL" : refL->classId().nameE );
			jL.cuesE.set( iL, *refL.ptr() );
			tL[ iL ].cueE = static_cast< const evc_Cue* >( &jL.cuesE.object( iL ) );
		}
		tableReadL = true;
	};
	if( !inA.isText() )
	{
		inA.read( jL.jobIdE );
		jL.functionNameE.read( inA );
		readTableL();
		jL.relatorE.read( inA );
		inA.read( jL.thrE ).read( jL.threadsE ).read( jL.jobPartE ).read( jL.jobPartsE );
	}
	else
		// "threads" before "thr" and "job parts" before "job part", which they begin with
		readBlock( inA, { "job id", "function name", "cue info base", "relator", "threads", "thr", "job parts", "job part" }, [ & ]( size_t iA )
		{
			switch( iA )
			{
				case 0: inA.read( jL.jobIdE ); break;
				case 1: jL.functionNameE.read( inA ); break;
				case 2: readTableL(); break;
				case 3: jL.relatorE.read( inA ); break;
				case 4: inA.read( jL.threadsE ); break;
				case 5: inA.read( jL.thrE ); break;
				case 6: inA.read( jL.jobPartsE ); break;
				default: inA.read( jL.jobPartE ); break;
			}
		} );
	// what the job runs on is checked before it is taken
	if( !tableReadL ) throw ert_Error( "%s:\ncue info base missing", READ_SIG );
	// an empty table needs no relator (an empty job reads back as it was written)
	if( tL.size() > 0 && jL.relatorE.isEmpty() ) throw ert_Error( "%s:\nrelator missing or not a relator", READ_SIG );
	if( !jL.relatorE.isEmpty() && !jL.relatorE->isKindOf( ebs_classId( evc_Relator_ID ) ) )
		throw ert_Error( "%s:\nrelator missing or not a relator", READ_SIG );
	if( jL.jobPartsE < 1 || jL.jobPartE < 0 || jL.jobPartE >= jL.jobPartsE )
		throw ert_Error( "%s:\njob part %lli out of range [0, %lli)", READ_SIG, ( long long ) jL.jobPartE, ( long long ) jL.jobPartsE );
	tL.relatorE = static_cast< const evc_Relator* >( jL.relatorE.ptr() );
	if( tL.size() > 0 ) tL.checkConsistency();
	jobIdE = jL.jobIdE;
	functionNameE = jL.functionNameE;
	thrE = jL.thrE;
	threadsE = jL.threadsE;
	jobPartE = jL.jobPartE;
	jobPartsE = jL.jobPartsE;
	cuesE = jL.cuesE;
	relatorE = jL.relatorE;
	ownedTableE.hold( tablePtrL );
	adoptOwnObjects( tL );
	poolE = nullptr;
	tableE = &tL;
	return inA;
}

void vcr_DistributedClustererJob::createPartialJob( int64 partA, int64 partsA, ebs_Job& jobA ) const
{
	if( !jobA.isKindOf( classId() ) )
		throw ert_Error( "%s:\njobA (%s) must be %s\n", "void vcr_DistributedClustererJob::createPartialJob( int64 partA, int64 partsA, ebs_Job& jobA ) const",
		                 jobA.classId().nameE, classId().nameE );
	vcr_DistributedClustererJob& jL = static_cast< vcr_DistributedClustererJob& >( jobA );
	jL = *this;
	jL.jobPartsE = jobPartsE * partsA;
	jL.jobPartE = jobPartE * partsA + partA;
}

void vcr_DistributedClustererJob::setPlugin( ebs_Object* pluginA )
{
	// the relator is the table's: the creator's own, or the one this job read
	if( tableE == nullptr || tableE->relatorE == nullptr || !tableE->relatorE->needsPlugin() ) return;
	const_cast< evc_Relator* >( tableE->relatorE )->setPlugin( pluginA );
}

void vcr_DistributedClustererJob::run( int64 partA, int64 partsA, ebs_JobResult& resultA ) const
{
	if( !resultA.isKindOf( resultClassId() ) ) throw ert_Error( "%s:\nresultA (%s) must be '%s'", RUN_SIG, resultA.classId().nameE, resultClassId().nameE );
	if( partsA < 1 ) throw ert_Error( "%s:\npartsA '%i' <= 0", RUN_SIG, int32( partsA ) );
	if( partA < 0 || partA >= partsA ) throw ert_Error( "%s:\npartA '%i' out of range [0, %i]", RUN_SIG, int32( partA ), int32( partsA - 1 ) );
	if( tableE == nullptr ) throw ert_Error( "%s:\nthe job has no cue info base", RUN_SIG );
	if( tableE->relatorE != nullptr && tableE->relatorE->needsPlugin() )
		throw ert_Error( "%s:\nThis job needs re-registration of a plugin to compute the result. Use function 'setPlugin'.", RUN_SIG );
	vcr_DistributedClustererJobResult& rL = static_cast< vcr_DistributedClustererJobResult& >( resultA );
	rL.jobIdE = jobIdE;
	rL.functionNameE = functionNameE;
	vcr_ClustererCache& cL = rL.cache();
	const bool createL = functionNameE == "createClusters", assignL = functionNameE == "assignClusters", mergeL = functionNameE == "mergeClusters";
	if( !createL && !assignL && !mergeL ) throw ert_Error( "%s:\ninvalid cluster function (%s)", RUN_SIG, functionNameE.cStr() );
	cL.skipBothClusteredE = assignL;
	cL.skipEqualClusterIdE = false;
	cL.skipUnequalClusterIdE = mergeL;
	const int64 partL = jobPartE * partsA + partA;
	const int64 partsL = jobPartsE * partsA;
	cL.reset();
	if( threadsE != 0 )
	{
		const vcr_ThreadPool& poolL = poolE != nullptr ? *poolE : static_cast< const vcr_ThreadPool& >( *ownPoolE.ptr() );
		cL.createPartialCache( thrE, *tableE, partL, partsL, poolL, threadsE );
	}
	else cL.createPartialCache( thrE, *tableE, partL, partsL );
}
