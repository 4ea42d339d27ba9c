/*
 * Stores detections, streams them and thins out those whose windows overlap, and turns a landmark
 * graph into a box. The suppression is greedy: the strongest remaining detection is brought to the
 * front and the later ones that overlap it too much are dropped, until at most one is left to
 * choose from. vde_DetInfoArr does this on its own elements with a plain double loop, while
 * suppressParallel does it on parallel arrays with a tournament tree and a grid of cells. Both
 * rest on vde_overlap, and both leave the survivors reordered, so indices taken earlier no longer
 * fit.
 */
#include "vde_DetInfo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "ebs_CellLists.h"
#include "ebs_FirstMax.h"
#include "ebs_Sort.h"
#include "egp_SpatialGraph.h"
#include "ebs_ArrayForms.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"

namespace
{
	// Works only while each id's low 12 bits are its position in vde_classIdArrG; the mask itself
	// lets through values up to 4095, far beyond the 23 entries.
	const ebs_ClassId& cidL( uint32 idA ) { return vde_classIdArrG[ idA & 0xFFF ]; }

	/** the corners of a window */
	struct Box
	{
		float x0, y0, x1, y1;
		ets_FloatRect rect() const { return ets_FloatRect( x0, y0, x1, y1 ); }
	};

	/** the window of an entry of parallel (x, y, scale) vectors */
	Box windowOf( const ets_Float3DVec& ulsA, int32 widthA, int32 heightA )
	{
		return Box{ ulsA.x, ulsA.y, ulsA.x + float( widthA ) * ulsA.z, ulsA.y + float( heightA ) * ulsA.z };
	}

	float areaOf( const ets_FloatRect& rA ) { return ( rA.vecMax.x - rA.vecMin.x ) * ( rA.vecMax.y - rA.vecMin.y ); }

	/** position of the first strongest activation in [fromA, toA) */
	template< class ActF > int32 bestIndex( int32 fromA, int32 toA, ActF actA )
	{
		// The strict comparison below keeps the first of equal activations: 0.2, 0.9, 0.9 gives
		// the second place. A NaN or -FLT_MAX is not chosen, and if nothing else is in the range
		// the result is fromA.
		float bestL = -FLT_MAX;
		int32 indexL = fromA;
		for( int32 iL = fromA; iL < toA; iL++ )
		{
			if( actA( iL ) > bestL )
			{
				bestL = actA( iL );
				indexL = iL;
			}
		}
		return indexL;
	}
}

bool vde_overlap( const ets_FloatRect& aA, const ets_FloatRect& bA, float thrA )
{
	float iL = areaOf( aA.intersection( bA ) );
	float minL = std::min( areaOf( aA ), areaOf( bA ) );
	// Measured against the smaller area, so a small window inside a large one counts as fully
	// overlapped. A 10 x 10 and a 20 x 20 window sharing 10 x 5 give 50 against 100: true for a
	// threshold of 0.4, false for 0.5. A NaN on either side gives false.
	return iL > thrA * minL;
}

// ---------------------------------------------------------------- vde_DetInfo

vde_DetInfo& vde_DetInfo::operator=( const vde_DetInfo& infoA )
{
	// Copies the seven values only; the base classes, ert_RefCounter among them, are not assigned.
	uls = infoA.uls;
	tilt = infoA.tilt;
	pan = infoA.pan;
	roll = infoA.roll;
	act = infoA.act;
	gdx = infoA.gdx;
	hit = infoA.hit;
	return *this;
}

ebs_Object& vde_DetInfo::operator=( const ebs_Object& objectA )
{
	// The static_cast below is valid only for an object of this class or one derived from it.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DetInfo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_DetInfo& >( objectA ) );
}

const ebs_ClassId& vde_DetInfo::classId() const { return cidL( vde_DetInfo_ID ); }

ets_FloatRect vde_DetInfo::window( int32 widthA, int32 heightA ) const { return windowOf( uls, widthA, heightA ).rect(); }

