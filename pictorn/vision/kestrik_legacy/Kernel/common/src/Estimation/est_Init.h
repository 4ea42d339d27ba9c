/*
 * Declares the class table, the class ids and the set-up and creation functions of the library
 * 'est'.
 */
#ifndef EST_INIT_H
#define EST_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'est' (library type 12) */
extern ebs_ClassId est_classIdArrG[ 20 ];

/* The top hex digit C is the library type 12 and the low 12 bits are the row in est_classIdArrG:
   0xC008 & 0xFFF gives row 8. The ids run from row 0 to row 19, so another id also needs a larger
   table. */
constexpr uint32 est_NoClass_ID = 0xC000;
constexpr uint32 est_FloatPCAResult_ID = 0xC001;
constexpr uint32 est_Histogram_ID = 0xC002;
constexpr uint32 est_PCA_ID = 0xC003;
constexpr uint32 est_PCAResult_ID = 0xC004;
constexpr uint32 est_FloatLinEstResult_ID = 0xC005;
constexpr uint32 est_LinearEstimator_ID = 0xC006;
constexpr uint32 est_SvdEstimator_ID = 0xC007;
constexpr uint32 est_Kalman_ID = 0xC008;
constexpr uint32 est_KalmanReg_ID = 0xC009;
constexpr uint32 est_KalmanSeq_ID = 0xC00A;
constexpr uint32 est_KalmanSRIF_ID = 0xC00B;
constexpr uint32 est_LDA_ID = 0xC00C;
constexpr uint32 est_ICA_ID = 0xC00D;
constexpr uint32 est_SVM_ID = 0xC00E;
constexpr uint32 est_SVMTrainParam_ID = 0xC00F;
constexpr uint32 est_IdentityKernel_ID = 0xC010;
constexpr uint32 est_GaussianKernel_ID = 0xC011;
constexpr uint32 est_SVMTrainData_ID = 0xC012;
constexpr uint32 est_FermiKernel_ID = 0xC013;

void est_init();
void est_registerClasses();
ebs_Object* est_create( uint32 classIdA );

#endif
