#include "vcl_Init.h"

#include "epi_Init.h"
#include "vde_Init.h"
#include "vbs_Init.h"
#include "vcl_Classifiers.h"
#include "vcl_Modules.h"
#include "vcl_Scoring.h"

ebs_ClassId vcl_classIdArrG[ 9 ] =
{
	ebs_ClassId( 0x42A000, "vcl_NoClass", "vcl_NoClass" ),
	ebs_ClassId( 0x42A001, "vcl_BinClassifier", "ebs_Object" ),
	ebs_ClassId( 0x42A002, "vcl_BinClassifierModule", "epi_Module" ),
	ebs_ClassId( 0x42A003, "vcl_MultiClassifier", "ebs_Object" ),
	ebs_ClassId( 0x42A004, "vcl_MultiClassifierModule", "epi_Module" ),
	ebs_ClassId( 0x42A005, "vcl_Switch", "ebs_Object" ),
	ebs_ClassId( 0x42A006, "vcl_BinSwitch", "vcl_Switch" ),
	ebs_ClassId( 0x42A007, "vcl_ScorerModule", "epi_Module" ),
	ebs_ClassId( 0x42A008, "vcl_MultiBinClassifier", "vcl_BinClassifier" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vcl_creatorsG[] =
	{
		{ vcl_BinClassifierModule_ID, &ebs_newObject< vcl_BinClassifierModule > },
		{ vcl_MultiClassifierModule_ID, &ebs_newObject< vcl_MultiClassifierModule > },
		{ vcl_BinSwitch_ID, &ebs_newObject< vcl_BinSwitch > },
		{ vcl_ScorerModule_ID, &ebs_newObject< vcl_ScorerModule > },
		{ vcl_MultiBinClassifier_ID, &ebs_newObject< vcl_MultiBinClassifier > },
		{ 0, nullptr }
	};
}

ebs_Object* vcl_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vcl_create( uint32 classIdA )", false,
	                            vcl_classIdArrG, 9, vcl_creatorsG );
}

void vcl_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1066, vcl_classIdArrG, 9, vcl_create );
}

void vcl_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	epi_init();
	vde_init();
	vbs_init();
	vcl_registerClasses();
}
