/*
 * Builds the table of class records of library vpt and the matching list of creators, and hands
 * both to the class registry under library type 1067. The low twelve bits of a class id are its
 * index into the table, so a new class needs the same position in the ids, in the table and, if it
 * can be created, an entry before the null creator.
 */
#include "vpt_Init.h"

#include "vbs_Init.h"
#include "vde_Init.h"
#include "vpi_Init.h"
#include "evc_Init.h"
#include "vpt_Jpv.h"
#include "vpt_PreCues.h"

ebs_ClassId vpt_classIdArrG[ 7 ] =
{
	ebs_ClassId( 0x42B000, "vpt_NoClass", "vpt_NoClass" ),
	ebs_ClassId( 0x42B001, "vpt_SclPreCue", "evc_PreCue" ),
	ebs_ClassId( 0x42B002, "vpt_SclPreCueCreator", "evc_PreCueCreator" ),
	ebs_ClassId( 0x42B003, "vpt_JpvParam", "ebs_Object" ),
	ebs_ClassId( 0x42B004, "vpt_Jpv", "ebs_Object" ),
	ebs_ClassId( 0x42B005, "vpt_JpvPreCue", "evc_PreCue" ),
	ebs_ClassId( 0x42B006, "vpt_JpvPreCueCreator", "evc_PreCueCreator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vpt_creatorsG[] =
	{
		{ vpt_SclPreCue_ID, &ebs_newObject< vpt_SclPreCue > },
		{ vpt_SclPreCueCreator_ID, &ebs_newObject< vpt_SclPreCueCreator > },
		{ vpt_JpvParam_ID, &ebs_newObject< vpt_JpvParam > },
		{ vpt_Jpv_ID, &ebs_newObject< vpt_Jpv > },
		{ vpt_JpvPreCue_ID, &ebs_newObject< vpt_JpvPreCue > },
		{ vpt_JpvPreCueCreator_ID, &ebs_newObject< vpt_JpvPreCueCreator > },
		{ 0, nullptr }
	};
}

// Id 0x42B005 gives index 5; the low twelve bits must stay within 0 to 6.
const ebs_ClassId& vpt_classId( uint32 idA ) { return vpt_classIdArrG[ idA & 0xFFF ]; }

ebs_Object* vpt_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vpt_create( uint32 classIdA )", false,
	                            vpt_classIdArrG, 7, vpt_creatorsG );
}

void vpt_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1067, vpt_classIdArrG, 7, vpt_create );
}

void vpt_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so a nested vpt_init returns at once.
	doneL = true;
	vbs_init();
	vde_init();
	vpi_init();
	evc_init();
	vpt_registerClasses();
}
