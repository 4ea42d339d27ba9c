// The eigen shape map: a hand-built shape model of a square (its size and two deformation
// modes that similarity transforms leave alone); projections with all and with fewer modes, the node set of
// the result, the checks made while reading.

#include <cmath>
#include <functional>
#include <string>

#include "vpf_EigenShapeMap.h"
#include "vpf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class VpfShapeTest : public testing::Test
	{
	protected:
		void SetUp() override { vpf_init(); }
	};

	// the square's corners and two unit modes orthogonal to moves, turns and scaling:
	// stretching x against y, and the symmetric shear
	const float kSquare[ 8 ] = { -1, -1, 1, -1, 1, 1, -1, 1 };
	const float kStretch[ 8 ] = { -1, 1, 1, 1, 1, -1, -1, -1 };
	const float kShear[ 8 ] = { -1, -1, -1, 1, 1, 1, 1, -1 };

	egp_SpatialGraph graphOf( const float* xyA, int32 nA, int32 firstIdA = 0 )
	{
		egp_SpatialGraph gL;
		for( int32 iL = 0; iL < nA; iL++ )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = firstIdA + iL;
			nL.posE = ets_Float3DVec( xyA[ 2 * iL ], xyA[ 2 * iL + 1 ], 0 );
		}
		return gL;
	}

	/** the square deformed by a * stretch + b * shear (unit modes), turned by angleA, scaled and moved */
	std::vector< float > deformed( float aA, float bA, float angleA, float scaleA, float dxA, float dyA )
	{
		const float uL = 1.0f / std::sqrt( 8.0f );
		const float cL = std::cos( angleA ) * scaleA, sL = std::sin( angleA ) * scaleA;
		std::vector< float > outL;
		for( int32 iL = 0; iL < 4; iL++ )
		{
			const float xL = kSquare[ 2 * iL ] + uL * ( aA * kStretch[ 2 * iL ] + bA * kShear[ 2 * iL ] );
			const float yL = kSquare[ 2 * iL + 1 ] + uL * ( aA * kStretch[ 2 * iL + 1 ] + bA * kShear[ 2 * iL + 1 ] );
			outL.push_back( cL * xL - sL * yL + dxA );
			outL.push_back( sL * xL + cL * yL + dyA );
		}
		return outL;
	}

	vpf_EigenShapeMap squareModel( bool fullBasisA )
	{
		vpf_EigenShapeMap mL;
		mL.refGraphE = graphOf( kSquare, 4 );
		for( float vL : kSquare ) mL.avgE.append( vL );
		if( fullBasisA )
			mL.eigenMatE.toIdentity( 8 );
		else
		{
			// the size of the square first, so that the alignment's scale survives the projection
			mL.eigenMatE.size( 8, 3 );
			for( int32 jL = 0; jL < 8; jL++ )
			{
				mL.eigenMatE[ 0 ][ jL ] = kSquare[ jL ] / std::sqrt( 8.0f );
				mL.eigenMatE[ 1 ][ jL ] = kStretch[ jL ] / std::sqrt( 8.0f );
				mL.eigenMatE[ 2 ][ jL ] = kShear[ jL ] / std::sqrt( 8.0f );
			}
		}
		return mL;
	}

	void expectPositions( const egp_SpatialGraph& gA, const std::vector< float >& xyA, float tolA )
	{
		ASSERT_EQ( gA.nodeCount() * 2, int32( xyA.size() ) );
		for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
		{
			EXPECT_NEAR( gA.node( iL ).posE.x, xyA[ size_t( 2 * iL ) ], tolA ) << iL;
			EXPECT_NEAR( gA.node( iL ).posE.y, xyA[ size_t( 2 * iL + 1 ) ], tolA ) << iL;
		}
	}
}

