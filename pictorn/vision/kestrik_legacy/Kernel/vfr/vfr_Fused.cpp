/*
 * Fuses several cues of one face into a single cue and compares two such cues component by
 * component. The converter runs its modules in list order over one shared data container and
 * gathers the cue each leaves there, so the list order fixes the component index. The relator
 * pairs relator i and weight i with component i of both cues. It does so on cue objects or on the
 * flat word arrays that exportArr() writes, where a five-word header precedes the components.
 * Without a scalar map both forms end in combine(), which yields a weighted mean; with one, the
 * map receives the weighted similarities. Const comparisons share the mutable scratch vector, so
 * one relator serves one comparison at a time.
 */
#include "vfr_Fused.h"

#include <cstring>
#include <initializer_list>

#include "ebs_Init.h"
#include "epi_CommonDCR.h"
#include "epi_Enums.h"
#include "epi_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_VectorMap.h"
#include "evc_CueArr.h"
#include "evc_Init.h"
#include "vfr_Enums.h"
#include "vfr_Init.h"

namespace
{
	const char* const fusedArrSimSigG = "virtual float vfr_FusedRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const";

	// The label goes out in text form only, and its wording must match what the reading side
	// expects, apart from trailing blanks.
	void labelled( esm_OutStream& outA, const char* labelA, const ebs_Object& objectA )
	{
		if( outA.isText() ) outA.write( labelA );
		objectA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	void expectLabel( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}

	int32 minOf( int32 aA, int32 bA ) { return aA < bA ? aA : bA; }
}

// ---------------------------------------------------------------- fused cue

const ebs_ClassId& vfr_FusedCue::classId() const { return vfr_classIdArrG[ vfr_FusedCue_ID & 0xFFF ]; }

// The class check comes first because the cast below is unchecked; an object of another class ends
// in an error and leaves this cue as it was.
ebs_Object& vfr_FusedCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_FusedCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_FusedCue& >( objectA ) );
}

esm_OutStream& vfr_FusedCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	labelled( outA, "cue arr = ", cueArrE );
	return outA;
}

// Reads into a local array and takes it over only once each element has proved to be a cue, so a
// bad stream leaves the present components in place.
esm_InStream& vfr_FusedCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectArr arrL;
	expectLabel( inA, "cue arr =" );
	arrL.read( inA );
	for( int32 iL = 0; iL < arrL.size(); iL++ )
		if( arrL[ iL ].ptr() == nullptr || !arrL[ iL ].ptr()->isKindOf( ebs_classId( evc_Cue_ID ) ) )
			throw ert_Error( "%s:\ncomponent %i is not a cue", "esm_InStream& vfr_FusedCue::read( esm_InStream& inA )", iL );
	cueArrE = arrL;
	return inA;
}

// The array is public and may be filled without read(), so the element is checked at each access.
// An empty slot or an object that is no cue raises an error that names its index.
const evc_Cue& vfr_FusedCue::component( int32 iA ) const
{
	const ebs_Object* oL = cueArrE[ iA ].ptr();
	if( oL == nullptr || !oL->isKindOf( ebs_classId( evc_Cue_ID ) ) ) throw ert_Error( "%s:\ncomponent %i is not a cue", "const evc_Cue& vfr_FusedCue::component( int32 iA ) const", iA );
	return static_cast< const evc_Cue& >( *oL );
}

// The size counts 32-bit words, not bytes: five header words plus the components' own sizes.
// Components of 20 and 12 words give 5 + 20 + 12 = 37.
int32 vfr_FusedCue::exportSize() const
{
	int32 nL = 5;
	for( int32 iL = 0; iL < cueArrE.size(); iL++ ) nL += component( iL ).exportSize();
	return nL;
}

