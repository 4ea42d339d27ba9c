/*
 * Finds detections by sliding a fixed-size window over rescaled copies of the image region. For
 * each scale, scan picks a pyramid level, resamples it into a work image with margins, builds
 * integral images, calls startScale and then visit for each grid point. The derived class's visit
 * is expected to use place, variance and record, which leave their results in hitsE and bestE.
 * After the last scale the hits are grouped, averaged, refined in roll and shifted back to input
 * image coordinates. All this state sits in mutable members, so one detector object can run one
 * scan at a time.
 */
#include "vlf_ScanDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "vcf_RecordFields.h"
#include "vcf_StreamFields.h"
#include "vcf_Init.h"
#include "vde_Pose.h"
#include "vlf_Channels.h"
#include "vlf_Init.h"

namespace
{
	const char* const vlf_SECTION_SIG = "blf_ChannelDetector_updateIntImageSection";
	/** the largest work image side; scales from a module cannot blow the buffers up */
	const int32 vlf_MAX_WORK_SIDE = 16384;
}

// Position i of the result reads source position i * stepA / 65536, so the length is the quotient
// of the source length and the step.
int32 vlf_resampledLength( int32 nA, uint32 stepA )
{
	// A zero step would divide by zero; zero is also how createWorkImage signals a scale too large
	// to represent.
	if( stepA == 0 || nA <= 0 ) return 0;
	const uint64 totalL = uint64( nA ) * 65536u;
	uint64 outL = totalL / stepA;
	// An exact fit loses one sample, so that even the position one past the last lies inside the
	// source. 100 pixels at step 65536 give 99, while at step 98304 (1.5) the quotient 66 ends at
	// 99 and is kept.
	if( outL > 0 && outL * stepA >= totalL ) outL--;
	return int32( std::min< uint64 >( outL, 1u << 24 ) );
}

// Works in two passes per output row: two source rows are blended into rowA at full source width,
// then rowA is blended horizontally. The caller must provide hA rows of dstStrideA bytes at dstA.
void vlf_resample( const eim_ByteImage& srcA, uint32 stepA, int32 wA, int32 hA, uint8* dstA, int32 dstStrideA, ebs_IntArr& rowA )
{
	const int32 swL = srcA.width(), shL = srcA.height();
	if( swL <= 0 || shL <= 0 ) return;
	rowA.size( swL );
	for( int32 jL = 0; jL < hA; jL++ )
	{
		const uint64 syL = uint64( jL ) * stepA;
		const int32 rL = std::min( int32( syL >> 16 ), shL - 1 ), r2L = std::min( rL + 1, shL - 1 );
		const uint32 vL = uint32( syL & 0xffff );
		// The shift by 10 instead of 16 keeps 6 fraction bits for the second pass: a pixel of 255
		// becomes 16320. The later shift by 22 removes these 6 bits and the 16 of the horizontal
		// weight, giving 255 again.
		for( int32 xL = 0; xL < swL; xL++ )
			rowA[ xL ] = int32( ( uint64( 65536 - vL ) * srcA.pixel( xL, rL ) + uint64( vL ) * srcA.pixel( xL, r2L ) ) >> 10 );
		uint8* outL = dstA + int64( jL ) * dstStrideA;
		for( int32 iL = 0; iL < wA; iL++ )
		{
			const uint64 sxL = uint64( iL ) * stepA;
			const int32 kL = std::min( int32( sxL >> 16 ), swL - 1 ), k2L = std::min( kL + 1, swL - 1 );
			const uint32 uL = uint32( sxL & 0xffff );
			outL[ iL ] = uint8( ( uint64( 65536 - uL ) * uint32( rowA[ kL ] ) + uint64( uL ) * uint32( rowA[ k2L ] ) ) >> 22 );
		}
	}
}

