/*
 * Judges the gender of a face from its grey image and landmark graph and leaves two complementary
 * class values in the carrier commonDCRE. One module takes a weighted mean of feature scores, the
 * other asks an attached classifier; both need the landmark graph in the carrier beforehand. The
 * features bring face and reference graph together by a rigid map, then score a scanned window, a
 * patch tiled from Gabor amplitudes, or a weighted sum of amplitudes and their products. The Gabor
 * features check their settings and size their buffers in prepare(), which preparedE keeps from
 * running twice. Evaluation is const yet fills member buffers, so one feature object cannot serve
 * two threads at the same time.
 */
#include "vgc_Gender.h"

#include <algorithm>
#include <cmath>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egc_Jets.h"
#include "egc_Spc.h"
#include "egp_Alignment.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_Operations.h"
#include "eim_SegmLCByteImage.h"
#include "epi_Enums.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcl_Classifiers.h"
#include "vcl_Init.h"
#include "vfs_Fields.h"
#include "vgc_Init.h"
#include "vpf_Feature.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"

namespace
{
	// The low twelve bits of an id are its table index: 0x424003 gives entry 3.
	const ebs_ClassId& vgc_cid( uint32 idA ) { return vgc_classIdArrG[ idA & 0xFFF ]; }

	/** a work side or a patch side beyond this is no plausible model (the work image and its
	 *  Gabor transform are made for every face) */
	const int32 vgc_MAX_SIDE = 1024;

	/** the first object of a feature's array, as the patch scorer */
	const vpf_Feature& patchScorer( const ebs_ObjectArr& arrA, const char* sigA )
	{
		// The order matters: the size is tested before the element is touched and emptiness before
		// it is dereferenced. The kind test is what makes the cast below valid.
		if( arrA.size() < 1 || arrA[ 0 ].isEmpty() || !arrA[ 0 ]->isKindOf( vpf_classId( vpf_Feature_ID ) ) )
			throw ert_Error( "%s:\nfeature arr holds no patch scorer", sigA );
		return static_cast< const vpf_Feature& >( *arrA[ 0 ].ptr() );
	}

	/** the face image warped by the rigid map of the face graph onto the target graph */
	void normalise( const eim_ByteImage& imageA, const egp_SpatialGraph& faceA, const egp_SpatialGraph& targetA, int32 sideA, eim_ByteImage& workA )
	{
		// The result is a square of sideA pixels, so the target graph has to be laid out in pixels
		// of that square.
		workA.warp( imageA, egp_alt( faceA, targetA, ets_RIGID ), sideA, sideA );
	}

	void checkSide( int32 valueA, const char* whatA, const char* sigA )
	{
		// Both ends are allowed: 1 and 1024 pass, 0 and 1025 throw.
		if( valueA < 1 || valueA > vgc_MAX_SIDE ) throw ert_Error( "%s:\n%s %i is invalid", sigA, whatA, valueA );
	}

	/** the class-information item of the carrier with the two class probabilities */
	void writeClassInfo( epi_CommonDCR& dcrA, float p1A, float p2A )
	{
		// A missing item, or one of another kind, is replaced by an empty set, so the cast below
		// holds. An existing set is kept and just its entries 1 and 2 are written.
		if( !dcrA.contains( epi_CLASS_INFO ) || !dcrA.get( epi_CLASS_INFO ).isKindOf( ebs_classId( ebs_ObjectSet_ID ) ) ) dcrA.set( epi_CLASS_INFO, ebs_ObjectSet() );
		ebs_ObjectSet& setL = static_cast< ebs_ObjectSet& >( dcrA.get( epi_CLASS_INFO ) );
		setL.set( 1, ebs_FloatObj( p1A ) );
		setL.set( 2, ebs_FloatObj( p2A ) );
	}
}

// The raw activity is divided by 100 first, so a score of 50 enters the curve as 0.5. The window
// and tile features end with this step; the log-loss feature returns its sum without it.
float vgc_squash( float scoreA ) { return float( vpf_tanhHalf( 0.01 * double( scoreA ) ) ); }

// ---------------------------------------------------------------- vgc_RectGenderFeature

namespace
{
	// These signatures are handed to the shared checks as sigA, so that an error names the method
	// that failed and not the helper.
	const char* const vgc_RECT_SIG = "float vgc_RectGenderFeature::evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const";
	const char* const vgc_RECT_READ_SIG = "esm_InStream& vgc_RectGenderFeature::read( esm_InStream& inA )";
}

const ebs_ClassId& vgc_RectGenderFeature::classId() const { return vgc_cid( vgc_RectGenderFeature_ID ); }

