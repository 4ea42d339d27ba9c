#include "vcv_Converters.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "eim_SegmLCByteImage.h"
#include "eim_ColorImages.h"
#include "epi_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_CueInfo.h"
#include "evc_Init.h"
#include "vcf_BraceFields.h"
#include "vcv_CueCreator.h"
#include "vcv_Init.h"
#include "vde_ImageTrafo.h"
#include "vde_Init.h"
#include "vfs_Fields.h"
#include "vpt_Init.h"
#include "vpt_Jpv.h"
#include "vpt_PreCues.h"

namespace
{
	const int32 vcv_CONVERTER_VERSION = 101;
	const int32 vcv_PLUGIN_VERSION = 100;
	const char* const vcv_IN_SIG = "void vcv_ConverterModule::inProcess() const";
	const char* const vcv_EXECUTE_SIG = "const void* vcv_ConverterModule::execute( const ebs_String& commandA, const void* argPtrA )";
	const char* const vcv_PLUGIN_IN_SIG = "void vcv_ConverterPluginModule::inProcess() const";
	const char* const vcv_PLUGIN_OUT_SIG = "void vcv_ConverterPluginModule::outProcess() const";

	const ebs_ClassId& vcv_cid( uint32 idA ) { return vcv_classIdArrG[ idA & 0xFFF ]; }
	const ebs_ClassId& moduleClass() { return epi_classIdArrG[ epi_Module_ID & 0xFFF ]; }

	const evc_PreCueCreator* preCueCreatorOf( const ebs_ObjectRef& refA )
	{
		if( refA.isEmpty() ) return nullptr;
		if( !refA->isKindOf( evc_cid( evc_PreCueCreator_ID ) ) ) throw ert_Error( "%s:\nincorrect precue creator '%s'\n", vcv_IN_SIG, refA->classId().nameE );
		return static_cast< const evc_PreCueCreator* >( refA.ptr() );
	}

	const vcv_CueCreator* cueCreatorOf( const ebs_ObjectRef& refA, const char* sigA )
	{
		if( refA.isEmpty() ) return nullptr;
		if( !refA->isKindOf( vcv_cid( vcv_CueCreator_ID ) ) ) throw ert_Error( "%s:\nincorrect cue creator '%s'\n", sigA, refA->classId().nameE );
		return static_cast< const vcv_CueCreator* >( refA.ptr() );
	}

	/** runs the referenced module on the carrier, whose result replaces it; its confidence */
	float runModule( const ebs_ObjectRef& refA, epi_CommonDCR& carrierA, const char* whatA )
	{
		if( !refA->isKindOf( moduleClass() ) ) throw ert_Error( "%s:\n%s holds a '%s', not a module", vcv_IN_SIG, whatA, refA->classId().nameE );
		const epi_Module& mL = static_cast< const epi_Module& >( *refA.ptr() );
		mL.in( carrierA );
		carrierA = mL.out();
		return carrierA.confidence();
	}

	/** the template id a stored pre-template was made with (-1 when its class holds none) */
	int32 preCueTemplateId( const ebs_Object& preCueA )
	{
		if( preCueA.isKindOf( vpt_classId( vpt_JpvPreCue_ID ) ) ) return static_cast< const vpt_JpvPreCue& >( preCueA ).id();
		if( preCueA.isKindOf( vpt_classId( vpt_SclPreCue_ID ) ) ) return static_cast< const vpt_SclPreCue& >( preCueA ).id();
		return -1;
	}

