#include "vfs_VectorMaps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vfs_Fields.h"
#include "vfs_Init.h"

namespace
{
	const ebs_ClassId& vfs_cid( uint32 idA ) { return vfs_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- base

ebs_Object& vfs_PlainVectorMap::operator=( const ebs_Object& objectA )
{
	vfs_checkAssignable( *this, objectA );
	if( &objectA != this ) assignFrom( objectA );
	return *this;
}

void vfs_PlainVectorMap::writeHead( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
}

void vfs_PlainVectorMap::readHead( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
}

// ---------------------------------------------------------------- identity

const ebs_ClassId& vfs_IdentityMap::classId() const { return vfs_cid( vfs_IdentityMap_ID ); }

const ets_VectorMap& vfs_IdentityMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	if( &inVecA != &outVecA ) outVecA = inVecA;
	return *this;
}

// ---------------------------------------------------------------- sub-vector

const ebs_ClassId& vfs_SubVecMap::classId() const { return vfs_cid( vfs_SubVecMap_ID ); }

void vfs_SubVecMap::assignFrom( const ebs_Object& objectA )
{
	const vfs_SubVecMap& mL = static_cast< const vfs_SubVecMap& >( objectA );
	offsetE = mL.offsetE;
	sizeE = mL.sizeE;
}

esm_OutStream& vfs_SubVecMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	if( outA.isText() ) outA.write( "offset = " );
	outA.write( offsetE );
	if( outA.isText() ) outA.write( "\nsize =   " );
	outA.write( sizeE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfs_SubVecMap::read( esm_InStream& inA )
{
	readHead( inA );
	if( inA.isText() ) inA.expect( "offset =" );
	inA.read( offsetE );
	if( inA.isText() ) inA.expect( "size =" );
	inA.read( sizeE );
	return inA;
}

const ets_VectorMap& vfs_SubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 nL = inVecA.size();
	const int64 lengthL = sizeE == -1 ? std::max( int64( nL ) - offsetE, int64( 0 ) ) : int64( sizeE );
	if( int64( offsetE ) + lengthL > nL )
		throw ert_Error( "%s:\ninput vector too small", "ets_VectorMap& vfs_SubVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const" );
	// a negative offset or length counts as 0
	const int32 fromL = std::max( offsetE, 0 );
	const int32 countL = int32( std::max( std::min( lengthL, int64( nL ) - fromL ), int64( 0 ) ) );
	ets_FloatVec partL( countL );
	for( int32 iL = 0; iL < countL; iL++ ) partL[ iL ] = inVecA[ fromL + iL ];
	outVecA = partL;
	return *this;
}

// ---------------------------------------------------------------- translation

const ebs_ClassId& vfs_TransVecMap::classId() const { return vfs_cid( vfs_TransVecMap_ID ); }

void vfs_TransVecMap::assignFrom( const ebs_Object& objectA ) { vecE = static_cast< const vfs_TransVecMap& >( objectA ).vecE; }

esm_OutStream& vfs_TransVecMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	if( outA.isText() ) outA.write( "vec = " );
	vecE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfs_TransVecMap::read( esm_InStream& inA )
{
	readHead( inA );
	if( inA.isText() ) inA.expect( "vec =" );
	vecE.read( inA );
	return inA;
}

const ets_VectorMap& vfs_TransVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	ets_FloatVec sumL( inVecA );
	if( vecE.size() > 0 ) sumL += vecE;
	outVecA = sumL;
	return *this;
}

// ---------------------------------------------------------------- polar

const ebs_ClassId& vfs_PolarMap::classId() const { return vfs_cid( vfs_PolarMap_ID ); }

void vfs_PolarMap::assignFrom( const ebs_Object& objectA ) { toPolarE = static_cast< const vfs_PolarMap& >( objectA ).toPolarE; }

esm_OutStream& vfs_PolarMap::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	if( outA.isText() ) outA.write( "to polar = " );
	outA.write( toPolarE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfs_PolarMap::read( esm_InStream& inA )
{
	readHead( inA );
	if( inA.isText() ) inA.expect( "to polar =" );
	inA.read( toPolarE );
	return inA;
}

const ets_VectorMap& vfs_PolarMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 nL = inVecA.size();
	ets_FloatVec resultL( nL );
	if( toPolarE )
	{
		float r2L = 0.0f;
		for( int32 iL = 0; iL < nL; iL++ ) r2L += inVecA[ iL ] * inVecA[ iL ];
		if( r2L == 0.0f )
		{
			if( &inVecA != &outVecA ) outVecA = inVecA;
			return *this;
		}
		const float invL = 1.0f / r2L;
		float pL = 1.0f;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const float xL = inVecA[ iL ];
			const float qL = xL * xL * invL;
			float tL = pL * qL;
			// t / (q (1 - t)) is p / (1 - t): a zero coordinate (t = 0) leaves p as it is
			if( tL < 1.0f )
			{
				if( qL > 0.0f ) pL = float( double( tL ) / ( double( qL ) * ( 1.0 - double( tL ) ) ) );
			}
			else
			{
				pL = 0.0f;
				tL = 1.0f;
			}
			const float angleL = float( std::asin( std::sqrt( double( tL ) ) ) );
			resultL[ iL ] = xL >= 0.0f ? angleL : -angleL;
		}
		if( nL >= 2 && resultL[ nL - 1 ] < 0.0f )
		{
			const float aL = resultL[ nL - 2 ];
			resultL[ nL - 2 ] = aL >= 0.0f ? float( 3.141592653589793 ) - aL : -float( 3.141592653589793 ) - aL;
		}
		resultL[ nL - 1 ] = float( std::sqrt( double( r2L ) ) );
	}
	else if( nL > 0 )
	{
		const float rL = inVecA[ nL - 1 ];
		float pL = 1.0f;
		for( int32 iL = 0; iL < nL - 1; iL++ )
		{
			resultL[ iL ] = rL * float( std::sin( double( inVecA[ iL ] ) ) ) * pL;
			pL *= float( std::cos( double( inVecA[ iL ] ) ) );
		}
		resultL[ nL - 1 ] = rL * pL;
	}
	outVecA = resultL;
	return *this;
}
