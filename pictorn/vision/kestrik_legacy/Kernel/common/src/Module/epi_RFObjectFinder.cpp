/*
 * Scans an image for an object and hands out the detections one at a time, strongest first.
 * inProcess() does the whole search, saves the incoming carrier and ranks the hits; each
 * outProcess() call then writes the next hit to the carrier as graph, bounding box and confidence.
 * The two communicate through mutable members: posArrE, actArrE and mirrorResultArrE share one
 * index, orderE ranks that index and cursorE marks the next rank. inProcess() must therefore run
 * first, and the integral image and border sizes must stay unchanged until the last hit is
 * fetched. The command "set range" changes the distances used by later scans.
 */
#include "epi_RFObjectFinder.h"

#include <cmath>

#include "ebs_Scalars.h"
#include "ebs_Sort.h"
#include "eim_ByteImage.h"
#include "egp_SpatialGraph.h"
#include "epi_Init.h"
#include "erf_Init.h"
#include "erf_Scan.h"
#include "erf_Slant.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// Names the object list overload; errors raised through the pointer overload carry it too,
	// since that one forwards its call.
	const char* const epi_rangeSigG = "ebs_ObjectPtr epi_RFObjectFinder::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )";
	// Shared by the plain and the mirrored scan so that both treat overlapping hits alike.
	const float epi_overlapThrG = 0.25f;
}

const ebs_ClassId& epi_RFObjectFinder::classId() const { return epi_classIdArrG[ epi_RFObjectFinder_ID & 0xFFF ]; }

ebs_Object& epi_RFObjectFinder::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& epi_RFObjectFinder::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const epi_RFObjectFinder& >( objectA ) );
}

epi_RFObjectFinder& epi_RFObjectFinder::assign( const epi_RFObjectFinder& finderA )
{
	if( this == &finderA ) return *this;
	// Scan results and the cursor are not among the assignments below, so a copy needs its own
	// inProcess() before it can deliver hits.
	copy( finderA );
	featureRefE = finderA.featureRefE;
	scanParamE = finderA.scanParamE;
	mirrorArrE = finderA.mirrorArrE;
	slantDetectorRefE = finderA.slantDetectorRefE;
	denseSearchE = finderA.denseSearchE;
	borderFractionE = finderA.borderFractionE;
	return *this;
}

void epi_RFObjectFinder::loadFileRefs()
{
	if( featureRefE.ptr() != nullptr ) featureRefE.ptr()->loadFileRefs();
	if( slantDetectorRefE.ptr() != nullptr ) slantDetectorRefE.ptr()->loadFileRefs();
}

void epi_RFObjectFinder::clear()
{
	// Scan parameters, mirror codes and the other settings survive; only the referenced objects
	// are dropped.
	featureRefE.release();
	slantDetectorRefE.release();
}

const erf_ScanFeature& epi_RFObjectFinder::feature() const
{
	return static_cast< const erf_ScanFeature& >( featureRefE.object( erf_cid( erf_ScanFeature_ID ) ) );
}

void epi_RFObjectFinder::inProcess() const
{
	// Taken before any result is written, because outProcess() starts from this state for each
	// hit.
	inputE = commonDCR();
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( commonDCR().get( epi_MAIN_BYTE_IMAGE ) );
	if( borderFractionE != 0.0f )
	{
		// Truncated to whole pixels: a 640 x 480 image with a fraction of 0.25 gets borders of 160
		// and 120. Hits are then reported in the extended image, which is why the sizes are kept
		// in members.
		borderXE = int32( float( imageL.width() ) * borderFractionE );
		borderYE = int32( float( imageL.height() ) * borderFractionE );
		integral( imageL, integralE, uint32( borderXE ), uint32( borderYE ) );
	}
	else
	{
		// Cleared explicitly, as outProcess() subtracts the borders in any case and a previous run
		// may have left other values.
		borderXE = borderYE = 0;
		integral( imageL, integralE );
	}
	const erf_ScanFeature& fL = feature();
	if( mirrorArrE.size() == 0 )
	{
		scan( integralE, fL, scanParamE, posArrE, actArrE, epi_overlapThrG, denseSearchE );
		// The plain scan yields no mirror codes; zeros keep the array as long as the others, so
		// outProcess() can index it without a special case.
		mirrorResultArrE.size( posArrE.size() );
		mirrorResultArrE.fill( 0 );
	}
	else
	{
		scanMirrored( integralE, fL, scanParamE, mirrorArrE, posArrE, actArrE, mirrorResultArrE, epi_overlapThrG, denseSearchE );
	}
	// The copy is sorted and actArrE is not, since it has to stay in step with the positions.
	// Activities 0.2, 0.9, 0.5 give orderE 1, 2, 0.
	ebs_FloatArr sortedL = actArrE;
	orderE.size( actArrE.size() );
	for( int32 iL = 0; iL < orderE.size(); iL++ ) orderE[ iL ] = iL;
	if( sortedL.size() > 1 ) ebs_heapSortDescend( sortedL, orderE, 0, sortedL.size() - 1 );
	cursorE = 0;
}

