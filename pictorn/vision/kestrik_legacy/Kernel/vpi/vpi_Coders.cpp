#include "vpi_Coders.h"

#include "ert_Error.h"

#include <algorithm>
#include <cstring>
#if defined( __SSE2__ )
#include <emmintrin.h>
#endif

namespace
{
	const char* const huffmanEncodeSigG = "void vpi_huffmanEncode( const ebs_ByteArr& inA, ebs_ByteArr& outA )";
	const char* const huffmanDecodeSigG = "void vpi_huffmanDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA )";
	const char* const rlEncodeSigG = "void vpi_rlEncode( const ebs_ByteArr& inA, ebs_ByteArr& outA )";
	const char* const rlDecodeSigG = "void vpi_rlDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA )";

	void putU32( uint8* pA, uint32 vA )
	{
		for( int32 iL = 0; iL < 4; iL++ ) pA[ iL ] = uint8( vA >> ( 8 * iL ) );
	}

	/** putU32 as one store where the processor keeps the low byte first */
	inline void putU32Fast( uint8* pA, uint32 vA )
	{
#if defined( __BYTE_ORDER__ ) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
		std::memcpy( pA, &vA, 4 );
#else
		putU32( pA, vA );
#endif
	}

	/** outA = fromA, the bytes in one copy */
	void assignBytes( ebs_ByteArr& outA, const ebs_ByteArr& fromA )
	{
		outA.size( fromA.size() );
		if( fromA.size() > 0 ) std::memcpy( outA.data(), fromA.data(), size_t( fromA.size() ) );
	}

	uint32 getU32( const uint8* pA )
	{
		return uint32( pA[ 0 ] ) | uint32( pA[ 1 ] ) << 8 | uint32( pA[ 2 ] ) << 16 | uint32( pA[ 3 ] ) << 24;
	}

	/** the bytes' sum modulo 2^32; with SSE2 sixteen bytes at a time in the 64-bit sums of
	 *  absolute differences from 0 */
	uint32 byteSum( const uint8* pA, int32 nA )
	{
		uint32 sumL = 0;
		int32 iL = 0;
#if defined( __SSE2__ )
		__m128i accL = _mm_setzero_si128();
		for( ; iL + 16 <= nA; iL += 16 )
			accL = _mm_add_epi64( accL, _mm_sad_epu8( _mm_loadu_si128( reinterpret_cast< const __m128i* >( pA + iL ) ), _mm_setzero_si128() ) );
		sumL = uint32( _mm_cvtsi128_si32( accL ) ) + uint32( _mm_cvtsi128_si32( _mm_unpackhi_epi64( accL, accL ) ) );
#endif
		for( ; iL < nA; iL++ ) sumL += pA[ iL ];
		return sumL;
	}

	void countValues( const ebs_ByteArr& inA, uint32 countsA[ 256 ] )
	{
		// four tables, so that runs of one value do not wait on one counter
		uint32 partL[ 4 ][ 256 ] = {};
		const uint8* pL = inA.data();
		const int32 nL = inA.size();
		int32 iL = 0;
		for( ; iL + 4 <= nL; iL += 4 )
		{
			partL[ 0 ][ pL[ iL ] ]++;
			partL[ 1 ][ pL[ iL + 1 ] ]++;
			partL[ 2 ][ pL[ iL + 2 ] ]++;
			partL[ 3 ][ pL[ iL + 3 ] ]++;
		}
		for( ; iL < nL; iL++ ) partL[ 0 ][ pL[ iL ] ]++;
		for( int32 vL = 0; vL < 256; vL++ ) countsA[ vL ] = partL[ 0 ][ vL ] + partL[ 1 ][ vL ] + partL[ 2 ][ vL ] + partL[ 3 ][ vL ];
	}
}

