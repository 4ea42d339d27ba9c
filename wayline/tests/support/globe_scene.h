// The globe's scene for tests: camera, altitudes, viewport and light a test
// sets, the labels added and cleaned recorded; texture files loaded from
// disk (refused on request) and, with a headless GL context attached, the
// globe drawn on it.
#pragma once
#include <GLES2/gl2.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Engine/MapRes/WorldMap/WorldSphere.h"
#include "Platform/Imaging/Offscreen.h"
#include "support/world_scene.h"
#include "testing/egl_headless.h"

namespace wayline_test {

// Until Attach sets gl, drawing calls return without touching GL, while loads, uploads and
// deletions are still recorded and answered with made-up ids. After Attach the same calls draw
// with the scene's own program on the current context. Draws use the matrix of the latest
// SetMatrices, which is all zeros before the first one.
struct GlobeScene : CWorldSphere::IScene {
  tq7PWString base;
  int32 engineError = 0;
  bool controller = true;
  float globeAltitude = 6000000, altitude = 6000000, maxAltitude = 12000000;
  float halfAngle = 20;  // degrees, up and down alike
  vec2i position;
  float rotation = 0;
  recti viewport = recti(0, 0, 64, 64);
  float mapViewHeight = 100;
  std::vector<std::pair<uint32, int32>> added;
  int cleaned = 0, loads = 0;
  bool failTextures = false;

  void GetResourceBase(tq7PWString& path) override { path = base; }
  void SetEngineError(int32 code) override { engineError = code; }
  bool HasController() override { return controller; }
  float GlobeAltitude() override { return globeAltitude; }
  float Altitude() override { return altitude; }
  float MaxAltitude() override { return maxAltitude; }
  void HalfAngles(float& up, float& down) override { up = down = halfAngle; }
  void HalfAngleTangents(float& l, float& r, float& u, float& d) override {
    // The sideways tangents follow from the viewport's shape: 20 degrees gives about 0.364 up and
    // down, the same left and right at 64 by 64, but 0.728 at 128 by 64. The viewport height must
    // not be zero.
    u = d = std::tan(halfAngle * 3.14159265f / 180);
    l = r = u * float(viewport.Width()) / float(viewport.Height());
  }
  vec2i CameraPosition() override { return position; }
  float RotationAngle() override { return rotation; }
  recti Viewport() override { return viewport; }
  float MapViewHeight() override { return mapViewHeight; }
  vec3 light = vec3(0, 0, -1);
  vec3 LightDirection() override { return light; }
  void CleanLabels() override { ++cleaned; }
  void AddLabel(uint32 index, const tq7PWString&, int32 population) override { added.push_back({index, population}); }

