// The face converters that make bit image, patch vector and spectral templates.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "band_oracle.h"
#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "ets_FloatVec.h"
#include "vop_Init.h"
#include "vop_VectorMaps.h"
#include "recog_graph.h"
#include "vfh_BitCues.h"
#include "vfh_Converters.h"
#include "vfh_Init.h"
#include "vfr_Relators.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// SetUpTestSuite runs once before the first test of the suite. The second init call belongs to
	// the vector maps, which the spectral tests attach to their converter.
	class PatchConverterTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			vfh_init();
			vop_init();
		}
	};

	// Takes the low eight bits of std::mt19937, whose output sequence is fixed by the C++
	// standard, so a seed gives the same image on every platform. Pixels are written row after
	// row, at y * width + x.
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
		// Because the eyes are 20 apart and the converters are set to an eye distance of 20, a
		// reference built here is used at scale 1. The corners then give the crop size directly.
		return rft_graph( { { 0, { 10, 12 } }, { 1, { 30, 12 } }, { 2, ulcA }, { 3, llcA } } );
	}

	// The image id 5 is what the tests later look for as the id of the finished cue. Confidence is
	// a parameter for the sake of the quality gates.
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
		// The cast to ebs_Object selects the assignment that takes any object, so the graph can be
		// placed in the reference member.
		mL.refGraphE = static_cast< const ebs_Object& >( refA );
		mL.eyeDistanceE = 20.0f;
		mL.ulcIdE = 2;
		mL.llcIdE = 3;
		mL.filterRadiusE = 2;
		return mL;
	}

	// The converter wraps its template in an evc_IdCue, and both casts are unchecked. Use this
	// only where a bit image cue was made. The reference points into what the carrier holds, so
	// the carrier has to stay alive while it is used.
	const vfh_BitImgCue& bitImgCueOf( const epi_CommonDCR& carrierA )
	{
		const evc_IdCue& idL = static_cast< const evc_IdCue& >( carrierA.get( epi_MAIN_VISUAL_CUE ) );
		return static_cast< const vfh_BitImgCue& >( *idL.cueCollectionRefE.ptr() );
	}

	/** the bits that differ between two bit image cues of one size */
	int32 bitDifference( const vfh_BitImgCue& aA, const vfh_BitImgCue& bA )
	{
		// The loops run over the size of the first cue, so the caller must have made sure that the
		// second has the same size.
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
	// Copies the top left 40 x 36 pixels of the 64 wide image. The corner nodes at (0, 0) and (40,
	// 36) ask the converter for just this area.
	for( int32 yL = 0; yL < 36; yL++ )
		for( int32 xL = 0; xL < 40; xL++ ) cropL.data()[ yL * 40 + xL ] = imgL.data()[ yL * 64 + xL ];
	vfh_BitImgCue expectL;
	// The expected bits use the filter radius 2 that bitImgConverter also sets. The two must stay
	// equal for the comparison to mean anything.
	expectL.create( cropL, 2 );
	// Runs the four combinations of warping image and graph. With the face lying on the reference,
	// neither option should change the crop noticeably.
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
			// Warping interpolates, so a few bits may flip. The limit of 40 is less than 3 percent
			// of the 40 * 36 = 1440 bits.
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
	// The reference has an eye distance of 10 and the converter asks for 20, hence scale 2. The
	// corners are 20 x 16.7 apart and become 40 x 33.4, which is cut to 40 x 33.
	vfh_BitImgConverter mL = bitImgConverter( refL );
	mL.warpGraphE = false;
	// This face is the reference doubled and moved, for example (20, 20) to (30, 30) and (35,
	// 31.7) to (60, 53.4). It therefore fits the scaled reference without distortion.
	const egp_SpatialGraph faceL = rft_graph( { { 0, { 30, 30 } }, { 1, { 50, 30 } }, { 2, { 20, 20 } }, { 3, { 60, 53.4f } } } );
	const epi_CommonDCR outL = mL.in( carrier( imgL, faceL ) ).out();
	const vfh_BitImgCue& cueL = bitImgCueOf( outL );
	EXPECT_EQ( cueL.widthE, 40 );
	EXPECT_EQ( cueL.rows(), 33 ) << "33.4 truncated";
	ASSERT_FALSE( cueL.refGraphE.isEmpty() );
	const egp_SpatialGraph& gL = static_cast< const egp_SpatialGraph& >( *cueL.refGraphE.ptr() );
	// The stored graph uses the coordinates of the crop: the upper left corner node becomes the
	// origin, and the eyes are 20 apart.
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
	// Has the corner nodes but no eyes, so no eye distance can be measured. With that gate
	// switched on this counts as a failed gate, not as an error.
	const egp_SpatialGraph noEyesL = rft_graph( { { 2, { 0, 0 } }, { 3, { 40, 36 } } } );
	struct Case
	{
		float minConfidence, minEyeDistance, confidence;
		bool eyes, cue;
	};
	// The limits are inclusive: confidence 0.8 passes a limit of 0.8 and 0.79 does not, and an eye
	// distance of 20 passes 20.0 but not 20.5. A limit of -1 switches a gate off, so even
	// confidence 0 passes the first case.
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
		// A cue is already on the carrier, so its absence afterwards shows that a failed gate
		// removes an earlier cue and does not merely skip adding a new one.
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
	// Node 1 is missing from the reference, while the face on the carrier has both eyes. The error
	// is therefore about the reference.
	vfh_BitImgConverter mL = bitImgConverter( rft_graph( { { 0, { 10, 12 } }, { 2, { 0, 0 } }, { 3, { 40, 36 } } } ) );
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, faceL ) ); } ).find( "void vfh_BitImgConverter::inProcess() const:\nreference graph has no eye nodes" ), std::string::npos );
	// corners in the wrong order give no image
	mL = bitImgConverter( faceGraph( { 40, 36 }, { 0, 0 } ) );
	// With the corners exchanged, width and height come out as -40 and -36. This must end in an
	// error before any image is made.
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, faceL ) ); } ).find( "output image size" ), std::string::npos );
	mL = bitImgConverter( faceL );
	// Id 9 occurs in neither graph, and the message has to name it.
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
	// Cuts the text where the two gate fields begin. The version must be lowered as well, or the
	// reader would go on to look for them.
	oldL = oldL.substr( 0, oldL.find( "min eye distance =" ) );
	const size_t versionL = oldL.find( "\n1.02\n" );
	ASSERT_NE( versionL, std::string::npos );
	oldL.replace( versionL, 6, "\n1.00\n" );
	const vfh_BitImgConverter rL = fromData< vfh_BitImgConverter >( oldL );
	// The module was written with the limits 12.5 and 0.25, so reading -1 for both shows the
	// defaults. The filter radius lies before the cut and is still read.
	EXPECT_EQ( rL.minEyeDistanceE, -1.0f );
	EXPECT_EQ( rL.minConfidenceE, -1.0f );
	EXPECT_EQ( rL.filterRadiusE, 2 );
	std::string newerL = toText( mL );
	newerL.replace( newerL.find( "\n1.02\n" ), 6, "\n1.03\n" );
	// errorOf gives an empty text when nothing is thrown, so any message will do here. Data with a
	// higher version than the code knows has to be refused.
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
		// The bit is cleared explicitly, so the test does not rely on the state in which a new
		// node starts.
		gL.node( 2 ).groupBFE.bit( 0, false );
		return gL;
	}

	/** the 8 x 8 pixels from (x0A, y0A), mean removed, unit length */
	std::vector< double > unitPatch( const eim_ByteImage& imageA, int32 x0A, int32 y0A )
	{
		// Serves as an independent calculation of what the converter should put into its vector
		// for one node. The square must lie inside the image and must not be flat, since a
		// constant patch has length 0 and the last step would divide by it.
		std::vector< double > vL;
		for( int32 yL = y0A; yL < y0A + 8; yL++ )
			for( int32 xL = x0A; xL < x0A + 8; xL++ ) vL.push_back( imageA.data()[ yL * imageA.width() + xL ] );
		double mL = 0.0, sL = 0.0;
		for( double xL : vL ) mL += xL / double( vL.size() );
		for( double& xL : vL )
		{
			// The squares are summed after the mean has been removed, so sL is the squared length
			// of the centred patch and its root scales it to length 1.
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
	// Size 128 is 2 * 8 * 8. This is asserted before the loop because that reads up to element 64
	// + 63.
	ASSERT_EQ( cueL.vecE.size(), 128 ) << "two 8 x 8 patches: the third node lacks the group bit";
	EXPECT_EQ( cueL.fermiCenterE, 0.0f );
	EXPECT_EQ( cueL.fermiFactorE, 4.0f );
	// the face lies where the reference expects it: the patches are the squares about the eyes
	const std::vector< double > leftL = unitPatch( imgL, 6, 8 ), rightL = unitPatch( imgL, 26, 8 );
	// An 8 wide patch begins 4 pixels before its node: the eye at (10, 12) gives the square from
	// (6, 8), the one at (30, 12) the square from (26, 8). The patches follow each other in node
	// order, so elements 64 to 127 belong to the right eye.
	for( int32 iL = 0; iL < 64; iL++ )
	{
		EXPECT_NEAR( cueL.vecE[ iL ], leftL[ size_t( iL ) ], 1e-5 ) << iL;
		EXPECT_NEAR( cueL.vecE[ 64 + iL ], rightL[ size_t( iL ) ], 1e-5 ) << iL;
	}
	// A patch bit of -1 takes all nodes whatever their group bits, so the vector grows to 3 * 64 =
	// 192 elements.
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
	// The patch width was not set, and its starting value 0 is refused rather than giving an empty
	// vector.
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "patch width 0 is invalid" ), std::string::npos );
	mL.patchWidthE = 8;
	// No node of patchGraph has bit 5 set by the test, so the selection is empty. That is an error
	// too, not a cue of length 0.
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

