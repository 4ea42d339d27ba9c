/*
 * Holds the class table of the vector library and makes its objects from a class id.
 * ets_registerClasses hands the table and the factory ets_create to the base library, and ets_init
 * does the same after initialising that library first. Both may be called repeatedly: a static
 * flag, tested under a lock, lets the work run once. A new class that is to be created by id needs
 * an entry in the table and a row in the creator list.
 */
#include "ets_Init.h"

#include "ets_Alts.h"
#include "ets_Shapes.h"
#include "ets_SmallMats.h"

#include "ebs_Init.h"

// Entry i carries the id 0x1000 + i, and lookups elsewhere index the table with the low 12 bits of
// an id: 0x1025 & 0xFFF is 37, the entry of ets_SparseAlt. New entries therefore go at the end,
// and a dropped class keeps its place, as 0x1002 does. The last string names the base class. The
// length 52 is repeated in ets_create and ets_registerClasses and has to change with the table.
ebs_ClassId ets_classIdArrG[ 52 ] =
{
	ebs_ClassId( 0x1000, "ets_NoClass", "ets_NoClass" ),
	ebs_ClassId( 0x1001, "ets_AbsPhaseVec", "ebs_AbsPhaseArr" ),
	ebs_ClassId( 0x1002, "removed", "ets_NoClass" ),
	ebs_ClassId( 0x1003, "ets_ComplexMat", "ets_NoClass" ),
	ebs_ClassId( 0x1004, "ets_ComplexVec", "ebs_ComplexArr" ),
	ebs_ClassId( 0x1005, "ets_Double2DMat", "ets_NoClass" ),
	ebs_ClassId( 0x1006, "ets_Double2DVec", "ets_NoClass" ),
	ebs_ClassId( 0x1007, "ets_Double3DMat", "ets_NoClass" ),
	ebs_ClassId( 0x1008, "ets_Double3DVec", "ets_NoClass" ),
	ebs_ClassId( 0x1009, "ets_DoubleVec", "ebs_DoubleArr" ),
	ebs_ClassId( 0x100A, "ets_Float2DMat", "ets_VectorMap2D" ),
	ebs_ClassId( 0x100B, "ets_Float2DVec", "ets_NoClass" ),
	ebs_ClassId( 0x100C, "ets_Float2DVecArr", "ebs_Object" ),
	ebs_ClassId( 0x100D, "ets_Float3DMat", "ets_VectorMap3D" ),
	ebs_ClassId( 0x100E, "ets_Float3DMatArr", "ebs_Object" ),
	ebs_ClassId( 0x100F, "ets_Float3DVec", "ets_NoClass" ),
	ebs_ClassId( 0x1010, "ets_Float3DVecArr", "ebs_Object" ),
	ebs_ClassId( 0x1011, "ets_FloatMat", "ets_FloatVecArr" ),
	ebs_ClassId( 0x1012, "ets_FloatPolygon", "ets_Float2DVecArr" ),
	ebs_ClassId( 0x1013, "ets_FloatRect", "ebs_Object" ),
	ebs_ClassId( 0x1014, "ets_FloatVec", "ebs_FloatArr" ),
	ebs_ClassId( 0x1015, "ets_Int2DVec", "ets_NoClass" ),
	ebs_ClassId( 0x1016, "ets_Int2DVecArr", "ebs_Object" ),
	ebs_ClassId( 0x1017, "ets_Int3DVec", "ets_NoClass" ),
	ebs_ClassId( 0x1018, "ets_Int3DVecArr", "ebs_Object" ),
	ebs_ClassId( 0x1019, "ets_IntPolygon", "ets_Int2DVecArr" ),
	ebs_ClassId( 0x101A, "ets_IntRect", "ebs_Object" ),
	ebs_ClassId( 0x101B, "ets_FloatAlt", "ets_VectorMap" ),
	ebs_ClassId( 0x101C, "ets_Line", "ets_NoClass" ),
	ebs_ClassId( 0x101D, "ets_FloatVecArr", "ets_VectorMap" ),
	ebs_ClassId( 0x101E, "ets_FloatRectObj", "ebs_Object" ),
	ebs_ClassId( 0x101F, "ets_Float2DAlt", "ets_VectorMap2D" ),
	ebs_ClassId( 0x1020, "ets_Float3DAlt", "ets_VectorMap3D" ),
	ebs_ClassId( 0x1021, "ets_VectorMap2D", "ebs_Object" ),
	ebs_ClassId( 0x1022, "ets_VectorMap3D", "ebs_Object" ),
	ebs_ClassId( 0x1023, "ets_VectorMap", "ebs_Object" ),
	ebs_ClassId( 0x1024, "ets_SparseMat", "ets_VectorMap" ),
	ebs_ClassId( 0x1025, "ets_SparseAlt", "ets_VectorMap" ),
	ebs_ClassId( 0x1026, "ets_CompactVec", "ebs_Object" ),
	ebs_ClassId( 0x1027, "ets_CompactMat", "ets_VectorMap" ),
	ebs_ClassId( 0x1028, "ets_CompactAlt", "ets_VectorMap" ),
	ebs_ClassId( 0x1029, "ets_ScalarRelation", "ebs_Object" ),
	ebs_ClassId( 0x102A, "ets_Normalizer", "ets_VectorMap" ),
	ebs_ClassId( 0x102B, "ets_VectorMapArr", "ets_VectorMap" ),
	ebs_ClassId( 0x102C, "ets_VectorMap2DArr", "ets_VectorMap2D" ),
	ebs_ClassId( 0x102D, "ets_ScalarMap", "ebs_Object" ),
	ebs_ClassId( 0x102E, "ets_VectorRelation", "ebs_Object" ),
	ebs_ClassId( 0x102F, "ets_DoubleVecArr", "ebs_Object" ),
	ebs_ClassId( 0x1030, "ets_DoubleMat", "ets_DoubleVecArr" ),
	ebs_ClassId( 0x1031, "ets_ScalarOperator", "ebs_Object" ),
	ebs_ClassId( 0x1032, "ets_FlagOperator", "ebs_Object" ),
	ebs_ClassId( 0x1033, "ets_Triangle3D", "ebs_Object" )
};

