// The patch-cascade detector end to end with the hand-set face model: preparation, refused
// inputs, planted icons found at their places and scales, limits, exclusions, the merged
// detections and graphs, and the stream forms.

#include <cmath>
#include <functional>
#include <string>

#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "vcf_Init.h"
#include "vcf_PrecisionDetector.h"
#include "vcf_Sequence.h"
#include "vde_Pose.h"
#include "vcf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	// Runs vcf_init() before each test body, ahead of the first detector, image or stream.
	class PrecisionTest : public testing::Test
	{
	protected:
		void SetUp() override { vcf_init(); }
	};

	// x and y are the icon's top left corner in image pixels; the icon covers a square of 24 *
	// scale pixels from there.
	struct Planted
	{
		int32 x, y, scale;
	};

	/** a quiet background (too little variance to be a face) with icons planted by pixel
	 *  repetition at the given places and integer scales */
	eim_SegmLCByteImage scene( int32 wA, int32 hA, std::initializer_list< Planted > iconsA )
	{
		ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( wA, hA, false ) ) );
		ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( wA, hA, false ) ) );
		// These references write into the objects held by yL and uvL, which imagePtr() later
		// receives, so the pixels are filled in place.
		eim_ByteImage& yImgL = static_cast< eim_ByteImage& >( *yL );
		eim_UVByteImage& uvImgL = static_cast< eim_UVByteImage& >( *uvL );
		for( int32 vL = 0; vL < hA; vL++ )
			for( int32 uL = 0; uL < wA; uL++ )
			{
				// Values run from 120 to 124 in a fixed pattern, so the scene is the same on every
				// run.
				yImgL.pixel( uL, vL ) = uint8( 120 + ( ( uL * 7 + vL * 3 ) % 5 ) );
				uvImgL.pixel( uL, vL ).u = uvImgL.pixel( uL, vL ).v = 128;
			}
		// Nothing is clipped: an icon must fit the image. The one at (110, 40) with scale 2 ends
		// before (158, 88), inside 180 x 140. Each icon cell becomes a block of scale x scale
		// equal pixels, and only brightness changes, the chroma stays neutral.
		for( const Planted& pL : iconsA )
			for( int32 vL = 0; vL < 24 * pL.scale; vL++ )
				for( int32 uL = 0; uL < 24 * pL.scale; uL++ ) yImgL.pixel( pL.x + uL, pL.y + vL ) = uint8( icon( uL / pL.scale, vL / pL.scale ) );
		eim_SegmLCByteImage imageL;
		imageL.imagePtr( yL, uvL );
		return imageL;
	}

	// Returns a new detector on each call, so a test may change settings freely without touching
	// another detector.
	vcf_PrecisionDetector detector() { return faceDetector( faceModel(), 20 ); }

	// Overlap area divided by the area covered by either rectangle. Two 24 x 24 windows shifted by
	// 8 pixels share 16 * 24 = 384 of 768 pixels, which gives 0.5, just enough for matchOf().
	float iou( const ets_FloatRect& aA, const ets_FloatRect& bA )
	{
		ets_FloatRect iL = aA.intersection( bA );
		float interL = ( iL.vecMax.x - iL.vecMin.x ) * ( iL.vecMax.y - iL.vecMin.y );
		float unionL = ( aA.vecMax.x - aA.vecMin.x ) * ( aA.vecMax.y - aA.vecMin.y ) + ( bA.vecMax.x - bA.vecMin.x ) * ( bA.vecMax.y - bA.vecMin.y ) - interL;
		return interL / unionL;
	}

	/** the planted icon the detection matches (IoU >= 0.5, scale ratio in [0.85, 1.18]); -1 for none */
	int32 matchOf( const vde_DetInfo& dA, const std::vector< Planted >& plantedA )
	{
		for( size_t iL = 0; iL < plantedA.size(); iL++ )
		{
			const Planted& pL = plantedA[ iL ];
			ets_FloatRect truthL( float( pL.x ), float( pL.y ), float( pL.x + 24 * pL.scale ), float( pL.y + 24 * pL.scale ) );
			// The scale is checked apart from the overlap, because a window of the wrong size can
			// still overlap by half. The bounds are nearly reciprocal, 1 / 0.85 being about 1.18,
			// so too large and too small are treated alike.
			float ratioL = dA.uls.z / float( pL.scale );
			if( iou( dA.window( 24, 24 ), truthL ) >= 0.5f && ratioL >= 0.85f && ratioL <= 1.18f ) return int32( iL );
		}
		return -1;
	}
}

