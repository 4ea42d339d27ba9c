#ifndef VCS_INIT_H
#define VCS_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vcs' (library type 1062) */
extern ebs_ClassId vcs_classIdArrG[ 3 ];

constexpr uint32 vcs_NoClass_ID = 0x426000;
constexpr uint32 vcs_Exhaustive_ID = 0x426001;
constexpr uint32 vcs_RandomFlatCluster_ID = 0x426002;

void vcs_init();
void vcs_registerClasses();
ebs_Object* vcs_create( uint32 classIdA );

#endif
