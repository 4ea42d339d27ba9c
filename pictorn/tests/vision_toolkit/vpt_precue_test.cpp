// Compressed face pre-cues: the graph stream's layout and refusals, the normalizing frame
// (scale, roll, upright), the stored face and graph, the creator's stream forms and refusals,
// and the checksummed binary form of the pre-cue.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ebs_ClassId.h"
#include "eim_SegmLCByteImage.h"
#include "vision_test_util.h"
#include "vpi_Coders.h"
#include "vpt_Init.h"
#include "vpt_PreCues.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	class PreCueTest : public testing::Test
	{
	protected:
		// GoogleTest calls SetUp before each test of the fixture, so vpt_init() runs repeatedly in
		// one process and has to tolerate that.
		void SetUp() override { vpt_init(); }
	};

	struct Pt { float x, y, z; };

	// Builds a graph without edges whose ids count up from firstIdA. The creators look up the
	// reference distance by node id, so a firstIdA above 1 gives a graph in which nodes 0 and 1
	// cannot be found; the refusal tests rely on this.
	egp_SpatialGraph graphOf( const std::vector< Pt >& ptsA, int32 firstIdA = 0 )
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( int32( ptsA.size() ) );
		for( size_t iL = 0; iL < ptsA.size(); iL++ )
		{
			gL.node( int32( iL ) ).posE = ets_Float3DVec( ptsA[ iL ].x, ptsA[ iL ].y, ptsA[ iL ].z );
			gL.node( int32( iL ) ).idE = firstIdA + int32( iL );
			// The top bit is set on each node and bit iL tells the nodes apart. The shift limits
			// the helper to 32 nodes, and node 31 would already share the top bit.
			gL.node( int32( iL ) ).groupBFE = 0x80000000u | ( 1u << iL ); // as the graph reader leaves them
		}
		return gL;
	}

	/** eyes 60 apart, nose, mouth and a chin point off the symmetry axis */
	egp_SpatialGraph refGraph() { return graphOf( { { -30, 0, 0 }, { 30, 0, 0 }, { 0, 20, 5 }, { 0, 45, 0 }, { 10, 60, -3 } } ); }

	/** the graph's nodes rotated in the plane by degA, scaled and shifted */
	egp_SpatialGraph moved( const egp_SpatialGraph& gA, float scaleA, float degA, float dxA, float dyA )
	{
		// Starting from a copy keeps ids and group bits, so that a moved face still matches the
		// reference graph node by node. Rotation about the origin comes first, then the scale,
		// then the shift: with scale 1.5, 90 degrees and shift (400, 300), the point (30, 0) goes
		// to (400, 345). z is scaled but neither turned nor shifted.
		egp_SpatialGraph gL = gA;
		const double aL = degA * 3.14159265358979323846 / 180.0;
		const float cL = float( std::cos( aL ) ), sL = float( std::sin( aL ) );
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = gA.node( iL ).posE;
			gL.node( iL ).posE = ets_Float3DVec( scaleA * ( cL * pL.x - sL * pL.y ) + dxA, scaleA * ( sL * pL.x + cL * pL.y ) + dyA, scaleA * pL.z );
		}
		return gL;
	}

	/** a gradient picture: value (x + 2 y) / 8 */
	eim_ByteImage gradient( int32 wA, int32 hA )
	{
		// The values rise linearly, so a resampled pixel can be predicted from its source
		// position. Where x + 2 y reaches 2048 the value is held at 255 and the prediction no
		// longer applies; tests that compare pixels must stay below that.
		eim_ByteImage iL( wA, hA, true );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.pixel( xL, yL ) = uint8( std::min( 255, ( xL + 2 * yL ) / 8 ) );
		return iL;
	}

	// Sets the reference graph alone and leaves the rest at the defaults the tests count on: a
	// distance of 60 between nodes 0 and 1 and a frame of 200 x 240.
	vpt_JpvPreCueCreator creator()
	{
		vpt_JpvPreCueCreator cL;
		cL.refGraphE = refGraph();
		return cL;
	}

	vpt_JpvPreCue made( const vpt_JpvPreCueCreator& cA, const eim_Image& imageA, const egp_SpatialGraph& faceA, int32 idA = 7 )
	{
		vpt_JpvPreCue pL;
		cA.createPreCue( imageA, faceA, idA, pL );
		return pL;
	}

	// Reads one word whose bytes lie strideA apart, beginning at byte atA. Stride 1 reads an
	// ordinary word; a larger stride reads from a buffer that stores the first bytes of all
	// values, then their second bytes, and so on.
	int32 wordAt( const ebs_ByteArr& bufA, int32 atA, int32 strideA ) { return vpi_loadWord( bufA.data() + atA, strideA ); }
}

