/*
 * Gives the graph library its class table and creator list and registers both with the class
 * system. A class id leads to a table record by its low twelve bits, and egp_create hands the
 * table and the creators to ebs_createFromTable to make an object from an id. egp_init first
 * initialises the library below through ege_init, then calls egp_registerClasses; both run their
 * work once per process.
 */
#include "egp_Init.h"

#include "ege_Init.h"
#include "egp_Alignment.h"
#include "egp_ObjGraph.h"
#include "egp_SpatialGraph.h"

// The order is fixed: the record of id 0x7000 + n must stand at position n, because egp_cid
// indexes with the low bits. For example 0x700E gives 14, the egp_SpatialGraph record. The third
// string names the base class.
ebs_ClassId egp_classIdArrG[ 26 ] =
{
	ebs_ClassId( 0x7000, "egp_NoClass", "egp_NoClass" ),
	ebs_ClassId( 0x7001, "egp_BunchGraph", "egp_JetGraph" ),
	ebs_ClassId( 0x7002, "egp_BunchNode", "egp_JetNode" ),
	ebs_ClassId( 0x7003, "egp_Edge", "egp_NoClass" ),
	ebs_ClassId( 0x7004, "egp_Graph", "ebs_Object" ),
	ebs_ClassId( 0x7005, "egp_JetGraph", "egp_SpatialGraph" ),
	ebs_ClassId( 0x7006, "egp_JetNode", "egp_SpatialNode" ),
	ebs_ClassId( 0x7007, "egp_ObjGraph", "egp_SpatialGraph" ),
	ebs_ClassId( 0x7008, "egp_ObjNode", "egp_SpatialNode" ),
	ebs_ClassId( 0x7009, "egp_PlainGraph", "egp_JetGraph" ),
	ebs_ClassId( 0x700A, "egp_PlainGraphList", "egp_NoClass" ),
	ebs_ClassId( 0x700B, "egp_PlainNode", "egp_JetNode" ),
	ebs_ClassId( 0x700C, "egp_RawGraph", "egp_Graph" ),
	ebs_ClassId( 0x700D, "egp_RawNode", "ebs_Object" ),
	ebs_ClassId( 0x700E, "egp_SpatialGraph", "egp_RawGraph" ),
	ebs_ClassId( 0x700F, "egp_SpatialNode", "egp_RawNode" ),
	ebs_ClassId( 0x7010, "egp_JetNetGraph", "egp_JetGraph" ),
	ebs_ClassId( 0x7011, "egp_JetNetNode", "egp_JetNode" ),
	ebs_ClassId( 0x7012, "egp_SpatialMap", "ebs_Object" ),
	ebs_ClassId( 0x7013, "egp_VectorMap2DCreator", "ebs_Object" ),
	ebs_ClassId( 0x7014, "egp_GraphMetric", "ebs_Object" ),
	ebs_ClassId( 0x7015, "egp_StdGraphMetric", "egp_GraphMetric" ),
	ebs_ClassId( 0x7016, "egp_GraphMerger", "ebs_Object" ),
	ebs_ClassId( 0x7017, "egp_GraphOperator", "ebs_Object" ),
	ebs_ClassId( 0x7018, "egp_RigidFit", "ebs_Object" ),
	ebs_ClassId( 0x7019, "egp_StdRigidFit", "egp_RigidFit" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator egp_creatorsG[] =
	{
		{ egp_ObjGraph_ID, &ebs_newObject< egp_ObjGraph > },
		{ egp_ObjNode_ID, &ebs_newObject< egp_ObjNode > },
		{ egp_RawGraph_ID, &ebs_newObject< egp_RawGraph > },
		{ egp_RawNode_ID, &ebs_newObject< egp_RawNode > },
		{ egp_SpatialGraph_ID, &ebs_newObject< egp_SpatialGraph > },
		{ egp_SpatialNode_ID, &ebs_newObject< egp_SpatialNode > },
		{ egp_StdGraphMetric_ID, &ebs_newObject< egp_StdGraphMetric > },
		{ egp_StdRigidFit_ID, &ebs_newObject< egp_StdRigidFit > },
		{ 0, nullptr }
	};
}

ebs_Object* egp_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* egp_create( uint32 classIdA )", false,
	                            egp_classIdArrG, 26, egp_creatorsG );
}

void egp_registerClasses()
{
	// The lock comes before the test of doneL, so two threads cannot both find it false.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 7, egp_classIdArrG, 26, egp_create );
}

void egp_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so a nested call of egp_init returns at once.
	doneL = true;
	ege_init();
	egp_registerClasses();
}
