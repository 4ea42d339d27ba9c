// Rectangle-atom cascades: the hand-set face model on its icon, binning limits, rolled
// and mirrored atoms on rolled and mirrored windows, and the stream forms.

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>

#include "eim_NumImages.h"
#include "vcf_Feature.h"
#include "vcf_Image3C.h"
#include "vcf_Init.h"
#include "vcf_fixtures.h"
#include "vision_test_util.h"

using namespace vision_test;
using namespace vcf_fixtures;

namespace
{
	// Checks atom cascades in two ways: against reference functions that recompute an atom
	// straight from the pixels, and against themselves after a roll, a mirror or a trip through a
	// stream. Small builders make the atoms and features, mostly one atom or flat-window atoms
	// with known activities, so that expected sums can be worked out by hand. Single features come
	// first, then sequences and channel arrays, which reuse the same builders. A vcf_Opinion
	// carries activity, confidence and stage from one evaluation to the next, so the tests reset
	// it before each independent run.
	class VcfFeatureTest : public testing::Test
	{
	protected:
		// Runs before each test, so vcf_init() is called many times when the whole suite runs in
		// one process.
		void SetUp() override { vcf_init(); }
	};

	typedef WindowMoveOf< vcf_Feature > WindowMove;
	std::vector< WindowMove > windowMoves( const Pixels& origA, int32 nA ) { return windowMovesOf< vcf_Feature >( origA, nA ); }

	/** textA with the first fromA replaced by toA */
	std::string replacedIn( const std::string& textA, const std::string& fromA, const std::string& toA )
	{
		std::string sL = textA;
		size_t atL = sL.find( fromA );
		// A non-fatal check, since the fatal kind cannot be used in a function that returns a
		// value. When fromA is absent the text comes back unchanged and the failure names the
		// string that was looked for.
		EXPECT_NE( atL, std::string::npos ) << fromA;
		if( atL != std::string::npos ) sL.replace( atL, fromA.size(), toA );
		return sL;
	}

	/** a damaged text form and the message reading it must give */
	struct TextCase
	{
		std::string text;
		const char* message;
	};

	// Taking the array by reference lets N be deduced, so a case can be added without touching a
	// count. T has to be named by the caller.
	template< class T, size_t N > void expectRefused( const TextCase ( &casesA )[ N ] )
	{
		// The message is matched as a substring, so a case may give just the telling part of it or
		// the full method signature in front.
		for( const TextCase& cL : casesA )
			EXPECT_NE( errorOf( [ & ] { fromData< T >( cL.text ); } ).find( cL.message ), std::string::npos ) << cL.message;
	}

	/** the activity of an atom computed from the pixels directly */
	float referenceActivity( const vcf_RectData& dA, const Pixels& pixA, int32 wA, int32 hA )
	{
		// One row per shape, holding the cell weights row by row; colsL gives the columns and
		// rowsN below the rows. Unused places are 0. The weights of a row add up to 0 except for
		// shape 18, a single cell that responds to plain brightness.
		static const int weightsL[ 19 ][ 9 ] = { { 1, -1 }, { 1, -2, 1 }, { 1, -1, -1, 1 }, { 1, -1 }, { 1, -2, 1 }, { 1, -1, -1, 1 },
		                                         { 1, 1, 1, 1, -8, 1, 1, 1, 1 }, { 1, -1, -1, 1 }, { 1, -3, 1, 1 }, { 1, 1, 1, -3 },
		                                         { 1, 1, -3, 1 }, { -3, 1, 1, 1 }, { 1, -5, 1, 1, 1, 1 }, { 1, 1, 1, 1, -5, 1 },
		                                         { 1, 1, 1, -5, 1, 1 }, { 1, 1, -5, 1, 1, 1 }, { 1, -1, 1, -1, 1, -1 }, { 1, -1, -1, 1, 1, -1 }, { 1 } };
		static const int colsL[ 19 ] = { 2, 3, 4, 1, 1, 1, 3, 2, 2, 2, 2, 2, 3, 3, 2, 2, 3, 2, 1 };
		double sL = 0, qL = 0;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				sL += pixA( xL, yL );
				qL += double( pixA( xL, yL ) ) * pixA( xL, yL );
			}
		// Mean of squares minus squared mean, taken over the whole window and not just over the
		// atom's cells.
		float invL = 1.0f / float( wA * hA );
		float varL = invL * float( qL ) - ( invL * float( sL ) ) * ( invL * float( sL ) );
		// The scale is 2^14 divided by the standard deviation: a deviation of 64 gives 256. The
		// window must not be flat, because a variance of 0 would divide by zero here; flat windows
		// are tested without this function.
		int64 kL = std::lround( 16384.0f / std::sqrt( varL ) );
		int64 rL = 0;
		const int32 shL = dA.shape(), colsN = colsL[ shL ];
		const int32 rowsN = ( shL == 6 ) ? 3 : ( shL >= 3 && shL <= 5 ) ? shL - 1 : ( shL == 14 || shL == 15 || shL == 17 ) ? 3 : ( shL == 18 || shL <= 2 ) ? 1 : 2;
		for( int32 cyL = 0; cyL < rowsN; cyL++ )
			for( int32 cxL = 0; cxL < colsN; cxL++ )
				for( int32 yL = 0; yL < dA.h; yL++ )
					for( int32 xL = 0; xL < dA.w; xL++ )
						rL += weightsL[ shL ][ cyL * colsN + cxL ] * pixA( dA.x + cxL * dA.w + xL, dA.y + cyL * dA.h + yL );
		// The bin is the part above bit 24, limited to 0 to 15. A response of 0 with offset 8 <<
		// 24 lands in bin 8. Arithmetic is in 64 bits so that large weights cannot wrap before the
		// limit applies.
		int64 binL = std::max< int64 >( 0, std::min< int64 >( 15, ( kL * rL * dA.argWeight + dA.argOffset ) >> 24 ) );
		// The stored activity is fixed point with 16 fractional bits after the shift, so with
		// actShift 16 an entry of 7 counts as 7.0.
		return float( dA.actArr[ binL ] * ( 1 << dA.actShift ) ) / 65536.0f;
	}
}

TEST_F( VcfFeatureTest, HandSetModelAcceptsItsIconAndRejectsFlatAndInvertedOnes )
{
	vcf_RectFeature fL = faceModel();
	Window iconL( 24, 24, icon );
	float expectedL = 0;
	// Sums all atoms, which equals the cascade's result only because the icon passes both stages;
	// after a rejection the later atoms would be left out.
	for( const vcf_RectData& dL : fL.atomsE ) expectedL += referenceActivity( dL, icon, 24, 24 );
	EXPECT_FLOAT_EQ( fL.activity( iconL.patch ), expectedL );
	vcf_Opinion oL;
	oL.reset();
	EXPECT_EQ( fL.evaluate( iconL.patch, oL ), 0 );
	EXPECT_FLOAT_EQ( oL.activityE, expectedL );
	// When no stage decides, stageE equals the number of stages, one past the last index. A
	// rejection leaves the index of the failed stage instead, as the inverted icon shows below
	// with 0.
	EXPECT_EQ( oL.stageE, 2u );
	EXPECT_EQ( oL.stagesE, 2u );
	// 70 is the second and last rejection threshold of the face model, so the icon clears it with
	// the full sum.
	EXPECT_GT( expectedL, 70.0f );

	Window flatL( 24, 24, []( int32, int32 ) { return 190; } );
	EXPECT_EQ( fL.evaluate( flatL.patch ), -1 );
	Window invertedL( 24, 24, []( int32 xA, int32 yA ) { return 255 - icon( xA, yA ); } );
	vcf_Opinion o2L;
	o2L.reset();
	EXPECT_EQ( fL.evaluate( invertedL.patch, o2L ), -1 );
	EXPECT_EQ( o2L.stageE, 0u );
	// 30 is the threshold of stage 0, which the inverted icon has to miss.
	EXPECT_LT( o2L.activityE, 30.0f );

	// the activity carries over from an earlier feature's opinion and is never reset
	vcf_Opinion carriedL;
	carriedL.reset();
	carriedL.activityE = 100.0f;
	fL.evaluate( iconL.patch, carriedL );
	EXPECT_FLOAT_EQ( carriedL.activityE, 100.0f + expectedL );
	// with fewer active stages only those count
	fL.activeStages( 1 );
	// The first stage holds two atoms, so one active stage means atoms 0 and 1.
	EXPECT_FLOAT_EQ( fL.activity( iconL.patch ), referenceActivity( fL.atomsE[ 0 ], icon, 24, 24 ) + referenceActivity( fL.atomsE[ 1 ], icon, 24, 24 ) );
}

