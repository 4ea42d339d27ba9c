// The whole-image local-feature detectors with the compact icon cascade: planted icons found
// at their places and scales, with and without pre-scan, the kept band of integral-image
// rows against the full table, the sensitivity settings, the roll refinement, regions and
// exclusions, refusals, the channel detector's groups and instructions, and the stream forms.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "detect_fakes.h"
#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "egp_SpatialGraph.h"
#include "esm_OutStream.h"
#include "detect_png.h"
#include "vcf_fixtures.h"
#include "vin_Feature.h"
#include "vin_Init.h"
#include "vin_fixtures.h"
#include "vlf_AdvancedDetector.h"
#include "vlf_ChannelDetector.h"
#include "vlf_Compact.h"
#include "vlf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	// Runs the two whole-image detectors over synthetic pictures whose icons have known places,
	// scales and rolls. The helpers build the picture, the icon cascade and a detector with common
	// settings; process() then fills a list of detections, which is either matched to the planted
	// icons or printed as text and compared with another run. Because both detectors share their
	// scan settings, their printed results can be compared directly. Settings are prepared by
	// init(), which process() also triggers, so cases that only look at derived values call init()
	// themselves. A scan that approves nothing still returns one entry of confidence -1.
	class VlfScanDetectorTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vlf_init();
			vin_init();
			eit_init();
		}
	};

	struct Planted
	{
		// Top left corner of the icon before turning, and its enlargement: scale 2 covers 48 x 48
		// pixels.
		int32 x, y, scale;
		float roll = 0.0f;
	};

	/** a quiet background (too little variance to be accepted) with icons planted at integer
	 *  scales, each turned by its roll about its centre (nearest pixel) */
	eim_ByteImage scene( int32 wA, int32 hA, const std::vector< Planted >& iconsA )
	{
		// The background takes only the five grey values 120 to 124.
		eim_ByteImage imgL( wA, hA, false );
		for( int32 vL = 0; vL < hA; vL++ )
			for( int32 uL = 0; uL < wA; uL++ ) imgL.pixel( uL, vL ) = uint8( 120 + ( ( uL * 7 + vL * 3 ) % 5 ) );
		for( const Planted& pL : iconsA )
		{
			// The loop runs over target pixels and turns each one back into the icon, hence the
			// minus sign; going forward would leave holes. With y pointing down, a roll of 90
			// moves the icon's right side to the bottom.
			const double aL = -double( pL.roll ) * M_PI / 180.0, cL = 12.0 * pL.scale;
			const int32 extentL = 24 * pL.scale;
			// A turned square reaches past its upright outline by up to 12 * 1.414 - 12, about 5
			// pixels per scale unit. The extra quarter on each side, 6 per unit, covers that.
			for( int32 vL = -extentL / 4; vL < extentL + extentL / 4; vL++ )
				for( int32 uL = -extentL / 4; uL < extentL + extentL / 4; uL++ )
				{
					const double dxL = uL + 0.5 - cL, dyL = vL + 0.5 - cL;
					const double sxL = std::cos( aL ) * dxL - std::sin( aL ) * dyL + cL, syL = std::sin( aL ) * dxL + std::cos( aL ) * dyL + cL;
					const int32 iL = int32( std::floor( sxL / pL.scale ) ), jL = int32( std::floor( syL / pL.scale ) );
					// Pixels that fall outside the icon keep the background, so no dark or bright
					// frame appears around a turned icon.
					if( iL < 0 || jL < 0 || iL >= 24 || jL >= 24 ) continue;
					const int32 xL = pL.x + uL, yL = pL.y + vL;
					if( xL >= 0 && yL >= 0 && xL < wA && yL < hA ) imgL.pixel( xL, yL ) = uint8( icon( iL, jL ) );
				}
		}
		return imgL;
	}

	/** the compact icon cascade scanning with step 2 (trans dev 1) and roll deviation 20 */
	vlf_CompactRectFeature iconFeature( float rollA = 0.0f )
	{
		vlf_CompactRectFeature fL = compactIconModel();
		vlf_Specs sL = fL.specs();
		sL.transDevE = 1;
		sL.rollDevE = 20;
		fL.specs( sL );
		// The roll comes after the specs are stored: sL was taken from the unturned model and
		// would put the old roll back.
		if( rollA != 0.0f ) fL.roll( rollA );
		return fL;
	}

	template< class D > void scanSettings( D& dA )
	{
		// One template fills both detector classes, so that a difference in their results comes
		// from the scan and not from a setting.
		dA.patchSizeE = vlf_PatchSize( 24, 24 );
		dA.scaleStepE = 1.1f;
		dA.borderWidthE = dA.borderHeightE = 2;
		dA.overlapThrE = 0.3f;
		dA.minVarianceE = 20;
		dA.outlierRollDevE = 30;
		dA.outlierLogScaleDevE = 0.1f;
		dA.outlierCenterDevE = 0.5f;
		dA.refGraphE = eyeGraph();
		dA.refId1E = 0;
		dA.refId2E = 1;
	}

	/** eyes 8 px apart in the patch: distances from 8 on give scales from 1 */
	vlf_AdvancedDetector advanced( bool preScanA )
	{
		vlf_AdvancedDetector dL;
		scanSettings( dL );
		// Eye distance over the 8 pixels in the patch gives the scale: 8 / 8 = 1 for the smallest.
		// 1000 / 8 = 125 is far beyond these pictures, so the picture size ends the scan.
		dL.minDistanceE = 8;
		dL.maxDistanceE = 1000;
		dL.externalSensitivityE = 0;
		dL.mainChannelsE.featureListE.append( iconFeature() );
		// The pre-scan uses the same cascade as the main scan, so it should not lose an icon the
		// main scan would accept.
		if( preScanA ) dL.preChannelsE.featureListE.append( iconFeature() );
		return dL;
	}

	/** a group of the named features (the last the main one) */
	ebs_ObjectList group( const char* nameA, std::initializer_list< vlf_CompactRectFeature > featuresA )
	{
		ebs_ObjectList gL;
		// Order carries meaning in a group: the name comes first, and instructions find the group
		// by it.
		gL.append( ebs_StringObj( ebs_String( nameA ) ) );
		for( const vlf_CompactRectFeature& fL : featuresA ) gL.append( fL );
		return gL;
	}

	ebs_StringListObj instructions( std::initializer_list< const char* > itemsA )
	{
		ebs_StringListObj lL;
		for( const char* sL : itemsA ) lL.listE.append( ebs_String( sL ) );
		return lL;
	}

	vlf_ChannelDetector channelDetector( bool preScanA )
	{
		vlf_ChannelDetector dL;
		scanSettings( dL );
		if( preScanA )
			dL.featureListE.append( group( "icon", { iconFeature(), iconFeature() } ) );
		else
			dL.featureListE.append( group( "icon", { iconFeature() } ) );
		// The first string names the group; those after it are instructions, each closed by its
		// own semicolon.
		dL.channelInstructionsE.append( instructions( { "icon", "reference;" } ) );
		return dL;
	}

	/** the approved detections as (x, y, scale, roll, confidence, hits, channel) text */
	std::string describe( const vde_DetInfoArr& outA )
	{
		std::string sL;
		char bufL[ 160 ];
		// Nothing is filtered here: an entry of confidence -1 is printed too. Comparing two such
		// texts means equality to the printed digits, in the same order.
		for( int32 iL = 0; iL < outA.size(); iL++ )
		{
			const vde_DetInfo& dL = outA[ iL ];
			snprintf( bufL, sizeof( bufL ), "(%.3f %.3f %.4f r%.2f c%.6f h%i g%i) ", double( dL.uls.x ), double( dL.uls.y ), double( dL.uls.z ), double( dL.roll ),
			          double( dL.act ), dL.hit, dL.gdx );
			sL += bufL;
		}
		return sL;
	}

	/** the planted icon the detection covers (centre within a quarter window, scale within 15 %); -1 for none */
	int32 matchOf( const vde_DetInfo& dA, const std::vector< Planted >& plantedA )
	{
		for( size_t iL = 0; iL < plantedA.size(); iL++ )
		{
			const Planted& pL = plantedA[ iL ];
			const float cxL = pL.x + 12.0f * pL.scale, cyL = pL.y + 12.0f * pL.scale;
			const float dxL = dA.uls.x + 12.0f * dA.uls.z - cxL, dyL = dA.uls.y + 12.0f * dA.uls.z - cyL;
			// For an icon of scale 2 the centre may be off by 12 pixels and the scale may lie
			// between 1.7 and 2.3. Roll is not compared, so callers that care about it check it
			// themselves. The first icon that fits wins.
			if( std::hypot( dxL, dyL ) <= 6.0f * pL.scale && std::fabs( dA.uls.z / float( pL.scale ) - 1.0f ) <= 0.15f ) return int32( iL );
		}
		return -1;
	}

	/** how often each planted icon was found; an approved detection matching none fails */
	std::vector< int32 > foundPerIcon( const vde_DetInfoArr& outA, const std::vector< Planted >& plantedA )
	{
		std::vector< int32 > foundL( plantedA.size(), 0 );
		for( int32 iL = 0; iL < outA.size(); iL++ )
		{
			// Written as a negated comparison so that a NaN confidence is skipped along with zero
			// and negative ones.
			if( !( outA[ iL ].act > 0.0f ) ) continue;
			const int32 mL = matchOf( outA[ iL ], plantedA );
			EXPECT_GE( mL, 0 ) << "detection at " << outA[ iL ].uls.x << ", " << outA[ iL ].uls.y << " scale " << outA[ iL ].uls.z;
			// The expectation above does not end the function, so -1 must be kept from being used
			// as an index.
			if( mL >= 0 ) foundL[ size_t( mL ) ]++;
		}
		return foundL;
	}

	// The windows are 24, 48 and 72 pixels wide. They do not overlap, and they fit a 220 x 200
	// picture.
	const std::vector< Planted > kThreeIcons = { { 20, 30, 1 }, { 90, 20, 2 }, { 40, 110, 3 } };
}

