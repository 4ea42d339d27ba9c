// The quantiser (feature vector to quantum levels) and the relators of plain and exchange
// templates: weight preparation, the weighted correlation with early stop, normalisation,
// logistic map and image stamps, the array checks, the template diagnosis and the repair.

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_Scalars.h"
#include "vfh_Fermi.h"
#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vfh_Init.h"
#include "vqc_Quantizer.h"
#include "vqc_Relator.h"
#include "vqc_VecMaps.h"
#include "vqc_CueCreator.h"
#include "vfh_BitCues.h"
#include "vfr_Utilities.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "recog_fakes.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Runs the three init calls once, before the first test of the suite, so every test below
	// starts with them done and must not depend on the order in which the tests run.
	class QuantisedRelatorTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			vqc_init();
			vfh_init();
			rft_init();
		}
	};

	// The generator is built anew from the seed on each call, so equal arguments give equal
	// vectors and different seeds give unrelated ones. Tests rely on this when they quantise "the
	// same" vector twice. A length of 0 yields an empty vector.
	ets_FloatVec randomVec( int32 nA, uint32 seedA )
	{
		std::mt19937 genL( seedA );
		std::normal_distribution< float > distL( 0.0f, 1.0f );
		ets_FloatVec vL( nA );
		for( int32 iL = 0; iL < nA; iL++ ) vL[ iL ] = distL( genL );
		return vL;
	}

	/** a 4-bit quantiser of nA quanta over a vector of nA elements, uniform thresholds in [-2, 2] */
	vqc_Quantizer uniformQuantizer( int32 nA, int32 bitsA = 4 )
	{
		vqc_Quantizer qL;
		qL.qtmExpE = bitsA;
		// A quantum of b bits has 2^b levels and so 2^b - 1 thresholds; they lie one after
		// another, quantum by quantum. For 4 bits that is 15 per quantum.
		const int32 lL = ( 1 << bitsA ) - 1;
		qL.idxArrE.size( nA );
		qL.thrArrE.size( nA * lL );
		for( int32 kL = 0; kL < nA; kL++ )
		{
			qL.idxArrE[ kL ] = kL;
			// The end points are left out. With 4 bits the thresholds run from -1.75 to 1.75 in
			// steps of 0.25; tL = 7 gives -2 + 4 * 8 / 16 = 0, so a negative element lands in
			// levels 0 to 7 and the rest in 8 to 15.
			for( int32 tL = 0; tL < lL; tL++ ) qL.thrArrE[ kL * lL + tL ] = -2.0f + 4.0f * float( tL + 1 ) / float( lL + 1 );
		}
		return qL;
	}

	/** weights 0.5 + (k mod 7) / 4, quantum exponent bitsA, optionally a delta term */
	ebs_ObjectSet relatorData( int32 nA, int32 bitsA, const float* deltaA = nullptr )
	{
		// The set's keys are fixed: 0 holds the weights, 1 the quantum exponent, 2 the delta term.
		// Key 2 stays absent without deltaA, which is the state the "no delta" case of InitErrors
		// needs. The weights cycle through 0.5, 0.75 up to 2.0 with period 7, so they do not line
		// up with the 8 quanta of a word and a misplaced weight shows.
		ebs_FloatArr wL;
		wL.size( nA );
		for( int32 kL = 0; kL < nA; kL++ ) wL[ kL ] = 0.5f + float( kL % 7 ) / 4.0f;
		ebs_ObjectSet setL;
		setL.set( 0, wL );
		setL.set( 1, ebs_IntObj( bitsA ) );
		if( deltaA != nullptr ) setL.set( 2, ebs_FloatObj( *deltaA ) );
		return setL;
	}

	// Unbias exponent 1 keeps the raw weights, so a test can predict them. A test that changes a
	// public field afterwards has to pass the relator through its copy constructor again, as is
	// done here, before it compares.
	template< class RelA > RelA makeRelator( int32 nA, int32 bitsA = 4, float simFactorA = 1.0f )
	{
		RelA rL;
		rL.simFactorE = simFactorA;
		rL.unbiasExpE = 1.0f;
		rL.dataE = static_cast< const ebs_Object& >( relatorData( nA, bitsA ) );
		rL = RelA( rL ); // assignment prepares the weights
		return rL;
	}

	/** a quantised cue whose inv norm is set from the relator, as a cue creator sets it */
	vqc_Cue normedCue( const vqc_Relator& relA, const ets_FloatVec& vecA, int32 formatIdA = 3, uint32 stampA = 77 )
	{
		// The relator must hold as many weights as vecA has elements, or rawSim raises an error.
		// The inv norm is 1 / sqrt( raw ), so that raw * invNorm * invNorm is 1 when the cue meets
		// itself. A raw value at or near zero, or below it, is replaced by 1, which keeps the
		// square root and the division defined.
		vqc_Cue cL;
		uniformQuantizer( vecA.size() ).map( vecA, cL );
		cL.formatIdE = formatIdA;
		cL.imageStampE = stampA;
		const double rL = relA.rawSim( cL, cL );
		cL.invNormE = float( 1.0 / std::sqrt( rL <= 1e-20 ? 1.0 : rL ) );
		return cL;
	}

	std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		// Sizes here count 32-bit words, not bytes; the array form of sim takes the same unit,
		// while repair takes bytes.
		std::vector< uint32 > aL( size_t( cueA.exportSize() ) );
		cueA.exportArr( aL.data(), int32( aL.size() ) );
		return aL;
	}

	/** the exchange form of a plain cue, with its inv norm from the relator */
	vqc_AdvancedCue normedAdvanced( const vqc_AdvancedRelator& relA, const ets_FloatVec& vecA, float scoreA = 0.5f )
	{
		// The order matters: score first, then the raw self similarity, then the inv norm made
		// from it, and setupChecks last, so that the check words are made from the final contents.
		// A later change to a word would make the template fail its consistency test.
		vqc_Cue cL;
		uniformQuantizer( vecA.size() ).map( vecA, cL );
		cL.formatIdE = 3;
		vqc_AdvancedCue aL( cL );
		aL.score( scoreA );
		const double rL = relA.rawSim( aL, aL );
		aL.invNorm( float( 1.0 / std::sqrt( rL <= 1e-20 ? 1.0 : rL ) ) );
		aL.setupChecks();
		return aL;
	}

	/** the correlation of centred 4-bit quanta with per-quantum weights, quantum by quantum */
	double referenceRaw( const vqc_Cue& aA, const vqc_Cue& bA, const std::vector< float >& wA )
	{
		// 7.5 is the middle of the levels 0 to 15, so the sum is positive where both cues lie on
		// the same side. Levels 15 and 0 with weight 0.5 add 7.5 * -7.5 * 0.5 = -28.125. No level
		// sits at the centre, so each pair adds at least 0.25 times its weight in magnitude.
		double sL = 0.0;
		for( size_t kL = 0; kL < wA.size(); kL++ )
			sL += ( double( aA.quantum( int32( kL ) ) ) - 7.5 ) * ( double( bA.quantum( int32( kL ) ) ) - 7.5 ) * double( wA[ kL ] );
		return sL;
	}
}

