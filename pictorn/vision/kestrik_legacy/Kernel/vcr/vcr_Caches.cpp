#include "vcr_Caches.h"

#include <cmath>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "esm_Fields.h"
#include "vcr_Init.h"

using namespace esm_fields;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vcr_classIdArrG[ idA & 0xFFF ]; }

	/** the pair filters on the records' ids */
	bool skipped( bool bothA, bool equalA, bool unequalA, const vcr_CueInfo& aA, const vcr_CueInfo& bA )
	{
		if( equalA && aA.idE == bA.idE ) return true;
		if( unequalA && aA.idE != bA.idE ) return true;
		return bothA && aA.idE != -1 && bA.idE != -1;
	}

	vcr_IdxSimArr& rowAt( ebs_ObjectArr& dataA, int32 kA ) { return static_cast< vcr_IdxSimArr& >( *dataA[ kA ].ptr() ); }
}

// ---------------------------------------------------------------- neighbour rows

const ebs_ClassId& vcr_IdxSimArr::classId() const { return cid( vcr_IdxSimArr_ID ); }

ebs_Object& vcr_IdxSimArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_IdxSimArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_IdxSimArr& >( objectA ) );
}

vcr_IdxSimArr& vcr_IdxSimArr::operator=( const vcr_IdxSimArr& arrA )
{
	if( &arrA == this ) return *this;
	ArrT::size( arrA.size() );
	for( int32 iL = 0; iL < arrA.size(); iL++ ) ( *this )[ iL ] = arrA[ iL ];
	return *this;
}

esm_OutStream& vcr_IdxSimArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "{\nsize = " );
	outA.write( size() );
	if( outA.isText() ) outA.write( " " );
	for( int32 iL = 0; iL < size(); iL++ )
	{
		if( outA.isText() ) outA.write( "( " );
		outA.write( ( *this )[ iL ].idxE );
		if( outA.isText() ) outA.write( ", " );
		outA.write( ( *this )[ iL ].simE );
		if( outA.isText() ) outA.write( ") " );
	}
	if( outA.isText() ) outA.write( "\n}\n" );
	return outA;
}

esm_InStream& vcr_IdxSimArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() )
	{
		inA.expect( "{" );
		inA.expect( "size =" );
	}
	int32 nL = 0;
	inA.read( nL );
	// a pair takes 8 bytes in binary and at least six characters in text
	const int64 leftL = inA.remaining();
	if( nL < 0 || ( leftL >= 0 && int64( nL ) * ( inA.isText() ? 6 : 8 ) > leftL ) )
		throw ert_Error( "esm_InStream& vcr_IdxSimArr::read( esm_InStream& inA ):\nsize %i does not fit the stream", nL );
	ArrT::size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( inA.isText() ) inA.expect( "(" );
		inA.read( ( *this )[ iL ].idxE );
		if( inA.isText() ) inA.expect( "," );
		inA.read( ( *this )[ iL ].simE );
		if( inA.isText() ) inA.expect( ")" );
	}
	if( inA.isText() ) inA.expect( "}" );
	return inA;
}

int32 vcr_IdxSimArr::indexOf( int32 idxA ) const
{
	for( int32 iL = 0; iL < size(); iL++ )
		if( ( *this )[ iL ].idxE == idxA ) return iL;
	return size();
}

void vcr_IdxSimArr::append( const vcr_IdxSim& pairA )
{
	const int32 nL = size();
	if( nL == allocatedSize() ) reserve( nL == 0 ? 1 : 2 * nL );
	ArrT::size( nL + 1, true );
	( *this )[ nL ] = pairA;
}

void vcr_IdxSimArr::reserve( int32 nA )
{
	if( nA <= allocatedSize() ) return;
	const int32 sL = size();
	ArrT::size( nA, true );
	ArrT::size( sL, true );
}

void vcr_IdxSimArr::insertBounded( const vcr_IdxSim& pairA, int32 capacityA )
{
	if( size() < capacityA )
	{
		append( pairA );
		for( int32 iL = size() - 1; iL > 0 && ( *this )[ iL - 1 ].simE > ( *this )[ iL ].simE; iL-- ) std::swap( ( *this )[ iL - 1 ], ( *this )[ iL ] );
		return;
	}
	if( size() == 0 || !( pairA.simE > ( *this )[ 0 ].simE ) ) return;
	( *this )[ 0 ] = pairA;
	for( int32 iL = 0; iL + 1 < size() && ( *this )[ iL + 1 ].simE < ( *this )[ iL ].simE; iL++ ) std::swap( ( *this )[ iL ], ( *this )[ iL + 1 ] );
}

