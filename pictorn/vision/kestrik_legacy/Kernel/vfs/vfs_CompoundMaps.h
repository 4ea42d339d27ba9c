#ifndef VFS_COMPOUND_MAPS_H
#define VFS_COMPOUND_MAPS_H

// Vector maps built from further maps: split and local maps over parts of the input, the
// blend of two maps by a scalar weight, kernel-weighted mixtures and projections onto a
// weighted basis. These maps keep no state between calls.

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ets_Matrices.h"
#include "vfs_VectorMaps.h"

/** map 1 of the size 1 elements from offs 1, followed by map 2 of the size 2 elements from offs 2 */
class vfs_SplitMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	int32 offs1E = 0;
	int32 size1E = 0;
	int32 offs2E = 0;
	int32 size2E = 0;
	ebs_ObjectRef map1E;
	ebs_ObjectRef map2E;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** cuts the input into consecutive parts of the sizes of size arr and joins map i of part i */
class vfs_LocalMapArr : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ebs_IntArr sizeArrE;
	ebs_ObjectArr mapArrE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** w Q(x) + (1 - w) R(x), the weight w given by a scalar map */
class vfs_BiMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties the scalar map and both maps; the pre maps stay */
	void clear() override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ebs_ObjectRef scalarMapE;
	ebs_ObjectRef mapQE;
	ebs_ObjectRef mapRE;
	ebs_ObjectRef weightPreMapE;
	ebs_ObjectRef mainPreMapE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** The maps of map arr weighted by kernels against the vectors of vec arr (and a fixed map and
 *  the input itself with their own weights), summed or joined. */
class vfs_KernelMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** empties vec arr, kernel arr and map arr */
	void clear() override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ets_FloatVecArr vecArrE;
	ebs_ObjectArr kernelArrE;
	ebs_ObjectArr mapArrE;
	bool sphericE = false;
	bool additiveE = true;
	ebs_ObjectRef mainPreMapE;
	ebs_ObjectRef weightPreMapE;
	ebs_ObjectRef fixedMapE;
	float fixedWeightE = 1.0f;
	float bypassWeightE = 0.0f;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** Projection onto a basis with per-vector weights, its complement, or the weighted projection
 *  plus the residual, then an offset. */
class vfs_LdpMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** also reads the older forms whose basis is a float vector array */
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	/** basis vectors: ets_FloatVec or ets_CompactVec elements */
	ebs_ObjectArr vecArrE;
	ebs_FloatArr diagArrE;
	bool complementaryE = false;
	ets_FloatVec vecE;
	bool bijectiveE = false;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

#endif
