// Cues of weighted components with a logistic score, the relator that offsets and scales an
// inner similarity, the toolkit relator that forwards to an inner relator, and bit-vector
// templates made from component cues of bits.

#include <cmath>
#include <string>
#include <vector>

#include "ebs_Arrays.h"
#include "ets_FloatVec.h"
#include "vfh_BitCues.h"
#include "vfh_Fermi.h"
#include "vfh_Init.h"
#include "vfr_Init.h"
#include "vfr_Relators.h"
#include "recog_values.h"
#include "vision_test_util.h"

using namespace vision_test;
using recog_values::vec;
using recog_values::floats;

namespace
{
	// The library is initialised once for the whole suite, before its first test, and not again
	// for every test.
	class SivRelatorTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { vfh_init(); }
	};

	/** components e_k scaled by sA in R^3 (k = 0, 1, 2, ...), weights 1 */
	vfr_SivCue unitCue( int32 nA, float sA, int32 idA = 4 )
	{
		vfr_SivCue cL;
		cL.idE = idA;
		// The weight array is sized in advance while the components are appended one by one; both
		// end at nA, as sim() refuses a cue whose counts differ.
		cL.wgtArrE.size( nA );
		for( int32 iL = 0; iL < nA; iL++ )
		{
			ets_FloatVec vL = vec( { 0, 0, 0 } );
			// Component k of two such cues points along the same axis, so their product is simply
			// the product of the two scales. This keeps the expected sums easy to work out by
			// hand.
			vL[ iL % 3 ] = sA;
			cL.vecArrE.append() = static_cast< const ebs_Object& >( vL );
			cL.wgtArrE[ iL ] = 1.0f;
		}
		return cL;
	}

	// Positive values become set bits and negative ones cleared bits, with the first value in the
	// lowest bit: { 1, -1, 1 } gives 0b101.
	vfh_BitCue bits( std::initializer_list< float > valuesA )
	{
		vfh_BitCue cL;
		cL.assign( floats( valuesA ) );
		return cL;
	}
}

