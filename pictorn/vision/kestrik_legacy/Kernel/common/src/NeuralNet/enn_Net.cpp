/*
 * Supplies the default behaviour of nets, layers and their parameter objects: class-checked
 * assignment, versioned streaming, and learning calls that throw until a net overrides them. A
 * single activity is taken from recall, and the unweighted batchLearn forms build equal weights
 * and pass them to the weighted forms, so a net that overrides the weighted ones supports both.
 * Each read takes the parts in the order the matching write put them, beginning with the
 * ebs_Object part. The free functions at the end fetch samples from several array types and score
 * a net against reference activities.
 */
#include "enn_Net.h"

#include <cstring>
#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "enn_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_Matrices.h"

const ebs_ClassId& enn_cid( uint32 idA )
{
	// The low 12 bits of the id are the slot in the table and the higher bits play no part, so
	// 0x5003 and 0x0003 both give slot 3.
	return enn_classIdArrG[ idA & 0xFFF ];
}

namespace
{
	// the sample weights 1/n (computed in double)
	ebs_FloatArr equalWeights( int32 nA )
	{
		// An nA of 0 gives an empty array and skips the division. For nA = 4 each weight is 0.25.
		// Dividing in double rounds to float just once, at the end.
		ebs_FloatArr wL;
		wL.size( nA );
		if( nA > 0 ) wL.fill( float( 1.0 / double( nA ) ) );
		return wL;
	}
}

// ---------------------------------------------------------------- enn_Net

ebs_Object& enn_Net::operator=( const ebs_Object& objectA )
{
	// The base net has no fields of its own, so assignment through ebs_Object only verifies the
	// class and copies nothing. A derived net must copy its own data.
	if( !objectA.isKindOf( enn_cid( enn_Net_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& enn_Net::operator=( const ebs_Object& objectA )", objectA, enn_cid( enn_Net_ID ) );
	return *this;
}

const ebs_ClassId& enn_Net::classId() const
{
	return enn_cid( enn_Net_ID );
}

esm_OutStream& enn_Net::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The version goes straight after the object part, because readNetPart looks for it there.
	ebs_writeVersion( outA, enn_cid( enn_Net_ID ), 101, true );
	return outA;
}

esm_InStream& enn_Net::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readNetPart( inA );
	return inA;
}

void enn_Net::readNetPart( esm_InStream& inA )
{
	// The object header must already have been consumed, as read does just before calling this.
	int32 versionL = ebs_version( inA, enn_cid( enn_Net_ID ), 101, true );
	if( versionL < 101 )
	{
		// old data: a tag, read and dropped
		if( inA.isText() ) inA.expect( "tag =" );
		// The tag has to be read even though its value is unused; otherwise the stream would still
		// stand on it when the next field is read.
		ebs_String tagL;
		tagL.read( inA );
	}
}

const ebs_FloatArr& enn_Net::recall( const ebs_Object& ) const
{
	// classId is virtual, so the message names the concrete net that lacks the function, not
	// enn_Net.
	throw ert_Error( "const ebs_FloatArr& enn_NetPtr::recall( const ebs_Object& inObjA ) const:\nThis function is not available in %s", classId().nameE );
}

float enn_Net::activity( const ebs_Object& inObjA ) const
{
	// A net that does not override recall ends here with recall's exception. The size test below
	// covers nets whose recall returns an empty array, where element 0 does not exist.
	const ebs_FloatArr& outL = recall( inObjA );
	if( outL.size() < 1 ) throw ert_Error( "float enn_Net::activity( const ebs_Object& inObjA ) const: %s has no output", classId().nameE );
	return outL[ 0 ];
}

const ebs_FloatArr& enn_Net::learn( const ebs_Object&, const ebs_FloatArr&, const enn_LearnParam& )
{
	// Reached when a net without its own override is trained on single samples; the scalar form
	// below behaves the same way.
	throw ert_Error( "const ebs_FloatArr& enn_Net::learn( ... ) const:\nThis function is not available in %s", classId().nameE );
}

float enn_Net::learn( const ebs_Object&, float, const enn_LearnParam& )
{
	throw ert_Error( "const ebs_FloatArr& enn_Net::learn( ... ) const:\nThis function is not available in %s", classId().nameE );
}

float enn_Net::batchLearn( const ebs_Object& inObjA, const ebs_FloatArrArr& refArrArrA, const enn_LearnParam& learnParamA )
{
	// The four-argument call is virtual and lands in the derived net's weighted override, or in
	// the throwing default. The weight array is a temporary that dies when this statement ends, so
	// an override must not keep a reference to it.
	return batchLearn( inObjA, refArrArrA, equalWeights( refArrArrA.size() ), learnParamA );
}

float enn_Net::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const enn_LearnParam& learnParamA )
{
	// The scalar form has one reference activity per sample, so the array length is the sample
	// count n used for the weights.
	return batchLearn( inObjA, refActivityArrA, equalWeights( refActivityArrA.size() ), learnParamA );
}

