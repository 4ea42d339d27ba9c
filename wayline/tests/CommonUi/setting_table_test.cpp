// The common UI's settings by id and the text forms the settings file keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"

using namespace tq7CommonUi;
using Items = std::vector<std::string>;

// The first and last id of a group only mark its bounds: Bool takes 1 to 43 and refuses 0 and 44,
// Int refuses 45 and 67. The write flag matters too, as 57 and 99 are accepted for reading and
// refused for writing.
TEST(CommonUiSettingTable, AccessorsTakeOnlyTheInnerIdsOfTheirGroup) {
  struct Case {
    SettingKind kind;
    int32 id;
    bool write;
    bool accepted;
  };
  const Case cases[] = {
      {SettingKind::Bool, 0, false, false},     {SettingKind::Bool, 1, false, true},
      {SettingKind::Bool, 43, true, true},      {SettingKind::Bool, 44, false, false},
      {SettingKind::Bool, 46, false, false},    {SettingKind::Int, 45, false, false},
      {SettingKind::Int, 46, true, true},       {SettingKind::Int, 57, false, true},
      {SettingKind::Int, 57, true, false},      {SettingKind::Int, 66, true, true},
      {SettingKind::Int, 67, false, false},     {SettingKind::Double, 68, false, false},
      {SettingKind::Double, 69, true, true},    {SettingKind::Double, 78, true, true},
      {SettingKind::Double, 79, false, false},  {SettingKind::String, 80, false, false},
      {SettingKind::String, 81, true, true},    {SettingKind::String, 90, true, true},
      {SettingKind::String, 91, true, false},   {SettingKind::PoiSet, 92, false, false},
      {SettingKind::PoiSet, 93, true, true},    {SettingKind::StringList, 95, false, false},
      {SettingKind::StringList, 96, true, true}, {SettingKind::StringList, 99, false, true},
      {SettingKind::StringList, 99, true, false}, {SettingKind::StringList, 100, false, false},
      {SettingKind::RecentTrips, 104, true, true}, {SettingKind::RoutePrefs, 106, false, false},
      {SettingKind::RoutePrefs, 107, true, true}, {SettingKind::None, 101, false, false},
      {SettingKind::None, 105, false, false},   {SettingKind::None, -1, false, false},
      {SettingKind::Int, 109, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Accepts(c.kind, c.id, c.write), c.accepted) << "id " << c.id << " write " << c.write;
  // Ids 101 and 105 belong to no group, yet the table above expects Accepts to refuse them for the
  // kind None as well. Comparing KindOf(id) with the asked kind would therefore not be enough.
  EXPECT_EQ(KindOf(101), SettingKind::None);
  EXPECT_EQ(KindOf(105), SettingKind::None);
  EXPECT_EQ(KindOf(108), SettingKind::RoutePrefs);
}

TEST(CommonUiSettingTable, KeysAndDefaults) {
  EXPECT_STREQ(KeyOf(46), "Volume");
  EXPECT_EQ(DefaultOf(46).i, 9);
  EXPECT_EQ(DefaultOf(47).i, 3);
  EXPECT_STREQ(KeyOf(49), "NightColors");
  EXPECT_EQ(DefaultOf(49).i, 2);
  EXPECT_STREQ(KeyOf(75), "NavLayoutScaleFactor");
  EXPECT_DOUBLE_EQ(DefaultOf(75).d, 1.25);
  EXPECT_STREQ(KeyOf(82), "VoiceLanguage");
  EXPECT_STREQ(DefaultOf(82).s, "Automatic_TTS");
  EXPECT_STREQ(KeyOf(50), "3DView");
  EXPECT_TRUE(DefaultOf(29).b);
  EXPECT_FALSE(DefaultOf(1).b);
  EXPECT_STREQ(KeyOf(93), "ShowPois");
  EXPECT_STREQ(KeyOf(96), "RecentSearch");
  // Bounds, the saved-trip count, the unused slot 31 and the sound list have no key.
  for (int32 id : {0, 31, 44, 45, 57, 67, 68, 79, 80, 91, 92, 94, 95, 99, 100, 101, 105}) EXPECT_STREQ(KeyOf(id), "") << id;
  // Every inner id of the typed groups but 31 and 57 has a key of its own.
  std::vector<std::string> seen;
  // Two settings under one key would overwrite each other in the file, so every key found is
  // compared with all those before it.
  for (int32 id = 0; id <= 108; ++id) {
    const std::string key = KeyOf(id);
    // Ids without a key all give the empty text and would otherwise count as duplicates of each
    // other.
    if (key.empty()) continue;
    for (const std::string& other : seen) EXPECT_NE(key, other) << id;
    seen.push_back(key);
  }
  // One term for each group: Bool has 43 inner ids less slot 31, which makes 42, and Int has 21
  // (46 to 66) less 57, which makes 20. A new setting with a key has to raise its term, or the
  // total of 88 no longer fits.
  EXPECT_EQ(seen.size(), 42u + 20u + 10u + 10u + 1u + 3u + 1u + 1u);
}

TEST(CommonUiSettingTable, RoutePreferencesShareTheKeysOfTheirSettings) {
  const auto& keys = RoutePreferenceKeys();
  // Fatal on purpose, since the fixed indexes below would read past the end of a shorter table.
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_STREQ(keys[3].key, "AvoidTurnAroundInstructions");
  EXPECT_STREQ(keys[6].key, "UseTraffic");
  EXPECT_EQ(keys[6].def, 1);
  // Five of them are the keys of settings with their own ids and defaults.
  const int32 ids[] = {12, 11, 10, -1, 54, 53, -1};
  for (size_t i = 0; i < keys.size(); ++i) {
    // -1 stands for a preference without a setting id of its own, here the ones at 3 and 6.
    if (ids[i] < 0) continue;
    EXPECT_STREQ(keys[i].key, KeyOf(ids[i])) << i;
    EXPECT_EQ(keys[i].isInt, KindOf(ids[i]) == SettingKind::Int) << i;
    // The preference keeps its default as an integer for both types, so a Bool default is compared
    // as 0 or 1. If the two differed, a missing key would mean one thing to the setting and
    // another to the route preference.
    EXPECT_EQ(keys[i].def, keys[i].isInt ? DefaultOf(ids[i]).i : int32(DefaultOf(ids[i]).b)) << i;
  }
}

TEST(CommonUiSettingTable, ListTextSplitsAtTheSeparator) {
  struct Case {
    const char* text;
    Items items;
  };
  const Case cases[] = {
      {"", {}},
      {"a<TQ7>b<TQ7>", {"a", "b"}},
      {"a<TQ7>b", {"a"}},  // the last item without its separator is not kept
      {"<TQ7>a<TQ7>", {}},  // an empty item ends the list
      {"a<TQ7><TQ7>b<TQ7>", {"a"}},
      {"a b<TQ7>=x<TQ7>", {"a b", "=x"}},
      {"<TQ7", {}},
  };
  // The separator closes an item rather than standing between two. In "a<TQ7><TQ7>b<TQ7>" the
  // second separator closes an empty item, so reading stops before b is reached.
  for (const Case& c : cases) EXPECT_EQ(SplitList(c.text), c.items) << c.text;
}

TEST(CommonUiSettingTable, JoinedListsStayOneLineAndSplitBackIntoTheSameItems) {
  // The last item gets its separator too, because SplitList would drop it otherwise.
  EXPECT_EQ(JoinList({"a", "b"}), "a<TQ7>b<TQ7>");
  EXPECT_EQ(JoinList({}), "");
  // A separator item is skipped; a separator inside an item would make two
  // items and a line break would end the file's line.
  EXPECT_EQ(JoinList({"a", "<TQ7>", "b"}), "a<TQ7>b<TQ7>");
  // The separator inside an item is cut out without a replacement, while the carriage return and
  // the line feed become one blank each, hence two blanks between p and q.
  EXPECT_EQ(JoinList({"x<TQ7>y", "p\r\nq"}), "xy<TQ7>p  q<TQ7>");
  // Cutting the inner separator joins "<TQ" and "7>z" into a new "<TQ7>z", so a single pass is not
  // enough and the removal has to go on until no separator is left.
  EXPECT_EQ(JoinList({"<TQ<TQ7>7>z"}), "z<TQ7>");
  // An empty item would cut the list short when read back.
  EXPECT_EQ(SplitList(JoinList({"a", "", "b"})), (Items{"a", "b"}));
  EXPECT_EQ(OneLine("l1\nl2\r"), "l1 l2 ");
}

TEST(CommonUiSettingTable, RecentListsPutNewItemsFirstWithoutDuplicatesAndKeepTen) {
  EXPECT_EQ(MergeRecent({"b", "c"}, {"a", "b"}), (Items{"a", "b", "c"}));
  // Items are compared without regard to case, and the newly added spelling replaces the stored
  // one.
  EXPECT_EQ(MergeRecent({"Andorra", "Encamp"}, {"ENCAMP"}), (Items{"ENCAMP", "Andorra"}));
  // Adding nothing gives an empty list, not the stored one.
  EXPECT_EQ(MergeRecent({"b", "c"}, {}), Items{});
  Items eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back("s" + std::to_string(i));
  // The limit also cuts the new items: s0 to s9 fill the ten places, so neither s10 nor the stored
  // "old" is kept.
  const Items kept = MergeRecent({"old"}, eleven);
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.front(), "s0");
  EXPECT_EQ(kept.back(), "s9");
  Items full(eleven.begin(), eleven.begin() + 10);
  EXPECT_EQ(MergeRecent(full, {"new"}).back(), "s8");
  // A stored list longer than ten (an edited file) is cut to ten by the next addition.
  Items twelve = eleven;
  twelve.push_back("s11");
  // s0 leaves its old place before it goes to the front, so s1 to s9 follow it and s10 and s11
  // fall off.
  EXPECT_EQ(MergeRecent(twelve, {"s0"}), Items(eleven.begin(), eleven.begin() + 10));
}

