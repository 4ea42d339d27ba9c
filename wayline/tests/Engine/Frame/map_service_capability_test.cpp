// A map service made through the service client on a surfaceless Mesa
// context drives the real camera controller over the Andorra map: frames
// start with a notice on the next tick, the view is centred, zoomed,
// turned, tilted and dragged with a fling, screen and world points convert
// both ways, the screenshot shows the streets, and the place under the
// cursor survives a detach and a re-attach at the other orientation.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "Platform/Periphery/ApiString.h"
#include "map_service_gl_fixture.h"
#include "support/progress_calls.h"

namespace engine_test {
namespace {

// What a progress listener heard, in order ("start 1", "complete -3").
using RecordingListener = wayline_test::ProgressCalls;

// The picture a screenshot wrote, as RGBA rows from the top.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool Read(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
  }
  // 0xBBGGRR at (x, y) from the top left.
  uint32 At(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16;
  }
};

class MapServiceCapabilityTest : public MapServiceGLFixture {
 protected:
  static constexpr int kSide = 800;
  // A square surface, so that the service's area can stand upright
  // (480 x 800) and lie (800 x 480) on it.
  void SetUp() override {
    MapServiceGLFixture::SetUp();
    manager.SetGLContext(nullptr);
    context.reset();
    // (The display is shared: the old one ends before the new one starts.)
    gl.reset();
    gl.reset(new testing_support::HeadlessGL(kSide, kSide));
    ASSERT_TRUE(gl->ok()) << gl->error();
    context.reset(new testing_graphics::HeadlessContext(gl.get(), 480, 800));
    manager.SetGLContext(context.get());
  }
  vec2i Under(CMapService* s, const vec2i& screen) {
    tq7ApiImpl::TCoordinates at;
    EXPECT_EQ(0, s->ScreenToWorld(at, screen));
    return vec2i(int32(std::lround(at.GetLongitude() * 100000.0)), int32(std::lround(at.GetLatitude() * 100000.0)));
  }
  // The screenshot of the service's w x h area, read back: the share of
  // the map's street points inside it whose pixel is neither the land's
  // colour nor black, and how many there were.
  double StreetInk(CMapService* s, const std::string& name, int w, int h, int& count) {
    const std::string path = testing_graphics::DumpDir() + name;
    tq7PWString file(path.c_str());
    const int32 rect[4] = {0, 0, w, h};
    EXPECT_EQ(0, s->SaveScreenshot(file.GetString(), rect, nullptr));
    std::printf("picture: %s\n", path.c_str());
    Png png;
    count = 0;
    if (!png.Read(path) || png.width != w || png.height != h) {
      ADD_FAILURE() << "no " << w << " x " << h << " picture at " << path;
      return 0;
    }
    // The map fills the picture: hardly any pixel is left black.
    int black = 0;
    for (int y = 0; y < h; y += 4)
      for (int x = 0; x < w; x += 4) black += png.At(x, y) == 0;
    EXPECT_LT(black, (w / 4) * (h / 4) / 20) << "black pixels in " << name;
    const uint32 land = scene().GetColorCache()[CSceneVBOScene::kAreaColours] & 0xFFFFFF;
    int ink = 0;
    for (const osmmap::Record& r : map->records)
      for (const auto& p : r.points) {
        const vec2i q = OnScreen(s, p.first, p.second);
        if (q.x < 2 || q.y < 2 || q.x >= w - 2 || q.y >= h - 2) continue;
        ++count;
        const uint32 c = png.At(q.x, q.y);
        ink += c != land && c != 0;
      }
    return count ? double(ink) / count : 0;
  }
};

