#ifndef EIM_INIT_H
#define EIM_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'eim' (library type 4) */
extern ebs_ClassId eim_classIdArrG[ 33 ];

constexpr uint32 eim_NoClass_ID = 0x4000;
constexpr uint32 eim_AbsPhaseImage_ID = 0x4001;
constexpr uint32 eim_AbsPhsImgArr_ID = 0x4002;
constexpr uint32 eim_BackgrSuppr_ID = 0x4003;
constexpr uint32 eim_ImageTrafo_ID = 0x4004;
constexpr uint32 eim_ByteImage_ID = 0x4005;
constexpr uint32 eim_Camera_ID = 0x4006;
constexpr uint32 eim_CmplImgArr_ID = 0x4007;
constexpr uint32 eim_ComplexImage_ID = 0x4008;
constexpr uint32 eim_FloatImage_ID = 0x4009;
constexpr uint32 eim_FltImgArr_ID = 0x400A;
constexpr uint32 eim_HistEqualization_ID = 0x400B;
constexpr uint32 eim_Image_ID = 0x400C;
constexpr uint32 eim_ImageInfo_ID = 0x400D;
constexpr uint32 eim_ImgPtrArr_ID = 0x400F;
constexpr uint32 eim_IntImage_ID = 0x4010;
constexpr uint32 eim_PyramidalImage_ID = 0x4012;
constexpr uint32 eim_RGBByteImage_ID = 0x4013;
constexpr uint32 eim_SegmLCByteImage_ID = 0x4015;
constexpr uint32 eim_ShortImage_ID = 0x4016;
constexpr uint32 eim_StereoImage_ID = 0x4017;
constexpr uint32 eim_ToneDownBckSpp_ID = 0x4019;
constexpr uint32 eim_UVByteImage_ID = 0x401A;
constexpr uint32 eim_BoundaryExtractor_ID = 0x401C;
constexpr uint32 eim_Sep2DConvolution_ID = 0x401D;
constexpr uint32 eim_ImageVecMap_ID = 0x401E;
constexpr uint32 eim_PreImage_ID = 0x401F;
constexpr uint32 eim_PreImageCreator_ID = 0x4020;

void eim_init();
void eim_registerClasses();
ebs_Object* eim_create( uint32 classIdA );

#endif