TEST_F( PreCueTest, GraphStreamLayoutAndQuantisation )
{
	egp_SpatialGraph gL = graphOf( { { 1.999f, -1.999f, 0.5f }, { -3.0f, 100.25f, -0.001f } }, 40 );
	// Two bits besides the top one, to show that the whole group pattern is carried and not just a
	// node number.
	gL.node( 1 ).groupBFE = 0x80000005u;
	// The small elements are exact halves of the 16.16 step, which tells the rounding rules apart:
	// 0.5 goes to 0 and 1.5 to 2, where rounding halves up would give 1 and 2.
	gL.principalMatE = ets_Float3DMat( 1.0f, 0.5f / 65536.0f, 1.5f / 65536.0f, -2.0f, 0, 0, 0, 0, 3.25f );
	ebs_ByteArr codedL;
	vpt_graphEncode( gL, codedL );
	const ebs_ByteArr bufL = vpi_rlDecode( codedL );
	// Besides the node count, the stream holds 9 matrix elements and 5 values per node (x, y, z,
	// id, bits): 19 values for two nodes. With the count that makes 20 words or 80 bytes. sL is
	// also the distance between the bytes of one value.
	const int32 nL = 2, sL = 5 * nL + 9;
	ASSERT_EQ( bufL.size(), ( 5 * nL + 10 ) * 4 );
	EXPECT_EQ( wordAt( bufL, 0, 1 ), 2 );
	// matrix elements in 16.16, rounded with halves to even; then x, y, z in 24.8 truncated; ids; bits
	const std::vector< int32 > wantL = { 65536, 0, 2, -131072, 0, 0, 0, 0, 212992,
	                                     511, -768, -511, 25664, 128, 0, 40, 41, 1, 5 };
	// Value kL has its first byte at 4 + kL, just past the count word. The values are grouped by
	// kind, both x before both y, and the group bits appear without their top bit: 0x80000005 is
	// stored as 5.
	for( int32 kL = 0; kL < sL; kL++ ) EXPECT_EQ( wordAt( bufL, 4 + kL, sL ), wantL[ size_t( kL ) ] ) << "value " << kL;

	// Decoding gives the quantised values, not the originals: 1.999 * 256 = 511.744 is cut to 511
	// and returns as 511 / 256. Cutting goes towards zero, so -1.999 gives -511 and -0.001 gives
	// 0. The top group bit is set again on the way back.
	const egp_SpatialGraph backL = vpt_graphDecode( codedL );
	ASSERT_EQ( backL.nodeCount(), 2 );
	EXPECT_EQ( backL.node( 0 ).posE.x, 511.0f / 256.0f );
	EXPECT_EQ( backL.node( 0 ).posE.y, -511.0f / 256.0f );
	EXPECT_EQ( backL.node( 1 ).posE.y, 100.25f );
	EXPECT_EQ( backL.node( 1 ).posE.z, 0.0f );
	EXPECT_EQ( backL.node( 0 ).idE, 40 );
	EXPECT_EQ( backL.node( 0 ).groupBFE.bits(), 0x80000001u );
	EXPECT_EQ( backL.node( 1 ).groupBFE.bits(), 0x80000005u );
	EXPECT_EQ( backL.principalMatE.a33, 3.25f );
	EXPECT_EQ( backL.principalMatE.a13, 2.0f / 65536.0f );
	EXPECT_EQ( backL.edgeCount(), 0 );

	// An empty graph still carries its count and matrix, 10 words or 40 bytes. The refusal test
	// builds on this length.
	ebs_ByteArr emptyL;
	vpt_graphEncode( egp_SpatialGraph(), emptyL );
	EXPECT_EQ( vpi_rlDecode( emptyL ).size(), 40 );
	EXPECT_EQ( vpt_graphDecode( emptyL ).nodeCount(), 0 );
}

TEST_F( PreCueTest, GraphStreamRefusals )
{
	egp_SpatialGraph edgedL = refGraph();
	edgedL.addEdge( 0, 1 );
	ebs_ByteArr outL;
	EXPECT_NE( errorOf( [ & ] { vpt_graphEncode( edgedL, outL ); } )
	               .find( "void vpt_graphEncode( const egp_SpatialGraph& graphA, ebs_ByteArr& outA ):\ngraph has edges; encoding of edges not implementd" ),
	           std::string::npos );
	// Builds a run-length coded buffer of exactly sizeA bytes, so that the decoder's own length
	// check is reached and not an error of the run-length coding. The count is written if a whole
	// word fits; the 3 byte case therefore consists of filling alone.
	const auto streamL = []( int32 countA, int32 sizeA )
	{
		ebs_ByteArr bL;
		bL.size( sizeA );
		bL.fill( 0x80 );
		if( sizeA >= 4 ) vpi_storeWord( countA, bL.data(), 1 );
		return vpi_rlEncode( bL );
	};
	// 2^30 nodes would need (5 n + 10) 4 bytes: 40 modulo 2^32, the length of an empty graph's buffer
	struct Case { const char* what; int32 count, size; };
	// The sizes sit right beside valid ones: 41 is one more than an empty graph needs, and a count
	// of 1 needs 60 bytes where 40 are given.
	for( const Case& cL : { Case{ "short", 0, 3 }, Case{ "one byte more", 0, 41 }, Case{ "count too big", 1, 40 },
	                        Case{ "negative", -2, 0 }, Case{ "wraps in 32 bits", 1 << 30, 40 } } )
		EXPECT_NE( errorOf( [ & ] { vpt_graphDecode( streamL( cL.count, cL.size ) ); } )
		               .find( "ebs_ByteArr vpt_graphDecode( const egp_SpatialGraph& graphA ):\nsize mismatch" ),
		           std::string::npos ) << cL.what;
}

