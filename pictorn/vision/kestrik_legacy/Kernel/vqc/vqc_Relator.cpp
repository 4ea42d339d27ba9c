/*
 * Scores how alike two quantised cues are, for the plain and the exchange template. init turns the
 * stored weight set into a flat weight table; until it succeeds, comparisons throw. A comparison
 * checks both cues, sums weighted products of centred levels, scales the sum by the two inverse
 * norms and may pass it through a logistic map. The base class holds the settings, the 4-bit sum
 * and the consistency report, while the two derived relators know their own header words. The
 * report in turn uses a self-comparison, with diagnosis switched off so that the two do not call
 * each other without end.
 */
#include "vqc_Relator.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ebs_Init.h"
#include "vfh_Fermi.h"

namespace
{
	const char* const relInitSigG = "void dqc_Relator::init() const";
	const char* const advInitSigG = "void vqc_AdvancedRelator::init()";
	const char* const relArrSimSigG = "virtual float vqc_Relator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const";
	const char* const advArrSimSigG = "virtual float vqc_AdvancedRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const";

	/** the quanta of two 4-bit words, centred and multiplied pairwise, summed */
	inline int32 wordProduct4( uint32 aA, uint32 bA )
	{
		int32 sL = 0;
		for( int32 jL = 0; jL < 8; jL++ )
		{
			// Doubling keeps the centring in integers: the levels 0 ... 15 have their middle at
			// 7.5, and 2 * x - 15 runs from -15 to 15. Each product is thus four times the true
			// one, which rawSim undoes with its factor 0.25. A word sums to at most 8 * 225 =
			// 1800.
			const int32 xL = int32( ( aA >> ( 4 * jL ) ) & 15u );
			const int32 yL = int32( ( bA >> ( 4 * jL ) ) & 15u );
			sL += ( 2 * xL - 15 ) * ( 2 * yL - 15 );
		}
		return sL;
	}

	// Gives an empty text for a null string, since the result is passed on to a %s conversion.
	const char* textOf( const ebs_String& stringA )
	{
		const char* pL = stringA;
		return pL != nullptr ? pL : "";
	}

	// Reads the bits of a header word as a float; copying them avoids accessing a uint32 through a
	// float pointer.
	float wordFloat( uint32 wA )
	{
		float fL;
		std::memcpy( &fL, &wA, 4 );
		return fL;
	}

	std::string format( const char* formatA, ... ) __attribute__( ( format( printf, 1, 2 ) ) );
	// Text beyond 511 characters is cut off, as vsnprintf stays within the buffer and ends it with
	// a zero.
	std::string format( const char* formatA, ... )
	{
		char bufL[ 512 ];
		va_list argsL;
		va_start( argsL, formatA );
		std::vsnprintf( bufL, sizeof( bufL ), formatA, argsL );
		va_end( argsL );
		return bufL;
	}

	/** the checksum test on a template of at most sizeA words (-1: size unknown) */
	bool checksumOk( const uint32* arrA, int32 sizeA )
	{
		// Word 0 holds the template size in bytes, so shifting by 2 gives words. The claim is
		// compared with the given size first because evc_checkSum receives no size of its own; an
		// array without words is refused before word 0 is touched.
		if( sizeA >= 0 && ( sizeA < 1 || int64( arrA[ 0 ] >> 2 ) > sizeA ) ) return false;
		return evc_checkSum( arrA );
	}

	// Labels go into text streams alone. Elsewhere the bare values follow each other, so the order
	// of the write calls is the format and the read calls must repeat it.
	template< class FieldA > void writeField( esm_OutStream& outA, const char* labelA, const FieldA& valueA )
	{
		if( outA.isText() ) outA.write( labelA );
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}

