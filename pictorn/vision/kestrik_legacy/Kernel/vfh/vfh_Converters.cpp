/*
 * Turns a face image and its landmark graph into a recognition cue in one of three forms: a
 * binarised image, one long vector of grey-level patches, or a weighted set of frequency vectors,
 * one per landmark. Each inProcess works on commonDCRE in the same order: an optional landmark
 * module updates it, image and graph are fetched from it, a copy of the reference graph is scaled
 * to the wanted eye distance, the image is resampled into that frame, and the finished cue is put
 * back. The helpers in the unnamed namespace hold the steps the converters share. Intermediate
 * results sit in mutable members, so a call overwrites those of the frame before. The settings
 * pass through copy, write and read, which have to be kept in step.
 */
#include "vfh_Converters.h"

#include <algorithm>
#include <cmath>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "ebs_Sort.h"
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
#include "vfr_Relators.h"
#include "vfr_ModuleParts.h"
#include "vfr_Utilities.h"

namespace
{
	const ebs_ClassId& moduleClass() { return epi_classIdArrG[ epi_Module_ID & 0xFFF ]; }

	// An empty reference passes because the landmark module is optional. For a filled one this
	// check is what makes the static_cast in runLandmarker valid.
	void checkModuleRef( const ebs_ObjectRef& refA, const char* sigA )
	{
		if( !refA.isEmpty() && !refA->isKindOf( moduleClass() ) ) throw ert_Error( "%s:\nlm ref holds a '%s', not a module", sigA, refA->classId().nameE );
	}

	/** the lm ref module runs on the carrier, whose result replaces it */
	void runLandmarker( const ebs_ObjectRef& lmRefA, epi_CommonDCR& carrierA, const char* sigA )
	{
		// Without a module the carrier is used as it comes, so it must already hold its landmark
		// graph.
		if( lmRefA.isEmpty() ) return;
		checkModuleRef( lmRefA, sigA );
		const epi_Module& mL = static_cast< const epi_Module& >( *lmRefA.ptr() );
		mL.in( carrierA );
		// The assignment can replace the objects the carrier holds, so callers fetch references to
		// its image and graph only after this function has run.
		carrierA = mL.out();
	}

	/** false (and the visual cue removed) when the carrier fails the confidence or eye-distance gate */
	bool passesGates( epi_CommonDCR& carrierA, float minConfidenceA, float minEyeDistanceA )
	{
		// A minimum of -1 switches a gate off. That value is exact in float, so comparing with !=
		// is reliable.
		bool failL = minConfidenceA != -1.0f && carrierA.confidence() < minConfidenceA;
		if( !failL && minEyeDistanceA != -1.0f )
		{
			// A carrier without a graph counts as eye distance -1, the value that also stands for
			// missing eye nodes. It therefore fails every minimum of 0 or more: with a minimum of
			// 30, -1 < 30 rejects the frame.
			const float eL = carrierA.contains( epi_MAIN_SPATIAL_GRAPH )
				? vfr_eyeDistance( static_cast< const egp_SpatialGraph& >( carrierA.get( epi_MAIN_SPATIAL_GRAPH ) ) ) : -1.0f;
			failL = eL < minEyeDistanceA;
		}
		// A rejected frame raises no error, so a cue left from earlier processing would look like
		// the result for this face if it stayed.
		if( failL ) carrierA.remove( epi_MAIN_VISUAL_CUE );
		return !failL;
	}

	const eim_ByteImage& carrierImage( const epi_CommonDCR& carrierA, const char* sigA )
	{
		if( !carrierA.contains( epi_MAIN_BYTE_IMAGE ) ) throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE missing", sigA );
		const ebs_Object& oL = carrierA.get( epi_MAIN_BYTE_IMAGE );
		// The slot is read as a plain ebs_Object, so the type has to be confirmed before the cast
		// below.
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
		// Later steps scale, shift and bend the graph, so they need their own copy; the stored
		// reference must stay unchanged for the next frame.
		workA = static_cast< const egp_SpatialGraph& >( *refA.ptr() );
	}

	/** the work graph scaled about its node centre so that its eyes are eyeDistanceA apart */
	void scaleToEyeDistance( egp_SpatialGraph& workA, float eyeDistanceA, const char* sigA )
	{
		const float eL = vfr_eyeDistance( workA );
		// A distance of -1 marks missing eye nodes. The test after it is written as a negated
		// comparison so that NaN is refused along with 0.
		if( eL == -1.0f ) throw ert_Error( "%s:\nreference graph has no eye nodes", sigA );
		// both eyes on one spot give no scale
		if( !( eL > 0.0f ) ) throw ert_Error( "%s:\nreference graph has both eye nodes at one position", sigA );
		// Eyes 40 apart in the reference and a wanted distance of 60 give a factor of 1.5.
		vfr_scaleAboutMean( workA, eyeDistanceA / eL );
	}