	/** the value under the tag of the carrier's attribute list, when there is a non-empty one */
	bool taggedScore( const epi_CommonDCR& carrierA, const ebs_String& tagA, float& scoreA )
	{
		if( !carrierA.contains( epi_ATTRIBUTES ) ) return false;
		const ebs_Object& oL = carrierA.get( epi_ATTRIBUTES );
		if( !oL.isKindOf( ebs_classIdArrG[ ebs_ObjectSSet_ID & 0xFFF ] ) ) return false;
		const ebs_ObjectSSet& setL = static_cast< const ebs_ObjectSSet& >( oL );
		if( setL.find( tagA ) < 0 ) return false;
		const ebs_Object* vL = setL.objectRef( tagA ).ptr();
		if( vL == nullptr ) return false;
		if( vL->classId().idE == ebs_StringObj_ID )
		{
			const ebs_String& sL = static_cast< const ebs_StringObj* >( vL )->valueE;
			if( sL.length() == 0 ) return false;
			scoreA = float( std::atof( sL.cStr() ) );
			return true;
		}
		scoreA = setL.toFloat( tagA );
		return true;
	}

	const eim_ByteImage& byteImageOf( const epi_CommonDCR& carrierA )
	{
		const ebs_Object& oL = carrierA.get( epi_MAIN_BYTE_IMAGE );
		if( !oL.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) throw ert_Error( "%s:\nepi_MAIN_BYTE_IMAGE is a '%s', no eim_ByteImage", vcv_IN_SIG, oL.classId().nameE );
		return static_cast< const eim_ByteImage& >( oL );
	}

	const eim_UVByteImage* uvImageOf( const epi_CommonDCR& carrierA )
	{
		if( !carrierA.contains( epi_MAIN_UV_IMAGE ) ) return nullptr;
		const ebs_Object& oL = carrierA.get( epi_MAIN_UV_IMAGE );
		if( !oL.isKindOf( eim_cid( eim_UVByteImage_ID ) ) ) return nullptr;
		return static_cast< const eim_UVByteImage* >( &oL );
	}

	/** image, graph and (when there is one: true) the colour planes of the carrier's face */
	bool takeFace( const epi_CommonDCR& carrierA, eim_ByteImage& imageA, egp_SpatialGraph& graphA, eim_UVByteImage& uvA, const char* missingA )
	{
		if( !carrierA.contains( epi_MAIN_BYTE_IMAGE ) || !carrierA.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:\n%s", vcv_IN_SIG, missingA );
		imageA = byteImageOf( carrierA );
		graphA = carrierA.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		const eim_UVByteImage* uvPtrL = uvImageOf( carrierA );
		if( uvPtrL == nullptr ) return false;
		uvA = *uvPtrL;
		return true;
	}

	/** grey and colour planes as one image */
	eim_SegmLCByteImage combined( const eim_ByteImage& yA, const eim_UVByteImage& uvA )
	{
		eim_SegmLCByteImage imageL;
		imageL.imagePtr( ebs_ObjectPtr( ert_handOver( new eim_ByteImage( yA ) ) ), ebs_ObjectPtr( ert_handOver( new eim_UVByteImage( uvA ) ) ) );
		imageL.determineLog2SizeRatio();
		return imageL;
	}
}

// ---------------------------------------------------------------- vcv_ConverterModule

vcv_ConverterModule::vcv_ConverterModule( const vcv_ConverterModule& moduleA ) : ert_RefCounter(), epi_Module() { operator=( moduleA ); }

const ebs_ClassId& vcv_ConverterModule::classId() const { return vcv_cid( vcv_ConverterModule_ID ); }

ebs_Object& vcv_ConverterModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_ConverterModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_ConverterModule& >( objectA ) );
}

vcv_ConverterModule& vcv_ConverterModule::operator=( const vcv_ConverterModule& moduleA )
{
	if( &moduleA == this ) return *this;
	epi_Module::copy( moduleA );
	presetScoreE = moduleA.presetScoreE;
	lmRefE = moduleA.lmRefE;
	scorerRefE = moduleA.scorerRefE;
	scoreTagE = moduleA.scoreTagE;
	cueCreatorE = moduleA.cueCreatorE;
	preCueCreatorE = moduleA.preCueCreatorE;
	processModeE = moduleA.processModeE;
	templateIdE = moduleA.templateIdE;
	return *this;
}

