/*
 * Declares the class ids of library vpt, whose low twelve bits index vpt_classIdArrG, and the
 * functions that initialise the library, register its classes and create objects by id.
 */
#ifndef VPT_INIT_H
#define VPT_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vpt' (library type 1067) */
extern ebs_ClassId vpt_classIdArrG[ 7 ];

constexpr uint32 vpt_NoClass_ID = 0x42B000;
constexpr uint32 vpt_SclPreCue_ID = 0x42B001;
constexpr uint32 vpt_SclPreCueCreator_ID = 0x42B002;
constexpr uint32 vpt_JpvParam_ID = 0x42B003;
constexpr uint32 vpt_Jpv_ID = 0x42B004;
constexpr uint32 vpt_JpvPreCue_ID = 0x42B005;
constexpr uint32 vpt_JpvPreCueCreator_ID = 0x42B006;

void vpt_init();
void vpt_registerClasses();
ebs_Object* vpt_create( uint32 classIdA );

#endif