namespace
{
	/** Fourier band vectors at the two eyes (group bit 0) of patchGraph, 16 x 16 patches, float sub-cues */
	vfh_Converter spectralConverter()
	{
		// Image warping is off so that patches hold unaltered pixels, which the tests can cut out
		// themselves. With cueBitsE = 32 the sub-cues are plain float vectors, the form that
		// part() needs.
		vfh_Converter mL;
		mL.refGraphE = static_cast< const ebs_Object& >( patchGraph() );
		mL.eyeDistanceE = 20.0f;
		mL.patchWidthE = 16;
		mL.patchBitE = 0;
		mL.warpImageE = false;
		mL.cueBitsE = 32;
		return mL;
	}

	ebs_FloatArr floats( std::initializer_list< float > valuesA )
	{
		ebs_FloatArr aL;
		for( float vL : valuesA ) aL.append( vL );
		return aL;
	}

	const evc_Cue& cueOf( const epi_CommonDCR& carrierA )
	{
		const evc_IdCue& idL = static_cast< const evc_IdCue& >( carrierA.get( epi_MAIN_VISUAL_CUE ) );
		return static_cast< const evc_Cue& >( *idL.cueCollectionRefE.ptr() );
	}

	// The cast is unchecked, so this suits only converters that leave createBitVecArrCueE off.
	const vfr_SivCue& sivOf( const epi_CommonDCR& carrierA ) { return static_cast< const vfr_SivCue& >( cueOf( carrierA ) ); }

