#include "ebs_Framework.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "ebs_Init.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "esm_StreamRef.h"

namespace
{
	const ebs_ClassId& ebs_cid( uint32 idA ) { return ebs_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- jobs and processors

const ebs_ClassId& ebs_Job::classId() const { return ebs_cid( ebs_Job_ID ); }
const ebs_ClassId& ebs_JobResult::classId() const { return ebs_cid( ebs_JobResult_ID ); }

void ebs_Job::createPartialJob( int64, int64, ebs_Job& ) const
{
	throw ert_Error( "%s:\nThis function is not available in '%s'", "void ebs_Job::createPartialJob( int64 partA, int64 partsA, ebs_Job& jobA ) const", classId().nameE );
}

const ebs_ClassId& ebs_Processor::classId() const { return ebs_cid( ebs_Processor_ID ); }

ebs_Object& ebs_Processor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_Processor_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_Processor::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ebs_Processor& >( objectA ) );
}

bool ebs_Processor::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( ebs_cid( ebs_Processor_ID ) );
}

bool ebs_Processor::process( const ebs_Job& jobA, ebs_JobResult& resultA ) const
{
	jobA.run( resultA );
	return true;
}

const ebs_ClassId& ebs_CallbackProcessor::classId() const { return ebs_cid( ebs_CallbackProcessor_ID ); }

ebs_Object& ebs_CallbackProcessor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_CallbackProcessor_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_CallbackProcessor::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ebs_CallbackProcessor& >( objectA ) );
}

ebs_Processor& ebs_CallbackProcessor::operator=( const ebs_Processor& processorA )
{
	operator=( static_cast< const ebs_Object& >( processorA ) );
	return *this;
}

bool ebs_CallbackProcessor::process( const ebs_Job& jobA, ebs_JobResult& resultA ) const
{
	if( callbackE == nullptr )
		throw ert_Error( "%s:\nNo callback defined.", "void ebs_CallbackProcessor::process( const ebs_Job& jobA, ebs_JobResult& resultA ) const" );
	return callbackE( userDataE, jobA, resultA );
}

esm_OutStream& ebs_CallbackProcessor::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() )
	{
		outA.write( "{\n" );
		outA.write( "}\n" );
	}
	return outA;
}

esm_InStream& ebs_CallbackProcessor::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() )
	{
		inA.expect( "{" );
		if( !inA.tryRead( "}" ) ) inA.error( "'}' expected" );
	}
	return inA;
}

// ---------------------------------------------------------------- command

ebs_Command::ebs_Command( const ebs_String& textA ) : positionE( 0 )
{
	set( textA );
}

const ebs_ClassId& ebs_Command::classId() const { return ebs_cid( ebs_Command_ID ); }

void ebs_Command::set( const ebs_String& textA )
{
	textE = textA;
	positionE = skipBlanks( 0 );
}

bool ebs_Command::isSeparator( char charA ) const
{
	uint8 cL = uint8( charA );
	return ( cL >= 33 && cL <= 47 ) || ( cL >= 58 && cL <= 64 ) || ( cL >= 91 && cL <= 94 );
}

int32 ebs_Command::skipBlanks( int32 posA ) const
{
	const char* tL = textE.cStr();
	while( posA < textE.length() && ( tL[ posA ] == ' ' || tL[ posA ] == '\t' ) ) posA++;
	return posA;
}

int32 ebs_Command::tokenEnd( int32 posA ) const
{
	const char* tL = textE.cStr();
	int32 nL = textE.length();
	if( posA >= nL ) return nL;
	char cL = tL[ posA ];
	auto blankL = [ & ]( int32 iA ) { return tL[ iA ] == ' ' || tL[ iA ] == '\t'; };
	int32 pL = posA;
	if( cL == '"' )
	{
		pL++;
		while( pL < nL && tL[ pL ] != '"' ) pL++;
		return pL < nL ? pL + 1 : nL;
	}
	if( cL >= '0' && cL <= '9' )
	{
		while( pL < nL && tL[ pL ] != '#' && !blankL( pL ) && !( isSeparator( tL[ pL ] ) && tL[ pL ] != '.' ) ) pL++;
		return pL;
	}
	if( isSeparator( cL ) )
	{
		if( cL == '(' || cL == ')' || cL == ';' ) return posA + 1;
		while( pL < nL && isSeparator( tL[ pL ] ) && tL[ pL ] != '#' ) pL++;
		return pL;
	}
	while( pL < nL && tL[ pL ] != '#' && !blankL( pL ) && !isSeparator( tL[ pL ] ) ) pL++;
	return pL;
}

