/*
 * Groups cues into clusters by their pairwise similarities, with negative ids marking cues that
 * have no cluster. Seeds are sown where the similarity to the surroundings is greatest, and
 * clusters then grow along the strongest remaining links. The main form works on blocks of cues
 * through a Run, whose steps share one link graph and one id vector and can also fuse, prune and
 * split clusters. The clusterers and one of the relator forms are thin shells around it, while the
 * other relator form works on a full similarity matrix. New ids start above the largest id in use.
 */
#include "vfr_SowGrow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ebs_Framework.h"
#include "ebs_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vfr_ClusterRelators.h"
#include "esm_Fields.h"
#include "vfr_Init.h"

using namespace esm_fields;

namespace
{
	// The low 12 bits of a class id are its index in the class table of this library part.
	const ebs_ClassId& cid( uint32 idA ) { return vfr_classIdArrG[ idA & 0xFFF ]; }

	// The cast is unchecked, so the collection must hold evc_Cue objects throughout.
	const evc_Cue& cueAt( const ebs_ObjectCollection& cueArrA, int32 iA ) { return static_cast< const evc_Cue& >( cueArrA.object( iA ) ); }

	// One end of a similarity link. posE counts within the list of positions given to the current
	// run, not within the cue collection.
	struct Link
	{
		float simE;
		int32 posE;
	};

	/** the positions without a cluster (ascending) into openA; returns the first free cluster id */
	int32 unclustered( const ebs_ObjectCollection& cueArrA, const ebs_IntArr& idArrA, const char* sigA, std::vector< int32 >& openA )
	{
		const int32 nL = cueArrA.size();
		if( idArrA.size() != nL ) throw ert_Error( "%s:\n%i ids for %i cues", sigA, idArrA.size(), nL );
		int32 baseL = 0;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			// Ids -1, 4, -1, 2 give the open positions 0 and 2 and the first free id 5. With no
			// cluster at all the first free id is 0. Gaps such as 0, 1 and 3 here are not filled.
			if( idArrA[ iL ] < 0 ) openA.push_back( iL );
			else baseL = std::max( baseL, idArrA[ iL ] + 1 );
		}
		return baseL;
	}

	/** every cluster above maxA members is dealt out round robin over ceil( members / maxA )
	 *  consecutive ids, the higher ids moving up to make room */
	void splitRoundRobin( std::vector< int32 >& idsA, int32 maxA )
	{
		int32 largestL = -1;
		for( int32 vL : idsA ) largestL = std::max( largestL, vL );
		// Going from the highest id down means that the ids moved up by a split have already been
		// dealt with, and those still to come keep their numbers. maxA must be at least 1, as it
		// is a divisor below; both callers test for that.
		for( int32 cL = largestL + 1; cL >= 0; cL-- )
		{
			int32 countL = 0;
			for( int32 vL : idsA ) countL += vL == cL ? 1 : 0;
			if( countL <= maxA ) continue;
			// Rounded up: 5 members with maxA 2 give 3 parts, dealt 0, 1, 2, 0, 1, so the parts
			// hold 2, 2 and 1 members. Ids above cL move up by 2 to make room. Negative ids are
			// touched by neither loop.
			const int32 pL = ( countL + maxA - 1 ) / maxA;
			for( int32& vL : idsA )
				if( vL > cL ) vL += pL - 1;
			int32 kL = 0;
			for( int32& vL : idsA )
				if( vL == cL ) vL = cL + ( kL++ % pL );
		}
	}
}

// ---------------------------------------------------------------- parameters

void vfr_SowGrowParam::write( esm_OutStream& outA, size_t widthA ) const
{
	label( outA, "sim thr =", widthA );
	outA.write( simThrE );
	endLine( outA );
	label( outA, "max sim thr =", widthA );
	outA.write( maxSimThrE );
	endLine( outA );
	label( outA, "fuse thr =", widthA );
	outA.write( fuseThrE );
	endLine( outA );
	label( outA, "create clusters pairs cap =", widthA );
	outA.write( createClustersPairsCapE );
	endLine( outA );
	label( outA, "assign clusters pairs cap =", widthA );
	outA.write( assignClustersPairsCapE );
	endLine( outA );
}

// The values go into a default parameter set that replaces this one after both caps have passed,
// so a rejected stream changes nothing here. A cap of -1 means "no limit"; 0 and -2 are errors.
void vfr_SowGrowParam::read( esm_InStream& inA, const char* sigA )
{
	vfr_SowGrowParam pL;
	expectLabel( inA, "sim thr =" );
	inA.read( pL.simThrE );
	expectLabel( inA, "max sim thr =" );
	inA.read( pL.maxSimThrE );
	expectLabel( inA, "fuse thr =" );
	inA.read( pL.fuseThrE );
	expectLabel( inA, "create clusters pairs cap =" );
	inA.read( pL.createClustersPairsCapE );
	expectLabel( inA, "assign clusters pairs cap =" );
	inA.read( pL.assignClustersPairsCapE );
	// no block size can be derived from these
	if( pL.createClustersPairsCapE < 1 && pL.createClustersPairsCapE != -1 ) throw ert_Error( "%s:\ncreate clusters pairs cap (%i) < 1", sigA, pL.createClustersPairsCapE );
	if( pL.assignClustersPairsCapE < 1 && pL.assignClustersPairsCapE != -1 ) throw ert_Error( "%s:\nassign clusters pairs cap (%i) < 1", sigA, pL.assignClustersPairsCapE );
	*this = pL;
}

// ---------------------------------------------------------------- the clustering

float vfr_SowGrow::score( float simA, float thrA, float maxThrA )
{
	// The score is the excess over the threshold, damped for near-duplicates. With thresholds 0.5
	// and 0.9, a similarity of 0.8 scores 0.3, but 0.95 scores 0.45 * 0.05 = 0.0225. The floor of
	// 0.01 keeps the score of an exact copy above zero: 1.0 scores 0.005.
	const float gL = simA - thrA > 0.0f ? simA - thrA : 0.0f;
	if( simA > maxThrA ) return gL * ( 1.0f - simA > 0.01f ? 1.0f - simA : 0.01f );
	return gL;
}

