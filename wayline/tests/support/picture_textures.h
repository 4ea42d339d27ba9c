// A texture host of the guidance pictures: keeps the size of every texture
// loaded, the texels of the last one (bytes as loaded: red, green, blue,
// alpha) and the ids deleted; hands out ids from 1.
#pragma once
#include <utility>
#include <vector>

#include "Platform/Imaging/TextureAtlas.h"

namespace guidance_test {

class PictureTextures : public ITextureAtlasHost {
 public:
  uint32 LoadTexture(const TTextureParam& param, const void* pixels, int32) override {
    sizes.push_back({param.width, param.height});
    const uint8* p = static_cast<const uint8*>(pixels);
    last.assign(p, p + size_t(param.width) * size_t(param.height) * 4);
    lastWidth = param.width;
    return ++next;
  }
  void DeleteTexture(uint32& id) override { deleted.push_back(id); }
  void SetActiveTexture(uint32) override {}

  // The texel (x, y) of the last texture as 0xAARRGGBB.
  uint32 LastTexel(int32 x, int32 y) const {
    const uint8* p = &last[(size_t(y) * size_t(lastWidth) + size_t(x)) * 4];
    return uint32(p[3]) << 24 | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
  }
  // Texels of the last texture that are argb (0xAARRGGBB) read red first,
  // or read blue first when `swapped`.
  int32 CountLast(uint32 argb, bool swapped = false) const {
    int32 n = 0;
    for (size_t i = 0; i + 3 < last.size(); i += 4) {
      const uint32 a = last[i + 3], r = last[swapped ? i + 2 : i], g = last[i + 1], b = last[swapped ? i : i + 2];
      n += (a << 24 | r << 16 | g << 8 | b) == argb;
    }
    return n;
  }

  std::vector<std::pair<int32, int32>> sizes;  // width and height of each texture loaded
  std::vector<uint8> last;                     // the last texture's texels
  int32 lastWidth = 0;
  std::vector<uint32> deleted;
  uint32 next = 0;
};

}  // namespace guidance_test
