// The pixel-feature local detector: four bright spots found around a misplaced graph by a
// centre-against-surround rectangle feature, contrast limits, node selection and the outlier
// test, merging and creation, the node filter, stream forms of every version.

#include <cmath>
#include <string>

#include "detect_png.h"
#include "ebs_Collections.h"
#include "vde_Pose.h"
#include "vpf_EigenShapeMap.h"
#include "vpf_Init.h"
#include "vpf_LocalDetector.h"
#include "vpf_fixtures.h"
#include "vpf_Sequence.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VpfLocalTest : public testing::Test
	{
	protected:
		void SetUp() override { vpf_init(); }
	};

	// the reference square and the spots' centres in the picture: the square moved by ( 31.5, 21.5 )
	const float kRef[ 4 ][ 2 ] = { { 10, 10 }, { 30, 10 }, { 30, 30 }, { 10, 30 } };
	const float kShiftX = 31.5f, kShiftY = 21.5f;

	/** a flat grey picture with a bright 3 x 3 spot at each centre the mask lets through */
	eim_ByteImage spots( int32 maskA = 0xF, float moveLastYA = 0.0f )
	{
		eim_ByteImage imgL( 100, 80, false );
		for( int32 iL = 0; iL < 100 * 80; iL++ ) imgL.data()[ iL ] = 100;
		for( int32 kL = 0; kL < 4; kL++ )
		{
			if( !( maskA & ( 1 << kL ) ) ) continue;
			const int32 cxL = int32( kRef[ kL ][ 0 ] + kShiftX ), cyL = int32( kRef[ kL ][ 1 ] + kShiftY + ( kL == 3 ? moveLastYA : 0.0f ) );
			for( int32 dyL = -1; dyL <= 1; dyL++ )
				for( int32 dxL = -1; dxL <= 1; dxL++ ) imgL.pixel( cxL + dxL, cyL + dyL ) = 220;
		}
		return imgL;
	}

	egp_SpatialGraph square( float dxA, float dyA )
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 4; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = iL;
			nL.posE = ets_Float3DVec( kRef[ iL ][ 0 ] + dxA, kRef[ iL ][ 1 ] + dyA, 0 );
		}
		return gL;
	}

	/** the spot in the middle of a 7 x 7 window against the whole window, in eighths of a deviation */
	vpf_RectFeature spotFeature()
	{
		vpf_RectFeature fL;
		fL.patchWidthE = fL.patchHeightE = 7;
		fL.tblSizeE = 32;
		fL.cntArrE.append( 2 );
		vpf_fixtures::addRect( fL, 2, 2, 3, 3, 8.0f / 9.0f );
		vpf_fixtures::addRect( fL, 0, 0, 7, 7, -8.0f / 49.0f );
		fL.thrArrE.append( 0.0f );
		for( int32 iL = 0; iL < 32; iL++ ) fL.actArrE.append( float( iL - 8 ) );
		return fL;
	}

	vpf_LocalDetector detector( int32 nodesA = 4 )
	{
		vpf_LocalDetector dL;
		dL.patchWidthE = dL.patchHeightE = 7;
		dL.scanWidthE = dL.scanHeightE = 8;
		dL.refGraphE = square( 0, 0 );
		ebs_ObjectArr featuresL;
		for( int32 iL = 0; iL < nodesA; iL++ )
		{
			dL.nodesE.append( ets_Float2DVec( kRef[ iL ][ 0 ], kRef[ iL ][ 1 ] ) );
			featuresL.append() = spotFeature();
			dL.nodeTagsE.push_back( ebs_String( ( "node " + std::to_string( iL ) ).c_str() ) );
			dL.secondLabelsE.push_back( "second" );
			dL.thirdLabelsE.push_back( "third" );
		}
		dL.featureArrE = featuresL;
		dL.refPoseE = ets_Float3DVec( 4.0f, -6.0f, 0.0f );
		return dL;
	}

	/** the detector of nodes 0 and 1 and the detector of nodes 2 and 3 */
	ebs_ObjectList halves()
	{
		vpf_LocalDetector secondL = detector( 4 );
		secondL.nodesE.size( 0 );
		secondL.nodesE.append( ets_Float2DVec( kRef[ 2 ][ 0 ], kRef[ 2 ][ 1 ] ) );
		secondL.nodesE.append( ets_Float2DVec( kRef[ 3 ][ 0 ], kRef[ 3 ][ 1 ] ) );
		for( std::vector< ebs_String >* lL : { &secondL.nodeTagsE, &secondL.secondLabelsE, &secondL.thirdLabelsE } ) lL->erase( lL->begin(), lL->begin() + 2 );
		ebs_ObjectArr twoL;
		twoL.append() = spotFeature();
		twoL.append() = spotFeature();
		secondL.featureArrE = twoL;
		ebs_ObjectList listL;
		listL.append() = detector( 2 );
		listL.append() = secondL;
		return listL;
	}

	/** the graph's nodes at the spots' centres; the best window lies on the work image's grid,
	 *  so a found position is as good as half a pixel */
	void expectOnSpots( const egp_SpatialGraph& gA, float tolA, int32 maskA = 0xF )
	{
		ASSERT_EQ( gA.nodeCount(), 4 );
		for( int32 iL = 0; iL < 4; iL++ )
		{
			if( !( maskA & ( 1 << iL ) ) ) continue;
			EXPECT_EQ( gA.node( iL ).idE, iL );
			EXPECT_NEAR( gA.node( iL ).posE.x, kRef[ iL ][ 0 ] + kShiftX, tolA ) << iL;
			EXPECT_NEAR( gA.node( iL ).posE.y, kRef[ iL ][ 1 ] + kShiftY, tolA ) << iL;
		}
	}
}