TEST_F( VcfFeatureTest, BinsAreClampedAtBothEnds )
{
	Window iconL( 24, 24, icon );
	vcf_RectData dL = atom( 3, 6, 4, 4, 4, 64 );
	// Shifted down by 24 bits these offsets are -64 and 127, far outside the bins 0 to 15. The
	// atom's table gives -128 in bin 0 and 112 in bin 15.
	for( int32 offL : { -( 1 << 30 ), int32( 0x7fffffff ) } )
	{
		dL.argOffset = offL;
		EXPECT_FLOAT_EQ( dL.activity( iconL.patch, 376 ), offL < 0 ? -128.0f : 112.0f ) << offL;
	}
	// a product past 32 bits still bins
	dL.argOffset = 8 << 24;
	// 20000 x 65535 is already about 1.31e9, so a cell difference of 2 takes the product past
	// 2^31. A wrapped product could turn negative and fall into a low bin instead of bin 15.
	dL.argWeight = 65535;
	EXPECT_FLOAT_EQ( dL.activity( iconL.patch, 20000 ), 112.0f );
}

TEST_F( VcfFeatureTest, NegatedAtomsMirrorTheirOffsetAndBinsAtEveryStoredOffset )
{
	// stored offsets of any value: the opposite response wraps in 32 bits and
	// negating twice gives the atom back
	const struct { int32 offset, negated; } casesL[] = {
		{ 0, 0x0fffffff }, { 0x0fffffff, 0 }, { -1, 0x10000000 },
		{ int32( 0x80000000 ), int32( 0x8fffffff ) }, { int32( 0x7fffffff ), int32( 0x90000000 ) } };
	// The negated offset is 0x0fffffff minus the offset, modulo 2^32. As 0x0fffffff is 16 bins of
	// 2^24 less one, an argument v becomes 2^28 - 1 - v and its bin b becomes 15 - b: v = 0 moves
	// from bin 0 to bin 15.
	for( const auto& cL : casesL )
	{
		vcf_RectData dL = atom( 3, 6, 4, 4, 4, 64 );
		// Sixteen different values, -20 to 25, so that a table left unreversed or reversed wrongly
		// shows up.
		for( int32 iL = 0; iL < 16; iL++ ) dL.actArr[ iL ] = int8( iL * 3 - 20 );
		dL.argOffset = cL.offset;
		vcf_RectData nL = dL;
		nL.negate();
		EXPECT_EQ( nL.argOffset, cL.negated ) << cL.offset;
		// The table is reversed along with the offset, so the opposite response finds the same
		// activity in the mirrored bin.
		EXPECT_EQ( nL.actArr[ 0 ], dL.actArr[ 15 ] );
		EXPECT_EQ( nL.actArr[ 15 ], dL.actArr[ 0 ] );
		nL.negate();
		EXPECT_EQ( nL.argOffset, dL.argOffset );
		EXPECT_TRUE( std::equal( nL.actArr, nL.actArr + 16, dL.actArr ) );
	}
}

TEST_F( VcfFeatureTest, RolledAndMirroredAtomsSeeTheSameOnTheMovedWindow )
{
	// The fixed seed and the plain remainders below give the same pixels and atoms on every
	// platform, so a failing shape can be reproduced. Standard distributions would not promise
	// that.
	std::mt19937 rngL( 35 );
	const int32 nL = 24;
	std::vector< int > pixL( size_t( nL * nL ) );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Pixels origL = [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * nL + xA ) ]; };
	Window baseL( nL, nL, origL );
	for( int32 shapeL = 0; shapeL <= 18; shapeL++ )
	{
		// Borrows the face model's patch size and settings, then cuts it down to one stage with
		// one atom so that the feature's activity is that atom's alone.
		vcf_RectFeature fL = faceModel();
		fL.stageSizeArrE.size( 1 );
		fL.stageSizeArrE[ 0 ] = 1;
		fL.rejThrArrE.size( 1 );
		// The active stage count comes over from the two-stage model, so it is reset once the
		// arrays have their new size.
		fL.resetActiveStages();
		vcf_RectData dL = atom( shapeL, 0, 0, 2, 3, 200 );
		// Puts a zero response somewhere inside bin 8, near the middle, which leaves room for
		// responses of either sign.
		dL.argOffset = ( 8 << 24 ) + int32( rngL() % ( 1 << 24 ) );
		for( int32 bL = 0; bL < 16; bL++ ) dL.actArr[ bL ] = int8( int32( rngL() % 200 ) - 100 );
		// The extent depends on shape and cell size, so the position is drawn after those are set.
		// The + 1 allows a block that touches the far edge of the patch.
		dL.x = uint8( rngL() % uint32( nL - dL.extentWidth() + 1 ) );
		dL.y = uint8( rngL() % uint32( nL - dL.extentHeight() + 1 ) );
		fL.atomsE = { dL };
		const float originalL = fL.activity( baseL.patch );
		EXPECT_FLOAT_EQ( originalL, referenceActivity( dL, origL, nL, nL ) ) << "shape " << shapeL;
		for( const WindowMove& mL : windowMoves( origL, nL ) )
		{
			// Works on a copy, since apply() changes the feature and each move has to start from
			// the unmoved one.
			vcf_RectFeature movedL = fL;
			mL.apply( movedL );
			Window windowL( nL, nL, mL.pixels );
			EXPECT_FLOAT_EQ( movedL.activity( windowL.patch ), originalL ) << "shape " << shapeL << " " << mL.name;
		}
	}
}

TEST_F( VcfFeatureTest, RollsComposeAndOddAnglesAreRefused )
{
	vcf_RectFeature onceL = faceModel(), twiceL = faceModel();
	onceL.roll( 180 );
	twiceL.roll( 90 );
	twiceL.roll( 90 );
	ASSERT_EQ( onceL.atomsE.size(), twiceL.atomsE.size() );
	for( size_t iL = 0; iL < onceL.atomsE.size(); iL++ )
	{
		const vcf_RectData &aL = onceL.atomsE[ iL ], &bL = twiceL.atomsE[ iL ];
		EXPECT_EQ( aL.x, bL.x );
		EXPECT_EQ( aL.y, bL.y );
		EXPECT_EQ( aL.shapeColor, bL.shapeColor );
		// The offset is compared too: turning shape 0 by 180 swaps its cells from { 1, -1 } to {
		// -1, 1 }, which no row of the weight table holds, and negate() expresses such a swap by
		// mirroring the offset.
		EXPECT_EQ( aL.argOffset, bL.argOffset );
	}
	EXPECT_FLOAT_EQ( onceL.specsE.rollE, 180.0f );
	EXPECT_NE( errorOf( [ & ] { onceL.roll( 45 ); } )
	               .find( "void vcf_RectFeature::roll( float angleA ):\nangleA must be multiple of 90 within range -270, ..., 270" ),
	           std::string::npos );
	// 360 is a multiple of 90 but lies outside -270 to 270, so the range check alone has to refuse
	// it.
	EXPECT_NE( errorOf( [ & ] { onceL.roll( 360 ); } ).find( "angleA must be multiple of 90" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { onceL.mirror( 45 ); } ).find( "void vcf_RectFeature::mirror( float angleA ):\nonly angle values 0, 90 are allowed" ),
	           std::string::npos );
	vcf_RectFeature panL = faceModel();
	panL.specsE.panE = 30;
	panL.specsE.rollE = 20;
	panL.mirror( 0 );
	// Mirroring at angle 0 flips the sign of both pan and roll in the specs, not just the atoms.
	EXPECT_FLOAT_EQ( panL.specsE.panE, -30.0f );
	EXPECT_FLOAT_EQ( panL.specsE.rollE, -20.0f );
	EXPECT_EQ( faceModel().transRange(), 0 );
}

