/*
 * Numbers the classes of the library and declares the table those ids index, with a function that
 * returns an object for an id.
 */
#ifndef VCF_INIT_H
#define VCF_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vcf' (library type 1063) */
extern ebs_ClassId vcf_classIdArrG[ 18 ];

/* The low 12 bits are the index into vcf_classIdArrG and the bits above are the library type:
   0x427 is 1063, and 0x427011 & 0xFFF gives 17, the last of the 18 entries. */
constexpr uint32 vcf_NoClass_ID = 0x427000;
constexpr uint32 vcf_RectData_ID = 0x427001;
constexpr uint32 vcf_QuadData_ID = 0x427002;
constexpr uint32 vcf_WaveData_ID = 0x427003;
constexpr uint32 vcf_Patch_ID = 0x427004;
constexpr uint32 vcf_Opinion_ID = 0x427005;
constexpr uint32 vcf_Feature_ID = 0x427006;
constexpr uint32 vcf_Sequence_ID = 0x427007;
constexpr uint32 vcf_Specs_ID = 0x427008;
constexpr uint32 vcf_RectFeature_ID = 0x427009;
constexpr uint32 vcf_QuadFeature_ID = 0x42700A;
constexpr uint32 vcf_WaveFeature_ID = 0x42700B;
constexpr uint32 vcf_PatchSize_ID = 0x42700C;
constexpr uint32 vcf_ChannelArr_ID = 0x42700D;
constexpr uint32 vcf_AngleMap_ID = 0x42700E;
constexpr uint32 vcf_PatchBuf_ID = 0x42700F;
constexpr uint32 vcf_PrecisionDetector_ID = 0x427010;
constexpr uint32 vcf_Image3C_ID = 0x427011;

void vcf_init();
void vcf_registerClasses();
ebs_Object* vcf_create( uint32 classIdA );

#endif
