// POI result items to landmarks: the parts each fill flag writes, the text
// forms of the location types, the admin parts, contacts, the kind 17/18
// pair, and texts cut short anywhere.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "Engine/ApiImpl/SearchModelHelper.h"
#include "platform_fixture.h"
#include "support/poi_result_item.h"

using testing_platform::PlatformTest;

namespace {

// The buffer's length goes into the wide string with it, and the narrowed result is compared with
// UTF-8 literals, such as the CJK names further down.
std::string Utf8(const tq7Api::IString& s) {
  return tq7PAString(tq7PWString(s.GetBuffer(), uint32(s.GetLength())).GetString()).GetString();
}
// An empty text may come back as a null GetString. The u"" fallback keeps std::u16string from
// being built from a null pointer, which is undefined behaviour; the empty admin case goes through
// here.
std::u16string U(const char* utf8) {
  tq7PWString w;
  w.AssignUTF8(utf8);
  return std::u16string(w.GetString() ? w.GetString() : u"");
}

using Item = wayline_test::PoiResultItem;

using Resources = wayline_test::PoiStringResources;

std::string F(const CJSRLandmark& l, uint32 i) { return Utf8(l.GetAddressInfo().GetField(i)); }

// The non-empty address fields as "index=text" joined by "|".
std::string Fields(const CJSRLandmark& l) {
  // Fields are visited by rising index, so the string does not depend on the order in which a fill
  // wrote them. Field 13 = "Andorra" and field 9 = "Encamp" give "9=Encamp|13=Andorra".
  std::string s;
  for (uint32 i = 0; i < 19; ++i)
    if (!F(l, i).empty()) s += (s.empty() ? "" : "|") + std::to_string(i) + "=" + F(l, i);
  return s;
}

// Entries are written as type, space, label and value, in list order and not sorted by type. That
// is why type 2 (web) stands before type 1 (e-mail) in the expected strings.
std::string Contacts(CJSRLandmark& l) {
  std::string s;
  const tq7Api::IContactInfo& c = l.GetContactInfo();
  for (int i = 0; i < c.Count(); ++i)
    s += (s.empty() ? "" : "|") + std::to_string(c.GetType(i)) + " " + Utf8(c.GetLabel(i)) + Utf8(c.GetValue(i));
  return s;
}

// The helper is created after the platform is up and deleted before it goes down. It is given the
// address of resources, a member that outlives it.
class PoiLandmarkTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    helper = new CSearchModelHelper(&resources);
    // Icons for kind 255 depend on this flag; NamesOfRegionsAndCountries builds a second helper
    // without it to show the difference.
    helper->SetIconFlag(true);
  }
  void TearDown() override {
    delete helper;
    PlatformTest::TearDown();
  }
  Resources resources;
  CSearchModelHelper* helper = nullptr;
};

TEST_F(PoiLandmarkTest, NoFlagsSetOnlyTheFurtherByte) {
  Item item;
  item.text = U("Hotel Plaza [Andorra la Vella;Andorra]");
  item.number = 12;
  item.side = 1;
  CJSRLandmark l;
  // With flags 0 just poiType is expected to be written. The other checks state what an unfilled
  // landmark reads, for example kind 5 and value1 -1.
  helper->FillLandmarkFromPOI(item, &l, 0);
  EXPECT_EQ(0x42, l.poiType);
  EXPECT_EQ("", Utf8(l.GetName()));
  EXPECT_EQ("", Fields(l));
  EXPECT_EQ(5, l.kind);
  EXPECT_EQ(-1, l.value1);
  EXPECT_EQ(0, l.resultClass);
  EXPECT_FALSE(l.GetQualifiedCoordinates().GetCoordinates().IsValid());
  EXPECT_EQ(0, l.GetExtraTextList().Count());
  // A null landmark must end in one logged error even with every flag set. The count of 1 also
  // shows that the fill above did not log it.
  helper->FillLandmarkFromPOI(item, nullptr, 255);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "CSearchModelHelper::FillLandmarkFromPOI - failed to fill landmark data!"));
}

