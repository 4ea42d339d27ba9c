// The neural-net library: the net framework (factory, sample access, weighted error, parameter
// records), multi-layer perceptrons (recall, back-propagation, batch training, stream forms, the
// fast two-layer form) and the boosted classifier.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "enn_Boost.h"
#include "enn_Init.h"
#include "enn_Mlp.h"
#include "ets_Matrices.h"
#include "python_oracle.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class NeuralNetTest : public InitAllTest
	{
	};

	ebs_FloatArr arr( std::initializer_list< float > valuesA )
	{
		ebs_FloatArr aL;
		for( float fL : valuesA ) aL.append( fL );
		return aL;
	}

	// Each inner list becomes one sample, so the index of a row is also the index of its target
	// and its weight.
	ebs_FloatArrArr samples( std::initializer_list< std::initializer_list< float > > rowsA )
	{
		ebs_FloatArrArr sL;
		for( auto rowL : rowsA ) sL.append( arr( rowL ) );
		return sL;
	}

	// With the default arguments decay and momentum drop out, and a learn step is the plain
	// gradient step.
	enn_MlpLearnParam learnRate( float etaA, float decayA = 0.0f, float momentumA = 0.0f )
	{
		enn_MlpLearnParam pL;
		pL.learnFactor = etaA;
		pL.decayFactor = decayA;
		pL.momentumFactor = momentumA;
		return pL;
	}

	/** a built net with the given layer sizes; node weights from fillA( layer, node, input ),
	 *  the thresholds from fillA( layer, node, -1 ) */
	enn_MlpNet buildNet( const std::vector< int32 >& sizesA, const std::function< float( int, int, int ) >& fillA )
	{
		enn_MlpNet nL;
		nL.inNodes( sizesA[ 0 ] );
		for( size_t lL = 1; lL < sizesA.size(); lL++ )
		{
			enn_MlpLayer& layerL = nL.appendLayer( sizesA[ lL ] );
			// A layer that was just appended holds no nodes yet; build() creates them, and without
			// it the accesses to nodeArr below would have nothing to index.
			layerL.build();
			for( int32 jL = 0; jL < layerL.outNodes(); jL++ )
			{
				// The layer number given to fillA counts from 1, because sizesA[ 0 ] is the number
				// of in nodes. The weights of layer( 0 ) therefore come from fillA( 1, node, input
				// ).
				for( int32 iL = 0; iL < layerL.inNodes(); iL++ ) layerL.nodeArr[ jL ].weightArr[ iL ] = fillA( int( lL ), jL, iL );
				layerL.nodeArr[ jL ].threshold = fillA( int( lL ), jL, -1 );
			}
		}
		return nL;
	}

	// Gives repeatable weights of mixed sign between -2.5 and 2.5. A threshold is asked for with
	// input -1; the + 2 gives it a term of its own, e.g. layer 1, node 0, input -1 is 2.5 * sin(
	// 2.07 ), about 2.2.
	float chosenWeight( int layerA, int nodeA, int inputA )
	{
		return std::sin( 1.7f * float( layerA ) + 0.9f * float( nodeA ) + 0.37f * float( inputA + 2 ) ) * 2.5f;
	}

	template< class T > T roundTrip( const ebs_Object& objA, esm_IOType typeA )
	{
		return fromData< T >( toText( objA, typeA ), typeA );
	}
}

TEST_F( NeuralNetTest, FactoryCreatesTheConcreteClassesOnly )
{
	// The loop needs the ids from enn_MlpNode_ID to enn_AdaBoostParam_ID to be without gaps and
	// every class in that range to be creatable. Each object belongs to the caller, hence the
	// delete.
	for( uint32 idL = enn_MlpNode_ID; idL <= enn_AdaBoostParam_ID; idL++ )
	{
		ebs_Object* objL = enn_create( idL );
		ASSERT_NE( objL, nullptr );
		EXPECT_EQ( objL->classId().idE, idL );
		delete objL;
	}
	EXPECT_EQ( errorOf( [] { delete enn_create( enn_Net_ID ); } ),
	           "ert_Error ebs_Object* enn_create( uint32 classIdA ): creation of class 'enn_Net' is disabled or not implemented" );
	// 0xD00E is 53262 in decimal, the form used in the message.
	EXPECT_EQ( errorOf( [] { delete enn_create( 0xD00E ); } ),
	           "ert_Error ebs_Object* enn_create( uint32 classIdA ): cannot create class of type number '53262' class is not registred" );
}

