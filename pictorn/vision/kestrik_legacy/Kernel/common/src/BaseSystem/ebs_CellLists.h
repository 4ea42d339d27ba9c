#ifndef EBS_CELL_LISTS_H
#define EBS_CELL_LISTS_H

#include <algorithm>
#include <vector>

#include "ert_Types.h"

/** Entries listed in the cells of a plane grid that they cover, for the entries near a place without a walk over
 *  all of them. Cells are addressed by integer column and row; only cells holding an entry exist. An entry the
 *  caller no longer keeps leaves the lists of the cells where a visit meets it. */
class ebs_CellLists
{
public:
	void clear()
	{
		itemsE.clear();
		cellsE.clear();
		entriesE.clear();
	}

	/** room for countA more cell entries */
	void reserve( size_t countA ) { itemsE.reserve( itemsE.size() + countA ); }

	/** entryA is listed in the cells of columns [x0A, x1A] and rows [y0A, y1A] (a range of a few cells) */
	void add( int32 entryA, int64 x0A, int64 y0A, int64 x1A, int64 y1A )
	{
		for( int64 xL = x0A; xL <= x1A; xL++ )
			for( int64 yL = y0A; yL <= y1A; yL++ ) itemsE.push_back( Item{ xL, yL, entryA } );
	}

	/** the lists of the cells from the entries added */
	void build()
	{
		cellsE.clear();
		denseE = false;
		entriesE.resize( itemsE.size() );
		if( itemsE.empty() ) return;
		int64 x0L = itemsE[ 0 ].x, x1L = x0L, y0L = itemsE[ 0 ].y, y1L = y0L;
		for( const Item& tL : itemsE )
		{
			x0L = std::min( x0L, tL.x );
			x1L = std::max( x1L, tL.x );
			y0L = std::min( y0L, tL.y );
			y1L = std::max( y1L, tL.y );
		}
		// cells on a small block: a table of all of them, filled by counting; else the occupied cells in order
		const int64 tableL = std::max( int64( 4 ) * int64( itemsE.size() ), int64( 4096 ) );
		if( x1L - x0L < tableL && y1L - y0L < tableL && ( x1L - x0L + 1 ) * ( y1L - y0L + 1 ) <= tableL )
		{
			denseE = true;
			originXE = x0L;
			originYE = y0L;
			columnsE = int32( x1L - x0L + 1 );
			rowsE = int32( y1L - y0L + 1 );
			const int32 cellCountL = columnsE * rowsE;
			beginE.assign( size_t( cellCountL ) + 1, 0 );
			int32* beginL = beginE.data();
			for( const Item& tL : itemsE ) beginL[ cellIndex( tL.x, tL.y ) + 1 ]++;
			for( int32 cL = 0; cL < cellCountL; cL++ ) beginL[ cL + 1 ] += beginL[ cL ];
			endE.assign( beginE.begin(), beginE.end() - 1 );
			int32* endL = endE.data();
			int32* entriesL = entriesE.data();
			for( const Item& tL : itemsE ) entriesL[ endL[ cellIndex( tL.x, tL.y ) ]++ ] = tL.entry;
			itemsE.clear();
			return;
		}
		std::sort( itemsE.begin(), itemsE.end(), []( const Item& aA, const Item& bA ) { return aA.x != bA.x ? aA.x < bA.x : aA.y != bA.y ? aA.y < bA.y : aA.entry < bA.entry; } );
		for( size_t iL = 0; iL < itemsE.size(); iL++ )
		{
			const Item& tL = itemsE[ iL ];
			if( cellsE.empty() || cellsE.back().x != tL.x || cellsE.back().y != tL.y ) cellsE.push_back( Cell{ tL.x, tL.y, iL, iL } );
			entriesE[ iL ] = tL.entry;
			cellsE.back().end = iL + 1;
		}
		itemsE.clear();
	}

	/** calls visitA( entry ) for each entry kept ( keepA( entry ) ) in the cells of columns [x0A, x1A] and rows
	 *  [y0A, y1A]; an entry listed in several of these cells is visited once per cell */
	template< class KeepF, class VisitF > void visit( int64 x0A, int64 y0A, int64 x1A, int64 y1A, KeepF keepA, VisitF visitA )
	{
		if( denseE )
		{
			const int64 lastXL = originXE + columnsE - 1, lastYL = originYE + rowsE - 1;
			if( x1A < originXE || x0A > lastXL || y1A < originYE || y0A > lastYL ) return;
			const int32 cx0L = int32( std::max( x0A, originXE ) - originXE ), cx1L = int32( std::min( x1A, lastXL ) - originXE );
			const int32 cy0L = int32( std::max( y0A, originYE ) - originYE ), cy1L = int32( std::min( y1A, lastYL ) - originYE );
			const int32* beginL = beginE.data();
			int32* endL = endE.data();
			int32* entriesL = entriesE.data();
			for( int32 cxL = cx0L; cxL <= cx1L; cxL++ )
				for( int32 cL = cxL * rowsE + cy0L, lastL = cxL * rowsE + cy1L; cL <= lastL; cL++ )
				{
					int32 keptL = beginL[ cL ];
					for( int32 iL = beginL[ cL ], endOfL = endL[ cL ]; iL < endOfL; iL++ )
					{
						const int32 eL = entriesL[ iL ];
						if( !keepA( eL ) ) continue;
						entriesL[ keptL++ ] = eL;
						visitA( eL );
					}
					endL[ cL ] = keptL;
				}
			return;
		}
		auto beforeL = []( const Cell& cA, const std::pair< int64, int64 >& kA ) { return cA.x != kA.first ? cA.x < kA.first : cA.y < kA.second; };
		auto cL = cellsE.begin();
		for( int64 xL = x0A; xL <= x1A; )
		{
			cL = std::lower_bound( cL, cellsE.end(), std::pair< int64, int64 >( xL, y0A ), beforeL );
			if( cL == cellsE.end() || cL->x > x1A ) return;
			if( cL->x > xL )
			{
				xL = cL->x;
				continue;
			}
			for( ; cL != cellsE.end() && cL->x == xL && cL->y <= y1A; ++cL )
			{
				size_t keptL = cL->begin;
				for( size_t iL = cL->begin; iL < cL->end; iL++ )
				{
					const int32 eL = entriesE[ iL ];
					if( !keepA( eL ) ) continue;
					entriesE[ keptL++ ] = eL;
					visitA( eL );
				}
				cL->end = keptL;
			}
			xL++;
		}
	}

private:
	struct Item
	{
		int64 x, y;
		int32 entry;
	};
	struct Cell
	{
		int64 x, y;
		size_t begin, end;
	};
	int32 cellIndex( int64 xA, int64 yA ) const { return int32( xA - originXE ) * rowsE + int32( yA - originYE ); }

	std::vector< Item > itemsE;
	std::vector< int32 > entriesE;
	// the occupied cells in order of column and row
	std::vector< Cell > cellsE;
	// or the table of the cells of columns originXE ... and rows originYE ... (column by column)
	bool denseE = false;
	int64 originXE = 0, originYE = 0;
	int32 columnsE = 0, rowsE = 0;
	std::vector< int32 > beginE, endE;
};

#endif
