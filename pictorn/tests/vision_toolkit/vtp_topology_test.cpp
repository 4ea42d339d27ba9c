// Face topologies, landmark records and the topology fit: the prior energy and its systems
// against a numpy oracle that builds the normal equations from the energies themselves, scaling
// and turning a model, the record bookkeeping, the shape fits (full and isotropic) against the
// oracle's solves, the rigid fit recovering a known scaled rotation, the head pose, refusals,
// the stream forms and damaged streams. The fitted topology is drawn over the astronaut's face
// (or a plain frame without the sample photos) as a PNG file in the build folder.
#include <gtest/gtest.h>

#include <png.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "astronaut_face.h"
#include "damaged_streams.h"
#include "eim_ColorImages.h"
#include "png_sheet.h"
#include "python_oracle.h"
#include "sample_photo.h"
#include "vision_test_util.h"
#include "vtp_Init.h"
#include "vtp_Mesh.h"
#include "vtp_TopologyFit.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	// vtp_init() runs before the body of each test, so a test can be run alone or in a different
	// order. In a run of the whole suite it is therefore called several times in one process and
	// has to tolerate that.
	class TopologyTest : public testing::Test
	{
	protected:
		void SetUp() override { vtp_init(); }
	};

	/** a face-like mean shape: eyes, nose tip (nearer), mouth corners, chin */
	const float kFace[ 6 ][ 3 ] = { { -30, 0, 0 }, { 30, 0, 0 }, { 0, 25, -18 }, { -18, 45, -4 }, { 18, 45, -4 }, { 0, 70, 2 } };

	/** a topology of the points with ids 10, 11, ...; unit pair precisions, or random
	 *  positive definite ones (A A^T + 0.5 I) from the generator */
	vtp_Topology topology( const float ( *pointsA )[ 3 ], int32 nA, std::mt19937* rngA = nullptr )
	{
		vtp_Topology tL;
		for( int32 iL = 0; iL < nA; iL++ )
		{
			// The ids start at 10, so an id is not mistaken for a node index: code that swaps the
			// two finds no node, or the wrong one.
			tL.idArrE.append( 10 + iL );
			for( int32 cL = 0; cL < 3; cL++ ) tL.posVecE.append( pointsA[ iL ][ cL ] );
		}
		std::uniform_real_distribution< float > uL( -1.0f, 1.0f );
		// One precision per unordered node pair, so n nodes give n(n-1)/2 of them with six floats
		// each. Three nodes have 3 pairs and 18 floats, the count that the stream reader asks for
		// in StreamForms.
		for( int32 pL = 0; pL < nA * ( nA - 1 ) / 2; pL++ )
		{
			// Without a generator both matrices stay the identity, and mL goes into the topology
			// as the unit precision.
			float aL[ 3 ][ 3 ] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
			float mL[ 3 ][ 3 ] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
			if( rngA != nullptr )
			{
				for( auto& rowL : aL )
					for( float& vL : rowL ) vL = uL( *rngA );
				for( int32 rL = 0; rL < 3; rL++ )
					for( int32 cL = 0; cL < 3; cL++ )
					{
						// The 0.5 on the diagonal is added to A A^T, whose eigenvalues are at
						// least 0. The smallest eigenvalue of the sum is then at least 0.5, even
						// for a draw of A that is nearly singular.
						mL[ rL ][ cL ] = rL == cL ? 0.5f : 0.0f;
						for( int32 kL = 0; kL < 3; kL++ ) mL[ rL ][ cL ] += aL[ rL ][ kL ] * aL[ cL ][ kL ];
					}
			}
			// The matrix is symmetric, so its upper triangle, row by row, is enough: 11, 12, 13,
			// 22, 23, 33. Entries 0 and 5 of a pair are thus diagonal elements.
			for( float vL : { mL[ 0 ][ 0 ], mL[ 0 ][ 1 ], mL[ 0 ][ 2 ], mL[ 1 ][ 1 ], mL[ 1 ][ 2 ], mL[ 2 ][ 2 ] } ) tL.precVecE.append( vL );
		}
		return tL;
	}

	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	ets_Float3DVec node( const ets_FloatVec& pA, int32 iA ) { return ets_Float3DVec( pA[ 3 * iA ], pA[ 3 * iA + 1 ], pA[ 3 * iA + 2 ] ); }

	/** the points turned and scaled: k R p + t */
	std::vector< ets_Float3DVec > moved( const vtp_Topology& tA, const ets_Float3DMat& rA, float kA, const ets_Float3DVec& tvA )
	{
		std::vector< ets_Float3DVec > pL;
		for( int32 iL = 0; iL < tA.nodeCount(); iL++ )
		{
			// The order matters: turn, then scale, then shift. Were the shift added before the
			// scaling, the offset would grow by kA as well.
			ets_Float3DVec qL = rA * node( tA.posVecE, iL );
			qL *= kA;
			qL += tvA;
			pL.push_back( qL );
		}
		return pL;
	}

	ets_Float3DMat rotation( float tiltA, float panA, float rollA )
	{
		ets_Float3DMat rL;
		rL.rotation( ets_Float3DVec( tiltA, panA, rollA ) );
		return rL;
	}

	void expectMatNear( const ets_Float3DMat& aA, const ets_Float3DMat& bA, float tolA )
	{
		// Walks all nine elements from a11 onwards, which relies on the matrix keeping them next
		// to each other. A tolerance of 0 asks for equal values.
		const float* pL = &aA.a11;
		const float* qL = &bA.a11;
		for( int32 kL = 0; kL < 9; kL++ ) EXPECT_NEAR( pL[ kL ], qL[ kL ], tolA ) << "element " << kL;
	}

	// Results of one oracle run. The vectors stay empty if the script did not deliver its five
	// rows, so a caller has to check a size before it indexes them.
	struct Oracle
	{
		std::vector< double > precisionMat, precisionVec, fullFit, isotropicFit;
		double error = 0;
	};

	/** the numpy oracle's systems and solves for the topology, a shape and the records */
	Oracle oracle( const vtp_Topology& tA, const ets_FloatVec& shapeA, const vtp_Detection& dA )
	{
		const std::string fileL = testing::TempDir() + "topology_oracle_in.txt";
		{
			// The inner block closes the stream before the script starts. Without it the last rows
			// could still sit in the buffer while Python reads the file.
			std::ofstream outL( fileL );
			// Nine significant digits bring a float back unchanged, so both sides work on the same
			// numbers.
			outL.precision( 9 );
			outL << tA.nodeCount() << "\n";
			for( const ets_FloatVec* vL : { &tA.posVecE, &tA.precVecE, &shapeA } )
			{
				for( int32 kL = 0; kL < vL->size(); kL++ ) outL << ( *vL )[ kL ] << " ";
				// The extra 0 makes a row one value longer than its vector, and keeps it from
				// being blank when the vector is empty.
				outL << "0\n";
			}
			// A node's records lie in one flat vector, five floats apiece: x, y and the precision
			// elements 11, 12, 22. A row in the file is one record led by its node index, so a
			// node with two records gives two rows and a node without records gives none.
			for( int32 iL = 0; iL < dA.nodeCount(); iL++ )
				for( int32 kL = 0; kL + 5 <= dA.records( iL ).size(); kL += 5 )
				{
					outL << iL;
					for( int32 cL = 0; cL < 5; cL++ ) outL << " " << dA.records( iL )[ kL + cL ];
					outL << "\n";
				}
		}
		const std::vector< std::vector< double > > rL = vision_test::pythonRows( "topology_oracle.py", fileL );
		Oracle oL;
		// A failed run comes back as an empty Oracle instead of an error. The size assertion in
		// the calling test then stops it before any index is used.
		if( rL.size() != 5 ) return oL;
		oL.precisionMat = rL[ 0 ];
		oL.precisionVec = rL[ 1 ];
		// An empty error row becomes -1. The caller scales its tolerance by this value, and a
		// negative tolerance cannot be met, so the comparison fails.
		oL.error = rL[ 2 ].empty() ? -1 : rL[ 2 ][ 0 ];
		oL.fullFit = rL[ 3 ];
		oL.isotropicFit = rL[ 4 ];
		return oL;
	}

	using vision_test::writePng;

	void plot( eim_RGBByteImage& imageA, float xA, float yA, ebs_RGBByte colourA )
	{
		const int32 xL = int32( std::lround( xA ) ), yL = int32( std::lround( yA ) );
		// Points are rounded to the nearest pixel, and those outside the image are dropped, so
		// line() and cross() may run over the border without checks of their own.
		if( xL >= 0 && yL >= 0 && xL < imageA.width() && yL < imageA.height() ) imageA.data()[ yL * imageA.width() + xL ] = colourA;
	}

	void line( eim_RGBByteImage& imageA, const ets_Float3DVec& aA, const ets_Float3DVec& bA, ebs_RGBByte colourA )
	{
		// One more step than the whole-pixel length keeps neighbouring points less than a pixel
		// apart, and avoids a division by zero when both ends coincide. A line over (3, 4) has
		// length 5, so 6 steps and 7 points. Depth is ignored.
		const int32 stepsL = 1 + int32( std::hypot( bA.x - aA.x, bA.y - aA.y ) );
		for( int32 sL = 0; sL <= stepsL; sL++ )
		{
			const float tL = float( sL ) / float( stepsL );
			plot( imageA, aA.x + tL * ( bA.x - aA.x ), aA.y + tL * ( bA.y - aA.y ), colourA );
		}
	}

	/** the object of any class read from the text */
	void readAny( const std::string& textA )
	{
		esm_InMemStream inL( textA.data(), int64( textA.size() ), esm_IO_ASCII );
		ebs_ObjectRef refL;
		refL.read( inL );
	}

	void cross( eim_RGBByteImage& imageA, float xA, float yA, int32 halfA, ebs_RGBByte colourA )
	{
		// A half length of 5 draws arms of 11 pixels, centre included.
		for( int32 dL = -halfA; dL <= halfA; dL++ )
		{
			plot( imageA, xA + float( dL ), yA, colourA );
			plot( imageA, xA, yA + float( dL ), colourA );
		}
	}
}

