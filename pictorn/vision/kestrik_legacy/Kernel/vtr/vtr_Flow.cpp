/*
 * Follows a face by holding it still in a small work image and reading its motion off the mapping
 * that does so. init must run first: it fits the mapping from frame to work image and takes Gabor
 * jets at fixed points. A process call then warps the new frame through the mapping left by the
 * call before, moves the points to where their jets are found and corrects the mapping so that the
 * points return to their initial places. The mutable members carry this state between calls, so an
 * object follows one face at a time.
 */
#include "vtr_Flow.h"

#include <cmath>

#include "egp_Alignment.h"
#include "egp_Init.h"
#include "eim_SegmLCByteImage.h"
#include "ert_Error.h"
#include "vtr_Fields.h"
#include "vtr_Init.h"

namespace
{
	const char* const vtr_INIT_SIG = "void vtr_GaborFlow::init( const eim_Image& imageA, const egp_SpatialGraph& inGraphA ) const";
	const char* const vtr_PROCESS_SIG = "float vtr_GaborFlow::process( const eim_Image& imageA, egp_SpatialGraph& outGraphA ) const";

	/** the byte image the flow works on: the image itself or the luminance of a segmented one */
	const eim_ByteImage& vtr_byteImage( const eim_Image& imageA, const char* signatureA )
	{
		// The result refers to data reached through imageA and is valid no longer than that image.
		if( const eim_ByteImage* bL = dynamic_cast< const eim_ByteImage* >( &imageA ) ) return *bL;
		if( const eim_SegmLCByteImage* sL = dynamic_cast< const eim_SegmLCByteImage* >( &imageA ) ) return sL->yImage();
		throw ert_Error( "%s:\neim_ByteImage or eim_SegmLCByteImage required", signatureA );
	}

	ets_Float3DVec vtr_mean( const egp_SpatialGraph& graphA ) { return graphA.center( 0xFFFFFFFFu ); }
}

// Expands bA( aA( x ) ), so the order matters: a shift by 1 followed by a scaling by 2 has the
// vector 2, the reverse order the vector 1.
ets_Float2DAlt vtr_compose( const ets_Float2DAlt& bA, const ets_Float2DAlt& aA )
{
	return ets_Float2DAlt( bA.mat * aA.vec + bA.vec, bA.mat * aA.mat );
}

// ---------------------------------------------------------------- vtr_Flow

const ebs_ClassId& vtr_Flow::classId() const { return vtr_classIdArrG[ vtr_Flow_ID & 0xFFF ]; }

ebs_Object& vtr_Flow::operator=( const ebs_Object& objectA )
{
	// Compares with the table entry because classId() is virtual and would demand the derived
	// class of this object.
	if( !objectA.isKindOf( vtr_classIdArrG[ vtr_Flow_ID & 0xFFF ] ) )
		ebs_throwCannotConvert( "ebs_Object& vtr_Flow::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vtr_Flow::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vtr_classIdArrG[ vtr_Flow_ID & 0xFFF ] ); }

// ---------------------------------------------------------------- vtr_GaborFlow

const ebs_ClassId& vtr_GaborFlow::classId() const { return vtr_classIdArrG[ vtr_GaborFlow_ID & 0xFFF ]; }

// Copies the settings without the run-time state, so a copy-constructed flow needs its own init
// before process.
vtr_GaborFlow& vtr_GaborFlow::operator=( const vtr_GaborFlow& flowA )
{
	if( &flowA == this ) return *this;
	gaborParamE = flowA.gaborParamE;
	refGraphE = flowA.refGraphE;
	refDistanceE = flowA.refDistanceE;
	workWidthE = flowA.workWidthE;
	yOffsE = flowA.yOffsE;
	initClusterE = flowA.initClusterE;
	dispIterationsE = flowA.dispIterationsE;
	simThrE = flowA.simThrE;
	confOffsetE = flowA.confOffsetE;
	trackTypeE = flowA.trackTypeE;
	return *this;
}

ebs_Object& vtr_GaborFlow::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_GaborFlow::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_GaborFlow& >( objectA ) );
}

esm_OutStream& vtr_GaborFlow::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	vtr_fields::object( outA, "gabor param =", 18, gaborParamE );
	vtr_fields::object( outA, "ref graph =", 18, refGraphE );
	vtr_fields::object( outA, "ref distance =", 18, refDistanceE );
	vtr_fields::value( outA, "work width =", 18, workWidthE );
	vtr_fields::value( outA, "y offs =", 18, yOffsE );
	vtr_fields::object( outA, "init cluster =", 18, initClusterE );
	vtr_fields::value( outA, "disp iterations =", 18, dispIterationsE );
	vtr_fields::value( outA, "sim thr =", 18, simThrE );
	vtr_fields::value( outA, "conf offset =", 18, confOffsetE );
	// the motion kind by name in text, as an int32 in binary
	if( outA.isText() )
	{
		vtr_fields::label( outA, "track type =", 18 );
		outA << trackTypeE;
		outA.write( "\n" );
	}
	else outA.write( int32( trackTypeE ) );
	return outA;
}

