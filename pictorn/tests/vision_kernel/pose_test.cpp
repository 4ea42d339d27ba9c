// Pose estimation from a landmark graph and a 3D reference graph: triangle candidates in
// scaled orthographic projection, the best one or a weighted mean, the least-squares fallback,
// checks and the stream form. Known rotations are recovered and checked against numpy.

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "epi_PoseEst.h"
#include "ets_Shapes.h"
#include "png_sheet.h"
#include "python_oracle.h"
#include "test_graphics.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// The tests centre on one box of eight corners with known ids. They turn it by a known scaled
	// rotation, flatten it into an image graph, hand that to an estimator and compare the returned
	// 3x3 matrix with the rotation that went in. The usual path is referenceBox, rotation,
	// project, estimator, estimate and expectMat, and errors and stream forms start from the same
	// helpers. Image and reference nodes are matched by id, because project reverses their order.
	// Angles are radians inside the helpers and degrees in the case tables.
	class PoseTest : public InitAllTest
	{
	};

	const double DEG = M_PI / 180.0;

	// the corners of a box, not centred, ids 100 + i
	egp_SpatialGraph referenceBox()
	{
		// The id is set after addNode, so the count already includes the new node: the first gets
		// 100 + 1 - 1 = 100. The position shift centres x and y (-20 to 20, -15 to 15) but leaves
		// z running from -5 to 15.
		egp_SpatialGraph gL;
		const float cL[ 8 ][ 3 ] = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 30, 0 }, { 0, 30, 0 }, { 0, 0, 20 }, { 40, 0, 20 }, { 40, 30, 20 }, { 0, 30, 20 } };
		for( const auto& pL : cL )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = 100 + gL.nodeCount() - 1;
			nL.posE = ets_Float3DVec( pL[ 0 ] - 20, pL[ 1 ] - 15, pL[ 2 ] - 5 );
		}
		return gL;
	}

	// Angles are in radians: aA about z, bA about y, cA about x. The scale sA multiplies each
	// element, so every column of the result has length sA, which the scale check in the first
	// test uses.
	ets_Float3DMat rotation( double aA, double bA, double cA, double sA )
	{
		const double ca = std::cos( aA ), sa = std::sin( aA ), cb = std::cos( bA ), sb = std::sin( bA ), cc = std::cos( cA ), sc = std::sin( cA );
		// Rz( a ) Ry( b ) Rx( c )
		return ets_Float3DMat( float( sA * ca * cb ), float( sA * ( ca * sb * sc - sa * cc ) ), float( sA * ( ca * sb * cc + sa * sc ) ),
		                       float( sA * sa * cb ), float( sA * ( sa * sb * sc + ca * cc ) ), float( sA * ( sa * sb * cc - ca * sc ) ),
		                       float( -sA * sb ), float( sA * cb * sc ), float( sA * cb * cc ) );
	}

	// the image graph: the reference projected under the pose, shifted, nodes in another order
	egp_SpatialGraph project( const egp_SpatialGraph& refA, const ets_Float3DMat& poseA )
	{
		egp_SpatialGraph gL;
		// Running backwards makes image node 0 the reference node 7 (id 107). Code that paired the
		// graphs by index instead of by id would then fail the tests.
		for( int32 iL = refA.nodeCount() - 1; iL >= 0; iL-- )
		{
			egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
			nL.idE = refA.node( iL ).idE;
			const ets_Float3DVec pL = poseA * refA.node( iL ).posE;
			// Dropping z makes the projection orthographic. The shift by ( 160, 120 ) moves the
			// box to the middle of the 320 x 240 sheet and gives the estimator a translation that
			// the matrix does not contain.
			nL.posE = ets_Float3DVec( pL.x + 160, pL.y + 120, 0 );
		}
		return gL;
	}

	// vision-pose-<yaw>-<pitch>-<roll>.png: the image graph (green) and the reference re-projected
	// with the estimated pose (red, group bit 0), both with the box edges
	void writePoseSheet( const std::string& nameA, const egp_SpatialGraph& refA, const egp_SpatialGraph& imageA, const ets_Float3DMat& poseA )
	{
		// Both graphs are copied because edges, positions and groups are changed for drawing only.
		egp_SpatialGraph backL = refA, shownL = imageA;
		ets_Float3DVec meanL;
		// This is only the sum of the posed nodes; the division by the node count follows where
		// each node is placed.
		for( int32 iL = 0; iL < refA.nodeCount(); iL++ ) meanL = meanL + poseA * refA.node( iL ).posE;
		const ets_Float3DVec cL = imageA.center( 0xFFFFFFFFu );
		for( int32 iL = 0; iL < refA.nodeCount(); iL++ )
		{
			const ets_Float3DVec pL = poseA * refA.node( iL ).posE;
			// The pose matrix has no translation, so the posed box is moved from its own mean onto
			// the centre of the image graph.
			backL.node( iL ).posE = ets_Float3DVec( pL.x - meanL.x / refA.nodeCount() + cL.x, pL.y - meanL.y / refA.nodeCount() + cL.y, 0 );
			backL.node( iL ).groupBFE = 0x80000001u;
		}
		const int32 edgesL[ 12 ][ 2 ] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
		for( const auto& eL : edgesL )
		{
			// The edge table holds reference indices. They fit backL directly, while shownL has
			// the reversed order and needs its ends looked up by id: corner 0 is id 100, which
			// sits at index 7.
			backL.addEdge( eL[ 0 ], eL[ 1 ] );
			shownL.addEdge( shownL.nodeIndex( 100 + eL[ 0 ] ), shownL.nodeIndex( 100 + eL[ 1 ] ) );
		}
		BitmapGraphics gL( 320, 240 );
		shownL.paint( gL, 0, 0 );
		// Painted second, so that red lies over green where the two boxes coincide; the pixel
		// check below depends on this order.
		backL.paint( gL, 0, 0 );
		EXPECT_TRUE( writePngSheet( gL.bitmap(), nameA ) );
		const ets_Float3DVec& nL = backL.node( 0 ).posE;
		// Adding 0.5 before floor rounds to the nearest pixel, the place where node 0 was drawn.
		EXPECT_EQ( gL.bitmap().pixel( int32( std::floor( nL.x + 0.5 ) ), int32( std::floor( nL.y + 0.5 ) ) ), 0xFF0000u ) << nameA;
	}

	// Each triangle holds three node indices of the reference graph, not ids. An empty list leaves
	// the triangle array empty, which the error test uses.
	epi_PoseEst estimator( const egp_SpatialGraph& refA, std::initializer_list< ets_Int3DVec > trianglesA )
	{
		epi_PoseEst eL;
		eL.refGraphE = refA;
		for( const ets_Int3DVec& tL : trianglesA ) eL.triangleArrE.append( tL );
		return eL;
	}

	// Runs one estimation: the image graph goes in under the same id from which the posed graph is
	// read back, and the matrix is its principalMatE. in() has to come before out(). Errors of the
	// estimator surface inside this call, so errorOf can wrap it.
	ets_Float3DMat estimate( const epi_PoseEst& eA, const egp_SpatialGraph& imageA )
	{
		epi_CommonDCR dL;
		dL.set( epi_MAIN_SPATIAL_GRAPH, imageA );
		dL.approved( true );
		eA.in( dL );
		return eA.out().spatialGraph( epi_MAIN_SPATIAL_GRAPH ).principalMatE;
	}

	// Reads the nine elements through a pointer to a11, which relies on the matrix storing them as
	// consecutive floats. The tolerance is absolute, so callers with a scaled pose enlarge it
	// themselves.
	void expectMat( const ets_Float3DMat& aA, const ets_Float3DMat& bA, double tolA, const std::string& whatA )
	{
		const float* aL = &aA.a11;
		const float* bL = &bA.a11;
		for( int32 kL = 0; kL < 9; kL++ ) EXPECT_NEAR( aL[ kL ], bL[ kL ], tolA ) << whatA << " element " << kL;
	}
}