TEST_F( TopologyTest, PriorEnergyAndItsSystemsAgainstTheOracle )
{
	// The topology built here is also what the oracle receives. The comparison therefore holds
	// even where another standard library draws different values from the same seed.
	std::mt19937 rngL( 76 );
	const vtp_Topology tL = topology( kFace, 6, &rngL );
	// the mean shape and any shifted copy of it: only relative positions count
	EXPECT_EQ( tL.error( tL.posVecE ), 0.0f );
	ets_FloatVec shiftedL = tL.posVecE;
	for( int32 iL = 0; iL < 6; iL++ )
	{
		shiftedL[ 3 * iL ] += 7.5f;
		shiftedL[ 3 * iL + 1 ] -= 3.0f;
		shiftedL[ 3 * iL + 2 ] += 11.0f;
	}
	EXPECT_NEAR( tL.error( shiftedL ), 0.0f, 1e-3f );
	// Six nodes need 18 coordinates, so 17 are refused. An empty topology accepts an empty shape
	// and gives an energy of 0.
	EXPECT_NE( errorOf( [ & ] { tL.error( ets_FloatVec( 17 ) ); } ).find( "float vtp_Topology::error( const ets_FloatVec& pA ) const:\npA has incorrect size" ), std::string::npos );
	EXPECT_EQ( vtp_Topology().error( ets_FloatVec() ), 0.0f );

	// a deformed shape and records on five of the six nodes (two on the nose, none on the chin)
	ets_FloatVec shapeL = tL.posVecE;
	std::uniform_real_distribution< float > dL( -4.0f, 4.0f );
	for( int32 kL = 0; kL < shapeL.size(); kL++ ) shapeL[ kL ] += dL( rngL );
	vtp_Detection detL;
	detL.init( tL.idArrE );
	// The arguments are node index, x, y and the precision elements 11, 12, 22. The off-diagonal
	// terms make x and y depend on each other in the full fit.
	detL.add( 0, -28, 2, 2.0f, 0.3f, 1.5f );
	detL.add( 1, 33, -1, 1.0f, 0.0f, 1.0f );
	detL.add( 2, 1, 27, 0.5f, -0.2f, 0.8f );
	detL.add( 2, -1, 24, 3.0f, 0.0f, 3.0f );
	// This record is given by its covariance, which is inverted on entry. The determinant is 0.5 *
	// 0.4 - 0.1 * 0.1 = 0.19, so the stored precision is about 2.105, -0.526, 2.632.
	detL.addCovariance( 3, -20, 44, 0.5f, 0.1f, 0.4f );
	detL.add( 4, 16, 47, 1.0f, 0.5f, 2.0f );

	const Oracle oL = oracle( tL, shapeL, detL );
	// Has to be an assertion that ends the test: the loops below index the oracle's vectors, which
	// are empty if the script failed.
	ASSERT_EQ( oL.precisionMat.size(), 18u * 18u ) << "oracle did not run";
	ets_FloatMat hL;
	tL.precisionMat( hL );
	ASSERT_EQ( hL.height(), 18 );
	ASSERT_EQ( hL.width(), 18 );
	for( int32 rL = 0; rL < 18; rL++ )
		for( int32 cL = 0; cL < 18; cL++ ) EXPECT_NEAR( hL[ rL ][ cL ], oL.precisionMat[ size_t( rL * 18 + cL ) ], 1e-4 ) << rL << ", " << cL;
	ets_FloatVec bL;
	tL.precisionVec( bL );
	ASSERT_EQ( bL.size(), 18 );
	// The tolerance is absolute for entries near 0 and grows with the larger ones, where float
	// rounding grows too.
	for( int32 kL = 0; kL < 18; kL++ ) EXPECT_NEAR( bL[ kL ], oL.precisionVec[ size_t( kL ) ], 2e-3 * ( 1.0 + std::fabs( oL.precisionVec[ size_t( kL ) ] ) ) ) << kL;
	EXPECT_NEAR( tL.error( shapeL ), oL.error, 1e-4 * oL.error );

	// the shape fits solve the oracle's normal equations
	const vtp_TopologyFit fitL;
	ets_FloatVec pL;
	// The value returned is the prior energy of the fitted shape, as the check below shows. The
	// misfit to the records is not part of it, so it tells how far the face was bent, not how well
	// the records were met.
	const float fullL = fitL.fit( tL, detL, pL );
	ASSERT_EQ( pL.size(), 18 );
	for( int32 kL = 0; kL < 18; kL++ ) EXPECT_NEAR( pL[ kL ], oL.fullFit[ size_t( kL ) ], 2e-3 ) << "full fit " << kL;
	EXPECT_NEAR( fullL, tL.error( pL ), 1e-3f * ( 1.0f + fullL ) );
	ets_FloatVec isoL;
	const float isoValueL = fitL.isotropicFit( tL, detL, isoL );
	ASSERT_EQ( isoL.size(), 18 );
	for( int32 kL = 0; kL < 18; kL++ ) EXPECT_NEAR( isoL[ kL ], oL.isotropicFit[ size_t( kL ) ], 2e-3 ) << "isotropic fit " << kL;
	EXPECT_NEAR( isoValueL, tL.error( isoL ), 1e-3f * ( 1.0f + isoValueL ) );
}

