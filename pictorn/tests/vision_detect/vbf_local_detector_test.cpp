// The local scan detectors: nodes found at known displacements and the graph moved onto them,
// the confidence of the found share, nodes that respond nowhere, several bit-image levels in
// parallel and one after another, dropped "-" nodes, older stream versions and refusals.

#include <cmath>
#include <string>

#include "ebs_Collections.h"
#include "egp_SpatialGraph.h"
#include "ets_Matrices.h"
#include "vbf_Init.h"
#include "vbf_LocalDetector.h"
#include "vbf_local_scene.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vbf_local_scene;

namespace
{
	class VbfLocalDetectorTest : public testing::Test
	{
	protected:
		void SetUp() override { vbf_init(); }
	};

	void expectMoved( const egp_SpatialGraph& gA, const int32 ( *shiftA )[ 2 ], float tolA )
	{
		ASSERT_EQ( gA.nodeCount(), 3 );
		for( int32 iL = 0; iL < 3; iL++ )
		{
			EXPECT_NEAR( gA.node( iL ).posE.x, kNodes[ iL ][ 0 ] + float( shiftA[ iL ][ 0 ] ), tolA ) << "node " << iL;
			EXPECT_NEAR( gA.node( iL ).posE.y, kNodes[ iL ][ 1 ] + float( shiftA[ iL ][ 1 ] ), tolA ) << "node " << iL;
		}
	}
}

TEST_F( VbfLocalDetectorTest, NodesAreFoundAtTheirDisplacementsAndTheGraphFollows )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	const vbf_BitParam paramL( 1, 0 );
	const ebs_ObjectArr featuresL = featuresAt( boxBits( imgL, paramL ), kShifts );

	vbf_LocalScanDetector plainL;
	describe( plainL, featuresL, paramL );
	vbf_AdvancedLocalScanDetector advancedL;
	describe( advancedL, featuresL, paramL );
	for( const vbf_NodeScanDetector* dL : { static_cast< const vbf_NodeScanDetector* >( &plainL ), static_cast< const vbf_NodeScanDetector* >( &advancedL ) } )
	{
		SCOPED_TRACE( dL->classId().nameE );
		egp_SpatialGraph outL;
		EXPECT_FLOAT_EQ( dL->process( imgL, graphOf(), outL ), 1.0f );
		expectMoved( outL, kShifts, 1e-3f );
		ASSERT_EQ( dL->actArr().size(), 3 );
		for( int32 iL = 0; iL < 3; iL++ ) EXPECT_EQ( dL->actArr()[ iL ], 1.0f );
		// the out graph may be the in graph
		egp_SpatialGraph sameL = graphOf();
		EXPECT_FLOAT_EQ( dL->process( imgL, sameL, sameL ), 1.0f );
		expectMoved( sameL, kShifts, 1e-3f );
	}

	// the in graph moved by ( 1.5, -2 ): the expected positions follow it, the finds stay
	egp_SpatialGraph outL;
	advancedL.interpolatedWarpingE = true;
	const int32 zeroL[ 3 ][ 2 ] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
	const ebs_ObjectArr restL = featuresAt( boxBits( imgL, paramL ), zeroL );
	advancedL.featureArrE = restL;
	EXPECT_FLOAT_EQ( advancedL.process( imgL, graphOf( 1.0f, -2.0f ), outL ), 1.0f );
	expectMoved( outL, zeroL, 1e-3f );
}

