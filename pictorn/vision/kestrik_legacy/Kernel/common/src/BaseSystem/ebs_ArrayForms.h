#ifndef EBS_ARRAYFORMS_H
#define EBS_ARRAYFORMS_H

#include "ebs_Arrays.h"
#include "ert_TmplArr.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

/* The stream forms of arrays whose elements read and write themselves (nested arrays,
 * matrices, strings, object references). In binary both forms are the count and then the
 * elements; they differ in text. The object header and version, where a class has them,
 * are the caller's. */

/** the count (each element taking at least minBytesA stream bytes) and then the elements */
template< class Type > void ebs_readElements( ert_TmplArr< Type >& arrA, esm_InStream& inA, int32 minBytesA, const char* signatureA )
{
	int32 nL = ebs_readCount( inA, minBytesA, signatureA );
	arrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) arrA[ iL ].read( inA );
}

/** text: "size = n" on a line of its own, then every element followed by a line end */
template< class Type > void ebs_writeLines( const ert_TmplArr< Type >& arrA, esm_OutStream& outA )
{
	if( outA.isText() )
	{
		outA.write( "size = " ).write( arrA.size() ).write( "\n" );
		for( int32 iL = 0; iL < arrA.size(); iL++ )
		{
			arrA[ iL ].write( outA );
			outA.write( "\n" );
		}
	}
	else
	{
		outA.write( arrA.size() );
		for( int32 iL = 0; iL < arrA.size(); iL++ ) arrA[ iL ].write( outA );
	}
}

/** text: "size = n", openA, the elements separated by sepA, and " )" */
template< class Type > void ebs_writeNested( const ert_TmplArr< Type >& arrA, esm_OutStream& outA, const char* openA, const char* sepA )
{
	if( outA.isText() )
	{
		outA.write( "size = " ).write( arrA.size() ).write( openA );
		for( int32 iL = 0; iL < arrA.size(); iL++ )
		{
			if( iL > 0 ) outA.write( sepA );
			arrA[ iL ].write( outA );
		}
		outA.write( " )" );
	}
	else
	{
		outA.write( arrA.size() );
		for( int32 iL = 0; iL < arrA.size(); iL++ ) arrA[ iL ].write( outA );
	}
}

/** reads the form ebs_writeNested writes, whatever its opening and separators' white space */
template< class Type > void ebs_readNested( ert_TmplArr< Type >& arrA, esm_InStream& inA, const char* signatureA )
{
	if( inA.isText() ) inA.expect( "size =" );
	int32 nL = ebs_readCount( inA, 1, signatureA );
	arrA.size( nL );
	if( inA.isText() ) inA.expect( "(" );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		if( iL > 0 && inA.isText() ) inA.expect( "," );
		arrA[ iL ].read( inA );
	}
	if( inA.isText() ) inA.expect( ")" );
}

#endif
