// The landmarker in a carrier pipeline: locals searched where the coarse graph predicts them,
// the confidence, the shape fit over the best findings, the normalised work frame, mirrored
// graphs and the stream form.

#include <cmath>
#include <string>
#include <vector>

#include "ebs_Collections.h"
#include "eim_ByteImage.h"
#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "epi_RFLandmarker.h"
#include "erf_DoubleBox.h"
#include "erf_Feature.h"
#include "erf_Init.h"
#include "erf_LocalFeatureSet.h"
#include "ets_Matrices.h"
#include "kernel_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class LandmarkerTest : public InitAllTest
	{
	};

	// ten landmarks, ids 0..9; nodes 0 and 1 lie 15 apart
	egp_SpatialGraph reference()
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < 10; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.posE = ets_Float3DVec( float( 10 + 15 * ( iL % 5 ) ), float( 10 + 20 * ( iL / 5 ) ), 0.0f );
			nL.idE = iL;
		}
		return gL;
	}

	struct Local
	{
		ets_Float2DVec pos;    // reference position
		ets_Float2DVec target; // where its activity peaks in the searched image
		float peak;
	};

	epi_RFLandmarker landmarker( const std::vector< Local >& localsA )
	{
		erf_LocalFeatureSet setL;
		setL.refGraphRefE = reference();
		for( const Local& lL : localsA )
			setL.append( erf_DbfSet(), ets_Float3DVec( lL.pos.x, lL.pos.y, 1.0f ), ets_Float3DVec( 6, 6, 0 ), ets_Float3DVec( 1, 1, 0 ), "local" );
		epi_RFLandmarker mL;
		mL.featureRefE = setL;
		// the held set's locals are replaced in place: a copy would lose the test class
		erf_LocalFeatureSet& heldL = static_cast< erf_LocalFeatureSet& >( *mL.featureRefE.ptr() );
		for( size_t iL = 0; iL < localsA.size(); iL++ )
		{
			ebs_ObjectSet& localL = static_cast< ebs_ObjectSet& >( heldL.localListE.object( int32( iL ) ) );
			localL.set( 0 ).hold( ebs_ObjectPtr( ert_handOver( new TargetLocal( localsA[ iL ].target.x, localsA[ iL ].target.y, localsA[ iL ].peak ) ) ) );
		}
		return mL;
	}

	egp_SpatialGraph shifted( const egp_SpatialGraph& gA, float dxA, float dyA )
	{
		egp_SpatialGraph gL( gA );
		gL.translate( ets_Float3DVec( dxA, dyA, 0.0f ) );
		return gL;
	}

	epi_CommonDCR run( const epi_RFLandmarker& mA, const egp_SpatialGraph& coarseA, int32 wA = 200, int32 hA = 150 )
	{
		eim_ByteImage iL;
		iL.size( wA, hA );
		for( int32 kL = 0; kL < wA * hA; kL++ ) iL.data()[ kL ] = uint8( kL % 251 );
		epi_CommonDCR dcrL;
		iL >> dcrL;
		dcrL.set( epi_MAIN_SPATIAL_GRAPH, coarseA );
		mA.in( dcrL );
		return mA.out();
	}

	// the coarse graph is the reference moved by (40, 30); good locals sit a further (2, 1) off,
	// poor ones elsewhere
	std::vector< Local > locals( const std::vector< float >& peaksA )
	{
		const egp_SpatialGraph rL = reference();
		std::vector< Local > lL;
		for( int32 iL = 0; iL < int32( peaksA.size() ); iL++ )
		{
			const ets_Float3DVec& pL = rL.node( iL ).posE;
			const bool goodL = peaksA[ iL ] > 0.0f;
			lL.push_back( { ets_Float2DVec( pL.x, pL.y ), ets_Float2DVec( pL.x + 40 + ( goodL ? 2.0f : -3.0f ), pL.y + 30 + ( goodL ? 1.0f : 4.0f ) ), peaksA[ iL ] } );
		}
		return lL;
	}
}

