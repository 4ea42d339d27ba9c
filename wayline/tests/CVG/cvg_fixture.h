// Shared pieces of the CVG tests: a platform per test with a log that keeps
// its lines, memory streams over test bytes, renderings and PNG dumps.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "cvg_writer.h"

namespace cvgtest {

class KeepLog : public tq7PLogInterface {
 public:
  void Write(int32, const char* text, uint32 length) override {
    std::lock_guard<std::mutex> g(m_mutex);
    lines.emplace_back(text, length);
  }
  int32 GetMinLevel() override { return 0; }
  int Count(const std::string& needle) {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  std::mutex m_mutex;
};

// A memory stream holding a copy of the bytes.
inline tq7PBinMem* NewStream(const Bytes& bytes) {
  tq7PBinMem* s = new tq7PBinMem();
  if (!bytes.empty()) s->Write(bytes.data(), uint32(bytes.size()));
  s->SeekToBegin();
  return s;
}

inline uint32_t Pixel(const tq7POffscreen& bm, int x, int y) {
  uint32_t v;
  std::memcpy(&v, bm.GetBits() + int64(y) * bm.GetLineSize() + 4 * x, 4);
  return v;
}

// Writes straight-alpha 32-bit pixels as a PNG (for a person to look at).
inline void DumpPng(const std::string& name, const uint8* pixels, int w, int h, int stride) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  uint8* dst = cairo_image_surface_get_data(s);
  int ds = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8* p = pixels + y * stride + 4 * x;
      uint8* q = dst + y * ds + 4 * x;
      for (int i = 0; i < 3; ++i) q[i] = uint8((p[i] * p[3] + 127) / 255);
      q[3] = p[3];
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, (name + ".png").c_str());
  cairo_surface_destroy(s);
}

// The same drawing made with cairo directly: a surface cleared to white
// transparent, the scale of the rendering, the calls, then the finish pass.
inline std::vector<uint8> Reference(int w, int h, double sx, double sy,
                                    const std::function<void(cairo_t*)>& draw) {
  int stride = w * 4;
  std::vector<uint8> px(size_t(stride) * h);
  for (size_t i = 0; i < px.size(); i += 4) {
    uint32_t v = 0x00FFFFFFu;
    std::memcpy(&px[i], &v, 4);
  }
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(px.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, sx, sy);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  CCVGRenderer::FinishPixels(px.data(), w, h, stride);
  return px;
}

class CVGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    log = new KeepLog();
    tq7Platform::Get()->GetLogger()->SetHook(log);
    renderer = new CCVGRenderer();
    ASSERT_TRUE(renderer->Init());
    ASSERT_TRUE(bitmap.Create(1, 1, 32, 0, 1));
  }
  void TearDown() override {
    bitmap.Destroy();
    delete renderer;
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
  }
  // Renders the file bytes at w x h.
  bool Render(const Bytes& file, float w, float h) {
    tq7PBinMem* s = NewStream(file);
    const float size[2] = {w, h};
    bool ok = renderer->RenderCVG(bitmap, *s, size);
    delete s;
    return ok;
  }
  std::vector<uint8> Pixels() const {
    std::vector<uint8> out;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
      const uint8* row = bitmap.GetBits() + int64(y) * bitmap.GetLineSize();
      out.insert(out.end(), row, row + 4 * bitmap.GetWidth());
    }
    return out;
  }
  void Dump(const std::string& name) {
    DumpPng(name, bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetLineSize());
  }

  KeepLog* log = nullptr;
  CCVGRenderer* renderer = nullptr;
  tq7POffscreen bitmap;
};

}  // namespace cvgtest
