// Cue-model feature vector creators: vector layout, twin weights, the tilt limit, patches,
// the reduction of the compact creator, input checks and the stream forms.

#include <cmath>
#include <string>

#include "eim_NumImages.h"
#include "recog_graph.h"
#include "vfv_CueModelFvc.h"
#include "vfv_Init.h"
#include "opened_pose_parts.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Runs three feature vector creators on a synthetic face and image and checks the length and
	// norm of the blocks in the resulting vector. The helpers supply a deterministic texture, a
	// four-node face graph, that graph scaled and moved into the image, and a row of cues.
	// creator() joins reference and cue model, the test sets the options, and process() then fills
	// the vector. Block norms serve as the measure because jets and patches are normalised before
	// weighting, so a norm reveals the weight.
	class CueModelCreatorTest : public testing::Test
	{
	protected:
		void SetUp() override { vfv_init(); }
	};

	/** the orientation rule made reachable */
	using Orientation = vision_test::OpenedPoseParts;

	// The fixed seed and the wrapping unsigned arithmetic give the same noise in every run. Noise
	// lies in -15 to 14, so pixel values stay between 13 and 242 and no area is flattened by
	// clipping.
	eim_ByteImage texture( int32 wA, int32 hA )
	{
		eim_ByteImage iL( wA, hA, true );
		uint32 sL = 11;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				sL = sL * 1103515245u + 12345u;
				const double vL = 128 + 60 * std::sin( 0.37 * xL + 0.11 * yL ) + 40 * std::cos( 0.23 * yL ) + double( ( sL >> 16 ) % 30u ) - 15;
				iL.data()[ yL * wA + xL ] = uint8( vL < 0 ? 0 : vL > 255 ? 255 : vL );
			}
		return iL;
	}

	/** eyes 0 and 1 forty apart, nose and mouth, on the plane z = 0 */
	egp_SpatialGraph reference()
	{
		return rft_graph( { { 0, { -20, 0 } }, { 1, { 20, 0 } }, { 2, { 0, 20 } }, { 3, { 0, 40 } } } );
	}

	/** the reference scaled by sA and moved to (cxA, cyA) in the image */
	egp_SpatialGraph face( float sA, float cxA, float cyA )
	{
		egp_SpatialGraph gL = reference();
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			ets_Float3DVec& pL = gL.node( iL ).posE;
			// The four reference nodes have mean y = 15, so subtracting it puts their centroid at
			// ( cxA, cyA ). The eyes end up 40 * sA apart, for example 52 pixels at scale 1.3.
			pL = ets_Float3DVec( cxA + sA * pL.x, cyA + sA * ( pL.y - 15 ), 0 );
		}
		return gL;
	}

	// The normal is ( surfaceXA, 0, -1 ), tilted by atan( surfaceXA ) from the viewing direction.
	// Five levels of eight orientations make a jet of 40 values.
	vfv_CueInfo cue( float xA, float yA, float surfaceXA )
	{
		vfv_CueInfo cL;
		cL.positionE = ets_Float3DVec( xA, yA, 0 );
		cL.surfaceE = ets_Float3DVec( surfaceXA, 0, -1 );
		cL.kE = 1.2f;
		cL.factorE = 0.7f;
		cL.sigmaE = 2.0f;
		cL.levelsE = 5;
		cL.spinE = 8;
		cL.precisionE = 20;
		cL.radiusE = 4.5f;
		return cL;
	}

	/** nA cues on a row across the face, normals turned outwards */
	vfv_CueInfoList model( int32 nA )
	{
		vfv_CueInfoList lL;
		// The x positions start at 4 and grow by 2.5, so no cue lies on the symmetry axis x = 0
		// and each differs from its mirrored twin. The y positions cycle through -5, -2, 1 and 4.
		for( int32 iL = 0; iL < nA; iL++ )
			lL.listE.append( ebs_ObjectRef( cue( 4.0f + 2.5f * iL, -5.0f + 3.0f * ( iL % 4 ), 0.1f * iL ) ) );
		return lL;
	}

	// Euclidean length of the sizeA values from fromA on; the range must lie inside the vector, as
	// it is not checked here.
	double blockNorm( const ets_FloatVec& vA, int32 fromA, int32 sizeA )
	{
		double sL = 0.0;
		for( int32 iL = fromA; iL < fromA + sizeA; iL++ ) sL += double( vA[ iL ] ) * vA[ iL ];
		return std::sqrt( sL );
	}

	// Gives every creator class the same reference face and cue row, so expected sizes follow from
	// cuesA alone. Borders, eye distance and limits keep their defaults until the test sets them.
	template< class C > C creator( int32 cuesA )
	{
		C cL;
		cL.refGraphE = reference();
		cL.setCueModel( model( cuesA ) );
		return cL;
	}
}

