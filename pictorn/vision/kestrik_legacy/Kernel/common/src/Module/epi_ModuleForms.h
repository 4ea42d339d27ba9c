#ifndef EPI_MODULEFORMS_H
#define EPI_MODULEFORMS_H

// Pieces of the modules' stream forms: item ids and enumerations under padded keys, the end
// line of a module's text form, and the check that a carrier holds an item.

#include <string>

#include "ebs_ClassId.h"
#include "ebs_ObjectRef.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

inline void epi_writeEndOf( esm_OutStream& outA, const ebs_ClassId& cidA )
{
	if( !outA.isText() ) return;
	outA.write( "#### END OF " );
	outA.write( cidA.nameE );
	outA.write( " ####\n" );
}

/** one id setting: the padded key and the id's name in text, an int32 in binary */
inline void epi_writeId( esm_OutStream& outA, const char* keyA, epi_DCRID idA )
{
	if( outA.isText() )
	{
		outA.write( keyA );
		outA.write( epi_name( idA ) );
		outA.write( "\n" );
	}
	else outA.write( int32( idA ) );
}

// the key without its padding
inline std::string epi_bareKey( const char* keyA )
{
	std::string kL( keyA );
	size_t eL = kL.find( '=' );
	if( eL != std::string::npos ) kL = kL.substr( 0, eL );
	while( !kL.empty() && kL.back() == ' ' ) kL.pop_back();
	return kL + " =";
}

inline void epi_readId( esm_InStream& inA, const char* keyA, epi_DCRID& idA )
{
	if( inA.isText() )
	{
		inA.expect( epi_bareKey( keyA ).c_str() );
		ebs_String tokenL;
		tokenL.readToken( inA );
		idA = epi_dcrId( tokenL.cStr() );
	}
	else
	{
		int32 vL = 0;
		inA.read( vL );
		idA = epi_DCRID( uint32( vL ) );
	}
}

template< class Enum >
inline void epi_writeEnum( esm_OutStream& outA, const char* keyA, Enum valueA )
{
	if( outA.isText() )
	{
		outA.write( keyA );
		outA << valueA;
		outA.write( "\n" );
	}
	else outA.write( int32( valueA ) );
}

template< class Enum >
inline void epi_readEnum( esm_InStream& inA, const char* keyA, Enum& valueA )
{
	if( inA.isText() )
	{
		inA.expect( epi_bareKey( keyA ).c_str() );
		inA >> valueA;
	}
	else
	{
		int32 vL = 0;
		inA.read( vL );
		valueA = Enum( uint32( vL ) );
	}
}

inline void epi_requireItem( const epi_CommonDCR& carrierA, uint32 idA, const char* formatA )
{
	if( !carrierA.contains( idA ) ) throw ert_Error( formatA, epi_name( epi_DCRID( idA ) ) );
}

/** the old file-pointer form of a referenced object (a file name), taken into a file reference */
inline void epi_readOldFileRef( esm_InStream& inA, ebs_ObjectFRef& refA )
{
	ebs_ObjectFRPtr oldL;
	oldL.read( inA );
	refA = ebs_ObjectFRef();
	refA.filePtr() = oldL;
}

#endif
