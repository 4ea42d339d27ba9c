// The slant detector: the class of the strongest response, the angle mapped back through
// the mirror code, the border rule and the stream form.

#include <cmath>
#include <string>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "erf_DoubleBox.h"
#include "erf_Init.h"
#include "egp_SpatialGraph.h"
#include "erf_LocalFeatureSet.h"
#include "erf_Slant.h"
#include "png_sheet.h"
#include "test_graphics.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// a class responding with weightA to a bright centre, the same under every mirror code
	erf_DbfSet centreFeature( float weightA )
	{
		// The first box is the centre, the second the whole patch. The low corner is exclusive, as
		// in sums taken from an integral image, so 2..5 covers pixels 3 to 5. Mirroring turns a
		// corner c into 7 - c, which maps 2..5 onto itself; the mirror tests rely on this to
		// change the angle but not the responses.
		erf_DbfSet sL;
		sL.patchWidthE = sL.patchHeightE = 8;
		int32 aL[ 4 ] = { 2, 2, 5, 5 }, bL[ 4 ] = { 0, 0, 7, 7 };
		sL.appendPair( aL, bL, weightA );
		return sL;
	}

	// Gives the slant tests a shared image with one spot and a builder for detectors whose class
	// responses are known in advance. The image is rebuilt for each test, so tests can't influence
	// one another through it.
	class SlantTest : public InitAllTest
	{
	protected:
		void SetUp() override
		{
			// Overriding SetUp() replaces the base version, so it has to be called explicitly, and
			// before the image objects below are used.
			InitAllTest::SetUp();
			// dark 16 x 16 image with a bright 3 x 3 spot at 7..9: the centre of the 8 x 8 window at (4, 4)
			eim_ByteImage srcL;
			// Seen from a window at (4, 4), the spot covers pixels 3 to 5, the same pixels as the
			// centre box of centreFeature(). Each class then responds with its full weight, which
			// the expected confidences depend on.
			srcL.size( 16, 16 );
			for( int32 yL = 0; yL < 16; yL++ )
				for( int32 xL = 0; xL < 16; xL++ ) srcL.pixel( xL, yL ) = ( xL >= 7 && xL <= 9 && yL >= 7 && yL <= 9 ) ? 200 : 10;
			integral( srcL, imageE );
		}

		// Takes one pair of weight and angle per class. The order of the list fixes the class
		// index, which decides ties and appears in the tag, so the second pair becomes "class 1".
		static erf_SlantDetector detector( std::initializer_list< std::pair< float, float > > classesA )
		{
			erf_SlantDetector dL;
			// Must agree with the patch size in centreFeature(), since the border rule and the
			// boxes refer to the same window.
			dL.patchWidthE = dL.patchHeightE = 8;
			int32 iL = 0;
			for( auto cL : classesA ) dL.append( centreFeature( cL.first ), cL.second, ( "class " + std::to_string( iL++ ) ).c_str() );
			return dL;
		}

		eim_IntImage imageE;
	};
}

TEST_F( SlantTest, StrongestClassAndMirrorCodes )
{
	// classes 1 and 2 tie: the smaller index wins
	erf_SlantDetector dL = detector( { { 0.2f, -1.0f }, { 0.9f, 0.3f }, { 0.9f, 1.2f }, { 0.1f, -2.0f } } );
	float confL = 0.0f;
	EXPECT_FLOAT_EQ( dL.slant( imageE, 4, 4, 1.0f, 0, &confL ), 0.3f );
	// The confidence is the best response minus the mean over all classes, the winner included:
	// 0.9 - 2.1 / 4 = 0.375.
	EXPECT_NEAR( confL, 0.9f - ( 0.2f + 0.9f + 0.9f + 0.1f ) / 4.0f, 1e-6 );

	// Bit 0 negates the angle, bit 1 turns a into pi - a and bit 2 turns it into pi / 2 - a. Code
	// 5 fixes the order: 0.3 is negated first, then pi / 2 + 0.3 results; the other way round
	// would give -pi / 2 + 0.3. Code 3 gives pi + 0.3, brought back by one turn to -pi + 0.3.
	struct Case
	{
		uint32 code;
		double want;
	} casesL[] = { { 1, -0.3 }, { 2, M_PI - 0.3 }, { 3, -M_PI + 0.3 }, { 4, M_PI / 2 - 0.3 }, { 5, M_PI / 2 + 0.3 } };
	for( const Case& cL : casesL ) EXPECT_NEAR( dL.slant( imageE, 4, 4, 1.0f, cL.code, nullptr ), cL.want, 1e-6 ) << "code " << cL.code;

	// bit 2 on an angle below -pi/2 wraps by one turn
	erf_SlantDetector lowL = detector( { { 0.5f, -2.0f } } );
	// pi / 2 + 2 is about 3.571 and lies above pi, so 2 pi is subtracted, leaving about -2.712.
	EXPECT_NEAR( lowL.slant( imageE, 4, 4, 1.0f, 4, nullptr ), M_PI / 2 + 2.0 - 2 * M_PI, 1e-6 );
}

