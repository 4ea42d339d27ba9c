#include "vlf_Hits.h"

#include <algorithm>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vcf_RecordFields.h"
#include "vlf_Init.h"

using vcf_braces::member;
using vcf_braces::value;

// ---------------------------------------------------------------- vlf_Hit

vlf_Hit::vlf_Hit( const ets_Float2DVec& posA, float weightA ) : weightE( weightA )
{
	vecE.size( 2 );
	vecE[ 0 ] = posA.x;
	vecE[ 1 ] = posA.y;
}

const ebs_ClassId& vlf_Hit::classId() const { return vlf_classIdArrG[ vlf_Hit_ID & 0xFFF ]; }

ebs_Object& vlf_Hit::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_Hit >( objectA, classId(), "ebs_Object& vlf_Hit::operator=( const ebs_Object& objectA ) " ) );
}

vlf_Hit& vlf_Hit::operator=( const vlf_Hit& hA )
{
	vecE = hA.vecE;
	weightE = hA.weightE;
	parentIdxE = hA.parentIdxE;
	parentDevE = hA.parentDevE;
	clusterIdE = hA.clusterIdE;
	return *this;
}

bool vlf_Hit::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

namespace
{
	std::vector< vcf_braces::Field > hitFields( vlf_Hit& hA )
	{
		return { member( "vec", hA.vecE ), value( "weight", hA.weightE ), value( "parent idx", hA.parentIdxE ), value( "parent dev", hA.parentDevE ),
		         value( "cluster id", hA.clusterIdE ) };
	}

	template< class T > void writeBraced( esm_OutStream& outA, const T& objA, std::vector< vcf_braces::Field > fieldsA )
	{
		objA.ebs_Object::write( outA );
		ebs_writeVersion( outA, objA.classId(), 100, true );
		vcf_braces::write( outA, fieldsA );
	}

	template< class T > void readBraced( esm_InStream& inA, T& objA, std::vector< vcf_braces::Field > fieldsA )
	{
		objA.ebs_Object::read( inA );
		ebs_version( inA, objA.classId(), 100, true );
		vcf_braces::read( inA, fieldsA );
	}
}

esm_OutStream& vlf_Hit::write( esm_OutStream& outA ) const
{
	writeBraced( outA, *this, hitFields( const_cast< vlf_Hit& >( *this ) ) );
	return outA;
}

esm_InStream& vlf_Hit::read( esm_InStream& inA )
{
	readBraced( inA, *this, hitFields( *this ) );
	return inA;
}

// ---------------------------------------------------------------- vlf_HitLogger

const ebs_ClassId& vlf_HitLogger::classId() const { return vlf_classIdArrG[ vlf_HitLogger_ID & 0xFFF ]; }

ebs_Object& vlf_HitLogger::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_HitLogger >( objectA, classId(), "ebs_Object& vlf_HitLogger::operator=( const ebs_Object& objectA ) " ) );
}

void vlf_HitLogger::clearWork()
{
	allocatedE = false;
	hitsE.clear();
	orderE.clear();
	clusterSizesE.clear();
	clustersE.clear();
}

vlf_HitLogger& vlf_HitLogger::operator=( const vlf_HitLogger& lA )
{
	if( &lA == this ) return *this;
	clearWork();
	collectDistanceE = lA.collectDistanceE;
	pruneDistanceE = lA.pruneDistanceE;
	minWeightE = lA.minWeightE;
	preAllocE = lA.preAllocE;
	return *this;
}

bool vlf_HitLogger::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

namespace
{
	std::vector< vcf_braces::Field > loggerFields( vlf_HitLogger& lA )
	{
		return { value( "collect distance", lA.collectDistanceE ), value( "prune distance", lA.pruneDistanceE ), value( "min weight", lA.minWeightE ),
		         value( "pre alloc", lA.preAllocE ) };
	}
}

esm_OutStream& vlf_HitLogger::write( esm_OutStream& outA ) const
{
	writeBraced( outA, *this, loggerFields( const_cast< vlf_HitLogger& >( *this ) ) );
	return outA;
}

