#include "vqc_Init.h"

#include "vbs_Init.h"
#include "vcv_Init.h"
#include "vfr_Init.h"
#include "vpt_Init.h"
#include "vop_Init.h"
#include "vqc_Cue.h"
#include "vqc_VecMaps.h"
#include "vqc_Quantizer.h"
#include "vqc_Relator.h"
#include "vqc_CueCreator.h"
#include "vqc_Converter.h"

ebs_ClassId vqc_classIdArrG[ 18 ] =
{
	ebs_ClassId( 0x423000, "vqc_NoClass", "vqc_NoClass" ),
	ebs_ClassId( 0x423001, "vqc_Converter", "epi_Module" ),
	ebs_ClassId( 0x423002, "vqc_Cue", "evc_Cue" ),
	ebs_ClassId( 0x423003, "vqc_Relator", "evc_Relator" ),
	ebs_ClassId( 0x423004, "vqc_Quantizer", "ebs_Object" ),
	ebs_ClassId( 0x423005, "vqc_VecMapArrChnVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x423006, "vqc_VecMapPrlArrVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x423007, "vqc_SubVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x423008, "vqc_PrjVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x423009, "vqc_L2NormVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42300A, "vqc_PairAvgVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42300B, "vqc_AddVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42300C, "vqc_ScaleVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42300D, "vqc_IdentityVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42300E, "vqc_Fd2AbsVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42300F, "vqc_CueCreator", "vcv_CueCreator" ),
	ebs_ClassId( 0x423010, "vqc_AdvancedCue", "evc_Cue" ),
	ebs_ClassId( 0x423011, "vqc_AdvancedRelator", "evc_Relator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vqc_creatorsG[] =
	{
		{ vqc_Cue_ID, &ebs_newObject< vqc_Cue > },
		{ vqc_AdvancedCue_ID, &ebs_newObject< vqc_AdvancedCue > },
		{ vqc_VecMapArrChnVecMap_ID, &ebs_newObject< vqc_VecMapArrChnVecMap > },
		{ vqc_VecMapPrlArrVecMap_ID, &ebs_newObject< vqc_VecMapPrlArrVecMap > },
		{ vqc_SubVecMap_ID, &ebs_newObject< vqc_SubVecMap > },
		{ vqc_L2NormVecMap_ID, &ebs_newObject< vqc_L2NormVecMap > },
		{ vqc_PairAvgVecMap_ID, &ebs_newObject< vqc_PairAvgVecMap > },
		{ vqc_AddVecMap_ID, &ebs_newObject< vqc_AddVecMap > },
		{ vqc_ScaleVecMap_ID, &ebs_newObject< vqc_ScaleVecMap > },
		{ vqc_IdentityVecMap_ID, &ebs_newObject< vqc_IdentityVecMap > },
		{ vqc_PrjVecMap_ID, &ebs_newObject< vqc_PrjVecMap > },
		{ vqc_Fd2AbsVecMap_ID, &ebs_newObject< vqc_Fd2AbsVecMap > },
		{ vqc_Quantizer_ID, &ebs_newObject< vqc_Quantizer > },
		{ vqc_Relator_ID, &ebs_newObject< vqc_Relator > },
		{ vqc_AdvancedRelator_ID, &ebs_newObject< vqc_AdvancedRelator > },
		{ vqc_CueCreator_ID, &ebs_newObject< vqc_CueCreator > },
		{ vqc_Converter_ID, &ebs_newObject< vqc_Converter > },
		{ 0, nullptr }
	};
}

ebs_Object* vqc_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vqc_create( uint32 classIdA )", false,
	                            vqc_classIdArrG, 18, vqc_creatorsG );
}

void vqc_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1059, vqc_classIdArrG, 18, vqc_create );
}

void vqc_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_init();
	vcv_init();
	vfr_init();
	vpt_init();
	vop_init();
	vqc_registerClasses();
}
