#ifndef VBF_DETECTOR_H
#define VBF_DETECTOR_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "vbf_Feature.h"
#include "vbf_Scanner.h"
#include "vde_Detector.h"

/** the leading scan parameters of the scan detectors' stream forms, text labels padded to a column */
void vbf_writeScanFields( esm_OutStream& outA, int32 columnA, int32 patchWidthA, int32 patchHeightA, float minDefScaleA, float maxDefScaleA,
                          float scaleStepA, float overlapThrA );
void vbf_readScanFields( esm_InStream& inA, int32& patchWidthA, int32& patchHeightA, float& minDefScaleA, float& maxDefScaleA,
                         float& scaleStepA, float& overlapThrA );

/** A detector that scans bit images: whole images or given window positions ("uls":
 *  upper-left corner and scale), with one activity per window, above 0 for a hit. */
class vbf_Detector : public vde_Detector
{
public:
	using vde_Detector::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual int32 process( const eim_ByteImage& imageA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const;
	virtual int32 process( const eim_ByteImage& imageA, const ets_Float3DVecArr& inUlsArrA, ets_Float3DVecArr& outUlsArrA, ebs_FloatArr& outActArrA ) const;
};

/** Scans the bit images of a scale series with a feature per bit param: the first at every
 *  position, the others on the surviving candidates. */
class vbf_ScanDetector : public vbf_Detector
{
public:
	vbf_ScanDetector() = default;
	vbf_ScanDetector( const vbf_ScanDetector& dA ) : ert_RefCounter(), vbf_Detector() { assign( dA ); }
	using vbf_Detector::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 patchWidth() const override;
	int32 patchHeight() const override;
	const egp_SpatialGraph& refGraph() const override;
	using vde_Detector::refGraph;
	void setRange( float minDistA, float maxDistA ) override;
	int32 process( const eim_ByteImage& imageA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const override;
	int32 process( const eim_ByteImage& imageA, const ets_Float3DVecArr& inUlsArrA, ets_Float3DVecArr& outUlsArrA, ebs_FloatArr& outActArrA ) const override;
	void assign( const vbf_ScanDetector& dA );

	/** prepares the working state once after a change */
	virtual void init() const;
	float minScale() const { return minScaleE; }
	float maxScale() const { return maxScaleE; }
	const vbf_Scanner& scanner() const { return scannerE; }

	int32 patchWidthE = -1;
	int32 patchHeightE = -1;
	float minDefScaleE = 1.0f;
	float maxDefScaleE = -1.0f;
	float scaleStepE = 1.07177f;
	float overlapThrE = 0.25f;
	int32 borderWidthE = 6;
	int32 borderHeightE = 8;
	ebs_ObjectRef bitParamE;
	ebs_ObjectRef featureE;
	ebs_ObjectRef refGraphE;
	int32 refId1E = 0;
	int32 refId2E = 1;
	int32 preScanStrideE = 1;
	int32 preScanLevelE = 0;
	bool preFilterE = false;

protected:
	/** the fields of the stream form after the version, all present; the features stand under
	 *  featureNameA ("feature" here, "bit feature" in the pixel-feature scan detector) */
	void writeFields( esm_OutStream& outA, const char* featureNameA = "feature" ) const;
	/** the fields of the stream form; versionA (100 ... 104) tells which are present */
	void readFields( esm_InStream& inA, int32 versionA, const char* signatureA, const char* featureNameA = "feature" );
	/** a last judgement of the candidates of a level in the whole-image scan; false when none is left */
	virtual bool finalStage( bool foundA, float& bestA, int32& bestFeatureA, int32& bestIndexA ) const
	{
		( void )bestA, ( void )bestFeatureA, ( void )bestIndexA;
		return foundA;
	}
	int32 channels() const { return featureArrE.size(); }

	const vbf_Feature& feature( int32 kA ) const { return static_cast< const vbf_Feature& >( featureArrE.object( kA ) ); }
	const vbf_BitParam& bitParam( int32 kA ) const { return static_cast< const vbf_BitParam& >( bitParamArrE.object( kA ) ); }
	/** the further features on the candidates from feature firstA on; false when none is left */
	bool verify( int32 firstA, bool averageFirstA, float& bestA, int32& bestFeatureA, int32& bestIndexA ) const;
	/** thins and appends the candidates, or records the best failure of this scale */
	void collect( bool foundA, float bestA, int32 bestFeatureA, int32 bestIndexA, float& failA, ets_Float3DVec& failUlsA,
	              ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const;
	/** the full first feature around each pre-scan candidate */
	void refineCandidates() const;

	mutable ebs_IntArr idxArrE;
	mutable ebs_FloatArr actArrE;
	mutable bool initializedE = false;
	mutable vbf_Scanner scannerE;

private:
	float minScaleE = -1.0f;
	float maxScaleE = -1.0f;
	mutable ebs_ObjectArr featureArrE;
	mutable ebs_ObjectArr bitParamArrE;
};

/** the distance of the first nodes with ids id1A and id2A; -1 when either is missing */
float vbf_refDistance( const egp_SpatialGraph& graphA, int32 id1A, int32 id2A );

#endif
