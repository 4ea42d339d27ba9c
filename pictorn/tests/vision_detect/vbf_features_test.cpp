// Bit features: stage combiners, Hamming-distance features, loose features, the fixed
// layouts against per-pixel references, stream forms and the checks made at reading.

#include <bit>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "esm_MemStream.h"
#include "vbf_Feature.h"
#include "vbf_FixedFeatures.h"
#include "vbf_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Features are made by id through vbf_create and read back from streams in these tests, so
	// vbf_init runs before each of them.
	class VbfFeaturesTest : public testing::Test
	{
	protected:
		void SetUp() override { vbf_init(); }
	};

	/** a leaf whose activity is aA on every window (a full feature of width 0 votes its factor) */
	vbf_FullFeature constant( float aA )
	{
		// With width 0 there are no mask or pattern words to add up, so the distance is 0. The
		// threshold 0 still counts that as a match, and the feature votes +aA. The height 24 is
		// what the cascade test later expects back from patchHeight().
		vbf_FullFeature fL;
		fL.patchHeightE = 24;
		fL.thrArrE.append( 0 );
		fL.ffcArrE.append( aA );
		return fL;
	}

	// Stage i pairs actsA[ i ] with thrsA[ i ]. The loop runs over actsA, so thrsA must hold at
	// least as many values.
	vbf_Cascade cascadeOf( const std::vector< float >& actsA, const std::vector< float >& thrsA )
	{
		vbf_Cascade cL;
		for( size_t iL = 0; iL < actsA.size(); iL++ )
		{
			cL.featureArrE.append() = constant( actsA[ iL ] );
			cL.thrArrE.append( thrsA[ iL ] );
		}
		return cL;
	}

	// The result is a fresh object, so it agrees with objA only in what the stream form carries.
	template< class T > T roundTrip( const T& objA, esm_IOType typeA )
	{
		return fromData< T >( toText( objA, typeA ), typeA );
	}

	// One word more than the nA columns is filled, also with random bits. The per-pixel references
	// take nothing from it, so a feature whose result depended on it would disagree with them. The
	// extra word also keeps the vector non-empty for nA = 0.
	std::vector< uint32 > randomWords( std::mt19937& rngA, int32 nA )
	{
		std::vector< uint32 > wL( size_t( nA ) + 1 );
		for( uint32& vL : wL ) vL = uint32( rngA() );
		return wL;
	}

	// Rows from 32 on read as 0. The range test has to come first, because shifting a 32-bit word
	// by 32 or more is undefined. rA must not be negative.
	bool bitOf( uint32 wA, int32 rA ) { return rA < 32 && ( ( wA >> rA ) & 1u ) != 0; }
}

// With n stages the score is half the mean of the weighted margins, activity minus threshold. If a
// stage falls below its threshold, the sum ends with that stage and -n is added. For two stages
// and a first margin of -0.8 this gives ( -0.8 - 2 ) * 0.5 / 2 = -0.7, and the second stage's
// margin of 8 plays no part.
TEST_F( VbfFeaturesTest, CascadeAndSequenceScoreTheirStageMargins )
{
	struct Case
	{
		const char* name;
		// An empty wgts leaves the sequence's weight array empty, which scores like weight 1 for
		// each stage.
		std::vector< float > acts, thrs, wgts;
		float expected;
	} casesL[] = {
		{ "no stages", {}, {}, {}, 1.0f },
		{ "first stage fails", { 0.2f, 9.0f }, { 1.0f, 1.0f }, {}, ( -0.8f - 2.0f ) * 0.5f / 2.0f },
		{ "second stage fails", { 3.0f, 0.5f }, { 1.0f, 1.0f }, {}, ( -2.0f + 2.0f - 0.5f ) * 0.25f },
		{ "all pass: half the mean margin", { 3.0f, 2.0f }, { 1.0f, 1.0f }, {}, 0.75f },
		{ "weighted margins", { 3.0f, 2.0f }, { 1.0f, 1.0f }, { 2.0f, 0.5f }, ( 2.0f * 2.0f + 0.5f ) * 0.25f },
		{ "the stop test is unweighted", { 3.0f, 0.5f }, { 1.0f, 1.0f }, { 0.0f, 2.0f }, ( -2.0f + 0.0f - 1.0f ) * 0.25f },
	};
	// The contents do not matter: the stages have width 0 and vote the same on any window.
	const uint32 windowL[ 2 ] = { 0, 0 };
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		vbf_Cascade casL = cascadeOf( cL.acts, cL.thrs );
		// The sequence takes over the cascade's stages and thresholds, so one expected value can
		// serve both classes.
		vbf_Sequence seqL;
		seqL.featureArrE = casL.featureArrE;
		seqL.thrArrE = casL.thrArrE;
		for( float wL : cL.wgts ) seqL.wgtArrE.append( wL );
		EXPECT_FLOAT_EQ( seqL.activity( windowL ), cL.expected );
		// The cascade is given no weights, so it can only be held to the cases that have none.
		if( cL.wgts.empty() )
		{
			EXPECT_FLOAT_EQ( casL.activity( windowL ), cL.expected );
		}
		// both stream forms keep the result
		EXPECT_FLOAT_EQ( roundTrip( seqL, esm_IO_ASCII ).activity( windowL ), cL.expected );
		// Weights are streamed too: without them the weighted case would come back as 0.75 instead
		// of 1.125.
		EXPECT_FLOAT_EQ( roundTrip( seqL, esm_IO_BINARY ).activity( windowL ), cL.expected );
	}
	// the leading stages alone form a cascade of their own
	vbf_Cascade cL = cascadeOf( { 3.0f, 0.5f }, { 1.0f, 1.0f } );
	// Only the first stage counts here: its margin 3 - 1 = 2 gives 0.5 * 2 / 1 = 1. Over both
	// stages the same cascade would fail at the second one. A count of 0 scores 1 like a cascade
	// without stages.
	EXPECT_FLOAT_EQ( cL.activity( windowL, 1 ), 1.0f );
	EXPECT_FLOAT_EQ( cL.activity( windowL, 0 ), 1.0f );
	EXPECT_EQ( cL.stages(), 2 );
	// No height was set on the cascade itself; 24 is the height of its stages.
	EXPECT_EQ( cL.patchHeight(), 24 );
}

