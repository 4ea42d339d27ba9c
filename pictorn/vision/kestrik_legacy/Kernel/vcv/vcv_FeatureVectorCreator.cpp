#include "vcv_FeatureVectorCreator.h"

#include "vcv_Init.h"

const ebs_ClassId& vcv_FeatureVectorCreator::classId() const { return vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ]; }

ebs_Object& vcv_FeatureVectorCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_FeatureVectorCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_FeatureVectorCreator& >( objectA ) );
}
