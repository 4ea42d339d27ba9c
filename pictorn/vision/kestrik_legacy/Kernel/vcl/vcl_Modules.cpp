#include "vcl_Modules.h"

#include <cfloat>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "eim_ByteImage.h"
#include "eim_SegmLCByteImage.h"
#include "epi_Enums.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_CueInfo.h"
#include "evc_Init.h"
#include "vcl_Classifiers.h"
#include "vcl_Init.h"
#include "vde_Detector.h"

namespace
{
	const char* const vcl_BIN_PROCESS_SIG = "void vcl_BinClassifierModule::inProcess() const";
	const char* const vcl_BIN_EXECUTE_SIG = "const void* vcl_BinClassifierModule::execute( const ebs_String& commandA, const void* argPtrA )";
	const char* const vcl_MULTI_PROCESS_SIG = "void vcl_MultiClassifierModule::inProcess() const";
	const char* const vcl_MULTI_EXECUTE_SIG = "const void* vcl_MultiClassifierModule::execute( const ebs_String& commandA, const void* argPtrA )";

	const ebs_ClassId& vcl_cid( uint32 idA ) { return vcl_classIdArrG[ idA & 0xFFF ]; }

	/** the class index a command points to (0 without a pointer) */
	int32 vcl_indexArg( const void* argPtrA ) { return argPtrA != nullptr ? *static_cast< const int32* >( argPtrA ) : 0; }

	const vcl_MultiClassifier* vcl_multiOf( const ebs_ObjectRef& refA, const char* signatureA )
	{
		if( refA.isEmpty() ) return nullptr;
		if( !refA->isKindOf( vcl_cid( vcl_MultiClassifier_ID ) ) )
			throw ert_Error( "%s:\nincorrect classifier attached (%s); must be vcl_MultiClassifier", signatureA, refA->classId().nameE );
		return static_cast< const vcl_MultiClassifier* >( refA.ptr() );
	}

	/** the carrier's item as an object of the class, replaced by a new one when it is of another */
	template< class T > T& vcl_item( epi_CommonDCR& dcrA, uint32 idA, uint32 classIdA )
	{
		if( !dcrA.contains( idA ) || !dcrA.get( idA ).isKindOf( ebs_classId( classIdA ) ) ) dcrA.set( idA, T() );
		return static_cast< T& >( dcrA.get( idA ) );
	}

	void vcl_writeLabel( esm_OutStream& outA, const char* labelA )
	{
		if( outA.isText() ) outA.write( labelA );
	}
}

void vcl_getImageGraph( epi_CommonDCR& dcrA, ebs_ObjectPtr& imagePtrA, ebs_ObjectPtr& graphPtrA, bool colorImagePreferredA )
{
	if( dcrA.contains( epi_MAIN_BYTE_IMAGE ) && dcrA.contains( epi_MAIN_SPATIAL_GRAPH ) )
	{
		imagePtrA = vde_frameImage( dcrA, colorImagePreferredA );
		graphPtrA = dcrA.items().objectPtr( int32( epi_MAIN_SPATIAL_GRAPH ) );
		return;
	}
	if( dcrA.contains( epi_PRE_CUE ) && dcrA.get( epi_PRE_CUE ).isKindOf( ebs_classId( evc_PreCue_ID ) ) )
	{
		const evc_PreCue& preCueL = static_cast< const evc_PreCue& >( dcrA.get( epi_PRE_CUE ) );
		if( colorImagePreferredA && preCueL.hasUVByteImage() )
		{
			eim_SegmLCByteImage* imageL = ert_handOver( new eim_SegmLCByteImage() );
			imagePtrA = ebs_ObjectPtr( imageL );
			preCueL.getSegmLCByteImage( *imageL );
		}
		else
		{
			eim_ByteImage* imageL = ert_handOver( new eim_ByteImage() );
			imagePtrA = ebs_ObjectPtr( imageL );
			preCueL.getByteImage( *imageL );
		}
		egp_SpatialGraph* graphL = ert_handOver( new egp_SpatialGraph() );
		graphPtrA = ebs_ObjectPtr( graphL );
		preCueL.getGraph( *graphL );
		return;
	}
	throw ert_Error( "%s:\nData carrier does not contain the required input data for this module.\n"
	                 "Expected is either an Image+Graph from preceding Landmarker Module or a Pretemplate.\n",
	                 "void vcl_getImageGraph( epi_CommonDCR& dcrA, ebs_ObjectPtr& imagePtrA, ebs_ObjectPtr& graphPtrA, bool colorImagePreferredA )" );
}

// ---------------------------------------------------------------- vcl_BinClassifierModule

const ebs_ClassId& vcl_BinClassifierModule::classId() const { return vcl_cid( vcl_BinClassifierModule_ID ); }