TEST_F( TopologyTest, TwoNodeSystemsScaleAndTransform )
{
	// The nodes differ by (3, 4, 0), a distance of 5, so the systems can be worked out by hand.
	const float twoL[ 2 ][ 3 ] = { { 1, 2, 3 }, { 4, 6, 3 } };
	vtp_Topology tL = topology( twoL, 2 );
	ets_FloatMat hL;
	tL.precisionMat( hL );
	// With unit precision the matrix consists of 3 x 3 blocks: the identity on the diagonal and
	// its negative between the two nodes. So [0][0] is 1, [0][3] is -1, and [0][1], which mixes x
	// with y, is 0.
	for( int32 rL = 0; rL < 6; rL++ )
		for( int32 cL = 0; cL < 6; cL++ ) EXPECT_EQ( hL[ rL ][ cL ], rL % 3 != cL % 3 ? 0.0f : ( ( rL < 3 ) == ( cL < 3 ) ? 1.0f : -1.0f ) ) << rL << ", " << cL;
	ets_FloatVec bL;
	tL.precisionVec( bL );
	// The vector is the matrix times the mean shape. Node 0 gets its own position less that of
	// node 1, (1, 2, 3) - (4, 6, 3) = (-3, -4, 0), and node 1 gets the opposite.
	EXPECT_TRUE( bL.isEqual( vec( { -3, -4, 0, 3, 4, 0 } ) ) );
	// Here a pair has one weight shared by x, y and z, so rows and columns stand for nodes and the
	// three coordinates become separate right-hand sides. That is why [0][1] is now -1: it couples
	// node 0 with node 1, no longer x with y.
	tL.isotropicPrecisionMat( hL );
	EXPECT_FLOAT_EQ( hL[ 0 ][ 0 ], 1.0f );
	EXPECT_FLOAT_EQ( hL[ 0 ][ 1 ], -1.0f );
	ets_FloatVec xL, yL, zL;
	tL.isotropicPrecisionVecs( xL, yL, zL );
	EXPECT_FLOAT_EQ( xL[ 1 ], 3.0f );
	EXPECT_FLOAT_EQ( yL[ 0 ], -4.0f );
	EXPECT_FLOAT_EQ( zL[ 1 ], 0.0f );

	// scaled so that the two nodes lie 10 apart (they were 5): positions and precisions follow
	vde_RefDistance refL;
	// The reference names nodes by id, in either order. The factor is 10 / 5 = 2, so y of node 1
	// goes from 6 to 12, while precisions are divided by 2 * 2 and drop from 1 to 0.25. A shape
	// scaled along with the model thus keeps its energy.
	refL.set( 11, 10, 10.0f );
	tL.scale( refL );
	EXPECT_NEAR( ( node( tL.posVecE, 1 ) - node( tL.posVecE, 0 ) ).norm(), 10.0, 1e-5 );
	EXPECT_EQ( tL.error( tL.posVecE ), 0.0f );
	EXPECT_FLOAT_EQ( tL.precVecE[ 0 ], 0.25f );
	EXPECT_FLOAT_EQ( tL.precVecE[ 5 ], 0.25f );
	const egp_SpatialGraph gL = tL.graph();
	ASSERT_EQ( gL.nodeCount(), 2 );
	EXPECT_EQ( gL.node( 1 ).idE, 11 );
	EXPECT_FLOAT_EQ( gL.node( 1 ).posE.y, 12.0f );
	EXPECT_EQ( gL.edgeCount(), 0 );
	// Id 7 is not in the topology, so no distance can be measured and the call is refused.
	refL.set( 10, 7, 10.0f );
	EXPECT_NE( errorOf( [ & ] { tL.scale( refL ); } ).find( "void vtp_Topology::scale( const vde_RefDistance& refDistanceA ):\nrefernce nodes (10,7) not found" ), std::string::npos );

	// a rotation leaves the energy of the correspondingly rotated shape unchanged
	std::mt19937 rngL( 5 );
	// The random precisions matter here. A unit precision looks the same after any rotation, so
	// with it the test would pass even if transform() turned the positions alone.
	vtp_Topology fL = topology( kFace, 6, &rngL );
	ets_FloatVec shapeL = fL.posVecE;
	// A fixed deformation in whole numbers: the offsets run -2, 0, 2, -1, 1 and then repeat.
	for( int32 kL = 0; kL < shapeL.size(); kL++ ) shapeL[ kL ] += float( int32( kL * 7 % 5 ) - 2 );
	const float beforeL = fL.error( shapeL );
	// An energy close to 0 would make the final comparison, whose tolerance is relative to it, say
	// nothing about the rotation.
	ASSERT_GT( beforeL, 1.0f );
	const ets_Float3DMat rL = rotation( 0.3f, -0.5f, 0.2f );
	// Changes the topology in place, so the energy to compare with has to be taken before this
	// line.
	fL.transform( rL );
	ets_FloatVec turnedL = shapeL;
	for( int32 iL = 0; iL < 6; iL++ )
	{
		const ets_Float3DVec qL = rL * node( shapeL, iL );
		turnedL[ 3 * iL ] = qL.x;
		turnedL[ 3 * iL + 1 ] = qL.y;
		turnedL[ 3 * iL + 2 ] = qL.z;
	}
	EXPECT_NEAR( fL.error( turnedL ), beforeL, 1e-4f * beforeL );
}

