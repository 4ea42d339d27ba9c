/*
 * Computes the bounding box of the main spatial graph and a toolkit graph, and stores both in the
 * shared commonDCRE container. The toolkit graph comes from one of two paths: a stored layout
 * graph warped onto the main graph, or, when no layout is set, nodes picked from the main graph by
 * id and bit mask. Construction by copy and both forms of assignment go through copy(), while
 * write() and read() must keep the same field order.
 */
#include "vfr_ToolkitGraphCreator.h"

#include <algorithm>
#include <vector>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "ege_RBFMap.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Shapes.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"

namespace
{
	// Written by write() and compared in read(); a new field needs a higher number and its own
	// version test there.
	const int32 vfr_TGC_VERSION = 102;
	const char* const vfr_TGC_IN_SIG = "void vfr_ToolkitGraphCreator::inProcess() const";

	// Extent in x and y only; z is ignored. An empty graph gives a zero rectangle, since node 0
	// seeds the minimum and maximum.
	ets_FloatRect enclosing( const egp_SpatialGraph& graphA )
	{
		if( graphA.nodeCount() == 0 ) return ets_FloatRect( 0, 0, 0, 0 );
		float x0L = graphA.node( 0 ).posE.x, y0L = graphA.node( 0 ).posE.y, x1L = x0L, y1L = y0L;
		for( int32 iL = 1; iL < graphA.nodeCount(); iL++ )
		{
			const ets_Float3DVec& pL = graphA.node( iL ).posE;
			x0L = std::min( x0L, pL.x );
			y0L = std::min( y0L, pL.y );
			x1L = std::max( x1L, pL.x );
			y1L = std::max( y1L, pL.y );
		}
		return ets_FloatRect( x0L, y0L, x1L, y1L );
	}
}

vfr_ToolkitGraphCreator::vfr_ToolkitGraphCreator() : groupBFMaskE( 0 ), maxNodesE( 3 ) {}

vfr_ToolkitGraphCreator::vfr_ToolkitGraphCreator( const vfr_ToolkitGraphCreator& moduleA ) : ert_RefCounter(), epi_Module(), groupBFMaskE( 0 ), maxNodesE( 3 )
{
	copy( moduleA );
}

const ebs_ClassId& vfr_ToolkitGraphCreator::classId() const { return vfr_classIdArrG[ vfr_ToolkitGraphCreator_ID & 0xFFF ]; }

ebs_Object& vfr_ToolkitGraphCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_ToolkitGraphCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_ToolkitGraphCreator::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_ToolkitGraphCreator::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_ToolkitGraphCreator& mL = static_cast< const vfr_ToolkitGraphCreator& >( moduleA );
	epi_Module::copy( mL );
	idArrE = mL.idArrE;
	groupBFMaskE = mL.groupBFMaskE;
	maxNodesE = mL.maxNodesE;
	outGraphRefE = mL.outGraphRefE;
}

esm_OutStream& vfr_ToolkitGraphCreator::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_TGC_VERSION );
	const bool tL = outA.isText();
	if( tL ) outA.write( "id arr =        " );
	idArrE.write( outA );
	if( tL ) outA.write( "\ngroup bf mask = " );
	outA.writeHex( groupBFMaskE );
	if( tL ) outA.write( "\nmax nodes =     " );
	outA.write( maxNodesE );
	if( tL ) outA.write( "\nout graph ref = " );
	outGraphRefE.write( outA );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_ToolkitGraphCreator::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_TGC_VERSION );
	const bool tL = inA.isText();
	if( tL ) inA.expect( "id arr =" );
	idArrE.read( inA );
	if( tL ) inA.expect( "group bf mask =" );
	inA.read( groupBFMaskE );
	// Version 100 streams hold neither of the last two fields, and version 101 lacks the graph
	// reference; a field absent from the stream keeps the value the object already had.
	if( versionL >= 101 )
	{
		if( tL ) inA.expect( "max nodes =" );
		inA.read( maxNodesE );
	}
	if( versionL >= 102 )
	{
		if( tL ) inA.expect( "out graph ref =" );
		outGraphRefE.read( inA );
		vfr_checkGraphRef( outGraphRefE, "out graph ref", "esm_InStream& vfr_ToolkitGraphCreator::read( esm_InStream& inA )" );
	}
	return inA;
}

