#include "vbf_FixedFeatures.h"

#include <algorithm>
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
	tableE = fA.tableE;
	thrWordsE = fA.thrWordsE;
	wShiftE = fA.wShiftE;
	sumOffsE = fA.sumOffsE;
	layersE = fA.layersE;
	xOffE = fA.xOffE;
	yOffE = fA.yOffE;
}

esm_OutStream& vbf_WordFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), version(), true );
	const Form fL = form();
	if( fL == compactedForm )
	{
		vcf_stream::field( outA, "patch width =     ", int16( patchWidthE ) );
		vcf_stream::field( outA, "patch height =    ", int16( patchHeightE ) );
		vcf_stream::field( outA, "x off =           ", xOffE );
		vcf_stream::field( outA, "y off =           ", yOffE );
	}
	else
	{
		vcf_stream::field( outA, "patch width =     ", patchWidthE );
		vcf_stream::field( outA, "patch height =    ", patchHeightE );
	}
	if( fL == layersForm ) vcf_stream::field( outA, "layers =          ", layersE );
	vcf_stream::object( outA, fL == patternTableForm || fL == weightForm ? "ptn arr =         " : "data arr =        ", dataArrE );
	if( fL == weightForm )
	{
		vcf_stream::object( outA, "thr arr =         ", thrWordsE );
		vcf_stream::object( outA, "ffc arr =         ", tableE );
	}
	if( fL == tableForm || fL == patternTableForm ) vcf_stream::object( outA, "table =           ", tableE );
	if( fL == shiftForm ) vcf_stream::field( outA, "w shift =         ", wShiftE );
	vcf_stream::field( outA, "activity factor = ", activityFactorE );
	if( fL == weightForm ) vcf_stream::field( outA, "sum offs =        ", sumOffsE );
	return outA;
}

esm_InStream& vbf_WordFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), version(), true );
	readFields( inA, form() );
	checkWords();
	return inA;
}

void vbf_WordFeature::readFields( esm_InStream& inA, Form fA )
{
	if( fA == compactedForm )
	{
		int16 wL = 0, hL = 0;
		vcf_stream::field( inA, "patch width =", wL );
		vcf_stream::field( inA, "patch height =", hL );
		patchWidthE = wL;
		patchHeightE = hL;
		vcf_stream::field( inA, "x off =", xOffE );
		vcf_stream::field( inA, "y off =", yOffE );
	}
	else
	{
		vcf_stream::field( inA, "patch width =", patchWidthE );
		vcf_stream::field( inA, "patch height =", patchHeightE );
	}
	if( fA == layersForm ) vcf_stream::field( inA, "layers =", layersE );
	vcf_stream::object( inA, fA == patternTableForm || fA == weightForm ? "ptn arr =" : "data arr =", dataArrE );
	if( fA == weightForm )
	{
		vcf_stream::object( inA, "thr arr =", thrWordsE );
		vcf_stream::object( inA, "ffc arr =", tableE );
	}
	if( fA == tableForm || fA == patternTableForm ) vcf_stream::object( inA, "table =", tableE );
	if( fA == shiftForm ) vcf_stream::field( inA, "w shift =", wShiftE );
	vcf_stream::field( inA, "activity factor =", activityFactorE );
	if( fA == weightForm ) vcf_stream::field( inA, "sum offs =", sumOffsE );
}

