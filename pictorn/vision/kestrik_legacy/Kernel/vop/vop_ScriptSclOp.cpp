#include "vop_ScriptSclOp.h"

#include <cmath>
#include <cstring>

#include "ebs_Init.h"
#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_FloatVec.h"
#include "vop_Init.h"

namespace
{
	const char* const vop_HIGH_SIG = "double vop_ScriptSclOp::parseHigh( const char** sA, double xA )";
	const char* const vop_LOW_SIG = "double vop_ScriptSclOp::parseLow( const char** sA, double xA )";
	const char* const vop_BLOCK_SIG = "double vop_ScriptSclOp::parseBlock( const char** sA, double xA )";
	const char* const vop_VEC_SIG = "ets_DoubleVec vop_ScriptSclOp::parseVec( const char** sA, double xA )";

	inline bool vop_isWhite( char cA )
	{
		return cA == ' ' || cA == '\t' || cA == '\n' || cA == '\r';
	}

	inline void vop_skipWhite( const char** sA )
	{
		while( vop_isWhite( **sA ) ) ( *sA )++;
	}

	/** consumes the name when the text continues with it */
	inline bool vop_takeName( const char** sA, const char* nameA )
	{
		const size_t nL = std::strlen( nameA );
		if( std::strncmp( *sA, nameA, nL ) != 0 ) return false;
		*sA += nL;
		return true;
	}

	[[noreturn]] void vop_parseError( const char* sA )
	{
		throw ert_Error( "%s:\nparse error at position '%s'", vop_LOW_SIG, sA );
	}

	/** refuses texts nested so deeply that the evaluation would exhaust the stack */
	inline void vop_checkDepth( const char* sA, int32 depthA )
	{
		if( depthA > vop_ScriptSclOp::MAX_DEPTH )
			throw ert_Error( "%s:\nparse error at position '%s'\nexpression nested deeper than %i levels\n", vop_LOW_SIG, sA, vop_ScriptSclOp::MAX_DEPTH );
	}

	double vop_parseNumber( const char** sA )
	{
		const char* pL = *sA;
		double intL = 0.0;
		while( *pL >= '0' && *pL <= '9' ) intL = intL * 10.0 + double( *pL++ - '0' );
		double valueL = intL;
		if( *pL == '.' )
		{
			pL++;
			double fracL = 0.0;
			int32 digitsL = 0;
			while( *pL >= '0' && *pL <= '9' )
			{
				fracL = fracL * 10.0 + double( *pL++ - '0' );
				digitsL++;
			}
			valueL += fracL * std::pow( 10.0, -double( digitsL ) );
		}
		if( *pL == 'e' || *pL == 'E' )
		{
			pL++;
			double signL = 1.0;
			if( *pL == '+' ) pL++;
			else if( *pL == '-' )
			{
				signL = -1.0;
				pL++;
			}
			double expL = 0.0;
			while( *pL >= '0' && *pL <= '9' ) expL = expL * 10.0 + double( *pL++ - '0' );
			valueL *= std::pow( 10.0, signL * expL );
		}
		*sA = pL;
		return valueL;
	}

	/** "(" and ")" around what readInsideA reads */
	template< class F > auto vop_bracketed( const char** sA, const char* signatureA, F readInsideA )
	{
		vop_skipWhite( sA );
		if( **sA != '(' ) throw ert_Error( "%s:\nparse error at position '%s'\n'(' expected\n", signatureA, *sA );
		( *sA )++;
		auto valueL = readInsideA();
		if( **sA != ')' ) throw ert_Error( "%s:\nparse error at position '%s'\n')' expected\n", signatureA, *sA );
		( *sA )++;
		return valueL;
	}
}

vop_ScriptSclOp& vop_ScriptSclOp::operator=( const vop_ScriptSclOp& opA )
{
	if( this != &opA ) stringE = opA.stringE;
	return *this;
}

ebs_Object& vop_ScriptSclOp::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) return operator=( static_cast< const vop_ScriptSclOp& >( objectA ) );
	if( objectA.isKindOf( ebs_classId( ebs_StringObj_ID ) ) )
	{
		stringE = static_cast< const ebs_StringObj& >( objectA ).value();
		return *this;
	}
	ebs_throwCannotConvert( "ebs_Object& vop_ScriptSclOp::operator=( const ebs_Object& objectA ) ", objectA, classId() );
}

const ebs_ClassId& vop_ScriptSclOp::classId() const
{
	return vop_classIdArrG[ vop_ScriptSclOp_ID & 0xFFF ];
}

esm_OutStream& vop_ScriptSclOp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		stringE.write( outA );
		return outA;
	}
	outA.write( "{\n" );
	outA.incIndent();
	outA.write( "string = " );
	stringE.write( outA );
	outA.write( "\n" );
	outA.decIndent();
	outA.write( "}\n" );
	return outA;
}

esm_InStream& vop_ScriptSclOp::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		stringE.read( inA );
		return inA;
	}
	inA.expect( "{" );
	if( inA.tryRead( "string" ) )
	{
		inA.expect( "=" );
		stringE.read( inA );
		inA.expect( "}" );
		return inA;
	}
	// the raw expression: every character up to "}", white space and comments dropped
	ebs_String textL;
	while( !inA.tryRead( "}" ) )
	{
		if( inA.eof() ) inA.error( "esm_InStream& vop_ScriptSclOp::read( esm_InStream& inA ): '}' expected" );
		const char cL = char( inA._get() );
		textL += cL;
	}
	stringE = textL;
	return inA;
}