esm_OutStream& vcv_ConverterModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vcv_CONVERTER_VERSION, true );
	vfs_writeValue( outA, "preset score =    ", presetScoreE );
	vfs_writeRef( outA, "lm ref =          ", lmRefE );
	vfs_writeRef( outA, "scorer ref =      ", scorerRefE );
	if( outA.isText() ) outA.write( "score tag = " );
	scoreTagE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	vfs_writeRef( outA, "cue creator =     ", cueCreatorE );
	vfs_writeRef( outA, "pre cue creator = ", preCueCreatorE );
	vfs_writeValue( outA, "process mode =    ", processModeE );
	return outA;
}

esm_InStream& vcv_ConverterModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vcv_CONVERTER_VERSION, true );
	if( versionL >= 101 ) vfs_readValue( inA, "preset score =", presetScoreE );
	vfs_readRef( inA, "lm ref =", lmRefE );
	if( versionL >= 101 )
	{
		vfs_readRef( inA, "scorer ref =", scorerRefE );
		if( inA.isText() ) inA.expect( "score tag =" );
		scoreTagE.read( inA );
	}
	vfs_readRef( inA, "cue creator =", cueCreatorE );
	vfs_readRef( inA, "pre cue creator =", preCueCreatorE );
	int32 modeL = 0;
	vfs_readValue( inA, "process mode =", modeL );
	const char* const sigL = "esm_InStream& vcv_ConverterModule::read( esm_InStream& inA )";
	if( modeL < OFF || modeL > RESTORE ) throw ert_Error( "%s:\nprocess mode %i is unknown", sigL, modeL );
	processModeE = modeL;
	// held objects of the wrong kind are refused here rather than at the first carrier
	for( const ebs_ObjectRef* rL : { &lmRefE, &scorerRefE } )
		if( !rL->isEmpty() && !( *rL )->isKindOf( moduleClass() ) ) throw ert_Error( "%s:\nmodule reference holds a '%s'", sigL, ( *rL )->classId().nameE );
	cueCreatorOf( cueCreatorE, sigL );
	return inA;
}

bool vcv_ConverterModule::canExecute( const ebs_String& commandA ) const
{
	return commandA == "get template id" || commandA == "set pretemplate mode" || epi_Module::canExecute( commandA );
}

void* vcv_ConverterModule::execute( const ebs_String& commandA, void* argPtrA )
{
	if( commandA == "get template id" )
	{
		if( !preCueCreatorE.isEmpty() && !preCueCreatorE->isKindOf( evc_cid( evc_PreCueCreator_ID ) ) )
			throw ert_Error( "%s:\nincorrect precue creator '%s'\n", vcv_EXECUTE_SIG, preCueCreatorE->classId().nameE );
		const vcv_CueCreator* cL = cueCreatorOf( cueCreatorE, vcv_EXECUTE_SIG );
		if( cL != nullptr ) templateIdE = uint32( cL->cueFormatId() );
		return &templateIdE;
	}
	if( commandA == "set pretemplate mode" )
	{
		const char* aL = static_cast< const char* >( argPtrA );
		std::string argL;
		for( int32 iL = 0; aL != nullptr && iL < 8 && aL[ iL ] != 0; iL++ ) argL += char( std::tolower( uint8( aL[ iL ] ) ) );
		if( argL == "off" ) processModeE = OFF;
		else if( argL == "in" ) processModeE = IN;
		else if( argL == "restore" ) processModeE = RESTORE;
		else if( argL == "out" )
		{
			if( preCueCreatorE.isEmpty() )
				throw ert_Error( "%s:\ncommand = %s\nThis mode is not supported by this converter module.", vcv_EXECUTE_SIG, commandA.cStr() );
			processModeE = OUT;
		}
		else
			throw ert_Error( "%s:\ncommand = %s\nInvalid argument (%s), \"in\"|\"out\"|\"off\"|\"restore\" expected.", vcv_EXECUTE_SIG, commandA.cStr(), argL.c_str() );
		return nullptr;
	}
	return epi_Module::execute( commandA, argPtrA );
}

