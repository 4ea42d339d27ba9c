#include "vfh_BitCues.h"
#include "vfs_Fields.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ebs_Init.h"
#include "vfh_Fermi.h"
#include "vfr_Init.h"
#include "vfr_Relators.h"

namespace
{
	template< class TypeA > const TypeA& sameKind( const ebs_Object& objectA, const TypeA& targetA, const char* signatureA )
	{
		if( !objectA.isKindOf( targetA.classId() ) ) ebs_throwCannotConvert( signatureA, objectA, targetA.classId() );
		return static_cast< const TypeA& >( objectA );
	}

	/** xA scaled and truncated toward zero into the range of an int32 */
	int32 truncInt( double xA )
	{
		if( !( xA > -2147483648.0 ) ) return xA < 0.0 ? INT32_MIN : 0;
		if( xA >= 2147483647.0 ) return INT32_MAX;
		return int32( xA );
	}

	uint32 truncUint( double xA )
	{
		if( !( xA > 0.0 ) ) return 0;
		if( xA >= 4294967295.0 ) return 0xFFFFFFFFu;
		return uint32( xA );
	}

	const char* const bvaRelSimSigG = "float vfh_BitVecArrCueRelator::sim( const uint32* arr1A, int32 size1A, const uint32* arr2A, int32 size2A ) const";
}

const ebs_ClassId& vfh_cid( uint32 idA ) { return vfh_classIdArrG[ idA & 0xFFF ]; }

float vfh_bitSim( const uint32* arr1A, const uint32* arr2A, int32 bitsA )
{
	if( bitsA < 1 ) return 0.0f;
	const int32 wordsL = ( bitsA + 31 ) / 32;
	int32 dL = 0;
	for( int32 iL = 0; iL < wordsL; iL++ ) dL += std::popcount( arr1A[ iL ] ^ arr2A[ iL ] );
	return float( bitsA - dL ) / float( bitsA );
}

// ---------------------------------------------------------------- bit vector

const ebs_ClassId& vfh_BitCue::classId() const { return vfh_cid( vfh_BitCue_ID ); }

vfh_BitCue& vfh_BitCue::operator=( const vfh_BitCue& cueA )
{
	if( &cueA == this ) return *this;
	sizeE = cueA.sizeE;
	bitArrE = cueA.bitArrE;
	return *this;
}

ebs_Object& vfh_BitCue::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( ebs_classId( ebs_FloatArr_ID ) ) )
	{
		assign( static_cast< const ebs_FloatArr& >( objectA ) );
		return *this;
	}
	return operator=( sameKind( objectA, *this, "ebs_Object& vfh_BitCue::operator=( const ebs_Object& objectA ) " ) );
}

void vfh_BitCue::assign( const ebs_FloatArr& arrA )
{
	const int32 nL = arrA.size();
	ebs_IntArr bitsL;
	bitsL.size( ( nL + 31 ) / 32 );
	for( int32 iL = 0; iL < bitsL.size(); iL++ ) bitsL[ iL ] = 0;
	for( int32 iL = 0; iL < nL; iL++ )
		if( arrA[ iL ] > 0.0f ) bitsL[ iL / 32 ] = int32( uint32( bitsL[ iL / 32 ] ) | ( 1u << ( iL % 32 ) ) );
	sizeE = nL;
	bitArrE = bitsL;
}

void vfh_BitCue::clear()
{
	sizeE = 0;
	bitArrE.size( 0 );
}

esm_OutStream& vfh_BitCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeValue( outA, "size =    ", sizeE );
	vfs_writeObject( outA, "bit arr = ", bitArrE );
	return outA;
}

esm_InStream& vfh_BitCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_BitCue cueL;
	vfs_readValue( inA, "size =", cueL.sizeE );
	vfs_readObject( inA, "bit arr =", cueL.bitArrE );
	// the words must hold the bits: the similarity reads ceil( size / 32 ) of them
	if( cueL.sizeE < 0 || int64( cueL.bitArrE.size() ) * 32 < int64( cueL.sizeE ) )
		throw ert_Error( "%s:\nsize %i does not fit %i words", "esm_InStream& vfh_BitCue::read( esm_InStream& inA )", cueL.sizeE, cueL.bitArrE.size() );
	operator=( cueL );
	return inA;
}