	// Valid only for float sub-cues. With other values of cueBitsE the entries are of another
	// class and have to be cast accordingly.
	const ets_FloatVec& part( const vfr_SivCue& cueA, int32 iA ) { return static_cast< const ets_FloatVec& >( *cueA.vecArrE[ iA ].ptr() ); }

	double length( const ets_FloatVec& vA )
	{
		// Sums in double, so that rounding stays well below the 1e-6 tolerances of the tests.
		double sL = 0.0;
		for( int32 iL = 0; iL < vA.size(); iL++ ) sL += double( vA[ iL ] ) * vA[ iL ];
		return std::sqrt( sL );
	}

	/** the pixels of the side nA square from (x0A, y0A) row after row */
	ets_FloatVec square( const eim_ByteImage& imageA, int32 x0A, int32 y0A, int32 nA )
	{
		// The caller must keep the whole square inside the image, as there is no bounds check. The
		// rows are packed without gaps, in the order the oracle gets them.
		ets_FloatVec vL( nA * nA );
		for( int32 yL = 0; yL < nA; yL++ )
			for( int32 xL = 0; xL < nA; xL++ ) vL[ yL * nA + xL ] = imageA.data()[ ( y0A + yL ) * imageA.width() + x0A + xL ];
		return vL;
	}

	/** ten landmarks spread over a 64 x 64 face, eyes 20 apart */
	egp_SpatialGraph tenLandmarks()
	{
		// The outermost coordinates are 12 and 48, so patches of width 8 stay inside the 80 x 80
		// images of the test that uses this graph.
		return rft_graph( { { 0, { 20, 20 } }, { 1, { 40, 20 } }, { 2, { 12, 12 } }, { 3, { 30, 12 } }, { 4, { 48, 12 } },
		                    { 5, { 14, 34 } }, { 6, { 30, 30 } }, { 7, { 46, 34 } }, { 8, { 22, 46 } }, { 9, { 38, 46 } } } );
	}

	vfh_Converter tenLandmarkConverter()
	{
		vfh_Converter mL;
		mL.refGraphE = static_cast< const ebs_Object& >( tenLandmarks() );
		mL.eyeDistanceE = 20.0f;
		mL.patchWidthE = 8;
		// All ten nodes are taken. The graph sets no group bits, so the selection must not depend
		// on them.
		mL.patchBitE = -1;
		mL.warpImageE = false;
		mL.cueBitsE = 32;
		return mL;
	}
}

TEST_F( PatchConverterTest, SpectralConverterBandVectorsMatchNumpy )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 11 );
	vfh_Converter mL = spectralConverter();
	// Covers both forms of a band limit: an array gives one value per landmark, here 0.5 and 1.0,
	// while a single float object, as for the upper limit, applies to all landmarks.
	mL.fMinE = static_cast< const ebs_Object& >( floats( { 0.5f, 1.0f } ) );
	mL.fMaxE = static_cast< const ebs_Object& >( ebs_FloatObj( 2.5f ) );
	mL.cueFormatIdE = 77;
	const epi_CommonDCR outL = mL.in( carrier( imgL, patchGraph() ) ).out();
	EXPECT_EQ( static_cast< const evc_IdCue& >( outL.get( epi_MAIN_VISUAL_CUE ) ).idE, 5 );
	const vfr_SivCue& cueL = sivOf( outL );
	EXPECT_EQ( cueL.idE, 77 );
	EXPECT_EQ( cueL.fermiCenterE, 0.5f );
	EXPECT_EQ( cueL.fermiFactorE, 4.0f );
	ASSERT_EQ( cueL.vecArrE.size(), 2 ) << "the third node lacks the group bit";
	EXPECT_EQ( cueL.statusArrE.size(), 0 );
	// the face lies where the reference expects it: the patches are the 16 x 16 squares about the eyes
	const int32 x0L[ 2 ] = { 2, 22 };
	const float fMinL[ 2 ] = { 0.5f, 1.0f };
	for( int32 iL = 0; iL < 2; iL++ )
	{
		const std::vector< float > expectL = fd2Oracle( square( imgL, x0L[ iL ], 4, 16 ), 16, 16, fMinL[ iL ], 2.5f );
		// The oracle gives an empty result when it cannot run. The test then fails visibly instead
		// of passing without a comparison.
		ASSERT_FALSE( expectL.empty() ) << "python3 with numpy is needed";
		const ets_FloatVec& vL = part( cueL, iL );
		ASSERT_EQ( vL.size(), int32( expectL.size() ) ) << "landmark " << iL;
		for( int32 kL = 0; kL < vL.size(); kL++ ) EXPECT_NEAR( vL[ kL ], expectL[ size_t( kL ) ], 2e-5 ) << "landmark " << iL << " element " << kL;
	}
	EXPECT_LT( part( cueL, 1 ).size(), part( cueL, 0 ).size() ) << "a higher lower limit leaves fewer frequencies";
}