TEST_F( VlfScanDetectorTest, PlantedIconsAreFoundOnceEachWithAndWithoutPreScan )
{
	const eim_ByteImage imageL = scene( 220, 200, kThreeIcons );
	for( bool preL : { false, true } )
	{
		vlf_AdvancedDetector dL = advanced( preL );
		vde_DetInfoArr outL;
		// An empty rectangle as region means the whole image.
		dL.process( imageL, ets_IntRect(), outL );
		// Exactly one per icon: neighbouring hits on the same icon must have been merged into one
		// detection.
		EXPECT_EQ( foundPerIcon( outL, kThreeIcons ), std::vector< int32 >( { 1, 1, 1 } ) ) << "pre-scan " << preL << ": " << describe( outL );
		for( int32 iL = 0; iL < outL.size(); iL++ )
		{
			EXPECT_GT( outL[ iL ].act, 0.0f );
			EXPECT_LT( outL[ iL ].act, 1.0f );
			// refined by at most one offset step (0.4 x roll deviation) on upright icons
			EXPECT_LE( std::fabs( outL[ iL ].roll ), 8.0f + 1e-3f );
		}
		if( preL )
		{
			std::vector< detect_png::Mark > marksL;
			for( int32 iL = 0; iL < outL.size(); iL++ )
			{
				const ets_FloatRect bL = outL[ iL ].window( 24, 24 );
				marksL.push_back( { bL.vecMin.x, bL.vecMin.y, bL.vecMax.x, bL.vecMax.y, 255, 40, 40 } );
			}
			EXPECT_TRUE( detect_png::writeMarked( std::string( VISION_DETECT_OUT_DIR ) + "/advanced_detector_boxes.png", imageL, marksL ) );
		}
		// the channel detector scans the same way from a group and the "reference;" instruction
		vlf_ChannelDetector cL = channelDetector( preL );
		vde_DetInfoArr channelOutL;
		cL.process( imageL, ets_IntRect(), channelOutL );
		// Same cascade and settings through a different configuration path, so place, scale, roll,
		// confidence, hit count and channel number must all print alike.
		EXPECT_EQ( describe( channelOutL ), describe( outL ) ) << "pre-scan " << preL;
	}
}

