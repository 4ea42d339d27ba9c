// A person of the address book handed over field by field, as the host's
// natives do (create, then per address a group of fields, then the fields
// outside any address), on the engine started through the common UI: the
// places with their address fields, coordinates, contact entries, name and
// icon, and the pairs kept for the rest.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactInfo.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"

namespace {

using mvc::CContactInfo;
using tq7ApiImpl::TStringImpl;

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

// One group of fields (start, the fields, end) or, with group false, fields
// outside any address.
struct Group {
  bool group;
  std::vector<std::pair<int32, const char*>> fields;
};

class ContactsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{209, u"No name"}});
    ASSERT_EQ(0, StartCommonUi());
  }
  void Play(CContactInfo& c, const std::vector<Group>& groups) {
    for (const Group& g : groups) {
      if (g.group) {
        ASSERT_EQ(0, c.startGroupOfFields());
      }
      for (const auto& f : g.fields) ASSERT_EQ(0, c.addField(f.first, TStringImpl(f.second)));
      if (g.group) c.endGroupOfFields();
    }
  }
  static std::string Coordinates(const tq7Api::ILandmark& l) {
    const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
    if (!c.IsValid()) return "none";
    char b[64];
    snprintf(b, sizeof b, "%.4f %.4f", c.GetLatitude(), c.GetLongitude());
    return b;
  }
};

TEST_F(ContactsTest, AddressGroupsBecomePlacesNamedAfterThePerson) {
  CContactInfo c;
  Play(c, {{true, {{16, "Carrer Major"}, {17, "3"}, {0, "Encamp"}, {3, "Encamp parish"}, {1, "Andorra"},
                   {2, "AND"}, {13, "AD200"}, {12, "+376 123456"}}},
           {false, {{5, "Anna"}, {9, "Puig"}, {6, "Carrer Major 3, Encamp"}, {11, "anna@example.org"}}}});
  ASSERT_EQ(1, c.GetPlaces().Count());
  const CJSRLandmark& place = *c.GetPlaces().At(0);
  const struct {
    uint32 index;
    const char* text;
  } fields[] = {{5, "Carrer Major"}, {6, "3"}, {9, "Encamp"}, {10, "Encamp parish"}, {13, "Andorra"}, {14, "AND"},
                {7, "AD200"}};
  for (const auto& f : fields) EXPECT_EQ(f.text, Utf8(place.GetAddressInfo().GetField(f.index))) << f.index;
  // The name comes from the pairs that arrive after the group: the place
  // was named when its group ended.
  EXPECT_EQ(22062u, place.GetIcon().GetId());
  EXPECT_EQ("none", Coordinates(place));
  // Entries after the group went to every place.
  ASSERT_EQ(2u, place.GetContactInfo().GetCount());
  EXPECT_EQ(0, place.GetContactInfo().GetKind(0));
  EXPECT_EQ("+376 123456", Utf8(*place.GetContactInfo().GetValue(0)));
  EXPECT_EQ(1, place.GetContactInfo().GetKind(1));
  EXPECT_EQ(3u, c.GetPairs().size());
  EXPECT_EQ(1, c.CountPairs(CContactInfo::kOneLineAddress));

  // With the name parts first, the place carries the person's name.
  struct {
    std::vector<std::pair<int32, const char*>> names;
    std::string name;
  } rows[] = {{{{5, "Anna"}, {9, "Puig"}}, "Anna Puig"}, {{{9, "Puig"}}, "Puig"}, {{{5, "Anna"}}, "Anna"},
              {{{5, "Old"}, {5, "Anna"}}, "Anna"}};
  for (const auto& r : rows) {
    CContactInfo named;
    Play(named, {{false, r.names}, {true, {{0, "Encamp"}}}});
    ASSERT_EQ(1, named.GetPlaces().Count());
    EXPECT_EQ(r.name, Utf8(named.GetPlaces().At(0)->GetName()));
  }
}

TEST_F(ContactsTest, CoordinatesOnlyGroupsAndUnnamedPlaces) {
  // A group of coordinates only is a place of its own when it comes first.
  CContactInfo located;
  Play(located, {{true, {{7, "45.5 12.25"}}}});
  ASSERT_EQ(1, located.GetPlaces().Count());
  EXPECT_EQ("45.5000 12.2500", Coordinates(*located.GetPlaces().At(0)));
  EXPECT_EQ("No name", Utf8(located.GetPlaces().At(0)->GetName())) << "no name and no address: text 209";

  // It merges into the first real address that follows.
  CContactInfo merged;
  Play(merged, {{true, {{7, "  42.5345   1.5803 "}}}, {true, {{16, "Carrer Major"}}}, {true, {{0, "Ordino"}}}});
  ASSERT_EQ(2, merged.GetPlaces().Count());
  EXPECT_EQ("42.5345 1.5803", Coordinates(*merged.GetPlaces().At(0)));
  EXPECT_EQ("Carrer Major", Utf8(merged.GetPlaces().At(0)->GetAddressInfo().GetField(5)));
  EXPECT_EQ("none", Coordinates(*merged.GetPlaces().At(1)));
  EXPECT_FALSE(Utf8(merged.GetPlaces().At(1)->GetName()).empty()) << "named after its address";

  // Texts that are not two complete coordinates make no place.
  for (const char* bad : {"45.5", "95 12", "45.5 12.25 3", "north east", ""}) {
    CContactInfo c;
    Play(c, {{true, {{7, bad}}}});
    EXPECT_EQ(0, c.GetPlaces().Count()) << bad;
  }
  // A second coordinates-only group after a place is dropped.
  CContactInfo twice;
  Play(twice, {{true, {{0, "Canillo"}}}, {true, {{7, "42.5665 1.5990"}}}});
  ASSERT_EQ(1, twice.GetPlaces().Count());
  EXPECT_EQ("42.5665 1.5990", Coordinates(*twice.GetPlaces().At(0))) << "coordinates go to the first place";
}

TEST_F(ContactsTest, GroupsDoNotNestAndCopiesKeepPairsAndPlaces) {
  CContactInfo c;
  ASSERT_EQ(0, c.startGroupOfFields());
  EXPECT_EQ(-1, c.startGroupOfFields());
  EXPECT_TRUE(c.IsGroupOpen());
  ASSERT_EQ(0, c.addField(0, TStringImpl("Encamp")));
  c.endGroupOfFields();
  EXPECT_FALSE(c.IsGroupOpen());
  ASSERT_EQ(0, c.addField(6, TStringImpl("Plaça del Poble, Andorra la Vella")));
  ASSERT_EQ(0, c.addField(20, TStringImpl("kept, not read")));
  CContactInfo copy;
  copy.CopyFrom(c);
  ASSERT_EQ(1, copy.GetPlaces().Count());
  EXPECT_EQ("Encamp", Utf8(copy.GetPlaces().At(0)->GetAddressInfo().GetField(9)));
  ASSERT_EQ(2u, copy.GetPairs().size());
  EXPECT_EQ(6, copy.GetPairs()[0].field);
  EXPECT_EQ("Plaça del Poble, Andorra la Vella", std::string(tq7PAString(copy.GetPairs()[0].text.GetString()).GetString()));
}

}  // namespace