esm_InStream& vlf_HitLogger::read( esm_InStream& inA )
{
	clearWork();
	readBraced( inA, *this, loggerFields( *this ) );
	// the initial capacity only reserves memory: keep it to what a stream value can sensibly ask
	if( preAllocE < 0 || preAllocE > ( 1 << 20 ) ) inA.error( "%s: pre alloc %i outside [0, 1048576]", "esm_InStream& vlf_HitLogger::read( esm_InStream& inA )", preAllocE );
	return inA;
}

float vlf_HitLogger::distance( const vlf_Hit& aA, const vlf_Hit& bA ) const
{
	if( distanceFnE ) return distanceFnE( aA, bA );
	const int32 nL = std::min( aA.vecE.size(), bA.vecE.size() );
	float sL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const float dL = aA.vecE[ iL ] - bA.vecE[ iL ];
		sL += dL * dL;
	}
	return sL;
}

void vlf_HitLogger::reset()
{
	if( !allocatedE )
	{
		hitsE.reserve( size_t( std::max( preAllocE, 0 ) ) );
		allocatedE = true;
	}
	hitsE.clear();
	orderE.clear();
	clusterSizesE.clear();
	clustersE.clear();
}

void vlf_HitLogger::add( const vlf_Hit& hitA )
{
	if( !allocatedE || !clustersE.empty() ) reset();
	if( hitA.weightE < minWeightE ) return;
	const int32 iL = int32( hitsE.size() );
	hitsE.push_back( hitA );
	vlf_Hit& newL = hitsE.back();
	newL.parentIdxE = iL;
	newL.parentDevE = collectDistanceE * collectDistanceE;
	// heavier hits: the nearest within reach becomes the parent; the walk ends at the insertion place
	int32 posL = 0;
	for( ; posL < orderE.size(); posL++ )
	{
		const vlf_Hit& oL = hitsE[ size_t( orderE[ posL ] ) ];
		if( !( oL.weightE > newL.weightE ) ) break;
		const float dL = distance( newL, oL );
		if( dL < newL.parentDevE )
		{
			newL.parentIdxE = orderE[ posL ];
			newL.parentDevE = dL;
		}
	}
	orderE.size( orderE.size() + 1, true );
	for( int32 kL = orderE.size() - 1; kL > posL; kL-- ) orderE[ kL ] = orderE[ kL - 1 ];
	orderE[ posL ] = iL;
	// lighter or equal hits may find the new one nearer than their parent
	for( int32 kL = posL + 1; kL < orderE.size(); kL++ )
	{
		vlf_Hit& mL = hitsE[ size_t( orderE[ kL ] ) ];
		const float dL = distance( mL, newL );
		if( mL.parentDevE > dL )
		{
			mL.parentIdxE = iL;
			mL.parentDevE = dL;
		}
	}
}

int32 vlf_HitLogger::cluster()
{
	clusterSizesE.clear();
	clustersE.clear();
	const float pruneL = pruneDistanceE * pruneDistanceE;
	for( int32 kL = 0; kL < orderE.size(); kL++ )
	{
		const int32 iL = orderE[ kL ];
		vlf_Hit& hL = hitsE[ size_t( iL ) ];
		if( hL.parentIdxE == iL )
		{
			hL.clusterIdE = clusterSizesE.size();
			clusterSizesE.append( 1 );
			continue;
		}
		const vlf_Hit& parentL = hitsE[ size_t( hL.parentIdxE ) ];
		hL.parentIdxE = parentL.parentIdxE;
		const vlf_Hit& rootL = hitsE[ size_t( hL.parentIdxE ) ];
		hL.clusterIdE = rootL.clusterIdE;
		hL.parentDevE = distance( hL, rootL );
		if( pruneDistanceE < 0.0f || hL.parentDevE <= pruneL ) clusterSizesE[ hL.clusterIdE ]++;
		else hL.clusterIdE = -1;
	}
	clustersE.resize( size_t( clusterSizesE.size() ) );
	for( int32 kL = 0; kL < orderE.size(); kL++ )
	{
		const vlf_Hit& hL = hitsE[ size_t( orderE[ kL ] ) ];
		if( hL.clusterIdE >= 0 ) clustersE[ size_t( hL.clusterIdE ) ].append( orderE[ kL ] );
	}
	return int32( clustersE.size() );
}

