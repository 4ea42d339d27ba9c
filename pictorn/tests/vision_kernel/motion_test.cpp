// Motion correction around a tracking module: momenta applied from the third frame on, damped
// by the factor, scaled by the frame intervals, smoothed into a collective motion; the checks
// of the carrier, the image information it writes and the stream forms.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "eim_ImageInfo.h"
#include "eim_Init.h"
#include "egp_Init.h"
#include "epi_CommonDCR.h"
#include "epi_MotionCor.h"
#include "ets_Shapes.h"
#include "test_library.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Besides the common setup the fixture runs eap_init(), because StreamForms writes an
	// eap_ConfModule to a stream and reads it back.
	class MotionTest : public InitAllTest
	{
	protected:
		void SetUp() override
		{
			InitAllTest::SetUp();
			eap_init();
		}
	};

	// Builds a graph in the plane: every node gets z = 0 and keeps its default group bits, which
	// the group mask part of the first test relies on.
	egp_SpatialGraph graph( std::initializer_list< ets_Float2DVec > posA )
	{
		egp_SpatialGraph gL;
		for( const ets_Float2DVec& pL : posA )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			// The count is read after the node was added, so the ids run from 1, not from 0.
			nL.idE = gL.nodeCount();
			nL.posE = ets_Float3DVec( pL.x, pL.y, 0 );
		}
		return gL;
	}

	// Makes a complete, approved carrier with the two entries that epi_MotionCor asks for, the
	// image info with its time and the graph. CarrierChecks starts from it and removes or replaces
	// one entry per case.
	epi_CommonDCR frame( const egp_SpatialGraph& graphA, double timeA )
	{
		epi_CommonDCR dL;
		eim_ImageInfo& iL = static_cast< eim_ImageInfo& >( dL.set( epi_MAIN_IMAGE_INFO, eim_cid( eim_ImageInfo_ID ) ) );
		iL.acquisitionTimeE.secondsE = timeA;
		dL.set( epi_MAIN_SPATIAL_GRAPH, graphA );
		dL.approved( true );
		return dL;
	}

	// Gives mA a tracker that shifts the graph by moveA in each frame. The object is handed over
	// to the module's pointer; the returned reference serves to set scaleE and to read seenE, and
	// must be used only while mA still holds the tracker.
	MovingTracker& track( epi_MotionCor& mA, const ets_Float3DVec& moveA )
	{
		MovingTracker* tL = new MovingTracker( moveA );
		mA.processModuleE.filePtr().hold( ebs_ObjectPtr( ert_handOver( tL ) ) );
		return *tL;
	}

	// runs the frames, each starting from the graph the previous one handed out
	egp_SpatialGraph run( const epi_MotionCor& mA, egp_SpatialGraph graphA, std::initializer_list< double > timesA )
	{
		for( double tL : timesA )
		{
			mA.in( frame( graphA, tL ) );
			graphA = mA.out().spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		}
		return graphA;
	}
}