void vpi_huffmanEncode( const ebs_ByteArr& inA, ebs_ByteArr& outA )
{
	const int32 nL = inA.size();
	const int32 capacityL = nL + 1024;
	ebs_ByteArr codeL;  // inA may be outA
	codeL.size( capacityL );
	uint8* outL = codeL.data();
	putU32( outL, uint32( nL ) );
	if( nL == 0 )
	{
		codeL.size( 4 );
		assignBytes( outA, codeL );
		return;
	}

	uint32 countsL[ 256 ];
	countValues( inA, countsL );
	int32 valuesL[ 256 ], leafOfL[ 256 ];
	int32 leavesL = 0;
	for( int32 vL = 0; vL < 256; vL++ )
	{
		leafOfL[ vL ] = -1;
		if( countsL[ vL ] == 0 ) continue;
		leafOfL[ vL ] = leavesL;
		valuesL[ leavesL++ ] = vL;
	}
	outL[ 4 ] = uint8( leavesL - 1 );
	if( leavesL == 1 )
	{
		outL[ 5 ] = uint8( valuesL[ 0 ] );
		codeL.size( 6 );
		assignBytes( outA, codeL );
		return;
	}

	const int32 rootL = 2 * leavesL - 2;
	int32 parentL[ 511 ];
	uint8 bitL[ 511 ];
	uint8 childL[ 510 ], leafFlagL[ 510 ];
	auto entryOf = [ & ]( int32 nodeA ) { return nodeA < leavesL ? uint8( valuesL[ nodeA ] ) : uint8( rootL - nodeA ); };
	// the open nodes by weight, then by number: each step joins the two
	// lightest, the lower number first on equal weights
	uint64 heapL[ 256 ];
	int32 openL = 0;
	const auto keyOf = []( uint32 weightA, int32 nodeA ) { return uint64( weightA ) << 32 | uint32( nodeA ); };
	const auto push = [ & ]( uint64 keyA )
	{
		int32 atL = openL++;
		while( atL > 0 && heapL[ ( atL - 1 ) / 2 ] > keyA )
		{
			heapL[ atL ] = heapL[ ( atL - 1 ) / 2 ];
			atL = ( atL - 1 ) / 2;
		}
		heapL[ atL ] = keyA;
	};
	const auto pop = [ & ]()
	{
		const uint64 topL = heapL[ 0 ];
		const uint64 lastL = heapL[ --openL ];
		int32 atL = 0;
		for( ;; )
		{
			int32 childAtL = 2 * atL + 1;
			if( childAtL >= openL ) break;
			if( childAtL + 1 < openL && heapL[ childAtL + 1 ] < heapL[ childAtL ] ) childAtL++;
			if( heapL[ childAtL ] >= lastL ) break;
			heapL[ atL ] = heapL[ childAtL ];
			atL = childAtL;
		}
		heapL[ atL ] = lastL;
		return topL;
	};
	for( int32 iL = 0; iL < leavesL; iL++ ) push( keyOf( countsL[ valuesL[ iL ] ], iL ) );
	for( int32 vL = leavesL; vL <= rootL; vL++ )
	{
		const uint64 firstKeyL = pop(), secondKeyL = pop();
		const int32 firstL = int32( uint32( firstKeyL ) ), secondL = int32( uint32( secondKeyL ) );
		const uint32 firstWL = uint32( firstKeyL >> 32 ), secondWL = uint32( secondKeyL >> 32 );
		push( keyOf( firstWL + secondWL, vL ) );
		parentL[ firstL ] = parentL[ secondL ] = vL;
		bitL[ firstL ] = 0;
		bitL[ secondL ] = 1;
		const int32 slotL = rootL - vL;
		childL[ 2 * slotL ] = entryOf( firstL );
		childL[ 2 * slotL + 1 ] = entryOf( secondL );
		leafFlagL[ 2 * slotL ] = firstL < leavesL;
		leafFlagL[ 2 * slotL + 1 ] = secondL < leavesL;
	}

	int32 posL = 5;
	for( int32 iL = 0; iL < rootL; iL++ ) outL[ posL++ ] = childL[ iL ];
	for( int32 iL = 0; iL < rootL; iL += 8 )
	{
		uint8 flagsL = 0;
		for( int32 bL = 0; bL < 8 && iL + bL < rootL; bL++ ) flagsL |= uint8( leafFlagL[ iL + bL ] << bL );
		outL[ posL++ ] = flagsL;
	}

	// each value's code, the bits from the root down in emission order
	uint64 codeOfL[ 256 ] = {};
	int32 lengthOfL[ 256 ] = {};
	bool packedL = true;
	for( int32 iL = 0; iL < leavesL && packedL; iL++ )
	{
		uint64 codeL = 0;
		int32 depthL = 0;
		for( int32 nodeL = iL; nodeL != rootL; nodeL = parentL[ nodeL ] )
		{
			if( ++depthL > 56 )
			{
				packedL = false;
				break;
			}
			codeL = codeL << 1 | bitL[ nodeL ];
		}
		codeOfL[ valuesL[ iL ] ] = codeL;
		lengthOfL[ valuesL[ iL ] ] = depthL;
	}

	// the byte sum at the stream's end, in a pass of its own
	const uint32 sumL = byteSum( inA.data(), nL );
	int32 longestL = 0;
	for( int32 iL = 0; iL < 256; iL++ ) longestL = std::max( longestL, lengthOfL[ iL ] );
	uint32 accL = 0;
	int32 filledL = 0;
	auto flush = [ & ]()
	{
		if( posL >= capacityL ) throw ert_Error( "%s:\nencoding error", huffmanEncodeSigG );
		outL[ posL++ ] = uint8( accL );
		accL = 0;
		filledL = 0;
	};
	if( packedL && longestL <= 32 )
	{
		// whole codes into a 64-bit accumulator that never holds 32 bits before a code is
		// added; its low four bytes are stored after every code and kept once they are full,
		// so no branch depends on the code lengths
		uint64 bitsL = 0;
		const uint8* inDataL = inA.data();
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const uint8 byteL = inDataL[ iL ];
			bitsL |= codeOfL[ byteL ] << filledL;
			filledL += lengthOfL[ byteL ];
			// the stream needs these four bytes and its byte sum before its end: past
			// the capacity it could not end inside it either
			if( posL + 4 > capacityL ) throw ert_Error( "%s:\nencoding error", huffmanEncodeSigG );
			putU32Fast( outL + posL, uint32( bitsL ) );
			const int32 fullL = filledL >> 5;
			posL += 4 * fullL;
			bitsL >>= 32 * fullL;
			filledL -= 32 * fullL;
		}
		while( filledL >= 8 )
		{
			if( posL >= capacityL ) throw ert_Error( "%s:\nencoding error", huffmanEncodeSigG );
			outL[ posL++ ] = uint8( bitsL );
			bitsL >>= 8;
			filledL -= 8;
		}
		accL = uint32( bitsL );
	}
	else if( packedL )
	{
		// whole codes into a 64-bit accumulator, full bytes out
		uint64 bitsL = 0;
		const uint8* inDataL = inA.data();
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const uint8 byteL = inDataL[ iL ];
			bitsL |= codeOfL[ byteL ] << filledL;
			filledL += lengthOfL[ byteL ];
			while( filledL >= 8 )
			{
				if( posL >= capacityL ) throw ert_Error( "%s:\nencoding error", huffmanEncodeSigG );
				outL[ posL++ ] = uint8( bitsL );
				bitsL >>= 8;
				filledL -= 8;
			}
		}
		accL = uint32( bitsL );
	}
	else
	{
		// a code too long for the accumulator: bit by bit
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const uint8 byteL = inA[ iL ];
			uint8 pathL[ 256 ];
			int32 depthL = 0;
			for( int32 nodeL = leafOfL[ byteL ]; nodeL != rootL; nodeL = parentL[ nodeL ] ) pathL[ depthL++ ] = bitL[ nodeL ];
			while( depthL > 0 )
			{
				accL |= uint32( pathL[ --depthL ] ) << filledL;
				if( ++filledL == 8 ) flush();
			}
		}
	}
	if( filledL > 0 ) flush();
	if( posL + 4 > capacityL ) throw ert_Error( "%s:\nencoding error", huffmanEncodeSigG );
	putU32( outL + posL, sumL );
	codeL.size( posL + 4 );
	assignBytes( outA, codeL );
}

