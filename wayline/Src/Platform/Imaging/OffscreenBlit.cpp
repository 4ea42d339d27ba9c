// Rectangle copies with a colour key, alpha blending, stretching at three
// qualities, colour replacement, tinting and colourising.
#include <cmath>
#include <cstring>

#include "Platform/Imaging/Offscreen.h"
#include "Platform/System.h"

namespace {
// Draws into and recolours the pixels of an image, working row by row on raw bytes. Blit, Blit32
// and ReplaceColor first cut their rectangles with the clip helpers and return false when nothing
// remains, while Stretch clips only the destination and clamps each sample position instead. Pixel
// loops run under a ScopedLock on the images they touch, and a blit or stretch raises an error for
// a depth pair it cannot handle before any pixel is written. Colour arguments carry red in the low
// byte, so they are reordered for direct-colour images of type clrTypeBGR. Wherever 16-bit
// channels are mixed, they pass through Expand565 and a matching repack.
const wchar kFile[] = u"Platform/Offscreen";

// Exchanges bytes 0 and 2 and leaves bytes 1 and 3 alone: 0x11223344 becomes 0x11443322.
inline uint32 Swap02(uint32 v) { return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF); }
// Exchanges the two 5-bit end fields of a 5-6-5 pixel and keeps the 6-bit middle one: 0xF800
// becomes 0x001F.
inline uint16 Swap16(uint16 v) { return uint16((v & 0x07E0) | (v >> 11) | ((v & 0x1F) << 11)); }
// Assembling the value byte by byte gives the same result on any byte order and needs no alignment
// of p.
inline uint32 Load32(const uint8* p) {
  return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}
inline uint32 Load24(const uint8* p) { return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16); }
inline void Store32(uint8* p, uint32 v) {
  p[0] = uint8(v);
  p[1] = uint8(v >> 8);
  p[2] = uint8(v >> 16);
  p[3] = uint8(v >> 24);
}
// Writes exactly three bytes, so on a 32-bit pixel the fourth byte keeps its old value.
inline void Store24(uint8* p, uint32 v) {
  p[0] = uint8(v);
  p[1] = uint8(v >> 8);
  p[2] = uint8(v >> 16);
}

// Clips a destination rectangle against the image (moving the source corner
// with it); false when nothing is left.
bool ClipDestination(int32& x, int32& w, int32& sx, int32 limit) {
  if (w <= 0) return false;
  // The part left of the image is dropped and the source start moves by the same distance. With x
  // = -3, w = 10 and sx = 0 the result is x = 0, w = 7, sx = 3.
  if (x < 0) {
    w += x;
    if (w <= 0) return false;
    sx -= x;
    x = 0;
  }
  if (x >= limit) return false;
  if (x + w > limit) w = limit - x;
  return true;
}

// Keeps the source rectangle inside the source image, shrinking the
// destination with it.
bool ClipSource(int32& x, int32& w, int32& sx, int32 limit) {
  // Here the destination moves instead: sx = -2, w = 5 and x = 10 become sx = 0, w = 3, x = 12.
  // The right edge x + w does not grow, so a destination that was already clipped stays inside its
  // image.
  if (sx < 0) {
    w += sx;
    x -= sx;
    sx = 0;
  }
  // A source start beyond the limit makes w negative, which the final test reports as nothing
  // left.
  if (sx + w > limit) w = limit - sx;
  return w > 0;
}

inline int32 Clamp(int32 v, int32 lo, int32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The cubic B-spline weights of a fraction t.
inline void SplineWeights(double t, double w[4]) {
  // The weights belong to the samples at offsets -1, 0, 1 and 2 and add up to one. At t = 0 they
  // are 1/6, 4/6, 1/6 and 0, so even a sample exactly on a pixel is smoothed with its neighbours.
  double t2 = t * t, t3 = t2 * t;
  w[0] = (1 - t) * (1 - t) * (1 - t) / 6;
  w[1] = (3 * t3 - 6 * t2 + 4) / 6;
  w[2] = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6;
  w[3] = t3 / 6;
}

// 16-bit pixel fields widened to 8 bits, in bit order (bits 0-4, 5-10, 11-15).
inline void Expand565(uint16 v, uint32 c[3]) {
  // The low bits are filled with zeros, so a full 5-bit field gives 248 and a full 6-bit field
  // gives 252, not 255. Colorize relies on these maxima.
  c[0] = uint32(v & 0x1F) << 3;
  c[1] = uint32((v >> 5) & 0x3F) << 2;
  c[2] = uint32(v >> 11) << 3;
}
inline uint16 Pack565(uint32 c0, uint32 c1, uint32 c2) {
  // Keeps the top 5, 6 and 5 bits of the fields. Inputs must not exceed 255, since a larger c0
  // would spill into the middle field.
  return uint16(((c2 << 8) & 0xF800) | ((c1 << 3) & 0x07E0) | (c0 >> 3));
}
}  // namespace

