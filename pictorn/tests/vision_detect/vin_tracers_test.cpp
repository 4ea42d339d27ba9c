// Network tracers and tracer sequences: outputs read as activity, shift and pose with their
// limits, networks named in shared data, windows sampled inside and across the image border,
// sequences stopping at the first rejection, and the stream forms.

#include <string>

#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "vin_Init.h"
#include "vin_Int8Layers.h"
#include "vin_Tracers.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	// Checks how a tracer turns network outputs into changes of a way point. The index fields say
	// which output means activity, shift, roll or scale, and the limits then decide between status
	// 0 and -1. The helpers build networks with chosen outputs on a flat image, so the expected
	// values are known. A network may also be given by name, which has to be found in shared data
	// before evaluate can run. A sequence hands the same way point from one tracer to the next, so
	// their effects add up.
	class VinTracersTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	eim_ByteImage flat() { return flatImage( 40, 30 ); }

	// The targets are the outputs the network gives on the image from flat(), for a window of 8 x
	// 6. The index fields in the tests count along this list.
	vin_FullLayer outputsOf( std::initializer_list< float > targetsA ) { return flatOutputs( targetsA, vin_ImageSize( 8, 6 ), 3, 2 ); }

	vlf_WayPoint at( float xA, float yA, int32 statusA = 0 )
	{
		vlf_WayPoint pL;
		pL.posE = ets_Float2DVec( xA, yA );
		pL.statusE = statusA;
		return pL;
	}

	template< class T > T roundTrip( const T& objA, esm_IOType typeA ) { return fromData< T >( toText( objA, typeA ), typeA ); }
}

TEST_F( VinTracersTest, WithoutOutputsTheStatusPassesThrough )
{
	vin_NetTracer tL;
	// The network has two outputs, but no index field is set, so neither of them is read into the
	// way point.
	tL.netE = outputsOf( { 0.5f, 3.0f } );
	for( int32 statusL : { 0, -1 } )
	{
		vlf_WayPoint pL = at( 20, 15, statusL );
		pL.rollE = 7.0f;
		EXPECT_EQ( tL.evaluate( flat(), pL ), statusL );
		// The stage counts tracers passed, so a way point that arrives rejected does not advance.
		EXPECT_EQ( pL.stageE, statusL == 0 ? 1 : 0 );
		EXPECT_EQ( pL.posE.x, 20.0f );
		EXPECT_EQ( pL.rollE, 7.0f );
		EXPECT_EQ( pL.stackE.size(), 0 );
	}
	EXPECT_EQ( tL.sampleSize().widthE, 8 );
}

