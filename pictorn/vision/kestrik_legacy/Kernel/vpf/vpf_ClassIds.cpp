/*
 * Ties the library's class ids to names, base class names and constructors, and registers them so
 * that objects can be created from an id. vpf_init is the full entry: it brings up vbf, then hands
 * the id table and the factory vpf_create to vbs_registerLib. Both steps run once, guarded by a
 * lock and a flag.
 */
#include "vpf_Init.h"

#include "vbf_Init.h"
#include "vpf_EigenShapeMap.h"
#include "vpf_LocalDetector.h"
#include "vpf_PixelFeatures.h"
#include "vpf_PyramidDetector.h"
#include "vpf_RectFeature.h"
#include "vpf_SatDetector.h"
#include "vpf_ScanDetector.h"
#include "vpf_Sequence.h"

// The position of an entry must equal the low 12 bits of its id, 0x41C00E at index 14, because
// vpf_classId looks classes up that way. New classes go at the end without gaps, and the count 23
// has to change here, in vpf_create and in the registration together.
ebs_ClassId vpf_classIdArrG[ 23 ] =
{
	ebs_ClassId( 0x41C000, "vpf_NoClass", "vpf_NoClass" ),
	ebs_ClassId( 0x41C001, "vpf_Feature", "ebs_Object" ),
	ebs_ClassId( 0x41C002, "vpf_Sequence", "vpf_Feature" ),
	ebs_ClassId( 0x41C003, "vpf_LogisticFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C004, "vpf_Sample", "ebs_Object" ),
	ebs_ClassId( 0x41C005, "vpf_Scanner", "ebs_Object" ),
	ebs_ClassId( 0x41C006, "vpf_ScanDetector", "vde_Detector" ),
	ebs_ClassId( 0x41C007, "vpf_PixelFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C008, "vpf_NdpFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C009, "vpf_RectFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C00A, "vpf_FourierFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C00B, "vpf_GlpFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C00C, "vpf_SatScanner", "ebs_Object" ),
	ebs_ClassId( 0x41C00D, "vpf_SatDetector", "vde_Detector" ),
	ebs_ClassId( 0x41C00E, "vpf_SatFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C00F, "vpf_RollEstimator", "ebs_Object" ),
	ebs_ClassId( 0x41C010, "vpf_LocalScanner", "ebs_Object" ),
	ebs_ClassId( 0x41C011, "vpf_LocalDetector", "vde_LocalDetector" ),
	ebs_ClassId( 0x41C012, "vpf_CompactRectFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C013, "vpf_PyramidSatFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C014, "vpf_PoseFeature", "vpf_Feature" ),
	ebs_ClassId( 0x41C015, "vpf_PyramidSatDetector", "ebs_Object" ),
	ebs_ClassId( 0x41C016, "vpf_EigenShapeMap", "egp_SpatialMap" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vpf_creatorsG[] =
	{
		{ vpf_Sequence_ID, &ebs_newObject< vpf_Sequence > },
		{ vpf_LogisticFeature_ID, &ebs_newObject< vpf_LogisticFeature > },
		{ vpf_Sample_ID, &ebs_newObject< vpf_Sample > },
		{ vpf_Scanner_ID, &ebs_newObject< vpf_Scanner > },
		{ vpf_ScanDetector_ID, &ebs_newObject< vpf_ScanDetector > },
		{ vpf_PixelFeature_ID, &ebs_newObject< vpf_PixelFeature > },
		{ vpf_NdpFeature_ID, &ebs_newObject< vpf_NdpFeature > },
		{ vpf_RectFeature_ID, &ebs_newObject< vpf_RectFeature > },
		{ vpf_FourierFeature_ID, &ebs_newObject< vpf_FourierFeature > },
		{ vpf_GlpFeature_ID, &ebs_newObject< vpf_GlpFeature > },
		{ vpf_RollEstimator_ID, &ebs_newObject< vpf_RollEstimator > },
		{ vpf_LocalScanner_ID, &ebs_newObject< vpf_LocalScanner > },
		{ vpf_LocalDetector_ID, &ebs_newObject< vpf_LocalDetector > },
		{ vpf_CompactRectFeature_ID, &ebs_newObject< vpf_CompactRectFeature > },
		{ vpf_SatScanner_ID, &ebs_newObject< vpf_SatScanner > },
		{ vpf_SatDetector_ID, &ebs_newObject< vpf_SatDetector > },
		{ vpf_SatFeature_ID, &ebs_newObject< vpf_SatFeature > },
		{ vpf_PyramidSatFeature_ID, &ebs_newObject< vpf_PyramidSatFeature > },
		{ vpf_PoseFeature_ID, &ebs_newObject< vpf_PoseFeature > },
		{ vpf_PyramidSatDetector_ID, &ebs_newObject< vpf_PyramidSatDetector > },
		{ vpf_EigenShapeMap_ID, &ebs_newObject< vpf_EigenShapeMap > },
		{ 0, nullptr }
	};
}

// vpf_NoClass and vpf_Feature have ids but no creator entry. The creator list is passed without a
// length, so its closing null entry must stay last.
ebs_Object* vpf_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vpf_create( uint32 classIdA )", false,
	                            vpf_classIdArrG, 23, vpf_creatorsG );
}

void vpf_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the call, so a nested call made during registration returns at once instead of
	// registering twice.
	doneL = true;
	vbs_registerLib( 1052, vpf_classIdArrG, 23, vpf_create );
}

void vpf_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	// Runs before this library registers its own classes. The lock is still held here and
	// vpf_registerClasses takes another one, so ebs_InitLock has to allow nesting within a thread.
	vbf_init();
	vpf_registerClasses();
}