void epi_RFObjectFinder::outProcess() const
{
	// Once the hits are used up, or if there were none, the carrier is left untouched.
	if( cursorE >= orderE.size() ) return;
	const int32 kL = orderE[ cursorE++ ];
	const float aL = actArrE[ kL ];
	const uint32 mL = uint32( mirrorResultArrE[ kL ] );
	const float sL = posArrE[ kL ].z;
	// Back from the extended to the original image: with a border of 160, a hit at x = 200 lies at
	// 40. A window that starts within the border gets a negative coordinate.
	const float pxL = posArrE[ kL ].x - float( borderXE ), pyL = posArrE[ kL ].y - float( borderYE );
	const erf_ScanFeature& fL = feature();

	egp_SpatialGraph graphL;
	const ege_Cluster2D& refL = fL.refCluster();
	const ebs_IntArr& idsL = fL.refIdArr();
	for( int32 iL = 0; iL < refL.size(); iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( graphL.addNode() );
		// Reference points are relative to the window's corner and grow with its scale: a corner
		// at 40, scale 2 and a reference x of 15 give 70.
		nL.posE = ets_Float3DVec( pxL + sL * refL[ iL ].x, pyL + sL * refL[ iL ].y, 0.0f );
		// If the id list is shorter than the cluster, the remaining nodes take their index as id.
		nL.idE = iL < idsL.size() ? idsL[ iL ] : iL;
		nL.groupBFE = 0x80000008u;
	}
	// Spans the upright scan window. The slant below turns the graph only, so the box does not
	// follow it.
	ets_FloatRect boxL( pxL, pyL, pxL + float( fL.patchWidth() ) * sL, pyL + float( fL.patchHeight() ) * sL );

	if( !slantDetectorRefE.isEmpty() )
	{
		const erf_SlantDetector& dL = static_cast< const erf_SlantDetector& >( slantDetectorRefE.object( erf_cid( erf_SlantDetector_ID ) ) );
		float confL = 0.0f;
		// evaluated where the window lies in the (possibly border-extended) integral image
		float angleL = dL.slant( integralE, int32( posArrE[ kL ].x ), int32( posArrE[ kL ].y ), sL, mL, &confL );
		// The centre uses the slant detector's own patch size, which may differ from the
		// feature's, and image coordinates, because the graph is already in them.
		ets_Float2DVec cL( pxL + float( dL.patchWidth() ) * sL * 0.5f, pyL + float( dL.patchHeight() ) * sL * 0.5f );
		const float caL = std::cos( angleL ), saL = std::sin( angleL );
		const ets_Float2DMat rotL( caL, -saL, saL, caL );
		// The offset c - R c keeps the centre fixed. For c = (10, 0) and a quarter turn, R c is
		// (0, 10) and the offset (10, -10), which takes c back to (10, 0).
		graphL.mapXY( ets_Float2DAlt( cL - rotL * cL, rotL ), 0xFFFFFFFFu );
	}

	epi_CommonDCR& outL = commonDCR();
	// Restores the saved input before anything is set, so entries from the previous hit do not
	// leak into this one.
	outL.copy( inputE );
	// Maps an activity from -1 to 1 onto 0 to 1: 0 becomes 0.5 and 0.6 becomes 0.8.
	outL.confidence( ( aL + 1.0f ) * 0.5f );
	outL.set( epi_MAIN_SPATIAL_GRAPH, graphL );
	outL.set( epi_TOOLKIT_GRAPH, graphL );
	outL.set( epi_TOOLKIT_BOUNDING_BOX, boxL );
	// Approved means a confidence above 0.5. As hits come in falling order of activity, no
	// approved one follows a rejected one.
	outL.approved( aL > 0.0f );
}

