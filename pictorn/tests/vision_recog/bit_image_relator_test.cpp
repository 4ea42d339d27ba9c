// Binarised faces compared by block matching: the displacement consistency score, the fixed
// 32 x 32 block grid and the patches at the nodes of a reference graph warped onto the face.

#include <random>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "recog_graph.h"
#include "vfh_BitCues.h"
#include "vfh_BitImgRelators.h"
#include "vfh_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class BitImageRelatorTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { vfh_init(); }
	};

	/** fixed-seed noise, smoothed a little so that shifted copies stay recognisable */
	eim_ByteImage texture( int32 wA, int32 hA, uint32 seedA )
	{
		eim_ByteImage imgL;
		imgL.size( wA, hA );
		std::mt19937 genL( seedA );
		for( int32 iL = 0; iL < wA * hA; iL++ ) imgL.data()[ iL ] = uint8( genL() & 0xFF );
		return imgL;
	}

	vfh_BitImgCue bitImage( const eim_ByteImage& imgA )
	{
		vfh_BitImgCue cL;
		cL.create( imgA, 2 );
		return cL;
	}

	/** the image moved right by dxA and down by dyA pixels (new pixels from a second texture) */
	eim_ByteImage shifted( const eim_ByteImage& imgA, int32 dxA, int32 dyA )
	{
		eim_ByteImage outL = texture( imgA.width(), imgA.height(), 99 );
		for( int32 yL = 0; yL < imgA.height(); yL++ )
			for( int32 xL = 0; xL < imgA.width(); xL++ )
			{
				const int32 sxL = xL - dxA, syL = yL - dyA;
				if( sxL >= 0 && syL >= 0 && sxL < imgA.width() && syL < imgA.height() )
					outL.data()[ yL * imgA.width() + xL ] = imgA.data()[ syL * imgA.width() + sxL ];
			}
		return outL;
	}
}

TEST_F( BitImageRelatorTest, DisplacementConsistencyScore )
{
	struct Case { int32 cols, rows, maxDev; std::vector< int32 > dx, dy; float score; };
	const Case casesL[] = {
		{ 3, 1, 1, { 2, 2, 2 }, { 0, 0, 0 }, 1.0f / 3.0f },
		{ 2, 1, 1, { 2, 2 }, { 0, 0 }, 0.0f },
		{ 3, 1, 0, { 2, 2, 2 }, { 0, 0, 0 }, 0.0f },
		{ 3, 3, 1, std::vector< int32 >( 9, 0 ), std::vector< int32 >( 9, 0 ), 7.0f / 9.0f },
		// two rows moved apart: two areas of three
		{ 3, 2, 2, { 0, 1, 0, 5, 5, 5 }, { 0, 0, 1, 0, 0, 0 }, 2.0f / 6.0f },
		// two labelled pairs joined by the vertical pairs: one area of four (labels merged)
		{ 3, 2, 2, { 0, 0, 9, 0, 0, 20 }, { 0, 0, 0, 0, 0, 0 }, 2.0f / 6.0f },
		// a break in the middle: areas of 2 and 2 add nothing
		{ 4, 1, 2, { 0, 1, 9, 9 }, { 0, 0, 0, 0 }, 0.0f },
		{ 0, 0, 5, {}, {}, 0.0f },
	};
	for( const Case& cL : casesL )
		EXPECT_FLOAT_EQ( vfh_displacementScore( cL.dx, cL.dy, cL.cols, cL.rows, cL.maxDev ), cL.score ) << cL.cols << "x" << cL.rows;
	// never above 1
	EXPECT_LE( vfh_displacementScore( std::vector< int32 >( 100, 0 ), std::vector< int32 >( 100, 0 ), 10, 10, 3 ), 1.0f );
}

