#ifndef VFS_VECTOR_MAPS_H
#define VFS_VECTOR_MAPS_H

#include "ets_FloatVec.h"
#include "ets_VectorMap.h"

/** A vector map whose assignment accepts its own class or a derived one. */
class vfs_PlainVectorMap : public ets_VectorMap
{
public:
	vfs_PlainVectorMap() = default;
	vfs_PlainVectorMap( const vfs_PlainVectorMap& ) : ert_RefCounter(), ets_VectorMap() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	using ets_VectorMap::map;

protected:
	/** copies the fields of objectA, an object of this class or a derived one */
	virtual void assignFrom( const ebs_Object& objectA ) = 0;
	void writeHead( esm_OutStream& outA ) const;
	void readHead( esm_InStream& inA );
};

/** out = in */
class vfs_IdentityMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override { writeHead( outA ); return outA; }
	esm_InStream& read( esm_InStream& inA ) override { readHead( inA ); return inA; }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
protected:
	void assignFrom( const ebs_Object& ) override {}
};

/** the size elements from offset on (size -1: to the end) */
class vfs_SubVecMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	int32 offsetE = 0;
	int32 sizeE = -1;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** out = in + vec (an empty vec leaves the input) */
class vfs_TransVecMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ets_FloatVec vecE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** Cartesian to hyperspherical coordinates (n - 1 angles, then the radius) or back. */
class vfs_PolarMap : public vfs_PlainVectorMap
{
public:
	using vfs_PlainVectorMap::operator=;
	using vfs_PlainVectorMap::map;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	bool toPolarE = true;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

#endif
