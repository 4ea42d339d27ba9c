// The summed-area-table detector: the scanner's pyramid and tables against OpenCV's
// integral, the planted icon found by a rectangle feature measuring its eye band against its
// cheeks (whole image, region, pre-scan, compact, turned by a quarter), hit limits, the
// failure record, stream forms and refusals.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cv_reference.h"
#include "detect_png.h"
#include "vbf_fixtures.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"
#include "vpf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using vpf_fixtures::eyeBand;
using vpf_fixtures::turnedRight;

namespace
{
	const int32 plantXG = vpf_fixtures::kPlantX, plantYG = vpf_fixtures::kPlantY;

	class VpfSatTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vpf_init();
			imageE = vbf_fixtures::planted( 80, 60, plantXG, plantYG );
		}
		eim_ByteImage imageE;
	};

	vpf_SatDetector detector( const ebs_Object& featureA )
	{
		vpf_SatDetector dL;
		dL.featureE = featureA;
		dL.maxDefScaleE = 1.3f;
		return dL;
	}

	void expectNearPlant( const vde_DetInfo& dA, int32 xA = plantXG, int32 yA = plantYG )
	{
		EXPECT_NEAR( dA.uls.x, float( xA ), 2.0f );
		EXPECT_NEAR( dA.uls.y, float( yA ), 2.0f );
		EXPECT_LT( dA.uls.z, 1.1f );
		EXPECT_GT( dA.act, 0.0f );
	}
}

TEST_F( VpfSatTest, ScannerTablesAndLevels )
{
	vpf_SatScanner sL;
	sL.borderWidthE = 3;
	sL.borderHeightE = 31;
	sL.scaleStepE = 1.07177f;
	sL.maxScaleE = -1.0f;
	sL.assign( imageE, ets_IntRect() );
	// scale 1: the source without its last column and row inside a border of 128
	ASSERT_EQ( sL.workWidthE, 79 + 6 );
	ASSERT_EQ( sL.workHeightE, 59 + 62 );
	EXPECT_EQ( sL.workImageE.data()[ 0 ], 128 );
	EXPECT_EQ( sL.workImageE.data()[ 31 * sL.workWidthE + 3 + 5 ], imageE.data()[ 5 ] );
	EXPECT_EQ( sL.workImageE.data()[ ( 31 + 58 ) * sL.workWidthE + 3 + 78 ], imageE.data()[ 58 * 80 + 78 ] );
	for( int32 levelL = 0; levelL < 12; levelL++ )
	{
		std::vector< int > sumL;
		std::vector< double > sqrL;
		cv_reference::integral1( sL.workImageE.data(), sL.workWidthE, sL.workHeightE, sumL, sqrL );
		for( size_t iL = 0; iL < sumL.size(); iL++ )
		{
			ASSERT_EQ( sL.sumTable()[ iL ], uint32( sumL[ iL ] ) ) << "level " << levelL;
			ASSERT_EQ( sL.squareTable()[ iL ], uint32( sqrL[ iL ] ) ) << "level " << levelL;
		}
		const float prevL = sL.scale();
		if( !sL.nextScale() ) break;
		EXPECT_FLOAT_EQ( sL.scale(), prevL * 1.07177f );
		EXPECT_EQ( sL.halvings(), sL.scale() > 2.0f ? 1 : 0 );
	}
	// the window: x up to work width - patch width, y below work height - patch height
	vpf_SatScanner tL;
	tL.assign( imageE, ets_IntRect() );
	EXPECT_TRUE( tL.goTo( tL.workWidthE - 24, 0 ) );
	EXPECT_FALSE( tL.goTo( tL.workWidthE - 23, 0 ) );
	EXPECT_FALSE( tL.goTo( 0, tL.workHeightE - 24 ) );
	EXPECT_TRUE( tL.goTo( 0, tL.workHeightE - 25 ) );
	EXPECT_EQ( tL.scanArea(), ( tL.workWidthE - 24 ) * ( tL.workHeightE - 24 ) );
	// refusals
	tL.borderHeightE = 32;
	EXPECT_NE( errorOf( [ & ] { tL.assign( imageE, ets_IntRect() ); } ).find( ":\n borderHeightE >= 32" ), std::string::npos );
	tL.borderHeightE = 0;
	tL.minScaleE = 0.5f;
	EXPECT_NE( errorOf( [ & ] { tL.assign( imageE, ets_IntRect() ); } ).find( ":\nminScaleE == 0.500000 < 1.0 is not allowed" ), std::string::npos );
	tL.minScaleE = 1.0f;
	tL.scaleStepE = 1.0f;
	EXPECT_NE( errorOf( [ & ] { tL.assign( imageE, ets_IntRect() ); } ).find( "scale step" ), std::string::npos );
	EXPECT_EQ( toText( fromData< vpf_SatScanner >( toText( sL, esm_IO_BINARY ), esm_IO_BINARY ), esm_IO_BINARY ), toText( sL, esm_IO_BINARY ) );
}