// Mode 0 copies every pixel and mode 1 skips those equal to the source's transparent colour.
// Another mode writes nothing but still returns true once the clipping and depth checks have
// passed.
bool tq7POffscreen::Blit(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
                         int32 sourceX, int32 sourceY, int32 mode) {
  if (!m_pBits || !source.m_pBits) return false;
  // The destination is clipped first because that step can move the source start, which ClipSource
  // then tests. Each call handles one axis.
  if (!ClipDestination(x, width, sourceX, m_Info.nWidth) ||
      !ClipDestination(y, height, sourceY, m_Info.nHeight) ||
      !ClipSource(x, width, sourceX, source.m_Info.nWidth) ||
      !ClipSource(y, height, sourceY, source.m_Info.nHeight)) {
    return false;
  }
  const int32 dd = m_Info.ColorDepth, sd = source.m_Info.ColorDepth;
  // 8-bit and 16-bit images pair only with their own depth, while 24 and 32 bits mix freely. No
  // palette translation takes place: 8-bit indices are copied as they are.
  bool pairOk = (dd == 8 && sd == 8) || (dd == 16 && sd == 16) ||
                ((dd == 24 || dd == 32) && (sd == 24 || sd == 32));
  if (!pairOk) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  if (mode != 0 && mode != 1) return true;
  const bool keyed = mode == 1;
  // The key is compared with the pixel as the source stores it, before any channel swap, so it
  // must be in the source's own format and order.
  const uint32 key = source.m_TransparentColor;
  const bool swap = GetColorType() != source.GetColorType();
  ScopedLock l0(source), l1(*this);
  for (int32 j = 0; j < height; ++j) {
    const uint8* s = source.Row(sourceY + j);
    uint8* d = Row(y + j);
    if (dd == 8) {
      s += sourceX;
      d += x;
      if (!keyed) {
        // memmove allows the two spans to overlap when an image is copied within one of its own
        // rows.
        std::memmove(d, s, size_t(width));
      } else {
        const uint8 k = uint8(key);
        for (int32 i = 0; i < width; ++i) {
          if (s[i] != k) d[i] = s[i];
        }
      }
    } else if (dd == 16) {
      s += sourceX * 2;
      d += x * 2;
      if (!keyed && !swap) {
        std::memmove(d, s, size_t(width) * 2);
      } else {
        const uint16 k = uint16(key);
        for (int32 i = 0; i < width; ++i) {
          uint16 v = TQ7LoadPixel16(s + i * 2);
          if (keyed && v == k) continue;
          TQ7StorePixel16(d + i * 2, swap ? Swap16(v) : v);
        }
      }
    } else if (dd == 32 && sd == 32) {
      s += sourceX * 4;
      d += x * 4;
      if (!keyed && !swap) {
        std::memmove(d, s, size_t(width) * 4);
      } else {
        for (int32 i = 0; i < width; ++i) {
          uint32 v = Load32(s + i * 4);
          // Between two 32-bit images the key covers all four bytes, so a pixel with the same
          // colour but another fourth byte is still copied.
          if (keyed && v == key) continue;
          Store32(d + i * 4, swap ? Swap02(v) : v);
        }
      }
    } else {
      const int32 sb = sd / 8, db = dd / 8;
      s += sourceX * sb;
      d += x * db;
      for (int32 i = 0; i < width; ++i, s += sb, d += db) {
        // At least one side has 24 bits here. Only three bytes are read and written, so a 32-bit
        // destination keeps its fourth byte, and the value compared with the key has zero in its
        // top byte.
        uint32 v = Load24(s);
        if (keyed && v == key) continue;
        Store24(d, swap ? Swap02(v) : v);
      }
    }
  }
  return true;
}

