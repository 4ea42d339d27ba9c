/*
 * Compares Gabor jets by their magnitudes and estimates the shift between two of them from their
 * phases. Both jet classes keep a parameter set and a value pointer, which aims at their own array
 * or at memory lent through view(); size(), and with it assignment and reading, turns a view back
 * into a jet with its own storage. Similarities end in the dot template. Displacements pass the
 * size checks of the jet class and then reach phaseDispOver, which checks nothing itself. Writing
 * and reading share helpers that must keep one field order.
 */
#include "egc_Jets.h"

#include <cmath>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	/** Σ aᵢ·bᵢ over the values the getters give, four at a time */
	template< class A, class B, class GetA, class GetB > float dot( const A* aA, const B* bA, int32 nA, GetA getA, GetB getB )
	{
		// With nA = 6 the first loop takes indices 0 to 3 and the second adds 4 and 5 to s0L; nA =
		// 0 gives 0. Float addition rounds, so another grouping of the sums can change the last
		// digits.
		float s0L = 0.0f, s1L = 0.0f, s2L = 0.0f, s3L = 0.0f;
		int32 iL = 0;
		for( ; iL + 4 <= nA; iL += 4 )
		{
			s0L += getA( aA[ iL ] ) * getB( bA[ iL ] );
			s1L += getA( aA[ iL + 1 ] ) * getB( bA[ iL + 1 ] );
			s2L += getA( aA[ iL + 2 ] ) * getB( bA[ iL + 2 ] );
			s3L += getA( aA[ iL + 3 ] ) * getB( bA[ iL + 3 ] );
		}
		for( ; iL < nA; iL++ ) s0L += getA( aA[ iL ] ) * getB( bA[ iL ] );
		return ( s0L + s1L ) + ( s2L + s3L );
	}

	template< class A, class Get > float dot( const A* aA, const A* bA, int32 nA, Get getA ) { return dot( aA, bA, nA, getA, getA ); }

	inline float absOf( const ebs_AbsPhase& vA ) { return vA.abs; }
	inline float floatOf( const float& vA ) { return vA; }

	/** the factor that takes magnitudes of squared length norm2A to length 1 (1 for 0) */
	float unitFactor( float norm2A )
	{
		// A squared length of 25 gives the factor 0.2. The test comes before the division, so a
		// jet of zeros never divides by 0.
		float nL = std::sqrt( norm2A );
		return std::fabs( nL > 0.0f ? 1.0f / nL : 1.0f );
	}

	/** the phase difference of two values, wrapped to 16 bits */
	inline int16 phaseDelta( const ebs_AbsPhase& aA, const ebs_AbsPhase& bA )
	{
		// Phases are circular, and the wrap gives the shorter way round: 30000 less -30000 is
		// 60000, which becomes -5536.
		return int16( uint16( aA.phase.valueE - bA.phase.valueE ) );
	}

	/** kernels firstA ... lastA (inclusive) from the lowest frequency up */
	float phaseDispOver( const ebs_AbsPhase* aA, const ebs_AbsPhase* bA, const ets_Float2DVec* kA, const float* mA,
	                     int32 firstA, int32 lastA, ets_Float2DVec& vecA )
	{
		// Finds the shift whose products with the wave vectors best fit the phase differences, as
		// a weighted least-squares problem. The sums form its 2 x 2 equations and are not reset
		// between frequency levels, so each solution rests on the current level and all lower
		// ones.
		const float cL = float( egc_PHASE_PER_RADIAN );
		float dxL = 0.0f, dyL = 0.0f;
		float sxxL = 0.0f, sxyL = 0.0f, syyL = 0.0f, sfxL = 0.0f, sfyL = 0.0f;
		// The kernels must be stored with the highest frequency first. At the lowest level the
		// prediction is still 0, so the phase difference is taken as it stands, which holds only
		// for shifts under half a wavelength. Later levels start from the estimate reached so far.
		for( int32 jL = lastA; jL >= firstA; jL-- )
		{
			float kxL = kA[ jL ].x;
			float kyL = -kA[ jL ].y; // image y points down
			float tL = dxL * kxL + dyL * kyL;
			// Taking off the prediction before the wrap and adding it back after recovers whole
			// turns. With tL = 7 and a measured difference of 0.717 radians (7 less 2 pi), rL is
			// about 0 and phiL about 7.
			float rL = float( egc_phaseDiff( phaseDelta( aA[ jL ], bA[ jL ] ), tL ) );
			float phiL = rL / cL + tL;
			// A weak response has an unreliable phase, so the product of both magnitudes limits
			// its pull on the fit.
			float wL = aA[ jL ].abs * bA[ jL ].abs;
			sfxL += wL * kxL * phiL;
			sfyL += wL * kyL * phiL;
			sxyL += wL * kxL * kyL;
			syyL += wL * kyL * kyL;
			sxxL += wL * kxL * kxL;
			// A level ends where the next kernel has a clearly larger wave number; the 0.001
			// absorbs rounding within a level. The test for firstA comes first, so mA is not read
			// below the range.
			if( jL == firstA || mA[ jL - 1 ] > mA[ jL ] + 0.001f )
			{
				float detL = sxxL * syyL - sxyL * sxyL;
				// With all weights 0 the determinant is 0 and the estimate of the lower levels
				// stands. For wave vectors (1, 0) and (0, 1) in kxL and kyL, weights 1 and phases
				// 0.5 and 0.25, it is 1 and the shift is (0.5, 0.25).
				if( detL != 0.0f )
				{
					dxL = ( syyL * sfxL - sxyL * sfyL ) / detL;
					dyL = ( sxxL * sfyL - sxyL * sfxL ) / detL;
				}
			}
		}
		// The similarity needs the final shift, hence a second pass. The term 1 - psi * psi / 2
		// follows the cosine near 0: it is 1 for a perfect match, 0.5 at 1 radian and below -1
		// beyond 2 radians.
		float sL = 0.0f;
		for( int32 jL = firstA; jL <= lastA; jL++ )
		{
			float psiL = float( egc_phaseDiff( phaseDelta( aA[ jL ], bA[ jL ] ), dxL * kA[ jL ].x - dyL * kA[ jL ].y ) ) / cL;
			sL += aA[ jL ].abs * bA[ jL ].abs * ( 1.0f - psiL * psiL / 2.0f );
		}
		vecA = ets_Float2DVec( dxL, dyL );
		return sL;
	}

	/** the parameter set and count of a jet's stream form; the count must match the set */
	int32 readJetHeader( esm_InStream& inA, egc_GaborParam& paramA, int32 minBytesA, const char* signatureA )
	{
		if( inA.isText() ) inA.expect( "gabor param ref =" );
		paramA.read( inA );
		if( inA.isText() ) inA.expect( "size =" );
		int32 nL = ebs_readCount( inA, minBytesA, signatureA );
		// Each value needs its own kernel, because the displacement reads value and wave vector at
		// the same index.
		if( nL != paramA.size() ) inA.error( "%s: %i values for %i kernels", signatureA, nL, paramA.size() );
		return nL;
	}

	template< class V > void writeJet( esm_OutStream& outA, const egc_GaborParam& paramA, const V* valuesA, int32 nA )
	{
		if( outA.isText() ) outA.write( "gabor param ref = " );
		paramA.write( outA );
		if( outA.isText() ) outA.write( "\nsize = " );
		outA.write( nA );
		if( outA.isText() ) outA.write( "\n" );
		for( int32 iL = 0; iL < nA; iL++ )
		{
			ebs_writeValue( outA, valuesA[ iL ] );
			if( outA.isText() ) outA.write( " " );
		}
		if( outA.isText() ) outA.write( "\n" );
	}
}

