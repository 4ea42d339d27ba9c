// The polygon tessellator: ear cutting with Delaunay flips, its failures,
// the switched-off state, and simple polygons checked against the GLU
// tessellator.
#include <GL/glu.h>

#include <cstdint>
#include <random>

#include "Engine/Graphics/Tessellation.h"
#include "graphics_fixture.h"

namespace {

// Each test gets a fresh fixture, so tess begins in its initial, switched-off state and no
// capacity or setting leaks from one test to the next. Run is the entry for triangulating with it
// switched on; a test that needs the initial state has to call tess directly.
class TessellatorTest : public testing_platform::PlatformTest {
 protected:
  // Triangulates pts with a switched-on tessellator; false when it fails.
  bool Run(const std::vector<vec2i>& pts, std::vector<uint16>& out) {
    // Without this, Triangulate would succeed and write nothing, and the count below would keep
    // its marker value.
    tess.SetDisabled(0);
    const int32 n = int32(pts.size());
    EXPECT_TRUE(tess.Init(uint32(n), uint32(2 * n)));
    // A simple polygon of n points gives 3(n - 2) indices, so 3n + 3 leaves slack, and entries
    // that were not written stay recognisable as 0xBEEF.
    out.assign(size_t(3 * n + 3), 0xBEEF);
    // 0xABCD is 43981, not a multiple of three, so no whole number of triangles can produce it:
    // finding it again means that count was not written.
    uint16 count = 0xABCD;
    bool ok = tess.Triangulate(&n, pts.data(), out.data(), &count);
    if (ok) out.resize(count);
    else EXPECT_EQ(0xABCD, count) << "no output on failure";
    return ok;
  }
  CTessellator tess;
};

// Shoelace sum, left doubled so that it stays an exact integer. It is positive for
// counter-clockwise outlines and negative for clockwise ones: the square of side 10 gives 0 + 100
// + 100 + 0 = 200.
int64 TwiceArea(const std::vector<vec2i>& p) {
  int64 a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const vec2i& u = p[i];
    const vec2i& v = p[(i + 1) % p.size()];
    a += int64(u.x) * v.y - int64(u.y) * v.x;
  }
  return a;
}

// Cross product of two edges, with the same sign and scale as TwiceArea so that the two can be
// compared with ==. Corners (0,0), (10,0), (0,10) give 10 * 10 - 0 * 0 = 100.
int64 TwiceTriangle(const vec2i& a, const vec2i& b, const vec2i& c) {
  return int64(b.x - a.x) * (c.y - a.y) - int64(b.y - a.y) * (c.x - a.x);
}

// Even-odd rule with a ray towards greater x. The strict comparison on both ends counts a corner
// lying on the ray for one of its two edges, and it skips horizontal edges, which would otherwise
// divide by zero.
bool Inside(const std::vector<vec2i>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// A random star-shaped polygon, counter-clockwise.
std::vector<vec2i> Star(std::mt19937& rng, int n) {
  // The radius stays well above zero and the angle grows evenly, so each corner is seen from the
  // origin and the outline cannot cross itself.
  std::uniform_real_distribution<double> radius(200.0, 1000.0);
  std::vector<vec2i> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = radius(rng);
    p.push_back(vec2i(int32(std::lround(r * std::cos(a))), int32(std::lround(r * std::sin(a)))));
  }
  return p;
}

// Total area of the triangles GLU makes of the polygon.
struct GluArea {
  // tri keeps pointers into v, so v has to be complete before the first vertex is handed to GLU;
  // growing it later would leave them dangling.
  std::vector<GLdouble> v;
  std::vector<const GLdouble*> tri;
  double area2 = 0;
  static void GLAPIENTRY Vertex(void* data, void* user) {
    auto* self = static_cast<GluArea*>(user);
    self->tri.push_back(static_cast<const GLdouble*>(data));
    if (self->tri.size() == 3) {
      const GLdouble *a = self->tri[0], *b = self->tri[1], *c = self->tri[2];
      // The absolute value makes the sum independent of the winding GLU gives a triangle.
      self->area2 += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
      self->tri.clear();
    }
  }
  // With an edge flag callback registered GLU emits no fans or strips, which is what lets Vertex
  // cut the stream into groups of three.
  static void GLAPIENTRY Edge(GLboolean, void*) {}  // forces separate triangles
  double Of(const std::vector<vec2i>& p) {
    v.clear();
    tri.clear();
    area2 = 0;
    for (const vec2i& q : p) {
      v.push_back(q.x);
      v.push_back(q.y);
      v.push_back(0);
    }
    GLUtesselator* t = gluNewTess();
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&Vertex));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&Edge));
    gluTessBeginPolygon(t, this);
    gluTessBeginContour(t);
    // The same pointer serves as position and as vertex data; the data pointer comes back in
    // Vertex, together with the this pointer given to gluTessBeginPolygon.
    for (size_t i = 0; i < p.size(); ++i) gluTessVertex(t, &v[3 * i], &v[3 * i]);
    gluTessEndContour(t);
    gluTessEndPolygon(t);
    gluDeleteTess(t);
    return area2;
  }
};

}  // namespace

