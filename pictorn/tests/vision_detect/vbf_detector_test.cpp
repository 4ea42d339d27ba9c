// The bit-feature scan detector: the planted icon found by its own bit pattern over whole
// images and at given positions, pre-scans, further features, the failure record, ranges,
// stream forms and refusals.

#include <string>

#include "egp_SpatialGraph.h"
#include "vbf_Detector.h"
#include "vbf_FixedFeatures.h"
#include "vbf_Init.h"
#include "vbf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	const int32 plantXG = 17, plantYG = 11;

	class VbfDetectorTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vbf_init();
			imageE = vbf_fixtures::planted( 64, 48, plantXG, plantYG );
			// the scanner's scale-1 image leaves out the last column and row
			bitsE = vbf_fixtures::oracleBits( vbf_fixtures::sampled( imageE, 63, 47, 1 ), 63, 47, 1, 0 );
			bits2E = vbf_fixtures::oracleBits( vbf_fixtures::sampled( imageE, 63, 47, 1 ), 63, 47, 3, 1 );
		}

		vbf_ScanDetector detector( const ebs_Object& featureA ) const
		{
			vbf_ScanDetector dL;
			dL.featureE = featureA;
			dL.bitParamE = vbf_BitParam( 1, 0 );
			dL.maxDefScaleE = 1.4f;
			return dL;
		}

		eim_ByteImage imageE;
		vbf_fixtures::Bits bitsE, bits2E;
	};

	/** a first stage accepting up to thrA mismatches, then the exact pattern */
	vbf_Cascade lenientThenExact( const vbf_fixtures::Bits& bitsA, int16 thrA )
	{
		vbf_Cascade cL;
		cL.featureArrE.append() = vbf_fixtures::patternFeature( bitsA, plantXG, plantYG, thrA );
		cL.thrArrE.append( 0.0f );
		cL.featureArrE.append() = vbf_fixtures::patternFeature( bitsA, plantXG, plantYG );
		cL.thrArrE.append( 0.0f );
		return cL;
	}

	void expectPlanted( const ets_Float3DVecArr& ulsA, const ebs_FloatArr& actA, float actExpA )
	{
		ASSERT_EQ( ulsA.size(), 1 );
		EXPECT_FLOAT_EQ( ulsA[ 0 ].x, float( plantXG ) );
		EXPECT_FLOAT_EQ( ulsA[ 0 ].y, float( plantYG ) );
		EXPECT_FLOAT_EQ( ulsA[ 0 ].z, 1.0f );
		EXPECT_FLOAT_EQ( actA[ 0 ], actExpA );
	}
}

TEST_F( VbfDetectorTest, ThePlantedIconIsFoundByItsOwnBitPattern )
{
	const vbf_ScanDetector dL = detector( vbf_fixtures::patternFeature( bitsE, plantXG, plantYG ) );
	EXPECT_EQ( dL.patchWidth(), 24 );
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	EXPECT_EQ( dL.process( imageE, ulsL, actL ), 1 );
	expectPlanted( ulsL, actL, 1.0f );

	// a detector read back from either stream form finds the same
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vbf_ScanDetector backL = fromData< vbf_ScanDetector >( toText( dL, tL ), tL );
		EXPECT_EQ( toText( backL, tL ), toText( dL, tL ) );
		backL.process( imageE, ulsL, actL );
		expectPlanted( ulsL, actL, 1.0f );
	}

	// the same image without the icon: one record of how far the best position got, here
	// through the lenient first stage of a cascade and rejected by the exact second one
	const eim_ByteImage emptyL = vbf_fixtures::planted( 64, 48, -1, 0, 9 );
	EXPECT_EQ( dL.process( emptyL, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], -1.0f );
	const vbf_Cascade cL = lenientThenExact( bitsE, 400 );
	EXPECT_EQ( detector( cL ).process( emptyL, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], ( -2.0f + 1.0f - 1.0f ) * 0.25f );
	EXPECT_GE( ulsL[ 0 ].z, 1.0f );

	// an image too small for one position: ( 0, 0, 0 ) with -1
	const eim_ByteImage tinyL = vbf_fixtures::planted( 20, 20, -1, 0 );
	EXPECT_EQ( dL.process( tinyL, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], -1.0f );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].x + ulsL[ 0 ].y + ulsL[ 0 ].z, 0.0f );
}

