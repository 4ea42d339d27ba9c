// The waypoints manager on the engine started through the common UI: the
// list a route calculation receives with the current position as start or
// end, via points placed by the route definition's flags, and the route
// screens' texts from the string resources.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7WaypointsMgr.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/waypoints_owner_double.h"

namespace {

using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7WaypointsMgr;

// A string without a buffer gives an empty result. The converted temporary lives until the end of
// the full expression, so std::string copies its bytes in time.
std::string Utf8(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::string(tq7PAString(s.GetBuffer()).GetString()) : std::string();
}

class WaypointsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // for here.
    if (HasFatalFailure()) return;
    // The expected texts below are built from these entries: 107 for the origin, 199 to 201 for
    // durations, 238 and 239 for length units.
    WriteUiStrings({{107, u"Current position"}, {199, u"%d h %d min"}, {200, u"%d min"}, {201, u"%d s"}, {238, u"m"},
                    {239, u"km"}});
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_EQ(0, Manager()->Produce(out));
    ASSERT_EQ(0, Manager()->Produce(places));
    Add("Andorra la Vella", 42.5063, 1.5218);  // A
    Add("Canillo", 42.5343, 1.5805);           // B
    // C differs from B by only 0.0003 degrees of latitude, which still shows at the four decimals
    // that Latitudes keeps.
    Add("Encamp", 42.5346, 1.5801);            // C
    owner_.reset(new wayline_test::WaypointsOwnerDouble());
    mgr.reset(new CTQ7WaypointsMgr(Manager(), owner_.get()));
  }
  void TearDown() override {
    // The manager was given a raw pointer to the owner, so it goes first, and both go before the
    // host shuts down.
    mgr.reset();
    owner_.reset();
    // TearDown also runs after a SetUp that stopped early, when these may still be null.
    if (out) Manager()->Release(out);
    if (places) Manager()->Release(places);
    CommonUiHost::TearDown();
  }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  const tq7Api::ILandmark& Place(int i) { return *places->GetAt(i); }
  // The latitudes of a list, rounded to 4 decimals.
  static std::vector<double> Latitudes(const tq7Api::IList<tq7Api::ILandmark>& list) {
    // Dividing the rounded integer by 1e4 gives the same double as a literal such as 42.5063, so
    // the lists can be compared exactly.
    std::vector<double> v;
    for (int i = 0; i < list.Count(); ++i)
      v.push_back(std::round(list.GetAt(i)->GetQualifiedCoordinates().GetCoordinates().GetLatitude() * 1e4) / 1e4);
    return v;
  }
  void SetAB() {
    ASSERT_TRUE(mgr->Insert(Place(0), -1));
    ASSERT_TRUE(mgr->Insert(Place(1), -2));
  }

  std::unique_ptr<wayline_test::WaypointsOwnerDouble> owner_;
  std::unique_ptr<CTQ7WaypointsMgr> mgr;
  tq7Api::IList<tq7Api::ILandmark>* out = nullptr;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
};

TEST_F(WaypointsTest, TheCurrentPositionAsStartOrEnd) {
  SetAB();
  // Without a given start, secondFlag puts the position first when true and last when false. The
  // second case lies 0.00005 degrees from A on both axes, roughly 7 m, and adds no point.
  struct Case {
    const char* name;
    bool startGiven, secondFlag, hasPosition;
    double lat, lon;
    std::vector<double> list;
  } cases[] = {
      {"start at the current position", false, true, true, 42.52, 1.55, {42.52, 42.5063, 42.5343}},
      {"current position on A", false, true, true, 42.50635, 1.52185, {42.5063, 42.5343}},
      {"current position as the end", false, false, true, 42.52, 1.55, {42.5063, 42.5343, 42.52}},
      {"a start given", true, true, true, 42.52, 1.55, {42.5063, 42.5343}},
      {"no position", false, true, false, 0, 0, {42.5063, 42.5343}},
  };
  for (const Case& c : cases) {
    owner_->SetFlags(c.startGiven, c.secondFlag);
    // The owner is shared by all cases, so the position is cleared first; otherwise the last case
    // would inherit one.
    owner_->hasPosition = false;
    if (c.hasPosition) owner_->SetPosition(c.lat, c.lon);
    // The call succeeds even when no position is added. The list is not cleared between cases, so
    // a fill that appended would fail the comparison.
    EXPECT_TRUE(mgr->FillWaypointList(*out)) << c.name;
    EXPECT_EQ(c.list, Latitudes(*out)) << c.name;
  }
  // The duplicate is refused on its own too.
  owner_->SetPosition(42.50635, 1.52185);
  out->Clear();
  ASSERT_EQ(0, out->Add(Place(0)));
  EXPECT_FALSE(mgr->AddCurrentPosition(*out, 0));
  EXPECT_EQ(1, out->Count());
}