bool tq7POffscreen::Blit32(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
                           int32 sourceX, int32 sourceY, float opacity) {
  if (!m_pBits || !source.m_pBits) return false;
  const int32 dd = m_Info.ColorDepth;
  // The source must have 32 bits because its fourth byte supplies the alpha of each pixel.
  if (source.m_Info.ColorDepth != 32 || (dd != 16 && dd != 24 && dd != 32)) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  if (!ClipDestination(x, width, sourceX, m_Info.nWidth) ||
      !ClipDestination(y, height, sourceY, m_Info.nHeight) ||
      !ClipSource(x, width, sourceX, source.m_Info.nWidth) ||
      !ClipSource(y, height, sourceY, source.m_Info.nHeight)) {
    return false;
  }
  // An opacity outside [0, 1] would make the weights negative.
  if (!(opacity > 0)) opacity = 0;
  if (opacity > 1) opacity = 1;
  // Opacity becomes a factor from 0 to 256. At 0.5 it is 128, so a source alpha of 255 gives a =
  // 127, and a channel of 200 over 100 becomes (127 * 200 + 129 * 100) >> 8 = 149.
  const int32 scale = int32(opacity * 256);
  ScopedLock l0(source), l1(*this);
  for (int32 j = 0; j < height; ++j) {
    const uint8* s = source.Row(sourceY + j) + sourceX * 4;
    uint8* d = Row(y + j);
    if (dd == 16) {
      d += x * 2;
      for (int32 i = 0; i < width; ++i, s += 4, d += 2) {
        int32 a = (s[3] * scale) >> 8;
        // The source is cut to 5-6-5 precision before mixing, so blending a colour over its own
        // 16-bit equivalent leaves the pixel unchanged at any weight.
        uint32 sc[3] = {uint32(s[0] >> 3) << 3, uint32(s[1] >> 2) << 2, uint32(s[2] >> 3) << 3};
        uint32 dc[3];
        Expand565(TQ7LoadPixel16(d), dc);
        for (int32 c = 0; c < 3; ++c) dc[c] = (dc[c] * uint32(256 - a) + sc[c] * uint32(a)) >> 8;
        TQ7StorePixel16(d, Pack565(dc[0], dc[1], dc[2]));
      }
    } else {
      const int32 db = dd / 8;
      d += x * db;
      for (int32 i = 0; i < width; ++i, s += 4, d += db) {
        int32 a = (s[3] * scale) >> 8;
        // Skipping zero weight keeps the destination exactly as it was, including a fourth byte of
        // zero that the alpha line below would otherwise treat as empty.
        if (a == 0) continue;
        for (int32 c = 0; c < 3; ++c) d[c] = uint8((a * s[c] + (256 - a) * d[c]) >> 8);
        // A destination with zero alpha takes the weight itself as its new alpha. Otherwise the
        // old and the source alpha are mixed like a colour channel.
        if (db == 4) d[3] = d[3] == 0 ? uint8(a) : uint8((d[3] * (256 - a) + a * s[3]) >> 8);
      }
    }
  }
  return true;
}

