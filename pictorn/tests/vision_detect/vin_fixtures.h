#ifndef VIN_FIXTURES_H
#define VIN_FIXTURES_H

// Hand-built network layers with random weights, each also described for the numpy oracle
// (vin_net_oracle.py), which computes the same network in double precision.

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "vcf_fixtures.h"
#include "vin_Int8Layers.h"
#include "vin_Layers.h"
#include "vision_test_util.h"

namespace vin_fixtures
{
	/** a matched filter for the 24 x 24 test icon: one full layer whose weight image is the icon
	 *  less its mean, scaled so that the output at the icon is 0.5 (inside the int8 range) and
	 *  about 0 on a quiet background; the network sees ( pixel - 128 ) x 0.0078 */
	inline vin_FullLayer matchedIconFilter()
	{
		vin_FullLayer netL;
		netL.fAreaE = vin_ImageSize( 24, 24 );
		netL.rAreaE = vin_ImageSize( 1, 1 );
		netL.weightImageArrE.size( 1 );
		netL.weightImageArrE[ 0 ].size( 24, 24, 0.0f );
		double meanL = 0.0, energyL = 0.0;
		for( int32 iL = 0; iL < 576; iL++ ) meanL += vcf_fixtures::icon( iL % 24, iL / 24 ) / 576.0;
		for( int32 iL = 0; iL < 576; iL++ ) energyL += ( vcf_fixtures::icon( iL % 24, iL / 24 ) - meanL ) * ( vcf_fixtures::icon( iL % 24, iL / 24 ) - meanL );
		const double scaleL = 0.5 / ( 0.0078 * energyL );
		for( int32 iL = 0; iL < 576; iL++ ) netL.weightImageArrE[ 0 ].data()[ iL ] = float( ( vcf_fixtures::icon( iL % 24, iL / 24 ) - meanL ) * scaleL );
		return netL;
	}

	/** the message of the error fnA throws, without the exception's class name */
	template< class F > std::string errorText( F fnA )
	{
		const std::string sL = vision_test::errorOf( fnA );
		const std::string prefixL = "ert_Error ";
		return sL.compare( 0, prefixL.size(), prefixL ) == 0 ? sL.substr( prefixL.size() ) : sL;
	}

	inline vin_Image randomImage( int32 wA, int32 hA, std::mt19937& rngA, float loA = -1.0f, float hiA = 1.0f )
	{
		std::uniform_real_distribution< float > dL( loA, hiA );
		vin_Image iL;
		iL.size( wA, hA, 0.0f );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = dL( rngA );
		return iL;
	}

	inline void describe( std::ostringstream& outA, const vin_Image& imageA )
	{
		char bufL[ 32 ];
		for( int32 kL = 0; kL < imageA.size(); kL++ )
		{
			std::snprintf( bufL, sizeof( bufL ), " %.9g", double( imageA.data()[ kL ] ) );
			outA << bufL;
		}
	}

	/** a convolution of rSize output pixels with random kernels; its front area is exactly what it reads */
	inline vin_BundledConvLayer conv( int32 fBA, int32 rBA, vin_ImageSize kernelA, ets_Int2DVec spacingA, ets_Int2DVec stepA, vin_ImageSize rSizeA,
	                                  std::mt19937& rngA, std::ostringstream& oracleA )
	{
		vin_BundledConvLayer lL;
		lL.fBundleE = fBA;
		lL.rBundleE = rBA;
		lL.kernelSizeE = kernelA;
		lL.kernelSpacingE = spacingA;
		lL.stepE = stepA;
		lL.rSizeE = rSizeA;
		lL.rAreaE = vin_ImageSize( rSizeA.w * rBA, rSizeA.h );
		lL.fAreaE = vin_ImageSize( ( rSizeA.w - 1 ) * stepA.x * fBA + fBA * ( ( kernelA.w - 1 ) * spacingA.x + 1 ), ( rSizeA.h - 1 ) * stepA.y + ( kernelA.h - 1 ) * spacingA.y + 1 );
		lL.weightImageArrE.size( rBA );
		oracleA << "conv " << fBA << " " << rBA << " " << kernelA.w << " " << kernelA.h << " " << spacingA.x << " " << spacingA.y << " " << stepA.x << " " << stepA.y << " "
		        << rSizeA.w << " " << rSizeA.h;
		for( int32 qL = 0; qL < rBA; qL++ )
		{
			lL.weightImageArrE[ qL ] = randomImage( kernelA.w * fBA, kernelA.h, rngA );
			describe( oracleA, lL.weightImageArrE[ qL ] );
		}
		oracleA << "\n";
		return lL;
	}

	inline vin_BundledConvPoolFwdLayer convPool( int32 fBA, int32 rBA, vin_ImageSize kernelA, ets_Int2DVec convStepA, vin_ImageSize poolA, vin_ImageSize stepsA,
	                                             std::mt19937& rngA, std::ostringstream& oracleA )
	{
		vin_BundledConvPoolFwdLayer lL;
		lL.fBundleE = fBA;
		lL.rBundleE = rBA;
		lL.kernelSizeE = kernelA;
		lL.convStepE = convStepA;
		lL.poolSizeE = poolA;
		lL.poolStepsE = stepsA;
		lL.rAreaE = vin_ImageSize( stepsA.w * rBA, stepsA.h );
		lL.fAreaE = vin_ImageSize( ( stepsA.w - 1 ) * poolA.w * convStepA.x + ( poolA.w - 1 ) * convStepA.x + kernelA.w * fBA,
		                           ( stepsA.h - 1 ) * poolA.h * convStepA.y + poolA.h - 1 + kernelA.h );
		lL.weightImageArrE.size( rBA );
		oracleA << "convpool " << fBA << " " << rBA << " " << kernelA.w << " " << kernelA.h << " " << convStepA.x << " " << convStepA.y << " " << poolA.w << " "
		        << poolA.h << " " << stepsA.w << " " << stepsA.h;
		for( int32 qL = 0; qL < rBA; qL++ )
		{
			lL.weightImageArrE[ qL ] = randomImage( kernelA.w * fBA, kernelA.h, rngA );
			describe( oracleA, lL.weightImageArrE[ qL ] );
		}
		oracleA << "\n";
		return lL;
	}

