// Net graphs: nodes scored by perceptrons on magnitude jets, the lent node view of the net array,
// the net integrator and the net-graph training parameters.

#include <string>

#include "egc_Fermi.h"
#include "egc_HomCueArr.h"
#include "egc_Init.h"
#include "egc_Jets.h"
#include "egc_NetCue.h"
#include "ege_Cluster2D.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class NetCueTest : public InitAllTest
	{
	};

	// A bank of size 4, which fixes the other sizes in these tests: four magnitudes per jet and
	// four weights per scoring node.
	egc_GaborParam bank()
	{
		egc_GaborParam pL;
		pL.init( 2, 2, 1.5, 0.7, 6.28, 0.0 );
		return pL;
	}

	/** a one-node net whose weights are the given values, threshold 0 */
	enn_MlpNode node( std::initializer_list< float > weightsA )
	{
		// The threshold is not set, so the expected scores rely on a new node starting with
		// threshold 0.
		enn_MlpNode nL;
		for( float wL : weightsA ) nL.weightArr.append( wL );
		return nL;
	}

	// The magnitudes are sums of powers of two, so the weighted sums below are exact in float and
	// can be compared with EXPECT_EQ. The phases run from -1500 to 1500 and none is 0, so a score
	// that used them would differ from the expected one.
	egc_APhCue phaseJet( const egc_GaborParam& pA )
	{
		egc_APhCue jL;
		jL.gaborParamE = pA;
		jL.size( 4 );
		const float magsL[ 4 ] = { 0.5f, 1.25f, 0.25f, 2.0f };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			jL[ iL ].abs = magsL[ iL ];
			jL[ iL ].phase.valueE = int16( 1000 * iL - 1500 );
		}
		return jL;
	}
}

TEST_F( NetCueTest, NodeScoresMagnitudesOfEitherJetKind )
{
	const egc_GaborParam pL = bank();
	ASSERT_EQ( pL.size(), 4 );
	egc_AbsNetCue cueL;
	cueL.gaborParamE = pL;
	cueL.netRefE = node( { 1, -1, 2, 0.5f } );
	const egc_APhCue aphL = phaseJet( pL );
	egc_AbsCue absL;
	// The assignment turns the phase jet into a magnitude jet. Both must give the same score,
	// since the net is fed with magnitudes only.
	absL = aphL;
	// The products are 1 * 0.5, -1 * 1.25, 2 * 0.25 and 0.5 * 2, which sum to 0.75.
	const float expectedL = fermi( 0.5f - 1.25f + 0.5f + 1.0f );
	EXPECT_EQ( cueL.sim( aphL ), expectedL );
	EXPECT_EQ( cueL.sim( absL ), expectedL );

	// A cue class that is neither of the two jet kinds is refused, and the message names both
	// classes.
	egc_APhHomCueArr arrL;
	EXPECT_EQ( errorOf( [ & ] { cueL.sim( arrL ); } ),
	           "ert_Error float egc_AbsCue::sim( const evc_Cue& cueA ) const: cannot compare egc_AbsNetCue to egc_APhHomCueArr" );
	egc_AbsNetCue emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.sim( absL ); } ).find( "holds no net" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const egc_AbsNetCue readL = fromData< egc_AbsNetCue >( toText( cueL, typeL ), typeL );
		EXPECT_EQ( readL.sim( aphL ), expectedL );
		EXPECT_TRUE( readL.gaborParamE == pL );
	}
	EXPECT_NE( toText( cueL ).find( "\nnet ref =     ebs_ObjectRef to enn_MlpNode" ), std::string::npos ) << toText( cueL );
}

