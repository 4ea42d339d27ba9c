#ifndef EST_FORMS_H
#define EST_FORMS_H

// Pieces of the stream forms of the estimation library's classes.

#include "ebs_Object.h"
#include "ebs_Scalars.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace est_forms
{
	/** "<class> version = " and the version, or the version alone in binary */
	inline void writeOwnVersion( esm_OutStream& outA, const ebs_ClassId& cidA )
	{
		if( outA.isText() ) outA.write( cidA.nameE ).write( " version = " );
		ebs_Version( 100 ).write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	inline void readOwnVersion( esm_InStream& inA, const ebs_ClassId& cidA )
	{
		if( inA.isText() )
		{
			inA.expect( cidA.nameE );
			inA.expect( "version =" );
		}
		ebs_Version versionL;
		versionL.read( inA );
		ebs_Version( 100 ).checkNewer( versionL, cidA );
	}

	/** text: the key, the object's own form and a line feed; binary: the object alone */
	inline void writeKeyed( esm_OutStream& outA, const char* keyA, const ebs_Object& objectA )
	{
		if( outA.isText() ) outA.write( keyA );
		objectA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	inline void readKeyed( esm_InStream& inA, const char* keyA, ebs_Object& objectA )
	{
		if( inA.isText() ) inA.expect( keyA );
		objectA.read( inA );
	}

	/** text: the key, the value and a line feed; binary: the value */
	template< class T > void writeValue( esm_OutStream& outA, const char* keyA, T valueA )
	{
		if( outA.isText() ) outA.write( keyA );
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class T > void readValue( esm_InStream& inA, const char* keyA, T& valueA )
	{
		if( inA.isText() ) inA.expect( keyA );
		inA.read( valueA );
	}
}

#endif
