// Networks as local features: the patch turned into a front image (plain and normalised, float
// and int8), the activity and the cascade step with both confidence forms, the integrity checks,
// a float network read into an int8 feature, and the stream forms.

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "eim_ByteImage.h"
#include "vin_Feature.h"
#include "vin_Init.h"
#include "vin_Int8Layers.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	// Compares networks wrapped as local features with values worked out directly from the pixels.
	// Window supplies a patch inside a larger random image, while probe() and constant() supply
	// networks whose output is known in advance, one echoing a single input and one ignoring the
	// input. featureOf() joins a network and a patch size into a float or int8 feature without
	// checking them, so the same helper also serves the failure cases. The last test sends a small
	// random network through the stream forms and the int8 conversion.
	class VinFeatureTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	/** a window of wA x hA at (2, 1) of an image of random grey values */
	struct Window
	{
		eim_ByteImage image;
		ebs_IntArr sums, squares;
		vlf_Patch patch;
		// The image exceeds the window by 5 columns and 3 rows, so after the move to (2, 1) there
		// are still 3 columns on the right and 2 rows below. Equal loA and hiA give a flat window.
		Window( int32 wA, int32 hA, uint32 seedA, int32 loA = 0, int32 hiA = 255 ) : image( wA + 5, hA + 3, false )
		{
			std::mt19937 rngL( seedA );
			std::uniform_int_distribution< int > dL( loA, hiA );
			for( int32 iL = 0; iL < image.size(); iL++ ) image.data()[ iL ] = uint8( dL( rngL ) );
			// The image is attached first; the size is then cut down to the window and the window
			// moved to its place.
			patch.setImage( image, sums, squares );
			patch.widthE = wA;
			patch.heightE = hA;
			patch.moveBy( 2, 1 );
		}
		// The offset must stay equal to the one given to moveBy(), or expected values would come
		// from other pixels than the feature reads.
		int pixel( int32 xA, int32 yA ) const { return image.pixel( xA + 2, yA + 1 ); }
	};

	/** a full layer reading one value: weight 1 at (x, y) of a w x h front */
	vin_FullLayer probe( int32 wA, int32 hA, int32 xA, int32 yA )
	{
		// With no bias and no squashing layer after it, the output is exactly the front value at
		// (x, y), so a test can see what the feature handed to the network.
		vin_FullLayer lL;
		lL.fAreaE = vin_ImageSize( wA, hA );
		lL.rAreaE = vin_ImageSize( 1, 1 );
		lL.weightImageArrE.size( 1 );
		lL.weightImageArrE[ 0 ].size( wA, hA, 0.0f );
		lL.weightImageArrE[ 0 ].at( xA, yA ) = 1.0f;
		return lL;
	}

	/** a network whose output is tanh( b ) for every front window of w x h */
	vin_NetStack constant( int32 wA, int32 hA, float bA )
	{
		vin_FullLayer fL = probe( wA, hA, 0, 0 );
		// Without its one weight the layer yields 0 for any window, so only the bias reaches the
		// tanh. A caller who wants the output -0.5 passes atanh( -0.5 ).
		fL.weightImageArrE[ 0 ].fill( 0.0f );
		vin_BiasedTanhLayer tL;
		tL.rAreaE = vin_ImageSize( 1, 1 );
		tL.biasE.size( 1, 1, bA );
		vin_NetStack sL;
		sL.layerArrE.append() = fL;
		sL.layerArrE.append() = tL;
		return sL;
	}

	// The network comes in as a general object so that float and int8 networks both fit. Factor,
	// threshold and flags keep their defaults.
	template< class F > F featureOf( const ebs_Object& netA, int32 wA, int32 hA )
	{
		F fL;
		fL.patchWidthE = wA;
		fL.patchHeightE = hA;
		fL.netE = netA;
		return fL;
	}

	template< class T > T roundTrip( const T& objA, esm_IOType typeA ) { return fromData< T >( toText( objA, typeA ), typeA ); }
}