namespace
{
	/** doubles the image: odd columns and rows are the rounded means of their neighbours */
	void enlarge( const eim_ByteImage& srcA, eim_ByteImage& dstA )
	{
		const int32 wL = srcA.width(), hL = srcA.height();
		// The result is built in a local image because scan passes the same image as source and
		// destination; vlf_halve does likewise.
		eim_ByteImage outL( 2 * wL, 2 * hL, false );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ )
			{
				const int32 aL = srcA.pixel( xL, yL );
				outL.pixel( 2 * xL, 2 * yL ) = uint8( aL );
				outL.pixel( 2 * xL + 1, 2 * yL ) = uint8( xL + 1 < wL ? ( aL + srcA.pixel( xL + 1, yL ) + 1 ) >> 1 : aL );
			}
		// Odd rows are derived from the even output rows filled above, so this loop has to come
		// second. The last row has no lower neighbour and repeats the one above it.
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < 2 * wL; xL++ )
				outL.pixel( xL, 2 * yL + 1 ) = uint8( yL + 1 < hL ? ( outL.pixel( xL, 2 * yL ) + outL.pixel( xL, 2 * yL + 2 ) + 1 ) >> 1 : outL.pixel( xL, 2 * yL ) );
		dstA = outL;
	}
}

// Subsampling takes exactly the pixels that enlarge copied unchanged, so halving an enlarged level
// this way restores the previous level without loss.
void vlf_halve( const eim_ByteImage& srcA, bool subsampleA, eim_ByteImage& dstA )
{
	const int32 wL = srcA.width() / 2, hL = srcA.height() / 2;
	eim_ByteImage outL( wL, hL, false );
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
			outL.pixel( xL, yL ) = subsampleA ? srcA.pixel( 2 * xL, 2 * yL )
			                                  : uint8( ( srcA.pixel( 2 * xL, 2 * yL ) + srcA.pixel( 2 * xL + 1, 2 * yL ) + srcA.pixel( 2 * xL, 2 * yL + 1 ) +
			                                             srcA.pixel( 2 * xL + 1, 2 * yL + 1 ) + 2 ) >> 2 );
	dstA = outL;
}

// ---------------------------------------------------------------- parameters

void vlf_ScanDetector::copyScanParameters( const vlf_ScanDetector& dA )
{
	patchSizeE = dA.patchSizeE;
	minVarianceE = dA.minVarianceE;
	scaleStepE = dA.scaleStepE;
	borderWidthE = dA.borderWidthE;
	borderHeightE = dA.borderHeightE;
	borderSofteningE = dA.borderSofteningE;
	useBorderInEffMaxScaleE = dA.useBorderInEffMaxScaleE;
	sectionHeightE = dA.sectionHeightE;
	overlapThrE = dA.overlapThrE;
	outlierRollDevE = dA.outlierRollDevE;
	outlierLogScaleDevE = dA.outlierLogScaleDevE;
	outlierCenterDevE = dA.outlierCenterDevE;
	rollRefinementE = dA.rollRefinementE;
	refGraphE = dA.refGraphE;
	refId1E = dA.refId1E;
	refId2E = dA.refId2E;
	panMapE = dA.panMapE;
	tiltMapE = dA.tiltMapE;
	initializedE = false;
}

void vlf_ScanDetector::writeScanFields( esm_OutStream& outA ) const
{
	using vcf_stream::field;
	field( outA, "min variance =                 ", minVarianceE );
	field( outA, "scale step =                   ", scaleStepE );
	field( outA, "border width =                 ", borderWidthE );
	field( outA, "border height =                ", borderHeightE );
	field( outA, "border softening =             ", borderSofteningE );
	field( outA, "use border in eff max scale =  ", useBorderInEffMaxScaleE );
	field( outA, "section height =               ", sectionHeightE );
	field( outA, "overlap thr =                  ", overlapThrE );
	field( outA, "outlier roll dev =             ", outlierRollDevE );
	field( outA, "outlier log scale dev =        ", outlierLogScaleDevE );
	field( outA, "outlier center dev =           ", outlierCenterDevE );
	field( outA, "roll refinement =              ", rollRefinementE );
	vcf_stream::object( outA, "ref graph =                    ", refGraphE );
	field( outA, "ref id 1 =                     ", refId1E );
	field( outA, "ref id 2 =                     ", refId2E );
}

