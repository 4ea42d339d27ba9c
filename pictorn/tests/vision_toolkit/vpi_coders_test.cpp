// The pre-image coders: the exact streams of small sources, round trips of
// many sources (in place too), the Huffman code's length against the
// optimum computed here with a priority queue, damaged and hostile streams,
// and the biased words.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "vision_test_util.h"
#include "vpi_Coders.h"
#include "vpt_Words.h"

using vision_test::errorOf;

namespace
{
	// Tables hold bytes as int so that a failed comparison prints numbers and not characters.
	// Values must lie in 0 to 255, as the cast drops higher bits.
	ebs_ByteArr arrOf( const std::vector< int >& bytesA )
	{
		ebs_ByteArr aL;
		aL.size( int32( bytesA.size() ) );
		for( size_t iL = 0; iL < bytesA.size(); iL++ ) aL[ int32( iL ) ] = uint8( bytesA[ iL ] );
		return aL;
	}

	std::vector< int > vecOf( const ebs_ByteArr& aA )
	{
		std::vector< int > vL;
		for( int32 iL = 0; iL < aA.size(); iL++ ) vL.push_back( aA[ iL ] );
		return vL;
	}

	/** the length in bits of an optimal prefix code of the source */
	uint64 optimalBits( const ebs_ByteArr& aA )
	{
		uint64 countsL[ 256 ] = {};
		for( int32 iL = 0; iL < aA.size(); iL++ ) countsL[ aA[ iL ] ]++;
		// std::greater turns the queue round, so top is the smallest count.
		std::priority_queue< uint64, std::vector< uint64 >, std::greater< uint64 > > qL;
		for( uint64 cL : countsL )
			if( cL ) qL.push( cL );
		uint64 bitsL = 0;
		while( qL.size() > 1 )
		{
			const uint64 aL = qL.top();
			qL.pop();
			const uint64 bL = qL.top();
			qL.pop();
			// Joining two subtrees puts every symbol below them one bit deeper, which costs as
			// many bits as their counts add up to. Counts 1, 1, 1 give 2 and then 3, together 5
			// bits. With fewer than two distinct values nothing is joined and the result is 0.
			bitsL += aL + bL;
			qL.push( aL + bL );
		}
		return bitsL;
	}

	// Errors are compared with this text so that a message must name the decoder that was called,
	// even when an inner step failed.
	const char* const huffmanDecodeSig = "void vpi_huffmanDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA ):\n";
	const char* const rlDecodeSig = "void vpi_rlDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA ):\n";
}

TEST( PreImageCoders, ExactStreamsOfSmallSources )
{
	struct Case
	{
		const char* what;
		// Both streams begin with the source length in four bytes, lowest first, and normally end
		// with the sum of the source bytes in the same form. Huffman has between them the number
		// of distinct values less one, the child entries, one leaf bit per entry and the code,
		// filled from bit 0 up. For a, b, c the codes are 10, 11 and 0, so the code byte is 0x0D
		// and the sum 0x126. Run length has the marker and then the tokens.
		std::vector< int > source, huffman, runLength;
	} casesL[] = {
		{ "three bytes", { 'a', 'b', 'c' },
		  { 0x03, 0, 0, 0, 0x02, 0x63, 0x01, 0x61, 0x62, 0x0D, 0x0D, 0x26, 0x01, 0, 0 },
		  { 0x03, 0, 0, 0, 0x00, 0x61, 0x62, 0x63, 0x26, 0x01, 0, 0 } },
		{ "empty", {}, { 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ "one value repeated: no checksum", { 7, 7, 7 }, { 3, 0, 0, 0, 0, 7 },
		  { 3, 0, 0, 0, 0, 0, 2, 7, 0x15, 0, 0, 0 } },
		// equal counts: the lower value takes bit 0
		{ "two values, the higher first", { 'b', 'a' }, { 2, 0, 0, 0, 1, 0x61, 0x62, 0x03, 0x01, 0xC3, 0, 0, 0 },
		  { 2, 0, 0, 0, 0, 0x62, 0x61, 0xC3, 0, 0, 0 } },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.what );
		const ebs_ByteArr srcL = arrOf( cL.source );
		EXPECT_EQ( cL.huffman, vecOf( vpi_huffmanEncode( srcL ) ) );
		EXPECT_EQ( cL.runLength, vecOf( vpi_rlEncode( srcL ) ) );
		// The decoders get the streams from the table and not the encoders' output, so an error
		// shared by both directions cannot cancel out.
		EXPECT_EQ( cL.source, vecOf( vpi_huffmanDecode( arrOf( cL.huffman ) ) ) );
		EXPECT_EQ( cL.source, vecOf( vpi_rlDecode( arrOf( cL.runLength ) ) ) );
	}
}

