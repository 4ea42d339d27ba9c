/*
 * Makes the classes of this library known to the ebs class system and creates objects from their
 * numeric ids. One table gives each id its name and base class name, a second pairs the creatable
 * ids with creator functions. eim_registerClasses hands the first table and eim_create to the
 * registry, and eim_create combines both tables on request. eim_init is the entry point that
 * brings up the ets and egr libraries before registering. Both set-up functions do their work once
 * and return early on later calls.
 */
#include "eim_Init.h"

#include "ets_Init.h"
#include "egr_Init.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_SegmLCByteImage.h"
#include "eim_MultiImages.h"
#include "eim_NumImages.h"
#include "eim_Operations.h"
#include "eim_ImageInfo.h"
#include "eim_BackgrSuppr.h"

// The entry at index i carries id 0x4000 + i, for example index 5 holds 0x4005, eim_ByteImage. The
// "removed" and eim_NoClass entries keep the later ids at their index. A new class goes at the
// end, and the length 33 must then change here, in eim_create and in eim_registerClasses.
ebs_ClassId eim_classIdArrG[ 33 ] =
{
	ebs_ClassId( 0x4000, "eim_NoClass", "eim_NoClass" ),
	ebs_ClassId( 0x4001, "eim_AbsPhaseImage", "eim_Image" ),
	ebs_ClassId( 0x4002, "eim_AbsPhsImgArr", "eim_ImgPtrArr" ),
	ebs_ClassId( 0x4003, "eim_BackgrSuppr", "ebs_Object" ),
	ebs_ClassId( 0x4004, "eim_ImageTrafo", "ebs_Object" ),
	ebs_ClassId( 0x4005, "eim_ByteImage", "eim_Image" ),
	ebs_ClassId( 0x4006, "eim_Camera", "ebs_Object" ),
	ebs_ClassId( 0x4007, "eim_CmplImgArr", "eim_ImgPtrArr" ),
	ebs_ClassId( 0x4008, "eim_ComplexImage", "eim_Image" ),
	ebs_ClassId( 0x4009, "eim_FloatImage", "eim_Image" ),
	ebs_ClassId( 0x400A, "eim_FltImgArr", "eim_ImgPtrArr" ),
	ebs_ClassId( 0x400B, "eim_HistEqualization", "eim_ImageTrafo" ),
	ebs_ClassId( 0x400C, "eim_Image", "ebs_Object" ),
	ebs_ClassId( 0x400D, "eim_ImageInfo", "ebs_Object" ),
	ebs_ClassId( 0x400E, "removed", "eim_NoClass" ),
	ebs_ClassId( 0x400F, "eim_ImgPtrArr", "eim_NoClass" ),
	ebs_ClassId( 0x4010, "eim_IntImage", "eim_Image" ),
	ebs_ClassId( 0x4011, "eim_NoClass", "eim_NoClass" ),
	ebs_ClassId( 0x4012, "eim_PyramidalImage", "eim_Image" ),
	ebs_ClassId( 0x4013, "eim_RGBByteImage", "eim_Image" ),
	ebs_ClassId( 0x4014, "removed", "eim_NoClass" ),
	ebs_ClassId( 0x4015, "eim_SegmLCByteImage", "eim_Image" ),
	ebs_ClassId( 0x4016, "eim_ShortImage", "eim_Image" ),
	ebs_ClassId( 0x4017, "eim_StereoImage", "eim_Image" ),
	ebs_ClassId( 0x4018, "eim_NoClass", "eim_NoClass" ),
	ebs_ClassId( 0x4019, "eim_ToneDownBckSpp", "eim_BackgrSuppr" ),
	ebs_ClassId( 0x401A, "eim_UVByteImage", "eim_Image" ),
	ebs_ClassId( 0x401B, "eim_NoClass", "eim_NoClass" ),
	ebs_ClassId( 0x401C, "eim_BoundaryExtractor", "ebs_Object" ),
	ebs_ClassId( 0x401D, "eim_Sep2DConvolution", "eim_ImageTrafo" ),
	ebs_ClassId( 0x401E, "eim_ImageVecMap", "ebs_Object" ),
	ebs_ClassId( 0x401F, "eim_PreImage", "ebs_Object" ),
	ebs_ClassId( 0x4020, "eim_PreImageCreator", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator eim_creatorsG[] =
	{
		{ eim_AbsPhaseImage_ID, &ebs_newObject< eim_AbsPhaseImage > },
		{ eim_ByteImage_ID, &ebs_newObject< eim_ByteImage > },
		{ eim_Camera_ID, &ebs_newObject< eim_Camera > },
		{ eim_ComplexImage_ID, &ebs_newObject< eim_ComplexImage > },
		{ eim_FloatImage_ID, &ebs_newObject< eim_FloatImage > },
		{ eim_HistEqualization_ID, &ebs_newObject< eim_HistEqualization > },
		{ eim_ImageInfo_ID, &ebs_newObject< eim_ImageInfo > },
		{ eim_IntImage_ID, &ebs_newObject< eim_IntImage > },
		{ eim_PyramidalImage_ID, &ebs_newObject< eim_PyramidalImage > },
		{ eim_RGBByteImage_ID, &ebs_newObject< eim_RGBByteImage > },
		{ eim_SegmLCByteImage_ID, &ebs_newObject< eim_SegmLCByteImage > },
		{ eim_ShortImage_ID, &ebs_newObject< eim_ShortImage > },
		{ eim_StereoImage_ID, &ebs_newObject< eim_StereoImage > },
		{ eim_ToneDownBckSpp_ID, &ebs_newObject< eim_ToneDownBckSpp > },
		{ eim_UVByteImage_ID, &ebs_newObject< eim_UVByteImage > },
		{ eim_BoundaryExtractor_ID, &ebs_newObject< eim_BoundaryExtractor > },
		{ eim_Sep2DConvolution_ID, &ebs_newObject< eim_Sep2DConvolution > },
		{ 0, nullptr }
	};
}

// An id can be listed in the class table and still have no creator: eim_Image and eim_ImgPtrArr
// are named there but absent from eim_creatorsG.
ebs_Object* eim_create( uint32 classIdA )
{
	// The array decays to a pointer, so its length is passed along; the creator list needs none
	// because of its closing null entry.
	return ebs_createFromTable( classIdA, "ebs_Object* eim_create( uint32 classIdA )", false,
	                            eim_classIdArrG, 33, eim_creatorsG );
}

void eim_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the registration call, so a nested call returns at once. An exception from that
	// call would also leave the flag set, and registration would not be tried again.
	doneL = true;
	ebs_registerLib( 4, eim_classIdArrG, 33, eim_create );
}

void eim_init()
{
	// Held until the end of the function, while eim_registerClasses takes an ebs_InitLock of its
	// own. The lock must therefore let one thread enter it twice.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	// The two libraries come up before the image classes are registered; keep this order.
	ets_init();
	egr_init();
	eim_registerClasses();
}