namespace
{
	/** the transform that makes jets of that class */
	evc_TrafoPtr jetTrafo( const ebs_ClassId& cidA, const egc_GaborParam& paramA, int32 precisionA )
	{
		// The cast gives a null pointer when the created object is no evc_Trafo.
		ebs_ObjectPtr ptrL = egc_createTrafo( cidA, paramA, precisionA );
		return evc_TrafoPtr( dynamic_cast< evc_Trafo* >( ptrL.ptr() ) );
	}

	/** reads a jet's stream form into a new jet, then assigns it */
	template< class Jet, class ReadF > void readJet( esm_InStream& inA, Jet& jetA, int32 minBytesA, const char* signatureA, ReadF readA )
	{
		jetA.ebs_Object::read( inA );
		// The values go into a separate jet first, so jetA keeps its old parameter set and values
		// if reading breaks off by an exception.
		Jet cueL;
		int32 nL = readJetHeader( inA, cueL.gaborParamE, minBytesA, signatureA );
		cueL.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) readA( inA, cueL[ iL ] );
		jetA = cueL;
	}
}

int16 egc_phaseDiff( int16 phaseDiffA, float predictedA )
{
	// Unsigned subtraction wraps by definition, and the cut to 16 bits drops whole turns. A
	// difference of 30000 less a prediction of -1 radian (-10430) is 40430, which becomes -25106.
	return int16( uint16( uint32( int32( phaseDiffA ) ) - uint32( int32( lrint( double( predictedA ) * egc_PHASE_PER_RADIAN ) ) ) ) );
}

