/*
 * Manages one image whose pixels are its own heap block, a reference-counted TSysBitmap or memory
 * attached from outside. m_hBitmap and the three ownership flags tell Destroy what to free, so
 * they must change together with the pointers. Create and CreateSys keep a matching image or else
 * destroy the old one, let Allocate fill in the geometry and colour table, and then add the
 * pixels. Code that reads a system bitmap through GetBits has to lock it first. The colour cache
 * is built from the table on the first nearest-colour lookup and dropped when CopyColorTable
 * replaces the table.
 */
#include "Platform/Imaging/Offscreen.h"

#include <cstdlib>
#include <cstring>

#include "Platform/System.h"

namespace {
const wchar kFile[] = u"Platform/Offscreen";

// Rounds up to whole bytes: 10 pixels of 1 bit need 2 bytes. 64-bit math keeps large widths from
// overflowing.
int64 RowBytes(int64 width, int64 depth) {
  int64 bits = width * depth;
  return bits / 8 + ((bits % 8) ? 1 : 0);
}

// Depth 16 has three entries because its table holds channel masks, not colours; 24 and 32 have
// none.
int32 TableSizeForDepth(int32 depth) {
  switch (depth) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16: return 3;
    default: return 0;
  }
}

void FillDefaultTable(uint32* table, int32 depth) {
  switch (depth) {
    case 1:
      table[0] = 0;
      table[1] = 0x00FFFFFF;
      break;
    case 4: {
      static const uint32 greys[4] = {0, 64, 128, 255};
      for (int32 i = 0; i < 16; ++i) table[i] = 0;
      for (int32 i = 0; i < 4; ++i) table[i] = greys[i] * 0x010101u;
      break;
    }
    case 8:
      for (uint32 i = 0; i < 256; ++i) table[i] = i * 0x010101u;
      break;
    case 16:
      table[0] = 0xF800;
      table[1] = 0x07E0;
      table[2] = 0x001F;
      break;
    default:
      break;
  }
}

int32 SysFormatForDepth(int32 depth) {
  switch (depth) {
    case 8: return 2;
    case 16: return 4;
    case 24: return 1;
    case 32: return 0;
    default: return -1;
  }
}

// The entry's red, green and blue for an image of the given colour type.
inline void EntryRGB(uint32 e, bool bgr, int32& r, int32& g, int32& b) {
  int32 b0 = int32(e & 0xFF), b2 = int32((e >> 16) & 0xFF);
  r = bgr ? b2 : b0;
  g = int32((e >> 8) & 0xFF);
  b = bgr ? b0 : b2;
}
}  // namespace

bool DescribeClientPixels(TOffscreenInfo& info, int32 width, int32 height, int32 bits, int32 rowLength) {
  if (width <= 0 || height <= 0 || bits <= 0 || rowLength > 0xFFFF || rowLength < RowBytes(width, bits)) return false;
  std::memset(&info, 0, sizeof(info));
  info.nWidth = width;
  info.nHeight = height;
  info.ColorDepth = bits;
  const uint32 type = bits == 16 ? tq7POffscreen::clrTypeBGR : tq7POffscreen::clrTypeRGB;
  // rowLength goes where Allocate packs the alignment. As it is not below the row's bytes,
  // rounding up to a multiple of it yields rowLength itself: 300 bytes with 512 get 212 of
  // padding. It must fit 16 bits, since the colour type sits above.
  info.nData = type << 16 | uint32(rowLength);
  return true;
}

int32 TOffscreenInfo::GetLinePadding() const {
  int64 bytes = RowBytes(nWidth, ColorDepth);
  int32 align = GetAlignment();
  if (align <= 1) return 0;
  int32 rem = int32(bytes % align);
  return rem ? align - rem : 0;
}

int32 TOffscreenInfo::GetLineSize() const {
  return int32(RowBytes(nWidth, ColorDepth)) + GetLinePadding();
}

int32 TSysBitmap::FormatBits(int32 format) {
  switch (format) {
    case 0: return 32;
    case 1: return 24;
    case 2: return 8;
    default: return 16;
  }
}

