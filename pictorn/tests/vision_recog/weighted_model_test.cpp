// Weighted cue models and their manager: power-mean scores, size maps, information vectors,
// enrolment weights, accept, reject, shrink and the stream forms.

#include <cmath>
#include <string>

#include "ebs_Scalars.h"
#include "recog_fakes.h"
#include "vision_test_util.h"
#include "vmm_Init.h"
#include "vmm_Models.h"

using namespace vision_test;

namespace
{
	// SetUp runs before each test of the fixture, so both init calls are repeated within one
	// process.
	class WeightedModelTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vmm_init();
		}
	};

	/** a model of the cues 1 ... with the given weights under the keys "k1", "k2", ... */
	vmm_WgtModel model( std::initializer_list< double > weightsA )
	{
		vmm_WgtModel mL;
		int32 iL = 1;
		for( double wL : weightsA )
		{
			// Key, cue index and position run together: "k2" holds cue 2 at position 1, which lets
			// the tests name an entry by its weight's place in the list.
			mL.setWgtCue( ebs_String( ( "k" + std::to_string( iL ) ).c_str() ), vmm_WgtCue( rft_IdxCue( iL ), wL ) );
			iL++;
		}
		return mL;
	}

	/** probe 0 against cues 1 ... with the given similarities */
	rft_MatrixRelator relator( std::initializer_list< float > simsA )
	{
		// Pairs of the probe that are not listed keep the fill value 0.
		rft_MatrixRelator rL( 12, 0.0f );
		int32 iL = 1;
		for( float sL : simsA ) rL.set( 0, iL++, sL );
		return rL;
	}

	// With these values the shift is 0.1 - 0.05 * log10( size ): 0.1 at size 1, 0.05 at size 10
	// and 0 at the cap of 100. The upper limit also fits, as 0.8 + 0.1 stays below 1.
	vmm_LogSizeSimMap logMap()
	{
		vmm_LogSizeSimMap mL;
		mL.clusterSizeCapE = 100;
		mL.aE = 0.1f;
		mL.bE = 0.05f;
		mL.tMinE = 0.2f;
		mL.tMaxE = 0.8f;
		return mL;
	}

	double sum( const ets_DoubleVec& vA )
	{
		double sL = 0.0;
		for( int32 iL = 0; iL < vA.size(); iL++ ) sL += vA[ iL ];
		return sL;
	}
}

TEST_F( WeightedModelTest, FactoryAndClassTable )
{
	// The loop relies on the class ids between these two being consecutive and all creatable.
	for( uint32 idL = vmm_ModelSimMap_ID; idL <= vmm_WgtModelManager_ID; idL++ )
	{
		ebs_Object* oL = vmm_create( idL );
		EXPECT_EQ( oL->classId().idE, idL );
		delete oL;
	}
	EXPECT_EQ( errorOf( [] { delete vmm_create( vmm_NoClass_ID ); } ),
	           "ert_Error ebs_Object* vmm_create( uint32 classIdA ): creation of class 'vmm_NoClass' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete vmm_create( 0x430006 ); } ),
	           "ert_Error ebs_Object* vmm_create( uint32 classIdA ): cannot create class of type number '4390918' class is not registred" );
}