void vcv_ConverterModule::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCRE;
	const bool hasGraphL = dcrL.contains( epi_MAIN_SPATIAL_GRAPH );
	const bool hasImageL = dcrL.contains( epi_MAIN_BYTE_IMAGE );
	const bool hasPreCueL = dcrL.contains( epi_PRE_CUE );
	float scoreL = presetScoreE;

	const vcv_CueCreator* cueCreatorL = cueCreatorOf( cueCreatorE, vcv_IN_SIG );
	const evc_PreCueCreator* preCueCreatorL = preCueCreatorOf( preCueCreatorE );
	const int32 templateIdL = cueCreatorL != nullptr ? cueCreatorL->cueFormatId() : 0;

	bool directL = false;
	if( processModeE == OFF || processModeE == OUT )
	{
		if( hasGraphL && hasImageL ) directL = true;
		else if( !hasPreCueL || hasGraphL || hasImageL ) throw ert_Error( "%s:\ndata carrier contains no useful information for this module", vcv_IN_SIG );
	}
	else if( !hasPreCueL )
	{
		throw ert_Error( "%s:\npretemplate expected", vcv_IN_SIG );
	}

	eim_ByteImage imageL;
	eim_UVByteImage uvL;
	bool hasUvL = false;
	egp_SpatialGraph graphL;
	if( directL )
	{
		if( !lmRefE.isEmpty() ) scoreL = runModule( lmRefE, dcrL, "lm ref" );
		if( !scorerRefE.isEmpty() ) scoreL = runModule( scorerRefE, dcrL, "scorer ref" );
		else if( scoreTagE.length() > 0 && dcrL.contains( epi_ATTRIBUTES ) )
		{
			scoreL = presetScoreE;
			taggedScore( dcrL, scoreTagE, scoreL );
		}
		hasUvL = takeFace( dcrL, imageL, graphL, uvL, "data carrier contains no useful information for this module" );
	}
	else
	{
		const ebs_Object& preL = dcrL.get( epi_PRE_CUE );
		if( !preL.isKindOf( evc_cid( evc_PreCue_ID ) ) ) throw ert_Error( "%s:\npretemplate expected", vcv_IN_SIG );
		const evc_PreCue& preCueL = static_cast< const evc_PreCue& >( preL );
		epi_CommonDCR workL;
		eim_ByteImage preImageL;
		preCueL.getByteImage( preImageL );
		workL.set( epi_MAIN_BYTE_IMAGE, preImageL );
		if( preCueL.hasUVByteImage() )
		{
			eim_UVByteImage preUvL;
			preCueL.getUVByteImage( preUvL );
			workL.set( epi_MAIN_UV_IMAGE, preUvL );
		}
		egp_SpatialGraph preGraphL;
		preCueL.getGraph( preGraphL );
		workL.set( epi_MAIN_SPATIAL_GRAPH, preGraphL );
		workL.approved( true );
		if( ( preCueTemplateId( preCueL ) != templateIdL || !scorerRefE.isEmpty() ) && !lmRefE.isEmpty() ) scoreL = runModule( lmRefE, workL, "lm ref" );
		if( !scorerRefE.isEmpty() ) scoreL = runModule( scorerRefE, workL, "scorer ref" );
		else if( scoreTagE.length() > 0 ) scoreL = presetScoreE;
		hasUvL = takeFace( workL, imageL, graphL, uvL, "pretemplate expected" );
	}

	if( processModeE == RESTORE )
	{
		dcrL.set( epi_MAIN_BYTE_IMAGE, imageL );
		if( hasUvL ) dcrL.set( epi_MAIN_UV_IMAGE, uvL );
		dcrL.set( epi_MAIN_SPATIAL_GRAPH, graphL );
		dcrL.remove( epi_MAIN_VISUAL_CUE );
		dcrL.remove( epi_PRE_CUE );
		return;
	}

	if( processModeE == OFF || processModeE == IN )
	{
		if( cueCreatorL == nullptr ) throw ert_Error( "%s:\ncue creator missing", vcv_IN_SIG );
		dcrL.remove( epi_PRE_CUE );
		ebs_ObjectRef cueL;
		if( hasUvL && cueCreatorL->imageClassId() == eim_SegmLCByteImage_ID ) cueL = cueCreatorL->createCue( combined( imageL, uvL ), graphL, scoreL );
		else cueL = cueCreatorL->createCue( imageL, graphL, scoreL );
		dcrL.set( epi_MAIN_VISUAL_CUE ) = cueL;
		dcrL.set( epi_CONFIDENCE, ebs_FloatObj( scoreL ) );
		return;
	}

	// OUT
	if( preCueCreatorL == nullptr ) throw ert_Error( "%s:\npre cue creator missing", vcv_IN_SIG );
	dcrL.remove( epi_MAIN_VISUAL_CUE );
	ebs_Object& preL = dcrL.set( epi_PRE_CUE, preCueCreatorL->preCueClassId() );
	if( hasUvL ) preCueCreatorL->createPreCue( combined( imageL, uvL ), graphL, templateIdL, static_cast< evc_PreCue& >( preL ) );
	else preCueCreatorL->createPreCue( imageL, graphL, templateIdL, static_cast< evc_PreCue& >( preL ) );
}

