// Gender classifiers: the squashing of patch scores, the log-loss Gabor feature's sum and its
// checks at read, the Gabor mosaic feature's independence of where the face lies, the
// rectangle feature's window, the weighted vote and the binary-classifier wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "epi_CommonDCR.h"
#include "toolkit_fakes.h"
#include "tracking_fakes.h"
#include "vgc_Gender.h"
#include "vision_test_util.h"

using vision_test::errorOf;

namespace
{
	/** eyes and mouth of a face of eye distance dA centred at (cxA, cyA) */
	egp_SpatialGraph faceGraph( float cxA, float cyA, float dA )
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( 3 );
		// Offsets from the centre in units of the eye distance: the eyes lie exactly 1 apart, so
		// dA is their distance in pixels. faceGraph( 48, 50, 30 ) puts the eyes at (33, 41) and
		// (63, 41) and the mouth at (48, 65).
		const float pL[ 3 ][ 2 ] = { { -0.5f, -0.3f }, { 0.5f, -0.3f }, { 0.0f, 0.5f } };
		for( int32 iL = 0; iL < 3; iL++ )
		{
			gL.node( iL ).idE = iL;
			gL.node( iL ).posE = ets_Float3DVec( cxA + dA * pL[ iL ][ 0 ], cyA + dA * pL[ iL ][ 1 ], 0 );
		}
		return gL;
	}

	/** a face-like pattern around the graph's frame: dark eyes and mouth on a bright oval */
	eim_ByteImage faceImage( int32 sideA, float cxA, float cyA, float dA )
	{
		eim_ByteImage iL;
		iL.size( sideA, sideA );
		for( int32 yL = 0; yL < sideA; yL++ )
			for( int32 xL = 0; xL < sideA; xL++ )
			{
				// Pixel centres are converted to the units faceGraph uses, so an image and a graph
				// built from equal arguments fit each other. dA is a divisor and must not be 0.
				const float uL = ( float( xL ) + 0.5f - cxA ) / dA;
				const float vL = ( float( yL ) + 0.5f - cyA ) / dA;
				// The oval reaches 1 eye distance to each side and about 1.29 up and down. The
				// greys drawn here lie between 20 and 180, so the texture of at most 10 added
				// below keeps them within 10 to 190 and the cast to uint8 cannot wrap.
				float gL = uL * uL + vL * vL * 0.6f < 1.0f ? 180.0f : 60.0f;
				for( float exL : { -0.5f, 0.5f } )
					if( ( uL - exL ) * ( uL - exL ) + ( vL + 0.3f ) * ( vL + 0.3f ) < 0.02f ) gL = 20.0f;
				if( std::fabs( uL ) < 0.3f && std::fabs( vL - 0.5f ) < 0.06f ) gL = 30.0f;
				// a texture tied to the face, so that a moved and scaled face looks the same
				iL.data()[ yL * sideA + xL ] = uint8( gL + 10.0f * std::sin( ( uL + 2.0f * vL ) * 20.0f ) );
			}
		return iL;
	}

	/** a log-loss feature over two points of the 64 x 64 normalised face with the given pairs */
	vgc_LogLossGaborFeature logLoss( const std::vector< ets_Int2DVec >& pairsA, const std::vector< float >& weightsA )
	{
		vgc_LogLossGaborFeature fL;
		fL.levelsE = 2;
		fL.orientationsE = 4;
		fL.workSizeE = 64;
		// In the 64 x 64 frame this puts the eyes at (20, 24.8) and (44, 24.8) and the mouth at
		// (32, 44), so the two Gabor points below sit on one eye and on the mouth.
		fL.refGraphE = faceGraph( 32, 32, 24 );
		fL.gaborLocationsE.append( ets_Float2DVec( 20, 25 ) );
		fL.gaborLocationsE.append( ets_Float2DVec( 32, 44 ) );
		// 2 levels * 4 orientations * 2 points = 16 amplitudes, which makes 0 to 15 the valid
		// feature indices. Changing one of these factors means changing this number too.
		fL.featureDimensionE = 16;
		for( const ets_Int2DVec& pL : pairsA ) fL.featureIndicesE.append( pL );
		for( float wL : weightsA ) fL.featureWeightsE.append( wL );
		fL.scoreAdjustFactorE = 0.5f;
		return fL;
	}

	// The input record for the classifier modules: a 96 x 96 face and its matching graph. With
	// graphA false the graph is left out, which the tests use to provoke the refusals for a
	// missing graph.
	epi_CommonDCR carrier( bool graphA = true )
	{
		epi_CommonDCR cL;
		cL.set( epi_MAIN_BYTE_IMAGE, faceImage( 96, 48, 50, 30 ) );
		if( graphA ) cL.set( epi_MAIN_SPATIAL_GRAPH, faceGraph( 48, 50, 30 ) );
		cL.approved( true );
		return cL;
	}

	// Reads one class score from a module's output. The key is the class number, 1 or 2 in these
	// tests; the casts are unchecked, so the entry must exist and hold a float object.
	float classValue( const epi_CommonDCR& cA, int32 keyA )
	{
		const ebs_ObjectSet& sL = static_cast< const ebs_ObjectSet& >( cA.get( epi_CLASS_INFO ) );
		return static_cast< const ebs_FloatObj& >( *sL.objectRef( keyA ).ptr() ).valueE;
	}

	class GenderTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			egm_init();
			efg_init();
			// The call counter is static and outlives a test, so it is reset here;
			// RectangleWindowAtTheFace compares it with absolute counts.
			egm_PatchScorer::callsG = 0;
		}
	};
}

