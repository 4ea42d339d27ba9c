/*
 * Registers the estimation classes with the framework and creates objects of them from a numeric
 * class id. est_init runs ets_init first and then est_registerClasses, which hands the id table
 * and est_create to ebs_registerLib. Each of the two keeps its own once-only flag, so repeated
 * calls do nothing further, but calling est_registerClasses directly does not run ets_init.
 */
#include "est_Init.h"

#include "est_Kalman.h"
#include "est_Records.h"
#include "est_SVM.h"

#include "ets_Init.h"

// The ids run without gaps from 0xC000 to 0xC013, and 0x13 + 1 = 20 entries. The same 20 is
// written out in est_create and est_registerClasses, so adding a class means changing all three.
// An entry here need not be creatable: est_Kalman and est_SvdEstimator, for example, have no row
// in est_creatorsG.
ebs_ClassId est_classIdArrG[ 20 ] =
{
	ebs_ClassId( 0xC000, "est_NoClass", "est_NoClass" ),
	ebs_ClassId( 0xC001, "est_FloatPCAResult", "est_PCAResult" ),
	ebs_ClassId( 0xC002, "est_Histogram", "est_NoClass" ),
	ebs_ClassId( 0xC003, "est_PCA", "est_NoClass" ),
	ebs_ClassId( 0xC004, "est_PCAResult", "est_NoClass" ),
	ebs_ClassId( 0xC005, "est_FloatLinEstResult", "ebs_Object" ),
	ebs_ClassId( 0xC006, "est_LinearEstimator", "ebs_Object" ),
	ebs_ClassId( 0xC007, "est_SvdEstimator", "ebs_Object" ),
	ebs_ClassId( 0xC008, "est_Kalman", "ebs_Object" ),
	ebs_ClassId( 0xC009, "est_KalmanReg", "est_Kalman" ),
	ebs_ClassId( 0xC00A, "est_KalmanSeq", "est_Kalman" ),
	ebs_ClassId( 0xC00B, "est_KalmanSRIF", "est_Kalman" ),
	ebs_ClassId( 0xC00C, "est_LDA", "ebs_Object" ),
	ebs_ClassId( 0xC00D, "est_ICA", "ebs_Object" ),
	ebs_ClassId( 0xC00E, "est_SVM", "ets_ScalarMap" ),
	ebs_ClassId( 0xC00F, "est_SVMTrainParam", "ebs_Object" ),
	ebs_ClassId( 0xC010, "est_IdentityKernel", "ets_ScalarRelation" ),
	ebs_ClassId( 0xC011, "est_GaussianKernel", "ets_ScalarRelation" ),
	ebs_ClassId( 0xC012, "est_SVMTrainData", "ebs_Object" ),
	ebs_ClassId( 0xC013, "est_FermiKernel", "ets_ScalarRelation" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator est_creatorsG[] =
	{
		{ est_FloatLinEstResult_ID, &ebs_newObject< est_FloatLinEstResult > },
		{ est_LinearEstimator_ID, &ebs_newObject< est_LinearEstimator > },
		{ est_LDA_ID, &ebs_newObject< est_LDA > },
		{ est_ICA_ID, &ebs_newObject< est_ICA > },
		{ est_KalmanReg_ID, &ebs_newObject< est_KalmanReg > },
		{ est_KalmanSeq_ID, &ebs_newObject< est_KalmanSeq > },
		{ est_KalmanSRIF_ID, &ebs_newObject< est_KalmanSRIF > },
		{ est_SVM_ID, &ebs_newObject< est_SVM > },
		{ est_SVMTrainParam_ID, &ebs_newObject< est_SVMTrainParam > },
		{ est_IdentityKernel_ID, &ebs_newObject< est_IdentityKernel > },
		{ est_GaussianKernel_ID, &ebs_newObject< est_GaussianKernel > },
		{ est_SVMTrainData_ID, &ebs_newObject< est_SVMTrainData > },
		{ est_FermiKernel_ID, &ebs_newObject< est_FermiKernel > },
		{ 0, nullptr }
	};
}

ebs_Object* est_create( uint32 classIdA )
{
	// The creator table is passed without a count, unlike the id table, so its null row must stay
	// last.
	return ebs_createFromTable( classIdA, "ebs_Object* est_create( uint32 classIdA )", false,
	                            est_classIdArrG, 20, est_creatorsG );
}

void est_registerClasses()
{
	// Lives until return, so the test of doneL, its setting and the registration all happen within
	// the lock's scope.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 12, est_classIdArrG, 20, est_create );
}

void est_init()
{
	// est_registerClasses constructs another ebs_InitLock while this one is alive, so the lock
	// must allow nesting on one thread. Because doneL is set before ets_init runs, a nested
	// est_init call would return at once.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ets_init();
	est_registerClasses();
}
