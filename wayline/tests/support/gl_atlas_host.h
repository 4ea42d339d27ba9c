// A texture atlas host over the current GL context: real textures of the
// RGBA format (0x4200; any other format fails as the GL host does), deleted
// and bound on request; it counts the textures it made.
#pragma once
#include <GLES2/gl2.h>

#include "Platform/Imaging/TextureAtlas.h"

namespace wayline_test {

class GlAtlasHost : public ITextureAtlasHost {
 public:
  uint32 LoadTexture(const TTextureParam& p, const void* pixels, int32) override {
    if (p.format != 0x4200) return 0xFFFFFFFFu;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.magFilter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    ++made;
    return glGetError() == GL_NO_ERROR ? id : 0xFFFFFFFFu;
  }
  void DeleteTexture(uint32& id) override {
    GLuint t = id;
    glDeleteTextures(1, &t);
    id = 0xFFFFFFFFu;
  }
  void SetActiveTexture(uint32 id) override { glBindTexture(GL_TEXTURE_2D, id); }
  int made = 0;
};

}  // namespace wayline_test
