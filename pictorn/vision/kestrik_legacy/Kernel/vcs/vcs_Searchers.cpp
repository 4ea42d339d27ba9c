#include "vcs_Searchers.h"

#include <cfloat>
#include <cmath>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcs_Init.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vcs_classIdArrG[ idA & 0xFFF ]; }

	const char* const THREADS_TEXT = "This function uses the Threads library.\nPlease make sure ruz_SDK_DISABLE_THREADS is not defined";

	void fill( ebs_IntArr& idxArrA, ebs_FloatArr& simArrA, int32 nA, int32 idxA )
	{
		idxArrA.size( nA );
		simArrA.size( nA );
		for( int32 iL = 0; iL < nA; iL++ )
		{
			idxArrA[ iL ] = idxA;
			simArrA[ iL ] = -FLT_MAX;
		}
	}
}

void vcs_insert( ebs_IntArr& idxArrA, ebs_FloatArr& simArrA, int32 lengthA, int32 idxA, float simA )
{
	if( lengthA <= 0 || !( simA > simArrA[ lengthA - 1 ] ) ) return;
	int32 pL = lengthA - 1;
	while( pL > 0 && simArrA[ pL - 1 ] < simA )
	{
		idxArrA[ pL ] = idxArrA[ pL - 1 ];
		simArrA[ pL ] = simArrA[ pL - 1 ];
		pL--;
	}
	idxArrA[ pL ] = idxA;
	simArrA[ pL ] = simA;
}

// ---------------------------------------------------------------- exhaustive search

const ebs_ClassId& vcs_Exhaustive::classId() const { return cid( vcs_Exhaustive_ID ); }

ebs_Object& vcs_Exhaustive::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcs_Exhaustive::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcs_Exhaustive& >( objectA ) );
}

esm_OutStream& vcs_Exhaustive::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& vcs_Exhaustive::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

void vcs_Exhaustive::assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA )
{
	relatorE = relatorA;
	galleryE.size( cueArrA.size() );
	for( int32 iL = 0; iL < cueArrA.size(); iL++ ) galleryE[ iL ] = &static_cast< const evc_Cue& >( cueArrA.object( iL ) );
}

int32 vcs_Exhaustive::search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const
{
	if( relatorE.isEmpty() ) throw ert_Error( "%s:\nRelator missing. Call function 'assign' first.", "int32 vcs_Exhaustive::search( .... )" );
	const evc_Relator& rL = static_cast< const evc_Relator& >( *relatorE.ptr() );
	const int32 nL = sizeA < galleryE.size() ? ( sizeA > 0 ? sizeA : 0 ) : galleryE.size();
	fill( idxArrA, simArrA, nL, 0 );
	if( nL == 0 ) return 0;
	for( int32 iL = 0; iL < galleryE.size(); iL++ ) vcs_insert( idxArrA, simArrA, nL, iL, rL.sim( probeA, *galleryE[ iL ] ) );
	return nL;
}

// ---------------------------------------------------------------- clustered search

const ebs_ClassId& vcs_RandomFlatCluster::classId() const { return cid( vcs_RandomFlatCluster_ID ); }

ebs_Object& vcs_RandomFlatCluster::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcs_RandomFlatCluster::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcs_RandomFlatCluster& >( objectA ) );
}

vcs_RandomFlatCluster& vcs_RandomFlatCluster::operator=( const vcs_RandomFlatCluster& searcherA )
{
	randomSeedE = searcherA.randomSeedE;
	clustersE = searcherA.clustersE;
	searchDensityE = searcherA.searchDensityE;
	return *this;
}

esm_OutStream& vcs_RandomFlatCluster::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "random seed =    " );
	outA.write( randomSeedE );
	if( outA.isText() ) outA.write( "\nclusters =       " );
	outA.write( clustersE );
	if( outA.isText() ) outA.write( "\nsearch density = " );
	outA.write( searchDensityE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vcs_RandomFlatCluster::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcs_RandomFlatCluster sL;
	if( inA.isText() ) inA.expect( "random seed =" );
	inA.read( sL.randomSeedE );
	if( inA.isText() ) inA.expect( "clusters =" );
	inA.read( sL.clustersE );
	if( inA.isText() ) inA.expect( "search density =" );
	inA.read( sL.searchDensityE );
	operator=( sL );
	return inA;
}

