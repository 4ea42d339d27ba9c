/*
 * Groups cues by similarity: it creates clusters from loose cues, assigns loose cues to existing
 * clusters, or merges clusters. The overloads taking an evc_CueInfoArr copy the cues into a
 * vcr_CueInfoBase, run the table-level overload of the same name and write ids and confidences
 * back. Each table-level operation first gets similarity rows from prepareCache, then works on
 * densityE, poolToClusterSimE and idE of the records, which carry the state from step to step.
 * Creating picks seeds by density and then pools; assigning pools around the given clusters;
 * merging runs createClusters on one representative per cluster.
 */
#include "vcr_Clusterer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ebs_Init.h"
#include "ebs_Sort.h"
#include "ert_Error.h"
#include "esm_Fields.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "vcr_Init.h"

using namespace esm_fields;

namespace
{
	// The low 12 bits of an id are its position in the table, so 0x431005 gives entry 5. Only ids
	// of this library may be passed, as the index is not checked.
	const ebs_ClassId& cid( uint32 idA ) { return vcr_classIdArrG[ idA & 0xFFF ]; }

	// The values travel as plain int32 to cacheSourceE, so their order is part of that callback's
	// contract.
	enum Filter { NO_FILTER, SKIP_BOTH_CLUSTERED, SKIP_UNEQUAL_ID };

	/** similarity lookups: cached rows first, other pairs computed */
	struct Pairs
	{
		// Both members are references, so a Pairs must not outlive the table or the cache. The
		// cached rows are the first cachedRowsE ones; idx and sims may be asked only for those,
		// and entry k of one belongs to entry k of the other.
		const vcr_CueInfoBase& baseE;
		const vcr_SimCache& cacheE;
		bool cached( int32 iA ) const { return iA < cacheE.cachedRowsE; }
		float sim( int32 aA, int32 bA ) const { return baseE.infoSim( baseE[ aA ], baseE[ bA ] ); }
		const std::vector< int32 >& idx( int32 iA ) const { return cacheE.indexRowsE[ size_t( iA ) ]; }
		const std::vector< float >& sims( int32 iA ) const { return cacheE.simRowsE[ size_t( iA ) ]; }
	};

	// Keeps a similarity above 1 from raising a confidence it is multiplied with; NaN also yields
	// 1.
	float capped( float sA ) { return sA < 1.0f ? sA : 1.0f; }
}

const ebs_ClassId& vcr_Clusterer::classId() const { return cid( vcr_Clusterer_ID ); }

ebs_Object& vcr_Clusterer::operator=( const ebs_Object& objectA )
{
	// The class is tested at run time because the static_cast below tests nothing.
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vcr_Clusterer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vcr_Clusterer& >( objectA ) );
}

// Takes over the settings and the two object references. The thread pool, the statistics,
// cacheSourceE and completeCacheFormE of the target stay as they are.
vcr_Clusterer& vcr_Clusterer::operator=( const vcr_Clusterer& clA )
{
	if( &clA == this ) return *this;
	minSimThrE = clA.minSimThrE;
	maxSimThrE = clA.maxSimThrE;
	threadsE = clA.threadsE;
	memoryLimitE = clA.memoryLimitE;
	minCacheCoverageE = clA.minCacheCoverageE;
	cacheE = clA.cacheE;
	fallbackClustererE = clA.fallbackClustererE;
	return *this;
}

esm_OutStream& vcr_Clusterer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		// The binary form carries no labels, so read has to take the fields in exactly this order.
		outA.write( minSimThrE ).write( maxSimThrE ).write( threadsE ).write( memoryLimitE ).write( minCacheCoverageE );
		cacheE.write( outA );
		fallbackClustererE.write( outA );
		return outA;
	}
	const size_t wL = 20;
	outA.write( "{\n" );
	line( outA, "min sim thr", wL ), outA.write( minSimThrE ), outA.write( "\n" );
	line( outA, "max sim thr", wL ), outA.write( maxSimThrE ), outA.write( "\n" );
	line( outA, "threads", wL ), outA.write( threadsE ), outA.write( "\n" );
	line( outA, "memory limit", wL ), outA.write( memoryLimitE ), outA.write( "\n" );
	line( outA, "min cache coverage", wL ), outA.write( minCacheCoverageE ), outA.write( "\n" );
	line( outA, "cache", wL ), cacheE.write( outA ), outA.write( "\n" );
	line( outA, "fallback clusterer", wL ), fallbackClustererE.write( outA ), outA.write( "\n" );
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vcr_Clusterer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The fields are read into a copy that is assigned at the end, so an exception half way leaves
	// the settings of this object unchanged.
	vcr_Clusterer cL( *this );
	if( !inA.isText() )
	{
		inA.read( cL.minSimThrE ).read( cL.maxSimThrE ).read( cL.threadsE ).read( cL.memoryLimitE ).read( cL.minCacheCoverageE );
		cL.cacheE.read( inA );
		cL.fallbackClustererE.read( inA );
	}
	else
		readBlock( inA, { "min sim thr", "max sim thr", "threads", "memory limit", "min cache coverage", "cache", "fallback clusterer" }, [ & ]( size_t iA )
		{
			// iA is the position in the label list above, so labels and cases must be kept in the
			// same order; the labels must also match those in write.
			switch( iA )
			{
				case 0: inA.read( cL.minSimThrE ); break;
				case 1: inA.read( cL.maxSimThrE ); break;
				case 2: inA.read( cL.threadsE ); break;
				case 3: inA.read( cL.memoryLimitE ); break;
				case 4: inA.read( cL.minCacheCoverageE ); break;
				case 5: cL.cacheE.read( inA ); break;
				default: cL.fallbackClustererE.read( inA ); break;
			}
		} );
	operator=( cL );
	return inA;
}