void vcr_IdxSimArr::updateBounded( const vcr_IdxSim& pairA, int32 capacityA )
{
	if( size() == 0 || !( ( *this )[ 0 ].simE < pairA.simE ) ) return;
	const int32 pL = indexOf( pairA.idxE );
	if( pL == size() )
	{
		insertBounded( pairA, capacityA );
		return;
	}
	( *this )[ pL ] = pairA;
	for( int32 iL = pL; iL + 1 < size() && ( *this )[ iL + 1 ].simE < ( *this )[ iL ].simE; iL++ ) std::swap( ( *this )[ iL ], ( *this )[ iL + 1 ] );
}

vcr_IdxSim vcr_IdxSimArr::popLast()
{
	const vcr_IdxSim lastL = ( *this )[ size() - 1 ];
	ArrT::size( size() - 1, true );
	return lastL;
}

// ---------------------------------------------------------------- in-memory cache

const ebs_ClassId& vcr_SimCache::classId() const { return cid( vcr_SimCache_ID ); }

ebs_Object& vcr_SimCache::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_SimCache::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_SimCache& >( objectA ) );
}

vcr_SimCache& vcr_SimCache::operator=( const vcr_SimCache& cacheA )
{
	maxCacheBytesE = cacheA.maxCacheBytesE;
	skipBothClusteredE = cacheA.skipBothClusteredE;
	skipEqualClusterIdE = cacheA.skipEqualClusterIdE;
	skipUnequalClusterIdE = cacheA.skipUnequalClusterIdE;
	return *this;
}

void vcr_SimCache::clear()
{
	indexRowsE.clear();
	simRowsE.clear();
}

esm_OutStream& vcr_SimCache::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( maxCacheBytesE ).write( skipBothClusteredE ).write( skipEqualClusterIdE ).write( skipUnequalClusterIdE );
		return outA;
	}
	const size_t wL = 24;
	outA.write( "{\n" );
	line( outA, "max cache bytes", wL ), outA.write( maxCacheBytesE ), outA.write( "\n" );
	line( outA, "skip both clustered", wL ), outA.write( skipBothClusteredE ), outA.write( "\n" );
	line( outA, "skip equal cluster id", wL ), outA.write( skipEqualClusterIdE ), outA.write( "\n" );
	line( outA, "skip unequal cluster id", wL ), outA.write( skipUnequalClusterIdE ), outA.write( "\n" );
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_SimCache::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcr_SimCache cL( *this );
	if( !inA.isText() ) inA.read( cL.maxCacheBytesE ).read( cL.skipBothClusteredE ).read( cL.skipEqualClusterIdE ).read( cL.skipUnequalClusterIdE );
	else
		readBlock( inA, { "max cache bytes", "skip both clustered", "skip equal cluster id", "skip unequal cluster id" }, [ & ]( size_t iA )
		{
			switch( iA )
			{
				case 0: inA.read( cL.maxCacheBytesE ); break;
				case 1: inA.read( cL.skipBothClusteredE ); break;
				case 2: inA.read( cL.skipEqualClusterIdE ); break;
				default: inA.read( cL.skipUnequalClusterIdE ); break;
			}
		} );
	operator=( cL );
	return inA;
}

bool vcr_SimCache::stored( const vcr_CueInfo& aA, const vcr_CueInfo& bA ) const
{
	return !skipped( skipBothClusteredE, skipEqualClusterIdE, skipUnequalClusterIdE, aA, bA );
}

void vcr_SimCache::build( float thrA, const vcr_CueInfoBase& baseA, const vcr_ThreadPool&, int32 ) { build( thrA, baseA ); }

