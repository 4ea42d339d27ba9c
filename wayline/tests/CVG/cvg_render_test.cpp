// CVG renderings compared pixel for pixel with the same cairo calls made
// directly, in every body kind; the renderings are also written as PNG files.
#include <cmath>

#include "cvg_fixture.h"

using namespace cvgtest;

namespace {

const double kTwoPi = 6.283185307179586;

void Rgba(cairo_t* cr, uint32_t c, double a) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                        a);
}

void AddStops(cairo_pattern_t* p, const std::vector<Writer::Stop>& stops, double scale) {
  for (auto& s : stops) {
    cairo_pattern_add_color_stop_rgba(p, float(s.offset), ((s.colour >> 16) & 255) / 255.0,
                                      ((s.colour >> 8) & 255) / 255.0, (s.colour & 255) / 255.0,
                                      float(float(s.opacity) * float(scale)));
  }
}

// The pattern's unit square on a box.
void BoxMatrix(cairo_pattern_t* p, double l, double t, double r, double b) {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  cairo_matrix_translate(&m, l, t);
  cairo_matrix_scale(&m, std::fabs(r - l), std::fabs(b - t));
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(p, &m);
}

struct Scene {
  const char* name;
  float w, h;  // image size
  std::function<void(Writer&)> write;
  std::function<void(cairo_t*)> draw;
};

const std::vector<Writer::Stop> kStops = {{0, 0xFF0000, 1}, {0.5, 0x00FF00, 0.5}, {1, 0x0000FF, 1}};