// ---------------------------------------------------------------- quantiser

TEST_F( QuantisedRelatorTest, LevelsCountTheThresholdsAtOrBelow )
{
	vqc_Quantizer qL;
	qL.qtmExpE = 4;
	qL.idxArrE.size( 4 );
	qL.thrArrE.size( 60 );
	for( int32 kL = 0; kL < 4; kL++ )
	{
		// The index array is reversed, quantum k reading element 3 - k, so a quantiser that
		// ignored it would give the levels in the wrong order.
		qL.idxArrE[ kL ] = 3 - kL;
		for( int32 tL = 0; tL < 15; tL++ ) qL.thrArrE[ kL * 15 + tL ] = float( tL + 1 );
	}
	vqc_Cue cL;
	cL.formatIdE = 9;
	cL.invNormE = 0.5f;
	// The empty vector is accepted although the index array names elements 0 to 3; the cue still
	// takes its full shape of four quanta.
	qL.map( ets_FloatVec( randomVec( 0, 1 ) ), cL );
	EXPECT_EQ( cL.size(), 4 );
	EXPECT_EQ( cL.dataE[ 0 ], 0 ) << "an empty mapped vector gives zero levels";

	ets_FloatVec xL( 4 );
	// Through the reversed index these are quanta 0 to 3 in turn. 0.5 is below the first threshold
	// and gives 0; 7.0 equals the seventh threshold, which counts, and gives 7; 15.0 gives 15;
	// 100.0 passes all 15 thresholds and stays at 15.
	xL[ 3 ] = 0.5f;
	xL[ 2 ] = 7.0f;
	xL[ 1 ] = 15.0f;
	xL[ 0 ] = 100.0f;
	qL.map( xL, cL );
	EXPECT_EQ( cL.bits(), 4 );
	EXPECT_EQ( cL.packSize(), 8 );
	EXPECT_EQ( cL.dataE.size(), 1 );
	EXPECT_EQ( ( std::vector< uint32 >{ cL.quantum( 0 ), cL.quantum( 1 ), cL.quantum( 2 ), cL.quantum( 3 ) } ), ( std::vector< uint32 >{ 0, 7, 15, 15 } ) );
	// The levels 0, 7, 15, 15 take four bits each: 0 + ( 7 << 4 ) + ( 15 << 8 ) + ( 15 << 12 ) =
	// 0xFF70. The word has room for eight quanta, and the upper four places stay zero.
	EXPECT_EQ( uint32( cL.dataE[ 0 ] ), 0xFF70u ) << "quantum 0 in the low bits";
	EXPECT_EQ( cL.formatIdE, 9 );
	EXPECT_EQ( cL.invNormE, 0.5f ) << "format id and inv norm are the caller's";
}

TEST_F( QuantisedRelatorTest, PackingOfNineQuantaAndThreeBits )
{
	vqc_Cue cL;
	uniformQuantizer( 9 ).map( randomVec( 9, 4 ), cL );
	ASSERT_EQ( cL.dataE.size(), 2 );
	EXPECT_EQ( uint32( cL.dataE[ 1 ] ) >> 4, 0u ) << "the last word holds quantum 8 alone";
	EXPECT_EQ( uint32( cL.dataE[ 1 ] ) & 15u, cL.quantum( 8 ) );

	// Three bits go 10 times into a 32-bit word, since a quantum is not split across words. So 23
	// quanta need three words, and the top two bits of each word stay zero.
	uniformQuantizer( 23, 3 ).map( randomVec( 23, 5 ), cL );
	EXPECT_EQ( cL.packSize(), 10 );
	ASSERT_EQ( cL.dataE.size(), 3 );
	for( int32 iL = 0; iL < 3; iL++ ) EXPECT_EQ( uint32( cL.dataE[ iL ] ) >> 30, 0u );
}

TEST_F( QuantisedRelatorTest, LevelsAgainstOracle )
{
	const int32 nL = 64;
	for( int32 bitsL : { 2, 4, 5 } )
	{
		vqc_Quantizer qL = uniformQuantizer( nL, bitsL );
		const ets_FloatVec xL = randomVec( nL, uint32( bitsL ) );
		// some values exactly on a threshold
		ets_FloatVec inL = xL;
		// A value equal to a threshold must count it. Element 0 sits on the first threshold of
		// quantum 0 and gets level 1; element 1 sits on the third threshold of quantum 1 and gets
		// level 3. A strict comparison would give 0 and 2.
		inL[ 0 ] = qL.thrArrE[ 0 ];
		inL[ 1 ] = qL.thrArrE[ ( ( 1 << bitsL ) - 1 ) + 2 ];
		vqc_Cue cL;
		qL.map( inL, cL );
		TempDir dirL;
		std::ostringstream sL;
		// Nine significant digits bring a float back unchanged from decimal text. With the default
		// of six, the script could see a value on the other side of a threshold and disagree about
		// the level.
		sL.precision( 9 );
		const int32 lL = ( 1 << bitsL ) - 1;
		sL << bitsL << " " << nL << "\n";
		for( int32 kL = 0; kL < nL; kL++ )
		{
			// One row per quantum: the element, then its thresholds in ascending order. Element k
			// belongs to quantum k because uniformQuantizer uses the identity index.
			sL << inL[ kL ];
			for( int32 tL = 0; tL < lL; tL++ ) sL << " " << qL.thrArrE[ kL * lL + tL ];
			sL << "\n";
		}
		const std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_RECOG_TEST_DIR + "/quantiser_levels_oracle.py " + dirL.write( "levels.txt", sL.str() );
		std::vector< uint32 > expectL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		// popen succeeds even when the command itself cannot run; the script then delivers too few
		// numbers, which the size check below catches.
		ASSERT_NE( pipeL, nullptr );
		unsigned vL;
		while( fscanf( pipeL, "%u", &vL ) == 1 ) expectL.push_back( vL );
		pclose( pipeL );
		ASSERT_EQ( expectL.size(), size_t( nL ) ) << "python3 with numpy is needed";
		for( int32 kL = 0; kL < nL; kL++ ) EXPECT_EQ( cL.quantum( kL ), expectL[ size_t( kL ) ] ) << bitsL << " " << kL;
	}
}