TEST_F( VpfSatTest, ThePlantedIconIsFoundByItsEyeBand )
{
	vpf_SatDetector dL = detector( eyeBand() );
	vde_DetInfoArr infoL;
	ASSERT_GE( dL.process( imageE, infoL ), 1 );
	expectNearPlant( infoL[ 0 ] );
	EXPECT_GE( infoL[ 0 ].hit, 2 );
	EXPECT_EQ( infoL[ 0 ].gdx, 0 );
	for( int32 iL = 1; iL < infoL.size(); iL++ ) EXPECT_LE( infoL[ iL ].act, infoL[ 0 ].act );

	std::vector< detect_png::Mark > marksL;
	for( int32 iL = 0; iL < infoL.size(); iL++ )
	{
		const vde_DetInfo& hL = infoL[ iL ];
		marksL.push_back( { hL.uls.x, hL.uls.y, hL.uls.x + 24.0f * hL.uls.z - 1.0f, hL.uls.y + 24.0f * hL.uls.z - 1.0f, uint8( iL == 0 ? 0 : 255 ), 255, 0 } );
	}
	EXPECT_TRUE( detect_png::writeMarked( std::string( VISION_DETECT_OUT_DIR ) + "/sat_detector_boxes.png", imageE, marksL ) );

	// a region: reported in image coordinates; one partly outside the image is clamped
	for( const ets_IntRect& rL : { ets_IntRect( 20, 10, 70, 55 ), ets_IntRect( -20, -5, 75, 200 ) } )
	{
		vde_DetInfoArr regL;
		dL.process( imageE, rL, regL );
		ASSERT_GE( regL.size(), 1 );
		expectNearPlant( regL[ 0 ] );
	}

	// both stream forms find the same
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vpf_SatDetector backL = fromData< vpf_SatDetector >( toText( dL, tL ), tL );
		EXPECT_EQ( toText( backL, tL ), toText( dL, tL ) );
		vde_DetInfoArr bL;
		backL.process( imageE, bL );
		ASSERT_EQ( bL.size(), infoL.size() );
		EXPECT_FLOAT_EQ( bL[ 0 ].uls.x, infoL[ 0 ].uls.x );
		EXPECT_FLOAT_EQ( bL[ 0 ].act, infoL[ 0 ].act );
	}
}

