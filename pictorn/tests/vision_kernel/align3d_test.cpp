// 3-D point cluster alignment and the weak-perspective pose of a model from 2-D points;
// the rigid fit is checked against a numpy Kabsch solution.

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "esm_StreamRef.h"
#include "vision_init_all.h"
#include "python_oracle.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class Align3DTest : public InitAllTest
	{
	};

	typedef Eigen::Matrix3d M3;

	ege_Cluster3D cluster3( std::initializer_list< std::array< float, 3 > > pointsA )
	{
		ege_Cluster3D cL;
		for( auto& pL : pointsA ) cL.append( ets_Float3DVec( pL[ 0 ], pL[ 1 ], pL[ 2 ] ) );
		return cL;
	}

	// Eigen's comma initialiser fills row by row, so the elements are listed as row, then column.
	M3 matOf( const ets_Float3DMat& mA )
	{
		M3 rL;
		rL << mA.a11, mA.a12, mA.a13, mA.a21, mA.a22, mA.a23, mA.a31, mA.a32, mA.a33;
		return rL;
	}

	Eigen::Vector3d vecOf( const ets_Float3DVec& vA ) { return Eigen::Vector3d( vA.x, vA.y, vA.z ); }

	// Maps each point to m * p + t. The arithmetic is done in double and rounded to float once per
	// coordinate, so the tolerances in the tests mostly have to cover float precision.
	ege_Cluster3D transformed( const ege_Cluster3D& cA, const M3& mA, const Eigen::Vector3d& tA )
	{
		ege_Cluster3D rL;
		for( int32 iL = 0; iL < cA.size(); iL++ )
		{
			Eigen::Vector3d qL = mA * vecOf( cA[ iL ] ) + tA;
			rL.append( ets_Float3DVec( float( qL.x() ), float( qL.y() ), float( qL.z() ) ) );
		}
		return rL;
	}

	// The product acts from right to left: the turn about x comes first, then y, then z.
	M3 rotation( double axA, double ayA, double azA )
	{
		return ( Eigen::AngleAxisd( azA, Eigen::Vector3d::UnitZ() ) * Eigen::AngleAxisd( ayA, Eigen::Vector3d::UnitY() ) *
		         Eigen::AngleAxisd( axA, Eigen::Vector3d::UnitX() ) ).toRotationMatrix();
	}

	// Six points that do not share a plane, which the general linear fit needs. The cluster is
	// built on first use and then shared read-only by the tests.
	const ege_Cluster3D& spatialModel()
	{
		static const ege_Cluster3D sL = cluster3( { { 0, 0, 0 }, { 4, 1, -1 }, { 3, 5, 2 }, { -1, 3, 1 }, { 2, 2.5f, -2 }, { 1, -2, 3 } } );
		return sL;
	}

	/** numpy's rotation (row major), scale and translation */
	std::vector< double > numpyKabsch( const ege_Cluster3D& pA, const ege_Cluster3D& qA )
	{
		TempDir dirL;
		std::ostringstream outL;
		// Nine significant digits are enough to restore any float exactly, so numpy fits the same
		// points as the code under test.
		outL.precision( 9 );
		for( int32 iL = 0; iL < pA.size(); iL++ )
			outL << pA[ iL ].x << " " << pA[ iL ].y << " " << pA[ iL ].z << " " << qA[ iL ].x << " " << qA[ iL ].y << " " << qA[ iL ].z << "\n";
		std::string fileL = dirL.write( "points.txt", outL.str() );
		std::vector< std::vector< double > > rowsL = pythonRows( "kabsch.py", fileL );
		// An empty result means that the script produced no row. The caller has to check the
		// length before it indexes.
		return rowsL.empty() ? std::vector< double >() : rowsL[ 0 ];
	}
}

