#ifndef ESM_IOTYPE_H
#define ESM_IOTYPE_H

#include "ert_Types.h"

/** I/O type of a stream: object stream forms and image file formats. */
enum esm_IOType : int32
{
	esm_IO_DETECT = 1,
	esm_IO_ASCII = 2,
	esm_IO_BINARY = 3,
	esm_IO_BINARY_V4 = 4,
	esm_IO_BINARY_V5 = 5,
	esm_IO_TIFF = 6,
	esm_IO_BMP = 7,
	esm_IO_JPG = 8,
	// 9: LZW-compressed image file, never detected and never written
	esm_IO_GIF = 10,
	esm_IO_PCX = 11,
	esm_IO_TGA = 12,
	esm_IO_PNM = 13,
	esm_IO_PNG = 14,
	esm_IO_PGM = 15,
	esm_IO_PPM = 16
};

#endif