TEST_F( NeuralNetTest, SampleElementsOfEveryArrayKind )
{
	ebs_FloatArrArr faaL = samples( { { 1, 2 }, { 3, 4 } } );
	ets_FloatVecArr vaL( 2 );
	// Only the second vector gets a value, so the test may read element 1 of this array but not
	// the first value of element 0.
	vaL[ 1 ].append( 7 );
	ebs_ObjectArr oaL;
	oaL.append() = arr( { 5 } );
	oaL.append() = arr( { 6 } );
	ebs_ObjectList olL;
	olL.append() = arr( { 8 } );
	olL.append() = arr( { 9 } );
	// The elements come back as general objects; the cast is valid because each array here was
	// filled with float arrays.
	auto firstOf = []( const ebs_Object& oA ) { return static_cast< const ebs_FloatArr& >( oA )[ 0 ]; };
	EXPECT_EQ( firstOf( enn_getElement( faaL, 1 ) ), 3 );
	EXPECT_EQ( firstOf( enn_getElement( vaL, 1 ) ), 7 );
	EXPECT_EQ( firstOf( enn_getElement( oaL, 1 ) ), 6 );
	EXPECT_EQ( firstOf( enn_getElement( olL, 1 ) ), 9 );
	EXPECT_EQ( firstOf( enn_getElement( olL, 0 ) ), 8 );

	EXPECT_EQ( errorOf( [] { enn_getElement( arr( { 1 } ), 0 ); } ),
	           "ert_Error const ebs_Object& enn_getElement( const ebs_Object& arrA, int32 indexA ):\narrA (ebs_FloatArr) is not a recognized array type" );
	bool rangeL = false;
	try
	{
		enn_getElement( faaL, 2 );
	}
	catch( const ert_RangeError& )
	{
		// Only the range error is caught. Any other exception leaves the test body and fails the
		// test, so the type of the error is checked too.
		rangeL = true;
	}
	EXPECT_TRUE( rangeL );
}

TEST_F( NeuralNetTest, WeightedErrorCountsTheMisclassifiedWeight )
{
	// EchoNet answers with the first input value, as the last line of this test shows, so the
	// activities can be read directly from the samples.
	EchoNet netL;
	ebs_FloatArrArr inL = samples( { { 0.9f }, { 0.6f }, { 0.2f }, { 0.5f } } );
	// The activities 0.9, 0.6 and 0.2 meet the targets 1, 0 and 1: the second and third are wrong,
	// and 0.3 + 0.5 = 0.8. The fourth sample has no target here and does not count.
	EXPECT_FLOAT_EQ( enn_weightedError( netL, inL, arr( { 1, 0, 1 } ), arr( { 0.2f, 0.3f, 0.5f } ), 0.5f ), 0.8f );
	// an activity of exactly 0.5 counts as negative
	EXPECT_FLOAT_EQ( enn_weightedError( netL, inL, arr( { 1, 0, 1, 1 } ), arr( { 0, 0, 0, 0.25f } ), 0.5f ), 0.25f );
	EXPECT_EQ( netL.activity( arr( { 0.6f, 3 } ) ), 0.6f );
}

TEST_F( NeuralNetTest, UnweightedBatchUsesEqualWeights )
{
	EchoNet netL;
	enn_MlpLearnParam pL;
	netL.batchLearn( samples( { { 1 }, { 2 }, { 3 }, { 4 } } ), arr( { 1, 0, 1, 0 } ), pL );
	// Four samples share a total weight of 1, so the weighted form is called with 1 / 4 for each.
	EXPECT_EQ( toText( netL.lastWeights ), toText( arr( { 0.25f, 0.25f, 0.25f, 0.25f } ) ) );
	enn_MlpNode nodeL;
	// Targets given as arrays, one per sample, select another form of batchLearn, which a single
	// node does not offer.
	EXPECT_NE( errorOf( [ & ] { nodeL.batchLearn( samples( { { 1 } } ), samples( { { 1 } } ), pL ); } ).find( "Function is not available in enn_MlpNode" ),
	           std::string::npos );
}

TEST_F( NeuralNetTest, ParameterRecordsRoundTripAndReadOldData )
{
	enn_TrainParam tL;
	tL.noImproveEpochs = 7;
	tL.maxEpochs = 900;
	tL.minError = 0.125f;
	tL.testFraction = 0.5f;
	tL.shuffle = false;
	enn_ActivityScheme sL;
	sL.posDistance = 1.5f;
	sL.negDistance = 4;
	sL.patternType = 2;
	sL.positions = 9;
	sL.borderDistance = 0.75f;
	enn_MlpLearnParam lL = learnRate( 0.2f, 0.01f, 0.5f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_TRUE( roundTrip< enn_TrainParam >( tL, typeL ) == tL );
		EXPECT_TRUE( roundTrip< enn_ActivityScheme >( sL, typeL ) == sL );
		EXPECT_TRUE( roundTrip< enn_MlpLearnParam >( lL, typeL ) == lL );
	}
	// Guards the comparisons above: an operator== that returned true for everything would fail
	// here.
	EXPECT_FALSE( roundTrip< enn_TrainParam >( enn_TrainParam(), esm_IO_ASCII ) == tL );

	// Version 1.00 ends after the minimum error. The two items it lacks must come out as 0.25 and
	// true, not undefined.
	enn_TrainParam oldL = fromData< enn_TrainParam >( "enn_TrainParam enn_TrainParam version = 1.00\nno improve epochs = 3\nmax epochs = 4\nmin error = 0.5\n" );
	EXPECT_EQ( oldL.noImproveEpochs, 3 );
	EXPECT_EQ( oldL.maxEpochs, 4 );
	EXPECT_EQ( oldL.minError, 0.5f );
	EXPECT_EQ( oldL.testFraction, 0.25f );
	EXPECT_TRUE( oldL.shuffle );

	EXPECT_EQ( enn_activatorType( "enn_Z_ACTIVATOR" ), 2 );
	EXPECT_EQ( errorOf( [] { enn_activatorType( "enn_X_ACTIVATOR" ); } ), "ert_Error enn_activatorType( ebs_String stringA ): invalid string 'enn_X_ACTIVATOR'" );
	// Data with a version newer than the class knows are refused, since their layout cannot be
	// known.
	EXPECT_NE( errorOf( [] { fromData< enn_MlpLearnParam >( "enn_MlpLearnParam enn_LearnParam version = 1.01\n" ); } ).find( "Detected data block with higher version number" ),
	           std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { tL = static_cast< const ebs_Object& >( sL ); } ),
	           "ert_Error ebs_Object& enn_TrainParam::operator=( const ebs_Object& objectA ): cannot convert class 'enn_ActivityScheme&' into 'enn_TrainParam&'" );
}