TEST( PreImageCoders, RunsAndTheMarker )
{
	struct Case
	{
		const char* what;
		// A triple is the marker, the run length less one and the value: 0, 0xFF, 9 stands for 256
		// nines and 0, 0x2B, 9 for 44 more.
		std::vector< int > source, tokens;  // tokens: after the count and the marker, before the checksum
		int marker;
	} casesL[] = {
		{ "a run of 300 is 256 and 44", std::vector< int >( 300, 9 ), { 0, 0xFF, 9, 0, 0x2B, 9 }, 0 },
		{ "short runs are literals, three a triple", { 5, 5, 6, 6, 6 }, { 5, 5, 0, 2, 6 }, 0 },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.what );
		const std::vector< int > codeL = vecOf( vpi_rlEncode( arrOf( cL.source ) ) );
		// Four bytes of count, one marker and four of checksum are the least possible; a shorter
		// stream would make the iterator range below invalid.
		ASSERT_GE( codeL.size(), 9u );
		EXPECT_EQ( cL.marker, codeL[ 4 ] );
		EXPECT_EQ( cL.tokens, std::vector< int >( codeL.begin() + 5, codeL.end() - 4 ) );
	}
	// every value present: the least frequent one, the lowest on a tie, marks
	// the runs, and one or two marker bytes are a triple all the same
	for( int markersL : { 1, 2 } )
	{
		SCOPED_TRACE( markersL );
		// The 200s come first, so their triple is the first token. 200 and 201 both occur markersL
		// times and the other values once more, which leaves 200 as the lower of the two least
		// frequent.
		std::vector< int > allL( size_t( markersL ), 200 );
		for( int vL = 0; vL < 256; vL++ )
			if( vL != 200 ) allL.insert( allL.end(), size_t( vL == 201 ? markersL : markersL + 1 ), vL );
		const std::vector< int > codeL = vecOf( vpi_rlEncode( arrOf( allL ) ) );
		EXPECT_EQ( 200, codeL[ 4 ] );
		EXPECT_EQ( ( std::vector< int >{ 200, markersL - 1, 200 } ), std::vector< int >( codeL.begin() + 5, codeL.begin() + 8 ) );
		EXPECT_EQ( allL, vecOf( vpi_rlDecode( arrOf( codeL ) ) ) );
	}
}

