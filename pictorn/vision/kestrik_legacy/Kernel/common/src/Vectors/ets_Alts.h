/*
 * Declares vector maps that can be stored, assigned through their base classes and applied through
 * map. The chains hold other maps by reference and run them in sequence; the affine classes hold a
 * matrix and an offset and differ in how the matrix is kept. Assignment from a base reference is
 * passed on to the overload for ebs_Object, which checks the class at run time. The using
 * declarations keep the base's other map overloads visible, which the chains call on their
 * elements.
 */
#ifndef ETS_ALTS_H
#define ETS_ALTS_H

#include "ebs_ObjectRef.h"
#include "ets_Matrices.h"

/** Scales vectors to unit length. */
class ets_Normalizer : public ets_VectorMap
{
public:
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/* The cast selects the checked overload for ebs_Object. Without it this operator would call
	   itself forever. */
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	/* There is no state to copy; the class check in the ebs_Object overload is the whole work of
	   an assignment. */
	virtual ets_Normalizer& operator=( const ets_Normalizer& ) { return *this; }
};

/** Chain of vector maps held in a collection, applied in collection order. */
class ets_VectorMapArr : public ets_VectorMap
{
public:
	ets_VectorMapArr() {}
	/* The counter base is default-constructed and not copied from arrA, so the new object starts
	   with a counter of its own. The chain itself comes over through operator=. */
	ets_VectorMapArr( const ets_VectorMapArr& arrA ) : ert_RefCounter(), ets_VectorMap() { operator=( arrA ); }
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	/* Drops the reference only. The chain then maps each vector to itself. */
	void clear() override { mapArrRef.release(); }
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	virtual ets_VectorMapArr& operator=( const ets_VectorMapArr& arrA );

	/* Unset, or refers to an ebs_ObjectCollection whose elements are ets_VectorMap objects; map
	   casts them without a test. */
	ebs_ObjectRef mapArrRef;
};

/* The same chain for two-dimensional vectors; its elements have to be ets_VectorMap2D objects. */
class ets_VectorMap2DArr : public ets_VectorMap2D
{
public:
	ets_VectorMap2DArr() {}
	ets_VectorMap2DArr( const ets_VectorMap2DArr& arrA ) : ert_RefCounter(), ets_VectorMap2D() { operator=( arrA ); }
	using ets_VectorMap2D::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void clear() override { mapArrRef.release(); }
	ets_VectorMap2D& operator=( const ets_VectorMap2D& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ets_VectorMap2D& map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const override;
	virtual ets_VectorMap2DArr& operator=( const ets_VectorMap2DArr& arrA );

	/* Unset means an empty chain, which returns its input. */
	ebs_ObjectRef mapArrRef;
};

/** x -> mat * x + vec with a dense matrix. */
class ets_FloatAlt : public ets_VectorMap
{
public:
	ets_FloatAlt() {}
	/* Copies matrix and offset but starts a fresh counter base. */
	ets_FloatAlt( const ets_FloatAlt& altA ) : ert_RefCounter(), ets_VectorMap(), mat( altA.mat ), vec( altA.vec ) {}
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { mat.clear(); vec.clear(); }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	virtual ets_FloatAlt& operator=( const ets_FloatAlt& altA );

	/* mat and vec form one map: the product of mat with the input is added to vec, so their sizes
	   have to fit each other. */
	ets_FloatMat mat;
	ets_FloatVec vec;
};

/* x -> mat * x + vec with a sparse matrix. Can be assigned from its own kind or from ets_FloatAlt,
   whose matrix is then converted. */
class ets_SparseAlt : public ets_VectorMap
{
public:
	ets_SparseAlt() {}
	ets_SparseAlt( const ets_SparseAlt& altA ) : ert_RefCounter(), ets_VectorMap(), mat( altA.mat ), vec( altA.vec ) {}
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { vec.clear(); mat.clear(); }
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	virtual ets_SparseAlt& operator=( const ets_SparseAlt& altA );

	ets_SparseMat mat;
	ets_FloatVec vec;
};

/* x -> mat * x + vec with a compact matrix. Can be assigned from its own kind only; vec stays an
   ordinary float vector. */
class ets_CompactAlt : public ets_VectorMap
{
public:
	ets_CompactAlt() {}
	ets_CompactAlt( const ets_CompactAlt& altA ) : ert_RefCounter(), ets_VectorMap(), mat( altA.mat ), vec( altA.vec ) {}
	using ets_VectorMap::map;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	ets_VectorMap& operator=( const ets_VectorMap& mapA ) override { operator=( static_cast< const ebs_Object& >( mapA ) ); return *this; }
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
	virtual ets_CompactAlt& operator=( const ets_CompactAlt& altA );

	/* ets_FloatAlt expands this through sparse() and then dense() when it takes over a compact
	   map. */
	ets_CompactMat mat;
	ets_FloatVec vec;
};

#endif
