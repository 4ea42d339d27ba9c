#ifndef VFR_QUALITY_FILTER_H
#define VFR_QUALITY_FILTER_H

#include <vector>

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "egc_Frq.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "epi_Module.h"

/** Examines the face region of a carrier (exposure range, contrast at chosen landmarks,
 *  saturation, sharpness) and passes the carrier on unchanged; the measures stay in the module. */
class vfr_QualityFilter : public epi_Module
{
public:
	vfr_QualityFilter();
	vfr_QualityFilter( const vfr_QualityFilter& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;
	/** the frequency-ring mask is built again on the next frame */
	void reset() override { maskReadyE = false; }
	void inProcess() const override;

	/** the ring class of every work-image cell: 0 between low and middle, 1 between middle and
	 *  high, 2 elsewhere (row by row) */
	const std::vector< uint8 >& ringMask() const { return maskE; }

	ebs_ObjectRef refGraphE;
	float scaleFactorE;
	int32 workWidthE;
	int32 lowBandE;
	int32 middleBandE;
	int32 highBandE;
	int32 saturationRangeE;
	ebs_IntArr featureNodeArrE;
	int32 saturationIntensityThrE;
	int32 saturationAreaThrE;
	bool furtherInfoE;

	/** the measures of the last frame */
	struct Measures
	{
		int32 minGrey = 0;
		int32 maxGrey = 0;
		int32 occupancyBits = 0;
		double contrastMean = 0.0;
		double contrastVariance = 0.0;
		int32 saturatedPixels = 0;
		bool saturated = false;
		std::vector< int32 > nodeFlags;
		/** spectrum magnitude in the middle ring over that in the others (0 for a work width
		 *  the transform cannot take) */
		double sharpness = 0.0;
		/** sharpness x 100 / contrast variance (0 without variance) */
		double quality = 0.0;
	};
	const Measures& measures() const { return measuresE; }
	/** with further info: the enlarged reference layout warped onto the face in work-image
	 *  coordinates, and the input-size mask of usable (1) and saturated (0) face pixels */
	const egp_SpatialGraph& warpedReference() const { return warpedE; }
	const eim_ByteImage& saturationMask() const { return saturationMaskE; }

private:
	void buildMask() const;
	double sharpness( const ets_FloatPolygon& hullA ) const;

	mutable bool maskReadyE;
	mutable std::vector< uint8 > maskE;
	mutable int32 histE[ 256 ];
	mutable eim_ByteImage workE;
	mutable Measures measuresE;
	mutable eim_FloatImage deviationE;
	mutable eim_FloatImage spectrumE;
	mutable egc_FFT2D fftE;
	mutable egp_SpatialGraph warpedE;
	mutable ege_RBFMap2D rbfE;
	mutable eim_ByteImage saturationMaskE;
};

#endif
