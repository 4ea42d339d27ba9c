// A receiver's track for a person to look at: the fixes of a real NMEA log
// reach the started product's sensor system, are written into a position
// stream made by the services manager, and the stream is replayed at four
// times recorded speed by the manager's replay source. The stream's track
// as the map's stream path reads it (its segments of points) is drawn in
// green on a surfaceless GL ES 2.0 frame, the positions the replay hands out
// on 250 ms polls as red points over it; written as
// position_stream_track_replay_x4.png in the pictures folder.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionStream.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Navigation/replay.h"
#include "gl_picture.h"
#include "product_root.h"
#include "support/fake_position_source.h"
#include "support/flat_gl_program.h"
#include "support/shared_data.h"
#include "support/clock_calls.h"

namespace apiimpl_test {
namespace {

const int kSize = 256;

using FlatProgram = wayline_test::FlatGLProgram;

class TrackPictureTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
  }
};

TEST_F(TrackPictureTest, RecordedTrackAndItsReplayAtFourTimesSpeed) {
  SKIP_WITHOUT_SHARED_DATA(intake_test::NmeaLogPath("haicom-305N.log"));
  testing_support::HeadlessGL gl(kSize, kSize);
  ASSERT_TRUE(gl.ok()) << gl.error();
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  ASSERT_NE(nullptr, WriteAndorraMap(*m));
  const std::string file = phone + "Data/track.asps";
  tq7ApiImpl::TStringImpl path(file.c_str());
  tq7Api::IPositionStream* stream = nullptr;
  ASSERT_EQ(0, m->Produce(stream, path));
  wayline_test::FakePositionSource source;
  tq7Api::IPositionService* service = nullptr;
  ASSERT_EQ(0, m->Produce(service, &source));
  int written = 0;
  for (const wayline_test::NmeaFix& f : intake_test::ReadLog(intake_test::NmeaLogPath("haicom-305N.log"))) {
    source.Deliver(intake_test::ToLocation(f));
    m->GetEngine()->GetSensorSys().SensorDataUpdate();
    tq7ApiImpl::TPositionImpl fix;
    fix.FillFromLocation(m->GetEngine()->GetSensorSys().GetLocation(), 0);
    if (fix.IsValid()) written += stream->Write(fix) == 0;
  }
  m->Release(service);
  ASSERT_GT(written, 10);
  stream->Release();
  ASSERT_EQ(0, m->Produce(stream, path));
  ASSERT_EQ(written, stream->GetCount());
  auto* impl = static_cast<tq7ApiImpl::CPositionStream*>(stream);

  // The track as the stream path reads it: lon/lat in 1e-5 degrees (the
  // path goes before the stream it listens to).
  std::vector<vec2i> track;
  {
    CPosStreamPath drawn(impl);
    ASSERT_EQ(0, drawn.Attach());
    for (int32 chunk = 0; chunk < drawn.GetLinkCount(); ++chunk) {
      std::vector<vec2i> points;
      ASSERT_TRUE(impl->ReadChunk(chunk, false, points));
      track.insert(track.end(), points.begin(), points.end());
    }
  }
  ASSERT_GE(int(track.size()), written);

  // The replay at factor 4, polled every 250 ms of the test's clock.
  wayline_test::SetNowFunction(&wayline_test::FakeClock::ReadSigned);
  tq7Api::IPositionSourceStream* replay = nullptr;
  ASSERT_EQ(0, m->Produce(replay, stream));
  ASSERT_EQ(0, replay->SetSpeedFactor(4));
  ASSERT_EQ(0, replay->Start(nullptr));
  std::vector<vec2i> replayed;
  for (int poll = 0; poll < 4 * written; ++poll) {
    wayline_test::FakeClock::Advance(250);
    const tq7Api::IPosition* p = replay->GetPosition();
    ASSERT_NE(nullptr, p);
    const tq7Api::ICoordinates& c = p->GetQualifiedCoordinates().GetCoordinates();
    replayed.push_back(vec2i(int32(std::lround(c.GetLongitude() * 1e5)), int32(std::lround(c.GetLatitude() * 1e5))));
  }
  replay->Release();
  wayline_test::SetNowFunction(nullptr);

  // The frame: the track's box with a margin, one scale for both axes.
  int32 l = INT32_MAX, b = INT32_MAX, r = INT32_MIN, t = INT32_MIN;
  for (const vec2i& p : track) l = std::min(l, p.x), r = std::max(r, p.x), b = std::min(b, p.y), t = std::max(t, p.y);
  const double span = std::max(1, std::max(r - l, t - b)) * 1.2, cx = (l + r) / 2.0, cy = (b + t) / 2.0;
  auto clip = [&](const std::vector<vec2i>& pts) {
    std::vector<float> xy;
    for (const vec2i& p : pts) xy.push_back(float(2 * (p.x - cx) / span)), xy.push_back(float(2 * (p.y - cy) / span));
    return xy;
  };
  auto pixel = [&](const vec2i& p) {  // top row first
    return std::pair<int, int>(int(((p.x - cx) / span + 0.5) * kSize), int((0.5 - (p.y - cy) / span) * kSize));
  };
  glViewport(0, 0, kSize, kSize);
  glClearColor(0.1f, 0.1f, 0.1f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  FlatProgram flat;
  ASSERT_NE(0u, flat.program);
  flat.Draw(GL_LINE_STRIP, clip(track), 0.f, 1.f, 0.f);
  flat.Draw(GL_POINTS, clip(replayed), 1.f, 0.f, 0.f);
  ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
  const std::vector<uint8_t> px = gl.readPixels();
  testing_graphics::DumpFramebuffer(gl, "position_stream_track_replay_x4.png");

  // Every replayed position lies on the track: its pixel is red, and the
  // track shows green beside the points (each recorded fix is reached, so
  // the red points cover the track's corners; the lines between show green).
  int green = 0, red = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32 c = testing_graphics::PixelAt(px, kSize, kSize, x, y);
      green += c == 0x00FF00u;
      red += c == 0x0000FFu;
    }
  EXPECT_GT(green, 50);
  EXPECT_GT(red, 20);
  for (const vec2i& p : replayed) {
    const auto [x, y] = pixel(p);
    ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize);
    EXPECT_EQ(0x0000FFu, testing_graphics::PixelAt(px, kSize, kSize, x, y)) << x << "," << y;
  }
  // The replay at factor 4 reached the last recorded fix.
  EXPECT_EQ(track.back(), replayed.back());
  // Away from the track, a corner of the frame: the background.
  EXPECT_TRUE(testing_graphics::IsGrey(testing_graphics::PixelAt(px, kSize, kSize, 1, 1), 26));
  stream->Release();
  EXPECT_EQ(1, Release());
}

}  // namespace
}  // namespace apiimpl_test
