#include "vqc_Cue.h"

#include <cmath>
#include <cstring>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const char* const cueImportSigG = "int32 vqc_Cue::importArr( const uint32* arrA, int32 arrSizeA )";
	const char* const consistencySigG = "void vqc_AdvancedCue::checkConsistency() const";
	const char* const advancedAssignSigG = "ebs_Object& vqc_AdvancedCue::operator=( const ebs_Object& objectA )";

	/** the largest word count whose bit positions the parity word can hold */
	constexpr int32 maxParityWordsG = ( 1 << 25 ) - 1;

	inline uint32 bitParity( uint32 xA ) { return uint32( __builtin_parity( xA ) ); }

	uint32 wordSum( const uint32* dataA, int32 sizeA )
	{
		uint32 sL = 0;
		for( int32 iL = 0; iL < sizeA; iL++ ) sL += dataA[ iL ];
		return sL;
	}

	/** word 0 of a template as a word count, after checking the pointer and the given size */
	uint32 claimedWords( const uint32* arrA, int32 arrSizeA )
	{
		if( arrA == nullptr || arrSizeA < 1 ) throw ert_Error( "%s:\nCorrupt data", cueImportSigG );
		uint32 nL = arrA[ 0 ] / 4;
		if( uint64( nL ) > uint64( arrSizeA ) ) throw ert_Error( "%s:\nCorrupt data", cueImportSigG );
		return nL;
	}

	void checkExportRoom( const char* sigA, int32 requiredA, int32 arrSizeA )
	{
		if( arrSizeA < requiredA )
			throw ert_Error( "%s:\ninsufficient external cue-memory allocated\n%i bytes required\n%i bytes allocated\n",
			                 sigA, 4 * requiredA, int32( int64( 4 ) * arrSizeA ) );
	}

	/** the parity word a template carries, or -1 when both copies are unusable */
	int64 storedParity( const uint32* dataA, int32 posIdxA, int32 negIdxA )
	{
		uint32 c1L = dataA[ posIdxA ];
		uint32 c2L = 0u - dataA[ negIdxA ];
		if( c1L != c2L && bitParity( c1L ) == bitParity( c2L ) ) return -1;
		uint32 pL = bitParity( c1L ) == 0 ? c1L : c2L;
		if( bitParity( pL ) != 0 ) return -1;
		return int64( pL );
	}

	/** 0, 2 or 3 as the test reports them; 1 with the flipped position in outPosA */
	int32 hammingCheck( const uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA, uint32& outPosA, uint32& outParityA )
	{
		if( dataA == nullptr || posIdxA < 0 || posIdxA >= sizeA || negIdxA < 0 || negIdxA >= sizeA ) return 3;
		int64 pL = storedParity( dataA, posIdxA, negIdxA );
		if( pL < 0 ) return 2;
		uint32 eL = uint32( pL ) ^ vqc_hammingParity( dataA, sizeA, posIdxA, negIdxA );
		if( eL < 2 ) return 0;
		if( ( eL & 2 ) == 0 ) return 2;
		uint32 wordL = eL >> 7;
		if( wordL >= uint32( sizeA ) ) return 3;
		// a single flip never points into the parity words themselves
		if( wordL == uint32( posIdxA ) || wordL == uint32( negIdxA ) ) return 2;
		outPosA = eL >> 2;
		outParityA = uint32( pL );
		return 1;
	}
}

const ebs_ClassId& vqc_cid( uint32 idA ) { return vqc_classIdArrG[ idA & 0xFFF ]; }

void vqc_checksumSetup( uint32* dataA, int32 sizeA, int32 idxA )
{
	if( dataA == nullptr || idxA < 0 || idxA >= sizeA )
		throw ert_Error( "%s:\nidxA (%i) out of range [0, %i].\n", "void vqc_checksumSetup( uint32* dataA, int32 sizeA, int32 idxA )",
		                 idxA, sizeA - 1 );
	uint32 sL = wordSum( dataA, sizeA );
	dataA[ idxA ] = dataA[ idxA ] - 1u - sL;
}