namespace
{
	/** how often each planted icon was found; an approved detection matching none fails */
	std::vector< int32 > foundPerIcon( const vde_DetInfoArr& outA, const std::vector< Planted >& plantedA )
	{
		std::vector< int32 > foundL( plantedA.size(), 0 );
		for( int32 iL = 0; iL < outA.size(); iL++ )
		{
			// Skips the unapproved entries, such as the best window of act -1 that an empty scene
			// returns. Written as a negation, it skips a NaN as well.
			if( !( outA[ iL ].act > 0.0f ) ) continue;
			int32 mL = matchOf( outA[ iL ], plantedA );
			EXPECT_GE( mL, 0 ) << "approved detection at " << outA[ iL ].uls.x << ", " << outA[ iL ].uls.y << " scale " << outA[ iL ].uls.z;
			// EXPECT_GE above does not leave the function, so the index needs its own guard
			// against -1.
			if( mL >= 0 ) foundL[ size_t( mL ) ]++;
		}
		return foundL;
	}
}

TEST_F( PrecisionTest, PreparationDerivesScalesGroupSizesAndRefusesEndlessScans )
{
	// Each row gives settings and what init() derives from them. A distance of 8 means scale 1 and
	// 16 means scale 2, so 0.5 would give 0.0625 and is raised to 0.2. The two sensitivities are
	// added: a sum of -2 raises the group size to 3 and keeps both stages, while a sum of 1 leaves
	// the group at 1 and drops one stage.
	struct Case
	{
		float minDist, maxDist;
		int32 internal, external;
		float minScale;
		int32 minGroup, activeStages;
	} casesL[] = {
		{ 8, 1000, 0, 0, 1.0f, 1, 2 },
		{ 800, 16, 0, 0, 2.0f, 1, 2 },    // the smaller of both
		{ 0.5f, 1000, 0, 0, 0.2f, 1, 2 }, // never below 0.2
		{ 8, 1000, -1, -1, 1.0f, 3, 2 },  // summed sensitivity -2: three raw hits per object
		{ 8, 1000, 1, 0, 1.0f, 1, 1 },
		{ 8, 1000, 1, 5, 1.0f, 1, 1 },    // at least one stage stays
	};
	for( const Case& cL : casesL )
	{
		// A new detector per row, because init() writes its results into the detector itself.
		vcf_PrecisionDetector dL = detector();
		dL.minDistanceE = cL.minDist;
		dL.maxDistanceE = cL.maxDist;
		dL.internalSensitivityE = cL.internal;
		dL.externalSensitivityE = cL.external;
		dL.init();
		EXPECT_FLOAT_EQ( dL.minScaleE, cL.minScale ) << cL.minDist << " " << cL.maxDist;
		EXPECT_EQ( dL.minGroupSizeE, cL.minGroup );
		// channel( 0 ) is read next, so a missing channel has to end the test first.
		ASSERT_EQ( dL.mainChannelsE.size(), 1 );
		EXPECT_EQ( dL.mainChannelsE.channel( 0 ).activeStages(), cL.activeStages ) << cL.internal << " " << cL.external;
	}
	// Each change spoils one setting of a detector that is otherwise valid, so the message can
	// only stem from that setting. The size 20 x 24 is positive but does not fit the 24 x 24
	// model, hence a different refusal from 0 x 24.
	struct Bad
	{
		std::function< void( vcf_PrecisionDetector& ) > change;
		const char* message;
	} badL[] = {
		{ []( vcf_PrecisionDetector& dA ) { dA.scaleStepE = 1.0f; }, "scale step (1) must exceed 1" },
		{ []( vcf_PrecisionDetector& dA ) { dA.refDistanceE = 0; }, "ref distance (0) must be positive" },
		{ []( vcf_PrecisionDetector& dA ) { dA.patchSizeE = vcf_PatchSize( 0, 24 ); }, "patch size 0 x 24 must be positive" },
		{ []( vcf_PrecisionDetector& dA ) { dA.splitSizeE = 0; }, "split size (0) must be positive" },
		{ []( vcf_PrecisionDetector& dA ) { dA.borderWidthE = -1; }, "must lie within 0 and the patch size" },
		{ []( vcf_PrecisionDetector& dA ) { dA.patchSizeE = vcf_PatchSize( 20, 24 ); }, ":\npatch size mismatch" },
		{ []( vcf_PrecisionDetector& dA ) { static_cast< vcf_RectFeature& >( dA.mainChannelsE.featureListE.object( 0 ) ).specsE.transDevE = 0.4f; },
		  "must be at least 0.5" },
	};
	for( const Bad& bL : badL )
	{
		vcf_PrecisionDetector dL = detector();
		bL.change( dL );
		EXPECT_NE( errorOf( [ & ] { dL.init(); } ).find( bL.message ), std::string::npos ) << bL.message;
	}

	// a range within 0.1 keeps the prepared state
	vcf_PrecisionDetector dL = detector();
	dL.init();
	dL.adjustRange( 8.05f, 1000.05f );
	EXPECT_TRUE( dL.preparedE );
	// A real change of range clears preparedE, so the scales are derived anew; init() has to run
	// again before the sensitivity can be tested on a prepared detector.
	dL.adjustRange( 16, 1000 );
	EXPECT_FALSE( dL.preparedE );
	dL.init();
	// The sensitivity is a whole number, so 0.4 amounts to the 0 already set and must not cost a
	// new preparation.
	dL.adjustSensitivity( 0.4f );
	EXPECT_TRUE( dL.preparedE );
	// Converting a NaN to an integer is undefined in C++, so it must be caught beforehand and end
	// as 0.
	dL.adjustSensitivity( std::nanf( "" ) );
	EXPECT_EQ( dL.externalSensitivityE, 0 );
}