TEST( PreImageCoders, RoundTripsAndOptimalCodeLength )
{
	// The generator's sequence for a given seed is fixed by the C++ standard, so each run tests
	// the same sources.
	std::mt19937 randomL( 4 );
	std::vector< ebs_ByteArr > sourcesL;
	for( int32 nL : { 1, 2, 17, 1000, 40000 } )
	{
		ebs_ByteArr uniformL, skewedL, runsL;
		uniformL.size( nL );
		skewedL.size( nL );
		runsL.size( nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			uniformL[ iL ] = uint8( randomL() );
			const uint32 rL = randomL() % 1000;
			// About 70 percent are 128 and another 20 percent 127 to 129; the rest, 900 to 999,
			// wrap to 132 to 231. This gives codes of very different lengths.
			skewedL[ iL ] = uint8( rL < 700 ? 128 : rL < 900 ? 127 + rL % 3 : rL );
			// The divisor 1, 151 or 301 is drawn anew for each byte, so short runs and single
			// values alternate.
			runsL[ iL ] = uint8( ( iL / ( 1 + int32( randomL() % 3 ) * 150 ) ) % 7 );
		}
		sourcesL.push_back( uniformL );
		sourcesL.push_back( skewedL );
		sourcesL.push_back( runsL );
	}
	ebs_ByteArr everyL;
	everyL.size( 256 * 3 );
	// 7 and 256 have no common factor, so each value occurs exactly three times in the 768 bytes.
	for( int32 iL = 0; iL < everyL.size(); iL++ ) everyL[ iL ] = uint8( ( iL * 7 ) % 256 );
	sourcesL.push_back( everyL );
	for( size_t kL = 0; kL < sourcesL.size(); kL++ )
	{
		SCOPED_TRACE( kL );
		const ebs_ByteArr& srcL = sourcesL[ kL ];
		const ebs_ByteArr huffL = vpi_huffmanEncode( srcL );
		EXPECT_EQ( vecOf( srcL ), vecOf( vpi_huffmanDecode( huffL ) ) );
		EXPECT_EQ( vecOf( srcL ), vecOf( vpi_rlDecode( vpi_rlEncode( srcL ) ) ) );
		// the code part is as short as an optimal prefix code allows
		int32 distinctL = 0;
		bool seenL[ 256 ] = {};
		for( int32 iL = 0; iL < srcL.size(); iL++ )
		{
			distinctL += !seenL[ srcL[ iL ] ];
			seenL[ srcL[ iL ] ] = true;
		}
		// A source of one distinct value has neither a code part nor a checksum, so the sum below
		// would not fit it.
		if( distinctL >= 2 )
		{
			// Count and distinct byte make 5, then come 2n - 2 child entries and one bit for each,
			// rounded up to bytes. For n = 3 that is 5 + 4 + 1 = 10; a stream of 15 bytes less 10
			// and the 4 of the checksum leaves one code byte.
			const int32 tableL = 5 + 2 * distinctL - 2 + ( 2 * distinctL - 2 + 7 ) / 8;
			EXPECT_EQ( int32( ( optimalBits( srcL ) + 7 ) / 8 ), huffL.size() - tableL - 4 );
		}
		// in place
		ebs_ByteArr sameL = srcL;
		// Input and output are the same array, so a coder that wrote its output before it had
		// finished reading would destroy its source.
		vpi_huffmanEncode( sameL, sameL );
		vpi_huffmanDecode( sameL, sameL );
		vpi_rlEncode( sameL, sameL );
		vpi_rlDecode( sameL, sameL );
		EXPECT_EQ( vecOf( srcL ), vecOf( sameL ) );
	}
	// all 256 values: 255 at offset 4 and 510 child entries
	const ebs_ByteArr codeL = vpi_huffmanEncode( everyL );
	EXPECT_EQ( 255, codeL[ 4 ] );
	// The 510 leaf bits take 64 bytes. Equal counts give every value 8 bits, so the code takes 768
	// bytes and the stream 1351.
	EXPECT_EQ( 5 + 510 + 64 + int32( ( optimalBits( everyL ) + 7 ) / 8 ) + 4, codeL.size() );
}

