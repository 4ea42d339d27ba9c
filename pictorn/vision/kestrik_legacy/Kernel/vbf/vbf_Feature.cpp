#include "vbf_Feature.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Init.h"
#include "vcf_StreamFields.h"

namespace
{
	struct ByteCounts
	{
		uint8 countE[ 256 ];
		ByteCounts()
		{
			for( int32 iL = 0; iL < 256; iL++ ) countE[ iL ] = uint8( ( iL & 1 ) + ( iL >= 2 ? countE[ iL >> 1 ] : 0 ) );
		}
	};
	const ByteCounts byteCountsG;
}

int32 vbf_bitCount( uint32 wordA )
{
	const uint8* tL = byteCountsG.countE;
	return tL[ wordA & 255u ] + tL[ ( wordA >> 8 ) & 255u ] + tL[ ( wordA >> 16 ) & 255u ] + tL[ wordA >> 24 ];
}

const ebs_ClassId& vbf_classId( uint32 idA ) { return vbf_classIdArrG[ idA & 0xFFF ]; }

void vbf_checkFeature( const ebs_Object* objectA, const char* signatureA )
{
	if( objectA == nullptr ) throw ert_Error( "%s:\nmissing feature", signatureA );
	if( !objectA->isKindOf( vbf_classId( vbf_Feature_ID ) ) )
		throw ert_Error( "%s:\ninvalid feature (%s); must inherit vbf_Feature", signatureA, objectA->classId().nameE );
}

// ---------------------------------------------------------------- vbf_Feature

const ebs_ClassId& vbf_Feature::classId() const { return vbf_classId( vbf_Feature_ID ); }

bool vbf_Feature::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vbf_classId( vbf_Feature_ID ) ); }

void vbf_SizedFeature::checkSize( const char* signatureA, int32 minHeightA ) const
{
	if( patchWidthE < 0 || patchWidthE > 4096 || patchHeightE < 0 || patchHeightE > 32 ||
	    ( patchWidthE > 0 && patchHeightE < minHeightA ) )
		throw ert_Error( "%s:\ninvalid patch size %i x %i", signatureA, patchWidthE, patchHeightE );
}

// ---------------------------------------------------------------- vbf_Cascade

const ebs_ClassId& vbf_Cascade::classId() const { return vbf_classId( vbf_Cascade_ID ); }

ebs_Object& vbf_Cascade::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_Cascade::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_Cascade& >( objectA ) );
	return *this;
}

void vbf_Cascade::assign( const vbf_Cascade& cA )
{
	if( &cA == this ) return;
	featureArrE = cA.featureArrE;
	thrArrE = cA.thrArrE;
	infoE = cA.infoE;
}

esm_OutStream& vbf_Cascade::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "feature arr = ", featureArrE );
	vcf_stream::object( outA, "thr arr =     ", thrArrE );
	vcf_stream::object( outA, "info =        ", infoE );
	return outA;
}

void vbf_Cascade::checkStages( const char* signatureA ) const
{
	for( int32 iL = 0; iL < featureArrE.size(); iL++ ) vbf_checkFeature( featureArrE.objectPtr( iL ).ptr(), signatureA );
	if( thrArrE.size() != featureArrE.size() )
		throw ert_Error( "%s:\n%i thresholds for %i stages", signatureA, thrArrE.size(), featureArrE.size() );
}

esm_InStream& vbf_Cascade::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	vcf_stream::object( inA, "info =", infoE );
	checkStages( "esm_InStream& vbf_Cascade::read( esm_InStream& inA )" );
	return inA;
}

int32 vbf_Cascade::patchWidth() const { return stages() == 0 ? 0 : stage( 0 ).patchWidth(); }
int32 vbf_Cascade::patchHeight() const { return stages() == 0 ? 0 : stage( 0 ).patchHeight(); }

float vbf_Cascade::activity( const uint32* windowA ) const { return activity( windowA, stages() ); }

float vbf_Cascade::activity( const uint32* windowA, int32 stagesA ) const
{
	const int32 nL = stagesA < stages() ? ( stagesA < 0 ? 0 : stagesA ) : stages();
	if( nL == 0 ) return 1.0f;
	const float scaleL = 0.5f / float( nL );
	float sL = -float( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const float dL = stage( iL ).activity( windowA ) - thrArrE[ iL ];
		sL += dL * weight( iL );
		if( dL < 0.0f ) return sL * scaleL;
	}
	return ( sL + float( nL ) ) * scaleL;
}

// ---------------------------------------------------------------- vbf_Sequence

const ebs_ClassId& vbf_Sequence::classId() const { return vbf_classId( vbf_Sequence_ID ); }