TEST_F( VlfScanDetectorTest, AMatchedFilterNetworkFeatureFindsThePlantedIcons )
{
	// the network feature's one stage stays active whatever the sensitivity asks of the detector
	const eim_ByteImage imageL = scene( 220, 200, kThreeIcons );
	const vin_FullLayer netL = vin_fixtures::matchedIconFilter();
	for( bool int8L : { false, true } )
		for( int32 sensL : { 0, 3 } )
		{
			SCOPED_TRACE( std::string( int8L ? "int8" : "float" ) + " sensitivity " + std::to_string( sensL ) );
			vlf_AdvancedDetector dL = advanced( false );
			dL.externalSensitivityE = sensL;
			dL.mainChannelsE.featureListE.clear();
			// Borrowing the cascade's specs gives the network feature the same grid step and roll
			// deviation, so the matching tolerances still apply.
			const vlf_Specs specsL = iconFeature().specs();
			auto setUp = [ & ]( auto& fA, const ebs_Object& netA )
			{
				fA.patchWidthE = fA.patchHeightE = 24;
				fA.netE = netA;
				fA.rejThrE = 0.1f;
				fA.specs( specsL );
				// Appended last, when patch size, network, threshold and specs are set. The
				// feature itself is a local of the branch below and is gone before the scan
				// starts.
				dL.mainChannelsE.featureListE.append( fA );
			};
			if( int8L )
			{
				vin_Int8Feature fL;
				// The converted network is a temporary that lasts only until this call ends, so
				// setUp must not keep the bare reference.
				setUp( fL, *netL.convertToInt8().ptr() );
			}
			else
			{
				vin_Feature fL;
				setUp( fL, netL );
			}
			vde_DetInfoArr outL;
			ASSERT_EQ( errorOf( [ & ] { dL.process( imageL, ets_IntRect(), outL ); } ), "" );
			EXPECT_EQ( foundPerIcon( outL, kThreeIcons ), std::vector< int32 >( { 1, 1, 1 } ) ) << describe( outL );
		}
	// any other stage count is refused as by every feature
	vin_Feature fL;
	EXPECT_NE( errorOf( [ & ] { fL.activeStages( 2 ); } ), "" );
}

TEST_F( VlfScanDetectorTest, ABandOfIntegralRowsGivesTheSameDetectionsAsTheWholeTable )
{
	// sections of exactly the rows one grid row needs force a shift at every row; taller ones
	// shift less often, and one taller than every work image never shifts
	const eim_ByteImage imageL = scene( 160, 150, { { 20, 30, 1 }, { 70, 60, 2 } } );
	for( bool preL : { false, true } )
	{
		vlf_AdvancedDetector wholeL = advanced( preL );
		vde_DetInfoArr expectedL;
		wholeL.process( imageL, ets_IntRect(), expectedL );
		// Guards the comparison below, which would also hold if neither run had found anything.
		ASSERT_GT( expectedL[ 0 ].act, 0.0f );
		// A window is 24 rows high, and with the pre-scan two more rows are needed. The refused
		// heights further down, 23 and 25, are each one row less.
		const int32 neededL = preL ? 24 + 2 : 24;
		// The picture is 150 rows high plus a margin of 2 on either side, so 200 rows hold even
		// the largest work image at once.
		for( int32 heightL : { neededL, neededL + 1, 37, 200 } )
		{
			vlf_AdvancedDetector dL = advanced( preL );
			dL.sectionHeightE = heightL;
			vde_DetInfoArr outL;
			dL.process( imageL, ets_IntRect(), outL );
			EXPECT_EQ( describe( outL ), describe( expectedL ) ) << "section height " << heightL << " pre-scan " << preL;
		}
	}
	struct Bad
	{
		// One row short in each mode. Which function notices it depends on the pre-scan, hence the
		// two messages.
		bool pre;
		int32 height;
		const char* message;
	} badL[] = {
		{ false, 23, "void vlf_AdvancedDetector::createSectionIntImages() const:\nsectionHeightE (23) too low" },
		{ true, 25, "blf_ChannelDetector_updateIntImageSection:\nsectionHeightE (25) too low" },
	};
	for( const Bad& bL : badL )
	{
		vlf_AdvancedDetector dL = advanced( bL.pre );
		dL.sectionHeightE = bL.height;
		vde_DetInfoArr outL;
		const std::string errorL = errorOf( [ & ] { dL.process( imageL, ets_IntRect(), outL ); } );
		EXPECT_NE( errorL.find( bL.message ), std::string::npos ) << errorL;
	}
}

