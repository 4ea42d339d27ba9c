// Rectangle-atom cascades: the hand-set face model on its icon, binning limits, rolled
// and mirrored atoms on rolled and mirrored windows, and the stream forms.

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "eim_NumImages.h"
#include "vcf_Feature.h"
#include "vcf_Image3C.h"
#include "vcf_Init.h"
#include "vcf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	class VcfFeatureTest : public testing::Test
	{
	protected:
		void SetUp() override { vcf_init(); }
	};

	typedef std::function< int( int32, int32 ) > Pixels;

	/** a grey window of the size (channels 1 and 2 at 128) with its integral images */
	struct Window
	{
		vcf_Image3C image;
		eim_IntImage sum, sqr;
		vcf_Patch patch;

		Window( int32 wA, int32 hA, const Pixels& pixA )
		{
			image.size( wA, hA );
			for( int32 yL = 0; yL < hA; yL++ )
				for( int32 xL = 0; xL < wA; xL++ )
				{
					image.pixel( xL, yL )[ 0 ] = uint8( pixA( xL, yL ) );
					image.pixel( xL, yL )[ 1 ] = image.pixel( xL, yL )[ 2 ] = 128;
				}
			image.integralImages( sum, sqr );
			patch.widthE = wA;
			patch.heightE = hA;
			patch.imgWidthE = wA;
			patch.imgHeightE = hA;
			patch.intWidthE = ( wA + 1 ) * 4;
			patch.sumPtrE = sum.pixels();
			patch.sqrPtrE = sqr.pixels();
		}
	};

	/** the activity of an atom computed from the pixels directly */
	float referenceActivity( const vcf_RectData& dA, const Pixels& pixA, int32 wA, int32 hA )
	{
		static const int weightsL[ 19 ][ 9 ] = { { 1, -1 }, { 1, -2, 1 }, { 1, -1, -1, 1 }, { 1, -1 }, { 1, -2, 1 }, { 1, -1, -1, 1 },
		                                         { 1, 1, 1, 1, -8, 1, 1, 1, 1 }, { 1, -1, -1, 1 }, { 1, -3, 1, 1 }, { 1, 1, 1, -3 },
		                                         { 1, 1, -3, 1 }, { -3, 1, 1, 1 }, { 1, -5, 1, 1, 1, 1 }, { 1, 1, 1, 1, -5, 1 },
		                                         { 1, 1, 1, -5, 1, 1 }, { 1, 1, -5, 1, 1, 1 }, { 1, -1, 1, -1, 1, -1 }, { 1, -1, -1, 1, 1, -1 }, { 1 } };
		static const int colsL[ 19 ] = { 2, 3, 4, 1, 1, 1, 3, 2, 2, 2, 2, 2, 3, 3, 2, 2, 3, 2, 1 };
		double sL = 0, qL = 0;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				sL += pixA( xL, yL );
				qL += double( pixA( xL, yL ) ) * pixA( xL, yL );
			}
		float invL = 1.0f / float( wA * hA );
		float varL = invL * float( qL ) - ( invL * float( sL ) ) * ( invL * float( sL ) );
		int64 kL = std::lround( 16384.0f / std::sqrt( varL ) );
		int64 rL = 0;
		const int32 shL = dA.shape(), colsN = colsL[ shL ];
		const int32 rowsN = ( shL == 6 ) ? 3 : ( shL >= 3 && shL <= 5 ) ? shL - 1 : ( shL == 14 || shL == 15 || shL == 17 ) ? 3 : ( shL == 18 || shL <= 2 ) ? 1 : 2;
		for( int32 cyL = 0; cyL < rowsN; cyL++ )
			for( int32 cxL = 0; cxL < colsN; cxL++ )
				for( int32 yL = 0; yL < dA.h; yL++ )
					for( int32 xL = 0; xL < dA.w; xL++ )
						rL += weightsL[ shL ][ cyL * colsN + cxL ] * pixA( dA.x + cxL * dA.w + xL, dA.y + cyL * dA.h + yL );
		int64 binL = std::max< int64 >( 0, std::min< int64 >( 15, ( kL * rL * dA.argWeight + dA.argOffset ) >> 24 ) );
		return float( dA.actArr[ binL ] * ( 1 << dA.actShift ) ) / 65536.0f;
	}
}

