/*
 * Follows one face from frame to frame with three exchangeable parts: a flow that carries the
 * graph into the new image, a revisor that measures it again, and an optional filter that smooths
 * it. init stores a detection and starts the flow; process needs that call first and then runs
 * flow, revision and filter in this order on the shared graphE, confE and baseConfE. inject may
 * replace that state with a fresh detection. The parts are held as untyped references, so they are
 * looked up with a class check before use.
 */
#include "vtr_Track.h"

#include "egp_Alignment.h"
#include "ert_Error.h"
#include "vtr_Fields.h"
#include "vtr_Filter.h"
#include "vtr_Flow.h"
#include "vtr_Init.h"
#include "vtr_Revisor.h"

namespace
{
	// Gives null for an empty reference, so callers decide whether a missing part is an error; an
	// object of the wrong class throws instead. The isKindOf test is what makes the static_cast
	// valid.
	template< class T > T* vtr_partOf( const ebs_ObjectRef& refA, uint32 idA, const char* signatureA )
	{
		ebs_Object* oL = refA.ptr();
		if( oL == nullptr ) return nullptr;
		const ebs_ClassId& cidL = vtr_classIdArrG[ idA & 0xFFF ];
		if( !oL->isKindOf( cidL ) ) throw ert_Error( "%s:\n'%s' is no %s", signatureA, oL->classId().nameE, cidL.nameE );
		return static_cast< T* >( oL );
	}

	// Takes the class name from the object itself, so the message names the derived class that
	// lacks the override, not the base.
	[[noreturn]] void vtr_notImplemented( const char* signatureA, const ebs_Object& objectA )
	{
		throw ert_Error( "%s:\nfunction is not implemented in %s", signatureA, objectA.classId().nameE );
	}
}

vtr_Revisor* vtr_revisorOf( const ebs_ObjectRef& refA, const char* signatureA ) { return vtr_partOf< vtr_Revisor >( refA, vtr_Revisor_ID, signatureA ); }
vtr_Flow* vtr_flowOf( const ebs_ObjectRef& refA, const char* signatureA ) { return vtr_partOf< vtr_Flow >( refA, vtr_Flow_ID, signatureA ); }
vtr_Filter* vtr_filterOf( const ebs_ObjectRef& refA, const char* signatureA ) { return vtr_partOf< vtr_Filter >( refA, vtr_Filter_ID, signatureA ); }

// ---------------------------------------------------------------- vtr_Track

const ebs_ClassId& vtr_Track::classId() const { return vtr_classIdArrG[ vtr_Track_ID & 0xFFF ]; }

// The base has no fields to copy, so only the class of the source is checked.
ebs_Object& vtr_Track::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vtr_classIdArrG[ vtr_Track_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vtr_Track::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

// Equality here means "is also a track"; graphs, confidence and ids are not compared.
bool vtr_Track::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vtr_classIdArrG[ vtr_Track_ID & 0xFFF ] ); }

const egp_SpatialGraph& vtr_Track::graph() const { vtr_notImplemented( "const egp_SpatialGraph& vtr_Track::graph() const", *this ); }
float vtr_Track::confidence() const { vtr_notImplemented( "float vtr_Track::confidence() const", *this ); }
int32 vtr_Track::trackId() const { vtr_notImplemented( "int32 vtr_Track::trackId() const", *this ); }
vde_TrackInfo vtr_Track::trackInfo() const { vtr_notImplemented( "vde_TrackInfo vtr_Track::trackInfo() const", *this ); }
void vtr_Track::quality( float ) { vtr_notImplemented( "void vtr_Track::quality( float qualityA )", *this ); }
void vtr_Track::smoothness( float ) { vtr_notImplemented( "void vtr_Track::smoothness( float smoothnessA )", *this ); }

void vtr_Track::init( vde_Detector*, const eim_Image&, const egp_SpatialGraph&, float, double, int32 )
{
	vtr_notImplemented( "void vtr_Track::init( vde_Detector* detectorPtrA, const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA, int32 idA )", *this );
}

float vtr_Track::process( const eim_Image&, double ) { vtr_notImplemented( "float vtr_Track::process( const eim_Image& imageA, double timeA )", *this ); }

void vtr_Track::inject( const eim_Image&, const egp_SpatialGraph&, float, double )
{
	vtr_notImplemented( "void vtr_Track::inject( const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA )", *this );
}

// ---------------------------------------------------------------- vtr_StdTrack

const ebs_ClassId& vtr_StdTrack::classId() const { return vtr_classIdArrG[ vtr_StdTrack_ID & 0xFFF ]; }

