#ifndef EBS_FIRST_MAX_H
#define EBS_FIRST_MAX_H

#include <vector>

#include "ert_Types.h"

/** The first position of the largest value in a range of positions, while single positions change: a
 *  tournament tree over the positions. A choice over a range reads only the positions in it, so positions
 *  behind a range that only shrinks need not be emptied. A position holds a value or is empty (left out of every choice). Of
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
		int32* nodeL = nodeE.data();
		for( int32 iL = leavesE - 1; iL >= 1; iL-- ) nodeL[ iL ] = better( nodeL[ 2 * iL ], nodeL[ 2 * iL + 1 ] );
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
		const int32* nodeL = nodeE.data();
		int32 leftL = -1, rightL = -1;
		for( int32 lL = fromA + leavesE, rL = toA + leavesE; lL < rL; lL >>= 1, rL >>= 1 )
		{
			if( lL & 1 ) leftL = better( leftL, nodeL[ lL++ ] );
			if( rL & 1 ) rightL = better( nodeL[ --rL ], rightL );
		}
		return better( leftL, rightL );
	}

private:
	/** of two choices, aA from positions before those of bA */
	int32 better( int32 aA, int32 bA ) const
	{
		if( aA < 0 ) return bA;
		if( bA < 0 ) return aA;
		const float* valueL = valueE.data();
		return valueL[ bA ] > valueL[ aA ] ? bA : aA;
	}

	void update( int32 posA, int32 leafA )
	{
		int32* nodeL = nodeE.data();
		int32 iL = leavesE + posA;
		nodeL[ iL ] = leafA;
		// above a node whose choice stays a position other than posA nothing changes
		for( iL >>= 1; iL >= 1; iL >>= 1 )
		{
			const int32 choiceL = better( nodeL[ 2 * iL ], nodeL[ 2 * iL + 1 ] );
			if( choiceL == nodeL[ iL ] && choiceL != posA ) break;
			nodeL[ iL ] = choiceL;
		}
	}

	int32 leavesE = 1;
	std::vector< float > valueE;
	std::vector< int32 > nodeE;
};

#endif