TEST_F( CueModelCreatorTest, AdvancedVectorHoldsTwinJetsHalvedOnAFrontalFace )
{
	vfv_AdvancedFvc cL = creator< vfv_AdvancedFvc >( 10 );
	cL.borderE = 6;
	ets_FloatVec vL;
	EXPECT_FLOAT_EQ( cL.process( texture( 160, 160 ), face( 1.3f, 80, 80 ), vL ), 1.0f );
	// 10 base cues * 2 twins * 40 jet values.
	ASSERT_EQ( vL.size(), 800 );
	// mirrored normals on a frontal face face the camera alike: both unit jets are halved
	for( int32 bL = 0; bL < 20; bL++ ) EXPECT_NEAR( blockNorm( vL, 40 * bL, 40 ), 0.5, 2e-3 ) << bL;

	// a face turned towards one side weights the side facing the camera more
	egp_SpatialGraph turnedL = face( 1.3f, 80, 80 );
	for( int32 iL = 0; iL < turnedL.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = turnedL.node( iL ).posE;
		// Shrinking just the left half imitates a turned head: the left eye moves from x = 54 to
		// 61.8 while the right one stays at 106.
		pL.x = 80 + ( pL.x - 80 ) * ( pL.x < 80 ? 0.7f : 1.0f );
	}
	cL.setCueModel( model( 1 ) );
	ets_FloatVec tL;
	cL.process( texture( 160, 160 ), turnedL, tL );
	ASSERT_EQ( tL.size(), 80 );
	// Each jet has unit length before weighting, so the two norms are the weights of cue and twin.
	// They share a total of 1 however the face is turned.
	EXPECT_NEAR( blockNorm( tL, 0, 40 ) + blockNorm( tL, 40, 40 ), 1.0, 1e-3 );
}

TEST_F( CueModelCreatorTest, TiltLimitTurnsSteepPlanesBack )
{
	ets_Float3DMat idL;
	idL.toIdentity();
	const vfv_CueInfo steepL = cue( 0, 0, 2.0f ); // about 63 degrees off the viewing direction
	// No plane can be 200 degrees off, so this limit never acts and the result must equal the
	// plain surface rotation.
	const ets_Float3DMat freeL = Orientation::limitedOrientation( idL, steepL, 200.0f );
	const ets_Float3DMat rL = vfv_surfaceRotation( steepL.surfaceE, true );
	EXPECT_FLOAT_EQ( freeL.a11, rL.a11 );
	EXPECT_FLOAT_EQ( freeL.a13, rL.a13 );
	for( float angleL : { 30.0f, 10.0f } )
	{
		const ets_Float3DMat mL = Orientation::limitedOrientation( idL, steepL, angleL );
		// The third column is the image of the z axis. Once normalised, its z component is the
		// cosine of the tilt, which must land exactly on the limit.
		ets_Float3DVec cL( mL.a13, mL.a23, mL.a33 );
		cL.normalize();
		EXPECT_NEAR( std::acos( cL.z ) * 180.0 / M_PI, angleL, 1e-3 ) << angleL;
	}
	// a plane within the limit stays
	const ets_Float3DMat flatL = Orientation::limitedOrientation( idL, cue( 0, 0, 0.2f ), 30.0f );
	// The tilt is atan( 0.2 ), about 11.3 degrees, well below the limit of 30.
	EXPECT_FLOAT_EQ( flatL.a13, vfv_surfaceRotation( ets_Float3DVec( 0.2f, 0, -1 ), true ).a13 );
}

TEST_F( CueModelCreatorTest, PatchesOfOneRadius )
{
	vfv_PatchFvc cL = creator< vfv_PatchFvc >( 3 );
	cL.borderE = 6;
	ets_FloatVec vL;
	cL.process( texture( 160, 160 ), face( 1.3f, 80, 80 ), vL );
	// radius 4.5: 9 x 9 patches, a cue and its twin per base cue
	ASSERT_EQ( vL.size(), 3 * 2 * 81 );
	// As with jets, the unit patch is halved because cue and twin face the camera alike.
	EXPECT_NEAR( blockNorm( vL, 0, 81 ), 0.5, 2e-3 );
	EXPECT_EQ( cL.cueSize( 0 ), 80 );

	// a flat image leaves nothing once the mean is removed
	eim_ByteImage greyL( 160, 160, true );
	for( int32 iL = 0; iL < greyL.size(); iL++ ) greyL.data()[ iL ] = 90;
	cL.histEqualizationE = false;
	cL.process( greyL, face( 1.3f, 80, 80 ), vL );
	// The result must be exactly zero and not NaN, so a patch without contrast may not be divided
	// by its zero length.
	EXPECT_EQ( blockNorm( vL, 0, vL.size() ), 0.0 );

	vfv_CueInfoList mixedL = model( 2 );
	// The cast gives access to the element inside the list. Its radius of 6 against 4.5 of the
	// other cue would give patches of different sizes, which process() refuses.
	static_cast< vfv_CueInfo& >( mixedL.listE.object( 1 ) ).radiusE = 6;
	cL.setCueModel( mixedL );
	EXPECT_NE( errorOf( [ & ] { cL.process( greyL, face( 1.3f, 80, 80 ), vL ); } ).find( "vfv_PatchFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const:\nradius mismatch" ),
	           std::string::npos );
	vfv_CueInfo smallL = cue( 0, 0, 0 );
	smallL.radiusE = 0.5f;
	EXPECT_EQ( errorOf( [ & ] { cL.getData( smallL, greyL, ets_Float3DAlt(), ege_RBFMap2D(), vL ); } ), "ert_Error void vfv_PatchFvc::getData(....):\nradius < 1" );
}

