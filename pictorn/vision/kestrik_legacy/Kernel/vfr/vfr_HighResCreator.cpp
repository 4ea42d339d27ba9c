/*
 * Turns a face image into one vector of local frequency content, built from square patches around
 * chosen nodes of a reference graph. The reference is scaled to a fixed eye distance, the image is
 * brought into its frame, and each patch is faded, standardized and Fourier transformed; the
 * samples inside a ring of frequencies become that patch's part of the vector. A second use of the
 * same spectra is an average radial profile, whose likeness to a stored one becomes the returned
 * confidence. Processing works in member buffers that each call overwrites, so one creator can
 * serve only one call at a time.
 */
#include "vfr_HighResCreator.h"

#include <algorithm>
#include <cmath>

#include "egp_Alignment.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"
#include "vfr_Utilities.h"

namespace
{
	const int32 vfr_HIGH_RES_VERSION = 102;
	const char* const vfr_HIGH_RES_SIG = "float vfr_HighResFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const vfr_HIGH_RES_READ_SIG = "esm_InStream& vfr_HighResFeatureVectorCreator::read( esm_InStream& inA )";
	const int32 vfr_HIGH_RES_COLUMN = 20;
	// the Fourier transform takes squares whose side is a power of two from 8 on
	const int32 vfr_MIN_PATCH = 8, vfr_MAX_PATCH = 1024;

	void checkPatchWidth( int32 widthA, const char* sigA )
	{
		// A power of two has a single bit set, so clearing its lowest bit leaves 0: 32 & 31 is 0,
		// while 48 & 47 is 32. The range test comes first and rules out 0 and negative widths,
		// which the bit test alone would not.
		if( widthA < vfr_MIN_PATCH || widthA > vfr_MAX_PATCH || ( widthA & ( widthA - 1 ) ) != 0 )
			throw ert_Error( "%s:\npatch width %i is no power of two from %i to %i", sigA, widthA, vfr_MIN_PATCH, vfr_MAX_PATCH );
	}

	/** the radius of spectrum sample (x, y) from (h, h), in single precision */
	float radius( int32 hA, int32 xA, int32 yA )
	{
		const float dyL = float( hA - yA ), dxL = float( hA - xA );
		return std::sqrt( dyL * dyL + dxL * dxL );
	}
}

// With these defaults the band covers radii from about 2.5 to 7.6 samples of a 32 sample wide
// spectrum.
vfr_HighResFeatureVectorCreator::vfr_HighResFeatureVectorCreator()
	: eyeDistanceE( 100.0f ), patchWidthE( 32 ), patchBitE( 12 ), warpImageE( true ), fMinE( 0.5f ), fMaxE( 1.5f ), normalizeVectorE( true ), confFermiFactorE( 1.0f )
{
}

vfr_HighResFeatureVectorCreator::vfr_HighResFeatureVectorCreator( const vfr_HighResFeatureVectorCreator& creatorA ) : ert_RefCounter(), vfr_FeatureVectorCreator()
{
	operator=( creatorA );
}

const ebs_ClassId& vfr_HighResFeatureVectorCreator::classId() const { return vfr_classIdArrG[ vfr_HighResFeatureVectorCreator_ID & 0xFFF ]; }

ebs_Object& vfr_HighResFeatureVectorCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_HighResFeatureVectorCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_HighResFeatureVectorCreator& >( objectA ) );
}

vfr_HighResFeatureVectorCreator& vfr_HighResFeatureVectorCreator::operator=( const vfr_HighResFeatureVectorCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	refGraphE = creatorA.refGraphE;
	eyeDistanceE = creatorA.eyeDistanceE;
	patchWidthE = creatorA.patchWidthE;
	patchBitE = creatorA.patchBitE;
	warpImageE = creatorA.warpImageE;
	fMinE = creatorA.fMinE;
	fMaxE = creatorA.fMaxE;
	normalizeVectorE = creatorA.normalizeVectorE;
	vectorMapE = creatorA.vectorMapE;
	frqProfileVecE = creatorA.frqProfileVecE;
	confFermiFactorE = creatorA.confFermiFactorE;
	return *this;
}

