/*
 * Stores arrays of Gabor jets in two smaller forms and converts between them, streams and flat
 * blocks of 32-bit words. The compact form holds two 16-bit numbers per kernel, magnitude and
 * phase; the reduced form packs both into codes of selectable width laid end to end. Jets enter
 * the compact form through store, which normalizes them, and reach the reduced form from there;
 * extractCues leads back from reduced to compact. Neither form can lend a single jet. Import and
 * read check the counts against each other, since the unpacking loops trust them.
 */
#include "egc_CompactCueArr.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const char* const compactImportSigG = "int32 egc_APhCompactCueArr::importArr( const uint32* arrA, int32 arrSizeA )";
	const char* const reducedImportSigG = "int32 egc_APhReducedCueArr::importArr( const uint32* arrA, int32 arrSizeA )";

	uint32 floatBits( float vA )
	{
		uint32 uL = 0;
		// Copying the bytes keeps the exact bit pattern and avoids reading a float through a
		// pointer of another type, which the language does not allow.
		std::memcpy( &uL, &vA, 4 );
		return uL;
	}

	float bitsFloat( uint32 uA )
	{
		float vL = 0.0f;
		std::memcpy( &vL, &uA, 4 );
		return vL;
	}

	/** words needed for countA codes of bitsA bits (the largest int64 when that many cannot be counted) */
	int64 packedWords( int64 countA, int32 bitsA )
	{
		if( bitsA <= 0 ) return 0;
		// Guards the multiplication below against overflow. Callers compare the result with the
		// words at hand, so the huge value makes them reject the count.
		if( countA > ( INT64_MAX - 31 ) / bitsA ) return INT64_MAX;
		// Rounds up to whole words: 10 codes of 9 bits are 90 bits, and ( 90 + 31 ) / 32 gives 3.
		return ( countA * bitsA + 31 ) / 32;
	}

	/** the stored bit widths must lie in 1 ... 14 and 1 ... 16 */
	bool bitsValid( int32 absBitsA, int32 phsBitsA ) { return absBitsA >= 1 && absBitsA <= 14 && phsBitsA >= 1 && phsBitsA <= 16; }

	/** the checks of a reduced block's header; the value count */
	int64 reducedValues( const uint32* arrA, int32 arrSizeA, const char* sigA )
	{
		// Two 16-bit fields share a word, the first in the low half: 0x0008000A means 10 magnitude
		// bits and 8 phase bits. The int16 casts make a set top bit show up as a negative number,
		// which the test below rejects. Words up to index 10 are read here, so checkVersion must
		// have confirmed the header length beforehand.
		int32 absL = int16( arrA[ 3 ] & 0xFFFF ), phsL = int16( arrA[ 3 ] >> 16 );
		int32 levelsL = int16( arrA[ 4 ] & 0xFFFF ), dirsL = int16( arrA[ 4 ] >> 16 );
		int64 cuesL = int32( arrA[ 9 ] ), wordsL = arrA[ 10 ];
		if( !bitsValid( absL, phsL ) || levelsL < 0 || dirsL < 0 || cuesL < 0 ) throw ert_Error( "%s:\nData corrupt\n", sigA );
		// The 11 header words and the data must fit both the caller's buffer and the length the
		// block states for itself.
		if( wordsL + 11 > arrSizeA || wordsL + 11 > int64( arrA[ 0 ] ) ) throw ert_Error( "%s:\nData corrupt\n", sigA );
		// Cannot overflow: a count below 2^31 times two factors below 2^15 stays below 2^61.
		int64 valuesL = cuesL * levelsL * dirsL;
		if( packedWords( valuesL, absL + phsL ) > wordsL ) throw ert_Error( "%s:\nData corrupt\n", sigA );
		return valuesL;
	}

	/** word 0 fits the buffer, the version is known */
	void checkBlock( const uint32* arrA, int32 arrSizeA, const char* sigA )
	{
		// Looks at word 0 alone, as a buffer of one word has nothing more; the version is left to
		// checkVersion. The length is widened from unsigned, so a value with the top bit set
		// counts as too large and not as negative.
		if( arrSizeA < 1 || int64( arrA[ 0 ] ) > arrSizeA ) throw ert_Error( "%s:\nBuffer too small\n", sigA );
	}

	/** each key (in text) and its value */
	template< class T > void writeFields( esm_OutStream& outA, const char* const* keysA, const T* valuesA, int32 countA )
	{
		// Binary streams get the bare values without keys, so the order of the arrays passed in is
		// the stored format. readFields must be given the same order.
		for( int32 iL = 0; iL < countA; iL++ )
		{
			if( outA.isText() ) outA.write( keysA[ iL ] );
			outA.write( valuesA[ iL ] );
		}
	}

	template< class T > void readFields( esm_InStream& inA, const char* const* keysA, T* const* valuesA, int32 countA )
	{
		for( int32 iL = 0; iL < countA; iL++ )
		{
			if( inA.isText() ) inA.expect( keysA[ iL ] );
			inA.read( *valuesA[ iL ] );
		}
	}

	/** "data =" and the array, closing the object */
	template< class A > void writeData( esm_OutStream& outA, const A& arrA )
	{
		if( outA.isText() ) outA.write( "\ndata =       " );
		arrA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class A > void readData( esm_InStream& inA, A& arrA )
	{
		if( inA.isText() ) inA.expect( "data =" );
		arrA.read( inA );
	}

	void checkVersion( const uint32* arrA, int32 arrSizeA, int32 headerA, const char* sigA )
	{
		// The length test has to come first, since it is what makes word 2 readable. headerA is 12
		// for compact blocks and 11 for reduced ones. Versions up to 100 are accepted and later
		// ones refused.
		if( arrSizeA < headerA || int64( arrA[ 0 ] ) < headerA ) throw ert_Error( "%s:\nData corrupt\n", sigA );
		if( arrA[ 2 ] > 100 ) throw ert_Error( "%s:\nVersion mismatch\n", sigA );
	}
}