/** the working data of one run */
struct vfr_SowGrow::Run
{
	int32 nE = 0;
	std::vector< std::vector< Link > > nbE;
	std::vector< uint32 > stampE;
	std::vector< int32 >* idsE = nullptr;
	float thrE = 0.0f;
	float maxThrE = 0.0f;

	void stamps( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA, bool useA )
	{
		stampE.assign( size_t( nE ), 0u );
		// With stamps switched off they all stay 0, and sameStamp() never matches a 0, so the
		// rules about cues of one image drop out without further tests.
		if( !useA ) return;
		for( int32 iL = 0; iL < nE; iL++ ) stampE[ size_t( iL ) ] = relatorA.imageStamp( cueAt( cueArrA, posA[ size_t( iL ) ] ) );
	}

	/** links above the threshold where at least one side is open; one image's cues only as near-duplicates */
	void graph( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA )
	{
		nbE.assign( size_t( nE ), std::vector< Link >() );
		std::vector< int32 >& idsL = *idsE;
		for( int32 iL = 0; iL < nE; iL++ )
		{
			const evc_Cue& ciL = cueAt( cueArrA, posA[ size_t( iL ) ] );
			for( int32 jL = iL + 1; jL < nE; jL++ )
			{
				// The similarity is computed once per pair with the lower position first and
				// stored for both directions, so the relator is taken to be symmetric.
				const float sL = relatorA.sim( ciL, cueAt( cueArrA, posA[ size_t( jL ) ] ) );
				// Two cues that both have a cluster need no link, because growing changes open
				// cues only. This case arises in assignment runs; when clusters are created every
				// id is still -1.
				if( idsL[ size_t( iL ) ] != -1 && idsL[ size_t( jL ) ] != -1 ) continue;
				// Written as a negated comparison so that a NaN similarity is dropped as well.
				if( !( sL > thrE ) ) continue;
				if( sameStamp( iL, jL ) && !( sL > maxThrE ) ) continue;
				nbE[ size_t( iL ) ].push_back( Link{ sL, jL } );
				// Both directions are stored because the later steps look at links from either
				// end. Each list ends up in ascending order of position, which makes ties go to
				// the lower position wherever a strict comparison picks the best link.
				nbE[ size_t( jL ) ].push_back( Link{ sL, iL } );
			}
		}
	}

	bool sameStamp( int32 aA, int32 bA ) const { return stampE[ size_t( aA ) ] != 0 && stampE[ size_t( aA ) ] == stampE[ size_t( bA ) ]; }

	/** a is linked to b as a near-duplicate */
	bool nearDuplicate( int32 aA, int32 bA ) const
	{
		// The answer comes from the stored links, so two cues that graph() left unlinked count as
		// not near-duplicate.
		for( const Link& lL : nbE[ size_t( aA ) ] )
			if( lL.posE == bA && lL.simE > maxThrE ) return true;
		return false;
	}

	int32 largestId() const
	{
		int32 mL = -1;
		for( int32 vL : *idsE ) mL = std::max( mL, vL );
		return mL;
	}

	// Gives an id to the seeds alone and returns their number. With links 0-1 of 0.8, 1-2 of 0.7
	// and 2-3 of 0.6 at threshold 0.5, the gains are about 0.3, 0.5, 0.3 and 0.1. Position 1
	// becomes seed 0, and its neighbours 0 and 2 leave. Position 3 loses the 0.1 it had from 2 and
	// cannot seed; it can still join later, through grow().
	int32 sow()
	{
		std::vector< int32 >& idsL = *idsE;
		// A negative gain means "not a candidate". Positions without links start that way and so
		// can never become seeds.
		std::vector< float > gainL( size_t( nE ), -1.0f );
		for( int32 iL = 0; iL < nE; iL++ )
		{
			if( nbE[ size_t( iL ) ].empty() ) continue;
			float gL = 0.0f;
			for( const Link& lL : nbE[ size_t( iL ) ] ) gL += score( lL.simE, thrE, maxThrE );
			gainL[ size_t( iL ) ] = gL;
		}
		int32 nextL = 0;
		for( ;; )
		{
			int32 mL = -1;
			for( int32 iL = 0; iL < nE; iL++ )
				if( mL < 0 || gainL[ size_t( iL ) ] > gainL[ size_t( mL ) ] ) mL = iL;
			// The small positive limit ends the loop although repeated subtraction may leave
			// rounding residue in gains that ought to be 0.
			if( mL < 0 || !( gainL[ size_t( mL ) ] > 0.0001f ) ) break;
			idsL[ size_t( mL ) ] = nextL++;
			for( const Link& jL : nbE[ size_t( mL ) ] )
			{
				if( !( gainL[ size_t( jL.posE ) ] >= 0.0f ) ) continue;
				// A neighbour about to leave the candidates takes its share out of the gains
				// around it. The seed's own share needs no such step, since everything linked to
				// the seed leaves too. A neighbour that left earlier has already been subtracted,
				// hence the test above.
				for( const Link& qL : nbE[ size_t( jL.posE ) ] ) gainL[ size_t( qL.posE ) ] -= score( qL.simE, thrE, maxThrE );
			}
			for( const Link& jL : nbE[ size_t( mL ) ] ) gainL[ size_t( jL.posE ) ] = -1.0f;
			gainL[ size_t( mL ) ] = -1.0f;
		}
		return nextL;
	}

	bool allowed( const std::vector< std::set< int32 > >& forbidA, int32 uA, int32 cA ) const { return forbidA[ size_t( uA ) ].count( cA ) == 0; }

