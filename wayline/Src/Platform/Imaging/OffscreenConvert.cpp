// Pixel conversion between depths and channel orders, image copies, the
// vertical flip and the bilinear samplers.
#include <cstring>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/System.h"

namespace {
// Converts pixel blocks between depths and channel orders, copies and flips images, and samples
// them between pixels. CopyFrom prepares the destination and fills a TPixelConversion;
// ConvertPixels then picks a ConvertRows instance for the two depths and the swap flag. Most pairs
// go through a common 32-bit value produced by Reader, while 8-bit targets and 16-to-16 copies
// take direct paths. The samplers stand apart from this: they share Taps, which finds four
// neighbouring pixels and their weights.
const wchar kFile[] = u"Platform/Offscreen";

inline uint32 Swap02(uint32 v) { return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF); }

// Reads one source pixel as b0 | b1 << 8 | b2 << 16 | alpha << 24 and moves on.
template <int S>
struct Reader {
  const uint8* p;
  const uint32* table;
  int32 bit;  // bit position inside the byte for 1- and 4-bit sources
  inline uint32 Next() {
    if constexpr (S == 1) {
      // The leftmost pixel is in the highest bit, so a byte of 0x80 yields index 1 followed by
      // seven zeros.
      uint32 idx = (*p >> (7 - bit)) & 1;
      if (++bit == 8) {
        bit = 0;
        ++p;
      }
      // The top byte of a table entry is replaced by 0xFF, so palette pixels come out opaque.
      return (table[idx] & 0xFFFFFF) | 0xFF000000u;
    } else if constexpr (S == 4) {
      // The high half of the byte is the first pixel. bit takes only the values 0 and 4 here and
      // tells which half is next.
      uint32 idx = bit ? (*p & 0x0F) : (*p >> 4);
      if (bit) {
        bit = 0;
        ++p;
      } else {
        bit = 4;
      }
      return (table[idx] & 0xFFFFFF) | 0xFF000000u;
    } else if constexpr (S == 8) {
      return (table[*p++] & 0xFFFFFF) | 0xFF000000u;
    } else if constexpr (S == 16) {
      uint32 v = TQ7LoadPixel16(p);
      p += 2;
      // Widens the 5-6-5 fields with zero low bits, so 0xFFFF is read as F8, FC, F8 rather than
      // full white.
      return ((v << 3) & 0xF8) | (((v >> 3) & 0xFC) << 8) | (((v >> 8) & 0xF8) << 16) | 0xFF000000u;
    } else if constexpr (S == 24) {
      uint32 v = uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | 0xFF000000u;
      p += 3;
      return v;
    } else {
      uint32 v = uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
      p += 4;
      return v;
    }
  }
  inline void EndRow() {
    // Rows start on a whole byte, so a partly used one is skipped. A 1-bit row of 10 pixels ends
    // with bit = 2 in its second byte; after 8 pixels Next has already moved on and nothing is
    // left to do.
    if ((S == 1 || S == 4) && bit) {
      bit = 0;
      ++p;
    }
  }
};

template <int S, int D, bool SWAP>
void ConvertRows(TPixelConversion& c) {
  Reader<S> rd{c.pSrc, c.pSrcColorTable, 0};
  uint8* d = c.pDst;
  for (int32 row = 0; row < c.nRows; ++row) {
    for (int32 col = 0; col < c.nColumns; ++col) {
      if constexpr (D == 8) {
        // The last byte of the pixel: the index of an 8-bit source, the alpha
        // of a 32-bit one.
        if constexpr (S == 8) {
          *d++ = *rd.p++;
        } else {
          *d++ = rd.p[3];
          rd.p += 4;
        }
      } else if constexpr (D == 16 && S == 16) {
        uint16 v = TQ7LoadPixel16(rd.p);
        rd.p += 2;
        // Exchanges the end fields directly, without widening them first.
        if (SWAP) v = uint16((v & 0x07E0) | (v >> 11) | ((v & 0x1F) << 11));
        TQ7StorePixel16(d, v);
        d += 2;
      } else {
        uint32 v = rd.Next();
        if (SWAP) v = Swap02(v);
        if constexpr (D == 16) {
          uint16 px = uint16((((v >> 16) & 0xFF) >> 3) << 11 | (((v >> 8) & 0xFF) >> 2) << 5 |
                             ((v & 0xFF) >> 3));
          TQ7StorePixel16(d, px);
          d += 2;
        } else {
          d[0] = uint8(v);
          d[1] = uint8(v >> 8);
          d[2] = uint8(v >> 16);
          if constexpr (D == 32) {
            d[3] = uint8(v >> 24);
            d += 4;
          } else {
            d += 3;
          }
        }
      }
    }
    rd.EndRow();
    rd.p += c.srcRowSkip;
    // d stands behind the last pixel of the row, and the padding brings it to the next row. When
    // flipping, two line sizes are taken off again: with 100-byte lines, row 5 ends at 600 and 600
    // - 200 = 400 is the start of row 4.
    d += c.dstRowSkip - c.flipStep;
  }
  c.pSrc = rd.p;
  c.pDst = d;
}

