// Channels of the local-feature detectors: trained features turned into the rolled and
// mirrored copies that cover a roll range, the pre-scan, matching main channels, clipping,
// evaluation reports and the output angle map.

#include <string>
#include <vector>

#include "detect_fakes.h"
#include "eim_ByteImage.h"
#include "vlf_Channels.h"
#include "vlf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VlfChannelsTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			eit_init();
		}
	};

	eit_ScriptedFeature posed( float rollA, float rollDevA, float panA, int32 statusA = 0 )
	{
		eit_ScriptedFeature fL( 4, statusA );
		fL.specsE.rollE = rollA;
		fL.specsE.rollDevE = rollDevA;
		fL.specsE.panE = panA;
		return fL;
	}

	/** (roll, pan) of every channel */
	std::vector< std::pair< int, int > > poses( const vlf_ChannelArr& aA )
	{
		std::vector< std::pair< int, int > > pL;
		for( int32 iL = 0; iL < aA.size(); iL++ ) pL.push_back( { int( aA.channel( iL ).specs().rollE ), int( aA.channel( iL ).specs().panE ) } );
		return pL;
	}

	typedef std::vector< std::pair< int, int > > Poses;
}

TEST_F( VlfChannelsTest, FeaturesBecomeTheChannelsCoveringTheRollRange )
{
	struct Case
	{
		float roll, dev, pan, start, range;
		Poses poses;
	} casesL[] = {
		{ 0, 15, 0, -30, 60, { { 0, 0 } } },
		{ 0, 15, 0, -30, 150, { { 0, 0 }, { 90, 0 } } },
		{ 0, 15, 0, -180, 360, { { 0, 0 }, { 90, 0 }, { 180, 0 }, { -90, 0 } } },
		{ 0, 15, 30, -30, 60, { { 0, 30 }, { 0, -30 } } }, // pan: the mirrored copy too
		{ 0, 15, 30, -180, 360, { { 0, 30 }, { 90, 30 }, { 180, 30 }, { -90, 30 }, { 0, -30 }, { 90, -30 }, { 180, -30 }, { -90, -30 } } },
		{ 90, 10, 0, -20, 40, { { 0, 0 } } }, // only the copy turned by 270 falls into the range
	};
	for( const Case& cL : casesL )
	{
		vlf_ChannelArr aL;
		aL.featureListE.append() = posed( cL.roll, cL.dev, cL.pan );
		aL.init( cL.start, cL.range, 24, 24 );
		EXPECT_EQ( poses( aL ), cL.poses ) << cL.roll << " " << cL.pan << " over " << cL.start << " + " << cL.range;
		EXPECT_FLOAT_EQ( aL.invAreaE, 1.0f / 576.0f );
	}
	// the copies are the feature rolled (and mirrored) as their specs say
	vlf_ChannelArr aL;
	aL.featureListE.append() = posed( 0, 15, 30 );
	aL.init( -180, 360, 24, 24 );
	ASSERT_EQ( aL.size(), 8 );
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( aL.channel( 0 ) ).movesE, std::vector< float >{} );
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( aL.channel( 2 ) ).movesE, std::vector< float >{ 180.0f } );
	EXPECT_EQ( static_cast< const eit_ScriptedFeature& >( aL.channel( 5 ) ).movesE, ( std::vector< float >{ 1000.0f, 90.0f } ) );
	aL.clipStages( 3 );
	EXPECT_EQ( aL.channel( 4 ).activeStages(), 1 );

	vlf_ChannelArr mixedL;
	mixedL.featureListE.append() = posed( 0, 15, 0 );
	eit_ScriptedFeature otherL = posed( 0, 15, 0 );
	otherL.widthE = 20;
	mixedL.featureListE.append() = otherL;
	EXPECT_NE( errorOf( [ & ] { mixedL.init( -30, 60, 24, 24 ); } ).find( ":\ninconsistent feature patch size" ), std::string::npos );
	EXPECT_EQ( vlf_ChannelArr().patchWidth(), 0 );
}