TEST_F( NeuralNetTest, RandomWeightsFollowTheShiftRegister )
{
	enn_MlpNode nodeL;
	nodeL.inNodes( 5 );
	// randomize() returns the state of the register after the last weight. Handing it on makes
	// several nodes draw from one sequence instead of repeating the same weights.
	const int32 nextL = nodeL.randomize( 4660 );
	// Six numbers are requested: five for the weights of the first node and the sixth for the node
	// that continues from the returned state.
	auto rowsL = pythonRows( "lfsr_weights.py", "4660 6" );
	ASSERT_EQ( rowsL.size(), 1u );
	for( int32 iL = 0; iL < 5; iL++ )
	{
		EXPECT_EQ( nodeL.weightArr[ iL ], float( rowsL[ 0 ][ iL ] ) );
		EXPECT_GE( nodeL.weightArr[ iL ], -1.0f );
		EXPECT_LT( nodeL.weightArr[ iL ], 1.0f );
	}
	// the state goes on to the next node
	enn_MlpNode secondL;
	secondL.inNodes( 1 );
	secondL.randomize( nextL );
	EXPECT_EQ( secondL.weightArr[ 0 ], float( rowsL[ 0 ][ 5 ] ) );
	// state 0 is taken as 1
	enn_MlpNode zeroL, oneL;
	zeroL.inNodes( 3 );
	oneL.inNodes( 3 );
	// A shift register that holds only zeros stays at zero, so the seed 0 needs a replacement.
	zeroL.randomize( 0 );
	oneL.randomize( 1 );
	EXPECT_EQ( toText( zeroL.weightArr ), toText( oneL.weightArr ) );
}

TEST_F( NeuralNetTest, NodeActivityAndOneLearnStep )
{
	enn_MlpNode nodeL;
	nodeL.weightArr = arr( { 1, 1 } );
	EXPECT_EQ( nodeL.activity( arr( { 2, -2 } ) ), 0.5f );
	// The activity is limited to the range from 0.00001 to 0.99999. The factor a * ( 1 - a ) in
	// the learn step thus does not become 0, even for a sum of 20 or -30.
	EXPECT_EQ( nodeL.activity( arr( { 20, 0 } ) ), 0.99999f );
	EXPECT_EQ( nodeL.activity( static_cast< const ebs_Object& >( arr( { -30, 0 } ) ) ), 0.00001f );

	nodeL.weightArr = arr( { 0.5f, -0.25f } );
	nodeL.threshold = 0.1f;
	const ebs_FloatArr xL = arr( { 1.5f, 2 } );
	const float aL = nodeL.activity( xL );
	const float etaL = 0.3f;
	// The delta is ( target - a ) * a * ( 1 - a ) with target 1. The mix of float and double is
	// part of the expected value, since the comparison allows a difference of only 1e-7.
	const float deltaL = float( double( ( 1.0f - aL ) * aL ) * ( 1.0 - double( aL ) ) );
	const float returnedL = nodeL.learn( xL, 1.0f, learnRate( etaL ) );
	// learn() returns the activity from before the update, so a training loop gets the error of a
	// sample without a second recall.
	EXPECT_EQ( returnedL, aL );
	EXPECT_NEAR( nodeL.weightArr[ 0 ], 0.5f + etaL * deltaL * 1.5f, 1e-7 );
	EXPECT_NEAR( nodeL.weightArr[ 1 ], -0.25f + etaL * deltaL * 2.0f, 1e-7 );
	// The threshold is subtracted from the weighted sum, here 0.75 - 0.5 - 0.1 = 0.15. It
	// therefore changes with the opposite sign of the weights.
	EXPECT_NEAR( nodeL.threshold, 0.1f - etaL * deltaL, 1e-7 );
	// the update moves the output towards the target
	EXPECT_GT( nodeL.activity( xL ), aL );

	// The general parameter class has no learn factor to offer; the node converts it to
	// enn_MlpLearnParam, and that assignment raises the error.
	EXPECT_NE( errorOf( [ & ] { nodeL.learn( xL, 1.0f, enn_LearnParam() ); } ).find( "enn_MlpLearnParam::operator=" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { nodeL.activity( arr( { 1 } ) ); } ), "" );
}