bool tq7POffscreen::ReplaceColor(int32 x, int32 y, int32 width, int32 height, uint32 fromColor,
                                 uint32 toColor, bool ignoreAlpha) {
  if (!m_pBits) return false;
  // There is no source rectangle, so the start that ClipDestination adjusts is thrown away.
  int32 unused = 0;
  if (!ClipDestination(x, width, unused, m_Info.nWidth) ||
      !ClipDestination(y, height, unused, m_Info.nHeight)) {
    return false;
  }
  const int32 depth = m_Info.ColorDepth;
  const bool bgr = GetColorType() == clrTypeBGR;
  if (depth == 8) {
    // Both colours must have an index in the table, since a negative index for either one ends the
    // call before any pixel changes.
    int32 from = GetColorIndex(fromColor, true), to = GetColorIndex(toColor, true);
    if (from < 0 || to < 0) return false;
    ScopedLock lock(*this);
    for (int32 j = 0; j < height; ++j) {
      uint8* d = Row(y + j) + x;
      for (int32 i = 0; i < width; ++i) {
        if (d[i] == uint8(from)) d[i] = uint8(to);
      }
    }
    return true;
  }
  if (depth == 16) {
    // Packing drops the low 3, 2 and 3 bits, so every colour that shares the remaining bits with
    // fromColor is replaced. Pure red, 0x0000FF, packs to 0xF800 in a BGR image and to 0x001F in
    // an RGB one.
    auto pack = [bgr](uint32 c) {
      uint32 r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      return bgr ? uint16((b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11))
                 : uint16((r >> 3) | ((g >> 2) << 5) | ((b >> 3) << 11));
    };
    const uint16 from = pack(fromColor), to = pack(toColor);
    ScopedLock lock(*this);
    for (int32 j = 0; j < height; ++j) {
      uint8* d = Row(y + j) + x * 2;
      for (int32 i = 0; i < width; ++i) {
        if (TQ7LoadPixel16(d + i * 2) == from) TQ7StorePixel16(d + i * 2, to);
      }
    }
    return true;
  }
  if (depth != 24 && depth != 32) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  uint32 from = bgr ? Swap02(fromColor) : fromColor, to = bgr ? Swap02(toColor) : toColor;
  const int32 bpp = depth / 8;
  ScopedLock lock(*this);
  for (int32 j = 0; j < height; ++j) {
    uint8* d = Row(y + j) + x * bpp;
    for (int32 i = 0; i < width; ++i, d += bpp) {
      if (depth == 32 && !ignoreAlpha) {
        // With alpha taking part, all four bytes must match and all four are replaced.
        if (Load32(d) == from) Store32(d, to);
      } else if (Load24(d) == (from & 0xFFFFFF)) {
        Store24(d, to);
      }
    }
  }
  return true;
}