TEST(CommonUiSettingTable, OldSpeedToleranceMovesOntoTheNewOnesOnce) {
  struct Case {
    double old76, in77, out78;
    bool moved;
    double want76, want77, want78;
  };
  const Case cases[] = {
      {10.0, 0.0, 0.0, true, kMovedThresholdMarker, 10.0, 10.0},
      {10.0, 5.0, 0.0, true, kMovedThresholdMarker, 5.0, 0.0},
      {-5.0, 0.0, 0.0, true, kMovedThresholdMarker, -5.0, -5.0},
      {20.0, 0.0, 3.0, true, kMovedThresholdMarker, 0.0, 3.0},
      {0.0, 0.0, 0.0, true, kMovedThresholdMarker, 0.0, 0.0},
      {25.0, 0.0, 0.0, false, 25.0, 0.0, 0.0},
      {-5.5, 0.0, 0.0, false, -5.5, 0.0, 0.0},
      {kMovedThresholdMarker, 7.0, 8.0, false, kMovedThresholdMarker, 7.0, 8.0},
  };
  for (const Case& c : cases) {
    double a = c.old76, b = c.in77, d = c.out78;
    // The call changes its arguments, so it works on copies of the row. The old value is copied
    // only when both new ones are 0: 10 with 0 and 0 gives 10 and 10, but 10 with 5 and 0 leaves 5
    // and 0. The marker is set in both cases. Values such as 25 or -5.5 are not moved and stay as
    // they are, while -5 and 20 still are.
    EXPECT_EQ(MoveLegacyThreshold(a, b, d), c.moved) << c.old76;
    EXPECT_EQ(a, c.want76);
    EXPECT_EQ(b, c.want77);
    EXPECT_EQ(d, c.want78);
    // Once moved, a second start-up changes nothing.
    EXPECT_FALSE(MoveLegacyThreshold(a, b, d));
  }
}

