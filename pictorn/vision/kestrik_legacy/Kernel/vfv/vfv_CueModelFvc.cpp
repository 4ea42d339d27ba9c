/*
 * Turns a face image and its landmark graph into a feature vector by sampling the image at the
 * cues of a 3D cue model. A process call checks its input, centres and scales the reference graph,
 * makes a working image, fits pose and residual map to the landmarks in it, then samples, weights
 * and appends cue after cue before the final vector map is applied. Two creators warp the face
 * upright and blend each cue with its mirror twin; the third crops the face and shrinks it by a
 * whole factor. The process methods are const but keep their working state in members, so one
 * object serves one call at a time.
 */
#include "vfv_CueModelFvc.h"

#include <cfloat>
#include <cmath>

#include "ebs_Init.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "vde_Pose.h"
#include "esm_Fields.h"
#include "vfv_Init.h"

using namespace esm_fields;

namespace
{
	// The low 12 bits of a class id are its index in the module's class table.
	const ebs_ClassId& cid( uint32 idA ) { return vfv_classIdArrG[ idA & 0xFFF ]; }

	/** working images are sized from the configuration; no plausible one comes near this */
	const double MAX_WORK_SIZE = 4096.0;

	// These signatures are handed down to the helpers, so that an error raised there names the
	// process call it came from.
	const char* const ADVANCED_SIG = "float vfv_AdvancedFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const PATCH_SIG = "float vfv_PatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	const char* const COMPACT_SIG = "float vfv_CompactFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";

	void checkWorkSize( double wA, double hA, const char* sigA )
	{
		// The negated form also refuses NaN, for which each comparison is false. Callers run this
		// before casting a size to int32, since casting a float outside the int32 range is
		// undefined.
		if( !( wA <= MAX_WORK_SIZE && hA <= MAX_WORK_SIZE && wA >= 0.0 && hA >= 0.0 ) )
			throw ert_Error( "%s:\nworking image of %g x %g pixels is too large", sigA, wA, hA );
	}

	/** every node position taken through the 3D map */
	void transformNodes( egp_SpatialGraph& graphA, const ets_Float3DAlt& altA )
	{
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ ) graphA.node( iL ).posE = altA * graphA.node( iL ).posE;
	}

	// Scales about the origin, so a graph centred there stays centred, and a graph in crop
	// coordinates shrinks along with a crop that starts at 0, 0.
	void scaleNodes( egp_SpatialGraph& graphA, float factorA )
	{
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ ) graphA.node( iL ).posE *= factorA;
	}

	/** scales a vector to unit length (nothing when its sum of squares is 0) */
	void unitLength( float* vA, int32 nA )
	{
		// Summed in double to keep the small squares. For (3, 4) the sum is 25, the factor 0.2 and
		// the result (0.6, 0.8). A NaN sum also leaves the vector as it was.
		double sL = 0.0;
		for( int32 iL = 0; iL < nA; iL++ ) sL += double( vA[ iL ] ) * vA[ iL ];
		if( !( sL > 0.0 ) ) return;
		const float fL = float( 1.0 / std::sqrt( sL ) );
		for( int32 iL = 0; iL < nA; iL++ ) vA[ iL ] *= fL;
	}

	// The vector grows by nA and the new tail takes the scaled data. Earlier cues sit before sL
	// and must survive the resize; dataA must not point into vecA, whose storage may move.
	void append( ets_FloatVec& vecA, const float* dataA, int32 nA, float factorA )
	{
		const int32 sL = vecA.size();
		vecA.size( sL + nA, true );
		for( int32 iL = 0; iL < nA; iL++ ) vecA[ sL + iL ] = dataA[ iL ] * factorA;
	}

	/** the cue's vector replaced by its image under the cue's own map */
	void applyCueMap( const vfv_CueInfo& infoA, ets_FloatVec& vecA, const char* sigA )
	{
		if( infoA.mapE.isEmpty() ) return;
		vfr_applyVectorMap( infoA.mapE, vecA, sigA );
	}
}

// ---------------------------------------------------------------- base

const ebs_ClassId& vfv_CueModelFvc::classId() const { return cid( vfv_CueModelFvc_ID ); }

// Checks the class only; there is no state to copy at this level.
ebs_Object& vfv_CueModelFvc::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_CueModelFvc::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

// Runs first in each process method: its class check is what permits the later static_cast of
// cueModelE to vfv_CueModel.
const eim_ByteImage& vfv_PoseFvcParts::checkInput( const eim_Image& imageA, const char* sigA ) const
{
	const eim_ByteImage& imageL = vfr_byteImage( imageA, sigA );
	if( cueModelE.isEmpty() ) throw ert_Error( "%s:\ncue model missing", sigA );
	if( !cueModelE->isKindOf( cid( vfv_CueModel_ID ) ) ) throw ert_Error( "%s:\ninvalid cue model", sigA );
	return imageL;
}