bool tq7POffscreen::Stretch(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
                            int32 sourceX, int32 sourceY, int32 sourceWidth, int32 sourceHeight,
                            int32 quality) {
  if (!m_pBits || !source.m_pBits) return false;
  // Colour type and row alignment must both agree, which is why no channel swap appears in the
  // loops below.
  if (m_Info.nData != source.m_Info.nData) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  if (width <= 0 || height <= 0) return false;
  // The ratios are taken from the full rectangles before clipping, so cutting off part of the
  // destination does not change the scale.
  const float sx = float(sourceWidth) / float(width), sy = float(sourceHeight) / float(height);
  if (x < 0) {
    // The source offset has to be computed before width shrinks. With x = -10, width = 100 and
    // sourceWidth = 50 the source start moves by 5 and width becomes 90. The 64-bit product avoids
    // overflow.
    sourceX += int32(int64(-x) * sourceWidth / width);
    width += x;
    x = 0;
  }
  if (y < 0) {
    sourceY += int32(int64(-y) * sourceHeight / height);
    height += y;
    y = 0;
  }
  if (width <= 0 || height <= 0 || x >= m_Info.nWidth || y >= m_Info.nHeight) return false;
  if (x + width > m_Info.nWidth) width = m_Info.nWidth - x;
  if (y + height > m_Info.nHeight) height = m_Info.nHeight - y;
  const int32 dd = m_Info.ColorDepth, sd = source.m_Info.ColorDepth;
  bool pairOk = (dd == 8 && sd == 8) || (dd == 16 && sd == 16) ||
                ((dd == 24 || dd == 32) && (sd == 24 || sd == 32));
  if (!pairOk || quality < 0 || quality > 2) {
    TQ7_RAISE(9, 0, kFile);
    return false;
  }
  const int32 sw = source.m_Info.nWidth, sh = source.m_Info.nHeight;
  const int32 sb = sd == 16 ? 2 : sd / 8, db = dd == 16 ? 2 : dd / 8;
  // The fourth byte is carried only between two 32-bit images.
  const int32 channels = (dd == 32 && sd == 32) ? 4 : 3;
  const uint32* palette = source.m_Info.pColorTable;
  const bool bgr = GetColorType() == clrTypeBGR;
  // Restores red, green and blue from the stored channel order and looks the colour up in the
  // destination's table. A failed lookup falls back to index 0.
  auto nearest8 = [&](double c0, double c1, double c2) {
    int32 r = int32(bgr ? c2 : c0), g = int32(c1), b = int32(bgr ? c0 : c2);
    int32 idx = GetNearestColorIndex(r, g, b);
    return uint8(idx < 0 ? 0 : idx);
  };
  ScopedLock l0(source), l1(*this);
  if (quality == 0) {
    for (int32 j = 0; j < height; ++j) {
      // The position is truncated, so at double size (sy = 0.5) rows 2 and 3 both read source row
      // 1. Clamping repeats the edge pixels when the source rectangle reaches outside its image.
      int32 syi = Clamp(int32(float(sourceY) + float(j) * sy), 0, sh - 1);
      const uint8* srow = source.Row(syi);
      uint8* d = Row(y + j) + x * db;
      for (int32 i = 0; i < width; ++i, d += db) {
        int32 sxi = Clamp(int32(float(sourceX) + float(i) * sx), 0, sw - 1);
        const uint8* s = srow + sxi * sb;
        if (dd == 8) {
          *d = *s;
        } else if (dd == 16) {
          d[0] = s[0];
          d[1] = s[1];
        } else {
          for (int32 c = 0; c < channels; ++c) d[c] = s[c];
        }
      }
    }
    return true;
  }
  if (quality == 1 && dd != 8) {
    // Positions are 16.16 fixed point. At sx = 0.5 the step is 32768, so column 3 with sourceX = 0
    // lies at 98304: pixel 1 with a fraction of one half.
    const int32 stepX = int32(sx * 65536), stepY = int32(sy * 65536);
    for (int32 j = 0; j < height; ++j) {
      int64 py = (int64(sourceY) << 16) + int64(j) * stepY;
      // On the last row both taps are the same row, so nothing is read past the image and the
      // fraction has no effect.
      int32 y0 = Clamp(int32(py >> 16), 0, sh - 1), y1 = y0 + 1 < sh ? y0 + 1 : y0;
      uint64 fy = uint64(py & 0xFFFF);
      const uint8* r0 = source.Row(y0);
      const uint8* r1 = source.Row(y1);
      uint8* d = Row(y + j) + x * db;
      for (int32 i = 0; i < width; ++i, d += db) {
        int64 px = (int64(sourceX) << 16) + int64(i) * stepX;
        int32 x0 = Clamp(int32(px >> 16), 0, sw - 1), x1 = x0 + 1 < sw ? x0 + 1 : x0;
        uint64 fx = uint64(px & 0xFFFF);
        // Blends vertically at the left and right column, then horizontally between the two. The
        // arguments run top left, top right, bottom left, bottom right. Each pair of weights adds
        // up to 65536, so the result never exceeds the largest input.
        auto mix = [&](uint32 p00, uint32 p10, uint32 p01, uint32 p11) {
          uint64 left = (p00 * (65536 - fy) + p01 * fy) >> 16;
          uint64 right = (p10 * (65536 - fy) + p11 * fy) >> 16;
          return uint32((left * (65536 - fx) + right * fx) >> 16);
        };
        if (dd == 16) {
          uint32 a[3], b[3], c[3], e[3];
          Expand565(TQ7LoadPixel16(r0 + x0 * 2), a);
          Expand565(TQ7LoadPixel16(r0 + x1 * 2), b);
          Expand565(TQ7LoadPixel16(r1 + x0 * 2), c);
          Expand565(TQ7LoadPixel16(r1 + x1 * 2), e);
          TQ7StorePixel16(d, Pack565(mix(a[0], b[0], c[0], e[0]), mix(a[1], b[1], c[1], e[1]),
                                     mix(a[2], b[2], c[2], e[2])));
        } else {
          for (int32 ch = 0; ch < channels; ++ch) {
            d[ch] = uint8(mix(r0[x0 * sb + ch], r0[x1 * sb + ch], r1[x0 * sb + ch], r1[x1 * sb + ch]));
          }
        }
      }
    }
    return true;
  }
  if (quality == 1) {
    // 8 bits: the palette colours are mixed in floating point.
    for (int32 j = 0; j < height; ++j) {
      float fyPos = float(sourceY) + float(j) * sy;
      int32 y0 = Clamp(int32(fyPos), 0, sh - 1), y1 = y0 + 1 < sh ? y0 + 1 : y0;
      double fy = double(fyPos) - std::floor(double(fyPos));
      uint8* d = Row(y + j) + x;
      for (int32 i = 0; i < width; ++i) {
        float fxPos = float(sourceX) + float(i) * sx;
        int32 x0 = Clamp(int32(fxPos), 0, sw - 1), x1 = x0 + 1 < sw ? x0 + 1 : x0;
        double fx = double(fxPos) - std::floor(double(fxPos));
        // Indices cannot be averaged, because neighbouring numbers may be unrelated colours. The
        // four table entries are mixed instead and the result is matched back to an index.
        uint32 e[4] = {palette[source.Row(y0)[x0]], palette[source.Row(y0)[x1]],
                       palette[source.Row(y1)[x0]], palette[source.Row(y1)[x1]]};
        double c[3];
        for (int32 ch = 0; ch < 3; ++ch) {
          double p00 = (e[0] >> (8 * ch)) & 0xFF, p10 = (e[1] >> (8 * ch)) & 0xFF;
          double p01 = (e[2] >> (8 * ch)) & 0xFF, p11 = (e[3] >> (8 * ch)) & 0xFF;
          c[ch] = (p00 * (1 - fy) + p01 * fy) * (1 - fx) + (p10 * (1 - fy) + p11 * fy) * fx;
        }
        d[i] = nearest8(c[0], c[1], c[2]);
      }
    }
    return true;
  }
  // Cubic B-spline.
  for (int32 j = 0; j < height; ++j) {
    float fyPos = float(sourceY) + float(j) * sy;
    // floor rather than a plain cast keeps the fraction between 0 and 1 for negative positions
    // too, as SplineWeights expects.
    int32 yi = int32(std::floor(fyPos));
    double wy[4];
    SplineWeights(double(fyPos) - yi, wy);
    const uint8* rows[4];
    // The four rows start one above the sample. Rows outside the image repeat its edge, so the
    // weights still add up to one there.
    for (int32 k = 0; k < 4; ++k) rows[k] = source.Row(Clamp(yi - 1 + k, 0, sh - 1));
    uint8* d = Row(y + j) + x * db;
    for (int32 i = 0; i < width; ++i, d += db) {
      float fxPos = float(sourceX) + float(i) * sx;
      int32 xi = int32(std::floor(fxPos));
      double wx[4];
      SplineWeights(double(fxPos) - xi, wx);
      int32 cols[4];
      for (int32 k = 0; k < 4; ++k) cols[k] = Clamp(xi - 1 + k, 0, sw - 1);
      double sum[4] = {0, 0, 0, 0};
      for (int32 ky = 0; ky < 4; ++ky) {
        for (int32 kx = 0; kx < 4; ++kx) {
          double w = wy[ky] * wx[kx];
          uint32 c[4];
          if (sd == 8) {
            uint32 e = palette[rows[ky][cols[kx]]];
            c[0] = e & 0xFF;
            c[1] = (e >> 8) & 0xFF;
            c[2] = (e >> 16) & 0xFF;
            c[3] = 0;
          } else if (sd == 16) {
            Expand565(TQ7LoadPixel16(rows[ky] + cols[kx] * 2), c);
            c[3] = 0;
          } else {
            const uint8* s = rows[ky] + cols[kx] * sb;
            c[0] = s[0];
            c[1] = s[1];
            c[2] = s[2];
            c[3] = sb == 4 ? s[3] : 0;
          }
          for (int32 ch = 0; ch < 4; ++ch) sum[ch] += w * c[ch];
        }
      }
      uint32 v[4];
      // Clamping keeps the truncated sums inside a byte before they are packed or looked up.
      for (int32 ch = 0; ch < 4; ++ch) v[ch] = uint32(Clamp(int32(sum[ch]), 0, 255));
      if (dd == 8) {
        *d = nearest8(v[0], v[1], v[2]);
      } else if (dd == 16) {
        TQ7StorePixel16(d, Pack565(v[0], v[1], v[2]));
      } else {
        for (int32 ch = 0; ch < channels; ++ch) d[ch] = uint8(v[ch]);
      }
    }
  }
  return true;
}

