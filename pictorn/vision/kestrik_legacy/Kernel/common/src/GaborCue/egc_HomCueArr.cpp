/*
 * Stores many cues of equal size in one contiguous value array and hands them out through a single
 * view object that is moved from cue to cue. The view also holds the Gabor parameter set, whose
 * kernel count is the cue size, so cue i starts at value i * cue size. init() sets parameters,
 * sizes and view together, and copying, reading and conversion all go through it. Abs-phase arrays
 * can instead be laid over memory supplied by the caller.
 */
#include "egc_HomCueArr.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// The size is checked in 64 bits before anything changes. Passing the array's own parameter set is
// allowed and skips the assignment. The view is set after the resize, because resizing may move
// the values.
template< class Jet, class Value, class Arr >
void egc_TmplHomCueArr< Jet, Value, Arr >::init( int32 countA, const egc_GaborParam& gaborParamA )
{
	int32 cueSizeL = gaborParamA.size();
	if( countA < 0 || int64( countA ) * cueSizeL > 0x7FFFFFFF )
		throw ert_Error( "void %s::init( int32 countA, const egc_GaborParam& gaborParamA ): %i cues of %i values", classId().nameE, countA, cueSizeL );
	if( &gaborParamA != &viewE.gaborParamE ) viewE.gaborParamE = gaborParamA;
	countE = countA;
	cueSizeE = cueSizeL;
	valueArrE.size( countA * cueSizeL );
	viewE.view( valueArrE.data(), cueSizeE );
}

template< class Jet, class Value, class Arr >
void egc_TmplHomCueArr< Jet, Value, Arr >::outside( int32 indexA, const char* signatureA ) const
{
	throw ert_RangeError( "%s: index %i outside 0 ... %i", signatureA, indexA, countE - 1 );
}

// Each call redirects the one shared view, so a reference from an earlier call then shows the new
// cue; copy a cue to keep it. With 40 values per cue, index 3 points at value 120. Because the
// view changes even in this const method, concurrent calls on one array disturb each other.
template< class Jet, class Value, class Arr >
const evc_Cue& egc_TmplHomCueArr< Jet, Value, Arr >::cue( int32 indexA ) const
{
	if( indexA < 0 || indexA >= countE ) outside( indexA, "const evc_Cue& cue( int32 indexA ) const" );
	viewE.view( const_cast< Value* >( valueArrE.data() ) + int64( indexA ) * cueSizeE, cueSizeE );
	return viewE;
}

// A longer jet is accepted and only its first cueSizeE values are stored; a shorter one throws
// before anything is written. The jet's parameter set is not compared with that of the array.
template< class Jet, class Value, class Arr >
void egc_TmplHomCueArr< Jet, Value, Arr >::cue( int32 indexA, const Jet& jetA )
{
	const char* sigL = "void cue( int32 indexA, const Jet& cueA )";
	if( indexA < 0 || indexA >= countE ) outside( indexA, sigL );
	if( jetA.size() < cueSizeE ) throw ert_Error( "%s: the jet has %i values, %i needed", sigL, jetA.size(), cueSizeE );
	Value* dstL = valueArrE.data() + int64( indexA ) * cueSizeE;
	for( int32 iL = 0; iL < cueSizeE; iL++ ) dstL[ iL ] = jetA[ iL ];
}

template< class Jet, class Value, class Arr >
evc_TrafoPtr egc_TmplHomCueArr< Jet, Value, Arr >::createTrafo( int32 precisionA ) const
{
	return viewE.createTrafo( precisionA );
}

// The view is set up by init() on this array's values rather than copied, as a copied one could
// point into the source.
template< class Jet, class Value, class Arr >
void egc_TmplHomCueArr< Jet, Value, Arr >::copyArr( const egc_TmplHomCueArr& arrA )
{
	if( &arrA == this ) return;
	init( arrA.countE, arrA.viewE.gaborParamE );
	for( int32 iL = 0; iL < valueArrE.size(); iL++ ) valueArrE[ iL ] = arrA.valueArrE[ iL ];
}

// The classes must be identical, which makes the cast valid. Float values have to match exactly,
// whereas settings of parametric banks are compared with a tolerance.
template< class Jet, class Value, class Arr >
bool egc_TmplHomCueArr< Jet, Value, Arr >::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId() != classId() ) return false;
	const egc_TmplHomCueArr& oL = static_cast< const egc_TmplHomCueArr& >( objectA );
	if( oL.countE != countE || !( oL.viewE.gaborParamE == viewE.gaborParamE ) || oL.valueArrE.size() != valueArrE.size() ) return false;
	for( int32 iL = 0; iL < valueArrE.size(); iL++ )
		if( !( valueArrE[ iL ] == oL.valueArrE[ iL ] ) ) return false;
	return true;
}