TEST_F( SlantTest, WindowsAtTheBorderGiveNoAngle )
{
	// With a single class the angle is 0.7 whatever the response, so a result of 0 can only come
	// from the border rule.
	erf_SlantDetector dL = detector( { { 0.5f, 0.7f } } );
	struct Case
	{
		// The position plus the scaled patch width must stay below the image width of 16: 7 + 8 =
		// 15 passes and 8 + 8 = 16 does not. At scale 1.4 the width is 11.2, so 4 gives 15.2 and
		// passes, while 5 gives 16.2 and fails.
		int32 x, y;
		float scale;
		float want;
	} casesL[] = { { 7, 4, 1.0f, 0.7f }, { 8, 4, 1.0f, 0.0f }, { 4, 8, 1.0f, 0.0f }, { -1, 4, 1.0f, 0.0f }, { 5, 4, 1.4f, 0.0f }, { 4, 4, 1.4f, 0.7f } };
	for( const Case& cL : casesL )
	{
		// Preset to a value slant() would not return here, so the zero checked below must have
		// been written by the refused call.
		float confL = -5.0f;
		EXPECT_FLOAT_EQ( dL.slant( imageE, cL.x, cL.y, cL.scale, 0, &confL ), cL.want ) << cL.x << "," << cL.y << " at " << cL.scale;
		if( cL.want == 0.0f )
		{
			EXPECT_FLOAT_EQ( confL, 0.0f );
		}
	}
	// A detector yields an angle, not a single activity, so the inherited call has to report an
	// error that carries its full signature.
	EXPECT_EQ( errorOf( [ & ] { dL.activity( imageE, 0, 0, 1.0f ); } ),
	           "ert_Error float erf_SlantDetector::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const:\nFunction is not supported" );
}