TEST_F( PatchConverterTest, SpectralConverterBandLimitsAndPatchSides )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 4 );
	vfh_Converter mL = spectralConverter();
	EXPECT_EQ( mL.fMin( 3 ), 0.0f );
	EXPECT_EQ( mL.fMax( 3 ), 6.2831855f );
	EXPECT_EQ( mL.eer( 3 ), 0.0f );
	EXPECT_EQ( mL.thr( 3 ), 0.0f );
	// unset limits take the whole upper half: 8 rows of 16
	const epi_CommonDCR allL = mL.in( carrier( imgL, patchGraph() ) ).out();
	// Without limits a 16 x 16 patch gives 8 * 16 = 128 values.
	EXPECT_EQ( part( sivOf( allL ), 0 ).size(), 128 );
	// an odd width cuts the same 16 x 16 patches
	mL.warpImageE = true;
	// Image warping is on for both widths, so the two cues differ in nothing but the patch width
	// setting. The values must then be equal to the last bit.
	const vfr_SivCue evenL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	mL.patchWidthE = 17;
	const vfr_SivCue oddL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	ASSERT_EQ( oddL.vecArrE.size(), 2 );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		ASSERT_EQ( part( oddL, iL ).size(), 128 );
		for( int32 kL = 0; kL < 128; kL++ ) EXPECT_EQ( part( oddL, iL )[ kL ], part( evenL, iL )[ kL ] );
	}
	// the transform takes square sides of a power of two from 8
	mL.patchWidthE = 12;
	// Width 12 is even and large enough but not a power of two. Width 6 below fails the lower
	// bound of 8 with a different message.
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "power of 2" ), std::string::npos );
	mL.patchWidthE = 6;
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "width < 8" ), std::string::npos );
}

