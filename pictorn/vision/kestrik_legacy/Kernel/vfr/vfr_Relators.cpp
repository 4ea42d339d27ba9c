/*
 * Compares pairs of cues and loads and stores the settings for doing so. A vfr_SivCue compares
 * itself with a cue of its own kind: one helper checks the partner, another fills one value per
 * component, and the public methods either weight and sum these or hand them out raw. A
 * vfr_ScalarMapRelator reduces a relation vector or an inner similarity to one number, and a
 * vfr_SdkRelator forwards to the relator it holds. The read methods fill a local object and assign
 * it last, so an error part way leaves this object's settings unchanged.
 */
#include "vfr_Relators.h"

#include <string>

#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"
#include "evc_Init.h"
#include "vfr_Init.h"
#include "vin_Net.h"

namespace
{
	/** the label padded with blanks to widthA characters (text only) */
	void label( esm_OutStream& outA, const char* labelA, size_t widthA )
	{
		// Binary streams carry no labels, so neither the text nor its padding is put out. In text,
		// "id =" at width 10 is followed by six blanks, while a label as long as widthA or longer
		// goes out whole with no blank added.
		if( !outA.isText() ) return;
		std::string lL( labelA );
		if( lL.size() < widthA ) lL.resize( widthA, ' ' );
		outA.write( lL.c_str() );
	}

	void endLine( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "\n" );
	}

	void expectLabel( esm_InStream& inA, const char* labelA )
	{
		// The isText() test has to match the one in label(): a binary stream holds no label, so
		// expecting one there would consume or reject field data. The label is passed without the
		// blanks that label() appends.
		if( inA.isText() ) inA.expect( labelA );
	}

	/** the relator held by refA, or null (an object of another class is an error led by sigA) */
	const evc_Relator* relatorIn( const ebs_ObjectRef& refA, const char* sigA )
	{
		const ebs_Object* oL = refA.ptr();
		if( oL == nullptr ) return nullptr;
		// Null has already been returned as "no relator", which the callers treat each in their
		// own way. A present object has to pass this class test, because the static_cast below
		// checks nothing at run time.
		if( !oL->isKindOf( ebs_classId( evc_Relator_ID ) ) ) throw ert_Error( "%s:\n'%s' is not a relator", sigA, oL->classId().nameE );
		return static_cast< const evc_Relator* >( oL );
	}
}

// ---------------------------------------------------------------- SIV cue

const ebs_ClassId& vfr_SivCue::classId() const { return vfr_classIdArrG[ vfr_SivCue_ID & 0xFFF ]; }

vfr_SivCue& vfr_SivCue::operator=( const vfr_SivCue& cueA )
{
	if( &cueA == this ) return *this;
	idE = cueA.idE;
	vecArrE = cueA.vecArrE;
	thrArrE = cueA.thrArrE;
	wgtArrE = cueA.wgtArrE;
	fermiCenterE = cueA.fermiCenterE;
	fermiFactorE = cueA.fermiFactorE;
	statusArrE = cueA.statusArrE;
	return *this;
}

ebs_Object& vfr_SivCue::operator=( const ebs_Object& objectA )
{
	// classId() is virtual, so the object must be of the kind of this object's actual class, which
	// may be narrower than vfr_SivCue. The cast on the next line relies on this test.
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_SivCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_SivCue& >( objectA ) );
}

esm_OutStream& vfr_SivCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The version number is the same one that read() hands to ebs_version(). A field added here
	// needs a higher number in both places and a version test on reading, as
	// vfr_ScalarMapRelator::read() does for its offset and factor.
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "id =", 10 );
	outA.write( idE );
	endLine( outA );
	label( outA, "vec arr =", 10 );
	vecArrE.write( outA );
	endLine( outA );
	label( outA, "thr arr =", 10 );
	thrArrE.write( outA );
	endLine( outA );
	label( outA, "wgt arr =", 10 );
	wgtArrE.write( outA );
	endLine( outA );
	label( outA, "fermi center =", 15 );
	outA.write( fermiCenterE );
	endLine( outA );
	label( outA, "fermi factor =", 15 );
	outA.write( fermiFactorE );
	endLine( outA );
	label( outA, "status arr =", 13 );
	statusArrE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& vfr_SivCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The fields go into a fresh cue and reach this object through the assignment at the end. The
	// order of the reads has to follow write(), since in a binary stream nothing but the position
	// tells one field from the next.
	vfr_SivCue cueL;
	expectLabel( inA, "id =" );
	inA.read( cueL.idE );
	expectLabel( inA, "vec arr =" );
	cueL.vecArrE.read( inA );
	expectLabel( inA, "thr arr =" );
	cueL.thrArrE.read( inA );
	expectLabel( inA, "wgt arr =" );
	cueL.wgtArrE.read( inA );
	expectLabel( inA, "fermi center =" );
	inA.read( cueL.fermiCenterE );
	expectLabel( inA, "fermi factor =" );
	inA.read( cueL.fermiFactorE );
	expectLabel( inA, "status arr =" );
	cueL.statusArrE.read( inA );
	operator=( cueL );
	return inA;
}

