// Feature vector creators: the reference-frame alignment, the pixel creator's vector (layout,
// zero mean, halves), the composite's score and blocks, and the stream forms.

#include <cmath>
#include <numeric>
#include <string>

#include "ebs_Arrays.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "ets_Alts.h"
#include "recog_fakes.h"
#include "vcv_FeatureVectorCreator.h"
#include "vcv_Init.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_Init.h"
#include "recog_graph.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// SetUp runs before each test, so no test relies on another one having called rft_init.
	class CreatorTest : public testing::Test
	{
	protected:
		void SetUp() override { rft_init(); }
	};

	/** a reference graph in model units: eyes 10 apart, a mouth below */
	egp_SpatialGraph reference() { return rft_graph( { { 0, { 0, 0 } }, { 1, { 10, 0 } }, { 2, { 5, 12 } } } ); }

	/** an image whose pixel (x, y) is 10 y + x + 1 */
	eim_ByteImage ramp( int32 wA, int32 hA )
	{
		// Rows advance by 10, so pixel values are unique only while the image is at most 10 wide.
		// Beyond 255 the cast wraps: in a 40 x 40 image the last pixel would be 430 and becomes
		// 174.
		eim_ByteImage iL( wA, hA, true );
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ ) iL.data()[ yL * wA + xL ] = uint8( 10 * yL + xL + 1 );
		return iL;
	}

	/** a direct creator whose aligned reference lands exactly on the graph of identity() */
	vfr_DirectFeatureVectorCreator direct( int32 widthA )
	{
		vfr_DirectFeatureVectorCreator cL;
		cL.refGraphE = reference();
		// The reference has its eyes 10 apart, so this distance scales it by 0.2. identity() has
		// that factor worked into its offsets, and the two must change together.
		cL.eyeDistanceE = 2.0f;
		cL.imageWidthE = widthA;
		// Left unnormalised so that tests can compare the output with plain pixel values; those
		// that need unit length switch it on again.
		cL.normalizeVectorE = false;
		return cL;
	}

	/** the reference of direct( w ) after alignment: eyes 2 apart, node mean at (w/2, w/2) */
	egp_SpatialGraph identity( int32 widthA )
	{
		// The division is done in integers, as the alignment halves odd widths down. For width 4
		// the centre is 2, which gives eyes at (1, 1.2) and (3, 1.2) and a mouth at (2, 3.6),
		// whose mean is (2, 2).
		const float hL = float( widthA / 2 );
		// mean of the scaled reference (0.2 x) is at (1, 0.8); it moves to (h, h)
		return rft_graph( { { 0, { hL - 1.0f, hL - 0.8f } }, { 1, { hL + 1.0f, hL - 0.8f } }, { 2, { hL, hL + 1.6f } } } );
	}
}

TEST_F( CreatorTest, AlignmentScalesByEyeDistanceAboutTheMeanAndCentres )
{
	egp_SpatialGraph workL;
	vfr_alignReference( ebs_ObjectRef( reference() ), 40.0f, 128, workL, "sig" );
	// scale 4 about (5, 4): eyes at (-15, -16), (25, -16); then the mean (5, 4) moves to (64, 64)
	EXPECT_NEAR( workL.node( 0 ).posE.x, 44.0f, 1e-4 );
	EXPECT_NEAR( workL.node( 1 ).posE.x, 84.0f, 1e-4 );
	EXPECT_NEAR( workL.node( 0 ).posE.y, 48.0f, 1e-4 );
	// The third node lies 8 below the mean: 4 * 8 + 64 = 96.
	EXPECT_NEAR( workL.node( 2 ).posE.y, 96.0f, 1e-4 );
	// odd widths halve down
	vfr_alignReference( ebs_ObjectRef( reference() ), 40.0f, 127, workL, "sig" );
	// 127 / 2 is 63, so the eye 20 left of the centre falls on 43, not 43.5.
	EXPECT_NEAR( workL.node( 0 ).posE.x, 43.0f, 1e-4 );
}