// Replaces each pixel by its grey average mixed with the colour. An amount of 0 therefore gives a
// plain grey image, not the original one, and 1 gives the solid colour. The fourth byte is not
// touched.
void tq7POffscreen::Tint(uint32 color, float amount) {
  const int32 depth = m_Info.ColorDepth;
  if ((depth != 24 && depth != 32) || !m_pBits) return;
  if (!(amount > 0)) amount = 0;
  if (amount > 1) amount = 1;
  if (GetColorType() == clrTypeBGR) color = Swap02(color);
  // Dividing by three here lets the loop multiply the plain channel sum. With amount 0.5, k is
  // 10923; a pixel of 30, 60, 90 and a colour channel of 200 give (180 * 10923 + 6553600 + 32768)
  // >> 16 = 130.
  const int64 k = std::llround((1.0 - amount) * 65536.0 / 3.0);
  int64 t[3];
  for (int32 c = 0; c < 3; ++c) t[c] = std::llround(double((color >> (8 * c)) & 0xFF) * amount * 65536.0);
  const int32 bpp = depth / 8;
  ScopedLock lock(*this);
  for (int32 j = 0; j < m_Info.nHeight; ++j) {
    uint8* d = Row(j);
    for (int32 i = 0; i < m_Info.nWidth; ++i, d += bpp) {
      int64 s = d[0] + d[1] + d[2];
      for (int32 c = 0; c < 3; ++c) d[c] = uint8((s * k + t[c] + 0x8000) >> 16);
    }
  }
}

