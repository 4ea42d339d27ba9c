/*
 * Ties the classes of this library to the object system. One table gives each class its id, name
 * and base class name, a second gives the creator functions, and vfs_create() joins the two to
 * build an object from an id. vfs_init() first initialises the libraries this one builds on and
 * then calls vfs_registerClasses(), which hands the id table and the factory to the registry. Both
 * run their work once per process, however often they are called.
 */
#include "vfs_CompoundMaps.h"
#include "vfs_Init.h"
#include "vfs_Projectors.h"
#include "vfs_ScalarMaps.h"
#include "vfs_SimNormers.h"
#include "vfs_VectorMaps.h"

#include "vbs_Init.h"
#include "epi_Init.h"
#include "est_Init.h"

// The position of an entry must equal the low 12 bits of its id, because the class files index
// this array that way: 0x41300A sits at index 10. A new class therefore goes at the end, and the
// size 27 has to change here and in both calls that pass it.
ebs_ClassId vfs_classIdArrG[ 27 ] =
{
	ebs_ClassId( 0x413000, "vfs_NoClass", "vfs_NoClass" ),
	ebs_ClassId( 0x413001, "vfs_Projector", "ets_VectorMap" ),
	ebs_ClassId( 0x413002, "vfs_ImageProjector", "ebs_Object" ),
	ebs_ClassId( 0x413003, "vfs_PolarMap", "ets_VectorMap" ),
	ebs_ClassId( 0x413004, "vfs_KernelMap", "ets_VectorMap" ),
	ebs_ClassId( 0x413005, "vfs_LdpMap", "ets_VectorMap" ),
	ebs_ClassId( 0x413006, "vfs_LocalMapArr", "ets_VectorMap" ),
	ebs_ClassId( 0x413007, "vfs_IdentityMap", "ets_VectorMap" ),
	ebs_ClassId( 0x413008, "vfs_SplitMap", "ets_VectorMap" ),
	ebs_ClassId( 0x413009, "vfs_BiMap", "ets_VectorMap" ),
	ebs_ClassId( 0x41300A, "vfs_KernelScalarMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x41300B, "vfs_SubVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x41300C, "vfs_TransVecMap", "ets_VectorMap" ),
	ebs_ClassId( 0x41300D, "vfs_CascadeMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x41300E, "vfs_ScalarMapRelator", "evc_Relator" ),
	ebs_ClassId( 0x41300F, "vfs_LdcScalarMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x413010, "vfs_Hist2DScalarMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x413011, "vfs_SimNormer", "ebs_Object" ),
	ebs_ClassId( 0x413012, "vfs_AvgSimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x413013, "vfs_L1SimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x413014, "vfs_L2SimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x413015, "vfs_DummySimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x413016, "vfs_MaxQSimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x413017, "vfs_StdDevSimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x413018, "vfs_SimNormerArr", "vfs_SimNormer" ),
	ebs_ClassId( 0x413019, "vfs_WindowSimNormer", "vfs_SimNormer" ),
	ebs_ClassId( 0x41301A, "vfs_RelatorSimNormerArrRelator", "evc_ArrRelator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vfs_creatorsG[] =
	{
		{ vfs_Projector_ID, &ebs_newObject< vfs_Projector > },
		{ vfs_ImageProjector_ID, &ebs_newObject< vfs_ImageProjector > },
		{ vfs_PolarMap_ID, &ebs_newObject< vfs_PolarMap > },
		{ vfs_KernelMap_ID, &ebs_newObject< vfs_KernelMap > },
		{ vfs_LdpMap_ID, &ebs_newObject< vfs_LdpMap > },
		{ vfs_LocalMapArr_ID, &ebs_newObject< vfs_LocalMapArr > },
		{ vfs_IdentityMap_ID, &ebs_newObject< vfs_IdentityMap > },
		{ vfs_SplitMap_ID, &ebs_newObject< vfs_SplitMap > },
		{ vfs_BiMap_ID, &ebs_newObject< vfs_BiMap > },
		{ vfs_KernelScalarMap_ID, &ebs_newObject< vfs_KernelScalarMap > },
		{ vfs_SubVecMap_ID, &ebs_newObject< vfs_SubVecMap > },
		{ vfs_TransVecMap_ID, &ebs_newObject< vfs_TransVecMap > },
		{ vfs_CascadeMap_ID, &ebs_newObject< vfs_CascadeMap > },
		{ vfs_ScalarMapRelator_ID, &ebs_newObject< vfs_ScalarMapRelator > },
		{ vfs_Hist2DScalarMap_ID, &ebs_newObject< vfs_Hist2DScalarMap > },
		{ vfs_AvgSimNormer_ID, &ebs_newObject< vfs_AvgSimNormer > },
		{ vfs_L1SimNormer_ID, &ebs_newObject< vfs_L1SimNormer > },
		{ vfs_L2SimNormer_ID, &ebs_newObject< vfs_L2SimNormer > },
		{ vfs_DummySimNormer_ID, &ebs_newObject< vfs_DummySimNormer > },
		{ vfs_MaxQSimNormer_ID, &ebs_newObject< vfs_MaxQSimNormer > },
		{ vfs_StdDevSimNormer_ID, &ebs_newObject< vfs_StdDevSimNormer > },
		{ vfs_SimNormerArr_ID, &ebs_newObject< vfs_SimNormerArr > },
		{ vfs_WindowSimNormer_ID, &ebs_newObject< vfs_WindowSimNormer > },
		{ vfs_RelatorSimNormerArrRelator_ID, &ebs_newObject< vfs_RelatorSimNormerArrRelator > },
		{ 0, nullptr }
	};
}

// An id can be in the class table without having a creator: vfs_NoClass, vfs_LdcScalarMap and
// vfs_SimNormer have none in vfs_creatorsG.
ebs_Object* vfs_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vfs_create( uint32 classIdA )", false,
	                            vfs_classIdArrG, 27, vfs_creatorsG );
}

void vfs_registerClasses()
{
	// The lock is taken before the flag is looked at, so that two threads cannot both find it
	// false.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	// 1043 is 0x413, the part of the class ids above their low 12 bits, so the library number and
	// the ids must stay in step.
	vbs_registerLib( 1043, vfs_classIdArrG, 27, vfs_create );
}

void vfs_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the other libraries are initialised, so a call that leads back here returns at
	// once instead of recursing.
	doneL = true;
	vbs_init();
	epi_init();
	est_init();
	// Takes an ebs_InitLock again while the one above is still held.
	vfs_registerClasses();
}
