#ifndef VLF_SCANDETECTOR_H
#define VLF_SCANDETECTOR_H

#include <vector>

#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "vde_Detector.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** the number of 16.16 steps of stepA that stay inside nA source pixels */
int32 vlf_resampledLength( int32 nA, uint32 stepA );
/** bilinear 16.16 resampling of srcA with the step into the wA x hA block at dstA (row stride
 *  dstStrideA); reads past the last row or column take the last one; rowA is the row buffer */
void vlf_resample( const eim_ByteImage& srcA, uint32 stepA, int32 wA, int32 hA, uint8* dstA, int32 dstStrideA, ebs_IntArr& rowA );

/** halves the image (odd last row and column dropped): rounded 2 x 2 means, or every second pixel */
void vlf_halve( const eim_ByteImage& srcA, bool subsampleA, eim_ByteImage& dstA );

/** The scan shared by the whole-image local-feature detectors: a scale pyramid of the image,
 *  a work image per scale with grey or softened margins, integral images kept for a band of
 *  rows only when a section height is set, a grid of windows, hits grouped and merged into
 *  detections, and the roll of each detection refined. The concrete detectors decide which
 *  features run at a grid point. */
class vlf_ScanDetector : public vde_Detector
{
public:
	int32 patchWidth() const override { return patchSizeE.widthE; }
	int32 patchHeight() const override { return patchSizeE.heightE; }
	const egp_SpatialGraph& refGraph() const override;
	using vde_Detector::createGraph;
	bool createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const override;

	/** the distance of the nodes ref id 1 and ref id 2 of the ref graph; -1 when one is missing */
	float refDistance() const;

	vlf_PatchSize patchSizeE;
	float minVarianceE = 0.0f;
	float scaleStepE = 0.0f;
	int32 borderWidthE = 0, borderHeightE = 0;
	float borderSofteningE = 0.0f;
	bool useBorderInEffMaxScaleE = false;
	int32 sectionHeightE = 0;
	float overlapThrE = 0.0f;
	float outlierRollDevE = 0.0f, outlierLogScaleDevE = 0.0f, outlierCenterDevE = 0.0f;
	bool rollRefinementE = true;
	ebs_ObjectRef refGraphE;
	int32 refId1E = 0, refId2E = 0;
	ebs_ObjectRef panMapE, tiltMapE;

	// working state of one scan
	mutable bool initializedE = false;
	mutable eim_ByteImage sourceE, pyramidE, workE;
	mutable int32 levelE = 0;
	mutable float scaleE = 1.0f;
	/** the scanned region of the input image */
	mutable ets_IntRect regionE;
	mutable std::vector< uint32 > sumE, squareE;
	mutable int32 sectionTopE = 0, sectionRowsE = 0;
	mutable ebs_IntArr rowE;
	mutable vde_DetInfoArr hitsE;
	mutable vde_DetInfo bestE;
	mutable vlf_Patch patchE;

protected:
	/** what the concrete detector hands to the scan */
	struct ScanSetup
	{
		const char* processSig;
		const char* workImageSig;
		const char* sectionSig;
		const char* averageSig;
		float minScale;
		/** negative: no upper limit */
		float maxScale;
		int32 minGroupSize;
		int32 step;
		/** whether a grid point evaluates the block of +-step/2 around it */
		bool dense;
	};

	vlf_ScanDetector() = default;
	void copyScanParameters( const vlf_ScanDetector& detA );
	/** the fields from "min variance =" to "ref id 2 =" */
	void writeScanFields( esm_OutStream& outA ) const;
	/** the same; the fields an older version lacks take their defaults */
	void readScanFields( esm_InStream& inA, bool softeningA, bool sectionA, bool refinementA );
	/** refuses settings under which the scan would divide by zero or never end */
	void checkScanParameters( const char* sigA ) const;

	/** runs the scan and the merging into infoArrA; returns the number of detections */
	int32 scan( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA, const ScanSetup& setupA ) const;
	/** evaluates the window with top-left ( xA, yA ) of the work image */
	virtual void visit( int32 xA, int32 yA ) const = 0;
	/** the feature of a hit's channel index (roll refinement) */
	virtual const vlf_Feature& channelFeature( int32 indexA ) const = 0;
	/** called when the work image of a new scale is ready */
	virtual void startScale() const {}

	/** the patch at ( xA, yA ) of the work image; its rows must lie in the section */
	const vlf_Patch& place( int32 xA, int32 yA ) const;
	/** the window's per-pixel variance */
	float variance( const vlf_Patch& patchA ) const;
	/** keeps an accepted opinion as a hit and the strongest one seen as the best candidate */
	void record( const vlf_Opinion& opinionA, const vlf_Feature& featureA, int32 indexA, int32 xA, int32 yA ) const;

private:
	void createWorkImage( const char* sigA ) const;
	void createSectionIntImages( const char* sigA ) const;
	void updateSection( int32 firstRowA, int32 countA ) const;
	void accumulateRows( int32 fromA, int32 toA ) const;
	void refineRoll( vde_DetInfo& infoA ) const;
};

#endif
