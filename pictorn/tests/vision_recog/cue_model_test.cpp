// Cue records and models, the fixed-point Gabor evaluator against a floating-point reference,
// jet sampling and the class table of the cue-model library.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "esm_MemStream.h"
#include "recog_graph.h"
#include "vfv_CueModel.h"
#include "vfv_Gabor.h"
#include "vfv_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Checks single cue records, lists and mirrored models, and the Gabor evaluator on which jets
	// are built. The evaluator's tables and responses are compared with a Python oracle run as a
	// child process. Jet sampling is then compared with direct calls of the evaluator, so the
	// oracle test carries the later ones. Stream tests cover the current text and binary forms,
	// hand-built older ones, and limits on stored sizes. SetUp() registers the classes and fills
	// the evaluator's tables before each test.
	class CueModelTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			vfv_init();
			gaborE.init();
		}
		vfv_Gabor gaborE;
	};

	/** a textured image (a few smooth waves plus noise) */
	eim_ByteImage texture( int32 wA, int32 hA )
	{
		// Unsigned overflow wraps, so the noise from the fixed seed repeats in every run. Values
		// stay between 20 and 219 and are not clipped.
		eim_ByteImage iL( wA, hA, true );
		uint32 sL = 7;
		for( int32 yL = 0; yL < hA; yL++ )
			for( int32 xL = 0; xL < wA; xL++ )
			{
				sL = sL * 1103515245u + 12345u;
				const double vL = 120 + 50 * std::sin( 0.45 * xL + 0.2 * yL ) + 30 * std::cos( 0.31 * yL - 0.12 * xL ) + double( ( sL >> 16 ) % 40u ) - 20;
				iL.data()[ yL * wA + xL ] = uint8( vL < 0 ? 0 : vL > 255 ? 255 : vL );
			}
		return iL;
	}

	/** the lines the oracle prints for its arguments (empty lines dropped) */
	std::vector< std::string > oracle( const std::string& argsA )
	{
		// Runs through the shell, so argsA must not contain characters the shell would interpret.
		// VISION_RECOG_TEST_DIR has to be a string literal set by the build.
		const std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_RECOG_TEST_DIR + "/gabor_oracle.py " + argsA;
		std::vector< std::string > outL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		// A process that cannot be started yields no lines, as does a script that prints nothing.
		// Callers therefore assert the number of lines before using them.
		if( pipeL == nullptr ) return outL;
		std::string lineL;
		int cL;
		// cL is an int so that EOF stays distinct from every character value.
		while( ( cL = fgetc( pipeL ) ) != EOF )
		{
			if( cL != '\n' ) lineL.push_back( char( cL ) );
			else if( !lineL.empty() ) outL.push_back( lineL ), lineL.clear();
		}
		// Keeps a last line that does not end in a newline.
		if( !lineL.empty() ) outL.push_back( lineL );
		pclose( pipeL );
		return outL;
	}

	// Common starting point of the tests: 3 levels of 8 orientations give a jet of 24 values, with
	// wave numbers 1.2, 0.84 and 0.588. radiusE and the map references keep their defaults.
	vfv_CueInfo gaborCue()
	{
		vfv_CueInfo cL;
		cL.positionE = ets_Float3DVec( 3, 4, 5 );
		cL.surfaceE = ets_Float3DVec( 0.2f, 0, -1 );
		cL.kE = 1.2f;
		cL.factorE = 0.7f;
		cL.sigmaE = 2.0f;
		cL.angE = 30;
		cL.axpE = 0;
		cL.levelsE = 3;
		cL.spinE = 8;
		cL.precisionE = 50;
		cL.scoreE = 0.25f;
		return cL;
	}

	vfv_CueInfoList listOf( std::initializer_list< vfv_CueInfo > cuesA )
	{
		vfv_CueInfoList lL;
		for( const vfv_CueInfo& cL : cuesA ) lL.listE.append( ebs_ObjectRef( cL ) );
		return lL;
	}

	// Compares the fields listed here with float tolerance. The y and z components of the surface
	// and the two map references are left out, so tests that depend on them check them separately.
	void expectSameCue( const vfv_CueInfo& aA, const vfv_CueInfo& bA )
	{
		EXPECT_FLOAT_EQ( aA.positionE.x, bA.positionE.x );
		EXPECT_FLOAT_EQ( aA.positionE.y, bA.positionE.y );
		EXPECT_FLOAT_EQ( aA.positionE.z, bA.positionE.z );
		EXPECT_FLOAT_EQ( aA.surfaceE.x, bA.surfaceE.x );
		EXPECT_FLOAT_EQ( aA.kE, bA.kE );
		EXPECT_FLOAT_EQ( aA.factorE, bA.factorE );
		EXPECT_FLOAT_EQ( aA.sigmaE, bA.sigmaE );
		EXPECT_FLOAT_EQ( aA.radiusE, bA.radiusE );
		EXPECT_FLOAT_EQ( aA.angE, bA.angE );
		EXPECT_FLOAT_EQ( aA.axpE, bA.axpE );
		EXPECT_EQ( aA.levelsE, bA.levelsE );
		EXPECT_EQ( aA.spinE, bA.spinE );
		EXPECT_FLOAT_EQ( aA.precisionE, bA.precisionE );
		EXPECT_FLOAT_EQ( aA.scoreE, bA.scoreE );
	}
}

