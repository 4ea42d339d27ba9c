/*
 * Checks the stream library from single tokens up to whole files: parsing, number and string
 * forms, type detection, input and output files, memory streams and the file search. Most parsing
 * tests feed a short text into MemIn, read part of it and then compare what is left, which shows
 * exactly how much was consumed. Output is collected in a memory stream and compared byte by byte.
 * The file tests use sizes above the 16384-byte buffer so that refilling and flushing take part.
 * The literal error texts belong to the checked behaviour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "ebs_FileFunctions.h"
#include "ebs_String.h"
#include "esm_Error.h"
#include "esm_FStream.h"
#include "esm_MemStream.h"
#include "esm_StreamRef.h"
#include "vision_test_util.h"

using vision_test::bytes;
using vision_test::errorOf;

namespace
{
	/** a text or binary input stream over its own copy of the bytes */
	struct MemIn
	{
		explicit MemIn( const std::string& dataA, esm_IOType typeA = esm_IO_ASCII ) : dataE( dataA ), inE( dataE.data(), int64( dataE.size() ), typeA ) {}
		// Reads the stream to its end, so it has to be the last check on that stream.
		std::string rest()
		{
			std::string sL;
			while( !inE.eof() ) sL.push_back( char( inE.get() ) );
			return sL;
		}
		// Must stay declared before inE: members are built in this order, and inE reads straight
		// from this copy.
		std::string dataE;
		esm_InMemStream inE;
	};

	std::string outText( esm_OutMemStream& outA )
	{
		// The length comes from the stream and not from a closing zero, because binary output may
		// contain zeros.
		int64 nL = outA.tellp();
		const uint8* pL = outA.data();
		return std::string( reinterpret_cast< const char* >( pL ), size_t( nL ) );
	}
}

TEST( Lexer, TryReadKeepsOrConsumes )
{
	{
		// The keyword has one space and the data two, so it does not match and nothing is
		// consumed.
		MemIn mL( "size  = 3" );
		EXPECT_FALSE( mL.inE.tryRead( "size =" ) );
		EXPECT_EQ( mL.rest(), "size  = 3" );
	}
	{
		// White space and a '#' comment before the keyword are skipped. line() counts from 0, so
		// one line end gives 1, while error messages count from 1.
		MemIn mL( "  # note\n size = 3" );
		EXPECT_TRUE( mL.inE.tryRead( "size =" ) );
		EXPECT_EQ( mL.inE.line(), 1 );
		EXPECT_EQ( mL.rest(), " 3" );
	}
	{
		MemIn mL( "siz" ); // data ends inside the keyword
		EXPECT_FALSE( mL.inE.tryRead( "size" ) );
		EXPECT_EQ( mL.rest(), "siz" );
	}
	{
		MemIn mL( "  end_of_list x" );
		// The keyword stays unread, but the white space before it is gone afterwards.
		EXPECT_TRUE( mL.inE.isNext( "end_of_list" ) );
		EXPECT_EQ( mL.rest(), "end_of_list x" );
	}
	{
		MemIn mL( "abc def" );
		char bufL[ 16 ];
		EXPECT_EQ( mL.inE.peekToken( bufL, 16, " " ), 3 );
		EXPECT_STREQ( bufL, "abc" );
		// The size includes the closing zero: a buffer of 3 takes "ab" and leaves the 'c' in the
		// stream.
		EXPECT_EQ( mL.inE.readToken( bufL, 3, " " ), 2 );
		EXPECT_STREQ( bufL, "ab" );
		EXPECT_EQ( mL.rest(), "c def" );
	}
}

TEST( Lexer, ExpectReportsTheRestOfTheLine )
{
	MemIn mL( "\n\nfoo bar\nnext" );
	std::string msgL = errorOf( [ & ] { mL.inE.expect( "size =" ); } );
	EXPECT_EQ( msgL, "ert_Error esm_InStream parse error in line 3:\nreading  'foo bar'\nexpected 'size ='\n" );
}