TEST_F( PoseTest, KnownRotationsComeBackLikeNumpysFit )
{
	const egp_SpatialGraph refL = referenceBox();
	struct Case { double yaw, pitch, roll, scale; };
	const Case casesL[] = { { 30, 0, 0, 1 }, { -30, 20, 0, 1.5 }, { 0, -20, 15, 0.8 }, { 30, 20, -15, 2 }, { -30, -20, 15, 1 } };
	TempDir dirL;
	for( const Case& cL : casesL )
	{
		// The argument order is roll (about z), yaw (about y), pitch (about x), unlike the order
		// of the fields in Case.
		const ets_Float3DMat truthL = rotation( cL.roll * DEG, cL.yaw * DEG, cL.pitch * DEG, cL.scale );
		const egp_SpatialGraph imageL = project( refL, truthL );
		// Both ways of choosing the result run on the same noise-free image, so the single best
		// candidate and the averaged one must meet the same tolerances.
		for( float deviationL : { 0.0f, 0.5f } )
		{
			epi_PoseEst eL = estimator( refL, { { 0, 1, 4 }, { 1, 2, 6 }, { 0, 3, 7 }, { 2, 3, 5 } } );
			eL.maxAvgNodeDeviationE = deviationL;
			const ets_Float3DMat poseL = estimate( eL, imageL );
			const std::string whatL = "yaw " + std::to_string( cL.yaw ) + " pitch " + std::to_string( cL.pitch ) + " roll " +
			                          std::to_string( cL.roll ) + ( deviationL > 0 ? " averaged" : " best" );
			// The elements grow with the scale, and the tolerance with them: at scale 2 it is
			// 4e-3.
			expectMat( poseL, truthL, 2e-3 * cL.scale, whatL );
			// The file name does not contain the deviation, so a sheet from the second run would
			// overwrite the first.
			if( deviationL == 0.0f )
				writePoseSheet( "vision-pose-" + std::to_string( int( cL.yaw ) ) + "-" + std::to_string( int( cL.pitch ) ) + "-" + std::to_string( int( cL.roll ) ) + ".png",
				                refL, imageL, poseL );
			double aL, bL, gL;
			// The angles come back in the order of rotation()'s arguments: roll, yaw, pitch. The
			// matrix passed in still carries its scale, so the result must not depend on it.
			epi_PoseEst::angles( poseL, aL, bL, gL );
			EXPECT_NEAR( aL / DEG, cL.roll, 0.05 ) << whatL;
			EXPECT_NEAR( bL / DEG, cL.yaw, 0.05 ) << whatL;
			EXPECT_NEAR( gL / DEG, cL.pitch, 0.05 ) << whatL;

			// numpy's scaled orthographic least-squares pose of the same points
			const std::string fileL = dirL.file( "pose.txt" );
			std::ofstream outL( fileL );
			// One line per point pair: x y z of the reference and x y of the image node with the
			// same id.
			for( int32 iL = 0; iL < refL.nodeCount(); iL++ )
			{
				const ets_Float3DVec& pL = refL.node( iL ).posE;
				const ets_Float3DVec& qL = imageL.node( imageL.nodeIndex( refL.node( iL ).idE ) ).posE;
				outL << pL.x << " " << pL.y << " " << pL.z << " " << qL.x << " " << qL.y << "\n";
			}
			// Closing flushes the buffered lines; the script runs as another process and would
			// otherwise find a short or empty file.
			outL.close();
			const std::vector< std::vector< double > > rowsL = pythonRows( "pose_ortho.py", fileL );
			// pythonRows returns no rows when the pipe cannot be opened, so the sizes are asserted
			// before any indexing. The one row holds the three angles and the scale.
			ASSERT_EQ( rowsL.size(), 1u );
			ASSERT_EQ( rowsL[ 0 ].size(), 4u );
			EXPECT_NEAR( aL, rowsL[ 0 ][ 0 ], 1e-3 ) << whatL;
			EXPECT_NEAR( bL, rowsL[ 0 ][ 1 ], 1e-3 ) << whatL;
			EXPECT_NEAR( gL, rowsL[ 0 ][ 2 ], 1e-3 ) << whatL;
			// The length of the first column is the scale. For yaw 30 and scale 1 the column is (
			// 0.866, 0, -0.5 ), of length 1.
			const double sL = std::sqrt( double( poseL.a11 ) * poseL.a11 + double( poseL.a21 ) * poseL.a21 + double( poseL.a31 ) * poseL.a31 );
			EXPECT_NEAR( sL, rowsL[ 0 ][ 3 ], 1e-3 * cL.scale ) << whatL;
		}
	}
}

