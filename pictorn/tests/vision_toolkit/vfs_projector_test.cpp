// Projectors: the basis projection, the normalised pixel vector, the image projector's aligned
// patch and vector against a numpy oracle, its stream forms (older ones too) and its refusals.

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ebs_Scalars.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "ets_Alts.h"
#include "python_oracle.h"
#include "recog_graph.h"
#include "vfs_Init.h"
#include "vfs_Projectors.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class ProjectorTest : public testing::Test
	{
	protected:
		// The library is initialised before each test of the fixture, not once per program, so
		// vfs_init has to tolerate repeated calls in one process.
		void SetUp() override { vfs_init(); }
	};

	// Elements are appended to an empty vector, so an empty list gives a vector of size 0, the
	// input for the cases without elements.
	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	// Rows keep their own lengths, so a ragged matrix can be built; the cases with mismatched
	// sizes depend on that. The outer size grows by one per row, and the rows filled earlier have
	// to survive each resize.
	ets_FloatMat rows( const std::vector< std::vector< float > >& rowsA )
	{
		ets_FloatMat mL;
		for( const auto& rL : rowsA )
		{
			mL.size( mL.size() + 1, true );
			for( float fL : rL ) mL[ mL.size() - 1 ].append( fL );
		}
		return mL;
	}

	/** a noise image with a gradient, so that every pixel differs from its neighbours */
	eim_ByteImage noise( int32 wA, int32 hA, uint32 seedA )
	{
		// A linear congruential sequence gives 0 to 199 per pixel, and the column number is added,
		// so equal seeds give equal images. Up to a width of 57 the sum stays within 255 (199 +
		// 56); in wider images it wraps in the uint8, as in column 99, where 199 + 99 = 298
		// becomes 42.
		eim_ByteImage iL( wA, hA, true );
		uint32 sL = seedA;
		for( int32 kL = 0; kL < wA * hA; kL++ )
		{
			sL = sL * 1103515245u + 12345u;
			iL.data()[ kL ] = uint8( ( sL >> 16 ) % 200u + uint32( kL % wA ) );
		}
		return iL;
	}

	/** the oracle's normalised patch and projection for the image sampled every stepA pixels */
	void oracle( const eim_ByteImage& imageA, int32 stepA, const ets_FloatMat& basisA, std::vector< double >& vA, std::vector< double >& projA )
	{
		// The input file has one fixed name in the temporary directory, so each call overwrites
		// the previous one and two calls must not overlap.
		const std::string fileL = testing::TempDir() + "projector_oracle_in.txt";
		{
			// The inner block ends the stream's life, which flushes and closes the file before the
			// python script opens it.
			std::ofstream outL( fileL );
			// The order is a contract with the script: width, height, step and number of basis
			// rows, then all pixels row by row, then the basis values. Pixels go out as int
			// because a uint8 would be written as a character.
			outL << imageA.width() << ' ' << imageA.height() << ' ' << stepA << ' ' << basisA.height() << '\n';
			for( int32 kL = 0; kL < imageA.width() * imageA.height(); kL++ ) outL << int( imageA.data()[ kL ] ) << ' ';
			for( int32 rL = 0; rL < basisA.height(); rL++ )
				for( int32 cL = 0; cL < basisA[ rL ].size(); cL++ ) outL << basisA[ rL ][ cL ] << ' ';
		}
		const std::vector< std::vector< double > > rowsL = pythonRows( "../vision_toolkit/projector_oracle.py", fileL );
		// A failed ASSERT leaves only this helper, not the test that called it, and both outputs
		// then keep their old contents. Callers therefore check the size of what they get before
		// indexing. Two rows are expected even for an empty basis, whose projection row is empty.
		ASSERT_EQ( rowsL.size(), 2u ) << "the oracle printed no result";
		vA = rowsL[ 0 ];
		projA = rowsL[ 1 ];
	}

	/** a three-node reference graph in the coordinates of an 8 x 8 patch */
	egp_SpatialGraph patchGraph() { return rft_graph( { { 0, { 1.5f, 2 } }, { 1, { 6, 2.5f } }, { 2, { 3.5f, 6 } } } ); }

	/** an image projector on a wA x hA patch at that reference graph, through mapA */
	vfs_ImageProjector projector( int32 wA, int32 hA, bool normalizeA, const ebs_Object& mapA )
	{
		// Sides and map are parameters because the tests vary them, while the landmarks stay those
		// of patchGraph() even when the patch is not 8 x 8.
		vfs_ImageProjector ipL;
		ipL.widthE = wA;
		ipL.heightE = hA;
		ipL.graphE = patchGraph();
		ipL.normalizeLandmarksE = normalizeA;
		ipL.vectorMapE = mapA;
		return ipL;
	}

	// Positions are multiplied about the origin on a copy. With factor 2 the node at (1.5, 2)
	// moves to (3, 4), and patch pixel (0, 0) still corresponds to image pixel (0, 0).
	egp_SpatialGraph scaled( const egp_SpatialGraph& gA, float sA )
	{
		egp_SpatialGraph gL = gA;
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ ) gL.node( iL ).posE *= sA;
		return gL;
	}
}

