#ifndef EGR_CODECS_H
#define EGR_CODECS_H

#include "egr_Bitmap.h"
#include "ebs_Arrays.h"

/** BMP files: 8-bit grey with a grey palette or 24-bit written; 1-, 4-, 8- and 24-bit read. */
class egr_Bmp
{
public:
	egr_Bmp();
	virtual ~egr_Bmp();
	virtual const ebs_ClassId& classId() const;

	esm_OutStream& write( esm_OutStream& outA, const egr_Bitmap& bitmapA );
	esm_OutStream& write8Bit( esm_OutStream& outA, const egr_Bitmap& bitmapA );
	void read( esm_InStream& inA, egr_Bitmap& bitmapA );

	// file header
	uint16 typeE;
	uint32 fileSizeE;
	uint16 reserved1E;
	uint16 reserved2E;
	uint32 offsetE;
	// info header
	uint32 infoSizeE;
	int32 widthE;
	int32 heightE;
	uint16 planesE;
	uint16 bitCountE;
	uint32 compressionE;
	uint32 imageSizeE;
	int32 xPelsPerMeterE;
	int32 yPelsPerMeterE;
	uint32 colorsUsedE;
	uint32 colorsImportantE;

	ert_TmplArr< uint32 > paletteE;

private:
	void writeHeaders( esm_OutStream& outA );
	void readHeaders( esm_InStream& inA );
	void read24Bit( esm_InStream& inA, egr_Bitmap& bitmapA );
};

/** binary PGM files ("P5") */
class egr_Pgm
{
public:
	virtual ~egr_Pgm() {}
	virtual const ebs_ClassId& classId() const;

	esm_OutStream& write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const;
	esm_InStream& read( esm_InStream& inA, egr_Bitmap& bitmapA ) const;
	static bool isPgm( esm_InStream& inA );
};

/** binary PPM files ("P6") */
class egr_Ppm
{
public:
	virtual ~egr_Ppm() {}
	virtual const ebs_ClassId& classId() const;

	esm_OutStream& write( esm_OutStream& outA, const egr_Bitmap& bitmapA ) const;
	esm_InStream& read( esm_InStream& inA, egr_Bitmap& bitmapA ) const;
	static bool isPpm( esm_InStream& inA );
};

enum egr_TiffType : uint16
{
	egr_TIFF_BYTE = 1,
	egr_TIFF_ASCII = 2,
	egr_TIFF_SHORT = 3,
	egr_TIFF_LONG = 4,
	egr_TIFF_RATIONAL = 5,
	egr_TIFF_SBYTE = 6,
	egr_TIFF_UNDEFINED = 7,
	egr_TIFF_SSHORT = 8,
	egr_TIFF_SLONG = 9,
	egr_TIFF_SRATIONAL = 10,
	egr_TIFF_FLOAT = 11,
	egr_TIFF_DOUBLE = 12
};

struct egr_TiffEntry
{
	uint16 tagE;
	uint16 typeE;
	uint32 countE;
	uint32 valueE;
};

/** uncompressed single-directory TIFF files: grey, RGB and palette images */
class egr_Tiff
{
public:
	egr_Tiff();
	virtual ~egr_Tiff();
	virtual const ebs_ClassId& classId() const;

	esm_OutStream& write( esm_OutStream& outA, const egr_Bitmap& bitmapA, bool lzwA );
	void read( esm_InStream& inA, egr_Bitmap& bitmapA );

	static int32 getTypeLength( egr_TiffType typeA );

	// writer constants
	static const uint16 MAGIC = 42;
	static const uint32 FIRST_IFD_OFFSET = 8;
	static const uint16 GREY_ENTRIES = 9;
	static const uint16 BITS_PER_SAMPLE = 8;
	static const uint16 COMPRESSION = 1;
	static const uint32 IMAGE_OFFSET = 122;
	static const uint32 NEXT_IFD_OFFSET = 0;

private:
	void readHeader( esm_InStream& inA, uint32& dirOffsetA );
	void memSeek( int32 offsetA );
	void readFromMemory( char* bufferA, int32 numberOfBytesA );
	void parseEntry( const egr_TiffEntry& entryA, egr_Bitmap& bitmapA );
	void readStrips( egr_Bitmap& bitmapA, bool paletteA );
	/** refuses tiled files and multi-sample planar files before any entry is interpreted */
	void checkLayout( int32 countA ) const;
	uint16 get16( const uint8* pA ) const;
	uint32 get32( const uint8* pA ) const;
	uint32 read32FromMemory();
	uint16 read16FromMemory();

	bool swapE;
	int32 widthE;
	int32 heightE;
	bool paletteModeE;
	bool photometricSeenE;
	ert_TmplArr< uint8 > preDirE;
	int64 preDirOffsetE;
	ert_TmplArr< uint8 > postDirE;
	int64 postDirOffsetE;
	int64 totalSizeE;
	int64 posE;
	ert_TmplArr< egr_TiffEntry > entriesE;
	ert_TmplArr< int32 > stripOffsetsE;
	int32 rowsPerStripE;
	ert_TmplArr< uint32 > paletteE;
};

#endif