template <int S, int D>
bool Run(TPixelConversion& c) {
  if (c.swap) {
    ConvertRows<S, D, true>(c);
  } else {
    ConvertRows<S, D, false>(c);
  }
  return true;
}

template <int D>
bool RunForSource(TPixelConversion& c) {
  switch (c.srcDepth) {
    case 1: return Run<1, D>(c);
    case 4: return Run<4, D>(c);
    case 8: return Run<8, D>(c);
    case 16: return Run<16, D>(c);
    case 24: return Run<24, D>(c);
    case 32: return Run<32, D>(c);
    default: return false;
  }
}
}  // namespace

bool ConvertPixels(TPixelConversion& c) {
  bool palette = c.srcDepth == 1 || c.srcDepth == 4 || c.srcDepth == 8;
  bool ok = false;
  if (c.dstDepth == 8) {
    // 8-bit targets accept only 8-bit and 32-bit sources. They are handled before the table test
    // because neither path looks up a colour.
    if (c.srcDepth == 8) {
      ok = Run<8, 8>(c);
    } else if (c.srcDepth == 32) {
      ok = Run<32, 8>(c);
    }
  } else if (palette && !c.pSrcColorTable) {
    ok = false;
  } else if (c.dstDepth == 16) {
    ok = RunForSource<16>(c);
  } else if (c.dstDepth == 24) {
    ok = RunForSource<24>(c);
  } else if (c.dstDepth == 32) {
    ok = RunForSource<32>(c);
  }
  if (!ok) TQ7_RAISE(9, 0, kFile);
  return ok;
}

bool tq7POffscreen::CopyFrom(const tq7POffscreen& source, int32 kind, int32 depth, bool flip,
                             const recti* rect, int32 colorType, int32 alignment) {
  // Copying an image onto itself is refused, because Destroy below could discard the pixels about
  // to be read.
  if (&source == this || !source.m_pBits) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  recti r(0, 0, source.GetWidth(), source.GetHeight());
  if (rect) {
    r = *rect;
    r.Normalize();
    // A rectangle that leaves the source is rejected, not clipped.
    if (r.left < 0 || r.right > source.GetWidth() || r.top < 0 || r.bottom > source.GetHeight()) {
      return false;
    }
  }
  const int32 w = r.Width(), h = r.Height();
  // Storage of the right size, depth and kind is kept, which saves an allocation when copies
  // repeat.
  bool reuse = m_pBits && m_Info.nWidth == w && m_Info.nHeight == h && m_Info.ColorDepth == depth &&
               (kind == ptSystem ? IsSysOffscreen() : !IsSysOffscreen());
  if (!reuse) {
    Destroy();
    bool made = kind == ptSystem ? CreateSys(w, h, depth) : Create(w, h, depth, colorType, alignment);
    if (!made) return false;
  }
  ScopedLock lockSrc(source), lockDst(*this);
  const int32 sd = source.GetColorDepth();
  // Palette sources always see a full table: missing entries read as black.
  uint32 fullTable[256];
  const uint32* table = source.m_Info.pColorTable;
  if (sd <= 8) {
    // A source of 1, 4 or 8 bits can address 2, 16 or 256 entries. If an 8-bit image has a table
    // of 16, entries 16 to 255 become zero, so any index read from a pixel stays inside the table.
    int32 need = 1 << sd;
    int32 have = table ? source.m_Info.nColorTableSize : 0;
    if (have < need) {
      std::memset(fullTable, 0, sizeof fullTable);
      if (table && have > 0) std::memcpy(fullTable, table, size_t(have) * 4);
      table = fullTable;
    }
  }
  TPixelConversion c;
  c.pSrc = source.Row(r.top) + (int64(r.left) * sd) / 8;
  c.srcDepth = sd;
  c.srcBytesPerPixel = sd / 8;
  // Rounded up to whole bytes, to match the skip in EndRow: 10 pixels of 1 bit take 2 bytes.
  int64 rowBytes = (int64(w) * sd + 7) / 8;
  // Covers both the padding and the columns outside the rectangle. With 300-byte lines and 10
  // columns of 24 bits, 30 bytes are read and 270 skipped.
  c.srcRowSkip = int32(source.GetLineSize() - rowBytes);
  c.pSrcColorTable = table;
  // A flipped copy starts at the last row and works upwards.
  c.pDst = flip && h > 0 ? Row(h - 1) : m_pBits;
  c.dstDepth = depth;
  c.dstBytesPerPixel = depth / 8;
  // Read from the image itself, since a reused or system image may have another alignment than the
  // one requested.
  c.dstRowSkip = GetLinePadding();
  c.nRows = h;
  c.nColumns = w;
  c.flipStep = flip ? 2 * GetLineSize() : 0;
  c.swap = source.GetColorType() != colorType;
  bool ok = ConvertPixels(c);
  // At equal depth 8-bit indices are copied unchanged, so the table that gives them meaning has to
  // come along.
  if (ok && sd == depth) CopyColorTable(source);
  return ok;
}

