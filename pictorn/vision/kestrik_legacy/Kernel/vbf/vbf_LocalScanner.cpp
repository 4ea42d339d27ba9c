/*
 * Reduces a grey image by a power of two, turns the result into a bit image of local contrast and
 * moves a patch window over it position by position. Loading an image or changing the phase runs
 * the same chain: reduce, build the bits, map the region to bit coordinates, go to the first
 * position. Each step reads what the one before it left behind, so the order matters. The second
 * class gathers the candidates found on such a scan: a reset, additions on level 0, re-evaluations
 * on later levels and an update after each level, from which the score follows.
 */
#include "vbf_LocalScanner.h"

#include <algorithm>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Init.h"
#include "vbf_Scanner.h"
#include "vcf_StreamFields.h"

// ---------------------------------------------------------------- vbf_LocalScanner

const ebs_ClassId& vbf_LocalScanner::classId() const { return vbf_classId( vbf_LocalScanner_ID ); }

ebs_Object& vbf_LocalScanner::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_LocalScanner::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_LocalScanner& >( objectA ) );
	return *this;
}

// Equality means the same class only; two scanners with different patch sizes compare equal.
bool vbf_LocalScanner::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

// Copies the parameters but no image, bits, region or position, so a copy needs assignImage()
// before it can scan.
void vbf_LocalScanner::assign( const vbf_LocalScanner& sA )
{
	if( &sA == this ) return;
	patchWidthE = sA.patchWidthE;
	patchHeightE = sA.patchHeightE;
	scaleExpE = sA.scaleExpE;
	bitParamE = sA.bitParamE;
}

// The bit param is not part of the record; it comes in again through assignImage().
esm_OutStream& vbf_LocalScanner::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	vcf_stream::field( outA, "scale exp =    ", scaleExpE );
	return outA;
}

esm_InStream& vbf_LocalScanner::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "scale exp =", scaleExpE );
	// The values just read serve as shift counts and window sizes later, so a bad record is
	// refused here.
	checkParameters( "esm_InStream& vbf_LocalScanner::read( esm_InStream& inA )" );
	return inA;
}

void vbf_LocalScanner::checkParameters( const char* signatureA ) const
{
	if( scaleExpE < 0 || scaleExpE > maxScaleExp ) throw ert_Error( "%s:\nscale exp %i outside 0 .. %i", signatureA, scaleExpE, maxScaleExp );
	// the window holds 32 bit rows per column
	if( patchWidthE < 1 || patchHeightE < 1 || patchHeightE > 32 || patchWidthE > 1024 )
		throw ert_Error( "%s:\ninvalid patch size %i x %i", signatureA, patchWidthE, patchHeightE );
}

void vbf_LocalScanner::assignImage( const eim_ByteImage& imageA, const vbf_BitParam& bitParamA )
{
	checkParameters( "void vbf_LocalScanner::assignImage( const eim_ByteImage& imageA, const vbf_BitParam& bitParamA )" );
	imageE = imageA;
	bitParamE = bitParamA;
	// reduce() reads the phases and regionToBits() the region, so both are set before the chain
	// starts. The region begins as the whole image.
	phaseXE = phaseYE = 0;
	regionE.set( 0, 0, imageA.width(), imageA.height() );
	reduce();
	createBitImage();
	regionToBits();
	resetPosition();
}

// New radii change the bits but not the reduced image, so reduce() is not repeated. The bit image
// keeps its size, and with it the mapped region stays valid. The position goes back to the start
// in either case.
void vbf_LocalScanner::setBitParam( const vbf_BitParam& bitParamA )
{
	if( bitParamA.outerRadiusE != bitParamE.outerRadiusE || bitParamA.innerRadiusE != bitParamE.innerRadiusE )
	{
		bitParamE = bitParamA;
		createBitImage();
	}
	resetPosition();
}

void vbf_LocalScanner::reduce()
{
	if( scaleExpE == 0 )
	{
		// The only phase at exponent 0 is ( 0, 0 ), so there is no offset to apply.
		reducedE = imageE;
		return;
	}
	const int32 srcWL = imageE.width();
	// The phase shifts the start of the first halving and costs that many source pixels: width 100
	// at phase 3 gives ( 100 - 3 ) >> 1 = 48 columns. A phase beyond the image gives size 0 and
	// the loops do nothing.
	const int32 wL = std::max( ( imageE.width() - phaseXE ) >> 1, 0 ), hL = std::max( ( imageE.height() - phaseYE ) >> 1, 0 );
	reducedE.size( wL, hL );
	const uint8* sL = imageE.data() + size_t( phaseYE ) * size_t( srcWL ) + size_t( phaseXE );
	uint8* dL = reducedE.data();
	for( int32 yL = 0; yL < hL; yL++ )
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const uint8* pL = sL + size_t( 2 * yL ) * size_t( srcWL ) + size_t( 2 * xL );
			// Adding 2 rounds the mean to nearest: 10, 10, 11, 11 give ( 42 + 2 ) >> 2 = 11
			// instead of 10.
			dL[ yL * wL + xL ] = uint8( ( pL[ 0 ] + pL[ 1 ] + pL[ srcWL ] + pL[ srcWL + 1 ] + 2 ) >> 2 );
		}
	// The first halving is done above, so exponent 3 needs two more here. The phase was applied at
	// full resolution, which lets it take every value below 2^scaleExp.
	for( int32 kL = 1; kL < scaleExpE; kL++ ) vbf_halveImage( reducedE );
}

