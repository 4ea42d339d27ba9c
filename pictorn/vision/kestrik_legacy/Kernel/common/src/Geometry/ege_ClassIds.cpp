#include "ege_Init.h"

#include "ege_BallCluster.h"
#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "ege_RBFMap.h"
#include "ets_Init.h"

ebs_ClassId ege_classIdArrG[ 15 ] =
{
	ebs_ClassId( 0x3000, "ege_NoClass", "ege_NoClass" ),
	ebs_ClassId( 0x3001, "ege_Object2D", "ebs_Object" ),
	ebs_ClassId( 0x3002, "ege_Cluster2D", "ege_Object2D" ),
	ebs_ClassId( 0x3003, "removed", "ege_NoClass" ),
	ebs_ClassId( 0x3004, "ege_BallCluster2D", "ege_Cluster2D" ),
	ebs_ClassId( 0x3005, "ege_Object3D", "ebs_Object" ),
	ebs_ClassId( 0x3006, "ege_Cluster3D", "ege_Object3D" ),
	ebs_ClassId( 0x3007, "removed", "ege_NoClass" ),
	ebs_ClassId( 0x3008, "removed", "ege_NoClass" ),
	ebs_ClassId( 0x3009, "removed", "ege_NoClass" ),
	ebs_ClassId( 0x300A, "removed", "ege_NoClass" ),
	ebs_ClassId( 0x300B, "ege_RBFMap3D", "ets_VectorMap3D" ),
	ebs_ClassId( 0x300C, "ege_Cluster3DArr", "ebs_Object" ),
	ebs_ClassId( 0x300D, "ege_Cluster2DArr", "ebs_Object" ),
	ebs_ClassId( 0x300E, "ege_RBFMap2D", "ets_VectorMap2D" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator ege_creatorsG[] =
	{
		{ ege_Cluster2D_ID, &ebs_newObject< ege_Cluster2D > },
		{ ege_Cluster3D_ID, &ebs_newObject< ege_Cluster3D > },
		{ ege_RBFMap3D_ID, &ebs_newObject< ege_RBFMap3D > },
		{ ege_RBFMap2D_ID, &ebs_newObject< ege_RBFMap2D > },
		{ ege_BallCluster2D_ID, &ebs_newObject< ege_BallCluster2D > },
		{ ege_Cluster2DArr_ID, &ebs_newObject< ege_Cluster2DArr > },
		{ ege_Cluster3DArr_ID, &ebs_newObject< ege_Cluster3DArr > },
		{ 0, nullptr }
	};
}

ebs_Object* ege_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* ege_create( uint32 classIdA )", false,
	                            ege_classIdArrG, 15, ege_creatorsG );
}

void ege_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 3, ege_classIdArrG, 15, ege_create );
}

void ege_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ets_init();
	ege_registerClasses();
}
