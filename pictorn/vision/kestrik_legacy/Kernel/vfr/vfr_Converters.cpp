/*
 * Turns a face image and its landmark graph into an identity cue, through two modules that work on
 * the same kind of carrier. Each module can first run a landmarker, then computes a feature vector
 * and stores the result as the carrier's main visual cue. vfr_Converter does the warping and Gabor
 * feature extraction itself, while vfr_AdvancedConverter leaves the vector to a configurable
 * creator object. An optional cue mapper, an object set with numbered entries, transforms the
 * vector and supplies cue parameters. The inProcess methods are const but write to working members
 * and the carrier, so one instance must not process two images at the same time.
 */
#include "vfr_Converters.h"

#include <algorithm>
#include <cmath>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_Alignment.h"
#include "ege_Cluster2D.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_CueArr.h"
#include "evc_FloatCue.h"
#include "ets_VectorMap.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"
#include "vfs_Init.h"
#include "vfs_Projectors.h"

namespace
{
	const char* const vfr_TEMPLATE_ID_COMMAND = "get template id";

	bool isObjectSet( const ebs_Object& objectA ) { return objectA.isKindOf( ebs_classIdArrG[ ebs_ObjectSet_ID & 0xFFF ] ); }

	/** the boxed value under idA of an object set, when there and of that class */
	template< class Boxed > const Boxed* boxed( const ebs_ObjectSet& setA, int32 idA )
	{
		if( !setA.contains( idA ) ) return nullptr;
		// An entry of another class gives null just like a missing one, so callers fall back to
		// their default without an error. The pointer refers into the set and is valid only as
		// long as the set is.
		return dynamic_cast< const Boxed* >( &setA.object( idA ) );
	}

	/** the carrier's visual cue item as an id cue tagged with the image id */
	evc_IdCue& idCue( epi_CommonDCR& carrierA )
	{
		const int32 idL = carrierA.imageID();
		// a new item: the carrier may share its items with the caller's
		carrierA.remove( epi_MAIN_VISUAL_CUE );
		// The reference points at the item inside the carrier, so what the callers later assign to
		// cueCollectionRefE lands in the carrier without another set().
		evc_IdCue& cueL = static_cast< evc_IdCue& >( carrierA.set( epi_MAIN_VISUAL_CUE, evc_IdCue() ) );
		cueL.idE = idL;
		return cueL;
	}

	// Only shortens: for a vector of 100 values, 60 leaves the first 60, 200 leaves all 100, and
	// -1 switches the cut off. Other negative values are raised to 0 and empty the vector.
	void cutTo( ets_FloatVec& vecA, int32 dimA )
	{
		if( dimA != -1 ) vecA.size( std::min( std::max( dimA, 0 ), vecA.size() ), true );
	}

