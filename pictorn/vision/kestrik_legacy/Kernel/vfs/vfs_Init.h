/*
 * Numbers the classes of the library and declares its class table and entry points. The upper
 * digits of an id, 0x413, are the library type 1043, and the low 12 bits are the class's index
 * into vfs_classIdArrG. Ids and table have to grow together.
 */
#ifndef VFS_INIT_H
#define VFS_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vfs' (library type 1043) */
extern ebs_ClassId vfs_classIdArrG[ 27 ];

/* The ids run without a gap from index 0 to 0x1A, which is 26, so they fill exactly the 27 entries
   of the table. A further id would need a larger array first. */
constexpr uint32 vfs_NoClass_ID = 0x413000;
constexpr uint32 vfs_Projector_ID = 0x413001;
constexpr uint32 vfs_ImageProjector_ID = 0x413002;
constexpr uint32 vfs_PolarMap_ID = 0x413003;
constexpr uint32 vfs_KernelMap_ID = 0x413004;
constexpr uint32 vfs_LdpMap_ID = 0x413005;
constexpr uint32 vfs_LocalMapArr_ID = 0x413006;
constexpr uint32 vfs_IdentityMap_ID = 0x413007;
constexpr uint32 vfs_SplitMap_ID = 0x413008;
constexpr uint32 vfs_BiMap_ID = 0x413009;
constexpr uint32 vfs_KernelScalarMap_ID = 0x41300A;
constexpr uint32 vfs_SubVecMap_ID = 0x41300B;
constexpr uint32 vfs_TransVecMap_ID = 0x41300C;
constexpr uint32 vfs_CascadeMap_ID = 0x41300D;
constexpr uint32 vfs_ScalarMapRelator_ID = 0x41300E;
constexpr uint32 vfs_LdcScalarMap_ID = 0x41300F;
constexpr uint32 vfs_Hist2DScalarMap_ID = 0x413010;
constexpr uint32 vfs_SimNormer_ID = 0x413011;
constexpr uint32 vfs_AvgSimNormer_ID = 0x413012;
constexpr uint32 vfs_L1SimNormer_ID = 0x413013;
constexpr uint32 vfs_L2SimNormer_ID = 0x413014;
constexpr uint32 vfs_DummySimNormer_ID = 0x413015;
constexpr uint32 vfs_MaxQSimNormer_ID = 0x413016;
constexpr uint32 vfs_StdDevSimNormer_ID = 0x413017;
constexpr uint32 vfs_SimNormerArr_ID = 0x413018;
constexpr uint32 vfs_WindowSimNormer_ID = 0x413019;
constexpr uint32 vfs_RelatorSimNormerArrRelator_ID = 0x41301A;

void vfs_init();
void vfs_registerClasses();
ebs_Object* vfs_create( uint32 classIdA );

#endif