TEST_F( VpfSatTest, HitLimitsAndTheFailureRecord )
{
	vpf_SatDetector dL = detector( eyeBand() );
	vde_DetInfoArr allL, mergedL, noneL;
	dL.hitLimitE = 0;
	dL.process( imageE, allL );
	ASSERT_GE( allL.size(), 1 );
	const int32 hitsL = allL[ 0 ].hit;
	ASSERT_GE( hitsL, 2 );
	// the limit is the least number of merged raw hits
	dL.hitLimitE = hitsL;
	dL.process( imageE, mergedL );
	ASSERT_GE( mergedL.size(), 1 );
	EXPECT_EQ( mergedL[ 0 ].hit, hitsL );
	for( int32 iL = 0; iL < mergedL.size(); iL++ ) EXPECT_GE( mergedL[ iL ].hit, hitsL );
	// one more: the best window alone, its non-negative activity as -1
	dL.hitLimitE = hitsL + 1;
	dL.process( imageE, noneL );
	ASSERT_EQ( noneL.size(), 1 );
	EXPECT_FLOAT_EQ( noneL[ 0 ].act, std::tanh( -1.0f / 200.0f ) );
	expectNearPlant( vde_DetInfo( noneL[ 0 ].uls, 1.0f ) );

	// no icon: the best window's negative activity, squashed
	const eim_ByteImage emptyL = vbf_fixtures::planted( 80, 60, -1, 0, 8 );
	vde_DetInfoArr missL;
	detector( eyeBand() ).process( emptyL, missL );
	ASSERT_EQ( missL.size(), 1 );
	// the table's activations are whole numbers from -8 on: the record is one of them below 0
	const double rawL = std::atanh( double( missL[ 0 ].act ) ) * 200.0;
	EXPECT_NEAR( rawL, std::round( rawL ), 1e-3 );
	EXPECT_LE( std::round( rawL ), -1.0 );
	EXPECT_GE( std::round( rawL ), -8.0 );
	// an image without one window: ( 0, 0, 0 ) at -1
	vde_DetInfoArr tinyL;
	detector( eyeBand() ).process( vbf_fixtures::planted( 10, 10, -1, 0 ), tinyL );
	ASSERT_EQ( tinyL.size(), 1 );
	EXPECT_FLOAT_EQ( tinyL[ 0 ].act, -1.0f );
	EXPECT_FLOAT_EQ( tinyL[ 0 ].uls.z, 0.0f );
	// the detectors' squashing
	for( float aL : { -300.0f, -1.0f, 0.0f, 2.5f, 400.0f } ) EXPECT_NEAR( vpf_confidence( aL ), std::tanh( aL / 200.0f ), 1e-6f ) << aL;
}

TEST_F( VpfSatTest, WrappedFeaturesPreScanCompactAndRoll )
{
	vpf_SatFeature sfL;
	sfL.mainFeatureRefE = eyeBand();
	vde_DetInfoArr infoL;
	detector( sfL ).process( imageE, infoL );
	ASSERT_GE( infoL.size(), 1 );
	expectNearPlant( infoL[ 0 ] );

	// a pre-scan on a grid of 3 with the same feature as pre feature
	vpf_SatFeature preL = sfL;
	preL.preFeatureRefE = eyeBand();
	preL.preScanStrideE = 3;
	preL.preScanActivityE = -0.5f;
	vde_DetInfoArr pL;
	detector( preL ).process( imageE, pL );
	ASSERT_GE( pL.size(), 1 );
	expectNearPlant( pL[ 0 ] );

	// compact features need a contrast limit of at least 1
	vpf_SatDetector cL = detector( sfL );
	cL.compactFeaturesE = true;
	vde_DetInfoArr compL;
	EXPECT_NE( errorOf( [ & ] { cL.process( imageE, compL ); } ).find( ":\nUse of compact features but minContrastE < 1.0When using compact features keep the contrast limit at or above 1.0 to avoid overflow" ),
	           std::string::npos );
	cL.minContrastE = 1.0f;
	// the packed form needs stages: one closing reject entry
	vpf_RectFeature stagedL = eyeBand();
	stagedL.rejArrE.append( 0.0f );
	sfL.mainFeatureRefE = stagedL;
	cL.featureE = sfL;
	cL.compactFeaturesE = true;
	cL.process( imageE, compL );
	ASSERT_GE( compL.size(), 1 );
	expectNearPlant( compL[ 0 ] );

	// roll: one feature per quarter turn, the icon turned right is found with roll 90
	vpf_SatFeature rollL;
	ebs_ObjectArr stepsL;
	stepsL.append() = eyeBand();
	rollL.mainFeatureRefE = stepsL;
	vpf_SatDetector rL = detector( rollL );
	EXPECT_TRUE( rL.setRollRange( -180.0f, 360.0f ) );
	vde_DetInfoArr turnedL;
	rL.process( turnedRight( imageE ), turnedL );
	ASSERT_GE( turnedL.size(), 1 );
	// the turned image holds the icon's window at ( 60 - 20 - 24, 30 )
	expectNearPlant( turnedL[ 0 ], 60 - plantYG - 24, plantXG );
	EXPECT_FLOAT_EQ( turnedL[ 0 ].roll, 90.0f );
	// a feature without roll steps refuses a roll range
	vpf_SatDetector plainL = detector( eyeBand() );
	EXPECT_FALSE( plainL.setRollRange( -180.0f, 360.0f ) );
	// roll steps only in the pre feature: refused before any window is scored
	vpf_SatFeature halfL;
	halfL.mainFeatureRefE = eyeBand();
	halfL.preFeatureRefE = stepsL;
	halfL.preScanStrideE = 2;
	vde_DetInfoArr halfInfoL;
	EXPECT_NE( errorOf( [ & ] { detector( halfL ).process( imageE, halfInfoL ); } ).find( ":\npre and main features differ in their roll steps" ), std::string::npos );
	EXPECT_EQ( halfInfoL.size(), 0 );
}