	/** the landmarker module of lmRefA runs on the carrier, whose result replaces it */
	void runLandmarker( const ebs_ObjectRef& lmRefA, epi_CommonDCR& carrierA, const char* sigA )
	{
		if( lmRefA.isEmpty() ) return;
		if( !lmRefA->isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nlm ref holds a '%s', not a module", sigA, lmRefA->classId().nameE );
		const epi_Module& mL = static_cast< const epi_Module& >( *lmRefA.ptr() );
		mL.in( carrierA );
		// The whole carrier is assigned, so references to its image or graph have to be fetched
		// after this call, not before.
		carrierA = mL.out();
	}

	// Lets read() reject a wrong object at load time; an empty reference passes, because the
	// landmarker is optional. runLandmarker tests again, since the field can also be filled in
	// other ways.
	void checkModuleRef( const ebs_ObjectRef& refA, const char* sigA )
	{
		if( !refA.isEmpty() && !refA->isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nlm ref holds a '%s', not a module", sigA, refA->classId().nameE );
	}

	// Called after the landmarker has run, because that module may be the one that supplies the
	// graph.
	void checkImageAndGraph( const epi_CommonDCR& carrierA, const char* sigA )
	{
		if( !carrierA.contains( epi_MAIN_BYTE_IMAGE ) ) throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE missing", sigA );
		if( !carrierA.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:\nepi_MAIN_SPATIAL_GRAPH missing", sigA );
	}
}

// Applies entry 1 of the mapper, a collection of vector maps, as a chain in which each map takes
// the previous result, and then entries 2 and 3 as fermi center and factor. Missing entries leave
// the vector or the cue's values alone. A wrong type in entry 1 is an error, whereas in entries 2
// and 3 it counts as missing. If a later map fails, vecA already holds the output of the earlier
// ones.
void vfr_applyCueMapper( const ebs_Object& mapperA, ets_FloatVec& vecA, evc_FloatCue& cueA, const char* sigA )
{
	if( !isObjectSet( mapperA ) ) throw ert_Error( "%s:\nWrong cue mapper", sigA );
	const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( mapperA );
	if( setL.contains( 1 ) )
	{
		const ebs_Object& mapsL = setL.object( 1 );
		const ebs_ObjectCollection* collL = dynamic_cast< const ebs_ObjectCollection* >( &mapsL );
		if( collL == nullptr ) throw ert_Error( "%s:\ncue mapper entry 1 is '%s', not a collection of vector maps", sigA, mapsL.classId().nameE );
		for( int32 iL = 0; iL < collL->size(); iL++ )
		{
			const ets_VectorMap* mapL = dynamic_cast< const ets_VectorMap* >( &collL->object( iL ) );
			if( mapL == nullptr ) throw ert_Error( "%s:\ncue mapper map %i is not a vector map", sigA, iL );
			// The map writes into vecA, so its input must be a separate copy; otherwise it would
			// read values it has just overwritten.
			const ets_FloatVec inL( vecA );
			mapL->map( inL, vecA );
		}
	}
	if( const ebs_FloatObj* cL = boxed< ebs_FloatObj >( setL, 2 ) ) cueA.fermiCenterE = cL->valueE;
	if( const ebs_FloatObj* fL = boxed< ebs_FloatObj >( setL, 3 ) ) cueA.fermiFactorE = fL->valueE;
}

// ---------------------------------------------------------------- vfr_Converter

namespace
{
	const int32 vfr_CONVERTER_VERSION = 109;
	const char* const vfr_CONV_IN_SIG = "void vfr_Converter::inProcess() const";
	const char* const vfr_CONV_READ_SIG = "esm_InStream& vfr_Converter::read( esm_InStream& inA )";
	const int32 vfr_CONV_COLUMN = 24;
}

vfr_Converter::vfr_Converter() {}

vfr_Converter::vfr_Converter( const vfr_Converter& moduleA ) : ert_RefCounter(), epi_Module()
{
	copy( moduleA );
}

const ebs_ClassId& vfr_Converter::classId() const { return vfr_classIdArrG[ vfr_Converter_ID & 0xFFF ]; }

ebs_Object& vfr_Converter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_Converter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

// Copies the settings and the last template id. The working graphs, images and vectors are left
// out because inProcess fills them again for each image.
void vfr_Converter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	// Must precede the static_cast below, which would otherwise accept any module.
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_Converter::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_Converter& mL = static_cast< const vfr_Converter& >( moduleA );
	epi_Module::copy( mL );
	lmRefE = mL.lmRefE;
	refGraphE = mL.refGraphE;
	scaleFactorE = mL.scaleFactorE;
	workWidthE = mL.workWidthE;
	histEqualizationE = mL.histEqualizationE;
	gaborParamE = mL.gaborParamE;
	createAbsFloatCueE = mL.createAbsFloatCueE;
	createCplFloatCueE = mL.createCplFloatCueE;
	subSpaceDimE = mL.subSpaceDimE;
	cueBitsE = mL.cueBitsE;
	cueFormatIdOverlayE = mL.cueFormatIdOverlayE;
	cueMapperRefE = mL.cueMapperRefE;
	centerGraphE = mL.centerGraphE;
	imageProjectorRefE = mL.imageProjectorRefE;
	ipjSubDimE = mL.ipjSubDimE;
	templateIdE = mL.templateIdE;
}

void vfr_Converter::loadFileRefs()
{
	if( !refGraphE.isEmpty() ) refGraphE->loadFileRefs();
	if( !cueMapperRefE.isEmpty() ) cueMapperRefE->loadFileRefs();
}

// Writes the newest layout, with all fields. The order and the label texts are what read()
// expects; a new field needs a higher version number and a matching branch there, or stored data
// of the present version can no longer be read.
esm_OutStream& vfr_Converter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_CONVERTER_VERSION, true );
	vfr_label( outA, "lm ref =", vfr_CONV_COLUMN, true );
	lmRefE.write( outA );
	vfr_label( outA, "ref graph =", vfr_CONV_COLUMN );
	refGraphE.write( outA );
	vfr_label( outA, "scale factor =", vfr_CONV_COLUMN );
	outA.write( scaleFactorE );
	vfr_label( outA, "work width =", vfr_CONV_COLUMN );
	outA.write( workWidthE );
	vfr_label( outA, "hist equalization =", vfr_CONV_COLUMN );
	outA.write( histEqualizationE );
	vfr_label( outA, "gabor param =", vfr_CONV_COLUMN );
	gaborParamE.write( outA );
	vfr_label( outA, "create abs float cue =", vfr_CONV_COLUMN );
	outA.write( createAbsFloatCueE );
	vfr_label( outA, "create cpl float cue =", vfr_CONV_COLUMN );
	outA.write( createCplFloatCueE );
	vfr_label( outA, "sub space dim =", vfr_CONV_COLUMN );
	outA.write( subSpaceDimE );
	vfr_label( outA, "cue bits =", vfr_CONV_COLUMN );
	outA.write( cueBitsE );
	vfr_label( outA, "cue format id overlay =", vfr_CONV_COLUMN );
	outA.write( cueFormatIdOverlayE );
	vfr_label( outA, "cue mapper ref =", vfr_CONV_COLUMN );
	cueMapperRefE.write( outA );
	vfr_label( outA, "center graph =", vfr_CONV_COLUMN );
	outA.write( centerGraphE );
	vfr_label( outA, "image projector ref =", vfr_CONV_COLUMN );
	imageProjectorRefE.write( outA );
	vfr_label( outA, "ipj sub dim =", vfr_CONV_COLUMN );
	outA.write( ipjSubDimE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// Accepts older layouts too. Fields that a stream of an older version lacks keep the value they
// had before the call, so reading into a used object can leave earlier settings in place.
esm_InStream& vfr_Converter::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_CONVERTER_VERSION, true );
	// This field stands first in the stream although it only exists from version 108 on; older
	// streams start with the reference graph.
	if( versionL >= 108 )
	{
		vfr_expect( inA, "lm ref =" );
		lmRefE.read( inA );
		checkModuleRef( lmRefE, vfr_CONV_READ_SIG );
	}
	vfr_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	vfr_checkGraphRef( refGraphE, "ref graph", vfr_CONV_READ_SIG );
	vfr_expect( inA, "scale factor =" );
	inA.read( scaleFactorE );
	vfr_expect( inA, "work width =" );
	inA.read( workWidthE );
	vfr_checkWorkWidth( workWidthE, vfr_CONV_READ_SIG );
	vfr_expect( inA, "hist equalization =" );
	inA.read( histEqualizationE );
	vfr_expect( inA, "gabor param =" );
	gaborParamE.read( inA );
	// Streams of version 100 end here, and those of version 101 end after the two create flags.
	if( versionL < 101 ) return inA;
	vfr_expect( inA, "create abs float cue =" );
	inA.read( createAbsFloatCueE );
	vfr_expect( inA, "create cpl float cue =" );
	inA.read( createCplFloatCueE );
	if( versionL < 102 ) return inA;
	vfr_expect( inA, "sub space dim =" );
	inA.read( subSpaceDimE );
	// The branches follow the order in the stream, not the version numbers. A version 103 stream,
	// for example, has no cue bits and no overlay, and its cue mapper comes directly after the sub
	// space dim. Sorting the branches by version would break the reading of newer streams.
	if( versionL >= 104 )
	{
		vfr_expect( inA, "cue bits =" );
		inA.read( cueBitsE );
	}
	if( versionL >= 105 )
	{
		vfr_expect( inA, "cue format id overlay =" );
		inA.read( cueFormatIdOverlayE );
	}
	if( versionL >= 103 )
	{
		vfr_expect( inA, "cue mapper ref =" );
		cueMapperRefE.read( inA );
	}
	if( versionL >= 106 )
	{
		vfr_expect( inA, "center graph =" );
		inA.read( centerGraphE );
	}
	if( versionL >= 107 )
	{
		vfr_expect( inA, "image projector ref =" );
		imageProjectorRefE.read( inA );
	}
	if( versionL >= 109 )
	{
		vfr_expect( inA, "ipj sub dim =" );
		inA.read( ipjSubDimE );
	}
	return inA;
}

