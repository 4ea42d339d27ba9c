/*
 * Loads a module or relator from a memory block and passes carriers through the loaded module.
 * Each holder pairs a reference that keeps the object alive with a typed pointer to the same
 * object; the pointer is null until read or an assignment has loaded something, and the accessors
 * throw while it is. The pointer is cleared before the reference changes and set again afterwards.
 * Library errors become vtk_Error, apart from those for retired relators.
 */
#include "vtk_GeneralModule.h"

#include <cstring>

#include "ebs_ObjectRef.h"
#include "epi_Init.h"
#include "epi_Module.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "evc_Init.h"
#include "evc_Relator.h"
#include "vfr_Init.h"

namespace
{
	const char* const vtk_MODULE_READ_SIG = "void vtk_GeneralModule::read( void* bufferPtrA, uint32 bufferSizeA )";
	const char* const vtk_RELATOR_READ_SIG = "void vtk_Relator::read( void* bufferPtrA, uint32 bufferSizeA )";
	const char* const vtk_COLOR_TEXT =
		"This module requires a color image.\n"
		"Use function vtk_DCR::readImage or vtk_DCR::putImage with type vtk_RGB_BYTE.\n"
		"If your original image is monochrome, pass same values as RGB.\n";

	/** reads one object reference from a memory block (format detected from its first bytes) */
	void vtk_readBlob( const void* bufferPtrA, uint32 bufferSizeA, ebs_ObjectRef& refA )
	{
		esm_InMemStream streamL;
		try
		{
			streamL.open( bufferPtrA, int64( bufferSizeA ), esm_IO_DETECT );
			refA.read( streamL );
		}
		catch( ... )
		{
			// The stream is closed on both ways out, and the error goes on to the caller, who adds
			// the signature.
			streamL.close();
			throw;
		}
		streamL.close();
	}

	// Names the object for error messages and also copes with a block that yielded none.
	const char* vtk_className( const ebs_ObjectRef& refA )
	{
		return refA.isEmpty() ? "NULL" : refA.ptr()->classId().nameE;
	}

	/** a deep copy of the other's object (or nothing) in dstA; returns the copy */
	template< class T > T* vtk_copyLoaded( const ebs_ObjectRef& srcA, ebs_ObjectRef& dstA, const char* signatureA )
	{
		try
		{
			// Cloning keeps the two holders independent; copying an unloaded holder unloads the
			// destination.
			if( srcA.isEmpty() ) dstA.release();
			else dstA.hold( srcA.ptr()->clone() );
		}
		catch( const ert_Error& errorA )
		{
			// Leaves the destination empty, in step with the typed pointer the caller cleared
			// beforehand.
			dstA.release();
			throw vtk_Error( "%s:\n%s", signatureA, errorA.message() );
		}
		// The cast is unchecked: it relies on read having tested the class before the source took
		// the object.
		return static_cast< T* >( dstA.ptr() );
	}
}

// ---------------------------------------------------------------- vtk_Module

vtk_Module::~vtk_Module()
{
}

void vtk_Module::in( const vtk_DCR& ) const
{
	// The default for modules that take no input; a module that does overrides it.
	throw vtk_Error( "void vtk_Module::in( const vtk_DCR& dcrA ) const: function is not available" );
}

vtk_DCR vtk_Module::out() const
{
	throw vtk_Error( "vtk_DCR vtk_Module::out() const: function is not available" );
}

void* vtk_Module::execute( const char* nameA, const void* argPtrA )
{
	epi_Module& moduleL = module();
	try
	{
		return moduleL.execute( ebs_String( nameA ), const_cast< void* >( argPtrA ) );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "void* vtk_Module::execute( const char* nameA, const void* argPtrA ):\n%s", errorA.message() );
	}
}

bool vtk_Module::canExecute( const char* nameA ) const
{
	const epi_Module& moduleL = module();
	try
	{
		return moduleL.canExecute( ebs_String( nameA ) );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "bool vtk_Module::canExecute( const char* nameA ) const:\n%s", errorA.message() );
	}
}

const vtk_Module& operator>>( const vtk_DCR& dcrA, const vtk_Module& moduleA )
{
	// Lets a carrier be written into a module as dcr >> module; the module is returned so that the
	// expression can go on with it.
	moduleA.in( dcrA );
	return moduleA;
}

// ---------------------------------------------------------------- vtk_GeneralModule

vtk_GeneralModule::vtk_GeneralModule() : refE( new ebs_ObjectRef() ), moduleE( nullptr )
{
}

// Delegating creates refE before operator= uses it. It also makes the object count as constructed,
// so the destructor frees refE if the copy throws.
vtk_GeneralModule::vtk_GeneralModule( const vtk_GeneralModule& moduleA ) : vtk_GeneralModule()
{
	operator=( moduleA );
}

vtk_GeneralModule::~vtk_GeneralModule()
{
	// Only the pointer is dropped; the module itself belongs to the reference.
	moduleE = nullptr;
	delete refE;
}

void vtk_GeneralModule::read( const void* bufferPtrA, uint32 bufferSizeA )
{
	// the blob is read into a reference of its own: a failure leaves the loaded module as it was
	ebs_ObjectRef newL;
	try
	{
		vtk_readBlob( bufferPtrA, bufferSizeA, newL );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "Error in %s:\nReading memory buffer\n%s", vtk_MODULE_READ_SIG, errorA.message() );
	}
	// Has to precede the cast below, and the emptiness test has to precede the look at the object.
	if( newL.isEmpty() || !newL.ptr()->isKindOf( ebs_classId( epi_Module_ID ) ) )
		throw vtk_Error( "%s: invalid object '%s' in memory buffer", vtk_MODULE_READ_SIG, vtk_className( newL ) );
	// If hold throws, the holder counts as not loaded instead of pointing to a module that may be
	// gone.
	moduleE = nullptr;
	// From here refE keeps the module alive when newL goes out of scope.
	refE->hold( ebs_ObjectPtr( newL.ptr() ) );
	moduleE = static_cast< epi_Module* >( refE->ptr() );
}