TEST_F( Align3DTest, TwoPointsWithRigidGiveUniformScaleAndShift )
{
	ege_Cluster3D pL = cluster3( { { 0, 0, 0 }, { 1, 2, 2 } } );
	// Two points fix no unique rotation, so the expected matrix is a pure scale of about 0.943
	// even though the segment changes direction. The shift joins the midpoints: ( 5, 6, 4 ) -
	// 0.943 * ( 0.5, 1, 1 ), about ( 4.53, 5.06, 3.06 ).
	ege_Cluster3D qL = cluster3( { { 5, 5, 5 }, { 5, 7, 3 } } );
	ets_Float3DAlt aL = pL.alt( qL, ets_RIGID );
	// |p1 - p0| = 3, |q1 - q0| = sqrt( 8 )
	double sL = std::sqrt( 8.0 ) / 3.0;
	EXPECT_LT( ( matOf( aL.mat ) - sL * M3::Identity() ).cwiseAbs().maxCoeff(), 1e-5 );
	Eigen::Vector3d tL = Eigen::Vector3d( 5, 6, 4 ) - sL * Eigen::Vector3d( 0.5, 1, 1 );
	EXPECT_LT( ( vecOf( aL.vec ) - tL ).norm(), 1e-5 );
}

TEST_F( Align3DTest, MirrorImageWithRigidGivesReflection )
{
	M3 mirrorL = M3::Identity();
	mirrorL( 0, 0 ) = -1;
	ege_Cluster3D qL = transformed( spatialModel(), 1.5 * mirrorL, Eigen::Vector3d( 1, 2, 3 ) );
	ets_Float3DAlt aL = spatialModel().alt( qL, ets_RIGID );
	// The fit keeps the reflection instead of forcing a proper rotation, so the determinant is
	// negative: -1.5^3 = -3.375. Code that uses ets_RIGID therefore cannot assume a positive
	// determinant.
	EXPECT_NEAR( matOf( aL.mat ).determinant(), -1.5 * 1.5 * 1.5, 1e-3 );
	EXPECT_LT( ( matOf( aL.mat ) - 1.5 * mirrorL ).cwiseAbs().maxCoeff(), 1e-4 );
}

TEST_F( Align3DTest, RigidFitsAgreeWithNumpyKabsch )
{
	// The fixed seed repeats the same cases from run to run. The order in which the arguments
	// below draw their numbers is left to the compiler, which does no harm because the reference
	// is computed from the very same points.
	std::mt19937 genL( 21 );
	std::uniform_real_distribution< double > uL( -5.0, 5.0 );
	std::normal_distribution< double > noiseL( 0.0, 0.01 );
	for( int caseL = 0; caseL < 8; caseL++ )
	{
		SCOPED_TRACE( caseL );
		ege_Cluster3D pL;
		// The clusters grow from 5 to 26 points while the scale below runs from 0.5 to 2.6.
		for( int iL = 0; iL < 5 + 3 * caseL; iL++ ) pL.append( ets_Float3DVec( float( uL( genL ) ), float( uL( genL ) ), float( uL( genL ) ) ) );
		M3 rL = rotation( uL( genL ), uL( genL ), uL( genL ) );
		double sL = 0.5 + 0.3 * caseL;
		ege_Cluster3D qL = transformed( pL, sL * rL, Eigen::Vector3d( uL( genL ), uL( genL ), uL( genL ) ) );
		// Odd cases get noise on the target. Their best fit is then no longer exactly the
		// transform that was put in, so they are compared with numpy alone; the even cases are
		// also held against the known scale and rotation.
		if( caseL % 2 == 1 )
			for( int32 iL = 0; iL < qL.size(); iL++ ) qL[ iL ] += ets_Float3DVec( float( noiseL( genL ) ), float( noiseL( genL ) ), float( noiseL( genL ) ) );
		std::vector< double > refL = numpyKabsch( pL, qL );
		// Nine rotation elements, one scale and three shifts. The assertion ends the test before a
		// short or empty answer is indexed.
		ASSERT_EQ( refL.size(), 13u );
		M3 refRL;
		refRL << refL[ 0 ], refL[ 1 ], refL[ 2 ], refL[ 3 ], refL[ 4 ], refL[ 5 ], refL[ 6 ], refL[ 7 ], refL[ 8 ];
		ets_Float3DAlt aL = pL.alt( qL, ets_RIGID );
		// The tolerance grows with the scale, so that large and small fits are judged by the same
		// relative error.
		EXPECT_LT( ( matOf( aL.mat ) - refL[ 9 ] * refRL ).cwiseAbs().maxCoeff(), 2e-4 * refL[ 9 ] );
		EXPECT_LT( ( vecOf( aL.vec ) - Eigen::Vector3d( refL[ 10 ], refL[ 11 ], refL[ 12 ] ) ).norm(), 2e-3 );
		if( caseL % 2 == 0 ) { EXPECT_LT( ( matOf( aL.mat ) - sL * rL ).cwiseAbs().maxCoeff(), 1e-4 * sL ); }
	}
}