esm_OutStream& vde_DetInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// The labels exist in text form only; in binary form the values stand bare, so their order
	// here and in read has to stay the same.
	bool tL = outA.isText();
	if( tL ) outA.write( "uls =  " );
	uls.write( outA );
	if( tL ) outA.write( "\ntilt = " );
	outA.write( tilt );
	if( tL ) outA.write( "\npan =  " );
	outA.write( pan );
	if( tL ) outA.write( "\nroll = " );
	outA.write( roll );
	if( tL ) outA.write( "\nact =  " );
	outA.write( act );
	if( tL ) outA.write( "\ngdx =  " );
	outA.write( gdx );
	if( tL ) outA.write( "\nhit =  " );
	outA.write( hit );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_DetInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "uls =" );
	uls.read( inA );
	if( tL ) inA.expect( "tilt =" );
	inA.read( tilt );
	if( tL ) inA.expect( "pan =" );
	inA.read( pan );
	if( tL ) inA.expect( "roll =" );
	inA.read( roll );
	if( tL ) inA.expect( "act =" );
	inA.read( act );
	if( tL ) inA.expect( "gdx =" );
	inA.read( gdx );
	if( tL ) inA.expect( "hit =" );
	inA.read( hit );
	return inA;
}

// ---------------------------------------------------------------- vde_DetInfoArr

ebs_Object& vde_DetInfoArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DetInfoArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_DetInfoArr& >( objectA ) );
}

const ebs_ClassId& vde_DetInfoArr::classId() const { return cidL( vde_DetInfoArr_ID ); }

esm_OutStream& vde_DetInfoArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	ebs_writeLines( *this, outA );
	return outA;
}

esm_InStream& vde_DetInfoArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "size =" );
	// a detection takes at least its header, version and seven values
	ebs_readElements( *this, inA, inA.isText() ? 40 : 34, "esm_InStream& vde_DetInfoArr::read( esm_InStream& inA )" );
	return inA;
}

void vde_DetInfoArr::append( const vde_DetInfo& infoA )
{
	if( sizeE == allocatedSizeE && !exactFitE )
	{
		// When the allocation is full it is doubled, and the size is then set back to one more
		// than before: 4 of 4 used becomes 5 of 8. This keeps a run of appends from reallocating
		// each time. The max covers the empty array, where doubling would stay at 0.
		vde_DetInfo copyL( infoA ); // infoA may live in this array
		int32 oldL = sizeE;
		ArrT::size( std::max( 1, 2 * sizeE ), true );
		sizeE = oldL + 1;
		dataE[ oldL ] = copyL;
		return;
	}
	// Copied first for the same reason as above, as the resize may move the elements.
	vde_DetInfo copyL( infoA );
	ArrT::size( sizeE + 1, true );
	dataE[ sizeE - 1 ] = copyL;
}

ebs_IntArr vde_DetInfoArr::sortedIndexArr( int32 orderA ) const
{
	ebs_IntArr indexL;
	indexL.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) indexL[ iL ] = iL;
	if( orderA != 0 && orderA != 1 ) return indexL;
	// The sort moves this copy of the activations together with the indices, so the detections
	// stay where they are. Activations 0.3, 0.9, 0.5 with order 1 give the indices 1, 2, 0.
	ebs_FloatArr actL;
	actL.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) actL[ iL ] = dataE[ iL ].act;
	if( orderA == 0 ) ebs_heapSortAscend( actL, indexL, 0, sizeE - 1 );
	else ebs_heapSortDescend( actL, indexL, 0, sizeE - 1 );
	return indexL;
}