	void writeObjectField( esm_OutStream& outA, const char* labelA, const ebs_Object& objectA )
	{
		if( outA.isText() ) outA.write( labelA );
		objectA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	void writeRefField( esm_OutStream& outA, const char* labelA, const ebs_ObjectRef& refA )
	{
		if( outA.isText() ) outA.write( labelA );
		refA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class FieldA > void readField( esm_InStream& inA, const char* labelA, FieldA& valueA )
	{
		if( inA.isText() ) inA.expect( labelA );
		inA.read( valueA );
	}
}

// ---------------------------------------------------------------- shared part

void vqc_RelatorBase::copyCommon( const vqc_RelatorBase& relA )
{
	dataE = relA.dataE;
	trmThrArrE = relA.trmThrArrE;
	unbiasExpE = relA.unbiasExpE;
	groupFractionE = relA.groupFractionE;
	applyInternalDeltaE = relA.applyInternalDeltaE;
	simFactorE = relA.simFactorE;
	simDeltaE = relA.simDeltaE;
	logisticMapE = relA.logisticMapE;
	cueFormatIdE = relA.cueFormatIdE;
	// The weight table and the word counts are derived data and are not copied. The relator counts
	// as uninitialised until init has rebuilt them, which the assignments and reads do right after
	// their final copy.
	initE = false;
}

// Rebuilds the derived members from dataE, an object set with the weights at 0, the quantum's bit
// count at 1 and, if applyInternalDeltaE is set, the delta term at 2. Has to run again after any
// change to dataE, unbiasExpE, groupFractionE or applyInternalDeltaE, as the comparisons read just
// the derived values.
void vqc_RelatorBase::init( const char* sigA, bool advancedA )
{
	initE = false;
	weightsE.clear();
	wordsE = 0;
	fE = 0;
	deltaE = 0.0f;
	// an empty relator (as constructed) stays uninitialised
	if( dataE.isEmpty() ) return;
	initE = true;
	const ebs_Object* setObjL = dataE.ptr();
	if( !setObjL->isKindOf( ebs_classId( ebs_ObjectSet_ID ) ) ) { initE = false; throw ert_Error( "%s:\ndataE must be ebs_ObjectSet", sigA ); }
	const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *setObjL );
	try
	{
		if( !setL.contains( 0 ) || !setL.object( 0 ).isKindOf( ebs_classId( ebs_FloatArr_ID ) ) ) throw ert_Error( "%s:\nweight array missing", sigA );
		if( !setL.contains( 1 ) || !setL.object( 1 ).isKindOf( ebs_classId( ebs_IntObj_ID ) ) ) throw ert_Error( "%s:\nquantum exponent missing", sigA );
		const int32 bL = static_cast< const ebs_IntObj& >( setL.object( 1 ) ).valueE;
		if( advancedA && bL != 4 ) throw ert_Error( "%s:\nquantum exponent '%i' must be 4", sigA, bL );
		// a quantum wider than a word or without bits cannot be decoded
		if( bL < 1 || bL > 32 ) throw ert_Error( "%s:\nquantum exponent '%i' out of range 1 ... 32", sigA, bL );
		// the reduced weights of the last words exist only for 4-bit quanta
		if( bL != 4 && groupFractionE > 0.0f )
			throw ert_Error( "%s:\nquantum exponent '%i' allows no group fraction (%f)", sigA, bL, double( groupFractionE ) );
		// Written as a negated range test so that a NaN is refused too.
		if( !( groupFractionE >= 0.0f && groupFractionE <= 1.0f ) )
			throw ert_Error( "%s:\ngroup fraction %f out of range 0 ... 1", sigA, double( groupFractionE ) );
		if( applyInternalDeltaE )
		{
			if( !setL.contains( 2 ) || !setL.object( 2 ).isKindOf( ebs_classId( ebs_FloatObj_ID ) ) ) throw ert_Error( "%s:\ndelta term missing", sigA );
			deltaE = static_cast< const ebs_FloatObj& >( setL.object( 2 ) ).valueE;
		}
		const ebs_FloatArr& wArrL = static_cast< const ebs_FloatArr& >( setL.object( 0 ) );
		std::vector< float > wL( size_t( wArrL.size() ) );
		for( int32 iL = 0; iL < wArrL.size(); iL++ ) wL[ size_t( iL ) ] = wArrL[ iL ];
		if( !wL.empty() )
		{
			// Raises the weights to the power unbiasExpE and rescales them to their former mean,
			// so the exponent changes their spread but not their overall size. Weights 1 and 3
			// with exponent 2 become 1 and 9; the mean goes from 2 to 5, the ratio is 0.4, and the
			// result is 0.4 and 3.6 with mean 2 again.
			double m0L = 0.0;
			for( float fL : wL ) m0L += fL;
			m0L /= double( wL.size() );
			for( float& fL : wL ) fL = float( std::pow( double( fL ), double( unbiasExpE ) ) );
			double m1L = 0.0;
			for( float fL : wL ) m1L += fL;
			m1L /= double( wL.size() );
			const double rL = m0L / m1L;
			for( float& fL : wL ) fL = float( double( fL ) * rL );
		}
		bE = bL;
		kE = advancedA ? 8 : ( 32 / bL > 0 ? 32 / bL : 1 );
		wordsE = int32( wL.size() ) / kE;
		// The leading fE words keep a weight for each quantum, the rest share one per word. With
		// 20 words and a group fraction of 0.75, fE is 5 and 15 words are reduced. A fraction of 0
		// keeps all the weights.
		fE = int32( double( wordsE ) * ( 1.0 - double( groupFractionE ) ) );
		if( fE < wordsE )
		{
			// one weight per word from word F on: the word's first per-quantum weight
			for( int32 jL = 0; jL < wordsE - fE; jL++ ) wL[ size_t( kE * fE + jL ) ] = wL[ size_t( kE * ( fE + jL ) ) ];
			wL.resize( size_t( kE * fE + ( wordsE - fE ) ) );
		}
		weightsE = wL;
	}
	catch( ... )
	{
		// A half-built table must not be used, so any failure marks the relator uninitialised
		// before the exception travels on.
		initE = false;
		throw;
	}
}

// Weighted sum over wordsE words of 4-bit quanta, plus the internal delta. It checks nothing
// itself: callers make sure that init succeeded and that both arrays hold wordsE words.
float vqc_RelatorBase::rawSim( const uint32* data1A, const uint32* data2A ) const
{
	const float* wL = weightsE.data();
	double aL = 0.0;
	for( int32 iL = 0; iL < fE; iL++ )
	{
		const uint32 xL = data1A[ iL ], yL = data2A[ iL ];
		for( int32 jL = 0; jL < 8; jL++ )
		{
			const int32 pL = ( 2 * int32( ( xL >> ( 4 * jL ) ) & 15u ) - 15 ) * ( 2 * int32( ( yL >> ( 4 * jL ) ) & 15u ) - 15 );
			aL += double( float( pL ) * wL[ 8 * iL + jL ] );
		}
	}
	// the words with one weight each, in stages that may stop early
	const float* vL = wL + 8 * fE - fE;
	const int32 tL = trmThrArrE.size();
	int32 iL = fE;
	for( int32 sL = 0; sL < tL; sL++ )
	{
		// Stage ends double from one threshold to the next: with 40 words and 3 thresholds they
		// are 5, 10 and 20, and the loop after the stages covers the rest up to 40. A stage ending
		// at or before fE adds no words, yet its threshold is still tested. Large shifts are
		// replaced by 0 because shifting by 32 or more is undefined.
		const int32 endL = tL - sL >= 31 ? 0 : wordsE >> ( tL - sL );
		// vL is offset by 7 * fE, so it can be indexed by the word number: with fE = 5, vL[ 5 ] is
		// entry 40 of the table, the first single weight.
		for( ; iL < endL; iL++ ) aL += double( float( wordProduct4( data1A[ iL ], data2A[ iL ] ) ) * vL[ iL ] );
		// Stops with the partial sum once the cues look too unlike to go on. The threshold is
		// compared with the sum before the factor 0.25 and the delta, so trmThrArrE must be given
		// on that fourfold scale.
		if( aL < double( trmThrArrE[ sL ] ) ) return float( double( deltaE ) + 0.25 * aL );
	}
	for( ; iL < wordsE; iL++ ) aL += double( float( wordProduct4( data1A[ iL ], data2A[ iL ] ) ) * vL[ iL ] );
	return float( double( deltaE ) + 0.25 * aL );
}

// A raw value of 150 with norms 0.1 and 0.05, factor 2 and delta -0.5 gives -0.5 + 150 * 0.005 * 2
// = 1.
float vqc_RelatorBase::normSim( double rawA, float norm1A, float norm2A ) const
{
	const float nL = norm1A * norm2A;
	return float( double( simDeltaE ) + rawA * double( nL ) * double( simFactorE ) );
}

// Ends in an exception on every path. With diagnosis on, the first cue found inconsistent is
// reported in detail; if both pass, the caller's message is thrown.
void vqc_RelatorBase::refuse( const char* sigA, const char* messageA, const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA,
                              bool diagnoseA ) const
{
	if( diagnoseA )
	{
		ebs_String reportL;
		if( !isConsistent( arr1A, arr1SizeA, &reportL ) ) throw ert_Error( "%s:\nCue 1 has errors:\n%s\n", sigA, textOf( reportL ) );
		if( !isConsistent( arr2A, arr2SizeA, &reportL ) ) throw ert_Error( "%s:\nCue 2 has errors:\n%s\n", sigA, textOf( reportL ) );
	}
	throw ert_Error( "%s:\n%s", sigA, messageA );
}

// Guards every word access of the array comparisons, so it has to run before them. The order
// inside matters as well: pointers, then given sizes, then claimed sizes, then header words.
// sizeWordA is the index of the word with the quantum count, 4 in the plain and 7 in the exchange
// template.
void vqc_RelatorBase::checkPair( const char* sigA, const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA,
                                 int32 sizeWordA ) const
{
	if( !initE ) throw ert_Error( "%s:\nrelator was not initialized", sigA );
	if( arr1A == nullptr || arr2A == nullptr ) throw ert_Error( "%s:\nIncorrect cue formet", sigA );
	// the size checks come without a diagnosis: it may not read past the given sizes and would only
	// restate them
	if( arr1SizeA < 2 && arr2SizeA < 2 ) throw ert_Error( "%s:\nIncorrect cue formet", sigA );
	// a template must hold its header before any word of it is read
	if( arr1SizeA < 11 || arr2SizeA < 11 || int64( arr1A[ 0 ] >> 2 ) > arr1SizeA || int64( arr2A[ 0 ] >> 2 ) > arr2SizeA ||
	    ( arr1A[ 0 ] >> 2 ) < 11 || ( arr2A[ 0 ] >> 2 ) < 11 )
		throw ert_Error( "%s:\nCorrupt cue data", sigA );
	const uint32 cidL = cueClassId();
	if( arr1A[ 1 ] != cidL || arr2A[ 1 ] != cidL ) refuse( sigA, "Cue relates to different object", arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA );
	// The two format ids must agree even if this relator accepts any format; the value -1 in
	// cueFormatIdE switches off just the test after this one.
	if( arr1A[ 3 ] != arr2A[ 3 ] ) refuse( sigA, "Cues are not comparable", arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA );
	if( cueFormatIdE != -1 && int32( arr1A[ 3 ] ) != cueFormatIdE )
	{
		const std::string mL = format( "cue format id %i is not supported by this relator (%i expected)", int32( arr1A[ 3 ] ), cueFormatIdE );
		refuse( sigA, mL.c_str(), arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA );
	}
	if( arr1A[ sizeWordA ] != arr2A[ sizeWordA ] ) refuse( sigA, "Cues differ in size", arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA );
	// the relator reads its own number of data words from both templates
	if( int64( arr1A[ 0 ] >> 2 ) - 11 < wordsE || int64( arr2A[ 0 ] >> 2 ) - 11 < wordsE )
		refuse( sigA, "Cues differ in size", arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA );
}

// Variant for a bare pointer. The size -1 means unknown, so the reading is then bounded by what
// word 0 claims.
bool vqc_RelatorBase::isConsistent( const void* templatePtrA, ebs_String* reportPtrA ) const
{
	if( templatePtrA == nullptr )
	{
		if( reportPtrA != nullptr ) *reportPtrA = "Template pointer is NULL\n";
		return false;
	}
	return isConsistent( static_cast< const uint32* >( templatePtrA ), -1, reportPtrA );
}

// Counts errors in eL and collects a line of text for each instead of stopping at the first. The
// costly self-comparison runs if the header shows no error; three or more errors lead to a search
// for a shifted start instead.
bool vqc_RelatorBase::isConsistent( const uint32* arrA, int32 arrSizeA, ebs_String* reportPtrA ) const
{
	if( arrA == nullptr )
	{
		if( reportPtrA != nullptr ) *reportPtrA = "Template pointer is NULL\n";
		return false;
	}
	// the words that may be read: the given size, else what the template claims (else its header and one more word)
	const uint32 w0L = arrSizeA == 0 ? 0u : arrA[ 0 ];
	// The size is in bytes, so the accepted range of 128 to 32768 means 32 to 8192 whole words.
	const bool sizeOkL = w0L >= 128 && w0L <= 32768 && w0L % 4 == 0;
	const int64 limitL = arrSizeA >= 0 ? arrSizeA : ( sizeOkL ? int64( w0L / 4 ) : 12 );
	// Words outside the readable range come back as -1. The 64-bit type keeps that value distinct
	// from each possible word, 0xFFFFFFFF included, so a missing word fails the comparisons below.
	auto wordL = [ & ]( int32 iA ) -> int64 { return iA < limitL ? int64( arrA[ iA ] ) : -1; };
	std::string reportL;
	int32 eL = 0;
	if( !sizeOkL )
	{
		reportL += format( "Template header contains incorrect size value (%i).\n", int32( w0L ) );
		eL = 1;
	}
	// without a size the checksum is only taken over a plausible claimed size
	if( ( arrSizeA < 0 && !sizeOkL ) || !checksumOk( arrA, arrSizeA >= 0 ? arrSizeA : int32( w0L / 4 ) ) )
	{
		reportL += "Checksum test failed\n";
		eL++;
	}
	if( wordL( 1 ) != int64( cueClassId() ) )
	{
		reportL += format( "Class ID (%i) of cue is invalid\n", int32( wordL( 1 ) ) );
		eL++;
	}
	if( cueFormatIdE != -1 && wordL( 3 ) != int64( uint32( cueFormatIdE ) ) )
	{
		reportL += format( "Cue format id %i is not supported by this relator. Expected was %i\n", int32( wordL( 3 ) ), cueFormatIdE );
		eL++;
	}
	// Word 5 is the bit count in a plain template but a parity word in the exchange form, so
	// judging it is left to the derived class.
	headerTest( wordL( 5 ), reportL, eL );
	if( eL == 0 )
	{
		const int32 nL = int32( w0L / 4 );
		try
		{
			// Diagnosis must be off here: with it on, a refusal would call isConsistent again for
			// the same template.
			const float sL = arrSim( arrA, nL, arrA, nL, false );
			// The negated comparison also rejects a NaN, which a test for less than 0.99 would let
			// through.
			if( !( sL >= 0.99f ) ) reportL += format( "Self comparison similarity %f is too low\n", double( sL ) );
			if( !( sL >= 0.99f ) ) eL = 1;
		}
		catch( const ert_Error& errorA )
		{
			reportL += format( "Self comparison failed: %s\n", errorA.what() );
			eL = 1;
		}
	}
	else if( eL >= 3 )
	{
		// only offsets whose eleven words lie inside the words that may be read
		const unsigned char* bytesL = reinterpret_cast< const unsigned char* >( arrA );
		// Looks for the class id and format id at byte offsets 0 to 4, to tell a shifted template
		// from a damaged one.
		for( int32 oL = 0; oL <= 4; oL++ )
		{
			// Eleven header words take 44 bytes. When the size is unknown and implausible the
			// limit is 12 words = 48 bytes, which just admits offset 4.
			if( int64( oL ) + 44 > limitL * 4 ) break;
			uint32 w1L, w3L;
			// Copied bytewise because the address is not aligned for a uint32 at offsets 1 to 3.
			std::memcpy( &w1L, bytesL + oL + 4, 4 );
			std::memcpy( &w3L, bytesL + oL + 12, 4 );
			if( w1L == cueClassId() && ( cueFormatIdE == -1 || w3L == uint32( cueFormatIdE ) ) )
			{
				if( oL == 0 ) reportL += "Alignment test passed\n";
				else reportL += format( "Template appears to be misaligned. Alignment test discovered an offset of %i bytes\n", oL );
				break;
			}
		}
	}
	// Set on success too, so an earlier text in the caller's string is replaced by an empty one.
	if( reportPtrA != nullptr ) *reportPtrA = reportL.c_str();
	return eL == 0;
}

// ---------------------------------------------------------------- plain templates

const ebs_ClassId& vqc_Relator::classId() const { return vqc_cid( vqc_Relator_ID ); }

// The plain form allows other bit counts than 4, though then without a group fraction.
void vqc_Relator::init() { vqc_RelatorBase::init( relInitSigG, false ); }

vqc_Relator& vqc_Relator::operator=( const vqc_Relator& relA )
{
	if( &relA == this ) return *this;
	copyCommon( relA );
	imageStampFactorE = relA.imageStampFactorE;
	imageStampThrE = relA.imageStampThrE;
	// copyCommon has left the relator uninitialised, so the weight table is built anew from the
	// copied settings; an exception from unsuitable data reaches the caller of the assignment.
	init();
	return *this;
}

ebs_Object& vqc_Relator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vqc_Relator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vqc_Relator& >( objectA ) );
}

