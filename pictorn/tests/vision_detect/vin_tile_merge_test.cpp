// Tile-merge scan tracers: the tile map of a grid, the merge window of a grid position, the
// size checks, int8 tracers with and without a tile map, border tiles, networks named in
// shared data and the stream forms.

#include <random>
#include <sstream>
#include <string>

#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "vin_Init.h"
#include "vin_TileMerge.h"
#include "vin_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vin_fixtures;

namespace
{
	// Checks tracers that work in two steps: initTiling runs a tile network over a grid of the
	// image and keeps its rear blocks in a map, then evaluate runs a merge network on the part of
	// the map that belongs to a way point. The float tracer needs initTiling first, and so does an
	// int8 tracer with optimized tiling. Without that option an int8 tracer keeps no map and can
	// evaluate straight from the image. Expected values come from running the networks directly,
	// or from comparing one kind of tracer with another.
	class VinTileMergeTest : public testing::Test
	{
	protected:
		void SetUp() override { vin_init(); }
	};

	eim_ByteImage noise( int32 wA, int32 hA, uint32 seedA )
	{
		// A fixed seed gives the same picture on each run, so exact comparisons stay repeatable.
		std::mt19937 rngL( seedA );
		eim_ByteImage iL( wA, hA, false );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = uint8( rngL() & 255u );
		return iL;
	}

	/** an 8 x 8 tile net with a 2 x 2 rear block and a 4 x 4 merge net with one output */
	struct Nets
	{
		vin_FullLayer tile, merge;
		Nets()
		{
			// Both networks draw from one generator, the tile net first, so swapping them changes
			// all weights. A merge window of 4 x 4 takes two by two blocks, which is 16 x 16 image
			// pixels.
			std::mt19937 rngL( 31 );
			std::ostringstream oL;
			tile = full( vin_ImageSize( 8, 8 ), vin_ImageSize( 2, 2 ), rngL, oL );
			merge = full( vin_ImageSize( 4, 4 ), vin_ImageSize( 1, 1 ), rngL, oL );
		}
	};

	vin_TileMergeScanTracer floatTracer( const Nets& nA )
	{
		vin_TileMergeScanTracer tL;
		tL.tileNetE = nA.tile;
		tL.mergeNetE = nA.merge;
		tL.actIndexE = 0;
		// Activities down to -10 pass, so the tests can compare values without a rejection getting
		// in the way.
		tL.rejThrE = -10.0f;
		return tL;
	}

	vin_TileMergeScanInt8Tracer int8Tracer( const Nets& nA, bool optimizedA )
	{
		vin_TileMergeScanInt8Tracer tL;
		tL.tileNetE = *nA.tile.convertToInt8().ptr();
		tL.mergeNetE = *nA.merge.convertToInt8().ptr();
		tL.actIndexE = 0;
		tL.rejThrE = -10.0f;
		tL.optimizedTilingE = optimizedA;
		// The fields are set directly and the tracer then goes through its copy constructor before
		// use. The border and shared-data tests do the same, so keep this step when filling an
		// int8 tracer by hand.
		return vin_TileMergeScanInt8Tracer( tL );
	}

	vlf_WayPoint at( float xA, float yA )
	{
		vlf_WayPoint pL;
		pL.posE = ets_Float2DVec( xA, yA );
		return pL;
	}
}