TEST_F( VlfScanDetectorTest, SensitivitySetsTheGroupSizeAndClipsStagesButKeepsOne )
{
	struct Case
	{
		// Internal and external sensitivity are added. A negative sum raises the group size: -1 -
		// 1 = -2 gives 1 + 2 = 3. A positive sum clips stages from the cascade's two, but one
		// stays: 2 - 2 would be 0 and is held at 1.
		int32 internal;
		float external;
		int32 minGroup, activeStages;
	} casesL[] = {
		{ 0, -3, 4, 2 }, { 0, 2, 1, 1 }, { -1, -1, 3, 2 }, { 1, 0, 1, 1 }, { 0, 0, 1, 2 }, { 0, 7.4f, 1, 1 },
	};
	for( const Case& cL : casesL )
	{
		vlf_AdvancedDetector dL = advanced( false );
		dL.internalSensitivityE = cL.internal;
		dL.adjustSensitivity( cL.external );
		// Group size and active stages are derived in init(), so it has to run after the
		// sensitivities are set.
		dL.init();
		EXPECT_EQ( dL.minGroupSizeE, cL.minGroup ) << cL.internal << " " << cL.external;
		ASSERT_EQ( dL.mainChannelsE.size(), 1 );
		EXPECT_EQ( dL.mainChannelsE.channel( 0 ).activeStages(), cL.activeStages ) << cL.internal << " " << cL.external;
	}
	struct ChannelCase
	{
		// The same rule with the channel detector's hit limit in place of the group size: -2 gives
		// 3 hits, 3 leaves one stage.
		float sensitivity;
		int32 hitLimit, activeStages;
	} channelCasesL[] = { { -2, 3, 2 }, { 1, 1, 1 }, { 0, 1, 2 }, { 3, 1, 1 } };
	for( const ChannelCase& cL : channelCasesL )
	{
		vlf_ChannelDetector dL = channelDetector( false );
		dL.adjustSensitivity( cL.sensitivity );
		dL.init();
		EXPECT_EQ( dL.curHitLimitE, cL.hitLimit ) << cL.sensitivity;
		ASSERT_EQ( dL.mainE.size(), 1u );
		EXPECT_EQ( dL.mainE[ 0 ]->activeStages(), cL.activeStages ) << cL.sensitivity;
	}
	// a group size above the hits of an icon drops it
	vlf_AdvancedDetector dL = advanced( false );
	// Asks for 1 + 60 = 61 hits in a group, more than this one small icon gathers. The result is
	// then the single entry of confidence -1, not an empty list.
	dL.adjustSensitivity( -60 );
	vde_DetInfoArr outL;
	dL.process( scene( 100, 100, { { 20, 30, 1 } } ), ets_IntRect(), outL );
	ASSERT_EQ( outL.size(), 1 );
	EXPECT_EQ( outL[ 0 ].act, -1.0f );
}

TEST_F( VlfScanDetectorTest, RollOfATurnedIconIsRefined )
{
	// Whole multiples of the 8 degree offset step, so the refinement can hit the planted roll
	// exactly; 16 takes two steps.
	for( float rollL : { 8.0f, -8.0f, 16.0f } )
	{
		const std::vector< Planted > iconsL = { { 30, 30, 2, rollL } };
		const eim_ByteImage imageL = scene( 120, 120, iconsL );
		for( bool refineL : { false, true } )
		{
			vlf_AdvancedDetector dL = advanced( false );
			dL.rollRefinementE = refineL;
			vde_DetInfoArr outL;
			dL.process( imageL, ets_IntRect(), outL );
			ASSERT_EQ( foundPerIcon( outL, iconsL ), std::vector< int32 >( { 1 } ) ) << rollL << ": " << describe( outL );
			// the offsets tried are multiples of 0.4 x roll deviation (8 degrees)
			EXPECT_NEAR( outL[ 0 ].roll, refineL ? rollL : 0.0f, 1e-3 ) << rollL << " " << refineL;
		}
	}
}

TEST_F( VlfScanDetectorTest, TurnedChannelsFindTurnedIcons )
{
	// an icon turned a quarter: the advanced detector's 90 degree copy and the channel detector's
	// "roll 90;" instruction find it with that roll
	const std::vector< Planted > iconsL = { { 30, 20, 2, 90.0f } };
	const eim_ByteImage imageL = scene( 120, 100, iconsL );
	vlf_AdvancedDetector aL = advanced( false );
	aL.minRollE = -100;
	aL.maxRollE = 100;
	vde_DetInfoArr outL;
	aL.process( imageL, ets_IntRect(), outL );
	ASSERT_EQ( foundPerIcon( outL, iconsL ), std::vector< int32 >( { 1 } ) ) << describe( outL );
	EXPECT_NEAR( outL[ 0 ].roll, 90.0f, 1e-3 );

	vlf_ChannelDetector cL = channelDetector( false );
	// Replaces the default instruction list by one that makes two channels from the one group: the
	// feature as it is and a copy turned by 90 degrees.
	cL.channelInstructionsE.clear();
	cL.channelInstructionsE.append( instructions( { "icon", "reference;", "roll 90;" } ) );
	cL.adjustRollRange( -100, 200 );
	vde_DetInfoArr channelOutL;
	cL.process( imageL, ets_IntRect(), channelOutL );
	// One channel per instruction that lies in the roll range.
	EXPECT_EQ( cL.mainE.size(), 2u );
	EXPECT_EQ( describe( channelOutL ), describe( outL ) );
	// a roll range of 0 keeps only the upright channel: nothing turned is reported
	cL.adjustRollRange( 0, 0 );
	// The detector has been prepared before. The changed range must still take effect in this
	// call, which the smaller channel count shows.
	cL.process( imageL, ets_IntRect(), channelOutL );
	EXPECT_EQ( cL.mainE.size(), 1u );
	// The upright channel can report at most two refinement steps of 8 degrees.
	for( int32 iL = 0; iL < channelOutL.size(); iL++ ) EXPECT_LE( std::fabs( channelOutL[ iL ].roll ), 16.0f );
}

