// Example templates of one real face: the bit image cue drawn beside the face it was binarised
// from, and one template of each exported kind written as hex words. Both files go into the build
// folder and are read back and checked.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "evc_CueArr.h"
#include "photo.h"
#include "recog_graph.h"
#include "vfh_BitCues.h"
#include "vfh_Converters.h"
#include "vfh_Init.h"
#include "vfh_Twins.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_Fused.h"
#include "vfr_Relators.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vqc_Quantizer.h"
#include "vision_test_util.h"

namespace
{
	class TemplateExamplesTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			vfh_init();
			vqc_init();
		}
	};

	// the eye centres found by OpenCV's eye cascade in the sample photo
	const ets_Float2DVec photoEyesG[ 2 ] = { { 202.0f, 101.0f }, { 245.5f, 103.5f } };

	/** the reference face: eyes 32 apart, a frame of 80 x 96 from corner node 2 to corner node 3,
	 *  the eyes in group bit 0 */
	egp_SpatialGraph referenceFace()
	{
		egp_SpatialGraph gL = rft_graph( { { 0, { 24, 36 } }, { 1, { 56, 36 } }, { 2, { 0, 0 } }, { 3, { 80, 96 } } } );
		for( int32 iL = 0; iL < 4; iL++ ) gL.node( iL ).groupBFE.bit( 0, iL < 2 );
		return gL;
	}

	/** the reference placed on the photo by the similarity that takes its eyes onto the found ones */
	egp_SpatialGraph photoFace()
	{
		egp_SpatialGraph gL = referenceFace();
		const ets_Float3DVec r0L = gL.node( 0 ).posE, r1L = gL.node( 1 ).posE;
		const float rxL = r1L.x - r0L.x, ryL = r1L.y - r0L.y;
		const float pxL = photoEyesG[ 1 ].x - photoEyesG[ 0 ].x, pyL = photoEyesG[ 1 ].y - photoEyesG[ 0 ].y;
		// (px + i py) / (rx + i ry) as a complex factor
		const float nL = rxL * rxL + ryL * ryL;
		const float aL = ( pxL * rxL + pyL * ryL ) / nL, bL = ( pyL * rxL - pxL * ryL ) / nL;
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			ets_Float3DVec& pL = gL.node( iL ).posE;
			const float dxL = pL.x - r0L.x, dyL = pL.y - r0L.y;
			pL = ets_Float3DVec( photoEyesG[ 0 ].x + aL * dxL - bL * dyL, photoEyesG[ 0 ].y + bL * dxL + aL * dyL, 0.0f );
		}
		return gL;
	}

	eim_ByteImage photoImage()
	{
		const detect_photo::Grey greyL = detect_photo::loadGrey( detect_photo::photoDir() + "/astronaut.png" );
		eim_ByteImage imgL( greyL.cols, greyL.rows, false );
		for( int32 yL = 0; yL < greyL.rows; yL++ )
			for( int32 xL = 0; xL < greyL.cols; xL++ ) imgL.data()[ yL * greyL.cols + xL ] = greyL.at( yL, xL );
		return imgL;
	}

	epi_CommonDCR carrier( const eim_ByteImage& imageA )
	{
		epi_CommonDCR cL;
		imageA >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, photoFace() );
		cL.imageID( 1 );
		cL.confidence( 1.0f );
		cL.approved( true );
		return cL;
	}

	const evc_Cue& cueOf( const epi_CommonDCR& carrierA )
	{
		const evc_IdCue& idL = static_cast< const evc_IdCue& >( carrierA.get( epi_MAIN_VISUAL_CUE ) );
		return static_cast< const evc_Cue& >( *idL.cueCollectionRefE.ptr() );
	}

	std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		std::vector< uint32 > wL( size_t( cueA.exportSize() ) );
		cueA.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	/** a grey RGB-free PNG of widthA x heightA pixels */
	bool writePng( const std::string& fileA, const std::vector< uint8 >& pixelsA, int32 widthA, int32 heightA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		imgL.width = png_uint_32( widthA );
		imgL.height = png_uint_32( heightA );
		imgL.format = PNG_FORMAT_GRAY;
		return png_image_write_to_file( &imgL, fileA.c_str(), 0, pixelsA.data(), widthA, nullptr ) != 0;
	}

	std::vector< uint8 > readPng( const std::string& fileA, int32& widthA, int32& heightA )
	{
		png_image imgL{};
		imgL.version = PNG_IMAGE_VERSION;
		std::vector< uint8 > pL;
		if( !png_image_begin_read_from_file( &imgL, fileA.c_str() ) ) return pL;
		imgL.format = PNG_FORMAT_GRAY;
		pL.resize( PNG_IMAGE_SIZE( imgL ) );
		if( !png_image_finish_read( &imgL, nullptr, pL.data(), 0, nullptr ) ) pL.clear();
		widthA = int32( imgL.width );
		heightA = int32( imgL.height );
		return pL;
	}

	/** the 80 x 96 frame of the reference face binarised with radius 4 */
	vfh_BitImgConverter bitImageConverter()
	{
		vfh_BitImgConverter mL;
		mL.refGraphE = static_cast< const ebs_Object& >( referenceFace() );
		mL.eyeDistanceE = 32.0f;
		mL.warpGraphE = false;
		mL.ulcIdE = 2;
		mL.llcIdE = 3;
		mL.filterRadiusE = 4;
		return mL;
	}

	const std::string outDirG = VISION_RECOG_OUT_DIR;
}

