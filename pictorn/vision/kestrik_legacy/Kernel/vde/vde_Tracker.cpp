/*
 * Runs a landmark tracker as a module that takes one frame and hands out its tracks one at a time.
 * in() empties the queue, inProcess lets the tracker fill tracksE from the frame image and sorts
 * the indices into orderE, and each outProcess call delivers the track at nextE until none is
 * left. These const methods share savedE, tracksE, orderE and nextE, so a frame's calls must
 * follow in that order and not overlap with another frame's. Commands given to execute change the
 * settings of the tracker held in trackerE.
 */
#include "vde_Tracker.h"

#include <algorithm>

#include "ebs_Scalars.h"
#include "eim_Image.h"
#include "eim_Init.h"
#include "ebs_ArrayForms.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"
#include "vde_Pose.h"

namespace
{
	// read takes binary data as containing the shared data from this version on, so a further
	// field needs a higher number and a test of its own.
	const int32 vde_TRACKER_MODULE_VERSION = 102;
	const char* const vde_TRACKER_EXECUTE_SIG = "const void* vde_TrackerModule::execute( const ebs_String& commandA, const void* argPtrA )";
	// The labels pair up by position with the flagsL arrays in write and read; all three lists
	// have to keep the same eight entries in the same order.
	const char* const vde_TRACKER_FLAG_LABELS[] = { "pass color image =", "allow region change =", "allow roll change =", "allow pan change =",
	                                                "allow tilt change =", "allow sensitivity change =", "allow smoothness change =",
	                                                "allow quality change =" };
}

// ---------------------------------------------------------------- vde_TrackInfo

vde_TrackInfo& vde_TrackInfo::operator=( const vde_TrackInfo& infoA )
{
	if( &infoA == this ) return *this;
	graphE = infoA.graphE;
	idE = infoA.idE;
	confE = infoA.confE;
	return *this;
}

ebs_Object& vde_TrackInfo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_TrackInfo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_TrackInfo& >( objectA ) );
}

const ebs_ClassId& vde_TrackInfo::classId() const { return vde_classIdArrG[ vde_TrackInfo_ID & 0xFFF ]; }

// Graph, id and confidence go out in the order in which read takes them back, in text and binary
// alike.
esm_OutStream& vde_TrackInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "graph = " );
	graphE.write( outA );
	if( tL ) outA.write( "\nid =    " );
	outA.write( idE );
	if( tL ) outA.write( "\nconf =  " );
	outA.write( confE );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_TrackInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "graph =" );
	graphE.read( inA );
	if( tL ) inA.expect( "id =" );
	inA.read( idE );
	if( tL ) inA.expect( "conf =" );
	inA.read( confE );
	return inA;
}

ebs_Object& vde_TrackInfoArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_TrackInfoArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_TrackInfoArr& >( objectA ) );
}

const ebs_ClassId& vde_TrackInfoArr::classId() const { return vde_classIdArrG[ vde_TrackInfoArr_ID & 0xFFF ]; }

esm_OutStream& vde_TrackInfoArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	ebs_writeLines( *this, outA );
	return outA;
}

esm_InStream& vde_TrackInfoArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// In text the element count stands behind this label; the element reader below continues from
	// there.
	if( inA.isText() ) inA.expect( "size =" );
	// a track takes at least its header, version, an empty graph, id and confidence
	ebs_readElements( *this, inA, inA.isText() ? 40 : 30, "esm_InStream& vde_TrackInfoArr::read( esm_InStream& inA )" );
	return inA;
}

void vde_TrackInfoArr::append( const vde_TrackInfo& infoA )
{
	// infoA may be an element of this very array, and resizing can move the storage it lies in, so
	// it is copied first.
	vde_TrackInfo copyL( infoA );
	ArrT::size( sizeE + 1, true );
	dataE[ sizeE - 1 ] = copyL;
}

// ---------------------------------------------------------------- vde_Tracker

