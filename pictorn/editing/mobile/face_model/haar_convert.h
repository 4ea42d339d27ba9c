#ifndef VISION_DETECT_HAAR_CONVERT_H
#define VISION_DETECT_HAAR_CONVERT_H

// Turns an OpenCV Haar cascade (stumps on equal-cell rectangle grids) into the rectangle
// atoms of a patch cascade: one atom per stump, the stump's threshold folded into the arg
// offset so that bins 0-7 give one leaf and bins 8-15 the other, leaves as int8 with a
// per-atom shift. OpenCV rejects a window when one stage's own sum falls short of the
// stage's threshold; the cascades here compare the activity summed over all stages so far.
// The conversion comes closest by weighting each stage up to twice the one before (leaves and
// threshold alike) and comparing against the weighted thresholds summed, each raised by a
// margin of a few stump decisions: what earlier stages passed on then counts less beside the
// stage's own sum. The weights' common scale puts the face finder's confidence of a face with
// little evidence at 0.6 (see stageWeights).

#include <string>
#include <vector>

#include "haar_xml.h"

#include "vcf_Feature.h"
#include "vde_Detector.h"
#include "vfr_FaceFinder.h"
#include "vpf_RectFeature.h"

namespace haar_convert
{
	struct Stats
	{
		int stages = 0;
		int stumps = 0;
		int negated = 0;
		/** largest |leaf - int8 leaf x 2^shift / 65536| relative to the larger leaf of its stump */
		double maxLeafError = 0.0;
	};

	/** the weights of the cascade's stages in convert(): a stage's leaves and threshold are
	 *  multiplied by its weight; each weighs up to twice its predecessor (as far as the first
	 *  stage's int8 leaves allow), and the last one so much
	 *  that a face of eight raw hits, each clearing every stage by one more margin, gets the face
	 *  finder's confidence 0.6 */
	std::vector< double > stageWeights( const haar_xml::Cascade& cascadeA );

	/** what every stage asks beyond OpenCV's stage threshold in convert() (before weighting):
	 *  two and a half of the cascade's average stump decisions (mean |left - right|) */
	double stageMargin( const haar_xml::Cascade& cascadeA );

	/** the cascade of the XML file; throws std::runtime_error for a stump it cannot map */
	vcf_RectFeature convert( const std::string& xmlPathA, Stats* statsA = nullptr );

	/** the cascade of the XML file as a rectangle-sum cascade for the summed-area-table
	 *  detector: one filter per stump with OpenCV's rectangles and weights (divided by the
	 *  inner window's area), a two-entry table of its leaves switching at the stump's
	 *  threshold, each stage weighted 2^4 times its predecessor, and the weighted stage
	 *  thresholds summed into the reject array (the activity accumulates over the stages, so
	 *  the stages are close to, not exactly, OpenCV's) */
	vpf_RectFeature toSatCascade( const std::string& xmlPathA );

	/** the frontal-face cascade of Debian's opencv-data the engine's face model is converted
	 *  from: "alt", which gives fewer false faces than the default one at the same recall */
	std::string frontalFacePath();

	/** the licence notice at the head of the XML file (its leading comment) */
	std::string licenceNotice( const std::string& xmlPathA );

	/** the stand-in face model: the converted cascade scanned by a precision detector
	 *  (scale step 1.1, every window position through a pre-scan of the first two stages,
	 *  eight raw hits per face, the range as the face box's side, from the cascade's window up)
	 *  in a detector module passing the colour image */
	vde_DetectorModule standInModule( const vcf_RectFeature& cascadeA );

	/** the notice file written beside a model file: "<model without extension>.LICENSE.txt" */
	std::string noticePath( const std::string& modelPathA );

	/** converts the XML file, writes the module in binary form to modelPathA and the XML's
	 *  licence notice beside it; throws std::runtime_error when a file cannot be written */
	void writeStandIn( const std::string& xmlPathA, const std::string& modelPathA );

	/** the face finder the photo engine loads (its face module): the stand-in module's
	 *  detector in a face finder that takes colour images */
	vfr_VdeFaceFinder faceFinder( const vcf_RectFeature& cascadeA );

	/** converts the XML file and writes the face finder as a binary object stream (the blob
	 *  the toolkit reads) to modelPathA, the XML's licence notice beside it; throws
	 *  std::runtime_error when a file cannot be written */
	void writeFaceFinder( const std::string& xmlPathA, const std::string& modelPathA );
}

#endif
