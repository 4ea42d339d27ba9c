#include "vbf_Init.h"

#include "eim_Init.h"
#include "vde_Init.h"
#include "vbf_Detector.h"
#include "vbf_Feature.h"
#include "vbf_FixedFeatures.h"
#include "vbf_LocalDetector.h"
#include "vbf_LocalScanner.h"
#include "vbf_Scanner.h"

ebs_ClassId vbf_classIdArrG[ 40 ] =
{
	ebs_ClassId( 0x416000, "vbf_NoClass", "vbf_NoClass" ),
	ebs_ClassId( 0x416001, "vbf_Scanner", "ebs_Object" ),
	ebs_ClassId( 0x416002, "vbf_Feature", "ebs_Object" ),
	ebs_ClassId( 0x416003, "vbf_Cascade", "vbf_Feature" ),
	ebs_ClassId( 0x416004, "vbf_BitParam", "ebs_Object" ),
	ebs_ClassId( 0x416005, "vbf_Detector", "vde_Detector" ),
	ebs_ClassId( 0x416006, "vbf_ScanDetector", "vbf_Detector" ),
	ebs_ClassId( 0x416007, "vbf_FullFeature", "vbf_Feature" ),
	ebs_ClassId( 0x416008, "vbf_Sequence", "vbf_Feature" ),
	ebs_ClassId( 0x416009, "vbf_L04Cpt6x6Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41600A, "vbf_L04Cpt4x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41600B, "vbf_L01Cpt4x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41600C, "vbf_L01Sum2x2Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41600D, "vbf_L01Raa2x2Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41600E, "vbf_L01Roo2x2Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41600F, "vbf_L01Rao2x2Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416010, "vbf_L00Tld1x1Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416011, "vbf_L01Tld1x1Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416012, "vbf_AdvancedLocalScanDetector", "vbf_LocalDetector" ),
	ebs_ClassId( 0x416013, "vbf_LocalScanner", "ebs_Object" ),
	ebs_ClassId( 0x416014, "vbf_Loose1x8Feature", "vbf_Feature" ),
	ebs_ClassId( 0x416015, "vbf_Loose2x4Feature", "vbf_Feature" ),
	ebs_ClassId( 0x416016, "vbf_L04Dns2x2Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416017, "vbf_CoverFeature", "vbf_Feature" ),
	ebs_ClassId( 0x416018, "vbf_I04Dns2x2Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416019, "vbf_I04Tld2x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41601A, "vbf_I04Dns2x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41601B, "vbf_L01Tld2x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41601C, "vbf_L01Dns2x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41601D, "vbf_L04Dns2x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41601E, "vbf_W16Dns3x3Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x41601F, "vbf_L04Dns3x3Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416020, "vbf_L06Dns3x3Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416021, "vbf_W16Dns4x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416022, "vbf_L06Dns4x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416023, "vbf_L06DnsNx4x4Ftr", "vbf_Feature" ),
	ebs_ClassId( 0x416024, "vbf_LocalDetector", "ebs_Object" ),
	ebs_ClassId( 0x416025, "vbf_LocalScanDetector", "vbf_LocalDetector" ),
	ebs_ClassId( 0x416026, "vbf_LocalScanInfo", "ebs_Object" ),
	ebs_ClassId( 0x416027, "vbf_L04Tld2x4Ftr", "vbf_Feature" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vbf_creatorsG[] =
	{
		{ vbf_Scanner_ID, &ebs_newObject< vbf_Scanner > },
		{ vbf_Cascade_ID, &ebs_newObject< vbf_Cascade > },
		{ vbf_BitParam_ID, &ebs_newObject< vbf_BitParam > },
		{ vbf_ScanDetector_ID, &ebs_newObject< vbf_ScanDetector > },
		{ vbf_FullFeature_ID, &ebs_newObject< vbf_FullFeature > },
		{ vbf_Sequence_ID, &ebs_newObject< vbf_Sequence > },
		{ vbf_Loose1x8Feature_ID, &ebs_newObject< vbf_Loose1x8Feature > },
		{ vbf_Loose2x4Feature_ID, &ebs_newObject< vbf_Loose2x4Feature > },
		{ vbf_CoverFeature_ID, &ebs_newObject< vbf_CoverFeature > },
		{ vbf_L00Tld1x1Ftr_ID, &ebs_newObject< vbf_L00Tld1x1Ftr > },
		{ vbf_L01Tld1x1Ftr_ID, &ebs_newObject< vbf_L01Tld1x1Ftr > },
		{ vbf_L01Raa2x2Ftr_ID, &ebs_newObject< vbf_L01Raa2x2Ftr > },
		{ vbf_L01Rao2x2Ftr_ID, &ebs_newObject< vbf_L01Rao2x2Ftr > },
		{ vbf_L01Roo2x2Ftr_ID, &ebs_newObject< vbf_L01Roo2x2Ftr > },
		{ vbf_L01Sum2x2Ftr_ID, &ebs_newObject< vbf_L01Sum2x2Ftr > },
		{ vbf_L01Tld2x4Ftr_ID, &ebs_newObject< vbf_L01Tld2x4Ftr > },
		{ vbf_L04Tld2x4Ftr_ID, &ebs_newObject< vbf_L04Tld2x4Ftr > },
		{ vbf_L01Dns2x4Ftr_ID, &ebs_newObject< vbf_L01Dns2x4Ftr > },
		{ vbf_L04Dns2x4Ftr_ID, &ebs_newObject< vbf_L04Dns2x4Ftr > },
		{ vbf_L04Dns3x3Ftr_ID, &ebs_newObject< vbf_L04Dns3x3Ftr > },
		{ vbf_L06Dns3x3Ftr_ID, &ebs_newObject< vbf_L06Dns3x3Ftr > },
		{ vbf_L06Dns4x4Ftr_ID, &ebs_newObject< vbf_L06Dns4x4Ftr > },
		{ vbf_L04Dns2x2Ftr_ID, &ebs_newObject< vbf_L04Dns2x2Ftr > },
		{ vbf_I04Dns2x2Ftr_ID, &ebs_newObject< vbf_I04Dns2x2Ftr > },
		{ vbf_I04Dns2x4Ftr_ID, &ebs_newObject< vbf_I04Dns2x4Ftr > },
		{ vbf_W16Dns3x3Ftr_ID, &ebs_newObject< vbf_W16Dns3x3Ftr > },
		{ vbf_W16Dns4x4Ftr_ID, &ebs_newObject< vbf_W16Dns4x4Ftr > },
		{ vbf_L06DnsNx4x4Ftr_ID, &ebs_newObject< vbf_L06DnsNx4x4Ftr > },
		{ vbf_L01Cpt4x4Ftr_ID, &ebs_newObject< vbf_L01Cpt4x4Ftr > },
		{ vbf_L04Cpt4x4Ftr_ID, &ebs_newObject< vbf_L04Cpt4x4Ftr > },
		{ vbf_L04Cpt6x6Ftr_ID, &ebs_newObject< vbf_L04Cpt6x6Ftr > },
		{ vbf_I04Tld2x4Ftr_ID, &ebs_newObject< vbf_I04Tld2x4Ftr > },
		{ vbf_LocalScanner_ID, &ebs_newObject< vbf_LocalScanner > },
		{ vbf_LocalScanInfo_ID, &ebs_newObject< vbf_LocalScanInfo > },
		{ vbf_LocalScanDetector_ID, &ebs_newObject< vbf_LocalScanDetector > },
		{ vbf_AdvancedLocalScanDetector_ID, &ebs_newObject< vbf_AdvancedLocalScanDetector > },
		{ 0, nullptr }
	};
}

ebs_Object* vbf_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vbf_create( uint32 classIdA )", false,
	                            vbf_classIdArrG, 40, vbf_creatorsG );
}

void vbf_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1046, vbf_classIdArrG, 40, vbf_create );
}

void vbf_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	eim_init();
	vde_init();
	vbf_registerClasses();
}
