// Cue images, cue graphs and the graph-image relators with their scan and cache.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cue_fixtures.h"
#include "ege_Cluster2D.h"
#include "evc_CueImage.h"
#include "evc_Init.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class CueImageTest : public InitAllTest
	{
	};

	/** a graph of n nodes at (10 + 5 i, 10), each cue (1, 0) with fermi factor 1 */
	evc_CueGraphPtr graph( int32 nA )
	{
		// The handle takes over the new graph, so callers need no delete.
		evc_CueGraphPtr gL( ert_handOver( new evc_CueGraph ) );
		ege_Cluster2D posL;
		evc_CueArr cuesL;
		for( int32 iL = 0; iL < nA; iL++ )
		{
			posL.append( ets_Float2DVec( 10.0f + 5.0f * float( iL ), 10.0f ) );
			evc_FloatCue cL = floatCue( { 1.0f, 0.0f } );
			// For a product of 1 the fermi argument stays at 1, far from saturation, so
			// similarities at nearby positions remain distinguishable.
			cL.fermiFactorE = 1.0f;
			cuesL.append( cL );
			gL->idArrE.append( iL );
		}
		// posL and cuesL end with this function, so the graph has to keep its own content through
		// the two references.
		gL->clusterRefE = posL;
		gL->cueCollectionRefE = cuesL;
		return gL;
	}

	// The image answers best at targetA, which lets a test place the maximum where it wants it.
	evc_CueImagePtr peakImage( ets_Float2DVec targetA )
	{
		PeakImage* imageL = new PeakImage;
		imageL->targetE = targetA;
		return evc_CueImagePtr( ert_handOver( imageL ) );
	}

	// The cast is unchecked, so it may only be used on pointers made by peakImage.
	PeakImage& peak( const evc_CueImagePtr& ptrA ) { return static_cast< PeakImage& >( *ptrA ); }

	// Works on a copy, so the graph's own positions stay the reference for later moves.
	ege_Cluster2D shifted( const ege_Cluster2D& posA, float dxA )
	{
		ege_Cluster2D rL = posA;
		for( int32 iL = 0; iL < rL.size(); iL++ ) rL[ iL ].x += dxA;
		return rL;
	}
}

TEST_F( CueImageTest, NodeSearchTriesTheSquareRowByRowAndKeepsTies )
{
	evc_CueGraphPtr gL = graph( 1 );
	evc_CueImagePtr imageL = peakImage( ets_Float2DVec( 9.5f, 10.5f ) );
	evc_ScanDispGraphImageRelator relL;
	// Width 3 and step 1 around 10 give 10 - 1.5 = 8.5, then 9.5 and 10.5. The far edge 11.5 is
	// left out, so the square has 3 * 3 points.
	relL.scanWidthE = 3.0f;
	relL.scanStepE = 1.0f;
	ets_Float2DVec dL;
	const evc_Cue& nodeCueL = gL->cueCollection().cue( 0 );
	float simL = relL.nodeSearch( nodeCueL, ets_Float2DVec( 10.0f, 10.0f ), *imageL, dL );
	// The node position is asked first, then the square with x running fastest, ten requests in
	// all. This order decides which of several equal values wins.
	std::vector< std::pair< float, float > > expectL = { { 10.0f, 10.0f } };
	for( float yL : { 8.5f, 9.5f, 10.5f } )
		for( float xL : { 8.5f, 9.5f, 10.5f } ) expectL.push_back( { xL, yL } );
	EXPECT_EQ( peak( imageL ).asked, expectL );
	// The displacement is the best position minus the node's: ( 9.5 - 10, 10.5 - 10 ).
	EXPECT_EQ( dL, ets_Float2DVec( -0.5f, 0.5f ) );
	EXPECT_FLOAT_EQ( simL, nodeCueL.sim( imageL->cue( 9.5f, 10.5f ) ) );

	// equal values everywhere: the node position stays
	peak( imageL ).flatE = true;
	relL.nodeSearch( nodeCueL, ets_Float2DVec( 10.0f, 10.0f ), *imageL, dL );
	EXPECT_EQ( dL, ets_Float2DVec( 0.0f, 0.0f ) );
	// no square: only the node position
	relL.scanWidthE = 0.0f;
	peak( imageL ).asked.clear();
	relL.nodeSearch( nodeCueL, ets_Float2DVec( 10.0f, 10.0f ), *imageL, dL );
	EXPECT_EQ( peak( imageL ).asked.size(), 1u );
	// a square without a positive step would never advance
	relL.scanWidthE = 3.0f;
	relL.scanStepE = 0.0f;
	EXPECT_NE( errorOf( [ & ] { relL.nodeSearch( nodeCueL, ets_Float2DVec( 10.0f, 10.0f ), *imageL, dL ); } ).find( "must be positive" ),
	           std::string::npos );
	// The step is also checked on reading, so a stream can't bring in a relator whose scan would
	// fail to advance.
	EXPECT_NE( errorOf( [] { fromData< evc_ScanDispGraphImageRelator >(
	                             "evc_ScanDispGraphImageRelator evc_GraphImageRelator version = 1.00\nevc_ScanDispGraphImageRelator version = 1.01\n"
	                             "scan width = 3\nscan step = -1\nuse cache = 0\n" ); } ).find( "must be positive" ),
	           std::string::npos );
}

