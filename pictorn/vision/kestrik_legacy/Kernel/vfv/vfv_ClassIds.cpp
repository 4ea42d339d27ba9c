#include "vfv_Init.h"

#include "vfr_Init.h"
#include "vfv_CueModel.h"
#include "vfv_CueModelFvc.h"
#include "vfv_Gabor.h"
#include "vfv_ImageTrafoFvc.h"

ebs_ClassId vfv_classIdArrG[ 15 ] =
{
	ebs_ClassId( 0x428000, "vfv_NoClass", "vfv_NoClass" ),
	ebs_ClassId( 0x428001, "vfv_CueInfo", "ebs_Object" ),
	ebs_ClassId( 0x428002, "vfv_CueModel", "ebs_Object" ),
	ebs_ClassId( 0x428003, "vfv_CueInfoList", "vfv_CueModel" ),
	ebs_ClassId( 0x428004, "vfv_CueModelFvc", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x428005, "vfv_SymCueModel", "vfv_CueModel" ),
	ebs_ClassId( 0x428006, "vfv_CompactFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x428007, "vfv_Gabor", "ebs_Object" ),
	ebs_ClassId( 0x428008, "vfv_AdvancedFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x428009, "vfv_PatchFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x42800A, "vfv_ImageTrafoFixedPatchFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x42800B, "vfv_ImageTrafoFixedGaborFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x42800C, "vfv_ImageTrafoMappedPatchFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x42800D, "vfv_ImageTrafoMappedGaborFvc", "vfv_CueModelFvc" ),
	ebs_ClassId( 0x42800E, "vfv_ImageTrafoCueModelFvc", "vfv_CueModelFvc" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vfv_creatorsG[] =
	{
		{ vfv_CueInfo_ID, &ebs_newObject< vfv_CueInfo > },
		{ vfv_CueInfoList_ID, &ebs_newObject< vfv_CueInfoList > },
		{ vfv_SymCueModel_ID, &ebs_newObject< vfv_SymCueModel > },
		{ vfv_CompactFvc_ID, &ebs_newObject< vfv_CompactFvc > },
		{ vfv_Gabor_ID, &ebs_newObject< vfv_Gabor > },
		{ vfv_AdvancedFvc_ID, &ebs_newObject< vfv_AdvancedFvc > },
		{ vfv_PatchFvc_ID, &ebs_newObject< vfv_PatchFvc > },
		{ vfv_ImageTrafoFixedPatchFvc_ID, &ebs_newObject< vfv_ImageTrafoFixedPatchFvc > },
		{ vfv_ImageTrafoFixedGaborFvc_ID, &ebs_newObject< vfv_ImageTrafoFixedGaborFvc > },
		{ vfv_ImageTrafoMappedPatchFvc_ID, &ebs_newObject< vfv_ImageTrafoMappedPatchFvc > },
		{ vfv_ImageTrafoMappedGaborFvc_ID, &ebs_newObject< vfv_ImageTrafoMappedGaborFvc > },
		{ vfv_ImageTrafoCueModelFvc_ID, &ebs_newObject< vfv_ImageTrafoCueModelFvc > },
		{ 0, nullptr }
	};
}

ebs_Object* vfv_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vfv_create( uint32 classIdA )", false,
	                            vfv_classIdArrG, 15, vfv_creatorsG );
}

void vfv_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1064, vfv_classIdArrG, 15, vfv_create );
}

void vfv_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vfr_init();
	vfv_registerClasses();
}