TEST_F( NeuralNetTest, MomentumAndDecayEnterTheUpdate )
{
	enn_MlpNode nodeL;
	nodeL.weightArr = arr( { 0.5f } );
	const ebs_FloatArr xL = arr( { 1 } );
	const enn_MlpLearnParam pL = learnRate( 0.5f, 0.1f, 0.5f );
	const float a1L = nodeL.activity( xL );
	nodeL.learn( xL, 1.0f, pL );
	const float step1L = 0.5f * float( double( ( 1.0f - a1L ) * a1L ) * ( 1.0 - double( a1L ) ) );
	// The input is 1, so the gradient step is just factor times delta. Decay takes 0.1 of the old
	// weight, not of the new one.
	const float w1L = 0.5f + step1L - 0.1f * 0.5f;
	EXPECT_NEAR( nodeL.weightArr[ 0 ], w1L, 1e-7 );
	const float t1L = nodeL.threshold;
	// The threshold was 0 before this step, so decay adds nothing to it yet.
	EXPECT_NEAR( t1L, -step1L, 1e-7 );
	const float a2L = nodeL.activity( xL );
	nodeL.learn( xL, 1.0f, pL );
	const float step2L = 0.5f * float( double( ( 1.0f - a2L ) * a2L ) * ( 1.0 - double( a2L ) ) );
	// Momentum repeats half of the previous gradient step only. The decay part of step 1 is not
	// carried over, otherwise the expected weight would be smaller.
	EXPECT_NEAR( nodeL.weightArr[ 0 ], w1L + step2L - 0.1f * w1L + 0.5f * step1L, 1e-6 );
	EXPECT_NEAR( nodeL.threshold, t1L - ( step2L + 0.5f * step1L + 0.1f * t1L ), 1e-6 );
}

TEST_F( NeuralNetTest, ThreeLayerRecallAgreesWithNumpy )
{
	const std::vector< int32 > sizesL = { 3, 4, 3, 2 };
	// The last four numbers repeat sizesL, so both must be changed together.
	std::string argsL = "3 3 4 3 2";
	for( size_t lL = 1; lL < sizesL.size(); lL++ )
		for( int jL = 0; jL < sizesL[ lL ]; jL++ )
		{
			for( int iL = 0; iL < sizesL[ lL - 1 ]; iL++ ) argsL += " " + std::to_string( chosenWeight( int( lL ), jL, iL ) );
			// Each node is sent as its input weights followed by its threshold. The script depends
			// on this order, as the arguments carry no labels.
			argsL += " " + std::to_string( chosenWeight( int( lL ), jL, -1 ) );
		}
	// std::to_string keeps six decimals: the net takes the same rounded weights
	enn_MlpNet netL = buildNet( sizesL, []( int lA, int jA, int iA ) { return std::stof( std::to_string( chosenWeight( lA, jA, iA ) ) ); } );
	std::vector< ebs_FloatArr > inputsL = { arr( { 0.1f, -0.7f, 1.3f } ), arr( { 2, 0.5f, -1 } ), arr( { -3, 4, 0.25f } ), arr( { 0, 0, 0 } ) };
	for( const ebs_FloatArr& xL : inputsL )
		for( int32 iL = 0; iL < 3; iL++ ) argsL += " " + std::to_string( xL[ iL ] );
	auto rowsL = pythonRows( "mlp_forward.py", argsL );
	ASSERT_EQ( rowsL.size(), inputsL.size() );
	for( size_t kL = 0; kL < inputsL.size(); kL++ )
	{
		const ebs_FloatArr& outL = netL.recall( inputsL[ kL ] );
		ASSERT_EQ( outL.size(), 2 );
		for( int32 jL = 0; jL < 2; jL++ ) EXPECT_NEAR( outL[ jL ], rowsL[ kL ][ jL ], 2e-6 ) << "input " << kL;
		// With several out nodes activity() reports the first one.
		EXPECT_EQ( netL.activity( inputsL[ kL ] ), netL.recall( inputsL[ kL ] )[ 0 ] );
	}
	// A single target value cannot train two out nodes, so learn() refuses this net.
	EXPECT_EQ( errorOf( [ & ] { netL.learn( inputsL[ 0 ], 1.0f, learnRate( 0.1f ) ); } ),
	           "ert_Error enn_MlpNet::learn( const ebs_Object& inObjA float refActivityA, const enn_LearnParam& learnParamA ): number of output nodes '2' is not 1" );
}

TEST_F( NeuralNetTest, BackPropagationSeparatesXor )
{
	enn_MlpNet netL;
	netL.inNodes( 2 );
	// A single layer cannot separate XOR, hence the four hidden nodes. The layers are appended
	// without build(), so their weights are first made when the net is used.
	netL.appendLayer( 4 );
	netL.appendLayer( 1 );
	const ebs_FloatArrArr xL = samples( { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } } );
	const float tL[ 4 ] = { 0, 1, 1, 0 };
	auto errorL = [ & ]
	{
		float eL = 0.0f;
		for( int32 jL = 0; jL < 4; jL++ ) eL += ( tL[ jL ] - netL.activity( xL[ jL ] ) ) * ( tL[ jL ] - netL.activity( xL[ jL ] ) );
		return eL;
	};
	const float startL = errorL();
	const enn_MlpLearnParam pL = learnRate( 2.0f, 0.0f, 0.5f );
	// Samples are learned one at a time in a fixed order, 4000 rounds of 4 steps.
	for( int32 epochL = 0; epochL < 4000; epochL++ )
		for( int32 jL = 0; jL < 4; jL++ ) netL.learn( xL[ jL ], tL[ jL ], pL );
	EXPECT_LT( errorL(), startL );
	// A smaller error alone would not prove separation, so each output must also lie on the right
	// side of 0.5.
	for( int32 jL = 0; jL < 4; jL++ ) EXPECT_EQ( netL.activity( xL[ jL ] ) > 0.5f, tL[ jL ] > 0.5f ) << "sample " << jL;
}

