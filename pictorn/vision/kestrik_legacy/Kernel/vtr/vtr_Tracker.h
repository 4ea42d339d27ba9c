#ifndef VTR_TRACKER_H
#define VTR_TRACKER_H

#include <list>

#include "ebs_ObjectRef.h"
#include "vde_DetInfo.h"
#include "vde_Tracker.h"
#include "vtr_Range.h"

class vtr_Track;

/** What both trackers set up and run their detector with, and their quality, smoothness
 *  and clock. */
class vtr_TrackerSettings
{
public:
	/** copies the persisted settings */
	void assign( const vtr_TrackerSettings& settingsA );

	/** the detector's ranges and sensitivity */
	void configure( vde_Detector& detectorA ) const;
	/** the clock after a time stamp: negative stamps advance by one frame; true when the
	 *  stamp lies before the current time (the tracker is to be reset first) */
	bool goesBack( double timeStampA ) const { return timeStampA >= 0.0 && timeStampA < currentTimeE; }
	void advance( double timeStampA ) const;
	/** the checked quality or smoothness (errors led by signatureA) */
	static void checkUnit( float valueA, const char* nameA, const char* signatureA );

	ebs_ObjectRef detectorE;
	ets_IntRect regionE;
	vtr_Range scaleRangeE;
	vtr_Range rollRangeE;
	vtr_Range panRangeE;
	vtr_Range tiltRangeE;
	float sensitivityE = 0.0f;
	float sensitivityOffsetE = 0.0f;
	float qualityE = 1.0f;
	float smoothnessE = 0.0f;
	float frameRateE = 30.0f;

	mutable double currentTimeE = 0.0;
	mutable double lastDetectionTimeE = -3.40282347e38;
	mutable vde_DetInfoArr detectionsE;
};

/** A tracker of these settings: the scan region, the ranges ([min, min + width] for the
 *  angles) and the sensitivity are stored as they are set. */
class vtr_SettingsTracker : public vde_Tracker, public vtr_TrackerSettings
{
public:
	bool setRegion( const ets_IntRect& regionA ) override { regionE = regionA; return true; }
	bool setRange( float minA, float maxA ) override { scaleRangeE = vtr_Range( minA, maxA ); return true; }
	bool setRollRange( float minA, float widthA ) override { rollRangeE = vtr_Range( minA, minA + widthA ); return true; }
	bool setPanRange( float minA, float widthA ) override { panRangeE = vtr_Range( minA, minA + widthA ); return true; }
	bool setTiltRange( float minA, float widthA ) override { tiltRangeE = vtr_Range( minA, minA + widthA ); return true; }
	bool setSensitivity( float sensitivityA ) override { sensitivityE = sensitivityA; return true; }
};

/** Follows a single face: the detector finds it, a flow follows it, a revisor re-measures it
 *  from time to time and a filter smooths it; at most one record (id 0) per frame. */
class vtr_StdTracker : public vtr_SettingsTracker
{
public:
	vtr_StdTracker() = default;
	vtr_StdTracker( const vtr_StdTracker& trackerA ) : ert_RefCounter(), vtr_SettingsTracker() { operator=( trackerA ); }
	vtr_StdTracker& operator=( const vtr_StdTracker& trackerA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void reset() override;
	int32 process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const override;
	/** true when a filter takes the smoothness */
	bool setSmoothness( float smoothnessA ) override;
	bool setQuality( float qualityA ) override;
	void attachSharedData( ebs_Object* ) override {}
	virtual void detachSharedData( ebs_Object* ) {}

	ebs_ObjectRef revisorE;
	ebs_ObjectRef flowE;
	ebs_ObjectRef filterE;
	vtr_Range graphSimThrE;
	vtr_Range detectionIntervalE;
	vtr_Range revisionIntervalE;

	// run-time state
	mutable double lastRevisionTimeE = -3.40282347e38;
	mutable double confE = -1.0;
	mutable egp_SpatialGraph graphE;

private:
	void resetState() const;
	void revise( const eim_Image& imageA, vde_Detector& detectorA, float thrA ) const;
};

/** Follows every face of a sequence: live tracks follow their faces, the detector runs when
 *  detection is due or a track was lost, detections re-anchor the tracks they match, tracks not
 *  found again die, new faces get tracks (ids counted from 0) and duplicates are removed. */
class vtr_MultiTracker : public vtr_SettingsTracker
{
public:
	vtr_MultiTracker() = default;
	vtr_MultiTracker( const vtr_MultiTracker& trackerA ) : ert_RefCounter(), vtr_SettingsTracker() { operator=( trackerA ); }
	vtr_MultiTracker& operator=( const vtr_MultiTracker& trackerA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	void reset() override;
	int32 process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const override;
	bool setSmoothness( float smoothnessA ) override;
	bool setQuality( float qualityA ) override;
	void attachSharedData( ebs_Object* dataPtrA ) override;
	virtual void detachSharedData( ebs_Object* dataPtrA );

	/** the live tracks, oldest first */
	int32 trackCount() const { return int32( tracksE.size() ); }

	ebs_ObjectRef trackE;
	float matchThrE = 0.0f;
	float identityThrE = 0.0f;
	vtr_Range detectionIntervalE;
	ebs_ObjectRef blindRegionE;

	// run-time state
	mutable std::list< ebs_ObjectRef > tracksE;
	mutable int32 nextIdE = 0;
	ebs_Object* sharedDataPtrE = nullptr;

private:
	void resetState() const;
	/** the prototype track (an error when none is held) */
	vtr_Track& prototype( const char* signatureA ) const;
};

/** similarity of two graphs of equal node count from their x, y: min spread / (pair distance + min spread) */
float vtr_plainSim( const egp_SpatialGraph& g1A, const egp_SpatialGraph& g2A );

#endif
