#include "vlf_Classifiers.h"

#include <cmath>

#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "egp_Init.h"
#include "eim_Init.h"
#include "ets_Init.h"
#include "vlf_Sequence.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vde_Init.h"
#include "vcl_Init.h"
#include "vlf_Init.h"
#include "vlf_PatchTrafo.h"
#include "vop_LogitSclOp.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return vlf_classIdArrG[ idA & 0xFFF ]; }
	const ebs_ClassId& featureId() { return cid( vlf_Feature_ID ); }

	const vlf_Feature* featureOf( const ebs_ObjectRef& refA )
	{
		return ( !refA.isEmpty() && refA->isKindOf( featureId() ) ) ? static_cast< const vlf_Feature* >( refA.ptr() ) : nullptr;
	}

	vlf_Feature* featureOf( ebs_ObjectRef& refA )
	{
		return ( !refA.isEmpty() && refA->isKindOf( featureId() ) ) ? static_cast< vlf_Feature* >( refA.ptr() ) : nullptr;
	}

	/** an empty reference is allowed; anything else must be a feature */
	void checkOptionalFeature( const ebs_ObjectRef& refA, const char* signatureA )
	{
		if( !refA.isEmpty() ) vlf_checkFeature( refA.ptr(), signatureA );
	}
}

// ---------------------------------------------------------------- vlf_Branch

const ebs_ClassId& vlf_Branch::classId() const { return cid( vlf_Branch_ID ); }

ebs_Object& vlf_Branch::operator=( const ebs_Object& objectA )
{
	const vlf_Branch& bL = vcf_records::checked< vlf_Branch >( objectA, classId(), "ebs_Object& vlf_Branch::operator=( const ebs_Object& objectA ) " );
	if( &bL == this ) return *this;
	evalE = bL.evalE;
	thrE = bL.thrE;
	posE = bL.posE;
	negE = bL.negE;
	return *this;
}

esm_OutStream& vlf_Branch::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "eval = ", evalE );
	vcf_stream::field( outA, "thr =  ", thrE );
	vcf_stream::object( outA, "pos =  ", posE );
	vcf_stream::object( outA, "neg =  ", negE );
	return outA;
}

esm_InStream& vlf_Branch::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_Branch::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "eval =", evalE );
	vcf_stream::field( inA, "thr =", thrE );
	vcf_stream::object( inA, "pos =", posE );
	vcf_stream::object( inA, "neg =", negE );
	checkOptionalFeature( evalE, sigL );
	checkOptionalFeature( posE, sigL );
	checkOptionalFeature( negE, sigL );
	return inA;
}

const vlf_Specs& vlf_Branch::specs() const
{
	if( featureOf( evalE ) == nullptr ) return vlf_Feature::specs();
	return featureOf( evalE )->specs();
}

int32 vlf_Branch::patchWidth() const { return featureOf( evalE ) == nullptr ? vlf_Feature::patchWidth() : featureOf( evalE )->patchWidth(); }
int32 vlf_Branch::patchHeight() const { return featureOf( evalE ) == nullptr ? vlf_Feature::patchHeight() : featureOf( evalE )->patchHeight(); }

float vlf_Branch::activity( const vlf_Patch& patchA ) const
{
	vlf_Opinion opinionL;
	opinionL.reset();
	evaluate( patchA, opinionL );
	return opinionL.activityE;
}

int32 vlf_Branch::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	const vlf_Feature* evalL = featureOf( evalE );
	if( evalL == nullptr ) return opinionA.statusE;
	const float aL = opinionA.activityE + evalL->activity( patchA );
	opinionA.activityE = opinionA.confidenceE = aL;
	const bool negL = aL < thrE;
	opinionA.statusE = negL ? -1 : 0;
	const vlf_Feature* nextL = featureOf( negL ? negE : posE );
	return nextL == nullptr ? opinionA.statusE : nextL->evaluate( patchA, opinionA );
}

void vlf_Branch::roll( float angleA )
{
	for( ebs_ObjectRef* rL : { &evalE, &posE, &negE } )
		if( vlf_Feature* fL = featureOf( *rL ) ) fL->roll( angleA );
}