void vbf_LocalScanner::createBitImage()
{
	const char* sigL = "void vbf_LocalScanner::createBitImage() const";
	const int32 roL = bitParamE.outerRadiusE, riL = bitParamE.innerRadiusE;
	if( roL <= riL ) throw ert_Error( "%s:\n outer radius <= inner radius", sigL );
	if( riL < 0 || roL > 255 ) throw ert_Error( "%s:\n invalid radii %i, %i", sigL, roL, riL );
	const int32 wL = reducedE.width(), hL = reducedE.height();
	// Both sides must exceed the outer box: with outer radius 4 the reduced image needs at least
	// 10 pixels each way.
	if( !( wL > 2 * roL + 1 && hL > 2 * roL + 1 ) ) throw ert_Error( "%s:\n image is too small", sigL );
	bitWidthE = wL;
	bitHeightE = hL;
	const uint8* pL = reducedE.data();
	vbf_boxContrastBits( wL, hL, roL, riL, 0, 0, wL, hL,
		[ & ]( int32 yA, uint8* outA ) { std::copy( pL + size_t( yA ) * size_t( wL ), pL + size_t( yA + 1 ) * size_t( wL ), outA ); }, bitsE );
}

void vbf_LocalScanner::setRegion( const ets_IntRect& rectA )
{
	// Kept in image pixels, because nextPhase() has to map it again onto a bit image whose size
	// may have changed.
	regionE = rectA;
	regionToBits();
	resetPosition();
}

// Needs the bit size set by createBitImage(). Both edges round down: at exponent 2 the image
// columns 17 .. 50 become the bit columns 4 .. 12. A region outside the image leaves an end below
// its start, which hasPosition() reports as empty.
void vbf_LocalScanner::regionToBits()
{
	bitX1E = std::max( regionE.vecMin.x >> scaleExpE, 0 );
	bitY1E = std::max( regionE.vecMin.y >> scaleExpE, 0 );
	bitX2E = std::min( regionE.vecMax.x >> scaleExpE, bitWidthE );
	bitY2E = std::min( regionE.vecMax.y >> scaleExpE, bitHeightE );
}

// Builds one word per region column whose bit 0 is row yE and whose higher bits are the rows below
// it. For yE = 37 the word row is 1 and the shift 5: 27 bits come from word row 1 and the top 5
// from word row 2. Rows past the last word row read as 0.
void vbf_LocalScanner::loadWindow()
{
	const int32 kL = yE >> 5, shiftL = yE & 31;
	const int32 wordRowsL = ( bitHeightE + 31 ) >> 5;
	const uint32* r0L = kL >= 0 && kL < wordRowsL ? bitsE.data() + size_t( kL ) * size_t( bitWidthE ) : nullptr;
	const uint32* r1L = kL >= 0 && kL + 1 < wordRowsL ? bitsE.data() + size_t( kL + 1 ) * size_t( bitWidthE ) : nullptr;
	const int32 nL = std::max( bitX2E - bitX1E, 0 );
	// The spare word keeps the vector non-empty for an empty region.
	windowE.assign( size_t( nL ) + 1, 0u );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		uint32 wL = r0L != nullptr ? r0L[ bitX1E + iL ] >> shiftL : 0u;
		// Without a shift the first word is already complete, and shifting 32 bits by 32 would be
		// undefined.
		if( shiftL != 0 && r1L != nullptr ) wL |= r1L[ bitX1E + iL ] << ( 32 - shiftL );
		windowE[ size_t( iL ) ] = wL;
	}
}

void vbf_LocalScanner::resetPosition()
{
	xE = bitX1E;
	yE = bitY1E;
	loadWindow();
}

// Moving along a row needs no reload, since window() adds the column offset itself. With region
// columns 0 .. 100 and patch width 24, x runs from 0 to 75, the 76 positions of positionsPerRow().
// At the end the position stays where it is.
bool vbf_LocalScanner::next()
{
	if( xE + 1 < bitX2E - patchWidthE )
	{
		xE++;
		return true;
	}
	if( yE + 1 < bitY2E - patchHeightE )
	{
		yE++;
		xE = bitX1E;
		loadWindow();
		return true;
	}
	return false;
}