TEST_F( VlfScanDetectorTest, RegionsExclusionsAndTheBestCandidate )
{
	const std::vector< Planted > iconsL = { { 20, 30, 1 }, { 90, 20, 2 } };
	const eim_ByteImage imageL = scene( 160, 110, iconsL );
	vlf_AdvancedDetector dL = advanced( true );
	vde_DetInfoArr outL;
	// a region around the second icon only, partly outside the image: image coordinates out
	dL.process( imageL, ets_IntRect( 80, 10, 400, 90 ), outL );
	EXPECT_EQ( foundPerIcon( outL, iconsL ), std::vector< int32 >( { 0, 1 } ) ) << describe( outL );
	// an excluded rectangle over the first icon's window corner
	dL.addExcludedRect( ets_IntRect( 15, 25, 30, 40 ) );
	dL.process( imageL, ets_IntRect(), outL );
	EXPECT_EQ( foundPerIcon( outL, iconsL ), std::vector< int32 >( { 0, 1 } ) ) << describe( outL );
	dL.clearItems();
	dL.process( imageL, ets_IntRect(), outL );
	EXPECT_EQ( foundPerIcon( outL, iconsL ), std::vector< int32 >( { 1, 1 } ) ) << describe( outL );

	// nothing scanned: one entry of confidence -1 that keeps nothing of the previous image
	const eim_ByteImage tinyL = scene( 20, 20, {} );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		dL.process( iL == 0 ? tinyL : imageL, ets_IntRect(), outL );
		// The second round scans the large picture first, with the same detector and output list,
		// so a stale position or scale would show up in the zeros checked below.
		dL.process( tinyL, ets_IntRect(), outL );
		ASSERT_EQ( outL.size(), 1 );
		EXPECT_EQ( outL[ 0 ].act, -1.0f );
		EXPECT_EQ( outL[ 0 ].uls.x, 0.0f );
		EXPECT_EQ( outL[ 0 ].uls.y, 0.0f );
		EXPECT_EQ( outL[ 0 ].uls.z, 0.0f );
	}
	// a first scale far beyond the image (its 16.16 step past 32 bits) scans nothing
	vlf_AdvancedDetector farL = advanced( false );
	// 1e15 / 8 is a scale of about 1.25e14; multiplied by 65536 it is far above the 4.3e9 that 32
	// bits can hold.
	farL.minDistanceE = farL.maxDistanceE = 1e15f;
	farL.process( imageL, ets_IntRect(), outL );
	ASSERT_EQ( outL.size(), 1 );
	EXPECT_EQ( outL[ 0 ].act, -1.0f );
	// the graph of a detection: the eyes of the reference graph at its scale and place
	dL.process( imageL, ets_IntRect(), outL );
	egp_SpatialGraph gL;
	ASSERT_TRUE( dL.createGraph( outL[ 0 ], gL ) );
	// The eyes sit at ( 8, 10 ) and ( 16, 10 ) in the patch, so a node is the window's corner plus
	// its patch position times the scale. There is no roll term: the check counts on an upright
	// detection.
	EXPECT_NEAR( gL.node( 0 ).posE.x, outL[ 0 ].uls.x + 8 * outL[ 0 ].uls.z, 1e-3 );
	EXPECT_NEAR( gL.node( 1 ).posE.y, outL[ 0 ].uls.y + 10 * outL[ 0 ].uls.z, 1e-3 );
	// the refined graph: without a local detector the detection's confidence, with one its result
	float confL = 0.0f;
	egp_SpatialGraph refinedL;
	ASSERT_TRUE( dL.createGraph( outL[ 0 ], imageL, refinedL, &confL ) );
	EXPECT_EQ( confL, outL[ 0 ].act );
	EXPECT_EQ( toText( refinedL ), toText( gL ) );
	// The fake returns confidence 0.625 and shifts the nodes by ( 2, -1 ). The values differ from
	// the detection's own, which shows that its result replaces them.
	dL.localDetectorE = eit_FakeLocalDetector( 0.625f, 2, -1 );
	ASSERT_TRUE( dL.createGraph( outL[ 0 ], imageL, refinedL, &confL ) );
	EXPECT_EQ( confL, 0.625f );
	EXPECT_NEAR( refinedL.node( 0 ).posE.x, gL.node( 0 ).posE.x + 2, 1e-4 );
	EXPECT_NEAR( refinedL.node( 0 ).posE.y, gL.node( 0 ).posE.y - 1, 1e-4 );
}

