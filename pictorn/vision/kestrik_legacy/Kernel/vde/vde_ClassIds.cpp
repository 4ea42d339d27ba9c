/*
 * Gives the classes of this library their ids and names and lets objects be made from an id.
 * vde_init runs the init functions of four other libraries first and then vde_registerClasses,
 * which hands the id table and vde_create to vbs_registerLib. vde_create passes both the id table
 * and the creator list to ebs_createFromTable. Static flags make repeated calls of the two set-up
 * functions return without doing the work again.
 */
#include "vde_Init.h"

#include "egp_Init.h"
#include "eim_Init.h"
#include "epi_Init.h"
#include "vbs_Init.h"
#include "vde_DetInfo.h"
#include "vde_Detector.h"
#include "vde_ImageTrafo.h"
#include "vde_LocalDetector.h"
#include "vde_Pose.h"
#include "vde_Tracker.h"

ebs_ClassId vde_classIdArrG[ 23 ] =
{
	ebs_ClassId( 0x41F000, "vde_NoClass", "vde_NoClass" ),
	ebs_ClassId( 0x41F001, "vde_Detector", "ebs_Object" ),
	ebs_ClassId( 0x41F002, "vde_DetInfo", "ebs_Object" ),
	ebs_ClassId( 0x41F003, "vde_DetInfoArr", "ebs_Object" ),
	ebs_ClassId( 0x41F004, "vde_LocalDetector", "ebs_Object" ),
	ebs_ClassId( 0x41F005, "vde_FacePose", "ebs_FloatArr" ),
	ebs_ClassId( 0x41F006, "vde_LocalDetectorSequence", "vde_LocalDetector" ),
	ebs_ClassId( 0x41F007, "vde_LocalDetectorPrlArr", "vde_LocalDetector" ),
	ebs_ClassId( 0x41F008, "vde_LocalPoseDetector", "vde_LocalDetector" ),
	ebs_ClassId( 0x41F009, "vde_PoseEstimator", "ebs_Object" ),
	ebs_ClassId( 0x41F00A, "vde_LinearPoseEstimator", "vde_PoseEstimator" ),
	ebs_ClassId( 0x41F00B, "vde_DetectorModule", "epi_Module" ),
	ebs_ClassId( 0x41F00C, "vde_BoxParam", "ebs_Object" ),
	ebs_ClassId( 0x41F00D, "vde_Tracker", "ebs_Object" ),
	ebs_ClassId( 0x41F00E, "vde_TrackerModule", "epi_Module" ),
	ebs_ClassId( 0x41F00F, "vde_TrackInfo", "ebs_Object" ),
	ebs_ClassId( 0x41F010, "vde_TrackInfoArr", "ebs_Object" ),
	ebs_ClassId( 0x41F011, "vde_ImageTrafo", "ebs_Object" ),
	ebs_ClassId( 0x41F012, "vde_RefDistance", "ebs_Object" ),
	ebs_ClassId( 0x41F013, "vde_StdGraphMerger", "egp_GraphMerger" ),
	ebs_ClassId( 0x41F014, "vde_LandmarkerModule", "epi_Module" ),
	ebs_ClassId( 0x41F015, "vde_LightEstimator", "ebs_Object" ),
	ebs_ClassId( 0x41F016, "vde_DownscaleImageTrafo", "vde_ImageTrafo" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vde_creatorsG[] =
	{
		{ vde_DetInfo_ID, &ebs_newObject< vde_DetInfo > },
		{ vde_DetInfoArr_ID, &ebs_newObject< vde_DetInfoArr > },
		{ vde_LocalDetectorSequence_ID, &ebs_newObject< vde_LocalDetectorSequence > },
		{ vde_LocalDetectorPrlArr_ID, &ebs_newObject< vde_LocalDetectorPrlArr > },
		{ vde_LocalPoseDetector_ID, &ebs_newObject< vde_LocalPoseDetector > },
		{ vde_DetectorModule_ID, &ebs_newObject< vde_DetectorModule > },
		{ vde_LandmarkerModule_ID, &ebs_newObject< vde_LandmarkerModule > },
		{ vde_BoxParam_ID, &ebs_newObject< vde_BoxParam > },
		{ vde_TrackerModule_ID, &ebs_newObject< vde_TrackerModule > },
		{ vde_TrackInfoArr_ID, &ebs_newObject< vde_TrackInfoArr > },
		{ vde_RefDistance_ID, &ebs_newObject< vde_RefDistance > },
		{ vde_LinearPoseEstimator_ID, &ebs_newObject< vde_LinearPoseEstimator > },
		{ vde_StdGraphMerger_ID, &ebs_newObject< vde_StdGraphMerger > },
		{ vde_DownscaleImageTrafo_ID, &ebs_newObject< vde_DownscaleImageTrafo > },
		{ 0, nullptr }
	};
}

ebs_Object* vde_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vde_create( uint32 classIdA )", false,
	                            vde_classIdArrG, 23, vde_creatorsG );
}

void vde_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1055, vde_classIdArrG, 23, vde_create );
}

void vde_init()
{
	// Stays held to the end of the function, and vde_registerClasses takes an ebs_InitLock of its
	// own meanwhile, so the lock has to allow nesting in one thread.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so that a call coming back here during them returns at once.
	doneL = true;
	egp_init();
	eim_init();
	epi_init();
	vbs_init();
	vde_registerClasses();
}
