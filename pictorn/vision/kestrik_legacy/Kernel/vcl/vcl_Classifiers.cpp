#include "vcl_Classifiers.h"

#include <cmath>

#include "eim_Image.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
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

// ---------------------------------------------------------------- binary switch

vcl_BinSwitch& vcl_BinSwitch::operator=( const vcl_BinSwitch& switchA )
{
	if( this == &switchA ) return *this;
	processorE = switchA.processorE;
	decisionE = switchA.decisionE;
	return *this;
}

ebs_Object& vcl_BinSwitch::operator=( const ebs_Object& objectA )
{
	checkKind( objectA, vcl_BinSwitch_ID, "ebs_Object& vcl_BinSwitch::operator=( const ebs_Object& objectA ) " );
	return operator=( static_cast< const vcl_BinSwitch& >( objectA ) );
}

const ebs_ClassId& vcl_BinSwitch::classId() const { return cid( vcl_BinSwitch_ID ); }

esm_OutStream& vcl_BinSwitch::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "processor = " );
	processorE.write( outA );
	if( outA.isText() ) outA.write( "\ndecision =  " );
	outA.write( decisionE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vcl_BinSwitch::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "processor =" );
	processorE.read( inA );
	if( inA.isText() ) inA.expect( "decision =" );
	inA.read( decisionE );
	return inA;
}

namespace
{
	const char* const vcl_BINSWITCH_GRAPH_SIG = "int32 vcl_BinSwitch::process( const egp_SpatialGraph& graphA ) const";
	const char* const vcl_BINSWITCH_IMAGE_SIG = "int32 vcl_BinSwitch::process( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const";

	const ebs_Object& vcl_processor( const ebs_ObjectRef& refA, const char* signatureA )
	{
		if( refA.isEmpty() ) throw ert_Error( "%s:\nprocessor is missing", signatureA );
		return *refA.ptr();
	}
}

int32 vcl_BinSwitch::process( const egp_SpatialGraph& graphA ) const
{
	const ebs_Object& pL = vcl_processor( processorE, vcl_BINSWITCH_GRAPH_SIG );
	if( !pL.isKindOf( cid( vcl_Switch_ID ) ) ) throw ert_Error( "%s:\nunhandled processor '%s'", vcl_BINSWITCH_GRAPH_SIG, pL.classId().nameE );
	return static_cast< const vcl_Switch& >( pL ).process( graphA ) == int32( std::lround( decisionE ) ) ? 1 : 0;
}

int32 vcl_BinSwitch::process( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const
{
	const ebs_Object& pL = vcl_processor( processorE, vcl_BINSWITCH_IMAGE_SIG );
	if( pL.isKindOf( cid( vcl_Switch_ID ) ) ) return static_cast< const vcl_Switch& >( pL ).process( imageA, graphA ) == int32( std::lround( decisionE ) ) ? 1 : 0;
	if( pL.isKindOf( cid( vcl_BinClassifier_ID ) ) )
	{
		// the classifiers take the image for change (work images); the switch keeps its input as given
		const float scoreL = static_cast< const vcl_BinClassifier& >( pL ).process( const_cast< eim_Image& >( imageA ), graphA );
		return scoreL >= decisionE ? 1 : 0; // a NaN score compares false
	}
	throw ert_Error( "%s:\nunhandled processor '%s'", vcl_BINSWITCH_IMAGE_SIG, pL.classId().nameE );
}