TEST_F( PreCueTest, ScaledFaceIsCutOutAtTheReferenceSize )
{
	const vpt_JpvPreCueCreator cL = creator();
	const egp_SpatialGraph gL = cL.normalizedRefGraph();
	// scale 1 (the eyes are 60 apart), then the centre moves to -ref center = ( 0, 24, -12 )
	const ets_Float3DVec centerL = gL.center( 0xFFFFFFFFu );
	EXPECT_NEAR( centerL.x, 0.0f, 1e-4f );
	EXPECT_NEAR( centerL.y, 24.0f, 1e-4f );
	EXPECT_NEAR( centerL.z, -12.0f, 1e-4f );
	EXPECT_NEAR( gL.node( 1 ).posE.x - gL.node( 0 ).posE.x, 60.0f, 1e-4f );

	// The face is the normalized graph itself, doubled and shifted, so the mapping from frame to
	// source is known exactly. The frame covers x from 100 to 500 and y from 40 to 520 of the
	// source, which lies inside the 720 x 720 picture and below the gradient's limit.
	const egp_SpatialGraph faceL = moved( gL, 2.0f, 0.0f, 300.0f, 280.0f );
	const eim_ByteImage imageL = gradient( 720, 720 );
	// This face has no roll, so both settings of uprightE have to give the same frame.
	for( bool uprightL : { false, true } )
	{
		vpt_JpvPreCueCreator c2L = cL;
		c2L.uprightE = uprightL;
		const vpt_JpvPreCue pL = made( c2L, imageL, faceL );
		EXPECT_EQ( pL.width(), 200 ) << uprightL;
		EXPECT_EQ( pL.height(), 240 ) << uprightL;
		EXPECT_EQ( pL.id(), 7 );
		EXPECT_FALSE( pL.hasUVByteImage() );
		// the graph in the frame: the normalized reference graph moved to the image centre
		egp_SpatialGraph storedL;
		pL.getGraph( storedL );
		ASSERT_EQ( storedL.nodeCount(), gL.nodeCount() );
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			// The frame's centre is (100, 120), half of 200 x 240. The tolerance leaves room for
			// the stored coordinates being cut to steps of 1/256, about 0.004.
			EXPECT_NEAR( storedL.node( iL ).posE.x, gL.node( iL ).posE.x + 100.0f, 0.02f ) << iL;
			EXPECT_NEAR( storedL.node( iL ).posE.y, gL.node( iL ).posE.y + 120.0f, 0.02f ) << iL;
			// Multiplying a float by 256 is exact here, so a remainder of 0 proves that the
			// coordinate is a whole number of steps.
			EXPECT_EQ( std::fmod( storedL.node( iL ).posE.x * 256.0f, 1.0f ), 0.0f ) << "quantised to 1/256";
			EXPECT_EQ( storedL.node( iL ).groupBFE.bits(), 0x80000000u | ( 1u << iL ) );
		}
		// frame pixel (u, v) shows source point 2 (u - 100, v - 120) + (300, 280)
		eim_ByteImage faceImageL;
		pL.getByteImage( faceImageL );
		for( const auto& uvL : { std::pair< int32, int32 >{ 100, 120 }, { 30, 40 }, { 170, 200 } } )
		{
			// The half added to u and v takes the pixel's middle. Pixel (100, 120) shows source
			// point (301, 281), where the gradient is (301 + 562) / 8, about 108. The tolerance of
			// 6 covers integer values, resampling and the loss of compression.
			const float sxL = 2.0f * ( uvL.first + 0.5f - 100.0f ) + 300.0f, syL = 2.0f * ( uvL.second + 0.5f - 120.0f ) + 280.0f;
			EXPECT_NEAR( faceImageL.pixel( uvL.first, uvL.second ), ( sxL + 2.0f * syL ) / 8.0f, 6.0f ) << uvL.first << "," << uvL.second;
		}
		EXPECT_EQ( pL.binarySize(), int32( toText( pL, esm_IO_BINARY ).size() ) );
	}
}

