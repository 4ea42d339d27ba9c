#include "vlf_PatchTrafo.h"

#include <cmath>

#include "egp_Alignment.h"
#include "ebs_Init.h"
#include "egp_Init.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ege_RBFMap.h"
#include "vcf_RecordFields.h"
#include "vlf_Feature.h"
#include "vlf_Init.h"

namespace
{
	const char* const vlf_PROCESS_SIG =
	    "void vlf_PatchImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph* outGraphPtrA ) const";

	/** the graph mapped by an affine map of the plane: principal matrix and depths scaled by 1 / f */
	void mapGraph( egp_SpatialGraph& gA, const ets_Float2DAlt& altA, const ets_VectorMap2D& mapA )
	{
		const float fL = std::sqrt( std::max( altA.mat.det(), 0.0f ) );
		const float kL = fL > 0.0f ? 1.0f / fL : 1.0f;
		const ets_Float3DMat mL( kL * altA.mat.a11, kL * altA.mat.a12, 0, kL * altA.mat.a21, kL * altA.mat.a22, 0, 0, 0, 1 );
		gA.principalMatE = mL * gA.principalMatE;
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = gA.node( iL ).posE;
			ets_Float2DVec qL;
			mapA.map( ets_Float2DVec( pL.x, pL.y ), qL );
			gA.setNodePos( iL, ets_Float3DVec( qL.x, qL.y, pL.z * kL ) );
		}
	}

	void transformNodes( egp_SpatialGraph& gA, const ets_Float3DMat& mA, const ets_Float3DVec& shiftA )
	{
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ ) gA.setNodePos( iL, mA * gA.node( iL ).posE + shiftA );
	}

	ets_Float3DVec centreOf( const egp_SpatialGraph& gA )
	{
		ets_Float3DVec cL( 0, 0, 0 );
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ ) cL = cL + gA.node( iL ).posE;
		if( gA.nodeCount() > 0 ) cL *= 1.0f / float( gA.nodeCount() );
		return cL;
	}

	const ets_Float3DMat kIdentity( 1, 0, 0, 0, 1, 0, 0, 0, 1 );
}

vlf_PatchImageTrafo::vlf_PatchImageTrafo( const egp_SpatialGraph& refGraphA, bool fullWarpA, int32 widthA, int32 heightA, const vde_RefDistance& refDistanceA,
                                          const ets_Float2DVec& offsetA )
	: fullWarpE( fullWarpA ), widthE( widthA ), heightE( heightA ), refDistanceE( refDistanceA ), offsetE( offsetA )
{
	refGraphE = refGraphA;
}

vlf_PatchImageTrafo& vlf_PatchImageTrafo::operator=( const vlf_PatchImageTrafo& tA )
{
	refGraphE = tA.refGraphE;
	poseVecE = tA.poseVecE;
	nodeIdMapE = tA.nodeIdMapE;
	enforcePositivePanE = tA.enforcePositivePanE;
	depthFitE = tA.depthFitE;
	fullWarpE = tA.fullWarpE;
	widthE = tA.widthE;
	heightE = tA.heightE;
	refDistanceE = tA.refDistanceE;
	offsetE = tA.offsetE;
	histEqualizationE = tA.histEqualizationE;
	return *this;
}

ebs_Object& vlf_PatchImageTrafo::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vlf_PatchImageTrafo >( objectA, classId(), "ebs_Object& vlf_PatchImageTrafo::operator=( const ebs_Object& objectA ) " ) );
}

const ebs_ClassId& vlf_PatchImageTrafo::classId() const { return vlf_classIdArrG[ vlf_PatchImageTrafo_ID & 0xFFF ]; }

esm_OutStream& vlf_PatchImageTrafo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 104, true );
	vcf_stream::object( outA, "ref graph =             ", refGraphE );
	vcf_stream::object( outA, "pose vec =              ", poseVecE );
	vcf_stream::object( outA, "node id map =           ", nodeIdMapE );
	vcf_stream::field( outA, "enforce positive pan =  ", enforcePositivePanE );
	vcf_stream::field( outA, "depth fit =             ", depthFitE );
	vcf_stream::field( outA, "full warp =             ", fullWarpE );
	vcf_stream::field( outA, "width =                 ", widthE );
	vcf_stream::field( outA, "height =                ", heightE );
	vcf_stream::object( outA, "ref distance =          ", refDistanceE );
	vcf_stream::object( outA, "offset =                ", offsetE );
	vcf_stream::field( outA, "hist equalization =     ", histEqualizationE );
	return outA;
}

