/*
 * Arithmetic and conversion for float and double vectors, and a compact vector that stores its
 * values as signed codes of 2 to 16 bits. Sums and differences share one helper, which treats an
 * empty vector as zero of any length. For the compact form, create scales and packs the codes into
 * 16-bit words, code16 unpacks one of them, and the products and decode build on that. Bit width,
 * scale factor and words belong together: change one alone and the values are wrong.
 */
#include "ets_FloatVec.h"

#include <cmath>
#include "ebs_Init.h"
#include "ert_Functions.h"
#include "ets_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The low 12 bits of the id are the index in the class table.
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- float vector

ets_FloatVec::ets_FloatVec( const ets_FloatVec& vecA, int32 lengthA, int32 positionA )
{
	int32 nL = vecA.size();
	// Start and length are clamped to the source instead of throwing: from 10 elements, position 7
	// and length 5 give the last 3. A negative start becomes 0 and does not shorten the length.
	int32 posL = positionA < 0 ? 0 : ( positionA > nL ? nL : positionA );
	int32 lenL = lengthA < 0 ? 0 : ( lengthA > nL - posL ? nL - posL : lengthA );
	size( lenL );
	for( int32 iL = 0; iL < lenL; iL++ ) dataE[ iL ] = vecA[ posL + iL ];
}

const ebs_ClassId& ets_FloatVec::classId() const { return ets_cid( ets_FloatVec_ID ); }

ebs_Object& ets_FloatVec::operator=( const ebs_Object& objectA )
{
	// The element type of the source decides the conversion; a compact vector is unpacked straight
	// into this one. Any other class throws.
	if( objectA.isKindOf( ets_cid( ets_FloatVec_ID ) ) ) ebs_FloatArr::operator=( static_cast< const ebs_FloatArr& >( objectA ) );
	else if( objectA.isKindOf( ets_cid( ets_DoubleVec_ID ) ) ) assign( static_cast< const ebs_DoubleArr& >( objectA ) );
	else if( objectA.isKindOf( ets_cid( ets_ComplexVec_ID ) ) ) assign( static_cast< const ebs_ComplexArr& >( objectA ) );
	else if( objectA.isKindOf( ets_cid( ets_AbsPhaseVec_ID ) ) ) assign( static_cast< const ebs_AbsPhaseArr& >( objectA ) );
	else if( objectA.isKindOf( ets_cid( ets_CompactVec_ID ) ) ) static_cast< const ets_CompactVec& >( objectA ).decode( *this );
	else
		throw ert_Error( "ets_FloatVec& ets_FloatVec::operator=( const ebs_Object& objectA ): cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, "ets_FloatVec" );
	return *this;
}

namespace
{
	template< class V > V& ets_addSub( V& thisA, const V& argA, bool addA, const char* signatureA, const char* fmtA )
	{
		// An empty operand changes nothing, whatever the size of the other.
		if( argA.size() == 0 ) return thisA;
		if( thisA.size() == 0 )
		{
			// An empty target takes the size of the operand, so a sum can start from a default
			// vector. When subtracting, the copy is negated: {} minus (1, 2) is (-1, -2).
			thisA = argA;
			if( !addA ) for( int32 iL = 0; iL < thisA.size(); iL++ ) thisA[ iL ] = -thisA[ iL ];
			return thisA;
		}
		// Checked before the first element changes, so a mismatch leaves the target as it was. The
		// format needs the signature and then the two sizes, in this order.
		if( argA.size() != thisA.size() ) throw ert_Error( fmtA, signatureA, argA.size(), thisA.size() );
		for( int32 iL = 0; iL < thisA.size(); iL++ )
		{
			if( addA ) thisA[ iL ] += argA[ iL ];
			else thisA[ iL ] -= argA[ iL ];
		}
		return thisA;
	}
}

ets_FloatVec& ets_FloatVec::operator+=( const ets_FloatVec& floatVecA )
{
	// A vector added to itself goes through a copy, so the helper gets two separate objects. The
	// other operators with a vector operand do the same.
	if( &floatVecA == this ) { ets_FloatVec copyL( floatVecA ); return operator+=( copyL ); }
	return ets_addSub( *this, floatVecA, true, "ets_FloatVec& ets_FloatVec::operator+=( const ets_FloatVec& floatVecA )", "%s:\nfloatVecA.sizeE (%i) != sizeE (%i)" );
}

ets_FloatVec& ets_FloatVec::operator-=( const ets_FloatVec& floatVecA )
{
	if( &floatVecA == this ) { ets_FloatVec copyL( floatVecA ); return operator-=( copyL ); }
	return ets_addSub( *this, floatVecA, false, "ets_FloatVec& ets_FloatVec::operator-=( const ets_FloatVec& floatVecA )", "%s:\nfloatVecA.sizeE (%i) != sizeE (%i)" );
}

ets_FloatVec& ets_FloatVec::operator*=( float sA )
{
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] *= sA;
	return *this;
}