	const egp_SpatialNode& nodeWithId( const egp_SpatialGraph& graphA, int32 idA, const char* sigA )
	{
		// The first match wins if several nodes carry the same id.
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
			if( graphA.node( iL ).idE == idA ) return graphA.node( iL );
		throw ert_Error( "%s:\nreference graph has no node with id %i", sigA, idA );
	}

	/** the output size from the corners; a frame without area cannot be an image */
	void checkOutputSize( int32 widthA, int32 heightA, const char* sigA )
	{
		// Callers pass 0 for a size that does not fit an int32, so such sizes end here too. The
		// upper limit bounds the memory a badly scaled reference graph can ask for.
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
			// The range test keeps the bit access within 0 to 31; any other value except -1
			// selects nothing. Positions keep node order, and their index is the landmark index
			// used later for per-landmark parameters. If only nodes 1 and 3 carry the bit,
			// landmark 0 is node 1 and landmark 1 is node 3.
			if( bitA == -1 || ( bitA >= 0 && bitA < 32 && nL.groupBFE.bit( bitA ) ) ) cL.append( ets_Float2DVec( nL.posE.x, nL.posE.y ) );
		}
		return cL;
	}

	double lengthOf( const ets_FloatVec& vecA )
	{
		// The sum is kept in double so that long vectors lose little precision to rounding.
		double sL = 0.0;
		for( int32 iL = 0; iL < vecA.size(); iL++ ) sL += double( vecA[ iL ] ) * vecA[ iL ];
		return std::sqrt( sL );
	}

	/** the vector scaled to unit length; a zero vector stays as it is */
	void toUnitLength( ets_FloatVec& vecA )
	{
		const double lL = lengthOf( vecA );
		// The negated comparison also leaves a vector alone when its length is NaN.
		if( !( lL > 0.0 ) ) return;
		const double fL = 1.0 / lL;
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
		// The upper limit also keeps the pixel count small: width 1024 gives h = 512 and 4 * 512 *
		// 512 = 1048576 values per patch.
		if( patchWidthA < 1 || patchWidthA > 1024 ) throw ert_Error( "%s:\npatch width %i is invalid", sigA, patchWidthA );
		copyReference( refA, workA, sigA );
		// Scaling comes before the bounding box because the patch width is in pixels of the scaled
		// frame.
		scaleToEyeDistance( workA, eyeDistanceA, sigA );
		const ege_Cluster2D posL = patchPositions( workA, patchBitA );
		if( posL.size() == 0 ) throw ert_Error( "%s:\nreference graph has no patch nodes", sigA );
		const int32 hL = patchWidthA / 2;
		// The box of the patch centres starts from the first position, which the size check above
		// guarantees to exist.
		float x0L = posL[ 0 ].x, y0L = posL[ 0 ].y, x1L = x0L, y1L = y0L;
		for( int32 iL = 1; iL < posL.size(); iL++ )
		{
			x0L = std::min( x0L, posL[ iL ].x );
			y0L = std::min( y0L, posL[ iL ].y );
			x1L = std::max( x1L, posL[ iL ].x );
			y1L = std::max( y1L, posL[ iL ].y );
		}
		// The box grows by h on each side so that the outermost patches fit. Centres from x = 20
		// to 100 with patch width 16 give h = 8, x0 = 12 and a width of 100 + 8 - 12 = 96; after
		// the shift the centres run from 8 to 88.
		x0L -= hL;
		y0L -= hL;
		const float wF = x1L + hL - x0L, hF = y1L + hL - y0L;
		// Converting a float beyond the int32 range is undefined in C++, so a huge or NaN size
		// becomes 0 and is refused by the next call.
		const int32 wL = wF < 1.0e6f ? int32( wF ) : 0, htL = hF < 1.0e6f ? int32( hF ) : 0;
		checkOutputSize( wL, htL, sigA );
		vfr_translate( workA, -x0L, -y0L );
		if( warpImageA )
		{
			// The map runs from the output frame to the source image, which is the direction
			// warpInverse needs to look up each output pixel. The face is bent onto the reference,
			// so the nodes of workA are already the patch centres and need no further move.
			egp_rbfMap( workA, lmA, mapA, ets_RIGID_MIRROR, ege_RBF_LINEAR );
			normA.warpInverse( imageA, mapA, wL, htL );
			return;
		}
		// The image is not bent here, so the patch centres will move off their reference
		// positions. A further margin of h on each side gives them room: with patch width 16, a
		// frame 96 wide becomes 112 and the leftmost centre goes from 8 to 16. A centre that moves
		// further out than h can fail checkPatchInside.
		vfr_translate( workA, float( hL ), float( hL ) );
		const ets_Float2DAlt altL = egp_alt( lmA, workA, ets_RIGID_MIRROR );
		normA.warp( imageA, altL, wL + patchWidthA, htL + patchWidthA );
		// patch positions follow the actual landmarks in the normalised image
		egp_SpatialGraph alignedL = lmA;
		// The landmarks go through the same alignment as the image, so they mark the same points
		// of the face in normA.
		vfr_mapNodes( alignedL, altL );
		egp_rbfMap( workA, alignedL, mapA, ets_RIGID_MIRROR, ege_RBF_THIN_PLATE_SPLINE );
		// From here on workA holds the centres to sample at, so callers must read patch positions
		// after this function and not before.
		vfr_mapNodes( workA, mapA );
	}

	/** the pixels of the side 2h square about (xA, yA), or an error when it leaves the image */
	void checkPatchInside( const eim_ByteImage& imageA, int32 xA, int32 yA, int32 hA, const char* sigA )
	{
		// The square covers x - h up to but not including x + h, so x + h may equal the width. In
		// an image 96 wide with h = 8, centres from 8 to 88 are allowed.
		if( xA - hA < 0 || yA - hA < 0 || xA + hA > imageA.width() || yA + hA > imageA.height() )
			throw ert_Error( "%s:\npatch at (%i, %i) lies outside the normalised image", sigA, xA, yA );
	}

	void patchVector( const eim_ByteImage& imageA, int32 xA, int32 yA, int32 hA, ets_FloatVec& vecA, const char* sigA )
	{
		checkPatchInside( imageA, xA, yA, hA, sigA );
		// The side is 2h, which makes 4 * h * h values; h = 8 gives 256. They are filled row by
		// row from the top left.
		vecA.size( 4 * hA * hA );
		float* dL = vecA.data();
		for( int32 yL = yA - hA; yL < yA + hA; yL++ )
			for( int32 xL = xA - hA; xL < xA + hA; xL++ ) *dL++ = float( imageA.data()[ yL * imageA.width() + xL ] );
	}

	evc_IdCue& newIdCue( epi_CommonDCR& carrierA )
	{
		// The image id goes from the carrier into the cue. The reference returned is the cue as
		// the carrier holds it, so callers fill its cueCollectionRefE in place. They call this
		// last, so an exception in an earlier step leaves the existing cue alone.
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
	// The argument can be any ebs_Object, so its class is checked at run time before the cast.
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_BIC_ASSIGN_SIG, objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

// Only settings are taken over; the image, map and graph of the last frame stay with their object.
// A new setting has to be added here, in write, and in both the reading and the assigning half of
// read.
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
	// The number tells read which fields to expect. A new field needs a higher number here and in
	// read, plus a version test around its reading.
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
	// Fields are read into a temporary, so a broken stream that throws halfway leaves the settings
	// declared in this class as they were.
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
	// Version 100 has neither gate and version 101 only the eye distance. Whatever is absent keeps
	// its default of -1, so old data runs with that gate off.
	if( versionL >= 101 ) vfs_readValue( inA, "min eye distance =", rL.minEyeDistanceE );
	if( versionL >= 102 ) vfs_readValue( inA, "min confidence =", rL.minConfidenceE );
	// Assigning field by field leaves the base part, read directly into this object above, as it
	// is.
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
	// The module runs first because the gates, the image and the graph all have to reflect its
	// result.
	runLandmarker( lmRefE, cL, sigL );
	if( !passesGates( cL, minConfidenceE, minEyeDistanceE ) ) return;
	const eim_ByteImage& imageL = carrierImage( cL, sigL );
	const egp_SpatialGraph& lmL = carrierGraph( cL, sigL );
	copyReference( refGraphE, workGraphE, sigL );
	if( !warpImageE && warpGraphE )
	{
		// the reference bent to the face's landmark shape
		egp_SpatialGraph alignedL = lmL;
		// The landmarks are first aligned to the reference, so the spline has to carry only what
		// differs in shape and not the position and size of the face in the image.
		vfr_mapNodes( alignedL, egp_alt( alignedL, workGraphE, ets_RIGID_MIRROR ) );
		vfr_mapNodes( workGraphE, egp_rbfMap2D( workGraphE, alignedL, ets_RIGID_MIRROR, ege_RBF_THIN_PLATE_SPLINE ) );
	}
	// Bending changes the distance between the eyes, so scaling has to follow it.
	scaleToEyeDistance( workGraphE, eyeDistanceE, sigL );
	// Both corners are copied by value, because the translation below moves the nodes themselves.
	// Node llcIdE has to lie right of and below node ulcIdE: corners (10.5, 20) and (74.9, 100)
	// give 64.4 by 80, cut to 64 x 80, while a reversed pair gives size 0 and an error.
	const ets_Float3DVec ulcL = nodeWithId( workGraphE, ulcIdE, sigL ).posE;
	const ets_Float3DVec llcL = nodeWithId( workGraphE, llcIdE, sigL ).posE;
	const float wF = llcL.x - ulcL.x, hF = llcL.y - ulcL.y;
	// truncated toward zero; a frame beyond the int range is no size either
	const int32 wL = ( wF > 0.0f && wF < 1.0e6f ) ? int32( wF ) : 0;
	const int32 hL = ( hF > 0.0f && hF < 1.0e6f ) ? int32( hF ) : 0;
	checkOutputSize( wL, hL, sigL );
	// With the corner at (0, 0), graph coordinates are pixel coordinates of the normalised image.
	vfr_translate( workGraphE, -ulcL.x, -ulcL.y );
	if( warpImageE )
	{
		// The map leads from the normalised frame back to the source image, so each output pixel
		// finds the place it comes from.
		egp_rbfMap( workGraphE, lmL, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
		normImageE.warpInverse( imageL, mapE, wL, hL );
	}
	else
	{
		// One alignment moves the whole image, so the face keeps its own proportions.
		normImageE.warp( imageL, egp_alt( lmL, workGraphE, ets_RIGID_MIRROR ), wL, hL );
	}
	vfh_BitImgCue cueL;
	cueL.create( normImageE, filterRadiusE );
	// The graph goes into the cue after scaling and shifting, so its coordinates match the
	// binarised image.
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

// Takes over settings only; featureVecE and the other results of the last frame are not copied.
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
	// There is a single layout, so the version number selects nothing here.
	ebs_version( inA, classId(), 100, true );
	// The temporary keeps this object's own settings intact if a field or a reference check
	// throws.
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
	// This converter has no confidence or eye-distance gate, so a weak detection still goes on to
	// produce a cue.
	const eim_ByteImage& imageL = carrierImage( cL, sigL );
	const egp_SpatialGraph& lmL = carrierGraph( cL, sigL );
	normalisePatchFrame( refGraphE, eyeDistanceE, patchWidthE, patchBitE, warpImageE, imageL, lmL, workGraphE, mapE, normImageE, sigL );
	// Read after normalisePatchFrame, which has moved the nodes to where the patches lie in
	// normImageE.
	const ege_Cluster2D posL = patchPositions( workGraphE, patchBitE );
	const int32 hL = patchWidthE / 2;
	// The vector is a member and still holds the last frame, while the loop only appends.
	featureVecE.size( 0 );
	ets_FloatVec patchL;
	for( int32 iL = 0; iL < posL.size(); iL++ )
	{
		// Rounding to the nearest pixel keeps the patch centred: 12.6 becomes 13, where truncation
		// would pull it towards the upper left.
		patchVector( normImageE, int32( std::lround( posL[ iL ].x ) ), int32( std::lround( posL[ iL ].y ) ), hL, patchL, sigL );
		// Removing the mean and then fixing the length cancels differences in brightness and
		// contrast between patches. The mean goes first because subtracting it changes the length.
		// A flat patch becomes a zero vector and stays one.
		subtractMean( patchL );
		toUnitLength( patchL );
		vfr_applyVectorMap( localVecMapE, patchL, sigL );
		// The local map can shift the mean and change the length, so both are set again before the
		// patch joins the others.
		subtractMean( patchL );
		toUnitLength( patchL );
		const int32 oldL = featureVecE.size();
		// The second argument keeps the values already collected while the vector grows.
		featureVecE.size( oldL + patchL.size(), true );
		for( int32 kL = 0; kL < patchL.size(); kL++ ) featureVecE[ oldL + kL ] = patchL[ kL ];
	}
	// Without a global map the result is not rescaled: 16 patches of unit length give a vector of
	// length 4.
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

// ---------------------------------------------------------------- vfh_Converter

namespace
{
	// Shared by write and read so that both agree on the newest layout. Raise it when a field is
	// added, and guard the reading of that field by the new number.
	const int32 vfh_CONV_VERSION = 108;
	const char* const vfh_CONV_IN_SIG = "void vfh_Converter::inProcess() const";
	const char* const vfh_CONV_ASSIGN_SIG = "ebs_Object& vfh_Converter::operator=( const ebs_Object& objectA ) ";
	const char* const vfh_CONV_READ_SIG = "esm_InStream& vfh_Converter::read( esm_InStream& inA )";
	const float vfh_TWO_PI = 6.2831855f;

	/** the vector map element indexA of the collection in refA */
	const ets_VectorMap& mapOfArr( const ebs_ObjectRef& refA, int32 indexA, const char* sigA )
	{
		// The reference can hold any object, so the cast is checked at run time. Callers rule out
		// an empty reference beforehand, since the error message reads the class of the object.
		const ebs_ObjectCollection* collL = dynamic_cast< const ebs_ObjectCollection* >( refA.ptr() );
		if( collL == nullptr ) throw ert_Error( "%s:\nvector map arr holds a '%s', not a collection of vector maps", sigA, refA->classId().nameE );
		// The index is the landmark's, not its place among the kept ones, so the collection must
		// reach up to the highest landmark index in use.
		if( indexA < 0 || indexA >= collL->size() )
			throw ert_RangeError( "%s:\nvector map arr has %i maps, landmark %i has none", sigA, collL->size(), indexA );
		const ets_VectorMap* mapL = dynamic_cast< const ets_VectorMap* >( &collL->object( indexA ) );
		if( mapL == nullptr ) throw ert_Error( "%s:\nvector map arr element %i is not a vector map", sigA, indexA );
		return *mapL;
	}

	void checkMapArrRef( const ebs_ObjectRef& refA, const char* sigA )
	{
		if( refA.isEmpty() ) return;
		const ebs_ObjectCollection* collL = dynamic_cast< const ebs_ObjectCollection* >( refA.ptr() );
		if( collL == nullptr ) throw ert_Error( "%s:\nvector map arr holds a '%s', not a collection of vector maps", sigA, refA->classId().nameE );
		// The returned map is not used; the call is made because it throws on an element that is
		// no vector map, so bad data fails on loading.
		for( int32 iL = 0; iL < collL->size(); iL++ ) mapOfArr( refA, iL, sigA );
	}
}

const ebs_ClassId& vfh_Converter::classId() const { return vfh_cid( vfh_Converter_ID ); }

ebs_Object& vfh_Converter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_CONV_ASSIGN_SIG, objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

// Takes over settings only; the kept indices, vectors and images of the last frame stay behind.
// read also ends in this function, so a setting left out here would be lost on loading as well.
void vfh_Converter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( vfh_CONV_ASSIGN_SIG, moduleA, classId() );
	const vfh_Converter& mL = static_cast< const vfh_Converter& >( moduleA );
	epi_Module::copy( mL );
	lmRefE = mL.lmRefE;
	refGraphE = mL.refGraphE;
	eyeDistanceE = mL.eyeDistanceE;
	patchWidthE = mL.patchWidthE;
	patchBitE = mL.patchBitE;
	warpImageE = mL.warpImageE;
	fMinE = mL.fMinE;
	fMaxE = mL.fMaxE;
	uniMapE = mL.uniMapE;
	vectorMapArrE = mL.vectorMapArrE;
	eerE = mL.eerE;
	thrE = mL.thrE;
	regionAnalyzerE = mL.regionAnalyzerE;
	subDimE = mL.subDimE;
	cueVectorsE = mL.cueVectorsE;
	zeroAvgE = mL.zeroAvgE;
	normalizeE = mL.normalizeE;
	cueBitsE = mL.cueBitsE;
	cueFormatIdE = mL.cueFormatIdE;
	fermiCenterE = mL.fermiCenterE;
	fermiFactorE = mL.fermiFactorE;
	minEyeDistanceE = mL.minEyeDistanceE;
	minConfidenceE = mL.minConfidenceE;
	createBitVecArrCueE = mL.createBitVecArrCueE;
}

esm_OutStream& vfh_Converter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	// The tags and their order below must match those in read.
	ebs_writeVersion( outA, classId(), vfh_CONV_VERSION, true );
	vfs_writeRef( outA, "lm ref = ", lmRefE );
	vfs_writeRef( outA, "ref graph = ", refGraphE );
	vfs_writeValue( outA, "eye distance = ", eyeDistanceE );
	vfs_writeValue( outA, "patch width = ", patchWidthE );
	vfs_writeValue( outA, "patch bit = ", patchBitE );
	vfs_writeValue( outA, "warp image = ", warpImageE );
	vfs_writeRef( outA, "f min = ", fMinE );
	vfs_writeRef( outA, "f max = ", fMaxE );
	vfs_writeRef( outA, "uni map = ", uniMapE );
	vfs_writeRef( outA, "vector map arr = ", vectorMapArrE );
	vfs_writeRef( outA, "eer = ", eerE );
	vfs_writeRef( outA, "thr = ", thrE );
	vfs_writeRef( outA, "region analyzer = ", regionAnalyzerE );
	vfs_writeValue( outA, "sub dim = ", subDimE );
	vfs_writeValue( outA, "cue vectors = ", cueVectorsE );
	vfs_writeValue( outA, "zero avg = ", zeroAvgE );
	vfs_writeValue( outA, "normalize = ", normalizeE );
	vfs_writeValue( outA, "cue bits = ", cueBitsE );
	vfs_writeValue( outA, "cue format id = ", cueFormatIdE );
	vfs_writeValue( outA, "fermi center = ", fermiCenterE );
	vfs_writeValue( outA, "fermi factor = ", fermiFactorE );
	vfs_writeValue( outA, "min eye distance = ", minEyeDistanceE );
	vfs_writeValue( outA, "min confidence = ", minConfidenceE );
	vfs_writeValue( outA, "create bit vec arr cue = ", createBitVecArrCueE );
	return outA;
}

