#include "haar_convert.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "esm_FStream.h"
#include "haar_xml.h"
#include "face_window.h"

namespace haar_convert
{
	namespace
	{
		const int kSatStageStep = 4;
		const int kSatLastStageExponent = 0;
		// The stage weights rise as steeply as the int8 leaves allow: the last stage weighs 6
		// (its larger stages' largest leaf, 30 in stages 22 and 23, still fits 127 at 6 / 1.5^2)
		// and the first, at 6 / 1.5^24, still spreads its smallest leaves over twenty steps.
		const double kRectStageRatio = 1.5;
		const double kRectLastStageWeight = 6.0;
		// The summed thresholds let a window through one of OpenCV's stages on what earlier
		// stages passed on. Every stage therefore asks for this much more than OpenCV's own
		// threshold (in the stage's leaf units, weighted like its leaves), so that the activity
		// so far must beat OpenCV's thresholds by that much a stage on average. Set on one half of
		// scripts/face_eval's set (the other half is held back): from 2.5 to 3, in steps of
		// 0.25, the faces found fall from 77 to 67 of 78 (OpenCV 74) and the false boxes on the
		// face-free photos from 13 to 5 (OpenCV at the four quarter turns: 86); 2.5 is the
		// largest margin that still finds as many of that half's faces as OpenCV does.
		const double kRectStageMargin = 2.5;

		using haar_xml::Rect;

		// cell grids and weights of the shapes an OpenCV stump can take (rows top first)
		struct Grid
		{
			int shape, cols, rows;
			int weights[ 4 ];
		};
		const Grid kGrids[] = {
			{ 0, 2, 1, { 1, -1 } }, { 1, 3, 1, { 1, -2, 1 } }, { 3, 1, 2, { 1, -1 } }, { 4, 1, 3, { 1, -2, 1 } }, { 7, 2, 2, { 1, -1, -1, 1 } },
		};

		/** the atom's shape, cell size and response factor c (pattern = c x sum of the stump's rects) */
		bool matchGrid( const std::vector< Rect >& rectsA, vcf_RectData& atomA, double& factorA )
		{
			const Rect& bL = rectsA[ 0 ]; // OpenCV's first rect spans the feature
			for( const Grid& gL : kGrids )
			{
				if( bL.w % gL.cols != 0 || bL.h % gL.rows != 0 ) continue;
				const int cwL = bL.w / gL.cols, chL = bL.h / gL.rows;
				double factorL = 0.0;
				bool okL = true;
				for( int rL = 0; rL < gL.rows && okL; rL++ )
					for( int cL = 0; cL < gL.cols && okL; cL++ )
					{
						// weight of every pixel of the cell must be the same
						double cellL = 0.0;
						bool firstL = true;
						for( int yL = bL.y + rL * chL; yL < bL.y + ( rL + 1 ) * chL && okL; yL++ )
							for( int xL = bL.x + cL * cwL; xL < bL.x + ( cL + 1 ) * cwL && okL; xL++ )
							{
								double wL = 0.0;
								for( const Rect& qL : rectsA )
									if( xL >= qL.x && xL < qL.x + qL.w && yL >= qL.y && yL < qL.y + qL.h ) wL += qL.weight;
								if( firstL ) cellL = wL, firstL = false;
								else if( wL != cellL ) okL = false;
							}
						if( !okL ) break;
						const double fL = cellL / gL.weights[ rL * gL.cols + cL ];
						if( factorL == 0.0 ) factorL = fL;
						else if( std::fabs( fL - factorL ) > 1e-9 ) okL = false;
					}
				if( !okL || factorL == 0.0 ) continue;
				atomA.x = uint8( bL.x );
				atomA.y = uint8( bL.y );
				atomA.w = uint8( cwL );
				atomA.h = uint8( chL );
				atomA.shapeColor = uint8( gL.shape << 2 );
				factorA = factorL;
				return true;
			}
			return false;
		}

		/** leaf as int8 times 2^shift / 65536, with the largest scale that fits */
		void setLeaves( vcf_RectData& atomA, double lowA, double highA, bool swappedA, Stats& statsA )
		{
			const double maxL = std::max( std::fabs( lowA ), std::fabs( highA ) );
			int shiftL = 0;
			while( shiftL < 16 && std::lround( maxL * std::ldexp( 1.0, 16 - shiftL ) ) > 127 ) shiftL++;
			atomA.actShift = uint8( shiftL );
			const double scaleL = std::ldexp( 1.0, 16 - shiftL );
			const int8 loL = int8( std::lround( lowA * scaleL ) ), hiL = int8( std::lround( highA * scaleL ) );
			for( int bL = 0; bL < 16; bL++ ) atomA.actArr[ bL ] = ( bL < 8 ) != swappedA ? loL : hiL;
			if( maxL > 0.0 )
				statsA.maxLeafError =
				    std::max( { statsA.maxLeafError, std::fabs( lowA - loL / scaleL ) / maxL, std::fabs( highA - hiL / scaleL ) / maxL } );
		}
	}