TEST_F( VbfFeaturesTest, OlderSequencesHaveNoWeightsAndBitParamsTheirOldRadius )
{
	vbf_Sequence seqL;
	seqL.featureArrE.append() = constant( 3.0f );
	seqL.thrArrE.append( 1.0f );
	// The weight is chosen to show up if it survived: the margin 2 scores 1 without it and 4 with
	// it.
	seqL.wgtArrE.append( 4.0f );
	std::string textL = toText( seqL );
	// version 1.00: the same text without the weight array
	const size_t verL = textL.find( "1.01" );
	// The positions are asserted before the text is edited, since replace and erase would throw on
	// npos and hide the real cause, a changed label or version.
	ASSERT_NE( verL, std::string::npos );
	textL.replace( verL, 4, "1.00" );
	const size_t wL = textL.find( "wgt arr" );
	const size_t endL = textL.find( "info list" );
	ASSERT_TRUE( wL != std::string::npos && endL != std::string::npos );
	// This cuts from the weight label up to the next label, so it relies on "info list" following
	// the weight array directly in the text form.
	textL.erase( wL, endL - wL );
	const vbf_Sequence oldL = fromData< vbf_Sequence >( textL );
	EXPECT_EQ( oldL.wgtArrE.size(), 0 );
	const uint32 windowL[ 1 ] = { 0 };
	EXPECT_FLOAT_EQ( oldL.activity( windowL ), 1.0f );

	vbf_BitParam pL( 5, 1 );
	std::string bpL = toText( pL );
	const size_t bvL = bpL.find( "1.01" );
	ASSERT_NE( bvL, std::string::npos );
	// Everything before the version is kept from the current text, so the header stays right. The
	// body is the older one, with a single radius.
	const std::string oldTextL = bpL.substr( 0, bvL ) + "1.00\nradius = 2\n";
	// Starting from ( 5, 1 ) makes the effect visible: the outer radius must change to the 2 of
	// the stream, while the inner one must still be 1 afterwards.
	vbf_BitParam p100L( 5, 1 );
	esm_InMemStream inL( oldTextL.data(), int64( oldTextL.size() ), esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { p100L.read( inL ); } ), "" ) << bpL;
	EXPECT_EQ( p100L.outerRadiusE, 2 );
	EXPECT_EQ( p100L.innerRadiusE, 1 );
	EXPECT_TRUE( roundTrip( pL, esm_IO_BINARY ) == pL );
	// The two differ in the inner radius alone, so equality has to compare both radii.
	EXPECT_FALSE( vbf_BitParam( 5, 0 ) == pL );
}

// The expected votes are recomputed with std::popcount over whole 32-bit words. The patch height
// of 20 does not cut off any rows here: bits 20 to 31 count in both features.
TEST_F( VbfFeaturesTest, HammingFeaturesAgainstPopcount )
{
	std::mt19937 rngL( 7 );
	const int32 pwL = 6;
	vbf_FullFeature fullL;
	fullL.patchWidthE = pwL;
	fullL.patchHeightE = 20;
	vbf_CoverFeature coverL;
	coverL.patchWidthE = pwL;
	coverL.patchHeightE = 20;
	coverL.activityFactorE = 0.25f;
	const int32 stagesL = 4;
	for( int32 kL = 0; kL < stagesL; kL++ )
	{
		for( int32 cL = 0; cL < pwL; cL++ )
		{
			// The full feature stores two words per column, first the mask, then the pattern. The
			// cover feature stores one pattern word and has no mask.
			fullL.mpArrE.append( int32( rngL() ) );
			fullL.mpArrE.append( int32( rngL() ) );
			coverL.ptnArrE.append( int32( rngL() ) );
		}
		fullL.thrArrE.append( int16( 10 + 8 * kL ) );
		fullL.ffcArrE.append( 0.5f + float( kL ) );
		// Thresholds and factors alternate in one array. The distance of random words over 6 * 32
		// = 192 bits centres on 96, so thresholds from 80 to 110 give votes of both signs.
		coverL.tfcArrE.append( int16( 80 + 10 * kL ) );
		coverL.tfcArrE.append( int16( 1 + kL ) );
	}
	for( int32 tL = 0; tL < 200; tL++ )
	{
		const std::vector< uint32 > wL = randomWords( rngL, pwL );
		float fullExpL = 0.0f;
		int32 coverExpL = 0;
		for( int32 kL = 0; kL < stagesL; kL++ )
		{
			int32 hL = 0, gL = 0;
			for( int32 cL = 0; cL < pwL; cL++ )
			{
				// Stage k and column c start at word 2 * ( k * pwL + c ). For k = 1, c = 2 that is
				// word 16 for the mask and 17 for the pattern.
				const uint32 maskL = uint32( fullL.mpArrE[ 2 * ( kL * pwL + cL ) ] ), ptnL = uint32( fullL.mpArrE[ 2 * ( kL * pwL + cL ) + 1 ] );
				hL += std::popcount( ( ptnL ^ wL[ size_t( cL ) ] ) & maskL );
				gL += std::popcount( wL[ size_t( cL ) ] ^ uint32( coverL.ptnArrE[ kL * pwL + cL ] ) );
			}
			// A stage that misses votes its factor with a minus sign instead of being left out,
			// and later stages are still added.
			fullExpL += hL <= fullL.thrArrE[ kL ] ? fullL.ffcArrE[ kL ] : -fullL.ffcArrE[ kL ];
			coverExpL += gL > coverL.tfcArrE[ 2 * kL ] ? -coverL.tfcArrE[ 2 * kL + 1 ] : coverL.tfcArrE[ 2 * kL + 1 ];
		}
		ASSERT_FLOAT_EQ( fullL.activity( wL.data() ), fullExpL );
		// The votes are summed as integers and scaled once at the end.
		ASSERT_FLOAT_EQ( coverL.activity( wL.data() ), float( coverExpL ) * 0.25f );
	}

	// a distance equal to the threshold is a match
	vbf_FullFeature oneL;
	oneL.patchWidthE = 1;
	oneL.patchHeightE = 8;
	// Mask -1 looks at all 32 bits and pattern 0 makes the distance the number of set bits in the
	// window word.
	oneL.mpArrE.append( -1 );
	oneL.mpArrE.append( 0 );
	oneL.thrArrE.append( 3 );
	oneL.ffcArrE.append( 2.0f );
	vbf_CoverFeature cov1L;
	cov1L.patchWidthE = 1;
	cov1L.patchHeightE = 8;
	cov1L.ptnArrE.append( 0 );
	cov1L.tfcArrE.append( 3 );
	cov1L.tfcArrE.append( 5 );
	cov1L.activityFactorE = 1.0f;
	// 0x83 has three set bits and 0x87 four, one on each side of the step at threshold 3.
	const uint32 threeL[ 1 ] = { 0x83u }, fourL[ 1 ] = { 0x87u };
	EXPECT_FLOAT_EQ( oneL.activity( threeL ), 2.0f );
	EXPECT_FLOAT_EQ( oneL.activity( fourL ), -2.0f );
	EXPECT_FLOAT_EQ( cov1L.activity( threeL ), 5.0f );
	EXPECT_FLOAT_EQ( cov1L.activity( fourL ), -5.0f );
	const std::vector< uint32 > wL = randomWords( rngL, pwL );
	EXPECT_FLOAT_EQ( roundTrip( fullL, esm_IO_ASCII ).activity( wL.data() ), fullL.activity( wL.data() ) );
	EXPECT_FLOAT_EQ( roundTrip( coverL, esm_IO_BINARY ).activity( wL.data() ), coverL.activity( wL.data() ) );
}

