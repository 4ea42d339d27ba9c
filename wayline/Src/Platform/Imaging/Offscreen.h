// The engine's raster image: description, pixel formats, colour table with
// its nearest-colour cache, system images, conversion, copies, blits,
// stretching and colour operations.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

struct TOffscreenInfo {
  int32 nWidth;
  int32 nHeight;
  int32 ColorDepth;
  int32 nColorTableSize;
  uint32 nData;  // colour type << 16 | row alignment
  uint32* pColorTable;
  uint32* pColorCache;
  uint32 nLockCount;

  int32 GetColorType() const { return int32(nData >> 16); }
  int32 GetAlignment() const { return int32(nData & 0xFFFF); }
  // Padding bytes added to each row, and the whole row size.
  int32 GetLinePadding() const;
  int32 GetLineSize() const;
};

// The C-heap record behind a system image.
struct TSysBitmap {
  void* pixels;
  int32 width;
  int32 height;
  int32 stride;
  int32 format;
  int32 bitsPerPixel;
  int32 refCount;
  bool ownsPixels;

  // Bits per pixel of a format number: 0 = 32, 1 = 24, 2 = 8, others 16.
  static int32 FormatBits(int32 format);
  // A new record with one reference and pixels filled with 0xFF, or null.
  static TSysBitmap* Create(int32 width, int32 height, int32 format);
  void AddRef() { ++refCount; }
  void Release();
};

// One run of the pixel converter.
struct TPixelConversion {
  const uint8* pSrc;
  int32 srcDepth;
  int32 srcBytesPerPixel;
  int32 srcRowSkip;
  const uint32* pSrcColorTable;
  uint8* pDst;
  int32 dstDepth;
  int32 dstBytesPerPixel;
  int32 dstRowSkip;
  int32 nRows;
  int32 nColumns;
  int32 flipStep;
  bool swap;
};

// Converts rows x columns pixels; both pointers are advanced.
bool ConvertPixels(TPixelConversion& conv);

// Describes caller memory of width x height pixels at bits per pixel with
// rows of rowLength bytes (16-bit pixels are 5-6-5 with red in the top
// bits); false when the size is empty or the rows cannot hold the pixels.
bool DescribeClientPixels(TOffscreenInfo& info, int32 width, int32 height, int32 bits, int32 rowLength);

class tq7POffscreen : public tq7Alloc {
 public:
  enum PTypes { ptSystem = 0, ptMemory = 1 };
  enum PColorDepth {
    clrDepth2 = 1,
    clrDepth16 = 4,
    clrDepth256 = 8,
    clrDepth64k = 16,
    clrDepthRGB = 24,
    clrDepthRGBA = 32,
  };
  enum PColorTypes { clrTypeRGB = 0, clrTypeBGR = 1 };
  // Largest pixel block an image may have.
  enum : uint32 { kMaxPixelBytes = 0x20000000u };

  tq7POffscreen();
  tq7POffscreen(const tq7POffscreen& source);
  tq7POffscreen& operator=(const tq7POffscreen&) = delete;
  ~tq7POffscreen();

  // Lifetime and storage.
  bool Create(int32 width, int32 height, int32 depth, int32 colorType, int32 alignment);
  bool CreateSys(int32 width, int32 height, int32 depth);
  bool Allocate(int32 width, int32 height, int32 depth, int32 colorType, int32 alignment,
                bool allocateTable);
  void Destroy();
  bool Resize(int32 width, int32 height);
  // The image uses the caller's pixels and tables; Destroy never frees them.
  void Attach(void* bits, const TOffscreenInfo& info);
  void AttachSys(TSysBitmap* bitmap, void* bits, const TOffscreenInfo& info);
  void ReleaseColorTable(bool keepTables);
  void Swap(tq7POffscreen& other);
  bool Duplicate(const tq7POffscreen& source, const recti* rect, bool copyPixels, int32 colorType,
                 int32 alignment);

  // Accessors.
  int32 GetWidth() const { return m_Info.nWidth; }
  int32 GetHeight() const { return m_Info.nHeight; }
  int32 GetColorDepth() const { return m_Info.ColorDepth; }
  int32 GetColorType() const { return m_Info.GetColorType(); }
  int32 GetAlignment() const { return m_Info.GetAlignment(); }
  int32 GetLineSize() const { return m_Info.GetLineSize(); }
  int32 GetLinePadding() const { return m_Info.GetLinePadding(); }
  const TOffscreenInfo& GetInfo() const { return m_Info; }
  const uint32* GetColorTable() const { return m_Info.pColorTable; }
  int32 GetColorTableSize() const { return m_Info.nColorTableSize; }
  bool IsSysOffscreen() const { return m_hBitmap != nullptr; }
  bool IsLocked() const { return m_Info.nLockCount != 0; }
  bool HasBits() const { return m_pBits != nullptr; }
  uint8* GetBits() const;
  TSysBitmap* GetSysBitmapHandle() const { return m_hBitmap; }
  uint32 GetTransparentColor() const { return m_TransparentColor; }
  void SetTransparentColor(uint32 color) { m_TransparentColor = color; }