TEST_F( VbfLocalDetectorTest, AShapeSpaceWithoutComponentsKeepsTheMeanShape )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	const vbf_BitParam paramL( 1, 0 );
	vbf_LocalScanDetector dL;
	describe( dL, featuresAt( boxBits( imgL, paramL ), kShifts ), paramL );
	// the mean shape is the reference graph; one component along node 0's x
	ebs_ObjectSet pcaL;
	ets_FloatMat compL;
	compL.size( 6, 1 );
	for( int32 iL = 0; iL < 6; iL++ ) compL[ 0 ][ iL ] = iL == 0 ? 1.0f : 0.0f;
	ets_FloatVec meanL;
	meanL.size( 6 );
	for( int32 iL = 0; iL < 3; iL++ )
	{
		meanL[ 2 * iL ] = kNodes[ iL ][ 0 ];
		meanL[ 2 * iL + 1 ] = kNodes[ iL ][ 1 ];
	}
	pcaL.set( 515, compL );
	pcaL.set( 516, meanL );
	pcaL.set( 2, graphOf() );
	dL.pcaMapE = pcaL;
	auto distance = []( const egp_SpatialGraph& gA, int32 aA, int32 bA )
	{
		const ets_Float3DVec dL( gA.node( aA ).posE.x - gA.node( bA ).posE.x, gA.node( aA ).posE.y - gA.node( bA ).posE.y, 0 );
		return std::sqrt( dL.x * dL.x + dL.y * dL.y );
	};
	const egp_SpatialGraph refL = graphOf();
	egp_SpatialGraph oneL;
	// a dimension beyond the components keeps them all, as one equal to their number
	for( int32 dimL : { 0, 1, 3 } )
	{
		SCOPED_TRACE( "dim " + std::to_string( dimL ) );
		dL.dimPcaSubSpaceE = dimL;
		vbf_LocalScanDetector rL = fromData< vbf_LocalScanDetector >( toText( dL ) );
		egp_SpatialGraph outL;
		EXPECT_FLOAT_EQ( rL.process( imgL, graphOf(), outL ), 1.0f );
		ASSERT_EQ( outL.nodeCount(), 3 );
		// without components the found shape is replaced by the mean one, placed by a similarity
		const float scaleL = distance( outL, 0, 1 ) / distance( refL, 0, 1 );
		const float ratioL = distance( outL, 1, 2 ) / distance( refL, 1, 2 ) / scaleL;
		if( dimL == 0 ) EXPECT_NEAR( ratioL, 1.0f, 1e-4f );
		else EXPECT_GT( std::fabs( ratioL - 1.0f ), 1e-3f );
		if( dimL == 1 ) oneL = outL;
		if( dimL == 3 )
			for( int32 iL = 0; iL < 3; iL++ )
			{
				EXPECT_EQ( outL.node( iL ).posE.x, oneL.node( iL ).posE.x );
				EXPECT_EQ( outL.node( iL ).posE.y, oneL.node( iL ).posE.y );
			}
	}
}

TEST_F( VbfLocalDetectorTest, TheConfidenceCountsTheRespondingNodes )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	const vbf_BitParam paramL( 1, 0 );
	const vbf_fixtures::Bits bitsL = boxBits( imgL, paramL );
	// a pattern from another image matches nowhere: activity -1
	const vbf_fixtures::Bits otherL = boxBits( vbf_fixtures::planted( 90, 80, -1, 0, 99 ), paramL );
	const struct Case
	{
		int32 missing;
		float confidence;
	} casesL[] = { { 0, 1.0f }, { 1, 2.0f / 3.0f }, { 3, 0.0f } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( std::to_string( cL.missing ) + " missing" );
		const ebs_ObjectArr rightL = featuresAt( bitsL, kShifts ), wrongL = featuresAt( otherL, kShifts );
		ebs_ObjectArr featuresL;
		for( int32 iL = 0; iL < 3; iL++ ) featuresL.append() = ( iL < cL.missing ? wrongL : rightL ).object( iL );
		vbf_LocalScanDetector dL;
		describe( dL, featuresL, paramL );
		egp_SpatialGraph outL;
		EXPECT_NEAR( dL.process( imgL, graphOf(), outL ), cL.confidence, 1e-6f );
		for( int32 iL = 0; iL < 3; iL++ ) EXPECT_EQ( dL.actArr()[ iL ], iL < cL.missing ? -1.0f : 1.0f );
		if( cL.missing == 1 )
		{
			// the two found nodes moved exactly; the lost one follows their rigid motion
			for( int32 iL = 1; iL < 3; iL++ )
			{
				EXPECT_NEAR( outL.node( iL ).posE.x, kNodes[ iL ][ 0 ] + float( kShifts[ iL ][ 0 ] ), 1e-3f );
				EXPECT_NEAR( outL.node( iL ).posE.y, kNodes[ iL ][ 1 ] + float( kShifts[ iL ][ 1 ] ), 1e-3f );
			}
		}
	}
}