TEST_F(TessellatorTest, TriangleAndConvexQuadrilateral) {
  std::vector<uint16> out;
  ASSERT_TRUE(Run({vec2i(0, 0), vec2i(10, 0), vec2i(0, 10)}, out));
  EXPECT_EQ((std::vector<uint16>{0, 1, 2}), out);
  const std::vector<vec2i> square = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10)};
  ASSERT_TRUE(Run(square, out));
  ASSERT_EQ(6u, out.size());
  EXPECT_EQ(TwiceArea(square), TwiceTriangle(square[out[0]], square[out[1]], square[out[2]]) +
                                   TwiceTriangle(square[out[3]], square[out[4]], square[out[5]]));
  // Co-circular corners keep the diagonal the ear cutting made (0-2).
  EXPECT_EQ((std::vector<uint16>{0, 1, 2, 2, 3, 0}), out);
  // A quadrilateral with a bad diagonal is flipped to the better one.
  const std::vector<vec2i> kite = {vec2i(0, 0), vec2i(100, -10), vec2i(200, 0), vec2i(100, 10)};
  // The circle through corners 0, 1 and 2 has its centre at (100, 495) and radius 505. Corner 3 is
  // 485 from that centre, so it lies inside and the 200 long diagonal 0-2 gives way to the 20 long
  // 1-3. In the square above, corner 3 lies exactly on the circle, so nothing is flipped.
  ASSERT_TRUE(Run(kite, out));
  ASSERT_EQ(6u, out.size());
  for (size_t t = 0; t < 6; t += 3) {
    std::vector<uint16> tri(out.begin() + long(t), out.begin() + long(t) + 3);
    EXPECT_TRUE(std::count(tri.begin(), tri.end(), 1) && std::count(tri.begin(), tri.end(), 3))
        << "the short diagonal 1-3 is kept";
  }
}

TEST_F(TessellatorTest, BadOutlinesFail) {
  std::vector<uint16> out;
  EXPECT_FALSE(Run({vec2i(0, 0), vec2i(0, 10), vec2i(10, 10), vec2i(10, 0)}, out)) << "clockwise";
  EXPECT_FALSE(Run({vec2i(0, 0), vec2i(5, 0), vec2i(10, 0)}, out)) << "collinear";
  EXPECT_FALSE(Run({vec2i(0, 0), vec2i(5, 0)}, out)) << "two points";
}

// Points 3 and 4 coincide, so a test for points inside an ear meets a point equal to one of the
// ear's own corners. The area is compared, not the number of triangles, because a triangle without
// area may be part of the result.
TEST_F(TessellatorTest, RepeatedLastPointDoesNotBlockItsCorner) {
  const std::vector<vec2i> p = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10), vec2i(0, 10)};
  std::vector<uint16> out;
  ASSERT_TRUE(Run(p, out));
  int64 area = 0;
  for (size_t t = 0; t + 2 < out.size(); t += 3) area += std::llabs(TwiceTriangle(p[out[t]], p[out[t + 1]], p[out[t + 2]]));
  EXPECT_EQ(TwiceArea(p), area);
}

TEST_F(TessellatorTest, SwitchedOffItSucceedsWithoutOutput) {
  const std::vector<vec2i> p = {vec2i(0, 0), vec2i(10, 0), vec2i(0, 10)};
  // Called directly because Run would switch the tessellator on. Success here says nothing about
  // output: count and the buffer keep what the caller put there.
  const int32 n = 3;
  uint16 out[6] = {7, 7, 7, 7, 7, 7}, count = 42;
  EXPECT_TRUE(tess.Init(3, 6));
  EXPECT_TRUE(tess.Triangulate(&n, p.data(), out, &count));
  EXPECT_EQ(42, count);
  EXPECT_EQ(7, out[0]);
}

// The mesh store reports a caller that overruns the capacities it asked
// for, or a face with a repeated corner, and hands out no record beyond
// them.
TEST_F(TessellatorTest, TheMeshStoreReportsOverrunCapacitiesAndDegenerateFaces) {
  // Room for two vertices and one face; the third vertex and the second face below are the first
  // ones over the limit.
  CSectionTrg mesh;
  ASSERT_TRUE(mesh.Init(2, 1));
  EXPECT_EQ(0u, mesh.AddVertex(vec2i(0, 0), TQ7UINT_MAX, TQ7UINT_MAX));
  EXPECT_EQ(1u, mesh.AddVertex(vec2i(5, 0), TQ7UINT_MAX, TQ7UINT_MAX));
  EXPECT_EQ(0, log->Count("max_num_vertices>num_vertices"));
  EXPECT_EQ(TQ7UINT_MAX, mesh.AddVertex(vec2i(0, 5), TQ7UINT_MAX, TQ7UINT_MAX));
  EXPECT_EQ(1, log->Count("max_num_vertices>num_vertices"));
  EXPECT_EQ(2u, mesh.GetVertexCount());
  EXPECT_EQ(0u, mesh.AddFace(0, 1, 0));
  EXPECT_EQ(0, log->Count("v1!=v2&&v2!=v3"));
  // This face breaks both rules at once, the capacity and the repeated corner, and each is
  // reported on its own.
  EXPECT_EQ(TQ7UINT_MAX, mesh.AddFace(0, 0, 1));
  EXPECT_EQ(1, log->Count("max_num_faces>num_faces"));
  EXPECT_EQ(1, log->Count("v1!=v2&&v2!=v3"));
  EXPECT_EQ(1u, mesh.GetFaceCount());
  // a whole polygon within the capacities asked for reports nothing
  std::vector<uint16> out;
  ASSERT_TRUE(Run({vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10)}, out));
  EXPECT_EQ(0, log->Count("TQ7UINT_MAX"));
  EXPECT_EQ(1, log->Count("max_num_faces>num_faces"));
}