TEST_F( VinFeatureTest, WithoutANetworkTheOpinionIsLeftAlone )
{
	Window wL( 6, 5, 1 );
	vin_Feature fL;
	fL.patchWidthE = 6;
	fL.patchHeightE = 5;
	vlf_Opinion oL;
	oL.activityE = 0.25f;
	oL.stageE = 2;
	oL.stagesE = 3;
	// The status starts at -1 so that the 0 expected afterwards proves evaluate() wrote it, while
	// the other fields must keep these odd values.
	oL.statusE = -1;
	oL.confidenceE = 1.5f;
	EXPECT_EQ( fL.activity( wL.patch ), 0.0f );
	EXPECT_EQ( fL.evaluate( wL.patch, oL ), 0 );
	EXPECT_EQ( oL.statusE, 0 );
	EXPECT_EQ( oL.activityE, 0.25f );
	EXPECT_EQ( oL.stagesE, 3u );
	EXPECT_EQ( oL.confidenceE, 1.5f );
	EXPECT_EQ( fL.stages(), 1 );
	// A missing network does not stop the evaluation above; it is checkIntegrity() that reports
	// it.
	EXPECT_EQ( errorText( [ & ] { fL.checkIntegrity(); } ), "void vin_Feature::checkIntegrity() const:\nnetwork is missing" );
}

TEST_F( VinFeatureTest, CascadeStepAndConfidenceForms )
{
	Window wL( 6, 5, 2 );
	for( bool classicL : { true, false } )
	{
		vin_Feature fL = featureOf< vin_Feature >( constant( 6, 5, float( std::atanh( -0.5 ) ) ), 6, 5 );
		fL.classicConfidenceE = classicL;
		vlf_Opinion oL;
		oL.reset();
		EXPECT_EQ( fL.evaluate( wL.patch, oL ), -1 );
		EXPECT_NEAR( oL.activityE, -0.5f, 1e-6f );
		EXPECT_EQ( oL.statusE, -1 );
		EXPECT_EQ( oL.stageE, 1u );
		EXPECT_EQ( oL.stagesE, 1u );
		// The activity misses the threshold by 0.5. The classic form gives 0 for a rejected
		// window, the other one 1 / ( 1 + 0.5 ).
		EXPECT_NEAR( oL.confidenceE, classicL ? 0.0f : 1.0f / 1.5f, 1e-6f );
		// a second stage: factor 2 of +0.5 on top, over threshold 0.25
		vin_Feature gL = featureOf< vin_Feature >( constant( 6, 5, float( std::atanh( 0.5 ) ) ), 6, 5 );
		gL.classicConfidenceE = classicL;
		gL.factorE = 2.0f;
		gL.rejThrE = 0.25f;
		// The same opinion is carried on, though the first stage rejected it: -0.5 + 2 x 0.5 = 0.5
		// exceeds 0.25, so the status returns to 0 and the stage count rises to 2.
		EXPECT_EQ( gL.evaluate( wL.patch, oL ), 0 );
		EXPECT_NEAR( oL.activityE, 0.5f, 1e-6f );
		EXPECT_EQ( oL.stagesE, 2u );
		// The margin is 0.5 - 0.25 = 0.25. The classic form reports just that, the other adds 1 +
		// 0.25 to the confidence of the stage before.
		EXPECT_NEAR( oL.confidenceE, classicL ? 0.25f : 1.0f / 1.5f + 1.25f, 1e-6f );
		// activity() gives this feature's own share, 2 x 0.5 = 1, without the running sum in the
		// opinion.
		EXPECT_NEAR( gL.activity( wL.patch ), 1.0f, 1e-6f );
	}
}