int32 vcr_Clusterer::createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr& idArrA, ebs_IntArr& subSetA ) const
{
	// the fallback's count is handed on (it was dropped before)
	return forwardSubSet( fallbackClustererE, "int32 vcr_Clusterer::createClusterSubSet( .... ) const", cueArrA, relatorA, idArrA, subSetA );
}

int32 vcr_Clusterer::forwardSubSet( const ebs_ObjectRef& fallbackA, const char* sigA, const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA,
                                    const ebs_IntArr& idArrA, ebs_IntArr& subSetA )
{
	// Emptiness comes first because the class test below already goes through the reference.
	if( fallbackA.isEmpty() ) throw ert_Error( "%s:\nNo fallback clusterer was defined. Function is not available with this clusterer module.", sigA );
	if( !fallbackA->isKindOf( ebs_classId( evc_Clusterer_ID ) ) ) throw ert_Error( "%s:\nInvalid fallback clusterer (%s)", sigA, fallbackA->classId().nameE );
	return static_cast< const evc_Clusterer& >( *fallbackA.ptr() ).createClusterSubSet( cueArrA, relatorA, idArrA, subSetA );
}

// Similarities up to maxSimThrE count by their distance from the threshold; above it the weight
// shrinks, so near-duplicates add little density. With thresholds 0.7 and 0.98, 0.9 weighs 0.2,
// but 0.99 only 0.29 * 0.01 = 0.0029. Values above 1 weigh 1, and NaN weighs 0 through the negated
// test.
float vcr_Clusterer::weight( float simA, float thrA ) const
{
	if( !( simA > thrA ) ) return 0.0f;
	if( simA > 1.0f ) return 1.0f;
	const float dL = simA - thrA;
	const float fL = simA <= maxSimThrE ? 1.0f : std::max( 1.0f - simA, 0.01f );
	return float( double( dL ) * double( fL ) );
}

// The clamp comes after the default, so a minSimThrE outside the range is corrected too: -1 gives
// minSimThrE, 1.5 gives 1.
float vcr_Clusterer::threshold( float thrA ) const
{
	float tL = ( thrA < 0.0f || std::isnan( thrA ) ) ? minSimThrE : thrA;
	return tL < 0.0f ? 0.0f : tL > 1.0f ? 1.0f : tL;
}

// Fills cacheA and updates the memory and efficiency statistics, which are mutable because the
// operations are const. On false the callers give up and return -1.
bool vcr_Clusterer::prepareCache( float thrA, const vcr_CueInfoBase& baseA, vcr_SimCache& cacheA, int32 filterA, const char* sigA ) const
{
	if( cacheSourceE )
	{
		if( !cacheSourceE( thrA, baseA, cacheA, filterA ) ) return false;
		usedMemoryE = cacheA.usedBytesE;
		efficiencyE = 1.0f;
		return true;
	}
	if( !cacheE.isEmpty() )
	{
		if( !cacheE->isKindOf( cid( vcr_SimCache_ID ) ) ) throw ert_Error( "%s:\ninvalid cache object (%s)", sigA, cacheE->classId().nameE );
		// The configured cache object serves as a template: the local cache starts from it, then
		// gets this clusterer's memory limit and the filter of the operation. The filter flags are
		// only switched on here, so one already set in the template stays set.
		cacheA = static_cast< const vcr_SimCache& >( *cacheE.ptr() );
	}
	cacheA.maxCacheBytesE = memoryLimitE;
	if( filterA == SKIP_BOTH_CLUSTERED ) cacheA.skipBothClusteredE = true;
	if( filterA == SKIP_UNEQUAL_ID ) cacheA.skipUnequalClusterIdE = true;
	if( threadsE != 0 ) cacheA.build( thrA, baseA, threadPoolE, threadsE );
	else cacheA.build( thrA, baseA );
	usedMemoryE = cacheA.usedBytesE;
	// Share of rows held in the cache: 50 cached rows of 200 give 0.25. The max avoids a division
	// by zero for an empty table.
	efficiencyE = float( cacheA.cachedRowsE ) / float( std::max( 1, baseA.size() ) );
	return !( efficiencyE < minCacheCoverageE );
}

