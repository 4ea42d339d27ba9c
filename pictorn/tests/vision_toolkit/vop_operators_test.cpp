// The operator library: vector maps, scalar maps, scalar and flag operators, read from
// hand-written streams and applied.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ebs_ObjectRef.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "ets_Matrices.h"
#include "vop_Init.h"
#include "vop_LogitSclOp.h"
#include "vop_ScalarOps.h"
#include "vop_VectorMaps.h"
#include "compact_rows.h"

namespace
{
	class OperatorTest : public ::testing::Test
	{
	protected:
		void SetUp() override { vop_init(); }
	};

	ets_FloatVec vec( std::vector< float > valuesA )
	{
		ets_FloatVec vL;
		for( float xL : valuesA ) vL.append( xL );
		return vL;
	}

	// Copies into a std::vector so that whole results can be compared with ==.
	std::vector< float > values( const ets_FloatVec& vA )
	{
		std::vector< float > rL;
		for( int32 iL = 0; iL < vA.size(); iL++ ) rL.push_back( vA[ iL ] );
		return rL;
	}

	std::string errorOf( const std::function< void() >& fA )
	{
		// An empty result means that nothing was thrown, so comparing with "" tests for success
		// and EXPECT_NE with "" accepts any ert_Error. Exceptions of other types pass through and
		// fail the test.
		try
		{
			fA();
		}
		catch( const ert_Error& errorA )
		{
			return errorA.message();
		}
		return "";
	}

	/** an object of T read from its text form */
	template< class T > T fromText( const std::string& textA )
	{
		// The text must begin with the class name and version, since read expects that header. The
		// class is fixed by T here; roundTrip is the way to get it from the stream.
		esm_InMemStream inL( textA.data(), int64( textA.size() ), esm_IO_ASCII );
		T objectL;
		objectL.read( inL );
		return objectL;
	}

	/** the object read back from its written form */
	ebs_ObjectPtr roundTrip( const ebs_Object& objectA, esm_IOType typeA )
	{
		// Writing through an ebs_ObjectRef stores the class along with the content, so the reader
		// can create the right object without knowing its type. The input stream reads from outL's
		// buffer, which therefore has to outlive the read.
		esm_OutMemStream outL( typeA );
		ebs_ObjectRef( objectA ).write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), typeA );
		ebs_ObjectRef refL;
		refL.read( inL );
		return ebs_ObjectPtr( refL.ptr() );
	}

	// Default-constructs a T and lets the given function set its fields, so that a configured map
	// can be written as one expression and kept const.
	template< class T > T make( std::function< void( T& ) > setA )
	{
		T mL;
		setA( mL );
		return mL;
	}

	// Order matters in this chain: { 1, 2 } is doubled to { 2, 4 } and then raised to { 3, 5 };
	// adding first would give { 4, 6 }.
	vop_VecMapArrChnVecMap scaleThenAdd()
	{
		vop_VecMapArrChnVecMap chainL;
		chainL.mapArrE.append() = make< vop_ScaleVecMap >( []( vop_ScaleVecMap& mA ) { mA.factorE = 2.0f; } );
		chainL.mapArrE.append() = make< vop_AddVecMap >( []( vop_AddVecMap& mA ) { mA.vecE = vec( { 1, 1 } ); } );
		return chainL;
	}

	const float kPi = 3.1415927f;
}