void vpi_huffmanDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA, int32 maxSizeA )
{
	const uint8* inL = inA.data();
	const int32 sizeL = inA.size();
	if( sizeL < 4 ) throw ert_Error( "%s:\ninvalid header", huffmanDecodeSigG );
	const uint32 nL = getU32( inL );
	if( nL != 0 && sizeL < 6 ) throw ert_Error( "%s:\ninvalid header", huffmanDecodeSigG );
	if( nL == 0 )
	{
		outA.size( 0 );
		return;
	}
	const int32 mL = inL[ 4 ];
	if( mL == 0 )
	{
		// the count is all the stream says: it is held against the caller's limit
		if( nL > uint32( maxSizeA ) ) throw ert_Error( "%s:\ninvalid header", huffmanDecodeSigG );
		const uint8 valueL = inL[ 5 ];
		outA.size( int32( nL ) );
		outA.fill( valueL );
		return;
	}
	if( sizeL < 2 * mL + 5 ) throw ert_Error( "%s:\ninvalid header", huffmanDecodeSigG );
	const int32 entriesL = 2 * mL;
	const int32 flagsAtL = 5 + entriesL;
	const int32 codeAtL = flagsAtL + ( entriesL + 7 ) / 8;
	if( codeAtL > sizeL ) throw ert_Error( "%s:\nparse error", huffmanDecodeSigG );
	// every byte takes at least one code bit
	if( uint64( nL ) > 8 * uint64( sizeL - codeAtL ) || nL > 0x7FFFFFFFu )
		throw ert_Error( "%s:\nparse error", huffmanDecodeSigG );
	uint8 childL[ 510 ], leafFlagL[ 510 ];
	for( int32 iL = 0; iL < entriesL; iL++ )
	{
		childL[ iL ] = inL[ 5 + iL ];
		leafFlagL[ iL ] = ( inL[ flagsAtL + iL / 8 ] >> ( iL % 8 ) ) & 1;
		// an inner child names one of the mL slots
		if( !leafFlagL[ iL ] && childL[ iL ] >= mL ) throw ert_Error( "%s:\nparse error", huffmanDecodeSigG );
	}

	ebs_ByteArr plainL;  // inA may be outA
	plainL.size( int32( nL ) );
	uint8* outL = plainL.data();
	int64 bitPosL = int64( codeAtL ) * 8;
	const int64 bitEndL = int64( sizeL ) * 8;

	// the next peekBitsL code bits at once: the value and its code length when
	// a leaf lies within them, else the inner node they lead to
	const int32 peekBitsL = nL >= 16384 ? 11 : 8;
	const uint32 peekMaskL = ( 1u << peekBitsL ) - 1;
	uint8 peekValueL[ 2048 ], peekLengthL[ 2048 ], peekNodeL[ 2048 ];
	{
		struct Pending
		{
			uint8 node, depth;
			uint16 prefix;
		};
		Pending stackL[ 2 * 11 + 2 ];
		int32 topL = 0;
		stackL[ topL++ ] = Pending{ 0, 0, 0 };
		while( topL > 0 )
		{
			const Pending atL = stackL[ --topL ];
			for( int32 bitL = 0; bitL < 2; bitL++ )
			{
				const int32 entryL = 2 * atL.node + bitL;
				const uint16 prefixL = uint16( atL.prefix | bitL << atL.depth );
				const int32 depthL = atL.depth + 1;
				if( leafFlagL[ entryL ] || depthL == peekBitsL )
				{
					for( uint32 tL = prefixL; tL <= peekMaskL; tL += 1u << depthL )
					{
						peekValueL[ tL ] = childL[ entryL ];
						peekLengthL[ tL ] = uint8( leafFlagL[ entryL ] ? depthL : 0 );
						peekNodeL[ tL ] = childL[ entryL ];
					}
				}
				else
					stackL[ topL++ ] = Pending{ childL[ entryL ], uint8( depthL ), prefixL };
			}
		}
	}
	// the same peek as up to three values: the values (0 where there is none), their code
	// bits together and the count of values; 0 where the first code is longer than the peek
	uint32 tripleL[ 2048 ];
	for( uint32 tL = 0; tL <= peekMaskL; tL++ )
	{
		uint32 entryL = 0, takenL = 0, countL = 0, restL = tL;
		// the bits after a code are known up to the peek's end: the next code lies within
		// them when its length is no more than they are
		while( countL < 3 )
		{
			const uint32 lengthL = peekLengthL[ restL ];
			if( lengthL == 0 || takenL + lengthL > uint32( peekBitsL ) ) break;
			entryL |= uint32( peekValueL[ restL ] ) << ( 8 * countL );
			takenL += lengthL;
			countL++;
			restL >>= lengthL;
		}
		tripleL[ tL ] = countL == 0 ? 0 : entryL | takenL << 24 | countL << 28;
	}
	// while eight whole bytes are left the peek needs no bounds check
	const int64 peekEndL = int64( sizeL - 8 ) * 8;
	uint32 kL = 0;
	while( kL < nL )
	{
		int32 nodeL = 0;
		if( bitPosL <= peekEndL )
		{
			// the codes in one 64-bit word, at least 57 bits of it
			uint64 wordL;
			std::memcpy( &wordL, inL + ( bitPosL >> 3 ), 8 );
			uint64 bitsL = wordL >> ( bitPosL & 7 );
			int32 availableL = 64 - int32( bitPosL & 7 );
			// up to three values at a time while three are still to come (the bytes written
			// past the values taken are written again)
			uint32 entryL = 0;
			while( availableL >= peekBitsL && kL + 2 < nL && ( entryL = tripleL[ uint32( bitsL ) & peekMaskL ] ) != 0 )
			{
				outL[ kL ] = uint8( entryL );
				outL[ kL + 1 ] = uint8( entryL >> 8 );
				outL[ kL + 2 ] = uint8( entryL >> 16 );
				kL += entryL >> 28;
				const int32 bitsTakenL = int32( ( entryL >> 24 ) & 0xF );
				bitsL >>= bitsTakenL;
				availableL -= bitsTakenL;
				bitPosL += bitsTakenL;
			}
			int32 lengthL = 0;
			while( availableL >= peekBitsL && kL < nL && ( lengthL = peekLengthL[ uint32( bitsL ) & peekMaskL ] ) != 0 )
			{
				const uint8 valueL = peekValueL[ uint32( bitsL ) & peekMaskL ];
				outL[ kL++ ] = valueL;
				bitsL >>= lengthL;
				availableL -= lengthL;
				bitPosL += lengthL;
			}
			if( kL >= nL || availableL < peekBitsL ) continue;
			// a code longer than the table: on from the node it leads to
			nodeL = peekNodeL[ uint32( bitsL ) & peekMaskL ];
			bitPosL += peekBitsL;
		}
		for( ;; )
		{
			if( bitPosL >= bitEndL ) throw ert_Error( "%s:\nparse error", huffmanDecodeSigG );
			const int32 bitL = ( inL[ bitPosL >> 3 ] >> ( bitPosL & 7 ) ) & 1;
			bitPosL++;
			const int32 entryL = 2 * nodeL + bitL;
			if( leafFlagL[ entryL ] )
			{
				outL[ kL ] = childL[ entryL ];
				break;
			}
			nodeL = childL[ entryL ];
		}
		kL++;
	}
	const int64 checkAtL = ( bitPosL + 7 ) >> 3;
	if( checkAtL + 4 > sizeL || getU32( inL + checkAtL ) != byteSum( outL, int32( nL ) ) )
		throw ert_Error( "%s:\nchecksum error", huffmanDecodeSigG );
	assignBytes( outA, plainL );
}

