/*
 * Turns a sequence of images into tracked faces, in one tracker for a single face and one for
 * several. Both advance a clock, follow what they have, and run the detector when a face is lost
 * or the detection interval has passed. The single tracker steers flow, revisor and filter itself;
 * the multiple one keeps a list of tracks made from a prototype, matches detections to them, drops
 * unmatched ones and removes duplicates. process is const yet updates the clock, graphs and
 * tracks, so frames must come one after another, and a step back in time resets the state.
 */
#include "vtr_Tracker.h"

#include <cmath>
#include <vector>

#include "egp_Alignment.h"
#include "ert_Error.h"
#include "vde_Detector.h"
#include "vde_Init.h"
#include "vtr_Fields.h"
#include "vtr_Filter.h"
#include "vtr_Flow.h"
#include "vtr_Init.h"
#include "vtr_Revisor.h"
#include "vtr_Track.h"

namespace
{
	/** the detector a tracker holds: null when none, an error when it is no detector */
	vde_Detector* vtr_detectorOf( const ebs_ObjectRef& refA, const char* signatureA )
	{
		ebs_Object* oL = refA.ptr();
		if( oL == nullptr ) return nullptr;
		if( !oL->isKindOf( ebs_classId( vde_Detector_ID ) ) ) throw ert_Error( "%s:\nwrong detector (%s) attached", signatureA, oL->classId().nameE );
		return static_cast< vde_Detector* >( oL );
	}

	/** the index of the strongest detection (the first on ties) */
	int32 vtr_best( const vde_DetInfoArr& detsA )
	{
		// The caller must make sure the array is not empty, as index 0 is returned even then. For
		// strengths 0.3, 0.7 and 0.7 the result is 1, because an equal value does not replace the
		// best so far.
		int32 bestL = 0;
		for( int32 iL = 1; iL < detsA.size(); iL++ )
			if( detsA[ iL ].act > detsA[ bestL ].act ) bestL = iL;
		return bestL;
	}

	/** the graph and confidence of a detection */
	float vtr_detectionGraph( const vde_Detector& detectorA, const vde_DetInfo& infoA, const eim_Image& imageA, egp_SpatialGraph& graphA )
	{
		// Starts at zero, so that is the confidence reported if createGraph writes none.
		float confL = 0.0f;
		detectorA.createGraph( infoA, imageA, graphA, &confL );
		return confL;
	}

	// the settings the trackers share, in stream order around their own fields
	void vtr_writeDetectorSettings( esm_OutStream& outA, const vtr_TrackerSettings& sA, int32 padA, int32 sensitivityPadA )
	{
		vtr_fields::object( outA, "region =", padA, sA.regionE );
		vtr_fields::object( outA, "scale range =", padA, sA.scaleRangeE );
		vtr_fields::object( outA, "roll range =", padA, sA.rollRangeE );
		vtr_fields::object( outA, "pan range =", padA, sA.panRangeE );
		vtr_fields::object( outA, "tilt range =", padA, sA.tiltRangeE );
		// The sensitivity labels have a pad of their own because the longer one has 29 characters
		// and would not fit the pad of 22 that vtr_StdTracker uses for the rest.
		vtr_fields::value( outA, "detector sensitivity =", sensitivityPadA, sA.sensitivityE );
		vtr_fields::value( outA, "detector sensitivity offset =", sensitivityPadA, sA.sensitivityOffsetE );
		vtr_fields::value( outA, "quality =", padA, sA.qualityE );
		vtr_fields::value( outA, "smoothness =", padA, sA.smoothnessE );
		vtr_fields::value( outA, "frame rate =", padA, sA.frameRateE );
	}

	// Must follow the field order of vtr_writeDetectorSettings. The region is the one field read
	// as optional.
	void vtr_readDetectorSettings( esm_InStream& inA, vtr_TrackerSettings& sA )
	{
		vtr_fields::optionalObject( inA, "region =", sA.regionE );
		vtr_fields::object( inA, "scale range =", sA.scaleRangeE );
		vtr_fields::object( inA, "roll range =", sA.rollRangeE );
		vtr_fields::object( inA, "pan range =", sA.panRangeE );
		vtr_fields::object( inA, "tilt range =", sA.tiltRangeE );
		// the longer label first: the shorter one is its prefix
		vtr_fields::value( inA, "detector sensitivity =", sA.sensitivityE );
		vtr_fields::value( inA, "detector sensitivity offset =", sA.sensitivityOffsetE );
		vtr_fields::value( inA, "quality =", sA.qualityE );
		vtr_fields::value( inA, "smoothness =", sA.smoothnessE );
		vtr_fields::value( inA, "frame rate =", sA.frameRateE );
	}
}