// Copies parts and settings but no run-time state. A new copy thus has no detector and confidence
// 0, and its process throws until init has been called.
vtr_StdTrack& vtr_StdTrack::operator=( const vtr_StdTrack& trackA )
{
	if( &trackA == this ) return *this;
	revisorE = trackA.revisorE;
	flowE = trackA.flowE;
	filterE = trackA.filterE;
	graphSimThrE = trackA.graphSimThrE;
	revisionIntervalE = trackA.revisionIntervalE;
	qualityE = trackA.qualityE;
	smoothnessE = trackA.smoothnessE;
	return *this;
}

// classId() is virtual, so the source must be of the actual class of this object or derived from
// it.
ebs_Object& vtr_StdTrack::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_StdTrack::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_StdTrack& >( objectA ) );
}

// read expects the fields in this order, so both methods have to change together. The run-time
// state is not written.
esm_OutStream& vtr_StdTrack::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vtr_fields::object( outA, "revisor =", 20, revisorE );
	vtr_fields::object( outA, "flow =", 20, flowE );
	vtr_fields::object( outA, "filter =", 20, filterE );
	vtr_fields::object( outA, "graph sim thr =", 20, graphSimThrE );
	vtr_fields::object( outA, "revision interval =", 20, revisionIntervalE );
	vtr_fields::value( outA, "quality =", 20, qualityE );
	vtr_fields::value( outA, "smoothness =", 20, smoothnessE );
	return outA;
}

esm_InStream& vtr_StdTrack::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vtr_StdTrack::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// binary data of the first version repeats its version record
	if( versionL < 101 && !inA.isText() ) ebs_version( inA, classId(), 101, true );
	vtr_fields::object( inA, "revisor =", revisorE );
	vtr_fields::object( inA, "flow =", flowE );
	vtr_fields::object( inA, "filter =", filterE );
	vtr_fields::object( inA, "graph sim thr =", graphSimThrE );
	vtr_fields::object( inA, "revision interval =", revisionIntervalE );
	vtr_fields::value( inA, "quality =", qualityE );
	vtr_fields::value( inA, "smoothness =", smoothnessE );
	// The results are dropped: these lookups are here for their class check, so a wrong part fails
	// at loading and not at the first frame.
	vtr_revisorOf( revisorE, sigL );
	vtr_flowOf( flowE, sigL );
	// The filter is given the track's smoothness, which overrides what it was loaded with.
	if( vtr_Filter* fL = vtr_filterOf( filterE, sigL ) ) fL->smoothness( smoothnessE );
	return inA;
}

vde_TrackInfo vtr_StdTrack::trackInfo() const
{
	vde_TrackInfo infoL;
	infoL.graphE = graphE;
	infoL.idE = trackIdE;
	infoL.confE = confE;
	return infoL;
}

void vtr_StdTrack::smoothness( float smoothnessA )
{
	smoothnessE = smoothnessA;
	// The value goes to the filter and is also kept, because process and inject derive their
	// similarity threshold from it.
	if( vtr_Filter* fL = vtr_filterOf( filterE, "void vtr_StdTrack::smoothness( float smoothnessA )" ) ) fL->smoothness( smoothnessA );
}

void vtr_StdTrack::attachSharedData( ebs_Object* dataPtrA )
{
	const char* sigL = "void vtr_StdTrack::attachSharedData( ebs_Object* dataPtrA )";
	if( vtr_Revisor* rL = vtr_revisorOf( revisorE, sigL ) ) rL->attachSharedData( dataPtrA );
	if( vtr_Flow* fL = vtr_flowOf( flowE, sigL ) ) fL->attachSharedData( dataPtrA );
}

void vtr_StdTrack::detachSharedData( ebs_Object* dataPtrA )
{
	const char* sigL = "void vtr_StdTrack::detachSharedData( ebs_Object* dataPtrA )";
	if( vtr_Revisor* rL = vtr_revisorOf( revisorE, sigL ) ) rL->detachSharedData( dataPtrA );
	if( vtr_Flow* fL = vtr_flowOf( flowE, sigL ) ) fL->detachSharedData( dataPtrA );
}

void vtr_StdTrack::init( vde_Detector* detectorPtrA, const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA, int32 idA )
{
	const char* sigL = "void vtr_StdTrack::init( vde_Detector* detectorPtrA, const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA, int32 idA )";
	// Both parts are looked up before any field changes, so a missing one throws and leaves the
	// track as it was.
	vtr_Revisor* revisorL = vtr_revisorOf( revisorE, sigL );
	if( revisorL == nullptr ) throw ert_Error( "%s:\nno revisor\n", sigL );
	vtr_Flow* flowL = vtr_flowOf( flowE, sigL );
	if( flowL == nullptr ) throw ert_Error( "%s:\nno flow\n", sigL );
	revisorL->setDetector( detectorPtrA );
	detectorPtrE = detectorPtrA;
	// The detection counts as a revision, so the first periodic one is due a full interval later.
	lastRevisionTimeE = timeA;
	graphE = graphA;
	baseConfE = confE = confidenceA;
	trackIdE = idA;
	flowL->init( imageA, graphE );
}

