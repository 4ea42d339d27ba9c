// The face converters that make bit image, patch vector and spectral templates.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "recog_graph.h"
#include "vfh_BitCues.h"
#include "vfh_Converters.h"
#include "vfh_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class PatchConverterTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { vfh_init(); }
	};

	eim_ByteImage noiseImage( int32 widthA, int32 heightA, uint32 seedA )
	{
		eim_ByteImage imgL( widthA, heightA, true );
		std::mt19937 genL( seedA );
		for( int32 iL = 0; iL < widthA * heightA; iL++ ) imgL.data()[ iL ] = uint8( genL() & 0xFF );
		return imgL;
	}

	/** eyes 20 apart, corner nodes 2 and 3 */
	egp_SpatialGraph faceGraph( ets_Float2DVec ulcA, ets_Float2DVec llcA )
	{
		return rft_graph( { { 0, { 10, 12 } }, { 1, { 30, 12 } }, { 2, ulcA }, { 3, llcA } } );
	}

	epi_CommonDCR carrier( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA, float confidenceA = 1.0f )
	{
		epi_CommonDCR cL;
		imageA >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, graphA );
		cL.imageID( 5 );
		cL.confidence( confidenceA );
		cL.approved( true );
		return cL;
	}

	vfh_BitImgConverter bitImgConverter( const egp_SpatialGraph& refA )
	{
		vfh_BitImgConverter mL;
		mL.refGraphE = static_cast< const ebs_Object& >( refA );
		mL.eyeDistanceE = 20.0f;
		mL.ulcIdE = 2;
		mL.llcIdE = 3;
		mL.filterRadiusE = 2;
		return mL;
	}

	const vfh_BitImgCue& bitImgCueOf( const epi_CommonDCR& carrierA )
	{
		const evc_IdCue& idL = static_cast< const evc_IdCue& >( carrierA.get( epi_MAIN_VISUAL_CUE ) );
		return static_cast< const vfh_BitImgCue& >( *idL.cueCollectionRefE.ptr() );
	}

	/** the bits that differ between two bit image cues of one size */
	int32 bitDifference( const vfh_BitImgCue& aA, const vfh_BitImgCue& bA )
	{
		int32 nL = 0;
		for( int32 yL = 0; yL < aA.rows(); yL++ )
			for( int32 xL = 0; xL < aA.widthE; xL++ ) nL += aA.bit( xL, yL ) != bA.bit( xL, yL );
		return nL;
	}
}

TEST_F( PatchConverterTest, BitImageOfAnAlignedFaceIsTheBinarisedCrop )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 7 );
	// the face lies where the reference expects it: the frame is the crop from (0, 0)
	const egp_SpatialGraph refL = faceGraph( { 0, 0 }, { 40, 36 } );
	eim_ByteImage cropL( 40, 36, true );
	for( int32 yL = 0; yL < 36; yL++ )
		for( int32 xL = 0; xL < 40; xL++ ) cropL.data()[ yL * 40 + xL ] = imgL.data()[ yL * 64 + xL ];
	vfh_BitImgCue expectL;
	expectL.create( cropL, 2 );
	for( bool warpImageL : { false, true } )
		for( bool warpGraphL : { false, true } )
		{
			vfh_BitImgConverter mL = bitImgConverter( refL );
			mL.warpImageE = warpImageL;
			mL.warpGraphE = warpGraphL;
			const epi_CommonDCR outL = mL.in( carrier( imgL, refL ) ).out();
			ASSERT_TRUE( outL.contains( epi_MAIN_VISUAL_CUE ) );
			EXPECT_EQ( static_cast< const evc_IdCue& >( outL.get( epi_MAIN_VISUAL_CUE ) ).idE, 5 );
			const vfh_BitImgCue& cueL = bitImgCueOf( outL );
			ASSERT_EQ( cueL.widthE, 40 );
			ASSERT_EQ( cueL.rows(), 36 );
			EXPECT_LE( bitDifference( cueL, expectL ), 40 ) << "warp image " << warpImageL << ", warp graph " << warpGraphL;
			if( !warpImageL )
			{
				EXPECT_EQ( bitDifference( cueL, expectL ), 0 ) << "the rigid identity alignment copies pixels";
			}
		}
}

