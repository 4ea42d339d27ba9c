// The local-feature library's shared pieces: configuration commands, left/right node ids,
// integral images, the window, opinion, specs and size records, sequences and trees.

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "cv_reference.h"
#include "detect_fakes.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "vlf_Feature.h"
#include "vlf_Init.h"
#include "vlf_Records.h"
#include "vlf_Sequence.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VlfBaseTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};

	/** the moves, active stages and specs a feature ends with */
	std::string stateOf( const eit_ScriptedFeature& fA )
	{
		std::string sL;
		for( float mL : fA.movesE ) sL += ( mL >= 1000.0f ? "mirror " + std::to_string( int( mL - 1000.0f ) ) : "roll " + std::to_string( int( mL ) ) ) + "; ";
		sL += "active " + std::to_string( fA.activeE ) + "; specs " + std::to_string( int( fA.specsE.tiltE ) ) + " " + std::to_string( int( fA.specsE.panE ) ) +
		      " " + std::to_string( int( fA.specsE.rollE ) );
		return sL;
	}
}

TEST_F( VlfBaseTest, ConfigurationCommandsApplyInOrderWhateverTheBlanks )
{
	struct Case
	{
		const char* command;
		const char* state;
	} casesL[] = {
		{ "mirror hor ; roll 90 ;", "mirror 0; roll 90; active 8; specs 0 0 90" },
		{ "\tmi rror\thor;roll  90;", "mirror 0; roll 90; active 8; specs 0 0 90" },
		{ "mirror ver; roll -90;", "mirror 90; roll -90; active 8; specs 0 0 90" },
		{ "active stages = all;", "active 10; specs 0 0 0" },
		{ "active stages = 3;", "active 3; specs 0 0 0" },
		{ "clip stages = 2;", "active 8; specs 0 0 0" }, // of the 10 stages, whatever was active
		{ "specs roll = 30;", "active 8; specs 0 0 30" },  // only the specs; no roll of the feature
		{ "specs pan = -20; specs tilt = 15;", "active 8; specs 15 -20 0" },
		{ "", "active 8; specs 0 0 0" },
	};
	for( const Case& cL : casesL )
	{
		eit_ScriptedFeature fL( 10 );
		fL.activeE = 8;
		vlf_configure( fL, cL.command );
		EXPECT_EQ( stateOf( fL ), cL.state ) << cL.command;
	}

	struct Bad
	{
		const char* command;
		const char* message;
		const char* stateAfter;
	} badL[] = {
		{ "mirror hor", ":\ncommand 'mirrorhor' must terminate with ';'", "active 10; specs 0 0 0" },
		{ " \t ", ":\ncommand '' must terminate with ';'", "active 10; specs 0 0 0" },
		{ "roll 90;;", ":\nCould not parse \"roll90;;\"\nValid commads are:\nmirror [hor|vert]\nroll <angle(deg)>\nactive stages = [all|<number>]\n"
		               "clip stages = <number>\nspecs [pan|tilt|roll] = <angle(deg)>\n", "roll 90; active 10; specs 0 0 90" },
		{ "mirror hor; flip;", ":\nCould not parse \"mirrorhor;flip;\"", "mirror 0; active 10; specs 0 0 0" },
		// numbers must parse: "x" would otherwise give 0 active stages
		{ "active stages = x;", ":\nCould not parse", "active 10; specs 0 0 0" },
		{ "roll 9O;", ":\nCould not parse", "active 10; specs 0 0 0" },
		{ "clip stages = ;", ":\nCould not parse", "active 10; specs 0 0 0" },
	};
	for( const Bad& bL : badL )
	{
		eit_ScriptedFeature fL( 10 );
		const std::string errL = errorOf( [ & ] { vlf_configure( fL, bL.command ); } );
		EXPECT_NE( errL.find( "void vlf_configure( vlf_Feature& featureA, const ebs_String& commandA ):" ), std::string::npos ) << errL;
		EXPECT_NE( errL.find( bL.message ), std::string::npos ) << bL.command << ": " << errL;
		EXPECT_EQ( stateOf( fL ), bL.stateAfter ) << bL.command; // commands before the failing one stay applied
	}
}