void vbf_LocalScanner::goTo( int32 xA, int32 yA )
{
	const char* sigL = "void vbf_Scanner::goTo( int32 xA, int32 yA ) const";
	if( xA < bitX1E || xA >= bitX2E - patchWidthE ) throw ert_Error( "%s:\nxA out of range", sigL );
	// The window depends on the row alone, so it is reloaded only when the row changes.
	if( yA != yE )
	{
		if( yA < bitY1E || yA >= bitY2E - patchHeightE ) throw ert_Error( "%s:\nyA out of range", sigL );
		yE = yA;
		loadWindow();
	}
	xE = xA;
}

void vbf_LocalScanner::goToIndex( int32 indexA )
{
	const int32 lL = positionsPerRow();
	// an empty row or a negative index lies outside the region
	if( lL <= 0 || indexA < 0 ) throw ert_Error( "%s:\nxA out of range", "void vbf_Scanner::goTo( int32 xA, int32 yA ) const" );
	// Inverse of positionIndex(): with 76 positions per row, index 80 is column 4 of row 1 of the
	// region.
	goTo( bitX1E + indexA % lL, bitY1E + indexA / lL );
}

// Runs x phases fastest, then y, so exponent 2 gives 16 phases. When all are done the phases
// return to 0 and nothing is rebuilt.
bool vbf_LocalScanner::nextPhase()
{
	const int32 nL = 1 << scaleExpE;
	if( ++phaseXE >= nL )
	{
		phaseXE = 0;
		if( ++phaseYE >= nL )
		{
			phaseYE = 0;
			return false;
		}
	}
	reduce();
	createBitImage();
	regionToBits();
	resetPosition();
	return true;
}

ets_Float2DVec vbf_LocalScanner::positionOfIndex( int32 indexA ) const
{
	// in 64 bits: an index from a stream may lie anywhere
	const int64 lL = std::max( positionsPerRow(), 1 ), fL = int64( 1 ) << scaleExpE;
	// Undoes the reduction: at exponent 2, phase 1 and region start 0, bit column 5 lies at image
	// column 1 + 5 * 4 = 21. The lower limit of 1 on the row length prevents a division by zero.
	return ets_Float2DVec( float( phaseXE + ( bitX1E + indexA % lL ) * fL ), float( phaseYE + ( bitY1E + indexA / lL ) * fL ) );
}

// ---------------------------------------------------------------- vbf_LocalScanInfo

const ebs_ClassId& vbf_LocalScanInfo::classId() const { return vbf_classId( vbf_LocalScanInfo_ID ); }

ebs_Object& vbf_LocalScanInfo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_LocalScanInfo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_LocalScanInfo& >( objectA ) );
	return *this;
}

bool vbf_LocalScanInfo::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

void vbf_LocalScanInfo::assign( const vbf_LocalScanInfo& iA )
{
	if( &iA == this ) return;
	idxArrE = iA.idxArrE;
	actArrE = iA.actArrE;
	bestIdxE = iA.bestIdxE;
	bestActE = iA.bestActE;
	bestLvlE = iA.bestLvlE;
	levelsE = iA.levelsE;
	bestPosE = iA.bestPosE;
	weightedBestPosE = iA.weightedBestPosE;
}

esm_OutStream& vbf_LocalScanInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "idx arr = ", idxArrE );
	vcf_stream::object( outA, "act arr = ", actArrE );
	vcf_stream::field( outA, "best idx = ", bestIdxE );
	vcf_stream::field( outA, "best act = ", bestActE );
	vcf_stream::field( outA, "best lvl = ", bestLvlE );
	vcf_stream::field( outA, "levels = ", levelsE );
	vcf_stream::object( outA, "best pos = ", bestPosE );
	vcf_stream::field( outA, "weighted best position = ", weightedBestPosE );
	return outA;
}

esm_InStream& vbf_LocalScanInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "idx arr =", idxArrE );
	vcf_stream::object( inA, "act arr =", actArrE );
	vcf_stream::field( inA, "best idx =", bestIdxE );
	vcf_stream::field( inA, "best act =", bestActE );
	vcf_stream::field( inA, "best lvl =", bestLvlE );
	vcf_stream::field( inA, "levels =", levelsE );
	vcf_stream::object( inA, "best pos =", bestPosE );
	vcf_stream::field( inA, "weighted best position =", weightedBestPosE );
	// The two arrays run in parallel and are indexed together, so unequal lengths are refused.
	if( idxArrE.size() != actArrE.size() )
		throw ert_Error( "%s:\n%i candidates with %i activities", "esm_InStream& vbf_LocalScanInfo::read( esm_InStream& inA )", idxArrE.size(), actArrE.size() );
	return inA;
}

