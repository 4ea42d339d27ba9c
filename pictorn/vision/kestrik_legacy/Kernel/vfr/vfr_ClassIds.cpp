/*
 * Gives the classes of this library their numeric ids and lets the framework build objects from
 * those ids. One table pairs each id with a class name and a base class name; a second pairs the
 * ids that can be built here with a creation function. vfr_registerClasses hands the id table and
 * vfr_create to the framework, so a lookup by id ends in vfr_create. vfr_init is the full
 * start-up: it first initialises the other libraries and registers the vfr classes last. Both
 * functions do their work once and return early on later calls.
 */
#include "vfr_Init.h"

#include "vbs_Init.h"
#include "vfs_Init.h"
#include "vde_Init.h"
#include "epi_Init.h"
#include "erf_Init.h"
#include "vbf_Init.h"
#include "vpf_Init.h"
#include "vcv_Init.h"
#include "vfr_Converters.h"
#include "vfr_FaceFinder.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_GaborCreators.h"
#include "vfr_HighResCreator.h"
#include "vfr_Landmarker.h"
#include "vfr_LiveCheck.h"
#include "vfr_MultiPose.h"
#include "vfr_QualityFilter.h"
#include "vfr_ToolkitGraphCreator.h"
#include "vfr_Relators.h"
#include "vfr_Fused.h"
#include "vfr_ClusterRelators.h"
#include "vfr_GroupCue.h"
#include "vfr_SowGrow.h"

