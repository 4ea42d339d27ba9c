#include "enn_Boost.h"

#include <cmath>
#include "enn_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// ---------------------------------------------------------------- enn_AdaBoostParam

ebs_Object& enn_AdaBoostParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& enn_AdaBoostParam::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const enn_AdaBoostParam& >( objectA ) );
}

enn_AdaBoostParam& enn_AdaBoostParam::operator=( const enn_AdaBoostParam& pA )
{
	if( &pA == this ) return *this;
	maxClassifiers = pA.maxClassifiers;
	minWeight = pA.minWeight;
	seedNetwork = pA.seedNetwork;
	seedLearnParam = pA.seedLearnParam;
	return *this;
}

bool enn_AdaBoostParam::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

const ebs_ClassId& enn_AdaBoostParam::classId() const
{
	return enn_cid( enn_AdaBoostParam_ID );
}

esm_OutStream& enn_AdaBoostParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	const bool textL = outA.isText();
	if( textL ) outA.write( "max classifiers =  " );
	outA.write( maxClassifiers );
	if( textL ) outA.write( "\nmin weight =       " );
	outA.write( minWeight );
	if( textL ) outA.write( "\nseed network =     " );
	seedNetwork.write( outA );
	if( textL ) outA.write( "\nseed learn param = " );
	seedLearnParam.write( outA );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& enn_AdaBoostParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "max classifiers =" );
	inA.read( maxClassifiers );
	if( textL ) inA.expect( "min weight =" );
	inA.read( minWeight );
	if( textL ) inA.expect( "seed network =" );
	seedNetwork.read( inA );
	if( textL ) inA.expect( "seed learn param =" );
	seedLearnParam.read( inA );
	return inA;
}

// ---------------------------------------------------------------- enn_BoostedClassifier

ebs_Object& enn_BoostedClassifier::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& enn_BoostedClassifier::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	return *this;
}

const ebs_ClassId& enn_BoostedClassifier::classId() const
{
	return enn_cid( enn_BoostedClassifier_ID );
}

esm_OutStream& enn_BoostedClassifier::write( esm_OutStream& outA ) const
{
	enn_Net::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	return outA;
}

esm_InStream& enn_BoostedClassifier::read( esm_InStream& inA )
{
	enn_Net::read( inA );
	ebs_version( inA, classId(), 100 );
	return inA;
}

int32 enn_BoostedClassifier::inNodes() const
{
	if( classifierArr.size() == 0 || classifierArr[ 0 ].isEmpty() ) return 0;
	return static_cast< const enn_Net& >( classifierArr.object( 0 ) ).inNodes();
}

float enn_BoostedClassifier::activity( const ebs_Object& inObjA ) const
{
	float sumL = 0.0f;
	for( int32 iL = 0; iL < classifierArr.size() && iL < weightArr.size(); iL++ )
	{
		const enn_Net& netL = static_cast< const enn_Net& >( classifierArr.object( iL ) );
		if( netL.activity( inObjA ) > 0.5f ) sumL += weightArr[ iL ];
	}
	return sumL;
}

ebs_FloatArr enn_BoostedClassifier::balancedWeights( const ebs_FloatArr& refActivityArrA )
{
	const int32 nL = refActivityArrA.size();
	const int32 posL = refActivityArrA.countGreater( 0.5f );
	const int32 negL = nL - posL;
	ebs_FloatArr wL;
	wL.size( nL );
	for( int32 jL = 0; jL < nL; jL++ )
	{
		if( posL == 0 || negL == 0 ) wL[ jL ] = float( 1.0 / double( nL ) );
		else wL[ jL ] = float( 0.5 / double( refActivityArrA[ jL ] > 0.5f ? posL : negL ) );
	}
	return wL;
}

float enn_BoostedClassifier::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const enn_LearnParam& learnParamA )
{
	return batchLearn( inObjA, refActivityArrA, balancedWeights( refActivityArrA ), learnParamA );
}

