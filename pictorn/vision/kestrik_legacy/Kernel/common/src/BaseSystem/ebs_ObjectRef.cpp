#include "ebs_ObjectRef.h"

#include <cstring>
#include "ebs_FileFunctions.h"
#include "ebs_Init.h"
#include "ert_Functions.h"
#include "esm_Error.h"
#include "esm_FStream.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "esm_StreamRef.h"

namespace
{
	const char* const PATH_VARIABLE = "ZUL_PATH";

	bool ebs_isDotRelative( const ebs_String& nameA )
	{
		return nameA.length() >= 2 && nameA.cStr()[ 0 ] == '.' && ( nameA.cStr()[ 1 ] == '/' || nameA.cStr()[ 1 ] == '\\' );
	}

	/** a "./" relative name resolved against dirA */
	ebs_String ebs_besideDir( const char* dirA, const ebs_String& nameA )
	{
		ebs_String pathL( dirA );
		pathL += "/";
		pathL += nameA.cStr() + 2;
		return pathL;
	}

	/** the object a reference holds, checked to be of class cidA */
	template< class Obj > Obj& ebs_checkedObject( Obj* objectA, const ebs_ClassId& cidA, const char* signatureA )
	{
		if( objectA == nullptr ) throw ert_Error( "%s: cidA = %s no object is referenced", signatureA, cidA.nameE );
		if( !objectA->isKindOf( cidA ) ) throw ert_Error( "%s: cannot cast '%s&' to '%s&'", signatureA, objectA->classId().nameE, cidA.nameE );
		return *objectA;
	}

	/** up to 64 bytes of what follows, as text, for error messages */
	void ebs_readSample( esm_InStream& inA, char* bufA )
	{
		int32 nL = 0;
		while( nL < 64 && !inA.eof() ) bufA[ nL++ ] = char( inA.get() );
		bufA[ nL ] = 0;
	}

	/** next item of a text stream is a double quote */
	bool ebs_quoteNext( esm_InStream& inA )
	{
		if( !inA.isText() ) return false;
		inA.skipWhiteAndComments();
		return !inA.eof() && inA.peek() == '"';
	}

	/** reads a quoted file name into ptrA (slashes normalised) */
	ebs_String ebs_readRefName( ebs_ObjectFRPtr& ptrA, esm_InStream& inA )
	{
		ebs_String nameL;
		nameL.read( inA );
		nameL.normalizeSlashes();
		ptrA.setFileName( nameL.cStr() );
		return nameL;
	}

	/** opens a file for reading with type detection; null when it cannot be opened */
	ert_TmplPtr< esm_InStream > ebs_openIfPossible( const ebs_String& pathA )
	{
		ert_TmplPtr< esm_InStream > inL;
		if( pathA.length() == 0 ) return inL;
		esm_InFStream* fileL = new esm_InFStream();
		inL = ert_handOver( fileL );
		try
		{
			fileL->open( pathA, esm_IO_DETECT );
		}
		catch( const esm_Error& )
		{
			inL.release();
		}
		return inL;
	}
}

// ---------------------------------------------------------------- ebs_ObjectRef

ebs_ObjectRef::ebs_ObjectRef()
{
}

ebs_ObjectRef::ebs_ObjectRef( const ebs_ClassId& classIdA )
{
	objectE.create( classIdA );
}

ebs_ObjectRef::ebs_ObjectRef( const ebs_Object& objectA )
{
	objectE = objectA.clone();
}

ebs_ObjectRef::ebs_ObjectRef( const ebs_ObjectRef& refA )
{
	if( !refA.objectE.isNull() ) objectE = refA.objectE->clone();
}

ebs_ObjectRef::~ebs_ObjectRef()
{
}

bool ebs_ObjectRef::operator==( const ebs_Object& objectA ) const
{
	return !objectE.isNull() && *objectE == objectA;
}

ebs_Object& ebs_ObjectRef::operator=( const ebs_Object& objectA )
{
	ebs_ObjectPtr copyL = objectA.clone();
	objectE = copyL;
	return *objectE;
}