TEST_F( ProjectorTest, ProjectorMapsOntoTheSpanOfItsRows )
{
	// The expected output is the sum over all rows of (input . row) * row, with no division by the
	// row's squared length. For the row (1, 1) and the input (1, 2) the product is 3, which gives
	// (3, 3) and not the true projection (1.5, 1.5). The first row fixes the output length: with
	// rows (1) and (1, 1) and input (2, 3), the products 2 and 5 add up to the single element 7.
	struct Case
	{
		const char* what;
		std::vector< std::vector< float > > basis;
		ets_FloatVec in;
		std::vector< float > out;
	} casesL[] = {
		{ "no rows", {}, vec( { 3, 4 } ), {} },
		{ "first axis", { { 1, 0 } }, vec( { 3, 4 } ), { 3, 0 } },
		{ "orthonormal pair reconstructs", { { 0.6f, 0.8f }, { -0.8f, 0.6f } }, vec( { 3, 4 } ), { 3, 4 } },
		{ "unnormalised row scales twice", { { 1, 1 } }, vec( { 1, 2 } ), { 3, 3 } },
		{ "two rows add", { { 1, 0, 0 }, { 0, 0, 2 } }, vec( { 1, 5, 1 } ), { 1, 0, 4 } },
		// sizes that do not match: nothing is read or written past either vector
		{ "input shorter than the row", { { 1, 1, 1 } }, vec( { 1, 2 } ), { 3, 3, 3 } },
		{ "a shorter later row", { { 1, 0, 0 }, { 0, 1 } }, vec( { 2, 3, 4 } ), { 2, 3, 0 } },
		{ "a longer later row", { { 1 }, { 1, 1 } }, vec( { 2, 3 } ), { 7 } },
	};
	for( const Case& cL : casesL )
	{
		vfs_Projector pL;
		pL.altE = rows( cL.basis );
		const ets_FloatVec outL = pL.map( cL.in );
		// The size is asserted first because the loop below indexes the expected values with the
		// output's length.
		ASSERT_EQ( outL.size(), int32( cL.out.size() ) ) << cL.what;
		for( int32 iL = 0; iL < outL.size(); iL++ ) EXPECT_NEAR( outL[ iL ], cL.out[ iL ], 1e-5 ) << cL.what << " at " << iL;
	}
	// assignment takes a projector or a bare matrix, nothing else
	vfs_Projector pL;
	const ets_FloatMat mL = rows( { { 0, 1 } } );
	// The cast to ebs_Object& selects the assignment that takes a general object and decides by
	// its class at run time; without it the compiler would look at the static types. The row (0,
	// 1) then maps (3, 4) to (0, 4).
	static_cast< ebs_Object& >( pL ) = mL;
	EXPECT_EQ( pL.map( vec( { 3, 4 } ) )[ 1 ], 4.0f );
	vfs_Projector qL;
	static_cast< ebs_Object& >( qL ) = static_cast< const ebs_Object& >( pL );
	EXPECT_EQ( qL.altE.height(), 1 );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( qL ) = ebs_IntObj( 3 ); } ).find( "vfs_Projector" ), std::string::npos );
}

