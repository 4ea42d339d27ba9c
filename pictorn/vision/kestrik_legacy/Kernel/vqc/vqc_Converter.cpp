#include "vqc_Converter.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "epi_Init.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_MemStream.h"
#include "esm_OutStream.h"
#include "evc_CueInfo.h"
#include "evc_Init.h"
#include "vcv_FeatureVectorCreator.h"
#include "vcv_Init.h"
#include "vfr_Utilities.h"
#include "vpt_PreCues.h"
#include "vqc_Cue.h"
#include "vqc_Quantizer.h"
#include "vqc_Relator.h"

namespace
{
	const char* const inSigG = "void vqc_Converter::inProcess() const";
	const char* const executeSigG = "const void* vqc_Converter::execute( const ebs_String& commandA, const void* argPtrA )";
	const char* const templateIdCommandG = "get template id";
	const char* const preModeCommandG = "set pretemplate mode";

	// placeholder data: a synthetic face-centred shape with the landmark ids of the system
	const char* const masterGraphTextG =
	"# placeholder reference shape of the face (not a measured one):\n"
	"# 68 landmarks on a face-centred ellipsoid, x to the right, y down, z towards the camera\n"
	"# ids as the landmarkers number them\n"
	"egp_SpatialGraph 1.01\n"
	"raw tag = \"\" spatial tag = \"\"\n"
	"principal mat = ets_Float3DMat ( ( 1, 0, 0 ), ( 0, 1, 0 ), ( 0, 0, 1 ) )\n"
	"nodes: \n"
	"  id = 0 bf = 0X80000000 pos = ( 2.400, 0.100, 0.400 )\n"
	"  id = 1 bf = 0X80000000 pos = ( 1.434, 0.249, 0.656 )\n"
	"  id = 2 bf = 0X80000000 pos = ( 2.359, 0.596, 0.400 )\n"
	"  id = 3 bf = 0X80000000 pos = ( 1.385, 0.543, 0.656 )\n"
	"  id = 4 bf = 0X80000000 pos = ( 2.238, 1.075, 0.400 )\n"
	"  id = 5 bf = 0X80000000 pos = ( 1.289, 0.822, 0.656 )\n"
	"  id = 6 bf = 0X80000000 pos = ( 2.041, 1.521, 0.400 )\n"
	"  id = 9 bf = 0X80000000 pos = ( 1.149, 1.076, 0.656 )\n"
	"  id = 10 bf = 0X80000000 pos = ( 1.774, 1.919, 0.400 )\n"
	"  id = 11 bf = 0X80000000 pos = ( 0.970, 1.297, 0.656 )\n"
	"  id = 12 bf = 0X80000000 pos = ( 1.446, 2.255, 0.400 )\n"
	"  id = 13 bf = 0X80000000 pos = ( 0.758, 1.477, 0.656 )\n"
	"  id = 43 bf = 0X80000000 pos = ( 1.070, 2.517, 0.400 )\n"
	"  id = 44 bf = 0X80000000 pos = ( 0.520, 1.611, 0.656 )\n"
	"  id = 45 bf = 0X80000000 pos = ( 0.657, 2.697, 0.400 )\n"
	"  id = 200 bf = 0X80000000 pos = ( 0.265, 1.692, 0.656 )\n"
	"  id = 201 bf = 0X80000000 pos = ( 0.221, 2.788, 0.400 )\n"
	"  id = 202 bf = 0X80000000 pos = ( 0.000, 1.720, 0.656 )\n"
	"  id = 203 bf = 0X80000000 pos = ( -0.221, 2.788, 0.400 )\n"
	"  id = 210 bf = 0X80000000 pos = ( -0.265, 1.692, 0.656 )\n"
	"  id = 220 bf = 0X80000000 pos = ( -0.657, 2.697, 0.400 )\n"
	"  id = 221 bf = 0X80000000 pos = ( -0.520, 1.611, 0.656 )\n"
	"  id = 222 bf = 0X80000000 pos = ( -1.070, 2.517, 0.400 )\n"
	"  id = 223 bf = 0X80000000 pos = ( -0.758, 1.477, 0.656 )\n"
	"  id = 224 bf = 0X80000000 pos = ( -1.446, 2.255, 0.400 )\n"
	"  id = 225 bf = 0X80000000 pos = ( -0.970, 1.297, 0.656 )\n"
	"  id = 226 bf = 0X80000000 pos = ( -1.774, 1.919, 0.400 )\n"
	"  id = 227 bf = 0X80000000 pos = ( -1.149, 1.076, 0.656 )\n"
	"  id = 230 bf = 0X80000000 pos = ( -2.041, 1.521, 0.400 )\n"
	"  id = 231 bf = 0X80000000 pos = ( -1.289, 0.822, 0.656 )\n"
	"  id = 234 bf = 0X80000000 pos = ( -2.238, 1.075, 0.400 )\n"
	"  id = 235 bf = 0X80000000 pos = ( -1.385, 0.543, 0.656 )\n"
	"  id = 240 bf = 0X80000000 pos = ( -2.359, 0.596, 0.400 )\n"
	"  id = 241 bf = 0X80000000 pos = ( -1.434, 0.249, 0.656 )\n"
	"  id = 242 bf = 0X80000000 pos = ( -2.400, 0.100, 0.400 )\n"
	"  id = 243 bf = 0X80000000 pos = ( -1.434, -0.049, 0.656 )\n"
	"  id = 244 bf = 0X80000000 pos = ( -2.359, -0.396, 0.400 )\n"
	"  id = 245 bf = 0X80000000 pos = ( -1.385, -0.343, 0.656 )\n"
	"  id = 246 bf = 0X80000000 pos = ( -2.238, -0.875, 0.400 )\n"
	"  id = 247 bf = 0X80000000 pos = ( -1.289, -0.622, 0.656 )\n"
	"  id = 300 bf = 0X80000000 pos = ( -2.041, -1.321, 0.400 )\n"
	"  id = 301 bf = 0X80000000 pos = ( -1.149, -0.876, 0.656 )\n"
	"  id = 302 bf = 0X80000000 pos = ( -1.774, -1.719, 0.400 )\n"
	"  id = 303 bf = 0X80000000 pos = ( -0.970, -1.097, 0.656 )\n"
	"  id = 304 bf = 0X80000000 pos = ( -1.446, -2.055, 0.400 )\n"
	"  id = 305 bf = 0X80000000 pos = ( -0.758, -1.277, 0.656 )\n"
	"  id = 306 bf = 0X80000000 pos = ( -1.070, -2.317, 0.400 )\n"
	"  id = 307 bf = 0X80000000 pos = ( -0.520, -1.411, 0.656 )\n"
	"  id = 312 bf = 0X80000000 pos = ( -0.657, -2.497, 0.400 )\n"
	"  id = 313 bf = 0X80000000 pos = ( -0.265, -1.492, 0.656 )\n"
	"  id = 314 bf = 0X80000000 pos = ( -0.221, -2.588, 0.400 )\n"
	"  id = 315 bf = 0X80000000 pos = ( -0.000, -1.520, 0.656 )\n"
	"  id = 316 bf = 0X80000000 pos = ( 0.221, -2.588, 0.400 )\n"
	"  id = 8001 bf = 0X80000000 pos = ( 0.265, -1.492, 0.656 )\n"
	"  id = 8002 bf = 0X80000000 pos = ( 0.657, -2.497, 0.400 )\n"
	"  id = 8003 bf = 0X80000000 pos = ( 0.520, -1.411, 0.656 )\n"
	"  id = 8004 bf = 0X80000000 pos = ( 1.070, -2.317, 0.400 )\n"
	"  id = 8005 bf = 0X80000000 pos = ( 0.758, -1.277, 0.656 )\n"
	"  id = 8011 bf = 0X80000000 pos = ( 1.446, -2.055, 0.400 )\n"
	"  id = 8012 bf = 0X80000000 pos = ( 0.970, -1.097, 0.656 )\n"
	"  id = 8013 bf = 0X80000000 pos = ( 1.774, -1.719, 0.400 )\n"
	"  id = 8014 bf = 0X80000000 pos = ( 1.149, -0.876, 0.656 )\n"
	"  id = 8015 bf = 0X80000000 pos = ( 2.041, -1.321, 0.400 )\n"
	"  id = 8021 bf = 0X80000000 pos = ( 1.289, -0.622, 0.656 )\n"
	"  id = 8022 bf = 0X80000000 pos = ( 2.238, -0.875, 0.400 )\n"
	"  id = 8023 bf = 0X80000000 pos = ( 1.385, -0.343, 0.656 )\n"
	"  id = 8024 bf = 0X80000000 pos = ( 2.359, -0.396, 0.400 )\n"
	"  id = 8025 bf = 0X80000000 pos = ( 1.434, -0.049, 0.656 )\n"
	"end_of_nodes\n";