esm_OutStream& vqc_Relator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 102, true );
	writeRefField( outA, "data =                 ", dataE );
	writeObjectField( outA, "trm thr arr =          ", trmThrArrE );
	writeField( outA, "unbias exp =           ", unbiasExpE );
	writeField( outA, "group fraction =       ", groupFractionE );
	writeField( outA, "apply internal delta = ", applyInternalDeltaE );
	writeField( outA, "sim factor =           ", simFactorE );
	writeField( outA, "sim delta =            ", simDeltaE );
	writeField( outA, "logistic map =         ", logisticMapE );
	writeField( outA, "image stamp factor =   ", imageStampFactorE );
	writeField( outA, "image stamp thr =      ", imageStampThrE );
	writeField( outA, "cue format id =        ", cueFormatIdE );
	return outA;
}

esm_InStream& vqc_Relator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// Version 101 added the image stamp threshold and version 102 the internal delta flag. Fields
	// lacking in an older stream keep the defaults of the local relator.
	const int32 versionL = ebs_version( inA, classId(), 102, true );
	vqc_Relator relL;
	if( inA.isText() ) inA.expect( "data =" );
	relL.dataE.read( inA );
	if( inA.isText() ) inA.expect( "trm thr arr =" );
	relL.trmThrArrE.read( inA );
	readField( inA, "unbias exp =", relL.unbiasExpE );
	readField( inA, "group fraction =", relL.groupFractionE );
	if( versionL >= 102 ) readField( inA, "apply internal delta =", relL.applyInternalDeltaE );
	readField( inA, "sim factor =", relL.simFactorE );
	readField( inA, "sim delta =", relL.simDeltaE );
	readField( inA, "logistic map =", relL.logisticMapE );
	readField( inA, "image stamp factor =", relL.imageStampFactorE );
	if( versionL >= 101 ) readField( inA, "image stamp thr =", relL.imageStampThrE );
	readField( inA, "cue format id =", relL.cueFormatIdE );
	// Settings are taken over after the whole stream has been parsed, so a parse error leaves the
	// present ones alone. If init then throws, the new settings stay and the relator is
	// uninitialised.
	copyCommon( relL );
	imageStampFactorE = relL.imageStampFactorE;
	imageStampThrE = relL.imageStampThrE;
	init();
	return inA;
}