std::vector<Scene> Scenes() {
  std::vector<Scene> s;
  s.push_back({"shapes", 32, 32,
               [](Writer& w) {
                 // Red rectangle with a blue 2-wide stroke.
                 w.Rect(kFillColor | kStrokeColor | kDefFillRule | kDefFillOpacity |
                            kDefStrokeOpacity | kDefCap | kDefJoin,
                        4, 4, 12, 10)
                     .U32(0xFF0000).U32(0x0000FF).Num(2);
                 w.Circle(kFillColor | kStrokeNone | kAllDefaults, 22, 10, 6).U32(0x00A000);
                 // Half-transparent ellipse.
                 w.Ellipse(kFillColor | kStrokeNone | kDefFillRule | kDefStrokeWidth |
                               kDefStrokeOpacity | kDefCap | kDefJoin,
                           16, 24, 12, 5)
                     .U32(0x8080FF).Num(0.5);
                 // Black line, width 3, round cap.
                 w.Line(kFillNone | kStrokeBlack | kDefFillRule | kDefFillOpacity |
                            kDefStrokeOpacity | kDefJoin,
                        4, 30, 28, 18)
                     .Num(3).U8(1);
               },
               [](cairo_t* cr) {
                 cairo_rectangle(cr, 4, 4, 12, 10);
                 Rgba(cr, 0xFF0000, 1);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 2);
                 Rgba(cr, 0x0000FF, 1);
                 cairo_stroke(cr);
                 cairo_move_to(cr, 28, 10);
                 cairo_arc(cr, 22, 10, 6, 0, kTwoPi);
                 Rgba(cr, 0x00A000, 1);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 1);
                 cairo_new_path(cr);
                 cairo_save(cr);
                 cairo_translate(cr, 16, 24);
                 cairo_scale(cr, 12, 5);
                 cairo_arc(cr, 0, 0, 1, 0, kTwoPi);
                 cairo_restore(cr);
                 Rgba(cr, 0x8080FF, 0.5);
                 cairo_fill_preserve(cr);
                 cairo_new_path(cr);
                 cairo_move_to(cr, 4, 30);
                 cairo_line_to(cr, 28, 18);
                 cairo_set_line_width(cr, 3);
                 cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                 Rgba(cr, 0, 1);
                 cairo_stroke(cr);
               }});
  s.push_back({"polys", 32, 32,
               [](Writer& w) {
                 // An even-odd star and a polyline with round joins.
                 w.Poly(25, kFillColor | kStrokeNone | kDefFillOpacity | kDefStrokeWidth |
                                kDefStrokeOpacity | kDefCap | kDefJoin,
                        {{16, 2}, {24, 28}, {3, 11}, {29, 11}, {8, 28}})
                     .U32(0xFFA500).U8(0);
                 w.Poly(26, kFillNone | kStrokeColor | kDefFillRule | kDefFillOpacity |
                                kDefStrokeOpacity | kDefCap,
                        {{2, 30}, {10, 20}, {18, 30}, {26, 20}})
                     .U32(0x008000).Num(2.5).U8(1);
                 // Empty shapes draw nothing.
                 w.Poly(25, kFillBlack | kStrokeNone | kAllDefaults, {});
                 w.Poly(26, kFillNone | kStrokeBlack | kAllDefaults, {});
               },
               [](cairo_t* cr) {
                 const double star[][2] = {{16, 2}, {24, 28}, {3, 11}, {29, 11}, {8, 28}};
                 cairo_move_to(cr, star[0][0], star[0][1]);
                 for (int i = 1; i < 5; ++i) cairo_line_to(cr, star[i][0], star[i][1]);
                 cairo_close_path(cr);
                 cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                 Rgba(cr, 0xFFA500, 1);
                 cairo_fill(cr);
                 cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                 cairo_move_to(cr, 2, 30);
                 cairo_line_to(cr, 10, 20);
                 cairo_line_to(cr, 18, 30);
                 cairo_line_to(cr, 26, 20);
                 cairo_set_line_width(cr, 2.5);
                 cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                 Rgba(cr, 0x008000, 1);
                 cairo_stroke(cr);
               }});
  s.push_back({"path", 32, 32,
               [](Writer& w) {
                 w.Path(kFillColor | kStrokeBlack | kDefFillRule | kDefFillOpacity |
                        kDefStrokeOpacity | kDefCap | kDefJoin)
                     .U8(7).Nums({4, 16})
                     .U8(15).Count(1).Nums({4, 4, 12, 4, 16, 10})
                     .U8(17).Count(1).Nums({28, 16, 28, 4})
                     .U8(13).Count(1).Num(28)
                     .U8(12).Count(2).Nums({-6, -6})
                     .U8(14).Count(1).Num(-4)
                     .U8(10).Count(1).Nums({-4, -4})
                     .U8(19)
                     .PathEnd()
                     .U32(0x3366CC).Num(1.5);
               },
               [](cairo_t* cr) {
                 cairo_move_to(cr, 4, 16);
                 cairo_curve_to(cr, 4, 4, 12, 4, 16, 10);
                 // Reflection of (12, 4) about (16, 10).
                 cairo_curve_to(cr, 20, 16, 28, 16, 28, 4);
                 cairo_line_to(cr, 28, 28);
                 cairo_rel_line_to(cr, -6, 0);
                 cairo_rel_line_to(cr, -6, 0);
                 cairo_rel_line_to(cr, 0, -4);
                 cairo_rel_line_to(cr, -4, -4);
                 cairo_close_path(cr);
                 Rgba(cr, 0x3366CC, 1);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 1.5);
                 Rgba(cr, 0, 1);
                 cairo_stroke(cr);
               }});
  s.push_back({"transforms", 32, 32,
               [](Writer& w) {
                 w.Op(3).Nums({4, 2});
                 w.Op(4).Nums({0.5, 8, 8});
                 w.Op(2).Nums({1.5, 1});
                 w.Op(1).Nums({1, 0, 0.25, 1, 0, 0});
                 w.Op(5).Num(0.3);  // skews have no effect
                 w.Op(0);
                 w.Rect(kFillColor | kStrokeNone | kAllDefaults, 2, 2, 10, 8).U32(0xCC2288);
               },
               [](cairo_t* cr) {
                 cairo_translate(cr, 4, 2);
                 cairo_translate(cr, 8, 8);
                 cairo_rotate(cr, 0.5);
                 cairo_translate(cr, -8, -8);
                 cairo_scale(cr, 1.5, 1);
                 cairo_matrix_t m;
                 cairo_matrix_init(&m, 1, 0, 0.25, 1, 0, 0);
                 cairo_transform(cr, &m);
                 cairo_rectangle(cr, 2, 2, 10, 8);
                 Rgba(cr, 0xCC2288, 1);
                 cairo_fill(cr);
               }});
  s.push_back({"gradients", 32, 32,
               [](Writer& w) {
                 uint32_t fixLinear = 0, fixRadial = 0, fixSolid = 0;
                 w.Rect(kFillRef | kStrokeNone | kAllDefaults, 2, 2, 28, 12);
                 fixLinear = uint32_t(w.Body().size());
                 w.U32(0);
                 w.Circle(kFillRef | kStrokeRef | kDefFillRule | kDefFillOpacity |
                              kDefStrokeOpacity | kDefCap | kDefJoin,
                          10, 23, 7);
                 fixRadial = uint32_t(w.Body().size());
                 w.U32(0);
                 fixSolid = uint32_t(w.Body().size());
                 w.U32(0).Num(2);
                 // A gradient met in the sequence is skipped.
                 w.Gradient(27, 1, {0, 0, 1, 1}, kStops);
                 w.Eof();
                 auto patch = [&w](uint32_t at, uint32_t v) {
                   for (int i = 0; i < 4; ++i) w.Body()[at + i] = uint8_t(v >> (8 * i));
                 };
                 // Paints stored after the end operation.
                 patch(fixLinear, w.Offset());
                 w.Gradient(27, 0, {0, 0, 1, 0}, kStops);
                 patch(fixRadial, w.Offset());
                 Bytes list;
                 // Translate and scale in the gradient's own list.
                 Writer tmp = w;
                 size_t before = tmp.Body().size();
                 tmp.U8(3).Nums({20, 23}).U8(2).Nums({1, 0.5});
                 list.assign(tmp.Body().begin() + long(before), tmp.Body().end());
                 w.Gradient(28, 1, {0, 0, 8}, {{0, 0xFFFF00, 1}, {1, 0x800080, 1}}, list, 2);
                 patch(fixSolid, w.Offset());
                 w.Solid(0x202020, 0.75);
               },
               [](cairo_t* cr) {
                 cairo_rectangle(cr, 2, 2, 28, 12);
                 cairo_pattern_t* lin = cairo_pattern_create_linear(0, 0, 1, 0);
                 AddStops(lin, kStops, 1);
                 BoxMatrix(lin, 2, 2, 30, 14);
                 cairo_set_source(cr, lin);
                 cairo_pattern_destroy(lin);
                 cairo_fill_preserve(cr);
                 cairo_new_path(cr);
                 cairo_move_to(cr, 17, 23);
                 cairo_arc(cr, 10, 23, 7, 0, kTwoPi);
                 cairo_pattern_t* rad = cairo_pattern_create_radial(0, 0, 0, 0, 0, 8);
                 AddStops(rad, {{0, 0xFFFF00, 1}, {1, 0x800080, 1}}, 1);
                 cairo_matrix_t m;
                 cairo_matrix_init_identity(&m);
                 cairo_matrix_translate(&m, 20, 23);
                 cairo_matrix_scale(&m, 1, 0.5);
                 cairo_matrix_invert(&m);
                 cairo_pattern_set_matrix(rad, &m);
                 cairo_set_source(cr, rad);
                 cairo_pattern_destroy(rad);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 2);
                 Rgba(cr, 0x202020, 0.75);
                 cairo_stroke(cr);
               }});
  s.push_back({"gradient_opacity", 16, 16,
               [](Writer& w) {
                 // Fill opacity 0.5 halves the stops; the stroke takes its own.
                 w.Rect(kFillRef | kStrokeRef | kDefFillRule | kDefCap | kDefJoin, 3, 3, 10, 10);
                 size_t fill = w.Body().size();
                 w.U32(0).Num(0.5);
                 size_t stroke = w.Body().size();
                 w.U32(0).Num(2).Num(0.25).Eof();
                 uint32_t at = w.Offset();
                 w.Gradient(27, 1, {0, 0, 16, 16}, kStops);
                 for (int i = 0; i < 4; ++i) {
                   w.Body()[fill + i] = uint8_t(at >> (8 * i));
                   w.Body()[stroke + i] = uint8_t(at >> (8 * i));
                 }
               },
               [](cairo_t* cr) {
                 cairo_rectangle(cr, 3, 3, 10, 10);
                 cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 16, 16);
                 AddStops(p, kStops, 0.5);
                 cairo_set_source(cr, p);
                 cairo_pattern_destroy(p);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 2);
                 p = cairo_pattern_create_linear(0, 0, 16, 16);
                 AddStops(p, kStops, 0.25);
                 cairo_set_source(cr, p);
                 cairo_pattern_destroy(p);
                 cairo_stroke(cr);
               }});
  return s;
}

