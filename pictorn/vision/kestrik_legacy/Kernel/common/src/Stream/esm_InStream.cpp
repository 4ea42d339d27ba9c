#include "esm_InStream.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "ert_Error.h"
#include "esm_Error.h"

namespace
{
	bool esm_inSet( uint8 byteA, const char* setA )
	{
		if( setA == nullptr ) return false;
		for( ; *setA != 0; setA++ )
			if( uint8( *setA ) == byteA ) return true;
		return false;
	}

	int32 esm_digitValue( uint8 byteA, bool hexA )
	{
		if( byteA >= '0' && byteA <= '9' ) return byteA - '0';
		if( hexA )
		{
			if( byteA >= 'a' && byteA <= 'f' ) return byteA - 'a' + 10;
			if( byteA >= 'A' && byteA <= 'F' ) return byteA - 'A' + 10;
		}
		return -1;
	}

	struct esm_ExtType { const char* extE; esm_IOType typeE; };
	const esm_ExtType esm_extTypesG[] =
	{
		{ "bmp", esm_IO_BMP }, { "jpg", esm_IO_JPG }, { "tif", esm_IO_TIFF }, { "tiff", esm_IO_TIFF },
		{ "pgm", esm_IO_PGM }, { "ppm", esm_IO_PPM }, { "png", esm_IO_PNG }, { "pnm", esm_IO_PNM },
		{ "tga", esm_IO_TGA }, { "jpeg", esm_IO_JPG }, { "gif", esm_IO_GIF }, { "ico", esm_IO_BMP },
		{ "pcx", esm_IO_PCX }
	};
}

esm_InStream::esm_InStream() : ioTypeE( esm_IO_DETECT ), oldBinaryE( false ), lineE( 0 )
{
}

esm_InStream::~esm_InStream()
{
}

int64 esm_InStream::_read( void* bufA, int64 sizeA )
{
	uint8* bufL = static_cast< uint8* >( bufA );
	int64 nL = 0;
	while( nL < sizeA && !eof() ) bufL[ nL++ ] = get();
	return nL;
}

int64 esm_InStream::_peek( void*, int64 )
{
	throw ert_NotImplementedError( "int64 esm_InStream::_peek( void*, int64 ): function is not implemented" );
}

esm_InStream& esm_InStream::operator=( const esm_InStream& )
{
	return *this;
}

const char* esm_InStream::fileName() const { return nullptr; }
const char* esm_InStream::dirName() const { return nullptr; }
int32 esm_InStream::handle() const { return 0; }

uint8 esm_InStream::get()
{
	uint8 byteL = _get();
	if( byteL == '\n' ) lineE++;
	return byteL;
}

void esm_InStream::putBack( uint8 byteA )
{
	if( byteA == '\n' ) lineE--;
	_putBack( byteA );
}

bool esm_InStream::getIfAny( uint8& byteA )
{
	if( eof() ) return false;
	byteA = get();
	return true;
}

void esm_InStream::setIOType( esm_IOType ioTypeA )
{
	if( ioTypeA == esm_IO_DETECT ) ioTypeE = detectIOType();
	else ioTypeE = ioTypeA;
	lineE = 0;
}

esm_IOType esm_InStream::detectIOType()
{
	oldBinaryE = false;
	const char* nameL = fileName();
	if( nameL != nullptr )
	{
		const char* dotL = strrchr( nameL, '.' );
		const char* extL = dotL == nullptr ? "" : dotL + 1;
		size_t lenL = strlen( extL );
		if( lenL >= 1 && lenL <= 5 )
		{
			char lowerL[ 6 ];
			for( size_t iL = 0; iL <= lenL; iL++ ) lowerL[ iL ] = char( tolower( uint8( extL[ iL ] ) ) );
			for( const esm_ExtType& rowL : esm_extTypesG )
				if( strcmp( rowL.extE, lowerL ) == 0 ) return rowL.typeE;
		}
	}

	uint8 readL[ 8 ];
	int32 nL = 0;
	esm_IOType resultL = esm_IO_ASCII;
	auto nextL = [ & ]( uint8& byteA ) -> bool
	{
		if( !getIfAny( byteA ) ) return false;
		readL[ nL++ ] = byteA;
		return true;
	};
	uint8 b0L = 0, bL = 0;
	if( nextL( b0L ) )
	{
		if( b0L == 0x00 )
		{
			if( nextL( bL ) ) resultL = esm_IOType( bL );
			else resultL = esm_IOType( 0 );
		}
		else if( b0L >= 0x01 && b0L <= 0x03 )
		{
			resultL = esm_IOType( b0L + 2 );
			oldBinaryE = true;
		}
		else if( b0L == 'I' || b0L == 'M' )
		{
			const uint8 tiffL[ 2 ][ 3 ] = { { 'I', '*', 0x00 }, { 'M', 0x00, '*' } };
			const uint8* expectL = tiffL[ b0L == 'I' ? 0 : 1 ];
			int32 kL = 0;
			while( kL < 3 && nextL( bL ) && bL == expectL[ kL ] ) kL++;
			if( kL == 3 ) resultL = esm_IO_TIFF;
		}
		else if( b0L == 'B' )
		{
			if( nextL( bL ) && bL == 'M' )
			{
				int32 kL = 0;
				while( kL < 5 && nextL( bL ) ) kL++;
				if( kL == 5 && bL == 0 ) resultL = esm_IO_BMP;
			}
		}
	}
	while( nL > 0 ) putBack( readL[ --nL ] );
	return resultL;
}

