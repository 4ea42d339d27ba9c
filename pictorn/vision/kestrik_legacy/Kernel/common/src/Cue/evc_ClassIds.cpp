#include "evc_Init.h"

#include "eim_Init.h"
#include "egp_Init.h"
#include "evc_CueArr.h"
#include "evc_CueImage.h"
#include "evc_CueInfo.h"
#include "evc_FloatCue.h"
#include "evc_Relator.h"

ebs_ClassId evc_classIdArrG[ 29 ] =
{
	ebs_ClassId( 0x15000, "evc_NoClass", "evc_NoClass" ),
	ebs_ClassId( 0x15001, "evc_Cue", "ebs_Object" ),
	ebs_ClassId( 0x15002, "evc_CueImage", "evc_Cue" ),
	ebs_ClassId( 0x15003, "evc_Trafo", "ebs_Object" ),
	ebs_ClassId( 0x15004, "evc_Relator", "ebs_Object" ),
	ebs_ClassId( 0x15005, "evc_CueCollection", "evc_Cue" ),
	ebs_ClassId( 0x15006, "evc_CueGraph", "evc_Cue" ),
	ebs_ClassId( 0x15007, "evc_CueArr", "evc_CueCollection" ),
	ebs_ClassId( 0x15008, "evc_GraphImageRelator", "evc_Relator" ),
	ebs_ClassId( 0x15009, "evc_IdCue", "evc_Cue" ),
	ebs_ClassId( 0x1500A, "evc_CueCollectionRelator", "evc_Relator" ),
	ebs_ClassId( 0x1500B, "evc_DispSimRelator", "evc_Relator" ),
	ebs_ClassId( 0x1500C, "evc_Integrator", "ebs_Object" ),
	ebs_ClassId( 0x1500D, "evc_GraphTrainParam", "ebs_Object" ),
	ebs_ClassId( 0x1500E, "evc_ScanDispGraphImageRelator", "evc_GraphImageRelator" ),
	ebs_ClassId( 0x1500F, "evc_FloatCue", "evc_Cue" ),
	ebs_ClassId( 0x15010, "evc_CompactCue", "evc_Cue" ),
	ebs_ClassId( 0x15011, "evc_CompactCueRelator", "evc_Relator" ),
	ebs_ClassId( 0x15012, "evc_ObjectCue", "evc_Cue" ),
	ebs_ClassId( 0x15013, "evc_ArrRelator", "ebs_Object" ),
	ebs_ClassId( 0x15014, "evc_ExtCue", "evc_Cue" ),
	ebs_ClassId( 0x15015, "evc_ExtRelator", "evc_Relator" ),
	ebs_ClassId( 0x15016, "evc_Clusterer", "ebs_Object" ),
	ebs_ClassId( 0x15017, "evc_ClusterRelator", "ebs_Object" ),
	ebs_ClassId( 0x15018, "evc_Searcher", "ebs_Object" ),
	ebs_ClassId( 0x15019, "evc_PreCue", "eim_PreImage" ),
	ebs_ClassId( 0x1501A, "evc_PreCueCreator", "ebs_Object" ),
	ebs_ClassId( 0x1501B, "evc_CueInfo", "ebs_Object" ),
	ebs_ClassId( 0x1501C, "evc_CueInfoArr", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator evc_creatorsG[] =
	{
		{ evc_Relator_ID, &ebs_newObject< evc_Relator > },
		{ evc_CueGraph_ID, &ebs_newObject< evc_CueGraph > },
		{ evc_CueArr_ID, &ebs_newObject< evc_CueArr > },
		{ evc_GraphImageRelator_ID, &ebs_newObject< evc_GraphImageRelator > },
		{ evc_IdCue_ID, &ebs_newObject< evc_IdCue > },
		{ evc_CueCollectionRelator_ID, &ebs_newObject< evc_CueCollectionRelator > },
		{ evc_DispSimRelator_ID, &ebs_newObject< evc_DispSimRelator > },
		{ evc_ScanDispGraphImageRelator_ID, &ebs_newObject< evc_ScanDispGraphImageRelator > },
		{ evc_FloatCue_ID, &ebs_newObject< evc_FloatCue > },
		{ evc_CompactCue_ID, &ebs_newObject< evc_CompactCue > },
		{ evc_CompactCueRelator_ID, &ebs_newObject< evc_CompactCueRelator > },
		{ evc_ObjectCue_ID, &ebs_newObject< evc_ObjectCue > },
		{ evc_ArrRelator_ID, &ebs_newObject< evc_ArrRelator > },
		{ evc_ExtCue_ID, &ebs_newObject< evc_ExtCue > },
		{ evc_ExtRelator_ID, &ebs_newObject< evc_ExtRelator > },
		{ evc_CueInfo_ID, &ebs_newObject< evc_CueInfo > },
		{ evc_CueInfoArr_ID, &ebs_newObject< evc_CueInfoArr > },
		{ 0, nullptr }
	};
}

ebs_Object* evc_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* evc_create( uint32 classIdA )", false,
	                            evc_classIdArrG, 29, evc_creatorsG );
}

void evc_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 21, evc_classIdArrG, 29, evc_create );
}

void evc_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	eim_init();
	egp_init();
	evc_registerClasses();
}
