#include "kernel_doubles.h"

#include "ebs_Init.h"

namespace vision_test
{
	// registered at the free kernel library index 30, whose tag "eva" the names must carry
	ebs_ClassId ecqClassIdArrG[ 5 ] = {
		ebs_ClassId( 0x1E000, "eva_NoClass", "eva_NoClass" ),
		ebs_ClassId( 0x1E001, "eva_PixelTrafo", "evc_Trafo" ),
		ebs_ClassId( 0x1E002, "eva_PixelImage", "evc_CueImage" ),
		ebs_ClassId( 0x1E003, "eva_OtherPixelTrafo", "evc_Trafo" ),
		ebs_ClassId( 0x1E004, "eva_OtherPixelImage", "evc_CueImage" ),
	};

	namespace
	{
		const ebs_ClassCreator ecqCreatorsG[] = {
			{ 0x1E001, &ebs_newObject< PixelTrafo > },
			{ 0x1E002, &ebs_newObject< PixelImage > },
			{ 0x1E003, &ebs_newObject< OtherPixelTrafo > },
			{ 0x1E004, &ebs_newObject< OtherPixelImage > },
			{ 0, nullptr },
		};

		ebs_Object* ecqCreate( uint32 classIdA )
		{
			return ebs_createFromTable( classIdA, "ebs_Object* ecqCreate( uint32 classIdA )", false, ecqClassIdArrG, 5, ecqCreatorsG );
		}
	}

	void registerPixelCueLib()
	{
		static bool doneL = false;
		if( doneL ) return;
		ebs_registerLib( 30, ecqClassIdArrG, 5, &ecqCreate );
		doneL = true;
	}
}
