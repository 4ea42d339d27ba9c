#include "vcl_Scoring.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "vcl_Init.h"
#include "vcl_Modules.h"
#include "vde_Pose.h"
#include "vop_ScriptSclOp.h"

namespace
{
	const char* const vcl_SCORER_SIG = "void vcl_ScorerModule::inProcess() const";
	const char* const vcl_ATTR_VEC_SIG = "ets_FloatVec vcl_attrVec( const ebs_ObjectSSet& attrSetA, const ebs_ObjectCollection& selectionA )";

	const ebs_ClassId& vcl_cid( uint32 idA ) { return vcl_classIdArrG[ idA & 0xFFF ]; }

	struct vcl_Field
	{
		const char* written;
		std::function< void( esm_OutStream& ) > write;
		std::function< void( esm_InStream& ) > read;
	};

	/** the block form: in text "{", the labelled lines, "}" (labels read in any order, each
	 *  optional); in binary the bare fields in order */
	void vcl_writeBlock( esm_OutStream& outA, const std::vector< vcl_Field >& fieldsA )
	{
		if( !outA.isText() )
		{
			for( const vcl_Field& fL : fieldsA ) fL.write( outA );
			return;
		}
		outA.write( "{\n" );
		outA.incIndent();
		for( const vcl_Field& fL : fieldsA )
		{
			outA.write( fL.written );
			fL.write( outA );
			outA.write( "\n" );
		}
		outA.decIndent();
		outA.write( "}\n" );
	}

	void vcl_readBlock( esm_InStream& inA, const std::vector< vcl_Field >& fieldsA )
	{
		if( !inA.isText() )
		{
			for( const vcl_Field& fL : fieldsA ) fL.read( inA );
			return;
		}
		inA.expect( "{" );
		while( !inA.tryRead( "}" ) )
		{
			bool anyL = false;
			for( const vcl_Field& fL : fieldsA )
			{
				std::string labelL( fL.written );
				labelL = labelL.substr( 0, labelL.find( " =" ) );
				if( inA.tryRead( labelL.c_str() ) )
				{
					inA.expect( "=" );
					fL.read( inA );
					anyL = true;
					break;
				}
			}
			if( !anyL ) inA.error( "'}' expected" );
		}
	}

	void vcl_readString( esm_InStream& inA, ebs_String& stringA ) { stringA.read( inA ); }
	void vcl_writeString( esm_OutStream& outA, const ebs_String& stringA ) { stringA.write( outA ); }

	void vcl_setFloat( ebs_ObjectSSet& setA, const char* nameA, float valueA ) { setA.set( ebs_String( nameA ), ebs_FloatObj( valueA ) ); }
}

void vcl_getAllAttributes( const epi_CommonDCR& dcrA, ebs_ObjectSSet& outSetA )
{
	outSetA.clear();
	if( dcrA.contains( epi_MAIN_SPATIAL_GRAPH ) )
	{
		const egp_SpatialGraph& gL = dcrA.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		const ets_Float3DVec poseL = vde_poseVec( gL.principalMatE, 0 );
		vcl_setFloat( outSetA, "tilt", poseL.x );
		vcl_setFloat( outSetA, "pan", poseL.y );
		vcl_setFloat( outSetA, "roll", poseL.z );
		int32 i0L = -1, i1L = -1;
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			if( gL.node( iL ).idE == 0 && i0L < 0 ) i0L = iL;
			if( gL.node( iL ).idE == 1 && i1L < 0 ) i1L = iL;
		}
		if( i0L >= 0 && i1L >= 0 )
		{
			const ets_Float3DVec dL = gL.node( i0L ).posE - gL.node( i1L ).posE;
			vcl_setFloat( outSetA, "eye-dist", float( std::sqrt( double( dL.x ) * dL.x + double( dL.y ) * dL.y + double( dL.z ) * dL.z ) ) );
		}
	}
	if( dcrA.contains( epi_LIGHT_INFO ) )
	{
		const ebs_Object& oL = dcrA.get( epi_LIGHT_INFO );
		if( !oL.isKindOf( ebs_classId( ets_FloatVec_ID ) ) || static_cast< const ets_FloatVec& >( oL ).size() < 4 )
			throw ert_Error( "%s:\ninvalid light vector", "void vcl_getAllAttributes( const epi_CommonDCR& dcrA, ebs_ObjectSSet& outSetA )" );
		const ets_FloatVec& lL = static_cast< const ets_FloatVec& >( oL );
		vcl_setFloat( outSetA, "light-x", lL[ 0 ] );
		vcl_setFloat( outSetA, "light-y", lL[ 1 ] );
		vcl_setFloat( outSetA, "light-z", lL[ 2 ] );
		vcl_setFloat( outSetA, "light-a", lL[ 3 ] );
	}
	if( dcrA.contains( epi_AGE ) ) vcl_setFloat( outSetA, "age", static_cast< const ebs_FloatObj& >( dcrA.get( epi_AGE ) ).valueE );
	if( dcrA.contains( epi_ATTRIBUTES ) && dcrA.get( epi_ATTRIBUTES ).isKindOf( ebs_classId( ebs_ObjectSSet_ID ) ) )
	{
		const ebs_ObjectSSet& attrL = static_cast< const ebs_ObjectSSet& >( dcrA.get( epi_ATTRIBUTES ) );
		for( int32 iL = 0; iL < attrL.size(); iL++ ) outSetA.set( attrL.key( iL ), attrL.object( iL ) );
	}
}