TEST_F( CueModelCreatorTest, CompactReducesByTheIntegerScale )
{
	// 3.6 alone would round to 4; the margin of 0.5 lowers it to 3.
	EXPECT_EQ( vfv_CompactFvc::reduction( 3.6f, 0.5f ), 3 );
	// The factor never falls below 1, so small faces are not enlarged.
	EXPECT_EQ( vfv_CompactFvc::reduction( 0.7f, 0.0f ), 1 );
	EXPECT_EQ( vfv_CompactFvc::reduction( 2.5f, 0.0f ), 2 ); // ties to even
	EXPECT_EQ( vfv_CompactFvc::reduction( 3e9f, 0.0f ), 4096 ) << "capped at the largest working side";

	vfv_CompactFvc cL = creator< vfv_CompactFvc >( 4 );
	cL.eyeDistanceE = 10; // the face's eyes are 36 apart: scale 3.6
	cL.scaleMarginE = 0.5f;
	// At influence 0 the surface direction does not weight the jets, hence the unit norms below.
	cL.weightInfluenceE = 0;
	ets_FloatVec vL;
	cL.process( texture( 300, 300 ), face( 0.9f, 150, 150 ), vL );
	EXPECT_EQ( cL.lastReduction(), 3 );
	// Without symmetricE there are no twins, so four cues give four blocks.
	ASSERT_EQ( vL.size(), 4 * 40 );
	for( int32 bL = 0; bL < 4; bL++ ) EXPECT_NEAR( blockNorm( vL, 40 * bL, 40 ), 1.0, 1e-4 ) << bL;

	// edge-on surfaces vanish at full influence with a 90 degree limit
	vfv_CueInfoList edgeL;
	vfv_CueInfo sideL = cue( 5, 5, 0 );
	// The normal is perpendicular to the viewing direction, so its cosine with it is 0.
	sideL.surfaceE = ets_Float3DVec( 1, 0, 0 );
	edgeL.listE.append( ebs_ObjectRef( sideL ) );
	edgeL.listE.append( ebs_ObjectRef( cue( 6, 6, 0 ) ) );
	cL.setCueModel( edgeL );
	cL.weightInfluenceE = 1;
	cL.maxDepthAngleE = 90;
	cL.symmetricE = true;
	EXPECT_EQ( cL.cueSize( 1 ), 80 );
	cL.process( texture( 300, 300 ), face( 0.9f, 150, 150 ), vL );
	// Twins follow their cue: blocks 0 and 1 belong to the edge-on cue, blocks 2 and 3 to the
	// frontal one.
	ASSERT_EQ( vL.size(), 4 * 40 );
	EXPECT_NEAR( blockNorm( vL, 0, 40 ), 0.0, 1e-6 );
	EXPECT_NEAR( blockNorm( vL, 40, 40 ), 0.0, 1e-6 );
	EXPECT_GT( blockNorm( vL, 80, 40 ), 0.9 );

	// a small face is copied out unreduced
	cL.eyeDistanceE = 40;
	// The eyes are 28 pixels apart against a target of 40, a scale of 0.7.
	cL.process( texture( 300, 300 ), face( 0.7f, 150, 150 ), vL );
	EXPECT_EQ( cL.lastReduction(), 1 );
}

