#include "esm_MemStream.h"

#include <cstring>
#include "ert_Error.h"

// ---------------------------------------------------------------- input block

esm_InMemStream::esm_InMemStream() : blockE( nullptr ), sizeE( 0 ), indexE( 0 )
{
}

esm_InMemStream::esm_InMemStream( const void* blockA, int64 sizeA, esm_IOType ioTypeA ) : esm_InMemStream()
{
	open( blockA, sizeA, ioTypeA );
}

esm_InMemStream::~esm_InMemStream()
{
	close();
}

bool esm_InMemStream::open( const void* blockA, int64 sizeA, esm_IOType ioTypeA )
{
	close();
	if( blockA == nullptr )
		throw ert_Error( "bool esm_InMemStream::open( const void* blockA, int64 sizeA, esm_IOType ioTypeA  ): blockA is NULL" );
	blockE = static_cast< const uint8* >( blockA );
	sizeE = sizeA < 0 ? 0 : sizeA;
	indexE = 0;
	setIOType( ioTypeA );
	return true;
}

void esm_InMemStream::close()
{
	blockE = nullptr;
	sizeE = 0;
	indexE = 0;
}

uint8 esm_InMemStream::_get()
{
	if( indexE < sizeE ) return blockE[ indexE++ ];
	if( blockE == nullptr ) throw ert_Error( "uint8 esm_InMemStream::_get(): stream is closed" );
	return 0;
}

uint8 esm_InMemStream::_peek()
{
	if( indexE < sizeE ) return blockE[ indexE ];
	if( blockE == nullptr ) throw ert_Error( "uint8 esm_InMemStream::_peek(): stream is closed" );
	return 0;
}

void esm_InMemStream::_putBack( uint8 )
{
	seekg( -1, 1 );
}

int64 esm_InMemStream::_read( void* bufA, int64 sizeA )
{
	int64 kL = _peek( bufA, sizeA );
	indexE += kL;
	return kL;
}

int64 esm_InMemStream::_peek( void* bufA, int64 sizeA )
{
	int64 kL = sizeE - indexE;
	if( sizeA < kL ) kL = sizeA;
	if( kL <= 0 ) return 0;
	memcpy( bufA, blockE + indexE, size_t( kL ) );
	return kL;
}

int64 esm_InMemStream::seekg( int64 indexA, int32 seekTypeA )
{
	switch( seekTypeA )
	{
		case 0: indexE = indexA < 0 ? 0 : indexA; break;
		case 1: return seekg( indexE + indexA, 0 );
		case 2: return seekg( sizeE + indexA, 0 );
		default: break;
	}
	return indexE;
}

// ---------------------------------------------------------------- output blocks

esm_OutMemStream::esm_OutMemStream() : dataE( nullptr ), blockSizeE( 0 ), indexE( 0 ), fullBlocksE( 0 )
{
}

esm_OutMemStream::esm_OutMemStream( esm_IOType ioTypeA ) : esm_OutMemStream()
{
	open( ioTypeA );
}

esm_OutMemStream::~esm_OutMemStream()
{
	close();
}

void esm_OutMemStream::appendBlock( int64 capacityA )
{
	if( blocksE.size() > 0 ) fullBlocksE += blockSizeE;
	ert_TmplArr< uint8 >& blockL = blocksE.insert( blocksE.size() )->valueE;
	blockL.size( int32( capacityA ) );
	dataE = blockL.data();
	blockSizeE = capacityA;
	indexE = 0;
}

bool esm_OutMemStream::open( esm_IOType ioTypeA )
{
	close();
	appendBlock( BLOCK_SIZE );
	setIOType( ioTypeA );
	return true;
}

void esm_OutMemStream::close()
{
	dataE = nullptr;
	blockSizeE = 0;
	indexE = 0;
	fullBlocksE = 0;
	blocksE.clear();
}

bool esm_OutMemStream::_put( uint8 byteA )
{
	if( indexE < blockSizeE )
	{
		dataE[ indexE++ ] = byteA;
		return true;
	}
	if( dataE == nullptr ) throw ert_Error( "bool esm_OutMemStream::_put( uint8 byteA ): stream is closed" );
	appendBlock( BLOCK_SIZE );
	dataE[ indexE++ ] = byteA;
	return true;
}

int64 esm_OutMemStream::_write( const void* bufA, int64 sizeA )
{
	const uint8* bufL = static_cast< const uint8* >( bufA );
	if( sizeA <= 0 ) return 0;
	int64 doneL = 0;
	for( ;; )
	{
		int64 roomL = blockSizeE - indexE;
		if( sizeA - doneL <= roomL )
		{
			memcpy( dataE + indexE, bufL + doneL, size_t( sizeA - doneL ) );
			indexE += sizeA - doneL;
			return sizeA;
		}
		if( dataE == nullptr )
			throw ert_Error( "int64 esm_OutMemStream::_write( const void* bufA, int64 sizeA ): stream is closed" );
		memcpy( dataE + indexE, bufL + doneL, size_t( roomL ) );
		indexE += roomL;
		doneL += roomL;
		appendBlock( BLOCK_SIZE );
	}
}

int64 esm_OutMemStream::seekp( int64, int32 )
{
	throw ert_NotImplementedError( "int64 esm_OutMemStream::seekp( int64, int32 ): the function is not available for output memory stream" );
}

int64 esm_OutMemStream::tellp() const
{
	return fullBlocksE + indexE;
}

const uint8* esm_OutMemStream::data()
{
	if( blocksE.size() > 1 )
	{
		int64 totalL = fullBlocksE + blockSizeE;
		int64 countL = tellp();
		ert_TmplArr< uint8 > joinedL;
		joinedL.size( int32( totalL ) );
		int64 atL = 0;
		ert_TmplListElement< ert_TmplArr< uint8 > >* elemL = blocksE.first();
		for( int32 iL = 0; iL < blocksE.size(); iL++, elemL = elemL->nextE )
		{
			memcpy( joinedL.data() + atL, elemL->valueE.data(), size_t( elemL->valueE.size() ) );
			atL += elemL->valueE.size();
		}
		blocksE.clear();
		fullBlocksE = 0;
		ert_TmplArr< uint8 >& blockL = blocksE.insert( 0 )->valueE;
		blockL = joinedL;
		dataE = blockL.data();
		blockSizeE = totalL;
		indexE = countL;
	}
	return dataE;
}
