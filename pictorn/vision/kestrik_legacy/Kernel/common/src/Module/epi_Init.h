#ifndef EPI_INIT_H
#define EPI_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'epi' (library type 11) */
extern ebs_ClassId epi_classIdArrG[ 38 ];

constexpr uint32 epi_NoClass_ID = 0xB000;
constexpr uint32 epi_BckSupCnv_ID = 0xB001;
constexpr uint32 epi_CommonDCR_ID = 0xB002;
constexpr uint32 epi_CopyCnv_ID = 0xB003;
constexpr uint32 epi_CrpRszCnv_ID = 0xB004;
constexpr uint32 epi_DataChannel_ID = 0xB005;
constexpr uint32 epi_GeneralModule_ID = 0xB009;
constexpr uint32 epi_VisualCueCnv_ID = 0xB00A;
constexpr uint32 epi_HstEquCnv_ID = 0xB00B;
constexpr uint32 epi_Landmarker_ID = 0xB00E;
constexpr uint32 epi_Module_ID = 0xB00F;
constexpr uint32 epi_ModuleList_ID = 0xB010;
constexpr uint32 epi_MotionCor_ID = 0xB011;
constexpr uint32 epi_PlnGrpCnv_ID = 0xB012;
constexpr uint32 epi_PosCorCnv_ID = 0xB013;
constexpr uint32 epi_PoseEst_ID = 0xB014;
constexpr uint32 epi_RFObjectFinder_ID = 0xB015;
constexpr uint32 epi_SpcGrpCnv_ID = 0xB016;
constexpr uint32 epi_StatusCnv_ID = 0xB017;
constexpr uint32 epi_VideoSource_ID = 0xB019;
constexpr uint32 epi_AdvancedLandmarker_ID = 0xB01A;
constexpr uint32 epi_MPEGSource_ID = 0xB01B;
constexpr uint32 epi_PoiScanner_ID = 0xB01C;
constexpr uint32 epi_AltCnv_ID = 0xB01D;
constexpr uint32 epi_LocalMarker_ID = 0xB01E;
constexpr uint32 epi_AdvancedPoiScanner_ID = 0xB01F;
constexpr uint32 epi_MultiCueExtractor_ID = 0xB020;
constexpr uint32 epi_MotionCorState_ID = 0xB021;
constexpr uint32 epi_SharedItem_ID = 0xB022;
constexpr uint32 epi_SharedItemManager_ID = 0xB023;
constexpr uint32 epi_RFLandmarker_ID = 0xB024;
constexpr uint32 epi_DetectorTest_ID = 0xB025;

void epi_init();
void epi_registerClasses();
ebs_Object* epi_create( uint32 classIdA );

#endif