TEST( PreImageCoders, DamagedStreamsAreRefused )
{
	std::mt19937 randomL( 9 );
	ebs_ByteArr srcL;
	srcL.size( 500 );
	// About four fifths are the value 3 and the rest 0 to 39, so the source has both long runs and
	// many distinct values.
	for( int32 iL = 0; iL < srcL.size(); iL++ ) srcL[ iL ] = uint8( randomL() % 5 == 0 ? randomL() % 40 : 3 );
	const ebs_ByteArr huffL = vpi_huffmanEncode( srcL ), rlL = vpi_rlEncode( srcL );
	ebs_ByteArr outL;
	// every cut stream throws with the function's name
	for( int32 cutL = 0; cutL < huffL.size(); cutL++ )
	{
		ebs_ByteArr partL = huffL;
		partL.size( cutL, true );
		EXPECT_NE( std::string::npos, errorOf( [ & ] { vpi_huffmanDecode( partL, outL ); } ).find( huffmanDecodeSig ) ) << cutL;
	}
	for( int32 cutL = 0; cutL < rlL.size(); cutL++ )
	{
		ebs_ByteArr partL = rlL;
		partL.size( cutL, true );
		EXPECT_NE( std::string::npos, errorOf( [ & ] { vpi_rlDecode( partL, outL ); } ).find( rlDecodeSig ) ) << cutL;
	}
	// a changed code bit (bit 0 of every code byte is used) or checksum byte:
	// a checksum or parse error
	for( int32 atL = huffL.size() - 30; atL < huffL.size(); atL++ )
	{
		ebs_ByteArr badL = huffL;
		badL[ atL ] ^= 0x01;
		const std::string errorL = errorOf( [ & ] { vpi_huffmanDecode( badL, outL ); } );
		EXPECT_TRUE( errorL.find( "checksum error" ) != std::string::npos || errorL.find( "parse error" ) != std::string::npos )
			<< atL << ": " << errorL;
	}
	ebs_ByteArr badRunL = rlL;
	badRunL[ 6 ] ^= 0x01;
	// Offset 6 lies in the tokens, and which error follows depends on whether it is a literal or
	// part of a triple, so only the presence of an error is required.
	EXPECT_NE( "", errorOf( [ & ] { vpi_rlDecode( badRunL, outL ); } ) );
	struct Case
	{
		const char* what;
		std::vector< int > stream;
		bool huffman;
		// The part after the signature; the loop below puts the whole message together and
		// compares it exactly.
		const char* error;
	} casesL[] = {
		{ "header cut", { 1, 0, 0 }, true, "invalid header" },
		{ "count without its values", { 1, 0, 0, 0, 0 }, true, "invalid header" },
		{ "table longer than the stream", { 1, 0, 0, 0, 3, 1, 2 }, true, "invalid header" },
		// one value stated 4 GiB times in six bytes
		{ "count beyond the limit", { 0xFF, 0xFF, 0xFF, 0xFF, 0, 7 }, true, "invalid header" },
		// more bytes than the code has bits
		{ "count beyond the code", { 0x40, 0, 0, 0, 1, 1, 2, 3, 0, 0, 0, 0 }, true, "parse error" },
		// the root's child names slot 1 of a tree with one inner node
		{ "child naming a missing slot", { 1, 0, 0, 0, 1, 1, 2, 0x02, 0, 0, 0, 0, 0 }, true, "parse error" },
		{ "run past the count", { 3, 0, 0, 0, 0, 0, 5, 9, 0x2D, 0, 0, 0 }, false, "decoding error (input maybe corrupt)" },
		{ "count far beyond the tokens", { 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0xFF, 9, 0, 0, 0, 0 }, false,
		  "decoding error (input maybe corrupt)" },
		{ "checksum differs", { 2, 0, 0, 0, 0, 5, 6, 12, 0, 0, 0 }, false, "checksum error" },
	};
	// In the run past the count, the length byte 5 means six nines where three bytes are stated.
	// In the last stream the bytes 5 and 6 add up to 11 while 12 is stated.
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.what );
		const ebs_ByteArr inL = arrOf( cL.stream );
		const std::string errorL = cL.huffman ? errorOf( [ & ] { vpi_huffmanDecode( inL, outL ); } )
		                                      : errorOf( [ & ] { vpi_rlDecode( inL, outL ); } );
		EXPECT_EQ( std::string( "ert_Error " ) + ( cL.huffman ? huffmanDecodeSig : rlDecodeSig ) + cL.error, errorL );
	}
	// a caller's own limit for a stream of one value
	EXPECT_EQ( std::string( "ert_Error " ) + huffmanDecodeSig + "invalid header",
	           errorOf( [ & ] { vpi_huffmanDecode( arrOf( { 0, 0, 1, 0, 0, 7 } ), outL, 0xFFFF ); } ) );
	// A stream of one value has no code bits that could bound its count, so the limit alone does.
	// It is inclusive: 0x10000 is refused with a limit of 0xFFFF and accepted with 0x10000.
	vpi_huffmanDecode( arrOf( { 0, 0, 1, 0, 0, 7 } ), outL, 0x10000 );
	EXPECT_EQ( 0x10000, outL.size() );
}