	/** the best labelled neighbour of u in an allowed cluster */
	void bestOf( int32 uA, const std::vector< std::set< int32 > >& forbidA, std::vector< int32 >& bestA, std::vector< float >& bestSimA ) const
	{
		const std::vector< int32 >& idsL = *idsE;
		// Both entries are reset first, so when no allowed labelled neighbour is found the
		// position ends up with no best link and the lowest possible similarity, which grow() does
		// not pick.
		bestA[ size_t( uA ) ] = -1;
		bestSimA[ size_t( uA ) ] = -FLT_MAX;
		for( const Link& lL : nbE[ size_t( uA ) ] )
		{
			const int32 cL = idsL[ size_t( lL.posE ) ];
			if( cL < 0 || !allowed( forbidA, uA, cL ) ) continue;
			if( lL.simE > bestSimA[ size_t( uA ) ] )
			{
				bestSimA[ size_t( uA ) ] = lL.simE;
				bestA[ size_t( uA ) ] = lL.posE;
			}
		}
	}

	// Adds one open cue per round, always by the strongest link to a cluster it may join, so a cue
	// that has just joined can draw in its own neighbours. For each open cue, bestL and bestSimL
	// hold the best link to an allowed cluster and are kept up to date as labels are given.
	// Existing labels are never changed.
	void grow()
	{
		std::vector< int32 >& idsL = *idsE;
		std::vector< int32 > openL;
		for( int32 iL = 0; iL < nE; iL++ )
			if( idsL[ size_t( iL ) ] < 0 ) openL.push_back( iL );
		// forbidL lists for each open cue the clusters that already hold another cue of its image.
		// Near-duplicates are exempt, so copies of one face can share a cluster while two distinct
		// faces in one picture cannot.
		std::vector< std::set< int32 > > forbidL( static_cast< size_t >( nE ) );
		for( int32 uL : openL )
		{
			if( stampE[ size_t( uL ) ] == 0 ) continue;
			for( int32 jL = 0; jL < nE; jL++ )
				if( idsL[ size_t( jL ) ] >= 0 && sameStamp( uL, jL ) && !nearDuplicate( uL, jL ) ) forbidL[ size_t( uL ) ].insert( idsL[ size_t( jL ) ] );
		}
		std::vector< int32 > bestL( size_t( nE ), -1 );
		std::vector< float > bestSimL( size_t( nE ), -FLT_MAX );
		for( int32 uL : openL ) bestOf( uL, forbidL, bestL, bestSimL );
		for( ;; )
		{
			size_t pickL = openL.size();
			for( size_t kL = 0; kL < openL.size(); kL++ )
			{
				const int32 uL = openL[ kL ];
				if( !( bestSimL[ size_t( uL ) ] > thrE ) ) continue;
				if( pickL == openL.size() || bestSimL[ size_t( uL ) ] > bestSimL[ size_t( openL[ pickL ] ) ] ) pickL = kL;
			}
			// pickL still at the end of the list means that no open cue has a link above the
			// threshold; whatever is left stays at -1.
			if( pickL == openL.size() ) break;
			const int32 uL = openL[ pickL ];
			openL.erase( openL.begin() + std::ptrdiff_t( pickL ) );
			// The best neighbour has a label by now, because bestOf() and the update below record
			// labelled cues only. The label is read here, not stored with the link.
			const int32 cL = idsL[ size_t( bestL[ size_t( uL ) ] ) ];
			idsL[ size_t( uL ) ] = cL;
			for( const Link& lL : nbE[ size_t( uL ) ] )
			{
				// The update may also write to positions that already have a cluster, which has no
				// effect, as the selection above looks at openL alone.
				if( lL.simE > bestSimL[ size_t( lL.posE ) ] && allowed( forbidL, lL.posE, cL ) )
				{
					bestSimL[ size_t( lL.posE ) ] = lL.simE;
					bestL[ size_t( lL.posE ) ] = uL;
				}
			}
			if( stampE[ size_t( uL ) ] == 0 ) continue;
			for( int32 jL : openL )
			{
				if( !sameStamp( uL, jL ) || nearDuplicate( uL, jL ) ) continue;
				forbidL[ size_t( jL ) ].insert( cL );
				// A cue whose best link led into the cluster now closed to it has to search again
				// among the clusters still open to it. For others the recorded link remains valid.
				if( bestL[ size_t( jL ) ] >= 0 && idsL[ size_t( bestL[ size_t( jL ) ] ) ] == cL ) bestOf( jL, forbidL, bestL, bestSimL );
			}
		}
	}

	void fuse( float fuseThrA )
	{
		std::vector< int32 >& idsL = *idsE;
		const int32 kL = largestId() + 1;
		if( kL <= 1 ) return;
		// linksL[ a ][ b ] counts the links between members of a and members of b. It is a full
		// table of kL by kL entries, so memory grows with the square of the number of clusters.
		std::vector< std::vector< int32 > > linksL( size_t( kL ), std::vector< int32 >( size_t( kL ), 0 ) );
		std::vector< int32 > sizeL( size_t( kL ), 0 );
		for( int32 iL = 0; iL < nE; iL++ )
		{
			const int32 aL = idsL[ size_t( iL ) ];
			if( aL < 0 ) continue;
			sizeL[ size_t( aL ) ]++;
			for( const Link& lL : nbE[ size_t( iL ) ] )
				if( idsL[ size_t( lL.posE ) ] >= 0 ) linksL[ size_t( aL ) ][ size_t( idsL[ size_t( lL.posE ) ] ) ]++;
		}
		std::vector< int32 > orderL( static_cast< size_t >( kL ) );
		for( int32 cL = 0; cL < kL; cL++ ) orderL[ size_t( cL ) ] = cL;
		// Larger clusters come first, so in each pair the smaller one takes the id of the larger.
		// The stable sort keeps the lower id first among equals, which makes the result
		// repeatable.
		std::stable_sort( orderL.begin(), orderL.end(), [ & ]( int32 aA, int32 bA ) { return sizeL[ size_t( aA ) ] > sizeL[ size_t( bA ) ]; } );
		for( size_t iL = 0; iL < orderL.size(); iL++ )
			for( size_t jL = iL + 1; jL < orderL.size(); jL++ )
			{
				const int32 aL = orderL[ iL ], bL = orderL[ jL ];
				// The number of links is measured against the size of the smaller cluster: with 4
				// members and a fuse threshold of 0.5, more than 2 links are needed. Links and
				// sizes are those counted before the first merge. Merged ids are left as gaps for
				// prune() to close.
				if( !( float( linksL[ size_t( aL ) ][ size_t( bL ) ] ) > float( sizeL[ size_t( bL ) ] ) * fuseThrA ) ) continue;
				for( int32& vL : idsL )
					if( vL == bL ) vL = aL;
			}
	}