uint32 vqc_hammingParity( const uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA )
{
	if( sizeA > maxParityWordsG )
		throw ert_Error( "%s:\nArray size (%i) too large for encoding",
		                 "uint32 vqc_hammingParity( const uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA )", sizeA );
	uint32 xorL = 0;     // XOR of all protected words
	uint32 indexL = 0;   // bit j: parity of the protected words whose index has bit j set
	for( int32 iL = 0; iL < sizeA; iL++ )
	{
		if( iL == posIdxA || iL == negIdxA ) continue;
		uint32 wL = dataA[ iL ];
		xorL ^= wL;
		if( bitParity( wL ) != 0 ) indexL ^= uint32( iL );
	}
	static const uint32 masksL[ 5 ] = { 0xAAAAAAAAu, 0xCCCCCCCCu, 0xF0F0F0F0u, 0xFF00FF00u, 0xFFFF0000u };
	uint32 sL = indexL << 5;
	for( int32 kL = 0; kL < 5; kL++ ) sL |= bitParity( xorL & masksL[ kL ] ) << kL;
	uint32 oL = bitParity( xorL );
	uint32 p1L = sL * 4 + oL * 2;
	return p1L + bitParity( p1L );
}

void vqc_hammingSetup( uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA )
{
	const char* sigL = "void vqc_hammingSetup( uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA )";
	if( dataA == nullptr || posIdxA < 0 || posIdxA >= sizeA ) throw ert_Error( "%s:\nposIdxA (%i) out of range [0, %i].\n", sigL, posIdxA, sizeA - 1 );
	if( negIdxA < 0 || negIdxA >= sizeA ) throw ert_Error( "%s:\nnegIdxA (%i) out of range [0, %i].\n", sigL, negIdxA, sizeA - 1 );
	uint32 pL = vqc_hammingParity( dataA, sizeA, posIdxA, negIdxA );
	dataA[ posIdxA ] = pL;
	dataA[ negIdxA ] = 0u - pL;
}

int32 vqc_hammingTest( const uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA )
{
	uint32 posL = 0, parityL = 0;
	return hammingCheck( dataA, sizeA, posIdxA, negIdxA, posL, parityL );
}

int32 vqc_hammingRepair( uint32* dataA, int32 sizeA, int32 posIdxA, int32 negIdxA )
{
	uint32 posL = 0, parityL = 0;
	int32 codeL = hammingCheck( dataA, sizeA, posIdxA, negIdxA, posL, parityL );
	if( codeL != 1 ) return codeL;
	dataA[ posL >> 5 ] ^= 1u << ( posL & 31 );
	if( dataA[ posIdxA ] != parityL ) dataA[ posIdxA ] = parityL;
	if( dataA[ negIdxA ] != 0u - parityL ) dataA[ negIdxA ] = 0u - parityL;
	return 1;
}

// ---------------------------------------------------------------- working cue

const ebs_ClassId& vqc_Cue::classId() const { return vqc_cid( vqc_Cue_ID ); }

vqc_Cue& vqc_Cue::operator=( const vqc_Cue& cueA )
{
	sizeE = cueA.sizeE;
	bitsE = cueA.bitsE;
	packSizeE = cueA.packSizeE;
	dataE = cueA.dataE;
	formatIdE = cueA.formatIdE;
	invNormE = cueA.invNormE;
	imageStampE = cueA.imageStampE;
	return *this;
}

ebs_Object& vqc_Cue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vqc_cid( vqc_Cue_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vqc_Cue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vqc_Cue& >( objectA ) );
}

void vqc_Cue::clear()
{
	vqc_Cue emptyL;
	operator=( emptyL );
}

uint32 vqc_Cue::quantum( int32 kA ) const
{
	if( kA < 0 || kA >= sizeE || packSizeE <= 0 || bitsE <= 0 || kA / packSizeE >= dataE.size() )
		throw ert_Error( "uint32 vqc_Cue::quantum( int32 kA ) const:\nindex %i out of range", kA );
	uint32 wL = uint32( dataE[ kA / packSizeE ] ) >> ( ( kA % packSizeE ) * bitsE );
	return bitsE >= 32 ? wL : wL & ( ( 1u << bitsE ) - 1u );
}

