/*
 * Implements dense float and double matrices as arrays of row vectors, and two band forms whose
 * rows each keep one span of elements and its starting column. The dense float product and
 * elimination run through vectorised row kernels; inverse and solve hand a right-hand side to
 * Gauss-Jordan, which repeats on it the row operations done on the matrix. Conversions lead from
 * the compact band through the sparse one to the dense matrix. Band reading fills the members
 * first and checks the spans afterwards. The closing functions factor, invert and solve triangular
 * systems and apply a Householder reflection in place.
 */
#include "ets_Matrices.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <vector>
#include "ebs_ArrayForms.h"
#include "ebs_Init.h"
#include "ert_Functions.h"
#include "ebs_Scalars.h"
#include "ets_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The mask drops the library digit: 0x1011 becomes 0x11, entry 17. No range is checked, so idA
	// has to be one of the ids of this library.
	const ebs_ClassId& ets_cid( uint32 idA ) { return ets_classIdArrG[ idA & 0xFFF ]; }

	/** "<class>Arr version = 1.00 \nsize = n (\n" rows ", \n" ... " )" */
	template< class Arr > void ets_writeRows( const Arr& arrA, esm_OutStream& outA, const char* labelA )
	{
		// Labels and line breaks go to text streams only; a binary stream holds just the version
		// and the rows.
		if( outA.isText() ) outA.write( labelA );
		ebs_Version( 100 ).write( outA );
		if( outA.isText() ) outA.write( "\n" );
		ebs_writeNested( arrA, outA, " (\n", ", \n" );
	}

	template< class Arr > void ets_readRows( Arr& arrA, esm_InStream& inA, const char* labelA, bool versionedA, const ebs_ClassId& cidA )
	{
		// snprintf cuts the text to 95 characters and a terminator, so a long class name shortens
		// the message and cannot overrun the buffer.
		char sigL[ 96 ];
		snprintf( sigL, sizeof( sigL ), "esm_InStream& %s::read( esm_InStream& inA )", cidA.nameE );
		// Without a version the stream is expected to begin directly with the nested rows, which
		// is the form ets_readMatrix asks for when the matrix's own header is absent.
		if( versionedA )
		{
			if( inA.isText() ) inA.expect( labelA );
			ebs_Version versionL;
			versionL.read( inA );
			ebs_Version( 100 ).checkNewer( versionL, cidA );
		}
		ebs_readNested( arrA, inA, sigL );
	}

	/** the full form only under the matrix's own header, else the older headerless form */
	template< class Mat > void ets_readMatrix( Mat& matA, esm_InStream& inA )
	{
		if( ebs_ClassId::detect( inA ).idE == matA.classId().idE )
		{
			// The qualified call reads only the object header. A plain matA.read would be the
			// matrix's own read, which leads back here without end.
			matA.ebs_Object::read( inA );
			matA.readBody( inA, true );
		}
		else
		{
			matA.readBody( inA, false );
		}
	}

	template< class Rows > void ets_sizeRows( Rows& rowsA, int32 widthA, int32 heightA )
	{
		// The row type is derived from operator[], and the base array's one-argument size is named
		// explicitly, since the matrix's own size takes width and height. The rows have to exist
		// before the loop can size them.
		rowsA.ert_TmplArr< std::remove_reference_t< decltype( rowsA[ 0 ] ) > >::size( heightA );
		for( int32 rL = 0; rL < heightA; rL++ ) rowsA[ rL ].size( widthA );
	}

	template< class Mat > void ets_identity( Mat& matA, int32 nA )
	{
		matA.size( nA, nA );
		// Sizing sets no values here, so the zeros are written before the ones on the diagonal.
		matA.fill( 0 );
		for( int32 iL = 0; iL < nA; iL++ ) matA[ iL ][ iL ] = 1;
	}

	[[noreturn]] void ets_notSquare( const char* sigA, const char* whatA ) { throw ert_Error( "%s: %s", sigA, whatA ); }

#if defined( __x86_64__ ) && defined( __GNUC__ ) && !defined( __clang__ )
// GCC compiles the marked functions twice and picks a copy when the program is loaded. On other
// compilers and processors the macro is empty and one plain copy remains.
#define ETS_AVX2_CLONES __attribute__( ( target_clones( "avx2", "default" ) ) )
#else
#define ETS_AVX2_CLONES
#endif

	// Eight floats side by side. Every lane does the additions and multiplications its
	// element would do on its own, in the same order, so the results equal the
	// element-by-element loops; on x86-64 a second copy for processors with AVX2 is chosen
	// at load time (no fused multiply-add: the products are rounded as before).
	typedef float ets_F8 __attribute__( ( vector_size( 32 ) ) );
	// Integer lanes of the same width, used to clear the sign bits of eight floats at once.
	typedef int32 ets_I8 __attribute__( ( vector_size( 32 ) ) );

	// the same, at any float's address
	typedef float ets_F8u __attribute__( ( vector_size( 32 ), aligned( 4 ), may_alias ) );
	typedef int32 ets_I8u __attribute__( ( vector_size( 32 ), aligned( 4 ), may_alias ) );
