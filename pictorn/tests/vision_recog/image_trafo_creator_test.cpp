// Image-transform feature vector creators: the wrapper, fixed and mapped cue placement, mirror
// twins, patches and their image maps, the confidence map and the stream forms.

#include <cmath>
#include <string>

#include "esm_MemStream.h"
#include "recog_fakes.h"
#include "recog_graph.h"
#include "vde_ImageTrafo.h"
#include "vfv_ImageTrafoFvc.h"
#include "vfv_Init.h"
#include "vop_FourierMaps.h"
#include "vop_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Runs the initialisers of the three libraries before each test, since the creators here also
	// use scalar maps, image transforms and Fourier maps, partly by reading them back from
	// streams.
	class ImageTrafoCreatorTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			rft_init();
			vop_init();
			vfv_init();
		}
	};

	eim_ByteImage texture( int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, true );
		uint32 sL = 5;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				sL = sL * 1103515245u + 12345u;
				// Two waves with amplitudes 60 and 30 plus noise of -15 ... 14 stay within 23 ...
				// 232, so the clamp below does not act with these numbers. The fixed seed keeps
				// the image the same from run to run.
				const double vL = 128 + 60 * std::sin( 0.41 * xL + 0.13 * yL ) + 30 * std::cos( 0.29 * yL - 0.05 * xL ) + double( ( sL >> 16 ) % 30u ) - 15;
				iL.data()[ yL * wA + xL ] = uint8( vL < 0 ? 0 : vL > 255 ? 255 : vL );
			}
		return iL;
	}

	vfv_CueInfo cue( float xA, float yA )
	{
		vfv_CueInfo cL;
		cL.positionE = ets_Float3DVec( xA, yA, 0 );
		cL.surfaceE = ets_Float3DVec( 0.2f, 0, -1 );
		cL.kE = 1.1f;
		cL.factorE = 0.7f;
		cL.sigmaE = 2.0f;
		// 2 levels by 4 directions give 8 values per cue, the unit in which the tests below count
		// and index Gabor vectors.
		cL.levelsE = 2;
		cL.spinE = 4;
		cL.angE = 20;
		cL.precisionE = 20;
		cL.radiusE = 3;
		return cL;
	}

	vfv_CueInfoList listOf( std::initializer_list< vfv_CueInfo > cuesA )
	{
		vfv_CueInfoList lL;
		for( const vfv_CueInfo& cL : cuesA ) lL.listE.append( ebs_ObjectRef( cL ) );
		return lL;
	}

	// The eyes are 40 apart and the mean of the nodes is ( 50, 55 ); the test with mapped cues
	// builds on both numbers.
	egp_SpatialGraph landmarks()
	{
		return rft_graph( { { 0, { 30, 40 } }, { 1, { 70, 40 } }, { 2, { 50, 60 } }, { 3, { 50, 80 } } } );
	}

	// Kept apart so that error texts can be compared in full, signature included.
	const std::string FIXED_GABOR_SIG =
		"float vfv_ImageTrafoFixedGaborFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
}

