// The visual-cue converter: transform, cue image, cues at the graph's nodes, id cue in the carrier.

#include <string>

#include "cue_fixtures.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_VisualCueCnv.h"
#include "evc_CueImage.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Feeds small synthetic carriers to epi_VisualCueCnv and checks the cue it adds, what it keeps
	// between runs, which inputs it refuses and how it is streamed. carrier() supplies an image
	// whose grey values encode their position together with a two-node graph; the converter
	// samples the transformed image at the nodes, and visualCue() picks the result out of the
	// output carrier. Work happens in in(), which is where the errors surface, while out() hands
	// over the carrier. The pixel cue library has to be registered before the transforms are used,
	// so the fixture does that ahead of the test bodies.
	class VisualCueTest : public InitAllTest
	{
	protected:
		void SetUp() override
		{
			InitAllTest::SetUp();
			// SetUp runs before each test, but the flag is static, so a successful registration
			// happens once per process.
			static bool doneL = false;
			if( !doneL )
			{
				try
				{
					registerPixelCueLib();
				}
				catch( const ert_Error& errorA )
				{
					// FAIL() returns from SetUp, so doneL stays false after an error and the next
					// test tries to register again.
					FAIL() << errorA.message();
				}
			}
			doneL = true;
		}
	};

	/** a 16 x 12 image of x + 10 y with a two-node graph at (3, 2) and (7, 5) */
	epi_CommonDCR carrier( bool graphA = true )
	{
		eim_ByteImage imageL( 16, 12, false );
		// The largest value is 15 + 10 * 11 = 125, so nothing wraps in uint8. Node (3, 2) sits on
		// grey value 23 and node (7, 5) on 57, which makes a wrong sampling position visible in
		// the cue.
		for( int32 yL = 0; yL < 12; yL++ )
			for( int32 xL = 0; xL < 16; xL++ ) imageL.pixel( xL, yL ) = uint8( xL + 10 * yL );
		epi_CommonDCR cL;
		imageL >> cL;
		// This number must come back as the idE of the output cue.
		cL.imageID( 42 );
		if( graphA )
		{
			egp_SpatialGraph gL;
			for( auto pL : { std::pair< float, float >{ 3, 2 }, { 7, 5 } } )
			{
				egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
				nL.posE = ets_Float3DVec( pL.first, pL.second, 0.0f );
			}
			cL.set( epi_MAIN_SPATIAL_GRAPH, gL );
		}
		return cL;
	}

	// The cast is unchecked and the result refers to the cue held by the carrier, so callers keep
	// that carrier in a named variable for as long as they use the cue.
	const evc_IdCue& visualCue( const epi_CommonDCR& cA ) { return static_cast< const evc_IdCue& >( cA.get( epi_MAIN_VISUAL_CUE ) ); }
}

TEST_F( VisualCueTest, TheCuesAtTheNodesGoIntoTheCarrierWithTheImageId )
{
	epi_VisualCueCnv cnvL;
	cnvL.trafoRefE = PixelTrafo();
	epi_CommonDCR outL = cnvL.in( carrier() ).out();
	const evc_IdCue& cueL = visualCue( outL );
	EXPECT_EQ( cueL.idE, 42 );
	const evc_CueArr& cuesL = static_cast< const evc_CueArr& >( cueL.cueCollectionRefE.object( evc_cid( evc_CueArr_ID ) ) );
	ASSERT_EQ( cuesL.size(), 2 );
	// The first component is the grey value at the node, 3 + 10 * 2 = 23; the other two are the
	// node's x and y divided by 100.
	EXPECT_TRUE( cuesL.cue( 0 ) == floatCue( { 23.0f, 0.03f, 0.02f } ) );
	EXPECT_TRUE( cuesL.cue( 1 ) == floatCue( { 57.0f, 0.07f, 0.05f } ) );

	// a second run reuses the cue image and the output cue; another image class rebuilds both
	evc_CueImage* imageL = cnvL.cueImageE.ptr();
	// Both addresses are taken before the second run, because only their identity can tell reuse
	// from an equal rebuilt object.
	evc_IdCue* idCueL = cnvL.outCueE.ptr();
	cnvL.in( carrier() ).out();
	EXPECT_EQ( cnvL.cueImageE.ptr(), imageL );
	EXPECT_EQ( cnvL.outCueE.ptr(), idCueL );
	cnvL.trafoRefE = OtherPixelTrafo();
	epi_CommonDCR otherL = cnvL.in( carrier() ).out();
	EXPECT_STREQ( cnvL.cueImageE->classId().nameE, "eva_OtherPixelImage" );
	EXPECT_NE( cnvL.outCueE.ptr(), idCueL );
	// cueL still refers to the cue in outL, so this compares the first run with the one using the
	// other transform: the image class changed, the cue values did not.
	EXPECT_TRUE( visualCue( otherL ) == cueL );

	// an unapproved carrier passes untouched
	epi_CommonDCR idleL = carrier();
	idleL.approved( false );
	EXPECT_FALSE( cnvL.in( idleL ).out().contains( epi_MAIN_VISUAL_CUE ) );
}

