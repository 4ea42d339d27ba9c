// Quantised templates: the word layouts of the working and the exchange cue, the
// checksum, the parity words that find and mend one flipped bit, and what
// import makes of damaged or foreign arrays.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vqc_Cue.h"
#include "vqc_Init.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	class QuantisedCueTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite() { vqc_init(); }
	};

	uint32 sum( const std::vector< uint32 >& wA )
	{
		uint32 sL = 0;
		for( uint32 vL : wA ) sL += vL;
		return sL;
	}

	/** a 4-bit working cue of sizeA quanta with levels (7 k + 3) mod 16 */
	vqc_Cue workingCue( int32 sizeA, int32 formatIdA = 17 )
	{
		vqc_Cue cL;
		cL.sizeE = sizeA;
		cL.bitsE = 4;
		cL.packSizeE = 8;
		cL.formatIdE = formatIdA;
		cL.invNormE = 0.25f;
		cL.imageStampE = 0xABCD1234u;
		cL.dataE.size( ( sizeA + 7 ) / 8 );
		cL.dataE.fill( 0 );
		for( int32 kL = 0; kL < sizeA; kL++ )
			cL.dataE[ kL / 8 ] = int32( uint32( cL.dataE[ kL / 8 ] ) | ( uint32( ( 7 * kL + 3 ) % 16 ) << ( 4 * ( kL % 8 ) ) ) );
		return cL;
	}

	std::vector< uint32 > exported( const evc_Cue& cueA )
	{
		std::vector< uint32 > wL( size_t( cueA.exportSize() ) );
		cueA.exportArr( wL.data(), int32( wL.size() ) );
		return wL;
	}

	/** an exchange template of 128 quanta with score 0.5 */
	std::vector< uint32 > advancedTemplate()
	{
		vqc_AdvancedCue cL( workingCue( 128 ) );
		cL.score( 0.5f );
		cL.setupChecks();
		return exported( cL );
	}

	/** the oracle's parity word of each array (empty when python is missing) */
	std::vector< uint32 > oracleParities( const std::vector< std::vector< uint32 > >& arraysA, int32 posA, int32 negA )
	{
		TempDir dirL;
		std::ostringstream sL;
		for( const auto& aL : arraysA )
		{
			sL << posA << " " << negA;
			for( uint32 wL : aL ) sL << " " << wL;
			sL << "\n";
		}
		std::string fileL = dirL.write( "arrays.txt", sL.str() );
		std::string cmdL = std::string( "/usr/bin/python3 " ) + VISION_RECOG_TEST_DIR + "/secded_oracle.py " + fileL;
		std::vector< uint32 > outL;
		FILE* pipeL = popen( cmdL.c_str(), "r" );
		if( pipeL == nullptr ) return outL;
		unsigned long vL;
		while( fscanf( pipeL, "%lu", &vL ) == 1 ) outL.push_back( uint32( vL ) );
		pclose( pipeL );
		return outL;
	}
}

TEST_F( QuantisedCueTest, ParityOfOneSetBitInTheLastWord )
{
	std::vector< uint32 > wL( 12, 0 );
	wL[ 11 ] = 1;
	EXPECT_EQ( vqc_hammingParity( wL.data(), 12, 4, 5 ), 0x582u );
	vqc_hammingSetup( wL.data(), 12, 4, 5 );
	EXPECT_EQ( wL[ 4 ], 0x582u );
	EXPECT_EQ( wL[ 5 ], 0u - 0x582u );
	EXPECT_EQ( vqc_hammingTest( wL.data(), 12, 4, 5 ), 0 );
}