ets_FloatVec vcl_attrVec( const ebs_ObjectSSet& attrSetA, const ebs_ObjectCollection& selectionA )
{
	const int32 nL = selectionA.size();
	ets_FloatVec vecL;
	vecL.size( nL );
	vecL.fill( 0.0f );
	const ebs_String typeKeyL( "type" ), mapKeyL( "map" ), defaultKeyL( "default" );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ebs_Object& eL = selectionA.object( iL );
		if( !eL.isKindOf( ebs_classId( ebs_ObjectSSet_ID ) ) ) throw ert_Error( "%s:\nselection '%i' must be ebs_ObjectSSet", vcl_ATTR_VEC_SIG, iL );
		const ebs_ObjectSSet& entryL = static_cast< const ebs_ObjectSSet& >( eL );
		const ebs_String nameL = entryL.toString( typeKeyL );
		if( attrSetA.contains( nameL ) )
		{
			const float vL = attrSetA.toFloat( nameL );
			const ebs_Object* mapL = entryL.contains( mapKeyL ) ? entryL.objectRef( mapKeyL ).ptr() : nullptr;
			if( mapL == nullptr ) vecL[ iL ] = vL;
			else if( mapL->isKindOf( ebs_classId( ets_ScalarOperator_ID ) ) ) vecL[ iL ] = static_cast< const ets_ScalarOperator& >( *mapL ).map( vL );
			else if( mapL->isKindOf( ebs_classId( ebs_StringObj_ID ) ) )
			{
				vop_ScriptSclOp scriptL;
				scriptL.stringE = static_cast< const ebs_StringObj& >( *mapL ).valueE;
				vecL[ iL ] = scriptL.map( vL );
			}
			else
				throw ert_Error( "%s:\nSelection '%i' (%s): 'map' contains invalid operator (%s)", vcl_ATTR_VEC_SIG, iL, nameL.cStr(), mapL->classId().nameE );
		}
		else if( entryL.contains( defaultKeyL ) ) vecL[ iL ] = entryL.toFloat( defaultKeyL );
		else
			throw ert_Error( "%s:\nSelection '%i': Required attribute '%s' not found.\nThere is pobably a missing module in the preceding pipeline.\n", vcl_ATTR_VEC_SIG, iL,
			                 nameL.cStr() );
	}
	return vecL;
}

// ---------------------------------------------------------------- vcl_ScorerModule

const ebs_ClassId& vcl_ScorerModule::classId() const { return vcl_cid( vcl_ScorerModule_ID ); }

ebs_Object& vcl_ScorerModule::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcl_ScorerModule::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vcl_ScorerModule::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	epi_Module::copy( moduleA );
	const vcl_ScorerModule& mL = static_cast< const vcl_ScorerModule& >( moduleA );
	attrSelectionE = mL.attrSelectionE;
	scalarMapE = mL.scalarMapE;
	scoreTagE = mL.scoreTagE;
}

esm_OutStream& vcl_ScorerModule::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcl_writeBlock( outA, { { "attr selection = ", [ this ]( esm_OutStream& oA ) { attrSelectionE.write( oA ); }, nullptr },
	                        { "scalar map =     ", [ this ]( esm_OutStream& oA ) { scalarMapE.write( oA ); }, nullptr },
	                        { "score tag = ", [ this ]( esm_OutStream& oA ) { vcl_writeString( oA, scoreTagE ); }, nullptr } } );
	return outA;
}

esm_InStream& vcl_ScorerModule::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcl_readBlock( inA, { { "attr selection = ", nullptr, [ this ]( esm_InStream& iA ) { attrSelectionE.read( iA ); } },
	                      { "scalar map =     ", nullptr, [ this ]( esm_InStream& iA ) { scalarMapE.read( iA ); } },
	                      { "score tag = ", nullptr, [ this ]( esm_InStream& iA ) { vcl_readString( iA, scoreTagE ); } } } );
	return inA;
}