// Each error case starts from a fresh quantiser with a single field spoilt, so the message found
// belongs to that field.
TEST_F( QuantisedRelatorTest, QuantiserErrorsAndStreams )
{
	vqc_Quantizer qL = uniformQuantizer( 8 );
	vqc_Cue cL;
	qL.thrArrE.size( 8 * 15 - 1 );
	EXPECT_NE( errorOf( [ & ] { qL.map( randomVec( 8, 1 ), cL ); } ).find( "void vqc_Quantizer::map( const ets_FloatVec& fVecA, vqc_Cue& cueA ) const:\nthrArrE has incorrect size" ),
	           std::string::npos );
	// A failed map does not leave the old cue in place: shape and zero levels are set before the
	// threshold size is tested. A caller must not go on using the cue's former content after an
	// error.
	EXPECT_EQ( cL.size(), 8 ) << "the cue has its new shape";
	EXPECT_EQ( cL.dataE[ 0 ], 0 );

	qL = uniformQuantizer( 8 );
	// The vector has elements 0 to 7, so 8 is the first index outside it.
	qL.idxArrE[ 5 ] = 8;
	EXPECT_NE( errorOf( [ & ] { qL.map( randomVec( 8, 1 ), cL ); } ).find( "lies outside the mapped vector" ), std::string::npos );
	qL = uniformQuantizer( 8 );
	qL.qtmExpE = 0;
	EXPECT_NE( errorOf( [ & ] { qL.map( randomVec( 8, 1 ), cL ); } ).find( "qtm exp (0) out of range" ), std::string::npos );

	// the vector map runs first: a sub vector of the last 8 of 12 elements
	qL = uniformQuantizer( 8 );
	// Index 0 of the quantiser now means element 4 of the input. The expected cue is made by
	// quantising a hand-copied tail with a quantiser that has no map.
	vqc_SubVecMap subL;
	subL.offsE = 4;
	qL.vecMapE = static_cast< const ebs_Object& >( subL );
	const ets_FloatVec vL = randomVec( 12, 2 );
	ets_FloatVec tailL( 8 );
	for( int32 iL = 0; iL < 8; iL++ ) tailL[ iL ] = vL[ 4 + iL ];
	vqc_Cue directL;
	uniformQuantizer( 8 ).map( tailL, directL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		// The quantiser that is read back must bring its vector map along: without it, indices 0
		// to 7 would pick the first eight of the twelve elements.
		vqc_Quantizer backL = fromData< vqc_Quantizer >( toText( qL, typeL ), typeL );
		backL.map( vL, cL );
		EXPECT_EQ( cL.dataE[ 0 ], directL.dataE[ 0 ] );
	}
	std::string textL = toText( qL );
	const size_t atL = textL.find( "qtm exp = 4" );
	ASSERT_NE( atL, std::string::npos );
	// The 11 characters of "qtm exp = 4" are swapped for a value beyond the range, which shows
	// that reading checks the exponent itself and does not leave it to the next map call.
	textL.replace( atL, 11, "qtm exp = 32" );
	EXPECT_NE( errorOf( [ & ] { fromData< vqc_Quantizer >( textL ); } ).find( "qtm exp (32) out of range" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { qL = static_cast< const ebs_Object& >( subL ); } )
	               .find( "ebs_Object& vqc_Quantizer::operator=( const ebs_Object& objectA ) : cannot convert class" ),
	           std::string::npos );
}

// ---------------------------------------------------------------- weights

TEST_F( QuantisedRelatorTest, UnbiasKeepsTheMeanAndGroupsUseFirstWeights )
{
	// 32 quanta of 4 bits fill four words. With the group fraction at its default all four are
	// leading words, that is, words whose quanta each have their own weight.
	vqc_Relator plainL = makeRelator< vqc_Relator >( 32 );
	std::vector< float > rawWL( 32 );
	for( int32 kL = 0; kL < 32; kL++ ) rawWL[ size_t( kL ) ] = 0.5f + float( kL % 7 ) / 4.0f;
	for( size_t kL = 0; kL < 32; kL++ ) EXPECT_FLOAT_EQ( plainL.weights()[ kL ], rawWL[ kL ] ) << "unbias exp 1 changes nothing";
	EXPECT_EQ( plainL.leadingWords(), 4 );

	// With unbias exponent 0 every weight becomes the mean of the raw ones, here 38.5 / 32 =
	// 1.203125, so the total weight is kept while the differences vanish.
	double meanL = 0.0;
	for( float wL : rawWL ) meanL += wL;
	meanL /= 32.0;
	vqc_Relator flatL;
	flatL.unbiasExpE = 0.0f;
	flatL.dataE = static_cast< const ebs_Object& >( relatorData( 32, 4 ) );
	flatL = vqc_Relator( flatL );
	for( float wL : flatL.weights() ) EXPECT_FLOAT_EQ( wL, float( meanL ) );

	// This starts from the relator with flattened weights. Getting the raw values back shows that
	// preparation starts from dataE and not from the weights prepared before.
	vqc_Relator sameL = flatL;
	sameL.unbiasExpE = 1.0f;
	sameL = vqc_Relator( sameL );
	for( size_t kL = 0; kL < 32; kL++ ) EXPECT_FLOAT_EQ( sameL.weights()[ kL ], rawWL[ kL ] );

	vqc_Relator groupL = sameL;
	// At group fraction 1 no word keeps separate weights; one weight serves its eight quanta.
	// Quanta 0, 8, 16 and 24 carry 0.5, 0.75, 1.0 and 1.25.
	groupL.groupFractionE = 1.0f;
	groupL = vqc_Relator( groupL );
	EXPECT_EQ( groupL.leadingWords(), 0 );
	ASSERT_EQ( groupL.weights().size(), 4u );
	for( size_t iL = 0; iL < 4; iL++ ) EXPECT_FLOAT_EQ( groupL.weights()[ iL ], rawWL[ 8 * iL ] ) << "the first weight of each word";

	groupL.groupFractionE = 0.3f;
	groupL = vqc_Relator( groupL );
	EXPECT_EQ( groupL.leadingWords(), 2 ) << "trunc( 4 * 0.7 )";
	// Two leading words with eight weights each, then one weight for each of the two remaining
	// words: 18 in total.
	EXPECT_EQ( groupL.weights().size(), size_t( 8 * 2 + 2 ) );
}

TEST_F( QuantisedRelatorTest, InitErrors )
{
	// The cases hold pointers to the sets declared below, which therefore have to live until the
	// loop ends.
	struct Case { const char* what; ebs_Object* data; bool delta; const char* expect; };
	ebs_ObjectSet noWeightsL;
	noWeightsL.set( 1, ebs_IntObj( 4 ) );
	ebs_ObjectSet noExpL;
	noExpL.set( 0, ebs_FloatArr() );
	ebs_ObjectSet fullL = relatorData( 16, 4 );
	ebs_IntArr notSetL;
	const Case casesL[] = {
		{ "not a set", &notSetL, false, "void dqc_Relator::init() const:\ndataE must be ebs_ObjectSet" },
		{ "no weights", &noWeightsL, false, "void dqc_Relator::init() const:\nweight array missing" },
		{ "no exponent", &noExpL, false, "void dqc_Relator::init() const:\nquantum exponent missing" },
		{ "no delta", &fullL, true, "void dqc_Relator::init() const:\ndelta term missing" },
	};
	for( const Case& cL : casesL )
	{
		vqc_Relator rL;
		rL.dataE = static_cast< const ebs_Object& >( *cL.data );
		rL.applyInternalDeltaE = cL.delta;
		// Filling the fields raises nothing, even with unusable data; the copy runs the
		// preparation and reports the fault. That is why the copy stands inside the lambda and the
		// assignments do not.
		EXPECT_NE( errorOf( [ & ] { vqc_Relator copyL( rL ); } ).find( cL.expect ), std::string::npos ) << cL.what;
	}
	vqc_AdvancedRelator aL;
	// The plain relator takes 3-bit quanta, the exchange relator takes 4-bit ones alone, so the
	// same kind of data fails here.
	aL.dataE = static_cast< const ebs_Object& >( relatorData( 16, 3 ) );
	EXPECT_NE( errorOf( [ & ] { vqc_AdvancedRelator copyL( aL ); } ).find( "void vqc_AdvancedRelator::init():\nquantum exponent '3' must be 4" ),
	           std::string::npos );
	vqc_Relator threeL;
	threeL.dataE = static_cast< const ebs_Object& >( relatorData( 30, 3 ) );
	threeL.groupFractionE = 0.5f;
	EXPECT_NE( errorOf( [ & ] { vqc_Relator copyL( threeL ); } ).find( "allows no group fraction" ), std::string::npos )
		<< "reduced weights exist only for 4-bit quanta";
	vqc_Relator emptyL;
	EXPECT_NE( errorOf( [ & ] { emptyL.sim( vqc_Cue(), vqc_Cue() ); } ).find( "relator was not initialized" ), std::string::npos );
}

