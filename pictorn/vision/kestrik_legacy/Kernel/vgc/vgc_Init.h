/*
 * Declares the class ids, class table, factory and start-up calls of the 'vgc' library; an id
 * holds library type 1060 (0x424) above a 12-bit class number.
 */
#ifndef VGC_INIT_H
#define VGC_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vgc' (library type 1060) */
extern ebs_ClassId vgc_classIdArrG[ 6 ];

constexpr uint32 vgc_NoClass_ID = 0x424000;
constexpr uint32 vgc_Classifier_ID = 0x424001;
constexpr uint32 vgc_RectGenderFeature_ID = 0x424002;
constexpr uint32 vgc_GaborGenderFeature_ID = 0x424003;
constexpr uint32 vgc_LogLossGaborFeature_ID = 0x424004;
constexpr uint32 vgc_VclClassifier_ID = 0x424005;

void vgc_init();
void vgc_registerClasses();
ebs_Object* vgc_create( uint32 classIdA );

#endif