// Combines the overlay with entry 4 of the cue mapper by a bitwise or: overlay 0x100 and entry
// 0x003 give 0x103. Without a mapper, or when entry 4 is missing or not an integer object, the
// overlay alone is the id. inProcess stamps the same value on mapped cues, so the answer to the
// command and the cue's format id agree.
int32 vfr_Converter::currentTemplateId() const
{
	int32 idL = cueFormatIdOverlayE;
	if( !cueMapperRefE.isEmpty() && isObjectSet( *cueMapperRefE.ptr() ) )
		if( const ebs_IntObj* kL = boxed< ebs_IntObj >( static_cast< const ebs_ObjectSet& >( *cueMapperRefE.ptr() ), 4 ) ) idL |= kL->valueE;
	return idL;
}

bool vfr_Converter::canExecute( const ebs_String& commandA ) const { return commandA == vfr_TEMPLATE_ID_COMMAND; }

ebs_ObjectPtr vfr_Converter::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( !( commandA == vfr_TEMPLATE_ID_COMMAND ) ) return epi_Module::execute( commandA, objectListA );
	templateIdE = currentTemplateId();
	return ebs_ObjectPtr( ert_handOver( new ebs_IntObj( templateIdE ) ) );
}

void* vfr_Converter::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !( commandA == vfr_TEMPLATE_ID_COMMAND ) ) return epi_Module::execute( commandA, argPtrA );
	templateIdE = currentTemplateId();
	// The caller gets the address of a member: it must not free it, the value is valid only while
	// this converter lives, and a later call or a copy into this object overwrites it.
	return &templateIdE;
}