// ---------------------------------------------------------------- raw and normalised similarity

TEST_F( QuantisedRelatorTest, RawSimilarityAgainstQuantumByQuantumSum )
{
	const float deltaL = 0.75f;
	vqc_Relator rL;
	rL.applyInternalDeltaE = true;
	rL.dataE = static_cast< const ebs_Object& >( relatorData( 256, 4, &deltaL ) );
	rL = vqc_Relator( rL );
	vqc_Cue aL, bL;
	uniformQuantizer( 256 ).map( randomVec( 256, 11 ), aL );
	uniformQuantizer( 256 ).map( randomVec( 256, 12 ), bL );
	// The delta term is added once to the whole sum, not per quantum. The reference uses the
	// prepared weights, so the check holds whatever unbias exponent is set; the tolerance covers
	// float against double rounding.
	EXPECT_NEAR( rL.rawSim( aL, bL ), deltaL + referenceRaw( aL, bL, rL.weights() ), 1e-3 );

	// three bits: centre 3.5 and no factor 0.25
	vqc_Relator r3L = makeRelator< vqc_Relator >( 30, 3 );
	vqc_Cue a3L, b3L;
	uniformQuantizer( 30, 3 ).map( randomVec( 30, 13 ), a3L );
	uniformQuantizer( 30, 3 ).map( randomVec( 30, 14 ), b3L );
	double refL = 0.0;
	for( int32 kL = 0; kL < 30; kL++ ) refL += ( double( a3L.quantum( kL ) ) - 3.5 ) * ( double( b3L.quantum( kL ) ) - 3.5 ) * r3L.weights()[ size_t( kL ) ];
	EXPECT_NEAR( r3L.rawSim( a3L, b3L ), refL, 1e-3 );

	vqc_Cue shortL;
	uniformQuantizer( 128 ).map( randomVec( 128, 1 ), shortL );
	EXPECT_NE( errorOf( [ & ] { rL.rawSim( aL, shortL ); } ).find( "Cues differ in size" ), std::string::npos )
		<< "a template shorter than the weights is not read past its end";
}

// Stage thresholds are compared with the running sum, and a stop returns that partial sum as the
// result. The expected values are therefore sums over the first words.
TEST_F( QuantisedRelatorTest, EarlyStopLeavesAfterTheFirstStage )
{
	vqc_Relator rL;
	rL.simFactorE = 1.0f;
	rL.groupFractionE = 1.0f;
	rL.dataE = static_cast< const ebs_Object& >( relatorData( 256, 4 ) );
	rL = vqc_Relator( rL );
	const int32 wordsL = 32;
	// a and its complement: every product is negative, the sum falls from the first word on
	vqc_Cue aL;
	uniformQuantizer( 256 ).map( randomVec( 256, 21 ), aL );
	vqc_Cue bL = aL;
	// Inverting the bits turns level q into 15 - q, so the centred value changes sign: 12 becomes
	// 3, 4.5 becomes -4.5, product -20.25. Every product is at most -0.25.
	for( int32 iL = 0; iL < bL.dataE.size(); iL++ ) bL.dataE[ iL ] = int32( ~uint32( aL.dataE[ iL ] ) );
	// The expected sum over the first endA words, with one weight for the eight quanta of a word
	// because the group fraction is 1.
	auto partL = [ & ]( int32 endA )
	{
		double sL = 0.0;
		for( int32 iL = 0; iL < endA; iL++ )
			for( int32 jL = 0; jL < 8; jL++ )
				sL += ( double( aL.quantum( 8 * iL + jL ) ) - 7.5 ) * ( double( bL.quantum( 8 * iL + jL ) ) - 7.5 ) * rL.weights()[ size_t( iL ) ];
		return sL;
	};
	const double fullL = partL( wordsL );
	EXPECT_NEAR( rL.rawSim( aL, bL ), fullL, 1e-2 ) << "no stages";

	// stages at W/4 and W/2 words; the first threshold stops after 8 words
	rL.trmThrArrE.size( 2 );
	// After 32 / 4 = 8 words the sum is already negative and thus below 0, so the correlation ends
	// there. The second threshold is so low that it could not be the cause of a stop.
	rL.trmThrArrE[ 0 ] = 0.0f;
	rL.trmThrArrE[ 1 ] = -1e30f;
	rL = vqc_Relator( rL );
	EXPECT_NEAR( rL.rawSim( aL, bL ), partL( wordsL / 4 ), 1e-2 );
	// thresholds that pass: the complete sum
	rL.trmThrArrE[ 0 ] = -1e30f;
	rL = vqc_Relator( rL );
	EXPECT_NEAR( rL.rawSim( aL, bL ), fullL, 1e-2 );
	// For the cue against itself the products are squares, so the sum rises and passes both
	// stages. partL( 0 ) adds 0.
	EXPECT_NEAR( rL.rawSim( aL, aL ), partL( 0 ) + [ & ] {
		double sL = 0.0;
		for( int32 kL = 0; kL < 256; kL++ ) sL += ( double( aL.quantum( kL ) ) - 7.5 ) * ( double( aL.quantum( kL ) ) - 7.5 ) * rL.weights()[ size_t( kL / 8 ) ];
		return sL;
	}(), 1e-2 );
}