int32 vqc_Cue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	int32 nL = exportSize();
	checkExportRoom( "int32 vqc_Cue::exportArr( uint32* arrA, int32 arrSizeA ) const", nL, arrA == nullptr ? 0 : arrSizeA );
	std::memset( arrA, 0, size_t( nL ) * 4 );
	arrA[ 0 ] = uint32( 4 * nL );
	arrA[ 1 ] = vqc_Cue_ID;
	arrA[ 2 ] = 0;
	arrA[ 3 ] = uint32( formatIdE );
	arrA[ 4 ] = uint32( sizeE );
	arrA[ 5 ] = uint32( bitsE );
	arrA[ 6 ] = uint32( packSizeE );
	std::memcpy( &arrA[ 7 ], &invNormE, 4 );
	arrA[ 8 ] = imageStampE;
	arrA[ 9 ] = uint32( dataE.size() );
	if( dataE.size() > 0 ) std::memcpy( &arrA[ 11 ], dataE.data(), size_t( dataE.size() ) * 4 );
	vqc_checksumSetup( arrA, nL, 10 );
	return nL;
}

int32 vqc_Cue::importArr( const uint32* arrA, int32 arrSizeA )
{
	uint32 nL = claimedWords( arrA, arrSizeA );
	if( nL < 11 ) throw ert_Error( "%s:\nCorrupt data", cueImportSigG );
	if( wordSum( arrA, int32( nL ) ) != 0xFFFFFFFFu ) throw ert_Error( "%s:\nChecksum error", cueImportSigG );
	if( arrA[ 1 ] != vqc_Cue_ID ) throw ert_Error( "%s:\nFormat Error (Different object associated)", cueImportSigG );
	if( arrA[ 2 ] != 0 ) throw ert_Error( "%s:\nFormat Error (Unsupported export format number)", cueImportSigG );
	uint32 dL = nL - 11;
	int32 sizeL = int32( arrA[ 4 ] );
	int32 bitsL = int32( arrA[ 5 ] );
	int32 packL = int32( arrA[ 6 ] );
	if( arrA[ 9 ] != dL || bitsL < 1 || bitsL > 32 || packL != 32 / bitsL || sizeL < 0 || int64( sizeL ) > int64( dL ) * packL )
		throw ert_Error( "%s:\nCorrupt data", cueImportSigG );
	formatIdE = int32( arrA[ 3 ] );
	sizeE = sizeL;
	bitsE = bitsL;
	packSizeE = packL;
	std::memcpy( &invNormE, &arrA[ 7 ], 4 );
	imageStampE = arrA[ 8 ];
	dataE.size( int32( dL ) );
	if( dL > 0 ) std::memcpy( dataE.data(), &arrA[ 11 ], size_t( dL ) * 4 );
	return int32( nL );
}

esm_OutStream& vqc_Cue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "size =        " );
		outA.write( sizeE );
		outA.write( "\nbits =        " );
		outA.write( bitsE );
		outA.write( "\npack size =   " );
		outA.write( packSizeE );
		outA.write( "\ndata =        " );
		dataE.write( outA );
		outA.write( "\nformat id =   " );
		outA.write( formatIdE );
		outA.write( "\ninv norm =    " );
		outA.write( invNormE );
		outA.write( "\nimage stamp = " );
		outA.write( imageStampE );
		outA.write( "\n" );
		return outA;
	}
	outA.write( sizeE );
	outA.write( bitsE );
	outA.write( packSizeE );
	dataE.write( outA );
	outA.write( formatIdE );
	outA.write( invNormE );
	outA.write( imageStampE );
	return outA;
}

esm_InStream& vqc_Cue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vqc_Cue cueL;
	bool textL = inA.isText();
	if( textL ) inA.expect( "size =" );
	inA.read( cueL.sizeE );
	if( textL ) inA.expect( "bits =" );
	inA.read( cueL.bitsE );
	if( textL ) inA.expect( "pack size =" );
	inA.read( cueL.packSizeE );
	if( textL ) inA.expect( "data =" );
	cueL.dataE.read( inA );
	if( textL ) inA.expect( "format id =" );
	inA.read( cueL.formatIdE );
	if( textL ) inA.expect( "inv norm =" );
	inA.read( cueL.invNormE );
	if( textL ) inA.expect( "image stamp =" );
	inA.read( cueL.imageStampE );
	operator=( cueL );
	return inA;
}