ebs_Object& vgc_RectGenderFeature::operator=( const ebs_Object& objectA )
{
	// The check has to come first, because the cast below does not test the type itself.
	vfs_checkAssignable( *this, objectA );
	return operator=( static_cast< const vgc_RectGenderFeature& >( objectA ) );
}

// Copies the settings alone. The buffer subE is left out, as evaluate fills it before reading it.
vgc_RectGenderFeature& vgc_RectGenderFeature::operator=( const vgc_RectGenderFeature& fA )
{
	if( &fA == this ) return *this;
	featureArrE = fA.featureArrE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	scaleStepE = fA.scaleStepE;
	borderWidthE = fA.borderWidthE;
	borderHeightE = fA.borderHeightE;
	refGraphE = fA.refGraphE;
	useSubimageE = fA.useSubimageE;
	return *this;
}

// read() asks for the same labels in the same order under the same version number, so a field
// added or moved here must change there as well.
esm_OutStream& vgc_RectGenderFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101 );
	if( outA.isText() ) outA.write( "\n" );
	vfs_writeObject( outA, "feature arr = ", featureArrE );
	vfs_writeValue( outA, "patch width = ", patchWidthE );
	vfs_writeValue( outA, "patch height = ", patchHeightE );
	vfs_writeValue( outA, "scale step = ", scaleStepE );
	vfs_writeValue( outA, "border width = ", borderWidthE );
	vfs_writeValue( outA, "border height = ", borderHeightE );
	vfs_writeObject( outA, "ref graph = ", refGraphE );
	vfs_writeValue( outA, "use subimage = ", useSubimageE );
	return outA;
}

esm_InStream& vgc_RectGenderFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 101 );
	vfs_readObject( inA, "feature arr =", featureArrE );
	vfs_readValue( inA, "patch width =", patchWidthE );
	vfs_readValue( inA, "patch height =", patchHeightE );
	vfs_readValue( inA, "scale step =", scaleStepE );
	vfs_readValue( inA, "border width =", borderWidthE );
	vfs_readValue( inA, "border height =", borderHeightE );
	vfs_readObject( inA, "ref graph =", refGraphE );
	vfs_readValue( inA, "use subimage =", useSubimageE );
	// The checks run once the fields are filled, so after a throw the object holds the rejected
	// values.
	checkSide( patchWidthE, "patch width", vgc_RECT_READ_SIG );
	checkSide( patchHeightE, "patch height", vgc_RECT_READ_SIG );
	if( borderWidthE < 0 || borderHeightE < 0 || borderWidthE > vgc_MAX_SIDE || borderHeightE > vgc_MAX_SIDE )
		throw ert_Error( "%s:\nborder %i x %i is invalid", vgc_RECT_READ_SIG, borderWidthE, borderHeightE );
	// Written as a negated comparison so that NaN is refused too; a step of exactly 1 fails as
	// well.
	if( !( scaleStepE > 1.0f ) || !std::isfinite( scaleStepE ) ) throw ert_Error( "%s:\nscale step %g is invalid", vgc_RECT_READ_SIG, double( scaleStepE ) );
	return inA;
}