TEST_F( QuantisedRelatorTest, SelfComparisonNormalisesToOne )
{
	vqc_Relator rL = makeRelator< vqc_Relator >( 256, 4, 1.0f );
	const vqc_Cue aL = normedCue( rL, randomVec( 256, 31 ) );
	EXPECT_NEAR( rL.sim( aL, aL ), 1.0f, 1e-5f );
	const std::vector< uint32 > arrL = exported( aL );
	// Words exported from the cue must give the same similarity as the object, so the inv norm
	// travels with the template.
	EXPECT_NEAR( rL.sim( arrL.data(), int32( arrL.size() ), arrL.data(), int32( arrL.size() ) ), 1.0f, 1e-5f );
	const vqc_Cue bL = normedCue( rL, randomVec( 256, 32 ) );
	EXPECT_LT( std::fabs( rL.sim( aL, bL ) ), 0.5f ) << "independent vectors";

	rL.simDeltaE = 0.25f;
	rL.simFactorE = 2.0f;
	rL = vqc_Relator( rL );
	// The score is sim delta + sim factor * normalised correlation, 0.25 + 2 * 1 = 2.25. Code that
	// reads scores from a relator without the logistic map cannot assume the range 0 to 1.
	EXPECT_NEAR( rL.sim( aL, aL ), 2.25f, 1e-5f ) << "sim delta + sim factor";
	EXPECT_NEAR( rL.sim( arrL.data(), int32( arrL.size() ), arrL.data(), int32( arrL.size() ) ), 2.25f, 1e-5f ) << "unclamped without logistic map";
}

// The object form and the array form treat equal image stamps differently. With factor 0.5, the
// objects reduce a mapped score of 0.5 to 0.25 but leave 0.9933 alone, as it lies above the stamp
// threshold; the arrays halve both, giving about 0.4967 for the high one.
TEST_F( QuantisedRelatorTest, LogisticMapAndImageStamps )
{
	vqc_Relator rL = makeRelator< vqc_Relator >( 256, 4, 0.0f );
	rL.logisticMapE = true;
	rL.imageStampFactorE = 0.5f;
	const vqc_Cue aL = normedCue( rL, randomVec( 256, 41 ), 3, 5 );
	const vqc_Cue sameStampL = normedCue( rL, randomVec( 256, 42 ), 3, 5 );
	const vqc_Cue otherStampL = normedCue( rL, randomVec( 256, 43 ), 3, 6 );
	const std::vector< uint32 > aArrL = exported( aL ), sArrL = exported( sameStampL ), oArrL = exported( otherStampL );
	const int32 nL = int32( aArrL.size() );
	struct Case { float delta; float objSame, objOther, arrSame, arrOther; };
	const float highL = vfh_fermi( 5.0f ), midL = vfh_fermi( 0.0f );
	const Case casesL[] = {
		{ 5.0f, highL, highL, highL * 0.5f, highL },
		{ 0.0f, midL * 0.5f, midL, midL * 0.5f, midL },
	};
	for( const Case& cL : casesL )
	{
		rL.simDeltaE = cL.delta; // with sim factor 0 the score before the map is the delta
		rL = vqc_Relator( rL );
		EXPECT_FLOAT_EQ( rL.sim( aL, sameStampL ), cL.objSame ) << cL.delta << ": objects change only below the threshold";
		EXPECT_FLOAT_EQ( rL.sim( aL, otherStampL ), cL.objOther ) << cL.delta;
		EXPECT_FLOAT_EQ( rL.sim( aArrL.data(), nL, sArrL.data(), nL ), cL.arrSame ) << cL.delta << ": arrays always";
		EXPECT_FLOAT_EQ( rL.sim( aArrL.data(), nL, oArrL.data(), nL ), cL.arrOther ) << cL.delta;
	}
	EXPECT_FLOAT_EQ( highL, 0.99330717f );
	// The sim delta is still 0 from the last case, so the mapped score is 0.5; times 3 it would be
	// 1.5, which the clamp brings to 1.
	rL.imageStampFactorE = 3.0f;
	rL = vqc_Relator( rL );
	EXPECT_EQ( rL.sim( aArrL.data(), nL, sArrL.data(), nL ), 1.0f ) << "arrays clamp to [0, 1]";
	EXPECT_EQ( rL.imageStamp( aL ), 5u );
	EXPECT_EQ( rL.imageStamp( oArrL.data(), nL ), 6u );
	EXPECT_NE( errorOf( [ & ] { rL.imageStamp( vqc_AdvancedCue() ); } ).find( "input cue is not vqc_Cue" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { rL.sim( aL, vqc_AdvancedCue() ); } ).find( "cue2A (vqc_AdvancedCue) is not vqc_Cue" ), std::string::npos );
}

// ---------------------------------------------------------------- array checks and diagnosis

TEST_F( QuantisedRelatorTest, ArrayChecksInOrder )
{
	vqc_Relator rL = makeRelator< vqc_Relator >( 256, 4, 1.0f );
	const vqc_Cue aL = normedCue( rL, randomVec( 256, 51 ) );
	const std::vector< uint32 > goodL = exported( aL );
	const int32 nL = int32( goodL.size() );
	const std::string sigL = "ert_Error virtual float vqc_Relator::sim( const uint32* arr1A, int32 arr1SizeA, const uint32* arr2A, int32 arr2SizeA ) const:\n";
	// The first template is goodL in each call, and the sizes are passed apart from the data, so a
	// wrong size can be claimed without touching the words. The result is an empty string when
	// nothing is raised.
	auto simL = [ & ]( const std::vector< uint32 >& bA, int32 n1A, int32 n2A, const vqc_Relator& relA ) {
		return errorOf( [ & ] { relA.sim( goodL.data(), n1A, bA.data(), n2A ); } );
	};

	// A size of 1 also disagrees with the size stored in the template, yet the format message
	// comes first. With nL - 1 the length passes that test, and the mismatch is reported as
	// corrupt data.
	EXPECT_EQ( simL( goodL, 1, 1, rL ), sigL + "Incorrect cue formet" );
	EXPECT_EQ( simL( goodL, nL - 1, nL, rL ), sigL + "Corrupt cue data" );

	std::vector< uint32 > otherFormatL = exported( normedCue( rL, randomVec( 256, 52 ), 4 ) );
	EXPECT_EQ( simL( otherFormatL, nL, nL, rL ), sigL + "Cues are not comparable" );

	// Here the two templates agree with each other, and the relator's own expected format id is
	// what refuses them.
	vqc_Relator format7L = rL;
	format7L.cueFormatIdE = 7;
	format7L = vqc_Relator( format7L );
	EXPECT_EQ( simL( goodL, nL, nL, format7L ),
	           sigL + "Cue 1 has errors:\nCue format id 3 is not supported by this relator. Expected was 7\n\n" );

	vqc_Cue longL;
	uniformQuantizer( 264 ).map( randomVec( 264, 53 ), longL );
	longL.formatIdE = 3;
	const std::vector< uint32 > longArrL = exported( longL );
	vqc_Relator anyL = makeRelator< vqc_Relator >( 256, 4, 0.0f );
	// Sim factor 0 and sim delta 1 make the score 1 whatever the quanta are, so a low self
	// comparison cannot be the message; the difference of 256 against 264 quanta remains to be
	// reported.
	anyL.simDeltaE = 1.0f;
	anyL = vqc_Relator( anyL );
	EXPECT_EQ( simL( longArrL, nL, int32( longArrL.size() ), anyL ), sigL + "Cues differ in size" );

	// a second template of another class is diagnosed before the class ids are compared
	std::vector< uint32 > foreignL = goodL;
	foreignL[ 1 ] = vqc_AdvancedCue_ID;
	// Word 1 holds the class id and is covered by the checksum. Renewing the checksum leaves the
	// class id as the one fault; otherwise the report would hold a checksum line as well.
	vqc_checksumSetup( foreignL.data(), nL, 10 );
	EXPECT_EQ( simL( foreignL, nL, nL, rL ), sigL + "Cue 2 has errors:\nClass ID (" + std::to_string( vqc_AdvancedCue_ID ) + ") of cue is invalid\n\n" );
	// a damaged template whose header words pass is compared: the array form does not test the checksum
	std::vector< uint32 > damagedL = goodL;
	damagedL[ 20 ] ^= 0x10u;
	EXPECT_EQ( simL( damagedL, nL, nL, rL ), "" );

	// 512 quanta of two bits fill 32 words, just as 256 quanta of four bits do. The word count
	// therefore fits and the exponent alone gives the mismatch away.
	vqc_Relator twoBitsL = makeRelator< vqc_Relator >( 512, 2, 1.0f );
	EXPECT_EQ( simL( goodL, nL, nL, twoBitsL ), sigL + "Cue 1 has errors:\nQuantum exponent 4 is incorrect. Expected was 2\n\n" );

	// a relator with more weights than the templates hold
	vqc_Relator longRelL = makeRelator< vqc_Relator >( 264, 4, 1.0f );
	// The error raised during the self comparison does not escape as such; it is caught and its
	// text becomes part of the report on cue 1.
	EXPECT_NE( simL( goodL, nL, nL, longRelL ).find( "Cue 1 has errors:\nSelf comparison failed: " ), std::string::npos );
}