// The order of the fields must match writeScanFields. The flags tell which optional fields the
// stream holds.
void vlf_ScanDetector::readScanFields( esm_InStream& inA, bool softeningA, bool sectionA, bool refinementA )
{
	using vcf_stream::field;
	field( inA, "min variance =", minVarianceE );
	field( inA, "scale step =", scaleStepE );
	field( inA, "border width =", borderWidthE );
	field( inA, "border height =", borderHeightE );
	// Defaults are set before the optional fields are read, so values left from an earlier use of
	// the object cannot survive when a field is absent.
	borderSofteningE = 0.0f;
	useBorderInEffMaxScaleE = false;
	sectionHeightE = 0;
	rollRefinementE = true;
	if( softeningA )
	{
		field( inA, "border softening =", borderSofteningE );
		field( inA, "use border in eff max scale =", useBorderInEffMaxScaleE );
	}
	if( sectionA ) field( inA, "section height =", sectionHeightE );
	field( inA, "overlap thr =", overlapThrE );
	field( inA, "outlier roll dev =", outlierRollDevE );
	field( inA, "outlier log scale dev =", outlierLogScaleDevE );
	field( inA, "outlier center dev =", outlierCenterDevE );
	if( refinementA ) field( inA, "roll refinement =", rollRefinementE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	field( inA, "ref id 1 =", refId1E );
	field( inA, "ref id 2 =", refId2E );
	initializedE = false;
}

void vlf_ScanDetector::checkScanParameters( const char* sigA ) const
{
	if( patchWidth() < 1 || patchHeight() < 1 || patchWidth() > 4096 || patchHeight() > 4096 )
		throw ert_Error( "%s:\npatch size %i x %i outside [1, 4096]", sigA, patchWidth(), patchHeight() );
	// The negated comparison also refuses NaN. A step of 1 or less would never raise the scale in
	// scan and makes the logarithm there zero or negative.
	if( !( scaleStepE > 1.0f ) ) throw ert_Error( "%s:\nscale step (%g) must exceed 1", sigA, double( scaleStepE ) );
	if( borderWidthE < 0 || borderHeightE < 0 || borderWidthE > 4096 )
		throw ert_Error( "%s:\nborder width and height (%i, %i) outside [0, 4096]", sigA, borderWidthE, borderHeightE );
	if( sectionHeightE < 0 ) throw ert_Error( "%s:\nsection height (%i) is negative", sigA, sectionHeightE );
}

// Throws when the graph is empty or of another class, whereas refDistance answers the same
// condition with -1.
const egp_SpatialGraph& vlf_ScanDetector::refGraph() const
{
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nreference graph is missing", "const egp_SpatialGraph& vlf_ScanDetector::refGraph() const" );
	return static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
}

float vlf_ScanDetector::refDistance() const
{
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) ) return -1.0f;
	vde_RefDistance dL;
	dL.set( refId1E, refId2E, 0.0f );
	return dL.distance( static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() ) );
}

bool vlf_ScanDetector::createGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA ) const
{
	vde_placeGraph( refGraph(), infoA, patchWidth(), patchHeight(), graphA );
	return true;
}

// ---------------------------------------------------------------- work image and section