// Takes candidates into clusters one by one, best similarity first. Entries of orderA before iL
// are already pooled, those from iL on are candidates. Each new member can improve or change the
// tentative cluster of the remaining ones, so the best is searched afresh in each round.
int32 vcr_Clusterer::pool( float thrA, vcr_CueInfoBase& bA, const vcr_SimCache& cacheA, std::vector< int32 >& orderA, int32 fromA, int32 mA ) const
{
	const Pairs pL{ bA, cacheA };
	int32 iL = fromA;
	for( ; iL < mA; iL++ )
	{
		int32 pickL = -1;
		float bestL = -1.0f;
		for( int32 qL = iL; qL < mA; qL++ )
			if( bA[ orderA[ size_t( qL ) ] ].poolToClusterSimE > bestL || pickL < 0 )
			{
				// The first candidate is taken whatever its value, later ones only when strictly
				// better, so among equals the earliest in orderA wins.
				if( pickL >= 0 && !( bA[ orderA[ size_t( qL ) ] ].poolToClusterSimE > bestL ) ) continue;
				pickL = qL;
				bestL = bA[ orderA[ size_t( qL ) ] ].poolToClusterSimE;
			}
		// Tentative places may have been given below the threshold; they are turned away here. The
		// rest stays unpooled, and the callers reset its ids to -1.
		if( pickL < 0 || bestL < thrA ) break;
		const int32 tL = orderA[ size_t( pickL ) ];
		// The candidate at iL moves to the freed place, so that the shift below can overwrite slot
		// iL without losing it.
		orderA[ size_t( pickL ) ] = orderA[ size_t( iL ) ];
		vcr_CueInfo& rtL = bA[ tL ];
		// -1 marks a record as pooled; from here on its cluster is fixed for this step.
		rtL.poolToClusterSimE = -1.0f;
		// members of one cluster stay contiguous
		int32 qL = iL - 1;
		while( qL >= 0 && bA[ orderA[ size_t( qL ) ] ].idE != rtL.idE ) qL--;
		// Makes room behind the last pooled member of the same cluster. With pooled ids 0 0 1 1
		// and a newcomer of cluster 0, the two entries of cluster 1 move up by one and the
		// newcomer lands at index 2. Without such a member it goes to the front.
		for( int32 kL = iL; kL > qL + 1; kL-- ) orderA[ size_t( kL ) ] = orderA[ size_t( kL - 1 ) ];
		orderA[ size_t( qL + 1 ) ] = tL;

		// members of t's repel group lose a tentative place in t's cluster
		int32 startL = 0, sizeL = 0;
		if( bA.repelGroup( tL, startL, sizeL ) )
			for( int32 rL = startL; rL < startL + sizeL; rL++ )
			{
				vcr_CueInfo& rrL = bA[ rL ];
				if( rL == tL || rrL.pooled() || rrL.idE != rtL.idE ) continue;
				// Cues sharing an attract group may stay together although they repel each other.
				if( rrL.attractIdE != -1 && rrL.attractIdE == rtL.attractIdE ) continue;
				// Reset to 0 and not to -1, which would count as pooled. The loops below then look
				// for the best other place among the pooled cues.
				rrL.poolToClusterSimE = 0.0f;
				rrL.idE = -1;
				rrL.confidenceE = 0.0f;
				auto considerL = [ & ]( int32 uA, float suA )
				{
					const vcr_CueInfo& uL = bA[ uA ];
					if( !( suA > thrA ) || !( suA > rrL.poolToClusterSimE ) || bA.isRepelled( uL.idE, rL ) ) return;
					rrL.poolToClusterSimE = suA;
					rrL.confidenceE = uL.confidenceE * capped( suA );
					rrL.idE = uL.idE;
				};
				if( pL.cached( rL ) )
				{
					for( size_t kL = 0; kL < pL.idx( rL ).size(); kL++ )
						if( bA[ pL.idx( rL )[ kL ] ].pooled() ) considerL( pL.idx( rL )[ kL ], pL.sims( rL )[ kL ] );
				}
				else
					for( int32 kL = 0; kL <= iL; kL++ )
					{
						// After the insertion above, the entries up to and including iL are the
						// pooled ones, hence the bound kL <= iL.
						const int32 uL = orderA[ size_t( kL ) ];
						if( bA[ uL ].pooled() ) considerL( uL, pL.sim( rL, uL ) );
					}
			}

		// t spreads its cluster
		auto spreadL = [ & ]( int32 uA, float suA )
		{
			vcr_CueInfo& uL = bA[ uA ];
			if( uL.idE == rtL.idE )
			{
				// The cue already leans to this cluster, so no repel test is needed, only the
				// better similarity is noted. Confidence shrinks along the chain: 0.9 for t and a
				// similarity of 0.8 give 0.72.
				uL.poolToClusterSimE = suA;
				uL.confidenceE = rtL.confidenceE * capped( suA );
			}
			else if( !bA.isRepelled( rtL.idE, uA ) )
			{
				uL.poolToClusterSimE = suA;
				uL.confidenceE = rtL.confidenceE * capped( suA );
				uL.idE = rtL.idE;
			}
		};
		if( pL.cached( tL ) )
		{
			for( size_t kL = 0; kL < pL.idx( tL ).size(); kL++ )
			{
				const int32 uL = pL.idx( tL )[ kL ];
				const float sL = pL.sims( tL )[ kL ];
				// A cached row may name cues that are already pooled, so they are tested for; the
				// uncached loop below starts behind iL and meets only candidates.
				if( !bA[ uL ].pooled() && sL > bA[ uL ].poolToClusterSimE ) spreadL( uL, sL );
			}
		}
		else
			for( int32 kL = iL + 1; kL < mA; kL++ )
			{
				const int32 uL = orderA[ size_t( kL ) ];
				const float sL = pL.sim( tL, uL );
				if( sL > thrA && sL > bA[ uL ].poolToClusterSimE ) spreadL( uL, sL );
			}
	}
	return iL;
}

int32 vcr_Clusterer::poolFrom( float thrA, vcr_CueInfoBase& bA, const vcr_SimCache& cacheA, std::vector< int32 >& orderA, int32 fromA, int32 mA ) const
{
	// boundedPool reads rows without asking whether they are cached and ignores repel groups, so
	// both conditions are needed before it may replace pool.
	if( completeCacheFormE && !bA.hasRepelGroups() ) return boundedPool( thrA, bA, cacheA, orderA, fromA, mA );
	return pool( thrA, bA, cacheA, orderA, fromA, mA );
}