namespace {
std::vector<int32> Ids(int32 n) {
  std::vector<int32> ids;
  for (int32 i = 0; i < n; ++i) ids.push_back(i);
  return ids;
}
}  // namespace

TEST(CommonUiPoiCategories, DefaultsShowEveryListedCategory) {
  PoiCategories poi;
  ASSERT_TRUE(poi.Init(Ids(12), Ids(12)));
  EXPECT_EQ(poi.Count(), 12);
  for (int32 i = 0; i < 12; ++i) EXPECT_TRUE(poi.IsVisible(i));
  EXPECT_EQ(poi.Store(), "1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>1<TQ7>");
  // Ids are matched by value, not position; unknown ids show nothing.
  PoiCategories some;
  // The first list gives the categories in index order, the second the ids shown at the start.
  // IsVisible takes the index, so 2 asks for id 9.
  ASSERT_TRUE(some.Init({7, 3, 9}, {9, 42}));
  EXPECT_FALSE(some.IsVisible(0));
  EXPECT_FALSE(some.IsVisible(1));
  EXPECT_TRUE(some.IsVisible(2));
  PoiCategories none;
  EXPECT_FALSE(none.Init({}, {1}));
  EXPECT_EQ(none.Count(), 0);
}

TEST(CommonUiPoiCategories, SetVisibleAnswersAndIndexesOutsideTheFlags) {
  PoiCategories poi;
  ASSERT_TRUE(poi.Init(Ids(12), Ids(12)));
  // The answer is the flag after the call, 1 or 0, whether or not it changed. An index outside the
  // twelve flags answers 12, which cannot be mistaken for either.
  EXPECT_EQ(poi.SetVisible(true, 3), 1);  // already visible: nothing changes
  EXPECT_EQ(poi.SetVisible(false, 3), 0);
  EXPECT_FALSE(poi.IsVisible(3));
  EXPECT_EQ(poi.SetVisible(false, 3), 0);  // already hidden
  EXPECT_EQ(poi.SetVisible(false, 20), 12);
  EXPECT_EQ(poi.SetVisible(false, 12), 12);
  EXPECT_EQ(poi.SetVisible(false, -1), 12);
  EXPECT_FALSE(poi.IsVisible(-1));
  EXPECT_FALSE(poi.IsVisible(12));
  // Each stored flag takes six characters, so twenty cover three whole flags and the start of the
  // fourth, the hidden one.
  EXPECT_EQ(poi.Store().substr(0, 20), "1<TQ7>1<TQ7>1<TQ7>0<");
}