// Rebuilds normRefE from the configured graph, with the centroid at the origin and the eyes
// eyeDistanceE apart. With eyes 50 apart and eyeDistanceE 40, all nodes shrink by 0.8. It is
// needed on each process call, because the pose fit later overwrites normRefE with the posed
// nodes.
void vfv_PoseFvcParts::normalizeReference( const char* sigA ) const
{
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nreference graph is missing", sigA );
	normRefE = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	const int32 nL = normRefE.nodeCount();
	double mxL = 0.0, myL = 0.0, mzL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		mxL += normRefE.node( iL ).posE.x;
		myL += normRefE.node( iL ).posE.y;
		mzL += normRefE.node( iL ).posE.z;
	}
	if( nL > 0 )
	{
		const ets_Float3DVec mL( float( mxL / nL ), float( myL / nL ), float( mzL / nL ) );
		for( int32 iL = 0; iL < nL; iL++ ) normRefE.node( iL ).posE -= mL;
	}
	const float eL = vfv_eyeDistance( normRefE );
	// a missing eye or both eyes on one spot give no scale
	if( eL == -1.0f ) throw ert_Error( "%s:\nreference graph has no eye nodes", sigA );
	// The negation refuses a NaN distance as well as 0, either of which would spoil the division
	// below.
	if( !( eL > 0.0f ) ) throw ert_Error( "%s:\nreference graph has both eye nodes at one position", sigA );
	scaleNodes( normRefE, eyeDistanceE / eL );
}

// Gives the cue's orientation under the pose, with its tilt away from the z axis held to maxAngleA
// degrees. A cue tilted by 80 degrees under a limit of 60 is turned back by 20; one within the
// limit is returned unchanged.
ets_Float3DMat vfv_PoseFvcParts::limitedOrientation( const ets_Float3DMat& poseA, const vfv_CueInfo& infoA, float maxAngleA )
{
	ets_Float3DMat mL = poseA * vfv_surfaceRotation( infoA.surfaceE, true );
	// No tilt exceeds 180 degrees, so a limit of 180 or more switches the limiting off, as does
	// NaN.
	if( !( maxAngleA < 180.0f ) ) return mL;
	const float aL = maxAngleA * 3.1415927f / 180.0f;
	// The third column is where the cue's own z axis points after the pose. It is normalised
	// because the pose matrix carries a scale too.
	ets_Float3DVec cL( mL.a13, mL.a23, mL.a33 );
	cL.normalize();
	// Rounding can push a unit vector's component just past 1, where acos would return NaN.
	const float czL = cL.z < -1.0f ? -1.0f : cL.z > 1.0f ? 1.0f : cL.z;
	const float tL = float( std::acos( double( czL ) ) );
	if( !( tL > aL ) ) return mL;
	// This is the z axis crossed with the cue's axis, so turning about it changes the tilt alone
	// and keeps the direction in which the cue leans. The angle aL - tL is negative, which turns
	// back towards z.
	ets_Float3DVec axisL( -cL.y, cL.x, 0.0f );
	axisL.normalize();
	axisL *= aL - tL;
	ets_Float3DMat vL;
	vL.rotation( axisL );
	return vL * mL;
}

// Takes a model point to working image pixels: the pose places it, its depth is dropped, and the
// map then corrects what the rigid pose left over at the landmarks.
ets_Float2DVec vfv_PoseFvcParts::imagePoint( const ets_Float3DAlt& poseA, const ege_RBFMap2D& rbfA, const ets_Float3DVec& pointA )
{
	const ets_Float3DVec mL = poseA * pointA;
	ets_Float2DVec qL;
	rbfA.map( ets_Float2DVec( mL.x, mL.y ), qL );
	return qL;
}

// Shares a weight of 1 between a cue and its twin, more going to the normal with the smaller z.
// With expA 2 and z of -0.9 and -0.3 the weights are about 0.77 and 0.23; expA 0 gives 0.5 each.
void vfv_PoseFvcParts::twinWeights( const ets_Float3DMat& poseA, const vfv_CueInfo& c1A, const vfv_CueInfo& c2A, float expA, float& w1A, float& w2A )
{
	ets_Float3DVec n1L = poseA * c1A.surfaceE, n2L = poseA * c2A.surfaceE;
	n1L.normalize();
	n2L.normalize();
	const float e1L = std::exp( -n1L.z * expA ), e2L = std::exp( -n2L.z * expA );
	w1A = e1L / ( e1L + e2L );
	w2A = e2L / ( e1L + e2L );
}

