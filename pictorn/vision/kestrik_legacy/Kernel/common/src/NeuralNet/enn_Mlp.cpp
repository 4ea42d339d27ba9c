/*
 * Trains, runs and stores multi-layer perceptrons. A recall passes the input through the layers in
 * order, and each layer keeps its outputs and each node its last activity. A learning step reads
 * these stored values while it carries the errors from the last layer back to the first, so a
 * recall of the same input must come before each adapt. Layers stay without nodes (prenatal) until
 * they are built, read or first recalled. The fast net holds a two-layer net as one flat weight
 * array for recall, and assignment converts between both forms.
 */
#include "enn_Mlp.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include "ebs_Scalars.h"
#include "egc_Fermi.h"
#include "enn_Init.h"
#include "ert_Error.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// seed of every layer recalled while prenatal
	const int32 PRENATAL_SEED = 4660;

	// 16 steps of the 16-bit shift register with taps 0x8013 (state 0 is taken as 1)
	int32 lfsr( int32 seedA )
	{
		// A zero register would stay zero for ever, because its parity is 0 at each step. Bit 0 is
		// one of the taps, so a nonzero 16-bit state never turns into 0 either.
		uint32 xL = seedA == 0 ? 1u : uint32( seedA );
		for( int32 iL = 0; iL < 16; iL++ )
		{
			uint32 tapsL = xL & 0x8013u;
			uint32 parityL = 0;
			while( tapsL != 0 ) { parityL ^= tapsL & 1u; tapsL >>= 1; }
			xL >>= 1;
			// The parity of the tapped bits enters at the top. From state 1 the first steps give
			// 0x8000, 0xC000 and 0xE000.
			if( parityL != 0 ) xL |= 0x8000u;
		}
		return int32( xL );
	}

	// Gives back the same object under its array type, without a copy, so the result lives only as
	// long as objA. Any other class throws with the caller's signature in the message.
	const ebs_FloatArr& asFloatArr( const ebs_Object& objA, const char* signatureA )
	{
		if( !objA.isKindOf( ebs_FloatArr().classId() ) )
			throw ert_Error( "%s: inObjA '%s' mut be ebs_FloatArr", signatureA, objA.classId().nameE );
		return static_cast< const ebs_FloatArr& >( objA );
	}

	enn_MlpLearnParam mlpParam( const enn_LearnParam& paramA )
	{
		enn_MlpLearnParam pL;
		// The cast selects the assignment that takes an ebs_Object, which checks the class at run
		// time and throws for learning parameters of another kind. The result is a copy, so
		// batchEpochs can change the learn factor without touching the caller's object.
		pL = static_cast< const ebs_Object& >( paramA );
		return pL;
	}

	/** epochs over the samples until the weighted error stops falling (or is not a number);
	 *  sampleErrorA( j, param ) learns sample j and returns its squared error */
	template< class F > float batchEpochs( const ebs_FloatArr& weightArrA, const enn_LearnParam& paramA, F sampleErrorA )
	{
		enn_MlpLearnParam pL = mlpParam( paramA );
		const int32 nL = weightArrA.size();
		// Scaling by the number of samples makes uniform weights of 1/n give back the plain learn
		// factor. With 4 samples of weight 0.25 and a factor of 0.01, eta0L is 0.04 and each
		// sample learns with 0.04 * 0.25 = 0.01.
		const float eta0L = float( nL ) * pL.learnFactor;
		float prevL = FLT_MAX;
		for( ;; )
		{
			float errorL = 0.0f;
			for( int32 jL = 0; jL < nL; jL++ )
			{
				pL.learnFactor = eta0L * weightArrA[ jL ];
				// The error of a sample is measured on the output before its own step, but after
				// the steps of the samples ahead of it in the same epoch.
				errorL += weightArrA[ jL ] * sampleErrorA( jL, pL );
			}
			// An equal error also ends the loop, and there is no limit on the number of epochs.
			// Errors of 0.5, 0.4 and 0.41 return 0.41, and the weight changes of that last epoch
			// stay. Without samples the first epoch gives 0 and the second returns 0.
			if( !std::isfinite( errorL ) || errorL >= prevL ) return errorL;
			prevL = errorL;
		}
	}

	void checkTargets( int32 targetsA, int32 weightsA, const char* signatureA )
	{
		// The number of sample weights sets the number of samples, so surplus targets are ignored,
		// while missing ones would be read past the end of the target array.
		if( targetsA < weightsA )
			throw ert_Error( "%s: %i targets for %i sample weights", signatureA, targetsA, weightsA );
	}

	// text: "<class> version = " and the version; binary: the version
	void writeNamedVersion( esm_OutStream& outA, const char* nameA, int32 versionA )
	{
		if( outA.isText() ) outA.write( nameA ).write( " version = " );
		ebs_Version( versionA ).write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	// The key must be the text that writeNamedVersion puts out for the same class, up to and
	// including the equals sign. A binary stream holds the version alone.
	void readNamedVersion( esm_InStream& inA, const char* keyA, int32 versionA, const ebs_ClassId& cidA )
	{
		if( inA.isText() ) inA.expect( keyA );
		ebs_Version versionL;
		versionL.read( inA );
		ebs_Version( versionA ).checkNewer( versionL, cidA );
	}

	// an activator type of old data, read and ignored
	void skipActivator( esm_InStream& inA )
	{
		// Moves the stream past the entry so that the next field is read from the right place: a
		// label and a name in text, one int32 in binary.
		if( inA.isText() )
		{
			inA.expect( "activator type =" );
			ebs_String nameL;
			nameL.readToken( inA );
			enn_activatorType( nameL );
			return;
		}
		int32 ignoredL = 0;
		inA.read( ignoredL );
	}

	// a count read from a stream must fit into what is left of it
	void checkCountFits( esm_InStream& inA, int32 countA, int32 minBytesA, const char* signatureA )
	{
		int64 leftL = inA.remaining();
		// A negative rest skips the size test, and then only a negative count is refused. The
		// product is taken in 64 bits so that a huge count cannot wrap. With 500 bytes left, 1000
		// entries of at least 8 bytes fail, since 8000 > 500.
		if( countA < 0 || ( leftL >= 0 && int64( countA ) * minBytesA > leftL ) )
			inA.error( "%s: count %i does not fit into the stream", signatureA, countA );
	}
}