TEST_F( OperatorTest, VectorMapsAsATable )
{
	vop_VecMapPrlArrVecMap parallelL;
	// The same two maps as in the chain, but each now gets the original input and the results are
	// joined: { 1, 2 } gives { 2, 4 } followed by { 2, 3 }.
	parallelL.mapArrE = scaleThenAdd().mapArrE;
	// One row of width 2 holding the unit vector (1, 0). Removing that direction turns { 3, 4 }
	// into { 0, 4 }; projecting into it gives the coordinate 3, to which adjVecE adds 0.5.
	ets_FloatMat basisL( 2, 1 );
	basisL[ 0 ][ 0 ] = 1.0f;
	basisL[ 0 ][ 1 ] = 0.0f;
	const vop_PrjVecMap removeL = make< vop_PrjVecMap >( [ & ]( vop_PrjVecMap& mA ) { mA.subSpaceE = basisL; mA.intoSubSpaceE = false; } );
	const vop_PrjVecMap intoL = make< vop_PrjVecMap >( [ & ]( vop_PrjVecMap& mA ) { mA.subSpaceE = basisL; mA.adjVecE = vec( { 0.5f } ); } );
	// The offset is the distance between the two averaged elements, and -1 stands for half the
	// input: { 1, 2, 3, 5 } pairs 1 with 3 and 2 with 5. Distance 1 pairs neighbours in separate
	// blocks, and distance 3 on five elements pairs 1 with 4 and 2 with 5. Phases more than pi
	// apart are averaged across the wrap: 3 and -3 have the plain mean 0, which is shifted by pi
	// to -pi.
	const auto pairs = []( int32 offsA, bool phaseA ) { return make< vop_PairAvgVecMap >( [ = ]( vop_PairAvgVecMap& mA ) { mA.offsE = offsA; mA.phsAvgE = phaseA; } ); };
	// Size -1 takes everything from the offset on. Offset 2 with size 4 would end at 6 and is
	// refused for an input of 5.
	const auto sub = []( int32 offsA, int32 sizeA ) { return make< vop_SubVecMap >( [ = ]( vop_SubVecMap& mA ) { mA.offsE = offsA; mA.sizeE = sizeA; } ); };
	// An empty vector on either side counts as zeros, so the other side comes through unchanged;
	// two non-empty vectors must have equal sizes.
	const auto add = []( std::vector< float > vA ) { return make< vop_AddVecMap >( [ = ]( vop_AddVecMap& mA ) { mA.vecE = vec( vA ); } ); };

	struct Case
	{
		const char* what;
		ebs_ObjectPtr map;
		std::vector< float > in, out;
		std::string error; // a part of the message when the map fails
	};
	// The table holds maps of different classes through their common base, so each entry is a
	// clone.
	const auto ptr = []( const ebs_Object& oA ) { return oA.clone(); };
	// The square map puts out 1 and then, for each element, the element followed by its products
	// with itself and the later ones: 1; 2, 2*2, 2*3; 3, 3*3. The cube map nests one level deeper:
	// 1; 2, 2*2, 2*2*2, 2*2*3, 2*3, 2*3*3; 3, 3*3, 3*3*3. Each product appears once, and an empty
	// input leaves just the 1.
	const std::vector< Case > casesL =
	{
		{ "square", ptr( vop_SquVecMap() ), { 2, 3 }, { 1, 2, 4, 6, 3, 9 }, "" },
		{ "square empty", ptr( vop_SquVecMap() ), {}, { 1 }, "" },
		{ "cube", ptr( vop_CubVecMap() ), { 2, 3 }, { 1, 2, 4, 8, 12, 6, 18, 3, 9, 27 }, "" },
		{ "cube one", ptr( vop_CubVecMap() ), { 2 }, { 1, 2, 4, 8 }, "" },
		{ "unit length", ptr( vop_L2NormVecMap() ), { 3, 4 }, { 0.6f, 0.8f }, "" },
		{ "unit length zero", ptr( vop_L2NormVecMap() ), { 0, 0 }, { 0, 0 }, "" },
		{ "identity", ptr( vop_IdentityVecMap() ), { 1, -2 }, { 1, -2 }, "" },
		{ "pairs half", ptr( pairs( -1, false ) ), { 1, 2, 3, 5 }, { 2, 3.5f }, "" },
		{ "pairs 1", ptr( pairs( 1, false ) ), { 1, 3, 5, 7 }, { 2, 6 }, "" },
		{ "pairs 3 of 5", ptr( pairs( 3, false ) ), { 1, 2, 3, 4, 5 }, { 2.5f, 3.5f }, "" },
		{ "phase 3, -3", ptr( pairs( 1, true ) ), { 3, -3 }, { -kPi }, "" },
		{ "phase -3, 2.9", ptr( pairs( 1, true ) ), { -3, 2.9f }, { ( -3.0f + 2.9f ) * 0.5f + kPi }, "" },
		{ "phase 0.5, 1.5", ptr( pairs( 1, true ) ), { 0.5f, 1.5f }, { 1 }, "" },
		{ "pairs 0", ptr( pairs( 0, false ) ), { 1, 2 }, {}, ":\noffsE == 0" },
		{ "pairs below -1", ptr( pairs( -2, false ) ), { 1, 2 }, {}, "offsE (-2) < -1" },
		{ "pairs past the end", ptr( pairs( 2, false ) ), { 1, 2, 3, 4, 5, 6 }, {}, "input size (6) does not fit pair distance 2" },
		{ "sub to the end", ptr( sub( 2, -1 ) ), { 1, 2, 3, 4, 5 }, { 3, 4, 5 }, "" },
		{ "sub too long", ptr( sub( 2, 4 ) ), { 1, 2, 3, 4, 5 }, {}, ":\noffs(2) + size(4) > inVecA.size()(5)" },
		{ "sub before the start", ptr( sub( -1, 2 ) ), { 1, 2, 3 }, {}, "must not be negative" },
		{ "add nothing", ptr( add( {} ) ), { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, "" },
		{ "add to nothing", ptr( add( { 1, 1 } ) ), {}, { 1, 1 }, "" },
		{ "add sizes differ", ptr( add( { 1, 1, 1 } ) ), { 1, 2, 3, 4 }, {}, ":\nfloatVecA.sizeE (3) != sizeE (4)" },
		{ "chain", ptr( scaleThenAdd() ), { 1, 2 }, { 3, 5 }, "" },
		{ "chain empty", ptr( vop_VecMapArrChnVecMap() ), { 1, 2 }, { 1, 2 }, "" },
		{ "parallel", ptr( parallelL ), { 1, 2 }, { 2, 4, 2, 3 }, "" },
		{ "parallel empty", ptr( vop_VecMapPrlArrVecMap() ), { 1, 2 }, {}, "" },
		{ "sub-space removal", ptr( removeL ), { 3, 4 }, { 0, 4 }, "" },
		{ "into the sub space", ptr( intoL ), { 3, 4 }, { 3.5f }, "" },
		{ "row shorter than the input", ptr( removeL ), { 3, 4, 5 }, {}, "sub-space row 0 has 2 elements, the input 3" },
		{ "no sub space", ptr( vop_PrjVecMap() ), { 3, 4 }, {}, ":\ninvalid sub-space object 'NULL'" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( cL.what );
		const ets_VectorMap& mL = static_cast< const ets_VectorMap& >( *cL.map );
		ets_FloatVec outL;
		const std::string errorL = errorOf( [ & ] { mL.map( vec( cL.in ), outL ); } );
		if( !cL.error.empty() )
		{
			EXPECT_NE( errorL.find( cL.error ), std::string::npos ) << errorL;
			// Cases that must fail end here, so they are not taken through the stored forms.
			continue;
		}
		ASSERT_EQ( errorL, "" );
		// The size is asserted, not just expected, because the loop below indexes outL by the
		// expected length.
		ASSERT_EQ( outL.size(), int32( cL.out.size() ) );
		for( size_t iL = 0; iL < cL.out.size(); iL++ ) EXPECT_NEAR( outL[ int32( iL ) ], cL.out[ iL ], 1e-6f ) << iL;
		// the stored forms map the same
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			const ebs_ObjectPtr backL = roundTrip( mL, typeL );
			// The cast in the next check relies on the class being the same, so a mismatch stops
			// the test.
			ASSERT_STREQ( backL->classId().nameE, mL.classId().nameE );
			// This comparison is exact, unlike the one with the table: neither stored form may
			// lose precision that shows in the result.
			EXPECT_EQ( values( static_cast< const ets_VectorMap& >( *backL ).map( vec( cL.in ) ) ), values( outL ) ) << typeL;
		}
	}
}

// a compact matrix serves as the sub space too: its rows, decoded at their offsets, are removed
TEST_F( OperatorTest, CompactSubSpaceRowsAreRemoved )
{
	// The matrix is 3 wide and has one row, with a single value 1 at column 1. Removing that row
	// from { 3, 4, 5 } should leave { 3, 0, 5 }.
	ets_CompactMat compactL = vision_test::oneValueCompactRow( 3, 1, 1.0f );
	vop_PrjVecMap removeL;
	removeL.intoSubSpaceE = false;
	removeL.subSpaceE = static_cast< const ebs_Object& >( compactL );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		const ebs_ObjectPtr backL = roundTrip( removeL, typeL );
		const std::vector< float > outL = values( static_cast< const ets_VectorMap& >( *backL ).map( vec( { 3, 4, 5 } ) ) );
		ASSERT_EQ( outL.size(), 3u );
		// Columns 0 and 2 are not covered by the row and must be untouched exactly; only the
		// middle one depends on the decoded value and gets a tolerance.
		EXPECT_EQ( outL[ 0 ], 3.0f );
		EXPECT_NEAR( outL[ 1 ], 0.0f, 0.05f ) << "the component along the row is gone";
		EXPECT_EQ( outL[ 2 ], 5.0f );
	}
	// a row reaching past the matrix width is refused rather than written beyond it
	compactL.offsArrE[ 0 ] = 3;
	// At offset 3 the row's single value would land in column 3, one past the last column 2.
	removeL.subSpaceE = static_cast< const ebs_Object& >( compactL );
	EXPECT_NE( errorOf( [ & ] { removeL.map( vec( { 3, 4, 5 } ) ); } ).find( "row 0 lies outside the width 3" ), std::string::npos );
}