TEST_F( CreatorTest, DirectVectorHoldsTheAlignedPixelsLessTheirMean )
{
	// the face graph is where the aligned reference lies: the working image is the image itself
	const eim_ByteImage imageL = ramp( 4, 4 );
	const egp_SpatialGraph faceL = identity( 4 );
	struct Case
	{
		// With halves on, the left two columns come first, row by row, then the right two columns
		// mirrored, from the outer edge inwards. Entry k of the second half is thus the mirror
		// partner of entry k of the first: 1 pairs with 4, 2 with 3.
		bool halves;
		std::vector< int > order; // pixel values in output order
	} casesL[] = {
		{ false, { 1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34 } },
		{ true, { 1, 2, 11, 12, 21, 22, 31, 32, 4, 3, 14, 13, 24, 23, 34, 33 } },
	};
	for( const Case& cL : casesL )
	{
		vfr_DirectFeatureVectorCreator crL = direct( 4 );
		crL.separateSymmetricHalvesE = cL.halves;
		ets_FloatVec vL;
		EXPECT_EQ( crL.process( imageL, faceL, vL ), 1.0f );
		ASSERT_EQ( vL.size(), 16 );
		// Columns average 2.5 and rows add 10 * 1.5, giving 17.5. The mean does not depend on the
		// order, so both cases share it.
		const double meanL = 17.5;
		for( int32 iL = 0; iL < 16; iL++ ) EXPECT_NEAR( vL[ iL ], cL.order[ size_t( iL ) ] - meanL, 0.05 ) << cL.halves << " " << iL;
	}
	// normalised: unit length, still zero mean
	vfr_DirectFeatureVectorCreator crL = direct( 4 );
	// Scaling to unit length cannot move a zero mean, so both properties must hold together.
	crL.normalizeVectorE = true;
	ets_FloatVec vL;
	crL.process( imageL, faceL, vL );
	EXPECT_NEAR( std::inner_product( vL.data(), vL.data() + 16, vL.data(), 0.0 ), 1.0, 1e-5 );
	EXPECT_NEAR( std::accumulate( vL.data(), vL.data() + 16, 0.0 ), 0.0, 1e-5 );
}

TEST_F( CreatorTest, DirectCreatorWarpsThroughAllLandmarksWhenAsked )
{
	// with the landmarks warp the working image follows the same identity placement
	vfr_DirectFeatureVectorCreator crL = direct( 4 );
	crL.normalizeLandmarksE = true;
	ets_FloatVec vL;
	crL.process( ramp( 4, 4 ), identity( 4 ), vL );
	ASSERT_EQ( vL.size(), 16 );
	// Index 5 is row 1, column 1 (pixel 12) and index 14 is row 3, column 2 (pixel 33). Neither
	// lies on the diagonal's mirror position with an equal value, so swapped axes would show.
	EXPECT_NEAR( vL[ 5 ], 12 - 17.5, 0.05 );
	EXPECT_NEAR( vL[ 14 ], 33 - 17.5, 0.05 );
}

TEST_F( CreatorTest, DirectCreatorRefusesWhatItCannotSample )
{
	const eim_ByteImage imageL = ramp( 40, 40 );
	const egp_SpatialGraph faceL = identity( 20 );
	ets_FloatVec vL;
	vfr_DirectFeatureVectorCreator oddL = direct( 127 );
	// An odd width is fine as long as the vector is not split; only the halves need two equal sets
	// of columns.
	oddL.process( imageL, faceL, vL );
	EXPECT_EQ( vL.size(), 127 * 127 );
	oddL.separateSymmetricHalvesE = true;
	// The flag can be set freely on an odd width; the combination is refused when process runs.
	EXPECT_NE( errorOf( [ & ] { oddL.process( imageL, faceL, vL ); } ).find( ":\nwidth of working image (imageWidthE) must be even" ), std::string::npos );

	vfr_DirectFeatureVectorCreator noEyeL = direct( 4 );
	// Node 1 is left out, so only one of the two eyes remains and there is no eye distance to
	// scale by.
	noEyeL.refGraphE = rft_graph( { { 0, { 0, 0 } }, { 2, { 5, 12 } } } );
	EXPECT_NE( errorOf( [ & ] { noEyeL.process( imageL, faceL, vL ); } ).find( ":\nreference graph has no eye nodes" ), std::string::npos );
	vfr_DirectFeatureVectorCreator noRefL = direct( 4 );
	noRefL.refGraphE = ebs_ObjectRef();
	EXPECT_NE( errorOf( [ & ] { noRefL.process( imageL, faceL, vL ); } ).find( "reference graph is missing" ), std::string::npos );

	eim_FloatImage floatL;
	floatL.size( 8, 8 );
	EXPECT_NE( errorOf( [ & ] { direct( 4 ).process( floatL, faceL, vL ); } ).find( ":\nimageA must be eim_ByteImage" ), std::string::npos );
}