// Header words are: 0 the total length in bytes, 1 the class id, 2 zero, 3 the number of
// components, 4 the check word. The components follow without gaps in array order. The return
// value is the number of words written, which may be less than arrSizeA.
int32 vfr_FusedCue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	const int32 nL = exportSize();
	if( arrA == nullptr || arrSizeA < nL )
		throw ert_Error( "%s:\ninsufficient external cue-memory allocated\n%i bytes required\n%i bytes allocated\n",
		                 "int32 vfr_FusedCue::exportArr( uint32* arrA, int32 arrSizeA ) const", 4 * nL, int32( int64( 4 ) * ( arrA == nullptr ? 0 : arrSizeA ) ) );
	std::memset( arrA, 0, size_t( nL ) * 4 );
	arrA[ 0 ] = uint32( 4 * nL );
	arrA[ 1 ] = vfr_FusedCue_ID;
	arrA[ 2 ] = 0;
	arrA[ 3 ] = uint32( cueArrE.size() );
	int32 atL = 5;
	for( int32 iL = 0; iL < cueArrE.size(); iL++ )
	{
		const evc_Cue& cL = component( iL );
		// The component gets just the room that is left, so its own size check works against the
		// true end of the buffer.
		cL.exportArr( arrA + atL, arrSizeA - atL );
		atL += cL.exportSize();
	}
	// The check word is computed last, while word 4 is still zero from the memset. It brings the
	// sum of the exported words to 0xFFFFFFFF modulo 2^32: a sum of 10 stores 0xFFFFFFF5. A word
	// changed after this point breaks that sum.
	uint32 sumL = 0;
	for( int32 iL = 0; iL < nL; iL++ ) sumL += arrA[ iL ];
	arrA[ 4 ] = 0xFFFFFFFFu - sumL;
	return nL;
}

// Plain unweighted mean over the components both cues have, using each component's own sim(). With
// three components against two, the third is ignored; similarities 0.8 and 0.4 give 0.6. If either
// cue is empty the result is 0, which also avoids a division by zero.
float vfr_FusedCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float vfr_FusedCue::sim( const evc_Cue& cueA ) const";
	if( !cueA.isKindOf( classId() ) ) throw ert_Error( "%s:\n cueA (%s) is not %s", sigL, cueA.classId().nameE, classId().nameE );
	const vfr_FusedCue& otherL = static_cast< const vfr_FusedCue& >( cueA );
	const int32 mL = minOf( cueArrE.size(), otherL.cueArrE.size() );
	if( mL == 0 ) return 0.0f;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < mL; iL++ ) sumL += component( iL ).sim( otherL.component( iL ) );
	return sumL / float( mL );
}

// ---------------------------------------------------------------- fused converter

const ebs_ClassId& vfr_FusedConverter::classId() const { return vfr_classIdArrG[ vfr_FusedConverter_ID & 0xFFF ]; }

ebs_Object& vfr_FusedConverter::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_FusedConverter::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

// Assignment and the copy constructor both end here. The class check is repeated because copy()
// can be called directly with any module.
void vfr_FusedConverter::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_FusedConverter::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	epi_Module::copy( moduleA );
	converterListE = static_cast< const vfr_FusedConverter& >( moduleA ).converterListE;
}

esm_OutStream& vfr_FusedConverter::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	labelled( outA, "converter list = ", converterListE );
	return outA;
}

// The list is checked as a whole before it replaces the current one, so a foreign object in the
// stream does not leave a half-read list behind.
esm_InStream& vfr_FusedConverter::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_ObjectList listL;
	expectLabel( inA, "converter list =" );
	listL.read( inA );
	for( int32 iL = 0; iL < listL.size(); iL++ )
		if( !listL.object( iL ).isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nconverter %i is not a module", "esm_InStream& vfr_FusedConverter::read( esm_InStream& inA )", iL );
	converterListE = listL;
	return inA;
}

