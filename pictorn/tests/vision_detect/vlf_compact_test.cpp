// Compact quad, rect and wave cascades of the local-feature detectors: the hand-set icon
// model carried over from the patch-cascade twin, the same responses on random windows,
// the bin search, turned and mirrored atoms on moved windows, early acceptance and the
// stream forms.

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "eim_ByteImage.h"
#include "vcf_Init.h"
#include "vcf_fixtures.h"
#include "vlf_Compact.h"
#include "vlf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	// Both detector families are initialised here because the compact features are compared with
	// their patch-cascade twins.
	class VlfCompactTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vcf_init();
			vlf_init();
		}
	};

	/** a grey window with its single-entry integral images */
	struct GreyWindow
	{
		eim_ByteImage image;
		ebs_IntArr sum, sqr;
		vlf_Patch patch;

		GreyWindow( int32 wA, int32 hA, const Pixels& pixA ) : image( wA, hA, false )
		{
			for( int32 yL = 0; yL < hA; yL++ )
				for( int32 xL = 0; xL < wA; xL++ ) image.pixel( xL, yL ) = uint8( pixA( xL, yL ) );
			patch.setImage( image, sum, sqr );
		}
	};

	vlf_CompactRectFeature iconModel() { return compactIconModel(); }

	// One generator with a fixed seed serves all tests of a run. The values a test draws therefore
	// depend on which tests drew before it, and an added draw shifts everything that follows, so
	// the checks must hold for arbitrary draws.
	std::mt19937& rng()
	{
		static std::mt19937 rngL( 1234 );
		return rngL;
	}

	int32 uniform( int32 loA, int32 hiA ) { return std::uniform_int_distribution< int32 >( loA, hiA )( rng() ); }

	// Draws the n x n values once and keeps them by value in the returned function, so that
	// several windows can show the same picture. Rows follow each other: with nA = 24, ( 3, 2 )
	// reads entry 2 x 24 + 3 = 51.
	Pixels randomPixels( int32 nA )
	{
		std::vector< int > pL( size_t( nA * nA ) );
		for( int& vL : pL ) vL = uniform( 0, 255 );
		return [ pL, nA ]( int32 xA, int32 yA ) { return pL[ size_t( yA * nA + xA ) ]; };
	}

	/** random atoms of each family fitting an n x n patch */
	vlf_CompactRectData randomRect( int32 nA )
	{
		vlf_CompactRectData aL;
		// Type, w and h come first because the extents that bound x and y depend on them; the atom
		// then ends at the patch border at the latest.
		aL.type( uniform( 0, 18 ) );
		aL.w = uint8( uniform( 1, 4 ) );
		aL.h = uint8( uniform( 1, 4 ) );
		aL.x = uint8( uniform( 0, nA - aL.extentWidth() ) );
		aL.y = uint8( uniform( 0, nA - aL.extentHeight() ) );
		aL.argWeight = uint16( uniform( 1, 40 ) );
		// The argument has 28 bits and its top four give the bin, so this offset puts an atom
		// without contrast at the start of bin 8 of 16.
		aL.argOffset = 8 << 24;
		aL.actShift = uint8( uniform( 8, 16 ) );
		for( int8& vL : aL.actArr ) vL = int8( uniform( -100, 100 ) );
		return aL;
	}

	template< class AtomT > void randomBins( AtomT& aA )
	{
		// The limits never descend, which the bin comparison with the twins relies on. They start
		// at 20 or less and grow by at most 15, so the fifteenth is no more than 20 + 15 x 15 =
		// 245 and still fits a uint8.
		int32 tL = uniform( 0, 20 );
		for( uint8& vL : aA.thrArr ) vL = uint8( tL += uniform( 0, 15 ) );
		for( int8& vL : aA.actArr ) vL = int8( uniform( -100, 100 ) );
		aA.actShift = uint8( uniform( 8, 16 ) );
		aA.argWeight = float( uniform( 20, 120 ) );
		aA.argOffset = 1.0f;
	}

	vlf_CompactQuadData randomQuad( int32 nA )
	{
		vlf_CompactQuadData aL;
		// The atom is a block of 4 x 4 cells of w x h pixels. With nA = 24, w = 6 fills the whole
		// width and leaves x = 0, while w = 5 allows x up to 4.
		aL.w = uint8( uniform( 1, nA / 4 ) );
		aL.h = uint8( uniform( 1, nA / 4 ) );
		aL.x = uint8( uniform( 0, nA - 4 * aL.w ) );
		aL.y = uint8( uniform( 0, nA - 4 * aL.h ) );
		aL.sig = uint16( uniform( 0, 65535 ) );
		aL.updateCornerWeights();
		randomBins( aL );
		return aL;
	}

	vlf_CompactWaveData randomWave( int32 nA, int32 colsA )
	{
		vlf_CompactWaveData aL;
		aL.cols = uint8( colsA );
		aL.w = uint8( uniform( 1, nA / colsA ) );
		aL.h = uint8( uniform( 1, nA / colsA ) );
		aL.x = uint8( uniform( 0, nA - colsA * aL.w ) );
		aL.y = uint8( uniform( 0, nA - colsA * aL.h ) );
		aL.kx = int8( uniform( -128, 127 ) );
		aL.ky = int8( uniform( -128, 127 ) );
		aL.gaussStep = uint8( uniform( 0, 1 ) * ( 256 / std::max( 1, colsA - 1 ) ) );
		aL.gaussStart = 0;
		randomBins( aL );
		// Replaces the weight and offset that randomBins has just set, so these two lines must
		// stay behind that call.
		aL.argWeight = float( uniform( 100, 400 ) );
		aL.argOffset = 0.0f;
		return aL;
	}

	// Puts the atoms into a single stage whose rejection limit of -1e9 is far below any sum they
	// can reach. What differs between the families is left to the caller: invAreaE for rect
	// features, cols and the acceptance limits for wave features.
	template< class FeatureT, class AtomT > FeatureT oneStage( int32 nA, const std::vector< AtomT >& atomsA )
	{
		FeatureT fL;
		fL.patchWidthE = fL.patchHeightE = nA;
		fL.stageSizeArrE.size( 1 );
		fL.stageSizeArrE[ 0 ] = int16( atomsA.size() );
		fL.rejThrArrE.size( 1 );
		fL.rejThrArrE[ 0 ] = -1e9f;
		fL.atomsE = atomsA;
		fL.resetActiveStages();
		return fL;
	}
}

