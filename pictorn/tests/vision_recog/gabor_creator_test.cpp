// Gabor feature vector creators: node choice, layouts, jet mirroring, phase units, the
// phase-gradient vector and the stream forms.

#include <cmath>
#include <string>

#include "eim_ByteImage.h"
#include "recog_graph.h"
#include "vfr_GaborCreators.h"
#include "vfr_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Fixture that runs vfr_init() before each test and holds no state of its own. Images, graphs
	// and creators come by value from the helpers below, so a test may alter its copy without
	// touching another test.
	class GaborCreatorTest : public testing::Test
	{
	protected:
		void SetUp() override { vfr_init(); }
	};

	/** a textured 128 x 128 image */
	eim_ByteImage texture()
	{
		eim_ByteImage iL( 128, 128, true );
		// The fixed seed makes repeated calls return the same pixels, which the tests rely on when
		// they compare one run with another.
		uint32 sL = 3;
		for( int32 kL = 0; kL < 128 * 128; kL++ )
		{
			sL = sL * 1103515245u + 12345u;
			// The upper 16 bits modulo 190 plus 30 give grey values 30 ... 219, so the cast loses
			// nothing. The first step from seed 3 gives 50515 in the upper bits, 50515 % 190 =
			// 165, hence pixel 195.
			iL.data()[ kL ] = uint8( 30 + ( sL >> 16 ) % 190u );
		}
		return iL;
	}

	/** eyes 40 apart, mouth, chin; nodes 1 and 2 carry bit 3, node 1 also bit 5 */
	egp_SpatialGraph face()
	{
		egp_SpatialGraph gL = rft_graph( { { 0, { 44, 50 } }, { 1, { 84, 50 } }, { 2, { 64, 80 } }, { 3, { 64, 100 } } } );
		// The bits are set by node index, which equals the id here only because the graph is
		// listed as 0 ... 3. The value is 0x80000028, above the signed range, hence the explicit
		// cast.
		gL.node( 1 ).groupBFE = int32( 0x80000000u | ( 1u << 3 ) | ( 1u << 5 ) );
		gL.node( 2 ).groupBFE = int32( 0x80000000u | ( 1u << 3 ) );
		return gL;
	}

	// Works for both creator classes because they share these field names. The reference graph is
	// the same face that the tests process, with its eyes at the 40 pixels set as eye distance.
	template< class C > C creator()
	{
		C cL;
		cL.refGraphE = face();
		cL.eyeDistanceE = 40.0f;
		cL.workWidthE = 128;
		// 3 levels by 8 directions make 24 kernels, the number behind the index arithmetic in the
		// tests.
		cL.gaborParamE.init( 3, 8, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
		return cL;
	}

	// The cast to uint16 takes the phase modulo 65536, so a full turn wraps to 0.
	ebs_AbsPhase value( float absA, int32 phaseA ) { return ebs_AbsPhase( absA, ebs_Phase( uint16( phaseA ) ) ); }
}

