// The spectral patch creator: band size, where a grating's energy lands, the profile score and
// the stream forms.

#include <cmath>
#include <string>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "recog_graph.h"
#include "vfr_HighResCreator.h"
#include "vfr_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class SpectralCreatorTest : public testing::Test
	{
	protected:
		void SetUp() override { vfr_init(); }
	};

	const int32 vfr_PATCH_BIT = 12;

	/** eyes 10 apart, two nodes above and below, and the patch node (id 5) at their centre */
	egp_SpatialGraph reference()
	{
		egp_SpatialGraph gL = rft_graph( { { 0, { 0, 0 } }, { 1, { 10, 0 } }, { 2, { 5, -5 } }, { 3, { 5, 5 } }, { 5, { 5, 0 } } } );
		gL.node( 4 ).groupBFE = int32( 0x80000000u | ( 1u << vfr_PATCH_BIT ) );
		return gL;
	}

	/** where the aligned reference lies in a 32 x 32 working image: the patch node at (16, 16) */
	egp_SpatialGraph placed()
	{
		egp_SpatialGraph gL = reference();
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ ) gL.node( iL ).posE += ets_Float3DVec( 11, 16, 0 );
		return gL;
	}

	/** 128 + 100 cos( f y ): a grating along y of fA radians per pixel */
	eim_ByteImage grating( float fA )
	{
		eim_ByteImage iL( 48, 48, true );
		for( int32 yL = 0; yL < 48; yL++ )
			for( int32 xL = 0; xL < 48; xL++ ) iL.data()[ yL * 48 + xL ] = uint8( std::lround( 128.0 + 100.0 * std::cos( fA * yL ) ) );
		return iL;
	}

	vfr_HighResFeatureVectorCreator creator()
	{
		vfr_HighResFeatureVectorCreator cL;
		cL.refGraphE = reference();
		cL.eyeDistanceE = 10.0f;
		return cL;
	}
}

TEST_F( SpectralCreatorTest, BandSizeCountsTheUpperHalfSamplesOfTheAnnulus )
{
	// counts made apart from the library, in single precision like it
	struct Case
	{
		int32 width;
		float fMin, fMax;
		int32 samples;
	} casesL[] = { { 32, 0.5f, 1.5f, 77 }, { 16, 0.5f, 1.5f, 18 }, { 64, 0.25f, 2.0f, 624 }, { 32, 0.0f, 3.2f, 403 } };
	for( const Case& cL : casesL )
	{
		vfr_HighResFeatureVectorCreator crL;
		crL.patchWidthE = cL.width;
		crL.fMinE = cL.fMin;
		crL.fMaxE = cL.fMax;
		EXPECT_EQ( crL.bandSize(), cL.samples ) << cL.width << " " << cL.fMin << " " << cL.fMax;
	}
}

TEST_F( SpectralCreatorTest, AGratingsEnergyLiesAtItsFrequency )
{
	// a grating of 1 rad/px along y: its spectrum peaks 32 / 2 pi = 5.1 samples above the centre
	vfr_HighResFeatureVectorCreator cL = creator();
	cL.normalizeVectorE = false;
	ets_FloatVec vL;
	EXPECT_EQ( cL.process( grating( 1.0f ), placed(), vL ), 1.0f ) << "no profile: score 1";
	ASSERT_EQ( vL.size(), 77 );
	// the samples in output order: upper half, row by row, inside the band
	const float rMinL = float( double( 0.5f ) / M_PI * 16 ), rMaxL = float( double( 1.5f ) / M_PI * 16 );
	int32 kL = 0, bestL = 0;
	std::pair< int32, int32 > bestAtL;
	double sumL = 0.0;
	for( int32 yL = 0; yL < 16; yL++ )
		for( int32 xL = 0; xL < 32; xL++ )
		{
			const float rL = std::sqrt( float( ( 16 - yL ) * ( 16 - yL ) + ( 16 - xL ) * ( 16 - xL ) ) );
			if( rL < rMinL || rL >= rMaxL ) continue;
			if( vL[ kL ] > vL[ bestL ] )
			{
				bestL = kL;
				bestAtL = std::make_pair( xL, yL );
			}
			sumL += double( vL[ kL ] ) * vL[ kL ];
			kL++;
		}
	ASSERT_EQ( kL, 77 );
	EXPECT_EQ( bestAtL.first, 16 );
	EXPECT_EQ( bestAtL.second, 11 );
	EXPECT_GT( vL[ bestL ] * vL[ bestL ], 0.5 * sumL ) << "the peak holds most of the band's energy";
	EXPECT_NEAR( sumL, 1.0, 1e-5 ) << "each patch block has unit length";

	// the affine placement gives the same patch for this exactly placed face
	cL.warpImageE = false;
	ets_FloatVec affineL;
	cL.process( grating( 1.0f ), placed(), affineL );
	ASSERT_EQ( affineL.size(), 77 );
	EXPECT_GT( affineL[ bestL ], 0.7f );
}

