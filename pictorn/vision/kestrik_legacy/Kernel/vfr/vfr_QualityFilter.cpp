#include "vfr_QualityFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "ege_RBFMap.h"
#include "eim_Init.h"
#include "ert_Functions.h"
#include "epi_CommonDCR.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Shapes.h"
#include "vfr_Init.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_ModuleParts.h"

namespace
{
	const int32 vfr_QF_VERSION = 100;
	const char* const vfr_QF_READ_SIG = "esm_InStream& vfr_QualityFilter::read( esm_InStream& inA )";
	int32 bitLength( uint32 vA )
	{
		int32 nL = 0;
		while( vA != 0 )
		{
			nL++;
			vA >>= 1;
		}
		return nL;
	}

	/** pixels of imageA inside the polygon, by fA( value, x, y ) */
	template< class F >
	void forInside( const eim_ByteImage& imageA, const ets_FloatPolygon& polyA, F fA )
	{
		if( polyA.size() < 3 ) return;
		const ets_FloatRect bL = polyA.boundingBox();
		// (a damaged polygon's box, beyond int32 or no number, is held at the limits or 0)
		const int32 x0L = std::max( 0, ebs_saturateTruncated( std::floor( bL.vecMin.x ), INT32_MIN, INT32_MAX ) );
		const int32 y0L = std::max( 0, ebs_saturateTruncated( std::floor( bL.vecMin.y ), INT32_MIN, INT32_MAX ) );
		const int32 x1L = std::min( imageA.width() - 1, ebs_saturateTruncated( std::ceil( bL.vecMax.x ), INT32_MIN, INT32_MAX ) );
		const int32 y1L = std::min( imageA.height() - 1, ebs_saturateTruncated( std::ceil( bL.vecMax.y ), INT32_MIN, INT32_MAX ) );
		for( int32 yL = y0L; yL <= y1L; yL++ )
			for( int32 xL = x0L; xL <= x1L; xL++ )
				if( polyA.inside( float( xL ), float( yL ) ) ) fA( int32( imageA.data()[ int64( yL ) * imageA.width() + xL ] ), xL, yL );
	}
}

vfr_QualityFilter::vfr_QualityFilter()
	: scaleFactorE( 1.3f ), workWidthE( 128 ), lowBandE( 0 ), middleBandE( 20 ), highBandE( 60 ), saturationRangeE( 10 ), saturationIntensityThrE( 200 ),
	  saturationAreaThrE( 20 ), furtherInfoE( false ), maskReadyE( false ), histE()
{
}

vfr_QualityFilter::vfr_QualityFilter( const vfr_QualityFilter& moduleA ) : ert_RefCounter(), epi_Module(), maskReadyE( false ), histE()
{
	copy( moduleA );
}

const ebs_ClassId& vfr_QualityFilter::classId() const { return vfr_classIdArrG[ vfr_QualityFilter_ID & 0xFFF ]; }

ebs_Object& vfr_QualityFilter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_QualityFilter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_QualityFilter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_QualityFilter::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_QualityFilter& mL = static_cast< const vfr_QualityFilter& >( moduleA );
	epi_Module::copy( mL );
	refGraphE = mL.refGraphE;
	scaleFactorE = mL.scaleFactorE;
	workWidthE = mL.workWidthE;
	lowBandE = mL.lowBandE;
	middleBandE = mL.middleBandE;
	highBandE = mL.highBandE;
	saturationRangeE = mL.saturationRangeE;
	featureNodeArrE = mL.featureNodeArrE;
	saturationIntensityThrE = mL.saturationIntensityThrE;
	saturationAreaThrE = mL.saturationAreaThrE;
	furtherInfoE = mL.furtherInfoE;
}

void vfr_QualityFilter::loadFileRefs()
{
	if( !refGraphE.isEmpty() ) refGraphE->loadFileRefs();
}

esm_OutStream& vfr_QualityFilter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_QF_VERSION, true );
	vfr_label( outA, "ref graph =", 0, true );
	refGraphE.write( outA );
	vfr_label( outA, "scale factor =", 0 );
	outA.write( scaleFactorE );
	vfr_label( outA, "work width =", 0 );
	outA.write( workWidthE );
	vfr_label( outA, "low frequency band =", 0 );
	outA.write( lowBandE );
	vfr_label( outA, "middle frequency band =", 0 );
	outA.write( middleBandE );
	vfr_label( outA, "high frequency band =", 0 );
	outA.write( highBandE );
	vfr_label( outA, "saturation range =", 0 );
	outA.write( saturationRangeE );
	vfr_label( outA, "feature node on/off =", 0 );
	featureNodeArrE.write( outA );
	vfr_label( outA, "saturation intensity threshold =", 0 );
	outA.write( saturationIntensityThrE );
	vfr_label( outA, "saturation area threshold =", 0 );
	outA.write( saturationAreaThrE );
	vfr_label( outA, "output further info =", 0 );
	outA.write( furtherInfoE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_QualityFilter::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), vfr_QF_VERSION, true );
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_QF_READ_SIG );
	vfr_expect( inA, "scale factor =" );
	inA.read( scaleFactorE );
	vfr_expect( inA, "work width =" );
	inA.read( workWidthE );
	vfr_checkWorkWidth( workWidthE, vfr_QF_READ_SIG );
	vfr_expect( inA, "low frequency band =" );
	inA.read( lowBandE );
	vfr_expect( inA, "middle frequency band =" );
	inA.read( middleBandE );
	vfr_expect( inA, "high frequency band =" );
	inA.read( highBandE );
	vfr_expect( inA, "saturation range =" );
	inA.read( saturationRangeE );
	vfr_expect( inA, "feature node on/off =" );
	featureNodeArrE.read( inA );
	vfr_expect( inA, "saturation intensity threshold =" );
	inA.read( saturationIntensityThrE );
	vfr_expect( inA, "saturation area threshold =" );
	inA.read( saturationAreaThrE );
	vfr_expect( inA, "output further info =" );
	inA.read( furtherInfoE );
	return inA;
}

