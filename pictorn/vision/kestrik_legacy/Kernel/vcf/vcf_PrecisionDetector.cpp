/*
 * Finds objects in a colour image by sliding a fixed-size window over a series of growing scales.
 * The setters and read() only store parameters and clear preparedE; init() then derives scale
 * range, group size and cascade depth when process() next runs. For each scale process() halves
 * the source as needed, cuts it into overlapping tiles, builds the working image and its integral
 * images and runs the channels. record() collects the hits in rawE and the strongest window in
 * bestE, and overlapping hits are finally merged. Scan state lives in mutable members, so one
 * object can run only one scan at a time.
 */
#include "vcf_PrecisionDetector.h"

#include <cfloat>
#include <cmath>

#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"
#include "vcf_StreamFields.h"
#include "vde_Init.h"
#include "vde_Pose.h"

using vcf_stream::field;
using vcf_stream::object;

namespace
{
	const int32 vcf_DETECTOR_VERSION = 101;
	const char* const vcf_PROCESS_SIG = "int32 vcf_PrecisionDetector::process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const";

	/** the region of srcA halved into dstA: rounded 2 x 2 means, an odd last row or column dropped */
	void halve( const eim_SegmLCByteImage& srcA, const ets_IntRect& regionA, eim_SegmLCByteImage& dstA )
	{
		// Integer division drops the odd pixel: a region 5 wide gives 2 output columns, and the
		// highest column read is 2 * 1 + 1 = 3.
		const int32 wL = regionA.width() / 2, hL = regionA.height() / 2;
		ebs_ObjectPtr yL( ert_handOver( new eim_ByteImage( wL, hL, false ) ) );
		ebs_ObjectPtr uvL( ert_handOver( new eim_UVByteImage( wL, hL, false ) ) );
		eim_ByteImage& yOutL = static_cast< eim_ByteImage& >( *yL );
		eim_UVByteImage& uvOutL = static_cast< eim_UVByteImage& >( *uvL );
		const eim_ByteImage& ySrcL = srcA.yImage();
		const eim_UVByteImage& uvSrcL = srcA.uvImage();
		for( int32 vL = 0; vL < hL; vL++ )
			for( int32 uL = 0; uL < wL; uL++ )
			{
				// Luma and chroma are read at the same coordinates, so the source needs chroma of
				// full size; process() rejects other images before it gets here.
				const int32 xL = regionA.vecMin.x + 2 * uL, y0L = regionA.vecMin.y + 2 * vL;
				// Adding 2 before the shift rounds to nearest with halves going up: a sum of 10
				// gives 12 >> 2 = 3, where plain truncation would give 2.
				yOutL.pixel( uL, vL ) = uint8( ( ySrcL.pixel( xL, y0L ) + ySrcL.pixel( xL + 1, y0L ) + ySrcL.pixel( xL, y0L + 1 ) + ySrcL.pixel( xL + 1, y0L + 1 ) + 2 ) >> 2 );
				const ebs_UVByte &aL = uvSrcL.pixel( xL, y0L ), &bL = uvSrcL.pixel( xL + 1, y0L ), &cL = uvSrcL.pixel( xL, y0L + 1 ), &dL = uvSrcL.pixel( xL + 1, y0L + 1 );
				uvOutL.pixel( uL, vL ).u = uint8( ( aL.u + bL.u + cL.u + dL.u + 2 ) >> 2 );
				uvOutL.pixel( uL, vL ).v = uint8( ( aL.v + bL.v + cL.v + dL.v + 2 ) >> 2 );
			}
		dstA.imagePtr( yL, uvL );
	}
}

// A negative maxObjectsE means no limit on hits or detections. A new object cannot scan yet: the
// zero refDistanceE and scaleStepE are refused by init() until real values are read or assigned.
vcf_PrecisionDetector::vcf_PrecisionDetector()
	: minDistanceE( 15.0f ), maxDistanceE( 1e20f ), minRollE( -45.0f ), maxRollE( 45.0f ), internalSensitivityE( 0 ), externalSensitivityE( 0 ),
	  minVarianceE( 0.0f ), scaleStepE( 0.0f ), borderWidthE( 0 ), borderHeightE( 0 ), splitSizeE( 65000 ), downscaleExpE( 0 ), borderSofteningE( 0.0f ),
	  overlapThrE( 0.0f ), outlierRollDevE( 0.0f ), outlierLogScaleDevE( 0.0f ), outlierCenterDevE( 0.0f ), refDistanceE( 0.0f ), maxObjectsE( -1.0f ),
	  detectionsPerObjectE( 210.0f ), preparedE( false ), minScaleE( 0 ), maxScaleE( 0 ), minGroupSizeE( 1 ), rollStartE( 0 ), rollRangeE( 0 )
{
}

vcf_PrecisionDetector::vcf_PrecisionDetector( const vcf_PrecisionDetector& detA ) : vcf_PrecisionDetector()
{
	// Delegating first gives the derived and working members their defaults; only parameters and
	// exclusions come from the source, and the copy prepares itself at its first scan.
	copyParameters( detA );
}

