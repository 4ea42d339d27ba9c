// The patch image transform: a face graph in a picture brought onto the reference graph
// of a normalised patch, by alignment or by a two-stage warp, mirrored faces, output sizes,
// refused image kinds and the stream forms.

#include <cmath>
#include <sstream>
#include <string>

#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "vcf_fixtures.h"
#include "vde_Pose.h"
#include "vlf_Init.h"
#include "vlf_PatchTrafo.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	class VlfPatchTrafoTest : public testing::Test
	{
	protected:
		void SetUp() override { vlf_init(); }
	};

	const float kNodes[ 3 ][ 2 ] = { { 8, 10 }, { 16, 10 }, { 12, 18 } }; // eyes and mouth of the icon

	egp_SpatialGraph iconGraph()
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 3; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( kNodes[ iL ][ 0 ], kNodes[ iL ][ 1 ], 0 );
		}
		gL.principalMatE = ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 );
		return gL;
	}

	/** a picture with the icon turned by degA, scaled by scaleA, centred at ( cxA, cyA ), and its graph */
	struct Scene
	{
		eim_ByteImage image;
		egp_SpatialGraph graph;

		Scene( int32 wA, int32 hA, float cxA, float cyA, float scaleA, float degA ) : image( wA, hA, false ), graph( iconGraph() )
		{
			const double tL = degA * std::acos( -1.0 ) / 180.0, cL = std::cos( tL ), sL = std::sin( tL );
			for( int32 yL = 0; yL < hA; yL++ )
				for( int32 xL = 0; xL < wA; xL++ )
				{
					// back into icon coordinates
					const double dxL = ( xL + 0.5 - cxA ) / scaleA, dyL = ( yL + 0.5 - cyA ) / scaleA;
					const double uL = cL * dxL + sL * dyL + 12, vL = -sL * dxL + cL * dyL + 12;
					image.pixel( xL, yL ) = uint8( uL >= 0 && uL < 24 && vL >= 0 && vL < 24 ? icon( int32( uL ), int32( vL ) ) : 190 );
				}
			for( int32 iL = 0; iL < 3; iL++ )
			{
				const double pxL = kNodes[ iL ][ 0 ] - 12, pyL = kNodes[ iL ][ 1 ] - 12;
				graph.setNodePos( iL, ets_Float3DVec( float( cxA + scaleA * ( cL * pxL - sL * pyL ) ), float( cyA + scaleA * ( sL * pxL + cL * pyL ) ), 0 ) );
			}
		}
	};

	vlf_PatchImageTrafo trafo( bool fullWarpA )
	{
		vde_RefDistance dL;
		dL.set( 0, 1, 8 );
		vlf_PatchImageTrafo tL( iconGraph(), fullWarpA, 24, 24, dL, ets_Float2DVec( 0, 0 ) );
		tL.depthFitE = false;
		return tL;
	}

	/** where the reference graph's nodes sit in the 24 x 24 patch: centred, unscaled */
	ets_Float2DVec placed( int32 iA ) { return ets_Float2DVec( kNodes[ iA ][ 0 ] - 12 + 12, kNodes[ iA ][ 1 ] - 38.0f / 3.0f + 12 ); }
}