TEST_F(PoiLandmarkTest, EachFlagFillsItsParts) {
  Item item;
  item.text = U("Hotel Plaza [Andorra la Vella;Andorra]");
  item.number = 12;
  item.side = 2;
  item.hasEntrance = true;
  // x is the longitude and y the latitude, in 1/100000 degree: 4250650 / 100000 = 42.5065, the
  // entrance latitude checked below.
  item.entrance = vec3(152200.f, 4250650.f, 0.f);
  CJSRLandmark l;
  // Flag 0x01 covers the position, the entrance and the two extra texts made from number and side.
  // The name must stay empty although the item has a text.
  helper->FillLandmarkFromPOI(item, &l, 0x01);
  EXPECT_NEAR(42.5063, l.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  EXPECT_NEAR(1.5218, l.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 1e-9);
  EXPECT_NEAR(1023.0, l.GetQualifiedCoordinates().GetCoordinates().GetAltitude(), 1e-3);
  ASSERT_NE(nullptr, l.FindEntranceLocations());
  ASSERT_EQ(1, l.FindEntranceLocations()->Count());
  EXPECT_EQ(1u, l.FindEntranceLocations()->GetKind(0));
  EXPECT_NEAR(42.5065, l.FindEntranceLocations()->GetCoordinates(0)->GetLatitude(), 1e-9);
  ASSERT_EQ(2, l.GetExtraTextList().Count());
  EXPECT_EQ("~~12", Utf8(*static_cast<const tq7Api::IList<tq7Api::IString>&>(l.GetExtraTextList()).GetAt(0)));
  EXPECT_EQ(">>Right side", Utf8(*static_cast<const tq7Api::IList<tq7Api::IString>&>(l.GetExtraTextList()).GetAt(1)));
  EXPECT_EQ("", Utf8(l.GetName()));

  // The same landmark is filled again with one flag at a time, so the parts add up and a wrong
  // write shows at the flag that caused it.
  helper->FillLandmarkFromPOI(item, &l, 0x02);
  EXPECT_EQ(7000 + 1100 + 7, l.GetIconId());
  helper->FillLandmarkFromPOI(item, &l, 0x04);
  EXPECT_EQ(3, l.kind);
  EXPECT_EQ(7 | 0x100, l.value1);
  EXPECT_EQ(0x6000000, l.value2);
  // For this item 0x10 takes the name before "[" and leaves the address alone. The bracketed admin
  // parts reach the fields in a full fill, as in PointsOfInterestKeepTheirContacts.
  helper->FillLandmarkFromPOI(item, &l, 0x10);
  EXPECT_EQ("Hotel Plaza", Utf8(l.GetName()));
  EXPECT_EQ("", Fields(l));
  helper->FillLandmarkFromPOI(item, &l, 0x20);
  EXPECT_EQ(1, l.resultClass);
  EXPECT_EQ(5, l.GetTaggedValue(u"TQ7_ESD", u"_MA"));
  EXPECT_EQ(0x1404, l.GetTaggedValue(u"TQ7_ESD", u"_MC"));
  EXPECT_EQ(0, l.GetTaggedValue(u"TQ7_ESD", u"_ML"));
}

TEST_F(PoiLandmarkTest, LocationTypesAndResultKindBitsFollowTheKind) {
  // The first three columns go into the item, the last three are expected. Kind 255 shows the bits
  // adding up: subtype 0 gives 32, subtype 2 gives 32 + 16 = 48. The type mostly follows the
  // level, yet kind 9 gives 5 at level 4 where kinds 14 and 255 give 0.
  struct Case {
    uint8 kind, subtype, level;
    int32 type, value2;
    uint8 bits;
  } cases[] = {{0, 0, 0, 1, 0x2000000, 4},     {7, 3, 0, 1, 0x2000000, 2},     {8, 0, 1, 2, 0x2000000, 4},
               {11, 4, 2, 3, 0x6000000, 8},    {12, 4, 3, 3, 0x6000000, 8},    {14, 0, 4, 0, 0x2000000, 16},
               {255, 2, 4, 0, 0x2000000, 48},  {255, 0, 4, 0, 0x2000000, 32},  {9, 0, 4, 5, 0x2000000, 0},
               {15, 0, 0x25, 1, 0x2000000, 0}, {16, 0, 0x10, 1, 0x2000000, 4}, {18, 0, 0xF, 0, 0x2000000, 0}};
  for (const Case& c : cases) {
    // The cast prints the kind as a number; a uint8 would be streamed as a character.
    SCOPED_TRACE(int(c.kind));
    Item item;
    item.kind = c.kind;
    item.subtype = c.subtype;
    item.level = c.level;
    CJSRLandmark l;
    // 0x24 is 0x04 (location type) together with 0x20 (result data), so one fill yields both
    // groups of values.
    helper->FillLandmarkFromPOI(item, &l, 0x24);
    EXPECT_EQ(c.type, l.kind);
    EXPECT_EQ(c.value2, l.value2);
    EXPECT_EQ(c.bits, l.resultFlags);
  }
}

TEST_F(PoiLandmarkTest, AdminPartsSpreadOverTheAddressFields) {
  // Up to five parts, the last goes to field 13. Six parts put the fifth in 13 and the sixth in
  // 14; seven keep just the last two. The leading parts start at field 9 in mode 1. In mode 0 they
  // start at 8 for three, five or six parts and at 9 for four.
  struct Case {
    const char* admin;
    int mode;
    const char* fields;
  } cases[] = {
      {"a;b;c", 1, "9=a|10=b|13=c"},
      {"a;b;c", 0, "8=a|9=b|13=c"},
      {"a", 0, "13=a"},
      {"a;b", 1, "9=a|13=b"},
      {"a;b;c;d", 0, "9=a|10=b|11=c|13=d"},
      {"a;b;c;d;e", 0, "8=a|9=b|10=c|11=d|13=e"},
      {"p1;p2;p3;p4;p5;p6", 0, "8=p1|9=p2|10=p3|11=p4|13=p5|14=p6"},
      {"p1;p2;p3;p4;p5;p6;p7", 0, "13=p6|14=p7"},
      {"a;;c", 0, "8=a|13=c"},
      // CJK: ordered from the end
      {"北京;海淀;中关村", 0, "8=中关村|9=海淀|13=北京"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.admin);
    CJSRLandmark l;
    // An empty part keeps its place: "a;;c" leaves field 9 empty and still puts c in 13. The CJK
    // list is turned round first and then placed like "a;b;c" in mode 0.
    poi_text::DistributeAdmin(U(c.admin), c.mode, l.Address());
    EXPECT_EQ(c.fields, Fields(l));
  }
}

TEST_F(PoiLandmarkTest, TheTextFormsOfEachLocationType) {
  // Field 9 shows the order of writes for kind 3. "Encamp [Andorra]" has a single admin part,
  // which goes to 13, so the city stays in 9. "Ordino [La Massana;Andorra]" has two, so La Massana
  // takes 9 and Ordino remains as the name.
  struct Case {
    uint8 kind;
    const char* text;
    const char* name;
    const char* description;
    const char* fields;
  } cases[] = {
      // form A (streets): "<number>" field 6, "(...)" field 7 after the name part
      {14, "<12>Carrer Major [Andorra la Vella;Andorra]", "<12>Carrer Major", "Street",
       "5=Carrer Major|6=12|9=Andorra la Vella|13=Andorra"},
      {14, "{x}Avinguda Meritxell\r(Centre)", "Street", "Street", "5=Avinguda Meritxell|7=Centre"},
      // form B (settlements): the admin part in mode 1, the city before "["
      {3, "Encamp [Andorra]", "Encamp", "City/Town", "9=Encamp|13=Andorra"},
      {3, "Ordino [La Massana;Andorra]", "Ordino", "City/Town", "9=La Massana|13=Andorra"},
      // form C (kind 8): field 7 up to "["
      {8, "Vall del Madriu [Escaldes;Andorra]", "Vall del Madriu", "Area",
       "7=Vall del Madriu|9=Escaldes|13=Andorra"},
      // without "[" the name is the description
      {14, "[Andorra]", "Street", "Street", "13=Andorra"},
      {9, "Something [x]", "Something", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Item item;
    item.kind = c.kind;
    item.text = U(c.text);
    CJSRLandmark l;
    // 255 includes 0x04, which sets the location type that selects the text form; without it this
    // parse yields nothing, as the 0x18 case in NamesOfRegionsAndCountries shows.
    helper->FillLandmarkFromPOI(item, &l, 255);
    EXPECT_EQ(c.name, Utf8(l.GetName()));
    EXPECT_EQ(c.description, Utf8(l.GetDescription()));
    EXPECT_EQ(c.fields, Fields(l));
  }
}

TEST_F(PoiLandmarkTest, PointsOfInterestKeepTheirContacts) {
  Item item;
  item.text = U("Hotel Plaza [Andorra la Vella;Andorra]\rAvinguda Meritxell 12\r(Centre)\r"
                "Tel:+376 123456, +376 654321\rWeb:www.plaza.ad\rEmail:info@plaza.ad");
  CJSRLandmark l;
  helper->FillLandmarkFromPOI(item, &l, 255);
  EXPECT_EQ("Hotel Plaza", Utf8(l.GetName()));
  EXPECT_EQ("5=Avinguda Meritxell 12|7=Centre|9=Andorra la Vella|13=Andorra", Fields(l));
  // The phone up to its comma; the web and the e-mail address each an entry.
  EXPECT_EQ("0 Tel:+376 123456|2 Web:www.plaza.ad|1 Email:info@plaza.ad", Contacts(l));
  // A refill replaces the phone; without "Tel:" entry 0 goes.
  item.text = U("Bar [Encamp;Andorra]\rTel:+376 999");
  // 0x08 refills the contacts alone. The web and e-mail entries of the first fill stay, although
  // the new text has neither.
  helper->FillLandmarkFromPOI(item, &l, 0x08);
  EXPECT_EQ("0 Tel:+376 999|2 Web:www.plaza.ad|1 Email:info@plaza.ad", Contacts(l));
  item.text = U("Bar [Encamp;Andorra]");
  helper->FillLandmarkFromPOI(item, &l, 0x08);
  EXPECT_EQ("2 Web:www.plaza.ad|1 Email:info@plaza.ad", Contacts(l));
  // Streets drop entry 0 too.
  item.kind = 14;
  // Entry 0 is a position in the list, not a type. The phone is already gone, so this fill drops
  // the web address now standing first and leaves the e-mail.
  helper->FillLandmarkFromPOI(item, &l, 0x08);
  EXPECT_EQ("1 Email:info@plaza.ad", Contacts(l));
}

TEST_F(PoiLandmarkTest, CJKGroupsAreReversed) {
  // Groups are judged one by one: the CJK group is reversed with its "; " separators kept, while
  // the Latin group in the same text stays as it is. Brackets in the wrong order form no group.
  EXPECT_EQ(U("店 [中关村; 海淀; 北京] x [a; b]"), poi_text::ReverseCJKGroups(U("店 [北京; 海淀; 中关村] x [a; b]")));
  EXPECT_EQ(U("[a; b]"), poi_text::ReverseCJKGroups(U("[a; b]")));
  EXPECT_EQ(U("]["), poi_text::ReverseCJKGroups(U("][")));
  Item item;
  item.kind = 11;
  item.text = U("店 [北京;海淀;中关村]");
  CJSRLandmark l;
  // A full fill must reach the same fields as the direct DistributeAdmin case. Reversing the list
  // twice would put 北京 back in field 8.
  helper->FillLandmarkFromPOI(item, &l, 255);
  EXPECT_EQ("店", Utf8(l.GetName()));
  EXPECT_EQ("8=中关村|9=海淀|13=北京", Fields(l));
}

TEST_F(PoiLandmarkTest, AStreetPairTakesTheFirstOnesContentAndItsOwnPosition) {
  Item street;
  street.kind = 17;
  street.text = U("Carrer Major [Andorra la Vella;Andorra]");
  CJSRLandmark first;
  // Kind 17 is the first half of a pair. The helper keeps its content and position in the
  // reference landmark, and the landmark passed in reads 2147483647 as its latitude.
  helper->FillLandmarkFromPOI(street, &first, 255);
  EXPECT_EQ(2147483647.0, first.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_NEAR(42.5063, helper->GetReferenceLandmark().GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);

  Item crossing;
  crossing.kind = 18;
  crossing.text = U("Carrer del Puial [Andorra la Vella;Andorra]");
  crossing.position = vec3(152300.f, 4250700.f, 0.f);
  CJSRLandmark second;
  // Needs the kind 17 fill before it on the same helper. Field 5 comes from that street, the
  // crossing's own name goes to 16, and the position is its own: 4250700 / 100000 = 42.507.
  helper->FillLandmarkFromPOI(crossing, &second, 255);
  EXPECT_EQ("Carrer Major", F(second, 5));
  EXPECT_EQ("Carrer del Puial", F(second, 16));
  EXPECT_NEAR(42.507, second.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
}

TEST_F(PoiLandmarkTest, NamesOfRegionsAndCountries) {
  // In kind 16 the code is the bracket text up to "-". In kind 15 the word after the last space
  // before "[" goes to field 12; "Ile-de-France" has no space, so 12 stays empty. The last three
  // rows share one text: adding 0x04 to 0x18 sets the location type and brings the name "Street".
  struct Case {
    uint8 kind;
    uint32 flags;
    const char* text;
    const char* name;
    const char* fields;
  } cases[] = {
      {16, 0x10, "Andorra [AND-x]", "Andorra", "14=AND"},
      {15, 0x10, "Lleida LL[Catalunya]", "Lleida", "11=Lleida|12=LL"},
      {15, 0x10, "Ile-de-France[France]", "Ile-de-France", "11=Ile-de-France"},
      {11, 0x10, "X[y]", "X[y]", ""},
      {255, 0x10, "Carrer sense claudator", "", ""},  // no localized descriptions in the quick parse
      {255, 0x18, "Carrer sense claudator", "", ""},  // location type unset: nothing parsed
      {255, 0x1C, "Carrer sense claudator", "Street", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Item item;
    item.kind = c.kind;
    item.text = U(c.text);
    CJSRLandmark l;
    helper->FillLandmarkFromPOI(item, &l, c.flags);
    EXPECT_EQ(c.name, Utf8(l.GetName()));
    if (c.flags == 0x10) {
      EXPECT_EQ(c.fields, Fields(l));
    }
  }
  // Without the icon flag kind 255 gets no icon.
  CSearchModelHelper plain(&resources);
  Item item;
  item.kind = 255;
  CJSRLandmark l;
  // The icon id is compared with its value before the fill, so the check does not rely on a
  // particular default.
  const int32 before = l.GetIconId();
  plain.FillLandmarkFromPOI(item, &l, 0x02);
  EXPECT_EQ(before, l.GetIconId());
}

TEST_F(PoiLandmarkTest, TextsCutAnywhereOrShuffledAreParsedSafely) {
  const std::u16string fixtures[] = {
      U("Hotel Plaza [Andorra la Vella;Andorra]\rAvinguda Meritxell 12\r(Centre)\rTel:+376 123456, +376 "
        "654321\rWeb:www.plaza.ad\rEmail:info@plaza.ad"),
      U("{k}<12>Carrer Major (Centre) [Andorra la Vella;Andorra]\r<b>x\r"),
      U("(a)\r<b><c>(d)\rTel:\rWeb:\rEmail:"),
      U("店 [北京; 海淀; 中关村]\r<>\r()\r[]"),
  };
  // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  const char16_t alphabet[] = u"[]{}<>()\r ;:,TelWbEmai北a";
  for (const std::u16string& f : fixtures) {
    // n runs from the empty text to the whole one, cutting between any two UTF-16 units, also
    // inside brackets and contact labels.
    for (size_t n = 0; n <= f.size(); ++n) {
      // 17 stands before 18 and the helper is shared, so at each cut the crossing is filled
      // against a street cut at the same place.
      for (uint8 kind : {0, 8, 11, 14, 15, 16, 17, 18, 255}) {
        Item item;
        item.kind = kind;
        item.text = f.substr(0, n);
        CJSRLandmark l;
        helper->FillLandmarkFromPOI(item, &l, 255);
        CJSRLandmark named;
        helper->FillLandmarkFromPOI(item, &named, 0x10);
        // The name is a piece of the text (a space for each line end joined).
        EXPECT_LE(named.GetName().GetLength(), int(n));
      }
    }
  }
  for (int round = 0; round < 2000; ++round) {
    Item item;
    // Kinds 0 to 19 come in random order, so an 18 may meet a reference landmark left by an
    // earlier round or by the loops above.
    item.kind = uint8(random() % 20);
    const size_t len = random() % 40;
    // sizeof / 2 counts the UTF-16 units with the terminator, and the -1 leaves that out: 50 / 2 -
    // 1 = 24 choices. The letter a is listed twice and so comes up twice as often.
    for (size_t i = 0; i < len; ++i) item.text.push_back(alphabet[random() % (sizeof alphabet / 2 - 1)]);
    CJSRLandmark l;
    // The flags are random too, so parts are also filled without the ones they build on, such as
    // contacts without a location type.
    helper->FillLandmarkFromPOI(item, &l, random() % 256);
    CJSRLandmark named;
    helper->FillLandmarkFromPOI(item, &named, 0x10);
    EXPECT_LE(named.GetName().GetLength(), int(item.text.size()));
  }
}

}  // namespace