TEST_F( TopologyTest, DetectionRecords )
{
	ebs_IntArr idsL;
	for( int32 iL : { 4, 7, 9 } ) idsL.append( iL );
	vtp_Detection dL;
	dL.init( idsL );
	// The counters expected after a step: detections counts records, positions counts nodes with
	// at least one record. Two records on node 0 therefore give 2 and 1.
	struct Step
	{
		const char* what;
		std::function< void() > run;
		int32 detections, positions;
	} stepsL[] = {
		{ "two on node 0", [ & ] { dL.add( 0, 1, 2, 1, 0, 1 ); dL.add( 0, 3, 4, 1, 0, 1 ); }, 2, 1 },
		{ "one on node 2", [ & ] { dL.add( 2, 5, 6, 2, 0, 2 ); }, 3, 2 },
		{ "singular covariance", [ & ] { dL.addCovariance( 1, 0, 0, 2, 2, 2 ); }, 3, 2 },
		{ "unknown id removed", [ & ] { dL.remove( 5 ); }, 3, 2 },
		{ "node 0 removed", [ & ] { dL.remove( 4 ); }, 1, 1 },
		{ "covariance diag( 4, 1 )", [ & ] { dL.addCovariance( 1, 8, 9, 4, 0, 1 ); }, 2, 2 },
	};
	// The steps work on the same object and build on each other, so they cannot be reordered. The
	// covariance with 2 * 2 - 2 * 2 = 0 has no inverse and adds nothing. remove() takes an id
	// where add() takes an index: remove( 4 ) empties node 0, both records at once, and the counts
	// fall from 3 and 2 to 1 and 1.
	for( const Step& sL : stepsL )
	{
		sL.run();
		EXPECT_EQ( dL.detectionsE, sL.detections ) << sL.what;
		EXPECT_EQ( dL.positionsE, sL.positions ) << sL.what;
	}
	EXPECT_EQ( dL.records( 0 ).size(), 0 );
	// The covariance diag( 4, 1 ) is stored as its inverse, with 0.25 and 1 on the diagonal.
	EXPECT_TRUE( dL.records( 1 ).isEqual( vec( { 8, 9, 0.25f, 0, 1 } ) ) );
	// a node index outside the records is refused
	EXPECT_NE( errorOf( [ & ] { dL.add( 3, 0, 0, 1, 0, 1 ); } ).find( "node index 3 outside [0, 3)" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { dL.add( -1, 0, 0, 1, 0, 1 ); } ).find( "outside" ), std::string::npos );
	// The two refused calls left the counters as they were.
	EXPECT_EQ( dL.detectionsE, 2 );

	// a 2D map: positions through it, precisions through its inverse (a translation keeps them)
	vtp_Detection mL = dL;
	ets_Float2DAlt altL;
	altL.mat = ets_Float2DMat( 1, 0, 0, 1 );
	altL.vec = ets_Float2DVec( 10, -5 );
	mL.transform( altL );
	EXPECT_TRUE( mL.records( 1 ).isEqual( vec( { 18, 4, 0.25f, 0, 1 } ) ) );
	// A quarter turn with factor 2: (8, 9) goes to (-2 * 9, 2 * 8) = (-18, 16). The covariance
	// diag( 4, 1 ) becomes diag( 4, 16 ), because the axes swap and grow by 2 * 2, so the
	// precisions are 0.25 and 0.0625.
	altL.mat = ets_Float2DMat( 0, -2, 2, 0 );
	altL.vec = ets_Float2DVec( 0, 0 );
	// Starts again from the untouched records, since the first map has already moved mL.
	mL = dL;
	mL.transform( altL );
	EXPECT_TRUE( mL.records( 1 ).isEqual( vec( { -18, 16, 0.25f, 0, 0.0625f } ) ) ) << toText( mL.records( 1 ) );

	// the system terms
	ets_FloatMat hL( 9, 9 );
	// The add methods add to what the matrix or vector holds, so the caller has to size it and set
	// it to zero first.
	hL.fill( 0.0f );
	// Coordinate c of node i sits at row 3 * i + c. Node 1 fills rows 3 and 4, node 2 rows 6 and
	// 7. Row 5 is the depth of node 1, about which a record in the image says nothing, so it stays
	// 0.
	dL.addPrecisionMat( hL );
	EXPECT_FLOAT_EQ( hL[ 3 ][ 3 ], 0.25f );
	EXPECT_FLOAT_EQ( hL[ 4 ][ 4 ], 1.0f );
	EXPECT_FLOAT_EQ( hL[ 6 ][ 6 ], 2.0f );
	EXPECT_EQ( hL[ 5 ][ 5 ], 0.0f );
	ets_FloatVec bL( 9 );
	bL.fill( 0.0f );
	dL.addPrecisionVec( bL );
	// Precision times position: 0.25 * 8 = 2 and 1 * 9 = 9 for node 1, 2 * 5 = 10 and 2 * 6 = 12
	// for node 2.
	EXPECT_TRUE( bL.isEqual( vec( { 0, 0, 0, 2, 9, 0, 10, 12, 0 } ) ) );
	ets_FloatVec xL, yL;
	dL.isotropicVecs( xL, yL );
	// The isotropic weight is the mean of the two diagonal precisions. Node 1 has (0.25 + 1) / 2 =
	// 0.625, which gives 0.625 * 8 = 5 and 0.625 * 9 = 5.625.
	EXPECT_TRUE( xL.isEqual( vec( { 0, 5, 10 } ) ) );
	EXPECT_TRUE( yL.isEqual( vec( { 0, 5.625f, 12 } ) ) );

	// records from a graph: other ids ignored, a deviation of 0 gives zero precision
	egp_SpatialGraph gL;
	// The graph's nodes are matched by id, not by place: its first node has id 9 and ends up in
	// record list 2. Id 8 is unknown to the records, and id 7 has no node in the graph.
	gL.setNodeCount( 3 );
	gL.node( 0 ).idE = 9;
	gL.node( 0 ).posE = ets_Float3DVec( 1, 2, 3 );
	gL.node( 1 ).idE = 8;
	gL.node( 2 ).idE = 4;
	gL.node( 2 ).posE = ets_Float3DVec( 5, 6, 7 );
	vtp_Detection sL;
	// A deviation of 0.5 becomes a precision of 1 / (0.5 * 0.5) = 4 on both axes. The depth of the
	// graph's nodes is dropped.
	sL.set( idsL, gL, 0.5f );
	EXPECT_EQ( sL.detectionsE, 2 );
	EXPECT_TRUE( sL.records( 2 ).isEqual( vec( { 1, 2, 4, 0, 4 } ) ) );
	EXPECT_TRUE( sL.records( 0 ).isEqual( vec( { 5, 6, 4, 0, 4 } ) ) );
	// A second set() replaces the earlier records: list 0 holds five floats again, not ten.
	sL.set( idsL, gL, 0.0f );
	EXPECT_TRUE( sL.records( 0 ).isEqual( vec( { 5, 6, 0, 0, 0 } ) ) );
	// Clears records and counters but keeps the ids, so the object can take new records for the
	// same nodes.
	sL.reset();
	EXPECT_EQ( sL.detectionsE + sL.positionsE + sL.records( 0 ).size(), 0 );
	EXPECT_EQ( sL.idArrE.size(), 3 );
}