int32 vfr_SivCue::compared( const evc_Cue& cueA, const char* sigA ) const
{
	// Both callers cast cueA to vfr_SivCue after this method returns, so the kind has to be
	// settled here. The id test then keeps apart cues of the same class whose components were not
	// made to be compared.
	if( !cueA.isKindOf( classId() ) ) throw ert_Error( "%s:\nincorrect cueA (%s); must be %s", sigA, cueA.classId().nameE, classId().nameE );
	const vfr_SivCue& cL = static_cast< const vfr_SivCue& >( cueA );
	if( cL.idE != idE ) throw ert_Error( "%s:\ncue id mismatch", sigA );
	// Surplus components of the longer cue are ignored: with 5 components here and 3 in the other
	// cue, the first 3 are compared. If either cue is empty the count is 0, which is not an error.
	return vecArrE.size() < cL.vecArrE.size() ? vecArrE.size() : cL.vecArrE.size();
}

bool vfr_SivCue::componentSims( const vfr_SivCue& cueA, int32 nA, ebs_FloatArr& arrA ) const
{
	// The zeros are set before any return, so a caller that ignores a false result still gets nA
	// defined values.
	arrA.size( nA );
	for( int32 iL = 0; iL < nA; iL++ ) arrA[ iL ] = 0.0f;
	// This return has to come before the access to component 0, which does not exist when either
	// cue is empty.
	if( nA == 0 ) return true;
	const ebs_Object* firstL = vecArrE[ 0 ].ptr();
	// An empty first component means "no known kind" and gives false without an error. An empty
	// component further on, or one in the other cue, is an error once the kind is settled.
	if( firstL == nullptr ) return false;
	const char* sigL = "float vfr_SivCue::sim( const evc_Cue& cueA ) const";
	// the kind of the first component decides for all; every pair must be of that kind
	enum { CUE, FLOAT, COMPACT, OTHER } kindL = OTHER;
	if( firstL->isKindOf( ebs_classId( evc_Cue_ID ) ) ) kindL = CUE;
	else if( firstL->isKindOf( ebs_classId( ets_FloatVec_ID ) ) ) kindL = FLOAT;
	else if( firstL->isKindOf( ebs_classId( ets_CompactVec_ID ) ) ) kindL = COMPACT;
	if( kindL == OTHER ) return false;
	// One class id serves the whole loop, so each pair is tested against the kind chosen from
	// component 0. A float vector paired with a compact vector therefore raises an error and is
	// not converted.
	const ebs_ClassId& kindIdL = ebs_classId( kindL == CUE ? evc_Cue_ID : kindL == FLOAT ? ets_FloatVec_ID : ets_CompactVec_ID );
	for( int32 iL = 0; iL < nA; iL++ )
	{
		const ebs_Object* aL = vecArrE[ iL ].ptr();
		const ebs_Object* bL = cueA.vecArrE[ iL ].ptr();
		if( aL == nullptr || bL == nullptr || !aL->isKindOf( kindIdL ) || !bL->isKindOf( kindIdL ) )
			throw ert_Error( "%s:\ncomponent %i is not of the kind of the first", sigL, iL );
		if( kindL == CUE )
		{
			// A component cue applies its own sim(), so a nested vfr_SivCue contributes a value
			// that has already gone through its own weights and logistic step.
			arrA[ iL ] = static_cast< const evc_Cue* >( aL )->sim( *static_cast< const evc_Cue* >( bL ) );
			continue;
		}
		if( kindL == COMPACT )
		{
			// the codes' exact product sum, scaled once by both factors
			arrA[ iL ] = *static_cast< const ets_CompactVec* >( aL ) * *static_cast< const ets_CompactVec* >( bL );
			continue;
		}
		const ets_FloatVec& xL = *static_cast< const ets_FloatVec* >( aL );
		const ets_FloatVec& yL = *static_cast< const ets_FloatVec* >( bL );
		// over the common length: a shorter component of the other cue is not read past its end
		const int32 lenL = xL.size() < yL.size() ? xL.size() : yL.size();
		// This is a plain dot product with no normalisation, so the lengths of the vectors go into
		// the result. Vectors of 4 and 3 elements give a sum of 3 products.
		float sL = 0.0f;
		for( int32 jL = 0; jL < lenL; jL++ ) sL += xL[ jL ] * yL[ jL ];
		arrA[ iL ] = sL;
	}
	return true;
}