TEST( Lexer, ParseErrorHeaderForms )
{
	vision_test::TempDir dL;
	std::string fL = dL.write( "m.txt", "a\nb\nc" );
	esm_InFStream inL( ert_String( fL.c_str() ), esm_IO_ASCII );
	inL.expect( "a" );
	inL.expect( "b" );
	std::string msgL = errorOf( [ & ] { inL.expect( "x" ); } );
	EXPECT_EQ( msgL, "ert_Error esm_InStream parse error in file '" + fL + "', line 3:\nreading  'c'\nexpected 'x'\n" );

	// Two bytes are too few for an int32. Binary errors carry no line number; the file case below
	// has 5 bytes where a double needs 8.
	MemIn binL( bytes( { 1, 2 } ), esm_IO_BINARY );
	int32 vL = 0;
	EXPECT_EQ( errorOf( [ & ] { binL.inE.read( vL ); } ),
	           "ert_Error esm_InStream parse error:\nvoid esm_InStream::read( int32& int32A ): could not read binary value\n" );

	esm_InFStream binFileL( ert_String( fL.c_str() ), esm_IO_BINARY );
	double dblL = 0;
	EXPECT_EQ( errorOf( [ & ] { binFileL.read( dblL ); } ),
	           "ert_Error esm_InStream parse error in file '" + fL + "':\nvoid esm_InStream::read( double& doubleA ): could not read binary value\n" );
}

TEST( TextNumbers, Integers )
{
	struct Case { const char* text; int64 value; const char* rest; };
	// Reading stops at the first character that does not fit, so "1e3" gives 1 and leaves "e3".
	// Hexadecimal may carry a sign. Without a digit the result is 0, no error is raised and the
	// text stays where it is.
	const Case casesL[] = {
		{ "-0x1F,", -31, "," }, { "12abc", 12, "abc" }, { "1e3", 1, "e3" }, { "+7 ", 7, " " },
		{ " # c\n 42", 42, "" }, { "0xfFz", 255, "z" }, { "abc", 0, "abc" }, { "", 0, "" }, { "0,", 0, "," },
	};
	for( const Case& cL : casesL )
	{
		MemIn mL( cL.text );
		// A value that no case expects, so a variable left unwritten is noticed even where 0 is
		// the answer.
		int32 vL = -99;
		mL.inE.read( vL );
		EXPECT_EQ( vL, cL.value ) << cL.text;
		EXPECT_EQ( mL.rest(), cL.rest ) << cL.text;
	}
	{
		MemIn mL( "-5 9" );
		uint32 uL = 1;
		mL.inE.read( uL );
		// A negative number gives 0 in a uint32 but is still consumed in full, as the next read
		// finds the 9.
		EXPECT_EQ( uL, 0u );
		mL.inE.read( uL );
		EXPECT_EQ( uL, 9u );
	}
	{
		// Numbers too large for their type wrap without an error: 300 - 256 = 44, -129 + 256 =
		// 127, 70000 - 65536 = 4464 and 4294967297 - 4294967296 = 1.
		MemIn mL( "300 -129 70000 4294967297 -9000000000" );
		uint8 u8L; int8 i8L; uint16 u16L; uint32 u32L; int64 i64L;
		mL.inE.read( u8L ).read( i8L ).read( u16L ).read( u32L ).read( i64L );
		EXPECT_EQ( u8L, 44 );
		EXPECT_EQ( i8L, 127 );
		EXPECT_EQ( u16L, 4464 );
		EXPECT_EQ( u32L, 1u );
		EXPECT_EQ( i64L, -9000000000ll );
	}
}

TEST( TextNumbers, Reals )
{
	struct Case { const char* text; double value; const char* rest; };
	// Digits may be missing on one side of the point, and hexadecimal integers are accepted. "nan"
	// is not a number here: it gives 0 and stays unread.
	const Case casesL[] = {
		{ ".5", 0.5, "" }, { "2.5E-1", 0.25, "" }, { "5.", 5.0, "" }, { "-1.25e-3", -1.25e-3, "" },
		{ "1E+08", 1e8, "" }, { "0x1A", 26.0, "" }, { "nan", 0.0, "nan" }, { "3.5,", 3.5, "," },
	};
	for( const Case& cL : casesL )
	{
		MemIn mL( cL.text );
		double vL = -99;
		mL.inE.read( vL );
		// The tolerance is relative, so an expected 0 must be met exactly.
		EXPECT_NEAR( vL, cL.value, std::fabs( cL.value ) * 1e-15 ) << cL.text;
		EXPECT_EQ( mL.rest(), cL.rest ) << cL.text;
	}
	// The sign is taken but a space may not follow it: no digits are found, and the result is a
	// negative zero.
	MemIn negL( "- 5" );
	double dL = 1;
	negL.inE.read( dL );
	EXPECT_EQ( dL, 0.0 );
	EXPECT_TRUE( std::signbit( dL ) );
	EXPECT_EQ( negL.rest(), " 5" );
}