// Always throws. inProcess comes here when the cue mapper has an entry 8, so such a mapper ends in
// this error instead of a cue.
ebs_ObjectRef vfr_Converter::createCpsCue( const ebs_ObjectCollection&, const ets_FloatVec& ) const
{
	throw ert_Error( "%s:\nfunction is no longer supported",
	                 "ebs_ObjectRef vfr_Converter::createCpsCue( const ebs_ObjectCollection& mapArrA, const ets_FloatVec& vecA ) const" );
}

ebs_ObjectRef vfr_Converter::createCscCue( const ebs_ObjectCollection&, const ets_FloatVec& ) const
{
	throw ert_Error( "%s:\nfunction is no longer supported",
	                 "ebs_ObjectRef vfr_Converter::createCscCue( const ebs_ObjectCollection& mapArrA, const ets_FloatVec& vecA ) const" );
}

// Collects the output of one projector or of a collection of them in vecA. Each part is normalised
// by itself before it is appended, so that no projector outweighs another by its scale; parts of 3
// and 2 values give a vector of 5. vecA is emptied first and stays empty without a projector.
void vfr_Converter::projectorVector( const eim_ByteImage& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const
{
	vecA.size( 0 );
	if( imageProjectorRefE.isEmpty() ) return;
	const ebs_ClassId& projectorCidL = vfs_classIdArrG[ vfs_ImageProjector_ID & 0xFFF ];
	const ebs_Object& refL = *imageProjectorRefE.ptr();
	auto appendL = [ & ]( const ebs_Object& projectorA )
	{
		static_cast< const vfs_ImageProjector& >( projectorA ).project( imageA, graphA, partE );
		partE.normalize();
		// The old size is the start of the new part and has to be taken before the vector grows.
		// The resize relies on its second argument to keep the values already there.
		const int32 atL = vecA.size();
		vecA.size( atL + partE.size(), true );
		for( int32 kL = 0; kL < partE.size(); kL++ ) vecA[ atL + kL ] = partE[ kL ];
	};
	if( refL.isKindOf( projectorCidL ) )
	{
		appendL( refL );
		return;
	}
	// a collection gives one vector per image projector in it; other objects give none
	const ebs_ObjectCollection* listL = dynamic_cast< const ebs_ObjectCollection* >( &refL );
	if( listL == nullptr ) return;
	for( int32 iL = 0; iL < listL->size(); iL++ )
		if( listL->object( iL ).isKindOf( projectorCidL ) ) appendL( listL->object( iL ) );
}

// Brings the face into a square work image that matches the reference graph, moves the reference
// nodes onto the actual landmarks, reads Gabor features at those nodes and stores them in one of
// three forms. createAbsFloatCueE takes precedence over createCplFloatCueE; with neither set the
// raw jets are stored.
void vfr_Converter::inProcess() const
{
	epi_CommonDCR& cL = commonDCRE;
	runLandmarker( lmRefE, cL, vfr_CONV_IN_SIG );
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nreference graph is missing", vfr_CONV_IN_SIG );
	vfr_checkWorkWidth( workWidthE, vfr_CONV_IN_SIG );
	checkImageAndGraph( cL, vfr_CONV_IN_SIG );
	const eim_Image& imageL = cL.image( epi_MAIN_BYTE_IMAGE );
	inGraphE = cL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	// Scaling, centering and mapping below move the nodes, so they act on a working graph that is
	// assigned anew for each image. Done on the configured graph, the scaling would add up from
	// call to call.
	refE = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	// The means below divide by the node count.
	if( refE.nodeCount() == 0 ) throw ert_Error( "%s:\nreference graph has no nodes", vfr_CONV_IN_SIG );

	// Done before the centering, which measures the mean of the scaled nodes.
	vfr_scaleAboutMean( refE, scaleFactorE );
	if( centerGraphE )
	{
		double xL = 0.0, yL = 0.0;
		for( int32 iL = 0; iL < refE.nodeCount(); iL++ )
		{
			xL += refE.node( iL ).posE.x;
			yL += refE.node( iL ).posE.y;
		}
		// Integer half of the width. For a width of 128 and a node mean of ( 50, 60 ) the graph
		// shifts by ( 14, 4 ), so that its mean lies at ( 64, 64 ).
		const int32 hL = workWidthE / 2;
		vfr_translate( refE, float( hL - xL / refE.nodeCount() ), float( hL - yL / refE.nodeCount() ) );
	}
	// The transform leads from image coordinates to reference coordinates. It is used twice, for
	// the pixels and for the landmarks, and both uses need the same one or the landmarks would no
	// longer lie on the face.
	const ets_Float2DAlt altL = egp_alt( inGraphE, refE, ets_RIGID_MIRROR );
	workE.warp( imageL, altL, workWidthE, workWidthE );
	for( int32 iL = 0; iL < inGraphE.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = inGraphE.node( iL ).posE;
		const ets_Float2DVec qL = altL * ets_Float2DVec( pL.x, pL.y );
		pL.x = qL.x;
		pL.y = qL.y;
	}
	// The single transform above aligns the graphs only as a whole. This map takes up the
	// remaining difference, so that the reference nodes follow the landmarks of this face. It
	// needs inGraphE already in work image coordinates.
	egp_rbfMap( refE, inGraphE, mapE, ets_RIGID_MIRROR, ege_RBF_LINEAR );
	vfr_mapNodes( refE, mapE );

	ege_Cluster2D nodesL;
	float x0L = 0, y0L = 0, x1L = 0, y1L = 0;
	// Gathers the nodes and their bounding box. The first node sets all four limits; starting from
	// the initial zeros would pull the box to the image origin.
	for( int32 iL = 0; iL < refE.nodeCount(); iL++ )
	{
		const ets_Float3DVec& pL = refE.node( iL ).posE;
		nodesL.append( ets_Float2DVec( pL.x, pL.y ) );
		x0L = iL == 0 ? pL.x : std::min( x0L, pL.x );
		y0L = iL == 0 ? pL.y : std::min( y0L, pL.y );
		x1L = iL == 0 ? pL.x : std::max( x1L, pL.x );
		y1L = iL == 0 ? pL.y : std::max( y1L, pL.y );
	}
	if( histEqualizationE )
	{
		// The equaliser writes into workE, so it reads from a copy.
		const eim_ByteImage sourceL( workE );
		// Rounded outwards so that the box still contains the outermost nodes: 30.4 becomes 30 on
		// the low side and 89.2 becomes 90 on the high side.
		const ets_IntRect boxL( int32( std::floor( x0L ) ), int32( std::floor( y0L ) ), int32( std::ceil( x1L ) ), int32( std::ceil( y1L ) ) );
		equalizerE.equalize( sourceL, boxL, workE );
	}
	// Runs after the equalisation, so projectors see the same pixels as the Gabor features. The
	// cut then applies to the joined vector, which means that the parts of later projectors are
	// lost first. Only the abs float cue uses the result.
	projectorVector( workE, refE, projE );
	cutTo( projE, ipjSubDimE );

	cueImageE.init( workE, gaborParamE );
	cueImageE.extractCues( nodesL, jetsE );
	const ebs_AbsPhaseArr& valuesL = jetsE.valueArr();
	const int32 nL = valuesL.size();

	evc_IdCue& idCueL = idCue( cL );
	if( createAbsFloatCueE )
	{
		// Layout: the nL magnitudes first, then the projector values, so 1900 magnitudes and 100
		// projector values make 2000. Phases are dropped. The joint normalisation comes last
		// because the two parts have different lengths.
		vecE.size( nL + projE.size() );
		for( int32 iL = 0; iL < nL; iL++ ) vecE[ iL ] = valuesL[ iL ].abs;
		for( int32 iL = 0; iL < projE.size(); iL++ ) vecE[ nL + iL ] = projE[ iL ];
		vecE.normalize();
		evc_FloatCue cueL;
		// Without a mapper the vector is stored at full length and as floats; subSpaceDimE,
		// cueBitsE and the template id have no effect on this path.
		if( cueMapperRefE.isEmpty() )
		{
			cueL.vecE = vecE;
			idCueL.cueCollectionRefE = cueL;
			return;
		}
		if( !isObjectSet( *cueMapperRefE.ptr() ) ) throw ert_Error( "%s:\nWrong cue mapper", vfr_CONV_IN_SIG );
		const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *cueMapperRefE.ptr() );
		if( setL.contains( 8 ) )
		{
			const ebs_ObjectArr noMapsL;
			const ebs_IntObj* formL = boxed< ebs_IntObj >( setL, 9 );
			// Both choices end in an error; entry 9 with the value 2 only decides which of the two
			// functions reports it.
			idCueL.cueCollectionRefE = ( formL != nullptr && formL->valueE == 2 ) ? createCscCue( noMapsL, vecE ) : createCpsCue( noMapsL, vecE );
			return;
		}
		vfr_applyCueMapper( setL, vecE, cueL, vfr_CONV_IN_SIG );
		// The cut follows the mapping because it counts dimensions of the mapped vector. Mapping
		// and cutting both change the length, hence the second normalisation.
		cutTo( vecE, subSpaceDimE );
		vecE.normalize();
		cueL.vecE = vecE;
		cueL.formatIdE = currentTemplateId();
		// 32 bits stands for plain floats; other values produce a compact cue, built from the
		// finished float cue so that it is created from the same vector and parameters.
		if( cueBitsE == 32 )
			idCueL.cueCollectionRefE = cueL;
		else
		{
			evc_CompactCue compactL;
			compactL.create( cueL, cueBitsE );
			idCueL.cueCollectionRefE = compactL;
		}
		return;
	}
	if( createCplFloatCueE )
	{
		evc_FloatCue cueL;
		// Real and imaginary parts alternate, at 2 * iL and 2 * iL + 1, so 3 values fill 6 places.
		// One common normalisation keeps the phases intact.
		cueL.vecE.size( 2 * nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ebs_Complex zL = valuesL[ iL ].complex();
			cueL.vecE[ 2 * iL ] = zL.re;
			cueL.vecE[ 2 * iL + 1 ] = zL.im;
		}
		cueL.vecE.normalize();
		idCueL.cueCollectionRefE = cueL;
		return;
	}
	idCueL.cueCollectionRefE = jetsE;
}