// Unpacks valueCountA codes into pairs of magnitude and phase on the 16-bit scale of the compact
// form. It works on bare words, so an imported block can be unpacked without first building a
// reduced array.
void egc_APhReducedCueArr_extractCues( const uint32* wordsA, int32 wordCountA, int32 valueCountA, int32 absBitsA, int32 phsBitsA,
                                       int16* dstA, int32 dstSizeA )
{
	if( int64( dstSizeA ) < 2 * int64( valueCountA ) )
		throw ert_Error( "void egc_APhReducedCueArr_extractCues():\ndstArrSizeA %i is too small (%i required)\n", dstSizeA, 2 * valueCountA );
	if( !bitsValid( absBitsA, phsBitsA ) )
		throw ert_Error( "void egc_APhReducedCueArr_extractCues():\nbit widths %i and %i are out of range", absBitsA, phsBitsA );
	int32 nL = absBitsA + phsBitsA;
	uint64 maskL = ( uint64( 1 ) << nL ) - 1;
	// Reads beyond the last word give 0. The loop always fetches the following word too, which for
	// the last code may lie outside the data.
	auto wordL = [ & ]( int64 iA ) { return iA < wordCountA ? uint64( wordsA[ iA ] ) : uint64( 0 ); };
	for( int32 iL = 0; iL < valueCountA; iL++ )
	{
		// With 10 + 8 bits, code 3 starts at bit 54, that is word 1 at offset 22. Its 18 bits take
		// the last 10 of word 1 and the first 8 of word 2.
		int64 bitL = int64( iL ) * nL;
		int64 wL = bitL >> 5;
		int32 offL = int32( bitL & 31 );
		// Joining two words into 64 bits covers every case, since an offset of at most 31 and a
		// width of at most 30 end at bit 61.
		uint64 codeL = ( ( wordL( wL ) | ( wordL( wL + 1 ) << 32 ) ) >> offL ) & maskL;
		uint32 mL = uint32( codeL & ( ( 1u << absBitsA ) - 1 ) );
		uint32 qL = uint32( codeL >> absBitsA );
		// Shifts the codes back to full scale, leaving the lost low bits 0. A 10-bit magnitude
		// code of 512 becomes 8192, and an 8-bit phase code of 200 becomes 51200, which as int16
		// is -14336.
		dstA[ 2 * iL ] = int16( uint16( mL << ( 14 - absBitsA ) ) );
		dstA[ 2 * iL + 1 ] = int16( uint16( qL << ( 16 - phsBitsA ) ) );
	}
}

// ---------------------------------------------------------------- compact arrays

const ebs_ClassId& egc_APhCompactCueArr::classId() const { return egc_cid( egc_APhCompactCueArr_ID ); }

// Always throws: the values are held as packed integers, so there is no egc_APhCue inside to
// return a reference to.
const evc_Cue& egc_APhCompactCueArr::cue( int32 ) const
{
	throw ert_Error( "const evc_Cue& egc_APhCompactCueArr::cue( int32 indexA ) const:\nFunction is not implemented" );
}

