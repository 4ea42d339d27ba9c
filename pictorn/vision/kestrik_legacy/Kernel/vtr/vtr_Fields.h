#ifndef VTR_FIELDS_H
#define VTR_FIELDS_H

// Labelled fields of the tracking classes' stream forms: in text the label padded with
// blanks to a column, the value and a line end; in binary the bare value. Labels are read
// without their padding.

#include <string>

#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace vtr_fields
{
	inline void label( esm_OutStream& outA, const char* labelA, int32 padA )
	{
		std::string lL( labelA );
		if( int32( lL.size() ) < padA ) lL.append( size_t( padA ) - lL.size(), ' ' );
		outA.write( lL.c_str() );
	}

	template< class T > void value( esm_OutStream& outA, const char* labelA, int32 padA, const T& valueA )
	{
		if( outA.isText() ) label( outA, labelA, padA );
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class T > void value( esm_InStream& inA, const char* labelA, T& valueA )
	{
		if( inA.isText() ) inA.expect( labelA );
		inA.read( valueA );
	}

	/** an object or object reference in its own stream form */
	template< class T > void object( esm_OutStream& outA, const char* labelA, int32 padA, const T& objectA )
	{
		if( outA.isText() ) label( outA, labelA, padA );
		objectA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class T > void object( esm_InStream& inA, const char* labelA, T& objectA )
	{
		if( inA.isText() ) inA.expect( labelA );
		objectA.read( inA );
	}

	/** an optional object: in text read only when its label comes next */
	template< class T > bool optionalObject( esm_InStream& inA, const char* labelA, T& objectA )
	{
		if( inA.isText() && !inA.tryRead( labelA ) ) return false;
		objectA.read( inA );
		return true;
	}
}

#endif