TEST_F( SivRelatorTest, WeightedComponentsThroughTheLogisticFunction )
{
	// one component of unit length against one of length 0.5: sum 0.5 -> fermi( 0 ) = 0.5
	vfr_SivCue aL = unitCue( 1, 1.0f );
	vfr_SivCue bL = unitCue( 1, 0.5f );
	// The score is fermi( ( weighted sum - centre ) * factor ), with centre 0.5 and factor 4 in a
	// fresh cue. At the centre the result is exactly 0.5, so no tolerance is needed.
	EXPECT_EQ( aL.sim( bL ), 0.5f );
	bL = unitCue( 1, 3.5f );
	// The sum 3.5 gives ( 3.5 - 0.5 ) * 4 = 12. Beyond the range covered by the pieces the
	// function returns a fixed value just below 1.
	EXPECT_EQ( aL.sim( bL ), 0.99999f ) << "x = 12 lies above the pieces";

	// 3 against 5 components compare 3; weights 0.5, 1, 2
	vfr_SivCue threeL = unitCue( 3, 1.0f );
	threeL.wgtArrE = floats( { 0.5f, 1.0f, 2.0f } );
	const vfr_SivCue fiveL = unitCue( 5, 0.25f );
	// The weights come from the cue on the left: 0.25 * ( 0.5 + 1 + 2 ) = 0.875, so the argument
	// is 1.5. The weights of 1 in fiveL would give a sum of only 0.75.
	EXPECT_FLOAT_EQ( threeL.sim( fiveL ), vfh_fermi( ( 0.25f * 3.5f - 0.5f ) * 4.0f ) );
	ebs_FloatArr simsL;
	threeL.simArr( fiveL, simsL );
	EXPECT_EQ( simsL.size(), 3 );
	EXPECT_EQ( simsL[ 2 ], 0.25f ) << "unweighted";
	// Without components the score is a plain 0 on either side; it does not run through the
	// logistic function, which would give more than 0 for an empty sum.
	EXPECT_EQ( unitCue( 0, 1.0f ).sim( fiveL ), 0.0f );
	EXPECT_EQ( fiveL.sim( unitCue( 0, 1.0f ) ), 0.0f );

	// a shorter component on the other side is read over the common length only
	vfr_SivCue shortL = unitCue( 1, 1.0f );
	// The component has one element against three, so only the first elements are multiplied,
	// giving 1 * 1 = 1 and the argument 2.
	shortL.vecArrE[ 0 ] = static_cast< const ebs_Object& >( vec( { 1.0f } ) );
	EXPECT_EQ( aL.sim( shortL ), vfh_fermi( ( 1.0f - 0.5f ) * 4.0f ) );

	const std::string sigL = "float vfr_SivCue::sim( const evc_Cue& cueA ) const:\n";
	// Cues made by unitCue() have id 4 unless told otherwise; ids 4 and 5 cannot be compared.
	EXPECT_NE( errorOf( [ & ] { aL.sim( unitCue( 1, 1.0f, 5 ) ); } ).find( sigL + "cue id mismatch" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { aL.sim( vfh_BitCue() ); } ).find( sigL + "incorrect cueA (vfh_BitCue); must be vfr_SivCue" ), std::string::npos );
	vfr_SivCue fewWeightsL = unitCue( 3, 1.0f );
	fewWeightsL.wgtArrE.size( 2 );
	EXPECT_NE( errorOf( [ & ] { fewWeightsL.sim( fiveL ); } ).find( "2 weights for 3 components" ), std::string::npos );

	// components that are cues themselves and compact vectors
	vfr_SivCue bitsL;
	bitsL.idE = 4;
	bitsL.wgtArrE = floats( { 1.0f } );
	bitsL.vecArrE.append() = static_cast< const ebs_Object& >( bits( { 1, 1, -1, -1 } ) );
	vfr_SivCue bits2L = bitsL;
	bits2L.vecArrE[ 0 ] = static_cast< const ebs_Object& >( bits( { 1, -1, -1, -1 } ) );
	// Components that are cues contribute their own similarity. The two patterns agree in three of
	// four bits, which gives 0.75.
	EXPECT_EQ( bitsL.sim( bits2L ), vfh_fermi( ( 0.75f - 0.5f ) * 4.0f ) );
	vfr_SivCue compactL;
	compactL.idE = 4;
	compactL.wgtArrE = floats( { 1.0f } );
	compactL.vecArrE.append() = static_cast< const ebs_Object& >( ets_CompactVec( vec( { 0.5f, 0.5f } ), 16 ) );
	// The product 0.25 + 0.25 lands on the centre 0.5. The tolerance allows for the rounding of
	// values stored in compact form.
	EXPECT_NEAR( compactL.sim( compactL ), vfh_fermi( ( 0.5f - 0.5f ) * 4.0f ), 1e-3f );
	// compact components multiply their codes exactly and scale once: the same value as the
	// vectors' own product, not a float sum of the decoded values
	ets_FloatVec longL( 3000 ), long2L( 3000 );
	for( int32 iL = 0; iL < 3000; iL++ )
	{
		longL[ iL ] = std::sin( 0.37f * float( iL ) );
		long2L[ iL ] = std::cos( 0.11f * float( iL ) + 0.5f );
	}
	// The two vectors are compacted with different settings, 16 and 12, so a mixed pair has to
	// work too.
	const ets_CompactVec c1L( longL, 16 ), c2L( long2L, 12 );
	vfr_SivCue long1CueL = compactL, long2CueL = compactL;
	long1CueL.vecArrE[ 0 ] = static_cast< const ebs_Object& >( c1L );
	long2CueL.vecArrE[ 0 ] = static_cast< const ebs_Object& >( c2L );
	long1CueL.simArr( long2CueL, simsL );
	ASSERT_EQ( simsL.size(), 1 );
	// The comparison is exact on purpose: a sum over decoded floats could differ in the last
	// digits and would fail here.
	EXPECT_EQ( simsL[ 0 ], c1L * c2L );
	// Compact vectors of length 2 and 3 are refused, unlike the plain vectors above, which are
	// read over their common length.
	long2CueL.vecArrE[ 0 ] = static_cast< const ebs_Object& >( ets_CompactVec( vec( { 0.5f, 0.5f, 0.5f } ), 16 ) );
	EXPECT_NE( errorOf( [ & ] { compactL.sim( long2CueL ); } ).find( "Vectors have different size" ), std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const vfr_SivCue backL = fromData< vfr_SivCue >( toText( threeL, typeL ), typeL );
		EXPECT_EQ( backL.idE, 4 );
		// The score of 3 against 5 components depends on the uneven weights, so it would change if
		// they were lost on the way.
		EXPECT_FLOAT_EQ( backL.sim( fiveL ), threeL.sim( fiveL ) );
	}
}