TEST_F( VlfCompactTest, IconModelCarriesOverFromThePatchCascade )
{
	const vcf_RectFeature twinL = faceModel();
	const vlf_CompactRectFeature fL = iconModel();
	auto invertedL = []( int32 xA, int32 yA ) { return 230 - icon( xA, yA ); };
	auto flatL = []( int32, int32 ) { return 128; };
	for( const Pixels& pL : { Pixels( icon ), Pixels( invertedL ) } )
	{
		Window vcfL( 24, 24, pL );
		GreyWindow vlfL( 24, 24, pL );
		EXPECT_FLOAT_EQ( fL.activity( vlfL.patch ), twinL.activity( vcfL.patch ) );
		vcf_Opinion twinOpL;
		twinOpL.reset();
		twinOpL.statusE = 0;
		vlf_Opinion opL;
		EXPECT_EQ( fL.evaluate( vlfL.patch, opL ), twinL.evaluate( vcfL.patch, twinOpL ) );
		EXPECT_FLOAT_EQ( opL.confidenceE, twinOpL.confidenceE );
		EXPECT_EQ( opL.stageE, twinOpL.stageE );
	}
	GreyWindow iconL( 24, 24, icon );
	// The result is 0 for a window that passes the cascade and -1 for a refused one; the wave test
	// further down adds 1 for early acceptance.
	EXPECT_EQ( fL.evaluate( iconL.patch ), 0 );
	EXPECT_EQ( fL.evaluate( GreyWindow( 24, 24, invertedL ).patch ), -1 );
	// a flat window is refused before any stage and leaves the opinion alone
	GreyWindow flatW( 24, 24, flatL );
	vlf_Opinion keptL;
	keptL.activityE = 7;
	EXPECT_EQ( fL.evaluate( flatW.patch, keptL ), -1 );
	EXPECT_FLOAT_EQ( keptL.activityE, 7 );
	EXPECT_EQ( keptL.stagesE, 0u );
	// a ground variance above the floor lets it through
	vlf_CompactRectFeature groundL = fL;
	groundL.groundVarianceE = 30;
	vlf_Opinion ranL;
	groundL.evaluate( flatW.patch, ranL );
	EXPECT_GT( ranL.stagesE, 0u );
	// the pre-scan form with the window's inverse standard deviation
	const float sdL = std::sqrt( fL.variance( iconL.patch ) );
	EXPECT_EQ( fL.evaluate( iconL.patch, 1.0f / sdL ), 0 );
	EXPECT_EQ( fL.evaluate( iconL.patch, 0.0f ), -1 ); // factor 0: every atom in bin 8
}

