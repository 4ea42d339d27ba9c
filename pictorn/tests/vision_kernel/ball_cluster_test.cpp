// Ball clusters (points with radii) and arrays of whole clusters: radii following appends,
// assignments, grids and maps, painting, and the stream forms.

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ege_BallCluster.h"
#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "ets_SmallMats.h"
#include "test_graphics.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class BallClusterTest : public InitAllTest
	{
	};

	// Each entry is x, y, radius. The point is appended first, which also creates its radius, and
	// that last radius is then overwritten.
	ege_BallCluster2D balls( std::initializer_list< std::array< float, 3 > > ballsA )
	{
		ege_BallCluster2D bL;
		for( const auto& aL : ballsA )
		{
			bL.append( ets_Float2DVec( aL[ 0 ], aL[ 1 ] ) );
			bL.radiusArrE[ bL.size() - 1 ] = aL[ 2 ];
		}
		return bL;
	}

	// Every call also checks that there is one radius per point. The copy is bounded by the radius
	// array's own size, so a mismatch is reported without reading past its end.
	std::vector< float > radii( const ege_BallCluster2D& bA )
	{
		EXPECT_EQ( bA.radiusArrE.size(), bA.size() ) << "one radius per point";
		return std::vector< float >( bA.radiusArrE.data(), bA.radiusArrE.data() + bA.radiusArrE.size() );
	}

	ege_Cluster2D plain( int32 nA )
	{
		ege_Cluster2D cL;
		for( int32 iL = 0; iL < nA; iL++ ) cL.append( ets_Float2DVec( float( iL ), float( 2 * iL ) ) );
		return cL;
	}
}

TEST_F( BallClusterTest, RadiiFollowAppendsAndAssignments )
{
	// radii survive the storage growth of many appends
	ege_BallCluster2D bL;
	for( int32 iL = 0; iL < 9; iL++ )
	{
		bL.append( ets_Float2DVec( float( iL ), 0 ) );
		// Checked before the slot is written, so a value left over from growing the storage would
		// be noticed.
		EXPECT_EQ( bL.radiusArrE[ iL ], 0.0f ) << "a new point has radius 0";
		bL.radiusArrE[ iL ] = float( iL + 1 );
	}
	EXPECT_EQ( radii( bL ), ( std::vector< float >{ 1, 2, 3, 4, 5, 6, 7, 8, 9 } ) );

	ege_BallCluster2D sL = balls( { { 0, 0, 1.5f }, { 1, 1, 2.5f } } );
	sL.append( balls( { { 5, 5, 7 } } ) );
	sL.append( plain( 2 ) );
	// Appending a cluster to itself reads from the storage that is being extended. The five balls
	// become ten, and point 9 repeats point 4, which is ( 1, 2 ) from plain( 2 ).
	sL.append( sL );
	EXPECT_EQ( radii( sL ), ( std::vector< float >{ 1.5f, 2.5f, 7, 0, 0, 1.5f, 2.5f, 7, 0, 0 } ) );
	EXPECT_EQ( sL[ 9 ].y, 2.0f );

	ege_BallCluster2D aL;
	aL = plain( 3 );
	EXPECT_EQ( radii( aL ), ( std::vector< float >{ 0, 0, 0 } ) );
	// The casts select the assignment between general objects. It has to recognise a ball cluster
	// and take over its radii, whereas a plain cluster, as above, leaves them at 0.
	static_cast< ebs_Object& >( aL ) = static_cast< const ebs_Object& >( sL );
	EXPECT_EQ( radii( aL ), radii( sL ) );
	EXPECT_TRUE( aL == sL );
	aL.radiusArrE[ 0 ] = 99;
	// Since equality looks at the points alone, a test that cares about radii must compare them
	// separately, as the stream test does.
	EXPECT_TRUE( aL == sL ) << "the radii are not compared";
	// Copying a single point brings its radius along.
	aL.copyPoint( 1, balls( { { 3, 4, 8 } } ), 0 );
	EXPECT_EQ( aL.radiusArrE[ 1 ], 8.0f );
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( aL ) = ege_Cluster3D(); } ),
	           "ert_Error ebs_Object& ege_BallCluster2D::operator=( const ebs_Object& objectA ): cannot convert class 'ege_Cluster3D&' into 'ege_BallCluster2D&'" );

	// grids give radius 0 everywhere; clearing removes points and radii
	aL.grid( 2, 2, ets_FloatRect( 0, 0, 10, 10 ) );
	EXPECT_EQ( radii( aL ), ( std::vector< float >{ 0, 0, 0, 0 } ) );
	aL.clear();
	EXPECT_EQ( aL.size(), 0 );
	EXPECT_EQ( aL.radiusArrE.size(), 0 );
}

