#include "vfh_Converters.h"

#include <algorithm>
#include <cmath>

#include "ebs_Init.h"
#include "ege_Cluster2D.h"
#include "egp_Alignment.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "epi_Init.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "vfh_BitCues.h"
#include "vfs_Fields.h"
#include "vfh_Init.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_ModuleParts.h"
#include "vfr_Utilities.h"

namespace
{
	const ebs_ClassId& moduleClass() { return epi_classIdArrG[ epi_Module_ID & 0xFFF ]; }

	void checkModuleRef( const ebs_ObjectRef& refA, const char* sigA )
	{
		if( !refA.isEmpty() && !refA->isKindOf( moduleClass() ) ) throw ert_Error( "%s:\nlm ref holds a '%s', not a module", sigA, refA->classId().nameE );
	}

	/** the lm ref module runs on the carrier, whose result replaces it */
	void runLandmarker( const ebs_ObjectRef& lmRefA, epi_CommonDCR& carrierA, const char* sigA )
	{
		if( lmRefA.isEmpty() ) return;
		checkModuleRef( lmRefA, sigA );
		const epi_Module& mL = static_cast< const epi_Module& >( *lmRefA.ptr() );
		mL.in( carrierA );
		carrierA = mL.out();
	}

	/** false (and the visual cue removed) when the carrier fails the confidence or eye-distance gate */
	bool passesGates( epi_CommonDCR& carrierA, float minConfidenceA, float minEyeDistanceA )
	{
		bool failL = minConfidenceA != -1.0f && carrierA.confidence() < minConfidenceA;
		if( !failL && minEyeDistanceA != -1.0f )
		{
			const float eL = carrierA.contains( epi_MAIN_SPATIAL_GRAPH )
				? vfr_eyeDistance( static_cast< const egp_SpatialGraph& >( carrierA.get( epi_MAIN_SPATIAL_GRAPH ) ) ) : -1.0f;
			failL = eL < minEyeDistanceA;
		}
		if( failL ) carrierA.remove( epi_MAIN_VISUAL_CUE );
		return !failL;
	}

