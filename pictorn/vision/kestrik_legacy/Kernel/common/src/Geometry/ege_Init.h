/*
 * Declares the class table of the geometry library and the ids that select its entries: the low 12
 * bits are the slot, so 0x300E uses slot 14, the last of the 15.
 */
#ifndef EGE_INIT_H
#define EGE_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'ege' (library type 3) */
extern ebs_ClassId ege_classIdArrG[ 15 ];

constexpr uint32 ege_NoClass_ID = 0x3000;
constexpr uint32 ege_Object2D_ID = 0x3001;
constexpr uint32 ege_Cluster2D_ID = 0x3002;
constexpr uint32 ege_BallCluster2D_ID = 0x3004;
constexpr uint32 ege_Object3D_ID = 0x3005;
constexpr uint32 ege_Cluster3D_ID = 0x3006;
constexpr uint32 ege_RBFMap3D_ID = 0x300B;
constexpr uint32 ege_Cluster3DArr_ID = 0x300C;
constexpr uint32 ege_Cluster2DArr_ID = 0x300D;
constexpr uint32 ege_RBFMap2D_ID = 0x300E;

void ege_init();
void ege_registerClasses();
ebs_Object* ege_create( uint32 classIdA );

#endif