TEST_F( OperatorTest, MapArraysReadInBothTextForms )
{
	const std::string scaleL = "vop_ScaleVecMap 1.00\nfactor = 2\n";
	const std::string addL = "vop_AddVecMap 1.00\nvec = ets_FloatVec size = 2 ( 1, 1 )\n";
	// The plain form lists the elements one after another and closes with end_of_list; the
	// labelled form, which write produces, is tested further down.
	const std::string plainL = "vop_VecMapArrChnVecMap 1.00\n" + scaleL + addL + "end_of_list\n";
	const vop_VecMapArrChnVecMap chainL = fromText< vop_VecMapArrChnVecMap >( plainL );
	ASSERT_EQ( chainL.mapArrE.size(), 2 );
	EXPECT_EQ( values( chainL.map( vec( { 1, 2 } ) ) ), ( std::vector< float >{ 3, 5 } ) );

	esm_OutMemStream outL( esm_IO_ASCII );
	scaleThenAdd().write( outL );
	// The length is taken from tellp, so the buffer needs no terminating zero.
	const std::string labelledL( reinterpret_cast< const char* >( outL.data() ), size_t( outL.tellp() ) );
	EXPECT_NE( labelledL.find( "vec map arr = " ), std::string::npos ) << labelledL;
	// Everything after the class name is kept and put behind the name of the parallel map: both
	// classes share the list format, and the result { 2, 4, 2, 3 } shows that the parallel one was
	// read.
	EXPECT_EQ( values( fromText< vop_VecMapPrlArrVecMap >( "vop_VecMapPrlArrVecMap" + labelledL.substr( labelledL.find( ' ' ) ) ).map( vec( { 1, 2 } ) ) ),
	           ( std::vector< float >{ 2, 4, 2, 3 } ) );

	// an element that is no vector map fails at map
	const vop_VecMapArrChnVecMap oddL = fromText< vop_VecMapArrChnVecMap >( "vop_VecMapArrChnVecMap 1.00\nvop_ThrFlagOp 1.00\nabove 1\nend_of_list\n" );
	// Reading accepts any object as an element; the class is checked when the array is used.
	EXPECT_NE( errorOf( [ & ] { oddL.map( vec( { 1 } ) ); } ).find( "element 0 of the map array is no ets_VectorMap ('vop_ThrFlagOp')" ), std::string::npos );
	// a list without its end
	EXPECT_NE( errorOf( [ & ] { fromText< vop_VecMapArrChnVecMap >( "vop_VecMapArrChnVecMap 1.00\n" + scaleL ); } ), "" );
	// a pair average of version 1.00 has no phase flag
	const vop_PairAvgVecMap oldL = fromText< vop_PairAvgVecMap >( "vop_PairAvgVecMap 1.00\noffs = 1\n" );
	// A field absent from the old version must end up with phase averaging off.
	EXPECT_FALSE( oldL.phsAvgE );
	EXPECT_EQ( oldL.offsE, 1 );
	// an old projection whose sub-space dimension is not -1
	const std::string prjL = "vop_PrjVecMap 1.00\nsub space = ebs_ObjectRef to NULL\ninto sub space = false\nadj vec = ets_FloatVec size = 0 ( )\nsub space dim = 3\n";
	// The NULL sub space in the text is no obstacle to reading; the stored dimension 3 is what
	// gets refused.
	EXPECT_NE( errorOf( [ & ] { fromText< vop_PrjVecMap >( prjL ); } ).find( "esm_InStream& vop_PrjVecMap::read( esm_InStream& inA ):subSpaceDim != -1 no longer supported" ),
	           std::string::npos );
}