TEST_F( PreCueTest, RolledFaceKeepsOrRemovesItsRotation )
{
	const vpt_JpvPreCueCreator cL = creator();
	const egp_SpatialGraph faceL = moved( cL.normalizedRefGraph(), 1.5f, 90.0f, 400.0f, 300.0f );
	const eim_ByteImage imageL = gradient( 700, 600 );
	// With uprightE off the roll stays in the picture, and the frame becomes the box around the
	// turned 200 x 240 rectangle. At 90 degrees that swaps width and height.
	const vpt_JpvPreCue keptL = made( cL, imageL, faceL );
	EXPECT_EQ( keptL.width(), 240 );
	EXPECT_EQ( keptL.height(), 200 );
	vpt_JpvPreCueCreator uprightL = cL;
	uprightL.uprightE = true;
	const vpt_JpvPreCue straightL = made( uprightL, imageL, faceL );
	EXPECT_EQ( straightL.width(), 200 );
	EXPECT_EQ( straightL.height(), 240 );
	// upright, the eyes lie level again: node 1 right of node 0 at the same height
	egp_SpatialGraph gL;
	straightL.getGraph( gL );
	EXPECT_NEAR( gL.node( 1 ).posE.x - gL.node( 0 ).posE.x, 60.0f, 0.05f );
	EXPECT_NEAR( gL.node( 1 ).posE.y - gL.node( 0 ).posE.y, 0.0f, 0.05f );
}

TEST_F( PreCueTest, ColourIsKeptAtItsScale )
{
	vpt_JpvPreCueCreator cL = creator();
	cL.uvScaleE = 0.5f;
	eim_RGBByteImage rgbL;
	rgbL.size( 400, 400 );
	for( int32 iL = 0; iL < rgbL.size(); iL++ ) rgbL.data()[ iL ] = ebs_RGBByte{ uint8( iL % 200 ), 90, 200 };
	const eim_SegmLCByteImage colourL( rgbL );
	const egp_SpatialGraph faceL = moved( cL.normalizedRefGraph(), 1.0f, 0.0f, 200.0f, 180.0f );
	const vpt_JpvPreCue pL = made( cL, colourL, faceL );
	ASSERT_TRUE( pL.hasUVByteImage() );
	EXPECT_EQ( pL.uvScaleE, 0.5f );
	eim_UVByteImage uvL;
	pL.getUVByteImage( uvL );
	// The colour comes back at the frame's full 200 x 240 although the scale is 0.5, so callers
	// need not handle the scale themselves.
	EXPECT_EQ( uvL.width(), 200 );
	EXPECT_EQ( uvL.height(), 240 );
	eim_RGBByteImage backL;
	pL.getRGBByteImage( backL );
	EXPECT_EQ( backL.width(), 200 );
	// The same colour source now gives a pre-cue without colour: the flag decides, not the class
	// of the image.
	cL.allowColorE = false;
	EXPECT_FALSE( made( cL, colourL, faceL ).hasUVByteImage() );
}

TEST_F( PreCueTest, CreatorRefusesWhatItCannotUse )
{
	const egp_SpatialGraph faceL = moved( refGraph(), 1.0f, 0.0f, 100.0f, 100.0f );
	const eim_ByteImage imageL = gradient( 300, 300 );
	vpt_JpvPreCue pL;
	struct Case { const char* what; std::function< void( vpt_JpvPreCueCreator& ) > setup; const char* message; };
	const std::vector< Case > casesL =
	{
		{ "no ref graph", []( vpt_JpvPreCueCreator& cA ) { cA.refGraphE.release(); }, "ref graph is missing" },
		{ "no node 1", []( vpt_JpvPreCueCreator& cA ) { cA.refGraphE = graphOf( { { 0, 0, 0 }, { 5, 5, 0 } }, 3 ); }, "ref graph has no reference distance" },
		{ "distance 0", []( vpt_JpvPreCueCreator& cA ) { cA.refDistanceE.valueE = 0.0f; }, "ref graph has no reference distance" },
		{ "width 0", []( vpt_JpvPreCueCreator& cA ) { cA.refWidthE = 0.0f; }, "ref size 0 x 240 out of range" },
		{ "huge height", []( vpt_JpvPreCueCreator& cA ) { cA.refHeightE = 1e9f; }, "out of range" },
	};
	// Each case changes one setting of a fresh creator, so a refusal can be put down to that
	// setting and nothing carries over to the next case.
	for( const Case& cL : casesL )
	{
		vpt_JpvPreCueCreator creatorL = creator();
		cL.setup( creatorL );
		EXPECT_NE( errorOf( [ & ] { creatorL.createPreCue( imageL, faceL, 1, pL ); } ).find( cL.message ), std::string::npos ) << cL.what;
	}
	const vpt_JpvPreCueCreator creatorL = creator();
	egp_SpatialGraph edgedL = faceL;
	edgedL.addEdge( 0, 2 );
	// The message is that of vpt_graphEncode: edges in the face graph are refused when the graph
	// is to be stored.
	EXPECT_NE( errorOf( [ & ] { creatorL.createPreCue( imageL, edgedL, 1, pL ); } ).find( "graph has edges; encoding of edges not implementd" ), std::string::npos );
	eim_RGBByteImage rgbL;
	rgbL.size( 10, 10 );
	EXPECT_NE( errorOf( [ & ] { creatorL.createPreCue( rgbL, faceL, 1, pL ); } ).find( "unsupported imageA (eim_RGBByteImage); must be eim_ByteImage or eim_SegmLCByteImage" ), std::string::npos );
}