TEST_F( QuantisedCueTest, ParityAgreesWithAnIndependentOracle )
{
	std::mt19937 rngL( 73 );
	std::vector< std::vector< uint32 > > arraysL;
	for( int32 nL : { 6, 11, 27, 64, 200, 1000 } )
	{
		std::vector< uint32 > aL( static_cast< size_t >( nL ) );
		for( uint32& wL : aL ) wL = uint32( rngL() );
		arraysL.push_back( aL );
	}
	std::vector< uint32 > expectL = oracleParities( arraysL, 4, 5 );
	ASSERT_EQ( expectL.size(), arraysL.size() ) << "python3 with numpy is needed";
	for( size_t iL = 0; iL < arraysL.size(); iL++ )
		EXPECT_EQ( vqc_hammingParity( arraysL[ iL ].data(), int32( arraysL[ iL ].size() ), 4, 5 ), expectL[ iL ] ) << iL;
}

TEST_F( QuantisedCueTest, ParityRefusesArraysBeyondItsReach )
{
	std::vector< uint32 > wL( ( 1u << 25 ), 0 );
	EXPECT_NE( errorOf( [ & ] { vqc_hammingParity( wL.data(), int32( wL.size() ), 4, 5 ); } ).find( "Array size (33554432) too large for encoding" ),
	           std::string::npos );
	EXPECT_EQ( errorOf( [ & ] { vqc_hammingParity( wL.data(), int32( wL.size() ) - 1, 4, 5 ); } ), "" );
}

TEST_F( QuantisedCueTest, ExchangeTemplateLayout )
{
	std::vector< uint32 > wL = advancedTemplate();
	ASSERT_EQ( wL.size(), 27u );
	EXPECT_EQ( wL[ 0 ], 108u );
	EXPECT_EQ( wL[ 1 ], 0x423010u );
	EXPECT_EQ( wL[ 3 ], 17u );
	EXPECT_EQ( wL[ 5 ], 0u - wL[ 4 ] );
	EXPECT_EQ( wL[ 6 ], 0x08000000u );
	EXPECT_EQ( wL[ 7 ], 128u );
	float invL;
	std::memcpy( &invL, &wL[ 8 ], 4 );
	EXPECT_EQ( invL, 0.25f );
	EXPECT_EQ( sum( wL ), 0xFFFFFFFFu );
	// quantum 8 w + j sits in bits 4 j of word 11 + w
	EXPECT_EQ( ( wL[ 11 + 2 ] >> 12 ) & 15u, uint32( ( 7 * 19 + 3 ) % 16 ) );

	vqc_AdvancedCue fromL( workingCue( 16 ) );
	EXPECT_EQ( fromL.exportSize(), 13 );
	EXPECT_EQ( exported( fromL )[ 6 ], 0xF0000000u );
	EXPECT_FLOAT_EQ( fromL.score(), -1.0f );
	// the stored form of this template, word for word (checksum and parity from an independent computation)
	const std::vector< uint32 > storedL = { 0x00000034, 0x00423010, 0xBDE744CC, 0x00000011, 0x0000032E, 0xFFFFFCD2, 0xF0000000,
	                                        0x00000010, 0x3E800000, 0x00000000, 0x00000000, 0x4D6F81A3, 0xC5E7092B };
	EXPECT_EQ( exported( fromL ), storedL );
}

TEST_F( QuantisedCueTest, OneFlippedBitIsFoundAndMendedTwoAreDetected )
{
	const std::vector< uint32 > goodL = advancedTemplate();
	const int32 nL = int32( goodL.size() );
	for( int32 wordL = 0; wordL < nL; wordL++ )
	{
		if( wordL == 4 || wordL == 5 ) continue;
		for( int32 bitL : { 0, 13, 31 } )
		{
			std::vector< uint32 > wL = goodL;
			wL[ size_t( wordL ) ] ^= 1u << bitL;
			EXPECT_EQ( vqc_hammingTest( wL.data(), nL, 4, 5 ), 1 ) << wordL << ":" << bitL;
			EXPECT_EQ( vqc_hammingRepair( wL.data(), nL, 4, 5 ), 1 );
			EXPECT_EQ( wL, goodL ) << wordL << ":" << bitL;

			wL[ size_t( wordL ) ] ^= 1u << bitL;
			int32 otherL = ( wordL + 7 ) % nL;
			if( otherL == 4 || otherL == 5 ) otherL = 6;
			wL[ size_t( otherL ) ] ^= 1u << ( ( bitL + 5 ) % 32 );
			std::vector< uint32 > twiceL = wL;
			EXPECT_EQ( vqc_hammingTest( wL.data(), nL, 4, 5 ), 2 ) << wordL << ":" << bitL;
			EXPECT_EQ( vqc_hammingRepair( wL.data(), nL, 4, 5 ), 2 );
			EXPECT_EQ( wL, twiceL ) << "a double error is left alone";
		}
	}
	std::vector< uint32 > wL = goodL;
	wL[ 4 ] ^= 1u << 9;
	EXPECT_EQ( vqc_hammingTest( wL.data(), nL, 4, 5 ), 0 ) << "a damaged parity copy alone";
	EXPECT_EQ( vqc_hammingTest( wL.data(), nL, 4, nL ), 3 );
	EXPECT_EQ( vqc_hammingTest( wL.data(), nL, -1, 5 ), 3 );
}