	void prune()
	{
		std::vector< int32 >& idsL = *idsE;
		// Ids are visited from the top down, so the closing of a gap renumbers clusters already
		// checked and not those still to come. A single cue that moves into a lower cluster is
		// counted when that cluster's turn comes, and may save it from being dissolved.
		for( int32 cL = largestId(); cL >= 0; cL-- )
		{
			int32 countL = 0, memberL = -1;
			for( int32 iL = 0; iL < nE; iL++ )
				if( idsL[ size_t( iL ) ] == cL )
				{
					countL++;
					memberL = iL;
				}
			if( countL >= 2 ) continue;
			if( memberL >= 0 ) idsL[ size_t( memberL ) ] = -1;
			// This closes the gap: with ids 0, 0, 1, 2, 2 the lone member of cluster 1 is taken
			// out and 2 becomes 1. Ids emptied by fuse() are closed in the same way. It has to
			// come before the search below, which reads the new numbers.
			for( int32& vL : idsL )
				if( vL > cL ) vL--;
			if( memberL < 0 ) continue;
			int32 bestL = -1;
			float bestSimL = -FLT_MAX;
			for( const Link& lL : nbE[ size_t( memberL ) ] )
			{
				const int32 tL = idsL[ size_t( lL.posE ) ];
				if( tL < 0 || !( lL.simE > thrE ) || !( lL.simE > bestSimL ) ) continue;
				if( !stampAllows( memberL, tL ) ) continue;
				bestSimL = lL.simE;
				bestL = tL;
			}
			// bestL is still -1 if no linked cluster may take the cue, which then ends without a
			// cluster.
			idsL[ size_t( memberL ) ] = bestL;
		}
	}

	/** the cluster holds no other cue of u's image unless as u's near-duplicate */
	bool stampAllows( int32 uA, int32 cA ) const
	{
		if( stampE[ size_t( uA ) ] == 0 ) return true;
		for( int32 jL = 0; jL < nE; jL++ )
			if( jL != uA && ( *idsE )[ size_t( jL ) ] == cA && sameStamp( uA, jL ) && !nearDuplicate( uA, jL ) ) return false;
		return true;
	}

	void split( int32 maxA ) { splitRoundRobin( *idsE, maxA ); }
};

// Returns the number of clusters, with ids from 0 local to this run; the caller adds its base. The
// largest id plus one is a correct count because prune() leaves no gaps and the split keeps the
// ids consecutive. Splitting comes last, so that no later step joins the parts again.
int32 vfr_SowGrow::run( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA, float thrA, int32 maxClusterSizeA,
                        std::vector< int32 >& idsA ) const
{
	Run rL;
	rL.nE = int32( posA.size() );
	idsA.assign( posA.size(), -1 );
	rL.idsE = &idsA;
	rL.thrE = thrA;
	rL.maxThrE = paramE.maxSimThrE;
	rL.stamps( cueArrA, relatorA, posA, stampsE );
	rL.graph( cueArrA, relatorA, posA );
	// Without a seed there is nothing to grow from, and idsA keeps the -1 it was filled with
	// above.
	if( rL.sow() == 0 ) return 0;
	rL.grow();
	// A fuse threshold of 1 or more switches fusing off.
	if( paramE.fuseThrE < 1.0f ) rL.fuse( paramE.fuseThrE );
	rL.prune();
	if( maxClusterSizeA > 0 ) rL.split( maxClusterSizeA );
	return rL.largestId() + 1;
}

// idsA must arrive with the known cluster ids and -1 for the open cues. There is no sowing, so
// open cues can join the clusters present but no new cluster arises.
void vfr_SowGrow::assignRun( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA, float thrA,
                             std::vector< int32 >& idsA ) const
{
	Run rL;
	rL.nE = int32( posA.size() );
	rL.idsE = &idsA;
	rL.thrE = thrA;
	rL.maxThrE = paramE.maxSimThrE;
	rL.stamps( cueArrA, relatorA, posA, stampsE );
	rL.graph( cueArrA, relatorA, posA );
	rL.grow();
}