TEST_F( NeuralNetTest, BatchTrainingEndsWhenTheErrorStopsFalling )
{
	const ebs_FloatArrArr xL = samples( { { 1, 0 }, { 0, 1 }, { 1, 1 } } );
	const ebs_FloatArr tL = arr( { 1, 0, 1 } );
	const ebs_FloatArr wL = arr( { 0.5f, 0.25f, 0.25f } );
	enn_MlpNet netL = buildNet( { 2, 1 }, chosenWeight );
	float expectedL = 0.0f;
	// The error of an epoch is the sum of weight * ( target - activity )^2. It is computed before
	// the training call, with the weights the net starts from.
	for( int32 jL = 0; jL < 3; jL++ ) expectedL += wL[ jL ] * ( tL[ jL ] - netL.activity( xL[ jL ] ) ) * ( tL[ jL ] - netL.activity( xL[ jL ] ) );
	const std::string beforeL = toText( netL );
	// learn factor 0: nothing changes, the second epoch's error equals the first
	EXPECT_FLOAT_EQ( netL.batchLearn( xL, tL, wL, learnRate( 0.0f ) ), expectedL );
	EXPECT_EQ( toText( netL ), beforeL );

	// a learning batch lowers the error
	const float trainedL = netL.batchLearn( xL, tL, wL, learnRate( 1.0f ) );
	EXPECT_LT( trainedL, expectedL );

	// a target that is not a number ends the loop instead of running for ever
	EXPECT_TRUE( std::isnan( netL.batchLearn( xL, arr( { 1, NAN, 1 } ), wL, learnRate( 0.5f ) ) ) );
	enn_MlpNode nodeL;
	nodeL.weightArr = arr( { 1, -1 } );
	EXPECT_TRUE( std::isnan( nodeL.batchLearn( xL, arr( { NAN, 0, 1 } ), wL, learnRate( 0.5f ) ) ) );
}

TEST_F( NeuralNetTest, PrenatalLayersGetTheSameWeightsOnEveryRead )
{
	const std::string textL =
	    "enn_MlpNet 1.01\n1.01\ninnodes = 10\nlayer 0: prenatal 5 nodes \nlayer 1: prenatal 1 nodes \nend_of_list\n";
	ebs_FloatArr xL;
	for( int32 iL = 0; iL < 10; iL++ ) xL.append( 0.1f * float( iL ) - 0.3f );
	enn_MlpNet aL = fromData< enn_MlpNet >( textL );
	enn_MlpNet bL = fromData< enn_MlpNet >( textL );
	ASSERT_EQ( aL.layers(), 2 );
	// This must be checked before activity() is called, because the first use of the net builds
	// its layers.
	EXPECT_TRUE( aL.layer( 0 ).isPrenatal() );
	EXPECT_EQ( aL.layer( 0 ).inNodes(), 10 );
	EXPECT_EQ( aL.layer( 0 ).outNodes(), 5 );
	EXPECT_EQ( aL.activity( xL ), bL.activity( xL ) );
	// The recall above has turned the layer into a built one with 5 nodes of 10 weights each.
	ASSERT_FALSE( aL.layer( 0 ).isPrenatal() );
	ASSERT_EQ( aL.layer( 0 ).nodeArr[ 4 ].weightArr.size(), 10 );
	EXPECT_EQ( toText( aL ), toText( bL ) );
	// every layer starts from the same seed
	enn_MlpNode firstL;
	firstL.inNodes( 10 );
	firstL.randomize( 4660 );
	EXPECT_EQ( toText( aL.layer( 0 ).nodeArr[ 0 ].weightArr ), toText( firstL.weightArr ) );
	// Layer 1 has 5 in nodes and layer 0 has 10, so the arrays differ in length; the first weight
	// is enough to show the common seed.
	EXPECT_EQ( aL.layer( 1 ).nodeArr[ 0 ].weightArr[ 0 ], firstL.weightArr[ 0 ] );
}