TEST_F( PatchConverterTest, BitImageFrameFollowsTheScaledCornerNodes )
{
	const eim_ByteImage imgL = noiseImage( 96, 96, 3 );
	// eyes 10 apart in the reference: the graph doubles about its node centre
	const egp_SpatialGraph refL = rft_graph( { { 0, { 20, 20 } }, { 1, { 30, 20 } }, { 2, { 15, 15 } }, { 3, { 35, 31.7f } } } );
	vfh_BitImgConverter mL = bitImgConverter( refL );
	mL.warpGraphE = false;
	const egp_SpatialGraph faceL = rft_graph( { { 0, { 30, 30 } }, { 1, { 50, 30 } }, { 2, { 20, 20 } }, { 3, { 60, 53.4f } } } );
	const epi_CommonDCR outL = mL.in( carrier( imgL, faceL ) ).out();
	const vfh_BitImgCue& cueL = bitImgCueOf( outL );
	EXPECT_EQ( cueL.widthE, 40 );
	EXPECT_EQ( cueL.rows(), 33 ) << "33.4 truncated";
	ASSERT_FALSE( cueL.refGraphE.isEmpty() );
	const egp_SpatialGraph& gL = static_cast< const egp_SpatialGraph& >( *cueL.refGraphE.ptr() );
	EXPECT_NEAR( gL.node( 2 ).posE.x, 0.0f, 1e-4f );
	EXPECT_NEAR( gL.node( 2 ).posE.y, 0.0f, 1e-4f );
	EXPECT_NEAR( gL.node( 1 ).posE.x - gL.node( 0 ).posE.x, 20.0f, 1e-4f );
	mL.storeGraphE = false;
	EXPECT_TRUE( bitImgCueOf( mL.in( carrier( imgL, faceL ) ).out() ).refGraphE.isEmpty() );
}

TEST_F( PatchConverterTest, QualityGatesRemoveTheCueWithoutError )
{
	const eim_ByteImage imgL = noiseImage( 48, 48, 1 );
	const egp_SpatialGraph refL = faceGraph( { 0, 0 }, { 40, 36 } );
	const egp_SpatialGraph noEyesL = rft_graph( { { 2, { 0, 0 } }, { 3, { 40, 36 } } } );
	struct Case
	{
		float minConfidence, minEyeDistance, confidence;
		bool eyes, cue;
	};
	const Case casesL[] = {
		{ -1.0f, -1.0f, 0.0f, true, true },
		{ 0.8f, -1.0f, 0.79f, true, false },
		{ 0.8f, -1.0f, 0.8f, true, true },
		{ -1.0f, 10.0f, 1.0f, false, false },
		{ -1.0f, 20.5f, 1.0f, true, false },
		{ -1.0f, 20.0f, 1.0f, true, true },
	};
	for( const Case& cL : casesL )
	{
		vfh_BitImgConverter mL = bitImgConverter( refL );
		mL.minConfidenceE = cL.minConfidence;
		mL.minEyeDistanceE = cL.minEyeDistance;
		epi_CommonDCR inL = carrier( imgL, cL.eyes ? refL : noEyesL, cL.confidence );
		inL.set( epi_MAIN_VISUAL_CUE, evc_IdCue() );
		const epi_CommonDCR outL = mL.in( inL ).out();
		EXPECT_EQ( outL.contains( epi_MAIN_VISUAL_CUE ), cL.cue ) << cL.minConfidence << " " << cL.minEyeDistance;
		EXPECT_TRUE( outL.contains( epi_MAIN_BYTE_IMAGE ) );
		EXPECT_TRUE( outL.contains( epi_MAIN_SPATIAL_GRAPH ) );
	}
}

TEST_F( PatchConverterTest, BitImageConverterErrors )
{
	const eim_ByteImage imgL = noiseImage( 48, 48, 1 );
	const egp_SpatialGraph faceL = faceGraph( { 0, 0 }, { 40, 36 } );
	vfh_BitImgConverter mL = bitImgConverter( rft_graph( { { 0, { 10, 12 } }, { 2, { 0, 0 } }, { 3, { 40, 36 } } } ) );
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, faceL ) ); } ).find( "void vfh_BitImgConverter::inProcess() const:\nreference graph has no eye nodes" ), std::string::npos );
	// corners in the wrong order give no image
	mL = bitImgConverter( faceGraph( { 40, 36 }, { 0, 0 } ) );
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, faceL ) ); } ).find( "output image size" ), std::string::npos );
	mL = bitImgConverter( faceL );
	mL.llcIdE = 9;
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, faceL ) ); } ).find( "no node with id 9" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vfh_BitImgConverter bL; bL = static_cast< const ebs_Object& >( faceL ); } ).find( "cannot convert class" ), std::string::npos );
}

TEST_F( PatchConverterTest, BitImageConverterStreams )
{
	vfh_BitImgConverter mL = bitImgConverter( faceGraph( { 0, 0 }, { 40, 36 } ) );
	mL.warpImageE = true;
	mL.storeGraphE = false;
	mL.minEyeDistanceE = 12.5f;
	mL.minConfidenceE = 0.25f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfh_BitImgConverter rL = fromData< vfh_BitImgConverter >( toText( mL, typeL ), typeL );
		EXPECT_EQ( toText( rL, typeL ), toText( mL, typeL ) );
		EXPECT_EQ( rL.filterRadiusE, 2 );
		EXPECT_EQ( rL.llcIdE, 3 );
		EXPECT_TRUE( rL.warpImageE );
		EXPECT_FALSE( rL.storeGraphE );
		EXPECT_FLOAT_EQ( rL.minConfidenceE, 0.25f );
	}
	// older data ends before the gates, which stay off
	std::string oldL = toText( mL );
	oldL = oldL.substr( 0, oldL.find( "min eye distance =" ) );
	const size_t versionL = oldL.find( "\n1.02\n" );
	ASSERT_NE( versionL, std::string::npos );
	oldL.replace( versionL, 6, "\n1.00\n" );
	const vfh_BitImgConverter rL = fromData< vfh_BitImgConverter >( oldL );
	EXPECT_EQ( rL.minEyeDistanceE, -1.0f );
	EXPECT_EQ( rL.minConfidenceE, -1.0f );
	EXPECT_EQ( rL.filterRadiusE, 2 );
	std::string newerL = toText( mL );
	newerL.replace( newerL.find( "\n1.02\n" ), 6, "\n1.03\n" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfh_BitImgConverter >( newerL ); } ), "" );
}