// Between tMinE and tMaxE the shift is added whole: 0.5 at size 10 gives 0.55. Outside, straight
// lines run to the fixed ends 0 and 1: 0.1 gives 0.1 * 0.25 / 0.2 = 0.125, and 0.9 lies halfway
// from 0.85 to 1, so 0.925. Size 500 counts as 100 and size 0.5 as 1.
TEST_F( WeightedModelTest, LogSizeMapShiftsByTheCappedLogSize )
{
	const vmm_LogSizeSimMap mL = logMap();
	struct Case { double size, x, y; };
	for( const Case& cL : { Case{ 10, 0.5, 0.55 }, Case{ 10, 0.1, 0.125 }, Case{ 10, 0.9, 0.925 }, Case{ 500, 0.5, 0.5 }, Case{ 100, 0.5, 0.5 },
	                        Case{ 0.5, 0.5, 0.6 }, Case{ 1, 0.5, 0.6 }, Case{ 10, 0.0, 0.0 }, Case{ 10, 1.0, 1.0 } } )
	{
		EXPECT_NEAR( mL.map( cL.x, cL.size ), cL.y, 1e-6 ) << cL.size << " " << cL.x;
		// The inverse needs the same size as the forward call, since the shift depends on it.
		EXPECT_NEAR( mL.inverseMap( cL.y, cL.size ), cL.x, 1e-6 ) << cL.size << " " << cL.x;
	}
	// The base map passes the similarity through whatever the size.
	EXPECT_EQ( vmm_ModelSimMap().map( 0.3, 7 ), 0.3 );

	// the defaults pass their own check; a map that breaks a rule is refused before anything is written
	EXPECT_EQ( errorOf( [] { toText( vmm_LogSizeSimMap() ); } ), "" );
	vmm_LogSizeSimMap badL = logMap();
	// 0.95 + 0.1 = 1.05 would push the top of the shifted range past 1.
	badL.tMaxE = 0.95f;
	esm_OutMemStream outL( esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { badL.write( outL ); } ), "ert_Error void vmm_LogSizeSimMap::checkConsistency() const:\ntMaxE + aE > 1.0" );
	// The position still at 0 shows that the check runs before the first byte is written.
	EXPECT_EQ( outL.tellp(), 0 );
	badL = logMap();
	// At the cap the lower limit would land at 0.2 + 0.1 - 1 * 2 = -1.7.
	badL.bE = 1;
	EXPECT_NE( errorOf( [ & ] { badL.checkConsistency(); } ).find( "tMinE + aE - bE * log10( double( clusterSizeCapE ) ) < 0.0" ), std::string::npos );
	// bE is still 1 here, but the log of a cap of 0 is minus infinity, so the limit rule above
	// cannot be the one that fails.
	badL.clusterSizeCapE = 0;
	EXPECT_NE( errorOf( [ & ] { badL.checkConsistency(); } ).find( "clusterSizeCapE < 1" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vmm_LogSizeSimMap rL = fromData< vmm_LogSizeSimMap >( toText( mL, typeL ), typeL );
		EXPECT_EQ( rL.clusterSizeCapE, 100 );
		EXPECT_FLOAT_EQ( rL.tMaxE, 0.8f );
	}
}

// The raw score is ( sum of w * s^p / sum of w )^( 1 / p ) with p = normExpE, 32 by default. The
// large exponent lets the best cue dominate: similarities 0.5 and 1 with equal weights give about
// 0.979, not 0.75.
TEST_F( WeightedModelTest, ScoresArePowerMeansOfTheWeightedSimilarities )
{
	vmm_WgtModelManager mL;
	mL.setRelator( relator( { 0.5f, 1.0f, -0.9f } ) );
	const rft_IdxCue probeL( 0 );
	EXPECT_NEAR( mL.compare( probeL, model( { 1, 1 } ) ), std::pow( ( std::pow( 0.5, 32 ) + 1.0 ) / 2.0, 1.0 / 32 ), 1e-6 );
	EXPECT_NEAR( mL.compare( probeL, model( { 3, 0 } ) ), 0.5, 1e-6 );
	// A negative weight earns no score, although -1 * 1 / -1 would come out as 1.
	EXPECT_EQ( mL.compare( probeL, model( { 0, -1 } ) ), 0.0f );
	EXPECT_EQ( mL.rawSim( probeL, model( {} ) ), 0.0f );
	// a similarity of -0.9 counts as 0, not as 0.9 raised to an even power
	EXPECT_EQ( mL.compare( probeL, model( { 0, 0, 1 } ) ), 0.0f );
	// With a fractional exponent a negative base would give NaN, so the similarity has to be
	// raised to 0 before the power is taken.
	mL.normExpE = 2.5f;
	EXPECT_EQ( mL.compare( probeL, model( { 0, 0, 1 } ) ), 0.0f );

	// model against model: all pairs, the size the product of the sizes
	mL.normExpE = 1;
	// Exponent 1 turns the score into a plain weighted mean, which keeps the pair sums below easy
	// to check by hand.
	mL.modelSimMapE = logMap();
	rft_MatrixRelator rL( 12, 0.0f );
	rL.set( 1, 1, 0.5f );
	mL.setRelator( rL );
	const vmm_WgtModel oneL = model( { 1 } );
	EXPECT_NEAR( mL.compare( oneL, oneL ), logMap().map( 0.5, 1 ), 1e-6 );
	// 2 x 5 cues make 10 pairs: the set pair (1,1) gives 0.5, cue 2 against itself counts 1 and
	// the others 0. The mean 0.15 is then mapped at size 10 to 0.15 * 0.25 / 0.2 = 0.1875.
	EXPECT_NEAR( mL.compare( model( { 1, 1 } ), model( { 1, 1, 1, 1, 1 } ) ), logMap().map( ( 0.5 + 1 ) / 10.0, 10 ), 1e-6 );

	vmm_WgtModelManager noneL;
	EXPECT_EQ( errorOf( [ & ] { noneL.rawSim( probeL, oneL ); } ), "ert_Error float rawSim( const evc_Cue& cueA, const vcv_Model& modelA ) const:\nrelator missing" );
}