float egc_phaseDisp( const ebs_AbsPhase* aA, const ebs_AbsPhase* bA, const ets_Float2DVec* kArrA, const float* kMagArrA,
                     int32 sizeA, ets_Float2DVec& vecA )
{
	// One kernel gives a single equation for the two unknowns of the shift.
	if( sizeA < 2 )
	{
		vecA = ets_Float2DVec( 0.0f, 0.0f );
		return 0.0f;
	}
	return phaseDispOver( aA, bA, kArrA, kMagArrA, 0, sizeA - 1, vecA );
}

float egc_phaseDispRange( const ebs_AbsPhase* aA, const ebs_AbsPhase* bA, const ets_Float2DVec* kArrA, const float* kMagArrA,
                          int32 startA, int32 countA, ets_Float2DVec& vecA )
{
	if( countA < 2 )
	{
		vecA = ets_Float2DVec( 0.0f, 0.0f );
		return 0.0f;
	}
	// The arrays are passed whole with inclusive bounds: startA = 8 and countA = 8 cover kernels 8
	// to 15. The fit starts at the lowest frequency in the range, so a range of high frequencies
	// can follow only small shifts.
	float sL = phaseDispOver( aA, bA, kArrA, kMagArrA, startA, startA + countA - 1, vecA );
	float naL = dot( aA + startA, aA + startA, countA, absOf );
	float nbL = dot( bA + startA, bA + startA, countA, absOf );
	float nL = std::sqrt( naL * nbL );
	return nL > 0.0f ? sL / nL : 0.0f;
}

// ---------------------------------------------------------------- abs-phase jet

const ebs_ClassId& egc_APhCue::classId() const { return egc_cid( egc_APhCue_ID ); }

egc_APhCue& egc_APhCue::operator=( const egc_APhCue& cueA )
{
	if( &cueA == this ) return *this;
	gaborParamE = cueA.gaborParamE;
	// Sizing points valuesE at this jet's own array before the copy, so assigning to a view leaves
	// the lent memory untouched.
	size( cueA.sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) valuesE[ iL ] = cueA.valuesE[ iL ];
	return *this;
}

ebs_Object& egc_APhCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhCue_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_APhCue& >( objectA ) );
}

bool egc_APhCue::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( egc_cid( egc_APhCue_ID ) ) ) return false;
	const egc_APhCue& oL = static_cast< const egc_APhCue& >( objectA );
	if( oL.sizeE != sizeE || !( oL.gaborParamE == gaborParamE ) ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !( valuesE[ iL ] == oL.valuesE[ iL ] ) ) return false;
	return true;
}

void egc_APhCue::size( int32 sizeA )
{
	// The pointer is fetched again because a resize may move the data.
	valueArrE.size( sizeA );
	valuesE = valueArrE.data();
	sizeE = sizeA;
}

const egc_APhCue& egc_APhCue::comparable( const evc_Cue& cueA, const char* signatureA ) const
{
	if( !cueA.isKindOf( egc_cid( egc_APhCue_ID ) ) )
		throw ert_Error( "%s: cannot compare %s to %s", signatureA, classId().nameE, cueA.classId().nameE );
	const egc_APhCue& oL = static_cast< const egc_APhCue& >( cueA );
	// A larger cue passes because callers read only its first sizeE values: a jet of 40 accepts 48
	// values but not 32.
	if( oL.sizeE < sizeE ) throw ert_Error( "%s: cueA has %i values, %i needed", signatureA, oL.sizeE, sizeE );
	return oL;
}

