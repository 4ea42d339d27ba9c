#ifndef EBS_STRING_H
#define EBS_STRING_H

#include "ert_TmplPtr.h"
#include "ert_TmplString.h"

class ebs_ClassId;
class esm_InStream;
class esm_OutStream;

/** The library's string: quoted in text streams, zero-terminated in binary streams. */
class ebs_String : public ert_TmplString< char >
{
public:
	ebs_String() {}
	ebs_String( const char* textA ) : ert_TmplString< char >( textA ) {}
	ebs_String( const ert_TmplString< char >& strA ) : ert_RefCounter(), ert_TmplString< char >( strA ) {}
	ebs_String( const ebs_String& strA ) : ert_RefCounter(), ert_TmplString< char >( strA ) {}
	virtual ~ebs_String() {}
	using ert_TmplString< char >::operator=;
	ebs_String& operator=( const ebs_String& strA ) { ert_TmplString< char >::operator=( strA ); return *this; }

	virtual const ebs_ClassId& classId() const;

	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_OutStream& writeText( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );
	esm_InStream& readToken( esm_InStream& inA );
	esm_InStream& readLine( esm_InStream& inA );
	esm_InStream& readUntil( esm_InStream& inA, uint8 stopA );
};

class ebs_StringPtr : public ert_TmplPtr< ebs_String >
{
public:
	ebs_StringPtr() {}
	ebs_StringPtr( ebs_String* strA ) : ert_TmplPtr< ebs_String >( strA ) {}
	ebs_StringPtr( const ebs_StringPtr& ptrA ) : ert_TmplPtr< ebs_String >( ptrA ) {}
	virtual ~ebs_StringPtr() {}
	ebs_StringPtr& operator=( const ebs_StringPtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
};

#endif