TEST_F( CueImageTest, TheCacheReusesTheGridOfMovedNodes )
{
	const int32 nL = 3;
	const int32 wL = 3;
	evc_CueGraphPtr gL = graph( nL );
	evc_CueImagePtr imageL = peakImage( ets_Float2DVec( 16.0f, 9.0f ) );
	evc_ScanDispGraphImageRelator relL;
	relL.scanWidthE = float( wL );
	relL.scanStepE = 1.0f;
	relL.useCacheE = true;
	// The cache needs both a graph and an image, so it is still off after the graph alone and
	// turns on with the image.
	relL.assign( gL );
	EXPECT_FALSE( relL.cacheOn() );
	relL.assign( imageL );
	ASSERT_TRUE( relL.cacheOn() );

	// the cache gives what the plain search gives
	const ege_Cluster2D& posL = gL->cluster();
	ets_Float2DVecArr dispL;
	ets_Float2DVecArr plainDispL;
	ebs_FloatArr simsL;
	ebs_FloatArr plainSimsL;
	std::vector< size_t > askedL;
	// Each position is 0, 1 or 3 from the start, and the repeats show that an unchanged position
	// costs no request.
	for( float moveL : { 0.0f, 0.0f, 1.0f, 1.0f, 3.0f } ) // from x = 8.5: corners 8.5, 9.5, 11.5
	{
		ege_Cluster2D atL = shifted( posL, moveL );
		peak( imageL ).asked.clear();
		float resultL = relL.sim( atL, dispL, simsL );
		// The count is taken before the plain search, which asks the same image and would add its
		// own requests.
		askedL.push_back( peak( imageL ).asked.size() );
		float plainL = relL.sim( *gL, atL, *imageL, plainDispL, plainSimsL );
		EXPECT_FLOAT_EQ( resultL, plainL ) << moveL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			EXPECT_EQ( dispL[ iL ], plainDispL[ iL ] ) << moveL << " node " << iL;
			EXPECT_EQ( simsL[ iL ], plainSimsL[ iL ] ) << moveL << " node " << iL;
		}
	}
	// first: all; same again: nothing; moved by one (corners at .5): the node and one new column;
	// moved by two: two new columns
	const size_t fullL = size_t( nL * ( 1 + wL * wL ) );
	// With three nodes and a 3 * 3 square, the counts are 3 * ( 1 + 9 ) = 30, then 0, 3 * ( 1 + 3
	// ) = 12, 0 and 3 * ( 1 + 6 ) = 21. The overlap of the old and new squares is taken from the
	// cache.
	EXPECT_EQ( askedL, ( std::vector< size_t >{ fullL, 0, size_t( nL * ( 1 + wL ) ), 0, size_t( nL * ( 1 + 2 * wL ) ) } ) );

	// a best similarity of exactly 0 counts as nothing cached
	peak( imageL ).zeroE = true;
	relL.assign( imageL );
	for( int kL = 0; kL < 2; kL++ )
	{
		peak( imageL ).asked.clear();
		EXPECT_EQ( relL.sim( posL, dispL, simsL ), 0.0f );
		// Both passes ask all 30 points: a true best of 0 can't be told from an empty cache entry,
		// which costs time but gives the same result.
		EXPECT_EQ( peak( imageL ).asked.size(), fullL );
	}

	// the cache stays off for a step other than 1 and for images that forbid it
	relL.scanStepE = 0.5f;
	// Whether the cache is on is settled when the image is assigned, so the test assigns again
	// after each change of a setting.
	relL.assign( imageL );
	EXPECT_FALSE( relL.cacheOn() );
	relL.scanStepE = 1.0f;
	peak( imageL ).noCacheE = true;
	relL.assign( imageL );
	EXPECT_FALSE( relL.cacheOn() );
	relL.useCacheE = false;
	// The image allows caching again and the step is 1, so only useCacheE can be what keeps the
	// cache off.
	peak( imageL ).noCacheE = false;
	relL.assign( imageL );
	EXPECT_FALSE( relL.cacheOn() );
}