float vfr_SivCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float vfr_SivCue::sim( const evc_Cue& cueA ) const";
	const int32 nL = compared( cueA, sigL );
	// With nothing to compare the result is a plain 0 that skips the logistic step; with the
	// default center and factor that step would otherwise be given -2.
	if( nL == 0 ) return 0.0f;
	// There may be more weights than compared components, in which case the rest are not used.
	// Fewer would make the sum below read past the end of the weights.
	if( wgtArrE.size() < nL ) throw ert_Error( "%s:\n%i weights for %i components", sigL, wgtArrE.size(), nL );
	ebs_FloatArr simsL;
	float sumL = 0.0f;
	// When the components are of no known kind the sum stays 0 and still passes through the
	// logistic step below.
	if( componentSims( static_cast< const vfr_SivCue& >( cueA ), nL, simsL ) )
		for( int32 iL = 0; iL < nL; iL++ ) sumL += wgtArrE[ iL ] * simsL[ iL ];
	// The center is subtracted before scaling. With the defaults 0.5 and 4, a weighted sum of 0.75
	// gives ( 0.75 - 0.5 ) * 4 = 1 as the argument, and a sum equal to the center gives 0.
	return vin_fermi( ( sumL - fermiCenterE ) * fermiFactorE );
}

// No weights are needed here, so a cue whose weight array is too short for sim() can still be
// asked for its component values. The result of componentSims() can be dropped because arrA then
// holds zeros.
void vfr_SivCue::simArr( const evc_Cue& cueA, ebs_FloatArr& arrA ) const
{
	const int32 nL = compared( cueA, "void vfr_SivCue::simArr( const evc_Cue& cueA, ebs_FloatArr& arrA ) const" );
	componentSims( static_cast< const vfr_SivCue& >( cueA ), nL, arrA );
}

// ---------------------------------------------------------------- scalar-map relator

const ebs_ClassId& vfr_ScalarMapRelator::classId() const { return vfr_classIdArrG[ vfr_ScalarMapRelator_ID & 0xFFF ]; }

vfr_ScalarMapRelator& vfr_ScalarMapRelator::operator=( const vfr_ScalarMapRelator& relA )
{
	if( &relA == this ) return *this;
	// The work vector vecE is left out, since sim() has it filled anew before reading it.
	relatorE = relA.relatorE;
	sclMapE = relA.sclMapE;
	simOffsetE = relA.simOffsetE;
	simFactorE = relA.simFactorE;
	return *this;
}

ebs_Object& vfr_ScalarMapRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_ScalarMapRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_ScalarMapRelator& >( objectA ) );
}

esm_OutStream& vfr_ScalarMapRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	label( outA, "relator =", 10 );
	relatorE.write( outA );
	endLine( outA );
	label( outA, "scl map =", 10 );
	sclMapE.write( outA );
	endLine( outA );
	label( outA, "sim offset =", 13 );
	outA.write( simOffsetE );
	endLine( outA );
	label( outA, "sim factor =", 13 );
	outA.write( simFactorE );
	endLine( outA );
	return outA;
}

