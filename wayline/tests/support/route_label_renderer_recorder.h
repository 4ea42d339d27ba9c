// A route label's renderer: screen = map / 10; records the textures loaded
// and deleted, the quads drawn and the label contents drawn outside (while
// `customisation` is set).
#pragma once
#include <vector>

#include "Engine/MapRes/RouteLabel.h"

namespace wayline_test {

// Stands in for the drawing side of a route label: a test sets the public fields that steer the
// answers, runs the label code, then reads the lists, which keep call order. Texture ids link the
// lists, since the id LoadTexture returns is the one later quads and deletions carry.
struct RouteLabelRendererRecorder : IRouteLabelRenderer {
  std::vector<IOpenGLStatus*> observers;
  int32 topLimit = 0, nextTexture = 7;
  bool customisation = true;
  struct Texture {
    int32 id, width, height;
    uint32 format, flags;
    std::vector<uint8> pixels;
  };
  std::vector<Texture> loaded;
  std::vector<int32> deleted;
  struct Quad {
    rectf rect;
    int32 texture;
    float u, v;
  };
  std::vector<Quad> quads;
  std::vector<vec2i> contents;
  uint32 colour = 0;

  void AddGLObserver(IOpenGLStatus* o) override { observers.push_back(o); }
  void RemoveGLObserver(IOpenGLStatus* o) override {
    for (size_t i = 0; i < observers.size(); ++i)
      if (observers[i] == o) observers.erase(observers.begin() + long(i));
  }
  // Both axes keep their sign and there is no offset, so map (250, 40) gives screen (25, 4).
  bool WorldToScreen(const vec2& m, vec2& s) override {
    s = vec2(m.x / 10, m.y / 10);
    return true;
  }
  int32 GetLabelTopLimit() override { return topLimit; }
  int32 LoadTexture(const tq7POffscreen& image, uint32 format, uint32 flags) override {
    Texture t{nextTexture++, image.GetWidth(), image.GetHeight(), format, flags, {}};
    tq7POffscreen& img = const_cast<tq7POffscreen&>(image);
    img.Lock();
    const uint8* p = img.GetBits();
    // Copies whole rows of GetLineSize() bytes, any row padding included, while the image is still
    // locked.
    t.pixels.assign(p, p + image.GetLineSize() * image.GetHeight());
    img.Unlock();
    loaded.push_back(t);
    return t.id;
  }
  // The entry in `loaded` stays, so a deleted texture's pixels can still be checked.
  void DeleteTexture(int32 id) override { deleted.push_back(id); }
  void DrawTexturedQuad(const rectf& r, int32 id, float u, float v, uint32) override { quads.push_back({r, id, u, v}); }
  void SetColour(uint32 c) override { colour = c; }
  bool DrawRouteLabelContents(int32 route, int32 left, int32 top) override {
    // A refused call leaves no trace in `contents`.
    if (!customisation) return false;
    contents.push_back(vec2i(left, top));
    (void)route;
    return true;
  }
};

}  // namespace wayline_test