TEST_F( ProjectorTest, NormalizedVecIsZeroMeanUnitLength )
{
	// The mean is 20 and the deviations are -10 and 10 with length sqrt(200), so the results are
	// -0.7071 and 0.7071.
	eim_ByteImage twoL( 2, 1, true );
	twoL.data()[ 0 ] = 10;
	twoL.data()[ 1 ] = 30;
	const ets_FloatVec vL = vfs_normalizedVec( twoL );
	ASSERT_EQ( vL.size(), 2 );
	EXPECT_NEAR( vL[ 0 ], -1.0 / std::sqrt( 2.0 ), 1e-6 );
	EXPECT_NEAR( vL[ 1 ], 1.0 / std::sqrt( 2.0 ), 1e-6 );

	// A flat image has only zero deviations, and dividing by their length would give NaN. The
	// result has to be a zero vector that still has one element per pixel.
	eim_ByteImage flatL( 5, 3, true );
	flatL.fill( 77 );
	const ets_FloatVec zL = vfs_normalizedVec( flatL );
	ASSERT_EQ( zL.size(), 15 );
	for( int32 iL = 0; iL < zL.size(); iL++ ) EXPECT_EQ( zL[ iL ], 0.0f );

	// row after row, against numpy
	const eim_ByteImage imageL = noise( 5, 4, 3 );
	// Step 1 takes each pixel, and the empty basis leaves only the normalised vector to compare.
	// Width and height differ (5 x 4), so a mix-up of rows and columns would show.
	std::vector< double > expL, projL;
	oracle( imageL, 1, ets_FloatMat(), expL, projL );
	const ets_FloatVec nL = vfs_normalizedVec( imageL );
	ASSERT_EQ( nL.size(), int32( expL.size() ) );
	for( int32 iL = 0; iL < nL.size(); iL++ ) EXPECT_NEAR( nL[ iL ], expL[ iL ], 1e-6 ) << iL;
}

TEST_F( ProjectorTest, ImageProjectorVectorMatchesTheOracleOnBothAlignments )
{
	// the face is the patch drawn at twice its size: both alignments sample every 2nd pixel
	const eim_ByteImage faceL = noise( 16, 16, 11 );
	// Three rows of 64 values match the 8 x 8 patch. They are neither orthogonal nor of unit
	// length, which does not matter as oracle and projector get the same ones.
	ets_FloatMat basisL;
	uint32 sL = 5;
	for( int32 rL = 0; rL < 3; rL++ )
	{
		ets_FloatVec rowL( 64 );
		for( int32 kL = 0; kL < 64; kL++ )
		{
			sL = sL * 1103515245u + 12345u;
			// The remainder is made signed before 1000 is subtracted, as an unsigned difference
			// would wrap below zero. Values run from -1 to 1 in steps of 0.001, short enough to
			// pass through the text file at the stream's default precision.
			rowL[ kL ] = float( int32( ( sL >> 16 ) % 2001u ) - 1000 ) / 1000.0f;
		}
		basisL.size( rL + 1, true );
		basisL[ rL ] = rowL;
	}
	std::vector< double > vL, expL;
	oracle( faceL, 2, basisL, vL, expL );
	// This also catches a failed oracle call, which would leave the vector empty.
	ASSERT_EQ( expL.size(), 64u );

	for( bool normalizeL : { true, false } )
	{
		vfs_Projector mapL;
		mapL.altE = basisL;
		const vfs_ImageProjector ipL = projector( 8, 8, normalizeL, mapL );

		eim_ByteImage patchL;
		// The face landmarks are the patch landmarks times 2, a pure scaling, so the result must
		// not depend on the normalisation flag. Patch pixel (3, 1) comes from face pixel (6, 2),
		// index 2 * 16 + 6 = 38. One grey level is allowed for interpolation and rounding.
		ipL.patch( faceL, scaled( patchGraph(), 2.0f ), patchL );
		ASSERT_EQ( patchL.width(), 8 );
		ASSERT_EQ( patchL.height(), 8 );
		for( int32 yL = 0; yL < 8; yL++ )
			for( int32 xL = 0; xL < 8; xL++ )
				EXPECT_NEAR( patchL.data()[ yL * 8 + xL ], faceL.data()[ 2 * yL * 16 + 2 * xL ], 1 ) << normalizeL << " at " << xL << ", " << yL;

		ets_FloatVec outL;
		// The tolerance is wider than in the plain vector test because a grey level of difference
		// in the patch carries through normalisation and the 64-element products.
		ipL.project( faceL, scaled( patchGraph(), 2.0f ), outL );
		ASSERT_EQ( outL.size(), 64 );
		for( int32 iL = 0; iL < 64; iL++ ) EXPECT_NEAR( outL[ iL ], expL[ iL ], 2e-2 ) << normalizeL << " at " << iL;
	}
}

