#ifndef VCF_STREAMFIELDS_H
#define VCF_STREAMFIELDS_H

// Labelled fields of the vcf stream forms: in text the label, the value and a line end;
// in binary the bare value.

#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace vcf_stream
{
	template< class T > void field( esm_OutStream& outA, const char* labelA, const T& valueA )
	{
		if( outA.isText() ) outA.write( labelA );
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class T > void field( esm_InStream& inA, const char* labelA, T& valueA )
	{
		if( inA.isText() ) inA.expect( labelA );
		inA.read( valueA );
	}

	/** an object (or object reference) in its own stream form */
	template< class T > void object( esm_OutStream& outA, const char* labelA, const T& objA )
	{
		if( outA.isText() ) outA.write( labelA );
		objA.write( outA );
		if( outA.isText() ) outA.write( "\n" );
	}

	template< class T > void object( esm_InStream& inA, const char* labelA, T& objA )
	{
		if( inA.isText() ) inA.expect( labelA );
		objA.read( inA );
	}
}

#endif
