// Timing of the spoken turns: which announcement of the next manoeuvre is
// made at which distance, the chaining of the manoeuvre after it, the route
// start, notices and lane advice, over a recorder of the played prompts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/LanguageCode.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"
#include "support/recording_speech.h"
#include "support/sound_id_recorder.h"

namespace {

typedef std::vector<uint16> Ids;

class SpokenTurnsTest : public testing::Test {
 protected:
  SpokenTurnsTest() {
    s.speedKmh = 50.0;
    s.roadClass = 2;
    s.nextKind = 24;  // turn right: 92
    s.nowMs = 1000000;
    mem.routeStartMs = s.nowMs - 60000;
    mem.announceState = 5;
  }
  // One run at a distance; the played prompt, empty when none was played.
  Ids At(int32 dist) {
    s.dist = dist;
    const size_t before = prompt.played.size();
    CSpeakTurns t(s, &mem);
    t.SetPrompt(&prompt);
    t.Run();
    s.nowMs += 1000;
    return prompt.played.size() > before ? prompt.played.back().ids : Ids();
  }
  TSpeakState s;
  TSpeakMemory mem;
  wayline_test::SoundIdRecorder prompt;
};

TEST_F(SpokenTurnsTest, MediumAndNowOnAnOrdinaryRoad) {
  // 50 km/h on a class-2 road, a recorded voice, one minute after the
  // route start: no far announcement, the medium one at 300 m (20 s of
  // travel raised to 300), the now one at 70 + 33 m.
  struct Step {
    int32 dist;
    Ids played;
  } drive[] = {{900, {}},  {700, {}}, {520, {}}, {301, {}}, {300, {77, 100, 92}},
               {250, {}},  {104, {}}, {103, {92}}, {60, {}},  {10, {}}};
  for (const Step& step : drive) EXPECT_EQ(step.played, At(step.dist)) << step.dist;
  EXPECT_EQ(0, mem.routeStart);
  EXPECT_EQ(s.nowMs - 3000, mem.lastPromptMs);  // the now prompt, three runs before the end
}

TEST_F(SpokenTurnsTest, FarAnnouncementDistance) {
  struct Case {
    double kmh;
    uint8 roadClass;
    int32 secondsSinceStart, dist;
    Ids played;
  } cases[] = {
      {30, 2, 301, 700, {81, 100, 92}},  // five minutes after the start: from 700 m at any speed
      {30, 2, 299, 700, {}},
      {30, 2, 301, 640, {80, 100, 92}},
      {90, 2, 10, 700, {81, 100, 92}},    // fast
      {30, 0, 10, 2000, {68, 102, 92}},   // a class-0 road: from 2000 m
      {30, 0, 10, 1500, {}},              // spoken as 2 km, 500 m off: no far announcement
      {30, 2, 301, 480, {}},              // not beyond 500 m
  };
  for (const Case& c : cases) {
    mem = TSpeakMemory();
    mem.announceState = 5;
    s.speedKmh = c.kmh;
    s.roadClass = c.roadClass;
    mem.routeStartMs = s.nowMs - uint64(c.secondsSinceStart) * 1000;
    EXPECT_EQ(c.played, At(c.dist)) << c.kmh << " km/h, class " << int(c.roadClass) << ", " << c.dist << " m";
  }
}

TEST_F(SpokenTurnsTest, NowAnnouncementChainsTheFollowingManoeuvre) {
  struct Case {
    const char* name;
    int32 followingKind, gap;
    uint8 followingCount;
    bool german;
    int32 dist;
    Ids played;
  } cases[] = {
      {"alone", 0, TQ7INT_MAX, 0, false, 103, {92}},
      {"then left 60 m behind", 25, 60, 0, false, 103, {92, 23, 93}},
      {"then the first left 60 m behind", 25, 60, 1, false, 103, {92, 22, 29, 93}},
      {"then left 200 m behind", 25, 200, 0, false, 103, {92, 22, 93}},
      {"left 300 m behind is not chained", 25, 300, 0, false, 103, {92}},
      {"then the destination", 21, 60, 0, false, 103, {92, 21, 4}},
      {"German, 70 m before", 0, TQ7INT_MAX, 0, true, 70, {26, 92}},
      {"German, 90 m before", 0, TQ7INT_MAX, 0, true, 90, {92}},
  };
  for (const Case& c : cases) {
    mem = TSpeakMemory();
    mem.announceState = 5;
    mem.given[TSpeakMemory::kFar] = mem.given[TSpeakMemory::kMedium] = 1;
    s.followingKind = c.followingKind;
    s.gap = c.gap;
    s.followingFirstCount = c.followingCount;
    s.german = c.german;
    s.waypoints = 1;
    EXPECT_EQ(c.played, At(c.dist)) << c.name;
    EXPECT_EQ(1, mem.given[TSpeakMemory::kNow]) << c.name;
  }
}

TEST_F(SpokenTurnsTest, MediumAnnouncementCountsSideRoads) {
  // The first turning: spoken when the side road before it is far enough
  // from the position, withdrawn when it is too close to tell apart.
  struct Case {
    uint8 count;
    int32 distA, distB;
    Ids played;
  } cases[] = {
      {1, 100, 60, {77, 100, 29, 92}},
      {2, 100, 60, {77, 100, 30, 92}},
      {1, 100, 50, {}},
      {3, 100, 60, {}},
      {1, 130, 60, {77, 100, 92}},  // the turning is far from the first side road: no count
  };
  for (const Case& c : cases) {
    mem = TSpeakMemory();
    mem.announceState = 5;
    mem.routeStartMs = s.nowMs;
    s.nextFirstCount = c.count;
    s.distA = c.distA;
    s.distB = c.distB;
    EXPECT_EQ(c.played, At(300)) << int(c.count) << " " << c.distA << " " << c.distB;
    EXPECT_EQ(c.played.empty() ? 0 : 1, mem.given[TSpeakMemory::kMedium]) << int(c.count) << " " << c.distB;
  }
}

TEST_F(SpokenTurnsTest, RouteStart) {
  struct Case {
    int32 state, dist;
    Ids played;
    int32 stateAfter;
  } cases[] = {
      {2, 3000, {27}, 4},             // follow the road
      {2, 8000, {28}, 4},             // follow the road for a long way
      {3, 400, {78, 100, 92}, 5},     // close: the medium announcement from 600 m
      {2, 650, {27}, 4},              // not yet at 600 m: the first words alone
      {5, 3000, {}, 5},               // not at a start: nothing
  };
  for (const Case& c : cases) {
    mem = TSpeakMemory();
    mem.announceState = c.state;
    mem.routeStartMs = s.nowMs;
    EXPECT_EQ(c.played, At(c.dist)) << c.state << " " << c.dist;
    EXPECT_EQ(c.stateAfter, mem.announceState) << c.state << " " << c.dist;
  }
}

TEST_F(SpokenTurnsTest, LaneAdviceFollowsTheTurnWords) {
  s.laneAdvice = 52;
  EXPECT_EQ(Ids({77, 100, 92, 52}), At(300));
  s.laneFlag1 = true;
  EXPECT_EQ(Ids({92, 52}), At(103));
}

TEST_F(SpokenTurnsTest, NowAnnouncementWithLanesWaitsWhileFarAhead) {
  // At 100 km/h the now distance is 70 + 145 m, plus the 40 m to the side
  // road before the first turning. Lane advice without a lane flag waits
  // until the turn is at most 100 m beyond the speed term.
  s.speedKmh = 100.0;
  s.nextFirstCount = 1;
  s.distA = 40;
  s.distB = 60;
  mem.given[TSpeakMemory::kFar] = mem.given[TSpeakMemory::kMedium] = 1;
  EXPECT_EQ(Ids({29, 92}), At(250));

  mem = TSpeakMemory();
  mem.announceState = 5;
  mem.given[TSpeakMemory::kFar] = mem.given[TSpeakMemory::kMedium] = 1;
  s.laneAdvice = 52;
  EXPECT_EQ(Ids(), At(250));
  EXPECT_EQ(0, mem.given[TSpeakMemory::kNow]);
  EXPECT_EQ(Ids({29, 92, 52}), At(245));
}

TEST_F(SpokenTurnsTest, NoticesAreSpokenEvenWithoutAManoeuvre) {
  s.nextKind = 0;  // no words
  mem.noticeA = mem.noticeAPending = 1;
  mem.given[TSpeakMemory::kMedium] = 1;
  EXPECT_EQ(Ids({8}), At(300));
  EXPECT_EQ(0, mem.noticeAPending);
  EXPECT_EQ(Ids(), At(290));
}

TEST_F(SpokenTurnsTest, NoticeFollowsTheMediumAnnouncement) {
  mem.noticeB = mem.noticeBPending = 1;
  // A waiting notice moves the medium announcement out to 500 m.
  EXPECT_EQ(Ids({79, 100, 92, 12}), At(500));
  EXPECT_EQ(0, mem.noticeBPending);
}

TEST_F(SpokenTurnsTest, ExitSignTextReplacesTheCount) {
  // A text-to-speech voice with a medium announcement given speaks the
  // exit sign through the downloadable format of id 124.
  wayline_test::RecordingSpeech player;
  player.levels = {{"eng/eng", 3}};
  player.voice = TLanguageCode("eng");
  prompt.player = &player;
  prompt.textSupported = s.textToSpeech = true;
  prompt.texts[124] = u"take the exit %s";
  CSignDetailRecord sign;
  TSignDetailItem item;
  item.nType = 4;
  item.wszText = tq7PWString(u"S[engXeng]Andorra");
  sign.arrItems.push_back(item);
  s.signpost = &sign;
  s.nextKind = 34;
  s.roadClassAfter = 2;
  mem.given[TSpeakMemory::kMedium] = mem.given[TSpeakMemory::kFar] = 1;
  const Ids played = At(60);  // corrected by 50 m for the exit: now
  ASSERT_EQ(1u, played.size());
  EXPECT_EQ(1000, played[0]);
  EXPECT_EQ(u"take the exit S[engXeng]Andorra", prompt.played.back().spoken[0]);

  // A format with another conversion is refused: the count is spoken.
  prompt.texts[124] = u"take the exit %d";
  mem.given[TSpeakMemory::kNow] = 0;
  EXPECT_EQ(Ids({37}), At(60));
}

// A drive at 50 km/h past a right turn with a left turn 60 m behind it, a
// roundabout (second exit) and the destination: what is said where. With DEMO_OUTPUT set
// each announcement is printed as text.
TEST_F(SpokenTurnsTest, DriveAcrossTown) {
  prompt.strings = {{6, "the destination"}, {21, "and then"},   {22, "then"},      {23, "and"},
                    {27, "follow the road"}, {38, "first"}, {39, "second"},    {62, "at the roundabout take the"},
                    {77, "300"},        {78, "400"},      {79, "500"},       {80, "600"},
                    {81, "700"},        {92, "turn right"}, {93, "turn left"}, {100, "metres"},
                    {66, "one kilometre"}};
  struct Manoeuvre {
    int32 at, kind, exit;
  } route[] = {{1000, 24, 0}, {1060, 25, 0}, {1900, 40, 2}, {2600, 21, 0}};
  const int32 n = int32(sizeof route / sizeof route[0]);
  mem.announceState = 2;
  mem.routeStartMs = s.nowMs;
  s.waypoints = 1;
  std::vector<std::string> said;
  int32 next = 0;
  for (double x = 0; x < route[n - 1].at; x += 50.0 / 3.6) {
    while (next < n && route[next].at <= x) {
      // Past a turn: the next one is announced afresh.
      ++next;
      for (uint8& g : mem.given) g = 0;
      mem.routeStart = 1;
      mem.routeStartMs = s.nowMs;
    }
    const Manoeuvre& m = route[next];
    s.nextKind = m.kind;
    s.nextSegmentExit = m.exit ? m.exit : TQ7INT_MAX;
    s.gap = next + 1 < n ? route[next + 1].at - m.at : TQ7INT_MAX;
    s.followingKind = next + 1 < n ? route[next + 1].kind : 0;
    const int32 dist = int32(m.at - x);
    if (!At(dist).empty()) said.push_back(std::to_string(dist) + " m: " + prompt.Render(prompt.played.back()));
  }
  if (std::getenv("DEMO_OUTPUT"))
    for (const std::string& line : said) std::printf("announcement at %s\n", line.c_str());
  // The left turn 60 m behind the right one is chained to it at both
  // announcements and not said again; the destination after the
  // roundabout is chained to its exit; the destination itself is announced
  // when it is reached, not here.
  const std::vector<std::string> expected = {
      "1000 m: follow the road",
      "291 m: 300|metres|turn right|and|turn left",
      "97 m: turn right|and|turn left",
      "288 m: 300|metres|at the roundabout take the|second|and|the destination",
      "94 m: at the roundabout take the|second|and|the destination",
  };
  EXPECT_EQ(expected, said);
}

}  // namespace