TEST_F(TessellatorTest, PolygonsBeyondSixteenBitIndicesAreRefused) {
  // The last polygon whose triangles' indices a 16-bit count still holds, the first
  // whose count would wrap, and one beyond 16-bit vertex ids.
  const struct {
    // 21847 points make 21845 triangles and 65535 indices, the largest 16-bit count. One point
    // more makes 65538, which would wrap to 2.
    int n;
    bool ok;
  } cases[] = {{21847, true}, {21848, false}, {30000, false}, {70000, false}};
  for (const auto& c : cases) {
    std::vector<vec2i> p;
    for (int i = 0; i < c.n; ++i) {
      const double a = 2 * M_PI * i / c.n;
      // On a radius of a million units neighbouring corners are about 287 apart at 21847 points
      // and 90 at 70000, so cutting to integers keeps them distinct.
      p.push_back(vec2i(int32(1e6 * std::cos(a)), int32(1e6 * std::sin(a))));
    }
    std::vector<uint16> out;
    EXPECT_EQ(c.ok, Run(p, out)) << "n " << c.n;
    if (c.ok) {
      EXPECT_EQ(65535u, out.size()) << "n " << c.n;
    }
  }
}

TEST_F(TessellatorTest, RandomPolygonsAgreeWithGlu) {
  // The fixed seed makes a failing polygon come back on the next run.
  std::mt19937 rng(1234);
  GluArea glu;
  for (int round = 0; round < 40; ++round) {
    const int n = 5 + round * 3;
    const std::vector<vec2i> p = Star(rng, n);
    std::vector<uint16> out;
    ASSERT_TRUE(Run(p, out)) << "n " << n;
    EXPECT_EQ(size_t(3 * (n - 2)), out.size()) << "n " << n;
    int64 area = 0;
    for (size_t t = 0; t < out.size(); t += 3) {
      const vec2i &a = p[out[t]], &b = p[out[t + 1]], &c = p[out[t + 2]];
      const int64 tri = TwiceTriangle(a, b, c);
      EXPECT_GT(tri, 0) << "every triangle keeps the outline's winding";
      area += tri;
      EXPECT_TRUE(Inside(p, (a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0)) << "triangle inside, n " << n;
    }
    // Equal areas, together with positive triangles whose centroids lie inside, make a gap or an
    // overlap show up.
    EXPECT_EQ(TwiceArea(p), area) << "n " << n;
    EXPECT_NEAR(double(TwiceArea(p)), glu.Of(p), 1e-6 * double(TwiceArea(p))) << "n " << n;
  }
}

TEST_F(TessellatorTest, RendererEntryFillsTheIndexList) {
  testing_support::HeadlessGL gl(8, 8);
  ASSERT_TRUE(gl.ok());
  testing_graphics::HeadlessContext ctx(&gl);
  CSceneMgr scene{nullptr, 0};
  scene.SetGLContext(&ctx);
  COpenGLRenderer r(&scene);
  // The fonts have to be in the resource root before the renderer starts, because it loads them
  // from there.
  testing_graphics::TestFonts::Install();
  ASSERT_TRUE(r.InitRenderingAPI());
  const vec2i square[4] = {vec2i(0, 0), vec2i(10, 0), vec2i(10, 10), vec2i(0, 10)};
  TesselationVector indices;
  EXPECT_TRUE(r.Tesselate(square, 4, indices));
  EXPECT_TRUE(indices.empty()) << "shipped switched off";
  r.GetTessellator()->SetDisabled(0);
  EXPECT_TRUE(r.Tesselate(square, 4, indices));
  EXPECT_EQ(6u, indices.size());
  // The list must stay at 6 indices; appending would give 12.
  EXPECT_TRUE(r.Tesselate(square, 4, indices));
  EXPECT_EQ(6u, indices.size()) << "a filled list is left alone";
  TesselationVector bad;
  const vec2i clockwise[4] = {vec2i(0, 0), vec2i(0, 10), vec2i(10, 10), vec2i(10, 0)};
  EXPECT_FALSE(r.Tesselate(clockwise, 4, bad));
  EXPECT_TRUE(bad.empty());
}