// ---------------------------------------------------------------- enn_MlpLearnParam

ebs_Object& enn_MlpLearnParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& enn_MlpLearnParam::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const enn_MlpLearnParam& >( objectA ) );
}

enn_MlpLearnParam& enn_MlpLearnParam::operator=( const enn_MlpLearnParam& pA )
{
	learnFactor = pA.learnFactor;
	decayFactor = pA.decayFactor;
	momentumFactor = pA.momentumFactor;
	return *this;
}

bool enn_MlpLearnParam::operator==( const ebs_Object& objectA ) const
{
	// The cast below relies on the base comparison to reject objects of another class, so it has
	// to come first. The factors are then compared exactly, without a tolerance.
	if( !ebs_Object::operator==( objectA ) ) return false;
	const enn_MlpLearnParam& pL = static_cast< const enn_MlpLearnParam& >( objectA );
	return learnFactor == pL.learnFactor && decayFactor == pL.decayFactor && momentumFactor == pL.momentumFactor;
}

const ebs_ClassId& enn_MlpLearnParam::classId() const
{
	return enn_cid( enn_MlpLearnParam_ID );
}

// Writes the base part, the version and the three factors in the order in which read takes them.
// The labels in text must agree with those expected in read up to the equals sign; the blanks
// behind it only align the values.
esm_OutStream& enn_MlpLearnParam::write( esm_OutStream& outA ) const
{
	enn_LearnParam::write( outA );
	writeNamedVersion( outA, "enn_MlpLearnParam", 100 );
	if( !outA.isText() ) return outA.write( learnFactor ).write( decayFactor ).write( momentumFactor );
	outA.write( "learn factor =     " ).write( learnFactor ).write( "\n" );
	outA.write( "decay factor =    " ).write( decayFactor ).write( "\n" );
	outA.write( "momentum factor = " ).write( momentumFactor ).write( "\n" );
	return outA;
}

esm_InStream& enn_MlpLearnParam::read( esm_InStream& inA )
{
	enn_LearnParam::read( inA );
	readNamedVersion( inA, "enn_MlpLearnParam version =", 100, classId() );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "learn factor =" );
	inA.read( learnFactor );
	if( textL ) inA.expect( "decay factor =" );
	inA.read( decayFactor );
	if( textL ) inA.expect( "momentum factor =" );
	inA.read( momentumFactor );
	return inA;
}

// ---------------------------------------------------------------- enn_MlpNode

ebs_Object& enn_MlpNode::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& enn_MlpNode::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const enn_MlpNode& >( objectA ) );
}

// activityE is not copied either, so a copied node needs a call of activity before it can adapt.
enn_MlpNode& enn_MlpNode::operator=( const enn_MlpNode& nA )
{
	if( &nA == this ) return *this;
	weightArr = nA.weightArr;
	threshold = nA.threshold;
	return *this;
}

const ebs_ClassId& enn_MlpNode::classId() const
{
	return enn_cid( enn_MlpNode_ID );
}

float enn_MlpNode::activity( const ebs_Object& inObjA ) const
{
	return activity( asFloatArr( inObjA, "float enn_MlpNode::activity( const ebs_Object& inObjA ) const" ) );
}

float enn_MlpNode::activity( const ebs_FloatArr& inArrA ) const
{
	// A longer input is accepted and its surplus values are ignored. The layer is stricter and
	// demands the exact size.
	if( inArrA.size() < weightArr.size() )
		throw ert_Error( "float enn_MlpNode::activity( const ebs_FloatArr& inArrA ) const: size inArrA '%i' is less than the %i weights",
		                 inArrA.size(), weightArr.size() );
	const float sL = ebs_dotProduct( inArrA.data(), weightArr.data(), weightArr.size() );
	// The result is kept, even in this const method, because adaptWith derives the slope from it.
	// A call with another input in between would make the next adaptation use the wrong activity.
	activityE = fermi( sL - threshold );
	return activityE;
}

void enn_MlpNode::inNodes( int32 nA )
{
	// An equal count keeps the present weights, so a repeated call does not wipe what the node has
	// learned.
	if( nA == weightArr.size() ) return;
	weightArr.size( nA );
	weightArr.fill( 0.0f );
}

int32 enn_MlpNode::randomize( int32 seedA )
{
	for( int32 iL = 0; iL < weightArr.size(); iL++ )
	{
		// Each state is the seed of the next weight, and the last one is returned so that the next
		// node goes on with the sequence instead of repeating it. The mask keeps the state within
		// 16 bits.
		seedA = lfsr( seedA & 0xFFFF );
		// Maps the states 1 to 65535 symmetrically around zero: 32768 gives 0, 49152 gives 0.5 and
		// 1 gives just above -1.
		weightArr[ iL ] = float( seedA - 32768 ) / 32768.0f;
	}
	threshold = 0.0f;
	// The remembered changes belong to the old weights and must not push the new ones.
	prevThresholdChange = 0.0f;
	prevChangeArr.clear();
	return seedA;
}

void enn_MlpNode::adapt( const ebs_FloatArr& inArrA, float errorA, const enn_MlpLearnParam& paramA, ebs_FloatArr& bpArrA )
{
	adaptWith( inArrA, errorA, paramA, &bpArrA );
}

void enn_MlpNode::adapt( const ebs_FloatArr& inArrA, float errorA, const enn_MlpLearnParam& paramA )
{
	adaptWith( inArrA, errorA, paramA, nullptr );
}