TEST_F( VbfLocalDetectorTest, LevelsInParallelAndOneAfterAnother )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	const vbf_BitParam p0L( 1, 0 ), p1L( 2, 0 );
	ebs_ObjectArr levelsL, paramsL;
	levelsL.append() = featuresAt( boxBits( imgL, p0L ), kShifts );
	levelsL.append() = featuresAt( boxBits( imgL, p1L ), kShifts );
	paramsL.append() = p0L;
	paramsL.append() = p1L;
	vbf_AdvancedLocalScanDetector dL;
	describe( dL, levelsL, p0L );
	dL.bitParamE = paramsL;
	for( bool sequentialL : { false, true } )
	{
		SCOPED_TRACE( sequentialL ? "sequential" : "parallel" );
		dL.sequentialFilterE = sequentialL;
		egp_SpatialGraph outL;
		EXPECT_FLOAT_EQ( dL.process( imgL, graphOf(), outL ), 1.0f );
		expectMoved( outL, kShifts, 1e-3f );
	}
	// the sequential search runs at full resolution only
	dL.scaleExpE = 1;
	egp_SpatialGraph outL;
	EXPECT_NE( errorOf( [ & ] { dL.process( imgL, graphOf(), outL ); } ).find( "sequentialScan( const eim_ByteImage& imageA, const ebs_ObjectArr& bitParamArrA, const ebs_ObjectArr& featureArrArrA, const ege_Cluster2D& inClusterA, ege_Cluster2D& outClusterA, ebs_FloatArr& actArrA ) const:\nscannerE.scaleExp() != 0" ), std::string::npos );
	// a bit param that is none
	dL.scaleExpE = 0;
	dL.bitParamE = ebs_FloatArr();
	EXPECT_NE( errorOf( [ & ] { dL.process( imgL, graphOf(), outL ); } ).find( "void vbf_AdvancedLocalScanDetector::init() const:\nIncorrect bit parameter attached" ), std::string::npos );
	// two bit params for one feature level
	dL.bitParamE = paramsL;
	dL.featureArrE = levelsL.object( 0 );
	EXPECT_NE( errorOf( [ & ] { dL.process( imgL, graphOf(), outL ); } ).find( "2 bit params for 1 feature levels" ), std::string::npos );
	// a feature wider than the patch would read past the window
	vbf_LocalScanDetector wideL;
	ebs_ObjectArr wideFeaturesL = featuresAt( boxBits( imgL, p0L ), kShifts );
	static_cast< vbf_FullFeature& >( wideFeaturesL.object( 1 ) ).patchWidthE = kPatch + 1;
	describe( wideL, wideFeaturesL, p0L );
	EXPECT_NE( errorOf( [ & ] { wideL.process( imgL, graphOf(), outL ); } ).find( "feature 1 of 11 x 10 exceeds the patch 10 x 10" ), std::string::npos );
}