// A new parameter has to be added here as well as in write() and read(), or copies will silently
// keep their old value.
void vcf_PrecisionDetector::copyParameters( const vcf_PrecisionDetector& dA )
{
	patchSizeE = dA.patchSizeE;
	minDistanceE = dA.minDistanceE;
	maxDistanceE = dA.maxDistanceE;
	minRollE = dA.minRollE;
	maxRollE = dA.maxRollE;
	internalSensitivityE = dA.internalSensitivityE;
	externalSensitivityE = dA.externalSensitivityE;
	minVarianceE = dA.minVarianceE;
	scaleStepE = dA.scaleStepE;
	borderWidthE = dA.borderWidthE;
	borderHeightE = dA.borderHeightE;
	splitSizeE = dA.splitSizeE;
	downscaleExpE = dA.downscaleExpE;
	borderSofteningE = dA.borderSofteningE;
	overlapThrE = dA.overlapThrE;
	outlierRollDevE = dA.outlierRollDevE;
	outlierLogScaleDevE = dA.outlierLogScaleDevE;
	outlierCenterDevE = dA.outlierCenterDevE;
	refGraphE = dA.refGraphE;
	refDistanceE = dA.refDistanceE;
	// The cast selects the assignment that takes an ebs_Object instead of one that takes the
	// class's own type.
	preChannelsE = static_cast< const ebs_Object& >( dA.preChannelsE );
	mainChannelsE = static_cast< const ebs_Object& >( dA.mainChannelsE );
	panMapE = dA.panMapE;
	tiltMapE = dA.tiltMapE;
	maxObjectsE = dA.maxObjectsE;
	detectionsPerObjectE = dA.detectionsPerObjectE;
	exclusionsE = dA.exclusionsE;
	// The derived values still belong to the old parameters, so the next init() has to compute
	// them again.
	preparedE = false;
}

ebs_Object& vcf_PrecisionDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_PrecisionDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA != this ) copyParameters( static_cast< const vcf_PrecisionDetector& >( objectA ) );
	return *this;
}

bool vcf_PrecisionDetector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ); }
const ebs_ClassId& vcf_PrecisionDetector::classId() const { return vcf_classIdArrG[ vcf_PrecisionDetector_ID & 0xFFF ]; }

// The graph is held as a general object reference, so its kind is checked before the cast; an
// empty reference or another class throws.
const egp_SpatialGraph& vcf_PrecisionDetector::refGraph() const
{
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nreference graph is missing", "const egp_SpatialGraph& vcf_PrecisionDetector::refGraph() const" );
	return static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
}

// ---------------------------------------------------------------- stream form

esm_OutStream& vcf_PrecisionDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The fields follow in a fixed order that read() repeats one for one. Exclusions and derived
	// state are not written, so they do not survive a round trip.
	ebs_writeVersion( outA, classId(), vcf_DETECTOR_VERSION, true );
	object( outA, "patch size =              ", patchSizeE );
	field( outA, "min distance =            ", minDistanceE );
	field( outA, "max distance =            ", maxDistanceE );
	field( outA, "min roll =                ", minRollE );
	field( outA, "max roll =                ", maxRollE );
	field( outA, "internal sensitivity =    ", internalSensitivityE );
	field( outA, "external sensitivity =    ", externalSensitivityE );
	field( outA, "min variance =            ", minVarianceE );
	field( outA, "scale step =              ", scaleStepE );
	field( outA, "border width =            ", borderWidthE );
	field( outA, "border height =           ", borderHeightE );
	field( outA, "split size =              ", splitSizeE );
	field( outA, "downscale exp =           ", downscaleExpE );
	field( outA, "border softening =        ", borderSofteningE );
	field( outA, "overlap thr =             ", overlapThrE );
	field( outA, "outlier roll dev =        ", outlierRollDevE );
	field( outA, "outlier log scale dev =   ", outlierLogScaleDevE );
	field( outA, "outlier center dev =      ", outlierCenterDevE );
	object( outA, "ref graph =               ", refGraphE );
	field( outA, "ref distance =            ", refDistanceE );
	object( outA, "pre channels =            ", preChannelsE );
	object( outA, "main channels =           ", mainChannelsE );
	object( outA, "pan map =                 ", panMapE );
	object( outA, "tilt map =                ", tiltMapE );
	field( outA, "max objects =             ", maxObjectsE );
	field( outA, "detections per object =   ", detectionsPerObjectE );
	return outA;
}

esm_InStream& vcf_PrecisionDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vcf_DETECTOR_VERSION, true );
	object( inA, "patch size =", patchSizeE );
	field( inA, "min distance =", minDistanceE );
	field( inA, "max distance =", maxDistanceE );
	field( inA, "min roll =", minRollE );
	field( inA, "max roll =", maxRollE );
	field( inA, "internal sensitivity =", internalSensitivityE );
	field( inA, "external sensitivity =", externalSensitivityE );
	field( inA, "min variance =", minVarianceE );
	field( inA, "scale step =", scaleStepE );
	field( inA, "border width =", borderWidthE );
	field( inA, "border height =", borderHeightE );
	field( inA, "split size =", splitSizeE );
	field( inA, "downscale exp =", downscaleExpE );
	field( inA, "border softening =", borderSofteningE );
	field( inA, "overlap thr =", overlapThrE );
	field( inA, "outlier roll dev =", outlierRollDevE );
	field( inA, "outlier log scale dev =", outlierLogScaleDevE );
	field( inA, "outlier center dev =", outlierCenterDevE );
	object( inA, "ref graph =", refGraphE );
	field( inA, "ref distance =", refDistanceE );
	object( inA, "pre channels =", preChannelsE );
	object( inA, "main channels =", mainChannelsE );
	object( inA, "pan map =", panMapE );
	object( inA, "tilt map =", tiltMapE );
	// Streams older than version 101 end at the tilt map; the two limits then keep the values the
	// object already had, which in a new object are -1 (no limit) and 210.
	if( versionL >= 101 )
	{
		field( inA, "max objects =", maxObjectsE );
		field( inA, "detections per object =", detectionsPerObjectE );
	}
	// Everything init() derived came from the previous parameters.
	preparedE = false;
	return inA;
}

