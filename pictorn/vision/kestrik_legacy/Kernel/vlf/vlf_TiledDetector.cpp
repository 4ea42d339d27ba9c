/*
 * Searches an image for objects over a range of scales and up to four quarter turn rolls, and
 * reports position, scale, confidence and pose. process cuts out the region, builds an image
 * pyramid and calls scanScale for each scale and enabled quadrant. There the scan tracer is
 * started from a grid of points, its hits are clustered, and the local tracer refines each cluster
 * before it goes to a global logger. After the last scale process clusters the global hits,
 * applies the sensitivity threshold and appends the results. State of a running call is kept in a
 * Run, while the tracers are the detector's own and are set up anew for each scaled image.
 */
#include "vlf_TiledDetector.h"

#include <algorithm>
#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "vcf_BraceFields.h"
#include "vcf_RecordFields.h"
#include "vde_Pose.h"
#include "vlf_Init.h"
#include "vlf_ScanDetector.h"
#include "vlf_Tracer.h"

using vcf_braces::member;
using vcf_braces::value;

namespace
{
	const float vlf_MAX_FLOAT = 3.4028235e38f;

	/** the rounded quotient used for rectangle corners and region sizes of a scale */
	int32 scaled( int32 vA, float sA ) { return int32( std::lround( double( vA ) / double( sA ) ) ); }
}

// ---------------------------------------------------------------- image operations

ebs_BoolArr vlf_rollQuadrants( float startA, float widthA )
{
	// Angles are counted in 256ths of a turn, and the double modulo brings a negative start into 0
	// .. 255: -30 degrees becomes -21 and then 235.
	const long startL = std::lround( double( startA ) * 256.0 / 360.0 );
	const int32 aL = int32( ( ( startL % 256 ) + 256 ) % 256 );
	const int32 nL = int32( std::min( std::max( std::lround( double( widthA ) * 256.0 / 360.0 ), 0L ), 256L ) );
	int32 countL[ 4 ] = { 0, 0, 0, 0 };
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const int32 tL = ( aL + iL ) % 256;
		// Each quadrant spans 64 units around its centre: 0 around 0, 1 around 192 (-90 degrees),
		// 2 around 128 and 3 around 64 (90 degrees). These centres have to agree with the roll
		// angles scanScale subtracts.
		if( ( tL + 32 ) % 256 < 64 ) countL[ 0 ]++;
		else if( ( tL + 96 ) % 256 < 64 ) countL[ 1 ]++;
		else if( ( tL + 96 ) % 256 >= 192 ) countL[ 2 ]++;
		else countL[ 3 ]++;
	}
	ebs_BoolArr qL;
	qL.size( 4 );
	bool anyL = false;
	for( int32 qI = 0; qI < 4; qI++ )
	{
		// A quadrant is switched on when the range covers more than 16 units of it, about 22.5
		// degrees. Start 0 and width 90 give 32 units each in quadrants 0 and 3, so both are on.
		qL[ qI ] = countL[ qI ] > 16;
		anyL = anyL || qL[ qI ];
	}
	// A range too narrow for that limit still gets the quadrant it covers most. For a width of 0
	// the counts are all equal and the first, quadrant 0, is taken.
	if( !anyL ) qL[ int32( std::max_element( countL, countL + 4 ) - countL ) ] = true;
	return qL;
}

void vlf_rotateQuadrant( const eim_ByteImage& srcA, int32 quadrantA, eim_ByteImage& dstA )
{
	const int32 wL = srcA.width(), hL = srcA.height();
	if( quadrantA == 0 )
	{
		dstA = srcA;
		return;
	}
	// Quarter turns exchange width and height. The result is built in an image of its own, so
	// source and destination may be the same object.
	const bool swapL = quadrantA != 2;
	eim_ByteImage outL( swapL ? hL : wL, swapL ? wL : hL, false );
	for( int32 yL = 0; yL < outL.height(); yL++ )
		for( int32 xL = 0; xL < outL.width(); xL++ )
		{
			uint8 vL;
			if( quadrantA == 1 ) vL = srcA.pixel( yL, hL - 1 - xL );        // row y is source column y from the bottom up
			else if( quadrantA == 3 ) vL = srcA.pixel( wL - 1 - yL, xL );   // row y is source column w - 1 - y from the top down
			else vL = srcA.pixel( wL - 1 - xL, hL - 1 - yL );
			outL.pixel( xL, yL ) = vL;
		}
	dstA = outL;
}

