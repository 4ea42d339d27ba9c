#include "vlf_Tracer.h"

#include "ert_Error.h"
#include "vlf_Init.h"

namespace
{
	[[noreturn]] void notAvailable( const char* signatureA, const ebs_Object& objA )
	{
		throw ert_Error( "%s:\nFunction is not available in %s\n", signatureA, objA.classId().nameE );
	}
}

const ebs_ClassId& vlf_Tracer::classId() const { return vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ]; }

ebs_Object& vlf_Tracer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vlf_Tracer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vlf_Tracer::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ] ); }

void vlf_Tracer::getRefGraph( egp_SpatialGraph& ) const { notAvailable( "void vlf_Tracer::getRefGraph( egp_SpatialGraph& graphA ) const", *this ); }
void vlf_Tracer::getSpecs( vlf_Specs& ) const { notAvailable( "void vlf_Tracer::getSpecs( vlf_Specs& specsA ) const", *this ); }
vlf_PatchSize vlf_Tracer::sampleSize() const { notAvailable( "vlf_PatchSize vlf_Tracer::sampleSize() const", *this ); }
void vlf_Tracer::specs( const vlf_Specs& ) { notAvailable( "void vlf_Tracer::specs( const vlf_Specs& specsA )", *this ); }
void vlf_Tracer::refGraph( const egp_SpatialGraph& ) { notAvailable( "void vlf_Tracer::refGraph( const egp_SpatialGraph& graphA )", *this ); }
void vlf_Tracer::initTiling( const eim_ByteImage&, int32, int32, int32, int32, int32, int32 ) {}
void vlf_Tracer::useSharedData( const ebs_Object& ) {}
void vlf_Tracer::releaseSharedData( const ebs_Object& ) {}
