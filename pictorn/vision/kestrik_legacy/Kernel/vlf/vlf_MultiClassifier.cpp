#include "vlf_MultiClassifier.h"

#include <algorithm>
#include <cmath>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "vcf_RecordFields.h"
#include "vlf_Init.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vlf_classIdArrG[ idA & 0xFFF ]; }

	/** the vector map of the reference when it holds one */
	const ets_VectorMap* vectorMapOf( const ebs_ObjectRef& refA )
	{
		return ( !refA.isEmpty() && refA->isKindOf( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) ) ? static_cast< const ets_VectorMap* >( refA.ptr() ) : nullptr;
	}

	const ets_ScalarMap* scalarMapOf( const ebs_ObjectRef& refA )
	{
		return ( !refA.isEmpty() && refA->isKindOf( ets_classIdArrG[ ets_ScalarMap_ID & 0xFFF ] ) ) ? static_cast< const ets_ScalarMap* >( refA.ptr() ) : nullptr;
	}
}

// ---------------------------------------------------------------- vlf_MultiClassifier

const ebs_ClassId& vlf_MultiClassifier::classId() const { return cid( vlf_MultiClassifier_ID ); }

ebs_Object& vlf_MultiClassifier::operator=( const ebs_Object& objectA )
{
	const vlf_MultiClassifier& cL =
	    vcf_records::checked< vlf_MultiClassifier >( objectA, classId(), "ebs_Object& vlf_MultiClassifier::operator=( const ebs_Object& objectA ) " );
	if( &cL == this ) return *this;
	assignWindows( cL );
	featureArrE = cL.featureArrE;
	vectorMapE = cL.vectorMapE;
	confFactorE = cL.confFactorE;
	confOffsetE = cL.confOffsetE;
	tagsE = cL.tagsE;
	classValMapE = cL.classValMapE;
	confMapE = cL.confMapE;
	return *this;
}

esm_OutStream& vlf_MultiClassifier::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "patch size =    ", patchSizeE );
	vcf_stream::field( outA, "border =        ", borderE );
	vcf_stream::object( outA, "patch trafo =   ", patchTrafoE );
	vcf_stream::field( outA, "stage base =    ", stageBaseE );
	vcf_stream::object( outA, "feature arr =   ", featureArrE );
	vcf_stream::object( outA, "vector map =    ", vectorMapE );
	vcf_stream::field( outA, "conf factor =   ", confFactorE );
	vcf_stream::field( outA, "conf offset =   ", confOffsetE );
	if( outA.isText() ) outA.write( "tag list =      " );
	outA.write( int32( tagsE.size() ) );
	for( const ebs_String& tL : tagsE )
	{
		if( outA.isText() ) outA.write( " " );
		tL.write( outA );
	}
	if( outA.isText() ) outA.write( "\n" );
	vcf_stream::object( outA, "class val map = ", classValMapE );
	vcf_stream::object( outA, "conf map =      ", confMapE );
	return outA;
}

esm_InStream& vlf_MultiClassifier::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_MultiClassifier::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "patch size =", patchSizeE );
	vcf_stream::field( inA, "border =", borderE );
	vcf_stream::object( inA, "patch trafo =", patchTrafoE );
	vcf_stream::field( inA, "stage base =", stageBaseE );
	vcf_stream::object( inA, "feature arr =", featureArrE );
	vcf_stream::object( inA, "vector map =", vectorMapE );
	vcf_stream::field( inA, "conf factor =", confFactorE );
	vcf_stream::field( inA, "conf offset =", confOffsetE );
	if( inA.isText() ) inA.expect( "tag list =" );
	// a tag takes at least its terminating byte (binary) or its two quotes (text)
	const int32 countL = ebs_readCount( inA, inA.isText() ? 2 : 1, sigL );
	tagsE.assign( size_t( countL ), ebs_String() );
	for( ebs_String& tL : tagsE ) tL.read( inA );
	vcf_stream::object( inA, "class val map =", classValMapE );
	vcf_stream::object( inA, "conf map =", confMapE );
	return inA;
}

const char* vlf_MultiClassifier::tag( int32 indexA ) const
{
	if( indexA < 0 || indexA >= classes() )
		throw ert_Error( "%s:\nindex %i out of range", "const char* vlf_MultiClassifier::tag( int32 indexA ) const", indexA );
	return tagsE[ size_t( indexA ) ].cStr();
}

