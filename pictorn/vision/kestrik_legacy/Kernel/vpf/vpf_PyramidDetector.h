#ifndef VPF_PYRAMIDDETECTOR_H
#define VPF_PYRAMIDDETECTOR_H

#include "ebs_Collections.h"
#include "egp_SpatialGraph.h"
#include "ets_Shapes.h"
#include "vpf_SatDetector.h"

/** The feature of one pose: a main feature per pose entry with its angles, weight and graph,
 *  an optional pre feature for a coarse pre-scan, and the roll angle its pose feature gives it
 *  when it turns it by quarter turns. */
class vpf_PyramidSatFeature : public vpf_Feature
{
public:
	vpf_PyramidSatFeature() = default;
	vpf_PyramidSatFeature( const vpf_PyramidSatFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_PyramidSatFeature& operator=( const vpf_PyramidSatFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	bool supportsRoll() const override { return vpf_isCollection( mainFeatureRefE.ptr() ); }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	void mirrorX() override;
	virtual void assign( const vpf_PyramidSatFeature& fA );

	void init() const;
	/** every pre and main entry turned by quarterTurnsA (right when positive); the roll angle set */
	void rotate( int32 quarterTurnsA, float rollA );
	/** appends a copy of every main graph to the list and notes its index as the graph id */
	void setGraphIds( ebs_ObjectList& graphListA ) const;
	/** one level: hits of every main entry with its pose, weight, graph id and the roll angle */
	void scan( const vpf_SatScanner& scannerA, float contrastLimitA, vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const;
	void makeCompact();
	float rollAngle() const { return rollAngleE; }
	const ebs_IntArr& graphIds() const { return graphIdsE; }
	/** the main features in use (turned by rotate) */
	const ebs_ObjectArr& mainSet() const { init(); return mainSetE; }

	int32 preScanStrideE = 1;
	float preScanActivityE = 0.0f;
	ebs_ObjectRef preFeatureRefE;
	ebs_ObjectRef mainFeatureRefE;
	ets_Float3DVecArr mainPoseListE;
	ebs_ObjectList mainGraphListE;
	ebs_FloatArr mainWeightArrE;

private:
	mutable ebs_ObjectArr preSetE;
	mutable ebs_ObjectArr mainSetE;
	mutable bool initializedE = false;
	float rollAngleE = 0.0f;
	mutable ebs_IntArr graphIdsE;
	/** the main weights in use: the streamed ones, or 1.0 for each entry when they do not fit */
	mutable ebs_FloatArr weightsE;
};

/** The channel of the pyramid detector: one pyramid feature per pose, turned by quarter turns
 *  to cover a range of rolls, with the channel's reference graph, ids and hit limit. */
class vpf_PoseFeature : public vpf_Feature
{
public:
	vpf_PoseFeature() = default;
	vpf_PoseFeature( const vpf_PoseFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	explicit vpf_PoseFeature( const ebs_Object& objectA ) { operator=( objectA ); }
	vpf_PoseFeature& operator=( const vpf_PoseFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	bool supportsRoll() const override { return pyramidFeatureListE.size() > 0; }
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	void mirrorX() override;
	virtual void assign( const vpf_PoseFeature& fA );

	void init() const;
	int32 compactFeatures() const;
	void setGraphId( ebs_ObjectList& graphListA ) const;
	/** one level: every roll-table entry scanned, overlaps removed, rolls refined */
	void scan( const vpf_SatScanner& scannerA, float rollStartA, float rollExtentA, float overlapThrA, float contrastLimitA,
	           vde_DetInfoArr& hitsA, vde_DetInfo& bestA ) const;
	/** the pyramid features in use, one per roll angle */
	const ebs_ObjectArr& rollTable() const { init(); return rollTableE; }
	void setRoll( float startA, float extentA ) const;

	mutable ebs_ObjectList pyramidFeatureListE;
	ebs_ObjectRef rollEstimatorRefE;
	int32 refId1E = 0;
	int32 refId2E = 1;
	egp_SpatialGraph refGraphE;
	int32 hitLimitE = 3;
	bool mirrorXFlagE = false;
	float refDistanceScaleFactorE = 1.0f;

private:
	/** the list entries, each a pyramid feature, checked; messages name signatureA */
	void checkList( const char* signatureA ) const;

	mutable float rollStartE = 0.0f;
	mutable float rollExtentE = 0.0f;
	mutable ebs_ObjectArr rollTableE;
	mutable bool initializedE = false;
};

/** The multi-pose summed-area-table detector: the parameters and scan of vpf_SatDetector over
 *  pose channels, run one channel at a time by a driving module. */
class vpf_PyramidSatDetector : public vpf_SatDetector
{
public:
	vpf_PyramidSatDetector() = default;
	vpf_PyramidSatDetector( const vpf_PyramidSatDetector& dA ) : ert_RefCounter(), vpf_SatDetector() { assign( dA ); }
	using vpf_SatDetector::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;

	/** builds the channels once: the features, and mirrored copies of pose features that ask for them */
	void setupFeature() const;
	/** one pose channel over the levels; the number of detections */
	int32 pyramidProcess( int32 channelA, const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const;
	int32 pyramidProcess( int32 channelA, const eim_ByteImage& imageA, vde_DetInfoArr& infoArrA ) const
	{
		return pyramidProcess( channelA, imageA, ets_IntRect( 0, 0, 0, 0 ), infoArrA );
	}
	/** the scale range and hit limit of a pose channel from object distances; its reference
	 *  distance, or 0 when the channel is not a pose feature */
	float setChannelParameter( int32 channelA, float minDistA, float maxDistA );
	void setGraphId( int32 channelA, ebs_ObjectList& graphListA ) const;
	int32 channels() const { init(); return featureArrE.size(); }
	const vpf_Feature& channel( int32 kA ) const { init(); return static_cast< const vpf_Feature& >( featureArrE.object( kA ) ); }

protected:
	void buildChannels() const override { setupFeature(); }
};

#endif
