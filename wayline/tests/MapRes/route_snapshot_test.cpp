// The route snapshot drawn into caller memory: layout and centring, the
// route and track lines with their thinning, markers, background, frame,
// transparency and the track's input rules, read back from the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/MapRes/RouteSnapshot.h"
#include "platform_fixture.h"
#include "support/route_fakes.h"

using namespace route_fakes;

namespace {

const uint16 kUntouched = 0x0841;

class RouteSnapshotTest : public testing_platform::PlatformTest {
 protected:
  // the wide-line area the platform start-up makes for the rasteriser
  void SetUp() override {
    PlatformTest::SetUp();
    ownArea = _PThickLineShared::Get() == nullptr;
    ASSERT_EQ(1, _PThickLineShared::StartUp());
  }
  void TearDown() override {
    data.reset();
    if (ownArea) _PThickLineShared::ShutDown();
    PlatformTest::TearDown();
  }
  bool ownArea = false;
  FakeRoute route;
  FakeMap map;
  std::unique_ptr<CRouteDrawingData> data;
  std::vector<uint16> image;
  int32 W = 300, H = 280, X = 20, Y = 12;

  // Path links whose reference points are the given map points (path link
  // 0 at the destination end).
  void MakeRoute(const std::vector<vec2i>& points) {
    route.links.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      TLinkPathData r;
      r.m_ptLinkFirstPoint = Local(points[i]);
      r.m_rcLinkBounds = recti(r.m_ptLinkFirstPoint.x, r.m_ptLinkFirstPoint.y, r.m_ptLinkFirstPoint.x,
                               r.m_ptLinkFirstPoint.y);
      r.m_nLinkOffset = int32(10 + i);
      r.m_nLinkLength = 100;
      r.m_nTileID = int32((1u << (2 * 5 + 7)) | (1u << (5 + 4)));
      route.links.push_back(r);
    }
    data.reset(new CRouteDrawingData(&route, &map));
    ASSERT_TRUE(data->Create());
    data->SetVehicle(int32(points.size()) - 1, 0, points.back());
    ASSERT_NE(nullptr, data->GetSnapshot());
  }
  CRouteSnapshot& Snap() { return *data->GetSnapshot(); }
  void Draw(CRouteSnapshot& s, int32 w = 240, int32 h = 240) {
    image.assign(size_t(W * H), kUntouched);
    ASSERT_TRUE(s.Draw(image.data(), X, Y, w, h, W, H));
  }
  uint16 At(int32 x, int32 y) const { return image[size_t((Y + y) * W + X + x)]; }
  uint16 AtPoint(CRouteSnapshot& s, const vec2i& map) const {
    const vec2i p = s.ToScreen(map);
    return At(p.x, p.y);
  }
  // 5-6-5 with red in the high bits, as the context's own surfaces
  static uint16 Pixel(uint32 colour) {
    tq7PSoftDrawContext16 dc;
    dc.Create(1, 1, 1);
    dc.ConvertColor(colour);
    return uint16(colour);
  }
  int32 Count(uint32 colour) const {
    int32 n = 0;
    for (uint16 p : image) n += p == Pixel(colour);
    return n;
  }
};