// Each wrapper result is held against the inner creator run by hand on the same input. Equality is
// exact because both ways do the same arithmetic.
TEST_F( ImageTrafoCreatorTest, WrapperRunsItsCreatorBehindTheTransform )
{
	vfv_ImageTrafoFixedGaborFvc innerL;
	innerL.setCueModel( listOf( { cue( 20, 25 ), cue( 30, 22 ) } ) );
	vfv_ImageTrafoCueModelFvc wrapL;
	wrapL.fvcE = innerL;
	const eim_ByteImage imageL = texture( 100, 100 );
	ets_FloatVec directL, wrappedL;
	EXPECT_FLOAT_EQ( wrapL.process( imageL, landmarks(), wrappedL ), innerL.process( imageL, landmarks(), directL ) );
	ASSERT_EQ( wrappedL.size(), 16 );
	for( int32 iL = 0; iL < 16; iL++ ) EXPECT_EQ( wrappedL[ iL ], directL[ iL ] ) << iL;
	// The wrapper has no cue model of its own here and hands out that of its inner creator.
	EXPECT_EQ( static_cast< const vfv_CueModel* >( wrapL.cueModel() )->size(), 2 );

	// behind a downscaling transform: the inner creator sees the reduced image
	wrapL.imageTrafoE = vde_DownscaleImageTrafo( ets_IntRect( 0, 0, 100, 100 ), 2 );
	wrapL.process( imageL, landmarks(), wrappedL );
	eim_ByteImage smallL;
	egp_SpatialGraph smallGraphL;
	// Transforms image and graph by hand; both have to be reduced together, or the cues would no
	// longer fit the landmarks.
	vde_DownscaleImageTrafo( ets_IntRect( 0, 0, 100, 100 ), 2 ).process( imageL, landmarks(), smallL, smallGraphL );
	innerL.process( smallL, smallGraphL, directL );
	for( int32 iL = 0; iL < 16; iL++ ) EXPECT_EQ( wrappedL[ iL ], directL[ iL ] ) << iL;

	// The reference accepts an object of any class, so a wrong one shows up only on use, with
	// different messages from process() and cueModel().
	wrapL.fvcE = ets_Float3DMat();
	const std::string sigL = "ert_Error float vfv_ImageTrafoCueModelFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const";
	EXPECT_EQ( errorOf( [ & ] { wrapL.process( imageL, landmarks(), wrappedL ); } ), sigL + "\ninvalid or missing fvcE" );
	EXPECT_EQ( errorOf( [ & ] { wrapL.cueModel(); } ), "ert_Error const vfv_CueModelFvc& vfv_ImageTrafoCueModelFvc::cueModelFvc() const:\nmissing or incorrect fvcE" );
	// A valid creator is put back first, so that the transform is the only thing left to fail.
	wrapL.fvcE = innerL;
	wrapL.imageTrafoE = ets_Float3DMat();
	EXPECT_EQ( errorOf( [ & ] { wrapL.process( imageL, landmarks(), wrappedL ); } ), sigL + "\ninvalid imageTrafoE (ets_Float3DMat)" );
}