// Copies the bank's description if levels times directions matches its kernel count, and otherwise
// works the description out from the kernels themselves.
void egc_APhCompactCueArr::setHeader( const egc_GaborParam& gaborParamA )
{
	levelsE = gaborParamA.levelsE;
	directionsE = gaborParamA.directionsE;
	maximumE = gaborParamA.maximumE;
	factorE = gaborParamA.factorE;
	sigmaE = gaborParamA.sigmaE;
	precisionE = gaborParamA.precisionE;
	int32 nL = gaborParamA.size();
	if( int64( levelsE ) * directionsE != nL )
	{
		// a set filled kernel by kernel: directions from the kernels with ky != 0 after the first
		int32 dL = 1;
		while( dL < nL && gaborParamA.kArrE[ dL ].y != 0.0f ) dL++;
		// Kernels of one level stand together, and the first of each level has y equal to 0. If
		// kernels 1 to 7 have a nonzero y and kernel 8 has 0, the result is 8 directions, and 40
		// kernels make 5 levels. The factor is then the x of kernel 8 divided by that of kernel 0.
		// An empty bank gives 1 direction and 0 levels.
		directionsE = dL;
		levelsE = nL / dL;
		maximumE = nL > 0 ? gaborParamA.kArrE[ 0 ].x : 0.0f;
		factorE = dL < nL && maximumE != 0.0f ? gaborParamA.kArrE[ dL ].x / maximumE : 0.0f;
		sigmaE = nL > 0 ? gaborParamA.sigmaArrE[ 0 ] : 0.0f;
		precisionE = nL > 0 ? gaborParamA.precisionArrE[ 0 ] : 0.0f;
	}
	// If the kernel count is not a multiple of the directions, this is smaller than the bank: 41
	// kernels with 8 directions give 40. The methods that take in jets therefore compare the jet
	// size with blockSizeE.
	blockSizeE = levelsE * directionsE;
}

void egc_APhCompactCueArr::init( int32 countA, const egc_GaborParam& gaborParamA )
{
	setHeader( gaborParamA );
	// The array length is an int32, so two numbers per kernel of every cue must stay within its
	// range; the product is formed in int64 to make the test meaningful.
	if( countA < 0 || int64( countA ) * blockSizeE * 2 > 0x7FFFFFFF )
		throw ert_Error( "void egc_APhCompactCueArr::init( int32 countA, const egc_GaborParam& gaborParamA ): %i cues of %i values", countA, blockSizeE );
	cuesE = countA;
	dataE.size( countA * blockSizeE * 2 );
}

// Normalizes jetA in place, which is why callers pass the copy in workJetE and not the jet they
// were given. indexA is not checked here.
void egc_APhCompactCueArr::store( int32 indexA, egc_APhCue& jetA )
{
	jetA.normalize();
	int16* dL = dataE.data() + int64( indexA ) * blockSizeE * 2;
	for( int32 jL = 0; jL < blockSizeE; jL++ )
	{
		// Fixed point with 16384 standing for 1.0, so 0.25 is stored as 4096. The full value still
		// fits an int16. The phase is already an integer and is taken over unscaled.
		dL[ 2 * jL ] = int16( std::lrintf( jetA[ jL ].abs * 16384.0f ) );
		dL[ 2 * jL + 1 ] = int16( jetA[ jL ].phase.valueE );
	}
}

// Replaces one jet. All checks come before store, so a rejected jet leaves the stored values alone
// and changes only the work jet.
void egc_APhCompactCueArr::cue( int32 indexA, const evc_Cue& cueA )
{
	const char* sigL = "void egc_APhCompactCueArr::cue( int32 indexA, const evc_Cue& cueA ) const";
	if( !cueA.isKindOf( egc_cid( egc_APhCue_ID ) ) ) throw ert_Error( "%s:\ncueA (%s) must be egc_APhCue", sigL, cueA.classId().nameE );
	workJetE = static_cast< const egc_APhCue& >( cueA );
	if( workJetE.size() != blockSizeE ) throw ert_Error( "%s:\ncueA (%s) has incorrect gabor parameter", sigL, cueA.classId().nameE );
	if( indexA < 0 || indexA >= cuesE ) throw ert_Error( "%s:\nindexA (%i) is out of range [ 0, %i ]", sigL, indexA, cuesE - 1 );
	store( indexA, workJetE );
}