TEST_F( GenderTest, SquashedScores )
{
	// The expected values are points of tanh( x / 200 ): 100 gives tanh( 0.5 ), about 0.462. The
	// huge inputs check that the result levels off at 1 and -1.
	const std::vector< std::pair< float, float > > casesL = { { 0.0f, 0.0f }, { 100.0f, float( std::tanh( 0.5 ) ) }, { -100.0f, float( -std::tanh( 0.5 ) ) },
	                                                         { 1e6f, 1.0f }, { -1e6f, -1.0f } };
	for( const auto& cL : casesL ) EXPECT_NEAR( vgc_squash( cL.first ), cL.second, 1e-6 ) << cL.first;
}

TEST_F( GenderTest, LogLossSumsWeightedAmplitudes )
{
	const eim_ByteImage imageL = faceImage( 96, 48, 50, 30 );
	const egp_SpatialGraph graphL = faceGraph( 48, 50, 30 );
	// The three pairs cover the forms a pair can take: -1 as second index uses the first amplitude
	// alone, { 5, 12 } multiplies two amplitudes, and { 15, 0 } uses both ends of the index range,
	// where 0 is a real index and not a mark for none.
	vgc_LogLossGaborFeature fL = logLoss( { { 3, -1 }, { 5, 12 }, { 15, 0 } }, { 2.0f, -1.5f, 0.25f } );
	const float vL = fL.evaluate( imageL, graphL );
	// The amplitudes are those left by the evaluation above, so evaluate has to run first.
	const std::vector< float >& aL = fL.amplitudes();
	ASSERT_EQ( aL.size(), 16u );
	EXPECT_GT( aL[ 3 ], 0.0f );
	// The sum is rebuilt in double from the amplitudes; the leading 0.5 is scoreAdjustFactorE,
	// which scales the whole sum.
	const double expectedL = 0.5 * ( 2.0 * aL[ 3 ] - 1.5 * double( aL[ 5 ] ) * aL[ 12 ] + 0.25 * double( aL[ 15 ] ) * aL[ 0 ] );
	EXPECT_NEAR( vL, expectedL, 1e-5 * std::fabs( expectedL ) + 1e-7 );

	// a model whose indices do not fit its locations fails at read
	struct Case
	{
		const char* name;
		vgc_LogLossGaborFeature feature;
		const char* error;
	};
	vgc_LogLossGaborFeature dimL = logLoss( {}, {} );
	dimL.featureDimensionE = 15;
	vgc_LogLossGaborFeature levelsL = logLoss( {}, {} );
	levelsL.levelsE = 0;
	// The dimension is set to 0 as well, so that it agrees with 0 levels * 4 orientations * 2
	// points. Otherwise the dimension check would fire and the check of the levels would not be
	// reached.
	levelsL.featureDimensionE = 0;
	// With 16 amplitudes, index 16 is one past the end. -1 is accepted only as the second index,
	// and -2 is refused even there.
	const std::vector< Case > casesL = {
		{ "dimension", dimL, "vgc_LogLossGaborFeature:: parameters dimension do not match" },
		{ "counts", logLoss( { { 1, 2 } }, {} ), "featureIndicesE.size() != featureWeightsE.size()" },
		{ "first index", logLoss( { { 16, -1 } }, { 1.0f } ), "featureIndicesE contains invalid index" },
		{ "first index -1", logLoss( { { -1, 2 } }, { 1.0f } ), "featureIndicesE contains invalid index" },
		{ "second index", logLoss( { { 1, -2 } }, { 1.0f } ), "featureIndicesE contains invalid index" },
		{ "no levels", levelsL, "levels and 4 orientations are invalid" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			// Writing happens outside errorOf: a faulty model must be writable, and the refusal
			// has to come from the read.
			const std::string sL = vision_test::toText( cL.feature, tL );
			EXPECT_NE( errorOf( [ & ] { vision_test::fromData< vgc_LogLossGaborFeature >( sL, tL ); } ).find( cL.error ), std::string::npos );
		}
		// a copy checks at its first evaluation
		vgc_LogLossGaborFeature copyL( cL.feature );
		EXPECT_NE( errorOf( [ & ] { copyL.evaluate( imageL, graphL ); } ).find( cL.error ), std::string::npos );
	}
	const vgc_LogLossGaborFeature backL = vision_test::fromData< vgc_LogLossGaborFeature >( vision_test::toText( fL ) );
	EXPECT_FLOAT_EQ( backL.evaluate( imageL, graphL ), vL );
}