TEST_F( ProjectorTest, DefaultImageProjectorMakesOneValuePerPatchPixel )
{
	vfs_ImageProjector ipL;
	ipL.graphE = rft_graph( { { 0, { 20, 24 } }, { 1, { 44, 24 } }, { 2, { 32, 48 } } } );
	ipL.vectorMapE = vfs_Projector(); // replaced below by a map that keeps its input
	// An affine map with unit matrix and zero offset returns its input, so project hands out the
	// normalised patch itself. Its side of 4096 has to equal the default patch's 64 * 64 pixels.
	ets_FloatAlt identityL;
	identityL.mat.toIdentity( 4096 );
	identityL.vec.size( 4096 );
	identityL.vec.fill( 0.0f );
	ipL.vectorMapE = identityL;
	const eim_ByteImage faceL = noise( 100, 90, 17 );
	ets_FloatVec outL;
	ipL.project( faceL, rft_graph( { { 0, { 30, 30 } }, { 1, { 60, 32 } }, { 2, { 44, 62 } } } ), outL );
	ASSERT_EQ( outL.size(), 64 * 64 );
	double sumL = 0.0, sqL = 0.0;
	for( int32 iL = 0; iL < outL.size(); iL++ )
	{
		// Zero sum and unit square sum are the two properties of the normalised vector. Summing in
		// double keeps the rounding of 4096 terms below the tolerances.
		sumL += outL[ iL ];
		sqL += double( outL[ iL ] ) * outL[ iL ];
	}
	EXPECT_NEAR( sumL, 0.0, 1e-3 );
	EXPECT_NEAR( sqL, 1.0, 1e-4 );

	// without a vector map, or with an object that maps nothing, project refuses
	ipL.vectorMapE.release();
	EXPECT_NE( errorOf( [ & ] { ipL.project( faceL, ipL.graphE, outL ); } ).find( "vector map is missing" ), std::string::npos );
	// The holder accepts any ebs_Object, so a wrong kind is noticed only when project needs the
	// map.
	ipL.vectorMapE = ebs_IntObj( 2 );
	EXPECT_NE( errorOf( [ & ] { ipL.project( faceL, ipL.graphE, outL ); } ).find( "is no ets_VectorMap" ), std::string::npos );
}

TEST_F( ProjectorTest, StreamFormsRoundTripAndOlderFormsAreRead )
{
	vfs_Projector mapL;
	mapL.altE = rows( { { 1, 0, 0.5f }, { 0, 1, -2 } } );
	// Unequal sides and a flag that differs from the default make swapped or dropped fields
	// visible after reading.
	const vfs_ImageProjector ipL = projector( 12, 10, false, mapL );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( ipL, tL );
		const vfs_ImageProjector backL = fromData< vfs_ImageProjector >( dataL, tL );
		// Writing the object read back must reproduce the data exactly, which covers the fields
		// that are not checked one by one.
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_FALSE( backL.normalizeLandmarksE );
		EXPECT_EQ( backL.heightE, 10 );
		ASSERT_FALSE( backL.vectorMapE.isEmpty() );
		EXPECT_EQ( static_cast< const vfs_Projector& >( *backL.vectorMapE.ptr() ).altE[ 1 ][ 2 ], -2.0f );
		const std::string projL = toText( mapL, tL );
		EXPECT_EQ( toText( fromData< vfs_Projector >( projL, tL ), tL ), projL );
	}
	const std::string textL = toText( ipL );
	EXPECT_NE( textL.find( "width =  12" ), std::string::npos ) << textL;
	EXPECT_NE( textL.find( "normalize landmarks = " ), std::string::npos ) << textL;

	// 1.01: no "normalize landmarks" (the current value stays)
	std::string oldL = textL;
	// The first "1.02" in the text is taken as the projector's own version, so it has to stand
	// before any other occurrence. The flag is the last field, and erasing from it to the end
	// leaves the vector map in place.
	oldL.replace( oldL.find( "1.02" ), 4, "1.01" );
	oldL.erase( oldL.find( "normalize landmarks =" ) );
	const vfs_ImageProjector v101L = fromData< vfs_ImageProjector >( oldL );
	// The written object had false; true is the default of the object being read into, so the
	// missing field was left alone.
	EXPECT_TRUE( v101L.normalizeLandmarksE );
	EXPECT_EQ( v101L.widthE, 12 );
	EXPECT_FALSE( v101L.vectorMapE.isEmpty() );

	// 1.00: an affine map first, which becomes the vector map
	vfs_ImageProjector plainL = ipL;
	// The map is released so that the one found after reading can only come from the "alt" entry.
	plainL.vectorMapE.release();
	std::string firstL = toText( plainL );
	firstL.replace( firstL.find( "1.02" ), 4, "1.00" );
	// The cut starts behind the line break, so the line before stays complete, and it removes the
	// flag along with the vector map.
	firstL.erase( firstL.find( "\nvector map =" ) + 1 );
	ets_FloatAlt altL;
	altL.mat = rows( { { 2, 0 }, { 0, 3 } } );
	altL.vec = vec( { 1, 1 } );
	firstL.insert( firstL.find( "width =" ), "alt = " + toText( altL ) + "\n" );
	const vfs_ImageProjector v100L = fromData< vfs_ImageProjector >( firstL );
	ASSERT_FALSE( v100L.vectorMapE.isEmpty() ) << firstL;
	ASSERT_TRUE( v100L.vectorMapE->isKindOf( ets_FloatAlt().classId() ) );
	// Matrix diag(2, 3) and offset (1, 1) take (1, 1) to (2 + 1, 3 + 1) = (3, 4).
	const ets_FloatVec mappedL = static_cast< const ets_VectorMap& >( *v100L.vectorMapE.ptr() ).map( vec( { 1, 1 } ) );
	EXPECT_EQ( mappedL[ 0 ], 3.0f );
	EXPECT_EQ( mappedL[ 1 ], 4.0f );
	EXPECT_TRUE( v100L.normalizeLandmarksE );
	EXPECT_EQ( v100L.graphE.nodeCount(), 3 );

	// refused: a newer version, patch sides that cannot be a patch, a vector map of another kind
	std::string newerL = textL;
	newerL.replace( newerL.find( "1.02" ), 4, "1.03" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_ImageProjector >( newerL ); } ).find( "newer" ), std::string::npos );
	// 0 and -4 lie below the range and 5000 above it. The replaced text "width =  12" is 11
	// characters long, which the count in replace has to match.
	for( const char* sideL : { "width =  0", "width =  -4", "width =  5000" } )
	{
		std::string badL = textL;
		badL.replace( badL.find( "width =  12" ), 11, sideL );
		EXPECT_NE( errorOf( [ & ] { fromData< vfs_ImageProjector >( badL ); } ).find( "out of range (1 ... 4096)" ), std::string::npos ) << sideL;
	}
	vfs_ImageProjector wrongL = ipL;
	wrongL.vectorMapE = ebs_IntObj( 7 );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_NE( errorOf( [ & ] { fromData< vfs_ImageProjector >( toText( wrongL, tL ), tL ); } ).find( "is no ets_VectorMap" ), std::string::npos );
}

