/*
 * Re-estimates a tracked graph from an image with one or two tracers. process turns the main
 * tracer's reference graph to the old graph's pose, cuts a window from the image through the
 * alignment of the two, and lets the main tracer set a way point there, which the optional post
 * tracer then works on as well. The reference graph is placed at that way point and carried back
 * to image coordinates by the inverted alignment. The shared data calls are handed on to both
 * tracers, and read and write use one common field list.
 */
#include "vlf_TracerRevisor.h"

#include <cmath>

#include "egp_Alignment.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_SmallMats.h"
#include "vcf_BraceFields.h"
#include "vcf_RecordFields.h"
#include "vde_Pose.h"
#include "vlf_Init.h"
#include "vlf_Tracer.h"

using vcf_braces::member;
using vcf_braces::value;

namespace
{
	// The fields are bound to the members of rA by reference, so one list serves both write and
	// read and keeps labels and order the same. Reading fills the members, hence the non-const
	// parameter and the const_cast in write.
	std::vector< vcf_braces::Field > revisorFields( vlf_TracerRevisor& rA )
	{
		return { member( "main tracer ref", rA.mainTracerRefE ), member( "post tracer ref", rA.postTracerRefE ), value( "min stage", rA.minStageE ) };
	}

	/** every node of the graph through x -> matA x + vecA */
	void mapNodes( egp_SpatialGraph& graphA, const ets_Float3DMat& matA, const ets_Float3DVec& vecA )
	{
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			ets_Float3DVec& pL = graphA.node( iL ).posE;
			pL = matA * pL + vecA;
		}
	}

	/** the mean position of all nodes */
	ets_Float3DVec meanOf( const egp_SpatialGraph& graphA )
	{
		// Sums are kept in double and narrowed at the end. An empty graph divides by 1 and yields
		// the zero vector.
		double xL = 0.0, yL = 0.0, zL = 0.0;
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			xL += graphA.node( iL ).posE.x;
			yL += graphA.node( iL ).posE.y;
			zL += graphA.node( iL ).posE.z;
		}
		const double nL = graphA.nodeCount() > 0 ? graphA.nodeCount() : 1;
		return ets_Float3DVec( float( xL / nL ), float( yL / nL ), float( zL / nL ) );
	}

	// The low 12 bits of a class id are its index in the library's class table.
	const ebs_ClassId& tracerId() { return vlf_classIdArrG[ vlf_Tracer_ID & 0xFFF ]; }

	/** the tracer of the reference: empty references are passed by, others must be tracers */
	vlf_Tracer* tracerOf( const ebs_ObjectRef& refA, const char* signatureA )
	{
		if( refA.isEmpty() ) return nullptr;
		if( !refA->isKindOf( tracerId() ) ) throw ert_Error( "%s:\n%s is not a vlf_Tracer", signatureA, refA->classId().nameE );
		return static_cast< vlf_Tracer* >( refA.ptr() );
	}
}

const ebs_ClassId& vlf_TracerRevisor::classId() const { return vlf_classIdArrG[ vlf_TracerRevisor_ID & 0xFFF ]; }

ebs_Object& vlf_TracerRevisor::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_TracerRevisor >( objectA, classId(), "ebs_Object& vlf_TracerRevisor::operator=( const ebs_Object& objectA ) " ) );
}

vlf_TracerRevisor& vlf_TracerRevisor::operator=( const vlf_TracerRevisor& rA )
{
	// Must come before the releases: on self-assignment they would empty the very references that
	// are read next.
	if( &rA == this ) return *this;
	mainTracerRefE.release();
	postTracerRefE.release();
	if( !rA.mainTracerRefE.isEmpty() ) mainTracerRefE = *rA.mainTracerRefE.ptr();
	if( !rA.postTracerRefE.isEmpty() ) postTracerRefE = *rA.postTracerRefE.ptr();
	minStageE = rA.minStageE;
	return *this;
}

esm_OutStream& vlf_TracerRevisor::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_braces::write( outA, revisorFields( const_cast< vlf_TracerRevisor& >( *this ) ), 18 );
	return outA;
}

esm_InStream& vlf_TracerRevisor::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_TracerRevisor::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, revisorFields( *this ) );
	// Called only for the throw: a reference read from the stream may be empty, but an object in
	// it has to be a tracer.
	tracerOf( mainTracerRefE, sigL );
	tracerOf( postTracerRefE, sigL );
	return inA;
}

void vlf_TracerRevisor::useSharedData( const ebs_Object& dataA )
{
	const char* sigL = "void vlf_TracerRevisor::useSharedData( const ebs_Object& dataA )";
	// An empty reference gives a null tracer and is skipped, so this works with either tracer
	// absent.
	for( const ebs_ObjectRef* rL : { &mainTracerRefE, &postTracerRefE } )
		if( vlf_Tracer* tL = tracerOf( *rL, sigL ) ) tL->useSharedData( dataA );
}

