// Word builders of the spoken turns: distance words in the three unit
// systems, turn and then words by manoeuvre kind, the working distances,
// the connectors, and the lane advice.
#include <gtest/gtest.h>

#include <vector>

#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "support/recording_speech.h"
#include "support/sound_id_recorder.h"

namespace {

// Copies just the first count entries, because the array has a fixed size and what lies past count
// is not part of the list.
std::vector<int32> Ids(const CSpeakTurns::TWords& w) { return std::vector<int32>(w.ids, w.ids + w.count); }

// The error tells the caller how far the spoken figure is from the real distance. 2600 m is spoken
// as 3 km and returns 400; 1499 m is still one kilometre and returns 499. The rows spoken in
// hundreds of metres, yards or feet return a flat 50 whatever the real difference, and a distance
// without words returns 2000 with an empty list.
TEST(SpokenWords, DistanceWords) {
  struct Case {
    int32 metres, units;
    // Changes the unit word alone: 949 m gives 83 in both cases, followed by 100 without the flag
    // and 101 with it.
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
    // The words are appended to w, so each case needs a fresh list; the return value is checked
    // apart from them because an empty list is also a valid result.
    EXPECT_EQ(c.error, t.BuildDistanceWords(c.metres, w)) << c.metres << " " << c.units;
    EXPECT_EQ(c.words, Ids(w)) << c.metres << " " << c.units;
  }
}

// The ordinal words run from 38, "first". nextFirstCount counts from zero, so 2 gives 38 + 2 = 40,
// while nextSegmentExit counts from one, so 3 gives 38 + 3 - 1 = 40. A plain exit with count 0
// gets 37 and no ordinal. Counts of 8 and 9 in the roundabout rows fall back to the turn word 93.
TEST(SpokenWords, TurnAndThenWordsByKind) {
  struct Case {
    const char* name;
    void (*set)(TSpeakState&);
    // For a roundabout that is next, the then list carries the roundabout's own exit ordinal, not
    // a following manoeuvre. A list holding -1 differs from an empty one: it is what a bear-left
    // manoeuvre leaves when a right turn follows it.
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
    // The word lists are filled here and not by the constructor, so they are read only after this
    // call.
    t.BuildWords();
    EXPECT_EQ(c.turn, Ids(t.m_aTurnWords)) << c.name;
    EXPECT_EQ(c.then, Ids(t.m_aNextTurnWords)) << c.name;
  }
  // The exit of a following roundabout goes into the exit word.
  TSpeakState s;
  // This exit number counts from one: 2 gives 38 + 2 - 1 = 39, "second". It goes into a list of
  // its own, apart from the words for the roundabout.
  s.nextKind = 24, s.followingKind = 40, s.followingExit2 = 2;
  CSpeakTurns t(s);
  t.BuildWords();
  EXPECT_EQ((std::vector<int32>{39}), Ids(t.m_aNextExitWord));
}

// Corrections are taken off the raw distances before the limits are applied. An exit onto a
// class-0 road takes 300 m off the 1000 m and adds 250 m to the near distance of 300 and 100 m to
// the gap limit of 250. The ramp row takes off 600 m and leaves the gap limit alone.
TEST(SpokenWords, WorkingDistancesAndCorrections) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*set)(TSpeakState&);
    // Expected values after correction. dist and gap start from 1000 and 400 for each case, so a
    // different number here is the correction at work.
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
    // Runs after the common values so that a case can replace them, as the last one does with a
    // gap of 30: 30 - 50 is negative, so half of 30 is used.
    c.set(s);
    CSpeakTurns t(s);
    t.BuildWords();
    EXPECT_EQ(c.dist, t.m_nDist) << c.name;
    EXPECT_EQ(c.gap, t.m_nGap) << c.name;
    EXPECT_EQ(c.nearDist, t.m_nNearDist) << c.name;
    EXPECT_EQ(c.gapLimit, t.m_nGapLimit) << c.name;
  }
}