	inline vin_BundledMaxPoolLayer maxPool( int32 fBA, vin_ImageSize poolA, ets_Int2DVec stepA, vin_ImageSize stepsA, std::ostringstream& oracleA )
	{
		vin_BundledMaxPoolLayer lL;
		lL.fBundleE = fBA;
		lL.poolAreaE = poolA;
		lL.stepE = stepA;
		lL.stepsE = stepsA;
		lL.rAreaE = vin_ImageSize( stepsA.w * fBA, stepsA.h );
		lL.fAreaE = vin_ImageSize( ( ( stepsA.w - 1 ) * stepA.x + poolA.w ) * fBA, ( stepsA.h - 1 ) * stepA.y + poolA.h );
		oracleA << "maxpool " << fBA << " " << poolA.w << " " << poolA.h << " " << stepA.x << " " << stepA.y << " " << stepsA.w << " " << stepsA.h << "\n";
		return lL;
	}

	inline vin_BundledNormLayer norm( int32 fBA, int32 xBundlesA, int32 hA, float groundA, std::ostringstream& oracleA )
	{
		vin_BundledNormLayer lL;
		lL.fBundleE = fBA;
		lL.xBundlesE = xBundlesA;
		lL.groundE = groundA;
		lL.rAreaE = vin_ImageSize( fBA * xBundlesA, hA );
		oracleA << "norm " << fBA << " " << groundA << " " << xBundlesA << "\n";
		return lL;
	}

	inline vin_FullLayer full( vin_ImageSize fAreaA, vin_ImageSize rAreaA, std::mt19937& rngA, std::ostringstream& oracleA )
	{
		vin_FullLayer lL;
		lL.fAreaE = fAreaA;
		lL.rAreaE = rAreaA;
		lL.weightImageArrE.size( int32( rAreaA.area() ) );
		oracleA << "full " << rAreaA.w << " " << rAreaA.h << " " << fAreaA.w << " " << fAreaA.h;
		for( int32 kL = 0; kL < lL.weightImageArrE.size(); kL++ )
		{
			lL.weightImageArrE[ kL ] = randomImage( fAreaA.w, fAreaA.h, rngA, -0.3f, 0.3f );
			describe( oracleA, lL.weightImageArrE[ kL ] );
		}
		oracleA << "\n";
		return lL;
	}

	inline vin_BiasedTanhLayer biasedTanh( vin_ImageSize areaA, std::mt19937& rngA, std::ostringstream& oracleA )
	{
		vin_BiasedTanhLayer lL;
		lL.rAreaE = areaA;
		lL.biasE = randomImage( areaA.w, areaA.h, rngA, -0.5f, 0.5f );
		oracleA << "biastanh";
		describe( oracleA, lL.biasE );
		oracleA << "\n";
		return lL;
	}

	template< class Layer > Layer area( vin_ImageSize areaA, const char* oracleNameA, std::ostringstream& oracleA )
	{
		Layer lL;
		lL.rAreaE = areaA;
		oracleA << oracleNameA << "\n";
		return lL;
	}

	/** grey 228 everywhere: every float front value of a tracer is 100 x 0.0078 */
	inline eim_ByteImage flatImage( int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, false );
		for( int32 kL = 0; kL < iL.size(); kL++ ) iL.data()[ kL ] = 228;
		return iL;
	}

	/** a full layer on a window of areaA whose outputs on the flat image are the targets (one weight at (x, y)) */
	inline vin_FullLayer flatOutputs( std::initializer_list< float > targetsA, vin_ImageSize areaA, int32 xA, int32 yA )
	{
		vin_FullLayer lL;
		lL.fAreaE = areaA;
		lL.rAreaE = vin_ImageSize( int32( targetsA.size() ), 1 );
		lL.weightImageArrE.size( lL.rAreaE.w );
		int32 kL = 0;
		for( float tL : targetsA )
		{
			lL.weightImageArrE[ kL ].size( areaA.w, areaA.h, 0.0f );
			lL.weightImageArrE[ kL ].at( xA, yA ) = tL / ( 100.0f * 0.0078f );
			kL++;
		}
		return lL;
	}

	/** a conv-pool, biased tanh, full and tanh network on a 14 x 11 front window of 2-channel pixels (28 columns) */
	inline vin_NetStack smallNet( std::mt19937& rngA, std::ostringstream& oracleA )
	{
		vin_NetStack sL;
		const vin_BundledConvPoolFwdLayer cpL = convPool( 2, 3, vin_ImageSize( 3, 3 ), ets_Int2DVec( 2, 1 ), vin_ImageSize( 2, 2 ), vin_ImageSize( 6, 4 ), rngA, oracleA );
		sL.layerArrE.append() = cpL;
		sL.layerArrE.append() = biasedTanh( cpL.rAreaE, rngA, oracleA );
		sL.layerArrE.append() = full( cpL.rAreaE, vin_ImageSize( 2, 1 ), rngA, oracleA );
		sL.layerArrE.append() = area< vin_TanhLayer >( vin_ImageSize( 2, 1 ), "tanh", oracleA );
		return sL;
	}
}

#endif
