#include "vop_FourierMaps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vop_Init.h"

const int32 vop_twiddleG[ 24 ] = { 0, 6393, 12540, 18205, 23170, 27246, 30274, 32138, 32768, 32138, 30274, 27246,
                                   23170, 18205, 12540, 6393, 0, -6393, -12540, -18205, -23170, -27246, -30274, -32138 };

namespace
{
	const int32 vop_FOURIER32_VERSION = 100;
	const char* const vop_F32_MAP_SIG = "void vop_Fourier32ImgVecMap::map( const eim_Image& imageA, ets_FloatVec& vecA ) const";

	/** (a 32768 + 32768 +/- w) >> 16 as the device's 32-bit arithmetic gives it */
	int16 vop_half( int32 aA, int64 wA, bool plusA )
	{
		const int64 sumL = int64( aA ) * 32768 + 32768 + ( plusA ? wA : -wA );
		return int16( int32( uint32( uint64( sumL ) ) ) >> 16 );
	}

	void vop_radix2( vop_Complex16* dA, int32 hA, bool exchangedA )
	{
		for( int32 gL = 0; gL < 32; gL += 2 * hA )
		{
			for( int32 iL = 0; iL < hA; iL++ )
			{
				const int32 tL = iL * 16 / hA;
				const int64 cL = vop_twiddleG[ tL + 8 ], sL = vop_twiddleG[ tL ];
				vop_Complex16& aL = dA[ gL + iL ];
				vop_Complex16& bL = dA[ gL + iL + hA ];
				const int64 wReL = cL * bL.re + sL * bL.im;
				const int64 wImL = cL * bL.im - sL * bL.re;
				const vop_Complex16 plusL{ vop_half( aL.re, wReL, true ), vop_half( aL.im, wImL, true ) };
				const vop_Complex16 minusL{ vop_half( aL.re, wReL, false ), vop_half( aL.im, wImL, false ) };
				aL = exchangedA ? minusL : plusL;
				bL = exchangedA ? plusL : minusL;
			}
		}
	}
}

void vop_fft32( vop_Complex16* dataA )
{
	static const int32 swapsL[ 12 ][ 2 ] = { { 1, 16 }, { 2, 8 }, { 3, 24 }, { 5, 20 }, { 6, 12 }, { 7, 28 },
	                                         { 9, 18 }, { 11, 26 }, { 13, 22 }, { 15, 30 }, { 19, 25 }, { 23, 29 } };
	for( const auto& sL : swapsL ) std::swap( dataA[ sL[ 0 ] ], dataA[ sL[ 1 ] ] );
	for( int32 gL = 0; gL < 32; gL += 4 )
	{
		vop_Complex16* xL = dataA + gL;
		const int32 aReL = xL[ 0 ].re + xL[ 1 ].re, aImL = xL[ 0 ].im + xL[ 1 ].im;
		const int32 bReL = xL[ 0 ].re - xL[ 1 ].re, bImL = xL[ 0 ].im - xL[ 1 ].im;
		const int32 cReL = xL[ 2 ].re + xL[ 3 ].re, cImL = xL[ 2 ].im + xL[ 3 ].im;
		const int32 dReL = xL[ 2 ].re - xL[ 3 ].re, dImL = xL[ 2 ].im - xL[ 3 ].im;
		// (A + C, B - jD, A - C, B + jD)
		xL[ 0 ] = vop_Complex16{ int16( ( aReL + cReL + 2 ) >> 2 ), int16( ( aImL + cImL + 2 ) >> 2 ) };
		xL[ 1 ] = vop_Complex16{ int16( ( bReL + dImL + 2 ) >> 2 ), int16( ( bImL - dReL + 2 ) >> 2 ) };
		xL[ 2 ] = vop_Complex16{ int16( ( aReL - cReL + 2 ) >> 2 ), int16( ( aImL - cImL + 2 ) >> 2 ) };
		xL[ 3 ] = vop_Complex16{ int16( ( bReL - dImL + 2 ) >> 2 ), int16( ( bImL + dReL + 2 ) >> 2 ) };
	}
	vop_radix2( dataA, 4, false );
	vop_radix2( dataA, 8, false );
	vop_radix2( dataA, 16, true );
}

// ---------------------------------------------------------------- vop_Fourier32ImgVecMap

const ebs_ClassId& vop_Fourier32ImgVecMap::classId() const { return vop_classIdArrG[ vop_Fourier32ImgVecMap_ID & 0xFFF ]; }

ebs_Object& vop_Fourier32ImgVecMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vop_Fourier32ImgVecMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vop_Fourier32ImgVecMap& >( objectA ) );
}

vop_Fourier32ImgVecMap& vop_Fourier32ImgVecMap::operator=( const vop_Fourier32ImgVecMap& mapA )
{
	if( &mapA == this ) return *this;
	fMinE = mapA.fMinE;
	fMaxE = mapA.fMaxE;
	normalizeE = mapA.normalizeE;
	builtE = false;
	return *this;
}