TEST_F(RouteSnapshotTest, DefaultsAndPreferences) {
  MakeRoute({vec2i(kOx, kOy), vec2i(kOx + 1000, kOy)});
  CRouteSnapshot& s = Snap();
  int32 line = 0, outline = 0;
  uint32 c = 0, o = 0;
  bool transparent = true;
  EXPECT_EQ(0, s.GetLineWidth(line));
  EXPECT_EQ(0, s.GetOutlineWidth(outline));
  EXPECT_EQ(2, line);
  EXPECT_EQ(2, outline);
  s.GetRouteColours(c, o);
  EXPECT_EQ(0xFF0000FFu, c);
  EXPECT_EQ(0xFF0000FFu, o);
  s.GetTrackColours(c, o);
  EXPECT_EQ(0xFFFF0000u, c);
  EXPECT_EQ(0xFFFF0000u, o);
  s.GetBackground(transparent, c);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(0xFFC08000u, c);
  EXPECT_EQ(0, s.SetLineWidth(5));
  EXPECT_EQ(0, s.SetOutlineWidth(3));
  EXPECT_EQ(0, s.SetRouteColours(1, 2));
  EXPECT_EQ(0, s.SetTrackColours(3, 4));
  EXPECT_EQ(0, s.SetBackground(true, 5));
  s.GetLineWidth(line);
  s.GetOutlineWidth(outline);
  EXPECT_EQ(5, line);
  EXPECT_EQ(3, outline);
  s.GetRouteColours(c, o);
  EXPECT_EQ(1u, c);
  EXPECT_EQ(2u, o);
  s.GetTrackColours(c, o);
  EXPECT_EQ(3u, c);
  EXPECT_EQ(4u, o);
  s.GetBackground(transparent, c);
  EXPECT_TRUE(transparent);
  EXPECT_EQ(5u, c);
  // a new creation of the route brings a fresh snapshot
  s.AddTrackPosition(2.5, 1.5);
  ASSERT_TRUE(data->Create());
  EXPECT_TRUE(data->GetSnapshot()->GetTrack().empty());
  data->GetSnapshot()->GetLineWidth(line);
  EXPECT_EQ(2, line);
  data->Clear();
  EXPECT_EQ(nullptr, data->GetSnapshot());
}

// East-west distances count 0.7: a wide flat route is centred vertically,
// a tall narrow one horizontally.
TEST_F(RouteSnapshotTest, LayoutCentresTheShorterSide) {
  struct Case {
    std::vector<vec2i> points;
    float scaleX, scaleY;
    int32 offsetX, offsetY;
    vec2i destination;  // screen position of path link 0
  } cases[] = {
      {{vec2i(kOx + 3000, kOy), vec2i(kOx, kOy)}, 3000 / 220.f, 3000 * 0.7f / 220, 0, 110, vec2i(230, 120)},
      {{vec2i(kOx, kOy + 2200), vec2i(kOx + 700, kOy)}, 10 / 0.7f, 10, 85, 0, vec2i(95, 10)},
  };
  for (const Case& c : cases) {
    MakeRoute(c.points);
    CRouteSnapshot& s = Snap();
    EXPECT_NEAR(c.scaleX, s.GetScaleX(), 1e-3);
    EXPECT_NEAR(c.scaleY, s.GetScaleY(), 1e-3);
    EXPECT_EQ(c.offsetX, s.GetOffsetX());
    EXPECT_EQ(c.offsetY, s.GetOffsetY());
    EXPECT_EQ(c.destination.x, s.ToScreen(c.points[0]).x);
    EXPECT_EQ(c.destination.y, s.ToScreen(c.points[0]).y);
  }
}

TEST_F(RouteSnapshotTest, PictureHasBackgroundFrameRouteAndDestinationOnly) {
  MakeRoute({vec2i(kOx + 3000, kOy), vec2i(kOx + 2000, kOy), vec2i(kOx + 1000, kOy), vec2i(kOx, kOy)});
  CRouteSnapshot& s = Snap();
  Draw(s);
  EXPECT_EQ(Pixel(0xFFC08000), At(50, 50));
  EXPECT_EQ(Pixel(0xFFFFFFFF), At(1, 1));
  EXPECT_EQ(Pixel(0xFFFFFFFF), At(239, 100));
  EXPECT_EQ(Pixel(0xFF00FF00), AtPoint(s, vec2i(kOx + 3000, kOy)));
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(s, vec2i(kOx + 1500, kOy)));
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(s, vec2i(kOx + 100, kOy)));
  // nothing outside the picture's rectangle of the image
  for (int32 y = 0; y < H; ++y)
    for (int32 x = 0; x < W; ++x)
      if (x < X || y < Y || x >= X + 240 || y >= Y + 240) {
        ASSERT_EQ(kUntouched, image[size_t(y * W + x)]) << x << "," << y;
      }

  // the vehicle on path link 1: only the last stretch is left
  data->SetVehicle(1, 0, vec2i(kOx + 2000, kOy));
  Draw(s);
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(s, vec2i(kOx + 2500, kOy)));
  EXPECT_EQ(Pixel(0xFFC08000), AtPoint(s, vec2i(kOx + 1500, kOy)));
}