void esm_InStream::skip( const char* whiteA, const char* commentA )
{
	uint8 byteL;
	while( getIfAny( byteL ) )
	{
		if( esm_inSet( byteL, commentA ) ) skipTo( '\n' );
		else if( !esm_inSet( byteL, whiteA ) )
		{
			putBack( byteL );
			return;
		}
	}
}

void esm_InStream::skipWhite() { skip( " \t\n\r", nullptr ); }
void esm_InStream::skipBlanks() { skip( " \t", nullptr ); }
void esm_InStream::skipWhiteAndComments() { skip( " \t\n\r", "#" ); }

void esm_InStream::skipTo( uint8 byteA )
{
	uint8 byteL;
	while( getIfAny( byteL ) )
	{
		if( byteL == byteA )
		{
			putBack( byteL );
			return;
		}
	}
}

int32 esm_InStream::readToken( char* bufA, int32 sizeA, const char* stopA )
{
	int32 nL = 0;
	uint8 byteL;
	while( nL < sizeA - 1 && getIfAny( byteL ) )
	{
		if( esm_inSet( byteL, stopA ) )
		{
			putBack( byteL );
			break;
		}
		bufA[ nL++ ] = char( byteL );
	}
	if( sizeA > 0 ) bufA[ nL ] = 0;
	return nL;
}

int32 esm_InStream::peekToken( char* bufA, int32 sizeA, const char* stopA )
{
	int32 nL = readToken( bufA, sizeA, stopA );
	for( int32 iL = nL - 1; iL >= 0; iL-- ) putBack( uint8( bufA[ iL ] ) );
	return nL;
}

bool esm_InStream::tryRead( const char* textA )
{
	if( textA == nullptr ) return true;
	skipWhiteAndComments();
	int32 iL = 0;
	for( ; textA[ iL ] != 0; iL++ )
	{
		uint8 byteL;
		if( !getIfAny( byteL ) ) break;
		if( byteL != uint8( textA[ iL ] ) )
		{
			putBack( byteL );
			break;
		}
	}
	if( textA[ iL ] == 0 ) return true;
	for( int32 kL = iL - 1; kL >= 0; kL-- ) putBack( uint8( textA[ kL ] ) );
	return false;
}

bool esm_InStream::isNext( const char* textA )
{
	if( !tryRead( textA ) ) return false;
	if( textA != nullptr )
		for( int32 kL = int32( strlen( textA ) ) - 1; kL >= 0; kL-- ) putBack( uint8( textA[ kL ] ) );
	return true;
}

void esm_InStream::expect( const char* textA )
{
	if( tryRead( textA ) ) return;
	char bufL[ 64 ];
	int32 nL = 0;
	uint8 byteL;
	while( nL < 63 && getIfAny( byteL ) )
	{
		if( byteL == '\r' || byteL == '\n' )
		{
			putBack( byteL );
			break;
		}
		bufL[ nL++ ] = char( byteL );
	}
	bufL[ nL ] = 0;
	error( "reading  '%s'\nexpected '%s'", bufL, textA );
}

void esm_InStream::readBoolAscii( bool& boolA )
{
	skipWhiteAndComments();
	if( !eof() )
	{
		uint8 byteL = peek();
		if( byteL == '0' || byteL == '1' )
		{
			get();
			boolA = byteL == '1';
			return;
		}
		const char* wordL = nullptr;
		bool valueL = false;
		switch( byteL )
		{
			case 'F': wordL = "FALSE"; valueL = false; break;
			case 'T': wordL = "TRUE"; valueL = true; break;
			case 'f': wordL = "false"; valueL = false; break;
			case 't': wordL = "true"; valueL = true; break;
			default: break;
		}
		if( wordL != nullptr && tryRead( wordL ) )
		{
			boolA = valueL;
			return;
		}
	}
	throw esm_Error( "bool esm_InStream::readBoolAscii( bool& boolA ): could not read boolean from stream" );
}

int32 esm_InStream::readSign()
{
	skipWhiteAndComments();
	if( eof() ) return 1;
	uint8 byteL = peek();
	if( byteL == '+' ) { get(); return 1; }
	if( byteL == '-' ) { get(); return -1; }
	return 1;
}

uint64 esm_InStream::readDigits( bool allowHexA, bool* hexA, int32* countA )
{
	uint64 valueL = 0;
	int32 countL = 0;
	bool hexL = false;
	uint8 byteL = get();
	if( allowHexA && byteL == '0' && !eof() )
	{
		uint8 nextL = peek();
		if( nextL == 'x' || nextL == 'X' )
		{
			get();
			hexL = true;
			byteL = get();
		}
	}
	uint64 baseL = hexL ? 16 : 10;
	for( ;; )
	{
		int32 dL = esm_digitValue( byteL, hexL );
		if( dL < 0 ) break;
		valueL = valueL * baseL + uint64( dL );
		countL++;
		byteL = get();
	}
	// bytes 0 and 1 (0 is also what the end of the data reads as) stay consumed
	if( byteL > 1 ) putBack( byteL );
	if( hexA != nullptr ) *hexA = hexL;
	if( countA != nullptr ) *countA = countL;
	return valueL;
}