void vlf_Branch::mirror( float angleA )
{
	for( ebs_ObjectRef* rL : { &evalE, &posE, &negE } )
		if( vlf_Feature* fL = featureOf( *rL ) ) fL->mirror( angleA );
}

// ---------------------------------------------------------------- the classifier frame

void vlf_PatchWindows::assignWindows( const vlf_PatchWindows& wA )
{
	patchSizeE = wA.patchSizeE;
	borderE = wA.borderE;
	patchTrafoE = wA.patchTrafoE;
	stageBaseE = wA.stageBaseE;
}

void vlf_PatchClassifier::assignFrame( const vlf_PatchClassifier& cA )
{
	assignWindows( cA );
	tagE = cA.tagE;
	confOperatorE = cA.confOperatorE;
}

void vlf_PatchWindows::checkInputs( const eim_Image& imageA, const char* signatureA ) const
{
	if( !imageA.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nimageA must be eim_ByteImage", signatureA );
	if( patchTrafoE.isEmpty() ) throw ert_Error( "%s:\npatch trafo missing", signatureA );
	if( !patchTrafoE->isKindOf( vde_classIdArrG[ vde_ImageTrafo_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid patch trafo", signatureA );
}

void vlf_PatchWindows::cutPatch( eim_Image& imageA, const egp_SpatialGraph& graphA, const char* signatureA ) const
{
	checkInputs( imageA, signatureA );
	const int64 wideL = int64( patchSizeE.widthE ) + 2 * int64( borderE ), highL = int64( patchSizeE.heightE ) + 2 * int64( borderE );
	// the work image and the shifted windows need a patch of positive size
	if( patchSizeE.widthE < 1 || patchSizeE.heightE < 1 || borderE < 0 || wideL > 4096 || highL > 4096 )
		throw ert_Error( "%s:\npatch size %i x %i with border %i outside what can be cut", signatureA, patchSizeE.widthE, patchSizeE.heightE, borderE );
	const int32 wL = int32( wideL ), hL = int32( highL );
	workE.size( wL, hL );
	static_cast< const vde_ImageTrafo& >( *patchTrafoE.ptr() ).process( imageA, graphA, workE, workGraphE );
	if( workE.width() != wL || workE.height() != hL ) throw ert_Error( "%s:\npatch trafo gave %i x %i instead of %i x %i", signatureA, workE.width(), workE.height(), wL, hL );
	vlf_integralImages( workE, sumE, squareE );
}

float vlf_PatchWindows::windowValue( const vlf_Feature& featureA, int32 dxA, int32 dyA, int32 activeStagesA ) const
{
	vlf_Patch pL( patchSizeE.widthE, patchSizeE.heightE, workE.width(), workE.height(), workE.width() + 1 );
	pL.xE = dxA;
	pL.yE = dyA;
	pL.pixelPtrE = workE.data() + int64( dyA ) * workE.width() + dxA;
	pL.sumPtrE = reinterpret_cast< const uint32* >( sumE.pixels() ) + int64( dyA ) * pL.intWidthE + dxA;
	pL.squarePtrE = reinterpret_cast< const uint32* >( squareE.pixels() ) + int64( dyA ) * pL.intWidthE + dxA;
	vlf_Opinion oL;
	oL.reset();
	featureA.evaluate( pL, oL );
	float vL = oL.confidenceE;
	if( oL.statusE == -1 ) vL *= float( std::pow( double( stageBaseE ), double( std::max( activeStagesA - int32( oL.stageE ), 0 ) ) ) );
	return vL;
}

float vlf_PatchClassifier::finish( double valueA ) const
{
	if( confOperatorE.isEmpty() || !confOperatorE->isKindOf( ets_classIdArrG[ ets_ScalarOperator_ID & 0xFFF ] ) ) return float( valueA );
	return static_cast< const ets_ScalarOperator& >( *confOperatorE.ptr() ).map( float( valueA ) );
}

void vlf_PatchClassifier::writeFrame( esm_OutStream& outA, int32 versionA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), versionA, true );
	vcf_stream::object( outA, "tag =             ", tagE );
	vcf_stream::object( outA, "patch size =      ", patchSizeE );
	vcf_stream::field( outA, "border =          ", borderE );
}

int32 vlf_PatchClassifier::readFrame( esm_InStream& inA, int32 versionA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), versionA, true );
	vcf_stream::object( inA, "tag =", tagE );
	vcf_stream::object( inA, "patch size =", patchSizeE );
	vcf_stream::field( inA, "border =", borderE );
	return versionL;
}