TEST_F( ProjectorTest, FactoryAssignmentAndEquality )
{
	// The caller owns what vfs_create returns and deletes it through the base pointer.
	ebs_Object* pL = vfs_create( vfs_Projector_ID );
	EXPECT_EQ( std::string( pL->classId().nameE ), "vfs_Projector" );
	delete pL;
	ebs_Object* ipL = vfs_create( vfs_ImageProjector_ID );
	ASSERT_EQ( std::string( ipL->classId().nameE ), "vfs_ImageProjector" );
	EXPECT_EQ( static_cast< vfs_ImageProjector* >( ipL )->widthE, 64 );
	delete ipL;
	// Two failures are told apart: an id whose class is known but cannot be created, and an id
	// that is not registered. The delete inside the lambda frees the object should a call succeed
	// after all.
	EXPECT_NE( errorOf( [] { delete vfs_create( vfs_SimNormer_ID ); } ).find( "creation of class 'vfs_SimNormer' is disabled or not implemented" ), std::string::npos );
	EXPECT_NE( errorOf( [] { delete vfs_create( 0x413000 + 27 ); } ).find( "not registred" ), std::string::npos );

	vfs_ImageProjector aL, bL;
	aL.widthE = 9;
	aL.graphE = patchGraph();
	aL.vectorMapE = vfs_Projector();
	static_cast< ebs_Object& >( bL ) = static_cast< const ebs_Object& >( aL );
	EXPECT_EQ( bL.widthE, 9 );
	EXPECT_EQ( bL.graphE.nodeCount(), 3 );
	EXPECT_FALSE( bL.vectorMapE.isEmpty() );
	// bL has width 9, three nodes and a map, yet equals a default projector; an object of another
	// class does not. Equality therefore must not be used to detect changed settings.
	EXPECT_TRUE( bL == static_cast< const ebs_Object& >( vfs_ImageProjector() ) ) << "settings are not compared";
	EXPECT_FALSE( bL == static_cast< const ebs_Object& >( vfs_Projector() ) );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( bL ) = vfs_Projector(); } ).find( "vfs_ImageProjector" ), std::string::npos );
}