// Places an upright scan window where the reference patch falls in the face image and scores it.
// Each early return of 0 is a neutral vote, but the feature's weight still counts in the
// classifier's sum. With two features of weight 0.5, one returning 0 and the other 0.6, the vote
// is 0.3.
float vgc_RectGenderFeature::evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const
{
	const vpf_Feature& scorerL = patchScorer( featureArrE, vgc_RECT_SIG );
	// The map runs from the reference graph to the face, so its scale tells how much larger the
	// face is than the reference patch.
	const ets_Float2DAlt altL = egp_alt( refGraphE, graphA, ets_RIGID );
	const float angleL = std::atan2( altL.mat.a12, altL.mat.a11 );
	// The root of the determinant is the length scale: a map that doubles both sides has
	// determinant 4 and gives 2. The absolute value keeps a mirrored map from producing NaN.
	const float scaleL = std::sqrt( std::fabs( altL.mat.a11 * altL.mat.a22 - altL.mat.a12 * altL.mat.a21 ) );
	// A face smaller than the reference would need a scale below the scanner's minimum of 1. The
	// negated test also catches NaN.
	if( !( scaleL >= 1.0f ) || !std::isfinite( scaleL ) ) return 0.0f;

	vpf_SatScanner scannerL;
	scannerL.patchWidthE = patchWidthE;
	scannerL.patchHeightE = patchHeightE;
	scannerL.scaleStepE = scaleStepE;
	scannerL.borderWidthE = borderWidthE;
	scannerL.borderHeightE = borderHeightE;
	scannerL.minScaleE = 1.0f;
	scannerL.maxScaleE = -1.0f;

	// the window corner: the translation turned about the patch centre's image by the angle
	const ets_Float2DVec cL = altL * ets_Float2DVec( float( patchWidthE ) / 2.0f, float( patchHeightE ) / 2.0f );
	// The turn changes the direction of this offset but not its length, so the corner keeps its
	// distance from the centre. Without rotation it ends at the translation itself: for scale 2, a
	// 32 x 32 patch and translation (100, 50) the centre is (132, 82), the offset (-32, -32) and
	// the corner (100, 50).
	const float dxL = altL.vec.x - cL.x;
	const float dyL = altL.vec.y - cL.y;
	const float cosL = std::cos( angleL );
	const float sinL = std::sin( angleL );
	float xL = cL.x + cosL * dxL - sinL * dyL;
	float yL = cL.y + sinL * dxL + cosL * dyL;

	const eim_ByteImage* sourceL = &imageA;
	if( useSubimageE )
	{
		// The conversions drop the fraction. At scale 1.5 a border of 5 becomes 7 and a patch
		// width of 32 becomes 48, so the cut-out is 48 + 2 * 7 = 62 pixels wide.
		const int32 bwL = int32( scaleL * float( borderWidthE ) );
		const int32 bhL = int32( scaleL * float( borderHeightE ) );
		const int32 x0L = int32( xL ) - bwL;
		const int32 y0L = int32( yL ) - bhL;
		const int32 wL = int32( scaleL * float( patchWidthE ) ) + 2 * bwL;
		const int32 hL = int32( scaleL * float( patchHeightE ) ) + 2 * bhL;
		// the cut-out is clipped to the face image; a window beyond it scores 0
		const ets_IntRect rectL( std::max( x0L, 0 ), std::max( y0L, 0 ), std::min( x0L + wL, imageA.width() ), std::min( y0L + hL, imageA.height() ) );
		// Clipping can cross the edges over: a window starting right of the image has its left
		// edge beyond its right one, which shows as a width below 1. A window starting at -5 with
		// width 62 just shrinks to the columns 0 to 57.
		if( rectL.width() < 1 || rectL.height() < 1 ) return 0.0f;
		eim_ByteImage cutL;
		cutL.copy( imageA, rectL );
		// The equalised pixels go to the member subE because cutL ends with this block, while
		// sourceL is still read after it.
		eim_HistEqualization().equalize( cutL, subE );
		sourceL = &subE;
		// The corner moves into cut-out coordinates. The clipped origin is subtracted, not x0L and
		// y0L: with x0L at -5 the cut-out begins at column 0 and xL stays as it is.
		xL -= float( rectL.vecMin.x );
		yL -= float( rectL.vecMin.y );
	}
	scannerL.assign( *sourceL, ets_IntRect() );
	if( !scannerL.goTo( ets_Float3DVec( xL, yL, scaleL ) ) ) return 0.0f;
	// The scorer gets a bare pointer and a row length and cannot see the image's limits, so the
	// whole patch must lie inside the work image before the pointer is formed.
	if( scannerL.xE < 0 || scannerL.yE < 0 || scannerL.xE + patchWidthE > scannerL.workWidthE || scannerL.yE + patchHeightE > scannerL.workHeightE ) return 0.0f;
	const uint8* windowL = scannerL.workImageE.data() + scannerL.xE + scannerL.yE * scannerL.workWidthE;
	return vgc_squash( scorerL.activity( windowL, scannerL.workWidthE ) );
}

// ---------------------------------------------------------------- vgc_GaborGenderFeature

namespace
{
	// Side in pixels of the square image the face is warped to; the graph scaling and the sampling
	// distance in evaluate both derive from it.
	const int32 vgc_GABOR_WORK = 128;
	const char* const vgc_GABOR_SIG = "float vgc_GaborGenderFeature::evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const";
	const char* const vgc_GABOR_PREPARE_SIG = "void vgc_GaborGenderFeature::prepare() const";

	// The width is the upper limit because evaluate divides it by both counts in whole numbers.
	// With width 32, 32 levels still give a grid of 1, while 33 would give 0.
	void checkLevels( int32 levelsA, int32 orientationsA, int32 widthA, const char* sigA )
	{
		// no grid points or no tile pixels would divide by zero
		if( levelsA < 1 || orientationsA < 1 || levelsA > widthA || orientationsA > widthA || levelsA > 64 || orientationsA > 64 )
			throw ert_Error( "%s:\n%i levels and %i orientations do not fit patch width %i", sigA, levelsA, orientationsA, widthA );
	}
}