ebs_Object& vcl_BinClassifierModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcl_BinClassifierModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vcl_BinClassifierModule::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	epi_Module::copy( moduleA );
	const vcl_BinClassifierModule& mL = static_cast< const vcl_BinClassifierModule& >( moduleA );
	classifierE = mL.classifierE;
	passColorImageE = mL.passColorImageE;
}

esm_OutStream& vcl_BinClassifierModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcl_writeLabel( outA, "classifier =       " );
	classifierE.write( outA );
	vcl_writeLabel( outA, "\npass color image = " );
	outA.write( passColorImageE );
	vcl_writeLabel( outA, "\n" );
	return outA;
}

esm_InStream& vcl_BinClassifierModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "classifier =" );
	classifierE.read( inA );
	passColorImageE = false;
	if( !inA.isText() || inA.tryRead( "pass color image =" ) ) inA.read( passColorImageE );
	return inA;
}

void vcl_BinClassifierModule::inProcess() const
{
	if( classifierE.isEmpty() ) throw ert_Error( "%s:\nclassifier is missing", vcl_BIN_PROCESS_SIG );
	if( !classifierE->isKindOf( vcl_cid( vcl_BinClassifier_ID ) ) )
		throw ert_Error( "%s:\nincorrect classifier attached (%s); must be vcl_BinClassifier", vcl_BIN_PROCESS_SIG, classifierE->classId().nameE );
	const vcl_BinClassifier& cL = static_cast< const vcl_BinClassifier& >( *classifierE.ptr() );
	ebs_ObjectPtr imageL, graphL;
	vcl_getImageGraph( commonDCRE, imageL, graphL, passColorImageE );
	const float scoreL = cL.process( static_cast< eim_Image& >( *imageL ), static_cast< const egp_SpatialGraph& >( *graphL ) );
	commonDCRE.confidence( scoreL );
	const char* tagL = cL.classTag();
	if( tagL != nullptr && tagL[ 0 ] != 0 )
		vcl_item< ebs_ObjectSSet >( commonDCRE, epi_ATTRIBUTES, ebs_ObjectSSet_ID ).set( ebs_String( tagL ), ebs_FloatObj( scoreL ) );
}

bool vcl_BinClassifierModule::canExecute( const ebs_String& commandA ) const { return commandA == "get class tag"; }

void* vcl_BinClassifierModule::execute( const ebs_String& commandA, void* argPtrA )
{
	if( commandA == "get class tag" )
	{
		if( vcl_indexArg( argPtrA ) != 0 ) throw ert_Error( "%s:\nindex out of range", vcl_BIN_EXECUTE_SIG );
		if( classifierE.isEmpty() ) throw ert_Error( "%s:\nclassifier is missing", vcl_BIN_EXECUTE_SIG );
		if( !classifierE->isKindOf( vcl_cid( vcl_BinClassifier_ID ) ) )
			throw ert_Error( "%s:\nincorrect classifier attached (%s); must be vcl_BinClassifier", vcl_BIN_EXECUTE_SIG, classifierE->classId().nameE );
		return const_cast< char* >( static_cast< const vcl_BinClassifier& >( *classifierE.ptr() ).classTag() );
	}
	return epi_Module::execute( commandA, argPtrA );
}

// ---------------------------------------------------------------- vcl_MultiClassifierModule

const ebs_ClassId& vcl_MultiClassifierModule::classId() const { return vcl_cid( vcl_MultiClassifierModule_ID ); }

ebs_Object& vcl_MultiClassifierModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcl_MultiClassifierModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vcl_MultiClassifierModule::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	epi_Module::copy( moduleA );
	const vcl_MultiClassifierModule& mL = static_cast< const vcl_MultiClassifierModule& >( moduleA );
	classifierE = mL.classifierE;
	classTypeAssocE = mL.classTypeAssocE;
	passColorImageE = mL.passColorImageE;
	classValueDcrIdE = mL.classValueDcrIdE;
}

esm_OutStream& vcl_MultiClassifierModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcl_writeLabel( outA, "classifier =       " );
	classifierE.write( outA );
	vcl_writeLabel( outA, "\nclass type assoc = " );
	classTypeAssocE.write( outA );
	vcl_writeLabel( outA, "\npass color image = " );
	outA.write( passColorImageE );
	vcl_writeLabel( outA, "\nclass value dcr id = " );
	outA.write( classValueDcrIdE );
	vcl_writeLabel( outA, "\n" );
	return outA;
}

