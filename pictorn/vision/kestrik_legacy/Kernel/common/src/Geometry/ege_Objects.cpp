/*
 * Gives the two abstract geometry bases their class records, checked assignment, default painting
 * and, in space, a version in the stream. ege_cid() is the lookup that the geometry classes use to
 * find their record.
 */
#include "ege_Objects.h"

#include "ege_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

const ebs_ClassId& ege_cid( uint32 idA )
{
	// Drops the library part of the id: 0x3006 gives slot 6. The slot isn't range checked, so only
	// ids of this library's table may be passed.
	return ege_classIdArrG[ idA & 0xFFF ];
}

const ebs_ClassId& ege_Object2D::classId() const { return ege_cid( ege_Object2D_ID ); }

ebs_Object& ege_Object2D::operator=( const ebs_Object& objectA )
{
	// Checks the kind and copies nothing, as this base has no data of its own.
	if( !objectA.isKindOf( ege_cid( ege_Object2D_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ege_Object2D::operator=( const ebs_Object& objectA )", objectA, ege_cid( ege_Object2D_ID ) );
	return *this;
}

void ege_Object2D::paint( egr_Graphics&, int32, int32 ) const
{
	// Painting is optional: a class that doesn't override this throws when painted.
	throw ert_NotImplementedError( "ege_Object2D::paint( egr_Graphics&, int32, int32 ): not implemented" );
}

const ebs_ClassId& ege_Object3D::classId() const { return ege_cid( ege_Object3D_ID ); }

ebs_Object& ege_Object3D::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ege_cid( ege_Object3D_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ege_Object3D::operator=( const ebs_Object& objectA )", objectA, ege_cid( ege_Object3D_ID ) );
	return *this;
}

void ege_Object3D::paint( egr_Graphics&, int32, int32 ) const
{
	throw ert_NotImplementedError( "ege_Object3D::paint( egr_Graphics&, int32, int32 ): not implemented" );
}

esm_OutStream& ege_Object3D::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() ) outA.write( "ege_Object3D version = 1.00 \n" );
	else outA.write( int32( 100 ) );
	return outA;
}

esm_InStream& ege_Object3D::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// Names the base id outright, because the virtual classId() would yield the derived class's
	// record here.
	ebs_version( inA, ege_cid( ege_Object3D_ID ), 100 );
	return inA;
}
