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

	/** entryA is listed in the cells of columns [x0A, x1A] and rows [y0A, y1A] (a range of a few cells) */
	void add( int32 entryA, int64 x0A, int64 y0A, int64 x1A, int64 y1A )
	{
		for( int64 xL = x0A; xL <= x1A; xL++ )
			for( int64 yL = y0A; yL <= y1A; yL++ ) itemsE.push_back( Item{ xL, yL, entryA } );
	}

	/** the lists of the cells from the entries added */
	void build()
	{
		std::sort( itemsE.begin(), itemsE.end(), []( const Item& aA, const Item& bA ) { return aA.x != bA.x ? aA.x < bA.x : aA.y != bA.y ? aA.y < bA.y : aA.entry < bA.entry; } );
		cellsE.clear();
		entriesE.resize( itemsE.size() );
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
	std::vector< Item > itemsE;
	std::vector< Cell > cellsE;
	std::vector< int32 > entriesE;
};

#endif