esm_InStream& vtr_GaborFlow::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// binary data of the first version repeats its version record
	if( versionL < 101 && !inA.isText() ) ebs_version( inA, classId(), 101, true );
	vtr_fields::object( inA, "gabor param =", gaborParamE );
	vtr_fields::object( inA, "ref graph =", refGraphE );
	if( versionL >= 101 ) vtr_fields::object( inA, "ref distance =", refDistanceE );
	else
	{
		// Before version 101 the stream holds a bare number here; the other two arguments are then
		// fixed at 0 and 1.
		float valueL = 0.0f;
		vtr_fields::value( inA, "ref distance =", valueL );
		refDistanceE.set( 0, 1, valueL );
	}
	vtr_fields::value( inA, "work width =", workWidthE );
	vtr_fields::value( inA, "y offs =", yOffsE );
	vtr_fields::object( inA, "init cluster =", initClusterE );
	vtr_fields::value( inA, "disp iterations =", dispIterationsE );
	vtr_fields::value( inA, "sim thr =", simThrE );
	vtr_fields::value( inA, "conf offset =", confOffsetE );
	// Older streams carry no track type, and the member keeps its value, ets_RIGID in a new
	// object.
	if( versionL >= 101 )
	{
		if( inA.isText() )
		{
			inA.expect( "track type =" );
			inA >> trackTypeE;
		}
		else
		{
			int32 typeL = 0;
			inA.read( typeL );
			// Checked before the cast, so that a damaged stream cannot put a number outside the
			// enum's range into trackTypeE.
			if( typeL < ets_IDENTITY || typeL > ets_RIGID_MIRROR_L2 ) throw ert_Error( "%s:\ninvalid track type %i", "esm_InStream& vtr_GaborFlow::read( esm_InStream& inA )", typeL );
			trackTypeE = ets_AltType( typeL );
		}
	}
	// Points and jets of an earlier init belong to the old settings; process throws until init has
	// run again.
	initialisedE = false;
	return inA;
}

void vtr_GaborFlow::transformFrame( const eim_Image& imageA, const char* signatureA ) const
{
	const eim_ByteImage& frameL = vtr_byteImage( imageA, signatureA );
	eim_warpByteImage( workImageE, frameL, altE, workWidthE, workWidthE, warpBufferE, 2.0f, true );
	cueImageE.init( workImageE, gaborParamE );
}

void vtr_GaborFlow::init( const eim_Image& imageA, const egp_SpatialGraph& inGraphA ) const
{
	// Called for its type check alone: a wrong image kind throws before any tracking state is
	// overwritten.
	vtr_byteImage( imageA, vtr_INIT_SIG );
	const ebs_Object* refL = refGraphE.ptr();
	if( refL == nullptr || !refL->isKindOf( ebs_classId( egp_SpatialGraph_ID ) ) ) throw ert_Error( "%s:\nno reference graph", vtr_INIT_SIG );
	if( workWidthE <= 0 ) throw ert_Error( "%s:\nwork width %i is not positive", vtr_INIT_SIG, workWidthE );

	// the reference at the head's out-of-plane pose, the size and place of the work image
	const egp_SpatialGraph& refGraphL = static_cast< const egp_SpatialGraph& >( *refL );
	// Pan and tilt are kept and roll (z) is dropped, which leaves the roll for the in-plane
	// mapping to take out.
	ets_Float3DVec poseL = vde_poseVec( inGraphA.principalMatE, 1 );
	poseL.z = 0.0f;
	egp_SpatialGraph wL = refGraphL;
	wL.rotate( vde_poseMat( poseL, 1 ), vtr_mean( refGraphL ), refGraphL, 0xFFFFFFFFu );
	const float measuredL = refDistanceE.distance( wL );
	// Written as a negation so that NaN is refused too, since the next step divides by this
	// distance.
	if( !( measuredL > 0.0f ) ) throw ert_Error( "%s:\nreference distance in the reference graph is %g", vtr_INIT_SIG, double( measuredL ) );
	wL.scale( refDistanceE.valueE / measuredL, vtr_mean( wL ), 0xFFFFFFFFu );
	// Puts the graph's mean at the middle of the work image, moved by yOffsE in y, and at depth 0:
	// width 65 and offset -4 give (32, 28, 0).
	const int32 hL = workWidthE / 2;
	const ets_Float3DVec meanL = vtr_mean( wL );
	wL.translate( ets_Float3DVec( float( hL ) - meanL.x, float( hL + yOffsE ) - meanL.y, -meanL.z ) );

	graphE = inGraphA;
	// alt0E stays as fitted here while process keeps changing altE; the two together later give
	// the motion since init.
	alt0E = egp_alt( inGraphA, wL, ets_RIGID_MIRROR );
	altE = alt0E;
	transformFrame( imageA, vtr_INIT_SIG );
	pointsE = initClusterE;
	// Needs the cue image that transformFrame has just built. refJetsE stays fixed as the measure
	// of confidence, curJetsE is renewed in process.
	cueImageE.extractCues( pointsE, refJetsE );
	curJetsE = refJetsE;
	initialisedE = true;
}