egc_APhCompactCueArr& egc_APhCompactCueArr::operator=( const egc_APhCompactCueArr& arrA )
{
	if( &arrA == this ) return *this;
	blockSizeE = arrA.blockSizeE;
	cuesE = arrA.cuesE;
	levelsE = arrA.levelsE;
	directionsE = arrA.directionsE;
	maximumE = arrA.maximumE;
	factorE = arrA.factorE;
	sigmaE = arrA.sigmaE;
	precisionE = arrA.precisionE;
	dataE = arrA.dataE;
	return *this;
}

// Takes the bank from arrA and quantizes jet by jet. Each jet is copied into workJetE first, so
// the normalization does not reach the source array.
egc_APhCompactCueArr& egc_APhCompactCueArr::operator=( const egc_APhHomCueArr& arrA )
{
	init( arrA.size(), arrA.gaborParam() );
	if( arrA.cueSize() != blockSizeE )
		throw ert_Error( "egc_APhCompactCueArr& egc_APhCompactCueArr::operator=( const egc_APhHomCueArr& arrA ): jets of %i values for blocks of %i", arrA.cueSize(), blockSizeE );
	for( int32 iL = 0; iL < cuesE; iL++ )
	{
		workJetE = static_cast< const egc_APhCue& >( arrA.cue( iL ) );
		store( iL, workJetE );
	}
	return *this;
}

egc_APhCompactCueArr& egc_APhCompactCueArr::operator=( const egc_APhReducedCueArr& arrA )
{
	levelsE = arrA.levelsE;
	directionsE = arrA.directionsE;
	maximumE = arrA.maximumE;
	factorE = arrA.factorE;
	sigmaE = arrA.sigmaE;
	precisionE = arrA.precisionE;
	cuesE = arrA.cuesE;
	blockSizeE = levelsE * directionsE;
	// The target must have its final size before extractCues runs, as that checks the length and
	// writes through the bare pointer.
	dataE.size( cuesE * blockSizeE * 2 );
	arrA.extractCues( dataE.data(), dataE.size() );
	return *this;
}

