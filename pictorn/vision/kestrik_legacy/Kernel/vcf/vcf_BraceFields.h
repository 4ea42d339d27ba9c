#ifndef VCF_BRACEFIELDS_H
#define VCF_BRACEFIELDS_H

// The braces form of a class body: in text "{", one "label = value" line per field (the label
// and " = " padded with blanks to a common column), "}"; the labels are read in any order and
// each is optional; in binary the bare values in field order.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace vcf_braces
{
	struct Field
	{
		const char* label;
		std::function< void( esm_OutStream& ) > write;
		std::function< void( esm_InStream& ) > read;
	};

	/** padA: the column the value starts at (0: right after " = ") */
	inline void write( esm_OutStream& outA, const std::vector< Field >& fieldsA, int32 padA = 0 )
	{
		if( !outA.isText() )
		{
			for( const Field& fL : fieldsA ) fL.write( outA );
			return;
		}
		outA.write( "{\n" );
		outA.incIndent();
		for( const Field& fL : fieldsA )
		{
			std::string lL = std::string( fL.label ) + " = ";
			if( int32( lL.size() ) < padA ) lL.append( size_t( padA ) - lL.size(), ' ' );
			outA.write( lL.c_str() );
			fL.write( outA );
			outA.write( "\n" );
		}
		outA.decIndent();
		outA.write( "}\n" );
	}

	inline void read( esm_InStream& inA, const std::vector< Field >& fieldsA )
	{
		if( !inA.isText() )
		{
			for( const Field& fL : fieldsA ) fL.read( inA );
			return;
		}
		// longer labels first, so that a label never matches the start of another ("step", "steps")
		std::vector< const Field* > orderL;
		for( const Field& fL : fieldsA ) orderL.push_back( &fL );
		std::stable_sort( orderL.begin(), orderL.end(), []( const Field* aA, const Field* bA ) { return std::strlen( aA->label ) > std::strlen( bA->label ); } );
		inA.expect( "{" );
		while( !inA.tryRead( "}" ) )
		{
			bool anyL = false;
			for( const Field* fL : orderL )
				if( inA.tryRead( fL->label ) )
				{
					inA.expect( "=" );
					fL->read( inA );
					anyL = true;
					break;
				}
			if( !anyL ) inA.error( "'}' expected" );
		}
	}

	template< class T > Field value( const char* labelA, T& valueA )
	{
		return Field{ labelA, [ &valueA ]( esm_OutStream& outA ) { outA.write( valueA ); }, [ &valueA ]( esm_InStream& inA ) { inA.read( valueA ); } };
	}

	/** an object (or anything with write and read) in its own stream form */
	template< class T > Field member( const char* labelA, T& objectA )
	{
		return Field{ labelA, [ &objectA ]( esm_OutStream& outA ) { objectA.write( outA ); }, [ &objectA ]( esm_InStream& inA ) { objectA.read( inA ); } };
	}
}

#endif