class CVGRenderTest : public CVGTest {};

TEST_F(CVGRenderTest, MatchesDirectCairoInEveryKind) {
  for (const Scene& scene : Scenes()) {
    for (int kind = 0; kind <= 2; ++kind) {
      SCOPED_TRACE(std::string(scene.name) + " kind " + std::to_string(kind));
      Writer w(kind);
      w.Size(scene.w, scene.h);
      scene.write(w);
      if (w.Body().back() != 31) w.Eof();
      const int out = 2 * int(scene.w);
      ASSERT_TRUE(Render(w.File(), float(out), float(out)));
      ASSERT_EQ(out, bitmap.GetWidth());
      std::vector<uint8> expect = Reference(out, out, 2, 2, scene.draw);
      std::vector<uint8> got = Pixels();
      ASSERT_EQ(expect.size(), got.size());
      size_t diff = 0;
      for (size_t i = 0; i < got.size(); ++i) diff += got[i] != expect[i];
      EXPECT_EQ(0u, diff);
      // Something was drawn.
      size_t drawn = 0;
      for (size_t i = 3; i < got.size(); i += 4) drawn += got[i] != 0;
      EXPECT_GT(drawn, got.size() / 40);
      if (kind == 1) Dump(std::string("cvg_") + scene.name);
    }
  }
}