void vlf_ScanDetector::createWorkImage( const char* sigA ) const
{
	// checkScanParameters sets no upper limit on the border height; the limit of 31 rows applies
	// here.
	if( borderHeightE >= 32 ) throw ert_Error( "%s:\n borderHeightE >= 32", sigA );
	// a step past 32 bits (a scale far beyond the image) leaves no picture
	const double stepL = double( scaleE ) * std::ldexp( 1.0, -levelE ) * 65536.0;
	// The step is 16.16 fixed point: scale 3 on level 1 gives 3 / 2 * 65536 = 98304, so each work
	// pixel advances 1.5 pyramid pixels.
	const uint32 fL = stepL < 4294967295.0 ? uint32( stepL ) : 0u;
	const int32 wL = vlf_resampledLength( pyramidE.width(), fL ), hL = vlf_resampledLength( pyramidE.height(), fL );
	const int32 bwL = borderWidthE, bhL = borderHeightE;
	if( wL + 2 * bwL > vlf_MAX_WORK_SIDE || hL + 2 * bhL > vlf_MAX_WORK_SIDE )
		throw ert_Error( "%s:\nscale %g gives a %i x %i work image (more than %i a side)", sigA, double( scaleE ), wL + 2 * bwL, hL + 2 * bhL, vlf_MAX_WORK_SIDE );
	const int32 WL = wL + 2 * bwL, HL = hL + 2 * bhL;
	workE.size( WL, HL );
	uint8* pL = const_cast< uint8* >( workE.data() );
	// Mid grey fills the whole image first, so margins stay 128 when softening is off or the
	// picture is too small for it.
	std::memset( pL, 128, size_t( WL ) * size_t( HL ) );
	if( wL <= 0 || hL <= 0 ) return;
	vlf_resample( pyramidE, fL, wL, hL, pL + int64( bhL ) * WL + bwL, WL, rowE );
	const float sL = borderSofteningE;
	if( sL == 0.0f || wL < 2 || hL <= 1 ) return;
	// Each margin pixel becomes softening * neighbour + (1 - softening) * 128, with both terms in
	// 16.16. With softening 0.5 and an edge value of 200, the first margin pixel is 164 and the
	// next 146, fading towards grey.
	const uint64 aL = uint64( uint32( sL * 65536.0f ) ), bL = uint64( uint32( ( 1.0f - sL ) * 128.0f * 65536.0f ) );
	auto at = [ & ]( int32 xA, int32 yA ) -> uint8& { return pL[ int64( yA ) * WL + xA ]; };
	// rows above and below the picture, each from the one nearer to it
	for( int32 kL = 1; kL <= bhL; kL++ )
		for( int32 sideL = 0; sideL < 2; sideL++ )
		{
			const int32 yL = sideL == 0 ? bhL - kL : bhL + hL - 1 + kL, prevL = sideL == 0 ? yL + 1 : yL - 1;
			at( bwL, yL ) = uint8( ( bL + aL * at( bwL, prevL ) ) >> 16 );
			at( bwL + wL - 1, yL ) = uint8( ( bL + aL * at( bwL + wL - 1, prevL ) ) >> 16 );
			// Between the corners, two diagonal neighbours of the previous row are averaged, hence
			// the doubled bL and the shift by 17. Neighbours 200 and 100 at softening 0.5 give
			// (128 + 150) / 2 = 139.
			for( int32 xL = bwL + 1; xL < bwL + wL - 1; xL++ ) at( xL, yL ) = uint8( ( 2 * bL + aL * ( at( xL - 1, prevL ) + at( xL + 1, prevL ) ) ) >> 17 );
		}
	// then the columns left and right over the full height
	for( int32 kL = 1; kL <= bwL; kL++ )
		for( int32 sideL = 0; sideL < 2; sideL++ )
		{
			const int32 xL = sideL == 0 ? bwL - kL : bwL + wL - 1 + kL, prevL = sideL == 0 ? xL + 1 : xL - 1;
			at( xL, 0 ) = uint8( ( bL + aL * at( prevL, 0 ) ) >> 16 );
			at( xL, HL - 1 ) = uint8( ( bL + aL * at( prevL, HL - 1 ) ) >> 16 );
			for( int32 yL = 1; yL < HL - 1; yL++ ) at( xL, yL ) = uint8( ( 2 * bL + aL * ( at( prevL, yL - 1 ) + at( prevL, yL + 1 ) ) ) >> 17 );
		}
}

// Fills integral rows fromA up to but not including toA, each from the row above it. Unless fromA
// is 0, row fromA - 1 must already be in the section. The sums may wrap past 32 bits, but unsigned
// differences between entries stay exact modulo 2^32.
void vlf_ScanDetector::accumulateRows( int32 fromA, int32 toA ) const
{
	// section row r - sectionTopE holds the integral row r (the sums of the image rows < r)
	const int32 wL = workE.width(), iwL = wL + 1;
	for( int32 rL = fromA; rL < toA; rL++ )
	{
		uint32* sL = sumE.data() + int64( rL - sectionTopE ) * iwL;
		uint32* qL = squareE.data() + int64( rL - sectionTopE ) * iwL;
		// Integral row 0 has no image row above it and is all zeros; reading a previous row here
		// would run before the buffer.
		if( rL == 0 )
		{
			std::fill( sL, sL + iwL, 0u );
			std::fill( qL, qL + iwL, 0u );
			continue;
		}
		const uint32* psL = sL - iwL;
		const uint32* pqL = qL - iwL;
		// Integral row r adds image row r - 1, since entry ( r, x ) covers the pixels above and to
		// the left of it.
		const uint8* pixL = workE.data() + int64( rL - 1 ) * wL;
		uint32 rowSumL = 0, rowSqrL = 0;
		sL[ 0 ] = qL[ 0 ] = 0;
		for( int32 xL = 0; xL < wL; xL++ )
		{
			rowSumL += pixL[ xL ];
			rowSqrL += uint32( pixL[ xL ] ) * pixL[ xL ];
			sL[ xL + 1 ] = psL[ xL + 1 ] + rowSumL;
			qL[ xL + 1 ] = pqL[ xL + 1 ] + rowSqrL;
		}
	}
}