TEST_F( VcfFeatureTest, HandSetModelAcceptsItsIconAndRejectsFlatAndInvertedOnes )
{
	vcf_RectFeature fL = faceModel();
	Window iconL( 24, 24, icon );
	float expectedL = 0;
	for( const vcf_RectData& dL : fL.atomsE ) expectedL += referenceActivity( dL, icon, 24, 24 );
	EXPECT_FLOAT_EQ( fL.activity( iconL.patch ), expectedL );
	vcf_Opinion oL;
	oL.reset();
	EXPECT_EQ( fL.evaluate( iconL.patch, oL ), 0 );
	EXPECT_FLOAT_EQ( oL.activityE, expectedL );
	EXPECT_EQ( oL.stageE, 2u );
	EXPECT_EQ( oL.stagesE, 2u );
	EXPECT_GT( expectedL, 70.0f );

	Window flatL( 24, 24, []( int32, int32 ) { return 190; } );
	EXPECT_EQ( fL.evaluate( flatL.patch ), -1 );
	Window invertedL( 24, 24, []( int32 xA, int32 yA ) { return 255 - icon( xA, yA ); } );
	vcf_Opinion o2L;
	o2L.reset();
	EXPECT_EQ( fL.evaluate( invertedL.patch, o2L ), -1 );
	EXPECT_EQ( o2L.stageE, 0u );
	EXPECT_LT( o2L.activityE, 30.0f );

	// the activity carries over from an earlier feature's opinion and is never reset
	vcf_Opinion carriedL;
	carriedL.reset();
	carriedL.activityE = 100.0f;
	fL.evaluate( iconL.patch, carriedL );
	EXPECT_FLOAT_EQ( carriedL.activityE, 100.0f + expectedL );
	// with fewer active stages only those count
	fL.activeStages( 1 );
	EXPECT_FLOAT_EQ( fL.activity( iconL.patch ), referenceActivity( fL.atomsE[ 0 ], icon, 24, 24 ) + referenceActivity( fL.atomsE[ 1 ], icon, 24, 24 ) );
}

TEST_F( VcfFeatureTest, BinsAreClampedAtBothEnds )
{
	Window iconL( 24, 24, icon );
	vcf_RectData dL = atom( 3, 6, 4, 4, 4, 64 );
	for( int32 offL : { -( 1 << 30 ), int32( 0x7fffffff ) } )
	{
		dL.argOffset = offL;
		EXPECT_FLOAT_EQ( dL.activity( iconL.patch, 376 ), offL < 0 ? -128.0f : 112.0f ) << offL;
	}
	// a product past 32 bits still bins
	dL.argOffset = 8 << 24;
	dL.argWeight = 65535;
	EXPECT_FLOAT_EQ( dL.activity( iconL.patch, 20000 ), 112.0f );
}

TEST_F( VcfFeatureTest, RolledAndMirroredAtomsSeeTheSameOnTheMovedWindow )
{
	std::mt19937 rngL( 35 );
	const int32 nL = 24;
	std::vector< int > pixL( size_t( nL * nL ) );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Pixels origL = [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * nL + xA ) ]; };
	// the window turned right, left, upside down, mirrored left-right and top-bottom
	struct Move
	{
		const char* name;
		std::function< void( vcf_RectFeature& ) > apply;
		Pixels pixels;
	} movesL[] = {
		{ "roll 90", []( vcf_RectFeature& fA ) { fA.roll( 90 ); }, [ & ]( int32 xA, int32 yA ) { return origL( yA, nL - 1 - xA ); } },
		{ "roll -90", []( vcf_RectFeature& fA ) { fA.roll( -90 ); }, [ & ]( int32 xA, int32 yA ) { return origL( nL - 1 - yA, xA ); } },
		{ "roll 180", []( vcf_RectFeature& fA ) { fA.roll( 180 ); }, [ & ]( int32 xA, int32 yA ) { return origL( nL - 1 - xA, nL - 1 - yA ); } },
		{ "roll 270", []( vcf_RectFeature& fA ) { fA.roll( 270 ); }, [ & ]( int32 xA, int32 yA ) { return origL( nL - 1 - yA, xA ); } },
		{ "mirror 0", []( vcf_RectFeature& fA ) { fA.mirror( 0 ); }, [ & ]( int32 xA, int32 yA ) { return origL( nL - 1 - xA, yA ); } },
		{ "mirror 90", []( vcf_RectFeature& fA ) { fA.mirror( 90 ); }, [ & ]( int32 xA, int32 yA ) { return origL( xA, nL - 1 - yA ); } },
	};
	Window baseL( nL, nL, origL );
	for( int32 shapeL = 0; shapeL <= 18; shapeL++ )
	{
		vcf_RectFeature fL = faceModel();
		fL.stageSizeArrE.size( 1 );
		fL.stageSizeArrE[ 0 ] = 1;
		fL.rejThrArrE.size( 1 );
		fL.resetActiveStages();
		vcf_RectData dL = atom( shapeL, 0, 0, 2, 3, 200 );
		dL.argOffset = ( 8 << 24 ) + int32( rngL() % ( 1 << 24 ) );
		for( int32 bL = 0; bL < 16; bL++ ) dL.actArr[ bL ] = int8( int32( rngL() % 200 ) - 100 );
		dL.x = uint8( rngL() % uint32( nL - dL.extentWidth() + 1 ) );
		dL.y = uint8( rngL() % uint32( nL - dL.extentHeight() + 1 ) );
		fL.atomsE = { dL };
		const float originalL = fL.activity( baseL.patch );
		EXPECT_FLOAT_EQ( originalL, referenceActivity( dL, origL, nL, nL ) ) << "shape " << shapeL;
		for( const Move& mL : movesL )
		{
			vcf_RectFeature movedL = fL;
			mL.apply( movedL );
			Window windowL( nL, nL, mL.pixels );
			EXPECT_FLOAT_EQ( movedL.activity( windowL.patch ), originalL ) << "shape " << shapeL << " " << mL.name;
		}
	}
}