TEST_F( VbfFeaturesTest, LooseFeaturesCompareEightBitsOfTheirColumns )
{
	// column 1, rows from 4: a window word whose bits 4..11 are 0xA5
	const uint32 windowL[ 3 ] = { 0xF0u, uint32( 0xA5u << 4 ), 0x3Cu << 4 };
	struct Case
	{
		const char* name;
		// Selects the 2x4 feature, whose pattern byte spans two columns, instead of the 1x8 one,
		// which reads eight rows of one column.
		bool twoByFour;
		int32 column, shift, pattern, threshold;
		int16 factor;
		float expected;
	} casesL[] = {
		{ "1x8 exact", false, 1, 4, 0xA5, 0, 3, 3.0f },
		{ "1x8 two off, threshold 2", false, 1, 4, 0xA5 ^ 0x11, 2, 3, 3.0f },
		{ "1x8 two off, threshold 1", false, 1, 4, 0xA5 ^ 0x11, 1, 3, -3.0f },
		{ "1x8 shift 32 reads zeros", false, 1, 32, 0, 0, 4, 4.0f },
		// low nibble from column 1 (0x5), high nibble from column 2 rows 4..7 (0xC)
		{ "2x4 exact", true, 1, 4, 0xC5, 0, 2, 2.0f },
		{ "2x4 one off", true, 1, 4, 0xC4, 0, 2, -2.0f },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.name );
		vbf_Loose1x8Feature l18L;
		vbf_Loose2x4Feature l24L;
		// Both features take their settings through the common base class, so one block of code
		// fills whichever the case asks for.
		vbf_LooseFeature& fL = cL.twoByFour ? static_cast< vbf_LooseFeature& >( l24L ) : static_cast< vbf_LooseFeature& >( l18L );
		fL.patchWidthE = 3;
		fL.patchHeightE = 16;
		fL.activityFactorE = 1.0f;
		// The first word holds the column in the low byte and the row shift in the high byte:
		// column 1, shift 4 is 0x0401.
		fL.dataE.append( int16( cL.column | ( cL.shift << 8 ) ) );
		// The second word holds the pattern in the low byte and the largest accepted distance
		// above it: 0xB4 with threshold 2 is 0x02B4. 0xA5 ^ 0x11 = 0xB4 differs from the window in
		// two bits, so threshold 2 accepts it and threshold 1 does not.
		fL.dataE.append( int16( cL.pattern | ( cL.threshold << 8 ) ) );
		fL.dataE.append( cL.factor );
		EXPECT_FLOAT_EQ( fL.activity( windowL ), cL.expected );
	}
}

namespace
{
	/** a fixed-layout feature and its per-pixel reference */
	struct Layout
	{
		const char* name;
		// Returns a new object that the caller must take over.
		std::function< vbf_WordFeature*() > make;
		// The data array repeats with this period; word i belongs to field i % wordsPerStep of its
		// step.
		int32 wordsPerStep;
		std::function< float( const vbf_WordFeature&, const uint32* ) > reference;
		/** the threshold words of a step whose 4-bit fields must stay at most 7 */
		std::vector< int32 > nibbleThresholds;
	};

	// Adds up a weight per set response bit, with the weights stored as bit planes, highest plane
	// first. With four planes they count 8, 4, 2 and 1, so a response whose bit is set in the
	// first and last plane adds 9.
	int32 planesSum( uint32 respA, const uint32* planesA, int32 nA )
	{
		int32 sL = 0;
		for( int32 iL = 0; iL < nA; iL++ ) sL += std::popcount( respA & planesA[ iL ] ) * ( 1 << ( nA - 1 - iL ) );
		return sL;
	}

	/** dense n x m neighbourhoods, per pixel: bit r when mismatches + threshold < limit */
	uint32 denseRef( const uint32* colsA, int32 nColsA, int32 nRowsA, const uint32* ptnA, const uint32* thrA, int32 patchHeightA, int32 limitA,
	                 bool eightBitLanesA )
	{
		uint32 respL = 0;
		for( int32 rL = 0; rL < 32; rL++ )
		{
			// Each row position has its own pattern: bit r of word c * nRows + o belongs to column
			// c, row r + o. Positions whose block would pass the patch height keep 0 mismatches
			// and so respond on their threshold alone. At height 20 with 4 rows these are the
			// positions from 17 on; callers mask off only those that never fit into 32 rows.
			int32 misL = 0;
			if( rL < patchHeightA - nRowsA + 1 )
				for( int32 cL = 0; cL < nColsA; cL++ )
					for( int32 oL = 0; oL < nRowsA; oL++ )
						misL += bitOf( colsA[ cL ], rL + oL ) != bitOf( ptnA[ cL * nRowsA + oL ], rL ) ? 1 : 0;
			// Both branches address the same 4-bit field: for r = 13 that is word 1, bits 12 to
			// 15.
			int32 tL;
			if( eightBitLanesA ) tL = int32( ( thrA[ rL & 3 ] >> ( 8 * ( rL >> 3 ) + 4 * ( ( rL >> 2 ) & 1 ) ) ) & 15u );
			else tL = int32( ( thrA[ rL & 3 ] >> ( 4 * ( rL >> 2 ) ) ) & 15u );
			// The stored threshold is added to the mismatches, so a larger one is stricter. With
			// limit 8 and threshold 5 at most 2 mismatches are accepted.
			if( misL + tL < limitA ) respL |= 1u << rL;
		}
		return respL;
	}

	// Reduces two columns to one bit per 2x2 block. Only the even result bits are used, which lets
	// the caller slot the next column pair into the odd ones.
	uint32 reduceRef( uint32 aA, uint32 bA, const std::function< bool( int32 ) >& ruleA, bool andColsA )
	{
		uint32 rL = 0;
		for( int32 kL = 0; kL < 16; kL++ )
		{
			const int32 nL = int32( bitOf( aA, 2 * kL ) ) + bitOf( aA, 2 * kL + 1 ) + bitOf( bA, 2 * kL ) + bitOf( bA, 2 * kL + 1 );
			// When andColsA is set, this result is replaced below, so the rule passed along with
			// it has no effect.
			bool vL = ruleA( nL );
			// columns ANDed, then the two rows ORed
			if( andColsA ) vL = ( bitOf( aA, 2 * kL ) && bitOf( bA, 2 * kL ) ) || ( bitOf( aA, 2 * kL + 1 ) && bitOf( bA, 2 * kL + 1 ) );
			if( vL ) rL |= 1u << ( 2 * kL );
		}
		return rL;
	}

	// Each four columns use two data words, a pattern and a mask, and the score counts the masked
	// bits that differ. Columns left over by the division are not read: width 9 makes two steps
	// and ignores column 8.
	float reduced2x2Ref( const vbf_WordFeature& fA, const uint32* wA, const std::function< bool( int32 ) >& ruleA, bool andColsA )
	{
		const uint32* dL = reinterpret_cast< const uint32* >( fA.dataArrE.data() );
		int32 sL = 0;
		for( int32 sIdx = 0; sIdx < ( fA.patchWidthE >> 2 ); sIdx++ )
		{
			const uint32 redL = reduceRef( wA[ 4 * sIdx ], wA[ 4 * sIdx + 1 ], ruleA, andColsA ) | ( reduceRef( wA[ 4 * sIdx + 2 ], wA[ 4 * sIdx + 3 ], ruleA, andColsA ) << 1 );
			sL += std::popcount( ( redL ^ dL[ 2 * sIdx ] ) & dL[ 2 * sIdx + 1 ] );
		}
		return float( sL ) * fA.activityFactorE;
	}

	// Four column pairs with eight 4-row tiles each give 32 responses. Each pair has three words:
	// one pattern per column, then eight 4-bit thresholds.
	uint32 tiledRef( const uint32* wA, const uint32* tilesA )
	{
		uint32 rL = 0;
		for( int32 jL = 0; jL < 4; jL++ )
			for( int32 kL = 0; kL < 8; kL++ )
			{
				int32 misL = 0;
				for( int32 oL = 0; oL < 4; oL++ )
				{
					misL += bitOf( wA[ 2 * jL ], 4 * kL + oL ) != bitOf( tilesA[ 3 * jL ], 4 * kL + oL );
					misL += bitOf( wA[ 2 * jL + 1 ], 4 * kL + oL ) != bitOf( tilesA[ 3 * jL + 1 ], 4 * kL + oL );
				}
				// The bits of one tile row lie together, one for each column pair: pair 2 in tile
				// row 3 sets bit 14. The table layouts depend on this order, since they use each
				// group of four bits as an index.
				if( misL + int32( ( tilesA[ 3 * jL + 2 ] >> ( 4 * kL ) ) & 15u ) < 8 ) rL |= 1u << ( 4 * kL + jL );
			}
		return rL;
	}