vlf_Hit vlf_HitLogger::avgHit( int32 clusterIndexA ) const
{
	if( clusterIndexA < 0 || clusterIndexA >= clusters() ) throw ert_Error( "%s:\nindex out of range", "vlf_Hit vlf_HitLogger::avgHit( int32 clusterIndexA ) const" );
	const ebs_IntArr& mL = clustersE[ size_t( clusterIndexA ) ];
	const vlf_Hit& rootL = hitsE[ size_t( mL[ 0 ] ) ];
	ets_FloatVec sumL( rootL.vecE.size() );
	for( int32 iL = 0; iL < sumL.size(); iL++ ) sumL[ iL ] = 0.0f;
	float wL = 0.0f;
	for( int32 kL = 0; kL < mL.size(); kL++ )
	{
		const vlf_Hit& hL = hitsE[ size_t( mL[ kL ] ) ];
		wL += hL.weightE;
		if( kL == 0 ) continue;
		const int32 nL = std::min( sumL.size(), hL.vecE.size() );
		for( int32 iL = 0; iL < nL; iL++ ) sumL[ iL ] += hL.weightE * ( hL.vecE[ iL ] - rootL.vecE[ iL ] );
	}
	ets_FloatVec vL( rootL.vecE );
	if( wL > 0.0f )
		for( int32 iL = 0; iL < vL.size(); iL++ ) vL[ iL ] += sumL[ iL ] / wL;
	return vlf_Hit( vL, wL );
}

// ---------------------------------------------------------------- vlf_WayPoint

const ebs_ClassId& vlf_WayPoint::classId() const { return vlf_classIdArrG[ vlf_WayPoint_ID & 0xFFF ]; }

ebs_Object& vlf_WayPoint::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_WayPoint >( objectA, classId(), "ebs_Object& vlf_WayPoint::operator=( const ebs_Object& objectA ) " ) );
}

vlf_WayPoint& vlf_WayPoint::operator=( const vlf_WayPoint& pA )
{
	posE = pA.posE;
	activityE = pA.activityE;
	stageE = pA.stageE;
	statusE = pA.statusE;
	confidenceE = pA.confidenceE;
	lScaleE = pA.lScaleE;
	rollE = pA.rollE;
	tiltE = pA.tiltE;
	panE = pA.panE;
	return *this;
}

bool vlf_WayPoint::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

void vlf_WayPoint::reset( const ets_Float2DVec& posA )
{
	if( stackE.size() > 0 ) throw ert_Error( "%s:\nattempting to reset while objects are on stack", "void vlf_WayPoint::reset( const ets_Float2DVec& posA )" );
	posE = posA;
	activityE = 0.0f;
	stageE = 0;
	statusE = 0;
	confidenceE = 0.0f;
}

namespace
{
	std::vector< vcf_braces::Field > wayPointFields( vlf_WayPoint& pA )
	{
		return { member( "pos", pA.posE ),     value( "activity", pA.activityE ), value( "stage", pA.stageE ), value( "status", pA.statusE ),
		         value( "confidence", pA.confidenceE ), value( "l scale", pA.lScaleE ), value( "roll", pA.rollE ), value( "tilt", pA.tiltE ),
		         value( "pan", pA.panE ) };
	}
}

esm_OutStream& vlf_WayPoint::write( esm_OutStream& outA ) const
{
	writeBraced( outA, *this, wayPointFields( const_cast< vlf_WayPoint& >( *this ) ) );
	return outA;
}

esm_InStream& vlf_WayPoint::read( esm_InStream& inA )
{
	readBraced( inA, *this, wayPointFields( *this ) );
	return inA;
}
