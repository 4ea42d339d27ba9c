// Windows, opinions, specs and sizes of the local-feature library, and the sequences and
// trees that chain its features.

#include <cmath>
#include <string>

#include "detect_fakes.h"
#include "eim_ByteImage.h"
#include "vlf_Init.h"
#include "vlf_Records.h"
#include "vlf_Sequence.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks windows over integral images, the scores of opinions, specs and patch sizes, and the
	// sequence and tree that chain features. A window reaches pixels and box sums through pointers
	// into the image and tables it was set on, so these must outlive it. An evaluation passes the
	// window, and optionally an opinion, down to the features and brings a status back, where -1
	// is a rejection. Scripted features return preset values and record their calls, which shows
	// what a container did with them. Many cases also write an object and read it back, comparing
	// the two texts.
	class VlfRecordsTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};
}

TEST_F( VlfRecordsTest, WindowsMoveOnlyInsideTheImage )
{
	// Each pixel holds its own index y * 10 + x, so a value read through a window tells where the
	// window stands: 12 is column 2, row 1.
	eim_ByteImage imgL( 10, 6, false );
	for( int32 iL = 0; iL < 60; iL++ ) imgL.data()[ iL ] = uint8( iL );
	ebs_IntArr sumL, sqrL;
	vlf_Patch whole;
	whole.setImage( imgL, sumL, sqrL );
	EXPECT_EQ( whole.widthE, 10 );
	EXPECT_EQ( whole.intWidthE, 11 );
	// The table has one more column and row than the image, 11 * 7 = 77 entries, so a box touching
	// the left or top edge still has a corner entry to subtract.
	EXPECT_EQ( sumL.size(), 77 );
	EXPECT_EQ( whole.boxSum( 0, 0, 10, 6 ), uint32( 59 * 60 / 2 ) );

	vlf_Patch pL = whole;
	pL.widthE = 4;
	pL.heightE = 3;
	ASSERT_TRUE( pL.moveBy( 2, 1 ) );
	EXPECT_EQ( *pL.pixelPtrE, 12 );
	EXPECT_EQ( pL.boxSum( 0, 0, 1, 1 ), 12u );
	// Box coordinates count from the window's corner: ( 1, 2 ) in a window at ( 2, 1 ) is image
	// pixel ( 3, 3 ), value 33.
	EXPECT_EQ( pL.boxSum( 1, 2, 1, 1 ), 33u );
	EXPECT_EQ( pL.boxSquare( 1, 2, 1, 1 ), 33u * 33u );
	struct Move
	{
		// Offsets from ( 2, 1 ). A 4 x 3 window fits at x 0 to 6 and y 0 to 3, so ( 4, 2 ) just
		// reaches the far corner and ( 5, 0 ) is one column too far. A refused move must leave
		// position and pointers as they were.
		int32 dx, dy;
		bool ok;
	} movesL[] = { { 4, 2, true }, { 5, 0, false }, { 0, 3, false }, { -3, 0, false }, { 0, -2, false }, { -2, -1, true } };
	for( const Move& mL : movesL )
	{
		vlf_Patch qL = pL;
		EXPECT_EQ( qL.moveBy( mL.dx, mL.dy ), mL.ok ) << mL.dx << ", " << mL.dy;
		EXPECT_EQ( qL.xE, mL.ok ? pL.xE + mL.dx : pL.xE );
		EXPECT_EQ( qL.yE, mL.ok ? pL.yE + mL.dy : pL.yE );
		EXPECT_EQ( qL.pixelPtrE, mL.ok ? pL.pixelPtrE + mL.dx + 10 * mL.dy : pL.pixelPtrE );
		if( mL.ok )
		{
			// The sum pointer has to travel with the pixel pointer; a box of one pixel shows
			// whether both still point at the same place.
			EXPECT_EQ( qL.boxSum( 0, 0, 1, 1 ), uint32( *qL.pixelPtrE ) );
		}
	}
	// steps right until the window touches the border
	int32 stepsL = 0;
	while( pL.stepRight() ) stepsL++;
	// From x = 2 to the last position 10 - 4 = 6. The refused fifth step leaves the window there,
	// on pixel 10 + 6 = 16.
	EXPECT_EQ( stepsL, 4 );
	EXPECT_EQ( pL.xE, 6 );
	EXPECT_EQ( pL.boxSum( 0, 0, 1, 1 ), 16u );

	// streamed without its pointers
	vlf_Patch backL = fromData< vlf_Patch >( toText( pL ) );
	EXPECT_EQ( toText( backL ), toText( pL ) );
	EXPECT_EQ( backL.xE, 6 );
	EXPECT_EQ( backL.sumPtrE, nullptr );
	EXPECT_EQ( fromData< vlf_Patch >( toText( pL, esm_IO_BINARY ), esm_IO_BINARY ).strideE, 1 );
}