void vcr_SimCache::build( float thrA, const vcr_CueInfoBase& baseA )
{
	const int32 nL = baseA.size();
	cachedRowsE = 0;
	usedBytesE = 0;
	indexRowsE.assign( size_t( nL ), std::vector< int32 >() );
	simRowsE.assign( size_t( nL ), std::vector< float >() );
	std::vector< int32 > countsL( size_t( nL ), 0 );
	int64 bytesL = 0;
	int32 builtL = 0;
	std::vector< int32 > idxL;
	std::vector< float > simL;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		idxL.clear();
		simL.clear();
		for( int32 jL = iL + 1; jL < nL; jL++ )
		{
			if( !stored( baseA[ iL ], baseA[ jL ] ) ) continue;
			const float sL = baseA.infoSim( baseA[ iL ], baseA[ jL ] );
			if( !( sL > thrA ) ) continue;
			idxL.push_back( jL );
			simL.push_back( sL );
			countsL[ size_t( jL ) ]++;
		}
		// the first slots stay free for the mirror entries of the rows before
		const size_t reservedL = size_t( countsL[ size_t( iL ) ] );
		indexRowsE[ size_t( iL ) ].assign( reservedL, -1 );
		simRowsE[ size_t( iL ) ].assign( reservedL, 0.0f );
		indexRowsE[ size_t( iL ) ].insert( indexRowsE[ size_t( iL ) ].end(), idxL.begin(), idxL.end() );
		simRowsE[ size_t( iL ) ].insert( simRowsE[ size_t( iL ) ].end(), simL.begin(), simL.end() );
		bytesL += 8 * int64( reservedL + idxL.size() );
		builtL++;
		if( maxCacheBytesE != -1 && maxCacheBytesE < bytesL ) break;
	}
	std::vector< int32 > fillL( size_t( builtL ), 0 );
	for( int32 rL = 0; rL < builtL; rL++ )
	{
		const size_t ownL = size_t( countsL[ size_t( rL ) ] );
		for( size_t kL = ownL; kL < indexRowsE[ size_t( rL ) ].size(); kL++ )
		{
			const int32 jL = indexRowsE[ size_t( rL ) ][ kL ];
			if( jL >= builtL ) break;
			indexRowsE[ size_t( jL ) ][ size_t( fillL[ size_t( jL ) ] ) ] = rL;
			simRowsE[ size_t( jL ) ][ size_t( fillL[ size_t( jL ) ]++ ) ] = simRowsE[ size_t( rL ) ][ kL ];
		}
	}
	cachedRowsE = builtL;
	usedBytesE = bytesL;
}

// ---------------------------------------------------------------- mergeable cache

const ebs_ClassId& vcr_ClustererCache::classId() const { return cid( vcr_ClustererCache_ID ); }

ebs_Object& vcr_ClustererCache::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_ClustererCache::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_ClustererCache& >( objectA ) );
}

vcr_ClustererCache& vcr_ClustererCache::operator=( const vcr_ClustererCache& cacheA )
{
	if( &cacheA == this ) return *this;
	skipBothClusteredE = cacheA.skipBothClusteredE;
	skipEqualClusterIdE = cacheA.skipEqualClusterIdE;
	skipUnequalClusterIdE = cacheA.skipUnequalClusterIdE;
	rowsE = cacheA.rowsE;
	cachedOffsetE = cacheA.cachedOffsetE;
	cachedRowsE = cacheA.cachedRowsE;
	cachedValuesE = cacheA.cachedValuesE;
	mergingE = cacheA.mergingE;
	symmetricE = cacheA.symmetricE;
	dataE = cacheA.dataE;
	return *this;
}

void vcr_ClustererCache::clear()
{
	reset();
	skipBothClusteredE = skipEqualClusterIdE = skipUnequalClusterIdE = false;
}

void vcr_ClustererCache::reset()
{
	dataE.clear();
	rowsE = cachedOffsetE = cachedRowsE = 0;
	cachedValuesE = 0;
	mergingE = symmetricE = false;
}

bool vcr_ClustererCache::isComplete() const
{
	if( cachedOffsetE != 0 || cachedRowsE != rowsE || dataE.size() != rowsE ) return false;
	for( int32 iL = 0; iL < dataE.size(); iL++ )
		if( dataE[ iL ].isEmpty() ) return false;
	return true;
}