float vfh_BitCue::sim( const evc_Cue& cueA ) const
{
	if( !cueA.isKindOf( classId() ) )
		throw ert_Error( "%s:\ncueA (%s) must be vfh_BitCue", "float vfh_BitCue::sim( const evc_Cue& cueA ) const", cueA.classId().nameE );
	const vfh_BitCue& otherL = static_cast< const vfh_BitCue& >( cueA );
	const int32 bitsL = sizeE < otherL.sizeE ? sizeE : otherL.sizeE;
	return vfh_bitSim( words(), otherL.words(), bitsL );
}

// ---------------------------------------------------------------- bit image

const ebs_ClassId& vfh_BitImgCue::classId() const { return vfh_cid( vfh_BitImgCue_ID ); }

vfh_BitImgCue& vfh_BitImgCue::operator=( const vfh_BitImgCue& cueA )
{
	if( &cueA == this ) return *this;
	widthE = cueA.widthE;
	imageE = cueA.imageE;
	refGraphE = cueA.refGraphE;
	return *this;
}

ebs_Object& vfh_BitImgCue::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vfh_BitImgCue::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vfh_BitImgCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeValue( outA, "width =     ", widthE );
	vfs_writeObject( outA, "image =     ", imageE );
	if( outA.isText() ) outA.write( "ref graph = " );
	refGraphE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfh_BitImgCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_BitImgCue cueL;
	vfs_readValue( inA, "width =", cueL.widthE );
	vfs_readObject( inA, "image =", cueL.imageE );
	if( inA.isText() ) inA.expect( "ref graph =" );
	cueL.refGraphE.read( inA );
	operator=( cueL );
	return inA;
}

void vfh_BitImgCue::create( const eim_ByteImage& imageA, int32 radiusA )
{
	if( radiusA < 0 ) throw ert_Error( "%s:\nradiusA (%i) < 0", "void vfh_BitImgCue::create( const eim_ByteImage& imageA, int32 radiusA )", radiusA );
	const int32 wL = imageA.width(), hL = imageA.height();
	const int32 wordsL = ( wL + 31 ) / 32;
	eim_IntImage bitsL;
	bitsL.size( wordsL, hL );
	bitsL.fill( 0 );
	const uint8* pL = imageA.data();
	// running sums: a table of column sums over the rows of the window, each row a sliding sum
	const int64 areaL = int64( 2 * radiusA + 1 ) * ( 2 * radiusA + 1 );
	std::vector< int64 > colL( size_t( wL ), 0 );
	auto addRowL = [ & ]( int32 yA, int32 signA )
	{
		if( yA < 0 || yA >= hL ) return;
		const uint8* rowL = pL + int64( yA ) * wL;
		for( int32 xL = 0; xL < wL; xL++ ) colL[ size_t( xL ) ] += signA * int64( rowL[ xL ] );
	};
	for( int32 yL = -radiusA; yL < radiusA && yL < hL; yL++ ) addRowL( yL, 1 );
	uint32* outL = reinterpret_cast< uint32* >( bitsL.data() );
	for( int32 yL = 0; yL < hL; yL++ )
	{
		addRowL( yL + radiusA, 1 );
		addRowL( yL - radiusA - 1, -1 );
		// the horizontal sliding sum of the column sums
		int64 sL = 0;
		for( int32 xL = 0; xL < radiusA && xL < wL; xL++ ) sL += colL[ size_t( xL ) ];
		const uint8* rowL = pL + int64( yL ) * wL;
		for( int32 xL = 0; xL < wL; xL++ )
		{
			if( xL + radiusA < wL ) sL += colL[ size_t( xL + radiusA ) ];
			if( xL - radiusA - 1 >= 0 ) sL -= colL[ size_t( xL - radiusA - 1 ) ];
			if( areaL * int64( rowL[ xL ] ) > sL ) outL[ int64( yL ) * wordsL + xL / 32 ] |= 1u << ( xL % 32 );
		}
	}
	widthE = wL;
	imageE = bitsL;
}

bool vfh_BitImgCue::bit( int32 xA, int32 yA ) const
{
	if( xA < 0 || yA < 0 || xA >= bitWidth() || yA >= rows() ) return false;
	return ( ( uint32( imageE.data()[ int64( yA ) * rowWords() + xA / 32 ] ) >> ( xA % 32 ) ) & 1u ) != 0;
}

