#ifndef ENN_INIT_H
#define ENN_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'enn' (library type 13) */
extern ebs_ClassId enn_classIdArrG[ 14 ];

constexpr uint32 enn_NoClass_ID = 0xD000;
constexpr uint32 enn_Node_ID = 0xD001;
constexpr uint32 enn_Layer_ID = 0xD002;
constexpr uint32 enn_Net_ID = 0xD003;
constexpr uint32 enn_LearnParam_ID = 0xD004;
constexpr uint32 enn_MlpNode_ID = 0xD005;
constexpr uint32 enn_MlpLayer_ID = 0xD006;
constexpr uint32 enn_MlpNet_ID = 0xD007;
constexpr uint32 enn_MlpLearnParam_ID = 0xD008;
constexpr uint32 enn_FastMlpNet_ID = 0xD009;
constexpr uint32 enn_TrainParam_ID = 0xD00A;
constexpr uint32 enn_ActivityScheme_ID = 0xD00B;
constexpr uint32 enn_BoostedClassifier_ID = 0xD00C;
constexpr uint32 enn_AdaBoostParam_ID = 0xD00D;

void enn_init();
void enn_registerClasses();
ebs_Object* enn_create( uint32 classIdA );

#endif