// Loads and stores go through the 4-byte aligned type because a row position need not be a
// multiple of 32 bytes; the plain ets_F8 type would promise that alignment to the compiler.
#define ets_load8( pA ) ( *reinterpret_cast< const ets_F8u* >( pA ) )
#define ets_store8( pA, vA ) ( *reinterpret_cast< ets_F8u* >( pA ) = ( vA ) )

	/** rowsA rows of the product aRowsA x bRowsA, columns [ 0, widthA ), into outRowsA: each
	 *  element the sum over k = 0 .. depthA - 1 of a[ k ] * b[ k ], from 0, in order of k (as
	 *  the dot product adds them); four rows and sixteen columns at a time */
	ETS_AVX2_CLONES void ets_productRows( const float* const* aRowsA, const float* const* bRowsA, float* const* outRowsA,
	                                      int32 rowsA, int32 depthA, int32 widthA )
	{
		// Rows go in fours and the rest singly; columns go in sixteens, then eights, then singly.
		// With 6 rows and 29 columns, rows 0 to 3 take columns 0 to 15, 16 to 23 and 24 to 28 in
		// three loops, and rows 4 and 5 follow one by one.
		int32 rL = 0;
		for( ; rL + 4 <= rowsA; rL += 4 )
		{
			const float* a0L = aRowsA[ rL ];
			const float* a1L = aRowsA[ rL + 1 ];
			const float* a2L = aRowsA[ rL + 2 ];
			const float* a3L = aRowsA[ rL + 3 ];
			int32 cL = 0;
			for( ; cL + 16 <= widthA; cL += 16 )
			{
				// Eight running sums, two vectors for each of the four rows. They start at zero,
				// so a depth of 0 gives a zero product.
				ets_F8 s00L = {}, s01L = {}, s10L = {}, s11L = {}, s20L = {}, s21L = {}, s30L = {}, s31L = {};
				for( int32 kL = 0; kL < depthA; kL++ )
				{
					// One load of row k of b serves all four rows of a; each a[ k ] is a single
					// float that multiplies all eight lanes.
					const ets_F8 b0L = ets_load8( bRowsA[ kL ] + cL ), b1L = ets_load8( bRowsA[ kL ] + cL + 8 );
					const float x0L = a0L[ kL ], x1L = a1L[ kL ], x2L = a2L[ kL ], x3L = a3L[ kL ];
					s00L += x0L * b0L;
					s01L += x0L * b1L;
					s10L += x1L * b0L;
					s11L += x1L * b1L;
					s20L += x2L * b0L;
					s21L += x2L * b1L;
					s30L += x3L * b0L;
					s31L += x3L * b1L;
				}
				// Results are stored while later column blocks still have to read the inputs, so
				// an output row must not share memory with a row of either factor.
				ets_store8( outRowsA[ rL ] + cL, s00L );
				ets_store8( outRowsA[ rL ] + cL + 8, s01L );
				ets_store8( outRowsA[ rL + 1 ] + cL, s10L );
				ets_store8( outRowsA[ rL + 1 ] + cL + 8, s11L );
				ets_store8( outRowsA[ rL + 2 ] + cL, s20L );
				ets_store8( outRowsA[ rL + 2 ] + cL + 8, s21L );
				ets_store8( outRowsA[ rL + 3 ] + cL, s30L );
				ets_store8( outRowsA[ rL + 3 ] + cL + 8, s31L );
			}
			for( ; cL + 8 <= widthA; cL += 8 )
			{
				ets_F8 s0L = {}, s1L = {}, s2L = {}, s3L = {};
				for( int32 kL = 0; kL < depthA; kL++ )
				{
					const ets_F8 bL = ets_load8( bRowsA[ kL ] + cL );
					s0L += a0L[ kL ] * bL;
					s1L += a1L[ kL ] * bL;
					s2L += a2L[ kL ] * bL;
					s3L += a3L[ kL ] * bL;
				}
				ets_store8( outRowsA[ rL ] + cL, s0L );
				ets_store8( outRowsA[ rL + 1 ] + cL, s1L );
				ets_store8( outRowsA[ rL + 2 ] + cL, s2L );
				ets_store8( outRowsA[ rL + 3 ] + cL, s3L );
			}
			// The last columns, fewer than eight, are summed one element at a time in the same
			// order of k, so an element's value does not depend on which loop computes it.
			for( ; cL < widthA; cL++ )
				for( int32 iL = 0; iL < 4; iL++ )
				{
					float sL = 0;
					for( int32 kL = 0; kL < depthA; kL++ ) sL += aRowsA[ rL + iL ][ kL ] * bRowsA[ kL ][ cL ];
					outRowsA[ rL + iL ][ cL ] = sL;
				}
		}
		// The up to three rows left over use the same column split, without the block of sixteen.
		for( ; rL < rowsA; rL++ )
		{
			const float* aL = aRowsA[ rL ];
			int32 cL = 0;
			for( ; cL + 8 <= widthA; cL += 8 )
			{
				ets_F8 sL = {};
				for( int32 kL = 0; kL < depthA; kL++ ) sL += aL[ kL ] * ets_load8( bRowsA[ kL ] + cL );
				ets_store8( outRowsA[ rL ] + cL, sL );
			}
			for( ; cL < widthA; cL++ )
			{
				float sL = 0;
				for( int32 kL = 0; kL < depthA; kL++ ) sL += aL[ kL ] * bRowsA[ kL ][ cL ];
				outRowsA[ rL ][ cL ] = sL;
			}
		}
	}

	/** rowA[ k ] *= sA */
	ETS_AVX2_CLONES void ets_scaleRow( float* rowA, float sA, int32 nA )
	{
		int32 kL = 0;
		for( ; kL + 8 <= nA; kL += 8 ) ets_store8( rowA + kL, ets_load8( rowA + kL ) * sA );
		for( ; kL < nA; kL++ ) rowA[ kL ] *= sA;
	}

	template< class T > void ets_scaleRow( T* rowA, T sA, int32 nA )
	{
		for( int32 kL = 0; kL < nA; kL++ ) rowA[ kL ] *= sA;
	}

	// dA is passed by value, so it keeps its value even when the element it was read from is
	// overwritten in this loop.
	template< class T > void ets_subtractRow( T* dstA, const T* srcA, T dA, int32 nA )
	{
		for( int32 kL = 0; kL < nA; kL++ ) dstA[ kL ] -= dA * srcA[ kL ];
	}

	typedef float ets_F4 __attribute__( ( vector_size( 16 ) ) );

	/** the largest of eight lanes that hold no NaN (halves, then pairs, then the last two) */
	inline __attribute__( ( always_inline ) ) float ets_lanesMax( ets_F8 mA )
	{
		// With the lanes 1 5 2 8 | 3 7 4 6 the halves give 3 7 4 8, the swapped pairs give 4 8 4
		// 8, and the last exchange leaves 8 in lane 0.
		ets_F4 loL = __builtin_shufflevector( mA, mA, 0, 1, 2, 3 ), hiL = __builtin_shufflevector( mA, mA, 4, 5, 6, 7 );
		loL = hiL > loL ? hiL : loL;
		hiL = __builtin_shufflevector( loL, loL, 2, 3, 0, 1 );
		loL = hiL > loL ? hiL : loL;
		hiL = __builtin_shufflevector( loL, loL, 1, 0, 3, 2 );
		loL = hiL > loL ? hiL : loL;
		return loL[ 0 ];
	}

	/** dstA[ k ] -= dA * srcA[ k ] for k < nA (two different rows), returning the largest
	 *  | dstA[ k ] | after it, 0 when none is larger than 0 (NaN values are passed over as the
	 *  comparison passes them): the row's clearing and its part of the next pivot search in
	 *  one pass */
	inline __attribute__( ( always_inline ) ) float ets_subtractRowMax( float* dstA, const float* srcA, float dA, int32 nA )
	{
		int32 kL = 0;
		float bigL = 0;
		if( nA >= 8 )
		{
			// Lane maxima start at 0, which is also the result for a row of zeros.
			ets_F8 mL = {};
			for( ; kL + 8 <= nA; kL += 8 )
			{
				// The new values are computed once, stored and then measured, so the maximum
				// belongs to exactly the floats now standing in the row.
				const ets_F8 vL = ets_load8( dstA + kL ) - dA * ets_load8( srcA + kL );
				ets_store8( dstA + kL, vL );
				ets_I8 bitsL;
				__builtin_memcpy( &bitsL, &vL, sizeof( bitsL ) );
				// Clearing the top bit of an IEEE float removes its sign, which gives the absolute
				// value; the copies through memcpy only change the type of the bits.
				bitsL &= 0x7fffffff;
				ets_F8 aL;
				__builtin_memcpy( &aL, &bitsL, sizeof( aL ) );
				// A comparison with NaN is false, so such a lane keeps its former maximum.
				mL = aL > mL ? aL : mL;
			}
			bigL = ets_lanesMax( mL );
		}
		// Handles the last nA % 8 elements, or the whole row when it is shorter than eight, and
		// goes on from the maximum found so far.
		for( ; kL < nA; kL++ )
		{
			dstA[ kL ] -= dA * srcA[ kL ];
			const float vL = std::fabs( dstA[ kL ] );
			if( vL > bigL ) bigL = vL;
		}
		return bigL;
	}

	/** one step's clearing of the rows r < rowsA other than pivotA of the block (rows strideA
	 *  apart): dA[ r ] receives the row's element at the pivot column (position posA), the
	 *  element at position liveA (the last unused column) takes that position, the row becomes
	 *  row - dA[ r ] * pivot row over the liveA positions before, and maxA[ r ] its largest
	 *  magnitude there */
	ETS_AVX2_CLONES void ets_clearRows( float* blockA, size_t strideA, int32 rowsA, int32 pivotA, int32 posA, int32 liveA, float* dA, float* maxA )
	{
		const float* pivotL = blockA + size_t( pivotA ) * strideA;
		for( int32 rL = 0; rL < rowsA; rL++ )
		{
			// The pivot row is the one being subtracted. Its entries in dA and maxA stay as they
			// were, and the caller must not use them in this step.
			if( rL == pivotA ) continue;
			float* rowL = blockA + size_t( rL ) * strideA;
			// The factor has to be read before the next line puts the last unused column's element
			// in its place.
			const float dL = rowL[ posA ];
			rowL[ posA ] = rowL[ liveA ];
			dA[ rL ] = dL;
			// Only the positions before liveA are updated; the pivot column has left that part, so
			// its element is never actually set to zero.
			maxA[ rL ] = ets_subtractRowMax( rowL, pivotL, dL, liveA );
		}
	}

	/** the largest | rowA[ k ] | for k < nA, 0 when none is larger than 0 (NaN passed over) */
	ETS_AVX2_CLONES float ets_rowMax( const float* rowA, int32 nA )
	{
		int32 kL = 0;
		float bigL = 0;
		if( nA >= 8 )
		{
			ets_F8 mL = {};
			for( ; kL + 8 <= nA; kL += 8 )
			{
				// The same sign clearing as in ets_subtractRowMax, here directly on the loaded
				// bits because no new value has to be stored.
				ets_I8 bitsL = *reinterpret_cast< const ets_I8u* >( rowA + kL ) & 0x7fffffff;
				ets_F8 aL;
				__builtin_memcpy( &aL, &bitsL, sizeof( aL ) );
				mL = aL > mL ? aL : mL;
			}
			bigL = ets_lanesMax( mL );
		}
		for( ; kL < nA; kL++ )
		{
			const float vL = std::fabs( rowA[ kL ] );
			if( vL > bigL ) bigL = vL;
		}
		return bigL;
	}

	/** Gauss-Jordan with full pivoting on the float matrix aA; rhsA receives every row
	 *  operation. The elimination works on a copy of aA (which stays as it is) in one block, row after row, in which
	 *  the columns not yet used as pivot columns stand first: a column leaves that part when
	 *  it becomes the pivot column, the last one of the part taking its place. A used column's
	 *  elements are read by nothing later (neither the pivot search nor a row operation on
	 *  rhsA), so the rows are cleared over the unused columns only. Each row's largest unused
	 *  magnitude is kept as the row is cleared, so the pivot search reads one maximum per row
	 *  and then the chosen row. The pivot is the one the element-by-element search picks: the
	 *  first in row order, and in its row the one of lowest column index, among those of the
	 *  largest magnitude; every element and every rhsA operation is the same float operation
	 *  as there, so the results are the same to the bit. */
	template< class Rhs > bool ets_gaussJordanFloat( const ets_FloatMat& aA, Rhs& rhsA, int32 nA )
	{
		// Row length rounded up to a multiple of eight floats: 10 gives 17 & ~7 = 16, and 16 stays
		// 16.
		const size_t strideL = size_t( ( nA + 7 ) & ~7 );
		const size_t nL = static_cast< size_t >( nA );
		// The size is multiplied as size_t, since for a side of 50000 the product is beyond the
		// range of int32.
		std::vector< float > blockL( strideL * nL );
		// colOfL tells which matrix column stands at a position and posOfL where a column stands;
		// each is the inverse of the other and both change together. countL[ c ] becomes 1 once
		// column c, and with it row c, has served as pivot.
		std::vector< int32 > colOfL( nL ), posOfL( nL ), countL( nL, 0 );
		std::vector< float > maxL( nL ), factorsL( nL );
		for( int32 rL = 0; rL < nA; rL++ )
		{
			const float* srcL = aA[ rL ].data();
			float* dstL = blockL.data() + size_t( rL ) * strideL;
			for( int32 kL = 0; kL < nA; kL++ ) dstL[ kL ] = srcL[ kL ];
			// The pivot search reads maxL from the first step on, so it has to be filled before
			// any row is cleared.
			maxL[ size_t( rL ) ] = ets_rowMax( dstL, nA );
			colOfL[ size_t( rL ) ] = rL;
			posOfL[ size_t( rL ) ] = rL;
		}
		auto rowL = [ & ]( int32 rA ) { return blockL.data() + size_t( rA ) * strideL; };
		// Positions below liveL hold the unused columns. The number falls by one in each step.
		int32 liveL = nA;
		for( int32 stepL = 0; stepL < nA; stepL++ )
		{
			// the first row (in order) whose largest unused magnitude exceeds those before it
			float bigL = 0;
			int32 irowL = -1;
			for( int32 jL = 0; jL < nA; jL++ )
				if( countL[ size_t( jL ) ] == 0 && maxL[ size_t( jL ) ] > bigL )
				{
					bigL = maxL[ size_t( jL ) ];
					irowL = jL;
				}
			// The remaining elements are all zero or NaN, so no pivot exists and the matrix counts
			// as singular. rhsA keeps the row operations done so far and is no valid result then.
			if( irowL < 0 ) return false;
			// nA is above every column index, so the first match replaces it.
			int32 icolL = nA;
			const float* pivotRowL = rowL( irowL );
			// Positions are shuffled by earlier steps, so the lowest matrix column is found by
			// comparing colOfL, not by taking the first position that matches.
			for( int32 pL = 0; pL < liveL; pL++ )
				if( std::fabs( pivotRowL[ pL ] ) == bigL && colOfL[ size_t( pL ) ] < icolL ) icolL = colOfL[ size_t( pL ) ];
			countL[ size_t( icolL ) ]++;
			// The swap brings the pivot onto the diagonal, into row icolL. The matrix thereby ends
			// as the identity in its natural order, and the rows of rhsA need no reordering
			// afterwards. maxL is not swapped: row icolL is used from now on and not searched
			// again, and the maximum of row irowL is computed anew in ets_clearRows.
			if( irowL != icolL )
			{
				float* aRowL = rowL( irowL );
				float* bRowL = rowL( icolL );
				for( int32 pL = 0; pL < liveL; pL++ ) std::swap( aRowL[ pL ], bRowL[ pL ] );
				rhsA.swapRows( irowL, icolL );
			}
			// the pivot column leaves the unused part: the last unused column takes its place in
			// every row as the row is reached (its element at the pivot column is read first)
			const int32 posL = posOfL[ size_t( icolL ) ];
			// With three columns and column 0 as first pivot, posL is 0 and lastL is 2: colOfL
			// goes from 0 1 2 to 2 1 0, posOfL likewise, and liveL falls to 2.
			const int32 lastL = liveL - 1;
			if( posL != lastL )
			{
				const int32 movedL = colOfL[ size_t( lastL ) ];
				colOfL[ size_t( posL ) ] = movedL;
				posOfL[ size_t( movedL ) ] = posL;
				colOfL[ size_t( lastL ) ] = icolL;
				posOfL[ size_t( icolL ) ] = lastL;
			}
			liveL = lastL;
			float* pivotL = rowL( icolL );
			// The pivot is read before the next line overwrites its position with the last unused
			// element. The search accepted only magnitudes above 0, so the divisor is not zero.
			const float invL = 1.0f / pivotL[ posL ];
			pivotL[ posL ] = pivotL[ lastL ];
			// Scaling must come before ets_clearRows, which subtracts multiples of the pivot row
			// as a row whose pivot is 1.
			ets_scaleRow( pivotL, invL, liveL );
			rhsA.scaleRow( icolL, invL );
			ets_clearRows( blockL.data(), strideL, nA, icolL, posL, liveL, factorsL.data(), maxL.data() );
			// factorsL[ icolL ] still holds a value of an earlier step, because ets_clearRows
			// passes over the pivot row; the test keeps it from being applied.
			for( int32 lL = 0; lL < nA; lL++ )
				if( lL != icolL ) rhsA.subtractRow( lL, icolL, factorsL[ size_t( lL ) ] );
		}
		return true;
	}

	/** pivot search of the Gauss-Jordan elimination; false when the matrix is singular */
	template< class Row > bool ets_findPivot( const ert_TmplArr< Row >& aA, ert_TmplArr< int32 >& countA, int32 nA, int32& irowA, int32& icolA )
	{
		// Searches the rows and columns whose count is 0 for the largest magnitude. The comparison
		// is strict, so among equal candidates the first in row order and then in column order
		// wins. A matrix with only zeros left yields foundL false.
		double bigL = 0.0;
		bool foundL = false;
		for( int32 jL = 0; jL < nA; jL++ )
		{
			// A count of 1 marks a row that already holds a pivot.
			if( countA[ jL ] == 1 ) continue;
			for( int32 kL = 0; kL < nA; kL++ )
			{
				if( countA[ kL ] == 0 )
				{
					double vL = std::fabs( double( aA[ jL ][ kL ] ) );
					if( vL > bigL )
					{
						bigL = vL;
						irowA = jL;
						icolA = kL;
						foundL = true;
					}
				}
				else if( countA[ kL ] > 1 ) return false;
			}
		}
		return foundL;
	}

	/** Gauss-Jordan with full pivoting on aA; rhsA (vectors) receive every row operation */
	template< class Mat, class Elem, class Rhs > bool ets_gaussJordan( Mat& aA, Rhs& rhsA, int32 nA )
	{
		ert_TmplArr< int32 > countL;
		countL.size( nA );
		// Counts must start at 0, as ets_findPivot takes them for the marks of used rows and
		// columns.
		for( int32 iL = 0; iL < nA; iL++ ) countL[ iL ] = 0;
		for( int32 stepL = 0; stepL < nA; stepL++ )
		{
			int32 irowL = 0, icolL = 0;
			if( !ets_findPivot( aA, countL, nA, irowL, icolL ) ) return false;
			countL[ icolL ]++;
			if( irowL != icolL )
			{
				// Row irowL moves to row icolL, so the pivot lies on the diagonal and the same
				// exchange on rhsA keeps both sides of the equations together.
				for( int32 kL = 0; kL < nA; kL++ ) std::swap( aA[ irowL ][ kL ], aA[ icolL ][ kL ] );
				rhsA.swapRows( irowL, icolL );
			}
			// Taken before the row is scaled, since scaling turns this element into 1 and rhsA
			// needs the same factor.
			Elem invL = Elem( 1 ) / aA[ icolL ][ icolL ];
			ets_scaleRow( aA[ icolL ].data(), invL, nA );
			rhsA.scaleRow( icolL, invL );
			for( int32 lL = 0; lL < nA; lL++ )
			{
				if( lL == icolL ) continue;
				// Copied first, because the subtraction clears this very element and rhsA still
				// needs the factor.
				Elem dL = aA[ lL ][ icolL ];
				ets_subtractRow( aA[ lL ].data(), aA[ icolL ].data(), dL, nA );
				rhsA.subtractRow( lL, icolL, dL );
			}
		}
		return true;
	}

	// Right-hand side with one column, for solve. It refers to the caller's vector and changes it
	// in place, so that vector becomes the solution when the elimination succeeds.
	template< class Elem, class V > struct ets_VecRhs
	{
		V& bE;
		void swapRows( int32 aA, int32 bA ) { std::swap( bE[ aA ], bE[ bA ] ); }
		void scaleRow( int32 rA, Elem sA ) { bE[ rA ] *= sA; }
		void subtractRow( int32 lA, int32 rA, Elem dA ) { bE[ lA ] -= dA * bE[ rA ]; }
	};

	// Right-hand side with nE columns, for the inverse: starting as the identity it collects all
	// row operations and ends as the inverse. It holds a reference, so the matrix has to outlive
	// it.
	template< class Elem, class M > struct ets_MatRhs
	{
		M& mE;
		int32 nE;
		void swapRows( int32 aA, int32 bA ) { for( int32 kL = 0; kL < nE; kL++ ) std::swap( mE[ aA ][ kL ], mE[ bA ][ kL ] ); }
		void scaleRow( int32 rA, Elem sA ) { for( int32 kL = 0; kL < nE; kL++ ) mE[ rA ][ kL ] *= sA; }
		void subtractRow( int32 lA, int32 rA, Elem dA ) { for( int32 kL = 0; kL < nE; kL++ ) mE[ lA ][ kL ] -= dA * mE[ rA ][ kL ]; }
	};

	/** the side length of a non-empty square matrix */
	template< class Mat > int32 ets_squareSize( const Mat& matA, const char* sigA )
	{
		// Both cases throw with the caller's signature in the message, so the elimination below
		// never sees a side of 0 or rows of unequal number and width.
		if( matA.width() != matA.height() ) ets_notSquare( sigA, "not a square matrix" );
		if( matA.height() < 1 ) ets_notSquare( sigA, "matrix size is zero" );
		return matA.height();
	}

	/** Gauss-Jordan inverse; *successPtrA tells whether the matrix was regular */
	template< class Mat, class Elem > Mat ets_inverse( const Mat& matA, const char* sigA, bool* successPtrA )
	{
		int32 nL = ets_squareSize( matA, sigA );
		Mat rL;
		// For a singular matrix this is returned in a half transformed state, so a caller that
		// passes no successPtrA cannot tell the two cases apart.
		rL.toIdentity( nL );
		ets_MatRhs< Elem, Mat > rhsL{ rL, nL };
		bool okL = false;
		// The float version copies the matrix into its own block. The general one eliminates in
		// place and therefore gets a copy, which leaves matA unchanged in both branches.
		if constexpr( std::is_same< Mat, ets_FloatMat >::value ) okL = ets_gaussJordanFloat( matA, rhsL, nL );
		else
		{
			Mat aL( matA );
			okL = ets_gaussJordan< Mat, Elem >( aL, rhsL, nL );
		}
		if( successPtrA != nullptr ) *successPtrA = okL;
		return rL;
	}
}