TEST_F(CVGRenderTest, OldHeaderRendersAsLite) {
  Writer old(1, true), lite(1);
  for (Writer* w : {&old, &lite}) {
    w->Size(8, 8).Circle(kFillColor | kStrokeNone | kAllDefaults, 4, 4, 3).U32(0x0080FF).Eof();
  }
  ASSERT_TRUE(Render(lite.File(), 24, 24));
  std::vector<uint8> a = Pixels();
  ASSERT_TRUE(Render(old.File(), 24, 24));
  EXPECT_EQ(a, Pixels());
}

TEST_F(CVGRenderTest, LargerSizesScaleTheDrawing) {
  Writer w(1);
  w.Size(16, 16).Rect(kFillBlack | kStrokeNone | kAllDefaults, 2, 2, 4, 4).Eof();
  ASSERT_TRUE(Render(w.File(), 48, 48));
  ASSERT_EQ(48, bitmap.GetWidth());
  ASSERT_EQ(48, bitmap.GetHeight());
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      bool inside = x >= 6 && x < 18 && y >= 6 && y < 18;
      ASSERT_EQ(inside ? 0xFF000000u : 0x00FFFFFFu, Pixel(bitmap, x, y)) << x << "," << y;
    }
  }
  Dump("cvg_scaled_48");
}