TEST_F( WeightedModelTest, InformationVectorAndEnrolmentWeight )
{
	vmm_WgtModelManager mL;
	mL.setRelator( relator( { 0.25f, 1.0f, 0.5f, 0.5f, 0.5f } ) );
	mL.scorePowArrE.size( 2 );
	mL.scorePowArrE[ 0 ] = 1;
	mL.scorePowArrE[ 1 ] = 2;
	mL.simPowMomentsE.size( 2 );
	mL.simPowMomentsE[ 0 ] = 0;
	mL.simPowMomentsE[ 1 ] = 1;
	// The powers of the cue's score come first, then the moments of the similarities: 0.5 and
	// 0.5^2 = 0.25, then sqrt( 0.25 * 1 ) = 0.5 for moment 0 (the geometric mean) and ( 0.25 + 1 )
	// / 2 = 0.625 for moment 1.
	const ets_FloatVec vL = mL.infoVec( rft_IdxCue( 0, 0.5f ), model( { 1, 1 } ) );
	ASSERT_EQ( vL.size(), 4 );
	EXPECT_FLOAT_EQ( vL[ 0 ], 0.5f );
	EXPECT_FLOAT_EQ( vL[ 1 ], 0.25f );
	EXPECT_FLOAT_EQ( vL[ 2 ], 0.5f );
	EXPECT_FLOAT_EQ( vL[ 3 ], 0.625f );
	// no score: the default score; no entries: geometric mean 1, moments 0
	const ets_FloatVec eL = mL.infoVec( rft_IdxCue( 0 ), model( {} ) );
	EXPECT_FLOAT_EQ( eL[ 0 ], 0.85f );
	EXPECT_FLOAT_EQ( eL[ 2 ], 1.0f );
	EXPECT_FLOAT_EQ( eL[ 3 ], 0.0f );

	// the map with the largest key not above the model size, else the first; 2^e
	for( int32 kL : { 1, 5, 20 } ) mL.infoTargetMapSetE.set( int64( kL ), rft_LinearScalarMap( float( kL == 1 ? 1 : kL == 5 ? 2 : 3 ), 0.0f ) );
	struct Case { int32 size; double weight; };
	// Size 19 still uses key 5 and size 25 uses key 20. An empty model gets weight 1 without the
	// map, which would have given 2.
	for( const Case& cL : { Case{ 4, 2.0 }, Case{ 5, 4.0 }, Case{ 19, 4.0 }, Case{ 25, 8.0 }, Case{ 0, 1.0 } } )
	{
		vmm_WgtModel wL;
		// The cue index cycles through 1 to 5, the ones the relator was given, while the keys stay
		// distinct so that the model really grows to the wanted size.
		for( int32 iL = 0; iL < cL.size; iL++ ) wL.setWgtCue( ebs_String( ( "c" + std::to_string( iL ) ).c_str() ), vmm_WgtCue( rft_IdxCue( 1 + iL % 5 ), 1.0 ) );
		EXPECT_DOUBLE_EQ( mL.cueWgt( rft_IdxCue( 0 ), wL ), cL.weight ) << cL.size;
	}
	ebs_ObjectISet lateL;
	lateL.set( int64( 5 ), rft_LinearScalarMap( 2, 0 ) );
	lateL.set( int64( 20 ), rft_LinearScalarMap( 3, 0 ) );
	mL.infoTargetMapSetE = lateL;
	// Three entries lie below the smallest key 5, so the first map is taken: 2^2 = 4.
	EXPECT_DOUBLE_EQ( mL.cueWgt( rft_IdxCue( 0 ), model( { 1, 1, 1 } ) ), 4.0 );
}