TEST_F( VlfRecordsTest, OpinionsScoreStagesAndConfidence )
{
	struct Case
	{
		// The score is the stage count plus a logistic term of confidence / 1000, which lies
		// between 0 and 1. The confidence therefore orders opinions within a stage but cannot lift
		// one past the next stage. A positive status puts stagesE in place of stageE: 5 + 0.5 =
		// 5.5.
		uint32 stage, stages;
		int32 status;
		float confidence;
		double score;
	} casesL[] = {
		{ 0, 0, 0, 0.0f, 0.5 },
		{ 3, 5, 0, 1000.0f, 3.0 + 1.0 / ( 1.0 + std::exp( -1.0 ) ) },
		{ 3, 5, -1, -2000.0f, 3.0 + 1.0 / ( 1.0 + std::exp( 2.0 ) ) },
		{ 2, 5, 1, 0.0f, 5.5 }, // accepted early: all stages met count
	};
	for( const Case& cL : casesL )
	{
		vlf_Opinion oL;
		oL.stageE = cL.stage;
		oL.stagesE = cL.stages;
		oL.statusE = cL.status;
		oL.confidenceE = cL.confidence;
		EXPECT_NEAR( oL.score(), cL.score, 1e-9 ) << cL.stage << " " << cL.status << " " << cL.confidence;
	}
	vlf_Opinion oL;
	oL.confidenceE = 1000;
	oL.stageE = 3;
	EXPECT_NEAR( oL.score(), 3.731059, 1e-6 );
	oL.hitE = 0;
	oL.statusE = 1;
	vlf_Opinion backL = fromData< vlf_Opinion >( toText( oL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( toText( backL ), toText( oL ) );
	// Both fields were moved away from their cleared values before, so this shows that clear()
	// resets them. A cleared opinion counts as one hit, not none.
	oL.clear();
	EXPECT_EQ( oL.hitE, 1 );
	EXPECT_EQ( oL.statusE, 0 );
}

TEST_F( VlfRecordsTest, SpecsRollMirrorAndStreamWithTheirReferenceDistance )
{
	struct Case
	{
		// Rolls wrap at 180 degrees, with 180 itself kept: 170 + 200 = 370 becomes 10. Mirroring
		// by 90 gives 180 - roll, so -30 becomes 210 and wraps to -150; mirroring by 0 negates the
		// roll.
		float roll;
		const char* move;
		float angle;
		float rollAfter;
	} casesL[] = {
		{ 170, "roll", 200, 10 }, { -170, "roll", -200, -10 }, { 30, "roll", 150, 180 },
		{ 30, "mirror", 90, 150 }, { -30, "mirror", 90, -150 }, { 30, "mirror", 0, -30 },
	};
	for( const Case& cL : casesL )
	{
		vlf_Specs sL;
		sL.rollE = cL.roll;
		sL.panE = 20;
		if( std::string( cL.move ) == "roll" ) sL.roll( cL.angle );
		else sL.mirror( cL.angle );
		EXPECT_FLOAT_EQ( sL.rollE, cL.rollAfter ) << cL.roll << " " << cL.move << " " << cL.angle;
		// Either mirror angle turns the pan's sign; a roll leaves the pan alone.
		EXPECT_FLOAT_EQ( sL.panE, std::string( cL.move ) == "roll" ? 20.0f : -20.0f );
	}
	vlf_Specs sL;
	EXPECT_NE( errorOf( [ & ] { sL.mirror( 45 ); } ).find( "void vlf_Specs::mirror( float angleA ):\nonly angle values 0, 90 are allowed" ), std::string::npos );
	EXPECT_FLOAT_EQ( sL.scaleDevE, -1.0f );

	sL.tiltE = 5;
	sL.transDevE = 1.5f;
	sL.refDistanceE.set( 2, 4, 17.5f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_Specs backL = fromData< vlf_Specs >( toText( sL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( sL ) );
		EXPECT_EQ( backL.refDistanceE.id2E, 4 );
	}
	// version 1.00 has no reference distance: the reader's own stays
	std::string textL = toText( sL );
	ASSERT_NE( textL.find( "1.01" ), std::string::npos );
	// The reference distance is the last field of the text, so cutting from its label to the end
	// leaves a complete 1.00 record.
	std::string oldL = textL.substr( 0, textL.find( "ref distance =" ) );
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	vlf_Specs keptL;
	// The object is filled before read() is called on it, because only a value set beforehand can
	// show that reading 1.00 data leaves the field untouched.
	keptL.refDistanceE.set( 7, 8, 3 );
	esm_InMemStream inL( oldL.data(), int64( oldL.size() ), esm_IO_ASCII );
	keptL.read( inL );
	EXPECT_FLOAT_EQ( keptL.tiltE, 5 );
	EXPECT_EQ( keptL.refDistanceE.id1E, 7 );
	// newer data is refused
	std::string newL = textL;
	newL.replace( newL.find( "1.01" ), 4, "1.02" );
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_Specs >( newL ); } ), "" );

	vlf_PatchSize zL = fromData< vlf_PatchSize >( "( 24, 32 )" );
	EXPECT_EQ( zL.widthE, 24 );
	EXPECT_EQ( zL.heightE, 32 );
	EXPECT_EQ( fromData< vlf_PatchSize >( toText( zL ) ).heightE, 32 );
}

