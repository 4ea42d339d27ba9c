/*
 * Exercises the base layer: splitting commands into tokens, the random generator, status words,
 * running jobs through processors, time text and loading an object given inline or by file name.
 * Objects are written to an in-memory stream, the bytes become a string, and a second stream feeds
 * that string to a fresh object. Failures are turned into text by errorOf, so the exact wording of
 * a message is part of what is tested. The cases stand alone, except that the time test changes
 * the process-wide TZ variable and so depends on the order of its steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include "ebs_Framework.h"
#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "esm_MemStream.h"
#include "framework_doubles.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::toText;
using vision_test::CountingTest;
using vision_test::PartJob;
using vision_test::SumResult;

namespace
{
	class Framework : public vision_test::InitAllTest {};

	using Carrier = vision_test::PlainCarrier;

	// Callback for ebs_CallbackProcessor. It runs the job twice into the same result, counts its
	// own calls through the user pointer, which must point to an int, and returns false so that
	// the caller can see whose return value process() hands back.
	bool doubleIt( void* userA, const ebs_Job& jobA, ebs_JobResult& resultA )
	{
		jobA.run( resultA );
		jobA.run( resultA );
		++*static_cast< int* >( userA );
		return false;
	}
}

TEST_F( Framework, CommandTokens )
{
	ebs_Command cL( "copy \"a b\" to c # note" );
	std::vector< std::string > tokensL;
	// peek( 0 ) reads the current token without moving, so advance() is needed in each round.
	// Quoted text stays one token and keeps its quotes.
	for( int iL = 0; iL < 4; iL++ ) tokensL.push_back( cL.peek( 0 ).cStr() ), cL.advance();
	EXPECT_EQ( tokensL, ( std::vector< std::string >{ "copy", "\"a b\"", "to", "c" } ) );
	ebs_Command c2L( "copy \"a b\" to c # note" );
	EXPECT_TRUE( c2L.peek( 0 ) == "copy" );
	// Index 0 and index 1 both name the current token, and the one after it is index 2.
	EXPECT_TRUE( c2L.peek( 1 ) == "copy" );
	EXPECT_TRUE( c2L.peek( 2 ) == "\"a b\"" );
	EXPECT_TRUE( c2L.advance() );
	EXPECT_TRUE( c2L.advance() );
	// next() returns the current token and then moves past it, so after this line the position is
	// at c.
	EXPECT_TRUE( c2L.next() == "to" );
	EXPECT_FALSE( c2L.advance() ); // at c: the rest is a comment

	struct Case { const char* text; std::vector< std::string > tokens; };
	// Neighbouring operator characters can join into one token, as in "=-" and "<=(", while ")"
	// and ";" stay apart. A number with a signed exponent falls into three tokens: 1e-5 gives 1e,
	// - and 5. A quote that is never closed runs to the end of the text.
	const Case casesL[] = {
		{ "  x=-1.5", { "x", "=-", "1.5" } }, { "a<=(b);", { "a", "<=(", "b", ")", ";" } }, { "f(x)", { "f", "(", "x", ")" } },
		{ "1e-5 -4", { "1e", "-", "5", "-", "4" } }, { "w\"open", { "w", "\"open" } },
	};
	for( const Case& kL : casesL )
	{
		ebs_Command xL( kL.text );
		// The limit of 10 tokens ends the loop even if next() stops moving forward; the comparison
		// then fails instead of the test hanging.
		std::vector< std::string > gotL;
		while( xL.position() < xL.textE.length() && gotL.size() < 10 ) gotL.push_back( xL.next().cStr() );
		EXPECT_EQ( gotL, kL.tokens ) << kL.text;
		EXPECT_TRUE( xL.peek( 0 ) == "" );
	}
}

TEST_F( Framework, RandomNumbers )
{
	// The step is state * 16807 modulo 2147483647. Seeds outside [1, 2147483646] act as the nearer
	// end: 0 behaves like 1, and -5 behaves like 2147483646, which is -1 in this modulus and so
	// gives 2147483647 - 16807.
	EXPECT_EQ( ebs_random( 0 ), 16807 );
	EXPECT_EQ( ebs_random( 1 ), 16807 );
	EXPECT_EQ( ebs_random( -5 ), 2147483647 - 16807 );
	EXPECT_EQ( ebs_random( 2147483646 ), 2147483647 - 16807 );
	EXPECT_EQ( ebs_random( 16807 ), 282475249 );
	EXPECT_EQ( ebs_random( 0.0 ), 16807 / 2147483647.0 );
	double dL = 0.5;
	// Each draw is the seed of the next. Neither 0 nor 1 may appear, as both lie outside the
	// states k / 2147483647 with k from 1 to 2147483646.
	for( int iL = 0; iL < 1000; iL++ )
	{
		dL = ebs_random( dL );
		ASSERT_GT( dL, 0.0 );
		ASSERT_LT( dL, 1.0 );
	}
}

// A value the double generator returned, k / 2147483647, carries its integer state k exactly:
// the next double draw equals the integer generator's next state divided the same way (the
// symmetric eigen decomposition's start vectors step k directly on the strength of this).
TEST_F( Framework, DoubleDrawsFollowTheIntegerState )
{
	std::vector< int32 > statesL = { 1, 2, 3, 16807, 2147483645, 2147483646 };
	// The counter has 64 bits because its last step goes to 2147486590, past the largest int32.
	// The sweep adds about half a million states to the hand-picked ones at both ends.
	for( int64_t kL = 1; kL < 2147483646; kL += 4093 ) statesL.push_back( int32( kL ) );
	for( int32 kL : statesL )
	{
		const double xL = kL / 2147483647.0;
		const double nextL = ebs_random( xL );
		ASSERT_EQ( nextL, ebs_random( kL ) / 2147483647.0 ) << "state " << kL;
		// Adding 0.5 before floor rounds to the nearest integer, so a product that lands slightly
		// below k still gives k.
		ASSERT_EQ( int32( std::floor( 0.5 + xL * 2147483647.0 ) ), kL ) << "state " << kL;
	}
}

TEST_F( Framework, CarrierStatus )
{
	struct Case { uint32 stored; bool approved; uint32 effective; };
	// The top bit marks approval. Without it, status() adds 0x40000000 to the stored bits, so 0x5
	// reads as 0x40000005; with it, a stored 0x40000000 is dropped, so 0xC0000000 reads as
	// 0x80000000.
	for( const Case& cL : { Case{ 0x80000000u, true, 0x80000000u }, Case{ 0, false, 0x40000000u }, Case{ 0xC0000000u, true, 0x80000000u }, Case{ 0x5u, false, 0x40000005u } } )
	{
		Carrier dL;
		dL.statusE = cL.stored;
		EXPECT_EQ( dL.approved(), cL.approved );
		EXPECT_EQ( dL.status(), cL.effective );
	}
	Carrier aL;
	aL.statusE = 0x80000000u;
	esm_OutMemStream outL( esm_IO_ASCII );
	// The qualified name calls the base class version directly, whatever the carrier overrides.
	aL.ebs_DataCarrier::write( outL );
	std::string tL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	EXPECT_EQ( tL, "ebs_DataCarrier status = 0X80000000\n" );
	Carrier bL;
	esm_InMemStream inL( tL.data(), int64( tL.size() ), esm_IO_ASCII );
	bL.read( inL );
	EXPECT_EQ( bL.statusE, 0x80000000u );
	// The cast selects the assignment that takes any ebs_Object, so the class mismatch is found at
	// run time.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( bL ) = ebs_IntObj( 1 ); } ),
	           "ert_Error ebs_Object& ebs_DataCarrier::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_IntObj&' into 'ebs_DataCarrier&'" );
}

TEST_F( Framework, ProcessorsAndJobs )
{
	PartJob jobL;
	SumResult resL;
	ebs_Processor procL;
	EXPECT_TRUE( procL.process( jobL, resL ) );
	EXPECT_EQ( resL.sumE, 1 ); // run( 0, 1, result )
	EXPECT_EQ( errorOf( [ & ] { PartJob otherL; jobL.createPartialJob( 0, 2, otherL ); } ),
	           "ert_Error void ebs_Job::createPartialJob( int64 partA, int64 partsA, ebs_Job& jobA ) const:\nThis function is not available in 'ebs_Job'" );
	SumResult totalL;
	// The sum moves to the target and the source returns to zero. The callback check further down
	// relies on this: two runs into resL give 2, not 3.
	resL.mergeToAndReset( totalL );
	EXPECT_EQ( totalL.sumE, 1 );
	EXPECT_EQ( resL.sumE, 0 );

	ebs_CallbackProcessor cbL;
	EXPECT_EQ( errorOf( [ & ] { cbL.process( jobL, resL ); } ),
	           "ert_Error void ebs_CallbackProcessor::process( const ebs_Job& jobA, ebs_JobResult& resultA ) const:\nNo callback defined." );
	int callsL = 0;
	cbL.callback( &doubleIt, &callsL );
	EXPECT_FALSE( cbL.process( jobL, resL ) );
	EXPECT_EQ( resL.sumE, 2 );
	EXPECT_EQ( callsL, 1 );
	ebs_CallbackProcessor copyL;
	copyL = static_cast< const ebs_Object& >( cbL );
	EXPECT_EQ( copyL.callbackE, nullptr ); // assignment does not take the callback
	// Compared as objects, a plain processor equals a callback processor, yet assigning the plain
	// one to the callback one is refused.
	EXPECT_TRUE( procL == static_cast< const ebs_Object& >( cbL ) );
	EXPECT_NE( errorOf( [ & ] { static_cast< ebs_Object& >( cbL ) = procL; } ).find( "cannot convert class 'ebs_Processor&' into 'ebs_CallbackProcessor&'" ),
	           std::string::npos );

	EXPECT_EQ( toText( cbL ), "ebs_CallbackProcessor 1.00\n{\n}\n" );
	ebs_CallbackProcessor readL;
	std::string goodL = toText( cbL );
	esm_InMemStream inL( goodL.data(), int64( goodL.size() ), esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { readL.read( inL ); } ), "" );
	std::string badL = "ebs_CallbackProcessor 1.00\n{ word }\n";
	esm_InMemStream badInL( badL.data(), int64( badL.size() ), esm_IO_ASCII );
	EXPECT_NE( errorOf( [ & ] { readL.read( badInL ); } ).find( "'}' expected" ), std::string::npos );
}

TEST_F( Framework, TestMessages )
{
	esm_OutMemStream outL( esm_IO_ASCII );
	CountingTest tL;
	tL.outE = &outL;
	tL.run();
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) ), "ran 3" );
	// Without a stream the message has nowhere to go, and run() must still finish.
	tL.outE = nullptr;
	tL.run();
	EXPECT_EQ( toText( tL ), "ebs_Test 1.00\n" );
}

TEST_F( Framework, TimeText )
{
	// The expected text holds local time, so the zone is fixed first, and tzset() makes the C
	// library take up the new value.
	vision_test::EnvVar tzL( "TZ", "UTC" );
	tzset();
	ebs_Time tL( 1765782118.25 );
	ebs_String textL = tL.text();
	EXPECT_TRUE( textL == "Mon Dec 15 07:01:58.250 +0h 2025\n" ) << textL.cStr();
	ebs_Time backL( 0.0 );
	backL.time( textL.cStr() );
	// The text carries milliseconds, so a round trip may lose up to one of them; the tolerance
	// leaves a little room for rounding.
	EXPECT_NEAR( backL.secondsE, tL.secondsE, 0.0011 );
	EXPECT_EQ( errorOf( [ & ] { backL.time( "Mon dec 15 07:01:58.123 +0h 2025" ); } ),
	           "ert_Error ebs_Time& ebs_Time::time( const char* timeA ): could not parse month of 'Mon dec 15 07:01:58.123 +0h 2025'" );
	// This field is the daylight saving hour, not a general offset: +0h and +1h occur in this
	// test, +2h is refused.
	EXPECT_EQ( errorOf( [ & ] { backL.time( "Mon Dec 15 07:01:58.123 +2h 2025" ); } ),
	           "ert_Error ebs_Time& ebs_Time::time( const char* timeA ): could not parse daylight savings time indicator of 'Mon Dec 15 07:01:58.123 +2h 2025'" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		tL.write( outL );
		std::string dL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
		esm_InMemStream inL( dL.data(), int64( dL.size() ), typeL );
		ebs_Time rL( 0.0 );
		rL.read( inL );
		EXPECT_NEAR( rL.secondsE, tL.secondsE, 0.0011 );
	}
	// Times beyond the text's range (a fuzzer's 6.4e23 s, NaN from a binary stream) show the nearer end.
	struct Clamped { double seconds; const char* text; };
	// The last second shown is 4294967295, or 2^32 - 1. A time within that second keeps its
	// fraction (.750), a later one gets .999. NaN has no nearer end and is shown as the start.
	for( const Clamped& cL : { Clamped{ 6.40945e23, "Sun Feb  7 06:28:15.999 +0h 2106\n" }, Clamped{ 4294967295.75, "Sun Feb  7 06:28:15.750 +0h 2106\n" },
	                           Clamped{ std::nan( "" ), "Thu Jan  1 00:00:00.000 +0h 1970\n" }, Clamped{ -5e20, "Thu Jan  1 00:00:00.000 +0h 1970\n" } } )
		EXPECT_TRUE( ebs_Time( cL.seconds ).text() == cL.text ) << cL.seconds << ": " << ebs_Time( cL.seconds ).text().cStr();
	// A time read back from its text writes the same text again, for every
	// millisecond value (seconds + ms / 1000.0 is not exact in binary).
	for( int msL = 0; msL < 1000; msL++ )
	{
		ebs_Time oneL( 1765782118.0 + msL / 1000.0 );
		ebs_Time againL( 0.0 );
		againL.time( oneL.text().cStr() );
		ASSERT_TRUE( againL.text() == oneL.text() ) << msL << ": " << oneL.text().cStr() << " / " << againL.text().cStr();
	}
	if( access( "/usr/share/zoneinfo/Europe/Berlin", R_OK ) == 0 )
	{
		vision_test::EnvVar dstL( "TZ", "Europe/Berlin" );
		tzset();
		// Local time is two hours ahead of UTC here, but the text says +1h because it names the
		// daylight saving part alone. Reading it back therefore needs the same TZ still in force.
		ebs_Time summerL( 1751364000.5 ); // 2025-07-01 10:00:00 UTC
		EXPECT_TRUE( summerL.text() == "Tue Jul  1 12:00:00.500 +1h 2025\n" ) << summerL.text().cStr();
		ebs_Time rL( 0.0 );
		rL.time( summerL.text().cStr() );
		EXPECT_NEAR( rL.secondsE, summerL.secondsE, 0.0011 );
	}
	// The inner zone variable has left its scope, so the C library has to read TZ again.
	tzset();
	EXPECT_GT( ebs_Time().secondsE, 1.6e9 );
}

TEST_F( Framework, DataOrFile )
{
	vision_test::TempDir dL;
	dL.write( "z/v.x", "ebs_IntObj 8 " );
	// The third case gives the bare name v.x, which is found through this search path in the
	// directory z.
	vision_test::EnvVar envL( "ZUL_PATH", dL.file( "z" ).c_str() );
	struct Case { const char* text; int32 value; };
	for( const Case& cL : { Case{ "data: ebs_IntObj 5 ", 5 }, Case{ "ebs_IntObj 6", 6 }, Case{ "file = v.x\n", 8 } } )
	{
		esm_InMemStream inL( cL.text, int64( strlen( cL.text ) ), esm_IO_ASCII );
		ebs_ObjectFRPtr pL;
		ebs_readDataOrFile( inL, pL );
		// Stops the test here on null, since the next line dereferences the pointer and casts it
		// without a check.
		ASSERT_NE( pL.object(), nullptr ) << cL.text;
		EXPECT_EQ( static_cast< ebs_IntObj* >( pL.object() )->valueE, cL.value ) << cL.text;
	}
}
