#include "vlf_Graphs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vlf_Init.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vlf_classIdArrG[ idA & 0xFFF ]; }

	bool contains( const ebs_IntArr& arrA, int32 idA )
	{
		for( int32 iL = 0; iL < arrA.size(); iL++ )
			if( arrA[ iL ] == idA ) return true;
		return false;
	}

	/** the ids of the graph's nodes (in node order) that the selection names */
	std::vector< int32 > selected( const egp_SpatialGraph& gA, const ebs_IntArr& idsA )
	{
		std::vector< int32 > sL;
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
			if( contains( idsA, gA.node( iL ).idE ) ) sL.push_back( gA.node( iL ).idE );
		return sL;
	}

	const egp_SpatialNode* nodeOf( const egp_SpatialGraph& gA, int32 idA )
	{
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
			if( gA.node( iL ).idE == idA ) return &gA.node( iL );
		return nullptr;
	}
}

// ---------------------------------------------------------------- vlf_SelectiveGraphMerger

vlf_SelectiveGraphMerger& vlf_SelectiveGraphMerger::operator=( const vlf_SelectiveGraphMerger& mA )
{
	idArr1E = mA.idArr1E;
	idArr2E = mA.idArr2E;
	matBalanceE = mA.matBalanceE;
	nodeBalanceE = mA.nodeBalanceE;
	return *this;
}

ebs_Object& vlf_SelectiveGraphMerger::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_SelectiveGraphMerger >( objectA, classId(),
	                                                                     "ebs_Object& vlf_SelectiveGraphMerger::operator=( const ebs_Object& objectA ) " ) );
}

bool vlf_SelectiveGraphMerger::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vlf_SelectiveGraphMerger::classId() const { return cid( vlf_SelectiveGraphMerger_ID ); }

esm_OutStream& vlf_SelectiveGraphMerger::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "id arr 1 =     ", idArr1E );
	vcf_stream::object( outA, "id arr 2 =     ", idArr2E );
	vcf_stream::field( outA, "mat balance =  ", matBalanceE );
	vcf_stream::field( outA, "node balance = ", nodeBalanceE );
	return outA;
}

esm_InStream& vlf_SelectiveGraphMerger::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		idArr1E.read( inA );
		idArr2E.read( inA );
		inA.read( matBalanceE ).read( nodeBalanceE );
		return inA;
	}
	if( inA.tryRead( "id arr 1 =" ) ) idArr1E.read( inA );
	if( inA.tryRead( "id arr 2 =" ) ) idArr2E.read( inA );
	if( inA.tryRead( "mat balance =" ) ) inA.read( matBalanceE );
	if( inA.tryRead( "node balance =" ) ) inA.read( nodeBalanceE );
	return inA;
}

void vlf_SelectiveGraphMerger::merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A, egp_SpatialGraph& outGraphA ) const
{
	// everything is taken from the inputs before the output is cleared
	const std::vector< int32 > s1L = selected( graph1A, idArr1E ), s2L = selected( graph2A, idArr2E );
	std::vector< std::pair< int32, ets_Float3DVec > > nodesL;
	for( int32 idL : s1L )
	{
		ets_Float3DVec pL = nodeOf( graph1A, idL )->posE;
		if( std::find( s2L.begin(), s2L.end(), idL ) != s2L.end() )
		{
			ets_Float3DVec qL = nodeOf( graph2A, idL )->posE;
			pL *= 1.0f - nodeBalanceE;
			qL *= nodeBalanceE;
			pL = pL + qL;
		}
		nodesL.emplace_back( idL, pL );
	}
	for( int32 idL : s2L )
		if( std::find( s1L.begin(), s1L.end(), idL ) == s1L.end() ) nodesL.emplace_back( idL, nodeOf( graph2A, idL )->posE );
	vde_setMergedGraph( graph1A.principalMatE, graph2A.principalMatE, matBalanceE, nodesL, outGraphA );
}

// ---------------------------------------------------------------- vlf_TwoPointPoseEstimator