TEST_F(CVGRenderTest, RequestedSizesRoundHalfAwayFromZero) {
  struct {
    double in;
    int32 out;
  } cases[] = {{31.5, 32}, {31.4, 31}, {0.5, 1}, {0.49, 0}, {-0.5, -1}, {-2.5, -3}, {2.0, 2}};
  for (auto& c : cases) EXPECT_EQ(c.out, TQ7ROUND(c.in)) << c.in;
  Writer w(1);
  w.Size(16, 16).Eof();
  for (float s : {31.5f, 31.4f, 0.5f}) {
    ASSERT_TRUE(Render(w.File(), s, s));
    EXPECT_EQ(TQ7ROUND(s), bitmap.GetWidth());
    EXPECT_EQ(TQ7ROUND(s), bitmap.GetHeight());
  }
}

TEST_F(CVGRenderTest, HalfCoverageIsUnpremultipliedAndBled) {
  // A black rectangle over the left half of the first of three pixels.
  Writer w(1);
  w.Size(3, 2).Rect(kFillBlack | kStrokeNone | kAllDefaults, 0, 0, 0.5, 1).Eof();
  ASSERT_TRUE(Render(w.File(), 3, 2));
  EXPECT_EQ(0x80000000u, Pixel(bitmap, 0, 0));  // colour (255*127 + 255*128 + 64 - 65025)/128 = 0
  EXPECT_EQ(0x00000000u, Pixel(bitmap, 1, 0));  // neighbours: black, alpha 0
  EXPECT_EQ(0x00000000u, Pixel(bitmap, 0, 1));
  EXPECT_EQ(0x00FFFFFFu, Pixel(bitmap, 2, 0));  // untouched
  EXPECT_EQ(0x00FFFFFFu, Pixel(bitmap, 1, 1));
}