uint32 vfh_BitImgCue::rowBits( int32 xA, int32 yA ) const
{
	const uint32* rowL = reinterpret_cast< const uint32* >( imageE.data() ) + int64( yA ) * rowWords();
	const int32 wL = xA / 32, sL = xA % 32;
	uint32 vL = rowL[ wL ] >> sL;
	if( sL > 0 && wL + 1 < rowWords() ) vL |= rowL[ wL + 1 ] << ( 32 - sL );
	return vL;
}

void vfh_BitImgCue::checkPatch( const char* sigA, int32 xA, int32 yA, int32 sideA ) const
{
	if( yA < 0 || yA > rows() - sideA ) throw ert_Error( "%s:yA (%i) is out of range", sigA, yA );
	if( xA < 0 || xA > bitWidth() - sideA ) throw ert_Error( "%s:xA (%i) is out of range", sigA, xA );
}

void vfh_BitImgCue::getPatch32( int32 xA, int32 yA, uint32* arrA ) const
{
	checkPatch( "void vfh_BitImgCue::getPatch32( int32 xA, int32 yA, uint32* arrA ) const", xA, yA, 32 );
	for( int32 iL = 0; iL < 32; iL++ ) arrA[ iL ] = rowBits( xA, yA + iL );
}

uint32 vfh_BitImgCue::err32( int32 xA, int32 yA, const uint32* patchA ) const
{
	checkPatch( "uint32 vfh_BitImgCue::err32( int32 xA, int32 yA, const uint32* patchA ) const", xA, yA, 32 );
	uint32 eL = 0;
	for( int32 iL = 0; iL < 32; iL++ ) eL += uint32( std::popcount( rowBits( xA, yA + iL ) ^ patchA[ iL ] ) );
	return eL;
}

void vfh_BitImgCue::getPatch16( int32 xA, int32 yA, uint32* arrA ) const
{
	checkPatch( "void vfh_BitImgCue::getPatch16( int32 xA, int32 yA, uint32* arrA ) const", xA, yA, 16 );
	for( int32 iL = 0; iL < 8; iL++ ) arrA[ iL ] = ( rowBits( xA, yA + 2 * iL ) & 0xFFFFu ) | ( rowBits( xA, yA + 2 * iL + 1 ) << 16 );
}

uint32 vfh_BitImgCue::err16( int32 xA, int32 yA, const uint32* patchA ) const
{
	uint32 patchL[ 8 ];
	checkPatch( "uint32 vfh_BitImgCue::err16( int32 xA, int32 yA, const uint32* patchA ) const", xA, yA, 16 );
	getPatch16( xA, yA, patchL );
	uint32 eL = 0;
	for( int32 iL = 0; iL < 8; iL++ ) eL += uint32( std::popcount( patchL[ iL ] ^ patchA[ iL ] ) );
	return eL;
}

uint32 vfh_BitImgCue::bestMatch( int32 x0A, int32 y0A, int32 rangeXA, int32 rangeYA, const uint32* patchA, int32& xA, int32& yA, int32 sideA ) const
{
	const int32 hL = rows(), wbL = bitWidth();
	const int32 xsL = x0A > 0 ? x0A : 0, ysL = y0A > 0 ? y0A : 0;
	// the window of the candidates, never beyond the positions a patch fits
	int64 yEndL = int64( ysL ) + ( int64( hL ) - y0A - sideA < rangeYA ? int64( hL ) - y0A - sideA : rangeYA );
	int64 xEndL = int64( xsL ) + ( int64( wbL ) - x0A - sideA < rangeXA ? int64( wbL ) - x0A - sideA : rangeXA );
	if( yEndL > int64( hL ) - sideA + 1 ) yEndL = int64( hL ) - sideA + 1;
	if( xEndL > int64( wbL ) - sideA + 1 ) xEndL = int64( wbL ) - sideA + 1;
	uint32 bestL = 0xFFFFFFFFu;
	for( int32 yL = ysL; yL < yEndL; yL++ )
	{
		for( int32 xL = xsL; xL < xEndL; xL++ )
		{
			const uint32 eL = sideA == 32 ? err32( xL, yL, patchA ) : err16( xL, yL, patchA );
			if( eL < bestL )
			{
				bestL = eL;
				xA = xL;
				yA = yL;
			}
		}
	}
	return bestL;
}