TEST_F( VcfFeatureTest, StreamFormsRoundTripAndBadModelsAreRefused )
{
	vcf_RectFeature fL = faceModel();
	Window iconL( 24, 24, icon );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string dataL = toText( fL, typeL );
		vcf_RectFeature backL = fromData< vcf_RectFeature >( dataL, typeL );
		EXPECT_EQ( backL.atoms(), 4 );
		EXPECT_EQ( backL.activeStages(), 2 );
		EXPECT_FLOAT_EQ( backL.activity( iconL.patch ), fL.activity( iconL.patch ) );
		// Writing the object that was read must give the same data again, which catches fields
		// that are read but altered or lost, even where the activity does not depend on them.
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}
	std::string textL = toText( fL );
	// The searched strings include the exact spacing of the text form. If that layout changes,
	// replacedIn() fails the test instead of letting an undamaged text through.
	auto replaced = [ & ]( const std::string& fromA, const std::string& toA ) { return replacedIn( textL, fromA, toA ); };
	// One damage per case: an atom pushed past the patch edge, more active stages than stages, too
	// few thresholds, stage sizes that add up to more atoms than are stored, and a shape one past
	// the last.
	const TextCase casesL[] = {
		{ replaced( "x = 14 y = 4", "x = 21 y = 4" ), "Integrity test failed" },
		{ replaced( "active stages =   2", "active stages =   3" ), "active stages 3 outside [0, 2]" },
		{ replaced( "ebs_FloatArr size = 2 ( 30, 70 )", "ebs_FloatArr size = 1 ( 30 )" ), "1 rejection thresholds for 2 stages" },
		{ replaced( "ebs_ShortArr size = 2 ( 2, 2 )", "ebs_ShortArr size = 2 ( 2, 30000 )" ), "atoms exceed" },
		{ replaced( "shape = 3", "shape = 19" ), "shape = 19 outside [0, 18]" },
	};
	expectRefused< vcf_RectFeature >( casesL );
}

// ---------------------------------------------------------------- quad atoms

namespace
{
	/** a quad atom with activity bin i -> i - 8 (act shift 16) and thresholds 10, 25, ..., 220 */
	vcf_QuadData quadAtom( int32 xA, int32 yA, int32 wA, int32 hA, uint16 sigA, float weightA, float offsetA )
	{
		vcf_QuadData dL;
		dL.x = uint8( xA );
		dL.y = uint8( yA );
		dL.w = uint8( wA );
		dL.h = uint8( hA );
		dL.sig = sigA;
		dL.argWeight = weightA;
		dL.argOffset = offsetA;
		dL.actShift = 16;
		for( int32 iL = 0; iL < 15; iL++ ) dL.thrArr[ iL ] = uint8( 10 + 15 * iL );
		for( int32 iL = 0; iL < 16; iL++ ) dL.actArr[ iL ] = int8( iL - 8 );
		// The corner weights are derived from sig, so they are rebuilt once sig is written
		// directly. setSig() brings them up to date by itself.
		dL.updateCornerWeights();
		return dL;
	}

	// Builds a 24 x 24 cascade. The caller gives one rejection threshold per stage and stage sizes
	// that add up to at most the number of atoms; nothing here checks either.
	vcf_QuadFeature quadFeature( std::vector< vcf_QuadData > atomsA, std::vector< int16 > stagesA, std::vector< float > rejA )
	{
		vcf_QuadFeature fL;
		fL.patchWidthE = fL.patchHeightE = 24;
		fL.minVarianceE = 4;
		fL.stageSizeArrE.size( int32( stagesA.size() ) );
		fL.rejThrArrE.size( int32( rejA.size() ) );
		for( size_t iL = 0; iL < stagesA.size(); iL++ ) fL.stageSizeArrE[ int32( iL ) ] = stagesA[ iL ];
		for( size_t iL = 0; iL < rejA.size(); iL++ ) fL.rejThrArrE[ int32( iL ) ] = rejA[ iL ];
		fL.specsE.colorFormatE = 1;
		fL.atomsE = std::move( atomsA );
		// Comes last, when the stage array has its final size, so that all stages are active.
		fL.resetActiveStages();
		return fL;
	}

	/** the quad activity from the pixels: signed cell sums over the block's A x standard deviation */
	float referenceQuadActivity( const vcf_QuadData& dA, const Pixels& pixA, float minVarA )
	{
		double sL = 0, qL = 0, gridL = 0;
		for( int32 yL = 0; yL < 4 * dA.h; yL++ )
			for( int32 xL = 0; xL < 4 * dA.w; xL++ )
			{
				const double pL = pixA( dA.x + xL, dA.y + yL );
				sL += pL;
				qL += pL * pL;
				// Cells are numbered row by row, 0 to 15, and bit i of sig gives the sign of cell
				// i. With 2 x 2 cells, pixel (5, 3) of the block is in row 1, column 2, so bit 6
				// decides.
				const int32 cellL = ( yL / dA.h ) * 4 + xL / dA.w;
				gridL += ( ( dA.sig >> cellL ) & 1 ) ? pL : -pL;
			}
		const double aL = 16.0 * dA.w * dA.h;
		// This is A squared times the variance of the block, so its root is A times the standard
		// deviation and no division is needed before the comparison below.
		const double dL = aL * qL - sL * sL;
		// The comparison is strict: a block whose variance equals the minimum counts as flat and
		// gives argument 0. It also keeps the division away from a zero root when the minimum is
		// 0.
		const double argL = dL > aL * aL * minVarA ? gridL / std::sqrt( dL ) : 0.0;
		const double q = std::round( ( argL + dA.argOffset ) * dA.argWeight );
		// The bin is the number of thresholds that q has reached. With thresholds 10, 25, 40 and
		// so on, q = 24 gives bin 1 and q = 25 gives bin 2.
		int32 binL = 0;
		while( binL < 15 && q >= dA.thrArr[ binL ] ) binL++;
		return float( dA.actArr[ binL ] * ( 1 << dA.actShift ) ) / 65536.0f;
	}
}

TEST_F( VcfFeatureTest, QuadAtomsMatchThePixelsAndSeeTheSameOnTheMovedWindow )
{
	std::mt19937 rngL( 36 );
	const int32 nL = 24;
	std::vector< int > pixL( size_t( nL * nL ) );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Pixels origL = [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * nL + xA ) ]; };
	Window baseL( nL, nL, origL );
	int32 spreadL = 0;
	for( int32 trialL = 0; trialL < 40; trialL++ )
	{
		// Cells of at most 5 pixels make blocks of at most 20, so there is room in the 24-pixel
		// window for any of them.
		const int32 wL = 1 + int32( rngL() % 5 ), hL = 1 + int32( rngL() % 5 );
		// With weight 60 and offset 2 an argument of 0 gives q = 120, which reaches eight
		// thresholds and so falls in bin 8, in the middle of the range.
		vcf_QuadData dL = quadAtom( int32( rngL() % uint32( nL - 4 * wL + 1 ) ), int32( rngL() % uint32( nL - 4 * hL + 1 ) ), wL, hL,
		                            uint16( rngL() ), 60.0f, 2.0f );
		// Threshold 0 may reject the atom, but activity() returns the sum up to and including the
		// failed stage, so the comparison below holds either way.
		vcf_QuadFeature fL = quadFeature( { dL }, { 1 }, { 0 } );
		const float originalL = fL.activity( baseL.patch );
		EXPECT_FLOAT_EQ( originalL, referenceQuadActivity( dL, origL, fL.minVarianceE ) ) << "trial " << trialL;
		// Counts the atoms outside the first and last bin. Two results that agree only because
		// both are clamped would say little about the argument.
		spreadL += originalL != -8.0f && originalL != 7.0f;
		for( const WindowMove& mL : windowMoves( origL, nL ) )
		{
			vcf_QuadFeature movedL = fL;
			mL.apply( movedL );
			Window windowL( nL, nL, mL.pixels );
			EXPECT_FLOAT_EQ( movedL.activity( windowL.patch ), originalL ) << "trial " << trialL << " " << mL.name;
		}
	}
	// the random atoms land in inner bins, not only at the ends
	EXPECT_GT( spreadL, 20 );
}

