#ifndef VIN_INIT_H
#define VIN_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vin' (library type 1074) */
extern ebs_ClassId vin_classIdArrG[ 36 ];

constexpr uint32 vin_NoClass_ID = 0x432000;
constexpr uint32 vin_ImageSize_ID = 0x432001;
constexpr uint32 vin_Region_ID = 0x432002;
constexpr uint32 vin_Image_ID = 0x432003;
constexpr uint32 vin_ImageArr_ID = 0x432004;
constexpr uint32 vin_Net_ID = 0x432005;
constexpr uint32 vin_NetStack_ID = 0x432006;
constexpr uint32 vin_BiasedFermiLayer_ID = 0x432007;
constexpr uint32 vin_BiasedTanhLayer_ID = 0x432008;
constexpr uint32 vin_BundledConvLayer_ID = 0x432009;
constexpr uint32 vin_BundledConvPoolFwdLayer_ID = 0x43200A;
constexpr uint32 vin_BundledMaxPoolLayer_ID = 0x43200B;
constexpr uint32 vin_BundledNormLayer_ID = 0x43200C;
constexpr uint32 vin_ClinActLayer_ID = 0x43200D;
constexpr uint32 vin_FullLayer_ID = 0x43200E;
constexpr uint32 vin_RlinActLayer_ID = 0x43200F;
constexpr uint32 vin_TanhLayer_ID = 0x432010;
constexpr uint32 vin_Feature_ID = 0x432011;
constexpr uint32 vin_Int8Image_ID = 0x432012;
constexpr uint32 vin_Int8ImageArr_ID = 0x432013;
constexpr uint32 vin_Int8Net_ID = 0x432014;
constexpr uint32 vin_Int8NetStack_ID = 0x432015;
constexpr uint32 vin_BiasedTanhInt8Layer_ID = 0x432016;
constexpr uint32 vin_BundledConvInt8Layer_ID = 0x432017;
constexpr uint32 vin_BundledConvPoolInt8Layer_ID = 0x432018;
constexpr uint32 vin_BundledMaxPoolInt8Layer_ID = 0x432019;
constexpr uint32 vin_BundledNormInt8Layer_ID = 0x43201A;
constexpr uint32 vin_ClinActInt8Layer_ID = 0x43201B;
constexpr uint32 vin_FullInt8Layer_ID = 0x43201C;
constexpr uint32 vin_Int8Feature_ID = 0x43201D;
constexpr uint32 vin_RlinActInt8Layer_ID = 0x43201E;
constexpr uint32 vin_TanhInt8Layer_ID = 0x43201F;
constexpr uint32 vin_NetTracer_ID = 0x432020;
constexpr uint32 vin_TracerSequence_ID = 0x432021;
constexpr uint32 vin_TileMergeScanTracer_ID = 0x432022;
constexpr uint32 vin_TileMergeScanInt8Tracer_ID = 0x432023;

void vin_init();
void vin_registerClasses();
ebs_Object* vin_create( uint32 classIdA );

#endif
