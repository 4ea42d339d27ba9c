// A texture atlas's host: records the textures loaded (and whether their
// pixels were all zero), deleted and made active; hands out ids from 7, or
// fails every load while `fail` is set.
#pragma once
#include <vector>

#include "Platform/Imaging/TextureAtlas.h"

namespace wayline_test {

class AtlasTextureCalls : public ITextureAtlasHost {
 public:
  uint32 LoadTexture(const TTextureParam& p, const void* pixels, int32) override {
    params.push_back(p);
    uint32 bytes = 0;
    if (p.format == 0x4200) bytes = 4;  // the format the tests use
    const uint8* b = static_cast<const uint8*>(pixels);
    allZero = true;
    for (int64 i = 0; i < int64(p.width) * p.height * bytes; ++i) allZero &= b[i] == 0;
    return fail ? 0xFFFFFFFFu : next++;
  }
  void DeleteTexture(uint32& id) override {
    deleted.push_back(id);
    id = 0xFFFFFFFFu;
  }
  void SetActiveTexture(uint32 id) override { active = id; }
  std::vector<TTextureParam> params;
  std::vector<uint32> deleted;
  uint32 next = 7, active = 0;
  bool allZero = false, fail = false;
};

}  // namespace wayline_test