int32 vfr_SowGrow::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, int32 maxClusterSizeA,
                                   const char* sigA ) const
{
	std::vector< int32 > openL;
	int32 baseL = unclustered( cueArrA, idArrA, sigA, openL );
	if( openL.empty() ) return 0;
	// A negative thrA selects the stored threshold; 0 is a valid threshold of its own.
	const float thrL = thrA < 0.0f ? paramE.simThrE : thrA;
	const int32 capL = paramE.createClustersPairsCapE;
	// The caps are tested here as well as on reading, since parameters set in code do not pass
	// through read().
	if( capL < 1 && capL != -1 ) throw ert_Error( "%s:\ncreate clusters pairs cap (%i) < 1", sigA, capL );
	std::vector< std::vector< int32 > > blocksL;
	if( capL == -1 ) blocksL.push_back( openL );
	else
	{
		// The block length is the square root of the cap, so that length times length stays within
		// it. With cap 100 and 25 open cues the length is 10, which gives 3 blocks of 25 / 3 = 8
		// cues, the last taking the remainder for 9.
		const int32 sL = std::max( 1, int32( std::sqrt( double( capL ) ) ) );
		const int32 uL = int32( openL.size() );
		const int32 countL = ( uL + sL - 1 ) / sL;
		const int32 sizeL = uL / countL;
		for( int32 bL = 0; bL < countL; bL++ )
		{
			const int32 fromL = bL * sizeL, toL = bL + 1 == countL ? uL : fromL + sizeL;
			blocksL.emplace_back( openL.begin() + fromL, openL.begin() + toL );
		}
	}
	int32 totalL = 0;
	std::vector< int32 > idsL;
	// Blocks are processed from last to first, so the last block gets the lowest new ids. Cues in
	// different blocks are never compared, and a cluster therefore never spans two blocks.
	for( size_t kL = blocksL.size(); kL-- > 0; )
	{
		const std::vector< int32 >& posL = blocksL[ kL ];
		for( int32 pL : posL )
			if( idArrA[ pL ] >= 0 ) throw ert_Error( "%s: internal error", sigA );
		const int32 cL = run( cueArrA, relatorA, posL, thrL, maxClusterSizeA, idsL );
		// Local ids are shifted by the base, which then rises by the number of clusters found, so
		// ids from different blocks cannot collide. Cues that found no cluster keep the id they
		// came with.
		for( size_t iL = 0; iL < posL.size(); iL++ )
			if( idsL[ iL ] >= 0 ) idArrA[ posL[ iL ] ] = baseL + idsL[ iL ];
		baseL += cL;
		totalL += cL;
	}
	return totalL;
}

int32 vfr_SowGrow::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, const char* sigA ) const
{
	const int32 nL = cueArrA.size();
	if( idArrA.size() != nL ) throw ert_Error( "%s:\n%i ids for %i cues", sigA, idArrA.size(), nL );
	std::vector< int32 > openL, labelledL;
	for( int32 iL = 0; iL < nL; iL++ ) ( idArrA[ iL ] < 0 ? openL : labelledL ).push_back( iL );
	const int32 mL = int32( openL.size() ), lL = int32( labelledL.size() );
	if( lL == 0 || mL == 0 ) return 0;
	const int32 capL = paramE.assignClustersPairsCapE;
	if( capL < 1 && capL != -1 ) throw ert_Error( "%s:\nassign clusters pairs cap (%i) < 1", sigA, capL );
	// This solves b * b + l * b = cap for the number b of open cues per block, where l is the
	// number of labelled cues that go into every block. With cap 600 and 10 labelled cues, sqrt(
	// 600 + 25 ) - 5 gives 20, and 400 + 200 is 600. The double arithmetic keeps l * l from
	// overflowing.
	const int32 bL = capL == -1 ? mL : int32( std::sqrt( double( capL ) + double( lL ) * lL / 4.0 ) - lL / 2.0 );
	// With many labelled cues and a small cap not even one open cue fits, and nothing is assigned:
	// cap 5 with 10 labelled cues gives about 0.48, cut to 0.
	if( bL <= 0 ) return 0;
	const float thrL = thrA < 0.0f ? paramE.simThrE : thrA;
	std::vector< std::vector< int32 > > blocksL;
	if( mL <= bL ) blocksL.push_back( openL );
	else
	{
		const int32 countL = ( mL + bL - 1 ) / bL;
		const int32 sizeL = mL / countL;
		for( int32 kL = 0; kL < countL; kL++ )
		{
			const int32 fromL = kL * sizeL, toL = kL + 1 == countL ? mL : fromL + sizeL;
			blocksL.emplace_back( openL.begin() + fromL, openL.begin() + toL );
		}
	}
	for( size_t kL = blocksL.size(); kL-- > 0; )
	{
		std::vector< int32 > posL = labelledL;
		posL.insert( posL.end(), blocksL[ kL ].begin(), blocksL[ kL ].end() );
		std::vector< int32 > idsL( posL.size() );
		// The labelled cues come first in posL, so the index alone tells which entries bring an id
		// along. labelledL is not extended between blocks, so a cue assigned in one block does not
		// attract cues in the next.
		for( size_t iL = 0; iL < posL.size(); iL++ ) idsL[ iL ] = iL < labelledL.size() ? idArrA[ posL[ iL ] ] : -1;
		assignRun( cueArrA, relatorA, posL, thrL, idsL );
		// Writing back starts after the labelled part, whose ids are unchanged.
		for( size_t iL = labelledL.size(); iL < posL.size(); iL++ ) idArrA[ posL[ iL ] ] = idsL[ iL ];
	}
	int32 stillL = 0;
	for( int32 pL : openL ) stillL += idArrA[ pL ] < 0 ? 1 : 0;
	return mL - stillL;
}