esm_InStream& vcl_MultiClassifierModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "classifier =" );
	classifierE.read( inA );
	if( inA.isText() ) inA.expect( "class type assoc =" );
	classTypeAssocE.read( inA );
	if( !classTypeAssocE.isEmpty() ) classTypeAssocE.object( ebs_classId( ebs_IntAssoc_ID ) );
	if( inA.isText() ) inA.expect( "pass color image =" );
	inA.read( passColorImageE );
	classValueDcrIdE = -1;
	if( !inA.isText() ) inA.read( classValueDcrIdE );
	else if( inA.tryRead( "class value dcr id =" ) )
	{
		// a number or an item name such as "epi_AGE"
		inA.skipWhite();
		const uint8 firstL = inA.peek();
		if( firstL == '-' || ( firstL >= '0' && firstL <= '9' ) ) inA.read( classValueDcrIdE );
		else
		{
			ebs_String nameL;
			nameL.readToken( inA );
			std::string bareL( nameL.cStr() );
			if( bareL.size() >= 2 && bareL.front() == '"' && bareL.back() == '"' ) bareL = bareL.substr( 1, bareL.size() - 2 );
			classValueDcrIdE = int32( epi_dcrId( bareL.c_str() ) );
		}
	}
	return inA;
}

int32 vcl_MultiClassifierModule::classType( int32 classIdxA ) const
{
	if( classTypeAssocE.isEmpty() ) return classIdxA + 32768;
	const vcl_MultiClassifier* cL = vcl_multiOf( classifierE, "int32 vcl_MultiClassifierModule::classType( int32 classIdxA ) const" );
	const int32 classesL = cL != nullptr ? cL->classes() : 0;
	if( classIdxA < 0 || classIdxA >= classesL )
		throw ert_Error( "%s:\nindex (%i) out of range [0,%i]", "int32 vcl_MultiClassifierModule::classType( int32 classIdxA ) const", classIdxA, classesL - 1 );
	int32 typeL = 0;
	const ebs_IntAssoc& assocL = static_cast< const ebs_IntAssoc& >( classTypeAssocE.object( ebs_classId( ebs_IntAssoc_ID ) ) );
	if( assocL.value( ebs_String( cL->tag( classIdxA ) ), typeL ) ) return typeL;
	return classIdxA + 32768;
}

void vcl_MultiClassifierModule::inProcess() const
{
	if( classifierE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vcl_MULTI_PROCESS_SIG );
	const vcl_MultiClassifier& cL = *vcl_multiOf( classifierE, vcl_MULTI_PROCESS_SIG );
	ebs_ObjectPtr imageL, graphL;
	vcl_getImageGraph( commonDCRE, imageL, graphL, passColorImageE );
	ebs_FloatArr scoresL;
	int32 classIdxL = -1;
	float valueL = -FLT_MAX;
	const float confL = cL.process( static_cast< eim_Image& >( *imageL ), static_cast< const egp_SpatialGraph& >( *graphL ), scoresL, &classIdxL, &valueL );

	commonDCRE.remove( epi_CLASS_VALUE );
	commonDCRE.remove( epi_CLASS_TYPE );
	if( valueL != -FLT_MAX )
	{
		commonDCRE.set( epi_CLASS_VALUE, ebs_FloatObj( valueL ) );
		if( classValueDcrIdE >= 0 ) commonDCRE.set( uint32( classValueDcrIdE ), ebs_FloatObj( valueL ) );
	}
	if( classIdxL != -1 ) commonDCRE.set( epi_CLASS_TYPE, ebs_IntObj( classType( classIdxL ) ) );
	ebs_ObjectSet& infoL = vcl_item< ebs_ObjectSet >( commonDCRE, epi_CLASS_INFO, ebs_ObjectSet_ID );
	for( int32 iL = 0; iL < scoresL.size(); iL++ ) infoL.set( classType( iL ), ebs_FloatObj( scoresL[ iL ] ) );
	commonDCRE.confidence( confL );
}

bool vcl_MultiClassifierModule::canExecute( const ebs_String& commandA ) const
{
	return commandA == "get number of classes" || commandA == "get class tag" || commandA == "get class type";
}

void* vcl_MultiClassifierModule::execute( const ebs_String& commandA, void* argPtrA )
{
	static const char emptyL[] = "";
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	const vcl_MultiClassifier* cL = vcl_multiOf( classifierE, vcl_MULTI_EXECUTE_SIG );
	if( commandA == "get number of classes" )
	{
		if( cL == nullptr ) return nullptr;
		resultE = cL->classes();
		return &resultE;
	}
	if( cL == nullptr ) return const_cast< char* >( emptyL );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno class index given", vcl_MULTI_EXECUTE_SIG );
	const int32 indexL = *static_cast< const int32* >( argPtrA );
	if( commandA == "get class tag" )
	{
		if( indexL < 0 || indexL >= cL->classes() )
			throw ert_Error( "%s:\nindex (%i) out of range [0,%i]", vcl_MULTI_EXECUTE_SIG, indexL, cL->classes() - 1 );
		return const_cast< char* >( cL->tag( indexL ) );
	}
	resultE = classType( indexL );
	return &resultE;
}