// ---------------------------------------------------------------- vtr_TrackerSettings

void vtr_TrackerSettings::assign( const vtr_TrackerSettings& settingsA )
{
	// Copies the settings only; the clock of the target keeps its time. A new setting has to be
	// added here, or copies of both trackers lose it.
	detectorE = settingsA.detectorE;
	regionE = settingsA.regionE;
	scaleRangeE = settingsA.scaleRangeE;
	rollRangeE = settingsA.rollRangeE;
	panRangeE = settingsA.panRangeE;
	tiltRangeE = settingsA.tiltRangeE;
	sensitivityE = settingsA.sensitivityE;
	sensitivityOffsetE = settingsA.sensitivityOffsetE;
	qualityE = settingsA.qualityE;
	smoothnessE = settingsA.smoothnessE;
	frameRateE = settingsA.frameRateE;
}

// Called before each detector run, so changed settings take effect at the next detection.
void vtr_TrackerSettings::configure( vde_Detector& detectorA ) const
{
	detectorA.setScaleRange( scaleRangeE.minE, scaleRangeE.maxE );
	// Scale is passed as minimum and maximum, but the angles as start and width: a roll range of
	// -15 to 15 becomes -15 and 30.
	detectorA.setRollRange( rollRangeE.minE, rollRangeE.maxE - rollRangeE.minE );
	detectorA.adjustPanRange( panRangeE.minE, panRangeE.maxE - panRangeE.minE );
	detectorA.adjustTiltRange( tiltRangeE.minE, tiltRangeE.maxE - tiltRangeE.minE );
	detectorA.adjustSensitivity( sensitivityE + sensitivityOffsetE );
}

void vtr_TrackerSettings::advance( double timeStampA ) const
{
	// A negative time stamp means that the caller has none, and the clock moves on by one frame:
	// at a frame rate of 25 it steps by 0.04. The frame rate must be above zero for this.
	if( timeStampA < 0.0 ) currentTimeE += 1.0 / double( frameRateE );
	else currentTimeE = timeStampA;
}

void vtr_TrackerSettings::checkUnit( float valueA, const char* nameA, const char* signatureA )
{
	// Both ends of the range are allowed. Written as a negated test so that NaN, for which every
	// comparison is false, is rejected as well.
	if( !( valueA >= 0.0f && valueA <= 1.0f ) ) throw ert_Error( "%s:\n%s out of range (allowed range is 0.0 ... 1.0)", signatureA, nameA );
}

// ---------------------------------------------------------------- vtr_StdTracker

const ebs_ClassId& vtr_StdTracker::classId() const { return vtr_classIdArrG[ vtr_StdTracker_ID & 0xFFF ]; }

// The tracking state of the target, such as its graph and confidence, is not touched.
vtr_StdTracker& vtr_StdTracker::operator=( const vtr_StdTracker& trackerA )
{
	if( &trackerA == this ) return *this;
	assign( trackerA );
	revisorE = trackerA.revisorE;
	flowE = trackerA.flowE;
	filterE = trackerA.filterE;
	graphSimThrE = trackerA.graphSimThrE;
	detectionIntervalE = trackerA.detectionIntervalE;
	revisionIntervalE = trackerA.revisionIntervalE;
	return *this;
}

ebs_Object& vtr_StdTracker::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_StdTracker::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_StdTracker& >( objectA ) );
}

esm_OutStream& vtr_StdTracker::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vtr_fields::object( outA, "detector =", 22, detectorE );
	vtr_fields::object( outA, "revisor =", 22, revisorE );
	vtr_fields::object( outA, "flow =", 22, flowE );
	vtr_fields::object( outA, "filter =", 22, filterE );
	vtr_fields::object( outA, "graph sim thr =", 22, graphSimThrE );
	vtr_fields::object( outA, "detection interval =", 22, detectionIntervalE );
	vtr_fields::object( outA, "revision interval =", 22, revisionIntervalE );
	vtr_writeDetectorSettings( outA, *this, 22, 30 );
	return outA;
}

