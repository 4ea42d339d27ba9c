#ifndef VCL_INIT_H
#define VCL_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vcl' (library type 1066) */
extern ebs_ClassId vcl_classIdArrG[ 9 ];

constexpr uint32 vcl_NoClass_ID = 0x42A000;
constexpr uint32 vcl_BinClassifier_ID = 0x42A001;
constexpr uint32 vcl_BinClassifierModule_ID = 0x42A002;
constexpr uint32 vcl_MultiClassifier_ID = 0x42A003;
constexpr uint32 vcl_MultiClassifierModule_ID = 0x42A004;
constexpr uint32 vcl_Switch_ID = 0x42A005;
constexpr uint32 vcl_BinSwitch_ID = 0x42A006;
constexpr uint32 vcl_ScorerModule_ID = 0x42A007;
constexpr uint32 vcl_MultiBinClassifier_ID = 0x42A008;

void vcl_init();
void vcl_registerClasses();
ebs_Object* vcl_create( uint32 classIdA );

#endif
