/*
 * Describes this library's classes to the runtime type system and creates objects from their
 * numeric ids. One table gives each class its id, name and base class, and a second pairs ids with
 * creator functions. egc_create looks an id up in both, and egc_registerClasses hands the first
 * table and egc_create to the registry. egc_init is the entry point that brings up the two
 * libraries beneath before registering.
 */
#include "egc_Init.h"

#include "evc_Init.h"
#include "enn_Init.h"
#include "egc_HomCueArr.h"
#include "egc_NetCue.h"
#include "egc_Bunch.h"
#include "egc_HomTrf.h"
#include "egc_PyrTrf.h"
#include "egc_Relators.h"
#include "egc_Spc.h"

// Entry n carries the id 0x16000 + n, running without gaps up to 0x16022 at index 34, and the
// third string names the base class. The base has to follow the C++ inheritance, because isKindOf
// checks elsewhere are followed by static_casts: egc_APhBunchCue names egc_APhHomCueArr and so
// passes where a jet array is expected. A new class needs an entry here, and the count 35 has to
// be raised in egc_create and egc_registerClasses too.
ebs_ClassId egc_classIdArrG[ 35 ] =
{
	ebs_ClassId( 0x16000, "egc_NoClass", "egc_NoClass" ),
	ebs_ClassId( 0x16001, "egc_GaborParam", "ebs_Object" ),
	ebs_ClassId( 0x16002, "egc_SpcTrafo", "ebs_Object" ),
	ebs_ClassId( 0x16003, "egc_FrqTrafo", "ebs_Object" ),
	ebs_ClassId( 0x16004, "egc_SpcKernel", "ebs_Object" ),
	ebs_ClassId( 0x16005, "egc_FrqKernel", "ebs_Object" ),
	ebs_ClassId( 0x16006, "egc_AbsCue", "evc_Cue" ),
	ebs_ClassId( 0x16007, "egc_APhCue", "evc_Cue" ),
	ebs_ClassId( 0x16008, "egc_AbsHomCueArr", "evc_CueCollection" ),
	ebs_ClassId( 0x16009, "egc_APhHomCueArr", "evc_CueCollection" ),
	ebs_ClassId( 0x1600A, "egc_AbsHomCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x1600B, "egc_APhHomCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x1600C, "egc_AbsPyrCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x1600D, "egc_APhPyrCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x1600E, "egc_APhSpcCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x1600F, "egc_AbsHomTrf", "evc_Trafo" ),
	ebs_ClassId( 0x16010, "egc_APhHomTrf", "evc_Trafo" ),
	ebs_ClassId( 0x16011, "egc_AbsPyrTrf", "evc_Trafo" ),
	ebs_ClassId( 0x16012, "egc_APhPyrTrf", "evc_Trafo" ),
	ebs_ClassId( 0x16013, "egc_APhSpcTrf", "evc_Trafo" ),
	ebs_ClassId( 0x16014, "egc_AbsNetCue", "evc_Cue" ),
	ebs_ClassId( 0x16015, "egc_AbsNetCueArr", "evc_CueCollection" ),
	ebs_ClassId( 0x16016, "egc_AbsNetGraph", "evc_CueGraph" ),
	ebs_ClassId( 0x16017, "egc_APhBunchCue", "egc_APhHomCueArr" ),
	ebs_ClassId( 0x16018, "egc_APhBunchCueArr", "evc_CueCollection" ),
	ebs_ClassId( 0x16019, "egc_APhBunchGraph", "evc_CueGraph" ),
	ebs_ClassId( 0x1601A, "egc_DispGraphImageRelator", "evc_GraphImageRelator" ),
	ebs_ClassId( 0x1601B, "egc_DispCueArrThrRelator", "evc_DispSimRelator" ),
	ebs_ClassId( 0x1601C, "egc_DispCueArrThrWgtRelator", "evc_DispSimRelator" ),
	ebs_ClassId( 0x1601D, "egc_NetIntegrator", "evc_Integrator" ),
	ebs_ClassId( 0x1601E, "egc_TrainDataParam", "ebs_Object" ),
	ebs_ClassId( 0x1601F, "egc_NetGraphTrainParam", "evc_GraphTrainParam" ),
	ebs_ClassId( 0x16020, "egc_APhCompactCueArr", "evc_CueCollection" ),
	ebs_ClassId( 0x16021, "egc_APhCompactCueArrRelator", "evc_Relator" ),
	ebs_ClassId( 0x16022, "egc_APhReducedCueArr", "evc_CueCollection" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator (the frequency and spatial
	// kernel banks have no stream form and are made by their transforms only)
	const ebs_ClassCreator egc_creatorsG[] =
	{
		{ egc_GaborParam_ID, &ebs_newObject< egc_GaborParam > },
		{ egc_AbsCue_ID, &ebs_newObject< egc_AbsCue > },
		{ egc_APhCue_ID, &ebs_newObject< egc_APhCue > },
		{ egc_AbsHomCueArr_ID, &ebs_newObject< egc_AbsHomCueArr > },
		{ egc_APhHomCueArr_ID, &ebs_newObject< egc_APhHomCueArr > },
		{ egc_AbsNetCue_ID, &ebs_newObject< egc_AbsNetCue > },
		{ egc_AbsNetCueArr_ID, &ebs_newObject< egc_AbsNetCueArr > },
		{ egc_AbsNetGraph_ID, &ebs_newObject< egc_AbsNetGraph > },
		{ egc_NetIntegrator_ID, &ebs_newObject< egc_NetIntegrator > },
		{ egc_TrainDataParam_ID, &ebs_newObject< egc_TrainDataParam > },
		{ egc_NetGraphTrainParam_ID, &ebs_newObject< egc_NetGraphTrainParam > },
		{ egc_FrqKernel_ID, &ebs_newObject< egc_FrqKernel > },
		{ egc_AbsHomCueImg_ID, &ebs_newObject< egc_AbsHomCueImg > },
		{ egc_APhHomCueImg_ID, &ebs_newObject< egc_APhHomCueImg > },
		{ egc_AbsHomTrf_ID, &ebs_newObject< egc_AbsHomTrf > },
		{ egc_APhHomTrf_ID, &ebs_newObject< egc_APhHomTrf > },
		{ egc_AbsPyrCueImg_ID, &ebs_newObject< egc_AbsPyrCueImg > },
		{ egc_APhPyrCueImg_ID, &ebs_newObject< egc_APhPyrCueImg > },
		{ egc_AbsPyrTrf_ID, &ebs_newObject< egc_AbsPyrTrf > },
		{ egc_APhPyrTrf_ID, &ebs_newObject< egc_APhPyrTrf > },
		{ egc_APhSpcCueImg_ID, &ebs_newObject< egc_APhSpcCueImg > },
		{ egc_APhSpcTrf_ID, &ebs_newObject< egc_APhSpcTrf > },
		{ egc_APhBunchCue_ID, &ebs_newObject< egc_APhBunchCue > },
		{ egc_APhBunchCueArr_ID, &ebs_newObject< egc_APhBunchCueArr > },
		{ egc_APhBunchGraph_ID, &ebs_newObject< egc_APhBunchGraph > },
		{ egc_DispGraphImageRelator_ID, &ebs_newObject< egc_DispGraphImageRelator > },
		{ egc_DispCueArrThrRelator_ID, &ebs_newObject< egc_DispCueArrThrRelator > },
		{ egc_DispCueArrThrWgtRelator_ID, &ebs_newObject< egc_DispCueArrThrWgtRelator > },
		{ egc_APhCompactCueArr_ID, &ebs_newObject< egc_APhCompactCueArr > },
		{ egc_APhCompactCueArrRelator_ID, &ebs_newObject< egc_APhCompactCueArrRelator > },
		{ egc_APhReducedCueArr_ID, &ebs_newObject< egc_APhReducedCueArr > },
		{ 0, nullptr }
	};
}

// The creator list has no count and ends at its null entry, whereas the class table is passed with
// its length. Some ids, such as that of egc_SpcKernel, are in the class table without a creator.
// The string is this function's own signature, handed over as text.
ebs_Object* egc_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* egc_create( uint32 classIdA )", false,
	                            egc_classIdArrG, 35, egc_creatorsG );
}

// Registers the table once per process. egc_init calls this while it already holds an
// ebs_InitLock, so the lock must allow nested use on one thread.
void egc_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	// Tested only under the lock, so two threads cannot both find it false. The flag is separate
	// from the one in egc_init: registering the classes first does not make a later egc_init skip
	// the other libraries.
	if( doneL ) return;
	doneL = true;
	// The number 22 is 0x16, which is also what remains of each id in the table above its low
	// twelve bits: 0x16007 >> 12 gives 22.
	ebs_registerLib( 22, egc_classIdArrG, 35, egc_create );
}

void egc_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so a call that comes back here during start-up returns at once
	// instead of starting over.
	doneL = true;
	// evc comes before this library's own registration because the table names evc classes such as
	// evc_Cue and evc_CueGraph as bases.
	evc_init();
	enn_init();
	egc_registerClasses();
}
