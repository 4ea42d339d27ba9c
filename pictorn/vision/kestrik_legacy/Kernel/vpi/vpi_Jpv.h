#ifndef VPI_JPV_H
#define VPI_JPV_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

/** The lossy block transform codec of stored pre-images and pre-cues: 8x8
 *  blocks through an integer DCT, steps growing with frequency (coarser
 *  outside an elliptic region of full quality), DC predicted from the
 *  blocks above and to the left, each block a record of high and low bytes
 *  with neutral tails dropped, the plane then Huffman coded. */

/** the standard zig-zag scan over coefficient index 8 * horizontal + vertical frequency */
extern const int32 vpi_zigZagG[ 64 ];

/** integer 8x8 transforms: samples row by row <-> coefficients at 8 * h + v */
void vpi_fdct8x8( const int32* samplesA, int32* coefficientsA );
void vpi_idct8x8( const int32* coefficientsA, int32* samplesA );

/** The codec's parameters (the same fields, labels and version in the pre-cue library). */
class vpi_JpvParam : public ebs_Object
{
public:
	vpi_JpvParam() = default;
	vpi_JpvParam( const vpi_JpvParam& pA );
	vpi_JpvParam& operator=( const vpi_JpvParam& pA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float floorE = 10.0f;   ///< step common to all coefficients
	float factorE = 7.0f;   ///< step added per unit of frequency
	float baseE = 40.0f;    ///< extra step of the DC coefficient
	int32 radiusE = 100;    ///< size of the full-quality ellipse, percent
	int32 outDownExpE = 0;  ///< power of 2 by which AC steps grow outside the ellipse
};

/** dequantization steps and quantization multipliers (65536 / step); a
 *  parameter whose step rounds to 0 or below is refused */
void vpi_jpvDequantTable( const vpi_JpvParam& paramA, int32* tableA );
void vpi_jpvQuantTable( const vpi_JpvParam& paramA, int32* tableA );

/** The coding work, shared by the coder classes of both libraries. */
class vpi_JpvCoder
{
public:
	/** builds the steps and multipliers of a parameter (refused as in vpi_jpvQuantTable) */
	void setParam( const vpi_JpvParam& paramA );
	/** codes one block (column bxA, row byA of an image of wA x hA bytes) into
	 *  recordA (at most 130 bytes, its length set); returns the block's unpredicted DC */
	int32 encodeBlock( int32 predictionA, int32 extraExpA, const uint8* pixelsA, int32 bxA, int32 byA, int32 wA, int32 hA,
	                   ebs_ByteArr& recordA );
	/** decodes the record at recordA (sizeA bytes available; usedA receives its
	 *  length) into the image's pixels; returns the reconstructed DC */
	int32 decodeBlock( int32 predictionA, int32 extraExpA, uint8* pixelsA, int32 bxA, int32 byA, int32 wA, int32 hA,
	                   const uint8* recordA, int32 sizeA, int32& usedA );
	/** the plane stream: width, height, the records in raster order */
	void encodePlane( const vpi_JpvParam& paramA, const eim_ByteImage& imageA, ebs_ByteArr& outA );
	/** reads a plane stream of sizeA bytes; the image takes its size */
	void decodePlane( const vpi_JpvParam& paramA, const uint8* streamA, int32 sizeA, eim_ByteImage& imageA );

	void encode( const vpi_JpvParam& paramA, const eim_ByteImage& imageA, ebs_ByteArr& outA );
	void decode( const vpi_JpvParam& paramA, const ebs_ByteArr& inA, eim_ByteImage& imageA );
	void encodeUV( const vpi_JpvParam& paramA, const eim_UVByteImage& imageA, ebs_ByteArr& outA );
	void decodeUV( const vpi_JpvParam& paramA, const ebs_ByteArr& inA, eim_UVByteImage& imageA );

private:
	/** the extra exponent of every block of a plane, row by row */
	void ellipse( const vpi_JpvParam& paramA, int32 wA, int32 hA );
	/** the AC multipliers and steps of an extra exponent, at the places of a transposed block */
	void acTables( int32 extraExpA );
	/** encodeBlock into outA (room for 130 bytes); returns the record's length */
	int32 encodeRecord( int32 predictionA, int32 extraExpA, const uint8* pixelsA, int32 bxA, int32 byA, int32 wA, int32 hA,
	                    uint8* outA, int32& dcA );