TEST_F(RouteSnapshotTest, SinglePathLinkDrawsOnlyTheDestinationMarker) {
  MakeRoute({vec2i(kOx + 500, kOy + 300)});
  Draw(Snap());
  EXPECT_EQ(0, Count(0xFF0000FF));
  EXPECT_EQ(100, Count(0xFF00FF00));
}

// The line ends at the start waypoint when the whole route is left; the
// destination is the last waypoint.
TEST_F(RouteSnapshotTest, WaypointsGiveTheEnds) {
  IRouteSource::TWaypoint start, end;
  start.position = vec2i(kOx, kOy + 1000);
  end.position = vec2i(kOx + 3000, kOy + 1000);
  route.waypoints = {start, end};
  MakeRoute({vec2i(kOx + 3000, kOy), vec2i(kOx + 1500, kOy), vec2i(kOx, kOy)});
  CRouteSnapshot& s = Snap();
  EXPECT_EQ(kOy + 1000, s.GetBounds().bottom);
  Draw(s);
  EXPECT_EQ(Pixel(0xFF00FF00), AtPoint(s, end.position));
  // destination to link 1, then link 1 to the start waypoint
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(s, vec2i(kOx + 2250, kOy + 500)));
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(s, vec2i(kOx + 750, kOy + 500)));
  EXPECT_EQ(Pixel(0xFFC08000), AtPoint(s, vec2i(kOx + 100, kOy)));
}

TEST_F(RouteSnapshotTest, TrackTakesNewNonZeroPositionsAndHasEndMarkers) {
  data.reset(new CRouteDrawingData(&route, &map));  // never created
  CRouteSnapshot s(data.get());
  s.AddTrackPosition(47.123456789, 0.000001);  // x truncates to 0
  s.AddTrackPosition(47.0, 8.0);
  s.AddTrackPosition(47.0, 8.0);
  s.AddTrackPosition(47.000009, 8.000009);  // same map units
  s.AddTrackPosition(47.01, 8.02);
  s.AddTrackPosition(-47.000019, -8.000019);
  ASSERT_EQ(3u, s.GetTrack().size());
  EXPECT_EQ(800000, s.GetTrack()[0].x);
  EXPECT_EQ(4700000, s.GetTrack()[0].y);
  EXPECT_EQ(-800001, s.GetTrack()[2].x);
  EXPECT_EQ(-4700001, s.GetTrack()[2].y);
  s.AddTrackPosition(-47.0, 0.0);
  ASSERT_EQ(3u, s.GetTrack().size());
  // bounds come from the track alone when there is no route
  EXPECT_EQ(-800001, s.GetBounds().left);
  EXPECT_EQ(802000, s.GetBounds().right);

  CRouteSnapshot t(data.get());
  t.AddTrackPosition(47.0, 8.0);
  t.AddTrackPosition(47.0, 8.01);
  t.AddTrackPosition(47.005, 8.02);
  Draw(t);
  EXPECT_EQ(Pixel(0xFFFF0000), AtPoint(t, vec2i(800000, 4700000)));   // first: 0xFFFF0000
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(t, vec2i(802000, 4700500)));   // last: 0xFF0000FF
  EXPECT_EQ(Pixel(0xFFFF0000), AtPoint(t, vec2i(800600, 4700000)));   // track line
  EXPECT_EQ(0, Count(0xFF00FF00));                                   // no destination
}

// From 100 points on only every third one (and the last) is drawn through.
TEST_F(RouteSnapshotTest, LongTracksAreThinnedToEveryThirdPoint) {
  data.reset(new CRouteDrawingData(&route, &map));
  for (int32 count : {99, 100}) {
    SCOPED_TRACE(count);
    CRouteSnapshot s(data.get());
    s.SetTrackColours(0xFFFFFF00, 0xFFFFFF00);
    for (int32 i = 0; i < count; ++i) {
      // points 1, 4, 7, ... lie 0.05 degrees north of the line
      const double lat = 47.0 + (i % 3 == 1 && i < count - 1 ? 0.05 : 0.0);
      s.AddTrackPosition(lat, 8.0 + i * 0.001);
    }
    Draw(s);
    const vec2i bump = s.ToScreen(s.GetTrack()[49]);  // i = 49 is a bump
    const vec2i base = s.ToScreen(s.GetTrack()[48]);
    const uint16 midway = At(bump.x, (bump.y + base.y) / 2);
    if (count < 100)
      EXPECT_EQ(Pixel(0xFFFFFF00), midway);
    else
      EXPECT_EQ(Pixel(0xFFC08000), midway);
  }
}