TEST_F( PatchConverterTest, SpectralConverterKeepsTheLandmarksOfLowestErrorRate )
{
	const eim_ByteImage imgL = noiseImage( 80, 80, 9 );
	// The same ten rates are given to the converter below as eerE. Both lists have to be changed
	// together.
	const std::vector< float > eerL = { 0.3f, 0.1f, 0.45f, 0.2f, 0.05f, 0.4f, 0.35f, 0.25f, 0.15f, 0.32f };
	vfh_Converter mL = tenLandmarkConverter();
	// All ten vectors, made before any selection, serve as the reference for the selected ones
	// further down.
	const vfr_SivCue allL = sivOf( mL.in( carrier( imgL, tenLandmarks() ) ).out() );
	ASSERT_EQ( allL.vecArrE.size(), 10 );
	for( int32 iL = 0; iL < 10; iL++ ) EXPECT_FLOAT_EQ( allL.wgtArrE[ iL ], 0.1f ) << "eer unset: equal weights";
	mL.eerE = static_cast< const ebs_Object& >( floats( { 0.3f, 0.1f, 0.45f, 0.2f, 0.05f, 0.4f, 0.35f, 0.25f, 0.15f, 0.32f } ) );
	// Each threshold equals its landmark's index, so a threshold in the cue tells which landmark
	// it came from.
	mL.thrE = static_cast< const ebs_Object& >( floats( { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f } ) );
	struct Case
	{
		int32 cueVectors;
		std::vector< int32 > kept;
	};
	// With three vectors the kept landmarks are ordered by rising error rate: 0.05 (4), 0.1 (1),
	// 0.15 (8). When the limit is reached or exceeded, or is -1, nothing is sorted and the graph's
	// order stays.
	const Case casesL[] = { { 3, { 4, 1, 8 } }, { 10, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, { 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
	                        { -1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } } };
	for( const Case& cL : casesL )
	{
		mL.cueVectorsE = cL.cueVectors;
		const vfr_SivCue cueL = sivOf( mL.in( carrier( imgL, tenLandmarks() ) ).out() );
		ASSERT_EQ( cueL.vecArrE.size(), int32( cL.kept.size() ) ) << cL.cueVectors;
		double sumL = 0.0;
		for( int32 iL : cL.kept )
		{
			const double eL = eerL[ size_t( iL ) ];
			// The weight for rate e is ( 0.5 - e )^2 / ( e * ( 1 - e ) ), divided by the sum over
			// the kept landmarks. For 0.05, 0.1 and 0.15 the raw values are about 4.26, 1.78 and
			// 0.96, which become 0.61, 0.25 and 0.14.
			sumL += ( 0.5 - eL ) * ( 0.5 - eL ) / ( eL * ( 1.0 - eL ) );
		}
		for( size_t jL = 0; jL < cL.kept.size(); jL++ )
		{
			const int32 iL = cL.kept[ jL ];
			const double eL = eerL[ size_t( iL ) ];
			// The vectors, weights, thresholds and keptE share one order, so position jL means the
			// same landmark in all four.
			EXPECT_EQ( mL.keptE[ jL ], iL ) << cL.cueVectors;
			EXPECT_NEAR( cueL.wgtArrE[ int32( jL ) ], ( 0.5 - eL ) * ( 0.5 - eL ) / ( eL * ( 1.0 - eL ) ) / sumL, 1e-6 ) << cL.cueVectors << " " << jL;
			EXPECT_EQ( cueL.thrArrE[ int32( jL ) ], float( iL ) );
			const ets_FloatVec& vL = part( cueL, int32( jL ) );
			ASSERT_EQ( vL.size(), part( allL, iL ).size() );
			for( int32 kL = 0; kL < vL.size(); kL++ ) EXPECT_EQ( vL[ kL ], part( allL, iL )[ kL ] );
		}
	}
	// rates that give no usable weights fall back to equal ones
	mL.cueVectorsE = -1;
	// A rate of 0.5 for every landmark makes all weights 0 and so their sum. A rate of 1 divides
	// by 0, and 1.5 makes the denominator negative. In all three cases each landmark gets 1 / 10.
	for( float badL : { 0.5f, 1.0f, 1.5f } )
	{
		mL.eerE = static_cast< const ebs_Object& >( ebs_FloatObj( badL ) );
		const vfr_SivCue cueL = sivOf( mL.in( carrier( imgL, tenLandmarks() ) ).out() );
		for( int32 iL = 0; iL < 10; iL++ ) EXPECT_FLOAT_EQ( cueL.wgtArrE[ iL ], 0.1f ) << badL;
	}
	// one rate of 0.5 among others only takes that landmark's weight away
	mL.eerE = static_cast< const ebs_Object& >( floats( { 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f } ) );
	const vfr_SivCue halfL = sivOf( mL.in( carrier( imgL, tenLandmarks() ) ).out() );
	// At 0.5 the numerator is 0, so this landmark contributes nothing. The other nine have equal
	// raw weights and share the total, 1 / 9 each.
	EXPECT_EQ( halfL.wgtArrE[ 0 ], 0.0f );
	EXPECT_FLOAT_EQ( halfL.wgtArrE[ 1 ], 1.0f / 9.0f );
}

TEST_F( PatchConverterTest, SpectralConverterNormalisationAndMaps )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 21 );
	vfh_Converter mL = spectralConverter();
	const vfr_SivCue unitL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	for( int32 iL = 0; iL < 2; iL++ ) EXPECT_NEAR( length( part( unitL, iL ) ), 1.0, 1e-6 );
	// without normalising the vectors keep their directions and relative lengths at a mean length of 1
	mL.normalizeE = false;
	const vfr_SivCue rawL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	const double l0L = length( part( rawL, 0 ) ), l1L = length( part( rawL, 1 ) );
	// One common factor scales both vectors so that their mean length is 1. The difference between
	// the lengths survives, unlike in unit normalisation.
	EXPECT_NEAR( ( l0L + l1L ) / 2.0, 1.0, 1e-6 );
	EXPECT_GT( std::fabs( l0L - l1L ), 1e-3 ) << "the two eyes' spectra differ in energy";
	// Dividing each raw vector by its own length must give the normalised one, which shows that
	// the two modes differ in scale only.
	for( int32 iL = 0; iL < 2; iL++ )
		for( int32 kL = 0; kL < part( rawL, iL ).size(); kL++ )
			EXPECT_NEAR( part( rawL, iL )[ kL ] / length( part( rawL, iL ) ), part( unitL, iL )[ kL ], 1e-6 );
	// a flat face has no spectrum: the vectors stay zero instead of being divided by a zero length
	eim_ByteImage flatL( 64, 64, true );
	// A constant image leaves zero vectors. Both modes divide by a length, individual or mean, so
	// each of them has to cope with 0 and must not produce NaN.
	for( int32 iL = 0; iL < 64 * 64; iL++ ) flatL.data()[ iL ] = 90;
	for( bool normalizeL : { false, true } )
	{
		mL.normalizeE = normalizeL;
		const vfr_SivCue flatCueL = sivOf( mL.in( carrier( flatL, patchGraph() ) ).out() );
		for( int32 iL = 0; iL < 2; iL++ )
		{
			ASSERT_EQ( part( flatCueL, iL ).size(), 128 );
			for( int32 kL = 0; kL < 128; kL++ ) EXPECT_EQ( part( flatCueL, iL )[ kL ], 0.0f ) << normalizeL;
		}
	}
	// zero average
	mL.normalizeE = true;
	mL.zeroAvgE = true;
	const vfr_SivCue zeroL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		double sL = 0.0;
		for( int32 kL = 0; kL < part( zeroL, iL ).size(); kL++ ) sL += part( zeroL, iL )[ kL ];
		EXPECT_NEAR( sL, 0.0, 1e-5 );
		// The length is still 1 after the mean has been removed, so centring comes before
		// normalising. In the other order it would fall below 1.
		EXPECT_NEAR( length( part( zeroL, iL ) ), 1.0, 1e-6 );
	}
	// the shared map, then landmark i's map, then the first sub dim elements, then unit length
	mL.zeroAvgE = false;
	vop_SubVecMap dropFirstL;
	dropFirstL.offsE = 1;
	mL.uniMapE = static_cast< const ebs_Object& >( dropFirstL );
	ebs_ObjectArr mapsL;
	for( int32 iL = 0; iL < 2; iL++ )
	{
		vop_SubVecMap sL;
		// Landmark 0 skips nothing more and landmark 1 skips two more elements, so the result
		// shows which map was used for which landmark.
		sL.offsE = 2 * iL;
		mapsL.append() = static_cast< const ebs_Object& >( sL );
	}
	mL.vectorMapArrE = static_cast< const ebs_Object& >( mapsL );
	mL.subDimE = 20;
	const vfr_SivCue mappedL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		const ets_FloatVec& vL = part( mappedL, iL );
		ASSERT_EQ( vL.size(), 20 );
		ets_FloatVec expectL( 20 );
		// The offsets add up: landmark 0 starts at element 1 and landmark 1 at 1 + 2 = 3, each
		// with 20 elements. The already normalised vector can serve as source because a common
		// factor drops out when the excerpt is scaled to length 1.
		for( int32 kL = 0; kL < 20; kL++ ) expectL[ kL ] = part( unitL, iL )[ 1 + 2 * iL + kL ];
		const double lL = length( expectL );
		for( int32 kL = 0; kL < 20; kL++ ) EXPECT_NEAR( vL[ kL ], expectL[ kL ] / lL, 1e-6 ) << iL << " " << kL;
	}
	// a sub dim beyond the length keeps all
	mL.subDimE = 1000;
	// 127 is the full 128 less the element dropped by the shared map; landmark 0's own map has
	// offset 0 and drops nothing.
	EXPECT_EQ( part( sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() ), 0 ).size(), 127 );
	// a map array without a map for the second landmark
	mapsL.size( 1 );
	mL.vectorMapArrE = static_cast< const ebs_Object& >( mapsL );
	EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( "landmark 1 has none" ), std::string::npos );
}