// Sets the section to the top of the work image and must run again after each createWorkImage, as
// the buffer layout depends on its width.
void vlf_ScanDetector::createSectionIntImages( const char* sigA ) const
{
	const int32 hL = workE.height();
	if( sectionHeightE > 0 && sectionHeightE < patchHeight() ) throw ert_Error( "%s:\nsectionHeightE (%i) too low", sigA, sectionHeightE );
	// Height 0 keeps integral rows for the entire image. Otherwise a height of 100 on a 480-row
	// image keeps 100 image rows, which need 101 integral rows.
	sectionRowsE = sectionHeightE == 0 ? hL : std::min( hL, sectionHeightE );
	sectionTopE = 0;
	const size_t entriesL = size_t( sectionRowsE + 1 ) * size_t( workE.width() + 1 );
	sumE.assign( entriesL, 0u );
	squareE.assign( entriesL, 0u );
	accumulateRows( 0, sectionRowsE + 1 );
}

// Moves the section down until it covers countA image rows from firstRowA. It cannot move up, so
// callers must visit rows in ascending order within a scale.
void vlf_ScanDetector::updateSection( int32 firstRowA, int32 countA ) const
{
	if( sectionHeightE == 0 ) return;
	if( firstRowA >= sectionTopE && firstRowA + countA <= sectionTopE + sectionRowsE ) return;
	if( sectionRowsE < countA ) throw ert_Error( "%s:\nsectionHeightE (%i) too low", vlf_SECTION_SIG, sectionHeightE );
	// The shift puts firstRowA at the top of the section, but is cut so that the section does not
	// run past the last image row.
	const int32 shiftL = std::min( firstRowA - sectionTopE, workE.height() - sectionRowsE - sectionTopE );
	if( shiftL <= 0 ) throw ert_Error( "%s:\nsection shift (%i) zero or negative", vlf_SECTION_SIG, shiftL );
	const int32 iwL = workE.width() + 1;
	// With 100 section rows at top 0 and a shift of 30, 71 of the 101 integral rows move to the
	// front and rows 101 to 130 are added.
	const int32 keepL = sectionRowsE + 1 - shiftL;
	if( keepL > 0 )
	{
		std::memmove( sumE.data(), sumE.data() + int64( shiftL ) * iwL, size_t( keepL ) * size_t( iwL ) * sizeof( uint32 ) );
		std::memmove( squareE.data(), squareE.data() + int64( shiftL ) * iwL, size_t( keepL ) * size_t( iwL ) * sizeof( uint32 ) );
	}
	// Taken before sectionTopE changes: it is the first integral row not yet computed.
	const int32 oldEndL = sectionTopE + sectionRowsE + 1;
	sectionTopE += shiftL;
	if( keepL > 0 )
		accumulateRows( oldEndL, sectionTopE + sectionRowsE + 1 );
	else
	{
		// nothing kept: the rows before the section are summed up once to carry the running sums
		std::vector< uint32 > sL( size_t( iwL ), 0u ), qL( size_t( iwL ), 0u );
		// The shift passed the whole old section, so no previous row is left to build on. Adding
		// the running row sums of all earlier image rows yields integral row sectionTopE itself.
		for( int32 rL = 0; rL < sectionTopE; rL++ )
		{
			const uint8* pixL = workE.data() + int64( rL ) * workE.width();
			uint32 rowSumL = 0, rowSqrL = 0;
			for( int32 xL = 0; xL < workE.width(); xL++ )
			{
				rowSumL += pixL[ xL ];
				rowSqrL += uint32( pixL[ xL ] ) * pixL[ xL ];
				sL[ size_t( xL ) + 1 ] += rowSumL;
				qL[ size_t( xL ) + 1 ] += rowSqrL;
			}
		}
		std::copy( sL.begin(), sL.end(), sumE.begin() );
		std::copy( qL.begin(), qL.end(), squareE.begin() );
		accumulateRows( sectionTopE + 1, sectionTopE + sectionRowsE + 1 );
	}
	if( !( firstRowA >= sectionTopE && firstRowA + countA <= sectionTopE + sectionRowsE ) )
		throw ert_Error( "%s:\ninsufficient section shift (%i)", vlf_SECTION_SIG, shiftL );
}