TEST_F( QuantisedRelatorTest, DiagnosisReports )
{
	vqc_Relator rL = makeRelator< vqc_Relator >( 256, 4, 1.0f );
	const std::vector< uint32 > goodL = exported( normedCue( rL, randomVec( 256, 61 ) ) );
	ebs_String reportL = "old text";
	EXPECT_TRUE( rL.isConsistent( goodL.data(), &reportL ) );
	// The old text must be gone after a successful test. An empty string may hand out a null
	// pointer, which EXPECT_STREQ would not treat as equal to "".
	EXPECT_STREQ( static_cast< const char* >( reportL ) == nullptr ? "" : static_cast< const char* >( reportL ), "" );
	EXPECT_FALSE( rL.isConsistent( nullptr, &reportL ) );
	EXPECT_STREQ( static_cast< const char* >( reportL ), "Template pointer is NULL\n" );

	std::vector< uint32 > sumL = goodL;
	sumL[ 10 ] += 1;
	EXPECT_FALSE( rL.isConsistent( sumL.data(), &reportL ) );
	EXPECT_STREQ( static_cast< const char* >( reportL ), "Checksum test failed\n" );

	std::vector< uint32 > smallL = goodL;
	smallL[ 0 ] = 100;
	EXPECT_FALSE( rL.isConsistent( smallL.data(), &reportL ) );
	// A wrong size upsets later tests too, so further lines may follow; finding the text at
	// position 0 checks that the size line comes first.
	EXPECT_EQ( std::string( static_cast< const char* >( reportL ) ).find( "Template header contains incorrect size value (100).\n" ), 0u );

	// three faults: the alignment test finds the template four bytes further on
	std::vector< uint32 > shiftedL( goodL.size() + 1 );
	// Each header field is now read one word too early in the template: the size is the 7 put in
	// front, the class id is the real size word, and the exponent is the word before the real one.
	// The tests do not stop at the first fault, so the report collects them and ends with the
	// offset of one word, 4 bytes.
	shiftedL[ 0 ] = 7;
	std::copy( goodL.begin(), goodL.end(), shiftedL.begin() + 1 );
	EXPECT_FALSE( rL.isConsistent( shiftedL.data(), &reportL ) );
	EXPECT_EQ( std::string( static_cast< const char* >( reportL ) ),
	           "Template header contains incorrect size value (7).\nChecksum test failed\nClass ID (" + std::to_string( goodL[ 0 ] ) +
	               ") of cue is invalid\nQuantum exponent " + std::to_string( goodL[ 4 ] ) +
	               " is incorrect. Expected was 4\nTemplate appears to be misaligned. Alignment test discovered an offset of 4 bytes\n" );

	// a self comparison that stays low: sim factor 0
	vqc_Relator lowL = makeRelator< vqc_Relator >( 256, 4, 0.0f );
	EXPECT_FALSE( lowL.isConsistent( goodL.data(), &reportL ) );
	EXPECT_STREQ( static_cast< const char* >( reportL ), "Self comparison similarity 0.000000 is too low\n" );

	EXPECT_EQ( rL.repair( const_cast< uint32* >( goodL.data() ), int32( 4 * goodL.size() ) ), 0 );
	// For a plain template a bad checksum gives code 10, whereas the exchange template in the next
	// test gets its flipped bit back and returns 1.
	EXPECT_EQ( rL.repair( sumL.data() ), 10 );
}

// ---------------------------------------------------------------- exchange templates

TEST_F( QuantisedRelatorTest, AdvancedRelatorComparesAndRepairs )
{
	vqc_AdvancedRelator rL = makeRelator< vqc_AdvancedRelator >( 256, 4, 1.0f );
	const vqc_AdvancedCue aL = normedAdvanced( rL, randomVec( 256, 71 ) );
	const vqc_AdvancedCue bL = normedAdvanced( rL, randomVec( 256, 72 ) );
	EXPECT_NEAR( rL.sim( aL, aL ), 1.0f, 1e-5f );
	EXPECT_LT( std::fabs( rL.sim( aL, bL ) ), 0.5f );
	EXPECT_EQ( rL.imageStamp( aL ), 0u );
	EXPECT_NE( errorOf( [ & ] { rL.sim( aL, vqc_Cue() ); } ).find( "float vqc_AdvancedRelator::sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const:\ncue2A (vqc_Cue) is not vqc_AdvancedCue" ),
	           std::string::npos );

	rL.logisticMapE = true;
	rL.simDeltaE = 20.0f;
	rL = vqc_AdvancedRelator( rL );
	// The normalised similarity is below 0.5 in magnitude, so the logistic map sees about 20,
	// whose result would round to 1.0 as a float. The expected 0.99999 shows that the exchange
	// relator limits its score just below 1.
	EXPECT_EQ( rL.sim( aL, bL ), 0.99999f ) << "logistic map";
	ebs_String repL;
	EXPECT_TRUE( rL.isConsistent( aL.wordData(), &repL ) );

	std::vector< uint32 > wL( aL.wordData(), aL.wordData() + aL.words() );
	const int32 bytesL = int32( 4 * wL.size() );
	// One flipped bit makes the checksum fail, and repair finds it and restores it in place. The
	// copy is compared word for word with the original, then tested again: a second repair has
	// nothing to do and returns 0.
	wL[ 17 ] ^= 1u << 9;
	EXPECT_FALSE( rL.isConsistent( wL.data(), &repL ) );
	EXPECT_STREQ( static_cast< const char* >( repL ), "Checksum test failed\n" );
	EXPECT_EQ( rL.repair( wL.data(), bytesL ), 1 );
	EXPECT_EQ( wL, std::vector< uint32 >( aL.wordData(), aL.wordData() + aL.words() ) ) << "the flipped bit is restored";
	EXPECT_EQ( vqc_hammingTest( wL.data(), int32( wL.size() ), 4, 5 ), 0 );
	EXPECT_TRUE( evc_checkSum( wL.data() ) );
	EXPECT_EQ( rL.repair( wL.data() ), 0 );

	struct Case { int32 bytes; uint32 word1; int32 code; };
	// Each case passes the tests before its own: a byte count that is no multiple of 4 gives 4,
	// one that is too small 5, one that is too large 6, and the class id of a plain cue 7. The
	// large count far exceeds the buffer, so it has to be refused before the words are read.
	const Case casesL[] = { { bytesL - 2, vqc_AdvancedCue_ID, 4 }, { 40, vqc_AdvancedCue_ID, 5 }, { 400004, vqc_AdvancedCue_ID, 6 }, { bytesL, vqc_Cue_ID, 7 } };
	for( const Case& cL : casesL )
	{
		std::vector< uint32 > tL = wL;
		tL[ 1 ] = cL.word1;
		EXPECT_EQ( rL.repair( tL.data(), cL.bytes ), cL.code ) << cL.code;
	}
	// A null pointer raises an error instead of returning a code, so callers cannot rely on the
	// return value alone.
	EXPECT_NE( errorOf( [ & ] { rL.repair( nullptr, 4 ); } ).find( "templatePtrA == NULL" ), std::string::npos );
}