bool vqc_Relator::acceptsCue1( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( vqc_Cue_ID ); }

bool vqc_Relator::acceptsCue2( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( vqc_Cue_ID ); }

// Uses the staged 4-bit sum where it can; other bit counts go through a plain loop without early
// stops. Both ways include the delta.
double vqc_Relator::rawWords( const uint32* data1A, const uint32* data2A ) const
{
	if( bE == 4 ) return double( vqc_RelatorBase::rawSim( data1A, data2A ) );
	// Middle of the level range: 7.5 for 4 bits and 1.5 for 2 bits, so levels 0 ... 3 become -1.5
	// ... 1.5. These values are not doubled, hence no factor 0.25 at the end.
	const double cL = std::ldexp( 1.0, bE - 1 ) - 0.5;
	// Shifting a 32-bit value by 32 is undefined, so a quantum of a full word gets its mask
	// directly.
	const uint32 maskL = bE >= 32 ? 0xFFFFFFFFu : ( 1u << bE ) - 1u;
	double aL = 0.0;
	for( int32 iL = 0; iL < wordsE; iL++ )
	{
		for( int32 jL = 0; jL < kE; jL++ )
		{
			const float xL = float( double( ( data1A[ iL ] >> ( jL * bE ) ) & maskL ) - cL );
			const float yL = float( double( ( data2A[ iL ] >> ( jL * bE ) ) & maskL ) - cL );
			aL += double( xL * yL * weightsE[ size_t( kE * iL + jL ) ] );
		}
	}
	return aL + double( deltaE );
}

