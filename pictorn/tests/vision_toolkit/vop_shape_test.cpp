// The operator library's eigen-shape map: a shape on the mean maps onto itself in any frame,
// distortions outside the eigen-shapes are removed and those along them kept, model sizes
// are checked when read, and the class is the operator library's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eim_Init.h"
#include "vision_test_util.h"
#include "vop_EigenShapeMap.h"
#include "vop_Init.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	class ShapeMapTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			eim_init();
			vop_init();
		}
	};

	// Five nodes in reference units, used both as the reference graph and as the mean shape. Their
	// centre is (0.6, 21.8) and not the origin, so the map cannot pass by assuming a centred mean.
	const float kRef[ 5 ][ 2 ] = { { -30, 0 }, { 30, 0 }, { 0, 20 }, { -15, 45 }, { 18, 44 } };

	// Node ids equal node indices. The model and the inputs both start from this graph, so their
	// nodes correspond one to one.
	egp_SpatialGraph refGraph()
	{
		egp_SpatialGraph gL;
		gL.setNodeCount( 5 );
		for( int32 iL = 0; iL < 5; iL++ )
		{
			gL.node( iL ).posE = ets_Float3DVec( kRef[ iL ][ 0 ], kRef[ iL ][ 1 ], 0 );
			gL.node( iL ).idE = iL;
		}
		return gL;
	}

	/** the reference shape scaled by 1.5, turned by 20 degrees and moved */
	ets_Float2DVec frame( float xA, float yA )
	{
		// For example node 1 at (30, 0): cL is about 1.410 and sL about 0.513, which gives about
		// (162.3, 95.4).
		const float cL = 1.5f * std::cos( 0.349066f ), sL = 1.5f * std::sin( 0.349066f );
		return ets_Float2DVec( cL * xA - sL * yA + 120.0f, sL * xA + cL * yA + 80.0f );
	}

	// Each row is one eigenvector of ten values, laid out like the mean as x and y of node 0, then
	// of node 1 and so on; y of node 2 is therefore at index 2 * 2 + 1 = 5. Lengths are not
	// checked here, and without rows the model has a mean but no eigen-shapes.
	vop_EigenShapeMap model( const std::vector< std::vector< float > >& rowsA )
	{
		vop_EigenShapeMap mL;
		mL.refGraphE = refGraph();
		for( int32 iL = 0; iL < 5; iL++ )
		{
			mL.avgE.append( kRef[ iL ][ 0 ] );
			mL.avgE.append( kRef[ iL ][ 1 ] );
		}
		for( const auto& rL : rowsA )
		{
			mL.eigenMatE.size( mL.eigenMatE.size() + 1, true );
			for( float fL : rL ) mL.eigenMatE[ mL.eigenMatE.size() - 1 ].append( fL );
		}
		return mL;
	}

	/** the input graph: the reference in the frame, node 2 moved down by dyA */
	egp_SpatialGraph input( float dyA )
	{
		egp_SpatialGraph gL = refGraph();
		for( int32 iL = 0; iL < 5; iL++ )
		{
			// The shift is applied before the frame, so it is turned and scaled with the shape: 6
			// reference units become 9 units in the input.
			const ets_Float2DVec pL = frame( kRef[ iL ][ 0 ], kRef[ iL ][ 1 ] + ( iL == 2 ? dyA : 0.0f ) );
			gL.node( iL ).posE = ets_Float3DVec( pL.x, pL.y, 0 );
		}
		return gL;
	}
}