TEST_F( QuantisedRelatorTest, RelatorStreams )
{
	vqc_Relator rL = makeRelator< vqc_Relator >( 64, 4, 1.5f );
	rL.trmThrArrE.size( 1 );
	rL.trmThrArrE[ 0 ] = -3.0f;
	rL.groupFractionE = 0.5f;
	rL.simDeltaE = -0.25f;
	rL.logisticMapE = true;
	rL.imageStampFactorE = 0.75f;
	rL.imageStampThrE = 0.5f;
	rL.cueFormatIdE = 3;
	// 64 quanta fill eight words; at group fraction 0.5 four of them lead, which makes 4 * 8 + 4 =
	// 36 weights. The loop below expects the relator that was read to have these weights without a
	// further copy.
	rL = vqc_Relator( rL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_Relator bL = fromData< vqc_Relator >( toText( rL, typeL ), typeL );
		EXPECT_TRUE( bL.initialized() );
		EXPECT_EQ( bL.weights(), rL.weights() );
		EXPECT_EQ( bL.trmThrArrE[ 0 ], -3.0f );
		EXPECT_EQ( bL.simFactorE, 1.5f );
		EXPECT_EQ( bL.imageStampThrE, 0.5f );
		EXPECT_EQ( bL.cueFormatIdE, 3 );
	}
	// data of version 1.00 carry neither the delta flag nor the stamp threshold
	std::string textL = toText( rL );
	const size_t verL = textL.find( "1.02" );
	ASSERT_NE( verL, std::string::npos );
	// The version number is lowered and the two lines it does not know are cut out, each with its
	// line break, so that the remaining text is a valid record of version 1.00.
	textL.replace( verL, 4, "1.00" );
	for( const char* labelL : { "apply internal delta =", "image stamp thr =" } )
	{
		const size_t atL = textL.find( labelL );
		ASSERT_NE( atL, std::string::npos );
		textL.erase( atL, textL.find( '\n', atL ) - atL + 1 );
	}
	vqc_Relator oldL = fromData< vqc_Relator >( textL );
	// The saved value was 0.5, so 0.98 can come only from the default that applies when the data
	// carry no threshold.
	EXPECT_EQ( oldL.imageStampThrE, 0.98f );
	EXPECT_EQ( oldL.cueFormatIdE, 3 );

	// the exchange relator: keys in any order, absent keys keep their defaults, from a plain relator by assignment
	vqc_AdvancedRelator aL;
	// The assignment takes over the plain relator's settings and prepares the weights, so no extra
	// copy is needed. It can work because the data use the exponent 4 that the exchange relator
	// demands.
	aL = static_cast< const ebs_Object& >( rL );
	EXPECT_EQ( aL.weights(), rL.weights() );
	EXPECT_EQ( aL.cueFormatIdE, 3 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_AdvancedRelator bL = fromData< vqc_AdvancedRelator >( toText( aL, typeL ), typeL );
		EXPECT_EQ( bL.weights(), aL.weights() );
		EXPECT_TRUE( bL.logisticMapE );
	}
	const std::string dataTextL = toText( aL );
	// The text up to the brace is kept as the record's header, so that bodies with chosen keys can
	// be put behind it.
	const std::string headL = dataTextL.substr( 0, dataTextL.find( '{' ) );
	const std::string setTextL = toText( relatorData( 16, 4 ) );
	vqc_AdvancedRelator partL = fromData< vqc_AdvancedRelator >( headL + "{\n sim delta = 0.5\n data = " + setTextL + "\n}\n" );
	EXPECT_EQ( partL.simDeltaE, 0.5f );
	EXPECT_EQ( partL.simFactorE, 0.0f );
	EXPECT_EQ( partL.weights().size(), 16u );
	// A key the reader does not know ends its search for keys, and it then expects the closing
	// brace; unknown entries are not skipped.
	EXPECT_NE( errorOf( [ & ] { fromData< vqc_AdvancedRelator >( headL + "{\n colour = 2\n}\n" ); } ).find( "'}' expected" ), std::string::npos );
}

// ---------------------------------------------------------------- cue creator

namespace
{
	// Supplies a known feature vector whatever the image holds, so a template from the cue creator
	// can be compared with a direct quantisation of vecA.
	rft_FixedCreator fixedCreator( const ets_FloatVec& vecA )
	{
		rft_FixedCreator fL( {}, 0.9f );
		fL.vecE = vecA;
		return fL;
	}

	eim_ByteImage faceImage()
	{
		eim_ByteImage imgL;
		imgL.size( 64, 48 );
		// A fixed pattern: 37 is odd, so each run of 256 pixels takes every byte value once. The
		// image stamp is computed from these pixels and must be the same on each run.
		for( int32 iL = 0; iL < 64 * 48; iL++ ) imgL.data()[ iL ] = uint8( ( iL * 37 ) & 0xFF );
		return imgL;
	}
}