TEST_F( PreCueTest, StreamFormsAndTheOlderCreatorForm )
{
	vpt_JpvPreCueCreator cL = creator();
	cL.uprightE = true;
	// Settings that differ from the defaults, among them a distance between nodes 0 and 2, so that
	// a value lost in the stream would show up after reading.
	cL.refDistanceE.set( 0, 2, 44.0f );
	cL.yRefContrastE = 25.0f;
	const vpt_JpvPreCue pL = made( cL, gradient( 400, 400 ), moved( refGraph(), 1.3f, 10.0f, 200.0f, 190.0f ), 99 );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( pL, tL );
		const vpt_JpvPreCue backL = fromData< vpt_JpvPreCue >( dataL, tL );
		// Writing the object again and comparing the streams covers every streamed member at once,
		// without naming them.
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.id(), 99 );
		EXPECT_EQ( backL.graphDataE, pL.graphDataE );
		const std::string creatorDataL = toText( cL, tL );
		const vpt_JpvPreCueCreator creatorBackL = fromData< vpt_JpvPreCueCreator >( creatorDataL, tL );
		EXPECT_EQ( toText( creatorBackL, tL ), creatorDataL );
		EXPECT_EQ( creatorBackL.refDistanceE.id2E, 2 );
		EXPECT_TRUE( creatorBackL.uprightE );
	}
	// a changed body byte breaks the checksum; cut forms fail
	const std::string binL = toText( pL, esm_IO_BINARY );
	std::string flippedL = binL;
	flippedL[ binL.size() - 12 ] ^= 0x01;
	EXPECT_NE( errorOf( [ & ] { fromData< vpt_JpvPreCue >( flippedL, esm_IO_BINARY ); } ).find( "esm_InStream& vpt_JpvPreCue::read( esm_InStream& inA ):\nchecksum test failed" ), std::string::npos );
	for( size_t cutL = 0; cutL < binL.size(); cutL += 5 )
		EXPECT_NE( errorOf( [ & ] { fromData< vpt_JpvPreCue >( binL.substr( 0, cutL ), esm_IO_BINARY ); } ), "" ) << cutL;

	// version 1.00 held the distance of nodes 0 and 1 alone
	std::string oldL = toText( creator() );
	const size_t versionAtL = oldL.find( "1.01" );
	ASSERT_NE( versionAtL, std::string::npos );
	oldL.replace( versionAtL, 4, "1.00" );
	const size_t fromL = oldL.find( "ref distance = " ), toL = oldL.find( "ref center =" );
	ASSERT_LT( fromL, toL );
	oldL.replace( fromL, toL - fromL, "ref distance = 50\n" );
	const vpt_JpvPreCueCreator oldCreatorL = fromData< vpt_JpvPreCueCreator >( oldL );
	EXPECT_EQ( oldCreatorL.refDistanceE.id1E, 0 );
	EXPECT_EQ( oldCreatorL.refDistanceE.id2E, 1 );
	EXPECT_EQ( oldCreatorL.refDistanceE.valueE, 50.0f );
	EXPECT_EQ( oldCreatorL.refWidthE, 200.0f );

	vpt_JpvPreCueCreator foreignL;
	// The reference accepts an object of another class and writing it succeeds; the class is
	// checked when the creator is read back.
	foreignL.refGraphE = vpt_JpvParam();
	EXPECT_NE( errorOf( [ & ] { fromData< vpt_JpvPreCueCreator >( toText( foreignL ) ); } ).find( "is no egp_SpatialGraph" ), std::string::npos );
}

TEST_F( PreCueTest, DamagedStoredDataDecodesOrFails )
{
	const vpt_JpvPreCue pL = made( creator(), gradient( 400, 400 ), moved( refGraph(), 1.2f, 5.0f, 200.0f, 190.0f ) );
	// The fixed seed makes each run damage the same bits, so a failure can be repeated.
	std::mt19937 randomL( 3 );
	for( int32 roundL = 0; roundL < 600; roundL++ )
	{
		vpt_JpvPreCue damagedL = pL;
		// One bit is flipped directly in the stored members, past the checksum that guards the
		// binary form. A third of the rounds hit the picture data, the others the graph data.
		ebs_ByteArr& dataL = roundL % 3 == 0 ? damagedL.yDataE : damagedL.graphDataE;
		dataL[ int32( randomL() % uint32( dataL.size() ) ) ] ^= uint8( 1u << ( randomL() % 8 ) );
		// Either outcome passes, a decoded result or an ert_Error. Another exception type would
		// leave the test and fail it.
		try
		{
			eim_ByteImage imageL;
			damagedL.getByteImage( imageL );
			egp_SpatialGraph graphL;
			damagedL.getGraph( graphL );
		}
		catch( const ert_Error& )
		{
		}
	}
}