void vfv_PoseFvcParts::copyParts( const vfv_PoseFvcParts& partsA )
{
	refGraphE = partsA.refGraphE;
	eyeDistanceE = partsA.eyeDistanceE;
	cueModelE = partsA.cueModelE;
	histEqualizationE = partsA.histEqualizationE;
	vectorMapE = partsA.vectorMapE;
}

// ---------------------------------------------------------------- pose-normalised warp

void vfv_WarpFvcParts::copyWarpParts( const vfv_WarpFvcParts& partsA )
{
	copyParts( partsA );
	borderE = partsA.borderE;
	maxDepthAngleE = partsA.maxDepthAngleE;
	weightExpE = partsA.weightExpE;
}

// Expects normRefE fresh from normalizeReference. Leaves behind the working image, poseE and rbfE
// for sampling, and symModelE set up for the cue loops of the callers.
void vfv_WarpFvcParts::warp( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA, const char* sigA ) const
{
	symModelE.baseModelE = *cueModelE.ptr();
	symModelE.xCenterE = 0.0f;

	// the pose without its roll
	const ets_Float3DAlt pL = egp_rigidAlt( normRefE, graphA );
	ets_Float3DMat rotL = pL.mat;
	// The rows of a pure rotation have length 1, so the length of the first row is the scale of
	// the pose. It is divided out before the angles are taken.
	const float rowL = float( std::sqrt( double( rotL.a11 ) * rotL.a11 + double( rotL.a12 ) * rotL.a12 + double( rotL.a13 ) * rotL.a13 ) );
	if( rowL > 0.0f ) rotL *= 1.0f / rowL;
	ets_Float3DVec anglesL = vde_poseVec( rotL, 1 );
	// Only the turn within the image plane is dropped, which the 2D alignment below can take out
	// of the picture. The turn in depth stays, as a flat warp cannot undo it.
	anglesL.z = 0.0f;
	const ets_Float3DMat qL = vde_poseMat( anglesL, 1 );

	// the turned reference and model, shifted into the box of the model plus border
	egp_SpatialGraph refL = normRefE;
	egp_SpatialGraph cuesL = vfv_cueModelGraph( symModelE );
	const ets_Float3DAlt turnL( ets_Float3DVec(), qL );
	transformNodes( refL, turnL );
	transformNodes( cuesL, turnL );
	float x0L = FLT_MAX, y0L = FLT_MAX, x1L = -FLT_MAX, y1L = -FLT_MAX;
	for( int32 iL = 0; iL < cuesL.nodeCount(); iL++ )
	{
		const ets_Float3DVec& vL = cuesL.node( iL ).posE;
		x0L = std::fmin( x0L, vL.x );
		y0L = std::fmin( y0L, vL.y );
		x1L = std::fmax( x1L, vL.x );
		y1L = std::fmax( y1L, vL.y );
	}
	// Without cues the limits still hold their FLT_MAX start values; zeros leave a box made of the
	// border alone.
	if( cuesL.nodeCount() == 0 ) x0L = y0L = x1L = y1L = 0.0f;
	x0L -= borderE;
	y0L -= borderE;
	x1L += borderE;
	y1L += borderE;
	checkWorkSize( double( x1L ) - x0L, double( y1L ) - y0L, sigA );
	const int32 wL = int32( std::nearbyint( x1L - x0L ) ), hL = int32( std::nearbyint( y1L - y0L ) );
	// Moves the box corner to pixel 0, 0. Cues from -40 to 40 with a border of 10 give x0L -50, a
	// width of 100 and a shift of 50. The turned cues served only to find the box and are not
	// shifted.
	const ets_Float3DVec shiftL( -x0L, -y0L, 0.0f );
	for( int32 iL = 0; iL < refL.nodeCount(); iL++ ) refL.node( iL ).posE += shiftL;

	// the face cut out at that pose; the landmarks follow
	const ets_Float2DAlt tL = egp_alt( graphA, refL, ets_RIGID_MIRROR );
	eim_warpByteImage( workImageE, imageA, tL, wL, hL, warpBufferE, 3.0f, true );
	egp_SpatialGraph g2L = graphA;
	for( int32 iL = 0; iL < g2L.nodeCount(); iL++ )
	{
		ets_Float3DVec& vL = g2L.node( iL ).posE;
		const ets_Float2DVec mL = tL * ets_Float2DVec( vL.x, vL.y );
		vL.x = mL.x;
		vL.y = mL.y;
	}

	// the pose in the working image and the correction of the remaining landmark offsets
	poseE = egp_rigidAlt( normRefE, g2L );
	transformNodes( normRefE, poseE );
	egp_rbfMap( normRefE, g2L, rbfE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	// The source is a copy because the result goes back into the same image.
	if( histEqualizationE ) equalizerE.equalize( eim_ByteImage( workImageE ), workImageE );
}

// Labels and field order must stay in step with readWarpParts, which expects them one by one. The
// two classes using this differ only in their class id and the angle label.
void vfv_WarpFvcParts::writeWarpParts( esm_OutStream& outA, const char* angleLabelA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	const size_t wL = 26;
	label( outA, "ref graph =", wL );
	refGraphE.write( outA );
	endLine( outA );
	label( outA, "eye distance =", wL );
	outA.write( eyeDistanceE );
	endLine( outA );
	label( outA, "border =", wL );
	outA.write( borderE );
	endLine( outA );
	label( outA, "cue model =", wL );
	cueModelE.write( outA );
	endLine( outA );
	label( outA, "hist equalization =", wL );
	outA.write( histEqualizationE );
	endLine( outA );
	label( outA, angleLabelA, wL );
	outA.write( maxDepthAngleE );
	endLine( outA );
	label( outA, "weight exp =", wL );
	outA.write( weightExpE );
	endLine( outA );
	label( outA, "vector map =", wL );
	vectorMapE.write( outA );
	endLine( outA );
}

void vfv_WarpFvcParts::readWarpParts( esm_InStream& inA, const char* angleLabelA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// every field is read before any is taken
	ebs_ObjectRef refL, modelL, mapL;
	float eyeL = 0.0f, borderL = 0.0f, angleL = 0.0f, expL = 0.0f;
	bool histL = false;
	expectLabel( inA, "ref graph =" );
	refL.read( inA );
	expectLabel( inA, "eye distance =" );
	inA.read( eyeL );
	expectLabel( inA, "border =" );
	inA.read( borderL );
	expectLabel( inA, "cue model =" );
	modelL.read( inA );
	expectLabel( inA, "hist equalization =" );
	inA.read( histL );
	expectLabel( inA, angleLabelA );
	inA.read( angleL );
	expectLabel( inA, "weight exp =" );
	inA.read( expL );
	expectLabel( inA, "vector map =" );
	mapL.read( inA );
	// Nothing is read from here on, so a read that throws leaves the old settings in place.
	refGraphE = refL;
	eyeDistanceE = eyeL;
	borderE = borderL;
	cueModelE = modelL;
	histEqualizationE = histL;
	maxDepthAngleE = angleL;
	weightExpE = expL;
	vectorMapE = mapL;
}

// ---------------------------------------------------------------- Gabor jets on the warped face

const ebs_ClassId& vfv_AdvancedFvc::classId() const { return cid( vfv_AdvancedFvc_ID ); }

vfv_AdvancedFvc& vfv_AdvancedFvc::operator=( const vfv_AdvancedFvc& creatorA )
{
	if( &creatorA != this ) copyWarpParts( creatorA );
	return *this;
}

ebs_Object& vfv_AdvancedFvc::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_AdvancedFvc::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_AdvancedFvc& >( objectA ) );
}