TEST_F( GenderTest, GaborMosaicFollowsTheFace )
{
	vgc_GaborGenderFeature fL;
	fL.patchWidthE = 16;
	fL.patchHeightE = 16;
	fL.levelsE = 4;
	fL.orientationsE = 4;
	// The reference face is centred in the 16 x 16 patch with eye distance 6; evaluation relates
	// the graph it is given to this one.
	fL.refGraphE = faceGraph( 8, 8, 6 );
	egm_PatchScorer scorerL;
	scorerL.widthE = 16;
	scorerL.heightE = 16;
	scorerL.gainE = 1.0f;
	fL.featureArrE.append() = scorerL;
	const float vL = fL.evaluate( faceImage( 96, 48, 50, 30 ), faceGraph( 48, 50, 30 ) );
	// A copy is needed, because the second evaluation below replaces the feature's patch and the
	// two are then compared.
	const std::vector< uint8 > patchL = fL.patch();
	ASSERT_EQ( patchL.size(), 256u );
	// The scorer gets the mosaic with rows packed at the patch width of 16.
	EXPECT_EQ( egm_PatchScorer::lastStrideG, 16 );
	double meanL = 0.0;
	int32 litL = 0;
	for( uint8 pL : patchL )
	{
		meanL += pL;
		litL += pL > 0 ? 1 : 0;
	}
	meanL /= 256.0;
	// More than a quarter of the 256 pixels must be lit; an all-black mosaic would otherwise pass
	// the comparison with its mean below.
	EXPECT_GT( litL, 64 );
	EXPECT_NEAR( vL, vgc_squash( float( meanL ) ), 1e-5 );

	// the same face moved and enlarged: the same mosaic within a few grey levels
	fL.evaluate( faceImage( 160, 70, 80, 50 ), faceGraph( 70, 80, 50 ) );
	// The mean absolute difference per pixel is taken, with 8 of 255 grey levels allowed for
	// resampling a face enlarged from eye distance 30 to 50.
	double diffL = 0.0;
	for( size_t iL = 0; iL < patchL.size(); iL++ ) diffL += std::fabs( double( patchL[ iL ] ) - double( fL.patch()[ iL ] ) );
	EXPECT_LT( diffL / 256.0, 8.0 );

	// levels or orientations that leave no grid point or tile are refused at read
	for( int32 levelsL : { 0, 17 } )
	{
		vgc_GaborGenderFeature bL = fL;
		// 0 levels leave nothing to compute and 17 exceed the patch width of 16; the rest of the
		// model is the one that worked above, so only the level count can cause the error.
		bL.levelsE = levelsL;
		EXPECT_NE( errorOf( [ & ] { vision_test::fromData< vgc_GaborGenderFeature >( vision_test::toText( bL ) ); } ).find( "do not fit patch width 16" ), std::string::npos );
	}
	vgc_GaborGenderFeature noScorerL;
	EXPECT_NE( errorOf( [ & ] { noScorerL.evaluate( faceImage( 96, 48, 50, 30 ), faceGraph( 48, 50, 30 ) ); } ).find( "feature arr holds no patch scorer" ), std::string::npos );
}