TEST_F( VinTracersTest, ActivityShiftAndLimits )
{
	struct Case
	{
		float transLimit;
		int32 status;
	};
	// The shift of 3 and 4 is 5 pixels long. A limit of 5.01 accepts it, 4.9 rejects it and -1
	// switches the check off.
	for( const Case& cL : { Case{ -1.0f, 0 }, Case{ 5.01f, 0 }, Case{ 4.9f, -1 } } )
	{
		vin_NetTracer tL;
		tL.netE = outputsOf( { 0.5f, 3.0f, 4.0f, 10.0f, 0.2f } );
		tL.actIndexE = 0;
		tL.xIndexE = 1;
		tL.yIndexE = 2;
		tL.rollIndexE = 3;
		tL.lScaleIndexE = 4;
		tL.transLimitE = cL.transLimit;
		vlf_WayPoint pL = at( 20, 15 );
		EXPECT_EQ( tL.evaluate( flat(), pL ), cL.status ) << cL.transLimit;
		EXPECT_NEAR( pL.activityE, 0.5f, 1e-5f );
		EXPECT_NEAR( pL.confidenceE, 2.5f, 1e-5f );
		// moved also when the shift is too long
		EXPECT_NEAR( pL.posE.x, 23.0f, 1e-4f );
		EXPECT_NEAR( pL.posE.y, 19.0f, 1e-4f );
		EXPECT_NEAR( pL.rollE, 10.0f, 1e-4f );
		EXPECT_NEAR( pL.lScaleE, 0.2f, 1e-5f );
		EXPECT_EQ( pL.stageE, cL.status == 0 ? 1 : 0 );
	}
	// roll limit and roll cosine reject; the threshold rejects a low activity
	vin_NetTracer tL;
	tL.netE = outputsOf( { 0.5f, 3.0f, 4.0f, 10.0f, 0.2f } );
	tL.rollIndexE = 3;
	// The roll output of 10 exceeds this limit. In the steps below the previous check is switched
	// off with -1 before the next is set, so each rejection has one cause.
	tL.rollLimitE = 9.0f;
	vlf_WayPoint pL = at( 20, 15 );
	EXPECT_EQ( tL.evaluate( flat(), pL ), -1 );
	tL.rollLimitE = -1.0f;
	tL.cosRollIndexE = 4;
	// Here the limit is a lower one: the output of 0.2 lies below 0.5.
	tL.cosRollLimitE = 0.5f;
	// evaluate changes the way point, its status included, so each check starts from a new one.
	pL = at( 20, 15 );
	EXPECT_EQ( tL.evaluate( flat(), pL ), -1 );
	tL.cosRollIndexE = -1;
	tL.actIndexE = 0;
	tL.rejThrE = 0.75f;
	pL = at( 20, 15 );
	EXPECT_EQ( tL.evaluate( flat(), pL ), -1 );
	// An activity 0.25 below the threshold of 0.75 gives 1 / ( 1 + 0.25 ) = 0.8, so the confidence
	// drops below 1 on rejection.
	EXPECT_NEAR( pL.confidenceE, 1.0f / 1.25f, 1e-5f );
	// an index past the outputs is refused
	tL.panIndexE = 9;
	pL = at( 20, 15 );
	EXPECT_NE( errorText( [ & ] { tL.evaluate( flat(), pL ); } ).find( "output index 9 outside the network's 5 outputs" ), std::string::npos );
}

TEST_F( VinTracersTest, WindowsAcrossTheBorderAndInt8Networks )
{
	vin_NetTracer tL;
	tL.netE = *outputsOf( { 0.5f } ).convertToInt8().ptr();
	tL.actIndexE = 0;
	vlf_WayPoint pL = at( 20, 15 );
	EXPECT_EQ( tL.evaluate( flat(), pL ), 0 );
	// The tolerance is 0.02, where the float networks above are held to 1e-5, because the weights
	// are rounded to 8 bits.
	EXPECT_NEAR( pL.activityE, 0.5f, 0.02f );
	// the window reaches out of the image at the corner: sampled through the warp
	vin_NetTracer fL;
	fL.netE = outputsOf( { 0.5f } );
	fL.actIndexE = 0;
	fL.warpInputE = true;
	// A window 8 wide and 6 high around this point begins left of and above the image.
	pL = at( 1.5f, 1.25f );
	EXPECT_EQ( errorText( [ & ] { fL.evaluate( flat(), pL ); } ), "" );
	EXPECT_EQ( pL.stackE.size(), 0 );
}

TEST_F( VinTracersTest, NamedNetworksComeFromSharedData )
{
	vin_NetTracer tL;
	tL.netE = ebs_StringObj( ebs_String( "matcher" ) );
	tL.actIndexE = 0;
	// A name that is not yet resolved gives width 0, while a tracer with no network at all raises
	// an error, as checked at the end of this test.
	EXPECT_EQ( tL.sampleSize().widthE, 0 );
	vlf_WayPoint pL = at( 20, 15 );
	EXPECT_EQ( errorText( [ & ] { tL.evaluate( flat(), pL ); } ),
	           "int32 vin_NetTracer::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const:\nmissing network" );
	ebs_ObjectSSet sharedL;
	sharedL.set( ebs_String( "matcher" ), outputsOf( { 0.5f } ) );
	ebs_ObjectSSet otherL;
	otherL.set( ebs_String( "other" ), outputsOf( { 0.5f } ) );
	tL.useSharedData( otherL );
	// A set without the name is no error here; the network just stays missing until evaluate needs
	// it.
	EXPECT_EQ( tL.currentNet(), nullptr );
	tL.useSharedData( sharedL );
	EXPECT_EQ( tL.sampleSize().heightE, 6 );
	EXPECT_EQ( tL.evaluate( flat(), pL ), 0 );
	tL.releaseSharedData( sharedL );
	EXPECT_NE( errorText( [ & ] { tL.evaluate( flat(), pL ); } ).find( "missing network" ), std::string::npos );
	vin_NetTracer emptyL;
	EXPECT_EQ( errorText( [ & ] { emptyL.sampleSize(); } ), "vlf_PatchSize vin_NetTracer::sampleSize() const:\nno network specified" );
	egp_SpatialGraph gL;
	EXPECT_EQ( errorText( [ & ] { emptyL.getRefGraph( gL ); } ), "void vin_NetTracer::getRefGraph( egp_SpatialGraph& graphA ) const:\nno ref graph specified" );
}