void vlf_PatchClassifier::writeTrafo( esm_OutStream& outA ) const { vcf_stream::object( outA, "patch trafo =     ", patchTrafoE ); }

void vlf_PatchClassifier::readTrafo( esm_InStream& inA, int32 versionA )
{
	if( versionA >= 101 )
	{
		vcf_stream::object( inA, "patch trafo =", patchTrafoE );
		return;
	}
	// early data names the reference graph and distance the transform is made of
	ebs_ObjectRef graphL;
	float distL = 0.0f;
	vcf_stream::object( inA, "ref graph =", graphL );
	vcf_stream::field( inA, "ref distance =", distL );
	vde_RefDistance dL;
	dL.set( 0, 1, distL );
	egp_SpatialGraph refL;
	if( !graphL.isEmpty() && graphL->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) ) refL = static_cast< const egp_SpatialGraph& >( *graphL.ptr() );
	// the sizes come from the stream: refuse what no patch can be cut with (and what would overflow)
	const int64 wL = int64( patchSizeE.widthE ) + 2 * int64( borderE ), hL = int64( patchSizeE.heightE ) + 2 * int64( borderE );
	if( patchSizeE.widthE < 1 || patchSizeE.heightE < 1 || borderE < 0 || wL > 4096 || hL > 4096 )
		throw ert_Error( "vlf_PatchClassifier::readTrafo:\npatch size %i x %i with border %i outside what can be cut", patchSizeE.widthE, patchSizeE.heightE, borderE );
	patchTrafoE = vlf_PatchImageTrafo( refL, false, int32( wL ), int32( hL ), dL, ets_Float2DVec( 0, 0 ) );
}

void vlf_PatchClassifier::writeTail( esm_OutStream& outA ) const
{
	vcf_stream::field( outA, "stage base =      ", stageBaseE );
	vcf_stream::object( outA, "conf operator =   ", confOperatorE );
}

void vlf_PatchClassifier::readTail( esm_InStream& inA, int32 versionA )
{
	vcf_stream::field( inA, "stage base =", stageBaseE );
	if( versionA >= 101 )
	{
		vcf_stream::object( inA, "conf operator =", confOperatorE );
		return;
	}
	float factorL = 1.0f, offsetL = 0.0f;
	vcf_stream::field( inA, "conf factor =", factorL );
	vcf_stream::field( inA, "conf offset =", offsetL );
	confOperatorE = vop_LogitSclOp( factorL, offsetL - 1.0f, 0.0f, 1.0f );
}

// ---------------------------------------------------------------- vlf_BinClassifier

const ebs_ClassId& vlf_BinClassifier::classId() const { return cid( vlf_BinClassifier_ID ); }

ebs_Object& vlf_BinClassifier::operator=( const ebs_Object& objectA )
{
	const vlf_BinClassifier& cL =
	    vcf_records::checked< vlf_BinClassifier >( objectA, classId(), "ebs_Object& vlf_BinClassifier::operator=( const ebs_Object& objectA ) " );
	if( &cL == this ) return *this;
	assignFrame( cL );
	featureSwitchE = cL.featureSwitchE;
	featureE = cL.featureE;
	return *this;
}

esm_OutStream& vlf_BinClassifier::write( esm_OutStream& outA ) const
{
	writeFrame( outA, 102 );
	vcf_stream::object( outA, "feature switch =  ", featureSwitchE );
	writeTrafo( outA );
	vcf_stream::object( outA, "feature =         ", featureE );
	writeTail( outA );
	return outA;
}

esm_InStream& vlf_BinClassifier::read( esm_InStream& inA )
{
	const int32 versionL = readFrame( inA, 102 );
	featureSwitchE.release();
	if( inA.isText() ? inA.tryRead( "feature switch =" ) : versionL >= 102 ) featureSwitchE.read( inA );
	readTrafo( inA, versionL );
	vcf_stream::object( inA, "feature =", featureE );
	readTail( inA, versionL );
	return inA;
}

