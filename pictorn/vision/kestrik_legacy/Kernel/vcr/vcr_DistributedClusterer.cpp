/*
 * Clusters cues with an ordinary vcr_Clusterer whose similarity cache is computed by a job, which
 * processorE handles if set and which otherwise runs in place. Each clustering call goes through
 * onWorker(), which makes a temporary clusterer and lets worker() plug in a callback as its cache
 * source. When invoked, the callback has runJob() produce and check the cache, then toSimCache()
 * converts it to the clusterer's row form. Subset creation takes no part in this and goes to
 * fallbackClustererE.
 */
#include "vcr_Clusterer.h"

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_Fields.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "vcr_Init.h"
#include "vcr_Jobs.h"

using namespace esm_fields;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vcr_classIdArrG[ idA & 0xFFF ]; }

	const char* const CACHE_SIG =
	    "bool vcr_DistributedClusterer::createCache( float thrA, const vcr_CueInfoBase& cueInfoBaseA, const ebs_String& cacheFunctionA, vcr_ClustererCache& cacheA ) const";

	/** the rows of a complete, symmetric cache as the cue clusterer reads them; every position is
	 *  checked, since the rows may come back from another process */
	void toSimCache( const vcr_ClustererCache& cacheA, int32 rowsA, vcr_SimCache& simA )
	{
		// Has to come before the loop, which asks the cache for exactly rowsA rows.
		if( cacheA.rowsE != rowsA ) throw ert_Error( "%s:\ncache of %i rows for a table of %i", CACHE_SIG, cacheA.rowsE, rowsA );
		simA.indexRowsE.assign( size_t( rowsA ), std::vector< int32 >() );
		simA.simRowsE.assign( size_t( rowsA ), std::vector< float >() );
		int64 valuesL = 0;
		for( int32 rL = 0; rL < rowsA; rL++ )
		{
			const vcr_IdxSimArr& rowL = *cacheA.row( rL );
			for( int32 kL = 0; kL < rowL.size(); kL++ )
			{
				const vcr_IdxSim& eL = rowL[ kL ];
				// Positions index the table later, so each must lie in [0, rowsA). With 3 rows,
				// row 1 may hold 0 and 2, but not 1 or 3.
				if( eL.idxE < 0 || eL.idxE >= rowsA || eL.idxE == rL )
					throw ert_Error( "%s:\ncache row %i holds position %i outside [0, %i) or its own", CACHE_SIG, rL, eL.idxE, rowsA );
				simA.indexRowsE[ size_t( rL ) ].push_back( eL.idxE );
				simA.simRowsE[ size_t( rL ) ].push_back( eL.simE );
			}
			valuesL += rowL.size();
		}
		simA.cachedRowsE = rowsA;
		// 8 bytes per entry, a 4-byte position and a 4-byte similarity: 3 rows of 2 entries count
		// as 48 bytes. The row vectors' own overhead is not included.
		simA.usedBytesE = 8 * valuesL;
	}

	// Turns the clusterer's filter number into the function name sent with the job. Values other
	// than 1 and 2 give "createClusters".
	const char* functionName( int32 filterA )
	{
		return filterA == 1 ? "assignClusters" : filterA == 2 ? "mergeClusters" : "createClusters";
	}
}

const ebs_ClassId& vcr_DistributedClusterer::classId() const { return cid( vcr_DistributedClusterer_ID ); }

ebs_Object& vcr_DistributedClusterer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_DistributedClusterer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_DistributedClusterer& >( objectA ) );
}

// Copies the settings and the processor pointer, so both objects then use the same processor.
// threadPoolE and usedMemoryE are not assigned here.
vcr_DistributedClusterer& vcr_DistributedClusterer::operator=( const vcr_DistributedClusterer& clA )
{
	if( &clA == this ) return *this;
	processorE = clA.processorE;
	minSimThrE = clA.minSimThrE;
	maxSimThrE = clA.maxSimThrE;
	threadsE = clA.threadsE;
	cacheE = clA.cacheE;
	fallbackClustererE = clA.fallbackClustererE;
	return *this;
}

