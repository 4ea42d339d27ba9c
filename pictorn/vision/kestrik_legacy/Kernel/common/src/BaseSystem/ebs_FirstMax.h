#ifndef EBS_FIRST_MAX_H
#define EBS_FIRST_MAX_H

#include <vector>

#include "ert_Types.h"

/** The first position of the largest value in a range of positions, while single positions change: a
 *  tournament tree over the positions. A position holds a value or is empty (left out of every choice). Of
 *  equal values the lowest position wins, as in a scan from the front that changes its choice only for a
 *  strictly larger value; -0 and +0 are equal. Held values must be ordered among themselves: no NaN. */
class ebs_FirstMax
{
public:
	/** sizeA empty positions */
	void reset( int32 sizeA )
	{
		leavesE = 1;
		while( leavesE < sizeA ) leavesE <<= 1;
		valueE.assign( size_t( sizeA ), 0.0f );
		nodeE.assign( size_t( 2 * leavesE ), -1 );
	}

	/** position posA holds valueA; the choices above it are brought up to date by build() */
	void put( int32 posA, float valueA )
	{
		valueE[ size_t( posA ) ] = valueA;
		nodeE[ size_t( leavesE + posA ) ] = posA;
	}

	/** the choices of all inner nodes from the positions */
	void build()
	{
		for( int32 iL = leavesE - 1; iL >= 1; iL-- ) nodeE[ size_t( iL ) ] = better( nodeE[ size_t( 2 * iL ) ], nodeE[ size_t( 2 * iL + 1 ) ] );
	}

	/** position posA holds valueA */
	void set( int32 posA, float valueA )
	{
		valueE[ size_t( posA ) ] = valueA;
		update( posA, posA );
	}

	/** position posA is empty */
	void clear( int32 posA ) { update( posA, -1 ); }

	/** the first position of the largest value in [fromA, toA); -1 when all are empty */
	int32 first( int32 fromA, int32 toA ) const
	{
		int32 leftL = -1, rightL = -1;
		for( int32 lL = fromA + leavesE, rL = toA + leavesE; lL < rL; lL >>= 1, rL >>= 1 )
		{
			if( lL & 1 ) leftL = better( leftL, nodeE[ size_t( lL++ ) ] );
			if( rL & 1 ) rightL = better( nodeE[ size_t( --rL ) ], rightL );
		}
		return better( leftL, rightL );
	}

private:
	/** of two choices, aA from positions before those of bA */
	int32 better( int32 aA, int32 bA ) const
	{
		if( aA < 0 ) return bA;
		if( bA < 0 ) return aA;
		return valueE[ size_t( bA ) ] > valueE[ size_t( aA ) ] ? bA : aA;
	}

	void update( int32 posA, int32 leafA )
	{
		int32 iL = leavesE + posA;
		nodeE[ size_t( iL ) ] = leafA;
		for( iL >>= 1; iL >= 1; iL >>= 1 ) nodeE[ size_t( iL ) ] = better( nodeE[ size_t( 2 * iL ) ], nodeE[ size_t( 2 * iL + 1 ) ] );
	}

	int32 leavesE = 1;
	std::vector< float > valueE;
	std::vector< int32 > nodeE;
};

#endif