esm_InStream& vtr_StdTracker::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vtr_StdTracker::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vtr_fields::object( inA, "detector =", detectorE );
	vtr_fields::object( inA, "revisor =", revisorE );
	vtr_fields::object( inA, "flow =", flowE );
	vtr_fields::object( inA, "filter =", filterE );
	vtr_fields::object( inA, "graph sim thr =", graphSimThrE );
	vtr_fields::object( inA, "detection interval =", detectionIntervalE );
	vtr_fields::object( inA, "revision interval =", revisionIntervalE );
	vtr_readDetectorSettings( inA, *this );
	// The lookups up to the filter serve as class checks, so a wrong part is reported while
	// loading. The filter also takes over the tracker's smoothness.
	vtr_detectorOf( detectorE, sigL );
	vtr_revisorOf( revisorE, sigL );
	vtr_flowOf( flowE, sigL );
	if( vtr_Filter* fL = vtr_filterOf( filterE, sigL ) ) fL->smoothness( smoothnessE );
	// Confidence and times are not in the stream, and those of earlier frames do not fit the new
	// settings.
	resetState();
	return inA;
}

// The negative confidence and the far past times make both detection and revision due at the next
// frame, whatever the intervals are. graphE itself is not cleared.
void vtr_StdTracker::resetState() const
{
	confE = -1.0;
	lastDetectionTimeE = -3.40282347e38;
	lastRevisionTimeE = -3.40282347e38;
	currentTimeE = 0.0;
	if( vtr_Filter* fL = vtr_filterOf( filterE, "void vtr_StdTracker::reset()" ) ) fL->reset();
}

void vtr_StdTracker::reset() { resetState(); }

bool vtr_StdTracker::setSmoothness( float smoothnessA )
{
	const char* sigL = "bool vtr_StdTracker::setSmoothness( float smoothnessA )";
	checkUnit( smoothnessA, "smoothness", sigL );
	smoothnessE = smoothnessA;
	vtr_Filter* fL = vtr_filterOf( filterE, sigL );
	// False tells that there is no filter to smooth with. The value is stored all the same and
	// still moves the graph similarity threshold in process.
	if( fL == nullptr ) return false;
	fL->smoothness( smoothnessA );
	return true;
}

bool vtr_StdTracker::setQuality( float qualityA )
{
	checkUnit( qualityA, "quality", "bool vtr_StdTracker::setQuality( float qualityA )" );
	// Nothing has to be passed on: process reads the quality at each frame to interpolate the
	// detection and revision intervals.
	qualityE = qualityA;
	return true;
}

void vtr_StdTracker::revise( const eim_Image& imageA, vde_Detector& detectorA, float thrA ) const
{
	const char* sigL = "int32 vtr_StdTracker::process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const";
	vtr_Revisor* revisorL = vtr_revisorOf( revisorE, sigL );
	// Without a revisor or a graph there is nothing to measure. The negative confidence then makes
	// process fall back on the detector in the same frame.
	if( revisorL == nullptr || graphE.nodeCount() == 0 ) confE = -1.0;
	else
	{
		if( revisorL->usesDetector() ) revisorL->setDetector( &detectorA );
		egp_SpatialGraph revisedL;
		confE = revisorL->process( imageA, graphE, revisedL );
		// A revised graph close to the current one is dropped to avoid jitter, while its
		// confidence is kept. An empty graph never replaces the current one.
		if( revisedL.nodeCount() > 0 && egp_sim( revisedL, graphE ) < thrA ) graphE = revisedL;
	}
	// Set even when nothing could be measured, so the next periodic revision is a full interval
	// away.
	lastRevisionTimeE = currentTimeE;
}

