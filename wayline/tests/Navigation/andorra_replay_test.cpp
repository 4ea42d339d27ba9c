// The recorded Andorra drive replayed through the guidance engine: the
// fixes matched to the street driven at two noise levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>

#include "Platform/LanguageCode.h"
#include "support/roadnet/TownPicture.h"
#include "andorra_replay.h"
#include "platform_fixture.h"
#include "support/heap_counter.h"

namespace {

class AndorraReplayTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    replay.reset(new andorra_drive::Replay);
  }
  void TearDown() override {
    replay.reset();
    PlatformTest::TearDown();
  }
  std::unique_ptr<andorra_drive::Replay> replay;
};

TEST_F(AndorraReplayTest, FixesAreMatchedToTheStreetDriven) {
  ASSERT_GT(replay->track.size(), 50u);  // about 620 m at 10 m a fix
  struct Case {
    double sigma;
    double atLeast;
  } cases[] = {{5.0, 0.9}, {10.0, 0.85}};
  for (const Case& c : cases) {
    int matched = 0;
    const double fraction = replay->Engine(c.sigma, 7, &matched);
    std::printf("andorra replay, noise %.0f m: %d of %zu fixes matched, %.2f on the street driven\n", c.sigma,
                matched, replay->track.size(), fraction);
    EXPECT_EQ(int(replay->track.size()), matched) << "noise " << c.sigma << " m";
    EXPECT_GE(fraction, c.atLeast) << "noise " << c.sigma << " m";
  }
}

// Once the drive's tiles are read, matching a fix allocates nothing: the
// smoother's records and the candidate table are the engine's, the link
// geometry goes into the reader's buffers, and the area records of the
// streets driven (the drive crosses between two string tiles) are read
// once. The engine's address still names the map's country.
TEST_F(AndorraReplayTest, ASecondPassAllocatesNothing) {
  replay->Engine(5.0, 7);
  wayline_test::HeapCounter::Arm();
  int matched = 0;
  replay->Engine(5.0, 7, &matched);
  const unsigned calls = wayline_test::HeapCounter::Disarm();
  std::printf("andorra replay, second pass: %u heap calls over %zu fixes\n", calls, replay->track.size());
  EXPECT_EQ(int(replay->track.size()), matched);
  EXPECT_EQ(0u, calls);
  const char* iso = CountryIso3FromIndex(replay->map->options.country);
  ASSERT_NE(nullptr, iso);
  const tq7PWString& country = replay->facade->GetEngine()->GetProgress().arrAddress[9];
  EXPECT_EQ(std::u16string(iso, iso + std::strlen(iso)), std::u16string(country.GetString()));
}

// The drive as a picture: the streets around it, the track (blue) and each
// noisy fix (10 m) joined to the point it was matched to, green on the
// street driven, red elsewhere.
TEST_F(AndorraReplayTest, PictureOfTheReplayedDrive) {
  std::vector<andorra_drive::Replay::Matched> fixes;
  replay->Engine(10.0, 7, nullptr, &fixes);
  ASSERT_FALSE(fixes.empty());
  const osmmap::OsmMap& map = *replay->map;
  auto local = [&](double x, double y) {
    return vec2i(int32(std::lround(x - map.west)), int32(std::lround(map.south + osmmap::OsmMap::kSide - y)));
  };
  roadnet_test::PicturePath track;
  track.colour = 0x00FF4000;
  recti box;
  for (size_t i = 0; i < replay->track.size(); ++i) {
    const vec2i p = local(replay->track[i].x, replay->track[i].y);
    track.points.push_back(p);
    box = i == 0 ? recti(p.x, p.y, p.x, p.y)
                 : recti(std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                         std::max(box.bottom, p.y));
  }
  std::vector<roadnet_test::PicturePath> paths{track};
  int wrong = 0;
  for (const auto& f : fixes) {
    roadnet_test::PicturePath join;
    join.points = {local(f.raw.x, f.raw.y), local(f.at.x, f.at.y)};
    join.colour = f.right ? 0x0000B000 : 0x000000FF;
    wrong += !f.right;
    paths.push_back(join);
  }
  // The streets cut to the drive's surroundings.
  const int32 pad = 150;
  std::vector<roadnet_test::PictureLink> links;
  for (const auto& rec : map.records) {
    std::vector<vec2i> run;
    auto flush = [&] {
      if (run.size() >= 2) links.push_back({run, uint8(rec.oneWay), roadnet_test::RoadClassColour(rec.roadClass)});
      run.clear();
    };
    for (const auto& q : rec.points) {
      const vec2i p = local(q.first, q.second);
      if (p.x > box.left - pad && p.x < box.right + pad && p.y > box.top - pad && p.y < box.bottom + pad) {
        run.push_back(p);
      } else {
        flush();
      }
    }
    flush();
  }
  std::vector<vec2i> placed;
  const std::string path = roadnet_test::DrawNetwork(links, {}, "andorra_replay_matched", {}, paths, &placed);
  ASSERT_FALSE(path.empty());
  // The matched points lie on drawn streets.
  EXPECT_TRUE(roadnet_test::OnDrawnPixels(path, placed));
  std::printf("andorra replay picture: %s (%zu fixes, %d off the street driven)\n", path.c_str(), fixes.size(), wrong);
}

}  // namespace
