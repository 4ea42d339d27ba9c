#ifndef EBS_ENUMNAMES_H
#define EBS_ENUMNAMES_H

#include <cstring>
#include "ebs_String.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

/** The text names of an enumeration: namesE[ i ] names the value firstE + i (a null entry
 *  names nothing). parseErrorE is thrown for a text that names no value (a format with one
 *  %s for the text), nameErrorE for a value without a name (a format that may show the value
 *  with one %i). */
template< class EnumA >
class ebs_EnumNames
{
public:
	template< int32 CountA >
	constexpr ebs_EnumNames( const char* const ( &namesA )[ CountA ], int32 firstA,
	                         const char* parseErrorA, const char* nameErrorA )
		: namesE( namesA ), countE( CountA ), firstE( firstA ), parseErrorE( parseErrorA ), nameErrorE( nameErrorA )
	{
	}

	/** the value that textA names */
	EnumA value( const char* textA ) const
	{
		for( int32 iL = 0; iL < countE; iL++ )
			if( namesE[ iL ] != nullptr && strcmp( namesE[ iL ], textA ) == 0 ) return EnumA( firstE + iL );
		throw ert_Error( parseErrorE, textA );
	}

	/** the name of valueA */
	const char* name( EnumA valueA ) const
	{
		// in 64 bits: any 32-bit value minus the first one fits
		const int64 iL = int64( int32( valueA ) ) - int64( firstE );
		if( iL < 0 || iL >= countE || namesE[ iL ] == nullptr ) throw ert_Error( nameErrorE, int32( valueA ) );
		return namesE[ iL ];
	}

private:
	const char* const* namesE;
	int32 countE;
	int32 firstE;
	const char* parseErrorE;
	const char* nameErrorE;
};

/** Specialised for each enumeration whose text forms come from a names table, with
 *  static const ebs_EnumNames< EnumA > namesS; the operators below then read and write it
 *  by name. */
template< class EnumA > struct ebs_EnumText;

template< class EnumA >
concept ebs_NamedEnum = requires { ebs_EnumText< EnumA >::namesS.name( EnumA() ); };

template< ebs_NamedEnum EnumA >
const ebs_String& operator>>( const ebs_String& stringA, EnumA& valueA )
{
	valueA = ebs_EnumText< EnumA >::namesS.value( stringA.cStr() );
	return stringA;
}

template< ebs_NamedEnum EnumA >
ebs_String& operator<<( ebs_String& stringA, EnumA valueA )
{
	stringA = ebs_EnumText< EnumA >::namesS.name( valueA );
	return stringA;
}

/** the name of valueA as a string */
template< ebs_NamedEnum EnumA >
ebs_String ebs_enumName( EnumA valueA )
{
	return ebs_String( ebs_EnumText< EnumA >::namesS.name( valueA ) );
}

/** reads one token and the value it names */
template< ebs_NamedEnum EnumA >
esm_InStream& operator>>( esm_InStream& inA, EnumA& valueA )
{
	ebs_String tokenL;
	tokenL.readToken( inA );
	valueA = ebs_EnumText< EnumA >::namesS.value( tokenL.cStr() );
	return inA;
}

template< ebs_NamedEnum EnumA >
esm_OutStream& operator<<( esm_OutStream& outA, EnumA valueA )
{
	return outA.write( ebs_EnumText< EnumA >::namesS.name( valueA ) );
}

/** an enumeration stored by name in text streams and as its 4-byte value in binary streams */
template< class EnumA >
esm_OutStream& ebs_writeEnumValue( esm_OutStream& outA, EnumA valueA, const char* ( *nameA )( EnumA ) )
{
	if( outA.isText() ) return outA.write( nameA( valueA ) );
	return outA.write( uint32( valueA ) );
}

template< class EnumA >
esm_InStream& ebs_readEnumValue( esm_InStream& inA, EnumA& valueA, EnumA ( *parseA )( const char* ) )
{
	if( inA.isText() )
	{
		ebs_String tokenL;
		tokenL.readToken( inA );
		valueA = parseA( tokenL.cStr() );
		return inA;
	}
	uint32 vL = 0;
	inA.read( vL );
	valueA = EnumA( vL );
	return inA;
}

#endif
