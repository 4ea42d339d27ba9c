#include "vop_Init.h"

#include "vbs_Init.h"
#include "vop_EigenShapeMap.h"
#include "vop_FourierMaps.h"
#include "vop_LogitSclOp.h"
#include "vop_ScalarOps.h"
#include "vop_ScriptSclOp.h"
#include "vop_VectorMaps.h"
#include "ets_Init.h"
#include "egp_Init.h"
#include "eim_Init.h"

ebs_ClassId vop_classIdArrG[ 22 ] =
{
	ebs_ClassId( 0x42C000, "vop_NoClass", "vop_NoClass" ),
	ebs_ClassId( 0x42C001, "vop_VecMapArrChnVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C002, "vop_SubVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C003, "vop_CubVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C004, "vop_SquVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C005, "vop_LinInterpSclOp", "ets_ScalarOperator" ),
	ebs_ClassId( 0x42C006, "vop_LogitSclOp", "ets_ScalarOperator" ),
	ebs_ClassId( 0x42C007, "vop_VecMapPrlArrVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C008, "vop_PrjVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C009, "vop_L2NormVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C00A, "vop_PairAvgVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C00B, "vop_AddVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C00C, "vop_ScaleVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C00D, "vop_IdentityVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C00E, "vop_Fd2AbsVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x42C00F, "vop_Fourier32ImgVecMap", "eim_ImageVecMap" ),
	ebs_ClassId( 0x42C010, "vop_EigenShapeMap", "egp_SpatialMap" ),
	ebs_ClassId( 0x42C011, "vop_ScriptSclOp", "ets_ScalarOperator" ),
	ebs_ClassId( 0x42C012, "vop_LinSclMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x42C013, "vop_SclMapSclOpChnSclMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x42C014, "vop_ThrFlagOp", "ets_FlagOperator" ),
	ebs_ClassId( 0x42C015, "vop_RangeFlagOp", "ets_FlagOperator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vop_creatorsG[] =
	{
		{ vop_VecMapArrChnVecMap_ID, &ebs_newObject< vop_VecMapArrChnVecMap > },
		{ vop_SubVecMap_ID, &ebs_newObject< vop_SubVecMap > },
		{ vop_CubVecMap_ID, &ebs_newObject< vop_CubVecMap > },
		{ vop_SquVecMap_ID, &ebs_newObject< vop_SquVecMap > },
		{ vop_LinInterpSclOp_ID, &ebs_newObject< vop_LinInterpSclOp > },
		{ vop_LogitSclOp_ID, &ebs_newObject< vop_LogitSclOp > },
		{ vop_VecMapPrlArrVecMap_ID, &ebs_newObject< vop_VecMapPrlArrVecMap > },
		{ vop_PrjVecMap_ID, &ebs_newObject< vop_PrjVecMap > },
		{ vop_L2NormVecMap_ID, &ebs_newObject< vop_L2NormVecMap > },
		{ vop_PairAvgVecMap_ID, &ebs_newObject< vop_PairAvgVecMap > },
		{ vop_AddVecMap_ID, &ebs_newObject< vop_AddVecMap > },
		{ vop_ScaleVecMap_ID, &ebs_newObject< vop_ScaleVecMap > },
		{ vop_IdentityVecMap_ID, &ebs_newObject< vop_IdentityVecMap > },
		{ vop_ScriptSclOp_ID, &ebs_newObject< vop_ScriptSclOp > },
		{ vop_LinSclMap_ID, &ebs_newObject< vop_LinSclMap > },
		{ vop_SclMapSclOpChnSclMap_ID, &ebs_newObject< vop_SclMapSclOpChnSclMap > },
		{ vop_ThrFlagOp_ID, &ebs_newObject< vop_ThrFlagOp > },
		{ vop_RangeFlagOp_ID, &ebs_newObject< vop_RangeFlagOp > },
		{ vop_Fd2AbsVecMap_ID, &ebs_newObject< vop_Fd2AbsVecMap > },
		{ vop_Fourier32ImgVecMap_ID, &ebs_newObject< vop_Fourier32ImgVecMap > },
		{ vop_EigenShapeMap_ID, &ebs_newObject< vop_EigenShapeMap > },
		{ 0, nullptr }
	};
}

ebs_Object* vop_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vop_create( uint32 classIdA )", false,
	                            vop_classIdArrG, 22, vop_creatorsG );
}

void vop_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1068, vop_classIdArrG, 22, vop_create );
}

void vop_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_init();
	ets_init();
	egp_init();
	// the Fourier image map's registered base
	eim_init();
	vop_registerClasses();
}