void egc_APhCue::checkKernels( const char* signatureA ) const
{
	if( gaborParamE.size() < sizeE || gaborParamE.kNormArrE.size() < sizeE )
		throw ert_Error( "%s: %i values for %i kernels", signatureA, sizeE, gaborParamE.size() );
}

float egc_APhCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float egc_APhCue::sim( const evc_Cue& cueA ) const";
	// Exact ids decide, so a class derived from either jet is refused. The magnitude jet handles
	// the mixed case and demands equal sizes.
	if( cueA.classId().idE == egc_AbsCue_ID ) return static_cast< const egc_AbsCue& >( cueA ).sim( *this );
	if( cueA.classId().idE == egc_APhCue_ID ) return simAbs( comparable( cueA, sigL ) );
	throw ert_Error( "%s: cannot compare %s to %s", sigL, classId().nameE, cueA.classId().nameE );
}

float egc_APhCue::simAbs( const egc_APhCue& cueA ) const
{
	const egc_APhCue& oL = comparable( cueA, "float egc_APhCue::simAbs( const egc_APhCue& cueA ) const" );
	// The sum is not normalised: magnitudes 3 and 4 compared with themselves give 25, and 1 only
	// after normalize().
	return dot( valuesE, oL.valuesE, sizeE, absOf );
}

float egc_APhCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const
{
	const char* sigL = "float egc_APhCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const";
	const egc_APhCue& oL = comparable( cueA, sigL );
	checkKernels( sigL );
	return egc_phaseDisp( valuesE, oL.valuesE, gaborParamE.kArrE.data(), gaborParamE.kNormArrE.data(), sizeE, vecA );
}

float egc_APhCue::simAbsRange( const egc_APhCue& cueA, int32 startA, int32 countA ) const
{
	const char* sigL = "float egc_APhCue::simAbsRange( const egc_APhCue& cueA, int32 startA, int32 countA ) const";
	const egc_APhCue& oL = comparable( cueA, sigL );
	// The sum is formed in 64 bits, as startA = 2147483647 with countA = 1 would overflow int32.
	// Testing this jet's size covers both, since comparable() has refused a smaller cue.
	if( startA < 0 || countA < 0 || int64( startA ) + countA > sizeE )
		throw ert_RangeError( "%s: range %i + %i outside 0 ... %i", sigL, startA, countA, sizeE );
	float abL = dot( valuesE + startA, oL.valuesE + startA, countA, absOf );
	float aaL = dot( valuesE + startA, valuesE + startA, countA, absOf );
	float bbL = dot( oL.valuesE + startA, oL.valuesE + startA, countA, absOf );
	float nL = std::sqrt( aaL * bbL );
	return nL > 0.0f ? abL / nL : 0.0f;
}

float egc_APhCue::dispRange( const egc_APhCue& cueA, int32 startA, int32 countA, ets_Float2DVec& vecA ) const
{
	const char* sigL = "float egc_APhCue::dispRange( const egc_APhCue& cueA, int32 startA, int32 countA, ets_Float2DVec& vecA ) const";
	const egc_APhCue& oL = comparable( cueA, sigL );
	checkKernels( sigL );
	if( startA < 0 || countA < 0 || int64( startA ) + countA > sizeE )
		throw ert_RangeError( "%s: range %i + %i outside 0 ... %i", sigL, startA, countA, sizeE );
	return egc_phaseDispRange( valuesE, oL.valuesE, gaborParamE.kArrE.data(), gaborParamE.kNormArrE.data(), startA, countA, vecA );
}

float egc_APhCue::absNorm2() const { return dot( valuesE, valuesE, sizeE, absOf ); }

void egc_APhCue::normalize()
{
	float fL = unitFactor( absNorm2() );
	// Phases stay as they are; magnitudes 3 and 4 become 0.6 and 0.8. On a view this changes the
	// owner's memory.
	for( int32 iL = 0; iL < sizeE; iL++ ) valuesE[ iL ].abs *= fL;
}

evc_TrafoPtr egc_APhCue::createTrafo( int32 precisionA ) const { return jetTrafo( classId(), gaborParamE, precisionA ); }

esm_OutStream& egc_APhCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeJet( outA, gaborParamE, valuesE, sizeE );
	return outA;
}