// ---------------------------------------------------------------- windows

const vlf_Patch& vlf_ScanDetector::place( int32 xA, int32 yA ) const
{
	const int32 wL = workE.width();
	patchE = vlf_Patch( patchWidth(), patchHeight(), wL, workE.height(), wL + 1 );
	patchE.xE = xA;
	patchE.yE = yA;
	patchE.pixelPtrE = workE.data() + int64( yA ) * wL + xA;
	// Pixels are addressed from the top of the work image, but the sums from the top of the
	// section. The integral rows are one entry wider than the image, hence the stride wL + 1.
	patchE.sumPtrE = sumE.data() + int64( yA - sectionTopE ) * ( wL + 1 ) + xA;
	patchE.squarePtrE = squareE.data() + int64( yA - sectionTopE ) * ( wL + 1 ) + xA;
	return patchE;
}

// Computes the mean of the squares minus the square of the mean from two box sums. Half the pixels
// at 100 and half at 110 give 11050 - 105 * 105 = 25.
float vlf_ScanDetector::variance( const vlf_Patch& patchA ) const
{
	const float invAreaL = float( 1.0 / ( double( patchA.widthE ) * double( patchA.heightE ) ) );
	const float meanL = invAreaL * float( patchA.boxSum( 0, 0, patchA.widthE, patchA.heightE ) );
	return invAreaL * float( patchA.boxSquare( 0, 0, patchA.widthE, patchA.heightE ) ) - meanL * meanL;
}

void vlf_ScanDetector::record( const vlf_Opinion& opinionA, const vlf_Feature& featureA, int32 indexA, int32 xA, int32 yA ) const
{
	// Status -1 is a rejection; it matters here just when it beats the best candidate so far. Any
	// other status becomes a hit below, whatever its confidence.
	if( opinionA.statusE == -1 && !( opinionA.confidenceE > bestE.act ) ) return;
	const vlf_Specs& sL = featureA.specs();
	// Removes the margin and multiplies by the scale to get source region pixels: x = 20 with a
	// border of 4 at scale 1.5 gives 24. Windows starting in the margin get negative coordinates.
	// The third component carries the scale.
	const vde_DetInfo dL( ets_Float3DVec( float( xA - borderWidthE ) * scaleE, float( yA - borderHeightE ) * scaleE, scaleE ), opinionA.confidenceE,
	                      sL.tiltE, sL.panE, sL.rollE, indexA, opinionA.hitE );
	if( opinionA.statusE != -1 ) hitsE.append( dL );
	if( dL.act > bestE.act ) bestE = dL;
}

// ---------------------------------------------------------------- scan