TEST_F( VlfCompactTest, AtomsRespondLikeTheirPatchCascadeTwins )
{
	for( int32 tL = 0; tL < 30; tL++ )
	{
		const Pixels pL = randomPixels( 24 );
		Window vcfL( 24, 24, pL );
		GreyWindow vlfL( 24, 24, pL );
		// rect: the same activity for the twin's k = round( 16384 / sd )
		vlf_CompactRectFeature rectL = oneStage< vlf_CompactRectFeature >( 24, std::vector< vlf_CompactRectData >{ randomRect( 24 ), randomRect( 24 ), randomRect( 24 ) } );
		// One over the patch area of 24 x 24 = 576. oneStage leaves it unset, and the twin must
		// use the same value for the activities to agree.
		rectL.invAreaE = 1.0f / 576.0f;
		vcf_RectFeature twinL;
		twinL.patchWidthE = twinL.patchHeightE = 24;
		twinL.invAreaE = rectL.invAreaE;
		twinL.stageSizeArrE = rectL.stageSizeArrE;
		twinL.rejThrArrE = rectL.rejThrArrE;
		for( const vlf_CompactRectData& aL : rectL.atomsE ) twinL.atomsE.push_back( aL );
		twinL.resetActiveStages();
		EXPECT_FLOAT_EQ( rectL.activity( vlfL.patch ), twinL.activity( vcfL.patch ) ) << "rect " << tL;
		// quad and wave: the same argument; with ascending limits the same bin
		const vlf_CompactQuadData quadL = randomQuad( 24 );
		vcf_QuadData quadTwinL = quadL;
		EXPECT_NEAR( quadL.argument( vlfL.patch, 1 ), quadTwinL.argument( vcfL.patch, 1 ), 1e-5 ) << "quad " << tL;
		EXPECT_FLOAT_EQ( quadL.activity( vlfL.patch, 1 ), quadTwinL.activity( vcfL.patch, 1 ) ) << "quad " << tL;
		// Runs through 2 to 6 columns, six times each in the 30 rounds.
		const vlf_CompactWaveData waveL = randomWave( 24, 2 + tL % 5 );
		vcf_WaveData waveTwinL = waveL;
		EXPECT_NEAR( waveL.argument( vlfL.patch, 1 ), waveTwinL.argument( vcfL.patch, 1 ), 1e-5 ) << "wave " << tL;
		EXPECT_FLOAT_EQ( waveL.activity( vlfL.patch, 1 ), waveTwinL.activity( vcfL.patch, 1 ) ) << "wave " << tL;
	}
	// a flat block has argument 0 and falls into the bin of round( offset x weight )
	GreyWindow flatL( 24, 24, []( int32, int32 ) { return 77; } );
	vlf_CompactQuadData qL = randomQuad( 24 );
	EXPECT_EQ( qL.argument( flatL.patch, 0 ), 0.0f );
	// The expected value is worked out here: with offset 1 and, say, weight 64 the bin is looked
	// up for 64, and its entry is scaled by 2^actShift / 65536. An entry of 50 gives 50 at shift
	// 16 and about 0.195 at shift 8.
	EXPECT_FLOAT_EQ( qL.activity( flatL.patch, 0 ),
	                 float( qL.actArr[ vlf_bin( std::lround( qL.argOffset * qL.argWeight ), qL.thrArr ) ] * ( 1 << qL.actShift ) ) / 65536.0f );
}

