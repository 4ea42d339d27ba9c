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
		// The cascade's activity carries over from stage to stage, OpenCV's does not: each stage
		// weighs kRectStageRatio (2) times its predecessor, so that what the earlier stages
		// passed on counts at most about as much as the stage's own sum, or less where the int8
		// leaves cannot span the range: the first stage's largest leaf must keep kFirstStageSteps
		// steps at the confidence scale below (the shipped cascade's 22 stages take the ratio
		// 1.9: its first stage at 1.9^-21 of the last one's weight).
		const double kRectStageRatio = 2.0;
		const double kFirstStageSteps = 16.0;
		// A window must beat OpenCV's threshold of every stage by this many of the stage's
		// average stump decisions (the mean |left - right| leaf difference of the cascade's
		// stumps), so that the activity passed on cannot lift a window over a stage OpenCV
		// rejects it at by less; and a face needs kLeastHits raw hits (see standInModule). Both
		// set on one half of scripts/face_eval's set (the other half is held back), with OpenCV's
		// frontal-face cascade "alt" at the four quarter turns (OpenCV: 78 of the 78 faces, 6
		// false boxes on the 8 face-free photos, 48 on those with a face). Scanning every window
		// position, the engine finds all 78 faces without a false box from 2 to 3 decisions at 8
		// hits and from 6 to 8 hits at 2.5 decisions; 1.5 decisions or 4 hits let false boxes
		// through (3 and 25, 2 and 15), 3.5 decisions or 12 hits lose faces (5, 13). The constants
		// are the middle of that range.
		const double kRectStageMargin = 2.5;
		const int kLeastHits = 8;
		// the stages of the pre-scan (see standInModule)
		const int kPreScanStages = 2;
		// The leaves' scale sets the face finder's confidence, (1 + tanh(1e-4 x sum / 2)) / 2
		// over the stage margins of a face's raw hits: a face of the fewest hits whose windows
		// each clear every stage by one more margin gets 0.6, the confidence the engine's
		// orientation from faces asks for.
		const double kConfidenceAtOneMoreMargin = 0.6;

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

		// the largest shift whose int8 leaves, times 2^shift, still fit an int32
		const int kMaxShift = 24;

		/** leaf as int8 times 2^shift / 65536, with the largest scale that fits */
		void setLeaves( vcf_RectData& atomA, double lowA, double highA, bool swappedA, Stats& statsA )
		{
			const double maxL = std::max( std::fabs( lowA ), std::fabs( highA ) );
			int shiftL = 0;
			while( shiftL < kMaxShift && std::lround( maxL * std::ldexp( 1.0, 16 - shiftL ) ) > 127 ) shiftL++;
			if( std::lround( maxL * std::ldexp( 1.0, 16 - shiftL ) ) > 127 ) throw std::runtime_error( "leaf beyond the int8 range" );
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

	std::string frontalFacePath() { return "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml"; }

	double stageMargin( const haar_xml::Cascade& cascadeA )
	{
		double spreadL = 0.0;
		size_t stumpsL = 0;
		for( const haar_xml::Stage& sL : cascadeA.stages )
			for( const haar_xml::Stump& kL : sL.stumps ) spreadL += std::fabs( kL.left - kL.right ), stumpsL++;
		return stumpsL == 0 ? 0.0 : kRectStageMargin * spreadL / double( stumpsL );
	}

	std::vector< double > stageWeights( const haar_xml::Cascade& cascadeA )
	{
		const size_t nL = cascadeA.stages.size();
		// the detector's sum at which the finder's confidence reaches kConfidenceAtOneMoreMargin
		const double sumL = 2e4 * std::atanh( 2.0 * kConfidenceAtOneMoreMargin - 1.0 );
		const double marginL = stageMargin( cascadeA );
		double firstLeafL = 0.0;
		if( nL > 0 )
			for( const haar_xml::Stump& kL : cascadeA.stages[ 0 ].stumps ) firstLeafL = std::max( { firstLeafL, std::fabs( kL.left ), std::fabs( kL.right ) } );
		std::vector< double > wL( nL );
		for( double ratioL = kRectStageRatio;; ratioL -= 0.01 )
		{
			for( size_t sL = 0; sL < nL; sL++ ) wL[ sL ] = std::pow( ratioL, double( sL ) + 1.0 - double( nL ) );
			// one more margin at every stage adds, to a window's confidence, the margin times the
			// weights summed up to each stage, summed over the stages
			double nestedL = 0.0, runningL = 0.0;
			for( double vL : wL ) runningL += vL, nestedL += runningL;
			const double lastL = marginL > 0.0 && nestedL > 0.0 ? sumL / ( kLeastHits * marginL * nestedL ) : 1.0;
			for( double& vL : wL ) vL *= lastL;
			// the steepest ratio up to kRectStageRatio at which the first stage's largest leaf
			// still takes kFirstStageSteps int8 steps
			if( nL == 0 || ratioL <= 1.0 || wL[ 0 ] * firstLeafL * 65536.0 >= kFirstStageSteps ) return wL;
		}
	}

	vcf_RectFeature convert( const std::string& xmlPathA, Stats* statsA )
	{
		const haar_xml::Cascade cL = haar_xml::read( xmlPathA );
		const std::vector< double > weightsL = stageWeights( cL );
		const double marginL = stageMargin( cL );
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
			const double weightL = weightsL[ sizesL.size() ];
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
			cumulativeL += weightL * ( stL.threshold + marginL );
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
		// Every window position is scanned, as OpenCV scans above scale 2 (its faces of 40 pixels
		// and more): a pre-scan of the cascade's first kPreScanStages stages every third
		// position (trans dev 1.5) starts the whole cascade at the 3 x 3 positions around each one
		// it passes. At every second position, as OpenCV scans below scale 2, the tuning half
		// finds all faces without a false box only at 2.5 decisions and 3 hits (2.25 gives a
		// false box, 2.75 loses a face, 2 hits let 16 false boxes through, 4 lose 5 faces); the
		// pre-scan costs 2.4 times the time of that scan.
		vcf_RectFeature preL = cascadeA;
		preL.activeStages( kPreScanStages );
		// the main channel's pose and roll deviation, so that each pre channel starts its own roll
		vcf_Specs specsL = static_cast< const vcf_Feature& >( dL.mainChannelsE.featureListE.object( 0 ) ).specs();
		specsL.transDevE = 1.5f;
		preL.specs( specsL );
		dL.preChannelsE.featureListE.append( preL );
		// a face passes at many neighbouring windows and scales, a false one at few: a detection
		// needs kLeastHits raw hits of its own roll, scale and place
		dL.internalSensitivityE = 1 - kLeastHits;
		// the searched range (the face finder's "set range") is the face box's side in pixels,
		// the window's side at scale 1: the cascade is not scanned over windows smaller than
		// those it was trained on (an image enlarged for them shows no face it could not see)
		dL.refDistanceE = float( cascadeA.patchWidth() );
		dL.minDistanceE = dL.refDistanceE;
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