	const eim_ByteImage& carrierImage( const epi_CommonDCR& carrierA, const char* sigA )
	{
		if( !carrierA.contains( epi_MAIN_BYTE_IMAGE ) ) throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE missing", sigA );
		const ebs_Object& oL = carrierA.get( epi_MAIN_BYTE_IMAGE );
		if( !oL.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE is no eim_ByteImage", sigA );
		return static_cast< const eim_ByteImage& >( oL );
	}

	const egp_SpatialGraph& carrierGraph( const epi_CommonDCR& carrierA, const char* sigA )
	{
		if( !carrierA.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:\nepi_MAIN_SPATIAL_GRAPH missing", sigA );
		return static_cast< const egp_SpatialGraph& >( carrierA.get( epi_MAIN_SPATIAL_GRAPH ) );
	}

	/** the reference graph copied into workA */
	void copyReference( const ebs_ObjectRef& refA, egp_SpatialGraph& workA, const char* sigA )
	{
		if( refA.isEmpty() ) throw ert_Error( "%s:\nreference graph is missing", sigA );
		workA = static_cast< const egp_SpatialGraph& >( *refA.ptr() );
	}

	/** the work graph scaled about its node centre so that its eyes are eyeDistanceA apart */
	void scaleToEyeDistance( egp_SpatialGraph& workA, float eyeDistanceA, const char* sigA )
	{
		const float eL = vfr_eyeDistance( workA );
		if( eL == -1.0f ) throw ert_Error( "%s:\nreference graph has no eye nodes", sigA );
		// both eyes on one spot give no scale
		if( !( eL > 0.0f ) ) throw ert_Error( "%s:\nreference graph has both eye nodes at one position", sigA );
		vfr_scaleAboutMean( workA, eyeDistanceA / eL );
	}

	const egp_SpatialNode& nodeWithId( const egp_SpatialGraph& graphA, int32 idA, const char* sigA )
	{
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
			if( graphA.node( iL ).idE == idA ) return graphA.node( iL );
		throw ert_Error( "%s:\nreference graph has no node with id %i", sigA, idA );
	}

	/** the output size from the corners; a frame without area cannot be an image */
	void checkOutputSize( int32 widthA, int32 heightA, const char* sigA )
	{
		if( widthA <= 0 || heightA <= 0 || widthA > 4096 || heightA > 4096 )
			throw ert_Error( "%s:\noutput image size %i x %i is invalid", sigA, widthA, heightA );
	}

	/** the positions of the nodes of group bit bitA (all nodes for -1) */
	ege_Cluster2D patchPositions( const egp_SpatialGraph& graphA, int32 bitA )
	{
		ege_Cluster2D cL;
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			const egp_SpatialNode& nL = graphA.node( iL );
			if( bitA == -1 || ( bitA >= 0 && bitA < 32 && nL.groupBFE.bit( bitA ) ) ) cL.append( ets_Float2DVec( nL.posE.x, nL.posE.y ) );
		}
		return cL;
	}

	/** the vector scaled to unit length; a zero vector stays as it is */
	void toUnitLength( ets_FloatVec& vecA )
	{
		double sL = 0.0;
		for( int32 iL = 0; iL < vecA.size(); iL++ ) sL += double( vecA[ iL ] ) * vecA[ iL ];
		if( !( sL > 0.0 ) ) return;
		const double fL = 1.0 / std::sqrt( sL );
		for( int32 iL = 0; iL < vecA.size(); iL++ ) vecA[ iL ] = float( vecA[ iL ] * fL );
	}

	void subtractMean( ets_FloatVec& vecA )
	{
		if( vecA.size() == 0 ) return;
		double mL = 0.0;
		for( int32 iL = 0; iL < vecA.size(); iL++ ) mL += vecA[ iL ];
		mL /= vecA.size();
		for( int32 iL = 0; iL < vecA.size(); iL++ ) vecA[ iL ] = float( vecA[ iL ] - mL );
	}

	/** the patch-based front end: the normalised image and the work graph in its coordinates;
	 *  h is half the patch width */
	void normalisePatchFrame( const ebs_ObjectRef& refA, float eyeDistanceA, int32 patchWidthA, int32 patchBitA, bool warpImageA,
	                          const eim_ByteImage& imageA, const egp_SpatialGraph& lmA,
	                          egp_SpatialGraph& workA, ege_RBFMap2D& mapA, eim_ByteImage& normA, const char* sigA )
	{
		if( patchWidthA < 1 || patchWidthA > 1024 ) throw ert_Error( "%s:\npatch width %i is invalid", sigA, patchWidthA );
		copyReference( refA, workA, sigA );
		scaleToEyeDistance( workA, eyeDistanceA, sigA );
		const ege_Cluster2D posL = patchPositions( workA, patchBitA );
		if( posL.size() == 0 ) throw ert_Error( "%s:\nreference graph has no patch nodes", sigA );
		const int32 hL = patchWidthA / 2;
		float x0L = posL[ 0 ].x, y0L = posL[ 0 ].y, x1L = x0L, y1L = y0L;
		for( int32 iL = 1; iL < posL.size(); iL++ )
		{
			x0L = std::min( x0L, posL[ iL ].x );
			y0L = std::min( y0L, posL[ iL ].y );
			x1L = std::max( x1L, posL[ iL ].x );
			y1L = std::max( y1L, posL[ iL ].y );
		}
		x0L -= hL;
		y0L -= hL;
		const float wF = x1L + hL - x0L, hF = y1L + hL - y0L;
		const int32 wL = wF < 1.0e6f ? int32( wF ) : 0, htL = hF < 1.0e6f ? int32( hF ) : 0;
		checkOutputSize( wL, htL, sigA );
		vfr_translate( workA, -x0L, -y0L );
		if( warpImageA )
		{
			egp_rbfMap( workA, lmA, mapA, ets_RIGID_MIRROR, ege_RBF_LINEAR );
			normA.warpInverse( imageA, mapA, wL, htL );
			return;
		}
		vfr_translate( workA, float( hL ), float( hL ) );
		const ets_Float2DAlt altL = egp_alt( lmA, workA, ets_RIGID_MIRROR );
		normA.warp( imageA, altL, wL + patchWidthA, htL + patchWidthA );
		// patch positions follow the actual landmarks in the normalised image
		egp_SpatialGraph alignedL = lmA;
		vfr_mapNodes( alignedL, altL );
		egp_rbfMap( workA, alignedL, mapA, ets_RIGID_MIRROR, ege_RBF_THIN_PLATE_SPLINE );
		vfr_mapNodes( workA, mapA );
	}

	/** the pixels of the side 2h square about (xA, yA), or an error when it leaves the image */
	void patchVector( const eim_ByteImage& imageA, int32 xA, int32 yA, int32 hA, ets_FloatVec& vecA, const char* sigA )
	{
		if( xA - hA < 0 || yA - hA < 0 || xA + hA > imageA.width() || yA + hA > imageA.height() )
			throw ert_Error( "%s:\npatch at (%i, %i) lies outside the normalised image", sigA, xA, yA );
		vecA.size( 4 * hA * hA );
		float* dL = vecA.data();
		for( int32 yL = yA - hA; yL < yA + hA; yL++ )
			for( int32 xL = xA - hA; xL < xA + hA; xL++ ) *dL++ = float( imageA.data()[ yL * imageA.width() + xL ] );
	}

	evc_IdCue& newIdCue( epi_CommonDCR& carrierA )
	{
		const int32 idL = carrierA.imageID();
		carrierA.remove( epi_MAIN_VISUAL_CUE );
		evc_IdCue& cueL = static_cast< evc_IdCue& >( carrierA.set( epi_MAIN_VISUAL_CUE, evc_IdCue() ) );
		cueL.idE = idL;
		return cueL;
	}
}

// ---------------------------------------------------------------- vfh_BitImgConverter

namespace
{
	const char* const vfh_BIC_IN_SIG = "void vfh_BitImgConverter::inProcess() const";
	const char* const vfh_BIC_ASSIGN_SIG = "ebs_Object& vfh_BitImgConverter::operator=( const ebs_Object& objectA ) ";
}

const ebs_ClassId& vfh_BitImgConverter::classId() const { return vfh_cid( vfh_BitImgConverter_ID ); }

ebs_Object& vfh_BitImgConverter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_BIC_ASSIGN_SIG, objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfh_BitImgConverter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_BIC_ASSIGN_SIG, moduleA, classId() );
	const vfh_BitImgConverter& mL = static_cast< const vfh_BitImgConverter& >( moduleA );
	epi_Module::copy( mL );
	lmRefE = mL.lmRefE;
	refGraphE = mL.refGraphE;
	eyeDistanceE = mL.eyeDistanceE;
	warpImageE = mL.warpImageE;
	warpGraphE = mL.warpGraphE;
	ulcIdE = mL.ulcIdE;
	llcIdE = mL.llcIdE;
	filterRadiusE = mL.filterRadiusE;
	storeGraphE = mL.storeGraphE;
	minEyeDistanceE = mL.minEyeDistanceE;
	minConfidenceE = mL.minConfidenceE;
}