TEST_F( TemplateExamplesTest, BitImageCueBesideItsFace )
{
	const eim_ByteImage photoL = photoImage();
	ASSERT_GT( photoL.width(), 0 ) << "sample photos missing (scripts/setup extracts them)";
	const vfh_BitImgConverter mL = bitImageConverter();
	ASSERT_EQ( vision_test::errorOf( [ & ] { mL.in( carrier( photoL ) ); } ), "" );
	const epi_CommonDCR outL = mL.out();
	const vfh_BitImgCue& cueL = static_cast< const vfh_BitImgCue& >( cueOf( outL ) );
	const eim_ByteImage& faceL = mL.normImageE;
	ASSERT_EQ( cueL.widthE, 80 );
	ASSERT_EQ( cueL.rows(), 96 );
	ASSERT_EQ( faceL.width(), 80 );
	ASSERT_EQ( faceL.height(), 96 );

	// the face on the left, its bits (set = white) on the right, each pixel drawn 3 x 3
	const int32 zL = 3, wL = 2 * 80 * zL, hL = 96 * zL;
	std::vector< uint8 > pL( size_t( wL * hL ) );
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const int32 uL = ( xL / zL ) % 80, vL = yL / zL;
			pL[ size_t( yL * wL + xL ) ] = xL < 80 * zL ? faceL.data()[ vL * 80 + uL ] : ( cueL.bit( uL, vL ) ? 255 : 0 );
		}
	const std::string fileL = outDirG + "/bit_image_cue.png";
	ASSERT_TRUE( writePng( fileL, pL, wL, hL ) );

	int32 rwL = 0, rhL = 0;
	const std::vector< uint8 > backL = readPng( fileL, rwL, rhL );
	ASSERT_EQ( rwL, wL );
	ASSERT_EQ( rhL, hL );
	int32 setL = 0, badL = 0;
	for( int32 vL = 0; vL < 96; vL++ )
		for( int32 uL = 0; uL < 80; uL++ )
		{
			badL += backL[ size_t( ( vL * zL + 1 ) * wL + uL * zL + 1 ) ] != faceL.data()[ vL * 80 + uL ];
			badL += backL[ size_t( ( vL * zL + 1 ) * wL + ( 80 + uL ) * zL + 1 ) ] != ( cueL.bit( uL, vL ) ? 255 : 0 );
			setL += cueL.bit( uL, vL );
		}
	EXPECT_EQ( badL, 0 );
	// a binarised face is neither blank nor full
	EXPECT_GT( setL, 80 * 96 / 4 );
	EXPECT_LT( setL, 80 * 96 * 3 / 4 );
	// the face lies inside the photo's face box, so the normalised image is no border fill
	int32 minL = 255, maxL = 0;
	for( int32 iL = 0; iL < 80 * 96; iL++ )
	{
		minL = std::min( minL, int32( faceL.data()[ iL ] ) );
		maxL = std::max( maxL, int32( faceL.data()[ iL ] ) );
	}
	EXPECT_GT( maxL - minL, 100 );
	// the landmarks decide the cue: the same face gives the same bits, a face shifted by 6 pixels others
	const vfh_BitImgCue againL = static_cast< const vfh_BitImgCue& >( cueOf( mL.in( carrier( photoL ) ).out() ) );
	epi_CommonDCR shiftedL = carrier( photoL );
	egp_SpatialGraph movedL = photoFace();
	vfr_translate( movedL, 6.0f, 0.0f );
	shiftedL.set( epi_MAIN_SPATIAL_GRAPH, movedL );
	const vfh_BitImgCue otherL = static_cast< const vfh_BitImgCue& >( cueOf( mL.in( shiftedL ).out() ) );
	int32 sameL = 0, shiftL = 0;
	for( int32 vL = 0; vL < 96; vL++ )
		for( int32 uL = 0; uL < 80; uL++ )
		{
			sameL += againL.bit( uL, vL ) != cueL.bit( uL, vL );
			shiftL += otherL.bit( uL, vL ) != cueL.bit( uL, vL );
		}
	EXPECT_EQ( sameL, 0 );
	EXPECT_GT( shiftL, 80 * 96 / 5 );
}