// ---------------------------------------------------------------- float vector array

const ebs_ClassId& ets_FloatVecArr::classId() const { return ets_cid( ets_FloatVecArr_ID ); }

ebs_Object& ets_FloatVecArr::operator=( const ebs_Object& objectA )
{
	// The fixed id is tested rather than classId(), which is virtual: a derived matrix can thus be
	// assigned from any vector array through this operator.
	if( !objectA.isKindOf( ets_cid( ets_FloatVecArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_FloatVecArr::operator=( const ebs_Object& objectA )", objectA, ets_cid( ets_FloatVecArr_ID ) );
	return operator=( static_cast< const ets_FloatVecArr& >( objectA ) );
}

bool ets_FloatVecArr::rowsEqual( const ets_FloatVecArr& arrA ) const
{
	// Different row counts settle the matter before any row is read; two empty arrays are equal.
	if( arrA.sizeE != sizeE ) return false;
	for( int32 iL = sizeE - 1; iL >= 0; iL-- )
		if( !dataE[ iL ].isEqual( arrA.dataE[ iL ] ) ) return false;
	return true;
}

bool ets_FloatVecArr::operator==( const ebs_Object& objectA ) const
{
	// classId() is that of the object on the left, so a derived class on the left accepts only
	// objects of its own kind.
	return objectA.isKindOf( classId() ) && rowsEqual( static_cast< const ets_FloatVecArr& >( objectA ) );
}

void ets_FloatVecArr::writeBody( esm_OutStream& outA ) const
{
	ets_writeRows( *this, outA, "ets_FloatVecArr version = " );
}

void ets_FloatVecArr::readBody( esm_InStream& inA, bool versionedA )
{
	// The virtual classId() makes error texts name the class actually being read, while the label
	// stays that of the vector array.
	ets_readRows( *this, inA, "ets_FloatVecArr version =", versionedA, classId() );
}

esm_OutStream& ets_FloatVecArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeBody( outA );
	return outA;
}

esm_InStream& ets_FloatVecArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readBody( inA, true );
	return inA;
}

// A plain array of rows defines no mapping, so this throws with the name of the actual class; the
// matrix classes compute a product instead.
const ets_VectorMap& ets_FloatVecArr::map( const ets_FloatVec&, ets_FloatVec& ) const
{
	throw ert_Error( "const ets_VectorMap& ets_FloatVecArr::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\nFunction is not available in %s", classId().nameE );
}

// ---------------------------------------------------------------- dense float matrix

const ebs_ClassId& ets_FloatMat::classId() const { return ets_cid( ets_FloatMat_ID ); }

ebs_Object& ets_FloatMat::operator=( const ebs_Object& objectA )
{
	// The source's kind selects the way: a dense float matrix is assigned directly, a sparse one
	// is expanded, a compact one is decoded to sparse and then expanded, and a double matrix is
	// converted row by row.
	if( objectA.isKindOf( ets_cid( ets_FloatMat_ID ) ) ) return operator=( static_cast< const ets_FloatMat& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_SparseMat_ID ) ) ) return operator=( static_cast< const ets_SparseMat& >( objectA ).dense() );
	if( objectA.isKindOf( ets_cid( ets_CompactMat_ID ) ) ) return operator=( static_cast< const ets_CompactMat& >( objectA ).sparse().dense() );
	if( objectA.isKindOf( ets_cid( ets_DoubleMat_ID ) ) )
	{
		const ets_DoubleMat& srcL = static_cast< const ets_DoubleMat& >( objectA );
		ets_FloatMat tmpL( srcL.width(), srcL.height() );
		// The cast to ebs_Object selects the converting assignment of the float vector, as a
		// double vector is not an ets_FloatVec. All rows go to a temporary, so this matrix keeps
		// its content until the conversion is complete.
		for( int32 rL = 0; rL < srcL.height(); rL++ ) tmpL[ rL ] = static_cast< const ebs_Object& >( srcL[ rL ] );
		return operator=( tmpL );
	}
	ebs_throwCannotConvert( "ebs_Object& ets_FloatMat::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

bool ets_FloatMat::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( ets_cid( ets_FloatMat_ID ) ) && rowsEqual( static_cast< const ets_FloatMat& >( objectA ) );
}