void vcs_RandomFlatCluster::assign( const ebs_ObjectCollection&, const evc_Relator& )
{
	throw ert_Error( "%s:\n%s", "void vcs_RandomFlatCluster::assign( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA )", THREADS_TEXT );
}

int32 vcs_RandomFlatCluster::status( float* ) const
{
	throw ert_Error( "%s:\n%s", "int32 vcs_RandomFlatCluster::clusterStep()", THREADS_TEXT );
}

int32 vcs_RandomFlatCluster::clusterStep() { return status( nullptr ); }

void vcs_RandomFlatCluster::saveClusterData( esm_OutStream& ) const
{
	throw ert_Error( "%s:\n%s", "void vcs_RandomFlatCluster::saveClusterData( esm_OutStream& outA ) const", THREADS_TEXT );
}

void vcs_RandomFlatCluster::loadClusterData( esm_InStream& )
{
	throw ert_Error( "%s:\n%s", "void vcs_RandomFlatCluster::loadClusterData( esm_InStream& inA )", THREADS_TEXT );
}

int32 vcs_RandomFlatCluster::probedClusters() const
{
	int32 pL = int32( std::lrint( double( float( clustersE ) * searchDensityE ) ) );
	if( pL < 1 ) pL = 1;
	if( pL > builtClustersE ) pL = builtClustersE;
	return pL;
}

int32 vcs_RandomFlatCluster::search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const
{
	const char* const sigL = "int32 vcs_RandomFlatCluster::search( const evc_Cue& probeA, int32 sizeA, ebs_IntArr& idxArrA, ebs_FloatArr& simArrA ) const";
	if( relatorE.isEmpty() ) throw ert_Error( "%s:\nrelator missing ('assign' was not called)", sigL );
	if( !readyE ) throw ert_Error( "%s:\nSearch engine is not ready for search; assignment and/or clustering missing", sigL );
	if( galleryE.size() != membersE.size() ) throw ert_Error( "%s:\nIndex array mismatch (possibly incorrct cluster data loaded)", sigL );
	const int32 cL = builtClustersE;
	// every position the search reads must lie in the arrays
	if( cL < 0 || cL > membersE.size() || clusterStartsE.size() < cL + 1 ) throw ert_Error( "%s:\nIndex array mismatch (possibly incorrct cluster data loaded)", sigL );
	for( int32 iL = 0; iL <= cL; iL++ )
		if( clusterStartsE[ iL ] < 0 || clusterStartsE[ iL ] > membersE.size() ) throw ert_Error( "%s:\nIndex array mismatch (possibly incorrct cluster data loaded)", sigL );
	for( int32 iL = 0; iL < membersE.size(); iL++ )
		if( membersE[ iL ] < 0 || membersE[ iL ] >= galleryE.size() ) throw ert_Error( "%s:\nIndex array mismatch (possibly incorrct cluster data loaded)", sigL );
	const evc_Relator& rL = static_cast< const evc_Relator& >( *relatorE.ptr() );
	const int32 sizeL = sizeA > 0 ? sizeA : 0;
	ebs_IntArr clIdxL;
	ebs_FloatArr clSimL;
	fill( clIdxL, clSimL, cL, -1 );
	fill( idxArrA, simArrA, sizeL, -1 );
	for( int32 kL = 0; kL < cL; kL++ )
	{
		const int32 gL = membersE[ kL ];
		const float sL = rL.sim( probeA, *galleryE[ gL ] );
		vcs_insert( clIdxL, clSimL, kL + 1, kL, sL );
		vcs_insert( idxArrA, simArrA, kL + 1 < sizeL ? kL + 1 : sizeL, gL, sL );
	}
	const int32 probesL = probedClusters();
	for( int32 pL = 0; pL < probesL; pL++ )
	{
		const int32 kL = clIdxL[ pL ];
		for( int32 qL = clusterStartsE[ kL ]; qL < clusterStartsE[ kL + 1 ]; qL++ )
		{
			const int32 gL = membersE[ qL ];
			vcs_insert( idxArrA, simArrA, sizeL, gL, rL.sim( probeA, *galleryE[ gL ] ) );
		}
	}
	int32 kL = 0;
	while( kL < sizeL && idxArrA[ kL ] != -1 ) kL++;
	idxArrA.size( kL, true );
	simArrA.size( kL, true );
	return kL;
}