ebs_Object& egc_APhCompactCueArr::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egc_cid( egc_APhCompactCueArr_ID ) ) ) return operator=( static_cast< const egc_APhCompactCueArr& >( objectA ) );
	// Bunches pass this test too, because their class is registered with egc_APhHomCueArr as its
	// base.
	if( objectA.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) ) return operator=( static_cast< const egc_APhHomCueArr& >( objectA ) );
	if( objectA.isKindOf( egc_cid( egc_APhReducedCueArr_ID ) ) ) return operator=( static_cast< const egc_APhReducedCueArr& >( objectA ) );
	// No return follows, so this call must not come back.
	ebs_throwCannotConvert( "ebs_Object& egc_APhCompactCueArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

int32 egc_APhCompactCueArr::exportSize() const { return 12 + dataE.size() / 2; }

// Writes a header of 12 words and then one word per kernel. The header order is shared with
// importArr and must not change on one side only.
int32 egc_APhCompactCueArr::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	int32 nL = exportSize();
	if( arrSizeA < nL ) throw ert_Error( "int32 egc_APhCompactCueArr::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
	arrA[ 0 ] = uint32( nL );
	arrA[ 1 ] = egc_APhCompactCueArr_ID;
	arrA[ 2 ] = 100;
	arrA[ 3 ] = uint32( blockSizeE );
	arrA[ 4 ] = uint32( cuesE );
	arrA[ 5 ] = uint32( levelsE );
	arrA[ 6 ] = uint32( directionsE );
	arrA[ 7 ] = floatBits( maximumE );
	arrA[ 8 ] = floatBits( factorE );
	arrA[ 9 ] = floatBits( sigmaE );
	arrA[ 10 ] = floatBits( precisionE );
	arrA[ 11 ] = uint32( dataE.size() );
	// Magnitude goes into the low half and phase into the high half. The uint16 casts stop the
	// sign of a negative number from spreading: 4096 with -14336 becomes 0xC8001000.
	for( int32 iL = 0; iL < dataE.size() / 2; iL++ )
		arrA[ 12 + iL ] = uint32( uint16( dataE[ 2 * iL ] ) ) | ( uint32( uint16( dataE[ 2 * iL + 1 ] ) ) << 16 );
	return nL;
}

// Reads either form, choosing by the id in word 1; a reduced block is unpacked straight into the
// 16-bit values. The result is the block's length in words, which lets a caller step to whatever
// follows it. In both branches the checks precede the first change to a member.
int32 egc_APhCompactCueArr::importArr( const uint32* arrA, int32 arrSizeA )
{
	const char* sigL = compactImportSigG;
	checkBlock( arrA, arrSizeA, sigL );
	if( arrSizeA < 2 ) throw ert_Error( "%s:\nData corrupt\n", sigL );
	if( arrA[ 1 ] == egc_APhCompactCueArr_ID )
	{
		checkVersion( arrA, arrSizeA, 12, sigL );
		// The signed fields are widened to int64, so the products in the next test cannot
		// overflow.
		int64 blockL = int32( arrA[ 3 ] ), cuesL = int32( arrA[ 4 ] ), levelsL = int32( arrA[ 5 ] ), dirsL = int32( arrA[ 6 ] );
		int64 vL = arrA[ 11 ];
		// the value count must be exactly two per kernel of every cue and lie inside the block
		if( blockL < 0 || cuesL < 0 || levelsL < 0 || dirsL < 0 || blockL != levelsL * dirsL || vL != 2 * cuesL * blockL || vL / 2 + 12 > int64( arrA[ 0 ] ) )
			throw ert_Error( "%s:\nData corrupt\n", sigL );
		blockSizeE = int32( blockL );
		cuesE = int32( cuesL );
		levelsE = int32( levelsL );
		directionsE = int32( dirsL );
		maximumE = bitsFloat( arrA[ 7 ] );
		factorE = bitsFloat( arrA[ 8 ] );
		sigmaE = bitsFloat( arrA[ 9 ] );
		precisionE = bitsFloat( arrA[ 10 ] );
		dataE.size( int32( vL ) );
		for( int32 iL = 0; iL < int32( vL / 2 ); iL++ )
		{
			dataE[ 2 * iL ] = int16( uint16( arrA[ 12 + iL ] & 0xFFFF ) );
			dataE[ 2 * iL + 1 ] = int16( uint16( arrA[ 12 + iL ] >> 16 ) );
		}
		return int32( arrA[ 0 ] );
	}
	if( arrA[ 1 ] == egc_APhReducedCueArr_ID )
	{
		checkVersion( arrA, arrSizeA, 11, sigL );
		int64 valuesL = reducedValues( arrA, arrSizeA, sigL );
		// Packed data are smaller than what they unpack to, so a block that fits its buffer may
		// still need more values than an int32 length can express.
		if( 2 * valuesL > 0x7FFFFFFF ) throw ert_Error( "%s:\nData corrupt\n", sigL );
		levelsE = int16( arrA[ 4 ] & 0xFFFF );
		directionsE = int16( arrA[ 4 ] >> 16 );
		maximumE = bitsFloat( arrA[ 5 ] );
		factorE = bitsFloat( arrA[ 6 ] );
		sigmaE = bitsFloat( arrA[ 7 ] );
		precisionE = bitsFloat( arrA[ 8 ] );
		cuesE = int32( arrA[ 9 ] );
		blockSizeE = levelsE * directionsE;
		dataE.size( int32( 2 * valuesL ) );
		egc_APhReducedCueArr_extractCues( arrA + 11, int32( arrA[ 10 ] ), int32( valuesL ), int16( arrA[ 3 ] & 0xFFFF ), int16( arrA[ 3 ] >> 16 ),
		                                  dataE.data(), dataE.size() );
		return int32( arrA[ 0 ] );
	}
	throw ert_Error( "%s:\nObject id mismatch (detected id is of object %s)\n", sigL, evc_className( arrA[ 1 ] ) );
}

// Same fields as in the exported block, but here the data array writes itself. In text form the
// keys carry the line breaks and padding; read expects the same keys without them.
esm_OutStream& egc_APhCompactCueArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	const char* keysL[] = { "block size = ", "\ncues =       ", "\nlevels =     ", "\ndirections = " };
	const int32 intsL[] = { blockSizeE, cuesE, levelsE, directionsE };
	writeFields( outA, keysL, intsL, 4 );
	const char* fkeysL[] = { "\nmaximum =    ", "\nfactor =     ", "\nsigma =      ", "\nprecision =  " };
	const float floatsL[] = { maximumE, factorE, sigmaE, precisionE };
	writeFields( outA, fkeysL, floatsL, 4 );
	writeData( outA, dataE );
	return outA;
}