TEST_F( PrecisionTest, RefusesImagesAndModelsItCannotScan )
{
	vcf_PrecisionDetector dL = detector();
	vde_DetInfoArr outL;
	eim_ByteImage greyL( 64, 64, false );
	// The call passes no region, yet the error carries the signature of the overload with one: the
	// short form must fail in the same place as the long one.
	EXPECT_NE( errorOf( [ & ] { dL.process( greyL, outL ); } )
	               .find( "int32 vcf_PrecisionDetector::process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const:\n"
	                      "Color image required.\nInput image (eim_ByteImage) must be eim_SegmLCByteImage" ),
	           std::string::npos );
	vcf_PrecisionDetector emptyL = detector();
	emptyL.mainChannelsE.featureListE.clear();
	// Moving the near distance from 8 to 9 exceeds the 0.1 tolerance, so the detector prepares
	// itself again and meets the emptied list.
	emptyL.adjustRange( 9, 1000 );
	eim_SegmLCByteImage imageL = scene( 64, 64, {} );
	EXPECT_NE( errorOf( [ & ] { emptyL.process( imageL, ets_IntRect(), outL ); } ).find( ":\nno active channels" ), std::string::npos );
	vcf_PrecisionDetector yrgbL = detector();
	// The icon cascades further down use format 1; the refusal here comes from process(), once it
	// has a valid colour image.
	static_cast< vcf_RectFeature& >( yrgbL.mainChannelsE.featureListE.object( 0 ) ).specsE.colorFormatE = 0;
	EXPECT_NE( errorOf( [ & ] { yrgbL.process( imageL, ets_IntRect(), outL ); } ).find( ":\nunhandled color format" ), std::string::npos );
	// settings that would make the scan practically endless
	vcf_PrecisionDetector fineL = detector();
	// With this step even 4096 scales would enlarge the window by only about 4 percent, so the
	// number of scales must be bounded before the scan starts.
	fineL.scaleStepE = 1.00001f;
	EXPECT_NE( errorOf( [ & ] { fineL.process( imageL, ets_IntRect(), outL ); } ).find( "gives more than 4096 scales" ), std::string::npos );
	vcf_PrecisionDetector wideL = detector();
	// One more than the patch size of 24. process() has to refuse it too, without an explicit
	// init() by the caller.
	wideL.borderWidthE = 25;
	EXPECT_NE( errorOf( [ & ] { wideL.process( imageL, ets_IntRect(), outL ); } ).find( "must lie within 0 and the patch size" ), std::string::npos );
}