TEST_F( VlfCompactTest, BinSearchWalksDownFromTheTop )
{
	uint8 ascL[ 15 ];
	// The limits are 10, 20 .. 150. While they ascend, the bin is the number of limits not above
	// the value, so a value equal to a limit belongs to the upper bin: 79 passes seven limits, 80
	// passes eight.
	for( int32 iL = 0; iL < 15; iL++ ) ascL[ iL ] = uint8( 10 * ( iL + 1 ) );
	struct Case
	{
		int64 v;
		int32 bin;
	} casesL[] = { { -3, 0 }, { 9, 0 }, { 10, 1 }, { 79, 7 }, { 80, 8 }, { 149, 14 }, { 150, 15 }, { 1000000, 15 } };
	for( const Case& cL : casesL ) EXPECT_EQ( vlf_bin( cL.v, ascL ), cL.bin ) << cL.v;
	// a corrupt table behaves as the four-step search says: 15, then 11, 9, 8
	uint8 oddL[ 15 ];
	for( uint8& tL : oddL ) tL = 255;
	// Limit 7 is looked at first: 0 is not above 100, so the search stays at 15, and the 255s at
	// 11, 9 and 8 then step it down to 8. Counting the limits not above 100 would give 1 instead.
	oddL[ 7 ] = 0;
	EXPECT_EQ( vlf_bin( 100, oddL ), 8 );
	oddL[ 7 ] = 200;
	// Now 200 at limit 7 drops the search from 15 to 7, and the zeros at 3, 5 and 6 hold it there;
	// a count would give 3.
	oddL[ 3 ] = oddL[ 5 ] = oddL[ 6 ] = 0;
	EXPECT_EQ( vlf_bin( 100, oddL ), 7 );
}