bool tq7POffscreen::CopyBits(const tq7POffscreen& source) {
  if (!m_pBits || !source.m_pBits) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  // The raw copy below is valid only when both images have the same layout, row padding included.
  // Table sizes must agree too, but the table's contents are not copied.
  bool same = m_Info.nWidth == source.m_Info.nWidth && m_Info.nHeight == source.m_Info.nHeight &&
              m_Info.ColorDepth == source.m_Info.ColorDepth &&
              m_Info.nColorTableSize == source.m_Info.nColorTableSize &&
              m_Info.nData == source.m_Info.nData;
  TQ7_ASSERT_TEXT(same,
                  "m_Info.nWidth == Screen.m_Info.nWidth && m_Info.nHeight == Screen.m_Info.nHeight "
                  "&& m_Info.ColorDepth == Screen.m_Info.ColorDepth && m_Info.nColorTableSize == "
                  "Screen.m_Info.nColorTableSize && m_Info.nData == Screen.m_Info.nData");
  if (!same) return false;
  ScopedLock l0(source), l1(*this);
  std::memcpy(m_pBits, source.m_pBits, size_t(int64(GetLineSize()) * m_Info.nHeight));
  return true;
}

// A buffer passed in must hold at least one full line, padding included. With null, a temporary
// one is allocated and freed here.
bool tq7POffscreen::FlipVertical(uint8* rowBuffer) {
  if (!m_pBits) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  const int32 stride = GetLineSize();
  uint8* buf = rowBuffer;
  if (!buf) {
    buf = static_cast<uint8*>(TQ7Alloc(uint32(stride)));
    if (!buf) return false;
  }
  ScopedLock lock(*this);
  // Swaps rows from the outside in. With 5 rows the pairs are 0 and 4, then 1 and 3, and the
  // middle row stays in place.
  for (int32 i = 0; i < m_Info.nHeight / 2; ++i) {
    uint8* a = Row(i);
    uint8* b = Row(m_Info.nHeight - 1 - i);
    std::memcpy(buf, a, size_t(stride));
    std::memcpy(a, b, size_t(stride));
    std::memcpy(b, buf, size_t(stride));
  }
  if (!rowBuffer) TQ7Free(buf);
  return true;
}