int32 vfr_SowGrow::subSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, int32 sizeA, ebs_IntArr& idxArrA )
{
	const int32 nL = cueArrA.size();
	// Asking for as many cues as there are, or more, gives all positions in their own order, so
	// the array can end up shorter than requested. The return value tells the actual number.
	if( nL == 0 || sizeA >= nL )
	{
		idxArrA.size( nL );
		for( int32 iL = 0; iL < nL; iL++ ) idxArrA[ iL ] = iL;
		return nL;
	}
	if( sizeA < 1 )
	{
		idxArrA.size( 0 );
		return 0;
	}
	// The first choice is the cue with the largest sum of squared similarities to all others.
	// Squaring makes a few strong similarities count for more than many weak ones, and strongly
	// negative ones count as well. On a tie the lower position wins.
	std::vector< double > cL( size_t( nL ), 0.0 );
	for( int32 iL = 0; iL < nL; iL++ )
		for( int32 jL = 0; jL < nL; jL++ )
			if( jL != iL )
			{
				const double sL = relatorA.sim( cueAt( cueArrA, iL ), cueAt( cueArrA, jL ) );
				cL[ size_t( iL ) ] += sL * sL;
			}
	int32 firstL = 0;
	for( int32 iL = 1; iL < nL; iL++ )
		if( cL[ size_t( iL ) ] > cL[ size_t( firstL ) ] ) firstL = iL;
	std::vector< int32 > orderL( static_cast< size_t >( nL ) );
	for( int32 iL = 0; iL < nL; iL++ ) orderL[ size_t( iL ) ] = iL;
	std::swap( orderL[ 0 ], orderL[ size_t( firstL ) ] );
	// nearL runs parallel to orderL and holds, for each cue not yet chosen, its highest similarity
	// to the cues chosen so far. The two arrays must be swapped together. Entries of orderL before
	// tL are the choice, in the order it was made.
	std::vector< float > nearL( size_t( nL ), 0.0f );
	for( int32 pL = 1; pL < nL; pL++ ) nearL[ size_t( pL ) ] = relatorA.sim( cueAt( cueArrA, firstL ), cueAt( cueArrA, orderL[ size_t( pL ) ] ) );
	for( int32 tL = 1; tL < sizeA; tL++ )
	{
		double meanL = 0.0;
		for( int32 pL = tL; pL < nL; pL++ ) meanL += nearL[ size_t( pL ) ];
		// The pick is the cue whose nearness lies closest to the average of those left, not the
		// nearest or the farthest. With 0.2, 0.5 and 0.9 the mean is about 0.53 and 0.5 is taken.
		// The divisor is at least 1, because sizeA is below nL here.
		meanL /= double( nL - tL );
		int32 pickL = tL;
		double bestL = DBL_MAX;
		for( int32 pL = tL; pL < nL; pL++ )
		{
			const double dL = ( nearL[ size_t( pL ) ] - meanL ) * ( nearL[ size_t( pL ) ] - meanL );
			if( dL < bestL )
			{
				bestL = dL;
				pickL = pL;
			}
		}
		std::swap( orderL[ size_t( tL ) ], orderL[ size_t( pickL ) ] );
		std::swap( nearL[ size_t( tL ) ], nearL[ size_t( pickL ) ] );
		const evc_Cue& newL = cueAt( cueArrA, orderL[ size_t( tL ) ] );
		// The nearness can only rise, so comparing with the newly chosen cue is enough and the
		// earlier ones need not be asked again.
		for( int32 qL = tL + 1; qL < nL; qL++ ) nearL[ size_t( qL ) ] = std::max( nearL[ size_t( qL ) ], relatorA.sim( newL, cueAt( cueArrA, orderL[ size_t( qL ) ] ) ) );
	}
	idxArrA.size( sizeA );
	for( int32 iL = 0; iL < sizeA; iL++ ) idxArrA[ iL ] = orderL[ size_t( iL ) ];
	return sizeA;
}

// ---------------------------------------------------------------- clusterers

const ebs_ClassId& vfr_SowGrowClusterer::classId() const { return cid( vfr_SowGrowClusterer_ID ); }

ebs_Object& vfr_SowGrowClusterer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vfr_SowGrowClusterer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_SowGrowClusterer& >( objectA ) );
}

vfr_SowGrowClusterer& vfr_SowGrowClusterer::operator=( const vfr_SowGrowClusterer& clA )
{
	paramE = clA.paramE;
	return *this;
}

esm_OutStream& vfr_SowGrowClusterer::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// Width 28 fits the longest of these labels, which has 27 characters, plus one blank. The
	// advanced relator uses 29 for its longer label.
	paramE.write( outA, 28 );
	return outA;
}

esm_InStream& vfr_SowGrowClusterer::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The signature is put together from name(), so messages can carry the name of a derived
	// class. The string must stay alive through the call, as its c_str() pointer is handed down.
	const std::string sigL = std::string( "esm_InStream& " ) + name() + "::read( esm_InStream& inA )";
	paramE.read( inA, sigL.c_str() );
	return inA;
}

int32 vfr_SowGrowClusterer::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA,
                                            int32 maxClusterSizeA ) const
{
	const std::string sigL = std::string( "int32 " ) + name() +
	                         "::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, int32 maxClusterSizeA ) const";
	return vfr_SowGrow( paramE, stamps() ).createClusters( cueArrA, relatorA, idArrA, thrA, maxClusterSizeA, sigL.c_str() );
}

int32 vfr_SowGrowClusterer::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const
{
	const std::string sigL = std::string( "int32 " ) + name() +
	                         "::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const";
	return vfr_SowGrow( paramE, stamps() ).assignClusters( cueArrA, relatorA, idArrA, thrA, sigL.c_str() );
}

int32 vfr_SowGrowClusterer::createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const ebs_IntArr&, ebs_IntArr& subSetA ) const
{
	// The wanted size comes in as the current size of subSetA. It is passed by value, so resizing
	// the array inside subSet() does not alter it.
	return vfr_SowGrow::subSet( cueArrA, relatorA, subSetA.size(), subSetA );
}

int32 vfr_SowGrowClusterer::createClusterSubSet( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, int32 sizeA, ebs_IntArr& idxArrA ) const
{
	return vfr_SowGrow::subSet( cueArrA, relatorA, sizeA, idxArrA );
}

const ebs_ClassId& vfr_SowGrowStampClusterer::classId() const { return cid( vfr_SowGrowStampClusterer_ID ); }

ebs_Object& vfr_SowGrowStampClusterer::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_SowGrowStampClusterer::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	// The class test above asks for this object's own class, although the assignment itself is the
	// one inherited from the base class.
	vfr_SowGrowClusterer::operator=( static_cast< const vfr_SowGrowClusterer& >( objectA ) );
	return *this;
}

// ---------------------------------------------------------------- deprecated relator forms

const ebs_ClassId& vfr_AdvancedSowGrowRelator::classId() const { return cid( vfr_AdvancedSowGrowRelator_ID ); }

ebs_Object& vfr_AdvancedSowGrowRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_AdvancedSowGrowRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_AdvancedSowGrowRelator& >( objectA ) );
}

