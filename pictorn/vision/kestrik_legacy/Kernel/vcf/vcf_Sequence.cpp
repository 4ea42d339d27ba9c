#include "vcf_Sequence.h"

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"
#include "vcf_StreamFields.h"

namespace
{
	const ebs_ClassId& featureId() { return vcf_classIdArrG[ vcf_Feature_ID & 0xFFF ]; }
}

const ebs_ClassId& vcf_Sequence::classId() const { return vcf_classIdArrG[ vcf_Sequence_ID & 0xFFF ]; }

ebs_Object& vcf_Sequence::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_Sequence::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vcf_Sequence& sL = static_cast< const vcf_Sequence& >( objectA );
	arrE = sL.arrE;
	activeSizeE = sL.activeSizeE;
	return *this;
}

esm_OutStream& vcf_Sequence::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "arr =         ", arrE );
	vcf_stream::field( outA, "active size = ", activeSizeE );
	return outA;
}

esm_InStream& vcf_Sequence::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "arr =", arrE );
	vcf_stream::field( inA, "active size =", activeSizeE );
	checkFeatures( "esm_InStream& vcf_Sequence::read( esm_InStream& inA )" );
	return inA;
}

void vcf_Sequence::checkFeatures( const char* signatureA ) const
{
	for( int32 iL = 0; iL < arrE.size(); iL++ )
	{
		const ebs_Object* oL = arrE.objectPtr( iL ).ptr();
		if( oL == nullptr ) throw ert_Error( "%s:\nmissing feature", signatureA );
		if( !oL->isKindOf( featureId() ) ) throw ert_Error( "%s:\ninvalid feature (%s); must inherit vcf_Feature", signatureA, oL->classId().nameE );
	}
}

const vcf_Feature& vcf_Sequence::feature( int32 indexA ) const { return static_cast< const vcf_Feature& >( arrE.object( indexA ) ); }
vcf_Feature& vcf_Sequence::feature( int32 indexA ) { return static_cast< vcf_Feature& >( arrE.object( indexA ) ); }

void vcf_Sequence::append( const vcf_Feature& featureA )
{
	arrE.append() = featureA;
}

int32 vcf_Sequence::activeCount() const
{
	return ( activeSizeE < 0 || activeSizeE > size() ) ? size() : activeSizeE;
}

int32 vcf_Sequence::transRange() const { return size() == 0 ? 1 : feature( 0 ).transRange(); }
int32 vcf_Sequence::patchWidth() const { return size() == 0 ? 0 : feature( 0 ).patchWidth(); }
int32 vcf_Sequence::patchHeight() const { return size() == 0 ? 0 : feature( 0 ).patchHeight(); }

int32 vcf_Sequence::atoms() const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < size(); iL++ ) nL += feature( iL ).atoms();
	return nL;
}

int32 vcf_Sequence::stages() const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < size(); iL++ ) nL += feature( iL ).stages();
	return nL;
}

int32 vcf_Sequence::activeStages() const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < activeCount(); iL++ ) nL += feature( iL ).activeStages();
	return nL;
}

const vcf_Specs& vcf_Sequence::specs() const
{
	if( size() == 0 ) throw ert_Error( "%s:\nsequence is empty", "const vcf_Specs& vcf_Sequence::specs() const" );
	return feature( size() - 1 ).specs();
}

void vcf_Sequence::specs( const vcf_Specs& specsA )
{
	if( size() == 0 ) throw ert_Error( "%s:\nsequence is empty", "void vcf_Sequence::specs( const vcf_Specs& specsA )" );
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).specs( specsA );
}

void vcf_Sequence::activeStages( int32 stagesA )
{
	if( stagesA < 1 ) throw ert_Error( "%s:\nstagesA <= 0", "void vcf_Sequence::activeStages( int32 stagesA )" );
	int32 doneL = 0;
	int32 touchedL = 0;
	for( int32 iL = 0; iL < size() && doneL < stagesA; iL++ )
	{
		vcf_Feature& fL = feature( iL );
		touchedL++;
		if( doneL + fL.stages() <= stagesA )
		{
			fL.resetActiveStages();
			doneL += fL.stages();
		}
		else
		{
			fL.activeStages( stagesA - doneL );
			doneL = stagesA;
		}
	}
	activeSizeE = touchedL;
}

void vcf_Sequence::resetActiveStages()
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).resetActiveStages();
	activeSizeE = size();
}

void vcf_Sequence::checkIntegrity() const
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).checkIntegrity();
}

void vcf_Sequence::roll( float angleA )
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).roll( angleA );
}

void vcf_Sequence::mirror( float angleA )
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).mirror( angleA );
}

float vcf_Sequence::activity( const vcf_Patch& patchA ) const
{
	float actL = 0.0f;
	for( int32 iL = 0; iL < activeCount(); iL++ ) actL += feature( iL ).activity( patchA );
	return actL;
}

template< class F > int32 vcf_Sequence::chain( vcf_Opinion& opinionA, const F& evalA ) const
{
	for( int32 iL = 0; iL < activeCount(); iL++ )
		if( evalA( feature( iL ), opinionA ) != 0 ) break;
	return opinionA.statusE;
}

int32 vcf_Sequence::evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const
{
	return chain( opinionA, [ & ]( const vcf_Feature& fA, vcf_Opinion& oA ) { return fA.evaluate( patchA, oA ); } );
}

int32 vcf_Sequence::evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const
{
	return chain( opinionA, [ & ]( const vcf_Feature& fA, vcf_Opinion& oA ) { return fA.evaluate( patchA, invSdA, oA ); } );
}

// the pre-scan form without an opinion starts from a cleared one, so an empty sequence rejects
int32 vcf_Sequence::evaluate( const vcf_Patch& patchA, float invSdA ) const
{
	vcf_Opinion opinionL;
	opinionL.reset();
	return evaluate( patchA, invSdA, opinionL );
}
