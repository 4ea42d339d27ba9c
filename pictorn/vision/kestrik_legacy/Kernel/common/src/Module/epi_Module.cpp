#include "epi_Module.h"

#include "ebs_BitField.h"
#include "epi_Init.h"
#include "epi_ModuleList.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const int32 epi_MODULE_VERSION = 201;
}

epi_Module::epi_Module() : moduleIdE( 0 ), processApprovedOnlyE( true ), ownerE( nullptr )
{
}

epi_Module::epi_Module( const epi_Module& moduleA ) : ert_RefCounter(), ebs_Object(), moduleIdE( 0 ), processApprovedOnlyE( true ), ownerE( nullptr )
{
	epi_Module::copy( moduleA );
}

epi_Module::~epi_Module()
{
}

const ebs_ClassId& epi_Module::classId() const { return epi_classIdArrG[ epi_Module_ID & 0xFFF ]; }

ebs_Object& epi_Module::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& epi_Module::operator=( const ebs_Object& objectA )", objectA, epi_classIdArrG[ epi_Module_ID & 0xFFF ] );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void epi_Module::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	moduleIdE = moduleA.moduleIdE;
	graphicsPtrE = moduleA.graphicsPtrE;
	objectPtrE = moduleA.objectPtrE;
	processApprovedOnlyE = moduleA.processApprovedOnlyE;
}

void epi_Module::graphics( const egr_GraphicsPtr& graphicsA )
{
	graphicsPtrE = graphicsA;
}

ebs_ObjectPtr epi_Module::getParameter( const ebs_String& idStringA ) const
{
	throw ert_Error( "ebs_ObjectPtr epi_Module::getParameter( const ebs_String& idStringA ) const: '%s' is not handled", idStringA.cStr() );
}

void epi_Module::setParameter( const ebs_String& idStringA, const ebs_Object& )
{
	throw ert_Error( "void epi_Module::setParameter( const ebs_String& idStringA, const ebs_Object& ): '%s' is not handled", idStringA.cStr() );
}

const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const
{
	commonDCRE = commonDCRA;
	if( processApprovedOnlyE && !commonDCRE.approved() ) return *this;
	try
	{
		inProcess();
	}
	catch( const ert_Error& errorA )
	{
		throw ert_Error( "const epi_Module& epi_Module::in( const epi_CommonDCR& commonDCRA ) const: In module '%s':\n-> %s", classId().nameE,
		                 errorA.message() );
	}
	return *this;
}

epi_CommonDCR epi_Module::out() const
{
	outProcess();
	epi_CommonDCR resultL( commonDCR() );
	commonDCR().approved( false );
	return resultL;
}

ebs_ObjectPtr epi_Module::execute( const ebs_String& commandA, const ebs_ObjectList& )
{
	throw ert_Error( "ebs_ObjectPtr epi_Module::execute( const ebs_String& commandA, const ebs_ObjectList& ): no function matches comand '%s'", commandA.cStr() );
}

void* epi_Module::execute( const ebs_String& commandA, void* )
{
	throw ert_Error( "virtual void* epi_Module::execute( const ebs_String& commandA, void* ): no function matches command '%s'", commandA.cStr() );
}

bool epi_Module::canExecute( const ebs_String& ) const
{
	return false;
}

ebs_ObjectPtr epi_Module::sharedItem( const ebs_String& nameA ) const
{
	if( ownerE != nullptr ) return ownerE->sharedItem( nameA );
	return ebs_ObjectPtr();
}

const ebs_Object& epi_Module::share( const ebs_String& nameA ) const
{
	ebs_ObjectPtr ptrL = sharedItem( nameA );
	if( ptrL.isNull() )
		throw ert_Error( "const ebs_Object& epi_Module::share( const ebs_String& nameA ) const:\nshared object of name '%s' not found", nameA.cStr() );
	// the object lives in the shared-item manager of an enclosing list
	return *ptrL;
}

esm_OutStream& epi_Module::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "\nepi_Module version =    2.01 \nmodule id =             " );
		outA.write( moduleIdE );
		outA.write( "\nprocess approved only = " );
		outA.write( processApprovedOnlyE );
		outA.write( "\n" );
	}
	else
	{
		outA.write( epi_MODULE_VERSION );
		outA.write( moduleIdE );
		outA.write( processApprovedOnlyE );
	}
	return outA;
}

esm_InStream& epi_Module::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const ebs_ClassId& cidL = epi_classIdArrG[ epi_Module_ID & 0xFFF ];
	if( inA.isText() && !inA.isNext( "epi_Module version =" ) )
	{
		// data written before modules had a header of their own
		moduleIdE = 0;
		processApprovedOnlyE = false;
		return inA;
	}
	int32 versionL = ebs_version( inA, cidL, epi_MODULE_VERSION );
	if( inA.isText() ) inA.expect( "module id =" );
	inA.read( moduleIdE );
	if( versionL > 200 )
	{
		if( inA.isText() ) inA.expect( "process approved only =" );
		inA.read( processApprovedOnlyE );
		return inA;
	}
	ebs_BitField inMaskL, outMaskL;
	if( inA.isText() ) inA.expect( "input process mask =" );
	inMaskL.read( inA );
	if( inA.isText() ) inA.expect( "output process mask =" );
	outMaskL.read( inA );
	processApprovedOnlyE = inMaskL.intersects( 0x80000000u );
	const char* fileL = inA.fileName() != nullptr ? inA.fileName() : "";
	if( inMaskL.intersects( 0x7FFFFFFEu ) )
		ert_print( "esm_InStream& epi_Module::read( esm_InStream& inA ): module %s reading file %s\nincompatible bits in inprocess mask '%lx'",
		           classId().nameE, fileL, ( unsigned long )inMaskL.bitsE );
	if( outMaskL.bitsE != 0 )
		ert_print( "esm_InStream& epi_Module::read( esm_InStream& inA ): module %s reading file %s\nincompatible bits in outprocess mask '%lx'",
		           classId().nameE, fileL, ( unsigned long )outMaskL.bitsE );
	return inA;
}