TEST_F( GenderTest, RectangleWindowAtTheFace )
{
	vgc_RectGenderFeature fL;
	fL.patchWidthE = 12;
	fL.patchHeightE = 12;
	fL.borderWidthE = 0;
	fL.borderHeightE = 0;
	// Eye distance 8 in a 12 x 12 window: a face of eye distance 24 is 3 times as large, so the
	// window covers 36 x 36 image pixels around it.
	fL.refGraphE = faceGraph( 6, 6, 8 );
	egm_PatchScorer scorerL;
	scorerL.widthE = 12;
	scorerL.heightE = 12;
	scorerL.gainE = 2.0f;
	fL.featureArrE.append() = scorerL;

	// a constant face: the window's mean is the constant at any scale
	eim_ByteImage flatL;
	flatL.size( 120, 120 );
	for( int32 iL = 0; iL < flatL.size(); iL++ ) flatL.data()[ iL ] = 90;
	// Mean 90 times gain 2 gives a raw score of 180, which is then squashed.
	EXPECT_NEAR( fL.evaluate( flatL, faceGraph( 60, 60, 24 ) ), vgc_squash( 180.0f ), 1e-4 );
	EXPECT_EQ( egm_PatchScorer::callsG, 1 );
	// a face smaller than the ref graph contributes 0 without scoring
	EXPECT_EQ( fL.evaluate( flatL, faceGraph( 60, 60, 6 ) ), 0.0f );
	// Eye distance 6 is below the reference's 8, so the count stays at 1: the scorer was not
	// called again.
	EXPECT_EQ( egm_PatchScorer::callsG, 1 );

	// the window lies where the face is: a bright square under the face, dark elsewhere
	eim_ByteImage squareL;
	squareL.size( 120, 120 );
	for( int32 yL = 0; yL < 120; yL++ )
		for( int32 xL = 0; xL < 120; xL++ ) squareL.data()[ yL * 120 + xL ] = ( xL >= 42 && xL < 78 && yL >= 42 && yL < 78 ) ? 200 : 0;
	// The window around (60, 60) spans 42 to 78 and so matches the bright square: 200 * 2 = 400.
	// Around (20, 20) it spans 2 to 38 and misses the square.
	const float onL = fL.evaluate( squareL, faceGraph( 60, 60, 24 ) );
	const float offL = fL.evaluate( squareL, faceGraph( 20, 20, 24 ) );
	EXPECT_NEAR( onL, vgc_squash( 400.0f ), 0.02f );
	EXPECT_LT( offL, 0.3f );

	// the cut-out of the face, equalised: its mean grey is about half the range
	fL.useSubimageE = true;
	fL.borderWidthE = 2;
	fL.borderHeightE = 2;
	const float subL = fL.evaluate( faceImage( 120, 60, 60, 24 ), faceGraph( 60, 60, 24 ) );
	// Half of 255 times gain 2 gives 255; the wide tolerance allows for a mean that is only
	// roughly at the middle after equalising.
	EXPECT_NEAR( subL, vgc_squash( 255.0f ), 0.1f );
	// A face at (400, 400) lies wholly outside the 120 x 120 image and contributes 0 instead of
	// failing.
	EXPECT_EQ( fL.evaluate( squareL, faceGraph( 400, 400, 24 ) ), 0.0f );
}