	int32 dequantE[ 64 ] = {};
	int32 quantE[ 64 ] = {};
	int32 samplesE[ 64 ] = {};
	int32 coefficientsE[ 64 ] = {};
	static const int32 acNoExpE = -0x7FFFFFFF - 1;
	int32 acExpE = acNoExpE;  ///< the exponent acQuantE and acDequantE hold
	int32 acQuantE[ 64 ] = {};  ///< AC multipliers at the places of a transposed block (0 at the DC)
	int64 acDequantE[ 64 ] = {};  ///< AC steps at the places of a transposed block (0 at the DC)
	bool acSmallE = false;  ///< every AC value of a record stays small enough for 32 bits
	int32 acDequant32E[ 64 ] = {};
	int32 smallCoefficientsE[ 64 ] = {};  ///< a block's coefficients for the 32-bit inverse passes, all 0 between blocks
	ebs_IntArr blockExpE;
	ebs_ByteArr bufferE;
};

/** The codec object: its parameter is its only persisted field (text label
 *  "param = "). Not to be shared between threads. */
template< class ParamT > class vpi_TmplJpv : public ebs_Object
{
public:
	void encode( const eim_ByteImage& imageA, ebs_ByteArr& outA ) { coderE.encode( paramE, imageA, outA ); }
	void decode( const ebs_ByteArr& inA, eim_ByteImage& imageA ) { coderE.decode( paramE, inA, imageA ); }
	void encodeUV( const eim_UVByteImage& imageA, ebs_ByteArr& outA ) { coderE.encodeUV( paramE, imageA, outA ); }
	void decodeUV( const ebs_ByteArr& inA, eim_UVByteImage& imageA ) { coderE.decodeUV( paramE, inA, imageA ); }
	void encodePlane( const eim_ByteImage& imageA, ebs_ByteArr& outA ) { coderE.encodePlane( paramE, imageA, outA ); }
	void decodePlane( const ebs_ByteArr& inA, eim_ByteImage& imageA )
	{
		coderE.decodePlane( paramE, inA.data(), inA.size(), imageA );
	}
	int32 encodeBlock( int32 predictionA, int32 extraExpA, const uint8* pixelsA, int32 bxA, int32 byA, int32 wA, int32 hA,
	                   ebs_ByteArr& recordA )
	{
		coderE.setParam( paramE );
		return coderE.encodeBlock( predictionA, extraExpA, pixelsA, bxA, byA, wA, hA, recordA );
	}
	int32 decodeBlock( int32 predictionA, int32 extraExpA, uint8* pixelsA, int32 bxA, int32 byA, int32 wA, int32 hA,
	                   const ebs_ByteArr& recordA )
	{
		coderE.setParam( paramE );
		int32 usedL = 0;
		return coderE.decodeBlock( predictionA, extraExpA, pixelsA, bxA, byA, wA, hA, recordA.data(), recordA.size(), usedL );
	}

	bool operator==( const ebs_Object& objectA ) const override
	{
		if( !objectA.isKindOf( classId() ) ) return false;
		return paramE.operator==( static_cast< const vpi_TmplJpv& >( objectA ).paramE );
	}
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		ebs_Object::write( outA );
		ebs_writeVersion( outA, classId(), 100, true );
		if( outA.isText() ) outA.write( "param = " );
		paramE.write( outA );
		if( outA.isText() ) outA.write( "\n" );
		return outA;
	}
	esm_InStream& read( esm_InStream& inA ) override
	{
		ebs_Object::read( inA );
		ebs_version( inA, classId(), 100, true );
		if( inA.isText() ) inA.expect( "param =" );
		paramE.read( inA );
		return inA;
	}

	ParamT paramE;

protected:
	/** the typed assignment's check, with the class's own message */
	void assignChecked( const ebs_Object& objectA, const char* signatureA )
	{
		if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( signatureA, objectA, classId() );
		paramE = static_cast< const vpi_TmplJpv& >( objectA ).paramE;
	}

	vpi_JpvCoder coderE;
};

class vpi_Jpv : public vpi_TmplJpv< vpi_JpvParam >
{
public:
	vpi_Jpv() = default;
	vpi_Jpv( const vpi_Jpv& jA ) : ert_RefCounter(), vpi_TmplJpv< vpi_JpvParam >() { paramE = jA.paramE; }
	vpi_Jpv& operator=( const vpi_Jpv& jA ) { paramE = jA.paramE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
};

/** the element's class id record of the vpi table */
const ebs_ClassId& vpi_classId( uint32 idA );

#endif