namespace
{
	// the classes this factory creates; the list ends with a null creator
	const ebs_ClassCreator ets_creatorsG[] =
	{
		{ ets_Float2DVecArr_ID, &ebs_newObject< ets_Float2DVecArr > },
		{ ets_Float3DVecArr_ID, &ebs_newObject< ets_Float3DVecArr > },
		{ ets_FloatRect_ID, &ebs_newObject< ets_FloatRect > },
		{ ets_Int2DVecArr_ID, &ebs_newObject< ets_Int2DVecArr > },
		{ ets_Int3DVecArr_ID, &ebs_newObject< ets_Int3DVecArr > },
		{ ets_IntRect_ID, &ebs_newObject< ets_IntRect > },
		{ ets_FloatRectObj_ID, &ebs_newObject< ets_FloatRectObj > },
		{ ets_Triangle3D_ID, &ebs_newObject< ets_Triangle3D > },
		{ ets_AbsPhaseVec_ID, &ebs_newObject< ets_AbsPhaseVec > },
		{ ets_ComplexVec_ID, &ebs_newObject< ets_ComplexVec > },
		{ ets_DoubleVec_ID, &ebs_newObject< ets_DoubleVec > },
		{ ets_FloatMat_ID, &ebs_newObject< ets_FloatMat > },
		{ ets_FloatVec_ID, &ebs_newObject< ets_FloatVec > },
		{ ets_FloatAlt_ID, &ebs_newObject< ets_FloatAlt > },
		{ ets_FloatVecArr_ID, &ebs_newObject< ets_FloatVecArr > },
		{ ets_SparseMat_ID, &ebs_newObject< ets_SparseMat > },
		{ ets_SparseAlt_ID, &ebs_newObject< ets_SparseAlt > },
		{ ets_CompactVec_ID, &ebs_newObject< ets_CompactVec > },
		{ ets_CompactMat_ID, &ebs_newObject< ets_CompactMat > },
		{ ets_CompactAlt_ID, &ebs_newObject< ets_CompactAlt > },
		{ ets_Normalizer_ID, &ebs_newObject< ets_Normalizer > },
		{ ets_VectorMapArr_ID, &ebs_newObject< ets_VectorMapArr > },
		{ ets_VectorMap2DArr_ID, &ebs_newObject< ets_VectorMap2DArr > },
		{ ets_DoubleVecArr_ID, &ebs_newObject< ets_DoubleVecArr > },
		{ ets_DoubleMat_ID, &ebs_newObject< ets_DoubleMat > },
		{ ets_Float2DMat_ID, &ebs_newObject< ets_Float2DMat > },
		{ ets_Float3DMat_ID, &ebs_newObject< ets_Float3DMat > },
		{ ets_Float3DMatArr_ID, &ebs_newObject< ets_Float3DMatArr > },
		{ ets_Float2DAlt_ID, &ebs_newObject< ets_Float2DAlt > },
		{ ets_Float3DAlt_ID, &ebs_newObject< ets_Float3DAlt > },
		{ 0, nullptr }
	};
}

// Looks the id up in the creator list. The table knows more classes than the list: ets_VectorMap
// and ets_Line, for example, have an entry but no creator.
ebs_Object* ets_create( uint32 classIdA )
{
	// The creator list is passed without a length, so its closing row with the null creator has to
	// stay last.
	return ebs_createFromTable( classIdA, "ebs_Object* ets_create( uint32 classIdA )", false,
	                            ets_classIdArrG, 52, ets_creatorsG );
}

// Can be called without ets_init; it does not initialise the base library itself.
void ets_registerClasses()
{
	// Taken before the flag is tested, so two threads cannot both find it false and register
	// twice.
	ebs_InitLock lockL;
	static bool doneL = false;
	if( doneL ) return;
	// Set before the registration, so a nested call returns at once. It also means that a
	// registration that throws is not tried again.
	doneL = true;
	// Passes ets_create as the factory for the classes of this table.
	ebs_registerLib( 1, ets_classIdArrG, 52, ets_create );
}

void ets_init()
{
	// Still held while ets_registerClasses takes its own ebs_InitLock, so the lock has to allow
	// nesting in one thread.
	ebs_InitLock lockL;
	// Separate from the flag in ets_registerClasses: if the classes were registered earlier,
	// ets_init still runs ebs_init and the second registration does nothing.
	static bool doneL = false;
	if( doneL ) return;
	// Set first, so a call that comes back here during ebs_init returns instead of recursing.
	doneL = true;
	// The base library is set up before the classes are entered in it.
	ebs_init();
	ets_registerClasses();
}