// Leaves the detections in place and permutes indexArrA so that each group is a contiguous run led
// by its strongest member; countArrA holds the run lengths in the same order. Counts 3, 1, 2 mean
// that positions 0 to 2, 3, and 4 to 5 of indexArrA are the three groups.
int32 vde_DetInfoArr::overlapGroups( float overlapThrA, int32 widthA, int32 heightA, ebs_IntArr& indexArrA, ebs_IntArr& countArrA ) const
{
	int32 nL = sizeE;
	indexArrA.size( nL );
	countArrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		indexArrA[ iL ] = iL;
		countArrA[ iL ] = 1;
	}
	if( nL <= 1 ) return nL;
	int32 startL = 0;
	int32 groupsL = 0;
	while( startL < nL )
	{
		int32 bestL = bestIndex( startL, nL, [ & ]( int32 iA ) { return dataE[ indexArrA[ iA ] ].act; } );
		std::swap( indexArrA[ bestL ], indexArrA[ startL ] );
		ets_FloatRect topL = dataE[ indexArrA[ startL ] ].window( widthA, heightA );
		int32 countL = 1;
		startL++;
		for( int32 jL = startL; jL < nL; jL++ )
		{
			// Members are compared with the leader alone, so two windows that overlap each other
			// but not the same leader can end up in different groups.
			if( vde_overlap( dataE[ indexArrA[ jL ] ].window( widthA, heightA ), topL, overlapThrA ) )
			{
				// Swaps the member to the end of the growing group; the entry moved to jL was
				// already tested against this leader, so the walk need not go back.
				std::swap( indexArrA[ jL ], indexArrA[ startL ] );
				countL++;
				startL++;
			}
		}
		countArrA[ groupsL++ ] = countL;
	}
	countArrA.size( groupsL );
	return groupsL;
}

int32 vde_DetInfoArr::removeLowHits( int32 minHitsA )
{
	int32 keptL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		if( dataE[ iL ].hit < minHitsA ) continue;
		// Moves survivors forward over the gaps, which keeps their order.
		if( keptL != iL ) dataE[ keptL ] = dataE[ iL ];
		keptL++;
	}
	ArrT::size( keptL, true );
	return keptL;
}

int32 vde_DetInfoArr::suppress( float overlapThrA, int32 widthA, int32 heightA, bool poseA )
{
	// The shared part cannot exceed the smaller window, so nothing could be removed; the array is
	// returned as it is, without being ordered by activation.
	if( overlapThrA >= 1.0f ) return sizeE;
	int32 countL = sizeE;
	for( int32 kL = 0; countL - kL > 1; kL++ )
	{
		int32 bestL = bestIndex( kL, countL, [ & ]( int32 iA ) { return dataE[ iA ].act; } );
		if( bestL != kL ) std::swap( dataE[ bestL ], dataE[ kL ] );
		vde_DetInfo& topL = dataE[ kL ];
		ets_FloatRect winL = topL.window( widthA, heightA );
		// Walking from the back means that the last entry, which fills a gap, has already passed
		// the test in this pass. With 5 entries and number 2 removed, entry 4 moves to place 2 and
		// needs no second look.
		for( int32 jL = countL - 1; jL > kL; jL-- )
		{
			const vde_DetInfo& dL = dataE[ jL ];
			if( !vde_overlap( dL.window( widthA, heightA ), winL, overlapThrA ) ) continue;
			// The angles are compared exactly, so detections whose pan or tilt differ at all
			// survive side by side.
			if( poseA && ( dL.pan != topL.pan || dL.tilt != topL.tilt ) ) continue;
			countL--;
			// Hits are merged only for the same gdx and roll; other overlapping detections vanish
			// without being counted. It has to come before the next line, since dL refers to the
			// element overwritten there.
			if( dL.gdx == topL.gdx && dL.roll == topL.roll ) topL.hit += dL.hit;
			dataE[ jL ] = dataE[ countL ];
		}
	}
	ArrT::size( countL, true );
	return countL;
}

int32 vde_DetInfoArr::suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA )
{
	return suppress( overlapThrA, widthA, heightA, false );
}