// The order of fields and the labels must match read(). A new field needs a higher version number
// and a version test there.
esm_OutStream& vfr_HighResFeatureVectorCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfr_HIGH_RES_VERSION, true );
	vfr_label( outA, "ref graph =", vfr_HIGH_RES_COLUMN, true );
	refGraphE.write( outA );
	vfr_label( outA, "eye distance =", vfr_HIGH_RES_COLUMN );
	outA.write( eyeDistanceE );
	vfr_label( outA, "patch width =", vfr_HIGH_RES_COLUMN );
	outA.write( patchWidthE );
	vfr_label( outA, "patch bit =", vfr_HIGH_RES_COLUMN );
	outA.write( patchBitE );
	vfr_label( outA, "warp image =", vfr_HIGH_RES_COLUMN );
	outA.write( warpImageE );
	vfr_label( outA, "f min =", vfr_HIGH_RES_COLUMN );
	outA.write( fMinE );
	vfr_label( outA, "f max =", vfr_HIGH_RES_COLUMN );
	outA.write( fMaxE );
	vfr_label( outA, "normalize vector =", vfr_HIGH_RES_COLUMN );
	outA.write( normalizeVectorE );
	vfr_label( outA, "vector map =", vfr_HIGH_RES_COLUMN );
	vectorMapE.write( outA );
	vfr_label( outA, "frq profile vec =", vfr_HIGH_RES_COLUMN );
	frqProfileVecE.write( outA );
	vfr_label( outA, "conf fermi factor =", vfr_HIGH_RES_COLUMN );
	outA.write( confFermiFactorE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_HighResFeatureVectorCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_HIGH_RES_VERSION, true );
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_HIGH_RES_READ_SIG );
	vfr_expect( inA, "eye distance =" );
	inA.read( eyeDistanceE );
	vfr_expect( inA, "patch width =" );
	inA.read( patchWidthE );
	checkPatchWidth( patchWidthE, vfr_HIGH_RES_READ_SIG );
	vfr_expect( inA, "patch bit =" );
	inA.read( patchBitE );
	// Version 102 added this flag and version 101 the frequency profile with its factor. Older
	// streams leave the members concerned at the values they already have.
	if( versionL >= 102 )
	{
		vfr_expect( inA, "warp image =" );
		inA.read( warpImageE );
	}
	vfr_expect( inA, "f min =" );
	inA.read( fMinE );
	vfr_expect( inA, "f max =" );
	inA.read( fMaxE );
	vfr_expect( inA, "normalize vector =" );
	inA.read( normalizeVectorE );
	vfr_expect( inA, "vector map =" );
	vectorMapE.read( inA );
	vfr_checkVectorMapRef( vectorMapE, vfr_HIGH_RES_READ_SIG );
	if( versionL >= 101 )
	{
		vfr_expect( inA, "frq profile vec =" );
		frqProfileVecE.read( inA );
		vfr_expect( inA, "conf fermi factor =" );
		inA.read( confFermiFactorE );
	}
	return inA;
}

bool vfr_HighResFeatureVectorCreator::patchNode( const egp_SpatialNode& nodeA ) const
{
	// -1 selects all nodes; other values outside 0 to 31 select none, which also keeps the shift
	// within the 32 bits of the field. The default 12 tests the bit with value 4096.
	return patchBitE == -1 || ( patchBitE >= 0 && patchBitE < 32 && ( ( uint32( nodeA.groupBFE ) >> patchBitE ) & 1u ) != 0 );
}

int32 vfr_HighResFeatureVectorCreator::bandSize() const
{
	// Limits are angles per pixel, with pi at radius hwL: for a width of 32, 0.5 / pi * 16 is
	// about 2.55. The lower limit belongs to the band, the upper does not. Loops, limits and
	// rounding must stay the same as in process(), which sizes the vector with this count and
	// throws if it collects a different number.
	const int32 hwL = patchWidthE / 2;
	const float rMinL = float( double( fMinE ) / M_PI * hwL ), rMaxL = float( double( fMaxE ) / M_PI * hwL );
	int32 mL = 0;
	for( int32 yL = 0; yL < hwL; yL++ )
		for( int32 xL = 0; xL < patchWidthE; xL++ )
		{
			const float rL = radius( hwL, xL, yL );
			if( rL >= rMinL && rL < rMaxL ) mL++;
		}
	return mL;
}