TEST_F( VcfFeatureTest, QuadBinsFollowTheThresholdsAndFlatBlocksGiveArgumentZero )
{
	// a flat window: the argument is 0, so q = round( offset x weight )
	Window flatL( 24, 24, []( int32, int32 ) { return 100; } );
	// The rows sit on both sides of a threshold and of the rounding: 9.4 rounds to 9 and stays in
	// bin 0, 9.6 rounds to 10 and enters bin 1, and 219 and 220 part bins 14 and 15.
	struct Case
	{
		float offset;
		float activity;
	} casesL[] = { { 0.0f, -8.0f }, { 9.4f, -8.0f }, { 9.6f, -7.0f }, { 10.0f, -7.0f }, { 24.0f, -7.0f },
	               { 25.0f, -6.0f }, { 219.0f, 6.0f }, { 220.0f, 7.0f }, { 1e9f, 7.0f }, { -1e9f, -8.0f } };
	for( const Case& cL : casesL )
	{
		vcf_QuadData dL = quadAtom( 0, 0, 6, 6, 0xA5A5, 1.0f, cL.offset );
		EXPECT_FLOAT_EQ( dL.activity( flatL.patch, 0.0f ), cL.activity ) << cL.offset;
	}
	// a block with variance at most min variance also counts as flat
	Window iconL( 24, 24, icon );
	// Sign bits 4 to 11 are set, so the two middle rows of cells count positive and the outer two
	// negative, over a block of 16 x 8 pixels.
	vcf_QuadData eyesL = quadAtom( 4, 6, 4, 2, 0x0FF0, 10.0f, 0.0f );
	EXPECT_NE( eyesL.argument( iconL.patch, 0.0f ), 0.0f );
	// The variance of 8-bit pixels cannot exceed 127.5 squared, about 16256, so a minimum of 1e6
	// makes any block count as flat.
	EXPECT_EQ( eyesL.argument( iconL.patch, 1e6f ), 0.0f );
	// all cells +1 leave only the four outer corners in the weights
	vcf_QuadData plusL = quadAtom( 0, 0, 1, 1, 0xFFFF, 1.0f, 0.0f );
	// The 16 cells share a 5 x 5 grid of corners, indexed by row x 5 + column. Each cell adds to
	// two of its corners and subtracts from the other two, so equal neighbours cancel at the
	// corners they share.
	int32 nonZeroL = 0;
	for( int8 cL : plusL.cornerWeights ) nonZeroL += cL != 0;
	EXPECT_EQ( nonZeroL, 4 );
	EXPECT_EQ( plusL.cornerWeights[ 0 ], 1 );
	EXPECT_EQ( plusL.cornerWeights[ 4 ], -1 );
	EXPECT_EQ( plusL.cornerWeights[ 24 ], 1 );
	// Corner 24 belongs to cell (3, 3) alone, so clearing that one sign must turn its weight from
	// 1 to -1.
	plusL.setSig( 3, 3, false );
	EXPECT_EQ( vcf_QuadData::getSig( &plusL.sig, 3, 3 ), -1 );
	EXPECT_EQ( plusL.cornerWeights[ 24 ], -1 );
	EXPECT_NE( errorOf( [ & ] { plusL.setSig( 4, 0, true ); } ).find( "row or column out of range" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { vcf_QuadData::getSig( &plusL.sig, 0, -1 ); } ).find( "row or column out of range" ), std::string::npos );
}

TEST_F( VcfFeatureTest, QuadCascadeAccumulatesAndStopsAtTheFirstFailedStage )
{
	Window flatL( 24, 24, []( int32, int32 ) { return 100; } );
	// flat window: atom activities 7 (offset 230) and -8 (offset 0)
	const vcf_QuadData highL = quadAtom( 0, 0, 6, 6, 0, 1.0f, 230.0f ), lowL = quadAtom( 0, 0, 6, 6, 0, 1.0f, 0.0f );
	vcf_QuadFeature fL = quadFeature( { highL, highL, lowL, highL }, { 2, 1, 1 }, { 10, 5, 15 } );
	vcf_Opinion oL;
	oL.reset();
	EXPECT_EQ( fL.evaluate( flatL.patch, oL ), -1 );
	// stage 0: 14 >= 10 passes; stage 1: 6 >= 5 passes; stage 2: 13 < 15 fails
	EXPECT_EQ( oL.stageE, 2u );
	EXPECT_EQ( oL.stagesE, 3u );
	EXPECT_FLOAT_EQ( oL.activityE, 13.0f );
	// Confidence adds up the margin over the rejection threshold at each passed stage: 14 - 10 and
	// 6 - 5. The failed stage adds nothing.
	EXPECT_FLOAT_EQ( oL.confidenceE, 4.0f + 1.0f );
	EXPECT_FLOAT_EQ( fL.activity( flatL.patch ), 13.0f );
	// Raising the threshold of stage 1 above its running sum of 6 moves the rejection one stage
	// forward, and the atom of stage 2 is no longer added.
	fL.rejThrArrE[ 1 ] = 7;
	oL.reset();
	EXPECT_EQ( fL.evaluate( flatL.patch, oL ), -1 );
	EXPECT_EQ( oL.stageE, 1u );
	EXPECT_FLOAT_EQ( oL.activityE, 6.0f );
	fL.activeStages( 1 );
	// Stage 0 passes with 14 >= 10 and is now the only active one, so the window is accepted
	// although the later stages would reject it.
	EXPECT_EQ( fL.evaluate( flatL.patch ), 0 );
	EXPECT_EQ( fL.activeStages(), 1 );
}