int32 vde_DetInfoArr::suppressPoseOverlaps( float overlapThrA, int32 widthA, int32 heightA )
{
	return suppress( overlapThrA, widthA, heightA, true );
}

// ---------------------------------------------------------------- parallel-array suppression

namespace
{
	int32 suppressParallel( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA,
	                        ebs_FloatArr* extraArrA )
	{
		const char* sigL = "int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA )";
		if( ulsArrA.size() != actArrA.size() || ( extraArrA != nullptr && extraArrA->size() != actArrA.size() ) )
			throw ert_Error( "%s:\narrays of different size", sigL );
		if( overlapThrA >= 1.0f ) return actArrA.size();
		int32 countL = actArrA.size();
		// Swaps or overwrites one place in all the arrays at once; a move that left one of them
		// out would break the match between window, activation and extra value.
		auto moveL = [ & ]( int32 toA, int32 fromA, bool swapA )
		{
			if( swapA )
			{
				std::swap( ulsArrA[ toA ], ulsArrA[ fromA ] );
				std::swap( actArrA[ toA ], actArrA[ fromA ] );
				if( extraArrA != nullptr ) std::swap( ( *extraArrA )[ toA ], ( *extraArrA )[ fromA ] );
				return;
			}
			ulsArrA[ toA ] = ulsArrA[ fromA ];
			actArrA[ toA ] = actArrA[ fromA ];
			if( extraArrA != nullptr ) ( *extraArrA )[ toA ] = ( *extraArrA )[ fromA ];
		};
		// Greedy suppression: pass k brings the first strongest remaining entry (of the activities above -FLT_MAX;
		// none: the one at k) to place k, then walks the entries after it from the back and puts the current last
		// entry in the place of each whose window overlaps its window too much. The entries a pass removes are
		// found among the windows near the chosen one, and the moves of the walk are made from the back in the same
		// order; the choice comes from a tournament tree over the places.
		const int32 n0L = countL;
		if( n0L < 2 ) return n0L;
		const size_t sizeL = size_t( n0L );
		std::vector< Box > winL( sizeL );
		// An entry is known by its starting index, which does not change, and placeL and entryAtL
		// map entries to current places and back. The windows, flags and cell lists go by entry,
		// so moves leave them alone; the arrays and the tree go by place.
		std::vector< int32 > placeL( sizeL ), entryAtL( sizeL ), seenL( sizeL, -1 );
		std::vector< char > openL( sizeL, 1 ), regularL( sizeL, 0 );
		// Stays valid because actArrA is resized only after the last pass.
		const float* actL = actArrA.data();
		ebs_FirstMax bestL;
		bestL.reset( n0L );
		for( int32 iL = 0; iL < n0L; iL++ )
		{
			winL[ size_t( iL ) ] = windowOf( ulsArrA[ iL ], widthA, heightA );
			placeL[ size_t( iL ) ] = iL;
			entryAtL[ size_t( iL ) ] = iL;
			if( actL[ iL ] > -FLT_MAX ) bestL.put( iL, actL[ iL ] );
		}
		bestL.build();
		auto placeActL = [ & ]( int32 placeA )
		{
			if( actL[ placeA ] > -FLT_MAX ) bestL.set( placeA, actL[ placeA ] );
			else bestL.clear( placeA );
		};

		// With a threshold of 0 or more, two windows with finite corners in order (min <= max) that do not share
		// an inner point have no overlap: the intersection has width or height 0 and the area is 0 or NaN, not
		// above the threshold times an area that is 0 or more, infinite or NaN. Such windows are listed in the
		// grid cells they cover; every other pair takes the full test.
		const bool noneL = std::isnan( overlapThrA );
		// A negative threshold rules out the grid: windows that do not touch would still pass the
		// test, as 0 > -0.1 * 100 is true, and have to be compared as well.
		const bool nearL = overlapThrA >= 0.0f;
		auto inOrderL = []( const Box& rA )
		{ return std::isfinite( rA.x0 ) && std::isfinite( rA.y0 ) && std::isfinite( rA.x1 ) && std::isfinite( rA.y1 ) && rA.x0 <= rA.x1 && rA.y0 <= rA.y1; };
		auto apartL = []( const Box& aA, const Box& bA ) { return aA.x1 <= bA.x0 || bA.x1 <= aA.x0 || aA.y1 <= bA.y0 || bA.y1 <= aA.y0; };
		// the cell size: the middle window size; cells by a monotone map of the coordinates, so that two windows
		// sharing an inner point share a cell
		double cellSizeL = 1.0;
		std::vector< int32 > othersL; // entries without cells: out of order, or many cells wide
		ebs_CellLists cellsL;
		const int64 farL = int64( 1 ) << 40;
		// The clamp keeps the conversion to int64 in range. Far coordinates fall together into the
		// end cells, which can only add candidates, not lose any.
		auto cellOfL = [ & ]( float vA ) { return int64( std::clamp( std::floor( double( vA ) / cellSizeL ), -double( farL ), double( farL ) ) ); };
		const int64 wideL = 3;
		if( nearL )
		{
			std::vector< double > sizesL;
			for( int32 iL = 0; iL < n0L; iL++ )
			{
				const Box& rL = winL[ size_t( iL ) ];
				if( !inOrderL( rL ) ) continue;
				regularL[ size_t( iL ) ] = 1;
				sizesL.push_back( std::max( double( rL.x1 ) - rL.x0, double( rL.y1 ) - rL.y0 ) );
			}
			if( !sizesL.empty() )
			{
				std::nth_element( sizesL.begin(), sizesL.begin() + sizesL.size() / 2, sizesL.end() );
				const double midL = sizesL[ sizesL.size() / 2 ];
				// Keeps the size of 1.0 when the middle window is a mere point, as cellOfL divides
				// by it.
				if( midL > 0.0 && std::isfinite( midL ) ) cellSizeL = midL;
			}
			cellsL.reserve( 4 * sizeL );
			for( int32 iL = 0; iL < n0L; iL++ )
			{
				const Box& rL = winL[ size_t( iL ) ];
				if( !regularL[ size_t( iL ) ] )
				{
					othersL.push_back( iL );
					continue;
				}
				const int64 x0L = cellOfL( rL.x0 ), x1L = cellOfL( rL.x1 ), y0L = cellOfL( rL.y0 ), y1L = cellOfL( rL.y1 );
				// Bounds the lists to three cells per axis, nine per window. With a cell size of
				// 20, a window from 0 to 50 covers cells 0 to 2 and is listed, while one from 0 to
				// 60 reaches cell 3 and goes to othersL.
				if( x1L - x0L >= wideL || y1L - y0L >= wideL ) othersL.push_back( iL );
				else cellsL.add( iL, x0L, y0L, x1L, y1L );
			}
			cellsL.build();
		}

		std::vector< int32 > removedArrL( sizeL );
		int32* removedL = removedArrL.data();
		for( int32 kL = 0; countL - kL > 1; kL++ )
		{
			int32 topL = bestL.first( kL, countL );
			// No activation in the range is above -FLT_MAX, so the entry already at kL is taken.
			if( topL < 0 ) topL = kL;
			if( topL != kL )
			{
				moveL( kL, topL, true );
				std::swap( entryAtL[ size_t( kL ) ], entryAtL[ size_t( topL ) ] );
				placeL[ size_t( entryAtL[ size_t( kL ) ] ) ] = kL;
				placeL[ size_t( entryAtL[ size_t( topL ) ] ) ] = topL;
				// Only the place that received the weaker entry is updated; place kL lies before
				// the range of each later choice.
				placeActL( topL );
			}
			const int32 eiL = entryAtL[ size_t( kL ) ];
			// Closes the chosen entry, so that cell visits and the walk over othersL pass over it
			// from now on.
			openL[ size_t( eiL ) ] = 0;
			if( noneL ) continue; // no overlap is above a NaN
			const Box& topWinL = winL[ size_t( eiL ) ];
			const ets_FloatRect topRectL = topWinL.rect();

			int32 removedCountL = 0;
			auto testL = [ & ]( int32 eA )
			{
				if( vde_overlap( winL[ size_t( eA ) ].rect(), topRectL, overlapThrA ) ) removedL[ removedCountL++ ] = placeL[ size_t( eA ) ];
			};
			bool fullL = !nearL || !regularL[ size_t( eiL ) ];
			int64 x0L = 0, x1L = 0, y0L = 0, y1L = 0;
			if( !fullL )
			{
				x0L = cellOfL( topWinL.x0 ), x1L = cellOfL( topWinL.x1 ), y0L = cellOfL( topWinL.y0 ), y1L = cellOfL( topWinL.y1 );
				// When the window covers more cells than there are entries left, walking over the
				// entries takes fewer steps than visiting the cells.
				fullL = double( x1L - x0L + 1 ) * double( y1L - y0L + 1 ) > double( countL - kL );
			}
			if( fullL )
			{
				// Going down through the places fills removedL in descending order, which the
				// moves below rely on.
				for( int32 jL = countL - 1; jL > kL; jL-- )
				{
					const int32 eL = entryAtL[ size_t( jL ) ];
					if( nearL && regularL[ size_t( eiL ) ] && regularL[ size_t( eL ) ] && apartL( winL[ size_t( eL ) ], topWinL ) ) continue;
					testL( eL );
				}
			}
			else
			{
				cellsL.visit( x0L, y0L, x1L, y1L, [ & ]( int32 eA ) { return openL[ size_t( eA ) ] != 0; },
				              [ & ]( int32 eA )
				              {
					              // A window can be listed in several cells and so turn up more
					              // than once in a pass; a second entry in removedL would take
					              // away one survivor too many. Stamping with the pass number
					              // saves clearing the marks, and the start value -1 matches no
					              // pass.
					              if( seenL[ size_t( eA ) ] == kL ) return;
					              seenL[ size_t( eA ) ] = kL;
					              if( !apartL( winL[ size_t( eA ) ], topWinL ) ) testL( eA );
				              } );
				size_t keptL = 0;
				for( int32 eL : othersL )
				{
					if( !openL[ size_t( eL ) ] ) continue;
					// Packs the list while walking it, so closed entries are dropped for good.
					// Writing never overtakes reading, because keptL is at most the position being
					// read.
					othersL[ keptL++ ] = eL;
					if( regularL[ size_t( eL ) ] && apartL( winL[ size_t( eL ) ], topWinL ) ) continue;
					testL( eL );
				}
				othersL.resize( keptL );
				// The cells yield places in no useful order. Taken upwards, removed places 2 and 5
				// of 6 would first copy the removed entry 5 into place 2; taken downwards, 5 is
				// cut off first and 4 moves to 2.
				ebs_sortIntsDescend( removedL, removedCountL );
			}
			// a place at or behind the count after the pass is read by no later choice
			const int32 keptL = countL - removedCountL;
			for( int32 rL = 0; rL < removedCountL; rL++ )
			{
				const int32 jL = removedL[ rL ];
				countL--;
				// Has to precede the change of entryAtL, which still names the removed entry here.
				openL[ size_t( entryAtL[ size_t( jL ) ] ) ] = 0;
				moveL( jL, countL, false );
				entryAtL[ size_t( jL ) ] = entryAtL[ size_t( countL ) ];
				placeL[ size_t( entryAtL[ size_t( jL ) ] ) ] = jL;
				if( jL < keptL ) placeActL( jL );
			}
		}
		ulsArrA.size( countL, true );
		actArrA.size( countL, true );
		if( extraArrA != nullptr ) extraArrA->size( countL, true );
		return countL;
	}
}