TEST_F( VinFeatureTest, PatchValuesReachTheNetwork )
{
	Window wL( 5, 4, 3 );
	struct Case
	{
		int32 x, y;
	};
	// The first and last pixel and one inside, so that swapped axes or a shifted row would pick
	// another value.
	for( const Case& cL : { Case{ 0, 0 }, Case{ 4, 3 }, Case{ 2, 1 } } )
	{
		const vin_FullLayer pL = probe( 5, 4, cL.x, cL.y );
		// plain: (p - 128) x 0.0078
		vin_Feature fL = featureOf< vin_Feature >( pL, 5, 4 );
		EXPECT_EQ( fL.activity( wL.patch ), ( float( wL.pixel( cL.x, cL.y ) ) - 128.0f ) * 0.0078f );
		vin_Int8Feature qL = featureOf< vin_Int8Feature >( *pL.convertToInt8().ptr(), 5, 4 );
		// The int8 front counts in steps of 1 / 128 instead of 0.0078, hence a tolerance of one
		// step: a pixel of 228 gives 0.78125 here and 0.78 in the float feature.
		EXPECT_NEAR( qL.activity( wL.patch ), ( wL.pixel( cL.x, cL.y ) - 128 ) / 128.0f, 1.0f / 128.0f );
		// normalised: (p - mean) / sigma
		double sL = 0.0, s2L = 0.0;
		for( int32 yL = 0; yL < 4; yL++ )
			for( int32 xL = 0; xL < 5; xL++ )
			{
				sL += wL.pixel( xL, yL );
				s2L += double( wL.pixel( xL, yL ) ) * wL.pixel( xL, yL );
			}
		// The window has 5 x 4 = 20 pixels, and the variance is the mean square less the squared
		// mean, divided by the full count.
		const double meanL = sL / 20.0, sigmaL = std::sqrt( s2L / 20.0 - meanL * meanL );
		const double wantL = ( wL.pixel( cL.x, cL.y ) - meanL ) / sigmaL;
		fL.normalizeVarianceE = true;
		EXPECT_NEAR( fL.activity( wL.patch ), wantL, 1e-4 );
		qL.normalizeVarianceE = true;
		// Rounding grows with the value, so the tolerance has a relative part and a fixed one: for
		// 1.5 it is 0.03 + 0.02 = 0.05.
		EXPECT_NEAR( qL.activity( wL.patch ), wantL, std::fabs( wantL ) * 0.02 + 0.02 );
	}
	// a flat window has no variance: every value 0, unless a min variance is set
	Window flatL( 5, 4, 4, 77, 77 );
	vin_Feature fL = featureOf< vin_Feature >( probe( 5, 4, 1, 1 ), 5, 4 );
	fL.normalizeVarianceE = true;
	EXPECT_EQ( fL.activity( flatL.patch ), 0.0f );
	// A ground variance changes only the divisor; each pixel still equals the mean, so the result
	// stays 0.
	fL.groundVarianceE = 4.0f;
	EXPECT_EQ( fL.activity( flatL.patch ), 0.0f );
	vin_Int8Feature qL = featureOf< vin_Int8Feature >( *probe( 5, 4, 1, 1 ).convertToInt8().ptr(), 5, 4 );
	qL.normalizeVarianceE = true;
	EXPECT_EQ( qL.activity( flatL.patch ), 0.0f );
	// windows of another size are refused
	Window otherL( 6, 4, 5 );
	EXPECT_EQ( errorText( [ & ] { fL.activity( otherL.patch ); } ), "float vin_Feature::activity( const vlf_Patch& patchA ) const:\npatch size mismatch" );
	vlf_Opinion oL;
	EXPECT_NE( errorText( [ & ] { qL.evaluate( otherL.patch, oL ); } ).find( "patch size mismatch" ), std::string::npos );
}