ebs_ObjectRef& ebs_ObjectRef::operator=( const ebs_ObjectRef& refA )
{
	if( &refA == this ) return *this;
	if( refA.objectE.isNull() ) objectE.release();
	else objectE = refA.objectE->clone();
	return *this;
}

ebs_ObjectRef& ebs_ObjectRef::operator=( const ebs_ObjectFRef& refA )
{
	if( refA.isEmpty() )
	{
		objectE.release();
		return *this;
	}
	ebs_Object* objL = refA.object();
	if( objL == nullptr ) objectE.release();
	else objectE = objL->clone();
	return *this;
}

bool ebs_ObjectRef::operator==( const ebs_ObjectRef& refA ) const
{
	if( objectE.ptr() == refA.objectE.ptr() ) return true;
	if( objectE.isNull() || refA.objectE.isNull() ) return false;
	return *objectE == *refA.objectE;
}

ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA )
{
	return ebs_checkedObject( objectE.ptr(), cidA, "ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA )" );
}

const ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA ) const
{
	return ebs_checkedObject( objectE.ptr(), cidA, "const ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA ) const" );
}

const ebs_ClassId& ebs_ObjectRef::classId() const
{
	return ebs_classIdArrG[ ebs_ObjectRef_ID & 0xFFF ];
}

esm_OutStream& ebs_ObjectRef::write( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( "ebs_ObjectRef" );
		outA.write( " to " );
		if( objectE.isNull() ) outA.write( "NULL " );
		else objectE->write( outA );
	}
	else
	{
		classId().write( outA );
		outA.write( !objectE.isNull() );
		if( !objectE.isNull() ) objectE->write( outA );
	}
	return outA;
}

esm_InStream& ebs_ObjectRef::read( esm_InStream& inA )
{
	const char* sigL = "ebs_ObjectRef& ebs_ObjectRef::read( esm_InStream& inA )";
	if( ebs_quoteNext( inA ) )
	{
		ebs_String nameL;
		nameL.read( inA );
		ebs_String pathL;
		if( inA.dirName() != nullptr && ebs_isDotRelative( nameL ) )
		{
			pathL = ebs_besideDir( inA.dirName(), nameL );
		}
		else
		{
			pathL = ebs_findFile( nameL.cStr(), PATH_VARIABLE, 4, nullptr );
		}
		readFile( pathL.cStr() );
		return inA;
	}
	if( inA.isText() && inA.tryRead( "NULL" ) )
	{
		objectE.release();
		return inA;
	}
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	if( cidL.idE == 0 )
	{
		char bufL[ 65 ];
		ebs_readSample( inA, bufL );
		inA.error( "%s:\nCould not detect class ID.\nUnknown data format.\n...reading:\n%s", sigL, bufL );
	}
	if( cidL.idE == ebs_ObjectFRef_ID )
	{
		ebs_ObjectFRef refL;
		refL.read( inA );
		operator=( refL );
		return inA;
	}
	if( cidL.idE == ebs_ObjectRef_ID )
	{
		objectE.release();
		cidL.read( inA );
		if( inA.isText() )
		{
			inA.expect( "to" );
			if( inA.tryRead( "NULL" ) ) return inA;
		}
		else
		{
			bool heldL = false;
			inA.read( heldL );
			if( !heldL ) return inA;
		}
	}
	ebs_ObjectFRPtr loaderL;
	loaderL.load( inA );
	objectE = loaderL.heldObject();
	return inA;
}

void ebs_ObjectRef::readFile( const char* fileNameA )
{
	ert_TmplPtr< esm_InStream > inL( ert_String( fileNameA ), esm_IO_DETECT );
	read( *inL );
}

// ---------------------------------------------------------------- file reference pointers

template< class T > esm_OutStream& ebs_TmplFileRefPtr< T >::write( esm_OutStream& outA ) const
{
	fileNameE.writeText( outA );
	outA.write( "\n" );
	return outA;
}

template< class T > esm_InStream& ebs_TmplFileRefPtr< T >::read( esm_InStream& inA )
{
	objectE.release();
	fileNameE.clear();
	if( inA.isText() ) inA.skipBlanks();
	ebs_String nameL;
	nameL.readLine( inA );
	setFileName( nameL.cStr() );
	return inA;
}

