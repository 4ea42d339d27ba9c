/*
 * Connects the pre-cue library's codec and its parameters to their records in the vpt class table,
 * and lets each be assigned from a plain ebs_Object once its class has been checked.
 */
#include "vpt_Jpv.h"

#include "vpt_Init.h"

const ebs_ClassId& vpt_JpvParam::classId() const { return vpt_classId( vpt_JpvParam_ID ); }

ebs_Object& vpt_JpvParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpt_JpvParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpt_JpvParam& >( objectA ) );
}

const ebs_ClassId& vpt_Jpv::classId() const { return vpt_classId( vpt_Jpv_ID ); }

ebs_Object& vpt_Jpv::operator=( const ebs_Object& objectA )
{
	assignChecked( objectA, "ebs_Object& vpt_Jpv::operator=( const ebs_Object& objectA ) " );
	return *this;
}