ebs_String ebs_Command::peek( int32 nA ) const
{
	int32 pL = positionE;
	for( int32 iL = 1; iL < nA; iL++ ) pL = skipBlanks( tokenEnd( pL ) );
	if( pL >= textE.length() ) return ebs_String();
	return ebs_String( textE.substring( pL, tokenEnd( pL ) - pL ) );
}

ebs_String ebs_Command::next()
{
	ebs_String tokenL = peek( 0 );
	advance();
	return tokenL;
}

bool ebs_Command::advance()
{
	positionE = skipBlanks( tokenEnd( positionE ) );
	return positionE < textE.length() && textE.cStr()[ positionE ] != '#';
}

// ---------------------------------------------------------------- data carrier

const ebs_ClassId& ebs_DataCarrier::classId() const { return ebs_cid( ebs_DataCarrier_ID ); }

ebs_Object& ebs_DataCarrier::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_DataCarrier_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_DataCarrier::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ebs_DataCarrier& >( objectA ) );
}

esm_OutStream& ebs_DataCarrier::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	if( outA.isText() )
	{
		outA.write( "status = " );
		outA.writeHex( statusE );
		outA.write( "\n" );
	}
	else
	{
		outA.write( statusE );
	}
	return outA;
}

esm_InStream& ebs_DataCarrier::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	if( inA.isText() ) inA.expect( "status =" );
	inA.read( statusE );
	return inA;
}

// ---------------------------------------------------------------- test

ebs_Test::ebs_Test() : outE( &esm_stdOut )
{
}

const ebs_ClassId& ebs_Test::classId() const { return ebs_cid( ebs_Test_ID ); }

ebs_Object& ebs_Test::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( ebs_cid( ebs_Test_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& ebs_Test::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const ebs_Test& >( objectA ) );
}

bool ebs_Test::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( ebs_cid( ebs_Test_ID ) );
}

esm_OutStream& ebs_Test::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& ebs_Test::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

void ebs_Test::message( const char* formatA, ... ) const
{
	if( outE == nullptr ) return;
	ebs_String textL;
	va_list argsL;
	va_start( argsL, formatA );
	textL.vformat( formatA, argsL );
	va_end( argsL );
	outE->write( textL.cStr() );
	outE->sync();
}

// ---------------------------------------------------------------- time

ebs_Time::ebs_Time() : secondsE( 0.0 )
{
	int64 secL = 0;
	int32 usL = 0;
	ert_currentTime( &secL, &usL );
	secondsE = double( secL ) + usL / 1000000.0;
}

const ebs_ClassId& ebs_Time::classId() const { return ebs_cid( ebs_Time_ID ); }

ebs_String ebs_Time::text() const
{
	// times outside 0 .. 2^32 - 1 s (and NaN, as read from a stream) are shown at the nearer end
	uint32 tL = !( secondsE > 0.0 ) ? 0u : ( secondsE >= 4294967295.0 ? 4294967295u : uint32( secondsE ) );
	// Truncated milliseconds. A time read back from this text is whole seconds
	// + ms / 1000.0, which a double near 2^31 s holds only to about 0.25 us, so
	// half a microsecond of bias keeps it at the same ms; times taken from the
	// clock have whole microseconds and truncate as before.
	double msDL = ( secondsE - double( tL ) ) * 1000.0 + 0.0005;
	uint32 msL = msDL >= 999.0 ? 999u : ( msDL > 0.0 ? uint32( msDL ) : 0u );
	time_t ttL = time_t( tL );
	char bufL[ 64 ];
	ebs_String resultL;
	if( ctime_r( &ttL, bufL ) == nullptr || strlen( bufL ) < 21 )
	{
		resultL.format( "time expression '%i seconds' cannot be converted to a date", int32( tL ) );
		return resultL;
	}
	struct tm tmL;
	int dstL = localtime_r( &ttL, &tmL ) != nullptr ? ( tmL.tm_isdst > 0 ? 1 : 0 ) : 0;
	resultL.format( "%.19s.%03u +%1ih %s", bufL, msL, dstL, bufL + 20 );
	return resultL;
}