TEST( PreImageCoders, BiasedWords )
{
	struct Case
	{
		int32 value;
		// The word plus 0x80808080, modulo 2 to the 32nd, lowest byte first. For -1 the sum is
		// 0x8080807F; carries pass between the bytes, so flipping the top bit of each byte would
		// give a different result.
		std::vector< int > bytes;
	} casesL[] = {
		{ 0, { 0x80, 0x80, 0x80, 0x80 } },
		{ 1, { 0x81, 0x80, 0x80, 0x80 } },
		{ -1, { 0x7F, 0x80, 0x80, 0x80 } },
		{ 0x7F7F7F7F, { 0xFF, 0xFF, 0xFF, 0xFF } },
		{ int32( 0x80000000u ), { 0x80, 0x80, 0x80, 0x00 } },
		{ 0x12345678, { 0xF8, 0xD6, 0xB4, 0x92 } },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.value );
		// With stride 3 the four bytes go to offsets 0, 3, 6 and 9. The 0xEE filling shows whether
		// a byte between them was touched.
		uint8 bufL[ 12 ];
		std::memset( bufL, 0xEE, sizeof bufL );
		vpi_storeWord( cL.value, bufL, 3 );  // stride 3: the other bytes stay
		for( int kL = 0; kL < 4; kL++ ) EXPECT_EQ( cL.bytes[ size_t( kL ) ], bufL[ 3 * kL ] );
		EXPECT_EQ( 0xEE, bufL[ 1 ] );
		EXPECT_EQ( cL.value, vpi_loadWord( bufL, 3 ) );
	}
	struct FloatCase
	{
		float value, back;
	} floatsL[] = { { 2.5f, 2.0f }, { 3.5f, 4.0f }, { -2.5f, -2.0f }, { 0.49f, 0.0f }, { -7.6f, -8.0f }, { 3e9f, 2147483648.0f } };
	// Floats are rounded to whole numbers, halves to the even neighbour: 2.5 gives 2 and 3.5 gives
	// 4. 3e9 is beyond int32 and comes back as 2147483648, which is what the largest int32 becomes
	// as a float.
	for( const FloatCase& fL : floatsL )
	{
		uint8 bufL[ 4 ];
		vpt_storeFloat( fL.value, bufL, 1 );
		EXPECT_EQ( fL.back, vpt_loadFloat( bufL, 1 ) ) << fL.value;
	}
}

TEST( PreImageCoders, HuffmanStreamsStayByteForByte )
{
	// the streams of a fixed set of sources (short and long codes, every value, codes of about
	// 32 bits from Fibonacci counts), as this coder first wrote them
	std::mt19937 randomL( 9 );
	std::vector< ebs_ByteArr > sourcesL;
	for( int32 nL : { 3, 999, 40000, 70001 } )
	{
		ebs_ByteArr uniformL, skewedL;
		uniformL.size( nL );
		skewedL.size( nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			uniformL[ iL ] = uint8( randomL() );
			const uint32 rL = randomL() % 1000;
			skewedL[ iL ] = uint8( rL < 600 ? 128 : rL < 900 ? 126 + rL % 5 : rL );
		}
		sourcesL.push_back( uniformL );
		sourcesL.push_back( skewedL );
	}
	std::vector< uint8 > fibL;
	uint32 aL = 1, bL = 1;
	for( int32 vL = 0; vL < 40; vL++ )
	{
		// Each value occurs as often as its Fibonacci number until 5000000 bytes are reached.
		// Values 0 to 30 take 3524577 bytes, 31 gets the remaining 1475423 and 32 to 39 get none.
		// Such counts make the tree as deep as possible.
		for( uint32 kL = 0; kL < aL && fibL.size() < 5000000; kL++ ) fibL.push_back( uint8( vL ) );
		const uint32 cL = aL + bL;
		aL = bL;
		bL = cL;
	}
	ebs_ByteArr deepL;
	deepL.size( int32( fibL.size() ) );
	// 7919 has no common factor with 5000000, so each byte is taken exactly once: the counts stay
	// as they were and only the order is mixed.
	for( size_t iL = 0; iL < fibL.size(); iL++ ) deepL[ int32( iL ) ] = fibL[ ( iL * 7919 ) % fibL.size() ];
	sourcesL.push_back( deepL );
	uint64 hashL = 1469598103934665603ull;
	for( const ebs_ByteArr& srcL : sourcesL )
	{
		const ebs_ByteArr codeL = vpi_huffmanEncode( srcL );
		// One running hash covers all streams, so it depends on each byte, its place and the order
		// of the sources.
		for( int32 iL = 0; iL < codeL.size(); iL++ ) hashL = ( hashL ^ codeL[ iL ] ) * 1099511628211ull;
		const ebs_ByteArr backL = vpi_huffmanDecode( codeL );
		// memcmp reads the source's length from both arrays, so unequal sizes must end the test
		// first.
		ASSERT_EQ( srcL.size(), backL.size() );
		EXPECT_EQ( 0, std::memcmp( srcL.data(), backL.data(), size_t( srcL.size() ) ) );
	}
	// A round trip would also pass with another, equally short code. This number notices such a
	// change, which would alter the streams; it also changes when a source is added, altered or
	// moved.
	EXPECT_EQ( 3819680971318304197ull, hashL );
}
