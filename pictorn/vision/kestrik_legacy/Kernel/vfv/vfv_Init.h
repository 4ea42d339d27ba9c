/*
 * Numbers the classes of the library 'vfv' and declares the calls that set it up and create its
 * objects. The low twelve bits of the ids run from 0 to 14, one for each of the 15 table slots, so
 * a new id needs a larger array bound too.
 */
#ifndef VFV_INIT_H
#define VFV_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vfv' (library type 1064) */
extern ebs_ClassId vfv_classIdArrG[ 15 ];

constexpr uint32 vfv_NoClass_ID = 0x428000;
constexpr uint32 vfv_CueInfo_ID = 0x428001;
constexpr uint32 vfv_CueModel_ID = 0x428002;
constexpr uint32 vfv_CueInfoList_ID = 0x428003;
constexpr uint32 vfv_CueModelFvc_ID = 0x428004;
constexpr uint32 vfv_SymCueModel_ID = 0x428005;
constexpr uint32 vfv_CompactFvc_ID = 0x428006;
constexpr uint32 vfv_Gabor_ID = 0x428007;
constexpr uint32 vfv_AdvancedFvc_ID = 0x428008;
constexpr uint32 vfv_PatchFvc_ID = 0x428009;
constexpr uint32 vfv_ImageTrafoFixedPatchFvc_ID = 0x42800A;
constexpr uint32 vfv_ImageTrafoFixedGaborFvc_ID = 0x42800B;
constexpr uint32 vfv_ImageTrafoMappedPatchFvc_ID = 0x42800C;
constexpr uint32 vfv_ImageTrafoMappedGaborFvc_ID = 0x42800D;
constexpr uint32 vfv_ImageTrafoCueModelFvc_ID = 0x42800E;

void vfv_init();
void vfv_registerClasses();
ebs_Object* vfv_create( uint32 classIdA );

#endif