void vpi_rlEncode( const ebs_ByteArr& inA, ebs_ByteArr& outA )
{
	const int32 nL = inA.size();
	uint32 countsL[ 256 ];
	countValues( inA, countsL );
	int32 markerL = 0;
	for( int32 vL = 1; vL < 256; vL++ )
		if( countsL[ vL ] < countsL[ markerL ] ) markerL = vL;

	// the size in advance: literals for short runs of other values, else a triple
	auto runLength = [ & ]( int32 atA )
	{
		int32 endL = atA + 1;
		while( endL < nL && endL - atA < 256 && inA[ endL ] == inA[ atA ] ) endL++;
		return endL - atA;
	};
	int64 expectedL = 9;
	for( int32 iL = 0; iL < nL; )
	{
		const int32 lenL = runLength( iL );
		expectedL += ( lenL <= 2 && inA[ iL ] != markerL ) ? lenL : 3;
		iL += lenL;
	}
	if( expectedL > 0x7FFFFFFF ) throw ert_Error( "%s:\nencoding error (size mismatch)", rlEncodeSigG );

	ebs_ByteArr codeL;  // inA may be outA
	codeL.size( int32( expectedL ) );
	uint8* outL = codeL.data();
	putU32( outL, uint32( nL ) );
	outL[ 4 ] = uint8( markerL );
	int64 posL = 5;
	for( int32 iL = 0; iL < nL; )
	{
		const int32 lenL = runLength( iL );
		const uint8 valueL = inA[ iL ];
		if( lenL <= 2 && valueL != markerL )
		{
			for( int32 kL = 0; kL < lenL && posL < expectedL; kL++ ) outL[ posL++ ] = valueL;
		}
		else if( posL + 3 <= expectedL )
		{
			outL[ posL++ ] = uint8( markerL );
			outL[ posL++ ] = uint8( lenL - 1 );
			outL[ posL++ ] = valueL;
		}
		iL += lenL;
	}
	if( posL + 4 != expectedL ) throw ert_Error( "%s:\nencoding error (size mismatch)", rlEncodeSigG );
	putU32( outL + posL, byteSum( inA.data(), nL ) );
	assignBytes( outA, codeL );
}