esm_InStream& egc_APhCompactCueArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	int32* intsL[] = { &blockSizeE, &cuesE, &levelsE, &directionsE };
	const char* keysL[] = { "block size =", "cues =", "levels =", "directions =" };
	readFields( inA, keysL, intsL, 4 );
	float* floatsL[] = { &maximumE, &factorE, &sigmaE, &precisionE };
	const char* fkeysL[] = { "maximum =", "factor =", "sigma =", "precision =" };
	readFields( inA, fkeysL, floatsL, 4 );
	// The array arrives with its own length, so it is checked afterwards against the header
	// fields, which have gone directly into the members by then.
	readData( inA, dataE );
	// the values must be two per kernel of every cue
	if( blockSizeE < 0 || cuesE < 0 || int64( blockSizeE ) != int64( levelsE ) * directionsE || int64( dataE.size() ) != 2 * int64( cuesE ) * blockSizeE )
		inA.error( "esm_InStream& egc_APhCompactCueArr::read( esm_InStream& inA ): %i values for %i cues of %i x %i", dataE.size(), cuesE, levelsE, directionsE );
	return inA;
}

// ---------------------------------------------------------------- reduced arrays

const ebs_ClassId& egc_APhReducedCueArr::classId() const { return egc_cid( egc_APhReducedCueArr_ID ); }

const evc_Cue& egc_APhReducedCueArr::cue( int32 ) const
{
	throw ert_Error( "const evc_Cue& egc_APhReducedCueArr::cue( int32 indexA ) const:\nFunction is not implemented" );
}

egc_APhReducedCueArr& egc_APhReducedCueArr::operator=( const egc_APhReducedCueArr& arrA )
{
	if( &arrA == this ) return *this;
	absBitsE = arrA.absBitsE;
	phsBitsE = arrA.phsBitsE;
	levelsE = arrA.levelsE;
	directionsE = arrA.directionsE;
	maximumE = arrA.maximumE;
	factorE = arrA.factorE;
	sigmaE = arrA.sigmaE;
	precisionE = arrA.precisionE;
	cuesE = arrA.cuesE;
	dataE = arrA.dataE;
	return *this;
}

// Packs each magnitude and phase pair into one code. absBitsE and phsBitsE are settings of this
// object and are not taken from arrA, so they must be set before the assignment.
egc_APhReducedCueArr& egc_APhReducedCueArr::operator=( const egc_APhCompactCueArr& arrA )
{
	const char* sigL = "egc_APhReducedCueArr& egc_APhReducedCueArr::operator=( const egc_APhCompactCueArr& aphCompactCueArrA )";
	if( absBitsE < 1 || absBitsE > 14 ) throw ert_Error( "%s:\nabsBitsE = '%i' is out of allowed range [1,14]", sigL, int32( absBitsE ) );
	if( phsBitsE < 1 || phsBitsE > 16 ) throw ert_Error( "%s:\nphsBitsE = '%i' is out of allowed range [1,16]", sigL, int32( phsBitsE ) );
	levelsE = int16( arrA.levelsE );
	directionsE = int16( arrA.directionsE );
	maximumE = arrA.maximumE;
	factorE = arrA.factorE;
	sigmaE = arrA.sigmaE;
	precisionE = arrA.precisionE;
	cuesE = arrA.size();
	int32 aL = absBitsE, pL = phsBitsE, nL = aL + pL;
	int64 valuesL = int64( cuesE ) * levelsE * directionsE;
	if( valuesL * 2 > arrA.valueCount() ) throw ert_Error( "%s:\n%i values for %lld", sigL, arrA.valueCount(), static_cast< long long >( valuesL ) );
	dataE.size( int32( packedWords( valuesL, nL ) ) );
	// Needed because the codes are merged with OR, and bits left from earlier contents would mix
	// into them.
	dataE.fill( 0 );
	const int16* srcL = arrA.values();
	int32 maxAbsL = ( 1 << aL ) - 1;
	uint32 phaseMaskL = pL == 32 ? 0xFFFFFFFFu : ( 1u << pL ) - 1;
	for( int64 iL = 0; iL < valuesL; iL++ )
	{
		int32 mL = srcL[ 2 * iL ], qL = srcL[ 2 * iL + 1 ];
		// Rounds to the nearest code by keeping one extra bit, adding 1 and halving. With 8 bits,
		// 200 gives ( 1 + 1 ) >> 1 = 1, while 100 gives ( 0 + 1 ) >> 1 = 0. At 16 bits the shift
		// would be negative, so the value is used unchanged. Near the top 32767 gives 128, which
		// unpacks to -32768, its neighbour on a 16-bit circle.
		int32 qcL = pL == 16 ? qL : ( ( qL >> ( 15 - pL ) ) + 1 ) >> 1;
		// The same rounding from the 14-bit scale: with 10 bits, 8192 gives 512. 16384 gives 1024,
		// one more than 10 bits can hold, and is cut to 1023 on the line after.
		int32 mcL = aL == 14 ? mL : ( ( mL >> ( 13 - aL ) ) + 1 ) >> 1;
		// a magnitude of 1.0 (one value holding the whole jet) saturates at the largest code
		mcL = mcL < 0 ? 0 : ( mcL > maxAbsL ? maxAbsL : mcL );
		// Magnitude sits in the low bits and phase above it, the layout extractCues takes apart.
		// The mask cuts the sign bits of a negative phase, which would otherwise spill into the
		// following codes.
		uint64 codeL = ( uint64( uint32( qcL ) & phaseMaskL ) << aL ) | uint64( mcL );
		int64 bitL = iL * nL;
		int32 wL = int32( bitL >> 5 ), offL = int32( bitL & 31 );
		dataE[ wL ] = int32( uint32( dataE[ wL ] ) | uint32( codeL << offL ) );
		// Carries over the part that did not fit: with 18 bits, code 1 starts at offset 18 and
		// leaves 4 bits for the next word. The condition also keeps the last code from touching a
		// word beyond the array when it ends inside its own.
		if( offL + nL > 32 ) dataE[ wL + 1 ] = int32( uint32( dataE[ wL + 1 ] ) | uint32( codeL >> ( 32 - offL ) ) );
	}
	return *this;
}