int32 vtr_StdTracker::process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const
{
	const char* sigL = "int32 vtr_StdTracker::process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const";
	vde_Detector* detectorL = vtr_detectorOf( detectorE, sigL );
	// Without a detector the clock stands still and infoArrA keeps its old content.
	if( detectorL == nullptr ) return 0;
	// Has to come before advance, because resetState sets the clock to zero and would wipe out the
	// new time.
	if( goesBack( timeStampA ) ) resetState();
	advance( timeStampA );
	const double tL = currentTimeE;
	const float thrL = graphSimThrE.interpolate( smoothnessE );
	const double revisionL = revisionIntervalE.interpolate( qualityE );
	// Decided before the flow runs, so a face lost in this frame does not count here: the revisor
	// gets the first chance to recover it.
	const bool dueL = confE <= 0.0 || tL - lastDetectionTimeE > detectionIntervalE.interpolate( qualityE );
	vtr_Flow* flowL = vtr_flowOf( flowE, sigL );
	vtr_Filter* filterL = vtr_filterOf( filterE, sigL );

	// follow the face; when the flow loses it, re-measure it, else re-measure from time to time
	bool detectL = true;
	// detectL stays true when the graph is measured again in any way, by revisor or detector, and
	// later makes the flow restart; it does not by itself mean that the detector runs.
	bool lostL = false;
	if( confE > 0.0 )
	{
		if( flowL != nullptr ) confE = flowL->process( imageA, graphE );
		// With no flow the face counts as lost at each frame, so the revisor alone has to follow
		// it.
		lostL = flowL == nullptr || !( confE > 0.0 );
	}
	if( lostL || tL - lastRevisionTimeE > revisionL ) revise( imageA, *detectorL, thrL );
	else if( !dueL ) detectL = false;

	// The detector runs when its interval has passed, or when the revision above left no
	// confidence. A successful revision of a lost face thus saves a detector run.
	if( detectL && ( dueL || confE <= 0.0 ) )
	{
		if( filterL != nullptr ) filterL->reset();
		configure( *detectorL );
		detectionsE.clear();
		detectorL->process( imageA, regionE, detectionsE );
		egp_SpatialGraph detectedL;
		float newConfL = 0.0f;
		// A negative strength in the first entry means that nothing was found. newConfL then stays
		// 0, which drops the face below even if a revision has just succeeded.
		if( detectionsE.size() > 0 && detectionsE[ 0 ].act >= 0.0f )
			newConfL = vtr_detectionGraph( *detectorL, detectionsE[ vtr_best( detectionsE ) ], imageA, detectedL );
		// A tracked graph that agrees with the detection is kept, so a periodic detection does not
		// make it jump; only the confidence is renewed. Without confidence the detected graph is
		// taken unseen.
		if( confE <= 0.0 || egp_sim( detectedL, graphE ) < thrL )
		{
			graphE = detectedL;
			// A graph fresh from the detector counts as revised.
			lastRevisionTimeE = tL;
		}
		confE = newConfL;
		lastDetectionTimeE = tL;
	}
	// The flow restarts from this image even if the graph was kept, so that it does not go on from
	// older image data.
	if( detectL && confE > 0.0 && flowL != nullptr ) flowL->init( imageA, graphE );

	if( confE > 0.0 )
	{
		if( filterL != nullptr )
		{
			egp_SpatialGraph filteredL;
			filterL->process( float( confE ), tL, graphE, filteredL );
			// The smoothed graph must stay close to the measured one. If the face moves too fast
			// for the filter, the measured graph stands and the filter starts anew.
			if( egp_sim( filteredL, graphE ) > thrL ) graphE = filteredL;
			else filterL->reset();
		}
		// This tracker reports one face at most, so the id is a constant 0.
		infoArrA.size( 1 );
		infoArrA[ 0 ].graphE = graphE;
		infoArrA[ 0 ].idE = 0;
		infoArrA[ 0 ].confE = float( confE );
		return 1;
	}
	// Clears the history so that the next face is not blended with the lost one. Zero confidence
	// makes detection due at the next frame.
	if( filterL != nullptr ) filterL->reset();
	confE = 0.0;
	infoArrA.size( 0 );
	return 0;
}

// ---------------------------------------------------------------- vtr_MultiTracker

const ebs_ClassId& vtr_MultiTracker::classId() const { return vtr_classIdArrG[ vtr_MultiTracker_ID & 0xFFF ]; }

// Running tracks, the next id and the shared data pointer of the target stay as they are.
vtr_MultiTracker& vtr_MultiTracker::operator=( const vtr_MultiTracker& trackerA )
{
	if( &trackerA == this ) return *this;
	assign( trackerA );
	trackE = trackerA.trackE;
	matchThrE = trackerA.matchThrE;
	identityThrE = trackerA.identityThrE;
	detectionIntervalE = trackerA.detectionIntervalE;
	blindRegionE = trackerA.blindRegionE;
	return *this;
}