TEST_F( OperatorTest, TheFactoryCreatesTheLibrarysClasses )
{
	// 0x42C000 is the library's known but not creatable class, while 0x42C016 (4374550 in decimal)
	// lies just past the last id, so the two messages differ. The delete keeps an object from
	// leaking should one be created after all.
	EXPECT_EQ( errorOf( [] { delete vop_create( 0x42C000 ); } ),
	           "ert_Error ebs_Object* vop_create( uint32 classIdA ): creation of class 'vop_NoClass' is disabled or not implemented" );
	EXPECT_EQ( errorOf( [] { delete vop_create( 0x42C016 ); } ),
	           "ert_Error ebs_Object* vop_create( uint32 classIdA ): cannot create class of type number '4374550' class is not registred" );
	for( uint32 idL = 0x42C001; idL <= 0x42C015; idL++ )
	{
		// The ids from vop_Fd2AbsVecMap_ID to vop_ScriptSclOp_ID are left out of this loop.
		if( idL >= vop_Fd2AbsVecMap_ID && idL <= vop_ScriptSclOp_ID ) continue;
		ebs_Object* oL = vop_create( idL );
		ASSERT_NE( oL, nullptr ) << std::hex << idL;
		EXPECT_EQ( oL->classId().idE, idL );
		delete oL;
	}
}