TEST_F( VinTileMergeTest, TheTileMapAndTheMergeWindowOfAGridPosition )
{
	const Nets nL;
	const eim_ByteImage imageL = noise( 100, 60, 1 );
	vin_TileMergeScanTracer tL = floatTracer( nL );
	vlf_WayPoint pL = at( 8, 8 );
	EXPECT_EQ( errorText( [ & ] { tL.evaluate( imageL, pL ); } ),
	           "int32 vin_TileMergeScanTracer::evaluate( const eim_ByteImage& imageA, vlf_WayPoint& wayPointA ) const:\ntiling has not been initialized" );
	tL.initTiling( imageL, 0, 0, 8, 8, 10, 5 );
	// Ten by five merge positions, each two tiles wide and high and overlapping by one, need 11 x
	// 6 tiles. At 2 x 2 outputs per tile the map is 22 x 12.
	EXPECT_EQ( tL.tileMap().width(), 22 );
	EXPECT_EQ( tL.tileMap().height(), 12 );
	// the map's block (1, 2) is the tile net on the tile at (8, 16)
	vin_Image tileL;
	tileL.size( 8, 8, 0.0f );
	// Gray values are centred and scaled as the tracer does it: 128 becomes 0 and 255 becomes 127
	// * 0.0078 = 0.9906. The comparisons below are exact, so this arithmetic must stay in step
	// with the tracer's.
	for( int32 yL = 0; yL < 8; yL++ )
		for( int32 xL = 0; xL < 8; xL++ ) tileL.at( xL, yL ) = ( float( imageL.pixel( 8 + xL, 16 + yL ) ) - 128.0f ) * 0.0078f;
	vin_Image blockL( vin_ImageSize( 2, 2 ), 0.0f );
	nL.tile.fwdMap( tileL, blockL );
	EXPECT_EQ( tL.tileMap().at( 2, 4 ), blockL.at( 0, 0 ) );
	EXPECT_EQ( tL.tileMap().at( 3, 5 ), blockL.at( 1, 1 ) );
	// (8, 8) reads the blocks from (0, 0), (24, 16) from (4, 2)
	struct Case
	{
		float x, y;
		int32 ox, oy;
	};
	// A position is the centre of its 16 x 16 pixels and is rounded to the nearest grid point. For
	// x = 25.5, ( 25.5 - 8 ) / 8 = 2.19 gives tile 2 and map column 4. For y = 15, 0.875 gives
	// tile 1 and map row 2, where rounding down would give 0.
	for( const Case& cL : { Case{ 8, 8, 0, 0 }, Case{ 24, 16, 4, 2 }, Case{ 25.5f, 15.0f, 4, 2 } } )
	{
		vin_Image rL( vin_ImageSize( 1, 1 ), 0.0f );
		nL.merge.fwdMap( vin_Offset( cL.ox, cL.oy ), vin_Offset( 0, 0 ), tL.tileMap(), rL );
		vlf_WayPoint qL = at( cL.x, cL.y );
		tL.evaluate( imageL, qL );
		EXPECT_EQ( qL.activityE, rL.at( 0, 0 ) ) << cL.x << ", " << cL.y;
		EXPECT_EQ( qL.stageE, 1 );
		// The way point keeps its own position and is not moved onto the grid.
		EXPECT_EQ( qL.posE.x, cL.x );
	}
	// off the grid: the merge window leaves the map and is refused
	vlf_WayPoint farL = at( 200, 8 );
	EXPECT_NE( errorText( [ & ] { tL.evaluate( imageL, farL ); } ).find( "does not fit" ), std::string::npos );
	// The grid step must equal the tile width, as neighbouring blocks in the map stand for
	// adjoining tiles.
	EXPECT_EQ( errorText( [ & ] { tL.initTiling( imageL, 0, 0, 6, 8, 10, 5 ); } ),
	           "void vin_TileMergeScanTracer::initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA ): "
	           "x-tile mismatch( 8 vs. 6)\n" );
	// A refused call leaves the earlier map in place.
	EXPECT_EQ( tL.tileMap().width(), 22 );
	vin_TileMergeScanTracer badL = tL;
	static_cast< vin_FullLayer& >( *badL.mergeNetE.ptr() ).fAreaE = vin_ImageSize( 4, 3 );
	// The weights shrink along with the front area, so the merge net still fits itself. What no
	// longer fits is its height of 3 against two tile blocks of height 2.
	static_cast< vin_FullLayer& >( *badL.mergeNetE.ptr() ).weightImageArrE[ 0 ].size( 4, 3, 0.0f );
	EXPECT_NE( errorText( [ & ] { badL.initTiling( imageL, 0, 0, 8, 8, 10, 5 ); } ).find( "tile-merge area mismatch" ), std::string::npos );
}

TEST_F( VinTileMergeTest, Int8TracersWithAndWithoutATileMapAgree )
{
	const Nets nL;
	const eim_ByteImage imageL = noise( 90, 50, 2 );
	vin_TileMergeScanInt8Tracer mapL = int8Tracer( nL, true ), freshL = int8Tracer( nL, false );
	mapL.initTiling( imageL, 3, 2, 8, 8, 9, 4 );
	freshL.initTiling( imageL, 3, 2, 8, 8, 9, 4 );
	EXPECT_EQ( mapL.tileMap().width(), 20 );
	// Without optimized tiling no map is stored, and the tiles are computed during evaluate.
	EXPECT_EQ( freshL.tileMap().size(), 0 );
	vin_TileMergeScanTracer floatL = floatTracer( nL );
	floatL.initTiling( imageL, 3, 2, 8, 8, 9, 4 );
	for( int32 jL = 0; jL < 4; jL++ )
		for( int32 iL = 0; iL < 9; iL++ )
		{
			// The centre lies one tile right of and below the window's corner, so the first is at
			// ( 11, 10 ). The last, at ( 75, 34 ), ends at ( 83, 42 ), still inside the 90 x 50
			// image.
			const float xL = float( 3 + 8 * ( iL + 1 ) ), yL = float( 2 + 8 * ( jL + 1 ) );
			vlf_WayPoint aL = at( xL, yL ), bL = at( xL, yL ), cL = at( xL, yL );
			mapL.evaluate( imageL, aL );
			freshL.evaluate( imageL, bL );
			floatL.evaluate( imageL, cL );
			// Both int8 tracers do the same integer work and must agree exactly, while the float
			// tracer differs by the rounding to 8 bits.
			EXPECT_EQ( aL.activityE, bL.activityE ) << iL << ", " << jL;
			EXPECT_NEAR( aL.activityE, cL.activityE, 0.1f );
			EXPECT_EQ( aL.stackE.size(), 0 );
		}
	// a tile hanging over the left border repeats column 0: the tile at -3 sees what the tile at 0 sees in its first columns
	vin_FullLayer probeL;
	probeL.fAreaE = vin_ImageSize( 8, 8 );
	probeL.rAreaE = vin_ImageSize( 1, 1 );
	probeL.weightImageArrE.size( 1 );
	probeL.weightImageArrE[ 0 ].size( 8, 8, 0.0f );
	// The single weight makes the tile net read only column 0 of row 3. For the tile at -3 that
	// column lies outside the image and takes image column 0, the same pixel that the tile at 0
	// reads.
	probeL.weightImageArrE[ 0 ].at( 0, 3 ) = 1.0f;
	vin_FullLayer mergeProbeL = probeL;
	mergeProbeL.fAreaE = vin_ImageSize( 2, 2 );
	// Only the size of this net counts: two by two blocks of one output each. The test reads the
	// map and does not call evaluate.
	mergeProbeL.weightImageArrE[ 0 ].size( 2, 2, 0.0f );
	vin_TileMergeScanInt8Tracer borderL;
	borderL.tileNetE = *probeL.convertToInt8().ptr();
	borderL.mergeNetE = *mergeProbeL.convertToInt8().ptr();
	borderL = vin_TileMergeScanInt8Tracer( borderL );
	borderL.initTiling( imageL, -3, 0, 8, 8, 1, 1 );
	// Copied out because the next initTiling replaces the map.
	const int8 leftL = borderL.tileMap().at( 0, 0 );
	borderL.initTiling( imageL, 0, 0, 8, 8, 1, 1 );
	EXPECT_EQ( leftL, borderL.tileMap().at( 0, 0 ) );
}

