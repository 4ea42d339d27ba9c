// Scalar maps of the similarity library (cascade, two-dimensional table, kernel) and the
// relator that scores two cues' relation vector with a scalar map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "est_SVM.h"
#include "ets_Matrices.h"
#include "evc_FloatCue.h"
#include "vfs_Init.h"
#include "vfs_ScalarMaps.h"
#include "vfs_VectorMaps.h"
#include "vop_Init.h"
#include "vop_ScalarOps.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::fromData;
using vision_test::toText;

namespace
{
	class ScalarMapTest : public testing::Test
	{
	protected:
		// Both libraries are set up because the cascades here use vop_LinSclMap stages from the
		// second one.
		void SetUp() override
		{
			vfs_init();
			vop_init();
		}
	};

	ets_FloatVec vec( const std::vector< float >& valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	/** the scalar map x -> x[ indexA ] */
	vop_LinSclMap pick( int32 nA, int32 indexA )
	{
		// The weights are 1 at the index and 0 elsewhere, so the linear map returns just that
		// element.
		vop_LinSclMap mL;
		mL.vecE = ets_FloatVec( nA );
		for( int32 iL = 0; iL < nA; iL++ ) mL.vecE[ iL ] = iL == indexA ? 1.0f : 0.0f;
		return mL;
	}

	// Stage i reads element i, so the input vector is simply the list of stage scores. The
	// thresholds are passed separately from the stage count, which lets a test make the two
	// disagree.
	vfs_CascadeMap cascade( int32 stagesA, const std::vector< float >& thrA )
	{
		vfs_CascadeMap cL;
		for( int32 iL = 0; iL < stagesA; iL++ ) cL.mapArrE.append() = pick( stagesA, iL );
		cL.thrArrE = vec( thrA );
		return cL;
	}

	evc_FloatCue cue( const std::vector< float >& valuesA )
	{
		evc_FloatCue cL;
		cL.vecE = vec( valuesA );
		return cL;
	}
}

TEST_F( ScalarMapTest, CascadeScoresHalfMarginsAndStopsAtTheFirstRejection )
{
	// Each passed stage adds (score - threshold) / 2, a rejecting stage adds minus the number of
	// stages and ends the loop, and the sum is divided by the number of stages. Scores 0.4 and
	// -0.2 give (0.2 - 2) / 2 = -0.9; with -0.2 first the result is -2 / 2 = -1 and the 5 behind
	// it never counts. A score equal to its threshold passes with margin 0.
	struct Case { std::vector< float > scores, thr; float want; };
	for( const Case& cL : { Case{ { 0.4f, -0.2f }, { 0, 0 }, -0.9f }, Case{ { 0.4f, 0.2f }, { 0, 0 }, 0.15f },
	                        Case{ { -0.2f, 5.0f }, { 0, 0 }, -1.0f }, Case{ { 1.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 2.0f }, ( 0.25f + 0.25f - 3.0f ) / 3.0f },
	                        Case{ { 0.5f }, { 0.5f }, 0.0f } } )
		EXPECT_NEAR( cascade( int32( cL.scores.size() ), cL.thr ).map( vec( cL.scores ) ), cL.want, 1e-6f ) << cL.scores[ 0 ] << ", " << cL.want;
	EXPECT_EQ( vfs_CascadeMap().map( vec( { 3 } ) ), 1.0f ) << "no stages";
	EXPECT_NE( errorOf( [] { cascade( 2, { 0 } ).map( vec( { 1, 1 } ) ); } ).find( "2 stages but 1 thresholds" ), std::string::npos );
	vfs_CascadeMap wrongL = cascade( 1, { 0 } );
	wrongL.mapArrE.append() = vfs_IdentityMap();
	// The extra threshold keeps both counts at 2, so the check of the stage's type is reached
	// instead of the count error. The input 1 passes stage 0, so stage 1 is really asked for.
	wrongL.thrArrE.append( 0.0f );
	EXPECT_NE( errorOf( [ & ] { wrongL.map( vec( { 1 } ) ); } ).find( "stage 1 is no ets_ScalarMap ('vfs_IdentityMap')" ), std::string::npos );

	// Both stages pass with the input used below, (0.15 + 0.25) / 2 = 0.2, so a lost threshold or
	// stage would change the result.
	const vfs_CascadeMap cL = cascade( 2, { 0.1f, -0.3f } );
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( fromData< vfs_CascadeMap >( toText( cL, ioL ), ioL ).map( vec( { 0.4f, 0.2f } ) ), cL.map( vec( { 0.4f, 0.2f } ) ) );
	EXPECT_NE( toText( cL ).find( "thr arr = " ), std::string::npos );
}

TEST_F( ScalarMapTest, HistogramLooksUpTheCellOfBothProjections )
{
	vfs_Hist2DScalarMap hL;
	// The two vectors pick x and y unchanged, and the offset of 0.5 shifts only the second
	// projection.
	hL.vxE = vec( { 1, 0 } );
	hL.vyE = vec( { 0, 1 } );
	hL.tyE = 0.5f;
	hL.confImageE.size( 5, 3 );
	// Cell k holds 10 * k, at most 140, so the value returned tells which cell was read.
	for( int32 iL = 0; iL < 15; iL++ ) hL.confImageE.data()[ iL ] = uint8( 10 * iL );
	// Projections beyond the table are held at its edge, so (100, 100) reads the last cell. For
	// (-0.25, 1.5), u = 0.375 gives column 1.5, which rounds up to 2, and v = 1 gives row 2: cell
	// 2 * 5 + 2 = 12, value 120 / 256.
	struct Case { float x, y; int32 row, col; };
	// u = (x + 1) / 2 -> column round(4u); v = (y - 0.5 + 1) / 2 -> row round(2v)
	for( const Case& cL : { Case{ 100, 100, 2, 4 }, Case{ -100, -100, 0, 0 }, Case{ 0, 0.5f, 1, 2 }, Case{ 0.5f, -0.5f, 0, 3 }, Case{ -0.25f, 1.5f, 2, 2 } } )
		EXPECT_EQ( hL.map( vec( { cL.x, cL.y } ) ), float( 10 * ( cL.row * 5 + cL.col ) ) / 256.0f ) << cL.x << ", " << cL.y;
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( fromData< vfs_Hist2DScalarMap >( toText( hL, ioL ), ioL ).map( vec( { 0.5f, -0.5f } ) ), 30.0f / 256.0f );

	EXPECT_NE( errorOf( [ & ] { hL.map( vec( { 1 } ) ); } ).find( "input vector (1) shorter than vx (2)" ), std::string::npos );
	// NaN has no place in the table and cannot be held at an edge by comparisons, so it is
	// refused.
	EXPECT_NE( errorOf( [ & ] { hL.map( vec( { std::nanf( "" ), 0 } ) ); } ).find( "the input gives no cell (NaN)" ), std::string::npos );
	// The projection vectors are empty too, so an empty input is not too short and the missing
	// image is what gets reported.
	vfs_Hist2DScalarMap emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.map( vec( {} ) ); } ).find( "conf image is empty" ), std::string::npos );
}