TEST_F( CueModelTest, FactoryMakesTheConcreteClassesOnly )
{
	ebs_Object* oL = vfv_create( vfv_CueInfo_ID );
	ASSERT_NE( oL, nullptr );
	EXPECT_EQ( oL->classId().idE, vfv_CueInfo_ID );
	// The caller owns what the factory returns and has to delete it.
	delete oL;
	for( uint32 idL : { vfv_CueInfoList_ID, vfv_SymCueModel_ID, vfv_Gabor_ID } )
	{
		ebs_Object* pL = vfv_create( idL );
		ASSERT_NE( pL, nullptr );
		EXPECT_EQ( pL->classId().idE, idL );
		delete pL;
	}
	// The class is registered, so the message can give its name, but the factory refuses to make
	// one. An unknown id is reported by number instead; 0x42800F is 4358159.
	EXPECT_EQ( errorOf( [] { delete vfv_create( vfv_CueModel_ID ); } ),
	           "ert_Error ebs_Object* vfv_create( uint32 classIdA ): creation of class 'vfv_CueModel' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete vfv_create( 0x42800F ); } ),
	           "ert_Error ebs_Object* vfv_create( uint32 classIdA ): cannot create class of type number '4358159' class is not registred" );
}

TEST_F( CueModelTest, TablesMatchTheOracle )
{
	const std::vector< std::string > linesL = oracle( "tables" );
	ASSERT_EQ( linesL.size(), 2u ) << "the numpy oracle did not run";
	// The order must match the oracle's output: the sine table on the first line, the Gauss table
	// on the second.
	const ebs_ShortArr* tablesL[ 2 ] = { &gaborE.sineTable(), &gaborE.gaussTable() };
	const int32 sizesL[ 2 ] = { 256, 1024 };
	for( int32 tL = 0; tL < 2; tL++ )
	{
		ASSERT_EQ( tablesL[ tL ]->size(), sizesL[ tL ] );
		std::istringstream inL( linesL[ size_t( tL ) ] );
		for( int32 iL = 0; iL < sizesL[ tL ]; iL++ )
		{
			int vL = 0;
			inL >> vL;
			// Entries are integers and must agree exactly; a difference of one in rounding already
			// fails.
			ASSERT_EQ( ( *tablesL[ tL ] )[ iL ], vL ) << "table " << tL << " entry " << iL;
		}
	}
	// Emptying the tables does not disturb other tests, as each test gets its own fixture object.
	gaborE.clear();
	EXPECT_FALSE( gaborE.initialized() );
	EXPECT_EQ( gaborE.sineTable().size(), 0 );
}