void vtr_StdTrack::inject( const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA )
{
	const char* sigL = "void vtr_StdTrack::inject( const eim_Image& imageA, const egp_SpatialGraph& graphA, float confidenceA, double timeA )";
	vtr_Flow* flowL = vtr_flowOf( flowE, sigL );
	if( flowL == nullptr ) throw ert_Error( "%s:\nno flow\n", sigL );
	// a confident track keeps its own, smoother graph of the same face
	if( confE >= 0.0f && egp_sim( graphA, graphE ) >= graphSimThrE.interpolate( smoothnessE ) ) return;
	// Reached when the track has a negative confidence or its graph differs too much. With a
	// threshold of 0.8, a similarity of 0.9 returns above and leaves graph, confidence and
	// revision time alone, while 0.7 takes over the detection.
	lastRevisionTimeE = timeA;
	graphE = graphA;
	baseConfE = confE = confidenceA;
	flowL->init( imageA, graphE );
	// The graph may have jumped, so the filter must not blend it with the earlier ones.
	if( vtr_Filter* fL = vtr_filterOf( filterE, sigL ) ) fL->reset();
}

// Measures the graph again in the current image. The new confidence is taken in any case, but the
// graph only when the measurement succeeded and differs clearly, so that small deviations do not
// make it jitter.
void vtr_StdTrack::revise( const eim_Image& imageA, double timeA, float thrA, const char* signatureA )
{
	vtr_Revisor* revisorL = vtr_revisorOf( revisorE, signatureA );
	if( revisorL == nullptr ) throw ert_Error( "%s:\nno revisor\n", signatureA );
	egp_SpatialGraph revisedL;
	const float cL = revisorL->process( imageA, graphE, revisedL );
	baseConfE = confE = cL;
	if( cL > 0.0f && egp_sim( revisedL, graphE ) < thrA )
	{
		graphE = revisedL;
		// No null check is needed, as process has already made sure of the flow. It restarts only
		// when the graph was replaced.
		vtr_flowOf( flowE, signatureA )->init( imageA, graphE );
	}
	// Set after a failed revision too, so a lost track tries again once per interval and not at
	// each frame.
	lastRevisionTimeE = timeA;
}

float vtr_StdTrack::process( const eim_Image& imageA, double timeA )
{
	const char* sigL = "float vtr_StdTrack::process( const eim_Image& imageA, double timeA )";
	if( detectorPtrE == nullptr ) throw ert_Error( "%s:\nno detector pointer set", sigL );
	vtr_Flow* flowL = vtr_flowOf( flowE, sigL );
	if( flowL == nullptr ) throw ert_Error( "%s:\nno flow\n", sigL );
	const float thrL = graphSimThrE.interpolate( smoothnessE );
	const double intervalL = revisionIntervalE.interpolate( qualityE );

	bool reviseL;
	if( confE > 0.0f )
	{
		// The flow's confidence scales that of the last detection or revision and does not build
		// up over frames: with a base of 0.8 and a flow result of 0.5, confE is 0.4, and the next
		// frame starts from 0.8 again.
		confE = flowL->process( imageA, graphE ) * baseConfE;
		// A face lost in this very frame is revised at once; one that was already lost on entry
		// skips the flow and waits for the interval. The negated comparison also treats NaN as
		// lost.
		reviseL = !( confE > 0.0f ) || timeA - lastRevisionTimeE > intervalL;
	}
	else reviseL = timeA - lastRevisionTimeE > intervalL;
	if( reviseL ) revise( imageA, timeA, thrL, sigL );

	if( vtr_Filter* fL = vtr_filterOf( filterE, sigL ) )
	{
		if( !( confE > 0.0f ) ) fL->reset();
		else
		{
			egp_SpatialGraph filteredL;
			fL->process( confE, timeA, graphE, filteredL );
			// The smoothed graph is kept only while it stays close to the measured one, which
			// limits its lag behind fast motion. It then becomes the input of the flow in the next
			// frame.
			if( egp_sim( filteredL, graphE ) > thrL ) graphE = filteredL;
			else fL->reset();
		}
	}
	return confE;
}
