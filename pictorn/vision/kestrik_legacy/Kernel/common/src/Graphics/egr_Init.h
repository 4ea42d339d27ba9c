#ifndef EGR_INIT_H
#define EGR_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'egr' (library type 2) */
extern ebs_ClassId egr_classIdArrG[ 11 ];

constexpr uint32 egr_NoClass_ID = 0x2000;
constexpr uint32 egr_Bitmap_ID = 0x2001;
constexpr uint32 egr_Bmp_ID = 0x2002;
constexpr uint32 egr_Tiff_ID = 0x2003;
constexpr uint32 egr_ImageGear_ID = 0x2004;
constexpr uint32 egr_Graphics_ID = 0x2005;
constexpr uint32 egr_LTRasterPro_ID = 0x2006;
constexpr uint32 egr_Pgm_ID = 0x2007;
constexpr uint32 egr_GDIPlus_ID = 0x2008;
constexpr uint32 egr_Ppm_ID = 0x2009;
constexpr uint32 egr_BitmapObj_ID = 0x200A;

void egr_init();
void egr_registerClasses();
ebs_Object* egr_create( uint32 classIdA );

#endif