  void Lock();
  void Unlock();

  // Colour table.
  bool CopyColorTable(const tq7POffscreen& source);
  int32 GetColorIndex(uint32 color, bool exact);
  int32 GetNearestColorIndex(int32 red, int32 green, int32 blue);
  bool BuildColorCache();

  // Image utilities.
  static uint32 BlendColors(uint32 c0, uint32 c1, int32 percent);
  bool CreateAlphaFromMask(const tq7POffscreen& source, const tq7POffscreen& mask, int32 kind,
                           bool smooth);
  bool SplitAlpha(tq7POffscreen& colorImage, tq7POffscreen& alphaImage, bool systemImages,
                  bool invert);

  // Conversion and copies.
  bool CopyFrom(const tq7POffscreen& source, int32 kind, int32 depth, bool flip, const recti* rect,
                int32 colorType, int32 alignment);
  bool CopyBits(const tq7POffscreen& source);
  bool FlipVertical(uint8* rowBuffer);

  // Blits, stretching and colour operations.
  bool Blit(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source, int32 sourceX,
            int32 sourceY, int32 mode);
  bool Blit32(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
              int32 sourceX, int32 sourceY, float opacity);
  bool ReplaceColor(int32 x, int32 y, int32 width, int32 height, uint32 fromColor, uint32 toColor,
                    bool ignoreAlpha);
  bool Stretch(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
               int32 sourceX, int32 sourceY, int32 sourceWidth, int32 sourceHeight, int32 quality);
  void Tint(uint32 color, float amount);
  bool Colorize(uint32 color);

  // Image files (defined with the image-file readers and writers, target
  // wayline_imagefiles). LoadImage gives the format code of what it loaded:
  // 1 BMP or GIF, 2 JPEG, 3 PNG, 5 TGA, 0 nothing.
  int32 LoadImage(const wchar* path, int32 kind, int32 depth, int32 colorType, int32 alignment);
  bool LoadJPGFile(const wchar* path, int32 kind, int32 depth, int32 colorType, int32 alignment);
  bool LoadPNG(const wchar* path, int32 kind, int32 depth, int32 colorType, int32 alignment);
  bool LoadTGA(const wchar* path, int32 kind, int32 depth, int32 colorType, int32 alignment);
  bool LoadJPGFromStream(class tq7PStream& stream, int32 kind, int32 depth, int32 colorType,
                         int32 alignment);
  bool LoadJPGFromMemory(const uint8* data, uint32 size, int32 kind, int32 depth, int32 colorType,
                         int32 alignment);
  bool LoadPNGFromMemory(const uint8* data, uint32 size, int32 kind, int32 depth, int32 colorType,
                         int32 alignment);
  bool SaveJPG(const wchar* path, int32 quality);
  bool SaveJPGToMemory(uint8* buffer, uint32& size, int32 quality);
  bool SavePNGToMemory(uint8* buffer, uint32& size);
  // The colour table, for readers that fill it.
  uint32* EditColorTable() { return m_Info.pColorTable; }

 protected:
  // Locks a system image for the scope (const images too: the counter is not
  // part of the picture).
  class ScopedLock {
   public:
    explicit ScopedLock(const tq7POffscreen& image) : m_image(const_cast<tq7POffscreen&>(image)) {
      m_image.Lock();
    }
    ~ScopedLock() { m_image.Unlock(); }

   private:
    tq7POffscreen& m_image;
  };
  uint8* Row(int32 y) const { return m_pBits + int64(y) * GetLineSize(); }
  void ClearFields();

  TOffscreenInfo m_Info;
  TSysBitmap* m_hBitmap;
  uint8* m_pBits;
  uint32 m_TransparentColor;
  // Which of pixels, table and cache this image allocated itself.
  uint8 m_ownsPixels;
  uint8 m_ownsTable;
  uint8 m_ownsCache;
};

// Bilinear samplers at (x, y) in sixteenths of a pixel; the image is clamped.
uint32 SampleBilinear32(const tq7POffscreen& image, const uint8* bits, int32 x, int32 y,
                        int32 stride, int32 bytesPerPixel);
uint32 SampleBilinear24(const tq7POffscreen& image, const uint8* bits, int32 x, int32 y,
                        int32 stride, int32 bytesPerPixel);
uint16 SampleBilinear565(const tq7POffscreen& image, const uint16* bits, int32 x, int32 y,
                         int32 stride, int32 bytesPerPixel);
uint16 SampleBilinear5551(const tq7POffscreen& image, const uint16* bits, int32 x, int32 y,
                          int32 stride, int32 bytesPerPixel);

// 16-bit pixels are read and written through these (rows need not be aligned).
inline uint16 TQ7LoadPixel16(const uint8* p) {
  return uint16(p[0] | (p[1] << 8));
}
inline void TQ7StorePixel16(uint8* p, uint16 v) {
  p[0] = uint8(v);
  p[1] = uint8(v >> 8);
}