float vlf_MultiClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA, ebs_FloatArr& valuesA, int32* classIndexA, float* valueA ) const
{
	const char* sigL =
	    "float vlf_MultiClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA, ebs_FloatArr& valuesA, int32* classIndexA, float* valueA ) const";
	checkInputs( imageA, sigL );
	if( featureArrE.isEmpty() ) throw ert_Error( "%s:\npositive feature missing", sigL );
	if( !featureArrE->isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid feature array", sigL );
	const ebs_ObjectCollection& featuresL = static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() );
	if( featuresL.size() == 0 ) throw ert_Error( "%s:\nno features available", sigL );
	for( int32 iL = 0; iL < featuresL.size(); iL++ )
		if( !featuresL.object( iL ).isKindOf( vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid feature", sigL );
	cutPatch( imageA, graphA, sigL );

	ets_FloatVec scoresL( featuresL.size() );
	for( int32 iL = 0; iL < featuresL.size(); iL++ )
	{
		const vlf_Feature& fL = static_cast< const vlf_Feature& >( featuresL.object( iL ) );
		const int32 stagesL = fL.activeStages();
		scoresL[ iL ] = float( meanOverShifts( [ & ]( int32 dxA, int32 dyA ) { return windowValue( fL, dxA, dyA, stagesL ); } ) );
	}
	if( const ets_VectorMap* mL = vectorMapOf( vectorMapE ) ) scoresL = mL->map( scoresL );
	if( int32( tagsE.size() ) != scoresL.size() ) throw ert_Error( "%s:\nnumber of tags mismatch", sigL );
	for( int32 iL = 0; iL < scoresL.size(); iL++ )
	{
		const double tL = double( confOffsetE + scoresL[ iL ] * confFactorE );
		scoresL[ iL ] = float( tL > 0.0 ? ( 1.0 - std::exp( -tL ) ) / ( 1.0 + std::exp( -tL ) ) : ( std::exp( tL ) - 1.0 ) / ( std::exp( tL ) + 1.0 ) );
	}
	valuesA.size( scoresL.size() );
	int32 bestL = 0;
	for( int32 iL = 0; iL < scoresL.size(); iL++ )
	{
		valuesA[ iL ] = scoresL[ iL ];
		if( scoresL[ iL ] > scoresL[ bestL ] ) bestL = iL;
	}
	if( classIndexA != nullptr ) *classIndexA = bestL;
	float confL = scoresL.size() > 0 ? scoresL[ bestL ] : 0.0f;
	if( valueA != nullptr )
	{
		if( const ets_ScalarMap* mL = scalarMapOf( classValMapE ) ) *valueA = mL->map( scoresL );
		if( const ets_ScalarMap* mL = scalarMapOf( confMapE ) ) confL = mL->map( scoresL );
	}
	return confL;
}

// ---------------------------------------------------------------- vlf_MclRegSclMap

const ebs_ClassId& vlf_MclRegSclMap::classId() const { return cid( vlf_MclRegSclMap_ID ); }

ebs_Object& vlf_MclRegSclMap::operator=( const ebs_Object& objectA )
{
	const vlf_MclRegSclMap& mL = vcf_records::checked< vlf_MclRegSclMap >( objectA, classId(), "ebs_Object& vlf_MclRegSclMap::operator=( const ebs_Object& objectA ) " );
	if( &mL == this ) return *this;
	preMapE = mL.preMapE;
	orderE = mL.orderE;
	vecE = mL.vecE;
	mapOffsE = mL.mapOffsE;
	useExpE = mL.useExpE;
	fixOffsE = mL.fixOffsE;
	minOutE = mL.minOutE;
	maxOutE = mL.maxOutE;
	return *this;
}

esm_OutStream& vlf_MclRegSclMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "pre map =  ", preMapE );
	vcf_stream::field( outA, "order =    ", orderE );
	vcf_stream::object( outA, "vec =      ", vecE );
	vcf_stream::field( outA, "map offs = ", mapOffsE );
	vcf_stream::field( outA, "use exp =  ", useExpE );
	vcf_stream::field( outA, "fix offs = ", fixOffsE );
	vcf_stream::field( outA, "min out =  ", minOutE );
	vcf_stream::field( outA, "max out =  ", maxOutE );
	return outA;
}

esm_InStream& vlf_MclRegSclMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "pre map =", preMapE );
	vcf_stream::field( inA, "order =", orderE );
	vcf_stream::object( inA, "vec =", vecE );
	vcf_stream::field( inA, "map offs =", mapOffsE );
	vcf_stream::field( inA, "use exp =", useExpE );
	vcf_stream::field( inA, "fix offs =", fixOffsE );
	vcf_stream::field( inA, "min out =", minOutE );
	vcf_stream::field( inA, "max out =", maxOutE );
	return inA;
}

float vlf_MclRegSclMap::fPrd( const ets_FloatVec& inVecA, const ets_FloatVec& refVecA ) const
{
	const ets_VectorMap* preL = vectorMapOf( preMapE );
	const ets_FloatVec xL = preL != nullptr ? preL->map( inVecA ) : inVecA;
	if( orderE < 0 || int64( orderE ) * xL.size() != refVecA.size() )
		throw ert_Error( "%s:\nrefVecA has incorrect size", "float vlf_MclRegSclMap::fPrd( const ets_FloatVec& inVecA, const ets_FloatVec& refVecA ) const" );
	double sumL = 0.0;
	for( int32 iL = 0; iL < xL.size(); iL++ )
	{
		double powL = 1.0;
		for( int32 kL = 1; kL <= orderE; kL++ )
		{
			powL *= double( xL[ iL ] );
			sumL += double( refVecA[ iL * orderE + kL - 1 ] ) * powL;
		}
	}
	return float( sumL );
}

float vlf_MclRegSclMap::map( const ets_FloatVec& vecA ) const
{
	float yL = fPrd( vecA, vecE ) + mapOffsE;
	if( useExpE ) yL = std::exp( yL );
	yL -= fixOffsE;
	return std::min( std::max( yL, minOutE ), maxOutE );
}
