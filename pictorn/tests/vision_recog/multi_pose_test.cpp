// The multi-pose face detector: frontal preference and the merge of the poses' hits, its
// commands, stream form and detector checks.

#include <string>

#include "epi_CommonDCR.h"
#include "eim_ByteImage.h"
#include "ets_Shapes.h"
#include "vfr_Init.h"
#include "vfr_MultiPose.h"
#include "vpf_Init.h"
#include "vpf_PyramidDetector.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Position differs only in x; y and the third component are fixed. Overlap between two hits
	// therefore depends on their distance in x alone.
	vde_DetInfo hit( float xA, float actA, float panA )
	{
		return vde_DetInfo( ets_Float3DVec( xA, 10.0f, 1.0f ), actA, 0.0f, panA, 0.0f );
	}

	// Keeps the order of the hits, so comparing the result also checks the sorting done by the
	// merge.
	std::vector< std::pair< float, float > > actAndPan( const vde_DetInfoArr& hitsA )
	{
		std::vector< std::pair< float, float > > vL;
		for( int32 iL = 0; iL < hitsA.size(); iL++ ) vL.emplace_back( hitsA[ iL ].act, hitsA[ iL ].pan );
		return vL;
	}

	// Errors raised by execute begin with this signature. The tests below compare the whole
	// message, so the text has to match the method's declaration to the letter.
	const char* const execSigG = "const void* vfr_MultiPoseFaceDetector::execute( const ebs_String& commandA, const void* argPtrA )";
}

TEST( VfrMultiPose, FrontalHitsAreBoostedAndOverlapsMergedBestFirst )
{
	using Out = std::vector< std::pair< float, float > >;
	struct Case
	{
		const char* what;
		std::vector< vde_DetInfo > hits;
		bool takeOver;
		Out expected;
	} casesL[] = {
		// a turned 0.8 and an overlapping frontal 0.15 (0.3 after the factor), a lone face at 0.5
		{ "turned kept", { hit( 0, 0.8f, 30 ), hit( 4, 0.15f, 0 ), hit( 100, 0.5f, 0 ) }, false, Out{ { 1.0f, 0 }, { 0.8f, 30 } } },
		{ "frontal takes over", { hit( 0, 0.8f, 30 ), hit( 4, 0.15f, 0 ), hit( 200, 0.2f, -20 ) }, true, Out{ { 0.3f, 0 }, { 0.2f, -20 } } },
		// a negative frontal hit stays negative but doubles; it cannot take over
		{ "negative frontal", { hit( 0, 0.8f, 30 ), hit( 2, -0.2f, 0 ) }, true, Out{ { 0.8f, 30 } } },
		{ "negative alone", { hit( 0, -0.2f, 0 ) }, false, Out{ { -0.4f, 0 } } },
		// windows 28 wide: 20 apart overlap by 8 / 28 < 0.25 of the smaller
		{ "apart", { hit( 0, 0.8f, 30 ), hit( 21, 0.5f, 30 ) }, false, Out{ { 0.8f, 30 }, { 0.5f, 30 } } },
		{ "none", {}, false, Out{} },
	};
	for( const Case& cL : casesL )
	{
		vde_DetInfoArr hL;
		for( const vde_DetInfo& dL : cL.hits ) hL.append( dL );
		// Hits with pan 0 are doubled first, then sorted and merged. In the first case 0.15
		// becomes 0.3 and 0.5 becomes 1.0; the 0.3 overlaps the stronger 0.8 and is dropped,
		// leaving 1.0 and 0.8. With take-over the 0.3 replaces the turned 0.8 instead.
		vfr_MultiPoseFaceDetector::mergeHits( hL, 2.0f, 0.25f, cL.takeOver );
		const Out gotL = actAndPan( hL );
		ASSERT_EQ( gotL.size(), cL.expected.size() ) << cL.what;
		for( size_t iL = 0; iL < gotL.size(); iL++ )
		{
			// The activation went through a multiplication and is compared with a tolerance. The
			// pan is passed on unaltered and must match exactly.
			EXPECT_FLOAT_EQ( gotL[ iL ].first, cL.expected[ iL ].first ) << cL.what << " " << iL;
			EXPECT_EQ( gotL[ iL ].second, cL.expected[ iL ].second ) << cL.what << " " << iL;
		}
	}
}