TEST_F( QuantisedCueTest, ExchangeImportChecksInOrder )
{
	const std::vector< uint32 > goodL = advancedTemplate();
	struct Case
	{
		const char* name;
		std::vector< uint32 > words;
		int32 given;
		const char* message;
	};
	auto damaged = [ & ]( auto fnA ) { std::vector< uint32 > wL = goodL; fnA( wL ); return wL; };
	std::vector< Case > casesL = {
		{ "word 0 beyond the buffer", damaged( []( std::vector< uint32 >& wA ) { wA[ 0 ] = 4 * 28; } ), 27, "Corrupt data" },
		{ "huge word 0", damaged( []( std::vector< uint32 >& wA ) { wA[ 0 ] = 0xFFFFFFFCu; } ), 27, "Corrupt data" },
		{ "no words given", goodL, 0, "Corrupt data" },
		{ "truncated to ten words", damaged( []( std::vector< uint32 >& wA ) { wA[ 0 ] = 40; } ), 27, "cue is empty" },
		{ "one flipped bit", damaged( []( std::vector< uint32 >& wA ) { wA[ 20 ] ^= 0x100; } ), 27, "Correctable parity error." },
		{ "two flipped bits", damaged( []( std::vector< uint32 >& wA ) { wA[ 20 ] ^= 0x101; } ), 27, "Double parity error." },
		{ "checksum word off, parity redone",
		  damaged( []( std::vector< uint32 >& wA ) { wA[ 2 ] += 1; vqc_hammingSetup( wA.data(), 27, 4, 5 ); } ), 27, "Checksum error." },
		{ "quantum count off, checks redone",
		  damaged( []( std::vector< uint32 >& wA ) { wA[ 7 ] = 120; vqc_checksumSetup( wA.data(), 27, 2 ); vqc_hammingSetup( wA.data(), 27, 4, 5 ); } ), 27,
		  "Inconsistent size values." },
	};
	for( const Case& cL : casesL )
	{
		vqc_AdvancedCue cueL;
		std::string errL = errorOf( [ & ] { cueL.importArr( cL.words.data(), cL.given ); } );
		EXPECT_NE( errL.find( cL.message ), std::string::npos ) << cL.name << ": " << errL;
	}
	vqc_AdvancedCue nullL;
	EXPECT_NE( errorOf( [ & ] { nullL.importArr( nullptr, 27 ); } ).find( "int32 vqc_Cue::importArr( const uint32* arrA, int32 arrSizeA ):\nCorrupt data" ),
	           std::string::npos );
}

TEST_F( QuantisedCueTest, ImportedDamageStaysForRepair )
{
	const std::vector< uint32 > goodL = advancedTemplate();
	std::vector< uint32 > wL = goodL;
	wL[ 15 ] ^= 1u << 30;
	vqc_AdvancedCue cueL;
	EXPECT_NE( errorOf( [ & ] { cueL.importArr( wL.data(), int32( wL.size() ) ); } ).find( "Correctable parity error." ), std::string::npos );
	EXPECT_EQ( cueL.repair(), 1 );
	EXPECT_EQ( errorOf( [ & ] { cueL.checkConsistency(); } ), "" );
	EXPECT_EQ( exported( cueL ), goodL );
}