TEST_F( CreatorTest, ConstantImageGivesTheZeroVectorEvenNormalised )
{
	eim_ByteImage greyL( 30, 30, true );
	// 900 is 30 * 30, the whole image, so whatever the warp samples has the same grey value.
	for( int32 kL = 0; kL < 900; kL++ ) greyL.data()[ kL ] = 90;
	vfr_DirectFeatureVectorCreator crL = direct( 8 );
	crL.normalizeVectorE = true;
	ets_FloatVec vL;
	crL.process( greyL, identity( 8 ), vL );
	ASSERT_EQ( vL.size(), 64 );
	// Less its mean the vector has length 0, and dividing by that would give NaN. The exact
	// comparison with 0 fails on NaN as well as on rounding residue.
	for( int32 iL = 0; iL < 64; iL++ ) ASSERT_EQ( vL[ iL ], 0.0f ) << iL;
}

TEST_F( CreatorTest, CompositeScoreIsTheLengthWeightedMeanOfItsMembers )
{
	const eim_ByteImage imageL = ramp( 8, 8 );
	const egp_SpatialGraph faceL = identity( 4 );
	struct Case
	{
		// Worked scores: ( 10 * 1 + 30 * 0.5 ) / 40 = 0.625 and ( 3 * 0 + 2 * 0.8 ) / 5 = 0.32.
		// Without members the total length is 0, and the score must be 0 rather than 0 / 0.
		std::vector< rft_FixedCreator > members;
		bool weight;
		float conf;
		int32 size;
	} casesL[] = {
		{ {}, false, 0.0f, 0 },
		{ { rft_FixedCreator::filled( 10, 1.0f, 1.0f ), rft_FixedCreator::filled( 30, 1.0f, 0.5f ) }, false, 0.625f, 40 },
		{ { rft_FixedCreator::filled( 3, 2.0f, 0.0f ), rft_FixedCreator::filled( 2, 1.0f, 0.8f ) }, true, 0.32f, 5 },
	};
	for( const Case& cL : casesL )
	{
		vfr_FeatureVectorCreatorArr arrL;
		arrL.normalizeVectorE = false;
		arrL.weightByConfidenceE = cL.weight;
		for( const rft_FixedCreator& mL : cL.members ) arrL.arrE.append() = mL;
		ets_FloatVec vL;
		// A stale size on entry shows that process sets the size itself, also when the result is
		// empty.
		vL.size( 7 );
		EXPECT_FLOAT_EQ( arrL.process( imageL, faceL, vL ), cL.conf );
		ASSERT_EQ( vL.size(), cL.size );
	}
	// weighted: a member of confidence 0 gives a zero block of its full length
	vfr_FeatureVectorCreatorArr arrL;
	arrL.normalizeVectorE = false;
	arrL.weightByConfidenceE = true;
	arrL.arrE.append() = rft_FixedCreator( { 2, 2, 2 }, 0.0f );
	arrL.arrE.append() = rft_FixedCreator( { 1, 3 }, 0.5f );
	ets_FloatVec vL;
	arrL.process( imageL, faceL, vL );
	ASSERT_EQ( vL.size(), 5 );
	// Each block is multiplied by its member's confidence: 2 * 0 = 0, then 1 * 0.5 and 3 * 0.5.
	const float expectedL[] = { 0, 0, 0, 0.5f, 1.5f };
	for( int32 iL = 0; iL < 5; iL++ ) EXPECT_EQ( vL[ iL ], expectedL[ iL ] ) << iL;
	// normalised concatenation
	arrL.normalizeVectorE = true;
	arrL.process( imageL, faceL, vL );
	// Normalising comes after the weighting and covers the whole vector: its length is sqrt( 0.25
	// + 2.25 ), about 1.581, so the last entry becomes about 0.949.
	EXPECT_NEAR( vL[ 4 ], 1.5f / std::sqrt( 0.25f + 2.25f ), 1e-6 );
}

