/*
 * Builds exception messages on the heap and mirrors the latest formatted one in a static
 * last-error buffer. Destroying any ert_Error empties that buffer, so its text must be fetched
 * while the error is alive.
 */
#include "ert_Error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
	char lastErrorG[ 1024 ];

	char* ert_emptyText()
	{
		// A heap array even for empty text, so that delete[] on messageE is valid.
		char* textL = new char[ 1 ];
		textL[ 0 ] = 0;
		return textL;
	}
}

void ert_setLastError( const char* textA )
{
	if( textA == nullptr ) textA = "";
	strncpy( lastErrorG, textA, sizeof( lastErrorG ) );
	lastErrorG[ sizeof( lastErrorG ) - 1 ] = 0;
}

const char* ert_lastError()
{
	return lastErrorG;
}

ert_Error::ert_Error() : messageE( ert_emptyText() )
{
}

ert_Error::ert_Error( const ert_Error& errorA ) : messageE( ert_emptyText() )
{
	operator=( errorA );
}

ert_Error::ert_Error( const char* formatA, ... ) : messageE( ert_emptyText() )
{
	va_list argsL;
	va_start( argsL, formatA );
	// During base construction className yields "ert_Error"; derived classes call vformat from
	// their own constructors to get their own name.
	vformat( formatA, argsL );
	va_end( argsL );
}

ert_Error::~ert_Error()
{
	delete[] messageE;
	lastErrorG[ 0 ] = 0;
}

ert_Error& ert_Error::operator=( const ert_Error& errorA )
{
	if( &errorA == this ) return *this;
	size_t lenL = strlen( errorA.messageE );
	// Allocating before the delete keeps the old message intact if new throws.
	char* textL = new char[ lenL + 1 ];
	memcpy( textL, errorA.messageE, lenL + 1 );
	delete[] messageE;
	messageE = textL;
	return *this;
}

const char* ert_Error::className() const
{
	return "ert_Error";
}

void ert_Error::vformat( const char* formatA, va_list argsA )
{
	delete[] messageE;
	messageE = nullptr;
	const char* nameL = className();
	size_t nameLenL = strlen( nameL );
	size_t sizeL = 1024;
	for( ;; )
	{
		char* bufL = new char[ sizeL ];
		size_t prefixL = nameLenL + 1 < sizeL ? nameLenL + 1 : sizeL - 1;
		memcpy( bufL, nameL, prefixL - 1 );
		bufL[ prefixL - 1 ] = ' ';
		// Each pass consumes its argument list, so a retry needs a fresh copy.
		va_list copyL;
		va_copy( copyL, argsA );
		int nL = vsnprintf( bufL + prefixL, sizeL - prefixL, formatA, copyL );
		va_end( copyL );
		if( nL >= 0 && prefixL + size_t( nL ) < sizeL && prefixL == nameLenL + 1 )
		{
			messageE = bufL;
			break;
		}
		delete[] bufL;
		if( nL < 0 )
		{
			messageE = ert_emptyText();
			break;
		}
		// With a 10-character prefix, 2000 characters of text fail at 1024 and fit at 2048.
		sizeL *= 2;
	}
	ert_setLastError( messageE );
}