esm_InStream& vfr_ScalarMapRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	// Starting from a copy of this object, not from a default one, decides what streams older than
	// version 101 do: they carry no offset or factor, so both keep the values this object had
	// before the read.
	vfr_ScalarMapRelator relL = *this;
	expectLabel( inA, "relator =" );
	relL.relatorE.read( inA );
	expectLabel( inA, "scl map =" );
	relL.sclMapE.read( inA );
	if( versionL >= 101 )
	{
		expectLabel( inA, "sim offset =" );
		inA.read( relL.simOffsetE );
		expectLabel( inA, "sim factor =" );
		inA.read( relL.simFactorE );
	}
	const char* sigL = "esm_InStream& vfr_ScalarMapRelator::read( esm_InStream& inA )";
	// The call is made for its check alone. An empty reference passes, because sim() then lets the
	// first cue do the comparing.
	relatorIn( relL.relatorE, sigL );
	if( !relL.sclMapE.isEmpty() && dynamic_cast< const ets_ScalarMap* >( relL.sclMapE.ptr() ) == nullptr )
		throw ert_Error( "%s:\nscl map (%s) is not ets_ScalarMap", sigL, relL.sclMapE->classId().nameE );
	operator=( relL );
	return inA;
}

float vfr_ScalarMapRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vfr_ScalarMapRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	const evc_Relator* relL = relatorIn( relatorE, sigL );
	float rL;
	if( !sclMapE.isEmpty() )
	{
		const ets_ScalarMap* mapL = dynamic_cast< const ets_ScalarMap* >( sclMapE.ptr() );
		// The test from read() is repeated because sclMapE is public and can be set without going
		// through read().
		if( mapL == nullptr ) throw ert_Error( "%s:\nscl map (%s) is not ets_ScalarMap", sigL, sclMapE->classId().nameE );
		// vecE is a mutable member that serves as a work buffer, so this const method overwrites
		// it on every call that uses the map. Its content means nothing between calls.
		if( relL != nullptr ) relL->vec( cue1A, cue2A, vecE );
		else cue1A.vec( cue2A, vecE );
		rL = mapL->map( vecE );
	}
	else
	{
		rL = relL != nullptr ? relL->sim( cue1A, cue2A ) : cue1A.sim( cue2A );
	}
	// The offset is added before the factor is applied: 0.3 with offset 0.2 and factor 2 gives
	// 1.0, whereas scaling first would give 0.8.
	return ( rL + simOffsetE ) * simFactorE;
}

// ---------------------------------------------------------------- toolkit relator

const ebs_ClassId& vfr_SdkRelator::classId() const { return vfr_classIdArrG[ vfr_SdkRelator_ID & 0xFFF ]; }

vfr_SdkRelator& vfr_SdkRelator::operator=( const vfr_SdkRelator& relA )
{
	if( &relA == this ) return *this;
	relatorRefE = relA.relatorRefE;
	clustererRefE = relA.clustererRefE;
	clusterRelatorRefE = relA.clusterRelatorRefE;
	return *this;
}

ebs_Object& vfr_SdkRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_SdkRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_SdkRelator& >( objectA ) );
}

esm_OutStream& vfr_SdkRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "relator ref =", 22 );
	relatorRefE.write( outA );
	endLine( outA );
	label( outA, "clusterer ref =", 22 );
	clustererRefE.write( outA );
	endLine( outA );
	label( outA, "cluster relator ref =", 22 );
	clusterRelatorRefE.write( outA );
	endLine( outA );
	return outA;
}

esm_InStream& vfr_SdkRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfr_SdkRelator relL;
	expectLabel( inA, "relator ref =" );
	relL.relatorRefE.read( inA );
	expectLabel( inA, "clusterer ref =" );
	relL.clustererRefE.read( inA );
	expectLabel( inA, "cluster relator ref =" );
	relL.clusterRelatorRefE.read( inA );
	const char* sigL = "esm_InStream& vfr_SdkRelator::read( esm_InStream& inA )";
	// The three references are checked before the assignment, so a wrong class shows up on loading
	// and not at the first comparison. Empty references pass all three checks.
	relatorIn( relL.relatorRefE, sigL );
	if( !relL.clustererRefE.isEmpty() && !relL.clustererRefE->isKindOf( ebs_classId( evc_Clusterer_ID ) ) )
		throw ert_Error( "%s:\nclusterer ref (%s) is not evc_Clusterer", sigL, relL.clustererRefE->classId().nameE );
	if( !relL.clusterRelatorRefE.isEmpty() && !relL.clusterRelatorRefE->isKindOf( ebs_classId( evc_ClusterRelator_ID ) ) )
		throw ert_Error( "%s:\ncluster relator ref (%s) is not evc_ClusterRelator", sigL, relL.clusterRelatorRefE->classId().nameE );
	operator=( relL );
	return inA;
}