TEST( VfrMultiPose, CommandsStoreTheRangeAsGivenAndBuildTheFan )
{
	vfr_init();
	vfr_MultiPoseFaceDetector mL;
	// Arguments travel as untyped pointers, so the caller must use the element type the command
	// reads: float for ranges and roll, int32 for the region. The compiler cannot notice a
	// mistake.
	float rangeL[] = { 80, 20 };
	mL.execute( "set range", rangeL );
	// The range is neither sorted nor refused when the first value exceeds the second: 80 stays
	// the minimum and 20 the maximum.
	EXPECT_EQ( mL.minRefDistanceE, 80.0f );
	EXPECT_EQ( mL.maxRefDistanceE, 20.0f );
	float rollL = 30;
	mL.execute( "set roll", &rollL );
	EXPECT_EQ( mL.fanE.stepsE, 3 );
	EXPECT_EQ( mL.fanE.startE, -22.5f );
	int32 badL[] = { 1, 9, 5, 2 };
	// The four values are xMin, yMin, xMax, yMax. Here yMax = 2 lies below yMin = 9, which is
	// enough for a refusal although x is in order.
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set region", badL ); } ),
	           std::string( "ert_Error " ) + execSigG + ":\nInvalid scan region: xMin = 1, yMin = 9, xMax = 5, yMax = 2" );
	float stepL[] = { -1, 10 };
	EXPECT_EQ( errorOf( [ & ] { mL.execute( "set roll step range", stepL ); } ), std::string( "ert_Error " ) + execSigG + ":\nroll step must be positive" );
	EXPECT_FALSE( mL.canExecute( "set sensitivity" ) );

	epi_CommonDCR cL;
	eim_ByteImage( 40, 30, true ) >> cL;
	cL.approved( true );
	EXPECT_NE( errorOf( [ & ] { mL.in( cL ); } ).find( "void vfr_MultiPoseFaceDetector::inProcess() const:\ndetector is missing" ), std::string::npos );
	// Any object can be attached. The wrong class shows up when a carrier is processed, and the
	// message names both the attached and the required class.
	mL.detectorRefE = ets_IntRect();
	EXPECT_NE( errorOf( [ & ] { mL.in( cL ); } ).find( "incorrect detector attached (ets_IntRect); must be vpf_PyramidSatDetector" ), std::string::npos );
}

TEST( VfrMultiPose, StreamFormsRoundTripAndADetectorWithoutFeatureIsReportedWhileReading )
{
	vfr_init();
	vpf_init();
	vfr_MultiPoseFaceDetector mL;
	mL.refDistanceScaleE.append( 1.5f );
	mL.frontalTakeOverE = true;
	mL.scanRegionE = ets_IntRect( 1, 2, 3, 4 );
	mL.minRefDistanceE = 12;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( mL, tL );
		const vfr_MultiPoseFaceDetector backL = fromData< vfr_MultiPoseFaceDetector >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_TRUE( backL.frontalTakeOverE );
	}
	const std::string textL = toText( mL );
	ASSERT_NE( textL.find( "vfr_MultiPoseFaceDetector version = 1.03\ndetector ref =" ), std::string::npos ) << textL;
	// 1.01 data ends after the slant fan: region, take-over and distances keep their defaults
	std::string oldL = textL.substr( 0, textL.find( "\nscan region" ) + 1 );
	// The text has been cut before the scan region, and the version must be lowered with it, or
	// the reader would expect the missing fields. The values written were true for take-over and
	// (1, 2, 3, 4) for the region, so defaults are clearly told apart.
	oldL.replace( oldL.find( "version = 1.03" ), 14, "version = 1.01" );
	const vfr_MultiPoseFaceDetector oldM = fromData< vfr_MultiPoseFaceDetector >( oldL );
	EXPECT_FALSE( oldM.frontalTakeOverE );
	EXPECT_EQ( oldM.maxRefDistanceE, -1.0f );
	EXPECT_EQ( oldM.scanRegionE.vecMax.x, 0 );

	vfr_MultiPoseFaceDetector withL;
	withL.detectorRefE = vpf_PyramidSatDetector();
	// Attaching and writing such a detector raises no error of its own; the expected message names
	// init(), which is reached while reading. The comparison is exact, including the blank and
	// newline at the end.
	EXPECT_EQ( errorOf( [ & ] { fromData< vfr_MultiPoseFaceDetector >( toText( withL ) ); } ),
	           "ert_Error void vfr_MultiPoseFaceDetector::init(), detector has no feature. \n" );
}