// Does the work of pool without searching all candidates each round: a list holds up to 64 of the
// best, and a full scan happens only when it runs empty. orderA is not rearranged, so the scan
// covers it from the start and skips pooled cues by their -1. The result is fromA plus the number
// of cues pooled here.
int32 vcr_Clusterer::boundedPool( float thrA, vcr_CueInfoBase& bA, const vcr_SimCache& cacheA, const std::vector< int32 >& orderA, int32 fromA, int32 mA ) const
{
	const Pairs pL{ bA, cacheA };
	const int32 capL = 64;
	vcr_IdxSimArr listL;
	int32 iL = fromA;
	for( ; iL < mA; iL++ )
	{
		if( listL.size() == 0 )
		{
			// refill with the best candidates that have a cluster within reach
			for( int32 qL = 0; qL < mA; qL++ )
			{
				const int32 uL = orderA[ size_t( qL ) ];
				const float sL = bA[ uL ].poolToClusterSimE;
				if( !( sL >= thrA ) ) continue;
				// Entry 0 is the weakest of the list; a full list takes only candidates that beat
				// it.
				if( listL.size() == capL && !( sL > listL[ 0 ].simE ) ) continue;
				listL.insertBounded( vcr_IdxSim{ uL, sL }, capL );
			}
			if( listL.size() == 0 ) break;
		}
		const int32 tL = listL.popLast().idxE;
		vcr_CueInfo& rtL = bA[ tL ];
		rtL.poolToClusterSimE = -1.0f;
		for( size_t kL = 0; kL < pL.idx( tL ).size(); kL++ )
		{
			const int32 uL = pL.idx( tL )[ kL ];
			const float sL = pL.sims( tL )[ kL ];
			vcr_CueInfo& ruL = bA[ uL ];
			if( ruL.pooled() || !( sL > ruL.poolToClusterSimE ) ) continue;
			ruL.idE = rtL.idE;
			ruL.poolToClusterSimE = sL;
			ruL.confidenceE = rtL.confidenceE * capped( sL );
			// A cue no better than the weakest listed one can wait for the next refill. A listed
			// cue whose similarity rises passes this test, since its old value was at least the
			// weakest, so the list does not go stale.
			if( listL.size() > 0 && sL > listL[ 0 ].simE ) listL.updateBounded( vcr_IdxSim{ uL, sL }, capL );
		}
	}
	return iL;
}

int32 vcr_Clusterer::seedsFromList( float thrA, vcr_CueInfoBase& bA, const vcr_SimCache& cacheA, std::vector< int32 >& orderA ) const
{
	// every record is cached: the seeds come from a candidate list that drops emptied entries
	// (the last entry takes the place and is looked at next)
	const Pairs pL{ bA, cacheA };
	const int32 mL = int32( orderA.size() );
	std::vector< int32 > listL( orderA );
	int32 seedsL = 0;
	while( seedsL < mL )
	{
		int32 pickL = -1;
		float bestL = 0.0f;
		for( size_t qL = 0; qL < listL.size(); )
		{
			// Exactly 0 is the mark of a used-up cue, a seed or an absorbed neighbour. It is
			// assigned and not computed, so comparing for equality is reliable.
			const float dL = bA[ listL[ qL ] ].densityE;
			if( dL == 0.0f )
			{
				listL[ qL ] = listL.back();
				listL.pop_back();
				continue;
			}
			if( dL > bestL )
			{
				bestL = dL;
				pickL = int32( qL );
			}
			qL++;
		}
		// Repeated float subtraction can leave small rests; densities up to 0.0001f seed nothing.
		if( pickL < 0 || bestL <= 0.0001f ) break;
		const int32 sL = listL[ size_t( pickL ) ];
		vcr_CueInfo& seedL = bA[ sL ];
		// The running number of the seed becomes the cluster id.
		seedL.idE = seedsL;
		seedL.confidenceE = 1.0f;
		seedL.poolToClusterSimE = -1.0f;
		seedL.densityE = 0.0f;
		for( size_t qL = 0; qL < pL.idx( sL ).size(); qL++ )
		{
			const int32 tL = pL.idx( sL )[ qL ];
			const float stL = pL.sims( sL )[ qL ];
			vcr_CueInfo& rtL = bA[ tL ];
			if( stL > rtL.poolToClusterSimE && !rtL.pooled() )
			{
				rtL.poolToClusterSimE = stL;
				rtL.confidenceE = seedL.confidenceE * capped( stL );
				rtL.idE = seedsL;
			}
			if( rtL.densityE > 0.0001f && stL > thrA )
			{
				// An absorbed neighbour can no longer seed, and its weight is taken from the
				// densities of its own neighbours. The seed's weight needs no such step, because
				// its neighbours above thrA are zeroed here or were already too thin to seed.
				rtL.densityE = 0.0f;
				for( size_t uL = 0; uL < pL.idx( tL ).size(); uL++ )
				{
					vcr_CueInfo& ruL = bA[ pL.idx( tL )[ uL ] ];
					if( ruL.densityE != 0.0f ) ruL.densityE -= weight( pL.sims( tL )[ uL ], thrA );
				}
			}
		}
		seedsL++;
	}
	// the seeds to the front in one pass
	int32 frontL = 0;
	// Only seeds are pooled at this point, so they fill the first seedsL places, where the pooling
	// step expects them.
	for( int32 qL = 0; qL < mL; qL++ )
		if( bA[ orderA[ size_t( qL ) ] ].pooled() ) std::swap( orderA[ size_t( qL ) ], orderA[ size_t( frontL++ ) ] );
	return seedsL;
}