// Without target maps a new cue gets weight 1. In a full model it takes the place of the smallest
// weight, and just when it is strictly larger: 1 beats 0.5 but not 1.
TEST_F( WeightedModelTest, AcceptReplacesTheLowestWeightOfAFullModel )
{
	vmm_WgtModelManager mL;
	mL.setRelator( relator( { 0.5f, 0.5f, 0.5f, 0.5f } ) );
	mL.setMaxModelSize( 3 );
	vmm_WgtModel wL = model( { 2, 0.5, 0.5 } );
	EXPECT_TRUE( mL.accept( ebs_String( "new" ), rft_IdxCue( 4 ), wL ) );
	ASSERT_EQ( wL.entryCount(), 3 );
	// the tie between k2 and k3 goes to the lower position
	EXPECT_FALSE( wL.hasEntry( ebs_String( "k2" ) ) );
	EXPECT_TRUE( wL.hasEntry( ebs_String( "k3" ) ) );
	EXPECT_DOUBLE_EQ( wL.wgtCue( wL.index( ebs_String( "new" ) ) ).weightE, 1.0 );
	// a new weight equal to the smallest is refused
	vmm_WgtModel fullL = model( { 2, 1, 1 } );
	EXPECT_FALSE( mL.accept( ebs_String( "new" ), rft_IdxCue( 4 ), fullL ) );
	EXPECT_EQ( fullL.entryCount(), 3 );
	// A refusal must leave the model as it was, not drop an entry first.
	EXPECT_TRUE( fullL.hasEntry( ebs_String( "k2" ) ) );

	// the key is checked first, then the score filter
	const std::string sigL = "bool vmm_WgtModelManager::accept( const ebs_String& keyA, const evc_Cue& cueA, vcv_Model& modelA ) const";
	EXPECT_NE( errorOf( [ & ] { mL.accept( ebs_String( "a b" ), rft_IdxCue( 4 ), wL ); } ).find( "key string contains space" ), std::string::npos );
	vmm_WgtModel smallL = model( { 1 } );
	// The filter looks at the cue's own score, not at its similarity to the model: 0.5 fails the
	// threshold 0.9 and 0.95 passes.
	mL.scoreAcceptFilterE = rft_ThresholdFlag( 0.9f );
	EXPECT_FALSE( mL.accept( ebs_String( "x" ), rft_IdxCue( 4, 0.5f ), smallL ) );
	EXPECT_TRUE( mL.accept( ebs_String( "x" ), rft_IdxCue( 4, 0.95f ), smallL ) );
	EXPECT_EQ( smallL.entryCount(), 2 );
	// The filter slot can hold other object types; one that yields no flag is reported by its
	// class name when accept runs, not when it is assigned.
	mL.scoreAcceptFilterE = ebs_FloatObj( 1 );
	EXPECT_EQ( errorOf( [ & ] { mL.accept( ebs_String( "y" ), rft_IdxCue( 4 ), smallL ); } ), "ert_Error " + sigL + ":\nincorrect scoreAcceptFilterE (ebs_FloatObj)" );
	// An empty slot means no filtering, so the cue without a score below is accepted.
	mL.scoreAcceptFilterE.release();
	// This form makes up a key itself and returns it, so the caller can find the entry again.
	const ebs_String keyL = mL.accept( rft_IdxCue( 3 ), smallL );
	EXPECT_FALSE( keyL.length() == 0 );
	EXPECT_TRUE( smallL.hasEntry( keyL ) );

	// The call through the base class must reach the derived method, as the signature in the error
	// text shows.
	vcv_ModelManager& baseL = mL;
	EXPECT_EQ( errorOf( [ & ] { baseL.setMaxModelSize( 0 ); } ), "ert_Error void vmm_WgtModelManager::setMaxModelSize( int32 sizeA ):\nsizeA (0) < 1" );
	vmm_WgtModelManager noneL;
	EXPECT_EQ( errorOf( [ & ] { noneL.accept( ebs_String( "z" ), rft_IdxCue( 1 ), smallL ); } ), "ert_Error " + sigL + ":\nrelator missing" );
}