// ---------------------------------------------------------------- object frame

const ebs_ClassId& vlf_TiledDetector::classId() const { return vlf_classIdArrG[ vlf_TiledDetector_ID & 0xFFF ]; }

ebs_Object& vlf_TiledDetector::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_TiledDetector >( objectA, classId(), "ebs_Object& vlf_TiledDetector::operator=( const ebs_Object& objectA ) " ) );
}

bool vlf_TiledDetector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

// Copies the settings but not the excluded rectangles, which are not written to a stream either;
// the target keeps those it has.
vlf_TiledDetector& vlf_TiledDetector::operator=( const vlf_TiledDetector& dA )
{
	if( &dA == this ) return *this;
	minDistanceE = dA.minDistanceE;
	maxDistanceE = dA.maxDistanceE;
	quadrantsE = dA.quadrantsE;
	scalesPerOctaveE = dA.scalesPerOctaveE;
	tileSizeE = dA.tileSizeE;
	minImageSizeE = dA.minImageSizeE;
	scanTracerE = dA.scanTracerE;
	localTracerE = dA.localTracerE;
	sensitivityE = dA.sensitivityE;
	localLoggerE = dA.localLoggerE;
	globalLoggerE = dA.globalLoggerE;
	log2ScaleToDistanceE = dA.log2ScaleToDistanceE;
	stageBaseE = dA.stageBaseE;
	minStageE = dA.minStageE;
	sensSclOpE = dA.sensSclOpE;
	patchWidthE = dA.patchWidthE;
	patchHeightE = dA.patchHeightE;
	sharedDataE = dA.sharedDataE;
	// The tracers have just been replaced, so the shared data has to be handed to the new ones,
	// after both references are in place.
	if( !sharedDataE.isEmpty() ) handSharedData( true, *sharedDataE.ptr() );
	return *this;
}

// Afterwards process refuses to run until both tracers are set again; the empty quadrant list
// makes it scan upright only, and without the sensitivity operator its threshold is 0. Plain
// numbers, loggers, excluded rectangles and shared data stay.
void vlf_TiledDetector::clear()
{
	quadrantsE.size( 0 );
	scanTracerE.release();
	localTracerE.release();
	sensSclOpE.release();
}

namespace
{
	// One list serves write and read, which keeps labels and order the same in both. Fields of
	// later versions are appended at the end, so binary data of version 100 stops before the patch
	// size, and the patch size and shared data then keep their previous values.
	std::vector< vcf_braces::Field > tiledFields( vlf_TiledDetector& dA, int32 versionA )
	{
		std::vector< vcf_braces::Field > fL = {
			value( "min distance", dA.minDistanceE ), value( "max distance", dA.maxDistanceE ), member( "quadrants", dA.quadrantsE ),
			value( "scales per octave", dA.scalesPerOctaveE ), member( "tile size", dA.tileSizeE ), member( "min image size", dA.minImageSizeE ),
			member( "scan tracer", dA.scanTracerE ), member( "local tracer", dA.localTracerE ), value( "sensitivity", dA.sensitivityE ),
			member( "local logger", dA.localLoggerE ), member( "global logger", dA.globalLoggerE ),
			value( "log2 scale to distance", dA.log2ScaleToDistanceE ), value( "stage base", dA.stageBaseE ), value( "min stage", dA.minStageE ),
			member( "sens scl op", dA.sensSclOpE ) };
		if( versionA >= 101 )
		{
			fL.push_back( value( "patch width", dA.patchWidthE ) );
			fL.push_back( value( "patch height", dA.patchHeightE ) );
		}
		if( versionA >= 102 ) fL.push_back( member( "shared data", dA.sharedDataE ) );
		return fL;
	}
}

esm_OutStream& vlf_TiledDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 102, true );
	// The const cast is needed because the field list refers to modifiable members, as read
	// requires.
	vcf_braces::write( outA, tiledFields( const_cast< vlf_TiledDetector& >( *this ), 102 ) );
	return outA;
}