esm_OutStream& ets_FloatMat::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeBody( outA );
	return outA;
}

esm_InStream& ets_FloatMat::read( esm_InStream& inA )
{
	ets_readMatrix( *this, inA );
	return inA;
}

void ets_FloatMat::size( int32 widthA, int32 heightA )
{
	ets_sizeRows( *this, widthA, heightA );
}

void ets_FloatMat::fill( float valueA )
{
	for( int32 rL = 0; rL < sizeE; rL++ ) dataE[ rL ].fill( valueA );
}

void ets_FloatMat::toIdentity( int32 nA )
{
	ets_identity( *this, nA );
}

ets_FloatVec ets_FloatMat::column( int32 indexA ) const
{
	if( indexA < 0 || indexA >= width() )
		throw ert_RangeError( "ets_FloatVec ets_FloatMat::column( int32 indexA ) const: index '%i' out of range [0, %i]", indexA, width() );
	// The result has one element per row, so its length is the height.
	ets_FloatVec cL( sizeE );
	for( int32 rL = 0; rL < sizeE; rL++ ) cL[ rL ] = dataE[ rL ][ indexA ];
	return cL;
}

void ets_FloatMat::column( int32 indexA, const ebs_FloatArr& colA )
{
	if( indexA < 0 || indexA >= width() )
		throw ert_RangeError( "void ets_FloatMat::column( int32 indexA, const ebs_FloatArr& colA ): index '%i' out of range [0, %i]", indexA, width() );
	// The length must match exactly, as the loop reads one element of colA for each row.
	if( colA.size() != height() )
		throw ert_RangeError( "void ets_FloatMat::column( int32 indexA, const ebs_FloatArr& colA ): colA.size() '%i' and height() '%i' differ", colA.size(), height() );
	for( int32 rL = 0; rL < sizeE; rL++ ) dataE[ rL ][ indexA ] = colA[ rL ];
}

