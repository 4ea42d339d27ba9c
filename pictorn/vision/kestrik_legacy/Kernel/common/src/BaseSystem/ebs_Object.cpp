#include "ebs_Object.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include "ebs_Init.h"
#include "ebs_String.h"
#include "esm_InStream.h"
#include "esm_MemStream.h"
#include "esm_OutStream.h"
#include "esm_StreamRef.h"

const ebs_ClassId& ebs_objectClassId()
{
	return ebs_classIdArrG[ ebs_Object_ID & 0xFFF ];
}

void ebs_throwCannotConvert( const char* signatureA, const ebs_Object& fromA, const ebs_ClassId& toA )
{
	throw ert_Error( "%s: cannot convert class '%s&' into '%s&'", signatureA, fromA.classId().nameE, toA.nameE );
}

ebs_Object::~ebs_Object()
{
}

ebs_Object& ebs_Object::operator=( const ebs_Object& )
{
	return *this;
}

bool ebs_Object::operator==( const ebs_Object& objectA ) const
{
	return classId().idE == objectA.classId().idE;
}

const ebs_ClassId& ebs_Object::classId() const
{
	return ebs_objectClassId();
}

esm_OutStream& ebs_Object::write( esm_OutStream& outA ) const
{
	return classId().write( outA );
}

esm_InStream& ebs_Object::read( esm_InStream& inA )
{
	ebs_ClassId cidL;
	try
	{
		cidL.read( inA );
	}
	catch( const ert_Error& errorA )
	{
		inA.error( "esm_InStream& ebs_Object(%s)::read( esm_InStream& inA ): Error reading class id from file. Original error message:\n%s",
		           classId().nameE, errorA.message() );
	}
	if( cidL.isDerivedFrom( ebs_Object_ID ) ) return inA;
	inA.error( "esm_InStream& ebs_Object(%s)::read( esm_InStream& inA ): reading file of class '%s' which is not an object",
	           classId().nameE, cidL.nameE );
}

void ebs_Object::copy( const ebs_Object& objectA )
{
	operator=( objectA );
}

void ebs_Object::loadFileRefs()
{
}

void ebs_Object::clear()
{
}

void ebs_Object::freeWorkMemory()
{
}

ebs_ObjectPtr ebs_Object::clone() const
{
	ebs_ObjectPtr ptrL( ert_handOver( classId().create() ) );
	try
	{
		ptrL->operator=( *this );
	}
	catch( ... )
	{
		ptrL.release();
		throw;
	}
	return ptrL;
}

bool ebs_Object::isKindOf( const ebs_ClassId& cidA ) const
{
	return classId().isDerivedFrom( cidA );
}

void ebs_Object::writeFile( const ert_String& fileNameA, esm_IOType ioTypeA ) const
{
	ert_TmplPtr< esm_OutStream > outL( fileNameA, ioTypeA, true );
	write( *outL );
	outL->sync();
}

void ebs_Object::readFile( const ert_String& fileNameA )
{
	ert_TmplPtr< esm_InStream > inL( fileNameA, esm_IO_DETECT );
	read( *inL );
}

void ebs_Object::toByteArr( ert_TmplArr< uint8 >& arrA, esm_IOType ioTypeA ) const
{
	esm_OutMemStream outL( ioTypeA );
	write( outL );
	int32 sizeL = int32( outL.tellp() );
	const uint8* dataL = outL.data();
	arrA.size( sizeL );
	if( sizeL > 0 ) memcpy( arrA.data(), dataL, size_t( sizeL ) );
}

void ebs_Object::toString( ert_String& strA ) const
{
	ert_TmplArr< uint8 > bytesL;
	toByteArr( bytesL, esm_IO_ASCII );
	int32 nL = 0;
	while( nL < bytesL.size() && bytesL[ nL ] != 0 ) nL++;
	ert_TmplArr< char > textL;
	textL.size( nL + 1 );
	if( nL > 0 ) memcpy( textL.data(), bytesL.data(), size_t( nL ) );
	textL[ nL ] = 0;
	strA = textL.data();
}

void ebs_Object::fromString( const ert_String& strA )
{
	esm_InMemStream inL( strA.cStr(), strA.length() + 1, esm_IO_ASCII );
	read( inL );
}

ebs_ObjectPtr& ebs_ObjectPtr::create( const ebs_ClassId& classIdA )
{
	if( !classIdA.isDerivedFrom( ebs_Object_ID ) )
		throw ert_Error( "ebs_ObjectPtr& ebs_ObjectPtr::create( const ebs_ClassId& classIdA ): '%s' is not derived from ebs_Object",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	assign( ert_handOver( classIdA.create() ) );
	return *this;
}

void ebs_writeVersion( esm_OutStream& outA, const ebs_ClassId& cidA, int32 versionA, bool noLabelA )
{
	if( outA.isText() )
	{
		if( !noLabelA )
		{
			outA.write( cidA.nameE );
			outA.write( " version = " );
		}
		char bufL[ 32 ];
		snprintf( bufL, sizeof( bufL ), "%i.%02i", versionA / 100, versionA % 100 );
		outA.write( static_cast< const char* >( bufL ) );
		outA.write( "\n" );
	}
	else
	{
		outA.write( versionA );
	}
}

int32 ebs_version( esm_InStream& inA, const ebs_ClassId& cidA, int32 versionA, bool noLabelA )
{
	int32 foundL = 0;
	if( inA.isText() )
	{
		if( !noLabelA )
		{
			inA.expect( cidA.nameE );
			inA.expect( "version =" );
		}
		double dL = 0.0;
		inA.read( dL );
		double hundredthsL = std::floor( dL * 100.0 + 0.5 );
		if( !( hundredthsL >= -2147483648.0 && hundredthsL <= 2147483647.0 ) )
			inA.error( "int32 ebs_version( ebs_InStream& inA, const ebs_ClassId& cidA, int32 versionA ): version number %g of class '%s' is out of range", dL, cidA.nameE );
		foundL = int32( hundredthsL );
	}
	else
	{
		inA.read( foundL );
	}
	if( foundL > versionA )
	{
		if( inA.fileName() != nullptr )
			throw ert_Error( "int32 ebs_version( ebs_InStream& inA, const ebs_ClassId& cidA, int32 versionA ):\nreading file '%s' into class '%s'\nversion number '%i' of file is newer than version number '%i' of class",
			                 inA.fileName(), cidA.nameE, foundL, versionA );
		throw ert_Error( "int32 ebs_version( ebs_InStream& inA, const ebs_ClassId& cidA, int32 versionA ):\nreading stream data into class '%s'\nversion number '%i' of stream data is newer than version number '%i' of class",
		                 cidA.nameE, foundL, versionA );
	}
	return foundL;
}
