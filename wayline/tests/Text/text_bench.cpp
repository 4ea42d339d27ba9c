// 1,000 labels drawn by the glyph renderer against a bare FreeType
// render-and-blend loop, and the bidi reordering against fribidi_log2vis.
#include <benchmark/benchmark.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Streams/FileStream.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/BidiParser.h"
#include "Platform/Text/FontRenderer.h"

namespace {
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char16_t kLabel[] = u"Hauptstrasse 12";

struct Fixture {
  tq7PFontRenderer fonts;
  tq7POffscreen image;
  uint32 size = 0;
  std::string dir;
  Fixture() {
    tq7Platform::Init(0);
    // The process id keeps runs at the same time out of each other's folder.
    dir = "/tmp/wayline_textbench_" + std::to_string(getpid());
    std::string cmd = "mkdir -p " + dir + " && cp " + kFont + " " + dir + "/Font.sys";
    if (std::system(cmd.c_str()) != 0) return;
    FILE* f = std::fopen((dir + "/Fonts.chf").c_str(), "wb");
    const uint8 chf[] = {'C', 'H', 'F', 'F', 5, 0, 1, 0, 0x20, 0, 0x7F, 0};
    std::fwrite(chf, 1, sizeof chf, f);
    std::fclose(f);
    std::string c = dir + "/Fonts.chf", p = dir + "/Font.sys";
    // Widening char by char is enough because the path is plain ASCII.
    std::u16string cw(c.begin(), c.end()), pw(p.begin(), p.end());
    tq7PBinFile file(cw.c_str(), 2);
    fonts.LoadFont(file, pw.c_str(), 0, 1.f);
    tq7PFontRenderer::TFontMetrics* m;
    fonts.SelectFont(m, 20, 0);
    // The bare loop renders at this size too, so both draw glyphs of the same pixel height.
    size = m ? m->size : 16;
    image.Create(512, 512, 32, tq7POffscreen::clrTypeRGB, 1);
  }
  ~Fixture() { std::system(("rm -rf " + dir).c_str()); }
};
// Built on the first call and shared by the benchmarks after that, so loading the font stays
// outside the timed loops.
Fixture& F() {
  static Fixture f;
  return f;
}

void BM_EngineDrawText(benchmark::State& s) {
  Fixture& f = F();
  for (auto _ : s) {
    for (int i = 0; i < 1000; ++i) {
      // The label positions repeat on every pass and match those of the bare loop: i = 10 gives x
      // = 370 % 300 = 70 and y = 20 + 530 % 480 = 70.
      f.fonts.DrawText(kLabel, false, (i * 37) % 300, 20 + (i * 53) % 480, 1.f, 0.f, f.image, 0xFF102030u, 0,
                       0, recti(), false);
    }
  }
}
void BM_BareFreeType(benchmark::State& s) {
  Fixture& f = F();
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, kFont, 0, &face);
  FT_Set_Pixel_Sizes(face, 0, f.size);
  for (auto _ : s) {
    for (int i = 0; i < 1000; ++i) {
      // FreeType counts in 1/64 pixel with y upwards, hence the factor 64 and the flip: y = 70
      // becomes (512 - 70) * 64 = 28288.
      FT_Vector pen{((i * 37) % 300) * 64, (512 - (20 + (i * 53) % 480)) * 64};
      for (const char16_t* c = kLabel; *c; ++c) {
        // The transform applies when a glyph is loaded, so it is set before FT_Load_Char;
        // bitmap_left and bitmap_top then already contain the pen position.
        FT_Set_Transform(face, nullptr, &pen);
        if (FT_Load_Char(face, *c, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        for (uint32 r = 0; r < g->bitmap.rows; ++r) {
          int32 y = 512 - g->bitmap_top + int32(r);
          if (y < 0 || y >= 512) continue;
          for (uint32 k = 0; k < g->bitmap.width; ++k) {
            int32 x = g->bitmap_left + int32(k);
            uint32 a = g->bitmap.buffer[r * uint32(g->bitmap.pitch) + k];
            if (!a || x < 0 || x >= 512) continue;
            // A row of 512 pixels at 4 bytes takes 2048 bytes.
            uint8* p = f.image.GetBits() + y * 2048 + x * 4;
            // Coverage a weighs the text colour against the pixel, with a shift in place of a
            // division by 255: a = 128 over 255 gives (4096 + 32385) >> 8 = 142.
            for (int ch = 0; ch < 3; ++ch) p[ch] = uint8((a * 0x20 + (255 - a) * p[ch]) >> 8);
          }
        }
        pen.x += g->advance.x;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

const char16_t kMixed[] = u"Route 66 \u05DC\u05D9\u05D3 \u05EA\u05DC \u05D0\u05D1\u05D9\u05D1 exit 12";
void BM_EngineLogical2Visual(benchmark::State& s) {
  // Called only for its side effect: the first call initialises the platform.
  F();
  wchar out[128];
  const int32 n = int32(std::char_traits<char16_t>::length(kMixed));
  for (auto _ : s) benchmark::DoNotOptimize(tq7PBidiParser::Logical2Visual(kMixed, n, out, 128));
}
void BM_FribidiLog2vis(benchmark::State& s) {
  const int32 n = int32(std::char_traits<char16_t>::length(kMixed));
  // The characters need no surrogate pairs, so each 16-bit unit widens to one FriBidiChar and n
  // holds for both benchmarks.
  std::vector<FriBidiChar> in(kMixed, kMixed + n);
  std::vector<FriBidiChar> out(static_cast<size_t>(n));
  for (auto _ : s) {
    // fribidi_log2vis writes the resolved direction back through this pointer, so it is set anew
    // for each pass.
    FriBidiParType dir = FRIBIDI_PAR_LTR;
    benchmark::DoNotOptimize(fribidi_log2vis(in.data(), n, &dir, out.data(), nullptr, nullptr, nullptr));
  }
}
BENCHMARK(BM_EngineDrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLogical2Visual);
BENCHMARK(BM_FribidiLog2vis);
}  // namespace

BENCHMARK_MAIN();
