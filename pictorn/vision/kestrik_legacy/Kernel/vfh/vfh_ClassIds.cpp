#include "vfh_Init.h"

#include "vfr_Init.h"
#include "vfs_Init.h"
#include "epi_Init.h"
#include "vfh_BitCues.h"
#include "vfh_BitImgRelators.h"
#include "vfh_Classifiers.h"
#include "vfh_Converters.h"
#include "vfh_Twins.h"

ebs_ClassId vfh_classIdArrG[ 31 ] =
{
	ebs_ClassId( 0x415000, "vfh_NoClass", "vfh_NoClass" ),
	ebs_ClassId( 0x415001, "vfh_Converter", "epi_Module" ),
	ebs_ClassId( 0x415002, "vfh_DispRelator", "evc_Relator" ),
	ebs_ClassId( 0x415003, "vfh_BinRelator", "evc_Relator" ),
	ebs_ClassId( 0x415004, "vfh_BitCue", "evc_Cue" ),
	ebs_ClassId( 0x415005, "vfh_BitPatch64", "evc_Cue" ),
	ebs_ClassId( 0x415006, "vfh_BitPatch32", "evc_Cue" ),
	ebs_ClassId( 0x415007, "vfh_BitPatch16", "evc_Cue" ),
	ebs_ClassId( 0x415008, "vfh_PatchConverter", "epi_Module" ),
	ebs_ClassId( 0x415009, "vfh_BitPatch64Relator", "evc_Relator" ),
	ebs_ClassId( 0x41500A, "vfh_SivRelator", "evc_Relator" ),
	ebs_ClassId( 0x41500B, "vfh_AreaRelator", "evc_Relator" ),
	ebs_ClassId( 0x41500C, "vfh_RegionClassifier", "epi_Module" ),
	ebs_ClassId( 0x41500D, "vfh_ClassifierCascade", "ebs_Object" ),
	ebs_ClassId( 0x41500E, "vfh_RFScalarMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x41500F, "vfh_BitImageCue", "evc_Cue" ),
	ebs_ClassId( 0x415010, "vfh_BitImageConverter", "epi_Module" ),
	ebs_ClassId( 0x415011, "vfh_BitImageRelator", "evc_Relator" ),
	ebs_ClassId( 0x415012, "vfh_AdvancedConverter", "epi_Module" ),
	ebs_ClassId( 0x415013, "vfh_TwinRelator", "evc_Relator" ),
	ebs_ClassId( 0x415014, "vfh_TwinCue", "evc_Cue" ),
	ebs_ClassId( 0x415015, "vfh_TwinConverter", "epi_Module" ),
	ebs_ClassId( 0x415016, "vfh_BitImgCue", "evc_Cue" ),
	ebs_ClassId( 0x415017, "vfh_BitImgConverter", "epi_Module" ),
	ebs_ClassId( 0x415018, "vfh_BitImgRelator", "evc_Relator" ),
	ebs_ClassId( 0x415019, "vfh_BitImgRigid32Relator", "evc_Relator" ),
	ebs_ClassId( 0x41501A, "vfh_TwinArrRelator", "evc_ArrRelator" ),
	ebs_ClassId( 0x41501B, "vfh_TwinCue1Relator", "evc_Relator" ),
	ebs_ClassId( 0x41501C, "vfh_TwinCue2Relator", "evc_Relator" ),
	ebs_ClassId( 0x41501D, "vfh_BitVecArrCue", "evc_Cue" ),
	ebs_ClassId( 0x41501E, "vfh_BitVecArrCueRelator", "evc_Relator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vfh_creatorsG[] =
	{
		{ vfh_BitCue_ID, &ebs_newObject< vfh_BitCue > },
		{ vfh_BitImgCue_ID, &ebs_newObject< vfh_BitImgCue > },
		{ vfh_BitVecArrCue_ID, &ebs_newObject< vfh_BitVecArrCue > },
		{ vfh_BitVecArrCueRelator_ID, &ebs_newObject< vfh_BitVecArrCueRelator > },
		{ vfh_BitImgRelator_ID, &ebs_newObject< vfh_BitImgRelator > },
		{ vfh_BitImgRigid32Relator_ID, &ebs_newObject< vfh_BitImgRigid32Relator > },
		{ vfh_ClassifierCascade_ID, &ebs_newObject< vfh_ClassifierCascade > },
		{ vfh_RFScalarMap_ID, &ebs_newObject< vfh_RFScalarMap > },
		{ vfh_RegionClassifier_ID, &ebs_newObject< vfh_RegionClassifier > },
		{ vfh_TwinCue_ID, &ebs_newObject< vfh_TwinCue > },
		{ vfh_TwinRelator_ID, &ebs_newObject< vfh_TwinRelator > },
		{ vfh_TwinCue1Relator_ID, &ebs_newObject< vfh_TwinCue1Relator > },
		{ vfh_TwinCue2Relator_ID, &ebs_newObject< vfh_TwinCue2Relator > },
		{ vfh_TwinConverter_ID, &ebs_newObject< vfh_TwinConverter > },
		{ vfh_TwinArrRelator_ID, &ebs_newObject< vfh_TwinArrRelator > },
		{ vfh_BitImgConverter_ID, &ebs_newObject< vfh_BitImgConverter > },
		{ vfh_AdvancedConverter_ID, &ebs_newObject< vfh_AdvancedConverter > },
		{ vfh_Converter_ID, &ebs_newObject< vfh_Converter > },
		{ 0, nullptr }
	};
}

ebs_Object* vfh_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vfh_create( uint32 classIdA )", false,
	                            vfh_classIdArrG, 31, vfh_creatorsG );
}

void vfh_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1045, vfh_classIdArrG, 31, vfh_create );
}

void vfh_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vfr_init();
	vfs_init();
	epi_init();
	vfh_registerClasses();
}