TEST_F( VpfSatTest, RangesStreamsAndRefusals )
{
	vpf_SatDetector dL = detector( eyeBand() );
	egp_SpatialGraph gL;
	gL.addNode().idE = 0;
	gL.addNode().idE = 1;
	gL.setNodePos( 0, ets_Float3DVec( 6, 10, 0 ) );
	gL.setNodePos( 1, ets_Float3DVec( 16, 10, 0 ) );
	dL.refGraphE = gL;
	dL.setRange( 5.0f, 20.0f );
	EXPECT_FLOAT_EQ( dL.maxScale(), 2.0f );
	EXPECT_FLOAT_EQ( dL.minScale(), 1.0f );
	EXPECT_EQ( &dL.refGraph( 0 ), &dL.refGraph() );
	EXPECT_NE( errorOf( [ & ] { dL.refGraph( 1 ); } ).find( ":\nindexA is out of range" ), std::string::npos );
	dL.refId2E = 7;
	EXPECT_NE( errorOf( [ & ] { dL.setRange( 5.0f, 20.0f ); } ).find( ":\nCould not determine reference distance in reference graph" ), std::string::npos );

	vpf_SatDetector noneL;
	vde_DetInfoArr infoL;
	noneL.patchWidthE = noneL.patchHeightE = 24;
	EXPECT_NE( errorOf( [ & ] { noneL.process( imageE, infoL ); } ).find( ":\nfeature missing" ), std::string::npos );
	vpf_SatDetector wrongL = detector( eyeBand() );
	wrongL.patchWidthE = 20;
	EXPECT_NE( errorOf( [ & ] { wrongL.process( imageE, infoL ); } ).find( ":\npatch width inconsistent" ), std::string::npos );

	// version 1.00: a pre filter, the pre-scan fields, no hit limit and a pre feature before the feature
	vpf_SatDetector plainL = detector( eyeBand() );
	std::string textL = toText( plainL );
	textL.replace( textL.find( "1.06" ), 4, "1.00" );
	const size_t hitL = textL.find( "hit limit" );
	textL.erase( hitL, textL.find( '\n', hitL ) + 1 - hitL );
	// an empty reference as the writer writes it (the ref graph's)
	const size_t refL = textL.find( "ref graph =" );
	const std::string emptyRefL = textL.substr( refL + 11, textL.find( '\n', refL ) - refL - 11 );
	textL.insert( hitL, "pre filter = false\npre scan stride = 1\npre scan activity = 0\npre feature = " + emptyRefL + "\n" );
	textL.erase( textL.find( "compact features" ) );
	vpf_SatDetector oldL;
	oldL.hitLimitE = 3;
	esm_InMemStream oldInL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { oldL.read( oldInL ); } ), "" );
	EXPECT_EQ( oldL.hitLimitE, 3 );
	EXPECT_FLOAT_EQ( oldL.maxDefScaleE, 1.3f );
	EXPECT_FALSE( oldL.compactFeaturesE );
	const size_t pfL = textL.find( "pre filter = false" );
	ASSERT_NE( pfL, std::string::npos );
	std::string withFilterL = textL;
	withFilterL.replace( pfL, 18, "pre filter = true" );
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_SatDetector >( withFilterL ); } ).find( ":\npre filter: deprecated functionality" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vpf_SatDetector qL; qL = static_cast< const ebs_Object& >( vpf_SatScanner() ); } ).find( "ebs_Object& vpf_SatDetector::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_SatScanner&' into 'vpf_SatDetector&'" ), std::string::npos );

	// a wrapped feature with a pre-scan needs its pre feature
	vpf_SatFeature sfL;
	sfL.mainFeatureRefE = eyeBand();
	sfL.preScanStrideE = 2;
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_SatFeature >( toText( sfL ) ); } ).find( ":\npreScanStrideE > 1 but no pre feature attached" ), std::string::npos );
	// in text a detector in place of a feature gives its feature
	vpf_SatFeature viaL;
	viaL.mainFeatureRefE = detector( eyeBand() );
	const vpf_SatFeature readL = fromData< vpf_SatFeature >( toText( viaL ) );
	ASSERT_FALSE( readL.mainFeatureRefE.isEmpty() );
	EXPECT_TRUE( readL.mainFeatureRefE->isKindOf( vpf_classId( vpf_RectFeature_ID ) ) );
	EXPECT_NE( errorOf( [] { vpf_SatFeature().rollFeatures(); } ).find( ":\nno main feature attached" ), std::string::npos );
}

