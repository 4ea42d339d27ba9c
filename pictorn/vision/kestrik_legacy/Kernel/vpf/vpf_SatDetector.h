#ifndef VPF_SATDETECTOR_H
#define VPF_SATDETECTOR_H

#include <functional>
#include <vector>

#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "ets_Shapes.h"
#include "vde_Detector.h"
#include "vpf_Feature.h"
#include "vpf_RectFeature.h"

/** A scale pyramid of bordered work images with their sum and square-sum tables and a
 *  window moving over them. */
class vpf_SatScanner : public ebs_Object
{
public:
	vpf_SatScanner() = default;
	vpf_SatScanner( const vpf_SatScanner& sA ) : ert_RefCounter(), ebs_Object() { assign( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	void assign( const vpf_SatScanner& sA );

	/** the first level of the image, or of its region when that has an area */
	void assign( const eim_ByteImage& imageA, const ets_IntRect& regionA ) const;
	bool next( int32 stepA ) const;
	void resetPosition() const;
	bool goTo( int32 xA, int32 yA ) const;
	/** the window of an image position and scale */
	bool goTo( const ets_Float3DVec& ulsA ) const;
	bool goToScale( float scaleA ) const;
	bool nextScale() const;
	/** the feature's activity at the window, -1 when its contrast does not exceed the limit */
	float windowActivity( const vpf_Feature& featureA, float contrastLimitA ) const;
	/** the windows from the current one to the end of its row (at least the current one) */
	int32 rowWindows() const;
	/** windowActivity() of countA windows from the current one on along its row, into outA */
	void windowActivities( const vpf_Feature& featureA, float contrastLimitA, int32 countA, float* outA ) const;
	ets_Float3DVec position() const;
	int32 scanArea() const;
	float angDeg( const vpf_RollEstimator& estimatorA, int32 xA, int32 yA, float rollMidDegA, float rollRangeDegA ) const;
	float scale() const { return scaleE; }
	float maxScale() const { return effMaxScaleE; }
	int32 halvings() const { return halvingsE; }
	const uint32* sumTable() const { return sumE.data(); }
	const uint32* squareTable() const { return sqrE.data(); }

	int32 patchWidthE = 24;
	int32 patchHeightE = 24;
	float minScaleE = 1.0f;
	float maxScaleE = 6.0f;
	float scaleStepE = 1.1f;
	int32 borderWidthE = 0;
	int32 borderHeightE = 0;

	// the working state callers read
	mutable eim_ByteImage workImageE;
	mutable int32 workWidthE = 0;
	mutable int32 workHeightE = 0;
	mutable int32 xE = 0;
	mutable int32 yE = 0;

private:
	void createWorkImage() const;
	void toScale( float scaleA ) const;

	mutable eim_ByteImage sourceE;
	mutable int32 halvingsE = 0;
	mutable float scaleE = 1.0f;
	mutable float effMaxScaleE = 0.0f;
	mutable std::vector< uint32 > sumE;
	mutable std::vector< uint32 > sqrE;
	mutable std::vector< uint16 > lineE;
	mutable std::vector< float > invDevE;
	mutable std::vector< uint8 > activeE;
	mutable ets_IntRect regionE;
};

/** A main feature with an optional pre feature for a coarse pre-scan, an optional graph and
 *  optional roll handling by quarter-turned copies and a roll estimator. */
class vpf_SatFeature : public vpf_Feature
{
public:
	vpf_SatFeature() = default;
	vpf_SatFeature( const vpf_SatFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	bool hasGraph() const override { return !graphRefE.isEmpty(); }
	const egp_SpatialGraph& graph() const override;
	bool supportsRoll() const override;
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	void mirrorX() override;
	virtual void assign( const vpf_SatFeature& fA );

	/** elements of the main collection, 0 for a single main feature */
	int32 rollFeatures() const;
	void init() const;
	/** one level: every roll angle in use, hits merged, rolls refined */
	void scan( const vpf_SatScanner& scannerA, float rollStartA, float rollExtentA, float overlapThrA, float contrastLimitA,
	           vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const;
	void makeCompact();
	const ebs_FloatArr& rollAngles() const { return anglesE; }

	int32 preScanStrideE = 1;
	float preScanActivityE = 0.0f;
	ebs_ObjectRef graphRefE;
	ebs_ObjectRef preFeatureRefE;
	ebs_ObjectRef mainFeatureRefE;
	ebs_ObjectRef rollEstimatorRefE;

private:
	void rollSet( const ebs_ObjectRef& refA, ebs_ObjectArr& setA, bool anglesA ) const;
	void rollPass( const vpf_SatScanner& scannerA, const vpf_Feature* preA, const vpf_Feature& mainA, float angleA, float contrastLimitA,
	               vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const;

	mutable float rollStartE = 0.0f;
	mutable float rollExtentE = 0.0f;
	mutable ebs_ObjectArr preSetE;
	mutable ebs_ObjectArr mainSetE;
	mutable ebs_FloatArr anglesE;
	mutable bool initializedE = false;
};

/** Finds objects by sliding pixel features over the summed-area tables of a scale pyramid,
 *  merging overlapping hits and keeping those that merged enough raw hits. */
class vpf_SatDetector : public vde_Detector
{
public:
	vpf_SatDetector() = default;
	vpf_SatDetector( const vpf_SatDetector& dA ) : ert_RefCounter(), vde_Detector() { assign( dA ); }
	using vde_Detector::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	const egp_SpatialGraph& refGraph() const override;
	const egp_SpatialGraph& refGraph( int32 indexA ) const override;
	int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;
	void setRange( float minDistA, float maxDistA ) override;
	bool setRollRange( float startA, float extentA );
	virtual void assign( const vpf_SatDetector& dA );
	void init() const;
	float minScale() const { return minScaleE; }
	float maxScale() const { return maxScaleE; }
	const vpf_SatScanner& scanner() const { return scannerE; }

	int32 patchWidthE = -1;
	int32 patchHeightE = -1;
	float minDefScaleE = 1.0f;
	float maxDefScaleE = -1.0f;
	float scaleStepE = 1.07177f;
	float overlapThrE = 0.25f;
	int32 borderWidthE = 6;
	int32 borderHeightE = 8;
	ebs_ObjectRef refGraphE;
	int32 refId1E = 0;
	int32 refId2E = 1;
	int32 hitLimitE = 1;
	ebs_ObjectRef featureE;
	bool compactFeaturesE = false;
	float minContrastE = 0.0f;

protected:
	/** the fields of the stream form; messages name signatureA */
	void readFields( esm_InStream& inA, const char* signatureA );
	/** the scanner's parameters and the patch size, messages naming signatureA */
	void initScanner( const char* signatureA ) const;
	/** the feature channels from the feature, made compact when asked */
	virtual void buildChannels() const;
	/** the scan over the levels: every channel, or only channel channelA (its hit ids kept,
	 *  merged only with hits of the same tilt and pan) */
	int32 scanChannels( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA, int32 channelA,
	                    const char* signatureA ) const;

	float minScaleE = -1.0f;
	float maxScaleE = -1.0f;
	float rollStartE = 0.0f;
	float rollExtentE = 0.0f;
	mutable bool initializedE = false;
	mutable vpf_SatScanner scannerE;
	mutable vde_DetInfoArr rawE;
	mutable ebs_ObjectArr featureArrE;
};

bool vpf_isCollection( const ebs_Object* oA );
bool vpf_isFeature( const ebs_Object* oA );
/** the object, or element 0 of a collection; null when there is none */
const ebs_Object* vpf_firstOf( const ebs_ObjectRef& refA );
/** a window coordinate of an image coordinate: rounded, as a signed 16-bit value */
int32 vpf_windowCoord( float vA, float scaleA, int32 borderA );
/** an object reference of the stream form; in text a detector given in its place gives its
 *  feature (graphA: its reference graph); pyramidA lets pyramid detectors stand in as well */
void vpf_readFeatureRef( esm_InStream& inA, const char* labelA, ebs_ObjectRef& refA, const char* sigA, bool graphA, bool pyramidA );
/** every element (or the object itself) must be a vpf_Feature */
void vpf_checkFeatures( const ebs_ObjectRef& refA, const char* sigA );
/** a rectangle feature as its packed form (also inside a collection), any other object as it is */
void vpf_compactRef( ebs_ObjectRef& refA );

/** srcA resampled with the 16.16 step stepA (bilinear, the samples beyond the last row and
 *  column clamped) into the interior of dstA, inside a border of fillA */
void vpf_resampleImage( const eim_ByteImage& srcA, uint32 stepA, int32 borderWA, int32 borderHA, uint8 fillA, eim_ByteImage& dstA,
                        std::vector< uint16 >& lineA );

/** the windows of one level: every one (stride below 2 or no pre feature), or on a grid of
 *  strideA every cell around a grid point whose pre-feature activity exceeds preActivityA */
void vpf_scanWindows( const vpf_SatScanner& scannerA, int32 strideA, const vpf_Feature* preA, float preActivityA, float limitA,
                      const std::function< void() >& scoreA );
/** every window of the level in scan order, scoreA( activity ) at each (the scanner standing on
 *  the window); the activities of a row are evaluated together */
void vpf_scanAllWindows( const vpf_SatScanner& scannerA, const vpf_Feature& featureA, float limitA, const std::function< void( float ) >& scoreA );
/** a landmark graph mirrored in a window of width widthA: x becomes w - x, left and right ids swap */
void vpf_mirrorGraph( egp_SpatialGraph& graphA, float widthA );

/** the summed-area-table and pose channels made compact, each by its own operation */
void vpf_compactChannels( ebs_ObjectArr& channelsA );

/** confidence of an activity: tanh( a / 200 ) in the detectors' own form */
float vpf_confidence( float activityA );

#endif