TEST_F( VbfDetectorTest, PreScanAndFurtherFeaturesFindTheSamePosition )
{
	// a cascade whose first stage accepts near misses and whose second stage is exact
	const vbf_Cascade cL = lenientThenExact( bitsE, 240 );
	for( int32 strideL : { 1, 2, 3 } )
	{
		SCOPED_TRACE( "stride " + std::to_string( strideL ) );
		vbf_ScanDetector dL = detector( cL );
		dL.preScanStrideE = strideL;
		dL.preScanLevelE = 1;
		ets_Float3DVecArr ulsL;
		ebs_FloatArr actL;
		dL.process( imageE, ulsL, actL );
		// the refined pre-scan candidates keep their activity, whatever its sign: the planted icon is the best
		ASSERT_GE( ulsL.size(), 1 );
		EXPECT_FLOAT_EQ( ulsL[ 0 ].x, float( plantXG ) );
		EXPECT_FLOAT_EQ( ulsL[ 0 ].y, float( plantYG ) );
		EXPECT_FLOAT_EQ( actL[ 0 ], 0.5f );
		for( int32 iL = 1; iL < ulsL.size(); iL++ ) EXPECT_LT( actL[ iL ], 0.0f );
		// the model keeps its stages
		EXPECT_EQ( static_cast< const vbf_Cascade& >( *dL.featureE.ptr() ).stages(), 2 );
	}

	// two features with their own bit params: the second on the candidates of the first
	ebs_ObjectArr featuresL, paramsL;
	featuresL.append() = vbf_fixtures::patternFeature( bitsE, plantXG, plantYG, 40 );
	paramsL.append() = vbf_BitParam( 1, 0 );
	featuresL.append() = vbf_fixtures::patternFeature( bits2E, plantXG, plantYG );
	paramsL.append() = vbf_BitParam( 3, 1 );
	vbf_ScanDetector twoL = detector( featuresL );
	twoL.bitParamE = paramsL;
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	twoL.process( imageE, ulsL, actL );
	expectPlanted( ulsL, actL, 1.0f );
	// the second feature against the wrong bit image rejects everything: the record tells it got to feature 2
	paramsL.object( 1 ) = vbf_BitParam( 2, 0 );
	vbf_ScanDetector wrongL = detector( featuresL );
	wrongL.bitParamE = paramsL;
	wrongL.process( imageE, ulsL, actL );
	ASSERT_EQ( ulsL.size(), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], -1.0f / 2.0f );
}

TEST_F( VbfDetectorTest, GivenPositionsAreTestedScaleByScale )
{
	const vbf_ScanDetector dL = detector( vbf_fixtures::patternFeature( bitsE, plantXG, plantYG ) );
	ets_Float3DVecArr inL, ulsL;
	ebs_FloatArr actL;
	inL.append( ets_Float3DVec( float( plantXG ), float( plantYG ), 1.0f ) );
	inL.append( ets_Float3DVec( 3.0f, 4.0f, 1.0f ) );
	inL.append( ets_Float3DVec( 3.0f, 4.0f, 1.2f ) );
	inL.append( ets_Float3DVec( 0.0f, 0.0f, 9.0f ) ); // above the largest scale: skipped
	EXPECT_EQ( dL.process( imageE, inL, ulsL, actL ), 1 );
	expectPlanted( ulsL, actL, 1.0f );

	// nothing given, nothing returned; nothing found, the failure record
	EXPECT_EQ( dL.process( imageE, ets_Float3DVecArr(), ulsL, actL ), 0 );
	ets_Float3DVecArr missL;
	missL.append( ets_Float3DVec( 3.0f, 4.0f, 1.0f ) );
	EXPECT_EQ( dL.process( imageE, missL, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], -1.0f );
	// a cascade tells how far the position got, and where it is
	const vbf_Cascade cL = lenientThenExact( bitsE, 400 );
	EXPECT_EQ( detector( cL ).process( imageE, missL, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], -0.5f );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].x, 3.0f );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].y, 4.0f );

	ets_Float3DVecArr unsortedL;
	unsortedL.append( ets_Float3DVec( 3.0f, 4.0f, 1.2f ) );
	unsortedL.append( ets_Float3DVec( 3.0f, 4.0f, 1.0f ) );
	EXPECT_NE( errorOf( [ & ] { dL.process( imageE, unsortedL, ulsL, actL ); } ).find( ":\nScales in inUlsArrA are not sorted in ascending order" ), std::string::npos );

	// a whole-image scan after a scan of positions starts again at the configured smallest scale
	ets_Float3DVecArr laterL;
	laterL.append( ets_Float3DVec( 3.0f, 4.0f, 1.2f ) );
	dL.process( imageE, laterL, ulsL, actL );
	dL.process( imageE, ulsL, actL );
	expectPlanted( ulsL, actL, 1.0f );
}

TEST_F( VbfDetectorTest, ThinningOrdersByActivityOnlyWhenOn )
{
	// a feature that fires everywhere with the mismatch count of its first four columns
	vbf_L00Tld1x1Ftr fL;
	fL.patchWidthE = 4;
	fL.patchHeightE = 8;
	fL.activityFactorE = 1.0f;
	for( int32 iL = 0; iL < 4; iL++ ) fL.dataArrE.append( 0 );
	vbf_ScanDetector dL = detector( fL );
	dL.maxDefScaleE = 1.05f; // one scale
	dL.overlapThrE = 1.0f;
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	dL.process( imageE, ulsL, actL );
	ASSERT_GT( ulsL.size(), 100 );
	bool scanOrderL = true, sortedL = true;
	for( int32 iL = 1; iL < ulsL.size(); iL++ )
	{
		if( ulsL[ iL ].y < ulsL[ iL - 1 ].y || ( ulsL[ iL ].y == ulsL[ iL - 1 ].y && ulsL[ iL ].x <= ulsL[ iL - 1 ].x ) ) scanOrderL = false;
		if( actL[ iL ] > actL[ iL - 1 ] ) sortedL = false;
	}
	EXPECT_TRUE( scanOrderL );
	EXPECT_FALSE( sortedL );

	dL.overlapThrE = 0.25f;
	dL.process( imageE, ulsL, actL );
	ASSERT_GT( ulsL.size(), 1 );
	for( int32 iL = 1; iL < ulsL.size(); iL++ ) EXPECT_GE( actL[ iL - 1 ], actL[ iL ] );
}