void enn_MlpNode::adaptWith( const ebs_FloatArr& inArrA, float errorA, const enn_MlpLearnParam& paramA, ebs_FloatArr* bpArrA )
{
	const int32 nL = weightArr.size();
	// The input and the error array are indexed by weight below, so each needs at least as many
	// values as there are weights. Longer arrays are accepted.
	if( inArrA.size() < nL || ( bpArrA != nullptr && bpArrA->size() < nL ) )
		throw ert_Error( "void enn_MlpNode::adapt( ... ): inArrA has %i values for %i weights", inArrA.size(), nL );
	const float aL = activityE;
	// a * ( 1 - a ) is the slope of the logistic curve written in terms of its output. An error of
	// 0.5 at activity 0.5 gives a delta of 0.125. At an activity of exactly 0 or 1 the delta is 0,
	// and only decay and momentum can still move the node.
	const float deltaL = float( double( errorA * aL ) * ( 1.0 - double( aL ) ) );
	const float etaDeltaL = paramA.learnFactor * deltaL;
	const float dL = paramA.decayFactor;
	const float mL = paramA.momentumFactor;
	// The momentum memory is created at the first step that uses momentum, so nodes trained
	// without it carry no second array. Starting from zeros makes that first step a plain one.
	if( mL != 0.0f && prevChangeArr.size() == 0 )
	{
		prevChangeArr.size( nL );
		prevChangeArr.fill( 0.0f );
		prevThresholdChange = 0.0f;
	}
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const float wL = weightArr[ iL ];
		// Uses the weight from before this step, as the error for the previous layer must match
		// the output that was recalled. It adds instead of assigning because all nodes of a layer
		// share the array.
		if( bpArrA != nullptr ) ( *bpArrA )[ iL ] += wL * deltaL;
		const float changeL = etaDeltaL * inArrA[ iL ];
		// With a delta of 0.125 and a learn factor of 0.1, an input of 2 changes a weight of 1 by
		// 0.0125 * 2 = 0.025 to 1.025. A decay factor of 0.01 then takes off 0.01 of the old
		// weight, leaving 1.015.
		float newL = wL + changeL;
		if( dL != 0.0f ) newL -= dL * wL;
		if( mL != 0.0f ) newL += mL * prevChangeArr[ iL ];
		weightArr[ iL ] = newL;
		// Stores the bare change without its decay and momentum shares, so momentum reaches back
		// exactly one step and does not build up over many.
		if( mL != 0.0f ) prevChangeArr[ iL ] = changeL;
	}
	// The threshold is subtracted from the weighted sum, so it learns like a weight whose input is
	// -1. That is why the whole step, including momentum and decay, is subtracted. With etaDeltaL
	// = 0.0125 alone, a threshold of 0.2 becomes 0.1875.
	float stepL = etaDeltaL;
	if( mL != 0.0f ) stepL += mL * prevThresholdChange;
	if( dL != 0.0f ) stepL += dL * threshold;
	threshold -= stepL;
	if( mL != 0.0f ) prevThresholdChange = etaDeltaL;
}

float enn_MlpNode::learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA )
{
	const enn_MlpLearnParam pL = mlpParam( learnParamA );
	const ebs_FloatArr& inL = asFloatArr( inObjA, "float enn_MlpNode::learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA )" );
	// Sets activityE for this input, which the following adapt needs. The value returned is the
	// output before the step, and batchLearn builds its error from it.
	const float aL = activity( inL );
	adapt( inL, refActivityA - aL, pL );
	return aL;
}

float enn_MlpNode::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
                               const enn_LearnParam& learnParamA )
{
	checkTargets( refActivityArrA.size(), weightArrA.size(), "float enn_MlpNode::batchLearn( ... )" );
	return batchEpochs( weightArrA, learnParamA, [ & ]( int32 jA, const enn_MlpLearnParam& pA )
	{
		const float oL = learn( enn_getElement( inObjA, jA ), refActivityArrA[ jA ], pA );
		const float eL = refActivityArrA[ jA ] - oL;
		return eL * eL;
	} );
}

esm_OutStream& enn_MlpNode::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	if( !outA.isText() )
	{
		outA.write( threshold );
		weightArr.write( outA );
		return outA;
	}
	outA.write( "threshold =      " ).write( threshold ).write( "\n" );
	outA.write( "weight arr =     " );
	weightArr.write( outA );
	outA.write( "\n" );
	return outA;
}

esm_InStream& enn_MlpNode::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// Data older than version 101 has an activator type in front of the threshold. It must be
	// consumed here, or the threshold would be read from its place.
	if( versionL < 101 ) skipActivator( inA );
	if( inA.isText() ) inA.expect( "threshold =" );
	inA.read( threshold );
	if( inA.isText() ) inA.expect( "weight arr =" );
	weightArr.read( inA );
	// The momentum memory is not part of the stream, and one left from earlier training would not
	// belong to the weights just read.
	prevChangeArr.clear();
	prevThresholdChange = 0.0f;
	return inA;
}

// ---------------------------------------------------------------- enn_MlpLayer

ebs_Object& enn_MlpLayer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& enn_MlpLayer::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const enn_MlpLayer& >( objectA ) );
}

// Nodes are copied by their own assignment, so the momentum memory and last activities stay
// behind, as does bpArr. A copied layer must be recalled before it is adapted. The copy of a
// prenatal layer is prenatal.
enn_MlpLayer& enn_MlpLayer::operator=( const enn_MlpLayer& lA )
{
	if( &lA == this ) return *this;
	inNodesE = lA.inNodesE;
	outNodesE = lA.outNodesE;
	nodeArr.size( lA.nodeArr.size() );
	for( int32 iL = 0; iL < nodeArr.size(); iL++ ) nodeArr[ iL ] = lA.nodeArr[ iL ];
	outputArr = lA.outputArr;
	return *this;
}

const ebs_ClassId& enn_MlpLayer::classId() const
{
	return enn_cid( enn_MlpLayer_ID );
}