TEST_F( VinTracersTest, SequencesStopAtTheFirstRejection )
{
	vin_NetTracer passL;
	passL.netE = outputsOf( { 0.5f } );
	passL.actIndexE = 0;
	vin_NetTracer rejectL = passL;
	// The activity of 0.5 is far below this threshold, so the second tracer rejects and the third
	// must not run.
	rejectL.rejThrE = 5.0f;
	vin_TracerSequence sL;
	sL.tracerArrE.append() = passL;
	sL.tracerArrE.append() = rejectL;
	sL.tracerArrE.append() = passL;
	// The sequence carries its own sample size, which the stream test below expects back.
	sL.sampleSizeE = vlf_PatchSize( 8, 6 );
	vlf_WayPoint pL = at( 20, 15 );
	EXPECT_EQ( sL.evaluate( flat(), pL ), -1 );
	EXPECT_EQ( pL.stageE, 1 );
	// Activities add up along the sequence: 0.5 from the first tracer and 0.5 from the one that
	// rejects. A third run would make 1.5.
	EXPECT_NEAR( pL.activityE, 1.0f, 1e-5f );
	// shared data handed to every tracer after reading
	vin_NetTracer namedL;
	namedL.netE = ebs_StringObj( ebs_String( "matcher" ) );
	namedL.actIndexE = 0;
	vin_TracerSequence s2L;
	s2L.tracerArrE.append() = namedL;
	ebs_ObjectSSet sharedL;
	sharedL.set( ebs_String( "matcher" ), outputsOf( { 0.5f } ) );
	// The set is stored in the sequence and written with it. The tracer in s2L still has only a
	// name, and reading back links it to the network.
	s2L.sharedDataE = sharedL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vin_TracerSequence backL = roundTrip( s2L, tL );
		vlf_WayPoint qL = at( 20, 15 );
		EXPECT_EQ( backL.evaluate( flat(), qL ), 0 ) << ( tL == esm_IO_ASCII ? "text" : "binary" );
		const vin_TracerSequence threeL = roundTrip( sL, tL );
		EXPECT_EQ( threeL.tracerArrE.size(), 3 );
		EXPECT_EQ( threeL.sampleSize().heightE, 6 );
	}
	const std::string textL = toText( passL );
	EXPECT_NE( textL.find( "\tact index =      0\n" ), std::string::npos ) << textL;
	EXPECT_NE( toText( sL ).find( "\tsample size =   vlf_PatchSize" ), std::string::npos ) << toText( sL );
	EXPECT_NE( errorText( [] { fromData< vin_TracerSequence >( "vin_TracerSequence 1.01 { tracer arr = ebs_ObjectArr { vin_ImageSize 1.00 { } } }" ); } ), "" );
	// Empty braces are accepted, so the members may be left out, whereas the text before it, with
	// a member that is no tracer, is refused.
	EXPECT_EQ( errorText( [] { fromData< vin_TracerSequence >( "vin_TracerSequence 1.00 { }" ); } ), "" );
	vlf_Specs specsL;
	EXPECT_EQ( errorText( [ & ] { sL.getSpecs( specsL ); } ), "void vin_TracerSequence::getSpecs( vlf_Specs& specsA ) const:\nno specs specified" );
	// The sequence does not provide this setter, so the text names the base class's function
	// together with the actual class.
	EXPECT_EQ( errorText( [ & ] { sL.specs( specsL ); } ), "void vlf_Tracer::specs( const vlf_Specs& specsA ):\nFunction is not available in vin_TracerSequence\n" );
}