esm_InStream& vlf_PatchImageTrafo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 104, true );
	const bool textL = inA.isText();
	// in text the labelled optional fields may be left out; in binary the version says what is there
	auto hasL = [ & ]( const char* labelA, int32 fromA ) { return textL ? inA.tryRead( labelA ) : versionL >= fromA; };
	if( textL ) inA.expect( "ref graph =" );
	refGraphE.read( inA );
	if( hasL( "pose vec =", 104 ) ) poseVecE.read( inA );
	if( hasL( "node id map =", 103 ) ) nodeIdMapE.read( inA );
	if( hasL( "enforce positive pan =", 103 ) ) inA.read( enforcePositivePanE );
	if( hasL( "depth fit =", 102 ) ) inA.read( depthFitE );
	vcf_stream::field( inA, "full warp =", fullWarpE );
	if( hasL( "width =", 0 ) ) inA.read( widthE );
	if( hasL( "height =", 0 ) ) inA.read( heightE );
	if( textL ) inA.expect( "ref distance =" );
	if( versionL == 100 )
	{
		float dL = 0.0f;
		inA.read( dL );
		refDistanceE.set( 0, 1, dL );
	}
	else
	{
		refDistanceE.read( inA );
	}
	vcf_stream::object( inA, "offset =", offsetE );
	if( hasL( "hist equalization =", 0 ) ) inA.read( histEqualizationE );
	// the patch size sizes the output and its warp buffers
	if( widthE < -1 || heightE < -1 || widthE > 8192 || heightE > 8192 )
		inA.error( "%s: patch size %i x %i outside [-1, 8192]", "esm_InStream& vlf_PatchImageTrafo::read( esm_InStream& inA )", widthE, heightE );
	// a node id map given as a name registry becomes its left-right pairs
	if( !nodeIdMapE.isEmpty() && nodeIdMapE->isKindOf( ebs_classIdArrG[ ebs_IntAssoc_ID & 0xFFF ] ) )
		nodeIdMapE = vlf_leftRightIdMap( static_cast< const ebs_IntAssoc& >( *nodeIdMapE.ptr() ) );
	return inA;
}

