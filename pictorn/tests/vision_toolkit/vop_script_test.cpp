// The expression scalar operator: one table of texts, each with its value or its error.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "vop_Init.h"
#include "vop_ScriptSclOp.h"

namespace
{
	// googletest builds a new fixture for each test and calls SetUp first, so vop_init runs again
	// before each test in the same process and has to bear repeated calls.
	class ScriptTest : public ::testing::Test
	{
	protected:
		void SetUp() override { vop_init(); }
	};

	// Only the text is set here. The table test calls this outside its try block, so a faulty text
	// must raise its error in map and not while the operator is being filled.
	vop_ScriptSclOp script( const std::string& textA )
	{
		vop_ScriptSclOp opL;
		opL.stringE = textA.c_str();
		return opL;
	}

	// The start of a full error message, naming the function that raised it. The table compares
	// whole messages, so these also pin which parsing level notices a fault; a changed signature
	// in the operator has to be followed here.
	const std::string kLow = "ert_Error double vop_ScriptSclOp::parseLow( const char** sA, double xA ):\n";
	const std::string kHigh = "ert_Error double vop_ScriptSclOp::parseHigh( const char** sA, double xA ):\n";
	const std::string kBlock = "ert_Error double vop_ScriptSclOp::parseBlock( const char** sA, double xA ):\n";
	const std::string kVec = "ert_Error ets_DoubleVec vop_ScriptSclOp::parseVec( const char** sA, double xA ):\n";
	const std::string kMap = "ert_Error float vop_ScriptSclOp::map( float valA ) const:\n";
	const float kNaN = std::numeric_limits< float >::quiet_NaN();
	const float kInf = std::numeric_limits< float >::infinity();
}

TEST_F( ScriptTest, ExpressionsAndTheirValuesOrErrors )
{
	struct Case
	{
		std::string text;
		// The argument given to map. It is 0 where the text does not use x or where parsing is
		// expected to fail.
		float x;
		float value;       // when error is empty
		std::string error; // the whole message
	};
	// The division rows pin an uncommon grouping: 8/2*2 is 2, that is 8/(2*2), and 8/2/2 is 8,
	// that is 8/(2/2), while 8-2-2 is 4 and so groups from the left. A logarithm of a negative
	// number and a division by zero are values, NaN and infinity, and not errors. In the pow rows
	// the position quoted is the text after the closing bracket, because the arguments are counted
	// once the list has been read.
	const Case casesL[] =
	{
		{ "x", 2.5f, 2.5f, "" },
		{ "2*x+1", 3, 7, "" },
		{ "-x*2", 3, -6, "" },
		{ "8/2*2", 0, 2, "" },
		{ "8/2/2", 0, 8, "" },
		{ "8-2-2", 0, 4, "" },
		{ "- - 3", 0, 3, "" },
		{ "+x", 4, 4, "" },
		{ "1.5e2", 0, 150, "" },
		{ "2e", 0, 2, "" },
		{ "25E-1", 0, 2.5f, "" },
		{ "0.5", 0, 0.5f, "" },
		{ "PI", 0, 3.1415927f, "" },
		{ "pow(x,2)", 3, 9, "" },
		{ "max(1, x, 3)", 5, 5, "" },
		{ "max(1, x, 3)", 2, 3, "" },
		{ "min(x)", 4, 4, "" },
		{ "min(3, x)", 1, 1, "" },
		{ "abs(x)", -2, 2, "" },
		{ " sin ( x ) ", 0, 0, "" },
		{ "sqrt(x)", 9, 3, "" },
		{ "exp(0)+log(1)+cos(0)+tan(0)+asin(0)+acos(1)+atan(0)", 0, 2, "" },
		{ "\t(x +\n1)\r* 2", 1, 4, "" },
		{ "log(0-1)", 0, kNaN, "" },
		{ "1/0", 0, kInf, "" },
		{ ".5", 0, 0, kLow + "parse error at position '.5'" },
		{ "", 0, 0, kLow + "parse error at position ''" },
		{ "   ", 0, 0, kLow + "parse error at position ''" },
		{ "X", 0, 0, kLow + "parse error at position 'X'" },
		{ "s in(x)", 0, 0, kLow + "parse error at position 's in(x)'" },
		{ "2x", 0, 0, kHigh + "invalid termination at position 'x'" },
		{ "x y", 0, 0, kHigh + "invalid termination at position 'y'" },
		{ "x)", 0, 0, kMap + "Premature completion of expression 'x)' at ')'.\nPossibly a closing bracket is missing." },
		{ "1,2", 0, 0, kMap + "Premature completion of expression '1,2' at ',2'.\nPossibly a closing bracket is missing." },
		{ "(x", 0, 0, kBlock + "parse error at position ''\n')' expected\n" },
		{ "sinh(x)", 0, 0, kBlock + "parse error at position 'h(x)'\n'(' expected\n" },
		{ "max x", 0, 0, kVec + "parse error at position 'x'\n'(' expected\n" },
		{ "min(1, 2", 0, 0, kVec + "parse error at position ''\n')' expected\n" },
		{ "pow(x)", 0, 0, kLow + "parse error at position ''\npow requires two arguments\n" },
		{ "pow(x,1,2)+1", 0, 0, kLow + "parse error at position '+1'\npow requires two arguments\n" },
	};
	for( const Case& cL : casesL )
	{
		SCOPED_TRACE( "'" + cL.text + "' at " + std::to_string( cL.x ) );
		const vop_ScriptSclOp opL = script( cL.text );
		// An empty string stands for "nothing thrown", so the one comparison below catches both a
		// missing error and an unexpected one.
		std::string errorL;
		float valueL = 0.0f;
		try
		{
			valueL = opL.map( cL.x );
		}
		catch( const ert_Error& errorA )
		{
			errorL = errorA.message();
		}
		EXPECT_EQ( errorL, cL.error );
		// When an error was expected map returned nothing, and valueL still holds its initial 0.
		if( !cL.error.empty() ) continue;
		// NaN is unequal to itself, so it needs its own test; infinity passes the ordinary
		// comparison.
		if( std::isnan( cL.value ) ) EXPECT_TRUE( std::isnan( valueL ) ) << valueL;
		else EXPECT_FLOAT_EQ( valueL, cL.value );
	}
	// the absolute value of -0.0 is +0.0
	EXPECT_FALSE( std::signbit( script( "abs(x)" ).map( -0.0f ) ) );
}

