#include "esm_OutStream.h"

#include <charconv>
#include <cstdio>
#include "ert_Error.h"

namespace
{
	// "%g" without locale influence
	template< class T > void esm_formatReal( char* bufA, size_t sizeA, T valueA )
	{
		std::to_chars_result resL = std::to_chars( bufA, bufA + sizeA - 1, valueA, std::chars_format::general, 6 );
		*resL.ptr = 0;
	}
}

esm_OutStream::esm_OutStream() : ioTypeE( esm_IO_ASCII ), indentE( 0 ), lineStartE( true )
{
}

esm_OutStream::~esm_OutStream()
{
}

int64 esm_OutStream::sync()
{
	return 0;
}

int64 esm_OutStream::_write( const void* bufA, int64 sizeA )
{
	const char* bufL = static_cast< const char* >( bufA );
	int64 nL = 0;
	while( nL < sizeA && put( bufL[ nL ] ) ) nL++;
	return nL;
}

int64 esm_OutStream::_write( const void* bufA, int64 typeSizeA, int64 sizeA )
{
	return _write( bufA, typeSizeA * sizeA );
}

esm_OutStream& esm_OutStream::operator=( const esm_OutStream& )
{
	return *this;
}

const char* esm_OutStream::fileName() const { return nullptr; }
const char* esm_OutStream::dirName() const { return nullptr; }
int32 esm_OutStream::handle() const { return 0; }

void esm_OutStream::setIOType( esm_IOType ioTypeA )
{
	ioTypeE = ioTypeA;
	indentE = 0;
	lineStartE = true;
}

bool esm_OutStream::put( char charA )
{
	if( isText() )
	{
		if( lineStartE && indentE >= 1 && charA != '\n' )
			for( int32 iL = 0; iL < indentE; iL++ ) _put( '\t' );
		lineStartE = charA == '\n';
	}
	return _put( uint8( charA ) );
}

esm_OutStream& esm_OutStream::endl()
{
	put( '\n' );
	sync();
	return *this;
}

esm_OutStream& esm_OutStream::flush()
{
	sync();
	return *this;
}

esm_OutStream& esm_OutStream::write( const char* stringA )
{
	if( stringA == nullptr ) return *this;
	for( const char* pL = stringA; *pL != 0; pL++ )
		if( !put( *pL ) ) throw ert_Error( "void esm_OutStream::write( const char* stringA ): could not write string '%s'", stringA );
	return *this;
}

void esm_OutStream::writeBinary( const void* bufA, int32 sizeA, const char* errorA )
{
	if( _write( bufA, sizeA ) < sizeA ) throw ert_Error( "%s", errorA );
}

esm_OutStream& esm_OutStream::write( bool boolA )
{
	if( isText() ) return write( boolA ? "true" : "false" );
	uint8 byteL = boolA ? 1 : 0;
	writeBinary( &byteL, 1, "void esm_OutStream::write( bool boolA ): could not write binary value" );
	return *this;
}

#define ESM_WRITE_TEXT( FormatA, ValueA ) \
	do { char bufL[ 32 ]; snprintf( bufL, sizeof( bufL ), FormatA, ValueA ); write( static_cast< const char* >( bufL ) ); } while( 0 )

esm_OutStream& esm_OutStream::write( uint8 uint8A )
{
	if( isText() ) ESM_WRITE_TEXT( "%u", unsigned( uint8A ) );
	else writeBinary( &uint8A, 1, "void esm_OutStream::write( uint8 uint8A ): could not write uint8" );
	return *this;
}

esm_OutStream& esm_OutStream::write( int8 int8A )
{
	if( isText() ) ESM_WRITE_TEXT( "%i", int( int8A ) );
	else writeBinary( &int8A, 1, "void esm_OutStream::write( int8 int8A ): could not write int8" );
	return *this;
}

esm_OutStream& esm_OutStream::write( uint16 uint16A )
{
	if( isText() ) ESM_WRITE_TEXT( "%hu", uint16A );
	else writeBinary( &uint16A, 2, "void esm_OutStream::write( uint16 uint16A ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::write( int16 int16A )
{
	if( isText() ) ESM_WRITE_TEXT( "%hi", int16A );
	else writeBinary( &int16A, 2, "void esm_OutStream::write( int16 int16A ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::write( uint32 uint32A )
{
	if( isText() ) ESM_WRITE_TEXT( "%u", uint32A );
	else writeBinary( &uint32A, 4, "void esm_OutStream::write( uint32 uint32A ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::write( int32 int32A )
{
	if( isText() ) ESM_WRITE_TEXT( "%i", int32A );
	else writeBinary( &int32A, 4, "void esm_OutStream::write( int32 int32A ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::write( int64 int64A )
{
	if( isText() ) ESM_WRITE_TEXT( "%lli", int64A );
	else writeBinary( &int64A, 8, "void esm_OutStream::write( int64 int64A ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::writeHex( uint32 uint32A )
{
	if( isText() ) ESM_WRITE_TEXT( "0X%X", uint32A );
	else writeBinary( &uint32A, 4, "void esm_OutStream::writeHex( uint32 uint32A ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::write( float floatA )
{
	if( isText() )
	{
		char bufL[ 32 ];
		esm_formatReal( bufL, sizeof( bufL ), floatA );
		write( static_cast< const char* >( bufL ) );
	}
	else writeBinary( &floatA, 4, "void esm_OutStream::write( float floatA ): could not write binary value" );
	return *this;
}

esm_OutStream& esm_OutStream::write( double doubleA )
{
	if( isText() )
	{
		char bufL[ 32 ];
		esm_formatReal( bufL, sizeof( bufL ), doubleA );
		write( static_cast< const char* >( bufL ) );
	}
	else writeBinary( &doubleA, 8, "void esm_OutStream::write( double doubleA ): could not write binary value" );
	return *this;
}