// With exponent 2 the starting score is sqrt( ( 0.09 + 0.64 + 0.36 ) / 3 ), about 0.603. Reject
// moves weight between the cues until the weighted mean square is 0.25, which is reachable because
// the weakest similarity 0.3 lies below the target.
TEST_F( WeightedModelTest, RejectLowersTheScoreToTheTarget )
{
	vmm_WgtModelManager mL;
	mL.setRelator( relator( { 0.3f, 0.8f, 0.6f } ) );
	mL.normExpE = 2;
	mL.rejectTargetSimE = ebs_FloatObj( 0.5f );
	const rft_IdxCue probeL( 0 );
	vmm_WgtModel wL = model( { 1, 1, 1 } );
	ASSERT_GT( mL.compare( probeL, wL ), 0.6f );
	EXPECT_TRUE( mL.reject( probeL, wL ) );
	// The total weight is kept and no weight falls to 0, so an entry can lose influence but stays
	// in the model.
	EXPECT_NEAR( sum( wL.wgtVec() ), 3.0, 1e-9 );
	for( int32 iL = 0; iL < 3; iL++ ) EXPECT_GE( wL.wgtVec()[ iL ], 1e-10 );
	EXPECT_NEAR( mL.compare( probeL, wL ), 0.5f, 1e-5 );
	// the cue most like the probe lost most
	EXPECT_LT( wL.wgtVec()[ 1 ], wL.wgtVec()[ 0 ] );
	// already at the target: nothing to do
	EXPECT_FALSE( mL.reject( probeL, wL ) );

	// The score of this model is 0.3, already below the target, so its weight stays untouched.
	vmm_WgtModel oneL = model( { 1 } );
	EXPECT_FALSE( mL.reject( probeL, oneL ) );
	EXPECT_DOUBLE_EQ( oneL.wgtVec()[ 0 ], 1.0 );
	mL.rejectTargetSimE = rft_ThresholdFlag( 0.5f );
	EXPECT_NE( errorOf( [ & ] { mL.reject( probeL, wL ); } ).find( "unhandled rejectTargetSimE (ecm_ThresholdFlag)" ), std::string::npos );
	// Unlike the accept filter, the target has no meaning when left empty, so reject raises an
	// error.
	mL.rejectTargetSimE.release();
	EXPECT_NE( errorOf( [ & ] { mL.reject( probeL, wL ); } ).find( "rejectTargetSimE not defined" ), std::string::npos );
}