TEST_F( OperatorTest, InterpolationTables )
{
	// The same ramp in two notations: a counted list and a list in braces.
	const vop_LinInterpSclOp rampL = fromText< vop_LinInterpSclOp >( "vop_LinInterpSclOp 1.00\nsize = 2\n0 --> 0\n10 --> 1\n" );
	const vop_LinInterpSclOp bracesL = fromText< vop_LinInterpSclOp >( "vop_LinInterpSclOp 1.00\n{ 0 --> 0 10 --> 1 }\n" );
	// Key 1 appears twice, which makes a jump: the values run towards 5 below 1 and start from 7
	// at 1.
	const vop_LinInterpSclOp stepL = fromText< vop_LinInterpSclOp >( "vop_LinInterpSclOp 1.00\n{ 0 --> 0 1 --> 5 1 --> 7 2 --> 9 }\n" );
	struct Case
	{
		const vop_LinInterpSclOp* op;
		float x, y;
	};
	// Inputs outside the keys take the nearest end value, with no extrapolation. At the double key
	// the later value holds, so 1 gives 7; 1.5 lies halfway between 7 and 9 and gives 8, and 0.5
	// lies halfway between 0 and 5.
	const Case casesL[] =
	{
		{ &rampL, -5, 0 }, { &rampL, 2.5f, 0.25f }, { &rampL, 10, 1 }, { &rampL, 20, 1 }, { &bracesL, 2.5f, 0.25f }, { &bracesL, 20, 1 },
		{ &stepL, 1, 7 }, { &stepL, 1.5f, 8 }, { &stepL, 0.5f, 2.5f }, { &stepL, 3, 9 }, { &stepL, -1, 0 },
	};
	for( const Case& cL : casesL ) EXPECT_FLOAT_EQ( cL.op->map( cL.x ), cL.y ) << cL.x;
	// An empty table maps to 0 instead of failing.
	EXPECT_EQ( vop_LinInterpSclOp().map( 3 ), 0.0f );

	const std::string sigL = "ert_Error void vop_LinInterpSclOp::checkConsistency() const:\n";
	// Descending keys are refused during the read. Equal neighbouring keys pass, as stepL shows.
	EXPECT_EQ( errorOf( [] { fromText< vop_LinInterpSclOp >( "vop_LinInterpSclOp 1.00\n{ 1 --> 0 0 --> 1 }\n" ); } ),
	           sigL + "keys must be sorted in ascending manner" );
	// Keys and values are appended separately to get unequal counts, and the check is called
	// directly, without a stream.
	vop_LinInterpSclOp badL;
	for( float kL : { 0.0f, 1.0f, 2.0f } ) badL.keysE.append( kL );
	for( float vL : { 0.0f, 1.0f } ) badL.valuesE.append( vL );
	EXPECT_EQ( errorOf( [ & ] { badL.checkConsistency(); } ), sigL + "size mismatch (3 vs. 2)" );
	// a count larger than the pairs that follow fails at the stream's end
	EXPECT_NE( errorOf( [] { fromText< vop_LinInterpSclOp >( "vop_LinInterpSclOp 1.00\nsize = 2000000000\n0 --> 0\n" ); } ), "" );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_FLOAT_EQ( static_cast< const ets_ScalarOperator& >( *roundTrip( stepL, typeL ) ).map( 1.5f ), 8.0f );
}