TEST_F( NeuralNetTest, NetStreamFormsRoundTrip )
{
	enn_MlpNet netL = buildNet( { 3, 2, 1 }, chosenWeight );
	// This layer is not built, so the net written holds two built layers and a prenatal one, and
	// both forms go through the streams together.
	netL.appendLayer( 2 );
	const ebs_FloatArr xL = arr( { 0.4f, -0.2f, 0.9f } );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		enn_MlpNet readL = roundTrip< enn_MlpNet >( netL, typeL );
		ASSERT_EQ( readL.layers(), 3 );
		EXPECT_TRUE( readL.layer( 2 ).isPrenatal() );
		EXPECT_EQ( toText( readL ), toText( netL ) );
		// The recall runs on a copy, because it would build the prenatal layer and netL has to
		// remain unchanged for the second stream form.
		enn_MlpNet copyL( netL );
		EXPECT_EQ( toText( readL.recall( xL ) ), toText( copyL.recall( xL ) ) );
	}
	const std::string textL = toText( buildNet( { 1, 1 }, chosenWeight ) );
	EXPECT_NE( textL.find( "innodes = 1\nlayer 0: enn_MlpLayer 1.02  innodes = 1 outnodes = 1\nnode 0: enn_MlpNode 1.01\nthreshold =" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "end_of_list\n" ), std::string::npos );

	// old node data with an activator type, and an old layer
	enn_MlpNode oldL = fromData< enn_MlpNode >( "enn_MlpNode 1.00\nactivator type = enn_S_ACTIVATOR\nthreshold = 0.5\nweight arr = " + toText( arr( { 2, 3 } ) ) );
	EXPECT_EQ( oldL.threshold, 0.5f );
	EXPECT_EQ( oldL.weightArr.size(), 2 );
}

TEST_F( NeuralNetTest, DamagedLayersAndFastNetsAreRefused )
{
	enn_MlpNet netL = buildNet( { 2, 2, 1 }, chosenWeight );
	// a layer whose node count differs from its out nodes
	std::string binL = toText( netL.layer( 0 ), esm_IO_BINARY );
	// The copy is damaged, not the net, since layer( 0 ) is needed intact again further down.
	enn_MlpLayer layerL = netL.layer( 0 );
	layerL.outNodesE = 3;
	EXPECT_NE( errorOf( [ & ] { toText( layerL, esm_IO_BINARY ); } ).find( "nodeArrE.size() '2' != outNodesE '3'" ),
	           std::string::npos );
	// the binary form with out nodes 2 but node count 3 (header 6 bytes, then version, in, out, count)
	std::string badL = binL;
	// Three values of 4 bytes follow the header, so the count begins at 6 + 3 * 4 = 18.
	badL[ 18 ] = 3;
	EXPECT_NE( errorOf( [ & ] { fromData< enn_MlpLayer >( badL, esm_IO_BINARY ); } ), "" );
	// The same data without the changed byte must be accepted, which shows that the refusal above
	// is due to the count alone.
	EXPECT_EQ( errorOf( [ & ] { fromData< enn_MlpLayer >( binL, esm_IO_BINARY ); } ), "" );
	// a node with fewer weights than the layer's in nodes
	enn_MlpLayer shortL = netL.layer( 0 );
	// The number of nodes is still right, so the layer can be written; the short weight array is
	// found on reading.
	shortL.nodeArr[ 1 ].weightArr = arr( { 1 } );
	EXPECT_NE( errorOf( [ & ] { fromData< enn_MlpLayer >( toText( shortL ) ); } ).find( "node 1 has 1 weights for innodes '2'" ), std::string::npos );

	// a layer that is not fed by the one before it
	const std::string chainL = "enn_MlpNet 1.01\n1.01\ninnodes = 3\nlayer 0: prenatal 2 nodes \nlayer 1: " +
	                           toText( buildNet( { 5, 1 }, chosenWeight ).layer( 0 ) ) + "\nend_of_list\n";
	EXPECT_NE( errorOf( [ & ] { fromData< enn_MlpNet >( chainL ); } ).find( "layer 1 has 5 in nodes where 2 are fed to it" ), std::string::npos );

	enn_FastMlpNet fastL;
	fastL = netL;
	enn_FastMlpNet cutL = fastL;
	// A full set is 2 * ( 2 + 1 ) + 1 * ( 2 + 1 ) = 9 weights; one less gives the 8 in the
	// message.
	cutL.weightArr.size( cutL.weightArr.size() - 1, true );
	EXPECT_NE( errorOf( [ & ] { fromData< enn_FastMlpNet >( toText( cutL ) ); } ).find( "8 weights for in nodes 2, hidden nodes 2 and out nodes 1" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fastL.recall( arr( { 1, 2, 3 } ) ); } ).find( "differs from in nodes '2'" ), std::string::npos );
}