TEST_F( TopologyTest, ShapeFitsOnTheMeanAndWithoutRecords )
{
	std::mt19937 rngL( 11 );
	const vtp_Topology tL = topology( kFace, 6, &rngL );
	const vtp_TopologyFit fitL;
	// records on the mean's x and y, one per node, equal precisions: the mean comes back
	vtp_Detection dL;
	dL.init( tL.idArrE );
	for( int32 iL = 0; iL < 6; iL++ ) dL.add( iL, kFace[ iL ][ 0 ], kFace[ iL ][ 1 ], 4, 0, 4 );
	ets_FloatVec pL;
	EXPECT_NEAR( fitL.fit( tL, dL, pL ), 0.0f, 1e-3f );
	// Positions are compared relative to node 0. Depth is not observed, and a shift of the whole
	// shape along it changes neither the prior energy nor the match with the records.
	for( int32 iL = 1; iL < 6; iL++ )
		for( int32 cL = 0; cL < 3; cL++ ) EXPECT_NEAR( pL[ 3 * iL + cL ] - pL[ cL ], kFace[ iL ][ cL ] - kFace[ 0 ][ cL ], 1e-3 ) << iL << " " << cL;

	// no records: the mean shape with node 0 at the origin, from both fits
	vtp_Detection emptyL;
	// Without records nothing ties the shape to a place, and the fits settle this by putting node
	// 0 at the origin. The chin (0, 70, 2) is then expected at (30, 70, 2), because node 0 of the
	// mean lies at (-30, 0, 0).
	emptyL.init( tL.idArrE );
	for( bool isoL : { false, true } )
	{
		const float vL = isoL ? fitL.isotropicFit( tL, emptyL, pL ) : fitL.fit( tL, emptyL, pL );
		EXPECT_NEAR( vL, 0.0f, 1e-3f ) << isoL;
		for( int32 iL = 0; iL < 6; iL++ )
			for( int32 cL = 0; cL < 3; cL++ ) EXPECT_NEAR( pL[ 3 * iL + cL ], kFace[ iL ][ cL ] - kFace[ 0 ][ cL ], 1e-3 ) << isoL << " " << iL << " " << cL;
	}

	// a model without pair precisions cannot be solved: FLT_MAX; the isotropic fit keeps pA
	vtp_Topology flatL = tL;
	// With zero precisions and no records the system matrix is all zeros and has no unique
	// solution. The fits report that through their return value, not as an error, so a caller has
	// to look for FLT_MAX. The size of pA proves nothing: after the failed full fit it is still
	// 18.
	flatL.precVecE.fill( 0.0f );
	ets_FloatVec keptL = vec( { 1, 2, 3 } );
	EXPECT_EQ( fitL.isotropicFit( flatL, emptyL, keptL ), FLT_MAX );
	EXPECT_TRUE( keptL.isEqual( vec( { 1, 2, 3 } ) ) );
	EXPECT_EQ( fitL.fit( flatL, emptyL, pL ), FLT_MAX );
	EXPECT_EQ( pL.size(), 18 );
}

TEST_F( TopologyTest, RigidFitRecoversAScaledRotation )
{
	std::mt19937 rngL( 3 );
	const vtp_Topology tL = topology( kFace, 6, &rngL );
	vtp_TopologyFit fitL;
	fitL.topologyE = tL;
	fitL.rigidIterationsE = 10;
	struct Case
	{
		float tilt, pan, roll, scale;
	} casesL[] = { { 0, 0, 0, 1 }, { 0, 0, 0.3f, 1.5f }, { 0.2f, 0, 0, 1 }, { 0, 0.35f, 0, 1 }, { -0.15f, 0.25f, 0.1f, 0.8f }, { 0.1f, -0.4f, -0.2f, 2.0f } };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( testing::Message() << cL.tilt << " " << cL.pan << " " << cL.roll << " x" << cL.scale );
		const ets_Float3DMat rL = rotation( cL.tilt, cL.pan, cL.roll );
		// The shift by (200, 150) must not show up in the rigid matrix, which holds rotation and
		// scale only.
		const std::vector< ets_Float3DVec > pL = moved( tL, rL, cL.scale, ets_Float3DVec( 200, 150, 0 ) );
		egp_SpatialGraph gL;
		gL.setNodeCount( 6 );
		for( int32 iL = 0; iL < 6; iL++ )
		{
			gL.node( iL ).idE = 10 + iL;
			gL.node( iL ).posE = pL[ size_t( iL ) ];
		}
		ets_Float3DMat expectL = rL;
		expectL *= cL.scale;
		// The tolerance follows the scale, since the elements of the matrix grow with it: 0.02 at
		// scale 1, 0.04 at scale 2.
		expectMatNear( fitL.rigidMat( gL ), expectL, 0.02f * cL.scale );
		// the head pose is the rotation alone
		ets_Float3DMat poseL;
		// The pose is the rigid matrix with its scale divided out by way of the determinant. At
		// scale 0.8 that is 0.512, whose cube root is 0.8 again, so a determinant of 1 is left.
		fitL.process( gL, poseL );
		expectMatNear( poseL, rL, 0.02f );
		EXPECT_NEAR( poseL.det(), 1.0f, 1e-3f );

		// the complete fit puts every node where it was seen and keeps the depth of the turned model
		vtp_Detection dL;
		// A deviation of 0.1 means a precision of 100, strong enough against the prior to hold the
		// nodes within 0.05 of where they were seen.
		dL.set( tL.idArrE, gL, 0.1f );
		ets_Float3DMat rigidL;
		egp_SpatialGraph outL;
		fitL.fit( dL, rigidL, outL );
		expectMatNear( rigidL, expectL, 0.02f * cL.scale );
		ASSERT_EQ( outL.nodeCount(), 6 );
		for( int32 iL = 0; iL < 6; iL++ )
		{
			EXPECT_EQ( outL.node( iL ).idE, 10 + iL );
			EXPECT_NEAR( outL.node( iL ).posE.x, pL[ size_t( iL ) ].x, 0.05f );
			EXPECT_NEAR( outL.node( iL ).posE.y, pL[ size_t( iL ) ].y, 0.05f );
			// Depth comes from the turned model alone and is fixed only up to a common shift,
			// hence the difference to node 0.
			EXPECT_NEAR( outL.node( iL ).posE.z - outL.node( 0 ).posE.z, pL[ size_t( iL ) ].z - pL[ 0 ].z, 0.5f * cL.scale ) << iL;
		}
		EXPECT_TRUE( fitL.workTopologyE.idArrE.isEqual( tL.idArrE ) );
	}

	// zero iterations: the identity
	vtp_Detection dL;
	dL.set( tL.idArrE, tL.graph(), 1.0f );
	// Starts as twice the identity, so the check shows that the call overwrites the matrix even
	// when no iteration runs.
	ets_Float3DMat rigidL( 2, 0, 0, 0, 2, 0, 0, 0, 2 );
	fitL.fit( tL, dL, 0, rigidL );
	expectMatNear( rigidL, ets_Float3DMat( 1, 0, 0, 0, 1, 0, 0, 0, 1 ), 0.0f );
	// twice the model's size: determinant 8, the pose is multiplied by 8^-0.333333
	egp_SpatialGraph bigL = tL.graph();
	for( int32 iL = 0; iL < bigL.nodeCount(); iL++ ) bigL.node( iL ).posE *= 2.0f;
	const ets_Float3DMat rigidBigL = fitL.rigidMat( bigL );
	EXPECT_NEAR( rigidBigL.det(), 8.0f, 0.05f );
	ets_Float3DMat poseL;
	fitL.process( bigL, poseL );
	ets_Float3DMat expectL = rigidBigL;
	// Repeats the exponent -0.333333f, which is not exactly a third, so that the tolerance can
	// stay at 1e-6. In numbers: 8 to this power is about 0.5, which brings diagonal elements of 2
	// back to 1.
	expectL *= float( std::pow( double( rigidBigL.det() ), double( -0.333333f ) ) );
	expectMatNear( poseL, expectL, 1e-6f );
	EXPECT_NEAR( poseL.a11, 1.0f, 1e-3f );
}