TEST_F( VlfPatchTrafoTest, TurnedAndScaledFacesComeOutUpright )
{
	struct Case
	{
		float scale, deg;
		bool fullWarp;
	} casesL[] = { { 2.0f, 20.0f, false }, { 1.5f, -35.0f, false }, { 1.5f, 10.0f, true }, { 3.0f, 25.0f, true } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::to_string( cL.scale ) + " " + std::to_string( cL.deg ) + ( cL.fullWarp ? " full warp" : "" ) );
		Scene sL( 140, 120, 70, 60, cL.scale, cL.deg );
		vlf_PatchImageTrafo tL = trafo( cL.fullWarp );
		eim_ByteImage outL;
		egp_SpatialGraph graphL;
		tL.process( sL.image, sL.graph, outL, graphL );
		ASSERT_EQ( outL.width(), 24 );
		ASSERT_EQ( outL.height(), 24 );
		for( int32 iL = 0; iL < 3; iL++ )
		{
			EXPECT_NEAR( graphL.node( iL ).posE.x, placed( iL ).x, 0.05f ) << "node " << iL;
			EXPECT_NEAR( graphL.node( iL ).posE.y, placed( iL ).y, 0.05f ) << "node " << iL;
		}
		// the patch shows the icon upright (moved up by the centring, 2/3 of a pixel)
		double diffL = 0;
		for( int32 yL = 2; yL < 22; yL++ )
			for( int32 xL = 2; xL < 22; xL++ ) diffL += std::abs( int( outL.pixel( xL, yL ) ) - icon( xL, int32( std::lround( yL + 2.0 / 3.0 ) ) ) );
		EXPECT_LT( diffL / 400.0, 14.0 );
		// a face more than twice the patch goes through an intermediate image of twice the patch size
		if( cL.fullWarp && cL.scale > 2.0f )
		{
			ASSERT_FALSE( tL.intermediateE.isEmpty() );
			EXPECT_EQ( static_cast< const eim_ByteImage& >( *tL.intermediateE.ptr() ).width(), 48 );
		}
	}

	// width and height -1 take the output image's size
	Scene sL( 140, 120, 70, 60, 2.0f, 0.0f );
	vlf_PatchImageTrafo tL = trafo( false );
	tL.widthE = tL.heightE = -1;
	eim_ByteImage outL( 64, 64, false );
	egp_SpatialGraph graphL;
	tL.process( sL.image, sL.graph, outL, graphL );
	EXPECT_EQ( outL.width(), 64 );
	EXPECT_EQ( outL.height(), 64 );
	EXPECT_NEAR( graphL.node( 0 ).posE.x, 32 - 4, 0.05f );
}

TEST_F( VlfPatchTrafoTest, FacesLookingTheOtherWayAreMirrored )
{
	Scene sL( 140, 120, 70, 60, 2.0f, 0.0f );
	sL.graph.principalMatE = vde_poseMat( ets_Float3DVec( 0, -30, 0 ), 1 );
	vlf_PatchImageTrafo tL = trafo( false );
	tL.enforcePositivePanE = true;
	ebs_IntArr pairsL;
	pairsL.append( 0 );
	pairsL.append( 1 );
	tL.nodeIdMapE = pairsL;
	eim_ByteImage outL;
	egp_SpatialGraph graphL;
	tL.process( sL.image, sL.graph, outL, graphL );
	// the left eye now carries the right eye's id and the other way round; the mouth keeps its id
	EXPECT_EQ( graphL.node( 0 ).idE, 1 );
	EXPECT_EQ( graphL.node( 1 ).idE, 0 );
	EXPECT_EQ( graphL.node( 2 ).idE, 2 );
	egp_SpatialGraph flippedL = sL.graph;
	tL.flipGraph( flippedL );
	EXPECT_NEAR( vde_poseVec( flippedL.principalMatE, 0 ).y, 30.0f, 1e-3 );
	// a positive pan is left alone
	sL.graph.principalMatE = vde_poseMat( ets_Float3DVec( 0, 30, 0 ), 1 );
	tL.process( sL.image, sL.graph, outL, graphL );
	EXPECT_EQ( graphL.node( 0 ).idE, 0 );

	vlf_PatchImageTrafo noMapL = trafo( false );
	EXPECT_NE( errorOf( [ & ] { noMapL.flipGraph( flippedL ); } ).find( ":\nnodeIdMapE not set" ), std::string::npos );
	noMapL.nodeIdMapE = vde_RefDistance();
	EXPECT_NE( errorOf( [ & ] { noMapL.flipGraph( flippedL ); } ).find( ":\ninvalid node id map" ), std::string::npos );
}