esm_InStream& vfh_Converter::read( esm_InStream& inA )
{
	const char* sigL = vfh_CONV_READ_SIG;
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfh_CONV_VERSION, true );
	// fields of older data keep their defaults
	vfh_Converter rL;
	vfs_readRef( inA, "lm ref =", rL.lmRefE );
	checkModuleRef( rL.lmRefE, sigL );
	vfs_readRef( inA, "ref graph =", rL.refGraphE );
	vfr_checkGraphRef( rL.refGraphE, "ref graph", sigL );
	vfs_readValue( inA, "eye distance =", rL.eyeDistanceE );
	vfs_readValue( inA, "patch width =", rL.patchWidthE );
	vfs_readValue( inA, "patch bit =", rL.patchBitE );
	// Newer fields stand in the middle of the stream, so each version test has to stay at its
	// place. Data of version 103, for example, has the uni map, zero avg and normalize, but no sub
	// dim and no fermi values.
	if( versionL >= 101 ) vfs_readValue( inA, "warp image =", rL.warpImageE );
	vfs_readRef( inA, "f min =", rL.fMinE );
	vfs_readRef( inA, "f max =", rL.fMaxE );
	if( versionL >= 102 )
	{
		vfs_readRef( inA, "uni map =", rL.uniMapE );
		vfr_checkVectorMapRef( rL.uniMapE, sigL );
	}
	vfs_readRef( inA, "vector map arr =", rL.vectorMapArrE );
	checkMapArrRef( rL.vectorMapArrE, sigL );
	vfs_readRef( inA, "eer =", rL.eerE );
	vfs_readRef( inA, "thr =", rL.thrE );
	// Read although inProcess refuses a set analyzer, because the fields after it can only be
	// reached past it.
	if( versionL >= 105 ) vfs_readRef( inA, "region analyzer =", rL.regionAnalyzerE );
	if( versionL >= 104 ) vfs_readValue( inA, "sub dim =", rL.subDimE );
	if( versionL >= 107 ) vfs_readValue( inA, "cue vectors =", rL.cueVectorsE );
	if( versionL >= 103 )
	{
		vfs_readValue( inA, "zero avg =", rL.zeroAvgE );
		vfs_readValue( inA, "normalize =", rL.normalizeE );
	}
	vfs_readValue( inA, "cue bits =", rL.cueBitsE );
	vfs_readValue( inA, "cue format id =", rL.cueFormatIdE );
	if( versionL >= 104 )
	{
		vfs_readValue( inA, "fermi center =", rL.fermiCenterE );
		vfs_readValue( inA, "fermi factor =", rL.fermiFactorE );
	}
	if( versionL >= 106 ) vfs_readValue( inA, "min eye distance =", rL.minEyeDistanceE );
	if( versionL >= 108 )
	{
		vfs_readValue( inA, "min confidence =", rL.minConfidenceE );
		vfs_readValue( inA, "create bit vec arr cue =", rL.createBitVecArrCueE );
	}
	copy( rL );
	return inA;
}

