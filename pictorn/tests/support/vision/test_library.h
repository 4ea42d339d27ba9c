#ifndef VISION_TEST_LIBRARY_H
#define VISION_TEST_LIBRARY_H

// A small library registered at the free kernel index 5 (tag "ap") for object-model tests.

#include "ebs_Init.h"
#include "ebs_Object.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "epi_Module.h"

extern ebs_ClassId eap_classIdArrG[ 9 ];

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

/** a module that gives every carrier its configured confidence (and approval, when set);
 *  text "eap_ConfModule", the module part, "confidence = " and "approve = " */
class eap_ConfModule : public epi_Module
{
public:
	eap_ConfModule( float confidenceA = 0.0f, bool approveA = false ) : confidenceE( confidenceA ), approveE( approveA ), runsE( 0 )
	{
		processApprovedOnlyE = false;
	}
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 5 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override { operator=( static_cast< const ebs_Object& >( moduleA ) ); }
	void inProcess() const override;

	float confidenceE;
	bool approveE;
	/** how often this very object ran (not copied) */
	mutable int32 runsE;
};

/** a data source: each out() hands out a new approved carrier with the configured confidence */
class eap_Source : public eap_ConfModule
{
public:
	eap_Source( float confidenceA = 0.0f ) : eap_ConfModule( confidenceA ) {}
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 6 ]; }
	epi_DataFlowType dataFlowType() const override { return epi_DATA_SOURCE; }
	void outProcess() const override;
};

/** a data sink: counts the carriers it receives */
class eap_Sink : public eap_ConfModule
{
public:
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 7 ]; }
	epi_DataFlowType dataFlowType() const override { return epi_DATA_SINK; }
};

/** a module that accepts the command held in its tag and answers with its confidence */
class eap_CommandModule : public eap_ConfModule
{
public:
	eap_CommandModule( const char* commandA = "", float confidenceA = 0.0f ) : eap_ConfModule( confidenceA ), commandE( commandA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return eap_classIdArrG[ 8 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	bool canExecute( const ebs_String& commandA ) const override { return commandA == commandE; }
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	using epi_Module::execute;

	ebs_String commandE;
};

void eap_init();

#endif