void enn_MlpLayer::inNodes( int32 inNodesA )
{
	// This test comes before the range check, so 0 passes without an error while the layer still
	// has no input size.
	if( inNodesA == inNodesE ) return;
	if( inNodesA <= 0 )
		throw ert_Error( "void enn_MlpLayer::inNodes( int32 inNodesA ): inNodesA = '%i' need to be larger than zero", inNodesA );
	inNodesE = inNodesA;
	// Weights for another input size are useless, so the layer turns prenatal again and the next
	// recall or randomize draws new ones.
	nodeArr.clear();
}

// Drops the nodes like inNodes does. The layer behind this one is not told, so its number of in
// nodes has to be changed separately.
void enn_MlpLayer::outNodes( int32 outNodesA )
{
	if( outNodesA == outNodesE ) return;
	if( outNodesA <= 0 )
		throw ert_Error( "void enn_MlpLayer::outNodes( int32 outNodesA ): outNodesA = '%i' need to be larger than zero", outNodesA );
	outNodesE = outNodesA;
	nodeArr.clear();
}

// Gives each new node zero weights. The callers fill them afterwards, randomize with random values
// and assignFast with those of the fast net. With 0 out nodes the layer remains prenatal.
void enn_MlpLayer::build()
{
	nodeArr.size( outNodesE );
	for( int32 iL = 0; iL < outNodesE; iL++ ) nodeArr[ iL ].inNodes( inNodesE );
	outputArr.size( outNodesE );
}

int32 enn_MlpLayer::randomize( int32 seedA )
{
	if( isPrenatal() ) build();
	for( int32 iL = 0; iL < nodeArr.size(); iL++ ) seedA = nodeArr[ iL ].randomize( seedA );
	return seedA;
}

const ebs_FloatArr& enn_MlpLayer::recall( const ebs_FloatArr& inArrA ) const
{
	if( inArrA.size() != inNodesE )
		throw ert_Error( "const ebs_FloatArr& enn_MlpLayer::recall( const ebs_FloatArr& inArrA ) const:size inArrA '%i' differs from inNodesE '%i'",
		                 inArrA.size(), inNodesE );
	// The first recall of a prenatal layer creates its weights, although the method is const. The
	// seed is fixed, so the same network sizes give the same starting weights on each run.
	if( isPrenatal() ) const_cast< enn_MlpLayer* >( this )->randomize( PRENATAL_SEED );
	outputArr.size( nodeArr.size() );
	// Besides filling the outputs, this stores the activity in each node. The returned array
	// belongs to the layer and is overwritten by its next recall.
	for( int32 jL = 0; jL < nodeArr.size(); jL++ ) outputArr[ jL ] = nodeArr[ jL ].activity( inArrA );
	return outputArr;
}

const ebs_FloatArr& enn_MlpLayer::adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, const enn_MlpLearnParam& paramA )
{
	if( isPrenatal() )
		throw ert_Error( "enn_MlpLayer::adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, float learnFactorA, float decayFactorA, float momentumFactorA ):network has not been initialized yet" );
	if( inArrA.size() != inNodesE )
		throw ert_Error( "enn_MlpLayer::adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, float learnFactorA, float decayFactorA, float momentumFactorA ):inArrA.size() '%i' != inNodesE '%i'",
		                 inArrA.size(), inNodesE );
	if( bpArrA.size() < nodeArr.size() )
		throw ert_Error( "enn_MlpLayer::adapt( ... ): bpArrA.size() '%i' is less than the %i nodes", bpArrA.size(), nodeArr.size() );
	bpArr.size( inNodesE );
	// The nodes add their shares, so the sums must start at zero. Weights of 0.5 and -1 on the
	// same input with deltas of 0.1 and 0.2 give 0.05 - 0.2 = -0.15 for that input.
	bpArr.fill( 0.0f );
	for( int32 jL = 0; jL < nodeArr.size(); jL++ ) nodeArr[ jL ].adapt( inArrA, bpArrA[ jL ], paramA, bpArr );
	return bpArr;
}

esm_OutStream& enn_MlpLayer::write( esm_OutStream& outA ) const
{
	// Checked before the first byte goes out, so a layer whose node array disagrees with its size
	// leaves no partial record.
	if( !isPrenatal() && nodeArr.size() != outNodesE )
		throw ert_Error( "esm_OutStream& enn_MlpLayer::write( esm_OutStream& outA ) const: nodeArrE.size() '%i' != outNodesE '%i'", nodeArr.size(), outNodesE );
	ebs_Object::write( outA );
	ebs_Version( 102 ).write( outA );
	if( !outA.isText() )
	{
		// The node count looks redundant next to outNodesE, but it marks the state: 0 stands for a
		// prenatal layer, and read accepts only 0 or outNodesE.
		outA.write( inNodesE ).write( outNodesE ).write( nodeArr.size() );
		for( int32 iL = 0; iL < nodeArr.size(); iL++ ) nodeArr[ iL ].write( outA );
		return outA;
	}
	outA.write( " innodes = " ).write( inNodesE ).write( " outnodes = " ).write( outNodesE );
	if( isPrenatal() ) return outA.write( " prenatal\n" );
	outA.write( "\n" );
	for( int32 iL = 0; iL < nodeArr.size(); iL++ )
	{
		outA.write( "node " ).write( iL ).write( ": " );
		nodeArr[ iL ].write( outA );
		outA.write( "\n" );
	}
	return outA;
}

