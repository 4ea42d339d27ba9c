/*
 * Holds the class table of the library, creates its objects from a class id and registers both
 * with the base library. vmm_init starts the libraries this one builds on and then registers its
 * own classes; repeated calls do nothing.
 */
#include "vmm_Init.h"

#include "evc_Init.h"
#include "vbs_Init.h"
#include "vcv_Init.h"
#include "vmm_Models.h"

// A row's position must equal the low 12 bits of its id, since lookups index the table that way. A
// new class also needs a creator entry, and the size 6 changed wherever it appears.
ebs_ClassId vmm_classIdArrG[ 6 ] =
{
	ebs_ClassId( 0x430000, "vmm_NoClass", "vmm_NoClass" ),
	ebs_ClassId( 0x430001, "vmm_ModelSimMap", "ebs_Object" ),
	ebs_ClassId( 0x430002, "vmm_LogSizeSimMap", "vmm_ModelSimMap" ),
	ebs_ClassId( 0x430003, "vmm_WgtCue", "ebs_Object" ),
	ebs_ClassId( 0x430004, "vmm_WgtModel", "vcv_Model" ),
	ebs_ClassId( 0x430005, "vmm_WgtModelManager", "vcv_ModelManager" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vmm_creatorsG[] =
	{
		{ vmm_ModelSimMap_ID, &ebs_newObject< vmm_ModelSimMap > },
		{ vmm_LogSizeSimMap_ID, &ebs_newObject< vmm_LogSizeSimMap > },
		{ vmm_WgtCue_ID, &ebs_newObject< vmm_WgtCue > },
		{ vmm_WgtModel_ID, &ebs_newObject< vmm_WgtModel > },
		{ vmm_WgtModelManager_ID, &ebs_newObject< vmm_WgtModelManager > },
		{ 0, nullptr }
	};
}

ebs_Object* vmm_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vmm_create( uint32 classIdA )", false,
	                            vmm_classIdArrG, 6, vmm_creatorsG );
}

void vmm_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1072, vmm_classIdArrG, 6, vmm_create );
}

void vmm_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so that a nested call of vmm_init returns at once instead of
	// recursing.
	doneL = true;
	evc_init();
	vbs_init();
	vcv_init();
	vmm_registerClasses();
}