int32 vlf_ScanDetector::scan( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA, const ScanSetup& setupA ) const
{
	const int32 pwL = patchWidth(), phL = patchHeight();
	infoArrA.size( 0 );
	hitsE.size( 0 );
	// the whole record: a scan that evaluates nothing must not return the previous image's window
	bestE = vde_DetInfo();
	// The lowest float lets the first window evaluated become the best candidate, even with a very
	// negative confidence.
	bestE.act = -FLT_MAX;

	ets_IntRect regionL = regionA.intersection( ets_IntRect( 0, 0, imageA.width(), imageA.height() ) );
	if( int64( regionL.width() ) * regionL.height() > 0 )
	{
		sourceE.size( regionL.width(), regionL.height() );
		for( int32 yL = 0; yL < regionL.height(); yL++ )
			std::memcpy( const_cast< uint8* >( sourceE.data() ) + int64( yL ) * regionL.width(),
			             imageA.data() + int64( regionL.vecMin.y + yL ) * imageA.width() + regionL.vecMin.x, size_t( regionL.width() ) );
	}
	else
	{
		// A region without area inside the image means that the whole image is scanned.
		sourceE = imageA;
		regionL = ets_IntRect( 0, 0, imageA.width(), imageA.height() );
	}
	regionE = regionL;
	const int32 swL = sourceE.width(), shL = sourceE.height();
	float sxL, syL;
	// Counting the margins lets a window hang over the picture's edge, which permits larger
	// scales. With patch width 24, border 4 and a region 170 wide the limit is 170 / 17 = 10
	// instead of 170 / 25 = 6.8. The divisor stays at or above half the patch and 1.
	if( useBorderInEffMaxScaleE )
	{
		sxL = float( swL ) / float( std::max( std::max( pwL - 2 * borderWidthE + 1, pwL / 2 ), 1 ) );
		syL = float( shL ) / float( std::max( std::max( phL - 2 * borderHeightE + 1, phL / 2 ), 1 ) );
	}
	else
	{
		sxL = float( swL ) / float( pwL + 1 );
		syL = float( shL ) / float( phL + 1 );
	}
	float maxEffL = std::min( sxL, syL );
	if( setupA.maxScale >= 0.0f ) maxEffL = std::min( maxEffL, setupA.maxScale );
	scaleE = setupA.minScale;
	if( !( scaleE > 0.0f ) ) throw ert_Error( "%s:\nmin scale (%g) must be positive", setupA.processSig, double( scaleE ) );
	// settings read from a damaged module could ask for an endless scan
	if( maxEffL > scaleE && std::log( double( maxEffL ) / scaleE ) / std::log( double( scaleStepE ) ) > 4096.0 )
		throw ert_Error( "%s:\nscale step %g gives more than 4096 scales", setupA.processSig, double( scaleStepE ) );

	levelE = 0;
	pyramidE = sourceE;
	// Scales below 1 start from an enlarged image: 0.3 enlarges twice to level -2, where a pixel
	// is 0.25 source pixels wide. The small tolerance keeps a scale such as 0.5 from going one
	// level too far through rounding.
	while( scaleE < std::ldexp( 1.0f, levelE ) - 0.001f && pyramidE.width() > 0 && pyramidE.height() > 0 &&
	       int64( pyramidE.width() ) * 2 <= vlf_MAX_WORK_SIDE && int64( pyramidE.height() ) * 2 <= vlf_MAX_WORK_SIDE )
	{
		enlarge( pyramidE, pyramidE );
		levelE--;
	}
	auto halveL = [ & ]()
	{
		// Halves while the remaining step would exceed 2, so the bilinear resampling skips few
		// pixels. Scale 2 stays on level 0, while 2.1 moves to level 1 with a step of 1.05.
		while( scaleE > std::ldexp( 1.0f, levelE + 1 ) && pyramidE.width() >= 2 && pyramidE.height() >= 2 )
		{
			vlf_halve( pyramidE, levelE < 0, pyramidE );
			levelE++;
		}
	};
	halveL();

	// The grid starts and ends half a step inside, so that a dense block around a point stays
	// within the image. With height 100, patch height 24 and step 5, y runs from 2 to at most 74,
	// and the lowest window ends at row 100.
	const int32 halfL = setupA.step / 2;
	for( ;; )
	{
		createWorkImage( setupA.workImageSig );
		// Work images shrink as the scale grows, so once the patch no longer fits, no later scale
		// can fit either.
		if( workE.width() <= pwL || workE.height() <= phL ) break;
		createSectionIntImages( setupA.sectionSig );
		startScale();
		const int32 ymaxL = workE.height() - phL - halfL, xmaxL = workE.width() - pwL - halfL;
		for( int32 yL = halfL; yL <= ymaxL; yL += setupA.step )
		{
			if( setupA.dense ) updateSection( yL - halfL, phL + 2 * halfL );
			else updateSection( yL, phL );
			for( int32 xL = halfL; xL <= xmaxL; xL += setupA.step ) visit( xL, yL );
		}
		scaleE *= scaleStepE;
		// The limit is tested after a scale is done, so the minimum scale is tried even when it
		// lies above the limit.
		if( scaleE >= maxEffL ) break;
		halveL();
	}

	vde_mergeGroups( hitsE, overlapThrE, pwL, phL, setupA.minGroupSize, [ & ]( const ebs_IntArr& indexA, int32 offsetA, int32 sizeA )
	{
		vde_DetInfo dL = vde_weightedAverage( hitsE, indexA, offsetA, sizeA, pwL, phL, outlierRollDevE, outlierLogScaleDevE, outlierCenterDevE, setupA.averageSig );
		// Refinement samples sourceE, so it has to run before the region offset is added to the
		// position.
		if( rollRefinementE ) refineRoll( dL );
		dL.act = vde_squashConfidence( dL.act );
		dL.uls.x += float( regionL.vecMin.x );
		dL.uls.y += float( regionL.vecMin.y );
		vcf_mapAngles( panMapE, tiltMapE, dL );
		infoArrA.append( dL );
	} );
	if( infoArrA.size() == 0 )
	{
		vde_DetInfo bL = bestE;
		// Without a surviving group the strongest window seen is returned, or a default record if
		// none was evaluated; act -1 marks it as no real detection.
		bL.act = -1.0f;
		infoArrA.append( bL );
	}
	return infoArrA.size();
}