TEST_F( VinFeatureTest, IntegrityChecks )
{
	struct Case
	{
		const char* what;
		std::function< void( vin_Feature& ) > set;
		const char* message;
	};
	const Case casesL[] = {
		{ "int8 net", []( vin_Feature& fA ) { fA.netE = *probe( 5, 4, 0, 0 ).convertToInt8().ptr(); },
		  "void vin_Feature::checkIntegrity() const:\nincorrect network (vin_FullInt8Layer); vin_Net expected." },
		{ "front", []( vin_Feature& fA ) { fA.patchWidthE = 6; }, "void vin_Feature::checkIntegrity() const:\nnetwork front area (5x4) differs from patch size (6x4)." },
		{ "output", []( vin_Feature& fA ) { fA.netE = probe( 5, 4, 0, 0 ); static_cast< vin_FullLayer& >( *fA.netE.ptr() ).rAreaE = vin_ImageSize( 0, 1 );
		                                     // The weight images go together with the output
		                                     // cells, one per cell, so the layer still agrees with
		                                     // itself and the feature's own output check is the
		                                     // one that answers.
		                                     static_cast< vin_FullLayer& >( *fA.netE.ptr() ).weightImageArrE.size( 0 ); },
		  "void vin_Feature::checkIntegrity() const:\nnetwork has no output" },
		{ "fine", []( vin_Feature& ) {}, "" },
	};
	for( const Case& cL : casesL )
	{
		// Each case spoils a fresh, valid feature, so no change carries over to the next; an empty
		// message means that no error is expected.
		vin_Feature fL = featureOf< vin_Feature >( probe( 5, 4, 0, 0 ), 5, 4 );
		cL.set( fL );
		EXPECT_EQ( errorText( [ & ] { fL.checkIntegrity(); } ), cL.message ) << cL.what;
	}
	vin_Int8Feature qL;
	EXPECT_EQ( errorText( [ & ] { qL.roll( 90 ); } ), "void vin_Int8Feature::roll( float angleA ):\nFunction is not implemented" );
	EXPECT_EQ( errorText( [ & ] { qL.mirror( 0 ); } ), "void vin_Int8Feature::mirror( float angleA ):\nFunction is not implemented" );
	// Through the base class the generic assignment is chosen, which refuses a feature of the
	// other class at run time.
	EXPECT_NE( errorText( [ & ] { static_cast< ebs_Object& >( qL ) = vin_Feature(); } ).find( "cannot convert class 'vin_Feature&' into 'vin_Int8Feature&'" ), std::string::npos );
}

TEST_F( VinFeatureTest, StreamFormsAndTheConvertedNetwork )
{
	Window wL( 28, 10, 6 );
	std::mt19937 rngL( 16 );
	std::ostringstream oL;
	vin_Feature fL = featureOf< vin_Feature >( smallNet( rngL, oL ), 28, 10 );
	fL.factorE = 1.5f;
	fL.rejThrE = -0.25f;
	fL.normalizeVarianceE = true;
	fL.classicConfidenceE = false;
	const float wantL = fL.activity( wL.patch );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vin_Feature backL = roundTrip( fL, tL );
		// The tolerance leaves room for weights rounded when they are written as text.
		EXPECT_NEAR( backL.activity( wL.patch ), wantL, 1e-4f );
		EXPECT_FALSE( backL.classicConfidenceE );
		EXPECT_EQ( backL.rejThrE, -0.25f );
	}
	const std::string textL = toText( fL );
	EXPECT_NE( textL.find( "\tpatch width =        28\n" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\tnormalize variance = true" ), std::string::npos ) << textL;
	// the same text read as an int8 feature stores the converted network, and writes it
	std::string int8TextL = textL;
	// Only the first match is replaced, the class name at the head. The network inside remains a
	// float one, so the int8 reader has to convert it.
	int8TextL.replace( int8TextL.find( "vin_Feature" ), 11, "vin_Int8Feature" );
	const vin_Int8Feature qL = fromData< vin_Int8Feature >( int8TextL );
	// This one is an ASSERT because the next line follows the reference.
	ASSERT_FALSE( qL.netE.isEmpty() );
	EXPECT_TRUE( qL.netE->isKindOf( vin_classId( vin_Int8NetStack_ID ) ) );
	EXPECT_NEAR( qL.activity( wL.patch ), wantL, 0.1f );
	EXPECT_NE( toText( qL ).find( "vin_BundledConvPoolInt8Layer" ), std::string::npos );
	EXPECT_NO_THROW( qL.checkIntegrity() );
	// An image size is a readable class but not a network, so the reader gets as far as naming it
	// in the error.
	const std::string badL = "vin_Int8Feature 1.00 { net = vin_ImageSize 1.00 { } }";
	EXPECT_EQ( errorText( [ & ] { fromData< vin_Int8Feature >( badL ); } ),
	           "esm_InStream& vin_Int8Feature::read( esm_InStream& inA ):\ninvalid network (vin_ImageSize)" );
	// a feature copy holds its own network
	vin_Feature copyL = fL;
	// The copy's network is cut to its first layer. Were it shared, the activity of the first
	// feature would change too, which is why the comparison below is exact.
	static_cast< vin_NetStack& >( *copyL.netE.ptr() ).layerArrE.size( 1 );
	EXPECT_EQ( fL.activity( wL.patch ), wantL );
}