TEST_F( Align3DTest, LinearFitOfPlanarPointsFallsBackToScale )
{
	// All points have z = 0, so nothing determines how the z axis should be mapped and a general
	// matrix cannot be solved for.
	ege_Cluster3D pL = cluster3( { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 }, { 2, 2, 0 }, { 1, 3, 0 } } );
	ege_Cluster3D qL = transformed( pL, 2.0 * M3::Identity(), Eigen::Vector3d( 1, 1, 1 ) );
	testing::internal::CaptureStdout();
	ets_Float3DAlt aL = pL.alt( qL, ets_LINEAR );
	// Text still waiting in the library's own stream would miss the capture, so it is flushed
	// before the captured output is fetched.
	esm_stdOut.flush();
	EXPECT_EQ( testing::internal::GetCapturedStdout(), "no success\n" );
	EXPECT_LT( ( matOf( aL.mat ) - 2.0 * M3::Identity() ).cwiseAbs().maxCoeff(), 1e-5 );
	Eigen::Vector3d cL = vecOf( pL.center() ), dL = vecOf( qL.center() );
	// The fallback still joins the centres: the shift is the target centre minus twice the source
	// centre.
	EXPECT_LT( ( vecOf( aL.vec ) - ( dL - 2.0 * cL ) ).norm(), 1e-5 );

	// with spread along all axes the linear fit recovers a general matrix
	M3 gL;
	gL << 1, 0.5, 0, -0.2, 2, 0.3, 0.1, 0, 0.7;
	ege_Cluster3D q2L = transformed( spatialModel(), gL, Eigen::Vector3d( 3, -1, 2 ) );
	ets_Float3DAlt a2L = spatialModel().alt( q2L, ets_LINEAR );
	EXPECT_LT( ( matOf( a2L.mat ) - gL ).cwiseAbs().maxCoeff(), 1e-4 );
	EXPECT_LT( ( vecOf( a2L.vec ) - Eigen::Vector3d( 3, -1, 2 ) ).norm(), 1e-4 );
}