esm_OutStream& vfv_AdvancedFvc::write( esm_OutStream& outA ) const
{
	writeWarpParts( outA, "max gabor depth angle =" );
	return outA;
}

esm_InStream& vfv_AdvancedFvc::read( esm_InStream& inA )
{
	readWarpParts( inA, "max gabor depth angle =" );
	return inA;
}

// Samples one cue's jet on the working image, with the kernels oriented by the limited pose, and
// brings it to unit length so that the twin weight alone sets its size in the vector.
void vfv_AdvancedFvc::getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const ets_Float3DAlt& poseA, const ege_RBFMap2D& rbfA,
                              const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const
{
	const char* const sigL = "void vfv_AdvancedFvc::getJet(....)";
	if( infoA.sigmaE == 0.0f ) throw ert_Error( "%s:\nsigma == 0", sigL );
	const float pL = vfv_precision( infoA, sigL );
	const ets_Float3DMat mL = limitedOrientation( poseA.mat, infoA, maxDepthAngleE );
	// Sized before sampling, which writes through the raw data pointer.
	jetA.size( infoA.cueSize() );
	// The logarithm turns the precision into an exponent: exp( -x ) falls to 1 / precision at x =
	// log( precision ), about 4.6 for 100.
	vfv_sampleJet( infoA, imageA, imagePoint( poseA, rbfA, infoA.positionE ), mL, gaborA, float( std::log( double( pL ) ) ), jetA.data() );
	unitLength( jetA.data(), jetA.size() );
}