ets_FloatVec ets_FloatMat::operator*( const ets_FloatVec& vecA ) const
{
	// Only a vector that is too short is refused. Elements beyond the width are ignored, because
	// each dot product runs over the length of its row.
	if( vecA.size() < width() )
		throw ert_Error( "ets_FloatVec ets_FloatMat::operator*( const ets_FloatVec& vecA ) const: vector size %i is smaller than the matrix width %i",
		                 vecA.size(), width() );
	ets_FloatVec rL( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) rL[ iL ] = ebs_dotProduct( dataE[ iL ].data(), vecA.data(), dataE[ iL ].size() );
	return rL;
}

const ets_VectorMap& ets_FloatMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// The product is complete in a new vector before outVecA is assigned, so both arguments may be
	// the same object.
	outVecA = operator*( inVecA );
	return *this;
}

ets_FloatMat ets_FloatMat::operator+( const ets_FloatMat& matA ) const
{
	ets_FloatMat rL( *this );
	// Only rows present in both matrices are added. With 3 rows here and 2 in matA, the third row
	// of the result is a copy of this one, and surplus rows of matA have no effect.
	for( int32 iL = 0; iL < sizeE && iL < matA.sizeE; iL++ ) rL[ iL ] += matA[ iL ];
	return rL;
}

ets_FloatMat ets_FloatMat::operator-( const ets_FloatMat& matA ) const
{
	ets_FloatMat rL( *this );
	for( int32 iL = 0; iL < sizeE && iL < matA.sizeE; iL++ ) rL[ iL ] -= matA[ iL ];
	return rL;
}

ets_FloatMat ets_FloatMat::operator*( float sA ) const
{
	ets_FloatMat rL( *this );
	for( int32 iL = 0; iL < sizeE; iL++ ) rL[ iL ] *= sA;
	return rL;
}

ets_FloatMat ets_FloatMat::operator*( const ets_FloatMat& floatMatA ) const
{
	// Columns of the left factor must equal rows of the right one. The message gives both sizes as
	// height x width, while the matrix constructor takes the width first.
	if( width() != floatMatA.height() )
		throw ert_Error( "ets_FloatMat ets_FloatMat::operator*( const ets_FloatMat& floatMatA ) const: matrix multiplication is not possible due to wrong matrix dimensions: this matrix is %d x %d, given matrix is %d x %d",
		                 height(), width(), floatMatA.height(), floatMatA.width() );
	// A 2 x 3 matrix times a 3 x 4 matrix (height x width) gives 2 rows of 4. The result is a new
	// matrix, which meets the demand of ets_productRows for output rows apart from the inputs.
	ets_FloatMat rL( floatMatA.width(), height() );
	// The kernel works on plain row pointers because each row is a vector with its own storage.
	// The pointers hold only as long as no row is resized.
	std::vector< const float* > aRowsL( static_cast< size_t >( height() ) ), bRowsL( static_cast< size_t >( floatMatA.height() ) );
	std::vector< float* > outRowsL( static_cast< size_t >( height() ) );
	for( int32 r2L = 0; r2L < height(); r2L++ )
	{
		aRowsL[ size_t( r2L ) ] = dataE[ r2L ].data();
		outRowsL[ size_t( r2L ) ] = rL[ r2L ].data();
	}
	for( int32 kL = 0; kL < floatMatA.height(); kL++ ) bRowsL[ size_t( kL ) ] = floatMatA[ kL ].data();
	ets_productRows( aRowsL.data(), bRowsL.data(), outRowsL.data(), height(), width(), floatMatA.width() );
	return rL;
}

ets_FloatMat ets_FloatMat::transposed() const
{
	// Width and height change places, so the constructor gets height() as the width.
	ets_FloatMat rL( height(), width() );
	for( int32 r2L = 0; r2L < height(); r2L++ )
		for( int32 cL = 0; cL < width(); cL++ ) rL[ cL ][ r2L ] = dataE[ r2L ][ cL ];
	return rL;
}

ets_FloatVec ets_FloatMat::solve( const ets_FloatVec& vecA, bool* successPtrA ) const
{
	const char* sigL = "ets_FloatVec ets_FloatMat::solve( const ets_FloatVec& vecA, bool* successPtrA ) const";
	int32 nL = ets_squareSize( *this, sigL );
	// The right-hand side needs exactly one element for each equation.
	if( vecA.size() != nL ) ets_notSquare( sigL, "matrix size differs from vector size" );
	// The elimination turns this copy into the solution; vecA and the matrix stay unchanged. When
	// the matrix is singular, a partly transformed vector is returned and only *successPtrA tells.
	ets_FloatVec bL( vecA );
	ets_VecRhs< float, ets_FloatVec > rhsL{ bL };
	bool okL = ets_gaussJordanFloat( *this, rhsL, nL );
	if( successPtrA != nullptr ) *successPtrA = okL;
	return bL;
}

ets_FloatMat ets_FloatMat::inverse( bool* successPtrA ) const
{
	return ets_inverse< ets_FloatMat, float >( *this, "ets_FloatMat ets_FloatMat::inverse( bool* successPtrA ) const", successPtrA );
}

void ets_FloatMat::invert( bool* successPtrA )
{
	bool okL = false;
	ets_FloatMat invL = inverse( &okL );
	// The matrix is replaced only after a successful elimination; a singular one keeps its former
	// values.
	if( okL ) operator=( invL );
	if( successPtrA != nullptr ) *successPtrA = okL;
}

// ---------------------------------------------------------------- double vector array and matrix

const ebs_ClassId& ets_DoubleVecArr::classId() const { return ets_cid( ets_DoubleVecArr_ID ); }
const ebs_ClassId& ets_DoubleMat::classId() const { return ets_cid( ets_DoubleMat_ID ); }