	std::vector< Layout > layouts()
	{
		// The references run after layouts() has returned, so they capture this helper by copy; a
		// capture by reference would dangle.
		auto words = []( const vbf_WordFeature& fA ) { return reinterpret_cast< const uint32* >( fA.dataArrE.data() ); };
		return {
			{ "L00Tld1x1", [] { return new vbf_L00Tld1x1Ftr(); }, 1,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  // Whole words are compared, so rows beyond the patch height count as well. The
				  // width is rounded down to a multiple of four.
				  for( int32 cL = 0; cL < 4 * ( fA.patchWidthE >> 2 ); cL++ ) sL += std::popcount( wA[ cL ] ^ words( fA )[ cL ] );
				  return float( sL ) * fA.activityFactorE;
			  }, {} },
			{ "L01Tld1x1", [] { return new vbf_L01Tld1x1Ftr(); }, 2,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 cL = 0; cL < 4 * ( fA.patchWidthE >> 2 ); cL++ ) sL += std::popcount( ( wA[ cL ] ^ words( fA )[ 2 * cL ] ) & words( fA )[ 2 * cL + 1 ] );
				  return float( sL ) * fA.activityFactorE;
			  }, {} },
			{ "L01Raa2x2", [] { return new vbf_L01Raa2x2Ftr(); }, 2,
			  []( const vbf_WordFeature& fA, const uint32* wA ) { return reduced2x2Ref( fA, wA, []( int32 nA ) { return nA == 4; }, false ); }, {} },
			{ "L01Roo2x2", [] { return new vbf_L01Roo2x2Ftr(); }, 2,
			  []( const vbf_WordFeature& fA, const uint32* wA ) { return reduced2x2Ref( fA, wA, []( int32 nA ) { return nA >= 1; }, false ); }, {} },
			{ "L01Sum2x2", [] { return new vbf_L01Sum2x2Ftr(); }, 2,
			  []( const vbf_WordFeature& fA, const uint32* wA ) { return reduced2x2Ref( fA, wA, []( int32 nA ) { return nA >= 2; }, false ); }, {} },
			{ "L01Rao2x2", [] { return new vbf_L01Rao2x2Ftr(); }, 2,
			  []( const vbf_WordFeature& fA, const uint32* wA ) { return reduced2x2Ref( fA, wA, []( int32 ) { return false; }, true ); }, {} },
			{ "L01Tld2x4", [] { return new vbf_L01Tld2x4Ftr(); }, 13,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  // Word 0 of a step masks the responses and the tiles start at word 1. This moves
				  // the threshold words to 3, 6, 9 and 12.
				  int32 sL = 0;
				  for( int32 sIdx = 0; sIdx < ( fA.patchWidthE >> 3 ); sIdx++ )
					  sL += std::popcount( tiledRef( wA + 8 * sIdx, words( fA ) + 13 * sIdx + 1 ) & words( fA )[ 13 * sIdx ] );
				  return float( sL ) * fA.activityFactorE;
			  }, { 3, 6, 9, 12 } },
			{ "L04Tld2x4", [] { return new vbf_L04Tld2x4Ftr(); }, 16,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  // Here the tiles come first, with thresholds at 2, 5, 8 and 11, followed by the
				  // four weight planes from word 12.
				  int32 sL = 0;
				  for( int32 sIdx = 0; sIdx < ( fA.patchWidthE >> 3 ); sIdx++ )
					  sL += planesSum( tiledRef( wA + 8 * sIdx, words( fA ) + 16 * sIdx ), words( fA ) + 16 * sIdx + 12, 4 );
				  return float( sL ) * fA.activityFactorE;
			  }, { 2, 5, 8, 11 } },
			{ "L01Dns2x4", [] { return new vbf_L01Dns2x4Ftr(); }, 13,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 1 < fA.patchWidthE; xL++ )
				  {
					  // Words 0 to 7 are patterns for two columns of four rows, word 8 is the
					  // response mask and words 9 to 12 are thresholds.
					  const uint32* dL = words( fA ) + 13 * xL;
					  sL += std::popcount( denseRef( wA + xL, 2, 4, dL, dL + 9, fA.patchHeightE, 8, false ) & 0x1fffffffu & dL[ 8 ] );
				  }
				  return float( sL ) * fA.activityFactorE;
			  }, { 9, 10, 11, 12 } },
			{ "L04Dns2x4", [] { return new vbf_L04Dns2x4Ftr(); }, 16,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 1 < fA.patchWidthE; xL++ )
				  {
					  // Words 0 to 7 are patterns, 8 to 11 thresholds and 12 to 15 weight planes.
					  const uint32* dL = words( fA ) + 16 * xL;
					  sL += planesSum( denseRef( wA + xL, 2, 4, dL, dL + 8, fA.patchHeightE, 8, false ) & 0x1fffffffu, dL + 12, 4 );
				  }
				  return float( sL ) * fA.activityFactorE;
			  }, { 8, 9, 10, 11 } },
			{ "L04Dns3x3", [] { return new vbf_L04Dns3x3Ftr(); }, 17,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 2 < fA.patchWidthE; xL++ )
				  {
					  // Nine pattern words, four threshold words and four planes make 17. The
					  // 30-bit mask keeps positions 0 to 29, the ones where three rows fit into
					  // 32.
					  const uint32* dL = words( fA ) + 17 * xL;
					  sL += planesSum( denseRef( wA + xL, 3, 3, dL, dL + 9, fA.patchHeightE, 16, true ) & 0x3fffffffu, dL + 13, 4 );
				  }
				  return float( sL ) * fA.activityFactorE;
			  }, {} },
			{ "L06Dns3x3", [] { return new vbf_L06Dns3x3Ftr(); }, 19,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 2 < fA.patchWidthE; xL++ )
				  {
					  // The same patterns and thresholds as the 17-word layout, but with six
					  // planes, so the weights reach 63.
					  const uint32* dL = words( fA ) + 19 * xL;
					  sL += planesSum( denseRef( wA + xL, 3, 3, dL, dL + 9, fA.patchHeightE, 16, true ) & 0x3fffffffu, dL + 13, 6 );
				  }
				  return float( sL ) * fA.activityFactorE;
			  }, {} },
			{ "L06Dns4x4", [] { return new vbf_L06Dns4x4Ftr(); }, 26,
			  [ = ]( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 3 < fA.patchWidthE; xL++ )
				  {
					  // Sixteen pattern words, four threshold words and six planes make 26. A
					  // width of 9 leaves six column positions for a block of four columns.
					  const uint32* dL = words( fA ) + 26 * xL;
					  sL += planesSum( denseRef( wA + xL, 4, 4, dL, dL + 16, fA.patchHeightE, 16, true ) & 0x1fffffffu, dL + 20, 6 );
				  }
				  return float( sL ) * fA.activityFactorE;
			  }, {} },
		};
	}
}