TEST_F( SlantTest, LevelAndUprightBars )
{
	// two classes on a 16 x 16 patch: the centre row strip against the centre column strip (level,
	// angle 0) and the other way round (upright, pi / 2)
	erf_DbfSet levelL, uprightL;
	levelL.patchWidthE = levelL.patchHeightE = uprightL.patchWidthE = uprightL.patchHeightE = 16;
	// Corners are x1, y1, x2, y2, so swapping x and y turns one strip into the other. The two
	// classes use the same pair in opposite order, and a bar that favours one counts against the
	// other.
	int32 rowL[ 4 ] = { 0, 6, 15, 9 }, columnL[ 4 ] = { 6, 0, 9, 15 };
	levelL.appendPair( rowL, columnL, 1.0f );
	uprightL.appendPair( columnL, rowL, 1.0f );
	erf_SlantDetector dL;
	dL.patchWidthE = dL.patchHeightE = 16;
	dL.append( levelL, 0.0f, "level" );
	dL.append( uprightL, float( M_PI / 2 ), "upright" );

	// a 2 pixel wide bright bar through the middle of a dark 32 x 32 image, level or upright; the
	// sheet shows both images side by side with the estimated direction as a red line
	BitmapGraphics sheetL( 64, 32 );
	for( int32 uprightBarL = 0; uprightBarL < 2; uprightBarL++ )
	{
		eim_ByteImage srcL;
		srcL.size( 32, 32 );
		// Halving 14 to 17 gives 7 or 8, so the bar fills those four rows or columns. In the
		// window at (8, 8) the centre strip covers 15 to 17 across the bar and therefore lies
		// wholly inside it.
		for( int32 yL = 0; yL < 32; yL++ )
			for( int32 xL = 0; xL < 32; xL++ ) srcL.pixel( xL, yL ) = ( uprightBarL ? xL : yL ) / 2 == 7 || ( uprightBarL ? xL : yL ) / 2 == 8 ? 220 : 20;
		eim_IntImage iL;
		integral( srcL, iL );
		float confL = 0.0f;
		const float angleL = dL.slant( iL, 8, 8, 1.0f, 0, &confL );
		EXPECT_FLOAT_EQ( angleL, uprightBarL ? float( M_PI / 2 ) : 0.0f );
		EXPECT_GT( confL, 0.0f );
		srcL.paint( sheetL, 32 * uprightBarL, 0 );
		sheetL.setColor( 255, 0, 0 );
		const int32 cxL = 32 * uprightBarL + 16;
		// The line runs 12 pixels both ways from the middle of its own half. Rounding matters for
		// the upright case, where the cosine of the float angle is tiny but not zero; it must give
		// an offset of 0.
		sheetL.drawLine( cxL - int32( std::lround( 12 * std::cos( angleL ) ) ), 16 - int32( std::lround( 12 * std::sin( angleL ) ) ),
		                 cxL + int32( std::lround( 12 * std::cos( angleL ) ) ), 16 + int32( std::lround( 12 * std::sin( angleL ) ) ) );
	}
	EXPECT_TRUE( writePngSheet( sheetL.bitmap(), "vision-slant-bars.png" ) );
	// The level line spans x 4 to 28 at y 16, the upright one y 4 to 28 at x 48, so both probes
	// lie near an end and would miss a line of the wrong direction.
	EXPECT_EQ( sheetL.bitmap().pixel( 6, 16 ), 0xFF0000u ) << "level line over the level bar";
	EXPECT_EQ( sheetL.bitmap().pixel( 48, 6 ), 0xFF0000u ) << "upright line over the upright bar";
}

TEST_F( SlantTest, StreamForm )
{
	erf_SlantDetector dL = detector( { { 0.2f, -1.0f }, { 0.9f, 0.3f } } );
	dL.refClusterE.append( ets_Float2DVec( 2, 3 ) );
	dL.refIdArrE.append( 4 );
	dL.scanParamE = erf_ScanParam( 0.1f, 20, 200, 1.2f );
	std::string textL = toText( dL );
	EXPECT_NE( textL.find( "\nangle arr =            " ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\"class 1\"\nend_of_list\nref cluster =          " ), std::string::npos ) << textL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		erf_SlantDetector eL = fromData< erf_SlantDetector >( toText( dL, tL ), tL );
		EXPECT_TRUE( eL == dL );
		EXPECT_FLOAT_EQ( eL.preferredScanParam().maxRefDistanceE, 200.0f );
		EXPECT_FLOAT_EQ( eL.slant( imageE, 4, 4, 1.0f, 0, nullptr ), 0.3f );

		erf_SlantDetector badL = dL;
		// Leaves one angle for two features. The text is produced outside errorOf(), so writing
		// must succeed and the mismatch has to be caught on reading.
		badL.angleArrE.size( 1 );
		std::string dataL = toText( badL, tL );
		EXPECT_NE( errorOf( [ & ] { fromData< erf_SlantDetector >( dataL, tL ); } ).find( "angle arr holds 1 angles for 2 features" ), std::string::npos );
	}
}

namespace
{
	class LocalFeatureSetTest : public InitAllTest
	{
	protected:
		static erf_DbfSet feature( float weightA ) { return centreFeature( weightA ); }
	};
}