vfr_AdvancedSowGrowRelator& vfr_AdvancedSowGrowRelator::operator=( const vfr_AdvancedSowGrowRelator& relA )
{
	paramE = relA.paramE;
	compareClustersPairsCapE = relA.compareClustersPairsCapE;
	compareClustersNormE = relA.compareClustersNormE;
	compareToClusterNormE = relA.compareToClusterNormE;
	return *this;
}

esm_OutStream& vfr_AdvancedSowGrowRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	paramE.write( outA, 29 );
	label( outA, "compare clusters pairs cap =", 29 );
	outA.write( compareClustersPairsCapE );
	endLine( outA );
	label( outA, "compare clusters norm =", 29 );
	vfr_write( outA, compareClustersNormE );
	endLine( outA );
	label( outA, "compare to cluster norm =", 29 );
	vfr_write( outA, compareToClusterNormE );
	endLine( outA );
	return outA;
}

// Nothing is taken from the stream: loading always ends in this error, while an object built in
// code can still be used and written.
esm_InStream& vfr_AdvancedSowGrowRelator::read( esm_InStream& )
{
	throw ert_Error( "%s:\nvfr_AdvancedSowGrowRelator is deprecated and can no longer be used.\n\nIf this error occurs while loading relator module RELstd_101, please switch\nto RELstd_102.",
	                 "esm_InStream& vfr_AdvancedSowGrowRelator::read( esm_InStream& inA )" );
}

int32 vfr_AdvancedSowGrowRelator::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA,
                                                  int32 maxClusterSizeA ) const
{
	// The second argument is false, so cues of one image get no special treatment in this form or
	// in assignClusters() below.
	return vfr_SowGrow( paramE, false )
	    .createClusters( cueArrA, relatorA, idArrA, thrA, maxClusterSizeA,
	                     "int32 vfr_AdvancedSowGrowRelator::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, int32 maxClusterSizeA ) const" );
}

int32 vfr_AdvancedSowGrowRelator::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const
{
	return vfr_SowGrow( paramE, false )
	    .assignClusters( cueArrA, relatorA, idArrA, thrA,
	                     "int32 vfr_AdvancedSowGrowRelator::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const" );
}

float vfr_AdvancedSowGrowRelator::compareClusters( const ebs_ObjectCollection& cluster1A, const ebs_ObjectCollection& cluster2A ) const
{
	// the cues' own similarities: the standard cluster relator over a relator that asks the first cue
	vfr_StdClusterRelator stdL;
	stdL.compareClustersPairsCapE = compareClustersPairsCapE;
	stdL.compareClustersNormE = compareClustersNormE;
	return stdL.sim( evc_Relator(), cluster1A, cluster2A );
}

float vfr_AdvancedSowGrowRelator::compareToCluster( const evc_Cue& cueA, const ebs_ObjectCollection& clusterA ) const
{
	vfr_StdClusterRelator stdL;
	stdL.compareToClusterNormE = compareToClusterNormE;
	return stdL.sim( evc_Relator(), cueA, clusterA );
}

const ebs_ClassId& vfr_SowGrowClusterRelator::classId() const { return cid( vfr_SowGrowClusterRelator_ID ); }

ebs_Object& vfr_SowGrowClusterRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_SowGrowClusterRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfr_SowGrowClusterRelator& >( objectA ) );
}

vfr_SowGrowClusterRelator& vfr_SowGrowClusterRelator::operator=( const vfr_SowGrowClusterRelator& relA )
{
	minSowSimThrE = relA.minSowSimThrE;
	maxSowSimThrE = relA.maxSowSimThrE;
	growSimThrE = relA.growSimThrE;
	return *this;
}

esm_OutStream& vfr_SowGrowClusterRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	label( outA, "min sow sim thr =", 18 );
	outA.write( minSowSimThrE );
	endLine( outA );
	label( outA, "max sow sim thr =", 18 );
	outA.write( maxSowSimThrE );
	endLine( outA );
	label( outA, "grow sim thr =", 18 );
	outA.write( growSimThrE );
	endLine( outA );
	return outA;
}

namespace
{
	/** the similarities of the cues at posA, row by row; 1 on the diagonal */
	std::vector< float > denseSims( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, const std::vector< int32 >& posA )
	{
		const size_t nL = posA.size();
		// All nL * nL values are kept in memory, and the relator is asked once per pair with the
		// lower position first. The diagonal is set to 1 without a call.
		std::vector< float > sL( nL * nL, 1.0f );
		for( size_t iL = 0; iL < nL; iL++ )
			for( size_t jL = iL + 1; jL < nL; jL++ )
				sL[ iL * nL + jL ] = sL[ jL * nL + iL ] = relatorA.sim( cueAt( cueArrA, posA[ iL ] ), cueAt( cueArrA, posA[ jL ] ) );
		return sL;
	}
}

