// Word builders of the spoken turns: distance words in the three unit
// systems, turn and then words by manoeuvre kind, the working distances,
// the connectors, and the lane advice.
#include <gtest/gtest.h>

#include <vector>

#include "SearchSys/inc/Navigation/SpeakTurns.h"
#include "SearchSys/inc/Routing/PathArrays.h"

namespace {

std::vector<int32> Ids(const CSpeakTurns::TWords& w) { return std::vector<int32>(w.ids, w.ids + w.count); }

TEST(SpokenWords, DistanceWords) {
  struct Case {
    int32 metres, units;
    bool romanian;
    std::vector<int32> words;
    int32 error;
  } cases[] = {
      {949, 0, false, {83, 100}, 50},
      {951, 0, false, {66}, 49},
      {1499, 0, false, {66}, 499},
      {2600, 0, false, {69, 102}, 400},
      {5600, 0, false, {}, 2000},   // 6 km: too far for words
      {74, 0, false, {}, 2000},
      {75, 0, false, {73, 100}, 50},
      {300, 2, false, {77, 104}, 50},  // 984 ft -> 328 yd
      {250, 2, false, {82, 108}, 50},  // 820 ft
      {300, 1, false, {77, 104}, 50},
      {1609, 1, false, {67}, 0},
      {3300, 1, false, {68, 106}, 81},  // 2 mi: |3300 - 3218.6|
      {949, 0, true, {83, 101}, 50},
      {300, 1, true, {77, 105}, 50},
      {250, 2, true, {82, 109}, 50},
  };
  for (const Case& c : cases) {
    TSpeakState s;
    s.unitSystem = c.units;
    s.romanian = c.romanian;
    CSpeakTurns t(s);
    CSpeakTurns::TWords w;
    EXPECT_EQ(c.error, t.BuildDistanceWords(c.metres, w)) << c.metres << " " << c.units;
    EXPECT_EQ(c.words, Ids(w)) << c.metres << " " << c.units;
  }
}

TEST(SpokenWords, TurnAndThenWordsByKind) {
  struct Case {
    const char* name;
    void (*set)(TSpeakState&);
    std::vector<int32> turn, then;
  } cases[] = {
      {"right then left", [](TSpeakState& s) { s.nextKind = 24, s.followingKind = 25; }, {92}, {93}},
      {"roundabout, exit 3", [](TSpeakState& s) { s.nextKind = 40, s.nextSegmentExit = 3; }, {62}, {40}},
      {"roundabout, no exit number", [](TSpeakState& s) { s.nextKind = 40; }, {62}, {}},
      {"leave roundabout, count 2", [](TSpeakState& s) { s.nextKind = 30, s.nextFirstCount = 2; }, {40}, {}},
      {"leave roundabout, count 9", [](TSpeakState& s) { s.nextKind = 39, s.nextFirstCount = 9; }, {93}, {}},
      {"exit, count 0", [](TSpeakState& s) { s.nextKind = 34; }, {37}, {}},
      {"exit, count 1", [](TSpeakState& s) { s.nextKind = 38, s.nextFirstCount = 1; }, {39}, {}},
      {"waypoint, one waypoint", [](TSpeakState& s) { s.nextKind = 22, s.waypoints = 1, s.textToSpeech = true; },
       {4}, {}},
      {"waypoint, speech voice", [](TSpeakState& s) { s.nextKind = 22, s.waypoints = 3, s.textToSpeech = true; },
       {115}, {}},
      {"then the destination", [](TSpeakState& s) { s.nextKind = 24, s.followingKind = 21, s.waypoints = 2; },
       {92}, {5}},
      {"waypoint then the destination",
       [](TSpeakState& s) { s.nextKind = 22, s.followingKind = 21, s.waypoints = 2; }, {4}, {6}},
      {"then a roundabout exit 8", [](TSpeakState& s) { s.nextKind = 24, s.followingKind = 39, s.followingExit1 = 8; },
       {92}, {93}},
      {"bear left: nothing chained", [](TSpeakState& s) { s.nextKind = 46, s.followingKind = 24; }, {97}, {-1}},
      {"keep right then keep left", [](TSpeakState& s) { s.nextKind = 49, s.followingKind = 48; }, {86}, {87}},
      {"no words for kind 23", [](TSpeakState& s) { s.nextKind = 23, s.followingKind = 23; }, {}, {}},
  };
  for (const Case& c : cases) {
    TSpeakState s;
    s.dist = 400;
    s.gap = 900;
    c.set(s);
    CSpeakTurns t(s);
    t.BuildWords();
    EXPECT_EQ(c.turn, Ids(t.m_aTurnWords)) << c.name;
    EXPECT_EQ(c.then, Ids(t.m_aNextTurnWords)) << c.name;
  }
  // The exit of a following roundabout goes into the exit word.
  TSpeakState s;
  s.nextKind = 24, s.followingKind = 40, s.followingExit2 = 2;
  CSpeakTurns t(s);
  t.BuildWords();
  EXPECT_EQ((std::vector<int32>{39}), Ids(t.m_aNextExitWord));
}

TEST(SpokenWords, WorkingDistancesAndCorrections) {
  struct Case {
    const char* name;
    void (*set)(TSpeakState&);
    int32 dist, gap, nearDist, gapLimit;
  } cases[] = {
      {"50 km/h: 278 m raised to 300", [](TSpeakState& s) { s.speedKmh = 50; }, 1000, 400, 300, 250},
      {"100 km/h: 556 m capped at 500", [](TSpeakState& s) { s.speedKmh = 100; }, 1000, 400, 500, 250},
      {"exit onto class 0", [](TSpeakState& s) { s.nextKind = 34, s.roadClassAfter = 0; }, 700, 400, 550, 350},
      {"exit onto class 1 with flag 1",
       [](TSpeakState& s) { s.nextKind = 38, s.roadClassAfter = 1, s.nextRoadFlag1 = true; }, 950, 400, 550, 350},
      {"ramp onto class 0, flag 2",
       [](TSpeakState& s) { s.nextKind = 48, s.ramp = true, s.roadClassAfter = 0, s.nextRoadFlag2 = true; }, 400,
       400, 700, 250},
      {"top road class", [](TSpeakState& s) { s.roadClass = 0; }, 1000, 400, 300, 1000},
      {"wide spacing", [](TSpeakState& s) { s.wideSpacing = true, s.roadClass = 2; }, 1000, 400, 300, 500},
      // The gap of a following exit shrinks by 50 m; below 0 it becomes half the raw gap.
      {"following exit", [](TSpeakState& s) { s.followingKind = 34, s.gap = 30; }, 1000, 15, 300, 250},
  };
  for (const Case& c : cases) {
    TSpeakState s;
    s.dist = 1000;
    s.gap = 400;
    c.set(s);
    CSpeakTurns t(s);
    t.BuildWords();
    EXPECT_EQ(c.dist, t.m_nDist) << c.name;
    EXPECT_EQ(c.gap, t.m_nGap) << c.name;
    EXPECT_EQ(c.nearDist, t.m_nNearDist) << c.name;
    EXPECT_EQ(c.gapLimit, t.m_nGapLimit) << c.name;
  }
}

TEST(SpokenWords, KeepSideWordChainsTwoManoeuvres) {
  TSpeakState s;
  s.nextKind = 34, s.followingKind = 47, s.roadClass = 1, s.fastRoadB = true;
  s.dist = 900, s.gap = 600;
  CSpeakTurns t(s);
  t.BuildWords();
  EXPECT_TRUE(t.m_bKeepSideWord);
  EXPECT_EQ(94, t.m_aNextTurnWords.ids[t.m_aNextTurnWords.count - 1]);
  EXPECT_EQ(t.m_nGap + 1, t.m_nGapLimit);
  // With lane advice there is no keep-side word.
  s.laneAdvice = 52;
  CSpeakTurns u(s);
  u.BuildWords();
  EXPECT_FALSE(u.m_bKeepSideWord);
}

TEST(SpokenWords, WordListsHoldTenIds) {
  CSpeakTurns::TWords w;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(w.Append(i));
  EXPECT_FALSE(w.Append(10));
  EXPECT_EQ(10, w.count);
  EXPECT_EQ(9, w.ids[9]);
}

TEST(LaneAdvice, SoundByChosenLaneAndTurnKind) {
  struct Case {
    const char* name;
    int lanes;
    std::vector<int> recommended;
    int32 side, kind, sound;
  } cases[] = {
      {"4 lanes, lane 0, set A", 4, {0}, 0, 25, 52},
      {"4 lanes, lane 3, set B", 4, {3}, 0, 24, 56},
      {"9 lanes, the middle", 9, {4}, 0, 41, 48},
      {"9 lanes, the middle and another", 9, {4, 6}, 1, 41, 51},
      {"none recommended", 4, {}, 0, 24, -1},
      {"3 lanes, middle, right-side list", 3, {1}, 0, 41, 57},
      {"3 lanes, middle, left-side list", 3, {1}, 1, 41, 53},
      {"8 lanes, lane 6 of two", 8, {5, 6}, 0, 41, 57},
      {"10 lanes, lane 0", 10, {0}, 0, 41, 52},
      {"10 lanes, lane 5 of one", 10, {5}, 0, 24, 47},
  };
  for (const Case& c : cases) {
    CLaneDetailsRecord r;
    r.m_nTrafficSide = c.side;
    r.m_arrItems.resize(uint32(c.lanes));
    for (int i : c.recommended) r.m_arrItems[uint32(i)].m_bFollowed = true;
    EXPECT_EQ(c.sound, CSpeakTurns::GetLaneAdviceSound(r, c.kind)) << c.name;
  }
  EXPECT_EQ(-1, CSpeakTurns::GetLaneAdviceSound(CLaneDetailsRecord(), 24));
}

}  // namespace
