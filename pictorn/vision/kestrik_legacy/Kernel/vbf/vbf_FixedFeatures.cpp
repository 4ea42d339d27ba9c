#include "vbf_FixedFeatures.h"

#include <string>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"

namespace
{
	const uint32 evenBitsG = 0x55555555u;

	/** the 4-bit counts of the set bits of each nibble */
	inline uint32 nibbleCounts( uint32 xA )
	{
		xA = xA - ( ( xA >> 1 ) & evenBitsG );
		return ( xA & 0x33333333u ) + ( ( xA >> 2 ) & 0x33333333u );
	}

	/** planes p3 .. p0 (or p5 .. p0) weigh the response bits 2^(n-1) .. 1 */
	inline int32 weighted( uint32 responseA, const uint32* planesA, int32 nA )
	{
		int32 sL = 0;
		for( int32 iL = 0; iL < nA; iL++ ) sL += vbf_bitCount( responseA & planesA[ iL ] ) << ( nA - 1 - iL );
		return sL;
	}

	/** 2 x 4 neighbourhoods of columns c0, c1 at every row position: bit r set when the
	 *  mismatches n_r plus threshold nibble t_r stay below 8 */
	inline uint32 dense2x4( uint32 c0A, uint32 c1A, const uint32* ptnA, const uint32* thrA, uint32 validA )
	{
		uint32 mL[ 8 ];
		for( int32 jL = 0; jL < 4; jL++ )
		{
			mL[ jL ] = ( ptnA[ jL ] ^ ( c0A >> jL ) ) & validA;
			mL[ 4 + jL ] = ( ptnA[ 4 + jL ] ^ ( c1A >> jL ) ) & validA;
		}
		uint32 respL = 0;
		for( int32 laneL = 0; laneL < 4; laneL++ )
		{
			uint32 sumL = thrA[ laneL ];
			for( int32 jL = 0; jL < 8; jL++ ) sumL += ( mL[ jL ] >> laneL ) & 0x11111111u;
			respL |= ( ( ~sumL >> 3 ) & 0x11111111u ) << laneL;
		}
		return respL & 0x1fffffffu;
	}

	/** n x n blocks (n = 3 or 4) of columns c[0 .. n-1] in 8-bit lanes: bit r set when the
	 *  mismatches plus the threshold nibble stay below 16 */
	inline uint32 denseBlock( const uint32* colsA, int32 nA, const uint32* ptnA, const uint32* thrA, uint32 validA, uint32 cutA )
	{
		uint32 mL[ 16 ];
		for( int32 cL = 0; cL < nA; cL++ )
			for( int32 oL = 0; oL < nA; oL++ ) mL[ cL * nA + oL ] = ( ptnA[ cL * nA + oL ] ^ ( colsA[ cL ] >> oL ) ) & validA;
		const int32 countL = nA * nA;
		uint32 respL = 0;
		for( int32 jL = 0; jL < 4; jL++ )
		{
			uint32 lowL = thrA[ jL ] & 0x0f0f0f0fu, highL = ( thrA[ jL ] >> 4 ) & 0x0f0f0f0fu;
			for( int32 iL = 0; iL < countL; iL++ )
			{
				lowL += ( mL[ iL ] >> jL ) & 0x01010101u;
				highL += ( mL[ iL ] >> ( jL + 4 ) ) & 0x01010101u;
			}
			respL |= ( ( ~lowL >> 4 ) & 0x01010101u ) << jL;
			respL |= ( ( ~highL >> 4 ) & 0x01010101u ) << ( jL + 4 );
		}
		return respL & cutA;
	}

	/** the rows whose neighbourhood of that height lies inside the patch */
	inline uint32 validRows( int32 patchHeightA, int32 extentA )
	{
		const int32 nL = patchHeightA - extentA + 1;
		return nL >= 32 ? 0xffffffffu : ( 1u << nL ) - 1u;
	}

	enum Reduction { andAnd, andOr, orOr, twoOfFour };

	/** one bit per 2 x 2 block of columns a, b at the even bit positions */
	inline uint32 reduce( uint32 aA, uint32 bA, Reduction rA )
	{
		switch( rA )
		{
			case andAnd: { const uint32 tL = aA & bA; return tL & ( tL >> 1 ) & evenBitsG; }
			case andOr: { const uint32 tL = aA & bA; return ( tL | ( tL >> 1 ) ) & evenBitsG; }
			case orOr: { const uint32 tL = aA | bA; return ( tL | ( tL >> 1 ) ) & evenBitsG; }
			default:
			{
				const uint32 pL = aA, qL = aA >> 1, rL = bA, sL = bA >> 1;
				return ( ( pL & qL ) | ( pL & rL ) | ( pL & sL ) | ( qL & rL ) | ( qL & sL ) | ( rL & sL ) ) & evenBitsG;
			}
		}
	}