// Works on bare quanta without header or inverse norm, which lets the cue creator call it before
// the norm exists. Cues may be longer than the weight table; the surplus words are ignored.
float vqc_Relator::rawSim( const vqc_Cue& cue1A, const vqc_Cue& cue2A ) const
{
	const char* sigL = "float vqc_Relator::rawSim( const vqc_Cue& cue1A, const vqc_Cue& cue2A ) const";
	if( !initE ) throw ert_Error( "%s:\nrelator was not initialized", sigL );
	if( cue1A.dataE.size() < wordsE || cue2A.dataE.size() < wordsE ) throw ert_Error( "%s:\nCues differ in size", sigL );
	return float( rawWords( reinterpret_cast< const uint32* >( cue1A.dataE.data() ), reinterpret_cast< const uint32* >( cue2A.dataE.data() ) ) );
}

float vqc_Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vqc_Relator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	if( !initE ) throw ert_Error( "%s:\nrelator was not initialized", sigL );
	if( !cue1A.isKindOf( vqc_cid( vqc_Cue_ID ) ) ) throw ert_Error( "%s:\ncue1A (%s) is not vqc_Cue", sigL, cue1A.classId().nameE );
	if( !cue2A.isKindOf( vqc_cid( vqc_Cue_ID ) ) ) throw ert_Error( "%s:\ncue2A (%s) is not vqc_Cue", sigL, cue2A.classId().nameE );
	const vqc_Cue& c1L = static_cast< const vqc_Cue& >( cue1A );
	const vqc_Cue& c2L = static_cast< const vqc_Cue& >( cue2A );
	float vL = normSim( double( rawSim( c1L, c2L ) ), c1L.invNormE, c2L.invNormE );
	if( logisticMapE )
	{
		vL = vfh_fermi( vL );
		// Cues with the same image stamp have a value below the threshold scaled: 0.3 with
		// threshold 0.4 and factor 0.5 becomes 0.15. Stamps still at their default 0 compare equal
		// as well.
		if( c1L.imageStampE == c2L.imageStampE && vL < imageStampThrE ) vL *= imageStampFactorE;
	}
	return vL;
}