ebs_Object& vbf_Sequence::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_Sequence::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_Sequence& >( objectA ) );
	return *this;
}

void vbf_Sequence::assign( const vbf_Sequence& sA )
{
	if( &sA == this ) return;
	vbf_Cascade::assign( sA );
	wgtArrE = sA.wgtArrE;
	infoListE = sA.infoListE;
}

esm_OutStream& vbf_Sequence::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vcf_stream::object( outA, "feature arr = ", featureArrE );
	vcf_stream::object( outA, "thr arr =     ", thrArrE );
	vcf_stream::object( outA, "wgt arr =     ", wgtArrE );
	if( outA.isText() ) outA.write( "info list =   " );
	infoListE.writeBlock( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vbf_Sequence::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_Sequence::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	wgtArrE.clear();
	if( versionL >= 101 ) vcf_stream::object( inA, "wgt arr =", wgtArrE );
	if( inA.isText() ) inA.expect( "info list =" );
	infoListE.clear();
	infoListE.readBlock( inA );
	checkStages( sigL );
	if( wgtArrE.size() != 0 && wgtArrE.size() != featureArrE.size() )
		throw ert_Error( "%s:\n%i weights for %i stages", sigL, wgtArrE.size(), featureArrE.size() );
	return inA;
}

// ---------------------------------------------------------------- vbf_FullFeature

const ebs_ClassId& vbf_FullFeature::classId() const { return vbf_classId( vbf_FullFeature_ID ); }

ebs_Object& vbf_FullFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_FullFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_FullFeature& >( objectA ) );
	return *this;
}

void vbf_FullFeature::assign( const vbf_FullFeature& fA )
{
	if( &fA == this ) return;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	mpArrE = fA.mpArrE;
	thrArrE = fA.thrArrE;
	ffcArrE = fA.ffcArrE;
}

esm_OutStream& vbf_FullFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::object( outA, "mp arr =       ", mpArrE );
	vcf_stream::object( outA, "thr arr =      ", thrArrE );
	vcf_stream::object( outA, "ffc arr =      ", ffcArrE );
	return outA;
}

esm_InStream& vbf_FullFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_FullFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::object( inA, "mp arr =", mpArrE );
	vcf_stream::object( inA, "thr arr =", thrArrE );
	vcf_stream::object( inA, "ffc arr =", ffcArrE );
	checkSize( sigL, 1 );
	const int64 stagesL = ffcArrE.size();
	if( thrArrE.size() != stagesL || int64( mpArrE.size() ) != 2 * stagesL * patchWidthE )
		throw ert_Error( "%s:\narrays do not fit %lli stages of width %i", sigL, static_cast< long long >( stagesL ), patchWidthE );
	return inA;
}

float vbf_FullFeature::activity( const uint32* windowA ) const
{
	float aL = 0.0f;
	const uint32* mpL = reinterpret_cast< const uint32* >( mpArrE.data() );
	for( int32 kL = 0; kL < ffcArrE.size(); kL++ )
	{
		int32 hL = 0;
		for( int32 cL = 0; cL < patchWidthE; cL++, mpL += 2 ) hL += vbf_bitCount( ( mpL[ 1 ] ^ windowA[ cL ] ) & mpL[ 0 ] );
		aL += hL <= thrArrE[ kL ] ? ffcArrE[ kL ] : -ffcArrE[ kL ];
	}
	return aL;
}

// ---------------------------------------------------------------- vbf_CoverFeature

const ebs_ClassId& vbf_CoverFeature::classId() const { return vbf_classId( vbf_CoverFeature_ID ); }

ebs_Object& vbf_CoverFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_CoverFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_CoverFeature& >( objectA ) );
	return *this;
}

void vbf_CoverFeature::assign( const vbf_CoverFeature& fA )
{
	if( &fA == this ) return;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	ptnArrE = fA.ptnArrE;
	tfcArrE = fA.tfcArrE;
	activityFactorE = fA.activityFactorE;
}

esm_OutStream& vbf_CoverFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =     ", patchWidthE );
	vcf_stream::field( outA, "patch height =    ", patchHeightE );
	vcf_stream::object( outA, "ptn arr =         ", ptnArrE );
	vcf_stream::object( outA, "tfc arr =         ", tfcArrE );
	vcf_stream::field( outA, "activity factor = ", activityFactorE );
	return outA;
}