TEST_F( SpectralCreatorTest, ProfileScoreIsALogisticOfTheProfileMatch )
{
	vfr_HighResFeatureVectorCreator cL = creator();
	ets_FloatVec vL;
	cL.frqProfileVecE.size( 8 );
	for( int32 iL = 0; iL < 8; iL++ ) cL.frqProfileVecE[ iL ] = 1.0f;
	// magnitudes are positive: the match lies in ( 0, 1 ], the score in ( 1/2, 1/(1 + 1/e) ]
	const float sL = cL.process( grating( 1.0f ), placed(), vL );
	EXPECT_GT( sL, 0.5f );
	EXPECT_LE( sL, float( 1.0 / ( 1.0 + std::exp( -1.0 ) ) ) + 1e-6f );
	cL.confFermiFactorE = 0.0f;
	EXPECT_FLOAT_EQ( cL.process( grating( 0.7f ), placed(), vL ), 0.5f );
	cL.frqProfileVecE.size( 0 );
	EXPECT_EQ( cL.process( grating( 0.7f ), placed(), vL ), 1.0f );
}

TEST_F( SpectralCreatorTest, RefusedInputsAndSettings )
{
	ets_FloatVec vL;
	vfr_HighResFeatureVectorCreator noEyeL = creator();
	noEyeL.refGraphE = rft_graph( { { 2, { 0, 0 } }, { 5, { 4, 4 } } } );
	EXPECT_NE( errorOf( [ & ] { noEyeL.process( grating( 1.0f ), placed(), vL ); } ).find( ":\nreference graph has no eye nodes" ), std::string::npos );
	eim_FloatImage floatL;
	floatL.size( 48, 48 );
	EXPECT_NE( errorOf( [ & ] { creator().process( floatL, placed(), vL ); } ).find( ":\nimageA must be eim_ByteImage" ), std::string::npos );
	vfr_HighResFeatureVectorCreator hugeL = creator();
	hugeL.eyeDistanceE = 1e6f;
	egp_SpatialGraph twoL = reference(); // two patch nodes: the working image spans their distance
	twoL.node( 0 ).groupBFE = twoL.node( 4 ).groupBFE;
	hugeL.refGraphE = twoL;
	EXPECT_NE( errorOf( [ & ] { hugeL.process( grating( 1.0f ), placed(), vL ); } ).find( "too large" ), std::string::npos );
	const std::string textL = toText( creator() );
	for( const char* badL : { "30", "4", "4096" } )
	{
		std::string dL = textL;
		const size_t atL = dL.find( "patch width =" );
		dL.replace( atL, dL.find( '\n', atL ) - atL, std::string( "patch width = " ) + badL );
		EXPECT_NE( errorOf( [ & ] { fromData< vfr_HighResFeatureVectorCreator >( dL ); } ).find( "no power of two from 8 to 1024" ), std::string::npos ) << badL;
	}
}

TEST_F( SpectralCreatorTest, StreamFormsRoundTripAndOlderFormsKeepLaterFields )
{
	vfr_HighResFeatureVectorCreator cL = creator();
	cL.warpImageE = false;
	cL.frqProfileVecE.size( 3 );
	cL.frqProfileVecE[ 1 ] = 2.0f;
	cL.confFermiFactorE = 3.0f;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( cL, tL );
		const vfr_HighResFeatureVectorCreator backL = fromData< vfr_HighResFeatureVectorCreator >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_FALSE( backL.warpImageE );
		EXPECT_EQ( backL.frqProfileVecE.size(), 3 );
	}
	std::string textL = toText( cL );
	const std::string headL = "vfr_HighResFeatureVectorCreator 1.02";
	ASSERT_NE( textL.find( headL ), std::string::npos ) << textL;
	textL.replace( textL.find( headL ), headL.size(), "vfr_HighResFeatureVectorCreator 1.00" );
	for( const char* goneL : { "warp image =", "frq profile vec =", "conf fermi factor =" } )
	{
		const size_t atL = textL.find( goneL );
		textL.erase( atL, textL.find( '\n', atL ) + 1 - atL );
	}
	vfr_HighResFeatureVectorCreator intoL;
	intoL.confFermiFactorE = 7.0f;
	esm_InMemStream inL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	intoL.read( inL );
	EXPECT_TRUE( intoL.warpImageE );
	EXPECT_EQ( intoL.frqProfileVecE.size(), 0 );
	EXPECT_EQ( intoL.confFermiFactorE, 7.0f );
	EXPECT_EQ( intoL.eyeDistanceE, 10.0f );
}