int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA )
{
	return suppressParallel( overlapThrA, widthA, heightA, ulsArrA, actArrA, nullptr );
}

// The extra array must be as long as the other two, otherwise an ert_Error is thrown before
// anything is moved.
int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA,
                            ebs_FloatArr& extraArrA )
{
	return suppressParallel( overlapThrA, widthA, heightA, ulsArrA, actArrA, &extraArrA );
}

// ---------------------------------------------------------------- vde_BoxParam

vde_BoxParam& vde_BoxParam::operator=( const vde_BoxParam& paramA )
{
	aspectRatio = paramA.aspectRatio;
	scale = paramA.scale;
	offset = paramA.offset;
	poseOffset = paramA.poseOffset;
	return *this;
}

ebs_Object& vde_BoxParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_BoxParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_BoxParam& >( objectA ) );
}

const ebs_ClassId& vde_BoxParam::classId() const { return cidL( vde_BoxParam_ID ); }

esm_OutStream& vde_BoxParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "aspect ratio = " );
	outA.write( aspectRatio );
	if( tL ) outA.write( "\nscale =        " );
	outA.write( scale );
	if( tL ) outA.write( "\noffset =       " );
	offset.write( outA );
	if( tL ) outA.write( "\npose offset =  " );
	poseOffset.write( outA );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_BoxParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	if( inA.isText() )
	{
		bool braceL = inA.tryRead( "{" );
		inA.expect( "aspect ratio =" );
		inA.read( aspectRatio );
		inA.expect( "scale =" );
		inA.read( scale );
		inA.expect( "offset =" );
		offset.read( inA );
		// Text input tells by the label whether the pose offset is there, not by the version;
		// without it the member keeps its former value.
		if( inA.tryRead( "pose offset =" ) ) poseOffset.read( inA );
		if( braceL ) inA.expect( "}" );
		return inA;
	}
	inA.read( aspectRatio );
	inA.read( scale );
	offset.read( inA );
	// Binary data has no label to look for, so the version decides; reading it from older data
	// would consume bytes that belong to whatever follows.
	if( versionL >= 101 ) poseOffset.read( inA );
	return inA;
}

