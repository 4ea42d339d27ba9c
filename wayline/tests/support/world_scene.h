// A scene for the world data: settable answers for the detailed map,
// camera and labels, and a small OpenGL ES 2.0 renderer on the headless
// context that maps a view rectangle of map units onto the framebuffer.
#pragma once
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/WorldData.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"
#include "testing/egl_headless.h"

namespace worldmap_test {

// A platform with a captured log and a resource base folder holding
// "Data/Res/".
class ResourceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/wayline_world_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    std::filesystem::create_directories(dir + "/Data/Res");
    const std::string b = dir + "/";
    // Each byte is widened to one UTF-16 unit, which is right only because the path is plain
    // ASCII. The base ends with a slash, while dir does not.
    base = tq7PWString(std::u16string(b.begin(), b.end()).c_str());
  }
  void TearDown() override {
    ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    // The logger holds a pointer to this fixture's log, so the hook is taken back while the log
    // still exists.
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
  }
  // Replaces a file saved earlier under the same name. The folder must exist already, as SetUp
  // makes it, because ofstream creates no directories.
  void Save(const std::vector<uint8_t>& b, const std::string& name) {
    std::ofstream f(dir + "/Data/Res/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }

  wayline_test::CaptureLog log;
  std::string dir;
  tq7PWString base;
};

// A linked program of the two shaders, attributes 0 "p" and 1 "t", in use.
inline GLuint UseProgram(const char* vs, const char* fs) {
  // Compile results are not queried here: a shader that failed to compile makes the link fail, so
  // the caller checks GL_LINK_STATUS, as Attach does.
  GLuint program = glCreateProgram();
  const char* src[2] = {vs, fs};
  const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  for (int i = 0; i < 2; ++i) {
    GLuint sh = glCreateShader(kinds[i]);
    glShaderSource(sh, 1, &src[i], nullptr);
    glCompileShader(sh);
    glAttachShader(program, sh);
  }
  // Attribute locations take effect at the next link, so both are bound before glLinkProgram. Draw
  // relies on 0 for positions and 1 for texture coordinates.
  glBindAttribLocation(program, 0, "p");
  glBindAttribLocation(program, 1, "t");
  glLinkProgram(program);
  glUseProgram(program);
  return program;
}

// Works without OpenGL too: until Attach is called the drawing calls only count or store state.
// Afterwards the same calls also draw, with the colour and texturing state last set.
class WorldScene : public CWorldData::IScene {
 public:
  // Scene answers.
  tq7PWString base;
  uint32 variant = 0;
  tq7PStream* secondary = nullptr;
  // -1 stands for no covering map; HasDetailedMap derives its answer from this field, so the two
  // cannot disagree.
  int32 coveringMapId = -1;
  std::vector<uint16> covered;
  bool flatAltitude = true, globeAltitude = false, imagery = false, locked = false;
  // wrap records what the world data last set, while wrapSetting is the answer it gets when it
  // asks for the setting; neither changes the other.
  bool wrap = true, wrapSetting = true;
  uint8 transparency = 255;
  int drops = 0, locks = 0, unlocks = 0;
  std::vector<std::pair<int32, std::string>> errors;
  std::vector<uint32> labelled;  // indexes of the squares handed to the labels
  // The whole world at 100000 units per degree: 180 degrees give 18000000 and 90 degrees give
  // 9000000. Its width and height must not be zero, since ToScreen and Draw divide by them.
  recti view = recti(-18000000, -9000000, 18000000, 9000000);

  void GetResourceBase(tq7PWString& path) override { path = base; }
  uint32 AppVariant() override { return variant; }
  void DropWorldLabels() override { ++drops; }
  tq7PStream* SecondaryWorldStream() override { return secondary; }
  int32 CoveringMapId() override { return coveringMapId; }
  bool HasDetailedMap() override { return coveringMapId != -1; }
  // The pointer leads into the test's own vector, so it holds only until covered is next resized;
  // an empty list gives null with a count of 0.
  uint16* CoveredSquares(uint32, uint32& count) override {
    count = uint32(covered.size());
    return covered.empty() ? nullptr : covered.data();
  }
  bool BelowFlatColourAltitude() override { return flatAltitude; }
  bool AtGlobeAltitude() override { return globeAltitude; }
  void SetLongitudeWrap(bool on) override { wrap = on; }
  bool LongitudeWrapSetting() override { return wrapSetting; }
  TLanguageCode language = TLanguageCode("deu");  // the map language
  TLanguageCode MapLanguage() override { return language; }
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  // The source text is copied into a std::string, so it must not be null.
  void RecordEngineError(int32 type, const char* source) override { errors.push_back({type, source}); }
  void CollectSquareLabels(CSquareData& s, CTQ7WwmReader&) override { labelled.push_back(s.GetIndex()); }
  bool ViewLocked() override { return locked; }
  // Answers true for points outside the view as well, with coordinates beyond the framebuffer.
  // With the default view and a width of 64, x = 9000000 gives 27000000 / 36000000 * 64 = 48.
  bool ToScreen(const vec2i& p, vec2& s) override {
    s = vec2(float(p.x - view.left) / float(view.Width()) * width, float(p.y - view.top) / float(view.Height()) * height);
    return true;
  }
  bool IsPointVisible(const vec2i& p) override { return view.Contains(p); }
  bool ImageryShown() override { return imagery; }
  // Colours of the lands (BGND), the waters (W030) and the borders, as
  // 0xAABBGGRR; red, blue and black unless a test sets its own.
  uint32 landColour = 0xFF0000FFu, waterColour = 0xFFFF0000u, borderColour = 0xFF000000u;
  // Any name other than BGND and W030 gets the border colour, so an unexpected layer shows up as a
  // border and not as an error.
  uint32 LayerColour(const char* layer) override {
    const std::string l = layer;
    return l == "BGND" ? landColour : l == "W030" ? waterColour : borderColour;
  }
  // The colour the framebuffer is cleared to (0xRRGGBB): what lies under
  // the lands, white unless set before Attach.
  uint32 clearColour = 0xFFFFFF;
  uint8 Transparency() override { return transparency; }

  // Drawing: counted, and drawn when a GL context is attached.
  int textures = 0, deletedTextures = 0, strips = 0, areas = 0;
  // Placeholder size for tests without a context; Attach replaces it with the framebuffer's.
  float width = 64, height = 64;
  // Keeps a pointer to the context, which must outlive all later drawing and PixelAt calls. A
  // failed link ends only this function, as ASSERT_EQ returns from it, and gl_ is already set by
  // then.
  void Attach(testing_support::HeadlessGL& gl) {
    gl_ = &gl;
    width = float(gl.width());
    height = float(gl.height());
    const char* vs =
        "attribute vec2 p; attribute vec2 t; varying vec2 vt;"
        "void main() { vt = t; gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs =
        "precision mediump float; uniform vec4 c; uniform float tex; uniform sampler2D s; varying vec2 vt;"
        "void main() { gl_FragColor = tex > 0.5 ? texture2D(s, vt) * c : c; }";
    program_ = UseProgram(vs, fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    ASSERT_EQ(GL_TRUE, ok);
    glViewport(0, 0, gl.width(), gl.height());
    glClearColor(float(clearColour >> 16 & 255) / 255, float(clearColour >> 8 & 255) / 255,
                 float(clearColour & 255) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void SetColour(uint32 rgba) override { colour_ = rgba; }
  void SetBlending(bool on) override {
    if (!gl_) return;
    if (on) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
  }
  void SetTexturing(bool on) override { texturing_ = on; }
  int32 CreateTexture(const tq7POffscreen& b) override {
    ++textures;
    // Without a context the ids are made up from the counter, 101 for the first texture, so
    // callers still get distinct values.
    if (!gl_) return 100 + textures;
    if (!b.HasBits()) return kNoTexture;
    const int32 w = b.GetWidth(), h = b.GetHeight(), bpp = b.GetColorDepth() / 8;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        // Rows are stepped by the bitmap's line size, which may include padding, while the copy is
        // packed tightly. Pixels need at least three bytes, read blue first and stored red first.
        const uint8* px = b.GetBits() + size_t(y) * b.GetLineSize() + size_t(x) * bpp;
        rgb[(size_t(y) * w + x) * 3] = px[2];
        rgb[(size_t(y) * w + x) * 3 + 1] = px[1];
        rgb[(size_t(y) * w + x) * 3 + 2] = px[0];
      }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Packed RGB rows need not be multiples of the default 4 bytes: a width of 5 gives 15 bytes,
    // and OpenGL would otherwise step 16 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // OpenGL ES 2.0 samples a texture whose sides are not powers of two only with edge clamping
    // and a filter without mipmaps; nearest filtering also keeps texel colours unblended for pixel
    // checks.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return int32(id);
  }
  void BindTexture(int32 id) override {
    if (gl_) glBindTexture(GL_TEXTURE_2D, GLuint(id));
  }
  void DeleteTexture(int32 id) override {
    ++deletedTextures;
    if (gl_) {
      GLuint t = GLuint(id);
      glDeleteTextures(1, &t);
    }
  }
  void BeginBatch(bool lines) override { lines_ = lines; }
  void FlushBatch() override {}
  void DrawArea(const vec2i* p, uint32 n, const uint16* idx, uint32 ni, const vec2* uv, bool filled) override {
    ++areas;
    if (!gl_) return;
    // The ring's closing point is left out of a fan.
    const uint32 m = filled && !idx && n > 1 ? n - 1 : n;
    // A filled square given as 5 points with the first repeated is drawn as a fan of 4, making 2
    // triangles. Indexed areas keep every point, since an index may refer to the last one. A fan
    // fills correctly only when the ring is convex.
    Draw(p, uv, m, filled ? (idx ? GL_TRIANGLES : GL_TRIANGLE_FAN) : GL_LINE_STRIP, idx, ni);
  }
  void DrawStrip(const vec2i* p, const vec2* uv, uint32 n) override {
    ++strips;
    if (gl_) Draw(p, uv, n, GL_TRIANGLE_STRIP, nullptr, 0);
  }

  // The pixel at a map position: r, g, b.
  uint32 PixelAt(const vec2i& p) const {
    const std::vector<uint8_t> px = gl_->readPixels();
    vec2 s;
    const_cast<WorldScene*>(this)->ToScreen(p, s);
    const int x = int(s.x), y = int(s.y);
    // Real pixels are at most 0xFFFFFF, so this value cannot be mistaken for white. A point on the
    // view's right edge lands at x == width and gets it too.
    if (x < 0 || y < 0 || x >= gl_->width() || y >= gl_->height()) return 0xFFFFFFFFu;
    const uint8_t* q = px.data() + (size_t(y) * gl_->width() + x) * 4;
    return uint32(q[0]) << 16 | uint32(q[1]) << 8 | q[2];
  }

 private:
  // Maps the view onto clip space from -1 to 1 with the same orientation as ToScreen, so PixelAt
  // finds what was drawn: x = 9000000 in the default view becomes 0.75 * 2 - 1 = 0.5, three
  // quarters across.
  void Draw(const vec2i* p, const vec2* uv, uint32 n, GLenum mode, const uint16* idx, uint32 ni) {
    std::vector<float> pos(2 * n), tex(2 * n, 0.0f);
    for (uint32 i = 0; i < n; ++i) {
      pos[2 * i] = float(p[i].x - view.left) / float(view.Width()) * 2 - 1;
      pos[2 * i + 1] = float(p[i].y - view.top) / float(view.Height()) * 2 - 1;
      if (uv) tex[2 * i] = uv[i].x, tex[2 * i + 1] = uv[i].y;
    }
    // The lowest byte is red, so the default water colour 0xFFFF0000 becomes opaque blue. The
    // shader multiplies a texture by this colour too.
    glUniform4f(glGetUniformLocation(program_, "c"), float(colour_ & 255) / 255, float(colour_ >> 8 & 255) / 255,
                float(colour_ >> 16 & 255) / 255, float(colour_ >> 24) / 255);
    // Texturing needs both the switch and coordinates; a shape without them is drawn in the plain
    // colour even while texturing is on.
    glUniform1f(glGetUniformLocation(program_, "tex"), texturing_ && uv ? 1.0f : 0.0f);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // These pointers refer to client memory that is read at the draw call, so both vectors must
    // live until then and no array buffer may be bound.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos.data());
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex.data());
    if (idx)
      glDrawElements(mode, GLsizei(ni), GL_UNSIGNED_SHORT, idx);
    else
      glDrawArrays(mode, 0, GLsizei(n));
  }

  // Null until Attach; the drawing methods test it before any OpenGL call, but PixelAt does not
  // and needs an attached context.
  testing_support::HeadlessGL* gl_ = nullptr;
  GLuint program_ = 0;
  uint32 colour_ = 0xFFFFFFFFu;
  bool texturing_ = false, lines_ = false;
};

}  // namespace worldmap_test