template< class T > void ebs_TmplFileRefPtr< T >::fileName( const char* fileNameA )
{
	setFileName( fileNameA );
	load();
}

template< class T > void ebs_TmplFileRefPtr< T >::load()
{
	ebs_String pathL = ebs_findFile( fileNameE.cStr(), PATH_VARIABLE, 4, nullptr );
	ert_TmplPtr< esm_InStream > inL = ebs_openIfPossible( pathL );
	if( inL.isNull() ) objectE.release();
	else load( *inL );
}

template class ebs_TmplFileRefPtr< ebs_Object >;

ebs_ObjectFRPtr& ebs_ObjectFRPtr::operator=( const ebs_ObjectFRPtr& ptrA )
{
	if( &ptrA == this ) return *this;
	fileNameE = ptrA.fileNameE;
	objectE = ptrA.objectE;
	refDirE = ptrA.refDirE;
	return *this;
}

esm_InStream& ebs_ObjectFRPtr::load( esm_InStream& inA ) const
{
	const char* sigL = "esm_InStream& ebs_ObjectFRPtr::load( esm_InStream& inA ) const";
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	if( cidL.idE == ebs_ObjectFRef_ID )
	{
		ebs_ObjectFRef refL;
		refL.read( inA );
		objectE = refL.object();
		return inA;
	}
	if( cidL.idE != 0 )
	{
		ebs_ObjectPtr ptrL;
		ptrL.create( cidL );
		objectE = ptrL;
		ptrL->read( inA );
		return inA;
	}
	if( !inA.isText() )
	{
		if( inA.fileName() != nullptr ) throw ert_Error( "%s: could not detect format of binary file '%s'", sigL, inA.fileName() );
		throw ert_Error( "%s: could not detect stream format", sigL );
	}
	char lineL[ 256 ];
	int32 nL = 0;
	while( nL < 255 && !inA.eof() )
	{
		uint8 byteL = inA.get();
		if( byteL == '\n' ) break;
		lineL[ nL++ ] = char( byteL );
	}
	lineL[ nL ] = 0;
	if( inA.fileName() != nullptr )
		throw ert_Error( "%s: Could not detect format of ascii file '%s'\nCurrent line read:\n%s", sigL, inA.fileName(), lineL );
	throw ert_Error( "%s: Could not detect format of ascii stream\nCurrent line read:\n%s", sigL, lineL );
}

void ebs_ObjectFRPtr::load()
{
	ebs_String pathL;
	if( refDirE.length() > 0 && ebs_isDotRelative( fileNameE ) )
	{
		pathL = ebs_besideDir( refDirE.cStr(), fileNameE );
	}
	else
	{
		pathL = ebs_findFile( fileNameE.cStr(), PATH_VARIABLE, 4, nullptr );
	}
	ert_String extL = ebs_fileExtension( pathL );
	const char* classNameL = ebs_classNameForExtension( extL.cStr() );
	if( strcmp( classNameL, "ebs_NoClass" ) != 0 )
	{
		ebs_ObjectPtr ptrL;
		ptrL.create( ebs_classId( classNameL ) );
		objectE = ptrL;
		ptrL->readFile( pathL );
		return;
	}
	ert_TmplPtr< esm_InStream > inL = ebs_openIfPossible( pathL );
	if( !inL.isNull() ) load( *inL );
	else if( fileNameE.length() > 0 ) objectE.release();
}

// ---------------------------------------------------------------- ebs_ObjectFRef

bool ebs_ObjectFRef::operator==( const ebs_Object& objectA ) const
{
	if( isEmpty() ) return false;
	ebs_Object* objL = ptrE.object();
	return objL != nullptr && *objL == objectA;
}

const ebs_ClassId& ebs_ObjectFRef::classId() const
{
	return ebs_classIdArrG[ ebs_ObjectFRef_ID & 0xFFF ];
}

