/*
 * Renders a face from a photo in a fixed pose, size and position. The reference mesh is fitted to
 * the face graph and textured from the photo, optionally swapped for a target mesh, then turned,
 * scaled and centred by one affine map and handed to the renderer. The texture must be taken while
 * the mesh still lies in photo coordinates, and the light is measured after the turn. The settings
 * are only read while processing, so the work happens on local copies of the meshes and, for
 * mirroring, of the renderer.
 */
#include "vtp_RenderImageTrafo.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_BraceFields.h"
#include "vtp_Init.h"
#include "vtp_Model.h"
#include "vtp_Renderer.h"

namespace
{
	// Both write and read go through this list, so a setting added here takes part in both;
	// operator= needs its own line for it.
	std::vector< vcf_braces::Field > trafoFields( vtp_RenderImageTrafo& tA )
	{
		return { vcf_braces::member( "ref mesh", tA.refMeshE ), vcf_braces::member( "target mesh", tA.targetMeshE ),
		         vcf_braces::value( "warp target mesh", tA.warpTargetMeshE ), vcf_braces::member( "target distance", tA.targetDistanceE ),
		         vcf_braces::member( "target pose", tA.targetPoseE ), vcf_braces::member( "target offset", tA.targetOffsetE ),
		         vcf_braces::value( "width", tA.widthE ), vcf_braces::value( "height", tA.heightE ), vcf_braces::member( "renderer", tA.rendererE ),
		         vcf_braces::value( "mirror light limit", tA.mirrorLightLimitE ), vcf_braces::value( "mirror pan limit", tA.mirrorPanLimitE ) };
	}

	/** the matrix scaled to determinant +-1 (unchanged when singular) */
	ets_Float3DMat unitDeterminant( ets_Float3DMat mA )
	{
		// Scaling a 3 x 3 matrix by s multiplies its determinant by s cubed, so a determinant of 8
		// asks for 0.5. The absolute value leaves the sign alone, so a mirroring matrix stays one.
		const float dL = mA.det();
		if( dL != 0.0f ) mA *= float( std::pow( std::fabs( double( dL ) ), -1.0 / 3.0 ) );
		return mA;
	}

	const ebs_ClassId& meshClass() { return vtp_classIdArrG[ vtp_Mesh_ID & 0xFFF ]; }
}

vtp_RenderImageTrafo::vtp_RenderImageTrafo( const vtp_RenderImageTrafo& tA ) : ert_RefCounter(), vde_ImageTrafo() { operator=( tA ); }

const ebs_ClassId& vtp_RenderImageTrafo::classId() const { return vtp_classIdArrG[ vtp_RenderImageTrafo_ID & 0xFFF ]; }

ebs_Object& vtp_RenderImageTrafo::operator=( const ebs_Object& objectA )
{
	if( !objectA.classId().isDerivedFrom( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vtp_RenderImageTrafo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtp_RenderImageTrafo& >( objectA ) );
}

vtp_RenderImageTrafo& vtp_RenderImageTrafo::operator=( const vtp_RenderImageTrafo& tA )
{
	if( &tA == this ) return *this;
	refMeshE = tA.refMeshE;
	targetMeshE = tA.targetMeshE;
	warpTargetMeshE = tA.warpTargetMeshE;
	targetDistanceE = tA.targetDistanceE;
	targetPoseE = tA.targetPoseE;
	targetOffsetE = tA.targetOffsetE;
	widthE = tA.widthE;
	heightE = tA.heightE;
	rendererE = tA.rendererE;
	mirrorLightLimitE = tA.mirrorLightLimitE;
	mirrorPanLimitE = tA.mirrorPanLimitE;
	return *this;
}

esm_OutStream& vtp_RenderImageTrafo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_braces::write( outA, trafoFields( const_cast< vtp_RenderImageTrafo& >( *this ) ), 21 );
	return outA;
}

esm_InStream& vtp_RenderImageTrafo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_braces::read( inA, trafoFields( *this ) );
	const char* const sigL = "esm_InStream& vtp_RenderImageTrafo::read( esm_InStream& inA )";
	// Checked once the fields are in, so this object already holds the values read when it throws.
	// A size of 0 passes.
	if( widthE < 0 || heightE < 0 || widthE > 8192 || heightE > 8192 ) throw ert_Error( "%s:\noutput size %i x %i is invalid", sigL, widthE, heightE );
	return inA;
}

bool vtp_RenderImageTrafo::canProcess( const ebs_ClassId&, const ebs_ClassId& ) const { return true; }

void vtp_RenderImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const
{
	egp_SpatialGraph scratchL;
	process( inImageA, inGraphA, outImageA, scratchL );
}