TEST_F( VlfScanDetectorTest, SoftMarginsMoveTowardGrey )
{
	// a bright picture with a margin of 3: softening 0.5 halves the distance to 128 per pixel outward
	vlf_AdvancedDetector dL = advanced( false );
	dL.borderWidthE = dL.borderHeightE = 3;
	dL.borderSofteningE = 0.5f;
	eim_ByteImage imageL( 40, 40, false );
	for( int32 yL = 0; yL < 40; yL++ )
		for( int32 xL = 0; xL < 40; xL++ ) imageL.pixel( xL, yL ) = 240;
	vde_DetInfoArr outL;
	dL.process( imageL, ets_IntRect(), outL );
	// the work image of the last scale is kept; its picture is still 240 everywhere
	const eim_ByteImage& wL = dL.workE;
	// A middle column keeps clear of the side margins, so only the top margin acts on the pixels
	// read below.
	const int32 midL = wL.width() / 2;
	EXPECT_EQ( wL.pixel( midL, 3 ), 240 );
	// Row 2 lies next to the picture and row 0 is the outermost. The distance 240 - 128 = 112
	// halves outward to 56, 28 and 14, giving 184, 156 and 142.
	EXPECT_EQ( wL.pixel( midL, 2 ), 184 );
	EXPECT_EQ( wL.pixel( midL, 1 ), 156 );
	EXPECT_EQ( wL.pixel( midL, 0 ), 142 );
	EXPECT_EQ( wL.pixel( 0, wL.height() / 2 ), 142 );
	dL.borderSofteningE = 0.0f;
	dL.process( imageL, ets_IntRect(), outL );
	// With softening 0 no distance is left after the first step, so the whole margin is plain 128,
	// corners included.
	EXPECT_EQ( dL.workE.pixel( midL, 2 ), 128 );
	EXPECT_EQ( dL.workE.pixel( 0, 0 ), 128 );
}

TEST_F( VlfScanDetectorTest, RefusedSettings )
{
	const eim_ByteImage imageL = scene( 60, 60, {} );
	struct Bad
	{
		// Each entry spoils one setting of a working detector, so the expected message can only
		// come from that setting. A node id that does not exist and two nodes at the same place
		// are refused alike, since neither gives a usable distance. A trans dev of 0.4 gives a
		// step of 2 * 0.4 = 0.8, cut to 0, which would not move the scan on.
		std::function< void( vlf_AdvancedDetector& ) > change;
		const char* message;
	} badL[] = {
		{ []( vlf_AdvancedDetector& dA ) { dA.refId2E = 7; }, "void vlf_AdvancedDetector::init() const:\nCould not determine reference distance in reference graph" },
		{ []( vlf_AdvancedDetector& dA ) { static_cast< egp_SpatialGraph& >( *dA.refGraphE.ptr() ).setNodePos( 1, ets_Float3DVec( 8, 10, 0 ) ); },
		  "void vlf_AdvancedDetector::init() const:\nCould not determine reference distance in reference graph" },
		{ []( vlf_AdvancedDetector& dA ) { dA.borderHeightE = 32; }, "void vlf_AdvancedDetector::createWorkImage() const:\n borderHeightE >= 32" },
		{ []( vlf_AdvancedDetector& dA ) { dA.mainChannelsE.featureListE.clear(); }, ":\nno active channels" },
		{ []( vlf_AdvancedDetector& dA ) { dA.scaleStepE = 1.0f; }, "scale step (1) must exceed 1" },
		{ []( vlf_AdvancedDetector& dA ) { dA.patchSizeE = vlf_PatchSize( 20, 24 ); }, "void vlf_AdvancedDetector::init() const:\npatch size mismatch" },
		{ []( vlf_AdvancedDetector& dA ) { static_cast< vlf_CompactRectFeature& >( dA.mainChannelsE.featureListE.object( 0 ) ).specsE.transDevE = 0.4f; },
		  "scan step (0) of the first channel must be at least 1" },
	};
	for( const Bad& bL : badL )
	{
		vlf_AdvancedDetector dL = advanced( false );
		bL.change( dL );
		vde_DetInfoArr outL;
		const std::string errorL = errorOf( [ & ] { dL.process( imageL, ets_IntRect(), outL ); } );
		EXPECT_NE( errorL.find( bL.message ), std::string::npos ) << errorL;
		// a failed preparation is tried again, not skipped with half-made settings
		EXPECT_EQ( errorOf( [ & ] { dL.process( imageL, ets_IntRect(), outL ); } ), errorL );
	}
	struct ChannelBad
	{
		std::function< void( vlf_ChannelDetector& ) > change;
		const char* message;
	} channelBadL[] = {
		{ []( vlf_ChannelDetector& dA ) { dA.channelInstructionsE.append( instructions( { "nose", "reference;" } ) ); },
		  "void vlf_ChannelDetector::init() const:\ncould not find feature of name 'nose'" },
		{ []( vlf_ChannelDetector& dA )
		  {
			  // This group adds a pre-scan feature while the "icon" group has only a main one.
			  // Pre-scan and main features are paired by channel, so one against two is refused.
			  dA.featureListE.append( group( "pair", { iconFeature(), iconFeature() } ) );
			  dA.channelInstructionsE.append( instructions( { "pair", "reference;" } ) );
		  },
		  "void vlf_ChannelDetector::init() const:\nnumbers of prescan features and main features differ" },
		{ []( vlf_ChannelDetector& dA ) { dA.channelInstructionsE.clear(); },
		  "int32 vlf_ChannelDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const:\nno active channels" },
		{ []( vlf_ChannelDetector& dA ) { dA.channelInstructionsE.clear(); dA.channelInstructionsE.append( instructions( { "icon", "roll 90" } ) ); },
		  "must terminate with ';'" },
		{ []( vlf_ChannelDetector& dA ) { dA.adjustRange( 5, 50 ); dA.refId1E = 9; dA.adjustRange( 5, 50 ); },
		  "void vlf_ChannelDetector::setRange( float minDistA, float maxDistA ):\nCould not determine reference distance in reference graph" },
	};
	for( const ChannelBad& bL : channelBadL )
	{
		vlf_ChannelDetector dL = channelDetector( false );
		vde_DetInfoArr outL;
		// The change runs inside the guarded call because some settings already fail there:
		// adjustRange() may look up the reference nodes before process() is reached.
		const std::string errorL = errorOf( [ & ] { bL.change( dL ); dL.process( imageL, ets_IntRect(), outL ); } );
		EXPECT_NE( errorL.find( bL.message ), std::string::npos ) << errorL;
	}
	// ranges: distances over the eyes' 8 px, never below 0.2, no upper limit by default
	vlf_ChannelDetector cL = channelDetector( false );
	cL.adjustRange( 16, 80 );
	cL.init();
	EXPECT_FLOAT_EQ( cL.curMinScaleE, 2.0f );
	EXPECT_FLOAT_EQ( cL.curMaxScaleE, 10.0f );
	// With the limits swapped the lower scale ends at the floor: 1 / 8 = 0.125 lies below 0.2,
	// while 800 / 8 would have given 100.
	cL.adjustRange( 800, 1 );
	cL.init();
	EXPECT_FLOAT_EQ( cL.curMinScaleE, 0.2f );
	EXPECT_EQ( channelDetector( false ).maxDefaultScaleE, -1.0f );
	// a default scale from a module is held at the same floor
	vlf_ChannelDetector tinyL = channelDetector( false );
	tinyL.minDefaultScaleE = 0.001f;
	tinyL.init();
	EXPECT_FLOAT_EQ( tinyL.curMinScaleE, 0.2f );
}

