/*
 * Declares the class ids of the graph library, the table that describes them and the entry points
 * that register and create its classes. An id serves both as the key for creation and, through its
 * low twelve bits, as the position in egp_classIdArrG.
 */
#ifndef EGP_INIT_H
#define EGP_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'egp' (library type 7) */
extern ebs_ClassId egp_classIdArrG[ 26 ];

/* Ids run without gaps from 0x7000 to 0x7019, which is 26 values. A new class needs the next id, a
   record at the same position in the table, and a larger array size here and in the registration
   calls. */
constexpr uint32 egp_NoClass_ID = 0x7000;
constexpr uint32 egp_BunchGraph_ID = 0x7001;
constexpr uint32 egp_BunchNode_ID = 0x7002;
constexpr uint32 egp_Edge_ID = 0x7003;
constexpr uint32 egp_Graph_ID = 0x7004;
constexpr uint32 egp_JetGraph_ID = 0x7005;
constexpr uint32 egp_JetNode_ID = 0x7006;
constexpr uint32 egp_ObjGraph_ID = 0x7007;
constexpr uint32 egp_ObjNode_ID = 0x7008;
constexpr uint32 egp_PlainGraph_ID = 0x7009;
constexpr uint32 egp_PlainGraphList_ID = 0x700A;
constexpr uint32 egp_PlainNode_ID = 0x700B;
constexpr uint32 egp_RawGraph_ID = 0x700C;
constexpr uint32 egp_RawNode_ID = 0x700D;
constexpr uint32 egp_SpatialGraph_ID = 0x700E;
constexpr uint32 egp_SpatialNode_ID = 0x700F;
constexpr uint32 egp_JetNetGraph_ID = 0x7010;
constexpr uint32 egp_JetNetNode_ID = 0x7011;
constexpr uint32 egp_SpatialMap_ID = 0x7012;
constexpr uint32 egp_VectorMap2DCreator_ID = 0x7013;
constexpr uint32 egp_GraphMetric_ID = 0x7014;
constexpr uint32 egp_StdGraphMetric_ID = 0x7015;
constexpr uint32 egp_GraphMerger_ID = 0x7016;
constexpr uint32 egp_GraphOperator_ID = 0x7017;
constexpr uint32 egp_RigidFit_ID = 0x7018;
constexpr uint32 egp_StdRigidFit_ID = 0x7019;

void egp_init();
void egp_registerClasses();
ebs_Object* egp_create( uint32 classIdA );

#endif