// ---------------------------------------------------------------- vcv_ConverterPluginModule

vcv_ConverterPluginModule::vcv_ConverterPluginModule( const vcv_ConverterPluginModule& moduleA ) : ert_RefCounter(), epi_Module() { operator=( moduleA ); }

const ebs_ClassId& vcv_ConverterPluginModule::classId() const { return vcv_cid( vcv_ConverterPluginModule_ID ); }

ebs_Object& vcv_ConverterPluginModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcv_ConverterPluginModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcv_ConverterPluginModule& >( objectA ) );
}

vcv_ConverterPluginModule& vcv_ConverterPluginModule::operator=( const vcv_ConverterPluginModule& moduleA )
{
	if( &moduleA == this ) return *this;
	epi_Module::copy( moduleA );
	imageTrafoRefE = moduleA.imageTrafoRefE;
	compactHeaderE = moduleA.compactHeaderE;
	contextE = moduleA.contextE;
	inputFPtrE = moduleA.inputFPtrE;
	cueFPtrE = moduleA.cueFPtrE;
	return *this;
}

namespace
{
	std::vector< vcf_braces::Field > pluginModuleFields( vcv_ConverterPluginModule& mA )
	{
		return { vcf_braces::member( "image trafo ref", mA.imageTrafoRefE ), vcf_braces::value( "compact header", mA.compactHeaderE ) };
	}
}

esm_OutStream& vcv_ConverterPluginModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vcv_PLUGIN_VERSION, true );
	vcf_braces::write( outA, pluginModuleFields( const_cast< vcv_ConverterPluginModule& >( *this ) ) );
	return outA;
}

esm_InStream& vcv_ConverterPluginModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), vcv_PLUGIN_VERSION, true );
	vcf_braces::read( inA, pluginModuleFields( *this ) );
	return inA;
}

void vcv_ConverterPluginModule::connect( void* contextA, vcv_PluginInputFPtr inputA, vcv_PluginCueFPtr cueA )
{
	contextE = contextA;
	inputFPtrE = inputA;
	cueFPtrE = cueA;
}