TEST_F( TopologyTest, CompleteFitWithTheIsotropicShape )
{
	std::mt19937 rngL( 8 );
	vtp_TopologyFit fitL;
	fitL.topologyE = topology( kFace, 6, &rngL );
	fitL.isotropicFitE = true;
	// topologyE can hold objects of other classes too. The cast is valid because a topology was
	// assigned just above, and the reference is good only as long as that object stays in place.
	const vtp_Topology& tL = static_cast< const vtp_Topology& >( *fitL.topologyE.ptr() );
	// the chin unseen, the rest a turned copy of the model
	const std::vector< ets_Float3DVec > pL = moved( tL, rotation( 0, 0.3f, 0.1f ), 1.2f, ets_Float3DVec( 50, 60, 0 ) );
	vtp_Detection dL;
	dL.init( tL.idArrE );
	for( int32 iL = 0; iL < 5; iL++ ) dL.add( iL, pL[ size_t( iL ) ].x, pL[ size_t( iL ) ].y, 1, 0, 1 );
	ets_Float3DMat rigidL;
	egp_SpatialGraph gL;
	const float valueL = fitL.fit( dL, rigidL, gL );
	// the shape is the isotropic fit of the turned working topology; the rigid part is the same as without the flag
	ets_FloatVec isoL;
	// fit() leaves the turned model in workTopologyE. Running the isotropic fit on it again has to
	// give the same value and shape, so this check must follow the fit and precede any other one
	// on fitL.
	EXPECT_FLOAT_EQ( valueL, fitL.isotropicFit( fitL.workTopologyE, dL, isoL ) );
	for( int32 iL = 0; iL < 6; iL++ )
	{
		EXPECT_FLOAT_EQ( gL.node( iL ).posE.x, isoL[ 3 * iL ] );
		EXPECT_FLOAT_EQ( gL.node( iL ).posE.z, isoL[ 3 * iL + 2 ] );
	}
	vtp_TopologyFit fullL = fitL;
	fullL.isotropicFitE = false;
	ets_Float3DMat rigidFullL;
	egp_SpatialGraph fullGraphL;
	fullL.fit( dL, rigidFullL, fullGraphL );
	// The flag affects only the shape step that comes after the rigid part, so both matrices have
	// to agree to the last bit.
	expectMatNear( rigidFullL, rigidL, 0.0f );
	// the unseen chin lands near where the turned model has it
	EXPECT_NEAR( fullGraphL.node( 5 ).posE.x, pL[ 5 ].x, 0.5f );
	// The chin has no record, so its place comes from the pair precisions that tie it to the five
	// observed nodes.
	EXPECT_NEAR( fullGraphL.node( 5 ).posE.y, pL[ 5 ].y, 0.5f );
}

TEST_F( TopologyTest, Refusals )
{
	const vtp_Topology tL = topology( kFace, 3 );
	vtp_Detection dL;
	dL.init( tL.idArrE );
	vtp_Detection otherL;
	ebs_IntArr swappedL;
	// The same ids in another order. They are compared place by place, because records and nodes
	// are matched by index in the fits.
	for( int32 iL : { 11, 10, 12 } ) swappedL.append( iL );
	otherL.init( swappedL );
	const vtp_TopologyFit fitL;
	vtp_TopologyFit emptyFitL;
	vtp_TopologyFit meshFitL;
	// Two ways to have no usable topology: emptyFitL holds nothing, while meshFitL holds a valid
	// object of another class. Both are refused with the same words.
	meshFitL.topologyE = vtp_Mesh();
	ets_FloatVec pL;
	ets_Float3DMat mL;
	egp_SpatialGraph gL;
	struct Bad
	{
		std::function< void() > run;
		const char* message;
	} badL[] = {
		{ [ & ] { fitL.fit( tL, otherL, pL ); }, "float vtp_TopologyFit::fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA ):\nid arrays do not match" },
		{ [ & ] { fitL.isotropicFit( tL, otherL, pL ); }, "float vtp_TopologyFit::isotropicFit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, ets_FloatVec& pA ):\nid arrays do not match" },
		{ [ & ] { fitL.fit( tL, otherL, 3, mL ); },
		  "float vtp_TopologyFit::fit( const vtp_Topology& topologyA, const vtp_Detection& detectionA, int32 iterationsA, ets_Float3DMat& rigidA ):\nid arrays do not match" },
		{ [ & ] { fitL.fit( vtp_Topology(), vtp_Detection(), pL ); }, ":\nid array is empty" },
		{ [ & ] { emptyFitL.rigidMat( dL ); }, "ets_Float3DMat vtp_TopologyFit::rigidMat( const vtp_Detection& detectionA ) const:\ninvalid topology" },
		{ [ & ] { meshFitL.rigidMat( gL ); }, "ets_Float3DMat vtp_TopologyFit::rigidMat( const egp_SpatialGraph& graphA ) const:\ninvalid topology" },
		{ [ & ] { meshFitL.process( gL, mL ); }, ":\ninvalid topology" },
		{ [ & ] { emptyFitL.fit( dL, mL, gL ); }, "float vtp_TopologyFit::fit( const vtp_Detection& detectionA, ets_Float3DMat& rigidA, egp_SpatialGraph& graphA ):\ninvalid topology" },
		{ [ & ] { vtp_Topology xL; xL = vtp_Mesh(); }, "ebs_Object& vtp_Topology::operator=( const ebs_Object& objectA ) : cannot convert class 'vtp_Mesh&' into 'vtp_Topology&'" },
		{ [ & ] { vtp_Detection xL; xL = tL; }, "ebs_Object& vtp_Detection::operator=( const ebs_Object& objectA ) : cannot convert class 'vtp_Topology&' into 'vtp_Detection&'" },
		{ [ & ] { vtp_TopologyFit xL( tL ); }, "ebs_Object& vtp_TopologyFit::operator=( const ebs_Object& objectA ) : cannot convert class 'vtp_Topology&' into 'vtp_TopologyFit&'" },
	};
	// The message is searched for inside the whole error text, so an entry that starts with a
	// colon leaves open which function raised it.
	for( const Bad& bL : badL )
	{
		const std::string errorL = errorOf( bL.run );
		EXPECT_NE( errorL.find( bL.message ), std::string::npos ) << errorL;
	}
}