TEST_F( NetCueTest, ArrayLendsEachNetToItsView )
{
	const egc_GaborParam pL = bank();
	egc_AbsNetCueArr arrL;
	arrL.init( 2, pL );
	// The first magnitude is 0.5 and the other weights are 0, so net 0 gets the sum 2 and net 1
	// the sum -2. The opposite signs make it plain which net has scored.
	arrL.netArrE[ 0 ] = node( { 4, 0, 0, 0 } );
	arrL.netArrE[ 1 ] = node( { -4, 0, 0, 0 } );
	const egc_APhCue jetL = phaseJet( pL );
	const evc_Cue& firstL = arrL.cue( 0 );
	// The score must be taken before cue( 1 ) is called, because that call points the shared view
	// at the other net and changes what firstL refers to.
	const float s0L = firstL.sim( jetL );
	const evc_Cue& secondL = arrL.cue( 1 );
	// the first reference now scores with net 1: it is the same view
	EXPECT_EQ( firstL.sim( jetL ), secondL.sim( jetL ) );
	EXPECT_EQ( s0L, fermi( 2.0f ) );
	EXPECT_EQ( firstL.sim( jetL ), fermi( -2.0f ) );
	// the view shares the net, it does not copy it
	EXPECT_EQ( static_cast< const egc_AbsNetCue& >( secondL ).netRefE.ptr(), arrL.netArrE[ 1 ].ptr() );
	// Two nets are held, so index 2 is the first one past the end.
	EXPECT_NE( errorOf( [ & ] { arrL.cue( 2 ); } ), "" );

	const egc_AbsNetCueArr readL = fromData< egc_AbsNetCueArr >( toText( arrL ) );
	ASSERT_EQ( readL.size(), 2 );
	EXPECT_TRUE( readL.gaborParam() == pL );
	EXPECT_EQ( readL.cue( 0 ).sim( jetL ), s0L );
	egc_AbsNetCueArr copyL( arrL );
	// Copying the array duplicates the nets, unlike the view above, which refers to the net of the
	// array. The scores stay the same.
	EXPECT_NE( copyL.netArrE[ 0 ].ptr(), arrL.netArrE[ 0 ].ptr() );
	EXPECT_EQ( copyL.cue( 0 ).sim( jetL ), s0L );

	// a net graph finds its bank in its collection
	egc_AbsNetGraph graphL;
	graphL.cueCollectionRefE = arrL;
	EXPECT_TRUE( graphL.gaborParam() == pL );
	graphL.cueCollectionRefE = egc_APhHomCueArr();
	EXPECT_EQ( errorOf( [ & ] { graphL.gaborParam(); } ),
	           "ert_Error const egc_GaborParam& egc_AbsNetGraph::gaborParam() const: cannot extract gabor parameter form cue data collection 'egc_APhHomCueArr'" );
}

TEST_F( NetCueTest, IntegratorAndTrainingParameters )
{
	egc_NetIntegrator intL;
	const enn_MlpNode netL = node( { 1, 1, 1 } );
	// The cast selects the assignment from a general object, which decides by the class at run
	// time; the same call with a bank must be refused below.
	intL = static_cast< const ebs_Object& >( netL );
	ebs_FloatArr simL;
	for( float sL : { 0.5f, 0.75f, 0.25f } ) simL.append( sL );
	// With all weights 1 and threshold 0 the sum is 0.5 + 0.75 + 0.25 = 1.5.
	EXPECT_EQ( intL.integrate( simL ), fermi( 1.5f ) );
	EXPECT_EQ( errorOf( [ & ] { intL = static_cast< const ebs_Object& >( bank() ); } ),
	           "ert_Error ebs_Object& egc_NetIntegrator::operator=( const ebs_Object& objectA ) : cannot convert class 'egc_GaborParam&' into 'egc_NetIntegrator&'" );
	const egc_NetIntegrator readL = fromData< egc_NetIntegrator >( toText( intL ) );
	EXPECT_EQ( readL.integrate( simL ), fermi( 1.5f ) );
	intL.clear();
	// After clear() there is no net left to integrate with, which is reported as an error instead
	// of yielding some value.
	EXPECT_NE( errorOf( [ & ] { intL.integrate( simL ); } ), "" );

	const egc_TrainDataParam defaultL;
	const std::string textL = toText( defaultL );
	// The text up to the bank is fixed word for word, so a changed default, label or column width
	// makes this fail.
	EXPECT_EQ( textL.substr( 0, textL.find( "gabor param" ) ),
	           "egc_TrainDataParam egc_TrainDataParam version = 1.00\nimage width =  128\nimage height = 128\ngt alt type =  ets_RIGID_MIRROR\n"
	           "pg alt type =  ets_RIGID_MIRROR\npg rbf type =  ege_RBF_LINEAR\nscale factor = 1\n" );
	egc_TrainDataParam changedL;
	changedL.imageWidth = 64;
	changedL.pgRbfType = ege_RBF_THIN_PLATE_SPLINE;
	changedL.gaborParam = bank();
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// (an empty bank read from text counts as sorted, the default one does not: compared by text)
		EXPECT_EQ( toText( fromData< egc_TrainDataParam >( toText( defaultL, typeL ), typeL ) ), textL );
		// Here operator== can be used, as the bank is not empty.
		EXPECT_TRUE( fromData< egc_TrainDataParam >( toText( changedL, typeL ), typeL ) == changedL );
	}
	EXPECT_FALSE( changedL == defaultL );

	egc_NetGraphTrainParam ngL;
	ngL.trainDataParam = changedL;
	ngL.learnParam.learnFactor = 0.3f;
	// The in nodes do not count as a layer: 4 inputs followed by layers of 3 and 1 nodes make the
	// two layers expected after reading.
	ngL.rawNodeNet.inNodes( 4 );
	ngL.rawNodeNet.appendLayer( 3 );
	ngL.rawNodeNet.appendLayer( 1 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const egc_NetGraphTrainParam rL = fromData< egc_NetGraphTrainParam >( toText( ngL, typeL ), typeL );
		EXPECT_TRUE( rL == ngL );
		EXPECT_EQ( rL.rawNodeNet.layers(), 2 );
		EXPECT_EQ( toText( rL ), toText( ngL ) );
	}
	EXPECT_FALSE( egc_NetGraphTrainParam() == ngL );
}
