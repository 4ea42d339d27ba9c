#include "vop_FourierMaps.h"

#include <immintrin.h>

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

	/** one radix-2 stage over butterflies hA apart (a template, so that the
	 *  twiddle steps are constants) */
	template< int32 hA, bool exchangedA > void vop_radix2( vop_Complex16* dA )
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

namespace
{
	const int32 vop_swapsG[ 12 ][ 2 ] = { { 1, 16 }, { 2, 8 }, { 3, 24 }, { 5, 20 }, { 6, 12 }, { 7, 28 },
	                                      { 9, 18 }, { 11, 26 }, { 13, 22 }, { 15, 30 }, { 19, 25 }, { 23, 29 } };

	/** the element that the reordering of vop_fft32 brings to each place */
	struct vop_Order
	{
		int32 fromE[ 32 ];
		vop_Order()
		{
			for( int32 iL = 0; iL < 32; iL++ ) fromE[ iL ] = iL;
			for( const auto& sL : vop_swapsG ) std::swap( fromE[ sL[ 0 ] ], fromE[ sL[ 1 ] ] );
		}
	};
	const vop_Order vop_orderG;

	bool vop_hasAvx2()
	{
		static const bool hasL = __builtin_cpu_supports( "avx2" );
		return hasL;
	}

	/** the int16 that a 32-bit value is stored as */
	__attribute__( ( target( "avx2" ) ) ) inline __m256i vop_int16( __m256i xA )
	{
		return _mm256_srai_epi32( _mm256_slli_epi32( xA, 16 ), 16 );
	}

	/** (x + 2) >> 2 stored as int16 */
	__attribute__( ( target( "avx2" ) ) ) inline __m256i vop_quarter( __m256i xA )
	{
		return vop_int16( _mm256_srai_epi32( _mm256_add_epi32( xA, _mm256_set1_epi32( 2 ) ), 2 ) );
	}