ets_FloatVec& ets_FloatVec::normalize()
{
	float nL = std::sqrt( ebs_dotProduct( dataE, dataE, sizeE ) );
	// A zero vector has no direction and is left as it is; dividing would fill it with NaN. (3, 4)
	// has length 5 and becomes (0.6, 0.8).
	if( nL == 0.0f ) return *this;
	return operator*=( 1.0f / nL );
}

// ---------------------------------------------------------------- double, complex and magnitude/phase vectors

const ebs_ClassId& ets_DoubleVec::classId() const { return ets_cid( ets_DoubleVec_ID ); }
const ebs_ClassId& ets_ComplexVec::classId() const { return ets_cid( ets_ComplexVec_ID ); }
const ebs_ClassId& ets_AbsPhaseVec::classId() const { return ets_cid( ets_AbsPhaseVec_ID ); }

ebs_Object& ets_DoubleVec::operator=( const ebs_Object& objectA )
{
	// Only screens the class; the conversion is done by the base array. A compact vector is not
	// accepted here, unlike in ets_FloatVec.
	if( objectA.isKindOf( ets_cid( ets_DoubleVec_ID ) ) || objectA.isKindOf( ets_cid( ets_FloatVec_ID ) ) ||
	    objectA.isKindOf( ets_cid( ets_ComplexVec_ID ) ) || objectA.isKindOf( ets_cid( ets_AbsPhaseVec_ID ) ) )
		ebs_DoubleArr::operator=( objectA );
	else
		throw ert_Error( "ets_DoubleVec& ets_DoubleVec::operator=( const ebs_Object& objectA ): cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, "ets_DoubleVec" );
	return *this;
}

ets_DoubleVec& ets_DoubleVec::operator-=( const ets_DoubleVec& doubleVecA )
{
	if( &doubleVecA == this ) { ets_DoubleVec copyL( doubleVecA ); return operator-=( copyL ); }
	return ets_addSub( *this, doubleVecA, false, "ets_DoubleVec& ets_DoubleVec::operator-=( const ets_DoubleVec& doubleVecA )", "%s:\ndoubleVecA.sizeE (%i) != sizeE (%i)" );
}

ets_DoubleVec& ets_DoubleVec::operator*=( double sA )
{
	for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] *= sA;
	return *this;
}

ets_DoubleVec& ets_DoubleVec::normalize()
{
	double nL = std::sqrt( ebs_dotProduct( dataE, dataE, sizeE ) );
	if( nL == 0.0 ) return *this;
	return operator*=( 1.0 / nL );
}

// ---------------------------------------------------------------- compact vector

const ebs_ClassId& ets_CompactVec::classId() const { return ets_cid( ets_CompactVec_ID ); }

ets_CompactVec& ets_CompactVec::operator=( const ets_CompactVec& vecA )
{
	if( &vecA == this ) return *this;
	// The codes in dataArrE can be read only with the bit width and factor they were made with, so
	// the fields are copied as a set.
	sizeE = vecA.sizeE;
	bitsE = vecA.bitsE;
	bwdFactorE = vecA.bwdFactorE;
	dataArrE = vecA.dataArrE;
	return *this;
}