float vfv_AdvancedFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	const eim_ByteImage& imageL = checkInput( imageA, ADVANCED_SIG );
	gaborE.init();
	normalizeReference( ADVANCED_SIG );
	warp( imageL, graphA, ADVANCED_SIG );
	const vfv_CueModel& baseL = static_cast< const vfv_CueModel& >( *cueModelE.ptr() );
	// The vector is built by appending, so whatever the caller left in it must go first.
	vecA.size( 0 );
	vfv_CueInfo c1L, c2L;
	for( int32 iL = 0; iL < baseL.size(); iL++ )
	{
		// Cue and twin are appended next to each other, so each base cue fills a fixed stretch of
		// the vector whichever side of the face is turned to the camera.
		symModelE.cueInfo( 2 * iL, c1L );
		symModelE.cueInfo( 2 * iL + 1, c2L );
		getJet( c1L, workImageE, poseE, rbfE, gaborE, jet1E );
		getJet( c2L, workImageE, poseE, rbfE, gaborE, jet2E );
		float w1L, w2L;
		twinWeights( poseE.mat, c1L, c2L, weightExpE, w1L, w2L );
		append( vecA, jet1E.data(), jet1E.size(), w1L );
		append( vecA, jet2E.data(), jet2E.size(), w2L );
	}
	vfr_applyVectorMap( vectorMapE, vecA, ADVANCED_SIG );
	// The result is a constant; failures are reported by exceptions.
	return 1.0f;
}

// ---------------------------------------------------------------- patches on the warped face

const ebs_ClassId& vfv_PatchFvc::classId() const { return cid( vfv_PatchFvc_ID ); }

vfv_PatchFvc& vfv_PatchFvc::operator=( const vfv_PatchFvc& creatorA )
{
	if( &creatorA != this ) copyWarpParts( creatorA );
	return *this;
}

ebs_Object& vfv_PatchFvc::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_PatchFvc::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_PatchFvc& >( objectA ) );
}

esm_OutStream& vfv_PatchFvc::write( esm_OutStream& outA ) const
{
	writeWarpParts( outA, "max depth angle =" );
	return outA;
}

esm_InStream& vfv_PatchFvc::read( esm_InStream& inA )
{
	readWarpParts( inA, "max depth angle =" );
	return inA;
}

int32 vfv_PatchFvc::cueSize( int32 indexA ) const
{
	if( cueModelE.isEmpty() || !cueModelE->isKindOf( cid( vfv_CueModel_ID ) ) )
		throw ert_Error( "int32 vfv_PatchFvc::cueSize( int32 indexA ) const:\ninvalid cue model" );
	return 2 * static_cast< const vfv_CueModel& >( *cueModelE.ptr() ).cueSize( indexA );
}

// Cuts a square patch around the cue with the foreshortening of its surface undone, then removes
// its mean and scale and applies the cue's own map.
void vfv_PatchFvc::getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const ets_Float3DAlt& poseA, const ege_RBFMap2D& rbfA,
                            ets_FloatVec& vecA ) const
{
	const char* const sigL = "void vfv_PatchFvc::getData(....)";
	// The negation refuses NaN too; a radius of at least 1 gives a side of at least 2 pixels.
	if( !( infoA.radiusE >= 1.0f ) ) throw ert_Error( "%s:\nradius < 1", sigL );
	const ets_Float3DMat mL = limitedOrientation( poseA.mat, infoA, maxDepthAngleE );
	const ets_Float2DMat aL( mL.a11, mL.a12, mL.a21, mL.a22 );
	// For a rotation without scale this is the cosine of the tilt, 0.5 at 60 degrees. It shrinks
	// to 0 at 90, so a depth limit below that keeps the division usable.
	const float detL = aL.a11 * aL.a22 - aL.a12 * aL.a21;
	const ets_Float2DMat invL( aL.a22 / detL, -aL.a12 / detL, -aL.a21 / detL, aL.a11 / detL );
	const ets_Float2DVec pL = imagePoint( poseA, rbfA, infoA.positionE );
	// A radius of 8.3 gives 16.6 and so a side of 17, with the centre at pixel 8.
	const double sideL = std::nearbyint( 2.0 * double( infoA.radiusE ) );
	checkWorkSize( sideL, sideL, sigL );
	const int32 sL = int32( sideL );
	const float cL = float( sL - 1 ) / 2.0f;
	// The offset is chosen so that pL lands on the patch centre: invL * pL cancels and cL remains.
	const ets_Float2DAlt altL( ets_Float2DVec( cL, cL ) - invL * pL, invL );
	eim_warpByteImage( patchE, imageA, altL, sL, sL, warpBufferE, 3.0f, true );
	// Mirroring reverses the sign of the spin, so the twin of a cue with positive spin arrives
	// here negative. Flipping its rows lines the two patches up pixel by pixel. With an odd side
	// the middle column stays where it is.
	if( infoA.spinE < 0 )
		for( int32 yL = 0; yL < sL; yL++ )
		{
			uint8* rL = patchE.data() + int64( yL ) * sL;
			for( int32 xL = 0; xL < sL / 2; xL++ ) std::swap( rL[ xL ], rL[ sL - 1 - xL ] );
		}
	vecA.size( sL * sL );
	// Taking out the mean and then the length cancels a brightness offset and a contrast factor. A
	// patch of one grey value becomes all zeros, which unitLength leaves alone.
	double meanL = 0.0;
	for( int32 iL = 0; iL < sL * sL; iL++ ) meanL += patchE.data()[ iL ];
	meanL /= double( sL * sL );
	for( int32 iL = 0; iL < sL * sL; iL++ ) vecA[ iL ] = float( patchE.data()[ iL ] - meanL );
	unitLength( vecA.data(), vecA.size() );
	applyCueMap( infoA, vecA, sigL );
}