TEST_F( VpfShapeTest, AFullBasisGivesTheInputShapeBack )
{
	const vpf_EigenShapeMap mL = squareModel( true );
	const std::vector< float > inL = deformed( 0.4f, -0.3f, 0.5f, 20.0f, 50.0f, 30.0f );
	egp_SpatialGraph outL;
	mL.map( graphOf( inL.data(), 4 ), outL );
	expectPositions( outL, inL, 1e-3f );
}

TEST_F( VpfShapeTest, OneKeptModeDropsTheOther )
{
	vpf_EigenShapeMap mL = squareModel( false );
	mL.subDimE = 2;
	const std::vector< float > inL = deformed( 0.3f, 0.2f, -0.7f, 15.0f, 40.0f, 60.0f );
	egp_SpatialGraph outL;
	mL.map( graphOf( inL.data(), 4 ), outL );
	expectPositions( outL, deformed( 0.3f, 0.0f, -0.7f, 15.0f, 40.0f, 60.0f ), 1e-3f * 15.0f );
	// with every mode kept the input comes back; a sub dim beyond the modes keeps them all
	for( int32 subL : { -1, 8 } )
	{
		mL.subDimE = subL;
		mL.map( graphOf( inL.data(), 4 ), outL );
		expectPositions( outL, inL, 1e-3f * 15.0f );
	}
}

TEST_F( VpfShapeTest, TheResultHasTheReferenceNodes )
{
	const vpf_EigenShapeMap mL = squareModel( true );
	// ids 0..3 of the square after a foreign node of id 9 and without node 3
	std::vector< float > inL = deformed( 0.0f, 0.0f, 0.2f, 10.0f, 5.0f, 5.0f );
	egp_SpatialGraph gL;
	egp_SpatialNode& fL = static_cast< egp_SpatialNode& >( gL.addNode() );
	fL.idE = 9;
	fL.posE = ets_Float3DVec( 500, 500, 0 );
	for( int32 iL = 0; iL < 3; iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
		nL.idE = iL;
		nL.posE = ets_Float3DVec( inL[ size_t( 2 * iL ) ], inL[ size_t( 2 * iL + 1 ) ], 0 );
	}
	egp_SpatialGraph outL;
	mL.map( gL, outL );
	ASSERT_EQ( outL.nodeCount(), 4 );
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_EQ( outL.node( iL ).idE, iL );
	// the undeformed square is found again, the missing corner included
	expectPositions( outL, inL, 1e-2f );
}

TEST_F( VpfShapeTest, ReadingChecksTheModelDimensions )
{
	vpf_EigenShapeMap mL = squareModel( false );
	mL.subDimE = 3;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( toText( fromData< vpf_EigenShapeMap >( toText( mL, tL ), tL ), tL ), toText( mL, tL ) );
	struct Case
	{
		const char* name;
		std::function< void( vpf_EigenShapeMap& ) > damage;
	} casesL[] = {
		{ "mean shape short", []( vpf_EigenShapeMap& mA ) { mA.avgE.size( 7, true ); } },
		{ "eigenvector long", []( vpf_EigenShapeMap& mA ) { mA.eigenMatE[ 1 ].append( 0.0f ); } },
		{ "a node more in the reference", []( vpf_EigenShapeMap& mA ) { mA.refGraphE.addNode().idE = 4; } },
	};
	for( const Case& cL : casesL )
	{
		vpf_EigenShapeMap dL = mL;
		cL.damage( dL );
		EXPECT_NE( errorOf( [ & ] { fromData< vpf_EigenShapeMap >( toText( dL ) ); } ), "" ) << cL.name;
		egp_SpatialGraph outL;
		EXPECT_NE( errorOf( [ & ] { dL.map( dL.refGraphE, outL ); } ), "" ) << cL.name;
	}
	EXPECT_NE( errorOf( [ & ] { mL = static_cast< const ebs_Object& >( egp_SpatialGraph() ); } ).find( "ebs_Object& vpf_EigenShapeMap::operator=( const ebs_Object& objectA ) : cannot convert class 'egp_SpatialGraph&' into 'vpf_EigenShapeMap&'" ), std::string::npos );
}
