/*
 * Declares the table, ids and start-up and creation functions of one library's classes; an id
 * holds the library type, 1069 = 0x42D, above twelve low bits that number the class.
 */
#ifndef VPI_INIT_H
#define VPI_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vpi' (library type 1069) */
extern ebs_ClassId vpi_classIdArrG[ 8 ];

constexpr uint32 vpi_NoClass_ID = 0x42D000;
constexpr uint32 vpi_SclPreImage_ID = 0x42D001;
constexpr uint32 vpi_SclPreImageCreator_ID = 0x42D002;
constexpr uint32 vpi_JpvParam_ID = 0x42D003;
constexpr uint32 vpi_Jpv_ID = 0x42D004;
constexpr uint32 vpi_JpvPreImage_ID = 0x42D005;
constexpr uint32 vpi_JpvPreImageCreator_ID = 0x42D006;
constexpr uint32 vpi_PreImageTest_ID = 0x42D007;

void vpi_init();
void vpi_registerClasses();
ebs_Object* vpi_create( uint32 classIdA );

#endif