TEST_F( CueModelTest, ResponseFollowsTheFloatingPointKernel )
{
	const eim_ByteImage imageL = texture( 48, 40 );
	// Centre, wave vector, width in units of 1 / |k| and natural logarithm of the precision. The
	// fields are written to the oracle in this order.
	struct Case { float px, py, kx, ky, sigma, lnP; };
	const std::vector< Case > casesL = {
		{ 24.0f, 20.0f, 0.45f, 0.2f, 2.0f, std::log( 100.0f ) },
		{ 17.3f, 22.8f, -0.6f, 0.9f, 3.0f, std::log( 50.0f ) },
		{ 30.5f, 12.25f, 1.5f, -0.4f, 2.5f, std::log( 100.0f ) },
		{ 2.0f, 3.0f, 0.3f, 0.3f, 1.5f, std::log( 20.0f ) }, // support cut by the image border
		{ 25.0f, 19.0f, 0.0f, 2.8f, 4.0f, std::log( 100.0f ) },
	};
	TempDir dirL;
	std::ostringstream sL;
	// Input of the oracle: the image size, the pixel rows, then one line per case. The stream
	// prints six significant digits, a rounding far below the tolerance used.
	sL << imageL.width() << " " << imageL.height() << "\n";
	for( int32 yL = 0; yL < imageL.height(); yL++ )
	{
		for( int32 xL = 0; xL < imageL.width(); xL++ ) sL << int( imageL.data()[ yL * imageL.width() + xL ] ) << " ";
		sL << "\n";
	}
	for( const Case& cL : casesL ) sL << cL.px << " " << cL.py << " " << cL.kx << " " << cL.ky << " " << cL.sigma << " " << cL.lnP << "\n";
	const std::vector< std::string > linesL = oracle( "response " + dirL.write( "cases.txt", sL.str() ) );
	ASSERT_EQ( linesL.size(), casesL.size() ) << "the numpy oracle did not run";
	for( size_t iL = 0; iL < casesL.size(); iL++ )
	{
		const Case& cL = casesL[ iL ];
		double reL = 0, imL = 0;
		std::istringstream( linesL[ iL ] ) >> reL >> imL;
		const vfv_Complex zL = gaborE.response( imageL, ets_Float2DVec( cL.px, cL.py ), ets_Float2DVec( cL.kx, cL.ky ), cL.sigma, cL.lnP );
		const double magL = std::sqrt( reL * reL + imL * imL );
		// Without a clear response the constant part of the tolerance would let a wrong value
		// pass.
		ASSERT_GT( magL, 1.0 ) << "case " << iL;
		// Q10 tables and phases in 1/256 turn: a few percent of the magnitude
		EXPECT_NEAR( zL.re, reL, 0.03 * magL + 0.5 ) << "case " << iL;
		EXPECT_NEAR( zL.im, imL, 0.03 * magL + 0.5 ) << "case " << iL;
	}
}

TEST_F( CueModelTest, ResponseOfFlatOrMissedImagesIsZero )
{
	eim_ByteImage flatL( 40, 40, true );
	for( int32 iL = 0; iL < 40 * 40; iL++ ) flatL.data()[ iL ] = 137;
	const vfv_Complex zL = gaborE.response( flatL, ets_Float2DVec( 20.3f, 19.6f ), ets_Float2DVec( 0.7f, -0.5f ), 2.0f, std::log( 100.0f ) );
	// the mean is removed: what stays is the rounding of the Q10 kernel sums
	const vfv_Complex texL = gaborE.response( texture( 40, 40 ), ets_Float2DVec( 20.3f, 19.6f ), ets_Float2DVec( 0.7f, -0.5f ), 2.0f, std::log( 100.0f ) );
	// A residue is accepted if it is below one percent of what the textured image gives with the
	// same kernel.
	EXPECT_LT( std::hypot( zL.re, zL.im ), 0.01 * std::hypot( texL.re, texL.im ) );
	EXPECT_LT( std::fabs( zL.re ), 0.05f );
	EXPECT_LT( std::fabs( zL.im ), 0.05f );

	const eim_ByteImage imageL = texture( 40, 40 );
	// The support radius is 2 / 0.7 * sqrt( 2 ln 100 ), about 8.7 pixels, so a kernel centred at x
	// = -30 never reaches the image.
	const vfv_Complex farL = gaborE.response( imageL, ets_Float2DVec( -30, 20 ), ets_Float2DVec( 0.7f, 0 ), 2.0f, std::log( 100.0f ) );
	EXPECT_EQ( farL.re, 0.0f );
	EXPECT_EQ( farL.im, 0.0f );
	// A zero wave vector would make the support width sigma / |k| a division by zero; the answer
	// is a zero response.
	const vfv_Complex noWaveL = gaborE.response( imageL, ets_Float2DVec( 20, 20 ), ets_Float2DVec( 0, 0 ), 2.0f, std::log( 100.0f ) );
	EXPECT_EQ( noWaveL.re, 0.0f );
	const vfv_Complex noSigmaL = gaborE.response( imageL, ets_Float2DVec( 20, 20 ), ets_Float2DVec( 0.5f, 0 ), 0.0f, std::log( 100.0f ) );
	EXPECT_EQ( noSigmaL.im, 0.0f );
}