TEST_F( VbfDetectorTest, RangesFromTheReferenceGraph )
{
	vbf_ScanDetector dL = detector( vbf_fixtures::patternFeature( bitsE, plantXG, plantYG ) );
	egp_SpatialGraph gL;
	gL.addNode().idE = 0;
	gL.addNode().idE = 1;
	gL.setNodePos( 0, ets_Float3DVec( 7, 8, 0 ) );
	gL.setNodePos( 1, ets_Float3DVec( 15, 8, 0 ) );
	dL.refGraphE = gL;
	dL.setRange( 4.0f, 24.0f );
	EXPECT_FLOAT_EQ( dL.maxScale(), 3.0f );
	EXPECT_FLOAT_EQ( dL.minScale(), 1.0f );
	dL.setRange( 12.0f, 24.0f );
	EXPECT_FLOAT_EQ( dL.minScale(), 1.5f );
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	dL.process( imageE, ulsL, actL );
	EXPECT_FLOAT_EQ( dL.scanner().minScaleE, 1.5f );
	EXPECT_FLOAT_EQ( dL.scanner().maxScaleE, 3.0f );
	dL.refId2E = 5;
	EXPECT_NE( errorOf( [ & ] { dL.setRange( 4.0f, 24.0f ); } ).find( ":\nCould not determine reference distance in reference graph" ), std::string::npos );
}

TEST_F( VbfDetectorTest, RefusalsAndOlderStreams )
{
	vbf_ScanDetector noneL;
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	EXPECT_NE( errorOf( [ & ] { noneL.process( imageE, ulsL, actL ); } ).find(  "void vbf_ScanDetector::init() const:\npatch width not specified" ), std::string::npos );
	noneL.patchWidthE = 24;
	EXPECT_NE( errorOf( [ & ] { noneL.process( imageE, ulsL, actL ); } ).find(  "void vbf_ScanDetector::init() const:\npatch height not specified" ), std::string::npos );
	noneL.patchHeightE = 24;
	EXPECT_NE( errorOf( [ & ] { noneL.process( imageE, ulsL, actL ); } ).find( "no feature specified" ), std::string::npos );

	// a detector patch narrower than its feature would read beyond the window
	vbf_ScanDetector narrowL = detector( vbf_fixtures::patternFeature( bitsE, plantXG, plantYG ) );
	narrowL.patchWidthE = 20;
	EXPECT_NE( errorOf( [ & ] { narrowL.process( imageE, ulsL, actL ); } ).find( "does not fit the patch" ), std::string::npos );

	vbf_ScanDetector borderL = detector( vbf_fixtures::patternFeature( bitsE, plantXG, plantYG ) );
	borderL.borderHeightE = 32;
	EXPECT_NE( errorOf( [ & ] { borderL.process( imageE, ulsL, actL ); } ).find(  "void vbf_Scanner::createBitImage() const:\n borderHeightE >= 32" ), std::string::npos );

	// the base forms are not implemented
	vbf_ScanDetector dL = detector( vbf_fixtures::patternFeature( bitsE, plantXG, plantYG ) );
	EXPECT_NE( errorOf( [ & ] { dL.vbf_Detector::process( imageE, ulsL, actL ); } ).find( ":\nFunction is not implemented in vbf_ScanDetector" ), std::string::npos );

	// version 1.00: no borders, ref ids, pre-scan or pre filter; they keep their values
	std::string textL = toText( dL );
	textL.replace( textL.find( "1.04" ), 4, "1.00" );
	for( const char* labelL : { "border width", "border height", "ref id 1", "ref id 2", "pre scan stride", "pre scan level", "pre filter" } )
	{
		const size_t atL = textL.find( labelL );
		ASSERT_NE( atL, std::string::npos ) << labelL;
		textL.erase( atL, textL.find( '\n', atL ) + 1 - atL );
	}
	vbf_ScanDetector oldL;
	oldL.borderWidthE = 2;
	esm_InMemStream inL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	oldL.read( inL );
	EXPECT_EQ( oldL.borderWidthE, 2 );
	EXPECT_FLOAT_EQ( oldL.maxDefScaleE, 1.4f );
	EXPECT_FLOAT_EQ( oldL.minScale(), -1.0f );

	// members of the wrong class are refused at reading
	vbf_ScanDetector wrongL = detector( vbf_BitParam() );
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_ScanDetector >( toText( wrongL ) ); } ).find( "feature: invalid class 'vbf_BitParam'" ), std::string::npos );
}