void vpi_rlDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA )
{
	const uint8* inL = inA.data();
	const int32 sizeL = inA.size();
	if( sizeL < 5 ) throw ert_Error( "%s:\ndecoding error (input maybe corrupt)", rlDecodeSigG );
	const uint32 nL = getU32( inL );
	const uint8 markerL = inL[ 4 ];
	// a token of three bytes gives at most 256
	if( uint64( nL ) > uint64( sizeL - 5 ) * 86 || nL > 0x7FFFFFFFu )
		throw ert_Error( "%s:\ndecoding error (input maybe corrupt)", rlDecodeSigG );
	ebs_ByteArr plainL;  // inA may be outA
	plainL.size( int32( nL ) );
	uint8* outL = plainL.data();
	int32 posL = 5;
	uint32 producedL = 0;
	while( producedL < nL )
	{
		if( posL >= sizeL ) throw ert_Error( "%s:\ndecoding error (input maybe corrupt)", rlDecodeSigG );
		const uint8 tokenL = inL[ posL++ ];
		if( tokenL != markerL )
		{
			outL[ producedL++ ] = tokenL;
			continue;
		}
		if( posL + 2 > sizeL ) throw ert_Error( "%s:\ndecoding error (input maybe corrupt)", rlDecodeSigG );
		const uint32 kL = inL[ posL ], valueL = inL[ posL + 1 ];
		posL += 2;
		if( producedL + kL >= nL ) throw ert_Error( "%s:\ndecoding error (input maybe corrupt)", rlDecodeSigG );
		for( uint32 iL = 0; iL <= kL; iL++ ) outL[ producedL++ ] = uint8( valueL );
	}
	if( posL + 4 > sizeL || getU32( inL + posL ) != byteSum( outL, int32( nL ) ) )
		throw ert_Error( "%s:\nchecksum error", rlDecodeSigG );
	assignBytes( outA, plainL );
}