ebs_Time& ebs_Time::time( const char* timeA )
{
	static const char* const monthsL[ 12 ] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
	size_t lenL = strlen( timeA );
	int monthL = -1;
	for( int iL = 0; lenL >= 7 && iL < 12; iL++ )
		if( strncmp( timeA + 4, monthsL[ iL ], 3 ) == 0 ) monthL = iL;
	if( monthL < 0 ) throw ert_Error( "ebs_Time& ebs_Time::time( const char* timeA ): could not parse month of '%s'", timeA );
	if( lenL < 32 || timeA[ 24 ] != '+' || ( timeA[ 25 ] != '0' && timeA[ 25 ] != '1' ) || timeA[ 26 ] != 'h' )
		throw ert_Error( "ebs_Time& ebs_Time::time( const char* timeA ): could not parse daylight savings time indicator of '%s'", timeA );
	auto numL = [ & ]( int posA, int lenA )
	{
		char bufL[ 8 ] = { 0 };
		memcpy( bufL, timeA + posA, size_t( lenA ) );
		return atoi( bufL );
	};
	struct tm tmL;
	memset( &tmL, 0, sizeof( tmL ) );
	tmL.tm_year = numL( 28, 4 ) - 1900;
	tmL.tm_mon = monthL;
	tmL.tm_mday = numL( 8, 2 );
	tmL.tm_hour = numL( 11, 2 );
	tmL.tm_min = numL( 14, 2 );
	tmL.tm_sec = numL( 17, 2 );
	tmL.tm_isdst = timeA[ 25 ] == '1' ? 1 : 0;
	secondsE = double( mktime( &tmL ) ) + numL( 20, 3 ) / 1000.0;
	return *this;
}

esm_OutStream& ebs_Time::write( esm_OutStream& outA ) const
{
	if( outA.isText() ) text().writeText( outA );
	else outA.write( secondsE );
	return outA;
}

esm_InStream& ebs_Time::read( esm_InStream& inA )
{
	if( !inA.isText() )
	{
		inA.read( secondsE );
		return inA;
	}
	inA.skipWhiteAndComments();
	ebs_String lineL;
	lineL.readLine( inA );
	time( lineL.cStr() );
	return inA;
}

// ---------------------------------------------------------------- random numbers

int32 ebs_random( int32 seedA )
{
	uint32 xL = uint32( seedA );
	if( xL == 0 ) xL = 1;
	else if( xL >= 0x7FFFFFFEu ) xL = 0x7FFFFFFEu;
	return int32( ( uint64( xL ) * 16807ull ) % 2147483647ull );
}

double ebs_random( double seedA )
{
	double nL = std::floor( 0.5 + seedA * 2147483647.0 );
	uint32 seedL = nL <= 0.0 ? 0u : ( nL >= 4294967295.0 ? 4294967295u : uint32( nL ) );
	return ebs_random( int32( seedL ) ) / 2147483647.0;
}

esm_InStream& ebs_readDataOrFile( esm_InStream& inA, ebs_ObjectFRPtr& ptrA )
{
	if( !inA.isText() )
	{
		bool inlineL = false;
		inA.read( inlineL );
		if( inlineL ) ptrA.load( inA );
		else ptrA.read( inA );
		return inA;
	}
	if( inA.tryRead( "data:" ) ) ptrA.load( inA );
	else if( inA.tryRead( "file =" ) ) ptrA.read( inA );
	else ptrA.load( inA );
	return inA;
}
