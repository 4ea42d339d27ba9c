// The quality filter: exact stream forms, the frequency-ring mask, the face region's exposure
// range and saturation, and the carrier passed on unchanged.

#include <cmath>
#include <string>

#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "vfr_Init.h"
#include "vfr_QualityFilter.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	egp_SpatialGraph square( float x0A, float y0A, float sideA )
	{
		egp_SpatialGraph gL;
		const float ptsL[ 4 ][ 2 ] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
		for( int32 iL = 0; iL < 4; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( x0A + sideA * ptsL[ iL ][ 0 ], y0A + sideA * ptsL[ iL ][ 1 ], 0 );
		}
		return gL;
	}

	/** 100 x 100: grey 50 outside, a ramp 60 ... 139 across the face square (20 ... 80), and a
	 *  block of 250 around the face's first corner when brightA */
	epi_CommonDCR frame( bool brightA )
	{
		eim_ByteImage iL( 100, 100, true );
		for( int32 yL = 0; yL < 100; yL++ )
			for( int32 xL = 0; xL < 100; xL++ )
			{
				int vL = ( xL >= 20 && xL <= 80 && yL >= 20 && yL <= 80 ) ? 60 + ( xL - 20 ) * 79 / 60 : 50;
				if( brightA && xL >= 18 && xL < 40 && yL >= 18 && yL < 40 ) vL = 250;
				iL.data()[ yL * 100 + xL ] = uint8( vL );
			}
		epi_CommonDCR cL;
		eim_ByteImage( iL ) >> cL;
		cL.set( epi_MAIN_SPATIAL_GRAPH, square( 20, 20, 60 ) );
		cL.confidence( 0.75f );
		cL.approved( true );
		return cL;
	}

	vfr_QualityFilter filter()
	{
		vfr_QualityFilter fL;
		fL.refGraphE = square( 30, 30, 68 );
		fL.featureNodeArrE.append( 1 );
		fL.featureNodeArrE.append( 0 );
		fL.featureNodeArrE.append( 1 );
		fL.featureNodeArrE.append( 0 );
		return fL;
	}
}

TEST( VfrQualityFilter, RingMaskClassesByRadius )
{
	vfr_init();
	const vfr_QualityFilter fL = filter();
	fL.in( frame( false ) );
	const std::vector< uint8 >& mL = fL.ringMask();
	ASSERT_EQ( mL.size(), size_t( 128 * 128 ) );
	struct Case
	{
		int32 dx, dy;
		uint8 cls;
	} casesL[] = { { 0, 0, 2 }, { 10, 0, 0 }, { 0, 19, 0 }, { 20, 0, 2 }, { 12, 16, 2 }, { 30, 0, 1 }, { 36, 48, 2 }, { 59, 0, 1 }, { 60, 0, 2 } };
	for( const Case& cL : casesL ) EXPECT_EQ( mL[ size_t( ( 64 + cL.dy ) * 128 + 64 + cL.dx ) ], cL.cls ) << cL.dx << "," << cL.dy;
}

TEST( VfrQualityFilter, MeasuresTheFaceAndPassesTheCarrierOnUnchanged )
{
	struct Case
	{
		bool bright;
		int32 maxGrey;
		bool saturated;
		std::vector< int32 > flags;
	} casesL[] = {
		{ false, 139, false, { 1, 1, 1, 1 } },
		// the bright block covers the first corner only
		{ true, 250, true, { 0, 1, 1, 1 } },
	};
	for( const Case& cL : casesL )
	{
		const vfr_QualityFilter fL = filter();
		const epi_CommonDCR inL = frame( cL.bright );
		const std::string beforeL = toText( inL, esm_IO_BINARY );
		fL.in( inL );
		const epi_CommonDCR outL = fL.out();
		EXPECT_EQ( toText( outL, esm_IO_BINARY ), beforeL ) << cL.bright;
		EXPECT_FLOAT_EQ( outL.confidence(), 0.75f );
		EXPECT_TRUE( outL.approved() );
		const vfr_QualityFilter::Measures& mL = fL.measures();
		EXPECT_EQ( mL.minGrey, 60 ) << cL.bright;
		EXPECT_EQ( mL.maxGrey, cL.maxGrey );
		EXPECT_EQ( mL.saturated, cL.saturated );
		EXPECT_EQ( mL.nodeFlags, cL.flags );
		EXPECT_GT( mL.occupancyBits, 0 );
		EXPECT_GT( mL.contrastMean, 0.0 );
	}
}