TEST_F(MapServiceCapabilityTest, TheServiceDrivesTheViewOverAndorraAndKeepsTheCursorsPlaceAcrossAReattach) {
  CMapService* s = StartService();
  ASSERT_NE(nullptr, s);
  // Andorra la Vella under the middle of the upright area.
  const int W = 480, H = 800;
  const vec2i middle(W / 2, H / 2);
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 1500);
  s->SetCenterEx(vella, nullptr, nullptr, -1, middle, 0, nullptr);
  // Frames on without the flight from space: once, and a listener given
  // without the flight is not kept (nobody hears the start).
  RecordingListener started;
  ASSERT_EQ(0, s->StartRendering(false, &started));
  EXPECT_EQ(0, s->StartRendering(true, &started)) << "already rendering";
  EXPECT_TRUE(s->IsRendering());
  Tick(50);
  EXPECT_TRUE(started.calls.empty());
  s->SetCenterEx(vella, nullptr, nullptr, -1, middle, 0, nullptr);
  ASSERT_TRUE(Frame());
  scene().UpdateMapLayersShown();
  ASSERT_TRUE(Frame());
  const vec2i centre = OnScreen(s, 152180, 4250630);
  EXPECT_NEAR(middle.x, centre.x, 2);
  EXPECT_NEAR(middle.y, centre.y, 2);
  int streets = 0;
  EXPECT_GT(StreetInk(s, "map_service_upright_480x800.png", W, H, streets), 0.8) << streets << " street points";
  EXPECT_GT(streets, 200);

  // Screen and world points convert both ways.
  for (const vec2i& p : {vec2i(40, 60), middle, vec2i(430, 700)}) {
    const vec2i world = Under(s, p);
    const vec2i back = OnScreen(s, world.x, world.y);
    EXPECT_NEAR(p.x, back.x, 1) << p.x << "," << p.y;
    EXPECT_NEAR(p.y, back.y, 1) << p.x << "," << p.y;
  }

  // One level nearer, animated over 170 ms.
  const int32 level = s->GetZoomLevel();
  ASSERT_GE(level, 0);
  EXPECT_EQ(170, s->ZoomDurationTo(level + 1));
  s->ZoomToLevelAnimated(level + 1, true);
  // Animations run on the real clock: the ticks leave it time to pass.
  for (int i = 0; i < 400 && (s->GetZoomLevel() != level + 1 || s->IsMapAnimationRunning()); ++i) {
    Tick(50);
    usleep(5000);
  }
  EXPECT_EQ(level + 1, s->GetZoomLevel());
  EXPECT_FALSE(s->IsMapAnimationRunning());

  // A kinetic drag to the right: the place under the middle follows the
  // finger, and the fling (the harness clock: within 99 ms of the last
  // move) carries it on once the finger is off. The last move is the
  // fling's speed in pixels a second: 150 glides about 9 pixels on.
  const vec2i place = Under(s, middle);
  s->BeginDrag(true);
  s->DragBy(20, 0);
  s->DragBy(20, 0);
  s->DragBy(150, 0);
  Tick(20);
  const vec2i dragged = OnScreen(s, place.x, place.y);
  EXPECT_NEAR(middle.x + 190, dragged.x, 3);
  EXPECT_NEAR(middle.y, dragged.y, 3);
  RecordingListener flung;
  s->EndDrag(&flung);
  Tick(50);
  ASSERT_FALSE(flung.calls.empty()) << "the fling is the service's view change";
  EXPECT_EQ("start 1", flung.calls[0]);
  // The glide runs on the clock: a fast machine may still be in it after a
  // few ticks, so it is looked at once it has ended.
  for (int i = 0; i < 400 && s->IsMapAnimationRunning(); ++i) {
    Tick(50);
    usleep(5000);
  }
  ASSERT_FALSE(s->IsMapAnimationRunning()) << "the fling ends";
  Tick(20);  // the end is posted to the next tick
  EXPECT_EQ((std::vector<std::string>{"start 1", "complete 0"}), flung.Without("progress")) << "the fling reports its end";
  const vec2i glided = OnScreen(s, place.x, place.y);
  EXPECT_GE(glided.x, dragged.x + 5) << "carried on in the drag's direction";
  EXPECT_LE(glided.x, dragged.x + 14) << "and slowed to a stop";
  EXPECT_NEAR(dragged.y, glided.y, 1);
  s->SetCenterEx(vella, nullptr, nullptr, -1, middle, 0, nullptr);

  // Turned by 30 degrees and tilted: the town stays under the pivot.
  ASSERT_EQ(0, s->SetRotationAt(middle, 30, 0));
  s->SetTiltAngle(60.0);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(30, s->GetRotation());
  EXPECT_NEAR(60.0, s->GetTiltAngle(), 0.01);
  const vec2i turned = OnScreen(s, 152180, 4250630);
  EXPECT_NEAR(middle.x, turned.x, 3);
  EXPECT_NEAR(middle.y, turned.y, 3);
  EXPECT_GT(StreetInk(s, "map_service_upright_turned_480x800.png", W, H, streets), 0.7) << streets;
  // A fling there glides the turned and tilted view on as it is.
  {
    s->BeginDrag(true);
    s->DragBy(20, 0);
    s->DragBy(150, 0);
    Tick(20);
    RecordingListener turnedFling;
    s->EndDrag(&turnedFling);
    for (int i = 0; i < 400 && (turnedFling.Without("progress").size() < 2 || s->IsMapAnimationRunning()); ++i) {
      Tick(50);
      usleep(5000);
    }
    ASSERT_FALSE(s->IsMapAnimationRunning());
    EXPECT_EQ((std::vector<std::string>{"start 1", "complete 0"}), turnedFling.Without("progress"));
    EXPECT_EQ(30, s->GetRotation());
    EXPECT_NEAR(60.0, s->GetTiltAngle(), 0.01);
    s->SetCenterEx(vella, nullptr, nullptr, -1, middle, 0, nullptr);
  }

  // The cursor on a place off the middle; detached and attached again
  // lying (800 x 480): the same place under the cursor at the same
  // fractions of the area, the same zoom, tilt and heading.
  scene().ShowCursor(true);
  const vec2i cursor(120, 560);
  ASSERT_EQ(0, s->SetCursorScreenPosition(cursor, 0));
  tq7ApiImpl::TCoordinates before;
  ASSERT_EQ(0, s->GetCursorPosition(before));
  const int32 zoom = s->GetZoomLevel();
  s->StopRendering();
  s->DetachRenderingArea();
  EXPECT_EQ(-1, s->GetZoomLevel()) << "no area";
  context->area[2] = 800;
  context->area[3] = 480;
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  tq7ApiImpl::TCoordinates after;
  ASSERT_EQ(0, s->GetCursorPosition(after));
  EXPECT_NEAR(before.GetLatitude(), after.GetLatitude(), 0.00003);
  EXPECT_NEAR(before.GetLongitude(), after.GetLongitude(), 0.00003);
  vec2i at;
  ASSERT_EQ(0, s->GetCursorScreenPosition(at));
  EXPECT_NEAR(800.0 * cursor.x / W, at.x, 1);
  EXPECT_NEAR(480.0 * cursor.y / H, at.y, 1);
  EXPECT_EQ(zoom, s->GetZoomLevel());
  EXPECT_EQ(30, s->GetRotation());
  EXPECT_NEAR(60.0, s->GetTiltAngle(), 0.5);
  ASSERT_TRUE(Frame());
  EXPECT_GT(StreetInk(s, "map_service_reattached_800x480.png", 800, 480, streets), 0.7) << streets;
  s->StopRendering();
  s->Release();
}

}  // namespace
}  // namespace engine_test
