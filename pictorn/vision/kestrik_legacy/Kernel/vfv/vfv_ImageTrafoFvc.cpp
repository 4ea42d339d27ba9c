/*
 * Builds feature vectors by sampling a face image at the cues of a cue model, after an optional
 * image trafo. The four samplers differ only in the two flags they hand to sample: fixed or mapped
 * cue positions, and Gabor jets or grey patches. sample prepares the working image, checks the
 * referenced objects, gathers one block per cue or cue pair and applies the local, confidence and
 * global maps in that order. The wrapper class hands the transformed image and graph to an inner
 * creator instead. The const calls write into shared working members, so one object must not
 * process two images at the same time. Streaming is driven by one field table, filtered by each
 * class's fields() mask.
 */
#include "vfv_ImageTrafoFvc.h"

#include <cmath>
#include <string>
#include <utility>

#include "ebs_Init.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "vcv_Init.h"
#include "vde_ImageTrafo.h"
#include "vde_Init.h"
#include "vfr_ModuleParts.h"
#include "esm_Fields.h"
#include "vfv_Init.h"

using namespace esm_fields;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vfv_classIdArrG[ idA & 0xFFF ]; }

	// Ties a bit of the fields() mask to its label in text streams; binary streams carry no labels
	// and depend on the table order alone.
	struct FieldName
	{
		uint32 flagE;
		const char* nameE;
	};

	/** the fields in stream order */
	const FieldName FIELDS[] = {
		{ vfv_TrafoFvcParts::IMAGE_TRAFO, "image trafo" },
		{ vfv_TrafoFvcParts::FVC, "fvc" },
		{ vfv_TrafoFvcParts::REF_GRAPH, "ref graph" },
		{ vfv_TrafoFvcParts::REF_DISTANCE, "ref distance" },
		{ vfv_TrafoFvcParts::ORIGIN_ID, "origin id" },
		{ vfv_TrafoFvcParts::CUE_MODEL, "cue model" },
		{ vfv_TrafoFvcParts::SYMMETRIZE, "symmetrize model" },
		{ vfv_TrafoFvcParts::LOCAL_IMG_VEC_MAP, "local img vec map" },
		{ vfv_TrafoFvcParts::LOCAL_VECTOR_MAP, "local vector map" },
		{ vfv_TrafoFvcParts::CONF_MAP, "conf map" },
		{ vfv_TrafoFvcParts::GLOBAL_VECTOR_MAP, "global vector map" },
	};

	// A vector whose square sum is zero or NaN is left as it is, so a flat patch stays all zeros
	// instead of being divided by zero.
	void unitLength( ets_FloatVec& vA )
	{
		double sL = 0.0;
		for( int32 iL = 0; iL < vA.size(); iL++ ) sL += double( vA[ iL ] ) * vA[ iL ];
		if( !( sL > 0.0 ) ) return;
		const float fL = float( 1.0 / std::sqrt( sL ) );
		for( int32 iL = 0; iL < vA.size(); iL++ ) vA[ iL ] *= fL;
	}

	// The two arguments must be different vectors: resizing vecA would otherwise also change
	// blockA.size(), the bound of the loop.
	void appendTo( ets_FloatVec& vecA, const ets_FloatVec& blockA )
	{
		const int32 sL = vecA.size();
		vecA.size( sL + blockA.size(), true );
		for( int32 iL = 0; iL < blockA.size(); iL++ ) vecA[ sL + iL ] = blockA[ iL ];
	}

	// Null stands for no map. The cast does no check of its own; sample passes the reference to
	// vfr_checkVectorMapRef before it gets here.
	const ets_VectorMap* vectorMapIn( const ebs_ObjectRef& refA )
	{
		return refA.isEmpty() ? nullptr : static_cast< const ets_VectorMap* >( refA.ptr() );
	}
}

// ---------------------------------------------------------------- shared parts

void vfv_TrafoFvcParts::copyTrafoParts( const vfv_TrafoFvcParts& partsA )
{
	// Copies the settings only, one member per row of the field table. Working images, graphs and
	// Gabor tables are left out because sample rebuilds them. A new field needs a line here, a
	// table row and a case in both switches below.
	imageTrafoE = partsA.imageTrafoE;
	fvcE = partsA.fvcE;
	refGraphE = partsA.refGraphE;
	refDistanceE = partsA.refDistanceE;
	originIdE = partsA.originIdE;
	cueModelE = partsA.cueModelE;
	symmetrizeModelE = partsA.symmetrizeModelE;
	localImgVecMapE = partsA.localImgVecMapE;
	localVectorMapE = partsA.localVectorMapE;
	confMapE = partsA.confMapE;
	globalVectorMapE = partsA.globalVectorMapE;
}

