#include "recog_fakes.h"

#include "ebs_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vfr_Init.h"

ebs_ClassId rft_classIdArrG[ 7 ] =
{
	ebs_ClassId( 0x9000, "ecm_NoClass", "ecm_NoClass" ),
	ebs_ClassId( 0x9001, "ecm_FixedCreator", "vfr_FeatureVectorCreator" ),
	ebs_ClassId( 0x9002, "ecm_LinearScalarMap", "ets_ScalarMap" ),
	ebs_ClassId( 0x9003, "ecm_IdxCue", "evc_Cue" ),
	ebs_ClassId( 0x9004, "ecm_MatrixRelator", "evc_Relator" ),
	ebs_ClassId( 0x9005, "ecm_ThresholdFlag", "ets_FlagOperator" ),
	ebs_ClassId( 0x9006, "ecm_VectorRelator", "evc_Relator" )
};

namespace
{
	const ebs_ClassCreator rft_creatorsG[] =
	{
		{ 0x9001, &ebs_newObject< rft_FixedCreator > },
		{ 0x9002, &ebs_newObject< rft_LinearScalarMap > },
		{ 0x9003, &ebs_newObject< rft_IdxCue > },
		{ 0x9004, &ebs_newObject< rft_MatrixRelator > },
		{ 0x9005, &ebs_newObject< rft_ThresholdFlag > },
		{ 0x9006, &ebs_newObject< rft_VectorRelator > },
		{ 0, nullptr }
	};

	ebs_Object* rft_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* rft_create( uint32 classIdA )", false, rft_classIdArrG, 7, rft_creatorsG );
	}
}

void rft_init()
{
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vfr_init();
	ebs_registerLib( 9, rft_classIdArrG, 7, &rft_create );
}

ebs_Object& rft_FixedCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& rft_FixedCreator::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const rft_FixedCreator& >( objectA ) );
}

esm_OutStream& rft_FixedCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() ) outA.write( "\nconf = " );
	outA.write( confE );
	if( outA.isText() ) outA.write( "\nvec = " );
	vecE.write( outA );
	return outA;
}

esm_InStream& rft_FixedCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "conf =" );
	inA.read( confE );
	if( inA.isText() ) inA.expect( "vec =" );
	vecE.read( inA );
	return inA;
}

ebs_Object& rft_LinearScalarMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& rft_LinearScalarMap::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const rft_LinearScalarMap& >( objectA ) );
}

esm_OutStream& rft_LinearScalarMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	outA.write( offsetE );
	if( outA.isText() ) outA.write( " " );
	outA.write( factorE );
	return outA;
}

esm_InStream& rft_LinearScalarMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	inA.read( offsetE ).read( factorE );
	return inA;
}

ebs_Object& rft_IdxCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& rft_IdxCue::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const rft_IdxCue& >( objectA ) );
}

esm_OutStream& rft_IdxCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	outA.write( idxE );
	if( outA.isText() ) outA.write( " " );
	outA.write( scoreE );
	if( outA.isText() ) outA.write( " " );
	outA.write( stampE );
	return outA;
}

esm_InStream& rft_IdxCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	inA.read( idxE ).read( scoreE ).read( stampE );
	return inA;
}

ebs_Object& rft_MatrixRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& rft_MatrixRelator::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const rft_MatrixRelator& >( objectA ) );
}

esm_OutStream& rft_MatrixRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	outA.write( nE );
	for( float fL : simE )
	{
		if( outA.isText() ) outA.write( " " );
		outA.write( fL );
	}
	return outA;
}

esm_InStream& rft_MatrixRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	inA.read( nE );
	if( nE < 0 || nE > 4096 ) inA.error( "matrix size %i out of range", nE );
	simE.assign( size_t( nE ) * size_t( nE ), 0.0f );
	for( float& fL : simE ) inA.read( fL );
	return inA;
}

ebs_Object& rft_ThresholdFlag::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& rft_ThresholdFlag::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const rft_ThresholdFlag& >( objectA ) );
}

esm_OutStream& rft_ThresholdFlag::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	outA.write( thrE );
	return outA;
}

esm_InStream& rft_ThresholdFlag::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	inA.read( thrE );
	return inA;
}

ebs_Object& rft_VectorRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& rft_VectorRelator::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const rft_VectorRelator& >( objectA ) );
}