TEST_F( LocalFeatureSetTest, LocalsAndStreamForms )
{
	erf_LocalFeatureSet setL;
	egp_SpatialGraph gL;
	// addNode() returns a more general node type; the cast is valid only because a spatial graph
	// creates spatial nodes.
	static_cast< egp_SpatialNode& >( gL.addNode() ).posE = ets_Float3DVec( 1, 2, 0 );
	setL.refGraphRefE = gL;
	setL.append( feature( 1.0f ), ets_Float3DVec( 10, 20, 1 ), ets_Float3DVec( 3, 3, 0 ), ets_Float3DVec( 1, 1, 0 ), "left eye" );
	setL.append( feature( 2.0f ), ets_Float3DVec( 30, 20, 1 ), ets_Float3DVec( 4, 2, 0 ), ets_Float3DVec( 2, 1, 0 ), "right eye" );
	ege_Cluster2D cL = setL.positionCluster();
	ASSERT_EQ( cL.size(), 2 );
	EXPECT_FLOAT_EQ( cL[ 1 ].x, 30.0f );
	EXPECT_NE( toText( setL ).find( "1.02\nref graph ref = " ), std::string::npos ) << toText( setL );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		erf_LocalFeatureSet backL = fromData< erf_LocalFeatureSet >( toText( setL, tL ), tL );
		ASSERT_EQ( backL.size(), 2 );
		EXPECT_EQ( std::string( backL.tag( 1 ).cStr() ), "right eye" );
		EXPECT_FLOAT_EQ( backL.vectors( 1 )[ 1 ].x, 4.0f );
		EXPECT_TRUE( backL.feature( 0 ) == setL.feature( 0 ) );
		// Comparing the text covers the graph and all vectors too, beyond the few fields checked
		// above, and also for the binary form.
		EXPECT_EQ( toText( backL ), toText( setL ) );
	}

	// a local without its vectors is refused
	erf_LocalFeatureSet badL = setL;
	ebs_ObjectSet brokenL;
	// Key 0 holds the feature and key 1 would hold the three vectors. Only key 0 is set, and as
	// the set already has two locals, the error names index 2.
	brokenL.set( 0, feature( 1.0f ) );
	badL.localListE.append() = brokenL;
	std::string dataL = toText( badL );
	EXPECT_NE( errorOf( [ & ] { fromData< erf_LocalFeatureSet >( dataL ); } ).find( "local 2 has no three vectors under key 1" ), std::string::npos );
}

TEST_F( LocalFeatureSetTest, OldFormBuildsLocals )
{
	// version 1.00: graph, features and the three vector arrays, no tags
	egp_SpatialGraph gL;
	ebs_ObjectArr featuresL;
	ets_Float3DVecArr posL, rngL, stpL;
	for( int32 iL = 0; iL < 3; iL++ )
	{
		featuresL.append() = feature( float( iL + 1 ) );
		posL.append( ets_Float3DVec( float( 10 * iL ), 5, 1 ) );
		rngL.append( ets_Float3DVec( 2, 2, 0 ) );
		stpL.append( ets_Float3DVec( 1, 1, 0 ) );
	}
	// Takes the class header from a current empty set and cuts it before the version, so that an
	// older version number and body can follow.
	std::string headL = toText( erf_LocalFeatureSet() );
	headL = headL.substr( 0, headL.find( "1.02" ) );
	std::string oldL = headL + "1.00\nref graph = " + toText( gL ) + "\nfeature arr = " + toText( featuresL ) + "\npos arr = " + toText( posL ) +
	                   "\nrng arr = " + toText( rngL ) + "\nstp arr = " + toText( stpL ) + "\n";
	erf_LocalFeatureSet setL = fromData< erf_LocalFeatureSet >( oldL );
	ASSERT_EQ( setL.size(), 3 );
	for( int32 iL = 0; iL < 3; iL++ ) EXPECT_EQ( setL.tag( iL ).length(), 0 ) << iL;
	EXPECT_FLOAT_EQ( setL.positionCluster()[ 2 ].x, 20.0f );
	// The graph has no nodes, yet the reference counts as filled because it holds a graph object.
	EXPECT_FALSE( setL.refGraphRefE.isEmpty() );

	// arrays of other lengths are refused
	stpL.append( ets_Float3DVec() );
	// The text must be built again, as the earlier string was composed before the fourth step
	// vector was added.
	std::string badL = headL + "1.00\nref graph = " + toText( gL ) + "\nfeature arr = " + toText( featuresL ) + "\npos arr = " + toText( posL ) +
	                   "\nrng arr = " + toText( rngL ) + "\nstp arr = " + toText( stpL ) + "\n";
	EXPECT_NE( errorOf( [ & ] { fromData< erf_LocalFeatureSet >( badL ); } ).find( "one entry per feature (3)" ), std::string::npos );
}