TEST_F( ScriptTest, DeepNestingIsRefusedInsteadOfExhaustingTheStack )
{
	// A hundred times the permitted depth, and never closed: the depth has to be refused on the
	// way in, before the missing brackets could be noticed.
	const std::string openL( 100000, '(' );
	std::string errorL;
	try
	{
		script( openL + "x" ).map( 1 );
	}
	catch( const ert_Error& errorA )
	{
		errorL = errorA.message();
	}
	EXPECT_NE( errorL.find( "expression nested deeper than 1000 levels" ), std::string::npos ) << errorL.substr( 0, 200 );
	// long sums nest nothing; texts well inside the limit still evaluate
	std::string sumL = "x";
	// 5001 terms, five times the nesting limit, so a parser that counted a level for each term
	// would fail here. At x = 1 the sum is 5001.
	for( int iL = 0; iL < 5000; iL++ ) sumL += "+x";
	EXPECT_FLOAT_EQ( script( sumL ).map( 1 ), 5001.0f );
	EXPECT_FLOAT_EQ( script( std::string( 100, '(' ) + "x" + std::string( 100, ')' ) ).map( 3 ), 3.0f );
}

TEST_F( ScriptTest, StreamFormsAndAssignment )
{
	// The stream and the text behind it end with the call, so the returned operator can rely only
	// on what read stored in it.
	const auto readText = []( const std::string& textA )
	{
		esm_InMemStream inL( textA.data(), int64( textA.size() ), esm_IO_ASCII );
		vop_ScriptSclOp opL;
		opL.read( inL );
		return opL;
	};
	const vop_ScriptSclOp rawL = readText( "vop_ScriptSclOp 1.00\n{ x * 2 # doubled\n }\n" );
	// Read from the braced form, the text loses its blanks, its line breaks and the comment from #
	// to the end of the line.
	EXPECT_STREQ( rawL.stringE.cStr(), "x*2" );
	EXPECT_EQ( rawL.map( 4 ), 8.0f );

	// Unlike the braced form above, a written operator comes back with the blanks inside its text
	// intact, in both stream types.
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		script( "max( x , 1 )" ).write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), typeL );
		vop_ScriptSclOp backL;
		backL.read( inL );
		EXPECT_STREQ( backL.stringE.cStr(), "max( x , 1 )" ) << typeL;
	}

	const vop_ScriptSclOp fromStringL( ( ebs_StringObj( ebs_String( "x-1" ) ) ) );
	EXPECT_EQ( fromStringL.map( 3 ), 2.0f );
	vop_ScriptSclOp otherL;
	// The cast selects the assignment from a general object, which finds the actual class at run
	// time, instead of the class's own copy assignment.
	otherL = static_cast< const ebs_Object& >( fromStringL );
	EXPECT_EQ( otherL.map( 1 ), 0.0f );
	std::string errorL;
	try
	{
		otherL = static_cast< const ebs_Object& >( ebs_FloatObj( 1.0f ) );
	}
	catch( const ert_Error& errorA )
	{
		errorL = errorA.message();
	}
	EXPECT_EQ( errorL, "ert_Error ebs_Object& vop_ScriptSclOp::operator=( const ebs_Object& objectA ) : cannot convert class 'ebs_FloatObj&' into 'vop_ScriptSclOp&'" );
	otherL.clear();
	EXPECT_EQ( otherL.stringE.length(), 0 );
}
