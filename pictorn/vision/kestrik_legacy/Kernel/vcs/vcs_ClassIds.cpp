#include "vcs_Init.h"

#include "evc_Init.h"
#include "vcs_Searchers.h"

ebs_ClassId vcs_classIdArrG[ 3 ] =
{
	ebs_ClassId( 0x426000, "vcs_NoClass", "vcs_NoClass" ),
	ebs_ClassId( 0x426001, "vcs_Exhaustive", "evc_Searcher" ),
	ebs_ClassId( 0x426002, "vcs_RandomFlatCluster", "evc_Searcher" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vcs_creatorsG[] =
	{
		{ vcs_Exhaustive_ID, &ebs_newObject< vcs_Exhaustive > },
		{ vcs_RandomFlatCluster_ID, &ebs_newObject< vcs_RandomFlatCluster > },
		{ 0, nullptr }
	};
}

ebs_Object* vcs_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vcs_create( uint32 classIdA )", false,
	                            vcs_classIdArrG, 3, vcs_creatorsG );
}

void vcs_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1062, vcs_classIdArrG, 3, vcs_create );
}

void vcs_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	evc_init();
	vcs_registerClasses();
}