// The same image and graph go through all four layouts, so the separate magnitude and phase
// vectors serve as the reference for the two combined ones.
TEST_F( GaborCreatorTest, LayoutsHoldMagnitudesAndPhasesOfTheSampledNodes )
{
	const eim_ByteImage imageL = texture();
	const int32 kL = 24;
	vfr_GaborFeatureVectorCreator cL = creator< vfr_GaborFeatureVectorCreator >();
	// Normalisation would rescale the entries; without it the layouts can be compared for exact
	// equality.
	cL.normalizeVectorE = false;
	// This is a bit index, not a mask. Nodes 1 and 2 match, which gives 2 * 24 = 48 kernel
	// responses.
	cL.filterBitE = 3;
	EXPECT_EQ( cL.kernelCount(), kL );
	ets_FloatVec absL, phsL, catL, intL;
	const std::pair< vfr_CmplVecDataType, ets_FloatVec* > layoutsL[] = {
		{ vfr_ABS_ONLY, &absL }, { vfr_PHS_ONLY, &phsL }, { vfr_ABS_PHS_CONCAT, &catL }, { vfr_ABS_PHS_INTERL, &intL } };
	for( const auto& lL : layoutsL )
	{
		cL.cmplVecDataTypeE = lL.first;
		EXPECT_EQ( cL.process( imageL, face(), *lL.second ), 1.0f );
	}
	// two nodes carry bit 3
	ASSERT_EQ( absL.size(), 2 * kL );
	ASSERT_EQ( phsL.size(), 2 * kL );
	ASSERT_EQ( catL.size(), 4 * kL );
	ASSERT_EQ( intL.size(), 4 * kL );
	for( int32 iL = 0; iL < 2 * kL; iL++ )
	{
		EXPECT_EQ( catL[ iL ], absL[ iL ] );
		// Concatenation puts the magnitudes of all nodes before the phases. Response 30 (second
		// node, kernel 6) has its magnitude at 30 and its phase at 48 + 30 = 78; interleaved they
		// sit at 60 and 61.
		EXPECT_EQ( catL[ 2 * kL + iL ], phsL[ iL ] );
		EXPECT_EQ( intL[ 2 * iL ], absL[ iL ] );
		EXPECT_EQ( intL[ 2 * iL + 1 ], phsL[ iL ] );
		EXPECT_GE( absL[ iL ], 0.0f );
		// The phase range is half open: -pi can occur, +pi cannot.
		EXPECT_GE( phsL[ iL ], -float( M_PI ) );
		EXPECT_LT( phsL[ iL ], float( M_PI ) );
	}
	// all nodes, normalised; a bit beyond the field matches none
	cL.filterBitE = -1;
	// Filter bit -1 switches the node choice off, so all 4 * 24 = 96 magnitudes are scaled
	// together to a square sum of 1.
	cL.normalizeVectorE = true;
	cL.cmplVecDataTypeE = vfr_ABS_ONLY;
	ets_FloatVec allL;
	cL.process( imageL, face(), allL );
	ASSERT_EQ( allL.size(), 4 * kL );
	double sL = 0.0;
	for( int32 iL = 0; iL < allL.size(); iL++ ) sL += double( allL[ iL ] ) * allL[ iL ];
	EXPECT_NEAR( sL, 1.0, 1e-5 );
	cL.filterBitE = 40;
	cL.process( imageL, face(), allL );
	// The vector still held 96 entries from the run before, so size 0 also shows that process()
	// replaces old contents.
	EXPECT_EQ( allL.size(), 0 );
}

// Checks the static mirrorJet() on made-up values first, then its use inside process(), where a
// node bit decides which jets are mirrored.
TEST_F( GaborCreatorTest, MirroringExchangesDirectionsAndNegatesTheFirstPhase )
{
	// two levels of 8 directions; entry (l, t) holds magnitude 10 l + t and phase 100 t + 7
	ebs_AbsPhase jetL[ 16 ];
	for( int32 lL = 0; lL < 2; lL++ )
		for( int32 tL = 0; tL < 8; tL++ ) jetL[ lL * 8 + tL ] = value( float( 10 * lL + tL ), 100 * tL + 7 );
	vfr_GaborFeatureVectorCreator::mirrorJet( jetL, 2, 8 );
	// Direction t takes its value from ( 8 - t ) % 8, so 1 and 7 swap while 0 and 4 are their own
	// partners.
	const int32 fromL[ 8 ] = { 0, 7, 6, 5, 4, 3, 2, 1 };
	for( int32 lL = 0; lL < 2; lL++ )
		for( int32 tL = 0; tL < 8; tL++ )
		{
			EXPECT_EQ( jetL[ lL * 8 + tL ].abs, float( 10 * lL + fromL[ tL ] ) ) << lL << " " << tL;
			// Swapped directions carry their phase along unchanged: t = 3 gets 507 from direction
			// 5. Only direction 0 is negated, 7 becoming 65529 in 16 bits.
			const int32 phaseL = tL == 0 ? uint16( -7 ) : 100 * fromL[ tL ] + 7;
			EXPECT_EQ( jetL[ lL * 8 + tL ].phase.valueE, phaseL ) << lL << " " << tL;
		}

	// in the creator only the node with the mirror bit is mirrored
	const eim_ByteImage imageL = texture();
	vfr_GaborFeatureVectorCreator cL = creator< vfr_GaborFeatureVectorCreator >();
	cL.normalizeVectorE = false;
	// Interleaving keeps the 48 values of one node together, so node n starts at 48 n and each
	// node can be checked by itself.
	cL.cmplVecDataTypeE = vfr_ABS_PHS_INTERL;
	ets_FloatVec plainL, mirrorL;
	cL.process( imageL, face(), plainL );
	cL.mirrorBitE = 5;
	cL.process( imageL, face(), mirrorL );
	ASSERT_EQ( plainL.size(), mirrorL.size() );
	const int32 kL = 24;
	for( int32 iL = 0; iL < 2 * kL; iL++ )
	{
		EXPECT_EQ( mirrorL[ iL ], plainL[ iL ] ) << "node 0 stays, " << iL;
		EXPECT_EQ( mirrorL[ 4 * kL + iL ], plainL[ 4 * kL + iL ] ) << "node 2 stays, " << iL;
	}
	// node 1, level 1: its direction 3 holds what direction 5 held; direction 0's phase negated
	const int32 baseL = 2 * kL + 2 * 8;
	// baseL is 48 + 16 = 64, so entry 70 must equal the unmirrored entry 74. These are magnitudes;
	// the phases are at the odd offsets.
	EXPECT_EQ( mirrorL[ baseL + 2 * 3 ], plainL[ baseL + 2 * 5 ] );
	EXPECT_EQ( mirrorL[ baseL + 2 * 4 ], plainL[ baseL + 2 * 4 ] );
	// -pi negated stays -pi in 16-bit phases
	const float negL = plainL[ baseL + 1 ] == -float( M_PI ) ? -float( M_PI ) : -plainL[ baseL + 1 ];
	EXPECT_NEAR( mirrorL[ baseL + 1 ], negL, 1e-6 );
}