epi_Module& vtk_GeneralModule::module()
{
	if( moduleE == nullptr ) throw vtk_Error( "epi_Module& vtk_GeneralModule::module(): module is not loaded" );
	return *moduleE;
}

const epi_Module& vtk_GeneralModule::module() const
{
	if( moduleE == nullptr ) throw vtk_Error( "const epi_Module& vtk_GeneralModule::module() const: module is not loaded" );
	return *moduleE;
}

void vtk_GeneralModule::in( const vtk_DCR& dcrA ) const
{
	const epi_Module& moduleL = module();
	try
	{
		moduleL.in( dcrA.commonDCR() );
	}
	catch( const ert_Error& errorA )
	{
		// strstr and the format below need a real string, so a missing message becomes an empty
		// one.
		const char* messageL = errorA.message() != nullptr ? errorA.message() : "";
		// The case is recognised by the wording of the library's message alone; if that text
		// changes, callers get the general error without the advice on colour images.
		if( std::strstr( messageL, "Color image required" ) != nullptr )
			throw vtk_Error( "void vtk_GeneralModule::in( const vtk_DCR& dcrA ) const:\n%s\nOriginal Error: %s", vtk_COLOR_TEXT, messageL );
		throw vtk_Error( "void vtk_GeneralModule::in( const vtk_DCR& dcrA ) const:\n%s", messageL );
	}
}

vtk_DCR vtk_GeneralModule::out() const
{
	const epi_Module& moduleL = module();
	try
	{
		// The new carrier shares the item store of the module's output instead of duplicating the
		// items.
		return vtk_DCR( moduleL.out() );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "vtk_DCR vtk_GeneralModule::out() const:\n%s", errorA.message() );
	}
}

vtk_GeneralModule& vtk_GeneralModule::operator=( const vtk_GeneralModule& moduleA )
{
	if( this == &moduleA ) return *this;
	// Unlike read, a failed assignment does not keep the old module: the holder ends up unloaded.
	moduleE = nullptr;
	moduleE = vtk_copyLoaded< epi_Module >( *moduleA.refE, *refE, "vtk_GeneralModule& vtk_GeneralModule::operator=( const vtk_GeneralModule& moduleA )" );
	return *this;
}

// ---------------------------------------------------------------- vtk_Relator

vtk_Relator::vtk_Relator() : refE( new ebs_ObjectRef() ), relatorE( nullptr )
{
}

// Delegates for the same reason as the copy constructor of vtk_GeneralModule.
vtk_Relator::vtk_Relator( const vtk_Relator& relatorA ) : vtk_Relator()
{
	operator=( relatorA );
}

vtk_Relator::~vtk_Relator()
{
	relatorE = nullptr;
	delete refE;
}

vtk_Relator& vtk_Relator::operator=( const vtk_Relator& relatorA )
{
	if( this == &relatorA ) return *this;
	relatorE = nullptr;
	relatorE = vtk_copyLoaded< evc_Relator >( *relatorA.refE, *refE, "vtk_Relator& vtk_Relator::operator=( const vtk_Relator& relatorA )" );
	return *this;
}

void vtk_Relator::read( const void* bufferPtrA, uint32 bufferSizeA )
{
	try
	{
		// Read into a local reference, so a bad block leaves the relator loaded before in place.
		ebs_ObjectRef newL;
		vtk_readBlob( bufferPtrA, bufferSizeA, newL );
		// Thrown as a library error, since the handler below turns it into a vtk_Error; the
		// signature therefore appears twice in the message.
		if( newL.isEmpty() || !newL.ptr()->isKindOf( ebs_classId( evc_Relator_ID ) ) )
			throw ert_Error( "%s:\ninvalid relator module '%s'", vtk_RELATOR_READ_SIG, vtk_className( newL ) );
		relatorE = nullptr;
		refE->hold( ebs_ObjectPtr( newL.ptr() ) );
		relatorE = static_cast< evc_Relator* >( refE->ptr() );
	}
	catch( const ert_Error& errorA )
	{
		throw vtk_Error( "%s:\n%s", vtk_RELATOR_READ_SIG, errorA.message() );
	}
	// relators of retired template models: the caller handles these library errors itself
	if( relatorE->isKindOf( ebs_classId( vfr_SowGrowClusterRelator_ID ) ) )
		throw ert_Error( "%s:\nSince SDK version 1.5.2 RELstd_100 must be replaced by RELstd_102!\n", vtk_RELATOR_READ_SIG );
	// Like the test before it, this stands after the try block, so the ert_Error leaves
	// unconverted; moved inside, it would become a vtk_Error and miss the caller's handler for
	// library errors.
	if( relatorE->isKindOf( ebs_classId( vfr_AdvancedSowGrowRelator_ID ) ) )
		throw ert_Error( "%s:\nSince SDK version 1.5.2 RELstd_101 must be replaced by RELstd_102!\n", vtk_RELATOR_READ_SIG );
}

const evc_Relator& vtk_Relator::relator() const
{
	// Stops use before a successful read; the reference returned is valid only until the next read
	// or assignment, or the holder's end.
	if( relatorE == nullptr ) throw vtk_Error( "const evc_Relator& vtk_Relator::relator() const: relator is not loaded" );
	return *relatorE;
}