// ---------------------------------------------------------------- vfr_AdvancedConverter

namespace
{
	const int32 vfr_ADV_VERSION = 103;
	const char* const vfr_ADV_IN_SIG = "void vfr_AdvancedConverter::inProcess() const";
	const char* const vfr_ADV_READ_SIG = "esm_InStream& vfr_AdvancedConverter::read( esm_InStream& inA )";
	const int32 vfr_ADV_COLUMN = 27;
}

vfr_AdvancedConverter::vfr_AdvancedConverter() {}

vfr_AdvancedConverter::vfr_AdvancedConverter( const vfr_AdvancedConverter& moduleA ) : ert_RefCounter(), epi_Module()
{
	copy( moduleA );
}

const ebs_ClassId& vfr_AdvancedConverter::classId() const { return vfr_classIdArrG[ vfr_AdvancedConverter_ID & 0xFFF ]; }

ebs_Object& vfr_AdvancedConverter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_AdvancedConverter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

// The last vector in vecE is not copied, because inProcess computes it anew; the settings and the
// last template id are.
void vfr_AdvancedConverter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_AdvancedConverter::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_AdvancedConverter& mL = static_cast< const vfr_AdvancedConverter& >( moduleA );
	epi_Module::copy( mL );
	lmRefE = mL.lmRefE;
	creatorE = mL.creatorE;
	cueMapperRefE = mL.cueMapperRefE;
	outDimE = mL.outDimE;
	cueBitsE = mL.cueBitsE;
	cueFormatIdE = mL.cueFormatIdE;
	fermiCenterE = mL.fermiCenterE;
	fermiFactorE = mL.fermiFactorE;
	setConfidenceE = mL.setConfidenceE;
	normalizeVecE = mL.normalizeVecE;
	createObjectCueE = mL.createObjectCueE;
	createConfCueE = mL.createConfCueE;
	templateIdE = mL.templateIdE;
}