ebs_Object& vtr_MultiTracker::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_MultiTracker::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_MultiTracker& >( objectA ) );
}

// The shared helper for detector settings cannot be used here, because the blind region stands
// between region and scale range in the stream.
esm_OutStream& vtr_MultiTracker::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vtr_fields::object( outA, "detector =", 30, detectorE );
	vtr_fields::object( outA, "track =", 30, trackE );
	vtr_fields::value( outA, "match graph sim thr =", 30, matchThrE );
	vtr_fields::value( outA, "identity graph sim thr =", 30, identityThrE );
	vtr_fields::object( outA, "detection interval =", 30, detectionIntervalE );
	vtr_fields::object( outA, "region =", 30, regionE );
	vtr_fields::object( outA, "blind region =", 30, blindRegionE );
	vtr_fields::object( outA, "scale range =", 30, scaleRangeE );
	vtr_fields::object( outA, "roll range =", 30, rollRangeE );
	vtr_fields::object( outA, "pan range =", 30, panRangeE );
	vtr_fields::object( outA, "tilt range =", 30, tiltRangeE );
	vtr_fields::value( outA, "detector sensitivity =", 30, sensitivityE );
	vtr_fields::value( outA, "detector sensitivity offset =", 30, sensitivityOffsetE );
	vtr_fields::value( outA, "quality =", 30, qualityE );
	vtr_fields::value( outA, "smoothness =", 30, smoothnessE );
	vtr_fields::value( outA, "frame rate =", 30, frameRateE );
	return outA;
}

esm_InStream& vtr_MultiTracker::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vtr_MultiTracker::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vtr_fields::object( inA, "detector =", detectorE );
	vtr_fields::object( inA, "track =", trackE );
	vtr_fields::value( inA, "match graph sim thr =", matchThrE );
	vtr_fields::value( inA, "identity graph sim thr =", identityThrE );
	vtr_fields::object( inA, "detection interval =", detectionIntervalE );
	vtr_fields::optionalObject( inA, "region =", regionE );
	vtr_fields::object( inA, "blind region =", blindRegionE );
	vtr_fields::object( inA, "scale range =", scaleRangeE );
	vtr_fields::object( inA, "roll range =", rollRangeE );
	vtr_fields::object( inA, "pan range =", panRangeE );
	vtr_fields::object( inA, "tilt range =", tiltRangeE );
	vtr_fields::value( inA, "detector sensitivity =", sensitivityE );
	vtr_fields::value( inA, "detector sensitivity offset =", sensitivityOffsetE );
	vtr_fields::value( inA, "quality =", qualityE );
	vtr_fields::value( inA, "smoothness =", smoothnessE );
	vtr_fields::value( inA, "frame rate =", frameRateE );
	vtr_detectorOf( detectorE, sigL );
	if( !blindRegionE.isEmpty() ) blindRegionE.object( ebs_classId( vde_BoxParam_ID ) );
	if( !trackE.isEmpty() )
	{
		// The tracker's quality and smoothness override those stored with the prototype, so new
		// tracks start with them.
		vtr_Track& protoL = prototype( sigL );
		protoL.quality( qualityE );
		protoL.smoothness( smoothnessE );
	}
	resetState();
	return inA;
}

// Gives the track that new ones are made from, so a change through the returned reference affects
// later tracks. Callers for whom a prototype is optional test trackE first, as an empty one throws
// here.
vtr_Track& vtr_MultiTracker::prototype( const char* signatureA ) const
{
	if( trackE.isEmpty() ) throw ert_Error( "%s:\nno track prototype", signatureA );
	return static_cast< vtr_Track& >( const_cast< ebs_ObjectRef& >( trackE ).object( vtr_classIdArrG[ vtr_Track_ID & 0xFFF ] ) );
}

void vtr_MultiTracker::resetState() const
{
	currentTimeE = 0.0;
	lastDetectionTimeE = -3.40282347e38;
	// An empty list makes detection due at the next frame. Ids start at 0 again, so they are
	// unique only between resets.
	tracksE.clear();
	nextIdE = 0;
}

void vtr_MultiTracker::reset() { resetState(); }