namespace
{
	struct Example
	{
		std::string name;
		std::vector< uint32 > words;
	};

	void writeHex( std::ostream& outA, const Example& exA )
	{
		outA << exA.name << " " << exA.words.size() << "\n";
		char bufL[ 16 ];
		for( size_t iL = 0; iL < exA.words.size(); iL++ )
		{
			snprintf( bufL, sizeof( bufL ), "%08X", exA.words[ iL ] );
			outA << bufL << ( iL % 8 == 7 || iL + 1 == exA.words.size() ? "\n" : " " );
		}
		outA << "\n";
	}

	std::map< std::string, std::vector< uint32 > > readHex( const std::string& fileA )
	{
		std::map< std::string, std::vector< uint32 > > rL;
		std::ifstream inL( fileA );
		std::string nameL;
		size_t countL = 0;
		while( inL >> nameL >> countL )
		{
			std::vector< uint32 >& wL = rL[ nameL ];
			std::string hexL;
			for( size_t iL = 0; iL < countL && inL >> hexL; iL++ ) wL.push_back( uint32( std::stoul( hexL, nullptr, 16 ) ) );
		}
		return rL;
	}

	uint32 sum( const std::vector< uint32 >& wA )
	{
		uint32 sL = 0;
		for( uint32 vL : wA ) sL += vL;
		return sL;
	}
}

