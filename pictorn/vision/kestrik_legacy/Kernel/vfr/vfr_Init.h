#ifndef VFR_INIT_H
#define VFR_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vfr' (library type 1025) */
extern ebs_ClassId vfr_classIdArrG[ 58 ];

constexpr uint32 vfr_NoClass_ID = 0x401000;
constexpr uint32 vfr_VdeFaceFinder_ID = 0x401001;
constexpr uint32 vfr_BckImgMDC_ID = 0x401002;
constexpr uint32 vfr_DifImgMDC_ID = 0x401003;
constexpr uint32 vfr_LinearLightCor_ID = 0x401004;
constexpr uint32 vfr_ObjectSizeFilter_ID = 0x401005;
constexpr uint32 vfr_SivCue_ID = 0x401006;
constexpr uint32 vfr_PoiMarker_ID = 0x401007;
constexpr uint32 vfr_IdCueCollectionRelator_ID = 0x401008;
constexpr uint32 vfr_Identifier_ID = 0x401009;
constexpr uint32 vfr_Verifier_ID = 0x40100A;
constexpr uint32 vfr_ToolkitGraphCreator_ID = 0x40100B;
constexpr uint32 vfr_VbfLandmarker_ID = 0x40100C;
constexpr uint32 vfr_VdeLandmarker_ID = 0x40100D;
constexpr uint32 vfr_InterlaceMotionCor_ID = 0x40100E;
constexpr uint32 vfr_FaceFinder_ID = 0x40100F;
constexpr uint32 vfr_ExperimentalConverter_ID = 0x401010;
constexpr uint32 vfr_DispCueArrThrIndexRelator_ID = 0x401011;
constexpr uint32 vfr_RangePoiScanner_ID = 0x401012;
constexpr uint32 vfr_AbsFocusSpcCueImg_ID = 0x401013;
constexpr uint32 vfr_AbsPyrFocusSpcCueImg_ID = 0x401014;
constexpr uint32 vfr_Converter_ID = 0x401015;
constexpr uint32 vfr_LiveCheckModule_ID = 0x401016;
constexpr uint32 vfr_GroupCue_ID = 0x401017;
constexpr uint32 vfr_GroupRelator_ID = 0x401018;
constexpr uint32 vfr_CpsCue_ID = 0x401019;
constexpr uint32 vfr_CscCue_ID = 0x40101A;
constexpr uint32 vfr_ExperimentalCue_ID = 0x40101B;
constexpr uint32 vfr_ExperimentalRelator_ID = 0x40101C;
constexpr uint32 vfr_FusedConverter_ID = 0x40101D;
constexpr uint32 vfr_FusedCue_ID = 0x40101E;
constexpr uint32 vfr_FusedRelator_ID = 0x40101F;
constexpr uint32 vfr_QualityFilter_ID = 0x401020;
constexpr uint32 vfr_FeatureVectorCreator_ID = 0x401021;
constexpr uint32 vfr_GaborFeatureVectorCreator_ID = 0x401022;
constexpr uint32 vfr_DirectFeatureVectorCreator_ID = 0x401023;
constexpr uint32 vfr_FeatureVectorCreatorArr_ID = 0x401024;
constexpr uint32 vfr_HighResFeatureVectorCreator_ID = 0x401025;
constexpr uint32 vfr_AdvancedConverter_ID = 0x401026;
constexpr uint32 vfr_CascadeRelator_ID = 0x401027;
constexpr uint32 vfr_FermiRelator_ID = 0x401028;
constexpr uint32 vfr_DummyRelator_ID = 0x401029;
constexpr uint32 vfr_ScalarMapRelator_ID = 0x40102A;
constexpr uint32 vfr_ConfCue_ID = 0x40102B;
constexpr uint32 vfr_ConfConverter_ID = 0x40102C;
constexpr uint32 vfr_DistanceRelator_ID = 0x40102D;
constexpr uint32 vfr_VbfFaceFinder_ID = 0x40102E;
constexpr uint32 vfr_MirrorConverter_ID = 0x40102F;
constexpr uint32 vfr_MirrorCue_ID = 0x401030;
constexpr uint32 vfr_SowGrowClusterRelator_ID = 0x401031;
constexpr uint32 vfr_AdvancedSowGrowRelator_ID = 0x401032;
constexpr uint32 vfr_MultiPoseFaceDetector_ID = 0x401033;
constexpr uint32 vfr_SowGrowClusterer_ID = 0x401034;
constexpr uint32 vfr_StdClusterRelator_ID = 0x401035;
constexpr uint32 vfr_SdkRelator_ID = 0x401036;
constexpr uint32 vfr_GradPhaseFeatureVectorCreator_ID = 0x401037;
constexpr uint32 vfr_SowGrowStampClusterer_ID = 0x401038;
constexpr uint32 vfr_SimMapClusterRelator_ID = 0x401039;

void vfr_init();
void vfr_registerClasses();
ebs_Object* vfr_create( uint32 classIdA );

#endif
