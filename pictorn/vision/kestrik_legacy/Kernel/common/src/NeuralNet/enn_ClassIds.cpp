#include "enn_Init.h"

#include "enn_Boost.h"
#include "enn_Mlp.h"
#include "ets_Init.h"

ebs_ClassId enn_classIdArrG[ 14 ] =
{
	ebs_ClassId( 0xD000, "enn_NoClass", "enn_NoClass" ),
	ebs_ClassId( 0xD001, "enn_Node", "enn_Net" ),
	ebs_ClassId( 0xD002, "enn_Layer", "ebs_Object" ),
	ebs_ClassId( 0xD003, "enn_Net", "ebs_Object" ),
	ebs_ClassId( 0xD004, "enn_LearnParam", "ebs_Object" ),
	ebs_ClassId( 0xD005, "enn_MlpNode", "enn_Node" ),
	ebs_ClassId( 0xD006, "enn_MlpLayer", "enn_Layer" ),
	ebs_ClassId( 0xD007, "enn_MlpNet", "enn_Net" ),
	ebs_ClassId( 0xD008, "enn_MlpLearnParam", "enn_LearnParam" ),
	ebs_ClassId( 0xD009, "enn_FastMlpNet", "enn_Net" ),
	ebs_ClassId( 0xD00A, "enn_TrainParam", "ebs_Object" ),
	ebs_ClassId( 0xD00B, "enn_ActivityScheme", "ebs_Object" ),
	ebs_ClassId( 0xD00C, "enn_BoostedClassifier", "enn_Net" ),
	ebs_ClassId( 0xD00D, "enn_AdaBoostParam", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator enn_creatorsG[] =
	{
		{ enn_MlpNode_ID, &ebs_newObject< enn_MlpNode > },
		{ enn_MlpLayer_ID, &ebs_newObject< enn_MlpLayer > },
		{ enn_MlpNet_ID, &ebs_newObject< enn_MlpNet > },
		{ enn_MlpLearnParam_ID, &ebs_newObject< enn_MlpLearnParam > },
		{ enn_FastMlpNet_ID, &ebs_newObject< enn_FastMlpNet > },
		{ enn_TrainParam_ID, &ebs_newObject< enn_TrainParam > },
		{ enn_ActivityScheme_ID, &ebs_newObject< enn_ActivityScheme > },
		{ enn_BoostedClassifier_ID, &ebs_newObject< enn_BoostedClassifier > },
		{ enn_AdaBoostParam_ID, &ebs_newObject< enn_AdaBoostParam > },
		{ 0, nullptr }
	};
}

ebs_Object* enn_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* enn_create( uint32 classIdA )", false,
	                            enn_classIdArrG, 14, enn_creatorsG );
}

void enn_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 13, enn_classIdArrG, 14, enn_create );
}

void enn_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ets_init();
	enn_registerClasses();
}