ebs_Object& ets_DoubleVecArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_DoubleVecArr_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_DoubleVecArr::operator=( const ebs_Object& objectA )", objectA, ets_cid( ets_DoubleVecArr_ID ) );
	return operator=( static_cast< const ets_DoubleVecArr& >( objectA ) );
}

bool ets_DoubleVecArr::operator==( const ebs_Object& objectA ) const
{
	// The kind is tested before the cast, since the cast itself checks nothing.
	if( !objectA.isKindOf( classId() ) ) return false;
	const ets_DoubleVecArr& oL = static_cast< const ets_DoubleVecArr& >( objectA );
	if( oL.sizeE != sizeE ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !dataE[ iL ].isEqual( oL.dataE[ iL ] ) ) return false;
	return true;
}

void ets_DoubleVecArr::writeBody( esm_OutStream& outA ) const { ets_writeRows( *this, outA, "ets_DoubleVecArr version = " ); }
void ets_DoubleVecArr::readBody( esm_InStream& inA, bool versionedA ) { ets_readRows( *this, inA, "ets_DoubleVecArr version =", versionedA, classId() ); }

esm_OutStream& ets_DoubleVecArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeBody( outA );
	return outA;
}

esm_InStream& ets_DoubleVecArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readBody( inA, true );
	return inA;
}

ebs_Object& ets_DoubleMat::operator=( const ebs_Object& objectA )
{
	// Only double matrices are accepted; unlike ets_FloatMat there is no conversion from the other
	// matrix forms.
	if( !objectA.isKindOf( ets_cid( ets_DoubleMat_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_DoubleMat::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ets_DoubleMat& >( objectA ) );
}

esm_OutStream& ets_DoubleMat::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeBody( outA );
	return outA;
}

esm_InStream& ets_DoubleMat::read( esm_InStream& inA )
{
	ets_readMatrix( *this, inA );
	return inA;
}

void ets_DoubleMat::size( int32 widthA, int32 heightA )
{
	ets_sizeRows( *this, widthA, heightA );
}

void ets_DoubleMat::fill( double valueA )
{
	for( int32 rL = 0; rL < sizeE; rL++ ) dataE[ rL ].fill( valueA );
}

void ets_DoubleMat::toIdentity( int32 nA )
{
	ets_identity( *this, nA );
}

ets_DoubleVec ets_DoubleMat::operator*( const ets_DoubleVec& vecA ) const
{
	// As with the float matrix, a longer vector is accepted and its surplus elements are not read.
	if( vecA.size() < width() )
		throw ert_Error( "ets_DoubleVec ets_DoubleMat::operator*( const ets_DoubleVec& vecA ) const: vector size %i is smaller than the matrix width %i",
		                 vecA.size(), width() );
	ets_DoubleVec rL;
	rL.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) rL[ iL ] = ebs_dotProduct( dataE[ iL ].data(), vecA.data(), dataE[ iL ].size() );
	return rL;
}

ets_DoubleMat ets_DoubleMat::inverse( bool* successPtrA ) const
{
	// Takes the general elimination branch of ets_inverse, with double as the element type.
	return ets_inverse< ets_DoubleMat, double >( *this, "ets_DoubleMat ets_DoubleMat::inverse( bool* successPtrA ) const", successPtrA );
}

// ---------------------------------------------------------------- sparse band matrix

const ebs_ClassId& ets_SparseMat::classId() const { return ets_cid( ets_SparseMat_ID ); }

ets_SparseMat& ets_SparseMat::operator=( const ets_SparseMat& matA )
{
	// Nothing needs copying when source and target are the same object.
	if( &matA == this ) return *this;
	widthE = matA.widthE;
	heightE = matA.heightE;
	vecArrE = matA.vecArrE;
	offsArrE = matA.offsArrE;
	return *this;
}

ebs_Object& ets_SparseMat::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ets_cid( ets_SparseMat_ID ) ) ) return operator=( static_cast< const ets_SparseMat& >( objectA ) );
	if( objectA.isKindOf( ets_cid( ets_FloatMat_ID ) ) )
	{
		const ets_FloatMat& srcL = static_cast< const ets_FloatMat& >( objectA );
		ets_SparseMat tmpL;
		tmpL.size( srcL.width(), srcL.height() );
		// Each row passes through row(), which cuts off negligible elements at both ends, so
		// converting a dense matrix and expanding it again may turn tiny outer values into zeros.
		for( int32 rL = 0; rL < srcL.height(); rL++ ) tmpL.row( rL, srcL[ rL ] );
		return operator=( tmpL );
	}
	ebs_throwCannotConvert( "ebs_Object& ets_SparseMat::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

void ets_SparseMat::clear()
{
	widthE = 0;
	heightE = 0;
	vecArrE.clear();
	offsArrE.clear();
}

void ets_SparseMat::size( int32 widthA, int32 heightA )
{
	widthE = widthA;
	heightE = heightA;
	vecArrE.size( heightA );
	offsArrE.size( heightA );
	for( int32 rL = 0; rL < heightA; rL++ )
	{
		// Every row begins as an empty span, so a freshly sized matrix stands for all zeros until
		// row() fills it.
		vecArrE[ rL ].size( 0 );
		offsArrE[ rL ] = 0;
	}
}

// Stores a dense row as the shortest span that holds all elements of noticeable size, with its
// starting column. Zeros inside the span are kept, as a row has just one span.
void ets_SparseMat::row( int32 indexA, const ets_FloatVec& vecA )
{
	const char* sigL = "ets_FloatVec ets_SparseMat::row( int32 indexA, const ets_FloatVec& vecA ):\n";
	if( indexA < 0 || indexA >= heightE ) throw ert_Error( "%sindexA is out of range", sigL );
	if( vecA.size() != widthE ) throw ert_Error( "%svecA has wrong size", sigL );
	int32 nL = vecA.size();
	float normL = std::sqrt( ebs_dotProduct( vecA.data(), vecA.data(), nL ) );
	// Scales the row to a root mean square of 1, which makes the threshold below relative to the
	// size of the row. The zero norm is taken apart to avoid a division by zero.
	float gL = normL == 0.0f ? 0.0f : std::sqrt( float( nL ) ) / normL;
	int32 firstL = -1, lastL = -1;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// For the row 0 0 3 0 4 0 the norm is 5 and gL about 0.49, so only columns 2 and 4 pass.
		// The stored span is 3 0 4 with offset 2.
		if( std::fabs( double( gL * vecA[ iL ] ) ) >= 1e-5 )
		{
			if( firstL < 0 ) firstL = iL;
			lastL = iL;
		}
	}
	if( firstL < 0 )
	{
		// A row without noticeable elements becomes an empty span with the width as offset.
		// ets_checkBand admits this form when the matrix is read back.
		vecArrE[ indexA ].size( 0 );
		offsArrE[ indexA ] = nL;
		return;
	}
	vecArrE[ indexA ] = ets_FloatVec( vecA, lastL - firstL + 1, firstL );
	offsArrE[ indexA ] = firstL;
}

ets_FloatVec ets_SparseMat::denseRow( int32 indexA ) const
{
	ets_FloatVec rL( widthE );
	// Columns outside the span have to read as zero, so the whole row is cleared before the span
	// is copied in.
	rL.fill( 0.0f );
	const ets_FloatVec& spanL = vecArrE[ indexA ];
	for( int32 iL = 0; iL < spanL.size(); iL++ ) rL[ offsArrE[ indexA ] + iL ] = spanL[ iL ];
	return rL;
}

ets_FloatMat ets_SparseMat::dense() const
{
	ets_FloatMat mL( widthE, heightE );
	for( int32 rL = 0; rL < heightE; rL++ ) mL[ rL ] = denseRow( rL );
	return mL;
}

const ets_VectorMap& ets_SparseMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	// The length must match exactly, since the offsets address columns of the full input.
	if( inVecA.size() != widthE )
		throw ert_Error( "const ets_VectorMap& ets_SparseMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninVecA has wrong size" );
	// The result is collected in its own vector, so inVecA may be the same object as outVecA and
	// is still read unchanged for every row. Each row costs only as many products as its span is
	// long; an empty span adds up nothing.
	ets_FloatVec rL( heightE );
	for( int32 iL = 0; iL < heightE; iL++ )
		rL[ iL ] = ebs_dotProduct( inVecA.data() + offsArrE[ iL ], vecArrE[ iL ].data(), vecArrE[ iL ].size() );
	outVecA = rL;
	return *this;
}

