#include <gtest/gtest.h>

#include <string>
#include "ebs_Collections.h"
#include "ebs_Init.h"
#include "esm_MemStream.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::errorOf;
using vision_test::toText;

namespace
{
	class Collections : public vision_test::InitAllTest {};

	template< class T > void readInto( T& objA, const std::string& dataA, esm_IOType typeA = esm_IO_ASCII )
	{
		esm_InMemStream inL( dataA.data(), int64( dataA.size() ), typeA );
		objA.read( inL );
	}

	int32 intAt( const ebs_ObjectCollection& collA, int32 indexA )
	{
		return static_cast< const ebs_IntObj& >( collA.object( indexA ) ).valueE;
	}

	std::vector< int64 > keys( const ebs_ObjectISet& setA )
	{
		std::vector< int64 > kL;
		for( int32 iL = 0; iL < setA.size(); iL++ ) kL.push_back( setA.key( iL ) );
		return kL;
	}
}

TEST_F( Collections, ArrayAndListTextForms )
{
	ebs_ObjectArr aL;
	aL.append() = ebs_IntObj( 1 );
	aL.append();
	const std::string arrTextL = "ebs_ObjectArr size = 2\nebs_ObjectRef to ebs_IntObj 1 \nebs_ObjectRef to NULL \n";
	EXPECT_EQ( toText( aL ), arrTextL );
	for( const std::string& textL : { arrTextL, std::string( "ebs_ObjectArr { ebs_ObjectRef to ebs_IntObj 1 \nNULL }" ),
	                                  std::string( "ebs_ObjectArr ebs_IntObj 1 NULL end_of_list" ) } )
	{
		ebs_ObjectArr bL;
		readInto( bL, textL );
		EXPECT_TRUE( bL == aL ) << textL;
		EXPECT_EQ( bL.size(), 2 );
	}
	ebs_ObjectArr binL;
	readInto( binL, toText( aL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_TRUE( binL == aL );

	ebs_ObjectList lL;
	lL = aL;
	EXPECT_EQ( toText( lL ), "ebs_ObjectList \nebs_ObjectRef to ebs_IntObj 1 \nebs_ObjectRef to NULL \nend_of_list\n" );
	ebs_ObjectList backL;
	readInto( backL, toText( lL ) );
	EXPECT_TRUE( backL == lL );
	readInto( backL, "ebs_ObjectList { ebs_IntObj 4 }" );
	EXPECT_EQ( intAt( backL, 0 ), 4 );
	readInto( backL, arrTextL ); // an array in the stream fills the list
	EXPECT_EQ( backL.size(), 2 );
	EXPECT_EQ( intAt( backL, 0 ), 1 );
	EXPECT_EQ( errorOf( [ & ] { readInto( backL, "ebs_IntObj 3 " ); } ),
	           "ert_Error ebs_Object& ebs_ObjectList::operator=( const ebs_Object& objectA ): cannot convert class 'ebs_IntObj&' into 'ebs_ObjectList&'" );
	EXPECT_EQ( lL.index( lL.object( 0 ) ), 0 );
	EXPECT_EQ( lL.index( aL.object( 0 ) ), 2 ); // identity, not equality
	EXPECT_EQ( errorOf( [ & ] { aL.index( aL.object( 0 ) ); } ),
	           "ert_NotImplementedError int32 ebs_ObjectCollection::index( const ebs_Object& ) const: function is not implemented in ebs_ObjectArr" );
}

TEST_F( Collections, CopyClonesAssignShares )
{
	ebs_ObjectArr aL;
	aL.append() = ebs_IntObj( 1 );
	aL.append() = ebs_FloatObj( 2.0f );
	EXPECT_EQ( aL.count( ebs_classId( ebs_IntObj_ID ) ), 1 );
	EXPECT_EQ( aL.index( ebs_objectClassId(), 1 ), 1 );
	EXPECT_EQ( aL.index( ebs_classId( ebs_BoolObj_ID ), 0 ), 2 );

	ebs_ObjectArr sharedL( aL, 1 );
	ebs_ObjectArr clonedL( aL, 0 );
	EXPECT_EQ( sharedL[ 0 ].ptr(), aL[ 0 ].ptr() );
	EXPECT_NE( clonedL[ 0 ].ptr(), aL[ 0 ].ptr() );
	ebs_ObjectArr pickL;
	ebs_IntArr idxL;
	idxL.append( 1 );
	idxL.append( 1 );
	pickL.assign( aL, idxL, 0 );
	EXPECT_EQ( pickL.size(), 2 );
	EXPECT_TRUE( pickL.object( 1 ) == ebs_FloatObj( 2.0f ) );
	ebs_ObjectArr deepL;
	deepL.copy( aL );
	EXPECT_TRUE( deepL == aL );
	EXPECT_NE( deepL[ 1 ].ptr(), aL[ 1 ].ptr() );
	EXPECT_EQ( errorOf( [ & ] { deepL.copy( ebs_IntObj( 1 ) ); } ),
	           "ert_Error ebs_Object& ebs_ObjectArr::copy( const ebs_Object& objectA ): cannot convert class 'ebs_IntObj&' into 'ebs_ObjectArr&'" );
	aL.set( 0, ebs_IntObj( 9 ) );
	EXPECT_EQ( intAt( sharedL, 0 ), 9 ); // assigned in place, the shared holder sees it
	aL.set( 0, ebs_BoolObj( true ) );
	EXPECT_EQ( intAt( sharedL, 0 ), 9 ); // another class: a new clone replaces the element
}

TEST_F( Collections, IdSets )
{
	ebs_ObjectSet sL;
	sL.add( 7 ) = ebs_IntObj( 70 );
	sL.add( 3 ) = ebs_IntObj( 30 );
	EXPECT_EQ( sL.ids()[ 0 ], 3 );
	EXPECT_EQ( intAt( sL, 7 ), 70 );
	EXPECT_EQ( &sL.set( 3 ), &sL.objectRef( 3 ) );
	EXPECT_EQ( errorOf( [ & ] { sL.addId( 3 ); } ), "ert_Error int32 ebs_ObjectSet::addId( int32 idA ): id = 3 is already in use" );
	EXPECT_EQ( errorOf( [ & ] { sL.objectRef( 4 ); } ), "ert_Error ebs_ObjectRef& ebs_ObjectSet::objectRef( int32 idA ): id '4' is not contained" );
	EXPECT_EQ( toText( sL ), "ebs_ObjectSet id = 3\nebs_ObjectRef to ebs_IntObj 30 \nid = 7\nebs_ObjectRef to ebs_IntObj 70 \nend_of_list\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ebs_ObjectSet bL;
		readInto( bL, toText( sL, typeL ), typeL );
		EXPECT_TRUE( bL == sL );
	}
	ebs_ObjectSet repeatL;
	EXPECT_NE( errorOf( [ & ] { readInto( repeatL, "ebs_ObjectSet id = 1 NULL id = 1 NULL end_of_list" ); } ).find( "already in use" ), std::string::npos );

	// binary ids out of order are refused
	std::string binL = toText( sL, esm_IO_BINARY );
	size_t posL = binL.find( std::string( "\x03\0\0\0\x07\0\0\0", 8 ) );
	ASSERT_NE( posL, std::string::npos );
	binL[ posL ] = 9;
	ebs_ObjectSet badL;
	EXPECT_NE( errorOf( [ & ] { readInto( badL, binL, esm_IO_BINARY ); } ).find( "ids are not strictly ascending" ), std::string::npos );

	sL.remove( 3 );
	EXPECT_FALSE( sL.contains( 3 ) );
	EXPECT_EQ( sL.size(), 1 );
	EXPECT_TRUE( sL.object( 9, ebs_classId( ebs_BoolObj_ID ) ).isKindOf( ebs_classId( ebs_BoolObj_ID ) ) );
}

TEST_F( Collections, KeyedSetBlocksAndTail )
{
	ebs_ObjectISet sL;
	for( int64 kL : { 5, 3, 9 } ) sL.set( kL ) = ebs_IntObj( int32( kL * 10 ) );
	EXPECT_EQ( keys( sL ), ( std::vector< int64 >{ 3, 5, 9 } ) );
	EXPECT_EQ( sL.blockSize(), 0 );
	sL.mergeBlocks();
	EXPECT_EQ( sL.blockSize(), 3 );

	ebs_ObjectISet mL;
	mL.fillMergeSize( 2 );
	mL.set( 7 );
	mL.set( 1 );
	EXPECT_EQ( mL.blockSize(), 2 );
	mL.set( 4 );
	EXPECT_EQ( keys( mL ), ( std::vector< int64 >{ 1, 7, 4 } ) );
	EXPECT_EQ( mL.find( 4 ), 2 );
	EXPECT_EQ( mL.find( 7 ), 1 );
	EXPECT_EQ( mL.find( 8 ), -1 );
	mL.set( 0 );
	EXPECT_EQ( keys( mL ), ( std::vector< int64 >{ 0, 1, 4, 7 } ) );
	EXPECT_EQ( mL.blockSize(), 4 );

	ebs_ObjectISet oL;
	for( int64 kL : { 9, 5, 3 } ) oL.set( kL ) = ebs_IntObj( int32( kL * 10 ) );
	EXPECT_TRUE( oL == sL );
	EXPECT_EQ( errorOf( [ & ] { sL.objectRef( 4 ); } ), "ert_Error ebs_ObjectRef& ebs_ObjectISet::objectRef( int64 idA ):\n'4' is not contained" );
	EXPECT_EQ( sL.indexedToInt32( 1 ), 50 );
}

TEST_F( Collections, KeyedSetStreams )
{
	ebs_ObjectISet sL;
	sL.set( 3 ) = ebs_IntObj( 30 );
	sL.set( 5 );
	sL.mergeBlocks();
	const std::string textL = "ebs_ObjectISet 1.00\nfill merge size = 1024\nblock size =    2\nsize =          2\n3 = ebs_IntObj 30 \n5 = NULL\n";
	EXPECT_EQ( toText( sL ), textL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ebs_ObjectISet bL;
		readInto( bL, toText( sL, typeL ), typeL );
		EXPECT_TRUE( bL == sL );
		EXPECT_EQ( toText( bL, typeL ), toText( sL, typeL ) );
	}
	ebs_ObjectISet tailL;
	readInto( tailL, "ebs_ObjectISet 1.00\nblock size = 1\nsize = 3\n8 = NULL\n2 = NULL\n4 = NULL\n" );
	EXPECT_EQ( keys( tailL ), ( std::vector< int64 >{ 2, 4, 8 } ) ); // stored order kept, then merged
	ebs_ObjectISet badL;
	EXPECT_EQ( errorOf( [ & ] { readInto( badL, "ebs_ObjectISet 1.00\nblock size = 1\nsize = 3\n8 = NULL\n4 = NULL\n2 = NULL\n" ); } ),
	           "ert_Error void ebs_ObjectISet::checkConsistency() const:\norder error: idArrE[ 2 ] = 2, idArrE[ 1 ] = 4" );
	ebs_ObjectISet listedL;
	readInto( listedL, "ebs_ObjectISet 1.00\n{ 4 = ebs_IntObj 1 2 = NULL }" );
	EXPECT_EQ( keys( listedL ), ( std::vector< int64 >{ 2, 4 } ) );
	EXPECT_NE( errorOf( [ & ] { readInto( listedL, "ebs_ObjectISet 1.00\ninterpret 1 = 2" ); } ).find( "Interpretable content must be enclosed in brackets '{ ... }'" ),
	           std::string::npos );
}

TEST_F( Collections, StringSetsAndInterpretedText )
{
	ebs_ObjectSSet sL;
	EXPECT_EQ( errorOf( [ & ] { sL.set( "a\"b" ); } ), "ert_Error ebs_ObjectRef& ebs_ObjectSSet::set( const ebs_String& stringA ):\nstringA contains '\"'" );
	sL.set( "abc" );
	sL.set( "ab" );
	sL.mergeBlocks();
	EXPECT_TRUE( sL.key( 0 ) == "ab" );

	ebs_ObjectSSet iL;
	readInto( iL, "ebs_ObjectSSet 1.00\ninterpret {\n\"a\" = 1.5\n\"b\" = 'a'\n\"c\" = true # flag\n\"d\" = { 1, 2 }\n\"e\" = \"txt\"\n\"f\" = \\ebs_IntObj 3\n}\n" );
	ASSERT_EQ( iL.size(), 6 );
	EXPECT_TRUE( iL.objectRef( "a" ).ptr()->classId().idE == ebs_DoubleObj_ID );
	EXPECT_TRUE( *iL.objectRef( "b" ).ptr() == ebs_DoubleObj( 1.5 ) );
	EXPECT_NE( iL.objectRef( "b" ).ptr(), iL.objectRef( "a" ).ptr() );
	EXPECT_TRUE( *iL.objectRef( "c" ).ptr() == ebs_BoolObj( true ) );
	const ebs_Object& dL = *iL.objectRef( "d" ).ptr();
	ASSERT_EQ( dL.classId().idE, ebs_ObjectList_ID );
	EXPECT_EQ( static_cast< const ebs_ObjectList& >( dL ).size(), 2 );
	EXPECT_TRUE( iL.toString( "e" ) == "txt" );
	EXPECT_EQ( iL.toFloat( "a" ), 1.5f );
	EXPECT_EQ( iL.toFloat( "f" ), 3.0f );
	EXPECT_EQ( errorOf( [ & ] { iL.toString( "a" ); } ),
	           "ert_Error const ebs_String& ebs_ObjectSSet::toString( const ebs_String& stringA ) const:\ncannot convert 'ebs_DoubleObj' to const ebs_String&" );
	ebs_ObjectSSet uL;
	EXPECT_NE( errorOf( [ & ] { readInto( uL, "ebs_ObjectSSet 1.00\ninterpret { \"x\" = 'nope' }" ); } ).find( "Identifier 'nope' was not defined." ),
	           std::string::npos );

	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ebs_ObjectSSet bL;
		readInto( bL, toText( iL, typeL ), typeL );
		EXPECT_TRUE( bL == iL );
	}
	iL.remove( "b" );
	EXPECT_EQ( iL.size(), 5 );
	EXPECT_FALSE( iL.contains( "b" ) );
	EXPECT_TRUE( iL.contains( "c" ) );
	iL.checkConsistency();
}

TEST_F( Collections, StackReusesObjects )
{
	ebs_ObjectStack sL;
	const ebs_ClassId& intL = ebs_classId( ebs_IntObj_ID );
	const ebs_ClassId& boolL = ebs_classId( ebs_BoolObj_ID );
	ebs_Object* firstL = &sL.push( intL );
	ebs_Object* secondL = &sL.push( boolL );
	sL.pop( 2 );
	EXPECT_EQ( &sL.push( intL ), firstL );
	EXPECT_EQ( &sL.push( boolL ), secondL );
	sL.pop( 2 );
	EXPECT_EQ( &sL.push( boolL ), secondL ); // found one slot ahead and swapped down
	sL.pop();

	ebs_ObjectStack farL;
	for( int iL = 0; iL < 10; iL++ ) farL.push( intL );
	ebs_Object* lastL = &farL.push( boolL );
	farL.pop( 11 );
	EXPECT_NE( &farL.push( boolL ), lastL ); // ten slots ahead: beyond the look ahead
	farL.pop();

	EXPECT_EQ( errorOf( [ & ] { sL.pop(); } ), "ert_Error ebs_ObjectRef& ebs_ObjectStack::pop():\nStack is empty." );
	sL.push();
	sL.push();
	EXPECT_EQ( errorOf( [ & ] { sL.pop( 3 ); } ), "ert_Error void ebs_ObjectStack::pop( int32 sizeA ):\nStack size (2) is smaller than sizeA (3)." );
	ebs_ObjectStack backL;
	readInto( backL, toText( sL ) );
	EXPECT_EQ( backL.size(), 2 );
	EXPECT_EQ( toText( backL ), toText( sL ) );
	readInto( backL, toText( sL, esm_IO_BINARY ), esm_IO_BINARY );
	EXPECT_EQ( backL.size(), 2 );
	EXPECT_NE( errorOf( [ & ] { readInto( backL, "ebs_ObjectStack 1.00\n{ what }" ); } ).find( "'}' expected" ), std::string::npos );
	sL.pop( 2 );
	backL.pop( 2 );
}

TEST_F( Collections, FileListsLoadOnDemand )
{
	vision_test::TempDir dL;
	dL.write( "m/one.x", "ebs_IntObj 1 " );
	dL.write( "m/two.x", "ebs_IntObj 2 " );
	vision_test::EnvVar envL( "ZUL_PATH", dL.file( "m" ).c_str() );
	ebs_ObjectFList fL;
	readInto( fL, "\"one.x\"\n\"two.x\"\nend_of_list" ); // bare strings: file names
	ASSERT_EQ( fL.size(), 2 );
	EXPECT_EQ( intAt( fL, 1 ), 2 );
	fL.unload( 1, false );
	EXPECT_EQ( fL[ 1 ].filePtr().heldObject(), nullptr );
	EXPECT_EQ( intAt( fL, 1 ), 2 );

	ebs_ObjectList lL;
	lL = fL;
	EXPECT_EQ( intAt( lL, 0 ), 1 );
	std::string listFileL = dL.write( "m/all.lst", "ebs_ObjectList { ebs_IntObj 5 ebs_IntObj 6 }" );
	ebs_ObjectList loadedL;
	readInto( loadedL, "ebs_ObjectList load \"all.lst\"" );
	ASSERT_EQ( loadedL.size(), 2 );
	EXPECT_EQ( intAt( loadedL, 1 ), 6 );

	fL.loadFileRefs();
	EXPECT_EQ( fL[ 0 ].filePtr().fileName().length(), 0 );
	EXPECT_EQ( toText( fL ), "ebs_ObjectFList \nebs_ObjectFRef to ebs_IntObj 1 \nebs_ObjectFRef to ebs_IntObj 2 \nend_of_list\n" );
}
