#include "ebs_ValueTypes.h"

#include <cmath>
#include "esm_InStream.h"
#include "esm_OutStream.h"

float ebs_Complex::abs() const
{
	double reL = re;
	double imL = im;
	return float( std::sqrt( reL * reL + imL * imL ) );
}

ebs_Complex ebs_AbsPhase::complex() const
{
	return ebs_Complex( abs * phase.cos(), abs * phase.sin() );
}

ebs_Phase ebs_phaseOf( const ebs_Complex& cA )
{
	ebs_Phase pL;
	pL.set( cA.re, cA.im );
	return pL;
}

ebs_AbsPhase ebs_absPhaseOf( const ebs_Complex& cA )
{
	return ebs_AbsPhase( cA.abs(), ebs_phaseOf( cA ) );
}

void ebs_writeValue( esm_OutStream& outA, bool valueA ) { outA.write( valueA ); }
void ebs_writeValue( esm_OutStream& outA, uint8 valueA )
{
	if( outA.isText() ) outA.write( int16( valueA ) );
	else outA.write( valueA );
}
void ebs_writeValue( esm_OutStream& outA, int16 valueA ) { outA.write( valueA ); }
void ebs_writeValue( esm_OutStream& outA, int32 valueA ) { outA.write( valueA ); }
void ebs_writeValue( esm_OutStream& outA, int64 valueA ) { outA.write( valueA ); }
void ebs_writeValue( esm_OutStream& outA, float valueA ) { outA.write( valueA ); }
void ebs_writeValue( esm_OutStream& outA, double valueA ) { outA.write( valueA ); }

void ebs_writeValue( esm_OutStream& outA, const ebs_Complex& valueA )
{
	if( outA.isText() )
	{
		outA.write( "( " ).write( valueA.re ).write( " + i" ).write( valueA.im ).write( " )" );
	}
	else
	{
		outA.write( valueA.re ).write( valueA.im );
	}
}

void ebs_writeValue( esm_OutStream& outA, const ebs_AbsPhase& valueA )
{
	outA.write( valueA.abs );
	if( outA.isText() ) outA.write( " exp( " );
	valueA.phase.write( outA );
	if( outA.isText() ) outA.write( "i ) " );
}

void ebs_writeValue( esm_OutStream& outA, const ebs_RGBByte& valueA )
{
	if( outA.isText() )
		outA.write( "[r = " ).write( int16( valueA.r ) ).write( ", g = " ).write( int16( valueA.g ) ).write( ", b = " ).write( int16( valueA.b ) ).write( "]" );
	else
		outA.write( valueA.r ).write( valueA.g ).write( valueA.b );
}

void ebs_writeValue( esm_OutStream& outA, const ebs_UVByte& valueA )
{
	if( outA.isText() )
		outA.write( "[u = " ).write( int16( valueA.u ) ).write( ", v = " ).write( int16( valueA.v ) ).write( "]" );
	else
		outA.write( valueA.u ).write( valueA.v );
}

namespace
{
	/** a byte in text: read as a 16-bit number, the low 8 bits kept */
	uint8 ebs_readByteField( esm_InStream& inA )
	{
		int16 vL = 0;
		inA.read( vL );
		return uint8( vL & 0xFF );
	}
}

void ebs_readValue( esm_InStream& inA, bool& valueA ) { inA.read( valueA ); }
void ebs_readValue( esm_InStream& inA, uint8& valueA )
{
	if( inA.isText() ) valueA = ebs_readByteField( inA );
	else inA.read( valueA );
}
void ebs_readValue( esm_InStream& inA, int16& valueA ) { inA.read( valueA ); }
void ebs_readValue( esm_InStream& inA, int32& valueA ) { inA.read( valueA ); }
void ebs_readValue( esm_InStream& inA, int64& valueA ) { inA.read( valueA ); }
void ebs_readValue( esm_InStream& inA, float& valueA ) { inA.read( valueA ); }
void ebs_readValue( esm_InStream& inA, double& valueA ) { inA.read( valueA ); }

void ebs_readValue( esm_InStream& inA, ebs_Complex& valueA )
{
	if( inA.isText() )
	{
		inA.expect( "(" );
		inA.read( valueA.re );
		inA.expect( "+ i" );
		inA.read( valueA.im );
		inA.expect( ")" );
	}
	else
	{
		inA.read( valueA.re ).read( valueA.im );
	}
}

void ebs_readValue( esm_InStream& inA, ebs_AbsPhase& valueA )
{
	inA.read( valueA.abs );
	if( inA.isText() ) inA.expect( "exp( " );
	valueA.phase.read( inA );
	if( inA.isText() ) inA.expect( "i )" );
}

void ebs_readValue( esm_InStream& inA, ebs_RGBByte& valueA )
{
	if( inA.isText() )
	{
		inA.expect( "[r = " );
		valueA.r = ebs_readByteField( inA );
		inA.expect( ", g = " );
		valueA.g = ebs_readByteField( inA );
		inA.expect( ", b = " );
		valueA.b = ebs_readByteField( inA );
		inA.expect( "]" );
	}
	else
	{
		inA.read( valueA.r ).read( valueA.g ).read( valueA.b );
	}
}

void ebs_readValue( esm_InStream& inA, ebs_UVByte& valueA )
{
	if( inA.isText() )
	{
		inA.expect( "[u = " );
		valueA.u = ebs_readByteField( inA );
		inA.expect( ", v = " );
		valueA.v = ebs_readByteField( inA );
		inA.expect( "]" );
	}
	else
	{
		inA.read( valueA.u ).read( valueA.v );
	}
}
