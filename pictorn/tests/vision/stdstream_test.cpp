/*
 * Checks that the standard streams throw on use before esm_init() and write to standard output
 * after it.
 */
#include <gtest/gtest.h>

#include <string>
#include "esm_StreamRef.h"
#include "vision_test_util.h"

using vision_test::errorOf;

// runs in a process of its own: the standard streams are still without descriptors
TEST( StandardStreams, UnattachedUntilInitThenWriteToDescriptorOne )
{
	EXPECT_EQ( errorOf( [] { esm_stdOut.put( 'x' ); } ),
	           "esm_Error bool esm_OutStreamRef::_put( uint8 byteA ): no output stream attached (forgot to initialize library ?)" );
	EXPECT_EQ( errorOf( [] { esm_stdOut.sync(); } ),
	           "esm_Error void esm_OutStreamRef::sync(): no output stream attached (forgot to initialize library ?)" );
	EXPECT_EQ( errorOf( [] { esm_stdIn.get(); } ),
	           "esm_Error uint8 esm_InStreamRef::_get(): no output stream attached (forgot to initialize library ?)" );
	// Asking for the state does not throw, unlike reading, writing or syncing.
	EXPECT_FALSE( esm_stdOut.isOpen() );
	EXPECT_FALSE( esm_stdIn.eof() );

	esm_init();
	EXPECT_TRUE( esm_stdOut.isOpen() );
	testing::internal::CaptureStdout();
	esm_stdOut.write( "x" );
	esm_stdOut.incIndent();
	// The tab comes before 'y' only, as 'x' was written before the indent was raised.
	esm_stdOut.write( "\ny" );
	esm_stdLog.write( "L" );
	// Both streams end up in standard output, and flushing in this order puts "L" last.
	esm_stdOut.flush();
	esm_stdLog.flush();
	EXPECT_EQ( testing::internal::GetCapturedStdout(), "x\n\tyL" );
}