int32 vtp_RenderImageTrafo::downscale( const egp_SpatialGraph& graphA ) const
{
	float measuredL = targetDistanceE.distance( graphA );
	if( !( measuredL > 0.0f ) ) measuredL = 1.0f;
	// The texture keeps about twice the output's resolution: a target of 60 and a measured 480
	// give sL 0.125 and a downscale of 4, which leaves 120 texture pixels for 60 output pixels.
	// The target distance must be above 0, which process checks before it calls this.
	const float sL = float( double( targetDistanceE.valueE ) / double( measuredL ) );
	const long dL = std::lrintf( 0.5f / sL );
	return dL < 1 ? 1 : ( dL > 1024 ? 1024 : int32( dL ) );
}

bool vtp_RenderImageTrafo::mirrored( const egp_SpatialGraph& graphA, float lightXA ) const
{
	// A limit of 0 or less, as by default, turns its test off. Both tests look to one side: at a
	// light limit of 0.2 a light x of -0.3 mirrors, 0.3 does not.
	if( mirrorLightLimitE > 0.0f && lightXA < -mirrorLightLimitE ) return true;
	return mirrorPanLimitE > 0.0f && vde_poseVec( graphA.principalMatE, 1 ).y < -mirrorPanLimitE;
}

void vtp_RenderImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const
{
	const char* const sigL = "void vtp_RenderImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const";
	if( refMeshE.isEmpty() || !refMeshE->classId().isDerivedFrom( meshClass() ) ) throw ert_Error( "refMeshE not defined" );
	// the scales of the texture and of the output need a target distance
	if( !( targetDistanceE.valueE > 0.0f ) ) throw ert_Error( "%s:\ntarget distance %g is not above 0", sigL, double( targetDistanceE.valueE ) );
	if( !targetMeshE.isEmpty() && !targetMeshE->classId().isDerivedFrom( meshClass() ) )
		throw ert_Error( "%s:\ntarget mesh '%s' is no mesh", sigL, targetMeshE->classId().nameE );
	const int32 downscaleL = downscale( inGraphA );
	ets_Float3DMat rL = unitDeterminant( inGraphA.principalMatE.inverse() );

	vtp_Mesh fitL( *refMeshE.ptr() );
	const ege_RBFMap3D mapL = fitL.adapt( inGraphA );
	vtp_Model modelL;
	// Has to come before the mesh is replaced or moved, since the fitted nodes still lie on the
	// photo here.
	modelL.create( fitL, inImageA, true, downscaleL );
	if( !targetMeshE.isEmpty() )
	{
		vtp_Mesh targetL( *targetMeshE.ptr() );
		// A target mesh that is not warped does not follow the photo's pose, so there is no
		// rotation to undo.
		if( warpTargetMeshE ) targetL.transform( mapL );
		else rL = ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 );
		modelL = static_cast< const ebs_Object& >( targetL );
	}

	float dL = modelL.distance( targetDistanceE.id1E, targetDistanceE.id2E );
	if( !( dL > 0.0f ) ) dL = 1.0f;
	// rL acts first and undoes the rotation found in the photo, then the target pose turns the
	// result.
	ets_Float3DMat mL = vde_poseMat( targetPoseE, 1 ) * rL;
	mL *= float( double( targetDistanceE.valueE ) / double( dL ) );
	const ets_Float3DVec cL = modelL.center();
	const ets_Float3DVec oL( float( widthE ) * 0.5f + targetOffsetE.x, float( heightE ) * 0.5f + targetOffsetE.y, 0.0f );
	// The shift oL - mL * cL puts the model's centre on the image centre plus the offset, at depth
	// 0.
	modelL.transform( ets_Float3DAlt( oL - mL * cL, mL ) );

	if( rendererE.isEmpty() || !rendererE->classId().isDerivedFrom( vtp_classIdArrG[ vtp_Renderer_ID & 0xFFF ] ) ) throw ert_Error( "missing or invalid rendererE" );
	const vtp_Renderer& rendererL = static_cast< const vtp_Renderer& >( *rendererE.ptr() );
	const float lightXL = mirrorLightLimitE > 0.0f ? modelL.light( true )[ 0 ] : 0.0f;
	if( mirrored( inGraphA, lightXL ) )
	{
		vtp_Renderer mirrorL( rendererL );
		// Switched on a copy, because the stored renderer serves later calls too. A renderer that
		// already mirrors goes back to the plain texture.
		mirrorL.mirrorTextureE = !mirrorL.mirrorTextureE;
		mirrorL.render( modelL, outImageA, widthE, heightE );
	}
	else
	{
		rendererL.render( modelL, outImageA, widthE, heightE );
	}
	// Taken from the transformed model, so the graph matches the output image and not the photo.
	outGraphA = modelL.graph( false );
	outGraphA.principalMatE = unitDeterminant( outGraphA.principalMatE );
}