TEST_F(WaypointsTest, ViaPointsFollowTheFlags) {
  EXPECT_FALSE(mgr->InsertWaypoint(Place(2), -1));  // no route yet
  SetAB();
  // With the second flag set, C goes before the destination: A, C, B.
  owner_->SetFlags(false, true);
  ASSERT_TRUE(mgr->InsertWaypoint(Place(2), -1));
  ASSERT_TRUE(mgr->CopyTo(*out));
  EXPECT_EQ((std::vector<double>{42.5063, 42.5346, 42.5343}), Latitudes(*out));

  mgr->Clear();
  EXPECT_EQ(0, mgr->GetCount());
  EXPECT_EQ(nullptr, mgr->GetDestination());
  SetAB();
  // With both flags false, C goes behind B and ends the list.
  owner_->SetFlags(false, false);
  ASSERT_TRUE(mgr->InsertWaypoint(Place(2), -1));
  ASSERT_TRUE(mgr->CopyTo(*out));
  EXPECT_EQ((std::vector<double>{42.5063, 42.5343, 42.5346}), Latitudes(*out));

  mgr->Clear();
  SetAB();
  // The second flag is still false here, so the given start alone changes the outcome: index 0
  // lands behind A, not in front of it.
  owner_->GetRouteDefinition().startGiven = true;
  ASSERT_TRUE(mgr->InsertWaypoint(Place(2), 0));
  ASSERT_TRUE(mgr->CopyTo(*out));
  EXPECT_EQ((std::vector<double>{42.5063, 42.5346, 42.5343}), Latitudes(*out));
  ASSERT_NE(nullptr, mgr->GetDestination());
  EXPECT_EQ("Canillo", Utf8(mgr->GetDestination()->GetName()));
  // SetWaypoints replaces the list.
  ASSERT_TRUE(mgr->SetWaypoints(*places));
  // Appending to the three points already there would give 6.
  EXPECT_EQ(3, mgr->GetCount());
}

TEST_F(WaypointsTest, DurationsAndTheRouteScreensTexts) {
  // Units are cut, not rounded: 3599 s stays at 59 min, and 7325 s is 2 h, 2 min and 5 s, with the
  // seconds dropped.
  struct Case {
    int32 seconds;
    const char* text;
  } cases[] = {{59, "59 s"}, {60, "1 min"}, {3599, "59 min"}, {3660, "1 h 1 min"}, {7325, "2 h 2 min"}};
  for (const Case& c : cases) {
    TStringImpl s;
    mgr->FormatDuration(c.seconds, s);
    EXPECT_EQ(c.text, Utf8(s)) << c.seconds;
  }

  TStringImpl text;
  // With no waypoints, each of the three texts is refused.
  EXPECT_FALSE(mgr->GetOriginText(text));
  EXPECT_FALSE(mgr->GetDestinationText(text));
  EXPECT_FALSE(mgr->GetRouteSummaryText(text));
  SetAB();
  ASSERT_TRUE(mgr->GetOriginText(text));
  EXPECT_EQ("Current position", Utf8(text));
  owner_->GetRouteDefinition().startGiven = true;
  ASSERT_TRUE(mgr->GetOriginText(text));
  EXPECT_NE(std::string::npos, Utf8(text).find("Andorra la Vella")) << Utf8(text);
  // Navigating outranks the given start, which stays set from here on.
  owner_->navigating = true;
  ASSERT_TRUE(mgr->GetOriginText(text));
  EXPECT_EQ("Current position", Utf8(text));
  // Cleared so that simulating is tested by itself.
  owner_->navigating = false;
  owner_->simulating = true;
  ASSERT_TRUE(mgr->GetOriginText(text));
  EXPECT_EQ("Current position", Utf8(text));
  ASSERT_TRUE(mgr->GetDestinationText(text));
  EXPECT_NE(std::string::npos, Utf8(text).find("Canillo")) << Utf8(text);

  // Two waypoints are not enough for a summary; the owner must also report a route.
  EXPECT_FALSE(mgr->GetRouteSummaryText(text));
  owner_->hasRoute = true;
  // 12345 m is shown as 12.3 km, and 3660 s takes the same form as in the duration table.
  owner_->routeLength = 12345;
  owner_->routeTime = 3660;
  ASSERT_TRUE(mgr->GetRouteSummaryText(text));
  EXPECT_EQ("12.3 km - 1 h 1 min", Utf8(text));
}

}  // namespace
