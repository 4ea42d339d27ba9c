// The satellite layer's scene for tests: what the layer asks, answered from
// fields a test sets, and what it does (download requests, cancels,
// textures, quads) recorded; the GL variant also draws on a headless
// context.
#pragma once
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/SatelliteData.h"
#include "testing/egl_headless.h"

namespace wayline_test {

// The scene as the layer sees it: a flat, unpitched view by default.
struct SatelliteScene : CSatelliteData::IScene {
  uint32 mode = ISatSquareHost::kImages;
  recti view{0, 0, 1000000, 1000000};
  // ViewportHeight is half of this by integer division: the default 40 gives 20, and 41 would give
  // 20 too.
  uint32 viewport = 40;
  float angle = 0;
  int32 freeView = 0;
  int32 online = kNoService;
  // Downloads stay disallowed until a test sets allowed; accept is only the answer DownloadSquares
  // returns.
  bool allowed = false, accept = true;
  std::vector<std::vector<uint64>> requests;
  int cancels = 0;
  std::vector<uint32> deleted;

  uint32 ModeBits() override { return mode; }
  bool HasController() override { return true; }
  int32 FreeViewOperation() override { return freeView; }
  recti ViewRect() override { return view; }
  bool FlatView() override { return true; }
  // Writes nothing, so the caller's points keep whatever they held.
  void Footprint(vec2i*) override {}
  uint32 ViewportWidth() override { return viewport; }
  uint32 ViewportHeight() override { return viewport / 2; }
  float OrientationAngle() override { return angle; }
  float Pitch() override { return 0; }
  vec3 eye{0, 0, 0};
  vec3 CameraEye() override { return eye; }
  int32 ZoomLevelIndex() override { return 30; }
  bool HorizonTestOff() override { return true; }
  bool IsRectVisible(const recti&) override { return true; }
  bool BeyondHorizon(const recti&, int32) override { return false; }
  bool DownloadsAllowed() override { return allowed; }
  bool OnlineSwitchOn() override { return true; }
  int32 OnlineState() override { return online; }
  // Copies the keys into one new entry per call before answering, so requests also holds batches
  // refused because accept is false.
  bool DownloadSquares(const TReqTilesList& keys) override {
    std::vector<uint64> k;
    for (uint32 i = 0; i < keys.size(); ++i) k.push_back(keys[i]);
    requests.push_back(k);
    return accept;
  }
  void CancelSatelliteTransfers() override { ++cancels; }
  void SetRedrawFlags(uint32) override {}
  bool BroadcastChangedArea(const recti&) override { return true; }
  void CleanUpStorage() override {}
  void RemoveElvHeader(uint64) override {}
  void DeleteTexture(uint32 id) override { deleted.push_back(id); }

  bool gate = true;
  uint32 nextTexture = 40;
  std::vector<std::string> calls;
  std::vector<std::array<vec3, 4>> quads;
  // An untextured quad adds no entry here, so indices match those of quads only while every quad
  // so far had uv.
  std::vector<std::array<vec2, 4>> uvs;
  bool ImageryGateOpen() override { return gate; }
  void SetFilledTriangles() override { calls.push_back("fill"); }
  void SetTexturing(bool on) override { calls.push_back(on ? "tex on" : "tex off"); }
  // Ids count up from 40 in load order, and an image without bits still gets one: a first 256x256
  // load without bits logs "load 256x256 empty" and returns 40.
  uint32 LoadTexture(const tq7POffscreen& image, uint32 w, uint32 h) override {
    calls.push_back("load " + std::to_string(w) + "x" + std::to_string(h) + (image.HasBits() ? "" : " empty"));
    return nextTexture++;
  }
  void SetActiveTexture(uint32 id) override { calls.push_back("bind " + std::to_string(id)); }
  // The colour is logged as eight hex digits, so 0xff00 with uv reads "quad 0000ff00 uv".
  void DrawQuad(const vec3 v[4], const vec2* uv, uint32 colour) override {
    char c[16];
    std::snprintf(c, sizeof c, "%08x", colour);
    calls.push_back(std::string("quad ") + c + (uv ? " uv" : ""));
    quads.push_back({v[0], v[1], v[2], v[3]});
    if (uv) uvs.push_back({uv[0], uv[1], uv[2], uv[3]});
  }
};

// The layer's drawing on the headless GL context: a quad per square, its
// image as a 16-bit texture, over a view rectangle of map units.
struct GLSatelliteScene : SatelliteScene {
  testing_support::HeadlessGL* gl = nullptr;
  GLuint program = 0;
  // The base call is made for its log line; the id it returns is dropped in favour of the GL name.
  // The image must have bits here, as its rows are read.
  uint32 LoadTexture(const tq7POffscreen& image, uint32 w, uint32 h) override {
    SatelliteScene::LoadTexture(image, w, h);
    std::vector<uint16_t> px(size_t(w) * h);
    // Copies row by row because the image's line size in bytes may exceed the w * 2 bytes of
    // pixels.
    for (uint32 y = 0; y < h; ++y)
      std::memcpy(&px[size_t(y) * w], image.GetBits() + size_t(y) * image.GetLineSize(), size_t(w) * 2);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // px has no row padding. At GL's default alignment of 4, a width of 3 (6 bytes) would be read
    // as 8 bytes per row and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(w), GLsizei(h), 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete; nearest also keeps texel colours unblended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
  }
  // Replaces the base version without calling it, so no "bind" line reaches calls in this variant.
  void SetActiveTexture(uint32 id) override { glBindTexture(GL_TEXTURE_2D, id); }
  void DrawQuad(const vec3 v[4], const vec2* uv, uint32 colour) override {
    SatelliteScene::DrawQuad(v, uv, colour);
    float pos[8], tex[8] = {};
    for (int i = 0; i < 4; ++i) {
      // Maps the view onto clip space from -1 to 1, with z as the map's vertical axis: in the
      // default view x = 250000 gives -0.5, and view.top lands at -1.
      pos[2 * i] = float(v[i].x - view.left) / float(view.Width()) * 2 - 1;
      pos[2 * i + 1] = float(v[i].z - view.top) / float(view.Height()) * 2 - 1;
      if (uv) tex[2 * i] = uv[i].x, tex[2 * i + 1] = uv[i].y;
    }
    // glUniform1f acts on the program in use, so the test must have made program current.
    glUniform1f(glGetUniformLocation(program, "tex"), uv ? 1.0f : 0.0f);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // The pointers are to local arrays, which works only with no array buffer bound and because
    // the draw happens before this method returns.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex);
    // Both triangles share the diagonal 0-2, so the corners must come in order around the quad.
    static const uint16_t kTriangles[6] = {0, 1, 2, 0, 2, 3};
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kTriangles);
  }
  // Uses DrawQuad's mapping without a flip, then packs the colour as 0xRRGGBB and drops alpha. The
  // right and bottom edges are exclusive: x = view.right would give a column one past the row.
  uint32 PixelAt(int32 x, int32 y) const {
    const std::vector<uint8_t> px = gl->readPixels();
    const int sx = int(float(x - view.left) / float(view.Width()) * gl->width());
    const int sy = int(float(y - view.top) / float(view.Height()) * gl->height());
    const uint8_t* q = px.data() + (size_t(sy) * gl->width() + sx) * 4;
    return uint32(q[0]) << 16 | uint32(q[1]) << 8 | q[2];
  }
};

}  // namespace wayline_test