TEST_F( ImageTrafoCreatorTest, BracedFormTakesFieldsInAnyOrder )
{
	vfv_ImageTrafoFixedGaborFvc innerL;
	// Differs from the default in otherL, so the flag tells later which of the two creators was
	// kept.
	innerL.symmetrizeModelE = true;
	vfv_ImageTrafoCueModelFvc wrapL;
	wrapL.fvcE = innerL;
	wrapL.imageTrafoE = vde_DownscaleImageTrafo( ets_IntRect( 0, 0, 10, 10 ), 3 );
	const std::string tL = toText( wrapL );
	ASSERT_NE( tL.find( "{\n\timage trafo" ), std::string::npos ) << tL;
	// fvc first, then the trafo, then the fvc again: the last one wins
	const size_t aL = tL.find( "\timage trafo" ), bL = tL.find( "\tfvc" ), endL = tL.rfind( "}" );
	// This split relies on the writer putting the transform before the creator. Each piece keeps
	// its leading tab and line break and can be moved as a whole.
	const std::string trafoL = tL.substr( aL, bL - aL ), fvcL = tL.substr( bL, endL - bL );
	vfv_ImageTrafoFixedGaborFvc otherL;
	vfv_ImageTrafoCueModelFvc w2L;
	w2L.fvcE = otherL;
	// Runs to the end of the text and so brings the closing brace along; the swapped text needs no
	// other.
	const std::string fvc2L = toText( w2L ).substr( toText( w2L ).find( "\tfvc" ) );
	const std::string swappedL = tL.substr( 0, aL ) + fvcL + trafoL + fvc2L;
	const vfv_ImageTrafoCueModelFvc rL = fromData< vfv_ImageTrafoCueModelFvc >( swappedL );
	ASSERT_FALSE( rL.imageTrafoE.isEmpty() );
	EXPECT_EQ( static_cast< const vde_DownscaleImageTrafo& >( *rL.imageTrafoE.ptr() ).factorE, 3 );
	EXPECT_FALSE( static_cast< const vfv_ImageTrafoFixedGaborFvc& >( *rL.fvcE.ptr() ).symmetrizeModelE );

	// A field name the reader does not know ends the field list, so the message is about the
	// missing brace, not about the name.
	const std::string badL = tL.substr( 0, aL ) + "\tcue model = NULL\n}\n";
	EXPECT_NE( errorOf( [ & ] { fromData< vfv_ImageTrafoCueModelFvc >( badL ); } ).find( "'}' expected" ), std::string::npos );

	// binary: the fields in table order
	const vfv_ImageTrafoCueModelFvc bL2 = fromData< vfv_ImageTrafoCueModelFvc >( toText( wrapL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( toText( bL2 ), tL );
}

// This class writes its fields without braces but reads them with or without; either way it writes
// the plain form again.
TEST_F( ImageTrafoCreatorTest, PlainFormOfTheFixedPatchCreator )
{
	vfv_ImageTrafoFixedPatchFvc cL;
	cL.symmetrizeModelE = true;
	cL.confMapE = rft_LinearScalarMap( 0.5f, 2.0f );
	cL.setCueModel( listOf( { cue( 20, 20 ) } ) );
	const std::string tL = toText( cL );
	EXPECT_EQ( tL.find( '{' ), std::string::npos ) << tL;
	EXPECT_EQ( toText( fromData< vfv_ImageTrafoFixedPatchFvc >( tL ) ), tL );
	EXPECT_EQ( toText( fromData< vfv_ImageTrafoFixedPatchFvc >( tL.substr( 0, tL.find( "image trafo" ) ) + "{\n" + tL.substr( tL.find( "image trafo" ) ) + "}\n" ) ), tL );
	const std::string binL = toText( cL, esm_IO_BINARY );
	EXPECT_TRUE( fromData< vfv_ImageTrafoFixedPatchFvc >( binL, esm_IO_BINARY ).symmetrizeModelE );

	// the first version has no symmetrize flag in binary
	esm_OutMemStream outL( esm_IO_BINARY );
	// The old binary stream is built by hand in reading order: class id, version, transform, cue
	// model, then four empty references.
	cL.classId().write( outL );
	outL.write( int32( 100 ) );
	ebs_ObjectRef().write( outL ); // image trafo
	ebs_ObjectRef( listOf( { cue( 5, 5 ) } ) ).write( outL );
	for( int32 iL = 0; iL < 4; iL++ ) ebs_ObjectRef().write( outL );
	vfv_ImageTrafoFixedPatchFvc rL;
	// Set to true beforehand, because a stream without the flag must leave it as it was.
	rL.symmetrizeModelE = true;
	esm_InMemStream inL( outL.data(), outL.tellp(), esm_IO_BINARY );
	rL.read( inL );
	EXPECT_TRUE( rL.symmetrizeModelE );
	EXPECT_EQ( static_cast< const vfv_CueModel* >( rL.cueModel() )->size(), 1 );
	// Reaching the end shows that the reader took exactly the fields of that version, no more and
	// no fewer.
	EXPECT_TRUE( inL.eof() );
}

TEST_F( ImageTrafoCreatorTest, FixedTwinsMirrorAboutTheImageMiddle )
{
	vfv_ImageTrafoFixedGaborFvc cL;
	cL.setCueModel( listOf( { cue( 30, 40 ) } ) );
	cL.symmetrizeModelE = true;
	const eim_ByteImage imageL = texture( 100, 90 );
	ets_FloatVec vL;
	EXPECT_FLOAT_EQ( cL.process( imageL, landmarks(), vL ), 1.0f );
	// One cue gives 8 values and its mirror twin another 8, which follow those of the original.
	ASSERT_EQ( vL.size(), 16 );
	vfv_CueInfo twinL = cue( 30, 40 );
	// Half the image width of 100 is the axis, so x = 30 goes to 2 * 50 - 30 = 70.
	twinL.mirror( 50 );
	EXPECT_FLOAT_EQ( twinL.positionE.x, 70.0f );
	vfv_Gabor gL;
	gL.init();
	ets_FloatVec jL;
	// The twin's jet is computed directly and must match the second half of the vector.
	cL.getJet( twinL, imageL, gL, jL );
	for( int32 iL = 0; iL < 8; iL++ ) EXPECT_FLOAT_EQ( vL[ 8 + iL ], jL[ iL ] ) << iL;

	// the confidence map sees the whole vector before the global map
	cL.confMapE = rft_LinearScalarMap( 0.5f, 0.0f );
	EXPECT_FLOAT_EQ( cL.process( imageL, landmarks(), vL ), 0.5f );

	vfv_CueInfo flatL = cue( 1, 1 );
	// A zero sigma is refused with an error before any jet is computed from it.
	flatL.sigmaE = 0;
	EXPECT_NE( errorOf( [ & ] { cL.getJet( flatL, imageL, gL, jL ); } ).find( ":\nsigma == 0" ), std::string::npos );
	cL.imageTrafoE = ets_Float3DMat();
	EXPECT_EQ( errorOf( [ & ] { cL.process( imageL, landmarks(), vL ); } ), "ert_Error " + FIXED_GABOR_SIG + ":\nInvalid image trafo (ets_Float3DMat). vde_ImageTrafo expected" );
	// An empty transform is allowed, unlike one of the wrong class, so the next run gets as far as
	// the missing cue model.
	cL.imageTrafoE.release();
	cL.cueModelE.release();
	EXPECT_EQ( errorOf( [ & ] { cL.process( imageL, landmarks(), vL ); } ), "ert_Error " + FIXED_GABOR_SIG + ":\ncue model missing" );
}

TEST_F( ImageTrafoCreatorTest, MappedCuesFollowTheLandmarks )
{
	vfv_ImageTrafoMappedGaborFvc cL;
	cL.refGraphE = rft_graph( { { 0, { -10, 0 } }, { 1, { 10, 0 } }, { 2, { 0, 10 } }, { 3, { 0, 20 } } } );
	// The reference eyes are 20 apart, so asking for 40 between nodes 0 and 1 scales the graph by
	// 2.
	cL.refDistanceE.set( 0, 1, 40 ); // the reference doubled: as far apart as the landmarks' eyes
	// The cue is given in the frame of the scaled reference and is itself only shifted: ( -20, -10
	// ) + ( 50, 47.5 ) = ( 30, 37.5 ), the place checked below.
	cL.setCueModel( listOf( { cue( -20, -10 ) } ) );
	const eim_ByteImage imageL = texture( 100, 100 );
	ets_FloatVec vL;
	cL.process( imageL, landmarks(), vL );
	ASSERT_EQ( vL.size(), 8 );
	// the reference doubled about its mean (0, 7.5) lies on the landmarks shifted by (50, 47.5)
	vfv_Gabor gL;
	gL.init();
	ets_FloatVec jL;
	cL.getJet( cue( 30, 37.5f ), imageL, gL, jL );
	// A tolerance is needed because the position comes out of a fit and may be off by rounding.
	for( int32 iL = 0; iL < 8; iL++ ) EXPECT_NEAR( vL[ iL ], jL[ iL ], 1e-4 ) << iL;

	cL.originIdE = 5;
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, landmarks(), vL ); } ).find( ":\noriginIdE (5) on in ref graph" ), std::string::npos );
	cL.originIdE = 2; // node 2 at the origin: the cue moves by its offset
	cL.process( imageL, landmarks(), vL );
	cL.getJet( cue( 30, 37.5f ), imageL, gL, jL );
	double dL = 0.0;
	for( int32 iL = 0; iL < 8; iL++ ) dL += std::fabs( vL[ iL ] - jL[ iL ] );
	// Checks only that the jet differs from the one at the old place, which proves that the origin
	// node has an effect.
	EXPECT_GT( dL, 1e-3 );

	// -1 switches the origin node off again, so that the next error comes from the distance pair
	// alone.
	cL.originIdE = -1;
	cL.refDistanceE.set( 0, 7, 40 );
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, landmarks(), vL ); } ).find( "reference graph has no nodes 0 and 7" ), std::string::npos );
}

