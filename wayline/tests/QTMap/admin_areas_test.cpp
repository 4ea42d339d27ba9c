// Administrative areas of the town's string tile: the records' types,
// countries and parent levels, their names as one text or as waypoint
// fields, key matching, and the country byte of the detailed links.
#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/LanguageCode.h"
#include "installed_town_fixture.h"

using namespace mapwriter;

class AdminAreasTest : public OpenTownTest {
 protected:
  void SetUp() override {
    OpenTownTest::SetUp();
    ASSERT_EQ(2u, town->moreAdminOffsets.size());
    all = town->moreAdminOffsets[0];
    bare = town->moreAdminOffsets[1];
  }
  CMapDB& db() { return map->GetMapDB(); }
  // The name of a string of the town as the map reads it (best language).
  std::u16string Best(const std::u16string& mainText) {
    const TownString* s = town->String(mainText);
    EXPECT_NE(nullptr, s);
    return s ? Text(db().ReadString_Offbrd(s->offset, s->tile, true, nullptr, nullptr, false, 255, nullptr)) : u"";
  }
  struct Names {
    bool ok;
    std::u16string text;
    uint16 country, levels;
    bool matched;
  };
  Names Name(uint32 offset, uint16 levels, bool oneLine, bool dups, const wchar* keys = nullptr,
             int32* language = nullptr) {
    Names n{};
    tq7PWString out;
    n.levels = levels;
    n.ok = db().GetAdminAreaName(offset, town->adminTile, out, n.country, n.levels, oneLine, dups, true, n.matched,
                                 language, keys);
    n.text = Text(out.GetString());
    return n;
  }
  uint32 all = 0, bare = 0;
};