TEST_F(RouteSnapshotTest, TransparentKeepsThePixelsAndBadTargetsAreRefused) {
  MakeRoute({vec2i(kOx + 3000, kOy), vec2i(kOx, kOy)});
  CRouteSnapshot& s = Snap();
  s.SetBackground(true, 0xFFC08000);
  Draw(s);
  EXPECT_EQ(kUntouched, At(50, 50));
  EXPECT_EQ(Pixel(0xFFFFFFFF), At(1, 1));
  EXPECT_EQ(Pixel(0xFF0000FF), AtPoint(s, vec2i(kOx + 1500, kOy)));
  EXPECT_EQ(0, Count(0xFFC08000));
  // a picture reaching past the image is cut at its edges
  image.assign(size_t(W * H), kUntouched);
  ASSERT_TRUE(s.Draw(image.data(), W - 100, H - 50, 240, 240, W, H));
  EXPECT_EQ(Pixel(0xFFFFFFFF), image[size_t((H - 49) * W + W - 99)]);
  EXPECT_EQ(kUntouched, image[size_t((H - 51) * W + W - 1)]);
  EXPECT_FALSE(s.Draw(nullptr, 0, 0, 240, 240, W, H));
  EXPECT_FALSE(s.Draw(image.data(), 0, 0, 0, 240, W, H));
  EXPECT_FALSE(s.Draw(image.data(), 0, 0, 240, 240, -1, H));
  EXPECT_FALSE(s.Draw(image.data(), W, 0, 240, 240, W, H));
  EXPECT_FALSE(s.Draw(image.data(), -240, 0, 240, 240, W, H));
  for (uint16 p : image) ASSERT_NE(Pixel(0xFFC08000), p);
}

}  // namespace

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/ImageFiles/ImageFiles.h"

namespace {

// A picture to look at: a winding route, the track driven along its first
// half with some wobble, written as PNG into the build folder (or the
// folder named by MAPRES_PICTURE_DIR).
TEST_F(RouteSnapshotTest, PictureOfARouteAndItsTrack) {
  std::vector<vec2i> points;
  for (int32 i = 0; i <= 120; ++i)  // path link 0 at the destination end
    points.push_back(vec2i(kOx + 4000 - i * 30, kOy + int32(1200 * std::sin(i * 0.06))));
  MakeRoute(points);
  CRouteSnapshot& s = Snap();
  for (int32 i = 120; i >= 60; --i) {
    const vec2i& p = points[size_t(i)];
    s.AddTrackPosition((p.y + 40 * std::cos(i * 0.5)) / 100000.0, p.x / 100000.0);
  }
  data->SetVehicle(60, 0, points[60]);
  W = 240, H = 240, X = 0, Y = 0;
  Draw(s);
  EXPECT_EQ(Pixel(0xFF00FF00), AtPoint(s, points[0]));
  tq7POffscreen rgb;
  ASSERT_TRUE(rgb.Create(W, H, 24, tq7POffscreen::clrTypeRGB, 1));
  rgb.Lock();
  for (int32 i = 0; i < W * H; ++i) {
    const uint16 p = image[size_t(i)];
    uint8* o = rgb.GetBits() + (i / W) * rgb.GetLineSize() + (i % W) * 3;
    o[0] = uint8((p >> 11) << 3), o[1] = uint8(((p >> 5) & 63) << 2), o[2] = uint8((p & 31) << 3);
  }
  rgb.Unlock();
  std::vector<uint8> png(1 << 20);
  uint32 size = uint32(png.size());
  ASSERT_TRUE(tq7SavePNGToMemory(png.data(), size, rgb));
  const char* env = std::getenv("MAPRES_PICTURE_DIR");
  const std::string dir = env ? env : MAPRES_PICTURE_DIR;
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/route_snapshot.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), size);
}

}  // namespace
