#include "vcv_Init.h"

#include "epi_Init.h"
#include "ets_Init.h"
#include "vbs_Init.h"
#include "vde_Init.h"
#include "vpt_Init.h"
#include "vcv_Converters.h"
#include "vcv_FeatureVectorCreator.h"
#include "vcv_Templates.h"

ebs_ClassId vcv_classIdArrG[ 12 ] =
{
	ebs_ClassId( 0x42E000, "vcv_NoClass", "vcv_NoClass" ),
	ebs_ClassId( 0x42E001, "vcv_CueCreator", "ebs_Object" ),
	ebs_ClassId( 0x42E002, "vcv_ConverterModule", "epi_Module" ),
	ebs_ClassId( 0x42E003, "vcv_FeatureVectorCreator", "ebs_Object" ),
	ebs_ClassId( 0x42E004, "vcv_FvcCatArr", "vcv_FeatureVectorCreator" ),
	ebs_ClassId( 0x42E005, "vcv_ModelManager", "ebs_Object" ),
	ebs_ClassId( 0x42E006, "vcv_ScoredCue", "evc_Cue" ),
	ebs_ClassId( 0x42E007, "vcv_Model", "evc_Cue" ),
	ebs_ClassId( 0x42E008, "vcv_SdkCue", "evc_Cue" ),
	ebs_ClassId( 0x42E009, "vcv_SdkCueRelator", "evc_Relator" ),
	ebs_ClassId( 0x42E00A, "vcv_ConverterPluginModule", "epi_Module" ),
	ebs_ClassId( 0x42E00B, "vcv_RelatorPluginRelator", "evc_Relator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vcv_creatorsG[] =
	{
		{ vcv_ConverterModule_ID, &ebs_newObject< vcv_ConverterModule > },
		{ vcv_FvcCatArr_ID, &ebs_newObject< vcv_FvcCatArr > },
		{ vcv_ScoredCue_ID, &ebs_newObject< vcv_ScoredCue > },
		{ vcv_SdkCue_ID, &ebs_newObject< vcv_SdkCue > },
		{ vcv_SdkCueRelator_ID, &ebs_newObject< vcv_SdkCueRelator > },
		{ vcv_ConverterPluginModule_ID, &ebs_newObject< vcv_ConverterPluginModule > },
		{ vcv_RelatorPluginRelator_ID, &ebs_newObject< vcv_RelatorPluginRelator > },
		{ 0, nullptr }
	};
}

ebs_Object* vcv_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vcv_create( uint32 classIdA )", false,
	                            vcv_classIdArrG, 12, vcv_creatorsG );
}

void vcv_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1070, vcv_classIdArrG, 12, vcv_create );
}

void vcv_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	epi_init();
	ets_init();
	vbs_init();
	vde_init();
	vpt_init();
	vcv_registerClasses();
}
