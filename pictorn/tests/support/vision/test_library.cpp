/*
 * Registers a small class library at kernel index 5 and implements its stub modules, whose results
 * follow directly from their settings. eap_init() hands the class table and eap_create() to the
 * kernel, which can then build the classes by id. The modules put their confidence and approval
 * into the shared carrier commonDCRE, and their write() and read() must keep the same field order.
 */
#include "test_library.h"

#include "ebs_Scalars.h"
#include "epi_Init.h"

// Positions matter: the classes' classId() methods index this table, so entry 5 must stay
// eap_ConfModule with id 0x5005. The "removed" entry keeps the later ones in place.
ebs_ClassId eap_classIdArrG[ 9 ] =
{
	ebs_ClassId( 0x5000, "eap_NoClass", "eap_NoClass" ),
	ebs_ClassId( 0x5001, "eap_Value", "ebs_Object" ),
	ebs_ClassId( 0x5002, "eap_Abstract", "ebs_Object" ),
	ebs_ClassId( 0x5003, "eap_Other", "ebs_Object" ),
	ebs_ClassId( 0x5004, "removed", "eap_NoClass" ),
	ebs_ClassId( 0x5005, "eap_ConfModule", "epi_Module" ),
	ebs_ClassId( 0x5006, "eap_Source", "eap_ConfModule" ),
	ebs_ClassId( 0x5007, "eap_Sink", "eap_ConfModule" ),
	ebs_ClassId( 0x5008, "eap_CommandModule", "eap_ConfModule" )
};

namespace
{
	// eap_Abstract has no entry here because it is registered but not created. The null pair ends
	// the list, whose length is not passed on.
	const ebs_ClassCreator eap_creatorsG[] =
	{
		{ 0x5001, &ebs_newObject< eap_Value > },
		{ 0x5003, &ebs_newObject< eap_Other > },
		{ 0x5005, &ebs_newObject< eap_ConfModule > },
		{ 0x5006, &ebs_newObject< eap_Source > },
		{ 0x5007, &ebs_newObject< eap_Sink > },
		{ 0x5008, &ebs_newObject< eap_CommandModule > },
		{ 0, nullptr }
	};

	ebs_Object* eap_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* eap_create( uint32 classIdA )", false, eap_classIdArrG, 9, eap_creatorsG );
	}
}

void eap_init()
{
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_init();
	epi_init();
	ebs_registerLib( 5, eap_classIdArrG, 9, &eap_create );
}

// ---------------------------------------------------------------- stub modules

ebs_Object& eap_ConfModule::operator=( const ebs_Object& objectA )
{
	// The test names eap_ConfModule, not classId(), so sibling modules can be assigned to each
	// other, for example an eap_Source to an eap_Sink.
	if( !objectA.isKindOf( eap_classIdArrG[ 5 ] ) )
		ebs_throwCannotConvert( "ebs_Object& eap_ConfModule::operator=( const ebs_Object& objectA )", objectA, classId() );
	const eap_ConfModule& mL = static_cast< const eap_ConfModule& >( objectA );
	epi_Module::copy( mL );
	confidenceE = mL.confidenceE;
	approveE = mL.approveE;
	return *this;
}

esm_OutStream& eap_ConfModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	if( outA.isText() ) outA.write( "confidence = " );
	outA.write( confidenceE );
	if( outA.isText() ) outA.write( "\napprove = " );
	outA.write( approveE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& eap_ConfModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	if( inA.isText() ) inA.expect( "confidence =" );
	inA.read( confidenceE );
	if( inA.isText() ) inA.expect( "approve =" );
	inA.read( approveE );
	return inA;
}

void eap_ConfModule::inProcess() const
{
	runsE++;
	commonDCRE.confidence( confidenceE );
	commonDCRE.approved( approveE );
}

void eap_Source::outProcess() const
{
	runsE++;
	// A new carrier drops whatever the previous run left in commonDCRE. Approval is then set
	// whatever approveE says.
	commonDCRE = epi_CommonDCR();
	commonDCRE.confidence( confidenceE );
	commonDCRE.approved( true );
}

ebs_Object& eap_CommandModule::operator=( const ebs_Object& objectA )
{
	eap_ConfModule::operator=( objectA );
	// The base accepts any eap_ConfModule. One without a command leaves commandE unchanged.
	if( objectA.isKindOf( eap_classIdArrG[ 8 ] ) ) commandE = static_cast< const eap_CommandModule& >( objectA ).commandE;
	return *this;
}

esm_OutStream& eap_CommandModule::write( esm_OutStream& outA ) const
{
	eap_ConfModule::write( outA );
	if( outA.isText() ) outA.write( "command = " );
	commandE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& eap_CommandModule::read( esm_InStream& inA )
{
	eap_ConfModule::read( inA );
	if( inA.isText() ) inA.expect( "command =" );
	commandE.read( inA );
	return inA;
}

ebs_ObjectPtr eap_CommandModule::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, objectListA );
	return ebs_ObjectPtr( ert_handOver( new ebs_FloatObj( confidenceE ) ) );
}
