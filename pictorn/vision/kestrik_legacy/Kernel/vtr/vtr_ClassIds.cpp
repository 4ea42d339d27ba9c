#include "vtr_Init.h"

#include "epi_Init.h"
#include "egc_Init.h"
#include "vde_Init.h"
#include "vtr_Filter.h"
#include "vtr_Flow.h"
#include "vtr_Range.h"
#include "vtr_Revisor.h"
#include "vtr_ScalarFilter.h"
#include "vtr_Track.h"
#include "vtr_Tracker.h"

ebs_ClassId vtr_classIdArrG[ 16 ] =
{
	ebs_ClassId( 0x429000, "vtr_NoClass", "vtr_NoClass" ),
	ebs_ClassId( 0x429001, "vtr_Flow", "ebs_Object" ),
	ebs_ClassId( 0x429002, "vtr_Filter", "ebs_Object" ),
	ebs_ClassId( 0x429003, "vtr_StdTracker", "vde_Tracker" ),
	ebs_ClassId( 0x429004, "vtr_ScalarFilter", "ebs_Object" ),
	ebs_ClassId( 0x429005, "vtr_KalmanScalarFilter", "vtr_ScalarFilter" ),
	ebs_ClassId( 0x429006, "vtr_RigidFilter", "vtr_Filter" ),
	ebs_ClassId( 0x429007, "vtr_GaborFlow", "vtr_Flow" ),
	ebs_ClassId( 0x429008, "vtr_Corrector", "ebs_Object" ),
	ebs_ClassId( 0x429009, "vtr_Revisor", "ebs_Object" ),
	ebs_ClassId( 0x42900A, "vtr_ScanRevisor", "vtr_Revisor" ),
	ebs_ClassId( 0x42900B, "vtr_Range", "ebs_Object" ),
	ebs_ClassId( 0x42900C, "vtr_Track", "ebs_Object" ),
	ebs_ClassId( 0x42900D, "vtr_MultiTracker", "vde_Tracker" ),
	ebs_ClassId( 0x42900E, "vtr_StdTrack", "vtr_Track" ),
	ebs_ClassId( 0x42900F, "vtr_RigidPlanarFilter", "vtr_Filter" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vtr_creatorsG[] =
	{
		{ vtr_StdTracker_ID, &ebs_newObject< vtr_StdTracker > },
		{ vtr_KalmanScalarFilter_ID, &ebs_newObject< vtr_KalmanScalarFilter > },
		{ vtr_RigidFilter_ID, &ebs_newObject< vtr_RigidFilter > },
		{ vtr_GaborFlow_ID, &ebs_newObject< vtr_GaborFlow > },
		{ vtr_ScanRevisor_ID, &ebs_newObject< vtr_ScanRevisor > },
		{ vtr_Range_ID, &ebs_newObject< vtr_Range > },
		{ vtr_MultiTracker_ID, &ebs_newObject< vtr_MultiTracker > },
		{ vtr_StdTrack_ID, &ebs_newObject< vtr_StdTrack > },
		{ vtr_RigidPlanarFilter_ID, &ebs_newObject< vtr_RigidPlanarFilter > },
		{ 0, nullptr }
	};
}

ebs_Object* vtr_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vtr_create( uint32 classIdA )", false,
	                            vtr_classIdArrG, 16, vtr_creatorsG );
}

void vtr_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1065, vtr_classIdArrG, 16, vtr_create );
}

void vtr_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	epi_init();
	egc_init();
	vde_init();
	vtr_registerClasses();
}