esm_OutStream& vop_Fourier32ImgVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vop_FOURIER32_VERSION, true );
	if( outA.isText() ) outA.write( "f min = " );
	outA.write( fMinE );
	if( outA.isText() ) outA.write( "\nf max = " );
	outA.write( fMaxE );
	if( outA.isText() ) outA.write( "\nnormalize = " );
	outA.write( normalizeE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vop_Fourier32ImgVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vop_FOURIER32_VERSION, true );
	if( inA.isText() ) inA.expect( "f min =" );
	inA.read( fMinE );
	if( inA.isText() ) inA.expect( "f max =" );
	inA.read( fMaxE );
	normalizeE = true;
	if( !inA.isText() || inA.tryRead( "normalize =" ) ) inA.read( normalizeE );
	builtE = false;
	return inA;
}

void vop_Fourier32ImgVecMap::build() const
{
	if( builtE ) return;
	for( int32 rL = 0; rL < 32; rL++ )
	{
		for( int32 cL = 0; cL < 32; cL++ )
		{
			const float sqL = float( ( cL - 16 ) * ( cL - 16 ) ) + float( ( rL - 16 ) * ( rL - 16 ) );
			const float dL = float( std::sqrt( double( sqL ) ) );
			windowE[ rL * 32 + cL ] = int32( std::nearbyint( 16384.0 / ( 1.0 + std::exp( double( ( dL - 12.0f ) * 0.5f ) ) ) ) );
		}
	}
	// the band limits in units of r2 = 16 (radius in cells)^2; far values only need to stay ordered
	const auto limitL = []( float fA )
	{
		const double vL = std::nearbyint( std::pow( double( fA ) / 3.141592653589793 * 64.0, 2.0 ) );
		return vL == vL ? std::min( vL, 1e15 ) : 0.0;
	};
	const double loL = limitL( fMinE ), hiL = limitL( fMaxE );
	cellIndexE.clear();
	cellRadiusE.clear();
	firstRowE = 32;
	lastRowE = 0;
	for( int32 uL = 0; uL < 16; uL++ )
	{
		for( int32 vL = 0; vL < 32; vL++ )
		{
			const int32 r2L = ( ( 16 - vL ) * ( 16 - vL ) + ( 16 - uL ) * ( 16 - uL ) ) * 16;
			if( !( loL <= double( r2L ) && double( r2L ) < hiL ) ) continue;
			const int32 aL = vL <= 15 ? uL : ( 32 - uL ) % 32;
			const int32 bL = vL <= 15 ? vL : 32 - vL;
			cellIndexE.push_back( aL + 32 * bL );
			cellRadiusE.push_back( r2L );
			firstRowE = std::min( firstRowE, bL );
			lastRowE = std::max( lastRowE, bL );
		}
	}
	builtE = true;
}

void vop_Fourier32ImgVecMap::map( const eim_Image& imageA, ets_FloatVec& vecA ) const
{
	if( !imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) )
		throw ert_Error( "%s:\nimageA (%s) must be eim_ByteImage", vop_F32_MAP_SIG, imageA.classId().nameE );
	if( imageA.width() != 32 || imageA.height() != 32 ) throw ert_Error( "%s:\nsize of imageA must be 32x32", vop_F32_MAP_SIG );
	build();
	const uint8* pL = dynamic_cast< const eim_ByteImage& >( imageA ).data();
	int32 sumL = 0;
	for( int32 iL = 0; iL < 1024; iL++ ) sumL += int32( pL[ iL ] ) * 256;
	const int32 meanL = sumL / 1024;
	for( int32 iL = 0; iL < 1024; iL++ )
	{
		const int32 wL = windowE[ iL ];
		const int32 reL = ( ( wL * int32( pL[ iL ] ) + 32 ) >> 6 ) - 32768 + ( ( ( 16384 - wL ) * meanL + 8192 ) >> 14 );
		bufferE[ iL ] = vop_Complex16{ int16( reL ), 0 };
	}
	for( int32 rL = 0; rL < 32; rL++ ) vop_fft32( bufferE + 32 * rL );
	for( int32 rL = 0; rL < 32; rL++ )
		for( int32 cL = rL + 1; cL < 32; cL++ ) std::swap( bufferE[ rL * 32 + cL ], bufferE[ cL * 32 + rL ] );
	for( int32 rL = firstRowE; rL <= lastRowE; rL++ ) vop_fft32( bufferE + 32 * rL );

	vecA.size( int32( cellIndexE.size() ) );
	for( size_t kL = 0; kL < cellIndexE.size(); kL++ )
	{
		const vop_Complex16& cL = bufferE[ cellIndexE[ kL ] ];
		const int64 qL = int64( cL.re ) * cL.re + int64( cL.im ) * cL.im;
		vecA[ int32( kL ) ] = float( std::sqrt( double( float( qL ) * float( cellRadiusE[ kL ] ) ) ) );
	}
	if( !normalizeE ) return;
	float sqL = 0.0f;
	for( int32 kL = 0; kL < vecA.size(); kL++ ) sqL += vecA[ kL ] * vecA[ kL ];
	if( !( sqL > 0.0f ) ) return;
	const float invL = float( 1.0 / std::sqrt( double( sqL ) ) );
	for( int32 kL = 0; kL < vecA.size(); kL++ ) vecA[ kL ] *= invL;
}

