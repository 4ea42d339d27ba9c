/*
 * Streams, converts, compares, searches and sorts the typed arrays of the base system. One
 * template holds the stream form for plain element types, with explicit instantiations at its end,
 * while string arrays and nested float arrays use the shared forms of ebs_ArrayForms.h. Element
 * counts read here pass through ebs_readCount before an array is sized by them. Assignment from a
 * general object checks the class at run time and either converts the values or ends in
 * cannotConvert. The sorting and extreme-value methods lean on a few small helpers, which also fix
 * what happens with ties, empty arrays and unknown orders.
 */
#include "ebs_Arrays.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include "ebs_ArrayForms.h"
#include "ebs_Init.h"
#include "ebs_Sort.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// element forms of the arrays whose elements are strings or whole objects
	void ebs_writeValue( esm_OutStream& outA, const ebs_String& valueA ) { valueA.write( outA ); }
	void ebs_readValue( esm_InStream& inA, ebs_String& valueA ) { valueA.read( inA ); }
	void ebs_writeValue( esm_OutStream& outA, const ebs_Object& valueA ) { valueA.write( outA ); }
	void ebs_readValue( esm_InStream& inA, ebs_Object& valueA ) { valueA.read( inA ); }

	// A lower bound for the bytes one element takes in a binary stream, used to check a count
	// before memory is taken. It must never exceed the real size, or valid streams would be
	// refused. Types of varying length, such as strings, get 1, which only makes the check looser.
	template< class Type > constexpr int32 ebs_binaryBytes()
	{
		if constexpr( std::is_arithmetic_v< Type > ) return int32( sizeof( Type ) );
		else if constexpr( std::is_same_v< Type, ebs_Complex > ) return 8;
		else if constexpr( std::is_same_v< Type, ebs_AbsPhase > ) return 6;
		else return 1;
	}

	// Only the low 12 bits of the id select the table entry, so they have to lie within the table.
	const ebs_ClassId& ebs_cid( uint32 idA ) { return ebs_classIdArrG[ idA & 0xFFF ]; }

	// The tolerance is relative to the larger magnitude. With 1e-4, 100 and 100.005 are equal, as
	// 0.005 is below 0.01, but 0 and 1e-9 are not. Two zeros are equal, and NaN equals nothing.
	bool ebs_floatsEqual( double aA, double bA, double tolA )
	{
		double maxL = std::fabs( aA ) > std::fabs( bA ) ? std::fabs( aA ) : std::fabs( bA );
		return std::fabs( aA - bA ) <= tolA * maxL;
	}

	// The float constant is widened, so this differs slightly from the double 0.0001 that
	// ebs_DoubleArr compares with.
	const double FLOAT_TOLERANCE = double( 1e-4f );

	/** sorts ascending for orderA 0, descending for 1, not at all otherwise */
	template< class Type > void ebs_sortOrdered( ert_TmplArr< Type >& arrA, int32 orderA )
	{
		int32 nL = arrA.size();
		// The bounds are inclusive, so an empty array would pass -1 as its end. The size test
		// keeps that from the heap sort.
		if( nL > 1 && orderA == 0 ) ebs_heapSortAscend( arrA, 0, nL - 1 );
		else if( nL > 1 && orderA == 1 ) ebs_heapSortDescend( arrA, 0, nL - 1 );
	}

	/** the same carrying the original positions along */
	template< class Type > ebs_IntArr ebs_indexSortOrdered( ert_TmplArr< Type >& arrA, int32 orderA );

	/** prints "<signature>: array is empty" for an empty array */
	bool ebs_reportEmpty( int32 sizeA, const char* signatureA )
	{
		// The callers return 0 when this is true. An empty array is thus reported but not fatal,
		// and the 0 by itself cannot be told from a real result.
		if( sizeA != 0 ) return false;
		ert_print( "%s: array is empty", signatureA );
		return true;
	}

	/** the first position whose element no later one beats under betterA (the array is not empty) */
	template< class Type, class Better > int32 ebs_bestIndex( const ert_TmplArr< Type >& arrA, Better betterA )
	{
		int32 bL = 0;
		// The comparison is strict, so an equal element does not take over: { 3, 7, 7 } under
		// ebs_greater gives 1. With floats, a NaN in front stays the best, since no comparison
		// with it is true, and a later one is passed over.
		for( int32 iL = 1; iL < arrA.size(); iL++ ) if( betterA( arrA[ iL ], arrA[ bL ] ) ) bL = iL;
		return bL;
	}

	template< class Type > bool ebs_less( const Type& aA, const Type& bA ) { return aA < bA; }
	template< class Type > bool ebs_greater( const Type& aA, const Type& bA ) { return aA > bA; }

	// Every value is converted into a temporary array before the target is resized. The source is
	// read whole even if the target's storage matters to it, and a failure on the way leaves the
	// target as it was.
	template< class Arr, class Src, class F > void ebs_convert( Arr& dstA, const Src& srcA, F fA )
	{
		int32 nL = srcA.size();
		ert_TmplArr< typename std::remove_reference_t< decltype( dstA[ 0 ] ) > > tmpL;
		tmpL.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) tmpL[ iL ] = fA( srcA[ iL ] );
		dstA.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) dstA[ iL ] = tmpL[ iL ];
	}
}

