#ifndef ERF_SLANT_H
#define ERF_SLANT_H

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "ege_Cluster2D.h"
#include "erf_Feature.h"

/** One feature per in-plane angle class; the rotation of a found object is the angle of the
 *  class with the strongest response. */
class erf_SlantDetector : public erf_ScanFeature, public erf_ScanReference
{
public:
	erf_SlantDetector() {}
	erf_SlantDetector( const erf_SlantDetector& detectorA ) : ert_RefCounter(), erf_ScanFeature( detectorA ) { assign( detectorA ); }
	erf_SlantDetector& operator=( const erf_SlantDetector& detectorA ) { return assign( detectorA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	const ege_Cluster2D& refCluster() const override { return refClusterE; }
	const ebs_IntArr& refIdArr() const override { return refIdArrE; }
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override;
	float activity( const eim_IntImage& patchA, float scaleA ) const override;
	const erf_ScanParam& preferredScanParam() const override { return scanParamE; }
	virtual erf_SlantDetector& assign( const erf_SlantDetector& detectorA );

	/** appends an angle class */
	void append( const erf_Feature& featureA, float angleA, const char* tagA = "", float thrA = 0.0f );
	/** the in-plane angle of the object whose patch has its top-left corner at (xA, yA), mapped back
	 *  through the mirror code; the confidence is the best response minus the mean response */
	float slant( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA, float* confidenceA ) const;

	ebs_ObjectArr featureArrE;
	ebs_FloatArr thrArrE;
	ebs_FloatArr angleArrE;
	ebs_StringList tagArrE;
};

#endif