// ---------------------------------------------------------------- vop_Fd2AbsVecMap

namespace
{
	const char* const vop_FD2_MAP_SIG = "const ets_VectorMap& vop_Fd2AbsVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const";
}

const ebs_ClassId& vop_Fd2AbsVecMap::classId() const { return vop_classIdArrG[ vop_Fd2AbsVecMap_ID & 0xFFF ]; }

ebs_Object& vop_Fd2AbsVecMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vop_Fd2AbsVecMap::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vop_Fd2AbsVecMap& >( objectA ) );
}

vop_Fd2AbsVecMap& vop_Fd2AbsVecMap::operator=( const vop_Fd2AbsVecMap& mapA )
{
	if( &mapA == this ) return *this;
	widthE = mapA.widthE;
	fMinE = mapA.fMinE;
	fMaxE = mapA.fMaxE;
	return *this;
}

esm_OutStream& vop_Fd2AbsVecMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() || widthE != -1 )
	{
		if( outA.isText() ) outA.write( "width = " );
		outA.write( widthE );
		if( outA.isText() ) outA.write( "\n" );
	}
	if( outA.isText() ) outA.write( "f min = " );
	outA.write( fMinE );
	if( outA.isText() ) outA.write( "\nf max = " );
	outA.write( fMaxE );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vop_Fd2AbsVecMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	widthE = -1;
	if( !inA.isText() || inA.tryRead( "width =" ) ) inA.read( widthE );
	if( inA.isText() ) inA.expect( "f min =" );
	inA.read( fMinE );
	if( inA.isText() ) inA.expect( "f max =" );
	inA.read( fMaxE );
	return inA;
}

const ets_VectorMap& vop_Fd2AbsVecMap::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	const int32 nL = inVecA.size();
	// the image must fill the input exactly: a width of 0 or a size that is not w x h would
	// divide by 0 or read past the input
	int32 wL = 0, hL = 0;
	if( widthE == -1 )
	{
		wL = int32( std::lround( std::sqrt( double( nL ) ) ) );
		hL = wL;
	}
	else if( widthE > 0 )
	{
		wL = widthE;
		hL = nL / widthE;
	}
	else
	{
		throw ert_Error( "%s:\nwidth %i out of range", vop_FD2_MAP_SIG, widthE );
	}
	if( int64( wL ) * hL != nL ) throw ert_Error( "%s:\ninput size %i is not %i x %i", vop_FD2_MAP_SIG, nL, wL, hL );
	imageE.size( wL, hL );
	float* pL = imageE.data();
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) sumL += inVecA[ iL ];
	const float meanL = nL > 0 ? sumL / float( nL ) : 0.0f;
	const int32 cxL = wL / 2, cyL = hL / 2;
	const int32 r0L = wL / 2 - wL / 8;
	const float slopeL = 8.0f / float( wL / 2 );
	for( int32 yL = 0; yL < hL; yL++ )
	{
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const float dL = float( std::sqrt( double( float( ( xL - cxL ) * ( xL - cxL ) + ( yL - cyL ) * ( yL - cyL ) ) ) ) );
			const float gL = float( 1.0 / ( 1.0 + std::exp( double( ( dL - float( r0L ) ) * slopeL ) ) ) );
			pL[ yL * wL + xL ] = gL * inVecA[ yL * wL + xL ] + ( 1.0f - gL ) * meanL;
		}
	}
	fftE.trafo( imageE, spectrumE );
	const float* sL = spectrumE.data();
	const float rloL = float( double( fMinE ) / 3.141592653589793 * ( wL / 2 ) );
	const float rhiL = float( double( fMaxE ) / 3.141592653589793 * ( wL / 2 ) );
	resultE.size( 0 );
	for( int32 yL = 0; yL < hL / 2; yL++ )
	{
		for( int32 xL = 0; xL < wL; xL++ )
		{
			const float dL = float( std::sqrt( double( float( ( xL - wL / 2 ) * ( xL - wL / 2 ) + ( yL - hL / 2 ) * ( yL - hL / 2 ) ) ) ) );
			if( !( rloL <= dL && dL < rhiL ) ) continue;
			// the transform keeps the zero frequency at (0, 0): centred cell (x, y) is raw cell
			// (x - w/2, y - h/2) modulo the sides
			const int32 rxL = ( xL + wL / 2 ) % wL, ryL = ( yL + hL / 2 ) % hL;
			resultE.append( sL[ ryL * wL + rxL ] * dL );
		}
	}
	float sqL = 0.0f;
	for( int32 kL = 0; kL < resultE.size(); kL++ ) sqL += resultE[ kL ] * resultE[ kL ];
	if( sqL > 0.0f )
	{
		const float invL = float( 1.0 / std::sqrt( double( sqL ) ) );
		for( int32 kL = 0; kL < resultE.size(); kL++ ) resultE[ kL ] *= invL;
	}
	outVecA = resultE;
	return *this;
}
