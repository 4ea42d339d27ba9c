#include "vcf_ChannelArr.h"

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
	copiesE.clear();
	channelsE.clear();
	activeIndicesE.clear();
	activeCountE = 0;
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
	copiesE.clear();
	channelsE.clear();
	activeCountE = 0;
	return inA;
}

int32 vcf_ChannelArr::patchWidth() const
{
	return featureListE.size() == 0 ? 0 : static_cast< const vcf_Feature& >( featureListE.object( 0 ) ).patchWidth();
}

int32 vcf_ChannelArr::patchHeight() const
{
	return featureListE.size() == 0 ? 0 : static_cast< const vcf_Feature& >( featureListE.object( 0 ) ).patchHeight();
}

void vcf_ChannelArr::init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const
{
	const char* sigL = "void vcf_ChannelArr::init( float rollStartA, float rollRangeA, int32 patchWidthA, int32 patchHeightA ) const";
	activeCountE = 0;
	invAreaE = patchWidthA > 0 && patchHeightA > 0 ? float( 1.0 / ( double( patchWidthA ) * double( patchHeightA ) ) ) : 0.0f;
	const float rangeL = rollRangeA > 1.0f ? rollRangeA : 1.0f;
	channelsE.clear();
	copiesE.clear();
	auto addCopyL = [ & ]( const vcf_Feature& fA, float rollA, bool mirroredA )
	{
		ebs_ObjectPtr pL = fA.clone();
		vcf_Feature& cL = static_cast< vcf_Feature& >( *pL );
		if( mirroredA ) cL.mirror( 0 );
		if( rollA != 0.0f ) cL.roll( rollA );
		ebs_ObjectRef& refL = copiesE.append();
		refL.hold( pL );
		channelsE.push_back( &cL );
	};
	for( int32 iL = 0; iL < featureListE.size(); iL++ )
	{
		// the listed features are channels themselves; their active stages are prepared state
		vcf_Feature& fL = const_cast< vcf_Feature& >( static_cast< const vcf_Feature& >( featureListE.object( iL ) ) );
		if( fL.patchWidth() != patchWidth() || fL.patchHeight() != patchHeight() ) throw ert_Error( "%s:\ninconsistent feature patch size", sigL );
		vcf_Specs sL;
		sL = static_cast< const ebs_Object& >( fL.specs() );
		if( sL.rollOverlap( rollStartA, rangeL ) > 0.01f ) channelsE.push_back( &fL );
		for( int32 kL = 1; kL <= 3; kL++ )
		{
			sL.rotate( 90.0f );
			if( sL.rollOverlap( rollStartA, rangeL ) > 0.01f ) addCopyL( fL, float( 90 * kL ), false );
		}
		if( fL.specs().panE != 0.0f )
		{
			sL = static_cast< const ebs_Object& >( fL.specs() );
			sL.mirror( 0 );
			if( sL.rollOverlap( rollStartA, rangeL ) > 0.01f ) addCopyL( fL, 0.0f, true );
			for( int32 kL = 1; kL <= 3; kL++ )
			{
				sL.rotate( 90.0f );
				if( sL.rollOverlap( rollStartA, rangeL ) > 0.01f ) addCopyL( fL, float( 90 * kL ), true );
			}
		}
	}
	activeIndicesE.assign( channelsE.size(), 0 );
}

void vcf_ChannelArr::clipStages( int32 nA ) const
{
	for( vcf_Feature* fL : channelsE ) fL->activeStages( fL->stages() - nA );
}

int32 vcf_ChannelArr::preEvaluate( const vcf_Patch& patchA, float minVarianceA ) const
{
	activeCountE = 0;
	const double sL = channel0Sum( patchA.sumPtrE, patchA ), qL = channel0Sum( patchA.sqrPtrE, patchA );
	const float varL = invAreaE * float( qL ) - ( invAreaE * float( sL ) ) * ( invAreaE * float( sL ) );
	if( varL <= minVarianceA || !( varL > 0.0f ) ) return 0;
	const float invSdL = 1.0f / std::sqrt( varL );
	for( size_t iL = 0; iL < channelsE.size(); iL++ )
		if( channelsE[ iL ]->evaluate( patchA, invSdL ) != -1 ) activeIndicesE[ size_t( activeCountE++ ) ] = int32( iL );
	return activeCountE;
}

void vcf_ChannelArr::activateMatching( const vcf_ChannelArr& preA ) const
{
	activeCountE = 0;
	for( size_t iL = 0; iL < channelsE.size(); iL++ )
	{
		const vcf_Specs& mL = channelsE[ iL ]->specs();
		for( int32 jL = 0; jL < preA.activeCountE; jL++ )
			if( preA.channel( preA.activeIndicesE[ size_t( jL ) ] ).specs().matches( mL.tiltE, mL.panE, mL.rollE, 0.1f ) )
			{
				activeIndicesE[ size_t( activeCountE++ ) ] = int32( iL );
				break;
			}
	}
}
