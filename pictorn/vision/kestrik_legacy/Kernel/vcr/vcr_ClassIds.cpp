/*
 * Holds the id table of this library's classes and the factory that creates their objects by id,
 * and hands both to vbs. vcr_init initialises evc and vbs first and then registers table and
 * factory through vcr_registerClasses. A static flag behind a lock lets each of these two
 * functions do its work once.
 */
#include "vcr_Init.h"

#include "evc_Init.h"
#include "vbs_Init.h"
#include "vcr_Caches.h"
#include "vcr_Clusterer.h"
#include "vcr_CueInfoBase.h"
#include "vcr_Jobs.h"

// An entry's position equals the low 12 bits of its id, because vcr_Clusterer.cpp indexes the
// table with idA & 0xFFF: 0x43100A lies at index 10. A new class goes to the end and raises the 13
// here and in both calls below.
ebs_ClassId vcr_classIdArrG[ 13 ] =
{
	ebs_ClassId( 0x431000, "vcr_NoClass", "vcr_NoClass" ),
	ebs_ClassId( 0x431001, "vcr_Thread", "ebs_Object" ),
	ebs_ClassId( 0x431002, "vcr_ThreadPool", "ebs_Object" ),
	ebs_ClassId( 0x431003, "vcr_CueInfo", "ebs_Object" ),
	ebs_ClassId( 0x431004, "vcr_CueInfoBase", "ebs_Object" ),
	ebs_ClassId( 0x431005, "vcr_SimCache", "ebs_Object" ),
	ebs_ClassId( 0x431006, "vcr_Clusterer", "evc_Clusterer" ),
	ebs_ClassId( 0x431007, "vcr_IdxSim", "dcr_NoClass" ),
	ebs_ClassId( 0x431008, "vcr_IdxSimArr", "ebs_Object" ),
	ebs_ClassId( 0x431009, "vcr_ClustererCache", "ebs_Object" ),
	ebs_ClassId( 0x43100A, "vcr_DistributedClustererJobResult", "ebs_JobResult" ),
	ebs_ClassId( 0x43100B, "vcr_DistributedClustererJob", "ebs_Job" ),
	ebs_ClassId( 0x43100C, "vcr_DistributedClusterer", "evc_Clusterer" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vcr_creatorsG[] =
	{
		{ vcr_Thread_ID, &ebs_newObject< vcr_Thread > },
		{ vcr_ThreadPool_ID, &ebs_newObject< vcr_ThreadPool > },
		{ vcr_CueInfo_ID, &ebs_newObject< vcr_CueInfo > },
		{ vcr_CueInfoBase_ID, &ebs_newObject< vcr_CueInfoBase > },
		{ vcr_SimCache_ID, &ebs_newObject< vcr_SimCache > },
		{ vcr_Clusterer_ID, &ebs_newObject< vcr_Clusterer > },
		{ vcr_IdxSimArr_ID, &ebs_newObject< vcr_IdxSimArr > },
		{ vcr_ClustererCache_ID, &ebs_newObject< vcr_ClustererCache > },
		{ vcr_DistributedClustererJobResult_ID, &ebs_newObject< vcr_DistributedClustererJobResult > },
		{ vcr_DistributedClustererJob_ID, &ebs_newObject< vcr_DistributedClustererJob > },
		{ vcr_DistributedClusterer_ID, &ebs_newObject< vcr_DistributedClusterer > },
		{ 0, nullptr }
	};
}

ebs_Object* vcr_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vcr_create( uint32 classIdA )", false,
	                            vcr_classIdArrG, 13, vcr_creatorsG );
}

void vcr_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the call, so a nested or later call returns at once, even if the registration
	// throws.
	doneL = true;
	// 1073 is 0x431, the ids without their low 12 bits.
	vbs_registerLib( 1073, vcr_classIdArrG, 13, vcr_create );
}

void vcr_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	evc_init();
	vbs_init();
	vcr_registerClasses();
}