TEST_F( SivRelatorTest, ScalarMapAndToolkitRelators )
{
	const vfr_SivCue aL = unitCue( 1, 1.0f ), bL = unitCue( 1, 0.75f );
	vfr_ScalarMapRelator relL;
	relL.simOffsetE = 0.5f;
	relL.simFactorE = 2.0f;
	// Without an inner relator the cues are compared directly. The offset is added before the
	// factor is applied, and the result is not limited to 1: the cues score above 0.5, so the
	// value exceeds 2.
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), ( aL.sim( bL ) + 0.5f ) * 2.0f ) << "the cues' own similarity";
	vfr_ScalarMapRelator innerL;
	innerL.simOffsetE = 1.0f;
	relL.relatorE = static_cast< const ebs_Object& >( innerL );
	// The inner relator adds its offset 1 and keeps the factor 1; the outer one then adds 0.5 and
	// doubles the sum.
	EXPECT_FLOAT_EQ( relL.sim( aL, bL ), ( aL.sim( bL ) + 1.0f + 0.5f ) * 2.0f ) << "through the inner relator";

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( fromData< vfr_ScalarMapRelator >( toText( relL, typeL ), typeL ).sim( aL, bL ), relL.sim( aL, bL ) );
	// data of the first version: offset and factor keep the values of a fresh relator
	vfr_ScalarMapRelator plainL;
	plainL.simOffsetE = 0.25f;
	std::string oldL = toText( plainL );
	oldL.replace( oldL.find( "1.01" ), 4, "1.00" );
	// The older form ends before the offset and factor, so everything from there on is cut away
	// along with the changed version number.
	oldL.erase( oldL.find( "sim offset" ) );
	const vfr_ScalarMapRelator oldRelL = fromData< vfr_ScalarMapRelator >( oldL );
	// The 0.25 of plainL must not come back, since its entry was removed; the reader keeps the
	// defaults and does not fail on the absent entries.
	EXPECT_EQ( oldRelL.simOffsetE, 0.0f );
	EXPECT_EQ( oldRelL.simFactorE, 1.0f );

	vfr_SdkRelator sdkL;
	// Comparing needs an inner relator and raises an error without one, while the image stamp
	// below merely answers 0.
	EXPECT_NE( errorOf( [ & ] { sdkL.sim( aL, bL ); } ).find( "relator ref missing" ), std::string::npos );
	EXPECT_EQ( sdkL.imageStamp( aL ), 0u ) << "null-guarded operations answer 0";
	sdkL.relatorRefE = static_cast< const ebs_Object& >( relL );
	// The inner relator set here offers no clustering, so both queries answer null and callers
	// have to test for it.
	EXPECT_EQ( sdkL.clusterer(), nullptr );
	EXPECT_EQ( sdkL.clusterRelator(), nullptr );
	EXPECT_FLOAT_EQ( sdkL.sim( aL, bL ), relL.sim( aL, bL ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( fromData< vfr_SdkRelator >( toText( sdkL, typeL ), typeL ).sim( aL, bL ), relL.sim( aL, bL ) );
	// The toolkit relator cannot itself take over a relator of another class; such a relator has
	// to go in through relatorRefE, as above.
	EXPECT_NE( errorOf( [ & ] { sdkL = static_cast< const ebs_Object& >( relL ); } )
	               .find( "ebs_Object& vfr_SdkRelator::operator=( const ebs_Object& objectA ) : cannot convert class" ),
	           std::string::npos );
}

TEST_F( SivRelatorTest, BitVectorArrayFromComponentCues )
{
	vfr_SivCue sL;
	sL.idE = 2;
	// Centre and factor differ from the 0.5 and 4 of a fresh cue, so the checks below notice if
	// the conversion fails to carry them over.
	sL.fermiCenterE = 0.25f;
	sL.fermiFactorE = 8.0f;
	sL.wgtArrE = floats( { 0.5f, 1.5f } );
	sL.vecArrE.append() = static_cast< const ebs_Object& >( bits( { 1, -1, 1 } ) );
	sL.vecArrE.append() = static_cast< const ebs_Object& >( bits( { -1, 1, 1 } ) );
	vfh_BitVecArrCue cL;
	cL = static_cast< const ebs_Object& >( sL );
	// Two components of three bits each fit into one block apiece, which makes two data entries in
	// all.
	EXPECT_EQ( cL.sizeE, 2 );
	EXPECT_EQ( cL.subSizeE, 3 );
	EXPECT_EQ( cL.blockSizeE, 1 );
	EXPECT_EQ( cL.fermiCenterE, 0.25f );
	EXPECT_EQ( cL.fermiFactorE, 8.0f );
	ASSERT_EQ( cL.dataE.size(), 2 );
	EXPECT_EQ( cL.dataE[ 0 ], 0b101 );
	EXPECT_EQ( cL.dataE[ 1 ], 0b110 );
	// Compared with itself, each component scores 1, so the weighted sum is 0.5 + 1.5 = 2 and the
	// argument ( 2 - 0.25 ) * 8 = 14 on both sides.
	EXPECT_FLOAT_EQ( cL.sim( cL ), sL.sim( sL ) ) << "the same score as the component cues";

	const std::string sigL = "ebs_Object& vfh_BitVecArrCue::operator=( const ebs_Object& objectA ):\n";
	// A case holds its own copy of the cue, so sL serves as the starting point for several
	// variants that differ in one respect.
	struct Case { const char* what; vfr_SivCue cue; const char* message; };
	vfr_SivCue emptyL;
	vfr_SivCue weightsL = sL;
	weightsL.wgtArrE.size( 1 );
	vfr_SivCue foreignL = sL;
	foreignL.vecArrE[ 1 ] = static_cast< const ebs_Object& >( vec( { 1 } ) );
	vfr_SivCue sizeL = sL;
	sizeL.vecArrE[ 1 ] = static_cast< const ebs_Object& >( bits( { 1, 1 } ) );
	vfr_SivCue blockL = sL;
	vfh_BitCue wideL = bits( { 1, -1, 1 } );
	// The bit count still matches the first component, but the storage now has two blocks, so only
	// the block check can reject this cue.
	wideL.bitArrE.size( 2, true );
	blockL.vecArrE[ 1 ] = static_cast< const ebs_Object& >( wideL );
	const Case casesL[] = {
		{ "empty", emptyL, "objectA (vfr_SivCue) contains no cues" },
		{ "weights", weightsL, "objectA (vfr_SivCue) inconsistent weight array" },
		{ "foreign", foreignL, "objectA (vfr_SivCue) contains unhandled cues (vfh_BitCue expected)" },
		{ "size", sizeL, "objectA (vfr_SivCue) sub-cues have no uniform size" },
		{ "block", blockL, "objectA (vfr_SivCue) sub-cues have no uniform block size" },
	};
	for( const Case& caseL : casesL )
	{
		// The target starts as a copy of a filled cue. If the assignment cleared it before
		// checking its input, the two data entries would be gone afterwards.
		vfh_BitVecArrCue tL = cL;
		EXPECT_EQ( errorOf( [ & ] { tL = static_cast< const ebs_Object& >( caseL.cue ); } ), "ert_Error " + sigL + caseL.message ) << caseL.what;
		EXPECT_EQ( tL.dataE.size(), 2 ) << caseL.what << ": unchanged";
	}
}