ebs_Object& ets_CompactVec::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_CompactVec_ID ) ) ) return operator=( static_cast< const ets_CompactVec& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_FloatVec_ID ) ) )
	{
		// Quantises with the bit width this vector already has, so the target and not the source
		// decides the precision.
		create( static_cast< const ets_FloatVec& >( objectA ), bitsE );
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& ets_CompactVec::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool ets_CompactVec::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ets_cid( ets_CompactVec_ID ) ) ) return false;
	const ets_CompactVec& oL = static_cast< const ets_CompactVec& >( objectA );
	return oL.sizeE == sizeE && oL.bitsE == bitsE && oL.bwdFactorE == bwdFactorE && oL.dataArrE.isEqual( dataArrE );
}

// Quantises symmetrically about 0 and packs the codes, lowest bits first. With 8 bits, (1, -0.5,
// 0.25) has peak 1 and scale 127, giving the codes 127, -64 and 32, packed as the words 0xC07F and
// 0x0020.
void ets_CompactVec::create( const ets_FloatVec& vecA, int32 bitsA )
{
	const char* sigL = "void ets_CompactVec::create( const ets_FloatVec& vecA, int32 bitsA )";
	if( bitsA > 16 || bitsA < 2 ) throw ert_Error( "%s\nbitsA > 16 or bitsA < 2 not supported", sigL );
	sizeE = vecA.size();
	bitsE = bitsA;
	float maxL = vecA.max();
	// Negated so that the larger of the two is the largest magnitude, whichever sign it has.
	float minL = -vecA.min();
	float aL = maxL > minL ? maxL : minL;
	// Largest code, 127 for 8 bits. The negative side uses the same limit, so the scale is equal
	// for both signs.
	float mL = float( ( 1 << ( bitsE - 1 ) ) - 1 );
	float fL = aL > 0.0f ? mL / aL : 1.0f;
	// Undoes the scaling for codes as code16 returns them, which are shifted up by 16 - bitsE. For
	// 8 bits and peak 1, code 127 reads as 32512, and 32512 / (127 * 256) is 1. An all-zero vector
	// gets factor 0, which avoids dividing by its peak.
	bwdFactorE = aL > 0.0f ? aL / ( mL * float( 1 << ( 16 - bitsE ) ) ) : 0.0f;
	// One word more than the full ones: three 8-bit codes need 24 / 16 + 1 = 2. When the codes
	// fill their words exactly, the last one stays 0. read tests for the same count.
	int32 wordsL = bitsE * sizeE / 16 + 1;
	dataArrE.size( wordsL );
	dataArrE.fill( 0 );
	uint32 accL = 0;
	int32 accBitsL = 0;
	int32 writtenL = 0;
	uint32 maskL = ( 1u << bitsE ) - 1u;
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		int32 qL = int32( std::lrint( fL * vecA[ iL ] ) );
		// The mask cuts off the sign extension, which would otherwise overwrite the codes above:
		// -64 enters as 0xC0. At most 15 bits are left over from before, so 16 more still fit in
		// 32.
		accL |= ( uint32( qL ) & maskL ) << accBitsL;
		accBitsL += bitsE;
		while( accBitsL >= 16 )
		{
			if( writtenL >= wordsL ) throw ert_Error( "%s\nConversion error", sigL );
			dataArrE[ writtenL++ ] = int16( uint16( accL & 0xFFFFu ) );
			accL >>= 16;
			accBitsL -= 16;
		}
	}
	// Writes the remaining bits, or the zero word when none remain, which brings the count to
	// wordsL.
	if( writtenL < wordsL ) dataArrE[ writtenL++ ] = int16( uint16( accL & 0xFFFFu ) );
	if( writtenL != wordsL ) throw ert_Error( "%s\nConversion error", sigL );
}