TEST_F( WeightedModelTest, ShrinkDropsTheLightestEntries )
{
	vmm_WgtModelManager mL;
	vmm_WgtModel wL = model( { 3, 1, 2, 1 } );
	// The model already has 4 entries; the return value tells whether something was removed.
	EXPECT_FALSE( mL.shrink( 4, wL ) );
	EXPECT_TRUE( mL.shrink( 2, wL ) );
	EXPECT_TRUE( wL.hasEntry( ebs_String( "k1" ) ) );
	EXPECT_TRUE( wL.hasEntry( ebs_String( "k3" ) ) );
	EXPECT_TRUE( mL.shrink( 0, wL ) );
	EXPECT_EQ( wL.entryCount(), 0 );
	EXPECT_EQ( errorOf( [ & ] { mL.shrink( -1, wL ); } ), "ert_Error bool vmm_WgtModelManager::shrink( int32 sizeA, vcv_Model& modelA ) const:\nsizeA (-1) < 0" );
	// The model is empty by now, so two weights cannot be matched to its entries.
	ets_DoubleVec twoL;
	twoL.size( 2 );
	EXPECT_EQ( errorOf( [ & ] { wL.wgtVec( twoL ); } ), "ert_Error void vmm_WgtModel::wgtVec( const ets_DoubleVec& vecA ):\nsize mismatch" );
}

TEST_F( WeightedModelTest, StreamForms )
{
	// a block with one line keeps every other default
	const vmm_WgtModelManager oL = fromData< vmm_WgtModelManager >( "vmm_WgtModelManager 1.00\n{\n\tmax size = 10\n}\n" );
	EXPECT_EQ( oL.maxSizeE, 10 );
	EXPECT_FLOAT_EQ( oL.normExpE, 32.0f );
	EXPECT_FLOAT_EQ( oL.defaultScoreE, 0.85f );
	ASSERT_FALSE( oL.modelSimMapE.isEmpty() );
	// An unknown name ends the list of settings for the reader, which then expects the closing
	// brace; a misspelt setting is therefore reported rather than skipped.
	EXPECT_NE( errorOf( [] { fromData< vmm_WgtModelManager >( "vmm_WgtModelManager 1.00\n{\n\tmax sise = 10\n}\n" ); } ).find( "'}' expected" ), std::string::npos );
	EXPECT_NE( errorOf( [] { fromData< vmm_WgtModelManager >( "vmm_WgtModelManager 1.00\n{\n\tmax size = 0\n}\n" ); } ).find( "max size (0) < 1" ), std::string::npos );
	EXPECT_NE( errorOf( [] { fromData< vmm_WgtModelManager >( "vmm_WgtModelManager 1.00\n{\n\tmodel sim map = NULL\n}\n" ); } ).find( "model sim map missing" ),
	           std::string::npos );

	vmm_WgtModelManager mL;
	mL.setRelator( relator( { 0.5f } ) );
	mL.rejectTargetSimE = ebs_FloatObj( 0.4f );
	mL.modelSimMapE = logMap();
	mL.infoTargetMapSetE.set( int64( 3 ), rft_LinearScalarMap( 1, 2 ) );
	mL.infoTargetMapSetE.mergeBlocks(); // as a read set holds it
	mL.scorePowArrE.size( 1 );
	mL.scorePowArrE[ 0 ] = 2;
	mL.scoreAcceptFilterE = rft_ThresholdFlag( 0.2f );
	const vmm_WgtModel wL = model( { 0.75, 2 } );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vmm_WgtModelManager rL = fromData< vmm_WgtModelManager >( toText( mL, typeL ), typeL );
		// Comparing the written forms covers all streamed settings at once, without naming them
		// here.
		EXPECT_EQ( toText( rL, typeL ), toText( mL, typeL ) );
		// The read manager is given no relator here, so an equal score shows that the relator and
		// the size map came through the stream.
		EXPECT_NEAR( rL.compare( rft_IdxCue( 0 ), model( { 1 } ) ), mL.compare( rft_IdxCue( 0 ), model( { 1 } ) ), 1e-7 );
		const vmm_WgtModel r2L = fromData< vmm_WgtModel >( toText( wL, typeL ), typeL );
		ASSERT_EQ( r2L.entryCount(), 2 );
		EXPECT_DOUBLE_EQ( r2L.wgtVec()[ 0 ], 0.75 );
		EXPECT_EQ( static_cast< const rft_IdxCue& >( r2L.cueOf( ebs_String( "k2" ) ) ).idxE, 2 );
	}
	EXPECT_NE( toText( wL ).find( "wgt cue set = " ), std::string::npos );
}
