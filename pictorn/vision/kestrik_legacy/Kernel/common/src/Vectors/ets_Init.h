/*
 * Assigns the class ids of the library and declares its class table with the functions that
 * initialise, register and create by id. The low 12 bits of an id are its index in
 * ets_classIdArrG, so the constants and the table have to stay in step.
 */
#ifndef ETS_INIT_H
#define ETS_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'ets' (library type 1) */
extern ebs_ClassId ets_classIdArrG[ 52 ];

/* The leading hex digit 1 is the library type and the rest counts from 0, so this id belongs to
   entry 0. */
constexpr uint32 ets_NoClass_ID = 0x1000;
constexpr uint32 ets_AbsPhaseVec_ID = 0x1001;
/* The numbers skip 0x1002. Closing the gap would move the ids after it away from their table
   entries. */
constexpr uint32 ets_ComplexMat_ID = 0x1003;
constexpr uint32 ets_ComplexVec_ID = 0x1004;
constexpr uint32 ets_Double2DMat_ID = 0x1005;
constexpr uint32 ets_Double2DVec_ID = 0x1006;
constexpr uint32 ets_Double3DMat_ID = 0x1007;
constexpr uint32 ets_Double3DVec_ID = 0x1008;
constexpr uint32 ets_DoubleVec_ID = 0x1009;
constexpr uint32 ets_Float2DMat_ID = 0x100A;
constexpr uint32 ets_Float2DVec_ID = 0x100B;
constexpr uint32 ets_Float2DVecArr_ID = 0x100C;
constexpr uint32 ets_Float3DMat_ID = 0x100D;
constexpr uint32 ets_Float3DMatArr_ID = 0x100E;
constexpr uint32 ets_Float3DVec_ID = 0x100F;
constexpr uint32 ets_Float3DVecArr_ID = 0x1010;
constexpr uint32 ets_FloatMat_ID = 0x1011;
constexpr uint32 ets_FloatPolygon_ID = 0x1012;
constexpr uint32 ets_FloatRect_ID = 0x1013;
constexpr uint32 ets_FloatVec_ID = 0x1014;
constexpr uint32 ets_Int2DVec_ID = 0x1015;
constexpr uint32 ets_Int2DVecArr_ID = 0x1016;
constexpr uint32 ets_Int3DVec_ID = 0x1017;
constexpr uint32 ets_Int3DVecArr_ID = 0x1018;
constexpr uint32 ets_IntPolygon_ID = 0x1019;
constexpr uint32 ets_IntRect_ID = 0x101A;
constexpr uint32 ets_FloatAlt_ID = 0x101B;
constexpr uint32 ets_Line_ID = 0x101C;
constexpr uint32 ets_FloatVecArr_ID = 0x101D;
constexpr uint32 ets_FloatRectObj_ID = 0x101E;
constexpr uint32 ets_Float2DAlt_ID = 0x101F;
constexpr uint32 ets_Float3DAlt_ID = 0x1020;
constexpr uint32 ets_VectorMap2D_ID = 0x1021;
constexpr uint32 ets_VectorMap3D_ID = 0x1022;
constexpr uint32 ets_VectorMap_ID = 0x1023;
constexpr uint32 ets_SparseMat_ID = 0x1024;
constexpr uint32 ets_SparseAlt_ID = 0x1025;
constexpr uint32 ets_CompactVec_ID = 0x1026;
constexpr uint32 ets_CompactMat_ID = 0x1027;
constexpr uint32 ets_CompactAlt_ID = 0x1028;
constexpr uint32 ets_ScalarRelation_ID = 0x1029;
constexpr uint32 ets_Normalizer_ID = 0x102A;
constexpr uint32 ets_VectorMapArr_ID = 0x102B;
constexpr uint32 ets_VectorMap2DArr_ID = 0x102C;
constexpr uint32 ets_ScalarMap_ID = 0x102D;
constexpr uint32 ets_VectorRelation_ID = 0x102E;
constexpr uint32 ets_DoubleVecArr_ID = 0x102F;
constexpr uint32 ets_DoubleMat_ID = 0x1030;
constexpr uint32 ets_ScalarOperator_ID = 0x1031;
constexpr uint32 ets_FlagOperator_ID = 0x1032;
/* Highest id: 0x33 is 51, the last index of a table with 52 entries. A further id needs a larger
   table as well. */
constexpr uint32 ets_Triangle3D_ID = 0x1033;

void ets_init();
void ets_registerClasses();
ebs_Object* ets_create( uint32 classIdA );

#endif