TEST_F( VbfLocalDetectorTest, StreamsDropUnnamedNodesAndOlderVersionsKeepDefaults )
{
	const eim_ByteImage imgL = vbf_fixtures::planted( 90, 80, -1, 0, 11 );
	const vbf_BitParam paramL( 1, 0 );
	const ebs_ObjectArr featuresL = featuresAt( boxBits( imgL, paramL ), kShifts );
	vbf_LocalScanDetector plainL;
	describe( plainL, featuresL, paramL );
	plainL.dimPcaSubSpaceE = 0;
	vbf_AdvancedLocalScanDetector advL;
	describe( advL, featuresL, paramL );
	advL.scaleExpE = 1;
	advL.outlierDistanceE = 3.5f;
	advL.keepInputNodesE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string pL = toText( plainL, typeL ), aL = toText( advL, typeL );
		EXPECT_EQ( toText( fromData< vbf_LocalScanDetector >( pL, typeL ), typeL ), pL );
		const vbf_AdvancedLocalScanDetector rL = fromData< vbf_AdvancedLocalScanDetector >( aL, typeL );
		EXPECT_EQ( toText( rL, typeL ), aL );
		EXPECT_EQ( rL.outlierDistanceE, 3.5f );
		EXPECT_EQ( rL.nodeNamesE[ 2 ], ebs_String( "node2" ) );
	}
	const std::string textL = toText( advL );
	EXPECT_NE( textL.find( "\"node1\" \"eye\"" ), std::string::npos ) << textL.substr( 0, 400 );

	// a node named "-" is dropped with its features on every level
	for( bool nestedL : { false, true } )
	{
		vbf_AdvancedLocalScanDetector dL;
		describe( dL, featuresL, paramL );
		if( nestedL )
		{
			ebs_ObjectArr levelsL;
			levelsL.append() = featuresL;
			levelsL.append() = featuresL;
			dL.featureArrE = levelsL;
		}
		dL.nodeNamesE[ 1 ] = ebs_String( "-" );
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			const vbf_AdvancedLocalScanDetector rL = fromData< vbf_AdvancedLocalScanDetector >( toText( dL, typeL ), typeL );
			ASSERT_EQ( rL.nodesE.size(), 2 );
			EXPECT_EQ( rL.nodesE[ 1 ].x, kNodes[ 2 ][ 0 ] );
			const ebs_ObjectCollection& fL = static_cast< const ebs_ObjectCollection& >( *rL.featureArrE.ptr() );
			if( nestedL )
			{
				ASSERT_EQ( fL.size(), 2 );
				EXPECT_EQ( static_cast< const ebs_ObjectCollection& >( fL.object( 1 ) ).size(), 2 );
			}
			else EXPECT_EQ( fL.size(), 2 );
		}
	}

	// version 103 text: no weighted position, reset or keep fields; the old node list
	std::string oldL = toText( advL );
	oldL.replace( oldL.find( "1.05" ), 4, "1.03" );
	const size_t nodesL = oldL.find( "nodes = " );
	const size_t linesL = oldL.find( "\n", nodesL ) + 1;
	const size_t endL = oldL.find( "weighted position" );
	oldL = oldL.substr( 0, nodesL ) + "scan nodes:\n" + oldL.substr( linesL, endL - linesL ) + "end_of_nodes\n";
	const vbf_AdvancedLocalScanDetector oL = fromData< vbf_AdvancedLocalScanDetector >( oldL );
	EXPECT_EQ( oL.nodesE.size(), 3 );
	EXPECT_FALSE( oL.keepInputNodesE );
	EXPECT_EQ( oL.outlierDistanceE, 3.5f );

	// a reduction exponent from a stream is bounded; principal components must fit
	advL.scaleExpE = 9;
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_AdvancedLocalScanDetector >( toText( advL ) ); } ).find( "scale exp 9 outside 0 .. 4" ), std::string::npos );
	ebs_ObjectSet pcaL;
	ets_FloatMat compL;
	compL.size( 6, 1 );
	ets_FloatVec meanL;
	meanL.size( 6 );
	pcaL.set( 515, compL );
	pcaL.set( 516, meanL );
	pcaL.set( 2, graphOf() );
	plainL.pcaMapE = pcaL;
	plainL.dimPcaSubSpaceE = 1;
	EXPECT_EQ( errorOf( [ & ] { fromData< vbf_LocalScanDetector >( toText( plainL ) ); } ), "" );
	compL.size( 5, 1 );
	pcaL.set( 515, compL );
	plainL.pcaMapE = pcaL;
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_LocalScanDetector >( toText( plainL ) ); } ), "" );
	// the generic assignment takes any local detector of the same kind; the base throws for actArr
	vbf_LocalScanDetector cL;
	cL = static_cast< const ebs_Object& >( plainL );
	EXPECT_EQ( cL.nodesE.size(), 3 );
	EXPECT_NE( errorOf( [ & ] { cL = static_cast< const ebs_Object& >( vbf_BitParam() ); } ).find( "cannot convert" ), std::string::npos );
}