  // Drawing on the headless context when one is attached.
  testing_support::HeadlessGL* gl = nullptr;
  GLuint program = 0;
  float mvp[16] = {};
  int32 LoadTextureFile(const tq7PWString& path, bool png, uint32) override {
    // Counted before any refusal, so loads tells the attempts, not the successes.
    ++loads;
    if (failTextures) return CWorldSphere::kNoTexture;
    tq7POffscreen img;
    const bool ok = png ? img.LoadPNG(path.GetString(), tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeBGR, 1)
                        : img.LoadJPGFile(path.GetString(), tq7POffscreen::ptMemory, 24, tq7POffscreen::clrTypeBGR, 1);
    if (!ok) return CWorldSphere::kNoTexture;
    // The file has been decoded by now, so even without a context a missing or broken file yields
    // kNoTexture rather than this fixed id.
    if (!gl) return 7;
    const int32 w = img.GetWidth(), h = img.GetHeight(), bpp = img.GetColorDepth() / 8;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        // Rows are stepped by the line size, which may be larger than the width times the pixel
        // size.
        const uint8* p = img.GetBits() + size_t(y) * img.GetLineSize() + size_t(x) * bpp;
        uint8_t* q = &rgba[(size_t(y) * w + x) * 4];
        // Blue and red change places for GL_RGBA; a 24-bit picture has no fourth byte and becomes
        // opaque.
        q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = bpp == 4 ? p[3] : 255;
      }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return int32(id);
  }
  void SetMatrices(const float p[16], const float v[16]) override {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        float s = 0;
        // Both matrices are column-major, with row r of column c at c * 4 + r; this is p times v,
        // so the view is applied before the projection.
        for (int k = 0; k < 4; ++k) s += p[k * 4 + r] * v[c * 4 + k];
        mvp[c * 4 + r] = s;
      }
  }
  void BindTexture(int32 id) override {
    if (gl) glBindTexture(GL_TEXTURE_2D, GLuint(id));
  }
  // With `shade` set, lit pieces are shaded by their normals towards the
  // light the globe gives (0.3 ambient, the rest diffuse).
  bool shade = false;
  void SetLight(bool on, const vec3& towards) override {
    if (!gl) return;
    // Without shade the uniform stays 0 even when the globe asks for light, so pieces keep their
    // plain texture colours.
    glUniform1f(glGetUniformLocation(program, "lit"), shade && on ? 1.0f : 0.0f);
    glUniform3f(glGetUniformLocation(program, "l"), towards.x, towards.y, towards.z);
  }
  void DrawStrip(const float* pos, const float* normals, const float* uv, uint32 n) override {
    if (!gl) return;
    glEnableVertexAttribArray(2);
    // The pointer is read as client memory only while no GL_ARRAY_BUFFER is bound, which is why
    // the buffer methods unbind theirs.
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, normals);
    // The far side of the sphere is not drawn over the near one.
    if (shade) glEnable(GL_CULL_FACE);
    Draw(pos, uv, n, GL_TRIANGLE_STRIP, nullptr, 0);
    glDisable(GL_CULL_FACE);
    // With the array off, later draws without normals take the constant normal set in Attach
    // instead of this strip's pointer.
    glDisableVertexAttribArray(2);
  }
  // Takes exactly four corners, so the indices must lie in 0 to 3; n is the number of indices, not
  // of corners.
  void DrawTriangles(const vec3* c, const vec2* uv, const uint16* idx, uint32 n) override {
    if (!gl) return;
    float pos[12], tex[8];
    for (int i = 0; i < 4; ++i) pos[3 * i] = c[i].x, pos[3 * i + 1] = c[i].y, pos[3 * i + 2] = c[i].z, tex[2 * i] = uv[i].x, tex[2 * i + 1] = uv[i].y;
    Draw(pos, tex, 4, GL_TRIANGLES, idx, n);
  }
  // Vertex buffers: uploads counted by size, one of them failing (its
  // number from 0; -1 none), deletions recorded.
  bool buffers = false;
  int failUpload = -1, uploads = 0;
  std::vector<uint32> uploadSizes;
  std::vector<int32> deleted, errors;
  int32 nextBuffer = 100;
  uint32 bufferStrips = 0;
  bool UsesVertexBuffers() override { return buffers; }
  int32 CreateVertexBuffer(const float* data, uint32 bytes) override {
    // Failed uploads advance the number too: with failUpload at 2 the third call fails, its size
    // is not recorded, and the fourth goes through.
    if (uploads++ == failUpload) return CWorldSphere::kNoBuffer;
    uploadSizes.push_back(bytes);
    if (!gl) return nextBuffer++;
    GLuint id = 0;
    glGenBuffers(1, &id);
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return int32(id);
  }
  void DeleteVertexBuffer(int32 id) override {
    deleted.push_back(id);
    if (gl) {
      const GLuint name = GLuint(id);
      glDeleteBuffers(1, &name);
    }
  }
  void DrawBufferStrip(int32 positions, int32 normals, int32 uv, uint32 n) override {
    // Keeps the vertex count of the latest strip, not a number of strips, and is set even without
    // a context.
    bufferStrips = n;
    if (!gl) return;
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(normals));
    // An attribute pointer remembers the buffer bound at the time of this call, so each bind must
    // come just before its pointer; null here means offset 0 in that buffer.
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, mvp);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(positions));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(uv));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The attributes keep their buffers; this only frees the binding so that Draw can pass client
    // pointers again.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(n));
    glDisableVertexAttribArray(2);
  }
  void RecordEngineError(int32 type) override { errors.push_back(type); }

  void Attach(testing_support::HeadlessGL& g) {
    gl = &g;
    // Light is clamped at zero for normals facing away: a normal 60 degrees from the light gives
    // 0.3 + 0.7 * 0.5 = 0.65, one facing away 0.3, and an unlit piece 1.0.
    const char* vs =
        "uniform mat4 m; uniform float lit; uniform vec3 l; attribute vec3 p; attribute vec2 t; attribute vec3 n;"
        "varying vec2 vt; varying float shade;"
        "void main() { vt = t; shade = lit > 0.5 ? 0.3 + 0.7 * max(dot(normalize(n), normalize(l)), 0.0) : 1.0;"
        " gl_Position = m * vec4(p, 1.0); }";
    const char* fs = "precision mediump float; uniform sampler2D s; varying vec2 vt; varying float shade;"
                     "void main() { vec4 c = texture2D(s, vt); gl_FragColor = vec4(c.rgb * shade, c.a); }";
    program = worldmap_test::UseProgram(vs, fs);
    glBindAttribLocation(program, 2, "n");
    // A bound attribute location takes effect only at the next link, so the link must follow the
    // bind for normals to arrive at 2.
    glLinkProgram(program);
    glUseProgram(program);
    glVertexAttrib3f(2, 0, 0, 1);
    glUniform1f(glGetUniformLocation(program, "lit"), 0.0f);
    glViewport(0, 0, g.width(), g.height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void Draw(const float* pos, const float* uv, uint32 n, GLenum mode, const uint16* idx, uint32 ni) {
    // The matrix is uploaded at each draw because SetMatrices only stores it.
    glUniformMatrix4fv(glGetUniformLocation(program, "m"), 1, GL_FALSE, mvp);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, pos);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, uv);
    // With indices ni counts them and n is unused; without them n counts the vertices.
    if (idx)
      glDrawElements(mode, GLsizei(ni), GL_UNSIGNED_SHORT, idx);
    else
      glDrawArrays(mode, 0, GLsizei(n));
  }
};

}  // namespace wayline_test