	vpf_RectFeature toSatCascade( const std::string& xmlPathA )
	{
		const haar_xml::Cascade cL = haar_xml::read( xmlPathA );
		vpf_RectFeature fL;
		fL.patchWidthE = cL.width;
		fL.patchHeightE = cL.height;
		fL.tblSizeE = 2;
		// OpenCV divides by the deviation of the window without its outer pixels, times its area
		const double innerAreaL = double( ( cL.width - 2 ) * ( cL.height - 2 ) );
		// the two leaves switch within 1 / kSteep of the threshold
		const double kSteep = 1024.0;
		const int32 strideL = cL.width + 1;
		double stageSumL = 0.0;
		// the activity carries over from stage to stage; weighting each stage 2^4 times its
		// predecessor makes what earlier stages passed on count little beside the stage's own sum
		// (1 for the last stage, 2^-96 for the first of 25: floats hold both, and the summed
		// thresholds stay within the range of the packed form)
		const int stepL = kSatStageStep;
		int exponentL = kSatLastStageExponent - stepL * int( cL.stages.size() );
		for( const haar_xml::Stage& sL : cL.stages )
		{
			exponentL += stepL;
			const double weightL = std::ldexp( 1.0, exponentL );
			stageSumL += weightL * sL.threshold;
			for( size_t kL = 0; kL < sL.stumps.size(); kL++ )
			{
				const haar_xml::Stump& tL = sL.stumps[ kL ];
				const std::vector< Rect >& rectsL = cL.features[ tL.feature ];
				fL.cntArrE.append( int16( rectsL.size() ) );
				for( const Rect& rL : rectsL )
				{
					for( int32 oL : { rL.y * strideL + rL.x, rL.y * strideL + rL.x + rL.w, ( rL.y + rL.h ) * strideL + rL.x, ( rL.y + rL.h ) * strideL + rL.x + rL.w } )
						fL.idxArrE.append( int16( oL ) );
					fL.wgtArrE.append( float( rL.weight * kSteep / innerAreaL ) );
				}
				// index rint( kSteep ( v - thr ) + 0.5 ): 0 below the threshold, 1 above
				fL.thrArrE.append( float( kSteep * tL.threshold - 0.5 ) );
				fL.actArrE.append( float( weightL * tL.left ) );
				fL.actArrE.append( float( weightL * tL.right ) );
				fL.rejArrE.append( kL + 1 == sL.stumps.size() ? float( stageSumL ) : -1e30f );
			}
		}
		fL.checkIntegrity( "vpf_RectFeature haar_convert::toSatCascade( const std::string& xmlPathA )" );
		return fL;
	}

	std::string frontalFacePath() { return "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml"; }

	double rectStageWeight( size_t stageA, size_t stagesA )
	{
		// the activity carries over from stage to stage: each stage weighs kRectStageRatio times
		// its predecessor, as far as the int8 leaves (at most 127 x 2^16 / 65536) allow
		return kRectLastStageWeight * std::pow( kRectStageRatio, double( stageA ) + 1.0 - double( stagesA ) );
	}

	vcf_RectFeature convert( const std::string& xmlPathA, Stats* statsA )
	{
		const haar_xml::Cascade cL = haar_xml::read( xmlPathA );
		const int wL = cL.width, hL = cL.height;
		if( wL < 3 || hL < 3 || wL > 255 || hL > 255 ) throw std::runtime_error( "window size outside [3, 255]" );
		const std::vector< std::vector< Rect > >& featuresL = cL.features;

		Stats sL;
		vcf_RectFeature fL;
		fL.patchWidthE = wL;
		fL.patchHeightE = hL;
		fL.invAreaE = 1.0f / float( wL * hL );
		fL.minVarianceE = 1;
		fL.specsE.colorFormatE = 1;
		// OpenCV compares sum / (area x sd) of the window shrunk by one pixel all round
		const double normAreaL = double( wL - 2 ) * double( hL - 2 );
		std::vector< int16 > sizesL;
		std::vector< float > thrL;
		double cumulativeL = 0.0;
		for( const haar_xml::Stage& stL : cL.stages )
		{
			const double weightL = rectStageWeight( sizesL.size(), cL.stages.size() );
			int16 countL = 0;
			for( const haar_xml::Stump& kL : stL.stumps )
			{
				vcf_RectData aL;
				double factorL = 0.0;
				if( !matchGrid( featuresL[ kL.feature ], aL, factorL ) ) throw std::runtime_error( "stump on a grid without atom shape" );
				// right leaf when factor x pattern >= thr x area x sd, i.e. (k = 16384 / sd)
				// sign(factor) x k x pattern x |factor| >= T with T = 16384 x area x thr
				const double tL = 16384.0 * normAreaL * kL.threshold;
				const double magL = std::fabs( factorL );
				if( magL > 65535.0 || std::fabs( magL - std::round( magL ) ) > 1e-9 ) throw std::runtime_error( "rect weights not whole" );
				aL.argWeight = uint16( std::lround( magL ) );
				const bool negL = factorL < 0.0;
				aL.argOffset = int32( std::lround( 8.0 * 16777216.0 + ( negL ? tL : -tL ) ) );
				setLeaves( aL, weightL * kL.left, weightL * kL.right, negL, sL );
				sL.negated += negL ? 1 : 0;
				fL.atomsE.push_back( aL );
				countL++;
			}
			sizesL.push_back( countL );
			cumulativeL += weightL * ( stL.threshold + kRectStageMargin );
			thrL.push_back( float( cumulativeL ) );
			sL.stumps += countL;
		}
		sL.stages = int( sizesL.size() );
		fL.stageSizeArrE.size( int32( sizesL.size() ) );
		fL.rejThrArrE.size( int32( thrL.size() ) );
		for( size_t iL = 0; iL < sizesL.size(); iL++ )
		{
			fL.stageSizeArrE[ int32( iL ) ] = sizesL[ iL ];
			fL.rejThrArrE[ int32( iL ) ] = thrL[ iL ];
		}
		fL.resetActiveStages();
		fL.checkIntegrity();
		if( statsA != nullptr ) *statsA = sL;
		return fL;
	}

