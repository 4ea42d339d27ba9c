#ifndef VLF_ADVANCEDDETECTOR_H
#define VLF_ADVANCEDDETECTOR_H

#include "ebs_Collections.h"
#include "vlf_Channels.h"
#include "vlf_ScanDetector.h"

/** The whole-image detector of the local-feature library: pre-scan channels on a coarse grid
 *  and main channels densely around the grid points they accept, over a scale pyramid. */
class vlf_AdvancedDetector : public vlf_ScanDetector
{
public:
	vlf_AdvancedDetector();
	vlf_AdvancedDetector( const vlf_AdvancedDetector& detA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	using vde_Detector::process;
	int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;
	/** takes the range when a bound moves by more than 0.1 */
	int32 adjustRange( float minDistA, float maxDistA ) override;
	int32 adjustRollRange( float startA, float rangeA ) override;
	int32 adjustSensitivity( float sensitivityA ) override;
	/** an exclusion rectangle (image coordinates): windows with their top-left in it are skipped */
	int32 addItem( const ebs_Object& objectA ) override;
	int32 clearItems() override;
	using vlf_ScanDetector::createGraph;
	/** the graph of the detection, refined by the local detector when one is set */
	bool createGraph( const vde_DetInfo& infoA, const eim_Image& imageA, egp_SpatialGraph& graphA, float* confA ) const override;

	/** prepares scales, group size and channels after a change */
	void init() const;

	float minDistanceE, maxDistanceE;
	float minRollE, maxRollE;
	int32 internalSensitivityE, externalSensitivityE;
	vlf_ChannelArr preChannelsE, mainChannelsE;
	ebs_ObjectRef localDetectorE;

	// prepared state
	mutable float minScaleE = 0.0f, maxScaleE = 0.0f;
	mutable float rollStartE = 0.0f, rollRangeE = 0.0f;
	mutable int32 minGroupSizeE = 1;
	ebs_ObjectList exclusionsE;
	mutable std::vector< ets_IntRect > scaledExclusionsE;

protected:
	void visit( int32 xA, int32 yA ) const override;
	const vlf_Feature& channelFeature( int32 indexA ) const override { return mainChannelsE.channel( indexA ); }
	void startScale() const override;

private:
	void copyParameters( const vlf_AdvancedDetector& detA );
	mutable int32 halfE = 0;
};

#endif