// Each module gets the container as its predecessor left it, and its output replaces the
// container, so later modules can build on earlier results. The result is one id cue that wraps
// the fused cue.
void vfr_FusedConverter::inProcess() const
{
	const char* sigL = "void vfr_FusedConverter::inProcess() const";
	epi_CommonDCR& cL = commonDCRE;
	evc_IdCue idCueL;
	// The id is taken before the modules run, since each of them replaces the container's
	// contents.
	idCueL.idE = cL.imageID();
	vfr_FusedCue fusedL;
	for( int32 iL = 0; iL < converterListE.size(); iL++ )
	{
		const ebs_Object& oL = converterListE.object( iL );
		if( !oL.isKindOf( epi_classIdArrG[ epi_Module_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nconverter %i is not a module", sigL, iL );
		const epi_Module& mL = static_cast< const epi_Module& >( oL );
		mL.in( cL );
		cL = mL.out();
		if( !cL.contains( epi_MAIN_VISUAL_CUE ) ) throw ert_Error( "%s:\nconverter %i left no visual cue", sigL, iL );
		const ebs_Object& itemL = cL.get( epi_MAIN_VISUAL_CUE );
		// An id cue is unwrapped to the collection it carries, so the components are the bare cues
		// and the single id stays on the outside.
		if( itemL.isKindOf( ebs_classId( evc_IdCue_ID ) ) ) fusedL.cueArrE.append() = static_cast< const evc_IdCue& >( itemL ).cueCollectionRefE;
		else fusedL.cueArrE.append() = itemL;
	}
	idCueL.cueCollectionRefE = static_cast< const ebs_Object& >( fusedL );
	// The slot still holds the last module's cue, which gives way to the fused one.
	cL.remove( epi_MAIN_VISUAL_CUE );
	cL.set( epi_MAIN_VISUAL_CUE, idCueL );
}

// ---------------------------------------------------------------- fused relator

const ebs_ClassId& vfr_FusedRelator::classId() const { return vfr_classIdArrG[ vfr_FusedRelator_ID & 0xFFF ]; }

// The scratch vector is not copied, since its contents matter only within one comparison.
vfr_FusedRelator& vfr_FusedRelator::operator=( const vfr_FusedRelator& relA )
{
	if( &relA == this ) return *this;
	relatorArrE = relA.relatorArrE;
	weightArrE = relA.weightArrE;
	sclMapE = relA.sclMapE;
	return *this;
}

ebs_Object& vfr_FusedRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_FusedRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_FusedRelator& >( objectA ) );
}

void vfr_FusedRelator::clear()
{
	relatorArrE.clear();
	weightArrE.size( 0 );
}

esm_OutStream& vfr_FusedRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 103, true );
	labelled( outA, "relator arr = ", relatorArrE );
	labelled( outA, "weight arr =  ", weightArrE );
	if( outA.isText() ) outA.write( "scl map =     " );
	sclMapE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// Fills a fresh relator and assigns it at the end, so a failed read changes nothing here, and a
// version 100 stream, which has no scalar map, yields an empty one.
esm_InStream& vfr_FusedRelator::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vfr_FusedRelator::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 103, true );
	vfr_FusedRelator relL;
	expectLabel( inA, "relator arr =" );
	relL.relatorArrE.read( inA );
	expectLabel( inA, "weight arr =" );
	relL.weightArrE.read( inA );
	if( versionL >= 101 )
	{
		expectLabel( inA, "scl map =" );
		relL.sclMapE.read( inA );
	}
	// These eight values exist in version 102 alone. They must still be consumed, or whatever
	// follows this object would be read from the wrong position.
	if( versionL == 102 )
	{
		// settings of an earlier clustering, read and dropped
		float fL;
		int32 iL;
		vfr_SimNorm normL;
		for( const char* labelL : { "sim thr =", "max sim thr =", "fuse thr =" } )
		{
			expectLabel( inA, labelL );
			inA.read( fL );
		}
		for( const char* labelL : { "create clusters pairs cap =", "assign clusters pairs cap =", "compare clusters pairs cap =" } )
		{
			expectLabel( inA, labelL );
			inA.read( iL );
		}
		for( const char* labelL : { "compare clusters norm =", "compare to cluster norm =" } )
		{
			expectLabel( inA, labelL );
			vfr_read( inA, normL );
		}
	}
	for( int32 iL = 0; iL < relL.relatorArrE.size(); iL++ )
		if( relL.relatorArrE[ iL ].ptr() == nullptr || !relL.relatorArrE[ iL ].ptr()->isKindOf( ebs_classId( evc_Relator_ID ) ) )
			throw ert_Error( "%s:\nrelator %i is not a relator", sigL, iL );
	// An empty reference is valid and selects the weighted mean; anything else must be a scalar
	// map.
	if( !relL.sclMapE.isEmpty() && dynamic_cast< const ets_ScalarMap* >( relL.sclMapE.ptr() ) == nullptr )
		throw ert_Error( "%s:\nscl map (%s) is not ets_ScalarMap", sigL, relL.sclMapE->classId().nameE );
	operator=( relL );
	return inA;
}