TEST_F( VlfCompactTest, TurnedAndMirroredAtomsSeeTheSameOnTheMovedWindow )
{
	for( int32 tL = 0; tL < 20; tL++ )
	{
		const Pixels origL = randomPixels( 20 );
		GreyWindow baseL( 20, 20, origL );
		std::vector< vlf_CompactRectData > rectsL;
		std::vector< vlf_CompactQuadData > quadsL;
		std::vector< vlf_CompactWaveData > wavesL;
		for( int32 kL = 0; kL < 4; kL++ )
		{
			rectsL.push_back( randomRect( 20 ) );
			quadsL.push_back( randomQuad( 20 ) );
			wavesL.push_back( randomWave( 20, 3 ) );
		}
		vlf_CompactRectFeature rectL = oneStage< vlf_CompactRectFeature >( 20, rectsL );
		rectL.invAreaE = 1.0f / 400.0f;
		vlf_CompactQuadFeature quadL = oneStage< vlf_CompactQuadFeature >( 20, quadsL );
		vlf_CompactWaveFeature waveL = oneStage< vlf_CompactWaveFeature >( 20, wavesL );
		waveL.cols( 3 );
		waveL.accThrArrE.size( 1 );
		waveL.accThrArrE[ 0 ] = 1e9f;
		std::vector< vlf_Feature* > featuresL = { &rectL, &quadL, &waveL };
		for( vlf_Feature* fL : featuresL )
		{
			const float origActL = fL->activity( baseL.patch );
			for( const WindowMoveOf< vlf_Feature >& mL : windowMovesOf< vlf_Feature >( origL, 20 ) )
			{
				ebs_ObjectPtr movedL( ert_handOver( vlf_create( fL->classId().idE ) ) );
				vlf_Feature& gL = static_cast< vlf_Feature& >( *movedL );
				// Assigning through ebs_Object reaches the operator of the concrete class, so the
				// whole feature is copied although gL is known as a vlf_Feature. A fresh copy per
				// move keeps the moves from adding up.
				static_cast< ebs_Object& >( gL ) = *fL;
				mL.apply( gL );
				GreyWindow windowL( 20, 20, mL.pixels );
				EXPECT_NEAR( gL.activity( windowL.patch ), origActL, 1e-4 ) << fL->classId().nameE << " " << mL.name << " #" << tL;
			}
		}
	}
	// roll 180 of a type 0 atom keeps type 0, negated once (its response stays)
	vlf_CompactRectFeature fL = iconModel();
	const vlf_CompactRectData typeZeroL = fL.atomsE[ 2 ];
	fL.atomsE = { fL.atomsE[ 2 ] };
	fL.stageSizeArrE.size( 1 );
	fL.stageSizeArrE[ 0 ] = 1;
	fL.rejThrArrE.size( 1 );
	fL.resetActiveStages();
	fL.roll( 180 );
	EXPECT_EQ( fL.atomsE[ 0 ].type(), 0 );
	// The half turn swaps the two cells of the atom and with them the sign of its response. An
	// argument a becomes 0x0fffffff - a, which moves bin b to 15 - b, and the table is reversed to
	// match: an atom without contrast goes from bin 8 to bin 7, where the old entry 8 now stands.
	EXPECT_EQ( fL.atomsE[ 0 ].argOffset, 0x0fffffff - ( 8 << 24 ) );
	EXPECT_EQ( fL.atomsE[ 0 ].actArr[ 0 ], typeZeroL.actArr[ 15 ] );
	EXPECT_EQ( fL.atomsE[ 0 ].x, 24 - typeZeroL.x - 2 * typeZeroL.w );
	EXPECT_NE( errorOf( [ & ] { fL.roll( 45 ); } ).find( "void vlf_CompactRectFeature::roll( float angleA ):\nangleA must be multiple of 90 within range -270, ..., 270" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fL.mirror( 45 ); } ).find( "void vlf_CompactRectFeature::mirror( float angleA ):\nonly angle values 0, 90 are allowed" ),
	           std::string::npos );
	vlf_CompactRectFeature turnedL = iconModel();
	// A patch of 20 x 24 makes the swap of width and height visible, which the square model would
	// hide.
	turnedL.patchWidthE = 20;
	turnedL.roll( 90 );
	EXPECT_EQ( turnedL.patchWidthE, 24 );
	EXPECT_EQ( turnedL.patchHeightE, 20 );
	EXPECT_FLOAT_EQ( turnedL.specsE.rollE, 90.0f );
}

TEST_F( VlfCompactTest, WaveCascadeAcceptsAtTheFirstStageItClears )
{
	vlf_CompactWaveData aL = randomWave( 24, 4 );
	// With 100 in each bin and a shift of 16 an atom adds 100 x 65536 / 65536 = 100 whatever the
	// window shows, so the random pixels and positions cannot change the outcome.
	for( int8& vL : aL.actArr ) vL = 100;
	aL.actShift = 16;
	vlf_CompactWaveFeature fL = oneStage< vlf_CompactWaveFeature >( 24, std::vector< vlf_CompactWaveData >{ aL, aL, aL } );
	fL.cols( 4 );
	fL.stageSizeArrE.size( 3 );
	fL.stageSizeArrE[ 0 ] = fL.stageSizeArrE[ 1 ] = fL.stageSizeArrE[ 2 ] = 1;
	fL.rejThrArrE.size( 3 );
	fL.rejThrArrE.fill( 50 );
	fL.accThrArrE.size( 3 );
	// The running sums are 100, 200 and 300. They clear the rejection limit of 50, and 100 already
	// reaches this acceptance limit of 90, so evaluate returns 1 at the first stage.
	fL.accThrArrE[ 0 ] = 90;
	fL.accThrArrE[ 1 ] = fL.accThrArrE[ 2 ] = 1e9f;
	fL.resetActiveStages();
	GreyWindow wL( 24, 24, randomPixels( 24 ) );
	vlf_Opinion oL;
	EXPECT_EQ( fL.evaluate( wL.patch, oL ), 1 );
	EXPECT_EQ( oL.stagesE, 3u ); // the full active count
	EXPECT_EQ( oL.stageE, 0u );  // the accepting stage is not counted
	EXPECT_FLOAT_EQ( oL.confidenceE, 50.0f );
	// without acceptance limits all three stages pass
	fL.accThrArrE[ 0 ] = 1e9f;
	vlf_Opinion allL;
	EXPECT_EQ( fL.evaluate( wL.patch, allL ), 0 );
	EXPECT_EQ( allL.stageE, 3u );
	EXPECT_FLOAT_EQ( allL.activityE, 300.0f );
}