// The tracker moves by 10 per frame and records the position it is given. Frame 1 sees 0 and frame
// 2 sees 10; the motion of 10 times the default factor 0.9 leaves a momentum of 9, so frame 3 sees
// 20 + 9 = 29. With time stamps the momentum is also multiplied by new interval / old interval.
TEST_F( MotionTest, MomentaFromTheThirdFrameOn )
{
	struct Case
	{
		const char* name;
		bool timeStamps;
		std::vector< double > times;
		float preMove; // x added before the tracker in the third frame
	};
	const Case casesL[] = {
		{ "damped by 0.9", false, { 0.0, 0.1, 0.3 }, 9.0f },
		{ "twice the interval", true, { 0.0, 0.1, 0.3 }, 18.0f },
		{ "times not increasing", true, { 0.0, 0.1, 0.1 }, 9.0f },
	};
	for( const Case& cL : casesL )
	{
		epi_MotionCor mL;
		mL.useTimeStampsE = cL.timeStamps;
		MovingTracker& tL = track( mL, ets_Float3DVec( 10, 0, 0 ) );
		egp_SpatialGraph gL = graph( { { 0, 0 }, { 4, 0 }, { 0, 6 } } );
		for( double timeL : cL.times )
		{
			mL.in( frame( gL, timeL ) );
			gL = mL.out().spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		}
		// This has to stop the test on a mismatch, since the next lines index three entries.
		ASSERT_EQ( tL.seenE.size(), 3u );
		EXPECT_FLOAT_EQ( tL.seenE[ 0 ].x, 0.0f ) << cL.name << ": the first frames pass unchanged";
		EXPECT_FLOAT_EQ( tL.seenE[ 1 ].x, 10.0f ) << cL.name;
		EXPECT_FLOAT_EQ( tL.seenE[ 2 ].x, 20.0f + cL.preMove ) << cL.name;
		EXPECT_EQ( mL.state().seqCountE, 3 );
	}

	// only the selected group is moved
	epi_MotionCor mL;
	mL.selectGroupMaskE = 0x1u;
	MovingTracker& tL = track( mL, ets_Float3DVec( 10, 0, 0 ) );
	egp_SpatialGraph gL = graph( { { 0, 0 }, { 4, 0 } } );
	// The mask 0x1 shares bit 0 with this group, so node 1 is moved ahead; node 0 has its default
	// group and is not. The extra top bit shows that a common bit is enough and the values need
	// not be equal.
	gL.node( 1 ).groupBFE = 0x80000001u;
	run( mL, gL, { 0, 0, 0 } );
	EXPECT_FLOAT_EQ( tL.seenE[ 2 ].x, 20.0f );

	// the out image info gets the graph's box and hull
	const epi_CommonDCR outL = mL.out();
	const eim_ImageInfo& infoL = outL.imageInfo( epi_MAIN_IMAGE_INFO );
	// Node 0 makes three tracker steps, 0 + 30 = 30. Node 1 makes the same steps plus the
	// momentum, 4 + 30 + 9 = 43.
	EXPECT_FLOAT_EQ( infoL.boundingBoxE.vecMin.x, 30.0f );
	EXPECT_FLOAT_EQ( infoL.boundingBoxE.vecMax.x, 43.0f );
	// two nodes on a line: the region polygon spans both
	ASSERT_EQ( infoL.boundingPolygonE.size(), 2 );
	EXPECT_FLOAT_EQ( infoL.boundingPolygonE[ 0 ].x, 30.0f );
	EXPECT_FLOAT_EQ( infoL.boundingPolygonE[ 1 ].x, 43.0f );
}