float vfv_PatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	const eim_ByteImage& imageL = checkInput( imageA, PATCH_SIG );
	normalizeReference( PATCH_SIG );
	warp( imageL, graphA, PATCH_SIG );
	const vfv_CueModel& baseL = static_cast< const vfv_CueModel& >( *cueModelE.ptr() );
	vfv_CueInfo c1L, c2L;
	// Every patch must have the same side, so one differing radius is refused before any sampling.
	// This has to follow warp, which sets up symModelE.
	if( baseL.size() > 0 )
	{
		symModelE.cueInfo( 0, c1L );
		const float radiusL = c1L.radiusE;
		for( int32 iL = 1; iL < symModelE.size(); iL++ )
			if( symModelE.cueInfo( iL ).radiusE != radiusL ) throw ert_Error( "%s:\nradius mismatch", PATCH_SIG );
	}
	vecA.size( 0 );
	for( int32 iL = 0; iL < baseL.size(); iL++ )
	{
		symModelE.cueInfo( 2 * iL, c1L );
		symModelE.cueInfo( 2 * iL + 1, c2L );
		getData( c1L, workImageE, poseE, rbfE, data1E );
		getData( c2L, workImageE, poseE, rbfE, data2E );
		float w1L, w2L;
		twinWeights( poseE.mat, c1L, c2L, weightExpE, w1L, w2L );
		append( vecA, data1E.data(), data1E.size(), w1L );
		append( vecA, data2E.data(), data2E.size(), w2L );
	}
	vfr_applyVectorMap( vectorMapE, vecA, PATCH_SIG );
	return 1.0f;
}

// ---------------------------------------------------------------- Gabor jets on the reduced crop

vfv_CompactFvc::vfv_CompactFvc()
{
	// An eye distance of 0 would shrink the normalised reference to a single point, so a positive
	// one has to be set or read before process is called.
	eyeDistanceE = 0.0f;
	histEqualizationE = false;
}

const ebs_ClassId& vfv_CompactFvc::classId() const { return cid( vfv_CompactFvc_ID ); }

vfv_CompactFvc& vfv_CompactFvc::operator=( const vfv_CompactFvc& creatorA )
{
	if( &creatorA == this ) return *this;
	copyParts( creatorA );
	scaleMarginE = creatorA.scaleMarginE;
	symmetricE = creatorA.symmetricE;
	maxDepthAngleE = creatorA.maxDepthAngleE;
	weightInfluenceE = creatorA.weightInfluenceE;
	return *this;
}

ebs_Object& vfv_CompactFvc::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfv_CompactFvc::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfv_CompactFvc& >( objectA ) );
}

