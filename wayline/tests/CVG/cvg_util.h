// Test helpers without the test framework: memory streams over test bytes,
// pixels, PNG dumps and the direct-cairo reference of a rendering.
#pragma once
#include <cairo.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/CVG/CVGRenderer.h"
#include "cvg_writer.h"

namespace cvgtest {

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

}  // namespace cvgtest