int32 ebs_readCount( esm_InStream& inA, int32 minBytesA, const char* signatureA )
{
	int32 nL = 0;
	inA.read( nL );
	// Callers size their arrays straight from the result, so this function relies on error() not
	// returning.
	if( nL < 0 ) inA.error( "%s: invalid element count %i", signatureA, nL );
	int64 leftL = inA.remaining();
	// A negative remainder means that the length is unknown, and the test is skipped. Otherwise a
	// count of 1000 with 8 bytes each is refused when 100 bytes are left, before anything is
	// allocated. The product is taken in 64 bits, as it can exceed an int32.
	if( leftL >= 0 && int64( nL ) * int64( minBytesA > 0 ? minBytesA : 1 ) > leftL )
		inA.error( "%s: element count %i exceeds the %lli bytes left in the stream", signatureA, nL, leftL );
	return nL;
}

// ---------------------------------------------------------------- generic value array

template< class Type > esm_OutStream& ebs_TmplValueArr< Type >::write( esm_OutStream& outA ) const
{
	// The object header comes first, and read() takes the parts in the same order.
	ebs_Object::write( outA );
	int32 nL = ArrT::sizeE;
	if( outA.isText() )
	{
		// Three values give "size = 3 ( 1, 2, 3 )". The count stands in front so that the reader
		// can size the array once.
		outA.write( "size = " );
		outA.write( nL );
		outA.write( " ( " );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			if( iL > 0 ) outA.write( ", " );
			ebs_writeValue( outA, ArrT::dataE[ iL ] );
		}
		outA.write( " )" );
		return outA;
	}
	outA.write( nL );
	if constexpr( std::is_arithmetic_v< Type > )
	{
		// Arithmetic elements go out as one block, byte for byte as they lie in memory, so read()
		// must use the same element size and byte order. An empty array skips the call, and the
		// length is computed in 64 bits.
		if( nL > 0 && outA._write( ArrT::dataE, int64( sizeof( Type ) ) * nL ) < int64( sizeof( Type ) ) * nL )
			throw ert_Error( "esm_OutStream& %s::write( esm_OutStream& outA ) const: could not write binary block", classId().nameE );
	}
	else
	{
		for( int32 iL = 0; iL < nL; iL++ ) ebs_writeValue( outA, ArrT::dataE[ iL ] );
	}
	return outA;
}

template< class Type > esm_InStream& ebs_TmplValueArr< Type >::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	char sigL[ 128 ];
	// The template serves many classes, so the name for error messages is built at run time.
	// snprintf cuts a long name off instead of writing past the buffer.
	snprintf( sigL, sizeof( sigL ), "esm_InStream& %s::read( esm_InStream& inA )", classId().nameE );
	if( inA.isText() )
	{
		// Classes that accept the list form may leave out the count and write "( 1, 2, 3 )". If
		// "size =" is there, this test has already consumed it, and control goes on to the counted
		// form below.
		if( listFormAccepted() && !inA.tryRead( "size =" ) )
		{
			// The values are appended one by one, so earlier contents have to go first.
			ArrT::size( 0 );
			inA.expect( "(" );
			// every value takes a byte at least: text that reads as values without being consumed
			// (a lone '(' reads as 0) ends here instead of filling memory
			const int64 mostL = inA.remaining();
			while( !inA.tryRead( ")" ) )
			{
				// If the stream cannot tell its length, the end-of-file test alone stops a list
				// without a closing parenthesis.
				if( inA.eof() || ( mostL >= 0 && ArrT::sizeE >= mostL ) ) inA.error( "%s: ')' expected", sigL );
				Type vL{};
				ebs_readValue( inA, vL );
				append( vL );
				// The comma is optional in this form, so "( 1 2, 3 )" gives three values. The
				// counted form below insists on it.
				inA.tryRead( "," );
			}
			return inA;
		}
		// Needed only where the list form is not accepted. In the other case tryRead above has
		// already taken these characters.
		if( !listFormAccepted() ) inA.expect( "size =" );
		int32 nL = ebs_readCount( inA, 1, sigL );
		ArrT::size( nL );
		inA.expect( "(" );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			if( iL > 0 ) inA.expect( "," );
			ebs_readValue( inA, ArrT::dataE[ iL ] );
		}
		inA.expect( ")" );
		return inA;
	}
	// The count is checked against the smallest binary size of the type, so for doubles it may not
	// exceed an eighth of the bytes left.
	int32 nL = ebs_readCount( inA, ebs_binaryBytes< Type >(), sigL );
	ArrT::size( nL );
	if constexpr( std::is_arithmetic_v< Type > )
	{
		int64 wantL = int64( sizeof( Type ) ) * nL;
		// The array is already sized at this point, so a short block has to be an error: the rest
		// of the elements would hold no data from the stream.
		if( nL > 0 && inA._read( ArrT::dataE, wantL ) < wantL ) inA.error( "%s: data ends inside the block of %i elements", sigL, nL );
		if constexpr( std::is_same_v< Type, bool > )
		{
			// one byte per value, any non-zero byte is true (as for a single bool)
			uint8* bytesL = reinterpret_cast< uint8* >( ArrT::dataE );
			// A bool whose byte is neither 0 nor 1 must not be read as a bool, so the values are
			// normalised as bytes: 0 stays 0 and a 2 becomes 1. This takes a bool to be one byte
			// wide.
			for( int32 iL = 0; iL < nL; iL++ ) bytesL[ iL ] = bytesL[ iL ] != 0;
		}
	}
	else
	{
		for( int32 iL = 0; iL < nL; iL++ ) ebs_readValue( inA, ArrT::dataE[ iL ] );
	}
	return inA;
}

