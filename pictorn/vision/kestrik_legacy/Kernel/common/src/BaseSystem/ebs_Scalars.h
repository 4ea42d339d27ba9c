#ifndef EBS_SCALARS_H
#define EBS_SCALARS_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "ebs_String.h"
#include "ert_TmplList.h"

/** A single value as a full object: "<class> <value> " in text. */
template< class Type > class ebs_TmplValueObj : public ebs_Object
{
public:
	ebs_TmplValueObj() : valueE() {}
	explicit ebs_TmplValueObj( const Type& valueA ) : valueE( valueA ) {}
	bool operator==( const ebs_Object& objectA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const Type& value() const { return valueE; }
	void value( const Type& valueA ) { valueE = valueA; }

	Type valueE;

protected:
	/** accepts objects of the own class (or derived) */
	void assignSame( const ebs_Object& objectA, const char* signatureA );
};

#define EBS_VALUE_OBJ( NameA, TypeA ) \
class NameA : public ebs_TmplValueObj< TypeA > \
{ \
public: \
	NameA() {} \
	explicit NameA( const TypeA& valueA ) : ebs_TmplValueObj< TypeA >( valueA ) {} \
	NameA( const NameA& objectA ) : ert_RefCounter(), ebs_TmplValueObj< TypeA >( objectA ) {} \
	ebs_Object& operator=( const ebs_Object& objectA ) override; \
	NameA& operator=( const NameA& objectA ) { valueE = objectA.valueE; return *this; } \
	const ebs_ClassId& classId() const override; \
};

EBS_VALUE_OBJ( ebs_BoolObj, bool )
EBS_VALUE_OBJ( ebs_IntObj, int32 )
EBS_VALUE_OBJ( ebs_Int64Obj, int64 )
EBS_VALUE_OBJ( ebs_FloatObj, float )
EBS_VALUE_OBJ( ebs_DoubleObj, double )

class ebs_StringObj : public ebs_TmplValueObj< ebs_String >
{
public:
	ebs_StringObj() {}
	explicit ebs_StringObj( const ebs_String& valueA ) : ebs_TmplValueObj< ebs_String >( valueA ) {}
	ebs_StringObj( const ebs_StringObj& objectA ) : ert_RefCounter(), ebs_TmplValueObj< ebs_String >( objectA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ebs_StringObj& operator=( const ebs_StringObj& objectA ) { valueE = objectA.valueE; return *this; }
	const ebs_ClassId& classId() const override;
	void clear() override { valueE.clear(); }
};

/** Ordered list of strings. */
class ebs_StringList : public ert_TmplList< ebs_String >
{
public:
	void append( const ebs_String& strA ) { ert_TmplList< ebs_String >::append( strA ); }
	void append( const ebs_StringList& listA );
	bool operator==( const ebs_StringList& listA ) const;
	int32 index( const ebs_String& strA ) const;
	esm_OutStream& writeBlock( esm_OutStream& outA ) const;
	esm_InStream& readBlock( esm_InStream& inA );
	esm_InStream& readLines( esm_InStream& inA );
};

class ebs_StringListObj : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { listE.clear(); }

	ebs_StringList listE;
};

/** Two-way association of non-empty strings and int32 keys, both unique. */
class ebs_IntAssoc : public ebs_Object
{
public:
	ebs_IntAssoc() : countE( 0 ) {}
	ebs_IntAssoc( const ebs_IntAssoc& assocA ) : ert_RefCounter(), ebs_Object(), countE( 0 ) { operator=( assocA ); }
	ebs_IntAssoc& operator=( const ebs_IntAssoc& assocA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	void add( const ebs_String& stringA, int32 keyA );
	bool value( const ebs_String& stringA, int32& keyA ) const;
	bool string( int32 keyA, ebs_String& stringA ) const;
	int32 count() const { return countE; }

	ebs_StringPtrArr stringsE;
	ebs_IntArr keysE;
	ebs_IntArr keyOrderE;
	int32 countE;

private:
	int32 keyPosition( int32 keyA ) const;
};

/** 100 x a decimal version; text "1.05 ". */
class ebs_Version
{
public:
	ebs_Version() : valueE( 0 ) {}
	ebs_Version( int32 valueA ) : valueE( valueA ) {}
	virtual ~ebs_Version() {}

	ebs_Version& read( esm_InStream& inA );
	esm_OutStream& write( esm_OutStream& outA ) const;
	ebs_String toString() const;
	void checkNewer( const ebs_Version& versionA, ebs_ClassId classIdA ) const;

	int32 valueE;
};

/** software version: major, minor, update, build and tag */
class ebs_CodeVersion : public ebs_Object
{
public:
	ebs_CodeVersion() : majorE( 0 ), minorE( 0 ), updateE( 0 ), buildE( 0 ) {}
	ebs_CodeVersion( const ebs_CodeVersion& versionA ) : ert_RefCounter(), ebs_Object(), majorE( 0 ), minorE( 0 ), updateE( 0 ), buildE( 0 ) { operator=( versionA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { tagE.clear(); }
	virtual ebs_CodeVersion& operator=( const ebs_CodeVersion& versionA );

	int32 majorE;
	int32 minorE;
	int32 updateE;
	int32 buildE;
	ebs_String tagE;
};

/** the base-2 logarithm of a power of two (ert_RangeError for anything else) */
int32 ebs_safeLog2( int32 widthA );

#endif