void vbf_WordFeature::checkWords() const
{
	const std::string sigL = std::string( "esm_InStream& " ) + classId().nameE + "::read( esm_InStream& inA )";
	checkSize( sigL.c_str(), minHeight() );
	if( form() == layersForm && ( layersE < 1 || layersE > 64 ) ) throw ert_Error( "%s:\ninvalid layer count %i", sigL.c_str(), layersE );
	if( form() == compactedForm && ( xOffE < 0 || ( patchWidthE > 0 && xOffE >= patchWidthE ) || yOffE < 0 || yOffE > 31 ) )
		throw ert_Error( "%s:\noffsets %i, %i outside the patch", sigL.c_str(), xOffE, yOffE );
	const int64 needL = requiredWords();
	if( int64( dataArrE.size() ) != needL )
		throw ert_Error( "%s:\ndata arr holds %i words, the patch of %i x %i needs %lli", sigL.c_str(), dataArrE.size(), patchWidthE, patchHeightE,
		                 static_cast< long long >( needL ) );
	const int64 tableL = requiredTable();
	if( tableL >= 0 && int64( tableE.size() ) != tableL )
		throw ert_Error( "%s:\ntable holds %i entries, the patch of %i x %i needs %lli", sigL.c_str(), tableE.size(), patchWidthE, patchHeightE,
		                 static_cast< long long >( tableL ) );
	// four threshold words per column of the weighted layouts (30 or 29 weights per column)
	const int64 columnsL = form() != weightForm ? 0 : tableL / ( classId().idE == vbf_W16Dns3x3Ftr_ID ? 30 : 29 );
	if( form() == weightForm && int64( thrWordsE.size() ) != 4 * columnsL )
		throw ert_Error( "%s:\nthr arr holds %i words", sigL.c_str(), thrWordsE.size() );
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

// ---------------------------------------------------------------- dense 2 x 2

namespace
{
	/** all four pixels of the 2 x 2 block at every row position differ from their pattern bits */
	inline uint32 dense2x2( uint32 c0A, uint32 c1A, const uint32* ptnA, uint32 validA )
	{
		return ( ptnA[ 0 ] ^ c0A ) & ( ptnA[ 1 ] ^ ( c0A >> 1 ) ) & ( ptnA[ 2 ] ^ c1A ) & ( ptnA[ 3 ] ^ ( c1A >> 1 ) ) & validA;
	}

	/** the 4-bit groups per column of the table layouts: 8 at patch height 32, else height / 4 */
	inline int32 tableGroups( int32 patchHeightA ) { return patchHeightA == 32 ? 8 : ( patchHeightA >> 2 ); }

	inline int32 lookUp( uint32 responseA, const int16* tableA, int32 groupsA )
	{
		int32 sL = 0;
		for( int32 kL = 0; kL < groupsA; kL++ ) sL += tableA[ 16 * kL + int32( ( responseA >> ( 4 * kL ) ) & 15u ) ];
		return sL;
	}

	inline int32 rowWeights( uint32 responseA, const int16* weightsA, int32 rowsA )
	{
		int32 sL = 0;
		for( int32 rL = 0; rL < rowsA; rL++ )
			if( ( responseA >> rL ) & 1u ) sL += weightsA[ rL ];
		return sL;
	}
}

int64 vbf_L04Dns2x2Ftr::requiredWords() const { return patchWidthE < 2 ? 0 : 8 * int64( patchWidthE - 1 ); }
int64 vbf_L04Dns2x2Ftr::requiredTable() const { return -1; }
int32 vbf_L04Dns2x2Ftr::minHeight() const { return 2; }

float vbf_L04Dns2x2Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 2 );
	int32 countL = 0, sL = 0;
	for( int32 xL = 0; xL + 1 < patchWidthE; xL++, dL += 8 )
	{
		const uint32 rL = dense2x2( windowA[ xL ], windowA[ xL + 1 ], dL, validL );
		countL += vbf_bitCount( rL );
		sL += weighted( rL, dL + 4, 4 );
	}
	return float( countL ) * wShiftE + float( sL ) * activityFactorE;
}

int64 vbf_I04Dns2x2Ftr::requiredWords() const { return patchWidthE < 2 ? 0 : 4 * int64( patchWidthE - 1 ); }
int64 vbf_I04Dns2x2Ftr::requiredTable() const { return patchWidthE < 2 ? 0 : 16 * int64( tableGroups( patchHeightE ) ) * ( patchWidthE - 1 ); }
int32 vbf_I04Dns2x2Ftr::minHeight() const { return 4; }

float vbf_I04Dns2x2Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 2 );
	const int32 groupsL = tableGroups( patchHeightE );
	const int16* tL = tableE.data();
	int32 sL = 0;
	for( int32 xL = 0; xL + 1 < patchWidthE; xL++, dL += 4, tL += 16 * groupsL )
		sL += lookUp( dense2x2( windowA[ xL ], windowA[ xL + 1 ], dL, validL ), tL, groupsL );
	return float( sL ) * activityFactorE;
}

int64 vbf_I04Dns2x4Ftr::requiredWords() const { return patchWidthE < 2 ? 0 : 12 * int64( patchWidthE - 1 ); }
int64 vbf_I04Dns2x4Ftr::requiredTable() const { return patchWidthE < 2 ? 0 : 16 * int64( tableGroups( patchHeightE ) ) * ( patchWidthE - 1 ); }
int32 vbf_I04Dns2x4Ftr::minHeight() const { return 4; }

float vbf_I04Dns2x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 4 );
	const int32 groupsL = tableGroups( patchHeightE );
	const int16* tL = tableE.data();
	int32 sL = 0;
	for( int32 xL = 0; xL + 1 < patchWidthE; xL++, dL += 12, tL += 16 * groupsL )
		sL += lookUp( dense2x4( windowA[ xL ], windowA[ xL + 1 ], dL, dL + 8, validL ), tL, groupsL );
	return float( sL ) * activityFactorE;
}