TEST( TextNumbers, WrittenFloatsKeepSixDigits )
{
	esm_OutMemStream outL( esm_IO_ASCII );
	// Six significant digits are kept, so 1.2345678 comes back as 1.23457: the text form loses
	// precision.
	outL.write( 1.2345678f ).write( " " ).write( 0.1 ).write( " " ).write( 1e-7 ).write( " " ).write( int64( -5 ) );
	outL.write( " " ).writeHex( 255u ).write( " " ).write( uint16( 65535 ) ).write( " " ).write( int16( -3 ) );
	std::string textL = outText( outL );
	EXPECT_EQ( textL, "1.23457 0.1 1e-07 -5 0XFF 65535 -3" );
	MemIn mL( textL );
	float fL;
	double aL, bL;
	int64 cL;
	uint32 hL;
	mL.inE.read( fL ).read( aL ).read( bL ).read( cL ).read( hL );
	EXPECT_EQ( fL, 1.23457f );
	EXPECT_DOUBLE_EQ( aL, 0.1 );
	EXPECT_DOUBLE_EQ( bL, 1e-7 );
	EXPECT_EQ( cL, -5 );
	EXPECT_EQ( hL, 255u );
}

TEST( TextBooleans, AcceptedWords )
{
	struct Case { const char* text; bool ok; bool value; };
	// Words count in all lower or all upper case only; "True" and an empty input are errors,
	// unlike numbers, where missing digits give 0.
	const Case casesL[] = {
		{ "1", true, true }, { "0", true, false }, { "true", true, true }, { "TRUE", true, true },
		{ "false", true, false }, { " FALSE", true, false }, { "True", false, false }, { "yes", false, false }, { "", false, false },
	};
	for( const Case& cL : casesL )
	{
		MemIn mL( cL.text );
		// Starts as the opposite of the expected value, so a read that sets nothing fails.
		bool vL = !cL.value;
		std::string msgL = errorOf( [ & ] { mL.inE.read( vL ); } );
		if( cL.ok )
		{
			EXPECT_EQ( msgL, "" ) << cL.text;
			EXPECT_EQ( vL, cL.value ) << cL.text;
		}
		else
		{
			EXPECT_EQ( msgL, "esm_Error bool esm_InStream::readBoolAscii( bool& boolA ): could not read boolean from stream" ) << cL.text;
		}
	}
}

TEST( TextWriting, IndentsNonEmptyLines )
{
	esm_OutMemStream outL( esm_IO_ASCII );
	outL.incIndent();
	outL.incIndent();
	// Tabs are written when the first character of a line arrives and not at the line end. The
	// empty line therefore gets none, and "c" already follows the lower indent.
	outL.write( "a\nb" );
	outL.write( "\n\n" );
	outL.decIndent();
	outL.write( "c\n" );
	outL.write( true ).put( ' ' );
	outL.write( false );
	EXPECT_EQ( outText( outL ), "\t\ta\n\t\tb\n\n\tc\n\ttrue false" );
}

TEST( BinaryForm, PrimitivesAreLittleEndianAndRoundTrip )
{
	esm_OutMemStream outL( esm_IO_BINARY );
	outL.incIndent(); // no tabs in binary data
	outL.write( true ).write( uint8( 0xAB ) ).write( int16( -2 ) ).write( int32( 0x01020304 ) ).write( int64( -1 ) );
	outL.write( 1.5f ).write( 0.25 ).write( "\n" );
	std::string bL = outText( outL );
	// Low bytes come first: -2 is FE FF and 0x01020304 is 4, 3, 2, 1. The text "\n" is written
	// without a closing zero.
	std::string expectL = bytes( { 1, 0xAB, 0xFE, 0xFF, 4, 3, 2, 1 } ) + std::string( 8, char( 0xFF ) ) +
	                      bytes( { 0, 0, 0xC0, 0x3F } ) + bytes( { 0, 0, 0, 0, 0, 0, 0xD0, 0x3F } ) + "\n";
	EXPECT_EQ( bL, expectL );

	MemIn mL( bL, esm_IO_BINARY );
	bool tL; uint8 uL; int16 sL; int32 iL; int64 lL; float fL; double dL;
	mL.inE.read( tL ).read( uL ).read( sL ).read( iL ).read( lL ).read( fL ).read( dL );
	EXPECT_TRUE( tL );
	EXPECT_EQ( uL, 0xAB );
	EXPECT_EQ( sL, -2 );
	EXPECT_EQ( iL, 0x01020304 );
	EXPECT_EQ( lL, -1 );
	EXPECT_EQ( fL, 1.5f );
	EXPECT_EQ( dL, 0.25 );
	uint8 pastL = 7;
	// Takes the line end written last, so the next read starts behind the data.
	mL.inE.get();
	mL.inE.read( pastL ); // one-byte reads past the end give 0
	EXPECT_EQ( pastL, 0 );
	// A byte other than 1 counts as true as well.
	MemIn boolL( bytes( { 0x05 } ), esm_IO_BINARY );
	boolL.inE.read( tL );
	EXPECT_TRUE( tL );
}