esm_OutStream& vcr_DistributedClusterer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( minSimThrE ).write( maxSimThrE ).write( threadsE );
		cacheE.write( outA );
		fallbackClustererE.write( outA );
		return outA;
	}
	const size_t wL = 20;
	outA.write( "{\n" );
	line( outA, "min sim thr", wL ), outA.write( minSimThrE ), outA.write( "\n" );
	line( outA, "max sim thr", wL ), outA.write( maxSimThrE ), outA.write( "\n" );
	line( outA, "threads", wL ), outA.write( threadsE ), outA.write( "\n" );
	line( outA, "cache", wL ), cacheE.write( outA ), outA.write( "\n" );
	line( outA, "fallback clusterer", wL ), fallbackClustererE.write( outA ), outA.write( "\n" );
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_DistributedClusterer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The copy carries processorE, which is not streamed, through the final assignment. It also
	// keeps this object's settings unchanged if reading one of the fields throws.
	vcr_DistributedClusterer cL( *this );
	if( !inA.isText() )
	{
		inA.read( cL.minSimThrE ).read( cL.maxSimThrE ).read( cL.threadsE );
		cL.cacheE.read( inA );
		cL.fallbackClustererE.read( inA );
	}
	else
		readBlock( inA, { "min sim thr", "max sim thr", "threads", "cache", "fallback clusterer" }, [ & ]( size_t iA )
		{
			switch( iA )
			{
				case 0: inA.read( cL.minSimThrE ); break;
				case 1: inA.read( cL.maxSimThrE ); break;
				case 2: inA.read( cL.threadsE ); break;
				case 3: cL.cacheE.read( inA ); break;
				default: cL.fallbackClustererE.read( inA ); break;
			}
		} );
	operator=( cL );
	return inA;
}

int32 vcr_DistributedClusterer::createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr& idArrA,
                                                     ebs_IntArr& subSetA ) const
{
	return vcr_Clusterer::forwardSubSet( fallbackClustererE, "int32 vcr_DistributedClusterer::createClusterSubSet( .... ) const", cueArrA, relatorA, idArrA, subSetA );
}

// Runs one job and leaves a complete, symmetric cache in resultL. False means that the processor
// did not deliver; a result that does not match the job or is incomplete throws instead.
bool vcr_DistributedClusterer::runJob( float thrA, const vcr_CueInfoBase& baseA, const ebs_String& functionA, vcr_DistributedClustererJobResult& resultL ) const
{
	// A stored cache is put into the result before the job runs, so the job receives a result that
	// already holds it. The kind test must precede the static_cast.
	if( !cacheE.isEmpty() )
	{
		if( !cacheE->isKindOf( cid( vcr_ClustererCache_ID ) ) ) throw ert_Error( "%s:\ninvalid cache object (%s)", CACHE_SIG, cacheE->classId().nameE );
		resultL.cache() = static_cast< const vcr_ClustererCache& >( *cacheE.ptr() );
	}
	const vcr_DistributedClustererJob jobL( thrA, baseA, functionA, &threadPoolE, threadsE );
	if( processorE != nullptr )
	{
		// The processor may hand back a result made elsewhere, hence the checks of job id and
		// function name below, which also apply to a job run in place.
		if( !processorE->process( jobL, resultL ) ) return false;
	}
	else jobL.run( 0, 1, resultL );
	if( resultL.jobIdE != jobL.jobIdE ) throw ert_Error( "%s:\njob ids differ (%lli vs. %lli)\n", CACHE_SIG, ( long long ) resultL.jobIdE, ( long long ) jobL.jobIdE );
	if( !( resultL.functionNameE == functionA ) )
		throw ert_Error( "%s:\nfunction names differ (%s vs. %s)\n", CACHE_SIG, resultL.functionNameE.cStr(), functionA.cStr() );
	vcr_ClustererCache& cL = resultL.cache();
	// Completeness is tested before symmetrize(), so a partial cache is refused rather than
	// mirrored.
	if( !cL.isComplete() ) throw ert_Error( "%s:\ncache is incomplete", CACHE_SIG );
	if( !cL.symmetricE ) cL.symmetrize();
	// Taken after symmetrize(), so that it reflects the cache in its final form.
	usedMemoryE = 8 * cL.cachedValuesE;
	return true;
}