	void label( esm_OutStream& outA, const char* labelA, bool firstA = false )
	{
		if( !outA.isText() ) return;
		if( !firstA ) outA.write( "\n" );
		std::string lL( labelA );
		lL.resize( 30, ' ' );
		outA.write( lL.c_str() );
	}

	void expectLabel( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}

	/** runs the landmarker module on the carrier and takes over its output */
	void runLandmarker( const ebs_ObjectRef& lmRefA, epi_CommonDCR& carrierA )
	{
		if( lmRefA.isEmpty() ) return;
		if( !lmRefA->isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nlm ref holds a '%s', not a module", inSigG, lmRefA->classId().nameE );
		const epi_Module& mL = static_cast< const epi_Module& >( *lmRefA.ptr() );
		mL.in( carrierA );
		carrierA = mL.out();
	}

	/** the format id a pre-cue was made with (-1 when its class keeps none) */
	int32 preCueId( const evc_PreCue& preCueA )
	{
		if( const vpt_SclPreCue* sL = dynamic_cast< const vpt_SclPreCue* >( &preCueA ) ) return sL->id();
		if( const vpt_JpvPreCue* jL = dynamic_cast< const vpt_JpvPreCue* >( &preCueA ) ) return jL->id();
		return -1;
	}
}

const char* vqc_masterGraphText() { return masterGraphTextG; }

egp_SpatialGraph* vqc_createMasterGraph()
{
	// the comment lines are not part of the graph's stream form
	std::string textL;
	const char* pL = masterGraphTextG;
	while( *pL != 0 )
	{
		const char* endL = std::strchr( pL, '\n' );
		const size_t lenL = endL == nullptr ? std::strlen( pL ) : size_t( endL - pL ) + 1;
		if( *pL != '#' ) textL.append( pL, lenL );
		pL += lenL;
	}
	esm_InMemStream inL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	egp_SpatialGraph* graphL = new egp_SpatialGraph();
	try
	{
		graphL->read( inL );
	}
	catch( ... )
	{
		delete graphL;
		throw;
	}
	return graphL;
}

const ebs_ClassId& vqc_Converter::classId() const { return vqc_cid( vqc_Converter_ID ); }

ebs_Object& vqc_Converter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vqc_Converter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vqc_Converter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vqc_Converter::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vqc_Converter& mL = static_cast< const vqc_Converter& >( moduleA );
	epi_Module::copy( mL );
	lmRefE = mL.lmRefE;
	featureVectorCreatorRefE = mL.featureVectorCreatorRefE;
	qtzRefE = mL.qtzRefE;
	cueFormatIdE = mL.cueFormatIdE;
	normRelatorRefE = mL.normRelatorRefE;
	setConfidenceE = mL.setConfidenceE;
	preCueModeE = mL.preCueModeE;
	preCueCreatorE = mL.preCueCreatorE;
}