TEST( Strings, QuotedAndZeroTerminatedForms )
{
	esm_OutMemStream textOutL( esm_IO_ASCII );
	// In text form write() adds quotes, while writeText() gives the bare characters. The binary
	// form below ends with a zero instead.
	ebs_String( "a b" ).write( textOutL );
	ebs_String( "c" ).writeText( textOutL );
	EXPECT_EQ( outText( textOutL ), "\"a b\"c" );

	esm_OutMemStream binOutL( esm_IO_BINARY );
	ebs_String( "ab" ).write( binOutL );
	EXPECT_EQ( outText( binOutL ), std::string( "ab\0", 3 ) );

	MemIn tL( "  \"x y\" tok\tz\r\nline\r\nrest" );
	ebs_String sL;
	sL.read( tL.inE );
	EXPECT_TRUE( sL == "x y" );
	sL.readToken( tL.inE );
	EXPECT_TRUE( sL == "tok" );
	// Stops at the '\r' of the first line. The next readLine() therefore finds only the line end
	// and returns an empty string; on the line after it, '\r' and '\n' are both dropped.
	sL.readUntil( tL.inE, '\r' );
	EXPECT_TRUE( sL == "z" );
	sL.readLine( tL.inE );
	EXPECT_TRUE( sL == "" );
	sL.readLine( tL.inE );
	EXPECT_TRUE( sL == "line" );
	EXPECT_EQ( tL.rest(), "rest" );

	// The length 7 keeps the zero inside the data. "hi" ends there, and "more" is ended by the end
	// of the data, which is accepted too.
	MemIn bL( std::string( "hi\0more", 7 ), esm_IO_BINARY );
	sL.read( bL.inE );
	EXPECT_TRUE( sL == "hi" );
	sL.read( bL.inE ); // ends at the end of the data
	EXPECT_TRUE( sL == "more" );

	MemIn badL( "abc" );
	EXPECT_NE( errorOf( [ & ] { sL.read( badL.inE ); } ).find( "expected '\"'" ), std::string::npos );
}

TEST( Detection, TypeFromNameOrFirstBytes )
{
	struct Case { std::string data; int type; bool oldBinary; };
	// The two long "BM" cases differ only in byte 6: 0 gives type 7, while 1 falls back to type 2,
	// as do a bare "BM" and empty data. Both byte orders of the "II*" and "MM" marks give type 6.
	const Case casesL[] = {
		{ bytes( { 0, 3, 7, 0 } ), 3, false }, { bytes( { 1, 0 } ), 3, true }, { bytes( { 2 } ), 4, true },
		{ bytes( { 3, 9 } ), 5, true }, { std::string( "II*\0", 4 ), 6, false }, { std::string( "MM\0*", 4 ), 6, false },
		{ std::string( "II+\0", 4 ), 2, false }, { std::string( "BM\x10\0\0\0\0x", 8 ), 7, false },
		{ std::string( "BM\x10\0\0\0\x01x", 8 ), 2, false }, { "BM", 2, false }, { "", 2, false }, { "ebs_Obj", 2, false },
	};
	for( const Case& cL : casesL )
	{
		MemIn mL( cL.data, esm_IO_DETECT );
		EXPECT_EQ( int( mL.inE.ioType() ), cL.type ) << testing::PrintToString( cL.data );
		EXPECT_EQ( mL.inE.oldBinary(), cL.oldBinary );
		// Detection only looks ahead: the position stays 0 and the tested bytes are still there as
		// data.
		EXPECT_EQ( mL.inE.tellg(), 0 );
		EXPECT_EQ( mL.rest(), cL.data );
	}

	vision_test::TempDir dL;
	// The extension wins over the content, and its case does not matter: these bytes alone would
	// be detected as binary, as "model.bin" shows.
	std::string fL = dL.write( "Photo.JPG", bytes( { 0, 3 } ) );
	esm_InFStream jpgL( ert_String( fL.c_str() ), esm_IO_DETECT );
	EXPECT_EQ( jpgL.ioType(), esm_IO_JPG );
	std::string binL = dL.write( "model.bin", bytes( { 0, 3, 1 } ) );
	esm_InFStream binFileL( ert_String( binL.c_str() ), esm_IO_DETECT );
	EXPECT_EQ( binFileL.ioType(), esm_IO_BINARY );
	EXPECT_EQ( binFileL.get(), 0 );
}

