#include "vbs_Init.h"

#include "ebs_Init.h"

ebs_ClassId vbs_classIdArrG[ 1 ] =
{
	ebs_ClassId( 0x400000, "vbs_NoClass", "vbs_NoClass" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vbs_creatorsG[] =
	{
		{ 0, nullptr }
	};
}

ebs_Object* vbs_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vbs_create( uint32 classIdA )", false,
	                            vbs_classIdArrG, 1, vbs_creatorsG );
}

void vbs_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1024, vbs_classIdArrG, 1, vbs_create );
}

void vbs_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_init();
	vbs_registerClasses();
}
