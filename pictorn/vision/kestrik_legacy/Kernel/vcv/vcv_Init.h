#ifndef VCV_INIT_H
#define VCV_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vcv' (library type 1070) */
extern ebs_ClassId vcv_classIdArrG[ 12 ];

constexpr uint32 vcv_NoClass_ID = 0x42E000;
constexpr uint32 vcv_CueCreator_ID = 0x42E001;
constexpr uint32 vcv_ConverterModule_ID = 0x42E002;
constexpr uint32 vcv_FeatureVectorCreator_ID = 0x42E003;
constexpr uint32 vcv_FvcCatArr_ID = 0x42E004;
constexpr uint32 vcv_ModelManager_ID = 0x42E005;
constexpr uint32 vcv_ScoredCue_ID = 0x42E006;
constexpr uint32 vcv_Model_ID = 0x42E007;
constexpr uint32 vcv_SdkCue_ID = 0x42E008;
constexpr uint32 vcv_SdkCueRelator_ID = 0x42E009;
constexpr uint32 vcv_ConverterPluginModule_ID = 0x42E00A;
constexpr uint32 vcv_RelatorPluginRelator_ID = 0x42E00B;

void vcv_init();
void vcv_registerClasses();
ebs_Object* vcv_create( uint32 classIdA );

#endif