// Expects records with densityE, bestSimE and poolToClusterSimE at 0 and bestIdxE at -1, as these
// are only added to or improved. Returns the number of clusters, or -1 if the cache was refused.
int32 vcr_Clusterer::createClusters( float thrA, vcr_CueInfoBase& bA ) const
{
	vcr_SimCache cacheL;
	if( !prepareCache( thrA, bA, cacheL, NO_FILTER, "int32 vcr_Clusterer::createClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const" ) ) return -1;
	const Pairs pL{ bA, cacheL };
	const int32 nL = bA.size();
	auto noteL = [ & ]( int32 aA, int32 bA2, float sA )
	{
		vcr_CueInfo& rL = bA[ aA ];
		rL.densityE += weight( sA, thrA );
		if( sA > rL.bestSimE )
		{
			rL.bestSimE = sA;
			rL.bestIdxE = bA2;
		}
	};
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( pL.cached( iL ) )
		{
			for( size_t kL = 0; kL < pL.idx( iL ).size(); kL++ )
			{
				const int32 jL = pL.idx( iL )[ kL ];
				const float sL = pL.sims( iL )[ kL ];
				if( !( sL > thrA ) ) continue;
				noteL( iL, jL, sL );
				// An uncached cue later visits only the cues behind it, so its pairs with cached
				// cues must be noted here. With 2 of 4 rows cached, pair 0-3 is noted for both
				// sides from row 0, pair 0-1 from each one's own row, and pair 2-3 is computed
				// once below.
				if( !pL.cached( jL ) ) noteL( jL, iL, sL );
			}
		}
		else
			for( int32 jL = iL + 1; jL < nL; jL++ )
			{
				const float sL = pL.sim( iL, jL );
				if( !( sL > thrA ) ) continue;
				noteL( iL, jL, sL );
				noteL( jL, iL, sL );
			}
	}
	// Cues without a neighbour above the threshold have no density and stay out of seeding and
	// pooling.
	std::vector< int32 > orderL;
	for( int32 iL = 0; iL < nL; iL++ )
		if( bA[ iL ].densityE > 0.0f ) orderL.push_back( iL );
	const int32 mL = int32( orderL.size() );

	// removes t's contributions from the densities of the remaining candidates
	auto absorbL = [ & ]( int32 tA, int32 kA )
	{
		// Zeroed first, because the uncached loop below also walks over t itself and must skip it.
		bA[ tA ].densityE = 0.0f;
		if( pL.cached( tA ) )
		{
			for( size_t qL = 0; qL < pL.idx( tA ).size(); qL++ )
			{
				vcr_CueInfo& uL = bA[ pL.idx( tA )[ qL ] ];
				if( uL.densityE != 0.0f ) uL.densityE -= weight( pL.sims( tA )[ qL ], thrA );
			}
		}
		else
			for( int32 qL = kA + 1; qL < mL; qL++ )
			{
				vcr_CueInfo& uL = bA[ orderL[ size_t( qL ) ] ];
				if( uL.densityE != 0.0f ) uL.densityE -= weight( pL.sim( tA, orderL[ size_t( qL ) ] ), thrA );
			}
	};
	// kL counts the seeds. The complete-cache form finds them all in one call, after which the
	// loop below does not run.
	int32 kL = 0;
	if( completeCacheFormE ) kL = seedsFromList( thrA, bA, cacheL, orderL );
	for( ; kL < mL && !completeCacheFormE; kL++ )
	{
		int32 pickL = -1;
		float bestL = 0.0f;
		for( int32 qL = kL; qL < mL; qL++ )
			if( bA[ orderL[ size_t( qL ) ] ].densityE > bestL )
			{
				bestL = bA[ orderL[ size_t( qL ) ] ].densityE;
				pickL = qL;
			}
		if( pickL < 0 || bestL <= 0.0001f ) break;
		// Seeds gather at the front of orderL, so kL is both the place of the seed and its cluster
		// id.
		std::swap( orderL[ size_t( pickL ) ], orderL[ size_t( kL ) ] );
		const int32 sL = orderL[ size_t( kL ) ];
		vcr_CueInfo& seedL = bA[ sL ];
		seedL.idE = kL;
		seedL.poolToClusterSimE = -1.0f;
		seedL.confidenceE = 1.0f;
		// Sets the best seed so far without looking at the threshold; the pooling step applies it
		// later.
		auto tentativeL = [ & ]( int32 tA, float stA )
		{
			vcr_CueInfo& tL = bA[ tA ];
			if( stA > tL.poolToClusterSimE && !tL.pooled() )
			{
				tL.poolToClusterSimE = stA;
				tL.confidenceE = seedL.confidenceE * capped( stA );
				tL.idE = kL;
			}
		};
		if( pL.cached( sL ) )
		{
			for( size_t qL = 0; qL < pL.idx( sL ).size(); qL++ )
			{
				const int32 tL = pL.idx( sL )[ qL ];
				const float stL = pL.sims( sL )[ qL ];
				tentativeL( tL, stL );
				if( bA[ tL ].densityE > 0.0001f && stL > thrA ) absorbL( tL, kL );
			}
		}
		else
		{
			// Without a cached row the remaining candidates are split first into absorbed cues
			// (aL) and the rest (bL). The weights are subtracted afterwards between the two groups
			// only, so no similarity is computed among absorbed cues: 3 absorbed and 10 remaining
			// cues cost 30 lookups.
			std::vector< int32 > aL, bL;
			for( int32 qL = kL + 1; qL < mL; qL++ )
			{
				const int32 tL = orderL[ size_t( qL ) ];
				const float stL = pL.sim( sL, tL );
				tentativeL( tL, stL );
				if( !( bA[ tL ].densityE > 0.0001f ) ) continue;
				if( stL > thrA )
				{
					if( pL.cached( tL ) ) absorbL( tL, kL );
					else
					{
						bA[ tL ].densityE = 0.0f;
						aL.push_back( tL );
					}
				}
				else bL.push_back( tL );
			}
			for( int32 b2L : bL )
				for( int32 a2L : aL ) bA[ b2L ].densityE -= weight( pL.sim( b2L, a2L ), thrA );
		}
	}
	// The first kL entries are the seeds. Whoever is not pooled afterwards still carries a
	// tentative id, which the next loop clears.
	poolFrom( thrA, bA, cacheL, orderL, kL, mL );
	for( int32 qL = 0; qL < mL; qL++ )
		if( !bA[ orderL[ size_t( qL ) ] ].pooled() ) bA[ orderL[ size_t( qL ) ] ].idE = -1;

	// best-neighbour moves, strongest first
	// (the kernel's heap sort: equal similarities end where it leaves them)
	ebs_FloatArr bestSimL;
	ebs_IntArr byBestL;
	bestSimL.size( mL );
	byBestL.size( mL );
	for( int32 qL = 0; qL < mL; qL++ )
	{
		byBestL[ qL ] = orderL[ size_t( qL ) ];
		bestSimL[ qL ] = bA[ byBestL[ qL ] ].bestSimE;
	}
	// Sorts by bestSimL and carries the cue indexes in byBestL along.
	ebs_heapSortDescend( bestSimL, byBestL, 0, mL - 1 );
	for( int32 qL = 0; qL < mL; qL++ )
	{
		const int32 rL = byBestL[ qL ];
		vcr_CueInfo& rrL = bA[ rL ];
		if( rrL.bestIdxE < 0 ) continue;
		const int32 cL = bA[ rrL.bestIdxE ].idE;
		// A cue follows its most similar neighbour if that one has a cluster, even when pooling
		// left the cue itself out. Since ids change during the loop, later cues see the earlier
		// moves.
		if( cL != rrL.idE && cL >= 0 && !bA.isRepelled( cL, rL ) )
		{
			rrL.idE = cL;
			rrL.confidenceE *= capped( rrL.bestSimE );
		}
	}

	// dense numbers for clusters of at least two
	std::map< int32, int32 > countL;
	for( int32 iL = 0; iL < nL; iL++ ) countL[ bA[ iL ].idE ]++;
	std::map< int32, int32 > newL;
	int32 nextL = 0;
	// The map is ordered, so the new numbers follow the old ones: with sizes 3, 1 and 4 for ids 0,
	// 2 and 5, id 0 stays 0, 5 becomes 1, and the single cue of 2 becomes unclustered.
	for( const auto& eL : countL )
		if( eL.first >= 0 && eL.second >= 2 ) newL[ eL.first ] = nextL++;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		vcr_CueInfo& rL = bA[ iL ];
		if( rL.idE >= 0 ) rL.idE = newL.count( rL.idE ) != 0 ? newL[ rL.idE ] : -1;
		if( rL.idE < 0 ) rL.confidenceE = 0.0f;
	}
	return nextL;
}