TEST_F( VisualCueTest, TheOutputCueTakesTheFormOfTheOutCue )
{
	epi_VisualCueCnv cnvL;
	cnvL.trafoRefE = PixelTrafo();
	evc_IdCue formL;
	// Any id other than the carrier's 42 would do; finding 7 again in the inner cue shows that the
	// form kept its own id. The result is nested: outer id cue, then the form, then the cue array.
	formL.idE = 7;
	cnvL.outCueRefE = formL;
	epi_CommonDCR outL = cnvL.in( carrier() ).out();
	const evc_IdCue& cueL = visualCue( outL );
	const evc_IdCue& innerL = static_cast< const evc_IdCue& >( cueL.cueCollectionRefE.object( evc_cid( evc_IdCue_ID ) ) );
	EXPECT_EQ( innerL.idE, 7 );
	EXPECT_STREQ( innerL.cueCollectionRefE->classId().nameE, "evc_CueArr" );

	// a form that cannot take a cue array passes the conversion error on
	epi_VisualCueCnv compactL;
	compactL.trafoRefE = PixelTrafo();
	compactL.outCueRefE = evc_CompactCue();
	EXPECT_NE( errorOf( [ & ] { compactL.in( carrier() ); } )
	               .find( "In module 'epi_VisualCueCnv':\n-> ert_Error ebs_Object& evc_CompactCue::operator=( const ebs_Object& objectA ) : cannot convert class 'evc_CueArr&' into 'evc_CompactCue&'" ),
	           std::string::npos );
}

TEST_F( VisualCueTest, MissingInputsAreErrors )
{
	epi_VisualCueCnv cnvL;
	cnvL.trafoRefE = PixelTrafo();
	// This carrier still has its image, and the next one still has its graph, so each message can
	// only stem from the one input that was left out.
	EXPECT_NE( errorOf( [ & ] { cnvL.in( carrier( false ) ); } ).find( "-> ert_Error void epi_VisualCueCnv::init() const:main spatial graph missing in data carrier" ),
	           std::string::npos );
	epi_CommonDCR noImageL = carrier();
	noImageL.remove( epi_MAIN_BYTE_IMAGE );
	EXPECT_NE( errorOf( [ & ] { cnvL.in( noImageL ); } ).find( "-> ert_Error void epi_VisualCueCnv::init() const:main byte image missing in data carrier" ),
	           std::string::npos );
	epi_VisualCueCnv bareL;
	EXPECT_NE( errorOf( [ & ] { bareL.in( carrier() ); } ), "" );
	// A cue is not a transform; this case and the empty reference before it only require some
	// error, not a particular text.
	bareL.trafoRefE = evc_FloatCue();
	EXPECT_NE( errorOf( [ & ] { bareL.in( carrier() ); } ), "" );
}

TEST_F( VisualCueTest, ConvertersStreamTheirReferences )
{
	epi_VisualCueCnv cnvL;
	cnvL.trafoRefE = PixelTrafo();
	// A compact cue cannot receive the cue array in a run, but here the converter is only written
	// and read, never executed.
	cnvL.outCueRefE = evc_CompactCue();
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_VisualCueCnv backL = fromData< epi_VisualCueCnv >( toText( cnvL, typeL ), typeL );
		EXPECT_STREQ( backL.trafoRefE->classId().nameE, "eva_PixelTrafo" );
		EXPECT_STREQ( backL.outCueRefE->classId().nameE, "evc_CompactCue" );
	}
	std::string textL = toText( cnvL );
	EXPECT_NE( textL.find( "epi_VisualCueCnv version = 1.02\ntrafo ref = " ), std::string::npos ) << textL;

	// older data: a class name (1.01) or nothing (1.00)
	size_t atL = textL.find( "version = 1.02" );
	size_t outL = textL.find( "out cue ref = " );
	ASSERT_NE( outL, std::string::npos );
	// The old record is the current text cut before its last entry, with the class name appended.
	// atL stays valid in the shortened copy because the version stands ahead of the cut, and 14 is
	// the length of the version text replaced.
	std::string oldL = textL.substr( 0, outL ) + "out cue name = \"evc_FloatCue\"\n";
	oldL.replace( atL, 14, "version = 1.01" );
	EXPECT_STREQ( fromData< epi_VisualCueCnv >( oldL ).outCueRefE->classId().nameE, "evc_FloatCue" );
	std::string oldestL = textL.substr( 0, outL );
	oldestL.replace( atL, 14, "version = 1.00" );
	EXPECT_TRUE( fromData< epi_VisualCueCnv >( oldestL ).outCueRefE.isEmpty() );
	// a reference that holds no transform is refused
	std::string wrongL = toText( cnvL );
	// The replaced name is 14 characters long. The substitute names a class that is no transform,
	// so reading has to fail instead of leaving a converter that breaks later in in().
	wrongL.replace( wrongL.find( "eva_PixelTrafo" ), 14, "evc_Relator" );
	EXPECT_NE( errorOf( [ & ] { fromData< epi_VisualCueCnv >( wrongL ); } ).find( "not a cue transform" ), std::string::npos );
}