TEST_F( VcfFeatureTest, QuadStreamFormsRoundTripAndBadModelsAreRefused )
{
	std::mt19937 rngL( 37 );
	std::vector< int > pixL( 24 * 24 );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Window windowL( 24, 24, [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * 24 + xA ) ]; } );
	// Two atoms can sum to -16 at the lowest, so thresholds of -100 let both stages run and the
	// activity compared below depends on both atoms.
	vcf_QuadFeature fL = quadFeature( { quadAtom( 1, 2, 3, 2, 0x1234, 60.0f, 2.0f ), quadAtom( 4, 0, 5, 6, 0xF0F0, 45.5f, 1.25f ) }, { 1, 1 },
	                                  { -100, -100 } );
	// Makes sure that the text holds a "color = 0" for the refused case below to replace.
	fL.atomsE[ 1 ].color = 0;
	fL.specsE.panE = 20;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( fL, typeL );
		vcf_QuadFeature backL = fromData< vcf_QuadFeature >( dataL, typeL );
		EXPECT_EQ( backL.atoms(), 2 );
		EXPECT_EQ( backL.stages(), 2 );
		EXPECT_FLOAT_EQ( backL.specs().panE, 20.0f );
		// The derived corner weights must be right after reading, because evaluation of the
		// restored feature depends on them as much as on sig.
		EXPECT_EQ( std::vector< int8 >( backL.atomsE[ 0 ].cornerWeights, backL.atomsE[ 0 ].cornerWeights + 25 ),
		           std::vector< int8 >( fL.atomsE[ 0 ].cornerWeights, fL.atomsE[ 0 ].cornerWeights + 25 ) );
		EXPECT_FLOAT_EQ( backL.activity( windowL.patch ), fL.activity( windowL.patch ) );
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}
	// made by id
	ebs_Object* objL = vcf_create( vcf_QuadFeature_ID );
	ASSERT_NE( objL, nullptr );
	EXPECT_STREQ( objL->classId().nameE, "vcf_QuadFeature" );
	// The object made by vcf_create() belongs to the caller.
	delete objL;

	const std::string textL = toText( fL );
	auto replaced = [ & ]( const std::string& fromA, const std::string& toA ) { return replacedIn( textL, fromA, toA ); };
	// x = 4 with four cells of 5 pixels ends exactly at 24, so x = 5 is the smallest shift that
	// leaves the patch. The number 4660 is 0x1234, the first atom's sig in decimal.
	const TextCase casesL[] = {
		{ replaced( "x = 4 y = 0 w = 5", "x = 5 y = 0 w = 5" ), "void vcf_QuadData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const:\nIntegrity test failed" },
		{ replaced( "color = 0", "color = 3" ), "color = 3 outside [0, 2]" },
		{ replaced( "sig = 4660", "sig = 70000" ), "sig = 70000 outside [0, 65535]" },
		{ replaced( "ebs_ShortArr size = 2 ( 1, 1 )", "ebs_ShortArr size = 2 ( 1, 9000 )" ), "atoms exceed" },
		{ replaced( "active stages =   2", "active stages =   -1" ), "active stages -1 outside [0, 2]" },
	};
	expectRefused< vcf_QuadFeature >( casesL );
	EXPECT_NE( errorOf( [ & ] { fL.roll( 45 ); } ).find( "void vcf_QuadFeature::roll( float angleA ):\nangleA must be multiple of 90" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { fL.mirror( 45 ); } ).find( "void vcf_QuadFeature::mirror( float angleA ):\nonly angle values 0, 90 are allowed" ),
	           std::string::npos );
}

// ---------------------------------------------------------------- wave atoms

namespace
{
	// kx and ky are phase steps per cell in 1/256 of a turn, and gaussStep 0 means no window. The
	// grid size is not set here; it comes from the feature the atom is put into.
	vcf_WaveData waveAtom( int32 xA, int32 yA, int32 wA, int32 hA, int32 kxA, int32 kyA, int32 gaussStartA, int32 gaussStepA, float weightA, float offsetA )
	{
		vcf_WaveData dL;
		dL.x = uint8( xA );
		dL.y = uint8( yA );
		dL.w = uint8( wA );
		dL.h = uint8( hA );
		dL.kx = int8( kxA );
		dL.ky = int8( kyA );
		dL.gaussStart = uint8( gaussStartA );
		dL.gaussStep = uint8( gaussStepA );
		dL.argWeight = weightA;
		dL.argOffset = offsetA;
		dL.actShift = 16;
		for( int32 iL = 0; iL < 15; iL++ ) dL.thrArr[ iL ] = uint8( 10 + 15 * iL );
		for( int32 iL = 0; iL < 16; iL++ ) dL.actArr[ iL ] = int8( iL - 8 );
		return dL;
	}

	// Like quadFeature(), with an acceptance threshold for each stage as well and the number of
	// grid columns, which is also the number of rows.
	vcf_WaveFeature waveFeature( int32 colsA, std::vector< vcf_WaveData > atomsA, std::vector< int16 > stagesA, std::vector< float > rejA,
	                             std::vector< float > accA )
	{
		vcf_WaveFeature fL;
		fL.patchWidthE = fL.patchHeightE = 24;
		fL.minVarianceE = 4;
		fL.stageSizeArrE.size( int32( stagesA.size() ) );
		fL.rejThrArrE.size( int32( rejA.size() ) );
		fL.accThrArrE.size( int32( accA.size() ) );
		for( size_t iL = 0; iL < stagesA.size(); iL++ ) fL.stageSizeArrE[ int32( iL ) ] = stagesA[ iL ];
		for( size_t iL = 0; iL < rejA.size(); iL++ ) fL.rejThrArrE[ int32( iL ) ] = rejA[ iL ];
		for( size_t iL = 0; iL < accA.size(); iL++ ) fL.accThrArrE[ int32( iL ) ] = accA[ iL ];
		fL.specsE.colorFormatE = 1;
		fL.atomsE = std::move( atomsA );
		// Called after the atoms have been moved in, since waveAtom() gives them no grid size of
		// their own.
		fL.cols( colsA );
		fL.resetActiveStages();
		return fL;
	}

	/** the wave argument from the pixels: | sum of centred, windowed cell sums x e^(i phase) |^2 over A x A x variance */
	double referenceWaveArgument( const vcf_WaveData& dA, int32 nA, const Pixels& pixA )
	{
		std::vector< double > cellsL( size_t( nA * nA ), 0.0 );
		double sL = 0, qL = 0;
		for( int32 yL = 0; yL < nA * dA.h; yL++ )
			for( int32 xL = 0; xL < nA * dA.w; xL++ )
			{
				const double pL = pixA( dA.x + xL, dA.y + yL );
				sL += pL;
				qL += pL * pL;
				cellsL[ size_t( ( yL / dA.h ) * nA + xL / dA.w ) ] += pL;
			}
		const double aL = double( nA ) * nA * dA.w * dA.h;
		const double dL = aL * qL - sL * sL;
		// A bell curve over table indices, 1 at index 128 and down to e^-9 at 0 and 256. The same
		// start and step serve columns and rows.
		auto gaussL = [ & ]( int32 iA ) { return std::exp( -9.0 * std::pow( ( dA.gaussStart + iA * dA.gaussStep - 128 ) / 128.0, 2 ) ); };
		// phases centred on the grid's middle
		const double midL = ( nA - 1 ) / 2.0;
		std::complex< double > sumL = 0;
		for( int32 rL = 0; rL < nA; rL++ )
			for( int32 cL = 0; cL < nA; cL++ )
			{
				// Takes the mean cell sum off before any weighting, so overall brightness has no
				// part in an unwindowed result.
				double vL = cellsL[ size_t( rL * nA + cL ) ] - sL / ( nA * nA );
				if( dA.gaussStep != 0 ) vL *= gaussL( cL ) * gaussL( rL );
				// 256 is a full turn: kx = 64 advances the phase by a quarter turn from one column
				// to the next.
				const double phaseL = 2.0 * M_PI * ( ( cL - midL ) * dA.kx + ( rL - midL ) * dA.ky ) / 256.0;
				sumL += vL * std::exp( std::complex< double >( 0, phaseL ) );
			}
		// The squared magnitude does not depend on where the phase is counted from. There is no
		// guard for a flat block, so the caller must pass pixels that vary.
		return std::norm( sumL ) / dL;
	}
}