const evc_Relator& vfr_FusedRelator::relator( int32 iA, const char* sigA ) const
{
	const ebs_Object* oL = relatorArrE[ iA ].ptr();
	if( oL == nullptr || !oL->isKindOf( ebs_classId( evc_Relator_ID ) ) ) throw ert_Error( "%s:\nrelator %i is not a relator", sigA, iA );
	return static_cast< const evc_Relator& >( *oL );
}

// Expects at least as many weights as similarities; both callers see to that.
float vfr_FusedRelator::combine( const ebs_FloatArr& simsA ) const
{
	const int32 mL = simsA.size();
	if( !sclMapE.isEmpty() )
	{
		const ets_ScalarMap* mapL = dynamic_cast< const ets_ScalarMap* >( sclMapE.ptr() );
		if( mapL == nullptr ) throw ert_Error( "%s:\nscl map (%s) is not ets_ScalarMap", "float vfr_FusedRelator::combine() const", sclMapE->classId().nameE );
		scratchE.size( mL );
		// The map gets negative similarities too, whereas the mean below leaves them out.
		for( int32 iL = 0; iL < mL; iL++ ) scratchE[ iL ] = weightArrE[ iL ] * simsA[ iL ];
		return mapL->map( scratchE );
	}
	float sL = 0.0f, wL = 0.0f;
	for( int32 iL = 0; iL < mL; iL++ )
	{
		// Written as a negated comparison so that NaN is skipped along with negative values. A
		// skipped component also drops out of the weight sum: similarities 0.9, -1, 0.6 with
		// weights 2, 1, 1 give (1.8 + 0.6) / 3 = 0.8.
		if( !( simsA[ iL ] >= 0.0f ) ) continue;
		sL += weightArrE[ iL ] * simsA[ iL ];
		wL += weightArrE[ iL ];
	}
	// With no usable component, or weights that sum to zero or less, the result is 0.
	return wL > 0.0f ? sL / wL : 0.0f;
}

// Delivers the weighted similarities one by one, neither summed nor divided by the weights, and
// with negative values kept.
void vfr_FusedRelator::vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const
{
	const char* sigL = "float vfr_FusedRelator::vec( const evc_Cue& cue1A, const evc_Cue& cue2A, ets_FloatVec& vecA ) const";
	// The low twelve bits of a class id are its index in the class table.
	const ebs_ClassId& cidL = vfr_classIdArrG[ vfr_FusedCue_ID & 0xFFF ];
	if( !cue1A.isKindOf( cidL ) || !cue2A.isKindOf( cidL ) ) throw ert_Error( "%s:\nCannot compare %s with %s", sigL, cue1A.classId().nameE, cue2A.classId().nameE );
	const vfr_FusedCue& aL = static_cast< const vfr_FusedCue& >( cue1A );
	const vfr_FusedCue& bL = static_cast< const vfr_FusedCue& >( cue2A );
	// The shortest of the four arrays sets the length, so surplus relators, weights or components
	// are ignored.
	const int32 mL = minOf( minOf( relatorArrE.size(), weightArrE.size() ), minOf( aL.cueArrE.size(), bL.cueArrE.size() ) );
	vecA.size( mL );
	for( int32 iL = 0; iL < mL; iL++ ) vecA[ iL ] = weightArrE[ iL ] * relator( iL, sigL ).sim( aL.component( iL ), bL.component( iL ) );
}