TEST_F( QuantisedRelatorTest, CueCreatorMakesNormedTemplates )
{
	const ets_FloatVec vL = randomVec( 256, 81 );
	const eim_ByteImage imgL = faceImage();
	const egp_SpatialGraph graphL;
	vqc_Relator relL = makeRelator< vqc_Relator >( 256, 4, 1.0f );
	vqc_CueCreator crL;
	crL.fvcE = static_cast< const ebs_Object& >( fixedCreator( vL ) );
	crL.qtzE = static_cast< const ebs_Object& >( uniformQuantizer( 256 ) );
	crL.cueFormatIdE = 12;
	vqc_Cue cL;
	// The return value is the score handed in. Without a relator the inv norm has no source and
	// stays 1, so such templates are not normalised.
	EXPECT_EQ( crL.process( imgL, graphL, 0.7f, cL ), 0.7f );
	EXPECT_EQ( cL.invNormE, 1.0f ) << "no relator";
	EXPECT_EQ( cL.formatIdE, 12 );
	EXPECT_EQ( cL.imageStampE, vfr_imageFingerprint( imgL, 32000 ) );
	vqc_Cue directL;
	uniformQuantizer( 256 ).map( vL, directL );
	EXPECT_EQ( exported( cL ).size(), exported( directL ).size() );
	for( int32 iL = 0; iL < 32; iL++ ) EXPECT_EQ( cL.dataE[ iL ], directL.dataE[ iL ] );

	crL.relE = static_cast< const ebs_Object& >( relL );
	crL.process( imgL, graphL, 0.7f, cL );
	// The creator runs its relator on the new cue to set the inv norm, in the same way normedCue
	// does by hand.
	EXPECT_NEAR( relL.sim( cL, cL ), 1.0f, 1e-5f ) << "a template against itself normalises to 1";

	// exchange templates
	vqc_AdvancedRelator advRelL = makeRelator< vqc_AdvancedRelator >( 256, 4, 1.0f );
	// cuePidE decides which class createCue makes and which relator class relE may hold, so the
	// two are changed together before the next call.
	crL.cuePidE = vqc_AdvancedCue_ID;
	crL.relE = static_cast< const ebs_Object& >( advRelL );
	ebs_ObjectRef refL = crL.createCue( imgL, graphL, 0.5f );
	ASSERT_NE( refL.ptr(), nullptr );
	ASSERT_EQ( refL.ptr()->classId().idE, vqc_AdvancedCue_ID );
	const vqc_AdvancedCue& aL = static_cast< const vqc_AdvancedCue& >( *refL.ptr() );
	EXPECT_EQ( aL.wordData()[ 6 ], 0x08000000u ) << "score 0.5";
	EXPECT_EQ( aL.formatId(), 12 );
	aL.checkConsistency();
	EXPECT_NEAR( advRelL.sim( aL, aL ), 1.0f, 1e-5f );
	// Without a relator the exchange template also gets inv norm 1, as the plain one did.
	crL.relE = ebs_ObjectRef();
	vqc_AdvancedCue bL;
	crL.process( imgL, graphL, -1.0f, bL );
	EXPECT_EQ( bL.invNorm(), 1.0f );
	// The score is a signed fixed-point number with 28 fraction bits: -1 * 2^28 in two's
	// complement is 0xF0000000, and the 0.5 above is 2^27 = 0x08000000.
	EXPECT_EQ( bL.wordData()[ 6 ], 0xF0000000u );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		vqc_CueCreator backL = fromData< vqc_CueCreator >( toText( crL, typeL ), typeL );
		EXPECT_EQ( backL.cuePidE, vqc_AdvancedCue_ID );
		EXPECT_EQ( backL.cueFormatIdE, 12 );
		vqc_AdvancedCue cL2;
		backL.process( imgL, graphL, -1.0f, cL2 );
		// All words are compared, the check words included, so the creator that was read must
		// reproduce the template exactly.
		EXPECT_EQ( std::vector< uint32 >( cL2.wordData(), cL2.wordData() + cL2.words() ), std::vector< uint32 >( bL.wordData(), bL.wordData() + bL.words() ) );
	}
	std::string textL = toText( crL );
	const size_t verL = textL.find( "1.01" );
	ASSERT_NE( verL, std::string::npos );
	textL.replace( verL, 4, "1.00" );
	// Erases from the key to the end of the text, not just the one line. crL itself is set to the
	// exchange class, so getting vqc_Cue_ID back proves that the default was used.
	textL.erase( textL.find( "cue pid" ) );
	EXPECT_EQ( fromData< vqc_CueCreator >( textL ).cuePidE, vqc_Cue_ID ) << "data of the first version keep the default cue class";
}

// The creator is completed one part at a time, so each call gets past the previous check and meets
// the next: feature creator, quantiser, class of the cue, class of the relator.
TEST_F( QuantisedRelatorTest, CueCreatorErrors )
{
	const eim_ByteImage imgL = faceImage();
	const egp_SpatialGraph graphL;
	const std::string sigL = "float vqc_CueCreator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, float scoreA, evc_Cue& cueA ) const:\n";
	vqc_CueCreator crL;
	vqc_Cue cL;
	// A marker value: the check further down expects 5 after several failed calls, which shows
	// that process leaves the caller's cue untouched when it fails.
	cL.formatIdE = 5;
	EXPECT_NE( errorOf( [ & ] { crL.process( imgL, graphL, 0.0f, cL ); } ).find( sigL + "missing or incorrect fvcE" ), std::string::npos );
	crL.fvcE = static_cast< const ebs_Object& >( fixedCreator( randomVec( 16, 1 ) ) );
	EXPECT_NE( errorOf( [ & ] { crL.process( imgL, graphL, 0.0f, cL ); } ).find( sigL + "missing or incorrect qtzE" ), std::string::npos );
	crL.qtzE = static_cast< const ebs_Object& >( uniformQuantizer( 16 ) );
	vqc_AdvancedCue advL;
	EXPECT_NE( errorOf( [ & ] { crL.process( imgL, graphL, 0.0f, advL ); } ).find( sigL + "cueA (vqc_AdvancedCue) must be vqc_Cue" ), std::string::npos );
	crL.relE = static_cast< const ebs_Object& >( makeRelator< vqc_AdvancedRelator >( 16 ) );
	EXPECT_NE( errorOf( [ & ] { crL.process( imgL, graphL, 0.0f, cL ); } ).find( sigL + "relE must be NULL or vqc_Relator" ), std::string::npos );
	EXPECT_EQ( cL.formatIdE, 5 ) << "the cue is only assigned at the end";
	crL.cuePidE = vqc_AdvancedCue_ID;
	crL.relE = static_cast< const ebs_Object& >( makeRelator< vqc_Relator >( 16 ) );
	EXPECT_NE( errorOf( [ & ] { crL.process( imgL, graphL, 0.0f, advL ); } ).find( sigL + "relE must be NULL or vqc_AdvancedRelator" ), std::string::npos );
	// The cue passed has the class that cuePidE names, so the class comparison succeeds and the
	// call reaches the error for a class the creator cannot fill.
	crL.cuePidE = vfh_BitCue_ID;
	vfh_BitCue bitL;
	EXPECT_NE( errorOf( [ & ] { crL.process( imgL, graphL, 0.0f, bitL ); } ).find( sigL + "Unhandled cue type 'vfh_BitCue'" ), std::string::npos );
	EXPECT_NE( errorOf( [ & ] { crL = static_cast< const ebs_Object& >( bitL ); } ).find( "ebs_Object& vqc_CueCreator::operator=( const ebs_Object& objectA ) : cannot convert class" ),
	           std::string::npos );
}
