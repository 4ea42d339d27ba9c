#ifndef VISION_TEST_LIBRARY_H
#define VISION_TEST_LIBRARY_H

// A small library registered at the free kernel index 5 (tag "ap") for object-model tests.

#include "ebs_Init.h"
#include "ebs_Object.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

extern ebs_ClassId eap_classIdArrG[ 5 ];

/** an object holding one int32: text "eap_Value 5 ", binary header and int32 */
class eap_Value : public ebs_Object
{
public:
	eap_Value( int32 valueA = 0 ) : valueE( valueA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override
	{
		if( !objectA.isKindOf( eap_classIdArrG[ 1 ] ) )
			ebs_throwCannotConvert( "ebs_Object& eap_Value::operator=( const ebs_Object& objectA )", objectA, classId() );
		valueE = static_cast< const eap_Value& >( objectA ).valueE;
		return *this;
	}
	bool operator==( const ebs_Object& objectA ) const override
	{
		return ebs_Object::operator==( objectA ) && static_cast< const eap_Value& >( objectA ).valueE == valueE;
	}
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 1 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		ebs_Object::write( outA );
		outA.write( valueE );
		if( outA.isText() ) outA.write( " " );
		return outA;
	}
	esm_InStream& read( esm_InStream& inA ) override
	{
		ebs_Object::read( inA );
		inA.read( valueE );
		return inA;
	}
	int32 valueE;
};

/** a second value class that is no eap_Value */
class eap_Other : public eap_Value
{
public:
	eap_Other( int32 valueA = 0 ) : eap_Value( valueA ) {}
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 3 ]; }
};

/** an abstract class: registered, never created */
class eap_Abstract : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 2 ]; }
};

void eap_init();

#endif
