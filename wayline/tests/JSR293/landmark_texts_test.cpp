// Landmarks turned into route waypoints and back, and the texts that
// describe a landmark: no engine needed (the UI texts fall back to empty).
#include <gtest/gtest.h>

#include <string>

#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "support/gapped_landmark_list.h"
#include "support/generated_icons.h"
#include "support/service_host.h"

namespace jsr_test {
namespace {

using wayline_test::Text;

// Turns a UTF-8 literal into the engine's string class for the setters that take one; the result
// is returned by value, so a caller using GetString() on it must finish within the same statement.
tq7PWString W(const char* s) {
  tq7PWString w;
  w.AssignUTF8(s);
  return w;
}

void SetAddress(CJSRLandmark& l, uint32 field, const char* text) { l.Address().Field(field).Assign(text); }
std::string Address(const CJSRLandmark& l, uint32 field) {
  return Text(tq7PWString(l.GetAddressInfo().GetField(field).GetBuffer()));
}
std::string Name(const CJSRLandmark& l) { return Text(tq7PWString(l.GetName().GetBuffer())); }

// The engine gives the UI texts the fallbacks take.
class LandmarkTextsTest : public wayline_test::ServiceHost {
 protected:
  void SetUp() override {
    ServiceHost::SetUp();
    ASSERT_TRUE(MakeEngine());
  }
  // Goes through the scene, so it may be called only while the engine exists; the last test stops
  // using it once it has destroyed the engine.
  std::string UI(uint32 id) { return Text(tq7PWString(scene().GetUIString(id))); }
};

// Each case fills one landmark, turns it into a waypoint and then turns that waypoint into a fresh
// landmark, so both directions are checked on the same data.
TEST_F(LandmarkTextsTest, AWaypointTakesTheLandmarksFieldsIconPositionAndProperty) {
  struct Case {
    const char* what;
    double latitude;
    bool entrance;
    int32 icon;
    std::vector<const char*> properties;
    // Expected y is latitude times 100000 with halves rounded away from zero: 0.000125 gives 12.5
    // and so 13, -0.000125 gives -13. Without an icon the waypoint gets 6005. The property is the
    // number after "##": "#" is passed over and "##12" gives 12, but "##x" leaves -1 even though
    // "##3" follows, as does a number too long for the type.
    int32 y, iconId, property;
  } cases[] = {
      {"no icon", 0.000125, false, -1, {}, 13, 6005, -1},
      {"negative half", -0.000125, false, 7, {"#", "##12"}, -13, 7, 12},
      {"entrance", 42.5, true, 7, {"ab", "##x", "##3"}, 4250100, 7, -1},
      {"number too long", 1.0, false, 7, {"##99999999999999999999"}, 100000, 7, -1},
      {"negative number", 1.0, false, 7, {"##-40"}, 100000, 7, -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CJSRLandmark l;
    l.SetPosition(c.latitude, 1.5);
    // The cast carries -1 as the largest uint32, which is how the first case says that the
    // landmark has no icon.
    l.SetIconId(uint32(c.icon));
    // An entrance replaces the landmark's own position: 42.501 and 1.6 become y 4250100 and x
    // 160000, where 42.5 and 1.5 would have given 4250000 and 150000.
    if (c.entrance) {
      tq7ApiImpl::TCoordinates entrance;
      entrance.SetLatitude(42.501);
      entrance.SetLongitude(1.6);
      ASSERT_TRUE(l.GetEntranceLocations()->Add(0, entrance));
    }
    for (const char* p : c.properties) l.GetExtraTextList().Adopt(new tq7ApiImpl::TStringImpl(p));
    l.SetName(u"Casa");
    SetAddress(l, 5, "Carrer Major");
    SetAddress(l, 13, "AD500");
    l.SetDescription(u"note");
    l.SetId(42);
    CBaseWaypoint w;
    EXPECT_TRUE(FillWaypointFromLandmark(w, l));
    EXPECT_EQ(c.y, w.GetPosition().y);
    EXPECT_EQ(c.entrance ? 160000 : 150000, w.GetPosition().x);
    EXPECT_EQ(c.iconId, *w.GetValueAddress());
    EXPECT_EQ(c.property, w.GetData());
    // The two types number their texts differently: address field 5 arrives as text 1 and field 13
    // as text 17, while the id travels as decimal digits in text 4 and the description in text 7.
    EXPECT_EQ("Casa", Text(w.GetText(0)));
    EXPECT_EQ("Carrer Major", Text(w.GetText(1)));
    EXPECT_EQ("AD500", Text(w.GetText(17)));
    EXPECT_EQ("42", Text(w.GetText(4)));
    EXPECT_EQ("note", Text(w.GetText(7)));
    // And back.
    CJSRLandmark back;
    FillLandmarkFromWaypoint(back, w, false);
    EXPECT_EQ(42, back.GetId());
    EXPECT_EQ("Carrer Major", Address(back, 5));
    EXPECT_EQ("AD500", Address(back, 13));
  }
  CBaseWaypoint w;
  w.SetText(4, W("abc"));
  CJSRLandmark back;
  // A non-zero id beforehand shows that the conversion really writes 0 when text 4 does not parse,
  // and does not just leave the old id alone.
  back.SetId(9);
  FillLandmarkFromWaypoint(back, w, false);
  EXPECT_EQ(0, back.GetId()) << "no number in field 4";
}

TEST_F(LandmarkTextsTest, AWaypointsLandmarkTakesTheIconTheDatabaseKnowsAndTheAreaOfItsPoint) {
  // Declared outside the loop so that the generated icons, holding 6019 but not 6020, stay in
  // place for both cases.
  wayline_test::GeneratedIcons icons({6019});
  ASSERT_TRUE(icons.ok);
  struct Case {
    int32 waypointIcon, expectedIcon;
    vec2i at;
  } cases[] = {
      {6019, 6019, {150000, 4250700}},
      {6020, -1, {-150001, -4250700}},  // not in the database: the landmark keeps none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waypointIcon);
    CBaseWaypoint w;
    w.SetValue(uint32(c.waypointIcon));
    w.SetPosition(c.at);
    w.SetText(0, W("Casa"));
    CJSRLandmark l;
    EXPECT_TRUE(FillLandmarkFromWaypoint(l, w, false));
    EXPECT_EQ(c.expectedIcon, l.GetIconId());
    const tq7ApiImpl::TRectangleGeographicArea area(l.GetArea());
    // The landmark's area spans one map unit from the waypoint's point on both axes: y 4250700
    // gives latitudes 42.507 and 42.50701. The second case does the same with negative
    // coordinates.
    EXPECT_DOUBLE_EQ(c.at.y / 100000.0, area.TopLeft().GetLatitude());
    EXPECT_DOUBLE_EQ(c.at.x / 100000.0, area.TopLeft().GetLongitude());
    EXPECT_DOUBLE_EQ((c.at.y + 1) / 100000.0, area.BottomRight().GetLatitude());
    EXPECT_DOUBLE_EQ((c.at.x + 1) / 100000.0, area.BottomRight().GetLongitude());
  }
}

TEST_F(LandmarkTextsTest, AddressFieldsJoinWithoutRepeatsBlanksOrATrailingSeparator) {
  struct Case {
    std::vector<std::pair<int, const char*>> fields;
    // A given order may name a field twice, and only neighbouring repeats are dropped: 5, 6, 5
    // gives "A, B, A", while two fields in a row holding "Escaldes" give it once. Blank fields
    // vanish and texts are trimmed, yet a comma belonging to the text itself stays, as in "Sant
    // Julia,".
    std::vector<int32> order;  // empty: the default one
    bool shortOrder;
    const char* expected;
  } cases[] = {
      {{{6, "12"}, {5, "Carrer Major"}, {9, "Andorra la Vella"}, {13, "AD500"}}, {}, false,
       "12, Carrer Major, Andorra la Vella, AD500"},
      {{{6, "12"}, {5, "Carrer Major"}, {13, "AD500"}}, {}, true, "12, Carrer Major"},
      {{{9, "Escaldes"}, {8, "Escaldes"}, {15, "  "}, {10, " Andorra "}}, {}, false, "Escaldes, Andorra"},
      {{{5, "A"}, {6, "B"}}, {5, 6, 5}, false, "A, B, A"},
      {{{5, "Sant Julia, "}}, {5}, false, "Sant Julia,"},
  };
  for (const Case& c : cases) {
    CJSRLandmark l;
    for (const auto& f : c.fields) SetAddress(l, f.first, f.second);
    tq7std::vector<int32> order;
    for (int32 f : c.order) order.push_back(f);
    tq7PWString out;
    EXPECT_EQ(0, JoinAddressFields(out, l, c.order.empty() ? nullptr : &order, c.shortOrder));
    EXPECT_EQ(c.expected, Text(out));
  }
}

TEST_F(LandmarkTextsTest, TheShortDescriptionFallsBackThroughTheAddress) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> fields;
    int32 icon;
    // With the name ignored or empty, fields 5 and 6 are tried first, then a place such as field 9
    // or 10. Field 7 is added after the place for icon 22051 ("Ordino 7") but not for icon 1
    // ("Ordino").
    bool ignoreName, noField6;
    const char* expected;
  } cases[] = {
      {"Casa", {{5, "Carrer"}}, 1, false, false, "Casa"},
      {"Casa", {{5, "Carrer"}, {6, "3"}}, 1, true, false, "Carrer, 3"},
      {"", {{5, "Carrer"}, {6, "3"}}, 1, false, true, "Carrer"},
      {"", {{10, "Encamp"}, {13, "AD200"}}, 1, false, false, "Encamp"},
      {"", {{9, "Ordino"}, {7, "7"}}, 22051, false, false, "Ordino 7"},
      {"", {{9, "Ordino"}, {7, "7"}}, 1, false, false, "Ordino"},
      {"", {}, 1, false, false, "UI 209"},
  };
  for (const Case& c : cases) {
    CJSRLandmark l;
    l.SetName(W(c.name).GetString());
    l.SetIconId(uint32(c.icon));
    for (const auto& f : c.fields) SetAddress(l, f.first, f.second);
    tq7PWString out;
    GetLandmarkShortDescription(out, l, c.ignoreName, c.noField6);
    // "UI 209" in the table is only a marker, replaced here by the interface string, which is
    // known only at run time.
    EXPECT_EQ(std::string(c.expected) == "UI 209" ? UI(209) : c.expected, Text(out)) << c.name;
  }
}

TEST_F(LandmarkTextsTest, TheDisplayNameIsTheAddressForAStreetAndTheNameWithItsPlaceOtherwise) {
  // Were this string empty, the row that expects the fallback would pass on an empty result.
  ASSERT_FALSE(UI(209).empty());
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> fields;
    // Owns its text because one row takes the temporary returned by UI(209), which a plain pointer
    // would outlive.
    std::string expected;
  } cases[] = {
      {"Casa Pia; Carrer Major", {{5, "Carrer Major"}, {6, "12"}, {9, "Ordino"}}, "Carrer Major, 12; Ordino"},
      {"Casa Pia", {{5, "Carrer Major"}, {9, "Ordino"}}, "Casa Pia; Ordino"},
      {"Casa Pia; Ordino", {{5, "Carrer"}, {9, "Ordino"}}, "Casa Pia; Ordino"},
      {"", {{5, "Carrer"}, {9, "Ordino"}}, "Carrer; Ordino"},
      {"", {}, UI(209)},  // the short description's own fallback comes first
      {"Casa", {}, "Casa"},
      {"<12> Carrer Major", {{5, "Carrer Major"}, {6, "12"}, {9, "Encamp"}}, "Carrer Major, 12; Encamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CJSRLandmark l;
    l.SetName(W(c.name).GetString());
    for (const auto& f : c.fields) SetAddress(l, f.first, f.second);
    tq7PWString out;
    // The last argument turns off the map look-up, so the result depends on the landmark's own
    // name and fields alone.
    GetLandmarkDisplayName(l, out, false);
    EXPECT_EQ(c.expected, Text(out));
    EXPECT_EQ(c.name, Name(l)) << "the name is restored";
    EXPECT_TRUE(c.fields.empty() ? Address(l, 5).empty() : true) << "field 5 is restored";
  }
  // A city named twice stays once in the second line.
  CJSRLandmark l;
  // Fields 8, 9 and 10 all hold the same city; the second line keeps one of them, after field 15.
  SetAddress(l, 5, "Carrer");
  SetAddress(l, 8, "Encamp");
  SetAddress(l, 9, "Encamp");
  SetAddress(l, 15, "AD200");
  SetAddress(l, 10, "Encamp");
  tq7PWString first, second;
  GetLandmarkDescriptionLines(first, second, l, false, false, false);
  EXPECT_EQ("Carrer", Text(first));
  EXPECT_EQ("AD200, Encamp", Text(second));
}

TEST_F(LandmarkTextsTest, InsertionStopsAtTheFirstLandmarkTheListCannotGive) {
  wayline_test::GappedLandmarkList broken;  // cannot give its second landmark
  tq7ApiImpl::CLandmarkListImpl whole;
  for (double lat : {42.50, 42.51, 42.52}) {
    CJSRLandmark l;
    l.SetPosition(lat, 1.52);
    // Appending succeeds on both lists; the gap in the broken one shows only when its second
    // landmark is read back.
    ASSERT_EQ(1, broken.Append(l));
    ASSERT_EQ(1, whole.Append(l));
  }
  CSSWaypoints waypoints;
  EXPECT_FALSE(InsertRouteWaypoints(&waypoints, broken));
  // A failed insertion keeps what it had already added, here the landmark at 42.50.
  ASSERT_EQ(1, waypoints.GetCount());
  EXPECT_EQ(4250000, waypoints.GetWaypoint(0)->GetPosition().y);
  EXPECT_TRUE(InsertRouteWaypoints(&waypoints, tq7ApiImpl::CLandmarkListImpl()));
  EXPECT_TRUE(InsertRouteWaypoints(&waypoints, whole));
  // Insertion appends to what is there: one left from the broken list, none from the empty list,
  // which still counts as success, and three from the whole one.
  EXPECT_EQ(4, waypoints.GetCount());
}

// The built-in categories take their names from the interface strings the
// running engine's scene loaded; once the engine is gone there is no text
// to take.
TEST_F(LandmarkTextsTest, BuiltInCategoriesAreNamedByTheEnginesInterfaceStrings) {
  {
    tq7ApiImpl::CCategoryListImpl builtIn;
    ASSERT_EQ(1, CLandmarkStore::GetBuiltInCategories(builtIn));
    ASSERT_EQ(15u, builtIn.GetCount());
    for (uint32 i = 0; i < builtIn.GetCount(); ++i) {
      SCOPED_TRACE(i);
      // The names are consecutive interface strings, 691 for the first category up to 705 for the
      // fifteenth.
      const std::string expected = UI(691 + i);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(expected, Text(tq7PWString(builtIn.GetAt(i)->GetName().GetBuffer())));
    }
  }
  DestroyEngine();
  EXPECT_EQ(nullptr, CStaticData::GetStringTable());
  tq7ApiImpl::CCategoryListImpl builtIn;
  ASSERT_EQ(1, CLandmarkStore::GetBuiltInCategories(builtIn));
  // Without the engine the list still has its full length; what is lost is the text, as the first
  // category's empty name shows.
  ASSERT_EQ(15u, builtIn.GetCount());
  EXPECT_EQ("", Text(tq7PWString(builtIn.GetAt(0)->GetName().GetBuffer())));
}

}  // namespace
}  // namespace jsr_test