TEST_F( VpfLocalTest, NodesMoveOntoTheSpotsTheyFind )
{
	// the rough graph lies 2.5 and -1.5 pixels off
	const egp_SpatialGraph inL = square( kShiftX + 2.5f, kShiftY - 1.5f );
	for( bool weightedL : { false, true } )
	{
		vpf_LocalDetector dL = detector();
		dL.weightedPositionE = weightedL;
		egp_SpatialGraph outL;
		const float qualityL = dL.process( spots(), inL, outL );
		expectOnSpots( outL, 0.6f );
		ebs_FloatArr confL;
		ASSERT_EQ( dL.confidences( confL ), 4 );
		double sumL = 0.0;
		for( int32 iL = 0; iL < 4; iL++ )
		{
			EXPECT_GT( confL[ iL ], 0.0f );
			sumL += confL[ iL ];
		}
		// every node responded: 1 less what the mean confidence lacks of 1, a quarter each
		EXPECT_NEAR( qualityL, ( 4.0 - ( 1.0 - sumL / 4.0 ) ) / 4.0, 1e-5 );
		EXPECT_TRUE( outL.principalMatE == vde_poseMat( ets_Float3DVec( 4.0f, -6.0f, 0.0f ), 0 ) );
		EXPECT_FLOAT_EQ( dL.tiltPan().x, 4.0f );
		EXPECT_FLOAT_EQ( dL.tiltPan().y, -6.0f );
	}
	// the rough graph (red) and the refined one (green) on the spots
	{
		egp_SpatialGraph outL;
		detector().process( spots(), inL, outL );
		std::vector< detect_png::Mark > marksL;
		for( int32 iL = 0; iL < 4; iL++ )
		{
			marksL.push_back( { inL.node( iL ).posE.x, inL.node( iL ).posE.y, -1.0f, -1.0f, 255, 0, 0 } );
			marksL.push_back( { outL.node( iL ).posE.x, outL.node( iL ).posE.y, -1.0f, -1.0f, 0, 255, 0 } );
		}
		EXPECT_TRUE( detect_png::writeMarked( std::string( VISION_DETECT_OUT_DIR ) + "/pixel_local_detector_graphs.png", spots(), marksL ) );
	}
	// compact features give the same positions
	vpf_LocalDetector cL = detector();
	cL.compactFeaturesE = true;
	egp_SpatialGraph outL;
	EXPECT_NE( errorOf( [ & ] { cL.process( spots(), inL, outL ); } ).find( "void vpf_LocalDetector::init() const:\nUse of compact features but minContrastE < 1.0When using compact features keep the contrast limit at or above 1.0 to avoid overflow" ),
	           std::string::npos );
	cL.minContrastE = 1.0f;
	vpf_RectFeature stagedL = spotFeature();
	stagedL.rejArrE.append( 0.0f );
	ebs_ObjectArr featuresL;
	for( int32 iL = 0; iL < 4; iL++ ) featuresL.append() = stagedL;
	cL.featureArrE = featuresL;
	cL.process( spots(), inL, outL );
	expectOnSpots( outL, 0.6f );
}