uint64 esm_InStream::readUnsignedText()
{
	int32 signL = readSign();
	uint64 valueL = readDigits( true, nullptr, nullptr );
	return signL < 0 ? 0 : valueL;
}

int64 esm_InStream::readSignedText()
{
	int32 signL = readSign();
	uint64 valueL = readDigits( true, nullptr, nullptr );
	return int64( signL < 0 ? uint64( 0 ) - valueL : valueL );
}

double esm_InStream::readRealText()
{
	int32 signL = readSign();
	bool hexL = false;
	double valueL = double( readDigits( true, &hexL, nullptr ) );
	if( hexL ) return signL * valueL;
	if( !eof() && peek() == '.' )
	{
		get();
		int32 nL = 0;
		uint64 fracL = readDigits( false, nullptr, &nL );
		valueL = valueL + double( fracL ) * pow( 0.1, nL );
	}
	int32 expL = 0;
	if( !eof() )
	{
		uint8 byteL = peek();
		if( byteL == 'e' || byteL == 'E' )
		{
			get();
			int32 expSignL = readSign();
			expL = expSignL * int32( readDigits( false, nullptr, nullptr ) );
		}
	}
	double resultL = valueL * signL;
	if( expL != 0 ) resultL *= pow( 10.0, expL );
	return resultL;
}

void esm_InStream::readBinary( void* bufA, int32 sizeA, const char* errorA )
{
	if( _read( bufA, sizeA ) < sizeA ) error( "%s", errorA );
}

esm_InStream& esm_InStream::read( bool& boolA )
{
	if( isText() ) readBoolAscii( boolA );
	else boolA = get() != 0;
	return *this;
}

esm_InStream& esm_InStream::read( uint8& uint8A )
{
	if( isText() ) uint8A = uint8( readUnsignedText() );
	else uint8A = get();
	return *this;
}

esm_InStream& esm_InStream::read( int8& int8A )
{
	if( isText() ) int8A = int8( readSignedText() );
	else int8A = int8( get() );
	return *this;
}

esm_InStream& esm_InStream::read( uint16& uint16A )
{
	if( isText() ) uint16A = uint16( readUnsignedText() );
	else readBinary( &uint16A, 2, "void esm_InStream::read( uint16& uint16A ): could not read binary value" );
	return *this;
}

esm_InStream& esm_InStream::read( int16& int16A )
{
	if( isText() ) int16A = int16( readSignedText() );
	else readBinary( &int16A, 2, "void esm_InStream::read( int16& int16A ): could not read binary value" );
	return *this;
}

esm_InStream& esm_InStream::read( uint32& uint32A )
{
	if( isText() ) uint32A = uint32( readUnsignedText() );
	else readBinary( &uint32A, 4, "void esm_InStream::read( uint32& uint32A ): could not read binary value" );
	return *this;
}

esm_InStream& esm_InStream::read( int32& int32A )
{
	if( isText() ) int32A = int32( readSignedText() );
	else readBinary( &int32A, 4, "void esm_InStream::read( int32& int32A ): could not read binary value" );
	return *this;
}

esm_InStream& esm_InStream::read( int64& int64A )
{
	if( isText() ) int64A = readSignedText();
	else readBinary( &int64A, 8, "void esm_InStream::read( int64& int64A ): could not read binary value" );
	return *this;
}

esm_InStream& esm_InStream::read( float& floatA )
{
	if( isText() ) floatA = float( readRealText() );
	else readBinary( &floatA, 4, "void esm_InStream::read( float& floatA ): could not read binary value" );
	return *this;
}

esm_InStream& esm_InStream::read( double& doubleA )
{
	if( isText() ) doubleA = readRealText();
	else readBinary( &doubleA, 8, "void esm_InStream::read( double& doubleA ): could not read binary value" );
	return *this;
}

void esm_InStream::error( const char* formatA, ... )
{
	char bufL[ 1024 ];
	va_list argsL;
	va_start( argsL, formatA );
	vsnprintf( bufL, sizeof( bufL ), formatA, argsL );
	va_end( argsL );
	bufL[ sizeof( bufL ) - 1 ] = 0;
	const char* headL = "esm_InStream parse error";
	const char* nameL = fileName();
	if( isText() )
	{
		if( nameL != nullptr ) throw ert_Error( "%s in file '%s', line %i:\n%s\n", headL, nameL, lineE + 1, bufL );
		throw ert_Error( "%s in line %i:\n%s\n", headL, lineE + 1, bufL );
	}
	if( nameL != nullptr ) throw ert_Error( "%s in file '%s':\n%s\n", headL, nameL, bufL );
	throw ert_Error( "%s:\n%s\n", headL, bufL );
}