TEST_F( CreatorTest, StreamFormsRoundTripAndOlderFormsKeepLaterFields )
{
	vfr_DirectFeatureVectorCreator dL = direct( 64 );
	dL.separateSymmetricHalvesE = true;
	dL.normalizeLandmarksE = true;
	vfr_FeatureVectorCreatorArr aL;
	aL.weightByConfidenceE = true;
	aL.arrE.append() = dL;
	aL.arrE.append() = rft_FixedCreator( { 1, 2 }, 0.5f );
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( aL, tL );
		const vfr_FeatureVectorCreatorArr backL = fromData< vfr_FeatureVectorCreatorArr >( dataL, tL );
		// Writing the object read back and comparing the whole text covers every field that is
		// written, including those not checked one by one below.
		EXPECT_EQ( toText( backL, tL ), dataL );
		EXPECT_TRUE( backL.weightByConfidenceE );
		ASSERT_EQ( backL.arrE.size(), 2 );
		// The cast is unchecked and relies on the direct creator having been appended first.
		const vfr_DirectFeatureVectorCreator& innerL = static_cast< const vfr_DirectFeatureVectorCreator& >( *backL.arrE[ 0 ].ptr() );
		EXPECT_EQ( innerL.imageWidthE, 64 );
		EXPECT_TRUE( innerL.separateSymmetricHalvesE );
	}
	const std::string textL = toText( dL );
	ASSERT_NE( textL.find( "vfr_DirectFeatureVectorCreator 1.01\nref graph =" ), std::string::npos ) << textL;

	// a 1.00 direct creator has no halves field: the value read into stays
	std::string oldL = textL;
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	const size_t atL = oldL.find( "separate symmetric halves =" );
	// The length runs up to and including the line break, so the whole line goes and no blank one
	// stays behind.
	oldL.erase( atL, oldL.find( '\n', atL ) + 1 - atL );
	vfr_DirectFeatureVectorCreator intoL;
	intoL.separateSymmetricHalvesE = true;
	esm_InMemStream inL( oldL.data(), int64( oldL.size() ), esm_IO_ASCII );
	intoL.read( inL );
	EXPECT_TRUE( intoL.separateSymmetricHalvesE );
	EXPECT_TRUE( intoL.normalizeLandmarksE );
	// A newly made object has nothing to keep but its default, which is false.
	EXPECT_EQ( fromData< vfr_DirectFeatureVectorCreator >( oldL ).separateSymmetricHalvesE, false );

	// implausible widths and members that are no creators are refused at reading
	std::string wideL = textL;
	// The replaced length includes the padding before 64, so this literal must match the column
	// width the writer uses; otherwise the replacement cuts into the text around it.
	wideL.replace( wideL.find( "image width =" ), std::string( "image width =               64" ).size(), "image width = 100000" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_DirectFeatureVectorCreator >( wideL ); } ).find( "out of range (1 ... 4096)" ), std::string::npos ) << wideL;
	vfr_FeatureVectorCreatorArr badL;
	badL.arrE.append() = reference();
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_FeatureVectorCreatorArr >( toText( badL ) ); } ).find( "not a feature vector creator" ), std::string::npos );
}

