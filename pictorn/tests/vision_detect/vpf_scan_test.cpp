// The pixel-feature scan detector: the planted icon found by its own bit pattern and judged
// once more on grey pixels by the eye-band feature, the grey work image of a level, the
// assignment from a bit-feature detector, stream forms and refusals.

#include <cmath>
#include <string>

#include "detect_png.h"
#include "vbf_Init.h"
#include "vbf_fixtures.h"
#include "vpf_Init.h"
#include "vpf_ScanDetector.h"
#include "vpf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	const int32 plantXG = 17, plantYG = 11;

	class VpfScanTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vpf_init();
			imageE = vbf_fixtures::planted( 64, 48, plantXG, plantYG );
			// the scanner's scale-1 image leaves out the last column and row
			bitsE = vbf_fixtures::oracleBits( vbf_fixtures::sampled( imageE, 63, 47, 1 ), 63, 47, 1, 0 );
		}

		vpf_ScanDetector detector( const ebs_Object* patchFeatureA ) const
		{
			vpf_ScanDetector dL;
			dL.featureE = vbf_fixtures::patternFeature( bitsE, plantXG, plantYG );
			dL.bitParamE = vbf_BitParam( 1, 0 );
			dL.maxDefScaleE = 1.4f;
			if( patchFeatureA != nullptr ) dL.patchFeatureE = *patchFeatureA;
			return dL;
		}

		/** the eye-band feature's own activity on the icon's window of the picture */
		float eyeBandAtIcon( const vpf_RectFeature& fA ) const
		{
			return fA.activity( imageE.data() + plantYG * imageE.width() + plantXG, imageE.width() );
		}

		eim_ByteImage imageE;
		vbf_fixtures::Bits bitsE;
	};
}

TEST_F( VpfScanTest, GreyPixelsJudgeWhatTheBitsFound )
{
	// without a patch feature: the bit pattern alone, exactly at the icon
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	ASSERT_EQ( detector( nullptr ).scan( imageE, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].x, float( plantXG ) );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].y, float( plantYG ) );
	EXPECT_FLOAT_EQ( actL[ 0 ], 1.0f );

	// the eye band agrees: the activity is the mean of the bit activity and tanh( a / 2 )
	const vpf_RectFeature eyeL = vpf_fixtures::eyeBand();
	const float aL = eyeBandAtIcon( eyeL );
	ASSERT_GT( aL, 0.0f );
	const vpf_ScanDetector dL = detector( &eyeL );
	ASSERT_EQ( dL.scan( imageE, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].x, float( plantXG ) );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].y, float( plantYG ) );
	EXPECT_NEAR( actL[ 0 ], 0.5 * ( 1.0 + std::tanh( aL / 2.0 ) ), 1e-6 );

	// the eye band turned upside down disagrees: nothing passes, the record is its answer there
	vpf_RectFeature upsideL = eyeL;
	upsideL.mirrorY();
	const float bL = eyeBandAtIcon( upsideL );
	ASSERT_LT( bL, 0.0f );
	ASSERT_EQ( detector( &upsideL ).scan( imageE, ulsL, actL ), 1 );
	EXPECT_NEAR( actL[ 0 ], std::tanh( bL / 2.0 ), 1e-6 );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].x, float( plantXG ) );
	EXPECT_FLOAT_EQ( ulsL[ 0 ].z, 1.0f );

	// the grey image of the first level: the picture less its last column and row in a zero border
	const eim_ByteImage& greyL = dL.greyImage();
	ASSERT_EQ( greyL.width(), 63 + 2 * 6 );
	ASSERT_EQ( greyL.height(), 47 + 2 * 8 );
	EXPECT_EQ( greyL.data()[ 0 ], 0 );
	EXPECT_EQ( greyL.data()[ ( 8 + 46 ) * greyL.width() + 6 + 63 ], 0 );
	for( int32 yL = 0; yL < 47; yL++ )
		for( int32 xL = 0; xL < 63; xL++ ) ASSERT_EQ( greyL.data()[ ( 8 + yL ) * greyL.width() + 6 + xL ], imageE.data()[ yL * 64 + xL ] ) << xL << " " << yL;

	// the box found, and the bit image of the first level in black and white
	std::vector< detect_png::Mark > marksL{ { float( plantXG ), float( plantYG ), float( plantXG + 23 ), float( plantYG + 23 ), 0, 255, 0 } };
	EXPECT_TRUE( detect_png::writeMarked( std::string( VISION_DETECT_OUT_DIR ) + "/pixel_scan_detector_box.png", imageE, marksL ) );
	vbf_Scanner bitScanL;
	bitScanL.assignImage( imageE, vbf_BitParam( 1, 0 ) );
	eim_ByteImage bitsL( bitScanL.bitWidth(), bitScanL.bitHeight(), true );
	for( int32 yL = 0; yL < bitScanL.bitHeight(); yL++ )
		for( int32 xL = 0; xL < bitScanL.bitWidth(); xL++ ) bitsL.data()[ yL * bitScanL.bitWidth() + xL ] = bitScanL.bit( xL, yL ) ? 255 : 0;
	EXPECT_TRUE( detect_png::writeMarked( std::string( VISION_DETECT_OUT_DIR ) + "/bit_image_scale_1.png", bitsL, {} ) );

	// given positions are judged by the bits only
	ets_Float3DVecArr inL;
	inL.append( ets_Float3DVec( float( plantXG ), float( plantYG ), 1.0f ) );
	ASSERT_EQ( detector( &upsideL ).process( imageE, inL, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], 1.0f );
}

