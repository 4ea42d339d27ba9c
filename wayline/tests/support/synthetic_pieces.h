// A synthetic icon set for the guidance pictures: pieces of chosen natural
// sizes, each drawn at whatever size the icon service asks for, either as an
// opaque block of one colour or as a shape (a colour for every point of the
// piece in its natural pixels; transparent white outside the shape).
// Installed as the icon service's database loader for the object's lifetime.
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Icon/IconService.h"

namespace guidance_test {

class SyntheticPieces : public tq7Api::Icon::ILoader {
 public:
  // Colour bytes red, green, blue, alpha packed high to low at a point of the
  // piece given in its natural pixels.
  typedef std::function<uint32(float x, float y)> Shape;
  struct Piece {
    tq7Api::TSize size;
    uint32 rgba;  // colour bytes red, green, blue, alpha packed high to low
    Shape shape;  // when set, takes the place of the one colour
  };
  explicit SyntheticPieces(tq7Api::Icon::Service& service) : service(service) { service.SetLoader(0, this); }
  ~SyntheticPieces() override { service.SetLoader(0, nullptr); }

  void Add(uint32 id, int32 w, int32 h, uint32 rgba = 0xFFFFFFFFu) { pieces[id] = Piece{{w, h}, rgba, nullptr}; }
  void AddShape(uint32 id, int32 w, int32 h, Shape shape) { pieces[id] = Piece{{w, h}, 0, std::move(shape)}; }

  int32 Load(tq7POffscreen& image, const tq7Api::BaseIconImpl& icon) override {
    auto it = pieces.find(icon.GetIndex());
    if (it == pieces.end() || !image.GetBits()) return -1;
    ++loads[icon.GetIndex()];
    order.push_back(icon.GetIndex());
    const Piece& piece = it->second;
    const float fx = float(piece.size.width) / float(image.GetWidth());
    const float fy = float(piece.size.height) / float(image.GetHeight());
    for (int32 y = 0; y < image.GetHeight(); ++y) {
      uint8* p = image.GetBits() + int64(y) * image.GetLineSize();
      for (int32 x = 0; x < image.GetWidth(); ++x, p += 4) {
        const uint32 c = piece.shape ? piece.shape((float(x) + 0.5f) * fx, (float(y) + 0.5f) * fy) : piece.rgba;
        p[0] = uint8(c >> 24);
        p[1] = uint8(c >> 16);
        p[2] = uint8(c >> 8);
        p[3] = uint8(c);
      }
    }
    return 0;
  }
  int32 GetSize(tq7Api::TSize& size, const tq7Api::IIcon& icon) override {
    auto it = pieces.find(icon.GetIndex());
    if (it == pieces.end()) return -1;
    size = it->second.size;
    return 0;
  }

  tq7Api::Icon::Service& service;
  std::map<uint32, Piece> pieces;
  std::map<uint32, int> loads;
  std::vector<uint32> order;  // pieces in the order they were first drawn at a size
};

// A 32-bit client bitmap (bytes blue, green, red, alpha).
class Bitmap32 : public tq7Api::IBitmap {
 public:
  Bitmap32(int32 w, int32 h, uint8 fill = 0x5A) : w(w), h(h), bytes(size_t(w) * h * 4, fill) {}
  int32 GetWidth() const override { return w; }
  int32 GetHeight() const override { return h; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return w * 4; }
  void* GetBits() override { return bytes.empty() ? nullptr : bytes.data(); }
  // The pixel as 0xAARRGGBB.
  uint32 At(int32 x, int32 y) const {
    const uint8* p = &bytes[(size_t(y) * w + x) * 4];
    return uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
  }
  int32 w, h;
  std::vector<uint8> bytes;
};

}  // namespace guidance_test