// A keep-side manoeuvre behind an exit is chained by one closing word, 94, although the raw gap of
// 600 m is long.
TEST(SpokenWords, KeepSideWordChainsTwoManoeuvres) {
  TSpeakState s;
  s.nextKind = 34, s.followingKind = 47, s.roadClass = 1, s.fastRoadB = true;
  s.dist = 900, s.gap = 600;
  CSpeakTurns t(s);
  t.BuildWords();
  EXPECT_TRUE(t.m_bKeepSideWord);
  EXPECT_EQ(94, t.m_aNextTurnWords.ids[t.m_aNextTurnWords.count - 1]);
  // The limit is set one metre beyond the working gap, so the following manoeuvre counts as close
  // however long the gap is. It is compared with m_nGap because the working gap may differ from
  // the raw one.
  EXPECT_EQ(t.m_nGap + 1, t.m_nGapLimit);
  // With lane advice there is no keep-side word.
  s.laneAdvice = 52;
  // A second object is needed: t has already built its words from the state without lane advice.
  CSpeakTurns u(s);
  u.BuildWords();
  EXPECT_FALSE(u.m_bKeepSideWord);
}

// Append reports a full list by returning false and leaves the count and the stored ids as they
// were, so a long announcement loses its last words and keeps the first ten.
TEST(SpokenWords, WordListsHoldTenIds) {
  CSpeakTurns::TWords w;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(w.Append(i));
  EXPECT_FALSE(w.Append(10));
  EXPECT_EQ(10, w.count);
  EXPECT_EQ(9, w.ids[9]);
}