ets_FloatRect vde_BoxParam::box( const egp_SpatialGraph& graphA ) const
{
	int32 nL = graphA.nodeCount();
	// Avoids the division by zero below; a graph without nodes gives an all-zero box.
	if( nL == 0 ) return ets_FloatRect( 0.0f, 0.0f, 0.0f, 0.0f );
	ets_Float3DVec cL;
	for( int32 iL = 0; iL < nL; iL++ ) cL += graphA.node( iL ).posE;
	cL *= 1.0f / float( nL );
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float3DVec dL = graphA.node( iL ).posE - cL;
		sumL += dL * dL;
	}
	// The root mean square distance of the nodes from their centre, z included, sets the size, so
	// the box grows with the graph. A single node gives 0 and the box shrinks to that point.
	float rL = std::sqrt( sumL / float( nL ) );
	float sL = rL * scale;
	float wL = sL * aspectRatio;
	// Multiplying and dividing by the same factor keeps the area at sL * sL. Nodes (0, 0, 0) and
	// (6, 8, 0) have centre (3, 4) and radius 5; with scale 2 and aspectRatio 2 the box is 20 wide
	// and 5 high, from (-7, 1.5) to (13, 6.5) without offsets.
	float hL = sL / aspectRatio;
	cL.x += sL * offset.x;
	cL.y += sL * offset.y;
	// This offset is first transformed by the graph's matrix, unlike the plain one above, and only
	// its x and y parts are used. Both are in units of sL, so they scale with the graph.
	ets_Float3DVec vL = graphA.principalMatE * poseOffset;
	cL.x += sL * vL.x;
	cL.y += sL * vL.y;
	return ets_FloatRect( cL.x - wL * 0.5f, cL.y - hL * 0.5f, cL.x + wL * 0.5f, cL.y + hL * 0.5f );
}