namespace
{
	template< class F > ebs_ByteArr byValue( F codeA )
	{
		ebs_ByteArr outL;
		codeA( outL );
		return outL;
	}
}

ebs_ByteArr vpi_huffmanEncode( const ebs_ByteArr& inA )
{
	return byValue( [ & ]( ebs_ByteArr& outA ) { vpi_huffmanEncode( inA, outA ); } );
}

ebs_ByteArr vpi_huffmanDecode( const ebs_ByteArr& inA )
{
	return byValue( [ & ]( ebs_ByteArr& outA ) { vpi_huffmanDecode( inA, outA ); } );
}

ebs_ByteArr vpi_rlEncode( const ebs_ByteArr& inA )
{
	return byValue( [ & ]( ebs_ByteArr& outA ) { vpi_rlEncode( inA, outA ); } );
}

ebs_ByteArr vpi_rlDecode( const ebs_ByteArr& inA )
{
	return byValue( [ & ]( ebs_ByteArr& outA ) { vpi_rlDecode( inA, outA ); } );
}

void vpi_storeWord( int32 valueA, uint8* bufferA, int32 strideA )
{
	const uint32 vL = uint32( valueA ) + 0x80808080u;
	for( int32 iL = 0; iL < 4; iL++ ) bufferA[ iL * strideA ] = uint8( vL >> ( 8 * iL ) );
}

int32 vpi_loadWord( const uint8* bufferA, int32 strideA )
{
	uint32 vL = 0;
	for( int32 iL = 0; iL < 4; iL++ ) vL |= uint32( bufferA[ iL * strideA ] ) << ( 8 * iL );
	return int32( vL - 0x80808080u );
}