esm_OutStream& vqc_Converter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 102, true );
	label( outA, "lm ref =", true );
	lmRefE.write( outA );
	label( outA, "feature vector creator ref =" );
	featureVectorCreatorRefE.write( outA );
	label( outA, "qtz ref =" );
	qtzRefE.write( outA );
	label( outA, "cue format id =" );
	outA.write( cueFormatIdE );
	label( outA, "norm relator ref =" );
	normRelatorRefE.write( outA );
	label( outA, "set confidence =" );
	outA.write( setConfidenceE );
	label( outA, "pre cue mode =" );
	outA.write( preCueModeE );
	label( outA, "pre cue creator =" );
	preCueCreatorE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_Converter::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 102, true );
	vqc_Converter mL;
	expectLabel( inA, "lm ref =" );
	mL.lmRefE.read( inA );
	expectLabel( inA, "feature vector creator ref =" );
	mL.featureVectorCreatorRefE.read( inA );
	expectLabel( inA, "qtz ref =" );
	mL.qtzRefE.read( inA );
	expectLabel( inA, "cue format id =" );
	inA.read( mL.cueFormatIdE );
	expectLabel( inA, "norm relator ref =" );
	mL.normRelatorRefE.read( inA );
	if( versionL >= 102 )
	{
		expectLabel( inA, "set confidence =" );
		inA.read( mL.setConfidenceE );
	}
	if( versionL >= 101 )
	{
		expectLabel( inA, "pre cue mode =" );
		inA.read( mL.preCueModeE );
		expectLabel( inA, "pre cue creator =" );
		mL.preCueCreatorE.read( inA );
	}
	if( mL.preCueModeE < vqc_PRE_CUE_OFF || mL.preCueModeE > vqc_PRE_CUE_RESTORE )
		throw ert_Error( "%s:\npre cue mode %i out of range 0 ... 3", "esm_InStream& vqc_Converter::read( esm_InStream& inA )", mL.preCueModeE );
	lmRefE = mL.lmRefE;
	featureVectorCreatorRefE = mL.featureVectorCreatorRefE;
	qtzRefE = mL.qtzRefE;
	cueFormatIdE = mL.cueFormatIdE;
	normRelatorRefE = mL.normRelatorRefE;
	setConfidenceE = mL.setConfidenceE;
	preCueModeE = mL.preCueModeE;
	preCueCreatorE = mL.preCueCreatorE;
	return inA;
}

