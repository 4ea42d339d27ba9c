// Label projection, icon-string comparisons and the engine hooks.
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/LabelHooks.h"
#include "periphery_fixture.h"
#include "support/null_text.h"

namespace periphery_test {
namespace {

// Checks three things separately: a label projection against the camera it was set from, the
// comparison results of icon strings, and the handling of a null text. The projection test builds
// a camera, hands it to Set and then demands the same pixels as the camera's own projection. The
// string tests mix the icon string with a second implementation of the same interface.
class LabelHooks : public PeripheryTest {};

TEST_F(LabelHooks, ProjectionKeepsScalesAndProjectsThroughTheCamera) {
  C3DCamera camera;
  const float limits[6] = {-18000000.f, 2.f, -9000000.f, 18000000.f, 60000000.f, 9000000.f};
  const float angles[6] = {-90.f, -360.f, -360.f, 90.f, 360.f, 360.f};
  camera.SetPositionLimits(limits);
  camera.SetAngleLimits(angles);
  camera.Init();
  camera.SetScreenSize(480, 640);
  camera.SetPerspective(22.5f, 22.5f, 17.f, 17.f, 1.f, 1000.f);
  // Far north, so that the longitude scale is well below one.
  camera.SetPosition(1000.f, 3000.f, 6000000.f);
  camera.Rotate(-0.6f, C3DCamera::eAxeX);
  camera.Update();
  const float s = camera.GetLongitudeScale();
  const float t = camera.GetInverseLongitudeScale();
  // Guards the test itself: with a scale near one, a projection that left the longitude scale out
  // would still pass.
  ASSERT_LT(s, 0.9f);
  const vec3i eye = camera.GetPosition();

  TLabelProjection p;
  const int32 origin[2] = {1000, 6000100};
  p.Set(&camera, origin);
  EXPECT_TRUE(p.scaleChanged);
  EXPECT_EQ(32000, p.origin32[0]);
  EXPECT_EQ(int32(uint32(6000100) << 5), p.origin32[1]);
  EXPECT_EQ(int32(s * (float(32000) - float(eye.x))), p.eyeOffset[0]);
  EXPECT_EQ(p.origin32[1] - eye.z, p.eyeOffset[1]);
  EXPECT_EQ(t * 32.0f, p.inverseScale32);
  EXPECT_EQ(s / 32, p.scaleBy32);
  // The same camera and origin again: the flag tells of a change since the previous Set, so it
  // must drop back to false.
  p.Set(&camera, origin);
  EXPECT_FALSE(p.scaleChanged);

  // A local point: x in longitude-scaled units, y against the map's axis;
  // projected as the camera projects that camera-unit point.
  struct Case {
    float x, y;
  } cases[] = {{0, 0}, {1.0f, 2.0f}, {-40.0f, 25.5f}};
  for (const Case& c : cases) {
    const float local[2] = {c.x, c.y};
    // The reverse of the local form: x is divided by the longitude scale (times t) and y is
    // subtracted, both in 1/32 units. For y = 25.5 that is 192003200 - 816 = 192002384.
    const int32 expectedPoint[2] = {p.origin32[0] + int32(c.x * t * 32.0f), p.origin32[1] - int32(c.y * 32.0f)};
    int32 screen[2], expected[2];
    float fs[2], expectedF[2];
    p.ToScreen(local, screen);
    p.ToScreenF(local, fs);
    ASSERT_TRUE(camera.ProjectToScreen(expectedPoint, expected));
    ASSERT_TRUE(camera.ProjectToScreenF(expectedPoint, expectedF));
    EXPECT_EQ(expected[0], screen[0]) << c.x;
    EXPECT_EQ(expected[1], screen[1]) << c.y;
    EXPECT_FLOAT_EQ(expectedF[0], fs[0]);
    EXPECT_FLOAT_EQ(expectedF[1], fs[1]);
  }
  // A camera moved to another latitude changes the scale.
  camera.SetPosition(1000.f, 3000.f, 100.f);
  camera.Update();
  p.Set(&camera, origin);
  EXPECT_TRUE(p.scaleChanged);
}

TEST_F(LabelHooks, IconStringsCompareAsTheirSlotsSay) {
  tq7Api::Icon::String abcd("abcd");
  tq7ApiImpl::TStringImpl abc(u"abc");
  const tq7Api::IString& s = abcd;
  EXPECT_EQ(0, s.Compare(static_cast<const tq7Api::IString&>(abc)));  // three units only
  // The char overload compares the whole text, so the extra "d" counts here although the interface
  // overload above gave 0 for the same letters.
  EXPECT_EQ(1, s.Compare("abc"));
  EXPECT_EQ(0, s.Compare("abcd"));
  EXPECT_EQ(-1, s.Compare("abce"));
  tq7Api::Icon::String mixed("ÄBcD");
  tq7ApiImpl::TStringImpl plain(u"abcd");
  EXPECT_EQ(0, mixed.CompareNoCase(plain));
  EXPECT_EQ(-1, abc.CompareNoCase(abcd));
  EXPECT_EQ(0, tq7Api::Icon::String("caf\xC3\xA9").Compare("caf\xC3\xA9"));
}

using wayline_test::NullText;

TEST_F(LabelHooks, ANullOtherTextIsReportedNotRead) {
  tq7Api::Icon::String s("x");
  NullText null;
  s.Compare(static_cast<const tq7Api::IString&>(null));
  s.CompareNoCase(null);
  // The cast selects the char overload. Results are ignored in all three calls; each must add one
  // log entry, which makes the 3 below.
  s.Compare(static_cast<const char*>(nullptr));
  EXPECT_EQ(3, log->Count("pszStr != NULL"));
  EXPECT_EQ(3, log->Count("Platform/StringBaseW"));
}

}  // namespace
}  // namespace periphery_test