esm_InStream& enn_MlpLayer::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& enn_MlpLayer::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 102 ).checkNewer( versionL, classId() );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "innodes =" );
	inA.read( inNodesE );
	if( textL ) inA.expect( "outnodes =" );
	inA.read( outNodesE );
	if( inNodesE < 0 || outNodesE < 0 )
		inA.error( "%s: innodes '%i' and outnodes '%i' must not be negative", sigL, inNodesE, outNodesE );
	// In version 101 the activator type follows the node counts, so it has to be skipped before
	// the node count or the word "prenatal" is looked for.
	if( versionL.valueE == 101 ) skipActivator( inA );
	int32 countL = outNodesE;
	if( textL )
	{
		// Text has no node count. The layer has outNodesE nodes unless this word follows.
		if( inA.tryRead( "prenatal" ) ) countL = 0;
	}
	else
	{
		inA.read( countL );
		if( countL != 0 && countL != outNodesE )
			inA.error( "%s: %i nodes for outnodes '%i'", sigL, countL, outNodesE );
	}
	// Must come before the array is sized, so that a damaged count ends in an error instead of a
	// huge allocation.
	checkCountFits( inA, countL, 8, sigL );
	nodeArr.clear();
	nodeArr.size( countL );
	for( int32 iL = 0; iL < countL; iL++ )
	{
		if( textL )
		{
			inA.expect( "node" );
			int32 indexL = 0;
			inA.read( indexL );
			inA.expect( ":" );
		}
		nodeArr[ iL ].read( inA );
		// A node with fewer weights would silently ignore inputs, and one with more would make
		// activity throw at the first recall.
		if( nodeArr[ iL ].weightArr.size() != inNodesE )
			inA.error( "%s: node %i has %i weights for innodes '%i'", sigL, iL, nodeArr[ iL ].weightArr.size(), inNodesE );
	}
	if( countL > 0 ) outputArr.size( countL );
	return inA;
}

// ---------------------------------------------------------------- enn_MlpNet

ebs_Object& enn_MlpNet::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( classId() ) )
	{
		const enn_MlpNet& nL = static_cast< const enn_MlpNet& >( objectA );
		ListT::operator=( nL );
		inNodesE = nL.inNodesE;
		return *this;
	}
	// A fast net is unpacked into two ordinary layers, which can then be trained.
	if( objectA.isKindOf( enn_cid( enn_FastMlpNet_ID ) ) )
	{
		assignFast( static_cast< const enn_FastMlpNet& >( objectA ) );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& enn_MlpNet::operator=( const ebs_Object& objectA )", objectA, classId() );
}

const ebs_ClassId& enn_MlpNet::classId() const
{
	return enn_cid( enn_MlpNet_ID );
}

void enn_MlpNet::clear()
{
	ListT::clear();
	inNodesE = 0;
}

int32 enn_MlpNet::outNodes() const
{
	// The result is 0 without layers, and also while the last layer was appended without a size.
	// In the latter case learn can take the size from its target.
	return layers() == 0 ? 0 : layer( layers() - 1 ).outNodes();
}

enn_MlpLayer& enn_MlpNet::layer( int32 indexA ) const
{
	if( indexA < 0 || indexA >= layers() )
		throw ert_RangeError( "enn_MlpLayer& enn_MlpNet::layer( int32 indexA ) const: index %i outside the %i layers", indexA, layers() );
	// Const methods get a changeable layer from here. recall needs this to reach layers that fill
	// their outputs and may create their weights on first use.
	return const_cast< enn_MlpNet* >( this )->ListT::operator[]( indexA );
}

void enn_MlpNet::inNodes( int32 nA )
{
	if( nA == inNodesE ) return;
	inNodesE = nA;
	// Only the first layer loses its weights. The inputs of later layers depend on the layers
	// before them, so they are not affected.
	if( layers() > 0 ) layer( 0 ).inNodes( nA );
}

enn_MlpLayer& enn_MlpNet::appendLayer()
{
	// The input size is taken from the predecessor at this moment, so give a layer its out nodes
	// before appending the next. For the first layer it may still be 0, and inNodes of the net
	// passes it on later.
	const int32 inL = layers() == 0 ? inNodesE : layer( layers() - 1 ).outNodes();
	enn_MlpLayer& lL = ListT::append( enn_MlpLayer() )->valueE;
	lL.inNodesE = inL;
	return lL;
}

enn_MlpLayer& enn_MlpNet::appendLayer( int32 outNodesA )
{
	enn_MlpLayer& lL = appendLayer();
	lL.outNodes( outNodesA );
	return lL;
}

const ebs_FloatArr& enn_MlpNet::recall( const ebs_Object& inObjA ) const
{
	if( layers() == 0 ) throw ert_Error( "const ebs_FloatArr& enn_MlpNet::recall( const ebs_Object& inObjA ) const: network has no layers" );
	if( outNodes() == 0 )
		throw ert_Error( "const ebs_FloatArr& enn_MlpNet::recall( const ebs_Object& inObjA ) const: network no output nodes specified (probalby untrained)" );
	const ebs_FloatArr& inL = asFloatArr( inObjA, "const ebs_FloatArr& enn_MlpNet::recall( const ebs_Object& inObjA ) const" );
	// A net without an input size adopts that of the first input it sees. Later inputs of another
	// size are then refused by the first layer.
	if( inNodesE == 0 ) const_cast< enn_MlpNet* >( this )->inNodes( inL.size() );
	const ebs_FloatArr* curL = &inL;
	// The output array of each layer is the input of the next. Because each layer has its own
	// array, all of them are still there for adapt. The result belongs to the last layer and
	// changes with the next recall.
	for( int32 iL = 0; iL < layers(); iL++ ) curL = &layer( iL ).recall( *curL );
	return *curL;
}

const ebs_FloatArr& enn_MlpNet::learn( const ebs_Object& inObjA, const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA )
{
	const ebs_FloatArr& inL = asFloatArr( inObjA, "enn_MlpNet::learn( const ebs_Object& inObjA const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA )" );
	// An open output size is taken from the target. This has to precede recall, which throws for a
	// net without output nodes.
	if( outNodes() == 0 && layers() > 0 ) layer( layers() - 1 ).outNodes( refArrA.size() );
	const ebs_FloatArr& outL = recall( inL );
	if( refArrA.size() != outL.size() )
		throw ert_Error( "enn_MlpNet::learn( const ebs_Object& inObjA const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA )refArrA.size() = '%i' differs from number of output nodes %i",
		                 refArrA.size(), outL.size() );
	ebs_FloatArr errorL;
	errorL.size( outL.size() );
	for( int32 jL = 0; jL < outL.size(); jL++ ) errorL[ jL ] = refArrA[ jL ] - outL[ jL ];
	adapt( inL, errorL, learnParamA );
	// These are the outputs from before the step, since adapt changes weights but not the output
	// arrays.
	return outL;
}