// ---------------------------------------------------------------- settings

int32 vcf_PrecisionDetector::adjustRange( float minDistA, float maxDistA )
{
	// Small changes are ignored so that repeated calls with nearly the same range do not force a
	// new preparation; when one bound moves enough, both are taken.
	if( std::fabs( minDistA - minDistanceE ) > 0.1f || std::fabs( maxDistA - maxDistanceE ) > 0.1f )
	{
		minDistanceE = minDistA;
		maxDistanceE = maxDistA;
		preparedE = false;
	}
	return 1;
}

// Takes a start and a width, not two bounds: (-30, 60) gives the range -30 to 30. With the default
// range of -45 to 45, the call (-45, 90) changes nothing.
int32 vcf_PrecisionDetector::adjustRollRange( float minRollA, float widthA )
{
	if( std::fabs( minRollA - minRollE ) > 0.1f || std::fabs( widthA - ( maxRollE - minRollE ) ) > 0.1f )
	{
		minRollE = minRollA;
		maxRollE = minRollA + widthA;
		preparedE = false;
	}
	return 1;
}

int32 vcf_PrecisionDetector::adjustSensitivity( float sensitivityA )
{
	// The comparison uses the rounded value, so an input that rounds to the current setting leaves
	// the detector prepared.
	const int32 valueL = vde_roundedSensitivity( sensitivityA );
	if( valueL != externalSensitivityE )
	{
		externalSensitivityE = valueL;
		preparedE = false;
	}
	return 1;
}

// A negative value lifts the limit. Zero is a real limit: process() then scans nothing and returns
// only its placeholder entry.
int32 vcf_PrecisionDetector::adjustMaxObjects( float maxObjectsA )
{
	if( maxObjectsA != maxObjectsE )
	{
		maxObjectsE = maxObjectsA;
		preparedE = false;
	}
	return 1;
}

int32 vcf_PrecisionDetector::addItem( const ebs_Object& objectA )
{
	// process() casts the stored objects to ets_IntRect without looking at them again, so this
	// check is what makes that cast valid.
	if( !objectA.isKindOf( ets_IntRect().classId() ) )
		throw ert_Error( "%s:\nexcluded rectangle expected, not %s", "int32 vcf_PrecisionDetector::addItem( const ebs_Object& objectA )", objectA.classId().nameE );
	exclusionsE.append() = objectA;
	return 1;
}

int32 vcf_PrecisionDetector::clearItems()
{
	exclusionsE.clear();
	return 1;
}

// ---------------------------------------------------------------- preparation