const ebs_ClassId& vgc_GaborGenderFeature::classId() const { return vgc_cid( vgc_GaborGenderFeature_ID ); }

ebs_Object& vgc_GaborGenderFeature::operator=( const ebs_Object& objectA )
{
	vfs_checkAssignable( *this, objectA );
	return operator=( static_cast< const vgc_GaborGenderFeature& >( objectA ) );
}

vgc_GaborGenderFeature& vgc_GaborGenderFeature::operator=( const vgc_GaborGenderFeature& fA )
{
	if( &fA == this ) return *this;
	featureArrE = fA.featureArrE;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	refGraphE = fA.refGraphE;
	levelsE = fA.levelsE;
	orientationsE = fA.orientationsE;
	// The patch buffer and Gabor parameters are not copied, so they must be rebuilt from the new
	// settings before the next evaluation.
	preparedE = false;
	return *this;
}

esm_OutStream& vgc_GaborGenderFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101 );
	if( outA.isText() ) outA.write( "\n" );
	vfs_writeObject( outA, "feature arr = ", featureArrE );
	vfs_writeValue( outA, "patch width = ", patchWidthE );
	vfs_writeValue( outA, "patch height = ", patchHeightE );
	vfs_writeObject( outA, "ref graph = ", refGraphE );
	vfs_writeValue( outA, "levels = ", levelsE );
	vfs_writeValue( outA, "orientations = ", orientationsE );
	return outA;
}

esm_InStream& vgc_GaborGenderFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 101 );
	vfs_readObject( inA, "feature arr =", featureArrE );
	vfs_readValue( inA, "patch width =", patchWidthE );
	vfs_readValue( inA, "patch height =", patchHeightE );
	vfs_readObject( inA, "ref graph =", refGraphE );
	vfs_readValue( inA, "levels =", levelsE );
	vfs_readValue( inA, "orientations =", orientationsE );
	// Without the reset, prepare() would return at once and keep buffers sized for the earlier
	// settings. Calling it here makes a bad stream fail on reading and not at the first face.
	preparedE = false;
	prepare();
	return inA;
}

// Runs from read() and again from evaluate(), which covers objects that were filled by assignment
// or by hand. The flag is set last, so a throw leaves the object unprepared and the next call
// repeats the checks.
void vgc_GaborGenderFeature::prepare() const
{
	if( preparedE ) return;
	checkSide( patchWidthE, "patch width", vgc_GABOR_PREPARE_SIG );
	checkSide( patchHeightE, "patch height", vgc_GABOR_PREPARE_SIG );
	checkLevels( levelsE, orientationsE, patchWidthE, vgc_GABOR_PREPARE_SIG );
	patchE.assign( size_t( patchWidthE ) * size_t( patchHeightE ), 0 );
	// The last four arguments are fixed here; the log-loss feature passes its maximum, factor,
	// sigma and precision fields in the same places.
	paramE.init( levelsE, orientationsE, 1.4, 0.8333, 4.63, 6.0 );
	preparedE = true;
}