TEST_F( ScalarMapTest, KernelScalarMapAndTheRelator )
{
	vfs_KernelScalarMap kL;
	EXPECT_NE( errorOf( [ & ] { kL.map( vec( { 1 } ) ); } ).find( "no kernel" ), std::string::npos );
	// The identity kernel is the plain dot product: (1, 2, 3) . (1, 1, -1) = 0 and (1, 2, 3) .
	// (0.5, 0, 0.5) = 2.
	kL.kernelE = est_IdentityKernel();
	kL.vecE = vec( { 1, 2, 3 } );
	EXPECT_EQ( kL.map( vec( { 1, 1, -1 } ) ), 0.0f );
	EXPECT_EQ( kL.map( vec( { 0.5f, 0, 0.5f } ) ), 2.0f );
	EXPECT_EQ( fromData< vfs_KernelScalarMap >( toText( kL, esm_IO_BINARY ), esm_IO_BINARY ).map( vec( { 0.5f, 0, 0.5f } ) ), 2.0f );
	vfs_KernelScalarMap wrongL;
	wrongL.kernelE = vfs_IdentityMap();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_KernelScalarMap >( toText( wrongL ) ); } ).find( "kernel 'vfs_IdentityMap' is no ets_ScalarRelation" ), std::string::npos );

	// the relation vector of two float cues is their element-wise product
	const evc_FloatCue aL = cue( { 1, 2, 3 } ), bL = cue( { 0.5f, 0.25f, -1 } );
	// Without a map the products 0.5, 0.5 and -3 are added, which gives -2.
	vfs_ScalarMapRelator rL;
	EXPECT_FLOAT_EQ( rL.sim( aL, bL ), 0.5f + 0.5f - 3.0f ) << "the plain sum without a scalar map";
	vfs_KernelScalarMap halfL;
	halfL.kernelE = est_IdentityKernel();
	// The zero weight drops the third product, so the score becomes 0.5 + 0.5 = 1, clearly apart
	// from the -2 of the plain sum.
	halfL.vecE = vec( { 1, 1, 0 } );
	rL.scalarMapE = halfL;
	EXPECT_FLOAT_EQ( rL.sim( aL, bL ), ( 1.0f + 1.0f ) * 0.5f );
	// The cues are swapped here; the element-wise product is symmetric, so the score stays 1.
	for( esm_IOType ioL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( fromData< vfs_ScalarMapRelator >( toText( rL, ioL ), ioL ).sim( bL, aL ), 1.0f );
	EXPECT_NE( toText( rL ).find( "scalar map = " ), std::string::npos );
	// Only rL holds a scalar map, and both still compare equal, so the setting takes no part in
	// equality.
	EXPECT_TRUE( rL == vfs_ScalarMapRelator() );
	EXPECT_FALSE( rL == static_cast< const ebs_Object& >( halfL ) );
	vfs_ScalarMapRelator copyL;
	static_cast< ebs_Object& >( copyL ) = static_cast< const ebs_Object& >( rL );
	// A copy that lost the map would score -2.
	EXPECT_FLOAT_EQ( copyL.sim( aL, bL ), 1.0f );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( copyL ) = halfL; } ).find( "cannot convert class 'vfs_KernelScalarMap&' into 'vfs_ScalarMapRelator&'" ), std::string::npos );
	vfs_ScalarMapRelator badL;
	badL.scalarMapE = vfs_IdentityMap();
	EXPECT_NE( errorOf( [ & ] { fromData< vfs_ScalarMapRelator >( toText( badL ) ); } ).find( "scalar map 'vfs_IdentityMap' is no ets_ScalarMap" ), std::string::npos );
}
