#ifndef VTR_TRACK_H
#define VTR_TRACK_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "vde_Tracker.h"
#include "vtr_Range.h"

class eim_Image;
class vde_Detector;
class vtr_Filter;
class vtr_Flow;
class vtr_Revisor;

/** One face followed from frame to frame between detections. */
class vtr_Track : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual const egp_SpatialGraph& graph() const;
	virtual float confidence() const;
	virtual int32 trackId() const;
	virtual vde_TrackInfo trackInfo() const;
	virtual void quality( float qualityA );
	virtual void smoothness( float smoothnessA );
	/** starts the track on a detection */
	virtual void init( vde_Detector* detectorPtrA, const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA, int32 idA );
	/** follows the face into a new frame; returns the confidence */
	virtual float process( const eim_Image& imageA, double timeA );
	/** offers a fresh detection of the face */
	virtual void inject( const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA );
	virtual void attachSharedData( ebs_Object* ) {}
	virtual void detachSharedData( ebs_Object* ) {}
};

/** The track of a flow, revised from time to time by a revisor and smoothed by a filter. */
class vtr_StdTrack : public vtr_Track
{
public:
	vtr_StdTrack() = default;
	vtr_StdTrack( const vtr_StdTrack& trackA ) : ert_RefCounter(), vtr_Track() { operator=( trackA ); }
	vtr_StdTrack& operator=( const vtr_StdTrack& trackA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const egp_SpatialGraph& graph() const override { return graphE; }
	float confidence() const override { return confE; }
	int32 trackId() const override { return trackIdE; }
	vde_TrackInfo trackInfo() const override;
	void quality( float qualityA ) override { qualityE = qualityA; }
	void smoothness( float smoothnessA ) override;
	void init( vde_Detector* detectorPtrA, const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA, int32 idA ) override;
	float process( const eim_Image& imageA, double timeA ) override;
	void inject( const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA ) override;
	void attachSharedData( ebs_Object* dataPtrA ) override;
	void detachSharedData( ebs_Object* dataPtrA ) override;

	ebs_ObjectRef revisorE;
	ebs_ObjectRef flowE;
	ebs_ObjectRef filterE;
	vtr_Range graphSimThrE;
	vtr_Range revisionIntervalE;
	float qualityE = 0.5f;
	float smoothnessE = 0.1f;

	// run-time state
	double lastRevisionTimeE = -3.40282347e38;
	vde_Detector* detectorPtrE = nullptr;
	egp_SpatialGraph graphE;
	float baseConfE = 0.0f;
	float confE = 0.0f;
	int32 trackIdE = 0;

private:
	void revise( const eim_Image& imageA, double timeA, float thrA, const char* signatureA );
};

// the parts a track or tracker holds: checked, null when the reference is empty
vtr_Revisor* vtr_revisorOf( const ebs_ObjectRef& refA, const char* signatureA );
vtr_Flow* vtr_flowOf( const ebs_ObjectRef& refA, const char* signatureA );
vtr_Filter* vtr_filterOf( const ebs_ObjectRef& refA, const char* signatureA );

#endif