TEST_F( TopologyTest, StreamForms )
{
	std::mt19937 rngL( 2 );
	const vtp_Topology tL = topology( kFace, 3, &rngL );
	vtp_Detection dL;
	dL.init( tL.idArrE );
	// Two records, none and one on the three nodes, so the written form includes an empty list as
	// well as a longer one.
	dL.add( 0, 1.5f, 2, 1, 0.25f, 2 );
	dL.add( 0, 3, 4, 1, 0, 1 );
	dL.add( 2, -7, 8, 0.5f, 0, 0.5f );
	vtp_TopologyFit fL;
	fL.topologyE = tL;
	// This value and the two below differ from the defaults 1, 10 and false. A field lost on the
	// way would come back as its default and change the text.
	fL.defaultStdDevE = 2.5f;
	fL.rigidIterationsE = 4;
	fL.isotropicFitE = true;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string tTextL = toText( tL, typeL ), dTextL = toText( dL, typeL ), fTextL = toText( fL, typeL );
		const vtp_Topology rtL = fromData< vtp_Topology >( tTextL, typeL );
		EXPECT_TRUE( rtL == tL );
		const vtp_Detection rdL = fromData< vtp_Detection >( dTextL, typeL );
		EXPECT_TRUE( rdL == dL );
		const vtp_TopologyFit rfL = fromData< vtp_TopologyFit >( fTextL, typeL );
		// The fit is compared through its written form: writing what was read has to give the same
		// text or bytes again.
		EXPECT_EQ( toText( rfL, typeL ), fTextL );
		EXPECT_TRUE( *rfL.topologyE.ptr() == tL );
		EXPECT_EQ( rfL.rigidIterationsE, 4 );
		EXPECT_TRUE( rfL.isotropicFitE );
	}
	// the labels padded to one column
	const std::string textL = toText( dL );
	for( const char* lL : { "\n\tid arr =     ", "\n\tdet arr =    ", "\n\tdetections = 3\n", "\n\tpositions =  2\n" } ) EXPECT_NE( textL.find( lL ), std::string::npos ) << lL << textL;
	const std::string fitTextL = toText( vtp_TopologyFit() );
	for( const char* lL : { "topology =         ", "default std dev =  1\n", "rigid iterations = 10\n", "isotropic fit =    false\n" } )
		EXPECT_NE( fitTextL.find( lL ), std::string::npos ) << lL << fitTextL;
	EXPECT_NE( toText( tL ).find( "\tprec vec = " ), std::string::npos );

	// fields in any order, the missing ones at their defaults; unknown labels and unsound sizes refused
	const vtp_TopologyFit partL = fromData< vtp_TopologyFit >( "vtp_TopologyFit 1.00 {\n rigid iterations = 3\n default std dev = 0.5\n}\n" );
	EXPECT_EQ( partL.rigidIterationsE, 3 );
	EXPECT_EQ( partL.defaultStdDevE, 0.5f );
	EXPECT_TRUE( partL.topologyE.isEmpty() );
	const std::string idsL = toText( tL.idArrE ), posL = toText( tL.posVecE ), precL = toText( tL.precVecE );
	// The precisions come first here, before the ids that determine how many are needed. The sizes
	// can therefore be checked only once all fields have been read.
	const vtp_Topology orderedL = fromData< vtp_Topology >( "vtp_Topology 1.00 {\n prec vec = " + precL + " pos vec = " + posL + " id arr = " + idsL + "}\n" );
	EXPECT_TRUE( orderedL == tL );
	struct Bad
	{
		std::string text;
		const char* message;
	} badL[] = {
		{ "vtp_TopologyFit 1.00 {\n colour = 3\n}\n", "'}' expected" },
		{ "vtp_TopologyFit 1.00 {\n rigid iterations = 2000000000\n}\n", "2000000000 rigid iterations exceed 100000" },
		{ "vtp_Topology 1.00 {\n id arr = " + idsL + " prec vec = " + precL + "}\n", "3 ids need 9 mean coordinates, not 0" },
		{ "vtp_Topology 1.00 {\n id arr = " + idsL + " pos vec = " + posL + "}\n", "3 ids need 18 pair floats, not 0" },
		{ "vtp_Detection 1.00 {\n id arr = " + idsL + "}\n", "3 ids but 0 record lists" },
		{ "vtp_Detection 1.00 {\n id arr = " + idsL + " det arr = " + toText( dL.detArrE ) + " detections = 4\n positions = 2\n}\n", "counters 4 and 2 do not match the 3 records of 2 nodes" },
	};
	// The sizes follow from 3 ids: 3 * 3 = 9 coordinates, 3 pairs * 6 = 18 pair floats and 3
	// record lists. The last entry has sound lists, but claims 4 records where 3 are stored. An
	// unknown label is reported as a missing closing brace.
	for( const Bad& bL : badL )
	{
		const std::string errorL = errorOf( [ & ] { readAny( bL.text ); } );
		EXPECT_NE( errorL.find( bL.message ), std::string::npos ) << errorL;
	}
}

TEST_F( TopologyTest, DamagedStreams )
{
	std::mt19937 rngL( 9 );
	const vtp_Topology tL = topology( kFace, 4, &rngL );
	vtp_Detection dL;
	dL.init( tL.idArrE );
	dL.add( 1, 30, 1, 1, 0, 1 );
	dL.add( 3, -17, 44, 2, 0.5f, 1 );
	vtp_TopologyFit fL;
	fL.topologyE = tL;
	// One seed object for each of the three classes, which the branches of the callback below tell
	// apart.
	std::vector< ebs_ObjectPtr > seedsL = { tL.clone(), dL.clone(), fL.clone() };
	// what was read is used: energies, systems, a fit of records of its ids
	damaged_streams::check( seedsL, 76, [ & ]( ebs_Object& objA )
	{
		// The class is tested before the cast, since the callback gets a plain object reference.
		// The low 12 bits of the class number are the index into the table of class ids.
		if( objA.isKindOf( vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] ) )
		{
			const vtp_Topology& rL = static_cast< const vtp_Topology& >( objA );
			rL.error( rL.posVecE );
			ets_FloatMat hL;
			rL.precisionMat( hL );
			ets_FloatVec bL;
			rL.precisionVec( bL );
			vtp_Detection eL;
			// The records are made from the topology's own ids and graph, so the id comparison in
			// the fit holds whatever ids were read.
			eL.set( rL.idArrE, rL.graph(), 1.0f );
			// A topology without nodes is left out, because the fit refuses an empty id array. The
			// shape goes into bL, which is no longer needed as a system vector.
			if( rL.nodeCount() > 0 ) vtp_TopologyFit().fit( rL, eL, bL );
		}
		else if( objA.isKindOf( vtp_classIdArrG[ vtp_Detection_ID & 0xFFF ] ) )
		{
			vtp_Detection& rL = static_cast< vtp_Detection& >( objA );
			const int32 nL = rL.nodeCount();
			// The sizes come from the object that was read, three rows per node here and one per
			// node for the isotropic matrix further down.
			ets_FloatMat hL( 3 * nL, 3 * nL );
			hL.fill( 0.0f );
			rL.addPrecisionMat( hL );
			ets_FloatVec bL( 3 * nL );
			bL.fill( 0.0f );
			rL.addPrecisionVec( bL );
			ets_FloatMat iL( nL, nL );
			iL.fill( 0.0f );
			rL.addIsotropicMat( iL );
			ets_Float2DAlt altL;
			altL.toIdentity();
			rL.transform( altL );
			// The guard keeps idArrE[ 0 ] from being read when there are no ids.
			if( nL > 0 ) rL.remove( rL.idArrE[ 0 ] );
		}
		else if( objA.isKindOf( vtp_classIdArrG[ vtp_TopologyFit_ID & 0xFFF ] ) )
		{
			vtp_TopologyFit& rL = static_cast< vtp_TopologyFit& >( objA );
			vtp_Detection eL;
			// The holder may be empty or contain another class, so both are tested before the
			// cast. The graph is that of the undamaged topology: ids that no longer match its
			// nodes simply get no record.
			if( !rL.topologyE.isEmpty() && rL.topologyE->isKindOf( vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ] ) )
				eL.set( static_cast< const vtp_Topology& >( *rL.topologyE.ptr() ).idArrE, tL.graph(), 1.0f );
			ets_Float3DMat mL;
			egp_SpatialGraph gL;
			rL.fit( eL, mL, gL );
		}
	} );
}