bool vcr_DistributedClusterer::createCache( float thrA, const vcr_CueInfoBase& baseA, const ebs_String& functionA, vcr_ClustererCache& cacheA ) const
{
	vcr_DistributedClustererJobResult resultL;
	if( !runJob( thrA, baseA, functionA, resultL ) ) return false;
	cacheA = resultL.cache();
	return true;
}

// Gives wL this object's thresholds and a cache source that runs a job instead of computing
// locally. The callback holds this object's pointer, so wL must not outlive it; onWorker() ensures
// that by keeping wL local.
void vcr_DistributedClusterer::worker( vcr_Clusterer& wL ) const
{
	wL.minSimThrE = minSimThrE;
	wL.maxSimThrE = maxSimThrE;
	wL.completeCacheFormE = true;
	wL.cacheSourceE = [ this ]( float thrA, const vcr_CueInfoBase& baseA, vcr_SimCache& simA, int32 filterA )
	{
		vcr_DistributedClustererJobResult resultL;
		// A processor that does not deliver is reported to the clusterer as false, with simA left
		// untouched.
		if( !runJob( thrA, baseA, ebs_String( functionName( filterA ) ), resultL ) ) return false;
		toSimCache( resultL.cache(), baseA.size(), simA );
		return true;
	};
}

// Runs opA on a fresh clusterer, so no state passes from one call to the next. The clusterer's
// memory count replaces the one runJob() left in usedMemoryE. If opA throws, that last step is
// skipped.
template< class Op > int32 vcr_DistributedClusterer::onWorker( Op opA ) const
{
	vcr_Clusterer wL;
	worker( wL );
	const int32 rL = opA( wL );
	usedMemoryE = wL.usedMemoryE;
	return rL;
}

int32 vcr_DistributedClusterer::createClusters( float thrA, vcr_CueInfoBase& baseA ) const
{
	return onWorker( [ & ]( const vcr_Clusterer& wA ) { return wA.createClusters( thrA, baseA ); } );
}

int32 vcr_DistributedClusterer::assignClusters( float thrA, vcr_CueInfoBase& baseA ) const
{
	return onWorker( [ & ]( const vcr_Clusterer& wA ) { return wA.assignClusters( thrA, baseA ); } );
}

int32 vcr_DistributedClusterer::mergeClusters( float thrA, vcr_CueInfoBase& baseA ) const
{
	return onWorker( [ & ]( const vcr_Clusterer& wA ) { return wA.mergeClusters( thrA, baseA ); } );
}

// The overloads taking a cue array pass it to the worker's own overload, so building the table and
// writing back results are left to vcr_Clusterer.
int32 vcr_DistributedClusterer::createClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& arrA ) const
{
	return onWorker( [ & ]( const vcr_Clusterer& wA ) { return wA.createClusters( relatorA, thrA, arrA ); } );
}

int32 vcr_DistributedClusterer::assignClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& arrA ) const
{
	return onWorker( [ & ]( const vcr_Clusterer& wA ) { return wA.assignClusters( relatorA, thrA, arrA ); } );
}

int32 vcr_DistributedClusterer::mergeClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& arrA ) const
{
	return onWorker( [ & ]( const vcr_Clusterer& wA ) { return wA.mergeClusters( relatorA, thrA, arrA ); } );
}