esm_OutStream& vfh_BitImgConverter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 102, true );
	vfs_writeRef( outA, "lm ref = ", lmRefE );
	vfs_writeRef( outA, "ref graph = ", refGraphE );
	vfs_writeValue( outA, "eye distance = ", eyeDistanceE );
	vfs_writeValue( outA, "warp image = ", warpImageE );
	vfs_writeValue( outA, "warp graph = ", warpGraphE );
	vfs_writeValue( outA, "ulc id = ", ulcIdE );
	vfs_writeValue( outA, "llc id = ", llcIdE );
	vfs_writeValue( outA, "filter radius = ", filterRadiusE );
	vfs_writeValue( outA, "store graph = ", storeGraphE );
	vfs_writeValue( outA, "min eye distance = ", minEyeDistanceE );
	vfs_writeValue( outA, "min confidence = ", minConfidenceE );
	return outA;
}

esm_InStream& vfh_BitImgConverter::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vfh_BitImgConverter::read( esm_InStream& inA )";
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 102, true );
	vfh_BitImgConverter rL;
	vfs_readRef( inA, "lm ref =", rL.lmRefE );
	checkModuleRef( rL.lmRefE, sigL );
	vfs_readRef( inA, "ref graph =", rL.refGraphE );
	vfr_checkGraphRef( rL.refGraphE, "ref graph", sigL );
	vfs_readValue( inA, "eye distance =", rL.eyeDistanceE );
	vfs_readValue( inA, "warp image =", rL.warpImageE );
	vfs_readValue( inA, "warp graph =", rL.warpGraphE );
	vfs_readValue( inA, "ulc id =", rL.ulcIdE );
	vfs_readValue( inA, "llc id =", rL.llcIdE );
	vfs_readValue( inA, "filter radius =", rL.filterRadiusE );
	vfs_readValue( inA, "store graph =", rL.storeGraphE );
	if( versionL >= 101 ) vfs_readValue( inA, "min eye distance =", rL.minEyeDistanceE );
	if( versionL >= 102 ) vfs_readValue( inA, "min confidence =", rL.minConfidenceE );
	lmRefE = rL.lmRefE;
	refGraphE = rL.refGraphE;
	eyeDistanceE = rL.eyeDistanceE;
	warpImageE = rL.warpImageE;
	warpGraphE = rL.warpGraphE;
	ulcIdE = rL.ulcIdE;
	llcIdE = rL.llcIdE;
	filterRadiusE = rL.filterRadiusE;
	storeGraphE = rL.storeGraphE;
	minEyeDistanceE = rL.minEyeDistanceE;
	minConfidenceE = rL.minConfidenceE;
	return inA;
}