TEST_F( PreCueTest, FactoryAndAssignment )
{
	for( uint32 idL : { vpt_SclPreCue_ID, vpt_SclPreCueCreator_ID, vpt_JpvPreCue_ID, vpt_JpvPreCueCreator_ID } )
	{
		// The caller owns the created object and has to delete it.
		ebs_Object* oL = vpt_create( idL );
		EXPECT_EQ( oL->classId().idE, idL );
		delete oL;
	}
	EXPECT_NE( errorOf( [] { delete vpt_create( vpt_NoClass_ID ); } ).find( "creation of class 'vpt_NoClass' is disabled or not implemented" ), std::string::npos );
	EXPECT_NE( errorOf( [] { delete vpt_create( 0x42B007 ); } ).find( "class is not registred" ), std::string::npos );
	const vpt_JpvPreCueCreator defaultL;
	EXPECT_EQ( defaultL.refDistanceE.valueE, 60.0f );
	EXPECT_EQ( defaultL.refCenterE.y, -24.0f );
	EXPECT_EQ( defaultL.refCenterE.z, 12.0f );
	vpt_JpvPreCueCreator copyL;
	// Assignment through the base class must still copy the derived members. The source is a
	// temporary that is gone after this statement, so the copy has to keep the graph alive by
	// itself.
	static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( creator() );
	EXPECT_FALSE( copyL.refGraphE.isEmpty() );
	vpt_JpvPreCue cueL;
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( cueL ) = copyL; } ).find( "ebs_Object& vpt_JpvPreCue::operator=( const ebs_Object& objectA ) : cannot convert class 'vpt_JpvPreCueCreator&' into 'vpt_JpvPreCue&'" ), std::string::npos );
	// the creator's create operation makes a new pre-cue through the factory
	const ebs_ObjectRef refL = creator().createPreCue( gradient( 300, 300 ), moved( refGraph(), 1.0f, 0.0f, 150.0f, 140.0f ), 5 );
	ASSERT_FALSE( refL.isEmpty() );
	EXPECT_EQ( static_cast< const vpt_JpvPreCue& >( *refL.ptr() ).id(), 5 );
}

namespace
{
	// The frame of 40 x 50 is deliberately unlike the eye distance of 60: at least one eye node
	// must lie outside the picture, so graph coordinates may be negative or exceed its size.
	// sclThrE sets the scale below which a face is cut out unscaled.
	vpt_SclPreCueCreator sclCreator( float thrA )
	{
		vpt_SclPreCueCreator cL;
		cL.refGraphE = refGraph();
		cL.refDistanceE = 60.0f;
		cL.refWidthE = 40.0f;
		cL.refHeightE = 50.0f;
		cL.sclThrE = thrA;
		return cL;
	}

	/** a picture whose every pixel differs from its neighbours */
	eim_ByteImage texture( int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, true );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.pixel( xL, yL ) = uint8( ( xL * 7 + yL * 13 + ( xL * yL ) % 11 ) % 256 );
		return iL;
	}

	vpt_SclPreCue sclMade( const vpt_SclPreCueCreator& cA, const eim_Image& imageA, const egp_SpatialGraph& faceA )
	{
		vpt_SclPreCue pL;
		cA.createPreCue( imageA, faceA, 3, pL );
		return pL;
	}
}

