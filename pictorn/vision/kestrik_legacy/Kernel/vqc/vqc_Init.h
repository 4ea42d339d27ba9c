/*
 * Numbers the classes of the quantised-cue library and declares their table, creation and
 * registration. The upper digits 0x423 are the library type 1059 and the low twelve bits count the
 * classes.
 */
#ifndef VQC_INIT_H
#define VQC_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vqc' (library type 1059) */
extern ebs_ClassId vqc_classIdArrG[ 18 ];

/* The ids run from 0 to 0x11 = 17 in their low bits, hence 18 table entries. Templates carry their
   id in word 1, so renumbering makes stored ones unreadable. */
constexpr uint32 vqc_NoClass_ID = 0x423000;
constexpr uint32 vqc_Converter_ID = 0x423001;
constexpr uint32 vqc_Cue_ID = 0x423002;
constexpr uint32 vqc_Relator_ID = 0x423003;
constexpr uint32 vqc_Quantizer_ID = 0x423004;
constexpr uint32 vqc_VecMapArrChnVecMap_ID = 0x423005;
constexpr uint32 vqc_VecMapPrlArrVecMap_ID = 0x423006;
constexpr uint32 vqc_SubVecMap_ID = 0x423007;
constexpr uint32 vqc_PrjVecMap_ID = 0x423008;
constexpr uint32 vqc_L2NormVecMap_ID = 0x423009;
constexpr uint32 vqc_PairAvgVecMap_ID = 0x42300A;
constexpr uint32 vqc_AddVecMap_ID = 0x42300B;
constexpr uint32 vqc_ScaleVecMap_ID = 0x42300C;
constexpr uint32 vqc_IdentityVecMap_ID = 0x42300D;
constexpr uint32 vqc_Fd2AbsVecMap_ID = 0x42300E;
constexpr uint32 vqc_CueCreator_ID = 0x42300F;
constexpr uint32 vqc_AdvancedCue_ID = 0x423010;
constexpr uint32 vqc_AdvancedRelator_ID = 0x423011;

void vqc_init();
void vqc_registerClasses();
ebs_Object* vqc_create( uint32 classIdA );

#endif