esm_InStream& vbf_CoverFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_CoverFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::object( inA, "ptn arr =", ptnArrE );
	vcf_stream::object( inA, "tfc arr =", tfcArrE );
	vcf_stream::field( inA, "activity factor =", activityFactorE );
	checkSize( sigL, 1 );
	const int64 stagesL = tfcArrE.size() / 2;
	if( ( tfcArrE.size() & 1 ) != 0 || int64( ptnArrE.size() ) != stagesL * patchWidthE )
		throw ert_Error( "%s:\narrays do not fit %lli stages of width %i", sigL, static_cast< long long >( stagesL ), patchWidthE );
	return inA;
}

float vbf_CoverFeature::activity( const uint32* windowA ) const
{
	int32 sL = 0;
	const uint32* ptnL = reinterpret_cast< const uint32* >( ptnArrE.data() );
	for( int32 kL = 0; kL < tfcArrE.size() / 2; kL++ )
	{
		int32 hL = 0;
		for( int32 cL = 0; cL < patchWidthE; cL++ ) hL += vbf_bitCount( windowA[ cL ] ^ *ptnL++ );
		sL += hL > tfcArrE[ 2 * kL ] ? -tfcArrE[ 2 * kL + 1 ] : tfcArrE[ 2 * kL + 1 ];
	}
	return float( sL ) * activityFactorE;
}

// ---------------------------------------------------------------- loose features

const ebs_ClassId& vbf_Loose1x8Feature::classId() const { return vbf_classId( vbf_Loose1x8Feature_ID ); }
const ebs_ClassId& vbf_Loose2x4Feature::classId() const { return vbf_classId( vbf_Loose2x4Feature_ID ); }

ebs_Object& vbf_Loose1x8Feature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_Loose1x8Feature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_Loose1x8Feature& >( objectA ) );
	return *this;
}

ebs_Object& vbf_Loose2x4Feature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_Loose2x4Feature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_Loose2x4Feature& >( objectA ) );
	return *this;
}

void vbf_LooseFeature::assignLoose( const vbf_LooseFeature& fA )
{
	if( &fA == this ) return;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	dataE = fA.dataE;
	activityFactorE = fA.activityFactorE;
}

esm_OutStream& vbf_LooseFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =     ", patchWidthE );
	vcf_stream::field( outA, "patch height =    ", patchHeightE );
	vcf_stream::object( outA, "data =            ", dataE );
	vcf_stream::field( outA, "activity factor = ", activityFactorE );
	return outA;
}

esm_InStream& vbf_LooseFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_LooseFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::object( inA, "data =", dataE );
	vcf_stream::field( inA, "activity factor =", activityFactorE );
	checkSize( sigL, 1 );
	// every column a triple reads lies inside the patch
	for( int32 iL = 0; iL < dataE.size(); iL += 3 )
	{
		const int32 columnL = uint16( dataE[ iL ] ) & 255;
		if( iL + 2 >= dataE.size() || columnL + extraColumns() >= patchWidthE )
			throw ert_Error( "%s:\ntriple %i does not fit the patch", sigL, iL / 3 );
	}
	return inA;
}

float vbf_LooseFeature::activity( const uint32* windowA ) const
{
	int32 sL = 0;
	for( int32 iL = 0; iL < dataE.size(); iL += 3 )
	{
		const uint32 w0L = uint16( dataE[ iL ] );
		const uint32 w1L = uint16( dataE[ iL + 1 ] );
		const int32 hL = vbf_bitCount( ( bits( windowA, int32( w0L & 255u ), int32( w0L >> 8 ) ) ^ ( w1L & 255u ) ) & 255u );
		sL += hL > int32( w1L >> 8 ) ? -dataE[ iL + 2 ] : dataE[ iL + 2 ];
	}
	return float( sL ) * activityFactorE;
}

// ---------------------------------------------------------------- vbf_BitParam

const ebs_ClassId& vbf_BitParam::classId() const { return vbf_classId( vbf_BitParam_ID ); }

ebs_Object& vbf_BitParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_BitParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vbf_BitParam& >( objectA ) );
}

bool vbf_BitParam::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const vbf_BitParam& pL = static_cast< const vbf_BitParam& >( objectA );
	return pL.outerRadiusE == outerRadiusE && pL.innerRadiusE == innerRadiusE;
}

esm_OutStream& vbf_BitParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vcf_stream::field( outA, "outer radius = ", outerRadiusE );
	vcf_stream::field( outA, "inner radius = ", innerRadiusE );
	return outA;
}

esm_InStream& vbf_BitParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	if( versionL < 101 )
	{
		vcf_stream::field( inA, "radius =", outerRadiusE );
		return inA;
	}
	vcf_stream::field( inA, "outer radius =", outerRadiusE );
	vcf_stream::field( inA, "inner radius =", innerRadiusE );
	return inA;
}
