// Bunches of example jets, bunch graphs and their matching against Gabor cue images.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ebs_Sort.h"
#include "eim_ByteImage.h"
#include "egc_Bunch.h"
#include "egc_HomTrf.h"
#include "egc_Init.h"
#include "egc_Spc.h"
#include "gabor_sheet.h"
#include "ege_Cluster2D.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks jet bunches from single similarities up to matching a whole graph against an image.
	// Seeded helpers build unit jets, bunches, periodic textures and bunch graphs, so expected
	// values can be recomputed inside a test from the same seed. The tests climb in layers: the
	// index sort, one bunch, arrays of bunches, the graph relator with its position cache, and
	// finally a search for nodes in a shifted texture. Refused input is checked through errorOf,
	// which yields the error text for comparison.
	class GaborBunchTest : public InitAllTest
	{
	};

	const double piG = 3.14159265358979323846;

	// With the default factor |k| falls from level to level: pi / 2, 1.11, 0.79, 0.56, 0.39. A
	// factor above 1 makes it rise, which the relator test uses to get a bank that counts as
	// unsorted.
	egc_GaborParam bank( double factorA = 1 / std::sqrt( 2.0 ) )
	{
		egc_GaborParam pL;
		pL.init( 5, 8, piG / 2, factorA, 2 * piG, 1.0 );
		return pL;
	}

	egc_APhCue unitJet( const egc_GaborParam& pA, unsigned seedA )
	{
		egc_APhCue jL;
		jL.gaborParamE = pA;
		jL.size( pA.size() );
		// Reseeding on each call makes the jet depend on the seed and the bank size alone, so a
		// test can rebuild a stored jet later and expect similarity 1. It also resets the global
		// rand() sequence for whatever follows.
		srand( seedA );
		for( int32 iL = 0; iL < jL.size(); iL++ )
		{
			jL[ iL ].abs = 0.2f + float( rand() % 1000 ) / 1000.0f;
			jL[ iL ].phase.valueE = uint16( rand() & 0xFFFF );
		}
		jL.normalize();
		return jL;
	}

	egc_APhHomCueArr members( const std::vector< egc_APhCue >& jetsA )
	{
		egc_APhHomCueArr aL;
		// The bank is taken from the first jet, so the list must not be empty and its jets must
		// share that bank. An empty bunch is made with init( 0, ... ) instead.
		aL.init( int32( jetsA.size() ), jetsA[ 0 ].gaborParamE );
		for( size_t iL = 0; iL < jetsA.size(); iL++ ) aL.cue( int32( iL ), jetsA[ iL ] );
		return aL;
	}

	eim_ByteImage textureImage( int32 nA, unsigned seedA, int32 dxA = 0, int32 dyA = 0 )
	{
		eim_ByteImage iL;
		iL.size( nA, nA );
		srand( seedA );
		double fL[ 8 ][ 3 ];
		for( auto& gL : fL )
		{
			// Both frequency components lie in -0.8 ... 0.8 radians per pixel.
			gL[ 0 ] = ( rand() % 1000 ) / 1000.0 * 1.6 - 0.8;
			gL[ 1 ] = ( rand() % 1000 ) / 1000.0 * 1.6 - 0.8;
			gL[ 2 ] = ( rand() % 1000 ) / 1000.0 * 6.28;
		}
		// built on a periodic grid: the shifted copy is the same texture moved by (dx, dy)
		for( int32 yL = 0; yL < nA; yL++ )
			for( int32 xL = 0; xL < nA; xL++ )
			{
				// Eight waves of amplitude 14 move the grey value by at most 112, so it stays
				// within 16 ... 240 and the clamp below does not flatten the texture.
				double vL = 128.0;
				int32 uL = xL - dxA, wL = yL - dyA;
				for( auto& gL : fL )
				{
					// Rounding to whole cycles across the image is what makes the texture
					// periodic. For 0.5 and nA = 128, 0.5 * 128 / 2 pi = 10.19 becomes 10 cycles,
					// or 0.491 radians per pixel. Without it the transform would see a jump at the
					// image border and a shifted copy would differ by more than its shift.
					double kxL = std::round( gL[ 0 ] * nA / ( 2 * piG ) ) * 2 * piG / nA, kyL = std::round( gL[ 1 ] * nA / ( 2 * piG ) ) * 2 * piG / nA;
					vL += 14.0 * std::cos( kxL * uL + kyL * wL + gL[ 2 ] );
				}
				iL.pixel( xL, yL ) = uint8( std::max( 0.0, std::min( 255.0, vL ) ) );
			}
		return iL;
	}

	/** a bunch graph of the nodes with the given bunches */
	evc_CueGraphPtr bunchGraph( const ege_Cluster2D& nodesA, const std::vector< egc_APhHomCueArr >& bunchesA )
	{
		evc_CueGraphPtr gL( ert_handOver( new egc_APhBunchGraph ) );
		egc_APhBunchCueArr arrL;
		// The bank comes from the first bunch, so at least one is needed. Bunch iL belongs to node
		// iL, so callers pass as many bunches as nodes.
		arrL.init( int32( bunchesA.size() ), bunchesA[ 0 ].gaborParam() );
		for( size_t iL = 0; iL < bunchesA.size(); iL++ ) arrL.bunch( int32( iL ), bunchesA[ iL ] );
		gL->clusterRefE = nodesA;
		gL->cueCollectionRefE = arrL;
		return gL;
	}
}

