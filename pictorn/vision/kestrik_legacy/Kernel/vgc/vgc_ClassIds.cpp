/*
 * Describes the library's classes in a table and hooks them, with a factory, into the class
 * registry. Initialisation brings up the libraries it builds on first and then registers the
 * classes; both steps run once.
 */
#include "vgc_Init.h"

#include "vbs_Init.h"
#include "vfr_Init.h"
#include "vgc_Gender.h"

// An entry's position must equal the low twelve bits of its id, since vgc_Gender.cpp looks classes
// up by that index.
ebs_ClassId vgc_classIdArrG[ 6 ] =
{
	ebs_ClassId( 0x424000, "vgc_NoClass", "vgc_NoClass" ),
	ebs_ClassId( 0x424001, "vgc_Classifier", "epi_Module" ),
	ebs_ClassId( 0x424002, "vgc_RectGenderFeature", "ebs_Object" ),
	ebs_ClassId( 0x424003, "vgc_GaborGenderFeature", "ebs_Object" ),
	ebs_ClassId( 0x424004, "vgc_LogLossGaborFeature", "ebs_Object" ),
	ebs_ClassId( 0x424005, "vgc_VclClassifier", "epi_Module" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vgc_creatorsG[] =
	{
		{ vgc_Classifier_ID, &ebs_newObject< vgc_Classifier > },
		{ vgc_RectGenderFeature_ID, &ebs_newObject< vgc_RectGenderFeature > },
		{ vgc_GaborGenderFeature_ID, &ebs_newObject< vgc_GaborGenderFeature > },
		{ vgc_LogLossGaborFeature_ID, &ebs_newObject< vgc_LogLossGaborFeature > },
		{ vgc_VclClassifier_ID, &ebs_newObject< vgc_VclClassifier > },
		{ 0, nullptr }
	};
}

ebs_Object* vgc_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vgc_create( uint32 classIdA )", false,
	                            vgc_classIdArrG, 6, vgc_creatorsG );
}

void vgc_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1060, vgc_classIdArrG, 6, vgc_create );
}

void vgc_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so a nested vgc_init returns here instead of starting over.
	doneL = true;
	vbs_init();
	vfr_init();
	vgc_registerClasses();
}