TEST_F( LandmarkerTest, ConfidenceAndShapeFitOverTheBestLocals )
{
	struct Case
	{
		const char* name;
		std::vector< float > peaks;
		bool soft;
		float confidence;
	};
	const Case casesL[] = {
		{ "six of ten", { 0.5f, -0.2f, 0.5f, 0.5f, -0.1f, 0.5f, -0.3f, 0.5f, 0.5f, -0.2f }, false, 0.6f },
		// 0.1 counts as 0.99 and 0.5 as 2.0: 0.2 + ((0.99 + 2.0) / 2 - 1) / 10
		{ "soft", { 0.1f, 0.5f, -0.2f, -0.2f, -0.2f, -0.2f, -0.2f, -0.2f, -0.2f, -0.2f }, true, 0.2f + 0.0495f },
		{ "none found", { -0.5f, -0.1f, -0.2f, -0.3f, -0.4f, -0.5f, -0.6f, -0.7f, -0.8f, -0.9f }, false, 0.0f },
	};
	const egp_SpatialGraph refL = reference();
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		epi_RFLandmarker mL = landmarker( locals( cL.peaks ) );
		mL.softConfidenceE = cL.soft;
		epi_CommonDCR outL = run( mL, shifted( refL, 40, 30 ) );
		EXPECT_TRUE( outL.approved() );
		EXPECT_NEAR( outL.confidence(), cL.confidence, 1e-5f );
		// every local reached its peak, so it was searched where the coarse graph put it
		for( size_t iL = 0; iL < cL.peaks.size(); iL++ ) EXPECT_FLOAT_EQ( mL.activities()[ int32( iL ) ], cL.peaks[ iL ] ) << iL;
		const egp_SpatialGraph& rL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		ASSERT_EQ( rL.nodeCount(), 10 );
		if( cL.name == std::string( "six of ten" ) )
		{
			// only the six good findings are fitted: they agree on a shift by (42, 31)
			for( int32 iL = 0; iL < 10; iL++ )
			{
				EXPECT_NEAR( rL.node( iL ).posE.x, refL.node( iL ).posE.x + 42.0f, 1e-3f ) << iL;
				EXPECT_NEAR( rL.node( iL ).posE.y, refL.node( iL ).posE.y + 31.0f, 1e-3f ) << iL;
				EXPECT_EQ( rL.node( iL ).idE, iL );
			}
		}
	}
	// nothing found: the fit still takes the best half (five locals, all at (37, 34) off)
	epi_RFLandmarker mL = landmarker( locals( casesL[ 2 ].peaks ) );
	const epi_CommonDCR outL = run( mL, shifted( refL, 40, 30 ) );
	const egp_SpatialGraph& rL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	EXPECT_NEAR( rL.node( 9 ).posE.x, refL.node( 9 ).posE.x + 37.0f, 1e-3f );
	EXPECT_NEAR( rL.node( 9 ).posE.y, refL.node( 9 ).posE.y + 34.0f, 1e-3f );
}

TEST_F( LandmarkerTest, WithoutShapeFitFindingsBecomeNodes )
{
	std::vector< Local > lL = locals( { 0.5f, 0.5f, -0.2f, 0.5f } );
	lL[ 3 ].pos.x += 2.0f; // lies on no reference node
	lL[ 3 ].target.x += 2.0f;
	epi_RFLandmarker mL = landmarker( lL );
	mL.shapeFitE = false;
	const epi_CommonDCR outL = run( mL, shifted( reference(), 40, 30 ) );
	const egp_SpatialGraph& rL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	ASSERT_EQ( rL.nodeCount(), 3 );
	const int32 idsL[] = { 0, 1, -1 };
	const int32 fromL[] = { 0, 1, 3 };
	for( int32 kL = 0; kL < 3; kL++ )
	{
		EXPECT_EQ( rL.node( kL ).idE, idsL[ kL ] ) << kL;
		EXPECT_FLOAT_EQ( rL.node( kL ).posE.x, lL[ size_t( fromL[ kL ] ) ].target.x ) << kL;
		EXPECT_FLOAT_EQ( rL.node( kL ).posE.y, lL[ size_t( fromL[ kL ] ) ].target.y ) << kL;
	}
}

