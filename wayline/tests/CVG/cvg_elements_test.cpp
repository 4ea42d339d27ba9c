// The drawing context, the shape and paint elements and the path element.
#include <cmath>
#include <thread>

#include "Platform/CVG/PathElement.h"
#include "cvg_fixture.h"

using namespace cvgtest;

namespace {

// Gives the tests a cairo context over their own 64 x 64 buffer, so that they can call one helper
// or element and read cairo's state back. Tests that use Render go through the whole renderer
// instead and compare pixels.
class CVGElementsTest : public CVGTest {
 protected:
  void SetUp() override {
    CVGTest::SetUp();
    pixels.assign(64 * 64 * 4, 0);
    // The stride is 64 pixels of 4 bytes, 256 in all.
    ASSERT_TRUE(context.CreateForData(pixels.data(), CAIRO_FORMAT_ARGB32, 64, 64, 256));
    ASSERT_TRUE(table.Init());
  }
  void TearDown() override {
    // The context is released while the pixel buffer it draws to still exists.
    context.Release();
    CVGTest::TearDown();
  }
  cairo_t* cr() { return context.GetContext(); }
  bool MatrixNear(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    // cairo_matrix_t is six doubles in a row (xx, yx, xy, yy, x0, y0), so it can be walked from
    // xx.
    const double* x = &a.xx;
    const double* y = &b.xx;
    for (int i = 0; i < 6; ++i) {
      if (std::fabs(x[i] - y[i]) > 1e-9) return false;
    }
    return true;
  }
  // Runs a path's sub-commands (flags and commands from the writer's body).
  bool DrawPath(CPathElement& path, Writer& w) {
    // The stream starts over for each path, so that one test can draw several; after the write it
    // must go back to the beginning for Draw to read.
    stream.Close();
    stream.Write(w.Body().data(), uint32(w.Body().size()));
    stream.SeekToBegin();
    return path.Draw(context, stream);
  }
  // A path of the given sub-commands (all paint fields at their defaults).
  bool DrawCommands(CPathElement& path, const std::function<void(Writer&)>& commands) {
    Writer w(1);
    // With every default flag set no paint fields follow, and the sub-commands come straight after
    // this word.
    w.U16(kAllDefaults);
    commands(w);
    w.PathEnd();
    return DrawPath(path, w);
  }
  // The points of cairo's current path, in order (move, line and curve data).
  std::vector<std::pair<double, double>> PathPoints() {
    std::vector<std::pair<double, double>> out;
    cairo_path_t* p = cairo_copy_path(cr());
    // A header's length counts the header itself, so points start at index 1 and the next element
    // lies length entries on. A curve has length 4 and gives three points; a closing element has
    // length 1 and gives none.
    for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
      for (int j = 1; j < p->data[i].header.length; ++j) {
        out.emplace_back(p->data[i + j].point.x, p->data[i + j].point.y);
      }
    }
    cairo_path_destroy(p);
    return out;
  }

  std::vector<uint8> pixels;
  CCairoMgr context;
  CElementsMgr table;
  CLiteCompressedCVGImageStream stream;
};

TEST_F(CVGElementsTest, SourceColourTakesRedFromBits16To23) {
  // The two colours differ in the top byte alone and must give the same result: opacity comes from
  // the second argument. Green is 0x80, hence 128 / 255.
  for (uint32 colour : {0x00FF8000u, 0xFFFF8000u}) {
    context.SetSourceColor(colour, 0.5f);
    double r, g, b, a;
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_pattern_get_rgba(cairo_get_source(cr()), &r, &g, &b, &a));
    EXPECT_EQ(1.0, r);
    EXPECT_EQ(128 / 255.0, g);
    EXPECT_EQ(0.0, b);
    EXPECT_EQ(0.5, a);
  }
}