void vcf_PrecisionDetector::init() const
{
	// Const because process() is const; the derived members are mutable and computed once until a
	// setter, an assignment or read() clears preparedE.
	if( preparedE ) return;
	const char* sigL = "void vcf_PrecisionDetector::init() const";
	// values that would divide by zero or never end the scale and window loops
	if( !( refDistanceE > 0.0f ) ) throw ert_Error( "%s:\nref distance (%g) must be positive", sigL, double( refDistanceE ) );
	// Patch and step tests here guard the scan's divisions and loops.
	if( patchWidth() < 1 || patchHeight() < 1 ) throw ert_Error( "%s:\npatch size %i x %i must be positive", sigL, patchWidth(), patchHeight() );
	// The negated comparison also refuses NaN, which a test for scaleStepE <= 1 would let through.
	// A step of 1 or less would never bring the scale up to its end value.
	if( !( scaleStepE > 1.0f ) ) throw ert_Error( "%s:\nscale step (%g) must exceed 1", sigL, double( scaleStepE ) );
	if( splitSizeE < 1 ) throw ert_Error( "%s:\nsplit size (%i) must be positive", sigL, splitSizeE );
	// a margin wider than the window only adds image-free area to scan
	if( borderWidthE < 0 || borderHeightE < 0 || borderWidthE > patchWidth() || borderHeightE > patchHeight() )
		throw ert_Error( "%s:\nborder width and height (%i, %i) must lie within 0 and the patch size", sigL, borderWidthE, borderHeightE );
	// A scale is a distance divided by refDistanceE, with 0.2 as the floor: distance 15 at a
	// reference of 30 gives 0.5, at a reference of 100 it gives 0.15 and is raised to 0.2.
	minScaleE = std::max( std::min( minDistanceE / refDistanceE, maxDistanceE / refDistanceE ), 0.2f );
	maxScaleE = std::max( maxDistanceE / refDistanceE, 0.2f );
	rollStartE = minRollE;
	rollRangeE = std::max( maxRollE - minRollE, 0.0f );
	// Added in 64 bits because both parts are free 32-bit parameters whose sum could overflow.
	const int64 sensL = int64( internalSensitivityE ) + externalSensitivityE;
	// Negative sensitivity asks for more hits per detection, positive sensitivity shortens the
	// cascades below: a sum of -2 needs groups of 3, while a sum of 3 keeps groups of 1 and drops
	// 3 stages.
	minGroupSizeE = int32( std::max< int64 >( 1 - sensL, 1 ) );
	preChannelsE.init( rollStartE, rollRangeE, patchWidth(), patchHeight() );
	mainChannelsE.init( rollStartE, rollRangeE, patchWidth(), patchHeight() );
	// Capped before the narrowing so that a very large sum still fits an int32.
	const int32 dropL = int32( std::max< int64 >( 0, std::min< int64 >( sensL, 1 << 20 ) ) );
	for( int32 iL = 0; iL < mainChannelsE.size(); iL++ )
	{
		// at least one stage stays: no stage at all would accept every window
		vcf_Feature& fL = *mainChannelsE.channelsE[ size_t( iL ) ];
		// With 3 stages to drop, a channel of 10 keeps 7 and one of 2 keeps 1; a channel without
		// stages stays at 0.
		fL.activeStages( std::max( std::min( 1, fL.stages() ), fL.stages() - dropL ) );
	}
	if( ( preChannelsE.featureListE.size() > 0 && ( preChannelsE.patchWidth() != patchWidth() || preChannelsE.patchHeight() != patchHeight() ) ) ||
	    ( mainChannelsE.featureListE.size() > 0 && ( mainChannelsE.patchWidth() != patchWidth() || mainChannelsE.patchHeight() != patchHeight() ) ) )
		throw ert_Error( "%s:\npatch size mismatch", sigL );
	const vcf_ChannelArr& stepArrL = preChannelsE.size() > 0 ? preChannelsE : mainChannelsE;
	// This range becomes the step of the scan loops in process(), and a step of 0 would never
	// advance them.
	if( stepArrL.size() > 0 && stepArrL.channel( 0 ).transRange() < 1 )
		throw ert_Error( "%s:\ntrans dev (%g) of the scanning channels must be at least 0.5", sigL, double( stepArrL.channel( 0 ).specs().transDevE ) );
	// Set last, so a throw above leaves the detector unprepared and the next call runs all the
	// checks again.
	preparedE = true;
}

// ---------------------------------------------------------------- scan

void vcf_PrecisionDetector::record( const vcf_Opinion& opinionA, const vcf_Feature& channelA, int32 indexA, const ets_Float3DVec& altA, int32 xA,
                                    int32 yA ) const
{
	// A status of -1 marks a rejected window. It is still of interest when it beats the best so
	// far, because process() reports the strongest window if no detection remains.
	if( opinionA.statusE == -1 && !( opinionA.confidenceE > bestE.act ) ) return;
	const vcf_Specs& sL = channelA.specs();
	// Turns the working position into source coordinates: with origin 10 and scale 2, column 5
	// lies at source x = 20. The pose angles come from the channel, not from the window.
	vde_DetInfo dL( ets_Float3DVec( altA.x + float( xA ) * altA.z, altA.y + float( yA ) * altA.z, altA.z ), opinionA.confidenceE, sL.tiltE, sL.panE,
	                sL.rollE, indexA, 1 );
	if( opinionA.statusE != -1 ) rawE.append( dL );
	// The strict comparison keeps the first of several equally confident windows, so the result
	// depends on the order in which windows are recorded.
	if( dL.act > bestE.act ) bestE = dL;
}