TSysBitmap* TSysBitmap::Create(int32 width, int32 height, int32 format) {
  if (width < 0 || height < 0) return nullptr;
  int32 bpp = FormatBits(format);
  int64 stride = int64(width) * (bpp / 8);
  int64 bytes = stride * height;
  if (bytes > int64(tq7POffscreen::kMaxPixelBytes)) return nullptr;
  TSysBitmap* bm = static_cast<TSysBitmap*>(std::malloc(sizeof(TSysBitmap)));
  if (!bm) return nullptr;
  // malloc(0) may return null, which would look like a failure, so an empty bitmap asks for one
  // byte.
  bm->pixels = std::malloc(size_t(bytes ? bytes : 1));
  if (!bm->pixels) {
    std::free(bm);
    return nullptr;
  }
  std::memset(bm->pixels, 0xFF, size_t(bytes));
  bm->width = width;
  bm->height = height;
  bm->stride = int32(stride);
  bm->format = format;
  bm->bitsPerPixel = bpp;
  bm->refCount = 1;
  bm->ownsPixels = true;
  return bm;
}

// Frees the object itself with the last reference, so the pointer must not be used afterwards.
void TSysBitmap::Release() {
  if (--refCount > 0) return;
  if (ownsPixels) std::free(pixels);
  std::free(this);
}

tq7POffscreen::tq7POffscreen() { ClearFields(); }

tq7POffscreen::tq7POffscreen(const tq7POffscreen& source) {
  // The flags must be zero before anything can act on them; a source without pixels leaves the
  // copy empty.
  ClearFields();
  if (source.IsSysOffscreen()) {
    CopyFrom(source, ptSystem, source.GetColorDepth(), false, nullptr, clrTypeBGR, 1);
  } else if (source.HasBits()) {
    CopyFrom(source, ptMemory, source.GetColorDepth(), false, nullptr, source.GetColorType(),
             source.GetAlignment());
  }
}

tq7POffscreen::~tq7POffscreen() { Destroy(); }

// Forgets pointers without freeing them, so whatever is owned has to be released or handed over
// first.
void tq7POffscreen::ClearFields() {
  std::memset(&m_Info, 0, sizeof m_Info);
  m_hBitmap = nullptr;
  m_pBits = nullptr;
  m_TransparentColor = 0;
  m_ownsPixels = m_ownsTable = m_ownsCache = 0;
}

bool tq7POffscreen::Allocate(int32 width, int32 height, int32 depth, int32 colorType,
                             int32 alignment, bool allocateTable) {
  m_Info.nWidth = width;
  m_Info.nHeight = height;
  m_Info.ColorDepth = depth;
  m_Info.nColorTableSize = TableSizeForDepth(depth);
  m_Info.nData = (uint32(colorType) << 16) | (uint32(alignment) & 0xFFFF);
  m_Info.nLockCount = 0;
  if (!allocateTable || m_Info.nColorTableSize == 0) return true;
  uint32 bytes = uint32(m_Info.nColorTableSize) * 4;
  uint32* table = m_ownsTable ? static_cast<uint32*>(TQ7Realloc(m_Info.pColorTable, bytes))
                              : static_cast<uint32*>(TQ7Alloc(bytes));
  if (!table) return false;
  m_Info.pColorTable = table;
  m_ownsTable = 1;
  FillDefaultTable(table, depth);
  return true;
}

bool tq7POffscreen::Create(int32 width, int32 height, int32 depth, int32 colorType,
                           int32 alignment) {
  // A match keeps the old pixels and table, so callers can't count on a fresh image. Attached
  // memory matches too, as m_ownsPixels is not looked at.
  if (m_pBits && !m_hBitmap && m_Info.nWidth == width && m_Info.nHeight == height &&
      m_Info.ColorDepth == depth && GetColorType() == colorType && GetAlignment() == alignment) {
    return true;
  }
  // Done before the checks, so a refused size leaves the object empty.
  Destroy();
  // Sizes come from callers and files: refuse what cannot be a real image.
  if (width < 0 || height < 0 || depth <= 0 || depth > 32 || alignment < 0 || alignment > 0xFFFF) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  int64 row = RowBytes(width, depth);
  if (alignment > 1 && row % alignment) row += alignment - row % alignment;
  // Rows of up to 2^33 bytes times 2^31 rows would overflow the product.
  if (height > 0 && row > int64(kMaxPixelBytes) / height) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  int64 exact = row * height;
  if (!Allocate(width, height, depth, colorType, alignment, true)) return false;
  TQ7_ASSERT(m_hBitmap == NULL);
  m_pBits = static_cast<uint8*>(TQ7Realloc(m_pBits, uint32(exact)));
  m_ownsPixels = m_pBits ? 1 : 0;
  return m_pBits != nullptr;
}