TEST_F( ShapeMapTest, ShapesOnTheMeanMapOntoThemselvesAndDistortionsFollowTheModel )
{
	// node 2's y as the one eigen-shape
	const std::vector< float > node2yL = { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 };
	// A shape on the mean has no deviation to project, so the result must be the same whatever sub
	// dimension is set.
	for( int32 subDimL : { -1, 0, 1 } )
	{
		vop_EigenShapeMap mL = model( { node2yL } );
		mL.subDimE = subDimL;
		egp_SpatialGraph outL;
		mL.map( input( 0.0f ), outL );
		// The loop below reads nodes 0 to 4, so a wrong count has to end the test here.
		ASSERT_EQ( outL.nodeCount(), 5 );
		for( int32 iL = 0; iL < 5; iL++ )
		{
			const ets_Float2DVec wantL = frame( kRef[ iL ][ 0 ], kRef[ iL ][ 1 ] );
			EXPECT_NEAR( outL.node( iL ).posE.x, wantL.x, 0.05f ) << subDimL << " node " << iL;
			EXPECT_NEAR( outL.node( iL ).posE.y, wantL.y, 0.05f ) << subDimL << " node " << iL;
		}
	}
	// node 2 moved by 6 reference units: without eigen-shapes it goes back towards the mean,
	// with node 2's y as an eigen-shape the move stays
	const ets_Float2DVec meanL = frame( kRef[ 2 ][ 0 ], kRef[ 2 ][ 1 ] );
	const ets_Float2DVec movedL = frame( kRef[ 2 ][ 0 ], kRef[ 2 ][ 1 ] + 6.0f );
	egp_SpatialGraph flatL, keptL;
	model( {} ).map( input( 6.0f ), flatL );
	// subDimE keeps its initial value in both models, so this also relies on that value letting
	// the single eigenvector take effect.
	model( { node2yL } ).map( input( 6.0f ), keptL );
	const auto distL = []( const egp_SpatialGraph& gA, const ets_Float2DVec& pA ) { return std::hypot( gA.node( 2 ).posE.x - pA.x, gA.node( 2 ).posE.y - pA.y ); };
	EXPECT_LT( distL( flatL, meanL ), distL( flatL, movedL ) );
	EXPECT_LT( distL( keptL, movedL ), 1.5f );
	// The mean and the moved position of node 2 lie 9 units apart. The bounds leave room because
	// the frame has to be found from the same distorted nodes, which shifts the fit a little.
	EXPECT_GT( distL( flatL, movedL ), 4.0f );
}

TEST_F( ShapeMapTest, StreamFormSizesAndClass )
{
	vop_EigenShapeMap mL = model( { { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } } );
	mL.subDimE = 1;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The written forms are compared, which covers all that the class writes without listing
		// its members.
		const vop_EigenShapeMap backL = fromData< vop_EigenShapeMap >( toText( mL, tL ), tL );
		EXPECT_EQ( toText( backL, tL ), toText( mL, tL ) );
		EXPECT_EQ( backL.subDimE, 1 );
	}
	const std::string textL = toText( mL );
	// Searching backwards from position 0 can match only at the start, so this tests that the text
	// begins with the class name.
	EXPECT_EQ( textL.rfind( "vop_EigenShapeMap", 0 ), 0u ) << textL.substr( 0, 40 );
	for( const char* labelL : { "ref graph = ", "avg =       ", "eigen mat = ", "sub dim =   1" } ) EXPECT_NE( textL.find( labelL ), std::string::npos ) << labelL;
	vop_EigenShapeMap shortL = mL;
	// Five nodes need ten values. Writing the model does not object to nine; the check belongs to
	// reading, and to map further down, since a model can also be filled by hand.
	shortL.avgE.size( 9 );
	EXPECT_NE( errorOf( [ & ] { fromData< vop_EigenShapeMap >( toText( shortL ) ); } ).find( "the mean shape has 9 values for 5 nodes" ), std::string::npos );
	vop_EigenShapeMap rowL = mL;
	// The short eigenvector goes through the binary form, while the short mean above went through
	// the text form.
	rowL.eigenMatE[ 0 ].size( 4 );
	EXPECT_NE( errorOf( [ & ] { fromData< vop_EigenShapeMap >( toText( rowL, esm_IO_BINARY ), esm_IO_BINARY ); } ).find( "eigenvector 0 has 4 values" ), std::string::npos );
	egp_SpatialGraph outL;
	EXPECT_NE( errorOf( [ & ] { shortL.map( input( 0.0f ), outL ); } ).find( "the mean shape has 9 values" ), std::string::npos );

	// The caller owns the created object and deletes it through the base class.
	ebs_Object* oL = vop_create( vop_EigenShapeMap_ID );
	EXPECT_EQ( std::string( oL->classId().nameE ), "vop_EigenShapeMap" );
	delete oL;
	vop_EigenShapeMap copyL;
	// Both sides are cast to the base class, yet the assignment of the actual class runs, as the
	// message checked below shows by naming it.
	static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( mL );
	EXPECT_EQ( copyL.avgE.size(), 10 );
	// A class of similar name from another library is refused and not converted.
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( copyL ) = vpf_EigenShapeMap(); } ).find( "ebs_Object& vop_EigenShapeMap::operator=( const ebs_Object& objectA ) : cannot convert class 'vpf_EigenShapeMap&' into 'vop_EigenShapeMap&'" ), std::string::npos );
}