bool vtr_MultiTracker::setSmoothness( float smoothnessA )
{
	const char* sigL = "bool vtr_MultiTracker::setSmoothness( float smoothnessA )";
	checkUnit( smoothnessA, "smoothness", sigL );
	smoothnessE = smoothnessA;
	// Reaches the prototype only; the tracks in tracksE are not visited.
	if( !trackE.isEmpty() ) prototype( sigL ).smoothness( smoothnessA );
	return true;
}

bool vtr_MultiTracker::setQuality( float qualityA )
{
	const char* sigL = "bool vtr_MultiTracker::setQuality( float qualityA )";
	checkUnit( qualityA, "quality", sigL );
	qualityE = qualityA;
	if( !trackE.isEmpty() ) prototype( sigL ).quality( qualityA );
	return true;
}

void vtr_MultiTracker::attachSharedData( ebs_Object* dataPtrA )
{
	const char* sigL = "void vtr_MultiTracker::attachSharedData( ebs_Object* dataPtrA )";
	if( !detectorE.isEmpty() ) static_cast< vde_Detector& >( detectorE.object( ebs_classId( vde_Detector_ID ) ) ).attachSharedData( dataPtrA );
	if( !trackE.isEmpty() ) prototype( sigL ).attachSharedData( dataPtrA );
	// Remembered so that process can hand the data to tracks created later. The object must stay
	// alive until it is detached.
	sharedDataPtrE = dataPtrA;
}

void vtr_MultiTracker::detachSharedData( ebs_Object* dataPtrA )
{
	const char* sigL = "void vtr_MultiTracker::detachSharedData( ebs_Object* dataPtrA )";
	// the detector interface has no detach of its own
	if( !detectorE.isEmpty() ) detectorE.object( ebs_classId( vde_Detector_ID ) );
	if( !trackE.isEmpty() ) prototype( sigL ).detachSharedData( dataPtrA );
	// Detaching some other object leaves the remembered one in place.
	if( sharedDataPtrE == dataPtrA ) sharedDataPtrE = nullptr;
}