TEST_F( VlfCompactTest, StreamFormsRoundTripAndDamagedModelsAreRefused )
{
	vlf_CompactRectFeature rectL = iconModel();
	rectL.groundVarianceE = 3;
	vlf_CompactQuadFeature quadL = oneStage< vlf_CompactQuadFeature >( 24, std::vector< vlf_CompactQuadData >{ randomQuad( 24 ), randomQuad( 24 ) } );
	vlf_CompactWaveFeature waveL = oneStage< vlf_CompactWaveFeature >( 24, std::vector< vlf_CompactWaveData >{ randomWave( 24, 3 ) } );
	waveL.cols( 3 );
	waveL.accThrArrE.size( 1 );
	waveL.accThrArrE[ 0 ] = 1e9f;
	GreyWindow wL( 24, 24, icon );
	const std::vector< const vlf_Feature* > featuresL = { &rectL, &quadL, &waveL };
	for( const vlf_Feature* fL : featuresL )
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			ebs_ObjectPtr backL( ert_handOver( vlf_create( fL->classId().idE ) ) );
			const std::string dataL = toText( *fL, typeL );
			esm_InMemStream inL( dataL.data(), int64( dataL.size() ), typeL );
			backL->read( inL );
			EXPECT_EQ( toText( *backL, typeL ), dataL ) << fL->classId().nameE;
			// Equal output shows that what is written was read back; the activity also covers
			// values a feature derives from the stored ones.
			EXPECT_FLOAT_EQ( static_cast< const vlf_Feature& >( *backL ).activity( wL.patch ), fL->activity( wL.patch ) ) << fL->classId().nameE;
		}
	// a rect feature of version 1.00 has no ground variance
	std::string textL = toText( rectL );
	std::string oldL = textL;
	// The first match has to be the version of the feature itself. If this text or the label below
	// were not found, replace or erase would throw std::out_of_range.
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	const size_t gL = oldL.find( "ground variance =" );
	oldL.erase( gL, oldL.find( '\n', gL ) + 1 - gL );
	EXPECT_EQ( fromData< vlf_CompactRectFeature >( oldL ).groundVarianceE, 0.0f );

	// an atom outside the patch, too many active stages
	vlf_CompactRectFeature outsideL = iconModel();
	outsideL.atomsE[ 0 ].x = 22;
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_CompactRectFeature >( toText( outsideL ) ); } ).find( "void vlf_CompactRectFeature::checkIntegrity() const:\nIntegrity test failed" ), std::string::npos );
	vlf_CompactQuadFeature activeL = quadL;
	// quadL has one stage, so two active stages ask for one that does not exist. The model must be
	// refused both by the direct check and on its way through the stream.
	activeL.activeStagesE = 2;
	EXPECT_NE( errorOf( [ & ] { activeL.checkIntegrity(); } ).find( "void vlf_CompactQuadFeature::checkIntegrity() const:\nactiveStagesE > stageSizeArrE.size()" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fromData< vlf_CompactQuadFeature >( toText( activeL ) ); } ), "" );
	// a compact feature takes only its own class
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( rectL ) = quadL; } )
	               .find( "ebs_Object& vlf_CompactRectFeature::operator=( const ebs_Object& objectA ) : cannot convert class 'vlf_CompactQuadFeature&'" ),
	           std::string::npos );
	EXPECT_NE( errorOf( [ & ] { rectL.fpr( 1 ); } ).find( "function is not available in vlf_CompactRectFeature" ), std::string::npos );
	// configuration commands reach the compact features
	vlf_CompactRectFeature clipL = iconModel();
	// Clipping is checked through the active stage count; the mirror command merely has to be
	// accepted.
	vlf_configure( clipL, "clip stages = 1; mirror hor;" );
	EXPECT_EQ( clipL.activeStages(), 1 );
}