// Finds the brightest channel value in the whole image, then uses that one channel as the
// intensity with which every pixel is painted in the given colour. The other two channels of a
// pixel are ignored.
bool tq7POffscreen::Colorize(uint32 color) {
  const int32 depth = m_Info.ColorDepth;
  if ((depth != 16 && depth != 24 && depth != 32) || !m_pBits) return false;
  ScopedLock lock(*this);
  const int32 bpp = depth / 8;
  // The scan can stop at the largest value a channel can reach, which is 252 for the widened 6-bit
  // field.
  const uint32 top = depth == 16 ? 252 : 255;
  uint32 m = 0;
  int32 channel = 0;
  for (int32 j = 0; j < m_Info.nHeight && m < top; ++j) {
    const uint8* s = Row(j);
    for (int32 i = 0; i < m_Info.nWidth && m < top; ++i, s += bpp) {
      uint32 c[3];
      if (depth == 16) {
        Expand565(TQ7LoadPixel16(s), c);
      } else {
        c[0] = s[0];
        c[1] = s[1];
        c[2] = s[2];
      }
      for (int32 ch = 0; ch < 3; ++ch) {
        if (c[ch] > m) {
          m = c[ch];
          channel = ch;
        }
      }
    }
  }
  // An all-black image is left as it is, which also keeps zero out of the division below.
  if (m == 0) return true;
  const bool bgr = GetColorType() == clrTypeBGR;
  // The colour's channels in the order the pixel keeps them.
  uint32 cc[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  if (bgr) std::swap(cc[0], cc[2]);
  for (int32 j = 0; j < m_Info.nHeight; ++j) {
    uint8* d = Row(j);
    for (int32 i = 0; i < m_Info.nWidth; ++i, d += bpp) {
      uint32 c[3];
      if (depth == 16) {
        Expand565(TQ7LoadPixel16(d), c);
      } else {
        c[0] = d[0];
        c[1] = d[1];
        c[2] = d[2];
      }
      // The intensity is scaled so that m becomes 1024. With m = 200 and a channel of 100, t is
      // 512 and a colour channel of 255 becomes 127. No pixel exceeds m, so t stays within 1024
      // and the results fit a byte.
      uint32 t = (c[channel] << 10) / m;
      uint32 v[3] = {(t * cc[0]) >> 10, (t * cc[1]) >> 10, (t * cc[2]) >> 10};
      if (depth == 16) {
        TQ7StorePixel16(d, uint16(((v[2] >> 3) << 11) | ((v[1] >> 2) << 5) | (v[0] >> 3)));
      } else {
        d[0] = uint8(v[0]);
        d[1] = uint8(v[1]);
        d[2] = uint8(v[2]);
      }
    }
  }
  return true;
}
