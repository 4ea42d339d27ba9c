#ifndef VFR_FIELDS_H
#define VFR_FIELDS_H

#include <string>

#include "esm_InStream.h"
#include "esm_OutStream.h"

/** labelled field lines of the recognition classes' text forms (binary streams carry no labels) */
namespace vfr_fields
{
	/** the label padded with blanks to widthA characters */
	inline void label( esm_OutStream& outA, const char* labelA, size_t widthA )
	{
		if( !outA.isText() ) return;
		std::string lL( labelA );
		if( lL.size() < widthA ) lL.resize( widthA, ' ' );
		outA.write( lL.c_str() );
	}

	inline void endLine( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "\n" );
	}

	inline void expectLabel( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}
}

#endif