TEST_F( QuantisedCueTest, ExportNeedsRoomAndWritesNothingWithout )
{
	vqc_AdvancedCue cueL( workingCue( 128 ) );
	std::vector< uint32 > wL( 26, 0x5A5A5A5Au );
	std::string errL = errorOf( [ & ] { cueL.exportArr( wL.data(), 26 ); } );
	EXPECT_EQ( errL, "ert_Error int32 vqc_AdvancedCue::exportArr( uint32* arrA, int32 arrSizeA ) const:\ninsufficient external cue-memory allocated\n"
	                 "108 bytes required\n104 bytes allocated\n" );
	EXPECT_EQ( wL, std::vector< uint32 >( 26, 0x5A5A5A5Au ) );
	vqc_Cue workL = workingCue( 9 );
	EXPECT_NE( errorOf( [ & ] { workL.exportArr( wL.data(), 12 ); } ).find( "52 bytes required\n48 bytes allocated" ), std::string::npos );
}

TEST_F( QuantisedCueTest, AllocAndConversionErrors )
{
	vqc_AdvancedCue cueL;
	EXPECT_EQ( errorOf( [ & ] { cueL.alloc( 12 ); } ), "ert_Error void vqc_AdvancedCue::alloc( int32 cueSizeA ):\ncueSizeA (12) must be mutiple of 8" );
	vqc_Cue threeL = workingCue( 16 );
	threeL.bitsE = 3;
	EXPECT_NE( errorOf( [ & ] { vqc_AdvancedCue fromL( threeL ); } ).find( "cueL.bits() == 3, 4 expected" ), std::string::npos );
	vqc_Cue shortL = workingCue( 16 );
	shortL.dataE.size( 1 );
	EXPECT_NE( errorOf( [ & ] { vqc_AdvancedCue fromL( shortL ); } ), "" ) << "data shorter than the size";
	std::vector< uint32 > wL( 4, 0 );
	EXPECT_EQ( errorOf( [ & ] { vqc_checksumSetup( wL.data(), 4, 4 ); } ),
	           "ert_Error void vqc_checksumSetup( uint32* dataA, int32 sizeA, int32 idxA ):\nidxA (4) out of range [0, 3].\n" );
	EXPECT_NE( errorOf( [ & ] { vqc_hammingSetup( wL.data(), 4, 1, 7 ); } ).find( "negIdxA (7) out of range [0, 3]." ), std::string::npos );
}

TEST_F( QuantisedCueTest, WorkingTemplateRoundTrip )
{
	vqc_Cue cueL = workingCue( 9 );
	std::vector< uint32 > wL = exported( cueL );
	ASSERT_EQ( wL.size(), 13u );
	EXPECT_EQ( wL[ 0 ], 52u );
	EXPECT_EQ( wL[ 1 ], 0x423002u );
	EXPECT_EQ( wL[ 4 ], 9u );
	EXPECT_EQ( wL[ 5 ], 4u );
	EXPECT_EQ( wL[ 6 ], 8u );
	EXPECT_EQ( wL[ 8 ], 0xABCD1234u );
	EXPECT_EQ( wL[ 9 ], 2u );
	EXPECT_EQ( sum( wL ), 0xFFFFFFFFu );

	vqc_Cue backL;
	EXPECT_EQ( backL.importArr( wL.data(), 13 ), 13 );
	EXPECT_EQ( exported( backL ), wL );
	for( int32 kL = 0; kL < 9; kL++ ) EXPECT_EQ( backL.quantum( kL ), uint32( ( 7 * kL + 3 ) % 16 ) );
}