TEST_F( PrecisionTest, FindsPlantedIconsAtTheirPlacesAndScales )
{
	std::vector< Planted > plantedL = { { 30, 20, 1 }, { 110, 40, 2 }, { 20, 90, 1 } };
	// scene() takes an initializer list, which a vector cannot be passed as, so the icons are
	// handed over one by one.
	eim_SegmLCByteImage imageL = scene( 180, 140, { plantedL[ 0 ], plantedL[ 1 ], plantedL[ 2 ] } );
	vcf_PrecisionDetector dL = detector();
	vde_DetInfoArr outL;
	// A default rectangle sets no limit: icons in different corners of the image must be found
	// with it.
	dL.process( imageL, ets_IntRect(), outL );
	std::vector< int32 > foundL = foundPerIcon( outL, plantedL );
	// Exactly once: the scan hits an icon at several neighbouring places and scales, and these
	// must be merged into one detection.
	for( size_t iL = 0; iL < plantedL.size(); iL++ ) EXPECT_EQ( foundL[ iL ], 1 ) << "icon " << iL;
	// The strongest detection was merged from more than one raw hit, so the grouping really took
	// part.
	EXPECT_GT( outL[ 0 ].hit, 1 );

	// moved by k pixels, the detections move by k
	eim_SegmLCByteImage shiftedL = scene( 180, 140, { { 34, 23, 1 } } );
	eim_SegmLCByteImage originalL = scene( 180, 140, { { 30, 20, 1 } } );
	vde_DetInfoArr aL, bL;
	dL.process( originalL, ets_IntRect(), aL );
	dL.process( shiftedL, ets_IntRect(), bL );
	ASSERT_GT( aL[ 0 ].act, 0.0f );
	ASSERT_GT( bL[ 0 ].act, 0.0f );
	// One pixel of play, because the scan steps over a grid and averages the hits, which need not
	// shift by exactly the same amount.
	EXPECT_NEAR( bL[ 0 ].uls.x - aL[ 0 ].uls.x, 4.0f, 1.0f );
	EXPECT_NEAR( bL[ 0 ].uls.y - aL[ 0 ].uls.y, 3.0f, 1.0f );
}

TEST_F( PrecisionTest, NeverReturnsNothingAndKeepsTheStrongestWithinTheLimit )
{
	vcf_PrecisionDetector dL = detector();
	vde_DetInfoArr outL;
	eim_SegmLCByteImage emptyL = scene( 120, 90, {} );
	// Even without a face one entry comes back, marked as unapproved by act -1. This is why the
	// tests may read outL[ 0 ] without checking the size.
	EXPECT_EQ( dL.process( emptyL, ets_IntRect(), outL ), 1 );
	EXPECT_EQ( outL[ 0 ].act, -1.0f );

	eim_SegmLCByteImage twoL = scene( 160, 100, { { 10, 10, 1 }, { 90, 30, 2 } } );
	// Two faces are in the scene, so a limit of 1 has to drop one of them.
	dL.adjustMaxObjects( 1 );
	dL.process( twoL, ets_IntRect(), outL );
	ASSERT_EQ( outL.size(), 1 );
	// A limit of 0 still leaves one entry, the unapproved one, so the rule above holds here too.
	dL.adjustMaxObjects( 0 );
	dL.process( twoL, ets_IntRect(), outL );
	ASSERT_EQ( outL.size(), 1 );
	EXPECT_EQ( outL[ 0 ].act, -1.0f );

	// a region (source coordinates) limits the scan; results stay in source coordinates
	dL.adjustMaxObjects( -1 );
	// The region holds the second icon, which spans (90, 30) to (138, 78), and leaves out the
	// first, which ends at x = 34. The expected match is given in image coordinates, not relative
	// to (80, 20).
	dL.process( twoL, ets_IntRect( 80, 20, 160, 100 ), outL );
	ASSERT_GE( outL.size(), 1 );
	EXPECT_GT( outL[ 0 ].act, 0.0f );
	EXPECT_EQ( matchOf( outL[ 0 ], { { 90, 30, 2 } } ), 0 );
	for( int32 iL = 1; iL < outL.size(); iL++ ) EXPECT_FALSE( outL[ iL ].act > 0.0f );
}