esm_OutStream& vcr_ClustererCache::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( skipBothClusteredE ).write( skipEqualClusterIdE ).write( skipUnequalClusterIdE );
		outA.write( rowsE ).write( cachedOffsetE ).write( cachedRowsE ).write( cachedValuesE ).write( mergingE ).write( symmetricE );
		dataE.write( outA );
		return outA;
	}
	const size_t wL = 24;
	outA.write( "{\n" );
	line( outA, "skip both clustered", wL ), outA.write( skipBothClusteredE ), outA.write( "\n" );
	line( outA, "skip equal cluster id", wL ), outA.write( skipEqualClusterIdE ), outA.write( "\n" );
	line( outA, "skip unequal cluster id", wL ), outA.write( skipUnequalClusterIdE ), outA.write( "\n" );
	line( outA, "rows", wL ), outA.write( rowsE ), outA.write( "\n" );
	line( outA, "cached offset", wL ), outA.write( cachedOffsetE ), outA.write( "\n" );
	line( outA, "cached rows", wL ), outA.write( cachedRowsE ), outA.write( "\n" );
	line( outA, "cached values", wL ), outA.write( cachedValuesE ), outA.write( "\n" );
	line( outA, "merging", wL ), outA.write( mergingE ), outA.write( "\n" );
	line( outA, "symmetric", wL ), outA.write( symmetricE ), outA.write( "\n" );
	line( outA, "data", wL ), dataE.write( outA ), outA.write( "\n" );
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_ClustererCache::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& vcr_ClustererCache::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcr_ClustererCache cL;
	if( !inA.isText() )
	{
		inA.read( cL.skipBothClusteredE ).read( cL.skipEqualClusterIdE ).read( cL.skipUnequalClusterIdE );
		inA.read( cL.rowsE ).read( cL.cachedOffsetE ).read( cL.cachedRowsE ).read( cL.cachedValuesE ).read( cL.mergingE ).read( cL.symmetricE );
		cL.dataE.read( inA );
	}
	else
		readBlock( inA, { "skip both clustered", "skip equal cluster id", "skip unequal cluster id", "rows", "cached offset", "cached rows", "cached values", "merging", "symmetric", "data" },
		           [ & ]( size_t iA )
		{
			switch( iA )
			{
				case 0: inA.read( cL.skipBothClusteredE ); break;
				case 1: inA.read( cL.skipEqualClusterIdE ); break;
				case 2: inA.read( cL.skipUnequalClusterIdE ); break;
				case 3: inA.read( cL.rowsE ); break;
				case 4: inA.read( cL.cachedOffsetE ); break;
				case 5: inA.read( cL.cachedRowsE ); break;
				case 6: inA.read( cL.cachedValuesE ); break;
				case 7: inA.read( cL.mergingE ); break;
				case 8: inA.read( cL.symmetricE ); break;
				default: cL.dataE.read( inA ); break;
			}
		} );
	// caches come back from other processes: the row range and every entry are checked before use
	const int32 wantL = cL.mergingE ? cL.rowsE : cL.cachedRowsE;
	if( cL.rowsE < 0 || cL.cachedOffsetE < 0 || cL.cachedRowsE < 0 || int64( cL.cachedOffsetE ) + cL.cachedRowsE > cL.rowsE || cL.dataE.size() != wantL )
		throw ert_Error( "%s:\ninconsistent rows (rows %i, offset %i, cached %i, data %i)", sigL, cL.rowsE, cL.cachedOffsetE, cL.cachedRowsE, cL.dataE.size() );
	for( int32 kL = 0; kL < cL.dataE.size(); kL++ )
	{
		const ebs_Object* oL = cL.dataE[ kL ].ptr();
		if( oL == nullptr ) continue;
		if( !oL->isKindOf( cid( vcr_IdxSimArr_ID ) ) ) throw ert_Error( "%s:\ndata entry %i is not a row of neighbours", sigL, kL );
		const vcr_IdxSimArr& rL = static_cast< const vcr_IdxSimArr& >( *oL );
		const int32 rowL = kL + ( cL.mergingE ? 0 : cL.cachedOffsetE );
		for( int32 iL = 0; iL < rL.size(); iL++ )
			if( rL[ iL ].idxE < 0 || rL[ iL ].idxE >= cL.rowsE || rL[ iL ].idxE == rowL )
				throw ert_Error( "%s:\nrow %i names neighbour %i outside [0, %i) or itself", sigL, rowL, rL[ iL ].idxE, cL.rowsE );
	}
	operator=( cL );
	return inA;
}