uint32 vfh_BitImgCue::bestMatch32( int32 x0A, int32 y0A, int32 rangeXA, int32 rangeYA, const uint32* patchA, int32& xA, int32& yA ) const
{
	return bestMatch( x0A, y0A, rangeXA, rangeYA, patchA, xA, yA, 32 );
}

uint32 vfh_BitImgCue::bestMatch16( int32 x0A, int32 y0A, int32 rangeXA, int32 rangeYA, const uint32* patchA, int32& xA, int32& yA ) const
{
	return bestMatch( x0A, y0A, rangeXA, rangeYA, patchA, xA, yA, 16 );
}

// ---------------------------------------------------------------- weighted bit vectors

const ebs_ClassId& vfh_BitVecArrCue::classId() const { return vfh_cid( vfh_BitVecArrCue_ID ); }

vfh_BitVecArrCue& vfh_BitVecArrCue::operator=( const vfh_BitVecArrCue& cueA )
{
	if( &cueA == this ) return *this;
	sizeE = cueA.sizeE;
	subSizeE = cueA.subSizeE;
	blockSizeE = cueA.blockSizeE;
	fermiCenterE = cueA.fermiCenterE;
	fermiFactorE = cueA.fermiFactorE;
	wgtArrE = cueA.wgtArrE;
	dataE = cueA.dataE;
	return *this;
}

ebs_Object& vfh_BitVecArrCue::operator=( const ebs_Object& objectA )
{
	const char* sigL = "ebs_Object& vfh_BitVecArrCue::operator=( const ebs_Object& objectA )";
	if( objectA.isKindOf( vfr_classIdArrG[ vfr_SivCue_ID & 0xFFF ] ) )
	{
		assign( static_cast< const vfr_SivCue& >( objectA ) );
		return *this;
	}
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "%s:\ncannot convert class '%s&' into '%s&'", sigL, objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const vfh_BitVecArrCue& >( objectA ) );
}

void vfh_BitVecArrCue::assign( const vfr_SivCue& cueA )
{
	const char* sigL = "ebs_Object& vfh_BitVecArrCue::operator=( const ebs_Object& objectA )";
	const int32 nL = cueA.vecArrE.size();
	if( nL == 0 ) throw ert_Error( "%s:\nobjectA (vfr_SivCue) contains no cues", sigL );
	if( cueA.wgtArrE.size() != nL ) throw ert_Error( "%s:\nobjectA (vfr_SivCue) inconsistent weight array", sigL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const ebs_Object* oL = cueA.vecArrE[ iL ].ptr();
		if( oL == nullptr || !oL->isKindOf( vfh_cid( vfh_BitCue_ID ) ) )
			throw ert_Error( "%s:\nobjectA (vfr_SivCue) contains unhandled cues (vfh_BitCue expected)", sigL );
	}
	const vfh_BitCue& firstL = static_cast< const vfh_BitCue& >( *cueA.vecArrE[ 0 ].ptr() );
	for( int32 iL = 1; iL < nL; iL++ )
	{
		const vfh_BitCue& bL = static_cast< const vfh_BitCue& >( *cueA.vecArrE[ iL ].ptr() );
		if( bL.sizeE != firstL.sizeE ) throw ert_Error( "%s:\nobjectA (vfr_SivCue) sub-cues have no uniform size", sigL );
		if( bL.bitArrE.size() != firstL.bitArrE.size() ) throw ert_Error( "%s:\nobjectA (vfr_SivCue) sub-cues have no uniform block size", sigL );
	}
	vfh_BitVecArrCue outL;
	outL.sizeE = nL;
	outL.subSizeE = firstL.sizeE;
	outL.blockSizeE = firstL.bitArrE.size();
	outL.fermiCenterE = cueA.fermiCenterE;
	outL.fermiFactorE = cueA.fermiFactorE;
	outL.wgtArrE = cueA.wgtArrE;
	outL.dataE.size( nL * outL.blockSizeE );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const vfh_BitCue& bL = static_cast< const vfh_BitCue& >( *cueA.vecArrE[ iL ].ptr() );
		for( int32 jL = 0; jL < outL.blockSizeE; jL++ ) outL.dataE[ iL * outL.blockSizeE + jL ] = bL.bitArrE[ jL ];
	}
	operator=( outL );
}

