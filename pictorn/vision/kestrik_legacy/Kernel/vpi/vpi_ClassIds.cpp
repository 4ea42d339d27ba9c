/*
 * Describes the library's classes in one id table, creates objects from it by id and registers
 * both with the class system once.
 */
#include "vpi_Init.h"

#include "vpi_Jpv.h"
#include "vpi_PreImages.h"

#include "vbs_Init.h"
#include "eim_Init.h"

// An entry's position must equal the low twelve bits of its id, since vpi_classId() indexes by
// them: 0x42D003 is element 3.
ebs_ClassId vpi_classIdArrG[ 8 ] =
{
	ebs_ClassId( 0x42D000, "vpi_NoClass", "vpi_NoClass" ),
	ebs_ClassId( 0x42D001, "vpi_SclPreImage", "eim_PreImage" ),
	ebs_ClassId( 0x42D002, "vpi_SclPreImageCreator", "eim_PreImageCreator" ),
	ebs_ClassId( 0x42D003, "vpi_JpvParam", "ebs_Object" ),
	ebs_ClassId( 0x42D004, "vpi_Jpv", "ebs_Object" ),
	ebs_ClassId( 0x42D005, "vpi_JpvPreImage", "eim_PreImage" ),
	ebs_ClassId( 0x42D006, "vpi_JpvPreImageCreator", "eim_PreImageCreator" ),
	ebs_ClassId( 0x42D007, "vpi_PreImageTest", "ebs_Test" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vpi_creatorsG[] =
	{
		{ vpi_JpvParam_ID, &ebs_newObject< vpi_JpvParam > },
		{ vpi_Jpv_ID, &ebs_newObject< vpi_Jpv > },
		{ vpi_JpvPreImage_ID, &ebs_newObject< vpi_JpvPreImage > },
		{ vpi_JpvPreImageCreator_ID, &ebs_newObject< vpi_JpvPreImageCreator > },
		{ vpi_PreImageTest_ID, &ebs_newObject< vpi_PreImageTest > },
		{ 0, nullptr }
	};
}

// The upper bits are ignored and the index is not checked, so the low twelve bits must be 0 to 7.
const ebs_ClassId& vpi_classId( uint32 idA ) { return vpi_classIdArrG[ idA & 0xFFF ]; }

ebs_Object* vpi_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vpi_create( uint32 classIdA )", false,
	                            vpi_classIdArrG, 8, vpi_creatorsG );
}

void vpi_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1069, vpi_classIdArrG, 8, vpi_create );
}

void vpi_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	// The libraries this one builds on are initialized before its own classes are registered.
	vbs_init();
	eim_init();
	vpi_registerClasses();
}