// Fields go out in the order read expects. Version 101 is the one that carries the weight
// influence.
esm_OutStream& vfv_CompactFvc::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	const size_t wL = 20;
	label( outA, "ref graph =", wL );
	refGraphE.write( outA );
	endLine( outA );
	label( outA, "eye distance =", wL );
	outA.write( eyeDistanceE );
	endLine( outA );
	label( outA, "scale margin =", wL );
	outA.write( scaleMarginE );
	endLine( outA );
	label( outA, "cue model =", wL );
	cueModelE.write( outA );
	endLine( outA );
	label( outA, "symmetric =", wL );
	outA.write( symmetricE );
	endLine( outA );
	label( outA, "hist equalization =", wL );
	outA.write( histEqualizationE );
	endLine( outA );
	label( outA, "max depth angle =", wL );
	outA.write( maxDepthAngleE );
	endLine( outA );
	label( outA, "weight influence =", wL );
	outA.write( weightInfluenceE );
	endLine( outA );
	label( outA, "vector map =", wL );
	vectorMapE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& vfv_CompactFvc::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// Reading goes into a copy that is assigned only after the last field, so a failed read leaves
	// this object unchanged.
	vfv_CompactFvc cL( *this );
	expectLabel( inA, "ref graph =" );
	cL.refGraphE.read( inA );
	expectLabel( inA, "eye distance =" );
	inA.read( cL.eyeDistanceE );
	expectLabel( inA, "scale margin =" );
	inA.read( cL.scaleMarginE );
	expectLabel( inA, "cue model =" );
	cL.cueModelE.read( inA );
	expectLabel( inA, "symmetric =" );
	inA.read( cL.symmetricE );
	expectLabel( inA, "hist equalization =" );
	inA.read( cL.histEqualizationE );
	expectLabel( inA, "max depth angle =" );
	inA.read( cL.maxDepthAngleE );
	// A version 100 stream has no such field; the copy then keeps the value this object already
	// had.
	if( versionL > 100 )
	{
		expectLabel( inA, "weight influence =" );
		inA.read( cL.weightInfluenceE );
	}
	expectLabel( inA, "vector map =" );
	cL.vectorMapE.read( inA );
	operator=( cL );
	return inA;
}

int32 vfv_CompactFvc::cueSize( int32 indexA ) const
{
	if( cueModelE.isEmpty() || !cueModelE->isKindOf( cid( vfv_CueModel_ID ) ) )
		throw ert_Error( "int32 vfv_CompactFvc::cueSize( int32 indexA ) const:\ninvalid cue model" );
	// With symmetry on, process appends each base cue and its mirror image, which doubles the
	// length.
	return ( symmetricE ? 2 : 1 ) * static_cast< const vfv_CueModel& >( *cueModelE.ptr() ).cueSize( indexA );
}

// Picks the whole factor by which the crop is shrunk. Scale 3.4 with margin 0.5 gives 2.9 and so
// 3; scale 1.2 gives 0.7, which is raised to 1, meaning no reduction. The upper cap also keeps the
// cast within int32.
int32 vfv_CompactFvc::reduction( float scaleA, float marginA )
{
	const float fL = scaleA - marginA;
	// a factor above the largest working side leaves nothing to read anyway
	if( fL > float( MAX_WORK_SIZE ) ) return int32( MAX_WORK_SIZE );
	return int32( std::nearbyint( fL > 1.0f ? fL : 1.0f ) );
}

