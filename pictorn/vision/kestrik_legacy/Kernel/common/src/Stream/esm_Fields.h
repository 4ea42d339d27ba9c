#ifndef ESM_FIELDS_H
#define ESM_FIELDS_H

#include <string>
#include <vector>

#include "esm_InStream.h"
#include "esm_OutStream.h"

/** labelled field lines of text stream forms (binary streams carry no labels) */
namespace esm_fields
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

	/** "label = " indented by one level and padded to widthA */
	inline void line( esm_OutStream& outA, const char* labelA, size_t widthA )
	{
		std::string lL = std::string( "\t" ) + labelA;
		if( lL.size() < widthA + 1 ) lL.resize( widthA + 1, ' ' );
		outA.write( ( lL + "= " ).c_str() );
	}

	/** passes over the labels until "}"; each label present is followed by "=" and its value; a
	 *  pass reading nothing fails */
	template< class F > void readBlock( esm_InStream& inA, const std::vector< const char* >& labelsA, F readA )
	{
		inA.expect( "{" );
		while( !inA.tryRead( "}" ) )
		{
			bool anyL = false;
			for( size_t iL = 0; iL < labelsA.size(); iL++ )
			{
				if( !inA.tryRead( labelsA[ iL ] ) ) continue;
				inA.expect( "=" );
				readA( iL );
				anyL = true;
			}
			if( !anyL ) inA.error( "'}' expected" );
		}
	}
}

#endif