TEST_F( CueModelTest, ResponseBeyondTheFixedPointRangeIsZero )
{
	// a far centre whose huge support still covers the image, and a huge wave number
	const eim_ByteImage imageL = texture( 40, 40 );
	// The radius here is about 6e7 pixels and the centre 3e7 away, so the overlap test alone would
	// not reject it. The coordinate itself has to be checked before conversion to fixed point.
	const vfv_Complex farL = gaborE.response( imageL, ets_Float2DVec( 3e7f, 20 ), ets_Float2DVec( 1e-7f, 0 ), 2.0f, std::log( 100.0f ) );
	EXPECT_EQ( farL.re, 0.0f );
	EXPECT_EQ( farL.im, 0.0f );
	// sigma / |k| is 1, so the support is just about 3 pixels and lies well inside the image; it
	// is the wave number that exceeds the range.
	const vfv_Complex fastL = gaborE.response( imageL, ets_Float2DVec( 20, 20 ), ets_Float2DVec( 3e6f, 0 ), 3e6f, std::log( 100.0f ) );
	EXPECT_EQ( fastL.re, 0.0f );
}

TEST_F( CueModelTest, StoredJetSizesAreChecked )
{
	struct Case { int32 levels, spin; const char* error; };
	// Both limits are inclusive, so 64 and -64 load without error. The smallest int is written as
	// a difference because its magnitude is no int literal; for the same reason it has no positive
	// counterpart, so the range test cannot rely on an absolute value.
	const Case casesL[] = {
		{ 64, -64, "" },
		{ -1, 8, "ert_Error esm_InStream& vfv_CueInfo::read( esm_InStream& inA ):\nlevels (-1) out of range [0, 64]" },
		{ 65, 8, "ert_Error esm_InStream& vfv_CueInfo::read( esm_InStream& inA ):\nlevels (65) out of range [0, 64]" },
		{ 5, -2147483647 - 1, "ert_Error esm_InStream& vfv_CueInfo::read( esm_InStream& inA ):\nspin (-2147483648) out of range [-64, 64]" },
		{ 5, 65, "ert_Error esm_InStream& vfv_CueInfo::read( esm_InStream& inA ):\nspin (65) out of range [-64, 64]" },
	};
	for( const Case& cL : casesL )
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			vfv_CueInfo infoL = gaborCue();
			infoL.levelsE = cL.levels;
			infoL.spinE = cL.spin;
			const std::string tL = toText( infoL, typeL );
			vfv_CueInfo backL;
			// Writing accepts the bad sizes and reading reports them, in the text form as in the
			// binary one. An empty string means nothing was thrown.
			EXPECT_EQ( errorOf( [ & ] { esm_InMemStream inL( tL.data(), int64( tL.size() ), typeL ); backL.read( inL ); } ), cL.error ) << cL.levels << " " << cL.spin;
		}
}

TEST_F( CueModelTest, EffectiveRadiusOfTheLastLevel )
{
	vfv_CueInfo cL = gaborCue();
	cL.precisionE = 0;
	// precision 0 stands for 100
	EXPECT_NEAR( cL.effRadius(), 2.0 * std::sqrt( 2 * std::log( 100.0 ) ) / ( 1.2 * 0.7 * 0.7 ), 1e-4 );
	// ln 1 is 0, so the envelope has no extent. Below 1 the logarithm turns negative and the root
	// would fail, hence the error that follows.
	cL.precisionE = 1;
	EXPECT_FLOAT_EQ( cL.effRadius(), 0.0f );
	cL.precisionE = 0.5f;
	EXPECT_EQ( errorOf( [ & ] { cL.effRadius(); } ), "ert_Error float vfv_CueInfo::effRadius() const:\nprecision < 1" );
}

TEST_F( CueModelTest, MirrorReversesSideAndOrientation )
{
	vfv_CueInfo cL = gaborCue();
	cL.positionE.x = 3;
	// Reflection at x = 10 gives 2 * 10 - 3 = 17.
	cL.mirror( 10 );
	EXPECT_FLOAT_EQ( cL.positionE.x, 17.0f );
	EXPECT_FLOAT_EQ( cL.positionE.y, 4.0f );
	EXPECT_FLOAT_EQ( cL.surfaceE.x, -0.2f );
	EXPECT_FLOAT_EQ( cL.surfaceE.z, -1.0f );
	// The start angle and the direction in which orientations are counted both flip, so the
	// mirrored jet lists matching orientations in the same order.
	EXPECT_FLOAT_EQ( cL.angE, -30.0f );
	EXPECT_EQ( cL.spinE, -8 );
	// Mirroring twice at the same axis must restore the record.
	cL.mirror( 10 );
	vfv_CueInfo backL = gaborCue();
	backL.positionE.x = 3;
	expectSameCue( cL, backL );
}