TEST_F( TopologyTest, FittedTopologyOverTheAstronautFace )
{
	// a 3D model of the five landmarks (eyes, nose tip, mouth, chin) from the level reference graph, the nose nearer
	const egp_SpatialGraph refL = astronaut_face::refGraph();
	float pointsL[ astronaut_face::kNodes ][ 3 ];
	// The depths follow the node order of the reference graph: two eyes, nose tip, mouth, chin.
	// Smaller values are nearer to the viewer.
	const float depthL[ astronaut_face::kNodes ] = { 0, 0, -25, -8, -4 };
	for( int32 iL = 0; iL < astronaut_face::kNodes; iL++ )
	{
		pointsL[ iL ][ 0 ] = refL.node( iL ).posE.x;
		pointsL[ iL ][ 1 ] = refL.node( iL ).posE.y;
		pointsL[ iL ][ 2 ] = depthL[ iL ];
	}
	vtp_TopologyFit fitL;
	vtp_Topology tL = topology( pointsL, astronaut_face::kNodes );
	// The ids are renumbered before the topology goes to the fit and its ids to the records. Both
	// sides then carry the same ids, which the fit insists on.
	for( int32 iL = 0; iL < tL.idArrE.size(); iL++ ) tL.idArrE[ iL ] = iL;
	fitL.topologyE = tL;
	// the landmarks seen in the photo but the chin, which the model completes
	const egp_SpatialGraph faceL = astronaut_face::faceGraph();
	vtp_Detection dL;
	dL.init( tL.idArrE );
	// The loop stops before the last node, the chin. A precision of 4 stands for a deviation of
	// half a pixel.
	for( int32 iL = 0; iL + 1 < astronaut_face::kNodes; iL++ ) dL.add( iL, faceL.node( iL ).posE.x, faceL.node( iL ).posE.y, 4, 0, 4 );
	ets_Float3DMat rigidL;
	egp_SpatialGraph fittedL;
	fitL.fit( dL, rigidL, fittedL );
	// about the photo's scale (eyes 42 pixels apart for the model's 60) and nearly upright
	const double scaleL = std::cbrt( double( rigidL.det() ) );
	EXPECT_NEAR( scaleL, 0.7, 0.08 );
	// Divided by the scale, this element tells how far the model's x axis leans towards y. The
	// limit of 0.15 is the sine of a bit under 9 degrees.
	EXPECT_LT( std::fabs( rigidL.a21 / scaleL ), 0.15 );
	for( int32 iL = 0; iL + 1 < astronaut_face::kNodes; iL++ )
	{
		EXPECT_NEAR( fittedL.node( iL ).posE.x, faceL.node( iL ).posE.x, 1.5f ) << iL;
		EXPECT_NEAR( fittedL.node( iL ).posE.y, faceL.node( iL ).posE.y, 1.5f ) << iL;
	}
	// the chin found by the model within a few pixels of where it was read off the picture
	EXPECT_NEAR( fittedL.node( 4 ).posE.x, faceL.node( 4 ).posE.x, 6.0f );
	EXPECT_NEAR( fittedL.node( 4 ).posE.y, faceL.node( 4 ).posE.y, 6.0f );

	// the picture: the photo (or a grey frame), observations green, the fitted model red with its edges
	eim_RGBByteImage photoL = sample_photo::read< eim_RGBByteImage >( "astronaut.png", PNG_FORMAT_RGB );
	// The crop below takes 512 as the row length, so an image of any other width, an empty one
	// included, is replaced by the grey frame.
	if( photoL.width() != 512 )
	{
		photoL.size( 512, 512 );
		for( int32 kL = 0; kL < photoL.size(); kL++ ) photoL.data()[ kL ] = ebs_RGBByte{ 90, 90, 90 };
	}
	// the face region, twice its size
	const int32 x0L = 150, y0L = 50, sideL = 160;
	eim_RGBByteImage outL;
	outL.size( 2 * sideL, 2 * sideL );
	// The integer divisions by 2 turn a source pixel into a 2 x 2 block: output columns 0 and 1
	// both read column 150. The last ones read 150 + 319 / 2 = 309, well inside the photo.
	for( int32 yL = 0; yL < 2 * sideL; yL++ )
		for( int32 xL = 0; xL < 2 * sideL; xL++ ) outL.data()[ yL * 2 * sideL + xL ] = photoL.data()[ ( y0L + yL / 2 ) * 512 + x0L + xL / 2 ];
	// The same mapping as the crop, for points: (200, 100) in the photo is drawn at (100, 100).
	// The two have to be changed together, or the marks slide off the face.
	auto toOutL = [ & ]( const ets_Float3DVec& pA ) { return ets_Float3DVec( ( pA.x - float( x0L ) ) * 2.0f, ( pA.y - float( y0L ) ) * 2.0f, 0.0f ); };
	// The edges are listed here for the drawing, since the graph made from a topology has none.
	const int32 edgesL[][ 2 ] = { { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 3 }, { 3, 4 } };
	for( const auto& eL : edgesL ) line( outL, toOutL( fittedL.node( eL[ 0 ] ).posE ), toOutL( fittedL.node( eL[ 1 ] ).posE ), ebs_RGBByte{ 255, 60, 60 } );
	for( int32 iL = 0; iL + 1 < astronaut_face::kNodes; iL++ )
	{
		const ets_Float3DVec pL = toOutL( faceL.node( iL ).posE );
		cross( outL, pL.x, pL.y, 5, ebs_RGBByte{ 40, 255, 40 } );
	}
	// Drawn after the green crosses and with shorter arms, so that an observation stays visible
	// beneath a fitted node at the same place.
	for( int32 iL = 0; iL < astronaut_face::kNodes; iL++ )
	{
		const ets_Float3DVec pL = toOutL( fittedL.node( iL ).posE );
		cross( outL, pL.x, pL.y, 2, ebs_RGBByte{ 255, 60, 60 } );
	}
	// Only the writing of the file is checked; the picture itself is there to be looked at.
	EXPECT_TRUE( writePng( "vtp_fitted_topology.png", outL ) );
}