TEST_F( BallClusterTest, MapsScaleTheRadiiByTheAreaFactor )
{
	const float cL = std::cos( 0.7f ), sL = std::sin( 0.7f );
	struct Case
	{
		const char* name;
		std::function< void( ege_BallCluster2D& ) > apply;
		float factor;
	};
	// Matrix maps use the square root of the absolute determinant, so scale 2 gives sqrt( 4 ) = 2
	// and a mirror gives 1. The two rescales use the mean of the axis factors instead: ( 20 / 10 +
	// 60 / 20 ) / 2 = 2.5, and inversely ( 10 / 20 + 20 / 10 ) / 2 = 1.25. The square root of the
	// product would give about 2.45 and 1.
	const Case casesL[] = {
		{ "rotation", [ & ]( ege_BallCluster2D& bA ) { bA.map( ets_Float2DAlt( ets_Float2DVec( 3, 4 ), ets_Float2DMat( cL, -sL, sL, cL ) ) ); }, 1.0f },
		{ "uniform scale 2", [ & ]( ege_BallCluster2D& bA ) { bA.map( ets_Float2DMat( 2, 0, 0, 2 ) ); }, 2.0f },
		{ "mirror", [ & ]( ege_BallCluster2D& bA ) { bA.map( ets_Float2DMat( -1, 0, 0, 1 ) ); }, 1.0f },
		{ "scale about a centre", [ & ]( ege_BallCluster2D& bA ) { bA.scale( 3.0f ); }, 3.0f },
		{ "rescale", [ & ]( ege_BallCluster2D& bA ) { bA.rescale( ege_Cluster2D( bA ), ets_FloatRect( 0, 0, 10, 20 ), 20, 60 ); }, 2.5f },
		{ "inverse rescale", [ & ]( ege_BallCluster2D& bA ) { bA.invRescale( ege_Cluster2D( bA ), ets_FloatRect( 0, 0, 10, 20 ), 20, 10 ); }, 1.25f },
	};
	for( const Case& kL : casesL )
	{
		// Built anew for each case, so the factors do not multiply up from one case to the next.
		ege_BallCluster2D bL = balls( { { 1, 2, 4 }, { 3, -1, 0.5f } } );
		kL.apply( bL );
		EXPECT_NEAR( bL.radiusArrE[ 0 ], 4.0f * kL.factor, 1e-5 ) << kL.name;
		EXPECT_NEAR( bL.radiusArrE[ 1 ], 0.5f * kL.factor, 1e-5 ) << kL.name;
	}
	// the points move as in a plain cluster
	ege_BallCluster2D bL = balls( { { 1, 2, 4 } } );
	bL.map( ets_Float2DMat( 2, 0, 0, 2 ) );
	EXPECT_EQ( bL[ 0 ], ets_Float2DVec( 2, 4 ) );
}

TEST_F( BallClusterTest, PaintsOneGreenCirclePerPoint )
{
	ShapeLogGraphics gL;
	balls( { { 1.5f, 2.4f, 3.9f }, { -2.5f, 0, 1 } } ).paint( gL, 10, 20 );
	// Positions are rounded after the offset, 10 + 1.5 to 12 and 10 - 2.5 to 8, but radii are cut,
	// 3.9 to 3. The colour is set once for all circles.
	EXPECT_EQ( gL.log(), ( std::vector< std::string >{ "color 0 255 0", "circle 12 22 3", "circle 8 20 1" } ) );
}

TEST_F( BallClusterTest, StreamForms )
{
	const ege_BallCluster2D bL = balls( { { 1, 2, 4 }, { 3, -1, 0.5f } } );
	const std::string textL = toText( bL );
	EXPECT_NE( textL.find( "ege_BallCluster2D version = 1.00 \nradius arr = " ), std::string::npos ) << textL;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ege_BallCluster2D backL = fromData< ege_BallCluster2D >( toText( bL, tL ), tL );
		EXPECT_TRUE( backL == bL );
		EXPECT_EQ( radii( backL ), radii( bL ) );
	}
	// radii that do not match the points are refused
	ege_BallCluster2D badL = bL;
	// The inconsistent cluster can still be written; the count is checked on reading.
	badL.radiusArrE.append( 1.0f );
	EXPECT_NE( errorOf( [ & ] { fromData< ege_BallCluster2D >( toText( badL ) ); } ).find( "3 radii for 2 points" ), std::string::npos );

	// arrays of clusters
	ege_Cluster2DArr emptyL;
	// An empty array has a text form of its own, which must also read back as size 0.
	EXPECT_EQ( toText( emptyL ), "ege_Cluster2DArr ege_Cluster2DArr version = 1.00 \nsize = 0 (  )" );
	EXPECT_EQ( fromData< ege_Cluster2DArr >( toText( emptyL ) ).size(), 0 );
	ege_Cluster2DArr twoL;
	twoL.size( 2 );
	twoL[ 0 ] = plain( 3 );
	twoL[ 1 ] = plain( 1 );
	ege_Cluster3DArr deepL;
	deepL.size( 1 );
	deepL[ 0 ].append( ets_Float3DVec( 1, 2, 3 ) );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_TRUE( fromData< ege_Cluster2DArr >( toText( twoL, tL ), tL ) == twoL ) << tL;
		EXPECT_TRUE( fromData< ege_Cluster3DArr >( toText( deepL, tL ), tL ) == deepL ) << tL;
	}
	ege_Cluster2DArr otherL = twoL;
	// Changing the copy must not reach into twoL. If the clusters were shared, both arrays would
	// change together and still compare equal.
	otherL[ 1 ][ 0 ].x = 5;
	EXPECT_FALSE( otherL == twoL );

	// assignment from an array of the class copies it, clearing empties it
	ege_Cluster2DArr copyL;
	static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( twoL );
	EXPECT_TRUE( copyL == twoL );
	copyL.clear();
	EXPECT_EQ( copyL.size(), 0 );
	// Arrays of 2-D and 3-D clusters do not convert into each other, although the array classes
	// are built alike.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( deepL ); } ),
	           "ert_Error ebs_Object& ege_Cluster2DArr::operator=( const ebs_Object& objectA ): cannot convert class 'ege_Cluster3DArr&' into 'ege_Cluster2DArr&'" );
}
