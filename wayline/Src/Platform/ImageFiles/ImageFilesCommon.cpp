/*
 * Holds the steps that the image readers share and the tq7POffscreen members that call those
 * readers. A reader makes its image with MakeTarget, works out from the returned colour type
 * whether red and blue must change places, and passes its decoded rows to ConvertRowsInto; 8-bit
 * images can also get their colours through FillColorTable. LoadImage chooses the reader by the
 * path's extension. The other members are thin: some fill in a default depth or check that there
 * are pixels before the free functions do the work.
 */
#include "Platform/ImageFiles/ImageFilesCommon.h"

#include <cstring>

#include "Platform/DString.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"

namespace imagefiles {

bool MakeTarget(tq7POffscreen& image, int32 kind, int32 width, int32 height, int32 depth,
                int32& colorType, int32 alignment) {
  if (kind == tq7POffscreen::ptMemory) return image.Create(width, height, depth, colorType, alignment);
  // CreateSys takes no colour type, so the caller's wish is replaced by blue-green-red. Callers
  // must therefore work out their swap flag after this call, from the changed colorType.
  colorType = tq7POffscreen::clrTypeBGR;
  return image.CreateSys(width, height, depth);
}

bool ConvertRowsInto(tq7POffscreen& image, int32 first, bool upward, int32 rows, const uint8* src,
                     int32 srcDepth, int32 srcRowSkip, const uint32* table, bool swap) {
  if (rows <= 0) return true;
  // Upward from row 9, ten rows end at 9 - 10 + 1 = 0 and fit; eleven would end at -1 and raise 9.
  // Downward, the row after the last one may equal the height but not exceed it.
  if (first < 0 || first >= image.GetHeight() || (upward ? first - rows + 1 < 0 : first + rows > image.GetHeight())) {
    Raise(9);
    return false;
  }
  image.Lock();
  TPixelConversion c;
  c.pSrc = src;
  c.srcDepth = srcDepth;
  c.srcBytesPerPixel = srcDepth / 8;
  c.srcRowSkip = srcRowSkip;
  c.pSrcColorTable = table;
  c.pDst = image.GetBits() + int64(first) * image.GetLineSize();
  c.dstDepth = image.GetColorDepth();
  c.dstBytesPerPixel = c.dstDepth / 8;
  c.dstRowSkip = image.GetLinePadding();
  c.nRows = rows;
  c.nColumns = image.GetWidth();
  // From the end of a line just written, two line sizes back is the start of the line above: after
  // row 5 the position is row 6, and 6 - 2 is 4.
  c.flipStep = upward ? 2 * image.GetLineSize() : 0;
  c.swap = swap;
  bool ok = ConvertPixels(c);
  image.Unlock();
  return ok;
}

void FillColorTable(tq7POffscreen& image, const uint32* entries, int32 count, bool swap) {
  uint32* t = image.EditColorTable();
  if (!t) return;
  int32 n = count < image.GetColorTableSize() ? count : image.GetColorTableSize();
  // With swap, 0x0000FF is stored as 0xFF0000; the top byte is cleared either way.
  for (int32 i = 0; i < n; ++i) t[i] = (swap ? SwapRB(entries[i]) : entries[i]) & 0xFFFFFF;
}

bool NarrowPath(const wchar* path, char* out, uint32 capacity) {
  if (!path) return false;
  uint32 len = TQ7StrLen(path);
  int32 n = TQ7WideToUTF8Sized(path, int32(len), out, capacity);
  return len == 0 || n > 0;
}

}  // namespace imagefiles

using imagefiles::Raise;

namespace {
// The extension after the last "." when it has at most five characters and
// the dot is not the path's first character; lower case.
bool ExtensionOf(const wchar* path, wchar ext[6]) {
  if (!path) return false;
  uint32 len = TQ7StrLen(path);
  int32 dot = -1;
  // Looks at the last six characters at most, so the extension has five or fewer and fits ext with
  // its closing zero. For photo.JPEG the dot is at 5 and ext becomes jpeg.
  for (int32 i = int32(len) - 1; i >= 0 && i >= int32(len) - 6; --i) {
    if (path[i] == u'.') {
      dot = i;
      break;
    }
  }
  if (dot <= 0) return false;
  int32 n = 0;
  for (uint32 i = uint32(dot) + 1; i < len; ++i) {
    wchar c = path[i];
    if (c >= u'A' && c <= u'Z') c = wchar(c + 32);
    ext[n++] = c;
  }
  ext[n] = 0;
  return true;
}
bool Is(const wchar* a, const char16_t* b) { return TQ7StrCmp(a, b) == 0; }
}  // namespace