// The two fields that exist from version 103 on are written before the conf cue flag, which dates
// from version 102. read() depends on this order.
esm_OutStream& vfr_AdvancedConverter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_ADV_VERSION, true );
	vfr_label( outA, "lm ref =", vfr_ADV_COLUMN, true );
	lmRefE.write( outA );
	vfr_label( outA, "feature vector creator =", vfr_ADV_COLUMN );
	creatorE.write( outA );
	vfr_label( outA, "cue mapper ref =", vfr_ADV_COLUMN );
	cueMapperRefE.write( outA );
	vfr_label( outA, "out dim =", vfr_ADV_COLUMN );
	outA.write( outDimE );
	vfr_label( outA, "cue bits =", vfr_ADV_COLUMN );
	outA.write( cueBitsE );
	vfr_label( outA, "cue format id =", vfr_ADV_COLUMN );
	outA.write( cueFormatIdE );
	vfr_label( outA, "fermi center =", vfr_ADV_COLUMN );
	outA.write( fermiCenterE );
	vfr_label( outA, "fermi factor =", vfr_ADV_COLUMN );
	outA.write( fermiFactorE );
	vfr_label( outA, "set confidence =", vfr_ADV_COLUMN );
	outA.write( setConfidenceE );
	vfr_label( outA, "normalize vec =", vfr_ADV_COLUMN );
	outA.write( normalizeVecE );
	vfr_label( outA, "create object cue =", vfr_ADV_COLUMN );
	outA.write( createObjectCueE );
	vfr_label( outA, "create conf cue =", vfr_ADV_COLUMN );
	outA.write( createConfCueE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_AdvancedConverter::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_ADV_VERSION, true );
	vfr_expect( inA, "lm ref =" );
	lmRefE.read( inA );
	checkModuleRef( lmRefE, vfr_ADV_READ_SIG );
	vfr_expect( inA, "feature vector creator =" );
	creatorE.read( inA );
	vfr_expect( inA, "cue mapper ref =" );
	cueMapperRefE.read( inA );
	vfr_expect( inA, "out dim =" );
	inA.read( outDimE );
	vfr_expect( inA, "cue bits =" );
	inA.read( cueBitsE );
	vfr_expect( inA, "cue format id =" );
	inA.read( cueFormatIdE );
	vfr_expect( inA, "fermi center =" );
	inA.read( fermiCenterE );
	vfr_expect( inA, "fermi factor =" );
	inA.read( fermiFactorE );
	if( versionL >= 101 )
	{
		vfr_expect( inA, "set confidence =" );
		inA.read( setConfidenceE );
	}
	// Tested before version 102 because of the stream order: in a version 102 stream the conf cue
	// flag follows directly after the confidence flag, in version 103 two fields lie between them.
	if( versionL >= 103 )
	{
		vfr_expect( inA, "normalize vec =" );
		inA.read( normalizeVecE );
		vfr_expect( inA, "create object cue =" );
		inA.read( createObjectCueE );
	}
	if( versionL >= 102 )
	{
		vfr_expect( inA, "create conf cue =" );
		inA.read( createConfCueE );
	}
	return inA;
}

