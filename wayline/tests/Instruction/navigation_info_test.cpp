// The live guidance instruction: which updates count as changes, turn icons
// and details, signposts, lanes and the texts and values it answers.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Navigation/NavigationInfo.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "platform_fixture.h"
#include "support/wide_text.h"

namespace {

using test_text::Str;
using test_text::W;

// The type goes into m_nOrder, and GetType() on the stored entry answers that same number, as the
// check for 3 below shows.
CRoadInfoRecord Number(const char16_t* text, int32 type) {
  CRoadInfoRecord r;
  r.m_wszText.Assign(text);
  r.m_nOrder = type;
  return r;
}

// GoogleTest builds a new fixture for each test, so each one starts with an untouched info object.
class NavigationInfoTest : public testing_platform::PlatformTest {
 protected:
  // Whether the call raised the changed mark (cleared before).
  template <class F>
  bool Changes(F f) {
    // A mark left by an earlier call would otherwise be taken for an effect of f.
    info.ClearChanged();
    f();
    return info.IsChanged();
  }
  CNavigationInfo info;
};

TEST_F(NavigationInfoTest, SettersRaiseTheMarkOnlyForNewValues) {
  EXPECT_TRUE(Changes([&] { info.SetCurrentStreet(W(u"Main Street")); }));
  EXPECT_FALSE(Changes([&] { info.SetCurrentStreet(W(u"Main Street")); }));
  // The second argument picks the road whose country is set; the other road keeps its own, here
  // still empty.
  EXPECT_TRUE(Changes([&] { info.SetCountryCode(W(u"NLD"), CNavigationInfo::kNextRoad); }));
  EXPECT_EQ(u"NLD", Str(info.nextCountry));
  EXPECT_EQ(u"", Str(info.currentCountry));
  EXPECT_TRUE(Changes([&] { info.SetTimeToNextTurn(31); }));
  EXPECT_FALSE(Changes([&] { info.SetTimeToNextTurn(31); }));
  EXPECT_EQ(31u, info.GetTimeToNextTurn());
  EXPECT_TRUE(Changes([&] { info.SetDistanceToDestination(4000); }));
  EXPECT_FALSE(Changes([&] { info.SetDistanceToDestination(4000); }));
  EXPECT_TRUE(Changes([&] { info.SetStatus(-17); }));
  EXPECT_EQ(-17, info.GetStatus());
}

TEST_F(NavigationInfoTest, RoadNumbersCountAsChangedWhenTheListDiffersInAnyWay) {
  typedef tq7std::vector<CRoadInfoRecord> V;
  V ab, ba, retyped, none;
  ab.push_back(Number(u"A1", 2));
  ab.push_back(Number(u"E19", 3));
  // The same two records in reverse order, to be told apart from ab by their sequence alone.
  ba.push_back(ab[1]);
  ba.push_back(ab[0]);
  retyped.push_back(ab[0]);
  retyped.push_back(Number(u"E19", 4));
  const int32 road = CNavigationInfo::kCurrentRoad;
  // Each list is compared with the one stored by the calls before it, so these steps depend on
  // their order.
  EXPECT_TRUE(Changes([&] { info.SetRoadNumbers(ab, road); }));
  EXPECT_FALSE(Changes([&] { info.SetRoadNumbers(ab, road); }));
  EXPECT_TRUE(Changes([&] { info.SetRoadNumbers(ba, road); })) << "order";
  ASSERT_EQ(2u, info.GetCurrentRoadNumbers().GetCount());
  EXPECT_EQ(u"E19", Str(info.GetCurrentRoadNumbers().At(0)->m_wszText));
  EXPECT_EQ(3, info.GetCurrentRoadNumbers().GetAt(0)->GetType());
  EXPECT_TRUE(Changes([&] { info.SetRoadNumbers(retyped, road); })) << "shield type";
  EXPECT_TRUE(Changes([&] { info.SetRoadNumbers(none, road); })) << "emptied";
  EXPECT_EQ(0u, info.GetCurrentRoadNumbers().GetCount());
  // Emptying a filled list was a change; setting an empty list over an empty one is not.
  EXPECT_FALSE(Changes([&] { info.SetRoadNumbers(none, road); })) << "empty twice";
  EXPECT_EQ(0u, info.GetNextRoadNumbers().GetCount()) << "the other road untouched";
}

TEST_F(NavigationInfoTest, TurnIconsAndDetails) {
  CAbstractGeometry none, right;
  // One accepted item is enough for the junction icon to answer template 3 below. The geometry
  // without items answers 0.
  ASSERT_TRUE(right.AddItem(CAbstractGeometryItem(CAbstractGeometryItem::EStraight, 0, 2, 0, 6, 3, 0)));
  // The first inputs go to SetTurnIcon and app becomes the product code; the last three fields are
  // the expected answers for the second turn. An icon of -1 stands for "no icon", and category 0
  // goes with no second turn at all.
  struct Case {
    const char* what;
    int32 type, count;
    bool waypoint;
    int32 app;
    int32 icon, category, kind;
  } cases[] = {
      {"destination", 21, 0, false, 0, 6036, 2, 0},
      {"waypoint flag, other application", 22, 0, true, 0, 6034, 2, 2},
      {"waypoint of the waypoint application", 21, 0, true, CNavigationInfo::kWaypointIconApp, 6035, 2, 1},
      {"roundabout third variant", 45, 2, false, 0, 16012, 1, 26},
      {"variant 3 counts as 0", 25, 3, false, 0, 16017, 1, 4},
      {"no icon", 50, 0, false, 0, -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The product code has to be in place before the turns are built, because the two waypoint
    // cases expect different icons, 6034 and 6035, for different applications.
    tq7Platform::SetProductCode(uint16(c.app));
    // Without the reset the second turn of the previous case would still be there when the "no
    // icon" case expects none.
    info.Reset();
    info.SetTurnIcon(c.type, c.count, c.waypoint, CNavigationInfo::kSecondTurn);
    // The next turn gets the same icon in each case, so that HasNextTurn() holds even where the
    // second turn has none.
    info.SetTurnIcon(23, 0, false, CNavigationInfo::kNextTurn);
    // Setting the icons may have raised the mark. It is cleared so that the check of IsChanged()
    // below speaks for UpdateTurns alone.
    info.ClearChanged();
    // The arguments come in pairs of value and geometry: 7 and right belong to the next turn, 8
    // and none to the second.
    info.UpdateTurns(7, right, 8, none);
    const tq7Api::IconImpl& icon = info.GetTurnIcon(CNavigationInfo::kSecondTurn);
    // A turn without an icon is recognised by the id 0xFFFFFFFF, any other by its index, so the
    // comparison switches between the two.
    EXPECT_EQ(c.icon < 0 ? 0xFFFFFFFFu : uint32(c.icon), c.icon < 0 ? icon.GetId() : icon.GetIndex());
    EXPECT_EQ(c.category, info.GetTurn(CNavigationInfo::kSecondTurn).GetCategory());
    EXPECT_EQ(c.kind, info.GetTurn(CNavigationInfo::kSecondTurn).GetKind());
    EXPECT_EQ(c.category != 0, info.HasSecondTurn());
    EXPECT_TRUE(info.HasNextTurn());
    EXPECT_EQ(8, info.GetTurn(CNavigationInfo::kSecondTurn).GetValue());
    EXPECT_EQ(3, info.GetTurn(CNavigationInfo::kNextTurn).GetJunctionIcon().GetTemplate());
    EXPECT_TRUE(info.IsChanged());
    EXPECT_FALSE(Changes([&] { info.UpdateTurns(7, right, 8, none); })) << "the same turns again";
    // The values 7 and 8 stay the same; the geometry alone is enough to count as a change.
    EXPECT_TRUE(Changes([&] { info.UpdateTurns(7, none, 8, none); })) << "a new junction picture";
    EXPECT_EQ(0, info.GetTurn(CNavigationInfo::kNextTurn).GetJunctionIcon().GetTemplate());
  }
  // The product code is set through a static call and not kept in the fixture, so it is put back
  // to 0 whichever case ran last.
  tq7Platform::SetProductCode(uint16(0));
}

TEST_F(NavigationInfoTest, SignpostIsReplacedOnlyWhenAnItemDiffers) {
  CSignDetailRecord record;
  TSignDetailItem item;
  item.wszText.Assign(u"Centrum");
  item.nType = TSignDetailItem::ePlaceName;
  record.arrItems.push_back(item);
  record.nColor1 = 0xFF112233u;
  EXPECT_TRUE(Changes([&] { info.SetSignpost(record, W(u"NLD")); }));
  EXPECT_TRUE(info.HasSignpost());
  CSignDetailRecord recoloured = record;
  recoloured.nColor1 = 0xFF445566u;
  // Colours are not part of the comparison. With equal items the new record is dropped whole, and
  // the old colour is still answered.
  EXPECT_FALSE(Changes([&] { info.SetSignpost(recoloured, W(u"NLD")); }));
  EXPECT_EQ(0xFF112233u, info.GetSignpost().GetColour(0)) << "stored signpost kept";
  recoloured.arrItems[0].wszText.Assign(u"Zuid");
  // Once an item text differs, the complete record is taken over, including the colour that was
  // ignored a moment ago.
  EXPECT_TRUE(Changes([&] { info.SetSignpost(recoloured, W(u"NLD")); }));
  EXPECT_EQ(0xFF445566u, info.GetSignpost().GetColour(0));
  EXPECT_EQ(u"Zuid", Str(info.GetSignpost().GetItem(0)->text));
  EXPECT_NE(0u, info.GetSignpost().GetSignature());
  EXPECT_EQ(info.GetSignpost().GetSignature(), info.GetSignpostIcon().GetSignature()) << "the picture is bound";
  // A record without items removes the signpost, and since one was stored this counts as a change.
  EXPECT_TRUE(Changes([&] { info.SetSignpost(CSignDetailRecord(), W(u"NLD")); }));
  EXPECT_FALSE(info.HasSignpost());
}

TEST_F(NavigationInfoTest, LanesAreTakenWhenTheirSignatureChanges) {
  CLaneDetailsRecord lanes;
  // Three lanes without directions are enough for a valid lane picture.
  lanes.m_arrItems.resize(3);
  EXPECT_TRUE(Changes([&] { info.SetLanes(lanes); }));
  EXPECT_TRUE(info.HasLanes());
  EXPECT_EQ(LaneRecordSignature(lanes), info.GetLanesSignature());
  EXPECT_EQ(&info.GetLanes(), info.GetLaneIcon().GetLanes()) << "the lane icon draws the stored lanes";
  EXPECT_TRUE(info.GetLaneIcon().IsValid());
  EXPECT_FALSE(Changes([&] { info.SetLanes(lanes); }));
  // The number of lanes stays 3; one added direction in the middle lane already gives another
  // signature.
  lanes.m_arrItems[1].m_arrDirections.resize(1);
  EXPECT_TRUE(Changes([&] { info.SetLanes(lanes); }));
  EXPECT_EQ(1u, info.GetLanes().m_arrItems[1].m_arrDirections.size());
  // The public lane objects follow the record.
  tq7Api::ILaneDetails& details = info.GetLaneDetails();
  // This reference is kept across ClearLanes() below, so it also shows that the same object is
  // emptied in place.
  ASSERT_EQ(3, details.GetLanes().Count());
  EXPECT_EQ(1, details.GetLanes().GetAt(1)->GetDirections().Count());
  EXPECT_FALSE(Changes([&] { info.ClearLanes(); })) << "clearing leaves the mark alone";
  EXPECT_FALSE(info.HasLanes());
  EXPECT_EQ(0, details.GetLanes().Count());
  EXPECT_FALSE(info.GetLaneIcon().IsValid());
  EXPECT_EQ(0u, info.GetLanesSignature());
  // Clearing put the stored signature back to 0, so the signature of the same lanes differs from
  // it again.
  EXPECT_TRUE(Changes([&] { info.SetLanes(lanes); })) << "the same lanes after a clear are new";
}

TEST_F(NavigationInfoTest, AnsweredValues) {
  EXPECT_EQ(0.0, info.GetSpeedLimit()) << "unknown limit";
  info.SetSpeedLimit(100 / 3.6f);
  // The limit goes in as a float, 100 / 3.6 = 27.78, and is compared with a double, hence the
  // tolerance.
  EXPECT_NEAR(100 / 3.6, info.GetSpeedLimit(), 1e-5);
  info.SetDestinationText(W(u"Oak Lane (N44)"));
  EXPECT_EQ(u"Oak Lane (N44)", Str(info.GetDestinationText(true)));
  // The order of these calls matters: asking without the road number cuts " (N44)" from the stored
  // text itself, so a later call with true can no longer answer it.
  EXPECT_EQ(u"Oak Lane", Str(info.GetDestinationText(false)));
  EXPECT_EQ(u"Oak Lane", Str(info.GetDestinationText(true))) << "the stored text stays shortened";
  EXPECT_EQ(u"Oak Lane", Str(info.GetDestinationText(false)));
  EXPECT_FALSE(info.IsWithoutLinkData());
  info.SetLinkDataFlag(false);
  // The flag tells that link data is there, and the query answers the opposite.
  EXPECT_TRUE(info.IsWithoutLinkData());
  info.SetPassedInstructions(4);
  info.SetTripTime(60);
  // The fields were given other values first, so the checks below see what Reset() writes. The
  // defaults differ: -1 for counters and indexes that are not known, 1 for the position source, 0
  // for times and the speed limit.
  info.Reset();
  EXPECT_EQ(-1, info.GetPassedInstructions());
  EXPECT_EQ(-1, info.GetLinkIndex());
  EXPECT_EQ(1, info.GetPositionSourceState());
  EXPECT_EQ(0, info.GetTripTime());
  EXPECT_EQ(0.0, info.GetSpeedLimit());
  EXPECT_EQ(u"", Str(info.GetDestinationText(true)));
  EXPECT_EQ(0xFFFFFFFFu, info.GetTurnIcon(CNavigationInfo::kNextTurn).GetId());
  EXPECT_EQ(-1, info.GetTurn(CNavigationInfo::kNextTurn).GetKind());
}

}  // namespace