TEST_F( PreCueTest, ScaledPreCueChoosesItsRegimeByScale )
{
	const eim_ByteImage imageL = texture( 500, 500 );
	// the ref graph's centre is (2, 25, 0.4); the face is the ref graph scaled and moved
	struct Case { float thr, scale; int32 minW, maxW, minH, maxH; };
	// The expected sizes follow from the scale. Below the threshold the frame grows with the face,
	// 40 * 1.1 = 44 by 55. Resampling gives exactly 40 x 50. Shrinking by 3 at scale 3.7 gives 40
	// * 3.7 / 3 = 49.3 by 61.7. The ranges allow for rounding to whole pixels.
	for( const Case& cL : { Case{ 1.2f, 1.1f, 44, 46, 55, 57 }, Case{ 1.2f, 3.0f, 40, 40, 50, 50 }, Case{ 2.0f, 3.7f, 49, 50, 61, 62 } } )
	{
		const egp_SpatialGraph faceL = moved( refGraph(), cL.scale, 0.0f, 250.0f, 240.0f );
		const vpt_SclPreCue pL = sclMade( sclCreator( cL.thr ), imageL, faceL );
		EXPECT_GE( pL.width(), cL.minW ) << cL.scale;
		EXPECT_LE( pL.width(), cL.maxW ) << cL.scale;
		EXPECT_GE( pL.height(), cL.minH ) << cL.scale;
		EXPECT_LE( pL.height(), cL.maxH ) << cL.scale;
		EXPECT_EQ( pL.id(), 3 );
		EXPECT_FALSE( pL.hasUVByteImage() );
		egp_SpatialGraph gL;
		pL.getGraph( gL );
		ASSERT_EQ( gL.nodeCount(), faceL.nodeCount() );
		if( cL.scale < cL.thr )
		{
			// cut out unscaled: the graph is shifted by the corner, and the pixels are the source's
			const int32 x0L = int32( std::lround( faceL.node( 0 ).posE.x - gL.node( 0 ).posE.x ) );
			const int32 y0L = int32( std::lround( faceL.node( 0 ).posE.y - gL.node( 0 ).posE.y ) );
			for( int32 iL = 1; iL < gL.nodeCount(); iL++ )
				EXPECT_NEAR( faceL.node( iL ).posE.x - gL.node( iL ).posE.x, float( x0L ), 1e-3f );
			EXPECT_EQ( pL.imageE.pixel( 5, 7 ), imageL.pixel( x0L + 5, y0L + 7 ) );
		}
		else if( cL.thr >= 2.0f )
		{
			// shrunk by 3: each pixel the rounded mean of a 3 x 3 block from the corner on
			const int32 x0L = int32( std::lround( faceL.node( 0 ).posE.x - 3.0f * gL.node( 0 ).posE.x ) );
			const int32 y0L = int32( std::lround( faceL.node( 0 ).posE.y - 3.0f * gL.node( 0 ).posE.y ) );
			// The last pixel is included because its 3 x 3 block must be complete too. Pixel (10,
			// 20) averages the columns 30 to 32 and rows 60 to 62 counted from the corner. A sum
			// divided by 9 never ends in exactly one half, so the rule for ties has no effect.
			for( const auto& pxL : { std::pair< int32, int32 >{ 0, 0 }, { 10, 20 }, { pL.width() - 1, pL.height() - 1 } } )
			{
				int32 sumL = 0;
				for( int32 dyL = 0; dyL < 3; dyL++ )
					for( int32 dxL = 0; dxL < 3; dxL++ ) sumL += imageL.pixel( x0L + 3 * pxL.first + dxL, y0L + 3 * pxL.second + dyL );
				EXPECT_EQ( pL.imageE.pixel( pxL.first, pxL.second ), int32( std::nearbyint( float( sumL ) / 9.0f ) ) ) << pxL.first << "," << pxL.second;
			}
		}
		else
		{
			// resampled: the eyes lie 60 normalized pixels apart
			EXPECT_NEAR( gL.node( 1 ).posE.x - gL.node( 0 ).posE.x, 60.0f, 0.01f );
		}
	}
}

TEST_F( PreCueTest, ScaledPreCueNearTheBorderIsClipped )
{
	const eim_ByteImage imageL = texture( 120, 100 );
	// The face's centre falls on (12, 20), so a frame of 40 x 50 would begin at about (-8, -5) and
	// has to be cut at two sides. Node 0 lies at (-20, -5) and is stored there: the picture is
	// clipped, the graph is not.
	const egp_SpatialGraph faceL = moved( refGraph(), 1.0f, 0.0f, 10.0f, -5.0f );
	const vpt_SclPreCue pL = sclMade( sclCreator( 1.2f ), imageL, faceL );
	egp_SpatialGraph gL;
	pL.getGraph( gL );
	// the corner is clipped to (0, 0): the graph keeps the image's coordinates
	EXPECT_NEAR( gL.node( 0 ).posE.x, faceL.node( 0 ).posE.x, 1e-4f );
	EXPECT_NEAR( gL.node( 0 ).posE.y, faceL.node( 0 ).posE.y, 1e-4f );
	EXPECT_EQ( pL.imageE.pixel( 3, 4 ), imageL.pixel( 3, 4 ) );
	// a face far outside gives an empty image
	const vpt_SclPreCue outsideL = sclMade( sclCreator( 1.2f ), imageL, moved( refGraph(), 1.0f, 0.0f, -500.0f, -500.0f ) );
	// No overlap is a valid result and raises no error. The product is 0 as soon as one side is,
	// so callers should test for an empty picture before using it.
	EXPECT_EQ( outsideL.width() * outsideL.height(), 0 );
}