TEST_F( TemplateExamplesTest, OneTemplateOfEachKindAsHexWords )
{
	const eim_ByteImage photoL = photoImage();
	ASSERT_GT( photoL.width(), 0 ) << "sample photos missing (scripts/setup extracts them)";
	// band vectors of the two eyes of the face
	vfh_Converter sL;
	sL.refGraphE = static_cast< const ebs_Object& >( referenceFace() );
	sL.eyeDistanceE = 32.0f;
	sL.patchWidthE = 16;
	sL.patchBitE = 0;
	sL.fMinE = static_cast< const ebs_Object& >( ebs_FloatObj( 0.5f ) );
	sL.fMaxE = static_cast< const ebs_Object& >( ebs_FloatObj( 2.0f ) );
	ebs_FloatArr eerL;
	eerL.append( 0.1f );
	eerL.append( 0.2f );
	sL.eerE = static_cast< const ebs_Object& >( eerL );
	sL.zeroAvgE = true;
	sL.cueBitsE = 32;
	sL.cueFormatIdE = 3;
	const vfr_SivCue floatL = static_cast< const vfr_SivCue& >( cueOf( sL.in( carrier( photoL ) ).out() ) );
	ASSERT_EQ( floatL.vecArrE.size(), 2 );
	sL.cueBitsE = 1;
	const vfr_SivCue bitsL = static_cast< const vfr_SivCue& >( cueOf( sL.in( carrier( photoL ) ).out() ) );
	const vfh_BitCue& bitCueL = static_cast< const vfh_BitCue& >( *bitsL.vecArrE[ 0 ].ptr() );
	sL.createBitVecArrCueE = true;
	const vfh_BitVecArrCue bitVecL = static_cast< const vfh_BitVecArrCue& >( cueOf( sL.in( carrier( photoL ) ).out() ) );

	// the left eye's band vector quantised to 4 bits on a uniform grid over [-0.4, 0.4]
	const ets_FloatVec& leftL = static_cast< const ets_FloatVec& >( *floatL.vecArrE[ 0 ].ptr() );
	const int32 quantaL = 8 * ( leftL.size() / 8 );
	ASSERT_GE( quantaL, 16 );
	vqc_Quantizer qL;
	qL.qtmExpE = 4;
	for( int32 kL = 0; kL < quantaL; kL++ )
	{
		qL.idxArrE.append( kL );
		for( int32 tL = 1; tL <= 15; tL++ ) qL.thrArrE.append( -0.4f + 0.8f * float( tL ) / 16.0f );
	}
	vqc_Cue quantL;
	quantL.formatIdE = 3;
	quantL.invNormE = 1.0f;
	qL.map( leftL, quantL );
	vqc_AdvancedCue exchangeL( quantL );

	vfh_TwinCue twinL;
	twinL.cue1RefE = static_cast< const ebs_Object& >( bitVecL );
	twinL.cue2RefE = static_cast< const ebs_Object& >( exchangeL );
	vfr_FusedCue fusedL;
	fusedL.cueArrE.append() = static_cast< const ebs_Object& >( bitVecL );
	fusedL.cueArrE.append() = static_cast< const ebs_Object& >( exchangeL );

	// the bit cues have no word export: their bit words
	std::vector< uint32 > bitWordsL( bitCueL.words(), bitCueL.words() + bitCueL.bitArrE.size() );
	std::vector< Example > examplesL = {
		{ "vfh_BitCue", bitWordsL },
		{ "vfh_BitVecArrCue", exported( bitVecL ) },
		{ "vqc_Cue", exported( quantL ) },
		{ "vqc_AdvancedCue", exported( exchangeL ) },
		{ "vfh_TwinCue", exported( twinL ) },
		{ "vfr_FusedCue", exported( fusedL ) },
	};
	{
		const vfh_BitImgConverter mL = bitImageConverter();
		const vfh_BitImgCue& imgCueL = static_cast< const vfh_BitImgCue& >( cueOf( mL.in( carrier( photoL ) ).out() ) );
		// rows 40 ... 43 of the face (3 words each)
		ASSERT_EQ( imgCueL.rowWords(), 3 );
		std::vector< uint32 > rowsL;
		for( int32 yL = 40; yL < 44; yL++ )
			for( int32 wL = 0; wL < 3; wL++ ) rowsL.push_back( uint32( imgCueL.imageE.data()[ yL * 3 + wL ] ) );
		examplesL.push_back( { "vfh_BitImgCue_rows_40_to_43", rowsL } );
	}
	const std::string fileL = outDirG + "/template_examples.txt";
	{
		std::ofstream outL( fileL );
		for( const Example& eL : examplesL ) writeHex( outL, eL );
	}

	std::map< std::string, std::vector< uint32 > > backL = readHex( fileL );
	ASSERT_EQ( backL.size(), examplesL.size() );
	for( const Example& eL : examplesL ) EXPECT_EQ( backL[ eL.name ], eL.words ) << eL.name;

	// each read-back template is what its kind says
	const std::vector< uint32 >& bvL = backL[ "vfh_BitVecArrCue" ];
	ASSERT_EQ( bvL.size(), size_t( 2 + 2 * bitCueL.bitArrE.size() + 9 ) );
	EXPECT_EQ( bvL[ 0 ], uint32( 4 * bvL.size() ) );
	EXPECT_EQ( sum( bvL ), 0xFFFFFFFFu );
	// the template keeps the logistic parameters in fixed point
	EXPECT_NEAR( vfh_BitVecArrCueRelator().sim( bvL.data(), int32( bvL.size() ), bvL.data(), int32( bvL.size() ) ), bitVecL.sim( bitVecL ), 1e-5 );

	vqc_Cue quantBackL;
	ASSERT_EQ( quantBackL.importArr( backL[ "vqc_Cue" ].data(), int32( backL[ "vqc_Cue" ].size() ) ), quantaL / 8 + 11 );
	EXPECT_EQ( exported( quantBackL ), exported( quantL ) );
	for( int32 kL = 0; kL < quantaL; kL++ )
	{
		const float xL = leftL[ kL ];
		EXPECT_EQ( quantBackL.quantum( kL ), vqc_Quantizer::level( xL, qL.thrArrE.data() + 15 * kL, 4 ) ) << kL;
	}
	vqc_AdvancedCue exchangeBackL;
	ASSERT_EQ( exchangeBackL.importArr( backL[ "vqc_AdvancedCue" ].data(), int32( backL[ "vqc_AdvancedCue" ].size() ) ), quantaL / 8 + 11 );
	EXPECT_EQ( backL[ "vqc_AdvancedCue" ][ 1 ], 0x423010u );
	EXPECT_EQ( exported( exchangeBackL ), backL[ "vqc_AdvancedCue" ] );

	const std::vector< uint32 >& twL = backL[ "vfh_TwinCue" ];
	EXPECT_EQ( twL.size(), size_t( 2 + bvL.size() + backL[ "vqc_AdvancedCue" ].size() + 1 ) );
	EXPECT_EQ( std::vector< uint32 >( twL.begin() + 2, twL.begin() + 2 + long( bvL.size() ) ), bvL );
	const std::vector< uint32 >& fuL = backL[ "vfr_FusedCue" ];
	EXPECT_EQ( fuL[ 0 ], uint32( 4 * fuL.size() ) );
	EXPECT_EQ( sum( fuL ), 0xFFFFFFFFu );

	// the bit cue holds the signs of the left eye's band vector
	const std::vector< uint32 >& bcL = backL[ "vfh_BitCue" ];
	for( int32 kL = 0; kL < bitCueL.sizeE; kL++ ) EXPECT_EQ( ( bcL[ size_t( kL / 32 ) ] >> ( kL % 32 ) ) & 1u, leftL[ kL ] > 0.0f ? 1u : 0u ) << kL;
}