float vlf_BinClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const
{
	const char* sigL = "float vlf_BinClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const";
	checkInputs( imageA, sigL );
	if( featureE.isEmpty() ) throw ert_Error( "%s:\nfeature missing", sigL );
	const vlf_Feature* featureL = nullptr;
	if( !featureSwitchE.isEmpty() )
	{
		if( !featureSwitchE->isKindOf( vcl_classIdArrG[ vcl_Switch_ID & 0xFFF ] ) ) throw ert_Error( "%s:\ninvalid switch %s", sigL, featureSwitchE->classId().nameE );
		if( !featureE->isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\ninvalid feature (ebs_ObjectCollection required when switchE is defined)", sigL );
		const ebs_ObjectCollection& collL = static_cast< const ebs_ObjectCollection& >( *featureE.ptr() );
		const int32 iL = static_cast< const vcl_Switch& >( *featureSwitchE.ptr() ).process( imageA, graphA );
		if( iL < 0 || iL >= collL.size() ) throw ert_Error( "%s:\nindex %i out of range", sigL, iL );
		if( !collL.object( iL ).isKindOf( featureId() ) ) throw ert_Error( "%s:\ninvalid feature", sigL );
		featureL = &static_cast< const vlf_Feature& >( collL.object( iL ) );
	}
	else
	{
		featureL = featureOf( featureE );
		if( featureL == nullptr ) throw ert_Error( "%s:\ninvalid feature", sigL );
	}
	cutPatch( imageA, graphA, sigL );
	const int32 stagesL = featureL->activeStages();
	return finish( meanOverShifts( [ & ]( int32 dxA, int32 dyA ) { return windowValue( *featureL, dxA, dyA, stagesL ); } ) );
}

// ---------------------------------------------------------------- vlf_BinSymClassifier

const ebs_ClassId& vlf_BinSymClassifier::classId() const { return cid( vlf_BinSymClassifier_ID ); }

ebs_Object& vlf_BinSymClassifier::operator=( const ebs_Object& objectA )
{
	const vlf_BinSymClassifier& cL =
	    vcf_records::checked< vlf_BinSymClassifier >( objectA, classId(), "ebs_Object& vlf_BinSymClassifier::operator=( const ebs_Object& objectA ) " );
	if( &cL == this ) return *this;
	assignFrame( cL );
	posFeatureE = cL.posFeatureE;
	negFeatureE = cL.negFeatureE;
	return *this;
}

esm_OutStream& vlf_BinSymClassifier::write( esm_OutStream& outA ) const
{
	writeFrame( outA, 101 );
	writeTrafo( outA );
	vcf_stream::object( outA, "pos feature =     ", posFeatureE );
	vcf_stream::object( outA, "neg feature =     ", negFeatureE );
	writeTail( outA );
	return outA;
}

esm_InStream& vlf_BinSymClassifier::read( esm_InStream& inA )
{
	const int32 versionL = readFrame( inA, 101 );
	readTrafo( inA, versionL );
	vcf_stream::object( inA, "pos feature =", posFeatureE );
	vcf_stream::object( inA, "neg feature =", negFeatureE );
	readTail( inA, versionL );
	return inA;
}

float vlf_BinSymClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const
{
	const char* sigL = "float vlf_BinSymClassifier::process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const";
	checkInputs( imageA, sigL );
	if( posFeatureE.isEmpty() ) throw ert_Error( "%s:\npositive feature missing", sigL );
	if( negFeatureE.isEmpty() ) throw ert_Error( "%s:\nnegative feature missing", sigL );
	const vlf_Feature* posL = featureOf( posFeatureE );
	const vlf_Feature* negL = featureOf( negFeatureE );
	if( posL == nullptr ) throw ert_Error( "%s:\ninvalid positive feature", sigL );
	if( negL == nullptr ) throw ert_Error( "%s:\ninvalid negative feature", sigL );
	if( posL->activeStages() != negL->activeStages() ) throw ert_Error( "%s:\nactive stages mismatch", sigL );
	cutPatch( imageA, graphA, sigL );
	const int32 stagesL = posL->activeStages();
	return finish(
	    meanOverShifts( [ & ]( int32 dxA, int32 dyA ) { return windowValue( *posL, dxA, dyA, stagesL ) - windowValue( *negL, dxA, dyA, stagesL ); } ) );
}
