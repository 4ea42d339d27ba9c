#include "vcl_Classifiers.h"

#include "ert_Error.h"
#include "vcl_Init.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vcl_classIdArrG[ idA & 0xFFF ]; }

	/** the conversion check of the abstract interfaces: any object of the interface class */
	void checkKind( const ebs_Object& objectA, uint32 idA, const char* signatureA )
	{
		if( !objectA.isKindOf( cid( idA ) ) ) ebs_throwCannotConvert( signatureA, objectA, cid( idA ) );
	}
}

ebs_Object& vcl_BinClassifier::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, vcl_BinClassifier_ID, "ebs_Object& vcl_BinClassifier::operator=( const ebs_Object& objectA ) " );
	return *this;
}

bool vcl_BinClassifier::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( cid( vcl_BinClassifier_ID ) ); }
const ebs_ClassId& vcl_BinClassifier::classId() const { return cid( vcl_BinClassifier_ID ); }

ebs_Object& vcl_MultiClassifier::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, vcl_MultiClassifier_ID, "ebs_Object& vcl_MultiClassifier::operator=( const ebs_Object& objectA ) " );
	return *this;
}

bool vcl_MultiClassifier::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( cid( vcl_MultiClassifier_ID ) ); }
const ebs_ClassId& vcl_MultiClassifier::classId() const { return cid( vcl_MultiClassifier_ID ); }

ebs_Object& vcl_Switch::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, vcl_Switch_ID, "ebs_Object& vcl_Switch::operator=( const ebs_Object& objectA ) " );
	return *this;
}

bool vcl_Switch::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( cid( vcl_Switch_ID ) ); }
const ebs_ClassId& vcl_Switch::classId() const { return cid( vcl_Switch_ID ); }

int32 vcl_Switch::process( const egp_SpatialGraph& ) const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s", "virtual int32 vcl_Switch::process( const egp_SpatialGraph& graphA ) const", classId().nameE );
}

int32 vcl_Switch::process( const eim_Image&, const egp_SpatialGraph& graphA ) const { return process( graphA ); }