TEST_F(CVGElementsTest, RotationAboutACentre) {
  cairo_matrix_t expect, got;
  context.Rotate(0.7f, 0, 0);
  cairo_get_matrix(cr(), &got);
  cairo_matrix_init_rotate(&expect, 0.7f);
  EXPECT_TRUE(MatrixNear(expect, got));
  // Back to identity, or the second rotation would add to the first.
  cairo_identity_matrix(cr());
  context.Rotate(0.7f, 0, 5);
  cairo_get_matrix(cr(), &got);
  // In cairo the transformation added last reaches a point first: the centre moves to the origin,
  // the rotation follows, then the move back.
  cairo_matrix_init_translate(&expect, 0, 5);
  cairo_matrix_rotate(&expect, 0.7f);
  cairo_matrix_translate(&expect, 0, -5);
  EXPECT_TRUE(MatrixNear(expect, got));
  // (0, 5) stays where it is.
  double x = 0, y = 5;
  cairo_user_to_device(cr(), &x, &y);
  EXPECT_NEAR(0, x, 1e-9);
  EXPECT_NEAR(5, y, 1e-9);
  cairo_matrix_t m;
  CCairoMgr::InitIdentity(m);
  CCairoMgr::RotateMatrix(0.7f, 0, 5, m);
  EXPECT_TRUE(MatrixNear(expect, m));
}

TEST_F(CVGElementsTest, MatrixHelpers) {
  cairo_matrix_t a, b;
  cairo_matrix_init_scale(&a, 2, 3);
  cairo_matrix_init_translate(&b, 10, 20);
  CCairoMgr::MultiplyMatrix(a, b);  // a first, then b
  double x = 1, y = 1;
  cairo_matrix_transform_point(&a, &x, &y);
  // (1, 1) is scaled to (2, 3) and then moved to (12, 23). The opposite order would give (22, 63).
  EXPECT_EQ(12, x);
  EXPECT_EQ(23, y);
  // The determinant xx * yy - yx * xy is 0 here, so there is no inverse.
  cairo_matrix_t singular = {1, 0, 0, 0, 0, 0};
  EXPECT_FALSE(CCairoMgr::Invert(singular));
  EXPECT_TRUE(CCairoMgr::Invert(a));
}

TEST_F(CVGElementsTest, UnknownCapAndJoinKeepThePreviousOnes) {
  context.SetLineCap(1);
  // 5 names no cap, so the round one set just before has to stay.
  context.SetLineCap(5);
  EXPECT_EQ(CAIRO_LINE_CAP_ROUND, cairo_get_line_cap(cr()));
  context.SetLineCap(2);
  EXPECT_EQ(CAIRO_LINE_CAP_SQUARE, cairo_get_line_cap(cr()));
  context.SetLineJoin(2);
  context.SetLineJoin(3);
  EXPECT_EQ(CAIRO_LINE_JOIN_BEVEL, cairo_get_line_join(cr()));
}

TEST_F(CVGElementsTest, SizesAbove32767CannotBeDrawn) {
  std::vector<uint8> row(32768 * 4 + 64);
  CCairoMgr c;
  struct {
    int32 w, h, stride;
    bool ok;
  } cases[] = {{8191, 1, 32764, true}, {8192, 1, 32768, false}, {1, 32768, 4, false},
               {1, 32767, 4, true},    {-1, 1, 4, false},       {4, 4, 8, false}};
  std::vector<uint8> tall(32767 * 4);
  // The limit holds for the stride as well as the sides: 8191 pixels make 32764 bytes and pass,
  // 8192 make 32768 and fail. The last case fails because 4 pixels need 16 bytes a row and the
  // stride has 8.
  for (auto& k : cases) {
    uint8* mem = k.h > 1 ? tall.data() : row.data();
    EXPECT_EQ(k.ok, c.CreateForData(mem, CAIRO_FORMAT_ARGB32, k.w, k.h, k.stride))
        << k.w << "x" << k.h << " stride " << k.stride;
    // The same object serves all cases, so a refused size must also clear the ready state left by
    // an earlier success.
    EXPECT_EQ(k.ok, c.IsReady());
  }
}