	float reduced2x2( const uint32* windowA, const uint32* dA, int32 patchWidthA, Reduction rA, float factorA )
	{
		int32 sL = 0;
		for( int32 stepL = 0; stepL < ( patchWidthA >> 2 ); stepL++, windowA += 4, dA += 2 )
		{
			const uint32 redL = reduce( windowA[ 0 ], windowA[ 1 ], rA ) | ( reduce( windowA[ 2 ], windowA[ 3 ], rA ) << 1 );
			sL += vbf_bitCount( ( redL ^ dA[ 0 ] ) & dA[ 1 ] );
		}
		return float( sL ) * factorA;
	}

	/** tiles (2j, 2j+1) x 4 rows of 8 columns: bit 4k + j responds when the tile's
	 *  mismatches plus threshold nibble k stay below 8; tilesA holds (pattern, pattern, threshold) per tile */
	inline uint32 tiled2x4( const uint32* windowA, const uint32* tilesA )
	{
		uint32 respL = 0;
		for( int32 jL = 0; jL < 4; jL++, tilesA += 3 )
		{
			const uint32 sumL = nibbleCounts( windowA[ 2 * jL ] ^ tilesA[ 0 ] ) + nibbleCounts( windowA[ 2 * jL + 1 ] ^ tilesA[ 1 ] ) + tilesA[ 2 ];
			respL |= ( ( ~sumL >> 3 ) & 0x11111111u ) << jL;
		}
		return respL;
	}
}

// ---------------------------------------------------------------- frame

ebs_Object& vbf_WordFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
	{
		const std::string sigL = std::string( "ebs_Object& " ) + classId().nameE + "::operator=( const ebs_Object& objectA ) ";
		ebs_throwCannotConvert( sigL.c_str(), objectA, classId() );
	}
	assignWords( static_cast< const vbf_WordFeature& >( objectA ) );
	return *this;
}

void vbf_WordFeature::assignWords( const vbf_WordFeature& fA )
{
	if( &fA == this ) return;
	patchWidthE = fA.patchWidthE;
	patchHeightE = fA.patchHeightE;
	dataArrE = fA.dataArrE;
	activityFactorE = fA.activityFactorE;
}

esm_OutStream& vbf_WordFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =     ", patchWidthE );
	vcf_stream::field( outA, "patch height =    ", patchHeightE );
	vcf_stream::object( outA, "data arr =        ", dataArrE );
	vcf_stream::field( outA, "activity factor = ", activityFactorE );
	return outA;
}

esm_InStream& vbf_WordFeature::read( esm_InStream& inA )
{
	const std::string sigL = std::string( "esm_InStream& " ) + classId().nameE + "::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::object( inA, "data arr =", dataArrE );
	vcf_stream::field( inA, "activity factor =", activityFactorE );
	checkSize( sigL.c_str(), minHeight() );
	const int64 needL = requiredWords();
	if( int64( dataArrE.size() ) != needL )
		throw ert_Error( "%s:\ndata arr holds %i words, the patch of %i x %i needs %lli", sigL.c_str(), dataArrE.size(), patchWidthE, patchHeightE,
		                 static_cast< long long >( needL ) );
	return inA;
}

// ---------------------------------------------------------------- tiled 1 x 1

int64 vbf_L00Tld1x1Ftr::requiredWords() const { return 4 * ( patchWidthE >> 2 ); }
int32 vbf_L00Tld1x1Ftr::minHeight() const { return 1; }

float vbf_L00Tld1x1Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	int32 sL = 0;
	for( int32 cL = 0; cL < 4 * ( patchWidthE >> 2 ); cL++ ) sL += vbf_bitCount( windowA[ cL ] ^ dL[ cL ] );
	return float( sL ) * activityFactorE;
}

int64 vbf_L01Tld1x1Ftr::requiredWords() const { return 8 * ( patchWidthE >> 2 ); }
int32 vbf_L01Tld1x1Ftr::minHeight() const { return 1; }

float vbf_L01Tld1x1Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	int32 sL = 0;
	for( int32 cL = 0; cL < 4 * ( patchWidthE >> 2 ); cL++, dL += 2 ) sL += vbf_bitCount( ( windowA[ cL ] ^ dL[ 0 ] ) & dL[ 1 ] );
	return float( sL ) * activityFactorE;
}

// ---------------------------------------------------------------- 2 x 2 reductions