TEST( VfrQualityFilter, StreamFormsRoundTripAndImplausibleWorkWidthsAreRefused )
{
	vfr_QualityFilter fL = filter();
	fL.workWidthE = 64;
	fL.saturationAreaThrE = 33;
	fL.furtherInfoE = true;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( fL, tL );
		const vfr_QualityFilter backL = fromData< vfr_QualityFilter >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_EQ( backL.saturationAreaThrE, 33 );
		EXPECT_EQ( backL.featureNodeArrE.size(), 4 );
	}
	const std::string textL = toText( fL );
	ASSERT_NE( textL.find( "\n1.00\nref graph =\t" ), std::string::npos ) << textL;
	for( const char* badL : { "0", "-5", "5000" } )
	{
		std::string dL = textL;
		dL.replace( dL.find( "work width =\t64" ), 15, std::string( "work width =\t" ) + badL );
		EXPECT_NE( errorOf( [ & ] { fromData< vfr_QualityFilter >( dL ); } ).find( "out of range (1 ... 4096)" ), std::string::npos ) << badL;
	}
}

namespace
{
	/** the face square of frame() filled with a grating along x of periodA pixels */
	epi_CommonDCR gratingFrame( double periodA )
	{
		epi_CommonDCR cL = frame( false );
		eim_ByteImage& iL = static_cast< eim_ByteImage& >( cL.image( epi_MAIN_BYTE_IMAGE ) );
		for( int32 yL = 20; yL <= 80; yL++ )
			for( int32 xL = 20; xL <= 80; xL++ ) iL.data()[ yL * 100 + xL ] = uint8( std::lround( 120.0 + 90.0 * std::cos( 2 * M_PI * xL / periodA ) ) );
		return cL;
	}
}

TEST( VfrQualityFilter, SharpnessWeighsTheMiddleFrequencyRingAgainstTheOthers )
{
	vfr_init();
	// the work image shows the face 1.47 times enlarged: a 3.5 px period lies at radius 25 of the
	// 128 square (middle ring), a 16 px period at radius 5.4 (inner ring)
	const vfr_QualityFilter fL = filter();
	fL.in( gratingFrame( 3.5 ) );
	const vfr_QualityFilter::Measures fineL = fL.measures();
	fL.in( gratingFrame( 16.0 ) );
	const vfr_QualityFilter::Measures coarseL = fL.measures();
	EXPECT_GT( fineL.sharpness, 1.0 );
	EXPECT_LT( coarseL.sharpness, 0.5 * fineL.sharpness ) << fineL.sharpness << " " << coarseL.sharpness;
	ASSERT_GT( fineL.contrastVariance, 0.0 );
	EXPECT_NEAR( fineL.quality, fineL.sharpness * 100.0 / fineL.contrastVariance, 1e-9 * fineL.quality );

	// a work width the transform cannot take leaves the sharpness at 0
	vfr_QualityFilter oddL = filter();
	oddL.workWidthE = 100;
	oddL.in( gratingFrame( 3.5 ) );
	EXPECT_EQ( oddL.measures().sharpness, 0.0 );
	EXPECT_EQ( oddL.measures().quality, 0.0 );
	// a new width after the first frame: the ring mask follows it
	vfr_QualityFilter wideL = filter();
	wideL.in( gratingFrame( 3.5 ) );
	wideL.workWidthE = 256;
	wideL.in( gratingFrame( 3.5 ) );
	EXPECT_EQ( wideL.ringMask().size(), size_t( 256 * 256 ) );
}

TEST( VfrQualityFilter, FurtherInfoKeepsTheWarpedLayoutAndTheSaturationMask )
{
	vfr_init();
	vfr_QualityFilter fL = filter();
	fL.furtherInfoE = true;
	fL.in( frame( false ) );
	const eim_ByteImage& plainL = fL.saturationMask();
	ASSERT_EQ( plainL.width(), 100 );
	for( int32 kL = 0; kL < 100 * 100; kL++ ) ASSERT_EQ( plainL.data()[ kL ], 1 ) << kL;
	ASSERT_EQ( fL.warpedReference().nodeCount(), 4 );
	// the enlarged reference (side 88.4 about 64, 64) lies on the face mapped into the work image
	EXPECT_NEAR( fL.warpedReference().node( 0 ).posE.x, 64 - 44.2, 1e-2 );
	EXPECT_NEAR( fL.warpedReference().node( 2 ).posE.y, 64 + 44.2, 1e-2 );

	// a saturated face needs the carrier's box; inside box and face the bright block is masked
	epi_CommonDCR brightL = frame( true );
	EXPECT_NE( errorOf( [ & ] { fL.in( brightL ); } ).find( "no bounding box available" ), std::string::npos );
	brightL.set( epi_TOOLKIT_BOUNDING_BOX, ets_FloatRect( 10.5f, 10.5f, 60.9f, 60.9f ) );
	fL.in( brightL );
	ASSERT_TRUE( fL.measures().saturated );
	const eim_ByteImage& maskL = fL.saturationMask();
	EXPECT_EQ( maskL.data()[ 25 * 100 + 25 ], 0 ) << "bright, in box and face";
	EXPECT_EQ( maskL.data()[ 19 * 100 + 19 ], 1 ) << "bright but outside the face";
	EXPECT_EQ( maskL.data()[ 50 * 100 + 50 ], 1 ) << "in box and face, not bright";
	EXPECT_EQ( maskL.data()[ 25 * 100 + 70 ], 1 ) << "outside the box";
}
