#include "vlf_Channels.h"

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vlf_Init.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vlf_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- vlf_AngleMap

ebs_Object& vlf_AngleMap::operator=( const ebs_Object& objectA )
{
	const vlf_AngleMap& mL = vcf_records::checked< vlf_AngleMap >( objectA, classId(), "ebs_Object& vlf_AngleMap::operator=( const ebs_Object& objectA ) " );
	if( &mL == this ) return *this;
	srcArrE = mL.srcArrE;
	dstArrE = mL.dstArrE;
	return *this;
}

bool vlf_AngleMap::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }
const ebs_ClassId& vlf_AngleMap::classId() const { return cid( vlf_AngleMap_ID ); }

// ---------------------------------------------------------------- vlf_ChannelArr

const ebs_ClassId& vlf_ChannelArr::classId() const { return cid( vlf_ChannelArr_ID ); }
bool vlf_ChannelArr::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

ebs_Object& vlf_ChannelArr::operator=( const ebs_Object& objectA )
{
	const vlf_ChannelArr& aL = vcf_records::checked< vlf_ChannelArr >( objectA, classId(), "ebs_Object& vlf_ChannelArr::operator=( const ebs_Object& objectA ) " );
	if( &aL == this ) return *this;
	featureListE = aL.featureListE;
	forgetChannels();
	return *this;
}

esm_OutStream& vlf_ChannelArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "feature list = ", featureListE );
	return outA;
}

esm_InStream& vlf_ChannelArr::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_ChannelArr::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "feature list =", featureListE );
	for( int32 iL = 0; iL < featureListE.size(); iL++ )
	{
		const ebs_Object* oL = featureListE.objectPtr( iL ).ptr();
		if( oL == nullptr || !oL->isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nincorrect feature (%s)", sigL, oL == nullptr ? "none" : oL->classId().nameE );
	}
	forgetChannels();
	return inA;
}

void vlf_ChannelArr::init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const
{
	vcf_ChannelSet::init( rollStartA, rollRangeA, patchWidthA, patchHeightA,
	                      "void vlf_ChannelArr::init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const" );
}

int32 vlf_ChannelArr::preEvaluate( const vlf_Patch& patchA, float minVarianceA ) const
{
	return vcf_ChannelSet::preEvaluate( patchA, minVarianceA, double( patchA.boxSum( 0, 0, patchA.widthE, patchA.heightE ) ),
	                                    double( patchA.boxSquare( 0, 0, patchA.widthE, patchA.heightE ) ) );
}