void vfh_BitImgConverter::inProcess() const
{
	const char* sigL = vfh_BIC_IN_SIG;
	epi_CommonDCR& cL = commonDCRE;
	runLandmarker( lmRefE, cL, sigL );
	if( !passesGates( cL, minConfidenceE, minEyeDistanceE ) ) return;
	const eim_ByteImage& imageL = carrierImage( cL, sigL );
	const egp_SpatialGraph& lmL = carrierGraph( cL, sigL );
	copyReference( refGraphE, workGraphE, sigL );
	if( !warpImageE && warpGraphE )
	{
		// the reference bent to the face's landmark shape
		egp_SpatialGraph alignedL = lmL;
		vfr_mapNodes( alignedL, egp_alt( alignedL, workGraphE, ets_RIGID_MIRROR ) );
		vfr_mapNodes( workGraphE, egp_rbfMap2D( workGraphE, alignedL, ets_RIGID_MIRROR, ege_RBF_THIN_PLATE_SPLINE ) );
	}
	scaleToEyeDistance( workGraphE, eyeDistanceE, sigL );
	const ets_Float3DVec ulcL = nodeWithId( workGraphE, ulcIdE, sigL ).posE;
	const ets_Float3DVec llcL = nodeWithId( workGraphE, llcIdE, sigL ).posE;
	const float wF = llcL.x - ulcL.x, hF = llcL.y - ulcL.y;
	// truncated toward zero; a frame beyond the int range is no size either
	const int32 wL = ( wF > 0.0f && wF < 1.0e6f ) ? int32( wF ) : 0;
	const int32 hL = ( hF > 0.0f && hF < 1.0e6f ) ? int32( hF ) : 0;
	checkOutputSize( wL, hL, sigL );
	vfr_translate( workGraphE, -ulcL.x, -ulcL.y );
	if( warpImageE )
	{
		egp_rbfMap( workGraphE, lmL, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		normImageE.warpInverse( imageL, mapE, wL, hL );
	}
	else
	{
		normImageE.warp( imageL, egp_alt( lmL, workGraphE, ets_RIGID_MIRROR ), wL, hL );
	}
	vfh_BitImgCue cueL;
	cueL.create( normImageE, filterRadiusE );
	if( storeGraphE ) cueL.refGraphE = static_cast< const ebs_Object& >( workGraphE );
	newIdCue( cL ).cueCollectionRefE = static_cast< const ebs_Object& >( cueL );
}

// ---------------------------------------------------------------- vfh_AdvancedConverter

namespace
{
	const char* const vfh_ADC_IN_SIG = "void vfh_AdvancedConverter::inProcess() const";
	const char* const vfh_ADC_ASSIGN_SIG = "ebs_Object& vfh_AdvancedConverter::operator=( const ebs_Object& objectA ) ";
}

const ebs_ClassId& vfh_AdvancedConverter::classId() const { return vfh_cid( vfh_AdvancedConverter_ID ); }

ebs_Object& vfh_AdvancedConverter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_ADC_ASSIGN_SIG, objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfh_AdvancedConverter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_ADC_ASSIGN_SIG, moduleA, classId() );
	const vfh_AdvancedConverter& mL = static_cast< const vfh_AdvancedConverter& >( moduleA );
	epi_Module::copy( mL );
	lmRefE = mL.lmRefE;
	refGraphE = mL.refGraphE;
	eyeDistanceE = mL.eyeDistanceE;
	patchWidthE = mL.patchWidthE;
	patchBitE = mL.patchBitE;
	warpImageE = mL.warpImageE;
	localVecMapE = mL.localVecMapE;
	globalVecMapE = mL.globalVecMapE;
}

