#ifndef VFS_FIELDS_H
#define VFS_FIELDS_H

// The field forms of the library's classes: in a text stream a label, the value and a line
// feed (the label read without its trailing blanks); in a binary stream the value alone.

#include <string>

#include "ebs_Object.h"
#include "ebs_ObjectRef.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

template< class T > void vfs_writeValue( esm_OutStream& outA, const char* labelA, const T& valueA )
{
	if( outA.isText() ) outA.write( labelA );
	outA.write( valueA );
	if( outA.isText() ) outA.write( "\n" );
}

inline void vfs_writeObject( esm_OutStream& outA, const char* labelA, const ebs_Object& objectA )
{
	if( outA.isText() ) outA.write( labelA );
	objectA.write( outA );
	if( outA.isText() ) outA.write( "\n" );
}

inline void vfs_writeRef( esm_OutStream& outA, const char* labelA, const ebs_ObjectRef& refA )
{
	if( outA.isText() ) outA.write( labelA );
	refA.write( outA );
	if( outA.isText() ) outA.write( "\n" );
}

template< class T > void vfs_readValue( esm_InStream& inA, const char* labelA, T& valueA )
{
	if( inA.isText() ) inA.expect( labelA );
	inA.read( valueA );
}

inline void vfs_readObject( esm_InStream& inA, const char* labelA, ebs_Object& objectA )
{
	if( inA.isText() ) inA.expect( labelA );
	objectA.read( inA );
}

inline void vfs_readRef( esm_InStream& inA, const char* labelA, ebs_ObjectRef& refA )
{
	if( inA.isText() ) inA.expect( labelA );
	refA.read( inA );
}

/** the object-model assignment's check: objectA must be of the class of thisA or derive from it */
inline void vfs_checkAssignable( const ebs_Object& thisA, const ebs_Object& objectA )
{
	if( objectA.isKindOf( thisA.classId() ) ) return;
	const std::string sigL = std::string( "ebs_Object& " ) + thisA.classId().nameE + "::operator=( const ebs_Object& objectA ) ";
	ebs_throwCannotConvert( sigL.c_str(), objectA, thisA.classId() );
}

/** the object held by refA as one of class cidA, or null when empty; another class is refused */
inline const ebs_Object* vfs_heldAs( const ebs_ObjectRef& refA, const ebs_ClassId& cidA, const char* sigA, const char* whatA )
{
	if( refA.isEmpty() ) return nullptr;
	if( !refA->isKindOf( cidA ) ) throw ert_Error( "%s:\n%s '%s' is no %s", sigA, whatA, refA->classId().nameE, cidA.nameE );
	return refA.ptr();
}

#endif