// The sound depends on the number of lanes, the position of the recommended ones, the turn kind
// and the traffic side. The middle of 3 lanes at kind 41 gives 57 for side 0 and 53 for side 1. -1
// means no advice.
TEST(LaneAdvice, SoundByChosenLaneAndTurnKind) {
  struct Case {
    const char* name;
    int lanes;
    // Lane indexes from 0; each must be below lanes, since it is used directly to index the
    // resized array.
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
  // A record without lanes gives the same -1 as one with no lane recommended.
  EXPECT_EQ(-1, CSpeakTurns::GetLaneAdviceSound(CLaneDetailsRecord(), 24));
}

// A German voice reading German texts with phonetic marks (level 3) and
// English ones without (2); it speaks phonetic texts of kind 5.
class SignTextTest : public testing::Test {
 protected:
  // The level keys name the language of the text first and that of the voice second, in the same
  // order as the codes inside a mark such as S[eng-deu].
  SignTextTest() {
    player.levels = {{"deu/deu", 3}, {"eng/deu", 2}};
    player.voice = TLanguageCode("deu");
    player.sourceKinds = {5};
    // The recorder keeps a pointer to the fixture's player, so a test can change levels or source
    // kinds later and the next query sees them.
    prompt.player = &player;
  }
  // The default state is a temporary that ends with the calling statement, so the tests use the
  // returned object within that same statement.
  CSpeakTurns Turns(const TSpeakState& s = TSpeakState()) {
    CSpeakTurns t(s);
    t.SetPrompt(&prompt);
    return t;
  }
  static std::u16string S(const tq7PWString& t) { return std::u16string(t.GetString()); }
  wayline_test::RecordingSpeech player;
  wayline_test::SoundIdRecorder prompt;
};

// A piece is a mark letter, the two language codes in brackets, then the text. The letter sets the
// level needed for that pair: eng/deu has level 2, so S[eng-deu] passes and P[eng-deu] does not.
// Malformed codes are refused whatever the letter.
TEST_F(SignTextTest, MarkedPiecesThePlayerCanSpeak) {
  struct Case {
    const char16_t* piece;
    bool speakable;
  } cases[] = {
      {u"Hauptstrasse", false},           // no markup
      {u"P[deu-deu]haupt", true},         // phonetic, level 3 with conversion
      {u"P[eng-deu]main", false},         // phonetic needs level 3
      {u"S[eng-deu]Main Street", true},   // spelled, level 2
      {u"S[fra-deu]Rue", false},          // spelled needs level 2
      {u"R[eng-deu]A7", true},            // road number, any level
      {u"R[ita-deu]A7", false},           // level 0
      {u"X[deu-deu]word", false},         // unknown mark
      {u"P[ab]", false},                  // closing bracket before the codes end
      {u"P[deu-de]x", false},             // second code cut short
      {u"P[DEU-deu]x", false},            // not a language code
      {u"[deu-deu]x", false},
  };
  // The message shows the length of the piece because a char16_t string cannot be written to a
  // narrow stream.
  for (const Case& c : cases) EXPECT_EQ(c.speakable, Turns().CanSpeakMarkedText(tq7PWString(c.piece))) << S(tq7PWString(c.piece)).size();
  // The recorder keeps the capability last asked for. It follows the player's source kind: 5 asks
  // for 4, 4 asks for 2 and 1 asks for 1.
  EXPECT_EQ(4, prompt.lastCapability);
  player.sourceKinds = {4};
  EXPECT_TRUE(Turns().CanSpeakMarkedText(tq7PWString(u"P[deu-deu]x")));
  EXPECT_EQ(2, prompt.lastCapability);
  player.sourceKinds = {1};
  EXPECT_TRUE(Turns().CanSpeakMarkedText(tq7PWString(u"P[deu-deu]x")));
  EXPECT_EQ(1, prompt.lastCapability);
  // Without the sound service's phoneme table no phonetic text.
  prompt.phonemes = false;
  EXPECT_FALSE(Turns().CanSpeakMarkedText(tq7PWString(u"P[deu-deu]x")));
  // Restored so that the road number checks below depend on the voice setting alone.
  prompt.phonemes = true;
  // A voice setting of kind 6 takes road numbers only in the voice's language.
  TSpeakState s;
  s.voiceSettingKind = 6;
  // The same piece is accepted in the table above, where no voice setting is given.
  EXPECT_FALSE(Turns(s).CanSpeakMarkedText(tq7PWString(u"R[eng-deu]A7")));
  EXPECT_TRUE(Turns(s).CanSpeakMarkedText(tq7PWString(u"R[deu-deu]A7")));
  // Without a speech player nothing is spoken.
  prompt.player = nullptr;
  // A road number in the voice's own language passes with a player, so only the missing player can
  // cause the refusal.
  EXPECT_FALSE(Turns().CanSpeakMarkedText(tq7PWString(u"R[deu-deu]A7")));
}

TEST_F(SignTextTest, SpokenAndShownForms) {
  struct Case {
    // \b is the single backspace character; it separates the plain piece, which is shown, from the
    // marked piece, which is spoken.
    const char16_t* text;
    const char16_t *spoken, *shown;
  } cases[] = {
      {u"Hauptstrasse", u"", u""},
      {u"Hauptstrasse\bP[deu-deu]haupt", u"P[deu-deu]haupt", u"Hauptstrasse"},
      {u"Hauptstrasse\bP[ita-deu]haupt", u"", u""},
      {u"S[eng-deu]Exit 3", u"S[eng-deu]Exit 3", u"S[eng-deu]Exit 3"},
      {u"\bS[eng-deu]Exit 3", u"", u""},  // no plain piece to show
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    tq7PWString spoken, shown;
    // Both forms are filled or both stay empty: a marked piece the player cannot speak also drops
    // the plain one. A marked piece standing alone serves as both.
    Turns().ChooseForms(tq7PWString(c.text), spoken, shown);
    EXPECT_EQ(std::u16string(c.spoken), S(spoken));
    EXPECT_EQ(std::u16string(c.shown), S(shown));
  }
  // The exit sign is the last kind-4 item.
  CSignDetailRecord sign;
  sign.arrItems.resize(3);
  sign.arrItems[0].nType = 4, sign.arrItems[0].wszText = u"Exit 2\bS[eng-deu]Exit two";
  sign.arrItems[1].nType = 4, sign.arrItems[1].wszText = u"Exit 3\bS[eng-deu]Exit three";
  // Speakable and placed last, so the expected result holds only if items are chosen by kind and
  // not by position alone.
  sign.arrItems[2].nType = 1, sign.arrItems[2].wszText = u"S[deu-deu]Berlin";
  tq7PWString spoken, shown;
  Turns().GetExitSignText(sign, spoken, shown);
  EXPECT_EQ(u"S[eng-deu]Exit three", S(spoken));
  EXPECT_EQ(u"Exit 3", S(shown));
}

// Numbers are separated by tabs, and pieces without a mark are passed over. In the first row 134
// and 121 lead in, then each number is followed by 134. With nothing to speak the lead-in is left
// out too. Recorded texts get ids from 1000 upwards.
TEST_F(SignTextTest, RouteNumbers) {
  struct Case {
    const char16_t* numbers;
    int32 nextKind;
    std::vector<uint16> ids;
  } cases[] = {
      {u"R[deu-deu]A7\tR[deu-deu]A9", 24, {134, 121, 1000, 134, 1001, 134}},
      {u"S[deu-deu]Nord\tR[deu-deu]A9", 24, {134, 121, 1000}},
      {u"A7\tR[deu-deu]A9", 24, {134, 121, 1000, 134}},
      {u"A7\tA9", 24, {}},
      {u"R[deu-deu]A7", 22, {}},  // before a waypoint: none
  };
  for (const Case& c : cases) {
    // Empties the queue and restarts the text ids, as each case expects its first text to be 1000.
    prompt.Clear();
    TSpeakState s;
    s.nextKind = c.nextKind;
    // Only queues the items, so they are read back from the prompt without playing it.
    Turns(s).AddRouteNumberSpeech(tq7PWString(c.numbers));
    std::vector<uint16> ids;
    for (uint32 i = 0; i < prompt.GetItemsCount(); ++i) ids.push_back(prompt.GetItem(i));
    EXPECT_EQ(c.ids, ids) << S(tq7PWString(c.numbers)).size();
  }
}

// A number on the sign comes first, then the direction, and the route numbers are left out.
// Without a speakable number on the sign the route numbers follow, after the direction if there is
// one.
TEST_F(SignTextTest, SignpostRoadNumberAndDirection) {
  auto item = [](int32 kind, int32 marker, uint32 id, const char16_t* text, uint8 flag = 0) {
    TSignDetailItem i;
    i.nType = kind;
    i.nShieldLevel = uint8(marker);
    i.nShieldType = id;
    i.bFlag = flag;
    i.wszText = tq7PWString(text);
    return i;
  };
  // The direction passes through this format, while road numbers are spoken as they stand.
  prompt.texts[120] = u"towards %s";
  const tq7PWString routeNumbers(u"R[deu-deu]A9");
  struct Case {
    const char* name;
    std::vector<TSignDetailItem> items;
    // Compared with the id of each number item: with 9 listed, the second item is spoken although
    // the first is speakable as well.
    std::vector<uint32> roadNumbers;
    std::vector<uint16> ids;
    std::vector<std::u16string> spoken;
  } cases[] = {
      {"number and direction",
       {item(2, 1, 7, u"R[deu-deu]B12"), item(1, 0, 0, u"S[deu-deu]Berlin")},
       {},
       {134, 121, 1000, 34, 1001},
       {u"R[deu-deu]B12", u"towards S[deu-deu]Berlin"}},
      {"the number the road numbers name",
       {item(2, 1, 7, u"R[deu-deu]B12"), item(2, 1, 9, u"R[deu-deu]B96")},
       {9},
       {134, 121, 1000},
       {u"R[deu-deu]B96"}},
      {"a flagged direction is passed over",
       {item(7, 0, 0, u"S[deu-deu]Mitte", 1), item(7, 0, 0, u"S[deu-deu]Pankow")},
       {},
       {34, 1000, 134, 121, 1001, 134},
       {u"towards S[deu-deu]Pankow", u"R[deu-deu]A9"}},
      {"plain texts are not spoken: the route numbers", {item(2, 1, 7, u"B12")}, {}, {134, 121, 1000, 134},
       {u"R[deu-deu]A9"}},
  };
  for (const Case& c : cases) {
    prompt.Clear();
    CSignDetailRecord sign;
    sign.arrItems.assign(c.items.begin(), c.items.end());
    TSpeakState s;
    s.nextKind = 24;
    s.signpost = &sign;
    // The state holds a bare pointer and a count, so the vector must outlive the call; an empty
    // one is passed as count 0.
    s.roadNumberIds = c.roadNumbers.data();
    s.roadNumberCount = int32(c.roadNumbers.size());
    s.routeNumbers = &routeNumbers;
    Turns(s).AddSignpostSpeech();
    prompt.Play();
    // Stops the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(prompt.played.empty());
    EXPECT_EQ(c.ids, prompt.played.back().ids) << c.name;
    EXPECT_EQ(c.spoken, prompt.played.back().spoken) << c.name;
  }
}

// Just one string argument is supplied, so a second %s or a conversion of another type has nothing
// to match and the whole format is refused. %% becomes a single percent sign, and a format without
// a conversion is accepted with the argument dropped.
TEST(SignFormat, OneStringConversionOnly) {
  struct Case {
    const char16_t* format;
    bool ok;
    const char16_t* out;
  } cases[] = {
      {u"towards %s", true, u"towards Berlin"},
      {u"100%% %s", true, u"100% Berlin"},
      {u"no conversion", true, u"no conversion"},
      {u"%s and %s", false, u""},
      {u"%d towards %s", false, u""},
      {u"%n", false, u""},
      {u"trailing %", false, u""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so the empty text expected after a refusal cannot be hidden by an
    // earlier result.
    tq7PWString out;
    EXPECT_EQ(c.ok, CSpeakTurns::FormatOne(tq7PWString(c.format), tq7PWString(u"Berlin"), out));
    EXPECT_EQ(std::u16string(c.out), std::u16string(out.GetString()));
  }
}

}  // namespace