TEST_F( GaborCreatorTest, MirroringNeedsACompactParameterSetAndFailsBeforeOutput )
{
	vfr_GaborFeatureVectorCreator cL = creator< vfr_GaborFeatureVectorCreator >();
	// Overwriting one kernel loses the compact form even though its wave vector is kept. Mirroring
	// needs that form to find the partner direction by index.
	cL.gaborParamE.set( 0, cL.gaborParamE.kArrE[ 0 ], 2 * float( M_PI ), 1.0f ); // no longer levels x directions
	cL.mirrorBitE = 5;
	ets_FloatVec vL;
	// Three old entries with a marker value show that the check comes before the output is resized
	// or written.
	vL.size( 3 );
	vL[ 0 ] = 42.0f;
	EXPECT_NE( errorOf( [ & ] { cL.process( texture(), face(), vL ); } ).find( ":\nif cue mirroring is enabled, gabor param need to be compact" ), std::string::npos );
	ASSERT_EQ( vL.size(), 3 );
	EXPECT_EQ( vL[ 0 ], 42.0f );
	// The same parameter set is accepted once mirroring is off, so the restriction belongs to
	// mirroring alone.
	cL.mirrorBitE = -1;
	EXPECT_NO_THROW( cL.process( texture(), face(), vL ) );

	vfr_GaborFeatureVectorCreator noEyeL = creator< vfr_GaborFeatureVectorCreator >();
	// Nodes 0 and 1 are the eyes; without them the reference has no eye distance to scale from.
	noEyeL.refGraphE = rft_graph( { { 2, { 0, 0 } }, { 3, { 5, 5 } } } );
	EXPECT_NE( errorOf( [ & ] { noEyeL.process( texture(), face(), vL ); } ).find( ":\nreference graph has no eye nodes" ), std::string::npos );
}

// 65536 units are one turn, and the low 16 bits are read as a signed number: 40000 becomes -25536,
// and 32768 becomes -pi rather than +pi.
TEST_F( GaborCreatorTest, PhaseUnitsWrapToSignedRadians )
{
	struct Case
	{
		int32 units;
		double radians;
	} casesL[] = {
		{ 0, 0.0 },
		{ 16384, M_PI / 2 },
		{ 40000, ( 40000.0 - 65536.0 ) * 2 * M_PI / 65536 }, // about -2.448
		{ -16384, -M_PI / 2 },
		{ 65536 + 100, 100 * 2 * M_PI / 65536 },
		{ 32768, -M_PI },
	};
	for( const Case& cL : casesL ) EXPECT_NEAR( vfr_phaseRadians( cL.units ), cL.radians, 1e-6 ) << cL.units;
	EXPECT_NEAR( vfr_phaseRadians( 40000 ), -2.448, 1e-3 );
}