TEST_F( VcfFeatureTest, WaveAtomsMatchThePixelsAndSeeTheSameOnTheMovedWindow )
{
	std::mt19937 rngL( 38 );
	const int32 nL = 24;
	std::vector< int > pixL( size_t( nL * nL ) );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Pixels origL = [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * nL + xA ) ]; };
	Window baseL( nL, nL, origL );
	// grids without a window and with windows centred on the Gaussian's peak (start + (cols - 1) step / 2 = 128)
	struct Grid
	{
		// With the peak in the middle the weights are symmetric, so a mirror or roll leaves start
		// and step as they are. For 4 columns the indices are 80, 112, 144 and 176, evenly spread
		// around 128.
		int32 cols, gaussStart, gaussStep;
	} gridsL[] = { { 3, 0, 0 }, { 4, 0, 0 }, { 3, 88, 40 }, { 4, 80, 32 }, { 5, 64, 32 } };
	for( const Grid& gL : gridsL )
		for( int32 trialL = 0; trialL < 8; trialL++ )
		{
			// Limits the block to about half the window: cells of up to 4, 3 and 2 pixels for 3, 4
			// and 5 columns, that is blocks of at most 12, 12 and 10.
			const int32 cellL = std::max( 1, nL / gL.cols / 2 );
			const int32 wL = 1 + int32( rngL() % uint32( cellL ) ), hL = 1 + int32( rngL() % uint32( cellL ) );
			vcf_WaveData dL = waveAtom( int32( rngL() % uint32( nL - gL.cols * wL + 1 ) ), int32( rngL() % uint32( nL - gL.cols * hL + 1 ) ), wL, hL,
			                            int32( rngL() % 256 ) - 128, int32( rngL() % 256 ) - 128, gL.gaussStart, gL.gaussStep, 400.0f, 0.0f );
			vcf_WaveFeature fL = waveFeature( gL.cols, { dL }, { 1 }, { -100 }, { 100 } );
			// Stops on a random atom that would leave the patch, before any of its pixels are
			// read.
			fL.checkIntegrity();
			// Uses the feature's copy and not dL, because the grid size was given to the feature
			// after dL was made.
			const vcf_WaveData& atomL = fL.atomsE[ 0 ];
			const float argL = atomL.argument( baseL.patch, fL.minVarianceE );
			// The tolerance is relative, with a small absolute part for arguments near 0, where a
			// relative bound alone would shrink to nothing.
			EXPECT_NEAR( argL, referenceWaveArgument( atomL, gL.cols, origL ), 1e-5 * argL + 1e-9 ) << gL.cols << " " << trialL;
			for( const WindowMove& mL : windowMoves( origL, nL ) )
			{
				vcf_WaveFeature movedL = fL;
				mL.apply( movedL );
				Window windowL( nL, nL, mL.pixels );
				EXPECT_NEAR( movedL.atomsE[ 0 ].argument( windowL.patch, fL.minVarianceE ), argL, 1e-5 * argL + 1e-9 )
				    << gL.cols << " " << trialL << " " << mL.name;
			}
		}
}

TEST_F( VcfFeatureTest, WaveAtomsRespondToTheirOwnWave )
{
	// stripes of period 16 pixels across x: a 4 x 4 grid of 4-pixel cells sees a quarter turn per column
	Window stripesL( 24, 24, []( int32 xA, int32 ) { return int( std::lround( 128 + 100 * std::cos( 2 * M_PI * xA / 16.0 ) ) ); } );
	// Both blocks are 16 x 16 pixels, one full stripe period. The first atom's phase turns along x
	// like the stripes, the second one's along y, where the picture does not change.
	const vcf_WaveData alongL = waveAtom( 2, 2, 4, 4, 64, 0, 0, 0, 1, 0 ), acrossL = waveAtom( 2, 2, 4, 4, 0, 64, 0, 0, 1, 0 );
	vcf_WaveFeature fL = waveFeature( 4, { alongL, acrossL }, { 2 }, { 0 }, { 0 } );
	const float onL = fL.atomsE[ 0 ].argument( stripesL.patch, 0 ), offL = fL.atomsE[ 1 ].argument( stripesL.patch, 0 );
	EXPECT_GT( onL, 0.2f );
	// All rows have equal cell sums here, and four quarter turns down the rows add up to 0, so
	// nothing but rounding error remains.
	EXPECT_LT( offL, 1e-6f );
	// a flat block gives argument 0, so the bin of round( offset x weight )
	Window flatL( 24, 24, []( int32, int32 ) { return 90; } );
	EXPECT_EQ( fL.atomsE[ 0 ].argument( flatL.patch, 0 ), 0.0f );
	// The stripes have a variance of about 5000, far below this minimum, so the block is treated
	// as flat.
	EXPECT_EQ( fL.atomsE[ 0 ].argument( stripesL.patch, 1e9f ), 0.0f );
}

TEST_F( VcfFeatureTest, WaveCascadeAcceptsEarly )
{
	Window flatL( 24, 24, []( int32, int32 ) { return 90; } );
	// on the flat window every atom gives the activity of its offset's bin: 7 (offset 230) or -8 (offset 0)
	const vcf_WaveData highL = waveAtom( 0, 0, 2, 2, 10, 0, 0, 0, 1, 230 ), lowL = waveAtom( 0, 0, 2, 2, 10, 0, 0, 0, 1, 0 );
	struct Case
	{
		// The status is 1 for early acceptance, 0 when all stages pass without a decision and -1
		// for rejection. The stage is the index of the deciding one, or 3 when none decides.
		std::vector< float > rej, acc;
		int32 status;
		uint32 stage;
		float activity, confidence;
	} casesL[] = {
		{ { 0, 0, 0 }, { 100, 10, 100 }, 1, 1, 14, 7 + 14 },   // stage 1 decides: 14 > 10
		{ { 0, 0, 0 }, { 100, 100, 100 }, 0, 3, 6, 7 + 14 + 6 }, // none decides
		{ { 0, 20, 0 }, { 100, 10, 100 }, -1, 1, 14, 7 },     // rejection comes first
		{ { 0, 0, 0 }, { 5, 100, 100 }, 1, 0, 7, 7 },          // the first stage decides
	};
	for( const Case& cL : casesL )
	{
		vcf_WaveFeature fL = waveFeature( 3, { highL, highL, lowL }, { 1, 1, 1 }, cL.rej, cL.acc );
		vcf_Opinion oL;
		oL.reset();
		EXPECT_EQ( fL.evaluate( flatL.patch, oL ), cL.status );
		EXPECT_EQ( oL.stageE, cL.stage );
		EXPECT_EQ( oL.stagesE, 3u );
		EXPECT_FLOAT_EQ( oL.activityE, cL.activity );
		// Confidence sums the margins over the rejection thresholds, not the acceptance ones. An
		// accepting stage adds its margin, 14 - 0 in the first case, and a rejecting stage adds
		// none.
		EXPECT_FLOAT_EQ( oL.confidenceE, cL.confidence );
	}
}

TEST_F( VcfFeatureTest, WaveStreamFormsRoundTripAndBadModelsAreRefused )
{
	std::mt19937 rngL( 39 );
	std::vector< int > pixL( 24 * 24 );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Window windowL( 24, 24, [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * 24 + xA ) ]; } );
	// The activity stays between -16 and 14, out of reach of the acceptance thresholds 50 and 60
	// and of the rejection threshold -100, so both atoms take part. The second atom fills the
	// patch up to x = 24.
	vcf_WaveFeature fL = waveFeature( 4, { waveAtom( 1, 2, 3, 2, 40, -20, 80, 32, 300.0f, 0.5f ), waveAtom( 4, 0, 5, 5, -7, 64, 0, 0, 120.0f, 1.25f ) },
	                                  { 1, 1 }, { -100, -100 }, { 50, 60 } );
	fL.specsE.rollE = 90;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( fL, typeL );
		vcf_WaveFeature backL = fromData< vcf_WaveFeature >( dataL, typeL );
		EXPECT_EQ( backL.atoms(), 2 );
		EXPECT_EQ( backL.colsE, 4 );
		EXPECT_EQ( backL.accThrArrE.size(), 2 );
		EXPECT_FLOAT_EQ( backL.specs().rollE, 90.0f );
		EXPECT_FLOAT_EQ( backL.activity( windowL.patch ), fL.activity( windowL.patch ) );
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}
	ebs_Object* objL = vcf_create( vcf_WaveFeature_ID );
	ASSERT_NE( objL, nullptr );
	EXPECT_STREQ( objL->classId().nameE, "vcf_WaveFeature" );
	delete objL;

	const std::string textL = toText( fL );
	auto replaced = [ & ]( const std::string& fromA, const std::string& toA ) { return replacedIn( textL, fromA, toA ); };
	// Each text has one damage. Moving the second atom from x = 4 to 5 makes its four 5-pixel
	// cells end at 25, and dropping a value from the last array leaves one acceptance threshold
	// for two stages.
	const TextCase casesL[] = {
		// the Gaussian index would run to 200 + 3 x 32 = 296, past the table's 257 entries
		{ replaced( "gauss start = 80", "gauss start = 200" ), "void vcf_WaveData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const:\nIntegrity test failed" },
		{ replaced( "x = 4 y = 0 w = 5", "x = 5 y = 0 w = 5" ), "Integrity test failed" },
		{ replaced( "cols =            4", "cols =            0" ), "cols 0 outside [1, 255]" },
		{ replaced( "ebs_FloatArr size = 2 ( 50, 60 )", "ebs_FloatArr size = 1 ( 50 )" ), "1 acceptance thresholds for 2 stages" },
		{ replaced( "color = 0", "color = 7" ), "color = 7 outside [0, 2]" },
	};
	expectRefused< vcf_WaveFeature >( casesL );
	EXPECT_NE( errorOf( [ & ] { fL.roll( 100 ); } ).find( "void vcf_WaveFeature::roll( float angleA ):\nangleA must be multiple of 90" ), std::string::npos );
}