namespace
{
	/** eyes carrying group bit 0, a third node without it */
	egp_SpatialGraph patchGraph()
	{
		egp_SpatialGraph gL = rft_graph( { { 0, { 10, 12 } }, { 1, { 30, 12 } }, { 2, { 20, 30 } } } );
		gL.node( 0 ).groupBFE.bit( 0, true );
		gL.node( 1 ).groupBFE.bit( 0, true );
		gL.node( 2 ).groupBFE.bit( 0, false );
		return gL;
	}

	/** the 8 x 8 pixels from (x0A, y0A), mean removed, unit length */
	std::vector< double > unitPatch( const eim_ByteImage& imageA, int32 x0A, int32 y0A )
	{
		std::vector< double > vL;
		for( int32 yL = y0A; yL < y0A + 8; yL++ )
			for( int32 xL = x0A; xL < x0A + 8; xL++ ) vL.push_back( imageA.data()[ yL * imageA.width() + xL ] );
		double mL = 0.0, sL = 0.0;
		for( double xL : vL ) mL += xL / double( vL.size() );
		for( double& xL : vL )
		{
			xL -= mL;
			sL += xL * xL;
		}
		for( double& xL : vL ) xL /= std::sqrt( sL );
		return vL;
	}
}

TEST_F( PatchConverterTest, AdvancedConverterConcatenatesUnitPatchesOfTheGroup )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 11 );
	vfh_AdvancedConverter mL;
	mL.refGraphE = static_cast< const ebs_Object& >( patchGraph() );
	mL.eyeDistanceE = 20.0f;
	mL.patchWidthE = 8;
	mL.patchBitE = 0;
	const epi_CommonDCR outL = mL.in( carrier( imgL, patchGraph() ) ).out();
	const evc_IdCue& idL = static_cast< const evc_IdCue& >( outL.get( epi_MAIN_VISUAL_CUE ) );
	EXPECT_EQ( idL.idE, 5 );
	const evc_FloatCue& cueL = static_cast< const evc_FloatCue& >( *idL.cueCollectionRefE.ptr() );
	ASSERT_EQ( cueL.vecE.size(), 128 ) << "two 8 x 8 patches: the third node lacks the group bit";
	EXPECT_EQ( cueL.fermiCenterE, 0.0f );
	EXPECT_EQ( cueL.fermiFactorE, 4.0f );
	// the face lies where the reference expects it: the patches are the squares about the eyes
	const std::vector< double > leftL = unitPatch( imgL, 6, 8 ), rightL = unitPatch( imgL, 26, 8 );
	for( int32 iL = 0; iL < 64; iL++ )
	{
		EXPECT_NEAR( cueL.vecE[ iL ], leftL[ size_t( iL ) ], 1e-5 ) << iL;
		EXPECT_NEAR( cueL.vecE[ 64 + iL ], rightL[ size_t( iL ) ], 1e-5 ) << iL;
	}
	mL.patchBitE = -1;
	const epi_CommonDCR allL = mL.in( carrier( imgL, patchGraph() ) ).out();
	EXPECT_EQ( static_cast< const evc_FloatCue& >( *static_cast< const evc_IdCue& >( allL.get( epi_MAIN_VISUAL_CUE ) ).cueCollectionRefE.ptr() ).vecE.size(), 192 );
}

TEST_F( PatchConverterTest, AdvancedConverterErrorsAndStreams )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 11 );
	vfh_AdvancedConverter mL;
	mL.refGraphE = static_cast< const ebs_Object& >( patchGraph() );
	mL.eyeDistanceE = 20.0f;
	mL.patchBitE = 0;
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "patch width 0 is invalid" ), std::string::npos );
	mL.patchWidthE = 8;
	mL.patchBitE = 5;
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "no patch nodes" ), std::string::npos );
	mL.refGraphE = static_cast< const ebs_Object& >( rft_graph( { { 0, { 10, 12 } }, { 2, { 20, 30 } } } ) );
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "void vfh_AdvancedConverter::inProcess() const:\nreference graph has no eye nodes" ), std::string::npos );
	mL.refGraphE = static_cast< const ebs_Object& >( patchGraph() );
	mL.warpImageE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfh_AdvancedConverter rL = fromData< vfh_AdvancedConverter >( toText( mL, typeL ), typeL );
		EXPECT_EQ( toText( rL, typeL ), toText( mL, typeL ) );
		EXPECT_EQ( rL.patchWidthE, 8 );
		EXPECT_EQ( rL.patchBitE, 5 );
		EXPECT_TRUE( rL.warpImageE );
	}
}
