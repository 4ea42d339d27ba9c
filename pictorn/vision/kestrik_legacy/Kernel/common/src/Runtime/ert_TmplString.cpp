#include "ert_TmplString.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include "ert_Functions.h"

template<> ert_TmplString< char >& ert_TmplString< char >::insert( int32 positionA, const char* subCStringA )
{
	if( positionA > lengthE || positionA < 0 )
		throw ert_RangeError( "ert_TmplString< T >& ert_TmplString< T >::insert( int32 positionA, const T* subCStringA ): insertion past end of string at position %i;*this: '%s', subString: '%s', length = %i",
		                      positionA, cStr(), subCStringA == nullptr ? "" : subCStringA, lengthE );
	if( subCStringA == nullptr || subCStringA[ 0 ] == 0 ) return *this;
	ert_String tailL = substring( positionA, lengthE - positionA );
	ert_String subL( subCStringA );
	erase( positionA, lengthE - positionA );
	*this += subL;
	*this += tailL;
	return *this;
}

template<> ert_TmplString< char >& ert_TmplString< char >::vformat( const char* formatA, va_list argsA )
{
	ert_TmplArr< char > bufL;
	int32 sizeL = 1024;
	for( ;; )
	{
		bufL.size( sizeL );
		va_list copyL;
		va_copy( copyL, argsA );
		int nL = vsnprintf( bufL.data(), size_t( sizeL ), formatA, copyL );
		va_end( copyL );
		if( nL < 0 )
		{
			bufL[ 0 ] = 0;
			break;
		}
		if( nL < sizeL ) break;
		sizeL *= 2;
	}
	return operator=( bufL.data() );
}

template<> [[gnu::format( printf, 2, 3 )]] ert_TmplString< char >& ert_TmplString< char >::format( const char* formatA, ... )
{
	va_list argsL;
	va_start( argsL, formatA );
	vformat( formatA, argsL );
	va_end( argsL );
	return *this;
}

template<> void ert_TmplString< char >::normalizePath()
{
	normalizeSlashes();
	if( !ert_isAbsolutePath( cStr() ) )
	{
		ert_String fullL = esm_currentDir();
		fullL += "/";
		fullL += *this;
		*this = fullL;
	}

	int32 posL = 0;
	while( find( "/./", posL ) )
	{
		erase( posL, 2 );
	}

	posL = 0;
	while( find( "/../", posL ) )
	{
		int32 slashL = posL - 1;
		while( slashL >= 0 && cStr()[ slashL ] != '/' ) slashL--;
		if( slashL < 0 )
		{
			ert_print( "void ert_TmplString< T >::normalizePath(): processed path contains parent directory string '..' but parent directory cannot be determined" );
			return;
		}
		erase( slashL + 1, posL + 4 - ( slashL + 1 ) );
		posL = slashL;
	}
}

bool ert_isAbsolutePath( const char* pathA )
{
	if( pathA == nullptr ) return false;
	if( pathA[ 0 ] == '/' ) return true;
	bool driveL = ( pathA[ 0 ] >= 'A' && pathA[ 0 ] <= 'Z' ) || ( pathA[ 0 ] >= 'a' && pathA[ 0 ] <= 'z' );
	return driveL && pathA[ 1 ] == ':' && pathA[ 2 ] == '/';
}

bool ebs_strEqual( const char* str1A, const char* str2A )
{
	int32 iL = 0;
	while( str1A[ iL ] != 0 && str1A[ iL ] == str2A[ iL ] ) iL++;
	return str1A[ iL ] == str2A[ iL ];
}

ert_String& esm_currentDir( ert_String& dirA )
{
	ert_TmplArr< char > bufL;
	int32 sizeL = 32;
	for( ;; )
	{
		bufL.size( sizeL );
		if( getcwd( bufL.data(), size_t( sizeL ) ) != nullptr )
		{
			dirA = bufL.data();
			return dirA;
		}
		if( errno != ERANGE ) break;
		sizeL *= 2;
	}
	ert_print( "ert_String esm_currentDir(): cannot determine current directory" );
	dirA = "";
	return dirA;
}

ert_String esm_currentDir()
{
	ert_String dirL;
	return esm_currentDir( dirL );
}