// Handles "set range" and leaves other commands to the base class. The new distances go into
// scanParamE, so they act from the next inProcess() on and are streamed by write().
ebs_ObjectPtr epi_RFObjectFinder::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( !( commandA == ebs_String( "set range" ) ) ) return epi_Module::execute( commandA, objectListA );
	const ebs_ClassId& floatIdL = ebs_FloatObj().classId();
	if( objectListA.size() != 2 || !objectListA.object( 0 ).isKindOf( floatIdL ) || !objectListA.object( 1 ).isKindOf( floatIdL ) )
		throw ert_Error( "%s\nFunction 'set range'\nTwo float arguments needed: (min distance, max distance)", epi_rangeSigG );
	const float minL = static_cast< const ebs_FloatObj& >( objectListA.object( 0 ) ).valueE;
	const float maxL = static_cast< const ebs_FloatObj& >( objectListA.object( 1 ) ).valueE;
	if( maxL < minL ) throw ert_Error( "%s\nFunction 'set range'\nmaxRefDistanceL < minRefDistanceL", epi_rangeSigG );
	// The feature's preferred minimum is a lower bound: a request for 20 against a preferred 32
	// yields 32. This reads the feature, so featureRefE must be set before the command is used.
	scanParamE.minRefDistanceE = std::max( minL, feature().preferredScanParam().minRefDistanceE );
	scanParamE.maxRefDistanceE = maxL;
	return ebs_ObjectPtr();
}

void* epi_RFObjectFinder::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !( commandA == ebs_String( "set range" ) ) ) return epi_Module::execute( commandA, argPtrA );
	// For "set range" the pointer must lead to two consecutive floats, minimum first; their number
	// cannot be checked here.
	const float* vL = static_cast< const float* >( argPtrA );
	ebs_ObjectList listL;
	ebs_FloatObj minL, maxL;
	minL.valueE = vL[ 0 ];
	maxL.valueE = vL[ 1 ];
	listL.append() = minL;
	listL.append() = maxL;
	// The list argument selects the other overload, so its checks apply to this route as well.
	execute( commandA, listL );
	return nullptr;
}

bool epi_RFObjectFinder::canExecute( const ebs_String& commandA ) const
{
	return commandA == ebs_String( "set range" );
}

esm_OutStream& epi_RFObjectFinder::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	// read() expects these labels in this order, so a change here needs its counterpart there.
	ebs_writeVersion( outA, classId(), 103 );
	bool textL = outA.isText();
	if( textL ) outA.write( "feature ref = " );
	featureRefE.write( outA );
	if( textL ) outA.write( "\nscan param = " );
	scanParamE.write( outA );
	if( textL ) outA.write( "\nmirror arr = " );
	mirrorArrE.write( outA );
	if( textL ) outA.write( "\nslant detector ref = " );
	slantDetectorRefE.write( outA );
	if( textL ) outA.write( "\ndense search if no detection = " );
	outA.write( denseSearchE );
	if( textL ) outA.write( "\nimage border fraction =        " );
	outA.write( borderFractionE );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& epi_RFObjectFinder::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& epi_RFObjectFinder::read( esm_InStream& inA )";
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), 103 );
	bool textL = inA.isText();
	if( textL ) inA.expect( "feature ref =" );
	featureRefE.read( inA );
	if( textL ) inA.expect( "scan param =" );
	scanParamE.read( inA );
	// Defaults for streams that lack these fields; without them a reused object would keep its old
	// settings.
	mirrorArrE.size( 0 );
	slantDetectorRefE.release();
	denseSearchE = false;
	borderFractionE = 0.0f;
	// The mirror array came later (102) than the slant detector (101) but is stored before it, so
	// the tests follow stream order and not version order. In a version 101 stream the slant
	// detector comes right after the scan parameters.
	if( versionL >= 102 )
	{
		if( textL ) inA.expect( "mirror arr =" );
		mirrorArrE.read( inA );
	}
	if( versionL >= 101 )
	{
		if( textL ) inA.expect( "slant detector ref =" );
		slantDetectorRefE.read( inA );
	}
	if( versionL >= 103 )
	{
		if( textL ) inA.expect( "dense search if no detection =" );
		inA.read( denseSearchE );
		if( textL ) inA.expect( "image border fraction =" );
		inA.read( borderFractionE );
	}
	// Checked at load time because feature() casts without a test of its own; an empty reference
	// passes.
	if( !featureRefE.isEmpty() && !featureRefE.ptr()->isKindOf( erf_cid( erf_ScanFeature_ID ) ) )
		inA.error( "%s: feature ref holds a '%s', not a scan feature", sigL, featureRefE.ptr()->classId().nameE );
	if( !slantDetectorRefE.isEmpty() && !slantDetectorRefE.ptr()->isKindOf( erf_cid( erf_SlantDetector_ID ) ) )
		inA.error( "%s: slant detector ref holds a '%s', not a slant detector", sigL, slantDetectorRefE.ptr()->classId().nameE );
	// Written as a negated range so that a NaN is rejected too, as it fails both comparisons.
	if( !( borderFractionE >= 0.0f && borderFractionE < 1.0f ) ) inA.error( "%s: image border fraction %g outside [0, 1)", sigL, double( borderFractionE ) );
	return inA;
}