TEST_F( MotionTest, CollectiveMotion )
{
	// equal momenta stay as they are
	epi_MotionCor mL;
	mL.estimateCollectiveMotionE = true;
	track( mL, ets_Float3DVec( 10, -4, 0 ) );
	// Two frames are enough for momenta to be stored, although they would first be applied in a
	// third one. The stored values are already damped: 10 * 0.9 = 9 and -4 * 0.9 = -3.6.
	run( mL, graph( { { 0, 0 }, { 4, 0 }, { 0, 6 }, { 5, 5 } } ), { 0, 0 } );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		EXPECT_NEAR( mL.state().momentumArrE[ iL ].x, 9.0f, 1e-4 ) << iL;
		EXPECT_NEAR( mL.state().momentumArrE[ iL ].y, -3.6f, 1e-4 ) << iL;
	}

	// a motion that is itself linear is kept: scaling by 1.5 about the centre plus a shift
	epi_MotionCor sL;
	sL.estimateCollectiveMotionE = true;
	// Without damping the stored momentum equals the fitted motion, so the expected values below
	// need no factor.
	sL.factorE = 1.0f;
	MovingTracker& tL = track( sL, ets_Float3DVec( 2, 1, 0 ) );
	tL.scaleE = 1.5f;
	const egp_SpatialGraph startL = graph( { { 0, 0 }, { 4, 0 }, { 0, 6 }, { 5, 5 } } );
	run( sL, startL, { 0, 0 } );
	for( int32 iL = 0; iL < 4; iL++ )
	{
		const ets_Float3DVec& mL2 = sL.state().momentumArrE[ iL ];
		const ets_Float3DVec& pL = sL.state().prevPosArrE[ iL ];
		// The centre must come from the same graph as prevPosArrE. Scaling by 1.5 moves a node by
		// 0.5 times its distance from this centre, and the shift of ( 2, 1 ) is added to that.
		const ets_Float3DVec cenL = sL.state().inSpatialGraphE.center( 0xFFFFFFFFu );
		EXPECT_NEAR( mL2.x, 0.5f * ( pL.x - cenL.x ) + 2.0f, 1e-3 ) << iL;
		EXPECT_NEAR( mL2.y, 0.5f * ( pL.y - cenL.y ) + 1.0f, 1e-3 ) << iL;
	}

	// nodes on one line (and a single node) have no linear part: the mean motion, never NaN
	for( auto positionsL : { std::vector< ets_Float2DVec >{ { 0, 0 }, { 2, 1 }, { 4, 2 } }, std::vector< ets_Float2DVec >{ { 3, 3 } } } )
	{
		epi_MotionCor lL;
		lL.estimateCollectiveMotionE = true;
		MovingTracker& lineL = track( lL, ets_Float3DVec( 1, 2, 0 ) );
		// Scaling makes the nodes of the line move differently, so equal momenta afterwards can
		// only come from averaging.
		lineL.scaleE = 2.0f;
		egp_SpatialGraph gL;
		// graph() takes an initializer list and cannot be fed from the vector, hence the loop; the
		// ids are not set here.
		for( const ets_Float2DVec& pL : positionsL ) static_cast< egp_SpatialNode& >( gL.addNode() ).posE = ets_Float3DVec( pL.x, pL.y, 0 );
		run( lL, gL, { 0, 0, 0 } );
		for( int32 iL = 0; iL < lL.state().momentumArrE.size(); iL++ )
		{
			EXPECT_TRUE( std::isfinite( lL.state().momentumArrE[ iL ].x ) && std::isfinite( lL.state().momentumArrE[ iL ].y ) ) << positionsL.size();
			EXPECT_NEAR( lL.state().momentumArrE[ iL ].x, lL.state().momentumArrE[ 0 ].x, 1e-4 ) << "one translation for all";
		}
	}
}

TEST_F( MotionTest, CarrierChecks )
{
	epi_MotionCor mL;
	track( mL, ets_Float3DVec( 1, 0, 0 ) );
	// The two frames leave momenta for two nodes in the state. The node added next makes three,
	// which no longer matches the stored array.
	egp_SpatialGraph gL = run( mL, graph( { { 0, 0 }, { 4, 0 } } ), { 0, 0 } );
	gL.addNode();
	std::string eL = errorOf( [ & ] { mL.in( frame( gL, 0 ) ); } );
	EXPECT_NE( eL.find( "epi_MotionCor::applyMomenta(): incoming graph has 3 nodes, but size of stored momentum array is 2 " ), std::string::npos ) << eL;

	// The carrier is a function, so that each one is built fresh when its case runs.
	struct Case { std::function< epi_CommonDCR() > carrier; std::string text; };
	const Case casesL[] = {
		{ [] { epi_CommonDCR dL = frame( graph( { { 0, 0 } } ), 0 ); dL.remove( epi_MAIN_IMAGE_INFO ); return dL; },
		  "void epi_MotionCor::initDCR() const: input image info 'epi_MAIN_IMAGE_INFO' not found in data carrier" },
		{ [] { epi_CommonDCR dL = frame( graph( { { 0, 0 } } ), 0 ); dL.remove( epi_MAIN_SPATIAL_GRAPH ); return dL; },
		  "void epi_MotionCor::initDCR() const: input graph 'epi_MAIN_SPATIAL_GRAPH' not found in data carrier" },
		{ [] { epi_CommonDCR dL = frame( graph( { { 0, 0 } } ), 0 ); dL.set( epi_MAIN_SPATIAL_GRAPH, egp_RawGraph() ); return dL; },
		  "void epi_MotionCor::initDCR() const: cannot determine node positions from input RAW graph" },
	};
	for( const Case& cL : casesL )
	{
		epi_MotionCor fL;
		// With a tracker in place the error cannot be the one about a missing tracking module,
		// which is checked last with a complete carrier.
		track( fL, ets_Float3DVec( 1, 0, 0 ) );
		eL = errorOf( [ & ] { fL.in( cL.carrier() ); } );
		EXPECT_NE( eL.find( cL.text ), std::string::npos ) << eL;
	}
	epi_MotionCor noneL;
	eL = errorOf( [ & ] { noneL.in( frame( graph( { { 0, 0 } } ), 0 ) ); } );
	EXPECT_NE( eL.find( "void epi_MotionCor::inProcess() const: cannot do motion correction, no tracking module accessible " ), std::string::npos ) << eL;
}

