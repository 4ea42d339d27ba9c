#include "vcv_CueCreator.h"

#include "ebs_ClassId.h"
#include "ert_Error.h"
#include "vcv_Init.h"

const ebs_ClassId& vcv_CueCreator::classId() const { return ebs_classId( vcv_CueCreator_ID ); }

ebs_Object& vcv_CueCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_classId( vcv_CueCreator_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_CueCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

ebs_ObjectRef vcv_CueCreator::createCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA ) const
{
	ebs_ObjectRef refL;
	refL.hold( ebs_ObjectPtr( ert_handOver( ebs_classId( cueClassId() ).create() ) ) );
	process( imageA, graphA, scoreA, static_cast< evc_Cue& >( *refL.ptr() ) );
	return refL;
}