TEST_F( VlfChannelsTest, PreScanSelectsTheMainChannelsOfMatchingPose )
{
	eim_ByteImage imgL( 24, 24, false );
	for( int32 iL = 0; iL < imgL.size(); iL++ ) imgL.pixels()[ iL ] = uint8( ( iL * 37 ) % 200 );
	ebs_IntArr sumL, sqrL;
	vlf_Patch pL;
	pL.setImage( imgL, sumL, sqrL );

	vlf_ChannelArr preL;
	preL.featureListE.append() = posed( 0, 15, 0, -1 );
	preL.featureListE.append() = posed( 90, 15, 0, 0 );
	preL.featureListE.append() = posed( 180, 15, 0, 1 ); // accepted early counts as accepted
	preL.init( -180, 360, 24, 24 );
	ASSERT_EQ( preL.size(), 12 );
	EXPECT_EQ( preL.preEvaluate( pL, 1 ), 8 );
	EXPECT_EQ( preL.preEvaluate( pL, 1e6f ), 0 ); // too little variance: nothing runs

	vlf_ChannelArr mainL;
	mainL.featureListE.append() = posed( 100, 5, 0 );
	mainL.featureListE.append() = posed( 45, 5, 0 );
	mainL.init( -20, 190, 24, 24 );
	preL.preEvaluate( pL, 1 );
	mainL.activateMatching( preL );
	// main channels 100, 10 (100 turned by 270), 45, 135; accepting pre channels at 0, 90, 180, -90 (+- 15.1)
	std::vector< int > activeL;
	for( int32 iL = 0; iL < mainL.activeCount(); iL++ ) activeL.push_back( int( mainL.channel( mainL.activeIndex( iL ) ).specs().rollE ) );
	EXPECT_EQ( activeL, ( std::vector< int >{ 100, 10 } ) );

	// evaluation reports each channel with a fresh opinion and its index
	std::vector< int32 > reportedL;
	mainL.evaluate( pL, false, [ & ]( const vlf_Opinion& oA, const vlf_Feature&, int32 iA ) {
		EXPECT_EQ( oA.stagesE, 4u );
		reportedL.push_back( iA );
	} );
	EXPECT_EQ( reportedL, ( std::vector< int32 >{ mainL.activeIndex( 0 ), mainL.activeIndex( 1 ) } ) );
	int32 allL = 0;
	mainL.evaluate( pL, true, [ & ]( const vlf_Opinion&, const vlf_Feature&, int32 ) { allL++; } );
	EXPECT_EQ( allL, mainL.size() );
}

TEST_F( VlfChannelsTest, StreamsHoldOnlyFeaturesAndAnglesMapThroughTheirAnchors )
{
	vlf_ChannelArr aL;
	aL.featureListE.append() = posed( 0, 15, 30 );
	aL.init( -180, 360, 24, 24 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vlf_ChannelArr backL = fromData< vlf_ChannelArr >( toText( aL, typeL ), typeL );
		EXPECT_EQ( toText( backL ), toText( aL ) );
		EXPECT_EQ( backL.size(), 0 ); // prepared state is not streamed
	}
	vlf_ChannelArr wrongL;
	wrongL.featureListE.append() = vlf_Specs();
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_ChannelArr >( toText( wrongL ) ); } )
	               .find( "esm_InStream& vlf_ChannelArr::read( esm_InStream& inA ):\nincorrect feature (vlf_Specs)" ),
	           std::string::npos );

	vlf_AngleMap mL;
	struct Case
	{
		float in, out;
	} casesL[] = { { 15, 10 }, { -15, -10 }, { 60, 55 }, { 0, 0 }, { 90, 90 } };
	EXPECT_FLOAT_EQ( mL.map( 33 ), 33 ); // no anchors
	mL = fromData< vlf_AngleMap >( "vlf_AngleMap 1.00 anchor list: 30 -> 20 end_of_list" );
	for( const Case& cL : casesL ) EXPECT_FLOAT_EQ( mL.map( cL.in ), cL.out ) << cL.in;
	vlf_AngleMap backL = fromData< vlf_AngleMap >( toText( mL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_FLOAT_EQ( backL.map( 60 ), 55 );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( mL ) = vcf_AngleMap(); } ).find( "cannot convert class 'vcf_AngleMap&' into 'vlf_AngleMap&'" ),
	           std::string::npos );
}