TEST_F(CVGRenderTest, FinishPassTable) {
  struct Case {
    const char* what;
    std::vector<uint32_t> in;  // a row of pixels
    std::vector<uint32_t> out;
  } cases[] = {
      {"opaque bleeds nothing", {0xFF102030, 0x00FFFFFF}, {0xFF102030, 0x00FFFFFF}},
      {"transparent stays", {0x00FFFFFF, 0x00FFFFFF}, {0x00FFFFFF, 0x00FFFFFF}},
      {"half black", {0x807F7F7F, 0x00FFFFFF}, {0x80000000, 0x00000000}},
      {"half red", {0x80FF7F7F, 0x00FFFFFF}, {0x80FF0000, 0x00FF0000}},
      // Premultiplied values below the white background clamp to 0 instead
      // of wrapping.
      {"below the background", {0x0A000000, 0xFF000000}, {0x0A000000, 0xFF000000}},
      {"last neighbour wins", {0x80FF7F7F, 0x00FFFFFF, 0x807F7FFF},
       {0x80FF0000, 0x000000FF, 0x800000FF}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> px = c.in;
    CCVGRenderer::FinishPixels(reinterpret_cast<uint8*>(px.data()), int32(px.size()), 1,
                               int32(px.size() * 4));
    EXPECT_EQ(c.out, px);
  }
  // Above and below.
  uint32_t col[3] = {0x00FFFFFF, 0x807F7F7F, 0x00FFFFFF};
  CCVGRenderer::FinishPixels(reinterpret_cast<uint8*>(col), 1, 3, 4);
  EXPECT_EQ(0u, col[0]);
  EXPECT_EQ(0u, col[2]);
}

TEST_F(CVGRenderTest, BadImagesFailWithTheirRecords) {
  struct Case {
    const char* what;
    std::function<void(Writer&)> ops;
    const char* record;
  } cases[] = {
      {"no end operation", [](Writer& w) { w.Rect(kFillBlack | kAllDefaults, 0, 0, 1, 1); },
       "Error parsing operation type: 21"},
      {"operation code 40", [](Writer& w) { w.Op(40).Eof(); },
       "File Platform/CVGRenderer, Func"},
      {"path command in the sequence", [](Writer& w) { w.Op(7).Eof(); },
       "Error handling operation type 7"},
      {"truncated shape", [](Writer& w) { w.Op(22).U16(kAllDefaults).Num(1); },
       "Error parsing operation type: 22"},
      {"sub-command 21 in a path",
       [](Writer& w) { w.Path(kAllDefaults).U8(7).Nums({1, 1}).U8(21).Eof(); },
       "Error handling operation type 21"},
      {"unknown paint reference",
       [](Writer& w) { w.Rect(kFillRef | kStrokeNone | kAllDefaults, 0, 0, 4, 4).U32(23).Eof(); },
       "File Platform/IGraphicsElement"},
      {"paint reference past the image",
       [](Writer& w) { w.Rect(kFillRef | kStrokeNone | kAllDefaults, 0, 0, 4, 4).U32(5000).Eof(); },
       "Error parsing operation type: 21"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(1);
    w.Size(8, 8);
    c.ops(w);
    log->lines.clear();
    EXPECT_FALSE(Render(w.File(), 8, 8));
    EXPECT_EQ(1, log->Count(c.record));
  }
  log->lines.clear();
  Writer w(1);
  w.Size(8, 8).Op(40).Eof();
  EXPECT_FALSE(Render(w.File(), 8, 8));
  EXPECT_EQ(1, log->Count("Error reading (handeling )operation type 40"));
}

TEST_F(CVGRenderTest, UnusableInputsFail) {
  Writer good(1);
  good.Size(8, 8).Eof();
  // Unknown body kind.
  Bytes file = good.File();
  file[22] = 5;
  EXPECT_FALSE(Render(file, 8, 8));
  EXPECT_EQ(nullptr, renderer->GetImageStream());
  // Not a CVG file.
  EXPECT_FALSE(Render(Bytes{1, 2, 3}, 8, 8));
  // Bitmaps of another depth.
  ASSERT_TRUE(bitmap.Create(4, 4, 16, 0, 1));
  EXPECT_FALSE(Render(good.File(), 8, 8));
  ASSERT_TRUE(bitmap.Create(4, 4, 32, 0, 1));
  EXPECT_TRUE(Render(good.File(), 8, 8));
  // Too wide for cairo's 16-bit sizes.
  EXPECT_FALSE(Render(good.File(), 9000, 1));
}

TEST_F(CVGRenderTest, LaterRenderingsReuseStreamAndMemory) {
  Writer w(2);
  w.Size(16, 16).Path(kFillColor | kStrokeBlack | kAllDefaults)
      .U8(7).Nums({2, 2}).U8(9).Count(2).Nums({14, 2, 8, 14}).U8(19).PathEnd()
      .U32(0x00FF00).Eof();
  ASSERT_TRUE(Render(w.File(), 32, 32));
  ICVGImageStream* stream = renderer->GetImageStream();
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  uint32 before = mm->GetUsage();
  std::vector<uint8> first = Pixels();
  ASSERT_TRUE(Render(w.File(), 32, 32));
  EXPECT_EQ(before, mm->GetUsage());
  EXPECT_EQ(stream, renderer->GetImageStream());
  EXPECT_EQ(first, Pixels());
  // The surface over the bitmap is gone once the call returns.
  EXPECT_FALSE(renderer->GetContext().IsReady());
}

TEST_F(CVGRenderTest, ManagerUsesTheSharedRenderer) {
  Writer w(1);
  w.Size(4, 4).Rect(kFillBlack | kStrokeNone | kAllDefaults, 0, 0, 4, 4).Eof();
  tq7PBinMem* s = NewStream(w.File());
  const float size[2] = {4, 4};
  CCVGMgr none;
  CCVGRenderer::SetShared(nullptr);
  EXPECT_FALSE(none.RenderCVG(bitmap, *s, size));
  CCVGRenderer::SetShared(renderer);
  s->SeekToBegin();
  EXPECT_TRUE(none.RenderCVG(bitmap, *s, size));
  EXPECT_EQ(0xFF000000u, Pixel(bitmap, 3, 3));
  CCVGRenderer::SetShared(nullptr);
  delete s;
}

}  // namespace