// Clustered cues keep their ids and count as pooled from the start; the others join them through
// the pooling step. Pairs of two clustered cues are never looked up, so the cache may skip them.
// Returns 0, or -1 if the cache was refused.
int32 vcr_Clusterer::assignClusters( float thrA, vcr_CueInfoBase& bA ) const
{
	vcr_SimCache cacheL;
	if( !prepareCache( thrA, bA, cacheL, SKIP_BOTH_CLUSTERED, "int32 vcr_Clusterer::assignClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const" ) ) return -1;
	const Pairs pL{ bA, cacheL };
	const int32 nL = bA.size();
	// ids descending by the kernel's heap sort (equal ids end where it leaves them)
	ebs_IntArr idsL;
	ebs_IntArr sortedL;
	idsL.size( nL );
	sortedL.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		idsL[ iL ] = bA[ iL ].idE;
		sortedL[ iL ] = iL;
	}
	// Descending order puts the clustered cues first and the -1 ones last, and keeps each cluster
	// contiguous, which the insertion in pool builds on. Ids -1, 4, 0, 4 become 4, 4, 0, -1, so cL
	// ends at 3.
	ebs_heapSortDescend( idsL, sortedL, 0, nL - 1 );
	std::vector< int32 > orderL( static_cast< size_t >( nL ) );
	for( int32 iL = 0; iL < nL; iL++ ) orderL[ size_t( iL ) ] = sortedL[ iL ];
	int32 cL = 0;
	while( cL < nL && bA[ orderL[ size_t( cL ) ] ].idE >= 0 )
	{
		bA[ orderL[ size_t( cL ) ] ].poolToClusterSimE = -1.0f;
		bA[ orderL[ size_t( cL ) ] ].confidenceE = 1.0f;
		cL++;
	}
	// pool only spreads from cues it takes in itself, so each loose cue first needs its best place
	// among the clustered ones.
	for( int32 qL = cL; qL < nL; qL++ )
	{
		const int32 uL = orderL[ size_t( qL ) ];
		vcr_CueInfo& ruL = bA[ uL ];
		auto considerL = [ & ]( int32 tA, float sA )
		{
			const vcr_CueInfo& tL = bA[ tA ];
			if( !( sA > thrA ) || !( sA > ruL.poolToClusterSimE ) || bA.isRepelled( tL.idE, uL ) ) return;
			ruL.poolToClusterSimE = sA;
			ruL.confidenceE = tL.confidenceE * capped( sA );
			ruL.idE = tL.idE;
		};
		if( pL.cached( uL ) )
		{
			for( size_t kL = 0; kL < pL.idx( uL ).size(); kL++ )
				if( bA[ pL.idx( uL )[ kL ] ].pooled() ) considerL( pL.idx( uL )[ kL ], pL.sims( uL )[ kL ] );
		}
		else
			for( int32 kL = 0; kL < cL; kL++ ) considerL( orderL[ size_t( kL ) ], pL.sim( uL, orderL[ size_t( kL ) ] ) );
	}
	poolFrom( thrA, bA, cacheL, orderL, cL, nL );
	for( int32 qL = cL; qL < nL; qL++ )
		if( !bA[ orderL[ size_t( qL ) ] ].pooled() ) bA[ orderL[ size_t( qL ) ] ].idE = -1;
	return 0;
}

