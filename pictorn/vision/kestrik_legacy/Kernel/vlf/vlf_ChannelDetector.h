#ifndef VLF_CHANNELDETECTOR_H
#define VLF_CHANNELDETECTOR_H

#include <vector>

#include "ebs_Collections.h"
#include "vlf_ScanDetector.h"

/** A whole-image detector whose channels come from named feature groups (pre-scan features
 *  and a main feature each) and lists of configuration commands that make turned, mirrored
 *  or clipped copies of them. */
class vlf_ChannelDetector : public vlf_ScanDetector
{
public:
	vlf_ChannelDetector();
	vlf_ChannelDetector( const vlf_ChannelDetector& detA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** also reads the "feature table:" and "channel table:" notations of the text form */
	esm_InStream& read( esm_InStream& inA ) override;

	using vde_Detector::process;
	int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;
	/** scales from the reference distance of the ref graph */
	int32 adjustRange( float minDistA, float maxDistA ) override;
	int32 adjustRollRange( float startA, float rangeA ) override;
	/** v = round( sensitivity ): clipped stages max( v, 0 ), hit limit 1 - min( v, 0 ) */
	int32 adjustSensitivity( float sensitivityA ) override;

	/** builds the pre-scan and main channel lists from the instructions */
	void init() const;

	float minDefaultScaleE, maxDefaultScaleE;
	int32 defaultHitLimitE, defaultClippedStagesE;
	/** lists of a name (string object) and features, the last the main feature */
	ebs_ObjectList featureListE;
	/** string lists: a feature group's name and configuration commands */
	ebs_ObjectList channelInstructionsE;

	// settings of the caller (-1: the defaults)
	float minScaleE = -1.0f, maxScaleE = -1.0f;
	int32 hitLimitE = -1, clippedStagesE = -1;
	float rollStartE = 0.0f, rollRangeE = 0.0f;

	// prepared state
	mutable float curMinScaleE = 1.0f, curMaxScaleE = -1.0f;
	mutable int32 curHitLimitE = 1, curClippedStagesE = 0;
	mutable float invAreaE = 0.0f;
	mutable ebs_ObjectList copiesE;
	mutable std::vector< const vlf_Feature* > preE, mainE;
	mutable std::vector< int32 > statusE;
	mutable vlf_Opinion opinionE;

protected:
	void visit( int32 xA, int32 yA ) const override;
	const vlf_Feature& channelFeature( int32 indexA ) const override { return *mainE[ size_t( indexA ) ]; }

private:
	void copyParameters( const vlf_ChannelDetector& detA );
	void evaluateMain( int32 xA, int32 yA ) const;
	mutable int32 halfE = 0;
	mutable bool preScanE = false;
};

#endif