TEST( InputFile, WindowedReadingSeekAndPeek )
{
	vision_test::TempDir dL;
	std::string dataL( 40000, '\0' );
	// iL * 7 alone repeats every 256 bytes; adding iL / 256 makes the blocks differ, so data taken
	// from the wrong place is noticed.
	for( size_t iL = 0; iL < dataL.size(); iL++ ) dataL[ iL ] = char( ( iL * 7 + iL / 256 ) & 0xFF );
	std::string fL = dL.write( "big.bin", dataL );
	esm_InFStream inL( ert_String( fL.c_str() ), esm_IO_BINARY );
	ASSERT_TRUE( inL.isOpen() );
	EXPECT_EQ( inL.length(), 40000 );
	std::string gotL;
	while( !inL.eof() ) gotL.push_back( char( inL.get() ) );
	EXPECT_EQ( gotL, dataL );
	EXPECT_EQ( inL.get(), 0 );

	// The second argument names the origin: 0 is the start, 1 the current position and 2 the end.
	// Seeking also works after the end was reached.
	EXPECT_EQ( inL.seekg( 0, 0 ), 0 );
	EXPECT_EQ( inL.get(), uint8( dataL[ 0 ] ) );
	inL.seekg( 5, 2 );
	EXPECT_TRUE( inL.eof() );

	inL.seekg( 20000, 0 );
	std::string blockL( 17000, '\0' );
	// More than one buffer in a single call. It ends at 37000, so going back 10 gives 36990, and
	// only 40000 - 36990 = 3010 bytes are left for the next read.
	EXPECT_EQ( inL._read( blockL.data(), 17000 ), 17000 );
	EXPECT_EQ( blockL, dataL.substr( 20000, 17000 ) );
	inL.seekg( -10, 1 );
	EXPECT_EQ( inL.tellg(), 36990 );
	EXPECT_EQ( inL._read( blockL.data(), 17000 ), 3010 );
	EXPECT_EQ( blockL.substr( 0, 3010 ), dataL.substr( 36990 ) );

	char peekL[ 100 ];
	inL.seekg( 39970, 0 );
	// Near the end a peek returns fewer bytes, here 40000 - 39970 = 30, and the position does not
	// move.
	EXPECT_EQ( inL._peek( peekL, 100 ), 30 );
	EXPECT_EQ( std::string( peekL, 30 ), dataL.substr( 39970 ) );
	EXPECT_EQ( inL.tellg(), 39970 );
	inL.seekg( 100, 0 );
	EXPECT_EQ( inL._peek( peekL, 100 ), 100 );
	EXPECT_EQ( std::string( peekL, 100 ), dataL.substr( 100, 100 ) );
	// One byte more than the buffer holds; a peek this large throws instead of returning less.
	std::string bigPeekL( 16385, '\0' );
	EXPECT_EQ( errorOf( [ & ] { inL._peek( bigPeekL.data(), 16385 ); } ),
	           "ert_Error int64 esm_InFStream::_peek( void* bufA, int64 sizeA ): sizeA '16385' is larger than buffer size '16384'" );

	// One byte into the second buffer, so putting back lands on its border. The passed 0 is not
	// stored: the next read gives the byte of the file, ( 16384 * 7 + 64 ) & 0xFF = 64.
	inL.seekg( 16385, 0 );
	inL.putBack( 0 );
	EXPECT_EQ( inL.tellg(), 16384 );
	EXPECT_EQ( inL.get(), uint8( dataL[ 16384 ] ) );
}

