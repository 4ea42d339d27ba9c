#ifndef VFS_SCALAR_MAPS_H
#define VFS_SCALAR_MAPS_H

// Scalar maps of the similarity library (a cascade of stages, a learned two-dimensional
// confidence table, a kernel against a reference vector) and the relator that scores the
// relation vector of two cues with a scalar map.

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "ets_VectorMap.h"
#include "evc_Relator.h"

/** A scalar map whose assignment accepts its own class or a derived one. */
class vfs_PlainScalarMap : public ets_ScalarMap
{
public:
	vfs_PlainScalarMap() = default;
	vfs_PlainScalarMap( const vfs_PlainScalarMap& ) : ert_RefCounter(), ets_ScalarMap() {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	ets_ScalarMap& operator=( const ets_ScalarMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }

protected:
	/** copies the fields of objectA, an object of this class or a derived one */
	virtual void assignFrom( const ebs_Object& objectA ) = 0;
	void writeHead( esm_OutStream& outA ) const;
	void readHead( esm_InStream& inA );
};

/** Stages with thresholds: the mean half-margin when every stage passes, else -1 plus the
 *  mean of the half-margins before the failing stage; 1 without stages. */
class vfs_CascadeMap : public vfs_PlainScalarMap
{
public:
	using vfs_PlainScalarMap::operator=;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override;

	ebs_ObjectArr mapArrE;
	ebs_FloatArr thrArrE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** the confidence image's byte at the cell given by two projections of the input, / 256 */
class vfs_Hist2DScalarMap : public vfs_PlainScalarMap
{
public:
	using vfs_PlainScalarMap::operator=;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override;

	ets_FloatVec vxE;
	ets_FloatVec vyE;
	float txE = 0.0f;
	float tyE = 0.0f;
	eim_ByteImage confImageE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** the kernel's value for the input and vec */
class vfs_KernelScalarMap : public vfs_PlainScalarMap
{
public:
	using vfs_PlainScalarMap::operator=;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override;

	ebs_ObjectRef kernelE;
	ets_FloatVec vecE;
protected:
	void assignFrom( const ebs_Object& objectA ) override;
};

/** Similarity of two cues: (scalar map of their relation vector + 1) / 2, or the vector's sum
 *  without a scalar map. Keeps no state between calls. */
class vfs_ScalarMapRelator : public evc_Relator
{
public:
	vfs_ScalarMapRelator() = default;
	vfs_ScalarMapRelator( const vfs_ScalarMapRelator& relatorA ) : ert_RefCounter(), evc_Relator(), scalarMapE( relatorA.scalarMapE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual vfs_ScalarMapRelator& operator=( const vfs_ScalarMapRelator& relatorA );
	/** true for any relator of this class or a derived one */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	ebs_ObjectRef scalarMapE;
};

#endif