	/** the windowed patch (the values of vop_Fourier32ImgVecMap::map's scalar form) into
	 *  outA[ 32 k + r ]: element k of row r in the order of vop_fft32 */
	__attribute__( ( target( "avx2" ) ) ) void vop_windowLanes( const uint8* pA, const int32* windowA, int32 meanA, int32* outA )
	{
		alignas( 32 ) int32 rowsL[ 1024 ];
		const __m256i meanL = _mm256_set1_epi32( meanA );
		const __m256i fullL = _mm256_set1_epi32( 16384 );
		for( int32 iL = 0; iL < 1024; iL += 8 )
		{
			const __m256i pixL = _mm256_cvtepu8_epi32( _mm_loadl_epi64( reinterpret_cast< const __m128i* >( pA + iL ) ) );
			const __m256i wL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( windowA + iL ) );
			const __m256i partL = _mm256_srai_epi32( _mm256_add_epi32( _mm256_mullo_epi32( wL, pixL ), _mm256_set1_epi32( 32 ) ), 6 );
			const __m256i restL = _mm256_srai_epi32(
			    _mm256_add_epi32( _mm256_mullo_epi32( _mm256_sub_epi32( fullL, wL ), meanL ), _mm256_set1_epi32( 8192 ) ), 14 );
			const __m256i reL = _mm256_add_epi32( _mm256_sub_epi32( partL, _mm256_set1_epi32( 32768 ) ), restL );
			_mm256_store_si256( reinterpret_cast< __m256i* >( rowsL + iL ), vop_int16( reL ) );
		}
		for( int32 kL = 0; kL < 32; kL++ )
		{
			const int32* fromL = rowsL + vop_orderG.fromE[ kL ];
			for( int32 rL = 0; rL < 32; rL++ ) outA[ 32 * kL + rL ] = fromL[ 32 * rL ];
		}
	}

	/** the cells' magnitudes of map's scalar form, eight at a time: a cell a + 32 b is element
	 *  a of column b's transform at reA/imA[ 32 a + b ]. The square sum (at most 2^31) and its
	 *  float are exact through double, the product and root are the same float steps. */
	__attribute__( ( target( "avx2" ) ) ) int32 vop_magnitudeLanes( const int32* reA, const int32* imA, const int32* cellsA,
	                                                                 const int32* radiusA, int32 nA, float* outA )
	{
		int32 kL = 0;
		for( ; kL + 8 <= nA; kL += 8 )
		{
			const __m256i cellL = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( cellsA + kL ) );
			const __m256i atL = _mm256_add_epi32( _mm256_slli_epi32( _mm256_and_si256( cellL, _mm256_set1_epi32( 31 ) ), 5 ),
			                                      _mm256_srli_epi32( cellL, 5 ) );
			const __m256i reL = _mm256_i32gather_epi32( reA, atL, 4 );
			const __m256i imL = _mm256_i32gather_epi32( imA, atL, 4 );
			const __m256i qL = _mm256_add_epi32( _mm256_mullo_epi32( reL, reL ), _mm256_mullo_epi32( imL, imL ) );
			// q - 2^31 as int32, then + 2^31 in double
			const __m256i shiftedL = _mm256_xor_si256( qL, _mm256_set1_epi32( int32( 0x80000000u ) ) );
			const __m256d biasL = _mm256_set1_pd( 2147483648.0 );
			const __m256d loL = _mm256_add_pd( _mm256_cvtepi32_pd( _mm256_castsi256_si128( shiftedL ) ), biasL );
			const __m256d hiL = _mm256_add_pd( _mm256_cvtepi32_pd( _mm256_extracti128_si256( shiftedL, 1 ) ), biasL );
			const __m256 qfL = _mm256_set_m128( _mm256_cvtpd_ps( hiL ), _mm256_cvtpd_ps( loL ) );
			const __m256 rfL = _mm256_cvtepi32_ps( _mm256_loadu_si256( reinterpret_cast< const __m256i* >( radiusA + kL ) ) );
			_mm256_storeu_ps( outA + kL, _mm256_sqrt_ps( _mm256_mul_ps( qfL, rfL ) ) );
		}
		return kL;
	}

	/** vop_fft32 on 32 sequences at once, the elements already reordered: element k of
	 *  sequence q at reA/imA[ 32 k + q ], each value an int16 held in 32 bits. Every lane
	 *  runs the butterflies of vop_fft32 with the same 32-bit operations (the device's
	 *  arithmetic keeps the low 32 bits, so the wrapping vector products are exact). */
	__attribute__( ( target( "avx2" ) ) ) void vop_fft32Lanes( int32* reA, int32* imA )
	{
		for( int32 qL = 0; qL < 32; qL += 8 )
		{
			__m256i reL[ 32 ], imL[ 32 ];
			for( int32 kL = 0; kL < 32; kL++ )
			{
				reL[ kL ] = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( reA + 32 * kL + qL ) );
				imL[ kL ] = _mm256_loadu_si256( reinterpret_cast< const __m256i* >( imA + 32 * kL + qL ) );
			}
			for( int32 gL = 0; gL < 32; gL += 4 )
			{
				__m256i* rL = reL + gL;
				__m256i* iL = imL + gL;
				const __m256i aReL = _mm256_add_epi32( rL[ 0 ], rL[ 1 ] ), aImL = _mm256_add_epi32( iL[ 0 ], iL[ 1 ] );
				const __m256i bReL = _mm256_sub_epi32( rL[ 0 ], rL[ 1 ] ), bImL = _mm256_sub_epi32( iL[ 0 ], iL[ 1 ] );
				const __m256i cReL = _mm256_add_epi32( rL[ 2 ], rL[ 3 ] ), cImL = _mm256_add_epi32( iL[ 2 ], iL[ 3 ] );
				const __m256i dReL = _mm256_sub_epi32( rL[ 2 ], rL[ 3 ] ), dImL = _mm256_sub_epi32( iL[ 2 ], iL[ 3 ] );
				rL[ 0 ] = vop_quarter( _mm256_add_epi32( aReL, cReL ) );
				iL[ 0 ] = vop_quarter( _mm256_add_epi32( aImL, cImL ) );
				rL[ 1 ] = vop_quarter( _mm256_add_epi32( bReL, dImL ) );
				iL[ 1 ] = vop_quarter( _mm256_sub_epi32( bImL, dReL ) );
				rL[ 2 ] = vop_quarter( _mm256_sub_epi32( aReL, cReL ) );
				iL[ 2 ] = vop_quarter( _mm256_sub_epi32( aImL, cImL ) );
				rL[ 3 ] = vop_quarter( _mm256_sub_epi32( bReL, dImL ) );
				iL[ 3 ] = vop_quarter( _mm256_add_epi32( bImL, dReL ) );
			}
			const __m256i roundL = _mm256_set1_epi32( 32768 );
			for( int32 hL = 4; hL <= 16; hL *= 2 )
			{
				const bool exchangedL = hL == 16;
				for( int32 gL = 0; gL < 32; gL += 2 * hL )
				{
					for( int32 jL = 0; jL < hL; jL++ )
					{
						const int32 tL = jL * 16 / hL;
						const __m256i cL = _mm256_set1_epi32( vop_twiddleG[ tL + 8 ] ), sL = _mm256_set1_epi32( vop_twiddleG[ tL ] );
						const int32 aL = gL + jL, bL = gL + jL + hL;
						const __m256i wReL = _mm256_add_epi32( _mm256_mullo_epi32( cL, reL[ bL ] ), _mm256_mullo_epi32( sL, imL[ bL ] ) );
						const __m256i wImL = _mm256_sub_epi32( _mm256_mullo_epi32( cL, imL[ bL ] ), _mm256_mullo_epi32( sL, reL[ bL ] ) );
						const __m256i baseReL = _mm256_add_epi32( _mm256_slli_epi32( reL[ aL ], 15 ), roundL );
						const __m256i baseImL = _mm256_add_epi32( _mm256_slli_epi32( imL[ aL ], 15 ), roundL );
						const __m256i plusReL = _mm256_srai_epi32( _mm256_add_epi32( baseReL, wReL ), 16 );
						const __m256i plusImL = _mm256_srai_epi32( _mm256_add_epi32( baseImL, wImL ), 16 );
						const __m256i minusReL = _mm256_srai_epi32( _mm256_sub_epi32( baseReL, wReL ), 16 );
						const __m256i minusImL = _mm256_srai_epi32( _mm256_sub_epi32( baseImL, wImL ), 16 );
						reL[ aL ] = exchangedL ? minusReL : plusReL;
						imL[ aL ] = exchangedL ? minusImL : plusImL;
						reL[ bL ] = exchangedL ? plusReL : minusReL;
						imL[ bL ] = exchangedL ? plusImL : minusImL;
					}
				}
			}
			for( int32 kL = 0; kL < 32; kL++ )
			{
				_mm256_storeu_si256( reinterpret_cast< __m256i* >( reA + 32 * kL + qL ), reL[ kL ] );
				_mm256_storeu_si256( reinterpret_cast< __m256i* >( imA + 32 * kL + qL ), imL[ kL ] );
			}
		}
	}
}

