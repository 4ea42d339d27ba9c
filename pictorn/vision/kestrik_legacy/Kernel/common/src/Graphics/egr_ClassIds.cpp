/*
 * Describes the classes of library 2 in one table and hands it, with a factory for the creatable
 * ones, to the ebs registry. egr_init runs ets_init before registering. Both it and
 * egr_registerClasses take ebs_InitLock and do their work once; the flag is set before the work
 * starts, so a nested call returns at once.
 */
#include "egr_Init.h"

#include "ets_Init.h"
#include "egr_Bitmap.h"

// Entries must stay in id order without gaps: the classId() methods use the low 12 bits as index,
// 0x200A & 0xFFF = 10 for egr_BitmapObj.
ebs_ClassId egr_classIdArrG[ 11 ] =
{
	ebs_ClassId( 0x2000, "egr_NoClass", "egr_NoClass" ),
	ebs_ClassId( 0x2001, "egr_Bitmap", "egr_NoClass" ),
	ebs_ClassId( 0x2002, "egr_Bmp", "egr_NoClass" ),
	ebs_ClassId( 0x2003, "egr_Tiff", "egr_NoClass" ),
	ebs_ClassId( 0x2004, "egr_ImageGear", "egr_NoClass" ),
	ebs_ClassId( 0x2005, "egr_Graphics", "ebs_Object" ),
	ebs_ClassId( 0x2006, "egr_LTRasterPro", "egr_NoClass" ),
	ebs_ClassId( 0x2007, "egr_Pgm", "egr_NoClass" ),
	ebs_ClassId( 0x2008, "egr_GDIPlus", "egr_NoClass" ),
	ebs_ClassId( 0x2009, "egr_Ppm", "egr_NoClass" ),
	ebs_ClassId( 0x200A, "egr_BitmapObj", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator egr_creatorsG[] =
	{
		{ egr_BitmapObj_ID, &ebs_newObject< egr_BitmapObj > },
		{ 0, nullptr }
	};
}

ebs_Object* egr_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* egr_create( uint32 classIdA )", false,
	                            egr_classIdArrG, 11, egr_creatorsG );
}

void egr_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 2, egr_classIdArrG, 11, egr_create );
}

void egr_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ets_init();
	egr_registerClasses();
}
