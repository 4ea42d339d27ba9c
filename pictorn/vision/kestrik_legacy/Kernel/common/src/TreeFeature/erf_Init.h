/*
 * Gives classes of one library their numeric ids: library type 31 (0x1F) shifted up by twelve bits
 * plus a class number, so 0x1F00A is class number 10. The numbers used run from 0 to 13, which
 * fits the 14 entries of the class table.
 */
#ifndef ERF_INIT_H
#define ERF_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'erf' (library type 31) */
extern ebs_ClassId erf_classIdArrG[ 14 ];

constexpr uint32 erf_NoClass_ID = 0x1F000;
constexpr uint32 erf_Feature_ID = 0x1F001;
constexpr uint32 erf_ScanFeature_ID = 0x1F002;
constexpr uint32 erf_CascadeFeature_ID = 0x1F003;
constexpr uint32 erf_ScanParam_ID = 0x1F004;
constexpr uint32 erf_LocalCascadeFeature_ID = 0x1F005;
constexpr uint32 erf_DbfCentipede_ID = 0x1F007;
constexpr uint32 erf_SlantDetector_ID = 0x1F008;
constexpr uint32 erf_DbfSet_ID = 0x1F009;
constexpr uint32 erf_LocalFeatureSet_ID = 0x1F00A;
constexpr uint32 erf_NodeFeature_ID = 0x1F00B;
constexpr uint32 erf_TreeFeature_ID = 0x1F00C;
constexpr uint32 erf_LocalTreeFeature_ID = 0x1F00D;

void erf_init();
void erf_registerClasses();
ebs_Object* erf_create( uint32 classIdA );

#endif
