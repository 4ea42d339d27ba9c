/*
 * Makes the classes of the 'vin' library known to the class system, so that an object can be
 * created from its numeric id. The table gives each class its id, name and base name, and the
 * creator list pairs ids with functions that make a new object. vin_create hands both to the
 * common lookup, and vin_registerClasses enters the table and vin_create under library type 1074.
 * vin_init first starts the libraries this one builds on and then registers. Both start-up
 * functions keep a static flag under ebs_InitLock, so a repeated call does nothing.
 */
#include "vin_Init.h"

#include "eim_Init.h"
#include "enn_Init.h"
#include "ets_Init.h"
#include "vbs_Init.h"
#include "vlf_Init.h"
#include "vin_Feature.h"
#include "vin_Int8Layers.h"
#include "vin_TileMerge.h"
#include "vin_Tracers.h"

// Row n must hold class number n, because vin_classId indexes this table with the low 12 bits of
// an id: 0x432012 gives row 18, vin_Int8Image. The digits above them, 0x432, are the library type
// 1074. When a class is added at the end, the count 36 changes here, in vin_create and in
// vin_registerClasses.
ebs_ClassId vin_classIdArrG[ 36 ] =
{
	ebs_ClassId( 0x432000, "vin_NoClass", "vin_NoClass" ),
	ebs_ClassId( 0x432001, "vin_ImageSize", "ebs_Object" ),
	ebs_ClassId( 0x432002, "vin_Region", "ebs_Object" ),
	ebs_ClassId( 0x432003, "vin_Image", "eim_FloatImage" ),
	ebs_ClassId( 0x432004, "vin_ImageArr", "ebs_Object" ),
	ebs_ClassId( 0x432005, "vin_Net", "ets_VectorMap" ),
	ebs_ClassId( 0x432006, "vin_NetStack", "vin_Net" ),
	ebs_ClassId( 0x432007, "vin_BiasedFermiLayer", "vin_Net" ),
	ebs_ClassId( 0x432008, "vin_BiasedTanhLayer", "vin_Net" ),
	ebs_ClassId( 0x432009, "vin_BundledConvLayer", "vin_Net" ),
	ebs_ClassId( 0x43200A, "vin_BundledConvPoolFwdLayer", "vin_Net" ),
	ebs_ClassId( 0x43200B, "vin_BundledMaxPoolLayer", "vin_Net" ),
	ebs_ClassId( 0x43200C, "vin_BundledNormLayer", "vin_Net" ),
	ebs_ClassId( 0x43200D, "vin_ClinActLayer", "vin_Net" ),
	ebs_ClassId( 0x43200E, "vin_FullLayer", "vin_Net" ),
	ebs_ClassId( 0x43200F, "vin_RlinActLayer", "vin_Net" ),
	ebs_ClassId( 0x432010, "vin_TanhLayer", "vin_Net" ),
	ebs_ClassId( 0x432011, "vin_Feature", "vlf_Feature" ),
	ebs_ClassId( 0x432012, "vin_Int8Image", "ebs_Object" ),
	ebs_ClassId( 0x432013, "vin_Int8ImageArr", "ebs_Object" ),
	ebs_ClassId( 0x432014, "vin_Int8Net", "ebs_Object" ),
	ebs_ClassId( 0x432015, "vin_Int8NetStack", "vin_Int8Net" ),
	ebs_ClassId( 0x432016, "vin_BiasedTanhInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x432017, "vin_BundledConvInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x432018, "vin_BundledConvPoolInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x432019, "vin_BundledMaxPoolInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x43201A, "vin_BundledNormInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x43201B, "vin_ClinActInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x43201C, "vin_FullInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x43201D, "vin_Int8Feature", "vlf_Feature" ),
	ebs_ClassId( 0x43201E, "vin_RlinActInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x43201F, "vin_TanhInt8Layer", "vin_Int8Net" ),
	ebs_ClassId( 0x432020, "vin_NetTracer", "vlf_Tracer" ),
	ebs_ClassId( 0x432021, "vin_TracerSequence", "vlf_Tracer" ),
	ebs_ClassId( 0x432022, "vin_TileMergeScanTracer", "vlf_Tracer" ),
	ebs_ClassId( 0x432023, "vin_TileMergeScanInt8Tracer", "vlf_Tracer" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vin_creatorsG[] =
	{
		{ vin_ImageSize_ID, &ebs_newObject< vin_ImageSize > },
		{ vin_Region_ID, &ebs_newObject< vin_Region > },
		{ vin_Image_ID, &ebs_newObject< vin_Image > },
		{ vin_ImageArr_ID, &ebs_newObject< vin_ImageArr > },
		{ vin_NetStack_ID, &ebs_newObject< vin_NetStack > },
		{ vin_BiasedFermiLayer_ID, &ebs_newObject< vin_BiasedFermiLayer > },
		{ vin_BiasedTanhLayer_ID, &ebs_newObject< vin_BiasedTanhLayer > },
		{ vin_BundledConvLayer_ID, &ebs_newObject< vin_BundledConvLayer > },
		{ vin_BundledConvPoolFwdLayer_ID, &ebs_newObject< vin_BundledConvPoolFwdLayer > },
		{ vin_BundledMaxPoolLayer_ID, &ebs_newObject< vin_BundledMaxPoolLayer > },
		{ vin_BundledNormLayer_ID, &ebs_newObject< vin_BundledNormLayer > },
		{ vin_ClinActLayer_ID, &ebs_newObject< vin_ClinActLayer > },
		{ vin_FullLayer_ID, &ebs_newObject< vin_FullLayer > },
		{ vin_RlinActLayer_ID, &ebs_newObject< vin_RlinActLayer > },
		{ vin_TanhLayer_ID, &ebs_newObject< vin_TanhLayer > },
		{ vin_Feature_ID, &ebs_newObject< vin_Feature > },
		{ vin_Int8Feature_ID, &ebs_newObject< vin_Int8Feature > },
		{ vin_Int8Image_ID, &ebs_newObject< vin_Int8Image > },
		{ vin_Int8ImageArr_ID, &ebs_newObject< vin_Int8ImageArr > },
		{ vin_Int8NetStack_ID, &ebs_newObject< vin_Int8NetStack > },
		{ vin_BiasedTanhInt8Layer_ID, &ebs_newObject< vin_BiasedTanhInt8Layer > },
		{ vin_BundledConvInt8Layer_ID, &ebs_newObject< vin_BundledConvInt8Layer > },
		{ vin_BundledConvPoolInt8Layer_ID, &ebs_newObject< vin_BundledConvPoolInt8Layer > },
		{ vin_BundledMaxPoolInt8Layer_ID, &ebs_newObject< vin_BundledMaxPoolInt8Layer > },
		{ vin_BundledNormInt8Layer_ID, &ebs_newObject< vin_BundledNormInt8Layer > },
		{ vin_ClinActInt8Layer_ID, &ebs_newObject< vin_ClinActInt8Layer > },
		{ vin_FullInt8Layer_ID, &ebs_newObject< vin_FullInt8Layer > },
		{ vin_RlinActInt8Layer_ID, &ebs_newObject< vin_RlinActInt8Layer > },
		{ vin_TanhInt8Layer_ID, &ebs_newObject< vin_TanhInt8Layer > },
		{ vin_NetTracer_ID, &ebs_newObject< vin_NetTracer > },
		{ vin_TracerSequence_ID, &ebs_newObject< vin_TracerSequence > },
		{ vin_TileMergeScanTracer_ID, &ebs_newObject< vin_TileMergeScanTracer > },
		{ vin_TileMergeScanInt8Tracer_ID, &ebs_newObject< vin_TileMergeScanInt8Tracer > },
		{ 0, nullptr }
	};
}

// Three rows of the class table have no entry in the creator list: vin_NoClass and the two family
// bases vin_Net and vin_Int8Net. Their ids serve type checks such as isKindOf, not creation.
ebs_Object* vin_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vin_create( uint32 classIdA )", false,
	                            vin_classIdArrG, 36, vin_creatorsG );
}

// Callable on its own or through vin_init; its flag is separate from the one in vin_init, so
// either order registers the library once.
void vin_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1074, vin_classIdArrG, 36, vin_create );
}

// The lock is still held when vin_registerClasses takes it again, so ebs_InitLock has to allow
// nesting within one thread.
void vin_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the other libraries start, so that a call coming back here during their start-up
	// returns at once instead of recursing.
	doneL = true;
	eim_init();
	enn_init();
	ets_init();
	vbs_init();
	vlf_init();
	vin_registerClasses();
}