template< class Jet, class Value, class Arr >
esm_OutStream& egc_TmplHomCueArr< Jet, Value, Arr >::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "gabor param = " );
	viewE.gaborParamE.write( outA );
	if( outA.isText() ) outA.write( "\nnumber of cues = " );
	outA.write( countE );
	if( outA.isText() ) outA.write( "\ncue data:\n" );
	valueArrE.write( outA );
	return outA;
}

// All parts are read into locals and checked before init() touches the members. A set of 40
// kernels with 3 cues needs exactly 120 values, and zero cues need an empty value array.
template< class Jet, class Value, class Arr >
esm_InStream& egc_TmplHomCueArr< Jet, Value, Arr >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	egc_GaborParam paramL;
	if( textL ) inA.expect( "gabor param =" );
	paramL.read( inA );
	if( textL ) inA.expect( "number of cues =" );
	int32 countL = 0;
	inA.read( countL );
	if( textL ) inA.expect( "cue data:" );
	Arr valuesL;
	valuesL.read( inA );
	// the values must be exactly count x cue size
	if( countL < 0 || int64( countL ) * paramL.size() != int64( valuesL.size() ) )
		inA.error( "esm_InStream& %s::read( esm_InStream& inA ): %i values for %i cues of %i", classId().nameE, valuesL.size(), countL, paramL.size() );
	init( countL, paramL );
	for( int32 iL = 0; iL < valuesL.size(); iL++ ) valueArrE[ iL ] = valuesL[ iL ];
	return inA;
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated here; a new value type needs its own line.
template class egc_TmplHomCueArr< egc_APhCue, ebs_AbsPhase, ebs_AbsPhaseArr >;
template class egc_TmplHomCueArr< egc_AbsCue, float, ebs_FloatArr >;

// ---------------------------------------------------------------- abs-phase arrays

const ebs_ClassId& egc_APhHomCueArr::classId() const { return egc_cid( egc_APhHomCueArr_ID ); }

ebs_Object& egc_APhHomCueArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhHomCueArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_APhHomCueArr& >( objectA ) );
}

// The parameter set stays in the view, but the cue size becomes 0, so init() has to run again
// before attach() can cover any values.
void egc_APhHomCueArr::clear()
{
	valueArrE.clear();
	countE = 0;
	cueSizeE = 0;
	viewE.view( nullptr, 0 );
}

// Uses the cue size already set, so init() comes first: init( 0, set of 40 kernels ) and then
// attach( 5, p ) covers 200 values at p. The caller's memory must hold that many and stay valid
// while cues are read from here.
void egc_APhHomCueArr::attach( int32 countA, ebs_AbsPhase* dataA )
{
	if( countA < 0 || ( countA > 0 && dataA == nullptr ) )
		throw ert_Error( "void egc_APhHomCueArr::attach( int32 countA, ebs_AbsPhase* dataA ): %i cues at %p", countA, static_cast< void* >( dataA ) );
	valueArrE.clear();
	countE = countA;
	valueArrE.setExternal( dataA, countA * cueSizeE );
	viewE.view( dataA, cueSizeE );
}

// ---------------------------------------------------------------- magnitude arrays

const ebs_ClassId& egc_AbsHomCueArr::classId() const { return egc_cid( egc_AbsHomCueArr_ID ); }

// Keeps the magnitudes and the parameter set and drops the phases, so the way back is not
// possible.
egc_AbsHomCueArr& egc_AbsHomCueArr::operator=( const egc_APhHomCueArr& arrA )
{
	init( arrA.size(), arrA.gaborParam() );
	const ebs_AbsPhaseArr& srcL = arrA.valueArr();
	for( int32 iL = 0; iL < valueArrE.size(); iL++ ) valueArrE[ iL ] = srcL[ iL ].abs;
	return *this;
}

// Accepts both array kinds, its own being tested first; the abs-phase counterpart takes only its
// own kind.
ebs_Object& egc_AbsHomCueArr::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egc_cid( egc_AbsHomCueArr_ID ) ) ) return operator=( static_cast< const egc_AbsHomCueArr& >( objectA ) );
	if( objectA.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) ) return operator=( static_cast< const egc_APhHomCueArr& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egc_AbsHomCueArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}