void vcl_ScorerModule::inProcess() const
{
	if( attrSelectionE.isEmpty() || !attrSelectionE->isKindOf( ebs_classId( ebs_ObjectCollection_ID ) ) )
		throw ert_Error( "%s:\nmissing or invalid attrSelectionE", vcl_SCORER_SIG );
	if( scalarMapE.isEmpty() || !scalarMapE->isKindOf( ebs_classId( ets_ScalarMap_ID ) ) ) throw ert_Error( "%s:\nmissing or invalid scalarMapE", vcl_SCORER_SIG );
	ebs_ObjectSSet attrL;
	vcl_getAllAttributes( commonDCRE, attrL );
	for( const char* oldL : { "<joy>", "<surprise>", "<sorrow>" } )
		if( attrL.contains( ebs_String( oldL ) ) )
			throw ert_Error( "%s:\nDetected an old tag from module BCLjoy_100.emd, BCLanger_100.emd, BCLsurprise_100.emd or BCLsorrow_100.emd. "
			                 "These files have been updated to pass information correctly to CLquality_100 and its successors. "
			                 "Please obtain the most recent copy.\nThe supplier of your face models can provide it.",
			                 vcl_SCORER_SIG );
	const ets_FloatVec vecL = vcl_attrVec( attrL, static_cast< const ebs_ObjectCollection& >( *attrSelectionE.ptr() ) );
	const float scoreL = static_cast< const ets_ScalarMap& >( *scalarMapE.ptr() ).map( vecL );
	commonDCRE.confidence( scoreL );
	if( scoreTagE.length() > 0 )
	{
		if( !commonDCRE.contains( epi_ATTRIBUTES ) || !commonDCRE.get( epi_ATTRIBUTES ).isKindOf( ebs_classId( ebs_ObjectSSet_ID ) ) )
			commonDCRE.set( epi_ATTRIBUTES, ebs_ObjectSSet() );
		static_cast< ebs_ObjectSSet& >( commonDCRE.get( epi_ATTRIBUTES ) ).set( scoreTagE, ebs_FloatObj( scoreL ) );
	}
}

// ---------------------------------------------------------------- vcl_MultiBinClassifier

const ebs_ClassId& vcl_MultiBinClassifier::classId() const { return vcl_cid( vcl_MultiBinClassifier_ID ); }

vcl_MultiBinClassifier& vcl_MultiBinClassifier::operator=( const vcl_MultiBinClassifier& cA )
{
	if( &cA == this ) return *this;
	classifierArrE = static_cast< const ebs_Object& >( cA.classifierArrE );
	scalarMapE = cA.scalarMapE;
	classTagE = cA.classTagE;
	return *this;
}

ebs_Object& vcl_MultiBinClassifier::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcl_MultiBinClassifier::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcl_MultiBinClassifier& >( objectA ) );
}

esm_OutStream& vcl_MultiBinClassifier::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcl_writeBlock( outA, { { "classifier arr = ", [ this ]( esm_OutStream& oA ) { classifierArrE.write( oA ); }, nullptr },
	                        { "scalar map =     ", [ this ]( esm_OutStream& oA ) { scalarMapE.write( oA ); }, nullptr },
	                        { "class tag = ", [ this ]( esm_OutStream& oA ) { vcl_writeString( oA, classTagE ); }, nullptr } } );
	return outA;
}

esm_InStream& vcl_MultiBinClassifier::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcl_readBlock( inA, { { "classifier arr = ", nullptr, [ this ]( esm_InStream& iA ) { classifierArrE.read( iA ); } },
	                      { "scalar map =     ", nullptr, [ this ]( esm_InStream& iA ) { scalarMapE.read( iA ); } },
	                      { "class tag = ", nullptr, [ this ]( esm_InStream& iA ) { vcl_readString( iA, classTagE ); } } } );
	// models may list whole binary modules: each stands for its classifier
	for( int32 iL = 0; iL < classifierArrE.size(); iL++ )
	{
		const ebs_Object& oL = classifierArrE.object( iL );
		if( !oL.isKindOf( vcl_cid( vcl_BinClassifierModule_ID ) ) ) continue;
		const ebs_ObjectRef& innerL = static_cast< const vcl_BinClassifierModule& >( oL ).classifierE;
		if( innerL.isEmpty() ) continue;
		const ebs_ObjectPtr copyL = innerL->clone();
		classifierArrE.set( iL, *copyL );
	}
	return inA;
}

float vcl_MultiBinClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const
{
	const char* sigL = "float vcl_MultiBinClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const";
	const ets_ScalarMap& mapL = static_cast< const ets_ScalarMap& >( scalarMapE.object( ebs_classId( ets_ScalarMap_ID ) ) );
	ets_FloatVec vecL;
	vecL.size( classifierArrE.size() );
	for( int32 iL = 0; iL < classifierArrE.size(); iL++ )
	{
		const ebs_Object& oL = classifierArrE.object( iL );
		if( !oL.isKindOf( vcl_cid( vcl_BinClassifier_ID ) ) ) throw ert_Error( "%s:\nelement %i (%s) is no vcl_BinClassifier", sigL, iL, oL.classId().nameE );
		vecL[ iL ] = static_cast< const vcl_BinClassifier& >( oL ).process( imageA, graphA );
	}
	return mapL.map( vecL );
}