// Samples Gabor jets on a regular grid of the normalised face and sorts their amplitudes into a
// grey patch with one tile per pair of level and orientation. Levels run across, orientations run
// down, and inside a tile the pixels keep the order of the grid.
float vgc_GaborGenderFeature::evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const
{
	prepare();
	const vpf_Feature& scorerL = patchScorer( featureArrE, vgc_GABOR_SIG );
	// A copy, because the steps below move and scale the graph while refGraphE must stay as
	// configured.
	egp_SpatialGraph targetL = refGraphE;
	const ets_Float3DVec centreL = targetL.center( 0xFFFFFFFFu );
	// The centre goes to the origin first, so that scaling about the origin leaves it in place,
	// and then to the middle of the work image. With patch width 32 the factor is 4, and a node 5
	// to the right of the centre lands at x = 64 + 20 = 84.
	targetL.translate( ets_Float3DVec( -centreL.x, -centreL.y, 0.0f ) );
	targetL.scale( float( vgc_GABOR_WORK ) / float( patchWidthE ), ets_Float3DVec( 0, 0, 0 ), 0xFFFFFFFFu );
	targetL.translate( ets_Float3DVec( vgc_GABOR_WORK / 2, vgc_GABOR_WORK / 2, 0.0f ) );
	normalise( imageA, graphA, targetL, vgc_GABOR_WORK, workE );

	egc_APhSpcCueImg cueImageL;
	cueImageL.init( workE, paramE );
	// With width 32, 8 levels and 8 orientations, the grid and the tiles both have side 4 and the
	// spacing is 32, so the samples lie at 16, 48, 80 and 112.
	const int32 gL = patchWidthE / levelsE;
	const int32 tL = patchWidthE / orientationsE;
	const int32 spacingL = vgc_GABOR_WORK / gL;
	// The loop below can skip pixels and does not reach them all when the divisions leave a
	// remainder; without clearing, these would show the previous face.
	std::fill( patchE.begin(), patchE.end(), uint8( 0 ) );
	// Staying below gL keeps the samples inside the work image; staying below tL keeps
	// neighbouring tiles from overwriting each other.
	const int32 sideL = std::min( gL, tL );
	for( int32 yL = 0; yL < sideL; yL++ )
		for( int32 xL = 0; xL < sideL; xL++ )
		{
			const egc_APhCue& jetL = static_cast< const egc_APhCue& >(
				cueImageL.cue( float( spacingL / 2 + spacingL * xL ), float( spacingL / 2 + spacingL * yL ) ) );
			for( int32 lL = 0; lL < levelsE; lL++ )
				for( int32 oL = 0; oL < orientationsE; oL++ )
				{
					// With tiles of side 4 and 8 orientations, level 3, orientation 1 and grid
					// point (2, 0) give pixel (14, 4) and coefficient 3 * 8 + 1 = 25.
					const int32 pxL = tL * lL + xL;
					const int32 pyL = tL * oL + yL;
					const int32 kL = lL * orientationsE + oL;
					// The tile layout follows the width alone, so rows can run past a lower patch
					// height; the jet may also hold fewer coefficients than expected.
					if( pxL >= patchWidthE || pyL >= patchHeightE || kL >= jetL.size() ) continue;
					const float vL = jetL[ kL ].abs * 255.0f;
					// Clamped before the conversion, since a float outside the byte range has no
					// defined result there. An amplitude of 0.5 becomes 127, 1 or more becomes
					// 255, and NaN fails both comparisons and becomes 0.
					patchE[ size_t( pyL ) * size_t( patchWidthE ) + size_t( pxL ) ] = uint8( vL >= 255.0f ? 255.0f : ( vL > 0.0f ? vL : 0.0f ) );
				}
		}
	return vgc_squash( scorerL.activity( patchE.data(), patchWidthE ) );
}

// ---------------------------------------------------------------- vgc_LogLossGaborFeature

namespace
{
	const char* const vgc_LOGLOSS_PREPARE_SIG = "void vgc_LogLossGaborFeature::prepare() const";
}

const ebs_ClassId& vgc_LogLossGaborFeature::classId() const { return vgc_cid( vgc_LogLossGaborFeature_ID ); }

ebs_Object& vgc_LogLossGaborFeature::operator=( const ebs_Object& objectA )
{
	vfs_checkAssignable( *this, objectA );
	return operator=( static_cast< const vgc_LogLossGaborFeature& >( objectA ) );
}

vgc_LogLossGaborFeature& vgc_LogLossGaborFeature::operator=( const vgc_LogLossGaborFeature& fA )
{
	if( &fA == this ) return *this;
	featureDimensionE = fA.featureDimensionE;
	featureIndicesE = fA.featureIndicesE;
	featureWeightsE = fA.featureWeightsE;
	gaborLocationsE = fA.gaborLocationsE;
	refGraphE = fA.refGraphE;
	levelsE = fA.levelsE;
	orientationsE = fA.orientationsE;
	maximumE = fA.maximumE;
	factorE = fA.factorE;
	sigmaE = fA.sigmaE;
	precisionE = fA.precisionE;
	workSizeE = fA.workSizeE;
	scoreAdjustFactorE = fA.scoreAdjustFactorE;
	// Neither the amplitude buffer nor the Gabor parameters are copied; the next prepare()
	// rebuilds them and tests the copied settings.
	preparedE = false;
	return *this;
}

esm_OutStream& vgc_LogLossGaborFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "\n" );
	vfs_writeValue( outA, "feature dimension = ", featureDimensionE );
	vfs_writeObject( outA, "feature indices = ", featureIndicesE );
	vfs_writeObject( outA, "feature weights = ", featureWeightsE );
	vfs_writeObject( outA, "gabor locations = ", gaborLocationsE );
	vfs_writeObject( outA, "ref graph = ", refGraphE );
	vfs_writeValue( outA, "levels = ", levelsE );
	vfs_writeValue( outA, "orientations = ", orientationsE );
	vfs_writeValue( outA, "maximum = ", maximumE );
	vfs_writeValue( outA, "factor = ", factorE );
	vfs_writeValue( outA, "sigma = ", sigmaE );
	vfs_writeValue( outA, "precision = ", precisionE );
	vfs_writeValue( outA, "work size = ", workSizeE );
	vfs_writeValue( outA, "score adjust factor = ", scoreAdjustFactorE );
	return outA;
}