ebs_ObjectFRef& ebs_ObjectFRef::operator=( const ebs_Object& objectA )
{
	ptrE.releaseObject();
	ptrE.setFileName( "" );
	ptrE.hold( objectA.clone() );
	return *this;
}

ebs_ObjectFRef& ebs_ObjectFRef::operator=( const ebs_ObjectRef& refA )
{
	ptrE.releaseObject();
	ptrE.setFileName( "" );
	if( refA.ptr() != nullptr ) ptrE.hold( refA.ptr()->clone() );
	return *this;
}

ebs_ObjectFRef& ebs_ObjectFRef::operator=( const ebs_ObjectFRef& refA )
{
	if( &refA == this ) return *this;
	ebs_Object* objL = refA.ptrE.heldObject();
	if( objL != nullptr ) ptrE.hold( objL->clone() );
	else ptrE.releaseObject();
	ptrE.setFileName( refA.ptrE.fileName().cStr() );
	ptrE.refDir( refA.ptrE.refDir().cStr() );
	return *this;
}

esm_OutStream& ebs_ObjectFRef::write( esm_OutStream& outA ) const
{
	bool emptyL = isEmpty();
	bool namedL = ptrE.fileName().length() > 0;
	if( outA.isText() )
	{
		outA.write( "ebs_ObjectFRef" );
		outA.write( " to " );
		if( emptyL ) outA.write( "NULL " );
		else if( namedL ) ptrE.fileName().write( outA );
		else ptrE.heldObject()->write( outA );
	}
	else
	{
		classId().write( outA );
		outA.write( !emptyL );
		if( !emptyL )
		{
			outA.write( namedL );
			if( namedL ) ptrE.fileName().write( outA );
			else ptrE.heldObject()->write( outA );
		}
	}
	return outA;
}

void ebs_ObjectFRef::readQuotedName( esm_InStream& inA )
{
	ebs_String nameL = ebs_readRefName( ptrE, inA );
	if( inA.dirName() != nullptr && ebs_isDotRelative( nameL ) )
	{
		ebs_String dirL( inA.dirName() );
		dirL.normalizePath();
		ptrE.refDir( dirL.cStr() );
	}
	else
	{
		ptrE.refDir( "" );
	}
	if( nameL.length() > 0 ) ptrE.releaseObject();
}

esm_InStream& ebs_ObjectFRef::read( esm_InStream& inA )
{
	if( ebs_quoteNext( inA ) )
	{
		readQuotedName( inA );
		return inA;
	}
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	if( cidL.idE == 0 )
	{
		char bufL[ 65 ];
		ebs_readSample( inA, bufL );
		throw ert_Error( "ebs_ObjectFRef& ebs_ObjectFRef::read( esm_InStream& inA ): unknown file format\n...reading:\n%s", bufL );
	}
	if( cidL.idE == ebs_ObjectRef_ID )
	{
		ebs_ObjectRef refL;
		refL.read( inA );
		operator=( refL );
		return inA;
	}
	if( cidL.idE == ebs_ObjectFRef_ID )
	{
		ptrE.releaseObject();
		ptrE.setFileName( "" );
		ptrE.refDir( "" );
		cidL.read( inA );
		if( inA.isText() )
		{
			inA.expect( "to" );
			if( ebs_quoteNext( inA ) )
			{
				readQuotedName( inA );
				return inA;
			}
			if( inA.tryRead( "NULL" ) ) return inA;
		}
		else
		{
			bool notEmptyL = false;
			bool namedL = false;
			inA.read( notEmptyL );
			if( !notEmptyL ) return inA;
			inA.read( namedL );
			if( namedL )
			{
				ebs_readRefName( ptrE, inA );
				return inA;
			}
		}
	}
	ptrE.load( inA );
	return inA;
}

bool ebs_ObjectFRef::isAccessible() const
{
	if( ptrE.heldObject() != nullptr ) return true;
	if( ptrE.fileName().length() == 0 ) return false;
	bool foundL = false;
	ebs_String pathL = ebs_findFile( ptrE.fileName().cStr(), "ZUL_PATH", 4, &foundL );
	return foundL || ebs_fileAccess( pathL.cStr(), 4 );
}
