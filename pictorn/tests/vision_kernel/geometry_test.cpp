// Point clusters: operations, stream forms and the 2-D alignment estimators, checked
// against numpy's least squares and Eigen's similarity fit.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <Eigen/Geometry>

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "ege_Init.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class GeometryTest : public InitAllTest
	{
	};

	// Points keep the order of the list, so the tests can address them by index afterwards.
	ege_Cluster2D cluster( std::initializer_list< std::pair< float, float > > pointsA )
	{
		ege_Cluster2D cL;
		for( auto pL : pointsA ) cL.append( ets_Float2DVec( pL.first, pL.second ) );
		return cL;
	}

	// Applies x' = m11 x + m12 y + tx and y' = m21 x + m22 y + ty to a copy; the cluster passed in
	// stays as it was. near() takes its wanted values in the same order, so a map given here can
	// be handed on unchanged.
	ege_Cluster2D mapped( const ege_Cluster2D& cA, float m11A, float m12A, float m21A, float m22A, float txA, float tyA )
	{
		ege_Cluster2D rL( cA );
		ets_Float2DAlt aL;
		aL.set( ets_Float2DVec( txA, tyA ), ets_Float2DMat( m11A, m12A, m21A, m22A ) );
		rL.map( aL );
		return rL;
	}

	::testing::AssertionResult near( const ets_Float2DAlt& aA, double m11A, double m12A, double m21A, double m22A, double txA, double tyA, double tolA = 1e-4 )
	{
		// The tolerance is absolute near zero and relative for large values: with tolA = 1e-3 a
		// wanted 0 may be off by 0.001, a wanted -7 by 0.008. The first entry out of range ends
		// the loop, but the message prints all six so the whole map can be judged.
		double gotL[ 6 ] = { aA.mat.a11, aA.mat.a12, aA.mat.a21, aA.mat.a22, aA.vec.x, aA.vec.y };
		double wantL[ 6 ] = { m11A, m12A, m21A, m22A, txA, tyA };
		for( int iL = 0; iL < 6; iL++ )
			if( std::fabs( gotL[ iL ] - wantL[ iL ] ) > tolA * ( 1.0 + std::fabs( wantL[ iL ] ) ) )
			{
				char bufL[ 256 ];
				snprintf( bufL, sizeof( bufL ), "got ( %g %g %g %g | %g %g ), want ( %g %g %g %g | %g %g )", gotL[ 0 ], gotL[ 1 ], gotL[ 2 ], gotL[ 3 ], gotL[ 4 ],
				          gotL[ 5 ], m11A, m12A, m21A, m22A, txA, tyA );
				return ::testing::AssertionFailure() << bufL;
			}
		return ::testing::AssertionSuccess();
	}

	const ege_Cluster2D& sample()
	{
		// Built once and shared by the tests as a constant, so a test that needs to change points
		// copies it first. The centroid is ( 1.6, 2.3 ), away from the origin, so an estimator
		// that forgets to centre the points is noticed. AlignmentAgainstReferences relies on there
		// being exactly five points.
		static const ege_Cluster2D sL = cluster( { { 0, 0 }, { 4, 1 }, { 3, 5 }, { -1, 3 }, { 2, 2.5f } } );
		return sL;
	}

	/** the least-squares affine map of p onto q by numpy, as m11 m12 m21 m22 tx ty */
	std::vector< double > numpyAffine( const ege_Cluster2D& pA, const ege_Cluster2D& qA )
	{
		// Declared ahead of the pipe so that it stays in scope until the script's output has been
		// read.
		TempDir dirL;
		std::ostringstream ptsL;
		// One line per pair: x y of p, then x y of q. The loop runs over pA, so qA needs at least
		// as many points. The stream writes six significant digits by default, a rounding that the
		// caller's tolerance of 1e-3 has to absorb.
		for( int32 iL = 0; iL < pA.size(); iL++ ) ptsL << pA[ iL ].x << " " << pA[ iL ].y << " " << qA[ iL ].x << " " << qA[ iL ].y << "\n";
		std::string fileL = dirL.write( "points.txt", ptsL.str() );
		std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_KERNEL_TEST_DIR + "/affine_lstsq.py " + fileL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		std::vector< double > rL;
		// A failure shows as a vector of the wrong length, not as an error. popen starts a shell,
		// so a missing interpreter still yields a pipe, only one without numbers; the caller
		// therefore checks for six values before it uses them.
		if( pipeL == nullptr ) return rL;
		double vL = 0;
		while( fscanf( pipeL, "%lf", &vL ) == 1 ) rL.push_back( vL );
		pclose( pipeL );
		return rL;
	}
}