void vlf_TracerRevisor::releaseSharedData( const ebs_Object& dataA )
{
	const char* sigL = "void vlf_TracerRevisor::releaseSharedData( const ebs_Object& dataA )";
	for( const ebs_ObjectRef* rL : { &mainTracerRefE, &postTracerRefE } )
		if( vlf_Tracer* tL = tracerOf( *rL, sigL ) ) tL->releaseSharedData( dataA );
}

float vlf_TracerRevisor::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	const char* sigL = "float vtr_Revisor::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	const eim_ByteImage* imgL = dynamic_cast< const eim_ByteImage* >( &imageA );
	if( imgL == nullptr ) throw ert_Error( "%s:imageA (%s) must be eim_ByteImage\n", sigL, imageA.classId().nameE );
	const vlf_Tracer& mainL = static_cast< const vlf_Tracer& >( mainTracerRefE.object( tracerId() ) );
	const vlf_Tracer* postL = tracerOf( postTracerRefE, sigL );

	// the old graph's pose without its roll turns the reference graph
	ets_Float3DVec poseL = vde_poseVec( inGraphA.principalMatE, 1 );
	// Roll stays out because the alignment below is rigid in the image plane and takes up in-plane
	// rotation itself.
	poseL.z = 0.0f;
	const ets_Float3DMat r0L = vde_poseMat( poseL, 1 );
	egp_SpatialGraph refL;
	mainL.getRefGraph( refL );
	egp_SpatialGraph turnedL = refL;
	const ets_Float3DVec centreL = meanOf( refL );
	// x -> R x + ( c - R c ) turns the nodes about their mean c: putting x = c gives c again, so
	// the centre stays where it was.
	mapNodes( turnedL, r0L, centreL - r0L * centreL );

	// the window: the old graph mapped onto the turned reference, its origin at the window centre
	ets_Float2DAlt altL = egp_alt( inGraphA, turnedL, ets_RIGID );
	const vlf_PatchSize sizeL = mainL.sampleSize();
	// The alignment leads to coordinates around the reference graph's origin, while window pixels
	// count from a corner. Half the window size moves that origin to the centre: a width of 40
	// adds 20 to x.
	altL.vec = ets_Float2DVec( float( double( altL.vec.x ) + sizeL.widthE * 0.5 ), float( double( altL.vec.y ) + sizeL.heightE * 0.5 ) );
	eim_ByteImage windowL;
	eim_warpByteImage( windowL, *imgL, altL, sizeL.widthE, sizeL.heightE, 2.0f, true );

	vlf_WayPoint pointL;
	pointL.reset( ets_Float2DVec( float( sizeL.widthE * 0.5 ), float( sizeL.heightE * 0.5 ) ) );
	mainL.evaluate( windowL, pointL );
	// A nonzero status is forgiven only if minStageE is set and the tracer got at least that far.
	// With minStageE 2, a failure at stage 2 goes on and one at stage 1 returns -1; with minStageE
	// -1 every nonzero status returns -1.
	if( pointL.statusE != 0 && !( minStageE != -1 && pointL.stageE >= minStageE ) ) return -1.0f;
	// Taken before the post tracer runs, as that may change the way point. A confidence of 3.5 at
	// stage 2 gives 1.5, and the result is 1.5 / 2.5 = 0.6.
	const float cL = pointL.confidenceE - float( pointL.stageE );
	if( postL != nullptr ) postL->evaluate( windowL, pointL );

	// the reference graph placed at the way point's pose, scale and position, then back to the image
	const ets_Float3DMat rL = vde_poseMat( ets_Float3DVec( pointL.tiltE, pointL.panE, pointL.rollE ), 1 );
	// The scale is held as a base 10 logarithm: 0 means 1, and 0.3 means about 2.
	const float kL = float( std::pow( 10.0, double( pointL.lScaleE ) ) );
	ets_Float3DMat krL = rL;
	krL *= kL;
	// First write to the out graph, after the failure return and after the last use of inGraphA,
	// so one graph may be passed as both.
	outGraphA = refL;
	mapNodes( outGraphA, krL, ets_Float3DVec( pointL.posE.x, pointL.posE.y, 0.0f ) );
	ets_Float2DAlt backL = altL;
	backL.invert();
	const float detL = backL.mat.a11 * backL.mat.a22 - backL.mat.a12 * backL.mat.a21;
	// The 2D inverse has no depth part, so z gets the square root of its determinant, which is its
	// uniform scale: for a scale of 2 the determinant is 4 and z is doubled. Depth thus keeps its
	// proportion to x and y.
	const ets_Float3DMat b3L( backL.mat.a11, backL.mat.a12, 0.0f, backL.mat.a21, backL.mat.a22, 0.0f, 0.0f, 0.0f, std::sqrt( std::fabs( detL ) ) );
	mapNodes( outGraphA, b3L, ets_Float3DVec( backL.vec.x, backL.vec.y, 0.0f ) );
	// The pure rotation goes here, which is why the scaled copy krL is separate from rL.
	outGraphA.principalMatE = rL;
	return float( double( cL ) / ( double( cL ) + 1.0 ) );
}