TEST_F( VlfPatchTrafoTest, RefusesImageKindsAndGraphsItCannotHandle )
{
	Scene sL( 60, 60, 30, 30, 1.0f, 0.0f );
	vlf_PatchImageTrafo tL = trafo( false );
	eim_UVByteImage uvL( 60, 60, false );
	eim_ByteImage byteL;
	EXPECT_NE( errorOf( [ & ] { tL.process( uvL, sL.graph, byteL ); } )
	               .find( ":\ncombination in-image (eim_UVByteImage) and out-image (eim_ByteImage) is not yet supported" ),
	           std::string::npos );
	eim_UVByteImage uvOutL;
	tL.process( uvL, sL.graph, uvOutL );
	EXPECT_EQ( uvOutL.width(), 24 );
	vlf_PatchImageTrafo fullL = trafo( true );
	EXPECT_NE( errorOf( [ & ] { fullL.process( uvL, sL.graph, uvOutL ); } ).find( ":\nfullWarpE = true on combination in-image (eim_UVByteImage)" ),
	           std::string::npos );
	// reference nodes that coincide give no scale
	vlf_PatchImageTrafo sameL = trafo( false );
	sameL.refDistanceE.set( 1, 1, 8 );
	EXPECT_NE( errorOf( [ & ] { sameL.process( sL.image, sL.graph, byteL ); } ).find( "reference distance nodes missing or coinciding" ), std::string::npos );
}

TEST_F( VlfPatchTrafoTest, StreamFormsKeepEveryParameter )
{
	vlf_PatchImageTrafo tL = trafo( true );
	tL.poseVecE = ets_Float3DVec( 5, -10, 0 );
	tL.histEqualizationE = true;
	tL.offsetE = ets_Float2DVec( 1, -2 );
	ebs_IntAssoc namesL;
	namesL.add( "Left eye", 0 );
	namesL.add( "Right eye", 1 );
	tL.nodeIdMapE = namesL;
	const std::string textL = toText( tL );
	// a name registry is read as its left-right pairs
	vlf_PatchImageTrafo backL = fromData< vlf_PatchImageTrafo >( textL );
	ASSERT_FALSE( backL.nodeIdMapE.isEmpty() );
	const ebs_IntArr& pairsL = static_cast< const ebs_IntArr& >( *backL.nodeIdMapE.ptr() );
	ASSERT_EQ( pairsL.size(), 2 );
	EXPECT_EQ( pairsL[ 1 ], 1 );
	EXPECT_EQ( toText( fromData< vlf_PatchImageTrafo >( toText( backL, esm_IO_BINARY ), esm_IO_BINARY ) ), toText( backL ) );
	EXPECT_FLOAT_EQ( backL.poseVecE.y, -10.0f );
	EXPECT_TRUE( backL.histEqualizationE );
	// an early text: the optional fields left out, the reference distance a single number
	std::string earlyL;
	std::istringstream linesL( toText( trafo( false ) ) );
	for( std::string lineL; std::getline( linesL, lineL ); )
	{
		bool optionalL = false;
		// the optional fields, and the reference distance record after its label
		for( const char* labelL : { "pose vec =", "node id map =", "enforce positive pan =", "depth fit =", "width =", "height =", "hist equalization =",
		                            "id1 =", "id2 =", "value =" } )
			optionalL = optionalL || lineL.rfind( labelL, 0 ) == 0;
		if( optionalL ) continue;
		if( lineL.rfind( "ref distance =", 0 ) == 0 ) lineL = "ref distance = 8";
		earlyL += lineL + "\n";
	}
	earlyL.replace( earlyL.find( "1.04" ), 4, "1.00" );
	vlf_PatchImageTrafo oldL;
	oldL.depthFitE = true;
	const std::string errL = errorOf( [ & ] { oldL = fromData< vlf_PatchImageTrafo >( earlyL ); } );
	ASSERT_EQ( errL, "" ) << earlyL;
	EXPECT_EQ( oldL.refDistanceE.id2E, 1 );
	EXPECT_FLOAT_EQ( oldL.refDistanceE.valueE, 8.0f );
	EXPECT_TRUE( oldL.depthFitE );
	EXPECT_EQ( oldL.widthE, -1 );
}