esm_OutStream& vfh_AdvancedConverter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeRef( outA, "lm ref = ", lmRefE );
	vfs_writeRef( outA, "ref graph = ", refGraphE );
	vfs_writeValue( outA, "eye distance = ", eyeDistanceE );
	vfs_writeValue( outA, "patch width = ", patchWidthE );
	vfs_writeValue( outA, "patch bit = ", patchBitE );
	vfs_writeValue( outA, "warp image = ", warpImageE );
	vfs_writeRef( outA, "local vec map = ", localVecMapE );
	vfs_writeRef( outA, "global vec map = ", globalVecMapE );
	return outA;
}

esm_InStream& vfh_AdvancedConverter::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vfh_AdvancedConverter::read( esm_InStream& inA )";
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_AdvancedConverter rL;
	vfs_readRef( inA, "lm ref =", rL.lmRefE );
	checkModuleRef( rL.lmRefE, sigL );
	vfs_readRef( inA, "ref graph =", rL.refGraphE );
	vfr_checkGraphRef( rL.refGraphE, "ref graph", sigL );
	vfs_readValue( inA, "eye distance =", rL.eyeDistanceE );
	vfs_readValue( inA, "patch width =", rL.patchWidthE );
	vfs_readValue( inA, "patch bit =", rL.patchBitE );
	vfs_readValue( inA, "warp image =", rL.warpImageE );
	vfs_readRef( inA, "local vec map =", rL.localVecMapE );
	vfr_checkVectorMapRef( rL.localVecMapE, sigL );
	vfs_readRef( inA, "global vec map =", rL.globalVecMapE );
	vfr_checkVectorMapRef( rL.globalVecMapE, sigL );
	copy( rL );
	return inA;
}

void vfh_AdvancedConverter::inProcess() const
{
	const char* sigL = vfh_ADC_IN_SIG;
	epi_CommonDCR& cL = commonDCRE;
	runLandmarker( lmRefE, cL, sigL );
	const eim_ByteImage& imageL = carrierImage( cL, sigL );
	const egp_SpatialGraph& lmL = carrierGraph( cL, sigL );
	normalisePatchFrame( refGraphE, eyeDistanceE, patchWidthE, patchBitE, warpImageE, imageL, lmL, workGraphE, mapE, normImageE, sigL );
	const ege_Cluster2D posL = patchPositions( workGraphE, patchBitE );
	const int32 hL = patchWidthE / 2;
	featureVecE.size( 0 );
	ets_FloatVec patchL;
	for( int32 iL = 0; iL < posL.size(); iL++ )
	{
		patchVector( normImageE, int32( std::lround( posL[ iL ].x ) ), int32( std::lround( posL[ iL ].y ) ), hL, patchL, sigL );
		subtractMean( patchL );
		toUnitLength( patchL );
		vfr_applyVectorMap( localVecMapE, patchL, sigL );
		subtractMean( patchL );
		toUnitLength( patchL );
		const int32 oldL = featureVecE.size();
		featureVecE.size( oldL + patchL.size(), true );
		for( int32 kL = 0; kL < patchL.size(); kL++ ) featureVecE[ oldL + kL ] = patchL[ kL ];
	}
	if( !globalVecMapE.isEmpty() )
	{
		vfr_applyVectorMap( globalVecMapE, featureVecE, sigL );
		toUnitLength( featureVecE );
	}
	evc_FloatCue cueL;
	cueL.vecE = featureVecE;
	cueL.fermiCenterE = 0.0f;
	cueL.fermiFactorE = 4.0f;
	newIdCue( cL ).cueCollectionRefE = static_cast< const ebs_Object& >( cueL );
}