TEST( InputFile, NamesAndOpeningErrors )
{
	vision_test::TempDir dL;
	std::string fL = dL.write( "sub/m.txt", "x" );
	std::string backL = fL;
	// Names with backslashes are accepted, but the stream reports them with slashes.
	for( char& cL : backL ) if( cL == '/' ) cL = '\\';
	esm_InFStream inL( ert_String( backL.c_str() ), esm_IO_ASCII );
	EXPECT_STREQ( inL.fileName(), fL.c_str() );
	EXPECT_EQ( std::string( inL.dirName() ), dL.path() + "/sub" );

	// The slash after a drive is kept, since "C:" alone means something else. For "/m.txt" the
	// result is empty, just as for a bare name.
	EXPECT_EQ( std::string( esm_dirPart( "C:/m.txt" ).cStr() ), "C:/" );
	EXPECT_EQ( std::string( esm_dirPart( "C:m.txt" ).cStr() ), "C:" );
	EXPECT_EQ( std::string( esm_dirPart( "/m.txt" ).cStr() ), "" );
	EXPECT_EQ( std::string( esm_dirPart( "m.txt" ).cStr() ), "" );

	std::string missingL = dL.file( "x" );
	esm_InFStream closedL;
	EXPECT_EQ( errorOf( [ & ] { closedL.open( ert_String( missingL.c_str() ), esm_IO_ASCII ); } ),
	           "esm_NotFoundError void esm_InFStream::open( const ert_String& fileA, esm_IOType ioTypeA ): (File '" + missingL + "') File not found" );
	// A failed open leaves the stream closed and without a name. Reading then gives 0, while
	// putting back throws.
	EXPECT_FALSE( closedL.isOpen() );
	EXPECT_EQ( closedL.fileName(), nullptr );
	EXPECT_EQ( closedL.get(), 0 );
	EXPECT_EQ( errorOf( [ & ] { closedL.putBack( 'a' ); } ), "ert_Error void esm_InFStream::_putBack( uint8 /*byteA*/ ): file is closed" );

	// Catches by type, which errorOf cannot check, as it only returns the text.
	try
	{
		closedL.open( ert_String( dL.path().c_str() ), esm_IO_ASCII );
		ADD_FAILURE() << "a directory opened for reading";
	}
	catch( const esm_AccessError& errorA )
	{
		EXPECT_NE( std::string( errorA.message() ).find( "Read permission denied or given path is directory" ), std::string::npos );
	}

	std::string emptyL = dL.write( "empty", "" );
	esm_InFStream zeroL( ert_String( emptyL.c_str() ), esm_IO_ASCII );
	EXPECT_TRUE( zeroL.eof() );
	EXPECT_EQ( errorOf( [ & ] { zeroL.putBack( 'a' ); } ), "ert_Error void esm_InFStream::_putBack( uint8 /*byteA*/ ): file length is zero" );

	int fdL = ::open( fL.c_str(), O_RDONLY );
	{
		// A stream on a given descriptor has no file name and borrows the descriptor. The block
		// ends the stream first, so the close() below shows that it was still open.
		esm_InFStream onFdL( fdL, esm_IO_ASCII );
		EXPECT_EQ( onFdL.length(), 1 );
		EXPECT_EQ( onFdL.get(), 'x' );
		EXPECT_EQ( onFdL.fileName(), nullptr );
	}
	EXPECT_EQ( ::close( fdL ), 0 ); // not closed by the stream
}

