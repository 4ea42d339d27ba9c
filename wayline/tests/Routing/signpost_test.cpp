// Signpost texts of the map parsed into items, colours, shield levels,
// pronunciations and a summary; the route-number flags of a sign.
#include "Routing/routing_fixture.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"

namespace routing_test {
namespace {

// Builds sign strings token by token, lets the engine parse them into one record and checks what
// comes out. An item token is the separator, a header with type, place and connection, and a
// payload; tokens headed 0xFFFF and 0xFFFE carry colours and shield levels instead. Parse refills
// the fixture's record, and Item and Summary read it, so they describe the latest call. The last
// test goes the other way: the engine writes a 0xFFFE token itself.
const char16_t kSep = 0x0007;

// An item token with a one-character header (rows and columns 0-7).
std::u16string Short(uint32 type, uint32 connection, const std::u16string& payload, uint32 row = 0, uint32 col = 0,
                     uint32 flag = 0) {
  // Bits 0-3 hold the type, 4-5 the connection, 6 the flag, 7-9 the column and 10-12 the row; bit
  // 13 stays clear, which marks the short form. Short(1, 2, ..., 7, 7, 1) gives 0x1FE1. Nothing is
  // masked, so a row of 8 would spill into bit 13.
  char16_t c = char16_t(type | connection << 4 | flag << 6 | col << 7 | row << 10);
  return std::u16string(1, kSep) + c + payload;
}
// An item token with a two-character header (rows 0-63, columns 0-15).
std::u16string Long(uint32 type, uint32 connection, const std::u16string& payload, uint32 row, uint32 col) {
  // Bit 13 marks the two-character header and the row takes bits 7-12: row 63, connection 1, type
  // 2 give 0x3F92.
  char16_t c = char16_t(0x2000 | row << 7 | connection << 4 | type);
  return std::u16string(1, kSep) + c + char16_t(u'0' + col) + payload;
}

class SignpostTest : public TownEngineTest {
 protected:
  bool Parse(const std::u16string& sign, const std::u16string& phonemes = u"") {
    return e->ParseSignpostInformation(tq7PWString(phonemes.c_str()), tq7PWString(sign.c_str()), record);
  }
  std::u16string Summary() const { return Str(record.wszText); }
  const TSignDetailItem& Item(uint32 i) const { return record.arrItems[i]; }
  CSignDetailRecord record;
};

TEST_F(SignpostTest, EmptySignHasNoItemsAndTheDefaultColours) {
  // Stale contents are planted first, to show that an empty sign resets the record although the
  // call returns false.
  record.arrItems.resize(2);
  record.nColor1 = 5;
  EXPECT_FALSE(Parse(u""));
  EXPECT_TRUE(record.arrItems.empty());
  EXPECT_EQ(0xFF000000u, record.nColor1);
  EXPECT_EQ(0xFF000000u, record.nColor2);
  EXPECT_EQ(0xFF000000u, record.nColor3);
  EXPECT_EQ(u".", Summary());
}

TEST_F(SignpostTest, ItemsCarryKindPlaceConnectionAndPayload) {
  std::u16string sign = Short(1, 2, u"berlin", 7, 7, 1) + Long(2, 1, u"3A 9", 63, 15) + Short(6, 0, u"12") +
                        Long(4, 3, u"12", 0, 0) + std::u16string(1, kSep);
  EXPECT_TRUE(Parse(sign));
  ASSERT_EQ(4u, record.arrItems.size());
  // The payload is read by type: for type 2 the first character is the shield type, so "3A 9"
  // gives shield 3 and text "A 9"; for type 6 the digits become the pictogram number and the text
  // stays empty.
  struct Want {
    uint32 type, connection, row, column, pictogram, shield;
    uint8 flag;
    const char16_t* text;
  } want[] = {{1, 2, 7, 7, 0, 0, 1, u"berlin"},
              {2, 1, 63, 15, 0, 3, 0, u"A 9"},
              {6, 0, 0, 0, 12, 0, 0, u""},
              {4, 3, 0, 0, 0, 0, 0, u"12"}};
  for (uint32 i = 0; i < 4; ++i) {
    const TSignDetailItem& it = Item(i);
    EXPECT_EQ(want[i].type, it.nType) << i;
    EXPECT_EQ(want[i].connection, it.nConnection) << i;
    EXPECT_EQ(want[i].row, it.nRow) << i;
    EXPECT_EQ(want[i].column, it.nColumn) << i;
    EXPECT_EQ(want[i].pictogram, it.nPictogram) << i;
    EXPECT_EQ(want[i].shield, it.nShieldType) << i;
    EXPECT_EQ(want[i].flag, it.bFlag) << i;
    EXPECT_EQ(std::u16string(want[i].text), Str(it.wszText)) << i;
    EXPECT_EQ(i, it.nIndex);
    EXPECT_EQ(1, it.nShieldLevel);
  }
  // Full style: route numbers first, then the destinations.
  EXPECT_EQ(u"Towards A 9, berlin.", Summary());
}

TEST_F(SignpostTest, ExitsAndPictogramsAloneAreNotASign) {
  // The result does not tell whether items were found: all three are stored, yet it is false until
  // a destination joins them.
  EXPECT_FALSE(Parse(Short(4, 3, u"12") + Short(5, 3, u"Airport exit") + Short(6, 0, u"1")));
  EXPECT_EQ(3u, record.arrItems.size());
  EXPECT_EQ(u".", Summary());
  EXPECT_TRUE(Parse(Short(4, 3, u"12") + Short(7, 2, u"Centre")));
  EXPECT_EQ(u"Towards Centre.", Summary());
}

// A route number needs a shield digit and further text: "4" has only the digit, "xA1" lacks it.
// The last sign carries two levels for one route number.
TEST_F(SignpostTest, StructuralProblemsAreLoggedAndTheItemKept) {
  struct Case {
    std::u16string sign;
    const char* logged;
  } cases[] = {
      {Short(2, 0, u""), "Signpost structural problem: invalid route number"},
      {Short(2, 0, u"4"), "Signpost structural problem: invalid route number"},
      {Short(2, 0, u"xA1"), "Signpost structural problem: invalid route number shield type"},
      {Short(6, 0, u""), "Signpost structural problem: invalid pictogram"},
      {Short(1, 0, u""), "Signpost structural problem: invalid signpost item"},
      {Short(2, 0, u"1A1") + std::u16string(1, kSep) + u"\uFFFE11",
       "Signpost structural problem: invalid signpost shield level"},
  };
  for (const Case& c : cases) {
    log->lines.clear();
    Parse(c.sign);
    EXPECT_EQ(1, log->CountLevel(TQ7_LOG_DEBUG, c.logged)) << c.logged;
    EXPECT_EQ(1u, record.arrItems.size()) << c.logged;
    EXPECT_EQ(1, Item(0).nShieldLevel);
  }
}

// Levels are dealt out to type 2 items alone: '0' goes to item 0, 'z' to item 2, and item 1 keeps
// the default 1.
TEST_F(SignpostTest, ShieldLevelsGoToTheRouteNumbersInOrder) {
  std::u16string sign = Short(2, 0, u"1A1") + Short(1, 0, u"X") + Short(2, 0, u"2B2") + std::u16string(1, kSep) +
                        u"\uFFFE" + u"0z";
  Parse(sign);
  ASSERT_EQ(3u, record.arrItems.size());
  EXPECT_EQ(0, Item(0).nShieldLevel);
  EXPECT_EQ(1, Item(1).nShieldLevel);
  EXPECT_EQ(0, Item(2).nShieldLevel) << "any character but '1' is level 0";
  Parse(Short(2, 0, u"1A1") + std::u16string(1, kSep) + u"\uFFFE1");
  EXPECT_EQ(1, Item(0).nShieldLevel);
}

// Six hex digits make one colour, lowest byte first, under a top byte of FF. In "1x3456" the first
// pair yields 1 and the others keep their places, giving 0xFF563401.
TEST_F(SignpostTest, ColourTokenGivesThreeColours) {
  struct Case {
    std::u16string digits;
    uint32 c1, c2, c3;
  } cases[] = {
      {u"0A0B0C112233abcdef", 0xFF0C0B0Au, 0xFF332211u, 0xFFEFCDABu},
      {u"12", 0xFF000012u, 0xFF000000u, 0xFF000000u},  // a short token: missing digits count 0
      {u"1x3456", 0xFF563401u, 0xFF000000u, 0xFF000000u},  // a pair stops at its first non-digit
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Parse(std::u16string(1, kSep) + u"\uFFFF" + c.digits + Short(1, 0, u"A")));
    EXPECT_EQ(c.c1, record.nColor1) << std::string(c.digits.begin(), c.digits.end());
    EXPECT_EQ(c.c2, record.nColor2);
    EXPECT_EQ(c.c3, record.nColor3);
    EXPECT_EQ(1u, record.arrItems.size());
  }
}

TEST_F(SignpostTest, CompactSummaryWhileGuidanceRuns) {
  tq7GpsAndNav guidance;
  e->SetGpsAndNav(&guidance);
  std::u16string four = Short(1, 2, u"A") + Short(1, 2, u"B") + Short(1, 2, u"C") + Short(1, 2, u"D");
  Parse(four);
  EXPECT_EQ(u"Towards A, B, C, D.", Summary()) << "bound to guidance that does not run: full summary";
  guidance.SetNavigationActive(true);
  std::u16string places = Short(1, 2, u"A") + Short(1, 2, u"B") + Short(1, 2, u"C") + Short(1, 2, u"D");
  Parse(places + Short(3, 0, u"Ring") + Short(7, 2, u"Other"));
  EXPECT_EQ(u"A, B", Summary()) << "the first two place names; route names and others left out";
  Parse(Short(3, 0, u"Ring"));
  EXPECT_EQ(u"Ring", Summary());
  Parse(Short(3, 0, u"Ring") + Short(7, 2, u"Other"));
  EXPECT_EQ(u"Other", Summary()) << "another destination keeps the route name out";
  Parse(Short(2, 0, u"1A1") + Short(3, 0, u"Ring") + Short(7, 2, u"Other"));
  EXPECT_EQ(u"Other", Summary()) << "a route number keeps the route name out";
  guidance.SetNavigationActive(false);
  Parse(places + Short(3, 0, u"Ring"));
  EXPECT_EQ(u"Towards A, B, C, D, Ring.", Summary());
  // The guidance object is a local of this test, so the engine must let go of it before the test
  // ends.
  e->SetGpsAndNav(nullptr);
}

TEST_F(SignpostTest, PronunciationsOfTheGroupAndOfSingleItems) {
  std::u16string sign = Short(1, 2, u"Berlin") + Short(2, 0, u"1A9") + Short(6, 0, u"3");
  // A group for the whole sign: later tokens are not read.
  Parse(sign, u"S[grp]\x15ignored]");
  EXPECT_EQ(u"S[grp]Berlin", Str(Item(0).wszPhoneme));
  EXPECT_EQ(u"R[grp]A9", Str(Item(1).wszPhoneme));
  EXPECT_EQ(u"", Str(Item(2).wszPhoneme));
  // Per item: index character 20 + item, optionally after '('.
  log->lines.clear();
  // The literals are split because a \x escape would swallow a following b or f as a hex digit.
  // 0x15 is 21 and names item 1, 0x14 names item 0, and 0x19 is 25, hence item 5.
  Parse(sign, u"P[grp]\x15" u"bear](\x14" u"ber)]\x19" u"five]");
  EXPECT_EQ(u"S[grp]Berlin\bP[grp](ber)", Str(Item(0).wszPhoneme));
  EXPECT_EQ(u"R[grp]A9\bP[grp](bear)", Str(Item(1).wszPhoneme));
  EXPECT_EQ(1, log->Count("Signpost structural problem: phoneme order does not match")) << "item 5 of 3";
}

TEST_F(SignpostTest, RouteFlagsFollowTheRoadsNumbers) {
  std::u16string sign = Short(4, 3, u"12") + Short(2, 0, u"3A3") + Short(4, 3, u"13") + Short(2, 0, u"5B5");
  CRoadInfoRecord road;
  road.m_nOrder = 3;
  struct Case {
    tq7std::vector<CRoadInfoRecord> numbers;
    std::u16string flags;
  };
  tq7std::vector<CRoadInfoRecord> one;
  one.push_back(road);
  Case cases[] = {{one, u"10"}, {tq7std::vector<CRoadInfoRecord>(), u"11"}};
  for (Case& c : cases) {
    // Parsing again puts both levels back to 1, so a 0 below comes from the call under test.
    Parse(sign);
    tq7PWString text(u"S"), joined(u"stale");
    // The call appends a level token to the text, replaces the joined string with the type 4 texts
    // and writes the same flags into the record. An empty list of road numbers flags both route
    // numbers 1.
    e->ComposeSignRouteFlags(text, joined, record, c.numbers);
    EXPECT_EQ(u"12, 13", Str(joined));
    EXPECT_EQ(std::u16string(u"S") + kSep + u"\uFFFE" + c.flags, Str(text));
    EXPECT_EQ(c.flags[0] == u'1' ? 1 : 0, Item(1).nShieldLevel);
    EXPECT_EQ(c.flags[1] == u'1' ? 1 : 0, Item(3).nShieldLevel);
  }
  Parse(Short(1, 0, u"Berlin"));
  tq7PWString text(u"S"), joined;
  e->ComposeSignRouteFlags(text, joined, record, one);
  EXPECT_EQ(u"S", Str(text)) << "no route numbers: the sign text stays";
}

}  // namespace
}  // namespace routing_test