float vtr_GaborFlow::process( const eim_Image& imageA, egp_SpatialGraph& outGraphA ) const
{
	vtr_byteImage( imageA, vtr_PROCESS_SIG );
	if( !initialisedE ) throw ert_Error( "%s:\nflow not initialised", vtr_PROCESS_SIG );
	transformFrame( imageA, vtr_PROCESS_SIG );

	// every point searches its jet; the converged ones give the motion of the others
	const int32 nL = pointsE.size();
	ege_Cluster2D oldL, newL;
	ebs_BoolArr convergedL;
	convergedL.size( nL );
	ege_Cluster2D movedL = pointsE;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float2DVec pL = pointsE[ iL ];
		float sL = 0.0f;
		// The displacements add up over the steps, and sL keeps the similarity of the last one.
		// With no iterations it stays 0.
		for( int32 kL = 0; kL < dispIterationsE; kL++ )
		{
			ets_Float2DVec dL;
			sL = cueImageE.disp( curJetsE.cue( iL ), pL.x, pL.y, dL );
			pL = ets_Float2DVec( pL.x + dL.x, pL.y + dL.y );
		}
		convergedL[ iL ] = sL >= simThrE;
		if( convergedL[ iL ] )
		{
			oldL.append( pointsE[ iL ] );
			newL.append( pL );
			movedL[ iL ] = pL;
		}
	}
	ets_Float2DAlt bL;
	bL.toIdentity();
	// With fewer than three converged points bL stays the identity and the remaining points keep
	// their places.
	if( oldL.size() >= 3 ) bL = oldL.alt( newL, ets_RIGID );
	// A converged point takes the position it found itself; the others are carried along by the
	// common motion.
	for( int32 iL = 0; iL < nL; iL++ )
		pointsE[ iL ] = convergedL[ iL ] ? movedL[ iL ] : bL * pointsE[ iL ];
	// The next frame is searched with the jets as they look now. This and the confidence below
	// must come before pointsE is mapped, because the cue image still belongs to the old mapping.
	cueImageE.extractCues( pointsE, curJetsE );

	// the confidence: how well the view at init still matches
	double sumL = 0.0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// The displacement is required by the call but not used; only the similarity counts.
		ets_Float2DVec dL;
		sumL += cueImageE.disp( refJetsE.cue( iL ), pointsE[ iL ].x, pointsE[ iL ].y, dL );
	}
	const float cL = nL > 0 ? float( sumL / nL ) : 0.0f;

	// the mapping follows the points back onto their initial places
	const ets_Float2DAlt cAltL = pointsE.alt( initClusterE, trackTypeE );
	// The correction is applied after the old mapping. If the points moved by +3 in x, it shifts
	// by -3, and the next warp shows the face at its initial place again.
	altE = vtr_compose( cAltL, altE );
	pointsE.map( cAltL );

	// the graph given at init moved from where it was then to where the face is now
	ets_Float2DAlt invL = altE;
	invL.invert();
	// Goes from the init frame into the work image and back out into the present frame. With alt0E
	// shifting by -100 and altE by -105, the graph moves by -100 + 105 = 5.
	const ets_Float2DAlt dAltL = vtr_compose( invL, alt0E );
	const float detL = dAltL.mat.det();
	// Depth grows with the in-plane scale, the root of the determinant: a doubled face has
	// determinant 4 and depth factor 2. The test keeps a negative determinant out of the root.
	const ets_Float3DAlt d3L( ets_Float3DVec( dAltL.vec.x, dAltL.vec.y, 0.0f ),
	                          ets_Float3DMat( dAltL.mat.a11, dAltL.mat.a12, 0.0f, dAltL.mat.a21, dAltL.mat.a22, 0.0f, 0.0f, 0.0f,
	                                          std::sqrt( detL > 0.0f ? detL : 0.0f ) ) );
	// Starts from the graph of init in every call, so rounding does not build up in the graph
	// itself.
	outGraphA = graphE;
	outGraphA.map( d3L, 0xFFFFFFFFu );
	return cL + confOffsetE;
}