TEST_F( VcfFeatureTest, RollsComposeAndOddAnglesAreRefused )
{
	vcf_RectFeature onceL = faceModel(), twiceL = faceModel();
	onceL.roll( 180 );
	twiceL.roll( 90 );
	twiceL.roll( 90 );
	ASSERT_EQ( onceL.atomsE.size(), twiceL.atomsE.size() );
	for( size_t iL = 0; iL < onceL.atomsE.size(); iL++ )
	{
		const vcf_RectData &aL = onceL.atomsE[ iL ], &bL = twiceL.atomsE[ iL ];
		EXPECT_EQ( aL.x, bL.x );
		EXPECT_EQ( aL.y, bL.y );
		EXPECT_EQ( aL.shapeColor, bL.shapeColor );
		EXPECT_EQ( aL.argOffset, bL.argOffset );
	}
	EXPECT_FLOAT_EQ( onceL.specsE.rollE, 180.0f );
	EXPECT_NE( errorOf( [ & ] { onceL.roll( 45 ); } )
	               .find( "void vcf_RectFeature::roll( float angleA ):\nangleA must be multiple of 90 within range -270, ..., 270" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { onceL.roll( 360 ); } ).find( "angleA must be multiple of 90" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { onceL.mirror( 45 ); } ).find( "void vcf_RectFeature::mirror( float angleA ):\nonly angle values 0, 90 are allowed" ),
	           std::string::npos );
	vcf_RectFeature panL = faceModel();
	panL.specsE.panE = 30;
	panL.specsE.rollE = 20;
	panL.mirror( 0 );
	EXPECT_FLOAT_EQ( panL.specsE.panE, -30.0f );
	EXPECT_FLOAT_EQ( panL.specsE.rollE, -20.0f );
	EXPECT_EQ( faceModel().transRange(), 0 );
}

TEST_F( VcfFeatureTest, StreamFormsRoundTripAndBadModelsAreRefused )
{
	vcf_RectFeature fL = faceModel();
	Window iconL( 24, 24, icon );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string dataL = toText( fL, typeL );
		vcf_RectFeature backL = fromData< vcf_RectFeature >( dataL, typeL );
		EXPECT_EQ( backL.atoms(), 4 );
		EXPECT_EQ( backL.activeStages(), 2 );
		EXPECT_FLOAT_EQ( backL.activity( iconL.patch ), fL.activity( iconL.patch ) );
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}
	std::string textL = toText( fL );
	auto replaced = [ & ]( const std::string& fromA, const std::string& toA )
	{
		std::string sL = textL;
		size_t atL = sL.find( fromA );
		EXPECT_NE( atL, std::string::npos ) << fromA;
		if( atL != std::string::npos ) sL.replace( atL, fromA.size(), toA );
		return sL;
	};
	struct Case
	{
		std::string text;
		const char* message;
	} casesL[] = {
		{ replaced( "x = 14 y = 4", "x = 21 y = 4" ), "Integrity test failed" },
		{ replaced( "active stages =   2", "active stages =   3" ), "active stages 3 outside [0, 2]" },
		{ replaced( "ebs_FloatArr size = 2 ( 30, 70 )", "ebs_FloatArr size = 1 ( 30 )" ), "1 rejection thresholds for 2 stages" },
		{ replaced( "ebs_ShortArr size = 2 ( 2, 2 )", "ebs_ShortArr size = 2 ( 2, 30000 )" ), "atoms exceed" },
		{ replaced( "shape = 3", "shape = 19" ), "shape = 19 outside [0, 18]" },
	};
	for( const Case& cL : casesL )
		EXPECT_NE( errorOf( [ & ] { fromData< vcf_RectFeature >( cL.text ); } ).find( cL.message ), std::string::npos ) << cL.message;
}

// ---------------------------------------------------------------- channel arrays

#include "vcf_ChannelArr.h"

