#include "vcv_FeatureVectorCreator.h"

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "vcv_Init.h"

const ebs_ClassId& vcv_FeatureVectorCreator::classId() const { return vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ]; }

ebs_Object& vcv_FeatureVectorCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_FeatureVectorCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_FeatureVectorCreator& >( objectA ) );
}

bool vcv_FeatureVectorCreator::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ] );
}

// ---------------------------------------------------------------- vcv_FvcCatArr

namespace
{
	const int32 vcv_FVC_CAT_VERSION = 100;
	const char* const vcv_FVC_CAT_CHECK_SIG = "void vcv_FvcCatArr::checkConsistency() const";
}

vcv_FvcCatArr::vcv_FvcCatArr( const vcv_FvcCatArr& creatorA ) : ert_RefCounter(), vcv_FeatureVectorCreator() { operator=( creatorA ); }

const ebs_ClassId& vcv_FvcCatArr::classId() const { return vcv_classIdArrG[ vcv_FvcCatArr_ID & 0xFFF ]; }

ebs_Object& vcv_FvcCatArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_FvcCatArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_FvcCatArr& >( objectA ) );
}

vcv_FvcCatArr& vcv_FvcCatArr::operator=( const vcv_FvcCatArr& creatorA )
{
	if( &creatorA == this ) return *this;
	arrE = creatorA.arrE;
	vecMapE = creatorA.vecMapE;
	return *this;
}

esm_OutStream& vcv_FvcCatArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vcv_FVC_CAT_VERSION, true );
	if( outA.isText() ) outA.write( "arr =     " );
	arrE.write( outA );
	if( outA.isText() ) outA.write( "\nvec map = " );
	vecMapE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vcv_FvcCatArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vcv_FVC_CAT_VERSION, true );
	if( inA.isText() ) inA.expect( "arr =" );
	arrE.read( inA );
	// the text form may leave the map's label out
	if( inA.isText() ) inA.tryRead( "vec map =" );
	vecMapE.read( inA );
	checkConsistency();
	return inA;
}

void vcv_FvcCatArr::checkConsistency() const
{
	for( int32 iL = 0; iL < arrE.size(); iL++ )
	{
		const ebs_Object* oL = arrE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\ninvalid fvc object '%s' in arrE[ %i ]\n", vcv_FVC_CAT_CHECK_SIG, oL == nullptr ? "empty" : oL->classId().nameE, iL );
	}
	if( !vecMapE.isEmpty() && !vecMapE->isKindOf( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\ninvalid vecMapE '%s'", vcv_FVC_CAT_CHECK_SIG, vecMapE->classId().nameE );
}

float vcv_FvcCatArr::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	// members set directly (not read) are checked here too: each is called as a creator
	checkConsistency();
	ets_FloatVec& catL = vecMapE.isEmpty() ? vecA : catE;
	catL.size( 0 );
	double sumL = 0.0;
	for( int32 iL = 0; iL < arrE.size(); iL++ )
	{
		sumL += double( static_cast< const vcv_FeatureVectorCreator& >( *arrE[ iL ].ptr() ).process( imageA, graphA, partE ) );
		const int32 atL = catL.size();
		catL.size( atL + partE.size(), true );
		for( int32 kL = 0; kL < partE.size(); kL++ ) catL[ atL + kL ] = partE[ kL ];
	}
	if( !vecMapE.isEmpty() ) static_cast< const ets_VectorMap& >( *vecMapE.ptr() ).map( catE, vecA );
	return arrE.size() == 0 ? 0.0f : float( sumL / double( arrE.size() ) );
}