// Compares two exported templates without building cue objects. Word 5 is the bit count, word 7
// the inverse norm, word 8 the image stamp, and the quanta start at word 11.
float vqc_Relator::arrSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA ) const
{
	checkPair( relArrSimSigG, arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA, 4 );
	if( int32( arr1A[ 5 ] ) != bE || int32( arr2A[ 5 ] ) != bE )
		refuse( relArrSimSigG, "Cues have improper quantum exponent", arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA );
	float vL = normSim( rawWords( arr1A + 11, arr2A + 11 ), wordFloat( arr1A[ 7 ] ), wordFloat( arr2A[ 7 ] ) );
	if( logisticMapE )
	{
		vL = vfh_fermi( vL );
		if( arr1A[ 8 ] == arr2A[ 8 ] ) vL *= imageStampFactorE;
		// The stamp factor is a free setting and can push the value out of range, so the clamp has
		// to follow it.
		vL = vL < 0.0f ? 0.0f : ( vL > 1.0f ? 1.0f : vL );
	}
	return vL;
}

float vqc_Relator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	return arrSim( arr1A, arr1SizeA, arr2A, arr2SizeA, true );
}

// A word that could not be read arrives as -1 and is reported as an incorrect exponent.
void vqc_Relator::headerTest( int64 word5A, std::string& reportA, int32& errorsA ) const
{
	if( word5A != int64( bE ) )
	{
		reportA += format( "Quantum exponent %i is incorrect. Expected was %i\n", int32( word5A ), bE );
		errorsA++;
	}
}

uint32 vqc_Relator::imageStamp( const evc_Cue& cueA ) const
{
	if( !cueA.isKindOf( vqc_cid( vqc_Cue_ID ) ) ) throw ert_Error( "%s:\ninput cue is not vqc_Cue", "uint32 vqc_Relator::imageStamp( const evc_Cue& cueA ) const" );
	return static_cast< const vqc_Cue& >( cueA ).imageStampE;
}