// Cuts five rotated patches around the detection's centre from sourceE, evaluates the hit's own
// channel on each, and adds the offset of the best score to the roll. infoA must still be in
// sourceE coordinates.
void vlf_ScanDetector::refineRoll( vde_DetInfo& infoA ) const
{
	const vlf_Feature& fL = channelFeature( infoA.gdx );
	const int32 pwL = fL.patchWidth(), phL = fL.patchHeight();
	if( pwL < 1 || phL < 1 || sourceE.width() < 1 || sourceE.height() < 1 ) return;
	const float devL = fL.specs().rollDevE;
	const float sL = infoA.uls.z;
	const float cxL = infoA.uls.x + float( pwL ) * sL * 0.5f, cyL = infoA.uls.y + float( phL ) * sL * 0.5f;
	eim_ByteImage cutL( pwL, phL, false );
	ebs_IntArr sumL, sqrL;
	vlf_Patch patchL;
	vlf_Opinion opinionL;
	double bestScoreL = -DBL_MAX;
	float bestOffsetL = 0.0f;
	const int32 wL = sourceE.width(), hL = sourceE.height();
	for( int32 kL = -2; kL <= 2; kL++ )
	{
		// Offsets cover 0.8 of the channel's roll deviation to both sides: a deviation of 10 tries
		// -8, -4, 0, 4 and 8 degrees.
		const float offsetL = float( kL ) * 0.4f * devL;
		// the channel sees its own roll when the patch is turned by the rest
		const double aL = double( vcf_records::wrap180( infoA.roll - fL.specs().rollE + offsetL ) ) * M_PI / 180.0;
		const double caL = std::cos( aL ) * sL, saL = std::sin( aL ) * sL;
		for( int32 vL = 0; vL < phL; vL++ )
			for( int32 uL = 0; uL < pwL; uL++ )
			{
				// The halves place samples at pixel centres: a patch 24 wide runs from -11.5 to
				// 11.5 around its middle. Positions outside the source are clamped to its edge
				// below, not filled with grey as in the work image.
				const double pxL = uL + 0.5 - pwL * 0.5, pyL = vL + 0.5 - phL * 0.5;
				const double xL = std::min( std::max( cxL + caL * pxL - saL * pyL - 0.5, 0.0 ), double( wL - 1 ) );
				const double yL = std::min( std::max( cyL + saL * pxL + caL * pyL - 0.5, 0.0 ), double( hL - 1 ) );
				const int32 x0L = int32( xL ), y0L = int32( yL ), x1L = std::min( x0L + 1, wL - 1 ), y1L = std::min( y0L + 1, hL - 1 );
				const double fxL = xL - x0L, fyL = yL - y0L;
				const double topL = sourceE.pixel( x0L, y0L ) * ( 1.0 - fxL ) + sourceE.pixel( x1L, y0L ) * fxL;
				const double botL = sourceE.pixel( x0L, y1L ) * ( 1.0 - fxL ) + sourceE.pixel( x1L, y1L ) * fxL;
				cutL.pixel( uL, vL ) = uint8( std::lround( topL * ( 1.0 - fyL ) + botL * fyL ) );
			}
		patchL.setImage( cutL, sumL, sqrL );
		// The opinion is reused, so the result of the previous trial must be cleared before
		// evaluating.
		opinionL.reset();
		fL.evaluate( patchL, opinionL );
		const double scoreL = opinionL.score();
		// The strict comparison keeps the earlier trial on equal scores.
		if( scoreL > bestScoreL )
		{
			bestScoreL = scoreL;
			bestOffsetL = offsetL;
		}
	}
	infoA.roll = vcf_records::wrap180( infoA.roll + bestOffsetL );
}