float enn_Net::batchLearn( const ebs_Object&, const ebs_FloatArrArr&, const ebs_FloatArr&, const enn_LearnParam& )
{
	throw ert_Error( "float enn_Net::batchLearn( const ebs_Object& inObjA, const ebs_FloatArrArr& refArrArrA, const ebs_FloatArr& weightArrA, const enn_LearnParam& learnParamA ):\nFunction is not available in %s", classId().nameE );
}

float enn_Net::batchLearn( const ebs_Object&, const ebs_FloatArr&, const ebs_FloatArr&, const enn_LearnParam& )
{
	throw ert_Error( "float enn_Net::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA, const enn_LearnParam& learnParamA ):\nFunction is not available in %s", classId().nameE );
}

// ---------------------------------------------------------------- enn_Node, enn_Layer

ebs_Object& enn_Node::operator=( const ebs_Object& objectA )
{
	// Accepts a source of enn_Node or any class derived from it, and again copies nothing.
	if( !objectA.isKindOf( enn_cid( enn_Node_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& enn_Node::operator=( const ebs_Object& objectA )", objectA, enn_cid( enn_Node_ID ) );
	return *this;
}

const ebs_ClassId& enn_Node::classId() const
{
	return enn_cid( enn_Node_ID );
}

ebs_Object& enn_Layer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( enn_cid( enn_Layer_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& enn_Layer::operator=( const ebs_Object& objectA )", objectA, enn_cid( enn_Layer_ID ) );
	return *this;
}

const ebs_ClassId& enn_Layer::classId() const
{
	return enn_cid( enn_Layer_ID );
}

// ---------------------------------------------------------------- enn_LearnParam

ebs_Object& enn_LearnParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( enn_cid( enn_LearnParam_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& enn_LearnParam::operator=( const ebs_Object& objectA )", objectA, enn_cid( enn_LearnParam_ID ) );
	return *this;
}

const ebs_ClassId& enn_LearnParam::classId() const
{
	return enn_cid( enn_LearnParam_ID );
}

esm_OutStream& enn_LearnParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The label is written in text mode only, and read expects the same words, so the two must be
	// changed together.
	if( outA.isText() ) outA.write( "enn_LearnParam version = " );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& enn_LearnParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "enn_LearnParam version =" );
	ebs_Version versionL;
	versionL.read( inA );
	// The check can only follow the read, since it compares the version found in the stream with
	// the 100 supported here.
	ebs_Version( 100 ).checkNewer( versionL, enn_cid( enn_LearnParam_ID ) );
	return inA;
}

// ---------------------------------------------------------------- enn_TrainParam

ebs_Object& enn_TrainParam::operator=( const ebs_Object& objectA )
{
	// classId is virtual, so the source must be of the target's actual class or derived from it.
	// That makes the cast below valid.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& enn_TrainParam::operator=( const ebs_Object& objectA )", objectA, classId() );
	// The cast selects the field-copying overload; passing objectA uncast would call this same
	// function again without end.
	return operator=( static_cast< const enn_TrainParam& >( objectA ) );
}

enn_TrainParam& enn_TrainParam::operator=( const enn_TrainParam& pA )
{
	// The copy constructor also runs through here. A new field must be added to this list, to
	// operator==, and to write and read.
	noImproveEpochs = pA.noImproveEpochs;
	maxEpochs = pA.maxEpochs;
	minError = pA.minError;
	testFraction = pA.testFraction;
	shuffle = pA.shuffle;
	return *this;
}

bool enn_TrainParam::operator==( const ebs_Object& objectA ) const
{
	// The downcast below makes no check of its own, so it relies on this base comparison having
	// turned away objects of other classes.
	if( !ebs_Object::operator==( objectA ) ) return false;
	const enn_TrainParam& pL = static_cast< const enn_TrainParam& >( objectA );
	// Floats are compared exactly, without a tolerance, so a NaN in minError or testFraction makes
	// an object unequal even to itself.
	return noImproveEpochs == pL.noImproveEpochs && maxEpochs == pL.maxEpochs && minError == pL.minError &&
	       testFraction == pL.testFraction && shuffle == pL.shuffle;
}

const ebs_ClassId& enn_TrainParam::classId() const
{
	return enn_cid( enn_TrainParam_ID );
}

esm_OutStream& enn_TrainParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101 );
	// Binary data holds the bare values with no labels, so their order is the only thing that
	// tells read which is which.
	if( !outA.isText() )
		return outA.write( noImproveEpochs ).write( maxEpochs ).write( minError ).write( testFraction ).write( shuffle );
	// The padding stands after the equals sign, so the part up to the sign matches the text that
	// read expects.
	outA.write( "no improve epochs = " ).write( noImproveEpochs ).write( "\n" );
	outA.write( "max epochs =        " ).write( maxEpochs ).write( "\n" );
	outA.write( "min error =         " ).write( minError ).write( "\n" );
	outA.write( "test fraction =     " ).write( testFraction ).write( "\n" );
	outA.write( "shuffle =           " ).write( shuffle ).write( "\n" );
	return outA;
}

esm_InStream& enn_TrainParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101 );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "no improve epochs =" );
	inA.read( noImproveEpochs );
	if( textL ) inA.expect( "max epochs =" );
	inA.read( maxEpochs );
	if( textL ) inA.expect( "min error =" );
	inA.read( minError );
	// Data before version 101 ends here. testFraction and shuffle then keep the values the object
	// already had, which are 0.25 and true in a newly constructed one.
	if( versionL < 101 ) return inA;
	if( textL ) inA.expect( "test fraction =" );
	inA.read( testFraction );
	if( textL ) inA.expect( "shuffle =" );
	inA.read( shuffle );
	return inA;
}