TEST( OutputFile, OverwriteTruncateSeekAndErrors )
{
	vision_test::TempDir dL;
	std::string fL = dL.write( "f.bin", std::string( 100, 'o' ) );
	{
		// With false as last argument the old content stays: 10 bytes are overwritten and 90
		// remain.
		esm_OutFStream outL( ert_String( fL.c_str() ), esm_IO_ASCII, false );
		outL.write( "0123456789" );
		EXPECT_EQ( errorOf( [ & ] { outL.tellp(); } ), "ert_NotImplementedError int64 esm_OutFStream::tell(): function is not available in ascii mode" );
	}
	// Read only after the block, because the stream may hold data in its buffer until it is
	// destroyed.
	EXPECT_EQ( dL.read( "f.bin" ), "0123456789" + std::string( 90, 'o' ) );
	{
		esm_OutFStream outL( ert_String( fL.c_str() ), esm_IO_BINARY, true );
		outL.write( int64( 0x0807060504030201ll ) );
		EXPECT_EQ( outL.seekp( 0, 0 ), 0 );
		// Overwrites the first four of eight bytes: 0x44434241 is stored low byte first as "ABCD",
		// 5 to 8 remain, and the length stays 8.
		outL.write( int32( 0x44434241 ) );
		EXPECT_EQ( outL.tellp(), 4 );
		EXPECT_EQ( outL.length(), 8 );
		// The length itself, 8, is a valid place for writing on; 9 would leave a gap and is
		// refused.
		std::string msgL = errorOf( [ & ] { outL.seekp( 9, 0 ); } );
		EXPECT_EQ( msgL, "esm_BoundsError void esm_OutFStream::setBuffer( int64 indexA ): attempt to set write index '9' beyond file boundaries [0,8]" );
		EXPECT_EQ( outL.seekp( 0, 2 ), 8 );
	}
	EXPECT_EQ( dL.read( "f.bin" ), bytes( { 'A', 'B', 'C', 'D', 5, 6, 7, 8 } ) );

	// larger than the buffer, written in one call and byte-wise
	std::string bigL( 40000, 'b' );
	{
		esm_OutFStream outL( ert_String( fL.c_str() ), esm_IO_BINARY, true );
		// One call larger than the buffer, followed by single bytes; the order must hold where the
		// two ways of writing meet.
		EXPECT_EQ( outL._write( bigL.data(), int64( bigL.size() ) ), 40000 );
		for( int iL = 0; iL < 20000; iL++ ) outL.put( 'c' );
	}
	EXPECT_EQ( dL.read( "f.bin" ), bigL + std::string( 20000, 'c' ) );

	esm_OutFStream badL;
	std::string noDirL = dL.file( "nodir/f.txt" );
	EXPECT_EQ( errorOf( [ & ] { badL.open( ert_String( noDirL.c_str() ), esm_IO_ASCII, true ); } ),
	           "esm_NotFoundError void esm_OutFStream::open( const char* fileA, esm_IOType ioTypeA ): (File '" + noDirL + "') Path not found" );
	EXPECT_NE( errorOf( [ & ] { badL.open( ert_String( dL.path().c_str() ), esm_IO_ASCII, true ); } ).find( "esm_AccessError" ), std::string::npos );
	// Writing to a closed file stream throws, whereas reading from one gives 0.
	EXPECT_EQ( errorOf( [ & ] { badL.put( 'x' ); } ), "ert_Error bool esm_OutFStream::_put( uint8 byteA ): file is closed" );
}

TEST( OutputFile, FailedWriteIsReported )
{
	if( access( "/dev/full", W_OK ) != 0 ) GTEST_SKIP() << "no /dev/full";
	// Linux fails writes to this device as if the disk were full. write() only fills the buffer,
	// so the failure appears at sync(), with 0 of 4 bytes written.
	esm_OutFStream outL( ert_String( "/dev/full" ), esm_IO_BINARY, false );
	outL.write( int32( 1 ) );
	std::string msgL = errorOf( [ & ] { outL.sync(); } );
	EXPECT_NE( msgL.find( "esm_Error int64 esm_OutFStream::sync(): could write only 0 of 4 bytes" ), std::string::npos ) << msgL;
}

