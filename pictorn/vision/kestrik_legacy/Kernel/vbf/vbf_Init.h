#ifndef VBF_INIT_H
#define VBF_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vbf' (library type 1046) */
extern ebs_ClassId vbf_classIdArrG[ 40 ];

constexpr uint32 vbf_NoClass_ID = 0x416000;
constexpr uint32 vbf_Scanner_ID = 0x416001;
constexpr uint32 vbf_Feature_ID = 0x416002;
constexpr uint32 vbf_Cascade_ID = 0x416003;
constexpr uint32 vbf_BitParam_ID = 0x416004;
constexpr uint32 vbf_Detector_ID = 0x416005;
constexpr uint32 vbf_ScanDetector_ID = 0x416006;
constexpr uint32 vbf_FullFeature_ID = 0x416007;
constexpr uint32 vbf_Sequence_ID = 0x416008;
constexpr uint32 vbf_L04Cpt6x6Ftr_ID = 0x416009;
constexpr uint32 vbf_L04Cpt4x4Ftr_ID = 0x41600A;
constexpr uint32 vbf_L01Cpt4x4Ftr_ID = 0x41600B;
constexpr uint32 vbf_L01Sum2x2Ftr_ID = 0x41600C;
constexpr uint32 vbf_L01Raa2x2Ftr_ID = 0x41600D;
constexpr uint32 vbf_L01Roo2x2Ftr_ID = 0x41600E;
constexpr uint32 vbf_L01Rao2x2Ftr_ID = 0x41600F;
constexpr uint32 vbf_L00Tld1x1Ftr_ID = 0x416010;
constexpr uint32 vbf_L01Tld1x1Ftr_ID = 0x416011;
constexpr uint32 vbf_AdvancedLocalScanDetector_ID = 0x416012;
constexpr uint32 vbf_LocalScanner_ID = 0x416013;
constexpr uint32 vbf_Loose1x8Feature_ID = 0x416014;
constexpr uint32 vbf_Loose2x4Feature_ID = 0x416015;
constexpr uint32 vbf_L04Dns2x2Ftr_ID = 0x416016;
constexpr uint32 vbf_CoverFeature_ID = 0x416017;
constexpr uint32 vbf_I04Dns2x2Ftr_ID = 0x416018;
constexpr uint32 vbf_I04Tld2x4Ftr_ID = 0x416019;
constexpr uint32 vbf_I04Dns2x4Ftr_ID = 0x41601A;
constexpr uint32 vbf_L01Tld2x4Ftr_ID = 0x41601B;
constexpr uint32 vbf_L01Dns2x4Ftr_ID = 0x41601C;
constexpr uint32 vbf_L04Dns2x4Ftr_ID = 0x41601D;
constexpr uint32 vbf_W16Dns3x3Ftr_ID = 0x41601E;
constexpr uint32 vbf_L04Dns3x3Ftr_ID = 0x41601F;
constexpr uint32 vbf_L06Dns3x3Ftr_ID = 0x416020;
constexpr uint32 vbf_W16Dns4x4Ftr_ID = 0x416021;
constexpr uint32 vbf_L06Dns4x4Ftr_ID = 0x416022;
constexpr uint32 vbf_L06DnsNx4x4Ftr_ID = 0x416023;
constexpr uint32 vbf_LocalDetector_ID = 0x416024;
constexpr uint32 vbf_LocalScanDetector_ID = 0x416025;
constexpr uint32 vbf_LocalScanInfo_ID = 0x416026;
constexpr uint32 vbf_L04Tld2x4Ftr_ID = 0x416027;

void vbf_init();
void vbf_registerClasses();
ebs_Object* vbf_create( uint32 classIdA );

#endif