void vfr_QualityFilter::buildMask() const
{
	const int32 wL = workWidthE, cL = workWidthE / 2;
	maskE.assign( size_t( wL ) * size_t( wL ), 2 );
	for( int32 yL = 0; yL < wL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const double rL = std::sqrt( double( ( xL - cL ) * ( xL - cL ) + ( yL - cL ) * ( yL - cL ) ) );
			uint8 classL = 2;
			if( lowBandE < rL && rL < middleBandE ) classL = 0;
			else if( middleBandE < rL && rL < highBandE ) classL = 1;
			maskE[ size_t( yL ) * size_t( wL ) + size_t( xL ) ] = classL;
		}
	maskReadyE = true;
}

void vfr_QualityFilter::inProcess() const
{
	vfr_checkWorkWidth( workWidthE, "void vfr_QualityFilter::inProcess() const" );
	if( !maskReadyE ) buildMask();
	const ebs_Object& imageObjL = commonDCRE.get( epi_MAIN_BYTE_IMAGE );
	if( !imageObjL.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nimage is missing", "void vfr_QualityFilter::inProcess() const" );
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( imageObjL );
	const egp_SpatialGraph& gL = commonDCRE.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	measuresE = Measures();

	// exposure range inside the face graph's hull
	const ets_FloatPolygon hullL = gL.convexHull();
	std::fill( histE, histE + 256, 0 );
	int32 minL = 255, maxL = 0;
	forInside( imageL, hullL, [ & ]( int32 vA, int32, int32 ) {
		histE[ vA ]++;
		minL = std::min( minL, vA );
		maxL = std::max( maxL, vA );
	} );
	int32 occupiedL = 0;
	for( int32 iL = 0; iL < 255; iL++ ) occupiedL += histE[ iL ] > 10;
	measuresE.minGrey = minL;
	measuresE.maxGrey = maxL;
	measuresE.occupancyBits = bitLength( uint32( occupiedL ) );
	if( refGraphE.isEmpty() ) return;

	// the face brought onto the enlarged reference layout
	egp_SpatialGraph refL( static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() ) );
	vfr_scaleAboutMean( refL, scaleFactorE );
	workE.warp( imageL, egp_alt( gL, refL, ets_RIGID_MIRROR ), workWidthE, workWidthE );

	// contrast in the neighbourhoods of the chosen reference nodes
	double sumL = 0.0, sqL = 0.0;
	int32 countL = 0;
	for( int32 iL = 0; iL < refL.nodeCount() && iL < featureNodeArrE.size(); iL++ )
	{
		if( featureNodeArrE[ iL ] != 1 ) continue;
		// a node outside the work image (or not a number) has no neighbourhood there
		const double pxL = refL.node( iL ).posE.x, pyL = refL.node( iL ).posE.y;
		if( !( pxL > -2.0 && pyL > -2.0 && pxL < workE.width() + 2.0 && pyL < workE.height() + 2.0 ) ) continue;
		const int32 nxL = int32( std::floor( pxL ) ), nyL = int32( std::floor( pyL ) );
		for( int32 yL = nyL - 1; yL <= nyL + 1; yL++ )
			for( int32 xL = nxL - 1; xL <= nxL + 1; xL++ )
			{
				if( xL < 0 || yL < 0 || xL >= workE.width() || yL >= workE.height() ) continue;
				const double vL = workE.data()[ int64( yL ) * workE.width() + xL ];
				sumL += vL;
				sqL += vL * vL;
				countL++;
			}
	}
	if( countL > 0 )
	{
		measuresE.contrastMean = sumL / countL;
		measuresE.contrastVariance = std::max( 0.0, sqL / countL - measuresE.contrastMean * measuresE.contrastMean );
		// an empty exposure range has no bit length to divide by
		const int32 rangeBitsL = bitLength( uint32( std::max( 0, maxL - minL ) ) );
		if( rangeBitsL > 0 ) measuresE.contrastVariance /= double( rangeBitsL * rangeBitsL );
	}

	// saturation inside the reference hull of the work image
	const int32 tL = maxL - saturationRangeE;
	int32 saturatedL = 0;
	forInside( workE, refL.convexHull(), [ & ]( int32 vA, int32, int32 ) { saturatedL += vA >= tL; } );
	measuresE.saturatedPixels = saturatedL;
	measuresE.saturated = saturatedL > saturationAreaThrE && maxL > saturationIntensityThrE;
	measuresE.nodeFlags.assign( size_t( gL.nodeCount() ), 1 );
	if( measuresE.saturated )
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			const int32 nxL = int32( std::floor( gL.node( iL ).posE.x ) ), nyL = int32( std::floor( gL.node( iL ).posE.y ) );
			for( int32 yL = nyL - 1; yL <= nyL + 1; yL++ )
				for( int32 xL = nxL - 1; xL <= nxL + 1; xL++ )
					if( xL >= 0 && yL >= 0 && xL < imageL.width() && yL < imageL.height() && imageL.data()[ int64( yL ) * imageL.width() + xL ] > tL )
						measuresE.nodeFlags[ size_t( iL ) ] = 0;
		}

	// sharpness: the spectrum of the face's deviation from its mean, summed per frequency ring
	measuresE.sharpness = sharpness( refL.convexHull() );
	measuresE.quality = measuresE.contrastVariance > 0.0 ? measuresE.sharpness * 100.0 / measuresE.contrastVariance : 0.0;

	if( !furtherInfoE ) return;
	// the enlarged reference layout warped onto the face as it lies in the work image
	const ets_Float2DAlt altL = egp_alt( gL, refL, ets_RIGID_MIRROR );
	egp_SpatialGraph faceL( gL );
	for( int32 iL = 0; iL < faceL.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = faceL.node( iL ).posE;
		const ets_Float2DVec qL = altL * ets_Float2DVec( pL.x, pL.y );
		pL.x = qL.x;
		pL.y = qL.y;
	}
	warpedE = refL;
	egp_rbfMap( refL, faceL, rbfE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	vfr_mapNodes( warpedE, rbfE );
	// where the saturated face is still usable: 1, else 0
	saturationMaskE = eim_ByteImage( imageL.width(), imageL.height(), false );
	std::fill( saturationMaskE.data(), saturationMaskE.data() + int64( imageL.width() ) * imageL.height(), uint8( 1 ) );
	if( !measuresE.saturated ) return;
	const ets_FloatRect& boxL = commonDCRE.boundingBox();
	const int32 bx0L = std::max( 0, int32( boxL.vecMin.x ) ), by0L = std::max( 0, int32( boxL.vecMin.y ) );
	const int32 bx1L = std::min( imageL.width() - 1, int32( boxL.vecMax.x ) ), by1L = std::min( imageL.height() - 1, int32( boxL.vecMax.y ) );
	for( int32 yL = by0L; yL <= by1L; yL++ )
		for( int32 xL = bx0L; xL <= bx1L; xL++ )
		{
			if( !hullL.inside( float( xL ), float( yL ) ) ) continue;
			const int64 kL = int64( yL ) * imageL.width() + xL;
			saturationMaskE.data()[ kL ] = imageL.data()[ kL ] <= tL ? 1 : 0;
		}
}

