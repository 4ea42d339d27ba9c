#ifndef VCR_INIT_H
#define VCR_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vcr' (library type 1073) */
extern ebs_ClassId vcr_classIdArrG[ 13 ];

constexpr uint32 vcr_NoClass_ID = 0x431000;
constexpr uint32 vcr_Thread_ID = 0x431001;
constexpr uint32 vcr_ThreadPool_ID = 0x431002;
constexpr uint32 vcr_CueInfo_ID = 0x431003;
constexpr uint32 vcr_CueInfoBase_ID = 0x431004;
constexpr uint32 vcr_SimCache_ID = 0x431005;
constexpr uint32 vcr_Clusterer_ID = 0x431006;
constexpr uint32 vcr_IdxSim_ID = 0x431007;
constexpr uint32 vcr_IdxSimArr_ID = 0x431008;
constexpr uint32 vcr_ClustererCache_ID = 0x431009;
constexpr uint32 vcr_DistributedClustererJobResult_ID = 0x43100A;
constexpr uint32 vcr_DistributedClustererJob_ID = 0x43100B;
constexpr uint32 vcr_DistributedClusterer_ID = 0x43100C;

void vcr_init();
void vcr_registerClasses();
ebs_Object* vcr_create( uint32 classIdA );

#endif