void vop_fft32( vop_Complex16* dataA )
{
	for( const auto& sL : vop_swapsG ) std::swap( dataA[ sL[ 0 ] ], dataA[ sL[ 1 ] ] );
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
	vop_radix2< 4, false >( dataA );
	vop_radix2< 8, false >( dataA );
	vop_radix2< 16, true >( dataA );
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
	vecA.size( int32( cellIndexE.size() ) );
	float* const outL = vecA.data();
	const int32* const radiusL = cellRadiusE.data();
	const auto magnitudeL = [ & ]( size_t kA, int32 reA, int32 imA )
	{
		const int64 qL = int64( reA ) * reA + int64( imA ) * imA;
		outL[ kA ] = float( std::sqrt( double( float( qL ) * float( radiusL[ kA ] ) ) ) );
	};
	if( vop_hasAvx2() )
	{
		// the rows' transforms side by side, then the columns' (the rows of the transposed
		// result) side by side: cell (a, b) of the result is element a of the b-th column's
		// transform
		alignas( 32 ) int32 reL[ 1024 ], imL[ 1024 ];
		vop_windowLanes( pL, windowE, meanL, reL );
		std::fill( imL, imL + 1024, 0 );
		vop_fft32Lanes( reL, imL );
		alignas( 32 ) int32 re2L[ 1024 ], im2L[ 1024 ];
		for( int32 jL = 0; jL < 32; jL++ )
		{
			const int32 rL = vop_orderG.fromE[ jL ];
			for( int32 kL = 0; kL < 32; kL++ )
			{
				re2L[ 32 * jL + kL ] = reL[ 32 * kL + rL ];
				im2L[ 32 * jL + kL ] = imL[ 32 * kL + rL ];
			}
		}
		vop_fft32Lanes( re2L, im2L );
		const size_t doneL = size_t( vop_magnitudeLanes( re2L, im2L, cellIndexE.data(), radiusL, int32( cellIndexE.size() ), outL ) );
		for( size_t kL = doneL; kL < cellIndexE.size(); kL++ )
		{
			const int32 iL = cellIndexE[ kL ];
			const int32 atL = 32 * ( iL % 32 ) + iL / 32;
			magnitudeL( kL, re2L[ atL ], im2L[ atL ] );
		}
	}
	else
	{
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
		for( size_t kL = 0; kL < cellIndexE.size(); kL++ )
		{
			const vop_Complex16& cL = bufferE[ cellIndexE[ kL ] ];
			magnitudeL( kL, cL.re, cL.im );
		}
	}
	if( !normalizeE ) return;
	const int32 nL = int32( cellIndexE.size() );
	float sqL = 0.0f;
	for( int32 kL = 0; kL < nL; kL++ ) sqL += outL[ kL ] * outL[ kL ];
	if( !( sqL > 0.0f ) ) return;
	const float invL = float( 1.0 / std::sqrt( double( sqL ) ) );
	for( int32 kL = 0; kL < nL; kL++ ) outL[ kL ] *= invL;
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