TEST_F( LandmarkerTest, WorkFrameNormalisesAndMapsBack )
{
	// the reference's eyes are 15 apart; eye distance 30 doubles it into a 160 x 160 work image,
	// centred on (80, 80)
	const egp_SpatialGraph refL = reference();
	const ets_Float3DVec cL = refL.center( 0xFFFFFFFFu );
	std::vector< Local > lL;
	for( int32 iL = 0; iL < 10; iL++ )
	{
		const ets_Float3DVec& pL = refL.node( iL ).posE;
		lL.push_back( { ets_Float2DVec( pL.x, pL.y ), ets_Float2DVec( 80 + 2 * ( pL.x - cL.x ), 80 + 2 * ( pL.y - cL.y ) ), 0.5f } );
	}
	EXPECT_FLOAT_EQ( lL[ 1 ].target.x - lL[ 0 ].target.x, 30.0f );
	epi_RFLandmarker mL = landmarker( lL );
	mL.workWidthE = 160;
	mL.workEyeDistanceE = 30.0f;
	// the carrier's graph: the reference turned by 0.4, scaled by 3 and moved
	egp_SpatialGraph coarseL( refL );
	coarseL.rotateZ( 0.4, cL, refL, 0xFFFFFFFFu );
	coarseL.scale( 3.0f, cL, 0xFFFFFFFFu );
	coarseL.translate( ets_Float3DVec( 120, 90, 0 ) );
	epi_CommonDCR outL = run( mL, coarseL, 400, 300 );
	for( int32 iL = 0; iL < 10; iL++ ) EXPECT_NEAR( mL.activities()[ iL ], 0.5f, 1e-5f ) << iL;
	EXPECT_FLOAT_EQ( outL.confidence(), 1.0f );
	const egp_SpatialGraph& rL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	ASSERT_EQ( rL.nodeCount(), 10 );
	for( int32 iL = 0; iL < 10; iL++ )
	{
		EXPECT_NEAR( rL.node( iL ).posE.x, coarseL.node( iL ).posE.x, 1e-2f ) << iL;
		EXPECT_NEAR( rL.node( iL ).posE.y, coarseL.node( iL ).posE.y, 1e-2f ) << iL;
	}
}

TEST_F( LandmarkerTest, MirroredGraphKeepsAUsableScale )
{
	// the carrier's graph is the reference mirrored left to right: the fit's determinant is negative
	const egp_SpatialGraph refL = reference();
	egp_SpatialGraph coarseL( refL );
	std::vector< Local > lL;
	for( int32 iL = 0; iL < 10; iL++ )
	{
		ets_Float3DVec& pL = coarseL.node( iL ).posE;
		pL.x = 150.0f - pL.x;
		pL.y += 40.0f;
		lL.push_back( { ets_Float2DVec( refL.node( iL ).posE.x, refL.node( iL ).posE.y ), ets_Float2DVec( pL.x, pL.y ), 0.5f } );
	}
	epi_RFLandmarker mL = landmarker( lL );
	mL.outGraphRefE = refL;
	epi_CommonDCR outL = run( mL, coarseL );
	EXPECT_FLOAT_EQ( outL.confidence(), 1.0f );
	for( int32 iL = 0; iL < 10; iL++ ) EXPECT_FLOAT_EQ( mL.activities()[ iL ], 0.5f ) << iL;
	// the output template is carried onto the findings
	const egp_SpatialGraph& rL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
	ASSERT_EQ( rL.nodeCount(), 10 );
	EXPECT_NEAR( rL.node( 4 ).posE.x, coarseL.node( 4 ).posE.x, 1e-3f );
	EXPECT_NEAR( rL.node( 4 ).posE.y, coarseL.node( 4 ).posE.y, 1e-3f );
	EXPECT_FALSE( outL.contains( epi_TOOLKIT_GRAPH ) && outL.spatialGraph( epi_TOOLKIT_GRAPH ).nodeCount() != 10 );
}

TEST_F( LandmarkerTest, ShapeModelKeepsItsLeadingComponents )
{
	// model: the reference graph, a mean shape whose node 3 sits 5 lower, and one component that
	// moves node 3 vertically; the findings agree on a shift of the reference by (42, 31)
	const egp_SpatialGraph refL = reference();
	ets_FloatVec meanL( 20 );
	for( int32 iL = 0; iL < 10; iL++ )
	{
		meanL[ 2 * iL ] = refL.node( iL ).posE.x;
		meanL[ 2 * iL + 1 ] = refL.node( iL ).posE.y + ( iL == 3 ? 5.0f : 0.0f );
	}
	ets_FloatMat bL( 20, 1 );
	bL.fill( 0.0f );
	bL[ 0 ][ 7 ] = 1.0f;
	ebs_ObjectSet modelL;
	modelL.set( 2, refL );
	modelL.set( 0x203, bL );
	modelL.set( 0x204, meanL );
	struct Case
	{
		int32 dim;
		float node3Dy; // node 3 relative to its shifted reference place
	};
	// kept, the component carries the found shape exactly; dropped, the mean shape remains
	for( const Case& cL : { Case{ 6, 0.0f }, Case{ 0, 5.0f } } )
	{
		SCOPED_TRACE( cL.dim );
		epi_RFLandmarker mL = landmarker( locals( std::vector< float >( 10, 0.5f ) ) );
		mL.pcaMapRefE = modelL;
		mL.dimPcaSubSpaceE = cL.dim;
		const epi_CommonDCR outL = run( mL, shifted( refL, 40, 30 ) );
		const egp_SpatialGraph& rL = outL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		ASSERT_EQ( rL.nodeCount(), 10 );
		for( int32 iL = 0; iL < 10; iL++ )
		{
			EXPECT_NEAR( rL.node( iL ).posE.x, refL.node( iL ).posE.x + 42.0f, 1e-3f ) << iL;
			EXPECT_NEAR( rL.node( iL ).posE.y, refL.node( iL ).posE.y + 31.0f + ( iL == 3 ? cL.node3Dy : 0.0f ), 1e-3f ) << iL;
		}
		// switched off, the model is not applied
		mL.shapeCorrectionE = false;
		const epi_CommonDCR offOutL = run( mL, shifted( refL, 40, 30 ) );
		const egp_SpatialGraph& offL = offOutL.spatialGraph( epi_MAIN_SPATIAL_GRAPH );
		EXPECT_NEAR( offL.node( 3 ).posE.y, refL.node( 3 ).posE.y + 31.0f, 1e-3f );
	}
}