TEST_F( VpfLocalTest, FlatWindowsNeverRespond )
{
	// no spot at all: every window is skipped (deviation 0 does not exceed min contrast 0)
	vpf_LocalDetector dL = detector();
	egp_SpatialGraph outL;
	const float qualityL = dL.process( spots( 0 ), square( kShiftX, kShiftY ), outL );
	ebs_FloatArr confL;
	dL.confidences( confL );
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_FLOAT_EQ( confL[ iL ], std::tanh( -0.005f ) );
	// nobody responded: no share, and a mean of 1 by definition
	EXPECT_FLOAT_EQ( qualityL, 0.0f );
	// every node "finds" the first window of its region (ties go to the first), so the graph moves as a whole
	const ets_Float3DVec moveL = outL.node( 0 ).posE - ets_Float3DVec( kRef[ 0 ][ 0 ] + kShiftX, kRef[ 0 ][ 1 ] + kShiftY, 0 );
	EXPECT_LT( std::fabs( moveL.x ), 5.0f );
	for( int32 iL = 1; iL < 4; iL++ )
	{
		EXPECT_NEAR( outL.node( iL ).posE.x, kRef[ iL ][ 0 ] + kShiftX + moveL.x, 0.05f );
		EXPECT_NEAR( outL.node( iL ).posE.y, kRef[ iL ][ 1 ] + kShiftY + moveL.y, 0.05f );
	}
}

TEST_F( VpfLocalTest, MissingSpotsAndOutliers )
{
	const egp_SpatialGraph inL = square( kShiftX + 2.0f, kShiftY + 1.0f );
	// spot 3 missing: it is not found, the other three carry it along
	vpf_LocalDetector dL = detector();
	egp_SpatialGraph outL;
	const float qualityL = dL.process( spots( 0x7 ), inL, outL );
	ebs_FloatArr confL;
	dL.confidences( confL );
	EXPECT_LT( confL[ 3 ], 0.0f );
	const double meanL = ( double( confL[ 0 ] ) + confL[ 1 ] + confL[ 2 ] ) / 3.0;
	EXPECT_NEAR( qualityL, ( 3.0 - ( 1.0 - meanL ) ) / 4.0, 1e-5 );
	expectOnSpots( outL, 0.6f );
	// with reset undetected positions node 3 stays where it was expected
	dL.resetUndetectedPositionsE = true;
	dL.process( spots( 0x7 ), inL, outL );
	expectOnSpots( outL, 0.6f, 0x7 );
	EXPECT_NEAR( outL.node( 3 ).posE.x, inL.node( 3 ).posE.x, 0.3f );

	// spot 3 ten pixels below its place: after the best fit of the square it lies 5 pixels off
	// (the others 3.5), an outlier beyond distance 4.25
	vpf_LocalDetector oL = detector();
	oL.scanWidthE = oL.scanHeightE = 24;
	oL.outlierDistanceE = 4.25f;
	oL.process( spots( 0xF, 10.0f ), inL, outL );
	oL.confidences( confL );
	EXPECT_EQ( confL[ 3 ], -1.0f );
	for( int32 iL = 0; iL < 3; iL++ ) EXPECT_GT( confL[ iL ], 0.0f );
	expectOnSpots( outL, 0.6f, 0x7 );
	// no outlier test: node 3 follows its spot
	oL.outlierDistanceE = -1.0f;
	oL.process( spots( 0xF, 10.0f ), inL, outL );
	oL.confidences( confL );
	EXPECT_GT( confL[ 3 ], 0.0f );
	EXPECT_NEAR( outL.node( 3 ).posE.y, kRef[ 3 ][ 1 ] + kShiftY + 10.0f, 0.6f );
}

