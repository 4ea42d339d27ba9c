#include "vfr_ModuleParts.h"

#include <cstring>

#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const int32 vfr_MAX_WORK_WIDTH = 4096;
}

void vfr_label( esm_OutStream& outA, const char* labelA, int32 columnA, bool firstA )
{
	if( !outA.isText() ) return;
	if( !firstA ) outA.write( "\n" );
	outA.write( labelA );
	if( columnA == 0 ) outA.write( "\t" );
	for( int32 kL = int32( strlen( labelA ) ); kL < columnA; kL++ ) outA.write( " " );
}

void vfr_expect( esm_InStream& inA, const char* labelA )
{
	if( inA.isText() ) inA.expect( labelA );
}

void vfr_checkWorkWidth( int32 widthA, const char* sigA )
{
	if( widthA < 1 || widthA > vfr_MAX_WORK_WIDTH ) throw ert_Error( "%s:\nwork width %i out of range (1 ... %i)", sigA, widthA, vfr_MAX_WORK_WIDTH );
}

void vfr_checkGraphRef( const ebs_ObjectRef& refA, const char* whatA, const char* sigA )
{
	if( !refA.isEmpty() && !refA->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\n%s holds a '%s', not a spatial graph", sigA, whatA, refA->classId().nameE );
}

void vfr_scaleAboutMean( egp_SpatialGraph& graphA, float factorA )
{
	const int32 nL = graphA.nodeCount();
	if( nL == 0 ) return;
	double xL = 0.0, yL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		xL += graphA.node( iL ).posE.x;
		yL += graphA.node( iL ).posE.y;
	}
	const float cxL = float( xL / nL ), cyL = float( yL / nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float3DVec& pL = graphA.node( iL ).posE;
		pL.x = cxL + ( pL.x - cxL ) * factorA;
		pL.y = cyL + ( pL.y - cyL ) * factorA;
	}
}