TEST_F( PoseTest, CandidatesFallbackAndAngles )
{
	const egp_SpatialGraph refL = referenceBox();
	// the image equal to the reference's x, y: the identity
	egp_SpatialGraph flatL = refL;
	for( int32 iL = 0; iL < flatL.nodeCount(); iL++ ) flatL.node( iL ).posE.z = 0;
	epi_PoseEst eL = estimator( refL, { { 0, 1, 4 } } );
	expectMat( estimate( eL, flatL ), ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 ), 1e-4, "identity" );
	EXPECT_TRUE( eL.success() );

	// a triangle whose nodes are not selected is not used; with no usable triangle the least squares fit runs
	egp_SpatialGraph imageL = project( refL, rotation( 0.2, 0.3, -0.1, 1.2 ) );
	// The nodes carry 0x80000001 and the select mask below is 0x2. The two share no bit, so no
	// node is selected and the only triangle drops out.
	for( int32 iL = 0; iL < imageL.nodeCount(); iL++ ) imageL.node( iL ).groupBFE = 0x80000001u;
	epi_PoseEst unusedL = estimator( refL, { { 0, 1, 4 } } );
	unusedL.selectGroupMaskE = 0x2u;
	expectMat( estimate( unusedL, imageL ), rotation( 0.2, 0.3, -0.1, 1.2 ), 1e-3, "least squares" );

	// with a deviation limit no noisy candidate is kept: the fallback
	egp_SpatialGraph noisyL = imageL;
	// Image nodes 0 and 5 are ids 107 and 102, so the triangle's own corners 100, 101 and 104 stay
	// exact. The two moves of 40 still average 10 over eight nodes, far above the limit of 1.
	noisyL.node( 0 ).posE.x += 40;
	noisyL.node( 5 ).posE.y -= 40;
	epi_PoseEst strictL = estimator( refL, { { 0, 1, 4 } } );
	strictL.maxAvgNodeDeviationE = 1.0f;
	const ets_Float3DMat fallbackL = estimate( strictL, noisyL );
	// The expected matrix comes from the same noisy image with the triangle deselected, which
	// forces the least-squares fit without any deviation limit.
	epi_PoseEst lsL = estimator( refL, { { 0, 1, 4 } } );
	lsL.selectGroupMaskE = 0x2u;
	expectMat( fallbackL, estimate( lsL, noisyL ), 1e-5, "fallback" );

	// angles of a matrix whose last row ends in zeros
	double aL, bL, gL;
	// With a11 and a21 both zero the first and third angle turn about the same axis and cannot be
	// told apart. The first is expected as 0 and the third takes the whole turn: the equal entries
	// 0.5 and 0.5 give 45 degrees.
	epi_PoseEst::angles( ets_Float3DMat( 0, 0.5f, -1, 0, 0.5f, 0, 1, 0, 0 ), aL, bL, gL );
	EXPECT_EQ( aL, 0.0 );
	EXPECT_DOUBLE_EQ( bL, M_PI / 2 );
	EXPECT_NEAR( gL, M_PI / 4, 1e-6 );

	// all image nodes in one point: a finite pose, never NaN
	egp_SpatialGraph pointL = imageL;
	// With no extent left in the image there is no scale or direction to recover, so only
	// finiteness is checked.
	for( int32 iL = 0; iL < pointL.nodeCount(); iL++ ) pointL.node( iL ).posE = ets_Float3DVec( 5, 5, 0 );
	epi_PoseEst degenerateL = estimator( refL, { { 0, 1, 4 } } );
	const ets_Float3DMat dL = estimate( degenerateL, pointL );
	for( const float* pL = &dL.a11; pL <= &dL.a33; pL++ ) EXPECT_TRUE( std::isfinite( *pL ) );
}