const evc_Relator* vfr_SdkRelator::innerPtr() const { return relatorIn( relatorRefE, "const evc_Relator& vfr_SdkRelator::inner() const" ); }

const evc_Relator& vfr_SdkRelator::inner( const char* sigA ) const
{
	const evc_Relator* rL = innerPtr();
	// Methods that need an inner relator to give a meaningful answer come through here and fail
	// with their own signature. Those with a neutral answer, such as false or 0, call innerPtr()
	// and test for null. An object of another class is an error on both paths.
	if( rL == nullptr ) throw ert_Error( "%s:\nrelator ref missing", sigA );
	return *rL;
}

bool vfr_SdkRelator::acceptsCue1( const ebs_ClassId& classIdA ) const
{
	const evc_Relator* rL = innerPtr();
	return rL != nullptr && rL->acceptsCue1( classIdA );
}

bool vfr_SdkRelator::acceptsCue2( const ebs_ClassId& classIdA ) const
{
	const evc_Relator* rL = innerPtr();
	return rL != nullptr && rL->acceptsCue2( classIdA );
}

int32 vfr_SdkRelator::query1() const { return inner( "int32 vfr_SdkRelator::query1() const" ).query1(); }
int32 vfr_SdkRelator::query2() const { return inner( "int32 vfr_SdkRelator::query2() const" ).query2(); }
int32 vfr_SdkRelator::query3() const { return inner( "int32 vfr_SdkRelator::query3() const" ).query3(); }
int32 vfr_SdkRelator::query4() const { return inner( "int32 vfr_SdkRelator::query4() const" ).query4(); }
bool vfr_SdkRelator::needsPlugin() const { return inner( "bool vfr_SdkRelator::needsPlugin() const" ).needsPlugin(); }

void vfr_SdkRelator::setPlugin( ebs_Object* pluginA )
{
	const evc_Relator& rL = inner( "void vfr_SdkRelator::setPlugin( ebs_Object* pluginA )" );
	// relatorIn() hands out a const pointer, so the cast is needed to reach the setter. The plugin
	// goes straight to the inner relator and nothing is remembered here, so a relator put in its
	// place later does not receive it.
	const_cast< evc_Relator& >( rL ).setPlugin( pluginA );
}

float vfr_SdkRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	return inner( "float vfr_SdkRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const" ).sim( cue1A, cue2A );
}

float vfr_SdkRelator::disp( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_Float2DVec& vecA ) const
{
	return inner( "float vfr_SdkRelator::disp( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_Float2DVec& vecA ) const" ).disp( cue1A, cue2A, vecA );
}

float vfr_SdkRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	return inner( "float vfr_SdkRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const" )
		.sim( arr1A, arr1SizeA, arr2A, arr2SizeA );
}

void vfr_SdkRelator::vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const
{
	inner( "void vfr_SdkRelator::vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const" ).vec( cue1A, cue2A, vecA );
}

uint32 vfr_SdkRelator::imageStamp( const evc_Cue& cueA ) const
{
	const evc_Relator* rL = innerPtr();
	// Without an inner relator the stamp is 0, the value that the sow-and-grow clustering treats
	// as "image unknown".
	return rL == nullptr ? 0u : rL->imageStamp( cueA );
}

uint32 vfr_SdkRelator::imageStamp( const uint32* arr1A, int32 arr1SizeA ) const
{
	const evc_Relator* rL = innerPtr();
	return rL == nullptr ? 0u : rL->imageStamp( arr1A, arr1SizeA );
}

int32 vfr_SdkRelator::templateStatus( const uint32* arrA, int32 arrSizeA ) const
{
	return inner( "int32 vfr_SdkRelator::templateStatus( const uint32* arrA, int32 arrSizeA ) const" ).templateStatus( arrA, arrSizeA );
}

bool vfr_SdkRelator::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const
{
	const evc_Relator* rL = innerPtr();
	return rL != nullptr && rL->isConsistent( templatePtrA, reportPtrA );
}
