/*
 * Registers five class ids and a creator function at kernel index 5, so that eap_Value and
 * eap_Other can be created by id, while eap_Abstract has an id but no creator entry.
 */
#include "test_library.h"

ebs_ClassId eap_classIdArrG[ 5 ] =
{
	ebs_ClassId( 0x5000, "eap_NoClass", "eap_NoClass" ),
	ebs_ClassId( 0x5001, "eap_Value", "ebs_Object" ),
	ebs_ClassId( 0x5002, "eap_Abstract", "ebs_Object" ),
	ebs_ClassId( 0x5003, "eap_Other", "ebs_Object" ),
	ebs_ClassId( 0x5004, "removed", "eap_NoClass" )
};

namespace
{
	const ebs_ClassCreator eap_creatorsG[] =
	{
		{ 0x5001, &ebs_newObject< eap_Value > },
		{ 0x5003, &ebs_newObject< eap_Other > },
		{ 0, nullptr }
	};

	ebs_Object* eap_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* eap_create( uint32 classIdA )", false, eap_classIdArrG, 5, eap_creatorsG );
	}
}

void eap_init()
{
	static bool doneL = false;
	if( doneL ) return;
	// Later calls return early, so the library registers once.
	doneL = true;
	ebs_init();
	ebs_registerLib( 5, eap_classIdArrG, 5, &eap_create );
}
