/*
 * Checks the base runtime: counted pointers, error texts, number helpers, printing, the array, the
 * string, the linked list and the float comparison. Expected sizes, counts and message texts are
 * exact, so a change of growth rule or wording shows up here. Some state is shared by the whole
 * process: the deletion counter, the construction counter with its list of destroyed ids, the last
 * error text and the working directory. Tests therefore reset the counters before use, and the
 * path test puts the old directory back at its end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "egc_Functions.h"
#include "ert_Error.h"
#include "ert_Functions.h"
#include "ert_TmplArr.h"
#include "ert_TmplList.h"
#include "ert_TmplPtr.h"
#include "ert_TmplString.h"
#include "counted_ref.h"
#include "vision_test_util.h"

using vision_test::errorOf;

namespace
{
	using Counted = vision_test::CountedRef;

	// Counts constructions and hands out ids; the destructor does not lower it, so it is the
	// number built since the last reset, not the number alive.
	int liveG = 0;
	std::vector< int > destroyedG;

	struct Tracked
	{
		Tracked() : idE( liveG++ ) {}
		// Leaves idE alone, so an id stays with its slot even if the array assigns elements to one
		// another.
		Tracked& operator=( const Tracked& ) { return *this; }
		~Tracked() { destroyedG.push_back( idE ); }
		int idE;
	};
}

TEST( RefCounting, HandOverGivesOneOwnerAndDeletesOnce )
{
	Counted::deletedS = 0;
	{
		// A new object already carries a count of one, and ert_handOver passes that count to the
		// pointer, giving 1 and not 2.
		ert_TmplPtr< Counted > aL( ert_handOver( new Counted() ) );
		EXPECT_EQ( aL->refCount(), 1 );
		{
			ert_TmplPtr< Counted > bL( aL );
			EXPECT_EQ( aL->refCount(), 2 );
			bL = aL.ptr(); // already held: no change
			EXPECT_EQ( aL->refCount(), 2 );
		}
		EXPECT_EQ( aL->refCount(), 1 );
		EXPECT_EQ( Counted::deletedS, 0 );
	}
	EXPECT_EQ( Counted::deletedS, 1 );
}

TEST( RefCounting, StackObjectSurvivesPointerAndCopyStartsAtOne )
{
	Counted::deletedS = 0;
	Counted stackL;
	{
		// The stack object keeps its own count, so the pointer takes it from 1 to 2 and release()
		// brings it back to 1. It never reaches zero, which would delete memory that was not
		// allocated with new.
		ert_TmplPtr< Counted > pL( &stackL );
		EXPECT_EQ( stackL.refCount(), 2 );
		pL.release();
		EXPECT_TRUE( pL.isNull() );
	}
	EXPECT_EQ( stackL.refCount(), 1 );
	EXPECT_EQ( Counted::deletedS, 0 );

	ert_TmplPtr< Counted > holdL( &stackL );
	// The count belongs to the object and not to its value: stackL stands at 2 through holdL, yet
	// the copy starts at 1, and assignment changes neither count.
	Counted copyL( stackL );
	EXPECT_EQ( copyL.refCount(), 1 );
	copyL = stackL;
	EXPECT_EQ( copyL.refCount(), 1 );
	EXPECT_EQ( stackL.refCount(), 2 );
}

TEST( RefCounting, ReassignKeepsObjectReachableOnlyThroughOld )
{
	Counted::deletedS = 0;
	ert_TmplPtr< Counted > pL( ert_handOver( new Counted() ) );
	Counted* rawL = pL.ptr();
	// The pointer holds the only count. Giving that up before taking the new one would go from 1
	// to 0 and delete the object being assigned.
	pL = rawL; // same object
	EXPECT_EQ( Counted::deletedS, 0 );
	pL = static_cast< Counted* >( nullptr );
	EXPECT_EQ( Counted::deletedS, 1 );
}

TEST( Errors, MessageStartsWithClassNameAndFeedsLastError )
{
	{
		ert_RangeError errL( "x = %i", 5 );
		EXPECT_STREQ( errL.message(), "ert_RangeError x = 5" );
		EXPECT_STREQ( ert_lastError(), "ert_RangeError x = 5" );
		// The class name is put into the text when the error is built. A copy as the base class
		// keeps "ert_RangeError" in its message although className() now answers "ert_Error".
		ert_Error copyL( errL );
		EXPECT_STREQ( copyL.message(), "ert_RangeError x = 5" );
		EXPECT_STREQ( copyL.className(), "ert_Error" );
	}
	// Both errors are gone here and the last error is empty, so its text has to be read while an
	// error object still lives.
	EXPECT_STREQ( ert_lastError(), "" );

	EXPECT_EQ( errorOf( [] { throw ert_NotImplementedError( "f(): %s", "no" ); } ), "ert_NotImplementedError f(): no" );
}

TEST( Errors, LongMessageIsWholeButLastErrorIsCut )
{
	std::string longL( 3000, 'q' );
	ert_Error errL( "%s", longL.c_str() );
	EXPECT_EQ( std::string( errL.message() ), "ert_Error " + longL );
	// The message has 10 + 3000 = 3010 characters; the last error keeps the first 1023, that is
	// the prefix and 1013 times 'q'.
	EXPECT_EQ( strlen( ert_lastError() ), 1023u );
	EXPECT_EQ( std::string( ert_lastError() ), ( "ert_Error " + longL ).substr( 0, 1023 ) );
}

TEST( Errors, AssignmentCopiesTextAndSelfAssignmentIsNoOp )
{
	ert_Error aL( "a" );
	ert_RangeError bL( "b" );
	aL = bL;
	EXPECT_STREQ( aL.message(), "ert_RangeError b" );
	const auto& selfL = aL;
	aL = selfL;
	EXPECT_STREQ( aL.message(), "ert_RangeError b" );
}

TEST( Functions, SaturateAndDotProducts )
{
	EXPECT_EQ( ebs_saturateByte( -1 ), 0 );
	EXPECT_EQ( ebs_saturateByte( 256 ), 255 );
	EXPECT_EQ( ebs_saturateByte( 17 ), 17 );

	// 11 elements: one step of eight and a remainder of three; the float sum keeps element order
	float faL[ 11 ], fbL[ 11 ];
	int8 iaL[ 11 ], ibL[ 11 ];
	for( int iL = 0; iL < 11; iL++ )
	{
		// Near 1e8 neighbouring floats are 8 apart, so adding 1 ten times in order leaves 1e8
		// unchanged. Adding up the ones first would give 10 and a result of 1e8 + 8, so the exact
		// comparison below notices a changed order.
		faL[ iL ] = iL == 0 ? 1e8f : 1.0f;
		fbL[ iL ] = 1.0f;
		iaL[ iL ] = int8( -128 );
		ibL[ iL ] = int8( -128 );
	}
	float plainL = 0.0f;
	for( int iL = 0; iL < 11; iL++ ) plainL += faL[ iL ] * fbL[ iL ];
	EXPECT_EQ( ebs_dotProduct( faL, fbL, 11 ), plainL );
	// One product, 16384, fits into 16 bits, but the sum of two, 32768, does not; the total of
	// 180224 needs 32-bit sums.
	EXPECT_EQ( ebs_dotProduct( iaL, ibL, 11 ), 11 * 16384 );

	int16 saL[ 9 ], sbL[ 9 ];
	for( int iL = 0; iL < 9; iL++ ) { saL[ iL ] = 32767; sbL[ iL ] = 32767; }
	// The factor 9ll makes the product 64 bits wide: 9663086601. Taking off 2 * 4294967296 leaves
	// 1073152009, the value expected in 32 bits.
	int64 wideL = 9ll * 32767 * 32767;
	EXPECT_EQ( ebs_dotProduct( saL, sbL, 9 ), int32( uint32( wideL ) ) ); // wraps in 32 bits

	double daL[ 3 ] = { 0.5, 2.0, -1.0 }, dbL[ 3 ] = { 2.0, 0.25, 3.0 };
	EXPECT_DOUBLE_EQ( ebs_dotProduct( daL, dbL, 3 ), -1.5 );
	EXPECT_EQ( ebs_dotProduct( daL, dbL, 0 ), 0.0 );
}

TEST( Functions, CurrentTimeAndPrintHook )
{
	EXPECT_EQ( ert_currentTime( nullptr, nullptr ), 0 );
	int64 secL = 0;
	// Starts outside the valid range, so a call that does not write it fails the check below.
	int32 usL = -1;
	EXPECT_EQ( ert_currentTime( &secL, &usL ), 0 );
	EXPECT_GT( secL, 1600000000ll );
	EXPECT_GE( usL, 0 );
	EXPECT_LT( usL, 1000000 );

	ert_print( "dropped without hook %i", 1 );
	vision_test::PrintCapture capL;
	// Printed text is cut to 1022 characters; the short text after it arrives whole as an entry of
	// its own.
	std::string longL( 2000, 'w' );
	ert_print( "%s", longL.c_str() );
	ert_print( "warn %i", 7 );
	ASSERT_EQ( capL.texts().size(), 2u );
	EXPECT_EQ( capL.texts()[ 0 ].size(), 1022u );
	EXPECT_EQ( capL.texts()[ 1 ], "warn 7" );
}

TEST( Array, SizeRuleKeepsOrReallocates )
{
	ert_TmplArr< int32 > aL;
	aL.size( 10 );
	int32* bufL = aL.data();
	// Shrinking keeps the buffer, so data() stays the same and the allocated size remains 10.
	aL.size( 4 );
	EXPECT_EQ( aL.data(), bufL );
	EXPECT_EQ( aL.size(), 4 );
	EXPECT_EQ( aL.allocatedSize(), 10 );

	ert_TmplArr< int32 > exactL;
	// With exact fit the buffer follows the size: 10 becomes 4, and size 0 gives the buffer up
	// while the mode itself stays on.
	exactL.exactFit( true );
	exactL.size( 10 );
	exactL.size( 4 );
	EXPECT_EQ( exactL.allocatedSize(), 4 );
	exactL.size( 0 );
	EXPECT_EQ( exactL.data(), nullptr );
	EXPECT_EQ( exactL.allocatedSize(), 0 );
	EXPECT_TRUE( exactL.ownsData() );
	EXPECT_TRUE( exactL.exactFit() );

	ert_TmplArr< int32 > keepL;
	keepL.size( 10 );
	for( int iL = 0; iL < 10; iL++ ) keepL[ iL ] = iL * 3;
	// The second argument asks for the old elements to be kept when the array grows.
	keepL.size( 20, true );
	ASSERT_EQ( keepL.size(), 20 );
	for( int iL = 0; iL < 10; iL++ ) EXPECT_EQ( keepL[ iL ], iL * 3 );

	ert_TmplArr< int32 > copyL;
	copyL = keepL;
	EXPECT_EQ( copyL.size(), 20 );
	EXPECT_EQ( copyL[ 9 ], 27 );
	EXPECT_NE( copyL.data(), keepL.data() );
}

TEST( Array, ClassElementsAreBuiltForTheBufferAndDestroyedBackToFront )
{
	liveG = 0;
	destroyedG.clear();
	{
		ert_TmplArr< Tracked > aL;
		aL.size( 3 );
		aL.size( 2 ); // keeps the buffer of 3
		// Still 3: shrinking built no new elements. The unused third one lives on with the buffer
		// and shows up in the destruction order below.
		EXPECT_EQ( liveG, 3 );
	}
	EXPECT_EQ( destroyedG, ( std::vector< int >{ 2, 1, 0 } ) );
}

TEST( Array, FailedAllocationReportsAndLeavesArrayCleared )
{
	ert_TmplArr< int32 > aL;
	aL.size( 5 );
	std::string msgL = errorOf( [ & ] { aL.size( INT_MAX ); } );
	EXPECT_EQ( msgL, "ert_Error void ert_TmplArr<Type>::size( int32 sizeA ):\nFailed to allocate 2147483647 units of 4 bytes\n" );
	// The five old elements are lost as well; after a failure the array is empty, not back in its
	// former state.
	EXPECT_EQ( aL.size(), 0 );
	EXPECT_EQ( aL.data(), nullptr );
}

TEST( String, GrowthEraseFindInsert )
{
	ert_String eL;
	// The buffer size includes the closing zero, so an empty string has 1. Growing goes to at
	// least 32, and the longer string below doubles from 41 to 82; expand() leaves the length
	// alone.
	EXPECT_EQ( eL.bufferSize(), 1 );
	eL.expand( 1 );
	EXPECT_EQ( eL.bufferSize(), 32 );

	ert_String fortyL( std::string( 40, 'a' ).c_str() );
	EXPECT_EQ( fortyL.bufferSize(), 41 );
	fortyL.expand( 1 );
	EXPECT_EQ( fortyL.bufferSize(), 82 );
	EXPECT_EQ( fortyL.length(), 40 );

	struct Case { int pos, count; const char* result; };
	// A count past the end is clipped, while a position at the length (6) or beyond it (7) erases
	// nothing.
	for( const Case& cL : { Case{ 2, 100, "ab" }, Case{ 7, 1, "abcdef" }, Case{ 1, 2, "adef" }, Case{ 6, 1, "abcdef" } } )
	{
		ert_String sL( "abcdef" );
		sL.erase( cL.pos, cL.count );
		EXPECT_TRUE( sL == cL.result ) << cL.pos << "," << cL.count << " gave " << sL.cStr();
	}

	// The try at index 1 matches "ab" and then fails on 'a'; the search has to go on from there to
	// find the match at 3.
	ert_String hayL( "aababc" );
	int32 posL = 0;
	EXPECT_TRUE( hayL.find( "abc", posL ) );
	EXPECT_EQ( posL, 3 );
	posL = 4;
	EXPECT_FALSE( hayL.find( "abc", posL ) );
	// An empty text is found at once, at the position where the search starts.
	posL = 2;
	EXPECT_TRUE( hayL.find( "", posL ) );
	EXPECT_EQ( posL, 2 );

	ert_String insL( "ad" );
	insL.insert( 1, "bc" );
	EXPECT_TRUE( insL == "abcd" );
	EXPECT_EQ( errorOf( [ & ] { insL.insert( 9, "x" ); } ),
	           "ert_RangeError ert_TmplString< T >& ert_TmplString< T >::insert( int32 positionA, const T* subCStringA ): insertion past end of string at position 9;*this: 'abcd', subString: 'x', length = 4" );

	ert_String catL( "x" );
	catL += "yz";
	// Source and target share one buffer, so the characters must still be readable while the
	// string grows.
	catL += catL;
	ert_String plusL = catL + 'q';
	EXPECT_TRUE( catL == "xyzxyz" );
	EXPECT_TRUE( plusL == "xyzxyzq" );
	EXPECT_EQ( plusL.bufferSize(), 8 );
	catL += static_cast< const char* >( nullptr );
	EXPECT_EQ( catL.length(), 6 );
	// a string holding a zero (as a text read from a stream can) equals no text that ends at it, and the
	// comparison reads the text only up to its end
	const ert_String zeroL = ert_String( "ab" ) + char( 0 ) + 'c';
	EXPECT_EQ( zeroL.length(), 4 );
	// Exactly three bytes long, so a comparison that ran over all four characters of zeroL would
	// read outside the vector.
	const std::vector< char > abL = { 'a', 'b', 0 };
	EXPECT_FALSE( zeroL == abL.data() );
	EXPECT_FALSE( zeroL == ert_String( "ab" ) );
	EXPECT_TRUE( ert_String( "ab" ) == abL.data() );

	ert_String fmtL;
	std::string bigL( 5000, 'z' );
	fmtL.format( "%s-%i", bigL.c_str(), 42 );
	EXPECT_EQ( std::string( fmtL.cStr() ), bigL + "-42" );

	ert_String nullL( static_cast< const char* >( nullptr ) );
	EXPECT_EQ( nullL.length(), 0 );
	EXPECT_STREQ( nullL.cStr(), "" );
	EXPECT_TRUE( ebs_strEqual( "ab", "ab" ) );
	EXPECT_FALSE( ebs_strEqual( "ab", "abc" ) );
}

TEST( String, NormalizePath )
{
	char oldL[ 4096 ];
	ASSERT_NE( getcwd( oldL, sizeof( oldL ) ), nullptr );
	vision_test::TempDir dirL;
	ASSERT_EQ( chdir( dirL.path().c_str() ), 0 );
	// Asks the system again instead of using dirL.path(), because getcwd() gives the directory
	// with symbolic links resolved, and relative paths are compared with that form.
	char cwdL[ 4096 ];
	ASSERT_NE( getcwd( cwdL, sizeof( cwdL ) ), nullptr );
	std::string parentL = std::string( cwdL ).substr( 0, std::string( cwdL ).rfind( '/' ) );

	struct Case { const char* in; std::string out; };
	// A drive such as "c:/" counts as a root, backslashes become slashes, and relative paths are
	// put behind the working directory. "x/../../b" goes down one level and up two, so it ends
	// beside that directory.
	const Case casesL[] = {
		{ "/a/b/../c/./d", "/a/c/d" },
		{ "c:/x/../y", "c:/y" },
		{ "a\\.\\b", std::string( cwdL ) + "/a/b" },
		{ "x/../../b", parentL + "/b" },
	};
	for( const Case& cL : casesL )
	{
		ert_String pL( cL.in );
		pL.normalizePath();
		EXPECT_EQ( std::string( pL.cStr() ), cL.out ) << cL.in;
	}

	vision_test::PrintCapture capL;
	// Nothing lies above the root, so the path stays as it was and a message is printed; no error
	// is thrown.
	ert_String badL( "/../x" );
	badL.normalizePath();
	EXPECT_TRUE( badL == "/../x" );
	ASSERT_EQ( capL.texts().size(), 1u );
	EXPECT_EQ( capL.texts()[ 0 ], "void ert_TmplString< T >::normalizePath(): processed path contains parent directory string '..' but parent directory cannot be determined" );
	ASSERT_EQ( chdir( oldL ), 0 );
}

TEST( List, CursorInsertRemoveAndAssign )
{
	ert_TmplList< int > lL;
	lL.append( 10 );
	lL.append( 20 );
	lL.append( 30 );
	lL.remove( 2 );
	// After the last element is removed, the cursor stands on the first one.
	EXPECT_EQ( lL.index(), 0 );
	EXPECT_EQ( lL.current()->valueE, 10 );
	EXPECT_EQ( lL.size(), 2 );

	lL.append( 30 );
	lL.remove( 0 );
	EXPECT_EQ( lL.first()->valueE, 20 );
	EXPECT_EQ( lL[ 1 ], 30 );

	// Going one past the end comes round to the first element, but index() stays 2. A loop must
	// test the index and not wait for a null element.
	lL.goTo( lL.size() );
	EXPECT_EQ( lL.current(), lL.first() );
	EXPECT_EQ( lL.index(), 2 );
	lL.insert( 0 )->valueE = 5;
	EXPECT_EQ( lL[ 0 ], 5 );
	EXPECT_EQ( lL[ 2 ], 30 );
	lL.remove( 7 ); // ignored
	EXPECT_EQ( lL.size(), 3 );

	ert_TmplList< int > shortL;
	shortL.append( 1 );
	// Assignment fits the target to the source in both directions: from 1 element to 3, and below
	// from 3 to 1.
	shortL = lL;
	ASSERT_EQ( shortL.size(), 3 );
	EXPECT_EQ( shortL[ 0 ], 5 );
	EXPECT_EQ( shortL[ 2 ], 30 );
	ert_TmplList< int > oneL;
	oneL.append( 9 );
	shortL = oneL;
	ASSERT_EQ( shortL.size(), 1 );
	EXPECT_EQ( shortL[ 0 ], 9 );

	lL.clear();
	EXPECT_EQ( lL.size(), 0 );
	EXPECT_EQ( lL.first(), nullptr );

	ert_TmplListElement< int > aL, bL;
	// bL now belongs to the ring of aL, so linking it to a second element must be refused until it
	// is unlinked.
	aL.linkFront( bL );
	ert_TmplListElement< int > cL;
	EXPECT_EQ( errorOf( [ & ] { cL.linkFront( bL ); } ),
	           "ert_Error void ert_TmplListElement<Type>::linkFront( ert_TmplListElement<Type>& listElementA ): listElementA is already part of a list" );
	bL.unlink();
}

TEST( Functions, RelativeFloatEquality )
{
	struct Case { float a, b; bool equal; };
	// The tolerance grows with the values: 1000 and 1000.05 are equal, but 1e-30 and 0 are not. At
	// 1.0 a difference of 0.00009 passes and 0.0002 fails. NAN equals nothing, not even itself.
	const Case casesL[] = {
		{ 0.0f, 0.0f, true }, { 0.0f, -0.0f, true }, { 1.0f, 1.00009f, true }, { 1.0f, 1.0002f, false },
		{ -1000.0f, -1000.05f, true }, { 1e-30f, 0.0f, false }, { NAN, NAN, false }, { NAN, 1.0f, false },
	};
	for( const Case& cL : casesL ) EXPECT_EQ( egc_floatEqual( cL.a, cL.b ), cL.equal ) << cL.a << " " << cL.b;
}