const ebs_ClassId& vde_Tracker::classId() const { return vde_classIdArrG[ vde_Tracker_ID & 0xFFF ]; }
// These defaults refuse the setting, and a derived tracker overrides the ones it supports.
// vde_TrackerModule::execute calls them without looking at the result, so a refusal does not reach
// its caller.
bool vde_Tracker::setRegion( const ets_IntRect& ) { return false; }
bool vde_Tracker::setRange( float, float ) { return false; }
bool vde_Tracker::setRollRange( float, float ) { return false; }
bool vde_Tracker::setPanRange( float, float ) { return false; }
bool vde_Tracker::setTiltRange( float, float ) { return false; }
bool vde_Tracker::setSensitivity( float ) { return false; }
bool vde_Tracker::setSmoothness( float ) { return false; }
bool vde_Tracker::setQuality( float ) { return false; }
void vde_Tracker::attachSharedData( ebs_Object* ) {}
void vde_Tracker::auxiliaryHook( void* ) {}

// ---------------------------------------------------------------- vde_TrackerModule

vde_TrackerModule::vde_TrackerModule()
	: passColorImageE( false ), allowRegionChangeE( false ), allowRollChangeE( false ), allowPanChangeE( false ), allowTiltChangeE( false ),
	  allowSensitivityChangeE( false ), allowSmoothnessChangeE( false ), allowQualityChangeE( false ), nextE( 0 )
{
}

// The flags get their values from copy(). The tracks and the queue of the source are not taken
// over, so the new module has nothing to deliver until it has processed a frame.
vde_TrackerModule::vde_TrackerModule( const vde_TrackerModule& moduleA ) : ert_RefCounter(), epi_Module(), nextE( 0 )
{
	copy( moduleA );
}

const ebs_ClassId& vde_TrackerModule::classId() const { return vde_classIdArrG[ vde_TrackerModule_ID & 0xFFF ]; }

ebs_Object& vde_TrackerModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_TrackerModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vde_TrackerModule::copy( const epi_Module& moduleA )
{
	// Assigning a module to itself ends here, before any member is touched.
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_TrackerModule::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vde_TrackerModule& mL = static_cast< const vde_TrackerModule& >( moduleA );
	epi_Module::copy( mL );
	trackerE = mL.trackerE;
	sharedDataE = mL.sharedDataE;
	passColorImageE = mL.passColorImageE;
	allowRegionChangeE = mL.allowRegionChangeE;
	allowRollChangeE = mL.allowRollChangeE;
	allowPanChangeE = mL.allowPanChangeE;
	allowTiltChangeE = mL.allowTiltChangeE;
	allowSensitivityChangeE = mL.allowSensitivityChangeE;
	allowSmoothnessChangeE = mL.allowSmoothnessChangeE;
	allowQualityChangeE = mL.allowQualityChangeE;
	boxParamE = mL.boxParamE;
	// Both references have to be in place before the tracker is given its shared data, so this
	// call stays last.
	attachShared();
}

void vde_TrackerModule::attachShared()
{
	// Missing shared data, a missing tracker or an object of another class is passed over silently
	// here; tracker() reports the latter two once the tracker is needed.
	if( sharedDataE.isEmpty() || trackerE.isEmpty() ) return;
	if( !trackerE->isKindOf( vde_classIdArrG[ vde_Tracker_ID & 0xFFF ] ) ) return;
	static_cast< vde_Tracker* >( trackerE.ptr() )->attachSharedData( sharedDataE.ptr() );
}

void vde_TrackerModule::loadFileRefs()
{
	if( !trackerE.isEmpty() ) trackerE->loadFileRefs();
}

void vde_TrackerModule::freeWorkMemory()
{
	if( !trackerE.isEmpty() ) trackerE->freeWorkMemory();
}

esm_OutStream& vde_TrackerModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vde_TRACKER_MODULE_VERSION, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "tracker =                  " );
	trackerE.write( outA );
	if( tL ) outA.write( "\nshared data =              " );
	sharedDataE.write( outA );
	const bool* flagsL[] = { &passColorImageE, &allowRegionChangeE, &allowRollChangeE, &allowPanChangeE, &allowTiltChangeE,
	                         &allowSensitivityChangeE, &allowSmoothnessChangeE, &allowQualityChangeE };
	vde_writeFlags( outA, vde_TRACKER_FLAG_LABELS, flagsL, 8, 27 );
	if( tL ) outA.write( "box param =                " );
	boxParamE.write( outA );
	return outA;
}

