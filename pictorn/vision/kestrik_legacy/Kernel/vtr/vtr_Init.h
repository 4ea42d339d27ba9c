/*
 * Numbers the classes of the library and declares its set-up functions. The upper digits of an id,
 * 0x429, are the library type 1065, and the low 12 bits are the class's slot in vtr_classIdArrG.
 */
#ifndef VTR_INIT_H
#define VTR_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vtr' (library type 1065) */
extern ebs_ClassId vtr_classIdArrG[ 16 ];

/* The ids must stay distinct and below slot 16, the table's size: vtr_Range_ID & 0xFFF is 0xB,
   slot 11. */
constexpr uint32 vtr_NoClass_ID = 0x429000;
constexpr uint32 vtr_Flow_ID = 0x429001;
constexpr uint32 vtr_Filter_ID = 0x429002;
constexpr uint32 vtr_StdTracker_ID = 0x429003;
constexpr uint32 vtr_ScalarFilter_ID = 0x429004;
constexpr uint32 vtr_KalmanScalarFilter_ID = 0x429005;
constexpr uint32 vtr_RigidFilter_ID = 0x429006;
constexpr uint32 vtr_GaborFlow_ID = 0x429007;
constexpr uint32 vtr_Corrector_ID = 0x429008;
constexpr uint32 vtr_Revisor_ID = 0x429009;
constexpr uint32 vtr_ScanRevisor_ID = 0x42900A;
constexpr uint32 vtr_Range_ID = 0x42900B;
constexpr uint32 vtr_Track_ID = 0x42900C;
constexpr uint32 vtr_MultiTracker_ID = 0x42900D;
constexpr uint32 vtr_StdTrack_ID = 0x42900E;
constexpr uint32 vtr_RigidPlanarFilter_ID = 0x42900F;

void vtr_init();
void vtr_registerClasses();
ebs_Object* vtr_create( uint32 classIdA );

#endif
