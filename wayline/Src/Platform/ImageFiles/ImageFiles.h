// Image files: BMP, PNG, JPEG, TGA and GIF readers into tq7POffscreen
// images of any kind, depth, colour type and row alignment, and the PNG
// and JPEG writers. Readers return false on failure and raise the
// thread's soft error: 1 memory or library structures, 5 PNG file reading,
// 9 unsupported or damaged data, 11 nothing to save, 31 JPEG or TGA data.
#pragma once
#include <cstdio>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/Streams/Stream.h"

struct jpeg_decompress_struct;

bool LoadBMP(tq7PStream& stream, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
             int32 alignment);

bool tq7LoadPNG(const wchar* path, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
                int32 alignment);
bool tq7LoadPNGFromMemory(const uint8* data, uint32 size, tq7POffscreen& image, int32 kind,
                          int32 depth, int32 colorType, int32 alignment);
// Writes the image as PNG into the buffer of size bytes; size becomes the
// bytes written.
bool tq7SavePNGToMemory(uint8* buffer, uint32& size, const tq7POffscreen& image);

// Decodes from a decompressor whose source and jumping error manager are
// set; workBuffer holds 64 KiB.
bool LoadJPG(jpeg_decompress_struct& cinfo, uint8* workBuffer, tq7POffscreen& image, int32 kind,
             int32 depth, int32 colorType, int32 alignment);
bool LoadJPGFile(const wchar* path, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
                 int32 alignment);
bool LoadJPGFromMemory(const uint8* data, uint32 size, tq7POffscreen& image, int32 kind,
                       int32 depth, int32 colorType, int32 alignment);
// 24-bit RGB at the quality 0 to 100. A failed file save deletes the file;
// a failed memory save leaves size 0.
bool SaveJPG(const wchar* path, const tq7POffscreen& image, int32 quality);
bool SaveJPGToMemory(uint8* buffer, uint32& size, const tq7POffscreen& image, int32 quality);

// TGA: 18-byte header, little-endian.
struct TgaHeader {
  uint8 idLength;
  uint8 colorMapType;
  uint8 imageType;
  uint16 firstEntry;
  uint16 colorMapLength;
  uint8 colorMapEntrySize;
  uint16 xOrigin;
  uint16 yOrigin;
  uint16 width;
  uint16 height;
  uint8 pixelDepth;
  uint8 descriptor;
};
bool LoadTGA(const wchar* path, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
             int32 alignment);
// The same from a stream (a file, or tq7PBinMem over encoded bytes).
bool LoadTGA(tq7PStream& stream, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
             int32 alignment);
bool ReadCompressedScanline(tq7PStream& file, TgaHeader& header, uint8* row);
bool ReadUncompressedScanline(tq7PStream& file, TgaHeader& header, uint8* row);
// A new 256-entry table (blue, green, red, alpha) from the memory manager,
// entry i of the file's map at first entry + i, the rest zero.
bool ReadTgaColorMap(tq7PStream& file, TgaHeader& header, uint32*& table);

// GIF: the first image of a GIF87a or GIF89a file.
struct TGifInfo {
  uint8* pixels;  // one index per pixel, set by the caller
  int32 stride;   // set by the caller
  int32 width;
  int32 height;
  uint8 palette[256][3];
  int32 paletteCount;
  char description[256];
  char error[256];
  char* comment;  // engine memory, or null
  int32 fileSize;
};
// 0, or the error number (2 cannot open, 3 not a GIF / corrupt / no image,
// 4 read failed) with its text in info.error.
int32 GetGifInfo(const wchar* path, TGifInfo& info);
int32 DecodeGif(const wchar* path, TGifInfo& info);
bool LoadGIF(tq7POffscreen& image, const wchar* path, int32 kind, int32 depth, int32 colorType,
             int32 alignment);
// The first image of GIF bytes held by the caller (copied, left unchanged).
bool LoadGIFFromMemory(const uint8* data, uint32 size, tq7POffscreen& image, int32 kind, int32 depth,
                       int32 colorType, int32 alignment);