TEST_F( OperatorTest, ScalarMapsLogisticAndFlags )
{
	const vop_LogitSclOp logitL;
	EXPECT_EQ( logitL.map( 0 ), 0.5f );
	// Large arguments must reach the limits exactly and not overflow into a NaN.
	EXPECT_EQ( logitL.map( 1000 ), 1.0f );
	EXPECT_EQ( logitL.map( -1000 ), 0.0f );
	// The arguments are factor, offset, lower and upper limit; at 0 the curve is halfway between 2
	// and 4.
	EXPECT_EQ( vop_LogitSclOp( 1, 0, 2, 4 ).map( 0 ), 3.0f );

	const vop_LinSclMap linL = fromText< vop_LinSclMap >( "vop_LinSclMap 1.00\n{\n\tvec = ets_FloatVec size = 2 ( 1, 2 )\n\toffs = 0.5\n}\n" );
	// 1 * 3 + 2 * 4 + 0.5 = 11.5.
	EXPECT_EQ( linL.map( vec( { 3, 4 } ) ), 11.5f );
	EXPECT_EQ( errorOf( [ & ] { linL.map( vec( { 1, 2, 3 } ) ); } ),
	           "ert_Error float vop_LinSclMap::map( const ets_FloatVec& vecA ) const:\ninput vector size (3) deviates from expected size (2)\n" );
	// An unknown name in the braces is reported as a missing closing brace.
	EXPECT_NE( errorOf( [] { fromText< vop_LinSclMap >( "vop_LinSclMap 1.00\n{ vex = 1 }\n" ); } ).find( "'}' expected" ), std::string::npos );

	vop_SclMapSclOpChnSclMap chainL;
	EXPECT_NE( errorOf( [ & ] { chainL.map( vec( { 3, 4 } ) ); } ).find( "no scalar map" ), std::string::npos );
	chainL.sclMapE = linL;
	// Without a scalar operator the map's value passes through unchanged.
	EXPECT_EQ( chainL.map( vec( { 3, 4 } ) ), 11.5f );
	// The offset -11.5 cancels the map's 11.5, so the logistic is evaluated at its centre and
	// gives 0.5.
	chainL.sclOpE = vop_LogitSclOp( 1, -11.5f, 0, 1 );
	EXPECT_EQ( chainL.map( vec( { 3, 4 } ) ), 0.5f );
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		EXPECT_EQ( static_cast< const ets_ScalarMap& >( *roundTrip( chainL, typeL ) ).map( vec( { 3, 4 } ) ), 0.5f );

	const float nanL = std::numeric_limits< float >::quiet_NaN();
	struct Case
	{
		std::string text;
		std::vector< std::pair< float, bool > > points;
	};
	// The threshold itself belongs to the below side: 0.5 is true for below and false for above. A
	// range includes its lower end and excludes its upper one, and outside is the exact negation
	// of inside, so a NaN is outside. With only max given, 0 still counts as inside.
	const Case casesL[] =
	{
		{ "vop_ThrFlagOp 1.00\nbelow 0.5", { { 0.4f, true }, { 0.5f, true }, { 0.6f, false } } },
		{ "vop_ThrFlagOp 1.00\nabove 0.5", { { 0.5f, false }, { 0.6f, true } } },
		{ "vop_ThrFlagOp 1.00\n{ above = false thr = 2 }", { { 2, true }, { 3, false } } },
		{ "vop_RangeFlagOp 1.00\ninside 1 - 2", { { 1, true }, { 2, false }, { 1.5f, true }, { nanL, false } } },
		{ "vop_RangeFlagOp 1.00\noutside 1 - 2", { { 1, false }, { 2, true }, { 1.5f, false }, { nanL, true } } },
		{ "vop_RangeFlagOp 1.00\n{ max = 1 }", { { 0, true }, { 1, false } } },
	};
	for( const Case& cL : casesL )
	{
		esm_InMemStream inL( cL.text.data(), int64( cL.text.size() ), esm_IO_ASCII );
		// The class comes from the text itself, so one loop serves both operator classes. The read
		// below begins with the class name again, so detect has to leave it in the stream.
		ebs_ObjectPtr opL( ert_handOver( ebs_ClassId::detect( inL ).create() ) );
		ASSERT_NE( opL.ptr(), nullptr ) << cL.text;
		opL->read( inL );
		for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
		{
			const ebs_ObjectPtr backL = roundTrip( *opL, typeL );
			for( const auto& pL : cL.points )
			{
				EXPECT_EQ( static_cast< const ets_FlagOperator& >( *opL ).map( pL.first ), pL.second ) << cL.text << " at " << pL.first;
				EXPECT_EQ( static_cast< const ets_FlagOperator& >( *backL ).map( pL.first ), pL.second ) << cL.text << " read back";
			}
		}
	}
}