float enn_MlpNet::learn( const ebs_Object& inObjA, float refActivityA, const enn_LearnParam& learnParamA )
{
	// Unlike the array form, this one does not take the size from the target, so the last layer
	// must already have exactly one node.
	if( outNodes() != 1 )
		throw ert_Error( "enn_MlpNet::learn( const ebs_Object& inObjA float refActivityA, const enn_LearnParam& learnParamA ): number of output nodes '%i' is not 1", outNodes() );
	const ebs_FloatArr& inL = asFloatArr( inObjA, "enn_MlpNet::learn( const ebs_Object& inObjA float refActivityA, const enn_LearnParam& learnParamA )" );
	const float aL = activity( inL );
	adapt( inL, refActivityA - aL, learnParamA );
	return aL;
}

void enn_MlpNet::adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, const enn_LearnParam& learnParamA )
{
	if( bpArrA.size() != outNodes() )
		throw ert_Error( "enn_MlpNet::adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, const enn_LearnParam& learnParamA ): bpArrA.size() = '%i' differs from the number of output nodes '%i'",
		                 bpArrA.size(), outNodes() );
	if( !learnParamA.isKindOf( enn_cid( enn_MlpLearnParam_ID ) ) )
		throw ert_Error( "enn_MlpNet::adapt( const ebs_FloatArr& inArrA, const ebs_FloatArr& bpArrA, const enn_LearnParam& learnParamA ): learnParamA '%s' is of wrong type",
		                 learnParamA.classId().nameE );
	const enn_MlpLearnParam& pL = static_cast< const enn_MlpLearnParam& >( learnParamA );
	ebs_FloatArr errorL( bpArrA );
	// Goes from the last layer to the second, feeding each with the outputs its predecessor stored
	// in the last recall. In a net of 3 inputs, 4 hidden and 2 output nodes, errorL starts with 2
	// values and holds 4 after layer 1, one for each node of layer 0.
	for( int32 iL = layers() - 1; iL >= 1; iL-- ) errorL = layer( iL ).adapt( layer( iL - 1 ).outputArr, errorL, pL );
	// The first layer has no predecessor and takes the net input itself, which must be the one
	// last recalled. Its returned errors are not needed.
	layer( 0 ).adapt( inArrA, errorL, pL );
}

void enn_MlpNet::adapt( const ebs_FloatArr& inArrA, float bpValueA, const enn_LearnParam& learnParamA )
{
	if( outNodes() != 1 )
		throw ert_Error( "enn_MlpNet::adapt( const ebs_FloatArr& inArrA, float bpValueA, const enn_LearnParam& learnParamA ): number of output nodes '%i' is not 1", outNodes() );
	ebs_FloatArr bpL;
	bpL.append( bpValueA );
	adapt( inArrA, bpL, learnParamA );
}

float enn_MlpNet::batchLearn( const ebs_Object& inObjA, const ebs_FloatArrArr& refArrArrA, const ebs_FloatArr& weightArrA,
                              const enn_LearnParam& learnParamA )
{
	checkTargets( refArrArrA.size(), weightArrA.size(), "float enn_MlpNet::batchLearn( ... )" );
	return batchEpochs( weightArrA, learnParamA, [ & ]( int32 jA, const enn_MlpLearnParam& pA )
	{
		const ebs_FloatArr& refL = refArrArrA[ jA ];
		// learn has checked that target and output have the same size, so one index serves for
		// both in the sum below.
		const ebs_FloatArr& outL = learn( enn_getElement( inObjA, jA ), refL, pA );
		float sumL = 0.0f;
		for( int32 kL = 0; kL < refL.size(); kL++ ) sumL += ( refL[ kL ] - outL[ kL ] ) * ( refL[ kL ] - outL[ kL ] );
		return sumL;
	} );
}

float enn_MlpNet::batchLearn( const ebs_Object& inObjA, const ebs_FloatArr& refActivityArrA, const ebs_FloatArr& weightArrA,
                              const enn_LearnParam& learnParamA )
{
	checkTargets( refActivityArrA.size(), weightArrA.size(), "float enn_MlpNet::batchLearn( ... )" );
	return batchEpochs( weightArrA, learnParamA, [ & ]( int32 jA, const enn_MlpLearnParam& pA )
	{
		const float eL = refActivityArrA[ jA ] - learn( enn_getElement( inObjA, jA ), refActivityArrA[ jA ], pA );
		return eL * eL;
	} );
}

void enn_MlpNet::assignFast( const enn_FastMlpNet& netA )
{
	clear();
	inNodesE = netA.inNodesE;
	const int32 inL = netA.inNodesE;
	const int32 hiddenL = netA.hiddenNodesE;
	// A fast net without hidden or output nodes gives a net that has its input size but no layers.
	if( hiddenL <= 0 || netA.outNodesE <= 0 ) return;
	int32 posL = 0;
	const int32 sizesL[ 2 ][ 2 ] = { { inL, hiddenL }, { hiddenL, netA.outNodesE } };
	for( int32 lL = 0; lL < 2; lL++ )
	{
		enn_MlpLayer& layerL = appendLayer( sizesL[ lL ][ 1 ] );
		layerL.inNodesE = sizesL[ lL ][ 0 ];
		layerL.build();
		for( int32 jL = 0; jL < layerL.outNodesE; jL++ )
		{
			enn_MlpNode& nodeL = layerL.nodeArr[ jL ];
			// The order must mirror enn_FastMlpNet::assignMlp: the weights of a node, then its
			// threshold. For 2 inputs, 3 hidden nodes and 1 output, hidden node 0 takes positions
			// 0 and 1 with its threshold at 2, and the output node takes 9 to 11 with its
			// threshold at 12.
			for( int32 iL = 0; iL < layerL.inNodesE; iL++ ) nodeL.weightArr[ iL ] = netA.weightArr[ posL++ ];
			nodeL.threshold = netA.weightArr[ posL++ ];
		}
	}
}