// Goes through a temporary compact array, so the jets are normalized and scaled by the same code
// as there.
egc_APhReducedCueArr& egc_APhReducedCueArr::operator=( const egc_APhHomCueArr& arrA )
{
	egc_APhCompactCueArr compactL;
	compactL = arrA;
	return operator=( compactL );
}

ebs_Object& egc_APhReducedCueArr::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( egc_cid( egc_APhReducedCueArr_ID ) ) ) return operator=( static_cast< const egc_APhReducedCueArr& >( objectA ) );
	if( objectA.isKindOf( egc_cid( egc_APhHomCueArr_ID ) ) ) return operator=( static_cast< const egc_APhHomCueArr& >( objectA ) );
	if( objectA.isKindOf( egc_cid( egc_APhCompactCueArr_ID ) ) ) return operator=( static_cast< const egc_APhCompactCueArr& >( objectA ) );
	ebs_throwCannotConvert( "ebs_Object& egc_APhReducedCueArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

// Checks the target against the value count and passes the stored words on. They are kept as int32
// and read as uint32, which the language permits for the signed and unsigned form of one type.
void egc_APhReducedCueArr::extractCues( int16* arrA, int32 arrSizeA ) const
{
	int64 valuesL = int64( cuesE ) * levelsE * directionsE;
	if( arrSizeA < 2 * valuesL )
		throw ert_Error( "void egc_APhReducedCueArr::extractCues( int16* arrA, int32 arrSizrA ) const:\narrSizeA %i is too small (%i required)\n", arrSizeA,
		                 int32( 2 * valuesL ) );
	egc_APhReducedCueArr_extractCues( reinterpret_cast< const uint32* >( dataE.data() ), dataE.size(), int32( valuesL ), absBitsE, phsBitsE, arrA, arrSizeA );
}

int32 egc_APhReducedCueArr::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	int32 nL = exportSize();
	if( arrSizeA < nL ) throw ert_Error( "int32 egc_APhReducedCueArr::exportArr( uint32* arrA, int32 arrSizeA ) const:\nbuffer too small" );
	arrA[ 0 ] = uint32( nL );
	arrA[ 1 ] = egc_APhReducedCueArr_ID;
	arrA[ 2 ] = 100;
	// Widths share word 3, and levels and directions share word 4, the first of each pair in the
	// low half. This is why the header is 11 words long and not 12.
	arrA[ 3 ] = uint32( uint16( absBitsE ) ) | ( uint32( uint16( phsBitsE ) ) << 16 );
	arrA[ 4 ] = uint32( uint16( levelsE ) ) | ( uint32( uint16( directionsE ) ) << 16 );
	arrA[ 5 ] = floatBits( maximumE );
	arrA[ 6 ] = floatBits( factorE );
	arrA[ 7 ] = floatBits( sigmaE );
	arrA[ 8 ] = floatBits( precisionE );
	arrA[ 9 ] = uint32( cuesE );
	arrA[ 10 ] = uint32( dataE.size() );
	for( int32 iL = 0; iL < dataE.size(); iL++ ) arrA[ 11 + iL ] = uint32( dataE[ iL ] );
	return nL;
}