esm_InStream& vde_TrackerModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), vde_TRACKER_MODULE_VERSION, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "tracker =" );
	trackerE.read( inA );
	// Text shows by its label whether the entry is there, binary data by its version. Without it
	// sharedDataE keeps what it held before.
	if( tL ? inA.tryRead( "shared data =" ) : versionL >= 102 ) sharedDataE.read( inA );
	bool* flagsL[] = { &passColorImageE, &allowRegionChangeE, &allowRollChangeE, &allowPanChangeE, &allowTiltChangeE,
	                   &allowSensitivityChangeE, &allowSmoothnessChangeE, &allowQualityChangeE };
	vde_readFlags( inA, vde_TRACKER_FLAG_LABELS, flagsL, 8 );
	if( tL ) inA.expect( "box param =" );
	boxParamE.read( inA );
	// The tracker just read does not yet know the shared data, which follows it in the stream.
	attachShared();
	return inA;
}

vde_Tracker& vde_TrackerModule::tracker() const
{
	if( trackerE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", "void vde_TrackerModule::inProcess() const" );
	if( !trackerE->isKindOf( vde_classIdArrG[ vde_Tracker_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nincorrect tracker attached (%s); must be vde_Tracker", "void vde_TrackerModule::inProcess() const",
		                 trackerE->classId().nameE );
	// A const method returns a tracker that can be changed, which lets inProcess run it and
	// execute adjust it.
	return *static_cast< vde_Tracker* >( trackerE.ptr() );
}

bool vde_TrackerModule::canExecute( const ebs_String& commandA ) const
{
	// The range commands need no permission flag; the others are open only while their flag is
	// set. A name added here also needs a branch in execute, or the command would be accepted and
	// do nothing.
	if( commandA == "set range" || commandA == "set scale range" ) return true;
	if( commandA == "set roll" || commandA == "set roll range" ) return allowRollChangeE;
	if( commandA == "set pan range" ) return allowPanChangeE;
	if( commandA == "set tilt range" ) return allowTiltChangeE;
	if( commandA == "set region" ) return allowRegionChangeE;
	if( commandA == "set sensitivity" ) return allowSensitivityChangeE;
	if( commandA == "set smoothness" ) return allowSmoothnessChangeE;
	if( commandA == "set quality" ) return allowQualityChangeE;
	return false;
}

void* vde_TrackerModule::execute( const ebs_String& commandA, void* argPtrA )
{
	// A command whose flag is off goes to the base class just like an unknown one.
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno argument given for command '%s'", vde_TRACKER_EXECUTE_SIG, commandA.cStr() );
	// The range commands read two floats, the single settings one, so the caller has to supply
	// that many; the region is decoded from the raw pointer by vde_regionArg.
	const float* fL = static_cast< const float* >( argPtrA );
	vde_Tracker& trL = tracker();
	// setRange takes lower and upper bound, while the roll, pan and tilt setters take a lower
	// bound and a width: -30 and 30 become -30 and 60. An upper bound below the lower one is
	// raised to it, so 30 and -30 give a width of 0.
	if( commandA == "set range" || commandA == "set scale range" )
		trL.setRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) );
	else if( commandA == "set roll" )
	{
		// This command carries a single value, which vde_rollArgs turns into the lower bound and
		// the width.
		float minL, widthL;
		vde_rollArgs( fL[ 0 ], minL, widthL );
		trL.setRollRange( minL, widthL );
	}
	else if( commandA == "set roll range" )
		trL.setRollRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) - fL[ 0 ] );
	else if( commandA == "set pan range" )
		trL.setPanRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) - fL[ 0 ] );
	else if( commandA == "set tilt range" )
		trL.setTiltRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) - fL[ 0 ] );
	else if( commandA == "set region" )
		trL.setRegion( vde_regionArg( argPtrA, vde_TRACKER_EXECUTE_SIG ) );
	else if( commandA == "set sensitivity" )
		trL.setSensitivity( fL[ 0 ] );
	else if( commandA == "set smoothness" )
		trL.setSmoothness( fL[ 0 ] );
	else if( commandA == "set quality" )
		trL.setQuality( fL[ 0 ] );
	return nullptr;
}