// The size is kernels * displacements * sampled nodes, doubled when triangles are on. With 16
// kernels, 4 displacements, 4 nodes and triangles that is 512. Zero displacements give an empty
// vector, not an error.
TEST_F( GaborCreatorTest, PhaseGradientVectorSizeAndItsRequirements )
{
	const eim_ByteImage imageL = texture();
	vfr_GradPhaseFeatureVectorCreator cL = creator< vfr_GradPhaseFeatureVectorCreator >();
	cL.gaborParamE.init( 2, 8, M_PI / 2, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
	cL.radiusE = 0.5f;
	struct Case
	{
		int32 displacements;
		bool triangles;
		int32 filterBit;
		int32 size;
	} casesL[] = {
		{ 0, true, -1, 0 },
		{ 4, true, -1, 2 * 8 * 4 * 4 * 2 },
		{ 4, false, 3, 2 * 8 * 4 * 2 },
		{ 3, true, -1, 2 * 8 * 3 * 4 * 2 },
	};
	for( const Case& tL : casesL )
	{
		cL.displacementsE = tL.displacements;
		cL.trianglesE = tL.triangles;
		cL.filterBitE = tL.filterBit;
		ets_FloatVec vL;
		EXPECT_EQ( cL.process( imageL, face(), vL ), 1.0f );
		ASSERT_EQ( vL.size(), tL.size ) << tL.displacements;
		for( int32 iL = 0; iL < vL.size(); iL++ )
		{
			ASSERT_GE( vL[ iL ], -float( M_PI ) - 1e-6f );
			ASSERT_LT( vL[ iL ], float( M_PI ) );
		}
	}
	// 3 sampled nodes (filter bit 3 is on two of four; here none filtered but one node dropped)
	vfr_GradPhaseFeatureVectorCreator threeL = cL;
	// The processed face still has four nodes, so the expected 16 * 4 * 3 * 2 = 384 shows that the
	// reference graph decides which nodes are sampled.
	threeL.refGraphE = rft_graph( { { 0, { 44, 50 } }, { 1, { 84, 50 } }, { 2, { 64, 80 } } } );
	threeL.displacementsE = 4;
	threeL.trianglesE = true;
	threeL.filterBitE = -1;
	ets_FloatVec vL;
	threeL.process( imageL, face(), vL );
	EXPECT_EQ( vL.size(), 384 );

	// Unlike the plain Gabor creator, this one needs the compact form without any mirror bit set.
	cL.gaborParamE.set( 1, cL.gaborParamE.kArrE[ 1 ], 2 * float( M_PI ), 1.0f );
	EXPECT_NE( errorOf( [ & ] { cL.process( imageL, face(), vL ); } ).find( ":\ngabor parameters must be specified in compact form (levels, directions, ...)" ), std::string::npos );
}

TEST_F( GaborCreatorTest, OnAGratingThePhaseChangeAlongItsWaveIsWhatTheWaveVectorPredicts )
{
	// a grating of the level's own frequency: along its wave the jet of the matching direction
	// turns by k . step, so what is left is 0 in both directions of the step
	const double kL = M_PI / 2;
	struct Case
	{
		bool alongY;
		int32 direction;   // the kernel pointing along the wave
		int32 steps[ 2 ];  // displacements along the wave (theta 0, 180 or 90, 270)
	} casesL[] = { { false, 0, { 1, 3 } }, { true, 4, { 2, 4 } } };
	for( const Case& cL : casesL )
	{
		eim_ByteImage iL( 128, 128, true );
		// With k = pi / 2 a wave is 4 pixels long and the grey values run 228, 128, 28, 128, all
		// inside the byte range.
		for( int32 yL = 0; yL < 128; yL++ )
			for( int32 xL = 0; xL < 128; xL++ ) iL.data()[ yL * 128 + xL ] = uint8( std::lround( 128 + 100 * std::cos( kL * ( cL.alongY ? yL : xL ) ) ) );
		vfr_GradPhaseFeatureVectorCreator gL = creator< vfr_GradPhaseFeatureVectorCreator >();
		gL.gaborParamE.init( 1, 8, kL, 1 / std::sqrt( 2.0 ), 2 * M_PI, 1.0 );
		// The step turns the phase by pi / 2. Subtracting the prediction cancels that, while
		// adding it would double it to pi, far outside the tolerance.
		gL.radiusE = 0.25f; // a quarter wave: a wrong sign would leave pi
		gL.displacementsE = 4;
		ets_FloatVec vL;
		gL.process( iL, face(), vL );
		ASSERT_EQ( vL.size(), 8 * 4 * 4 );
		// Nodes are outermost, then displacements counted from 1, then directions. Node 1, step 4,
		// direction 4 is entry 32 + 24 + 4 = 60.
		for( int32 nodeL = 0; nodeL < 4; nodeL++ )
			for( int32 jL : cL.steps )
				EXPECT_NEAR( vL[ 32 * nodeL + 8 * ( jL - 1 ) + cL.direction ], 0.0f, 0.05f ) << cL.alongY << " node " << nodeL << " step " << jL;
	}
}

TEST_F( GaborCreatorTest, StreamFormsRoundTripAndOlderFormsKeepLaterFields )
{
	vfr_GaborFeatureVectorCreator gL = creator< vfr_GaborFeatureVectorCreator >();
	gL.filterBitE = 3;
	gL.mirrorBitE = 5;
	gL.backgroundSuppressionE = true;
	gL.cmplVecDataTypeE = vfr_ABS_PHS_CONCAT;
	vfr_GradPhaseFeatureVectorCreator pL = creator< vfr_GradPhaseFeatureVectorCreator >();
	pL.radiusE = 0.25f;
	pL.displacementsE = 6;
	pL.trianglesE = true;
	for( esm_IOType tL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const std::string gdL = toText( gL, tL );
		const vfr_GaborFeatureVectorCreator gbL = fromData< vfr_GaborFeatureVectorCreator >( gdL, tL );
		// Writing the reread object again and comparing the data covers all streamed fields at
		// once, without a comparison operator.
		EXPECT_EQ( toText( gbL, tL ), gdL );
		EXPECT_EQ( gbL.cmplVecDataTypeE, vfr_ABS_PHS_CONCAT );
		EXPECT_EQ( gbL.gaborParamE.size(), 24 );
		const std::string pdL = toText( pL, tL );
		const vfr_GradPhaseFeatureVectorCreator pbL = fromData< vfr_GradPhaseFeatureVectorCreator >( pdL, tL );
		EXPECT_EQ( toText( pbL, tL ), pdL );
		EXPECT_EQ( pbL.displacementsE, 6 );
	}
	// a 1.02 Gabor creator reads filter bit and layout but has no mirror bit and no suppression
	std::string textL = toText( gL );
	const size_t vL = textL.find( "vfr_GaborFeatureVectorCreator 1.04" );
	ASSERT_NE( vL, std::string::npos ) << textL;
	textL.replace( vL, std::string( "vfr_GaborFeatureVectorCreator 1.04" ).size(), "vfr_GaborFeatureVectorCreator 1.02" );
	for( const char* goneL : { "mirror bit =", "background suppression =" } )
	{
		// Erases the whole line with its line break, so that the next field follows directly.
		const size_t atL = textL.find( goneL );
		textL.erase( atL, textL.find( '\n', atL ) + 1 - atL );
	}
	vfr_GaborFeatureVectorCreator intoL;
	// Set beforehand and read into this existing object: a field that the 1.02 form lacks must
	// keep its value instead of being reset.
	intoL.mirrorBitE = 9;
	esm_InMemStream inL( textL.data(), int64( textL.size() ), esm_IO_ASCII );
	intoL.read( inL );
	EXPECT_EQ( intoL.mirrorBitE, 9 );
	EXPECT_FALSE( intoL.backgroundSuppressionE );
	EXPECT_EQ( intoL.filterBitE, 3 );
	EXPECT_EQ( intoL.cmplVecDataTypeE, vfr_ABS_PHS_CONCAT );

	// displacements that size the vector without bound are refused
	std::string badL = toText( pL );
	const size_t dL = badL.find( "displacements =" );
	// The line break stays outside the replaced range, so only the number changes and the refusal
	// comes from the range check.
	badL.replace( dL, badL.find( '\n', dL ) - dL, "displacements = 100000" );
	EXPECT_NE( errorOf( [ & ] { fromData< vfr_GradPhaseFeatureVectorCreator >( badL ); } ).find( "out of range (0 ... 360)" ), std::string::npos );
}