TEST_F( CueImageTest, GraphsCompareByMeanOrIntegratorAndCuesAreExtracted )
{
	evc_CueGraphPtr gL = graph( 3 );
	evc_CueImagePtr imageL = peakImage( ets_Float2DVec( 15.0f, 10.0f ) );
	evc_GraphImageRelator relL;
	relL.assign( gL );
	relL.assign( imageL );
	const ege_Cluster2D& posL = gL->cluster();
	std::vector< float > simsL;
	for( int32 iL = 0; iL < 3; iL++ ) simsL.push_back( relL.nodeSim( iL, posL[ iL ] ) );
	// Without an integrator the graph's similarity is the plain mean of its node similarities,
	// which stay readable in simArrE.
	EXPECT_FLOAT_EQ( relL.sim(), ( simsL[ 0 ] + simsL[ 1 ] + simsL[ 2 ] ) / 3.0f );
	ASSERT_EQ( relL.simArrE.size(), 3 );
	EXPECT_EQ( relL.simArrE[ 1 ], simsL[ 1 ] );
	gL->integratorRefE.hold( ebs_ObjectPtr( ert_handOver( new MaxIntegrator ) ) );
	// The image peaks at (15, 10), the place of node 1, so the maximum has to be that node's value
	// and no longer the mean.
	EXPECT_EQ( relL.sim( posL ), simsL[ 1 ] );

	// no nodes: 0 and the mean's warning
	evc_CueGraphPtr emptyL = graph( 0 );
	{
		// The capture collects the printed warning, so the test can require exactly one text and
		// the result 0 for an empty graph.
		PrintCapture captureL;
		EXPECT_EQ( relL.sim( *emptyL, emptyL->cluster(), *imageL ), 0.0f );
		ASSERT_EQ( PrintCapture::texts().size(), 1u );
		EXPECT_EQ( PrintCapture::texts()[ 0 ], "float ebs_FloatArr::mean() const: array is empty" );
	}

	evc_CueArr cuesL;
	imageL->extractCues( posL, cuesL );
	ASSERT_EQ( cuesL.size(), 3 );
	// Cues come out in the order of the points; checking the last and the first would show a
	// reversed result.
	EXPECT_TRUE( cuesL.cue( 2 ) == imageL->cue( posL[ 2 ].x, posL[ 2 ].y ) );
	EXPECT_TRUE( cuesL.cue( 0 ) == imageL->cue( posL[ 0 ].x, posL[ 0 ].y ) );
	imageL->extractCues( ege_Cluster2D(), cuesL );
	// An empty cluster empties the output array and leaves none of the three earlier cues.
	EXPECT_EQ( cuesL.size(), 0 );

	EXPECT_EQ( errorOf( [ & ] { evc_CueImagePtr().create( evc_cid( evc_CueArr_ID ) ); } ),
	           "ert_Error evc_CueImagePtr& evc_CueImagePtr::create( const ebs_ClassId& classIdA ): classIdA 'evc_CueArr' is not a cue image" );
	ebs_FloatArr shortL;
	// Positions and cues have to match in number; the mismatch is reported before any pair is
	// compared.
	EXPECT_NE( errorOf( [ & ] { imageL->simArr( posL, emptyL->cueCollection(), shortL ); } ).find( "0 cues for 3 points" ), std::string::npos );
}

TEST_F( CueImageTest, GraphsAndRelatorsStream )
{
	evc_CueGraphPtr gL = graph( 2 );
	gL->spatialTagE = "face";
	gL->groupBFArrE.append( 3 );
	gL->cueImageWidthE = 64;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		evc_CueGraph backL = fromData< evc_CueGraph >( toText( *gL, typeL ), typeL );
		EXPECT_TRUE( backL == *gL );
		EXPECT_STREQ( backL.spatialTagE.cStr(), "face" );
		EXPECT_EQ( backL.cueImageWidthE, 64 );
		EXPECT_EQ( backL.cluster()[ 1 ], ets_Float2DVec( 15.0f, 10.0f ) );
	}
	EXPECT_NE( toText( *gL ).find( "evc_CueGraph version = 1.02\nspatial tag = " ), std::string::npos ) << toText( *gL );
	// references of the wrong kind are refused
	std::string textL = toText( *gL );
	size_t atL = textL.find( "integrator ref = ebs_ObjectRef to NULL" );
	// replace needs a valid position, so the test stops here if the text to be exchanged isn't
	// found.
	ASSERT_NE( atL, std::string::npos ) << textL;
	// A cue array is a valid object but not an integrator, so the stream stays well formed and
	// only the kind of the reference is wrong.
	textL.replace( atL, std::string( "integrator ref = ebs_ObjectRef to NULL" ).size(), "integrator ref = ebs_ObjectRef to " + toText( evc_CueArr() ) );
	EXPECT_NE( errorOf( [ & ] { fromData< evc_CueGraph >( textL ); } ).find( "integrator ref holds a 'evc_CueArr'" ), std::string::npos );

	evc_ScanDispGraphImageRelator relL;
	relL.scanWidthE = 5.0f;
	relL.scanStepE = 0.5f;
	relL.useCacheE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		evc_ScanDispGraphImageRelator backL = fromData< evc_ScanDispGraphImageRelator >( toText( relL, typeL ), typeL );
		// 5 and 0.5 are exact in binary floating point, so exact equality holds for the text form
		// as well.
		EXPECT_EQ( backL.scanWidthE, 5.0f );
		EXPECT_EQ( backL.scanStepE, 0.5f );
		EXPECT_TRUE( backL.useCacheE );
	}
	EXPECT_NE( toText( relL ).find( "scan step =  0.5" ), std::string::npos ) << toText( relL );
}