esm_InStream& vlf_TiledDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// text carries every field by its label; binary data of older versions ends early
	const int32 versionL = ebs_version( inA, classId(), 102, true );
	vcf_braces::read( inA, tiledFields( *this, inA.isText() ? 102 : versionL ) );
	const char* sigL = "esm_InStream& vlf_TiledDetector::read( esm_InStream& inA )";
	// Empty references are accepted here, as a detector may be stored without tracers; process
	// refuses them later.
	for( const ebs_ObjectRef* rL : { &scanTracerE, &localTracerE } )
		if( !rL->isEmpty() && !( *rL )->isKindOf( vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\n%s is not a vlf_Tracer", sigL, ( *rL )->classId().nameE );
	// process casts this operator without testing its type again, so a wrong one has to be stopped
	// here.
	if( !sensSclOpE.isEmpty() && !sensSclOpE->isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\n%s is not an ets_ScalarOperator", sigL, sensSclOpE->classId().nameE );
	// Needs the tracers read and checked, hence the place at the end.
	if( !sharedDataE.isEmpty() ) handSharedData( true, *sharedDataE.ptr() );
	return inA;
}

// ---------------------------------------------------------------- settings

int32 vlf_TiledDetector::adjustRange( float minDistA, float maxDistA )
{
	// Changes of up to 0.1 in both limits are ignored; if one limit moves further, both are taken
	// over. Going from 30 to 30.05 with the same maximum leaves the range as it was.
	if( std::fabs( minDistA - minDistanceE ) > 0.1f || std::fabs( maxDistA - maxDistanceE ) > 0.1f )
	{
		minDistanceE = minDistA;
		maxDistanceE = maxDistA;
	}
	return 1;
}

int32 vlf_TiledDetector::adjustRollRange( float startA, float widthA )
{
	quadrantsE = vlf_rollQuadrants( startA, widthA );
	return 1;
}

int32 vlf_TiledDetector::adjustSensitivity( float sensitivityA )
{
	sensitivityE = sensitivityA;
	return 1;
}

int32 vlf_TiledDetector::addItem( const ebs_Object& objectA )
{
	// scanScale casts the entries to rectangles without a check, so other types are refused on
	// entry. Rectangles are in coordinates of the full image, not of the search region.
	if( !objectA.isKindOf( ets_classIdArrG[ ets_IntRect_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nexcluded rectangle expected instead of %s", "int32 vlf_TiledDetector::addItem( const ebs_Object& objectA )", objectA.classId().nameE );
	excludedRectsE.append( objectA );
	return 1;
}

int32 vlf_TiledDetector::clearItems()
{
	excludedRectsE.clear();
	return 1;
}

// Reaches the tracers through their references, which is why it can be const. Missing tracers and
// objects of another type are skipped without an error, and sharedDataE itself is not changed.
void vlf_TiledDetector::handSharedData( bool useA, const ebs_Object& dataA ) const
{
	for( const ebs_ObjectRef* rL : { &scanTracerE, &localTracerE } )
		if( !rL->isEmpty() && ( *rL )->isKindOf( vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ] ) )
		{
			vlf_Tracer& tL = static_cast< vlf_Tracer& >( *rL->ptr() );
			if( useA ) tL.useSharedData( dataA );
			else tL.releaseSharedData( dataA );
		}
}

void vlf_TiledDetector::useSharedData( const ebs_Object& dataA ) { handSharedData( true, dataA ); }

void vlf_TiledDetector::releaseSharedData( const ebs_Object& dataA ) { handSharedData( false, dataA ); }

void vlf_TiledDetector::attachSharedData( ebs_Object* dataA )
{
	if( dataA != nullptr ) handSharedData( true, *dataA );
}

// Error texts carry the signature of process, which calls this for both tracers before it does any
// work.
vlf_Tracer& vlf_TiledDetector::tracer( const ebs_ObjectRef& refA, const char* nameA ) const
{
	const char* sigL = "int32 vlf_TiledDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const";
	if( refA.isEmpty() ) throw ert_Error( "%s:\nno %s", sigL, nameA );
	if( !refA->isKindOf( vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ] ) ) throw ert_Error( "%s:\n%s %s is not a vlf_Tracer", sigL, nameA, refA->classId().nameE );
	return static_cast< vlf_Tracer& >( *refA.ptr() );
}

// Squared distance the global logger clusters by. The position part is divided by the product of
// both scales, since elements 2 hold their base 2 logarithms: two hits 8 pixels apart at scale 4
// give 64 / 16 = 4. The scale part is weighted by element 9 of the first vector, which scanScale
// fills from log2ScaleToDistanceE.
float vlf_TiledDetector::globalDev( const vlf_Hit& hit1A, const vlf_Hit& hit2A ) const
{
	// the first vector also gives the weight of the scale difference (element 9)
	if( hit1A.vecE.size() < 10 || hit2A.vecE.size() < 3 )
		throw ert_Error( "%s:\nincorrect vector size", "float vlf_TiledDetector::globalDev( const vlf_Hit& hit1A, const vlf_Hit& hit2A ) const" );
	const ets_FloatVec& aL = hit1A.vecE;
	const ets_FloatVec& bL = hit2A.vecE;
	const float dsL = aL[ 9 ] * ( aL[ 2 ] - bL[ 2 ] );
	const float dxL = aL[ 0 ] - bL[ 0 ], dyL = aL[ 1 ] - bL[ 1 ];
	return dsL * dsL + ( dxL * dxL + dyL * dyL ) * std::exp2( -( aL[ 2 ] + bL[ 2 ] ) );
}

// ---------------------------------------------------------------- processing

struct vlf_TiledDetector::Run
{
	vlf_Tracer* scan = nullptr;
	vlf_Tracer* local = nullptr;
	ets_IntRect region;
	vlf_HitLogger localLogger;
	vlf_HitLogger globalLogger;
	bool hasBest = false;
	float bestConfidence = -vlf_MAX_FLOAT;
	ets_Float2DVec bestPos;
	float bestScale = 1.0f;
};

int32 vlf_TiledDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const
{
	const char* sigL = "int32 vlf_TiledDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const";
	Run runL;
	runL.scan = &tracer( scanTracerE, "scan tracer" );
	runL.local = &tracer( localTracerE, "local tracer" );
	if( tileSizeE.widthE <= 0 || tileSizeE.heightE <= 0 ) throw ert_Error( "%s:\ntile size %i x %i is not positive", sigL, tileSizeE.widthE, tileSizeE.heightE );
	const int32 pL = scalesPerOctaveE;
	if( pL <= 0 || pL > 64 ) throw ert_Error( "%s:\nscales per octave %i outside 1 .. 64", sigL, pL );
	// Scores are logarithms to this base, and the logarithm of 1 is 0 and would be divided by.
	if( !( stageBaseE > 0.0f ) || stageBaseE == 1.0f || !std::isfinite( stageBaseE ) ) throw ert_Error( "%s:\nstage base %f must be positive and not 1", sigL, double( stageBaseE ) );

	// the part of the region inside the image; results are shifted by its corner
	eim_ByteImage cutL;
	const eim_ByteImage* imgL = &imageA;
	runL.region.set( 0, 0, imageA.width(), imageA.height() );
	// A region without positive width and height stands for the whole image. One that lies outside
	// the image becomes empty, and no scale is scanned.
	if( regionA.width() > 0 && regionA.height() > 0 )
	{
		runL.region = regionA.intersection( ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
		if( runL.region.width() < 0 || runL.region.height() < 0 ) runL.region.set( 0, 0, 0, 0 );
		cutL.size( std::max( runL.region.width(), 0 ), std::max( runL.region.height(), 0 ) );
		for( int32 yL = 0; yL < cutL.height(); yL++ )
			for( int32 xL = 0; xL < cutL.width(); xL++ ) cutL.pixel( xL, yL ) = imageA.pixel( runL.region.vecMin.x + xL, runL.region.vecMin.y + yL );
		imgL = &cutL;
	}

	// the scale range
	vlf_Specs specsL;
	runL.scan->getSpecs( specsL );
	const float refL = specsL.refDistanceE.valueE;
	if( !( refL > 0.0f ) || !std::isfinite( refL ) ) throw ert_Error( "%s:\nreference distance %f of the scan tracer is not positive", sigL, double( refL ) );
	// Distances become scales by division by the reference distance: with reference 50, the range
	// 100 to 400 gives scales 2 to 8. A negative maximum means no upper limit, and neither bound
	// goes below 0.2, which limits the enlargement of the image to five times.
	const float dMaxL = std::max( maxDistanceE < 0.0f ? vlf_MAX_FLOAT : maxDistanceE / refL, 0.2f );
	const float dMinL = std::max( std::min( minDistanceE / refL, dMaxL ), 0.2f );
	const float mwL = minImageSizeE.widthE < 0 ? 0.7f * float( tileSizeE.widthE ) : float( minImageSizeE.widthE );
	const float mhL = minImageSizeE.heightE < 0 ? 0.7f * float( tileSizeE.heightE ) : float( minImageSizeE.heightE );
	// The largest scale is also bound by the image, which must not shrink below the minimum size.
	// A negative minimum stands for 70 percent of the tile: tile 60 gives 42, so an image 420 wide
	// allows scale 10.
	const float dScaleL = std::min( std::min( float( imgL->width() ) / mwL, float( imgL->height() ) / mhL ), dMaxL );
	// Scales are numbered so that number k stands for 2^(k / p) with p scales per octave. For p =
	// 3, scales 2 to 8 are the numbers 3 to 9. A start above the end scans nothing.
	const int32 kStartL = int32( std::lround( double( pL ) * std::log2( double( dMinL ) ) ) );
	// an empty image scans no scale
	const int32 kEndL = dScaleL > 0.0f ? int32( std::lround( double( pL ) * std::log2( double( dScaleL ) ) ) ) : kStartL - 1;

	ebs_BoolArr quadL = quadrantsE;
	if( quadL.size() < 4 )
	{
		quadL.size( 4 );
		for( int32 qL = 0; qL < 4; qL++ ) quadL[ qL ] = qL == 0;
	}
	infoArrA.size( 0 );
	runL.localLogger = localLoggerE;
	runL.globalLogger = globalLoggerE;
	// Has to be set after the logger is copied, because the assignment replaces the whole logger.
	runL.globalLogger.distanceFnE = [ this ]( const vlf_Hit& aA, const vlf_Hit& bA ) { return globalDev( aA, bA ); };
	const float thrL = sensSclOpE.isEmpty() ? 0.0f : static_cast< const ets_ScalarOperator& >( *sensSclOpE.ptr() ).map( sensitivityE );

	// Scales whose numbers differ by p are a factor of 2 apart, so each phase resamples once and
	// gets its other scales by halving.
	for( int32 phaseL = 0; phaseL < pL; phaseL++ )
	{
		// First number from the start on that belongs to this phase. The double modulo keeps the
		// offset from going negative: for p = 3 and start 4, phase 0 has offset 2 and begins at 6.
		const int32 k0L = kStartL + ( ( ( phaseL - kStartL ) % pL ) + pL ) % pL;
		if( k0L > kEndL ) continue;
		eim_ByteImage baseL;
		if( k0L == 0 ) baseL = *imgL;
		else
		{
			double fL = std::exp2( double( k0L ) / double( pL ) );
			int32 halvingsL = 0;
			// Keeps the resampling factor at 3.5 or less and makes up the rest by halving
			// afterwards. Factor 4 becomes a resampling by 2 followed by one halving.
			while( fL > 3.5 )
			{
				fL *= 0.5;
				halvingsL++;
			}
			const uint64 stepL = uint64( fL * 65536.0 );
			// Computed in 64 bits, as a width of 65536 or more times 65536 no longer fits into 32.
			const int32 wL = int32( uint64( imgL->width() ) * 65536u / stepL ), hL = int32( uint64( imgL->height() ) * 65536u / stepL );
			baseL.size( wL, hL );
			ebs_IntArr rowL;
			vlf_resample( *imgL, uint32( stepL ), wL, hL, baseL.data(), wL, rowL );
			for( int32 iL = 0; iL < halvingsL; iL++ ) vlf_halve( baseL, false, baseL );
		}
		for( int32 qL = 0; qL < 4; qL++ )
		{
			if( !quadL[ qL ] ) continue;
			eim_ByteImage rotL;
			vlf_rotateQuadrant( baseL, qL, rotL );
			for( int32 kL = k0L; kL <= kEndL; kL += pL )
			{
				// The rotated image is halved in place, so the scales of a phase must run upwards
				// and the first one is used as it is.
				if( kL != k0L ) vlf_halve( rotL, false, rotL );
				scanScale( runL, rotL, qL, float( std::exp2( double( kL ) / double( pL ) ) ) );
			}
		}
	}

	const int32 clustersL = runL.globalLogger.cluster();
	const float lnBaseL = std::log( stageBaseE );
	for( int32 cL = 0; cL < clustersL; cL++ )
	{
		const vlf_Hit hL = runL.globalLogger.avgHit( cL );
		// Turns the cluster weight back into a number of stages and subtracts the threshold. With
		// base 2, weight 8 and threshold 1 the score is 2, reported below as 2 / 3. Weights under
		// 1 count as 1, so the logarithm is not negative.
		const float scoreL = std::log( std::max( hL.weightE, 1.0f ) ) / lnBaseL - thrL;
		// Written as a negation so that a score that is not a number is dropped too. The rotation
		// rows read below need nine elements.
		if( !( scoreL >= 0.0f ) || hL.vecE.size() < 9 ) continue;
		const float sL = std::exp2( hL.vecE[ 2 ] );
		// the two rows made orthonormal symmetrically
		ets_Float3DVec r0L( hL.vecE[ 3 ], hL.vecE[ 4 ], hL.vecE[ 5 ] ), r1L( hL.vecE[ 6 ], hL.vecE[ 7 ], hL.vecE[ 8 ] );
		const ets_Float3DVec mL( r0L.x + r1L.x, r0L.y + r1L.y, r0L.z + r1L.z );
		const float m2L = mL.x * mL.x + mL.y * mL.y + mL.z * mL.z;
		const float cosL = m2L > 0.0f ? ( r0L.x * r1L.x + r0L.y * r1L.y + r0L.z * r1L.z ) / m2L : 0.0f;
		// Root of t * t + t + cosL = 0, the condition for r0L + t * mL and r1L + t * mL to be
		// perpendicular. Unit rows with product 0.6 have m2L = 3.2 and cosL = 0.1875, hence t =
		// -0.25; rows already perpendicular give 0. The max guards the root against rounding.
		const float tL = std::sqrt( std::max( 0.25f - cosL, 0.0f ) ) - 0.5f;
		// mL and tL are fixed before either row changes, so both rows are corrected by the same
		// amount. A row of length 0 is returned undivided.
		auto normalised = [ & ]( ets_Float3DVec vA )
		{
			vA = ets_Float3DVec( vA.x + tL * mL.x, vA.y + tL * mL.y, vA.z + tL * mL.z );
			const float nL = std::sqrt( vA.x * vA.x + vA.y * vA.y + vA.z * vA.z );
			return nL > 0.0f ? ets_Float3DVec( vA.x / nL, vA.y / nL, vA.z / nL ) : vA;
		};
		r0L = normalised( r0L );
		r1L = normalised( r1L );
		// The third row is the cross product of the first two, which completes a right-handed
		// rotation.
		const ets_Float3DMat rotL( r0L.x, r0L.y, r0L.z, r1L.x, r1L.y, r1L.z, r0L.y * r1L.z - r0L.z * r1L.y, r0L.z * r1L.x - r0L.x * r1L.z,
		                           r0L.x * r1L.y - r0L.y * r1L.x );
		const ets_Float3DVec poseL = vde_poseVec( rotL, 1 );
		// From the centre to the upper left corner in the full image: centre 100, patch width 24
		// and scale 2 give 76, plus the corner of the region.
		const ets_Float3DVec ulsL( hL.vecE[ 0 ] - float( patchWidthE ) * sL * 0.5f + float( runL.region.vecMin.x ),
		                           hL.vecE[ 1 ] - float( patchHeightE ) * sL * 0.5f + float( runL.region.vecMin.y ), sL );
		infoArrA.append( vde_DetInfo( ulsL, scoreL / ( scoreL + 1.0f ), poseL.x, poseL.y, poseL.z ) );
	}
	// The result has at least one entry. A confidence of -1 marks this stand-by entry, as accepted
	// hits have 0 or more.
	if( infoArrA.size() == 0 )
	{
		const float sL = runL.bestScale;
		const ets_Float3DVec ulsL( runL.bestPos.x - float( tileSizeE.widthE ) * sL + float( runL.region.vecMin.x ),
		                           runL.bestPos.y - float( tileSizeE.heightE ) * sL + float( runL.region.vecMin.y ), sL );
		infoArrA.append( vde_DetInfo( ulsL, -1.0f ) );
	}
	return infoArrA.size();
}

// Scans one scaled and rotated image and adds its refined hits to the global logger, in
// coordinates of the unrotated, unscaled region. scaleA and quadrantA must be those the image was
// made with, since the way back is computed from them.
void vlf_TiledDetector::scanScale( Run& runA, const eim_ByteImage& imageA, int32 quadrantA, float scaleA ) const
{
	const int32 wiL = imageA.width(), hiL = imageA.height();
	const int32 twL = tileSizeE.widthE, thL = tileSizeE.heightE;
	static const float angleL[ 4 ] = { 0.0f, 90.0f, 180.0f, -90.0f };

	// the excluded rectangles in the frame of this scale and quadrant
	const int32 rwL = scaled( runA.region.width(), scaleA ), rhL = scaled( runA.region.height(), scaleA );
	std::vector< ets_IntRect > exclL;
	for( int32 iL = 0; iL < excludedRectsE.size(); iL++ )
	{
		const ets_IntRect& eL = static_cast< const ets_IntRect& >( excludedRectsE.object( iL ) );
		const ets_IntRect cL = eL.intersection( runA.region );
		if( cL.width() <= 0 || cL.height() <= 0 ) continue;
		const int32 x1L = scaled( cL.vecMin.x - runA.region.vecMin.x, scaleA ), y1L = scaled( cL.vecMin.y - runA.region.vecMin.y, scaleA );
		const int32 x2L = scaled( cL.vecMax.x - runA.region.vecMin.x, scaleA ), y2L = scaled( cL.vecMax.y - runA.region.vecMin.y, scaleA );
		ets_IntRect rL;
		// Rectangles are turned the same way as vlf_rotateQuadrant turns the image. For a quarter
		// turn the axes change places, and the side that is mirrored is measured from the far edge
		// of the scaled region.
		if( quadrantA == 2 ) rL.set( rwL - x2L, rhL - y2L, rwL - x1L, rhL - y1L );
		else if( quadrantA == 3 ) rL.set( y1L, rwL - x2L, y2L, rwL - x1L );
		else if( quadrantA == 1 ) rL.set( rhL - y2L, x1L, rhL - y1L, x2L );
		else rL.set( x1L, y1L, x2L, y2L );
		exclL.push_back( rL );
	}

	// Clusters are formed within one scale and quadrant; hits of different scales meet in the
	// global logger.
	runA.localLogger.reset();
	const int32 nxL = wiL / twL, nyL = hiL / thL;
	// The remainder is split between both sides. An image 100 wide with tile 30 has three whole
	// tiles and x0L = 5, which gives start points at 5, 35, 65 and 95. An image smaller than a
	// tile gets one point at its middle.
	const int32 x0L = ( wiL - nxL * twL ) / 2, y0L = ( hiL - nyL * thL ) / 2;
	runA.scan->initTiling( imageA, x0L - twL, y0L - thL, twL, thL, nxL + 1, nyL + 1 );
	vlf_WayPoint wayL;
	std::vector< std::pair< int32, int32 > > intervalsL;
	for( int32 jL = 0; jL <= nyL; jL++ )
	{
		const int32 yL = y0L + jL * thL;
		intervalsL.clear();
		// Gathers the excluded stretches that cross this row once, so the points of the row are
		// compared with those alone. Lower edges belong to a rectangle, upper edges do not.
		for( const ets_IntRect& rL : exclL )
			if( rL.vecMin.y <= yL && yL < rL.vecMax.y ) intervalsL.emplace_back( rL.vecMin.x, rL.vecMax.x );
		for( int32 iL = 0; iL <= nxL; iL++ )
		{
			const int32 xL = x0L + iL * twL;
			bool excludedL = false;
			for( const auto& vL : intervalsL ) excludedL = excludedL || ( vL.first <= xL && xL < vL.second );
			if( excludedL ) continue;
			wayL.reset( ets_Float2DVec( float( xL ), float( yL ) ) );
			runA.scan->evaluate( imageA, wayL );
			// A way point counts as a hit with status 0, or, unless the minimum stage is -1, by
			// reaching that stage even without status 0.
			if( ( minStageE != -1 && wayL.stageE >= minStageE ) || wayL.statusE == 0 )
			{
				// The part of the confidence above the stage number is scaled by the base to the
				// power of the stage: confidence 5.5 at stage 5 with base 2 gives 0.5 * 32 = 16.
				const float weightL = ( wayL.confidenceE - float( wayL.stageE ) ) * std::pow( stageBaseE, float( wayL.stageE ) );
				runA.localLogger.add( vlf_Hit( wayL.posE, weightL ) );
			}
			// Followed over all scales and quadrants and also for points that are no hits, so that
			// process has something to report when no cluster passes.
			if( !runA.hasBest || wayL.confidenceE > runA.bestConfidence )
			{
				runA.hasBest = true;
				runA.bestConfidence = wayL.confidenceE;
				runA.bestPos = wayL.posE;
				runA.bestScale = scaleA;
			}
		}
	}

	const int32 clustersL = runA.localLogger.cluster();
	for( int32 cL = 0; cL < clustersL; cL++ )
	{
		const vlf_Hit hL = runA.localLogger.avgHit( cL );
		vlf_WayPoint refinedL;
		refinedL.reset( ets_Float2DVec( hL.vecE[ 0 ], hL.vecE[ 1 ] ) );
		// Refinement starts from the averaged position of the cluster and changes position and
		// pose, while the weight passed on remains that of the scan cluster.
		runA.local->evaluate( imageA, refinedL );
		const float xL = refinedL.posE.x, yL = refinedL.posE.y;
		ets_Float2DVec pL;
		// Undoes the quadrant turn and then the scaling. In quadrant 1 the y of the turned image
		// is the original x, and the original y is counted back from its width. The region corner
		// is added later, in process.
		if( quadrantA == 2 ) pL = ets_Float2DVec( ( float( wiL ) - xL ) * scaleA, ( float( hiL ) - yL ) * scaleA );
		else if( quadrantA == 3 ) pL = ets_Float2DVec( ( float( hiL ) - yL ) * scaleA, xL * scaleA );
		else if( quadrantA == 1 ) pL = ets_Float2DVec( yL * scaleA, ( float( wiL ) - xL ) * scaleA );
		else pL = ets_Float2DVec( xL * scaleA, yL * scaleA );
		// The quadrant angle is taken off the roll to get the pose in the unrotated image. The
		// pose goes on as matrix rows, because angles do not average across the wrap: 179 and -179
		// degrees would give 0, whereas the rows average to a half turn.
		const ets_Float3DMat mL = vde_poseMat( ets_Float3DVec( refinedL.tiltE, refinedL.panE, refinedL.rollE - angleL[ quadrantA ] ), 1 );
		ets_FloatVec vL;
		vL.size( 10 );
		vL[ 0 ] = pL.x;
		vL[ 1 ] = pL.y;
		// lScaleE is a base 10 logarithm and is combined with the image scale: scale 2 and a
		// factor of 2 from the tracer give 2, the base 2 logarithm of 4.
		vL[ 2 ] = float( std::log2( double( scaleA ) * std::pow( 10.0, double( refinedL.lScaleE ) ) ) );
		const float rowsL[ 6 ] = { mL.a11, mL.a12, mL.a13, mL.a21, mL.a22, mL.a23 };
		for( int32 iL = 0; iL < 6; iL++ ) vL[ 3 + iL ] = rowsL[ iL ];
		vL[ 9 ] = log2ScaleToDistanceE;
		runA.globalLogger.add( vlf_Hit( vL, hL.weightE ) );
	}
}
