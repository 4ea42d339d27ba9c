#include "vlf_Hits.h"
#include "vlf_TiledDetector.h"
#include "vlf_TracerRevisor.h"
#include "vlf_Init.h"

#include "vde_Init.h"
#include "vcl_Init.h"
#include "vop_Init.h"
#include "vlf_AdvancedDetector.h"
#include "vlf_ChannelDetector.h"
#include "vlf_Channels.h"
#include "vlf_Classifiers.h"
#include "vlf_Compact.h"
#include "vlf_Feature.h"
#include "vlf_Graphs.h"
#include "vlf_LocalDetector.h"
#include "vlf_SingleLocalDetector.h"
#include "vlf_MultiClassifier.h"
#include "vlf_PatchTrafo.h"
#include "vlf_Records.h"
#include "vlf_Sequence.h"
#include "vlf_Topology.h"
#include "vtp_Init.h"
#include "vtr_Init.h"

ebs_ClassId vlf_classIdArrG[ 36 ] =
{
	ebs_ClassId( 0x425000, "vlf_NoClass", "vlf_NoClass" ),
	ebs_ClassId( 0x425001, "vlf_Feature", "ebs_Object" ),
	ebs_ClassId( 0x425002, "vlf_Patch", "ebs_Object" ),
	ebs_ClassId( 0x425003, "vlf_Opinion", "ebs_Object" ),
	ebs_ClassId( 0x425004, "vlf_Sequence", "vlf_Feature" ),
	ebs_ClassId( 0x425005, "vlf_PatchSize", "ebs_Object" ),
	ebs_ClassId( 0x425006, "vlf_CompactRectData", "vlf_NoClass" ),
	ebs_ClassId( 0x425007, "vlf_CompactRectFeature", "vlf_Feature" ),
	ebs_ClassId( 0x425008, "vlf_CompactQuadData", "vlf_NoClass" ),
	ebs_ClassId( 0x425009, "vlf_CompactQuadFeature", "vlf_Feature" ),
	ebs_ClassId( 0x42500A, "vlf_CompactWaveData", "vlf_NoClass" ),
	ebs_ClassId( 0x42500B, "vlf_CompactWaveFeature", "vlf_Feature" ),
	ebs_ClassId( 0x42500C, "vlf_Specs", "ebs_Object" ),
	ebs_ClassId( 0x42500D, "vlf_ChannelDetector", "vde_Detector" ),
	ebs_ClassId( 0x42500E, "vlf_AngleMap", "ebs_Object" ),
	ebs_ClassId( 0x42500F, "vlf_LocalDetector", "vde_LocalDetector" ),
	ebs_ClassId( 0x425010, "vlf_ChannelArr", "ebs_Object" ),
	ebs_ClassId( 0x425011, "vlf_AdvancedDetector", "vde_Detector" ),
	ebs_ClassId( 0x425012, "vlf_BinClassifier", "vcl_BinClassifier" ),
	ebs_ClassId( 0x425013, "vlf_BinSymClassifier", "vcl_BinClassifier" ),
	ebs_ClassId( 0x425014, "vlf_MclRegSclMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x425015, "vlf_PatchImageTrafo", "vde_ImageTrafo" ),
	ebs_ClassId( 0x425016, "vlf_MultiClassifier", "vcl_MultiClassifier" ),
	ebs_ClassId( 0x425017, "vlf_SingleLocalDetector", "vde_LocalDetector" ),
	ebs_ClassId( 0x425018, "vlf_Branch", "vlf_Feature" ),
	ebs_ClassId( 0x425019, "vlf_Tree", "vlf_Feature" ),
	ebs_ClassId( 0x42501A, "vlf_SelectiveGraphMerger", "egp_GraphMerger" ),
	ebs_ClassId( 0x42501B, "vlf_TwoPointPoseEstimator", "vde_PoseEstimator" ),
	ebs_ClassId( 0x42501C, "vlf_LocalTopologyLayer", "ebs_Object" ),
	ebs_ClassId( 0x42501D, "vlf_LocalTopologyLayerDetector", "vde_LocalDetector" ),
	ebs_ClassId( 0x42501E, "vlf_Hit", "ebs_Object" ),
	ebs_ClassId( 0x42501F, "vlf_HitLogger", "ebs_Object" ),
	ebs_ClassId( 0x425020, "vlf_WayPoint", "ebs_Object" ),
	ebs_ClassId( 0x425021, "vlf_Tracer", "ebs_Object" ),
	ebs_ClassId( 0x425022, "vlf_TiledDetector", "vde_Detector" ),
	ebs_ClassId( 0x425023, "vlf_TracerRevisor", "vtr_Revisor" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator vlf_creatorsG[] =
	{
		{ vlf_Patch_ID, &ebs_newObject< vlf_Patch > },
		{ vlf_Hit_ID, &ebs_newObject< vlf_Hit > },
		{ vlf_HitLogger_ID, &ebs_newObject< vlf_HitLogger > },
		{ vlf_WayPoint_ID, &ebs_newObject< vlf_WayPoint > },
		{ vlf_TracerRevisor_ID, &ebs_newObject< vlf_TracerRevisor > },
		{ vlf_TiledDetector_ID, &ebs_newObject< vlf_TiledDetector > },
		{ vlf_Opinion_ID, &ebs_newObject< vlf_Opinion > },
		{ vlf_Sequence_ID, &ebs_newObject< vlf_Sequence > },
		{ vlf_PatchSize_ID, &ebs_newObject< vlf_PatchSize > },
		{ vlf_Specs_ID, &ebs_newObject< vlf_Specs > },
		{ vlf_Tree_ID, &ebs_newObject< vlf_Tree > },
		{ vlf_SelectiveGraphMerger_ID, &ebs_newObject< vlf_SelectiveGraphMerger > },
		{ vlf_TwoPointPoseEstimator_ID, &ebs_newObject< vlf_TwoPointPoseEstimator > },
		{ vlf_PatchImageTrafo_ID, &ebs_newObject< vlf_PatchImageTrafo > },
		{ vlf_Branch_ID, &ebs_newObject< vlf_Branch > },
		{ vlf_BinClassifier_ID, &ebs_newObject< vlf_BinClassifier > },
		{ vlf_BinSymClassifier_ID, &ebs_newObject< vlf_BinSymClassifier > },
		{ vlf_MultiClassifier_ID, &ebs_newObject< vlf_MultiClassifier > },
		{ vlf_MclRegSclMap_ID, &ebs_newObject< vlf_MclRegSclMap > },
		{ vlf_SingleLocalDetector_ID, &ebs_newObject< vlf_SingleLocalDetector > },
		{ vlf_LocalDetector_ID, &ebs_newObject< vlf_LocalDetector > },
		{ vlf_AngleMap_ID, &ebs_newObject< vlf_AngleMap > },
		{ vlf_ChannelArr_ID, &ebs_newObject< vlf_ChannelArr > },
		{ vlf_CompactRectFeature_ID, &ebs_newObject< vlf_CompactRectFeature > },
		{ vlf_CompactQuadFeature_ID, &ebs_newObject< vlf_CompactQuadFeature > },
		{ vlf_CompactWaveFeature_ID, &ebs_newObject< vlf_CompactWaveFeature > },
		{ vlf_AdvancedDetector_ID, &ebs_newObject< vlf_AdvancedDetector > },
		{ vlf_ChannelDetector_ID, &ebs_newObject< vlf_ChannelDetector > },
		{ vlf_LocalTopologyLayer_ID, &ebs_newObject< vlf_LocalTopologyLayer > },
		{ vlf_LocalTopologyLayerDetector_ID, &ebs_newObject< vlf_LocalTopologyLayerDetector > },
		{ 0, nullptr }
	};
}

ebs_Object* vlf_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* vlf_create( uint32 classIdA )", false,
	                            vlf_classIdArrG, 36, vlf_creatorsG );
}

void vlf_registerClasses()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vbs_registerLib( 1061, vlf_classIdArrG, 36, vlf_create );
}

void vlf_init()
{
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vde_init();
	vcl_init();
	vop_init();
	vtp_init();
	vtr_init();
	vlf_registerClasses();
}