bool vlf_PatchImageTrafo::canProcess( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const
{
	return inClassIdA == outClassIdA && ( inClassIdA.idE == eim_ByteImage_ID || ( inClassIdA.idE == eim_UVByteImage_ID && !fullWarpE ) );
}

void vlf_PatchImageTrafo::flipGraph( egp_SpatialGraph& graphA ) const
{
	const char* sigL = "void vlf_PatchImageTrafo::flipGraph( egp_SpatialGraph& graphA ) const";
	if( nodeIdMapE.isEmpty() ) throw ert_Error( "%s:\nnodeIdMapE not set", sigL );
	if( !nodeIdMapE->isKindOf( ebs_classIdArrG[ ebs_IntArr_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid node id map", sigL );
	const ebs_IntArr& mapL = static_cast< const ebs_IntArr& >( *nodeIdMapE.ptr() );
	for( int32 nL = 0; nL < graphA.nodeCount(); nL++ )
		for( int32 iL = 0; iL < mapL.size(); iL++ )
			if( mapL[ iL ] == graphA.node( nL ).idE && ( iL ^ 1 ) < mapL.size() )
			{
				graphA.node( nL ).idE = mapL[ iL ^ 1 ];
				break;
			}
	ets_Float3DVec poseL = vde_poseVec( graphA.principalMatE, 0 );
	poseL.y = -poseL.y;
	graphA.principalMatE = vde_poseMat( poseL, 0 );
}

void vlf_PatchImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA ) const
{
	process( inImageA, inGraphA, outImageA, static_cast< egp_SpatialGraph* >( nullptr ) );
}

void vlf_PatchImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph& outGraphA ) const
{
	process( inImageA, inGraphA, outImageA, &outGraphA );
}

void vlf_PatchImageTrafo::process( const eim_Image& inImageA, const egp_SpatialGraph& inGraphA, eim_Image& outImageA, egp_SpatialGraph* outGraphPtrA ) const
{
	const int32 wL = widthE == -1 ? outImageA.width() : widthE;
	const int32 hL = heightE == -1 ? outImageA.height() : heightE;
	const bool byteL = inImageA.classId().idE == eim_ByteImage_ID && outImageA.classId().idE == eim_ByteImage_ID;
	const bool uvL = inImageA.classId().idE == eim_UVByteImage_ID && outImageA.classId().idE == eim_UVByteImage_ID;
	if( !byteL && !uvL )
		throw ert_Error( "%s:\ncombination in-image (%s) and out-image (%s) is not yet supported", vlf_PROCESS_SIG, inImageA.classId().nameE, outImageA.classId().nameE );
	if( fullWarpE && uvL )
		throw ert_Error( "%s:\nfullWarpE = true on combination in-image (%s) and out-image (%s) is not yet supported", vlf_PROCESS_SIG, inImageA.classId().nameE,
		                 outImageA.classId().nameE );
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nref graph missing or not a spatial graph", vlf_PROCESS_SIG );
	if( wL < 1 || hL < 1 ) throw ert_Error( "%s:\npatch size %i x %i must be positive", vlf_PROCESS_SIG, wL, hL );

	egp_SpatialGraph graphL = inGraphA;
	if( enforcePositivePanE && vde_poseVec( graphL.principalMatE, 1 ).y < 0.0f ) flipGraph( graphL );

	// the reference graph centred, scaled to the reference distance and turned to the pose
	egp_SpatialGraph refL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	const float distL = refDistanceE.distance( refL );
	// coinciding or missing reference nodes leave no scale to take
	if( !( distL > 0.0f ) ) throw ert_Error( "%s:\nreference distance nodes missing or coinciding in the ref graph", vlf_PROCESS_SIG );
	const ets_Float3DVec centreL = centreOf( refL );
	const float scaleL = refDistanceE.valueE / distL;
	transformNodes( refL, kIdentity, ets_Float3DVec( -centreL.x, -centreL.y, -centreL.z ) );
	transformNodes( refL, ets_Float3DMat( scaleL, 0, 0, 0, scaleL, 0, 0, 0, scaleL ), ets_Float3DVec( 0, 0, 0 ) );
	if( !( poseVecE.x == 0.0f && poseVecE.y == 0.0f && poseVecE.z == 0.0f ) ) transformNodes( refL, vde_poseMat( poseVecE, 1 ), ets_Float3DVec( 0, 0, 0 ) );

	const ets_Float3DVec cL( float( wL ) / 2.0f + offsetE.x, float( hL ) / 2.0f + offsetE.y, 0 );
	ets_Float3DMat rL = kIdentity;
	float fL = 0.0f;
	if( !depthFitE )
	{
		fL = std::sqrt( std::max( egp_alt( refL, graphL, ets_RIGID_MIRROR ).mat.det(), 0.0f ) );
	}
	else
	{
		const ets_Float3DMat mL = egp_rigidAlt( refL, graphL ).mat;
		fL = float( std::sqrt( double( mL.a11 ) * mL.a11 + double( mL.a12 ) * mL.a12 + double( mL.a13 ) * mL.a13 ) );
		ets_Float3DMat uL = mL;
		if( fL > 0.0f ) uL *= 1.0f / fL;
		ets_Float3DVec poseL = vde_poseVec( uL, 0 );
		poseL.z = 0.0f;
		rL = vde_poseMat( poseL, 0 );
	}

	egp_SpatialGraph outGraphL = graphL;
	if( !fullWarpE )
	{
		transformNodes( refL, rL, cL );
		const ets_Float2DAlt aL = egp_alt( graphL, refL, ets_RIGID_MIRROR );
		vlf_checkWarpable( aL, vlf_PROCESS_SIG );
		if( byteL )
			eim_warpByteImage( static_cast< eim_ByteImage& >( outImageA ), static_cast< const eim_ByteImage& >( inImageA ), aL, wL, hL, warpBufferE, 3.0f, true );
		else
			eim_filterWarp( static_cast< eim_UVByteImage& >( outImageA ), static_cast< const eim_UVByteImage& >( inImageA ), aL, wL, hL, warpBufferE, 3.0f, true );
		mapGraph( outGraphL, aL, aL );
	}
	else if( fL <= 2.0f )
	{
		transformNodes( refL, kIdentity, cL );
		const ege_RBFMap2D backL = egp_rbfMap2D( refL, graphL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		static_cast< eim_ByteImage& >( outImageA ).warpInverse( inImageA, backL, wL, hL );
		const ege_RBFMap2D fwdL = egp_rbfMap2D( graphL, refL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		mapGraph( outGraphL, fwdL.alt(), fwdL );
	}
	else
	{
		// a large face is first brought to twice the patch size by an alignment
		egp_SpatialGraph twiceL = refL;
		ets_Float3DMat r2L = rL;
		r2L *= 2.0f;
		transformNodes( twiceL, r2L, ets_Float3DVec( 2.0f * cL.x, 2.0f * cL.y, 0 ) );
		const ets_Float2DAlt a2L = egp_alt( graphL, twiceL, ets_RIGID_MIRROR );
		if( intermediateE.isEmpty() ) intermediateE = eim_ByteImage();
		eim_ByteImage& interL = static_cast< eim_ByteImage& >( *intermediateE.ptr() );
		eim_warpByteImage( interL, static_cast< const eim_ByteImage& >( inImageA ), a2L, 2 * wL, 2 * hL, warpBufferE, 3.0f, true );
		mapGraph( outGraphL, a2L, a2L );
		const egp_SpatialGraph interGraphL = outGraphL;
		transformNodes( refL, kIdentity, cL );
		const ege_RBFMap2D backL = egp_rbfMap2D( refL, interGraphL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		static_cast< eim_ByteImage& >( outImageA ).warpInverse( interL, backL, wL, hL );
		const ege_RBFMap2D fwdL = egp_rbfMap2D( interGraphL, refL, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		mapGraph( outGraphL, fwdL.alt(), fwdL );
	}
	if( histEqualizationE ) histEqE.equalize( outImageA, outImageA );
	if( outGraphPtrA != nullptr ) *outGraphPtrA = outGraphL;
}