TEST_F(AdminAreasTest, RecordTypeCountryAndParents) {
  struct Case {
    uint32 offset;
    uint8 type, country;
    uint32 parents;
  } cases[] = {{town->adminOffset, 3, 0x51, 1}, {all, 9, 2, 4}, {bare, uint8(0x15 << 3), 0x51, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    TAdminData d;
    ASSERT_TRUE(db().GetAdminArea(c.offset, town->adminTile, &d));
    EXPECT_EQ(c.type, d.type);  // without a type byte: the record's first byte
    EXPECT_EQ(c.country, d.country);
    EXPECT_EQ(c.parents, d.level);
    EXPECT_EQ(c.country, db().GetAdminAreaCtry(c.offset, town->adminTile));
  }
  // past the section: nothing to read
  TAdminData d;
  uint32 beyond = uint32(town->Tile(town->adminTile)->size) + 4096;
  EXPECT_FALSE(db().GetAdminArea(beyond, town->adminTile, &d));
  EXPECT_EQ(0, db().GetAdminAreaCtry(beyond, town->adminTile));
  EXPECT_EQ(1, log->Count("GetAdminArea: Record at offset"));
  EXPECT_EQ(1, log->Count("GetAdminAreaCtry: Record at offset"));
}

TEST_F(AdminAreasTest, NamesAsOneText) {
  const std::u16string district = u"Town District", city = u"Town", lane = AreaText(Best(u"0Park Lane"));
  const std::u16string street = Best(u"Hauptstraße");
  const std::u16string cr = u"\r";
  struct Case {
    uint32 offset;
    uint16 levels;
    bool oneLine, dups;
    std::u16string text;
    uint16 named;
  } cases[] = {
      // level 2 with its level-0 parent
      {town->adminOffset, 0x07, true, true, u"[" + district + u"; " + city + u"]", 0x05},
      {town->adminOffset, 0x07, false, true, cr + district + cr + city, 0x05},
      // without duplicate removal every requested level keeps its place
      {town->adminOffset, 0x07, true, false, u"[" + district + u"; ; " + city + u"]", 0x05},
      {town->adminOffset, 0x04, true, true, u"[" + district + u"]", 0x04},
      {town->adminOffset, 0x02, true, true, u"[]", 0x00},
      // all five levels: level 4 equals level 3 and is left out; the
      // country code comes last
      {all, 0x1F, true, true, u"[" + district + u"; " + street + u"; " + city + u"; " + lane + u"; ALB]", 0x17},
      {all, 0x1F, true, false, u"[" + district + u"; " + district + u"; " + street + u"; " + city + u"; " + lane +
                                   u"; ALB]", 0x1F},
      {bare, 0x1F, true, true, u"[ALB]", 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " levels " + std::to_string(c.levels));
    if (c.offset == bare) continue;  // its country is not Albania; checked below
    Names n = Name(c.offset, c.levels, c.oneLine, c.dups);
    ASSERT_TRUE(n.ok);
    EXPECT_EQ(c.text, n.text);
    EXPECT_EQ(c.levels | c.named << 8, n.levels);
    EXPECT_FALSE(n.matched);
  }
  Names n = Name(bare, 0x1F, true, true);
  EXPECT_EQ(u"[" + Iso3(0x51) + u"]", n.text);
  EXPECT_EQ(0x1F, n.levels);
}

TEST_F(AdminAreasTest, NoLevelRequestedGivesTheCountryCode) {
  Names n = Name(all, 0, true, true);
  ASSERT_TRUE(n.ok);
  EXPECT_EQ(u"ALB", n.text);
  EXPECT_EQ(2, n.country);
  EXPECT_EQ(CountryIndexFromIso3("ALB"), 2);
  n = Name(town->adminOffset, 0, false, false);
  EXPECT_EQ(Iso3(0x51), n.text);
  EXPECT_EQ(0x51, n.country);
  uint32 beyond = uint32(town->Tile(town->adminTile)->size) + 4096;
  n = Name(beyond, 0x07, true, true);
  EXPECT_FALSE(n.ok);
  EXPECT_EQ(u"", n.text);
  EXPECT_EQ(1, log->Count("GetAdminAreaName: Record at offset"));
}

TEST_F(AdminAreasTest, KeysPickTheMatchingName) {
  const TownString* s = town->String(u"Hauptstraße");
  ASSERT_NE(nullptr, s);
  // a map language in another script, so that a match in these names counts
  scene->SetMapLanguage(TLanguageCode("rus-RUS-Cyrl", TLanguageCode::enLegacy));
  // "main" starts the second name and a space follows: that name wins
  static const wchar keys[] = u"main\0";
  bool matched = false;
  uint32 selector = 0;
  EXPECT_EQ(u"Main Street", Text(db().GetMatchingName(keys, -1, &matched, &selector, s->offset, s->tile)));
  EXPECT_TRUE(matched);
  EXPECT_NE(0u, selector);
  static const wchar nothing[] = u"zzz\0";
  EXPECT_EQ(Best(u"Hauptstraße"),
            Text(db().GetMatchingName(nothing, -1, &matched, &selector, s->offset, s->tile)));
  EXPECT_FALSE(matched);
  static const wchar haupt[] = u"\thaupt\0";
  EXPECT_EQ(u"Hauptstraße", Text(db().GetMatchingName(haupt, -1, &matched, &selector, s->offset, s->tile)));
  EXPECT_TRUE(matched);

  // through the admin names: level 2 (the first searched with keys is 4)
  int32 language = 0;
  Names n = Name(all, 0x04 | 0x08, true, true, keys, &language);
  ASSERT_TRUE(n.ok);
  EXPECT_TRUE(n.matched);
  EXPECT_EQ(u"[Town District; Main Street]", n.text);
  EXPECT_LT(language, 0);  // matched below the first level searched
}

// The street "Hauptstraße" (German, its main language) also reads "Main
// Street" (English). Key points add language points, equal points go to the
// language that suits the map language, and a match in the map language's
// own script is no foreign-name match.
TEST_F(AdminAreasTest, MapLanguageWeighsTheMatchingName) {
  const TownString* s = town->String(u"Hauptstraße");
  ASSERT_NE(nullptr, s);
  static const wchar inside[] = u"t\0";            // inside a word of both names: 2 each
  static const wchar both[] = u"main\0haupt\0";   // 5 for "Main Street", 4 for "Hauptstraße"
  static const wchar mainOnly[] = u"main\0";
  struct Case {
    const char* language;
    const wchar* keys;
    std::u16string name;
    bool matched;
    uint32 selector;
  } cases[] = {
      {"eng-USA-Latn", inside, u"Main Street", false, 2},
      {"deu-DEU-Latn", inside, u"Hauptstraße", false, 3},
      {"eng-USA-Latn", both, u"Main Street", false, 2},  // 5 + 2 against 4 + 1
      {"deu-DEU-Latn", both, u"Hauptstraße", false, 3},  // 4 + 3 against 5 + 0
      {"rus-RUS-Cyrl", mainOnly, u"Main Street", true, 2},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    scene->SetMapLanguage(TLanguageCode(c.language, TLanguageCode::enLegacy));
    bool matched = !c.matched;
    uint32 selector = 0;
    EXPECT_EQ(c.name, Text(db().GetMatchingName(c.keys, -1, &matched, &selector, s->offset, s->tile)))
        << "case " << i;
    EXPECT_EQ(c.matched, matched) << "case " << i;
    EXPECT_EQ(c.selector, selector) << "case " << i;
  }
}

// Without keys the name is the one of the language that suits the map
// language best; English (United States) suits any reader of another script.
TEST_F(AdminAreasTest, WithoutKeysTheBestLanguageNameIsTaken) {
  const TownString* s = town->String(u"Hauptstraße");
  ASSERT_NE(nullptr, s);
  struct Case {
    const char* language;
    std::u16string name;
  } cases[] = {
      {"deu-DEU-Latn", u"Hauptstraße"},
      {"eng-USA-Latn", u"Main Street"},
      {"rus-RUS-Cyrl", u"Main Street"},
  };
  for (const Case& c : cases) {
    scene->SetMapLanguage(TLanguageCode(c.language, TLanguageCode::enLegacy));
    bool matched = true;
    EXPECT_EQ(c.name, Text(db().GetMatchingName(nullptr, -1, &matched, nullptr, s->offset, s->tile))) << c.language;
    EXPECT_FALSE(matched) << c.language;
  }
}

TEST_F(AdminAreasTest, NamesAsWaypointFields) {
  CBaseWaypoint w;
  uint16 levels = 0x1F;
  bool matched = true;
  ASSERT_TRUE(db().GetAdminAreaName(all, town->adminTile, w, levels, matched, nullptr, nullptr));
  EXPECT_FALSE(matched);
  EXPECT_EQ(u"ALB", Text(w.GetText(9).GetString()));
  EXPECT_EQ(u"Town District", Text(w.GetText(13).GetString()));
  EXPECT_EQ(u"Town District", Text(w.GetText(2).GetString()));
  EXPECT_EQ(Best(u"Hauptstraße"), Text(w.GetText(14).GetString()));
  EXPECT_EQ(u"Town", Text(w.GetText(15).GetString()));
  EXPECT_EQ(AreaText(Best(u"0Park Lane")), Text(w.GetText(17).GetString()));
  EXPECT_EQ(0x1F1F, levels);
  // level 0 only when asked for
  CBaseWaypoint v;
  levels = 0x1E;
  ASSERT_TRUE(db().GetAdminAreaName(all, town->adminTile, v, levels, matched, nullptr, nullptr));
  EXPECT_EQ(u"", Text(v.GetText(17).GetString()));
  EXPECT_EQ(u"Town", Text(v.GetText(15).GetString()));
}

TEST_F(AdminAreasTest, DetailedLinksTakeTheCountryOfTheirArea) {
  int named = 0;
  for (auto& t : town->tiles) {
    if (t.level != 6 || t.empty) continue;
    CQTreeNode* node = map->GetNode(t.id, true, false);
    ASSERT_TRUE(node && node->IsHeaderRead());
    ASSERT_TRUE(node->LoadResources_Offbrd(map));
    CRoaTileData* roads = node->GetRoads();
    if (!roads) continue;
    for (uint32 c = 0; c < CRoaTileData::kClasses; ++c)
      for (uint32 i = 0; i < roads->GetLinkCount(c); ++i) {
        const CLink& l = roads->GetLinks(c)[i];
        if (l.m_nameOffset == CLink::kNone) continue;
        ++named;
        EXPECT_EQ(0x51, l.m_country) << t.id;  // every street names the town's area
      }
  }
  EXPECT_GT(named, 0);
}