TEST_F( PreCueTest, ScaledPreCueStreamsHashAndRefusals )
{
	const vpt_SclPreCue pL = sclMade( sclCreator( 1.2f ), texture( 300, 300 ), moved( refGraph(), 1.0f, 0.0f, 150.0f, 140.0f ) );
	// binary size and hash are those of the binary form written with both 0
	vpt_SclPreCue zeroL = pL;
	// Size and hash are part of the form they describe, so both are set to 0 first; otherwise the
	// hash would depend on itself.
	zeroL.binarySizeE = 0;
	zeroL.hashE = 0;
	const std::string zeroBinL = toText( zeroL, esm_IO_BINARY );
	uint32 hashL = 0;
	// Each byte is shifted by its position modulo 4 and added, with the sum wrapping at 32 bits:
	// five bytes of value 1 give 1 + 2 + 4 + 8 + 1 = 16. The cast to uint8 keeps bytes from 0x80
	// on from being extended as negative numbers.
	for( size_t iL = 0; iL < zeroBinL.size(); iL++ ) hashL += uint32( uint8( zeroBinL[ iL ] ) ) << ( iL % 4 );
	EXPECT_EQ( pL.binarySize(), int32( zeroBinL.size() ) );
	EXPECT_EQ( pL.hashE, hashL );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vpt_SclPreCue backL = fromData< vpt_SclPreCue >( toText( pL, tL ), tL );
		EXPECT_EQ( backL.hashE, pL.hashE );
		EXPECT_EQ( backL.imageE, pL.imageE );
		EXPECT_EQ( toText( backL, tL ), toText( pL, tL ) );
		const vpt_SclPreCueCreator creatorL = sclCreator( 1.5f );
		EXPECT_EQ( toText( fromData< vpt_SclPreCueCreator >( toText( creatorL, tL ), tL ), tL ), toText( creatorL, tL ) );
	}
	// the framed form: a changed body byte breaks the checksum; the older form has no frame
	const std::string binL = toText( pL, esm_IO_BINARY );
	size_t lengthAtL = std::string::npos;
	// Finds the frame by its arithmetic instead of a fixed offset: a little-endian length, that
	// many body bytes and 4 closing bytes must end exactly at the end of the stream. The first
	// position that fits is taken.
	for( size_t iL = 4; iL + 8 <= binL.size() && lengthAtL == std::string::npos; iL++ )
	{
		const uint32 vL = uint32( uint8( binL[ iL ] ) ) | uint32( uint8( binL[ iL + 1 ] ) ) << 8 | uint32( uint8( binL[ iL + 2 ] ) ) << 16 | uint32( uint8( binL[ iL + 3 ] ) ) << 24;
		if( size_t( vL ) + iL + 8 == binL.size() ) lengthAtL = iL;
	}
	ASSERT_NE( lengthAtL, std::string::npos );
	std::string flippedL = binL;
	// The body begins 4 bytes after the length's position, so this changes body byte 16 and leaves
	// the frame itself intact.
	flippedL[ lengthAtL + 20 ] ^= 0x40;
	EXPECT_NE( errorOf( [ & ] { fromData< vpt_SclPreCue >( flippedL, esm_IO_BINARY ); } ).find( "esm_InStream& vpt_SclPreCue::read( esm_InStream& inA ):\nchecksum test failed" ), std::string::npos );
	// Builds the unframed form: the word before the length becomes 100, then the body follows
	// without its length and closing bytes. The explicit size of 4 is needed because the literal
	// contains zero bytes, at which the string would otherwise end.
	std::string oldL = binL.substr( 0, lengthAtL - 4 ) + std::string( "\x64\0\0\0", 4 ) + binL.substr( lengthAtL + 4, binL.size() - lengthAtL - 8 );
	const vpt_SclPreCue oldCueL = fromData< vpt_SclPreCue >( oldL, esm_IO_BINARY );
	EXPECT_EQ( oldCueL.hashE, pL.hashE );
	EXPECT_EQ( oldCueL.imageE, pL.imageE );
	for( size_t cutL = 0; cutL < binL.size(); cutL += 97 )
		EXPECT_NE( errorOf( [ & ] { fromData< vpt_SclPreCue >( binL.substr( 0, cutL ), esm_IO_BINARY ); } ), "" ) << cutL;

	// settings that cannot place a face are refused
	const egp_SpatialGraph faceL = moved( refGraph(), 1.0f, 0.0f, 150.0f, 140.0f );
	const eim_ByteImage imageL = texture( 300, 300 );
	vpt_SclPreCue cueL;
	struct Case { const char* what; std::function< void( vpt_SclPreCueCreator& ) > setup; const char* message; };
	const std::vector< Case > casesL =
	{
		{ "default", []( vpt_SclPreCueCreator& cA ) { cA = vpt_SclPreCueCreator(); }, "ref graph is missing" },
		{ "distance 0", []( vpt_SclPreCueCreator& cA ) { cA.refDistanceE = 0.0f; }, "ref graph has no reference distance" },
		{ "no node 1", []( vpt_SclPreCueCreator& cA ) { cA.refGraphE = graphOf( { { 0, 0, 0 }, { 9, 9, 0 } }, 4 ); }, "ref graph has no reference distance" },
		{ "height 0", []( vpt_SclPreCueCreator& cA ) { cA.refHeightE = 0.0f; }, "ref size 40 x 0 out of range" },
	};
	for( const Case& cL : casesL )
	{
		vpt_SclPreCueCreator creatorL = sclCreator( 1.2f );
		cL.setup( creatorL );
		EXPECT_NE( errorOf( [ & ] { creatorL.createPreCue( imageL, faceL, 1, cueL ); } ).find( cL.message ), std::string::npos ) << cL.what;
	}
	vpt_JpvPreCue otherL;
	// The target is passed by its base class, so a pre-cue of the wrong kind compiles and is
	// refused at run time.
	EXPECT_NE( errorOf( [ & ] { sclCreator( 1.2f ).createPreCue( imageL, faceL, 1, otherL ); } ).find( "invalid preCueA (vpt_JpvPreCue); must be vpt_SclPreCue" ), std::string::npos );
	eim_UVByteImage uvL;
	EXPECT_NE( errorOf( [ & ] { pL.getUVByteImage( uvL ); } ), "" ) << "a scaled pre-cue has no colour";
}