TEST_F( VbfFeaturesTest, FixedLayoutsAgreeWithPerPixelReferences )
{
	std::mt19937 rngL( 11 );
	const struct Size
	{
		// Width 9 is no multiple of 4 or 8 and leaves a column over in the tiled layouts. Height 5
		// leaves just two row positions for a 4-row block.
		int32 w, h;
	} sizesL[] = { { 16, 32 }, { 9, 20 }, { 24, 5 } };
	for( const Layout& lL : layouts() )
		for( const Size& sL : sizesL )
		{
			SCOPED_TRACE( std::string( lL.name ) + " " + std::to_string( sL.w ) + "x" + std::to_string( sL.h ) );
			ebs_ObjectPtr fPtrL( ert_handOver( lL.make() ) );
			vbf_WordFeature& fL = static_cast< vbf_WordFeature& >( *fPtrL );
			fL.patchWidthE = sL.w;
			fL.patchHeightE = sL.h;
			fL.activityFactorE = 0.5f;
			// The word count follows from the patch size, so width and height have to be set
			// before this.
			const int64 nL = fL.requiredWords();
			// Guards the table above: with a wrong period the threshold words below would be
			// looked for in the wrong places.
			ASSERT_EQ( nL % lL.wordsPerStep, 0 );
			// sparse patterns give mixed responses; thresholds as the layout allows
			for( int64 iL = 0; iL < nL; iL++ ) fL.dataArrE.append( int32( rngL() & rngL() ) );
			// Clearing the top bit of each 4-bit field leaves 0 to 7. A 2x4 block has at most 8
			// mismatches, and 8 + 7 = 15 is the most that four bits can hold. It has to follow the
			// fill, which writes arbitrary bits.
			for( int64 iL = 0; iL < nL; iL++ )
				for( int32 oL : lL.nibbleThresholds )
					if( iL % lL.wordsPerStep == oL ) fL.dataArrE[ int32( iL ) ] = int32( uint32( fL.dataArrE[ int32( iL ) ] ) & 0x77777777u );
			for( int32 tL = 0; tL < 40; tL++ )
			{
				const std::vector< uint32 > wL = randomWords( rngL, sL.w );
				ASSERT_FLOAT_EQ( fL.activity( wL.data() ), lL.reference( fL, wL.data() ) );
			}
			// both stream forms, and the data count checked at reading
			for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
			{
				ebs_ObjectPtr backL( ert_handOver( vbf_create( fL.classId().idE ) ) );
				const std::string textL = toText( fL, tL );
				esm_InMemStream in2L( textL.data(), int64( textL.size() ), tL );
				backL->read( in2L );
				// Comparing the written forms covers all streamed members, not just those that
				// influence the activity.
				EXPECT_EQ( toText( *backL, tL ), textL );
			}
			// One word too many has to be refused at reading. This spoils fL, so it comes after
			// the other checks.
			fL.dataArrE.size( fL.dataArrE.size() + 1, true );
			const std::string badL = toText( fL );
			ebs_ObjectPtr refusedL( ert_handOver( vbf_create( fL.classId().idE ) ) );
			esm_InMemStream badInL( badL.data(), int64( badL.size() ), esm_IO_ASCII );
			EXPECT_NE( errorOf( [ & ] { refusedL->read( badInL ); } ).find( "data arr holds" ), std::string::npos );
		}
}

namespace
{
	/** a layout with tables, weights, layers or compacted blocks: how to fill it and its reference */
	struct FormedLayout
	{
		const char* name;
		uint32 id;
		// Called once the patch size is set, because table and threshold counts are derived from
		// it.
		std::function< void( vbf_WordFeature&, std::mt19937& ) > fill;
		std::function< float( const vbf_WordFeature&, const uint32* ) > reference;
	};

	const uint32* wordsOf( const vbf_WordFeature& fA ) { return reinterpret_cast< const uint32* >( fA.dataArrE.data() ); }

	// A position responds when all four pixels differ from the stored pattern, so pattern 0
	// answers to a block of four set pixels. Unlike denseRef, positions past the patch height give
	// no response.
	uint32 dense2x2Ref( const uint32* colsA, const uint32* ptnA, int32 patchHeightA )
	{
		uint32 rL = 0;
		for( int32 bL = 0; bL < patchHeightA - 1; bL++ )
		{
			bool allL = true;
			for( int32 cL = 0; cL < 2; cL++ )
				for( int32 oL = 0; oL < 2; oL++ ) allL = allL && bitOf( colsA[ cL ], bL + oL ) != bitOf( ptnA[ 2 * cL + oL ], bL );
			if( allL ) rL |= 1u << bL;
		}
		return rL;
	}

	// Each four response bits select one of the 16 entries of their group: bits 0101 in group 2
	// read entry 16 * 2 + 5 = 37.
	int32 lookUpRef( uint32 respA, const int16* tableA, int32 groupsA )
	{
		int32 sL = 0;
		for( int32 kL = 0; kL < groupsA; kL++ )
		{
			int32 nibL = 0;
			for( int32 bL = 0; bL < 4; bL++ ) nibL |= int32( bitOf( respA, 4 * kL + bL ) ) << bL;
			sL += tableA[ 16 * kL + nibL ];
		}
		return sL;
	}

	// One group for each four rows, rounded down: 8 for height 32, 5 for height 20.
	int32 groupsOf( int32 patchHeightA ) { return patchHeightA == 32 ? 8 : patchHeightA / 4; }

	/** majority bits of n x n blocks, columns cyclic from xOff, rows from yOff */
	uint32 blocksRef( const uint32* wA, int32 pwA, int32 xOffA, int32 yOffA, int32 nA, int32 firstA, int32 groupsA, int32 rowsA,
	                  const std::vector< int32 >& leastA )
	{
		uint32 rL = 0;
		for( int32 gL = 0; gL < groupsA; gL++ )
			for( int32 kL = 0; kL < rowsA; kL++ )
			{
				// Columns wrap around at the patch width, while rows past 31 read as 0. With a row
				// offset of 2, the last row of 4x4 blocks covers rows 30 to 33 and can have at
				// most 8 of its 16 pixels set.
				int32 nL = 0;
				for( int32 jL = 0; jL < nA; jL++ )
					for( int32 oL = 0; oL < nA; oL++ ) nL += bitOf( wA[ ( xOffA + nA * ( firstA + gL ) + jL ) % pwA ], yOffA + nA * kL + oL ) ? 1 : 0;
				// Groups fill the bits of their block row from the top down: with n = 4, group 0
				// goes to bit 3 and group 3 to bit 0. groupsA must not exceed nA, or the bits
				// would run into the neighbouring row.
				if( nL >= leastA[ size_t( kL ) ] ) rL |= 1u << ( kL * nA + nA - 1 - gL );
			}
		return rL;
	}