int32 vtr_MultiTracker::process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const
{
	const char* sigL = "int32 vtr_MultiTracker::process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const";
	vde_Detector* detectorL = vtr_detectorOf( detectorE, sigL );
	if( detectorL == nullptr ) return 0;
	if( goesBack( timeStampA ) ) resetState();
	advance( timeStampA );
	const double tL = currentTimeE;
	// Casts without null or class check. This relies on tracksE being filled from the prototype
	// alone, whose class has been checked.
	auto trackOf = []( const ebs_ObjectRef& refA ) -> vtr_Track& { return static_cast< vtr_Track& >( *refA.ptr() ); };

	const bool dueL = tracksE.empty() || tL - lastDetectionTimeE > detectionIntervalE.interpolate( qualityE );
	bool lostL = false;
	// There is no early exit: one lost track is enough to call the detector, but the others still
	// have to follow their faces into this frame.
	for( ebs_ObjectRef& rL : tracksE )
		if( !( trackOf( rL ).process( imageA, tL ) > 0.0f ) ) lostL = true;

	std::vector< egp_SpatialGraph > graphsL;
	std::vector< float > confsL;
	if( lostL || dueL )
	{
		// A run caused by a lost track also restarts the detection interval.
		lastDetectionTimeE = tL;
		configure( *detectorL );
		// faces tracked with confidence are hidden from the detector
		const bool blindL = !blindRegionE.isEmpty() && detectorL->clearItems() != 0;
		// Hiding needs both a blind region and a detector whose clearItems returned non-zero; that
		// call has also removed items left from before.
		if( blindL )
		{
			const vde_BoxParam& boxL = static_cast< const vde_BoxParam& >( blindRegionE.object( ebs_classId( vde_BoxParam_ID ) ) );
			for( ebs_ObjectRef& rL : tracksE )
				if( trackOf( rL ).confidence() > 0.0f ) detectorL->addItem( ets_IntRect( boxL.box( trackOf( rL ).graph() ) ) );
		}
		detectionsE.clear();
		detectorL->process( imageA, regionE, detectionsE );
		// The hidden boxes hold for this frame only and must not affect later uses of the
		// detector.
		if( blindL ) detectorL->clearItems();

		// candidates, matched to the tracks greedily by graph similarity
		const int32 nL = detectionsE.size() > 0 && detectionsE[ 0 ].act < 0.0f ? 0 : detectionsE.size();
		// nL is 0 when the first entry has a negative strength, the detector's sign for nothing
		// found.
		graphsL.resize( size_t( nL ) );
		confsL.resize( size_t( nL ), 0.0f );
		for( int32 dL = 0; dL < nL; dL++ ) confsL[ size_t( dL ) ] = vtr_detectionGraph( *detectorL, detectionsE[ dL ], imageA, graphsL[ size_t( dL ) ] );
		// Pointers in list order, so that index k means the same track in simL, matchedL and the
		// removal loop.
		std::vector< vtr_Track* > liveL;
		for( ebs_ObjectRef& rL : tracksE ) liveL.push_back( &trackOf( rL ) );
		const size_t tracksL = liveL.size();
		std::vector< bool > usedL( size_t( nL ), false ), matchedL( tracksL, false );
		if( nL > 0 && tracksL > 0 )
		{
			// One row per detection and one column per track: with 3 tracks, detection 1 and track
			// 2 meet at index 1 * 3 + 2 = 5.
			std::vector< float > simL( size_t( nL ) * tracksL );
			for( size_t dL = 0; dL < size_t( nL ); dL++ )
				for( size_t kL = 0; kL < tracksL; kL++ ) simL[ dL * tracksL + kL ] = egp_sim( graphsL[ dL ], liveL[ kL ]->graph() );
			// Takes the best pair, then blanks its row and column, so a detection or track is
			// matched once at most. With a threshold of 0.5 and rows 0.9, 0.8 and 0.7, 0.2, the
			// 0.9 pair is taken first; only 0.2 is left, so the loop ends, detection 1 becomes a
			// new track and track 1 stays unmatched. Each round clears a positive entry, so the
			// loop comes to an end.
			for( ;; )
			{
				float bestL = 0.0f;
				size_t bestDL = 0, bestKL = 0;
				bool anyL = false;
				for( size_t dL = 0; dL < size_t( nL ); dL++ )
					for( size_t kL = 0; kL < tracksL; kL++ )
						if( simL[ dL * tracksL + kL ] > bestL )
						{
							bestL = simL[ dL * tracksL + kL ];
							bestDL = dL;
							bestKL = kL;
							anyL = true;
						}
				// A similarity equal to the threshold still matches; zero or less never does, as
				// bestL starts at 0.
				if( !anyL || bestL < matchThrE ) break;
				for( size_t kL = 0; kL < tracksL; kL++ ) simL[ bestDL * tracksL + kL ] = 0.0f;
				for( size_t dL = 0; dL < size_t( nL ); dL++ ) simL[ dL * tracksL + bestKL ] = 0.0f;
				// The track decides for itself whether it takes the detected graph or keeps its
				// own.
				liveL[ bestKL ]->inject( imageA, graphsL[ bestDL ], confsL[ bestDL ], tL );
				usedL[ bestDL ] = true;
				matchedL[ bestKL ] = true;
			}
		}

		// tracks not found again die, unless their own blind region hid them
		size_t kL = 0;
		// kL counts the tracks as they stood before any removal and moves on after an erase too,
		// which keeps it in step with matchedL and liveL.
		for( auto itL = tracksE.begin(); kL < tracksL; kL++ )
		{
			// The confidence is read before the erase, which may release the track. If nothing was
			// hidden, an unmatched track goes however confident it is.
			if( !matchedL[ kL ] && !( blindL && liveL[ kL ]->confidence() >= 0.0f ) ) itL = tracksE.erase( itL );
			else ++itL;
		}
		// Runs after the removal, so that new tracks, which have no entry in matchedL, are not
		// part of that loop.
		for( size_t dL = 0; dL < size_t( nL ); dL++ )
		{
			if( usedL[ dL ] ) continue;
			tracksE.emplace_back( prototype( sigL ) );
			vtr_Track& newL = trackOf( tracksE.back() );
			const int32 idL = nextIdE;
			// Wraps to 0 after the largest int32, which avoids signed overflow and keeps ids from
			// becoming negative.
			nextIdE = nextIdE == 0x7FFFFFFF ? 0 : nextIdE + 1;
			newL.init( detectorL, imageA, graphsL[ dL ], confsL[ dL ], tL, idL );
			// The tracker's attachSharedData did not reach this track, so the data is passed on
			// here.
			if( sharedDataPtrE != nullptr ) newL.attachSharedData( sharedDataPtrE );
		}
	}

	// An empty list means that the detector ran in this frame and gave no usable candidate, since
	// leftover candidates become tracks; detectionsE is therefore current.
	if( tracksE.empty() )
	{
		// every detection of the last run, untracked
		infoArrA.size( detectionsE.size() );
		for( int32 iL = 0; iL < detectionsE.size(); iL++ )
		{
			infoArrA[ iL ].confE = vtr_detectionGraph( *detectorL, detectionsE[ iL ], imageA, infoArrA[ iL ].graphE );
			// Track ids count up from 0, so -1 cannot be mistaken for one.
			infoArrA[ iL ].idE = -1;
		}
		return 1;
	}

	// a later track on the face of an earlier one is a duplicate
	for( auto iL = tracksE.begin(); iL != tracksE.end(); ++iL )
		for( auto jL = std::next( iL ); jL != tracksE.end(); )
		{
			// The earlier track survives and keeps its id, so the caller sees no change of
			// identity. erase returns the next element, which is why jL is not advanced in that
			// case.
			if( vtr_plainSim( trackOf( *iL ).graph(), trackOf( *jL ).graph() ) > identityThrE ) jL = tracksE.erase( jL );
			else ++jL;
		}
	infoArrA.size( int32( tracksE.size() ) );
	int32 nL = 0;
	// The results follow the list, oldest track first.
	for( const ebs_ObjectRef& rL : tracksE ) infoArrA[ nL++ ] = trackOf( rL ).trackInfo();
	return nL;
}

