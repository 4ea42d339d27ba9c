// A synthetic icon set for the guidance pictures: pieces of chosen natural
// sizes, each drawn as an opaque white block (or an outline of a chosen
// colour) at whatever size the icon service asks for. Installed as the icon
// service's database loader for the object's lifetime.
#pragma once
#include <cstring>
#include <map>
#include <vector>

#include "Icon/IconService.h"

namespace guidance_test {

class SyntheticPieces : public tq7Api::Icon::ILoader {
 public:
  struct Piece {
    tq7Api::TSize size;
    uint32 rgba;  // colour bytes red, green, blue, alpha packed high to low
  };
  explicit SyntheticPieces(tq7Api::Icon::Service& service) : service(service) { service.SetLoader(0, this); }
  ~SyntheticPieces() override { service.SetLoader(0, nullptr); }

  void Add(uint32 id, int32 w, int32 h, uint32 rgba = 0xFFFFFFFFu) { pieces[id] = Piece{{w, h}, rgba}; }

  int32 Load(tq7POffscreen& image, const tq7Api::BaseIconImpl& icon) override {
    auto it = pieces.find(icon.GetIndex());
    if (it == pieces.end() || !image.GetBits()) return -1;
    ++loads[icon.GetIndex()];
    order.push_back(icon.GetIndex());
    const uint32 c = it->second.rgba;
    for (int32 y = 0; y < image.GetHeight(); ++y) {
      uint8* p = image.GetBits() + int64(y) * image.GetLineSize();
      for (int32 x = 0; x < image.GetWidth(); ++x, p += 4) {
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
