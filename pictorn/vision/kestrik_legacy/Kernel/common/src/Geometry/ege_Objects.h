/*
 * Defines the abstract bases for plane and space objects, through which callers move, scale, map
 * and paint a shape without knowing its class. Concrete classes supply the geometry; painting has
 * a default that throws.
 */
#ifndef EGE_OBJECTS_H
#define EGE_OBJECTS_H

#include "ebs_Object.h"
#include "ets_Shapes.h"
#include "ets_VectorMap.h"
#include "ets_Vectors.h"

/* A forward declaration is enough, since graphics objects are only passed by reference. */
class egr_Graphics;

/** A geometric object in the plane. */
class ege_Object2D : public ebs_Object
{
public:
	using ebs_Object::operator==;
	/* Declared for every source object, so derived classes can decide at run time which kinds they
	   convert. */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;

	virtual ets_Float2DVec center() const = 0;
	virtual void paint( egr_Graphics& graphicsA, int32 xA, int32 yA ) const;
	/* Forwards to the coordinate version, so overriding that one serves both calls. */
	virtual void paint( egr_Graphics& graphicsA, const ets_Int2DVec& posA ) const { paint( graphicsA, posA.x, posA.y ); }
	virtual void translate( const ets_Float2DVec& vecA ) = 0;
	virtual void scale( float factorA, const ets_Float2DVec& centerA ) = 0;
	virtual void rotate( float angleA, const ets_Float2DVec& centerA ) = 0;
	/* Fills this object from object2DA, mapping sectionA to a target of the given size;
	   invRescale() goes the other way. */
	virtual void rescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float tgtWidthA, float tgtHeightA ) = 0;
	virtual void invRescale( const ege_Object2D& object2DA, const ets_FloatRect& sectionA, float srcWidthA, float srcHeightA ) = 0;
	virtual void map( const ets_VectorMap2D& mapA ) = 0;
};

/** A geometric object in space; it streams a version of its own. */
class ege_Object3D : public ebs_Object
{
public:
	using ebs_Object::operator==;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	/* Derived classes call this before writing their own data and call read() in the same
	   position, which keeps the two versions in order. */
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	virtual ets_Float3DVec center() const = 0;
	virtual void paint( egr_Graphics& graphicsA, int32 xA, int32 yA ) const;
	virtual void paint( egr_Graphics& graphicsA, const ets_Int2DVec& posA ) const { paint( graphicsA, posA.x, posA.y ); }
	virtual void translate( const ets_Float3DVec& vecA ) = 0;
	virtual void scale( float factorA, const ets_Float3DVec& centerA ) = 0;
	/* Unlike the plane base, this one has no rotate or rescale. */
	virtual void map( const ets_VectorMap3D& mapA ) = 0;
};

/** the registered record of a geometry library class */
const ebs_ClassId& ege_cid( uint32 idA );

#endif