int32 vcf_PrecisionDetector::process( const eim_Image& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	// Must come first: the scales, group size and stage counts used below are derived there, and
	// it throws on parameters the loops could not handle.
	init();
	if( !imageA.isKindOf( eim_classIdArrG[ eim_SegmLCByteImage_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nColor image required.\nInput image (%s) must be eim_SegmLCByteImage", vcf_PROCESS_SIG, imageA.classId().nameE );
	const eim_SegmLCByteImage& inL = static_cast< const eim_SegmLCByteImage& >( imageA );
	if( inL.log2SizeRatio() != 0 || inL.uvImage().width() != inL.width() || inL.uvImage().height() != inL.height() )
		throw ert_Error( "%s:\neim_SegmLCByteImage::log2SizeRatio != 0", vcf_PROCESS_SIG );
	const int32 pwL = patchWidth(), phL = patchHeight();

	// The region is clipped to the image, and one that leaves nothing selects the whole image
	// instead. The area is taken in 64 bits to avoid overflow.
	ets_IntRect regionL = regionA.intersection( ets_IntRect( 0, 0, inL.width(), inL.height() ) );
	if( int64( regionL.width() ) * regionL.height() <= 0 ) regionL = ets_IntRect( 0, 0, inL.width(), inL.height() );
	int32 halvingsL = 0;
	ets_IntRect workRegionL = regionL;
	ets_Int2DVec originL( 0, 0 );
	const eim_SegmLCByteImage* srcL = &inL;
	float scaleL = minScaleE;

	// The least region size at scale 1, since a window may reach into the margins: a patch of 24
	// with border 4 needs max(24 - 8 + 1, 12) = 17 pixels, so a region 340 wide allows scales up
	// to 20.
	const int32 awL = std::max( pwL - 2 * borderWidthE + 1, pwL / 2 ), ahL = std::max( phL - 2 * borderHeightE + 1, phL / 2 );
	float maxFitL = std::min( float( regionL.width() ) / float( std::max( awL, 1 ) ), float( regionL.height() ) / float( std::max( ahL, 1 ) ) );
	if( maxScaleE >= 0.0f ) maxFitL = std::min( maxFitL, maxScaleE );

	int64 objectLimitL = -1, rawLimitL = -1;
	if( maxObjectsE >= 0.0f )
	{
		// The cap at 1e9 is applied before rounding so the value fits an int32 later. For 2
		// objects at 210 detections each, scanning stops at 420 raw hits and at most 2 detections
		// are returned.
		objectLimitL = std::llround( std::min( double( maxObjectsE ), 1e9 ) );
		rawLimitL = std::llround( std::min( double( detectionsPerObjectE ) * double( maxObjectsE ), 1e9 ) );
	}
	rawE.size( 0 );
	bestE = vde_DetInfo();
	// Lower than any ordinary confidence, so the first window recorded replaces it even when it
	// was rejected.
	bestE.act = -FLT_MAX;
	if( mainChannelsE.size() == 0 ) throw ert_Error( "%s:\nno active channels", vcf_PROCESS_SIG );
	const int32 colorFormatL = mainChannelsE.channel( 0 ).specs().colorFormatE;
	const vcf_ChannelArr& stepArrL = preChannelsE.size() > 0 ? preChannelsE : mainChannelsE;
	const int32 stepL = stepArrL.channel( 0 ).transRange();
	// The scan starts at halfL, and each accepted pre-scan position stands for the windows up to
	// halfL around it: step 3 gives offsets -1 to 1, which cover the row without gaps.
	const int32 halfL = stepL / 2;
	// Tested between scales and tiles, not inside a tile, so rawE can end up larger than the
	// limit.
	auto underLimitL = [ & ]() { return rawLimitL < 0 || int64( rawE.size() ) < rawLimitL; };

	// settings read from a damaged or hostile module could ask for an endless scan
	if( maxFitL > scaleL && std::log( double( maxFitL ) / scaleL ) / std::log( double( scaleStepE ) ) > 4096.0 )
		throw ert_Error( "%s:\nscale step %g gives more than 4096 scales", vcf_PROCESS_SIG, double( scaleStepE ) );
	// the working image's channels no channel reads are not resampled nor summed
	int32 channelsReadL = 1;
	for( int32 iL = 0; iL < mainChannelsE.size(); iL++ ) channelsReadL = std::max( channelsReadL, mainChannelsE.channel( iL ).channelsRead() );
	for( int32 iL = 0; iL < preChannelsE.size(); iL++ ) channelsReadL = std::max( channelsReadL, preChannelsE.channel( iL ).channelsRead() );
	std::vector< ets_IntRect > tileExclL;
	// Eight opinions per channel, stored channel after channel: window j of channel i is at i * 8
	// + j.
	std::vector< vcf_Opinion > rowOpinionsL( size_t( mainChannelsE.size() ) * 8 );
	// Declared ahead of the release guards on purpose: locals are destroyed in reverse order, so
	// the channels drop their pointers while the planes still exist.
	vcf_ScanPlanes planesL, prePlanesL;
	// the channels let go of the planes when the scan ends, also by an error
	struct PlanesRelease
	{
		const vcf_ChannelArr& channelsE;
		~PlanesRelease()
		{
			for( int32 iL = 0; iL < channelsE.size(); iL++ ) channelsE.channel( iL ).prepareRowScan( nullptr );
		}
	} releaseL{ mainChannelsE }, preReleaseL{ preChannelsE };
	std::vector< std::pair< int32, int32 > > rowExclL;
	struct Window
	{
		int32 channelE, xE, yE;
	};
	std::vector< Window > rowWindowsL;
	std::vector< int32 > windowXsL, windowYsL;
	std::vector< vcf_Opinion > rowWindowOpinionsL, channelOpinionsL;
	// The upper bound is exclusive, so a region too small for the first scale skips the loop and
	// yields only the placeholder entry.
	while( scaleL < maxFitL && underLimitL() )
	{
		// Halves until the remaining reduction is small: with downscaleExpE 0 and scale 3, the
		// tests 3 > 1 and 3 > 2 pass and 3 > 4 fails, giving two halvings. As scales only grow,
		// the halved image is kept for the following ones.
		while( scaleL > std::ldexp( 1.0f, halvingsL + downscaleExpE ) && workRegionL.width() >= 2 && workRegionL.height() >= 2 )
		{
			// From the second halving on, srcL points to halvedE itself, so the result is built in
			// a separate image before it replaces the source.
			eim_SegmLCByteImage nextL;
			halve( *srcL, workRegionL, nextL );
			// Has to use the old region and halving count. The first halving moves the origin to
			// the region's corner; after that the work region starts at 0 and the origin stays
			// put.
			originL = ets_Int2DVec( originL.x + workRegionL.vecMin.x * ( 1 << halvingsL ), originL.y + workRegionL.vecMin.y * ( 1 << halvingsL ) );
			halvedE = nextL;
			srcL = &halvedE;
			workRegionL = ets_IntRect( 0, 0, halvedE.width(), halvedE.height() );
			halvingsL++;
		}
		// The borders are given in patch pixels and scaled here to source pixels, letting windows
		// extend past the region's edge.
		const int32 bxL = int32( std::lround( borderWidthE * scaleL ) ), byL = int32( std::lround( borderHeightE * scaleL ) );
		const ets_IntRect extL( regionL.vecMin.x - bxL, regionL.vecMin.y - byL, regionL.vecMax.x + bxL, regionL.vecMax.y + byL );
		// The split size counts working pixels, so a tile spans more source at larger scales: 1000
		// pixels at split size 300 give 4 tiles at scale 1 and 2 at scale 2.
		const int32 nxL = std::max( 1, int32( std::lround( std::ceil( extL.width() / ( double( splitSizeE ) * scaleL ) ) ) ) );
		const int32 nyL = std::max( 1, int32( std::lround( std::ceil( extL.height() / ( double( splitSizeE ) * scaleL ) ) ) ) );
		if( int64( nxL ) * nyL > 65536 )
			throw ert_Error( "%s:\nsplit size %i gives %i x %i tiles", vcf_PROCESS_SIG, splitSizeE, nxL, nyL );
		// Half a window in source pixels, rounded up. Both neighbours grow by it, so they overlap
		// by a whole window and one lying across the seam fits into a tile.
		const int32 oxL = int32( std::lround( std::ceil( pwL * scaleL * 0.5 ) ) ), oyL = int32( std::lround( std::ceil( phL * scaleL * 0.5 ) ) );
		for( int32 tyL = 0; tyL < nyL && underLimitL(); tyL++ )
			for( int32 txL = 0; txL < nxL && underLimitL(); txL++ )
			{
				// The first tiles take one extra pixel each until the remainder is used up: 10
				// pixels in 3 tiles become widths 4, 3 and 3, starting at 0, 4 and 7.
				const int32 qxL = extL.width() / nxL, rxL = extL.width() % nxL, qyL = extL.height() / nyL, ryL = extL.height() % nyL;
				ets_IntRect tileL;
				tileL.vecMin.x = extL.vecMin.x + txL * qxL + std::min( txL, rxL );
				tileL.vecMax.x = tileL.vecMin.x + qxL + ( txL < rxL ? 1 : 0 );
				tileL.vecMin.y = extL.vecMin.y + tyL * qyL + std::min( tyL, ryL );
				tileL.vecMax.y = tileL.vecMin.y + qyL + ( tyL < ryL ? 1 : 0 );
				// Only inner edges grow; the outer ones already include the border.
				if( txL > 0 ) tileL.vecMin.x -= oxL;
				if( txL < nxL - 1 ) tileL.vecMax.x += oxL;
				if( tyL > 0 ) tileL.vecMin.y -= oyL;
				if( tyL < nyL - 1 ) tileL.vecMax.y += oyL;

				const ets_Float3DVec altL = workE.create( *srcL, halvingsL, originL, tileL, scaleL, colorFormatL, borderSofteningE, channelsReadL );
				// exclusions in working coordinates, widened so every touching window is covered
				tileExclL.clear();
				const float invL = altL.z > 0.0f ? 1.0f / altL.z : 0.0f;
				for( int32 eL = 0; eL < exclusionsE.size(); eL++ )
				{
					// The intersection only decides whether the rectangle concerns this tile; the
					// bounds converted below are those of the whole rectangle.
					const ets_IntRect& rL = static_cast< const ets_IntRect& >( exclusionsE.object( eL ) );
					ets_IntRect cutL = rL.intersection( tileL );
					if( int64( cutL.width() ) * cutL.height() <= 0 ) continue;
					// The bounds are window positions, not pixels: a rectangle starting at working
					// column 100 excludes 24-wide windows from column 76 on.
					tileExclL.push_back( ets_IntRect( int32( std::lround( ( rL.vecMin.x - altL.x ) * invL - pwL ) ), int32( std::lround( ( rL.vecMin.y - altL.y ) * invL - phL ) ),
					                                  int32( std::lround( ( rL.vecMax.x - altL.x ) * invL ) ), int32( std::lround( ( rL.vecMax.y - altL.y ) * invL ) ) ) );
				}
				// No scan position fits, so the costly sums are skipped.
				if( workE.widthE - pwL <= 0 || workE.heightE - phL <= 0 ) continue;
				workE.integralImages( sumE, sqrE, channelsReadL );
				// The row length is counted in entries: one extra column for the zero border, and
				// four entries per pixel.
				for( int32 iL = 0; iL < mainChannelsE.size(); iL++ ) mainChannelsE.channel( iL ).prepareScan( ( workE.widthE + 1 ) * 4 );
				if( preChannelsE.size() == 0 )
				{
					// Without a pre-scan the main channels visit only every stepL-th position from
					// halfL on, so their planes are laid out for that step.
					planesL.build( sumE.pixels(), ( workE.widthE + 1 ) * 4, workE.heightE + 1, stepL, halfL );
					for( int32 iL = 0; iL < mainChannelsE.size(); iL++ ) mainChannelsE.channel( iL ).prepareRowScan( &planesL );
				}
				else
				{
					// the windows around the pre-scan's positions read the channels they use from
					// planes of one entry per pixel
					int32 channelsL = 1;
					for( int32 iL = 0; iL < mainChannelsE.size(); iL++ ) channelsL = std::max( channelsL, mainChannelsE.channel( iL ).scanChannels() );
					planesL.build( sumE.pixels(), ( workE.widthE + 1 ) * 4, workE.heightE + 1, 1, 0, channelsL );
					for( int32 iL = 0; iL < mainChannelsE.size(); iL++ ) mainChannelsE.channel( iL ).prepareRowScan( &planesL );
					// the pre-scan's positions of a row, eight at a time, on planes of its step
					int32 preChannelsL = 1;
					for( int32 iL = 0; iL < preChannelsE.size(); iL++ )
					{
						preChannelsE.channel( iL ).prepareScan( ( workE.widthE + 1 ) * 4 );
						preChannelsL = std::max( preChannelsL, preChannelsE.channel( iL ).scanChannels() );
					}
					prePlanesL.build( sumE.pixels(), ( workE.widthE + 1 ) * 4, workE.heightE + 1, stepL, halfL, preChannelsL );
					for( int32 iL = 0; iL < preChannelsE.size(); iL++ ) preChannelsE.channel( iL ).prepareRowScan( &prePlanesL );
				}
				// The last position at which a window shifted by +halfL still fits: width 100,
				// patch 24 and halfL 1 give 75, and 75 + 1 + 24 = 100.
				const int32 xmaxL = workE.widthE - pwL - halfL, ymaxL = workE.heightE - phL - halfL;
				vcf_Patch patchL;
				patchL.widthE = pwL;
				patchL.heightE = phL;
				patchL.imgWidthE = workE.widthE;
				patchL.imgHeightE = workE.heightE;
				patchL.intWidthE = ( workE.widthE + 1 ) * 4;
				auto placeL = [ & ]( int32 xA, int32 yA )
				{
					patchL.xE = xA;
					patchL.yE = yA;
					// Four entries per pixel, with the offset computed in 64 bits because row
					// times row length can exceed an int32.
					patchL.sumPtrE = sumE.pixels() + int64( yA ) * patchL.intWidthE + int64( xA ) * 4;
					patchL.sqrPtrE = sqrE.pixels() + int64( yA ) * patchL.intWidthE + int64( xA ) * 4;
				};
				auto evaluateL = [ & ]( int32 iA, int32 xA, int32 yA )
				{
					placeL( xA, yA );
					const vcf_Feature& cL = mainChannelsE.channel( iA );
					mainChannelsE.opinionE.reset();
					cL.scanEvaluate( patchL, mainChannelsE.opinionE );
					record( mainChannelsE.opinionE, cL, iA, altL, xA, yA );
				};
				for( int32 yL = halfL; yL <= ymaxL; yL += stepL )
				{
					if( preChannelsE.size() == 0 )
					{
						// eight windows of the row at a time, each channel on all eight, recorded in
						// window order
						int32 xL = halfL;
						// Goes on only while the eighth window still fits. With step 3, halfL 1
						// and xmaxL 75 there are 25 positions: three blocks of eight, and the loop
						// below takes the last one at 73.
						for( ; xL + 7 * stepL <= xmaxL; xL += 8 * stepL )
						{
							placeL( xL, yL );
							for( int32 iL = 0; iL < mainChannelsE.size(); iL++ )
								mainChannelsE.channel( iL ).scanEvaluateRow( patchL, stepL, 8, rowOpinionsL.data() + size_t( iL ) * 8 );
							// Windows outside and channels inside gives the same order as the
							// single-window loop below, which matters for rawE and for ties in
							// bestE.
							for( int32 jL = 0; jL < 8; jL++ )
								for( int32 iL = 0; iL < mainChannelsE.size(); iL++ )
									record( rowOpinionsL[ size_t( iL ) * 8 + size_t( jL ) ], mainChannelsE.channel( iL ), iL, altL, xL + jL * stepL, yL );
						}
						for( ; xL <= xmaxL; xL += stepL )
							for( int32 iL = 0; iL < mainChannelsE.size(); iL++ ) evaluateL( iL, xL, yL );
						continue;
					}
					rowExclL.clear();
					for( const ets_IntRect& rL : tileExclL )
						if( rL.vecMin.y <= yL && yL < rL.vecMax.y ) rowExclL.push_back( std::make_pair( rL.vecMin.x, rL.vecMax.x ) );
					// the windows around the row's accepted pre-scan positions, in scan order
					// (positions, rows, columns, active channels): each channel evaluates all of
					// its windows at once, then they are recorded in that order
					rowWindowsL.clear();
					placeL( halfL, yL );
					// The count matches the loop below: (75 - 1) / 3 + 1 = 25 positions. A tile
					// too narrow for any position passes 0.
					preChannelsE.preEvaluateRow( patchL, stepL, xmaxL >= halfL ? ( xmaxL - halfL ) / stepL + 1 : 0, minVarianceE );
					// pL numbers the pre-scan results, so it has to advance on excluded positions
					// too.
					for( int32 xL = halfL, pL = 0; xL <= xmaxL; xL += stepL, pL++ )
					{
						bool skipL = false;
						for( const auto& iL : rowExclL ) skipL = skipL || ( iL.first <= xL && xL < iL.second );
						if( skipL ) continue;
						// Must precede activateMatching(), which takes the pre-scan channels as
						// its input for this position.
						if( preChannelsE.selectPassed( pL ) == 0 ) continue;
						mainChannelsE.activateMatching( preChannelsE );
						for( int32 jL = -halfL; jL <= halfL; jL++ )
							for( int32 iL = -halfL; iL <= halfL; iL++ )
							{
								const int32 uL = xL + iL, vL = yL + jL;
								if( uL < 0 || vL < 0 || uL > workE.widthE - pwL || vL > workE.heightE - phL ) continue;
								for( int32 aL = 0; aL < mainChannelsE.activeCount(); aL++ ) rowWindowsL.push_back( { mainChannelsE.activeIndex( aL ), uL, vL } );
							}
					}
					if( rowWindowsL.empty() ) continue;
					rowWindowOpinionsL.resize( rowWindowsL.size() );
					for( int32 cL = 0; cL < mainChannelsE.size(); cL++ )
					{
						// Gathers this channel's windows in list order; the batch returns its
						// opinions in the same order.
						windowXsL.clear();
						windowYsL.clear();
						for( const Window& wL : rowWindowsL )
							if( wL.channelE == cL )
							{
								windowXsL.push_back( wL.xE );
								windowYsL.push_back( wL.yE );
							}
						if( windowXsL.empty() ) continue;
						channelOpinionsL.resize( windowXsL.size() );
						// The window lists hold positions within the whole working image, so the
						// patch is anchored at its origin and not at the row.
						placeL( 0, 0 );
						mainChannelsE.channel( cL ).scanEvaluateWindows( patchL, windowXsL.data(), windowYsL.data(), int32( windowXsL.size() ), channelOpinionsL.data() );
						size_t nextL = 0;
						// nextL walks the opinions in the order they were gathered, putting each
						// one back in its window's slot.
						for( size_t kL = 0; kL < rowWindowsL.size(); kL++ )
							if( rowWindowsL[ kL ].channelE == cL ) rowWindowOpinionsL[ kL ] = channelOpinionsL[ nextL++ ];
					}
					for( size_t kL = 0; kL < rowWindowsL.size(); kL++ )
					{
						const Window& wL = rowWindowsL[ kL ];
						record( rowWindowOpinionsL[ kL ], mainChannelsE.channel( wL.channelE ), wL.channelE, altL, wL.xE, wL.yE );
					}
					// Leaves the last window's opinion behind, as evaluateL does; back() is valid
					// because empty rows were skipped above.
					mainChannelsE.opinionE = rowWindowOpinionsL.back();
				}
			}
		scaleL *= scaleStepE;
	}

	// Earlier contents of the caller's list are discarded.
	infoArrA.size( 0 );
	vde_mergeGroups( rawE, overlapThrE, pwL, phL, minGroupSizeE, [ & ]( const ebs_IntArr& indexA, int32 offsetA, int32 sizeA )
	{
		vde_DetInfo dL = weightedAverage( rawE, indexA, offsetA, sizeA );
		// the overlap group may join hits of other rolls, scales and places that the average
		// leaves out: the detection must hold the group's least size of its own hits
		if( dL.hit < minGroupSizeE ) return;
		// Applied after averaging, so the mean is formed from the raw confidences.
		dL.act = vde_squashConfidence( dL.act );
		vcf_mapAngles( panMapE, tiltMapE, dL );
		infoArrA.append( dL );
	} );
	if( objectLimitL >= 0 && int64( infoArrA.size() ) > objectLimitL ) infoArrA.size( int32( objectLimitL ), true );
	// The list is never returned empty. When nothing was detected it holds the strongest window
	// with act -1, so callers have to look at act and not just at the count.
	if( infoArrA.size() == 0 )
	{
		vde_DetInfo bL = bestE;
		bL.act = -1.0f;
		infoArrA.append( bL );
	}
	return infoArrA.size();
}

// Supplies the patch size and the three outlier limits to the shared averaging; indexArrA lists
// entries of rawA, and the group is the sizeA indices starting at offsetA.
vde_DetInfo vcf_PrecisionDetector::weightedAverage( const vde_DetInfoArr& rawA, const ebs_IntArr& indexArrA, int32 offsetA, int32 sizeA ) const
{
	return vde_weightedAverage( rawA, indexArrA, offsetA, sizeA, patchWidth(), patchHeight(), outlierRollDevE, outlierLogScaleDevE, outlierCenterDevE,
	                            "vdt_DetInfo vcf_PrecisionDetector::weightedAverage( .... ) const" );
}

bool vcf_PrecisionDetector::createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const
{
	// refGraph() throws when no usable reference graph is set, so a return means that the graph
	// was placed.
	vde_placeGraph( refGraph(), infoA, patchWidth(), patchHeight(), graphA );
	return true;
}