TEST_F(CVGElementsTest, GradientPatternsCarryTheirStops) {
  TCVGGradientStops stops;
  // A stop is its offset, its colour and its opacity.
  stops.push_back({0.0f, 0x00FF0000u, 1.0f});
  stops.push_back({1.0f, 0x000000FFu, 0.5f});
  cairo_pattern_t* p = CCairoMgr::CreateRadialGradient(5, 6, 7, stops);
  ASSERT_NE(nullptr, p);
  int n = 0;
  cairo_pattern_get_color_stop_count(p, &n);
  ASSERT_EQ(2, n);
  double off, r, g, b, a;
  cairo_pattern_get_color_stop_rgba(p, 1, &off, &r, &g, &b, &a);
  EXPECT_EQ(1.0, off);
  EXPECT_EQ(1.0, b);
  EXPECT_EQ(0.5, a);
  double x0, y0, r0, x1, y1, r1;
  cairo_pattern_get_radial_circles(p, &x0, &y0, &r0, &x1, &y1, &r1);
  EXPECT_EQ(0.0, r0);
  EXPECT_EQ(7.0, r1);
  EXPECT_EQ(5.0, x1);
  // The unit square on a box.
  CCairoMgr::SetPatternBoundingBox(p, rectf(10, 20, 30, 60));
  cairo_matrix_t m;
  // A pattern's matrix leads from user space to pattern space. The corner (30, 60) of the box
  // therefore has to land on (1, 1): (30 - 10) / 20 and (60 - 20) / 40.
  cairo_pattern_get_matrix(p, &m);
  double x = 30, y = 60;
  cairo_matrix_transform_point(&m, &x, &y);
  EXPECT_NEAR(1, x, 1e-12);
  EXPECT_NEAR(1, y, 1e-12);
  cairo_pattern_destroy(p);
}

TEST_F(CVGElementsTest, TableMakesElementsOncePerCode) {
  for (uint32 code = 0; code < 32; ++code) {
    IElement* e = table.GetElement(code);
    // Codes 7 to 20 give no element; the path tests below use codes from that range, such as 7, 9
    // and 15, as sub-commands inside a path.
    bool valid = code <= 6 || code >= 21;
    EXPECT_EQ(valid, e != nullptr) << code;
    if (e) {
      // A second request returns the same object, so whatever an element keeps from one use is
      // still there at the next.
      EXPECT_EQ(e, table.GetElement(code));
    }
  }
  EXPECT_NE(nullptr, table.GetTransform(4));
  // Codes 21 and 30 do have elements, but not of the kind asked for, and the typed getters answer
  // null.
  EXPECT_EQ(nullptr, table.GetTransform(21));
  EXPECT_NE(nullptr, table.GetPaint(29));
  EXPECT_EQ(nullptr, table.GetPaint(30));
  CElementsMgr empty;  // without Init nothing is made
  EXPECT_EQ(nullptr, empty.GetElement(21));
}

// A shape drawn with no fill and no stroke still consumes its paint block:
// the rectangle after it is read correctly.
TEST_F(CVGElementsTest, NoFillNoStrokeConsumesEveryField) {
  Writer w(1);
  // No default flag is set, so all six fields are in the file: fill rule, fill opacity, stroke
  // width, cap, join and stroke opacity.
  w.Size(8, 8).Rect(kFillNone | kStrokeNone, 0, 0, 4, 8).U8(0).Num(0.3).Num(2).U8(1).U8(2)
      .Num(0.4);
  w.Rect(kFillBlack | kStrokeNone | kAllDefaults, 4, 0, 4, 8).Eof();
  ASSERT_TRUE(Render(w.File(), 8, 8));
  EXPECT_EQ(0x00FFFFFFu, Pixel(bitmap, 1, 4));
  // If one field were left unread, this rectangle would be parsed from the wrong bytes and the
  // pixel would not be opaque black.
  EXPECT_EQ(0xFF000000u, Pixel(bitmap, 6, 4));
}