bool tq7POffscreen::CreateSys(int32 width, int32 height, int32 depth) {
  if (m_hBitmap && m_Info.nWidth == width && m_Info.nHeight == height &&
      m_Info.ColorDepth == depth) {
    return true;
  }
  Destroy();
  int32 format = SysFormatForDepth(depth);
  if (format < 0 || width < 0 || height < 0) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  // Alignment 1 matches TSysBitmap, whose rows are packed without padding, so GetLineSize equals
  // its stride.
  if (!Allocate(width, height, depth, clrTypeBGR, 1, true)) return false;
  TSysBitmap* bm = TSysBitmap::Create(width, height, format);
  if (!bm) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  m_hBitmap = bm;
  m_pBits = static_cast<uint8*>(bm->pixels);
  // Destroy subtracts the same product, so stride and height must not change in between.
  tq7PMemMgr::Get()->AddExternalUsage(bm->stride * bm->height);
  return true;
}

// The system bitmap is tested first because m_pBits then points to its pixels, which go with
// Release. Attached pixels have no flag set and are left alone. After ClearFields a second call
// finds nothing to free.
void tq7POffscreen::Destroy() {
  if (m_hBitmap) {
    tq7PMemMgr::Get()->AddExternalUsage(-(m_hBitmap->stride * m_hBitmap->height));
    m_hBitmap->Release();
  } else if (m_ownsPixels) {
    TQ7Free(m_pBits);
  }
  if (m_ownsTable) TQ7Free(m_Info.pColorTable);
  if (m_ownsCache) TQ7Free(m_Info.pColorCache);
  ClearFields();
}

// Does not carry the picture over: a new size drops the old pixels, while an equal size keeps
// them.
bool tq7POffscreen::Resize(int32 width, int32 height) {
  if (!m_pBits) return false;
  if (m_hBitmap) return CreateSys(width, height, m_Info.ColorDepth);
  return Create(width, height, m_Info.ColorDepth, GetColorType(), GetAlignment());
}

void tq7POffscreen::Attach(void* bits, const TOffscreenInfo& info) {
  // Clears m_Info, so info must not refer to this object's own. With the flags left at zero,
  // pixels and table remain the caller's to free.
  Destroy();
  m_Info = info;
  m_pBits = static_cast<uint8*>(bits);
}

void tq7POffscreen::AttachSys(TSysBitmap* bitmap, void* bits, const TOffscreenInfo& info) {
  Destroy();
  m_Info = info;
  m_pBits = static_cast<uint8*>(bits);
  // No reference is added, yet Destroy releases one: the caller's reference passes to this object.
  m_hBitmap = bitmap;
}

void tq7POffscreen::ReleaseColorTable(bool keepTables) {
  if (!keepTables) {
    TQ7Free(m_Info.pColorTable);
    TQ7Free(m_Info.pColorCache);
  }
  ClearFields();
}

void tq7POffscreen::Swap(tq7POffscreen& other) {
  std::swap(m_Info, other.m_Info);
  std::swap(m_hBitmap, other.m_hBitmap);
  std::swap(m_pBits, other.m_pBits);
  std::swap(m_TransparentColor, other.m_TransparentColor);
  std::swap(m_ownsPixels, other.m_ownsPixels);
  std::swap(m_ownsTable, other.m_ownsTable);
  std::swap(m_ownsCache, other.m_ownsCache);
}

bool tq7POffscreen::Duplicate(const tq7POffscreen& source, const recti* rect, bool copyPixels,
                              int32 colorType, int32 alignment) {
  if (copyPixels) {
    return CopyFrom(source, ptMemory, source.GetColorDepth(), false, rect, colorType, alignment);
  }
  if (!Create(source.GetWidth(), source.GetHeight(), source.GetColorDepth(), colorType, alignment)) {
    return false;
  }
  // rect plays no part without pixels; the result is ignored because a source may have no table.
  CopyColorTable(source);
  return true;
}

uint8* tq7POffscreen::GetBits() const {
  TQ7_ASSERT(!IsSysOffscreen() || IsLocked());
  return m_pBits;
}

void tq7POffscreen::Lock() {
  // Memory images need no lock. For system bitmaps only a count changes; the pixel address stays
  // the same.
  if (!m_hBitmap) return;
  TQ7_ASSERT_TEXT(m_Info.nLockCount + 1 != 0, "!IsSysOffscreen() || IsLocked()");
  if (m_Info.nLockCount + 1 != 0) ++m_Info.nLockCount;
}

void tq7POffscreen::Unlock() {
  if (m_Info.nLockCount > 0) --m_Info.nLockCount;
}

