#ifndef VDE_INIT_H
#define VDE_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vde' (library type 1055) */
extern ebs_ClassId vde_classIdArrG[ 23 ];

constexpr uint32 vde_NoClass_ID = 0x41F000;
constexpr uint32 vde_Detector_ID = 0x41F001;
constexpr uint32 vde_DetInfo_ID = 0x41F002;
constexpr uint32 vde_DetInfoArr_ID = 0x41F003;
constexpr uint32 vde_LocalDetector_ID = 0x41F004;
constexpr uint32 vde_FacePose_ID = 0x41F005;
constexpr uint32 vde_LocalDetectorSequence_ID = 0x41F006;
constexpr uint32 vde_LocalDetectorPrlArr_ID = 0x41F007;
constexpr uint32 vde_LocalPoseDetector_ID = 0x41F008;
constexpr uint32 vde_PoseEstimator_ID = 0x41F009;
constexpr uint32 vde_LinearPoseEstimator_ID = 0x41F00A;
constexpr uint32 vde_DetectorModule_ID = 0x41F00B;
constexpr uint32 vde_BoxParam_ID = 0x41F00C;
constexpr uint32 vde_Tracker_ID = 0x41F00D;
constexpr uint32 vde_TrackerModule_ID = 0x41F00E;
constexpr uint32 vde_TrackInfo_ID = 0x41F00F;
constexpr uint32 vde_TrackInfoArr_ID = 0x41F010;
constexpr uint32 vde_ImageTrafo_ID = 0x41F011;
constexpr uint32 vde_RefDistance_ID = 0x41F012;
constexpr uint32 vde_StdGraphMerger_ID = 0x41F013;
constexpr uint32 vde_LandmarkerModule_ID = 0x41F014;
constexpr uint32 vde_LightEstimator_ID = 0x41F015;
constexpr uint32 vde_DownscaleImageTrafo_ID = 0x41F016;

void vde_init();
void vde_registerClasses();
ebs_Object* vde_create( uint32 classIdA );

#endif
