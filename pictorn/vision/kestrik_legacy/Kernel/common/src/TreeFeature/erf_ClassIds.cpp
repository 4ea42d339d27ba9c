/*
 * Describes the feature classes by id, name and base name, and creates objects from an id.
 * erf_init brings up the eim and ege libraries first, then registers the table together with
 * erf_create; both steps run once under a lock.
 */
#include "erf_Init.h"

#include "eim_Init.h"
#include "ege_Init.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"
#include "erf_LocalFeatureSet.h"
#include "erf_Slant.h"

// The position must equal the low 12 bits of the id, because erf_cid indexes with them: 0x1F00B
// gives entry 11. The erf_NoClass entry at 6 keeps later classes in place.
ebs_ClassId erf_classIdArrG[ 14 ] =
{
	ebs_ClassId( 0x1F000, "erf_NoClass", "erf_NoClass" ),
	ebs_ClassId( 0x1F001, "erf_Feature", "ebs_Object" ),
	ebs_ClassId( 0x1F002, "erf_ScanFeature", "erf_Feature" ),
	ebs_ClassId( 0x1F003, "erf_CascadeFeature", "erf_ScanFeature" ),
	ebs_ClassId( 0x1F004, "erf_ScanParam", "ebs_Object" ),
	ebs_ClassId( 0x1F005, "erf_LocalCascadeFeature", "erf_Feature" ),
	ebs_ClassId( 0x1F006, "erf_NoClass", "erf_NoClass" ),
	ebs_ClassId( 0x1F007, "erf_DbfCentipede", "erf_Feature" ),
	ebs_ClassId( 0x1F008, "erf_SlantDetector", "erf_Feature" ),
	ebs_ClassId( 0x1F009, "erf_DbfSet", "erf_Feature" ),
	ebs_ClassId( 0x1F00A, "erf_LocalFeatureSet", "ebs_Object" ),
	ebs_ClassId( 0x1F00B, "erf_NodeFeature", "erf_Feature" ),
	ebs_ClassId( 0x1F00C, "erf_TreeFeature", "erf_ScanFeature" ),
	ebs_ClassId( 0x1F00D, "erf_LocalTreeFeature", "erf_Feature" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator erf_creatorsG[] =
	{
		{ erf_CascadeFeature_ID, &ebs_newObject< erf_CascadeFeature > },
		{ erf_ScanParam_ID, &ebs_newObject< erf_ScanParam > },
		{ erf_LocalCascadeFeature_ID, &ebs_newObject< erf_LocalCascadeFeature > },
		{ erf_DbfCentipede_ID, &ebs_newObject< erf_DbfCentipede > },
		{ erf_SlantDetector_ID, &ebs_newObject< erf_SlantDetector > },
		{ erf_DbfSet_ID, &ebs_newObject< erf_DbfSet > },
		{ erf_LocalFeatureSet_ID, &ebs_newObject< erf_LocalFeatureSet > },
		{ erf_NodeFeature_ID, &ebs_newObject< erf_NodeFeature > },
		{ erf_TreeFeature_ID, &ebs_newObject< erf_TreeFeature > },
		{ erf_LocalTreeFeature_ID, &ebs_newObject< erf_LocalTreeFeature > },
		{ 0, nullptr }
	};
}

ebs_Object* erf_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* erf_create( uint32 classIdA )", false,
	                            erf_classIdArrG, 14, erf_creatorsG );
}

void erf_registerClasses()
{
	// erf_init still holds its own lock when it calls this, so ebs_InitLock has to allow re-entry.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 31, erf_classIdArrG, 14, erf_create );
}

void erf_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so a call that comes back here during initialisation returns at
	// once.
	doneL = true;
	eim_init();
	ege_init();
	erf_registerClasses();
}
