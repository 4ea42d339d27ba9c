// Turn details from instruction types, signposts from routing records and
// road numbers, lane-record signatures and destination texts.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Navigation/InstructionDetails.h"
#include "platform_fixture.h"
#include "support/plain_signpost_item.h"
#include "support/wide_text.h"

namespace {

using test_text::Str;
using test_text::W;

// Fills one record item, fixing the fields the cases don't vary to different numbers so that a
// mixed-up copy shows: 3 and 4 come back as flagA and flagB, 2 as position, 7 as valueA, 9 as
// valueC. The row comes back as level and the pictogram as valueB.
TSignDetailItem SignItem(const char16_t* text, uint32 type, uint8 row, uint32 pictogram = 0) {
  TSignDetailItem item;
  item.bFlag = 3;
  item.nShieldLevel = 4;
  item.wszText.Assign(text);
  item.wszPhoneme.Assign(u"ph");
  item.nType = type;
  item.nRow = row;
  item.nColumn = 2;
  item.nConnection = 7;
  item.nPictogram = pictogram;
  item.nShieldType = 9;
  return item;
}

class InstructionDetailsTest : public testing_platform::PlatformTest {};

TEST_F(InstructionDetailsTest, InstructionTypesGiveIconsCategoriesAndKinds) {
  struct Case {
    // A variant outside a type's own set falls back instead of failing: type 24 gives 16028 for
    // variant 3 as for 0. Types outside the table give icon -1, which leaves category 0 and kind
    // -1.
    int32 type, variant, icon, category, kind;
  } cases[] = {
      {21, 0, 6036, 2, 0},   {22, 0, 6034, 2, 2},   {22, 2, 6034, 2, 2},   {23, 0, 16045, 1, 0},
      {24, 0, 16028, 1, 1},  {24, 1, 16030, 1, 2},  {24, 2, 16031, 1, 3},  {24, 3, 16028, 1, 1},
      {25, 1, 16019, 1, 5},  {26, 2, 16023, 1, 9},  {27, 0, 16024, 1, 10}, {28, 1, 16041, 1, 14},
      {29, 2, 16039, 1, 18}, {29, 7, 16037, 1, 16}, {30, 2, 16034, 1, 19}, {31, 0, 16032, 1, 20},
      {32, 0, 16036, 1, 21}, {33, 0, 16035, 1, 22}, {34, 1, 16010, 1, 24}, {34, 3, 16009, 1, 23},
      {35, 0, 16043, 1, 38}, {36, 0, 16004, 1, 27}, {37, 0, 16008, 1, 28}, {38, 2, 16007, 1, 31},
      {38, 4, 16005, 1, 29}, {39, 0, 16033, 1, 32}, {40, 0, 16013, 1, 33}, {41, 0, 16044, 1, 34},
      {42, 0, 16003, 1, 35}, {43, 0, 16027, 1, 36}, {44, 0, 16016, 1, 37}, {45, 0, 16012, 1, 26},
      {46, 1, 16018, 1, 39}, {47, 0, 16029, 1, 40}, {48, 0, 16014, 1, 41}, {49, 0, 16015, 1, 42},
      {50, 0, -1, 0, -1},    {20, 0, -1, 0, -1},    {-3, 0, -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " variant " << c.variant);
    const int32 icon = ManoeuvreIconFromCode(c.type, c.variant);
    EXPECT_EQ(c.icon, icon);
    // A new object for each row, because Update reports a change against what the object already
    // holds. With a shared one, {22, 2} after {22, 0} would report no change, both being category
    // 2 and kind 2.
    CTurnDetails turn;
    EXPECT_EQ(c.category != 0, turn.Update(icon, -1)) << "changed only when category or kind moved";
    EXPECT_EQ(c.category, turn.GetCategory());
    EXPECT_EQ(c.kind, turn.GetKind());
  }
  // One object across the calls this time, so each Update is compared with the state the previous
  // one left. Going from 4 to 5 counts as a change though icon, category and kind stay the same.
  CTurnDetails waypoint;
  EXPECT_TRUE(waypoint.Update(kWaypointTurnIcon, 4));
  EXPECT_EQ(2, waypoint.GetCategory());
  EXPECT_EQ(1, waypoint.GetKind());
  EXPECT_FALSE(waypoint.Update(kWaypointTurnIcon, 4));
  EXPECT_TRUE(waypoint.Update(kWaypointTurnIcon, 5)) << "the segment word counts too";
}

TEST_F(InstructionDetailsTest, TurnGeometryIsCopiedAndClassifiedOnlyWhenItDiffers) {
  CTurnDetails turn;
  // Template 0 is the state without a geometry; Clear has to bring the icon back to it.
  EXPECT_EQ(0, turn.GetJunctionIcon().GetTemplate());
  CAbstractGeometry right;
  ASSERT_TRUE(right.AddItem(CAbstractGeometryItem(CAbstractGeometryItem::EStraight, 0, 2, 0, 6, 3, 0)));
  right.SetValues(0, 1, 0, 0);
  EXPECT_TRUE(turn.SetGeometry(right));
  EXPECT_EQ(3, turn.GetJunctionIcon().GetTemplate());
  // The icon holds a pointer, not a copy, so it must point into the turn: the caller's geometry
  // may change or go away after SetGeometry.
  EXPECT_EQ(&turn.GetGeometry(), turn.GetJunctionIcon().GetGeometry()) << "bound to the turn's own copy";
  // Equal contents report no change, so a caller can hand in the same geometry again without
  // causing an update.
  EXPECT_FALSE(turn.SetGeometry(right));
  turn.Clear();
  EXPECT_EQ(0, turn.GetJunctionIcon().GetTemplate());
  EXPECT_EQ(-1, turn.GetValue());
}

// Two ways to compare signposts: ItemsEqual looks at the items alone, while the signature takes in
// the colours too. A new colour therefore changes the signature but leaves ItemsEqual true; a new
// text changes both.
TEST_F(InstructionDetailsTest, SignpostFromRecordComparesItemsNotColours) {
  CSignDetailRecord record;
  record.arrItems.push_back(SignItem(u"Centrum", TSignDetailItem::ePlaceName, 1));
  record.arrItems.push_back(SignItem(u"A4", TSignDetailItem::eRouteNumber, 2));
  // Becomes colour 0 of the signpost. The record's other colours are left alone, so colour 1 must
  // read as not set.
  record.nColor1 = 0xFF0000FFu;
  CSignpostDetails a;
  a.SetFromRecord(record, W(u"ita"));
  ASSERT_EQ(2u, a.GetItemCount());
  const CSignpostItem& first = *a.GetItem(0);
  EXPECT_EQ(3, first.flagA);
  EXPECT_EQ(4, first.flagB);
  EXPECT_EQ(u"Centrum", Str(first.text));
  EXPECT_EQ(u"ph", Str(first.phonetic));
  EXPECT_EQ(1, first.kind);
  EXPECT_EQ(1, first.level);
  EXPECT_EQ(2, first.position);
  EXPECT_EQ(7, first.valueA);
  EXPECT_EQ(9, first.valueC);
  EXPECT_TRUE(a.IsColourSet(0));
  EXPECT_FALSE(a.IsColourSet(1));
  EXPECT_EQ(0xFF0000FFu, a.GetColour(0));
  EXPECT_GE(a.GetCountryIndex(), 0) << "ISO code found case-insensitively";

  CSignDetailRecord recoloured = record;
  recoloured.nColor1 = 0xFF00FF00u;
  CSignpostDetails b;
  b.SetFromRecord(recoloured, W(u"ITA"));
  EXPECT_TRUE(a.ItemsEqual(b));
  EXPECT_NE(a.GetSignature(), b.GetSignature());

  CSignDetailRecord renamed = record;
  // The last item is changed, not the first, so a comparison that stops after one item would fail
  // here.
  renamed.arrItems[1].wszText.Assign(u"A5");
  b.SetFromRecord(renamed, W(u"ITA"));
  EXPECT_FALSE(a.ItemsEqual(b));
  EXPECT_NE(a.GetSignature(), b.GetSignature());
  CSignDetailRecord shorter = record;
  // What remains equals the first item of the full signpost, so only comparing the item counts
  // tells the two apart.
  shorter.arrItems.resize(1);
  b.SetFromRecord(shorter, W(u"ITA"));
  EXPECT_FALSE(a.ItemsEqual(b));

  CSignpostDetails copy;
  // Items and colours come across, but the country index of the copy is 0 and is not to be read as
  // the source's country.
  copy.CopyFrom(a);
  EXPECT_TRUE(copy.ItemsEqual(a));
  EXPECT_EQ(0xFF0000FFu, copy.GetColour(0));
  EXPECT_EQ(0, copy.GetCountryIndex());

  CSignpostDetails unknown;
  // Three characters long like a real code but matching no country. The result is -1, since 0 is
  // an index like the others.
  unknown.SetFromRecord(record, W(u"\u00e9\u00e9\u00e9"));
  EXPECT_EQ(-1, unknown.GetCountryIndex());
}

TEST_F(InstructionDetailsTest, SignpostFromRoadNumbersIsARowOfShields) {
  TRoadInfoList numbers;
  numbers.Add(TRoadInfo(W(u"A1"), 5));
  numbers.Add(TRoadInfo(W(u"E19"), 8));
  CSignpostDetails s;
  s.SetFromRoadNumbers(numbers, W(u"NLD"));
  ASSERT_EQ(2u, s.GetItemCount());
  for (uint32 i = 0; i < 2; ++i) {
    const CSignpostItem& item = *s.GetItem(i);
    EXPECT_EQ(CSignpostItem::eRouteNumber, item.kind);
    EXPECT_EQ(1, item.level);
    // Columns count from 1: A1 gets position 1 and E19 position 2, both in row 1.
    EXPECT_EQ(int(i + 1), item.position);
    EXPECT_EQ(1, item.valueA);
    EXPECT_EQ(0, item.valueB);
    EXPECT_EQ(0, item.flagA);
    EXPECT_EQ(0, item.flagB);
  }
  EXPECT_EQ(u"E19", Str(s.GetItem(1)->text));
  // The road number's type ends up in valueC, the field that takes the shield type when the
  // signpost comes from a record.
  EXPECT_EQ(8, s.GetItem(1)->valueC);
  EXPECT_FALSE(s.IsColourSet(0));
  EXPECT_FALSE(s.IsColourSet(1));
  EXPECT_EQ(0xFFFFFFFFu, s.GetColour(2));
}

// The signpost items and road numbers go into and out of their lists
// through their interfaces: every field, texts whole.
TEST_F(InstructionDetailsTest, SignpostItemsAndRoadNumbersCopyThroughTheirInterfaces) {
  CSignDetailRecord record;
  record.arrItems.push_back(SignItem(u"Encamp", CSignpostItem::eDirection, 1, 21));
  CSignpostDetails details;
  details.SetFromRecord(record, W(u"AND"));
  ASSERT_EQ(1u, details.GetItemCount());
  wayline_test::PlainSignpostItem plain;
  TSignpostItemList items;
  ASSERT_EQ(0, items.Assign(details.GetItems()));
  // The target is a different implementation of the item, so the list can fill it only through the
  // interface. Its own starting values (text "Exit 3", level 2, flagA 1) must all be overwritten.
  ASSERT_EQ(0, items.CopyAt(plain, 0));
  EXPECT_EQ(CSignpostItem::eDirection, plain.kind);
  EXPECT_EQ(0, plain.text.Compare(tq7ApiImpl::TStringImpl(u"Encamp")));
  EXPECT_EQ(0, plain.phonetic.Compare(tq7ApiImpl::TStringImpl(u"ph")));
  EXPECT_EQ(1, plain.level);
  EXPECT_EQ(9, plain.valueC);
  EXPECT_EQ(3, plain.flagA);
  EXPECT_TRUE(items.At(0)->IsEqual(*details.GetItem(0)));
  EXPECT_EQ(21, items.At(0)->GetValueB());

  // In from the other implementation: every getter's value.
  wayline_test::PlainSignpostItem exit;
  // A plain item as constructed supplies the values expected below. Its numbers are all different,
  // so two getters read in the wrong order would show.
  ASSERT_EQ(0, items.Add(exit));
  const CSignpostItem& in = *items.At(1);
  EXPECT_EQ(u"Exit 3", Str(in.text));
  EXPECT_EQ(u"eksit", Str(in.phonetic));
  EXPECT_EQ(4, in.kind);
  EXPECT_EQ(2, in.level);
  EXPECT_EQ(5, in.position);
  EXPECT_EQ(1, in.flagA);
  EXPECT_EQ(6, in.flagB);
  EXPECT_EQ(11, in.valueA);
  EXPECT_EQ(12, in.valueB);
  EXPECT_EQ(13, in.valueC);

  TRoadInfoList numbers;
  ASSERT_EQ(0, numbers.Add(TRoadInfo(W(u"CG-2"), 3)));
  // Starts with type 1, the default checked at the end, so the 3 read below can only have come
  // from the list.
  TRoadInfo copy;
  ASSERT_EQ(0, numbers.CopyAt(copy, 0));
  EXPECT_EQ(u"CG-2", Str(copy.m_wszText));
  EXPECT_EQ(3, copy.GetType());
  tq7ApiImpl::TStringImpl text;
  numbers.GetAt(0)->GetNumberText(text);
  EXPECT_EQ(0, text.Compare(tq7ApiImpl::TStringImpl(u"CG-2")));
  EXPECT_EQ(1, TRoadInfo().GetType());
}

// Numbering needs at least two texts, and all texts on one level; the levels of shields don't
// count. Levels 3, 1, 3 with types 1, 2, 7 qualify because the 1 belongs to a shield, while 1, 2,
// 2 with three texts does not.
TEST_F(InstructionDetailsTest, DirectionTextsOfOneLevelAreNumberedOnce) {
  struct Case {
    const char* what;
    uint8 levels[3];
    uint32 types[3];
    bool numbered;
  } cases[] = {
      {"three texts of one level", {2, 2, 2}, {1, 3, 7}, true},
      {"two levels", {1, 2, 2}, {1, 1, 1}, false},
      {"one text among shields", {3, 1, 2}, {1, 2, 6}, false},
      {"two texts, a shield of another level", {3, 1, 3}, {1, 2, 7}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSignDetailRecord record;
    for (int i = 0; i < 3; ++i) record.arrItems.push_back(SignItem(u"x", c.types[i], c.levels[i]));
    CSignpostDetails s;
    s.SetFromRecord(record, W(u"DEU"));
    s.NumberItems();
    // True in the cases left unchanged as well: it tells that NumberItems has run, not that
    // positions were given out.
    EXPECT_TRUE(s.IsNumbered());
    for (uint32 i = 0; i < 3; ++i) {
      // When numbered, shields are counted along with the texts: levels 3, 1, 3 become 1, 1, 1
      // with positions 1, 2, 3. Otherwise the items keep column 2 from SignItem and their own
      // level.
      EXPECT_EQ(c.numbered ? int(i + 1) : 2, s.GetItem(i)->position);
      EXPECT_EQ(c.numbered ? 1 : c.levels[i], s.GetItem(i)->level);
    }
  }
}

TEST_F(InstructionDetailsTest, LaneSignatureFollowsEveryLaneValue) {
  CLaneDetailsRecord base;
  base.m_arrItems.resize(2);
  // The lanes get one and two directions so that they differ; with equal lanes the swap below
  // would leave the record the same.
  base.m_arrItems[0].m_arrDirections.resize(1);
  base.m_arrItems[1].m_arrDirections.resize(2);
  base.m_arrItems[1].m_arrDirections[1].m_eType = 5;
  const uint64 sig = LaneRecordSignature(base);
  EXPECT_EQ(sig, LaneRecordSignature(base));
  EXPECT_NE(0u, sig);
  CLaneDetailsRecord v = base;
  v.m_arrItems[1].m_arrDirections[1].m_bFollowed = true;
  EXPECT_NE(sig, LaneRecordSignature(v)) << "recommended arrow";
  // Back to the base before each change. Without this an earlier difference would still be there,
  // and the check would pass even if the signature missed the new one.
  v = base;
  v.m_arrItems[0].m_arrDirections[0].m_eType = 1;
  EXPECT_NE(sig, LaneRecordSignature(v)) << "arrow kind";
  v = base;
  std::swap(v.m_arrItems[0], v.m_arrItems[1]);
  EXPECT_NE(sig, LaneRecordSignature(v)) << "lane order";
  v = base;
  v.m_arrItems[0].m_arrAttributes.push_back(3);
  EXPECT_NE(sig, LaneRecordSignature(v)) << "special lane";
  v = base;
  v.m_nDistance = 120;
  EXPECT_NE(sig, LaneRecordSignature(v)) << "record value";
}

// The part from the first "(" to the ")" after it goes, together with the blank before it: "Main
// (x) Road (y)" becomes "Main Road (y)". A blank after it stays, hence " Oak Lane". A ")" that
// comes before the "(" does not close it, and the text is left as it was.
TEST_F(InstructionDetailsTest, DestinationTextLosesItsFirstParenthesisedPart) {
  struct Case {
    const char16_t* in;
    bool stripped;
    const char16_t* out;
  } cases[] = {
      {u"Oak Lane (N44)", true, u"Oak Lane"},
      {u"Oak Lane", false, u"Oak Lane"},
      {u"Main (x) Road (y)", true, u"Main Road (y)"},
      {u"(N44) Oak Lane", true, u" Oak Lane"},
      {u"Oak ) Lane (N44", false, u"Oak ) Lane (N44"},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    // The function edits the text in place, so each row needs its own; the failure message builds
    // another from the input to print the original length.
    tq7PWString text = W(c.in);
    EXPECT_EQ(c.stripped, StripFirstParenthesised(text)) << Str(W(c.in)).size();
    EXPECT_EQ(std::u16string(c.out), Str(text));
  }
}

}  // namespace