	std::vector< FormedLayout > formedLayouts()
	{
		auto table = []( vbf_WordFeature& fA, std::mt19937& rA )
		{
			// The entries range from -20 to 20. Layouts whose requiredTable() is zero or negative
			// get none.
			for( int64 iL = 0; iL < fA.requiredTable(); iL++ ) fA.tableE.append( int16( int32( rA() % 41u ) - 20 ) );
		};
		return {
			{ "L04Dns2x2", vbf_L04Dns2x2Ftr_ID, []( vbf_WordFeature& fA, std::mt19937& ) { fA.wShiftE = -0.75f; },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  float sL = 0.0f;
				  for( int32 xL = 0; xL + 1 < fA.patchWidthE; xL++ )
				  {
					  const uint32 rL = dense2x2Ref( wA + xL, wordsOf( fA ) + 8 * xL, fA.patchHeightE );
					  // The shift is added once per response and is not scaled by the activity
					  // factor. A single response of weight 9 with shift -0.75 and factor 0.5
					  // gives 4.5 - 0.75 = 3.75.
					  sL += float( std::popcount( rL ) ) * fA.wShiftE + float( planesSum( rL, wordsOf( fA ) + 8 * xL + 4, 4 ) ) * fA.activityFactorE;
				  }
				  return sL;
			  } },
			{ "I04Dns2x2", vbf_I04Dns2x2Ftr_ID, table,
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  // The table advances by 16 * gL entries per column position, so its layout
				  // depends on the patch height.
				  const int32 gL = groupsOf( fA.patchHeightE );
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 1 < fA.patchWidthE; xL++ )
					  sL += lookUpRef( dense2x2Ref( wA + xL, wordsOf( fA ) + 4 * xL, fA.patchHeightE ), fA.tableE.data() + 16 * gL * xL, gL );
				  return float( sL ) * fA.activityFactorE;
			  } },
			{ "I04Dns2x4", vbf_I04Dns2x4Ftr_ID, table,
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  const int32 gL = groupsOf( fA.patchHeightE );
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 1 < fA.patchWidthE; xL++ )
				  {
					  const uint32* dL = wordsOf( fA ) + 12 * xL;
					  // At height 20 the rows 17 to 19 have no full block and their thresholds are
					  // at most 7, so these bits are set on any window. The last group can
					  // therefore only select entry 14 or 15.
					  sL += lookUpRef( denseRef( wA + xL, 2, 4, dL, dL + 8, fA.patchHeightE, 8, false ) & 0x1fffffffu, fA.tableE.data() + 16 * gL * xL, gL );
				  }
				  return float( sL ) * fA.activityFactorE;
			  } },
			{ "I04Tld2x4", vbf_I04Tld2x4Ftr_ID, table,
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  // Each eight columns use 12 words and 8 * 16 = 128 table entries, whatever the
				  // patch height.
				  int32 sL = 0;
				  for( int32 sIdx = 0; sIdx < ( fA.patchWidthE >> 3 ); sIdx++ )
					  sL += lookUpRef( tiledRef( wA + 8 * sIdx, wordsOf( fA ) + 12 * sIdx ), fA.tableE.data() + 128 * sIdx, 8 );
				  return float( sL ) * fA.activityFactorE;
			  } },
			{ "W16Dns3x3", vbf_W16Dns3x3Ftr_ID,
			  [ = ]( vbf_WordFeature& fA, std::mt19937& rA )
			  {
				  table( fA, rA );
				  // These thresholds have an array of their own, four words per column position.
				  // The lower bound 0 keeps the count valid for patches narrower than the block.
				  for( int32 iL = 0; iL < 4 * std::max( fA.patchWidthE - 2, 0 ); iL++ ) fA.thrWordsE.append( int32( rA() & rA() ) );
				  fA.sumOffsE = 17;
			  },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 2 < fA.patchWidthE; xL++ )
				  {
					  const uint32 rL = denseRef( wA + xL, 3, 3, wordsOf( fA ) + 9 * xL, reinterpret_cast< const uint32* >( fA.thrWordsE.data() ) + 4 * xL,
					                              fA.patchHeightE, 16, true ) & 0x3fffffffu;
					  // The table holds one weight for each of the 30 row positions of a column
					  // position, in place of bit planes. The offset is subtracted from the sum
					  // before scaling.
					  for( int32 bL = 0; bL < 30; bL++ )
						  if( bitOf( rL, bL ) ) sL += fA.tableE[ 30 * xL + bL ];
				  }
				  return float( sL - fA.sumOffsE ) * fA.activityFactorE;
			  } },
			{ "W16Dns4x4", vbf_W16Dns4x4Ftr_ID,
			  [ = ]( vbf_WordFeature& fA, std::mt19937& rA )
			  {
				  table( fA, rA );
				  for( int32 iL = 0; iL < 4 * std::max( fA.patchWidthE - 3, 0 ); iL++ ) fA.thrWordsE.append( int32( rA() & rA() ) );
				  fA.sumOffsE = -5;
			  },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 xL = 0; xL + 3 < fA.patchWidthE; xL++ )
				  {
					  const uint32 rL = denseRef( wA + xL, 4, 4, wordsOf( fA ) + 16 * xL, reinterpret_cast< const uint32* >( fA.thrWordsE.data() ) + 4 * xL,
					                              fA.patchHeightE, 16, true ) & 0x1fffffffu;
					  // A 4-row block has 29 row positions, so the table stride is 29 here.
					  for( int32 bL = 0; bL < 29; bL++ )
						  if( bitOf( rL, bL ) ) sL += fA.tableE[ 29 * xL + bL ];
				  }
				  return float( sL - fA.sumOffsE ) * fA.activityFactorE;
			  } },
			{ "L06DnsNx4x4", vbf_L06DnsNx4x4Ftr_ID, []( vbf_WordFeature& fA, std::mt19937& ) { fA.layersE = 3; },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  const uint32* dL = wordsOf( fA );
				  // All layers look at the same window and dL simply runs on through their words.
				  // The count 3 has to match layersE in the fill; at width 16 it means 3 * 13 * 26
				  // = 1014 words.
				  for( int32 lL = 0; lL < 3; lL++ )
					  for( int32 xL = 0; xL + 3 < fA.patchWidthE; xL++, dL += 26 )
						  sL += planesSum( denseRef( wA + xL, 4, 4, dL, dL + 16, fA.patchHeightE, 16, true ) & 0x1fffffffu, dL + 20, 6 );
				  return float( sL ) * fA.activityFactorE;
			  } },
			{ "L01Cpt4x4", vbf_L01Cpt4x4Ftr_ID, []( vbf_WordFeature& fA, std::mt19937& ) { fA.xOffE = int16( fA.patchWidthE / 3 ); fA.yOffE = 2; },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  // One pattern and mask pair serves 16 columns, i.e. four groups. Below 16
				  // columns nothing is compared and the score is 0.
				  for( int32 wL = 0; wL < fA.patchWidthE / 16; wL++ )
					  sL += std::popcount( ( blocksRef( wA, fA.patchWidthE, fA.xOffE, fA.yOffE, 4, 4 * wL, 4, 8, std::vector< int32 >( 8, 8 ) ) ^ wordsOf( fA )[ 2 * wL ] ) &
					                       wordsOf( fA )[ 2 * wL + 1 ] );
				  return float( sL ) * fA.activityFactorE;
			  } },
			{ "L04Cpt4x4", vbf_L04Cpt4x4Ftr_ID, []( vbf_WordFeature& fA, std::mt19937& ) { fA.xOffE = 1; fA.yOffE = 0; },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  int32 sL = 0;
				  for( int32 wL = 0; wL < fA.patchWidthE / 16; wL++ )
					  sL += planesSum( blocksRef( wA, fA.patchWidthE, fA.xOffE, fA.yOffE, 4, 4 * wL, 4, 8, std::vector< int32 >( 8, 8 ) ) ^ wordsOf( fA )[ 5 * wL ],
					                   wordsOf( fA ) + 5 * wL + 1, 4 );
				  return float( sL ) * fA.activityFactorE;
			  } },
			{ "L04Cpt6x6", vbf_L04Cpt6x6Ftr_ID, []( vbf_WordFeature& fA, std::mt19937& ) { fA.xOffE = 2; fA.yOffE = 1; },
			  []( const vbf_WordFeature& fA, const uint32* wA )
			  {
				  if( fA.patchWidthE < 6 ) return 0.0f;
				  // Half of the 36 pixels is 18, so a tie gives a set bit only in the block rows
				  // with limit 18. At most six groups are used, as each block row has six bits.
				  const uint32 bL = blocksRef( wA, fA.patchWidthE, fA.xOffE, fA.yOffE, 6, 0, std::min( fA.patchWidthE / 6, 6 ), 5, { 19, 18, 19, 18, 19 } );
				  return float( planesSum( bL ^ wordsOf( fA )[ 0 ], wordsOf( fA ) + 1, 4 ) ) * fA.activityFactorE;
			  } },
		};
	}
}