namespace
{
	void ets_writeBand( esm_OutStream& outA, int32 widthA, int32 heightA, const ebs_Object& rowsA, const ebs_IntArr& offsA, const ebs_ClassId& cidA )
	{
		ebs_writeVersion( outA, cidA, 100, true );
		if( outA.isText() )
		{
			outA.write( "width =    " ).write( widthA ).write( "\n" );
			outA.write( "height =   " ).write( heightA ).write( "\n" );
			outA.write( "vec arr =  " );
			rowsA.write( outA );
			outA.write( "\noffs arr = " );
			offsA.write( outA );
			outA.write( "\n" );
		}
		else
		{
			// Same order as in the text form, without labels: width, height, rows, offsets.
			// ets_readBand depends on this order in both forms.
			outA.write( widthA ).write( heightA );
			rowsA.write( outA );
			offsA.write( outA );
		}
	}

	void ets_readBand( esm_InStream& inA, int32& widthA, int32& heightA, ebs_Object& rowsA, ebs_IntArr& offsA, const ebs_ClassId& cidA )
	{
		ebs_version( inA, cidA, 100, true );
		// Labels are expected in text only; the values themselves are read by the same calls for
		// both forms.
		if( inA.isText() ) inA.expect( "width =" );
		inA.read( widthA );
		if( inA.isText() ) inA.expect( "height =" );
		inA.read( heightA );
		if( inA.isText() ) inA.expect( "vec arr =" );
		rowsA.read( inA );
		if( inA.isText() ) inA.expect( "offs arr =" );
		offsA.read( inA );
	}

	/** every span must lie inside the input: 0 <= offs and offs + len <= width */
	template< class LenF > void ets_checkBand( esm_InStream& inA, const char* classA, int32 widthA, int32 heightA, int32 rowsA, const ebs_IntArr& offsA, LenF lenA )
	{
		// The row and offset counts are compared with the height first, because the loop below
		// indexes both by row number.
		if( widthA < 0 || heightA < 0 || rowsA != heightA || offsA.size() != heightA )
			inA.error( "esm_InStream& %s::read( esm_InStream& inA ): %i rows and %i offsets for a height of %i", classA, rowsA, offsA.size(), heightA );
		for( int32 rL = 0; rL < heightA; rL++ )
		{
			// Added as int64, so that a huge offset read from the stream cannot wrap around to a
			// small end.
			int64 endL = int64( offsA[ rL ] ) + lenA( rL );
			// With a width of 40, offset 38 and length 3 end at 41 and are reported. An empty span
			// may have any offset from 0 on, which covers the zero rows stored by
			// ets_SparseMat::row.
			if( offsA[ rL ] < 0 || ( lenA( rL ) > 0 && endL > widthA ) )
				inA.error( "esm_InStream& %s::read( esm_InStream& inA ): row %i spans [%i, %lli) outside the width %i", classA, rL, offsA[ rL ], endL, widthA );
		}
	}
}

esm_OutStream& ets_SparseMat::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ets_writeBand( outA, widthE, heightE, vecArrE, offsArrE, classId() );
	return outA;
}

esm_InStream& ets_SparseMat::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ets_readBand( inA, widthE, heightE, vecArrE, offsArrE, classId() );
	// The check comes after reading because it needs all four members; map and denseRow use the
	// offsets without testing them again.
	ets_checkBand( inA, "ets_SparseMat", widthE, heightE, vecArrE.size(), offsArrE, [ & ]( int32 rA ) { return vecArrE[ rA ].size(); } );
	return inA;
}

// ---------------------------------------------------------------- compact band matrix

const ebs_ClassId& ets_CompactMat::classId() const { return ets_cid( ets_CompactMat_ID ); }

ets_CompactMat& ets_CompactMat::operator=( const ets_CompactMat& matA )
{
	if( &matA == this ) return *this;
	widthE = matA.widthE;
	heightE = matA.heightE;
	vecArrE = matA.vecArrE;
	offsArrE = matA.offsArrE;
	return *this;
}

ebs_Object& ets_CompactMat::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ets_cid( ets_CompactMat_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ets_CompactMat::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ets_CompactMat& >( objectA ) );
}

const ets_CompactVec& ets_CompactMat::rowVec( int32 indexA ) const
{
	// The row is held as a general object, so its class is requested by id before the cast.
	return static_cast< const ets_CompactVec& >( vecArrE[ indexA ].object( ets_cid( ets_CompactVec_ID ) ) );
}

ets_FloatVec ets_CompactMat::denseRow( int32 indexA ) const
{
	ets_FloatVec bandL;
	rowVec( indexA ).decode( bandL );
	const int32 offsL = offsArrE[ indexA ];
	// Tested before anything is written, with the sum in int64 so that a large offset cannot
	// overflow. The span has to end within widthE.
	if( offsL < 0 || int64( offsL ) + bandL.size() > widthE )
		throw ert_Error( "ets_FloatVec ets_CompactMat::denseRow( int32 indexA ) const:\nrow %i lies outside the width %i", indexA, widthE );
	ets_FloatVec rowL( widthE );
	rowL.fill( 0.0f );
	for( int32 iL = 0; iL < bandL.size(); iL++ ) rowL[ offsL + iL ] = bandL[ iL ];
	return rowL;
}

// Decodes every span straight into the row storage of the sparse matrix and takes over the
// offsets. The spans are not trimmed again, so their lengths equal those of the compact rows.
ets_SparseMat ets_CompactMat::sparse() const
{
	ets_SparseMat sL;
	sL.size( widthE, heightE );
	for( int32 rL = 0; rL < heightE; rL++ )
	{
		rowVec( rL ).decode( sL.vecArrE[ rL ] );
		sL.offsArrE[ rL ] = offsArrE[ rL ];
	}
	return sL;
}

const ets_VectorMap& ets_CompactMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	if( inVecA.size() != widthE )
		throw ert_Error( "const ets_VectorMap& ets_CompactMat::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const:\ninVecA has wrong size %i - it should be %i",
		                 inVecA.size(), widthE );
	ets_FloatVec rL( heightE );
	// The input pointer is moved to the first column of the span, and dot works on the codes
	// directly, so no row is decoded into a temporary vector.
	for( int32 iL = 0; iL < heightE; iL++ ) rL[ iL ] = rowVec( iL ).dot( inVecA.data() + offsArrE[ iL ] );
	outVecA = rL;
	return *this;
}

esm_OutStream& ets_CompactMat::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ets_writeBand( outA, widthE, heightE, vecArrE, offsArrE, classId() );
	return outA;
}

esm_InStream& ets_CompactMat::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ets_readBand( inA, widthE, heightE, vecArrE, offsArrE, classId() );
	// The class of each row is tested before ets_checkBand, whose length function goes through
	// rowVec and casts the row to ets_CompactVec.
	for( int32 rL = 0; rL < vecArrE.size(); rL++ )
		if( vecArrE[ rL ].ptr() == nullptr || !vecArrE[ rL ].ptr()->isKindOf( ets_cid( ets_CompactVec_ID ) ) )
			inA.error( "esm_InStream& ets_CompactMat::read( esm_InStream& inA ): row %i is no ets_CompactVec", rL );
	ets_checkBand( inA, "ets_CompactMat", widthE, heightE, vecArrE.size(), offsArrE, [ & ]( int32 rA ) { return rowVec( rA ).size(); } );
	return inA;
}

// ---------------------------------------------------------------- square-root filter helpers