esm_OutStream& vfh_BitVecArrCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vfs_writeValue( outA, "size =         ", sizeE );
	vfs_writeValue( outA, "sub size =     ", subSizeE );
	vfs_writeValue( outA, "block size =   ", blockSizeE );
	vfs_writeValue( outA, "fermi center = ", fermiCenterE );
	vfs_writeValue( outA, "fermi factor = ", fermiFactorE );
	vfs_writeObject( outA, "wgt arr =      ", wgtArrE );
	vfs_writeObject( outA, "data =         ", dataE );
	return outA;
}

esm_InStream& vfh_BitVecArrCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vfh_BitVecArrCue cueL;
	vfs_readValue( inA, "size =", cueL.sizeE );
	vfs_readValue( inA, "sub size =", cueL.subSizeE );
	vfs_readValue( inA, "block size =", cueL.blockSizeE );
	vfs_readValue( inA, "fermi center =", cueL.fermiCenterE );
	vfs_readValue( inA, "fermi factor =", cueL.fermiFactorE );
	vfs_readObject( inA, "wgt arr =", cueL.wgtArrE );
	vfs_readObject( inA, "data =", cueL.dataE );
	// the exported template and the similarity index the weights by the vector count
	if( cueL.sizeE < 0 || cueL.subSizeE < 0 || cueL.blockSizeE < 0 || cueL.wgtArrE.size() < cueL.sizeE )
		throw ert_Error( "%s:\ninconsistent sizes (size %i, sub size %i, block size %i, %i weights)", "esm_InStream& vfh_BitVecArrCue::read( esm_InStream& inA )",
		                 cueL.sizeE, cueL.subSizeE, cueL.blockSizeE, cueL.wgtArrE.size() );
	operator=( cueL );
	return inA;
}

int32 vfh_BitVecArrCue::exportArr( uint32* arrA, int32 arrSizeA ) const
{
	const char* sigL = "int32 vfh_BitVecArrCue::exportArr( uint32* arrA, int32 arrSizeA ) const";
	const int32 nL = exportArrSize();
	if( arrA == nullptr || arrSizeA < nL ) throw ert_Error( "%s:\narrSizeA < exportArrSize()", sigL );
	if( wgtArrE.size() < sizeE ) throw ert_Error( "%s:\n%i weights for %i vectors", sigL, wgtArrE.size(), sizeE );
	arrA[ 0 ] = uint32( 4 * nL );
	arrA[ 1 ] = vfh_BitVecArrCue_ID;
	arrA[ 2 ] = 0;
	arrA[ 3 ] = uint32( sizeE );
	arrA[ 4 ] = uint32( subSizeE );
	arrA[ 5 ] = uint32( blockSizeE );
	// the scale 65636 of the two fermi words is that of the stored templates (decoded with 2^-16)
	arrA[ 6 ] = uint32( truncInt( double( fermiCenterE * 65636.0f ) ) );
	arrA[ 7 ] = truncUint( double( fermiFactorE * 65636.0f ) );
	for( int32 iL = 0; iL < sizeE; iL++ ) arrA[ 8 + iL ] = uint32( truncInt( double( wgtArrE[ iL ] ) * 1073741824.0 ) );
	if( dataE.size() > 0 ) std::memcpy( arrA + 8 + sizeE, dataE.data(), size_t( dataE.size() ) * 4 );
	uint32 sumL = 0;
	for( int32 iL = 0; iL < nL - 1; iL++ ) sumL += arrA[ iL ];
	arrA[ nL - 1 ] = ~sumL;
	return nL;
}

float vfh_BitVecArrCue::sim( const evc_Cue& cueA ) const
{
	const char* sigL = "float vfh_BitVecArrCue::sim( const evc_Cue& cueA ) const";
	if( !cueA.isKindOf( classId() ) ) throw ert_Error( "%s:\n cueA (%s) must be vfh_BitVecArrCue", sigL, cueA.classId().nameE );
	const vfh_BitVecArrCue& cueL = static_cast< const vfh_BitVecArrCue& >( cueA );
	if( cueL.subSizeE != subSizeE ) throw ert_Error( "%s:\n sub size of both cues differ", sigL );
	const int64 needL = int64( sizeE ) * blockSizeE;
	if( int64( dataE.size() ) < needL || wgtArrE.size() < sizeE ) throw ert_Error( "%s:\n dataE is inconsistent", sigL );
	if( int64( cueL.dataE.size() ) < needL ) throw ert_Error( "%s:\n cueL.dataE is inconsistent", sigL );
	if( ( subSizeE + 31 ) / 32 > blockSizeE ) throw ert_Error( "%s:\nsize32 > blockSize", sigL );
	const int32 nL = sizeE < cueL.sizeE ? sizeE : cueL.sizeE;
	const uint32* aL = reinterpret_cast< const uint32* >( dataE.data() );
	const uint32* bL = reinterpret_cast< const uint32* >( cueL.dataE.data() );
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) sumL += wgtArrE[ iL ] * vfh_bitSim( aL + int64( iL ) * blockSizeE, bL + int64( iL ) * blockSizeE, subSizeE );
	return vfh_fermi( ( sumL - fermiCenterE ) * fermiFactorE );
}