TEST_F( VlfScanDetectorTest, AdvancedDetectorStreamForms )
{
	vlf_AdvancedDetector dL = advanced( true );
	// The fields take values that differ from those advanced() sets, so one lost in the stream
	// changes the text. The two sensitivities add up to 1, which also clips a stage in the scans
	// compared below.
	dL.internalSensitivityE = -1;
	dL.externalSensitivityE = 2;
	dL.sectionHeightE = 40;
	dL.borderSofteningE = 0.25f;
	dL.useBorderInEffMaxScaleE = true;
	dL.rollRefinementE = false;
	// The third icon would reach down to row 110 + 72 = 182 and is cut off at 150. That does not
	// matter here, since only the runs before and after streaming are compared.
	const eim_ByteImage imageL = scene( 160, 150, kThreeIcons );
	vde_DetInfoArr expectedL;
	dL.process( imageL, ets_IntRect(), expectedL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( dL, typeL );
		vlf_AdvancedDetector rL = fromData< vlf_AdvancedDetector >( dataL, typeL );
		EXPECT_EQ( toText( rL, typeL ), dataL );
		EXPECT_EQ( rL.internalSensitivityE, -1 );
		EXPECT_EQ( rL.sectionHeightE, 40 );
		vde_DetInfoArr outL;
		rL.process( imageL, ets_IntRect(), outL );
		// Equal text alone would not show that a detector read from a stream can prepare itself
		// and scan; the equal detections do.
		EXPECT_EQ( describe( outL ), describe( expectedL ) );
	}
	// older texts: one "sensitivity =" that is the external one; before 1.01 no local detector
	std::string textL = toText( dL );
	const size_t internalL = textL.find( "internal sensitivity =" );
	// Removes the line together with its newline, so that the next label follows directly.
	textL.erase( internalL, textL.find( '\n', internalL ) - internalL + 1 );
	// Done after the internal line is gone, so the text holds one sensitivity. The 22 is the
	// length of the label being replaced.
	textL.replace( textL.find( "external sensitivity =" ), 22, "sensitivity =" );
	textL.replace( textL.find( "1.02" ), 4, "1.01" );
	vlf_AdvancedDetector oldL = fromData< vlf_AdvancedDetector >( textL );
	EXPECT_EQ( oldL.internalSensitivityE, 0 );
	EXPECT_EQ( oldL.externalSensitivityE, 2 );
	// The local detector is the last field, so erasing to the end of the text removes it and
	// nothing else.
	textL.erase( textL.find( "local detector =" ) );
	textL.replace( textL.find( "1.01" ), 4, "1.00" );
	EXPECT_EQ( fromData< vlf_AdvancedDetector >( textL ).externalSensitivityE, 2 );
	std::string newerL = toText( dL );
	newerL.replace( newerL.find( "1.02" ), 4, "1.03" );
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_AdvancedDetector >( newerL ); } ), "" );
	vlf_ChannelDetector otherL;
	// Assignment takes the common base class, so a wrong type compiles and is refused at run time.
	EXPECT_NE( errorOf( [ & ] { dL = otherL; } ).find( "ebs_Object& vlf_AdvancedDetector::operator=( const ebs_Object& objectA ) : cannot convert class" ),
	           std::string::npos );
}