void vfr_ToolkitGraphCreator::inProcess() const
{
	if( !commonDCRE.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s: epi_MAIN_SPATIAL_GRAPH missing", vfr_TGC_IN_SIG );
	const egp_SpatialGraph& gL = commonDCRE.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	commonDCRE.set( epi_TOOLKIT_BOUNDING_BOX, enclosing( gL ) );

	if( !outGraphRefE.isEmpty() )
	{
		// Works on a copy so that the configured layout stays unchanged between runs. The cast
		// does no type check, so the reference must hold an egp_SpatialGraph.
		egp_SpatialGraph tL( static_cast< const egp_SpatialGraph& >( *outGraphRefE.ptr() ) );
		const ege_RBFMap2D mapL = egp_rbfMap2D( tL, gL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		for( int32 iL = 0; iL < tL.nodeCount(); iL++ )
		{
			// Only x and y are mapped; z keeps its layout value.
			ets_Float3DVec& pL = tL.node( iL ).posE;
			ets_Float2DVec qL;
			mapL.map( ets_Float2DVec( pL.x, pL.y ), qL );
			pL.x = qL.x;
			pL.y = qL.y;
		}
		commonDCRE.set( epi_TOOLKIT_GRAPH, tL );
		return;
	}

	const int32 nL = gL.nodeCount();
	// Node indices, reordered by swaps so that requested nodes come first and others fill the
	// remaining places. With node ids 10 to 14 and requests 12, 10, the list goes 0 1 2 3 4, then
	// 2 1 0 3 4, then 2 0 1 3 4; a limit of 3 yields ids 12, 10, 11.
	std::vector< int32 > listL( size_t( std::max( nL, 0 ) ) );
	for( int32 iL = 0; iL < nL; iL++ ) listL[ size_t( iL ) ] = iL;
	const int32 requestedL = idArrE.size();
	// more requests than nodes cannot all be placed: the count check below reports it
	for( int32 iL = 0; iL < requestedL && iL < nL; iL++ )
	{
		int32 nodeL = -1;
		for( int32 kL = 0; kL < nL && nodeL < 0; kL++ )
		{
			const egp_SpatialNode& sL = gL.node( kL );
			// The lowest matching index wins. With mask 6, a bit field of 7 passes and 4 does not.
			if( sL.idE == idArrE[ iL ] && ( uint32( sL.groupBFE ) & groupBFMaskE ) == groupBFMaskE ) nodeL = kL;
		}
		if( nodeL < 0 ) throw ert_Error( "%s: id '%i' not found in graph", vfr_TGC_IN_SIG, idArrE[ iL ] );
		const auto atL = std::find( listL.begin(), listL.end(), nodeL );
		std::iter_swap( listL.begin() + iL, atL );
	}
	// A negative limit counts as 0.
	const int32 mL = std::max( 0, std::min( maxNodesE, nL ) );
	egp_SpatialGraph tL;
	for( int32 iL = 0; iL < mL; iL++ )
	{
		const egp_SpatialNode& sL = gL.node( listL[ size_t( iL ) ] );
		egp_SpatialNode& dL = static_cast< egp_SpatialNode& >( tL.addNode() );
		dL.idE = sL.idE;
		dL.groupBFE = sL.groupBFE;
		dL.posE = sL.posE;
	}
	commonDCRE.set( epi_TOOLKIT_GRAPH, tL );
	// Thrown after the shortened graph has been stored, for example with four requests and a limit
	// of 3.
	if( mL < requestedL ) throw ert_Error( "%s: extracted %i of %i requested nodes", vfr_TGC_IN_SIG, mL, requestedL );
}