TEST_F( NeuralNetTest, FastNetConvertsTwoLayerNetsOnly )
{
	enn_MlpNet twoL = buildNet( { 3, 4, 2 }, chosenWeight );
	enn_FastMlpNet fastL;
	fastL = twoL;
	// All weights lie in one array, with one more per node for the threshold: 4 hidden nodes with
	// 3 + 1 and 2 out nodes with 4 + 1 make 26.
	EXPECT_EQ( fastL.weightArr.size(), 4 * 4 + 2 * 5 );
	const std::vector< ebs_FloatArr > inputsL = { arr( { 0.1f, -0.7f, 1.3f } ), arr( { 2, 0.5f, -1 } ), arr( { -6, 4, 0.25f } ) };
	enn_MlpNet backL;
	backL = fastL;
	for( const ebs_FloatArr& xL : inputsL )
	{
		const ebs_FloatArr& outL = fastL.recall( xL );
		const ebs_FloatArr& refL = twoL.recall( xL );
		// The fast recall may differ in the last digits, so it is compared with a tolerance. The
		// net converted back must agree exactly, since the conversion only moves the weights.
		for( int32 kL = 0; kL < 2; kL++ ) EXPECT_NEAR( outL[ kL ], refL[ kL ], 1e-6 );
		EXPECT_EQ( toText( backL.recall( xL ) ), toText( twoL.recall( xL ) ) );
	}
	// a fast net read from the data of a two-layer perceptron
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The reader looks at the class found in the data and converts a perceptron net on the
		// fly, so stored nets can be loaded directly into the fast form.
		enn_FastMlpNet readL = fromData< enn_FastMlpNet >( toText( twoL, typeL ), typeL );
		EXPECT_EQ( toText( readL.weightArr ), toText( fastL.weightArr ) );
		EXPECT_EQ( toText( roundTrip< enn_FastMlpNet >( fastL, typeL ) ), toText( fastL ) );
	}
	enn_MlpNet threeL = buildNet( { 3, 4, 2, 1 }, chosenWeight );
	EXPECT_NE( errorOf( [ & ] { fastL = threeL; } ).find( "only a network of two layers can be converted, this one has 3" ), std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { fromData< enn_FastMlpNet >( toText( enn_MlpNode() ) ); } ),
	           "ert_Error esm_InStream& enn_FastMlpNet::read( esm_InStream& inA ): cannot read object 'enn_MlpNode'" );
	EXPECT_EQ( errorOf( [ & ] { fastL.learn( inputsL[ 0 ], 1.0f, learnRate( 1 ) ); } ),
	           "ert_Error enn_FastMlpNet::learn( const ebs_Object& inObjA float refActivityA, const enn_LearnParam& learnParamA ): this network cannot be trained" );
}

// ---------------------------------------------------------------- boosted classifier

namespace
{
	/** a one-input node with fixed weight and threshold, trained with learn factor 0 (so it never changes) */
	enn_AdaBoostParam fixedStump( float weightA, float thresholdA, int32 maxA )
	{
		enn_MlpNode nodeL;
		nodeL.weightArr = arr( { weightA } );
		nodeL.threshold = thresholdA;
		enn_AdaBoostParam pL;
		pL.maxClassifiers = maxA;
		pL.seedNetwork = nodeL;
		pL.seedLearnParam = learnRate( 0.0f );
		return pL;
	}
}

TEST_F( NeuralNetTest, BoostingStartWeightsAndWeakNets )
{
	// Each class gets half of the total weight: 0.5 / 2 = 0.25 for a positive and 0.5 / 4 = 0.125
	// for a negative.
	EXPECT_EQ( toText( enn_BoostedClassifier::balancedWeights( arr( { 1, 1, 0, 0, 0, 0 } ) ) ),
	           toText( arr( { 0.25f, 0.25f, 0.125f, 0.125f, 0.125f, 0.125f } ) ) );
	// no negatives: equal weights instead of a division by zero
	EXPECT_EQ( toText( enn_BoostedClassifier::balancedWeights( arr( { 1, 1, 1, 1 } ) ) ), toText( arr( { 0.25f, 0.25f, 0.25f, 0.25f } ) ) );

	const ebs_FloatArrArr xL = samples( { { 1 }, { -1 }, { 1 }, { -1 } } );
	const ebs_FloatArr tL = arr( { 1, 1, 0, 0 } );
	struct Case
	{
		const char* nameE;
		ebs_FloatArrArr inE;
		int32 maxE;
		int32 keptE;
		float alphaE;
		float resultE;
	};
	// The weight of a net is alpha = 0.5 * ln( ( 1 - error ) / error ): 0 for an error of 0.5 and
	// about -0.55 for 0.75. Each of the four samples starts with 0.25.
	const Case casesL[] =
	{
		// no nets: the error of activity 0 everywhere, the positives' start weight
		{ "max 0", xL, 0, 0, 0.0f, 0.5f },
		// x > 0 gets half of the weight wrong: alpha 0, kept with min weight 0
		{ "error 0.5", xL, 1, 1, 0.0f, 0.5f },
		// three of four wrong: negative alpha ends the training before the net is kept
		{ "error 0.75", samples( { { -1 }, { -1 }, { 1 }, { -1 } } ), 3, 0, 0.0f, 0.5f },
	};
	for( const Case& cL : casesL )
	{
		enn_BoostedClassifier bL;
		const float resultL = bL.train( cL.inE, tL, fixedStump( 1, 0, cL.maxE ) );
		EXPECT_FLOAT_EQ( resultL, cL.resultE ) << cL.nameE;
		// classifierArr and weightArr run in parallel, one weight per kept net, so their sizes
		// must agree.
		ASSERT_EQ( bL.classifierArr.size(), cL.keptE ) << cL.nameE;
		ASSERT_EQ( bL.weightArr.size(), cL.keptE ) << cL.nameE;
		if( cL.keptE > 0 )
		{
			EXPECT_EQ( bL.weightArr[ 0 ], cL.alphaE ) << cL.nameE;
		}
	}

	// one positive of four wrong: alpha = 0.5 ln 3; the re-weighted rounds add nothing, the weights sum to 1
	enn_BoostedClassifier oneWrongL;
	// Only the second sample is wrong, and the returned error is its start weight of 0.25.
	EXPECT_FLOAT_EQ( oneWrongL.train( samples( { { 1 }, { -1 }, { -1 }, { -1 } } ), tL, fixedStump( 1, 0, 3 ) ), 0.25f );
	ASSERT_GE( oneWrongL.weightArr.size(), 1 );
	EXPECT_NEAR( oneWrongL.weightArr.sum(), 1.0f, 1e-6 );
	EXPECT_EQ( oneWrongL.classifierArr.size(), oneWrongL.weightArr.size() );
	// Re-weighting raises the wrong sample by sqrt( 3 ) and lowers the right ones by the same
	// factor; after scaling to sum 1 the wrong one holds half. The same net then has error 0.5 and
	// alpha 0, so later rounds leave the weights alone.
	EXPECT_NEAR( oneWrongL.sampleWeightArr[ 1 ], 0.5f, 1e-6 );

	// a perfect weak net (error 0) ends the training and decides alone
	enn_BoostedClassifier perfectL;
	// For error 0 the formula for alpha would divide by zero, so the net gets the weight 1 instead
	// and no further round is run, although 5 are allowed.
	EXPECT_EQ( perfectL.train( samples( { { 1 }, { 1 }, { -1 }, { -1 } } ), tL, fixedStump( 1, 0, 5 ) ), 0.0f );
	ASSERT_EQ( perfectL.weightArr.size(), 1 );
	EXPECT_EQ( perfectL.weightArr[ 0 ], 1.0f );
	EXPECT_EQ( perfectL.activity( arr( { 2 } ) ), 1.0f );

	enn_BoostedClassifier emptyL;
	enn_AdaBoostParam noSeedL;
	noSeedL.maxClassifiers = 2;
	EXPECT_NE( errorOf( [ & ] { emptyL.train( xL, tL, noSeedL ); } ).find( "the seed network holds no net" ), std::string::npos );
	// Through the general training interface the parameters must be an enn_AdaBoostParam, because
	// the seed network is part of them.
	EXPECT_EQ( errorOf( [ & ] { emptyL.batchLearn( xL, tL, learnRate( 1 ) ); } ),
	           "ert_Error ebs_Object& enn_AdaBoostParam::operator=( const ebs_Object& objectA ) : cannot convert class 'enn_MlpLearnParam&' into 'enn_AdaBoostParam&'" );
}