TEST_F( QuantisedCueTest, WorkingImportRefusesAndKeepsTheCue )
{
	const std::vector< uint32 > goodL = exported( workingCue( 9 ) );
	auto resum = []( std::vector< uint32 >& wA ) { wA[ 10 ] = 0; vqc_checksumSetup( wA.data(), int32( wA.size() ), 10 ); };
	struct Case
	{
		const char* name;
		void ( *damage )( std::vector< uint32 >& );
		bool resum;
		int32 given;
		const char* message;
	};
	const Case casesL[] = {
		{ "word 0 beyond the buffer", []( std::vector< uint32 >& wA ) { wA[ 0 ] = 56; }, false, 13, "Corrupt data" },
		{ "shorter than a header", []( std::vector< uint32 >& wA ) { wA[ 0 ] = 40; }, false, 13, "Corrupt data" },
		{ "a bit flipped", []( std::vector< uint32 >& wA ) { wA[ 12 ] ^= 4; }, false, 13, "Checksum error" },
		{ "another class", []( std::vector< uint32 >& wA ) { wA[ 1 ] = 0x423010; }, true, 13, "Format Error (Different object associated)" },
		{ "export format 1", []( std::vector< uint32 >& wA ) { wA[ 2 ] = 1; }, true, 13, "Format Error (Unsupported export format number)" },
		{ "data word count off", []( std::vector< uint32 >& wA ) { wA[ 9 ] = 200; }, true, 13, "Corrupt data" },
		{ "zero bits", []( std::vector< uint32 >& wA ) { wA[ 5 ] = 0; }, true, 13, "Corrupt data" },
		{ "33 bits", []( std::vector< uint32 >& wA ) { wA[ 5 ] = 33; wA[ 6 ] = 0; }, true, 13, "Corrupt data" },
		{ "pack size off", []( std::vector< uint32 >& wA ) { wA[ 6 ] = 16; }, true, 13, "Corrupt data" },
		{ "more quanta than data", []( std::vector< uint32 >& wA ) { wA[ 4 ] = 17; }, true, 13, "Corrupt data" },
		{ "negative size", []( std::vector< uint32 >& wA ) { wA[ 4 ] = 0xFFFFFFFFu; }, true, 13, "Corrupt data" },
	};
	for( const Case& cL : casesL )
	{
		std::vector< uint32 > wL = goodL;
		cL.damage( wL );
		if( cL.resum ) resum( wL );
		vqc_Cue cueL = workingCue( 24, 5 );
		const std::vector< uint32 > beforeL = exported( cueL );
		std::string errL = errorOf( [ & ] { cueL.importArr( wL.data(), cL.given ); } );
		EXPECT_EQ( errL, std::string( "ert_Error int32 vqc_Cue::importArr( const uint32* arrA, int32 arrSizeA ):\n" ) + cL.message ) << cL.name;
		EXPECT_EQ( exported( cueL ), beforeL ) << cL.name;
	}
}

TEST_F( QuantisedCueTest, StreamFormsRoundTrip )
{
	vqc_Cue workL = workingCue( 9 );
	vqc_AdvancedCue advL( workingCue( 32 ) );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_EQ( exported( fromData< vqc_Cue >( toText( workL, typeL ), typeL ) ), exported( workL ) );
		EXPECT_EQ( exported( fromData< vqc_AdvancedCue >( toText( advL, typeL ), typeL ) ), exported( advL ) );
	}
	std::string textL = toText( advL );
	size_t closeL = textL.rfind( '}' );
	ASSERT_NE( closeL, std::string::npos );
	vqc_AdvancedCue otherL( workingCue( 8 ) );
	std::string otherTextL = toText( otherL );
	size_t dataL = otherTextL.find( "data =" );
	ASSERT_NE( dataL, std::string::npos );
	std::string twiceL = textL.substr( 0, closeL ) + otherTextL.substr( dataL );
	EXPECT_EQ( exported( fromData< vqc_AdvancedCue >( twiceL ) ), exported( otherL ) ) << "the last data entry wins";
	std::string strayL = textL.substr( 0, closeL ) + "size = 3\n}\n";
	EXPECT_NE( errorOf( [ & ] { fromData< vqc_AdvancedCue >( strayL ); } ).find( "'}' expected" ), std::string::npos );
}