const epi_Module& vde_TrackerModule::in( const epi_CommonDCR& commonDCRA ) const
{
	// The queue is emptied before the new frame is handled. If processing throws, outProcess then
	// reports no track instead of those of the previous frame.
	orderE.size( 0 );
	nextE = 0;
	return epi_Module::in( commonDCRA );
}

void vde_TrackerModule::inProcess() const
{
	vde_Tracker& trL = tracker();
	// The items of the frame are kept in savedE because outProcess needs them again for every
	// track it delivers.
	vde_shareItems( commonDCRE, savedE );
	savedE.resetDetection();
	ebs_ObjectPtr imageL = vde_frameImage( savedE, passColorImageE );
	if( imageL.isNull() || !imageL->isKindOf( eim_classIdArrG[ eim_Image_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nimage is missing", "void vde_TrackerModule::inProcess() const" );
	// A time of -1 tells the tracker that the frame carries no acquisition time.
	double timeL = savedE.contains( epi_ACQUISITION_TIME ) ? savedE.acquisitionTime() : -1.0;
	trL.process( static_cast< const eim_Image& >( *imageL ), timeL, tracksE );
	// accepted tracks first: the caller stops at the first carrier that is not approved
	orderE.size( tracksE.size() );
	int32 kL = 0;
	// The comparison holds in exactly one of the two passes, so each index is stored once and
	// orderE is filled exactly. Confidences of 0.8, -0.2 and 0.5 give the order 0, 2, 1; within a
	// pass the tracker's order is kept.
	for( int32 passL = 0; passL < 2; passL++ )
		for( int32 iL = 0; iL < tracksE.size(); iL++ )
			if( ( tracksE[ iL ].confE > 0.0f ) == ( passL == 0 ) ) orderE[ kL++ ] = iL;
	nextE = 0;
}

void vde_TrackerModule::outProcess() const
{
	// Once the tracks are used up, or when there were none, further calls end here with the same
	// answer.
	if( nextE >= orderE.size() )
	{
		commonDCRE.approved( false );
		commonDCRE.confidence( 0.0f );
		return;
	}
	const vde_TrackInfo& tL = tracksE[ orderE[ nextE ] ];
	ets_FloatRect boxL = boxParamE.box( tL.graphE );
	// The frame's items go in first, so that those of this track are written after them and
	// prevail.
	vde_shareItems( savedE, commonDCRE );
	// Confidences from -1 to 1 are mapped to 0 to 1: 0.6 becomes 0.8 and 0 becomes 0.5. Approval
	// below tests the unmapped value, so 0.5 itself is not approved.
	commonDCRE.confidence( float( ( double( tL.confE ) + 1.0 ) * 0.5 ) );
	vde_putItem( commonDCRE, epi_TOOLKIT_BOUNDING_BOX, boxL );
	commonDCRE.approved( tL.confE > 0.0f );
	vde_putItem( commonDCRE, epi_MAIN_SPATIAL_GRAPH, tL.graphE );
	vde_putItem( commonDCRE, epi_TOOLKIT_GRAPH, tL.graphE );
	vde_putItem( commonDCRE, epi_TRACK_ID, ebs_IntObj( tL.idE ) );
	// The angles are in degrees, in convention 1, and are stored in the order x, y, z.
	ets_Float3DVec poseL = vde_poseVec( tL.graphE.principalMatE, 1 );
	ebs_FloatArr poseArrL;
	poseArrL.size( 3 );
	poseArrL[ 0 ] = poseL.x;
	poseArrL[ 1 ] = poseL.y;
	poseArrL[ 2 ] = poseL.z;
	vde_putItem( commonDCRE, epi_POSE_INFO, poseArrL );
	// The position moves on only after everything has been stored; a throw before this leaves the
	// same track next in line.
	nextE++;
}