esm_InStream& vgc_LogLossGaborFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	vfs_readValue( inA, "feature dimension =", featureDimensionE );
	vfs_readObject( inA, "feature indices =", featureIndicesE );
	vfs_readObject( inA, "feature weights =", featureWeightsE );
	vfs_readObject( inA, "gabor locations =", gaborLocationsE );
	vfs_readObject( inA, "ref graph =", refGraphE );
	vfs_readValue( inA, "levels =", levelsE );
	vfs_readValue( inA, "orientations =", orientationsE );
	vfs_readValue( inA, "maximum =", maximumE );
	vfs_readValue( inA, "factor =", factorE );
	vfs_readValue( inA, "sigma =", sigmaE );
	vfs_readValue( inA, "precision =", precisionE );
	vfs_readValue( inA, "work size =", workSizeE );
	vfs_readValue( inA, "score adjust factor =", scoreAdjustFactorE );
	preparedE = false;
	prepare();
	return inA;
}

// Does the index checks once for the model, so that evaluate() can address ampE without testing
// each access.
void vgc_LogLossGaborFeature::prepare() const
{
	if( preparedE ) return;
	checkSide( workSizeE, "work size", vgc_LOGLOSS_PREPARE_SIG );
	if( levelsE < 1 || orientationsE < 1 || levelsE > 64 || orientationsE > 64 )
		throw ert_Error( "%s:\n%i levels and %i orientations are invalid", vgc_LOGLOSS_PREPARE_SIG, levelsE, orientationsE );
	// The first factor is widened so that the whole product is formed in 64 bits. For 10
	// locations, 5 levels and 8 orientations the feature dimension must be exactly 400.
	const int64 nL = int64( gaborLocationsE.size() ) * levelsE * orientationsE;
	if( int64( featureDimensionE ) != nL ) throw ert_Error( "%s:\nvgc_LogLossGaborFeature:: parameters dimension do not match\n", vgc_LOGLOSS_PREPARE_SIG );
	if( featureIndicesE.size() != featureWeightsE.size() )
		throw ert_Error( "%s:\nvgc_LogLossGaborFeature:: featureIndicesE.size() != featureWeightsE.size() \n", vgc_LOGLOSS_PREPARE_SIG );
	for( int32 iL = 0; iL < featureIndicesE.size(); iL++ )
	{
		const ets_Int2DVec& pL = featureIndicesE[ iL ];
		// The first index must name an amplitude. The second may also be -1, which evaluate()
		// takes as "no second factor".
		if( pL.x < 0 || pL.x >= nL || pL.y < -1 || pL.y >= nL )
			throw ert_Error( "%s:\nvgc_LogLossGaborFeature:: featureIndicesE contains invalid index\n", vgc_LOGLOSS_PREPARE_SIG );
	}
	paramE.init( levelsE, orientationsE, maximumE, factorE, sigmaE, precisionE );
	ampE.assign( size_t( nL ), 0.0f );
	preparedE = true;
}

// Collects the amplitudes at the configured locations into one vector and returns a weighted sum
// over single amplitudes and products of two.
float vgc_LogLossGaborFeature::evaluate( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA ) const
{
	prepare();
	// The reference graph is used as it is, without the centring and scaling of the tiled feature,
	// so it and the Gabor locations must be given in pixels of the work image.
	normalise( imageA, graphA, refGraphE, workSizeE, workE );
	egc_APhSpcCueImg cueImageL;
	cueImageL.init( workE, paramE );
	const int32 perL = levelsE * orientationsE;
	for( int32 iL = 0; iL < gaborLocationsE.size(); iL++ )
	{
		const egc_APhCue& jetL = static_cast< const egc_APhCue& >( cueImageL.cue( gaborLocationsE[ iL ].x, gaborLocationsE[ iL ].y ) );
		// The amplitudes lie location by location: with 40 per location, coefficient 5 of location
		// 2 goes to 85. Those a jet lacks are set to 0, or the value of the previous face would
		// remain.
		for( int32 kL = 0; kL < perL; kL++ ) ampE[ size_t( iL * perL + kL ) ] = kL < jetL.size() ? jetL[ kL ].abs : 0.0f;
	}
	double sL = 0.0;
	for( int32 iL = 0; iL < featureIndicesE.size(); iL++ )
	{
		const ets_Int2DVec& pL = featureIndicesE[ iL ];
		// With amplitude 0.5 at index 3 and 0.4 at index 7, the pair (3, -1) of weight 2 adds 1.0
		// and the pair (3, 7) of the same weight adds 0.4.
		const double secondL = pL.y == -1 ? 1.0 : double( ampE[ size_t( pL.y ) ] );
		sL += double( featureWeightsE[ iL ] ) * double( ampE[ size_t( pL.x ) ] ) * secondL;
	}
	return float( sL * double( scoreAdjustFactorE ) );
}

