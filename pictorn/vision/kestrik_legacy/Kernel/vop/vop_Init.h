#ifndef VOP_INIT_H
#define VOP_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'vop' (library type 1068) */
extern ebs_ClassId vop_classIdArrG[ 22 ];

constexpr uint32 vop_NoClass_ID = 0x42C000;
constexpr uint32 vop_VecMapArrChnVecMap_ID = 0x42C001;
constexpr uint32 vop_SubVecMap_ID = 0x42C002;
constexpr uint32 vop_CubVecMap_ID = 0x42C003;
constexpr uint32 vop_SquVecMap_ID = 0x42C004;
constexpr uint32 vop_LinInterpSclOp_ID = 0x42C005;
constexpr uint32 vop_LogitSclOp_ID = 0x42C006;
constexpr uint32 vop_VecMapPrlArrVecMap_ID = 0x42C007;
constexpr uint32 vop_PrjVecMap_ID = 0x42C008;
constexpr uint32 vop_L2NormVecMap_ID = 0x42C009;
constexpr uint32 vop_PairAvgVecMap_ID = 0x42C00A;
constexpr uint32 vop_AddVecMap_ID = 0x42C00B;
constexpr uint32 vop_ScaleVecMap_ID = 0x42C00C;
constexpr uint32 vop_IdentityVecMap_ID = 0x42C00D;
constexpr uint32 vop_Fd2AbsVecMap_ID = 0x42C00E;
constexpr uint32 vop_Fourier32ImgVecMap_ID = 0x42C00F;
constexpr uint32 vop_EigenShapeMap_ID = 0x42C010;
constexpr uint32 vop_ScriptSclOp_ID = 0x42C011;
constexpr uint32 vop_LinSclMap_ID = 0x42C012;
constexpr uint32 vop_SclMapSclOpChnSclMap_ID = 0x42C013;
constexpr uint32 vop_ThrFlagOp_ID = 0x42C014;
constexpr uint32 vop_RangeFlagOp_ID = 0x42C015;

/** the class's assignment from any object of its own class (or derived) and its class record */
#define VOP_ASSIGN_OBJECT( NameA ) \
	ebs_Object& NameA::operator=( const ebs_Object& objectA ) \
	{ \
		if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& " #NameA "::operator=( const ebs_Object& objectA ) ", objectA, classId() ); \
		return operator=( static_cast< const NameA& >( objectA ) ); \
	} \
	const ebs_ClassId& NameA::classId() const { return vop_classIdArrG[ NameA##_ID & 0xFFF ]; }

void vop_init();
void vop_registerClasses();
ebs_Object* vop_create( uint32 classIdA );

#endif
