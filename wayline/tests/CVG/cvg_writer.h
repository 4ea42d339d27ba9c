// Test-side CVG writer: headers (old and current), plain, lite and zlib
// bodies, numbers in the body's coding, shapes, paths and paints.
#pragma once
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace cvgtest {

typedef std::vector<uint8_t> Bytes;

// Shape flag bits.
enum : uint16_t {
  kFillColor = 0, kFillBlack = 1, kFillNone = 2, kFillRef = 3,
  kDefFillRule = 1 << 2, kDefFillOpacity = 1 << 3,
  kStrokeColor = 0 << 4, kStrokeBlack = 1 << 4, kStrokeNone = 2 << 4, kStrokeRef = 3 << 4,
  kDefStrokeWidth = 1 << 6, kDefStrokeOpacity = 1 << 7, kDefCap = 1 << 8, kDefJoin = 1 << 9,
  // Every field of the paint block at its default.
  kAllDefaults = kDefFillRule | kDefFillOpacity | kDefStrokeWidth | kDefStrokeOpacity | kDefCap |
                 kDefJoin,
};

// Compact coding of a number (value x 100, 2 bytes when it fits 15 bits).
inline Bytes Compact(double value, bool forceLong = false) {
  long v = std::lround(value * 100.0);
  Bytes b;
  if (!forceLong && v >= -0x4000 && v < 0x4000) {
    unsigned u = unsigned(v) & 0x7FFF;
    b.push_back(uint8_t(0x80 | (u >> 8)));
    b.push_back(uint8_t(u));
  } else {
    if (v < -0x400000 || v >= 0x400000) throw std::range_error("compact number");
    unsigned u = unsigned(v) & 0x7FFFFF;
    b.push_back(uint8_t(u >> 16));
    b.push_back(uint8_t(u >> 8));
    b.push_back(uint8_t(u));
  }
  return b;
}

class Writer {
 public:
  // kind 0 plain, 1 lite, 2 zlib; oldHeader writes "Quiblo.cvg ver.1" (lite).
  explicit Writer(int kind, bool oldHeader = false) : m_kind(kind), m_old(oldHeader) {}

  int HeaderSize() const { return m_old ? 20 : 23; }
  // Offset in the image (header plus inflated body) of the next byte.
  uint32_t Offset() const { return uint32_t(HeaderSize() + m_body.size()); }
  Bytes& Body() { return m_body; }

  Writer& U8(unsigned v) { m_body.push_back(uint8_t(v)); return *this; }
  Writer& U16(unsigned v) { U8(v & 255); return U8((v >> 8) & 255); }
  Writer& U32(uint32_t v) { U16(v & 0xFFFF); return U16(v >> 16); }
  // Overwrites the u32 at body position at (a paint offset known later).
  Writer& Patch(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_body.at(at + i) = uint8_t(v >> (8 * i));
    return *this;
  }
  Writer& Raw(float f) { uint32_t u; std::memcpy(&u, &f, 4); return U32(u); }
  Writer& Num(double v) {
    if (m_kind == 0) return Raw(float(v));
    Bytes b = Compact(v);
    m_body.insert(m_body.end(), b.begin(), b.end());
    return *this;
  }
  Writer& Nums(std::initializer_list<double> vs) { for (double v : vs) Num(v); return *this; }

  Writer& Size(double w, double h) { return Num(w).Num(h); }
  Writer& Op(unsigned code) { return U8(code); }
  Writer& Eof() { return U8(31); }

  // Shapes with every paint field at its default except the kinds.
  Writer& Rect(uint16_t flags, double x, double y, double w, double h) {
    return Op(21).U16(flags).Nums({x, y, w, h});
  }
  Writer& Circle(uint16_t flags, double cx, double cy, double r) {
    return Op(22).U16(flags).Nums({cx, cy, r});
  }
  Writer& Ellipse(uint16_t flags, double cx, double cy, double rx, double ry) {
    return Op(23).U16(flags).Nums({cx, cy, rx, ry});
  }
  Writer& Line(uint16_t flags, double x1, double y1, double x2, double y2) {
    return Op(24).U16(flags).Nums({x1, y1, x2, y2});
  }
  Writer& Poly(unsigned code, uint16_t flags, const std::vector<std::pair<float, float>>& pts) {
    Op(code).U16(flags).U32(uint32_t(pts.size()));
    for (auto& p : pts) Raw(p.first).Raw(p.second);
    return *this;
  }
  // Path: flags then sub-commands; end with PathEnd().
  Writer& Path(uint16_t flags) { return Op(30).U16(flags); }
  Writer& PathEnd() { return U8(20); }
  Writer& Count(int n) { return Num(double(n)); }

  Writer& Solid(uint32_t colour, double opacity) { return Op(29).U32(colour).Num(opacity); }
  struct Stop { double offset; uint32_t colour; double opacity; };
  // A gradient definition (27 linear: 4 geometry numbers, 28 radial: 3).
  Writer& Gradient(unsigned code, unsigned units, std::initializer_list<double> geometry,
                   const std::vector<Stop>& stops, const Bytes& transforms = Bytes(),
                   unsigned transformCount = 0) {
    Op(code).U16(transformCount ? 1 : 0).U8(units).Nums(geometry);
    U8(transformCount);
    m_body.insert(m_body.end(), transforms.begin(), transforms.end());
    U8(unsigned(stops.size()));
    for (auto& s : stops) Num(s.offset).U32(s.colour).Num(s.opacity);
    return *this;
  }

  Bytes Header(uint32_t second = 0) const {
    Bytes h;
    auto u32 = [&h](uint32_t v) { for (int i = 0; i < 4; ++i) h.push_back(uint8_t(v >> (8 * i))); };
    std::string magic = m_old ? "Quiblo.cvg ver.1" : "Quiblo.cvg";
    u32(uint32_t(magic.size()));
    h.insert(h.end(), magic.begin(), magic.end());
    if (!m_old) {
      u32(2);
      u32(second);
      h.push_back(uint8_t(m_kind));
    }
    return h;
  }

  // The stored file.
  Bytes File() const {
    Bytes f = Header();
    if (m_kind != 2) {
      f.insert(f.end(), m_body.begin(), m_body.end());
      return f;
    }
    uLongf packedSize = compressBound(m_body.size());
    Bytes packed(packedSize);
    if (compress(packed.data(), &packedSize, m_body.data(), m_body.size()) != Z_OK)
      throw std::runtime_error("compress");
    packed.resize(packedSize);
    uint32_t n = uint32_t(m_body.size());
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(n >> (8 * i)));
    f.insert(f.end(), packed.begin(), packed.end());
    return f;
  }
  // The image as the renderer holds it: header plus inflated body.
  Bytes Image() const {
    Bytes f = Header();
    f.insert(f.end(), m_body.begin(), m_body.end());
    return f;
  }

 private:
  int m_kind;
  bool m_old;
  Bytes m_body;
};

}  // namespace cvgtest