// ---------------------------------------------------------------- enn_ActivityScheme

ebs_Object& enn_ActivityScheme::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& enn_ActivityScheme::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	// As in enn_TrainParam, the cast leads to the typed overload and prevents endless recursion.
	return operator=( static_cast< const enn_ActivityScheme& >( objectA ) );
}

enn_ActivityScheme& enn_ActivityScheme::operator=( const enn_ActivityScheme& sA )
{
	posDistance = sA.posDistance;
	negDistance = sA.negDistance;
	patternType = sA.patternType;
	positions = sA.positions;
	borderDistance = sA.borderDistance;
	return *this;
}

bool enn_ActivityScheme::operator==( const ebs_Object& objectA ) const
{
	if( !ebs_Object::operator==( objectA ) ) return false;
	const enn_ActivityScheme& sL = static_cast< const enn_ActivityScheme& >( objectA );
	// The distances must match exactly; values that differ by a rounding error count as different
	// schemes.
	return posDistance == sL.posDistance && negDistance == sL.negDistance && patternType == sL.patternType &&
	       positions == sL.positions && borderDistance == sL.borderDistance;
}

const ebs_ClassId& enn_ActivityScheme::classId() const
{
	return enn_cid( enn_ActivityScheme_ID );
}

esm_OutStream& enn_ActivityScheme::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	// The binary order here and the order of the reads below must stay the same.
	if( !outA.isText() )
		return outA.write( posDistance ).write( negDistance ).write( patternType ).write( positions ).write( borderDistance );
	outA.write( "pos distance =    " ).write( posDistance ).write( "\n" );
	outA.write( "neg distance =    " ).write( negDistance ).write( "\n" );
	outA.write( "pattern type =    " ).write( patternType ).write( "\n" );
	outA.write( "positions =        " ).write( positions ).write( "\n" );
	outA.write( "border distance = " ).write( borderDistance ).write( "\n" );
	return outA;
}