TEST_F( VpfScanTest, AssignmentsStreamsAndRefusals )
{
	const vpf_RectFeature eyeL = vpf_fixtures::eyeBand();
	const vpf_ScanDetector dL = detector( &eyeL );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vpf_ScanDetector backL = fromData< vpf_ScanDetector >( toText( dL, tL ), tL );
		EXPECT_EQ( toText( backL, tL ), toText( dL, tL ) );
		ASSERT_FALSE( backL.patchFeatureE.isEmpty() );
	}
	EXPECT_NE( toText( dL ).find( "vpf_ScanDetector 1.00" ), std::string::npos );
	EXPECT_NE( toText( dL ).find( "patch feature =" ), std::string::npos );
	// the bit features stand under their own label here, under "feature =" in the bit-feature detector
	EXPECT_NE( toText( dL ).find( "\nbit feature =     " ), std::string::npos ) << toText( dL );
	EXPECT_EQ( toText( vbf_ScanDetector() ).find( "bit feature =" ), std::string::npos );
	EXPECT_NE( toText( vbf_ScanDetector() ).find( "\nfeature =         " ), std::string::npos );
	std::string wrongL = toText( dL );
	const size_t bL = wrongL.find( "bit feature =" );
	wrongL.replace( bL, wrongL.find( "\nref graph =", bL ) - bL, "bit feature =     " + toText( vbf_BitParam( 2, 1 ) ) );
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_ScanDetector >( wrongL ); } ).find( "bit feature: invalid class 'vbf_BitParam'" ), std::string::npos );

	// from a bit-feature detector: its fields and no patch feature
	vbf_ScanDetector bitL;
	bitL.featureE = vbf_fixtures::patternFeature( bitsE, plantXG, plantYG );
	bitL.bitParamE = vbf_BitParam( 1, 0 );
	bitL.preScanStrideE = 1;
	bitL.maxDefScaleE = 1.2f;
	vpf_ScanDetector aL = dL;
	aL = static_cast< const ebs_Object& >( bitL );
	EXPECT_TRUE( aL.patchFeatureE.isEmpty() );
	EXPECT_FLOAT_EQ( aL.maxDefScaleE, 1.2f );
	ets_Float3DVecArr ulsL;
	ebs_FloatArr actL;
	ASSERT_EQ( aL.scan( imageE, ulsL, actL ), 1 );
	EXPECT_FLOAT_EQ( actL[ 0 ], 1.0f );
	EXPECT_NE( errorOf( [ & ] { aL = static_cast< const ebs_Object& >( vpf_RectFeature() ); } ).find( "ebs_Object& vpf_ScanDetector::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_RectFeature&' into 'vpf_ScanDetector&'" ),
	           std::string::npos );

	// the region form is not served; a patch feature larger than the patch is refused
	vde_DetInfoArr infoL;
	EXPECT_NE( errorOf( [ & ] { dL.process( imageE, ets_IntRect( 0, 0, 64, 48 ), infoL ); } ).find( "is not handled in vpf_ScanDetector" ), std::string::npos );
	vpf_RectFeature bigL = eyeL;
	bigL.patchWidthE = 30;
	vpf_ScanDetector wideL = detector( &bigL );
	EXPECT_NE( errorOf( [ & ] { wideL.scan( imageE, ulsL, actL ); } ).find( "does not fit the patch of 24 x 24" ), std::string::npos );
	// a patch feature that is no pixel feature is refused at read
	std::string textL = toText( dL );
	const size_t pL = textL.find( "patch feature =" );
	textL.replace( pL, std::string::npos, "patch feature =   " + toText( vbf_BitParam( 2, 1 ) ) );
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_ScanDetector >( textL ); } ).find( "patch feature: invalid class" ), std::string::npos );

	// the scanner: version 1.00 with every field of the bit-image scanner
	vpf_Scanner sL;
	sL.minWidthE = 30;
	sL.preFilterE = true;
	const std::string sTextL = toText( sL );
	EXPECT_NE( sTextL.find( "vpf_Scanner 1.00" ), std::string::npos );
	EXPECT_EQ( toText( fromData< vpf_Scanner >( sTextL ) ), sTextL );
	EXPECT_EQ( fromData< vpf_Scanner >( toText( sL, esm_IO_BINARY ), esm_IO_BINARY ).minWidthE, 30 );
	EXPECT_NE( errorOf( [ & ] { sL = static_cast< const ebs_Object& >( vbf_Scanner() ); } ).find( "ebs_Object& vpf_Scanner::operator=( const ebs_Object& objectA ) : cannot convert class 'vbf_Scanner&' into 'vpf_Scanner&'" ),
	           std::string::npos );
}