bool vcr_ClustererCache::stored( const vcr_CueInfo& aA, const vcr_CueInfo& bA ) const
{
	return !skipped( skipBothClusteredE, skipEqualClusterIdE, skipUnequalClusterIdE, aA, bA );
}

const vcr_IdxSimArr* vcr_ClustererCache::row( int32 rowA ) const
{
	const int32 kL = rowA - ( mergingE ? 0 : cachedOffsetE );
	if( kL < 0 || kL >= dataE.size() ) return nullptr;
	return static_cast< const vcr_IdxSimArr* >( dataE[ kL ].ptr() );
}

void vcr_ClustererCache::createPartialCache( float thrA, const vcr_CueInfoBase& baseA, int64 partIndexA, int64 partsA, const vcr_ThreadPool&, int32 )
{
	createPartialCache( thrA, baseA, partIndexA, partsA );
}

void vcr_ClustererCache::createPartialCache( float thrA, const vcr_CueInfoBase& baseA, int64 partIndexA, int64 partsA )
{
	rowsE = baseA.size();
	dataE.clear();
	if( partIndexA >= partsA || partIndexA < 0 )
		throw ert_Error( "%s:\npartIndexA (%i) >= partsA (%i)\n",
		                 "void vcr_ClustererCache::createPartialCache( float thrA, const vcr_CueInfoBase& baseA, int64 partIndexA, int64 partsA )", int32( partIndexA ),
		                 int32( partsA ) );
	const int32 startL = int32( std::floor( double( rowsE ) * std::sqrt( double( partIndexA ) / double( partsA ) ) ) );
	const int32 endL = int32( std::floor( double( rowsE ) * std::sqrt( double( partIndexA + 1 ) / double( partsA ) ) ) );
	cachedOffsetE = startL;
	symmetricE = false;
	mergingE = false;
	cachedRowsE = endL - startL;
	dataE.size( cachedRowsE );
	for( int32 kL = 0; kL < cachedRowsE; kL++ ) dataE[ kL ] = vcr_IdxSimArr();
	createRawCache( thrA, baseA, startL, endL - startL );
}

void vcr_ClustererCache::createRawCache( float thrA, const vcr_CueInfoBase& baseA, int32 rowOffsA, int32 rowsA )
{
	const char* const sigL = "void vcr_ClustererCache::createRawCache( const vcr_CueInfoBase& baseA, int32 rowOffsA, int32 rowsA )";
	if( rowOffsA < 0 || rowsA < 0 || baseA.size() < rowOffsA + rowsA ) throw ert_Error( "%s:\nrow range outside source data range\n", sigL );
	if( rowOffsA - cachedOffsetE < 0 || rowOffsA + rowsA - cachedOffsetE > cachedRowsE || dataE.size() < cachedRowsE )
		throw ert_Error( "%s:\nrow range outside target data range\n", sigL );
	if( symmetricE ) throw ert_Error( "%s:\nsymmetricE == true\n", sigL );
	vcr_IdxSimArr scratchL;
	scratchL.reserve( int32( std::floor( double( baseA.size() ) * 0.001 + 0.5 ) ) );
	for( int32 rL = rowOffsA + rowsA - 1; rL >= rowOffsA; rL-- )
	{
		scratchL.clear();
		for( int32 jL = 0; jL < rL; jL++ )
		{
			if( !stored( baseA[ rL ], baseA[ jL ] ) ) continue;
			const float sL = baseA.infoSim( baseA[ rL ], baseA[ jL ] );
			if( sL > thrA ) scratchL.append( vcr_IdxSim{ jL, sL } );
		}
		dataE[ rL - cachedOffsetE ] = scratchL;
	}
}