TEST_F( Align3DTest, KindsPerAxisAndErrors )
{
	M3 dL = Eigen::Vector3d( 2, 3, 4 ).asDiagonal();
	Eigen::Vector3d cL = vecOf( spatialModel().center() );
	// The shift c - D * c leaves the centre where it is, so the points are stretched about their
	// own centroid by 2, 3 and 4.
	ege_Cluster3D qL = transformed( spatialModel(), dL, cL - dL * cL );
	ets_Float3DAlt aL = spatialModel().alt( qL, ets_TRANS_SCALE_XYZ );
	EXPECT_LT( ( matOf( aL.mat ) - dL ).cwiseAbs().maxCoeff(), 1e-5 );
	EXPECT_LT( ( vecOf( aL.vec ) - ( cL - dL * cL ) ).norm(), 1e-4 );

	ets_Float3DAlt tL = spatialModel().alt( qL, ets_TRANS );
	EXPECT_LT( ( matOf( tL.mat ) - M3::Identity() ).norm(), 1e-9 );
	// The identity kind ignores the target and returns a zero shift.
	EXPECT_EQ( spatialModel().alt( qL, ets_IDENTITY ).vec, ets_Float3DVec() );
	// one point: the linear kind falls to a translation
	ets_Float3DAlt oneL = cluster3( { { 1, 1, 1 } } ).alt( cluster3( { { 2, 3, 4 } } ), ets_LINEAR );
	// The shift is the plain difference ( 2, 3, 4 ) - ( 1, 1, 1 ), with the matrix left at
	// identity.
	EXPECT_EQ( oneL.vec, ets_Float3DVec( 1, 2, 3 ) );
	EXPECT_EQ( oneL.mat.a11, 1.0f );

	EXPECT_EQ( errorOf( [] { spatialModel().alt( cluster3( { { 1, 1, 1 } } ), ets_RIGID ); } ),
	           "ert_Error ets_Float3DAlt ege_Cluster3D::alt( const ege_Cluster3D& clusterA, ets_AltType altTypeA ) const: clusterA.size() = '1' differs from size() = '6' " );
	// The mirror kind is rejected by name, even for two identical clusters.
	EXPECT_EQ( errorOf( [] { spatialModel().alt( spatialModel(), ets_RIGID_MIRROR ); } ),
	           "ert_Error ets_Float3DAlt ege_Cluster3D::alt( const ege_Cluster3D& clusterA, ets_AltType altTypeA ) const: altType 'ets_RIGID_MIRROR' is not handled" );
}

TEST_F( Align3DTest, PoseFromImagePoints )
{
	// a planar model onto its own x, y: identity
	ege_Cluster3D flatL = cluster3( { { 0, 0, 0 }, { 4, 1, 0 }, { 3, 5, 0 }, { -1, 3, 0 } } );
	ets_Float3DAlt idL = ege_rigidAlt( flatL, ege_Cluster2D( flatL ) );
	EXPECT_LT( ( matOf( idL.mat ) - M3::Identity() ).cwiseAbs().maxCoeff(), 1e-5 );
	EXPECT_LT( vecOf( idL.vec ).norm(), 1e-4 );

	// a spatial model turned by 30 degrees about z and scaled by 2
	M3 rL = 2.0 * rotation( 0, 0, M_PI / 6 );
	// The depth of 7 is lost when the points become 2-D, so the test never expects it back.
	// Instead the pose is normalised to depth 0 at the model's centroid.
	Eigen::Vector3d tL( 10, -4, 7 );
	ege_Cluster2D imageL( transformed( spatialModel(), rL, tL ) );
	ets_Float3DAlt aL = ege_rigidAlt( spatialModel(), imageL );
	EXPECT_LT( ( matOf( aL.mat ) - rL ).cwiseAbs().maxCoeff(), 1e-4 );
	EXPECT_NEAR( aL.mat.a33, 2.0, 1e-4 );
	EXPECT_NEAR( aL.mat.a31, 0.0, 1e-5 );
	// depth 0 at the model centroid
	EXPECT_NEAR( ( aL * spatialModel().center() ).z, 0.0, 1e-4 );

	// a tilted pose seen in the image: the first rows are a scaled orthonormal pair
	M3 r2L = 1.7 * rotation( 0.4, -0.3, 1.1 );
	ege_Cluster2D image2L( transformed( spatialModel(), r2L, tL ) );
	ets_Float3DAlt a2L = ege_rigidAlt( spatialModel(), image2L );
	// Only the two rows that produce image x and y are compared with the pose that was put in.
	EXPECT_LT( ( matOf( a2L.mat ).topRows( 2 ) - r2L.topRows( 2 ) ).cwiseAbs().maxCoeff(), 1e-3 );

	// Six model points meet four image points; points are paired by index, so the counts must
	// match.
	EXPECT_EQ( errorOf( [ & ] { ege_rigidAlt( spatialModel(), ege_Cluster2D( flatL ) ); } ),
	           "ert_Error ets_Float3DAlt ege_rigidAlt( const ege_Cluster3D& srcA, const ege_Cluster2D& dstA ):\ncluster-sizes differ" );
}