// The result tells the format as well as success: 1 for BMP and GIF, 2 for JPEG, 3 for PNG, 5 for
// TGA, and 0 for a failure or an unknown extension. A depth of 0 becomes 24 for JPEG and TGA and 8
// for GIF, but goes on unchanged to the BMP and PNG readers.
int32 tq7POffscreen::LoadImage(const wchar* path, int32 kind, int32 depth, int32 colorType,
                               int32 alignment) {
  wchar ext[6];
  if (!ExtensionOf(path, ext)) return 0;
  if (Is(ext, u"jpeg") || Is(ext, u"jpg")) {
    return LoadJPGFile(path, kind, depth ? depth : 24, colorType, alignment) ? 2 : 0;
  }
  if (Is(ext, u"bmp")) {
    tq7PBinFile file(path, 2);
    if (!file.IsOpen()) return 0;
    return LoadBMP(file, *this, kind, depth, colorType, alignment) ? 1 : 0;
  }
  if (Is(ext, u"gif")) return LoadGIF(*this, path, kind, depth ? depth : 8, colorType, alignment) ? 1 : 0;
  if (Is(ext, u"png")) return tq7LoadPNG(path, *this, kind, depth, colorType, alignment) ? 3 : 0;
  if (Is(ext, u"tga")) return LoadTGA(path, kind, depth ? depth : 24, colorType, alignment) ? 5 : 0;
  return 0;
}

bool tq7POffscreen::LoadJPGFile(const wchar* path, int32 kind, int32 depth, int32 colorType,
                                int32 alignment) {
  return ::LoadJPGFile(path, *this, kind, depth ? depth : 24, colorType, alignment);
}
bool tq7POffscreen::LoadPNG(const wchar* path, int32 kind, int32 depth, int32 colorType,
                            int32 alignment) {
  return tq7LoadPNG(path, *this, kind, depth, colorType, alignment);
}
bool tq7POffscreen::LoadTGA(const wchar* path, int32 kind, int32 depth, int32 colorType,
                            int32 alignment) {
  return ::LoadTGA(path, *this, kind, depth ? depth : 24, colorType, alignment);
}
bool tq7POffscreen::LoadJPGFromStream(tq7PStream& stream, int32 kind, int32 depth, int32 colorType,
                                      int32 alignment) {
  uint64 size = stream.GetSize();
  if (size == 0 || size > 0x7FFFFFFF) {
    Raise(9);
    return false;
  }
  imagefiles::Block block(size);
  if (!block.Get()) {
    Raise(1);
    return false;
  }
  if (stream.Read(block.Get(), uint32(size)) != uint32(size)) {
    Raise(9);
    return false;
  }
  // The encoded bytes must stay in place until decoding ends; block frees them on return.
  return ::LoadJPGFromMemory(block.Get(), uint32(size), *this, kind, depth ? depth : 24, colorType,
                             alignment);
}
bool tq7POffscreen::LoadJPGFromMemory(const uint8* data, uint32 size, int32 kind, int32 depth,
                                      int32 colorType, int32 alignment) {
  return ::LoadJPGFromMemory(data, size, *this, kind, depth ? depth : 24, colorType, alignment);
}
bool tq7POffscreen::LoadPNGFromMemory(const uint8* data, uint32 size, int32 kind, int32 depth,
                                      int32 colorType, int32 alignment) {
  return tq7LoadPNGFromMemory(data, size, *this, kind, depth, colorType, alignment);
}
bool tq7POffscreen::SaveJPG(const wchar* path, int32 quality) {
  if (!m_pBits) {
    Raise(11);
    return false;
  }
  return ::SaveJPG(path, *this, quality);
}
bool tq7POffscreen::SaveJPGToMemory(uint8* buffer, uint32& size, int32 quality) {
  if (!m_pBits) {
    Raise(11);
    return false;
  }
  return ::SaveJPGToMemory(buffer, size, *this, quality);
}
bool tq7POffscreen::SavePNGToMemory(uint8* buffer, uint32& size) {
  if (!m_pBits) {
    Raise(11);
    return false;
  }
  return tq7SavePNGToMemory(buffer, size, *this);
}