int32 vfr_SowGrowClusterRelator::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA,
                                                 int32 maxClusterSizeA ) const
{
	const char* const sigL = "int32 vfr_SowGrowClusterRelator::createClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA, int32 maxClusterSizeA ) const";
	std::vector< int32 > openL;
	const int32 baseL = unclustered( cueArrA, idArrA, sigL, openL );
	if( openL.empty() ) return 0;
	// A thrA of 0 or more replaces both the sow and the grow threshold; a negative one selects the
	// two stored values.
	const float sowThrL = thrA >= 0.0f ? thrA : minSowSimThrE;
	const float growThrL = thrA >= 0.0f ? thrA : growSimThrE;
	const size_t uL = openL.size();
	const std::vector< float > simL = denseSims( cueArrA, relatorA, openL );
	auto sL = [ & ]( size_t aA, size_t bA ) { return simL[ aA * uL + bA ]; };
	std::vector< int32 > idsL( uL, -1 );

	// sow: the candidate with the largest score sum over the other candidates seeds a cluster
	// and takes its neighbours above the sow threshold out of the candidates
	std::vector< bool > candL( uL, true );
	int32 nextL = 0;
	for( ;; )
	{
		size_t bestL = uL;
		float bestGainL = 0.0f;
		for( size_t aL = 0; aL < uL; aL++ )
		{
			if( !candL[ aL ] ) continue;
			float gL = 0.0f;
			// Gains are summed afresh in every round over the remaining candidates, where
			// Run::sow() keeps running totals. A candidate whose gain is 0 is never chosen, so a
			// cue with no similarity above the threshold does not become a seed.
			for( size_t bL = 0; bL < uL; bL++ )
				if( bL != aL && candL[ bL ] ) gL += vfr_SowGrow::score( sL( aL, bL ), sowThrL, maxSowSimThrE );
			if( gL > bestGainL )
			{
				bestGainL = gL;
				bestL = aL;
			}
		}
		if( bestL == uL ) break;
		idsL[ bestL ] = nextL++;
		for( size_t bL = 0; bL < uL; bL++ )
			if( candL[ bL ] && sL( bestL, bL ) > sowThrL ) candL[ bL ] = false;
		// The seed has to be taken out by name: the loop above removes it by its diagonal value of
		// 1, which is not above a threshold of 1 or more.
		candL[ bestL ] = false;
	}

	// grow: the strongest link between a member and a candidate brings the candidate in
	for( ;; )
	{
		size_t memberL = uL, candidateL = uL;
		float bestSimL = -FLT_MAX;
		for( size_t mL = 0; mL < uL; mL++ )
		{
			if( idsL[ mL ] < 0 ) continue;
			for( size_t cL = 0; cL < uL; cL++ )
				if( idsL[ cL ] < 0 && sL( mL, cL ) > bestSimL )
				{
					bestSimL = sL( mL, cL );
					memberL = mL;
					candidateL = cL;
				}
		}
		// The largest similarity over all pairs of a member and a cue without an id decides. Once
		// it is not above the threshold no other pair can be either, so the loop can stop. Cues
		// that were passed over as seeds take part here too.
		if( memberL == uL || !( bestSimL > growThrL ) ) break;
		idsL[ candidateL ] = idsL[ memberL ];
	}

	// single cues leave their cluster
	std::vector< int32 > countL( size_t( nextL ), 0 );
	for( int32 vL : idsL )
		if( vL >= 0 ) countL[ size_t( vL ) ]++;
	// Unlike in prune(), a single cue is not offered to another cluster. Its id is left as a gap,
	// which the renumbering below closes.
	for( int32& vL : idsL )
		if( vL >= 0 && countL[ size_t( vL ) ] < 2 ) vL = -1;

	// large clusters are dealt out round robin, then the ids are made consecutive
	if( maxClusterSizeA > 0 ) splitRoundRobin( idsL, maxClusterSizeA );
	const std::set< int32 > usedL( idsL.begin(), idsL.end() );
	std::vector< int32 > usedIdsL;
	for( int32 vL : usedL )
		if( vL >= 0 ) usedIdsL.push_back( vL );
	for( int32& vL : idsL )
		if( vL >= 0 ) vL = int32( std::lower_bound( usedIdsL.begin(), usedIdsL.end(), vL ) - usedIdsL.begin() );

	for( int32 pL : openL )
		if( idArrA[ pL ] >= 0 ) throw ert_Error( "%s: internal error", sigL );
	for( size_t iL = 0; iL < uL; iL++ )
		if( idsL[ iL ] >= 0 ) idArrA[ openL[ iL ] ] = baseL + idsL[ iL ];
	return int32( usedIdsL.size() );
}

int32 vfr_SowGrowClusterRelator::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const
{
	const char* const sigL = "int32 vfr_SowGrowClusterRelator::assignClusters( const ebs_ObjectCollection& cueArrA, const evc_Relator& relatorA, ebs_IntArr& idArrA, float thrA ) const";
	const int32 nL = cueArrA.size();
	if( idArrA.size() != nL ) throw ert_Error( "%s:\n%i ids for %i cues", sigL, idArrA.size(), nL );
	std::vector< int32 > allL( static_cast< size_t >( nL ) );
	for( int32 iL = 0; iL < nL; iL++ ) allL[ size_t( iL ) ] = iL;
	const std::vector< float > simL = denseSims( cueArrA, relatorA, allL );
	const float thrL = thrA >= 0.0f ? thrA : growSimThrE;
	int32 assignedL = 0;
	for( ;; )
	{
		int32 uL = -1, lL = -1;
		// Similarities of -1 or less never count as a link, whatever the threshold.
		float bestL = -1.0f;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			if( idArrA[ iL ] >= 0 ) continue;
			for( int32 jL = 0; jL < nL; jL++ )
			{
				const float sL = simL[ size_t( iL ) * size_t( nL ) + size_t( jL ) ];
				if( idArrA[ jL ] >= 0 && sL > bestL )
				{
					bestL = sL;
					uL = iL;
					lL = jL;
				}
			}
		}
		// uL stays at -1 when no cue is open or none has a cluster. A similarity equal to the
		// threshold is still accepted, whereas the grow step of createClusters() asks for more
		// than its threshold.
		if( uL < 0 || bestL < thrL ) break;
		// The cue counts as labelled from the next round on, so clusters can extend along chains
		// of similar cues. Each round assigns one cue, so the loop ends after at most as many
		// assignments as there were open cues.
		idArrA[ uL ] = idArrA[ lL ];
		assignedL++;
	}
	return assignedL;
}

esm_InStream& vfr_SowGrowClusterRelator::read( esm_InStream& )
{
	// As with the advanced form, loading is refused before anything is read, so the three
	// thresholds can be set in code but not from a stream.
	throw ert_Error( "%s:\nvfr_SowGrowClusterRelator is deprecated and can no longer be used.\n\nIf this error occurs while loading relator module RELstd_100, please switch\nto RELstd_102.",
	                 "esm_InStream& vfr_SowGrowClusterRelator::read( esm_InStream& inA )" );
}