// After a failed cairo step nothing more is drawn in that image.
TEST_F(CVGElementsTest, CairoErrorsStopLaterDrawing) {
  struct Case {
    const char* what;
    std::function<void(Writer&)> first;
  } cases[] = {
      {"ellipse with rx 0",
       [](Writer& w) { w.Ellipse(kFillBlack | kStrokeNone | kAllDefaults, 4, 4, 0, 2); }},
      {"bounding-box gradient on a horizontal line",
       [](Writer& w) {
         // The line's bounding box has height 0, so fitting the gradient's unit square to it gives
         // a matrix without an inverse.
         w.Line(kFillNone | kStrokeRef | kAllDefaults, 0, 4, 8, 4);
         // The reference is written as 0 and its place remembered; Patch fills in the offset once
         // the gradient's position is known.
         size_t at = w.Body().size();
         w.U32(0);
         w.Solid(0, 1);  // keeps the image going after the line
         uint32_t off = w.Offset();
         w.Gradient(27, 0, {0, 0, 1, 0}, {{0, 0xFF0000, 1}, {1, 0x0000FF, 1}});
         w.Patch(at, off);
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w(1);
    w.Size(8, 8);
    c.first(w);
    w.Rect(kFillBlack | kStrokeNone | kAllDefaults, 0, 0, 8, 8).Eof();
    // Rendering still reports success, so the pixels are the only evidence. The last rectangle
    // covers the whole image, yet each pixel must keep the transparent white of the cleared
    // bitmap, because a cairo context stays in its error state.
    ASSERT_TRUE(Render(w.File(), 8, 8));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(0x00FFFFFFu, Pixel(bitmap, x, y)) << x << "," << y;
  }
}

TEST_F(CVGElementsTest, SkewInAGradientListFailsTheShape) {
  Writer w(1);
  w.Size(8, 8).Rect(kFillRef | kStrokeNone | kAllDefaults, 0, 0, 8, 8);
  size_t at = w.Body().size();
  w.U32(0).Eof();
  uint32_t off = w.Offset();
  Writer t(1);
  // The table has an element for code 5, but a gradient's transformation list does not accept it,
  // and the whole rendering fails.
  t.U8(5).Num(0.2);
  w.Gradient(27, 1, {0, 0, 8, 0}, {{0, 0xFF0000, 1}}, t.Body(), 1);
  w.Patch(at, off);
  EXPECT_FALSE(Render(w.File(), 8, 8));
  // A transformation code >= 32 in the list is logged.
  Writer v(1);
  v.Size(8, 8).Rect(kFillRef | kStrokeNone | kAllDefaults, 0, 0, 8, 8);
  at = v.Body().size();
  v.U32(0).Eof();
  off = v.Offset();
  Writer bad(1);
  bad.U8(33);
  v.Gradient(27, 1, {0, 0, 8, 0}, {{0, 0xFF0000, 1}}, bad.Body(), 1);
  v.Patch(at, off);
  // Cleared so that the counts below cover the second rendering alone.
  log->lines.clear();
  EXPECT_FALSE(Render(v.File(), 8, 8));
  EXPECT_EQ(1, log->Count("File Platform/IGradientElement"));
  EXPECT_EQ(1, log->Count("Error reading (handeling )operation type 33"));
}

TEST_F(CVGElementsTest, CapByteThreeKeepsThePreviousCap) {
  Writer w(1);
  w.Size(16, 16);
  // Width and cap are the two fields without a default flag, so the file carries a width of 3 and
  // then the cap byte.
  w.Line(kFillNone | kStrokeBlack | kDefFillRule | kDefFillOpacity | kDefStrokeOpacity | kDefJoin,
         4, 4, 12, 4).Num(3).U8(1);
  w.Line(kFillNone | kStrokeBlack | kDefFillRule | kDefFillOpacity | kDefStrokeOpacity | kDefJoin,
         4, 12, 12, 12).Num(3).U8(3).Eof();
  ASSERT_TRUE(Render(w.File(), 16, 16));
  // The reference sets the cap once, before the first line; the second line inherits it, as the
  // image's second line must with cap byte 3.
  std::vector<uint8> expect = Reference(16, 16, 1, 1, [](cairo_t* c) {
    cairo_set_line_width(c, 3);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, 4, 4);
    cairo_line_to(c, 12, 4);
    cairo_stroke(c);
    cairo_move_to(c, 4, 12);
    cairo_line_to(c, 12, 12);
    cairo_stroke(c);
  });
  EXPECT_EQ(expect, Pixels());
  // The round cap reaches left of x = 4.
  EXPECT_NE(0, Pixel(bitmap, 3, 12) >> 24);
}

TEST_F(CVGElementsTest, PointCountsBeyondTheImageFail) {
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  // At 8 bytes a point, 0x20000000 points come to 2^32 bytes, which is 0 in 32-bit arithmetic. The
  // count of 3 is small but still wrong, as the data holds just two points.
  for (uint32_t n : {0x20000000u, 0xFFFFFFFFu, 3u}) {
    SCOPED_TRACE(n);
    Writer w(1);
    w.Size(8, 8).Op(25).U16(kFillBlack | kAllDefaults).U32(n).Raw(1).Raw(1).Raw(2).Raw(2).Eof();
    // The peak restarts for each count, so an earlier, larger one cannot hide or cause a failure.
    mm->ResetPeak();
    uint32 before = mm->GetUsage();
    EXPECT_FALSE(Render(w.File(), 8, 8));
    // Refusing the count is not enough: it must happen before memory for that many points is
    // taken, so the peak may grow by less than 64 KB.
    EXPECT_LT(mm->GetPeak(), before + 65536);
  }
}

// One path with the bounds it must report, given as left, top, right and bottom.
struct BoundsCase {
  const char* what;
  std::function<void(Writer&)> commands;
  rectf bounds;
};

TEST_F(CVGElementsTest, PathBounds) {
  // Bounds follow the curve itself and not its control points: halfway along, y is (10 + 3 * 20 +
  // 3 * 20 + 10) / 8 = 17.5, although the controls lie at 20. A start at (0, 0) does not count, so
  // the line from there to (10, 10) gives that one point.
  const BoundsCase cases[] = {
      {"triangle",
       [](Writer& w) { w.U8(7).Nums({10, 10}).U8(9).Count(2).Nums({20, 10, 20, 20}).U8(19); },
       rectf(10, 10, 20, 20)},
      {"from the origin",
       [](Writer& w) { w.U8(7).Nums({0, 0}).U8(9).Count(1).Nums({10, 10}); },
       rectf(10, 10, 10, 10)},
      {"curve", [](Writer& w) { w.U8(7).Nums({10, 10}).U8(15).Count(1).Nums({10, 20, 20, 20, 20, 10}); },
       rectf(10, 10, 20, 17.5f)},
      {"relative and axis lines",
       [](Writer& w) {
         // The path goes from (5, 5) by (3, 4) to (8, 9), across to x = 2 and up by 8 to (2, 1).
         // Code 11 takes an absolute x, code 14 a relative y.
         w.U8(7).Nums({5, 5}).U8(10).Count(1).Nums({3, 4}).U8(11).Count(1).Num(2).U8(14)
             .Count(1).Num(-8);
       },
       rectf(2, 1, 8, 9)},
      {"count below one draws nothing",
       [](Writer& w) { w.U8(7).Nums({5, 5}).U8(9).Count(0).U8(9).Num(-2); },
       rectf(5, 5, 5, 5)},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.what);
    CPathElement path(table);
    ASSERT_TRUE(DrawCommands(path, c.commands));
    rectf b;
    ASSERT_TRUE(path.GetBounds(b));
    EXPECT_FLOAT_EQ(c.bounds.left, b.left);
    EXPECT_FLOAT_EQ(c.bounds.top, b.top);
    EXPECT_FLOAT_EQ(c.bounds.right, b.right);
    EXPECT_FLOAT_EQ(c.bounds.bottom, b.bottom);
    // Draw leaves its points in cairo's current path, so they are removed before the next case
    // adds its own.
    cairo_new_path(cr());
    // Reset clears the bounds only.
    path.Reset();
    path.GetBounds(b);
    EXPECT_TRUE(b.IsEmpty());
  }
}