namespace {
// Positions of the four neighbours, clamped to the image.
struct Taps {
  int32 x0, x1, y0, y1, fx, fy;
  Taps(const tq7POffscreen& img, int32 x, int32 y) {
    int32 w = img.GetWidth(), h = img.GetHeight();
    // The low four bits are the fraction: x = 40 means pixel 2 and 8/16 of the way to pixel 3.
    x0 = x >> 4;
    y0 = y >> 4;
    fx = x & 15;
    fy = y & 15;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x0 > w - 1) x0 = w - 1;
    if (y0 > h - 1) y0 = h - 1;
    // On the last column both taps are the same pixel, so the fraction has no effect and nothing
    // outside is read.
    x1 = x0 + 1 < w ? x0 + 1 : x0;
    y1 = y0 + 1 < h ? y0 + 1 : y0;
  }
  inline uint32 Mix(uint32 p00, uint32 p10, uint32 p01, uint32 p11) const {
    // The weights add up to 16 * 16 = 256, hence the shift by 8. With 100 on the left, 200 on the
    // right, fx = 8 and fy = 0 the result is 38400 >> 8 = 150.
    return ((p00 * (16 - fy) + p01 * fy) * (16 - fx) + (p10 * (16 - fy) + p11 * fy) * fx) >> 8;
  }
};

uint32 SampleBytes(const tq7POffscreen& image, const uint8* bits, int32 x, int32 y, int32 stride,
                   int32 bpp, int32 channels) {
  Taps t(image, x, y);
  // stride counts bytes here, whereas Sample16 indexes 16-bit elements and so needs it in pixels.
  const uint8* r0 = bits + int64(t.y0) * stride;
  const uint8* r1 = bits + int64(t.y1) * stride;
  uint32 out = 0;
  for (int32 c = 0; c < channels; ++c) {
    out |= t.Mix(r0[t.x0 * bpp + c], r0[t.x1 * bpp + c], r1[t.x0 * bpp + c], r1[t.x1 * bpp + c])
           << (8 * c);
  }
  return out;
}

// Expands a 16-bit pixel's fields to 8 bits: shifts and widths per field.
template <int SH0, int W0, int SH1, int W1, int SH2, int W2>
uint16 Sample16(const tq7POffscreen& image, const uint16* bits, int32 x, int32 y, int32 stride,
                uint16 keep) {
  Taps t(image, x, y);
  uint16 p[4] = {bits[int64(t.y0) * stride + t.x0], bits[int64(t.y0) * stride + t.x1],
                 bits[int64(t.y1) * stride + t.x0], bits[int64(t.y1) * stride + t.x1]};
  auto field = [&](int32 sh, int32 w) {
    uint32 e[4];
    // Each field is moved to the top of a byte before mixing and cut back to its width afterwards,
    // so it cannot spill into its neighbours.
    for (int32 i = 0; i < 4; ++i) e[i] = ((p[i] >> sh) & ((1u << w) - 1)) << (8 - w);
    uint32 v = t.Mix(e[0], e[1], e[2], e[3]);
    return uint16((v >> (8 - w)) << sh);
  };
  // Bits in keep are not mixed but taken from the top left pixel.
  return uint16(field(SH0, W0) | field(SH1, W1) | field(SH2, W2) | (p[0] & keep));
}
}  // namespace

uint32 SampleBilinear32(const tq7POffscreen& image, const uint8* bits, int32 x, int32 y,
                        int32 stride, int32 bytesPerPixel) {
  const_cast<tq7POffscreen&>(image).Lock();
  uint32 v = SampleBytes(image, bits, x, y, stride, bytesPerPixel, 4);
  const_cast<tq7POffscreen&>(image).Unlock();
  return v;
}

uint32 SampleBilinear24(const tq7POffscreen& image, const uint8* bits, int32 x, int32 y,
                        int32 stride, int32 bytesPerPixel) {
  const_cast<tq7POffscreen&>(image).Lock();
  // There is no alpha in the pixel, so the result is marked opaque.
  uint32 v = SampleBytes(image, bits, x, y, stride, bytesPerPixel, 3) | 0xFF000000u;
  const_cast<tq7POffscreen&>(image).Unlock();
  return v;
}

uint16 SampleBilinear565(const tq7POffscreen& image, const uint16* bits, int32 x, int32 y,
                         int32 stride, int32) {
  // The three fields cover all 16 bits, so nothing is left to keep.
  return Sample16<0, 5, 5, 6, 11, 5>(image, bits, x, y, stride, 0);
}

uint16 SampleBilinear5551(const tq7POffscreen& image, const uint16* bits, int32 x, int32 y,
                          int32 stride, int32) {
  // The colour fields start at bit 1. Bit 0 is a single flag that cannot be averaged, so it is
  // kept from the top left pixel.
  return Sample16<1, 5, 6, 5, 11, 5>(image, bits, x, y, stride, 1);
}