// Leaves weightedBestPosE alone, as it is a setting rather than a result. The starting activity is
// the lowest finite float, so the first ordinary one replaces it.
void vbf_LocalScanInfo::reset()
{
	idxArrE.size( 0 );
	actArrE.size( 0 );
	bestActE = -3.4028235e38f;
	bestIdxE = 0;
	bestLvlE = 0;
	levelsE = 1;
}

void vbf_LocalScanInfo::add( int32 indexA, float actA )
{
	if( actA > 0.0f )
	{
		idxArrE.append( indexA );
		actArrE.append( actA );
	}
	// The best is tracked for refused activities too, so a node without candidates still has a
	// position and a negative score. Ties keep the earlier index.
	if( actA > bestActE )
	{
		bestActE = actA;
		bestIdxE = indexA;
		bestLvlE = 0;
	}
}

void vbf_LocalScanInfo::set( int32 levelA, int32 kA, float actA )
{
	if( kA < 0 || kA >= idxArrE.size() )
		throw ert_Error( "%s:\ncandidate %i of %i", "void vbf_LocalScanInfo::set( int32 levelA, int32 kA, float actA )", kA, idxArrE.size() );
	// The first result of a later level replaces the best even if it is weaker: after 0.9 on level
	// 0, 0.3 on level 1 takes over, and within level 1 only a larger value does.
	if( !( bestLvlE >= levelA && !( actA > bestActE ) ) )
	{
		bestActE = actA;
		bestLvlE = levelA;
		bestIdxE = idxArrE[ kA ];
	}
	// Only marked here, since removal would shift the indices kA still to come on this level;
	// update() drops the marked entries. The best index is taken before the mark.
	if( actA <= 0.0f ) idxArrE[ kA ] = -1;
}

// positionOfIndex() uses the scanner's present region and phase, so call this before either
// changes.
void vbf_LocalScanInfo::update( int32 levelA, const vbf_LocalScanner& scannerA )
{
	if( levelA > 0 )
	{
		int32 nL = 0;
		for( int32 kL = 0; kL < idxArrE.size(); kL++ )
			if( idxArrE[ kL ] != -1 )
			{
				idxArrE[ nL ] = idxArrE[ kL ];
				actArrE[ nL ] = actArrE[ kL ];
				nL++;
			}
		idxArrE.size( nL, true );
		actArrE.size( nL, true );
	}
	levelsE = levelA + 1;
	// Half the patch in image pixels turns an upper-left corner into a centre: 24 bits at exponent
	// 2 give 48.
	const ets_Float2DVec halfL( float( scannerA.patchWidthE << scannerA.scaleExp() ) * 0.5f,
	                            float( scannerA.patchHeightE << scannerA.scaleExp() ) * 0.5f );
	if( weightedBestPosE && idxArrE.size() > 0 )
	{
		// The position is the mean weighted by activity, and the activity is combined as 1 -
		// product( 1 - a ): two candidates of 0.5 at x = 10 and 20 give x = 15 and 0.75.
		float sumL = 0.0f, sxL = 0.0f, syL = 0.0f, restL = 1.0f;
		for( int32 kL = 0; kL < idxArrE.size(); kL++ )
		{
			const float aL = actArrE[ kL ];
			const ets_Float2DVec pL = scannerA.positionOfIndex( idxArrE[ kL ] );
			sumL += aL;
			sxL += aL * pL.x;
			syL += aL * pL.y;
			restL *= 1.0f - aL;
		}
		if( sumL > 0.0f )
		{
			bestPosE = ets_Float2DVec( sxL / sumL + halfL.x, syL / sumL + halfL.y );
			bestActE = 1.0f - restL;
		}
		else
		{
			bestPosE = ets_Float2DVec( 0.0f, 0.0f );
			bestActE = 0.0f;
		}
	}
	else
	{
		const ets_Float2DVec pL = scannerA.positionOfIndex( bestIdxE );
		bestPosE = ets_Float2DVec( pL.x + halfL.x, pL.y + halfL.y );
	}
}

float vbf_LocalScanInfo::score() const
{
	// A refusal scores higher the later it came: activity -0.5 gives ( -0.5 + 0 + 1 ) / 3 - 1 =
	// -0.83 on level 0 of 3, and -0.5 on level 1.
	if( bestActE > 0.0f ) return bestActE;
	// a record read or made without a level counts as one level
	return ( bestActE + float( bestLvlE ) + 1.0f ) / float( std::max( levelsE, 1 ) ) - 1.0f;
}