esm_OutStream& enn_MlpNet::write( esm_OutStream& outA ) const
{
	enn_Net::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	if( !outA.isText() )
	{
		outA.write( inNodesE ).write( layers() );
		for( int32 iL = 0; iL < layers(); iL++ ) layer( iL ).write( outA );
		return outA;
	}
	outA.write( "innodes = " ).write( inNodesE ).write( "\n" );
	for( int32 iL = 0; iL < layers(); iL++ )
	{
		const enn_MlpLayer& lL = layer( iL );
		outA.write( "layer " ).write( iL ).write( ": " );
		// A prenatal layer is reduced to its node count. Its input size is not written, as
		// appendLayer derives it from the predecessor when the text is read.
		if( lL.isPrenatal() ) outA.write( "prenatal " ).write( lL.outNodes() ).write( " nodes " );
		else lL.write( outA );
		outA.write( "\n" );
	}
	return outA.write( "end_of_list\n" );
}

esm_InStream& enn_MlpNet::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readBody( inA );
	return inA;
}

// Kept apart from read because enn_FastMlpNet::read has already consumed the class id when it
// finds that the stream holds an enn_MlpNet.
void enn_MlpNet::readBody( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& enn_MlpNet::read( esm_InStream& inA )";
	clear();
	readNetPart( inA );
	ebs_version( inA, classId(), 101, true );
	if( !inA.isText() )
	{
		inA.read( inNodesE );
		const int32 countL = ebs_readCount( inA, 16, sigL );
		for( int32 iL = 0; iL < countL; iL++ ) appendLayer().read( inA );
	}
	else
	{
		inA.expect( "innodes =" );
		inA.read( inNodesE );
		for( int32 iL = 0;; iL++ )
		{
			inA.skipWhiteAndComments();
			// The end of the stream closes the list as well, so text without the end mark is
			// accepted.
			if( inA.eof() || inA.tryRead( "end_of_list" ) ) break;
			inA.expect( "layer" );
			int32 indexL = 0;
			inA.read( indexL );
			if( indexL != iL ) inA.error( "%s: layer %i found where layer %i was expected", sigL, indexL, iL );
			inA.expect( ":" );
			if( inA.tryRead( "prenatal" ) )
			{
				int32 nL = 0;
				inA.read( nL );
				inA.expect( "nodes" );
				appendLayer( nL );
			}
			else
			{
				appendLayer().read( inA );
			}
		}
	}
	// each layer is fed by the one before it
	for( int32 iL = 0; iL < layers(); iL++ )
	{
		// Each layer brings its own sizes from the stream. A layer with 5 in nodes behind one with
		// 4 out nodes is reported here instead of at the first recall.
		const int32 expectedL = iL == 0 ? inNodesE : layer( iL - 1 ).outNodes();
		if( layer( iL ).inNodes() != expectedL )
			inA.error( "%s: layer %i has %i in nodes where %i are fed to it", sigL, iL, layer( iL ).inNodes(), expectedL );
	}
}

// ---------------------------------------------------------------- enn_FastMlpNet

