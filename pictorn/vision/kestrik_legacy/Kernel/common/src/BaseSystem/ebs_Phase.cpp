#include "ebs_Phase.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	const double BIN_ANGLE = 0.01227184630308513;      // 2 pi / 512
	const double UNITS_PER_RADIAN = 10430.378350470453; // 65536 / ( 2 pi )
	const double RADIANS_PER_UNIT = 9.587379924285257e-05;

	float* sinTableG = nullptr;
	float* cosTableG = nullptr;
	uint16* atanTableG = nullptr;
}

void ebs_initPhaseTables()
{
	if( sinTableG != nullptr ) return;
	float* sinL = new float[ 512 ];
	float* cosL = new float[ 512 ];
	uint16* atanL = new uint16[ 16385 ];
	for( int32 iL = 0; iL < 512; iL++ )
	{
		sinL[ iL ] = float( std::sin( ( iL + 0.5 ) * BIN_ANGLE ) );
		cosL[ iL ] = float( std::cos( ( iL + 0.5 ) * BIN_ANGLE ) );
	}
	for( int32 iL = 0; iL <= 16384; iL++ )
		atanL[ iL ] = uint16( std::floor( 0.5 + std::atan( iL / 16384.0 ) * UNITS_PER_RADIAN ) );
	cosTableG = cosL;
	atanTableG = atanL;
	sinTableG = sinL;
}

const float* ebs_sinTable() { return sinTableG; }
const float* ebs_cosTable() { return cosTableG; }
const uint16* ebs_atanTable() { return atanTableG; }

ebs_Phase& ebs_Phase::set( float realA, float imagA )
{
	float axL = std::fabs( realA );
	float ayL = std::fabs( imagA );
	if( axL == 0.0f && ayL == 0.0f )
	{
		valueE = 0;
		return *this;
	}
	bool xNegL = realA < 0.0f;
	bool yNegL = imagA < 0.0f;
	bool xMajorL = axL > ayL;
	float tL = xMajorL ? ayL / axL : axL / ayL;
	int32 aL = atanTableG[ int32( std::lround( tL * 16384.0f ) ) ];
	int32 resultL;
	if( !xNegL && !yNegL ) resultL = xMajorL ? aL : 16384 - aL;
	else if( xNegL && !yNegL ) resultL = xMajorL ? 32768 - aL : 16384 + aL;
	else if( xNegL && yNegL ) resultL = xMajorL ? aL - 32768 : 49152 - aL;
	else resultL = xMajorL ? -aL : aL - 16384;
	valueE = uint16( resultL & 0xFFFF );
	return *this;
}

float ebs_Phase::sin() const
{
	int32 iL = valueE / 128;
	int32 dL = ( valueE % 128 ) - 64;
	float prodL = cosTableG[ iL ] * float( dL );
	return float( double( sinTableG[ iL ] ) + double( prodL ) * RADIANS_PER_UNIT );
}

float ebs_Phase::cos() const
{
	int32 iL = valueE / 128;
	int32 dL = ( valueE % 128 ) - 64;
	float prodL = sinTableG[ iL ] * float( dL );
	return float( double( cosTableG[ iL ] ) - double( prodL ) * RADIANS_PER_UNIT );
}

esm_OutStream& ebs_Phase::write( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( double( int16( valueE ) ) / 32768.0 );
		outA.write( "PI " );
	}
	else
	{
		outA.write( int16( valueE ) );
	}
	return outA;
}

esm_InStream& ebs_Phase::read( esm_InStream& inA )
{
	if( inA.isText() )
	{
		float fL = 0.0f;
		inA.read( fL );
		inA.expect( "PI" );
		// the phase in 1/32768 of pi, taken modulo a full 65536 (any finite size)
		double vL = std::nearbyint( double( fL * 32768.0f ) );
		if( !std::isfinite( vL ) )
			throw ert_Error( "%s:\ninvalid phase %f", "esm_InStream& ebs_Phase::read( esm_InStream& inA )", double( fL ) );
		vL = std::fmod( vL, 65536.0 );
		valueE = uint16( int32( vL < 0 ? vL + 65536.0 : vL ) );
	}
	else
	{
		int16 vL = 0;
		inA.read( vL );
		valueE = uint16( vL );
	}
	return inA;
}