float vfr_FusedRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vfr_FusedRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	if( !sclMapE.isEmpty() )
	{
		// vec() also makes the class check for this path; the path without a map does its own
		// below.
		vec( cue1A, cue2A, scratchE );
		const ets_ScalarMap* mapL = dynamic_cast< const ets_ScalarMap* >( sclMapE.ptr() );
		if( mapL == nullptr ) throw ert_Error( "%s:\nscl map (%s) is not ets_ScalarMap", sigL, sclMapE->classId().nameE );
		return mapL->map( scratchE );
	}
	const ebs_ClassId& cidL = vfr_classIdArrG[ vfr_FusedCue_ID & 0xFFF ];
	if( !cue1A.isKindOf( cidL ) || !cue2A.isKindOf( cidL ) ) throw ert_Error( "%s:\nCannot compare %s with %s", sigL, cue1A.classId().nameE, cue2A.classId().nameE );
	const vfr_FusedCue& aL = static_cast< const vfr_FusedCue& >( cue1A );
	const vfr_FusedCue& bL = static_cast< const vfr_FusedCue& >( cue2A );
	const int32 mL = minOf( minOf( relatorArrE.size(), weightArrE.size() ), minOf( aL.cueArrE.size(), bL.cueArrE.size() ) );
	ebs_FloatArr simsL;
	simsL.size( mL );
	for( int32 iL = 0; iL < mL; iL++ ) simsL[ iL ] = relator( iL, sigL ).sim( aL.component( iL ), bL.component( iL ) );
	return combine( simsL );
}

// Compares two exported cues without rebuilding objects. Unlike the object form, which shortens to
// the smallest count, this one insists on equal component counts and exactly as many weights.
float vfr_FusedRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	const char* sigL = fusedArrSimSigG;
	if( arr1A == nullptr || arr2A == nullptr || arr1SizeA <= 1 || arr2SizeA <= 1 ) throw ert_Error( "%s:\nIncorrect cue formet", sigL );
	// a template must hold its header and the words its word 0 claims
	if( arr1SizeA < 5 || arr2SizeA < 5 || int64( arr1A[ 0 ] / 4 ) > arr1SizeA || int64( arr2A[ 0 ] / 4 ) > arr2SizeA ) throw ert_Error( "%s:\nCorrupt cue data", sigL );
	if( arr1A[ 1 ] != vfr_FusedCue_ID || arr2A[ 1 ] != vfr_FusedCue_ID ) throw ert_Error( "%s:\nCue relates to different object", sigL );
	if( arr1A[ 3 ] != arr2A[ 3 ] ) throw ert_Error( "%s:\nNumber of fused cues differ", sigL );
	if( int64( arr1A[ 3 ] ) != weightArrE.size() ) throw ert_Error( "%s:\nImproper amount of weights", sigL );
	const int32 mL = int32( arr1A[ 3 ] );
	// Surplus relators are accepted, missing ones are not.
	if( relatorArrE.size() < mL ) throw ert_Error( "%s:\n%i relators for %i components", sigL, relatorArrE.size(), mL );
	ebs_FloatArr simsL;
	simsL.size( mL );
	// Both offsets start behind the header and advance separately, because matching components may
	// differ in length. With components of 20 and 12 words they stand at 5, 25 and finally 37. 64
	// bits keep the sums below from overflowing.
	int64 at1L = 5, at2L = 5;
	const int64 end1L = arr1A[ 0 ] / 4, end2L = arr2A[ 0 ] / 4;
	for( int32 iL = 0; iL < mL; iL++ )
	{
		// every component must lie inside the words that remain
		if( at1L >= end1L || at2L >= end2L ) throw ert_Error( "%s:\nCorrupt cue data", sigL );
		// Word 0 of each component is its length in bytes, as in the outer header.
		const int64 n1L = arr1A[ at1L ] / 4, n2L = arr2A[ at2L ] / 4;
		// A length below one word would stop the offset from advancing, and one beyond the end
		// would let the component's relator read past the template.
		if( n1L < 1 || n2L < 1 || at1L + n1L > end1L || at2L + n2L > end2L ) throw ert_Error( "%s:\nCorrupt cue data", sigL );
		simsL[ iL ] = relator( iL, sigL ).sim( arr1A + at1L, int32( n1L ), arr2A + at2L, int32( n2L ) );
		at1L += n1L;
		at2L += n2L;
	}
	return combine( simsL );
}
