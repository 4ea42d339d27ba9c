/*
 * Declares the class table, class ids and entry points of the library; the low 12 bits of an id
 * are its row in the table, so ids and rows must change together.
 */
#ifndef VTP_INIT_H
#define VTP_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vtp' (library type 1071) */
extern ebs_ClassId vtp_classIdArrG[ 9 ];

constexpr uint32 vtp_NoClass_ID = 0x42F000;
constexpr uint32 vtp_Topology_ID = 0x42F001;
constexpr uint32 vtp_Detection_ID = 0x42F002;
constexpr uint32 vtp_TopologyFit_ID = 0x42F003;
constexpr uint32 vtp_Mesh_ID = 0x42F004;
constexpr uint32 vtp_Model_ID = 0x42F005;
constexpr uint32 vtp_Renderer_ID = 0x42F006;
constexpr uint32 vtp_RenderImageTrafo_ID = 0x42F007;
constexpr uint32 vtp_LightEstimator_ID = 0x42F008;

void vtp_init();
void vtp_registerClasses();
ebs_Object* vtp_create( uint32 classIdA );

#endif