bool tq7POffscreen::CopyColorTable(const tq7POffscreen& source) {
  // Copying onto itself would reallocate the table being read.
  if (&source == this) return true;
  if (!source.m_Info.pColorTable || source.m_Info.nColorTableSize <= 0) return false;
  uint32 n = uint32(source.m_Info.nColorTableSize);
  uint32* table = m_ownsTable ? static_cast<uint32*>(TQ7Realloc(m_Info.pColorTable, n * 4))
                              : static_cast<uint32*>(TQ7Alloc(n * 4));
  if (!table) return false;
  bool swap = source.GetColorType() != GetColorType();
  for (uint32 i = 0; i < n; ++i) {
    uint32 e = source.m_Info.pColorTable[i];
    // Swaps red and blue and keeps the rest: 0x00FF8000 becomes 0x000080FF.
    table[i] = swap ? (e & 0xFF00FF00u) | ((e & 0xFF) << 16) | ((e >> 16) & 0xFF) : e;
  }
  m_Info.pColorTable = table;
  m_Info.nColorTableSize = int32(n);
  m_ownsTable = 1;
  // The cached indices refer to the old table; the next lookup builds new ones.
  if (m_ownsCache) TQ7Free(m_Info.pColorCache);
  m_Info.pColorCache = nullptr;
  m_ownsCache = 0;
  return true;
}

int32 tq7POffscreen::GetColorIndex(uint32 color, bool exact) {
  int32 r = int32(color & 0xFF), g = int32((color >> 8) & 0xFF), b = int32((color >> 16) & 0xFF);
  int32 n = m_Info.nColorTableSize;
  if (exact && m_Info.pColorTable && n > 0) {
    bool bgr = GetColorType() == clrTypeBGR;
    // color has red in its low byte, while a BGR table has blue there.
    uint32 want = bgr ? uint32(b | (g << 8) | (r << 16)) : uint32(r | (g << 8) | (b << 16));
    const uint32* t = m_Info.pColorTable;
    // Both ends come before the middle, so a colour held at 3 and at n - 1 yields n - 1.
    if ((t[0] & 0xFFFFFF) == want) return 0;
    if ((t[n - 1] & 0xFFFFFF) == want) return n - 1;
    for (int32 i = 1; i < n - 1; ++i) {
      if ((t[i] & 0xFFFFFF) == want) return i;
    }
  }
  return GetNearestColorIndex(r, g, b);
}

int32 tq7POffscreen::GetNearestColorIndex(int32 red, int32 green, int32 blue) {
  // Built on first use; without a table or memory the answer is -1. Entries written straight into
  // the table do not refresh an existing cache.
  if (!m_Info.pColorCache && !BuildColorCache()) return -1;
  // Five bits per channel select the cell: red 255, green 128, blue 0 gives 16 * 32 + 31 = 543.
  // Colours differing only in the low three bits share a result, so a colour in the table may not
  // find its own entry.
  uint32 idx = uint32((blue & 0xFF) >> 3) * 1024 + uint32((green & 0xFF) >> 3) * 32 +
               uint32((red & 0xFF) >> 3);
  return int32(m_Info.pColorCache[idx]);
}

bool tq7POffscreen::BuildColorCache() {
  TQ7_ASSERT(m_Info.nColorTableSize == 256);
  // Only the entries the table really has are looked at.
  int32 n = m_Info.nColorTableSize > 256 ? 256 : m_Info.nColorTableSize;
  if (!m_Info.pColorTable || n <= 0) return false;
  uint32* cache = static_cast<uint32*>(TQ7Alloc(32768 * 4));
  if (!cache) return false;
  bool bgr = GetColorType() == clrTypeBGR;
  int32 er[256], eg[256], eb[256];
  for (int32 i = 0; i < n; ++i) EntryRGB(m_Info.pColorTable[i], bgr, er[i], eg[i], eb[i]);
  for (int32 ib = 0; ib < 32; ++ib) {
    // Spreads 0..31 over 0..255: 16 becomes 132 and 31 becomes 255.
    int32 cb = ib * 8 + ib / 4;
    for (int32 ig = 0; ig < 32; ++ig) {
      int32 cg = ig * 8 + ig / 4;
      for (int32 ir = 0; ir < 32; ++ir) {
        int32 cr = ir * 8 + ir / 4;
        int64 best = INT64_MAX;
        int32 bestIndex = 0;
        for (int32 e = 0; e < n; ++e) {
          int64 dr = cr - er[e], dg = cg - eg[e], db = cb - eb[e];
          // Weighted so that green differences count most and blue least. Ties keep the lowest
          // index, as only a smaller distance replaces best.
          int64 d = 299 * dr * dr + 587 * dg * dg + 114 * db * db;
          if (d < best) {
            best = d;
            bestIndex = e;
          }
        }
        cache[ib * 1024 + ig * 32 + ir] = uint32(bestIndex);
      }
    }
  }
  if (m_ownsCache) TQ7Free(m_Info.pColorCache);
  m_Info.pColorCache = cache;
  m_ownsCache = 1;
  return true;
}

