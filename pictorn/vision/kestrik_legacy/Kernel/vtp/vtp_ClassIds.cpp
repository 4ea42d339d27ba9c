/*
 * Holds the class table of the library and hooks it into the object system, so that objects can be
 * made from a numeric class id. vtp_init() first initialises the libraries this one needs, then
 * calls vtp_registerClasses(), which hands over the table together with vtp_create(). Both
 * functions do their work once, behind a static flag read under a lock.
 */
#include "vtp_Init.h"

#include "egp_Init.h"
#include "vbs_Init.h"
#include "vde_Init.h"
#include "vtp_Mesh.h"
#include "vtp_Model.h"
#include "vtp_RenderImageTrafo.h"
#include "vtp_Renderer.h"
#include "vtp_Topology.h"
#include "vtp_TopologyFit.h"

// The classes look up their entry with id & 0xFFF, so an entry's position must equal the low bits
// of its id: 0x42F005 gives 5, the vtp_Model row.
ebs_ClassId vtp_classIdArrG[ 9 ] =
{
	ebs_ClassId( 0x42F000, "vtp_NoClass", "vtp_NoClass" ),
	ebs_ClassId( 0x42F001, "vtp_Topology", "ebs_Object" ),
	ebs_ClassId( 0x42F002, "vtp_Detection", "ebs_Object" ),
	ebs_ClassId( 0x42F003, "vtp_TopologyFit", "vde_PoseEstimator" ),
	ebs_ClassId( 0x42F004, "vtp_Mesh", "ebs_Object" ),
	ebs_ClassId( 0x42F005, "vtp_Model", "vtp_Mesh" ),
	ebs_ClassId( 0x42F006, "vtp_Renderer", "ebs_Object" ),
	ebs_ClassId( 0x42F007, "vtp_RenderImageTrafo", "vde_ImageTrafo" ),
	ebs_ClassId( 0x42F008, "vtp_LightEstimator", "vde_LightEstimator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vtp_creatorsG[] =
	{
		{ vtp_Topology_ID, &ebs_newObject< vtp_Topology > },
		{ vtp_Detection_ID, &ebs_newObject< vtp_Detection > },
		{ vtp_TopologyFit_ID, &ebs_newObject< vtp_TopologyFit > },
		{ vtp_Mesh_ID, &ebs_newObject< vtp_Mesh > },
		{ vtp_Model_ID, &ebs_newObject< vtp_Model > },
		{ vtp_Renderer_ID, &ebs_newObject< vtp_Renderer > },
		{ vtp_RenderImageTrafo_ID, &ebs_newObject< vtp_RenderImageTrafo > },
		{ vtp_LightEstimator_ID, &ebs_newObject< vtp_LightEstimator > },
		{ 0, nullptr }
	};
}

ebs_Object* vtp_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vtp_create( uint32 classIdA )", false,
	                            vtp_classIdArrG, 9, vtp_creatorsG );
}

void vtp_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1071, vtp_classIdArrG, 9, vtp_create );
}

void vtp_init()
{
	// vtp_registerClasses() takes this lock again while it is held here, so the lock must admit
	// the same thread twice.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	egp_init();
	vbs_init();
	vde_init();
	vtp_registerClasses();
}