TEST_F( PrecisionTest, SmallTilesFindTheSameAsOneTile )
{
	eim_SegmLCByteImage imageL = scene( 200, 120, { { 20, 20, 1 }, { 120, 40, 2 } } );
	vcf_PrecisionDetector wholeL = detector(), tiledL = detector();
	// Tiles of 40 are smaller than the second icon, 48 pixels wide in the image, so splitting must
	// not lose or double a face at a tile's edge.
	tiledL.splitSizeE = 40;
	vde_DetInfoArr aL, bL;
	wholeL.process( imageL, ets_IntRect(), aL );
	tiledL.process( imageL, ets_IntRect(), bL );
	auto approvedL = []( const vde_DetInfoArr& arrA ) { int32 nL = 0; for( int32 iL = 0; iL < arrA.size(); iL++ ) nL += arrA[ iL ].act > 0.0f; return nL; };
	// The loops below read entries 0 and 1 of both arrays and take them for the approved ones, so
	// both counts must be 2 first.
	ASSERT_EQ( approvedL( aL ), 2 );
	ASSERT_EQ( approvedL( bL ), 2 );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		// Compares each detection with both of the other run, since small changes in strength may
		// swap their order. The tolerance grows with the scale: 1.5 pixels at scale 1, 3 pixels at
		// scale 2.
		bool matchedL = false;
		for( int32 jL = 0; jL < 2; jL++ )
			// each tile scans its own grid, so the raw hits and their average move a little
			matchedL = matchedL || ( std::fabs( aL[ iL ].uls.x - bL[ jL ].uls.x ) <= 1.5f * aL[ iL ].uls.z &&
			                         std::fabs( aL[ iL ].uls.y - bL[ jL ].uls.y ) <= 1.5f * aL[ iL ].uls.z );
		EXPECT_TRUE( matchedL ) << iL << ": " << aL[ iL ].uls.x << " " << aL[ iL ].uls.y << " " << aL[ iL ].uls.z << " vs " << bL[ 0 ].uls.x << " " << bL[ 0 ].uls.y << " " << bL[ 0 ].uls.z << " / " << bL[ 1 ].uls.x << " " << bL[ 1 ].uls.y << " " << bL[ 1 ].uls.z;
	}
}