// Compares node positions as they lie in the image, without aligning the graphs, so equal shapes
// at different places are not alike. The result is m / (d + m), where d is the root mean square
// node distance and m the smaller spread about the centre. For nodes (0,0), (2,0) against (1,0),
// (3,0) both are 1, which gives 0.5; identical graphs with some extent give 1. The z coordinate is
// ignored.
float vtr_plainSim( const egp_SpatialGraph& g1A, const egp_SpatialGraph& g2A )
{
	// Nodes are paired by index, so both graphs need the same number of them.
	if( g1A.nodeCount() != g2A.nodeCount() ) throw ert_Error( "%s:\ngraphs differ in size", "float vtr_plainSim( const egp_SpatialGraph& g1A, const egp_SpatialGraph& g2A )" );
	const int32 nL = g1A.nodeCount();
	// Two empty graphs count as unlike, and the divisions by nL below are avoided.
	if( nL == 0 ) return 0.0f;
	float c1xL = 0.0f, c1yL = 0.0f, c2xL = 0.0f, c2yL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		c1xL += g1A.node( iL ).posE.x;
		c1yL += g1A.node( iL ).posE.y;
		c2xL += g2A.node( iL ).posE.x;
		c2yL += g2A.node( iL ).posE.y;
	}
	c1xL /= float( nL );
	c1yL /= float( nL );
	c2xL /= float( nL );
	c2yL /= float( nL );
	float s1L = 0.0f, s2L = 0.0f, dL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ets_Float3DVec& aL = g1A.node( iL ).posE;
		const ets_Float3DVec& bL = g2A.node( iL ).posE;
		s1L += ( aL.x - c1xL ) * ( aL.x - c1xL ) + ( aL.y - c1yL ) * ( aL.y - c1yL );
		s2L += ( bL.x - c2xL ) * ( bL.x - c2xL ) + ( bL.y - c2yL ) * ( bL.y - c2yL );
		dL += ( aL.x - bL.x ) * ( aL.x - bL.x ) + ( aL.y - bL.y ) * ( aL.y - bL.y );
	}
	// The smaller spread sets the scale, so a distance weighs more when one of the graphs is
	// small.
	const float mL = std::min( std::sqrt( s1L / float( nL ) ), std::sqrt( s2L / float( nL ) ) );
	const float denL = std::sqrt( dL / float( nL ) ) + mL;
	// When the nodes of one graph coincide, m is 0 and so is the result; the test covers the case
	// where the distance is zero too.
	return denL > 0.0f ? mL / denL : 0.0f;
}