// Finds the densest member of each cluster, clusters these representatives and gives joined
// clusters a common id. The ids must run from 0 to maxId without gaps. On failure the ids in bA
// are untouched.
int32 vcr_Clusterer::mergeClusters( float thrA, vcr_CueInfoBase& bA ) const
{
	const char* const sigL = "int32 vcr_Clusterer::mergeClusters( float thrA, vcr_CueInfoBase& cueInfoBaseA ) const";
	vcr_SimCache cacheL;
	if( !prepareCache( thrA, bA, cacheL, SKIP_UNEQUAL_ID, sigL ) ) return -1;
	const int64 usedL = usedMemoryE;
	const Pairs pL{ bA, cacheL };
	const int32 nL = bA.size();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( pL.cached( iL ) )
		{
			for( size_t kL = 0; kL < pL.idx( iL ).size(); kL++ )
			{
				const int32 jL = pL.idx( iL )[ kL ];
				// Each pair is counted once, from its higher index, and credited to both cues.
				if( jL >= iL ) continue;
				const float wL = weight( pL.sims( iL )[ kL ], thrA );
				bA[ iL ].densityE += wL;
				bA[ jL ].densityE += wL;
			}
		}
		else
			for( int32 jL = 0; jL < iL; jL++ )
			{
				// Cached rows come filtered to equal ids, computed pairs need the same test here.
				if( bA[ jL ].idE != bA[ iL ].idE ) continue;
				const float wL = weight( pL.sim( iL, jL ), thrA );
				bA[ iL ].densityE += wL;
				bA[ jL ].densityE += wL;
			}
	}
	const int32 maxL = bA.maxId();
	std::vector< int32 > repL( static_cast< size_t >( maxL + 1 ), -1 );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const int32 cL = bA[ iL ].idE;
		if( cL < 0 ) continue;
		if( repL[ size_t( cL ) ] < 0 || bA[ iL ].densityE > bA[ repL[ size_t( cL ) ] ].densityE ) repL[ size_t( cL ) ] = iL;
	}
	// With ids 0 and 2 only, entry 1 has no representative and the call throws.
	for( int32 cL = 0; cL <= maxL; cL++ )
		if( repL[ size_t( cL ) ] < 0 ) throw ert_Error( "%s:\nindexing failure", sigL );
	std::vector< int32 > repsL( repL );
	// Sorted indexes keep the table order, so members of one repel group, which is an index range,
	// stay adjacent in the new table.
	std::sort( repsL.begin(), repsL.end() );
	vcr_CueInfoBase newL;
	newL.relatorE = bA.relatorE;
	newL.ert_TmplArr< vcr_CueInfo >::size( int32( repsL.size() ) );
	for( size_t kL = 0; kL < repsL.size(); kL++ )
	{
		newL[ int32( kL ) ] = bA[ repsL[ kL ] ];
		// The copy brings along the density gathered above; createClusters needs fresh working
		// values.
		newL[ int32( kL ) ].idE = -1;
		newL[ int32( kL ) ].densityE = 0.0f;
		newL[ int32( kL ) ].poolToClusterSimE = 0.0f;
		newL[ int32( kL ) ].bestSimE = 0.0f;
		newL[ int32( kL ) ].bestIdxE = -1;
	}
	const int32 rL = createClusters( thrA, newL );
	if( rL < 0 ) return rL;
	// The inner createClusters has overwritten the memory figure, so the larger of both runs is
	// reported.
	usedMemoryE = std::max( usedMemoryE, usedL );
	std::vector< int32 > targetL( static_cast< size_t >( rL ), -1 );
	for( size_t kL = 0; kL < repsL.size(); kL++ )
	{
		const int32 cL = newL[ int32( kL ) ].idE;
		if( cL < 0 ) continue;
		const int32 prevL = bA[ repsL[ kL ] ].idE;
		// The lowest old id of a joined group wins: if the representatives of 2, 5 and 7 fall
		// together, 5 and 7 map to 2. Clusters that joined nothing keep their id through mapL, so
		// gaps may remain.
		if( targetL[ size_t( cL ) ] < 0 || prevL < targetL[ size_t( cL ) ] ) targetL[ size_t( cL ) ] = prevL;
	}
	std::vector< int32 > mapL( static_cast< size_t >( maxL + 1 ) );
	for( int32 cL = 0; cL <= maxL; cL++ ) mapL[ size_t( cL ) ] = cL;
	for( size_t kL = 0; kL < repsL.size(); kL++ )
	{
		const int32 cL = newL[ int32( kL ) ].idE;
		if( cL >= 0 ) mapL[ size_t( bA[ repsL[ kL ] ].idE ) ] = targetL[ size_t( cL ) ];
	}
	for( int32 iL = 0; iL < nL; iL++ )
		if( bA[ iL ].idE >= 0 ) bA[ iL ].idE = mapL[ size_t( bA[ iL ].idE ) ];
	return 0;
}

