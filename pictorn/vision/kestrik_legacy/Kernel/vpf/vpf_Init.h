/*
 * Numbers the classes of the library and declares its class table, set-up and creation by id. The
 * upper bits of an id hold the library type, 0x41C = 1052, and the low 12 bits hold the class
 * number. vpf_classId() takes such an id and returns the record used for type checks and stream
 * versions.
 */
#ifndef VPF_INIT_H
#define VPF_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vpf' (library type 1052) */
extern ebs_ClassId vpf_classIdArrG[ 23 ];

constexpr uint32 vpf_NoClass_ID = 0x41C000;
constexpr uint32 vpf_Feature_ID = 0x41C001;
constexpr uint32 vpf_Sequence_ID = 0x41C002;
constexpr uint32 vpf_LogisticFeature_ID = 0x41C003;
constexpr uint32 vpf_Sample_ID = 0x41C004;
constexpr uint32 vpf_Scanner_ID = 0x41C005;
constexpr uint32 vpf_ScanDetector_ID = 0x41C006;
constexpr uint32 vpf_PixelFeature_ID = 0x41C007;
constexpr uint32 vpf_NdpFeature_ID = 0x41C008;
constexpr uint32 vpf_RectFeature_ID = 0x41C009;
constexpr uint32 vpf_FourierFeature_ID = 0x41C00A;
constexpr uint32 vpf_GlpFeature_ID = 0x41C00B;
constexpr uint32 vpf_SatScanner_ID = 0x41C00C;
constexpr uint32 vpf_SatDetector_ID = 0x41C00D;
constexpr uint32 vpf_SatFeature_ID = 0x41C00E;
constexpr uint32 vpf_RollEstimator_ID = 0x41C00F;
constexpr uint32 vpf_LocalScanner_ID = 0x41C010;
constexpr uint32 vpf_LocalDetector_ID = 0x41C011;
constexpr uint32 vpf_CompactRectFeature_ID = 0x41C012;
constexpr uint32 vpf_PyramidSatFeature_ID = 0x41C013;
constexpr uint32 vpf_PoseFeature_ID = 0x41C014;
constexpr uint32 vpf_PyramidSatDetector_ID = 0x41C015;
/* The class numbers run from 0 to 0x16 = 22, which makes the 23 entries of the table. */
constexpr uint32 vpf_EigenShapeMap_ID = 0x41C016;

void vpf_init();
void vpf_registerClasses();
ebs_Object* vpf_create( uint32 classIdA );

#endif