TEST_F( PoseTest, Errors )
{
	const egp_SpatialGraph refL = referenceBox();
	egp_SpatialGraph lineL = refL;
	// From node 0 the differences are ( 40, 0, 0 ) and ( 80, 0, 0 ), which span no plane.
	lineL.node( 2 ).posE = ets_Float3DVec( 60, -15, -5 ); // on the line through nodes 0 and 1
	struct Case { std::function< void() > run; std::string text; };
	const egp_SpatialGraph imageL = project( refL, rotation( 0, 0, 0, 1 ) );
	const Case casesL[] = {
		{ [ & ] { estimate( estimator( lineL, { { 0, 1, 2 } } ), imageL ); },
		  "epi_PosEstCnv::computeFrontalMatrix( ets_Float3DMat&, const ets_Float3DVec&, const ets_Float3DVec& ): cannot compute transformation into image plane because vectors are colinear" },
		{ [ & ] { estimate( estimator( refL, {} ), imageL ); },
		  "void epi_PoseEst::linearRansacInit() const: cannot apply RANSAC algorithm because triangle array is empty" },
		{ [ & ] { epi_PoseEst eL = estimator( refL, { { 0, 1, 4 } } ); eL.poseEstModeE = epi_PoseEstMode( 2 ); estimate( eL, imageL ); },
		  "void epi_PoseEst::inProcess() const: cannot process pose estimation mode '2'" },
		{ [ & ] { estimate( epi_PoseEst(), imageL ); }, "void epi_PoseEst::inProcess() const: no reference graph specified, or file '' not accessible" },
		{ [ & ] { epi_PoseEst eL = estimator( refL, { { 0, 1, 4 } } ); eL.outGraphIdE = epi_TEMP_IMAGE; estimate( eL, imageL ); },
		  "void epi_PoseEst::inProcess() const: cannot write result to graph object of type 'epi_TEMP_IMAGE'" },
	};
	for( const Case& cL : casesL )
	{
		// The text is searched for within the message, so whatever errorOf puts around it does not
		// matter.
		const std::string eL = errorOf( cL.run );
		EXPECT_NE( eL.find( cL.text ), std::string::npos ) << eL;
	}
}