// ---------------------------------------------------------------- vgc_Classifier

namespace
{
	const char* const vgc_CLASSIFIER_SIG = "void vgc_Classifier::inProcess() const";
	const char* const vgc_VCL_SIG = "void vgc_VclClassifier::inProcess() const";

	// Guards the cast to vgc_GenderFeature in inProcess; a new feature class has to be added here
	// or its vote is skipped.
	bool isGenderFeature( const ebs_Object& objectA )
	{
		return objectA.isKindOf( vgc_cid( vgc_RectGenderFeature_ID ) ) || objectA.isKindOf( vgc_cid( vgc_GaborGenderFeature_ID ) ) ||
		       objectA.isKindOf( vgc_cid( vgc_LogLossGaborFeature_ID ) );
	}

	// Returns a reference into the carrier, so it is valid only as long as the carrier keeps that
	// item.
	const eim_ByteImage& carrierImage( const epi_CommonDCR& dcrA, const char* sigA )
	{
		if( !dcrA.contains( epi_MAIN_BYTE_IMAGE ) || !dcrA.get( epi_MAIN_BYTE_IMAGE ).isKindOf( eim_cid( eim_ByteImage_ID ) ) )
			throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE missing in dcr", sigA );
		return static_cast< const eim_ByteImage& >( dcrA.get( epi_MAIN_BYTE_IMAGE ) );
	}
}

const ebs_ClassId& vgc_Classifier::classId() const { return vgc_cid( vgc_Classifier_ID ); }

ebs_Object& vgc_Classifier::operator=( const ebs_Object& objectA )
{
	vfs_checkAssignable( *this, objectA );
	return operator=( static_cast< const vgc_Classifier& >( objectA ) );
}

vgc_Classifier& vgc_Classifier::operator=( const vgc_Classifier& mA )
{
	if( &mA == this ) return *this;
	epi_Module::copy( mA );
	genderFeatureArrE = mA.genderFeatureArrE;
	weightArrE = mA.weightArrE;
	// The sum is formed anew from the copied weights. If the source was not prepared, the flag
	// says so and inProcess() prepares the copy.
	weightSumE = 0.0f;
	for( int32 iL = 0; iL < weightArrE.size(); iL++ ) weightSumE += weightArrE[ iL ];
	preparedE = mA.preparedE;
	return *this;
}

esm_OutStream& vgc_Classifier::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "\n" );
	vfs_writeObject( outA, "gender feature arr = ", genderFeatureArrE );
	vfs_writeObject( outA, "weight arr = ", weightArrE );
	return outA;
}

esm_InStream& vgc_Classifier::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100 );
	vfs_readObject( inA, "gender feature arr =", genderFeatureArrE );
	vfs_readObject( inA, "weight arr =", weightArrE );
	preparedE = false;
	prepare();
	return inA;
}

void vgc_Classifier::prepare()
{
	if( preparedE ) return;
	const int32 nL = genderFeatureArrE.size();
	if( weightArrE.size() != nL )
	{
		// When the counts differ, the given weights are dropped for equal ones, 0.25 each for four
		// features. They replace weightArrE, so a later write() stores them.
		weightArrE.size( nL );
		weightArrE.fill( nL > 0 ? 1.0f / float( nL ) : 0.0f );
	}
	weightSumE = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) weightSumE += weightArrE[ iL ];
	preparedE = true;
}

void vgc_Classifier::inProcess() const
{
	if( !commonDCRE.contains( epi_MAIN_SPATIAL_GRAPH ) )
		throw ert_Error( "%s:\nGraph missing!\nThis module should be placed behind a landmarker module.\n", vgc_CLASSIFIER_SIG );
	// prepare() changes the weights and so is not const; the call is needed here for modules that
	// were not filled by read().
	const_cast< vgc_Classifier* >( this )->prepare();
	const eim_ByteImage& imageL = carrierImage( commonDCRE, vgc_CLASSIFIER_SIG );
	const egp_SpatialGraph& graphL = commonDCRE.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	double sL = 0.0;
	for( int32 iL = 0; iL < genderFeatureArrE.size(); iL++ )
	{
		const ebs_Object* fL = genderFeatureArrE[ iL ].ptr();
		// A skipped entry adds nothing to the sum while its weight stays in weightSumE, which
		// draws the result towards undecided.
		if( fL == nullptr || !isGenderFeature( *fL ) ) continue;
		sL += double( weightArrE[ iL ] ) * double( static_cast< const vgc_GenderFeature& >( *fL ).evaluate( imageL, graphL ) );
	}
	// weights that sum to nothing leave the vote undecided
	const float vL = weightSumE != 0.0f ? float( sL / double( weightSumE ) ) : 0.0f;
	// Maps a vote from -1 to 1 onto two values that add up to 1: 0.2 gives 0.4 for class 1 and 0.6
	// for class 2, and 0 gives 0.5 for both.
	writeClassInfo( commonDCRE, ( 1.0f - vL ) * 0.5f, ( vL + 1.0f ) * 0.5f );
}