ebs_Object& enn_FastMlpNet::operator=( const ebs_Object& objectA )
{
	if( &objectA == this ) return *this;
	if( objectA.isKindOf( classId() ) )
	{
		const enn_FastMlpNet& nL = static_cast< const enn_FastMlpNet& >( objectA );
		inNodesE = nL.inNodesE;
		hiddenNodesE = nL.hiddenNodesE;
		outNodesE = nL.outNodesE;
		weightArr = nL.weightArr;
		// The buffers hold only results of a recall, so they are sized for the new net and not
		// copied.
		sizeBuffers();
		return *this;
	}
	if( objectA.isKindOf( enn_cid( enn_MlpNet_ID ) ) )
	{
		assignMlp( static_cast< const enn_MlpNet& >( objectA ) );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& enn_FastMlpNet::operator=( const ebs_Object& objectA )", objectA, classId() );
}

const ebs_ClassId& enn_FastMlpNet::classId() const
{
	return enn_cid( enn_FastMlpNet_ID );
}

void enn_FastMlpNet::clear()
{
	inNodesE = hiddenNodesE = outNodesE = 0;
	weightArr.clear();
	hiddenArr.clear();
	outputArr.clear();
}

void enn_FastMlpNet::sizeBuffers()
{
	hiddenArr.size( hiddenNodesE );
	outputArr.size( outNodesE );
}

void enn_FastMlpNet::checkWeights( const char* signatureA ) const
{
	// Each node has one value more than it has inputs, its threshold. With 2 inputs, 3 hidden
	// nodes and 1 output that is 3 * 3 + 1 * 4 = 13. The 64-bit arithmetic keeps large sizes from
	// wrapping, and an empty net passes with 0 weights.
	const int64 expectedL = int64( hiddenNodesE ) * ( int64( inNodesE ) + 1 ) + int64( outNodesE ) * ( int64( hiddenNodesE ) + 1 );
	if( inNodesE < 0 || hiddenNodesE < 0 || outNodesE < 0 || expectedL != int64( weightArr.size() ) )
		throw ert_Error( "%s: %i weights for in nodes %i, hidden nodes %i and out nodes %i", signatureA, weightArr.size(), inNodesE,
		                 hiddenNodesE, outNodesE );
}

void enn_FastMlpNet::assignMlp( const enn_MlpNet& netA )
{
	const char* const sigL = "ebs_Object& enn_FastMlpNet::operator=( const ebs_Object& objectA )";
	// This test and the next come before any member is changed, so a net that cannot be converted
	// leaves this one as it was.
	if( netA.layers() != 2 )
		throw ert_Error( "%s: only a network of two layers can be converted, this one has %i", sigL, netA.layers() );
	for( int32 lL = 0; lL < 2; lL++ )
		if( netA.layer( lL ).isPrenatal() ) throw ert_Error( "%s: layer %i has no weights yet (prenatal)", sigL, lL );
	const enn_MlpLayer& hiddenL = netA.layer( 0 );
	const enn_MlpLayer& outL = netA.layer( 1 );
	inNodesE = netA.inNodes();
	hiddenNodesE = hiddenL.outNodes();
	outNodesE = netA.outNodes();
	weightArr.clear();
	// Hidden layer first, then output layer, each node with its weights followed by its threshold.
	// recall and enn_MlpNet::assignFast read the array in this order.
	for( const enn_MlpLayer* layerL : { &hiddenL, &outL } )
		for( int32 jL = 0; jL < layerL->nodeArr.size(); jL++ )
		{
			weightArr.append( layerL->nodeArr[ jL ].weightArr );
			weightArr.append( layerL->nodeArr[ jL ].threshold );
		}
	checkWeights( sigL );
	sizeBuffers();
}

const ebs_FloatArr& enn_FastMlpNet::recall( const ebs_Object& inObjA ) const
{
	const char* const sigL = "const ebs_FloatArr& enn_FastMlpNet::recall( const ebs_Object& inObjA ) const";
	const ebs_FloatArr& inL = asFloatArr( inObjA, sigL );
	if( inL.size() != inNodesE ) throw ert_Error( "%s: size inObjA '%i' differs from in nodes '%i'", sigL, inL.size(), inNodesE );
	// The loops below walk the array by pointer without testing its end, and the sizes and weights
	// are public members, so their agreement is checked on each call.
	checkWeights( sigL );
	hiddenArr.size( hiddenNodesE );
	outputArr.size( outNodesE );
	const float* wL = weightArr.data();
	const float* xL = inL.data();
	for( int32 jL = 0; jL < hiddenNodesE; jL++ )
	{
		float sL = 0.0f;
		for( int32 iL = 0; iL < inNodesE; iL++ ) sL += *wL++ * xL[ iL ];
		// The value behind the weights of a node is its threshold. Reading it also moves the
		// pointer to the first weight of the next node.
		hiddenArr[ jL ] = fermi( sL - *wL++ );
	}
	const float* hL = hiddenArr.data();
	for( int32 kL = 0; kL < outNodesE; kL++ )
	{
		float sL = 0.0f;
		// wL goes on where the hidden loop stopped, which is the start of the output weights. It
		// must not be reset between the loops.
		for( int32 jL = 0; jL < hiddenNodesE; jL++ ) sL += *wL++ * hL[ jL ];
		outputArr[ kL ] = fermi( sL - *wL++ );
	}
	return outputArr;
}

// To train such a net, assign it to an enn_MlpNet, train that one and assign it back.
const ebs_FloatArr& enn_FastMlpNet::learn( const ebs_Object&, const ebs_FloatArr&, const enn_LearnParam& )
{
	throw ert_Error( "enn_FastMlpNet::learn( const ebs_Object& inObjA const ebs_FloatArr& refArrA, const enn_LearnParam& learnParamA )this network cannot be trained" );
}

float enn_FastMlpNet::learn( const ebs_Object&, float, const enn_LearnParam& )
{
	throw ert_Error( "enn_FastMlpNet::learn( const ebs_Object& inObjA float refActivityA, const enn_LearnParam& learnParamA ): this network cannot be trained" );
}

esm_OutStream& enn_FastMlpNet::write( esm_OutStream& outA ) const
{
	enn_Net::write( outA );
	writeNamedVersion( outA, "enn_FastMlpNet", 100 );
	if( !outA.isText() )
	{
		outA.write( inNodesE ).write( hiddenNodesE ).write( outNodesE );
		weightArr.write( outA );
		return outA;
	}
	outA.write( "in nodes =     " ).write( inNodesE ).write( "\n" );
	outA.write( "hidden nodes = " ).write( hiddenNodesE ).write( "\n" );
	outA.write( "out nodes =    " ).write( outNodesE ).write( "\n" );
	outA.write( "weight arr =   " );
	weightArr.write( outA );
	return outA.write( "\n" );
}

esm_InStream& enn_FastMlpNet::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& enn_FastMlpNet::read( esm_InStream& inA )";
	// Reads the class id itself because two kinds of object are accepted: its own and an
	// enn_MlpNet, which is read into a temporary net and then converted. The limits of assignMlp
	// apply there, so that net needs two built layers.
	ebs_ClassId cidL;
	cidL.read( inA );
	if( cidL.idE == enn_MlpNet_ID )
	{
		enn_MlpNet netL;
		netL.readBody( inA );
		assignMlp( netL );
		return inA;
	}
	if( cidL.idE != enn_FastMlpNet_ID ) throw ert_Error( "%s: cannot read object '%s'", sigL, cidL.nameE != nullptr ? cidL.nameE : "?" );
	readNetPart( inA );
	readNamedVersion( inA, "enn_FastMlpNet version =", 100, classId() );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "in nodes =" );
	inA.read( inNodesE );
	if( textL ) inA.expect( "hidden nodes =" );
	inA.read( hiddenNodesE );
	if( textL ) inA.expect( "out nodes =" );
	inA.read( outNodesE );
	if( textL ) inA.expect( "weight arr =" );
	weightArr.read( inA );
	try
	{
		checkWeights( sigL );
	}
	catch( const ert_Error& errorA )
	{
		// Empties the net so that no half-valid mix of sizes and weights remains, then reports the
		// problem through the stream. The text is passed as an argument, not as the format, so a
		// percent sign in it does no harm.
		clear();
		inA.error( "%s", errorA.message() );
	}
	sizeBuffers();
	return inA;
}