TEST_F( NeuralNetTest, BoostingWeakNodesReachesZeroTrainingError )
{
	// two separable clusters about ( 1, 0.5 ) and ( -0.5, -1 )
	ebs_FloatArrArr xL;
	ebs_FloatArr tL;
	for( int32 kL = 0; kL < 12; kL++ )
	{
		// The offsets stay within 0.4, so x is at least 0.6 for the positives and at most -0.1 for
		// the negatives. One straight line separates the clusters, which makes a training error of
		// 0 reachable.
		const float dxL = 0.4f * std::sin( 2.1f * float( kL ) );
		const float dyL = 0.4f * std::cos( 1.3f * float( kL ) );
		// Every third sample is negative, which gives 8 positives and 4 negatives, so the balanced
		// start weights differ between the classes.
		const bool posL = kL % 3 != 0;
		xL.append( posL ? arr( { 1.0f + dxL, 0.5f + dyL } ) : arr( { -0.5f + dxL, -1.0f + dyL } ) );
		tL.append( posL ? 1.0f : 0.0f );
	}
	enn_MlpNode seedL;
	// The seed is wrong at both centres: its sum is -0.25 at ( 1, 0.5 ) and 0.05 at ( -0.5, -1 ).
	// The weak nets have to learn to get the error down.
	seedL.weightArr = arr( { -0.3f, 0.1f } );
	enn_AdaBoostParam pL;
	pL.maxClassifiers = 3;
	pL.seedNetwork = seedL;
	pL.seedLearnParam = learnRate( 0.05f );
	enn_BoostedClassifier bL;
	const float errorL = bL.train( xL, tL, pL );
	ASSERT_GT( bL.weightArr.size(), 0 );
	EXPECT_NEAR( bL.weightArr.sum(), 1.0f, 1e-6 );
	for( int32 jL = 0; jL < xL.size(); jL++ )
	{
		// the activity is a sum of a subset of the weights
		float subsetL = 0.0f;
		// A weak net votes with its full weight or not at all, depending on whether its own
		// activity exceeds 0.5. As the weights sum to 1, a total above 0.5 is a weighted majority.
		for( int32 iL = 0; iL < bL.classifierArr.size(); iL++ )
			if( static_cast< const enn_Net& >( bL.classifierArr.object( iL ) ).activity( xL[ jL ] ) > 0.5f ) subsetL += bL.weightArr[ iL ];
		EXPECT_FLOAT_EQ( bL.activity( xL[ jL ] ), subsetL );
	}
	EXPECT_EQ( errorL, 0.0f );
	EXPECT_NEAR( bL.sampleWeightArr.sum(), 1.0f, 1e-5 );
	EXPECT_EQ( bL.outNodes(), 1 );
	EXPECT_EQ( bL.inNodes(), 2 );
}