// ---------------------------------------------------------------- sequences

#include "vcf_Sequence.h"

TEST_F( VcfFeatureTest, SequencesChainTheirFeaturesAndShareActiveStages )
{
	Window flatL( 24, 24, []( int32, int32 ) { return 100; } );
	// on the flat window each atom gives 7 (offset 230) or -8 (offset 0)
	const vcf_QuadData highL = quadAtom( 0, 0, 6, 6, 0, 1.0f, 230.0f ), lowL = quadAtom( 0, 0, 6, 6, 0, 1.0f, 0.0f );
	vcf_Sequence seqL;
	seqL.append( quadFeature( { highL, highL, highL }, { 1, 1, 1 }, { 0, 0, 0 } ) );
	seqL.append( quadFeature( { highL, lowL, highL, highL }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 } ) );
	EXPECT_EQ( seqL.stages(), 7 );
	EXPECT_EQ( seqL.atoms(), 7 );
	EXPECT_EQ( seqL.patchWidth(), 24 );
	// Active stages are dealt out from the front: the first feature takes all its 3 and the second
	// gets the remaining 2. Features left without a stage drop out of activeSizeE, as
	// activeStages( 2 ) shows below.
	seqL.activeStages( 5 );
	EXPECT_EQ( seqL.feature( 0 ).activeStages(), 3 );
	EXPECT_EQ( seqL.feature( 1 ).activeStages(), 2 );
	EXPECT_EQ( seqL.activeSizeE, 2 );
	EXPECT_EQ( seqL.activeStages(), 5 );
	// 21 from the first, then 7 - 8: the activity runs on through one opinion
	vcf_Opinion oL;
	oL.reset();
	EXPECT_EQ( seqL.evaluate( flatL.patch, oL ), 0 );
	EXPECT_FLOAT_EQ( oL.activityE, 20.0f );
	// stagesE adds up the active stages of the features that were run, 3 + 2. After a rejection in
	// the first feature it stays at 3.
	EXPECT_EQ( oL.stagesE, 5u );
	EXPECT_FLOAT_EQ( seqL.activity( flatL.patch ), 20.0f );
	seqL.activeStages( 2 );
	EXPECT_EQ( seqL.activeSizeE, 1 );
	EXPECT_EQ( seqL.feature( 0 ).activeStages(), 2 );
	seqL.resetActiveStages();
	EXPECT_EQ( seqL.activeStages(), 7 );

	// a rejecting first feature ends the chain
	static_cast< vcf_QuadFeature& >( seqL.feature( 0 ) ).rejThrArrE[ 0 ] = 50;
	oL.reset();
	EXPECT_EQ( seqL.evaluate( flatL.patch, oL ), -1 );
	EXPECT_EQ( oL.stagesE, 3u );
	EXPECT_EQ( seqL.evaluate( flatL.patch, 1.0f ), -1 );
	// an active size of 0 and an empty sequence reject every window
	seqL.activeSizeE = 0;
	EXPECT_EQ( seqL.evaluate( flatL.patch ), -1 );
	vcf_Sequence emptyL;
	EXPECT_EQ( emptyL.evaluate( flatL.patch ), -1 );
	EXPECT_EQ( emptyL.transRange(), 1 );
	EXPECT_EQ( emptyL.patchWidth(), 0 );
	EXPECT_NE( errorOf( [ & ] { emptyL.specs(); } ).find( "sequence is empty" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { seqL.activeStages( 0 ); } ).find( "void vcf_Sequence::activeStages( int32 stagesA ):\nstagesA <= 0" ), std::string::npos );

	// specs and rolls reach every feature; the last one's specs are the sequence's
	vcf_Specs specsL;
	specsL.panE = 15;
	seqL.specs( specsL );
	EXPECT_FLOAT_EQ( seqL.feature( 0 ).specs().panE, 15.0f );
	seqL.roll( 90 );
	EXPECT_FLOAT_EQ( seqL.feature( 0 ).specs().rollE, 90.0f );
	EXPECT_FLOAT_EQ( seqL.specs().rollE, 90.0f );
}

TEST_F( VcfFeatureTest, SequenceStreamFormsRoundTripAndHoldOnlyFeatures )
{
	std::mt19937 rngL( 40 );
	std::vector< int > pixL( 24 * 24 );
	for( int& pL : pixL ) pL = int( rngL() % 256 );
	Window windowL( 24, 24, [ & ]( int32 xA, int32 yA ) { return pixL[ size_t( yA * 24 + xA ) ]; } );
	vcf_Sequence seqL;
	seqL.append( faceModel() );
	seqL.append( quadFeature( { quadAtom( 1, 2, 3, 2, 0x1234, 60.0f, 2.0f ) }, { 1 }, { -100 } ) );
	seqL.append( waveFeature( 3, { waveAtom( 2, 2, 4, 4, 64, 0, 0, 0, 300.0f, 0.0f ) }, { 1 }, { -100 }, { 100 } ) );
	// Fewer than the three features held, so a reader that set the active size to the full count
	// would be noticed.
	seqL.activeSizeE = 2;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string dataL = toText( seqL, typeL );
		vcf_Sequence backL = fromData< vcf_Sequence >( dataL, typeL );
		EXPECT_EQ( backL.size(), 3 );
		EXPECT_EQ( backL.activeSizeE, 2 );
		// Each feature must come back as its own class and not as a common base, since a sequence
		// may mix rectangle, quad and wave features.
		EXPECT_STREQ( backL.feature( 2 ).classId().nameE, "vcf_WaveFeature" );
		EXPECT_FLOAT_EQ( backL.activity( windowL.patch ), seqL.activity( windowL.patch ) );
		EXPECT_EQ( toText( backL, typeL ), dataL );
	}
	vcf_Sequence badL;
	// The array accepts any object and the sequence is still written out; the refusal happens on
	// reading.
	badL.arrE.append() = vcf_Specs();
	EXPECT_NE( errorOf( [ & ] { fromData< vcf_Sequence >( toText( badL ) ); } ).find( "invalid feature (vcf_Specs); must inherit vcf_Feature" ),
	           std::string::npos );
}

// ---------------------------------------------------------------- channel arrays

#include "vcf_ChannelArr.h"

namespace
{
	// Fills the feature list alone. The channels themselves exist only after init() has been
	// called.
	vcf_ChannelArr channels( std::initializer_list< vcf_RectFeature > featuresA )
	{
		vcf_ChannelArr arrL;
		for( const vcf_RectFeature& fL : featuresA ) arrL.featureListE.append( fL );
		return arrL;
	}

	// Changes the pose in the specs and leaves the atoms as they are, unlike roll(), which turns
	// both.
	vcf_RectFeature posed( float rollA, float rollDevA, float panA )
	{
		vcf_RectFeature fL = faceModel();
		fL.specsE.rollE = rollA;
		fL.specsE.rollDevE = rollDevA;
		fL.specsE.panE = panA;
		return fL;
	}
}