TEST_F( VpfLocalTest, MergingCreationAndTheNodeFilter )
{
	// two detectors of two nodes each make the four-node detector
	const vpf_LocalDetector aL = detector( 2 );
	ebs_ObjectList listL = halves();
	vpf_LocalDetector mL( listL );
	ASSERT_EQ( mL.nodes(), 4 );
	EXPECT_EQ( std::string( mL.nodeTagsE[ 3 ].cStr() ), "node 3" );
	const egp_SpatialGraph inL = square( kShiftX + 1.5f, kShiftY - 2.0f );
	egp_SpatialGraph outL;
	mL.process( spots(), inL, outL );
	expectOnSpots( outL, 0.6f );

	// refusals
	vpf_LocalDetector cL = detector( 2 );
	cL.scanHeightE = 6;
	EXPECT_NE( errorOf( [ & ] { vpf_LocalDetector xL = aL; xL.merge( cL ); } ).find( ":\nscanHeightE differs" ), std::string::npos );
	cL = detector( 2 );
	cL.patchWidthE = 9;
	EXPECT_NE( errorOf( [ & ] { vpf_LocalDetector xL = aL; xL.merge( cL ); } ).find( ":\npatchWidthE differs" ), std::string::npos );
	vde_LocalDetectorSequence seqL;
	EXPECT_NE( errorOf( [ & ] { vpf_LocalDetector xL = aL; xL.merge( seqL ); } ).find( ":\nIncorrect detector (vde_LocalDetectorSequence)" ), std::string::npos );
	ebs_ObjectList emptyL;
	EXPECT_NE( errorOf( [ & ] { vpf_LocalDetector xL( emptyL ); } ).find( ":\narray is empty" ), std::string::npos );
	listL.append() = seqL;
	EXPECT_NE( errorOf( [ & ] { vpf_LocalDetector xL( listL ); } ).find( ":\ninvalid detector in array (vde_LocalDetectorSequence)" ), std::string::npos );

	// a node tagged "-" is dropped with its labels and feature; the others still find their spots
	vpf_LocalDetector fL = detector();
	fL.nodeTagsE[ 1 ] = "-";
	ebs_ObjectArr featuresL;
	for( int32 iL = 0; iL < 4; iL++ )
	{
		vpf_RectFeature sL = spotFeature();
		sL.prpTrnFprE = float( iL );
		featuresL.append() = sL;
	}
	fL.featureArrE = featuresL;
	const vpf_LocalDetector readL = fromData< vpf_LocalDetector >( toText( fL ) );
	ASSERT_EQ( readL.nodes(), 3 );
	EXPECT_EQ( std::string( readL.nodeTagsE[ 1 ].cStr() ), "node 2" );
	EXPECT_EQ( readL.thirdLabelsE.size(), 4u );
	// a flat feature arr keeps its features as one collection
	const ebs_ObjectCollection& keptL = static_cast< const ebs_ObjectCollection& >( *readL.featureArrE.ptr() );
	ASSERT_EQ( keptL.size(), 1 );
	const ebs_ObjectCollection& keptFlatL = static_cast< const ebs_ObjectCollection& >( keptL.object( 0 ) );
	ASSERT_EQ( keptFlatL.size(), 3 );
	for( int32 iL = 0; iL < 3; iL++ )
		EXPECT_EQ( static_cast< const vpf_RectFeature& >( keptFlatL.object( iL ) ).prpTrnFprE, float( iL == 0 ? 0 : iL + 1 ) );
	// written out and read again, the filtered detector stays the same
	EXPECT_EQ( toText( fromData< vpf_LocalDetector >( toText( readL ) ) ), toText( readL ) );

	// a feature arr of collections keeps one collection per inner collection; node 2 opens the second
	vpf_LocalDetector nestL = detector();
	nestL.nodeTagsE[ 2 ] = "-";
	ebs_ObjectArr outerL;
	for( int32 hL = 0; hL < 2; hL++ )
	{
		ebs_ObjectArr innerL;
		for( int32 iL = 0; iL < 2; iL++ )
		{
			vpf_RectFeature sL = spotFeature();
			sL.prpTrnFprE = float( 2 * hL + iL );
			innerL.append() = sL;
		}
		outerL.append() = innerL;
	}
	nestL.featureArrE = outerL;
	const vpf_LocalDetector nestReadL = fromData< vpf_LocalDetector >( toText( nestL ) );
	ASSERT_EQ( nestReadL.nodes(), 3 );
	const ebs_ObjectCollection& innersL = static_cast< const ebs_ObjectCollection& >( *nestReadL.featureArrE.ptr() );
	ASSERT_EQ( innersL.size(), 2 );
	const ebs_ObjectCollection& firstL = static_cast< const ebs_ObjectCollection& >( innersL.object( 0 ) );
	const ebs_ObjectCollection& secondL = static_cast< const ebs_ObjectCollection& >( innersL.object( 1 ) );
	ASSERT_EQ( firstL.size(), 2 );
	ASSERT_EQ( secondL.size(), 1 );
	EXPECT_EQ( static_cast< const vpf_RectFeature& >( secondL.object( 0 ) ).prpTrnFprE, 3.0f );
	// both forms still scan one feature per kept node
	egp_SpatialGraph flatOutL, nestOutL;
	readL.process( spots(), inL, flatOutL );
	expectOnSpots( flatOutL, 0.6f, 0xD );
	nestReadL.process( spots(), inL, nestOutL );
	expectOnSpots( nestOutL, 0.6f, 0xB );
}