// Both range ends are inclusive: 0 ... 2 sorts three values. The indices travel with their values,
// so { 3, 1, 2 } with { 0, 1, 2 } ends as { 3, 2, 1 } with { 0, 2, 1 }.
TEST_F( GaborBunchTest, HeapSortDescendsWithItsIndices )
{
	ebs_FloatArr vL;
	ebs_IntArr iL;
	for( float fL : { 3.0f, 1.0f, 2.0f } ) vL.append( fL );
	for( int32 jL : { 0, 1, 2 } ) iL.append( jL );
	ebs_heapSortDescend( vL, iL, 0, 2 );
	EXPECT_EQ( std::vector< float >( vL.data(), vL.data() + 3 ), ( std::vector< float >{ 3, 2, 1 } ) );
	EXPECT_EQ( std::vector< int32 >( iL.data(), iL.data() + 3 ), ( std::vector< int32 >{ 0, 2, 1 } ) );
	// A range of one element is valid and leaves the order as it was.
	ebs_heapSortDescend( vL, iL, 1, 1 );
	EXPECT_EQ( vL[ 1 ], 2.0f );
	EXPECT_EQ( errorOf( [ & ] { ebs_heapSortDescend( vL, iL, 0, 3 ); } ),
	           "ert_RangeError void ebs_heapSortDescend( ert_TmplArr<Type>& arrA, ert_TmplArr<IndexType>& indexArrA, int32 index1A, int32 index2A ): index invalid or out of range" );
	// Index 2 still fits vL but no longer iL; the error reported is the difference in size.
	iL.size( 2 );
	EXPECT_EQ( errorOf( [ & ] { ebs_heapSortDescend( vL, iL, 0, 2 ); } ),
	           "ert_RangeError void ebs_heapSortDescend( ert_TmplArr<Type>& arrA, ert_TmplArr<IndexType>& indexArrA, int32 index1A, int32 index2A ): arrA and indexArrA are different size" );
}