vlf_TwoPointPoseEstimator& vlf_TwoPointPoseEstimator::operator=( const vlf_TwoPointPoseEstimator& eA )
{
	graph1E = eA.graph1E;
	graph2E = eA.graph2E;
	id1E = eA.id1E;
	id2E = eA.id2E;
	sphericZCorrectionE = eA.sphericZCorrectionE;
	return *this;
}

ebs_Object& vlf_TwoPointPoseEstimator::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_TwoPointPoseEstimator >( objectA, classId(),
	                                                                      "ebs_Object& vlf_TwoPointPoseEstimator::operator=( const ebs_Object& objectA ) " ) );
}

const ebs_ClassId& vlf_TwoPointPoseEstimator::classId() const { return cid( vlf_TwoPointPoseEstimator_ID ); }

esm_OutStream& vlf_TwoPointPoseEstimator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "graph 1 =               ", graph1E );
	vcf_stream::object( outA, "graph 2 =               ", graph2E );
	vcf_stream::field( outA, "id 1 =                  ", id1E );
	vcf_stream::field( outA, "id 2 =                  ", id2E );
	vcf_stream::field( outA, "spheric z correction =  ", sphericZCorrectionE );
	return outA;
}

esm_InStream& vlf_TwoPointPoseEstimator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "graph 1 =", graph1E );
	vcf_stream::object( inA, "graph 2 =", graph2E );
	vcf_stream::field( inA, "id 1 =", id1E );
	vcf_stream::field( inA, "id 2 =", id2E );
	vcf_stream::field( inA, "spheric z correction =", sphericZCorrectionE );
	return inA;
}

void vlf_TwoPointPoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const
{
	const char* sigL = "void vlf_TwoPointPoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const";
	const ebs_ClassId& graphIdL = egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ];
	if( graph1E.isEmpty() || !graph1E->isKindOf( graphIdL ) ) throw ert_Error( "%s:\nmissing or incorrect graph 1", sigL );
	if( graph2E.isEmpty() || !graph2E->isKindOf( graphIdL ) ) throw ert_Error( "%s:\nmissing or incorrect graph 2", sigL );
	const egp_SpatialGraph& g1L = static_cast< const egp_SpatialGraph& >( *graph1E.ptr() );
	const egp_SpatialGraph& g2L = static_cast< const egp_SpatialGraph& >( *graph2E.ptr() );
	// a node missing from its model has no position to take the direction from
	const egp_SpatialNode* n1L = nodeOf( g1L, id1E );
	const egp_SpatialNode* n2L = nodeOf( g2L, id2E );
	if( n1L == nullptr || n2L == nullptr ) throw ert_Error( "%s:\nnode %i of graph %i missing", sigL, n1L == nullptr ? id1E : id2E, n1L == nullptr ? 1 : 2 );
	const ets_Float3DAlt a1L = egp_rigidAlt( g1L, graphA ), a2L = egp_rigidAlt( g2L, graphA );
	ets_Float3DVec dL = a2L * n2L->posE - a1L * n1L->posE;
	if( sphericZCorrectionE )
	{
		const ets_Float3DVec sL = n2L->posE - n1L->posE;
		const double rowL = std::sqrt( double( a1L.mat.a11 ) * a1L.mat.a11 + double( a1L.mat.a12 ) * a1L.mat.a12 + double( a1L.mat.a13 ) * a1L.mat.a13 );
		const double lL = sL.norm() * rowL;
		dL.z = float( std::sqrt( std::max( lL * lL - double( dL.x ) * dL.x - double( dL.y ) * dL.y, 0.0 ) ) );
	}
	dL.normalize();
	const ets_Float3DVec r1L = ets_Float3DVec( 0, 1, 0 ).cross( dL ), r2L = dL.cross( ets_Float3DVec( 1, 0, 0 ) );
	outPoseMatA = ets_Float3DMat( r1L.x, r1L.y, r1L.z, r2L.x, r2L.y, r2L.z, dL.x, dL.y, dL.z );
}