// Returns a code moved to the top of 16 bits, so its sign bit becomes the sign of the int16 and no
// separate sign extension is needed: 0xC0 with 8 bits becomes 0xC000, or -16384. indexA has to lie
// within 0 to sizeE - 1.
int16 ets_CompactVec::code16( int32 indexA ) const
{
	int32 bitL = indexA * bitsE;
	int32 wordL = bitL / 16;
	int32 shiftL = bitL % 16;
	uint32 rawL = uint16( dataArrE[ wordL ] );
	// A code may run into the next word: with 5 bits, index 3 starts at bit 15. The next word is
	// read only then, as the last code may lie in the last word.
	if( shiftL + bitsE > 16 ) rawL |= uint32( uint16( dataArrE[ wordL + 1 ] ) ) << 16;
	uint32 codeL = ( rawL >> shiftL ) & ( ( 1u << bitsE ) - 1u );
	return int16( uint16( codeL << ( 16 - bitsE ) ) );
}

void ets_CompactVec::decode( ets_FloatVec& vecA ) const
{
	vecA.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) vecA[ iL ] = value( iL );
}

float ets_CompactVec::operator*( const ets_CompactVec& vecA ) const
{
	if( vecA.sizeE != sizeE ) throw ert_Error( "%s:\nVectors have different size\n", "float ets_CompactVec::operator*( const ets_CompactVec& vecA )" );
	double sumL = 0.0;
	// Codes of different bit widths can be multiplied because code16 brings both to 16 bits. A
	// product is at most 2^30 in size and fits an int32; the sum runs in double.
	for( int32 iL = 0; iL < sizeE; iL++ ) sumL += double( int32( code16( iL ) ) * int32( vecA.code16( iL ) ) );
	// The two factors are the same for every element, so they are applied once to the sum.
	return float( sumL * double( bwdFactorE ) * double( vecA.bwdFactorE ) );
}

// Multiplies with plain floats without decoding first. xA has to point to at least sizeE values,
// as no length is passed.
float ets_CompactVec::dot( const float* xA ) const
{
	double sumL = 0.0;
	for( int32 iL = 0; iL < sizeE; iL++ ) sumL += double( float( code16( iL ) ) * xA[ iL ] );
	return float( sumL * double( bwdFactorE ) );
}

esm_OutStream& ets_CompactVec::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "size =       " ).write( sizeE ).write( "\n" );
		outA.write( "bits =       " ).write( bitsE ).write( "\n" );
		outA.write( "bwd factor = " ).write( bwdFactorE ).write( "\n" );
		outA.write( "data arr =   " );
		dataArrE.write( outA );
		outA.write( "\n" );
	}
	else
	{
		// The same fields in the same order as in text, without the labels.
		outA.write( sizeE ).write( bitsE ).write( bwdFactorE );
		dataArrE.write( outA );
	}
	return outA;
}

esm_InStream& ets_CompactVec::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "size =" );
	inA.read( sizeE );
	if( inA.isText() ) inA.expect( "bits =" );
	inA.read( bitsE );
	if( inA.isText() ) inA.expect( "bwd factor =" );
	inA.read( bwdFactorE );
	if( inA.isText() ) inA.expect( "data arr =" );
	dataArrE.read( inA );
	// the codes are read straight from the words: the layout must match
	bool emptyL = sizeE == 0 && dataArrE.size() == 0; // a vector never quantised
	// Wrong sizes would make code16 read outside the words. Size 3 with 8 bits must come with 2
	// words. The product is formed in 64 bits so that a large size cannot wrap round to a matching
	// count.
	if( !emptyL && ( bitsE < 2 || bitsE > 16 || sizeE < 0 || int64( dataArrE.size() ) != int64( bitsE ) * sizeE / 16 + 1 ) )
		inA.error( "esm_InStream& ets_CompactVec::read( esm_InStream& inA ): inconsistent data: size %i, bits %i, %i data words", sizeE, bitsE, dataArrE.size() );
	return inA;
}