float vfh_Converter::parameter( const ebs_ObjectRef& refA, int32 indexA, float defaultA, const char* sigA, const char* nameA ) const
{
	// An unset reference gives the default, a single number serves all landmarks, and an array is
	// indexed by landmark. With three values in the array, index 3 throws, while a single number
	// answers for any index.
	if( refA.isEmpty() ) return defaultA;
	if( refA->isKindOf( ebs_classId( ebs_FloatObj_ID ) ) ) return static_cast< const ebs_FloatObj& >( *refA.ptr() ).valueE;
	if( refA->isKindOf( ebs_classId( ebs_FloatArr_ID ) ) )
	{
		const ebs_FloatArr& arrL = static_cast< const ebs_FloatArr& >( *refA.ptr() );
		if( indexA < 0 || indexA >= arrL.size() ) throw ert_RangeError( "%s: index %i out of range (%s has %i values)", sigA, indexA, nameA, arrL.size() );
		return arrL[ indexA ];
	}
	throw ert_Error( "%s: %s is invalid", sigA, nameA );
}

float vfh_Converter::fMin( int32 indexA ) const
{
	return parameter( fMinE, indexA, 0.0f, "float vfh_Converter::fMin( int32 indexA ) const", "fMinE" );
}

float vfh_Converter::fMax( int32 indexA ) const
{
	// The default lets every coefficient through: the farthest one, in the corner of the spectrum,
	// lies at sqrt(2) * pi, about 4.44, which is below 2 pi.
	return parameter( fMaxE, indexA, vfh_TWO_PI, "float vfh_Converter::fMax( int32 indexA ) const", "fMaxE" );
}