bool vfr_AdvancedConverter::canExecute( const ebs_String& commandA ) const { return commandA == vfr_TEMPLATE_ID_COMMAND; }

ebs_ObjectPtr vfr_AdvancedConverter::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( !( commandA == vfr_TEMPLATE_ID_COMMAND ) ) return epi_Module::execute( commandA, objectListA );
	// The id is the configured format id alone. Unlike in vfr_Converter, entry 4 of the cue mapper
	// plays no part, which matches the format id that inProcess gives the cue.
	templateIdE = cueFormatIdE;
	return ebs_ObjectPtr( ert_handOver( new ebs_IntObj( templateIdE ) ) );
}

void* vfr_AdvancedConverter::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !( commandA == vfr_TEMPLATE_ID_COMMAND ) ) return epi_Module::execute( commandA, argPtrA );
	templateIdE = cueFormatIdE;
	return &templateIdE;
}

// Gets the vector and a confidence from the creator, lets the mapper change it, cuts and
// optionally normalises it, and stores it as an object cue or a float or compact cue.
void vfr_AdvancedConverter::inProcess() const
{
	epi_CommonDCR& cL = commonDCRE;
	runLandmarker( lmRefE, cL, vfr_ADV_IN_SIG );
	checkImageAndGraph( cL, vfr_ADV_IN_SIG );
	const eim_Image& imageL = cL.image( epi_MAIN_BYTE_IMAGE );
	const egp_SpatialGraph& graphL = cL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	// read() stores the creator without testing its class, so the test takes place here, before
	// the static_cast depends on it.
	if( creatorE.isEmpty() || !creatorE->isKindOf( vfr_classIdArrG[ vfr_FeatureVectorCreator_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nwrong or missing feature vector creator", vfr_ADV_IN_SIG );
	// Runs before idCue() removes the old visual cue, so an error in the creator leaves the
	// carrier's cue in place.
	const float confL = static_cast< const vfr_FeatureVectorCreator& >( *creatorE.ptr() ).process( imageL, graphL, vecE );

	evc_IdCue& idCueL = idCue( cL );
	evc_FloatCue cueL;
	cueL.formatIdE = cueFormatIdE;
	// The fermi values have three sources, the later winning: the defaults 0 and 4, then mapper
	// entries 2 and 3, then this module's own fields unless they are -1. With both fields at -1
	// and a mapper that only sets entry 2 to 0.3, the cue gets center 0.3 and factor 4.
	cueL.fermiCenterE = 0.0f;
	cueL.fermiFactorE = 4.0f;
	if( !cueMapperRefE.isEmpty() ) vfr_applyCueMapper( *cueMapperRefE.ptr(), vecE, cueL, vfr_ADV_IN_SIG );
	if( fermiCenterE != -1.0f ) cueL.fermiCenterE = fermiCenterE;
	if( fermiFactorE != -1.0f ) cueL.fermiFactorE = fermiFactorE;
	cutTo( vecE, outDimE );
	// The length is measured after the cut and before the normalisation, which would erase it: (
	// 3, 4 ) gives 5 and becomes ( 0.6, 0.8 ). Only the object cue stores it.
	double lenL = 0.0;
	for( int32 iL = 0; iL < vecE.size(); iL++ ) lenL += double( vecE[ iL ] ) * vecE[ iL ];
	lenL = std::sqrt( lenL );
	if( normalizeVecE ) vecE.normalize();
	if( createObjectCueE )
	{
		// Entry 0 holds the vector, as floats or compacted to cueBitsE bits, and entry 1 its
		// original length. The format id and the fermi values set above are not passed on in this
		// form.
		ebs_ObjectSet setL;
		if( cueBitsE == 32 )
			setL.set( 0, vecE );
		else
			setL.set( 0, ets_CompactVec( vecE, cueBitsE ) );
		setL.set( 1, ebs_FloatObj( float( lenL ) ) );
		evc_ObjectCue objectCueL;
		objectCueL.objRefE = setL;
		idCueL.cueCollectionRefE = objectCueL;
	}
	else
	{
		cueL.vecE = vecE;
		if( cueBitsE == 32 )
			idCueL.cueCollectionRefE = cueL;
		else
		{
			evc_CompactCue compactL;
			compactL.create( cueL, cueBitsE );
			idCueL.cueCollectionRefE = compactL;
		}
	}
	// With this flag set each call that gets this far ends in an error, after the cue has already
	// been placed in the carrier.
	if( createConfCueE ) throw ert_Error( "%s:\ncreateConfCueE no longer suppported", vfr_ADV_IN_SIG );
	// Unless the flag is set, the creator's confidence is dropped and the carrier's own value
	// stays untouched.
	if( setConfidenceE ) cL.confidence( confL );
}