TEST_F( LandmarkerTest, StreamFormsAndErrors )
{
	epi_RFLandmarker mL;
	erf_LocalFeatureSet setL;
	setL.refGraphRefE = reference();
	mL.featureRefE = setL;
	mL.dimPcaSubSpaceE = 4;
	mL.sdkGraphRefE = reference();
	mL.workWidthE = 64;
	mL.workEyeDistanceE = 20.5f;
	mL.softConfidenceE = true;
	const std::string textL = toText( mL );
	EXPECT_NE( textL.find( "1.03\nfeature ref = " ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "\nwork width =        64\nwork eye distance = " ), std::string::npos ) << textL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		epi_RFLandmarker backL = fromData< epi_RFLandmarker >( toText( mL, tL ), tL );
		EXPECT_EQ( backL.dimPcaSubSpaceE, 4 );
		EXPECT_EQ( backL.workWidthE, 64 );
		EXPECT_FLOAT_EQ( backL.workEyeDistanceE, 20.5f );
		EXPECT_TRUE( backL.softConfidenceE );
		EXPECT_FALSE( backL.sdkGraphRefE.isEmpty() );
		EXPECT_EQ( toText( backL ), textL );
	}

	// version 1.00 holds the first three items only; the rest take their defaults
	std::string oldL = textL.substr( 0, textL.find( "\nout graph ref" ) ) + "\n";
	oldL.replace( oldL.find( "1.03" ), 4, "1.00" );
	epi_RFLandmarker oldMarkerL = fromData< epi_RFLandmarker >( oldL );
	EXPECT_EQ( oldMarkerL.dimPcaSubSpaceE, 4 );
	EXPECT_EQ( oldMarkerL.workWidthE, -1 );
	EXPECT_FLOAT_EQ( oldMarkerL.workEyeDistanceE, -1.0f );
	EXPECT_FALSE( oldMarkerL.softConfidenceE );
	EXPECT_TRUE( oldMarkerL.sdkGraphRefE.isEmpty() );

	// a shape model whose mean does not have two values per model node is refused at read
	ebs_ObjectSet modelL;
	modelL.set( 2, reference() );
	ets_FloatMat bL( 20, 1 );
	bL.fill( 0.0f );
	modelL.set( 0x203, bL );
	ets_FloatVec meanL( 18 );
	meanL.fill( 0.0f );
	modelL.set( 0x204, meanL );
	epi_RFLandmarker badL = mL;
	badL.pcaMapRefE = modelL;
	EXPECT_NE( errorOf( [ & ] { fromData< epi_RFLandmarker >( toText( badL ) ); } ).find( "mean does not have two values per graph node" ), std::string::npos );

	// assignment takes only a landmarker
	EXPECT_NE( errorOf( [ & ] { mL = static_cast< const ebs_Object& >( ebs_ObjectSet() ); } )
	               .find( "ebs_Object& epi_RFLandmarker::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_ObjectSet&' into 'epi_RFLandmarker&'" ),
	           std::string::npos );
	// a carrier without a graph is reported through in()
	EXPECT_FALSE( errorOf( [ & ] {
		eim_ByteImage iL;
		iL.size( 20, 20 );
		epi_CommonDCR dcrL;
		iL >> dcrL;
		mL.in( dcrL );
	} ).empty() );
}
