#ifndef VBS_INIT_H
#define VBS_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vbs' (library type 1024) */
extern ebs_ClassId vbs_classIdArrG[ 1 ];

constexpr uint32 vbs_NoClass_ID = 0x400000;

void vbs_init();
void vbs_registerClasses();
ebs_Object* vbs_create( uint32 classIdA );

#endif