TEST_F( CueModelTest, SymmetricModelInterleavesMirroredTwins )
{
	vfv_CueInfo aL = gaborCue(), bL = gaborCue(), cL = gaborCue();
	bL.positionE.x = 7;
	bL.levelsE = 2;
	cL.positionE.x = 12;
	cL.spinE = 4;
	cL.levelsE = 5;
	vfv_SymCueModel symL;
	// Base cue i sits at index 2 * i and its twin at 2 * i + 1.
	symL.baseModelE = listOf( { aL, bL, cL } );
	symL.xCenterE = 10;
	EXPECT_EQ( symL.size(), 6 );
	// The base jets have 3 * 8, 2 * 8 and 5 * 4 values, 60 in all, and the twins double that to
	// 120.
	EXPECT_EQ( symL.vectorSize(), 2 * ( 24 + 16 + 20 ) );
	// Index 5 is the twin of the third cue. Its spin is -4, and the size uses the magnitude: 5 * 4
	// = 20.
	EXPECT_EQ( symL.cueSize( 5 ), 20 );
	const vfv_CueInfo c5L = symL.cueInfo( 5 );
	vfv_CueInfo mirroredL = cL;
	mirroredL.mirror( 10 );
	expectSameCue( c5L, mirroredL );
	EXPECT_FLOAT_EQ( c5L.positionE.x, 8.0f );
	expectSameCue( symL.cueInfo( 2 ), bL );

	const egp_SpatialGraph gL = vfv_cueModelGraph( symL );
	ASSERT_EQ( gL.nodeCount(), 6 );
	EXPECT_EQ( gL.node( 3 ).idE, -1 );
	// Node 3 is the twin of the second cue: 2 * 10 - 7 = 13.
	EXPECT_FLOAT_EQ( gL.node( 3 ).posE.x, 13.0f );

	// The base model is an optional reference, so even size() has to report that it is absent.
	vfv_SymCueModel emptyL;
	EXPECT_EQ( errorOf( [ & ] { emptyL.size(); } ), "ert_Error int32 vfv_SymCueModel::size() const:\nbase model missing" );

	const vfv_SymCueModel backL = fromData< vfv_SymCueModel >( toText( symL ) );
	EXPECT_FLOAT_EQ( backL.xCenterE, 10.0f );
	expectSameCue( backL.cueInfo( 5 ), mirroredL );
	const vfv_SymCueModel binL = fromData< vfv_SymCueModel >( toText( symL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( binL.vectorSize(), symL.vectorSize() );
}

TEST_F( CueModelTest, ListElementsMustBeCueRecords )
{
	vfv_CueInfoList lL = listOf( { gaborCue() } );
	// The list takes any object and size() counts it. The wrong class comes to light when the
	// element is copied into a cue record.
	lL.listE.append( ebs_ObjectRef( ets_Float3DMat( 1, 2, 3, 4, 5, 6, 7, 8, 9 ) ) );
	EXPECT_EQ( lL.size(), 2 );
	EXPECT_EQ( lL.cueSize( 0 ), 24 );
	vfv_CueInfo outL;
	const std::string eL = errorOf( [ & ] { lL.cueInfo( 1, outL ); } );
	EXPECT_NE( eL.find( "vfv_CueInfo::operator=" ), std::string::npos ) << eL;
	EXPECT_NE( eL.find( "cannot convert class 'ets_Float3DMat&' into 'vfv_CueInfo&'" ), std::string::npos ) << eL;
	EXPECT_NE( errorOf( [ & ] { lL.cueInfo( 2 ); } ), "" );
}

TEST_F( CueModelTest, CueTextIsOneLine )
{
	vfv_CueInfo cL = gaborCue();
	// A sigma of 0 and the unset radius are left out of the text, whereas axp is written even at
	// 0.
	cL.sigmaE = 0;
	const std::string tL = toText( cL );
	EXPECT_EQ( tL, "vfv_CueInfo 1.03 score=0.250 pos=( +3.00, +4.00, +5.00) surface=(+0.200,+0.000,-1.000) k=1.200 factor=0.700"
	               " ang= 30.0 axp=0.000 prec= 50.0 levels=3 spin=8" );
	vfv_CueInfo backL;
	// Preset values make the missing labels visible: a reader that reset the record first would
	// lose 9 and 4.
	backL.sigmaE = 9;
	backL.radiusE = 4;
	esm_InMemStream inL( tL.data(), int64( tL.size() ), esm_IO_ASCII );
	backL.read( inL );
	// absent labels keep what was there
	EXPECT_FLOAT_EQ( backL.sigmaE, 9.0f );
	EXPECT_FLOAT_EQ( backL.radiusE, 4.0f );
	// The presets are cleared before the comparison, as the text did not carry these two fields.
	backL.sigmaE = 0;
	backL.radiusE = 0;
	expectSameCue( backL, cL );

	// references are embedded on the same line and read back
	cL.sigmaE = 2;
	cL.radiusE = 4.5f;
	cL.mapE = ets_Float3DMat( 1, 2, 3, 4, 5, 6, 7, 8, 9 );
	const std::string mL = toText( cL );
	// The embedded matrix must come without line breaks too, or the record would no longer fit on
	// one line.
	EXPECT_EQ( mL.find( '\n' ), std::string::npos ) << mL;
	EXPECT_NE( mL.find( " sigma=2.000 radius=4.500 " ), std::string::npos ) << mL;
	EXPECT_NE( mL.find( " map= " ), std::string::npos ) << mL;
	const vfv_CueInfo m2L = fromData< vfv_CueInfo >( mL );
	expectSameCue( m2L, cL );
	ASSERT_FALSE( m2L.mapE.isEmpty() );
	EXPECT_TRUE( m2L.ivmapE.isEmpty() );

	// the text rounds; the binary form is exact
	cL.kE = 1.23456f;
	// Text keeps three decimals here, so 1.23456 comes back as 1.235. The binary check below uses
	// exact equality on purpose.
	EXPECT_FLOAT_EQ( fromData< vfv_CueInfo >( toText( cL ) ).kE, 1.235f );
	EXPECT_EQ( fromData< vfv_CueInfo >( toText( cL, esm_IO_BINARY ), esm_IO_BINARY ).kE, 1.23456f );

	// the labelled form of the first version
	const std::string oldL = "vfv_CueInfo 1.00 position = ( 1, 2, 3 ) surface = ( 0, 0, -1 ) k abs = 0.5 levels = 2 spin = -4 score = 0.75";
	// Labels such as "position" and "k abs" differ from today's "pos" and "k", so the reader
	// chooses them by version.
	const vfv_CueInfo oL = fromData< vfv_CueInfo >( oldL );
	EXPECT_FLOAT_EQ( oL.positionE.z, 3.0f );
	EXPECT_FLOAT_EQ( oL.kE, 0.5f );
	EXPECT_EQ( oL.spinE, -4 );
	EXPECT_EQ( oL.levelsE, 2 );
	EXPECT_FLOAT_EQ( oL.scoreE, 0.75f );
}

TEST_F( CueModelTest, OlderBinaryCuesLackTheLaterFields )
{
	const vfv_CueInfo cL = gaborCue();
	for( int32 versionL : { 101, 102, 103 } )
	{
		esm_OutMemStream outL( esm_IO_BINARY );
		// The header and fields are written by hand because the record's own writer produces just
		// the current version.
		cL.classId().write( outL );
		outL.write( versionL );
		cL.positionE.write( outL );
		cL.surfaceE.write( outL );
		outL.write( cL.kE ).write( cL.factorE ).write( cL.sigmaE );
		// Three floats were added with version 102, the first two being the radius and the angle.
		if( versionL > 101 ) outL.write( 6.0f ).write( 45.0f ).write( 0.5f );
		outL.write( cL.levelsE ).write( cL.spinE ).write( cL.precisionE ).write( cL.scoreE );
		// Version 103 put ivmapE in front of mapE, so a 102 stream holds one reference and that
		// one is mapE. Swapping these two lines would exchange the maps.
		if( versionL >= 103 ) ebs_ObjectRef( ets_Float3DMat( 4, 5, 6, 0, 0, 0, 0, 0, 0 ) ).write( outL );
		if( versionL >= 102 ) ebs_ObjectRef( ets_Float3DMat( 1, 2, 3, 0, 0, 0, 0, 0, 0 ) ).write( outL );
		const int64 sizeL = outL.tellp();
		esm_InMemStream inL( outL.data(), sizeL, esm_IO_BINARY );
		vfv_CueInfo rL;
		// A preset outside the written values shows whether the reader touched the field: version
		// 101 must leave -1.
		rL.radiusE = -1;
		rL.read( inL );
		EXPECT_FLOAT_EQ( rL.kE, cL.kE );
		EXPECT_EQ( rL.spinE, cL.spinE );
		EXPECT_FLOAT_EQ( rL.scoreE, cL.scoreE );
		EXPECT_FLOAT_EQ( rL.radiusE, versionL > 101 ? 6.0f : -1.0f ) << versionL;
		EXPECT_FLOAT_EQ( rL.angE, versionL > 101 ? 45.0f : 0.0f ) << versionL;
		EXPECT_EQ( rL.mapE.isEmpty(), versionL < 102 ) << versionL;
		EXPECT_EQ( rL.ivmapE.isEmpty(), versionL < 103 ) << versionL;
		// A field read too many or too few for the version would show up here as an error or as
		// bytes left over.
		EXPECT_TRUE( inL.eof() ) << versionL;
	}
}

TEST_F( CueModelTest, JetOrientationsFollowTheSpinSign )
{
	const eim_ByteImage imageL = texture( 64, 64 );
	ets_Float3DMat idL;
	idL.toIdentity();
	vfv_CueInfo cL = gaborCue();
	cL.levelsE = 2;
	cL.axpE = 1; // orientations 45 * 0.5 degrees apart
	for( int32 spinL : { 4, -4 } )
	{
		cL.spinE = spinL;
		// The caller supplies room for levels * |spin| values, here 2 * 4.
		float jetL[ 8 ];
		vfv_sampleJet( cL, imageL, ets_Float2DVec( 30, 33 ), idL, gaborE, std::log( 50.0f ), jetL );
		for( int32 lL = 0; lL < 2; lL++ )
			for( int32 oL = 0; oL < 4; oL++ )
			{
				// Spin 4 gives 30, 52.5, 75 and 97.5 degrees, spin -4 gives 30, 7.5, -15 and
				// -37.5. The sign sets the direction of counting and the magnitude the number of
				// orientations.
				const double thetaL = ( 30.0 + ( spinL > 0 ? 1 : -1 ) * 22.5 * oL ) * M_PI / 180.0;
				const double kL = 1.2 * std::pow( 0.7, lL );
				// The angle is measured from the y axis, so the sine goes to x and the cosine to
				// y.
				const vfv_Complex zL = gaborE.response( imageL, ets_Float2DVec( 30, 33 ), ets_Float2DVec( float( kL * std::sin( thetaL ) ), float( kL * std::cos( thetaL ) ) ),
				                                        2.0f, std::log( 50.0f ) );
				// Values are stored level by level, with the orientations of one level side by
				// side.
				EXPECT_NEAR( jetL[ lL * 4 + oL ], std::hypot( zL.re, zL.im ), 1e-3 * ( 1 + std::hypot( zL.re, zL.im ) ) ) << spinL << " " << lL << " " << oL;
			}
	}
}

TEST_F( CueModelTest, WaveComponentsAreClampedAfterTheTransform )
{
	const eim_ByteImage imageL = texture( 64, 64 );
	vfv_CueInfo cL = gaborCue();
	cL.levelsE = 1;
	cL.spinE = 1;
	cL.angE = 90; // wave (k, 0) on the surface
	cL.kE = 1.0f;
	// the image is squeezed to a quarter along x: wave vectors grow fourfold
	const ets_Float3DMat mL( 0.25f, 0, 0, 0, 1, 0, 0, 0, 1 );
	float jetL[ 1 ];
	vfv_sampleJet( cL, imageL, ets_Float2DVec( 32, 32 ), mL, gaborE, std::log( 50.0f ), jetL );
	// The x component becomes 4 and is cut to 3.141, just under pi, the highest frequency a pixel
	// grid can carry. Clamping before the transform would leave 1 untouched and still give 4.
	const vfv_Complex zL = gaborE.response( imageL, ets_Float2DVec( 32, 32 ), ets_Float2DVec( 3.141f, float( 4.0 * std::cos( M_PI / 2 ) ) ), 2.0f, std::log( 50.0f ) );
	EXPECT_FLOAT_EQ( jetL[ 0 ], float( std::hypot( double( zL.re ), double( zL.im ) ) ) );
	const vfv_Complex unclampedL = gaborE.response( imageL, ets_Float2DVec( 32, 32 ), ets_Float2DVec( 4.0f, 0.0f ), 2.0f, std::log( 50.0f ) );
	// Without this the test would also pass if clamping made no difference to the response.
	EXPECT_NE( jetL[ 0 ], float( std::hypot( double( unclampedL.re ), double( unclampedL.im ) ) ) );
}

TEST_F( CueModelTest, AbsJetGoesThroughThePoseAndTheWarp )
{
	const eim_ByteImage imageL = texture( 64, 64 );
	vfv_CueInfo cL = gaborCue();
	cL.positionE = ets_Float3DVec( 10, 12, 3 );
	cL.surfaceE = ets_Float3DVec( 0, 0, -1 );
	ets_Float3DMat idL;
	idL.toIdentity();
	// With an identity rotation the cue at ( 10, 12 ) moves by ( 20, 18 ) to the image point ( 30,
	// 30 ) sampled directly below.
	const ets_Float3DAlt altL( ets_Float3DVec( 20, 18, 0 ), idL );
	ebs_FloatArr jetL;
	// A default map stands for no warp, so the pose alone decides the sampling point.
	cL.getAbsGaborJet( imageL, altL, ege_RBFMap2D(), gaborE, jetL );
	ASSERT_EQ( jetL.size(), 24 );
	std::vector< float > directL( 24 );
	// The jet method takes the logarithm of the cue's precision of 50 itself; vfv_sampleJet
	// expects it from the caller.
	vfv_sampleJet( cL, imageL, ets_Float2DVec( 30, 30 ), idL, gaborE, std::log( 50.0f ), directL.data() );
	for( int32 iL = 0; iL < 24; iL++ ) EXPECT_FLOAT_EQ( jetL[ iL ], directL[ size_t( iL ) ] ) << iL;
	cL.precisionE = 0.5f;
	EXPECT_EQ( errorOf( [ & ] { cL.getAbsGaborJet( imageL, altL, ege_RBFMap2D(), gaborE, jetL ); } ),
	           "ert_Error void vfv_CueInfo::getAbsGaborJet(....):\nprecision < 1" );
}

TEST_F( CueModelTest, SurfaceRotationTurnsTheCameraDirectionOntoTheNormal )
{
	// The normals are not of unit length, and the last one is perpendicular to the camera axis;
	// the rotation must cope with both.
	for( const ets_Float3DVec& sL : { ets_Float3DVec( 0.2f, 0, -1 ), ets_Float3DVec( -0.5f, 0.4f, -0.3f ), ets_Float3DVec( 1, 0, 0 ) } )
	{
		const ets_Float3DMat rL = vfv_surfaceRotation( sL, true );
		ets_Float3DVec uL = sL;
		uL.normalize();
		// The camera looks along -z, so this column of the rotation, negated, has to be the unit
		// normal.
		const ets_Float3DVec vL = rL * ets_Float3DVec( 0, 0, -1 );
		EXPECT_NEAR( vL.x, uL.x, 1e-5 );
		EXPECT_NEAR( vL.y, uL.y, 1e-5 );
		EXPECT_NEAR( vL.z, uL.z, 1e-5 );
	}
	// A normal of length 2 along the camera axis needs no turn, so the first row starts like the
	// identity.
	const ets_Float3DMat fL = vfv_surfaceRotation( ets_Float3DVec( 0, 0, -2 ), false );
	EXPECT_FLOAT_EQ( fL.a11, 1.0f );
	EXPECT_FLOAT_EQ( fL.a12, 0.0f );
}

TEST_F( CueModelTest, EyeDistanceNeedsBothEyes )
{
	egp_SpatialGraph gL = rft_graph( { { 2, { 0, 0 } }, { 0, { 10, 20 } }, { 0, { 1, 2 } }, { 1, { 4, 6 } }, { 0, { 100, 100 } } } );
	// Depth counts in the distance: from ( 1, 2, 0 ) to ( 4, 6, 12 ) the differences are 3, 4 and
	// 12, which gives 13. The last node 0 at ( 100, 100 ) comes after both eyes are known and is
	// ignored.
	gL.node( 3 ).posE.z = 12;
	// the later node 0 replaces the earlier one; the walk ends when both are seen
	EXPECT_FLOAT_EQ( vfv_eyeDistance( gL ), 13.0f );
	// A missing eye gives -1, which no real distance can be, so callers have to test for it before
	// dividing.
	EXPECT_FLOAT_EQ( vfv_eyeDistance( rft_graph( { { 0, { 1, 2 } }, { 2, { 4, 6 } } } ) ), -1.0f );
}