// The first control point of a smooth curve is twice the current point minus the last control
// point. After a curve ending at (10, 0) with control (10, 10) that is (10, -10). After a line
// there is nothing to reflect, and the current point itself is used.
TEST_F(CVGElementsTest, SmoothCurvesReflectTheLastControlPoint) {
  struct Case {
    const char* what;
    std::function<void(Writer&)> commands;
    // Expected first control point of the last curve in cairo's path.
    double cx, cy;
  } cases[] = {
      {"after a curve",
       [](Writer& w) {
         w.U8(7).Nums({0, 0}).U8(15).Count(1).Nums({0, 10, 10, 10, 10, 0}).U8(17).Count(1)
             .Nums({20, 10, 20, 0});
       },
       10, -10},
      {"after a line",
       [](Writer& w) {
         w.U8(7).Nums({0, 0}).U8(9).Count(1).Nums({10, 0}).U8(17).Count(1).Nums({20, 10, 20, 0});
       },
       10, 0},
      {"relative smooth after two relative curves",
       [](Writer& w) {
         w.U8(7).Nums({0, 0}).U8(16).Count(2).Nums({0, 5, 5, 5, 5, 0, 0, 5, 5, 5, 5, 0})
             .U8(18).Count(1).Nums({5, 5, 5, 0});
       },
       // Second curve: from (5,0), second control (10,5), end (10,0).
       10, -5},
      {"second item of one smooth command",
       [](Writer& w) {
         // The first item ends at (8, 0) with control (4, 6), so the second starts with (12, -6):
         // the reflection has to be renewed within one command, not just between commands.
         w.U8(7).Nums({0, 0}).U8(17).Count(2).Nums({4, 6, 8, 0, 12, 6, 16, 0});
       },
       12, -6},
      {"relative second item", [](Writer& w) {
         // The same numbers taken as offsets: the first item starts at the origin and so ends at
         // (8, 0) as before, which gives the same reflection.
         w.U8(7).Nums({0, 0}).U8(18).Count(2).Nums({4, 6, 8, 0, 4, 6, 8, 0});
       },
       12, -6},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPathElement path(table);
    ASSERT_TRUE(DrawCommands(path, c.commands));
    auto pts = PathPoints();
    ASSERT_GE(pts.size(), 3u);
    // A curve adds two control points and its end, so the third point from the back is the last
    // curve's first control point.
    auto first = pts[pts.size() - 3];
    EXPECT_NEAR(c.cx, first.first, 1e-4);
    EXPECT_NEAR(c.cy, first.second, 1e-4);
    cairo_new_path(cr());
  }
}