// Accepts reduced blocks only; a compact block ends in the id mismatch error. The packed words are
// copied as they are, and the bit widths of the block replace those set in this object.
int32 egc_APhReducedCueArr::importArr( const uint32* arrA, int32 arrSizeA )
{
	const char* sigL = reducedImportSigG;
	checkBlock( arrA, arrSizeA, sigL );
	if( arrSizeA < 2 ) throw ert_Error( "%s:\nData corrupt\n", sigL );
	if( arrA[ 1 ] != egc_APhReducedCueArr_ID )
		throw ert_Error( "%s:\nObject id mismatch (detected id is of object %s)\n", sigL, evc_className( arrA[ 1 ] ) );
	checkVersion( arrA, arrSizeA, 11, sigL );
	// Called for its checks alone, so the returned count is dropped. It must run before the
	// members are set, and after checkVersion, which guarantees that the header words exist.
	reducedValues( arrA, arrSizeA, sigL );
	absBitsE = int16( arrA[ 3 ] & 0xFFFF );
	phsBitsE = int16( arrA[ 3 ] >> 16 );
	levelsE = int16( arrA[ 4 ] & 0xFFFF );
	directionsE = int16( arrA[ 4 ] >> 16 );
	maximumE = bitsFloat( arrA[ 5 ] );
	factorE = bitsFloat( arrA[ 6 ] );
	sigmaE = bitsFloat( arrA[ 7 ] );
	precisionE = bitsFloat( arrA[ 8 ] );
	cuesE = int32( arrA[ 9 ] );
	dataE.size( int32( arrA[ 10 ] ) );
	for( int32 iL = 0; iL < dataE.size(); iL++ ) dataE[ iL ] = int32( arrA[ 11 + iL ] );
	return int32( arrA[ 0 ] );
}

// Precision follows the cue count here, whereas in the exported block it comes before it. The
// separate one-element calls keep that order, and read repeats it.
esm_OutStream& egc_APhReducedCueArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	const char* keysL[] = { "abs bits =   ", "\nphs bits =   ", "\nlevels =     ", "\ndirections = " };
	const int16 shortsL[] = { absBitsE, phsBitsE, levelsE, directionsE };
	writeFields( outA, keysL, shortsL, 4 );
	const char* fkeysL[] = { "\nmaximum =    ", "\nfactor =     ", "\nsigma =      " };
	const float floatsL[] = { maximumE, factorE, sigmaE };
	writeFields( outA, fkeysL, floatsL, 3 );
	const char* ckeyL[] = { "\ncues =       " };
	writeFields( outA, ckeyL, &cuesE, 1 );
	const char* pkeyL[] = { "\nprecision =  " };
	writeFields( outA, pkeyL, &precisionE, 1 );
	writeData( outA, dataE );
	return outA;
}

esm_InStream& egc_APhReducedCueArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	// These four fields are int16 in the stream as well as in the object, so they need a pointer
	// table of their own beside the int32 cue count.
	int16* shortsL[] = { &absBitsE, &phsBitsE, &levelsE, &directionsE };
	const char* keysL[] = { "abs bits =", "phs bits =", "levels =", "directions =" };
	readFields( inA, keysL, shortsL, 4 );
	float* floatsL[] = { &maximumE, &factorE, &sigmaE };
	const char* fkeysL[] = { "maximum =", "factor =", "sigma =" };
	readFields( inA, fkeysL, floatsL, 3 );
	int32* cuesL[] = { &cuesE };
	const char* ckeyL[] = { "cues =" };
	readFields( inA, ckeyL, cuesL, 1 );
	float* precL[] = { &precisionE };
	const char* pkeyL[] = { "precision =" };
	readFields( inA, pkeyL, precL, 1 );
	// The test after this accepts more words than the codes need but not fewer. Widths outside
	// their ranges are refused because the shifts in the unpacking depend on them.
	readData( inA, dataE );
	// the words must hold every code, with widths that can be unpacked
	if( !bitsValid( absBitsE, phsBitsE ) || levelsE < 0 || directionsE < 0 || cuesE < 0 ||
	    packedWords( int64( cuesE ) * levelsE * directionsE, absBitsE + phsBitsE ) > dataE.size() )
		inA.error( "esm_InStream& egc_APhReducedCueArr::read( esm_InStream& inA ): %i words for %i cues of %i x %i values", dataE.size(), cuesE, int32( levelsE ),
		           int32( directionsE ) );
	return inA;
}