float vfr_HighResFeatureVectorCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	const char* const sigL = vfr_HIGH_RES_SIG;
	const eim_ByteImage& imageL = vfr_byteImage( imageA, sigL );
	checkPatchWidth( patchWidthE, sigL );
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nreference graph is missing", sigL );
	// Works on a copy, since scaling and shifting below must not change the reference graph
	// itself.
	workGraphE = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	const float eL = vfr_eyeDistance( workGraphE );
	if( eL == -1.0f ) throw ert_Error( "%s:\nreference graph has no eye nodes", sigL );
	// Written as a negated comparison so that a distance that is not a number is refused as well.
	// It also protects the division that follows: a reference distance of 50 and a wanted one of
	// 100 scale the graph by 2.
	if( !( eL > 0.0f ) ) throw ert_Error( "%s:\nreference graph has both eye nodes at one position", sigL );
	vfr_scaleAboutMean( workGraphE, eyeDistanceE / eL );

	// the bounding rectangle of the patch nodes
	const int32 pwL = patchWidthE, hwL = pwL / 2;
	int32 nL = 0;
	float x0L = 0, y0L = 0, x1L = 0, y1L = 0;
	for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
	{
		const egp_SpatialNode& sL = workGraphE.node( iL );
		if( !patchNode( sL ) ) continue;
		// The first patch node sets all four bounds; starting from 0 would pull the rectangle
		// towards the origin.
		x0L = nL == 0 ? sL.posE.x : std::min( x0L, sL.posE.x );
		y0L = nL == 0 ? sL.posE.y : std::min( y0L, sL.posE.y );
		x1L = nL == 0 ? sL.posE.x : std::max( x1L, sL.posE.x );
		y1L = nL == 0 ? sL.posE.y : std::max( y1L, sL.posE.y );
		nL++;
	}
	// Half a patch is added on every side: nodes spanning 120 x 90 pixels with patches of 32 need
	// 152 x 122. The size is checked in double before the conversion to int32, where a huge value
	// would be undefined.
	const double wdL = double( x1L - x0L ) + pwL, hdL = double( y1L - y0L ) + pwL;
	// the working image is sized from the reference and the eye distance: no plausible setting exceeds the limit
	if( !( wdL <= 4096.0 && hdL <= 4096.0 ) ) throw ert_Error( "%s:\nworking image of %g x %g pixels is too large", sigL, wdL, hdL );
	const int32 wL = int32( x1L - x0L ) + pwL, hL = int32( y1L - y0L ) + pwL;
	if( warpImageE )
	{
		// In this branch the image is bent to fit the reference: the mean of all nodes, patch
		// nodes or not, goes to the image centre, and the map from the reference to the face's
		// landmarks tells where each pixel is fetched. The patch nodes stay at their reference
		// positions.
		double mxL = 0.0, myL = 0.0;
		for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
		{
			mxL += workGraphE.node( iL ).posE.x;
			myL += workGraphE.node( iL ).posE.y;
		}
		const int32 cntL = std::max( workGraphE.nodeCount(), 1 );
		vfr_translate( workGraphE, float( wL / 2 - mxL / cntL ), float( hL / 2 - myL / cntL ) );
		egp_rbfMap( workGraphE, graphA, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		workImageE.warpInverse( imageL, mapE, wL, hL );
	}
	else
	{
		const int32 sL = wL + hwL;
		// In this branch the image is only aligned as a whole and the patch nodes move instead.
		// For patches of 32 the outermost nodes start 24 pixels from the left and top edges: 16
		// for half a patch and 8 to spare for that movement.
		const float aL = float( pwL + hwL ) / 2.0f;
		vfr_translate( workGraphE, aL - x0L, aL - y0L );
		const ets_Float2DAlt altL = egp_alt( graphA, workGraphE, ets_RIGID_MIRROR );
		workImageE.warp( imageL, altL, sL, sL );
		inputE = graphA;
		// The landmarks get the same transform as the image, so they still mark the same facial
		// points in it. The map from the reference to them then carries the patch nodes onto this
		// face.
		for( int32 iL = 0; iL < inputE.nodeCount(); iL++ )
		{
			ets_Float3DVec& pL = inputE.node( iL ).posE;
			const ets_Float2DVec qL = altL * ets_Float2DVec( pL.x, pL.y );
			pL.x = qL.x;
			pL.y = qL.y;
		}
		egp_rbfMap( workGraphE, inputE, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		vfr_mapNodes( workGraphE, mapE );
	}

	// An empty stored profile turns the confidence estimate off. The sums have to start from 0
	// because the buffers still hold the previous call's values.
	const int32 binsL = frqProfileVecE.size();
	profileSumE.size( binsL );
	profileCountE.size( binsL );
	for( int32 bL = 0; bL < binsL; bL++ )
	{
		profileSumE[ bL ] = 0.0;
		profileCountE[ bL ] = 0;
	}
	const int32 mL = bandSize();
	// Each patch owns mL consecutive values, in the order of the nodes in the graph. Without patch
	// nodes the vector is empty.
	vecA.size( mL * nL );
	const float rMinL = float( double( fMinE ) / M_PI * hwL ), rMaxL = float( double( fMaxE ) / M_PI * hwL );
	int32 atL = 0;
	for( int32 iL = 0; iL < workGraphE.nodeCount(); iL++ )
	{
		const egp_SpatialNode& sL = workGraphE.node( iL );
		if( !patchNode( sL ) ) continue;
		// Patches are cut at whole pixels, which puts the node at sample (hwL, hwL) of its patch.
		const int32 xL = int32( std::lround( sL.posE.x ) ), yL = int32( std::lround( sL.posE.y ) );
		patchE.copy( workImageE, ets_IntRect( xL - hwL, yL - hwL, xL + hwL, yL + hwL ) );
		// The order matters: standardizing uses the values after fading, and the transform treats
		// the patch as periodic, so hard borders would show up as frequencies of their own.
		vfr_fadeToMean( patchE );
		vfr_standardize( patchE );
		fftE.trafo( patchE, spectrumE );
		const float* fL = spectrumE.data();
		localE.size( mL );
		int32 kL = 0;
		for( int32 vL = 0; vL < hwL; vL++ )
			for( int32 uL = 0; uL < pwL; uL++ )
			{
				// Weighting with the radius lifts the high frequencies, which are weak in natural
				// images. For a width of 32, u = 16 and v = 15 read row 31, column 0 of the
				// transform, at radius 1.
				const float rL = radius( hwL, uL, vL );
				// the transform puts frequency 0 at (0, 0): the sample of the centred spectrum at (u, v)
				const float valueL = rL * fL[ ( ( vL + hwL ) % pwL ) * pwL + ( uL + hwL ) % pwL ];
				if( rL >= rMinL && rL < rMaxL )
				{
					if( kL >= mL ) throw ert_Error( "%s:\nvector size error", sigL );
					localE[ kL++ ] = valueL;
				}
				if( binsL > 0 )
				{
					// Samples outside the band count here too. Corner radii exceed hwL and are
					// held in the last bin: with 16 bins and hwL = 16, radius 22.6 rounds to 23
					// and goes to bin 15.
					const int32 bL = std::min( int32( std::lround( double( rL ) * binsL / hwL ) ), binsL - 1 );
					profileSumE[ bL ] += valueL;
					profileCountE[ bL ]++;
				}
			}
		localE.size( kL );
		// Normalizing patch by patch keeps one with strong contrast in the band from dominating
		// the others.
		localE.normalize();
		if( atL + kL > vecA.size() ) throw ert_Error( "%s:\nvector size error", sigL );
		std::copy( localE.data(), localE.data() + localE.size(), vecA.data() + atL );
		atL += localE.size();
	}
	if( atL != vecA.size() ) throw ert_Error( "%s:\nvector size error", sigL );

	float confL = 1.0f;
	if( binsL > 0 )
	{
		ets_FloatVec profileL( binsL );
		// A bin that no sample fell into counts as 0 instead of dividing by 0; this happens when
		// there are more bins than distinct radii.
		for( int32 bL = 0; bL < binsL; bL++ ) profileL[ bL ] = profileCountE[ bL ] > 0 ? float( profileSumE[ bL ] / profileCountE[ bL ] ) : 0.0f;
		profileL.normalize();
		double dotL = 0.0, normL = 0.0;
		for( int32 bL = 0; bL < binsL; bL++ )
		{
			dotL += double( profileL[ bL ] ) * frqProfileVecE[ bL ];
			normL += double( frqProfileVecE[ bL ] ) * frqProfileVecE[ bL ];
		}
		// Dividing by the length of the stored profile means it need not be normalized. A profile
		// of zeros gives 0.
		const double cL = normL > 0.0 ? dotL / std::sqrt( normL ) : 0.0;
		// The logistic curve maps the match to a value between 0 and 1: with factor 1, a match of
		// 1 gives about 0.73 and a match of 0 gives 0.5. A larger factor makes the curve steeper.
		confL = float( 1.0 / ( 1.0 + std::exp( -cL * double( confFermiFactorE ) ) ) );
	}
	// Normalization comes before the vector map, so the map receives the normalized vector and its
	// output is not normalized again here.
	if( normalizeVectorE ) vecA.normalize();
	vfr_applyVectorMap( vectorMapE, vecA, sigL );
	return confL;
}