bool vqc_Converter::canExecute( const ebs_String& commandA ) const
{
	return commandA == templateIdCommandG || commandA == preModeCommandG || epi_Module::canExecute( commandA );
}

ebs_ObjectPtr vqc_Converter::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )
{
	if( commandA == templateIdCommandG ) return ebs_ObjectPtr( ert_handOver( new ebs_IntObj( cueFormatIdE ) ) );
	return epi_Module::execute( commandA, objectListA );
}

void* vqc_Converter::execute( const ebs_String& commandA, void* argPtrA )
{
	if( commandA == templateIdCommandG ) return &cueFormatIdE;
	if( !( commandA == preModeCommandG ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\ncommand = %s\nargument missing", executeSigG, preModeCommandG );
	// the first seven characters, lower-cased
	std::string argL;
	const char* textL = static_cast< const char* >( argPtrA );
	for( int32 iL = 0; iL < 7 && textL[ iL ] != 0; iL++ ) argL += char( std::tolower( static_cast< unsigned char >( textL[ iL ] ) ) );
	if( argL == "off" ) preCueModeE = vqc_PRE_CUE_OFF;
	else if( argL == "in" ) preCueModeE = vqc_PRE_CUE_IN;
	else if( argL == "restore" ) preCueModeE = vqc_PRE_CUE_RESTORE;
	else if( argL == "out" )
	{
		preCueModeE = vqc_PRE_CUE_OUT;
		if( preCueCreatorE.isEmpty() )
		{
			vpt_SclPreCueCreator creatorL;
			egp_SpatialGraph* masterL = vqc_createMasterGraph();
			creatorL.refGraphE.hold( ebs_ObjectPtr( ert_handOver( masterL ) ) );
			creatorL.refDistanceE = 60.0f;
			creatorL.refCenterE = ets_Float3DVec( 0.0f, -24.0f, 12.0f );
			creatorL.refWidthE = 200.0f;
			creatorL.refHeightE = 240.0f;
			creatorL.sclThrE = 1.2f;
			preCueCreatorE = static_cast< const ebs_Object& >( creatorL );
		}
	}
	else
	{
		throw ert_Error( "%s:\ncommand = %s\nInvalid argument (%s), \"off\"|\"out\"|\"in\"|\"restore\" expected.", executeSigG, preModeCommandG, argL.c_str() );
	}
	return nullptr;
}

void vqc_Converter::inProcess() const
{
	epi_CommonDCR& mL = commonDCRE;
	const bool graphL = mL.contains( epi_MAIN_SPATIAL_GRAPH );
	const bool imageL = mL.contains( epi_MAIN_BYTE_IMAGE );
	const bool preCueL = mL.contains( epi_PRE_CUE ) && mL.get( epi_PRE_CUE ).isKindOf( ebs_classId( evc_PreCue_ID ) );
	bool fromPreCueL = false;
	if( preCueModeE == vqc_PRE_CUE_IN || preCueModeE == vqc_PRE_CUE_RESTORE )
	{
		if( !preCueL ) throw ert_Error( "%s:\npretemplate expected", inSigG );
		fromPreCueL = true;
	}
	else if( graphL && imageL )
	{
		fromPreCueL = false;
	}
	else if( preCueL && !graphL && !imageL )
	{
		fromPreCueL = true;
	}
	else
	{
		throw ert_Error( "%s:\ndata carrier contains no useful information for this module", inSigG );
	}

	// the face: image, colour channels (when any) and graph, from the pre-cue or from the carrier
	epi_CommonDCR localL;
	epi_CommonDCR* srcL = &mL;
	if( fromPreCueL )
	{
		const evc_PreCue& pL = static_cast< const evc_PreCue& >( mL.get( epi_PRE_CUE ) );
		pL.getByteImage( static_cast< eim_ByteImage& >( localL.set( epi_MAIN_BYTE_IMAGE, ebs_classId( eim_ByteImage_ID ) ) ) );
		if( pL.hasUVByteImage() ) pL.getUVByteImage( static_cast< eim_UVByteImage& >( localL.set( epi_MAIN_UV_IMAGE, ebs_classId( eim_UVByteImage_ID ) ) ) );
		pL.getGraph( static_cast< egp_SpatialGraph& >( localL.set( epi_MAIN_SPATIAL_GRAPH, ebs_classId( egp_SpatialGraph_ID ) ) ) );
		if( preCueId( pL ) != cueFormatIdE ) runLandmarker( lmRefE, localL );
		srcL = &localL;
	}
	else
	{
		runLandmarker( lmRefE, mL );
	}
	if( !srcL->contains( epi_MAIN_BYTE_IMAGE ) || !srcL->contains( epi_MAIN_SPATIAL_GRAPH ) ||
	    !srcL->get( epi_MAIN_BYTE_IMAGE ).isKindOf( ebs_classId( eim_ByteImage_ID ) ) )
		throw ert_Error( "%s:\ndata carrier contains no useful information for this module", inSigG );
	const eim_ByteImage byteL = static_cast< const eim_ByteImage& >( srcL->get( epi_MAIN_BYTE_IMAGE ) );
	const egp_SpatialGraph faceGraphL = srcL->spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	const bool uvL = srcL->contains( epi_MAIN_UV_IMAGE ) && srcL->get( epi_MAIN_UV_IMAGE ).isKindOf( ebs_classId( eim_UVByteImage_ID ) );

	if( preCueModeE == vqc_PRE_CUE_RESTORE )
	{
		mL.set( epi_MAIN_BYTE_IMAGE, byteL );
		if( uvL ) mL.set( epi_MAIN_UV_IMAGE, srcL->get( epi_MAIN_UV_IMAGE ) );
		mL.set( epi_MAIN_SPATIAL_GRAPH, faceGraphL );
		mL.remove( epi_MAIN_VISUAL_CUE );
		mL.remove( epi_PRE_CUE );
		return;
	}
	if( preCueModeE == vqc_PRE_CUE_OUT )
	{
		mL.remove( epi_MAIN_VISUAL_CUE );
		if( preCueCreatorE.isEmpty() || !preCueCreatorE->isKindOf( ebs_classId( evc_PreCueCreator_ID ) ) )
			throw ert_Error( "%s:\npre cue creator missing", inSigG );
		const evc_PreCueCreator& crL = static_cast< const evc_PreCueCreator& >( *preCueCreatorE.ptr() );
		ebs_ObjectRef preRefL;
		preRefL.hold( ebs_ObjectPtr( ert_handOver( crL.preCueClassId().create() ) ) );
		evc_PreCue& preL = static_cast< evc_PreCue& >( *preRefL.ptr() );
		if( uvL )
		{
			eim_SegmLCByteImage segmL;
			segmL.imagePtr( ebs_ObjectPtr( ert_handOver( new eim_ByteImage( byteL ) ) ),
			                srcL->get( epi_MAIN_UV_IMAGE ).clone() );
			crL.createPreCue( segmL, faceGraphL, cueFormatIdE, preL );
		}
		else
		{
			crL.createPreCue( byteL, faceGraphL, cueFormatIdE, preL );
		}
		mL.set( epi_PRE_CUE, preL );
		return;
	}

	// the template
	if( featureVectorCreatorRefE.isEmpty() || !featureVectorCreatorRefE->isKindOf( ebs_classId( vcv_FeatureVectorCreator_ID ) ) )
		throw ert_Error( "%s:\nwrong or missing feature vector creator", inSigG );
	if( qtzRefE.isEmpty() || !qtzRefE->isKindOf( vqc_cid( vqc_Quantizer_ID ) ) ) throw ert_Error( "%s:\nwrong or missing vector quantizer", inSigG );
	ets_FloatVec vecL;
	const float confL = static_cast< const vcv_FeatureVectorCreator& >( *featureVectorCreatorRefE.ptr() ).process( byteL, faceGraphL, vecL );
	vqc_Cue cueL;
	static_cast< const vqc_Quantizer& >( *qtzRefE.ptr() ).map( vecL, cueL );
	cueL.formatIdE = cueFormatIdE;
	cueL.imageStampE = vfr_imageFingerprint( byteL, 32000 );
	cueL.invNormE = 1.0f;
	if( !normRelatorRefE.isEmpty() )
	{
		if( !normRelatorRefE->isKindOf( vqc_cid( vqc_Relator_ID ) ) ) throw ert_Error( "%s:\nnormRelatorRefE must be NULL or vqc_Relator", inSigG );
		const double rL = double( static_cast< const vqc_Relator& >( *normRelatorRefE.ptr() ).rawSim( cueL, cueL ) );
		cueL.invNormE = float( 1.0 / std::sqrt( rL <= 1e-20 ? 1.0 : rL ) );
	}
	mL.remove( epi_PRE_CUE );
	mL.set( epi_MAIN_VISUAL_CUE, cueL );
	if( setConfidenceE ) mL.set( epi_CONFIDENCE, ebs_FloatObj( confL ) );
}