TEST_F( PoseTest, StreamForms )
{
	epi_PoseEst eL = estimator( referenceBox(), { { 0, 1, 4 }, { 1, 2, 6 } } );
	eL.maxAvgNodeDeviationE = 1.5f;
	eL.evaluationGroupMaskE = 0x80000004u;
	const std::string textL = toText( eL );
	EXPECT_NE( textL.find( "epi_PoseEst version =            2.02 \nin graph id =                    epi_MAIN_SPATIAL_GRAPH\n" ), std::string::npos ) << textL;
	// Comparing the text of the re-read object covers each written field at once, for the binary
	// form too. 1.5 is exact in binary, so no digits change on the way.
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } ) EXPECT_EQ( toText( fromData< epi_PoseEst >( toText( eL, tL ), tL ) ), textL ) << tL;
	// 2.01 carries a threshold that is read and dropped
	std::string oldL = textL;
	oldL.replace( oldL.find( "2.02" ), 4, "2.01" );
	// The extra line goes where the older form has it, just before the deviation. If it were not
	// consumed there, the deviation and the triangles after it would be read wrongly, which the
	// two checks below would show.
	oldL.insert( oldL.find( "maximal average node deviation" ), "trafo threshold = 0.25\n" );
	epi_PoseEst backL = fromData< epi_PoseEst >( oldL );
	EXPECT_FLOAT_EQ( backL.maxAvgNodeDeviationE, 1.5f );
	EXPECT_EQ( backL.triangleArrE.size(), 2 );
}