int64 vbf_L01Raa2x2Ftr::requiredWords() const { return 2 * ( patchWidthE >> 2 ); }
int64 vbf_L01Rao2x2Ftr::requiredWords() const { return 2 * ( patchWidthE >> 2 ); }
int64 vbf_L01Roo2x2Ftr::requiredWords() const { return 2 * ( patchWidthE >> 2 ); }
int64 vbf_L01Sum2x2Ftr::requiredWords() const { return 2 * ( patchWidthE >> 2 ); }
int32 vbf_L01Raa2x2Ftr::minHeight() const { return 2; }
int32 vbf_L01Rao2x2Ftr::minHeight() const { return 2; }
int32 vbf_L01Roo2x2Ftr::minHeight() const { return 2; }
int32 vbf_L01Sum2x2Ftr::minHeight() const { return 2; }
float vbf_L01Raa2x2Ftr::activity( const uint32* windowA ) const { return reduced2x2( windowA, words(), patchWidthE, andAnd, activityFactorE ); }
float vbf_L01Rao2x2Ftr::activity( const uint32* windowA ) const { return reduced2x2( windowA, words(), patchWidthE, andOr, activityFactorE ); }
float vbf_L01Roo2x2Ftr::activity( const uint32* windowA ) const { return reduced2x2( windowA, words(), patchWidthE, orOr, activityFactorE ); }
float vbf_L01Sum2x2Ftr::activity( const uint32* windowA ) const { return reduced2x2( windowA, words(), patchWidthE, twoOfFour, activityFactorE ); }

// ---------------------------------------------------------------- tiled 2 x 4

int64 vbf_L01Tld2x4Ftr::requiredWords() const { return 13 * ( patchWidthE >> 3 ); }
int32 vbf_L01Tld2x4Ftr::minHeight() const { return 4; }

float vbf_L01Tld2x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	int32 sL = 0;
	for( int32 stepL = 0; stepL < ( patchWidthE >> 3 ); stepL++, windowA += 8, dL += 13 )
		sL += vbf_bitCount( tiled2x4( windowA, dL + 1 ) & dL[ 0 ] );
	return float( sL ) * activityFactorE;
}

int64 vbf_L04Tld2x4Ftr::requiredWords() const { return 16 * ( patchWidthE >> 3 ); }
int32 vbf_L04Tld2x4Ftr::minHeight() const { return 4; }

float vbf_L04Tld2x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	int32 sL = 0;
	for( int32 stepL = 0; stepL < ( patchWidthE >> 3 ); stepL++, windowA += 8, dL += 16 )
		sL += weighted( tiled2x4( windowA, dL ), dL + 12, 4 );
	return float( sL ) * activityFactorE;
}

// ---------------------------------------------------------------- dense

int64 vbf_L01Dns2x4Ftr::requiredWords() const { return patchWidthE < 2 ? 0 : 13 * int64( patchWidthE - 1 ); }
int32 vbf_L01Dns2x4Ftr::minHeight() const { return 4; }

float vbf_L01Dns2x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 4 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 1 < patchWidthE; xL++, dL += 13 )
		sL += vbf_bitCount( dense2x4( windowA[ xL ], windowA[ xL + 1 ], dL, dL + 9, validL ) & dL[ 8 ] );
	return float( sL ) * activityFactorE;
}

int64 vbf_L04Dns2x4Ftr::requiredWords() const { return patchWidthE < 2 ? 0 : 16 * int64( patchWidthE - 1 ); }
int32 vbf_L04Dns2x4Ftr::minHeight() const { return 4; }

float vbf_L04Dns2x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 4 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 1 < patchWidthE; xL++, dL += 16 )
		sL += weighted( dense2x4( windowA[ xL ], windowA[ xL + 1 ], dL, dL + 8, validL ), dL + 12, 4 );
	return float( sL ) * activityFactorE;
}

int64 vbf_L04Dns3x3Ftr::requiredWords() const { return patchWidthE < 3 ? 0 : 17 * int64( patchWidthE - 2 ); }
int32 vbf_L04Dns3x3Ftr::minHeight() const { return 3; }

float vbf_L04Dns3x3Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 3 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 2 < patchWidthE; xL++, dL += 17 )
		sL += weighted( denseBlock( windowA + xL, 3, dL, dL + 9, validL, 0x3fffffffu ), dL + 13, 4 );
	return float( sL ) * activityFactorE;
}

int64 vbf_L06Dns3x3Ftr::requiredWords() const { return patchWidthE < 3 ? 0 : 19 * int64( patchWidthE - 2 ); }
int32 vbf_L06Dns3x3Ftr::minHeight() const { return 3; }

float vbf_L06Dns3x3Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 3 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 2 < patchWidthE; xL++, dL += 19 )
		sL += weighted( denseBlock( windowA + xL, 3, dL, dL + 9, validL, 0x3fffffffu ), dL + 13, 6 );
	return float( sL ) * activityFactorE;
}

int64 vbf_L06Dns4x4Ftr::requiredWords() const { return patchWidthE < 4 ? 0 : 26 * int64( patchWidthE - 3 ); }
int32 vbf_L06Dns4x4Ftr::minHeight() const { return 4; }

float vbf_L06Dns4x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 4 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 3 < patchWidthE; xL++, dL += 26 )
		sL += weighted( denseBlock( windowA + xL, 4, dL, dL + 16, validL, 0x1fffffffu ), dL + 20, 6 );
	return float( sL ) * activityFactorE;
}