// ---------------------------------------------------------------- vgc_VclClassifier

const ebs_ClassId& vgc_VclClassifier::classId() const { return vgc_cid( vgc_VclClassifier_ID ); }

ebs_Object& vgc_VclClassifier::operator=( const ebs_Object& objectA )
{
	vfs_checkAssignable( *this, objectA );
	return operator=( static_cast< const vgc_VclClassifier& >( objectA ) );
}

vgc_VclClassifier& vgc_VclClassifier::operator=( const vgc_VclClassifier& mA )
{
	if( &mA == this ) return *this;
	epi_Module::copy( mA );
	binClassifierE = mA.binClassifierE;
	classTypeE = mA.classTypeE;
	passColorImageE = mA.passColorImageE;
	return *this;
}

esm_OutStream& vgc_VclClassifier::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "bin classifier =   ", binClassifierE );
	vfs_writeValue( outA, "class type =       ", classTypeE );
	vfs_writeValue( outA, "pass color image = ", passColorImageE );
	return outA;
}

esm_InStream& vgc_VclClassifier::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfs_readRef( inA, "bin classifier =", binClassifierE );
	vfs_readValue( inA, "class type =", classTypeE );
	vfs_readValue( inA, "pass color image =", passColorImageE );
	return inA;
}

void vgc_VclClassifier::loadFileRefs()
{
	// The classifier is optional until inProcess() runs, so an empty reference is simply passed
	// over here.
	if( !binClassifierE.isEmpty() ) binClassifierE->loadFileRefs();
}

void vgc_VclClassifier::freeWorkMemory()
{
	if( !binClassifierE.isEmpty() ) binClassifierE->freeWorkMemory();
}

void vgc_VclClassifier::inProcess() const
{
	if( binClassifierE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vgc_VCL_SIG );
	// The attached object can be of another class, since read() does not test it; the cast below
	// depends on this check.
	if( !binClassifierE->isKindOf( vcl_classIdArrG[ vcl_BinClassifier_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nincorrect classifier attached (%s); must be vcl_BinClassifier", vgc_VCL_SIG, binClassifierE->classId().nameE );
	if( !commonDCRE.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:\nepi_MAIN_SPATIAL_GRAPH missing in dcr", vgc_VCL_SIG );
	const vcl_BinClassifier& cL = static_cast< const vcl_BinClassifier& >( *binClassifierE.ptr() );
	const egp_SpatialGraph& graphL = commonDCRE.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	const eim_ByteImage& greyL = carrierImage( commonDCRE, vgc_VCL_SIG );
	float sL = 0.0f;
	// Colour is used only if it is switched on and the carrier holds a UV image of the right
	// class. Otherwise the grey image is used without an error.
	if( passColorImageE && commonDCRE.contains( epi_MAIN_UV_IMAGE ) && commonDCRE.get( epi_MAIN_UV_IMAGE ).isKindOf( eim_cid( eim_UVByteImage_ID ) ) )
	{
		eim_SegmLCByteImage colourL;
		// The composite receives newly made image objects, not the carrier's own.
		colourL.imagePtr( ebs_ObjectPtr( ert_handOver( new eim_ByteImage( greyL ) ) ),
		                  ebs_ObjectPtr( ert_handOver( new eim_UVByteImage( static_cast< const eim_UVByteImage& >( commonDCRE.get( epi_MAIN_UV_IMAGE ) ) ) ) ) );
		colourL.determineLog2SizeRatio();
		sL = cL.process( colourL, graphL );
	}
	else
	{
		eim_ByteImage imageL( greyL );
		sL = cL.process( imageL, graphL );
	}
	// The classifier's score counts for the class named by classTypeE, and any value but 2 is
	// treated as class 1. With type 2 a score of 0.8 becomes 0.2, so class 1 gets 0.2 and class 2
	// gets 0.8.
	if( classTypeE == 2 ) sL = 1.0f - sL;
	writeClassInfo( commonDCRE, sL, 1.0f - sL );
}