TEST_F( VpfSatTest, ResampledLevelsMatchTheBilinearSamplesPixelByPixel )
{
	// each output pixel against the 16.16 bilinear sample of the source computed on its own: the
	// rows blended first (weights over 2^16, kept to 1/64), then the columns, the samples beyond
	// the last row and column clamped, inside a border of the fill value
	eim_ByteImage srcL( 53, 37, true );
	for( int32 iL = 0; iL < 53 * 37; iL++ ) srcL.data()[ iL ] = uint8( ( iL * 97 + ( iL / 53 ) * 31 ) % 251 );
	struct Case
	{
		uint32 step;
		int32 borderW, borderH;
	} casesL[] = { { 65536u, 0, 0 }, { 72089u, 3, 2 }, { 98304u, 1, 5 }, { 131071u, 0, 4 }, { 242483u, 2, 0 }, { 40000u, 4, 4 } };
	std::vector< uint16 > lineL;
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( "step " + std::to_string( cL.step ) );
		eim_ByteImage dstL;
		vpf_resampleImage( srcL, cL.step, cL.borderW, cL.borderH, 128, dstL, lineL );
		uint64 wL = ( uint64( 53 ) << 16 ) / cL.step, hL = ( uint64( 37 ) << 16 ) / cL.step;
		if( uint64( cL.step ) * wL >= ( uint64( 53 ) << 16 ) ) wL--;
		if( uint64( cL.step ) * hL >= ( uint64( 37 ) << 16 ) ) hL--;
		ASSERT_EQ( dstL.width(), int32( wL ) + 2 * cL.borderW );
		ASSERT_EQ( dstL.height(), int32( hL ) + 2 * cL.borderH );
		auto atL = [ & ]( uint64 yA, uint64 xA ) { return uint32( srcL.data()[ std::min< uint64 >( yA, 36 ) * 53 + std::min< uint64 >( xA, 52 ) ] ); };
		int32 differentL = 0;
		for( int32 yL = 0; yL < dstL.height(); yL++ )
			for( int32 xL = 0; xL < dstL.width(); xL++ )
			{
				uint32 expectL = 128;
				const int64 ryL = yL - cL.borderH, rxL = xL - cL.borderW;
				if( ryL >= 0 && ryL < int64( hL ) && rxL >= 0 && rxL < int64( wL ) )
				{
					const uint64 fyL = uint64( ryL ) * cL.step, fxL = uint64( rxL ) * cL.step;
					const uint32 aL = uint32( fyL & 0xffffu ), bL = uint32( fxL & 0xffffu );
					const uint64 iyL = fyL >> 16, ixL = fxL >> 16;
					const uint32 leftL = ( ( 65536u - aL ) * atL( iyL, ixL ) + aL * atL( iyL + 1, ixL ) ) >> 10;
					const uint32 rightL = ( ( 65536u - aL ) * atL( iyL, ixL + 1 ) + aL * atL( iyL + 1, ixL + 1 ) ) >> 10;
					expectL = ( ( 65536u - bL ) * leftL + bL * rightL ) >> 22;
				}
				if( dstL.data()[ yL * dstL.width() + xL ] != expectL && differentL++ == 0 )
					ADD_FAILURE() << "pixel " << xL << ", " << yL << ": " << int( dstL.data()[ yL * dstL.width() + xL ] ) << ", expected " << expectL;
			}
		EXPECT_EQ( differentL, 0 );
	}
}