double vfr_QualityFilter::sharpness( const ets_FloatPolygon& hullA ) const
{
	const int32 wL = workWidthE;
	// the transform takes squares whose side is a power of two from 8 on
	if( wL < 8 || ( wL & ( wL - 1 ) ) != 0 || hullA.size() < 3 ) return 0.0;
	// a mask of another width (settings read since it was built) would be read past its end
	if( maskE.size() != size_t( wL ) * size_t( wL ) ) buildMask();
	double meanL = 0.0;
	int32 countL = 0;
	forInside( workE, hullA, [ & ]( int32 vA, int32, int32 ) {
		meanL += vA;
		countL++;
	} );
	if( countL == 0 ) return 0.0;
	meanL /= countL;
	deviationE.size( wL, wL );
	deviationE.fill( 0.0f );
	forInside( workE, hullA, [ & ]( int32 vA, int32 xA, int32 yA ) { deviationE.data()[ yA * wL + xA ] = float( vA - meanL ); } );
	fftE.trafo( deviationE, spectrumE );
	// the transform puts frequency 0 at (0, 0); the mask is laid out about the square's centre
	double sumL[ 3 ] = { 0.0, 0.0, 0.0 };
	const int32 hL = wL / 2;
	const float* fL = spectrumE.data();
	for( int32 yL = 0; yL < wL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ ) sumL[ maskE[ size_t( yL * wL + xL ) ] ] += fL[ ( ( yL + hL ) % wL ) * wL + ( xL + hL ) % wL ];
	const double restL = sumL[ 0 ] + sumL[ 2 ];
	return restL > 0.0 ? sumL[ 1 ] / restL : 0.0;
}
