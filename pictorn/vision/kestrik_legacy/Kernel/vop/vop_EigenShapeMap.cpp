#include "vop_EigenShapeMap.h"

#include "vop_Init.h"

const ebs_ClassId& vop_EigenShapeMap::classId() const { return vop_classIdArrG[ vop_EigenShapeMap_ID & 0xFFF ]; }

ebs_Object& vop_EigenShapeMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vop_EigenShapeMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vop_EigenShapeMap& >( objectA ) );
	return *this;
}
