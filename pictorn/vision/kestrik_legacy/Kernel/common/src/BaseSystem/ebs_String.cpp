#include "ebs_String.h"

#include "ebs_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& ebs_String::classId() const
{
	return ebs_classIdArrG[ ebs_String_ID & 0xFFF ];
}

esm_OutStream& ebs_String::write( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( "\"" );
		outA.write( cStr() );
		outA.write( "\"" );
	}
	else
	{
		outA.write( cStr() );
		outA.write( uint8( 0 ) );
	}
	return outA;
}

esm_OutStream& ebs_String::writeText( esm_OutStream& outA ) const
{
	outA.write( cStr() );
	return outA;
}

esm_InStream& ebs_String::read( esm_InStream& inA )
{
	clear();
	uint8 stopL = 0;
	if( inA.isText() )
	{
		inA.expect( "\"" );
		stopL = '"';
	}
	while( !inA.eof() )
	{
		uint8 byteL = inA.get();
		if( byteL == stopL ) break;
		*this += char( byteL );
	}
	return inA;
}

esm_InStream& ebs_String::readToken( esm_InStream& inA )
{
	clear();
	inA.skipWhite();
	while( !inA.eof() )
	{
		uint8 byteL = inA.get();
		if( byteL == ' ' || byteL == '\t' || byteL == '\n' || byteL == '\r' )
		{
			inA.putBack( byteL );
			break;
		}
		*this += char( byteL );
	}
	return inA;
}

esm_InStream& ebs_String::readLine( esm_InStream& inA )
{
	clear();
	while( !inA.eof() )
	{
		uint8 byteL = inA.get();
		if( byteL == '\n' ) break;
		if( byteL != '\r' ) *this += char( byteL );
	}
	return inA;
}

esm_InStream& ebs_String::readUntil( esm_InStream& inA, uint8 stopA )
{
	clear();
	inA.skipWhite();
	while( !inA.eof() )
	{
		uint8 byteL = inA.get();
		if( byteL == stopA )
		{
			inA.putBack( byteL );
			break;
		}
		*this += char( byteL );
	}
	return inA;
}