// Nine words are enough because word 8 is the last one read. Unlike the overload for cue objects,
// this one demands the exact class id.
uint32 vqc_Relator::imageStamp( const uint32* arr1A, int32 arr1SizeA ) const
{
	if( arr1A == nullptr || arr1SizeA < 9 || arr1A[ 1 ] != vqc_Cue_ID )
		throw ert_Error( "%s:\ninput cue is not vqc_Cue", "uint32 imageStamp( const uint32* arr1A, int32 arr1SizeA ) const" );
	return arr1A[ 8 ];
}

// Reports a status from templateStatus, which takes the words as const; no correction is made
// here.
int32 vqc_Relator::repair( void* templatePtrA, int32 sizeInBytesA ) const
{
	return templateStatus( static_cast< const uint32* >( templatePtrA ), sizeInBytesA / 4 );
}

int32 vqc_Relator::repair( void* templatePtrA ) const
{
	if( templatePtrA == nullptr ) return 10;
	// Word 0 supplies the size in bytes. Masking the top bit keeps the conversion to int32 from
	// turning negative.
	return repair( templatePtrA, int32( static_cast< const uint32* >( templatePtrA )[ 0 ] & 0x7FFFFFFFu ) );
}

// ---------------------------------------------------------------- exchange templates

const ebs_ClassId& vqc_AdvancedRelator::classId() const { return vqc_cid( vqc_AdvancedRelator_ID ); }

// The exchange form is fixed to 4 bits, so init refuses any other exponent and counts eight quanta
// to a word.
void vqc_AdvancedRelator::init() { vqc_RelatorBase::init( advInitSigG, true ); }

vqc_AdvancedRelator& vqc_AdvancedRelator::operator=( const vqc_AdvancedRelator& relA )
{
	if( &relA == this ) return *this;
	copyCommon( relA );
	init();
	return *this;
}

// Also accepts a plain relator, taking the shared settings and dropping the two for image stamps.
// Its data must use 4-bit quanta, or init throws after the copy.
ebs_Object& vqc_AdvancedRelator::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vqc_AdvancedRelator& >( objectA ) );
	if( objectA.isKindOf( vqc_cid( vqc_Relator_ID ) ) )
	{
		copyCommon( static_cast< const vqc_Relator& >( objectA ) );
		init();
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& vqc_AdvancedRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

esm_OutStream& vqc_AdvancedRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// The braces exist in text streams alone; read needs the closing one to know where its list of
	// labelled fields ends.
	if( outA.isText() ) outA.write( "{\n" );
	writeRefField( outA, "  data =                 ", dataE );
	writeObjectField( outA, "  trm thr arr =          ", trmThrArrE );
	writeField( outA, "  unbias exp =           ", unbiasExpE );
	writeField( outA, "  group fraction =       ", groupFractionE );
	writeField( outA, "  apply internal delta = ", applyInternalDeltaE );
	writeField( outA, "  sim factor =           ", simFactorE );
	writeField( outA, "  sim delta =            ", simDeltaE );
	writeField( outA, "  logistic map =         ", logisticMapE );
	writeField( outA, "  cue format id =        ", cueFormatIdE );
	if( outA.isText() ) outA.write( "}\n" );
	return outA;
}

esm_InStream& vqc_AdvancedRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vqc_AdvancedRelator relL;
	// Starting from the present settings lets a text stream name just the fields it wants to
	// change; the others keep their values.
	relL.copyCommon( *this );
	if( inA.isText() )
	{
		inA.expect( "{" );
		for( ;; )
		{
			// Text fields may come in any order and may repeat, in which case the last one counts.
			// Text matching no label ends in the exception below, before this relator's settings
			// are changed.
			if( inA.tryRead( "}" ) ) break;
			if( inA.tryRead( "data" ) ) { inA.expect( "=" ); relL.dataE.read( inA ); continue; }
			if( inA.tryRead( "trm thr arr" ) ) { inA.expect( "=" ); relL.trmThrArrE.read( inA ); continue; }
			if( inA.tryRead( "unbias exp" ) ) { inA.expect( "=" ); inA.read( relL.unbiasExpE ); continue; }
			if( inA.tryRead( "group fraction" ) ) { inA.expect( "=" ); inA.read( relL.groupFractionE ); continue; }
			if( inA.tryRead( "apply internal delta" ) ) { inA.expect( "=" ); inA.read( relL.applyInternalDeltaE ); continue; }
			if( inA.tryRead( "sim factor" ) ) { inA.expect( "=" ); inA.read( relL.simFactorE ); continue; }
			if( inA.tryRead( "sim delta" ) ) { inA.expect( "=" ); inA.read( relL.simDeltaE ); continue; }
			if( inA.tryRead( "logistic map" ) ) { inA.expect( "=" ); inA.read( relL.logisticMapE ); continue; }
			if( inA.tryRead( "cue format id" ) ) { inA.expect( "=" ); inA.read( relL.cueFormatIdE ); continue; }
			throw ert_Error( "esm_InStream& vqc_AdvancedRelator::read( esm_InStream& inA ):\n'}' expected" );
		}
	}
	else
	{
		// Without labels all nine fields must be present, in the order in which write puts them.
		relL.dataE.read( inA );
		relL.trmThrArrE.read( inA );
		inA.read( relL.unbiasExpE );
		inA.read( relL.groupFractionE );
		inA.read( relL.applyInternalDeltaE );
		inA.read( relL.simFactorE );
		inA.read( relL.simDeltaE );
		inA.read( relL.logisticMapE );
		inA.read( relL.cueFormatIdE );
	}
	copyCommon( relL );
	init();
	return inA;
}