float vop_ScriptSclOp::map( float valA ) const
{
	const char* startL = stringE.cStr() != nullptr ? stringE.cStr() : "";
	const char* sL = startL;
	const double yL = parseHigh( &sL, double( valA ), 0 );
	if( *sL != 0 )
		throw ert_Error( "%s:\nPremature completion of expression '%s' at '%s'.\nPossibly a closing bracket is missing.",
		                 "float vop_ScriptSclOp::map( float valA ) const", startL, sL );
	return float( yL );
}

double vop_ScriptSclOp::parseHigh( const char** sA, double xA, int32 depthA )
{
	vop_checkDepth( *sA, depthA );
	vop_skipWhite( sA );
	double valueL = parseLow( sA, xA, depthA + 1 );
	for( ;; )
	{
		if( **sA == '+' )
		{
			( *sA )++;
			valueL += parseLow( sA, xA, depthA + 1 );
		}
		else if( **sA == '-' )
		{
			( *sA )++;
			valueL -= parseLow( sA, xA, depthA + 1 );
		}
		else
		{
			break;
		}
	}
	if( **sA != ')' && **sA != ',' && **sA != 0 ) throw ert_Error( "%s:\ninvalid termination at position '%s'", vop_HIGH_SIG, *sA );
	return valueL;
}

double vop_ScriptSclOp::parseLow( const char** sA, double xA, int32 depthA )
{
	vop_checkDepth( *sA, depthA );
	vop_skipWhite( sA );
	const char* atL = *sA;
	double valueL = 0.0;
	const char cL = **sA;
	const auto blockL = [ & ] { return parseBlock( sA, xA, depthA + 1 ); };
	if( cL >= '0' && cL <= '9' ) valueL = vop_parseNumber( sA );
	else if( cL == 'x' ) { ( *sA )++; valueL = xA; }
	else if( cL == 'P' && vop_takeName( sA, "PI" ) ) valueL = 3.141592653589793;
	else if( cL == '(' ) valueL = blockL();
	else if( cL == '+' ) { ( *sA )++; valueL = parseLow( sA, xA, depthA + 1 ); }
	else if( cL == '-' ) { ( *sA )++; valueL = -parseLow( sA, xA, depthA + 1 ); }
	else if( vop_takeName( sA, "abs" ) ) { const double vL = blockL(); valueL = vL <= 0.0 ? -vL : vL; }
	else if( vop_takeName( sA, "asin" ) ) valueL = std::asin( blockL() );
	else if( vop_takeName( sA, "acos" ) ) valueL = std::acos( blockL() );
	else if( vop_takeName( sA, "atan" ) ) valueL = std::atan( blockL() );
	else if( vop_takeName( sA, "cos" ) ) valueL = std::cos( blockL() );
	else if( vop_takeName( sA, "exp" ) ) valueL = std::exp( blockL() );
	else if( vop_takeName( sA, "log" ) ) valueL = std::log( blockL() );
	else if( vop_takeName( sA, "max" ) || vop_takeName( sA, "min" ) )
	{
		const bool maxL = atL[ 1 ] == 'a';
		const ets_DoubleVec argsL = parseVec( sA, xA, depthA + 1 );
		valueL = argsL[ 0 ];
		for( int32 iL = 1; iL < argsL.size(); iL++ )
			if( maxL ? argsL[ iL ] > valueL : argsL[ iL ] < valueL ) valueL = argsL[ iL ];
	}
	else if( vop_takeName( sA, "pow" ) )
	{
		const ets_DoubleVec argsL = parseVec( sA, xA, depthA + 1 );
		if( argsL.size() != 2 ) throw ert_Error( "%s:\nparse error at position '%s'\npow requires two arguments\n", vop_LOW_SIG, *sA );
		valueL = std::pow( argsL[ 0 ], argsL[ 1 ] );
	}
	else if( vop_takeName( sA, "sin" ) ) valueL = std::sin( blockL() );
	else if( vop_takeName( sA, "sqrt" ) ) valueL = std::sqrt( blockL() );
	else if( vop_takeName( sA, "tan" ) ) valueL = std::tan( blockL() );
	else vop_parseError( atL );
	vop_skipWhite( sA );
	if( **sA == '*' )
	{
		( *sA )++;
		valueL *= parseLow( sA, xA, depthA + 1 );
	}
	else if( **sA == '/' )
	{
		( *sA )++;
		valueL /= parseLow( sA, xA, depthA + 1 );
	}
	return valueL;
}

double vop_ScriptSclOp::parseBlock( const char** sA, double xA, int32 depthA )
{
	return vop_bracketed( sA, vop_BLOCK_SIG, [ & ] { return parseHigh( sA, xA, depthA + 1 ); } );
}

ets_DoubleVec vop_ScriptSclOp::parseVec( const char** sA, double xA, int32 depthA )
{
	return vop_bracketed( sA, vop_VEC_SIG, [ & ]
	{
		ets_DoubleVec argsL;
		argsL.append( parseHigh( sA, xA, depthA + 1 ) );
		while( **sA == ',' )
		{
			( *sA )++;
			argsL.append( parseHigh( sA, xA, depthA + 1 ) );
		}
		return argsL;
	} );
}