TEST_F( VinTileMergeTest, SharedNetworksAndStreams )
{
	const Nets nL;
	const eim_ByteImage imageL = noise( 60, 40, 3 );
	vin_TileMergeScanInt8Tracer tL;
	// A string in place of a network is a name, which useSharedData looks up later. Until then the
	// network counts as missing, and the tile net is reported first.
	tL.tileNetE = ebs_StringObj( ebs_String( "tiles" ) );
	tL.mergeNetE = ebs_StringObj( ebs_String( "merge" ) );
	tL.actIndexE = 0;
	tL = vin_TileMergeScanInt8Tracer( tL );
	const char* initSigL =
	    "void vin_TileMergeScanInt8Tracer::initTiling( const eim_ByteImage& srcA, int32 x0A, int32 y0A, int32 xStepA, int32 yStepA, int32 xStepsA, int32 yStepsA )";
	EXPECT_EQ( errorText( [ & ] { tL.initTiling( imageL, 0, 0, 8, 8, 3, 2 ); } ), std::string( initSigL ) + ": tile-net missing\n" );
	ebs_ObjectSSet sharedL;
	sharedL.set( ebs_String( "tiles" ), *nL.tile.convertToInt8().ptr() );
	// a float network under the name is not taken
	sharedL.set( ebs_String( "merge" ), nL.merge );
	tL.useSharedData( sharedL );
	EXPECT_EQ( errorText( [ & ] { tL.initTiling( imageL, 0, 0, 8, 8, 3, 2 ); } ), std::string( initSigL ) + ": merge-net missing\n" );
	sharedL.set( ebs_String( "merge" ), *nL.merge.convertToInt8().ptr() );
	// Replacing the entry in the set is followed by a second lookup, so that the tracer takes the
	// new network.
	tL.useSharedData( sharedL );
	tL.initTiling( imageL, 0, 0, 8, 8, 3, 2 );
	vlf_WayPoint pL = at( 16, 16 );
	EXPECT_EQ( errorText( [ & ] { tL.evaluate( imageL, pL ); } ), "" );
	// released after tiling: the tile map stays, the merge network is gone
	tL.releaseSharedData( sharedL );
	EXPECT_NE( errorText( [ & ] { tL.evaluate( imageL, pL ); } ).find( "merge-net missing" ), std::string::npos );
	const vin_TileMergeScanInt8Tracer optL = int8Tracer( nL, false );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vin_TileMergeScanInt8Tracer backL = fromData< vin_TileMergeScanInt8Tracer >( toText( optL, ioL ), ioL );
		EXPECT_FALSE( backL.optimizedTilingE );
		vlf_WayPoint aL = at( 16, 16 ), bL = at( 16, 16 );
		// No initTiling comes before this call. It works because this tracer has optimized tiling
		// switched off and needs no map.
		optL.evaluate( imageL, aL );
		backL.evaluate( imageL, bL );
		EXPECT_EQ( aL.activityE, bL.activityE );
		const vin_TileMergeScanTracer fL = fromData< vin_TileMergeScanTracer >( toText( floatTracer( nL ), ioL ), ioL );
		EXPECT_EQ( fL.actIndexE, 0 );
	}
	EXPECT_NE( toText( optL ).find( "\toptimized tiling = false" ), std::string::npos ) << toText( optL );
	EXPECT_NE( toText( optL ).find( "\tact index =     0\n" ), std::string::npos ) << toText( optL );
	egp_SpatialGraph gL;
	EXPECT_EQ( errorText( [ & ] { optL.getRefGraph( gL ); } ), "void vin_TileMergeScanInt8Tracer::getRefGraph( egp_SpatialGraph& graphA ) const:\nno ref graph specified" );
}
