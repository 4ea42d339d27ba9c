/*
 * Builds the message of the toolkit's exception as a heap string that each object owns alone:
 * copies duplicate the text and the destructor frees it.
 */
#include "vtk_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
	char* vtk_copyText( const char* textA )
	{
		// An error without text stays without text when copied.
		if( textA == nullptr ) return nullptr;
		const size_t sizeL = std::strlen( textA ) + 1;
		char* copyL = static_cast< char* >( std::malloc( sizeL ) );
		if( copyL == nullptr ) throw std::bad_alloc();
		std::memcpy( copyL, textA, sizeL );
		return copyL;
	}
}

vtk_Error::vtk_Error() : messageE( nullptr )
{
}

vtk_Error::vtk_Error( const vtk_Error& errorA ) : messageE( vtk_copyText( errorA.messageE ) )
{
}

vtk_Error::vtk_Error( const char* formatA, ... ) : messageE( nullptr )
{
	const char* nameL = vtk_Error::className();
	const size_t prefixL = std::strlen( nameL ) + 1;
	// the text goes into 1024 bytes; when it does not fit the buffer doubles until it does
	for( size_t sizeL = 1024;; sizeL *= 2 )
	{
		// The prefix has its own 10 bytes, so sizeL counts the text and its terminator: 1023
		// characters fit the first round, 1024 need the second.
		char* bufL = static_cast< char* >( std::malloc( prefixL + sizeL ) );
		if( bufL == nullptr ) throw std::bad_alloc();
		std::memcpy( bufL, nameL, prefixL - 1 );
		bufL[ prefixL - 1 ] = ' ';
		va_list argsL;
		// Restarted in every round, because vsnprintf uses the argument list up.
		va_start( argsL, formatA );
		const int lengthL = std::vsnprintf( bufL + prefixL, sizeL, formatA, argsL );
		va_end( argsL );
		if( lengthL < 0 )
		{
			// On a formatting failure the message is just the class name and the blank.
			bufL[ prefixL ] = '\0';
			messageE = bufL;
			return;
		}
		if( size_t( lengthL ) < sizeL )
		{
			messageE = bufL;
			return;
		}
		std::free( bufL );
	}
}

vtk_Error::~vtk_Error()
{
	std::free( messageE );
}

vtk_Error& vtk_Error::operator=( const vtk_Error& errorA )
{
	if( this == &errorA ) return *this;
	// Copied before the old text is freed, so a failed allocation leaves this error intact.
	char* copyL = vtk_copyText( errorA.messageE );
	std::free( messageE );
	messageE = copyL;
	return *this;
}

const char* vtk_Error::className() const
{
	return "vtk_Error";
}
