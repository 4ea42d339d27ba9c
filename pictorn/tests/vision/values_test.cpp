/*
 * Checks the value classes: numeric, string and nested arrays, boxed scalars, string lists, the
 * string to integer association and versions. The usual path writes an object with toText, reads
 * it with fromData in text or binary form and compares the result, while errorOf turns an expected
 * exception into its message. Hand-written texts and byte strings cover input that the writers do
 * not produce. The last test walks the registered class ids, creates what can be created and sends
 * each object through both stream forms, apart from a few classes with rules of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "ebs_Arrays.h"
#include "ebs_Init.h"
#include "ebs_ObjectRef.h"
#include "ebs_Scalars.h"
#include "ebs_Sort.h"
#include "esm_MemStream.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using vision_test::bytes;
using vision_test::errorOf;
using vision_test::toText;
using vision_test::fromData;

namespace
{
	class Values : public vision_test::InitAllTest {};

	// Appends in list order. Callers name the element type V themselves, so that a list such as {
	// 1, -2 } is taken as int16 values.
	template< class A, class V > A makeArr( std::initializer_list< V > valuesA )
	{
		A arrL;
		for( const V& vL : valuesA ) arrL.append( vL );
		return arrL;
	}

	ebs_IntArr ints( std::initializer_list< int32 > valuesA ) { return makeArr< ebs_IntArr, int32 >( valuesA ); }
	ebs_FloatArr floats( std::initializer_list< float > valuesA ) { return makeArr< ebs_FloatArr, float >( valuesA ); }

	// Copies to doubles, which hold int32 and float values exactly. Comparing the vectors is
	// therefore strict about size and each element, where isEqual() on float arrays allows a
	// tolerance.
	template< class A > std::vector< double > elems( const A& arrA )
	{
		std::vector< double > vL;
		for( int32 iL = 0; iL < arrA.size(); iL++ ) vL.push_back( double( arrA[ iL ] ) );
		return vL;
	}
}

TEST_F( Values, NumericArrayTextForms )
{
	ebs_FloatArr fL = floats( { 1.0f, 2.5f, -3.0f } );
	EXPECT_EQ( toText( fL ), "ebs_FloatArr size = 3 ( 1, 2.5, -3 )" );
	EXPECT_EQ( toText( ebs_FloatArr() ), "ebs_FloatArr size = 0 (  )" );
	// Without a size the list runs to the closing bracket, and commas between values are optional.
	EXPECT_EQ( elems( fromData< ebs_FloatArr >( "ebs_FloatArr ( 1, 2 3 )" ) ), ( std::vector< double >{ 1, 2, 3 } ) );
	EXPECT_EQ( elems( fromData< ebs_FloatArr >( toText( fL ) ) ), ( std::vector< double >{ 1, 2.5, -3 } ) );
	// Once a size is given, the comma between values is required.
	EXPECT_EQ( errorOf( [] { fromData< ebs_FloatArr >( "ebs_FloatArr size = 2 ( 1 2 )" ); } ),
	           "ert_Error esm_InStream parse error in line 1:\nreading  '2 )'\nexpected ','\n" );
	EXPECT_NE( errorOf( [] { fromData< ebs_DoubleArr >( "ebs_DoubleArr ( 1 )" ); } ).find( "expected 'size ='" ), std::string::npos );
	// 256 does not fit a byte and wraps to 0 instead of raising an error.
	EXPECT_EQ( elems( fromData< ebs_ByteArr >( "ebs_ByteArr size = 2 ( 255, 256 )" ) ), ( std::vector< double >{ 255, 0 } ) );
	EXPECT_EQ( elems( fromData< ebs_IntArr >( "ebs_IntArr (  )" ) ), ( std::vector< double >{} ) );
	// text that reads as values without being consumed ends the list instead of filling memory
	EXPECT_NE( errorOf( [] { fromData< ebs_FloatArr >( "ebs_FloatArr ( 1 ( 2 )" ); } ).find( "')' expected" ), std::string::npos );

	ebs_BoolArr bL = makeArr< ebs_BoolArr, bool >( { true, false } );
	EXPECT_EQ( toText( bL ), "ebs_BoolArr size = 2 ( true, false )" );
	EXPECT_EQ( fromData< ebs_BoolArr >( "ebs_BoolArr ( 1 0 TRUE )" ).count( true ), 2 );
	// one byte per value in the binary form: any non-zero byte reads as true (a fuzzer stored a 2)
	ebs_BoolArr rawL = fromData< ebs_BoolArr >( bytes( { 0, 0, 2, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 1, 0x4d, 0x6a } ), esm_IO_BINARY );
	EXPECT_EQ( toText( rawL ), "ebs_BoolArr size = 6 ( true, false, false, true, true, true )" );
	// The first 10 bytes are the 6 byte object header and the 4 byte count. Any true value is
	// written back as 1, so the stored 2, 0x4d and 0x6a are not preserved.
	EXPECT_EQ( toText( rawL, esm_IO_BINARY ).substr( 10 ), bytes( { 1, 0, 0, 1, 1, 1 } ) );

	ebs_AbsPhaseArr aL;
	// A full turn is 65536 phase steps, so 16384 is a quarter turn, printed as 0.5PI.
	aL.append( ebs_AbsPhase( 2.0f, ebs_Phase( 16384 ) ) );
	EXPECT_EQ( toText( aL ), "ebs_AbsPhaseArr size = 1 ( 2 exp( 0.5PI i )  )" );
	EXPECT_TRUE( fromData< ebs_AbsPhaseArr >( toText( aL ) )[ 0 ] == aL[ 0 ] );
	EXPECT_EQ( toText( aL, esm_IO_BINARY ).size(), 6u + 4u + 6u );

	ebs_ComplexArr cL;
	cL.append( ebs_Complex( 1.0f, 2.0f ) );
	EXPECT_EQ( toText( cL ), "ebs_ComplexArr size = 1 ( ( 1 + i2 ) )" );
	EXPECT_TRUE( fromData< ebs_ComplexArr >( toText( cL ) )[ 0 ] == cL[ 0 ] );
}

TEST_F( Values, BinaryFormsAndForgedCounts )
{
	ebs_ShortArr sL = makeArr< ebs_ShortArr, int16 >( { 1, -2 } );
	// After the 6 byte header come the count 2 as a little-endian int32 and the elements as
	// little-endian int16, where -2 is FE FF.
	EXPECT_EQ( toText( sL, esm_IO_BINARY ), bytes( { 0, 3, 0x0D, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0xFE, 0xFF } ) );
	EXPECT_TRUE( fromData< ebs_ShortArr >( toText( sL, esm_IO_BINARY ), esm_IO_BINARY ).isEqual( sL ) );

	struct Case { std::string data; const char* part; };
	// The counts are read as signed little-endian int32, so four FF bytes mean -1. In the third
	// case 3 elements need 12 bytes but only 11 follow. The count has to be checked against the
	// bytes left, as the messages show.
	const Case casesL[] = {
		{ bytes( { 0, 3, 0x0A, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF } ), "invalid element count -1" },
		{ bytes( { 0, 3, 0x0A, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2 } ), "element count 2147483647 exceeds the 2 bytes left" },
		{ bytes( { 0, 3, 0x0A, 0, 0, 0, 3, 0, 0, 0 } ) + std::string( 11, '\1' ), "element count 3 exceeds the 11 bytes left" },
	};
	for( const Case& cL : casesL )
	{
		std::string msgL = errorOf( [ & ] { fromData< ebs_IntArr >( cL.data, esm_IO_BINARY ); } );
		EXPECT_NE( msgL.find( cL.part ), std::string::npos ) << msgL;
		EXPECT_NE( msgL.find( "esm_InStream parse error" ), std::string::npos ) << msgL;
	}
	// The text form applies the same check: the few characters left cannot hold 99 elements.
	EXPECT_NE( errorOf( [] { fromData< ebs_FloatArr >( "ebs_FloatArr size = 99 ( 1 )" ); } ).find( "element count 99 exceeds" ), std::string::npos );
}

TEST_F( Values, SortSearchAndPercentile )
{
	// For a missing value the result is the place where it would be inserted, which may equal the
	// size, as for 6 in { 1, 3, 3, 5 }. A caller must therefore check the position and the element
	// there before taking it as a hit. Descending arrays work too: 4 in { 5, 3, 1 } gives 1.
	struct FindCase { std::initializer_list< int32 > arr; int32 value; int32 pos; };
	const FindCase findL[] = {
		{ { 1, 3, 3, 5 }, 3, 2 }, { { 1, 3, 3, 5 }, 4, 3 }, { { 1, 3, 3, 5 }, 0, 0 }, { { 1, 3, 3, 5 }, 6, 4 },
		{ { 5, 3, 1 }, 3, 1 }, { { 5, 3, 1 }, 4, 1 }, { {}, 7, 0 }, { { 2 }, 2, 0 }, { { 2 }, 3, 1 },
	};
	for( const FindCase& cL : findL )
		EXPECT_EQ( ints( cL.arr ).findSorted( cL.value ), cL.pos ) << cL.value;

	// The input need not be sorted. With four values the fraction 0.5 picks the upper middle one,
	// 3, and does not average 2 and 3.
	ebs_FloatArr pL = floats( { 4, 1, 3, 2 } );
	EXPECT_EQ( pL.percentile( 0.0f ), 1.0f );
	EXPECT_EQ( pL.percentile( 0.5f ), 3.0f );
	EXPECT_EQ( pL.percentile( 1.0f ), 4.0f );
	EXPECT_EQ( errorOf( [ & ] { pL.percentile( 1.5f ); } ),
	           "ert_RangeError float ebs_FloatArr::percentile( float fractionA ) const: fractionA ( 1.500000 ) is out of range [0, 1]" );
	// An empty array is an error here, unlike mean() and sum(), which return 0.
	EXPECT_EQ( errorOf( [] { ebs_FloatArr().percentile( 0.5f ); } ), "ert_Error float ebs_FloatArr::percentile( float fractionA ) const: size 0 is too small" );

	ebs_FloatArr sortedL;
	// The target receives the sorted values and the call returns their former positions: 10 was at
	// 1, 20 at 2 and 30 at 0.
	EXPECT_EQ( elems( sortedL.indexSort( floats( { 30, 10, 20 } ), 0 ) ), ( std::vector< double >{ 1, 2, 0 } ) );
	EXPECT_EQ( elems( sortedL ), ( std::vector< double >{ 10, 20, 30 } ) );
	// Equal values do not keep their order: the 2 from position 2 comes before the 2 from position
	// 0.
	EXPECT_EQ( elems( sortedL.indexSort( floats( { 2, 1, 2 } ), 0 ) ), ( std::vector< double >{ 1, 2, 0 } ) );
	ebs_IntArr iL;
	// Order 0 sorts upwards and order 1 downwards; another number such as 5 copies the values
	// unsorted.
	EXPECT_EQ( elems( iL.sort( ints( { 3, 9, 1, 7, 7, 2 } ), 1 ) ), ( std::vector< double >{ 9, 7, 7, 3, 2, 1 } ) );
	EXPECT_EQ( elems( iL.sort( ints( { 3, 9, 1 } ), 5 ) ), ( std::vector< double >{ 3, 9, 1 } ) );
	EXPECT_EQ( errorOf( [ & ] { ebs_heapSortAscend( iL, 0, 5 ); } ),
	           "ert_RangeError void ebs_heapSortAscend( ert_TmplArr<Type>& arrA, int32 index1A, int32 index2A ): index invalid or out of range" );

	// a larger shuffled array sorts like the standard sort
	ebs_IntArr bigL;
	std::vector< int32 > refL;
	// 263 is prime and larger than 257, so the values are all different, from -100 to 162. The
	// largest product, 256 * 7919, stays well inside int32.
	for( int32 kL = 0; kL < 257; kL++ ) { int32 vL = ( kL * 7919 ) % 263 - 100; bigL.append( vL ); refL.push_back( vL ); }
	bigL.sortAscend();
	std::sort( refL.begin(), refL.end() );
	for( int32 kL = 0; kL < 257; kL++ ) ASSERT_EQ( bigL[ kL ], refL[ size_t( kL ) ] );
}

TEST_F( Values, ConversionsEqualityAndHelpers )
{
	ebs_IntArr iL;
	// The cast selects the assignment from ebs_Object, which converts between array classes.
	// Fractions are cut towards zero, so -1.9 becomes -1 and not -2.
	iL = static_cast< const ebs_Object& >( floats( { 1.9f, -1.9f } ) );
	EXPECT_EQ( elems( iL ), ( std::vector< double >{ 1, -1 } ) );
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( iL ) = ebs_StringArr(); } ),
	           "ert_Error ebs_Object& ebs_IntArr::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_StringArr&' into 'ebs_IntArr&'" );
	ebs_ComplexArr cL;
	cL.append( ebs_Complex( 3.0f, 4.0f ) );
	// A complex value converts to its magnitude: the root of 9 + 16 is 5.
	iL = static_cast< const ebs_Object& >( cL );
	EXPECT_EQ( iL[ 0 ], 5 );
	ebs_FloatArr fL;
	fL.assign( cL );
	EXPECT_EQ( fL[ 0 ], 5.0f );

	ebs_FloatArr aL = floats( { 1000.0f } );
	ebs_FloatArr bL = floats( { 1000.05f } );
	ebs_FloatArr cL2 = floats( { 7.0f, 8.0f } );
	// isEqual() on float arrays is tolerant: a difference of 0.05 at 1000 still counts as equal.
	EXPECT_TRUE( aL.isEqual( bL ) );
	EXPECT_FALSE( aL.isEqual( cL2 ) );
	EXPECT_TRUE( static_cast< const ebs_Object& >( aL ) == cL2 ); // class ids only
	EXPECT_FALSE( ints( { 1 } ) == ints( { 2 } ) );

	ebs_IntArr srcL = ints( { 4, 5, 6, 7 } );
	ebs_IntArr subL;
	// A length beyond the end is cut: from position 2 only two elements remain, although 10 are
	// asked for. Negative arguments raise an error instead.
	EXPECT_EQ( elems( subL.subArr( srcL, 2, 10 ) ), ( std::vector< double >{ 6, 7 } ) );
	EXPECT_EQ( errorOf( [ & ] { subL.subArr( srcL, -1, 2 ); } ),
	           "ert_Error ebs_IntArr& ebs_IntArr::subArr( const ebs_IntArr& intArrA, int32 positionA, int32 lengthA ): positionA = -1 or lengthA = 2 is smaller 0" );
	// The result follows the order of srcL, not that of the argument, and leaves out 9.
	EXPECT_EQ( elems( srcL.intersection( ints( { 7, 4, 9 } ) ) ), ( std::vector< double >{ 4, 7 } ) );
	// Returns positions, not values: 6 and 7 stand at 2 and 3.
	EXPECT_EQ( elems( srcL.indicesGreaterEqual( 6 ) ), ( std::vector< double >{ 2, 3 } ) );
	ebs_IntArr rL;
	// Both ends are included, and a start above the end counts downwards.
	rL.range( 3, 1 );
	EXPECT_EQ( elems( rL ), ( std::vector< double >{ 3, 2, 1 } ) );
	// Source and target are the same array, so the old values must survive until all are picked.
	// Overwriting { 3, 2, 1 } in place would put 1 at position 0 first, and the last index 0 would
	// then give 1 instead of 3.
	rL.select( rL, ints( { 2, 2, 0 } ) );
	EXPECT_EQ( elems( rL ), ( std::vector< double >{ 1, 1, 3 } ) );
	// Appending an array to itself must use the size from before the call, giving two elements.
	fL.append( fL );
	EXPECT_EQ( elems( fL ), ( std::vector< double >{ 5, 5 } ) );

	// Has to exist before the calls whose output it collects. The three calls on empty arrays
	// return 0 and leave two messages, the first from mean().
	vision_test::PrintCapture capL;
	EXPECT_EQ( ebs_FloatArr().mean(), 0.0f );
	EXPECT_EQ( ebs_IntArr().maxIndex(), 0 );
	EXPECT_EQ( ebs_FloatArr().sum(), 0.0f );
	ASSERT_EQ( capL.texts().size(), 2u );
	EXPECT_EQ( capL.texts()[ 0 ], "float ebs_FloatArr::mean() const: array is empty" );
}

TEST_F( Values, StringArraysAndNestedArrays )
{
	ebs_StringArr sL;
	sL.append( "a" );
	sL.append( "b" );
	EXPECT_EQ( toText( sL ), "ebs_StringArr 1.00\nsize = 2\n\"a\"\n\"b\"\n" );
	// On reading, braces may take the place of the size line.
	EXPECT_TRUE( fromData< ebs_StringArr >( "ebs_StringArr 1.00\n{ \"a\"\n\"b\" }" ) == sL );
	EXPECT_TRUE( fromData< ebs_StringArr >( toText( sL, esm_IO_BINARY ), esm_IO_BINARY ) == sL );
	EXPECT_EQ( sL.index( "b" ), 1 );

	ebs_FloatArrArr aL;
	aL.size( 2 );
	aL[ 0 ].append( 1.0f );
	// Each inner array carries its own class name and size, so an empty one still takes part in
	// the text.
	EXPECT_EQ( toText( aL ), "ebs_FloatArrArr size = 2 (\nebs_FloatArr size = 1 ( 1 ), \nebs_FloatArr size = 0 (  ) )" );
	ebs_FloatArrArr backL = fromData< ebs_FloatArrArr >( toText( aL ) );
	ASSERT_EQ( backL.size(), 2 );
	EXPECT_TRUE( backL[ 0 ].isEqual( aL[ 0 ] ) );
	ebs_FloatArrArrArr tL;
	tL.size( 1 );
	tL[ 0 ] = aL;
	EXPECT_EQ( toText( tL ), "ebs_FloatArrArrArr size = 1 ( ebs_FloatArrArr size = 2 (\nebs_FloatArr size = 1 ( 1 ), \nebs_FloatArr size = 0 (  ) ) )" );
	EXPECT_EQ( fromData< ebs_FloatArrArrArr >( toText( tL, esm_IO_BINARY ), esm_IO_BINARY )[ 0 ][ 0 ][ 0 ], 1.0f );
}

TEST_F( Values, ValueTypeTextForms )
{
	esm_OutMemStream outL( esm_IO_ASCII );
	ebs_RGBByte rgbL;
	rgbL.r = 1; rgbL.g = 2; rgbL.b = 3;
	ebs_UVByte uvL;
	uvL.u = 1; uvL.v = 200;
	// Values are written back to back without a separator, so each read must stop exactly at its
	// closing bracket for the next one to start. The bytes appear as numbers, not as characters.
	ebs_writeValue( outL, rgbL );
	ebs_writeValue( outL, uvL );
	std::string tL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	EXPECT_EQ( tL, "[r = 1, g = 2, b = 3][u = 1, v = 200]" );
	esm_InMemStream inL( tL.data(), int64( tL.size() ), esm_IO_ASCII );
	ebs_RGBByte r2L;
	ebs_UVByte u2L;
	ebs_readValue( inL, r2L );
	ebs_readValue( inL, u2L );
	EXPECT_TRUE( r2L == rgbL );
	EXPECT_TRUE( u2L == uvL );
	// The blank after the equals sign is missing, and the expected prefix includes it.
	esm_InMemStream badL( "[r =1]", 6, esm_IO_ASCII );
	EXPECT_NE( errorOf( [ & ] { ebs_readValue( badL, r2L ); } ).find( "expected '[r = '" ), std::string::npos );
	ebs_Complex cL( 0.0f, -2.0f );
	// -2i points three quarters of the way round: 0.75 * 65536 = 49152.
	EXPECT_EQ( ebs_phaseOf( cL ).value(), 49152 );
	EXPECT_NEAR( ebs_absPhaseOf( cL ).complex().im, -2.0f, 1e-4 );
}

TEST_F( Values, BoxedValues )
{
	EXPECT_EQ( toText( ebs_IntObj( 5 ) ), "ebs_IntObj 5 " );
	EXPECT_EQ( toText( ebs_BoolObj( true ) ), "ebs_BoolObj true" );
	EXPECT_EQ( toText( ebs_StringObj( "abc" ) ), "ebs_StringObj \"abc\"" );
	// A boxed string has no length field in binary form: its characters follow the header and a
	// zero byte ends them.
	EXPECT_EQ( toText( ebs_StringObj( "abc" ), esm_IO_BINARY ), bytes( { 0, 3, 0x1B, 0, 0, 0, 'a', 'b', 'c', 0 } ) );
	EXPECT_DOUBLE_EQ( fromData< ebs_DoubleObj >( toText( ebs_DoubleObj( 0.25 ) ) ).valueE, 0.25 ); // the text reader sums digit by digit

	ebs_Int64Obj lL;
	// Conversion to the 64 bit integer cuts towards zero on both sides, so 2.7 gives 2 and -2.7
	// gives -2.
	lL = static_cast< const ebs_Object& >( ebs_FloatObj( 2.7f ) );
	EXPECT_EQ( lL.valueE, 2 );
	lL = static_cast< const ebs_Object& >( ebs_FloatObj( -2.7f ) );
	EXPECT_EQ( lL.valueE, -2 );
	lL = static_cast< const ebs_Object& >( ebs_IntObj( -7 ) );
	EXPECT_EQ( lL.valueE, -7 );
	ebs_FloatObj fL;
	// Conversion is not mutual: ebs_Int64Obj accepts an ebs_IntObj, but ebs_FloatObj refuses it.
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( fL ) = ebs_IntObj( 1 ); } ),
	           "ert_Error ebs_Object& ebs_FloatObj::operator=( const ebs_Object& objectA ): cannot convert class 'ebs_IntObj&' into 'ebs_FloatObj&'" );
	ebs_StringObj sL;
	EXPECT_EQ( errorOf( [ & ] { static_cast< ebs_Object& >( sL ) = ebs_IntObj( 1 ); } ),
	           "ert_Error ebs_Object& ebs_StringObj::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_IntObj&' into 'ebs_StringObj&'" );
	// The two literals are neighbouring floats, so boxed values compare exactly, without the
	// tolerance of the array isEqual().
	EXPECT_FALSE( ebs_FloatObj( 0.1f ) == ebs_FloatObj( 0.10000001f ) );
	// The classes must match before the values count: 3 as int32 differs from 3 as int64.
	EXPECT_FALSE( static_cast< const ebs_Object& >( ebs_IntObj( 3 ) ) == ebs_Int64Obj( 3 ) );
	EXPECT_TRUE( static_cast< const ebs_Object& >( ebs_IntObj( 3 ) ) == ebs_IntObj( 3 ) );

	ebs_ObjectRef rL( ebs_IntArr( static_cast< const ebs_Object& >( floats( { 1 } ) ) ) );
	// The reference checks the class of the object it holds and does not convert, although
	// assignment between these two arrays would.
	EXPECT_EQ( errorOf( [ & ] { rL.object( ebs_classId( ebs_FloatArr_ID ) ); } ),
	           "ert_Error ebs_Object& ebs_ObjectRef::object( const ebs_ClassId& cidA ): cannot cast 'ebs_IntArr&' to 'ebs_FloatArr&'" );
}

TEST_F( Values, StringLists )
{
	ebs_StringListObj lL;
	lL.listE.append( "a" );
	lL.listE.append( "b" );
	EXPECT_EQ( toText( lL ), "ebs_StringListObj \n\"a\"\n\"b\"\nend_of_list\n" );
	// The reader accepts a size, braces or the closing end_of_list word; the writer uses the last
	// form.
	for( const char* textL : { "ebs_StringListObj size = 2 \"a\" \"b\"", "ebs_StringListObj { \"a\" \"b\" }", "ebs_StringListObj \"a\"\n\"b\"\nend_of_list" } )
		EXPECT_TRUE( fromData< ebs_StringListObj >( textL ) == lL ) << textL;
	EXPECT_TRUE( fromData< ebs_StringListObj >( toText( lL, esm_IO_BINARY ), esm_IO_BINARY ) == lL );
	std::string badL = bytes( { 0, 3, 0x1C, 0, 0, 0, 1, 0, 0, 0 } );
	EXPECT_EQ( errorOf( [ & ] { fromData< ebs_StringListObj >( badL, esm_IO_BINARY ); } ),
	           "ert_Error esm_InStream& ebs_StringList::readBlock( esm_InStream& inA ): binary detection failed" );
	ebs_StringList linesL;
	// Both line endings are accepted, the carriage return is dropped, and the final newline does
	// not add an empty third line.
	esm_InMemStream inL( "x\r\ny\n", 5, esm_IO_ASCII );
	linesL.readLines( inL );
	ASSERT_EQ( linesL.size(), 2 );
	EXPECT_TRUE( linesL[ 1 ] == "y" );
}

TEST_F( Values, IntAssociation )
{
	ebs_IntAssoc aL;
	aL.add( "b", 1 );
	aL.add( "a", 2 );
	aL.add( "c", 0 );
	ASSERT_EQ( aL.count(), 3 );
	// Strings stay sorted whatever the order of adding, and keysE runs parallel to them: a, b and
	// c carry 2, 1 and 0. keyOrderE gives the order by key, in which position 2 comes first.
	EXPECT_TRUE( *aL.stringsE[ 0 ] == "a" && *aL.stringsE[ 1 ] == "b" && *aL.stringsE[ 2 ] == "c" );
	EXPECT_EQ( ( std::vector< int32 >{ aL.keysE[ 0 ], aL.keysE[ 1 ], aL.keysE[ 2 ] } ), ( std::vector< int32 >{ 2, 1, 0 } ) );
	EXPECT_EQ( ( std::vector< int32 >{ aL.keyOrderE[ 0 ], aL.keyOrderE[ 1 ], aL.keyOrderE[ 2 ] } ), ( std::vector< int32 >{ 2, 1, 0 } ) );
	int32 kL = -1;
	EXPECT_TRUE( aL.value( "a", kL ) );
	EXPECT_EQ( kL, 2 );
	// The lookup needs the whole string: "ab" sorts between "a" and "b" but matches neither.
	EXPECT_FALSE( aL.value( "ab", kL ) );
	ebs_String sL;
	EXPECT_TRUE( aL.string( 0, sL ) );
	EXPECT_TRUE( sL == "c" );
	EXPECT_FALSE( aL.string( 5, sL ) );
	// Strings and keys must each be unique, since lookups go both ways. A refused call leaves the
	// entries as they were, which the text form below confirms.
	EXPECT_EQ( errorOf( [ & ] { aL.add( "a", 9 ); } ), "ert_Error void ebs_IntAssoc::add( const ebs_String& stringA, int32 keyA ): stringA already contained" );
	EXPECT_EQ( errorOf( [ & ] { aL.add( "d", 1 ); } ), "ert_Error void ebs_IntAssoc::add( const ebs_String& stringA, int32 keyA ): keyA already contained" );
	EXPECT_EQ( errorOf( [ & ] { aL.add( "", 7 ); } ), "ert_Error void ebs_IntAssoc::add( const ebs_String& stringA, int32 keyA ): string is empty" );

	EXPECT_EQ( toText( aL ), "ebs_IntAssoc \n2 = \"a\"\n1 = \"b\"\n0 = \"c\"\nend_of_list\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		ebs_IntAssoc bL = fromData< ebs_IntAssoc >( toText( aL, typeL ), typeL );
		EXPECT_EQ( toText( bL ), toText( aL ) );
	}
	// The quotes are optional on reading.
	EXPECT_EQ( toText( fromData< ebs_IntAssoc >( "ebs_IntAssoc 2 = \"a\"\n1 = \"b\"\nend_of_list" ) ),
	           toText( fromData< ebs_IntAssoc >( "ebs_IntAssoc 2 = a\n1 = b\nend_of_list" ) ) );
	// With a given number of entries no end_of_list is needed, and an unquoted string runs to the
	// end of its line, blanks included.
	ebs_IntAssoc nL = fromData< ebs_IntAssoc >( "ebs_IntAssoc numberOfAssocs = 1\n7 = some text\n" );
	EXPECT_TRUE( nL.string( 7, sL ) );
	EXPECT_TRUE( sL == "some text" );
}

TEST_F( Values, Versions )
{
	struct Case { const char* text; int32 value; };
	// The value is major * 100 + minor, and the digits after the point are read as a whole number.
	// So 1.5 means minor 5 and gives 105, while 1.50 gives 150.
	for( const Case& cL : { Case{ "2.03", 203 }, Case{ "1.5", 105 }, Case{ "1.50", 150 }, Case{ " 0.07 x", 7 } } )
	{
		esm_InMemStream inL( cL.text, int64( strlen( cL.text ) ), esm_IO_ASCII );
		EXPECT_EQ( ebs_Version().read( inL ).valueE, cL.value ) << cL.text;
	}
	esm_InMemStream badL( "2", 1, esm_IO_ASCII );
	EXPECT_EQ( errorOf( [ & ] { ebs_Version().read( badL ); } ), "ert_Error ebs_Version& ebs_Version::read( esm_InStream& inA ): could not parse version number '2'" );
	// the value must fit 32 bits: larger parts are the stream's parse error
	esm_InMemStream edgeL( "21474836.47", 11, esm_IO_ASCII );
	// 21474836 * 100 + 47 is exactly the largest int32.
	EXPECT_EQ( ebs_Version().read( edgeL ).valueE, 2147483647 );
	// The first text is one above the limit, the next two overflow through the major part in
	// either direction, the fourth through the minor part, and the last does not even fit 64 bits.
	for( const char* textL : { "21474836.48", "30000000.0", "-21474837.0", "1.99999999999", "99999999999999999999.1" } )
	{
		esm_InMemStream inL( textL, int64( strlen( textL ) ), esm_IO_ASCII );
		EXPECT_NE( errorOf( [ & ] { ebs_Version().read( inL ); } ).find( "is out of range" ), std::string::npos ) << textL;
	}
	// The minor part is padded to two digits, so that reading 0.07 gives 7 again.
	EXPECT_TRUE( ebs_Version( 7 ).toString() == "0.07" );

	ebs_CodeVersion vL;
	vL.majorE = 1; vL.minorE = 2; vL.updateE = 3; vL.buildE = 4; vL.tagE = "x";
	EXPECT_EQ( toText( vL ), "ebs_CodeVersion ebs_CodeVersion version = 1.00 \nmajor =  1\nminor =  2\nupdate = 3\nbuild =  4\ntag = \"x\"\n" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_TRUE( fromData< ebs_CodeVersion >( toText( vL, typeL ), typeL ) == vL );
	// Data of a higher version than the class knows is refused, and the message names both
	// versions.
	std::string newerL = "ebs_CodeVersion ebs_CodeVersion version = 1.01 \nmajor =  1\n";
	std::string msgL = errorOf( [ & ] { fromData< ebs_CodeVersion >( newerL ); } );
	EXPECT_NE( msgL.find( "in class 'ebs_CodeVersion' of version '1.00'" ), std::string::npos ) << msgL;
	EXPECT_NE( msgL.find( "higher version number '1.01'" ), std::string::npos ) << msgL;
}

// every class that a factory can create survives both stream forms unchanged
TEST_F( Values, EveryCreatableClassRoundTrips )
{
	// Counts the objects really created, so the test cannot pass by skipping everything.
	int createdL = 0;
	for( ebs_BranchType bL = 0; bL < 2; bL++ )
	{
		const ebs_BranchId& branchL = ebs_branchId( bL );
		for( int32 lL = 0; lL < branchL.sizeE; lL++ )
		{
			const ebs_LibId& libL = branchL.libIdArrE[ lL ];
			// Starts at 1 because the first slot of a library table holds its placeholder entry,
			// as eap_NoClass does.
			for( int32 iL = 1; iL < libL.sizeE; iL++ )
			{
				const ebs_ClassId& cidL = libL.classIdArrE[ iL ];
				ebs_ObjectPtr objL;
				try
				{
					objL.create( cidL );
				}
				catch( const ert_Error& )
				{
					// Some registered ids have no creator, abstract classes among them; they are
					// skipped, not counted as failures.
					continue;
				}
				createdL++;
				EXPECT_EQ( objL->classId().idE, cidL.idE ) << cidL.nameE;
				// a general module is streamed as the module it wraps: an empty one writes nothing
				if( strcmp( cidL.nameE, "epi_GeneralModule" ) == 0 ) continue;
				// the deprecated relators are still written, but reading one says what to use instead
				const bool deprecatedL = strcmp( cidL.nameE, "vfr_SowGrowClusterRelator" ) == 0 ||
				                         strcmp( cidL.nameE, "vfr_AdvancedSowGrowRelator" ) == 0;
				// a pyramidal image has no stream form: writing one says so
				if( strcmp( cidL.nameE, "eim_PyramidalImage" ) == 0 )
				{
					for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
					{
						EXPECT_NE( errorOf( [ & ] { toText( *objL, typeL ); } ).find( "not yet implemented" ), std::string::npos );
					}
					continue;
				}
				// a size-mapped cluster relator is nothing without the relator it maps: an empty one is refused when read
				if( strcmp( cidL.nameE, "vfr_SimMapClusterRelator" ) == 0 )
				{
					// Writing the empty object works; the refusal comes only on reading, so the
					// bytes are made outside errorOf.
					std::string firstL = toText( *objL, esm_IO_BINARY );
					ebs_ObjectRef refL;
					esm_InMemStream inL( firstL.data(), int64( firstL.size() ), esm_IO_BINARY );
					EXPECT_NE( errorOf( [ & ] { refL.read( inL ); } ).find( "missing or incorrect clusterRelatorE" ), std::string::npos );
					continue;
				}
				for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
				{
					std::string firstL = toText( *objL, typeL );
					ebs_ObjectRef refL;
					esm_InMemStream inL( firstL.data(), int64( firstL.size() ), typeL );
					if( deprecatedL )
					{
						EXPECT_NE( errorOf( [ & ] { refL.read( inL ); } ).find( "is deprecated and can no longer be used" ), std::string::npos ) << cidL.nameE;
						continue;
					}
					EXPECT_EQ( errorOf( [ & ] { refL.read( inL ); } ), "" ) << cidL.nameE;
					// Stops the test here, because the next check dereferences the pointer.
					ASSERT_FALSE( refL.isEmpty() ) << cidL.nameE;
					// Compares the written forms, since the == of ebs_Object may look only at the
					// class ids and would miss lost members.
					EXPECT_EQ( toText( *refL.ptr(), typeL ), firstL ) << cidL.nameE;
					if( typeL == esm_IO_BINARY )
					{
						// The binary reader must consume exactly the bytes the writer made; bytes
						// left over would shift whatever follows in a longer stream.
						EXPECT_TRUE( inL.eof() ) << cidL.nameE;
					}
				}
			}
		}
	}
	// A lower bound, so adding a class does not break the test.
	EXPECT_GE( createdL, 21 );
}