// ---------------------------------------------------------------- template relator

const ebs_ClassId& vfh_BitVecArrCueRelator::classId() const { return vfh_cid( vfh_BitVecArrCueRelator_ID ); }

ebs_Object& vfh_BitVecArrCueRelator::operator=( const ebs_Object& objectA )
{
	return operator=( sameKind( objectA, *this, "ebs_Object& vfh_BitVecArrCueRelator::operator=( const ebs_Object& objectA ) " ) );
}

esm_OutStream& vfh_BitVecArrCueRelator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& vfh_BitVecArrCueRelator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

float vfh_BitVecArrCueRelator::sim( const uint32* arr1A, int32 size1A, const uint32* arr2A, int32 size2A ) const
{
	const char* sigL = bvaRelSimSigG;
	// both templates must hold their header and the words their word 0 claims
	if( arr1A == nullptr || arr2A == nullptr || size1A < 9 || size2A < 9 || int64( arr1A[ 0 ] / 4 ) > size1A || int64( arr2A[ 0 ] / 4 ) > size2A )
		throw ert_Error( "%s:\ninconsistent cue data", sigL );
	if( arr1A[ 0 ] != arr2A[ 0 ] ) throw ert_Error( "%s:\ncues have different size", sigL );
	if( arr1A[ 1 ] != vfh_BitVecArrCue_ID ) throw ert_Error( "%s:\ncues have incorrect class id", sigL );
	if( arr1A[ 1 ] != arr2A[ 1 ] ) throw ert_Error( "%s:\ncues have different class ids", sigL );
	if( arr1A[ 2 ] != arr2A[ 2 ] ) throw ert_Error( "%s:\ncues have different format ids", sigL );
	if( arr1A[ 3 ] != arr2A[ 3 ] ) throw ert_Error( "%s:\ncues have different size values", sigL );
	if( arr1A[ 4 ] != arr2A[ 4 ] ) throw ert_Error( "%s:\ncues have different sub size values", sigL );
	if( arr1A[ 5 ] != arr2A[ 5 ] ) throw ert_Error( "%s:\ncues have different block size values", sigL );
	if( arr1A[ 6 ] != arr2A[ 6 ] ) throw ert_Error( "%s:\ncues have different fermi center values", sigL );
	if( arr1A[ 7 ] != arr2A[ 7 ] ) throw ert_Error( "%s:\ncues have different fermi factor values", sigL );
	const int32 sizeL = int32( arr1A[ 3 ] ), subL = int32( arr1A[ 4 ] ), blockL = int32( arr1A[ 5 ] );
	if( ( int64( subL ) + 31 ) / 32 > blockL ) throw ert_Error( "%s:\nsize32 > blockSize", sigL );
	// the weights and the blocks must lie inside the words the templates declare
	if( sizeL < 0 || blockL < 0 || 9 + int64( sizeL ) + int64( sizeL ) * blockL > int64( arr1A[ 0 ] / 4 ) )
		throw ert_Error( "%s:\ninconsistent cue data", sigL );
	const uint32* d1L = arr1A + 8 + sizeL;
	const uint32* d2L = arr2A + 8 + sizeL;
	float sumL = 0.0f;
	for( int32 iL = 0; iL < sizeL; iL++ )
		sumL += float( int32( arr1A[ 8 + iL ] ) ) * vfh_bitSim( d1L + int64( iL ) * blockL, d2L + int64( iL ) * blockL, subL );
	const double cL = double( int32( arr1A[ 6 ] ) ) / 65536.0;
	const double fL = double( arr1A[ 7 ] ) / 65536.0;
	const float xL = float( ( double( sumL ) / 1073741824.0 - cL ) * fL );
	return vfh_fermi( xL );
}
