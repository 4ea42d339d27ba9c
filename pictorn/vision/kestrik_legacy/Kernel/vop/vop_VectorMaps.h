#ifndef VOP_VECTORMAPS_H
#define VOP_VECTORMAPS_H

// The operator library's vector maps: float vector to float vector, created by class id
// while model streams are read and applied through ets_VectorMap.

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ets_VectorMap.h"

/** the declarations every vector map of the library shares */
#define VOP_VECTOR_MAP_COMMON( NameA ) \
	NameA() = default; \
	NameA( const NameA& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); } \
	NameA& operator=( const NameA& mapA ); \
	using ets_VectorMap::operator=; \
	ebs_Object& operator=( const ebs_Object& objectA ) override; \
	const ebs_ClassId& classId() const override; \
	using ets_VectorMap::map; \
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

/** ... of the maps with a stream form of their own */
#define VOP_STORED_VECTOR_MAP( NameA ) \
	VOP_VECTOR_MAP_COMMON( NameA ) \
	esm_OutStream& write( esm_OutStream& outA ) const override; \
	esm_InStream& read( esm_InStream& inA ) override;

/** out = in */
class vop_IdentityVecMap : public ets_VectorMap
{
public:
	VOP_VECTOR_MAP_COMMON( vop_IdentityVecMap )
};

/** out = in + vec (an empty vec changes nothing) */
class vop_AddVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_AddVecMap )
	ets_FloatVec vecE;
};

/** out = factor · in */
class vop_ScaleVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_ScaleVecMap )
	float factorE = 1.0f;
};

/** in scaled to unit length (a zero vector stays) */
class vop_L2NormVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_L2NormVecMap )
};

/** the elements offs ... offs + size - 1 (size -1: up to the end) */
class vop_SubVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_SubVecMap )
	int32 offsE = 0;
	int32 sizeE = -1;
};

/** the quadratic expansion 1, x0, x0 x0, x0 x1, ..., x1, x1 x1, ... */
class vop_SquVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_SquVecMap )
};

/** the cubic expansion */
class vop_CubVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_CubVecMap )
};

/** averages of the element pairs d apart, plain or as angles */
class vop_PairAvgVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_PairAvgVecMap )
	int32 offsE = -1;
	bool phsAvgE = false;
};

/** projection onto (or removal of) the sub space spanned by a matrix's rows, then + adj vec */
class vop_PrjVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_PrjVecMap )
	ebs_ObjectRef subSpaceE;
	bool intoSubSpaceE = true;
	ets_FloatVec adjVecE;
};

/** the composition of the array's maps, first element first */
class vop_VecMapArrChnVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_VecMapArrChnVecMap )
	ebs_ObjectArr mapArrE;
};

/** the array's maps' results on the input, appended in order */
class vop_VecMapPrlArrVecMap : public ets_VectorMap
{
public:
	VOP_STORED_VECTOR_MAP( vop_VecMapPrlArrVecMap )
	ebs_ObjectArr mapArrE;
};

#endif
