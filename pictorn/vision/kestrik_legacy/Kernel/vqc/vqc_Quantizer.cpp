/*
 * Converts a float vector into packed levels of a few bits each. The vector first goes through the
 * optional vector map into the scratch member workVecE, which map overwrites although it is const.
 * Each quantum then takes one element through idxArrE and is ranked against its own run of
 * thresholds in thrArrE. Bit count, index list and threshold list therefore have to fit together,
 * and map checks this before it writes a level.
 */
#include "vqc_Quantizer.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "ets_VectorMap.h"

namespace
{
	const char* const mapSigG = "void vqc_Quantizer::map( const ets_FloatVec& fVecA, vqc_Cue& cueA ) const";
	const char* const readSigG = "esm_InStream& vqc_Quantizer::read( esm_InStream& inA )";
}

const ebs_ClassId& vqc_Quantizer::classId() const { return vqc_cid( vqc_Quantizer_ID ); }

// The scratch vector is left out, since map refills it before reading it.
vqc_Quantizer& vqc_Quantizer::operator=( const vqc_Quantizer& qtzA )
{
	if( &qtzA == this ) return *this;
	vecMapE = qtzA.vecMapE;
	qtmExpE = qtzA.qtmExpE;
	idxArrE = qtzA.idxArrE;
	thrArrE = qtzA.thrArrE;
	return *this;
}

ebs_Object& vqc_Quantizer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vqc_Quantizer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vqc_Quantizer& >( objectA ) );
}

esm_OutStream& vqc_Quantizer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "vec map = " );
	vecMapE.write( outA );
	if( outA.isText() ) outA.write( "\nqtm exp = " );
	outA.write( qtmExpE );
	if( outA.isText() ) outA.write( "\nidx arr = " );
	idxArrE.write( outA );
	if( outA.isText() ) outA.write( "\nthr arr = " );
	thrArrE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vqc_Quantizer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vqc_Quantizer qtzL;
	if( inA.isText() ) inA.expect( "vec map =" );
	qtzL.vecMapE.read( inA );
	if( inA.isText() ) inA.expect( "qtm exp =" );
	inA.read( qtzL.qtmExpE );
	if( inA.isText() ) inA.expect( "idx arr =" );
	qtzL.idxArrE.read( inA );
	if( inA.isText() ) inA.expect( "thr arr =" );
	qtzL.thrArrE.read( inA );
	// 0 is the setting of a quantiser not yet configured (map refuses it)
	if( qtzL.qtmExpE < 0 || qtzL.qtmExpE > 31 ) throw ert_Error( "%s:\nqtm exp (%i) out of range 1 ... 31", readSigG, qtzL.qtmExpE );
	if( !qtzL.vecMapE.isEmpty() && !qtzL.vecMapE.ptr()->isKindOf( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nvec map (%s) is not ets_VectorMap", readSigG, qtzL.vecMapE.ptr()->classId().nameE );
	// Just the lower bound can be tested here; the upper one depends on the length of the mapped
	// vector and is tested in map.
	for( int32 kL = 0; kL < qtzL.idxArrE.size(); kL++ )
		if( qtzL.idxArrE[ kL ] < 0 ) throw ert_Error( "%s:\nidx arr [%i] = %i is negative", readSigG, kL, qtzL.idxArrE[ kL ] );
	operator=( qtzL );
	return inA;
}

// Binary search with one comparison per bit, which needs ascending thresholds. With 2 bits,
// thresholds 1, 2, 3 and xA = 2.5 the level starts at 3, stays there as 2.5 is not below 2, then
// drops to 2 as 2.5 is below 3. A NaN fails each comparison and gets the top level.
uint32 vqc_Quantizer::level( float xA, const float* thrA, int32 bitsA )
{
	int32 levelL = ( 1 << bitsA ) - 1;
	for( int32 stepL = 1 << ( bitsA - 1 ); stepL > 0; stepL >>= 1 )
		if( xA < thrA[ levelL - stepL ] ) levelL -= stepL;
	return uint32( levelL );
}

void vqc_Quantizer::map( const ets_FloatVec& fVecA, vqc_Cue& cueA ) const
{
	const int32 bL = qtmExpE;
	// a quantum needs at least one bit and must leave its thresholds countable
	if( bL < 1 || bL > 31 ) throw ert_Error( "%s:\nqtm exp (%i) out of range 1 ... 31", mapSigG, bL );
	if( vecMapE.isEmpty() )
	{
		workVecE = fVecA;
	}
	else
	{
		const ebs_Object* mapL = vecMapE.ptr();
		if( !mapL->isKindOf( ets_classIdArrG[ ets_VectorMap_ID & 0xFFF ] ) )
			throw ert_Error( "%s:\nvec map (%s) is not ets_VectorMap", mapSigG, mapL->classId().nameE );
		static_cast< const ets_VectorMap* >( mapL )->map( fVecA, workVecE );
	}
	const int32 nL = idxArrE.size();
	const int32 pL = 32 / bL;
	const int64 thrPerL = ( int64( 1 ) << bL ) - 1;
	cueA.bitsE = bL;
	cueA.packSizeE = pL;
	cueA.sizeE = nL;
	// Rounds up to whole words: 10 quanta of 4 bits, 8 to a word, need ( 10 + 7 ) / 8 = 2 words.
	// They are zeroed next because the levels are merged in with OR.
	cueA.dataE.size( ( nL + pL - 1 ) / pL );
	for( int32 iL = 0; iL < cueA.dataE.size(); iL++ ) cueA.dataE[ iL ] = 0;
	// An empty vector yields a cue of full size with all levels 0, before thresholds or indices
	// are looked at.
	if( workVecE.size() == 0 ) return;
	if( int64( thrArrE.size() ) < int64( nL ) * thrPerL ) throw ert_Error( "%s:\nthrArrE has incorrect size", mapSigG );
	for( int32 kL = 0; kL < nL; kL++ )
	{
		const int32 idxL = idxArrE[ kL ];
		if( idxL < 0 || idxL >= workVecE.size() )
			throw ert_Error( "%s:\nidx arr [%i] = %i lies outside the mapped vector of %i elements", mapSigG, kL, idxL, workVecE.size() );
	}
	uint32* dataL = reinterpret_cast< uint32* >( cueA.dataE.data() );
	for( int32 kL = 0; kL < nL; kL++ )
	{
		const uint32 qL = level( workVecE[ idxArrE[ kL ] ], thrArrE.data() + int64( kL ) * thrPerL, bL );
		// Quanta fill a word from its low bits upwards: with 4 bits, quantum 9 goes to word 1,
		// shifted by 4.
		dataL[ kL / pL ] |= qL << ( ( kL % pL ) * bL );
	}
}
