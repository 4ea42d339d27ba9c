#ifndef VLF_INIT_H
#define VLF_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vlf' (library type 1061) */
extern ebs_ClassId vlf_classIdArrG[ 36 ];

constexpr uint32 vlf_NoClass_ID = 0x425000;
constexpr uint32 vlf_Feature_ID = 0x425001;
constexpr uint32 vlf_Patch_ID = 0x425002;
constexpr uint32 vlf_Opinion_ID = 0x425003;
constexpr uint32 vlf_Sequence_ID = 0x425004;
constexpr uint32 vlf_PatchSize_ID = 0x425005;
constexpr uint32 vlf_CompactRectData_ID = 0x425006;
constexpr uint32 vlf_CompactRectFeature_ID = 0x425007;
constexpr uint32 vlf_CompactQuadData_ID = 0x425008;
constexpr uint32 vlf_CompactQuadFeature_ID = 0x425009;
constexpr uint32 vlf_CompactWaveData_ID = 0x42500A;
constexpr uint32 vlf_CompactWaveFeature_ID = 0x42500B;
constexpr uint32 vlf_Specs_ID = 0x42500C;
constexpr uint32 vlf_ChannelDetector_ID = 0x42500D;
constexpr uint32 vlf_AngleMap_ID = 0x42500E;
constexpr uint32 vlf_LocalDetector_ID = 0x42500F;
constexpr uint32 vlf_ChannelArr_ID = 0x425010;
constexpr uint32 vlf_AdvancedDetector_ID = 0x425011;
constexpr uint32 vlf_BinClassifier_ID = 0x425012;
constexpr uint32 vlf_BinSymClassifier_ID = 0x425013;
constexpr uint32 vlf_MclRegSclMap_ID = 0x425014;
constexpr uint32 vlf_PatchImageTrafo_ID = 0x425015;
constexpr uint32 vlf_MultiClassifier_ID = 0x425016;
constexpr uint32 vlf_SingleLocalDetector_ID = 0x425017;
constexpr uint32 vlf_Branch_ID = 0x425018;
constexpr uint32 vlf_Tree_ID = 0x425019;
constexpr uint32 vlf_SelectiveGraphMerger_ID = 0x42501A;
constexpr uint32 vlf_TwoPointPoseEstimator_ID = 0x42501B;
constexpr uint32 vlf_LocalTopologyLayer_ID = 0x42501C;
constexpr uint32 vlf_LocalTopologyLayerDetector_ID = 0x42501D;
constexpr uint32 vlf_Hit_ID = 0x42501E;
constexpr uint32 vlf_HitLogger_ID = 0x42501F;
constexpr uint32 vlf_WayPoint_ID = 0x425020;
constexpr uint32 vlf_Tracer_ID = 0x425021;
constexpr uint32 vlf_TiledDetector_ID = 0x425022;
constexpr uint32 vlf_TracerRevisor_ID = 0x425023;

void vlf_init();
void vlf_registerClasses();
ebs_Object* vlf_create( uint32 classIdA );

#endif