TEST_F( CreatorTest, AssignmentAcceptsOnlyTheSameFamily )
{
	vfr_DirectFeatureVectorCreator aL = direct( 32 );
	vfr_DirectFeatureVectorCreator bL;
	// The cast selects the assignment from ebs_Object, which checks the class at run time, instead
	// of the plain copy assignment.
	bL = static_cast< const ebs_Object& >( aL );
	EXPECT_EQ( bL.imageWidthE, 32 );
	const vfr_FeatureVectorCreatorArr arrL;
	EXPECT_EQ( errorOf( [ & ] { bL = static_cast< const ebs_Object& >( arrL ); } ),
	           "ert_Error ebs_Object& vfr_DirectFeatureVectorCreator::operator=( const ebs_Object& objectA ) : cannot convert class 'vfr_FeatureVectorCreatorArr&' into 'vfr_DirectFeatureVectorCreator&'" );
	EXPECT_EQ( aL.kernelCount(), -1 );
}

TEST_F( CreatorTest, CreatorsCompareEqualAcrossTheFamilyOnly )
{
	const vfr_DirectFeatureVectorCreator directL = direct( 32 );
	const vfr_FeatureVectorCreatorArr arrL;
	const vcv_FvcCatArr catL;
	const ebs_IntArr intsL;
	// Content plays no part: a creator of width 32 equals an empty composite. Calling the operator
	// by name fixes which side's comparison runs, so both directions are tested.
	EXPECT_TRUE( directL.operator==( arrL ) );
	EXPECT_TRUE( catL.operator==( directL ) );
	EXPECT_FALSE( catL.operator==( intsL ) );
	// references to creators compare through the creators themselves
	const ebs_ObjectRef directRefL( directL ), catRefL( catL ), intsRefL( intsL );
	EXPECT_TRUE( directRefL == catRefL );
	EXPECT_FALSE( catRefL == intsRefL );
}

TEST_F( CreatorTest, ConcatenatingCreatorJoinsItsMembersInOrderAndAveragesTheirScores )
{
	const eim_ByteImage imageL = ramp( 8, 8 );
	const egp_SpatialGraph faceL = identity( 4 );
	struct Case
	{
		std::vector< rft_FixedCreator > members;
		// Expected scores are plain means: ( 0.4 + 0.8 ) / 2 = 0.6 and ( 1 + 0 + 0.5 ) / 3 = 0.5.
		// Weighting the last case by length would give ( 1 + 1.5 ) / 4 = 0.625 instead.
		float score;
		std::vector< float > vec;
	} casesL[] = {
		{ {}, 0.0f, {} },
		{ { rft_FixedCreator( { 1, 2 }, 0.4f ), rft_FixedCreator( { 3, 4, 5 }, 0.8f ) }, 0.6f, { 1, 2, 3, 4, 5 } },
		// the mean counts members, not vector lengths; an empty part adds its score only
		{ { rft_FixedCreator( { 7 }, 1.0f ), rft_FixedCreator( {}, 0.0f ), rft_FixedCreator( { 8, 9, 10 }, 0.5f ) }, 0.5f, { 7, 8, 9, 10 } },
	};
	for( const Case& cL : casesL )
	{
		vcv_FvcCatArr catL;
		for( const rft_FixedCreator& mL : cL.members ) catL.arrE.append() = mL;
		ets_FloatVec vL;
		vL.size( 9 );
		EXPECT_FLOAT_EQ( catL.process( imageL, faceL, vL ), cL.score );
		ASSERT_EQ( vL.size(), int32( cL.vec.size() ) );
		for( int32 iL = 0; iL < vL.size(); iL++ ) EXPECT_EQ( vL[ iL ], cL.vec[ size_t( iL ) ] ) << iL;
		// a second run gives the same, not a longer vector
		catL.process( imageL, faceL, vL );
		EXPECT_EQ( vL.size(), int32( cL.vec.size() ) );
	}

	// the map sees the whole concatenation
	vcv_FvcCatArr catL;
	catL.arrE.append() = rft_FixedCreator( { 3 }, 1.0f );
	catL.arrE.append() = rft_FixedCreator( { 4 }, 1.0f );
	// The joined vector (3, 4) has length 5 and becomes (0.6, 0.8). Mapping each member on its own
	// would give (1, 1).
	catL.vecMapE = ets_Normalizer();
	ets_FloatVec vL;
	EXPECT_FLOAT_EQ( catL.process( imageL, faceL, vL ), 1.0f );
	ASSERT_EQ( vL.size(), 2 );
	EXPECT_NEAR( vL[ 0 ], 0.6f, 1e-6 );
	EXPECT_NEAR( vL[ 1 ], 0.8f, 1e-6 );
}