TEST_F( CueModelCreatorTest, InputChecks )
{
	vfv_AdvancedFvc cL = creator< vfv_AdvancedFvc >( 2 );
	ets_FloatVec vL;
	const std::string sigL = "ert_Error float vfv_AdvancedFvc::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_FloatVec& vecA ) const:\n";
	EXPECT_EQ( errorOf( [ & ] { cL.process( eim_FloatImage(), face( 1, 50, 50 ), vL ); } ), sigL + "imageA must be eim_ByteImage" );
	// The model may be absent or an object of another class, because the member is a generic
	// reference; process() tells the two cases apart.
	cL.cueModelE.release();
	EXPECT_EQ( errorOf( [ & ] { cL.process( texture( 100, 100 ), face( 1, 50, 50 ), vL ); } ), sigL + "cue model missing" );
	cL.cueModelE = ets_Float3DMat();
	EXPECT_EQ( errorOf( [ & ] { cL.process( texture( 100, 100 ), face( 1, 50, 50 ), vL ); } ), sigL + "invalid cue model" );
	// a reference without both eyes gives no scale
	cL.setCueModel( model( 2 ) );
	// Node 1 is left out, so the eye distance of the reference cannot be measured.
	cL.refGraphE = rft_graph( { { 0, { -20, 0 } }, { 2, { 0, 20 } }, { 3, { 0, 40 } } } );
	EXPECT_EQ( errorOf( [ & ] { cL.process( texture( 100, 100 ), face( 1, 50, 50 ), vL ); } ), sigL + "reference graph has no eye nodes" );
	// a border that no image could hold
	cL.refGraphE = reference();
	cL.borderE = 1e6f;
	EXPECT_NE( errorOf( [ & ] { cL.process( texture( 100, 100 ), face( 1, 50, 50 ), vL ); } ).find( "is too large" ), std::string::npos );
	vfv_CueInfo noSigmaL = cue( 0, 0, 0 );
	noSigmaL.sigmaE = 0;
	vfv_Gabor gL;
	gL.init();
	EXPECT_EQ( errorOf( [ & ] { cL.getJet( noSigmaL, texture( 10, 10 ), ets_Float3DAlt(), ege_RBFMap2D(), gL, vL ); } ), "ert_Error void vfv_AdvancedFvc::getJet(....):\nsigma == 0" );
	// Assignment from another creator class is checked at run time, and the message names both
	// classes.
	EXPECT_NE( errorOf( [ & ] { cL = vfv_CompactFvc(); } ).find( "vfv_AdvancedFvc::operator=( const ebs_Object& objectA ) : cannot convert class 'vfv_CompactFvc&' into 'vfv_AdvancedFvc&'" ),
	           std::string::npos );
}

TEST_F( CueModelCreatorTest, StreamFormsRoundTrip )
{
	vfv_AdvancedFvc aL = creator< vfv_AdvancedFvc >( 2 );
	aL.borderE = 3;
	aL.maxDepthAngleE = 40;
	aL.weightExpE = 2;
	aL.histEqualizationE = false;
	const std::string tL = toText( aL );
	// The label differs between creators: this one writes "max gabor depth angle", the patch
	// creator "max depth angle". Renaming either would break reading of stored text.
	EXPECT_NE( tL.find( "max gabor depth angle =" ), std::string::npos );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfv_AdvancedFvc bL = fromData< vfv_AdvancedFvc >( toText( aL, typeL ), typeL );
		EXPECT_FLOAT_EQ( bL.borderE, 3 );
		EXPECT_FLOAT_EQ( bL.maxDepthAngleE, 40 );
		EXPECT_FLOAT_EQ( bL.weightExpE, 2 );
		EXPECT_FALSE( bL.histEqualizationE );
		ASSERT_NE( bL.cueModel(), nullptr );
		EXPECT_EQ( static_cast< const vfv_CueModel* >( bL.cueModel() )->size(), 2 );
		EXPECT_EQ( toText( bL, typeL ), toText( aL, typeL ) );
	}
	vfv_PatchFvc pL = creator< vfv_PatchFvc >( 1 );
	pL.maxDepthAngleE = 25;
	EXPECT_NE( toText( pL ).find( "max depth angle =" ), std::string::npos );
	EXPECT_FLOAT_EQ( fromData< vfv_PatchFvc >( toText( pL, esm_IO_BINARY ), esm_IO_BINARY ).maxDepthAngleE, 25 );

	vfv_CompactFvc cL = creator< vfv_CompactFvc >( 1 );
	cL.weightInfluenceE = 0.25f;
	cL.symmetricE = true;
	const vfv_CompactFvc c2L = fromData< vfv_CompactFvc >( toText( cL ) );
	EXPECT_FLOAT_EQ( c2L.weightInfluenceE, 0.25f );
	EXPECT_TRUE( c2L.symmetricE );
	// the first version has no weight influence
	std::string oldL = toText( cL );
	// An old stream is imitated by lowering the version and cutting out the whole line of the
	// later field, including its newline.
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	const size_t wL = oldL.find( "weight influence" );
	oldL.erase( wL, oldL.find( '\n', wL ) + 1 - wL );
	const vfv_CompactFvc c3L = fromData< vfv_CompactFvc >( oldL );
	// The reader must put in 1.0 for the missing field; the 0.25 of the source object is gone with
	// the line.
	EXPECT_FLOAT_EQ( c3L.weightInfluenceE, 1.0f );
	EXPECT_TRUE( c3L.symmetricE );
}
