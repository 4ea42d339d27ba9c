/*
 * Declares the class table, ids and entry points of the library; the low 12 bits of each id are
 * its index in the table.
 */
#ifndef VMM_INIT_H
#define VMM_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vmm' (library type 1072) */
extern ebs_ClassId vmm_classIdArrG[ 6 ];

constexpr uint32 vmm_NoClass_ID = 0x430000;
constexpr uint32 vmm_ModelSimMap_ID = 0x430001;
constexpr uint32 vmm_LogSizeSimMap_ID = 0x430002;
constexpr uint32 vmm_WgtCue_ID = 0x430003;
constexpr uint32 vmm_WgtModel_ID = 0x430004;
constexpr uint32 vmm_WgtModelManager_ID = 0x430005;

void vmm_init();
void vmm_registerClasses();
ebs_Object* vmm_create( uint32 classIdA );

#endif