TEST_F( GeometryTest, ClusterOperations )
{
	ege_Cluster2D cL = cluster( { { 1, 2 }, { 3, 6 } } );
	EXPECT_EQ( cL.center(), ets_Float2DVec( 2, 4 ) );
	// Both points lie sqrt( 1 + 4 ) from the centre ( 2, 4 ), so the spread is sqrt( 5 ) and not
	// the summed distance.
	EXPECT_FLOAT_EQ( cL.spread(), std::sqrt( 5.0f ) );
	EXPECT_EQ( ege_Cluster2D().spread(), 0.0f );
	EXPECT_EQ( cluster( { { 5, 5 } } ).spread(), 0.0f );
	// Without points the box collapses to zeros instead of keeping inverted start values from a
	// min/max search.
	ets_FloatRect emptyL = ege_Cluster2D().boundingBox();
	EXPECT_TRUE( emptyL.vecMin == ets_Float2DVec() && emptyL.vecMax == ets_Float2DVec() );
	// The limits come from different points: x from -2 and 4, y from 3 and 7, so each axis must be
	// searched on its own.
	ets_FloatRect boxL = cluster( { { 1, 7 }, { -2, 3 }, { 4, 5 } } ).boundingBox();
	EXPECT_EQ( boxL.vecMin, ets_Float2DVec( -2, 3 ) );
	EXPECT_EQ( boxL.vecMax, ets_Float2DVec( 4, 7 ) );

	ege_Cluster2D gL;
	// Both ends of the rectangle are included: three columns over a width of 4 give steps of 4 / (
	// 3 - 1 ) = 2, and the last point is the far corner.
	gL.grid( 3, 2, ets_FloatRect( 0, 0, 4, 1 ) );
	ASSERT_EQ( gL.size(), 6 );
	EXPECT_EQ( gL[ 1 ], ets_Float2DVec( 2, 0 ) ); // x fastest
	EXPECT_EQ( gL[ 5 ], ets_Float2DVec( 4, 1 ) );
	// With one point per axis there is no step to divide by; the minimum corner is used. The size
	// of 1 also shows that grid() replaces the earlier six points.
	gL.grid( 1, 1, ets_FloatRect( 3, 4, 9, 9 ) );
	ASSERT_EQ( gL.size(), 1 );
	EXPECT_EQ( gL[ 0 ], ets_Float2DVec( 3, 4 ) );

	// The offset of point 1 from the pivot, ( 2, 4 ), turns into ( -4, 2 ), which gives ( -3, 4 ).
	cL.rotate( float( M_PI / 2 ), ets_Float2DVec( 1, 2 ) );
	EXPECT_TRUE( cL[ 1 ] == ets_Float2DVec( -3, 4 ) );
	// Continues from the rotated state: the offset ( -4, 2 ) doubles to ( -8, 4 ), hence ( -7, 6
	// ).
	cL.scale( 2.0f, ets_Float2DVec( 1, 2 ) );
	EXPECT_TRUE( cL[ 1 ] == ets_Float2DVec( -7, 6 ) );
	cL.append( cL ); // appending itself doubles the points
	EXPECT_EQ( cL.size(), 4 );
	EXPECT_TRUE( cL[ 3 ] == ets_Float2DVec( -7, 6 ) );

	ege_Cluster2D rL;
	// Maps the rectangle onto 8 by 2: x = ( 6 - 2 ) / 4 * 8 = 8 and y = ( 5 - 3 ) / 4 * 2 = 1.
	// invRescale() takes the same rectangle and sizes to undo it.
	rL.rescale( cluster( { { 2, 3 }, { 6, 5 } } ), ets_FloatRect( 2, 3, 6, 7 ), 8.0f, 2.0f );
	EXPECT_EQ( rL[ 1 ], ets_Float2DVec( 8, 1 ) );
	ege_Cluster2D backL;
	backL.invRescale( rL, ets_FloatRect( 2, 3, 6, 7 ), 8.0f, 2.0f );
	EXPECT_EQ( backL[ 1 ], ets_Float2DVec( 6, 5 ) );

	ege_Cluster3D c3L;
	// Going to 3-D fills z with 0, and coming back drops it.
	c3L = cluster( { { 1, 2 } } );
	EXPECT_EQ( c3L[ 0 ], ets_Float3DVec( 1, 2, 0 ) );
	ege_Cluster2D fromL( c3L );
	EXPECT_EQ( fromL[ 0 ], ets_Float2DVec( 1, 2 ) );
	// The generic overload takes every ebs_Object, so a wrong class is only noticed at run time,
	// by this error.
	EXPECT_EQ( errorOf( [ & ] { fromL = ets_FloatRect(); } ),
	           "ert_Error ebs_Object& ege_Cluster2D::operator=( const ebs_Object& objectA ): cannot convert class 'ets_FloatRect&' into 'ege_Cluster2D&'" );
}