TEST_F( VlfRecordsTest, SequencesSpreadActiveStagesAndStopAtTheFirstRejection )
{
	vlf_Sequence sL;
	sL.append( eit_ScriptedFeature( 3 ) );
	sL.append( eit_ScriptedFeature( 4 ) );
	auto activeL = [ & ]( int32 iA ) { return static_cast< const eit_ScriptedFeature& >( sL.feature( iA ) ).activeE; };
	struct Case
	{
		int32 stages, first, second, activeSize;
	} casesL[] = { { 5, 3, 2, 2 }, { 100, 3, 4, 2 }, { 3, 3, 4, 1 }, { 2, 2, 4, 1 }, { 7, 3, 4, 2 } };
	for( const Case& cL : casesL )
	{
		// Features past the active size are not touched by activeStages(), so the second one would
		// keep the previous case's count. Resetting it to 4 makes the cases independent of their
		// order.
		static_cast< eit_ScriptedFeature& >( sL.feature( 1 ) ).activeE = 4;
		// Stages are handed out from the front: 5 gives the first feature its 3 and the second the
		// remaining 2. With 3 the first uses them up and the active size drops to 1; 100 is cut to
		// the 7 there are.
		sL.activeStages( cL.stages );
		EXPECT_EQ( activeL( 0 ), cL.first ) << cL.stages;
		EXPECT_EQ( activeL( 1 ), cL.second ) << cL.stages;
		EXPECT_EQ( sL.activeSizeE, cL.activeSize ) << cL.stages;
	}
	EXPECT_NE( errorOf( [ & ] { sL.activeStages( 0 ); } ).find( "void vlf_Sequence::activeStages( int32 stagesA ):\nstagesA <= 0" ), std::string::npos );
	sL.resetActiveStages();
	EXPECT_EQ( sL.activeStages(), 7 );
	EXPECT_EQ( sL.stages(), 7 );
	EXPECT_EQ( sL.atoms(), 14 );
	EXPECT_EQ( sL.patchWidth(), 24 );

	// the first feature rejects: the second never runs
	vlf_Patch pL;
	vlf_Opinion oL;
	oL.reset();
	static_cast< eit_ScriptedFeature& >( sL.feature( 0 ) ).statusE = -1;
	EXPECT_EQ( sL.evaluate( pL, oL ), -1 );
	// Only the first feature's 3 stages are counted, since the second was not reached.
	EXPECT_EQ( oL.stagesE, 3u );
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( sL.feature( 1 ) ).evaluationsE, 0 );
	static_cast< eit_ScriptedFeature& >( sL.feature( 0 ) ).statusE = 0;
	EXPECT_EQ( sL.evaluate( pL ), 0 );
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( sL.feature( 1 ) ).evaluationsE, 1 );
	EXPECT_EQ( sL.evaluate( pL, 0.5f ), 0 );
	EXPECT_FLOAT_EQ( sL.activity( pL ), 2.0f );
	// active size -1: activeStages() counts all features, evaluation uses none
	sL.activeSizeE = -1;
	EXPECT_EQ( sL.activeStages(), 7 );
	EXPECT_FLOAT_EQ( sL.activity( pL ), 0.0f );
	EXPECT_EQ( sL.evaluate( pL ), -1 );
	sL.activeSizeE = 2;

	// roll and mirror reach every feature; specs are the last feature's
	sL.roll( 90 );
	sL.mirror( 0 );
	// The scripted feature logs a roll as its angle and a mirror as 1000 plus its angle. Order
	// matters here: roll 0 + 90, then negated, gives -90, while mirroring first would end at +90.
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( sL.feature( 1 ) ).movesE, ( std::vector< float >{ 90.0f, 1000.0f } ) );
	EXPECT_FLOAT_EQ( sL.specs().rollE, -90.0f );

	// both stream forms keep the features and the active size
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_Sequence backL = fromData< vlf_Sequence >( toText( sL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( sL ) );
		EXPECT_EQ( backL.size(), 2 );
	}

	vlf_Sequence emptyL;
	EXPECT_EQ( emptyL.evaluate( pL ), -1 );
	EXPECT_EQ( emptyL.patchWidth(), 0 );
	EXPECT_EQ( emptyL.transRange(), 1 );
	EXPECT_NE( errorOf( [ & ] { emptyL.specs(); } ).find( "const vlf_Specs& vlf_Sequence::specs() const:\nsequence is empty" ), std::string::npos );

	// a member that is no feature is refused on reading
	vlf_Sequence wrongL;
	// Writes straight into the array, past the sequence's own append(). The object can be written
	// out; the type is checked when it is read.
	wrongL.arrE.append() = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_Sequence >( toText( wrongL ) ); } ).find( ":\ninvalid feature (vlf_Specs); must inherit vlf_Feature" ),
	           std::string::npos );
}