// The position of an entry matters: the low 12 bits of an id are its index, so 0x401035 has to
// stand at index 53, and the classId() methods read the table as vfr_classIdArrG[ id & 0xFFF ]. An
// entry inserted or removed in the middle shifts the later ones, and their classes would then
// report a neighbour's id and name. A new class belongs at the end, as 0x40103A at index 58, and
// the count 58 must grow here, in vfr_create and in vfr_registerClasses together.
ebs_ClassId vfr_classIdArrG[ 58 ] =
{
	ebs_ClassId( 0x401000, "vfr_NoClass", "vfr_NoClass" ),
	ebs_ClassId( 0x401001, "vfr_VdeFaceFinder", "epi_Module" ),
	ebs_ClassId( 0x401002, "vfr_BckImgMDC", "epi_Module" ),
	ebs_ClassId( 0x401003, "vfr_DifImgMDC", "epi_Module" ),
	ebs_ClassId( 0x401004, "vfr_LinearLightCor", "epi_Module" ),
	ebs_ClassId( 0x401005, "vfr_ObjectSizeFilter", "epi_Module" ),
	ebs_ClassId( 0x401006, "vfr_SivCue", "evc_Cue" ),
	ebs_ClassId( 0x401007, "vfr_PoiMarker", "epi_Module" ),
	ebs_ClassId( 0x401008, "vfr_IdCueCollectionRelator", "evc_CueCollectionRelator" ),
	ebs_ClassId( 0x401009, "vfr_Identifier", "vfr_NoClass" ),
	ebs_ClassId( 0x40100A, "vfr_Verifier", "vfr_NoClass" ),
	ebs_ClassId( 0x40100B, "vfr_ToolkitGraphCreator", "epi_Module" ),
	ebs_ClassId( 0x40100C, "vfr_VbfLandmarker", "epi_Module" ),
	ebs_ClassId( 0x40100D, "vfr_VdeLandmarker", "epi_Module" ),
	ebs_ClassId( 0x40100E, "vfr_InterlaceMotionCor", "epi_Module" ),
	ebs_ClassId( 0x40100F, "vfr_FaceFinder", "epi_Module" ),
	ebs_ClassId( 0x401010, "vfr_ExperimentalConverter", "epi_Module" ),
	ebs_ClassId( 0x401011, "vfr_DispCueArrThrIndexRelator", "evc_DispSimRelator" ),
	ebs_ClassId( 0x401012, "vfr_RangePoiScanner", "epi_Module" ),
	ebs_ClassId( 0x401013, "vfr_AbsFocusSpcCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x401014, "vfr_AbsPyrFocusSpcCueImg", "evc_CueImage" ),
	ebs_ClassId( 0x401015, "vfr_Converter", "epi_Module" ),
	ebs_ClassId( 0x401016, "vfr_LiveCheckModule", "epi_Module" ),
	ebs_ClassId( 0x401017, "vfr_GroupCue", "evc_CueCollection" ),
	ebs_ClassId( 0x401018, "vfr_GroupRelator", "evc_Relator" ),
	ebs_ClassId( 0x401019, "vfr_CpsCue", "evc_CueCollection" ),
	ebs_ClassId( 0x40101A, "vfr_CscCue", "evc_CueCollection" ),
	ebs_ClassId( 0x40101B, "vfr_ExperimentalCue", "evc_Cue" ),
	ebs_ClassId( 0x40101C, "vfr_ExperimentalRelator", "evc_Relator" ),
	ebs_ClassId( 0x40101D, "vfr_FusedConverter", "epi_Module" ),
	ebs_ClassId( 0x40101E, "vfr_FusedCue", "evc_Cue" ),
	ebs_ClassId( 0x40101F, "vfr_FusedRelator", "evc_Relator" ),
	ebs_ClassId( 0x401020, "vfr_QualityFilter", "epi_Module" ),
	ebs_ClassId( 0x401021, "vfr_FeatureVectorCreator", "vcv_FeatureVectorCreator" ),
	ebs_ClassId( 0x401022, "vfr_GaborFeatureVectorCreator", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x401023, "vfr_DirectFeatureVectorCreator", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x401024, "vfr_FeatureVectorCreatorArr", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x401025, "vfr_HighResFeatureVectorCreator", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x401026, "vfr_AdvancedConverter", "epi_Module" ),
	ebs_ClassId( 0x401027, "vfr_CascadeRelator", "evc_Relator" ),
	ebs_ClassId( 0x401028, "vfr_FermiRelator", "evc_Relator" ),
	ebs_ClassId( 0x401029, "vfr_DummyRelator", "evc_Relator" ),
	ebs_ClassId( 0x40102A, "vfr_ScalarMapRelator", "evc_Relator" ),
	ebs_ClassId( 0x40102B, "vfr_ConfCue", "evc_Cue" ),
	ebs_ClassId( 0x40102C, "vfr_ConfConverter", "epi_Module" ),
	ebs_ClassId( 0x40102D, "vfr_DistanceRelator", "evc_Relator" ),
	ebs_ClassId( 0x40102E, "vfr_VbfFaceFinder", "epi_Module" ),
	ebs_ClassId( 0x40102F, "vfr_MirrorConverter", "epi_Module" ),
	ebs_ClassId( 0x401030, "vfr_MirrorCue", "evc_Cue" ),
	ebs_ClassId( 0x401031, "vfr_SowGrowClusterRelator", "evc_Relator" ),
	ebs_ClassId( 0x401032, "vfr_AdvancedSowGrowRelator", "evc_Relator" ),
	ebs_ClassId( 0x401033, "vfr_MultiPoseFaceDetector", "epi_Module" ),
	ebs_ClassId( 0x401034, "vfr_SowGrowClusterer", "evc_Clusterer" ),
	ebs_ClassId( 0x401035, "vfr_StdClusterRelator", "evc_ClusterRelator" ),
	ebs_ClassId( 0x401036, "vfr_SdkRelator", "evc_Relator" ),
	ebs_ClassId( 0x401037, "vfr_GradPhaseFeatureVectorCreator", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x401038, "vfr_SowGrowStampClusterer", "evc_Clusterer" ),
	ebs_ClassId( 0x401039, "vfr_SimMapClusterRelator", "evc_ClusterRelator" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vfr_creatorsG[] =
	{
		{ vfr_VdeFaceFinder_ID, &ebs_newObject< vfr_VdeFaceFinder > },
		{ vfr_ToolkitGraphCreator_ID, &ebs_newObject< vfr_ToolkitGraphCreator > },
		{ vfr_FaceFinder_ID, &ebs_newObject< vfr_FaceFinder > },
		{ vfr_LiveCheckModule_ID, &ebs_newObject< vfr_LiveCheckModule > },
		{ vfr_QualityFilter_ID, &ebs_newObject< vfr_QualityFilter > },
		{ vfr_VbfFaceFinder_ID, &ebs_newObject< vfr_VbfFaceFinder > },
		{ vfr_MultiPoseFaceDetector_ID, &ebs_newObject< vfr_MultiPoseFaceDetector > },
		{ vfr_Converter_ID, &ebs_newObject< vfr_Converter > },
		{ vfr_VbfLandmarker_ID, &ebs_newObject< vfr_VbfLandmarker > },
		{ vfr_VdeLandmarker_ID, &ebs_newObject< vfr_VdeLandmarker > },
		{ vfr_GaborFeatureVectorCreator_ID, &ebs_newObject< vfr_GaborFeatureVectorCreator > },
		{ vfr_GradPhaseFeatureVectorCreator_ID, &ebs_newObject< vfr_GradPhaseFeatureVectorCreator > },
		{ vfr_HighResFeatureVectorCreator_ID, &ebs_newObject< vfr_HighResFeatureVectorCreator > },
		{ vfr_AdvancedConverter_ID, &ebs_newObject< vfr_AdvancedConverter > },
		{ vfr_DirectFeatureVectorCreator_ID, &ebs_newObject< vfr_DirectFeatureVectorCreator > },
		{ vfr_FeatureVectorCreatorArr_ID, &ebs_newObject< vfr_FeatureVectorCreatorArr > },
		{ vfr_SivCue_ID, &ebs_newObject< vfr_SivCue > },
		{ vfr_ScalarMapRelator_ID, &ebs_newObject< vfr_ScalarMapRelator > },
		{ vfr_SdkRelator_ID, &ebs_newObject< vfr_SdkRelator > },
		{ vfr_FusedCue_ID, &ebs_newObject< vfr_FusedCue > },
		{ vfr_FusedConverter_ID, &ebs_newObject< vfr_FusedConverter > },
		{ vfr_FusedRelator_ID, &ebs_newObject< vfr_FusedRelator > },
		{ vfr_GroupCue_ID, &ebs_newObject< vfr_GroupCue > },
		{ vfr_GroupRelator_ID, &ebs_newObject< vfr_GroupRelator > },
		{ vfr_StdClusterRelator_ID, &ebs_newObject< vfr_StdClusterRelator > },
		{ vfr_SimMapClusterRelator_ID, &ebs_newObject< vfr_SimMapClusterRelator > },
		{ vfr_SowGrowClusterRelator_ID, &ebs_newObject< vfr_SowGrowClusterRelator > },
		{ vfr_AdvancedSowGrowRelator_ID, &ebs_newObject< vfr_AdvancedSowGrowRelator > },
		{ vfr_SowGrowClusterer_ID, &ebs_newObject< vfr_SowGrowClusterer > },
		{ vfr_SowGrowStampClusterer_ID, &ebs_newObject< vfr_SowGrowStampClusterer > },
		{ 0, nullptr }
	};
}

ebs_Object* vfr_create( uint32 classIdA )
{
	// The id table travels with an explicit count, which has to match the array size; the creator
	// table has no count and relies on its null entry to end the search.
	return ebs_createFromTable( classIdA, "ebs_Object* vfr_create( uint32 classIdA )", false,
	                            vfr_classIdArrG, 58, vfr_creatorsG );
}

// Makes the vfr ids known without initialising the other libraries, so it can be called separately
// from vfr_init. Its doneL is separate from the one in vfr_init, so a later vfr_init still runs
// the other initialisers and finds this part already done.
void vfr_registerClasses()
{
	// The lock comes before the look at doneL, so that two threads cannot both find it false.
	// vfr_init calls this function while its own ebs_InitLock is alive, so the lock type has to
	// accept nesting within one thread.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	// 1025 is 0x401, the part of the ids above their low 12 bits: 0x401000 shifted right by 12
	// gives 1025. The ids in the table and this number must change together.
	vbs_registerLib( 1025, vfr_classIdArrG, 58, vfr_create );
}

void vfr_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the calls below, so that an initialiser which leads back to vfr_init returns here
	// and does not start a second round.
	doneL = true;
	vbs_init();
	vfs_init();
	vde_init();
	epi_init();
	erf_init();
	vbf_init();
	vpf_init();
	vcv_init();
	// Comes after the other initialisers because the table names base classes from other
	// libraries, such as epi_Module and vcv_FeatureVectorCreator.
	vfr_registerClasses();
}