TEST_F( VpfLocalTest, StreamFormsOfEveryVersion )
{
	vpf_LocalDetector dL = detector();
	dL.outlierDistanceE = 3.5f;
	dL.minContrastE = 2.0f;
	dL.keepInputNodesE = true;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< vpf_LocalDetector >( toText( dL, tL ), tL ), tL ), toText( dL, tL ) );

	// 1.00: no compact features, no contrast, no ref pose, and the pca map in place of the shape map
	std::string textL = toText( dL );
	textL.replace( textL.find( "1.03" ), 4, "1.00" );
	const size_t shapeL = textL.find( "shape map =" );
	textL.replace( shapeL, textL.find( '\n', shapeL ) - shapeL, "pca map = ebs_ObjectRef to NULL \ndim pca sub space = 0" );
	textL.erase( textL.find( "compact features =" ) );
	const vpf_LocalDetector oldL = fromData< vpf_LocalDetector >( textL );
	EXPECT_FALSE( oldL.compactFeaturesE );
	EXPECT_EQ( oldL.minContrastE, 0.0f );
	EXPECT_EQ( oldL.refPoseE.x, 0.0f );
	EXPECT_EQ( oldL.nodes(), 4 );
	EXPECT_EQ( oldL.outlierDistanceE, 3.5f );

	// a pca map of graph (id 2), mean (516) and eigenvectors (515) becomes an eigen shape map
	ebs_ObjectSet pcaL;
	pcaL.set( 2, square( 0, 0 ) );
	ets_FloatVec avgL;
	for( const auto& pL : kRef )
	{
		avgL.append( pL[ 0 ] );
		avgL.append( pL[ 1 ] );
	}
	pcaL.set( 516, avgL );
	ets_FloatMat matL;
	matL.toIdentity( 8 );
	pcaL.set( 515, matL );
	textL = toText( dL );
	textL.replace( textL.find( "1.03" ), 4, "1.01" );
	const size_t shape2L = textL.find( "shape map =" );
	textL.replace( shape2L, textL.find( '\n', shape2L ) - shape2L, "pca map = ebs_ObjectRef to " + toText( pcaL ) + "\ndim pca sub space = 3" );
	textL.erase( textL.find( "ref pose =" ) );
	const vpf_LocalDetector pcaDetL = fromData< vpf_LocalDetector >( textL );
	ASSERT_FALSE( pcaDetL.shapeMapE.isEmpty() );
	ASSERT_TRUE( pcaDetL.shapeMapE->isKindOf( vpf_classId( vpf_EigenShapeMap_ID ) ) );
	EXPECT_EQ( static_cast< const vpf_EigenShapeMap& >( *pcaDetL.shapeMapE.ptr() ).subDimE, 3 );
	EXPECT_TRUE( pcaDetL.minContrastE == 2.0f );

	// the "scan nodes:" block in place of the counted list
	textL = toText( dL );
	const size_t nodesL = textL.find( "nodes =" );
	const size_t lineEndL = textL.find( '\n', nodesL );
	textL.replace( nodesL, lineEndL - nodesL, "scan nodes:" );
	textL.insert( textL.find( "weighted position =" ), "end_of_nodes\n" );
	EXPECT_EQ( toText( fromData< vpf_LocalDetector >( textL ) ), toText( dL ) );

	// the oldest form: a list of detectors, then the fields they do not carry
	const ebs_ObjectList listL = halves();
	const std::string listTextL = toText( listL ) + "\nweighted position = true\nreset undetected positions = false\nkeep input nodes = true\n"
	                              "compact features = false\nmin contrast = 1.5\nshape map = ebs_ObjectRef to NULL \nref pose = ( 1, 2, 3 )\n";
	const vpf_LocalDetector listDetL = fromData< vpf_LocalDetector >( listTextL );
	EXPECT_EQ( listDetL.nodes(), 4 );
	EXPECT_TRUE( listDetL.weightedPositionE );
	EXPECT_TRUE( listDetL.keepInputNodesE );
	EXPECT_EQ( listDetL.minContrastE, 1.5f );
	EXPECT_EQ( listDetL.refPoseE.z, 3.0f );
	egp_SpatialGraph listOutL;
	listDetL.process( spots(), square( kShiftX + 1.5f, kShiftY - 2.0f ), listOutL );
	expectOnSpots( listOutL, 0.6f );

	// labels that do not fit the nodes, sizes out of range, a foreign object
	vpf_LocalDetector badL = detector();
	badL.scanWidthE = 5000;
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_LocalDetector >( toText( badL, esm_IO_BINARY ), esm_IO_BINARY ); } ), "" );
	badL = detector();
	badL.thirdLabelsE.pop_back();
	EXPECT_NE( errorOf( [ & ] { fromData< vpf_LocalDetector >( toText( badL, esm_IO_BINARY ), esm_IO_BINARY ); } ), "" );
	EXPECT_NE( errorOf( [ & ] { badL = static_cast< const ebs_Object& >( vpf_Sample() ); } ).find( "ebs_Object& vpf_LocalDetector::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_Sample&' into 'vpf_LocalDetector&'" ), std::string::npos );
	vpf_LocalScanner sL;
	sL.patchWidthE = 9;
	EXPECT_EQ( fromData< vpf_LocalScanner >( toText( sL, esm_IO_BINARY ), esm_IO_BINARY ).patchWidthE, 9 );
}
