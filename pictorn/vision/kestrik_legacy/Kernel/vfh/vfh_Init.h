#ifndef VFH_INIT_H
#define VFH_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vfh' (library type 1045) */
extern ebs_ClassId vfh_classIdArrG[ 31 ];

constexpr uint32 vfh_NoClass_ID = 0x415000;
constexpr uint32 vfh_Converter_ID = 0x415001;
constexpr uint32 vfh_DispRelator_ID = 0x415002;
constexpr uint32 vfh_BinRelator_ID = 0x415003;
constexpr uint32 vfh_BitCue_ID = 0x415004;
constexpr uint32 vfh_BitPatch64_ID = 0x415005;
constexpr uint32 vfh_BitPatch32_ID = 0x415006;
constexpr uint32 vfh_BitPatch16_ID = 0x415007;
constexpr uint32 vfh_PatchConverter_ID = 0x415008;
constexpr uint32 vfh_BitPatch64Relator_ID = 0x415009;
constexpr uint32 vfh_SivRelator_ID = 0x41500A;
constexpr uint32 vfh_AreaRelator_ID = 0x41500B;
constexpr uint32 vfh_RegionClassifier_ID = 0x41500C;
constexpr uint32 vfh_ClassifierCascade_ID = 0x41500D;
constexpr uint32 vfh_RFScalarMap_ID = 0x41500E;
constexpr uint32 vfh_BitImageCue_ID = 0x41500F;
constexpr uint32 vfh_BitImageConverter_ID = 0x415010;
constexpr uint32 vfh_BitImageRelator_ID = 0x415011;
constexpr uint32 vfh_AdvancedConverter_ID = 0x415012;
constexpr uint32 vfh_TwinRelator_ID = 0x415013;
constexpr uint32 vfh_TwinCue_ID = 0x415014;
constexpr uint32 vfh_TwinConverter_ID = 0x415015;
constexpr uint32 vfh_BitImgCue_ID = 0x415016;
constexpr uint32 vfh_BitImgConverter_ID = 0x415017;
constexpr uint32 vfh_BitImgRelator_ID = 0x415018;
constexpr uint32 vfh_BitImgRigid32Relator_ID = 0x415019;
constexpr uint32 vfh_TwinArrRelator_ID = 0x41501A;
constexpr uint32 vfh_TwinCue1Relator_ID = 0x41501B;
constexpr uint32 vfh_TwinCue2Relator_ID = 0x41501C;
constexpr uint32 vfh_BitVecArrCue_ID = 0x41501D;
constexpr uint32 vfh_BitVecArrCueRelator_ID = 0x41501E;

void vfh_init();
void vfh_registerClasses();
ebs_Object* vfh_create( uint32 classIdA );

#endif