namespace
{
	void copyIn( evc_CueInfoArr& arrA )
	{
		for( int32 iL = 0; iL < arrA.size(); iL++ )
		{
			// The output starts as a copy of the input, so early returns and cues left out of the
			// table still have a defined result. Id 0 means no cluster.
			arrA[ iL ].outClusterIdE = arrA[ iL ].inClusterIdE;
			arrA[ iL ].outConfidenceE = arrA[ iL ].inClusterIdE != 0 ? 1.0f : 0.0f;
		}
	}

	void writeBack( const vcr_CueInfoBase& bA, const ebs_Int64Arr& mapA, evc_CueInfoArr& arrA )
	{
		for( int32 iL = 0; iL < bA.size(); iL++ )
		{
			// The table may hold fewer cues than the array, so sourceIndexE leads back to the
			// caller's entry.
			evc_CueInfo& eL = arrA[ bA[ iL ].sourceIndexE ];
			eL.outClusterIdE = bA[ iL ].idE < 0 ? 0 : mapA[ bA[ iL ].idE ];
			eL.outConfidenceE = bA[ iL ].confidenceE;
		}
	}
}

// Only cues without a cluster take part; the clustered ones keep the output set by copyIn. Returns
// the number of new clusters, or -1 on failure.
int32 vcr_Clusterer::createClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& arrA ) const
{
	copyIn( arrA );
	vcr_CueInfoBase bL;
	bL.relatorE = &relatorA;
	bL.create( arrA, vcr_INCLUDE_UNCLUSTERED );
	if( bL.size() == 0 ) return 0;
	const int32 rL = createClusters( threshold( thrA ), bL );
	if( rL < 0 ) return -1;
	const int64 startL = bL.freeIdStart( bL.maxId() );
	for( int32 iL = 0; iL < bL.size(); iL++ )
	{
		evc_CueInfo& eL = arrA[ bL[ iL ].sourceIndexE ];
		// The dense numbers are shifted to the free range: if startL is 11, clusters 0 and 1 get
		// the ids 11 and 12.
		eL.outClusterIdE = bL[ iL ].idE < 0 ? 0 : startL + bL[ iL ].idE;
		eL.outConfidenceE = bL[ iL ].confidenceE;
	}
	return rL;
}

int32 vcr_Clusterer::assignClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& arrA ) const
{
	copyIn( arrA );
	bool anyL = false;
	for( int32 iL = 0; iL < arrA.size(); iL++ ) anyL = anyL || arrA[ iL ].inClusterIdE != 0;
	// Without a clustered cue there is nothing to join, so no cache is built.
	if( !anyL ) return 0;
	vcr_CueInfoBase bL;
	bL.relatorE = &relatorA;
	bL.create( arrA, vcr_INCLUDE_ALL );
	if( assignClusters( threshold( thrA ), bL ) < 0 ) return -1;
	ebs_Int64Arr mapL;
	bL.idMap( mapL );
	bL.testIdMap( mapL );
	writeBack( bL, mapL, arrA );
	int32 newL = 0;
	// The result counts the cues that had no cluster before and have one now.
	for( int32 iL = 0; iL < arrA.size(); iL++ ) newL += arrA[ iL ].inClusterIdE == 0 && arrA[ iL ].outClusterIdE != 0 ? 1 : 0;
	return newL;
}

// Works on the clustered cues alone and returns how many clusters disappeared: 5 before and 3
// after give 2.
int32 vcr_Clusterer::mergeClusters( const evc_Relator& relatorA, float thrA, evc_CueInfoArr& arrA ) const
{
	copyIn( arrA );
	vcr_CueInfoBase bL;
	bL.relatorE = &relatorA;
	bL.create( arrA, vcr_INCLUDE_CLUSTERED );
	if( bL.size() == 0 ) return 0;
	const int32 beforeL = bL.clusterCount();
	if( mergeClusters( threshold( thrA ), bL ) < 0 ) return -1;
	const int32 afterL = bL.clusterCount();
	ebs_Int64Arr mapL;
	bL.idMap( mapL );
	bL.testIdMap( mapL );
	writeBack( bL, mapL, arrA );
	return beforeL - afterL;
}