esm_InStream& egc_APhCue::read( esm_InStream& inA )
{
	readJet( inA, *this, 6, "esm_InStream& egc_APhCue::read( esm_InStream& inA )",
	         []( esm_InStream& sA, ebs_AbsPhase& vA ) { ebs_readValue( sA, vA ); } );
	return inA;
}

// ---------------------------------------------------------------- magnitude jet

const ebs_ClassId& egc_AbsCue::classId() const { return egc_cid( egc_AbsCue_ID ); }

egc_AbsCue& egc_AbsCue::operator=( const egc_AbsCue& cueA )
{
	if( &cueA == this ) return *this;
	gaborParamE = cueA.gaborParamE;
	size( cueA.sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) valuesE[ iL ] = cueA.valuesE[ iL ];
	return *this;
}

egc_AbsCue& egc_AbsCue::operator=( const egc_APhCue& cueA )
{
	gaborParamE = cueA.gaborParamE;
	size( cueA.size() );
	for( int32 iL = 0; iL < sizeE; iL++ ) valuesE[ iL ] = cueA[ iL ].abs;
	return *this;
}

ebs_Object& egc_AbsCue::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egc_cid( egc_AbsCue_ID ) ) ) return operator=( static_cast< const egc_AbsCue& >( objectA ) );
	if( objectA.isKindOf( egc_cid( egc_APhCue_ID ) ) ) return operator=( static_cast< const egc_APhCue& >( objectA ) );
	// No return statement follows, so this call has to leave by an exception.
	ebs_throwCannotConvert( "ebs_Object& egc_AbsCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool egc_AbsCue::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( egc_cid( egc_AbsCue_ID ) ) ) return false;
	const egc_AbsCue& oL = static_cast< const egc_AbsCue& >( objectA );
	if( oL.sizeE != sizeE || !( oL.gaborParamE == gaborParamE ) ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( valuesE[ iL ] != oL.valuesE[ iL ] ) return false;
	return true;
}

void egc_AbsCue::size( int32 sizeA )
{
	valueArrE.size( sizeA );
	valuesE = valueArrE.data();
	sizeE = sizeA;
}

float egc_AbsCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float egc_AbsCue::sim( const evc_Cue& cueA ) const";
	if( cueA.isKindOf( egc_cid( egc_AbsCue_ID ) ) )
	{
		const egc_AbsCue& oL = static_cast< const egc_AbsCue& >( cueA );
		// the dot product reads both jets over this jet's size
		if( oL.sizeE != sizeE ) throw ert_Error( "%s: *this (%i) and cueA (%i) differ in size", sigL, sizeE, oL.sizeE );
		return dot( valuesE, oL.valuesE, sizeE, floatOf );
	}
	if( cueA.isKindOf( egc_cid( egc_APhCue_ID ) ) ) return sim( static_cast< const egc_APhCue& >( cueA ) );
	throw ert_Error( "%s: cannot compare %s to %s", sigL, classId().nameE, cueA.classId().nameE );
}

float egc_AbsCue::sim( const egc_APhCue& cueA ) const
{
	// Equal sizes are required here, while egc_APhCue::simAbs also takes a larger cue.
	if( cueA.size() != sizeE )
		throw ert_Error( "float egc_AbsCue::sim( const evc_APhCue& cueA ) const: *this (%i) and cueA (%i) differ in size", sizeE, cueA.size() );
	return dot( valuesE, cueA.values(), sizeE, floatOf, absOf );
}

void egc_AbsCue::normalize()
{
	float fL = unitFactor( dot( valuesE, valuesE, sizeE, floatOf ) );
	for( int32 iL = 0; iL < sizeE; iL++ ) valuesE[ iL ] *= fL;
}

evc_TrafoPtr egc_AbsCue::createTrafo( int32 precisionA ) const { return jetTrafo( classId(), gaborParamE, precisionA ); }

esm_OutStream& egc_AbsCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeJet( outA, gaborParamE, valuesE, sizeE );
	return outA;
}

esm_InStream& egc_AbsCue::read( esm_InStream& inA )
{
	readJet( inA, *this, 4, "esm_InStream& egc_AbsCue::read( esm_InStream& inA )", []( esm_InStream& sA, float& vA ) { sA.read( vA ); } );
	return inA;
}