TEST_F( PatchConverterTest, SpectralConverterSubCueForms )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 5 );
	vfh_Converter mL = spectralConverter();
	// With the mean removed, a vector that is not zero has values of both signs, so the sign bits
	// checked below carry information.
	mL.zeroAvgE = true;
	const vfr_SivCue floatL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	mL.cueBitsE = 1;
	const vfr_SivCue bitsL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	mL.cueBitsE = 4;
	const vfr_SivCue compactL = sivOf( mL.in( carrier( imgL, patchGraph() ) ).out() );
	for( int32 iL = 0; iL < 2; iL++ )
	{
		const ets_FloatVec& fL = part( floatL, iL );
		const vfh_BitCue& bL = static_cast< const vfh_BitCue& >( *bitsL.vecArrE[ iL ].ptr() );
		ASSERT_EQ( bL.sizeE, fL.size() );
		// Element k is bit k % 32 of word k / 32, so element 33 is bit 1 of word 1. The bit is set
		// for values above 0; zero itself gives 0.
		for( int32 kL = 0; kL < fL.size(); kL++ ) EXPECT_EQ( ( bL.words()[ kL / 32 ] >> ( kL % 32 ) ) & 1u, fL[ kL ] > 0.0f ? 1u : 0u ) << kL;
		const ets_CompactVec& cL = static_cast< const ets_CompactVec& >( *compactL.vecArrE[ iL ].ptr() );
		ets_FloatVec dL;
		cL.decode( dL );
		ASSERT_EQ( dL.size(), fL.size() );
		float maxL = 0.0f;
		for( int32 kL = 0; kL < fL.size(); kL++ ) maxL = std::max( maxL, std::fabs( fL[ kL ] ) );
		// Four bits store coarse steps scaled to the largest magnitude. The decoded value may be
		// off by a seventh of it, for example by 0.05 with a maximum of 0.35.
		for( int32 kL = 0; kL < fL.size(); kL++ ) EXPECT_NEAR( dL[ kL ], fL[ kL ], maxL / 7.0f ) << kL;
	}
	// the bit-vector template of the bit sub-cues
	mL.cueBitsE = 1;
	mL.createBitVecArrCueE = true;
	mL.fermiFactorE = 3.0f;
	mL.eerE = static_cast< const ebs_Object& >( floats( { 0.1f, 0.3f } ) );
	const epi_CommonDCR outL = mL.in( carrier( imgL, patchGraph() ) ).out();
	// The class id is asserted before the cast, because the option changes the class of the
	// template and static_cast would not notice a wrong one.
	ASSERT_EQ( cueOf( outL ).classId().idE, uint32( vfh_BitVecArrCue_ID ) );
	const vfh_BitVecArrCue& arrL = static_cast< const vfh_BitVecArrCue& >( cueOf( outL ) );
	EXPECT_EQ( arrL.sizeE, 2 );
	EXPECT_EQ( arrL.subSizeE, part( floatL, 0 ).size() );
	EXPECT_EQ( arrL.fermiFactorE, 3.0f );
	// The same rule as for the weights above: 0.4^2 / ( 0.1 * 0.9 ) and 0.2^2 / ( 0.3 * 0.7 ),
	// about 1.78 and 0.19. Scaled to sum 1 they give about 0.90 and 0.10.
	const double w0L = 0.16 / 0.09, w1L = 0.04 / 0.21;
	EXPECT_NEAR( arrL.wgtArrE[ 0 ], w0L / ( w0L + w1L ), 1e-6 );
	// The template stores the landmarks one behind the other in blocks of blockSizeE words, so the
	// second landmark starts at index blockSizeE.
	for( int32 jL = 0; jL < arrL.blockSizeE; jL++ )
		EXPECT_EQ( uint32( arrL.dataE[ arrL.blockSizeE + jL ] ), static_cast< const vfh_BitCue& >( *bitsL.vecArrE[ 1 ].ptr() ).words()[ jL ] );
	// which needs bit sub-cues; the carrier's earlier cue stays
	mL.cueBitsE = 32;
	epi_CommonDCR inL = carrier( imgL, patchGraph() );
	inL.set( epi_MAIN_VISUAL_CUE, evc_IdCue() );
	EXPECT_NE( errorOf( [ & ] { mL.in( inL ); } ).find( "objectA (vfr_SivCue) contains unhandled cues (vfh_BitCue expected)" ), std::string::npos );
	// The call threw and returned nothing, so the test looks at the carrier held by the module
	// itself.
	EXPECT_TRUE( mL.commonDCRE.contains( epi_MAIN_VISUAL_CUE ) );
}