float vqc_AdvancedRelator::rawSim( const vqc_AdvancedCue& cue1A, const vqc_AdvancedCue& cue2A ) const
{
	const char* sigL = "float vqc_AdvancedRelator::rawSim( const vqc_AdvancedCue& cue1A, const vqc_AdvancedCue& cue2A ) const";
	if( !initE ) throw ert_Error( "%s:\nrelator was not initialized", sigL );
	// The word count is signed, so an empty cue gives -11 and is refused too.
	if( cue1A.words() - 11 < wordsE || cue2A.words() - 11 < wordsE ) throw ert_Error( "%s:\nCues differ in size", sigL );
	return vqc_RelatorBase::rawSim( cue1A.wordData() + 11, cue2A.wordData() + 11 );
}

float vqc_AdvancedRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const
{
	const char* sigL = "float vqc_AdvancedRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const";
	if( !initE ) throw ert_Error( "%s:\nrelator was not initialized", sigL );
	if( !cue1A.isKindOf( vqc_cid( vqc_AdvancedCue_ID ) ) ) throw ert_Error( "%s:\ncue1A (%s) is not vqc_AdvancedCue", sigL, cue1A.classId().nameE );
	if( !cue2A.isKindOf( vqc_cid( vqc_AdvancedCue_ID ) ) ) throw ert_Error( "%s:\ncue2A (%s) is not vqc_AdvancedCue", sigL, cue2A.classId().nameE );
	const vqc_AdvancedCue& c1L = static_cast< const vqc_AdvancedCue& >( cue1A );
	const vqc_AdvancedCue& c2L = static_cast< const vqc_AdvancedCue& >( cue2A );
	// Goes through the array form, so the header checks and the diagnosis apply to cue objects as
	// well.
	return sim( c1L.wordData(), c1L.words(), c2L.wordData(), c2L.words() );
}

float vqc_AdvancedRelator::arrSim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA, bool diagnoseA ) const
{
	checkPair( advArrSimSigG, arr1A, arr1SizeA, arr2A, arr2SizeA, diagnoseA, 7 );
	// Here the inverse norm is in word 8, not in word 7 as in the plain template.
	float vL = normSim( double( vqc_RelatorBase::rawSim( arr1A + 11, arr2A + 11 ) ), wordFloat( arr1A[ 8 ] ), wordFloat( arr2A[ 8 ] ) );
	if( logisticMapE )
	{
		vL = vfh_fermi( vL );
		vL = vL < 0.0f ? 0.0f : ( vL > 1.0f ? 1.0f : vL );
	}
	return vL;
}

float vqc_AdvancedRelator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const
{
	return arrSim( arr1A, arr1SizeA, arr2A, arr2SizeA, true );
}

// Corrects a single flipped bit in place. Codes 0 to 3 come from the Hamming repair; 4 to 7 are
// added here for a size not divisible by 4, fewer than 11 words, more than 100000 words and a
// wrong class id, so the two groups do not overlap.
int32 vqc_AdvancedRelator::repair( void* templatePtrA, int32 sizeInBytesA ) const
{
	if( templatePtrA == nullptr ) throw ert_Error( "%s:\ntemplatePtrA == NULL", "int32 vqc_AdvancedRelator::repair( void* templatePtrA, int32 sizeInBytesA ) const" );
	if( sizeInBytesA % 4 != 0 ) return 4;
	const int32 nL = sizeInBytesA / 4;
	if( nL < 11 ) return 5;
	if( nL > 100000 ) return 6;
	uint32* wL = static_cast< uint32* >( templatePtrA );
	if( wL[ 1 ] != vqc_AdvancedCue_ID ) return 7;
	// Words 4 and 5 hold the parity and its negation; they must be the positions used when the
	// template was set up.
	return vqc_hammingRepair( wL, nL, 4, 5 );
}

int32 vqc_AdvancedRelator::repair( void* templatePtrA ) const
{
	// Passing the null on lets the other overload throw its exception, whereas the plain relator
	// answers a null with code 10.
	if( templatePtrA == nullptr ) return repair( templatePtrA, 0 );
	return repair( templatePtrA, int32( static_cast< const uint32* >( templatePtrA )[ 0 ] & 0x7FFFFFFFu ) );
}