// ---------------------------------------------------------------- tiled 2 x 4 with tables

int64 vbf_I04Tld2x4Ftr::requiredWords() const { return 12 * int64( patchWidthE >> 3 ); }
int64 vbf_I04Tld2x4Ftr::requiredTable() const { return 128 * int64( patchWidthE >> 3 ); }

float vbf_I04Tld2x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const int16* tL = tableE.data();
	int32 sL = 0;
	for( int32 stepL = 0; stepL < ( patchWidthE >> 3 ); stepL++, windowA += 8, dL += 12, tL += 128 )
		sL += lookUp( tiled2x4( windowA, dL ), tL, 8 );
	return float( sL ) * activityFactorE;
}

esm_InStream& vbf_I04Tld2x4Ftr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 101, true );
	if( versionL >= 101 )
	{
		readFields( inA, tableForm );
		checkWords();
		return inA;
	}
	// patterns (two words per tile) and thresholds (one per tile) in arrays of their own
	ebs_IntArr ptnL, thrL;
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::object( inA, "ptn arr =", ptnL );
	vcf_stream::object( inA, "thr arr =", thrL );
	vcf_stream::object( inA, "table =", tableE );
	vcf_stream::field( inA, "activity factor =", activityFactorE );
	const int32 stepsL = patchWidthE >= 0 && patchWidthE <= 4096 ? ( patchWidthE >> 3 ) : 0;
	if( ptnL.size() != 8 * stepsL || thrL.size() != 4 * stepsL )
		throw ert_Error( "%s:\npattern and threshold arrays do not fit the patch", "esm_InStream& vbf_I04Tld2x4Ftr::read( esm_InStream& inA )" );
	dataArrE.size( 12 * stepsL );
	for( int32 tileL = 0; tileL < 4 * stepsL; tileL++ )
	{
		dataArrE[ 3 * tileL ] = ptnL[ 2 * tileL ];
		dataArrE[ 3 * tileL + 1 ] = ptnL[ 2 * tileL + 1 ];
		dataArrE[ 3 * tileL + 2 ] = thrL[ tileL ];
	}
	checkWords();
	return inA;
}

// ---------------------------------------------------------------- weighted dense 3 x 3 and 4 x 4

int64 vbf_W16Dns3x3Ftr::requiredWords() const { return patchWidthE < 3 ? 0 : 9 * int64( patchWidthE - 2 ); }
int64 vbf_W16Dns3x3Ftr::requiredTable() const { return patchWidthE < 3 ? 0 : 30 * int64( patchWidthE - 2 ); }
int32 vbf_W16Dns3x3Ftr::minHeight() const { return 3; }

float vbf_W16Dns3x3Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32* thrL = reinterpret_cast< const uint32* >( thrWordsE.data() );
	const int16* wL = tableE.data();
	const uint32 validL = validRows( patchHeightE, 3 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 2 < patchWidthE; xL++, dL += 9, thrL += 4, wL += 30 )
		sL += rowWeights( denseBlock( windowA + xL, 3, dL, thrL, validL, 0x3fffffffu ), wL, 30 );
	return float( sL - sumOffsE ) * activityFactorE;
}

int64 vbf_W16Dns4x4Ftr::requiredWords() const { return patchWidthE < 4 ? 0 : 16 * int64( patchWidthE - 3 ); }
int64 vbf_W16Dns4x4Ftr::requiredTable() const { return patchWidthE < 4 ? 0 : 29 * int64( patchWidthE - 3 ); }
int32 vbf_W16Dns4x4Ftr::minHeight() const { return 4; }

float vbf_W16Dns4x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32* thrL = reinterpret_cast< const uint32* >( thrWordsE.data() );
	const int16* wL = tableE.data();
	const uint32 validL = validRows( patchHeightE, 4 );
	int32 sL = 0;
	for( int32 xL = 0; xL + 3 < patchWidthE; xL++, dL += 16, thrL += 4, wL += 29 )
		sL += rowWeights( denseBlock( windowA + xL, 4, dL, thrL, validL, 0x1fffffffu ), wL, 29 );
	return float( sL - sumOffsE ) * activityFactorE;
}

int64 vbf_L06DnsNx4x4Ftr::requiredWords() const { return patchWidthE < 4 ? 0 : 26 * int64( patchWidthE - 3 ) * layersE; }
int64 vbf_L06DnsNx4x4Ftr::requiredTable() const { return -1; }
int32 vbf_L06DnsNx4x4Ftr::minHeight() const { return 4; }