TEST_F( VcfFeatureTest, ChannelsCoverTheRollRangeWithTurnedAndMirroredCopies )
{
	struct Case
	{
		// Each feature covers its roll plus or minus rollDevE, here 20, and so do its copies
		// turned by 90, 180 and 270. Those whose interval meets the wanted range become channels.
		// A pan other than 0 adds mirrored copies, which doubles 4 to 8.
		float start, range, pan;
		int32 channels;
	} casesL[] = {
		{ -45, 90, 0, 1 },
		{ -180, 360, 0, 4 },
		{ -180, 360, 30, 8 },
		{ 70, 40, 0, 1 },  // only the copy turned by 90
		{ 10, 0, 0, 1 },   // a range of 0 counts as 1
		{ 30, 0, 0, 0 },   // outside [-20, 20] and its turns
	};
	for( const Case& cL : casesL )
	{
		vcf_ChannelArr arrL = channels( { posed( 0, 20, cL.pan ) } );
		arrL.init( cL.start, cL.range, 24, 24 );
		EXPECT_EQ( arrL.size(), cL.channels ) << cL.start << " " << cL.range << " " << cL.pan;
	}
	vcf_ChannelArr turnedL = channels( { posed( 0, 20, 0 ) } );
	turnedL.init( 70, 40, 24, 24 );
	ASSERT_EQ( turnedL.size(), 1 );
	EXPECT_FLOAT_EQ( turnedL.channel( 0 ).specs().rollE, 90.0f );

	vcf_ChannelArr mixedL = channels( { posed( 0, 20, 0 ) } );
	vcf_RectFeature smallL = posed( 0, 20, 0 );
	smallL.patchWidthE = 20;
	// The atoms were laid out for a width of 24. Dropping them, and the stage sizes with them,
	// leaves the differing patch size as the one thing that init() can object to.
	smallL.atomsE.clear();
	smallL.stageSizeArrE[ 0 ] = smallL.stageSizeArrE[ 1 ] = 0;
	mixedL.featureListE.append( smallL );
	EXPECT_NE( errorOf( [ & ] { mixedL.init( -45, 90, 24, 24 ); } ).find( ":\ninconsistent feature patch size" ), std::string::npos );

	vcf_ChannelArr clipL = channels( { posed( 0, 20, 0 ) } );
	clipL.init( -45, 90, 24, 24 );
	clipL.clipStages( 1 );
	EXPECT_EQ( clipL.channel( 0 ).activeStages(), 1 );
}

TEST_F( VcfFeatureTest, PreScanActivatesTheMainChannelsOfMatchingPose )
{
	vcf_ChannelArr preL = channels( { posed( 0, 20, 0 ) } );
	preL.init( -180, 360, 24, 24 );
	vcf_ChannelArr mainL = channels( { posed( 0, 20, 0 ), posed( 0, 20, 30 ) } );
	mainL.init( -180, 360, 24, 24 );
	// The feature with pan 0 gives 4 turned copies and the one with pan 30 gives 8 with its
	// mirrored ones.
	ASSERT_EQ( mainL.size(), 12 );
	Window iconL( 24, 24, icon );
	// only the upright pre channel accepts the upright icon
	EXPECT_EQ( preL.preEvaluate( iconL.patch, 20 ), 1 );
	EXPECT_EQ( preL.activeIndex( 0 ), 0 );
	// Pan has to agree as well as roll: the upright channels with pan 30 or -30 stay inactive, so
	// one channel out of 12 remains.
	mainL.activateMatching( preL );
	EXPECT_EQ( mainL.activeCount(), 1 );
	EXPECT_FLOAT_EQ( mainL.channel( mainL.activeIndex( 0 ) ).specs().rollE, 0.0f );
	EXPECT_FLOAT_EQ( mainL.channel( mainL.activeIndex( 0 ) ).specs().panE, 0.0f );
	// a flat window never passes the variance test
	Window flatL( 24, 24, []( int32, int32 ) { return 90; } );
	EXPECT_EQ( preL.preEvaluate( flatL.patch, 20 ), 0 );
}

TEST_F( VcfFeatureTest, ScanPlanesRegroupTheSumsByStepAndPhase )
{
	// plane ( c, p ), row y, entry i holds channel c of pixel p + i step of row y; entries past a
	// phase's last pixel are 0, as are the eight past the last plane; a second build into the same
	// planes (wider, then narrower) leaves nothing of the first
	std::mt19937 rngL( 7 );
	struct Case
	{
		int32 pixels, rows, step, phase, channels;
	} casesL[] = { { 13, 3, 1, 0, 1 }, { 13, 3, 3, 1, 1 }, { 14, 2, 3, 0, 4 }, { 9, 4, 2, 1, 2 }, { 17, 2, 4, 2, 3 }, { 3, 2, 4, 0, 1 } };
	// One object for both passes, so that each build meets planes left by a case of another size.
	vcf_ScanPlanes planesL;
	for( int32 passL = 0; passL < 2; passL++ )
		for( const Case& cL : casesL )
		{
			SCOPED_TRACE( std::to_string( cL.pixels ) + " pixels, step " + std::to_string( cL.step ) + ", channels " + std::to_string( cL.channels ) +
			              ", pass " + std::to_string( passL ) );
			// Rows hold four entries per pixel whatever the channel count, so with fewer channels
			// the rest of each pixel is to be skipped.
			std::vector< int32 > sumL( size_t( cL.pixels ) * 4 * size_t( cL.rows ) );
			for( int32& vL : sumL ) vL = int32( rngL() );
			planesL.build( sumL.data(), cL.pixels * 4, cL.rows, cL.step, cL.phase, cL.channels );
			// Rounded up: 13 pixels at step 3 give 5 entries per row. Phase 0 uses all of them (0,
			// 3, 6, 9, 12), while phase 1 ends at pixel 10 and has a 0 in the last.
			const int32 widthL = ( cL.pixels + cL.step - 1 ) / cL.step;
			ASSERT_EQ( planesL.widthE, widthL );
			ASSERT_EQ( planesL.channelsE, cL.channels );
			const size_t planeL = size_t( cL.rows ) * size_t( widthL );
			// The starting phase handed to build() does not enter the size or the expected
			// contents; a plane exists for each phase from 0 to step - 1.
			ASSERT_EQ( planesL.dataE.size(), size_t( cL.channels ) * size_t( cL.step ) * planeL + 8 );
			for( int32 chL = 0; chL < cL.channels; chL++ )
				for( int32 pL = 0; pL < cL.step; pL++ )
					for( int32 yL = 0; yL < cL.rows; yL++ )
						for( int32 iL = 0; iL < widthL; iL++ )
						{
							const int32 xL = pL + iL * cL.step;
							const int32 wantL = xL < cL.pixels ? sumL[ size_t( yL ) * size_t( cL.pixels ) * 4 + size_t( xL ) * 4 + size_t( chL ) ] : 0;
							// Planes are ordered by channel, then by phase, then by row. With 4
							// channels at step 3, channel 2 at phase 1 is plane 7.
							ASSERT_EQ( planesL.dataE[ ( size_t( chL ) * size_t( cL.step ) + size_t( pL ) ) * planeL + size_t( yL ) * size_t( widthL ) + size_t( iL ) ], wantL )
							    << "channel " << chL << " plane " << pL << " row " << yL << " entry " << iL;
						}
			for( size_t iL = planesL.dataE.size() - 8; iL < planesL.dataE.size(); iL++ ) EXPECT_EQ( planesL.dataE[ iL ], 0 );
		}
}

TEST_F( VcfFeatureTest, ChannelListsHoldOnlyFeatures )
{
	vcf_ChannelArr arrL = channels( { posed( 0, 20, 0 ) } );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( fromData< vcf_ChannelArr >( toText( arrL, typeL ), typeL ).featureListE.size(), 1 );
	vcf_ChannelArr badL;
	badL.featureListE.append( vcf_Specs() );
	EXPECT_NE( errorOf( [ & ] { fromData< vcf_ChannelArr >( toText( badL ) ); } )
	               .find( "esm_InStream& vcf_ChannelArr::read( esm_InStream& inA ):\ninvalid feature (vcf_Specs); must inherit vcf_Feature" ),
	           std::string::npos );
}
