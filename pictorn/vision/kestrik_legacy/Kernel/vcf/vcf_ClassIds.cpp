/*
 * Holds the class table of the library and ties it to a factory and a registration step, so that
 * objects can be created from a class id. vcf_init() first brings up vde, then hands table and
 * factory to the class registry; a static flag under a lock lets each of the two steps run once.
 * The same table is indexed by the classId() methods of the features.
 */
#include "vcf_Init.h"

#include "vcf_ChannelArr.h"
#include "vcf_Feature.h"
#include "vcf_Image3C.h"
#include "vcf_PrecisionDetector.h"
#include "vcf_Records.h"
#include "vcf_Sequence.h"
#include "vde_Init.h"

// An entry's position equals the low 12 bits of its id (0x42700A is entry 10), because classId()
// looks entries up by that index. Append new classes at the end and raise the 18 in the calls
// below as well.
ebs_ClassId vcf_classIdArrG[ 18 ] =
{
	ebs_ClassId( 0x427000, "vcf_NoClass", "vcf_NoClass" ),
	ebs_ClassId( 0x427001, "vcf_RectData", "vcf_NoClass" ),
	ebs_ClassId( 0x427002, "vcf_QuadData", "vcf_NoClass" ),
	ebs_ClassId( 0x427003, "vcf_WaveData", "vcf_NoClass" ),
	ebs_ClassId( 0x427004, "vcf_Patch", "ebs_Object" ),
	ebs_ClassId( 0x427005, "vcf_Opinion", "ebs_Object" ),
	ebs_ClassId( 0x427006, "vcf_Feature", "ebs_Object" ),
	ebs_ClassId( 0x427007, "vcf_Sequence", "vcf_Feature" ),
	ebs_ClassId( 0x427008, "vcf_Specs", "ebs_Object" ),
	ebs_ClassId( 0x427009, "vcf_RectFeature", "vcf_Feature" ),
	ebs_ClassId( 0x42700A, "vcf_QuadFeature", "vcf_Feature" ),
	ebs_ClassId( 0x42700B, "vcf_WaveFeature", "vcf_Feature" ),
	ebs_ClassId( 0x42700C, "vcf_PatchSize", "ebs_Object" ),
	ebs_ClassId( 0x42700D, "vcf_ChannelArr", "ebs_Object" ),
	ebs_ClassId( 0x42700E, "vcf_AngleMap", "ebs_Object" ),
	ebs_ClassId( 0x42700F, "vcf_PatchBuf", "ebs_Object" ),
	ebs_ClassId( 0x427010, "vcf_PrecisionDetector", "vde_Detector" ),
	ebs_ClassId( 0x427011, "vcf_Image3C", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vcf_creatorsG[] =
	{
		{ vcf_Patch_ID, &ebs_newObject< vcf_Patch > },
		{ vcf_Opinion_ID, &ebs_newObject< vcf_Opinion > },
		{ vcf_Specs_ID, &ebs_newObject< vcf_Specs > },
		{ vcf_PatchSize_ID, &ebs_newObject< vcf_PatchSize > },
		{ vcf_AngleMap_ID, &ebs_newObject< vcf_AngleMap > },
		{ vcf_PatchBuf_ID, &ebs_newObject< vcf_PatchBuf > },
		{ vcf_Image3C_ID, &ebs_newObject< vcf_Image3C > },
		{ vcf_RectFeature_ID, &ebs_newObject< vcf_RectFeature > },
		{ vcf_QuadFeature_ID, &ebs_newObject< vcf_QuadFeature > },
		{ vcf_WaveFeature_ID, &ebs_newObject< vcf_WaveFeature > },
		{ vcf_Sequence_ID, &ebs_newObject< vcf_Sequence > },
		{ vcf_ChannelArr_ID, &ebs_newObject< vcf_ChannelArr > },
		{ vcf_PrecisionDetector_ID, &ebs_newObject< vcf_PrecisionDetector > },
		{ 0, nullptr }
	};
}

ebs_Object* vcf_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vcf_create( uint32 classIdA )", false,
	                            vcf_classIdArrG, 18, vcf_creatorsG );
}

void vcf_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1063, vcf_classIdArrG, 18, vcf_create );
}

void vcf_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so that a nested call of vcf_init() returns at once instead of
	// recursing.
	doneL = true;
	// vcf_PrecisionDetector names vde_Detector as its parent, so vde goes first.
	vde_init();
	vcf_registerClasses();
}