TEST(CommonUiPoiCategories, StoredFlagsLoadOnlyWhenTheyCountEveryCategory) {
  PoiCategories poi;
  ASSERT_TRUE(poi.Init(Ids(12), Ids(12)));
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "0<TQ7>";
  // A refused load leaves the flags as they were, so a list of the wrong length cannot hide some
  // categories and leave others.
  EXPECT_FALSE(poi.Load(eleven));
  EXPECT_TRUE(poi.IsVisible(0));
  EXPECT_FALSE(poi.Load(eleven + "0"));  // the last flag has no separator
  EXPECT_TRUE(poi.IsVisible(11));
  ASSERT_TRUE(poi.Load(eleven + "1<TQ7>"));
  for (int32 i = 0; i < 11; ++i) EXPECT_FALSE(poi.IsVisible(i));
  EXPECT_TRUE(poi.IsVisible(11));
  EXPECT_EQ(poi.Store(), eleven + "1<TQ7>");
  // Any non-zero number shows; text without a number hides.
  PoiCategories three;
  ASSERT_TRUE(three.Init(Ids(3), {}));
  // The third number is too large for 32 bits and must still count as non-zero.
  ASSERT_TRUE(three.Load("2<TQ7>x<TQ7>99999999999<TQ7>"));
  EXPECT_TRUE(three.IsVisible(0));
  EXPECT_FALSE(three.IsVisible(1));
  EXPECT_TRUE(three.IsVisible(2));
  // Store writes the flags and not the loaded text, so the 2 comes back as 1 and the x as 0.
  EXPECT_EQ(three.Store(), "1<TQ7>0<TQ7>1<TQ7>");
}