TEST_F( PatchConverterTest, SpectralConverterErrorsAndGates )
{
	const eim_ByteImage imgL = noiseImage( 64, 64, 5 );
	struct Case
	{
		const char* what;
		// A plain function pointer is enough because the lambdas capture nothing. Each one spoils
		// a single setting of an otherwise working converter.
		void ( *set )( vfh_Converter& );
		const char* error;
	};
	const Case casesL[] = {
		{ "region analyzer", []( vfh_Converter& mA ) { mA.regionAnalyzerE = static_cast< const ebs_Object& >( ebs_IntObj( 1 ) ); },
		  "void vfh_Converter::inProcess() const:\nregion analyzer is no int32er supported" },
		{ "f min kind", []( vfh_Converter& mA ) { mA.fMinE = static_cast< const ebs_Object& >( ebs_IntObj( 1 ) ); },
		  "float vfh_Converter::fMin( int32 indexA ) const: fMinE is invalid" },
		{ "f max kind", []( vfh_Converter& mA ) { mA.fMaxE = static_cast< const ebs_Object& >( ebs_IntObj( 1 ) ); },
		  "float vfh_Converter::fMax( int32 indexA ) const: fMaxE is invalid" },
		{ "eer kind", []( vfh_Converter& mA ) { mA.eerE = static_cast< const ebs_Object& >( ebs_IntObj( 1 ) ); },
		  "float vfh_Converter::eer( int32 indexA ) const: eerE is invalid" },
		{ "thr kind", []( vfh_Converter& mA ) { mA.thrE = static_cast< const ebs_Object& >( ebs_IntObj( 1 ) ); },
		  "float vfh_Converter::thr( int32 indexA ) const: thrE is invalid" },
		{ "thr short", []( vfh_Converter& mA ) { mA.thrE = static_cast< const ebs_Object& >( floats( { 1.0f } ) ); },
		  "float vfh_Converter::thr( int32 indexA ) const: index 1 out of range" },
		{ "no eyes", []( vfh_Converter& mA ) { mA.refGraphE = static_cast< const ebs_Object& >( rft_graph( { { 0, { 10, 12 } }, { 2, { 20, 30 } } } ) ); },
		  "void vfh_Converter::inProcess() const:\nreference graph has no eye nodes" },
		{ "cue bits", []( vfh_Converter& mA ) { mA.cueBitsE = 0; }, "bitsA > 16 or bitsA < 2 not supported" },
		{ "sub dim", []( vfh_Converter& mA ) { mA.subDimE = -2; }, "sub dim -2 is invalid" },
		{ "cue vectors", []( vfh_Converter& mA ) { mA.cueVectorsE = -2; }, "cue vectors -2 is invalid" },
	};
	for( const Case& cL : casesL )
	{
		// A new converter for each case, so one spoilt setting cannot cause the error expected for
		// the next.
		vfh_Converter mL = spectralConverter();
		cL.set( mL );
		EXPECT_NE( errorOf( [ & ] { mL.in( carrier( imgL, patchGraph() ) ); } ).find( cL.error ), std::string::npos ) << cL.what;
	}
	// failing gates remove the cue without error, the confidence gate first
	const egp_SpatialGraph noEyesL = rft_graph( { { 2, { 20, 30 } } } );
	vfh_Converter mL = spectralConverter();
	mL.minConfidenceE = 0.8f;
	// Confidence 0.79 lies just below the limit of 0.8. The cue placed beforehand has to be gone
	// afterwards.
	epi_CommonDCR inL = carrier( imgL, patchGraph(), 0.79f );
	inL.set( epi_MAIN_VISUAL_CUE, evc_IdCue() );
	EXPECT_FALSE( mL.in( inL ).out().contains( epi_MAIN_VISUAL_CUE ) );
	mL.minConfidenceE = -1.0f;
	mL.minEyeDistanceE = 10.0f;
	// A graph without eyes is tolerated on the carrier when the eye distance gate is on: the gate
	// fails and no cue is made. Missing eyes in the reference graph are an error instead.
	EXPECT_FALSE( mL.in( carrier( imgL, noEyesL ) ).out().contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_TRUE( mL.in( carrier( imgL, patchGraph() ) ).out().contains( epi_MAIN_VISUAL_CUE ) );
	EXPECT_NE( errorOf( [ & ] { vfh_Converter bL; bL = static_cast< const ebs_Object& >( noEyesL ); } ).find( "ebs_Object& vfh_Converter::operator=( const ebs_Object& objectA ) : cannot convert class" ), std::string::npos );
}

TEST_F( PatchConverterTest, SpectralConverterStreamsEveryVersion )
{
	// The settings changed here differ from the defaults, so a field lost in writing or reading
	// cannot go unnoticed in the checks below.
	vfh_Converter mL = spectralConverter();
	mL.fMinE = static_cast< const ebs_Object& >( ebs_FloatObj( 0.25f ) );
	mL.fMaxE = static_cast< const ebs_Object& >( floats( { 2.0f, 3.0f } ) );
	mL.eerE = static_cast< const ebs_Object& >( floats( { 0.1f, 0.2f } ) );
	mL.subDimE = 30;
	mL.cueVectorsE = 1;
	mL.zeroAvgE = true;
	mL.normalizeE = false;
	mL.cueBitsE = 1;
	mL.cueFormatIdE = 12;
	mL.fermiCenterE = 0.25f;
	mL.fermiFactorE = 6.0f;
	mL.minEyeDistanceE = 15.0f;
	mL.minConfidenceE = 0.5f;
	mL.createBitVecArrCueE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfh_Converter rL = fromData< vfh_Converter >( toText( mL, typeL ), typeL );
		EXPECT_EQ( toText( rL, typeL ), toText( mL, typeL ) );
		EXPECT_EQ( rL.fMax( 1 ), 3.0f );
		// fMinE holds a single value, so index 1 gives the same 0.25 as any other. fMaxE is an
		// array, and index 1 picks its second element.
		EXPECT_EQ( rL.fMin( 1 ), 0.25f );
		EXPECT_TRUE( rL.createBitVecArrCueE );
	}
	// older data: the fields added later are left out and keep their defaults
	const std::string textL = toText( mL );
	ASSERT_NE( textL.find( "\n1.08\n" ), std::string::npos );
	// Lists for each version the labels that came with it. A new stream version needs an entry
	// here, as well as new version numbers in the loop and in the replaced text.
	const std::vector< std::pair< int32, std::vector< std::string > > > addedL = {
		{ 101, { "warp image =" } }, { 102, { "uni map =" } }, { 103, { "zero avg =", "normalize =" } },
		{ 104, { "sub dim =", "fermi center =", "fermi factor =" } }, { 105, { "region analyzer =" } }, { 106, { "min eye distance =" } },
		{ 107, { "cue vectors =" } }, { 108, { "min confidence =", "create bit vec arr cue =" } } };
	for( int32 versionL = 100; versionL <= 108; versionL++ )
	{
		std::string oldL = textL;
		for( const auto& aL : addedL )
			if( aL.first > versionL )
				for( const std::string& labelL : aL.second )
				{
					const size_t atL = oldL.find( labelL );
					ASSERT_NE( atL, std::string::npos ) << labelL;
					// Goes back to the start of the label's line and erases through its newline,
					// including whatever precedes the label. Each listed field must therefore be
					// written on a line of its own.
					const size_t startL = oldL.rfind( '\n', atL ) + 1;
					oldL.erase( startL, oldL.find( '\n', atL ) + 1 - startL );
				}
		char verL[ 16 ];
		// Turns 105 into 1.05; the two digits with a leading zero match the way the version is
		// written. The newlines around it keep the replacement from hitting a number elsewhere in
		// the text.
		snprintf( verL, sizeof( verL ), "\n%d.%02d\n", versionL / 100, versionL % 100 );
		oldL.replace( oldL.find( "\n1.08\n" ), 6, verL );
		const vfh_Converter rL = fromData< vfh_Converter >( oldL );
		// False was written and true is the default, so true means the field was not read. The
		// comparisons below work the same way, each switching at the version that introduced its
		// field.
		EXPECT_EQ( rL.warpImageE, versionL < 101 ) << versionL;
		EXPECT_EQ( rL.zeroAvgE, versionL >= 103 ) << versionL;
		EXPECT_EQ( rL.normalizeE, versionL < 103 ) << versionL;
		EXPECT_EQ( rL.subDimE, versionL >= 104 ? 30 : -1 ) << versionL;
		EXPECT_EQ( rL.fermiCenterE, versionL >= 104 ? 0.25f : 0.5f ) << versionL;
		EXPECT_EQ( rL.fermiFactorE, versionL >= 104 ? 6.0f : 4.0f ) << versionL;
		EXPECT_EQ( rL.minEyeDistanceE, versionL >= 106 ? 15.0f : -1.0f ) << versionL;
		EXPECT_EQ( rL.cueVectorsE, versionL >= 107 ? 1 : -1 ) << versionL;
		EXPECT_EQ( rL.minConfidenceE, versionL >= 108 ? 0.5f : -1.0f ) << versionL;
		EXPECT_EQ( rL.createBitVecArrCueE, versionL >= 108 ) << versionL;
		// The last three fields appear in no entry of the list. They belong to version 1.00 and
		// must be read in all nine versions.
		EXPECT_EQ( rL.cueBitsE, 1 ) << versionL;
		EXPECT_EQ( rL.cueFormatIdE, 12 ) << versionL;
		EXPECT_EQ( rL.eer( 1 ), 0.2f ) << versionL;
	}
	std::string newerL = textL;
	newerL.replace( newerL.find( "\n1.08\n" ), 6, "\n1.09\n" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfh_Converter >( newerL ); } ), "" );
	// cut data is refused
	EXPECT_NE( errorOf( [ & ] { fromData< vfh_Converter >( textL.substr( 0, textL.find( "cue bits =" ) ) ); } ), "" );
	// the factory makes it from its class id, with the defaults
	std::unique_ptr< ebs_Object > madeL( vfh_create( vfh_Converter_ID ) );
	ASSERT_NE( madeL, nullptr );
	const vfh_Converter& dL = static_cast< const vfh_Converter& >( *madeL );
	EXPECT_EQ( dL.patchBitE, 0 );
	EXPECT_TRUE( dL.warpImageE );
	EXPECT_TRUE( dL.normalizeE );
	EXPECT_EQ( dL.subDimE, -1 );
	// A converter fresh from the factory cannot make a cue yet: 0 cue bits are refused when
	// processing, as the error cases above show, so cueBitsE has to be set first.
	EXPECT_EQ( dL.cueBitsE, 0 );
	EXPECT_EQ( dL.fermiCenterE, 0.5f );
	EXPECT_EQ( dL.fermiFactorE, 4.0f );
}