TEST_F( GenderTest, WeightedVote )
{
	const epi_CommonDCR baseL = carrier();
	// Both references point into baseL, which must stay alive while the single votes are computed.
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( baseL.get( epi_MAIN_BYTE_IMAGE ) );
	const egp_SpatialGraph& graphL = baseL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	const vgc_LogLossGaborFeature aL = logLoss( { { 3, -1 } }, { 1.0f } );
	const vgc_LogLossGaborFeature bL = logLoss( { { 9, -1 } }, { 3.0f } );
	const vgc_LogLossGaborFeature cL = logLoss( { { 1, 2 } }, { -4.0f } );
	const float vaL = aL.evaluate( imageL, graphL ), vbL = bL.evaluate( imageL, graphL ), vcL = cL.evaluate( imageL, graphL );

	// three features without weights: a third each (after reading)
	vgc_Classifier mL;
	mL.genderFeatureArrE.append() = aL;
	mL.genderFeatureArrE.append() = bL;
	mL.genderFeatureArrE.append() = cL;
	mL.genderFeatureArrE.append() = egm_PatchScorer(); // not a gender feature: skipped
	mL.weightArrE.append( 1.0f );
	mL.weightArrE.append( 0.5f );
	mL.weightArrE.append( 0.5f );
	mL.weightArrE.append( 9.0f );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vgc_Classifier rL = vision_test::fromData< vgc_Classifier >( vision_test::toText( mL, tL ), tL );
		ASSERT_EQ( rL.weightArrE.size(), 4 );
		rL.in( carrier() );
		// The skipped fourth entry adds no vote, but its weight still counts in the divisor: 1 +
		// 0.5 + 0.5 + 9 = 11.
		const float sL = ( vaL + 0.5f * vbL + 0.5f * vcL ) / 11.0f;
		const epi_CommonDCR oL = rL.out();
		// The vote s in -1 to 1 is split into ( 1 - s ) / 2 for class 1 and ( 1 + s ) / 2 for
		// class 2, so the two values add up to 1.
		EXPECT_NEAR( classValue( oL, 1 ), ( 1.0f - sL ) * 0.5f, 1e-5 );
		EXPECT_NEAR( classValue( oL, 2 ), ( 1.0f + sL ) * 0.5f, 1e-5 );
	}
	// Dropping the last entry leaves the three gender features. With the weights emptied too,
	// reading fills in 1/3 for each.
	mL.genderFeatureArrE.size( 3 );
	mL.weightArrE.size( 0 );
	vgc_Classifier thirdsL = vision_test::fromData< vgc_Classifier >( vision_test::toText( mL ) );
	ASSERT_EQ( thirdsL.weightArrE.size(), 3 );
	EXPECT_FLOAT_EQ( thirdsL.weightArrE[ 1 ], 1.0f / 3.0f );
	thirdsL.in( carrier() );
	const float sL = ( vaL + vbL + vcL ) / 3.0f;
	EXPECT_NEAR( classValue( thirdsL.out(), 2 ), ( 1.0f + sL ) * 0.5f, 1e-5 );

	// nothing to vote: both classes even
	vgc_Classifier emptyL = vision_test::fromData< vgc_Classifier >( vision_test::toText( vgc_Classifier() ) );
	emptyL.in( carrier() );
	const epi_CommonDCR eL = emptyL.out();
	EXPECT_EQ( classValue( eL, 1 ), 0.5f );
	EXPECT_EQ( classValue( eL, 2 ), 0.5f );
	// The graph is demanded even by a classifier without features.
	EXPECT_NE( errorOf( [ & ] { emptyL.in( carrier( false ) ); } ).find( "Graph missing!\nThis module should be placed behind a landmarker module." ), std::string::npos );
}

TEST_F( GenderTest, BinaryClassifierInTwoClassForm )
{
	efg_BinClassifier binL;
	binL.scoreE = 0.8f;
	// For types 0 and 1 the score 0.8 goes to class 1 and the remainder 0.2 to class 2; type 2
	// swaps them.
	for( int32 typeL : { 0, 1, 2 } )
	{
		vgc_VclClassifier mL;
		mL.binClassifierE = binL;
		mL.classTypeE = typeL;
		const vgc_VclClassifier rL = vision_test::fromData< vgc_VclClassifier >( vision_test::toText( mL ) );
		rL.in( carrier() );
		const epi_CommonDCR oL = rL.out();
		EXPECT_FLOAT_EQ( classValue( oL, 1 ), typeL == 2 ? 0.2f : 0.8f );
		EXPECT_FLOAT_EQ( classValue( oL, 2 ), typeL == 2 ? 0.8f : 0.2f );
	}
	vgc_VclClassifier mL;
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier() ); } ).find( "detector is missing" ), std::string::npos );
	mL.binClassifierE = egm_PatchScorer();
	// Assigning an object of another class is accepted; the class is checked when data comes in.
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier() ); } ).find( "incorrect classifier attached (egm_PatchScorer); must be vcl_BinClassifier" ), std::string::npos );
	mL.binClassifierE = binL;
	// The classifier is valid again here, so the missing graph is the only cause left for the
	// error.
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( false ) ); } ).find( "epi_MAIN_SPATIAL_GRAPH missing in dcr" ), std::string::npos );

	// a colour face reaches the classifier as one image only when asked for
	epi_CommonDCR colourL = carrier();
	eim_UVByteImage uvL;
	uvL.size( 48, 48 );
	colourL.set( epi_MAIN_UV_IMAGE, uvL );
	mL.in( colourL );
	// The fake classifier records the class of the image it was handed. The UV image is present in
	// both runs, so the flag alone makes the difference.
	EXPECT_EQ( static_cast< const efg_BinClassifier& >( *mL.binClassifierE.ptr() ).imageClassE, "eim_ByteImage" );
	mL.passColorImageE = true;
	mL.in( colourL );
	EXPECT_EQ( static_cast< const efg_BinClassifier& >( *mL.binClassifierE.ptr() ).imageClassE, "eim_SegmLCByteImage" );
}