TEST_F( VlfRecordsTest, TreesHandTheWorkToTheirRoot )
{
	vlf_Tree tL;
	vlf_Patch pL;
	vlf_Opinion oL;
	// A tree without a root returns 0, whereas an empty sequence rejects with -1.
	EXPECT_EQ( tL.evaluate( pL ), 0 );
	EXPECT_EQ( tL.evaluate( pL, oL ), 0 );
	EXPECT_FLOAT_EQ( tL.activity( pL ), 0.0f );
	tL.roll( 90 );
	tL.mirror( 0 );
	EXPECT_FLOAT_EQ( tL.specsE.rollE, 0.0f ); // ignored without a root
	EXPECT_EQ( tL.activeStages(), -1 );
	EXPECT_EQ( tL.patchWidth(), 0 );

	eit_ScriptedFeature rootL( 2, -1, 4.5f );
	rootL.widthE = 20;
	tL.rootE = rootL;
	tL.specsE.rollE = 10;
	EXPECT_EQ( tL.evaluate( pL ), -1 );
	EXPECT_FLOAT_EQ( tL.activity( pL ), 4.5f );
	EXPECT_EQ( tL.patchWidth(), 20 );
	tL.roll( 90 );
	tL.mirror( 90 );
	EXPECT_FLOAT_EQ( tL.specsE.rollE, 80.0f ); // 10 + 90 = 100, mirrored about the horizontal axis
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( *tL.root() ).movesE, ( std::vector< float >{ 90.0f, 1090.0f } ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_Tree backL = fromData< vlf_Tree >( toText( tL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( tL ) );
	}
	vlf_Tree wrongL;
	wrongL.rootE = vlf_Opinion();
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_Tree >( toText( wrongL ) ); } ).find( ":\ninvalid feature (vlf_Opinion); must inherit vlf_Feature" ),
	           std::string::npos );
}

TEST_F( VlfRecordsTest, FactoryMakesTheBuiltClassesByIdAndNamesTheOthers )
{
	for( uint32 idL : { vlf_Patch_ID, vlf_Opinion_ID, vlf_Sequence_ID, vlf_PatchSize_ID, vlf_Specs_ID, vlf_Tree_ID } )
	{
		// vlf_create() returns a raw object that the caller owns; the pointer object takes it over
		// and frees it at the end of each round.
		ebs_ObjectPtr oL( ert_handOver( vlf_create( idL ) ) );
		EXPECT_EQ( oL->classId().idE, idL );
	}
	EXPECT_NE( errorOf( [ & ] { delete vlf_create( vlf_CompactQuadData_ID ); } ).find( "ebs_Object* vlf_create( uint32 classIdA ): creation of class 'vlf_CompactQuadData' is disabled or not implemented" ), std::string::npos );
	// The message prints the id in decimal: 0x425024 is 4345892. An id that is known but cannot be
	// created is reported by class name instead, as in the check before.
	EXPECT_NE( errorOf( [ & ] { delete vlf_create( 0x425024 ); } ).find( "ebs_Object* vlf_create( uint32 classIdA ): cannot create class of type number '4345892' class is not registred" ), std::string::npos );
}
