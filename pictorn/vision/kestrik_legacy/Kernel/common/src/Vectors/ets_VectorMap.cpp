/*
 * Supplies the class ids, checked assignment and default equality for the abstract map classes.
 * Assignment from an ebs_Object first tests the run-time kind, then, except in the 3D class,
 * passes on to the virtual typed overload, where a derived class can copy its state. The ids come
 * from the shared table ets_classIdArrG.
 */
#include "ets_VectorMap.h"

#include "ets_Init.h"

namespace
{
	// The low 12 bits of an id are its index in the table; 0x1003, for instance, would select
	// entry 3.
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }
}

const ebs_ClassId& ets_VectorMap::classId() const { return ets_cid( ets_VectorMap_ID ); }
const ebs_ClassId& ets_VectorMap2D::classId() const { return ets_cid( ets_VectorMap2D_ID ); }
const ebs_ClassId& ets_VectorMap3D::classId() const { return ets_cid( ets_VectorMap3D_ID ); }
const ebs_ClassId& ets_ScalarMap::classId() const { return ets_cid( ets_ScalarMap_ID ); }
const ebs_ClassId& ets_ScalarOperator::classId() const { return ets_cid( ets_ScalarOperator_ID ); }
const ebs_ClassId& ets_FlagOperator::classId() const { return ets_cid( ets_FlagOperator_ID ); }
const ebs_ClassId& ets_ScalarRelation::classId() const { return ets_cid( ets_ScalarRelation_ID ); }

// static_cast does no run-time check, so isKindOf has to come first and ebs_throwCannotConvert
// must not return. The cast also selects the typed virtual overload instead of this function. The
// generated operator== compares kind alone, so a derived class with state needs its own.
#define ETS_BASE_ASSIGN( NameA, SigA ) \
	ebs_Object& NameA::operator=( const ebs_Object& objectA ) \
	{ \
		if( !objectA.isKindOf( ets_cid( NameA##_ID ) ) ) ebs_throwCannotConvert( SigA, objectA, ets_cid( NameA##_ID ) ); \
		return operator=( static_cast< const NameA& >( objectA ) ); \
	} \
	bool NameA::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( ets_cid( NameA##_ID ) ); }

ETS_BASE_ASSIGN( ets_VectorMap, "ebs_Object& ets_VectorMap::operator=( const ebs_Object& objectA ) " )
ETS_BASE_ASSIGN( ets_ScalarMap, "ebs_Object& ets_ScalarMap::operator=( const ebs_Object& objectA ) " )
ETS_BASE_ASSIGN( ets_ScalarOperator, "ebs_Object& ets_ScalarOperator::operator=( const ebs_Object& objectA ) " )
ETS_BASE_ASSIGN( ets_FlagOperator, "ebs_Object& ets_FlagOperator::operator=( const ebs_Object& objectA ) " )
ETS_BASE_ASSIGN( ets_ScalarRelation, "ebs_Object& ets_ScalarRelation::operator=( const ebs_Object& objectA ) " )

ebs_Object& ets_VectorMap2D::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_VectorMap2D_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_VectorMap2D::operator=( const ebs_Object& objectA )", objectA, ets_cid( ets_VectorMap2D_ID ) );
	// Virtual call: for an ets_Float2DMat it lands in that class's override, which forwards to its
	// own ebs_Object overload. If that overload called back here, the two would loop.
	return operator=( static_cast< const ets_VectorMap2D& >( objectA ) );
}

ebs_Object& ets_VectorMap3D::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_VectorMap3D_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_VectorMap3D::operator=( const ebs_Object& objectA )", objectA, ets_cid( ets_VectorMap3D_ID ) );
	// After the kind check there is nothing to copy: ets_VectorMap3D has no fields and declares no
	// typed virtual assignment to pass on to.
	return *this;
}