void vfv_TrafoFvcParts::writeFields( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), version(), true );
	const bool textL = outA.isText();
	if( textL && braced() ) outA.write( "{\n" );
	for( const FieldName& fL : FIELDS )
	{
		// Fields outside the class's mask are skipped without a placeholder, so changing fields()
		// changes the binary layout.
		if( ( fields() & fL.flagE ) == 0 ) continue;
		if( textL )
		{
			if( braced() ) outA.write( "\t" );
			label( outA, ( std::string( fL.nameE ) + " = " ).c_str(), 21 );
		}
		switch( fL.flagE )
		{
			case IMAGE_TRAFO: imageTrafoE.write( outA ); break;
			case FVC: fvcE.write( outA ); break;
			case REF_GRAPH: refGraphE.write( outA ); break;
			case REF_DISTANCE: refDistanceE.write( outA ); break;
			case ORIGIN_ID: outA.write( originIdE ); break;
			case CUE_MODEL: cueModelE.write( outA ); break;
			case SYMMETRIZE: outA.write( symmetrizeModelE ); break;
			case LOCAL_IMG_VEC_MAP: localImgVecMapE.write( outA ); break;
			case LOCAL_VECTOR_MAP: localVectorMapE.write( outA ); break;
			case CONF_MAP: confMapE.write( outA ); break;
			// Takes GLOBAL_VECTOR_MAP and also any flag without a case of its own, so a new table
			// row without a case would write the global map under the wrong label.
			default: globalVectorMapE.write( outA ); break;
		}
		endLine( outA );
	}
	if( textL && braced() ) outA.write( "}\n" );
}

void vfv_TrafoFvcParts::readFields( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), version(), true );
	auto readOne = [ & ]( uint32 flagA )
	{
		switch( flagA )
		{
			case IMAGE_TRAFO: imageTrafoE.read( inA ); break;
			case FVC: fvcE.read( inA ); break;
			case REF_GRAPH: refGraphE.read( inA ); break;
			case REF_DISTANCE: refDistanceE.read( inA ); break;
			case ORIGIN_ID: inA.read( originIdE ); break;
			case CUE_MODEL: cueModelE.read( inA ); break;
			case SYMMETRIZE: inA.read( symmetrizeModelE ); break;
			case LOCAL_IMG_VEC_MAP: localImgVecMapE.read( inA ); break;
			case LOCAL_VECTOR_MAP: localVectorMapE.read( inA ); break;
			case CONF_MAP: confMapE.read( inA ); break;
			default: globalVectorMapE.read( inA ); break;
		}
	};
	if( !inA.isText() )
	{
		for( const FieldName& fL : FIELDS )
		{
			if( ( fields() & fL.flagE ) == 0 ) continue;
			// the plain-label form took its symmetrize flag with its second version
			if( fL.flagE == SYMMETRIZE && !braced() && versionL <= 100 ) continue;
			readOne( fL.flagE );
		}
		return;
	}
	if( braced() )
	{
		inA.expect( "{" );
		// The braced form accepts its fields in any order: each pass tries every label, and the
		// outer loop repeats until the closing brace. Fields that do not appear keep their values,
		// and a repeated one is read again, the last taking effect.
		while( !inA.tryRead( "}" ) )
		{
			bool anyL = false;
			for( const FieldName& fL : FIELDS )
			{
				if( ( fields() & fL.flagE ) == 0 || !inA.tryRead( fL.nameE ) ) continue;
				inA.expect( "=" );
				readOne( fL.flagE );
				anyL = true;
			}
			// A pass without a match consumes nothing, so without this error the loop would never
			// end on an unknown label.
			if( !anyL ) inA.error( "'}' expected" );
		}
		return;
	}
	// The plain form has optional braces and walks the table once: any field may be absent and
	// then keeps its value, but those present must follow the table order.
	const bool braceL = inA.tryRead( "{" );
	for( const FieldName& fL : FIELDS )
	{
		if( ( fields() & fL.flagE ) == 0 ) continue;
		if( inA.tryRead( ( std::string( fL.nameE ) + " =" ).c_str() ) ) readOne( fL.flagE );
	}
	if( braceL ) inA.expect( "}" );
}

