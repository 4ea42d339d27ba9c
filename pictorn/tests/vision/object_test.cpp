/*
 * Checks object references by writing them to memory streams, reading them back and comparing
 * exact bytes, exact texts and exact error messages. The fixture's helpers form the usual path:
 * written() turns a reference into a string, readRef() parses such a string into a new reference,
 * and valueOf() takes the number out of the object held. Tests on files build them in a temporary
 * directory, and names without a file of their own to start from are looked up through ZUL_PATH.
 * The classes used come from eap_classIdArrG, so eap_init() has to run first.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include "ebs_ObjectRef.h"
#include "esm_FStream.h"
#include "esm_MemStream.h"
#include "test_library.h"
#include "vision_test_util.h"

using vision_test::bytes;
using vision_test::errorOf;
using ::testing::HasSubstr;

namespace
{
	class ObjectModel : public testing::Test
	{
	protected:
		// gtest calls this before each test, so eap_init() has to bear being called again in the
		// same process.
		void SetUp() override { eap_init(); }

		// The length is taken from tellp() because the binary form contains zero bytes; a plain C
		// string would end at the first one.
		static std::string written( const ebs_ObjectRef& refA, esm_IOType typeA )
		{
			esm_OutMemStream outL( typeA );
			refA.write( outL );
			return std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
		}

		// The result outlives both the stream and, in most calls, the string it was read from, so
		// the checks on it also need a reference that kept nothing of either. A parse error leaves
		// through this function, which is why the failing calls sit inside errorOf().
		static ebs_ObjectRef readRef( const std::string& dataA, esm_IOType typeA )
		{
			esm_InMemStream inL( dataA.data(), int64( dataA.size() ), typeA );
			ebs_ObjectRef refL;
			refL.read( inL );
			return refL;
		}

		// The static_cast checks nothing itself; object() does that by refusing an empty reference
		// or a class that is not the one asked for. Entry 1 of the id array has to stay eap_Value
		// for the pair to match.
		static int32 valueOf( const ebs_ObjectRef& refA )
		{
			return static_cast< const eap_Value& >( refA.object( eap_classIdArrG[ 1 ] ) ).valueE;
		}
	};
}

TEST_F( ObjectModel, ReferenceRoundTripsInBothForms )
{
	ebs_ObjectRef emptyL;
	ebs_ObjectRef fullL( eap_Value( 5 ) );
	EXPECT_EQ( written( emptyL, esm_IO_ASCII ), "ebs_ObjectRef to NULL " );
	EXPECT_EQ( written( fullL, esm_IO_ASCII ), "ebs_ObjectRef to eap_Value 5 " );
	// An empty reference is its class header followed by a single 0 and nothing more.
	EXPECT_EQ( written( emptyL, esm_IO_BINARY ), bytes( { 0, 3, 0x17, 0, 0, 0, 0 } ) );
	// The header is 0, 3 and the class id as four bytes, lowest first. The 1 after it says that an
	// object follows, which brings its own header (1, 0x50, 0, 0 is 0x5001) and then 5 as a 32-bit
	// integer.
	EXPECT_EQ( written( fullL, esm_IO_BINARY ), bytes( { 0, 3, 0x17, 0, 0, 0, 1, 0, 3, 1, 0x50, 0, 0, 5, 0, 0, 0 } ) );
	// Equality is by content here, since each object read back is a new one.
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		EXPECT_TRUE( readRef( written( emptyL, typeL ), typeL ) == emptyL );
		ebs_ObjectRef backL = readRef( written( fullL, typeL ), typeL );
		EXPECT_TRUE( backL == fullL );
		EXPECT_EQ( valueOf( backL ), 5 );
	}
	// The leading class name may be missing: a bare NULL still gives an empty reference.
	EXPECT_TRUE( readRef( "NULL", esm_IO_ASCII ).isEmpty() );
	// Comments, line breaks and repeated blanks between the words are skipped.
	EXPECT_TRUE( readRef( " # comment\n ebs_ObjectRef   to\nNULL ", esm_IO_ASCII ).isEmpty() );
	EXPECT_EQ( valueOf( readRef( "eap_Value 7", esm_IO_ASCII ) ), 7 ); // the object alone
	EXPECT_EQ( valueOf( readRef( bytes( { 0, 3, 1, 0x50, 0, 0, 9, 0, 0, 0 } ), esm_IO_BINARY ) ), 9 );
	// The header of a file reference is accepted as well, so text written by ebs_ObjectFRef with
	// its object embedded can be read into an ebs_ObjectRef.
	EXPECT_EQ( valueOf( readRef( "ebs_ObjectFRef to eap_Value 4 ", esm_IO_ASCII ) ), 4 );

	std::string msgL = errorOf( [] { readRef( "??? data", esm_IO_ASCII ); } );
	EXPECT_EQ( msgL, "ert_Error esm_InStream parse error in line 1:\nebs_ObjectRef& ebs_ObjectRef::read( esm_InStream& inA ):\nCould not detect class ID.\nUnknown data format.\n...reading:\n??? data\n" );
}

TEST_F( ObjectModel, CopiesAreIndependentAndComparisonsFollowContents )
{
	ebs_ObjectRef aL( eap_Value( 1 ) );
	ebs_ObjectRef bL( aL );
	// bL was copied from an eap_Value, so the downcast holds although only the base class is asked
	// for. The change must not reach aL, which would turn to 2 as well if the copy shared its
	// object.
	static_cast< eap_Value& >( bL.object( ebs_objectClassId() ) ).valueE = 2;
	EXPECT_EQ( valueOf( aL ), 1 );
	EXPECT_FALSE( aL == bL );
	bL = aL;
	EXPECT_TRUE( aL == bL );
	// Equal but at different addresses: assignment copies the object instead of sharing it.
	EXPECT_NE( aL.ptr(), bL.ptr() );
	EXPECT_TRUE( aL == eap_Value( 1 ) );
	// An empty reference equals neither an object nor a filled reference, and comparing it must
	// not fail for want of an object.
	EXPECT_FALSE( ebs_ObjectRef() == eap_Value( 1 ) );
	EXPECT_FALSE( ebs_ObjectRef() == aL );
	// Assigning an object yields the object now held, not the reference. Its count of 1 shows that
	// bL is the only owner, and the temporary on the right is gone after this statement.
	ebs_Object& heldL = ( bL = eap_Value( 3 ) );
	EXPECT_EQ( &heldL, bL.ptr() );
	EXPECT_EQ( heldL.refCount(), 1 );
	// Given a class id alone, the reference creates a new object of that class.
	ebs_ObjectRef byClassL( eap_classIdArrG[ 3 ] );
	EXPECT_TRUE( byClassL.ptr()->isKindOf( eap_classIdArrG[ 3 ] ) );
	EXPECT_FALSE( byClassL.ptr()->isKindOf( eap_classIdArrG[ 1 ] ) );
}

TEST_F( ObjectModel, CheckedAccessCastsAndAssignments )
{
	ebs_ObjectRef refL( eap_Value( 1 ) );
	// Asking for a base class succeeds and gives the very same object.
	EXPECT_EQ( &refL.object( ebs_objectClassId() ), refL.ptr() );
	EXPECT_EQ( errorOf( [ & ] { refL.object( eap_classIdArrG[ 3 ] ); } ),
	           "ert_Error ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA ): cannot cast 'eap_Value&' to 'eap_Other&'" );
	// Being const selects the const overload of object(), whose signature appears in the expected
	// text.
	const ebs_ObjectRef emptyL;
	EXPECT_EQ( errorOf( [ & ] { emptyL.object( eap_classIdArrG[ 1 ] ); } ),
	           "ert_Error const ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA ) const: cidA = eap_Value no object is referenced" );
	eap_Value vL;
	// Through ebs_Object& the assignment is dispatched at run time to eap_Value's operator taking
	// any object, and that one has to compare the classes because the compiler no longer can.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( vL ) = eap_Other( 2 ); } ),
	           "ert_Error ebs_Object& eap_Value::operator=( const ebs_Object& objectA ): cannot convert class 'eap_Other&' into 'eap_Value&'" );
}

TEST_F( ObjectModel, CloneCreatesByClassIdOrFailsWithoutFactory )
{
	eap_Value vL( 42 );
	// The clone arrives with one owner, cL, and equals its source without being it.
	ebs_ObjectPtr cL = vL.clone();
	EXPECT_EQ( cL->refCount(), 1 );
	EXPECT_TRUE( *cL == vL );
	EXPECT_NE( cL.ptr(), &vL );

	eap_Abstract aL;
	// Declared outside the lambda so that it can be looked at after the failure: clone() throws
	// before the assignment takes place, and the pointer stays null.
	ebs_ObjectPtr noneL;
	EXPECT_EQ( errorOf( [ & ] { noneL = aL.clone(); } ),
	           "ert_Error ebs_Object* eap_create( uint32 classIdA ): creation of class 'eap_Abstract' is disabled or not implemented" );
	EXPECT_TRUE( noneL.isNull() );
}

TEST_F( ObjectModel, HeaderReadingAcceptsObjectsOnly )
{
	eap_Value vL;
	// The length counts the characters without a terminator, as for the other literals handed to
	// streams here.
	esm_InMemStream otherL( "eap_Other 3", 11, esm_IO_ASCII );
	vL.read( otherL ); // another object class is accepted by the header
	EXPECT_EQ( vL.valueE, 3 );

	// ebs_String is a known class but not derived from ebs_Object, so the name is found and then
	// refused. In the next case the name is unknown and the lookup's own error is passed on inside
	// the parse error.
	std::string msgL = errorOf( [ & ] { esm_InMemStream sL( "ebs_String 3", 12, esm_IO_ASCII ); vL.read( sL ); } );
	EXPECT_EQ( msgL, "ert_Error esm_InStream parse error in line 1:\nesm_InStream& ebs_Object(eap_Value)::read( esm_InStream& inA ): reading file of class 'ebs_String' which is not an object\n" );

	msgL = errorOf( [ & ] { esm_InMemStream sL( "\nqqq_Thing 3", 12, esm_IO_ASCII ); vL.read( sL ); } );
	EXPECT_EQ( msgL, "ert_Error esm_InStream parse error in line 2:\nesm_InStream& ebs_Object(eap_Value)::read( esm_InStream& inA ): Error reading class id from file. Original error message:\nert_Error const ebs_ClassId& ebs_classId( const char* classNameA ): could not find branch of class name qqq_Thing\n" );
	EXPECT_STREQ( ert_lastError(), "" ); // the wrapped error was destroyed after the new one was built
}

TEST_F( ObjectModel, FilesBytesAndStrings )
{
	vision_test::TempDir dL;
	eap_Value vL( -12 );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		std::string fL = dL.file( typeL == esm_IO_ASCII ? "v.txt" : "v.bin" );
		vL.writeFile( ert_String( fL.c_str() ), typeL );
		eap_Value backL;
		// No stream type is passed, so readFile() has to tell text from binary by the content.
		backL.readFile( ert_String( fL.c_str() ) );
		EXPECT_EQ( backL.valueE, -12 );
	}
	EXPECT_EQ( dL.read( "v.txt" ), "eap_Value -12 " );

	ert_TmplArr< uint8 > arrL;
	vL.toByteArr( arrL, esm_IO_BINARY );
	// -12 is 0xFFFFFFF4 in two's complement, stored lowest byte first after the six header bytes.
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( arrL.data() ), size_t( arrL.size() ) ), bytes( { 0, 3, 1, 0x50, 0, 0, 0xF4, 0xFF, 0xFF, 0xFF } ) );
	ert_String sL;
	vL.toString( sL );
	EXPECT_TRUE( sL == "eap_Value -12 " );
	eap_Value fromL;
	// The blank that toString() puts at the end is not needed for reading.
	fromL.fromString( ert_String( "eap_Value 99" ) );
	EXPECT_EQ( fromL.valueE, 99 );
}

TEST_F( ObjectModel, VersionFraming )
{
	const ebs_ClassId& cidL = eap_classIdArrG[ 1 ];
	esm_OutMemStream outL( esm_IO_ASCII );
	// Versions are whole hundredths: 105 is written as 1.05 and 7 as 0.07. The last argument of
	// the second call drops the class name and the label.
	ebs_writeVersion( outL, cidL, 105 );
	ebs_writeVersion( outL, cidL, 7, true );
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) ), "eap_Value version = 1.05\n0.07\n" );
	esm_OutMemStream binL( esm_IO_BINARY );
	ebs_writeVersion( binL, cidL, 100 );
	// The binary form carries no label, just the number in four bytes.
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( binL.data() ), size_t( binL.tellp() ) ), bytes( { 100, 0, 0, 0 } ) );

	struct Case { const char* text; bool noLabel; int32 version; };
	// Reading rounds to the nearest hundredth: 0.995 is 99.5 hundredths and becomes 100, where
	// cutting off would give 99.
	const Case casesL[] = {
		{ "eap_Value version = 1.00", false, 100 }, { "0.995", true, 100 }, { "1.05", true, 105 }, { "1.5", true, 150 },
		{ "eap_Value version = 0.07\n", false, 7 },
	};
	for( const Case& cL : casesL )
	{
		esm_InMemStream inL( cL.text, int64( strlen( cL.text ) ), esm_IO_ASCII );
		// 200 is the newest version the class accepts, above all of the cases, so none of them
		// fails as too new.
		EXPECT_EQ( ebs_version( inL, cidL, 200, cL.noLabel ), cL.version ) << cL.text;
	}
	// versions beyond 32 bits of hundredths are parse errors
	for( const char* textL : { "1.49e20", "-2e8" } )
	{
		// -2e8 would be -2e10 hundredths, while a 32-bit integer ends near -2.1e9.
		esm_InMemStream inL( textL, int64( strlen( textL ) ), esm_IO_ASCII );
		EXPECT_NE( errorOf( [ & ] { ebs_version( inL, cidL, 100, true ); } ).find( "is out of range" ), std::string::npos ) << textL;
	}
	esm_InMemStream newerL( "1.01", 4, esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { ebs_version( newerL, cidL, 100, true ); } ),
	           "ert_Error int32 ebs_version( ebs_InStream& inA, const ebs_ClassId& cidA, int32 versionA ):\nreading stream data into class 'eap_Value'\nversion number '101' of stream data is newer than version number '100' of class" );
	vision_test::TempDir dL;
	std::string fL = dL.write( "n.txt", "eap_Value version = 2.00" );
	// The same refusal on a file stream names the file, where the memory stream above is called
	// stream data.
	esm_InFStream fileL( ert_String( fL.c_str() ), esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { ebs_version( fileL, cidL, 100 ); } ),
	           "ert_Error int32 ebs_version( ebs_InStream& inA, const ebs_ClassId& cidA, int32 versionA ):\nreading file '" + fL + "' into class 'eap_Value'\nversion number '200' of file is newer than version number '100' of class" );
}

TEST_F( ObjectModel, QuotedNamesLoadRelativeToTheStreamsFile )
{
	vision_test::TempDir dL;
	dL.write( "d/sub/a.x", "eap_Value 11 " );
	// The quoted name is relative to the directory of main.txt, not to the working directory.
	std::string mainL = dL.write( "d/main.txt", "\"./sub/a.x\"" );
	ebs_ObjectRef refL;
	EXPECT_EQ( errorOf( [ & ] { refL.readFile( mainL.c_str() ); } ), "" );
	EXPECT_EQ( valueOf( refL ), 11 );

	// from a memory stream the name is searched along ZUL_PATH
	dL.write( "zul/sub/a.x", "eap_Value 22 " );
	{
		vision_test::EnvVar envL( "ZUL_PATH", dL.file( "zul" ).c_str() );
		// Both files share the relative name, so the value tells them apart: 22 comes from the
		// search path, 11 would be the one beside main.txt.
		EXPECT_EQ( valueOf( readRef( "\"./sub/a.x\"", esm_IO_ASCII ) ), 22 );
	}
}

TEST_F( ObjectModel, NamesFromMemoryStreamsAreSearchedAlongTheSearchPathOrTakenAsTheyAre )
{
	vision_test::TempDir dL;
	// Lies beside the search directory, not in it, so only its full path can find it.
	std::string outsideL = dL.write( "outside.x", "eap_Value 5 " );
	dL.write( "zul/in.x", "eap_Value 6 " );
	vision_test::EnvVar envL( "ZUL_PATH", dL.file( "zul" ).c_str() );
	EXPECT_EQ( valueOf( readRef( "\"in.x\"", esm_IO_ASCII ) ), 6 );
	// an absolute name is not searched, it is read where it points
	std::string absoluteL = "\"" + outsideL + "\"";
	EXPECT_EQ( valueOf( readRef( absoluteL, esm_IO_ASCII ) ), 5 );
	// a reference reads its file at once: a name found nowhere fails to open
	EXPECT_THAT( errorOf( [ & ] { readRef( "\"missing.x\"", esm_IO_ASCII ); } ), HasSubstr( "missing.x" ) );

	// a file reference loads later and ends without an object when the file is missing
	for( std::string nameL : { absoluteL, std::string( "\"missing.x\"" ) } )
	{
		ebs_ObjectFRef fL;
		esm_InMemStream inL( nameL.data(), int64( nameL.size() ), esm_IO_ASCII );
		fL.read( inL );
		EXPECT_FALSE( fL.isEmpty() ) << nameL;
		ebs_ObjectRef heldL;
		// This runs for the missing name too and is not wrapped, so an exception while loading
		// would fail the test.
		heldL = fL;
		if( nameL == absoluteL ) EXPECT_EQ( valueOf( heldL ), 5 );
		else EXPECT_EQ( fL.object(), nullptr );
	}
}

TEST_F( ObjectModel, FileReferencesLoadLazilyAndEmbed )
{
	vision_test::TempDir dL;
	dL.write( "d/sub/a.x", "eap_Value 31 " );
	std::string mainL = dL.write( "d/main.txt", "ebs_ObjectFRef to \"./sub/a.x\"" );
	esm_InFStream inL( ert_String( mainL.c_str() ), esm_IO_DETECT );
	ebs_ObjectFRef fL;
	fL.read( inL );
	EXPECT_FALSE( fL.isEmpty() );
	// Reading the reference has stored the name only; the object is fetched by the first call of
	// object() below.
	EXPECT_EQ( fL.filePtr().heldObject(), nullptr );
	// The stream's directory is kept with the name, because the stream may be gone by the time the
	// object is loaded.
	EXPECT_EQ( std::string( fL.filePtr().refDir().cStr() ), dL.file( "d" ) );
	ASSERT_NE( fL.object(), nullptr );
	EXPECT_EQ( static_cast< eap_Value* >( fL.object() )->valueE, 31 );

	esm_OutMemStream outL( esm_IO_ASCII );
	fL.write( outL );
	// Having loaded the object does not change the output: the name is still written. After
	// loadFileRefs() the object itself takes its place.
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) ), "ebs_ObjectFRef to \"./sub/a.x\"" );
	fL.loadFileRefs();
	esm_OutMemStream embeddedL( esm_IO_ASCII );
	fL.write( embeddedL );
	EXPECT_EQ( std::string( reinterpret_cast< const char* >( embeddedL.data() ), size_t( embeddedL.tellp() ) ), "ebs_ObjectFRef to eap_Value 31 " );

	std::string missingL = dL.write( "d/missing.txt", "ebs_ObjectFRef to \"./nothing.x\"" );
	esm_InFStream missL( ert_String( missingL.c_str() ), esm_IO_DETECT );
	ebs_ObjectFRef mL;
	// A missing file is no error while reading, and object() then answers with null.
	EXPECT_EQ( errorOf( [ & ] { mL.read( missL ); } ), "" );
	EXPECT_EQ( mL.object(), nullptr );

	// binary form: header, not-empty, has-name, name
	ebs_ObjectFRef namedL;
	// Only a name is set, so x.bin need not exist for writing or reading the reference.
	namedL.filePtr().setFileName( "x.bin" );
	esm_OutMemStream binL( esm_IO_BINARY );
	namedL.write( binL );
	std::string bL( reinterpret_cast< const char* >( binL.data() ), size_t( binL.tellp() ) );
	EXPECT_EQ( bL, bytes( { 0, 3, 0x18, 0, 0, 0, 1, 1, 'x', '.', 'b', 'i', 'n', 0 } ) );
	ebs_ObjectFRef backL;
	esm_InMemStream binInL( bL.data(), int64( bL.size() ), esm_IO_BINARY );
	backL.read( binInL );
	EXPECT_TRUE( backL.filePtr().fileName() == "x.bin" );
	EXPECT_EQ( std::string( "ebs_ObjectFRef" ), ebs_classId( ebs_ObjectFRef_ID ).nameE );
}

TEST_F( ObjectModel, LoadErrorsNameTheStream )
{
	ebs_ObjectFRPtr pL;
	std::string binL = bytes( { 9, 9, 9 } );
	esm_InMemStream binInL( binL.data(), 3, esm_IO_BINARY );
	EXPECT_EQ( errorOf( [ & ] { pL.load( binInL ); } ), "ert_Error esm_InStream& ebs_ObjectFRPtr::load( esm_InStream& inA ) const: could not detect stream format" );
	// Only the first line is quoted in the message; "next" is left out.
	esm_InMemStream textL( "what is this\nnext", 17, esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { pL.load( textL ); } ),
	           "ert_Error esm_InStream& ebs_ObjectFRPtr::load( esm_InStream& inA ) const: Could not detect format of ascii stream\nCurrent line read:\nwhat is this" );
	esm_InMemStream frefL( "???", 3, esm_IO_ASCII );
	ebs_ObjectFRef fL;
	EXPECT_EQ( errorOf( [ & ] { fL.read( frefL ); } ), "ert_Error ebs_ObjectFRef& ebs_ObjectFRef::read( esm_InStream& inA ): unknown file format\n...reading:\n???" );
}