// ---------------------------------------------------------------- exchange cue

const ebs_ClassId& vqc_AdvancedCue::classId() const { return vqc_cid( vqc_AdvancedCue_ID ); }

vqc_AdvancedCue& vqc_AdvancedCue::operator=( const vqc_AdvancedCue& cueA )
{
	dataE = cueA.dataE;
	return *this;
}

ebs_Object& vqc_AdvancedCue::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( vqc_cid( vqc_AdvancedCue_ID ) ) ) return operator=( static_cast< const vqc_AdvancedCue& >( objectA ) );
	if( !objectA.isKindOf( vqc_cid( vqc_Cue_ID ) ) ) ebs_throwCannotConvert( advancedAssignSigG, objectA, classId() );
	const vqc_Cue& cueL = static_cast< const vqc_Cue& >( objectA );
	if( cueL.bits() != 4 ) throw ert_Error( "%s:\ncueL.bits() == %i, 4 expected", advancedAssignSigG, cueL.bits() );
	if( cueL.size() < 0 || ( cueL.size() + 7 ) / 8 > cueL.dataE.size() )
		throw ert_Error( "%s:\ncue data (%i words) shorter than its size (%i)", advancedAssignSigG, cueL.dataE.size(), cueL.size() );
	vqc_AdvancedCue outL;
	outL.alloc( cueL.size() );
	uint32* wL = outL.wordData();
	wL[ 3 ] = uint32( cueL.formatId() );
	std::memcpy( &wL[ 8 ], &cueL.invNormE, 4 );
	if( cueL.size() > 0 ) std::memcpy( &wL[ headerWords ], cueL.dataE.data(), size_t( cueL.size() / 8 ) * 4 );
	outL.setupChecks();
	return operator=( outL );
}

int32 vqc_AdvancedCue::formatId() const { return dataE.size() > 3 ? dataE[ 3 ] : 0; }

float vqc_AdvancedCue::score() const
{
	if( dataE.size() <= 6 ) return -1.0f;
	return float( double( dataE[ 6 ] ) / 268435456.0 );
}

void vqc_AdvancedCue::score( float scoreA )
{
	if( dataE.size() <= 6 ) throw ert_Error( "void vqc_AdvancedCue::score( float scoreA ):\ncue is empty" );
	double vL = std::nearbyint( double( scoreA ) * 268435456.0 );
	if( !( vL >= -2147483648.0 ) ) vL = -2147483648.0;
	if( vL > 2147483647.0 ) vL = 2147483647.0;
	dataE[ 6 ] = int32( vL );
}

int32 vqc_AdvancedCue::cueSize() const { return dataE.size() > 7 ? dataE[ 7 ] : 0; }

uint32 vqc_AdvancedCue::quantum( int32 kA ) const
{
	if( kA < 0 || headerWords + kA / 8 >= dataE.size() )
		throw ert_Error( "uint32 vqc_AdvancedCue::quantum( int32 kA ) const:\nindex %i out of range", kA );
	return ( wordData()[ headerWords + kA / 8 ] >> ( 4 * ( kA % 8 ) ) ) & 15u;
}

void vqc_AdvancedCue::quantum( int32 kA, uint32 levelA )
{
	if( kA < 0 || headerWords + kA / 8 >= dataE.size() )
		throw ert_Error( "void vqc_AdvancedCue::quantum( int32 kA, uint32 levelA ):\nindex %i out of range", kA );
	uint32& wL = wordData()[ headerWords + kA / 8 ];
	uint32 shiftL = 4 * uint32( kA % 8 );
	wL = ( wL & ~( 15u << shiftL ) ) | ( ( levelA & 15u ) << shiftL );
}

float vqc_AdvancedCue::invNorm() const
{
	if( dataE.size() <= 8 ) return 1.0f;
	float fL;
	std::memcpy( &fL, &wordData()[ 8 ], 4 );
	return fL;
}

void vqc_AdvancedCue::invNorm( float invNormA )
{
	if( dataE.size() <= 8 ) throw ert_Error( "void vqc_AdvancedCue::invNorm( float invNormA ):\ncue is empty" );
	std::memcpy( &wordData()[ 8 ], &invNormA, 4 );
}

