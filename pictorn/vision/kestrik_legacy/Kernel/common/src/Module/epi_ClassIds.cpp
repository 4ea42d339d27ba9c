#include "epi_Init.h"

#include "egc_Init.h"
#include "epi_DataChannel.h"
#include "epi_DetectorTest.h"
#include "epi_MotionCor.h"
#include "epi_PoseEst.h"
#include "epi_ModuleList.h"
#include "epi_Converters.h"
#include "epi_RFLandmarker.h"
#include "epi_RFObjectFinder.h"
#include "epi_VisualCueCnv.h"
#include "erf_Init.h"

ebs_ClassId epi_classIdArrG[ 38 ] =
{
	ebs_ClassId( 0xB000, "epi_NoClass", "epi_NoClass" ),
	ebs_ClassId( 0xB001, "epi_BckSupCnv", "epi_Module" ),
	ebs_ClassId( 0xB002, "epi_CommonDCR", "ebs_DataCarrier" ),
	ebs_ClassId( 0xB003, "epi_CopyCnv", "epi_Module" ),
	ebs_ClassId( 0xB004, "epi_CrpRszCnv", "epi_Module" ),
	ebs_ClassId( 0xB005, "epi_DataChannel", "epi_Module" ),
	ebs_ClassId( 0xB006, "removed", "epi_NoClass" ),
	ebs_ClassId( 0xB007, "removed", "epi_NoClass" ),
	ebs_ClassId( 0xB008, "removed", "epi_NoClass" ),
	ebs_ClassId( 0xB009, "epi_GeneralModule", "epi_Module" ),
	ebs_ClassId( 0xB00A, "epi_VisualCueCnv", "epi_Module" ),
	ebs_ClassId( 0xB00B, "epi_HstEquCnv", "epi_Module" ),
	ebs_ClassId( 0xB00C, "removed", "epi_NoClass" ),
	ebs_ClassId( 0xB00D, "removed", "epi_NoClass" ),
	ebs_ClassId( 0xB00E, "epi_Landmarker", "epi_Module" ),
	ebs_ClassId( 0xB00F, "epi_Module", "ebs_Object" ),
	ebs_ClassId( 0xB010, "epi_ModuleList", "epi_Module" ),
	ebs_ClassId( 0xB011, "epi_MotionCor", "epi_Module" ),
	ebs_ClassId( 0xB012, "epi_PlnGrpCnv", "epi_Module" ),
	ebs_ClassId( 0xB013, "epi_PosCorCnv", "epi_Module" ),
	ebs_ClassId( 0xB014, "epi_PoseEst", "epi_Module" ),
	ebs_ClassId( 0xB015, "epi_RFObjectFinder", "epi_Module" ),
	ebs_ClassId( 0xB016, "epi_SpcGrpCnv", "epi_Module" ),
	ebs_ClassId( 0xB017, "epi_StatusCnv", "epi_Module" ),
	ebs_ClassId( 0xB018, "removed", "epi_NoClass" ),
	ebs_ClassId( 0xB019, "epi_VideoSource", "epi_Module" ),
	ebs_ClassId( 0xB01A, "epi_AdvancedLandmarker", "epi_Module" ),
	ebs_ClassId( 0xB01B, "epi_MPEGSource", "epi_Module" ),
	ebs_ClassId( 0xB01C, "epi_PoiScanner", "epi_Module" ),
	ebs_ClassId( 0xB01D, "epi_AltCnv", "epi_Module" ),
	ebs_ClassId( 0xB01E, "epi_LocalMarker", "epi_Module" ),
	ebs_ClassId( 0xB01F, "epi_AdvancedPoiScanner", "epi_Module" ),
	ebs_ClassId( 0xB020, "epi_MultiCueExtractor", "epi_Module" ),
	ebs_ClassId( 0xB021, "epi_MotionCorState", "ebs_Object" ),
	ebs_ClassId( 0xB022, "epi_SharedItem", "ebs_Object" ),
	ebs_ClassId( 0xB023, "epi_SharedItemManager", "ebs_Object" ),
	ebs_ClassId( 0xB024, "epi_RFLandmarker", "epi_Module" ),
	ebs_ClassId( 0xB025, "epi_DetectorTest", "ebs_Test" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator epi_creatorsG[] =
	{
		{ epi_CommonDCR_ID, &ebs_newObject< epi_CommonDCR > },
		{ epi_MotionCor_ID, &ebs_newObject< epi_MotionCor > },
		{ epi_MotionCorState_ID, &ebs_newObject< epi_MotionCorState > },
		{ epi_PoseEst_ID, &ebs_newObject< epi_PoseEst > },
		{ epi_DetectorTest_ID, &ebs_newObject< epi_DetectorTest > },
		{ epi_DataChannel_ID, &ebs_newObject< epi_DataChannel > },
		{ epi_GeneralModule_ID, &ebs_newObject< epi_GeneralModule > },
		{ epi_ModuleList_ID, &ebs_newObject< epi_ModuleList > },
		{ epi_AltCnv_ID, &ebs_newObject< epi_AltCnv > },
		{ epi_BckSupCnv_ID, &ebs_newObject< epi_BckSupCnv > },
		{ epi_CopyCnv_ID, &ebs_newObject< epi_CopyCnv > },
		{ epi_CrpRszCnv_ID, &ebs_newObject< epi_CrpRszCnv > },
		{ epi_HstEquCnv_ID, &ebs_newObject< epi_HstEquCnv > },
		{ epi_PosCorCnv_ID, &ebs_newObject< epi_PosCorCnv > },
		{ epi_RFLandmarker_ID, &ebs_newObject< epi_RFLandmarker > },
		{ epi_RFObjectFinder_ID, &ebs_newObject< epi_RFObjectFinder > },
		{ epi_SharedItem_ID, &ebs_newObject< epi_SharedItem > },
		{ epi_SharedItemManager_ID, &ebs_newObject< epi_SharedItemManager > },
		{ epi_SpcGrpCnv_ID, &ebs_newObject< epi_SpcGrpCnv > },
		{ epi_StatusCnv_ID, &ebs_newObject< epi_StatusCnv > },
		{ epi_VisualCueCnv_ID, &ebs_newObject< epi_VisualCueCnv > },
		{ 0, nullptr }
	};
}

ebs_Object* epi_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* epi_create( uint32 classIdA )", false,
	                            epi_classIdArrG, 38, epi_creatorsG );
}

void epi_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 11, epi_classIdArrG, 38, epi_create );
}

void epi_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	egc_init();
	erf_init();
	epi_registerClasses();
}