// Goes from the smallest patch to one reduced by a spectrum map, then to the rule that the map may
// come from one place only.
TEST_F( ImageTrafoCreatorTest, PatchesAndTheirImageMaps )
{
	vfv_ImageTrafoFixedPatchFvc cL;
	vfv_CueInfo smallL = cue( 20, 20 );
	smallL.radiusE = 0.9f;
	const eim_ByteImage imageL = texture( 80, 80 );
	ets_FloatVec vL;
	EXPECT_EQ( errorOf( [ & ] { cL.getData( smallL, imageL, vL ); } ),
	           "ert_Error void vfv_ImageTrafoFixedPatchFvc::getData( const vfv_CueInfo& infoA, const eim_ByteImage& imageA, ets_FloatVec& vecA ) const:\nradius < 1" );
	// Radius 1 is the smallest allowed and gives a patch of 2 x 2 = 4 values.
	smallL.radiusE = 1;
	cL.getData( smallL, imageL, vL );
	ASSERT_EQ( vL.size(), 4 );
	double sL = 0.0, mL = 0.0;
	// The patch comes out with zero mean and unit length, so plain brightness and contrast drop
	// out.
	for( int32 iL = 0; iL < 4; iL++ ) sL += double( vL[ iL ] ) * vL[ iL ], mL += vL[ iL ];
	EXPECT_NEAR( sL, 1.0, 1e-5 );
	EXPECT_NEAR( mL, 0.0, 1e-5 );

	// a 32 x 32 patch through a spectrum map, from the creator or from the cue, never both
	vop_Fourier32ImgVecMap fourierL;
	fourierL.fMinE = 1;
	fourierL.fMaxE = 6;
	vfv_CueInfo bigL = cue( 40, 40 );
	// Radius 16 makes the patch 32 x 32, the input size of the map.
	bigL.radiusE = 16;
	vfv_CueInfo ownL = bigL;
	// Only the copy gets the map; bigL stays without one for the last run.
	ownL.ivmapE = fourierL;
	cL.setCueModel( listOf( { ownL } ) );
	// The comma operator makes process() finish before the size is read.
	EXPECT_GT( ( cL.process( imageL, landmarks(), vL ), vL.size() ), 0 );
	// A size of 1024 would mean that the raw patch went through without the map.
	EXPECT_NE( vL.size(), 32 * 32 );
	cL.localImgVecMapE = fourierL;
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, landmarks(), vL ); } ).find( "localImgVecMapE and ivmap in cue info cannot both be specified at the same time" ),
	           std::string::npos );
	// With a cue that has no map of its own, the creator's map is the only one left and the run
	// succeeds.
	cL.setCueModel( listOf( { bigL } ) );
	cL.process( imageL, landmarks(), vL );
	EXPECT_NE( vL.size(), 32 * 32 );

	// the mapped variant checks the cue's own map
	vfv_ImageTrafoMappedPatchFvc mL2;
	vfv_CueInfo badMapL = cue( 20, 20 );
	// This is the cue's vector map, a different field from the image map used above; an object of
	// another class in it is refused by name.
	badMapL.mapE = ets_Float3DMat();
	EXPECT_NE( errorOf( [ & ] { mL2.getData( badMapL, imageL, vL ); } ).find( ":\ninvalid vector map ets_Float3DMat" ), std::string::npos );
}
