/*
 * Abstract interfaces for functions on vectors and scalars: vector to vector, vector to scalar,
 * scalar to scalar or flag, and a relation between two vectors. Implementers supply the pure
 * virtual function, and the convenience forms are built on it. In the vector maps operator* and
 * the one-argument map end in map( in, out ). The interfaces hold no data, so their default typed
 * assignments just return *this.
 */
#ifndef ETS_VECTORMAP_H
#define ETS_VECTORMAP_H

#include "ebs_Object.h"
#include "ets_FloatVec.h"
#include "ets_Vectors.h"

/** Map from float vectors to float vectors. */
class ets_VectorMap : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	/* Derived classes with state have to override this to be assignable through the base. Their
	   own operator= taking the derived type has a different signature and does not override it. */
	virtual ets_VectorMap& operator=( const ets_VectorMap& ) { return *this; }
	virtual ets_FloatVec map( const ets_FloatVec& vecA ) const
	{
		/* outL arrives default-constructed, so an implementation of map has to give outVecA its
		   size and values and not count on earlier content. */
		ets_FloatVec outL;
		map( vecA, outL );
		return outL;
	}
	virtual const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const = 0;
};

/* A derived class that declares one map overload hides the other, hence the using declarations in
   the concrete classes. */
class ets_VectorMap2D : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual ets_VectorMap2D& operator=( const ets_VectorMap2D& ) { return *this; }
	/* Since this ends in the two-argument map, a class whose map is written in terms of operator*
	   must override operator* too. */
	virtual ets_Float2DVec operator*( const ets_Float2DVec& vecA ) const { return map( vecA ); }
	virtual ets_Float2DVec map( const ets_Float2DVec& vecA ) const
	{
		ets_Float2DVec outL;
		map( vecA, outL );
		return outL;
	}
	virtual const ets_VectorMap2D& map( const ets_Float2DVec& inVecA, ets_Float2DVec& outVecA ) const = 0;
};

class ets_VectorMap3D : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual ets_Float3DVec operator*( const ets_Float3DVec& vecA ) const { return map( vecA ); }
	/* Another name for the one-argument map; overriding the two-argument map is enough to change
	   operator*, apply and map together. */
	virtual ets_Float3DVec apply( const ets_Float3DVec& vecA ) const { return map( vecA ); }
	virtual ets_Float3DVec map( const ets_Float3DVec& vecA ) const
	{
		ets_Float3DVec outL;
		map( vecA, outL );
		return outL;
	}
	virtual const ets_VectorMap3D& map( const ets_Float3DVec& inVecA, ets_Float3DVec& outVecA ) const = 0;
};

class ets_ScalarMap : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual ets_ScalarMap& operator=( const ets_ScalarMap& ) { return *this; }
	virtual float map( const ets_FloatVec& vecA ) const = 0;
};

class ets_ScalarOperator : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual ets_ScalarOperator& operator=( const ets_ScalarOperator& ) { return *this; }
	virtual float map( float valA ) const = 0;
};

class ets_FlagOperator : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual ets_FlagOperator& operator=( const ets_FlagOperator& ) { return *this; }
	virtual bool map( float valA ) const = 0;
};

class ets_ScalarRelation : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	virtual ets_ScalarRelation& operator=( const ets_ScalarRelation& ) { return *this; }
	/* Linearity is opt-in: a relation counts as non-linear unless its class overrides this. */
	virtual bool isLinear() const { return false; }
	virtual float relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const = 0;
	/* Relates a vector to itself. With a dot product as the relation, ( 3, 4 ) gives 9 + 16 = 25,
	   the squared length. A class may override it with a shorter calculation, which should agree
	   with relation( aA, aA ). */
	virtual float relation( const ets_FloatVec& aA ) const { return relation( aA, aA ); }
};

#endif