// Compares a bunch with results worked out from its members one by one, first for a single member,
// then for a bunch that contains the probe, then for one that does not.
TEST_F( GaborBunchTest, BunchesTakeTheirBestMember )
{
	egc_GaborParam pL = bank();
	egc_APhCue probeL = unitJet( pL, 1 );
	std::vector< egc_APhCue > jetsL = { unitJet( pL, 2 ), unitJet( pL, 3 ), probeL, unitJet( pL, 4 ) };

	// a single member behaves like that member
	egc_APhBunchCue oneL;
	oneL = members( { jetsL[ 0 ] } );
	ets_Float2DVec vL, wL;
	EXPECT_FLOAT_EQ( oneL.sim( probeL ), jetsL[ 0 ].simAbs( probeL ) );
	egc_AbsCue absL;
	// Assigning a full jet to an egc_AbsCue gives the magnitude form, for which the bunch offers a
	// similarity but no displacement.
	absL = probeL;
	EXPECT_FLOAT_EQ( oneL.sim( absL ), absL.sim( jetsL[ 0 ] ) );
	float dL = jetsL[ 0 ].disp( probeL, vL );
	// The bunch result has a floor of 0, so a member with a negative similarity yields 0 and not
	// its own value.
	EXPECT_FLOAT_EQ( oneL.disp( probeL, wL ), std::max( 0.0f, dL ) );

	egc_APhBunchCue bL;
	bL = members( jetsL );
	EXPECT_NEAR( bL.sim( probeL ), 1.0f, 1e-5 );
	EXPECT_NEAR( bL.disp( probeL, vL ), 1.0f, 1e-5 );
	EXPECT_NEAR( vL.x, 0.0f, 1e-4 );
	// the pre-selection: fraction 0 still examines the best member by magnitude, 1 examines all
	ebs_FloatArr simsL;
	ebs_IntArr orderL;
	EXPECT_FLOAT_EQ( bL.dispTop( probeL, 0.0f, vL, simsL, orderL ), bL.disp( probeL, wL ) );
	// orderL holds member numbers, best first. The probe was stored as member 2, so 2 has to lead.
	EXPECT_EQ( orderL[ 0 ], 2 );
	EXPECT_GE( simsL[ 0 ], simsL[ 1 ] );
	egc_APhBunchCue othersL;
	// Without the probe the search has no perfect match, so agreement between dispTop and disp is
	// no longer a matter of both reaching 1.
	othersL = members( { jetsL[ 0 ], jetsL[ 1 ], jetsL[ 3 ] } );
	EXPECT_FLOAT_EQ( othersL.dispTop( probeL, 1.0f, vL, simsL, orderL ), othersL.disp( probeL, wL ) );
	float topOneL = othersL.dispTop( probeL, 0.0f, vL, simsL, orderL );
	// Members 0, 1, 2 of othersL are jets 0, 1, 3 of jetsL, so member 2 has to be mapped to jet 3
	// before the direct comparison.
	const egc_APhCue& firstL = jetsL[ size_t( orderL[ 0 ] == 2 ? 3 : orderL[ 0 ] ) ];
	EXPECT_FLOAT_EQ( topOneL, std::max( 0.0f, firstL.disp( probeL, wL ) ) );
	EXPECT_FLOAT_EQ( othersL.dispTopRange( probeL, 1.0f, 8, 16, vL, simsL, orderL ), othersL.dispRange( probeL, 8, 16, wL ) );
	// no members: nothing to examine
	egc_APhBunchCue emptyL;
	emptyL.init( 0, pL );
	EXPECT_EQ( emptyL.dispTop( probeL, 0.5f, vL, simsL, orderL ), 0.0f );

	EXPECT_EQ( errorOf( [ & ] { bL.sim( bL ); } ), "ert_Error float egc_APhBunchCue::sim( const evc_Cue& cueA ) const: cannot compute similarity to cueA 'egc_APhBunchCue'" );
	EXPECT_EQ( errorOf( [ & ] { bL.disp( absL, vL ); } ),
	           "ert_Error float egc_APhBunchCue::disp( const evc_Cue& cueA, ets_Float2DVec& vecA ) const: cannot compute disparity to cueA 'egc_AbsCue'" );
	egc_APhBunchCue readL = fromData< egc_APhBunchCue >( toText( bL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( readL.size(), 4 );
	// With 40 values per jet, index 83 is value 3 of member 2, well past the first member.
	EXPECT_TRUE( readL.valueArr()[ 83 ] == bL.valueArr()[ 83 ] );
}

// Stores bunches of different sizes in one array, reads them back singly and through both stream
// forms, and then uses the array as the source of a graph's bank.
TEST_F( GaborBunchTest, BunchArraysLendOneBunchAndCheckTheirStreams )
{
	egc_GaborParam pL = bank();
	egc_APhBunchCueArr arrL;
	arrL.init( 2, pL );
	arrL.bunch( 0, members( { unitJet( pL, 5 ), unitJet( pL, 6 ) } ) );
	arrL.bunch( 1, members( { unitJet( pL, 7 ) } ) );
	// cue() returns a reference to a bunch the array lends, so the checks on b1L are finished
	// before cue( 0 ) asks for another one.
	const egc_APhBunchCue& b1L = static_cast< const egc_APhBunchCue& >( arrL.cue( 1 ) );
	EXPECT_EQ( b1L.size(), 1 );
	egc_APhCue j7L = unitJet( pL, 7 );
	EXPECT_NEAR( b1L.sim( j7L ), 1.0f, 1e-5 );
	EXPECT_EQ( static_cast< const egc_APhBunchCue& >( arrL.cue( 0 ) ).size(), 2 );
	EXPECT_NE( errorOf( [ & ] { arrL.cue( 2 ); } ).find( "index 2 outside 0 ... 1" ), std::string::npos );

	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		egc_APhBunchCueArr readL = fromData< egc_APhBunchCueArr >( toText( arrL, tL ), tL );
		ASSERT_EQ( readL.size(), 2 );
		EXPECT_EQ( static_cast< const egc_APhBunchCue& >( readL.cue( 0 ) ).size(), 2 );
		EXPECT_TRUE( readL.gaborParam() == pL );
	}
	// a bunch size that does not match its values would lend storage past the end
	egc_APhBunchCueArr badL = arrL;
	// Bunch 1 holds one jet, which is 40 values; a count of 3 would need 120. Writing goes
	// through, and the reader is the one to refuse it.
	badL.bunchSizeArrE[ 1 ] = 3;
	EXPECT_NE( errorOf( [ & ] { fromData< egc_APhBunchCueArr >( toText( badL, esm_IO_BINARY ), esm_IO_BINARY ); } ).find( "node 1 has 40 values for 3 members of 40" ),
	           std::string::npos );

	// the graph takes its bank from its bunches
	egc_APhBunchGraph gL;
	gL.cueCollectionRefE = arrL;
	EXPECT_TRUE( gL.gaborParam() == pL );
	evc_TrafoPtr trafoL = gL.createTrafo( 1 );
	ASSERT_FALSE( trafoL.isNull() );
	EXPECT_TRUE( trafoL->isKindOf( egc_cid( egc_APhHomTrf_ID ) ) );
	egc_APhHomCueArr homL = members( { unitJet( pL, 5 ) } );
	// A plain jet array is a legal cue collection but not one of bunches, so the graph has no bank
	// to report.
	gL.cueCollectionRefE = homL;
	EXPECT_EQ( errorOf( [ & ] { gL.gaborParam(); } ),
	           "ert_Error const egc_GaborParam& egc_APhBunchGraph::gaborParam() const: cannot extract gabor parameter form cue data collection 'egc_APhHomCueArr'" );
}

// Follows the cache slot by slot through nodeSim and sim, then checks that the uncached routes
// give the same numbers.
TEST_F( GaborBunchTest, GraphRelatorCachesPositionsPerNode )
{
	egc_GaborParam pL = bank();
	egc_APhHomTrf tL;
	tL.gaborParam( pL );
	evc_CueImagePtr imgL( ert_handOver( new egc_APhHomCueImg ) );
	tL.transform( textureImage( 64, 3 ), *imgL );
	ege_Cluster2D nodesL;
	nodesL.append( ets_Float2DVec( 20, 20 ) );
	nodesL.append( ets_Float2DVec( 40, 30 ) );
	std::vector< egc_APhHomCueArr > bunchesL = { members( { unitJet( pL, 1 ), unitJet( pL, 2 ) } ), members( { unitJet( pL, 3 ) } ) };
	evc_CueGraphPtr gL = bunchGraph( nodesL, bunchesL );

	egc_DispGraphImageRelator rL;
	// Two places per node, fewer than the three positions asked for below, so the test forces a
	// replacement.
	rL.cachedPositionsE = 2;
	rL.assign( gL );
	rL.assign( imgL );
	ets_Float2DVec p1L( 20, 20 ), p2L( 21, 20 ), p3L( 22, 21 );
	float s1L = rL.nodeSim( 0, p1L );
	rL.nodeSim( 0, p2L );
	rL.nodeSim( 0, p3L );
	// Trace for node 0: p1L fills place 0, p2L fills place 1, and p3L finds the cache full and
	// replaces the last place. p1L therefore survives and is asked for again.
	ASSERT_EQ( rL.cachedCount( 0 ), 2 );
	EXPECT_TRUE( rL.cachedPosition( 0, 0 ) == p1L );
	EXPECT_TRUE( rL.cachedPosition( 0, 1 ) == p3L );
	EXPECT_EQ( rL.nodeSim( 0, p1L ), s1L );
	// the assigned pair goes through the cache; another graph is computed afresh and leaves it alone
	ets_Float2DVecArr dL;
	ebs_FloatArr sL;
	ege_Cluster2D posL;
	posL.append( p2L );
	posL.append( ets_Float2DVec( 40, 30 ) );
	// Node 0 is compared at p2L, which was displaced before, so it now takes place 1 back from
	// p3L. Node 1 gets its first entry.
	float pairL = rL.sim( posL, dL, sL );
	EXPECT_EQ( rL.cachedCount( 1 ), 1 );
	EXPECT_TRUE( rL.cachedPosition( 0, 1 ) == p2L );
	// Equal in content to gL but a different object, so the relator must not treat it as the
	// assigned graph.
	evc_CueGraphPtr g2L = bunchGraph( nodesL, bunchesL );
	ege_Cluster2D pos2L;
	pos2L.append( ets_Float2DVec( 5, 5 ) );
	EXPECT_FLOAT_EQ( rL.sim( *g2L, posL, *imgL, dL, sL ), pairL );
	// ( 5, 5 ) would displace p2L if this call went through the cache. One position for two nodes
	// is accepted; a surplus is what gets refused.
	rL.sim( *g2L, pos2L, *imgL, dL, sL );
	EXPECT_TRUE( rL.cachedPosition( 0, 1 ) == p2L );
	// No positions gives 0, not a division by zero.
	EXPECT_EQ( rL.sim( *g2L, ege_Cluster2D(), *imgL, dL, sL ), 0.0f );
	// more positions than nodes are refused (the cache has a place per node)
	ege_Cluster2D threeL = posL;
	threeL.append( p3L );
	EXPECT_NE( errorOf( [ & ] { rL.sim( threeL, dL, sL ); } ).find( "3 positions for a graph of 2 nodes" ), std::string::npos );

	// no cache at all: the pair is still compared node by node
	egc_DispGraphImageRelator noCacheL;
	// With no places there is nothing to store or replace, yet the result has to equal the cached
	// one.
	noCacheL.cachedPositionsE = 0;
	noCacheL.assign( gL );
	noCacheL.assign( imgL );
	EXPECT_FLOAT_EQ( noCacheL.sim( posL, dL, sL ), pairL );

	// level ranges need a sorted bank; only bunch graphs can be assigned
	egc_GaborParam risingL = bank( 1.2 );
	evc_CueGraphPtr risingGraphL = bunchGraph( nodesL, { members( { unitJet( risingL, 1 ) } ), members( { unitJet( risingL, 2 ) } ) } );
	evc_CueImagePtr risingImgL( ert_handOver( new egc_APhSpcCueImg ) );
	egc_APhSpcTrf spcL;
	spcL.gaborParam( risingL );
	spcL.transform( textureImage( 64, 3 ), *risingImgL );
	egc_DispGraphImageRelator rangeL;
	// Leaving out high levels needs the index where the remaining levels begin, which exists just
	// for a bank in falling order. The factor 1.2 breaks that order.
	rangeL.ignoreHighLevelsE = 1;
	EXPECT_EQ( errorOf( [ & ] { rangeL.sim( *risingGraphL, nodesL, *risingImgL ); } ),
	           "ert_Error int32 egc_GaborParam::highLevelBeginIndex( int32 skipHighLevelsA ) const: parameters are not sorted" );
	evc_CueGraphPtr plainL( ert_handOver( new evc_CueGraph ) );
	EXPECT_EQ( errorOf( [ & ] { rL.assign( plainL ); } ),
	           "ert_Error void egc_DispGraphImageRelator::assign( const evc_CueGraphPtr& cueGraphPtrA ) const: cannot assign graph 'evc_CueGraph' to 'egc_DispGraphImageRelator' for" );

	// stream form
	rL.fastDispFractionE = 0.5f;
	rL.ignoreLowLevelsE = 1;
	egc_DispGraphImageRelator readL = fromData< egc_DispGraphImageRelator >( toText( rL ) );
	EXPECT_TRUE( readL == rL );
	EXPECT_EQ( readL.cachedPositionsE, 2 );
	std::string textL = toText( rL );
	size_t atL = textL.find( "cached positions =   2" );
	// A failed search must end the test here, because replace() at npos would throw.
	ASSERT_NE( atL, std::string::npos );
	textL.replace( atL, 22, "cached positions =   -2" );
	EXPECT_NE( errorOf( [ & ] { fromData< egc_DispGraphImageRelator >( textL ); } ).find( "cached positions -2" ), std::string::npos );
}

// Builds bunches from one texture and looks for the nodes in a copy moved by ( 3, 2 ). Each node
// has to be found at exactly that offset, although its bunch also holds jets from other places.
TEST_F( GaborBunchTest, BunchGraphFindsItsNodesInAShiftedTexture )
{
	egc_GaborParam pL = bank();
	int32 nL = 128;
	egc_APhHomTrf tL;
	tL.gaborParam( pL );
	egc_APhHomCueImg modelL;
	tL.transform( textureImage( nL, 9 ), modelL );
	// bunches of the jet at each node and of two decoys from elsewhere in the image
	ege_Cluster2D nodesL;
	std::vector< egc_APhHomCueArr > bunchesL;
	for( int32 iL = 0; iL < 9; iL++ )
	{
		// A 3 x 3 grid at 30, 60 and 90; node 5 is at ( 90, 60 ). The decoy offsets keep within 21
		// ... 103, inside the image.
		ets_Float2DVec pL2( float( 30 + 30 * ( iL % 3 ) ), float( 30 + 30 * ( iL / 3 ) ) );
		nodesL.append( pL2 );
		egc_APhCue atL = static_cast< const egc_APhCue& >( modelL.cue( pL2.x, pL2.y ) );
		egc_APhCue decoy1L = static_cast< const egc_APhCue& >( modelL.cue( pL2.x + 11, pL2.y - 7 ) );
		egc_APhCue decoy2L = static_cast< const egc_APhCue& >( modelL.cue( pL2.x - 9, pL2.y + 13 ) );
		// The true jet stands between the decoys, so a relator that just took the first member
		// would miss it.
		bunchesL.push_back( members( { decoy1L, atL, decoy2L } ) );
	}
	evc_CueGraphPtr gL = bunchGraph( nodesL, bunchesL );
	evc_CueImagePtr shiftedL( ert_handOver( new egc_APhHomCueImg ) );
	tL.transform( textureImage( nL, 9, 3, 2 ), *shiftedL );

	egc_DispGraphImageRelator rL;
	rL.fastDispFractionE = 0.67f;
	rL.assign( gL );
	rL.assign( shiftedL );
	// the sheet: the shifted texture, model nodes as dark crosses, found nodes as white ones
	eim_ByteImage pictureL = textureImage( nL, 9, 3, 2 );
	std::vector< uint8_t > sheetL( pictureL.pixels(), pictureL.pixels() + nL * nL );
	// Draws without bounds checks, so a centre must lie at least 3 pixels inside the image. Nodes
	// at 30 ... 90 with a search of 5 pixels keep the strokes within 22 ... 98.
	auto crossL = [ & ]( const ets_Float2DVec& pA, uint8_t vA )
	{
		for( int32 dL = -3; dL <= 3; dL++ )
		{
			sheetL[ size_t( int32( pA.y ) * nL + int32( pA.x ) + dL ) ] = vA;
			sheetL[ size_t( ( int32( pA.y ) + dL ) * nL + int32( pA.x ) ) ] = vA;
		}
	};
	for( int32 iL = 0; iL < nodesL.size(); iL++ )
	{
		// Starts below any bunch similarity, which has its floor at 0, so the first of the 121
		// positions is taken. The strict comparison keeps the earliest position on a tie.
		float bestL = -1.0f;
		ets_Float2DVec atL;
		for( int32 dyL = -5; dyL <= 5; dyL++ )
			for( int32 dxL = -5; dxL <= 5; dxL++ )
			{
				ets_Float2DVec qL( nodesL[ iL ].x + float( dxL ), nodesL[ iL ].y + float( dyL ) );
				float sL = rL.nodeSim( iL, qL );
				if( sL > bestL )
				{
					bestL = sL;
					atL = qL;
				}
			}
		crossL( nodesL[ iL ], 0 );
		// Drawn after the dark cross, so the found position stays visible where the two overlap.
		crossL( atL, 255 );
		EXPECT_EQ( atL.x - nodesL[ iL ].x, 3.0f ) << iL;
		EXPECT_EQ( atL.y - nodesL[ iL ].y, 2.0f ) << iL;
		EXPECT_GT( bestL, 0.99f ) << iL;
	}
	// The checks above do not stop the test on failure, so the sheet is also written when a node
	// was missed. The name is relative and lands in the working directory.
	EXPECT_TRUE( writeGreyPng( "vision-gabor-bunch-match.png", sheetL, nL, nL ) );
	// the whole graph moved by (3, 2) matches better than in place
	ege_Cluster2D movedL = nodesL;
	for( int32 iL = 0; iL < movedL.size(); iL++ ) movedL[ iL ] = ets_Float2DVec( movedL[ iL ].x + 3, movedL[ iL ].y + 2 );
	EXPECT_GT( rL.sim( *gL, movedL, *shiftedL ), rL.sim( *gL, nodesL, *shiftedL ) );
}