void vcr_ClustererCache::mergeFrom( vcr_ClustererCache& partialCacheA )
{
	const char* const sigL = "void vcr_ClustererCache::mergeFrom( vcr_ClustererCache& partialCacheA )";
	if( partialCacheA.rowsE == 0 ) return;
	if( partialCacheA.symmetricE && !partialCacheA.isComplete() ) throw ert_Error( "%s:\npartialCacheA is symmetric but not complete", sigL );
	if( !mergingE )
	{
		if( cachedRowsE == 0 )
		{
			cachedOffsetE = 0;
			rowsE = partialCacheA.rowsE;
			dataE.clear();
			dataE.size( rowsE );
		}
		else
		{
			if( dataE.size() != cachedRowsE ) throw ert_Error( "%s:\ndata size mismatch\n", sigL );
			ebs_ObjectArr movedL;
			movedL.size( rowsE );
			for( int32 kL = 0; kL < cachedRowsE; kL++ ) movedL[ kL + cachedOffsetE ] = dataE[ kL ];
			dataE = movedL;
			cachedOffsetE = 0;
		}
		mergingE = true;
		symmetricE = partialCacheA.symmetricE;
	}
	if( rowsE != partialCacheA.rowsE )
		throw ert_Error( "%s:\nRows size mismatch (rowsE = %i, partialCacheA.rows() = %i)\n", sigL, rowsE, partialCacheA.rowsE );
	if( partialCacheA.symmetricE ) cachedValuesE = partialCacheA.cachedValuesE;
	const int32 offL = partialCacheA.mergingE ? 0 : partialCacheA.cachedOffsetE;
	// the rows come from outside: each must land in the table and name only other table rows
	for( int32 kL = 0; kL < partialCacheA.dataE.size(); kL++ )
	{
		const int32 rL = kL + offL;
		if( rL < 0 || rL > rowsE - 1 ) throw ert_Error( "%s:\nRow index (%i) out of range [0, %i]\n", sigL, rL, rowsE - 1 );
		const ebs_Object* oL = partialCacheA.dataE[ kL ].ptr();
		if( oL == nullptr ) continue;
		if( !oL->isKindOf( cid( vcr_IdxSimArr_ID ) ) ) throw ert_Error( "%s:\ndata entry %i is not a row of neighbours", sigL, kL );
		const vcr_IdxSimArr& aL = static_cast< const vcr_IdxSimArr& >( *oL );
		for( int32 iL = 0; iL < aL.size(); iL++ )
			if( aL[ iL ].idxE < 0 || aL[ iL ].idxE >= rowsE || aL[ iL ].idxE == rL )
				throw ert_Error( "%s:\nrow %i names neighbour %i outside [0, %i) or itself", sigL, rL, aL[ iL ].idxE, rowsE );
	}
	for( int32 kL = 0; kL < partialCacheA.dataE.size(); kL++ )
	{
		if( partialCacheA.mergingE && partialCacheA.dataE[ kL ].isEmpty() ) continue;
		const int32 rL = kL + offL;
		if( dataE[ rL ].isEmpty() ) cachedRowsE++;
		dataE[ rL ].hold( partialCacheA.dataE.objectPtr( kL ) );
	}
	partialCacheA.reset();
}

void vcr_ClustererCache::symmetrize()
{
	if( symmetricE ) return;
	if( !isComplete() ) throw ert_Error( "%s:\ncache is incomplete", "void vcr_ClustererCache::symmetrize()" );
	std::vector< int32 > countsL( size_t( rowsE ), 0 );
	for( int32 rL = 0; rL < rowsE; rL++ )
	{
		const vcr_IdxSimArr& aL = rowAt( dataE, rL );
		for( int32 iL = 0; iL < aL.size(); iL++ ) countsL[ size_t( aL[ iL ].idxE ) ]++;
	}
	// rows may be shared with other caches: each gets its own copy before it grows
	std::vector< int32 > fillL( size_t( rowsE ), 0 );
	std::vector< int32 > rawL( size_t( rowsE ), 0 );
	cachedValuesE = 0;
	for( int32 rL = 0; rL < rowsE; rL++ )
	{
		vcr_IdxSimArr copyL( rowAt( dataE, rL ) );
		rawL[ size_t( rL ) ] = copyL.size();
		fillL[ size_t( rL ) ] = copyL.size();
		copyL.ert_TmplArr< vcr_IdxSim >::size( copyL.size() + countsL[ size_t( rL ) ], true );
		dataE[ rL ] = copyL;
		cachedValuesE += copyL.size();
	}
	for( int32 rL = 0; rL < rowsE; rL++ )
		for( int32 iL = 0; iL < rawL[ size_t( rL ) ]; iL++ )
		{
			const vcr_IdxSim pL = rowAt( dataE, rL )[ iL ];
			rowAt( dataE, pL.idxE )[ fillL[ size_t( pL.idxE ) ]++ ] = vcr_IdxSim{ rL, pL.simE };
		}
	symmetricE = true;
}