TEST_F( VbfFeaturesTest, TableWeightAndBlockLayoutsAgreeWithPerPixelReferences )
{
	std::mt19937 rngL( 23 );
	const struct Size
	{
		// Width 12 is too narrow for a compared word in the 4x4 block layouts, and heights 20 and
		// 8 give the table layouts 5 and 2 groups.
		int32 w, h;
	} sizesL[] = { { 16, 32 }, { 24, 20 }, { 12, 8 } };
	for( const FormedLayout& lL : formedLayouts() )
		for( const Size& sL : sizesL )
		{
			SCOPED_TRACE( std::string( lL.name ) + " " + std::to_string( sL.w ) + "x" + std::to_string( sL.h ) );
			ebs_ObjectPtr pL( ert_handOver( vbf_create( lL.id ) ) );
			vbf_WordFeature& fL = static_cast< vbf_WordFeature& >( *pL );
			fL.patchWidthE = sL.w;
			fL.patchHeightE = sL.h;
			fL.activityFactorE = 0.5f;
			// The fill must come before the data words: it sets the number of layers, and the
			// references read words for all of them.
			lL.fill( fL, rngL );
			// 4-bit lanes keep their thresholds at most 7
			for( int64 iL = 0; iL < fL.requiredWords(); iL++ ) fL.dataArrE.append( int32( rngL() & rngL() & 0x77777777u ) );
			if( fL.requiredTable() >= 0 )
			{
				ASSERT_EQ( fL.tableE.size(), fL.requiredTable() );
			}
			for( int32 tL = 0; tL < 40; tL++ )
			{
				std::vector< uint32 > wL = randomWords( rngL, sL.w );
				// dense blocks: some windows equal to the patterns
				if( tL % 4 == 0 )
					for( int32 cL = 0; cL < sL.w; cL++ ) wL[ size_t( cL ) ] = ~wL[ size_t( cL ) ] & rngL();
				ASSERT_FLOAT_EQ( fL.activity( wL.data() ), lL.reference( fL, wL.data() ) );
			}
			for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
			{
				const std::string textL = toText( fL, tL );
				ebs_ObjectPtr backL( ert_handOver( vbf_create( lL.id ) ) );
				esm_InMemStream inL( textL.data(), int64( textL.size() ), tL );
				backL->read( inL );
				EXPECT_EQ( toText( *backL, tL ), textL );
			}
			if( fL.requiredTable() > 0 )
			{
				// A table one entry short has to be refused. Only the presence of an error is
				// checked, not its text, and fL is not used for activities afterwards.
				fL.tableE.size( fL.tableE.size() - 1, true );
				const std::string badL = toText( fL );
				ebs_ObjectPtr refusedL( ert_handOver( vbf_create( lL.id ) ) );
				esm_InMemStream badInL( badL.data(), int64( badL.size() ), esm_IO_ASCII );
				EXPECT_NE( errorOf( [ & ] { refusedL->read( badInL ); } ), "" );
			}
		}
}

TEST_F( VbfFeaturesTest, CompactedBlocksAndOldTiledTables )
{
	// a 6 x 6 block of 18 set pixels is a 1 in the block rows of 18 (1, 3) and a 0 in those of 19 (0, 2, 4)
	vbf_L04Cpt6x6Ftr fL;
	fL.patchWidthE = 6;
	fL.patchHeightE = 30;
	fL.activityFactorE = 1.0f;
	for( int32 vL : { 0, 0, 0, 0, -1 } ) fL.dataArrE.append( vL ); // plane p0 counts every block bit
	std::vector< uint32 > wL( 7, 0 );
	// The first 18 steps fill three full rows of six columns in each 6 x 6 block, which is exactly
	// half of it.
	for( int32 kL = 0; kL < 5; kL++ )
		for( int32 iL = 0; iL < 18; iL++ ) wL[ size_t( iL % 6 ) ] |= 1u << ( 6 * kL + iL / 6 );
	EXPECT_FLOAT_EQ( fL.activity( wL.data() ), 2.0f );

	// 24 columns: six groups, one compared word; the last two groups are read only
	vbf_L01Cpt4x4Ftr cL;
	cL.patchWidthE = 24;
	cL.patchHeightE = 32;
	cL.activityFactorE = 1.0f;
	cL.dataArrE.append( 0 );
	cL.dataArrE.append( -1 );
	std::vector< uint32 > onesL( 25, 0 );
	for( int32 iL = 16; iL < 24; iL++ ) onesL[ size_t( iL ) ] = 0xffffffffu;
	// The mask covers all 32 block bits and the pattern is 0, so the score is the number of set
	// blocks among groups 0 to 3. Columns 16 to 23 belong to groups 4 and 5.
	EXPECT_FLOAT_EQ( cL.activity( onesL.data() ), 0.0f );
	// Two columns of four rows are 8 of 16 pixels, just enough for a set bit, and this happens in
	// all eight block rows.
	onesL[ 0 ] = onesL[ 1 ] = 0xffffffffu; // half of each block of group 0
	EXPECT_FLOAT_EQ( cL.activity( onesL.data() ), 8.0f );

	// version 1.00 of the tiled table feature: patterns and thresholds in two arrays
	std::mt19937 rngL( 4 );
	vbf_I04Tld2x4Ftr tL;
	tL.patchWidthE = 16;
	tL.patchHeightE = 16;
	tL.activityFactorE = 0.25f;
	ebs_IntArr ptnL, thrL;
	// Width 16 makes two steps of four tile columns, eight in all. Each has two pattern words and
	// one threshold word, and the table needs 2 * 128 entries.
	for( int32 iL = 0; iL < 16; iL++ ) ptnL.append( int32( rngL() ) );
	for( int32 iL = 0; iL < 8; iL++ ) thrL.append( int32( rngL() & 0x77777777u ) );
	for( int32 iL = 0; iL < 256; iL++ ) tL.tableE.append( int16( iL % 13 ) );
	std::string oldL = "vbf_I04Tld2x4Ftr\n1.00\npatch width = 16\npatch height = 16\nptn arr = " + toText( ptnL ) + "\nthr arr = " + toText( thrL ) +
	                   "\ntable = " + toText( tL.tableE ) + "\nactivity factor = 0.25\n";
	const std::string headL = toText( tL );
	// The header comes from a current text up to its version number and the rest from the
	// hand-written one, so the class line need not match by hand.
	oldL = headL.substr( 0, headL.find( "1.01" ) ) + oldL.substr( oldL.find( "1.00" ) );
	vbf_I04Tld2x4Ftr readL;
	esm_InMemStream inL( oldL.data(), int64( oldL.size() ), esm_IO_ASCII );
	ASSERT_EQ( errorOf( [ & ] { readL.read( inL ); } ), "" );
	// Reading must merge the two old arrays into the current order of pattern, pattern, threshold
	// for each tile column.
	for( int32 tileL = 0; tileL < 8; tileL++ )
	{
		tL.dataArrE.append( ptnL[ 2 * tileL ] );
		tL.dataArrE.append( ptnL[ 2 * tileL + 1 ] );
		tL.dataArrE.append( thrL[ tileL ] );
	}
	EXPECT_EQ( toText( readL ), toText( tL ) );
}