TEST( MemoryStreams, BlocksJoinAndInputBounds )
{
	esm_OutMemStream outL( esm_IO_BINARY );
	std::string dataL;
	// 251 does not divide a power of two, so the pattern does not line up with blocks of such a
	// size.
	for( int iL = 0; iL < 10000; iL++ ) dataL.push_back( char( iL % 251 ) );
	outL._write( dataL.data(), 5000 );
	for( int iL = 5000; iL < 10000; iL++ ) outL.put( dataL[ size_t( iL ) ] );
	EXPECT_EQ( outL.blocks(), 3 );
	EXPECT_EQ( outL.tellp(), 10000 );
	// data() joins the three blocks into one to return a single piece of memory. Writing can go on
	// afterwards, but the address should be fetched again, as is done below.
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( outL.data() ), 10000 ), dataL );
	EXPECT_EQ( outL.blocks(), 1 );
	outL.write( "xyz" );
	EXPECT_EQ( outL.tellp(), 10003 );
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( outL.data() ) + 10000, 3 ), "xyz" );
	EXPECT_EQ( errorOf( [ & ] { outL.seekp( 0, 0 ); } ),
	           "ert_NotImplementedError int64 esm_OutMemStream::seekp( int64, int32 ): the function is not available for output memory stream" );
	outL.close();
	EXPECT_EQ( errorOf( [ & ] { outL.put( 'a' ); } ), "ert_Error bool esm_OutMemStream::_put( uint8 byteA ): stream is closed" );

	esm_InMemStream inL;
	// A null block is refused and leaves the stream closed. Reading then throws, unlike the file
	// stream, which gives 0.
	EXPECT_EQ( errorOf( [ & ] { inL.open( nullptr, 3, esm_IO_BINARY ); } ),
	           "ert_Error bool esm_InMemStream::open( const void* blockA, int64 sizeA, esm_IOType ioTypeA  ): blockA is NULL" );
	EXPECT_EQ( errorOf( [ & ] { inL.get(); } ), "ert_Error uint8 esm_InMemStream::_get(): stream is closed" );
	const char blockL[ 3 ] = { 'a', 'b', 'c' };
	inL.open( blockL, 3, esm_IO_BINARY );
	EXPECT_EQ( inL.get(), 'a' );
	EXPECT_EQ( inL.get(), 'b' );
	EXPECT_EQ( inL.get(), 'c' );
	EXPECT_EQ( inL.get(), 0 );
	char bufL[ 4 ];
	// Seeking past the end is no error; the read simply returns 0 bytes. From position 1, two of
	// the four requested bytes are delivered.
	inL.seekg( 10, 0 );
	EXPECT_EQ( inL._read( bufL, 4 ), 0 );
	inL.seekg( 1, 0 );
	EXPECT_EQ( inL._read( bufL, 4 ), 2 );
}

TEST( FileSearch, AlongTheVariable )
{
	vision_test::TempDir dL;
	dL.write( "b/m.bin", "m" );
	bool foundL = true;
	{
		vision_test::EnvVar envL( "ZUL_PATH", nullptr );
		// Without a value to search along, the name comes back unchanged and foundL is reset to
		// false.
		EXPECT_TRUE( ebs_findFile( "m.bin", "ZUL_PATH", 4, &foundL ) == "m.bin" );
		EXPECT_FALSE( foundL );
	}
	// Entries are separated by ';'. The space after the first and the slash after the second must
	// not get into the result. Directory "a" does not hold the file, so the search has to go on to
	// "b".
	std::string pathsL = dL.file( "a" ) + " ;" + dL.file( "b" ) + "/";
	vision_test::EnvVar envL( "ZUL_PATH", pathsL.c_str() );
	EXPECT_EQ( std::string( ebs_findFile( "m.bin", "ZUL_PATH", 4, &foundL ).cStr() ), dL.file( "b/m.bin" ) );
	EXPECT_TRUE( foundL );
	// Names with a root or drive are returned without a search, so foundL is false. The last
	// argument may be null.
	EXPECT_TRUE( ebs_findFile( "/abs/m.bin", "ZUL_PATH", 4, &foundL ) == "/abs/m.bin" );
	EXPECT_FALSE( foundL );
	EXPECT_TRUE( ebs_findFile( "C:/m.bin", "ZUL_PATH", 4, nullptr ) == "C:/m.bin" );
	// Slashes are unified even if the file is not found.
	EXPECT_TRUE( ebs_findFile( "sub\\n.bin", "ZUL_PATH", 4, &foundL ) == "sub/n.bin" );
	EXPECT_FALSE( foundL );

	struct Case { const char* ext; const char* cls; };
	// The case of the extension does not matter; an unknown or empty one gives "ebs_NoClass"
	// instead of an error.
	for( const Case& cL : { Case{ "JPG", "eim_RGBByteImage" }, Case{ "pgm", "eim_ByteImage" }, Case{ "lst", "ebs_ObjectFList" },
	                        Case{ "txt", "ebs_NoClass" }, Case{ "", "ebs_NoClass" }, Case{ "Tiff", "eim_RGBByteImage" } } )
		EXPECT_STREQ( ebs_classNameForExtension( cL.ext ), cL.cls ) << cL.ext;
	// Only the part after the last point counts, and its case is kept.
	EXPECT_TRUE( ebs_fileExtension( "a.b/c.Tar.GZ" ) == "GZ" );
	EXPECT_TRUE( ebs_fileExtension( "abc" ) == "" );
}