// The cue position is taken as a pixel position in imageA, and the surface rotation alone stands
// in for the pose. gaborA must have been initialised, since response throws otherwise.
void vfv_TrafoFvcParts::trafoJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA, const char* sigA )
{
	// response returns zero for sigma 0, which would pass unnoticed as an all-zero jet; hence the
	// error up front.
	if( infoA.sigmaE == 0.0f ) throw ert_Error( "%s:\nsigma == 0", sigA );
	const float pL = vfv_precision( infoA, sigA );
	jetA.size( infoA.cueSize() );
	vfv_sampleJet( infoA, imageA, ets_Float2DVec( infoA.positionE.x, infoA.positionE.y ), vfv_surfaceRotation( infoA.surfaceE, true ), gaborA,
	               float( std::log( double( pL ) ) ), jetA.data() );
	unitLength( jetA );
}

// Cuts a square patch around the cue, with surface tilt and cue angle undone, and turns it into a
// vector: through an image vector map if there is one, otherwise as mean-free grey values of unit
// length. The cue's own vector map comes last in both cases.
void vfv_TrafoFvcParts::trafoPatch( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA, bool checkMapA, const char* sigA ) const
{
	// The negated test also rejects a NaN radius.
	if( !( infoA.radiusE >= 1.0f ) ) throw ert_Error( "%s:\nradius < 1", sigA );
	const ets_Float3DMat rL = vfv_surfaceRotation( infoA.surfaceE, true );
	const float detL = rL.a11 * rL.a22 - rL.a12 * rL.a21;
	// Inverse of the rotation's upper-left block: it leads from the tilted image back to the
	// surface plane.
	const ets_Float2DMat invL( rL.a22 / detL, -rL.a12 / detL, -rL.a21 / detL, rL.a11 / detL );
	const ets_Float2DVec pL( infoA.positionE.x, infoA.positionE.y );
	// Ties round to even, so radius 8 gives 16 pixels a side and radius 1.25 gives 2. The limit of
	// 4096 is tested before the conversion to int32 and keeps sL * sL at 16777216 or less.
	const double sideL = std::nearbyint( 2.0 * double( infoA.radiusE ) );
	if( !( sideL <= 4096.0 ) ) throw ert_Error( "%s:\npatch of %g x %g pixels is too large", sigA, sideL, sideL );
	const int32 sL = int32( sideL );
	// Middle of the patch in pixel indices, 7.5 for a side of 16.
	const float cL = float( sL - 1 ) / 2.0f;
	const float thetaL = -infoA.angE * 3.1415927f / 180.0f;
	const ets_Float2DMat turnL( std::cos( thetaL ), -std::sin( thetaL ), std::sin( thetaL ), std::cos( thetaL ) );
	const ets_Float2DMat nL = turnL * invL;
	// The offset is chosen so that the cue position lands on the patch centre: ( c - n p ) + n p =
	// c.
	const ets_Float2DAlt altL( ets_Float2DVec( cL, cL ) - nL * pL, nL );
	eim_warpByteImage( patchE, imageA, altL, sL, sL, warpBufferE, 3.0f, true );
	// A negative spin mirrors the patch left to right, the counterpart of the reversed orientation
	// order in vfv_sampleJet. With an odd side the middle column stays in place.
	if( infoA.spinE < 0 )
		for( int32 yL = 0; yL < sL; yL++ )
		{
			uint8* rowL = patchE.data() + int64( yL ) * sL;
			for( int32 xL = 0; xL < sL / 2; xL++ ) std::swap( rowL[ xL ], rowL[ sL - 1 - xL ] );
		}
	// The map may come from the creator or from the cue, but not from both, as neither would have
	// precedence.
	const eim_ImageVecMap* mapL = nullptr;
	if( !localImgVecMapE.isEmpty() )
	{
		if( !infoA.ivmapE.isEmpty() )
			throw ert_Error( "%s:\nlocalImgVecMapE and ivmap in cue info cannot both be specified at the same time", sigA );
		mapL = static_cast< const eim_ImageVecMap* >( localImgVecMapE.ptr() );
	}
	else if( !infoA.ivmapE.isEmpty() )
	{
		if( !infoA.ivmapE->isKindOf( eim_cid( eim_ImageVecMap_ID ) ) )
			throw ert_Error( "%s:\ninvalid image vector map %s", sigA, infoA.ivmapE->classId().nameE );
		mapL = static_cast< const eim_ImageVecMap* >( infoA.ivmapE.ptr() );
	}
	// A map's output is used as it comes, with neither mean removal nor unit length. Without a
	// map, the grey values 10, 20, 30, 40 have mean 25 and become about -0.67, -0.22, 0.22, 0.67.
	if( mapL != nullptr ) mapL->map( patchE, vecA );
	else
	{
		const int32 nPixL = sL * sL;
		vecA.size( nPixL );
		double meanL = 0.0;
		for( int32 iL = 0; iL < nPixL; iL++ ) meanL += patchE.data()[ iL ];
		meanL /= double( nPixL );
		for( int32 iL = 0; iL < nPixL; iL++ ) vecA[ iL ] = float( patchE.data()[ iL ] - meanL );
		unitLength( vecA );
	}
	if( infoA.mapE.isEmpty() ) return;
	// Only the mapped creators ask for this check, which puts sigA and the class name into the
	// error.
	if( checkMapA && !infoA.mapE->isKindOf( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\ninvalid vector map %s", sigA, infoA.mapE->classId().nameE );
	vfr_applyVectorMap( infoA.mapE, vecA, sigA );
}

// Common path of the four samplers; the return value is the confidence. Fixed creators use the
// graph only as input to the image trafo, so without a trafo it has no effect on them.
float vfv_TrafoFvcParts::sample( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA, bool mappedA, bool gaborA, const char* sigA ) const
{
	// the working image (and for the mapped creators the working graph)
	if( !imageTrafoE.isEmpty() )
	{
		if( !imageTrafoE->isKindOf( vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nInvalid image trafo (%s). vde_ImageTrafo expected", sigA, imageTrafoE->classId().nameE );
		const vde_ImageTrafo& tL = static_cast< const vde_ImageTrafo& >( *imageTrafoE.ptr() );
		// The mapped creators also need the graph in the coordinates of the transformed image,
		// because the cue positions are carried onto it below.
		if( mappedA ) tL.process( imageA, graphA, workImageE, workGraphE );
		else tL.process( imageA, graphA, workImageE );
	}
	else
	{
		workImageE = eim_ByteImage( imageA );
		if( mappedA ) workGraphE = graphA;
	}
	if( cueModelE.isEmpty() ) throw ert_Error( "%s:\ncue model missing", sigA );
	if( !cueModelE->isKindOf( cid( vfv_CueModel_ID ) ) ) throw ert_Error( "%s:\ninvalid cue model", sigA );
	// Costs nothing after the first call, as init returns at once when the tables exist.
	if( gaborA ) gaborE.init();
	vfr_checkVectorMapRef( localVectorMapE, sigA );
	vfr_checkVectorMapRef( globalVectorMapE, sigA );
	if( !localImgVecMapE.isEmpty() && !localImgVecMapE->isKindOf( eim_cid( eim_ImageVecMap_ID ) ) )
		throw ert_Error( "%s:\ninvalid image vector map %s", sigA, localImgVecMapE->classId().nameE );
	if( !confMapE.isEmpty() && !confMapE->isKindOf( ets_classIdArrG[ ets_ScalarMap_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\ninvalid conf map %s", sigA, confMapE->classId().nameE );

	const vfv_CueModel& baseL = static_cast< const vfv_CueModel& >( *cueModelE.ptr() );
	vfv_SymCueModel symL;
	if( symmetrizeModelE )
	{
		symL.baseModelE = baseL;
		// The symmetry centre has to lie in the frame of the cue positions: x = 0 of the reference
		// frame for mapped creators, the middle of the working image for fixed ones, such as 64
		// for a width of 128.
		symL.xCenterE = mappedA ? 0.0f : float( workImageE.width() ) * 0.5f;
	}
	const vfv_CueModel& modelL = symmetrizeModelE ? static_cast< const vfv_CueModel& >( symL ) : baseL;

	// the reference frame of the mapped creators, warped onto the working graph
	ege_RBFMap2D warpL;
	if( mappedA )
	{
		if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nreference graph is missing", sigA );
		// Reloaded on every call because the scaling and shifting below alter refE.
		refE = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
		const float dL = refDistanceE.distance( refE );
		if( dL == -1.0f ) throw ert_Error( "%s:\nreference graph has no nodes %i and %i", sigA, refDistanceE.id1E, refDistanceE.id2E );
		// Rejects a zero or NaN distance before it becomes the divisor of the scale.
		if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nreference graph has nodes %i and %i at one position", sigA, refDistanceE.id1E, refDistanceE.id2E );
		// Brings the distance between the two reference nodes to valueE: nodes 40 apart with a
		// value of 50 give a factor of 1.25.
		vfr_scaleAboutMean( refE, refDistanceE.valueE / dL );
		// A negative id leaves the origin where the scaling put it; otherwise the first node with
		// that id moves to the origin.
		if( originIdE >= 0 )
		{
			int32 oL = -1;
			for( int32 iL = 0; iL < refE.nodeCount() && oL < 0; iL++ )
				if( refE.node( iL ).idE == originIdE ) oL = iL;
			if( oL < 0 ) throw ert_Error( "%s:\noriginIdE (%i) on in ref graph", sigA, originIdE );
			// Must be a copy: the loop also shifts node oL, and a reference to its position would
			// become zero for the nodes after it.
			const ets_Float3DVec shiftL = refE.node( oL ).posE;
			for( int32 iL = 0; iL < refE.nodeCount(); iL++ ) refE.node( iL ).posE -= shiftL;
		}
		// Maps from the reference frame to the working graph, the direction needed to place the
		// model's cues in the image.
		warpL = egp_rbfMap2D( refE, workGraphE, ets_LINEAR, ege_RBF_LINEAR );
	}

	vecA.size( 0 );
	// In a symmetrised model two successive cues form one block, so the local map sees both
	// together: two jets of 40 values reach it as one vector of 80.
	const int32 stepL = symmetrizeModelE ? 2 : 1;
	vfv_CueInfo infoL;
	for( int32 iL = 0; iL < modelL.size(); iL += stepL )
	{
		accE.size( 0 );
		for( int32 kL = 0; kL < stepL && iL + kL < modelL.size(); kL++ )
		{
			modelL.cueInfo( iL + kL, infoL );
			if( mappedA )
			{
				ets_Float2DVec qL;
				warpL.map( ets_Float2DVec( infoL.positionE.x, infoL.positionE.y ), qL );
				// The depth is dropped; the jet and patch code reads only x and y.
				infoL.positionE = ets_Float3DVec( qL.x, qL.y, 0.0f );
			}
			// Both calls overwrite blockE, so it has to be appended to accE before the next cue.
			if( gaborA ) trafoJet( infoL, workImageE, gaborE, blockE, sigA );
			else trafoPatch( infoL, workImageE, blockE, mappedA, sigA );
			appendTo( accE, blockE );
		}
		if( const ets_VectorMap* mL = vectorMapIn( localVectorMapE ) )
		{
			// The map writes into accE, so its input is copied first to keep it from being
			// overwritten while it is read.
			const ets_FloatVec inL( accE );
			mL->map( inL, accE );
		}
		appendTo( vecA, accE );
	}
	// The confidence is taken from the joined vector before the global map changes it, so the
	// confidence map must fit the unmapped length. Without one the result is 1.
	const float confL = confMapE.isEmpty() ? 1.0f : static_cast< const ets_ScalarMap& >( *confMapE.ptr() ).map( vecA );
	vfr_applyVectorMap( globalVectorMapE, vecA, sigA );
	return confL;
}

// ---------------------------------------------------------------- the four samplers and the wrapper

#define VFV_TRAFO_FVC_COMMON( NameA ) \
	const ebs_ClassId& NameA::classId() const { return cid( NameA##_ID ); } \
	ebs_Object& NameA::operator=( const ebs_Object& objectA ) \
	{ \
		if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& " #NameA "::operator=( const ebs_Object& objectA ) ", objectA, classId() ); \
		return operator=( static_cast< const NameA& >( objectA ) ); \
	} \
	esm_OutStream& NameA::write( esm_OutStream& outA ) const \
	{ \
		writeFields( outA ); \
		return outA; \
	} \
	esm_InStream& NameA::read( esm_InStream& inA ) \
	{ \
		NameA cL( *this ); \
		cL.readFields( inA ); \
		operator=( cL ); \
		return inA; \
	}

// In each of these classes read fills a copy and assigns it only after readFields has returned, so
// an exception in the middle of a stream leaves the object as it was.
VFV_TRAFO_FVC_COMMON( vfv_ImageTrafoFixedGaborFvc )
VFV_TRAFO_FVC_COMMON( vfv_ImageTrafoFixedPatchFvc )
VFV_TRAFO_FVC_COMMON( vfv_ImageTrafoMappedGaborFvc )
VFV_TRAFO_FVC_COMMON( vfv_ImageTrafoMappedPatchFvc )
VFV_TRAFO_FVC_COMMON( vfv_ImageTrafoCueModelFvc )

float vfv_ImageTrafoFixedGaborFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	// Fixed cues with jets: model positions are used directly as pixels of the working image.
	return sample( imageA, graphA, vecA, false, true,
	               "float vfv_ImageTrafoFixedGaborFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const" );
}

void vfv_ImageTrafoFixedGaborFvc::getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const
{
	trafoJet( infoA, imageA, gaborA, jetA,
	          "void vfv_ImageTrafoFixedGaborFvc::getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const" );
}

float vfv_ImageTrafoFixedPatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	return sample( imageA, graphA, vecA, false, false,
	               "float vfv_ImageTrafoFixedPatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const" );
}

// Evaluates a single cue on the given image without the trafo or the creator-wide vector maps; the
// cue's own map still applies.
void vfv_ImageTrafoFixedPatchFvc::getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const
{
	trafoPatch( infoA, imageA, vecA, false,
	            "void vfv_ImageTrafoFixedPatchFvc::getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const" );
}

float vfv_ImageTrafoMappedGaborFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	return sample( imageA, graphA, vecA, true, true,
	               "float vfv_ImageTrafoMappedGaborFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const" );
}

// The cue position must already be in image coordinates, because only sample carries it over from
// the reference frame.
void vfv_ImageTrafoMappedGaborFvc::getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const
{
	trafoJet( infoA, imageA, gaborA, jetA,
	          "void vfv_ImageTrafoMappedGaborFvc::getJet( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, const vfv_Gabor& gaborA, ets_FloatVec& jetA ) const" );
}

float vfv_ImageTrafoMappedPatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	return sample( imageA, graphA, vecA, true, false,
	               "float vfv_ImageTrafoMappedPatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const" );
}

void vfv_ImageTrafoMappedPatchFvc::getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const
{
	trafoPatch( infoA, imageA, vecA, true,
	            "void vfv_ImageTrafoMappedPatchFvc::getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const" );
}

// Demands a cue model creator, which is narrower than what process accepts: an inner creator of
// another kind can still process images while this accessor throws.
const vfv_CueModelFvc& vfv_ImageTrafoCueModelFvc::cueModelFvc() const
{
	if( fvcE.isEmpty() || !fvcE->isKindOf( cid( vfv_CueModelFvc_ID ) ) )
		throw ert_Error( "%s:\nmissing or incorrect fvcE", "const vfv_CueModelFvc& vfv_ImageTrafoCueModelFvc::cueModelFvc() const" );
	return static_cast< const vfv_CueModelFvc& >( *fvcE.ptr() );
}

vfv_CueModelFvc& vfv_ImageTrafoCueModelFvc::cueModelFvc()
{
	if( fvcE.isEmpty() || !fvcE->isKindOf( cid( vfv_CueModelFvc_ID ) ) )
		throw ert_Error( "%s:\nmissing or incorrect fvcE", "vfv_CueModelFvc& vfv_ImageTrafoCueModelFvc::cueModelFvc()" );
	return static_cast< vfv_CueModelFvc& >( *fvcE.ptr() );
}

// Passes on the inner creator's vector and confidence unchanged; the cue model and vector maps
// held by this object play no part.
float vfv_ImageTrafoCueModelFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	const char* const sigL = "float vfv_ImageTrafoCueModelFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	if( fvcE.isEmpty() || !fvcE->isKindOf( vcv_classIdArrG[ vcv_FeatureVectorCreator_ID & 0xFFF ] ) ) throw ert_Error( "%s\ninvalid or missing fvcE", sigL );
	const vcv_FeatureVectorCreator& fL = static_cast< const vcv_FeatureVectorCreator& >( *fvcE.ptr() );
	// Without a trafo the caller's image and graph go straight through, with no conversion to a
	// byte image here.
	if( imageTrafoE.isEmpty() ) return fL.process( imageA, graphA, vecA );
	if( !imageTrafoE->isKindOf( vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ] ) )
		throw ert_Error( "%s\ninvalid imageTrafoE (%s)", sigL, imageTrafoE->classId().nameE );
	static_cast< const vde_ImageTrafo& >( *imageTrafoE.ptr() ).process( imageA, graphA, workImageE, workGraphE );
	return fL.process( workImageE, workGraphE, vecA );
}