namespace
{
	vcf_ChannelArr channels( std::initializer_list< vcf_RectFeature > featuresA )
	{
		vcf_ChannelArr arrL;
		for( const vcf_RectFeature& fL : featuresA ) arrL.featureListE.append( fL );
		return arrL;
	}

	vcf_RectFeature posed( float rollA, float rollDevA, float panA )
	{
		vcf_RectFeature fL = faceModel();
		fL.specsE.rollE = rollA;
		fL.specsE.rollDevE = rollDevA;
		fL.specsE.panE = panA;
		return fL;
	}
}

TEST_F( VcfFeatureTest, ChannelsCoverTheRollRangeWithTurnedAndMirroredCopies )
{
	struct Case
	{
		float start, range, pan;
		int32 channels;
	} casesL[] = {
		{ -45, 90, 0, 1 },
		{ -180, 360, 0, 4 },
		{ -180, 360, 30, 8 },
		{ 70, 40, 0, 1 },  // only the copy turned by 90
		{ 10, 0, 0, 1 },   // a range of 0 counts as 1
		{ 30, 0, 0, 0 },   // outside [-20, 20] and its turns
	};
	for( const Case& cL : casesL )
	{
		vcf_ChannelArr arrL = channels( { posed( 0, 20, cL.pan ) } );
		arrL.init( cL.start, cL.range, 24, 24 );
		EXPECT_EQ( arrL.size(), cL.channels ) << cL.start << " " << cL.range << " " << cL.pan;
	}
	vcf_ChannelArr turnedL = channels( { posed( 0, 20, 0 ) } );
	turnedL.init( 70, 40, 24, 24 );
	ASSERT_EQ( turnedL.size(), 1 );
	EXPECT_FLOAT_EQ( turnedL.channel( 0 ).specs().rollE, 90.0f );

	vcf_ChannelArr mixedL = channels( { posed( 0, 20, 0 ) } );
	vcf_RectFeature smallL = posed( 0, 20, 0 );
	smallL.patchWidthE = 20;
	smallL.atomsE.clear();
	smallL.stageSizeArrE[ 0 ] = smallL.stageSizeArrE[ 1 ] = 0;
	mixedL.featureListE.append( smallL );
	EXPECT_NE( errorOf( [ & ] { mixedL.init( -45, 90, 24, 24 ); } ).find( ":\ninconsistent feature patch size" ), std::string::npos );

	vcf_ChannelArr clipL = channels( { posed( 0, 20, 0 ) } );
	clipL.init( -45, 90, 24, 24 );
	clipL.clipStages( 1 );
	EXPECT_EQ( clipL.channel( 0 ).activeStages(), 1 );
}

TEST_F( VcfFeatureTest, PreScanActivatesTheMainChannelsOfMatchingPose )
{
	vcf_ChannelArr preL = channels( { posed( 0, 20, 0 ) } );
	preL.init( -180, 360, 24, 24 );
	vcf_ChannelArr mainL = channels( { posed( 0, 20, 0 ), posed( 0, 20, 30 ) } );
	mainL.init( -180, 360, 24, 24 );
	ASSERT_EQ( mainL.size(), 12 );
	Window iconL( 24, 24, icon );
	// only the upright pre channel accepts the upright icon
	EXPECT_EQ( preL.preEvaluate( iconL.patch, 20 ), 1 );
	EXPECT_EQ( preL.activeIndex( 0 ), 0 );
	mainL.activateMatching( preL );
	EXPECT_EQ( mainL.activeCount(), 1 );
	EXPECT_FLOAT_EQ( mainL.channel( mainL.activeIndex( 0 ) ).specs().rollE, 0.0f );
	EXPECT_FLOAT_EQ( mainL.channel( mainL.activeIndex( 0 ) ).specs().panE, 0.0f );
	// a flat window never passes the variance test
	Window flatL( 24, 24, []( int32, int32 ) { return 90; } );
	EXPECT_EQ( preL.preEvaluate( flatL.patch, 20 ), 0 );
}

TEST_F( VcfFeatureTest, ChannelListsHoldOnlyFeatures )
{
	vcf_ChannelArr arrL = channels( { posed( 0, 20, 0 ) } );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( fromData< vcf_ChannelArr >( toText( arrL, typeL ), typeL ).featureListE.size(), 1 );
	vcf_ChannelArr badL;
	badL.featureListE.append( vcf_Specs() );
	EXPECT_NE( errorOf( [ & ] { fromData< vcf_ChannelArr >( toText( badL ) ); } )
	               .find( "esm_InStream& vcf_ChannelArr::read( esm_InStream& inA ):\ninvalid feature (vcf_Specs); must inherit vcf_Feature" ),
	           std::string::npos );
}