	std::string licenceNotice( const std::string& xmlPathA )
	{
		std::ifstream inL( xmlPathA );
		std::stringstream textL;
		textL << inL.rdbuf();
		const std::string sL = textL.str();
		const size_t beginL = sL.find( "<!--" ), endL = sL.find( "-->" );
		// the comment must come before the first element of the storage
		if( !inL || beginL == std::string::npos || endL == std::string::npos || endL < beginL || sL.find( "<opencv_storage" ) < beginL )
			throw std::runtime_error( "no leading comment in " + xmlPathA );
		return sL.substr( beginL + 4, endL - beginL - 4 );
	}

	vde_DetectorModule standInModule( const vcf_RectFeature& cascadeA )
	{
		vcf_PrecisionDetector dL = face_window::faceDetector( cascadeA, 1 );
		// a face passes at several neighbouring windows and scales, a false one at few: as
		// OpenCV asks three neighbours of a window on a scan of the same density (step 2, scale
		// step 1.1), a detection needs four raw hits of its own roll, scale and place
		dL.internalSensitivityE = -3;
		// the searched range (the face finder's "set range") is the face box's side in pixels:
		// the window's 24 at scale 1, so that the engine's least range of 20 reaches the smallest
		// faces the window can see (from 20 pixels, scanned at 20 / 24)
		dL.refDistanceE = 24;
		dL.minDistanceE = 24;
		vde_DetectorModule mL;
		mL.detectorE = dL;
		mL.passColorImageE = true;
		return mL;
	}

	std::string noticePath( const std::string& modelPathA )
	{
		const size_t slashL = modelPathA.find_last_of( '/' ), dotL = modelPathA.find_last_of( '.' );
		const bool extL = dotL != std::string::npos && ( slashL == std::string::npos || dotL > slashL );
		return ( extL ? modelPathA.substr( 0, dotL ) : modelPathA ) + ".LICENSE.txt";
	}

	namespace
	{
		void writeNotice( const std::string& xmlPathA, const std::string& modelPathA, const char* roleA )
		{
			const std::string noticeL = licenceNotice( xmlPathA );
			std::ofstream nL( noticePath( modelPathA ) );
			nL << "The face model " << modelPathA.substr( modelPathA.find_last_of( '/' ) + 1 ) << " is " << roleA << " converted from OpenCV's\n"
			   << xmlPathA.substr( xmlPathA.find_last_of( '/' ) + 1 ) << " (Debian package opencv-data). The notice of that file:\n"
			   << noticeL;
			if( !nL ) throw std::runtime_error( "cannot write " + noticePath( modelPathA ) );
		}
	}

	void writeStandIn( const std::string& xmlPathA, const std::string& modelPathA )
	{
		licenceNotice( xmlPathA ); // a cascade without its notice is not converted
		const vde_DetectorModule mL = standInModule( convert( xmlPathA ) );
		{
			esm_OutFStream outL( ert_String( modelPathA.c_str() ), esm_IO_BINARY, true );
			if( !outL.isOpen() ) throw std::runtime_error( "cannot write " + modelPathA );
			mL.write( outL );
			outL.close();
		}
		writeNotice( xmlPathA, modelPathA, "a test and demonstration stand-in" );
	}

	vfr_VdeFaceFinder faceFinder( const vcf_RectFeature& cascadeA )
	{
		vfr_VdeFaceFinder finderL;
		finderL.detectorE = standInModule( cascadeA ).detectorE;
		finderL.allowColorE = true;
		return finderL;
	}

	void writeFaceFinder( const std::string& xmlPathA, const std::string& modelPathA )
	{
		licenceNotice( xmlPathA );
		const vfr_VdeFaceFinder finderL = faceFinder( convert( xmlPathA ) );
		{
			esm_OutFStream outL( ert_String( modelPathA.c_str() ), esm_IO_BINARY, true );
			if( !outL.isOpen() ) throw std::runtime_error( "cannot write " + modelPathA );
			ebs_ObjectRef( finderL ).write( outL );
			outL.close();
		}
		writeNotice( xmlPathA, modelPathA, "the photo engine's face finder" );
	}
}
