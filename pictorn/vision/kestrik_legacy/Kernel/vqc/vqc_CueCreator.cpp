/*
 * Makes a quantised cue from an image and its graph. The feature vector creator fills a float
 * vector, the quantiser packs it into a working vqc_Cue, and the relator, if there is one,
 * compares that cue with itself to give the inverse norm. The class of the cue passed in decides
 * whether the result goes out as a vqc_Cue or as a vqc_AdvancedCue. The helpers are plain object
 * references, so process checks their classes on each call; assignment and streaming accept any
 * object there.
 */
#include "vqc_CueCreator.h"

#include <cmath>

#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_FloatVec.h"
#include "vcv_FeatureVectorCreator.h"
#include "vcv_Init.h"
#include "vfr_Utilities.h"
#include "vqc_Cue.h"
#include "vqc_Quantizer.h"
#include "vqc_Relator.h"

namespace
{
	const char* const processSigG =
		"float vqc_CueCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const";

	/** 1 / sqrt( r ), r taken as 1 when it is at most 1e-20 */
	float invNormOf( double rawA ) { return float( 1.0 / std::sqrt( rawA <= 1e-20 ? 1.0 : rawA ) ); }
}

// ---------------------------------------------------------------- quantised templates

const ebs_ClassId& vqc_CueCreator::classId() const { return vqc_cid( vqc_CueCreator_ID ); }

// Byte images are the declared input, but process does not itself refuse another image class; a
// plain cue then keeps an image stamp of 0.
uint32 vqc_CueCreator::imageClassId() const { return eim_ByteImage_ID; }

vqc_CueCreator& vqc_CueCreator::operator=( const vqc_CueCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	fvcE = creatorA.fvcE;
	qtzE = creatorA.qtzE;
	relE = creatorA.relE;
	cueFormatIdE = creatorA.cueFormatIdE;
	cuePidE = creatorA.cuePidE;
	return *this;
}

ebs_Object& vqc_CueCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vqc_CueCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vqc_CueCreator& >( objectA ) );
}

esm_OutStream& vqc_CueCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	if( outA.isText() ) outA.write( "fvc =           " );
	fvcE.write( outA );
	if( outA.isText() ) outA.write( "\nqtz =           " );
	qtzE.write( outA );
	if( outA.isText() ) outA.write( "\nrel =           " );
	relE.write( outA );
	if( outA.isText() ) outA.write( "\ncue format id = " );
	outA.write( cueFormatIdE );
	if( outA.isText() ) outA.write( "\ncue pid =       " );
	ebs_classId( cuePidE ).write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// The fields are read into a local creator and assigned at the end, so a stream that fails halfway
// leaves the helpers and ids of this one as they were.
esm_InStream& vqc_CueCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	vqc_CueCreator creatorL;
	if( inA.isText() ) inA.expect( "fvc =" );
	creatorL.fvcE.read( inA );
	if( inA.isText() ) inA.expect( "qtz =" );
	creatorL.qtzE.read( inA );
	if( inA.isText() ) inA.expect( "rel =" );
	creatorL.relE.read( inA );
	if( inA.isText() ) inA.expect( "cue format id =" );
	inA.read( creatorL.cueFormatIdE );
	// Streams before version 101 carry no cue class; the local creator then keeps its default,
	// vqc_Cue_ID.
	if( versionL >= 101 )
	{
		if( inA.isText() ) inA.expect( "cue pid =" );
		ebs_ClassId pidL;
		pidL.read( inA );
		creatorL.cuePidE = pidL.idE;
	}
	operator=( creatorL );
	return inA;
}

float vqc_CueCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const
{
	const ebs_Object* fvcL = fvcE.ptr();
	if( fvcL == nullptr || !fvcL->isKindOf( ebs_classId( vcv_FeatureVectorCreator_ID ) ) ) throw ert_Error( "%s:\nmissing or incorrect fvcE", processSigG );
	const ebs_Object* qtzL = qtzE.ptr();
	if( qtzL == nullptr || !qtzL->isKindOf( vqc_cid( vqc_Quantizer_ID ) ) ) throw ert_Error( "%s:\nmissing or incorrect qtzE", processSigG );
	// The class must match cuePidE exactly. A cue of a derived class is refused here although it
	// would pass the kind tests below.
	if( cueA.classId().idE != cuePidE )
		throw ert_Error( "%s:\ncueA (%s) must be %s", processSigG, cueA.classId().nameE, ebs_classId( cuePidE ).nameE );
	const bool advancedL = cueA.isKindOf( vqc_cid( vqc_AdvancedCue_ID ) );
	if( !advancedL && !cueA.isKindOf( vqc_cid( vqc_Cue_ID ) ) ) throw ert_Error( "%s:\nUnhandled cue type '%s'", processSigG, cueA.classId().nameE );

	ets_FloatVec vecL;
	static_cast< const vcv_FeatureVectorCreator* >( fvcL )->process( imageA, graphA, vecL );
	vqc_Cue cueL;
	static_cast< const vqc_Quantizer* >( qtzL )->map( vecL, cueL );
	const ebs_Object* relL = relE.ptr();
	if( !advancedL )
	{
		cueL.formatIdE = cueFormatIdE;
		if( imageA.isKindOf( ebs_classId( eim_ByteImage_ID ) ) )
			cueL.imageStampE = vfr_imageFingerprint( static_cast< const eim_ByteImage& >( imageA ), 32000 );
		if( relL != nullptr )
		{
			if( !relL->isKindOf( vqc_cid( vqc_Relator_ID ) ) ) throw ert_Error( "%s:\nrelE must be NULL or vqc_Relator", processSigG );
			// Scales the cue so that its normalised similarity to itself is 1 before the relator's
			// factor and delta. A raw self-similarity of 400 gives 1 / sqrt( 400 ) = 0.05, and 400
			// * 0.05 * 0.05 = 1.
			cueL.invNormE = invNormOf( double( static_cast< const vqc_Relator* >( relL )->rawSim( cueL, cueL ) ) );
		}
		else
		{
			cueL.invNormE = 1.0f;
		}
		// The cast selects the virtual assignment from ebs_Object, so the override in the cue's
		// own class does the copying.
		static_cast< ebs_Object& >( cueA ) = cueL;
		return scoreA;
	}
	vqc_AdvancedCue advL( cueL );
	advL.formatId( cueFormatIdE );
	advL.score( scoreA );
	if( relL != nullptr )
	{
		if( !relL->isKindOf( vqc_cid( vqc_AdvancedRelator_ID ) ) ) throw ert_Error( "%s:\nrelE must be NULL or vqc_AdvancedRelator", processSigG );
		advL.invNorm( invNormOf( double( static_cast< const vqc_AdvancedRelator* >( relL )->rawSim( advL, advL ) ) ) );
	}
	else
	{
		advL.invNorm( 1.0f );
	}
	// Must stay the last change to the template: format id, score and inv norm are all stored in
	// the words that the checksum and parity cover, and a later write would invalidate them.
	advL.setupChecks();
	static_cast< ebs_Object& >( cueA ) = advL;
	return scoreA;
}
