#include "vcf_ChannelArr.h"

#include <algorithm>
#include <cmath>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"

namespace
{
	const ebs_ClassId& featureId() { return vcf_classIdArrG[ vcf_Feature_ID & 0xFFF ]; }

	/** the window's sum or square sum of channel 0 */
	double channel0Sum( const int32* ptrA, const vcf_Patch& patchA )
	{
		const int32* p0L = ptrA;
		const int32* p1L = ptrA + int64( patchA.heightE ) * patchA.intWidthE;
		return double( uint32( p1L[ patchA.widthE * 4 ] ) - uint32( p1L[ 0 ] ) - uint32( p0L[ patchA.widthE * 4 ] ) + uint32( p0L[ 0 ] ) );
	}
}

const ebs_ClassId& vcf_ChannelArr::classId() const { return vcf_classIdArrG[ vcf_ChannelArr_ID & 0xFFF ]; }
bool vcf_ChannelArr::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

ebs_Object& vcf_ChannelArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_ChannelArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	featureListE = static_cast< const vcf_ChannelArr& >( objectA ).featureListE;
	forgetChannels();
	return *this;
}

esm_OutStream& vcf_ChannelArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "feature list = " );
	featureListE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vcf_ChannelArr::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vcf_ChannelArr::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "feature list =" );
	featureListE.read( inA );
	for( int32 iL = 0; iL < featureListE.size(); iL++ )
	{
		const ebs_Object* oL = featureListE.objectPtr( iL ).ptr();
		if( oL == nullptr ) throw ert_Error( "%s:\nmissing feature", sigL );
		if( !oL->isKindOf( featureId() ) ) throw ert_Error( "%s:\ninvalid feature (%s); must inherit vcf_Feature", sigL, oL->classId().nameE );
	}
	forgetChannels();
	return inA;
}

void vcf_ChannelArr::init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const
{
	vcf_ChannelSet::init( rollStartA, rollRangeA, patchWidthA, patchHeightA,
	                      "void vcf_ChannelArr::init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const" );
}

int32 vcf_ChannelArr::preEvaluate( const vcf_Patch& patchA, float minVarianceA ) const
{
	return vcf_ChannelSet::preEvaluate( patchA, minVarianceA, channel0Sum( patchA.sumPtrE, patchA ), channel0Sum( patchA.sqrPtrE, patchA ) );
}

void vcf_ChannelArr::preEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, float minVarianceA ) const
{
	rowCountE = std::max( countA, 0 );
	rowInvSdE.resize( size_t( rowCountE ) );
	rowStatusE.assign( size_t( rowCountE ) * channelsE.size(), -1 );
	for( int32 iL = 0; iL < rowCountE; iL++ )
	{
		const int64 atL = int64( iL ) * stepA * 4;
		rowInvSdE[ size_t( iL ) ] = preInvSd( minVarianceA, channel0Sum( patchA.sumPtrE + atL, patchA ), channel0Sum( patchA.sqrPtrE + atL, patchA ) );
	}
	for( size_t cL = 0; cL < channelsE.size(); cL++ )
		channelsE[ cL ]->preEvaluateRow( patchA, stepA, rowCountE, rowInvSdE.data(), rowStatusE.data() + cL * size_t( rowCountE ) );
}

int32 vcf_ChannelArr::selectPassed( int32 iA ) const
{
	activeCountE = 0;
	if( iA < 0 || iA >= rowCountE ) return 0;
	for( size_t cL = 0; cL < channelsE.size(); cL++ )
		if( rowStatusE[ cL * size_t( rowCountE ) + size_t( iA ) ] >= 0 ) activeIndicesE[ size_t( activeCountE++ ) ] = int32( cL );
	return activeCountE;
}