void vqc_AdvancedCue::formatId( int32 formatIdA )
{
	if( dataE.size() <= 3 ) throw ert_Error( "void vqc_AdvancedCue::formatId( int32 formatIdA ):\ncue is empty" );
	dataE[ 3 ] = formatIdA;
}

void vqc_AdvancedCue::alloc( int32 cueSizeA )
{
	if( cueSizeA < 0 || cueSizeA % 8 != 0 )
		throw ert_Error( "%s:\ncueSizeA (%i) must be mutiple of 8", "void vqc_AdvancedCue::alloc( int32 cueSizeA )", cueSizeA );
	int32 nL = cueSizeA / 8 + headerWords;
	dataE.size( nL );
	dataE.fill( 0 );
	uint32* wL = wordData();
	wL[ 0 ] = uint32( 4 * nL );
	wL[ 1 ] = classId().idE;
	wL[ 7 ] = uint32( cueSizeA );
	score( -1.0f );
}

void vqc_AdvancedCue::setupChecks()
{
	vqc_checksumSetup( wordData(), dataE.size(), 2 );
	vqc_hammingSetup( wordData(), dataE.size(), 4, 5 );
	checkConsistency();
}

void vqc_AdvancedCue::checkConsistency() const
{
	int32 nL = dataE.size();
	if( nL <= 10 ) throw ert_Error( "%s:\ncue is empty", consistencySigG );
	const uint32* wL = wordData();
	int32 codeL = vqc_hammingTest( wL, nL, 4, 5 );
	if( codeL == 1 ) throw ert_Error( "%s:\nCorrectable parity error.", consistencySigG );
	if( codeL == 2 ) throw ert_Error( "%s:\nDouble parity error.", consistencySigG );
	if( codeL != 0 ) throw ert_Error( "%s:\nHamming test error code '%i'", consistencySigG, codeL );
	if( wordSum( wL, nL ) != 0xFFFFFFFFu ) throw ert_Error( "%s:\nChecksum error.", consistencySigG );
	if( uint64( wL[ 0 ] ) != uint64( 4 ) * uint64( nL ) )
		throw ert_Error( "%s:\nIncorrect total size. (%i vs. %i)", consistencySigG, 4 * nL, int32( wL[ 0 ] ) );
	if( uint64( wL[ 7 ] ) + 88 != uint64( 8 ) * uint64( nL ) ) throw ert_Error( "%s:\nInconsistent size values.", consistencySigG );
}

int32 vqc_AdvancedCue::repair()
{
	return vqc_hammingRepair( wordData(), dataE.size(), 4, 5 );
}

int32 vqc_AdvancedCue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	int32 nL = dataE.size();
	checkExportRoom( "int32 vqc_AdvancedCue::exportArr( uint32* arrA, int32 arrSizeA ) const", nL, arrA == nullptr ? 0 : arrSizeA );
	if( nL > 0 ) std::memcpy( arrA, wordData(), size_t( nL ) * 4 );
	return nL;
}

int32 vqc_AdvancedCue::importArr( const uint32* arrA, int32 arrSizeA )
{
	uint32 nL = claimedWords( arrA, arrSizeA );
	dataE.size( int32( nL ) );
	if( nL > 0 ) std::memcpy( wordData(), arrA, size_t( nL ) * 4 );
	// the imported words stay when the check fails, so that a caller can repair them
	checkConsistency();
	return int32( nL );
}

esm_OutStream& vqc_AdvancedCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n  data = " );
		dataE.write( outA );
		outA.write( "\n}\n" );
		return outA;
	}
	dataE.write( outA );
	return outA;
}

esm_InStream& vqc_AdvancedCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_IntArr dataL;
	if( inA.isText() )
	{
		inA.expect( "{" );
		for( ;; )
		{
			if( inA.tryRead( "data =" ) ) { dataL.read( inA ); continue; }
			if( inA.tryRead( "}" ) ) break;
			throw ert_Error( "esm_InStream& vqc_AdvancedCue::read( esm_InStream& inA ):\n'}' expected" );
		}
	}
	else
	{
		dataL.read( inA );
	}
	dataE = dataL;
	return inA;
}
