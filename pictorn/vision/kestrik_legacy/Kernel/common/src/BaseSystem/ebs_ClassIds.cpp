/*
 * Defines the class table and the factory of the kernel's basic library and starts that library.
 * ebs_init() first initialises the stream library, then registers the table together with
 * ebs_create(), and finally sets up the phase tables. The table gives classes a number, a name and
 * a base, while the shorter creator list decides which of them can be created by number. Both
 * start functions do their work once and hold the initialisation lock meanwhile.
 */
#include "ebs_Init.h"

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_Framework.h"
#include "ebs_Scalars.h"

#include "ebs_Phase.h"
#include "esm_StreamRef.h"

// Number and position must agree, or the registration throws. Retired classes therefore keep their
// place: the two "removed" records hold 0x13 and 0x14 so that the numbers behind them do not
// shift. The third value is the name of the base class, resolved at registration; "ebs_NoClass"
// leaves the base link null. A new class goes to the end, and the size 48 has to follow here, in
// ebs_create() and in ebs_registerClasses().
ebs_ClassId ebs_classIdArrG[ 48 ] =
{
	ebs_ClassId( 0x0, "ebs_NoClass", "ebs_NoClass" ),
	ebs_ClassId( 0x1, "ebs_AbsPhaseArr", "ebs_Object" ),
	ebs_ClassId( 0x2, "ebs_BoolArr", "ebs_Object" ),
	ebs_ClassId( 0x3, "ebs_ByteArr", "ebs_Object" ),
	ebs_ClassId( 0x4, "ebs_Command", "ebs_NoClass" ),
	ebs_ClassId( 0x5, "ebs_ComplexArr", "ebs_Object" ),
	ebs_ClassId( 0x6, "ebs_DoubleArr", "ebs_Object" ),
	ebs_ClassId( 0x7, "ebs_FloatArr", "ebs_Object" ),
	ebs_ClassId( 0x8, "ebs_FloatArrArr", "ebs_Object" ),
	ebs_ClassId( 0x9, "ebs_FloatArrArrArr", "ebs_Object" ),
	ebs_ClassId( 0xA, "ebs_IntArr", "ebs_Object" ),
	ebs_ClassId( 0xB, "ebs_Object", "ebs_NoClass" ),
	ebs_ClassId( 0xC, "ebs_RGBByteArr", "ebs_NoClass" ),
	ebs_ClassId( 0xD, "ebs_ShortArr", "ebs_Object" ),
	ebs_ClassId( 0xE, "ebs_String", "ebs_NoClass" ),
	ebs_ClassId( 0xF, "ebs_Time", "ebs_NoClass" ),
	ebs_ClassId( 0x10, "ebs_IntAssoc", "ebs_Object" ),
	ebs_ClassId( 0x11, "ebs_DataCarrier", "ebs_Object" ),
	ebs_ClassId( 0x12, "ebs_WString", "ebs_NoClass" ),
	ebs_ClassId( 0x13, "removed", "ebs_NoClass" ),
	ebs_ClassId( 0x14, "removed", "ebs_NoClass" ),
	ebs_ClassId( 0x15, "ebs_ObjectList", "ebs_ObjectCollection" ),
	ebs_ClassId( 0x16, "ebs_ObjectArr", "ebs_ObjectCollection" ),
	ebs_ClassId( 0x17, "ebs_ObjectRef", "ebs_NoClass" ),
	ebs_ClassId( 0x18, "ebs_ObjectFRef", "ebs_NoClass" ),
	ebs_ClassId( 0x19, "ebs_FloatObj", "ebs_Object" ),
	ebs_ClassId( 0x1A, "ebs_IntObj", "ebs_Object" ),
	ebs_ClassId( 0x1B, "ebs_StringObj", "ebs_Object" ),
	ebs_ClassId( 0x1C, "ebs_StringListObj", "ebs_Object" ),
	ebs_ClassId( 0x1D, "ebs_BoolObj", "ebs_Object" ),
	ebs_ClassId( 0x1E, "ebs_ObjectFList", "ebs_ObjectCollection" ),
	ebs_ClassId( 0x1F, "ebs_DoubleObj", "ebs_Object" ),
	ebs_ClassId( 0x20, "ebs_ObjectSet", "ebs_ObjectCollection" ),
	ebs_ClassId( 0x21, "ebs_ObjectCollection", "ebs_Object" ),
	ebs_ClassId( 0x22, "ebs_CodeVersion", "ebs_Object" ),
	ebs_ClassId( 0x23, "ebs_Int64Arr", "ebs_Object" ),
	ebs_ClassId( 0x24, "ebs_StringArr", "ebs_Object" ),
	ebs_ClassId( 0x25, "ebs_Int64Obj", "ebs_Object" ),
	ebs_ClassId( 0x26, "ebs_Test", "ebs_Object" ),
	ebs_ClassId( 0x27, "ebs_ObjectSSet", "ebs_ObjectArr" ),
	ebs_ClassId( 0x28, "ebs_ObjectSSetTest", "ebs_Test" ),
	ebs_ClassId( 0x29, "ebs_ObjectISet", "ebs_ObjectArr" ),
	ebs_ClassId( 0x2A, "ebs_ObjectISetTest", "ebs_Test" ),
	ebs_ClassId( 0x2B, "ebs_Job", "ebs_Object" ),
	ebs_ClassId( 0x2C, "ebs_JobResult", "ebs_Object" ),
	ebs_ClassId( 0x2D, "ebs_Processor", "ebs_Object" ),
	ebs_ClassId( 0x2E, "ebs_CallbackProcessor", "ebs_Processor" ),
	ebs_ClassId( 0x2F, "ebs_ObjectStack", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator ebs_creatorsG[] =
	{
		{ ebs_AbsPhaseArr_ID, &ebs_newObject< ebs_AbsPhaseArr > },
		{ ebs_BoolArr_ID, &ebs_newObject< ebs_BoolArr > },
		{ ebs_ByteArr_ID, &ebs_newObject< ebs_ByteArr > },
		{ ebs_ComplexArr_ID, &ebs_newObject< ebs_ComplexArr > },
		{ ebs_DoubleArr_ID, &ebs_newObject< ebs_DoubleArr > },
		{ ebs_FloatArr_ID, &ebs_newObject< ebs_FloatArr > },
		{ ebs_FloatArrArr_ID, &ebs_newObject< ebs_FloatArrArr > },
		{ ebs_FloatArrArrArr_ID, &ebs_newObject< ebs_FloatArrArrArr > },
		{ ebs_IntArr_ID, &ebs_newObject< ebs_IntArr > },
		{ ebs_ShortArr_ID, &ebs_newObject< ebs_ShortArr > },
		{ ebs_IntAssoc_ID, &ebs_newObject< ebs_IntAssoc > },
		{ ebs_FloatObj_ID, &ebs_newObject< ebs_FloatObj > },
		{ ebs_IntObj_ID, &ebs_newObject< ebs_IntObj > },
		{ ebs_StringObj_ID, &ebs_newObject< ebs_StringObj > },
		{ ebs_StringListObj_ID, &ebs_newObject< ebs_StringListObj > },
		{ ebs_BoolObj_ID, &ebs_newObject< ebs_BoolObj > },
		{ ebs_DoubleObj_ID, &ebs_newObject< ebs_DoubleObj > },
		{ ebs_CodeVersion_ID, &ebs_newObject< ebs_CodeVersion > },
		{ ebs_Int64Arr_ID, &ebs_newObject< ebs_Int64Arr > },
		{ ebs_StringArr_ID, &ebs_newObject< ebs_StringArr > },
		{ ebs_Int64Obj_ID, &ebs_newObject< ebs_Int64Obj > },
		{ ebs_ObjectList_ID, &ebs_newObject< ebs_ObjectList > },
		{ ebs_ObjectArr_ID, &ebs_newObject< ebs_ObjectArr > },
		{ ebs_ObjectFList_ID, &ebs_newObject< ebs_ObjectFList > },
		{ ebs_ObjectSet_ID, &ebs_newObject< ebs_ObjectSet > },
		{ ebs_ObjectSSet_ID, &ebs_newObject< ebs_ObjectSSet > },
		{ ebs_ObjectISet_ID, &ebs_newObject< ebs_ObjectISet > },
		{ ebs_ObjectStack_ID, &ebs_newObject< ebs_ObjectStack > },
		{ ebs_Processor_ID, &ebs_newObject< ebs_Processor > },
		{ ebs_CallbackProcessor_ID, &ebs_newObject< ebs_CallbackProcessor > },
		{ 0, nullptr }
	};
}

// Stored in the library record and called from ebs_ClassId::create(). A class listed in the table
// but not among the creators, such as ebs_Object, gives the "disabled or not implemented" error.
// Number 0x30 equals the table size of 48 and is reported as not registered.
ebs_Object* ebs_create( uint32 classIdA )
{
	return ebs_createFromTable( classIdA, "ebs_Object* ebs_create( uint32 classIdA )", true,
	                            ebs_classIdArrG, 48, ebs_creatorsG );
}

void ebs_registerClasses()
{
	ebs_InitLock lockL;
	// Needed because ebs_registerLib() throws when the same library is registered twice.
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	ebs_registerLib( 0, ebs_classIdArrG, 48, ebs_create );
}

void ebs_init()
{
	ebs_InitLock lockL;
	// Set before the work starts: the recursive lock lets the same thread in again, and a nested
	// call then returns at once instead of starting over. The flag is separate from the one in
	// ebs_registerClasses(), so if the classes were registered earlier on their own, the other two
	// steps still run here.
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	esm_init();
	ebs_registerClasses();
	ebs_initPhaseTables();
}
