#ifndef VDE_TRACKER_H
#define VDE_TRACKER_H

#include "ebs_ObjectRef.h"
#include "egp_SpatialGraph.h"
#include "epi_Module.h"
#include "vde_DetInfo.h"
#include "vde_Detector.h"

class eim_Image;

/** One tracked face of a frame: its graph, its track id and its confidence. */
class vde_TrackInfo : public ebs_Object
{
public:
	vde_TrackInfo() : idE( 0 ), confE( 0.0f ) {}
	vde_TrackInfo( const vde_TrackInfo& infoA ) : ert_RefCounter(), ebs_Object(), graphE( infoA.graphE ), idE( infoA.idE ), confE( infoA.confE ) {}
	vde_TrackInfo& operator=( const vde_TrackInfo& infoA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	egp_SpatialGraph graphE;
	int32 idE;
	float confE;
};

class vde_TrackInfoArr : public ert_TmplArr< vde_TrackInfo >, public ebs_Object
{
	typedef ert_TmplArr< vde_TrackInfo > ArrT;

public:
	vde_TrackInfoArr() {}
	vde_TrackInfoArr( const vde_TrackInfoArr& arrA ) : ert_RefCounter(), ArrT( arrA ), ebs_Object() {}
	vde_TrackInfoArr& operator=( const vde_TrackInfoArr& arrA ) { if( &arrA != this ) ArrT::operator=( arrA ); return *this; }
	using ArrT::size;
	using ArrT::operator[];
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }
	void append( const vde_TrackInfo& infoA );
};

/** The interface of the trackers: faces followed from frame to frame. */
class vde_Tracker : public ebs_Object
{
public:
	const ebs_ClassId& classId() const override;
	virtual void reset() = 0;
	/** advances every track to this frame (time stamp -1 when unknown) and reports them */
	virtual int32 process( const eim_Image& imageA, double timeStampA, vde_TrackInfoArr& infoArrA ) const = 0;
	virtual bool setRegion( const ets_IntRect& regionA );
	virtual bool setRange( float minDistA, float maxDistA );
	virtual bool setRollRange( float minRollA, float widthA );
	virtual bool setPanRange( float minPanA, float widthA );
	virtual bool setTiltRange( float minTiltA, float widthA );
	virtual bool setSensitivity( float sensitivityA );
	virtual bool setSmoothness( float smoothnessA );
	virtual bool setQuality( float qualityA );
	virtual void attachSharedData( ebs_Object* dataA );
	virtual void auxiliaryHook( void* argA );
};

/** Runs a tracker as a processing module: one carrier per track. */
class vde_TrackerModule : public epi_Module
{
public:
	vde_TrackerModule();
	vde_TrackerModule( const vde_TrackerModule& moduleA );
	using epi_Module::copy;
	using epi_Module::execute;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void loadFileRefs() override;
	void freeWorkMemory() override;

	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	/** forgets the previous frame's results first, so a carrier that is not processed yields none */
	const epi_Module& in( const epi_CommonDCR& commonDCRA ) const override;
	void inProcess() const override;
	void outProcess() const override;

	/** the attached tracker (an error when none or not a tracker) */
	vde_Tracker& tracker() const;

	ebs_ObjectRef trackerE;
	ebs_ObjectRef sharedDataE;
	bool passColorImageE;
	bool allowRegionChangeE;
	bool allowRollChangeE;
	bool allowPanChangeE;
	bool allowTiltChangeE;
	bool allowSensitivityChangeE;
	bool allowSmoothnessChangeE;
	bool allowQualityChangeE;
	vde_BoxParam boxParamE;

	// working data of the current frame
	mutable vde_TrackInfoArr tracksE;
	/** output order: accepted tracks first, each group in the tracker's order */
	mutable ebs_IntArr orderE;
	mutable int32 nextE;
	mutable epi_CommonDCR savedE;

private:
	void attachShared();
};

#endif