TEST_F( GeometryTest, ClusterStreamForms )
{
	ege_Cluster2D cL = cluster( { { 1, 2 }, { 3.5f, 4 } } );
	EXPECT_EQ( toText( cL ), "ege_Cluster2D 1.00 size = 2\n( 1, 2 )\n( 3.5, 4 )\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_TRUE( fromData< ege_Cluster2D >( toText( cL, typeL ), typeL ) == cL );
	// Versions are compared as whole numbers, 1.00 being '100', so 1.01 is the smallest step that
	// must be refused.
	EXPECT_NE( errorOf( [] { fromData< ege_Cluster2D >( "ege_Cluster2D 1.01 size = 0\n" ); } ).find( "is newer than version number '100'" ), std::string::npos );
	std::string hugeL = toText( cL, esm_IO_BINARY );
	// Spoils bytes in the binary form; the reader has to stop with an error instead of working
	// with the damaged value. The offsets depend on the binary layout and must move with it.
	hugeL[ 10 ] = char( 0xFF );
	hugeL[ 11 ] = char( 0xFF );
	hugeL[ 12 ] = char( 0xFF );
	EXPECT_NE( errorOf( [ & ] { fromData< ege_Cluster2D >( hugeL, esm_IO_BINARY ); } ).find( "exceeds the" ), std::string::npos );

	ege_Cluster3D c3L;
	c3L.append( ets_Float3DVec( 1, 2, 3 ) );
	EXPECT_EQ( toText( c3L ), "ege_Cluster3D ege_Object3D version = 1.00 \nversion nr. of ege_Cluster3D = 1.00 \nsize = 1\n( 1, 2, 3 )\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_TRUE( fromData< ege_Cluster3D >( toText( c3L, typeL ), typeL ) == c3L );

	// Two distinct failures: an id that is known by name but cannot be created, and one that is
	// not registered ( 0x300F = 12303 ). The delete would release the object should creation
	// succeed after all.
	EXPECT_EQ( errorOf( [] { delete ege_create( 0x3001 ); } ),
	           "ert_Error ebs_Object* ege_create( uint32 classIdA ): creation of class 'ege_Object2D' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete ege_create( 0x300F ); } ),
	           "ert_Error ebs_Object* ege_create( uint32 classIdA ): cannot create class of type number '12303' class is not registred" );
}

TEST_F( GeometryTest, AlignmentOfFewPoints )
{
	ege_Cluster2D noneL;
	// The empty case is settled before the kind is examined; with one point, an unhandled kind
	// does raise an error, as checked further down.
	for( int kL = 1; kL <= 9; kL++ ) EXPECT_TRUE( near( noneL.alt( noneL, ets_AltType( kL ) ), 1, 0, 0, 1, 0, 0 ) ) << kL; // even unhandled kinds
	ege_Cluster2D oneL = cluster( { { 1, 2 } } );
	ege_Cluster2D otherL = cluster( { { 4, -1 } } );
	// A single pair fixes only the shift ( 4 - 1, -1 - 2 ) = ( 3, -3 ), so the matrix stays the
	// identity for these kinds.
	for( ets_AltType kL : { ets_TRANS, ets_TRANS_SCALE, ets_RIGID, ets_LINEAR, ets_RIGID_MIRROR } )
		EXPECT_TRUE( near( oneL.alt( otherL, kL ), 1, 0, 0, 1, 3, -3 ) ) << kL;
	// two points: the linear fit becomes a rotation with uniform scale
	ege_Cluster2D twoL = cluster( { { 0, 0 }, { 2, 0 } } );
	// The segment grows from length 2 to 4 and makes a quarter turn: ( 2, 0 ) goes to ( 0, 4 ) + (
	// 1, 1 ) = ( 1, 5 ). Two pairs give four equations, enough for a similarity but not for the
	// six unknowns of a linear map.
	ege_Cluster2D turnedL = cluster( { { 1, 1 }, { 1, 5 } } );
	EXPECT_TRUE( near( twoL.alt( turnedL, ets_LINEAR ), 0, -2, 2, 0, 1, 1 ) );
	EXPECT_EQ( errorOf( [ & ] { oneL.alt( otherL, ets_TRANS_SCALE_XYZ ); } ),
	           "ert_Error ets_Float2DAlt ege_Cluster2D::alt( const ege_Cluster2D& clusterA, ets_AltType altTypeA ) const: altType 'ets_TRANS_SCALE_XYZ' is not handled" );
	EXPECT_EQ( errorOf( [ & ] { oneL.alt( twoL, ets_TRANS ); } ),
	           "ert_Error ets_Float2DAlt ege_Cluster2D::alt( const ege_Cluster2D& clusterA, ets_AltType altTypeA ) const: clusterA.size() = '2' differs from size() = '1' " );
	// all points of this cluster equal: the scale of a vanishing spread
	ets_Float2DAlt flatL = cluster( { { 1, 1 }, { 1, 1 }, { 1, 1 } } ).alt( cluster( { { 0, 0 }, { 1, 0 }, { 0, 1 } } ), ets_RIGID );
	// The determinant is the square of the scale, so the scale is beyond 1e9. A NaN would fail
	// this comparison.
	EXPECT_GT( std::fabs( flatL.mat.det() ), 1e18f );
}

TEST_F( GeometryTest, AlignmentKinds )
{
	const ege_Cluster2D& pL = sample();
	// a quarter turn about the centroid: Sxx + Syy vanishes
	ege_Cluster2D quarterL( pL );
	quarterL.rotate( float( M_PI / 2 ), pL.center() );
	ets_Float2DAlt qL = pL.alt( quarterL, ets_RIGID );
	// The translation is compared with itself and so not tested here; the next line covers it by
	// mapping a point.
	EXPECT_TRUE( near( qL, 0, -1, 1, 0, qL.vec.x, qL.vec.y ) );
	EXPECT_TRUE( qL * pL[ 2 ] == quarterL[ 2 ] );

	// identical clusters give the identity for every handled kind
	for( int kL : { 1, 2, 3, 4, 5, 7, 8, 9 } ) EXPECT_TRUE( near( pL.alt( pL, ets_AltType( kL ) ), 1, 0, 0, 1, 0, 0, 1e-3 ) ) << kL;

	// a mirrored copy is matched exactly by the mirror kinds; the rigid kind stays a rotation
	ege_Cluster2D mirrorL = mapped( pL, -1, 0, 0, 1, 3, 0 );
	for( ets_AltType kL : { ets_RIGID_MIRROR, ets_RIGID_MIRROR_L2 } )
	{
		ets_Float2DAlt aL = pL.alt( mirrorL, kL );
		for( int32 iL = 0; iL < pL.size(); iL++ ) EXPECT_TRUE( aL * pL[ iL ] == mirrorL[ iL ] ) << kL << " " << iL;
	}
	EXPECT_GT( pL.alt( mirrorL, ets_RIGID ).mat.det(), 0.0f );

	// a scaled, turned and moved copy: the similarity kinds recover it exactly
	float cL = 1.5f * std::cos( 0.4f ), sL = 1.5f * std::sin( 0.4f );
	ege_Cluster2D simL = mapped( pL, cL, -sL, sL, cL, 2, -7 );
	// ets_TRANS_SCALE is left out because it cannot turn the points.
	for( ets_AltType kL : { ets_RIGID, ets_RIGID_L2, ets_RIGID_MIRROR, ets_RIGID_MIRROR_L2, ets_LINEAR } )
		EXPECT_TRUE( near( pL.alt( simL, kL ), cL, -sL, sL, cL, 2, -7, 1e-3 ) ) << kL;
	EXPECT_TRUE( near( pL.alt( simL, ets_TRANS ), 1, 0, 0, 1, simL.center().x - pL.center().x, simL.center().y - pL.center().y ) );
}

TEST_F( GeometryTest, AlignmentAgainstReferences )
{
	const ege_Cluster2D& pL = sample();
	// noisy targets of a general linear map
	ege_Cluster2D qL = mapped( pL, 1.2f, 0.3f, -0.4f, 0.8f, 5, 1 );
	const float noiseL[ 5 ][ 2 ] = { { 0.1f, -0.05f }, { -0.08f, 0.02f }, { 0.03f, 0.09f }, { -0.04f, -0.07f }, { 0.02f, 0.0f } };
	for( int32 iL = 0; iL < qL.size(); iL++ ) qL[ iL ] += ets_Float2DVec( noiseL[ iL ][ 0 ], noiseL[ iL ][ 1 ] );

	std::vector< double > refL = numpyAffine( pL, qL );
	// Must stop the test here, as the next line reads six entries.
	ASSERT_EQ( refL.size(), 6u ) << "numpy reference failed";
	EXPECT_TRUE( near( pL.alt( qL, ets_LINEAR ), refL[ 0 ], refL[ 1 ], refL[ 2 ], refL[ 3 ], refL[ 4 ], refL[ 5 ], 1e-3 ) );

	// The column count is fixed at compile time, so the size is asserted before the loop fills one
	// column per point.
	Eigen::Matrix< double, 2, 5 > srcL, dstL;
	ASSERT_EQ( pL.size(), 5 );
	for( int32 iL = 0; iL < pL.size(); iL++ )
	{
		srcL( 0, iL ) = pL[ iL ].x;
		srcL( 1, iL ) = pL[ iL ].y;
		dstL( 0, iL ) = qL[ iL ].x;
		dstL( 1, iL ) = qL[ iL ].y;
	}
	// The result is a homogeneous 3x3 matrix with the translation in its last column; the flag
	// asks for a scale as well.
	Eigen::Matrix3d simL = Eigen::umeyama( srcL, dstL, true );
	EXPECT_TRUE( near( pL.alt( qL, ets_RIGID_L2 ), simL( 0, 0 ), simL( 0, 1 ), simL( 1, 0 ), simL( 1, 1 ), simL( 0, 2 ), simL( 1, 2 ), 1e-3 ) );

	// the rigid kind: the least-squares rotation with the ratio of the spreads as scale
	Eigen::Matrix3d rotL = Eigen::umeyama( srcL, dstL, false );
	// This ratio ignores how well the points match, whereas the least-squares scale above depends
	// on the residuals; the two kinds agree only for an exact similarity.
	double scaleL = double( qL.spread() ) / double( pL.spread() );
	ets_Float2DAlt rigidL = pL.alt( qL, ets_RIGID );
	EXPECT_TRUE( near( rigidL, scaleL * rotL( 0, 0 ), scaleL * rotL( 0, 1 ), scaleL * rotL( 1, 0 ), scaleL * rotL( 1, 1 ), rigidL.vec.x, rigidL.vec.y, 1e-3 ) );
	// Stands in for a translation check: the fit has to carry centroid onto centroid.
	ets_Float2DVec movedL = rigidL * pL.center();
	EXPECT_TRUE( movedL == qL.center() );

	// translation plus scale: the spread ratio about the centroids
	ets_Float2DAlt tsL = pL.alt( qL, ets_TRANS_SCALE );
	EXPECT_TRUE( near( tsL, scaleL, 0, 0, scaleL, tsL.vec.x, tsL.vec.y, 1e-4 ) );
	EXPECT_TRUE( tsL * pL.center() == qL.center() );
}