TEST_F( VbfFeaturesTest, DenseTwoByFourRespondsUpToSevenMinusItsThreshold )
{
	vbf_L04Dns2x4Ftr fL;
	// Width 2 leaves a single column position, so the 16 words are the whole feature.
	fL.patchWidthE = 2;
	fL.patchHeightE = 32;
	fL.activityFactorE = 1.0f;
	for( int32 iL = 0; iL < 16; iL++ ) fL.dataArrE.append( 0 );
	fL.dataArrE[ 15 ] = 1; // plane p0 counts row position 0 only
	// Entry n sets n of the eight pixels in the first four rows of two columns. Against an
	// all-zero pattern that is exactly n mismatches at row position 0.
	const uint32 fillL[ 9 ][ 2 ] = { { 0, 0 }, { 1, 0 }, { 3, 0 }, { 7, 0 }, { 15, 0 }, { 15, 1 }, { 15, 3 }, { 15, 7 }, { 15, 15 } };
	for( int32 tL = 0; tL <= 7; tL++ )
		for( int32 nL = 0; nL <= 8; nL++ )
		{
			// The lowest four bits of word 8 are the threshold of row position 0; the other
			// positions keep 0 but have no weight.
			fL.dataArrE[ 8 ] = tL;
			const uint32 windowL[ 3 ] = { fillL[ nL ][ 0 ], fillL[ nL ][ 1 ], 0 };
			// A response needs n + t < 8: with t = 3, four mismatches still respond and five do
			// not.
			EXPECT_FLOAT_EQ( fL.activity( windowL ), nL <= 7 - tL ? 1.0f : 0.0f ) << "t " << tL << " n " << nL;
		}
	// patch height 32: row positions 0..28 count, and the 29-bit valid mask is the same cut
	for( int32 iL = 0; iL < 16; iL++ ) fL.dataArrE[ iL ] = 0;
	// Now the lowest plane gives weight 1 to every row position, so the score is the number of
	// positions that respond.
	fL.dataArrE[ 15 ] = -1;
	const uint32 zerosL[ 3 ] = { 0, 0, 0 };
	EXPECT_FLOAT_EQ( fL.activity( zerosL ), 29.0f );
	// below 4 rows the layout has no row position; reading refuses it
	fL.patchHeightE = 3;
	// Writing the feature raises no error; the patch size is checked when it is read.
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_L04Dns2x4Ftr >( toText( fL ) ); } ).find( "invalid patch size" ), std::string::npos );
}

TEST_F( VbfFeaturesTest, ReadingRefusesArraysThatDoNotFitThePatch )
{
	vbf_FullFeature fullL;
	fullL.patchWidthE = 2;
	fullL.patchHeightE = 8;
	// One stage over two columns needs two words, mask and pattern, for each column.
	fullL.mpArrE.size( 4 );
	fullL.mpArrE.fill( 0 );
	fullL.thrArrE.append( 1 );
	fullL.ffcArrE.append( 1.0f );
	// The fitting form is read first, so that the refusal below can only come from the changed
	// width, which would need six words.
	EXPECT_EQ( errorOf( [ & ] { fromData< vbf_FullFeature >( toText( fullL ) ); } ), "" );
	fullL.patchWidthE = 3;
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_FullFeature >( toText( fullL ) ); } ).find( "do not fit" ), std::string::npos );

	vbf_Loose2x4Feature looseL;
	looseL.patchWidthE = 4;
	looseL.patchHeightE = 8;
	// Column 2 with shift 0, pattern 0 and factor 1. The feature reads columns 2 and 3, the last
	// two of the patch.
	for( int16 vL : { int16( 2 ), int16( 0 ), int16( 1 ) } ) looseL.dataE.append( vL );
	EXPECT_EQ( errorOf( [ & ] { fromData< vbf_Loose2x4Feature >( toText( looseL, esm_IO_BINARY ), esm_IO_BINARY ); } ), "" );
	looseL.dataE[ 0 ] = 3; // its second column would be column 4
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_Loose2x4Feature >( toText( looseL, esm_IO_BINARY ), esm_IO_BINARY ); } ).find( "does not fit" ), std::string::npos );

	vbf_Cascade cL = cascadeOf( { 1.0f }, { 0.0f } );
	cL.thrArrE.append( 2.0f );
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_Cascade >( toText( cL ) ); } ).find( "2 thresholds for 1 stages" ), std::string::npos );
	vbf_Cascade notL;
	// The array takes any object, so the class of a stage is checked only at reading.
	notL.featureArrE.append() = vbf_BitParam();
	notL.thrArrE.append( 0.0f );
	EXPECT_NE( errorOf( [ & ] { fromData< vbf_Cascade >( toText( notL ) ); } ).find( "must inherit vbf_Feature" ), std::string::npos );
}

TEST_F( VbfFeaturesTest, FactoryAndAssignment )
{
	// vbf_create hands over ownership, so the result is deleted in case no error is raised.
	EXPECT_NE( errorOf( [] { delete vbf_create( vbf_Feature_ID ); } ).find( "creation of class 'vbf_Feature' is disabled or not implemented" ), std::string::npos );
	// The message prints the id in decimal: 0x416000 is 4284416, and 40 more make 4284456.
	EXPECT_NE( errorOf( [] { delete vbf_create( 0x416000 + 40 ); } ).find( "cannot create class of type number '4284456' class is not registred" ), std::string::npos );
	vbf_Cascade cL;
	// The cast selects the assignment from ebs_Object, which compares the classes at run time.
	const std::string msgL = errorOf( [ & ] { cL = static_cast< const ebs_Object& >( vbf_Sequence() ); } );
	EXPECT_NE( msgL.find( "ebs_Object& vbf_Cascade::operator=( const ebs_Object& objectA ) : cannot convert class 'vbf_Sequence&' into 'vbf_Cascade&'" ), std::string::npos ) << msgL;
	vbf_L04Dns2x4Ftr dL;
	// Both classes are word features, but a common base is not enough: assignment requires the
	// same class.
	const std::string msg2L = errorOf( [ & ] { dL = static_cast< const ebs_Object& >( vbf_L01Dns2x4Ftr() ); } );
	EXPECT_NE( msg2L.find( "ebs_Object& vbf_L04Dns2x4Ftr::operator=( const ebs_Object& objectA ) : cannot convert class" ), std::string::npos ) << msg2L;
	EXPECT_TRUE( vbf_FullFeature() == static_cast< const ebs_Object& >( vbf_CoverFeature() ) );
}