TEST_F( CreatorTest, ConcatenatingCreatorStreamsAndRefusesWhatIsNoCreator )
{
	vcv_FvcCatArr catL;
	catL.arrE.append() = rft_FixedCreator( { 1, 2 }, 0.25f );
	catL.arrE.append() = rft_FixedCreator( { 3 }, 0.75f );
	catL.vecMapE = ets_Normalizer();
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( catL, tL );
		const vcv_FvcCatArr backL = fromData< vcv_FvcCatArr >( dataL, tL );
		EXPECT_EQ( toText( backL, tL ), dataL );
		ASSERT_EQ( backL.arrE.size(), 2 );
		EXPECT_FALSE( backL.vecMapE.isEmpty() );
	}
	std::string textL = toText( catL );
	EXPECT_NE( textL.find( "arr =     " ), std::string::npos ) << textL;
	// the text form may leave the map's label out
	const size_t atL = textL.find( "vec map = " );
	ASSERT_NE( atL, std::string::npos ) << textL;
	// 10 is the length of the label searched for above, with its trailing blank; the object after
	// it stays.
	textL.erase( atL, 10 );
	const vcv_FvcCatArr unlabelledL = fromData< vcv_FvcCatArr >( textL );
	EXPECT_FALSE( unlabelledL.vecMapE.isEmpty() );
	EXPECT_EQ( unlabelledL.arrE.size(), 2 );

	// Both the member check and the map check report from this method, so their messages share
	// this head.
	const std::string leadL = "void vcv_FvcCatArr::checkConsistency() const:\n";
	vcv_FvcCatArr badMemberL;
	badMemberL.arrE.append() = rft_FixedCreator( { 1 }, 1.0f );
	// The wrong member comes second, so the index in the message must be 1 and the valid member
	// before it must not hide it.
	badMemberL.arrE.append() = ebs_FloatObj( 2.0f );
	EXPECT_NE( errorOf( [ & ] { fromData< vcv_FvcCatArr >( toText( badMemberL ) ); } ).find( leadL + "invalid fvc object 'ebs_FloatObj' in arrE[ 1 ]\n" ), std::string::npos );
	vcv_FvcCatArr badMapL;
	badMapL.vecMapE = ebs_IntObj( 1 );
	EXPECT_NE( errorOf( [ & ] { fromData< vcv_FvcCatArr >( toText( badMapL ) ); } ).find( leadL + "invalid vecMapE 'ebs_IntObj'" ), std::string::npos );
	// set directly, a wrong member is refused before any member runs
	const rft_FixedCreator firstL( { 1 }, 1.0f );
	badMemberL.arrE[ 0 ] = firstL;
	ets_FloatVec vL;
	EXPECT_NE( errorOf( [ & ] { badMemberL.process( ramp( 8, 8 ), identity( 4 ), vL ); } ).find( "invalid fvc object" ), std::string::npos );
	// The count is read from the member inside the array, since that is the object process would
	// run. Zero shows that all members are checked before the first one is called, although the
	// wrong one comes last.
	EXPECT_EQ( static_cast< const rft_FixedCreator& >( *badMemberL.arrE[ 0 ].ptr() ).callsE, 0 );

	// assignment only from its own class; the factory makes it
	vfr_DirectFeatureVectorCreator directL;
	// Stricter than comparison: a direct creator compares equal to this class but cannot be
	// assigned to it.
	EXPECT_NE( errorOf( [ & ] { catL = static_cast< const ebs_Object& >( directL ); } ).find( "cannot convert class 'vfr_DirectFeatureVectorCreator&' into 'vcv_FvcCatArr&'" ),
	           std::string::npos );
	const ebs_ObjectPtr madeL( ert_handOver( vcv_create( vcv_FvcCatArr_ID ) ) );
	EXPECT_EQ( madeL->classId().idE, vcv_FvcCatArr_ID );
}
