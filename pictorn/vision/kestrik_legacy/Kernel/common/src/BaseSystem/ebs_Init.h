#ifndef EBS_INIT_H
#define EBS_INIT_H

#include "ebs_ClassId.h"

/** class table of the library 'ebs' (library type 0) */
extern ebs_ClassId ebs_classIdArrG[ 48 ];

constexpr uint32 ebs_NoClass_ID = 0x0;
constexpr uint32 ebs_AbsPhaseArr_ID = 0x1;
constexpr uint32 ebs_BoolArr_ID = 0x2;
constexpr uint32 ebs_ByteArr_ID = 0x3;
constexpr uint32 ebs_Command_ID = 0x4;
constexpr uint32 ebs_ComplexArr_ID = 0x5;
constexpr uint32 ebs_DoubleArr_ID = 0x6;
constexpr uint32 ebs_FloatArr_ID = 0x7;
constexpr uint32 ebs_FloatArrArr_ID = 0x8;
constexpr uint32 ebs_FloatArrArrArr_ID = 0x9;
constexpr uint32 ebs_IntArr_ID = 0xA;
constexpr uint32 ebs_Object_ID = 0xB;
constexpr uint32 ebs_RGBByteArr_ID = 0xC;
constexpr uint32 ebs_ShortArr_ID = 0xD;
constexpr uint32 ebs_String_ID = 0xE;
constexpr uint32 ebs_Time_ID = 0xF;
constexpr uint32 ebs_IntAssoc_ID = 0x10;
constexpr uint32 ebs_DataCarrier_ID = 0x11;
constexpr uint32 ebs_WString_ID = 0x12;
constexpr uint32 ebs_ObjectList_ID = 0x15;
constexpr uint32 ebs_ObjectArr_ID = 0x16;
constexpr uint32 ebs_ObjectRef_ID = 0x17;
constexpr uint32 ebs_ObjectFRef_ID = 0x18;
constexpr uint32 ebs_FloatObj_ID = 0x19;
constexpr uint32 ebs_IntObj_ID = 0x1A;
constexpr uint32 ebs_StringObj_ID = 0x1B;
constexpr uint32 ebs_StringListObj_ID = 0x1C;
constexpr uint32 ebs_BoolObj_ID = 0x1D;
constexpr uint32 ebs_ObjectFList_ID = 0x1E;
constexpr uint32 ebs_DoubleObj_ID = 0x1F;
constexpr uint32 ebs_ObjectSet_ID = 0x20;
constexpr uint32 ebs_ObjectCollection_ID = 0x21;
constexpr uint32 ebs_CodeVersion_ID = 0x22;
constexpr uint32 ebs_Int64Arr_ID = 0x23;
constexpr uint32 ebs_StringArr_ID = 0x24;
constexpr uint32 ebs_Int64Obj_ID = 0x25;
constexpr uint32 ebs_Test_ID = 0x26;
constexpr uint32 ebs_ObjectSSet_ID = 0x27;
constexpr uint32 ebs_ObjectSSetTest_ID = 0x28;
constexpr uint32 ebs_ObjectISet_ID = 0x29;
constexpr uint32 ebs_ObjectISetTest_ID = 0x2A;
constexpr uint32 ebs_Job_ID = 0x2B;
constexpr uint32 ebs_JobResult_ID = 0x2C;
constexpr uint32 ebs_Processor_ID = 0x2D;
constexpr uint32 ebs_CallbackProcessor_ID = 0x2E;
constexpr uint32 ebs_ObjectStack_ID = 0x2F;

void ebs_init();
void ebs_registerClasses();
ebs_Object* ebs_create( uint32 classIdA );

#endif
