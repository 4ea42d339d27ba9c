#include "vtr_Revisor.h"

#include "vtr_Init.h"

const ebs_ClassId& vtr_Revisor::classId() const { return vtr_classIdArrG[ vtr_Revisor_ID & 0xFFF ]; }

ebs_Object& vtr_Revisor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vtr_classIdArrG[ vtr_Revisor_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vtr_Revisor::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vtr_Revisor::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vtr_classIdArrG[ vtr_Revisor_ID & 0xFFF ] ); }