TEST_F( PrecisionTest, GraphsAreLaidOnTheDetectionAndStreamsAgree )
{
	vcf_PrecisionDetector dL = detector();
	// Position (100, 50), scale 2, act 0.5 and an angle of 90 degrees: different x and y offsets
	// and a real turn, so that swapped axes or a wrong order of turn, scale and shift would show.
	vde_DetInfo infoL( ets_Float3DVec( 100, 50, 2 ), 0.5f, 0, 0, 90 );
	egp_SpatialGraph gL;
	ASSERT_TRUE( dL.createGraph( infoL, gL ) );
	// node (8, 10) turned a quarter about (12, 12): (14, 8); scaled by 2 and moved
	EXPECT_NEAR( gL.node( 0 ).posE.x, 100 + 2 * 14.0f, 1e-3 );
	EXPECT_NEAR( gL.node( 0 ).posE.y, 50 + 2 * 8.0f, 1e-3 );
	// The turn also has to reach the graph's matrix as its z angle, not just the node positions.
	EXPECT_NEAR( vde_poseVec( gL.principalMatE, 0 ).z, 90.0f, 1e-3 );

	eim_SegmLCByteImage imageL = scene( 150, 100, { { 40, 30, 1 } } );
	vde_DetInfoArr refL;
	dL.process( imageL, ets_IntRect(), refL );
	std::string textL = toText( dL );
	// The detector goes through text, then binary, and back to text. Identical text at the end
	// means that neither form lost a field the text can show.
	vcf_PrecisionDetector fromBinL = fromData< vcf_PrecisionDetector >( toText( fromData< vcf_PrecisionDetector >( textL ), esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( toText( fromBinL ), textL );
	vde_DetInfoArr againL;
	fromBinL.process( imageL, ets_IntRect(), againL );
	ASSERT_EQ( againL.size(), refL.size() );
	for( int32 iL = 0; iL < refL.size(); iL++ )
	{
		// Exact equality: both detectors hold the same numbers, so the scan has to repeat itself
		// bit for bit.
		EXPECT_TRUE( againL[ iL ].uls == refL[ iL ].uls );
		EXPECT_EQ( againL[ iL ].act, refL[ iL ].act );
	}
	// version 1.00 has no object limits
	size_t atL = textL.find( "1.01" );
	ASSERT_NE( atL, std::string::npos );
	// Cuts off the text from the object limit onwards and puts the older version number in its
	// place at the head; both numbers have four characters. The reader must then accept the
	// shorter form and fill in -1, no limit.
	std::string oldL = textL.substr( 0, textL.find( "max objects =" ) );
	oldL.replace( atL, 4, "1.00" );
	EXPECT_EQ( fromData< vcf_PrecisionDetector >( oldL ).maxObjectsE, -1.0f );
}

TEST_F( PrecisionTest, ExclusionsActOnThePreScanOnly )
{
	eim_SegmLCByteImage imageL = scene( 150, 100, { { 40, 30, 1 }, { 100, 50, 1 } } );
	auto approvedL = []( const vde_DetInfoArr& arrA ) { int32 nL = 0; for( int32 iL = 0; iL < arrA.size(); iL++ ) nL += arrA[ iL ].act > 0.0f; return nL; };
	vcf_PrecisionDetector preL = detector();
	// The pre-scan uses the same model as the main scan, so it passes on both icons and whatever
	// disappears later is due to the exclusion alone.
	preL.preChannelsE = static_cast< const ebs_Object& >( preL.mainChannelsE );
	vde_DetInfoArr outL;
	preL.process( imageL, ets_IntRect(), outL );
	EXPECT_EQ( approvedL( outL ), 2 );
	// The rectangle encloses the first icon, which spans (40, 30) to (64, 54), and stays clear of
	// the second, which starts at x = 100.
	preL.addExcludedRect( ets_IntRect( 35, 25, 70, 60 ) );
	preL.process( imageL, ets_IntRect(), outL );
	ASSERT_EQ( approvedL( outL ), 1 );
	EXPECT_EQ( matchOf( outL[ 0 ], { { 100, 50, 1 } } ), 0 );
	// An object that is not a rectangle must be refused with an error; its wording is left open.
	EXPECT_NE( errorOf( [ & ] { preL.addExcludedRect( vcf_Specs() ); } ), "" );
	// Removes the exclusion again, and the first icon must return without building a new detector.
	preL.clearItems();
	preL.process( imageL, ets_IntRect(), outL );
	EXPECT_EQ( approvedL( outL ), 2 );

	// This detector has no pre-channels, so the same rectangle has nothing to act on and both
	// icons remain.
	vcf_PrecisionDetector plainL = detector();
	plainL.addExcludedRect( ets_IntRect( 35, 25, 70, 60 ) );
	plainL.process( imageL, ets_IntRect(), outL );
	EXPECT_EQ( approvedL( outL ), 2 );
}

TEST_F( PrecisionTest, DetectorModuleHandsOutTheFacesStrongestFirst )
{
	vde_DetectorModule mL;
	mL.detectorE = detector();
	mL.passColorImageE = true;
	eim_SegmLCByteImage imageL = scene( 160, 100, { { 10, 10, 1 }, { 90, 30, 2 } } );
	epi_CommonDCR cL;
	// Brightness and chroma enter the container as separate images; with passColorImageE set, the
	// module has to give the detector a colour image built from both.
	imageL.yImage() >> cL;
	cL.set( epi_MAIN_UV_IMAGE, imageL.uvImage() );
	// read from a module stream, as the application loads it
	vde_DetectorModule loadedL = fromData< vde_DetectorModule >( toText( mL, esm_IO_BINARY ), esm_IO_BINARY );
	loadedL.in( cL );
	std::vector< float > confL;
	std::vector< ets_FloatRect > boxesL;
	// in() does the detection and out() hands over one face per call. An unapproved result ends
	// the sequence, so the loop needs no count.
	for( epi_CommonDCR oL = loadedL.out(); oL.approved(); oL = loadedL.out() )
	{
		confL.push_back( oL.confidence() );
		boxesL.push_back( oL.boundingBox() );
		// Every face carries its own graph with the model's two nodes.
		EXPECT_EQ( oL.spatialGraph( epi_MAIN_SPATIAL_GRAPH ).nodeCount(), 2 );
	}
	ASSERT_EQ( confL.size(), size_t( 2 ) );
	EXPECT_GE( confL[ 0 ], confL[ 1 ] );
	// The weaker face comes second, so this bound covers both of them.
	EXPECT_GT( confL[ 1 ], 0.5f );
	// without colour the detector refuses the grey image
	loadedL.passColorImageE = false;
	// The input is unchanged and only the switch differs, so the refusal shows that the module
	// passed on the brightness alone.
	EXPECT_NE( errorOf( [ & ] { loadedL.in( cL ); } ).find( "Color image required" ), std::string::npos );
}

TEST_F( PrecisionTest, HalvedSourcesFindTheSameFaces )
{
	// Scale 1 is found in the source itself, while scale 3 lies beyond the steps at 1 and 2 and is
	// searched in halved copies. Its place must be converted back to the full image, or
	// foundPerIcon() reports a detection that matches nothing.
	std::vector< Planted > plantedL = { { 30, 20, 1 }, { 100, 30, 3 } };
	eim_SegmLCByteImage imageL = scene( 200, 140, { plantedL[ 0 ], plantedL[ 1 ] } );
	vcf_PrecisionDetector dL = detector();
	dL.downscaleExpE = 0; // halve as soon as the scale passes 1, 2, 4, ...
	vde_DetInfoArr outL;
	dL.process( imageL, ets_IntRect(), outL );
	std::vector< int32 > foundL = foundPerIcon( outL, plantedL );
	EXPECT_EQ( foundL[ 0 ], 1 );
	EXPECT_EQ( foundL[ 1 ], 1 );
}

namespace
{
	/** thresholds, leaves and the one-stage layout shared by the quad and wave cascades of the
	 *  icon: each atom's argument is scaled so that the clean icon gives 100, bins 15 from 70 on
	 *  (+50), every other bin -50; the stage needs all its atoms high */
	template< class FeatureT, class AtomT > FeatureT iconCascade( const std::vector< AtomT >& atomsA, float minVarianceA )
	{
		FeatureT fL;
		fL.patchWidthE = fL.patchHeightE = 24;
		fL.minVarianceE = minVarianceA;
		fL.stageSizeArrE.size( 1 );
		fL.stageSizeArrE[ 0 ] = int16( atomsA.size() );
		fL.rejThrArrE.size( 1 );
		// The threshold lies 10 below the sum of all atoms at +50. For two atoms it is 90: both
		// high give 100 and pass, one high and one low give 0 and are rejected.
		fL.rejThrArrE[ 0 ] = 50.0f * float( atomsA.size() ) - 10.0f;
		fL.specsE.colorFormatE = 1;
		Window iconL( 24, 24, icon );
		for( AtomT aL : atomsA )
		{
			// The argument is first measured on the clean icon with offset 0 and weight 1, then
			// the weight is set to bring it to 100. A raw value of 4 gives a weight of 25, so the
			// cut at 70 leaves 30 percent of room for a blurred or shifted icon.
			aL.argOffset = 0.0f;
			aL.argWeight = 1.0f;
			const float argL = aL.argument( iconL.patch, minVarianceA );
			// The next step divides by this value: near 0 the weight would explode, and a negative
			// one would turn the atom's response around.
			EXPECT_GT( argL, 0.1f );
			aL.argWeight = 100.0f / argL;
			aL.actShift = 16;
			// With all fifteen thresholds equal, an argument lands in the lowest or the highest
			// bin and nowhere between, which makes the atom a plain yes or no.
			for( int32 iL = 0; iL < 15; iL++ ) aL.thrArr[ iL ] = 70;
			for( int32 iL = 0; iL < 16; iL++ ) aL.actArr[ iL ] = int8( iL == 15 ? 50 : -50 );
			fL.atomsE.push_back( aL );
		}
		// Comes after the stage arrays are filled, as the number of active stages depends on them.
		fL.resetActiveStages();
		return fL;
	}

	/** quad atoms over the eye row (bright, eye, bright, eye) and over the mouth's upper edge */
	vcf_QuadFeature iconQuads()
	{
		// The signs set the pattern: for the eyes columns 0 and 2 against 1 and 3, alike in every
		// row, for the mouth the upper two rows against the lower two, alike in every column.
		vcf_QuadData eyesL, mouthL;
		eyesL.x = 2, eyesL.y = 8, eyesL.w = 4, eyesL.h = 1;
		mouthL.x = 8, mouthL.y = 15, mouthL.w = 2, mouthL.h = 1;
		for( int32 rL = 0; rL < 4; rL++ )
			for( int32 cL = 0; cL < 4; cL++ )
			{
				eyesL.setSig( rL, cL, cL % 2 == 0 );
				mouthL.setSig( rL, cL, rL < 2 );
			}
		return iconCascade< vcf_QuadFeature >( std::vector< vcf_QuadData >{ eyesL, mouthL }, 20 );
	}

	/** wave atoms: two eyes as a horizontal period of two cells, the mouth as a vertical one of four;
	 *  accepts early when both respond */
	vcf_WaveFeature iconWaves()
	{
		vcf_WaveData eyesL, mouthL;
		// The frequencies count in 256ths of a turn per cell: 128 repeats after 256 / 128 = 2
		// cells, 64 after 256 / 64 = 4.
		eyesL.x = 2, eyesL.y = 8, eyesL.w = 4, eyesL.h = 1, eyesL.kx = -128;
		mouthL.x = 8, mouthL.y = 15, mouthL.w = 2, mouthL.h = 1, mouthL.ky = 64;
		eyesL.cols = mouthL.cols = 4;
		vcf_WaveFeature fL = iconCascade< vcf_WaveFeature >( std::vector< vcf_WaveData >{ eyesL, mouthL }, 20 );
		fL.cols( 4 );
		fL.accThrArrE.size( 1 );
		// Two high atoms sum to 100, above both this 95 and the rejection threshold of 90. One
		// alone reaches 0, so it can never cause an early acceptance.
		fL.accThrArrE[ 0 ] = 95;
		return fL;
	}

	// The features are appended in list order, which is the order named in the cases below. The
	// pointers have to stay valid for the duration of the call.
	vcf_Sequence sequenceOf( std::initializer_list< const vcf_Feature* > featuresA )
	{
		vcf_Sequence sL;
		for( const vcf_Feature* fL : featuresA ) sL.append( *fL );
		return sL;
	}
}

TEST_F( PrecisionTest, QuadWaveAndSequenceChannelsFindThePlantedIcons )
{
	// The makers below capture these models by reference, so they have to be declared before the
	// table and live as long as it does.
	const vcf_RectFeature rectsL = faceModel();
	const vcf_QuadFeature quadsL = iconQuads();
	const vcf_WaveFeature wavesL = iconWaves();
	struct Case
	{
		const char* name;
		std::function< vcf_PrecisionDetector() > make;
	} casesL[] = {
		// the quad and wave atoms want the icon's cells in place, so these scan every pixel
		{ "quad", [ & ] { return faceDetector( quadsL, 20, 0.5f ); } },
		{ "wave", [ & ] { return faceDetector( wavesL, 20, 0.5f ); } },
		{ "sequence quad, rect", [ & ] { return faceDetector( sequenceOf( { &quadsL, &rectsL } ), 20, 0.5f ); } },
		{ "sequence rect, wave, quad", [ & ] { return faceDetector( sequenceOf( { &rectsL, &wavesL, &quadsL } ) ); } },
	};
	std::vector< Planted > plantedL = { { 30, 20, 1 }, { 110, 40, 2 }, { 20, 90, 1 } };
	eim_SegmLCByteImage imageL = scene( 180, 140, { plantedL[ 0 ], plantedL[ 1 ], plantedL[ 2 ] } );
	for( const Case& cL : casesL )
	{
		// Adds the case's name to each failure, since the expectations are the same for every kind
		// of channel.
		SCOPED_TRACE( cL.name );
		vcf_PrecisionDetector dL = cL.make();
		vde_DetInfoArr outL;
		dL.process( imageL, ets_IntRect(), outL );
		std::vector< int32 > foundL = foundPerIcon( outL, plantedL );
		for( size_t iL = 0; iL < plantedL.size(); iL++ ) EXPECT_EQ( foundL[ iL ], 1 ) << "icon " << iL;
		// the same model read back from its binary form finds the same
		vcf_PrecisionDetector backL = fromData< vcf_PrecisionDetector >( toText( dL, esm_IO_BINARY ), esm_IO_BINARY );
		vde_DetInfoArr againL;
		backL.process( imageL, ets_IntRect(), againL );
		ASSERT_EQ( againL.size(), outL.size() );
		for( int32 iL = 0; iL < outL.size(); iL++ ) EXPECT_TRUE( againL[ iL ].uls == outL[ iL ].uls );
		// the background alone gives the single unapproved best window
		eim_SegmLCByteImage emptyL = scene( 120, 90, {} );
		// Uses the same detector and the same output array again: the earlier detections must be
		// gone, and nothing from the first scan may leak into the second.
		dL.process( emptyL, ets_IntRect(), outL );
		ASSERT_EQ( outL.size(), 1 );
		EXPECT_EQ( outL[ 0 ].act, -1.0f );
	}
}

TEST_F( PrecisionTest, AGroupCountsOnlyTheHitsItsMergeKeeps )
{
	// three raw hits per object; with the default outlier bounds the icon's group merges them
	eim_SegmLCByteImage imageL = scene( 120, 90, { { 40, 30, 1 } } );
	vcf_PrecisionDetector dL = detector();
	// A sum of -2 demands three raw hits per object, as in the table of the preparation test.
	dL.internalSensitivityE = -2;
	vde_DetInfoArr outL;
	dL.process( imageL, ets_IntRect(), outL );
	ASSERT_GT( outL[ 0 ].act, 0.0f );
	// The merged detection must itself count the three hits demanded, which shows that the default
	// bounds do not discard the icon's own hits.
	EXPECT_GE( outL[ 0 ].hit, 3 );
	EXPECT_EQ( matchOf( outL[ 0 ], { { 40, 30, 1 } } ), 0 );
	// the same group, but the merge keeps only hits centred where the best one is: too few of
	// its own to be a detection, however many the group holds
	dL.outlierCenterDevE = 1e-4f;
	dL.process( imageL, ets_IntRect(), outL );
	// An entry may still be present, but only an unapproved one.
	for( int32 iL = 0; iL < outL.size(); iL++ ) EXPECT_FALSE( outL[ iL ].act > 0.0f ) << "hits " << outL[ iL ].hit;
}
