#ifndef EBS_SORT_H
#define EBS_SORT_H

#include <algorithm>
#include <functional>

#include "ert_TmplArr.h"

namespace ebs_sortDetail
{
	struct NoIndex {};

	template< class Type, class IndexType, bool DescendA >
	void heapSort( Type* aA, IndexType* idxA, int32 mA )
	{
		auto beforeL = []( const Type& xA, const Type& yA ) { return DescendA ? yA < xA : xA < yA; };
		auto siftL = [ & ]( int32 kA, int32 boundA, Type vA, IndexType ivA )
		{
			int32 kL = kA;
			int32 cL = 2 * kL + 1;
			while( cL < boundA )
			{
				if( cL + 1 < boundA && beforeL( aA[ cL ], aA[ cL + 1 ] ) ) cL++;
				if( !beforeL( vA, aA[ cL ] ) ) break;
				aA[ kL ] = aA[ cL ];
				if( idxA != nullptr ) idxA[ kL ] = idxA[ cL ];
				kL = cL;
				cL = 2 * kL + 1;
			}
			aA[ kL ] = vA;
			if( idxA != nullptr ) idxA[ kL ] = ivA;
		};
		for( int32 sL = ( mA - 1 ) / 2; sL >= 0; sL-- )
			siftL( sL, mA, aA[ sL ], idxA != nullptr ? idxA[ sL ] : IndexType() );
		for( int32 eL = mA - 1; eL >= 1; eL-- )
		{
			Type vL = aA[ eL ];
			IndexType ivL = idxA != nullptr ? idxA[ eL ] : IndexType();
			aA[ eL ] = aA[ 0 ];
			if( idxA != nullptr ) idxA[ eL ] = idxA[ 0 ];
			siftL( 0, eL, vL, ivL );
		}
	}
}

/** heap sort of [index1A, index2A]; the exact steps fix the order of equal values */
template< class Type > void ebs_heapSortAscend( ert_TmplArr< Type >& arrA, int32 index1A, int32 index2A )
{
	if( index1A >= index2A ) return;
	if( index1A < 0 || index2A >= arrA.size() )
		throw ert_RangeError( "void ebs_heapSortAscend( ert_TmplArr<Type>& arrA, int32 index1A, int32 index2A ): index invalid or out of range" );
	ebs_sortDetail::heapSort< Type, int32, false >( arrA.data() + index1A, static_cast< int32* >( nullptr ), index2A - index1A + 1 );
}

template< class Type > void ebs_heapSortDescend( ert_TmplArr< Type >& arrA, int32 index1A, int32 index2A )
{
	if( index1A >= index2A ) return;
	if( index1A < 0 || index2A >= arrA.size() )
		throw ert_RangeError( "void ebs_heapSortDescend( ert_TmplArr<Type>& arrA, int32 index1A, int32 index2A ): index invalid or out of range" );
	ebs_sortDetail::heapSort< Type, int32, true >( arrA.data() + index1A, static_cast< int32* >( nullptr ), index2A - index1A + 1 );
}

template< class Type, class IndexType >
void ebs_heapSortAscend( ert_TmplArr< Type >& arrA, ert_TmplArr< IndexType >& indexArrA, int32 index1A, int32 index2A )
{
	if( arrA.size() != indexArrA.size() )
		throw ert_RangeError( "void ebs_heapSortAscend( ert_TmplArr<Type>& arrA, ert_TmplArr<IndexType>& indexArrA, int32 index1A, int32 index2A ): arrA and indexArrA are different size" );
	if( index1A >= index2A ) return;
	if( index1A < 0 || index2A >= arrA.size() )
		throw ert_RangeError( "void ebs_heapSortAscend( ert_TmplArr<Type>& arrA, ert_TmplArr<IndexType>& indexArrA, int32 index1A, int32 index2A ): index invalid or out of range" );
	ebs_sortDetail::heapSort< Type, IndexType, false >( arrA.data() + index1A, indexArrA.data() + index1A, index2A - index1A + 1 );
}

template< class Type, class IndexType >
void ebs_heapSortDescend( ert_TmplArr< Type >& arrA, ert_TmplArr< IndexType >& indexArrA, int32 index1A, int32 index2A )
{
	if( arrA.size() != indexArrA.size() )
		throw ert_RangeError( "void ebs_heapSortDescend( ert_TmplArr<Type>& arrA, ert_TmplArr<IndexType>& indexArrA, int32 index1A, int32 index2A ): arrA and indexArrA are different size" );
	if( index1A >= index2A ) return;
	if( index1A < 0 || index2A >= arrA.size() )
		throw ert_RangeError( "void ebs_heapSortDescend( ert_TmplArr<Type>& arrA, ert_TmplArr<IndexType>& indexArrA, int32 index1A, int32 index2A ): index invalid or out of range" );
	ebs_sortDetail::heapSort< Type, IndexType, true >( arrA.data() + index1A, indexArrA.data() + index1A, index2A - index1A + 1 );
}

/** position of the last element equal to valueA, else the insertion position keeping the order;
 *  elementA( i ) gives the i-th value, lessA( x, y ) the order */
template< class Value, class ElementF, class LessF >
int32 ebs_findSortedBy( int32 nA, const Value& valueA, ElementF elementA, LessF lessA )
{
	if( nA <= 0 ) return 0;
	bool ascendL = !lessA( elementA( nA - 1 ), elementA( 0 ) );
	int32 pL = 1;
	while( pL <= nA - 1 ) pL *= 2;
	int32 bitL = pL / 2;
	int32 iL = pL / 2;
	while( bitL != 0 )
	{
		if( iL > nA - 1 || ( ascendL ? lessA( valueA, elementA( iL ) ) : lessA( elementA( iL ), valueA ) ) ) iL &= ~bitL;
		bitL /= 2;
		iL |= bitL;
	}
	if( ascendL ) return !lessA( elementA( iL ), valueA ) ? iL : iL + 1;
	return !lessA( valueA, elementA( iL ) ) ? iL : iL + 1;
}

template< class Type > int32 ebs_findSorted( const ert_TmplArr< Type >& arrA, const Type& valueA )
{
	return ebs_findSortedBy( arrA.size(), valueA, [ & ]( int32 iA ) -> const Type& { return arrA[ iA ]; },
	                         []( const Type& xA, const Type& yA ) { return xA < yA; } );
}

/** the mA values of aA from the largest down (a few by insertion) */
inline void ebs_sortIntsDescend( int32* aA, int32 mA )
{
	if( mA > 24 )
	{
		std::sort( aA, aA + mA, std::greater< int32 >() );
		return;
	}
	for( int32 iL = 1; iL < mA; iL++ )
	{
		const int32 vL = aA[ iL ];
		int32 jL = iL;
		for( ; jL > 0 && aA[ jL - 1 ] < vL; jL-- ) aA[ jL ] = aA[ jL - 1 ];
		aA[ jL ] = vL;
	}
}

#endif