float enn_BoostedClassifier::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
                                         const enn_LearnParam& learnParamA )
{
	enn_AdaBoostParam pL;
	pL = static_cast< const ebs_Object& >( learnParamA );
	return train( inObjA, refActivityArrA, weightArrA, pL );
}

float enn_BoostedClassifier::train( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const enn_AdaBoostParam& paramA )
{
	return train( inObjA, refActivityArrA, balancedWeights( refActivityArrA ), paramA );
}

float enn_BoostedClassifier::train( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
                                    const enn_AdaBoostParam& paramA )
{
	const char* const sigL = "float enn_BoostedClassifier::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA, const enn_LearnParam& learnParamA )";
	const enn_AdaBoostParam pL( paramA );
	const int32 maxL = pL.maxClassifiers > 0 ? pL.maxClassifiers : 0;
	if( weightArrA.size() < refActivityArrA.size() )
		throw ert_Error( "%s: %i sample weights for %i samples", sigL, weightArrA.size(), refActivityArrA.size() );
	if( maxL > 0 && ( pL.seedNetwork.isEmpty() || !pL.seedNetwork->isKindOf( enn_cid( enn_Net_ID ) ) ) )
		throw ert_Error( "%s: the seed network holds no net", sigL );
	if( maxL > 0 && ( pL.seedLearnParam.isEmpty() || !pL.seedLearnParam->isKindOf( enn_cid( enn_LearnParam_ID ) ) ) )
		throw ert_Error( "%s: the seed learn param holds no learn parameters", sigL );

	classifierArr.clear();
	classifierArr.size( maxL );
	weightArr.size( maxL );
	sampleWeightArr = weightArrA;
	const int32 nL = refActivityArrA.size();
	int32 keptL = 0;
	bool perfectL = false;
	for( int32 tL = 0; tL < maxL; tL++ )
	{
		ebs_ObjectPtr hL = pL.seedNetwork->clone();
		enn_Net& netL = static_cast< enn_Net& >( *hL );
		const enn_LearnParam& seedParamL = static_cast< const enn_LearnParam& >( *pL.seedLearnParam.ptr() );
		netL.batchLearn( inObjA, refActivityArrA, sampleWeightArr, seedParamL );
		const float eL = enn_weightedError( netL, inObjA, refActivityArrA, sampleWeightArr, 0.5f );
		const float alphaL = float( 0.5 * std::log( ( 1.0 - double( eL ) ) / double( eL ) ) );
		if( !( alphaL >= pL.minWeight ) ) break;
		classifierArr[ tL ].hold( hL );
		weightArr[ tL ] = alphaL;
		keptL = tL + 1;
		if( std::isinf( alphaL ) )
		{
			// no error left: this net alone decides
			perfectL = true;
			break;
		}
		const float downL = float( std::exp( -double( alphaL ) ) );
		const float upL = float( std::exp( double( alphaL ) ) );
		float sumL = 0.0f;
		for( int32 jL = 0; jL < nL; jL++ )
		{
			const bool outL = netL.activity( enn_getElement( inObjA, jL ) ) > 0.5f;
			const bool refL = refActivityArrA[ jL ] > 0.5f;
			sampleWeightArr[ jL ] *= outL == refL ? downL : upL;
			sumL += sampleWeightArr[ jL ];
		}
		const float invL = 1.0f / sumL;
		for( int32 jL = 0; jL < nL; jL++ ) sampleWeightArr[ jL ] *= invL;
	}
	classifierArr.size( keptL );
	weightArr.size( keptL, true );
	if( perfectL )
	{
		weightArr.fill( 0.0f );
		weightArr[ keptL - 1 ] = 1.0f;
	}
	else if( keptL > 0 )
	{
		const float sumL = weightArr.sum();
		if( sumL > 0.0f )
			for( int32 iL = 0; iL < keptL; iL++ ) weightArr[ iL ] /= sumL;
	}
	return enn_weightedError( *this, inObjA, refActivityArrA, weightArrA, 0.5f );
}
