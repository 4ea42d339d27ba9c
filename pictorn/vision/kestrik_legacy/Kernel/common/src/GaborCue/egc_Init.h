/*
 * Fixes the class ids of library 'egc' and declares its class table, its set-up functions and a
 * factory that makes an object from an id. The ids let other code name a class by number, for
 * example in comparisons of class ids or calls of egc_create.
 */
#ifndef EGC_INIT_H
#define EGC_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'egc' (library type 22) */
extern ebs_ClassId egc_classIdArrG[ 35 ];

/* Each id is the library type times 4096 plus a running number: 22 * 4096 = 90112 = 0x16000, and
   0x16007 is number 7. */
constexpr uint32 egc_NoClass_ID = 0x16000;
constexpr uint32 egc_GaborParam_ID = 0x16001;
constexpr uint32 egc_SpcTrafo_ID = 0x16002;
constexpr uint32 egc_FrqTrafo_ID = 0x16003;
constexpr uint32 egc_SpcKernel_ID = 0x16004;
constexpr uint32 egc_FrqKernel_ID = 0x16005;
constexpr uint32 egc_AbsCue_ID = 0x16006;
constexpr uint32 egc_APhCue_ID = 0x16007;
constexpr uint32 egc_AbsHomCueArr_ID = 0x16008;
constexpr uint32 egc_APhHomCueArr_ID = 0x16009;
constexpr uint32 egc_AbsHomCueImg_ID = 0x1600A;
constexpr uint32 egc_APhHomCueImg_ID = 0x1600B;
constexpr uint32 egc_AbsPyrCueImg_ID = 0x1600C;
constexpr uint32 egc_APhPyrCueImg_ID = 0x1600D;
constexpr uint32 egc_APhSpcCueImg_ID = 0x1600E;
constexpr uint32 egc_AbsHomTrf_ID = 0x1600F;
constexpr uint32 egc_APhHomTrf_ID = 0x16010;
constexpr uint32 egc_AbsPyrTrf_ID = 0x16011;
constexpr uint32 egc_APhPyrTrf_ID = 0x16012;
constexpr uint32 egc_APhSpcTrf_ID = 0x16013;
constexpr uint32 egc_AbsNetCue_ID = 0x16014;
constexpr uint32 egc_AbsNetCueArr_ID = 0x16015;
constexpr uint32 egc_AbsNetGraph_ID = 0x16016;
constexpr uint32 egc_APhBunchCue_ID = 0x16017;
constexpr uint32 egc_APhBunchCueArr_ID = 0x16018;
constexpr uint32 egc_APhBunchGraph_ID = 0x16019;
constexpr uint32 egc_DispGraphImageRelator_ID = 0x1601A;
constexpr uint32 egc_DispCueArrThrRelator_ID = 0x1601B;
constexpr uint32 egc_DispCueArrThrWgtRelator_ID = 0x1601C;
constexpr uint32 egc_NetIntegrator_ID = 0x1601D;
constexpr uint32 egc_TrainDataParam_ID = 0x1601E;
constexpr uint32 egc_NetGraphTrainParam_ID = 0x1601F;
constexpr uint32 egc_APhCompactCueArr_ID = 0x16020;
constexpr uint32 egc_APhCompactCueArrRelator_ID = 0x16021;
/* 0x22 is 34, so numbers 0 to 34 match the 35 entries of egc_classIdArrG. Another class needs the
   next number and a larger table. */
constexpr uint32 egc_APhReducedCueArr_ID = 0x16022;

void egc_init();
void egc_registerClasses();
ebs_Object* egc_create( uint32 classIdA );

#endif
