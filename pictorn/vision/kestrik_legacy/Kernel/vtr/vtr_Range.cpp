/*
 * Copies a pair of limits and moves it to and from streams, in binary or labelled text. Reading
 * follows the order of writing, min before max, and neither checks which is larger.
 */
#include "vtr_Range.h"

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vtr_Init.h"

vtr_Range& vtr_Range::operator=( const vtr_Range& rangeA )
{
	minE = rangeA.minE;
	maxE = rangeA.maxE;
	return *this;
}

ebs_Object& vtr_Range::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtr_Range::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vtr_Range& >( objectA ) );
}

const ebs_ClassId& vtr_Range::classId() const
{
	return vtr_classIdArrG[ vtr_Range_ID & 0xFFF ];
}

esm_OutStream& vtr_Range::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "min = " );
	outA.write( minE );
	if( outA.isText() ) outA.write( "\nmax = " );
	outA.write( maxE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vtr_Range::read( esm_InStream& inA )
{
	// Tried before the object header is read, because the short form has none: "[ 0.2 , 0.8 ]"
	// sets minE to 0.2 and maxE to 0.8 and returns at once.
	if( inA.isText() && inA.tryRead( "[" ) )
	{
		inA.read( minE );
		inA.expect( "," );
		inA.read( maxE );
		inA.expect( "]" );
		return inA;
	}
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "min =" );
	inA.read( minE );
	if( inA.isText() ) inA.expect( "max =" );
	inA.read( maxE );
	return inA;
}