TEST_F( MotionTest, StreamForms )
{
	epi_MotionCor mL;
	// The items are set to distinct values, so that one lost or swapped on the way shows up in the
	// text. The mask has its top bit set and exceeds the range of a signed 32 bit number.
	mL.factorE = 0.75f;
	mL.useTimeStampsE = true;
	mL.estimateCollectiveMotionE = true;
	mL.selectGroupMaskE = 0x80000005u;
	mL.outImageInfoIdE = epi_UNUSED;
	mL.processModuleE = eap_ConfModule( 0.5f, true );
	std::string textL;
	ASSERT_EQ( errorOf( [ & ] { textL = toText( mL ); } ), "" );
	EXPECT_NE( textL.find( "epi_MotionCor version =  2.03 \nin image info id =       epi_MAIN_IMAGE_INFO\n" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "#### END OF epi_MotionCor ####" ), std::string::npos );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_MotionCor backL;
		ASSERT_EQ( errorOf( [ & ] { backL = fromData< epi_MotionCor >( toText( mL, tL ), tL ); } ), "" ) << tL;
		// Both stream forms are compared through the ASCII text of the object read back, so binary
		// data must restore every item that the text shows.
		EXPECT_EQ( toText( backL ), textL ) << tL;
	}

	// older forms: 2.02 with the mode item, 2.00 without the collective flag and with the old file pointer
	std::string v202L = textL;
	// The first "2.03" in the text is the version after the class name. The old text is made by
	// changing that number and adding the mode line in front of the factor; reading must get past
	// that line and still find the later items.
	v202L.replace( v202L.find( "2.03" ), 4, "2.02" );
	v202L.insert( v202L.find( "factor =" ), "motion correction mode = epi_FLX_MOMENTUM\n" );
	epi_MotionCor oldL = fromData< epi_MotionCor >( v202L );
	EXPECT_FLOAT_EQ( oldL.factorE, 0.75f );
	EXPECT_TRUE( oldL.estimateCollectiveMotionE );

	// Cutting at the collective flag also drops everything behind it, so the module entry is
	// appended again in its old form, a plain file name. The mode line stays in.
	std::string v200L = v202L.substr( 0, v202L.find( "estimate collective motion" ) ) + "process module tracker/model.txt\n";
	v200L.replace( v200L.find( "2.02" ), 4, "2.00" );
	oldL = fromData< epi_MotionCor >( v200L );
	// The object written had the flag set, so false here means that a text without the item does
	// not switch it on.
	EXPECT_FALSE( oldL.estimateCollectiveMotionE );
	EXPECT_TRUE( oldL.useTimeStampsE );
	EXPECT_EQ( std::string( oldL.processModuleE.filePtr().fileName().cStr() ), "tracker/model.txt" );

	// the state
	epi_MotionCorState sL;
	sL.seqCountE = 2;
	sL.timeE = 0.5;
	sL.timeQE = 0.25;
	// The node count agrees with the two momenta appended below. prevPosArrE is left empty on
	// purpose, to see it filled by reading.
	sL.inSpatialGraphE = graph( { { 1, 2 }, { 3, 4 } } );
	sL.momentumArrE.append( ets_Float3DVec( 1, 0, 0 ) );
	sL.momentumArrE.append( ets_Float3DVec( 0, 1, 0 ) );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_MotionCorState backL = fromData< epi_MotionCorState >( toText( sL, tL ), tL );
		EXPECT_EQ( toText( backL ), toText( sL ) );
		ASSERT_EQ( backL.prevPosArrE.size(), 2 );
		EXPECT_EQ( backL.prevPosArrE[ 1 ], ets_Float3DVec( 3, 4, 0 ) ) << "rebuilt from the graph";
	}
}