float vbf_L06DnsNx4x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	const uint32 validL = validRows( patchHeightE, 4 );
	int32 sL = 0;
	for( int32 lL = 0; lL < layersE; lL++ )
		for( int32 xL = 0; xL + 3 < patchWidthE; xL++, dL += 26 )
			sL += weighted( denseBlock( windowA + xL, 4, dL, dL + 16, validL, 0x1fffffffu ), dL + 20, 6 );
	return float( sL ) * activityFactorE;
}

// ---------------------------------------------------------------- compacted blocks

namespace
{
	/** the majority bits of n x n blocks of groups of n columns visited cyclically from xOff, rows
	 *  from yOff: group g of groupsA, block row k -> bit k * rowStride + top - g */
	uint32 blockWord( const uint32* windowA, int32 patchWidthA, int32 xOffA, int32 yOffA, int32 nA, int32 firstGroupA, int32 groupsA,
	                  int32 blockRowsA, const int32* leastA, int32 rowStrideA, int32 topA )
	{
		uint32 wordL = 0;
		for( int32 gL = 0; gL < groupsA; gL++ )
			for( int32 kL = 0; kL < blockRowsA; kL++ )
			{
				int32 countL = 0;
				for( int32 jL = 0; jL < nA; jL++ )
				{
					const int32 cL = ( xOffA + nA * ( firstGroupA + gL ) + jL ) % patchWidthA;
					countL += vbf_bitCount( ( ( windowA[ cL ] >> yOffA ) >> ( nA * kL ) ) & ( ( 1u << nA ) - 1u ) );
				}
				if( countL >= leastA[ kL ] ) wordL |= 1u << ( kL * rowStrideA + topA - gL );
			}
		return wordL;
	}

	const int32 half4x4G[ 8 ] = { 8, 8, 8, 8, 8, 8, 8, 8 };
	const int32 half6x6G[ 5 ] = { 19, 18, 19, 18, 19 };
}

int64 vbf_L01Cpt4x4Ftr::requiredWords() const { return 2 * int64( ( patchWidthE / 4 ) / 4 ); }
int64 vbf_L01Cpt4x4Ftr::requiredTable() const { return -1; }
int32 vbf_L01Cpt4x4Ftr::minHeight() const { return 1; }

float vbf_L01Cpt4x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	int32 sL = 0;
	for( int32 wL = 0; wL < ( patchWidthE / 4 ) / 4; wL++, dL += 2 )
		sL += vbf_bitCount( ( blockWord( windowA, patchWidthE, xOffE, yOffE, 4, 4 * wL, 4, 8, half4x4G, 4, 3 ) ^ dL[ 0 ] ) & dL[ 1 ] );
	return float( sL ) * activityFactorE;
}

int64 vbf_L04Cpt4x4Ftr::requiredWords() const { return 5 * int64( ( patchWidthE / 4 ) / 4 ); }
int64 vbf_L04Cpt4x4Ftr::requiredTable() const { return -1; }
int32 vbf_L04Cpt4x4Ftr::minHeight() const { return 1; }

float vbf_L04Cpt4x4Ftr::activity( const uint32* windowA ) const
{
	const uint32* dL = words();
	int32 sL = 0;
	for( int32 wL = 0; wL < ( patchWidthE / 4 ) / 4; wL++, dL += 5 )
		sL += weighted( blockWord( windowA, patchWidthE, xOffE, yOffE, 4, 4 * wL, 4, 8, half4x4G, 4, 3 ) ^ dL[ 0 ], dL + 1, 4 );
	return float( sL ) * activityFactorE;
}

int64 vbf_L04Cpt6x6Ftr::requiredWords() const { return patchWidthE >= 6 ? 5 : 0; }
int64 vbf_L04Cpt6x6Ftr::requiredTable() const { return -1; }
int32 vbf_L04Cpt6x6Ftr::minHeight() const { return 1; }

float vbf_L04Cpt6x6Ftr::activity( const uint32* windowA ) const
{
	if( patchWidthE < 6 ) return 0.0f;
	// at most six groups fit the 6-bit lanes of the block word
	const int32 groupsL = std::min( patchWidthE / 6, 6 );
	const uint32* dL = words();
	const uint32 blocksL = blockWord( windowA, patchWidthE, xOffE, yOffE, 6, 0, groupsL, 5, half6x6G, 6, 5 );
	return float( weighted( blocksL ^ dL[ 0 ], dL + 1, 4 ) ) * activityFactorE;
}