float vfv_CompactFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	const eim_ByteImage& imageL = checkInput( imageA, COMPACT_SIG );
	gaborE.init();
	const vfv_CueModel* modelL = static_cast< const vfv_CueModel* >( cueModelE.ptr() );
	// Both models share one interface, so the loops below need not know whether cues come singly
	// or in mirrored pairs.
	if( symmetricE )
	{
		symModelE.baseModelE = *cueModelE.ptr();
		symModelE.xCenterE = 0.0f;
		modelL = &symModelE;
	}
	normalizeReference( COMPACT_SIG );
	const ets_Float3DAlt pL = egp_rigidAlt( normRefE, graphA );
	// The determinant is the factor by which the pose changes areas in the image, and its root the
	// mean length scale. A frontal pose of scale 2 gives 4 and so 2; turned by 60 degrees in depth
	// it gives 2 and so about 1.41. The floor of 0.01 holds the scale at 0.1 or more and the root
	// real.
	const float detL = pL.mat.a11 * pL.mat.a22 - pL.mat.a12 * pL.mat.a21;
	const float sL = std::sqrt( detL > 0.01f ? detL : 0.01f );

	// the union of the kernels' supports in the input image
	float x0L = FLT_MAX, y0L = FLT_MAX, x1L = -FLT_MAX, y1L = -FLT_MAX;
	vfv_CueInfo infoL;
	for( int32 iL = 0; iL < modelL->size(); iL++ )
	{
		modelL->cueInfo( iL, infoL );
		// The kernel radius is in model units and needs the pose scale to become input pixels.
		const float rL = infoL.effRadius() * sL;
		const ets_Float3DVec cL = pL * infoL.positionE;
		x0L = std::fmin( x0L, cL.x - rL );
		y0L = std::fmin( y0L, cL.y - rL );
		x1L = std::fmax( x1L, cL.x + rL );
		y1L = std::fmax( y1L, cL.y + rL );
	}
	if( modelL->size() == 0 ) x0L = y0L = x1L = y1L = 0.0f;
	checkWorkSize( double( x1L ) - x0L, double( y1L ) - y0L, COMPACT_SIG );
	// Rounded outwards, so that the box still covers the whole of each support.
	ets_IntRect boxL( int32( std::nearbyint( std::floor( x0L ) ) ), int32( std::nearbyint( std::floor( y0L ) ) ),
	                  int32( std::nearbyint( std::ceil( x1L ) ) ), int32( std::nearbyint( std::ceil( y1L ) ) ) );

	const int32 fL = reduction( sL, scaleMarginE );
	lastReductionE = fL;
	workGraphE = graphA;
	if( fL == 1 )
	{
		workImageE.copy( imageL, boxL );
		// The landmarks move by the same corner as the crop, which keeps them on the same picture
		// content.
		vfr_translate( workGraphE, float( -boxL.vecMin.x ), float( -boxL.vecMin.y ) );
	}
	else
	{
		// The loops below read the image through raw row pointers, so here the box must lie inside
		// it. The landmark shift further down uses this clipped corner.
		boxL = boxL.intersection( ets_IntRect( 0, 0, imageL.width(), imageL.height() ) );
		// A box wholly outside the image gives an empty working image instead of a negative size.
		const int32 bwL = boxL.width() > 0 ? boxL.width() : 0, bhL = boxL.height() > 0 ? boxL.height() : 0;
		// Whole blocks only: 103 pixels at factor 4 give 25 columns and the last 3 are left out,
		// so no read passes the box edge.
		const int32 wL = bwL / fL, hL = bhL / fL;
		workImageE.size( wL, hL );
		const float normL = float( 1.0 / double( fL * fL ) );
		columnSumsE.size( wL );
		for( int32 yL = 0; yL < hL; yL++ )
		{
			// The sums are reused for each output row and must restart at 0. Over the next fL
			// input rows each one gathers a block of fL x fL pixels.
			for( int32 xL = 0; xL < wL; xL++ ) columnSumsE[ xL ] = 0;
			for( int32 dyL = 0; dyL < fL; dyL++ )
			{
				const uint8* rowL = imageL.data() + int64( boxL.vecMin.y + yL * fL + dyL ) * imageL.width() + boxL.vecMin.x;
				for( int32 xL = 0; xL < wL; xL++ )
					for( int32 dxL = 0; dxL < fL; dxL++ ) columnSumsE[ xL ] += rowL[ xL * fL + dxL ];
			}
			uint8* outL = workImageE.data() + int64( yL ) * wL;
			// The mean of byte values stays within 0 to 255, so the rounded result fits a byte.
			for( int32 xL = 0; xL < wL; xL++ ) outL[ xL ] = uint8( std::nearbyint( float( columnSumsE[ xL ] ) * normL ) );
		}
		vfr_translate( workGraphE, float( -boxL.vecMin.x ), float( -boxL.vecMin.y ) );
		// Shift first, then scale: a landmark at x 110 with the corner at 10 and factor 4 goes to
		// 25. Scaling first would take an unscaled corner off a scaled position.
		scaleNodes( workGraphE, 1.0f / float( fL ) );
	}

	// The first pose was in input pixels and served only to find crop and factor; sampling needs
	// one in working pixels. As in warp, the fit must precede the move of normRefE.
	poseE = egp_rigidAlt( normRefE, workGraphE );
	transformNodes( normRefE, poseE );
	egp_rbfMap( normRefE, workGraphE, rbfE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	if( histEqualizationE ) equalizerE.equalize( eim_ByteImage( workImageE ), workImageE );

	// In this loop the depth angle only sets the weight: it is the tilt at which the extra weight
	// reaches 0.
	const float cosLimitL = float( std::cos( double( maxDepthAngleE ) * M_PI / 180.0 ) );
	vecA.size( 0 );
	for( int32 iL = 0; iL < modelL->size(); iL++ )
	{
		modelL->cueInfo( iL, infoL );
		infoL.getAbsGaborJet( workImageE, poseE, rbfE, gaborE, jetE );
		unitLength( jetE.data(), jetE.size() );
		ets_Float3DVec nL = poseE.mat * infoL.surfaceE;
		nL.normalize();
		float tL = -nL.z - cosLimitL;
		if( tL < 0.0f ) tL = 0.0f;
		// With a limit of 60 degrees and influence 0.4, a normal of z -1 gives tL 0.5 and weight
		// 0.6 + 0.2 = 0.8. Past the limit tL is 0 and the weight stays at 0.6; influence 0 gives
		// every jet weight 1.
		append( vecA, jetE.data(), jetE.size(), ( 1.0f - weightInfluenceE ) + tL * weightInfluenceE );
	}
	vfr_applyVectorMap( vectorMapE, vecA, COMPACT_SIG );
	return 1.0f;
}