TEST_F(CVGElementsTest, UnknownSubCommandIsLogged) {
  CPathElement path(table);
  Writer w(1);
  // Code 21 is an element in the table but not a sub-command, so a path has to refuse it.
  w.U16(kAllDefaults).U8(7).Nums({1, 1}).U8(21);
  log->lines.clear();
  EXPECT_FALSE(DrawPath(path, w));
  EXPECT_EQ(1, log->Count("File Platform/PathElement"));
  EXPECT_EQ(1, log->Count("Error handling operation type 21"));
  // A sub-command cut short ends the path without failing it.
  Writer cut(1);
  // The count promises two points, four numbers, and one number follows.
  cut.U16(kAllDefaults).U8(7).Nums({1, 1}).U8(9).Count(2).Num(3);
  EXPECT_TRUE(DrawPath(path, cut));
}

// Renderings from several threads do not disturb one another.
TEST_F(CVGElementsTest, ConcurrentRenderingsAreSerialised) {
  Writer w(2);
  w.Size(16, 16).Circle(kFillColor | kStrokeBlack | kAllDefaults, 8, 8, 6).U32(0xFF8800).Eof();
  const Bytes file = w.File();
  ASSERT_TRUE(Render(file, 32, 32));
  const std::vector<uint8> expect = Pixels();
  // The threads only count mismatches; the check comes once, after all of them have been joined.
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The lambda captures by reference, so the joins below must come before these locals go out of
    // scope. Of the objects used for drawing, only the renderer is shared.
    threads.emplace_back([&] {
      tq7POffscreen own;
      // The fixture bitmap's colour type is used, since the bytes are compared with those it
      // produced.
      own.Create(1, 1, 32, bitmap.GetColorType(), 1);
      for (int i = 0; i < 20; ++i) {
        // Each rendering reads a stream of its own, because reading moves the position.
        tq7PBinMem* s = NewStream(file);
        const float size[2] = {32, 32};
        bool ok = renderer->RenderCVG(own, *s, size);
        delete s;
        // The result is tested before the pixels: the bitmap starts at 1 x 1, and after a failure
        // it may hold fewer bytes than the comparison reads.
        if (!ok || std::memcmp(own.GetBits(), expect.data(), expect.size()) != 0) ++bad;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(0, bad.load());
}

}  // namespace
