// Compares the camera with values computed independently by
// camera_oracle.py (its output file is named by CAMERA_ORACLE).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Quaternion.h"
#include "camera_fixture.h"

namespace {

// Each line is a name followed by numbers, and a name that occurs again appends to its earlier
// list. An unset variable or a file that can't be opened gives an empty map, which SetUp turns
// into a failure.
std::map<std::string, std::vector<double>> Load() {
  std::map<std::string, std::vector<double>> out;
  const char* path = std::getenv("CAMERA_ORACLE");
  if (!path) return out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name;
    s >> name;
    // Reading stops at the first token that isn't a number; a name with no numbers gets no entry
    // at all.
    double v;
    while (s >> v) out[name].push_back(v);
  }
  return out;
}

// Within float precision of the larger magnitude.
void ExpectClose(double want, double got, const std::string& what, double floor = 1e-5) {
  // The floor decides for small values: with 1e-5 the relative part takes over above a magnitude
  // of 25, so 1000 is allowed 4e-4.
  const double tol = std::max(floor, 4e-7 * std::max(std::fabs(want), std::fabs(got)));
  EXPECT_NEAR(want, got, tol) << what;
}

class Oracle : public ::testing::Test {
 protected:
  void SetUp() override {
    values = Load();
    // A fatal failure in SetUp keeps the test body from running, so no test indexes into an empty
    // map.
    ASSERT_FALSE(values.empty()) << "CAMERA_ORACLE names no readable output of camera_oracle.py";
  }
  std::map<std::string, std::vector<double>> values;
};

TEST_F(Oracle, ZoomTable) {
  CMapController mc;
  const std::vector<double>& z = values["zoom"];
  ASSERT_EQ(122u, z.size());
  // Exact equality: the double is rounded to float first, so the table must hold those very
  // floats.
  for (int i = 0; i < 122; ++i) EXPECT_EQ(float(z[i]), mc.GetZoomAltitudes()[i]) << i;
}

TEST_F(Oracle, Poses) {
  // Poses must be numbered from 0 without gaps, as the loop ends at the first missing number. Each
  // pose also needs its rows, euler, clip, proj, foot and ray entries, because operator[] gives an
  // empty vector for an absent name.
  for (int i = 0; values.count("pose" + std::to_string(i)); ++i) {
    const std::string n = std::to_string(i);
    const std::vector<double>& p = values["pose" + n];
    C3DCamera cam;
    camera_test::SetUpCamera(cam, 480, 640);
    cam.SetPerspective(22.5f, 22.5f, 17.f, 17.f, 1.f, 1000.f);
    cam.SetPosition(float(p[0]), float(p[1]), float(p[2]));
    camera_test::Turn(cam, p[3], p[4]);
    cam.Update();
    const std::vector<double>& rows = values["rows" + n];
    for (int r = 0; r < 3; ++r) {
      const vec3& a = *cam.GetAxis(C3DCamera::TAxe(r));
      ExpectClose(rows[3 * r], a.x, "row x pose " + n);
      ExpectClose(rows[3 * r + 1], a.y, "row y pose " + n);
      ExpectClose(rows[3 * r + 2], a.z, "row z pose " + n);
    }
    const std::vector<double>& e = values["euler" + n];
    // For angles up to 360 the relative part is at most 1.44e-4, so the 1e-3 floor decides.
    ExpectClose(e[0], cam.GetAngleDegrees(C3DCamera::eAxeX), "tilt pose " + n, 1e-3);
    ExpectClose(e[1], cam.GetAngleDegrees(C3DCamera::eAxeY), "heading pose " + n, 1e-3);
    const std::vector<double>& clip = values["clip" + n];
    ExpectClose(clip[0], cam.GetLongitudeScale(), "longitude scale pose " + n);
    ExpectClose(clip[1], cam.GetFrustum()->GetNear(), "near pose " + n);
    ExpectClose(clip[2], cam.GetFrustum()->GetFar(), "far pose " + n);
    const std::vector<double>& proj = values["proj" + n];
    for (int k = 0; k < 16; ++k) ExpectClose(proj[k], cam.GetProjection()[k], "projection " + std::to_string(k));
    planed ground;
    ground.n = vec3d(0, 1, 0);
    ground.d = 0;
    // A plane cuts a six-sided frustum in at most six points.
    vec3d hits[6];
    int32 count = 0;
    cam.GetFrustum()->IntersectPlane(ground, count, hits);
    const std::vector<double>& foot = values["foot" + n];
    // Four corners need eight numbers, x and z in turn. Corners are compared by index, so both
    // sides must list them in the same order.
    ASSERT_EQ(foot.size(), size_t(2 * count)) << "footprint pose " << n;
    for (int k = 0; k < count; ++k) {
      ExpectClose(foot[2 * k], hits[k].x, "footprint x pose " + n, 0.05);
      ExpectClose(foot[2 * k + 1], hits[k].z, "footprint z pose " + n, 0.05);
    }
    vec3 ray;
    ASSERT_TRUE(cam.TransformToWorld(vec2(120, 500), ray, 0));
    const std::vector<double>& r = values["ray" + n];
    ExpectClose(r[0], ray.x, "ray x pose " + n, 0.25);
    ExpectClose(r[1], ray.z, "ray z pose " + n, 0.25);
  }
}

TEST_F(Oracle, Nlerp) {
  const std::vector<double>& ends = values["nlerp_ends"];
  ASSERT_EQ(8u, ends.size());
  const vec4 a{static_cast<float>(ends[0]), static_cast<float>(ends[1]), static_cast<float>(ends[2]),
               static_cast<float>(ends[3])};
  const vec4 b{static_cast<float>(ends[4]), static_cast<float>(ends[5]), static_cast<float>(ends[6]),
               static_cast<float>(ends[7])};
  // Each name pairs with the blend factor at the same index in ts.
  const char* names[] = {"nlerp0", "nlerp0.25", "nlerp0.5", "nlerp1"};
  const float ts[] = {0, 0.25f, 0.5f, 1};
  for (int i = 0; i < 4; ++i) {
    vec4 q;
    // The last argument, 1, asks for the short arc.
    QuatNlerp(ts[i], a, b, q, 1);
    const std::vector<double>& w = values[names[i]];
    ExpectClose(w[0], q.x, names[i]);
    ExpectClose(w[1], q.y, names[i]);
    ExpectClose(w[2], q.z, names[i]);
    ExpectClose(w[3], q.w, names[i]);
  }
}

}  // namespace