TEST_F( BitImageRelatorTest, RigidBlocksOnATexturedFace )
{
	const eim_ByteImage imgL = texture( 192, 192, 5 );
	const vfh_BitImgCue aL = bitImage( imgL );
	vfh_BitImgRigid32Relator relL;
	relL.xbE = 1;
	relL.ybE = 1;
	relL.colsE = 3;
	relL.rowsE = 3;
	relL.maxDevE = 1;
	EXPECT_FLOAT_EQ( relL.sim( aL, aL ), 7.0f / 9.0f ) << "every block in place";

	// a copy moved by ( 5, -3 ): every block finds the same displacement
	const vfh_BitImgCue bL = bitImage( shifted( imgL, 5, -3 ) );
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), 7.0f / 9.0f );
	const vfh_BitImgCue otherL = bitImage( texture( 192, 192, 6 ) );
	EXPECT_LT( relL.sim( aL, otherL ), 0.5f ) << "unrelated textures move at random";

	// symmetric: the mean of both directions; without it the two directions may differ
	vfh_BitImgRigid32Relator oneL = relL;
	oneL.rowsE = 2;
	oneL.maxDevE = 2;
	const vfh_BitImgCue halfL = bitImage( shifted( imgL, 40, 0 ) );
	const float abL = oneL.sim( aL, halfL ), baL = oneL.sim( halfL, aL );
	vfh_BitImgRigid32Relator symL = oneL;
	symL.symmetricE = true;
	EXPECT_FLOAT_EQ( symL.sim( static_cast< const evc_Cue& >( aL ), halfL ), 0.5f * ( abL + baL ) );
	EXPECT_FLOAT_EQ( symL.sim( static_cast< const evc_Cue& >( aL ), halfL ), symL.sim( static_cast< const evc_Cue& >( halfL ), aL ) );

	const std::string sigL = "float vfh_BitImgRigid32Relator::sim( const vfh_BitImgCue& cue1A, const vfh_BitImgCue& cue2A ) const: ";
	vfh_BitImgRigid32Relator badL = relL;
	badL.xbE = 0;
	const vfh_BitImgCue smallL = bitImage( texture( 160, 192, 5 ) );
	EXPECT_EQ( errorOf( [ & ] { badL.sim( aL, smallL ); } ), "ert_Error " + sigL + "cues have different size" ) << "before the grid checks";
	EXPECT_EQ( errorOf( [ & ] { badL.sim( aL, aL ); } ), "ert_Error " + sigL + "grid does not fit into image: xb = 0, cols = 3, width = 6" );
	badL = relL;
	badL.rowsE = 4;
	EXPECT_EQ( errorOf( [ & ] { badL.sim( aL, aL ); } ), "" ) << "( 1 + 4 + 1 ) 32 rows fit exactly";
	badL.rowsE = 5;
	EXPECT_EQ( errorOf( [ & ] { badL.sim( aL, aL ); } ), "ert_Error " + sigL + "grid does not fit into image: yb = 1, rows = 5, height = 192" );
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, vfh_BitCue() ); } ).find( ": cues must be vfh_BitImgCue" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( fromData< vfh_BitImgRigid32Relator >( toText( symL, typeL ), typeL ).sim( static_cast< const evc_Cue& >( aL ), halfL ),
		                 symL.sim( static_cast< const evc_Cue& >( aL ), halfL ) );
	std::string oldL = toText( symL );
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	oldL.erase( oldL.find( "symmetric" ) );
	EXPECT_FALSE( fromData< vfh_BitImgRigid32Relator >( oldL ).symmetricE );
}

TEST_F( BitImageRelatorTest, PatchesAtWarpedGraphNodes )
{
	// a 3 x 3 grid of patch nodes (bit 12) and one node that is no patch position
	egp_SpatialGraph refL = rft_graph( { { 9, ets_Float2DVec( 20.0f, 20.0f ) } } );
	for( int32 iL = 0; iL < 9; iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( refL.addNode() );
		nL.idE = iL;
		nL.posE = ets_Float3DVec( 90.0f + 30.0f * float( iL % 3 ), 90.0f + 30.0f * float( iL / 3 ), 0.0f );
	}
	// node 0 is no patch position, nodes 1 ... 9 are
	refL.node( 0 ).groupBFE = 0x80000000u;
	for( int32 iL = 1; iL < 10; iL++ ) refL.node( iL ).groupBFE = 0x80000000u | ( 1u << 12 );

	const eim_ByteImage imgL = texture( 256, 256, 8 );
	vfh_BitImgCue aL = bitImage( imgL );
	aL.refGraphE = static_cast< const ebs_Object& >( refL );
	vfh_BitImgCue bL = bitImage( shifted( imgL, -4, 6 ) );
	vfh_BitImgRelator relL;
	relL.refGraphE = static_cast< const ebs_Object& >( refL );
	relL.colsE = 3;
	relL.maxDevE = 1;
	relL.searchWidthE = 32;
	EXPECT_FLOAT_EQ( relL.sim( aL, aL ), 7.0f / 9.0f );
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), 7.0f / 9.0f ) << "every patch moved the same";
	relL.patchWidthE = 16;
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), 7.0f / 9.0f );

	const std::string sigL = "float vfh_BitImgRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	relL.patchWidthE = 24;
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, bL ); } ).find( sigL + ":\npatch width 24 is not supported" ), std::string::npos );
	relL.patchWidthE = 32;
	relL.colsE = 4;
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, bL ); } ).find( sigL + ":\ncols, rows mismatch" ), std::string::npos );
	relL.colsE = 0;
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, bL ); } ).find( sigL + ":\ncols, rows mismatch" ), std::string::npos );
	relL.colsE = 5;
	relL.patchBitE = -1;
	EXPECT_EQ( errorOf( [ & ] { relL.sim( aL, bL ); } ), "" ) << "all ten nodes: two rows of five";
	EXPECT_NE( errorOf( [ & ] { relL.sim( aL, vfh_BitCue() ); } ).find( sigL + ": cues must be vfh_BitImgCue" ), std::string::npos );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfh_BitImgRelator backL = fromData< vfh_BitImgRelator >( toText( relL, typeL ), typeL );
		EXPECT_EQ( backL.colsE, 5 );
		EXPECT_EQ( backL.patchBitE, -1 );
	}
}