float vfh_Converter::eer( int32 indexA ) const
{
	// The default of 0 leads to the neutral weight 1 in inProcess.
	return parameter( eerE, indexA, 0.0f, "float vfh_Converter::eer( int32 indexA ) const", "eerE" );
}

float vfh_Converter::thr( int32 indexA ) const
{
	return parameter( thrE, indexA, 0.0f, "float vfh_Converter::thr( int32 indexA ) const", "thrE" );
}

void vfh_Converter::bandVector( int32 xA, int32 yA, int32 indexA, ets_FloatVec& vecA ) const
{
	// The side is derived from h and not from the patch width, so it is always even: widths 16 and
	// 17 both give h = 8 and a side of 16.
	const int32 hL = patchWidthE / 2, sideL = 2 * hL;
	checkPatchInside( normImageE, xA, yA, hL, vfh_CONV_IN_SIG );
	patchE.copy( normImageE, ets_IntRect( xA - hL, yA - hL, xA + hL, yA + hL ) );
	vfr_fadeToMean( patchE );
	vfr_standardize( patchE );
	fftE.trafo( patchE, spectrumE );
	const float* fL = spectrumE.data();
	const float fMinL = fMin( indexA ), fMaxL = fMax( indexA );
	const float piL = 3.1415927f;
	// The vector has to end up empty because the loop appends to it. The size asked for first is
	// the largest number of coefficients possible, 8 * 16 = 128 for a width of 16.
	vecA.size( hL * sideL );
	vecA.size( 0 );
	// the upper half of the spectrum centred at (h, h); an odd patch width has no column 2h
	for( int32 rL = 0; rL < hL; rL++ )
		for( int32 cL = 0; cL < sideL; cL++ )
		{
			// Distances are taken from the centre (h, h). With h = 8, row 4 and column 8 give rho
			// = 4 and omega = 4 / 8 * pi, about 1.57.
			const float dyL = float( hL - rL ), dxL = float( hL - cL );
			const float rhoL = std::sqrt( dyL * dyL + dxL * dxL );
			const float omegaL = rhoL / float( hL ) * piL;
			// The lower limit is included and the upper one is not, so two adjoining bands share
			// no coefficient. The number kept depends on band and patch width alone, so a
			// landmark's vector has the same length in every frame.
			if( !( fMinL <= omegaL && omegaL < fMaxL ) ) continue;
			// the transform puts frequency 0 at (0, 0)
			const float valueL = fL[ ( ( rL + hL ) % sideL ) * sideL + ( cL + hL ) % sideL ];
			// The index above undoes the centring: with h = 8, row 0 reads spectrum row 8, row 7
			// reads row 15, and column 8 wraps to column 0.
			const int32 atL = vecA.size();
			vecA.size( atL + 1, true );
			// The factor rho raises coefficients in proportion to their distance from the centre:
			// one at distance 4 counts four times as much as one at distance 1.
			vecA[ atL ] = valueL * rhoL;
		}
}