TEST_F( VlfScanDetectorTest, ChannelDetectorStreamFormsAndVersions )
{
	vlf_ChannelDetector dL = channelDetector( true );
	// Clips one of the cascade's two stages by default, which leaves the one active stage checked
	// after reading.
	dL.defaultClippedStagesE = 1;
	dL.defaultHitLimitE = 2;
	dL.outlierCenterDevE = 0.6f;
	dL.sectionHeightE = 30;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( dL, typeL );
		vlf_ChannelDetector rL = fromData< vlf_ChannelDetector >( dataL, typeL );
		EXPECT_EQ( toText( rL, typeL ), dataL );
		EXPECT_EQ( rL.defaultClippedStagesE, 1 );
		// The channel lists are built by init() from the features and instructions read, so they
		// have to be rebuilt before they can be inspected.
		rL.init();
		EXPECT_EQ( rL.mainE.size(), 1u );
		EXPECT_EQ( rL.preE.size(), 1u );
		EXPECT_EQ( rL.mainE[ 0 ]->activeStages(), 1 );
	}
	// the version ladder of the text form
	struct Version
	{
		const char* version;
		// Labels of the lines an older text did not have. The expected values beside them are what
		// the reader fills in: section height 0, refinement on, softening 0. The centre deviation
		// is not dropped: up to 1.01 the text still says 0.6, but it is read as 0.3.
		std::vector< const char* > dropped;
		float centerDev;
		int32 section;
		bool refinement;
		float softening;
	} versionsL[] = {
		{ "1.03", {}, 0.6f, 30, false, 0.5f },
		{ "1.02", { "section height =" }, 0.6f, 0, false, 0.5f },
		{ "1.01", { "section height =", "roll refinement =" }, 0.3f, 0, true, 0.5f },
		{ "1.00", { "section height =", "roll refinement =", "border softening =", "use border in eff max scale =" }, 0.3f, 0, true, 0.0f },
	};
	// Set to the opposite of what older versions are read as; otherwise a default filled in by the
	// reader could not be told from a value taken from the text.
	dL.rollRefinementE = false;
	dL.borderSofteningE = 0.5f;
	for( const Version& vL : versionsL )
	{
		std::string textL = toText( dL );
		// Changes the first match, the version in the heading line.
		textL.replace( textL.find( "1.03" ), 4, vL.version );
		for( const char* labelL : vL.dropped )
		{
			const size_t atL = textL.find( labelL );
			textL.erase( atL, textL.find( '\n', atL ) - atL + 1 );
		}
		const vlf_ChannelDetector rL = fromData< vlf_ChannelDetector >( textL );
		EXPECT_FLOAT_EQ( rL.outlierCenterDevE, vL.centerDev ) << vL.version;
		EXPECT_EQ( rL.sectionHeightE, vL.section ) << vL.version;
		EXPECT_EQ( rL.rollRefinementE, vL.refinement ) << vL.version;
		EXPECT_FLOAT_EQ( rL.borderSofteningE, vL.softening ) << vL.version;
	}
}

TEST_F( VlfScanDetectorTest, ChannelDetectorTablesOfATypedText )
{
	// the table notations: features listed by group name, one changed at once, and the
	// instructions by the group they apply to; no angle maps
	const std::string featureL = toText( iconFeature() );
	const std::string textL = "vlf_ChannelDetector 1.03\n"
	                          "patch size = ( 24, 24 )\n"
	                          "min default scale = 1\nmax default scale = -1\ndefault hit limit = 1\ndefault clipped stages = 0\n"
	                          "min variance = 20\nscale step = 1.1\nborder width = 2\nborder height = 2\nborder softening = 0\n"
	                          "use border in eff max scale = false\nsection height = 0\noverlap thr = 0.3\noutlier roll dev = 30\n"
	                          "outlier log scale dev = 0.1\noutlier center dev = 0.5\nroll refinement = true\n"
	                          "ref graph = " + toText( eyeGraph() ) + "\nref id 1 = 0\nref id 2 = 1\n"
	                          "feature table:\n"
	                          "  \"icon\" = ( " + featureL + " )\n"
	                          "  \"turned\" = ( " + featureL + " change: \"roll -90;\" )\n"
	                          "end_of_table\n"
	                          "channel table:\n"
	                          "  \"icon\" : ( \"reference;\", \"roll 90;\" )\n"
	                          "  \"turned\" : ( \"reference;\" )\n"
	                          "end_of_table\n";
	vlf_ChannelDetector dL = fromData< vlf_ChannelDetector >( textL );
	ASSERT_EQ( dL.featureListE.size(), 2 );
	ASSERT_EQ( dL.channelInstructionsE.size(), 2 );
	EXPECT_TRUE( dL.panMapE.isEmpty() );
	// Admits the channels turned by 90 degrees either way; a range of 0 would leave only the
	// upright one.
	dL.adjustRollRange( -100, 200 );
	dL.init();
	ASSERT_EQ( dL.mainE.size(), 3u );
	// Channels follow the instruction table: "icon" as it is, "icon" rolled by 90, then "turned",
	// whose feature was already rolled by -90 when its row was read.
	EXPECT_FLOAT_EQ( dL.mainE[ 0 ]->specs().rollE, 0.0f );
	EXPECT_FLOAT_EQ( dL.mainE[ 1 ]->specs().rollE, 90.0f );
	EXPECT_FLOAT_EQ( dL.mainE[ 2 ]->specs().rollE, -90.0f );
	// Writing need not reproduce the typed notation, so the comparison is between two written
	// texts, not with the typed one.
	const vlf_ChannelDetector againL = fromData< vlf_ChannelDetector >( toText( dL ) );
	EXPECT_EQ( toText( againL ), toText( dL ) );

	std::string badL = textL;
	// Only the first occurrence is replaced, so the "icon" row holds a graph while the "turned"
	// row stays valid. The reader must refuse it by class, although the object itself is well
	// formed.
	badL.replace( badL.find( featureL ), featureL.size(), toText( eyeGraph() ) );
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_ChannelDetector >( badL ); } )
	               .find( "esm_InStream& vlf_ChannelDetector::read( esm_InStream& inA ):\ninvalid feature (egp_SpatialGraph)" ),
	           std::string::npos );
}