vcv_SdkCue vcv_ConverterPluginModule::createCue( int32 idA, const ebs_ByteArr& dataA ) const
{
	ebs_IntArr wordsL;
	vcv_buildTemplate( uint32( idA ), dataA.data(), dataA.size(), compactHeaderE, wordsL,
	                   "vcv_SdkCue vcv_ConverterPluginModule::createCue( int32 idA, const ebs_ByteArr& dataA ) const" );
	vcv_SdkCue cueL;
	cueL.importArr( reinterpret_cast< const uint32* >( wordsL.data() ), wordsL.size() );
	return cueL;
}

void vcv_ConverterPluginModule::inProcess() const
{
	if( contextE == nullptr || inputFPtrE == nullptr ) throw ert_Error( "%s:\nThis plugin has no connection to a parent implementation.", vcv_PLUGIN_IN_SIG );
	epi_CommonDCR workL;
	workL.copy( commonDCRE );
	if( !imageTrafoRefE.isEmpty() )
	{
		if( !imageTrafoRefE->isKindOf( vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nwrong image trafo object attached (%s)", vcv_PLUGIN_IN_SIG, imageTrafoRefE->classId().nameE );
		const vde_ImageTrafo& trafoL = static_cast< const vde_ImageTrafo& >( *imageTrafoRefE.ptr() );
		if( !workL.contains( epi_MAIN_SPATIAL_GRAPH ) ) throw ert_Error( "%s:\ndata carrier has no graph", vcv_PLUGIN_IN_SIG );
		if( !workL.contains( epi_MAIN_BYTE_IMAGE ) ) throw ert_Error( "%s:\ndata carrier has no image", vcv_PLUGIN_IN_SIG );
		const egp_SpatialGraph graphL = workL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		const ebs_Object& inL = workL.get( epi_MAIN_BYTE_IMAGE );
		if( !inL.isKindOf( eim_cid( eim_Image_ID ) ) ) throw ert_Error( "%s:\ndata carrier has no image", vcv_PLUGIN_IN_SIG );
		const eim_Image& imageL = static_cast< const eim_Image& >( inL );
		ebs_ObjectPtr outImageL( ert_handOver( imageL.classId().create() ) );
		egp_SpatialGraph outGraphL;
		trafoL.process( imageL, graphL, static_cast< eim_Image& >( *outImageL ), outGraphL );
		if( workL.contains( epi_MAIN_UV_IMAGE ) && workL.get( epi_MAIN_UV_IMAGE ).isKindOf( eim_cid( eim_Image_ID ) ) )
		{
			const eim_Image& uvL = static_cast< const eim_Image& >( workL.get( epi_MAIN_UV_IMAGE ) );
			ebs_ObjectPtr outUvL( ert_handOver( uvL.classId().create() ) );
			trafoL.process( uvL, graphL, static_cast< eim_Image& >( *outUvL ) );
			workL.set( epi_MAIN_UV_IMAGE, *outUvL );
		}
		workL.set( epi_MAIN_BYTE_IMAGE, *outImageL );
		workL.set( epi_MAIN_SPATIAL_GRAPH, outGraphL );
		workL.set( epi_TOOLKIT_GRAPH, outGraphL );
	}
	inputFPtrE( contextE, workL );
	pendingE++;
}

void vcv_ConverterPluginModule::outProcess() const
{
	if( cueFPtrE == nullptr ) throw ert_Error( "%s:\ncue callback not set", vcv_PLUGIN_OUT_SIG );
	if( pendingE <= 0 )
	{
		outE.clear();
		outE.approved( false );
		return;
	}
	if( pendingE == 1 ) outE = commonDCRE;
	else outE.clear();
	int32 idL = 0;
	ebs_ByteArr dataL;
	const float scoreL = cueFPtrE( contextE, idL, dataL );
	outE.remove( epi_PRE_CUE );
	outE.set( epi_MAIN_VISUAL_CUE, createCue( idL, dataL ) );
	outE.set( epi_CONFIDENCE, ebs_FloatObj( scoreL ) );
	outE.approved( true );
	pendingE--;
}