template< class Type > void ebs_TmplValueArr< Type >::cannotConvert( const ebs_Object& objectA ) const
{
	// This always throws, which is why the assignment operators can use it as their last branch.
	// Both names come from the objects' real classes and not from the static types.
	throw ert_Error( "ebs_Object& %s::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
	                 classId().nameE, objectA.classId().nameE, classId().nameE );
}

// The template bodies are in this source file, so other files can link only against the element
// types listed here. A new element type needs its own line, and value read and write functions to
// go with it.
template class ebs_TmplValueArr< bool >;
template class ebs_TmplValueArr< uint8 >;
template class ebs_TmplValueArr< int16 >;
template class ebs_TmplValueArr< int32 >;
template class ebs_TmplValueArr< int64 >;
template class ebs_TmplValueArr< float >;
template class ebs_TmplValueArr< double >;
template class ebs_TmplValueArr< ebs_Complex >;
template class ebs_TmplValueArr< ebs_AbsPhase >;
template class ebs_TmplValueArr< ebs_String >;
template class ebs_TmplValueArr< ebs_FloatArr >;
template class ebs_TmplValueArr< ebs_FloatArrArr >;

// ---------------------------------------------------------------- class ids and plain conversions

#define EBS_ARR_CLASS_ID( NameA ) \
	const ebs_ClassId& NameA::classId() const { return ebs_cid( NameA##_ID ); }

// The macro appends _ID to the class name, so ebs_BoolArr looks up ebs_BoolArr_ID, and each class
// listed needs such a constant. The classes missing from the assignment list further down define
// an assignment with conversions of their own.
EBS_ARR_CLASS_ID( ebs_BoolArr )
EBS_ARR_CLASS_ID( ebs_ByteArr )
EBS_ARR_CLASS_ID( ebs_ShortArr )
EBS_ARR_CLASS_ID( ebs_IntArr )
EBS_ARR_CLASS_ID( ebs_Int64Arr )
EBS_ARR_CLASS_ID( ebs_FloatArr )
EBS_ARR_CLASS_ID( ebs_DoubleArr )
EBS_ARR_CLASS_ID( ebs_ComplexArr )
EBS_ARR_CLASS_ID( ebs_AbsPhaseArr )
EBS_ARR_CLASS_ID( ebs_StringArr )
EBS_ARR_CLASS_ID( ebs_FloatArrArr )
EBS_ARR_CLASS_ID( ebs_FloatArrArrArr )

#define EBS_ARR_SAME_CLASS_ASSIGN( NameA ) \
	ebs_Object& NameA::operator=( const ebs_Object& objectA ) \
	{ \
		if( !objectA.isKindOf( ebs_cid( NameA##_ID ) ) ) cannotConvert( objectA ); \
		copyFrom( static_cast< const NameA& >( objectA ) ); \
		return *this; \
	}

EBS_ARR_SAME_CLASS_ASSIGN( ebs_BoolArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_ByteArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_ShortArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_FloatArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_ComplexArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_AbsPhaseArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_StringArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_FloatArrArr )
EBS_ARR_SAME_CLASS_ASSIGN( ebs_FloatArrArrArr )

// ---------------------------------------------------------------- bool, short

int32 ebs_BoolArr::count( bool valueA ) const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) nL += dataE[ iL ] == valueA ? 1 : 0;
	return nL;
}

bool ebs_ShortArr::isEqual( const ebs_ShortArr& arrA ) const
{
	if( arrA.sizeE != sizeE ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( dataE[ iL ] != arrA.dataE[ iL ] ) return false;
	return true;
}

int32 ebs_ShortArr::sum() const
{
	// The elements are added in 32 bits, so a sum beyond the range of a short is kept.
	if( ebs_reportEmpty( sizeE, "int32 ebs_ShortArr::sum() const" ) ) return 0;
	int32 sL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) sL += dataE[ iL ];
	return sL;
}

namespace
{
	// Sorts arrA itself and moves the indices along, so that entry i of the result is the original
	// position of what is now arrA[ i ]. { 30, 10, 20 } in order 0 becomes { 10, 20, 30 } with {
	// 1, 2, 0 }. An unknown order leaves the array alone and returns 0, 1, 2 and so on. Equal
	// values may come out in any order, since a heap sort is not stable.
	template< class Type > ebs_IntArr ebs_indexSortOrdered( ert_TmplArr< Type >& arrA, int32 orderA )
	{
		int32 nL = arrA.size();
		ebs_IntArr idxL;
		idxL.size( nL );
		idxL.initIndices( 0 );
		if( nL > 1 && orderA == 0 ) ebs_heapSortAscend( arrA, idxL, 0, nL - 1 );
		else if( nL > 1 && orderA == 1 ) ebs_heapSortDescend( arrA, idxL, 0, nL - 1 );
		return idxL;
	}
}

// ---------------------------------------------------------------- int

ebs_Object& ebs_IntArr::operator=( const ebs_Object& objectA )
{
	// The same class is copied, other numeric arrays are converted. From int64 the low 32 bits are
	// kept, so 4294967301 becomes 5. Floats and doubles are cut towards zero, -2.7 giving -2, and
	// have to fit into an int32, as the cast is undefined otherwise. Complex and phase values
	// contribute only their magnitude, cut in the same way.
	if( objectA.isKindOf( ebs_cid( ebs_IntArr_ID ) ) ) copyFrom( static_cast< const ebs_IntArr& >( objectA ) );
	else if( objectA.isKindOf( ebs_cid( ebs_Int64Arr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_Int64Arr& >( objectA ), []( int64 vA ) { return int32( uint32( uint64( vA ) ) ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_FloatArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_FloatArr& >( objectA ), []( float vA ) { return int32( vA ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_ByteArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_ByteArr& >( objectA ), []( uint8 vA ) { return int32( vA ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_DoubleArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_DoubleArr& >( objectA ), []( double vA ) { return int32( vA ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_ComplexArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_ComplexArr& >( objectA ), []( const ebs_Complex& vA ) { return int32( vA.abs() ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_AbsPhaseArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_AbsPhaseArr& >( objectA ), []( const ebs_AbsPhase& vA ) { return int32( vA.abs ); } );
	else cannotConvert( objectA );
	return *this;
}

bool ebs_IntArr::operator==( const ebs_Object& objectA ) const
{
	// Another class makes the arrays unequal instead of throwing, so an ebs_Int64Arr with the same
	// numbers does not match.
	return objectA.isKindOf( ebs_cid( ebs_IntArr_ID ) ) && isEqual( static_cast< const ebs_IntArr& >( objectA ) );
}

bool ebs_IntArr::isEqual( const ebs_IntArr& arrA ) const
{
	if( arrA.sizeE != sizeE ) return false;
	// Integers have no padding, so equal bytes mean equal values. Empty arrays are settled first,
	// and memcmp is never given their data pointers.
	return sizeE == 0 || memcmp( dataE, arrA.dataE, sizeof( int32 ) * size_t( sizeE ) ) == 0;
}

void ebs_IntArr::initIndices( int32 orderA )
{
	// Fills the present size, so the array has to be sized beforehand. With four elements, order 0
	// gives 0, 1, 2, 3 and order 1 gives 3, 2, 1, 0. Another order changes nothing.
	if( orderA == 0 ) for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = iL;
	else if( orderA == 1 ) for( int32 iL = 0; iL < sizeE; iL++ ) dataE[ iL ] = sizeE - 1 - iL;
}

void ebs_IntArr::range( int32 fromA, int32 toA )
{
	// Both ends belong to the range, so the result is never empty: range( 5, 2 ) gives 5, 4, 3, 2,
	// and equal ends give one element. The distance between the ends plus one has to fit into an
	// int32.
	int32 nL = ( toA >= fromA ? toA - fromA : fromA - toA ) + 1;
	size( nL );
	int32 stepL = toA >= fromA ? 1 : -1;
	for( int32 iL = 0; iL < nL; iL++ ) dataE[ iL ] = fromA + iL * stepL;
}

int32 ebs_IntArr::count( int32 valueA ) const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) nL += dataE[ iL ] == valueA ? 1 : 0;
	return nL;
}

int32 ebs_IntArr::countGreater( int32 valueA ) const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) nL += dataE[ iL ] > valueA ? 1 : 0;
	return nL;
}

int32 ebs_IntArr::countLess( int32 valueA ) const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) nL += dataE[ iL ] < valueA ? 1 : 0;
	return nL;
}

int32 ebs_IntArr::index( int32 valueA ) const
{
	// Returns the first match, or the size if there is none. Callers therefore test against size()
	// and not for a negative number.
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( dataE[ iL ] == valueA ) return iL;
	return sizeE;
}

void ebs_IntArr::replace( int32 oldA, int32 newA )
{
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( dataE[ iL ] == oldA ) dataE[ iL ] = newA;
}

int32 ebs_IntArr::minIndex() const
{
	// An empty array also yields 0, which is then not a valid index, so callers have to check the
	// size before using it.
	if( ebs_reportEmpty( sizeE, "int32 ebs_IntArr::minIndex() const" ) ) return 0;
	return ebs_bestIndex( *this, ebs_less< int32 > );
}

int32 ebs_IntArr::maxIndex() const
{
	if( ebs_reportEmpty( sizeE, "int32 ebs_IntArr::maxIndex() const" ) ) return 0;
	return ebs_bestIndex( *this, ebs_greater< int32 > );
}

int32 ebs_IntArr::min() const
{
	if( ebs_reportEmpty( sizeE, "int32 ebs_IntArr::min() const" ) ) return 0;
	return dataE[ ebs_bestIndex( *this, ebs_less< int32 > ) ];
}

int32 ebs_IntArr::max() const
{
	if( ebs_reportEmpty( sizeE, "int32 ebs_IntArr::max() const" ) ) return 0;
	return dataE[ ebs_bestIndex( *this, ebs_greater< int32 > ) ];
}

int32 ebs_IntArr::sum() const
{
	// Adding as unsigned makes an overflow wrap around in a defined way: 2147483647 + 1 gives
	// -2147483648. An empty array gives 0 here without a message.
	uint32 sL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) sL += uint32( dataE[ iL ] );
	return int32( sL );
}

namespace
{
	// Positions are collected in rising order, so the result is itself a sorted array. It is empty
	// when nothing matches.
	template< class P > ebs_IntArr ebs_indicesWhere( const ebs_IntArr& arrA, P predA )
	{
		ebs_IntArr resultL;
		for( int32 iL = 0; iL < arrA.size(); iL++ )
			if( predA( arrA[ iL ] ) ) resultL.append( iL );
		return resultL;
	}
}

ebs_IntArr ebs_IntArr::indicesGreater( int32 valueA ) const { return ebs_indicesWhere( *this, [ = ]( int32 vA ) { return vA > valueA; } ); }
ebs_IntArr ebs_IntArr::indicesLess( int32 valueA ) const { return ebs_indicesWhere( *this, [ = ]( int32 vA ) { return vA < valueA; } ); }
ebs_IntArr ebs_IntArr::indicesGreaterEqual( int32 valueA ) const { return ebs_indicesWhere( *this, [ = ]( int32 vA ) { return vA >= valueA; } ); }

ebs_IntArr& ebs_IntArr::select( const ebs_IntArr& srcA, const ebs_IntArr& indexArrA )
{
	// Both inputs are copied because either may be this array, which is resized before they are
	// read. { 10, 20, 30 } with the indices { 2, 0, 2 } gives { 30, 10, 30 }; repeats are fine,
	// but each index has to lie within the source.
	ebs_IntArr copyL( srcA );
	ebs_IntArr idxL( indexArrA );
	size( idxL.size() );
	for( int32 iL = 0; iL < idxL.size(); iL++ ) dataE[ iL ] = copyL[ idxL[ iL ] ];
	return *this;
}

ebs_IntArr& ebs_IntArr::subArr( const ebs_IntArr& intArrA, int32 positionA, int32 lengthA )
{
	if( positionA < 0 || lengthA < 0 )
		throw ert_Error( "ebs_IntArr& ebs_IntArr::subArr( const ebs_IntArr& intArrA, int32 positionA, int32 lengthA ): positionA = %i or lengthA = %i is smaller 0",
		                 positionA, lengthA );
	ebs_IntArr copyL( intArrA );
	// The length is clipped to what is there: position 3 and length 4 in five elements give two,
	// and a position at or past the end gives none. Comparing with size - position avoids the sum
	// of position and length, which could overflow.
	int32 nL = positionA >= copyL.size() ? 0 : ( copyL.size() - positionA < lengthA ? copyL.size() - positionA : lengthA );
	size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) dataE[ iL ] = copyL[ positionA + iL ];
	return *this;
}

ebs_IntArr ebs_IntArr::intersection( const ebs_IntArr& otherA ) const
{
	// Only the copy of the other array is sorted, for the search. The result follows the order of
	// this array and keeps its repeats: { 3, 1, 3 } with { 3, 5 } gives { 3, 3 }.
	ebs_IntArr sortedL( otherA );
	sortedL.sortAscend();
	ebs_IntArr resultL;
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		int32 pL = sortedL.findSorted( dataE[ iL ] );
		// The search may return the size, or the place of a different value, when the value is
		// missing. The bound has to be tested before the element is read.
		if( pL < sortedL.size() && sortedL[ pL ] == dataE[ iL ] ) resultL.append( dataE[ iL ] );
	}
	return resultL;
}

void ebs_IntArr::sortAscend()
{
	if( sizeE > 1 ) ebs_heapSortAscend( *this, 0, sizeE - 1 );
}

ebs_IntArr& ebs_IntArr::sort( const ebs_IntArr& srcA, int32 orderA )
{
	copyFrom( srcA );
	ebs_sortOrdered( *this, orderA );
	return *this;
}

ebs_IntArr ebs_IntArr::indexSort( const ebs_IntArr& srcA, int32 orderA )
{
	// This array ends up sorted, and the result maps back to the source: element i here equals
	// srcA[ result[ i ] ].
	copyFrom( srcA );
	return ebs_indexSortOrdered( *this, orderA );
}

int32 ebs_IntArr::findSorted( int32 valueA ) const
{
	// The array has to be in ascending order already, as nothing here sorts or checks it.
	return ebs_findSorted< int32 >( *this, valueA );
}

int32 ebs_IntArr::findSorted( int32 valueA, const ebs_IntArr& orderA ) const
{
	// Searches an unsorted array through orderA, which lists its positions by ascending value, as
	// indexSort returns them. The result is a position in orderA: for { 30, 10, 20 } with { 1, 2,
	// 0 }, the value 20 is found at 1, and orderA[ 1 ] = 2 is its place in the array.
	return ebs_findSortedBy( orderA.size(), valueA, [ & ]( int32 iA ) { return dataE[ orderA[ iA ] ]; },
	                         []( int32 xA, int32 yA ) { return xA < yA; } );
}

// ---------------------------------------------------------------- int64

ebs_Object& ebs_Int64Arr::operator=( const ebs_Object& objectA )
{
	// Only the widening from int32 is offered, which loses nothing. Float and double arrays are
	// refused here although ebs_IntArr accepts them.
	if( objectA.isKindOf( ebs_cid( ebs_Int64Arr_ID ) ) ) copyFrom( static_cast< const ebs_Int64Arr& >( objectA ) );
	else if( objectA.isKindOf( ebs_cid( ebs_IntArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_IntArr& >( objectA ), []( int32 vA ) { return int64( vA ); } );
	else cannotConvert( objectA );
	return *this;
}

bool ebs_Int64Arr::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( ebs_cid( ebs_Int64Arr_ID ) ) && isEqual( static_cast< const ebs_Int64Arr& >( objectA ) );
}

bool ebs_Int64Arr::isEqual( const ebs_Int64Arr& arrA ) const
{
	if( arrA.sizeE != sizeE ) return false;
	return sizeE == 0 || memcmp( dataE, arrA.dataE, sizeof( int64 ) * size_t( sizeE ) ) == 0;
}

int32 ebs_Int64Arr::findSorted( int64 valueA ) const
{
	return ebs_findSorted< int64 >( *this, valueA );
}

// ---------------------------------------------------------------- float

void ebs_FloatArr::assign( const ebs_DoubleArr& arrA ) { ebs_convert( *this, arrA, []( double vA ) { return float( vA ); } ); }
// Complex and phase arrays are reduced to their magnitudes; the phase is lost.
void ebs_FloatArr::assign( const ebs_ComplexArr& arrA ) { ebs_convert( *this, arrA, []( const ebs_Complex& vA ) { return vA.abs(); } ); }
void ebs_FloatArr::assign( const ebs_AbsPhaseArr& arrA ) { ebs_convert( *this, arrA, []( const ebs_AbsPhase& vA ) { return vA.abs; } ); }

bool ebs_FloatArr::isEqual( const ebs_FloatArr& arrA ) const
{
	if( arrA.sizeE != sizeE ) return false;
	// The comparison is by relative tolerance, so two arrays can each equal a third without being
	// equal to one another.
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !ebs_floatsEqual( dataE[ iL ], arrA.dataE[ iL ], FLOAT_TOLERANCE ) ) return false;
	return true;
}

int32 ebs_FloatArr::countGreater( float valueA ) const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ ) nL += dataE[ iL ] > valueA ? 1 : 0;
	return nL;
}

float ebs_FloatArr::sum() const
{
	// Adding in double keeps small values from vanishing beside a large running sum. Only the
	// final result is rounded to float.
	double sL = 0.0;
	for( int32 iL = 0; iL < sizeE; iL++ ) sL += dataE[ iL ];
	return float( sL );
}

float ebs_FloatArr::mean() const
{
	// The test comes first because the division below would otherwise be 0 / 0.
	if( ebs_reportEmpty( sizeE, "float ebs_FloatArr::mean() const" ) ) return 0.0f;
	return sum() / float( sizeE );
}

float ebs_FloatArr::min() const
{
	if( ebs_reportEmpty( sizeE, "float ebs_FloatArr::min() const" ) ) return 0.0f;
	return dataE[ ebs_bestIndex( *this, ebs_less< float > ) ];
}

float ebs_FloatArr::max() const
{
	if( ebs_reportEmpty( sizeE, "float ebs_FloatArr::max() const" ) ) return 0.0f;
	return dataE[ ebs_bestIndex( *this, ebs_greater< float > ) ];
}

int32 ebs_FloatArr::maxIndex() const
{
	if( ebs_reportEmpty( sizeE, "int32 ebs_FloatArr::maxIndex() const" ) ) return 0;
	return ebs_bestIndex( *this, ebs_greater< float > );
}

void ebs_FloatArr::sortAscend()
{
	if( sizeE > 1 ) ebs_heapSortAscend( *this, 0, sizeE - 1 );
}

ebs_FloatArr& ebs_FloatArr::sort( const ebs_FloatArr& srcA, int32 orderA )
{
	// The values are copied into this array and sorted here. An order other than 0 or 1 leaves a
	// plain copy.
	copyFrom( srcA );
	ebs_sortOrdered( *this, orderA );
	return *this;
}

ebs_IntArr ebs_FloatArr::indexSort( const ebs_FloatArr& srcA, int32 orderA )
{
	copyFrom( srcA );
	return ebs_indexSortOrdered( *this, orderA );
}

float ebs_FloatArr::percentile( float fractionA ) const
{
	// An empty array throws here, while min() and max() only print a message and return 0.
	if( sizeE == 0 ) throw ert_Error( "float ebs_FloatArr::percentile( float fractionA ) const: size %d is too small", sizeE );
	if( fractionA < 0.0f || fractionA > 1.0f )
		throw ert_RangeError( "float ebs_FloatArr::percentile( float fractionA ) const: fractionA ( %f ) is out of range [0, 1]", double( fractionA ) );
	// The method is const, so it sorts a copy. Each call thus pays for a full sort.
	ebs_FloatArr copyL( *this );
	copyL.sortAscend();
	float posL = fractionA * float( sizeE - 1 );
	// The position is rounded up and nothing is interpolated, so the result is always an element
	// of the array. With 0.5, five values give position 2, the median, and four give 1.5 and so
	// position 2, the upper of the middle pair. 0 gives the smallest value and 1 the largest.
	return copyL[ int32( std::ceil( posL ) ) ];
}

// ---------------------------------------------------------------- double

ebs_Object& ebs_DoubleArr::operator=( const ebs_Object& objectA )
{
	// Float, byte and int32 values fit into a double exactly, while complex and phase values give
	// their magnitude. An ebs_Int64Arr has no branch of its own and ends in cannotConvert.
	if( objectA.isKindOf( ebs_cid( ebs_DoubleArr_ID ) ) ) copyFrom( static_cast< const ebs_DoubleArr& >( objectA ) );
	else if( objectA.isKindOf( ebs_cid( ebs_FloatArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_FloatArr& >( objectA ), []( float vA ) { return double( vA ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_ByteArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_ByteArr& >( objectA ), []( uint8 vA ) { return double( vA ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_IntArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_IntArr& >( objectA ), []( int32 vA ) { return double( vA ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_ComplexArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_ComplexArr& >( objectA ), []( const ebs_Complex& vA ) { return double( vA.abs() ); } );
	else if( objectA.isKindOf( ebs_cid( ebs_AbsPhaseArr_ID ) ) )
		ebs_convert( *this, static_cast< const ebs_AbsPhaseArr& >( objectA ), []( const ebs_AbsPhase& vA ) { return double( vA.abs ); } );
	else cannotConvert( objectA );
	return *this;
}

bool ebs_DoubleArr::isEqual( const ebs_DoubleArr& arrA ) const
{
	if( arrA.sizeE != sizeE ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !ebs_floatsEqual( dataE[ iL ], arrA.dataE[ iL ], 0.0001 ) ) return false;
	return true;
}

double ebs_DoubleArr::min() const
{
	if( ebs_reportEmpty( sizeE, "double ebs_DoubleArr::min() const" ) ) return 0.0;
	return dataE[ ebs_bestIndex( *this, ebs_less< double > ) ];
}

double ebs_DoubleArr::max() const
{
	if( ebs_reportEmpty( sizeE, "double ebs_DoubleArr::max() const" ) ) return 0.0;
	return dataE[ ebs_bestIndex( *this, ebs_greater< double > ) ];
}

int32 ebs_DoubleArr::minIndex() const
{
	if( ebs_reportEmpty( sizeE, "int32 ebs_DoubleArr::minIndex() const" ) ) return 0;
	return ebs_bestIndex( *this, ebs_less< double > );
}

double ebs_DoubleArr::sum() const
{
	// Unlike ebs_FloatArr::sum, this prints a message for an empty array.
	if( ebs_reportEmpty( sizeE, "float ebs_DoubleArr::sum() const" ) ) return 0.0;
	double sL = 0.0;
	for( int32 iL = 0; iL < sizeE; iL++ ) sL += dataE[ iL ];
	return sL;
}

// ---------------------------------------------------------------- strings

bool ebs_StringArr::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( ebs_cid( ebs_StringArr_ID ) ) ) return false;
	const ebs_StringArr& oL = static_cast< const ebs_StringArr& >( objectA );
	if( oL.sizeE != sizeE ) return false;
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( !( dataE[ iL ] == oL.dataE[ iL ] ) ) return false;
	return true;
}

esm_OutStream& ebs_StringArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// The version stands between the object header and the elements, and read() checks it in the
	// same place.
	ebs_writeVersion( outA, classId(), 100, true );
	ebs_writeLines( *this, outA );
	return outA;
}

esm_InStream& ebs_StringArr::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& ebs_StringArr::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// Text may also hold the strings between braces without a count. tryRead takes the brace only
	// if it is there, so otherwise the counted form can still be read.
	if( inA.isText() && inA.tryRead( "{" ) )
	{
		size( 0 );
		while( !inA.tryRead( "}" ) )
		{
			// Without this test, a list that lacks its closing brace would keep the loop going at
			// the end of the stream.
			if( inA.eof() ) inA.error( "%s: '}' expected", sigL );
			ebs_String sL;
			sL.read( inA );
			append( sL );
		}
		return inA;
	}
	// Only the text form carries this label. In binary the count follows the version directly.
	if( inA.isText() ) inA.expect( "size =" );
	ebs_readElements( *this, inA, 1, sigL );
	return inA;
}

int32 ebs_StringArr::index( const ebs_String& strA ) const
{
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( dataE[ iL ] == strA ) return iL;
	return sizeE;
}

bool ebs_strLess( const char* aA, const char* bA )
{
	// Comparing as unsigned bytes puts characters from 0x80 up after the ASCII ones, whether or
	// not char is signed. "ab" comes before "abc", because its final 0 is less than 'c', and equal
	// strings give false. Both strings have to end in 0.
	const uint8* aL = reinterpret_cast< const uint8* >( aA );
	const uint8* bL = reinterpret_cast< const uint8* >( bA );
	while( *aL != 0 && *aL == *bL ) { aL++; bL++; }
	return *aL < *bL;
}

int32 ebs_StringPtrArr::findSorted( const char* strA ) const
{
	// The pointers must not be null, and the array has to be sorted by ebs_strLess. An order by
	// another comparison, such as one that depends on the locale, would mislead the search.
	return ebs_findSortedBy( sizeE, strA, [ & ]( int32 iA ) { return dataE[ iA ]->cStr(); },
	                         []( const char* xA, const char* yA ) { return ebs_strLess( xA, yA ); } );
}

// ---------------------------------------------------------------- arrays of float arrays

esm_OutStream& ebs_FloatArrArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// Each inner array starts on a line of its own in text. The line breaks are for human readers
	// only, since the reading side accepts any white space there.
	ebs_writeNested( *this, outA, " (\n", ", \n" );
	return outA;
}

esm_InStream& ebs_FloatArrArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_readNested( *this, inA, "esm_InStream& ebs_FloatArrArr::read( esm_InStream& inA )" );
	return inA;
}

esm_OutStream& ebs_FloatArrArrArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	// At this level the separators add no line breaks, but the inner arrays bring in their own.
	ebs_writeNested( *this, outA, " ( ", ", " );
	return outA;
}

esm_InStream& ebs_FloatArrArrArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	// Every element reads itself through ebs_FloatArrArr::read, so the counts are checked at each
	// level of nesting.
	ebs_readNested( *this, inA, "esm_InStream& ebs_FloatArrArrArr::read( esm_InStream& inA )" );
	return inA;
}
