#include "vop_LogitSclOp.h"

#include <cmath>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vop_Init.h"

vop_LogitSclOp& vop_LogitSclOp::operator=( const vop_LogitSclOp& oA )
{
	factorE = oA.factorE;
	offsetE = oA.offsetE;
	minOutE = oA.minOutE;
	maxOutE = oA.maxOutE;
	return *this;
}

ebs_Object& vop_LogitSclOp::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vop_LogitSclOp::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vop_LogitSclOp& >( objectA ) );
}

const ebs_ClassId& vop_LogitSclOp::classId() const { return vop_classIdArrG[ vop_LogitSclOp_ID & 0xFFF ]; }

esm_OutStream& vop_LogitSclOp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	const bool tL = outA.isText();
	if( tL ) outA.write( "factor =  " );
	outA.write( factorE );
	if( tL ) outA.write( "\noffset =  " );
	outA.write( offsetE );
	if( tL ) outA.write( "\nmin out = " );
	outA.write( minOutE );
	if( tL ) outA.write( "\nmax out = " );
	outA.write( maxOutE );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vop_LogitSclOp::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		inA.read( factorE ).read( offsetE ).read( minOutE ).read( maxOutE );
		return inA;
	}
	if( inA.tryRead( "factor =" ) ) inA.read( factorE );
	if( inA.tryRead( "offset =" ) ) inA.read( offsetE );
	if( inA.tryRead( "min out =" ) ) inA.read( minOutE );
	if( inA.tryRead( "max out =" ) ) inA.read( maxOutE );
	return inA;
}

float vop_LogitSclOp::map( float valA ) const
{
	const double tL = double( offsetE + factorE * valA );
	double sL = 0.0;
	if( tL > 0.0 )
	{
		const double eL = std::exp( -tL );
		sL = ( 1.0 - eL ) / ( 1.0 + eL );
	}
	else
	{
		const double eL = std::exp( tL );
		sL = ( eL - 1.0 ) / ( eL + 1.0 );
	}
	return float( double( minOutE ) + ( sL + 1.0 ) * 0.5 * ( double( maxOutE ) - double( minOutE ) ) );
}