esm_InStream& enn_ActivityScheme::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// There is only one layout, so the returned version is not needed, but the call must stay
	// because it moves the stream past the version.
	ebs_version( inA, classId(), 100 );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "pos distance =" );
	inA.read( posDistance );
	if( textL ) inA.expect( "neg distance =" );
	inA.read( negDistance );
	if( textL ) inA.expect( "pattern type =" );
	inA.read( patternType );
	if( textL ) inA.expect( "positions =" );
	inA.read( positions );
	if( textL ) inA.expect( "border distance =" );
	inA.read( borderDistance );
	return inA;
}

// ---------------------------------------------------------------- functions

const ebs_Object& enn_getElement( const ebs_Object& arrA, int32 indexA )
{
	const char* const sigL = "const ebs_Object& enn_getElement( const ebs_Object& arrA, int32 indexA )";
	// The exact class id is compared, not isKindOf, so an array class with an id of its own is
	// rejected even if it derives from one of these four.
	const uint32 idL = arrA.classId().idE;
	int32 sizeL = -1;
	if( idL == ebs_FloatArrArr_ID ) sizeL = static_cast< const ebs_FloatArrArr& >( arrA ).size();
	else if( idL == ebs_ObjectArr_ID ) sizeL = static_cast< const ebs_ObjectArr& >( arrA ).size();
	else if( idL == ebs_ObjectList_ID ) sizeL = static_cast< const ebs_ObjectList& >( arrA ).size();
	else if( idL == ets_FloatVecArr_ID ) sizeL = static_cast< const ets_FloatVecArr& >( arrA ).size();
	else throw ert_Error( "%s:\narrA (%s) is not a recognized array type", sigL, arrA.classId().nameE );
	// One test guards all four accesses below. With 3 elements, 0 to 2 pass while -1 and 3 throw;
	// an empty array rejects every index.
	if( indexA < 0 || indexA >= sizeL )
		throw ert_RangeError( "%s:\nindexA = %i is outside the %i elements of arrA (%s)", sigL, indexA, sizeL, arrA.classId().nameE );
	if( idL == ebs_FloatArrArr_ID ) return static_cast< const ebs_FloatArrArr& >( arrA )[ indexA ];
	if( idL == ebs_ObjectArr_ID ) return static_cast< const ebs_ObjectArr& >( arrA ).object( indexA );
	if( idL == ebs_ObjectList_ID ) return static_cast< const ebs_ObjectList& >( arrA ).object( indexA );
	// No id test is needed, since the first chain has thrown for anything but the four types. A
	// new array type must be added to both chains, or it would be cast to ets_FloatVecArr here.
	return static_cast< const ets_FloatVecArr& >( arrA )[ indexA ];
}

float enn_weightedError( const enn_Net& netA, const ebs_Object& inArrA, const ebs_FloatArr& refArrA,
                         const ebs_FloatArr& weightArrA, float thresholdA )
{
	// Surplus weights are allowed and ignored; too few would make the loop read past the end of
	// weightArrA.
	if( weightArrA.size() < refArrA.size() )
		throw ert_Error( "float enn_weightedError( ... ): %i weights for %i samples", weightArrA.size(), refArrA.size() );
	float errorL = 0.0f;
	for( int32 jL = 0; jL < refArrA.size(); jL++ )
	{
		// Both comparisons are strict, so a value equal to the threshold counts as below it. With
		// threshold 0.5, references 0.9, 0.2, 0.5, outputs 0.7, 0.6, 0.5 and weights 0.5, 0.25,
		// 0.25, only the second sample disagrees and the result is 0.25.
		const bool refL = refArrA[ jL ] > thresholdA;
		// refArrA sets the number of samples; if inArrA holds fewer, enn_getElement throws
		// ert_RangeError.
		const bool outL = netA.activity( enn_getElement( inArrA, jL ) ) > thresholdA;
		if( refL != outL ) errorL += weightArrA[ jL ];
	}
	// The sum is not divided by the total weight, so it is a fraction of the samples only when the
	// weights add up to 1. No samples give 0.
	return errorL;
}

int32 enn_activatorType( ebs_String stringA )
{
	// The match is exact and case-sensitive, and an unknown name throws instead of falling back to
	// a default type.
	if( std::strcmp( stringA.cStr(), "enn_S_ACTIVATOR" ) == 0 ) return 1;
	if( std::strcmp( stringA.cStr(), "enn_Z_ACTIVATOR" ) == 0 ) return 2;
	throw ert_Error( "enn_activatorType( ebs_String stringA ): invalid string '%s'", stringA.cStr() );
}