// Alpha comes from c0. percent 0 gives c0 and 100 gives c1's colour; channels 100 and 200 at 25
// give 125.
uint32 tq7POffscreen::BlendColors(uint32 c0, uint32 c1, int32 percent) {
  uint32 out = c0 & 0xFF000000u;
  for (int32 s = 0; s < 24; s += 8) {
    int32 a = int32((c0 >> s) & 0xFF), b = int32((c1 >> s) & 0xFF);
    out |= (uint32(a + (b - a) * percent / 100) & 0xFF) << s;
  }
  return out;
}

bool tq7POffscreen::CreateAlphaFromMask(const tq7POffscreen& source, const tq7POffscreen& mask,
                                        int32 kind, bool smooth) {
  if (mask.GetColorDepth() != 8 || !mask.HasBits() || mask.GetWidth() != source.GetWidth() ||
      mask.GetHeight() != source.GetHeight()) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  if (!CopyFrom(source, kind, 32, false, nullptr, source.GetColorType(), source.GetAlignment())) {
    return false;
  }
  int32 black = 0;
  for (int32 i = 0; i < mask.m_Info.nColorTableSize && mask.m_Info.pColorTable; ++i) {
    if ((mask.m_Info.pColorTable[i] & 0xFFFFFF) == 0) {
      black = i;
      break;
    }
  }
  uint8 map[256];
  // Index 0 is tested first and becomes opaque even if it is the black one. With black = 5, 0 maps
  // to 255, 5 to 0 and 200 to 200.
  for (int32 m = 0; m < 256; ++m) map[m] = m == 0 ? 255 : (m == black ? 0 : uint8(m));
  ScopedLock lockThis(*this), lockMask(mask);
  const int32 w = GetWidth(), h = GetHeight();
  for (int32 y = 0; y < h; ++y) {
    uint8* d = Row(y);
    for (int32 x = 0; x < w; ++x) {
      int32 value;
      if (!smooth) {
        value = map[mask.Row(y)[x]];
      } else {
        // Averages the 3x3 neighbourhood inside the image; a corner of a larger image has four
        // samples, so 255, 255, 0, 0 give 127. The pixel itself always counts, so count is never
        // zero.
        int32 sum = 0, count = 0;
        for (int32 yy = y - 1; yy <= y + 1; ++yy) {
          if (yy < 0 || yy >= h) continue;
          const uint8* mr = mask.Row(yy);
          for (int32 xx = x - 1; xx <= x + 1; ++xx) {
            if (xx < 0 || xx >= w) continue;
            sum += map[mr[xx]];
            ++count;
          }
        }
        value = sum / count;
      }
      d[x * 4 + 3] = uint8(value);
    }
  }
  return true;
}

bool tq7POffscreen::SplitAlpha(tq7POffscreen& colorImage, tq7POffscreen& alphaImage,
                               bool systemImages, bool invert) {
  if (GetColorDepth() != 32 || !m_pBits) return false;
  const int32 w = GetWidth(), h = GetHeight();
  tq7POffscreen* outs[2] = {&colorImage, &alphaImage};
  const int32 depths[2] = {16, 8};
  for (int32 i = 0; i < 2; ++i) {
    tq7POffscreen& o = *outs[i];
    // A fitting image is reused whatever its storage or colour type.
    if (o.HasBits() && o.GetWidth() == w && o.GetHeight() == h && o.GetColorDepth() == depths[i]) {
      continue;
    }
    bool ok = systemImages ? o.CreateSys(w, h, depths[i]) : o.Create(w, h, depths[i], clrTypeBGR, 1);
    if (!ok) return false;
  }
  ScopedLock l0(*this), l1(colorImage), l2(alphaImage);
  for (int32 y = 0; y < h; ++y) {
    const uint8* s = Row(y);
    uint8* c = colorImage.Row(y);
    uint8* a = alphaImage.Row(y);
    for (int32 x = 0; x < w; ++x, s += 4) {
      uint32 p = uint32(s[0]) | (uint32(s[1]) << 8) | (uint32(s[2]) << 16) | (uint32(s[3]) << 24);
      // Packs 5-6-5 with the third byte on top: bytes 0x40, 0x80, 0xFF give 0xF800 + 0x0400 +
      // 0x0008 = 0xFC08.
      uint16 v = uint16(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
      TQ7StorePixel16(c + x * 2, v);
      a[x] = invert ? uint8(~s[3]) : s[3];
    }
  }
  return true;
}