void vfh_Converter::inProcess() const
{
	const char* sigL = vfh_CONV_IN_SIG;
	epi_CommonDCR& cL = commonDCRE;
	runLandmarker( lmRefE, cL, sigL );
	// A rejected frame ends without an error and without a cue on the carrier.
	if( !passesGates( cL, minConfidenceE, minEyeDistanceE ) ) return;
	const eim_ByteImage& imageL = carrierImage( cL, sigL );
	const egp_SpatialGraph& lmL = carrierGraph( cL, sigL );
	normalisePatchFrame( refGraphE, eyeDistanceE, patchWidthE, patchBitE, warpImageE, imageL, lmL, workGraphE, mapE, normImageE, sigL );
	const ege_Cluster2D posL = patchPositions( workGraphE, patchBitE );
	const int32 countL = posL.size();
	// -1 stands for no shortening, so only smaller values are refused.
	if( subDimE < -1 ) throw ert_Error( "%s:\nsub dim %i is invalid", sigL, subDimE );

	// the landmarks of lowest error rate when fewer are asked for
	keptE.resize( size_t( countL ) );
	for( int32 iL = 0; iL < countL; iL++ ) keptE[ size_t( iL ) ] = iL;
	// With -1, or a number not below the landmark count, all landmarks stay in their original
	// order.
	if( cueVectorsE != -1 && cueVectorsE < countL )
	{
		if( cueVectorsE < 0 ) throw ert_Error( "%s:\ncue vectors %i is invalid", sigL, cueVectorsE );
		ert_TmplArr< float > eerL;
		ert_TmplArr< int32 > indexL;
		eerL.size( countL );
		indexL.size( countL );
		for( int32 iL = 0; iL < countL; iL++ )
		{
			eerL[ iL ] = eer( iL );
			indexL[ iL ] = iL;
		}
		// Both arrays are reordered together, and the last index is inclusive. Rates 0.20, 0.05
		// and 0.10 with two vectors wanted keep landmarks 1 and 2, in that order.
		ebs_heapSortAscend( eerL, indexL, 0, countL - 1 );
		keptE.resize( size_t( cueVectorsE ) );
		for( int32 iL = 0; iL < cueVectorsE; iL++ ) keptE[ size_t( iL ) ] = indexL[ iL ];
	}
	const int32 kL = int32( keptE.size() );

	vecArrE.resize( keptE.size() );
	for( int32 jL = 0; jL < kL; jL++ )
	{
		// jL counts kept vectors and iL is the landmark index. Band limits, maps, rates and
		// thresholds belong to landmarks, so they must be looked up with iL.
		const int32 iL = keptE[ size_t( jL ) ];
		ets_FloatVec& vL = vecArrE[ size_t( jL ) ];
		bandVector( int32( std::lround( posL[ iL ].x ) ), int32( std::lround( posL[ iL ].y ) ), iL, vL );
		if( zeroAvgE ) subtractMean( vL );
		if( normalizeE ) toUnitLength( vL );
		vfr_applyVectorMap( uniMapE, vL, sigL );
		if( !vectorMapArrE.isEmpty() )
		{
			// The map writes its result into vL, so it reads from a copy.
			const ets_FloatVec inL( vL );
			mapOfArr( vectorMapArrE, iL, sigL ).map( inL, vL );
		}
		// Shortening keeps the leading components and comes after the maps, so it is their output
		// that is cut.
		if( subDimE != -1 && subDimE < vL.size() ) vL.size( subDimE, true );
		// Maps and shortening change the length, so it is set once more.
		if( normalizeE ) toUnitLength( vL );
	}
	if( !normalizeE )
	{
		// the vectors keep their relative lengths at a mean length of 1
		double sumL = 0.0;
		// Lengths 2 and 6 sum to 8; the factor 2 / 8 turns them into 0.5 and 1.5, whose mean is 1.
		// If all vectors are zero they stay as they are.
		for( const ets_FloatVec& vL : vecArrE ) sumL += lengthOf( vL );
		if( sumL > 0.0 )
			for( ets_FloatVec& vL : vecArrE )
				for( int32 iL = 0; iL < vL.size(); iL++ ) vL[ iL ] = float( vL[ iL ] * ( kL / sumL ) );
	}
	if( !regionAnalyzerE.isEmpty() ) throw ert_Error( "%s:\nregion analyzer is no int32er supported", sigL );

	// weights from the error rates; rates of 0.5 or beyond 1 give no usable sum: equal weights then
	std::vector< double > wgtL( size_t( kL ), 1.0 );
	double wSumL = 0.0;
	bool usableL = true;
	for( int32 jL = 0; jL < kL; jL++ )
	{
		const double eL = eer( keptE[ size_t( jL ) ] );
		// The weight falls as the rate nears 0.5: a rate of 0.1 gives 0.16 / 0.09, about 1.78, and
		// 0.25 gives 0.0625 / 0.1875, about 0.33. A rate of 0 or below keeps the weight 1, which
		// avoids dividing by zero.
		if( eL > 0.0 ) wgtL[ size_t( jL ) ] = ( 0.5 - eL ) * ( 0.5 - eL ) / ( eL * ( 1.0 - eL ) );
		// A rate of exactly 1 divides by zero and one above 1 makes the weight negative; a single
		// such landmark switches all of them to equal weights.
		if( !std::isfinite( wgtL[ size_t( jL ) ] ) || wgtL[ size_t( jL ) ] < 0.0 ) usableL = false;
		wSumL += wgtL[ size_t( jL ) ];
	}
	if( !usableL || !( wSumL > 0.0 ) || !std::isfinite( wSumL ) )
	{
		std::fill( wgtL.begin(), wgtL.end(), 1.0 );
		// The sum has to match the replaced weights, so that each becomes 1 / kL below.
		wSumL = kL;
	}

	vfr_SivCue sivL;
	sivL.idE = cueFormatIdE;
	sivL.fermiCenterE = fermiCenterE;
	sivL.fermiFactorE = fermiFactorE;
	sivL.thrArrE.size( kL );
	sivL.wgtArrE.size( kL );
	for( int32 jL = 0; jL < kL; jL++ )
	{
		const ets_FloatVec& vL = vecArrE[ size_t( jL ) ];
		// Each kept vector is stored in exactly one form, and vecArrE, thrArrE and wgtArrE share
		// the index jL.
		if( cueBitsE == 32 ) sivL.vecArrE.append() = static_cast< const ebs_Object& >( vL );
		else if( cueBitsE == 1 )
		{
			vfh_BitCue bL;
			bL.assign( vL );
			sivL.vecArrE.append() = static_cast< const ebs_Object& >( bL );
		}
		else sivL.vecArrE.append() = static_cast< const ebs_Object& >( ets_CompactVec( vL, cueBitsE ) );
		sivL.thrArrE[ jL ] = thr( keptE[ size_t( jL ) ] );
		// Dividing by the sum makes the weights add up to 1: 1.78 and 0.33 become about 0.84 and
		// 0.16.
		sivL.wgtArrE[ jL ] = float( wgtL[ size_t( jL ) ] / wSumL );
	}
	// the carrier's cue changes only once the template is complete
	if( createBitVecArrCueE )
	{
		vfh_BitVecArrCue bitL;
		// The bit template is built from the finished SIV cue, so vectors, thresholds and weights
		// must be filled in before this point.
		bitL.assign( sivL );
		newIdCue( cL ).cueCollectionRefE = static_cast< const ebs_Object& >( bitL );
	}
	else newIdCue( cL ).cueCollectionRefE = static_cast< const ebs_Object& >( sivL );
}