ets_FloatMat ets_choleskyDecompose( const ets_FloatMat& aA, bool* successPtrA )
{
	// Factors a symmetric positive definite matrix into L times its transpose and returns the
	// lower triangular L. Only the diagonal and upper half of aA are read. For the rows 4 2 and 2
	// 5, L gets 4's root 2, then 2 / 2 = 1, then the root of 5 - 1, which is 2. *successPtrA is
	// only ever set to false, so the caller has to set it to true before.
	if( aA.width() != aA.height() ) throw ert_RangeError( "ets_FloatMat& ets_choleskyDecompose() : not a square matrix" );
	int32 nL = aA.height();
	if( nL < 1 ) throw ert_RangeError( "ets_FloatMat& ets_choleskyDecompose() : matrix size is zero" );
	ets_FloatMat lL( nL, nL );
	lL.fill( 0.0f );
	bool tinyL = false;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// jL starts on the diagonal because the elements below it in the same column are divided
		// by that diagonal value.
		for( int32 jL = iL; jL < nL; jL++ )
		{
			float xL = aA[ iL ][ jL ];
			for( int32 kL = iL - 1; kL >= 0; kL-- ) xL -= lL[ iL ][ kL ] * lL[ jL ][ kL ];
			if( jL == iL )
			{
				// A diagonal rest of 0 or less means that the matrix is not positive definite. The
				// calculation goes on: the root of a negative number is NaN and spreads to the
				// elements computed from it.
				if( xL <= 0.0f && successPtrA != nullptr ) *successPtrA = false;
				lL[ iL ][ iL ] = std::sqrt( xL );
			}
			else
			{
				lL[ jL ][ iL ] = xL / lL[ iL ][ iL ];
				// A divisor this small makes the column unreliable; it is remembered and reported
				// after the loops.
				if( std::fabs( lL[ iL ][ iL ] ) < 1e-8f ) tinyL = true;
			}
		}
	}
	if( tinyL && successPtrA != nullptr ) *successPtrA = false;
	return lL;
}

ets_FloatMat ets_lowerTriangularInverse( const ets_FloatMat& lA, bool* successPtrA )
{
	// Works from the top row down, since row i of the inverse needs the finished rows above it.
	// For L with the rows 2 0 and 1 2 the diagonal becomes 0.5 and 0.5, and the lower element -( 1
	// * 0.5 ) * 0.5 = -0.25.
	int32 nL = lA.height();
	ets_FloatMat mL( lA.width(), nL );
	mL.fill( 0.0f );
	bool okL = true;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		// A tiny diagonal is only noted, and the division still takes place, so the elements may
		// become huge or infinite. Here *successPtrA receives true or false in every case.
		if( std::fabs( lA[ iL ][ iL ] ) < 1e-8f ) okL = false;
		mL[ iL ][ iL ] = 1.0f / lA[ iL ][ iL ];
		for( int32 kL = iL - 1; kL >= 0; kL-- )
		{
			float sL = 0.0f;
			for( int32 m2L = kL; m2L <= iL - 1; m2L++ ) sL += lA[ iL ][ m2L ] * mL[ m2L ][ kL ];
			mL[ iL ][ kL ] = -sL * mL[ iL ][ iL ];
		}
	}
	if( successPtrA != nullptr ) *successPtrA = okL;
	return mL;
}

ets_FloatMat ets_upperTriangularInverse( const ets_FloatMat& uA, bool* successPtrA )
{
	// Mirror image of the lower inverse, from the bottom row up, because row i needs the finished
	// rows below it. uA has to be square, as its column numbers also index rows of mL.
	// *successPtrA is only cleared, so the caller sets it to true beforehand.
	int32 nL = uA.height();
	int32 wL = uA.width();
	ets_FloatMat mL( wL, nL );
	mL.fill( 0.0f );
	for( int32 iL = nL - 1; iL >= 0; iL-- )
	{
		if( std::fabs( uA[ iL ][ iL ] ) < 1e-8f && successPtrA != nullptr ) *successPtrA = false;
		mL[ iL ][ iL ] = 1.0f / uA[ iL ][ iL ];
		for( int32 kL = iL + 1; kL < wL; kL++ )
		{
			float sL = 0.0f;
			// Sums over the columns right of the diagonal up to kL; further right, the inverse has
			// only zeros in column kL.
			for( int32 m2L = kL; m2L >= iL + 1; m2L-- ) sL += uA[ iL ][ m2L ] * mL[ m2L ][ kL ];
			mL[ iL ][ kL ] = -sL * mL[ iL ][ iL ];
		}
	}
	return mL;
}

ets_FloatVec ets_backSubstitute( const ets_FloatMat& uA, const ets_FloatVec& bA )
{
	// Solves uA * x = bA from the last unknown to the first. For the rows 2 1 and 0 4 with bA = 4
	// 8, x[ 1 ] is 8 / 4 = 2 and x[ 0 ] is ( 4 - 2 ) / 2 = 1. bA needs an element for each row,
	// and a zero on the diagonal shows up as an infinite or NaN result, with no flag.
	int32 nL = uA.height();
	int32 wL = uA.width();
	ets_FloatVec xL( nL );
	xL.fill( 0.0f );
	for( int32 iL = nL - 1; iL >= 0; iL-- )
	{
		float sL = bA[ iL ];
		for( int32 kL = iL + 1; kL < wL; kL++ ) sL -= uA[ iL ][ kL ] * xL[ kL ];
		xL[ iL ] = sL / uA[ iL ][ iL ];
	}
	return xL;
}

void ets_householderZeroRowLeftOf( ets_FloatMat& aA, int32 colA, int32 rowA, ets_FloatMat& vA, ets_FloatMat& wA )
{
	// Reflects aA so that column colA becomes zero below row rowA, up to rounding; rows above rowA
	// are not changed. For a column 3 4 with rowA 0, sigmaL is 5, v is 8 4, betaL is 80 and the
	// column's w is 40; v is divided by 40, and subtracting 8 and 4 leaves -5 0. aA, vA and wA
	// must be three different matrices.
	int32 hL = aA.height();
	int32 wL = aA.width();
	if( rowA < 0 || rowA > hL || colA < 0 || colA >= wL ) throw ert_RangeError( "ets_householderZeroRowLeftOf( ) : index out of bounds" );
	float absSumL = 0.0f;
	for( int32 rL = rowA; rL < hL; rL++ ) absSumL += std::fabs( aA[ rL ][ colA ] );
	// A column that is already zero needs no reflection and would make betaL zero. vA and wA are
	// left as they were in this case.
	if( absSumL == 0.0f ) return;
	float sqL = 0.0f;
	for( int32 rL = rowA; rL < hL; rL++ ) sqL += aA[ rL ][ colA ] * aA[ rL ][ colA ];
	float sigmaL = std::sqrt( sqL );
	// sigmaL takes the sign of the leading element, so the sum in vA[ rowA ] adds two numbers of
	// equal sign and loses no digits by cancellation. A leading 0 counts as negative.
	if( !( aA[ rowA ][ colA ] > 0.0f ) ) sigmaL = -sigmaL;
	vA.size( 1, hL );
	vA.fill( 0.0f );
	for( int32 rL = rowA + 1; rL < hL; rL++ ) vA[ rL ][ 0 ] = aA[ rL ][ colA ];
	vA[ rowA ][ 0 ] = aA[ rowA ][ colA ] + sigmaL;
	ets_FloatVec colL = vA.column( 0 );
	// Squared length of v, computed before v is scaled.
	float betaL = ebs_dotProduct( colL.data(), colL.data(), hL );
	wA.size( wL, 1 );
	for( int32 cL = 0; cL < wL; cL++ )
	{
		float sL = 0.0f;
		for( int32 rL = 0; rL < hL; rL++ ) sL += vA[ rL ][ 0 ] * aA[ rL ][ cL ];
		// wA is v transposed times aA and must use the unscaled v and the unchanged aA, so all
		// columns are finished before either is modified.
		wA[ 0 ][ cL ] = sL;
	}
	// Puts the factor 2 / betaL of the reflection into vA, so the update is simply aA minus vA
	// times wA, and the caller receives both in that form.
	for( int32 rL = rowA; rL < hL; rL++ ) vA[ rL ][ 0 ] /= ( betaL / 2.0f );
	for( int32 rL = 0; rL < hL; rL++ )
		for( int32 cL = 0; cL < wL; cL++ ) aA[ rL ][ cL ] -= vA[ rL ][ 0 ] * wA[ 0 ][ cL ];
}
