#ifndef VCR_FIELDS_H
#define VCR_FIELDS_H

#include <string>
#include <vector>

#include "esm_InStream.h"
#include "esm_OutStream.h"

/** the labelled blocks of the clustering classes' text forms */
namespace vcr_fields
{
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