TEST_F( VlfBaseTest, BaseFeatureOperationsReportWhatIsNotAvailable )
{
	// a sequence leaves fpr to the base
	vlf_Sequence sL;
	EXPECT_NE( errorOf( [ & ] { sL.fpr( 1 ); } ).find( "float vlf_Feature::fpr( int32 stagesA ) const:\nfunction is not available in vlf_Sequence" ), std::string::npos );
	vlf_Tree tL;
	EXPECT_NE( errorOf( [ & ] { tL.stages(); } ).find( "int32 vlf_Feature::stages() const:\nfunction is not available in vlf_Tree" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { tL.checkIntegrity(); } ).find( ":\nFunction is not available in vlf_Tree" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { tL.activeStages( 2 ); } ).find( ":\nFunction is not available in vlf_Tree" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { sL.specs( vlf_Specs() ); } ).find( ":\nsequence is empty" ), std::string::npos );
	eit_ScriptedFeature fL( 3 );
	fL.specsE.transDevE = 1.7f;
	EXPECT_EQ( fL.transRange(), 3 );
	// a feature assigned from a non-feature
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( sL ) = vlf_Specs(); } ).find( "cannot convert class 'vlf_Specs&' into 'vlf_Sequence&'" ), std::string::npos );
}

TEST_F( VlfBaseTest, LeftAndRightNodesMapOntoEachOther )
{
	ebs_IntAssoc assocL;
	assocL.add( "Left eye", 3 );
	assocL.add( "Right eye", 7 );
	assocL.add( "Nose", 5 );
	assocL.add( "Left ear", 10 ); // no right ear
	assocL.add( "Mouth Left corner", 11 );
	assocL.add( "Mouth Right corner", 12 );
	ebs_IntArr mapL = vlf_leftRightIdMap( assocL );
	std::vector< int32 > gotL( mapL.data(), mapL.data() + mapL.size() );
	EXPECT_EQ( gotL, ( std::vector< int32 >{ 3, 7, 11, 12 } ) );
	struct Case
	{
		int32 id, mirrored;
	} casesL[] = { { 3, 7 }, { 7, 3 }, { 5, 5 }, { 10, 10 }, { 11, 12 }, { 12, 11 }, { 99, 99 } };
	for( const Case& cL : casesL ) EXPECT_EQ( vlf_mirrorId( assocL, cL.id ), cL.mirrored ) << cL.id;

	ebs_IntAssoc hashL;
	hashL.add( "Left ####", 1 );
	hashL.add( "Right ####", 2 );
	EXPECT_NE( errorOf( [ & ] { vlf_leftRightIdMap( hashL ); } ).find( ":\npartial string '####' is used as indentifier in node registry" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vlf_mirrorId( hashL, 2 ); } ).find( ":\npartial string '####' is used as identifier in node registry" ), std::string::npos );
}

TEST_F( VlfBaseTest, IntegralImagesMatchOpenCv )
{
	eim_ByteImage oneL( 1, 1, false );
	oneL.pixel( 0, 0 ) = 255;
	eim_IntImage sL, qL;
	vlf_integralImages( oneL, sL, qL );
	ASSERT_EQ( sL.width(), 2 );
	ASSERT_EQ( sL.height(), 2 );
	EXPECT_EQ( sL.pixel( 1, 1 ), 255 );
	EXPECT_EQ( qL.pixel( 1, 1 ), 65025 );
	EXPECT_EQ( sL.pixel( 0, 1 ) | sL.pixel( 1, 0 ) | qL.pixel( 0, 0 ), 0 );

	std::mt19937 rngL( 7 );
	for( auto [ wL, hL ] : { std::pair< int32, int32 >{ 37, 23 }, { 1, 9 }, { 64, 1 } } )
	{
		eim_ByteImage imgL( wL, hL, false );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ ) imgL.pixel( xL, yL ) = uint8( rngL() );
		vlf_integralImages( imgL, sL, qL );
		std::vector< int > cvSumL;
		std::vector< double > cvSqrL;
		cv_reference::integral1( imgL.data(), wL, hL, cvSumL, cvSqrL );
		for( int32 iL = 0; iL < ( wL + 1 ) * ( hL + 1 ); iL++ )
		{
			ASSERT_EQ( sL.pixels()[ iL ], cvSumL[ size_t( iL ) ] ) << wL << "x" << hL << " @" << iL;
			ASSERT_EQ( double( uint32( qL.pixels()[ iL ] ) ), cvSqrL[ size_t( iL ) ] ) << wL << "x" << hL << " @" << iL;
		}
	}
	// a buffer with a longer row stride than the width: the padding is never read
	std::vector< uint8 > bufL = { 1, 2, 99, 3, 4, 99 };
	std::vector< uint32 > sumL( 9 ), sqrL( 9 );
	vlf_integralImages( bufL.data(), 3, 2, 2, sumL.data(), sqrL.data() );
	EXPECT_EQ( sumL[ 8 ], 10u );
	EXPECT_EQ( sqrL[ 8 ], 30u );
	// square sums wrap at 32 bits (a bright 300 x 300 image exceeds them)
	eim_ByteImage brightL( 300, 300, false );
	brightL.fill( 255 );
	vlf_integralImages( brightL, sL, qL );
	EXPECT_EQ( uint32( qL.pixel( 300, 300 ) ), uint32( 300ull * 300ull * 65025ull ) );
}
